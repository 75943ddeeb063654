/*
 * Shows a pharmacy department's prescriptions that are to be decocted, for a range of dispensing
 * dates, and prints them from a timer. A tick refreshes the list, gathers the rows from the
 * current one to the end and hands them to a print run, which moves the list along as it works.
 * Moving the list reopens the query of prescription lines, so the lower grid follows the upper
 * one. The on/off switch belongs to the module and outlives a window, while the interval is stored
 * and read back when a window is created.
 */
#include "UnitPY_DJZYCFDY.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "Timer.h"
#include "ToolButtons.h"
#include "uDecoctionGrids.h"
#include "uDecoctionPrints.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant is there for its initializer: the form is registered while static objects are set
// up, before a window can be asked for.
const bool registeredTfrmPY_DJZYCFDY = RegisterForm<TfrmPY_DJZYCFDY>();

// One flag for all windows of this class. It keeps its value when a window closes, so FormCreate
// must show it rather than assume it is off.
bool autoPrintSwitch = false;

const QString kIntervalEditing = u"background-color: white;"_s;
const QString kIntervalStored = u"background-color: silver;"_s;

// The waiting prescriptions; the last line is the order, which a title click replaces.
Sql ListSql(bool registrationOrder)
{
    // The inner joins drop a prescription that lacks its patient, department, entering clerk or
    // account row; the left joins keep one without a dispenser or a decoction record. The
    // diagnosis subselect needs its limit 1, as a second matching row would make the statement
    // fail. Both ends of the date range are included.
    const Sql select
        = u"SELECT C.CFLSH0,C.GHH000,C.BRXM00,B.BRBLH0,C.XB0000,C.CSRQ00,C.YSXM00,M.BMMC00 AS GHKS00,C.ZYTS00,F.FBMC00,"
          " C.SRRQ00,C.JZRQ00,C.JZSJ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.DJH000,C.FYRQ00,C.FYSJ00,G.ZWXM00 AS "
          "LRY000,C.ZYDJS0,"
          " C.BCCFH0||TRIM(C.BZ0000)::varchar2 AS BZ0000,H.ZWXM00 AS FYR000,"
          " (Select ZWXM00 FROM BM_YGBM00 i Where i.YGBH00=C.PFR000) PFR000,"
          " (SELECT substr(Trim(ZDMC00),1,100) FROM YS_BRZDXX WHERE GHH000=C.GHH000 AND ZZDBZ0='3' limit 1) as ZZDMC0,"
          " NVL(C.CFDGS0,'5') CFDGS0,J.QYRQ00,J.QYSJ00,J.JYDH00\n"
          // The staff row and the decoction record each have an alias of their own; the record is the
          // outpatient one of the prescription.
          " FROM YF_MZCF00 C JOIN BM_BRXXB0 B ON C.BRID00=B.BRID00 JOIN BM_BMBM00 M ON C.GHKS00=M.BMBH00"
          " JOIN BM_YGBM00 G ON C.CZY000=G.YGBH00 JOIN VW_YF_MZBRZH F ON C.BRID00=F.BRID00 AND C.GHH000=F.GHH000"
          " LEFT JOIN BM_YGBM00 H ON C.FYR000=H.YGBH00"
          " LEFT JOIN YF_JYXXB0 J ON C.CFLSH0=J.CFLSH0 AND J.MZZYBZ='0'\n"
          " WHERE C.YFBMBH=:YFBMBH AND C.YPDLBH='2' AND C.ZYDJS0>0 AND C.FYRQ00>=:KSRQ00 AND C.FYRQ00<=:JSRQ00"
          " AND C.CFZT00='2' AND C.CFBDCS IS NULL\n"_sql;
    // The conditions on J also drop the prescriptions without a decoction record, since a NULL
    // from the left join meets neither. They stand before the line break: put on the ORDER BY
    // line, they would be lost when a title click replaces it.
    if (registrationOrder)
        return select
            + u" and J.PFRQ00='20991231' and J.QXDJRQ='20991231'\n ORDER BY C.JZRQ00 DESC,J.QYRQ00,J.QYSJ00"_sql;
    return select + u" ORDER BY C.JZRQ00 DESC,CFLSH0"_sql;
}

} // namespace

bool TfrmPY_DJZYCFDY::AutoPrintOn()
{
    return autoPrintSwitch;
}

// Clears the flag alone. The timer, caption and status text of an open window are not touched
// here.
void TfrmPY_DJZYCFDY::ResetAutoPrint()
{
    autoPrintSwitch = false;
}

