/*
 * Lets the pharmacy pick a unit-dose sheet from a tree of dispensing dates and states, see its
 * lines and confirm its next step. A refresh builds the tree from the two date edits, then
 * LoadSheetList turns the selected node's record into conditions and fills the sheet list. Each
 * move or change in that list runs SheetChanged, which opens the lines of the current sheet and
 * sets the confirm button. A confirmation takes its values from both data sets, so the lines must
 * belong to the current sheet, and a completed one reads the list again. The tree must have a
 * selected node before the list is loaded, as the node decides what the list shows.
 */
#include "UnitYF_BYDXZ.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "TreeView.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uSheetSteps.h"
#include "uWardWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialiser: the form class is registered during static
// initialisation, with no call needed from elsewhere.
const bool registeredTfrmYF_BYDXZ = RegisterForm<TfrmYF_BYDXZ>();

// The request lines of dispensed, not returned, normal sheets.
const Sql kLineFilter = u" AND A.QLZT00 IN ('2','4','5','6') AND A.CXBZ00<>'-' AND A.THBZ00='0' "_sql;

// The state nodes' pictures: one per state, the others share the last.
QIcon StateIcon(const QString& state)
{
    // The position is the state's digit, so the first four pictures must stay in the order of
    // states 0 to 3, with the fallback at index 4.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DialogApplyButton,
        QStyle::SP_ArrowForward, QStyle::SP_DialogYesButton, QStyle::SP_MessageBoxQuestion};
    // Only a single character from '0' to '3' gets its own picture: "2" gives index 2, while an
    // empty text, "7" or "12" gives 4. The length test comes first, so state[0] is not read from
    // an empty text.
    const int index = state.size() == 1 && state[0] >= u'0' && state[0] <= u'3' ? state[0].unicode() - u'0' : 4;
    return QApplication::style()->standardIcon(icons[index]);
}

// The ward and the bed stand out so the sheet reaches the right ward and the line the right bed.
void Emphasise(TGridColumn* column)
{
    column->Bold = true;
    column->FontSize = 10;
}

} // namespace

