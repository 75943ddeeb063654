/*
 * Runs the statements and stored procedures that accompany the pricing of a registration. The
 * functions differ in how they treat the transaction: the diagnosis writes, the after-pricing
 * check and the fee order call leave ending it to the caller, the limit check and the line total
 * go through KeepingNothing, and the charge commits or rolls back by itself. Database errors reach
 * the caller as exceptions, except in the after-pricing check and the charge, which turn them into
 * a refusal unless the connection is lost. CallTcmFeeOrder and ChargeTcmFeeOrder share the order
 * number, passed as PYJDJH0.
 */
#include "uPricingChecks.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Brings the stored rows of one kind in line with the list in three passes: delete, update,
// insert. The delete must come first, because rows inserted before it would have ids missing from
// the list and would be removed again.
void WriteSet(const TRegistrationDiagnoses& d, bool western)
{
    const QList<TDiagnosisRow>& rows = western ? d.Western : d.Tcm;
    const QString kind = western ? u"1"_s : u"0"_s;
    // The leading -1 keeps the list from being empty, so the cast to an array always has a number
    // to read. Stored ids 12 and 15 give "-1,12,15"; with no stored ids, "-1" alone clears every
    // row of this kind with another id.
    QStringList storedIds {u"-1"_s};
    for (const TDiagnosisRow& row : rows)
        if (!row.Id.isEmpty())
            storedIds << row.Id;
    // Rows of the registration no longer in the set.
    HisDatabase()->Execute(u"delete from YS_BRZDXX where GHH000 = :GHH000 and SFXYZD = :SFXYZD"
                           " and ZDXXID <> all(cast(string_to_array(cast(:IDS as varchar2), ',') as numeric[]))"_sql,
        {{u"GHH000"_s, d.RegistrationNo.trimmed()}, {u"SFXYZD"_s, kind}, {u"IDS"_s, storedIds.join(u',')}});
    for (const TDiagnosisRow& row : rows) {
        if (row.Id.isEmpty())
            continue;
        // Doctor, department, date and time are not in the update, so a stored row keeps those it
        // was inserted with.
        HisDatabase()->Execute(u"update YS_BRZDXX set ZZDBZ0 = :ZZDBZ0, ICD900 = :ICD900, ZDMSMC = :ZDMSMC,"
                               " ZDMC00 = :ZDMC00, SFYZ00 = :SFYZ00 where ZDXXID = :ZDXXID and SFXYZD = :SFXYZD"_sql,
            {{u"ZZDBZ0"_s, row.Category}, {u"ICD900"_s, row.Icd}, {u"ZDMSMC"_s, row.Description},
                {u"ZDMC00"_s, row.Name}, {u"SFYZ00"_s, row.Suspected}, {u"ZDXXID"_s, row.Id}, {u"SFXYZD"_s, kind}});
    }
    for (const TDiagnosisRow& row : rows) {
        if (!row.Id.isEmpty())
            continue;
        // The new id comes from the sequence and is not written back to the row, so the caller's
        // list still has an empty Id afterwards. Writing the same list again would delete this row
        // and insert a new one.
        HisDatabase()->Execute(
            u"insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM, JZKS00,"
            " ZDMC00, SFYZ00, SFXYZD, ZDRQ00, ZDSJ00) values (SQ_YS_BRZDXX_ZDXXID.nextval, :GHID00, :GHH000,"
            " :ZZDBZ0, :ICD900, :ZDMSMC, :JZYS00, :JZYSXM, :JZKS00, :ZDMC00, :SFYZ00, :SFXYZD,"
            " to_char(sysdate, 'YYYYMMDD'), to_char(sysdate, 'HH24:MI:SS'))"_sql,
            {{u"GHID00"_s, d.RegistrationId}, {u"GHH000"_s, d.RegistrationNo.trimmed()}, {u"ZZDBZ0"_s, row.Category},
                {u"ICD900"_s, row.Icd}, {u"ZDMSMC"_s, row.Description}, {u"JZYS00"_s, row.Doctor},
                {u"JZYSXM"_s, row.DoctorName}, {u"JZKS00"_s, row.Dept}, {u"ZDMC00"_s, row.Name},
                {u"SFYZ00"_s, row.Suspected}, {u"SFXYZD"_s, kind}});
    }
}

