/*
 * Changes prescriptions and their lines in the database for the dispensing windows and turns what
 * goes wrong into something the caller can show. The steps that answer an outcome catch the
 * database error, fill its texts and leave its result unset, and set Done only after the commit.
 * The preparer's and the collection run's writes instead let errors through, apart from a failed
 * deposit. The Prepare functions run nothing: they give a cached line set the update text that
 * SaveLineCorrections later applies. Stored procedures do the actual dispensing.
 */
#include "uPrescriptionWrites.h"

#include "Database.h"
#include "UserMessage.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionReview.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the step in a transaction of its own, committed when it succeeds; a refusal is the outcome's message.
// A lost connection is no refusal: it goes on to the caller.
TDispensingOutcome RunDispensingStep(const std::function<void()>& step)
{
    TDispensingOutcome outcome;
    try {
        // The transaction lives inside the try block, so it is already gone when the handler runs;
        // a step that throws never reaches the commit.
        Transaction tx;
        step();
        tx.Commit();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        outcome.Message = ExtractUserMessage(e.Message());
        outcome.Detail = e.Message();
        return outcome;
    }
    outcome.Result = TDispensingOutcome::Done;
    return outcome;
}

} // namespace

TDispensingOutcome SendBackPrescriptions(const QStringList& numbers, const QString& code, const QString& remark)
{
    TDispensingOutcome outcome;
    // Declared outside the try block, unlike in RunDispensingStep, because the handler below still
    // needs it to send its own rollback text. One failing prescription undoes the send-back of
    // those before it in the list.
    Transaction tx;
    try {
        for (const QString& number : numbers)
            WriteSendBack(number, code, remark);
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        tx.Rollback(u"RollBack"_sql);
        outcome.Message = ExtractUserMessage(e.Message());
        outcome.Detail = e.ErrorDetail();
        return outcome;
    }
    outcome.Result = TDispensingOutcome::Done;
    return outcome;
}

TDispensingOutcome RecordPrescriptionChecker(const QString& prescriptionNo, const QString& checkerNo)
{
    TDispensingOutcome outcome;
    int updated = 0;
    try {
        Transaction tx;
        // The test for null is part of the update itself, so looking and writing are one
        // statement. Reading first and writing afterwards would let two windows both find the
        // field empty.
        Query update(u"UPDATE YF_MZCF00 SET FHR000=:FHR000 WHERE CFLSH0=:CFLSH0 and FHR000 is null"_sql, HisDatabase());
        update.ParamByName(u"FHR000"_s).SetAsString(checkerNo);
        update.ParamByName(u"CFLSH0"_s).SetAsString(prescriptionNo);
        update.ExecSQL();
        updated = update.RowsAffected();
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        outcome.Detail = e.Message();
        return outcome;
    }
    // No error but 0 rows changed means the condition did not hold: the field was filled already,
    // or no prescription has this number.
    outcome.Result = updated > 0 ? TDispensingOutcome::Done : TDispensingOutcome::Refused;
    return outcome;
}

TDispensingOutcome DispenseSinglePrescription(
    const QString& prescriptionNo, const std::optional<QString>& checkerNo, int operatorNo)
{
    return RunDispensingStep([&] {
        // Without a value FHR000 stays as it is; a given empty text is still written. The
        // procedure runs after this in the same transaction, so its failure takes the checker back
        // too.
        if (checkerNo)
            ExecSQLNoCommit(u"UPDATE YF_MZCF00 SET FHR000=:FHR000 WHERE CFLSH0=:CFLSH0"_sql,
                {{u"FHR000"_s, *checkerNo}, {u"CFLSH0"_s, prescriptionNo}});
        StoredProc proc(u"SP_YF_MZCFCL"_s, HisDatabase());
        SetDispensedParams(proc, prescriptionNo, operatorNo);
        proc.ExecProc();
    });
}

void PrepareLineFlagUpdate(UpdateSQL& update)
{
    update.ModifySQL = u"update YF_MZCFMX set THBZ00=:THBZ00 where CFID00=:OLD_CFID00"_sql;
}

void PrepareLineBatchUpdate(UpdateSQL& update)
{
    update.ModifySQL = u"update YF_MZCFMX set YPSCCJ=:YPSCCJ,YPSCPH=:YPSCPH where CFID00=:OLD_CFID00"_sql;
}

TDispensingOutcome SaveLineCorrections(Query* lines)
{
    TDispensingOutcome outcome;
    try {
        Transaction tx;
        // A line still being edited is not yet among the pending updates. Posting it first lets
        // the test below count it.
        if (lines->Active() && (lines->GetState() == Query::State::Edit))
            lines->Post();
        const bool pending = lines->Active() && lines->CachedUpdates() && lines->UpdatesPending();
        if (pending)
            lines->ApplyUpdates();
        tx.Commit();
        // The cache is told its updates are done only after the database commit. Done earlier, a
        // failing commit would lose the corrections while the grid showed them as saved.
        if (pending)
            lines->CommitUpdates();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        outcome.Detail = e.Message();
        return outcome;
    }
    outcome.Result = TDispensingOutcome::Done;
    return outcome;
}

void RecordPreparer(const QString& prescriptionNo, int preparerNo)
{
    Transaction tx;
    ExecSQLNoCommit(u" update yf_mzcf00 set PFR000=:PFR000 where cflsh0=:CFLSH0"_sql,
        {{u"PFR000"_s, preparerNo}, {u"CFLSH0"_s, prescriptionNo}});
    tx.Commit();
}

TDispensingOutcome CarryOutServiceOrderNow(Query& order)
{
    return RunDispensingStep([&] {
        StoredProc proc(u"SP_YJ_YWZX00"_s, HisDatabase());
        CarryOutServiceOrder(proc, order);
    });
}

bool DispenseCollectedPrescription(const TCollectedDispensing& rx)
{
    // The prescription's writes, kept together whether or not a later print works; the batch and the
    // checker in one write.
    Transaction tx(Transaction::Kind::Whole);
    const TStatement header = DispensingHeaderUpdate(rx.No, rx.Batch, rx.Checker, QString());
    ExecSQLNoCommit(header.sql, header.params);
    if (rx.RecordDeposit) {
        try {
            RecordDepartmentBorrowing(rx.No);
        } catch (const DbError& e) {
            if (IsConnectionLost(e))
                throw;
            // The batch and checker were already written above, so they must be undone before
            // answering false. Other errors leave by exception, before the commit is reached.
            tx.Rollback();
            return false;
        }
    }
    StoredProc proc(u"SP_YF_MZCFCL"_s, HisDatabase());
    RunDispensingProcedure(proc, rx.No, rx.Dispenser, rx.Conversion, rx.Preparer);
    tx.Commit();
    return true;
}
