/*
 * Carries borrowing slips of a pharmacy (CKLXBH '08') through their life: entry, review,
 * confirmation by the receiver, give-back to stock and conversion into a stock-out. The header row
 * holds the state that decides each step: CKZT00 goes from '0' while entered to the '1' a
 * give-back requires, HDRQ00 tells whether it was reviewed, LYR000 -1 that a receiver is awaited,
 * and JYSFGH 'N' that it is still unsettled. Confirmation and give-backs lock the header, check
 * it, run the database routines and commit once at the end. Procedures answer refusals through a
 * flag instead of raising, so each answer is tested and turned into a refused outcome, while
 * exceptions become failed outcomes.
 */
#include "uDeptBorrowing.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"
#include "uPubFunction.h"
#include "uStepOutcome.h"
#include "uStockOutBooking.h"

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Binds each map entry by name and reads the first column of the first row. An empty text is the
// answer for no row, which LockBorrowSlip hands on as "no such slip".
QString Value(const Sql& sql, const QVariantMap& params)
{
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Returns the number of rows touched; ReviewBorrowSlip depends on it to learn whether its
// conditional update found the slip.
int Exec(const Sql& sql, const QVariantMap& params)
{
    return DefaultDatabase()->Execute(sql, params);
}

// Refusals found by the checks in this code come from here; the overload below builds on it and
// also sets ByProcedure, so the two origins stay distinguishable.
TBorrowOutcome Refusal(const QString& message, const QString& detail = {})
{
    TBorrowOutcome outcome;
    outcome.Result = TBorrowOutcome::Refused;
    outcome.Message = message;
    outcome.Detail = detail;
    return outcome;
}

// A procedure's answer "0": its reason (the procedure's name when it gave none) and its detail.
TBorrowOutcome Refusal(const TSpResult& answer, const QString& procedure)
{
    TBorrowOutcome outcome = Refusal(
        answer.Message.trimmed().isEmpty() ? answer.Reason(u"过程 "_s + procedure + u" 执行失败"_s) : answer.Message,
        answer.Detail);
    outcome.ByProcedure = true;
    return outcome;
}

TBorrowOutcome FailureOf(const std::exception& e)
{
    return FailedOutcome<TBorrowOutcome>(e);
}

// A lost connection is the frame's to report, once.
void RethrowLost(const std::exception& e)
{
    // The bare throw passes on the exception being handled, so this may be called only from inside
    // a catch block. The pointer cast gives null for anything that is not a DbError, and those
    // return to the caller to become a failed outcome.
    if (const auto* db = dynamic_cast<const DbError*>(&e); db && IsConnectionLost(*db))
        throw;
}

// Runs work in a transaction of kind: work commits, or answers false with the refusal in outcome (the
// transaction then rolls back as work left it). A failure rolls back and becomes the outcome.
TBorrowOutcome InTransaction(
    Transaction::Kind kind, const std::function<bool(Transaction& tx, TBorrowOutcome& outcome)>& work)
{
    TBorrowOutcome outcome;
    // Declared outside the try so that the catch block can still roll it back. The commit is made
    // inside work, so a commit the database refuses ends in the same catch as a failing statement.
    Transaction tx(kind);
    try {
        if (!work(tx, outcome))
            return outcome;
    } catch (const std::exception& e) {
        // Comes before the rollback: on a lost connection there is nothing left to send a rollback
        // to, and the exception leaves unchanged.
        RethrowLost(e);
        tx.Rollback(u"RollBack"_sql);
        return FailureOf(e);
    }
    // Reached only when work returned true, so work needs to fill in just the number. A refusal
    // returns earlier with the result that work assigned.
    outcome.Result = TBorrowOutcome::Done;
    return outcome;
}

// Day and time of a booking come from the server, so workstations with differing clocks still
// stamp documents alike.
QString ServerDay()
{
    return GetServerDateText(u"YYYYMMDD"_s);
}

QString ServerTime()
{
    return GetServerDateText(u"HH24:MI:SS"_s);
}

// Runs a give-back routine of the database; the stock-in it wrote (to confirm), empty when none.
QString GiveBackByRoutine(const QString& routine, const QVariantMap& params)
{
    // The keys of params must be the routine's own parameter names. P_RKDH00 carries the answer:
    // it is bound empty before the call and read back after it.
    StoredProc proc(routine);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        proc.ParamByName(it.key()).SetValue(it.value());
    proc.ParamByName(u"P_RKDH00"_s).SetAsString({});
    proc.ExecProc();
    return proc.ParamByName(u"P_RKDH00"_s).AsString().trimmed();
}

TSpResult ConfirmStockIn(const QString& number, int operatorNo, int deptNo)
{
    // Does not commit here. The callers commit after the remaining steps, so the stock-in and its
    // confirmation stand or fall together.
    return AuditStockInDoc(
        number, ServerDay(), ServerTime(), QString::number(operatorNo), QString::number(deptNo), u"N"_s);
}

// The hold release of a line (a slip whose stock was held) and the department's account; both answer
// through the flag.
TSpResult ReleaseHold(const QVariantMap& line, double quantity, int operatorNo, int deptNo)
{
    // The quantity counts in the line's own unit: CKDW00 and its factor ZHL000 go along with it,
    // and the line key YPCKPC is passed as the source document. Pcommit 'N' leaves the transaction
    // to the caller, which must roll back if the answer is a failure.
    StoredProc proc(u"SP_YF_KCYKMX"_s);
    proc.ParamByName(u"POPFLAG"_s).SetAsInteger(1);
    proc.ParamByName(u"Plydjh0"_s).SetAsString(line.value(u"YPCKPC"_s).toString());
    proc.ParamByName(u"Pmzzybz"_s).SetAsString(u"0"_s);
    proc.ParamByName(u"Pyfbmbh"_s).SetValue(line.value(u"YFBMBH"_s));
    proc.ParamByName(u"Pypnm00"_s).SetValue(line.value(u"YPNM00"_s));
    proc.ParamByName(u"Pcksl00"_s).SetAsFloat(quantity);
    proc.ParamByName(u"Pcfdw00"_s).SetValue(line.value(u"CKDW00"_s));
    proc.ParamByName(u"Pzhl000"_s).SetValue(line.value(u"ZHL000"_s));
    proc.ParamByName(u"Pczy000"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"Pczyks0"_s).SetAsInteger(deptNo);
    proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
    proc.ParamByName(u"Pykrkpc"_s).SetValue(line.value(u"YKRKPC"_s));
    proc.ParamByName(u"Pdjlx00"_s).SetAsString(u"3"_s);
    proc.ExecProc();
    return SpResultOf(proc);
}

TSpResult BookDepartment(const QVariantMap& line, double quantity, int operatorNo, int deptNo)
{
    // Takes the same line key, unit and factor as ReleaseHold, but adds the borrowing department
    // and the retail price. It does not commit either.
    StoredProc proc(u"SP_YF_KSJYMX"_s);
    proc.ParamByName(u"Popflag"_s).SetAsInteger(4);
    proc.ParamByName(u"Pdjlx00"_s).SetAsString(u"5"_s);
    proc.ParamByName(u"Plydjh0"_s).SetAsString(line.value(u"YPCKPC"_s).toString());
    proc.ParamByName(u"Pyfbmbh"_s).SetValue(line.value(u"YFBMBH"_s));
    proc.ParamByName(u"Pksbmbh"_s).SetValue(line.value(u"CKBMBH"_s));
    proc.ParamByName(u"Pypnm00"_s).SetValue(line.value(u"YPNM00"_s));
    proc.ParamByName(u"Pcksl00"_s).SetAsFloat(quantity);
    proc.ParamByName(u"Pcfdw00"_s).SetValue(line.value(u"CKDW00"_s));
    proc.ParamByName(u"Pzhl000"_s).SetValue(line.value(u"ZHL000"_s));
    proc.ParamByName(u"Plsdj00"_s).SetValue(line.value(u"LSDJ00"_s));
    proc.ParamByName(u"Pczy000"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"Pczyks0"_s).SetAsInteger(deptNo);
    proc.ParamByName(u"Pcommit"_s).SetAsString(u"N"_s);
    proc.ExecProc();
    return SpResultOf(proc);
}

// The line with its slip's pharmacy, department and hold, for the two procedures above.
QVariantMap LineOf(Query& q)
{
    // Copies the values out as text, so they no longer depend on the query or on later changes to
    // the row. Every name must be a column of kLinesOfSlip. The quantity is left out because the
    // callers choose it themselves.
    QVariantMap line;
    for (const QString& name : {u"YPCKPC"_s, u"YFBMBH"_s, u"CKBMBH"_s, u"YPNM00"_s, u"CKDW00"_s, u"ZHL000"_s,
             u"LSDJ00"_s, u"YKRKPC"_s, u"JYSFYK"_s, u"YPMC00"_s})
        line.insert(name, q.FieldByName(name).AsString());
    return line;
}

// Runs the two procedures a give-back of a line owes; false with the refusal in outcome.
bool SettleLineAccounts(const QVariantMap& line, double quantity, int operatorNo, int deptNo, TBorrowOutcome& outcome)
{
    // The two steps are independent. A slip with a hold borrowed by a department runs both, a
    // personal one without a hold runs neither and still succeeds.
    if (line.value(u"JYSFYK"_s).toString() == u"1"_s) {
        const TSpResult hold = ReleaseHold(line, quantity, operatorNo, deptNo);
        if (hold.Failed()) {
            outcome = Refusal(hold, u"SP_YF_KCYKMX"_s);
            return false;
        }
    }
    // Personal borrowing stands under a fixed number in place of a department, so there is no
    // department account to book. If this second step is refused the hold may already be released,
    // which is why a false answer obliges the caller to roll back.
    if (line.value(u"CKBMBH"_s).toString() != QString::number(kPersonalBorrowing)) {
        const TSpResult account = BookDepartment(line, quantity, operatorNo, deptNo);
        if (account.Failed()) {
            outcome = Refusal(account, u"SP_YF_KSJYMX"_s);
            return false;
        }
    }
    return true;
}

// Has no condition of its own: each user appends a where clause on the aliases X (line) and D
// (header). A missing rest JYSYSL reads as 0, so such a line has nothing left to give back.
const Sql kLinesOfSlip = u"select X.YPCKPC,X.YPNM00,X.YPMC00,X.CKDW00,X.ZHL000,X.LSDJ00,X.YKRKPC,X.CKSL00,"
                         u"nvl(X.JYSYSL,0) JYSYSL,D.YFBMBH,D.CKBMBH,D.JYSFYK"
                         u" from YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00=X.CKDH00"_sql;

} // namespace

