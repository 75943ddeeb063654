/*
 * Carries a return through the database in two transactions of the same shape: one writes the
 * typed quantities and has a stored procedure make the return from them, the other has a second
 * procedure review a return by its number. Each commits only after its procedure has run, so an
 * exception on the way leaves the commit out.
 */
#include "uInpatientReturnOrders.h"

#include "Database.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

TInpatientReturnOutcome OrderInpatientReturn(const TInpatientReturnOrder& order, Database* db)
{
    db = db ? db : HisDatabase();
    Transaction tx(db);
    db->Execute(u"select CFLSH0 from YF_ZYCF00 where CFLSH0 = :CFLSH0 for update"_sql, {{u"CFLSH0"_s, order.Source}});
    for (const auto& [line, quantity] : order.Quantities)
        ExecuteOnOneRow(db, u"update YF_ZYCFMX set BCCXSL = :BCCXSL where CFID00 = :CFID00 and CFLSH0 = :CFLSH0"_sql,
            {{u"BCCXSL"_s, quantity}, {u"CFID00"_s, line}, {u"CFLSH0"_s, order.Source}});
    Query sum(u"SELECT sum(BCCXSL) BCCXSL FROM YF_ZYCFMX WHERE CFLSH0 = :CFLSH0"_sql, db);
    sum.ParamByName(u"CFLSH0"_s).SetAsString(order.Source);
    sum.Open();
    // The sum covers all lines of the prescription, with quantities stored earlier, not just the
    // ones written above. Returning here skips the commit, so those updates are not kept.
    if (sum.FieldByName(u"BCCXSL"_s).AsFloat() == 0 && order.ReturnedFrom.isEmpty())
        return {true, {}};
    StoredProc proc(u"SP_YF_ZYCFTY"_s, db);
    proc.ParamByName(u"P_CFLSH0"_s).SetValue(order.Source);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(order.OrderedBy);
    proc.ParamByName(u"P_FHRBH0"_s).SetValue(order.Checker);
    // A null returner leaves P_TYRBH0 unbound instead of passing a null.
    if (!order.NamedReturner.isNull())
        proc.ParamByName(u"P_TYRBH0"_s).SetValue(order.NamedReturner);
    proc.ParamByName(u"P_CLBZ00"_s).SetValue(order.ReviewFlag);
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ExecProc();
    const QString returnNo = proc.ParamByName(u"P_OUT_TCFLSH"_s).AsString();
    tx.Commit();
    return {false, returnNo};
}

void ReviewInpatientReturn(const QString& returnNo, int operatorNo, qint64 checker, Database* db)
{
    db = db ? db : HisDatabase();
    Transaction tx(db);
    StoredProc proc(u"SP_YF_ZYCFTYSH"_s, db);
    proc.ParamByName(u"P_CFLSH0"_s).SetValue(returnNo);
    proc.ParamByName(u"P_CZYBH0"_s).SetValue(operatorNo);
    proc.ParamByName(u"P_FHRBH0"_s).SetValue(checker);
    proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ExecProc();
    tx.Commit();
}