// Builds the controls and connects them, but reads no data: the list query gets its statement in
// TBtnRefreshClick, and the stored interval and the dates come in FormCreate.
TfrmPY_DJZYCFDY::TfrmPY_DJZYCFDY(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmPY_DJZYCFDY"_s);
    setWindowTitle(u"代煎处方打印"_s);
    resize(1000, 600);

    auto* toolbar = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnRefresh = MakeToolButton(toolbar, u"TBtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(toolbar, u"btnFilter"_s, TToolButtonKind::Filter);
    N1 = AddGridFilterMenu(btnFilter, u"N1"_s);
    btnShow = MakeToolButton(toolbar, u"btnShow"_s, TToolButtonKind::Options);
    TBtnPrint = MakeTextButton(toolbar, u"TBtnPrint"_s, u"自动打印(&P)"_s);
    TBtnExit = MakeToolButton(toolbar, u"TBtnExit"_s, TToolButtonKind::Exit);
    LayOutToolBar(toolbar, {TBtnRefresh, btnFilter, btnShow, TBtnPrint, TBtnExit});

    auto* conditions = new QHBoxLayout;
    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    SpinEdit1 = Named<QLineEdit>(u"SpinEdit1"_s, pnlBaseFormContainer);
    SpinEdit1->setMaximumWidth(60);
    Button1 = Named<QPushButton>(u"Button1"_s, u"确定"_s, pnlBaseFormContainer);
    conditions->addWidget(new QLabel(u"发药日期："_s, pnlBaseFormContainer));
    conditions->addWidget(StartDate);
    conditions->addWidget(new QLabel(u"--"_s, pnlBaseFormContainer));
    conditions->addWidget(EndDate);
    conditions->addSpacing(20);
    conditions->addWidget(new QLabel(u"刷新间隔："_s, pnlBaseFormContainer));
    conditions->addWidget(SpinEdit1);
    conditions->addWidget(new QLabel(u"秒"_s, pnlBaseFormContainer));
    conditions->addWidget(Button1);
    conditions->addStretch();

    QueryMZCF = new Query({}, nullptr, this);
    QueryMZCF->setObjectName(u"QueryMZCF"_s);
    QueryCFMX = new Query({}, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    // The statement stays the same for the life of the window; OpenLines changes only its
    // parameter.
    QueryCFMX->SetSQL(DecoctionLinesSql());

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    AddDecoctionColumns(DBGridEh2,
        {{u"CFLSH0"_s, u"处方号"_s, 100}, {u"BRXM00"_s, u"病人姓名"_s, 70}, {u"XB0000"_s, u"性别"_s, 40},
            {u"BRBLH0"_s, u"病历号"_s, 90}, {u"GHH000"_s, u"挂号号"_s, 110}, {u"GHKS00"_s, u"挂号科室"_s, 80},
            {u"YSXM00"_s, u"医生"_s, 70}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"ZYDJS0"_s, u"代煎数"_s, 50},
            {u"CFZJE0"_s, u"金额"_s, 70}, {u"FBMC00"_s, u"费别"_s, 60}, {u"JZRQ00"_s, u"记账日期"_s, 80},
            {u"FYRQ00"_s, u"发药日期"_s, 80}, {u"FYSJ00"_s, u"发药时间"_s, 70}, {u"LRY000"_s, u"录入员"_s, 70},
            {u"FYR000"_s, u"发药人"_s, 70}, {u"PFR000"_s, u"配药人"_s, 70}, {u"QYRQ00"_s, u"取药日期"_s, 80},
            {u"QYSJ00"_s, u"取药时间"_s, 70}, {u"JYDH00"_s, u"煎药单号"_s, 70}, {u"BZ0000"_s, u"备注"_s, 120},
            {u"ZZDMC0"_s, u"诊断名称"_s, 120}});
    DBGridEh2->ColumnByField(u"CFLSH0"_s)->FooterKind = TFooterKind::Count;
    DBGridEh2->ColumnByField(u"ZYDJS0"_s)->FooterKind = TFooterKind::Sum;
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    DBGridEh2->SetDataSet(QueryMZCF);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    AddDecoctionLineColumns(DBGridEh1,
        {{u"JYSL00"_s, u"寄药数量"_s, 60}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"ZB0000"_s, u"组别"_s, 40}});
    DBGridEh1->SetDataSet(QueryCFMX);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    SB = Named<QStatusBar>(u"SB"_s, pnlBaseFormContainer);
    SB->setSizeGripEnabled(false);
    SBPanel0 = Named<QLabel>(u"SBPanel0"_s, SB);
    SBPanel0->setMinimumWidth(200);
    SB->addWidget(SBPanel0);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(toolbar);
    layout->addLayout(conditions);
    layout->addWidget(grids, 1);
    layout->addWidget(SB);

    Timer1 = new TTimer(this, u"Timer1"_s);
    // Holds until FormCreate finds a stored number or the operator stores one.
    Timer1->SetInterval(TDecoctionPrintInterval::TimerWithoutRowMs);
    Timer1->OnTimer = [this] { Timer1Timer(); };
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);

    // Set before a grid has had the focus, so it is not null. eventFilter changes it only when a
    // grid gains the focus, so it still names the last grid after a click elsewhere.
    lastGrid_ = DBGridEh2;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);
    SpinEdit1->installEventFilter(this);

    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    // The grid is passed as a function because it can change with the focus; a pointer taken here
    // would stay on one grid.
    ConnectGridButtons(this, btnFilter, N1, btnShow, DBgridEhAgent1, [this] { return FocusedGrid(); });
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { StoreInterval(); }));
    connect(SpinEdit1, &QLineEdit::returnPressed, this, Guarded([this] { StoreInterval(); }));
    // Ties the lines to the current prescription, whether the operator moves the row or the print
    // run does.
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TfrmPY_DJZYCFDY::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // A stored 45 is shown as 45 and runs the timer at 45000 ms.
    const TDecoctionPrintInterval interval = TDecoctionPrintInterval::Read();
    if (interval.Stored) {
        SpinEdit1->setText(interval.Text);
        // A stored value that is no number leaves the built-in interval running.
        if (const std::optional<int> seconds = TDecoctionPrintInterval::Parse(interval.Text))
            Timer1->SetInterval(*seconds * 1000);
    } else {
        // Shown as 3 while the timer keeps its 30 seconds until a value is stored.
        SpinEdit1->setText(QString::number(TDecoctionPrintInterval::ShownWithoutRow));
    }
    SetIntervalEditing(false);
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    // A switch left on by an earlier window shows at once what the next press does.
    if (autoPrintSwitch)
        ShowSwitch();
    // Started last, when the interval and both dates are in place for the first tick.
    Timer1->SetEnabled(true);
}