QString BorrowLineAmount(
    const QString& stockUnitPrice, const QString& quantity, const QString& factor, const QString& stockFactor)
{
    // A stock factor that is blank, not a number, zero or negative gives an empty text rather than
    // a division by zero. Unreadable text in the other fields counts as 0 and gives "0.00".
    bool ok = false;
    const double stock = stockFactor.trimmed().toDouble(&ok);
    if (!ok || stock <= 0)
        return {};
    // Converts the line's unit to stock units before pricing. With factor 2, stock factor 24,
    // quantity 3 and a price of 12 per stock unit: 2 / 24 * 3 * 12 = 3.00.
    const double value
        = factor.trimmed().toDouble() / stock * quantity.trimmed().toDouble() * stockUnitPrice.trimmed().toDouble();
    // nearbyint rounds an exact half to the even neighbour by default, so the small addend lifts
    // halves upward. An amount of 0.125 becomes 12.5 and then 12.50005, which rounds to 13 and
    // gives 0.13; without it the result would be 0.12.
    return QString::number(std::nearbyint(value * 100 + 0.0000499) / 100, 'f', 2);
}

// Returns the state and keeps the row locked until the transaction ends, so the caller must have
// opened one first. Empty means there is no borrowing slip of that number in this pharmacy,
// including when the number belongs to another one.
QString LockBorrowSlip(const QString& number, qint64 pharmacy)
{
    return Value(u"select CKZT00 from YF_YPCKD0 where CKDH00=:CKDH00 and YFBMBH=:YFBMBH and CKLXBH='08'"
                 u" for update"_sql,
        {{u"CKDH00"_s, number}, {u"YFBMBH"_s, pharmacy}});
}

