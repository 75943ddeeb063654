/*
 * Creates, changes, confirms, settles and deletes the slips of YF_KSJY00 with their lines in
 * YF_KSJYMX. JYLXBH is '0' for a deposit and '1' for a pick-up, and JYZT00 is "0" while a slip is
 * still entered. Saving, deleting, pick-up confirmation and settling lock an existing header
 * through LockWardSlipState and go on only at "0", in a transaction of their own.
 * WriteConfirmedDeposit instead works inside its caller's transaction. Confirming and settling
 * report database errors as a TWardSlipOutcome, except a lost connection, which is thrown; the
 * other functions let errors through.
 */
#include "uWardDeposits.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserMessage.h"
#include "uDLLDM.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kPickupGone = u"该出库单不存在！"_s;

// The message for the user and the technical detail are kept apart, so a window can show the one
// without the other.
TWardSlipOutcome FailedWith(const DbError& e)
{
    return {TWardSlipOutcome::Failed, ExtractUserMessage(e.ErrorText()), e.ErrorDetail()};
}

// Marks a locked recovery slip settled ("2"); QYR000 the settling person.
void MarkPickup(const QString& number, const QString& state, int operatorNo, int personNo)
{
    // Date and time come from the database's clock, so workstations with differing clocks agree.
    // The WHERE names only the number: pharmacy, kind and state were checked when the slip was
    // locked.
    DefaultDatabase()->Execute(u"UPDATE YF_KSJY00 SET QRR000=:QRR000,JYZT00=:JYZT00,QYR000=:QYR000,"
                               u"QRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),QRSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS')"
                               u" WHERE JYDH00=:JYDH00"_sql,
        {{u"QRR000"_s, operatorNo}, {u"JYZT00"_s, state}, {u"QYR000"_s, personNo}, {u"JYDH00"_s, number}});
}

// Runs step on the pick-up slip, locked while still entered, and commits; refused when it is not entered.
TWardSlipOutcome OnEnteredPickup(const QString& number, qint64 pharmacy, const std::function<void()>& step)
{
    Transaction tx;
    try {
        // The lock lasts until the commit or rollback, so a second session asking for the same
        // slip waits here and then reads the state this one left. An unknown number, another
        // pharmacy's slip and one no longer entered all get the same refusal.
        if (LockWardSlipState(number, pharmacy, QString::fromUtf16(kPickupKind)) != u"0"_s) {
            tx.Rollback(u"RollBack"_sql);
            return {TWardSlipOutcome::Refused, kPickupGone, {}};
        }
        step();
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        // A lost connection leaves no session to roll back on, so it goes up to the caller. Any
        // other DbError undoes the whole step and becomes a Failed outcome.
        if (IsConnectionLost(e))
            throw;
        tx.Rollback(u"RollBack"_sql);
        return FailedWith(e);
    }
    return {TWardSlipOutcome::Done, {}, {}};
}

// A new slip's header under a number drawn for it now. The sequence's numbers are open to every workstation once
// drawn: one another session wrote first is passed over and the next drawn, and after a few such the save is
// refused in the module's words, nothing written.
QString InsertNewSlip(Database* db, const Sql& insert, QVariantMap values)
{
    // A number already in the table makes the insert write no row instead of raising an error,
    // which in PostgreSQL would block the transaction until a rollback. If 501 is taken and 502 is
    // free, the first pass gets 0 rows, the second gets 1 and returns 502. Numbers passed over are
    // not given back.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Query drawn(u"select nextval('SQ_YF_KSJY00_JYDH00') JYDH00 from DUAL"_sql, db);
        drawn.Open();
        const QString number = drawn.FieldByName(u"JYDH00"_s).AsString().trimmed();
        values.insert(u"JYDH00"_s, number);
        // db may be null, and the insert then runs on the default database.
        if ((db ? db : DefaultDatabase())->Execute(insert + u" ON CONFLICT (JYDH00) DO NOTHING"_sql, values) == 1)
            return number;
    }
    throw DbError(DbError::Kind::Statement, u"单据号已被其他工作站占用,请重新保存!"_s);
}

} // namespace

