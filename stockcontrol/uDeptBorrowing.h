#pragma once
// What the borrowing windows do without a window: a slip's state lock and delete, the review, the receipt
// confirmation that books the slip out, the give-back of a line, of whole slips and of a department's
// drugs in one stock-in, and the conversion of quantities into an ordinary stock-out. Every write locks the
// slip first and writes only while it is in the state it expects, so two workstations book a slip once.

#include "uDocumentLines.h"

#include <QList>
#include <QString>
#include <QStringList>

// The borrowing department of a personal borrowing: a slip of one staff member.
inline constexpr int kPersonalBorrowing = 55555;

inline constexpr char16_t kBorrowSlipGone[] = u"该借药单不存在！";
inline constexpr char16_t kBorrowSlipReviewed[] = u"单据已经审核过，请重新查询！";
inline constexpr char16_t kBorrowSlipEffective[] = u"该借药单已生效,不允许删除！";
inline constexpr char16_t kGiveBackOutOfRange[] = u"输入的数量超出有效范围!";

// Amount of a borrowing line to the cent: price per stock unit x quantity x factor / stock factor, in cents
// plus 0.0000499, an exact half to the even neighbour. Empty when the stock factor is no positive number.
QString BorrowLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor);

// The state of one of the pharmacy's borrowing slips, read with a row lock inside the caller's
// transaction: "" when there is none.
QString LockBorrowSlip(const QString& number, qint64 pharmacy);

// Deletes an entered slip ("0"), lines and header, in one transaction ended with "commit"; a slip that is
// gone or confirmed meanwhile is left as it is.
enum class TBorrowDelete { Deleted, Gone, Effective };
TBorrowDelete DeleteEnteredBorrowSlip(const QString& number, qint64 pharmacy);

// An entered borrowing slip as the entry window saves it.
struct TBorrowSlipSave
{
    QString Number; // empty: a new slip, numbered from "YF_CKDH00"
    qint64 Pharmacy = 0;
    int OperatorNo = 0;
    QString Dept; // CKBMBH
    QString Borrower; // JYR000
    bool Restock = false; // a new slip's JYSFYK: "YF_KSJYSFZJKC" is "1"
    QList<TDocumentLine> Lines; // YF_YPCKMX lines, prices per stock unit; the rest on loan is the quantity
};
// Saves the slip's header and lines in one transaction: a new slip is entered ("0", type "08") under its new
// number; a loaded one is changed only while it is still entered. The number, or empty when the loaded slip is
// no longer entered (nothing written).
QString SaveBorrowSlip(const TBorrowSlipSave& slip);

// What became of a review, a confirmation, a give-back or a conversion.
struct TBorrowOutcome
{
    enum Kind {
        Done, // written and committed
        Refused, // the slip was not in the state the step needs, or a procedure refused: nothing written
        Failed // a database error: nothing written
    };
    Kind Result = Failed;
    QString Number; // the stock-in or stock-out written
    QString Message;
    QString Detail;
    bool ByProcedure = false; // refused by a procedure's answer: its reason in Message, never empty
};

// The review of an entered, unreviewed slip: reviewer, date and time, no hold, receiver -1; "Commit".
TBorrowOutcome ReviewBorrowSlip(const QString& number, int reviewerNo);

// The receipt confirmation. Two-step: a reviewed slip waiting for its receiver gets the receiver and the
// time; one-step: an unreviewed slip gets the review and the receipt at once. A slip still entered is
// then booked out by SP_YF_YPCKD0_AUDIT (a slip already "1" is not booked twice). "Commit", or
// "RollBack" with the procedure's message.
struct TBorrowConfirm
{
    QString Number;
    int ReceiverNo = 0;
    bool OneStep = false;
    int OperatorNo = 0;
    int DeptNo = 0;
};
TBorrowOutcome ConfirmBorrowSlip(const TBorrowConfirm& confirm);

// The give-back of part of one line of a confirmed, open slip. The quantity must be above 0 and within
// the line's rest as it is when the line is locked. With Restock ("YF_KSJYSFZJKC" "1") a stock-in "11"
// of the quantity is written and confirmed in the same transaction, and the slip settles at rest 0; a
// refused confirmation leaves nothing. "commit".
struct TLineGiveBack
{
    QString Slip;
    QString Line; // YPCKPC
    double Quantity = 0;
    bool Restock = false;
    int OperatorNo = 0;
    int DeptNo = 0;
};
TBorrowOutcome GiveBackLine(const TLineGiveBack& giveBack);

// Turns quantities of a slip into an entered stock-out through SP_YF_JYDZCKD: lines "key,quantity" (given
// back by line), or empty for every rest (which settles the slip). stockOutNo continues that stock-out
// while it is entered; the outcome's Number is the stock-out. "commit", or "RollBack".
TBorrowOutcome ConvertBorrowing(
    const QString& slip, const QString& lines, const QString& stockOutNo, int operatorNo, int deptNo);

// Whole-slip give-back of the listed slips in one transaction: for each a stock-in "11" (Restock: of every
// rest, confirmed at once; else of each line's quantity less what was turned into a stock-out, entered
// for the stock-in review) and the slip settled. The first failure undoes the whole run.
class TSlipGiveBackRun
{
public:
    struct Settings
    {
        qint64 Pharmacy = 0;
        bool Restock = false;
        int OperatorNo = 0;
        int DeptNo = 0;
    };
    explicit TSlipGiveBackRun(const Settings& settings);

    // Ends with "Commit", or "RollBack" at the first failure; Number lists the stock-ins, comma-separated.
    TBorrowOutcome Run(const QStringList& slips);

private:
    bool GiveBackOne(const QString& slip, TBorrowOutcome& outcome);
    Settings settings_;
};

// The summary give-back of a department's ticked drugs: one stock-in "11" with a line per open slip line
// of those drugs (its rest, KSJYDH the slip), the rests moved to ZHGHSL, every slip without rest settled
// with the stock-in in KSHYDH, the stock-in confirmed; "Commit", or "RollBack".
TBorrowOutcome GiveBackSummary(
    qint64 pharmacy, const QString& dept, const QStringList& drugs, int operatorNo, int deptNo);

// The summary's conversion: the rests of the borrowing lines (YPCKPC) of the department's open slips become
// one entered stock-out of the type to the department, a line per borrowing line with its batch, through
// SP_YF_JYHZZCKD; the rests are settled, so a second conversion of the same lines, here or at another
// workstation, is refused. "Commit", or "RollBack" with the procedure's message.
TBorrowOutcome ConvertSummary(
    qint64 pharmacy, const QString& dept, const QString& typeCode, const QStringList& borrowLines, int operatorNo);