TBorrowDelete DeleteEnteredBorrowSlip(const QString& number, qint64 pharmacy)
{
    // Opened before the lock, so the state tested below cannot change until the deletion is
    // committed. Both early returns leave before anything is written. Database failures are not
    // turned into an outcome here but reach the caller as exceptions.
    Transaction tx;
    const QString state = LockBorrowSlip(number, pharmacy);
    if (state.isEmpty())
        return TBorrowDelete::Gone;
    if (state != u"0"_s)
        return TBorrowDelete::Effective;
    DeleteStockOutDocument(number);
    tx.Commit(u"commit"_sql);
    return TBorrowDelete::Deleted;
}

TBorrowOutcome ReviewBorrowSlip(const QString& number, int reviewerNo)
{
    // The conditions sit in the update itself, so testing and changing are one step and need no
    // lock beforehand. Setting LYR000 to -1 marks the slip as waiting for its receiver, which
    // ConfirmBorrowSlip requires in the two-step procedure.
    return InTransaction(Transaction::Kind::PerStatement, [&](Transaction& tx, TBorrowOutcome& outcome) {
        // Only while entered and unreviewed: a slip reviewed by another workstation meanwhile is refused.
        const int rows = Exec(u"UPDATE YF_YPCKD0 set HDR000=:HDR000,JYSFYK='0',HDRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                              u"HDSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS'),LYR000=-1 WHERE CKDH00=:CKDH00 AND CKLXBH='08'"
                              u" AND CKZT00='0' AND nvl(HDRQ00,'20991231')='20991231'"_sql,
            {{u"HDR000"_s, reviewerNo}, {u"CKDH00"_s, number}});
        if (rows != 1) {
            outcome = Refusal(QString::fromUtf16(kBorrowSlipReviewed));
            return false;
        }
        tx.Commit(u"Commit"_sql);
        outcome.Number = number;
        return true;
    });
}

