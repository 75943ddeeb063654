/*
 * Checks and carries out drug returns for a ward. An order first passes the two problem checks,
 * where an empty text means it may go on, and its save then makes a return line for each request
 * line. The execution side ticks rows and sums up borrowed drugs in memory, looks up details for
 * chosen ids, and hands those ids to one procedure call. The admixture save does both steps for
 * each line. The procedures get PCOMMIT 'N', so each save ends with a commit issued here.
 */
#include "uWardReturns.h"

#include "Database.h"
#include "GbkText.h"
#include "uDLLDM.h"
#include "uModuleGlobals.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The ids (numbers from the database) as one bound text for "= any(string_to_array(:IDS, ',')::numeric[])".
QString IdList(const QStringList& ids)
{
    // Blank ids are dropped because an empty element between commas would fail the cast to
    // numeric. For example " 12 ", "" and "7" become "12,7". With no id left, the statements match
    // no row.
    QStringList kept;
    for (const QString& id : ids)
        if (!id.trimmed().isEmpty())
            kept << id.trimmed();
    return kept.join(u',');
}

// The field of every row the statement (binding :IDS) finds for the ids.
QStringList ColumnOf(Database* db, const Sql& sql, const QStringList& ids, const QString& field)
{
    // The statement must name its parameter IDS. Values come back in the statement's own order,
    // and repeated values are kept.
    Query q(sql, db);
    q.ParamByName(u"IDS"_s).SetAsString(IdList(ids));
    q.Open();
    QStringList values;
    for (q.First(); !q.Eof(); q.Next())
        values << q.FieldByName(field).AsString();
    return values;
}

// A quantity as the borrowed-drug question shows it: no trailing zeros.
QString QuantityText(double value)
{
    // Fifteen significant digits hide binary rounding: 2.50 shows as "2.5", and 0.1 + 0.2 shows as
    // "0.3".
    return QString::number(value, 'g', 15);
}

} // namespace

QString ReturnReasonProblem(const QString& reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return u"请输入退药原因!"_s;
    // The limit counts bytes, not characters. A Chinese character takes two in GBK, so 50 of them
    // pass and 51 (102 bytes) are refused.
    if (ToGbk(trimmed).size() > 100)
        return u"退药原因输入长度超过100,请重新输入!"_s;
    return {};
}

QString ReturnQuantityProblem(const QList<TReturnOrderLine>& lines)
{
    // One pass fills all three lists, so a row can stand in more than one. The order of the tests
    // after the loop decides which kind is reported.
    QStringList empty, tooMany, negative;
    for (const TReturnOrderLine& line : lines) {
        const double quantity = line.Quantity.value_or(0);
        if (!line.Quantity || quantity == 0)
            empty << line.RowNo;
        // With a total of 10 and 4 returned, 6 still passes and 6.5 does not.
        if (line.Total - line.Returned < quantity)
            tooMany << line.RowNo;
        if (quantity < 0)
            negative << line.RowNo;
    }
    if (!empty.isEmpty())
        return u"第"_s + empty.join(u',') + u"行,冲销数量为0或空,不能保存!"_s;
    if (!tooMany.isEmpty())
        return u"第"_s + tooMany.join(u',') + u"行,最大冲销数量=总数量-已退数据,输入值过大,不能保存!"_s;
    if (!negative.isEmpty())
        return u"第"_s + negative.join(u',') + u"行，冲销数量为负数不能保存！"_s;
    return {};
}

TWardReturnDraft::TWardReturnDraft(Database* db)
    : db_(db ? db : HisDatabase())
{ }

void TWardReturnDraft::Clear() const
{
    Transaction tx(db_);
    db_->Execute(u"delete from YF_BQTYKD_TEMP "_sql);
    tx.Commit();
}

void TWardReturnDraft::Add(const QStringList& lineIds) const
{
    Transaction tx(db_);
    // The ids travel as one text that the database splits, so a single statement adds them all
    // whatever their number.
    db_->Execute(u"insert into YF_BQTYKD_TEMP(YPQLPC) select x::numeric from "
                 "unnest(string_to_array(:IDS, ',')) x where x::numeric not in (select YPQLPC from YF_BQTYKD_TEMP)"_sql,
        {{u"IDS"_s, lineIds.join(u',')}});
    tx.Commit();
}

void TWardReturnDraft::Remove(const QStringList& lineIds) const
{
    Transaction tx(db_);
    // An id that is not in the draft matches no row, so removing a line again does no harm.
    db_->Execute(u"delete from YF_BQTYKD_TEMP where YPQLPC = any(string_to_array(:IDS, ',')::numeric[])"_sql,
        {{u"IDS"_s, lineIds.join(u',')}});
    tx.Commit();
}

