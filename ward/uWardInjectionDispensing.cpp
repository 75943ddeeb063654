/*
 * Dispenses a ward's request lines through SP_YF_BQYZFY, either by drug summary with an optional
 * ward deposit or patient by patient. Dispense writes the deposit, calls the procedure, compares
 * the deposit with the resulting slip and commits last, so document and slip are kept or dropped
 * together. DispensePatients gives each stay its own transaction, so a later failure leaves
 * earlier patients dispensed. Dispense does not call CheckDeposits; a caller that wants bad rows
 * reported by index runs it beforehand.
 */
#include "uWardInjectionDispensing.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardDeposits.h"
#include "uWardStatements.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace {

// Slack for comparing quantities held as doubles. A deposit at or below it counts as none.
constexpr double kTolerance = 0.0001;

} // namespace

TWardInjectionDispensing::TWardInjectionDispensing(
    int wardId, const QString& wardName, const QString& orderKind, const QString& injectionFlag, Database* db)
    : wardId_(wardId)
    , wardName_(wardName)
    , orderKind_(orderKind)
    , injection_(injectionFlag == u"Y"_s)
    , db_(db ? db : HisDatabase())
{ }

TDepositCheck TWardInjectionDispensing::CheckDeposits(const QList<TDepositRow>& rows)
{
    TDepositCheck check;
    for (int r = 0; r < rows.size(); ++r) {
        const TDepositRow& row = rows.at(r);
        // With a quantity of 10, a deposit of 10 passes even with a rounding error of 0.00005,
        // while 10.5 stops the check at this row.
        if (row.Quantity + kTolerance < row.Deposit) {
            check.Row = r;
            check.Message = u"寄存数量大于发药数量,请重新输入!"_s;
            return check;
        }
        // A negative deposit would lower the total that decides whether a document is written.
        if (row.Deposit < -kTolerance) {
            check.Row = r;
            check.Message = u"寄存数量不能小于0,请重新输入!"_s;
            return check;
        }
        check.Total += row.Deposit;
    }
    return check;
}

QString TWardInjectionDispensing::WriteDeposit(const QList<TDepositRow>& deposits) const
{
    QList<TDepositRow> lines;
    for (const TDepositRow& row : deposits)
        if (row.Deposit > kTolerance)
            lines << row;
    // An empty number tells Dispense that there is no document, so it skips the comparison with
    // the slip and the note on the deposit.
    if (lines.isEmpty())
        return {};
    try {
        TConfirmedDeposit deposit {PharmacyDeptNo, wardId_, CurOperatorNo, {}};
        // The last value is the deposit in dose units: 3 request units at a factor of 12 are
        // written as 36.
        for (const TDepositRow& row : lines)
            deposit.Lines << TDepositLine {
                row.DrugNo, row.Name, row.Size, row.Unit, row.Factor, row.Price, row.Deposit, row.Deposit * row.Factor};
        return WriteConfirmedDeposit(deposit, db_);
    } catch (const DbError& e) {
        // A lost connection keeps its own type so that callers can tell it from a document that
        // could not be written.
        if (IsConnectionLost(e))
            throw;
        throw TDepositWriteError(e.Message());
    }
}

// Compares totals per drug in dose units, because rows of one drug may use different request
// units. Deposits of 2 at factor 10 and 5 at factor 1 add up to 25, which passes when the slip
// holds 25 and is reported when it holds 20.
QString TWardInjectionDispensing::DepositAboveSlip(const QString& slipNo, const QList<TDepositRow>& deposits) const
{
    QMap<QString, double> deposited; // dose units per drug; a drug may have rows of two prices or units
    for (const TDepositRow& row : deposits)
        if (row.Deposit > kTolerance)
            deposited[row.DrugNo] += row.Deposit * row.Factor;
    // This runs while the caller's transaction is still open, so it can read the slip before it is
    // committed. A ZHL000 of null or 0 counts as 1, which keeps such lines in the sum with their
    // plain quantity.
    Query slip(u"select YPNM00, sum(YPZSL0 * coalesce(nullif(ZHL000, 0), 1)) SL0000 from YF_YZYPSQ "
               "where CKDH00 = :CKDH00 and YFBMBH = :YFBMBH and BQBMBH = :BQBMBH group by YPNM00"_sql,
        db_);
    slip.ParamByName(u"CKDH00"_s).SetAsString(slipNo);
    slip.ParamByName(u"YFBMBH"_s).SetValue(PharmacyDeptNo);
    slip.ParamByName(u"BQBMBH"_s).SetValue(wardId_);
    slip.Open();
    QMap<QString, double> dispensed;
    for (slip.First(); !slip.Eof(); slip.Next())
        dispensed.insert(slip.FieldByName(u"YPNM00"_s).AsString(), slip.FieldByName(u"SL0000"_s).AsFloat());
    // A drug absent from the slip counts as 0 dispensed, so its deposit is reported. The map is
    // sorted, so the answer is the lowest failing drug number in text order.
    for (auto it = deposited.cbegin(); it != deposited.cend(); ++it)
        if (it.value() > dispensed.value(it.key()) + kTolerance)
            return it.key();
    return {};
}

