#pragma once
// What the stock-count windows do without a window: the sheet's texts, the state checks, the workflow
// steps through the three count procedures, delete, void, return and restore, and the generation of a
// sheet with one sub-sheet per counter. Each write step is one transaction: a failure leaves nothing.

#include "UnitYF_Pub_Components.h"

#include <QList>
#include <QString>

inline constexpr char16_t kCountSheetChanged[] = u"状态已发生变化！请“刷新”查看！";
inline constexpr char16_t kCountSheetLocked[] = u"该盘点单已经被【确认】或处于【待确认】状态,不能再修改.";
inline constexpr char16_t kCountNegative[] = u"该次盘点存在药品的实点数量小于0，操作失败！";
inline constexpr char16_t kCountNothingCounted[] = u"该次盘点未输入任何品种的实际数量，将被取消盘点过程！";

// "按批次", "按品种", "按价格" for the count method "0", "1", "2".
QString CountMethodText(const QString& method);
// The tree's counters text: "单人盘" when the number as text sorts at or before "1" (so "0" too).
QString CountersTreeText(const QString& counters);
// A sheet node: date, a blank, method and counters text, a blank, the number.
QString CountSheetNodeText(const QString& date, const QString& method, const QString& counters, const QString& no);
// The warning when a sheet left the state the window read: "盘点单" + number + kCountSheetChanged.
QString CountSheetChangedText(const QString& no);

// Whether the sheet is still in the state.
bool SheetStillInState(const QString& no, const QString& state);
// Whether the sheet is confirmed or awaits confirmation, so its lines may no longer change.
bool SheetConfirmedOrAwaiting(const QString& no);
// The sub-sheets without any counted quantity, comma-separated in sub-sheet order ("2,3"); empty when each
// has a count.
QString UncountedSubSheets(const QString& no);

// The answer of a workflow step.
struct TCountStep
{
    enum Kind {
        Done, // written and committed
        StateChanged, // the sheet was no longer in the state the step needs: nothing written
        Failed // the procedure refused or a database error: rolled back ("RollBack")
    };
    Kind Result = Failed;
    QString Message;
    QString Detail;
    // The procedure's own answer; a call that raised answers "0", "过程 <name> 执行失败" and the error's text.
    TSpResult Answer;
};

// "0" to "1" (SP_YF_BGPDZT).
TCountStep SendCountSheet(const QString& no, int operatorNo, int deptNo);
// "1" to "2" (SP_YF_PDZDHB). With suspend the sheet's pharmacy stops business (FYBZ00 "3") in the same
// transaction, so a failed merge leaves it as it was.
TCountStep RequestCountConfirmation(const QString& no, bool suspend, int operatorNo, int deptNo);
// "2" to "3" (SP_YF_YPPDQR "N"), or the pre-confirmation ("Y").
TCountStep ConfirmCountSheet(const QString& no, bool preConfirm, int operatorNo, int deptNo);

// A batch of a pre-confirmed sheet counted again, as the pre-confirmation view shows it: its snapshot row
// (KCLSH0), whole stock units and the rest in measure units.
struct TCountCorrection
{
    QString Batch;
    QString Whole;
    QString Rest;
};
// The batches' counts replaced (SP_YF_PDYQRXZ each) with the sheet's lines and amounts, in one transaction
// ended with "commit"; a refusal or an error rolls all of them back ("rollback").
TCountStep CorrectPreConfirmedCounts(const QString& no, const QList<TCountCorrection>& lines, int pharmacy);

// A new sheet ("0") and its lines removed; "Commit".
TCountStep DeleteNewCountSheet(const QString& no);
// "1" to void "4"; the pharmacy resumes business unless another suspending sheet of that count date is
// still open ("1" or "2").
TCountStep VoidCountSheet(const QString& no, const QString& countDate, int deptNo);
// "2" back to "1" and not pre-confirmed; liftSuspension resets the pharmacy's FYBZ00 from "3" to "0".
TCountStep ReturnCountSheet(const QString& no, bool liftSuspension);
// Void "4" back to "1".
TCountStep RestoreCountSheet(const QString& no);

// A pending line of the generation dialog.
struct TCountLine
{
    QString Drug, Code, Unit, Factor, Order, Wholesale, Retail, Buy, StoreBatch, Place, BatchNo, Name, Strength,
        MeasureUnit, MeasureFactor;
};

struct TCountGeneration
{
    qint64 SheetNo = 0; // the provisional number of a new sheet, or the sheet that gets more drugs
    bool NewSheet = true;
    QString Method = QStringLiteral("1"); // PDFS00
    int Counters = 1; // PDRS00; when adding, the sheet's own
    bool Suspend = false; // SFTZYW "Y"
    bool OpeningBalance = false; // SFQCJZ "1"
    int Pharmacy = 0;
    int OperatorNo = 0;
};

// Writes the lines as sub-sheet 1 (with the pharmacy), copies them to sub-sheets 2..Counters (without it)
// and, for a new sheet, the sheet row in state "0"; one transaction ended with "Commit ". Raises the
// database's error after rolling everything back.
void GenerateCountSheet(const TCountGeneration& generation, const QList<TCountLine>& lines);