TBorrowOutcome ConfirmBorrowSlip(const TBorrowConfirm& c)
{
    return InTransaction(Transaction::Kind::PerStatement, [&](Transaction& tx, TBorrowOutcome& outcome) {
        // The lock makes a second confirmation wait until the first has ended; it then reads the
        // changed header and is refused.
        Query head(u"select CKZT00,nvl(HDRQ00,'20991231') HDRQ00,LYR000 from YF_YPCKD0"
                   u" where CKDH00=:CKDH00 and CKLXBH='08' for update"_sql);
        head.ParamByName(u"CKDH00"_s).SetAsString(c.Number);
        head.Open();
        if (head.IsEmpty()) {
            outcome = Refusal(QString::fromUtf16(kBorrowSlipGone));
            return false;
        }
        const QString state = head.FieldByName(u"CKZT00"_s).AsString();
        // The date 20991231, or none, stands for "not reviewed". A slip from ReviewBorrowSlip has
        // a real date and LYR000 -1, so it passes the two-step check; once confirmed, LYR000 holds
        // the receiver and the same check fails.
        const bool reviewed = head.FieldByName(u"HDRQ00"_s).AsString() != u"20991231"_s;
        const bool waiting = head.FieldByName(u"LYR000"_s).AsString() == u"-1"_s;
        // The slip must still be where the list showed it; a receipt is confirmed once.
        const bool ready = c.OneStep ? state == u"0"_s && !reviewed : reviewed && waiting;
        if (!ready) {
            outcome = Refusal(u"单据已经确认过，请重新查询！"_s);
            return false;
        }
        const QVariantMap params {{u"LYR000"_s, c.ReceiverNo}, {u"CKDH00"_s, c.Number}};
        // In one step the receiver is also entered as reviewer, since both fields take the same
        // parameter; otherwise the reviewer already recorded stays untouched.
        if (c.OneStep)
            Exec(u"UPDATE YF_YPCKD0 set HDR000=:LYR000,JYSFYK='0',HDRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                 u"HDSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS'),LYR000=:LYR000,LYQRRQ=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                 u"LYQRSJ=TO_CHAR(SYSDATE,'HH24:MI:SS') WHERE CKDH00=:CKDH00"_sql,
                params);
        else
            Exec(u"UPDATE YF_YPCKD0 SET LYR000=:LYR000,LYQRRQ=TO_CHAR(SYSDATE,'YYYYMMDD'),"
                 u"LYQRSJ=TO_CHAR(SYSDATE,'HH24:MI:SS') WHERE CKDH00=:CKDH00"_sql,
                params);
        // Stock is booked out only while the slip is still in '0'. A one-step confirmation always
        // comes through here, because its check above demands that state.
        if (state == u"0"_s) {
            const TSpResult audit = AuditStockOutDoc(
                c.Number, ServerDay(), ServerTime(), QString::number(c.OperatorNo), QString::number(c.DeptNo), u"N"_s);
            if (audit.Failed()) {
                // The header was already updated and the procedure reports by its flag without
                // raising, so the update has to be undone explicitly.
                tx.Rollback(u"RollBack"_sql);
                outcome = Refusal(audit, u"SP_YF_YPCKD0_AUDIT"_s);
                return false;
            }
        }
        tx.Commit(u"Commit"_sql);
        outcome.Number = c.Number;
        return true;
    });
}

