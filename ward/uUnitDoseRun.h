#pragma once
// A unit-dose run without widgets: the checks of the selection, the automatic review, the people the
// condition set asks for, the run record, the sheet numbers, one dispensing call per patient and one
// finish per ward or department, the sheets' workflow step, the outside machine, the summary; then the
// sheets' prints, the ward's borrowed-stock returns and the push of settled discharge patients.

#include "uUnitDose.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class StoredProc;

// Where the run's reports go; by default the pharmacy print library's routines. Arguments in the order
// the routine takes them.
struct TUnitDosePrinter
{
    std::function<void(int reportNo, const QStringList& args)> Report;
    // Waits the pause after a printed report without freezing the window.
    std::function<void(int ms)> Pause;
    static TUnitDosePrinter Default();
};

// The outside systems a run talks to; tests replace them.
struct TUnitDoseOutside
{
    // The dispensing-machine manager's answer for the set and the login department: it exists, its
    // inpatient events are on and both are listed in its settings.
    std::function<bool(const QString& setName)> MachineTakesRun;
    // Below 0 is a failure.
    std::function<int(const QString& sheet)> SendWardPackingEvent;
    // 1 on success.
    std::function<int(const QString& stays)> PushPatientInfo;
    std::function<void(const QString& sheet)> WriteFullIngredientInterface;
    std::function<void(const QString& sheet)> WriteDecoctionInterface;
    static TUnitDoseOutside Default();
};

// What the window gives the run: the chosen set, the selection and the window's settings.
struct TUnitDoseRunInput
{
    QString SetId = QStringLiteral("0");
    QString SetName = QStringLiteral("<全部>");
    QStringList Orders;
    QStringList Lines;
    TNodeBYDHInfo Node;
    bool UnbookedDepartmentsChecked = false; // "未摆药科室"
    bool PerPatientSheets = false;
    QString PharmacyKind;
    QString AutoReviewSetting = QStringLiteral("N|Y");
    QString CheckerRequired = QStringLiteral("0");
    QString IssueSetting = QStringLiteral("0");
    QString SelectionStoredInWorkList = QStringLiteral("0");
    QString WorkListId;
    QString WorkListCondition;
    bool PackingButtonsEnabled = false; // "转包药"/"转手工"
    QString LabelConditions = QStringLiteral("0");
    QString LabelDepartments;
    bool PrintLog = false; // Login.ini YF/BYDYRZ
};

// The window's part in a run: what only it can show or do.
struct TUnitDoseRunHost
{
    std::function<void()> ReloadList;
    std::function<void()> Refresh; // "刷新(&F)"
    // The packing dialog in a mode; false stops the run. It tells the run whether it handed lines over.
    std::function<bool(const QString& mode, bool& handedOver)> HandOffToPackingMachine;
    // The staff number in the preparer lookup, "" when none; focusing it after a refusal.
    std::function<QString()> PreparerLookup;
    std::function<void()> FocusPreparerLookup;
    // Shows the returns tab when the run has returns to book; true when shown (printing waits for it).
    std::function<bool()> ShowBorrowReturns;
    // "刷新" and the remembered node chosen again.
    std::function<void(const QString& nodeName)> RefreshAndChoose;
};

// The sheet's workflow variant of a set: '3' collected at once, '4' handed out, '5' to check.
enum class TRunOutcome { Stopped, Dispensed, NoneDispensed };

class TUnitDoseRun
{
public:
    TUnitDoseRun(const TUnitDoseRunInput& input, const TUnitDoseRunHost& host);

    // "摆药(&L)" from the checks to the summary and the prints.
    TRunOutcome Run();

    // A set that dispenses single orders only, and lines of more than one order and date.
    static bool ViolatesSingleOrderRule(const QString& setId, const QStringList& lines);
    // One patient call per patient, one finish per group; true when at least one patient was dispensed.
    bool DispensePatients();
    // The preparer by the set's choice and the pharmacy; "-1" refused, "" none.
    QString ChoosePreparer();
    // The step's date or time moved by the time between the run's start and the step, on the server clock.
    QString ShiftStepTime(const QString& stepDate, const QString& stepTime, const QString& format) const;