QWidget* TfrmPY_DJZYCFDY::InitialFocusControl()
{
    return DBGridEh2;
}

// Only watches: the events go on to the base class, so focus and mouse clicks work as usual. The
// cast relies on the comparison with the two grids before it.
bool TfrmPY_DJZYCFDY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    if (watched == SpinEdit1 && event->type() == QEvent::MouseButtonPress)
        SetIntervalEditing(true);
    return TBaseDLLForm::eventFilter(watched, event);
}

// The base class sees the key first and may change it. Setting it to 0 marks F3 as used, and F3
// with a modifier is left alone.
void TfrmPY_DJZYCFDY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_F3 && shift == Qt::NoModifier) {
        key = 0;
        RunGuarded([this] { TBtnPrintClick(); });
    }
}

// Changes only the background: white while a new interval is being entered, silver once it is
// settled. The field accepts typing in both states.
void TfrmPY_DJZYCFDY::SetIntervalEditing(bool editing)
{
    SpinEdit1->setStyleSheet(editing ? kIntervalEditing : kIntervalStored);
}

// The button names what the next press will do, the status bar what is going on now; with the
// switch on, the button offers to cancel.
void TfrmPY_DJZYCFDY::ShowSwitch()
{
    TBtnPrint->setText(autoPrintSwitch ? u"取 消(F3)"_s : u"自动打印(F3)"_s);
    SBPanel0->setText(autoPrintSwitch ? u"正在自动打印！"_s : QString());
}

// The flag is flipped first because the caption and the timer are both set from it. Switching on
// prints nothing by itself: the work starts with the next tick.
void TfrmPY_DJZYCFDY::TBtnPrintClick()
{
    autoPrintSwitch = !autoPrintSwitch;
    ShowSwitch();
    Timer1->SetEnabled(autoPrintSwitch);
}