TBorrowOutcome GiveBackLine(const TLineGiveBack& g)
{
    return InTransaction(Transaction::Kind::PerStatement, [&](Transaction& tx, TBorrowOutcome& outcome) {
        // The slip first, then its line: every give-back of the slip waits for the one before it.
        Query head(u"select CKZT00,nvl(JYSFGH,'N') JYSFGH from YF_YPCKD0 where CKDH00=:CKDH00 and CKLXBH='08'"
                   u" for update"_sql);
        head.ParamByName(u"CKDH00"_s).SetAsString(g.Slip);
        head.Open();
        // The slip must have taken effect and not be settled yet; an entered slip, a settled one
        // and a missing one all get the same refusal.
        if (head.IsEmpty() || head.FieldByName(u"CKZT00"_s).AsString() != u"1"_s
            || head.FieldByName(u"JYSFGH"_s).AsString() != u"N"_s) {
            outcome = Refusal(QString::fromUtf16(kBorrowSlipGone));
            return false;
        }
        Query line(kLinesOfSlip + u" where X.CKDH00=:CKDH00 and X.YPCKPC=:YPCKPC for update of X"_sql);
        line.ParamByName(u"CKDH00"_s).SetAsString(g.Slip);
        line.ParamByName(u"YPCKPC"_s).SetAsString(g.Line);
        line.Open();
        if (line.IsEmpty()) {
            outcome = Refusal(QString::fromUtf16(kBorrowSlipGone));
            return false;
        }
        // The comparison allows 1e-9 for binary fractions: with a rest of 0.3, a request computed
        // as 0.1 + 0.2 is slightly larger yet accepted, while 0.31 is refused. Writing the lower
        // bound as a negated "greater than" also refuses a value that is not a number.
        const double rest = line.FieldByName(u"JYSYSL"_s).AsFloat();
        // The rest as it is now, not as the list showed it: one quantity is never given back twice.
        if (!(g.Quantity > 0) || g.Quantity > rest + 1e-9) {
            outcome = Refusal(QString::fromUtf16(kGiveBackOutOfRange));
            return false;
        }
        // Taken before the routine runs, so the hold and the account are settled with the line as
        // it stood when it was locked.
        const QVariantMap fields = LineOf(line);

        // The rest falls, the stock-in is written and the slip settled by the routine; the stock-in is
        // confirmed with it, so a refused confirmation leaves nothing behind.
        outcome.Number = GiveBackByRoutine(u"yf_borrow_give_back_line"_s,
            {{u"P_CKDH00"_s, g.Slip}, {u"P_YPCKPC"_s, g.Line}, {u"P_QTY"_s, g.Quantity},
                {u"P_RESTOCK"_s, g.Restock ? u"Y"_s : u"N"_s}, {u"P_CZY000"_s, g.OperatorNo}});
        // Without restocking there is no stock-in to confirm, but the hold and the department's
        // account below are settled all the same.
        if (g.Restock) {
            const TSpResult audit = ConfirmStockIn(outcome.Number, g.OperatorNo, g.DeptNo);
            if (audit.Failed()) {
                tx.Rollback(u"RollBack"_sql);
                outcome = Refusal(audit, u"SP_YF_YPRKD0_AUDIT"_s);
                return false;
            }
        }
        // The helper fills in the refusal but does not roll back. By now the routine has reduced
        // the rest and the stock-in may be confirmed, so all of it is undone here.
        if (!SettleLineAccounts(fields, g.Quantity, g.OperatorNo, g.DeptNo, outcome)) {
            tx.Rollback(u"RollBack"_sql);
            return false;
        }
        tx.Commit(u"commit"_sql);
        return true;
    });
}

TBorrowOutcome ConvertBorrowing(
    const QString& slip, const QString& lines, const QString& stockOutNo, int operatorNo, int deptNo)
{
    TBorrowOutcome outcome;
    Transaction tx;
    // A copy, because the call takes the number by reference and the number reported at the end is
    // read from it.
    QString number = stockOutNo;
    const TSpResult result = ConvertBorrowToStockOut(
        slip, u"0"_s, lines, QString::number(operatorNo), QString::number(deptNo), u"N"_s, number);
    if (result.Failed()) {
        tx.Rollback(u"RollBack"_sql);
        return Refusal(result, u"SP_YF_JYDZCKD"_s);
    }
    // Only the commit is guarded: a refusal there becomes a failed outcome, while an exception
    // from the conversion call itself would go on to the caller.
    try {
        tx.Commit(u"commit"_sql);
    } catch (const std::exception& e) {
        RethrowLost(e);
        return FailureOf(e);
    }
    outcome.Result = TBorrowOutcome::Done;
    outcome.Number = number.trimmed();
    return outcome;
}