TWardReturnOrder::TWardReturnOrder(Database* db)
    : db_(db ? db : HisDatabase())
{ }

QList<qint64> TWardReturnOrder::Save(const QList<TReturnOrderLine>& lines, const QString& reason) const
{
    // The quantities are not checked here, and an empty one is written as 0, so
    // ReturnQuantityProblem has to be asked before this is called.
    QList<qint64> made;
    Transaction tx(db_);
    for (const TReturnOrderLine& line : lines) {
        // The procedure call below passes no quantity. BCCXSL is where this save puts it, so the
        // update must come first and in the same transaction.
        db_->Execute(u"update YF_YZYPSQ set BCCXSL = :BCCXSL where YPQLPC = :YPQLPC"_sql,
            {{u"BCCXSL"_s, line.Quantity.value_or(0)}, {u"YPQLPC"_s, line.LineId}});
        StoredProc proc(u"SP_YF_YZYPSQ_CXCZ"_s, db_);
        proc.Prepare();
        proc.ParamByName(u"PYPQLPC"_s).SetValue(line.LineId);
        proc.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
        proc.ParamByName(u"PTYYY00"_s).SetAsString(reason);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        // The new line's number can be read only after ExecProc. The result keeps the order of the
        // lines given, so entry i belongs to line i.
        made << proc.ParamByName(u"PCXQLPC"_s).AsString().toLongLong();
    }
    tx.Commit(u" commit "_sql);
    return made;
}

TWardReturnExecution::TWardReturnExecution(Database* db)
    : db_(db ? db : HisDatabase())
{ }

void TWardReturnExecution::Toggle(QList<TPendingReturn>& rows, int index, TReturnPage page)
{
    // An index outside the list, such as -1 for no current row, changes nothing.
    if (index < 0 || index >= rows.size())
        return;
    TPendingReturn& row = rows[index];
    const bool wholeBag = page == TReturnPage::Admixture || (page == TReturnPage::Narcotic && row.Admixed);
    if (!wholeBag) {
        row.Ticked = !row.Ticked;
        return;
    }
    // Without this stop, an empty batch would match the other rows without a batch in the same
    // order and day, and they would be ticked as if they were one bag.
    if (row.Batch.trimmed().isEmpty())
        return;
    // The new tick is fixed before the loop, because the loop also writes the clicked row. A bag
    // with mixed ticks ends up all alike, following the opposite of the clicked row.
    const bool ticked = !row.Ticked;
    const TPendingReturn bag = row;
    for (TPendingReturn& other : rows)
        if (other.Batch == bag.Batch && other.Order == bag.Order && other.Day == bag.Day)
            other.Ticked = ticked;
}

QList<TBorrowedDrug> TWardReturnExecution::BorrowedDrugs(const QList<TPendingReturn>& rows, bool herbalCounts)
{
    QList<TBorrowedDrug> drugs;
    for (const TPendingReturn& row : rows) {
        if (!row.Ticked || row.NarcoticLine == u"Y"_s || row.OrderKind == u"1"_s || row.OrderKind == u"2"_s)
            continue;
        // Category "2" is the herbal one, and the caller decides whether it counts.
        if (row.Category == u"2"_s && !herbalCounts)
            continue;
        // Only Drug decides whether two rows are the same drug. Name, strength and unit stay those
        // of the first row met.
        auto found
            = std::find_if(drugs.begin(), drugs.end(), [&](const TBorrowedDrug& d) { return d.Drug == row.Drug; });
        if (found == drugs.end()) {
            // A drug met once keeps its decimals. Three lines of 1.5 give "1.5", then 3, then 4.5
            // rounded to "5".
            drugs << TBorrowedDrug {row.Drug, row.Name, row.Strength, row.Unit, QuantityText(row.Quantity)};
        } else {
            // Kept as the question always showed it: the sum is stored rounded to a whole number.
            found->Total = QString::number(std::llround(found->Total.toDouble() + row.Quantity));
        }
    }
    return drugs;
}

QString TWardReturnExecution::BorrowedText(
    const QString& ward, const QList<TBorrowedDrug>& drugs, bool booking, bool giveBack)
{
    const QString count = QString::number(drugs.size());
    // Only booking without giveBack gets the direct-booking heading; the other three combinations
    // get the one for drugs to be given back.
    QString text
        = ward + (booking && !giveBack ? u",直接借药记账如下(共"_s : u",需要归还药品如下(共"_s) + count + u"个药品):"_s;
    for (const TBorrowedDrug& d : drugs)
        text += u"\r"_s + d.Name + u"["_s + d.Strength + u"] "_s + d.Total + d.Unit + u";"_s;
    return text;
}