// Nothing is committed here, so the caller must have a transaction open and roll it back when this
// throws, or the header and lines written so far stay in it. The lines are written through db
// directly, which must not be null.
QString WriteConfirmedDeposit(const TConfirmedDeposit& deposit, Database* db)
{
    const QString number = InsertNewSlip(db,
        u"INSERT INTO YF_KSJY00 (JYDH00,YFBMBH,BQBMBH,JYLXBH,JYZT00,CZY000,CZRQ00,CZSJ00) "
        "VALUES(:JYDH00,:YFBMBH,:BQBMBH,'0','0',:CZY000,"
        "TO_CHAR(SYSDATE(),'YYYYMMDD'),TO_CHAR(SYSDATE(),'HH24:MI:SS'))"_sql,
        {{u"YFBMBH"_s, deposit.Pharmacy}, {u"BQBMBH"_s, deposit.Dept}, {u"CZY000"_s, deposit.OperatorNo}});
    // A line's own key is drawn from the same sequence as the slip numbers, so a slip with three
    // lines uses up at least four numbers and gaps between slips are normal.
    for (const TDepositLine& line : deposit.Lines)
        db->Execute(u"INSERT INTO YF_KSJYMX (JYLSH0,JYDH00,YPNM00,YPMC00,YPGG00,DW0000,ZHL000,LSDJ00,JCSL00,SYJCSL) "
                    "VALUES(nextval('SQ_YF_KSJY00_JYDH00'),:JYDH00,:YPNM00,:YPMC00,:YPGG00,:DW0000,"
                    ":ZHL000,:LSDJ00,:JCSL00,:SYJCSL)"_sql,
            {{u"JYDH00"_s, number}, {u"YPNM00"_s, line.Drug}, {u"YPMC00"_s, line.Name}, {u"YPGG00"_s, line.Size},
                {u"DW0000"_s, line.Unit}, {u"ZHL000"_s, line.Factor}, {u"LSDJ00"_s, line.Price},
                {u"JCSL00"_s, line.Quantity}, {u"SYJCSL"_s, line.Rest}});
    // Confirmed by its routine, which starts each line's rest at what it deposited.
    StoredProc proc(u"SP_YF_KSJYQR"_s, db);
    proc.ParamByName(u"PJYDH00"_s).SetAsString(number);
    proc.ParamByName(u"PCZY000"_s).SetValue(deposit.OperatorNo);
    proc.ParamByName(u"PCZYKS0"_s).SetValue(deposit.Pharmacy);
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    proc.ExecProc();
    const TSpResult answer = SpResultOf(proc);
    // The routine reports a refusal as a flag, not as an error. Throwing here keeps the caller
    // from taking it for success and committing an unconfirmed slip.
    if (answer.Flag.trimmed() != u"1"_s)
        throw DbError(DbError::Kind::Statement, answer.Message, {}, answer.Detail);
    return number;
}

// Rows that already carry the number are not edited or posted again. The cursor ends up past the
// last row and is not put back.
void StampSlipNumber(Query& lines, const QString& number)
{
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lines.FieldByName(u"JYDH00"_s).AsString() != number) {
            lines.Edit();
            lines.FieldByName(u"JYDH00"_s).SetAsString(number);
            lines.Post();
        }
    }
}