    // After the run.
    void PrintDispensingSheets();
    bool PrintDecoctionVouchers();
    void PushSettledPatients(const QString& stays);
    static bool IsDischargeConditionSet(const QString& setId);
    // The returns rows of the run's sheets: statement and parameters; nothing when the setting is off.
    bool BorrowReturnsSql(Sql& sql, QVariantMap& params) const;

    // Run state, read by the window and the tests.
    QString LastRunId;
    int DispenserNo = 0;
    int CollectorNo = -1;
    QString PreparerNo;
    int CheckerNo = 0;
    QString PreparerChoice = QStringLiteral("0");
    QString PackingMachineNo = QStringLiteral("0");
    QString RunDate, RunTime, PreparerDate, PreparerTime, CheckerDate, CheckerTime;
    QString SheetNumbers; // each followed by ","
    QString QuotedSheetList; // quoted, joined by ","
    bool PackingDialogDone = false;
    QString DispensedPatients; // each followed by ","
    QString DepartmentDispensing = QStringLiteral("0");

    TUnitDosePrinter Printer = TUnitDosePrinter::Default();
    TUnitDoseOutside Outside = TUnitDoseOutside::Default();

private:
    bool Stop(const QString& message);
    // The question of the automatic review; false when the user declined it.
    bool AskReview();
    // The review's stamps and its fee, in the caller's write block.
    TActionResult WriteReview();
    bool ConfirmCollector();
    // The run record, with the automatic review when asked, committed together.
    bool WriteRunRecord(bool withReview);
    bool ChooseChecker();
    void ChoosePackingMachine();
    // The run, the pharmacy, the group (ward or department), the dispenser with his department and the kind of
    // run, as the patient's dispensing and the sheet's finish take them; uncommitted, the caller commits.
    void SetGroupParams(StoredProc& proc, const QString& group) const;
    // The group's finish and the set's workflow step of the sheet, in the patient's write block.
    void FinishSheet(const QString& group, const QString& sheet, const QString& variant);
    void ReleaseMarkedLines();
    void ShowDischargeNotices();
    QString ServerNow(const char* format) const;
    QStringList Sheets() const;

    TUnitDoseRunInput in_;
    TUnitDoseRunHost host_;
    bool marked_ = false; // lines of the run marked 'a' for the outside machine
};

// One row of the returns tab, quantities in the requested unit.
struct TBorrowReturnRow
{
    QString Ward, Drug, Unit, Factor;
    double Requested = 0; // QLSL00
    double Borrowed = 0; // JYSL00
    double Issued = 0; // SFSL00
    double GivenBack = 0; // GHSL00
    double Deposited = 0; // JCSL00
    QString Changed = QStringLiteral("N"); // SFSGTZ
};

// The issued quantity typed into a row: refused ("" the message otherwise) when negative or above the
// request, and then reset to the request; the give-back and the deposit follow.
QString ApplyIssuedQuantity(TBorrowReturnRow& row, double typed);
// Books every row against the run's sheets in one transaction; the first failure undoes them all and
// answers its row's index and message (-1 when all were booked and committed).
int SaveBorrowReturns(
    const QList<TBorrowReturnRow>& rows, const QString& quotedSheets, QString& message, QString& detail);

// The packing-machine hand-off of chosen request lines: a work list in YF_YZYPSQ_TEMP and SP_YF_YZZDBY
// with the machine ("0" manual dispensing). Done: committed. Refused: the procedure's message, nothing
// kept. Failed: the database error, rolled back.
enum class THandOff { Done, Refused, Failed };
THandOff HandLinesToMachine(const QStringList& lines, const QString& machine, QString& message, QString& detail);
// The set tests long-term (kind "0") or other (kind "1") non-injection lines without a delivery batch.
bool IsPackingConditionSet(const QString& setId, const QString& kind);
// The candidates of a hand-off: the run's lines still open, tablet-splitting drugs only in a run (mode "0").
Sql PackingCandidatesSql(const QString& mode);