TSlipGiveBackRun::TSlipGiveBackRun(const Settings& settings)
    : settings_(settings)
{ }

TBorrowOutcome TSlipGiveBackRun::Run(const QStringList& slips)
{
    // All slips share one transaction. If the second of three is refused, the first is undone as
    // well and the third is never tried.
    return InTransaction(Transaction::Kind::Whole, [&](Transaction& tx, TBorrowOutcome& outcome) {
        QStringList stockIns;
        for (const QString& slip : slips) {
            if (!GiveBackOne(slip, outcome)) {
                tx.Rollback(u"RollBack"_sql);
                return false;
            }
            // GiveBackOne leaves its stock-in number in the shared outcome, where the next slip
            // overwrites it, so it is collected at once. The joined text has one entry per slip in
            // the order given.
            stockIns << outcome.Number;
        }
        tx.Commit(u"Commit"_sql);
        outcome.Number = stockIns.join(u',');
        return true;
    });
}

// Works inside the transaction of Run and neither commits nor rolls back; on false the outcome
// holds the refusal and Run undoes everything.
bool TSlipGiveBackRun::GiveBackOne(const QString& slip, TBorrowOutcome& outcome)
{
    // Settled only once: a slip given back or converted by another workstation meanwhile is refused.
    Query head(u"select CKZT00,nvl(JYSFGH,'N') JYSFGH from YF_YPCKD0 where CKDH00=:CKDH00 and YFBMBH=:YFBMBH"
               u" and CKLXBH='08' for update"_sql);
    head.ParamByName(u"CKDH00"_s).SetAsString(slip);
    head.ParamByName(u"YFBMBH"_s).SetAsInteger(settings_.Pharmacy);
    head.Open();
    if (head.IsEmpty() || head.FieldByName(u"CKZT00"_s).AsString() != u"1"_s
        || head.FieldByName(u"JYSFGH"_s).AsString() != u"N"_s) {
        outcome = Refusal(QString::fromUtf16(kBorrowSlipGone), slip);
        return false;
    }
    // The stock-in of what the slip still has out and the settled slip, in one step of the database.
    outcome.Number = GiveBackByRoutine(u"yf_borrow_give_back_slip"_s,
        {{u"P_CKDH00"_s, slip}, {u"P_YFBMBH"_s, settings_.Pharmacy},
            {u"P_RESTOCK"_s, settings_.Restock ? u"Y"_s : u"N"_s}, {u"P_CZY000"_s, settings_.OperatorNo}});
    if (settings_.Restock) {
        const TSpResult audit = ConfirmStockIn(outcome.Number, settings_.OperatorNo, settings_.DeptNo);
        if (audit.Failed()) {
            outcome = Refusal(audit, u"SP_YF_YPRKD0_AUDIT"_s);
            return false;
        }
    }
    Query lines(kLinesOfSlip + u" where X.CKDH00=:CKDH00 order by X.YPCKPC"_sql);
    lines.ParamByName(u"CKDH00"_s).SetAsString(slip);
    lines.Open();
    // Stops at the first refused line. Accounts already settled for earlier lines are undone by
    // the rollback in Run.
    for (; !lines.Eof(); lines.Next()) {
        const double quantity = lines.FieldByName(settings_.Restock ? u"JYSYSL"_s : u"CKSL00"_s).AsFloat();
        if (!SettleLineAccounts(LineOf(lines), quantity, settings_.OperatorNo, settings_.DeptNo, outcome))
            return false;
    }
    return true;
}

