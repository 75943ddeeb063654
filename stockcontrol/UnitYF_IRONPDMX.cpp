/*
 * Modal dialog that lists the IRON_YPPDXX rows of the current department for the ticked places and
 * reads the marked ones into a count sheet. Showing it loads the places; each tick runs the list
 * query again; the operator adjusts the marks, and the read button passes the marked row ids to
 * ReadCabinetCounts. The grid and the button handlers share qryIron, whose XZ0000 field holds the
 * marks. SheetNo and SubSheetNo must be set before the dialog is shown, because the title and the
 * list query use them. Only a successful read closes it with Ok.
 */
#include "UnitYF_IRONPDMX.h"

#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "uCountEntry.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uSlipReviewParts.h"
#include "ufrmMessage.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::StringLiterals;

TFrmYF_IRONPDMX::TFrmYF_IRONPDMX(QWidget* parent)
    : TModalDialog(parent)
    , SP_YF_DQALPDXX(u"SP_YF_DQALPDXX"_s)
{
    setObjectName(u"FrmYF_IRONPDMX"_s);
    setWindowTitle(u"艾隆盘点明细"_s);
    resize(1000, 560);
    auto* bar = new QWidget(this);
    auto* label = new QLabel(u"类别:"_s, bar);
    cxCCBox_Iron = Named<QListWidget>(u"cxCCBox_Iron"_s, bar);
    cxCCBox_Iron->setFlow(QListView::LeftToRight);
    cxCCBox_Iron->setMaximumHeight(48);
    // The places on a row of their own above the buttons: in one row the dialog is wider than a 1024 screen.
    auto* rows = new QVBoxLayout(bar);
    auto* places = new QHBoxLayout;
    places->addWidget(label);
    places->addWidget(cxCCBox_Iron, 1);
    rows->addLayout(places);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    // Fills in the button members through their addresses, so it has to run before the connect
    // calls below use them.
    AddStripButtons(bar, row,
        {{&TBtnRefresh, u"TBtnRefresh"_s, u"查询(&R)"_s}, {&TBtnYQR, u"TBtnYQR"_s, u"读取(&D)"_s},
            {&TBtn_SelectAll, u"TBtn_SelectAll"_s, u"全选"_s}, {&Tbtn_UnSelectAll, u"Tbtn_UnSelectAll"_s, u"全弃"_s},
            {&TBtn_UnSelect, u"TBtn_UnSelect"_s, u"反选"_s}, {&cxbtnFilter, u"cxbtnFilter"_s, u"过滤(&F)"_s},
            {&cxbtnRestore, u"cxbtnRestore"_s, u"还原(&Z)"_s}, {&TBtnExp, u"TBtnExp"_s, u"导出"_s},
            {&TBtnPrint, u"TBtnPrint"_s, u"打印"_s}, {&cxButton3, u"cxButton3"_s, u"列选择"_s},
            {&TBtnCancel, u"TBtnCancel"_s, u"退出"_s}});

    qryIron = NewQuery(this, u"qryIron"_s);
    cxGrid_Iron_View = new TcxGridDBTableView(this, u"cxGrid_Iron_View"_s);
    cxGrid_Iron_View->SetDataSet(qryIron);
    cxGrid_Iron_View->SetShowRowNumbers(true);
    cxGrid_Iron_View->SetFooterVisible(true);
    // The mark column is the one column left editable; ReadClick goes by its Y or N.
    cxGrid_Iron_View->AddColumn(u"cxGrid_Iron_ViewXZ0000"_s, u"XZ0000"_s, {}, 30)->SetCheckBox(u"Y"_s, u"N"_s);
    const std::tuple<QString, QString, int> columns[] = {{u"YPCFWZ"_s, u"位置"_s, 70}, {u"YPBM00"_s, u"药品编码"_s, 80},
        {u"YPMC00"_s, u"药品名称"_s, 150}, {u"YPGG00"_s, u"药品规格"_s, 100}, {u"YPPDSL"_s, u"数量"_s, 60},
        {u"YPPDDW"_s, u"单位"_s, 40}, {u"YPPDPC"_s, u"盘点批次"_s, 70}, {u"PDZDH0"_s, u"盘点子单号"_s, 70},
        {u"CZRQSJ"_s, u"写入时间"_s, 140}, {u"DQRQSJ"_s, u"读取时间"_s, 140}};
    for (const auto& [field, caption, width] : columns)
        cxGrid_Iron_View->AddColumn(u"cxGrid_Iron_View"_s + field, field, caption, width)->ReadOnly = true;
    TGridColumn* code = cxGrid_Iron_View->ColumnByField(u"YPBM00"_s);
    code->FooterKind = TFooterKind::Text;
    code->FooterText = u"合计:"_s;
    cxGrid_Iron_View->ColumnByField(u"YPMC00"_s)->FooterKind = TFooterKind::Count;
    ShowAsDate(cxGrid_Iron_View, {u"CZRQSJ"_s, u"DQRQSJ"_s});
    // Shows a row in bold red when its YPPDPC is above 0 and it is marked. ListRows gives rows
    // with SFDQ00 = Y the mark N, so such a row turns red only once the operator marks it again.
    cxGrid_Iron_View->OnGetContentStyle = [this](int record, int column, int role) -> QVariant {
        if (!cxGrid_Iron_View->Column(column) || record < 0 || record >= qryIron->RecordCount())
            return {};
        // A row already read into a sheet and marked again.
        const bool again = qryIron->ValueAt(record, qryIron->FieldIndex(u"YPPDPC"_s)).toDouble() > 0
            && qryIron->AsStringAt(record, qryIron->FieldIndex(u"XZ0000"_s)) == u"Y";
        if (!again)
            return {};
        if (role == Qt::ForegroundRole)
            return QColor(Qt::red);
        if (role == Qt::FontRole) {
            QFont bold = cxGrid_Iron_View->font();
            bold.setBold(true);
            return bold;
        }
        return {};
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(cxGrid_Iron_View, 1);

    // itemChanged also fires while FillPlaceChoices sets up its items; listing_ keeps that from
    // running the list query for every place added.
    connect(cxCCBox_Iron, &QListWidget::itemChanged, this, Guarded([this] {
        if (!listing_)
            ListRows();
    }));
    connect(TBtnRefresh, &QPushButton::clicked, this, Guarded([this] { ListRows(); }));
    connect(TBtnYQR, &QPushButton::clicked, this, Guarded([this] { ReadClick(); }));
    connect(TBtn_SelectAll, &QPushButton::clicked, this, Guarded([this] { MarkAll(u"Y"_s); }));
    connect(Tbtn_UnSelectAll, &QPushButton::clicked, this, Guarded([this] { MarkAll(u"N"_s); }));
    // An empty mark makes MarkAll invert each row.
    connect(TBtn_UnSelect, &QPushButton::clicked, this, Guarded([this] { MarkAll({}); }));
    connect(
        cxbtnFilter, &QPushButton::clicked, this, Guarded([this] { ShowCxTableFilterDialog(this, cxGrid_Iron_View); }));
    connect(cxbtnRestore, &QPushButton::clicked, this, Guarded([this] { ClearCxTableFilter(cxGrid_Iron_View); }));
    connect(TBtnExp, &QPushButton::clicked, this, Guarded([this] { ExportClick(); }));
    connect(TBtnPrint, &QPushButton::clicked, this, Guarded([this] { PrintClick(); }));
    connect(cxButton3, &QPushButton::clicked, this, Guarded([this] { ShowCxColumnChooser(cxGrid_Iron_View, this); }));
    connect(TBtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
    connect(cxGrid_Iron_View, &QAbstractItemView::doubleClicked, this, Guarded([this] {
        const int record = cxGrid_Iron_View->CurrentRecord();
        if (record < 0)
            return;
        // A double click anywhere on a row flips its mark, so the operator need not hit the check
        // box.
        TGridColumn* mark = cxGrid_Iron_View->ColumnByField(u"XZ0000"_s);
        cxGrid_Iron_View->SetChecked(
            record, mark, qryIron->AsStringAt(record, qryIron->FieldIndex(u"XZ0000"_s)) != u"Y");
    }));
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

void TFrmYF_IRONPDMX::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    RunGuarded([this] {
        // The places are rebuilt unticked on each show, before the title query, so a failure of
        // that query still leaves them usable.
        FillPlaceChoices();
        cxCCBox_Iron->setFocus();
        QList<QStringList> pairs;
        try {
            // Collects the distinct pairs of place and PDZDH0 for the title, across the whole
            // department and not just the ticked places.
            Query read(u"select distinct YPCFWZ,PDZDH0 from IRON_YPPDXX where YFBMBH=:YFBMBH and PDZDH0 is not null"
                       " order by YPCFWZ,PDZDH0"_sql);
            read.ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
            read.Open();
            for (; !read.Eof(); read.Next())
                pairs << QStringList {read.Fields(0).AsString(), read.Fields(1).AsString()};
        } catch (const DbError& e) {
            ShowErrorDetail(u"错误:"_s, e.Message());
            // Without the pairs the title still names the sheet and sub-sheet.
            setWindowTitle(CabinetCaption(SheetNo, SubSheetNo, {}));
            return;
        }
        setWindowTitle(CabinetCaption(SheetNo, SubSheetNo, pairs));
    });
}

void TFrmYF_IRONPDMX::FillPlaceChoices()
{
    // Must be set before clear and the item setup, and reset after the catch so that later ticks
    // list rows even when the query failed.
    listing_ = true;
    cxCCBox_Iron->clear();
    try {
        Query places(u"select distinct YPCFWZ,1 PXXH00 from IRON_YPPDXX where YFBMBH=:YFBMBH order by YPCFWZ"_sql);
        places.ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
        places.Open();
        for (; !places.Eof(); places.Next()) {
            auto* item = new QListWidgetItem(places.Fields(0).AsString(), cxCCBox_Iron);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误:"_s, e.Message());
    }
    listing_ = false;
}

// The result is bound to :YPCFWZ in ListRows, which searches it for a place with a comma on both
// sides. The text therefore needs outer commas too: ",A1,B2," finds A1 and B2 but not A.
QString TFrmYF_IRONPDMX::CheckedPlacesText() const
{
    QStringList places;
    for (int i = 0; i < cxCCBox_Iron->count(); ++i)
        if (cxCCBox_Iron->item(i)->checkState() == Qt::Checked)
            places << cxCCBox_Iron->item(i)->text();
    return CabinetPlacesText(places);
}

QString TFrmYF_IRONPDMX::PlacesCaption() const
{
    // Drops the outer commas for display, so ",A1,B2," becomes "A1,B2". The text must have at
    // least two characters, since chopped(1) may not be called on an empty string.
    return CheckedPlacesText().mid(1).chopped(1);
}

// Runs on each tick and on the refresh button. The decode sets the starting mark: N where SFDQ00
// is Y, otherwise Y, null included. Marks changed by hand are therefore lost on every listing. The
// left join serves only the sort order and keeps rows that have no match in BM_YD0000.
void TFrmYF_IRONPDMX::ListRows()
{
    // Drops the filter first, so conditions chosen for the old rows are not applied to the new
    // list.
    ClearCxTableFilter(cxGrid_Iron_View);
    // Unread rows, and the rows this same sheet and sub-sheet read; rows of any other are not listed.
    ReopenQuery(qryIron,
        u"select decode(a.SFDQ00,'Y','N','Y') XZ0000,a.MXID00,a.YPNM00,a.YPBM00,a.YPMC00,a.YPGG00,a.YPCFWZ,a.YPPDSL,"
        "a.YPPDDW,a.SFDQ00,a.YPPDPC, a.PDZDH0,a.CZRQSJ,a.DQRQSJ from IRON_YPPDXX a left join BM_YD0000 b"
        " on a.YPNM00=b.YPNM00 where a.YFBMBH=:YFBMBH and instr(:YPCFWZ,','||a.YPCFWZ||',')>0"
        " and (a.YPPDPC=cast(:YPPDPC as numeric) or a.YPPDPC is null)"
        " and (a.PDZDH0=cast(:PDZDH0 as numeric) or a.PDZDH0 is null) order by b.YLBH00,a.YPBM00,a.MXID00"_sql,
        {{u"YFBMBH"_s, CurDeptNo}, {u"YPCFWZ"_s, CheckedPlacesText()}, {u"YPPDPC"_s, SheetNo},
            {u"PDZDH0"_s, SubSheetNo}});
}

// "Y" marks every record, an empty text inverts, and any other text clears. With marks Y, N, Y an
// empty text gives N, Y, N.
void TFrmYF_IRONPDMX::MarkAll(const QString& mark)
{
    if (!qryIron->Active())
        return;
    TGridColumn* column = cxGrid_Iron_View->ColumnByField(u"XZ0000"_s);
    // The current record number is noted here and set again after the loop, so the operator stays
    // on the same row.
    const int at = qryIron->RecNo();
    for (int r = 0; r < qryIron->RecordCount(); ++r) {
        const bool now = qryIron->AsStringAt(r, qryIron->FieldIndex(u"XZ0000"_s)) == u"Y";
        cxGrid_Iron_View->SetChecked(r, column, mark.isEmpty() ? !now : mark == u"Y");
    }
    if (at > 0)
        qryIron->SetRecNo(at);
}

// Gathers the MXID00 of every marked record and lets ReadCabinetCounts do the reading. With ids
// 11, 12 and 13 marked Y, N and Y it passes 11 and 13. Rows read before and marked again are
// passed too; they are not filtered out here.
void TFrmYF_IRONPDMX::ReadClick()
{
    if (!qryIron->Active() || qryIron->IsEmpty())
        return;
    QList<qint64> rows;
    const int mark = qryIron->FieldIndex(u"XZ0000"_s);
    const int key = qryIron->FieldIndex(u"MXID00"_s);
    for (int r = 0; r < qryIron->RecordCount(); ++r)
        if (qryIron->AsStringAt(r, mark) == u"Y")
            rows << qryIron->ValueAt(r, key).toLongLong();
    const int at = qryIron->RecNo();
    // The confirmation is handed in as a callback, so ReadCabinetCounts decides when to ask and
    // with what question.
    const TCabinetRead read = ReadCabinetCounts(SP_YF_DQALPDXX, CurDeptNo, SheetNo, SubSheetNo, rows, PlacesCaption(),
        CurOperatorNo, [](const QString& question) { return ConfirmYesNo(question, 1); });
    // Declined and Failed break out to the code that restores the current record and leave the
    // dialog open for another try. The other two cases return directly.
    switch (read.Result) {
    case TCabinetRead::NothingMarked:
        ShowMsg(read.Message);
        return;
    case TCabinetRead::Declined:
        break;
    case TCabinetRead::Failed:
        ShowErrorDetail(read.Message, read.Detail);
        break;
    case TCabinetRead::Read:
        // A successful read can still carry a message; it is appended as the list of points to
        // check by hand.
        if (!read.Message.isEmpty())
            ShowMsg(u"艾隆盘点信息读取成功,请及时核对并手动保存盘点子单,以下信息请手动核对：\n"_s + read.Message);
        else
            ShowMsg(u"艾隆盘点信息读取成功,请及时核对并手动保存盘点子单！"_s);
        // Both success messages ask the operator to check and save the sub-sheet by hand, so Ok
        // means the rows were read, not that the sheet is saved.
        SetModalResult(ModalResult::Ok);
        return;
    }
    // The noted position is used only if it still lies within the list's record count.
    if (at > 0 && at <= qryIron->RecordCount())
        qryIron->SetRecNo(at);
}

void TFrmYF_IRONPDMX::ExportClick()
{
    if (!qryIron->Active() || qryIron->IsEmpty())
        return;
    // The places in the heading come from the ticks at this moment; they match the rows because
    // each tick lists again.
    PrintGridChecked(cxGrid_Iron_View, CurHospitalName + u"库存信息"_s,
        u"药房:"_s + CurDeptName + u" 艾隆盘点明细:"_s + PlacesCaption());
}

void TFrmYF_IRONPDMX::PrintClick()
{
    // Nothing is previewed before the first listing or when the list is empty.
    if (!qryIron->Active() || qryIron->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.Title = CurDeptName + u"艾隆盘点明细:"_s + PlacesCaption();
    PreviewCxGrid(cxGrid_Iron_View, param);
}