// FOR UPDATE holds the header only as long as the transaction lasts, so open one before calling.
// The result is empty when the slip is not found under this pharmacy and kind, which lets callers
// simply compare with "0".
QString LockWardSlipState(const QString& number, qint64 pharmacy, const QString& kind)
{
    bool ok = false;
    number.trimmed().toLongLong(&ok);
    // " 501 " is looked up as "501", while "A501" or an empty number returns here without a query.
    if (!ok)
        return {};
    Query q(u"SELECT JYZT00 FROM YF_KSJY00 WHERE JYDH00=:JYDH00 AND YFBMBH=:YFBMBH AND JYLXBH=:JYLXBH FOR UPDATE"_sql);
    q.ParamByName(u"JYDH00"_s).SetAsString(number.trimmed());
    q.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(pharmacy));
    q.ParamByName(u"JYLXBH"_s).SetAsString(kind);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"JYZT00"_s).AsString();
}

// Returns false, with nothing deleted, when the slip is missing or no longer entered. Database
// errors are not caught and reach the caller.
bool DeleteNewWardSlip(const QString& number, qint64 pharmacy, const QString& kind)
{
    Transaction tx;
    if (LockWardSlipState(number, pharmacy, kind) != u"0"_s)
        return false;
    const QVariantMap key {{u"JYDH00"_s, number.trimmed()}};
    // The lines go first, so no line is left pointing at a header that is gone, which a foreign
    // key would refuse.
    DefaultDatabase()->Execute(u"DELETE FROM YF_KSJYMX WHERE JYDH00=:JYDH00"_sql, key);
    DefaultDatabase()->Execute(u"DELETE FROM YF_KSJY00 WHERE JYDH00=:JYDH00"_sql, key);
    tx.Commit(u"Commit"_sql);
    return true;
}

// The result is negative when the deposit falls short: 10 on deposit and 12 asked for give -2. No
// row for the drug gives nullopt, whereas a row with a null KSJCSL counts as 0. Nothing is locked,
// so another session may change the figure before the caller acts on it.
std::optional<double> DepositLeftAfter(qint64 pharmacy, const QString& ward, const QString& drug, double quantity)
{
    Query q(u"SELECT NVL(KSJCSL,0)-CAST(:SL AS numeric) SJKCSL FROM VW_YF_KSJCXX"
            u" WHERE YFBMBH=:YFBMBH AND YPNM00=:YPNM00 AND BQBMBH=:BQBMBH"_sql);
    q.ParamByName(u"SL"_s).SetAsFloat(quantity);
    q.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(pharmacy));
    q.ParamByName(u"YPNM00"_s).SetAsString(drug);
    q.ParamByName(u"BQBMBH"_s).SetAsString(ward);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    return q.FieldByName(u"SJKCSL"_s).AsFloat();
}

// The slip is not locked or checked here first; the routine's answer decides. Flag "1" commits,
// another flag rolls back and is returned as Refused with the routine's own message, and a DbError
// is returned as Failed.
TWardSlipOutcome ConfirmDeposit(const QString& number, int operatorNo, int deptNo)
{
    Transaction tx;
    try {
        StoredProc proc(u"SP_YF_KSJYQR"_s);
        proc.ParamByName(u"PJYDH00"_s).SetAsString(number.trimmed());
        proc.ParamByName(u"PCZY000"_s).SetAsString(QString::number(operatorNo));
        proc.ParamByName(u"PCZYKS0"_s).SetAsString(QString::number(deptNo));
        // The commit stays with this function, which makes it only after reading the answer.
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        const TSpResult answer = SpResultOf(proc);
        if (answer.Flag.trimmed() != u"1"_s) {
            tx.Rollback(u"Rollback"_sql);
            return {TWardSlipOutcome::Refused, answer.Message, answer.Detail};
        }
        tx.Commit(u"Commit"_sql);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        tx.Rollback(u"Rollback"_sql);
        return FailedWith(e);
    }
    return {TWardSlipOutcome::Done, {}, {}};
}

