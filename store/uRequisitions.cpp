/*
 * Keeps a pharmacy's requisitions in YK_YPQLD0 (heads) and YK_YPQLMX (lines) and moves them along
 * by the state QLZT00. A save inserts them as '3', sending turns that into '0', the take-back sync
 * returns '0' to '3', and a booked receipt sets '2' on the remote copy. Replacing, emptying or
 * deleting a saved requisition depends on it still being '3' and owned by the pharmacy. The checks
 * are separate calls that the saves do not repeat, so a caller runs them first. The link from
 * RemoteStoreLink goes to sending and receipt, where an empty one skips the remote step.
 */
#include "uRequisitions.h"

#include "Database.h"
#include "uHostParams.h"
#include "uPubFunction.h"
#include "uStepOutcome.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The database function draws the number per store; the store goes in as text, and the answer is
// trimmed because it becomes the key that heads and lines share.
QString DrawRequisitionNumber(qint64 store)
{
    Query q(u"select SF_YK_GETLSH('YKYPQLDH', :BMBH) from dual"_sql);
    q.ParamByName(u"BMBH"_s).SetAsString(QString::number(store));
    q.Open();
    return q.Fields(0).AsString().trimmed();
}

// Each line takes its key YPQLPC from the sequence, so lines inserted one after another can later
// be read back in entry order by that key. The quantity is trimmed here because CheckRequisition
// judged the trimmed text while the line still holds it as typed.
void InsertLine(const QString& number, const TRequisitionLine& line)
{
    DefaultDatabase()->Execute(u"insert into YK_YPQLMX(YPQLPC,YPQLDH,YPNM00,YPMC00,"
                               u"YPGG00,QLDW00,QLDJ00,ZHL000,QLSL00,SFSL00,GJDJ00,BZ0000,PFDJ00)"
                               u"values (SQ_YK_YPQLMX_YPQLPC.NEXTVAL,:YPQLDH,:YPNM00,:YPMC00,"
                               u":YPGG00,:QLDW00,:QLDJ00,:ZHL000,:QLSL00,:SFSL00,:GJDJ00,:BZ0000,:PFDJ00)"_sql,
        {{u"YPQLDH"_s, number}, {u"YPNM00"_s, line.Drug}, {u"YPMC00"_s, line.Name}, {u"YPGG00"_s, line.Strength},
            {u"QLDW00"_s, line.Unit}, {u"QLDJ00"_s, line.Retail}, {u"ZHL000"_s, line.Factor},
            {u"QLSL00"_s, line.Quantity.trimmed()}, {u"SFSL00"_s, QString()}, {u"GJDJ00"_s, line.Purchase},
            {u"BZ0000"_s, line.Remark}, {u"PFDJ00"_s, line.Wholesale}});
}

// Locks a requisition of this pharmacy; false when there is none still in "3".
bool LockOwnSaved(const QString& number, qint64 pharmacy)
{
    // The state is read under the row lock rather than tested in the where clause of a later
    // write. A concurrent send has to update this same row, so it waits until the caller's
    // transaction ends and cannot slip in between the check and the writes that follow.
    Query lock(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :YPQLDH and CKQXBH = :CKQXBH for update"_sql);
    lock.ParamByName(u"YPQLDH"_s).SetAsString(number);
    lock.ParamByName(u"CKQXBH"_s).SetAsInteger(pharmacy);
    lock.Open();
    return !lock.IsEmpty() && lock.FieldByName(u"QLZT00"_s).AsString() == u"3"_s;
}

// Deletes a requisition of this pharmacy still in "3", locking it first; false when there is none.
bool DeleteOwnSaved(const QString& number, qint64 pharmacy)
{
    // Without the lock and its state test, the unconditional deletes below would also remove a
    // requisition that has been sent or belongs to another pharmacy.
    if (!LockOwnSaved(number, pharmacy))
        return false;
    DeleteRequisitionDocument(number);
    return true;
}

// Puts the schema name before the table as statement text, since an identifier cannot be bound as
// a parameter the way a value can.
Sql LinkTable(const QString& link, const Sql& table)
{
    return Sql::PlainName(link) + u"."_sql + table;
}

} // namespace

