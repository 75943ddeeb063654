/*
 * Hands prescriptions to a department under one collection number and prints the slips for it.
 * IdentifyDeptCollector supplies the staff number of the person collecting, the Collect functions
 * each write inside one transaction and return the number, and PrintDeptCollectionSlips finds the
 * prescriptions by it. RollBackCollection handles an exception from such a step. Pharmacy,
 * operator and process number come from the module globals, which must be set beforehand.
 */
#include "uDeptCollection.h"

#include "Database.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOutpatientDispensing.h"
#include "uPrescriptionTextSlips.h"
#include "uStoreDocPrint.h"
#include "uWardDeposits.h"
#include "ufrmMessage.h"

using namespace Qt::StringLiterals;

// True with staffNo -1 and an empty name means that no check is required and the collection may go
// on without a named collector. The check runs only when YF_SFXYLYRQR is 'Y', its default, and
// YF_ZJKFDDDYGS is not '6'.
bool IdentifyDeptCollector(const QString& deptNo, int& staffNo, QString& name)
{
    staffNo = -1;
    name.clear();
    if (GetSysParam(u"YF_SFXYLYRQR"_s, u"Y"_s) != u"Y"_s || GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"6"_s)
        return true;
    return VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, deptNo, staffNo, name);
}

// A lost connection is handled first, because undoing work would need that connection. SilentAbort
// is tested only after the undo: its message was already shown, but its open work must still go.
void RollBackCollection(const QString& prefix, const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error); db && IsConnectionLost(*db)) {
        ShowConnectionLost(*db);
        return;
    }
    // A caller whose transaction object went out of scope has nothing open any more; one that wrote
    // without one has its work undone here.
    UndoWorkLeftOpen();
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const auto* db = dynamic_cast<const DbError*>(&error);
    const QString message = db ? db->Message() : QString::fromUtf8(error.what());
    ShowErrorDetail(prefix + ExtractUserMessage(message), message);
}

void PrintDeptCollectionSlips(
    const QString& collectionNo, const QString& deptNo, int tabIndex, const QString& collectorName)
{
    // The question appears only when the user setting is 'Y'. Otherwise the prescriptions are
    // printed without asking.
    if (GetUserParam(u"YF_PrintZYCFTS"_s, u"N"_s) != u"Y"_s || ConfirmYesNo(u"是否打印处方?"_s, 3))
        PrintDeptPrescriptionCollection(collectionNo, deptNo, {}, {}, {}, false);
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"1"_s)
        return;
    // distinct keeps a prescription that fills several rows of the view from being printed several
    // times.
    auto slips = OpenNewQuery(u"select distinct CFLSH0,MZZY00 from VW_YF_KSCFLY where LYDH00=:LYDH00"
                              " and YFBMBH=:YFBMBH and CFXZ00='1' and KDKS00=:KDKS00 order by CFLSH0"_sql,
        {{u"LYDH00"_s, collectionNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"KDKS00"_s, deptNo}});
    const QString narcotic = QString::number(tabIndex);
    for (; !slips->Eof(); slips->Next()) {
        const QString number = slips->FieldByName(u"CFLSH0"_s).AsString();
        // '0' stands for outpatient, the same coding that CollectListedPrescriptions passes as
        // P-side value as_MZZY00.
        if (slips->FieldByName(u"MZZY00"_s).AsString() != u"0"_s)
            PrintInpatientPrescriptionText(number, narcotic, u"0"_s, u"0"_s, collectorName);
        else
            PrintOutpatientPrescriptionOnForm(number, narcotic, u"0"_s, u"0"_s);
    }
}

TCollectionDone CollectOutpatientPrescriptions(const TOutpatientCollection& collection)
{
    TCollectionDone done;
    // The number is drawn before the list is read, so one is returned even when no prescription
    // matches. Collected tells the caller how many were taken.
    auto number = OpenNewQuery(u"select nextval('SQ_YF_ZYCF00_LYDH00') LYDH00 from dual"_sql);
    done.Number = number->FieldByName(u"LYDH00"_s).AsString();
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KS"_s, collection.DeptNo}};
    Sql dates;
    // From alone decides whether there is a date limit, and To is ignored when From is empty.
    if (!collection.From.isEmpty()) {
        params.insert(u"QSRQ00"_s, collection.From);
        params.insert(u"SSRQ00"_s, collection.To);
        dates = u" and SRRQ00 between :QSRQ00 and :SSRQ00 "_sql;
    }
    // LYKS00 takes precedence, and GHKS00 counts only when it is null. A prescription with LYKS00
    // 12 and GHKS00 30 is collected by department 12, not by 30.
    auto prescriptions = OpenNewQuery(u" select CFLSH0 from YF_MZCF00 where FYRQ00='20991231' "
                                      " and   CFZT00='1' and SFKSLY='Y' "
                                      " and YFBMBH=:YFBMBH"_sql
            + (collection.Narcotic ? u" and CFXZ00<>'0' "_sql : u" and CFXZ00='0' "_sql)
            + u" and ((LYKS00 is null and GHKS00=:KS) or (LYKS00 is not null and LYKS00=:KS))"_sql + dates
            + u" order by CFLSH0"_sql,
        params);
    // Every prescription of the collection or none: a failure rolls back the whole transaction.
    Transaction tx(Transaction::Kind::Whole);
    StoredProc proc(u"SP_YF_MZCFCL"_s, HisDatabase());
    for (; !prescriptions->Eof(); prescriptions->Next()) {
        // One procedure object serves all rows, so the previous prescription's parameters are
        // cleared before each call.
        proc.ClearParams();
        proc.ParamByName(u"P_CFLSH0"_s).SetAsString(prescriptions->FieldByName(u"CFLSH0"_s).AsString());
        proc.ParamByName(u"P_CFJSZT"_s).SetAsString(u"2"_s);
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"P_DJH000"_s).SetValue(0);
        proc.ParamByName(u"P_LYDH00"_s).SetAsString(done.Number);
        proc.ExecProc();
        ++done.Collected;
    }
    // The rows are found by the collection number passed to the procedure, so this must follow the
    // loop. The -1 of an unidentified collector leaves LYR000 alone.
    if (collection.Collector >= 0)
        ExecSQLOnNewQuery(u"update YF_MZCF00 set LYR000=:LYR000 where LYDH00=:LYDH00"_sql,
            {{u"LYR000"_s, collection.Collector}, {u"LYDH00"_s, done.Number}});
    tx.Commit();
    return done;
}

