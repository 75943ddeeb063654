/*
 * Moves external prescriptions through dispensing, write-off, printing and decoction by updating
 * their database rows. The two stored procedure calls share one runner that turns the procedure's
 * answer into an outcome, and the plan save reports database errors through the same failure
 * helper. The three plain marks return nothing and leave their errors to the statement call. Every
 * entry point opens and commits its own transaction, so several of them cannot be combined into
 * one unit of work.
 */
#include "uExternalPrescriptions.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserMessage.h"
#include "uDLLDM.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Result is left as constructed, so the type's default value has to stand for a failure. It is
// called from inside a catch handler, so a rethrown lost connection leaves the calling function
// too.
TDispensingOutcome FailureOf(const DbError& e)
{
    if (IsConnectionLost(e))
        throw e;
    TDispensingOutcome outcome;
    outcome.Message = ExtractUserMessage(e.Message());
    outcome.Detail = e.Message();
    return outcome;
}

// Runs one of the external prescription procedures: its work is kept after a success, a refusal is rolled
// back.
TDispensingOutcome RunExternalProcedure(
    const QString& name, const QString& lsh, int operatorNo, int deptNo, const std::function<void(StoredProc&)>& more)
{
    TDispensingOutcome outcome;
    try {
        Transaction tx;
        StoredProc proc(name, HisDatabase());
        proc.ParamByName(u"Plsh000"_s).SetValue(lsh);
        proc.ParamByName(u"Pczy000"_s).SetValue(operatorNo);
        proc.ParamByName(u"Pczyks0"_s).SetValue(deptNo);
        if (more)
            more(proc);
        // Sent as 'N' because tx ends the work below, by Commit or by Rollback once the answer is
        // known.
        proc.ParamByName(u"Pcommit"_s).SetValue(u"N"_s);
        proc.ExecProc();
        const TSpResult answer = SpResultOf(proc);
        // Only the exact flag "1" is a success; an empty or other flag is a refusal.
        if (answer.Flag != u"1"_s) {
            tx.Rollback(u"Rollback"_sql);
            outcome.Result = TDispensingOutcome::Refused;
            outcome.Message = answer.Message;
            return outcome;
        }
        tx.Commit();
    } catch (const DbError& e) {
        return FailureOf(e);
    }
    outcome.Result = TDispensingOutcome::Done;
    return outcome;
}

} // namespace

TDispensingOutcome DispenseExternalPrescription(const QString& lsh, int operatorNo, int deptNo)
{
    return RunExternalProcedure(u"SP_YF_WBCFFY_WBCFJK"_s, lsh, operatorNo, deptNo, [operatorNo](StoredProc& proc) {
        proc.ParamByName(u"Popflag"_s).SetValue(0);
        proc.ParamByName(u"Pfyr000"_s).SetValue(operatorNo);
        proc.ParamByName(u"Pfhr000"_s).SetValue(operatorNo);
    });
}

TDispensingOutcome WriteOffExternalPrescription(const QString& lsh, int operatorNo, int deptNo)
{
    return RunExternalProcedure(u"SP_YF_CXWBCF_WBCFJK"_s, lsh, operatorNo, deptNo, {});
}

void MarkExternalPrescriptionPrinted(const QString& lsh)
{
    // A prescription in any other state matches no row, and the caller is not told.
    Transaction tx;
    ExecStatement(u"update YF_WBCFB0 A set CFZT00='7' where A.CFZT00 in ('0','1') and A.LSH000=:LSH000"_sql,
        {{u"LSH000"_s, lsh}});
    tx.Commit();
}

void ConfirmExternalDecoctionDone(const QString& lsh)
{
    Transaction tx;
    ExecStatement(u" update YF_WBCFB0 set DJZT00 = '1' where LSH000 = :LSH000"_sql, {{u"LSH000"_s, lsh}});
    tx.Commit();
}

TDispensingOutcome SaveExternalDecoctionPlan(const TExternalDecoctionPlan& plan)
{
    // One map serves all three statements, each using part of it. JYBZL0 differs by table:
    // YF_WBCFB0 receives the caption from JYBZL0TEXT, YF_ZYDJJK the code.
    const QVariantMap values {{u"LSH000"_s, plan.Lsh}, {u"CFLSH0"_s, plan.PrescriptionNo}, {u"JYFA00"_s, plan.Plan},
        {u"JYFABZ"_s, plan.Remark}, {u"JYBZL0TEXT"_s, plan.PackText}, {u"JYBZL0"_s, plan.Pack},
        {u"MRCS00"_s, plan.TimesPerDay}, {u"DJSL00"_s, plan.Doses}};
    try {
        Database* db = HisDatabase();
        Transaction tx(db);
        db->Execute(u"update YF_WBCFB0 set JYFA00 = :JYFA00, JYFABZ = :JYFABZ, JYBZL0 = :JYBZL0TEXT"
                    " where LSH000 = :LSH000"_sql,
            values);
        // FSCGBZ is not touched here, so a row already marked '1' stays so when its plan is
        // changed; only a new row starts at '0'.
        const Sql update = u"update YF_ZYDJJK set JYFA00 = :JYFA00, JYBZL0 = :JYBZL0, JYBZ00 = :JYFABZ,"
                           " MRCS00 = :MRCS00, DJSL00 = :DJSL00 where CFLSH0 = :CFLSH0"_sql;
        // A prescription the sending system gave no decoction row gets one, so that its sending is kept.
        if (db->Execute(update, values) == 0)
            db->Execute(u"insert into YF_ZYDJJK (CFLSH0, JYFA00, JYBZL0, JYBZ00, MRCS00, DJSL00, FSCGBZ)"
                        " values (:CFLSH0, :JYFA00, :JYBZL0, :JYFABZ, :MRCS00, :DJSL00, '0')"_sql,
                values);
        tx.Commit();
    } catch (const DbError& e) {
        return FailureOf(e);
    }
    TDispensingOutcome outcome;
    outcome.Result = TDispensingOutcome::Done;
    return outcome;
}

void MarkExternalDecoctionSent(const QString& prescriptionNo)
{
    // Date and time come from the database clock as text: 14:07:09 on 5 March 2024 is stored as
    // '20240305' and '14:07:09'.
    Transaction tx;
    ExecStatement(u"update YF_ZYDJJK set FSCGBZ='1',FSRQ00=to_char(sysdate,'YYYYMMDD'),"
                  " FSSJ00=to_char(sysdate,'HH24:MI:SS') where CFLSH0=:CFLSH0"_sql,
        {{u"CFLSH0"_s, prescriptionNo}});
    tx.Commit();
}