// Stops at the first refusal, going line by line through name and then quantity, and only then
// looks at the document as a whole: the line limit, then repeated drugs. The columns it returns
// are grid positions, 0 for the name and 3 for the quantity.
TRequisitionRefusal CheckRequisition(const QList<TRequisitionLine>& lines, int mode, int limit)
{
    for (int row = 0; row < lines.size(); ++row) {
        const TRequisitionLine& line = lines[row];
        if (line.Name.trimmed().isEmpty())
            return {u"药品名称不能为空!"_s, row, 0};
        const QString typed = line.Quantity.trimmed();
        if (typed.isEmpty())
            return {u"数量不能为空!"_s, row, 3};
        bool ok = false;
        const double quantity = typed.toDouble(&ok);
        // Negative quantities are accepted, so -5 passes while 0, "abc" and 1000000000 are
        // refused; both limits themselves, 999999999 and -999999999, still pass.
        if (!ok || quantity > 999999999 || quantity < -999999999 || quantity == 0)
            return {u"数量为无效数据!"_s, row, 3};
    }
    // The refusal points at the last line: with a limit of 10 and 11 lines it names row 10,
    // counted from 0. A new requisition skips this test because SaveNewRequisitions spreads its
    // lines over several numbers.
    if (mode == 2 && lines.size() > limit)
        return {u"一张单据最多允许输入"_s + QString::number(limit) + u"条药品!"_s, int(lines.size()) - 1, 0};
    QStringList drugs;
    // One entry is added per line, in order, so a position in this list is also the line's row.
    // Trimming makes codes that differ only in padding count as the same drug.
    for (const TRequisitionLine& line : lines)
        drugs << line.Drug.trimmed();
    QString repeated;
    // False names the first repeated text.
    if (!FindDuplicateText(drugs, repeated)) {
        // indexOf finds the earliest occurrence, so the refusal selects the first of the equal
        // lines, not the later repeat.
        const int row = int(drugs.indexOf(repeated));
        return {u"药品\""_s + lines[row].Name.trimmed() + u"\"重复输入!"_s, row, 0};
    }
    return {};
}

// All heads, all lines and the removal of the plan share one transaction, so an error part way
// leaves neither half a split nor a lost plan. Whether the plan could be deleted is not reported:
// if it was sent meanwhile it stays, and the new requisitions are saved all the same.
QStringList SaveNewRequisitions(
    const QList<TRequisitionLine>& lines, qint64 store, qint64 pharmacy, int operatorNo, int limit, const QString& plan)
{
    // A limit below one would never start a second requisition.
    const int perRequisition = limit > 0 ? limit : 1;
    QStringList numbers;
    Transaction tx(Transaction::Kind::Whole);
    for (int i = 0; i < lines.size(); ++i) {
        // A new head starts at every multiple of the limit: 25 lines with a limit of 10 start
        // heads at rows 0, 10 and 20, giving requisitions of 10, 10 and 5 lines. The head is
        // inserted before its first line.
        if (i % perRequisition == 0) {
            numbers << DrawRequisitionNumber(store);
            DefaultDatabase()->Execute(u"INSERT INTO YK_YPQLD0"
                                       u"      (YPQLDH,YKBMBH,CKQXBH,CZYBH0,LYRBH0,QLZT00,CKLXBH,QLRQ00,QLSJ00)"
                                       u"VALUES(:YPQLDH,:YKBMBH,:CKQXBH,:CZYBH0,:LYRBH0,'3',"
                                       u"'05',TO_CHAR(SYSDATE,'YYYYMMDD'),TO_CHAR(SYSDATE,'HH24:MI:SS'))"_sql,
                {{u"YPQLDH"_s, numbers.last()}, {u"YKBMBH"_s, store}, {u"CKQXBH"_s, pharmacy},
                    {u"CZYBH0"_s, operatorNo}, {u"LYRBH0"_s, operatorNo}});
        }
        // The last number drawn is the requisition being filled, so a line goes to the head opened
        // most recently.
        InsertLine(numbers.last(), lines[i]);
    }
    // The plan is replaced only while it is still this pharmacy's unsent requisition.
    if (!plan.trimmed().isEmpty() && !numbers.contains(plan.trimmed()))
        DeleteOwnSaved(plan.trimmed(), pharmacy);
    tx.Commit(u"Commit"_sql);
    return numbers;
}

