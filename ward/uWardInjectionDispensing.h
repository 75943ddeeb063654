#pragma once
// The ward dispensing by drug summary without a window: the deposit check, the ward deposit document
// written in the same block as the dispensing call, and the dispensing of chosen patients one by one.

#include "uWardOralDispensing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

class Database;

// One row of the drug summary as the deposit needs it; quantities in the request unit (QLDW00).
struct TDepositRow
{
    QString DrugNo, Name, Size, Unit; // Size: YPGG00
    double Factor = 1; // ZHL000: dose units per request unit
    double Price = 0;
    double Quantity = 0; // the summed quantity to dispense
    double Deposit = 0; // the share of it booked to the ward deposit
};

// Where the deposit check stopped.
struct TDepositCheck
{
    int Row = -1; // the first row that fails, -1 when all pass
    QString Message;
    double Total = 0; // the sum of the deposits of the rows passed
};

// The deposit document could not be written: nothing of it or of the dispensing remains.
class TDepositWriteError : public std::runtime_error
{
public:
    explicit TDepositWriteError(const QString& text)
        : std::runtime_error(text.toStdString())
    { }
};

// What a drug-summary dispensing did.
struct TSummaryDispensing
{
    QString SlipNo; // empty: nothing was dispensed, and nothing was kept
    QString Message; // the patients left undispensed
    QString DepositNo; // the deposit document written with it; empty when none
    // The drug whose deposit came to more than the call dispensed of it: nothing was kept.
    QString DepositAboveDispensed;
};

// One patient of a detail run.
struct TPatientOutcome
{
    QString StayId;
    QString SlipNo; // empty when he was not dispensed
    QString Message; // why the procedure left him
    QString Error; // an exception's text
};

class TWardInjectionDispensing
{
public:
    // injectionFlag "Y": injection lines (HZBZ00 0), otherwise oral ones (1).
    TWardInjectionDispensing(int wardId, const QString& wardName, const QString& orderKind,
        const QString& injectionFlag, Database* db = nullptr);

    QString Route() const { return injection_ ? QStringLiteral("0") : QStringLiteral("1"); }

    // Every row's deposit must lie between 0 and the quantity to dispense (a deposit equal to it passes).
    static TDepositCheck CheckDeposits(const QList<TDepositRow>& rows);

    // One block: the confirmed deposit document of the rows with a deposit above 0 (none: no document),
    // SP_YF_BQYZFY for the drugs (numbers each followed by "*"; empty: every drug) of the stay (0: the
    // whole ward), the slip noted on the deposit, committed. A call that answers no slip number keeps
    // nothing, the deposit included; so does one that dispensed less of a drug than its deposit (lines
    // left by their status or by short stock). A failed deposit write raises TDepositWriteError; other
    // failures reach the caller, rolled back.
    TSummaryDispensing Dispense(
        const QString& drugList, qint64 stayId, const QList<TDepositRow>& deposits, int collectorNo) const;

    // Each stay in turn, each in its own block, committed only when it was dispensed without a message;
    // a dispensed patient's slip is printed when printEach (kind "4"). More than one dispensed and
    // YF_BQZJMXFYSFDYYZMX neither "M" nor "K": one summary over the quoted slips.
    QList<TPatientOutcome> DispensePatients(const QStringList& stays, int collectorNo, const QString& collectorName,
        bool printEach, const QString& mode) const;

    TWardOralPrinter Printer = TWardOralPrinter::Default();

private:
    QString WriteDeposit(const QList<TDepositRow>& deposits) const;
    // The first drug whose deposit is more than the slip holds of it, in dose units; empty when none.
    QString DepositAboveSlip(const QString& slipNo, const QList<TDepositRow>& deposits) const;
    TWardDispensing CallProcedure(const QString& drugList, qint64 stayId, int collectorNo) const;

    int wardId_;
    QString wardName_;
    QString orderKind_;
    bool injection_;
    Database* db_;
};
