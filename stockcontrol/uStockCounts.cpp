/*
 * Carries a stock count sheet through its life: generating it with its lines, sending, confirming,
 * returning, voiding, restoring and deleting it. Steps done by a stored procedure go through
 * CallCountProcedure, which commits or rolls back by the procedure's answer. Steps done by plain
 * statements put the expected state PDZT00 into the where clause and take zero changed rows as a
 * sign that another user was faster. Run and Value work inside the transaction the caller has
 * opened, so that has to exist first. Most results come back as a TCountStep, while
 * GenerateCountSheet raises.
 */
#include "uStockCounts.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "uDLLDM.h"

#include <QVariantMap>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Inputs = std::initializer_list<std::pair<QString, QString>>;

// Runs one statement of the caller's transaction; the number of rows it changed.
int Run(const Sql& sql, const QVariantMap& params)
{
    // Each key of params must be a placeholder of the statement. Errors are not caught here, so
    // the caller's transaction decides what is undone.
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.ExecSQL();
    // The callers that guard a state change compare this with 0.
    return q.RowsAffected();
}

// The first value a read of the caller's transaction finds ("" for none); errors reach the caller.
QString Value(const Sql& sql, const QVariantMap& params = {})
{
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// A count procedure in the caller's write block, committed with it after a call that answered success. A
// refusal or an error sends "RollBack", which also takes back what the block did before the call.
TCountStep CallCountProcedure(Transaction& tx, StoredProc& proc, Inputs inputs, const QString& failure)
{
    TCountStep step;
    try {
        // The procedure object may be one shared through FrmYF_Pub_Components, so values from an
        // earlier call are cleared first.
        proc.ClearParams();
        for (const auto& [name, value] : inputs)
            proc.ParamByName(name).SetAsString(value);
        // Tells the procedure to leave the commit to tx. That lets statements run earlier in the
        // block, such as the suspension in RequestCountConfirmation, stand or fall with the call.
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        const TSpResult result = SpResultOf(proc);
        step.Answer = result;
        if (!result.Failed()) {
            tx.Commit();
            step.Result = TCountStep::Done;
            step.Message = result.Message;
            return step;
        }
        tx.Rollback(u"RollBack"_sql);
        // The caller's text comes first, then the procedure's own message on a new line. Result
        // keeps its initial value, as it is set only on success.
        step.Message = failure + u'\n' + result.Message;
        step.Detail = result.Detail;
    } catch (const DbError& e) {
        tx.Rollback(u"RollBack"_sql);
        // An exception leaves no answer from the procedure, so one is composed in the same form,
        // naming the procedure. Message and Detail carry the database's own error.
        step.Answer = {u"0"_s, u"过程 "_s + proc.StoredProcName() + u" 执行失败"_s, e.Message()};
        step.Message = e.Message();
        step.Detail = e.ErrorDetail();
    }
    return step;
}

TCountStep StateChanged(const QString& no)
{
    return {TCountStep::StateChanged, CountSheetChangedText(no), {}, {}};
}

TCountStep Done()
{
    return {TCountStep::Done, {}, {}, {}};
}

} // namespace

QString CountMethodText(const QString& method)
{
    if (method == u"0")
        return u"按批次"_s;
    if (method == u"1")
        return u"按品种"_s;
    if (method == u"2")
        return u"按价格"_s;
    return {};
}

// Compares as text: an empty value, "0" and "1" read as a single counter, while "2" and also "10",
// being longer than "1", read as several.
QString CountersTreeText(const QString& counters)
{
    return QString::compare(counters, u"1"_s) <= 0 ? u"单人盘"_s : u"多人盘"_s;
}

// Method "1", two counters and sheet 57 give the date followed by "按品种多人盘 57". An unknown method
// leaves its part empty.
QString CountSheetNodeText(const QString& date, const QString& method, const QString& counters, const QString& no)
{
    return date + u' ' + CountMethodText(method) + CountersTreeText(counters) + u' ' + no;
}