// Builds the widgets, the two queries and the layout, and connects the signals last. The order
// matters: filling CxCbox_DYJX changes its index from -1 to 0, which would already run
// LoadSheetList if the signal were connected. Nothing is read from the sheets until FormShow.
TfrmYF_BYDXZ::TfrmYF_BYDXZ(QWidget* parent)
    : TBaseDLLForm(parent, u"摆药单选择"_s, {1200, 720})
{
    QWidget* c = pnlBaseFormContainer;
    cxKSRQ = DateEdit(c, u"cxKSRQ"_s);
    cxJSRQ = DateEdit(c, u"cxJSRQ"_s);
    auto button = [c](const QString& name, const QString& caption) { return NewPushButton(c, name, caption); };
    btnRefresh = button(u"btnRefresh"_s, u"刷新(&R)"_s);
    btnConfirm = button(u"btnConfirm"_s, u"确认(&Q)"_s);
    btnExit = button(u"btnExit"_s, u"退出"_s);
    btnFilter = MakeTextButton(c, u"btnFilter"_s, u"过滤(&F)"_s);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    pmFilter = btnFilter->menu();
    btnRestore = button(u"btnRestore"_s, u"还原(&Z)"_s);
    CxCbox_DYJX = Named<QComboBox>(u"CxCbox_DYJX"_s, c);
    // The item's position is bound as :DYJX in LoadSheetList, so the order of these entries is
    // part of that statement: 0 sets no limit, 1 and 2 pick their own branch.
    CxCbox_DYJX->addItems({u"全部"_s, u"注射剂"_s, u"非注射剂"_s});
    // Only the list's choice counts.
    CxCbox_DYJX->setEditable(false);

    cxtwBYD = new TTreeView(c, u"cxtwBYD"_s);
    qryBYD = NamedQuery(this, u"qryBYD"_s);
    qryBYDMX = NamedQuery(this, u"qryBYDMX"_s);

    cxGrid_VW_BYD = NewSheetGrid(c, u"cxGrid_VW_BYD"_s, qryBYD);
    AddSheetColumns(cxGrid_VW_BYD,
        {{u"BMMC00", u"病区", 90}, {u"CKDH00", u"摆药单号", 90}, {u"DJZTMC", u"状态", 60},
            {u"BYTJ00", u"摆药条件", 100}, {u"FYRQSJ", u"摆药时间", 120}, {u"FYRXM0", u"摆药人", 80},
            {u"TJRQSJ", u"调剂时间", 120}, {u"TJRXM0", u"调剂人", 80}, {u"HDRQSJ", u"核对时间", 120},
            {u"HDRXM0", u"核对人", 80}, {u"LYRQSJ", u"领药时间", 120}, {u"LYRXM0", u"领药人", 80},
            {u"DYZT00", u"打印状态", 70}});
    cxGrid_VW_BYD->Column(0)->FooterKind = TFooterKind::Count;
    ShowAsDate(cxGrid_VW_BYD, {u"FYRQSJ"_s, u"TJRQSJ"_s, u"HDRQSJ"_s, u"LYRQSJ"_s});
    Emphasise(cxGrid_VW_BYD->ColumnByField(u"BMMC00"_s));
    // Footers and fonts are set straight on the column objects, so the grid is told once, after
    // the last of these changes.
    cxGrid_VW_BYD->ColumnsChanged();

    CxGrid_VW_BYDMX = NewSheetGrid(c, u"CxGrid_VW_BYDMX"_s, qryBYDMX);
    AddSheetColumns(CxGrid_VW_BYDMX,
        {{u"CH0000", u"床号", 50}, {u"BRXM00", u"姓名", 70}, {u"YPMC00", u"药品名称", 150}, {u"YPGG00", u"规格", 80},
            {u"JL0000", u"剂量", 60}, {u"YYFF00", u"用法", 80}, {u"PCMC00", u"频次", 50}, {u"TS0000", u"天数", 40},
            {u"SL0000", u"数量", 60}, {u"YPJE00", u"金额", 60}, {u"TYSL00", u"退药数量", 60}, {u"CQLS00", u"长/临", 40},
            {u"YSXM00", u"医生", 60}, {u"BYTJMC", u"摆药途径", 70}, {u"SHRXM0", u"审核人", 80}});
    // The first footer cell holds the caption, so the count of lines sits under the second column
    // and the total of the amounts under YPJE00.
    CxGrid_VW_BYDMX->Column(0)->FooterKind = TFooterKind::Text;
    CxGrid_VW_BYDMX->Column(0)->FooterText = u"合计:"_s;
    CxGrid_VW_BYDMX->Column(1)->FooterKind = TFooterKind::Count;
    CxGrid_VW_BYDMX->ColumnByField(u"YPJE00"_s)->FooterKind = TFooterKind::Sum;
    Emphasise(CxGrid_VW_BYDMX->ColumnByField(u"CH0000"_s));
    CxGrid_VW_BYDMX->ColumnsChanged();
    // A line with TYBZ00 'Y' is written in red across all its columns, as the column argument is
    // ignored. The value is read by record number, so painting does not move the cursor of
    // qryBYDMX.
    CxGrid_VW_BYDMX->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        if (qryBYDMX->AsStringAt(record, qryBYDMX->FieldIndex(u"TYBZ00"_s)) == u"Y"_s)
            text = Qt::red;
    };

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"摆药时间："_s, c));
    top->addWidget(cxKSRQ);
    top->addWidget(cxJSRQ);
    for (QWidget* w : std::initializer_list<QWidget*> {btnRefresh, btnConfirm, btnExit, btnFilter, btnRestore})
        top->addWidget(w);
    top->addWidget(new QLabel(u"打印剂型:"_s, c));
    top->addWidget(CxCbox_DYJX);
    top->addStretch();
    auto* grids = new QSplitter(Qt::Vertical, c);
    grids->addWidget(cxGrid_VW_BYD);
    grids->addWidget(CxGrid_VW_BYDMX);
    LayOutListBeside(c, {top}, cxtwBYD, grids);
    // Filter and restore act on the grid pressed last; until one has been pressed, that is the
    // sheet list.
    lastGrid_ = cxGrid_VW_BYD;

    connect(btnRefresh, &QPushButton::clicked, this, Guarded([this] { btnRefreshClick(); }));
    connect(btnConfirm, &QPushButton::clicked, this, Guarded([this] { btnConfirmClick(); }));
    connect(btnExit, &QPushButton::clicked, this, Guarded([this] { CloseForm(); }));
    connect(btnFilter, &QToolButton::clicked, this,
        Guarded([this] { ShowCxBandedFilterDialog(this, lastGrid_ ? lastGrid_.data() : cxGrid_VW_BYD); }));
    // Shared by the restore button and the filter menu's entry, so both clear the filter of the
    // same grid.
    auto restore = [this] { ClearCxBandedFilter(lastGrid_ ? lastGrid_.data() : cxGrid_VW_BYD); };
    connect(btnRestore, &QPushButton::clicked, this, Guarded(restore));
    connect(Z1, &QAction::triggered, this, Guarded(restore));
    connect(CxCbox_DYJX, &QComboBox::currentIndexChanged, this, Guarded([this] { LoadSheetList(); }));
    // A click on the node that is already current does not change the current item, so OnClick is
    // what reloads the list then. The currentItemChanged connection below covers moves made with
    // the keyboard.
    cxtwBYD->OnClick = [this](TTreeNode*) { RunGuarded([this] { LoadSheetList(); }); };
    connect(cxtwBYD, &QTreeWidget::currentItemChanged, this, Guarded([this] {
        if (!cxtwBYD->signalsBlocked())
            LoadSheetList();
    }));
    // CurrentChanged follows the move to another sheet, DataChanged a change of the data under the
    // cursor; both have to bring the lines and the button up to date.
    connect(qryBYD, &Query::CurrentChanged, this, Guarded([this] { SheetChanged(); }));
    connect(qryBYD, &Query::DataChanged, this, Guarded([this] { SheetChanged(); }));
    for (TcxGridDBBandedTableView* grid : {cxGrid_VW_BYD, CxGrid_VW_BYDMX})
        connect(grid, &QAbstractItemView::pressed, this, [this, grid] { lastGrid_ = grid; });
}

