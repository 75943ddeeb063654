#include "UnitYF_ZYPFQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uDecoctionGrids.h"
#include "uDecoctionPrints.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uInpatientGrids.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYPFQR = RegisterForm<TfrmYF_ZYPFQR>();

// The last line is the order, which a title click replaces.
const Sql kListSql
    = u"SELECT '0' FLAG00,C.CFLSH0,C.GHH000,C.BRXM00,B.BRBLH0,C.XB0000,C.CSRQ00,' ' YSXM00,"
      " M.BMMC00 AS GHKS00,C.ZYTS00,F.FBMC00,C.SRRQ00,C.JZRQ00,C.JZSJ00,C.CFZJE0,C.CFZT00,C.YPDLBH,"
      " C.DJH000,C.FYRQ00,C.FYSJ00,G.ZWXM00 AS LRY000,C.ZYDJS0,"
      " C.BCCFH0||TRIM(C.BZ0000)::varchar2 AS BZ0000,H.ZWXM00 AS FYR000,"
      " (Select ZWXM00 FROM BM_YGBM00 i Where i.YGBH00=J.PFCZY0) PFR000,"
      " (SELECT Trim(ZDMC00) FROM YS_BRZDXX WHERE GHH000=C.GHH000 AND ZZDBZ0='3' limit 1) as ZZDMC0,"
      " NVL(C.CFDGS0,'5') CFDGS0,nvl(C.ZYMRCS,0)*nvl(C.ZYDJS0,0) BS0000,J.PFCZY0,"
      " J.LYSJ00,J.LYRQ00,nvl(C.ZYSFJJ,'N') SFJJ00,J.QYSJ00,J.JYDH00\n"
      // The staff row and the decoction record each have an alias of their own; the record is the
      // outpatient one of the prescription.
      " FROM YF_MZCF00 C JOIN BM_BRXXB0 B ON C.BRID00=B.BRID00 JOIN BM_BMBM00 M ON C.GHKS00=M.BMBH00"
      " JOIN BM_YGBM00 G ON C.CZY000=G.YGBH00 JOIN VW_YF_MZBRZH F ON C.BRID00=F.BRID00 AND C.GHH000=F.GHH000"
      " LEFT JOIN BM_YGBM00 H ON C.FYR000=H.YGBH00"
      " JOIN YF_JYXXB0 J ON C.CFLSH0=J.CFLSH0 AND J.MZZYBZ='0'\n"
      " WHERE C.YFBMBH=:YFBMBH AND C.YPDLBH='2' AND C.ZYDJS0>0 and C.CFZT00='2'"
      " and J.PFRQ00='20991231' and J.QXDJRQ='20991231'"
      " and C.FYRQ00>=:KSRQ00 and C.FYRQ00<=:JSRQ00"
      " and C.FYRQ00||C.FYSJ00>=:KSRQSJ and C.FYRQ00||C.FYSJ00<=:JSRQSJ AND C.CFBDCS>0\n"
      " ORDER BY C.JZRQ00 DESC,J.QYRQ00,J.QYSJ00"_sql;

void FooterText(TDBGridEh* grid, const QString& field, const QString& text)
{
    TGridColumn* column = grid->ColumnByField(field);
    column->FooterKind = TFooterKind::Text;
    column->FooterText = text;
}

} // namespace

