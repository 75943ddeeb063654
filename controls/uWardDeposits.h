#pragma once
// The ward deposit slips without a window: the state lock every write to a slip takes, the delete of a new
// slip, the deposit balance of a ward, the three confirmations (a deposit, a pick-up drawn on the deposits,
// the settlement of a recovery slip), and the deposit a dispensing leaves with a department, confirmed as it
// is written. The deposit and pick-up windows and the dispensings that leave drugs with a department all
// write the slips through here.

#include "uDocumentLines.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Query;

// The remark that makes a pick-up slip a recovery of the ward's deposits.
inline constexpr char16_t kRecoveryRemark[] = u"寄存药品回收";

// Kinds of slip (JYLXBH).
inline constexpr char16_t kDepositKind[] = u"0";
inline constexpr char16_t kPickupKind[] = u"1";

// Puts the slip number on every cached line that does not carry it yet.
void StampSlipNumber(Query& lines, const QString& number);

// The state of one of the pharmacy's slips of a kind, read with a row lock inside the caller's transaction:
// "" when there is none. Every write to a slip takes it first and writes only while it is "0".
QString LockWardSlipState(const QString& number, qint64 pharmacy, const QString& kind);

// Deletes a new slip, lines and header, in one transaction ended with "Commit"; false (nothing written)
// when it is no longer new.
bool DeleteNewWardSlip(const QString& number, qint64 pharmacy, const QString& kind);

// A new slip ("0") as the deposit or pick-up entry saves it.
struct TWardSlipSave
{
    QString Kind; // kDepositKind or kPickupKind
    QString Number; // empty: a new slip, numbered from the slips' sequence
    qint64 Pharmacy = 0;
    int OperatorNo = 0;
    QString Ward; // BQBMBH
    QString Remark; // a deposit's BZ0000
    QString Person; // a deposit's QYR000, "-1" none
    QList<TDocumentLine> Lines; // YF_KSJYMX lines
};
// Saves the slip's header and lines in one transaction; a loaded slip is changed only while it is still new
// (a loaded pick-up keeps its header). The number, or empty when the loaded slip is no longer new (nothing
// written).
QString SaveWardSlip(const TWardSlipSave& slip);

// The ward's remaining deposit of the drug at the pharmacy less the quantity, both in the stock unit;
// nothing when the drug has no balance row.
std::optional<double> DepositLeftAfter(qint64 pharmacy, const QString& ward, const QString& drug, double quantity);

// A line of a deposit left with a department by a dispensing; values as the dispensing holds them.
struct TDepositLine
{
    QVariant Drug; // YPNM00
    QVariant Name; // YPMC00
    QVariant Size; // YPGG00
    QVariant Unit; // DW0000
    QVariant Factor; // ZHL000, dose units per unit
    QVariant Price; // LSDJ00
    QVariant Quantity; // JCSL00, in the unit
    QVariant Rest; // SYJCSL, the remaining deposit in dose units
};
struct TConfirmedDeposit
{
    QVariant Pharmacy; // YFBMBH
    QVariant Dept; // BQBMBH, the department the drugs are left with
    QVariant OperatorNo; // who entered and confirmed it
    QList<TDepositLine> Lines;
};
// Inside the caller's transaction on db: the deposit slip ("0") with its lines, confirmed ("1") by the
// operator at once through SP_YF_KSJYQR, under a number drawn as it is written; answers the number. A refusal of
// the routine is thrown as the data layer's error.
QString WriteConfirmedDeposit(const TConfirmedDeposit& deposit, Database* db);

// What became of a confirmation.
struct TWardSlipOutcome
{
    enum Kind { Done, Refused, Failed };
    Kind Result = Failed;
    QString Message; // the refusal's text, or the database's error text
    QString Detail;
};

// Confirms a new deposit through SP_YF_KSJYQR, which the data layer commits; a refusal is rolled back and
// leaves the slip as it was.
TWardSlipOutcome ConfirmDeposit(const QString& number, int operatorNo, int deptNo);

// Confirms a new pick-up slip: the collector is stamped, SP_YF_JSKSJY lowers the ward's deposits and makes the
// slip "1" with the confirmer, and "Commit" ends it; any failure sends "RollBack" and changes nothing.
TWardSlipOutcome ConfirmPickup(const QString& number, qint64 pharmacy, int operatorNo, int collectorNo);

// Settles a new recovery slip: the ward's remaining deposits at this pharmacy go to 0 (another pharmacy's
// deposits are its own record of drugs it still holds), the slip becomes "2" with the settling person;
// "Commit", or "RollBack" on any failure.
TWardSlipOutcome SettleRecovery(const QString& number, qint64 pharmacy, int operatorNo, int settlerNo);
