#pragma once
// Ward return requests without a window: the request made from a dispensed slip, the identities and the
// confirmation of a patient's requests with the return slips it prints, and the query page's list, marks
// and remake of the ward return window.

#include "uWardOralDispensing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>

class Database;
class Sql;

class TWardReturnRequest
{
public:
    explicit TWardReturnRequest(Database* db = nullptr);
    // Inside the caller's transaction, where the typed quantities were just written: the sum of the slip's
    // BCCXSL, and when it is not 0 SP_YF_BQTYSQKD over the slip. False (nothing run) for a sum of 0.
    bool Make(const QString& inpatientNo, const QString& slip) const;
    // The typed quantities (YPQLPC, BCCXSL) written to the slip's lines and the request made from them, in one
    // transaction: committed when made; false, with nothing kept, when the slip's quantities sum to 0. A
    // refusal or a line that is gone reaches the caller as its DbError with nothing kept.
    bool Make(
        const QString& inpatientNo, const QString& slip, const QList<std::pair<qint64, double>>& quantities) const;

private:
    Database* db_;
};

// Who returns (P_CZYBH0) and who takes the return on the ward's side (P_LYRBH0); Go false when a check
// was refused or cancelled.
struct TReturnStaff
{
    bool Go = false;
    int Returner = 0;
    int WardSide = 0;
};

// The checks a confirmation asks by site format ("YF_ZJKFDDDYGS") and "YF_SFXYLYRQR", the pharmacy's
// first; with site format "9" the returner is the staff chosen in the window, whatever the checks gave.
TReturnStaff IdentifyReturnStaff(
    const QString& siteFormat, const QString& confirmMode, int wardId, std::optional<int> chosenReturner);

// The first two slip numbers of "n1,n2,...": the text before the first comma and the text between the
// first and the second, each trimmed; "0" where there is none.
QStringList FirstTwoReturnSlips(const QString& output);

// The kind of lines a review window covers.
enum class TReturnReviewKind { All, Injection, Oral };

class TWardReturnReview
{
public:
    TWardReturnReview(TReturnReviewKind kind, int wardId, const QString& wardName, Database* db = nullptr);

    // SP_YF_BQTYSQQR for the patient's open requests (of the window's kind), committed; answers P_OUT_CKDH.
    // A refusal raises with nothing written.
    QString Confirm(const QString& inpatientNo, const TReturnStaff& staff) const;
    // Prints the first two slips of the output by site format, each number other than "0".
    void PrintSlips(const QString& output, const QString& siteFormat) const;

    // The condition the kind adds to the patient and the line query.
    Sql KindCondition() const;

    TWardOralPrinter Printer = TWardOralPrinter::Default();

private:
    TReturnReviewKind kind_;
    int wardId_;
    QString wardName_;
    Database* db_;
};

// The filters of the ward return query page.
struct TReturnQueryFilter
{
    bool OrderMode = true; // the order window: admixture returns are left out
    QString PrintFormat = QStringLiteral("1");
    int State = 0; // cxcbQLZT: 0 all, i > 0 QLZT00 = i - 1
    int PrintState = 0; // cxcb_DYZT: 0 all, 1 not printed, 2 printed
    QString ConditionSet = QStringLiteral("-1"); // cbbBYTJ: "-1" all, "0" plain orders, else the set's id
    QString Level = QStringLiteral("1"); // the node: "1" pharmacy, "2" department, "3" patient
    QString DeptNo, StayId, Bed;
    bool ByWard = true; // rbBQFL, else by ordering department
    int DateKind = 0; // 0 made, 1 returned, 2 refunded
    QString Start, End; // 'YYYYMMDD'
    bool PrintTime = false; // CheckBox_DYSJ
    QString PrintStartDay, PrintEndDay; // 'YYYYMMDD'
    QString PrintStart, PrintEnd; // 'YYYYMMDDHH:MM:SS'
};

class TWardReturnQuery
{
public:
    explicit TWardReturnQuery(Database* db = nullptr);

    // The list of return lines and the values bound to it.
    static Sql ListSql(const TReturnQueryFilter& f, QVariantMap& params);
    // The print lines and the print summary of the line ids.
    static Sql PrintLinesSql();
    static Sql PrintSummarySql();

    // A new work list of the lines in TMP_YPQLPC, committed; answers its id.
    QString MakeWorkList(const QStringList& lineIds) const;
    // Raises DYCS00 and stamps DYRQ00/DYSJ00 of the lines (of the work list when one is given), committed.
    void CountPrints(const QStringList& lineIds, const QString& workListId) const;

private:
    Database* db_;
};