TBorrowOutcome GiveBackSummary(
    qint64 pharmacy, const QString& dept, const QStringList& drugs, int operatorNo, int deptNo)
{
    return InTransaction(Transaction::Kind::Whole, [&](Transaction& tx, TBorrowOutcome& outcome) {
        const QVariantMap open {{u"YFBMBH"_s, pharmacy}, {u"CKBMBH"_s, dept}};
        // The department's open slips are locked first, so two summaries give back one rest once.
        Query lock(u"select CKDH00 from YF_YPCKD0 where YFBMBH=:YFBMBH and CKBMBH=:CKBMBH and CKZT00='1'"
                   u" and CKLXBH='08' and nvl(JYSFGH,'N')='N' and KSHYDH is null order by CKDH00 for update"_sql);
        // Locking in slip number order makes two overlapping summaries queue behind each other
        // instead of each holding a slip the other needs.
        lock.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
        lock.ParamByName(u"CKBMBH"_s).SetAsString(dept);
        lock.Open();
        const Sql openLines
            = u" from YF_YPCKMX X join YF_YPCKD0 D on D.CKDH00=X.CKDH00 where D.YFBMBH=:YFBMBH"
              u" and D.CKBMBH=:CKBMBH and D.CKZT00='1' and D.CKLXBH='08' and nvl(D.JYSFGH,'N')='N'"
              u" and D.KSHYDH is null and X.JYSYSL>0"
              u" and X.YPNM00=any(cast(string_to_array(cast(:DRUGS as varchar2),',') as numeric[]))"_sql;
        // The drugs travel as one text such as "12,34", which the statement splits into numbers,
        // so it stays the same however many were chosen.
        QVariantMap params = open;
        params.insert(u"DRUGS"_s, drugs.join(u','));
        // Counted after the lock, so rests given back by someone else meanwhile are no longer
        // included. With none left the summary is refused before the routine writes anything.
        if (Value(u"select count(*)"_sql + openLines, params) == u"0"_s) {
            outcome = Refusal(u"请先选择要归还的药品！"_s);
            return false;
        }
        // The stock-in of the rests, the rests moved to what the summary took and the settled slips, in one
        // step of the database.
        outcome.Number = GiveBackByRoutine(u"yf_borrow_give_back_summary"_s,
            {{u"P_YFBMBH"_s, pharmacy}, {u"P_CKBMBH"_s, dept}, {u"P_YPNM00"_s, drugs.join(u',')},
                {u"P_CZY000"_s, operatorNo}});
        const TSpResult audit = ConfirmStockIn(outcome.Number, operatorNo, deptNo);
        if (audit.Failed()) {
            tx.Rollback(u"RollBack"_sql);
            outcome = Refusal(audit, u"SP_YF_YPRKD0_AUDIT"_s);
            return false;
        }
        tx.Commit(u"Commit"_sql);
        return true;
    });
}

TBorrowOutcome ConvertSummary(
    qint64 pharmacy, const QString& dept, const QString& typeCode, const QStringList& borrowLines, int operatorNo)
{
    // Checked before a transaction is opened, so an empty selection never reaches the database.
    if (borrowLines.isEmpty())
        return Refusal(u"请选择要转出库的药品!"_s);
    return InTransaction(Transaction::Kind::PerStatement, [&](Transaction& tx, TBorrowOutcome& outcome) {
        StoredProc proc(u"SP_YF_JYHZZCKD"_s);
        proc.ParamByName(u"PYFBMBH"_s).SetValue(pharmacy);
        proc.ParamByName(u"PCKBMBH"_s).SetAsString(dept);
        proc.ParamByName(u"PCKLXBH"_s).SetAsString(typeCode);
        proc.ParamByName(u"PCKMXC0"_s).SetAsString(borrowLines.join(u','));
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(operatorNo);
        proc.ExecProc();
        // The flag is tested before the stock-out number is read, since the number is used only
        // after a successful conversion.
        const TSpResult result = SpResultOf(proc);
        if (result.Failed()) {
            tx.Rollback(u"RollBack"_sql);
            outcome = Refusal(result, u"SP_YF_JYHZZCKD"_s);
            return false;
        }
        outcome.Number = proc.ParamByName(u"PCKDH00"_s).AsString().trimmed();
        tx.Commit(u"Commit"_sql);
        return true;
    });
}