TWardSlipOutcome ConfirmPickup(const QString& number, qint64 pharmacy, int operatorNo, int collectorNo)
{
    return OnEnteredPickup(number, pharmacy, [&] {
        // The collector first: the routine draws the deposits and confirms the slip, after which it is held.
        DefaultDatabase()->Execute(u"UPDATE YF_KSJY00 SET QYR000=:QYR000 WHERE JYDH00=:JYDH00"_sql,
            {{u"QYR000"_s, collectorNo}, {u"JYDH00"_s, number.trimmed()}});
        // No answer is read from this routine: it counts as done unless it raises a DbError, which
        // also rolls back the collector written above.
        StoredProc proc(u"SP_YF_JSKSJY"_s);
        proc.ParamByName(u"P_JYDH00"_s).SetAsString(number.trimmed());
        proc.ParamByName(u"P_YFBMBH"_s).SetValue(pharmacy);
        proc.ParamByName(u"P_CZYBH0"_s).SetValue(operatorNo);
        proc.ExecProc();
    });
}

TWardSlipOutcome SettleRecovery(const QString& number, qint64 pharmacy, int operatorNo, int settlerNo)
{
    return OnEnteredPickup(number, pharmacy, [&] {
        // The ward is taken from the slip itself. The rest is cleared on that ward's deposit lines
        // at this pharmacy, not just for the drugs on the slip: rests of 5, 0 and 3 all end at 0,
        // with two rows updated.
        DefaultDatabase()->Execute(u"UPDATE YF_KSJYMX SET SYJCSL=0 WHERE JYDH00 IN(SELECT JYDH00 FROM YF_KSJY00"
                                   u" WHERE JYLXBH='0' AND YFBMBH=:YFBMBH AND BQBMBH=(SELECT BQBMBH FROM YF_KSJY00"
                                   u" WHERE JYDH00=:JYDH00)) AND SYJCSL>0"_sql,
            {{u"YFBMBH"_s, QString::number(pharmacy)}, {u"JYDH00"_s, number.trimmed()}});
        // State "2" takes the slip out of the entered state, so settling it a second time is
        // refused at the lock.
        MarkPickup(number.trimmed(), u"2"_s, operatorNo, settlerNo);
    });
}

namespace {

// The texts stand in the order insert, update, delete. :OLD_JYLSH0 finds the stored line, and
// JYDH00 beside it keeps a change within the slip's own lines. SYJCSL is not written here.
const TDocumentLineSql kDepositLineSql {
    u"insert into YF_KSJYMX (JYLSH0,JYDH00,YPNM00,YPMC00,YPGG00,JCSL00,DW0000,ZHL000,GJDJ00,LSDJ00,SCPH00,YPSXRQ)"
    u" values (SQ_YF_KSJY00_JYDH00.NEXTVAL,:JYDH00,:YPNM00,:YPMC00,:YPGG00,:JCSL00,:DW0000,:ZHL000,:GJDJ00,"
    u":LSDJ00,:SCPH00,:YPSXRQ)"_sql,
    u"update YF_KSJYMX set JYDH00=:JYDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,JCSL00=:JCSL00,"
    u"DW0000=:DW0000,ZHL000=:ZHL000,GJDJ00=:GJDJ00,LSDJ00=:LSDJ00,SCPH00=:SCPH00,YPSXRQ=:YPSXRQ"
    u" where JYLSH0=:OLD_JYLSH0 and JYDH00=:JYDH00"_sql,
    u"delete from YF_KSJYMX where JYLSH0=:OLD_JYLSH0 and JYDH00=:JYDH00"_sql};

// Differs from the deposit's texts in leaving out GJDJ00, SCPH00 and YPSXRQ, so a column added to
// one set is not carried by the other.
const TDocumentLineSql kPickupLineSql {
    u"insert into YF_KSJYMX (JYLSH0,JYDH00,YPNM00,YPMC00,YPGG00,DW0000,ZHL000,LSDJ00,JCSL00)"
    u" values (SQ_YF_KSJY00_JYDH00.NEXTVAL,:JYDH00,:YPNM00,:YPMC00,:YPGG00,:DW0000,:ZHL000,:LSDJ00,:JCSL00)"_sql,
    u"update YF_KSJYMX set JYDH00=:JYDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,"
    u"DW0000=:DW0000,ZHL000=:ZHL000,LSDJ00=:LSDJ00,JCSL00=:JCSL00 where JYLSH0=:OLD_JYLSH0 and JYDH00=:JYDH00"_sql,
    u"delete from YF_KSJYMX where JYLSH0=:OLD_JYLSH0 and JYDH00=:JYDH00"_sql};

} // namespace