QString CountSheetChangedText(const QString& no)
{
    return u"盘点单"_s + no + QString::fromUtf16(kCountSheetChanged);
}

// Reads without a lock, so the answer may be outdated by the time of a write. The void, return and
// restore steps therefore test the state again in their own update.
bool SheetStillInState(const QString& no, const QString& state)
{
    auto q = OpenNewQuery(u"select 1 from YF_YPPD00 where YPPDPC=:lvYPPDPC and PDZT00=:lvPDZT00 "_sql,
        {{u"lvYPPDPC"_s, no}, {u"lvPDZT00"_s, state}});
    return !q->IsEmpty();
}

bool SheetConfirmedOrAwaiting(const QString& no)
{
    const QString count = QueryFirstValue(
        u" Select count(1) from YF_YPPD00  where YPPDPC=:YPPDPC and ( SFQR00 = 'Y' or PDZT00='2' ) "_sql,
        {{u"YPPDPC"_s, no}});
    return count != u"0";
}

// A sub-sheet is listed when none of its lines has a quantity. max skips nulls, and coalesce
// accepts either field alone: SJSL00 5 with JLSJSL null makes PDSL00 null but PDSL01 5, so the
// sub-sheet counts as begun and is not listed. A null PDZDH0 is taken as sub-sheet 1.
QString UncountedSubSheets(const QString& no)
{
    // Sub-sheet numbers in order, so the list reads "2,3".
    return QueryFirstValue(
        u" select to_char(wm_concat(cast(PDZDH0 as varchar2))) from (select PDZDH0 from"
        " (select coalesce(PDZDH0,1) PDZDH0,max(SJSL00+JLSJSL) PDSL00, max(coalesce(SJSL00,JLSJSL)) PDSL01"
        " from yf_yppdmx_temp where yppdpc=:YPPDPC group by coalesce(PDZDH0,1) ) s"
        " where PDSL00 is null and PDSL01 is null order by PDZDH0) t "_sql,
        {{u"YPPDPC"_s, no}});
}

TCountStep SendCountSheet(const QString& no, int operatorNo, int deptNo)
{
    Transaction tx;
    return CallCountProcedure(tx, FrmYF_Pub_Components->SP_YF_BGPDZT,
        {{u"PYPPDPC"_s, no}, {u"PPDZT00"_s, u"1"_s}, {u"PCZY000"_s, QString::number(operatorNo)},
            {u"PCZYKS0"_s, QString::number(deptNo)}},
        u"“待确认”操作失败！"_s);
}

// With suspend, the sheet's pharmacy is first set to FYBZ00 '3' in the same transaction as the
// procedure. If the procedure refuses, the rollback in CallCountProcedure lifts that suspension
// again.
TCountStep RequestCountConfirmation(const QString& no, bool suspend, int operatorNo, int deptNo)
{
    Transaction tx;
    if (suspend) {
        try {
            Run(u"Update BM_BMBM00 set FYBZ00='3' where BMBH00=(select YFBMBH from YF_YPPD00 where YPPDPC=:YPPDPC"
                " limit 1) "_sql,
                {{u"YPPDPC"_s, no}});
        } catch (const DbError& e) {
            // CallCountProcedure is not reached on this path, so its rollback has to be done here.
            tx.Rollback(u"RollBack"_sql);
            return {TCountStep::Failed, e.Message(), e.ErrorDetail(), {}};
        }
    }
    return CallCountProcedure(tx, FrmYF_Pub_Components->SP_YF_PDZDHB,
        {{u"PYPPDPC"_s, no}, {u"PCZY000"_s, QString::number(operatorNo)}, {u"PCZYKS0"_s, QString::number(deptNo)}},
        u"“待确认”操作失败！"_s);
}

