/*
 * Dispenses a ward's requested oral drugs for one patient, a selection of patients or the whole
 * ward. The line list follows the current patient, and both queries read YF_YZYPSQ under matching
 * conditions. A run goes through checks that can stop it, then the dispensing call, the optional
 * printing of the slip and the hand-off to the devices. WardId, WardName and OrderKind feed the
 * queries and each run object, so they have to be set before the list is refreshed. The flags
 * selectionRunning_ and closeAfterRun_ decide whether the window refreshes or closes afterwards.
 */
#include "UnitYF_BQKFFY.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardDispensingState.h"
#include "uWardOrderExport.h"
#include "uWardWidgets.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Kept for the side effect of its initialiser, which registers the form; the constant is not read
// in this unit.
const bool registeredTfrmYF_BQKFFY = RegisterForm<TfrmYF_BQKFFY>();

} // namespace

TfrmYF_BQKFFY::TfrmYF_BQKFFY(QWidget* parent)
    : TWardRunForm(parent, u"病区口服发药"_s, u"如果不能发药,在\"状态\"栏可修改退回原因"_s, true)
{
    resize(1100, 680);
    QWidget* c = pnlBaseFormContainer;
    TBtnFY = MakeTextButton(c, u"TBtnFY"_s, u"单人发药(&F)"_s);
    ToolButton2 = MakeTextButton(c, u"ToolButton2"_s, u"选择发药(&Z)"_s);
    TBtnQQFY = MakeTextButton(c, u"TBtnQQFY"_s, u"全区发药(&Y)"_s);
    TBtnDRDY = MakeTextButton(c, u"TBtnDRDY"_s, u"单人打印(&D)"_s);
    TtnQQDY = MakeTextButton(c, u"TtnQQDY"_s, u"全区打印(&Q)"_s);
    ToolButton1 = MakeTextButton(c, u"ToolButton1"_s, u"口服卡打印(&K)"_s);
    PopupMenu1 = Named<QMenu>(u"PopupMenu1"_s, ToolButton1);
    N1 = PopupMenu1->addAction(u"全区打印(&V)"_s);
    N1->setObjectName(u"N1"_s);
    N2 = PopupMenu1->addAction(u"单人打印(&X)"_s);
    N2->setObjectName(u"N2"_s);
    ToolButton1->setMenu(PopupMenu1);
    ToolButton1->setPopupMode(QToolButton::InstantPopup);
    TBtnExit = MakeTextButton(c, u"TBtnExit"_s, u"退出(&X)"_s);
    TBtnHelp = MakeTextButton(c, u"TBtnHelp"_s, u"帮助(&H)"_s);
    TBtnHelp->hide();

    MakeQueries(QueryBRXX, u"QueryBRXX"_s, QueryFKYMX, u"QueryFKYMX"_s);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    AddReviewColumns(
        DBGridEh2, {{u"CH0000"_s, u"床号"_s, 50}, {u"BRXM00"_s, u"姓名"_s, 70}, {u"ZYH000"_s, u"住院号"_s, 80}});
    DBGridEh2->ColumnsChanged();
    StripeRows(DBGridEh2);

    // The field names have to match the columns and aliases of the SELECT in LoadLines, such as
    // DJL000, YYFF00 and C_YPJE, so a rename there must be repeated here.
    DBGridEh1->AddColumn(u"colSRRQ00"_s, u"SRRQ00"_s, u"提取日期"_s, 70);
    DBGridEh1->AddColumn(u"colSRSJ00"_s, u"SRSJ00"_s, u"时间"_s, 60);
    TotalCaption(DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 160));
    DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    AddReviewColumns(DBGridEh1,
        {{u"DJL000"_s, u"次计量"_s, 60}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"PCMC00"_s, u"信息"_s, 50},
            {u"YYFF00"_s, u"用药方法"_s, 90}, {u"YPZSL0"_s, u"数量"_s, 50}, {u"QLDW00"_s, u"单位"_s, 40},
            {u"LSDJ00"_s, u"单价"_s, 60}});
    SumFooter(DBGridEh1->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    AddStatusColumn();
    DBGridEh1->AddColumn(u"colYZID00"_s, u"YZID00"_s, u"医嘱号"_s, 70);
    DBGridEh1->ColumnsChanged();
    LayOut({TBtnFY, ToolButton2, TBtnQQFY, TBtnDRDY, TtnQQDY, ToolButton1, TBtnExit, TBtnHelp}, Qt::Horizontal);

    connect(TBtnFY, &QToolButton::clicked, this, Guarded([this] { TBtnFYClick(); }));
    connect(ToolButton2, &QToolButton::clicked, this, Guarded([this] { ToolButton2Click(); }));
    connect(TBtnQQFY, &QToolButton::clicked, this, Guarded([this] { TBtnQQFYClick(); }));
    connect(TBtnDRDY, &QToolButton::clicked, this, Guarded([this] { TBtnDRDYClick(); }));
    connect(TtnQQDY, &QToolButton::clicked, this, Guarded([this] { TtnQQDYClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // Keeps the lines on the current patient. RefreshPatientList and the selection run also call
    // LoadLines themselves, as they need the lines at once.
    connect(QueryBRXX, &Query::CurrentChanged, this, Guarded([this] { LoadLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TfrmYF_BQKFFY::FormCreate()
{
    TWardRunForm::FormCreate();
    // The global is a QPointer, so it becomes null by itself when this form is destroyed.
    frmYF_BQKFFY = this;
    ConnectGranuleDevice();
}

void TfrmYF_BQKFFY::FormShow()
{
    selectionRunning_ = false;
    SummaryPrintFlag = u"0"_s;
    DBGridEh2->setFocus();
}

void TfrmYF_BQKFFY::FormClose(TCloseAction& action)
{
    TWardRunForm::FormClose(action);
    UpdateWardDispensingState(WardId);
}

// Gives an empty string when the patient query is closed or has no rows, so callers test the text
// and not the query.
QString TfrmYF_BQKFFY::Patient(const char* field) const
{
    if (!QueryBRXX->Active() || QueryBRXX->IsEmpty())
        return {};
    return QueryBRXX->FieldByName(QString::fromLatin1(field)).AsString().trimmed();
}

// Builds a new run object on each call from the current ward, order kind and printer, so a printer
// put into Printer takes effect with the next call.
TWardOralDispensing TfrmYF_BQKFFY::Run() const
{
    TWardOralDispensing run(WardId, WardName, OrderKind);
    run.Printer = Printer;
    return run;
}

void TfrmYF_BQKFFY::RefreshPatientList()
{
    // The table has a row per requested line; DISTINCT lists a patient with three lines once, as
    // long as the bed and the other selected columns agree.
    Sql sql = u"SELECT DISTINCT BRXM00,ZYID00,BQBMBH,YFBMBH,ZYH000,CH0000 "
              "FROM YF_YZYPSQ "
              "WHERE BQBMBH=:BQBMBH AND YFBMBH=:YFBMBH "_sql;
    QVariantMap params {{u"BQBMBH"_s, WardId}, {u"YFBMBH"_s, PharmacyDeptNo}};
    // Clause and parameter are added together, so the statement never names a parameter that is
    // not bound. LoadLines filters on the same column with LIKE.
    if (!OrderKind.isEmpty()) {
        sql += u"AND CLBZ00=:CLBZ00 "_sql;
        params.insert(u"CLBZ00"_s, OrderKind);
    }
    // The patient's own drugs are never dispensed here, so they keep no one listed.
    sql += u"AND QLZT00 IN ('0','1') AND HZBZ00='1' "
           "AND FYBZ00='1' AND CXBZ00='Z' AND nvl(ZBYBZ0,'0')='0' "
           "ORDER BY CH0000"_sql;
    ReopenQuery(QueryBRXX, sql, params);
    // Called directly so that an empty patient list also closes the line query.
    LoadLines();
}

void TfrmYF_BQKFFY::LoadLines()
{
    const QString stay = Patient("ZYID00");
    // Without a current patient the previous patient's lines must not stay on screen; the closed
    // query also makes CheckBeforeDispensing stop a run.
    if (stay.isEmpty()) {
        QueryFKYMX->Close();
        return;
    }
    // The conditions repeat those of RefreshPatientList and have to change with them, or patients
    // would be listed without lines. A dose cast to '.5' gets a leading zero, so with the unit mg
    // it reads '0.5mg'. An OrderKind of '1' becomes LIKE '1%', and an empty one LIKE '%'. Where
    // YPDLBH is '2', PCMC00 shows ZYDJS0, and such lines sort by order number within a date and
    // time, which keeps one order together.
    ReopenQuery(QueryFKYMX,
        u"SELECT SRRQ00,SRSJ00,YPMC00,YPGG00,"
        " case when substr(cast(CSL000 as varchar2(20)),1,1)='.' then '0' end::varchar2"
        "||cast(CSL000 as varchar2(20))||JLDW00"
        " AS DJL000,ZYTS00,"
        " decode(YPDLBH,'2',cast(ZYDJS0 as varchar2(20)),PCMC00) PCMC00,"
        " YFSMMC||YPYFMC||ZJYFMC||XMYFMC as YYFF00,YPZSL0,QLDW00,LSDJ00,"
        " SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE,THBZ00,YZID00,YPQLPC"
        " FROM YF_YZYPSQ"
        " WHERE ZYID00=:ZYID00"
        "   AND BQBMBH=:BQBMBH"
        "   AND YFBMBH=:YFBMBH"
        "   AND CLBZ00 LIKE :CLBZ00"
        "   AND QLZT00 IN ('0','1')"
        "   AND HZBZ00='1'"
        "   AND FYBZ00='1'"
        "   AND CXBZ00='Z'"
        "   AND nvl(ZBYBZ0,'0')='0'"
        " ORDER BY SRRQ00,SRSJ00,decode(YPDLBH,'2',cast(YZID00 as varchar2(20)),YPMC00),YZMXID"_sql,
        {{u"ZYID00"_s, stay}, {u"BQBMBH"_s, WardId}, {u"YFBMBH"_s, PharmacyDeptNo},
            {u"CLBZ00"_s, QString(OrderKind + u"%"_s)}, {u"CZFS"_s, int(OrderLineRoundMode)},
            {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

// Leaves at the first check that fails with Go still false, and the callers then do nothing.
// Statuses are saved last, so a run without an identified collector writes none of them.
TfrmYF_BQKFFY::RunStart TfrmYF_BQKFFY::CheckBeforeDispensing()
{
    RunStart start;
    if (!QueryFKYMX->Active() || QueryFKYMX->IsEmpty())
        return start;
    if (GetSysParam(u"YK_QYNBFJK"_s, u"N"_s) == u"Y"_s) {
        if (!CheckWardOrderFolder())
            return start;
        // A date text of '20250314' gives '2025'.
        start.Year = GetServerDateText(u"YYYYMMDD"_s).left(4);
    }
    if (!Run().IdentifyCollector(start.CollectorNo, start.CollectorName))
        return start;
    if (!SaveLineStatuses())
        return start;
    start.Go = true;
    return start;
}

bool TfrmYF_BQKFFY::PrintSlip(const QString& slipNo, const QString& collectorName)
{
    if (!AskPrint())
        return false;
    // The slip list has an asterisk after the number: slip 123 is passed as '123*'.
    PrintDispensedSlips(slipNo + u"*"_s, collectorName, PrintModeText());
    return true;
}

// Takes SummaryPrintFlag as it stands at the call, so a caller that wants another value has to set
// it first.
void TfrmYF_BQKFFY::PrintDispensedSlips(const QString& slipList, const QString& collectorName, const QString& mode)
{
    Run().PrintDispensedSlips(slipList, collectorName, mode, SummaryPrintFlag);
}

void TfrmYF_BQKFFY::ExportSlipToGranuleDevice(const QString& slipNo)
{
    ExportSlipGranulePrescriptions(slipNo);
}

// The granule export is called for each slip handed over; the order files also need the system
// parameter at Y, a successful run and a checked folder.
void TfrmYF_BQKFFY::HandOffToDevices(const QString& slipNo, const RunStart& start)
{
    ExportSlipToGranuleDevice(slipNo);
    if (GetSysParam(u"YK_QYNBFJK"_s, u"N"_s) == u"Y"_s && WardDispensingSucceeded() && start.FolderChecked)
        ExportSlipOrderFiles(slipNo, start.Year);
}

// Closing waits for the end of the click handler, since the hand-off still works with the form
// after closeAfterRun_ is set. The flag is cleared first, so one request closes the window once.
void TfrmYF_BQKFFY::CloseWhenDone()
{
    if (closeAfterRun_ && !selectionRunning_) {
        closeAfterRun_ = false;
        CloseForm();
    }
}

TWardDispensing TfrmYF_BQKFFY::Dispense(qint64 stay, int collectorNo)
{
    const TWardDispensing done = Run().Dispense(stay, collectorNo);
    // Set only after the call has returned without an exception; HandOffToDevices reads this flag
    // before it writes order files.
    WardDispensingSucceeded() = true;
    // A patient the call could not serve is told why, not that it went through.
    if (!done.Message.isEmpty())
        ShowWarning(done.Message);
    return done;
}

void TfrmYF_BQKFFY::DispenseCurrentPatient()
{
    const RunStart start = CheckBeforeDispensing();
    if (!start.Go)
        return;
    // The checks found lines, and LoadLines opens those only for a patient with a stay number.
    // That matters because an empty text would convert to 0, which Dispense takes as the whole
    // ward.
    const qint64 stay = Patient("ZYID00").toLongLong();
    // Declared outside the try block so that the number is still at hand for the devices if
    // printing or refreshing throws after the dispensing.
    QString slip;
    try {
        const TWardDispensing done = Dispense(stay, start.CollectorNo);
        slip = done.SlipNo;
        if (!slip.isEmpty()) {
            ShowInfo(u"发药成功!"_s);
            PrintSlip(slip, start.CollectorName);
        }
        // In a selection run the list stays as it is, because the loop still holds bookmarks into
        // it; ToolButton2Click refreshes once at the end.
        if (!selectionRunning_) {
            RefreshPatientList();
            if (QueryBRXX->IsEmpty())
                closeAfterRun_ = true;
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    HandOffToDevices(slip, start);
}

void TfrmYF_BQKFFY::TBtnFYClick()
{
    DispenseCurrentPatient();
    CloseWhenDone();
}

void TfrmYF_BQKFFY::ToolButton2Click()
{
    const QList<Query::Bookmark> chosen = QueryBRXX->SelectedRows();
    selectionRunning_ = true;
    try {
        for (const Query::Bookmark patient : chosen) {
            // A bookmark that no longer points to a row is passed over and the remaining patients
            // are still served.
            if (!QueryBRXX->BookmarkValid(patient))
                continue;
            QueryBRXX->GotoBookmark(patient);
            LoadLines();
            SummaryPrintFlag = u"2"_s;
            DispenseCurrentPatient();
        }
    } catch (const std::exception& e) {
        selectionRunning_ = false;
        ShowRunError(e, u"发药失败！"_s);
    }
    selectionRunning_ = false;
    RefreshPatientList();
}

void TfrmYF_BQKFFY::TBtnQQFYClick()
{
    const RunStart start = CheckBeforeDispensing();
    if (!start.Go)
        return;
    QString slip;
    try {
        const TWardDispensing done = Dispense(0, start.CollectorNo);
        // Without a slip nothing is printed, handed over or closed, and the list stays as it was.
        if (done.SlipNo.isEmpty())
            return;
        slip = done.SlipNo;
        ShowInfo(u"发药成功!"_s);
        SummaryPrintFlag = u"2"_s;
        const bool printed = PrintSlip(slip, start.CollectorName);
        // An empty message means there is nobody left to report, so the window is emptied and will
        // close. Otherwise it stays open on the refreshed list, and the message is printed as well
        // if the user agreed to print the slip.
        if (done.Message.isEmpty()) {
            QueryFKYMX->Close();
            QueryBRXX->Close();
            closeAfterRun_ = true;
        } else {
            if (printed)
                Run().PrintUndispensed(done.Message, PrintModeText());
            RefreshPatientList();
        }
    } catch (const std::exception& e) {
        ShowRunError(e);
    }
    HandOffToDevices(slip, start);
    CloseWhenDone();
}

void TfrmYF_BQKFFY::TBtnDRDYClick()
{
    if (!AskPrint())
        return;
    Run().PrintPendingRequests(Patient("ZYID00"), PrintModeText());
}

void TfrmYF_BQKFFY::TtnQQDYClick()
{
    if (!AskPrint())
        return;
    // An empty stay number asks for the whole ward, where the single print passes the current
    // patient's.
    Run().PrintPendingRequests(QString(), PrintModeText());
}