// Neither commits nor rolls back: both callers open the transaction first and decide by the
// answer. The slip number and message are trimmed so that an answer of blanks tests as empty.
TWardDispensing TWardInjectionDispensing::CallProcedure(const QString& drugList, qint64 stayId, int collectorNo) const
{
    StoredProc proc(u"SP_YF_BQYZFY"_s, db_);
    proc.Prepare();
    proc.ParamByName(u"P_YPNM00"_s).SetAsString(drugList);
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ParamByName(u"P_BQBMBH"_s).SetValue(wardId_);
    proc.ParamByName(u"P_ZYID00"_s).SetValue(stayId);
    proc.ParamByName(u"P_CLBZ00"_s).SetAsString(orderKind_);
    proc.ParamByName(u"P_HZBZ00"_s).SetAsString(Route());
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"P_LYRBH0"_s).SetValue(collectorNo);
    proc.ExecProc();
    return {
        proc.ParamByName(u"P_CKDH00"_s).AsString().trimmed(), proc.ParamByName(u"P_MESSAGE"_s).AsString().trimmed()};
}

TSummaryDispensing TWardInjectionDispensing::Dispense(
    const QString& drugList, qint64 stayId, const QList<TDepositRow>& deposits, int collectorNo) const
{
    Transaction tx(db_);
    TSummaryDispensing result;
    result.DepositNo = WriteDeposit(deposits);
    const TWardDispensing done = CallProcedure(drugList, stayId, collectorNo);
    // Unlike in DispensePatients, a message that comes with a slip number does not prevent the
    // commit here.
    result.Message = done.Message;
    if (done.SlipNo.isEmpty()) {
        // Nothing dispensed: a deposit written for it would be an orphan.
        tx.Rollback();
        result.DepositNo.clear();
        return result;
    }
    if (!result.DepositNo.isEmpty()) {
        // The ward keeps on deposit only what this call dispensed to it.
        result.DepositAboveDispensed = DepositAboveSlip(done.SlipNo, deposits);
        if (!result.DepositAboveDispensed.isEmpty()) {
            tx.Rollback();
            result.DepositNo.clear();
            // Clearing the message leaves DepositAboveDispensed as the only reason the caller
            // sees.
            result.Message.clear();
            return result;
        }
    }
    // The slip number exists only after the procedure has run, so it is added to the deposit
    // document afterwards, still before the commit.
    if (!result.DepositNo.isEmpty())
        ExecOn(db_, u"UPDATE YF_KSJY00 SET BZ0000=:BZ0000 WHERE JYDH00=:JYDH00"_sql,
            {{u"BZ0000"_s, done.SlipNo}, {u"JYDH00"_s, result.DepositNo}});
    tx.Commit();
    // Set only after the commit, so a filled SlipNo means that the dispensing was kept.
    result.SlipNo = done.SlipNo;
    return result;
}

QList<TPatientOutcome> TWardInjectionDispensing::DispensePatients(
    const QStringList& stays, int collectorNo, const QString& collectorName, bool printEach, const QString& mode) const
{
    QList<TPatientOutcome> outcomes;
    QStringList quoted;
    for (const QString& stay : stays) {
        TPatientOutcome outcome;
        outcome.StayId = stay;
        try {
            TWardDispensing done;
            {
                // The inner block ends the transaction before anything is printed, so a printing
                // error cannot undo a dispensed patient.
                Transaction tx(db_);
                done = CallProcedure({}, stay.toLongLong(), collectorNo);
                // A patient answered with a message counts as not dispensed: nothing of him is kept.
                if (done.Message.isEmpty() && !done.SlipNo.isEmpty())
                    tx.Commit();
            }
            outcome.Message = done.Message;
            if (done.Message.isEmpty() && !done.SlipNo.isEmpty()) {
                outcome.SlipNo = done.SlipNo;
                quoted << u"'"_s + done.SlipNo + u"'"_s;
                if (printEach)
                    Printer.SummaryRequisition(
                        {done.SlipNo, wardName_, orderKind_, collectorName, u"4"_s, mode, u"0"_s});
            }
        } catch (const DbError& e) {
            // Without a connection the remaining stays would fail too, so the run ends here. The
            // outcomes collected so far are lost to the caller, but patients already committed
            // stay dispensed.
            if (IsConnectionLost(e))
                throw;
            outcome.Error = e.Message();
        } catch (const std::exception& e) {
            // An error while printing also lands here, after the commit, so an outcome can carry
            // both a slip number and an error.
            outcome.Error = QString::fromUtf8(e.what());
        }
        outcomes << outcome;
    }
    const QString style = GetSysParam(u"YF_BQZJMXFYSFDYYZMX"_s, u"Y"_s);
    // A single slip gets no summary. Slips A and B are passed as the one key 'A','B'.
    if (quoted.size() > 1 && style != u"M"_s && style != u"K"_s)
        Printer.SummaryRequisition({quoted.join(u','), wardName_, orderKind_, collectorName, u"0"_s, mode, u"0"_s});
    return outcomes;
}
