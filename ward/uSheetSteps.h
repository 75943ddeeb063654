#pragma once
// The workflow steps of unit-dose sheets without a window: the pairs (serial number, dispensing date) a
// step works on, the person each step records, one procedure call per sheet with one commit per pair,
// and the confirmation of a sheet's next step by a second person.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Query;

// A sheet addressed by its pair: every row of a list with the same trimmed serial and date steps with it.
struct Tpyxx
{
    QString fydlxh; // serial number of the pharmacy's day
    QString qrrq00; // dispensing date 'YYYYMMDD'
    QString reserved;
    bool operator==(const Tpyxx& other) const { return fydlxh == other.fydlxh && qrrq00 == other.qrrq00; }
};

// Operations of the sheet procedure.
enum TSheetOperation : int {
    opRelease = 2, // 1 -> 2
    opReleaseUndo = 3, // 2 -> 1
    opHandOut = 4, // 2 -> 3
    opHandOutUndo = 5, // 3 -> 2
    opDirectHandOut = 6, // 1 -> 3
    opPrepare = 7, // 0 -> 1
    opPrepareUndo = 8, // 1 -> 0
};

// The pairs of the list's records (0-based), each once, in the order given.
QList<Tpyxx> CollectPairs(Query& list, const QList<int>& records);

class TSheetSteps
{
public:
    // The pharmacy and its department kind (BM_BMBM00.BMXZ00).
    TSheetSteps(int pharmacyNo, const QString& pharmacyKind);

    // The persons of the 调剂人 and 审核人 combos: staff numbers ("" when the combo is empty) and the
    // 审核人 combo's staff code.
    QString SheetPreparerNo;
    QString SheetCheckerNo;
    QString CheckerCode;
    // The person last confirmed by an identity check.
    QString SheetStepStaffNo;
    QString SheetStepStaffName;
    // PTSXX00 of the last procedure call.
    QString LastMessage;

    // The staff number a step records on sheets of the ward, "-1" for a collector who declined where the
    // pharmacy hands out without one; nothing when the step ends (a declined check, no 审核人).
    std::optional<QString> ChoosePerson(int operation, const QString& wardNo);
    // One call of the procedure: true when it moved the sheet. An error raised by the call sends
    // "Rollback" and shows "提示：" with its text.
    bool ExecSheetStep(int operation, const QString& sheet, const QString& staffNo);
    // Every row of the list on the pair, one call each, then "commit". A refusal or an error undoes the
    // pair's calls already made, so no half pair waits for somebody else's commit.
    bool RunSheetStep(int operation, const Tpyxx& pair, const QString& staffNo, Query& list);
    // The pairs in order; stops at the first that fails (the earlier ones stay committed).
    bool RunPairs(int operation, const QList<Tpyxx>& pairs, const QString& staffNo, Query& list);

private:
    int pharmacyNo_;
    QString pharmacyKind_;
};

// The lines of a sheet still given out, by bed, time and order; with the order's text (YZNR01) and in the
// order's line order when asked.
void OpenSheetLines(Query* lines, const QString& sheet, bool withOrderText);

// The sheet to confirm in the sheet chooser and its listed state.
struct TSheetConfirmation
{
    QString Sheet;
    QString State; // the state the list showed
    QString WardNo;
    QString WardName;
    QString StateName;
    QStringList Lines; // YPQLPC of the lines shown
};

enum class TConfirmResult { Nothing, StateChanged, Declined, Failed, Done };

// Moves the sheet one step forward ("0" -> "1" -> "2" -> "3") after a question and the identity of the
// step's person; stamps the person, date and time on every line shown and the new state on the header,
// and leaves a notice when the sheet is released, as one transaction that any failure undoes. The
// sheet is locked while its state is checked again, so a sheet moved meanwhile is left alone.
TConfirmResult ConfirmSheetStep(const TSheetConfirmation& sheet);
