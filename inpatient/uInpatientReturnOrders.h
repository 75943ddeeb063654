#pragma once
// Inpatient prescription returns without a window: the order of a return from a dispensed prescription's
// typed quantities, and the review that completes a pending return.

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

class Database;

struct TInpatientReturnOrder
{
    QString Source; // CFLSH0 of the prescription the drugs come back from
    QString ReturnedFrom; // its BCCFH0: with one the order goes on though nothing is typed
    QList<std::pair<qint64, double>> Quantities; // CFID00 and the BCCXSL typed, changed lines only
    QVariant OrderedBy; // P_CZYBH0: the operator
    QVariant Checker; // P_FHRBH0
    QVariant NamedReturner; // P_TYRBH0: a returner chosen from the window's list, named on the return; null: none
    QString ReviewFlag = QStringLiteral("0"); // P_CLBZ00: "1" waits for the review, "0" completes at once
};

struct TInpatientReturnOutcome
{
    bool NothingToReturn = false; // the source's quantities sum to 0: nothing kept
    QString ReturnNo; // P_OUT_TCFLSH of a return made
};

// The typed quantities and SP_YF_ZYCFTY in one transaction, the source locked first (the order in which the
// procedures take it, so two orders of one source wait), committed. A refusal or a line that is gone reaches
// the caller as its DbError with nothing kept.
TInpatientReturnOutcome OrderInpatientReturn(const TInpatientReturnOrder& order, Database* db = nullptr);

// SP_YF_ZYCFTYSH over a pending return, committed; a refusal reaches the caller as its DbError.
void ReviewInpatientReturn(const QString& returnNo, int operatorNo, qint64 checker, Database* db = nullptr);