// Resets the window each time it is shown: all print forms, and today by the server's clock as
// both ends of the range. The combo is set with its signals blocked, because its handler would
// load the list before the dates are in place.
void TfrmYF_BYDXZ::FormShow()
{
    {
        const QSignalBlocker quiet(CxCbox_DYJX);
        CxCbox_DYJX->setCurrentIndex(0);
    }
    const QDate today = GetServerDateTime().date();
    cxKSRQ->setDate(today);
    cxJSRQ->setDate(today);
    btnRefreshClick();
}

// The start of the range for 0 and the end for 1, as text that the statements compare with FYRQ00.
QString TfrmYF_BYDXZ::Date(int which) const
{
    QString date;
    GetCxDateRangeDate(cxKSRQ, cxJSRQ, which, date);
    return date;
}

// The tree comes first: it ends with a selected node, and LoadSheetList reads its conditions from
// that node.
void TfrmYF_BYDXZ::btnRefreshClick()
{
    BuildDateTree();
    LoadSheetList();
}

// Reads the dates of the range with their number of sheets, then runs one more query per date for
// its states. Signals stay blocked throughout, so neither clearing nor selecting loads the list
// through currentItemChanged; the caller does that once afterwards.
void TfrmYF_BYDXZ::BuildDateTree()
{
    const QSignalBlocker quiet(cxtwBYD);
    cxtwBYD->Clear();
    cxtwBYD->BeginUpdate();
    // The root carries level "1" with neither date nor state, so selecting it shows the sheets of
    // the whole range.
    TTreeNode* root = cxtwBYD->AddChild(nullptr, CurDeptName, TNodeBYDHInfo {{}, {}, u"1"_s});
    const QString from = Date(0);
    const QString to = Date(1);
    // The join yields a row for each request line, so sheets are counted by distinct CKDH00: a
    // sheet with five lines counts once. The outer select only turns '20240305' into '2024-03-05'
    // for the caption; the plain value goes into the node.
    auto dates = OpenNewQuery(u"SELECT substr(FYRQ00,1,4)::varchar2||'-'||substr(FYRQ00,5,2)::varchar2||'-'"
                              "||substr(FYRQ00,7,2)::varchar2 FYRQ02,FYRQ00,SL0000 from "
                              "(select A.FYRQ00 FYRQ00,count(distinct A.CKDH00) SL0000 "
                              "FROM YF_YZYPSQ A,YF_YPCKD0 C "
                              "WHERE  A.YFBMBH=:YFBMBH  AND A.CKDH00=C.CKDH00 "_sql
            + kLineFilter
            + u" AND A.FYRQ00>=:KSRQ00 AND A.FYRQ00<=:JSRQ00 group by A.FYRQ00) A order by FYRQ00 desc"_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, from}, {u"JSRQ00"_s, to}});
    for (dates->First(); !dates->Eof(); dates->Next()) {
        const QString day = dates->FieldByName(u"FYRQ00"_s).AsString();
        // Dates are added as siblings of the root, not below it, so they show without opening the
        // root.
        TTreeNode* dateNode = cxtwBYD->AddSibling(root,
            dates->FieldByName(u"FYRQ02"_s).AsString() + u" ("_s + dates->FieldByName(u"SL0000"_s).AsString() + u")"_s,
            TNodeBYDHInfo {day, {}, u"2"_s});
        auto states = OpenNewQuery(u"SELECT DJZT00,case DJZT00 when '0' then '待调剂' when '1' then '待核对' when '2' "
                                   u"then '待发药' when '3' then '已领药' else '其他' end DJMC00,SL0000 from "
                                   "(select C.DJZT00,count(distinct C.CKDH00) SL0000 "
                                   "FROM YF_YZYPSQ A,YF_YPCKD0 C "
                                   "WHERE  A.YFBMBH=:YFBMBH AND A.FYRQ00=:FYRQ00 AND A.CKDH00=C.CKDH00 "_sql
                + kLineFilter
                + u" AND A.FYRQ00>=:KSRQ00 AND A.FYRQ00<=:JSRQ00 group by c.DJZT00) A order by DJZT00 "_sql,
            {{u"YFBMBH"_s, PharmacyDeptNo}, {u"FYRQ00"_s, day}, {u"KSRQ00"_s, from}, {u"JSRQ00"_s, to}});
        for (states->First(); !states->Eof(); states->Next()) {
            const QString state = states->FieldByName(u"DJZT00"_s).AsString();
            TTreeNode* node = cxtwBYD->AddChild(dateNode,
                states->FieldByName(u"DJMC00"_s).AsString() + u" ("_s + states->FieldByName(u"SL0000"_s).AsString()
                    + u")"_s,
                TNodeBYDHInfo {day, state, u"3"_s});
            node->ImageIndex = state.toInt();
            node->setIcon(0, StateIcon(state));
        }
    }
    cxtwBYD->EndUpdate();
    const QList<TTreeNode*> nodes = cxtwBYD->Nodes();
    // The root is selected first as the fallback for a range without sheets. Otherwise the third
    // node is taken, or the second when there are just two, so a selection exists in every case.
    cxtwBYD->SetSelected(root);
    if (nodes.size() >= 3)
        cxtwBYD->SetSelected(nodes[2]);
    else if (nodes.size() == 2)
        cxtwBYD->SetSelected(nodes[1]);
    if (nodes.size() > 1)
        nodes[1]->Expand(false);
}