// A read through a procedure or function: inside work already open it joins it; otherwise the transaction
// its call began is not left open behind it.
template <class F> auto KeepingNothing(F read)
{
    // Declared before the read runs, so it outlives the procedure object inside the lambda and
    // ends only after the result has been built.
    std::optional<Transaction> own;
    if (!HisDatabase()->InTransaction())
        own.emplace();
    return read();
}

} // namespace

// An open set with an empty list deletes the stored rows of its kind, so the open flags, not the
// list sizes, must tell whether a set was loaded.
void WriteRegistrationDiagnoses(const TRegistrationDiagnoses& diagnoses)
{
    if (diagnoses.WesternOpen)
        WriteSet(diagnoses, true);
    if (diagnoses.TcmOpen)
        WriteSet(diagnoses, false);
}

void EndPendingWork(bool keep)
{
    Transaction pending;
    if (keep)
        pending.Commit(u"commit"_sql);
    else
        pending.Rollback(u"Rollback"_sql);
}

TPrescribingLimits CheckPrescribingLimits(
    const QString& patientId, const QString& registrationId, const QString& classFlag)
{
    // Both outputs are copied into the result inside the lambda, while the procedure object still
    // exists. The answer is passed on uninterpreted.
    return KeepingNothing([&] {
        StoredProc proc(u"SP_YF_CFGJTSXZ"_s);
        proc.Prepare();
        proc.ParamByName(u"V_BRID00"_s).SetAsString(patientId);
        proc.ParamByName(u"V_GHID00"_s).SetAsString(registrationId);
        proc.ParamByName(u"V_ZYCFBZ"_s).SetAsString(classFlag);
        proc.ExecProc();
        return TPrescribingLimits {
            proc.ParamByName(u"V_RETURN"_s).AsString(), proc.ParamByName(u"V_MESSAGE"_s).AsString()};
    });
}

// There are three outcomes: a raised error gives a refusal with message and detail, a nonzero
// V_RETURN gives a refusal with only the detail filled, and zero gives the default result, not
// refused. Callers must therefore test Refused, not Message.
TCheckRefusal AfterPricingCheck(const QString& registrationId, bool automaticDiagnosis)
{
    StoredProc proc(u"SP_XT_TSXZ00"_s);
    proc.Prepare();
    proc.ParamByName(u"V_FLAG00"_s).SetAsInteger(0);
    proc.ParamByName(u"V_GHZYID"_s).SetAsString(registrationId);
    proc.ParamByName(u"V_SFZDZD"_s).SetAsInteger(automaticDiagnosis ? 1 : 0);
    try {
        proc.ExecProc();
    } catch (const DbError& e) {
        // A lost connection is no verdict on the registration, so it goes on as an exception
        // instead of looking like a refusal.
        if (IsConnectionLost(e))
            throw;
        return {true, e.Message(), e.ErrorDetail()};
    }
    if (proc.ParamByName(u"V_RETURN"_s).AsInteger() != 0)
        return {true, {}, proc.ParamByName(u"V_ERROR0"_s).AsString()};
    return {};
}