namespace {

// The deposit document of the drugs left at the department, confirmed at once; nothing without one.
void WriteDeposits(const QList<TCollectedDrug>& drugs, const QString& deptNo)
{
    TConfirmedDeposit deposit {PharmacyDeptNo, deptNo, CurOperatorNo, {}};
    for (const TCollectedDrug& drug : drugs) {
        if (drug.Deposit <= 0)
            continue;
        // The last value is the deposit times the factor: 3 with a factor of 12 gives 36.
        deposit.Lines << TDepositLine {drug.DrugId, drug.Name, drug.Strength, drug.Unit, drug.Factor, drug.Price,
            drug.Deposit, drug.Deposit * drug.Factor.toDouble()};
    }
    if (!deposit.Lines.isEmpty())
        WriteConfirmedDeposit(deposit, HisDatabase());
}

} // namespace

// The chosen drugs reach the procedure through YF_KSCFLY_TEMP, keyed by the process number, so
// they must be written before ExecProc. Deposits, work rows and collection share one transaction
// and are kept or lost together.
QString CollectDeptPrescriptions(const TDeptPrescriptionCollection& collection)
{
    const QVariantMap workList {{u"SYSID0"_s, CurProcessIdNo}};
    // One collection or none, without a savepoint per written row.
    Transaction tx(Transaction::Kind::Whole);
    // Rows another collection of this process left behind never count.
    ExecSQLOnNewQuery(u"DELETE FROM YF_KSCFLY_TEMP WHERE SYSID0=:SYSID0"_sql, workList);
    WriteDeposits(collection.Drugs, collection.DeptNo);
    // Becomes true only when the system setting allows a partial collection and at least one drug
    // is chosen. Otherwise P_BFFYBZ is '0' and no choice is written.
    bool partial = false;
    if (GetSysParam(u"YF_KSCFLYSFYXBFFY"_s, u"N"_s) == u"Y"_s) {
        for (const TCollectedDrug& drug : collection.Drugs) {
            if (!drug.Chosen)
                continue;
            ExecSQLOnNewQuery(u"INSERT INTO YF_KSCFLY_TEMP (SYSID0,YPNM00) VALUES (:SYSID0,:YPNM00)"_sql,
                {{u"SYSID0"_s, CurProcessIdNo}, {u"YPNM00"_s, drug.DrugId}});
            partial = true;
        }
    }
    StoredProc proc(u"SP_YF_KSCFLY"_s, HisDatabase());
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ParamByName(u"P_KSBMBH"_s).SetAsString(collection.DeptNo);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"P_LYRBH0"_s).SetValue(collection.Collector);
    proc.ParamByName(u"P_CFXZ00"_s).SetAsString(collection.Narcotic ? u"1"_s : u"0"_s);
    proc.ParamByName(u"P_QSRQ00"_s).SetAsString(collection.From);
    proc.ParamByName(u"P_SSRQ00"_s).SetAsString(collection.To);
    proc.ParamByName(u"P_YSGZH0"_s).SetAsString(collection.DoctorNo.isEmpty() ? u"0"_s : collection.DoctorNo);
    proc.ParamByName(u"P_BFFYBZ"_s).SetAsString(partial ? u"1"_s : u"0"_s);
    proc.ParamByName(u"P_SYSID0"_s).SetValue(CurProcessIdNo);
    proc.ExecProc();
    const QString collectionNo = proc.ParamByName(u"P_LYDH00"_s).AsString();
    // The work rows are removed before the commit, so this collection leaves none behind for the
    // next.
    ExecSQLOnNewQuery(u"DELETE FROM YF_KSCFLY_TEMP WHERE SYSID0=:SYSID0"_sql, workList);
    tx.Commit();
    return collectionNo;
}

// With an empty list the procedure is not called and an empty collection number is returned.
QString CollectListedPrescriptions(const QStringList& numbers, bool outpatient, const QString& deptNo, int collector)
{
    QString collectionNo;
    Transaction tx;
    if (!numbers.isEmpty()) {
        StoredProc proc(u"SP_YF_KSLYCFFY"_s, HisDatabase());
        proc.ParamByName(u"as_JYDH00"_s).SetAsString(QString());
        // Commas also enclose the whole list: A1 and A2 become ,A1,A2, so each number, the first
        // and last included, stands between two commas.
        proc.ParamByName(u"as_CFH000"_s).SetAsString(u","_s + numbers.join(u',') + u","_s);
        proc.ParamByName(u"ad_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ParamByName(u"ad_QLBMBH"_s).SetAsString(deptNo);
        proc.ParamByName(u"ad_CZY000"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"as_MZZY00"_s).SetAsString(outpatient ? u"0"_s : u"1"_s);
        proc.ParamByName(u"ad_LYRBH0"_s).SetValue(collector);
        proc.ExecProc();
        collectionNo = proc.ParamByName(u"as_LYDH00"_s).AsString();
    }
    tx.Commit(u"Commit"_sql);
    return collectionNo;
}
