/*
 * Places a return against a dispensed prescription and withdraws one again, each through a stored
 * procedure in a transaction of its own. Placing first stores the quantities on the source's
 * lines, then runs the procedure on that source number, all before one commit. Both functions
 * answer with a TReturnOutcome: Done after the commit, or the database's message when refused. A
 * lost connection is thrown on to the caller instead.
 */
#include "uReturnOrder.h"

#include "Database.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

using namespace Qt::StringLiterals;

namespace {

// Result keeps its initial value here; only the paths past a commit set Done.
TReturnOutcome RefusedWith(const DbError& e)
{
    TReturnOutcome out;
    out.Message = e.Message();
    return out;
}

} // namespace

TReturnOutcome PlaceReturnOrder(const TReturnOrder& order)
{
    TReturnOutcome out;
    try {
        Transaction tx;
        // The row lock makes a second order on the same prescription wait until this transaction
        // ends, so their line updates cannot interleave.
        HisDatabase()->Execute(
            u"select CFLSH0 from YF_MZCF00 where CFLSH0 = :CFLSH0 for update"_sql, {{u"CFLSH0"_s, order.Source}});
        // The source's own lines only: an id of another prescription changes nothing.
        for (const TReturnLine& line : order.Lines)
            HisDatabase()->Execute(
                u"update YF_MZCFMX set BCCXSL = :BCCXSL where CFID00 = :CFID00 and CFLSH0 = :CFLSH0"_sql,
                {{u"BCCXSL"_s, line.Quantity}, {u"CFID00"_s, line.LineId}, {u"CFLSH0"_s, order.Source}});
        StoredProc proc(u"SP_YF_MZCFTY"_s, HisDatabase());
        proc.ParamByName(u"P_CFLSH0"_s).SetValue(order.Source);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(order.OrderedBy);
        proc.ParamByName(u"P_FHRBH0"_s).SetValue(order.Checker);
        // Null and empty differ here: an empty, non-null returner is still passed, only a null one
        // leaves the parameter unset.
        if (!order.NamedReturner.isNull())
            proc.ParamByName(u"P_TYRBH0"_s).SetValue(order.NamedReturner);
        if (!order.Completes.isEmpty())
            proc.ParamByName(u"P_CLBZ00"_s).SetValue(order.Completes);
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ExecProc();
        out.ReturnNo = proc.ParamByName(u"P_RET_CFLSH0"_s).AsString();
        // The reason goes to the source's header, not the new return's; an empty one that is
        // present still overwrites.
        if (order.Reason)
            HisDatabase()->Execute(u"update YF_MZCF00 set THYY00 = :THYY00 where CFLSH0 = :CFLSH0"_sql,
                {{u"THYY00"_s, *order.Reason}, {u"CFLSH0"_s, order.Source}});
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return RefusedWith(e);
    }
    out.Result = TReturnOutcome::Done;
    return out;
}

TReturnOutcome WithdrawWaitingReturn(const QString& returnNo)
{
    try {
        Transaction tx;
        StoredProc proc(u"SP_YF_MZCFCXTY"_s, HisDatabase());
        proc.ParamByName(u"P_CFLSH0"_s).SetValue(returnNo);
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(PharmacyDeptNo);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(CurOperatorNo);
        proc.ExecProc();
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        return RefusedWith(e);
    }
    TReturnOutcome out;
    out.Result = TReturnOutcome::Done;
    return out;
}