// An empty Number means a new slip, and the number drawn for it is returned. An empty result means
// an existing slip was no longer entered and nothing was saved, so the caller must test for it.
// Header and lines are committed together.
QString SaveWardSlip(const TWardSlipSave& slip)
{
    const bool deposit = slip.Kind == QString::fromUtf16(kDepositKind);
    Transaction tx;
    QString number = slip.Number;
    QStringList stored;
    if (number.isEmpty()) {
        if (deposit)
            number = InsertNewSlip(nullptr,
                u"INSERT INTO YF_KSJY00 (JYDH00,YFBMBH,BQBMBH,JYLXBH,JYZT00,CZY000,BZ0000,CZRQ00,CZSJ00,QYR000)"
                u" VALUES (:JYDH00,:YFBMBH,:BQBMBH,'0','0',:CZY000,:BZ0000,TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:QYR000)"_sql,
                {{u"YFBMBH"_s, slip.Pharmacy}, {u"BQBMBH"_s, slip.Ward}, {u"CZY000"_s, slip.OperatorNo},
                    {u"BZ0000"_s, slip.Remark}, {u"QYR000"_s, slip.Person}});
        else
            number = InsertNewSlip(nullptr,
                u"INSERT INTO YF_KSJY00 (JYDH00,YFBMBH,BQBMBH,JYLXBH,JYZT00,CZY000,CZRQ00,CZSJ00)"
                u" VALUES (:JYDH00,:YFBMBH,:BQBMBH,'1','0',:CZY000,TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'))"_sql,
                {{u"YFBMBH"_s, slip.Pharmacy}, {u"BQBMBH"_s, slip.Ward}, {u"CZY000"_s, slip.OperatorNo}});
    } else {
        if (LockWardSlipState(number, slip.Pharmacy, slip.Kind) != u"0"_s)
            return {};
        // Only a deposit has its header rewritten. A pick-up keeps the operator and ward it was
        // entered with, and just its lines are saved.
        if (deposit)
            DefaultDatabase()->Execute(
                u"UPDATE YF_KSJY00 SET CZY000=:CZY000,BQBMBH=:BQBMBH,QYR000=:QYR000,BZ0000=:BZ0000"
                u" WHERE JYDH00=:JYDH00 AND YFBMBH=:YFBMBH AND JYLXBH='0' AND JYZT00='0'"_sql,
                {{u"CZY000"_s, slip.OperatorNo}, {u"BQBMBH"_s, slip.Ward}, {u"QYR000"_s, slip.Person},
                    {u"BZ0000"_s, slip.Remark}, {u"JYDH00"_s, number}, {u"YFBMBH"_s, slip.Pharmacy}});
        // The line keys are read after the header is locked, so another save of the same slip
        // cannot change them in between. For a new slip the list stays empty.
        Query keys(u"select JYLSH0 from YF_KSJYMX where JYDH00=:JYDH00"_sql);
        keys.ParamByName(u"JYDH00"_s).SetAsString(number);
        keys.Open();
        for (keys.First(); !keys.Eof(); keys.Next())
            stored << keys.Fields(0).AsString();
    }
    WriteDocumentLines(
        slip.Lines, u"JYLSH0"_s, stored, deposit ? kDepositLineSql : kPickupLineSql, {{u"JYDH00"_s, number}});
    tx.Commit();
    return number;
}