// Joins the node's condition, the fixed line filter, the date range and the print form into one
// statement. Without a selected node or its record it returns and leaves the list as it stands.
void TfrmYF_BYDXZ::LoadSheetList()
{
    TTreeNode* node = cxtwBYD->Selected();
    if (!node)
        return;
    const TNodeBYDHInfo* info = node->DataAs<TNodeBYDHInfo>();
    if (!info)
        return;
    Sql nodeFilter;
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, Date(0)}, {u"JSRQ00"_s, Date(1)},
        {u"DYJX"_s, CxCbox_DYJX->currentIndex()}};
    // Level "1" matches neither branch and adds no condition. FYRQ00 and DJZT00 are bound only
    // where the statement names them.
    if (info->level == u"2"_s) {
        nodeFilter = u" AND A.FYRQ00=:FYRQ00 "_sql;
        params.insert(u"FYRQ00"_s, info->rq);
    } else if (info->level == u"3"_s) {
        nodeFilter = u"  AND A.FYRQ00=:FYRQ00 AND C.DJZT00=:DJZT00 "_sql;
        params.insert(u"FYRQ00"_s, info->rq);
        params.insert(u"DJZT00"_s, info->zt);
    }
    // A filter set on the previous list would otherwise go on hiding rows of the new one.
    ClearCxBandedFilter(cxGrid_VW_BYD);
    // DISTINCT folds the request lines of a sheet into one row. A date of '20991231' is shown as
    // blank. DYCS00 null or 0 reads as not printed and 1 as printed, while 3 gives '重制第3次'.
    ReopenQuery(qryBYD,
        u"SELECT DISTINCT A.CKDH00,A.BQBMBH,B.BMMC00,decode(A.FYRQ00,'20991231','',A.FYRQ00||' '||A.FYSJ00) FYRQSJ,"
        "decode(A.TJRQ00,'20991231','',A.TJRQ00||' '||A.TJSJ00) TJRQSJ,"
        "decode(A.HDRQ00,'20991231','',A.HDRQ00||' '||A.HDSJ00) HDRQSJ,"
        "decode(A.LYRQ00,'20991231','',A.LYRQ00||' '||A.LYSJ00) LYRQSJ,"
        "C.DJZT00,case C.DJZT00 when '0' then '待调剂' when '1' then '待核对' when '2' then '待发药' when '3' then "
        "'已领药' else '其他' end DJZTMC,"
        "(select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.QRR000=YGBH00) FYRXM0,"
        "(select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.TJR000=YGBH00) TJRXM0,"
        "(select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.HDR000=YGBH00) HDRXM0,"
        "(select ZWXM00||'/'||XKH000 from BM_YGBM00 where C.LYR000=YGBH00) LYRXM0,"
        " nvl(C.DYCS00,0) DYCS00,case nvl(C.DYCS00,0) when 0 then '未打印' when 1 then '已打印' else "
        "'重制第'||C.DYCS00||'次' end DYZT00,"
        " (select mc0000 from yf_bytj00 where id0000=c.bytjid) BYTJ00 "
        " FROM YF_YZYPSQ A,BM_BMBM00 B,YF_YPCKD0 C "
        " WHERE  A.YFBMBH=:YFBMBH  AND A.BQBMBH=B.BMBH00 AND A.CKDH00=C.CKDH00  "_sql
            + nodeFilter + kLineFilter
            + u" AND A.FYRQ00>=:KSRQ00 AND A.FYRQ00<=:JSRQ00 "_sql
            // The print form of the sheet's condition set: 1 injections, 2 everything else, 0 all.
            + u" and ( (:DYJX<=0) or "
              " ( (:DYJX=1) and exists (select 1 from YF_BYTJMX where BYTJID=c.BYTJID and "
              " GLMC00='打印剂型' and SFYX00='Y' and ( (TJID00='1' and SFFZ00='Y') or (TJID00='0' and SFFZ00='N') ) ) "
              ") or "
              " ( (:DYJX=2) and exists (select 1 from YF_BYTJMX where BYTJID=c.BYTJID and "
              " GLMC00='打印剂型' and SFYX00='Y' and ( (TJID00='1' and SFFZ00='N') or (TJID00='0' and SFFZ00='Y') ) ) "
              ")  "
              " )"_sql
            + u" order by C.DJZT00,A.CKDH00 desc"_sql,
        params);
    // Called outright, so that the lines and the button fit the new list whatever signals the
    // reopening gave.
    SheetChanged();
}

