/*
 * Checks stock-out lines, saves and confirms entered stock-outs, and has database procedures draw
 * up stock-outs from a transfer plan or a requisition. PrepareEnteredStockOutLines sets a query up
 * for cached editing; the check functions walk its records, and SaveEnteredStockOut writes header
 * and lines in one transaction. State 0 in CKZT00 marks a stock-out still open to change, and
 * saving and confirming test it in the database as they write. Those two turn an exception from
 * their database work into an outcome, while the procedure calls and the requisition deletion let
 * it pass to the caller.
 */
#include "uLosses.h"

#include "Database.h"
#include "UnitYF_Pub_Components.h"
#include "UserFacingError.h"
#include "uHisPrivate.h"
#include "uModuleGlobals.h"
#include "uRequisitions.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kNotEntered = u"所操作的出库单已经被确认,不能再次进行操作！"_s;

TStockOutOutcome FailedWith(const std::exception& e, const QString& number)
{
    return FailedOutcome<TStockOutOutcome>(e, number);
}

QString Line(Query& lines, const QString& field)
{
    return lines.FieldByName(field).AsString();
}

// Row -1 stands for the header, which has no line to select. The message must not be empty, since
// Refused() goes by it alone.
TLineRefusal Refuse(int row, const QString& field, const QString& message)
{
    return TLineRefusal {row, field, message};
}

// The stock check of one line: by the drug's total, or by its batch at the line's prices.
QString StockShortage(Query& lines, bool byBatch)
{
    const QString name = Line(lines, u"YPMC00"_s);
    if (!byBatch)
        return HasEnoughStock(Line(lines, u"YPNM00"_s), Line(lines, u"CKSL00"_s), Line(lines, u"ZHL000"_s))
            ? QString()
            : name + u"库存不足无法出库"_s;
    return HasEnoughBatchStock(Line(lines, u"YPNM00"_s), Line(lines, u"CKSL00"_s), Line(lines, u"ZHL000"_s),
               Line(lines, u"SCPH00"_s), Line(lines, u"LSDJ00"_s), Line(lines, u"GJDJ00"_s))
        ? QString()
        : name + u" ["_s + Line(lines, u"SCPH00"_s).trimmed() + u"] 批次库存不足无法出库"_s;
}

// Beyond the range, or no number within it: NaN compares false with every bound.
bool Excessive(Query& lines)
{
    bool number = false;
    const double quantity = Line(lines, u"CKSL00"_s).toDouble(&number);
    // 999999999 itself still passes; 1000000000 does not, and neither does text such as abc.
    return !number || !std::isfinite(quantity) || quantity > 999999999;
}

} // namespace