// Calls the procedure once per line inside one transaction: a refusal at the third line also takes
// back the first two. An empty list writes nothing and answers Done.
TCountStep CorrectPreConfirmedCounts(const QString& no, const QList<TCountCorrection>& lines, int pharmacy)
{
    Transaction tx;
    try {
        StoredProc proc(u"SP_YF_PDYQRXZ"_s);
        for (const TCountCorrection& line : lines) {
            // The same procedure object serves each line, so the previous line's values are
            // cleared.
            proc.ClearParams();
            proc.ParamByName(u"PYPPDPC"_s).SetAsString(no);
            proc.ParamByName(u"PKCLSH0"_s).SetAsString(line.Batch);
            // An empty field beside a typed one counts as 0.
            proc.ParamByName(u"PSJSL00"_s).SetAsString(line.Whole.trimmed().isEmpty() ? u"0"_s : line.Whole.trimmed());
            proc.ParamByName(u"PJLSJSL"_s).SetAsString(line.Rest.trimmed().isEmpty() ? u"0"_s : line.Rest.trimmed());
            proc.ParamByName(u"PYFBMBH"_s).SetAsInteger(pharmacy);
            proc.ExecProc();
            const TSpResult result = SpResultOf(proc);
            if (result.Failed()) {
                tx.Rollback(u"rollback"_sql);
                // The procedure's answer is passed on together with its texts; after a database
                // error it stays empty.
                return {TCountStep::Failed, result.Message, result.Detail, result};
            }
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        tx.Rollback(u"rollback"_sql);
        return {TCountStep::Failed, e.Message(), e.ErrorDetail(), {}};
    }
    return Done();
}

// Pre-confirming and confirming call the same procedure; Psfyqr0 and the failure text are what
// differ.
TCountStep ConfirmCountSheet(const QString& no, bool preConfirm, int operatorNo, int deptNo)
{
    Transaction tx;
    return CallCountProcedure(tx, FrmYF_Pub_Components->SP_YF_YPPDQR,
        {{u"PYPPDPC"_s, no}, {u"PCZY000"_s, QString::number(operatorNo)}, {u"PCZYKS0"_s, QString::number(deptNo)},
            {u"Psfyqr0"_s, preConfirm ? u"Y"_s : u"N"_s}},
        preConfirm ? u"“预确认”操作失败！"_s : u"“确认”操作失败！"_s);
}

// Deletes a sheet only while its state is '0' or null. When no row matches, the step ends before
// the lines are touched.
TCountStep DeleteNewCountSheet(const QString& no)
{
    Transaction tx;
    // The sheet row first: it locks the sheet against a "发送" of another workstation.
    if (Run(u"Delete from YF_YPPD00 where YPPDPC=:YPPDPC and nvl(PDZT00,'0')='0'"_sql, {{u"YPPDPC"_s, no}}) == 0)
        return StateChanged(no);
    Run(u"Delete from yf_yppdmx_temp where YPPDPC=:YPPDPC"_sql, {{u"YPPDPC"_s, no}});
    tx.Commit(u"Commit"_sql);
    return Done();
}

// Takes a sheet from state '1' to '4' and then sets the department's FYBZ00 to '0', unless a sheet
// of that date in state '1' or '2' still has SFTZYW 'Y'. The order matters: this sheet is already
// '4' when the second statement looks, so it does not hold up the release itself.
TCountStep VoidCountSheet(const QString& no, const QString& countDate, int deptNo)
{
    Transaction tx;
    if (Run(u"Update YF_YPPD00 set pdzt00='4' where pdzt00='1' and YPPDPC=:YPPDPC"_sql, {{u"YPPDPC"_s, no}}) == 0)
        return StateChanged(no);
    Run(u"Update BM_BMBM00 a set FYBZ00='0' where not exists (select 1 from yf_yppd00 where pdzt00 in ('1','2')"
        " and SFTZYW='Y'  and PDRQ00=:PDRQ00 and yfbmbh=a.bmbh00) and BMBH00=:BMBH00"_sql,
        {{u"PDRQ00"_s, countDate}, {u"BMBH00"_s, deptNo}});
    tx.Commit(u"Commit"_sql);
    return Done();
}

// Takes a sheet from state '2' back to '1' and clears its confirmation mark SFQR00, so it can be
// counted further.
TCountStep ReturnCountSheet(const QString& no, bool liftSuspension)
{
    Transaction tx;
    if (Run(u"Update YF_YPPD00 set pdzt00='1',SFQR00='N' where pdzt00='2' and YPPDPC=:YPPDPC"_sql, {{u"YPPDPC"_s, no}})
        == 0)
        return StateChanged(no);
    if (liftSuspension) {
        // Resets the department only if FYBZ00 is still '3', the value RequestCountConfirmation
        // sets; another value is left alone.
        Run(u"Update BM_BMBM00 set FYBZ00='0' where BMBH00=(select YFBMBH from YF_YPPD00 where YPPDPC=:YPPDPC"
            " limit 1) and FYBZ00='3' "_sql,
            {{u"YPPDPC"_s, no}});
    }
    tx.Commit(u"Commit"_sql);
    return Done();
}

// The reverse of the sheet update in VoidCountSheet, from '4' to '1'. It writes nothing but the
// sheet's state.
TCountStep RestoreCountSheet(const QString& no)
{
    Transaction tx;
    if (Run(u"Update YF_YPPD00 set pdzt00='1' where pdzt00='4' and YPPDPC=:YPPDPC"_sql, {{u"YPPDPC"_s, no}}) == 0)
        return StateChanged(no);
    tx.Commit(u"Commit"_sql);
    return Done();
}

// Writes a new sheet, or extends an existing one, in one transaction: the sheet row, the lines for
// sub-sheet 1, then a copy of those lines for each further counter. A failure is raised to the
// caller instead of being returned as a step.
void GenerateCountSheet(const TCountGeneration& generation, const QList<TCountLine>& lines)
{
    Transaction tx(Transaction::Kind::Whole);
    const QString sheet = QString::number(generation.SheetNo);
    if (!generation.NewSheet) {
        // More drugs only while the sheet is new or being counted; the lock keeps it there until the commit.
        const QString now = Value(u"select nvl(PDZT00,'0') PDZT00 from YF_YPPD00 where YPPDPC=:YPPDPC for update"_sql,
            {{u"YPPDPC"_s, sheet}});
        // A sheet that no longer exists reads as an empty text and is refused here too, while a
        // null state reads as '0' and passes.
        if (now != u"0" && now != u"1")
            throw DbError(DbError::Kind::Statement, CountSheetChangedText(sheet));
    } else {
        // The sheet first: its lines belong to the pharmacy through it.
        Run(u"insert into YF_YPPD00(YPPDPC,YFBMBH,JBRBH0,LBBH00,YLBH00,JXBH00,PDLB00,PDRQ00,PDSJ00,PDFS00,PDRS00,"
            "PDZT00,SFTZYW,SFQCJZ) values (:YPPDPC,:YFBMBH,:JBRBH0,'0','0','0','0',to_char(sysdate,'YYYYMMDD'),"
            "to_char(sysdate,'HH24:MI:SS'),:PDFS00,:PDRS00,'0',:SFTZYW,:SFQCJZ)"_sql,
            {{u"YPPDPC"_s, sheet}, {u"YFBMBH"_s, generation.Pharmacy}, {u"JBRBH0"_s, generation.OperatorNo},
                {u"PDFS00"_s, generation.Method}, {u"PDRS00"_s, generation.Counters},
                {u"SFTZYW"_s, generation.Suspend ? u"Y"_s : u"N"_s},
                {u"SFQCJZ"_s, generation.OpeningBalance ? u"1"_s : u"0"_s}});
    }
    // The lines this run writes to sub-sheet 1 are those above the marker.
    const QString marker = Value(u"select SQ_YF_YPPDMX_TEMP_LSH000.NEXTVAL from dual"_sql);
    // One statement object is filled anew for each line. The sequence number is drawn after the
    // marker, which is how the copy below recognises these lines.
    Query insert(u"insert into YF_YPPDMX_TEMP(LSH000,YPPDPC,YPNM00,YPBM00,PDDW00,ZHL000,PDXH00,PFJ000,PDDJ00,"
                 "GJJ000,YPRKPC,CFWZMC,SCPH00,YPMC00,YPGG00,JLPDDW,JLZHL0,PDZDH0,YFBMBH ) values ("
                 "SQ_YF_YPPDMX_TEMP_LSH000.NEXTVAL,:YPPDPC,:YPNM00,:YPBM00,:PDDW00,:ZHL000,:PDXH00,:PFJ000,:PDDJ00,"
                 ":GJJ000,:YPRKPC,:CFWZMC,:SCPH00,:YPMC00,:YPGG00,:JLPDDW,:JLZHL0,1,:YFBMBH)"_sql);
    for (const TCountLine& line : lines) {
        insert.ParamByName(u"YPPDPC"_s).SetAsString(sheet);
        insert.ParamByName(u"YPNM00"_s).SetAsString(line.Drug);
        insert.ParamByName(u"YPBM00"_s).SetAsString(line.Code);
        insert.ParamByName(u"PDDW00"_s).SetAsString(line.Unit);
        insert.ParamByName(u"ZHL000"_s).SetAsString(line.Factor);
        insert.ParamByName(u"PDXH00"_s).SetAsString(line.Order);
        insert.ParamByName(u"PFJ000"_s).SetAsString(line.Wholesale);
        insert.ParamByName(u"PDDJ00"_s).SetAsString(line.Retail);
        insert.ParamByName(u"GJJ000"_s).SetAsString(line.Buy);
        // A store batch of "0" stands for no batch and is passed as a null text.
        insert.ParamByName(u"YPRKPC"_s).SetAsString(line.StoreBatch == u"0" ? QString() : line.StoreBatch);
        insert.ParamByName(u"CFWZMC"_s).SetAsString(line.Place);
        insert.ParamByName(u"SCPH00"_s).SetAsString(line.BatchNo);
        insert.ParamByName(u"YPMC00"_s).SetAsString(line.Name);
        insert.ParamByName(u"YPGG00"_s).SetAsString(line.Strength);
        insert.ParamByName(u"JLPDDW"_s).SetAsString(line.MeasureUnit);
        insert.ParamByName(u"JLZHL0"_s).SetAsString(line.MeasureFactor);
        insert.ParamByName(u"YFBMBH"_s).SetAsInteger(generation.Pharmacy);
        insert.ExecSQL();
    }
    // With three counters this runs for 2 and 3; with one it does not run. Suppose the marker is
    // 100 and two lines got 101 and 102: they are copied to sub-sheet 2 and again to 3. Lines of
    // an earlier run lie below the marker and are not copied twice, and the copies are not picked
    // up in the next round because their PDZDH0 is not 1.
    for (int k = 2; k <= generation.Counters; ++k) {
        Run(u"insert into YF_YPPDMX_TEMP(LSH000,YPPDPC,PDZDH0,YPNM00,YPBM00,PDDW00,ZHL000,PDXH00,PFJ000,PDDJ00,"
            "GJJ000,YPRKPC,CFWZMC,SCPH00,YPMC00,YPGG00,JLPDDW,JLZHL0) select SQ_YF_YPPDMX_TEMP_LSH000.NEXTVAL,"
            "YPPDPC,:PDZDH0,YPNM00,YPBM00,PDDW00,ZHL000,PDXH00,PFJ000,PDDJ00,GJJ000,YPRKPC,CFWZMC,SCPH00,YPMC00,"
            "YPGG00,JLPDDW,JLZHL0 from (select * from YF_YPPDMX_TEMP where YPPDPC=:YPPDPC and coalesce(PDZDH0,1)=1"
            " and LSH000>:MARKER order by LSH000) s"_sql,
            {{u"PDZDH0"_s, k}, {u"YPPDPC"_s, sheet}, {u"MARKER"_s, marker}});
    }
    // Ends the row lock taken on an existing sheet and makes sheet, lines and copies visible
    // together.
    tx.Commit(u"Commit "_sql);
}