void TfrmYF_BYDXZ::SheetChanged()
{
    const bool any = qryBYD->Active() && !qryBYD->IsEmpty();
    // State '3' is the last one, so there is nothing left to confirm. With an empty list the
    // button stays enabled, and btnConfirmClick returns by itself.
    btnConfirm->setEnabled(!any || qryBYD->FieldByName(u"DJZT00"_s).AsString() != u"3"_s);
    if (!any) {
        // Closing the lines keeps those of the sheet shown before from standing under an empty
        // list.
        qryBYDMX->Close();
        return;
    }
    OpenSheetLines(qryBYDMX, qryBYD->FieldByName(u"CKDH00"_s).AsString(), false);
}

// Gathers the current sheet and the keys of its lines into one record for ConfirmSheetStep. Both
// data sets must be open and filled, so a sheet without lines is not confirmed.
void TfrmYF_BYDXZ::btnConfirmClick()
{
    if (!qryBYD->Active() || qryBYD->IsEmpty() || !qryBYDMX->Active() || qryBYDMX->IsEmpty())
        return;
    TSheetConfirmation sheet;
    sheet.Sheet = qryBYD->FieldByName(u"CKDH00"_s).AsString();
    sheet.State = qryBYD->FieldByName(u"DJZT00"_s).AsString();
    sheet.WardNo = qryBYD->FieldByName(u"BQBMBH"_s).AsString();
    sheet.WardName = qryBYD->FieldByName(u"BMMC00"_s).AsString();
    sheet.StateName = qryBYD->FieldByName(u"DJZTMC"_s).AsString();
    const int line = qryBYDMX->FieldIndex(u"YPQLPC"_s);
    // Takes every line of the data set by record number, which leaves the cursor of the line grid
    // where the user put it.
    for (int r = 0; r < qryBYDMX->RecordCount(); ++r)
        sheet.Lines << qryBYDMX->AsStringAt(r, line);
    // Any result but Done leaves the list and its cursor alone. The tree is not rebuilt here, so
    // its counts are those of the last btnRefreshClick.
    if (ConfirmSheetStep(sheet) == TConfirmResult::Done)
        LoadSheetList();
}
