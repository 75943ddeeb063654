#pragma once
// The order of an outpatient return without a window: the return quantities of the source prescription's
// lines written under the source's lock, then the return procedure; and the withdrawal of a waiting return.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A line's return quantity (BCCXSL) by its id (CFID00).
struct TReturnLine
{
    QString LineId;
    double Quantity = 0;
};

struct TReturnOrder
{
    QString Source; // the dispensed prescription that comes back
    QList<TReturnLine> Lines; // the quantities to write; lines not named keep theirs
    QVariant OrderedBy; // P_CZYBH0: the operator, or a person whose identity was checked
    QVariant Checker; // P_FHRBH0
    QVariant NamedReturner; // P_TYRBH0: a returner chosen from the window's list, named on the return; null: none
    QString Completes; // P_CLBZ00: "0" at once, "1" after a review; empty: not passed (at once)
    std::optional<QString> Reason; // THYY00 of the source, written when given
};

// What became of an order or a withdrawal.
struct TReturnOutcome
{
    enum Kind {
        Done, // committed
        Refused // the procedure or the database refused it: rolled back
    };
    Kind Result = Refused;
    QString ReturnNo; // the return prescription an order made
    QString Message; // Refused: the error's whole text (the user text sits before "!*")
};

// One transaction: the source's header locked first, then the lines' quantities and SP_YF_MZCFTY, then the
// reason, ended with "Commit". The order the review and the return procedures take a prescription in (header, lines,
// stock), so that a return order and the review of an earlier return of the same source wait for each other instead of
// deadlocking. A lost connection reaches the caller.
TReturnOutcome PlaceReturnOrder(const TReturnOrder& order);

// Withdraws a return still waiting for its review (SP_YF_MZCFCXTY), ended with "Commit". A lost connection
// reaches the caller.
TReturnOutcome WithdrawWaitingReturn(const QString& returnNo);
