#pragma once
// What the return-to-store windows do without a window: the quantity split and amounts of a line, the
// line checks with the pharmacy's stock, the save and delete of a return with the refusals of a return
// the store confirmed or the pharmacy reviewed, and the pharmacy's review of one or several returns.

#include "uLosses.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Query;

// The settings a return's checks, save and review read.
struct TStoreReturnSettings
{
    QString ConfirmByStore = QStringLiteral("N"); // YF_YPDBDQR
    QString ReviewFirst = QStringLiteral("0"); // YF_TKDSFYFXSH
    QString BatchStockControl = QStringLiteral("N"); // YF_SFDLSJGL: "Y" per batch, "N" per drug, else none
    QString SiteCode = QStringLiteral("0"); // module setting YF_ZJKFDDDYGS
    QString RemoteLink; // the remote store's name, empty when there is none
    bool AutoReverseSplit = false; // "自动反拆分"
};

// The state a new return is stored in: "4" when the store confirms, "5" when the pharmacy reviews first,
// else "0".
QString NewStoreReturnState(const TStoreReturnSettings& settings);

// priced + metered / perPriced split into whole priced units and the metered rest; perPriced empty or 0
// counts as 999999. False when a text is not a number (an empty priced or metered text counts as 0).
bool SplitReturnQuantity(
    const QString& priced, const QString& metered, const QString& perPriced, QString& whole, QString& rest);

// round(x x 100 + 0.0000499) / 100, ties to the even neighbour (R3: x 1000, R4: x 10000).
double ReturnR2(double x);
double ReturnR3(double x);
double ReturnR4(double x);

// GJJE00 of the current line: R2(FPGJDJ x KL0000 x (JLRKSL / F + RKSL00)), F = K2ZJJL or 999999; then the
// retail amounts.
void RecalcReturnPurchaseAmount(Query& lines);
// LSJE00 and JXCJ00 of the current line; both empty when the drug has no metered units per priced unit.
void RecalcReturnRetailAmounts(Query& lines);

// The checks of a return's lines, first line to last; each passed line gets PCKCSL (dose units). The
// work rows of the stock check are written and committed first, on this session's own rows.
TLineRefusal CheckStoreReturnLines(Query& lines, const TStoreReturnSettings& settings);

// Why "修改(&E)" refuses a return ("" when it does not): confirmed by the store, or reviewed (its
// stock-out exists).
QString StoreReturnModifyRefusal(const QString& number);
// Why a delete is refused: reviewed while the store does not confirm ("YF_YPDBDQR" exactly "N").
QString StoreReturnDeleteRefusal(const QString& number, const TStoreReturnSettings& settings);

// What became of a save, a delete or a review.
struct TStoreReturnOutcome
{
    enum Kind {
        Done, // written and committed (a review: reviewed)
        Emptied, // no lines: a loaded return deleted, a new one stores nothing
        Refused, // the return may no longer be changed, or the review procedure refused: nothing kept
        Failed // a database error: nothing kept
    };
    Kind Result = Failed;
    QString Number;
    QString Message;
    QString Detail;
};

// The writes of a return's cached lines (YK_YPRKMX), applied by SaveStoreReturn in its transaction.
UpdateSQL StoreReturnLineWrites();

// Stores a new return (number empty) of the pharmacy to the store, or changes a loaded one, in one
// transaction: the header, then the cached line changes (the lines' update object), then the remote
// copy. A loaded return is locked and written only while "修改(&E)" would still allow it. The cached
// changes are kept on failure and committed after success; on success the lines carry the number.
TStoreReturnOutcome SaveStoreReturn(
    const QString& number, qint64 store, const TStoreReturnSettings& settings, Query& lines);

// Deletes a loaded return, lines and header, and its remote copy, unless the delete is refused.
TStoreReturnOutcome DeleteStoreReturn(const QString& number, const TStoreReturnSettings& settings);

// Reviews one return through SP_YF_YPTKCKQR and ends with "COMMIT"; a result other than "1" or an error
// sends "RollBack", so nothing of it stays pending.
TStoreReturnOutcome ReviewStoreReturn(const QString& number, int operatorNo, int deptNo);

// Routines the trial-drug write-offs share with the returns.
TStoreReturnOutcome StoreReturnFailure(const std::exception& e, const QString& number);
TStoreReturnOutcome StoreReturnRefusal(const QString& message, const QString& number);
TStoreReturnOutcome StoreReturnDone(const QString& number);
// A new return's number (the store's YKRKDH counter) into out, inside the caller's transaction; false (out
// Emptied, no number taken) when it has no lines.
bool TakeNewStoreReturnNumber(Query& lines, qint64 store, TStoreReturnOutcome& out);
// Puts a return at the remote store (SP_YF_FSTKD0); nothing without a remote store (link empty).
void SendStoreReturnCopy(const QString& link, const QString& number);
// Deletes a return's lines and header and puts that at the remote store; the caller's transaction commits.
void DeleteStoreReturnRows(const QString& link, const QString& number);
// Deletes a return, lines and header, and its remote copy in a transaction of its own, unless refusal (run
// first, where it may lock the return) answers a text: that is the answer then, and nothing is deleted.
TStoreReturnOutcome DeleteStoreReturnUnless(
    const QString& number, const QString& link, const std::function<QString()>& refusal);
// Brings the remote store's confirmations of this pharmacy's returns back (SP_YF_TBDYTKD), committed.
void PullStoreReturnStates(const QString& link);
// The remote copy of a return confirmed here goes to "2".
void MarkRemoteStoreReturnConfirmed(const QString& link, const QString& number);

// Reviews returns one by one, each ended on its own: a refusal stops the run (its work rolled back), an
// error skips only its return. A remote store gets the reviewed return's state "2".
class TStoreReturnReviewRun
{
public:
    struct Settings
    {
        int OperatorNo = 0;
        int DeptNo = 0;
        QString RemoteLink;
    };
    explicit TStoreReturnReviewRun(const Settings& settings);

    // Told of each return as soon as it is done, in list order.
    std::function<void(const TStoreReturnOutcome&)> OnDocument;

    // The outcomes in order; the last is Refused when the run stopped.
    QList<TStoreReturnOutcome> Run(const QStringList& numbers);

private:
    TStoreReturnOutcome ReviewOne(const QString& number);
    Settings settings_;
};

// The numbers of a joined selection ("a,b,c,"): the last character cut off, split at ",", empty pieces
// dropped.
QStringList SplitReturnNumbers(const QString& joined);