// The lock comes before the first write, so a false return means that nothing has been changed.
// The head keeps its number, date and store; only the two operator fields change.
bool SaveLoadedRequisition(const QString& number, const QList<TRequisitionLine>& lines, qint64 pharmacy, int operatorNo)
{
    Transaction tx(Transaction::Kind::Whole);
    if (!LockOwnSaved(number, pharmacy))
        return false;
    DefaultDatabase()->Execute(u"UPDATE YK_YPQLD0 SET CZYBH0=:CZYBH0,LYRBH0=:LYRBH0 WHERE YPQLDH=:YPQLDH"_sql,
        {{u"CZYBH0"_s, operatorNo}, {u"LYRBH0"_s, operatorNo}, {u"YPQLDH"_s, number}});
    // The old lines are dropped and inserted anew instead of being matched one by one, so every
    // line gets a new YPQLPC on each save; a key read earlier no longer finds its line.
    DeleteRequisitionLines(number);
    for (const TRequisitionLine& line : lines)
        InsertLine(number, line);
    tx.Commit(u"Commit"_sql);
    return true;
}

// Here the owner and state test sits inside the delete itself instead of a separate lock. For a
// requisition that is not in '3' or not this pharmacy's, the statement simply matches no rows, and
// the caller is not told.
void EmptySavedRequisition(const QString& number, qint64 pharmacy)
{
    Transaction tx;
    DefaultDatabase()->Execute(u"delete from YK_YPQLMX where YPQLDH=:YPQLDH and exists (select 1 from"
                               u" YK_YPQLD0 where YPQLDH=:YPQLDH and CKQXBH=:CKQXBH and QLZT00='3')"_sql,
        {{u"YPQLDH"_s, number}, {u"CKQXBH"_s, pharmacy}});
    tx.Commit(u"commit"_sql);
}

// Owns the transaction around DeleteOwnSaved, which SaveNewRequisitions runs inside its own; the
// commit is reached only when something was deleted.
bool DeleteSavedRequisition(const QString& number, qint64 pharmacy)
{
    Transaction tx;
    if (!DeleteOwnSaved(number, pharmacy))
        return false;
    tx.Commit(u"commit"_sql);
    return true;
}

void DeleteRequisitionLines(const QString& number)
{
    DefaultDatabase()->Execute(u"delete from YK_YPQLMX where YPQLDH = :YPQLDH"_sql, {{u"YPQLDH"_s, number}});
}

// Tests neither owner nor state and does not commit, so calling it without the lock described in
// the header would delete a requisition in any state.
void DeleteRequisitionDocument(const QString& number)
{
    DeleteRequisitionLines(number);
    DefaultDatabase()->Execute(u"delete from YK_YPQLD0 where YPQLDH = :YPQLDH"_sql, {{u"YPQLDH"_s, number}});
}

// Blank numbers are skipped. The commit stands after the loop, so an error on the third number
// also leaves the first two unsent.
void SendRequisitions(const QStringList& numbers, const QString& link)
{
    Transaction tx(Transaction::Kind::Whole);
    for (const QString& number : numbers) {
        if (number.trimmed().isEmpty())
            continue;
        DefaultDatabase()->Execute(
            u"UPDATE YK_YPQLD0 SET QLZT00='0' WHERE YPQLDH=:YPQLDH"_sql, {{u"YPQLDH"_s, number.trimmed()}});
        // The link serves only as a switch here: the procedure receives the requisition number and
        // not the schema name. It runs after the state has become '0' and before the commit.
        if (!link.isEmpty()) {
            StoredProc send(u"SP_YF_FSQLD0"_s);
            send.ParamByName(u"p_YPQLDH"_s).SetAsString(number.trimmed());
            send.ExecProc();
        }
    }
    tx.Commit(u"Commit"_sql);
}