TfrmYF_ZYPFQR::TfrmYF_ZYPFQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_ZYPFQR"_s);
    setWindowTitle(u"中药煎药处方配方确认"_s);
    resize(1000, 600);

    auto* toolbar = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    ToolButton2 = MakeTextButton(toolbar, u"ToolButton2"_s, u"全选(&A)"_s);
    ToolButton1 = MakeTextButton(toolbar, u"ToolButton1"_s, u"全弃(&B)"_s);
    btnConfirm = MakeTextButton(toolbar, u"btnConfirm"_s, u"确认(&C)"_s);
    TBtnSearch = MakeTextButton(toolbar, u"TBtnSearch"_s, u"查找(&L)"_s);
    BtnRefresh = MakeToolButton(toolbar, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(toolbar, u"btnFilter"_s, TToolButtonKind::Filter);
    N1 = AddGridFilterMenu(btnFilter, u"N1"_s);
    btnShow = MakeToolButton(toolbar, u"btnShow"_s, TToolButtonKind::Options);
    TBtnExit = MakeToolButton(toolbar, u"TBtnExit"_s, TToolButtonKind::Exit);

    QueryMZCF = NewQuery(this, u"QueryMZCF"_s, kListSql);
    // The marks live in the list only; nothing is written back.
    QueryMZCF->SetCachedUpdates(true);
    // The amount column is filled in after each opening.
    QueryCFMX = new Query(
        u"SELECT X.*, cast(null as numeric) C_YPJE FROM ("_sql + DecoctionLinesSql() + u") X"_sql, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    DBNav = new TDBNavigator(toolbar, u"DBNav"_s, QueryMZCF);

    LayOutToolBar(
        toolbar, {ToolButton2, ToolButton1, btnConfirm, TBtnSearch, BtnRefresh, btnFilter, btnShow, TBtnExit, DBNav});

    auto* period = new QHBoxLayout;
    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    StartTime = Named<QTimeEdit>(u"StartTime"_s, pnlBaseFormContainer);
    EndTime = Named<QTimeEdit>(u"EndTime"_s, pnlBaseFormContainer);
    for (QTimeEdit* t : {StartTime, EndTime})
        t->setDisplayFormat(u"HH:mm:ss"_s);
    period->addWidget(new QLabel(u"发药时间："_s, pnlBaseFormContainer));
    period->addWidget(StartDate);
    period->addWidget(StartTime);
    period->addWidget(new QLabel(u"--"_s, pnlBaseFormContainer));
    period->addWidget(EndDate);
    period->addWidget(EndTime);
    period->addStretch();

    QSplitter* grids = BuildGrids();

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(toolbar);
    layout->addLayout(period);
    layout->addWidget(grids, 1);

    lastGrid_ = DBGridEh2;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    ConnectSignals();
}

QSplitter* TfrmYF_ZYPFQR::BuildGrids()
{
    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    AddDecoctionColumns(DBGridEh2,
        {{u"FLAG00"_s, u"选"_s, 30}, {u"CFLSH0"_s, u"处方号"_s, 100}, {u"BRXM00"_s, u"病人姓名"_s, 70},
            {u"XB0000"_s, u"性别"_s, 40}, {u"CSRQ00"_s, u"年龄"_s, 50}, {u"GHH000"_s, u"挂号号"_s, 110},
            {u"SFJJ00"_s, u"急煎否"_s, 50}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"ZYDJS0"_s, u"代煎数"_s, 50},
            {u"BS0000"_s, u"包数"_s, 40}, {u"CFZJE0"_s, u"金额"_s, 70}, {u"PFR000"_s, u"配药人"_s, 70},
            {u"QYSJ00"_s, u"取药时间"_s, 70}, {u"JYDH00"_s, u"煎药单号"_s, 70}, {u"BZ0000"_s, u"备注"_s, 120},
            {u"ZZDMC0"_s, u"诊断名称"_s, 120}});
    DBGridEh2->ColumnByField(u"FLAG00"_s)->SetCheckBox(u"1"_s, u"0"_s);
    for (TGridColumn* column : DBGridEh2->Columns())
        column->ReadOnly = column->FieldName() != u"FLAG00"_s;
    DBGridEh2->SetEditable(true);
    TotalAndCount(DBGridEh2, u"CFLSH0"_s, u"GHH000"_s);
    for (const QString& field : {u"ZYTS00"_s, u"ZYDJS0"_s})
        DBGridEh2->ColumnByField(field)->FooterKind = TFooterKind::Sum;
    SumAmount(DBGridEh2->ColumnByField(u"CFZJE0"_s));
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    DBGridEh2->SetDataSet(QueryMZCF);
    ShowAsDate(DBGridEh2, {u"SRRQ00"_s, u"JZRQ00"_s, u"FYRQ00"_s});
    ShowValueTexts(DBGridEh2, QueryMZCF, [](const QString& field, const QString& text) -> QVariant {
        if (field == u"CSRQ00"_s)
            return text.isEmpty() ? QVariant() : QVariant(GetAgeText(text));
        if (field == u"SFJJ00"_s)
            return text == u"Y"_s ? u"是"_s : text == u"N"_s ? u"否"_s : text;
        return {};
    });
    // Prescription kinds in their colours where the site asks for it; the stripes elsewhere.
    DBGridEh2->AddRowColorRule([this](Query& q, int record) -> std::optional<quint32> {
        if (!kindColours_)
            return std::nullopt;
        const int field = q.FieldIndex(u"CFDGS0"_s);
        const QString kind = field < 0 ? QString() : q.AsStringAt(record, field);
        if (kind == u"0"_s)
            return 0xFF00FF;
        if (kind == u"2"_s || kind == u"3"_s)
            return 0xFFFF00;
        if (kind == u"4"_s)
            return 0xE1FFFF; // the workstation's tooltip colour
        return std::nullopt;
    });

    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    AddDecoctionLineColumns(DBGridEh1,
        {{u"ZCXSL0"_s, u"退药数量"_s, 60}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40}});
    FooterText(DBGridEh1, u"YPMC00"_s, u"合  计"_s);
    SumAmount(DBGridEh1->ColumnByField(u"C_YPJE"_s));
    DBGridEh1->SetDataSet(QueryCFMX);
    // Return lines in red.
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        const int field = QueryCFMX->FieldIndex(u"CXBZ00"_s);
        if (field >= 0 && QueryCFMX->AsStringAt(record, field) != u"Z"_s)
            text = Qt::red;
    };
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    return grids;
}