// Stops at the first failing line and leaves the cursor there; when all lines pass, the cursor is
// at the end. A document without lines passes, so emptiness is left to the save.
TLineRefusal CheckLossLines(Query& lines, const QString& batchStockControl)
{
    int row = 0;
    for (lines.First(); !lines.Eof(); lines.Next(), ++row) {
        if (Line(lines, u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(row, u"YPMC00"_s, u"药品名称不能为空!"_s);
        if (Line(lines, u"CKSL00"_s).isEmpty())
            return Refuse(row, u"BZ0000"_s, u"数量不能为空!"_s);
        // The range comes before the stock: no pharmacy holds a quantity beyond it, so checked after the
        // stock it could never be answered.
        if (Excessive(lines))
            return Refuse(row, u"BZ0000"_s, u"数量超过有效范围[0..999999999]!"_s);
        // Only the exact text N selects the drug's total; an empty or unknown setting checks by
        // batch.
        const QString shortage = StockShortage(lines, batchStockControl != u"N"_s);
        if (!shortage.isEmpty())
            return Refuse(row, u"CKSL00"_s, shortage);
    }
    return {};
}

TLineRefusal CheckOlderStockOut(const TOlderStockOutHeader& header, Query& lines)
{
    if (header.ReceiverText.trimmed().isEmpty())
        return Refuse(-1, u"receiver"_s, u"领用部门不能为空!"_s);
    if (header.TypeCode == u"11"_s) {
        Query kind(u"select BMXZ00 from BM_BMBM00 where BMBH00=:BMBH00"_sql);
        kind.ParamByName(u"BMBH00"_s).SetAsString(header.Receiver.trimmed());
        kind.Open();
        // A department that is not found has an empty nature and is refused like one that is
        // neither 2 nor 3.
        const QString nature = kind.IsEmpty() ? QString() : kind.FieldByName(u"BMXZ00"_s).AsString().trimmed();
        if (nature != u"2"_s && nature != u"3"_s)
            return Refuse(-1, u"receiver"_s, u"调拨必须在药房之间进行!"_s);
        if (header.Receiver.trimmed() == QString::number(header.Pharmacy))
            return Refuse(-1, u"receiver"_s, u"无法向本药房调拨!"_s);
    }
    // The exemption needs both the setting N and this exact type name. It goes by name and not by
    // code, so renaming the type in the data would bring the stock check back.
    const bool stockChecked = !(header.DeptDrugStockCheck == u"N"_s && header.TypeName == u"科室领药"_s);
    int row = 0;
    for (lines.First(); !lines.Eof(); lines.Next(), ++row) {
        if (Line(lines, u"YPMC00"_s).trimmed().isEmpty())
            return Refuse(row, u"YPMC00"_s, u"药品名称不能为空!"_s);
        if (Line(lines, u"CKSL00"_s).isEmpty())
            return Refuse(row, u"CKSL00"_s, u"数量不能为空!"_s);
        if (Excessive(lines))
            return Refuse(row, u"CKSL00"_s, u"数量超过有效范围[0..999999999]!"_s);
        // Skips only the stock test; name, quantity and range were checked above. A BatchLookup
        // other than N or Y switches the stock test off, unlike in CheckLossLines, where any value
        // but N means by batch.
        if (!stockChecked || (header.BatchLookup != u"N"_s && header.BatchLookup != u"Y"_s))
            continue;
        const QString shortage = StockShortage(lines, header.BatchLookup == u"Y"_s);
        if (!shortage.isEmpty())
            return Refuse(row, u"CKSL00"_s, shortage);
    }
    return {};
}

// Only sets the query up: :CKDH00 is left unbound and the query unopened, so both remain for the
// caller.
void PrepareEnteredStockOutLines(Query& lines, UpdateSQL& update)
{
    // C_JXCJ is the difference of the two rounded amounts, so it agrees with the columns beside
    // it: at LSDJ00 0.833, GJDJ00 0.277 and CKSL00 2 they are 1.67 and 0.55, giving 1.12, where
    // rounding 1.112 directly would give 1.11. The statements below do not write these computed
    // columns.
    lines.SetSQL(
        u"SELECT X.YPCKPC,X.CXBZ00,X.CXCKPC,X.CKDH00,X.YPNM00,X.YPMC00,X.YPGG00,X.CKDW00,X.GJDJ00,X.LSDJ00,"
        u"X.PFDJ00,X.CKSL00,X.ZHL000,X.BZ0000,X.SCPH00,X.YPSXRQ,X.YKRKPC,"
        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100 C_CKJE,round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_GJJE,"
        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100-round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPCKMX X WHERE X.CKDH00=:CKDH00 ORDER BY X.YPCKPC"_sql);
    // New lines take CXBZ00 'Z' from the column's default. A line picked by batch books that batch.
    update.InsertSQL
        = u"insert into YF_YPCKMX (YPCKPC,CKDH00,YPNM00,YPMC00,YPGG00,CKDW00,GJDJ00,LSDJ00,PFDJ00,CKSL00,ZHL000,"
          u"BZ0000,SCPH00,YPSXRQ,YKRKPC) values (SQ_YF_YPCKMX_YPCKPC.NEXTVAL,:CKDH00,:YPNM00,:YPMC00,:YPGG00,"
          u":CKDW00,:GJDJ00,:LSDJ00,:PFDJ00,:CKSL00,:ZHL000,:BZ0000,:SCPH00,:YPSXRQ,nvl(cast(:YKRKPC as numeric),0))"_sql;
    update.ModifySQL
        = u"update YF_YPCKMX set CKDH00=:CKDH00,YPNM00=:YPNM00,YPMC00=:YPMC00,YPGG00=:YPGG00,CKDW00=:CKDW00,"
          u"GJDJ00=:GJDJ00,LSDJ00=:LSDJ00,PFDJ00=:PFDJ00,CKSL00=:CKSL00,ZHL000=:ZHL000,BZ0000=:BZ0000,"
          u"SCPH00=:SCPH00,YPSXRQ=:YPSXRQ,YKRKPC=nvl(cast(:YKRKPC as numeric),0) where YPCKPC=:OLD_YPCKPC"_sql;
    update.DeleteSQL = u"delete from YF_YPCKMX where YPCKPC=:OLD_YPCKPC"_sql;
    lines.SetUpdateObject(&update);
    lines.SetCachedUpdates(true);
}

TStockOutOutcome SaveEnteredStockOut(const TEnteredStockOut& doc, Query& lines)
{
    TStockOutOutcome out;
    out.Number = doc.Number;
    try {
        Transaction tx;
        if (doc.Number.isEmpty()) {
            // Tested before a number is drawn, so saving an empty new document uses none up and
            // writes nothing.
            if (lines.IsEmpty()) {
                out.Result = TStockOutOutcome::Emptied;
                return out;
            }
            out.Number = NextDocumentNo(u"YF_CKDH00"_s).trimmed();
            DefaultDatabase()->Execute(
                u"INSERT INTO YF_YPCKD0 (CKDH00,YFBMBH,CKBMBH,CKLXBH,CZY000,CKZT00,SRRQ00,SRSJ00,LYR000)"
                u" VALUES (:CKDH00,:YFBMBH,:CKBMBH,:CKLXBH,:CZY000,'0',TO_CHAR(SYSDATE,'YYYYMMDD'),"
                u"TO_CHAR(SYSDATE,'HH24:MI:SS'),:LYR000)"_sql,
                {{u"CKDH00"_s, out.Number}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"CKBMBH"_s, doc.Receiver},
                    {u"CKLXBH"_s, doc.TypeCode}, {u"CZY000"_s, CurOperatorNo},
                    {u"LYR000"_s, doc.Person.trimmed().isEmpty() ? u"-1"_s : doc.Person}});
        } else {
            // Locked, so a confirmation elsewhere waits for this save or this save sees it.
            Query state(u"select CKZT00 from YF_YPCKD0 where CKDH00=:CKDH00 and YFBMBH=:YFBMBH for update"_sql);
            state.ParamByName(u"CKDH00"_s).SetAsString(doc.Number);
            state.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
            state.Open();
            // No row covers a document that is gone or belongs to another pharmacy; both are
            // answered like a confirmed one.
            if (state.IsEmpty() || state.FieldByName(u"CKZT00"_s).AsString() != u"0"_s) {
                out.Result = TStockOutOutcome::NotEntered;
                out.Message = kNotEntered;
                return out;
            }
            if (lines.IsEmpty()) {
                DeleteStockOutDocument(doc.Number);
                tx.Commit();
                // Dropped only after the commit, so a failed deletion keeps the typed changes.
                // Applying them later would address rows that no longer exist.
                lines.CancelUpdates();
                out.Result = TStockOutOutcome::Emptied;
                return out;
            }
            if (doc.Loss)
                DefaultDatabase()->Execute(
                    u"UPDATE YF_YPCKD0 SET CZY000=:CZY000 WHERE CKDH00=:CKDH00 and CKZT00='0'"_sql,
                    {{u"CZY000"_s, CurOperatorNo}, {u"CKDH00"_s, doc.Number}});
            else
                DefaultDatabase()->Execute(u"UPDATE YF_YPCKD0 SET CZY000=:CZY000,CKBMBH=:CKBMBH,CKLXBH=:CKLXBH"
                                           u" WHERE CKDH00=:CKDH00 and CKZT00='0'"_sql,
                    {{u"CZY000"_s, CurOperatorNo}, {u"CKBMBH"_s, doc.Receiver}, {u"CKLXBH"_s, doc.TypeCode},
                        {u"CKDH00"_s, doc.Number}});
        }
        for (lines.First(); !lines.Eof(); lines.Next()) {
            // InsertSQL takes CKDH00 from the record, so each line needs the number before
            // ApplyUpdates. Lines that carry it already are not edited again. After a failed save
            // of a new document the lines hold the number drawn then; the next try draws another,
            // and this test has them stamped again.
            if (lines.FieldByName(u"CKDH00"_s).AsString() == out.Number)
                continue;
            lines.Edit();
            lines.FieldByName(u"CKDH00"_s).SetAsString(out.Number);
            lines.Post();
        }
        lines.ApplyUpdates();
        tx.Commit();
    } catch (const std::exception& e) {
        // Answers with the number the caller came with: for a new document that is empty, since
        // the drawn number was not stored.
        return FailedWith(e, doc.Number);
    }
    // Settles the cache only once the database has committed; done earlier, a failing commit would
    // lose the typed changes.
    lines.CommitUpdates();
    out.Result = TStockOutOutcome::Done;
    return out;
}

// The conditional UPDATE is check and change in one: of two workstations confirming the same loss,
// one gets 1 row and the other 0, which is answered as NotEntered. A stock-out of another type
// than 04 gets 0 rows too.
TStockOutOutcome ConfirmLoss(const QString& number, qint64 pharmacy, int operatorNo)
{
    TStockOutOutcome out;
    out.Number = number;
    Transaction tx;
    try {
        // Only an entered loss changes state; the change books it (the stock-out booking of the database).
        const int rows = DefaultDatabase()->Execute(
            u"UPDATE YF_YPCKD0 SET CKZT00='1',QRR000=:QRR000,QRRQ00=TO_CHAR(SYSDATE,'YYYYMMDD'),"
            u"QRSJ00=TO_CHAR(SYSDATE,'HH24:MI:SS') WHERE CKDH00=:CKDH00 and YFBMBH=:YFBMBH and CKLXBH='04'"
            u" and CKZT00='0'"_sql,
            {{u"QRR000"_s, operatorNo}, {u"CKDH00"_s, number}, {u"YFBMBH"_s, pharmacy}});
        if (rows != 1) {
            tx.Rollback(u"RollBack"_sql);
            out.Result = TStockOutOutcome::NotEntered;
            out.Message = kNotEntered;
            return out;
        }
        tx.Commit(u"Commit"_sql);
    } catch (const std::exception& e) {
        tx.Rollback(u"RollBack"_sql);
        return FailedWith(e, number);
    }
    out.Result = TStockOutOutcome::Done;
    return out;
}

// The answer 0 comes back as text just like a document number, and the commit runs for it as well,
// so the caller has to tell the two apart.
QString GenerateTransfer(const TTransferPlan& plan, qint64 pharmacy, int operatorNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_YFYPDBSC"_s);
    proc.ParamByName(u"P_DRBMBH"_s).SetAsString(plan.Receiving);
    proc.ParamByName(u"P_DCBMBH"_s).SetAsInteger(pharmacy);
    proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"P_LBBH00"_s).SetAsString(plan.Category);
    proc.ParamByName(u"P_YLBH00"_s).SetAsString(plan.PharmacologyClass);
    proc.ParamByName(u"P_JXBH00"_s).SetAsString(plan.DosageForm);
    proc.ParamByName(u"P_CKLXBH"_s).SetAsString(plan.TypeCode);
    proc.ParamByName(u"P_CKDH00"_s).SetAsString({});
    proc.ExecProc();
    const QString number = proc.ParamByName(u"P_CKDH00"_s).AsString().trimmed();
    tx.Commit();
    return number;
}

QString ProcessRequisition(const QString& requisition, qint64 pharmacy, int operatorNo)
{
    Transaction tx;
    StoredProc proc(u"SP_YF_YFYPQLCL"_s);
    proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(pharmacy);
    proc.ParamByName(u"P_YPQLDH"_s).SetAsString(requisition);
    proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(operatorNo);
    proc.ParamByName(u"P_CKDH00"_s).SetAsString({});
    proc.ExecProc();
    const QString number = proc.ParamByName(u"P_CKDH00"_s).AsString().trimmed();
    tx.Commit();
    return number;
}

// The lock is held until the commit, so nobody can process the requisition between the state test
// and the deletion. A requisition sent to another pharmacy finds no row and gives false.
bool DeleteSentRequisition(const QString& requisition, qint64 pharmacy)
{
    Transaction tx;
    Query locked(u"select QLZT00 from YK_YPQLD0 where YPQLDH=:YPQLDH and YKBMBH=:YKBMBH for update"_sql);
    locked.ParamByName(u"YPQLDH"_s).SetAsString(requisition);
    locked.ParamByName(u"YKBMBH"_s).SetAsInteger(pharmacy);
    locked.Open();
    if (locked.IsEmpty() || locked.FieldByName(u"QLZT00"_s).AsString() != u"0"_s)
        return false;
    DeleteRequisitionDocument(requisition);
    tx.Commit();
    return true;
}