// Only site "8" reads the setting; there, a missing setting, "N" and a blank value all mean that
// there is no remote store.
QString RemoteStoreLink(const QString& siteCode)
{
    if (siteCode != u"8"_s)
        return {};
    const QString link = GetSysParam(u"YF_DBLINK"_s, u"N"_s).trimmed();
    if (link == u"N"_s || link.isEmpty())
        return {};
    // The name ends up as an identifier in statement text through LinkTable, so it must be a plain
    // one: a letter or underscore, then up to 62 letters, digits or underscores. A name with a dot
    // or a space raises instead of reaching a statement.
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
    if (!plain.match(link).hasMatch())
        throw DbError(DbError::Kind::Statement, u"药库连接名"_s + link + u"无效!"_s);
    return link;
}

// Returns the number of requisitions set back. Those rows are no longer '0' afterwards, so running
// it again at once finds none of them. Only `start` is tested, so a caller gives both dates or
// neither.
int TakeBackSync(const QString& link, qint64 pharmacy, const QString& start, const QString& end)
{
    // The remote head's CKQXBH passes through SF_YF_DYFYNMZH before it is compared with this
    // pharmacy's number, while the local CKQXBH is compared directly. The bracket of the subquery
    // stays open so that a period can still be added.
    Sql sql = u"UPDATE YK_YPQLD0 SET QLZT00='3' WHERE QLZT00='0' AND CKQXBH=:YFBMBH"
              u" AND YPQLDH IN (SELECT YPQLDH FROM "_sql
        + LinkTable(link, u"YK_YPQLD0"_sql) + u" WHERE SF_YF_DYFYNMZH(CKQXBH,'BMBH','0')=:YFBMBH AND QLZT00='3'"_sql;
    QVariantMap params {{u"YFBMBH"_s, pharmacy}};
    if (!start.isEmpty()) {
        // Added inside the open subquery, so the period applies to the remote heads' QLRQ00; the
        // closing bracket must come after it.
        sql += u" AND QLRQ00>=:QSRQ AND QLRQ00<=:JZRQ"_sql;
        params.insert(u"QSRQ"_s, start);
        params.insert(u"JZRQ"_s, end);
    }
    sql += u")"_sql;
    // Committed at once: the sync must not stay pending on the shared connection for a later commit.
    Transaction tx;
    const int rows = DefaultDatabase()->Execute(sql, params);
    tx.Commit();
    return rows;
}

// Opens no Transaction, because the procedure is marked as committing by itself. The number is
// read from its output parameter after the call, and an empty one becomes "0", so the caller has a
// single value to test for no plan.
QString GenerateRequisitionPlan(qint64 store, qint64 pharmacy, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form)
{
    StoredProc plan(u"SP_YF_YPSLJHSC"_s);
    SetRequisitionPlanParams(plan, store, pharmacy, operatorNo, category, pharmacologyClass, form);
    plan.SetCommitsItself(true);
    plan.ExecProc();
    const QString number = plan.ParamByName(u"P_CGJHDH"_s).AsString().trimmed();
    return number.isEmpty() ? u"0"_s : number;
}

// Sets the inputs only; the output P_CGJHDH is left for the caller to read. The operator goes into
// both P_CZYBH0 and P_LYRBH0, just as a saved requisition carries one operator in CZYBH0 and
// LYRBH0.
void SetRequisitionPlanParams(StoredProc& plan, qint64 store, qint64 dept, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form)
{
    plan.ParamByName(u"P_YKBMBH"_s).SetAsInteger(store);
    plan.ParamByName(u"P_YFBMBH"_s).SetAsInteger(dept);
    plan.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    plan.ParamByName(u"P_LYRBH0"_s).SetAsInteger(operatorNo);
    plan.ParamByName(u"P_LBBH00"_s).SetAsString(category);
    plan.ParamByName(u"P_YLBH00"_s).SetAsString(pharmacologyClass);
    plan.ParamByName(u"P_JXBH00"_s).SetAsString(form);
}