void TfrmYF_ZYPFQR::ConnectSignals()
{
    connect(ToolButton2, &QToolButton::clicked, this, Guarded([this] { MarkAll(true); }));
    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { MarkAll(false); }));
    connect(btnConfirm, &QToolButton::clicked, this, Guarded([this] { btnConfirmClick(); }));
    connect(TBtnSearch, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    ConnectGridButtons(this, btnFilter, N1, btnShow, DBgridEhAgent1, [this] { return lastGrid_; });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TfrmYF_ZYPFQR::FormShow()
{
    const QDateTime now = QDateTime::currentDateTime();
    StartDate->setDate(now.date());
    EndDate->setDate(now.date());
    StartTime->setTime(now.time().addSecs(-30 * 60));
    EndTime->setTime(now.time());
    kindColours_ = GetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"N"_s) == u"Y"_s;
    BtnRefreshClick();
}

void TfrmYF_ZYPFQR::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryMZCF->Close();
    QueryCFMX->Close();
}

bool TfrmYF_ZYPFQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_ZYPFQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (shift != Qt::AltModifier || (key != Qt::Key_4 && key != Qt::Key_5))
        return;
    TDBGridEh* grid = key == Qt::Key_4 ? DBGridEh1 : DBGridEh2;
    grid->setFocus();
    lastGrid_ = grid;
    key = 0;
}

void TfrmYF_ZYPFQR::BtnRefreshClick()
{
    DBGridEh2->setFocus();
    QDate start = StartDate->date(), end = EndDate->date();
    // Reversed dates are swapped; the times stay where they are.
    if (end < start)
        std::swap(start, end);
    const QString startDay = start.toString(u"yyyyMMdd"_s), endDay = end.toString(u"yyyyMMdd"_s);
    ClearGridEhFilter(DBGridEh2);
    QueryMZCF->Close();
    QueryMZCF->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    QueryMZCF->ParamByName(u"KSRQ00"_s).SetAsString(startDay);
    QueryMZCF->ParamByName(u"JSRQ00"_s).SetAsString(endDay);
    QueryMZCF->ParamByName(u"KSRQSJ"_s).SetAsString(startDay + StartTime->time().toString(u"HH:mm:ss"_s));
    QueryMZCF->ParamByName(u"JSRQSJ"_s).SetAsString(endDay + EndTime->time().toString(u"HH:mm:ss"_s));
    QueryMZCF->Open();
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_ZYPFQR::OpenLines()
{
    QueryCFMX->Close();
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    QueryCFMX->ParamByName(u"CFLSH0"_s).SetAsString(QueryMZCF->FieldByName(u"CFLSH0"_s).AsString());
    QueryCFMX->Open();
    FillLineAmounts(QueryCFMX);
}

void TfrmYF_ZYPFQR::MarkAll(bool marked)
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const Query::Bookmark at = QueryMZCF->GetBookmark();
    QueryMZCF->DisableControls();
    for (QueryMZCF->First(); !QueryMZCF->Eof(); QueryMZCF->Next()) {
        QueryMZCF->Edit();
        QueryMZCF->FieldByName(u"FLAG00"_s).SetAsString(marked ? u"1"_s : u"0"_s);
        QueryMZCF->Post();
    }
    QueryMZCF->GotoBookmark(at);
    QueryMZCF->EnableControls();
}

void TfrmYF_ZYPFQR::btnConfirmClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    QStringList numbers;
    const int flag = QueryMZCF->FieldIndex(u"FLAG00"_s), number = QueryMZCF->FieldIndex(u"CFLSH0"_s);
    for (int r = 0; r < QueryMZCF->RecordCount(); ++r) {
        if (QueryMZCF->AsStringAt(r, flag) == u"1"_s)
            numbers << QueryMZCF->AsStringAt(r, number).trimmed();
    }
    if (numbers.isEmpty())
        return;
    QStringList confirmed;
    try {
        confirmed = ConfirmCompounding(numbers, CurOperatorNo);
    } catch (const DbError& e) {
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        ShowErrorWithDetail(u"配药确认错误"_s, e.Message(), e.Detail());
        BtnRefreshClick();
        return;
    }
    // A prescription the decoction room received meanwhile is left alone: it is named apart, not counted.
    QStringList left;
    for (const QString& no : numbers)
        if (!confirmed.contains(no))
            left << no;
    QStringList message;
    if (!confirmed.isEmpty())
        message << u"处方："_s + confirmed.join(u',') + u"总共"_s + QString::number(confirmed.size())
                + u"张处方 已经配药确认!"_s;
    if (!left.isEmpty())
        message << u"处方："_s + left.join(u',') + u"已交接煎药室,未配药确认!"_s;
    ShowMsg(message.join(u'\n'));
    BtnRefreshClick();
}