void TfrmPY_DJZYCFDY::StoreInterval()
{
    // Turns the field silver on each way out, including the refused value and an error while
    // storing.
    const auto stored = qScopeGuard([this] { SetIntervalEditing(false); });
    const std::optional<int> seconds = TDecoctionPrintInterval::Parse(SpinEdit1->text());
    if (!seconds) {
        ShowWarning(u"刷新间隔请输入0到9999之间的整数秒数！"_s);
        SpinEdit1->setFocus();
        return;
    }
    // Stored before the field and the timer change, so if storing throws, the running interval
    // stays as it was.
    TDecoctionPrintInterval::Store(*seconds);
    SpinEdit1->setText(QString::number(*seconds));
    // Seconds become milliseconds; the largest value the warning names, 9999, gives 9999000, which
    // fits an int.
    Timer1->SetInterval(*seconds * 1000);
}

// Serves both the button and the timer tick, so whatever it resets, the grid filters included, is
// reset by a tick too.
void TfrmPY_DJZYCFDY::TBtnRefreshClick()
{
    DBGridEh2->setFocus();
    QDate start = StartDate->date(), end = EndDate->date();
    // Dates given the wrong way round are read as the same range: 10 March to 5 March asks for the
    // 5th to the 10th. The date fields keep what was entered.
    if (end < start)
        std::swap(start, end);
    // Must be read before Close, while the row still exists; it is used below to return to the
    // same prescription.
    const QString current
        = QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString();
    ClearGridEhFilter(DBGridEh2);
    ClearGridEhFilter(DBGridEh1);
    QueryMZCF->Close();
    QueryMZCF->SetSQL(ListSql(GetSysParam(u"YF_SFQYDJGLGN"_s, u"N"_s) == u"Y"_s));
    QueryMZCF->ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    // Year, month and day with leading zeros make text order equal date order, as in 20240305
    // before 20240310.
    QueryMZCF->ParamByName(u"KSRQ00"_s).SetAsString(start.toString(u"yyyyMMdd"_s));
    QueryMZCF->ParamByName(u"JSRQ00"_s).SetAsString(end.toString(u"yyyyMMdd"_s));
    QueryMZCF->Open();
    if (!current.isEmpty())
        QueryMZCF->Locate(u"CFLSH0"_s, {current});
    // Called directly so that the lines are right even if reopening reported no change of row. A
    // repeat does no harm, as OpenLines closes the query first.
    OpenLines();
}

void TfrmPY_DJZYCFDY::OpenLines()
{
    // Closed before the check, so an empty list leaves no lines of an earlier prescription on the
    // screen.
    QueryCFMX->Close();
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    QueryCFMX->ParamByName(u"CFLSH0"_s).SetAsString(QueryMZCF->FieldByName(u"CFLSH0"_s).AsString());
    QueryCFMX->Open();
}

void TfrmPY_DJZYCFDY::Timer1Timer()
{
    // Stopped for the length of the tick: a print run may outlast the interval, and a second tick
    // inside it would reopen the list under the first.
    Timer1->SetEnabled(false);
    // On again whatever ends the tick, an error included.
    const auto again = qScopeGuard([this] { Timer1->SetEnabled(true); });
    TBtnRefreshClick();
    if (QueryMZCF->IsEmpty())
        return;
    // Printing starts at the current row, which the refresh tries to keep, and not at the top of
    // the list.
    const int first = QueryMZCF->RecNo();
    QList<TDecoctionPrintRun::Item> items;
    const int number = QueryMZCF->FieldIndex(u"CFLSH0"_s), drugClass = QueryMZCF->FieldIndex(u"YPDLBH"_s),
              doses = QueryMZCF->FieldIndex(u"ZYDJS0"_s);
    // RecNo counts from 1 and AsStringAt from 0. With the third of five rows current, first is 3
    // and r runs 2, 3, 4, giving three items. Reading by index leaves the current row alone, so
    // the lines are not reopened for each row gathered.
    for (int r = first - 1; r < QueryMZCF->RecordCount(); ++r)
        items.append({QueryMZCF->AsStringAt(r, number), QueryMZCF->AsStringAt(r, drugClass),
            QueryMZCF->AsStringAt(r, doses).toInt()});
    TDecoctionPrintRun run({Setting_YF_MZCFSFTD, SecondPrescriptionCopyAsked()});
    // The index counts from 0 within the items, so with first at 3, item 0 is record 3 and item 2
    // is record 5. This holds only while the list is not reopened or reordered during the run.
    run.BeforeItem = [this, first](int index) { QueryMZCF->SetRecNo(first + index); };
    run.Run(items);
}