QString SuspendedRequisitionDrugs(const QString& number, qint64 pharmacy)
{
    // The exists test keeps a line from being named twice when the drug has several stock rows
    // marked '1'. An aggregate without grouping still returns one row when nothing matches, with a
    // null that reads as empty text.
    Query q(u"select string_agg(trim(A.YPMC00), '、' order by A.YPQLPC) YPMC00 from YK_YPQLMX A "
            u"where exists(select 1 from YF_YPKCXX B where B.YFBMBH=:YFBMBH and A.YPNM00=B.YPNM00 and B.ZTBZ00='1')"
            u" and A.YPQLDH=:YPQLDH"_sql);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(pharmacy);
    q.ParamByName(u"YPQLDH"_s).SetAsString(number);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Errors are turned into the outcome instead of being raised, so the caller tests Ok() rather than
// catching.
TReceiptOutcome ConfirmRequisitionReceipt(const QString& number, qint64 pharmacy, int operatorNo, const QString& link)
{
    TReceiptOutcome outcome;
    Transaction tx;
    try {
        StoredProc booking(u"SP_YF_YPSLRKQR"_s);
        booking.ParamByName(u"p_YPQLDH"_s).SetAsString(number);
        booking.ParamByName(u"P_YFBMBH"_s).SetAsInteger(pharmacy);
        booking.ParamByName(u"P_QRRBH0"_s).SetAsInteger(operatorNo);
        booking.ExecProc();
        // Read before the commit but copied to the outcome only after it, so a failed commit
        // cannot leave a stock-in number beside an error.
        const QString stockIn = booking.ParamByName(u"p_YPRKDH"_s).AsString().trimmed().left(100);
        // The remote copy is changed before the same commit as the booking, so an error here takes
        // the booking back as well.
        if (!link.isEmpty())
            DefaultDatabase()->Execute(
                u"UPDATE "_sql + LinkTable(link, u"YK_YPQLD0"_sql) + u" SET QLZT00='2' WHERE YPQLDH=:YPQLDH"_sql,
                {{u"YPQLDH"_s, number}});
        tx.Commit(u"Commit"_sql);
        outcome.StockIn = stockIn;
    } catch (const std::exception& e) {
        tx.Rollback(u"RollBack"_sql);
        outcome.Error = ErrorTextOf(e);
        const auto* shown = dynamic_cast<const UserFacingError*>(&e);
        // The detail falls back to the error text, so the caller has something to show there for
        // errors that carry no detail of their own.
        outcome.Detail = shown && !shown->ErrorDetail().isEmpty() ? shown->ErrorDetail() : outcome.Error;
    }
    return outcome;
}

namespace {

// Batches keep their dates as 'YYYYMMDD'; a date typed with separators is taken as well.
bool IsBatchDate(const QString& text)
{
    return IsValidYYYYMMDD(text) || IsOracleDateText(text);
}

} // namespace

// Empty dates skip the format test. The two format refusals come back with Warning false, the
// order of the dates with Warning true, so a caller can show them differently.
TBatchRefusal CheckBatchCorrections(const QList<TBatchCorrection>& lines)
{
    for (int row = 0; row < lines.size(); ++row) {
        const QString sterilised = lines[row].Sterilised.trimmed();
        const QString expiry = lines[row].Expiry.trimmed();
        if (!sterilised.isEmpty() && !IsBatchDate(sterilised))
            return {u"输入的灭菌日期非有效日期格式！"_s, u"SCRQ00"_s, row, false};
        if (!expiry.isEmpty() && !IsBatchDate(expiry))
            return {u"输入的失效日期非有效日期格式！"_s, u"YPSXRQ"_s, row, false};
        // The dates are compared as text, which for 'YYYYMMDD' is date order: 20240301 against
        // 20240228 is refused, and equal dates pass. An empty expiry sorts before any text, so a
        // sterilisation date without an expiry is refused here too.
        if (!sterilised.isEmpty() && sterilised > expiry)
            return {u"失效日期不能小于灭菌日期!"_s, u"SCRQ00"_s, row, true};
    }
    return {};
}

// Each correction makes three writes, and all corrections share one commit, so an error on a later
// line also undoes the earlier ones.
void SaveBatchCorrections(const QList<TBatchCorrection>& lines)
{
    Transaction tx;
    for (const TBatchCorrection& line : lines) {
        DefaultDatabase()->Execute(u"update yk_yprkmx set SCPH00=:SCPH00, SCRQ00=:SCRQ00, YPSXRQ=:YPSXRQ,"
                                   u" SCCJBH=:SCCJBH, SCCJZW=:SCCJZW where YPRKPC=:YPRKPC"_sql,
            {{u"SCPH00"_s, line.Number}, {u"SCRQ00"_s, line.Sterilised}, {u"YPSXRQ"_s, line.Expiry},
                {u"SCCJBH"_s, line.MakerCode.trimmed()}, {u"SCCJZW"_s, line.MakerName.trimmed()},
                {u"YPRKPC"_s, line.Batch}});
        // The condition LBBH00='9' limits this to one category; for a drug of another category the
        // update matches no row and the maker changes only on the batch.
        DefaultDatabase()->Execute(u"update BM_YD0000 set SCCJBH=:SCCJBH where LBBH00='9' and YPNM00=:YPNM00"_sql,
            {{u"SCCJBH"_s, line.MakerCode.trimmed()}, {u"YPNM00"_s, line.Drug}});
        // The store's stock rows of the batch and its ledger follow, in the stock routine's hands.
        StoredProc batch(u"SP_YK_PCXXXG"_s);
        batch.ParamByName(u"P_YPRKPC"_s).SetAsString(line.Batch);
        batch.ParamByName(u"P_SCPH00"_s).SetAsString(line.Number);
        batch.ParamByName(u"P_YPSXRQ"_s).SetAsString(line.Expiry);
        batch.ExecProc();
    }
    tx.Commit(u"Commit"_sql);
}

// Unlike ConfirmRequisitionReceipt, this catches nothing: an error leaves before the commit and
// reaches the caller.
void SyncRemoteDeliveries(qint64 pharmacy, const QString& start, const QString& end)
{
    Transaction tx;
    StoredProc sync(u"SP_YF_GXSFSL"_s);
    sync.ParamByName(u"P_YFBMBH"_s).SetAsInteger(pharmacy);
    sync.ParamByName(u"P_QSRQ00"_s).SetAsString(start);
    sync.ParamByName(u"P_JZRQ00"_s).SetAsString(end);
    sync.ExecProc();
    tx.Commit();
}

// The procedure takes no parameters, so a run cannot be narrowed to one pharmacy or period from
// here.
void SyncStoreAssignments()
{
    Transaction tx;
    StoredProc sync(u"SP_YF_FYYKLSTB"_s);
    sync.ExecProc();
    tx.Commit();
}

// Takes the stock-in number that ConfirmRequisitionReceipt returned, so it can run only after a
// successful booking. It has a transaction of its own because the booking is already committed by
// then.
void SplitReceivedStockIn(qint64 pharmacy, const QString& stockIn, int operatorNo)
{
    Transaction tx;
    StoredProc after(u"SP_YF_YPCFZDCL"_s);
    after.ParamByName(u"P_YFBMBH"_s).SetAsInteger(pharmacy);
    after.ParamByName(u"P_RKDH00"_s).SetAsString(stockIn);
    after.ParamByName(u"P_QRR000"_s).SetAsInteger(operatorNo);
    after.ExecProc();
    tx.Commit();
}