namespace {

// The window shows prices per stock unit; the table keeps them per the line's unit (4 decimals both ways).
const TDocumentLineSql kBorrowLineSql {
    u"insert into YF_YPCKMX (YPCKPC,CKDH00,YPNM00,YPMC00,YPGG00,CKDW00,ZHL000,CKSL00,GJDJ00,LSDJ00,PFDJ00,"
    u"BZ0000,SCPH00,YPSXRQ,YKRKPC,JYSYSL) values (SQ_YF_YPCKMX_YPCKPC.NEXTVAL,:CKDH00,:YPNM00,:YPMC00,:YPGG00,"
    u":CKDW00,:ZHL000,:CKSL00,"
    u"round(cast(:GJDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"round(cast(:LSDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u":PFDJ00,:BZ0000,:SCPH00,:YPSXRQ,nvl(cast(:YKRKPC as numeric),0),:CKSL00)"_sql,
    u"update YF_YPCKMX set CKDH00=:CKDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,CKDW00=:CKDW00,"
    u"ZHL000=:ZHL000,CKSL00=:CKSL00,"
    u"GJDJ00=round(cast(:GJDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"LSDJ00=round(cast(:LSDJ00 as numeric)*cast(:ZHL000 as numeric)/(select nullif(K2J000,0) from BM_YD0000"
    u" where YPNM00=cast(:YPNM00 as numeric)),4),"
    u"PFDJ00=:PFDJ00,BZ0000=:BZ0000,SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,YKRKPC=nvl(cast(:YKRKPC as numeric),0),"
    u"JYSYSL=:CKSL00 where YPCKPC=:OLD_YPCKPC and CKDH00=:CKDH00"_sql,
    u"delete from YF_YPCKMX where YPCKPC=:OLD_YPCKPC and CKDH00=:CKDH00"_sql};

// The statement must take the number as DH and return the line key as its first column.
QStringList StoredLineKeys(const Sql& sql, const QString& number)
{
    Query q(sql);
    q.ParamByName(u"DH"_s).SetAsString(number);
    q.Open();
    QStringList keys;
    for (q.First(); !q.Eof(); q.Next())
        keys << q.Fields(0).AsString();
    return keys;
}

} // namespace

QString SaveBorrowSlip(const TBorrowSlipSave& slip)
{
    Transaction tx;
    QString number = slip.Number;
    if (number.isEmpty()) {
        // A new slip starts in '0' and unsettled, the state in which review, a one-step
        // confirmation, changes and deletion are possible. Whether its stock is held is taken from
        // Restock.
        number = NextDocumentNo(u"YF_CKDH00"_s).trimmed();
        Exec(u"INSERT INTO YF_YPCKD0 (CKDH00,YFBMBH,CKBMBH,CKLXBH,CZY000,CKZT00,JYSFYK,JYSFGH,SRRQ00,SRSJ00,JYR000)"
             u" VALUES (:CKDH00,:YFBMBH,:CKBMBH,'08',:CZY000,'0',:JYSFYK,'N',TO_CHAR(SYSDATE,'YYYYMMDD'),"
             u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:JYR000)"_sql,
            {{u"CKDH00"_s, number}, {u"YFBMBH"_s, slip.Pharmacy}, {u"CKBMBH"_s, slip.Dept},
                {u"CZY000"_s, slip.OperatorNo}, {u"JYSFYK"_s, slip.Restock ? u"1"_s : u"0"_s},
                {u"JYR000"_s, slip.Borrower}});
    } else {
        // Changed only while still entered: a slip confirmed meanwhile keeps what was booked.
        if (LockBorrowSlip(number, slip.Pharmacy) != u"0"_s)
            return {};
        // Repeats the state condition although the row is already locked in '0'. The empty text
        // returned just before is the sign that nothing was saved.
        Exec(u"UPDATE YF_YPCKD0 SET CZY000=:CZY000,CKBMBH=:CKBMBH,CKLXBH='08',JYR000=:JYR000"
             u" WHERE CKDH00=:CKDH00 AND YFBMBH=:YFBMBH AND CKLXBH='08' AND CKZT00='0'"_sql,
            {{u"CZY000"_s, slip.OperatorNo}, {u"CKBMBH"_s, slip.Dept}, {u"JYR000"_s, slip.Borrower},
                {u"CKDH00"_s, number}, {u"YFBMBH"_s, slip.Pharmacy}});
    }
    // The keys already in the table let the line writer tell existing lines from new ones; a new
    // slip has none, so the query is skipped.
    const QStringList stored = slip.Number.isEmpty()
        ? QStringList()
        : StoredLineKeys(u"select YPCKPC from YF_YPCKMX where CKDH00=:DH"_sql, number);
    // The line statements set the rest JYSYSL to the full quantity on insert and update alike,
    // which holds because nothing can be given back while the slip is in '0'. They also turn
    // GJDJ00 and LSDJ00 from stock unit into line unit: 12 with ZHL000 2 and K2J000 24 is stored
    // as 1.0000. A K2J000 of 0 gives a null price instead of a division error.
    WriteDocumentLines(slip.Lines, u"YPCKPC"_s, stored, kBorrowLineSql, {{u"CKDH00"_s, number}});
    tx.Commit();
    return number;
}