QString CallTcmFeeOrder(const TTcmFeeCall& call)
{
    StoredProc p(u"SP_YS_JCSQWH_SF"_s, HisDatabase());
    // PYJDJH0 carries the order number both in and out. An add (operation 2) sends it empty even
    // if OrderNo is filled; the other operations name the order they act on.
    p.ParamByName(u"PYJDJH0"_s).SetAsString(call.Operation == 2 ? QString() : call.OrderNo);
    p.ParamByName(u"PGHID00"_s).SetAsInteger(call.RegistrationId);
    p.ParamByName(u"PZDID00"_s).Clear();
    p.ParamByName(u"PZDMC00"_s).Clear();
    p.ParamByName(u"PZXMID0"_s).Clear();
    p.ParamByName(u"PMZZYBZ"_s).SetAsString(u"0"_s);
    p.ParamByName(u"PBRID00"_s).SetAsString(call.PatientId);
    p.ParamByName(u"PJZBZ00"_s).SetAsString(u"N"_s);
    p.ParamByName(u"PKDYS00"_s).SetAsString(call.DoctorNo);
    p.ParamByName(u"PKDKSBH"_s).SetAsString(call.Dept);
    p.ParamByName(u"PYJKSBH"_s).SetAsString(call.Dept);
    p.ParamByName(u"PSL0000"_s).SetAsInteger(1);
    p.ParamByName(u"PBZ0000"_s).Clear();
    p.ParamByName(u"POPFLAG"_s).SetAsInteger(call.Operation);
    p.ParamByName(u"PZLXMID"_s).SetAsString(call.Item);
    p.ParamByName(u"PCZY000"_s).SetAsInteger(CurOperatorNo);
    p.ParamByName(u"PSM0000"_s).Clear();
    // Kept or undone with the save or deletion it belongs to.
    p.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    p.ExecProc();
    return p.ParamByName(u"PYJDJH0"_s).AsString();
}

TCheckRefusal ChargeTcmFeeOrder(const QString& orderNo, const QString& badgeNo, const QString& dept)
{
    // Stands outside the try block so that the handler can still roll it back. The commit is
    // inside, so a commit that fails is also rolled back and refused.
    Transaction tx;
    try {
        StoredProc p(u"SP_YJ_YWZX00"_s, HisDatabase());
        p.ParamByName(u"PYJDJH0"_s).SetAsString(orderNo);
        p.ParamByName(u"PXKH000"_s).SetAsString(badgeNo);
        p.ParamByName(u"PZXKS00"_s).SetAsString(dept);
        p.ParamByName(u"PZXSL00"_s).SetAsInteger(1);
        p.ParamByName(u"PZLXMID"_s).Clear();
        p.ParamByName(u"PZXMBZ"_s).SetAsInteger(0);
        p.ExecProc();
        // The charge is kept at once: nothing later in the save would commit it.
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        // The rollback comes before the connection test, so it is attempted for both kinds of
        // failure.
        tx.Rollback(u"RollBack"_sql);
        if (IsConnectionLost(e))
            throw;
        return {true, e.Message(), e.ErrorDetail()};
    }
    return {};
}

// Every value of the line is passed as the text it holds, and the function's return value is read
// back as text from the parameter named Result, so no rounding happens here.
QString HerbalLineTotal(const THerbalLine& line)
{
    return KeepingNothing([&] {
        StoredProc f(u"SF_YS_LYLJS0"_s);
        f.ParamByName(u"P_YPNM00"_s).SetAsString(line.Drug);
        f.ParamByName(u"P_MCSL00"_s).SetAsString(line.Dose);
        f.ParamByName(u"P_Z2J000"_s).SetAsString(line.Factor);
        f.ParamByName(u"P_PCID00"_s).SetAsString(line.FrequencyId);
        f.ParamByName(u"P_ZQS000"_s).SetAsString(line.DoseCount);
        f.ParamByName(u"P_BRID00"_s).SetAsString(line.PatientId);
        f.ParamByName(u"P_SFTSBZ"_s).SetAsString(u"N"_s);
        f.ParamByName(u"P_F2J000"_s).SetAsInteger(1);
        f.ParamByName(u"P_GHID00"_s).SetAsString(line.RegistrationId);
        f.ExecProc();
        return f.ParamByName(u"Result"_s).AsString();
    });
}