QStringList TWardReturnExecution::AdmixedReturnLines(const QStringList& ids) const
{
    // CXJPID leads from the return line to its admixture line (LSH000), and MXBQID from there to
    // the label whose CZLX00 is tested. A line lacking either link drops out.
    return ColumnOf(db_,
        u"select a.YPQLPC from yf_yzypsq a,YF_JPMXYZ b,YF_JPMXBQ C "
        "where a.YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
        " and a.cxjpid>0 and a.CXJPID = b.LSH000 and B.MXBQID=C.MXBQID AND C.CZLX00>='2' order by a.YPQLPC"_sql,
        ids, u"YPQLPC"_s);
}

QStringList TWardReturnExecution::ChargedHerbalNames(const QStringList& ids) const
{
    // Here b is the line asked about and a is its source, reached through CXPCID. The name and the
    // JCZSL0 test come from the source, the category from the line itself.
    return ColumnOf(db_,
        u"select a.YPMC00 from yf_yzypsq a,yf_yzypsq b "
        "where b.YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
        " and a.YPQLPC=b.CXPCID and b.YPDLBH='2' and a.JCZSL0>0 order by b.YPQLPC"_sql,
        ids, u"YPMC00"_s);
}

void TWardReturnExecution::Execute(const QStringList& ids, int executor, bool booking) const
{
    const QString flag = booking ? u"Y"_s : u"N"_s;
    StoredProc proc(u"SP_YF_ZYBRTY_JP"_s, db_);
    proc.Prepare();
    // The whole list goes into one call, so its lines are committed together or not at all.
    proc.ParamByName(u"PYPQLPC"_s).SetAsString(IdList(ids));
    proc.ParamByName(u"PLYRBH0"_s).SetValue(executor);
    proc.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
    proc.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    proc.ParamByName(u"PSFZJYD"_s).SetAsString(flag);
    proc.ParamByName(u"PPJZJYD"_s).SetAsString(flag);
    Transaction tx(db_); // a refusal leaves nothing open
    proc.ExecProc();
    // Only an answer of '0' skips the commit, and the transaction then ends without one. The flag
    // can be read only after ExecProc.
    if (proc.ParamByName(u"PZXCGBZ"_s).AsString().trimmed() != u"0"_s)
        tx.Commit();
}

TAdmixtureReturnOrder::TAdmixtureReturnOrder(Database* db)
    : db_(db ? db : HisDatabase())
{ }

qint64 TAdmixtureReturnOrder::LabelId(const QString& scanned) const
{
    // A label with several admixture lines gives several rows with the same MXBQID, so reading the
    // first is enough. A label without such a line counts as not found.
    Query q(u" select a.MXBQID from YF_JPMXYZ a,YF_JPMXBQ b where a.mxbqid=b.mxbqid and b.txm000 = :TXM000 "_sql, db_);
    q.ParamByName(u"TXM000"_s).SetAsString(scanned.trimmed());
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName(u"MXBQID"_s).AsString().toLongLong();
}

QList<qint64> TAdmixtureReturnOrder::Save(
    const QList<TAdmixtureReturnLine>& lines, const QString& reason, bool booking) const
{
    QList<qint64> made;
    Transaction tx(db_);
    for (const TAdmixtureReturnLine& line : lines) {
        StoredProc order(u"SP_YF_YZYPSQ_CXCZ"_s, db_);
        order.Prepare();
        order.ParamByName(u"PYPQLPC"_s).SetValue(line.LineId);
        order.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
        order.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
        order.ParamByName(u"PTYYY00"_s).SetAsString(reason);
        // This ties the return to its admixture line. Unlike TWardReturnOrder::Save, no quantity
        // is written beforehand.
        order.ParamByName(u"Pjpmxid"_s).SetValue(line.AdmixtureId);
        order.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        order.ExecProc();
        // Kept as text because the execution takes its lines as a text list; it becomes a number
        // only for the result.
        const QString returnLine = order.ParamByName(u"PCXQLPC"_s).AsString();

        // The execution works on the return line just made, so it must follow the order call
        // within the same pass and the same transaction.
        StoredProc execute(u"SP_YF_ZYBRTY_JP"_s, db_);
        execute.Prepare();
        execute.ParamByName(u"PYPQLPC"_s).SetAsString(returnLine);
        execute.ParamByName(u"PLYRBH0"_s).SetValue(CurOperatorNo);
        execute.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
        execute.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
        execute.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        execute.ParamByName(u"PSFZJYD"_s).SetAsString(booking ? u"Y"_s : u"N"_s);
        execute.ExecProc();
        made << returnLine.toLongLong();
    }
    tx.Commit(u" commit "_sql);
    return made;
}
