/*
 * Lists a department's requisitions, saves their lines and moves them through the states kept in
 * YK_YPQLD0.QLZT00. State '3' is the one in which a requisition can be edited, sent or deleted;
 * sending makes it '0', voiding '5', and taking back returns it to '3'. The state is tested in the
 * same transaction that writes, so a change made at another workstation isn't overwritten. The
 * list builders return SQL text together with its parameters, and the template, workbook, plan and
 * consumption functions supply lines or figures from other sources.
 */
#include "uDepartmentRequisitions.h"

#include "Database.h"
#include "SheetBook.h"
#include "UnitYF_Pub_Components.h"
#include "XlsSheet.h"
#include "uHostParams.h"
#include "uRequisitions.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString PendingRequisitionNo;

namespace {

// Every list of the window leaves out requisitions of another road (LYFS00 '4') and borrowing ('25').
const Sql kOwnRequisitions = u" nvl(A.LYFS00,'0')<>'4' and A.CKLXBH<>'25' and A.CKQXBH = :DEPT "_sql;
const Sql kNotFromMaterialsStores
    = u" and not exists (select 1 from bm_bmbm00 where bmbh00=A.YKBMBH and bmxz00 in ('6','z','2')) "_sql;

bool ReadNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().isEmpty() ? 0 : text.trimmed().toDouble(&ok);
    return text.trimmed().isEmpty() || ok;
}

double NumberOf(const QString& text)
{
    double value = 0;
    return ReadNumber(text, value) ? value : 0;
}

bool IsZeroQuantity(const TDeptRequisitionLine& line)
{
    return NumberOf(line.Quantity) == 0 && NumberOf(line.Remainder) == 0;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', 15);
}

// Runs inside the transaction of SaveDeptRequisition. Each line takes its YPQLPC from the
// sequence, and RequisitionLineSql sorts by that key, so the order of the calls becomes the order
// of the lines.
void InsertLine(const QString& number, const TDeptRequisitionLine& line)
{
    DefaultDatabase()->Execute(
        u"insert into YK_YPQLMX(YPQLPC,YPQLDH,YPNM00,YPMC00,YPGG00,QLDW00,GJDJ00,QLDJ00,ZHL000,QLSL00,PFDJ00,"
        u"JLQLSL,JLQLDW,JLZHL0,SYHL00) values (SQ_YK_YPQLMX_YPQLPC.NEXTVAL,:YPQLDH,:YPNM00,:YPMC00,:YPGG00,:QLDW00,"
        u":GJDJ00,:QLDJ00,:ZHL000,nvl(:QLSL00::numeric,0),:PFDJ00,:JLQLSL,:JLQLDW,:JLZHL0,:SYHL00)"_sql,
        {{u"YPQLDH"_s, number}, {u"YPNM00"_s, line.Drug.trimmed()}, {u"YPMC00"_s, line.Name},
            {u"YPGG00"_s, line.Strength}, {u"QLDW00"_s, line.Unit}, {u"GJDJ00"_s, line.Purchase.trimmed()},
            {u"QLDJ00"_s, line.Retail.trimmed()}, {u"ZHL000"_s, line.Factor.trimmed()},
            {u"QLSL00"_s, line.Quantity.trimmed()}, {u"PFDJ00"_s, line.Wholesale.trimmed()},
            {u"JLQLSL"_s, line.Remainder.trimmed()}, {u"JLQLDW"_s, line.RemainderUnit},
            {u"JLZHL0"_s, line.RemainderFactor.trimmed()}, {u"SYHL00"_s, line.Use.trimmed()}});
}

QString StateChangedText(const QString& number)
{
    return u"请领单"_s + number + u"状态已发生变化！请“刷新”查看！"_s;
}

} // namespace

// Reads only the first column of the first row. No row and an empty value both give an empty text,
// so a caller can't tell them apart.
QString FirstValue(const Sql& sql, const QVariantMap& params)
{
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

// StoreKind comes from the stored kind alone, while Materials is also set by the kind the caller
// passes in. Both can be true, as with stored "6" and passed "k".
TDeptRequisitionKind ReadDeptRequisitionKind(qint64 dept, const QString& curDeptKind)
{
    TDeptRequisitionKind kind;
    const QString stored
        = FirstValue(u"select coalesce(BMXZ00,'-1') from BM_BMBM00 where BMBH00=:BMBH00"_sql, {{u"BMBH00"_s, dept}});
    kind.StoreKind = stored == u"6"_s;
    // contains() is true for an empty text, so the empty test keeps a department without a kind
    // from counting as materials.
    const auto materials = [](const QString& k) { return !k.isEmpty() && u"kj"_s.contains(k); };
    kind.Materials = materials(curDeptKind) || materials(stored);
    return kind;
}

// The store kind is tested first and therefore wins when both flags are set. The asking department
// is left out of its own list.
QList<TBMInfo> ReadRequisitionSuppliers(qint64 dept, const TDeptRequisitionKind& kind, const QString& hospitalId)
{
    Sql sql = u"SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE "_sql;
    if (kind.StoreKind)
        sql += u"BMXZ00='6'"_sql;
    else if (kind.Materials)
        sql += u"BMXZ00='c'"_sql;
    else
        sql += u"BMXZ00 in('6','2','3')"_sql;
    sql += u" AND FLAG00 = '1' AND SFYX00 = '1' and CZBZ00<>'2' and BMBH00<>:DEPT"_sql;
    QVariantMap params {{u"DEPT"_s, dept}};
    // With the setting at '1' only departments of the given hospital are offered. The parameter
    // goes into the map together with its condition, so the loop below doesn't set a name the text
    // lacks.
    if (GetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"0"_s) == u"1"_s) {
        sql += u" and YYID00=:YYID00"_sql;
        params.insert(u"YYID00"_s, hospitalId);
    }
    sql += kind.StoreKind || kind.Materials ? u" order by PXXH00"_sql : u" order by decode(BMXZ00,'6',0,1),PXXH00"_sql;
    Query q(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    QList<TBMInfo> suppliers;
    for (; !q.Eof(); q.Next())
        suppliers.append({q.FieldByName(u"BMBH00"_s).AsString(), q.FieldByName(u"BMMC00"_s).AsString()});
    return suppliers;
}

// Runs one query per group and returns every group, even one without documents. Groups 0 and J
// share state '0' and are told apart by SFYJD0, so a sent requisition moves from one to the other
// when that flag becomes 'Y'.
QList<TRequisitionTreeGroup> ReadRequisitionTree(qint64 dept, bool materials, const QString& from, const QString& to)
{
    struct Group
    {
        QString code, caption, materialsCaption;
    };
    const Group groups[]
        = {{u"3"_s, u"新开"_s, {}}, {u"0"_s, u"待处理"_s, {}}, {u"J"_s, u"药库已接单"_s, u"仓库已接单"_s},
            {u"1"_s, u"药库出库(未入库)"_s, u"仓库出库(未入库)"_s}, {u"2"_s, u"已处理"_s, {}}, {u"5"_s, u"作废"_s, {}}};
    QList<TRequisitionTreeGroup> tree;
    for (const Group& g : groups) {
        TRequisitionTreeGroup group {
            g.code, materials && !g.materialsCaption.isEmpty() ? g.materialsCaption : g.caption, {}};
        Sql sql = u"select distinct YPQLDH, QLRQ00, QLRQGG, CZYXM0 from VW_YK_YPQLDCX A where"_sql + kOwnRequisitions
            + u" and QLZT00 = :STATE and QLRQ00 between :QSRQ and :JZRQ "_sql;
        // Materials requisitions never go to a drug store or pharmacy; done and void ones are listed all.
        if (materials && g.code != u"2"_s && g.code != u"5"_s)
            sql += kNotFromMaterialsStores;
        if (g.code == u"0"_s)
            sql += u" and nvl(SFYJD0,'N')<>'Y' "_sql;
        else if (g.code == u"J"_s)
            sql += u" and SFYJD0='Y' "_sql;
        sql += u" ORDER BY YPQLDH DESC "_sql;
        Query q(sql);
        q.ParamByName(u"DEPT"_s).SetAsInteger(dept);
        q.ParamByName(u"STATE"_s).SetAsString(g.code == u"J"_s ? u"0"_s : g.code);
        q.ParamByName(u"QSRQ"_s).SetAsString(from);
        q.ParamByName(u"JZRQ"_s).SetAsString(to);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString number = q.FieldByName(u"YPQLDH"_s).AsString();
            group.Documents.append({number, q.FieldByName(u"QLRQ00"_s).AsString(),
                q.FieldByName(u"QLRQGG"_s).AsString() + u"【"_s + number + u"】"_s
                    + q.FieldByName(u"CZYXM0"_s).AsString()});
        }
        tree.append(group);
    }
    return tree;
}

// Builds one of three statements: a single requisition by number, without regard to dates or
// state; an empty set for a code that isn't a group; or a group's requisitions in the date range.
// The group tests repeat those of ReadRequisitionTree, so both must change together or the list
// and the tree disagree.
TBoundSql RequisitionHeaderSql(
    qint64 dept, bool materials, const QString& code, const QString& number, const QString& from, const QString& to)
{
    TBoundSql bound;
    bound.Text = u"select distinct YPQLDH, YKBMBH, CZYBH0, QLRQ00, QLSJ00, CKQXBH, CKLXBH,"
                 u" (select BMMC00 from BM_BMBM00 where BMBH00 = A.YKBMBH) YKBMMC, CZYXM0, QLRQGG, QLZT00"
                 u" from VW_YK_YPQLDCX A where"_sql
        + kOwnRequisitions;
    bound.Params.insert(u"DEPT"_s, dept);
    const bool dated = code == u"0"_s || code == u"J"_s || code == u"1"_s || code == u"3"_s;
    if (!number.isEmpty()) {
        bound.Text += u" and YPQLDH = :YPQLDH "_sql;
        bound.Params.insert(u"YPQLDH"_s, number);
        return bound;
    }
    if (!dated && code != u"2"_s && code != u"5"_s) {
        // The root: the set stays empty but open, so a new requisition can be started.
        bound.Text += u" and 1=0"_sql;
        return bound;
    }
    bound.Text += u" and QLRQ00 between :QSRQ and :JZRQ"_sql;
    bound.Params.insert(u"QSRQ"_s, from);
    bound.Params.insert(u"JZRQ"_s, to);
    if (dated && materials)
        bound.Text += kNotFromMaterialsStores;
    if (code == u"0"_s)
        bound.Text += u" and QLZT00 = '0' and nvl(A.SFYJD0,'N')<>'Y'"_sql;
    else if (code == u"J"_s)
        bound.Text += u" and QLZT00 = '0' and A.SFYJD0='Y'"_sql;
    else {
        bound.Text += u" and QLZT00 = :STATE"_sql;
        bound.Params.insert(u"STATE"_s, code);
    }
    bound.Text += u" ORDER BY YPQLDH DESC"_sql;
    return bound;
}

// supplierStock chooses between the supplier's stock from SF_YK_GETYPKC and a plain '0' followed
// by the drug's stock unit. Both come back as YKYPKC, so the reader of the lines needs no case for
// it.
TBoundSql RequisitionLineSql(qint64 dept, const QString& number, bool supplierStock)
{
    TBoundSql bound;
    bound.Text
        = u"select YPQLPC, YPQLDH, YPMC00, YPGG00, GJBZBM, GJBZMC, QLDW00, ZBXH00, YPNM00, QLSL00, GJDJ00,"
          u" QLDJ00, GJJE00, LSJE00, ZHL000, QLRQ00, QLSJ00, substr(SF_YF_GETYPKC(YPNM00, :DEPT, 0, 2),1,100) KCSL00,"
          u" K2ZJJL, JLZHL0, JLQLDW, JLQLSL, (QLSL00 * K2ZJJL) as QLZJL0, PFDJ00, YPBM00, SFSLXX, SYSYL0, SYHL00,"_sql;
    bound.Text += supplierStock ? u" substr(SF_YK_GETYPKC(a.YPNM00,a.YKBMBH,1),1,100) as YKYPKC,"_sql
                                : u" '0'||(select KCDW00 from BM_YD0000 where YPNM00=a.YPNM00) as YKYPKC,"_sql;
    bound.Text += u" SCCJZW, GHDWMC,"
                  u" (select KCSX00 from YF_YPKCXX where YFBMBH = :DEPT and YPNM00 = a.YPNM00) KCSX00,"
                  u" (select KCXX00 from YF_YPKCXX where YFBMBH = :DEPT and YPNM00 = a.YPNM00) KCXX00, BZ0000"
                  u" from VW_YK_YPQLDCX a where YPQLDH = :YPQLDH and YPQLPC is not null order by YPQLPC"_sql;
    bound.Params = {{u"DEPT"_s, dept}, {u"YPQLDH"_s, number}};
    return bound;
}

// sum() is null when the supplier has no rows in the store view, so coalesce falls to the
// YF_YPKCXX row and finally to 0. With factor 3, 1000 dose units become 333.333; a factor of 0 or
// less returns the dose units unconverted.
double SupplierStock(const QString& drug, qint64 supplier, double factor)
{
    Query q(u"select coalesce((select sum(KCSL00) from VW_YK_YPKCXX where YPNM00 = :YPNM00 and YKBMBH = :SUPPLIER),"
            u" (select YKKCSL from YF_YPKCXX where YPNM00 = :YPNM00 and YFBMBH = :SUPPLIER), 0)"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug.trimmed());
    q.ParamByName(u"SUPPLIER"_s).SetAsInteger(supplier);
    q.Open();
    const double doseUnits = q.Fields(0).AsFloat();
    // The stock is kept in dose units, the line asks in its own unit.
    return factor > 0 ? std::round(doseUnits / factor * 1000) / 1000 : doseUnits;
}

QString StockRefusal(const TDeptRequisitionLine& line, qint64 supplier)
{
    const double stock = SupplierStock(line.Drug, supplier, NumberOf(line.Factor));
    const double asked = NumberOf(line.Quantity);
    // The tolerance lets through a difference that is only floating-point noise. A stock of 0
    // refuses the line whatever it asks for.
    if ((stock < asked && std::abs(asked - stock) > 0.000001) || stock == 0)
        return u"药品["_s + line.Name.trimmed() + u"]请领的数量:"_s + NumberText(asked) + u",大于库存数量:"_s
            + NumberText(stock) + u",不允许保存,请修改后再进行保存!"_s;
    return {};
}

// Refusals come back in the outcome with the row to show, or -1 when no single row is the cause;
// failures are thrown on after the rollback. The stock checks run before the transaction opens, so
// a refused line leaves nothing to undo.
TDeptSaveOutcome SaveDeptRequisition(const TDeptSaveRequest& request, const QList<TDeptRequisitionLine>& lines)
{
    TDeptSaveOutcome outcome;
    const bool isNew = request.Number.trimmed().isEmpty();
    QList<TDeptRequisitionLine> kept;
    for (int row = 0; row < lines.size(); ++row) {
        const TDeptRequisitionLine& line = lines[row];
        // Rows with neither name nor drug are skipped, but row keeps counting, so the row number
        // in a refusal is the one in the caller's list, not in kept.
        if (line.Name.trimmed().isEmpty() && line.Drug.trimmed().isEmpty())
            continue;
        // A saved requisition checks the line in hand only: its other lines passed when they were entered.
        if (request.CheckStock && (isNew || row == request.FocusedRow)) {
            const QString refusal = StockRefusal(line, request.Supplier);
            if (!refusal.isEmpty())
                return {refusal, row, {}, false};
        }
        kept.append(line);
    }
    Transaction tx(Transaction::Kind::Whole);
    try {
        QString number = request.Number.trimmed();
        if (isNew) {
            number = FirstValue(u"select SF_YK_GETLSH('YKYPQLDH', :BMBH) from dual"_sql,
                {{u"BMBH"_s, QString::number(request.Supplier)}})
                         .trimmed();
            // An empty number would become the key of the new header. Throwing here goes through
            // the catch block, which rolls back, and on to the caller.
            if (number.isEmpty())
                throw DbError(DbError::Kind::Statement, u"申领单号生成失败!"_s);
            // The header starts in state '3', so it belongs to the tree's first group and can be
            // edited until it is sent.
            DefaultDatabase()->Execute(
                u"insert into YK_YPQLD0(YPQLDH, YKBMBH, QLRQ00, QLSJ00, CZYBH0, CKQXBH, CKLXBH, QLZT00, LYRBH0)"
                u" values(:YPQLDH, :YKBMBH, TO_CHAR(SYSDATE,'YYYYMMDD'), TO_CHAR(SYSDATE,'HH24:MI:SS'), :CZYBH0,"
                u" :CKQXBH, :CKLXBH, '3', :LYRBH0)"_sql,
                {{u"YPQLDH"_s, number}, {u"YKBMBH"_s, request.Supplier}, {u"CZYBH0"_s, request.HeaderOperator},
                    {u"CKQXBH"_s, request.Dept}, {u"CKLXBH"_s, request.StoreKind ? u"01"_s : u"05"_s},
                    {u"LYRBH0"_s, request.OperatorNo}});
        } else {
            Query lock(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :YPQLDH and CKQXBH = :CKQXBH for update"_sql);
            lock.ParamByName(u"YPQLDH"_s).SetAsString(number);
            lock.ParamByName(u"CKQXBH"_s).SetAsInteger(request.Dept);
            lock.Open();
            // Sent or deleted at another workstation meanwhile: its lines are no longer this window's to write.
            if (lock.IsEmpty() || lock.FieldByName(u"QLZT00"_s).AsString() != u"3"_s) {
                tx.Rollback(u"rollback"_sql);
                return {StateChangedText(number), -1, {}, false};
            }
            DefaultDatabase()->Execute(u"update YK_YPQLD0 set YKBMBH = :YKBMBH where YPQLDH = :YPQLDH"_sql,
                {{u"YKBMBH"_s, request.Supplier}, {u"YPQLDH"_s, number}});
            // The kept lines are inserted anew, so their YPQLPC values change with each save and
            // must not be held across it.
            DeleteRequisitionLines(number);
        }
        for (const TDeptRequisitionLine& line : kept)
            InsertLine(number, line);
        tx.Commit(u"commit"_sql);
        outcome.Number = number;
        outcome.ZeroLines = std::any_of(kept.cbegin(), kept.cend(), IsZeroQuantity);
    } catch (...) {
        if (!tx.Ended())
            tx.Rollback(u"rollback"_sql);
        throw;
    }
    return outcome;
}

// Counts stored lines in which both the quantity and the remainder are null, 0 or negative. A line
// with quantity 0 and remainder 2 isn't counted.
int ZeroQuantityLines(const QString& number)
{
    return FirstValue(u"select count(*) from YK_YPQLMX where YPQLDH=:YPQLDH and "
                      u" (QLSL00<=0 or QLSL00 is null) and (JLQLSL<=0 or JLQLSL is null) "_sql,
        {{u"YPQLDH"_s, number}})
        .toInt();
}

void DeleteZeroQuantityLines(const QString& number)
{
    Transaction tx;
    // The state is tested within the delete itself, so the lines of a requisition that was sent
    // meanwhile stay.
    DefaultDatabase()->Execute(u"delete from YK_YPQLMX where YPQLDH = :YPQLDH and nvl(QLSL00,0) = 0"
                               u" and exists (select 1 from YK_YPQLD0 where YPQLDH = :YPQLDH and QLZT00 = '3')"_sql,
        {{u"YPQLDH"_s, number}});
    tx.Commit(u"commit"_sql);
}

// False means that no requisition with this number is in state '3'; the commit then ends an update
// that changed nothing.
bool ChangeRequisitionSupplier(const QString& number, qint64 supplier)
{
    Transaction tx;
    const int rows = DefaultDatabase()->Execute(
        u"update YK_YPQLD0 set YKBMBH = :YKBMBH where YPQLDH = :YPQLDH and QLZT00 = '3'"_sql,
        {{u"YKBMBH"_s, supplier}, {u"YPQLDH"_s, number}});
    tx.Commit(u"commit"_sql);
    return rows == 1;
}

QString RequisitionState(const QString& number)
{
    return FirstValue(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :YPQLDH"_sql, {{u"YPQLDH"_s, number}});
}

// Of two workstations sending the same requisition only one update finds state '3'; the other
// changes no row and gets StateChanged. That return skips the commit.
TRequisitionChange SendDeptRequisition(const QString& number, bool acceptAtOnce)
{
    const QVariantMap key {{u"YPQLDH"_s, number}};
    Transaction tx;
    if (acceptAtOnce) {
        if (DefaultDatabase()->Execute(u"update YK_YPQLD0 set QLZT00 = '0',SFYJD0='Y' where YPQLDH = :YPQLDH"
                                       u" and QLZT00 = '3'"_sql,
                key)
            != 1)
            return TRequisitionChange::StateChanged;
        // SFSL00 and JLSFSL take the requested quantity and remainder, in the same commit as the
        // state, so neither change is seen without the other.
        DefaultDatabase()->Execute(u"update YK_YPQLMX set SFSL00=QLSL00,JLSFSL=JLQLSL where YPQLDH = :YPQLDH"_sql, key);
        tx.Commit(u"Commit"_sql);
        return TRequisitionChange::Done;
    }
    if (DefaultDatabase()->Execute(
            u"update YK_YPQLD0 set QLZT00 = '0' where YPQLDH = :YPQLDH and QLZT00 = '3'"_sql, key)
        != 1)
        return TRequisitionChange::StateChanged;
    tx.Commit();
    return TRequisitionChange::Done;
}

TRequisitionChange VoidDeptRequisition(const QString& number)
{
    Transaction tx;
    if (DefaultDatabase()->Execute(
            u"update YK_YPQLD0 set QLZT00 = '5' where YPQLDH = :YPQLDH and QLZT00 = '0'"_sql, {{u"YPQLDH"_s, number}})
        != 1)
        return TRequisitionChange::StateChanged;
    tx.Commit();
    return TRequisitionChange::Done;
}

// Takes back a void requisition, or a sent one whose SFYJD0 isn't 'Y'.
TRequisitionChange TakeBackDeptRequisition(const QString& number)
{
    Transaction tx;
    const int rows = DefaultDatabase()->Execute(u"update YK_YPQLD0 set QLZT00 = '3' where YPQLDH = :YPQLDH"
                                                u" and (QLZT00 = '5' or (QLZT00 = '0' and nvl(SFYJD0,'N') <> 'Y'))"_sql,
        {{u"YPQLDH"_s, number}});
    if (rows != 1) {
        // The reason is looked up only after the update has matched nothing: state '0' with SFYJD0
        // 'Y' means Accepted, anything else, a missing requisition included, StateChanged.
        tx.Rollback();
        const QString accepted
            = FirstValue(u"select 1 from YK_YPQLD0 where YPQLDH = :YPQLDH and QLZT00 = '0' and SFYJD0 = 'Y'"_sql,
                {{u"YPQLDH"_s, number}});
        return accepted == u"1"_s ? TRequisitionChange::Accepted : TRequisitionChange::StateChanged;
    }
    tx.Commit(u"commit"_sql);
    return TRequisitionChange::Done;
}

TRequisitionChange DeleteDeptRequisition(const QString& number)
{
    Transaction tx;
    // The row stays locked from the test to the commit, so the requisition can't be sent between
    // the state check and the delete.
    Query lock(u"select QLZT00 from YK_YPQLD0 where YPQLDH = :YPQLDH for update"_sql);
    lock.ParamByName(u"YPQLDH"_s).SetAsString(number);
    lock.Open();
    if (lock.IsEmpty() || lock.FieldByName(u"QLZT00"_s).AsString() != u"3"_s)
        return TRequisitionChange::StateChanged;
    DeleteRequisitionDocument(number);
    tx.Commit(u"commit"_sql);
    return TRequisitionChange::Done;
}

QString SupplierKindOf(const QString& supplier)
{
    return FirstValue(u"select bmxz00 from bm_bmbm00 where bmbh00=:BMBH00"_sql, {{u"BMBH00"_s, supplier}});
}

// The supplier's kind picks the view and its stock column, and every variant returns the same
// column names, so one reader can handle them all. The inner select joins, searches and sorts; the
// outer one numbers the rows and can filter on YKYPKC or YAOKKC, which are aliases the inner where
// couldn't use.
TBoundSql DrugListSql(const TDrugListRequest& r)
{
    const bool materialsStore = r.SupplierKind == u"k"_s || r.SupplierKind == u"c"_s;
    const bool pharmacy = r.SupplierKind == u"2"_s || r.SupplierKind == u"3"_s;
    Sql view;
    Sql stock;
    Sql own = u"substr(SF_YF_GETYPKC(V.YPNM00,:DEPT,0,2),1,100)"_sql;
    Sql onlyStock = u" where YKYPKC > 0 "_sql;
    if (r.StoreKind) {
        view = u"vw_yf_ypslsrts_yk"_sql;
        stock = u"V.YKYPKC"_sql;
    } else if (r.SupplierKind == u"k"_s) {
        view = u"vw_yf_ypslsrts_gy"_sql;
        stock = u"V.YKKCSL"_sql;
    } else if (r.SupplierKind == u"c"_s) {
        view = u"vw_yf_ypslsrts_wz"_sql;
        stock = u"V.YKKCSL"_sql;
    } else if (pharmacy) {
        // A pharmacy supplies from its own stock, not from a store's.
        view = u"vw_yf_ypslsrts_yf"_sql;
        stock = u"V.YFKCSL0"_sql;
    } else {
        view = u"VW_YF_YPSLSRTS1"_sql;
        stock = u"V.YKYPKC"_sql;
        // This view has a YAOKKC of its own, and the stock filter uses it. In the other views
        // YAOKKC only repeats the stock column.
        onlyStock = u" where YAOKKC > 0 "_sql;
    }
    TBoundSql bound;
    bound.Text = u"select row_number() over () XH, A.* from (select V.YPNM00, I.CZFLMC, I.YPMC00, I.YPGG00,"
                 u" I.GJBZBM, I.GJBZMC, I.LSJ000, I.KCDW00, I.SCCJ00, I.PYSM00, I.WBSM00, I.GJJ000, I.K2J000,"
                 u" I.ZBXH00, I.MZFYDW, I.M2J000, I.PFJ000, I.ZJJLDW, I.ZJJL2J, I.YPBM00, I.GHDWMC, I.NSBL00, "_sql
        + stock + u" YKYPKC, "_sql + (view == u"VW_YF_YPSLSRTS1"_sql ? u"V.YAOKKC"_sql : stock) + u" YAOKKC, "_sql + own
        + u" YFKCSL from "_sql + view + u" V join VW_YF_YPSLYPXX I on I.YPNM00 = V.YPNM00 where 1=1"_sql;
    bound.Params.insert(u"DEPT"_s, r.Dept);
    if (!r.Drug.isEmpty()) {
        bound.Text += u" and V.YPNM00 = :YPNM00"_sql;
        bound.Params.insert(u"YPNM00"_s, r.Drug.trimmed());
    } else if (!r.Search.isEmpty()) {
        static const Sql columns[] = {u" and lower(I.PYSM00) like :KEY"_sql, u" and lower(I.WBSM00) like :KEY"_sql,
            u" and I.YPMC00 like :KEY"_sql, u" and I.YPBM00 like :KEY"_sql};
        const int kind = std::clamp(r.SearchKind, 0, 3);
        bound.Text += columns[kind];
        // Kinds 0 and 1 compare in lower case on both sides, so "AB" searches for "%ab%"; names
        // and codes are matched as typed.
        bound.Params.insert(u"KEY"_s, QString(u"%"_s + (kind < 2 ? r.Search.toLower() : r.Search) + u"%"_s));
    }
    bound.Text
        += materialsStore ? u" and V.YKBMBH = :SUPPLIER"_sql : u" and V.YFBMBH = :DEPT and V.YKBMBH = :SUPPLIER"_sql;
    bound.Params.insert(u"SUPPLIER"_s, r.Supplier.trimmed());
    bound.Text += u" order by I.YPBM00, V.YPNM00) A"_sql;
    if (r.OnlyStock && r.Drug.isEmpty())
        bound.Text += onlyStock;
    return bound;
}

// False when a text isn't a number or when the factor, which is the divisor, is 0; the amounts are
// then left as they were.
bool LineAmounts(const QString& quantity, const QString& remainder, const QString& remainderFactor,
    const QString& factor, const QString& purchase, const QString& retail, double& purchaseAmount, double& retailAmount)
{
    double q = 0, rest = 0, restFactor = 0, f = 0, gj = 0, ls = 0;
    if (!ReadNumber(quantity, q) || !ReadNumber(remainder, rest) || !ReadNumber(remainderFactor, restFactor)
        || !ReadNumber(factor, f) || !ReadNumber(purchase, gj) || !ReadNumber(retail, ls) || f == 0)
        return false;
    // Brings the remainder into the quantity's unit: remainder 5 × factor 2 ÷ 10 + quantity 3 = 4
    // units, so a price of 1.25 gives 5.00.
    const double units = restFactor * rest / f + q;
    // The small addend lifts halves that binary storage puts just under .5: 1 × 1.005 × 100 is
    // 100.49999999999999 and would round to 100, but with the addend it gives 101 and so 1.01.
    purchaseAmount = std::round(units * gj * 100 + 0.0000499) / 100;
    retailAmount = std::round(units * ls * 100 + 0.0000499) / 100;
    return true;
}

// Materials and the setting N give 0. A number is used as it is but not below 0, so "20" gives 20
// and "-5" gives 0; text that isn't a number gives 10.
int RequisitionLineLimit(bool materials)
{
    const QString setting = GetSysParam(u"YF_SLDSRSFKZHS"_s, u"N"_s).trimmed();
    if (materials || setting == u"N"_s)
        return 0;
    bool ok = false;
    const int limit = setting.toInt(&ok);
    if (!ok)
        return 10;
    return std::max(limit, 0);
}

// Groups the cases as DrugListSql does: the store kind first, then supplier kinds k, c, 2 or 3,
// and the rest. A new supplier kind has to be placed in both.
QString TemplateKind(bool storeKind, const QString& supplierKind)
{
    if (storeKind)
        return u"A01"_s;
    if (supplierKind == u"k"_s)
        return u"A02"_s;
    if (supplierKind == u"c"_s)
        return u"A03"_s;
    if (supplierKind == u"2"_s || supplierKind == u"3"_s)
        return u"A04"_s;
    return u"A05"_s;
}

QList<TTemplateLine> ReadTemplateLines(const QString& kind, const QString& number)
{
    Query q(u"select YPNM00, QLSL00 from YF_QLDMBM where MBLB00 = :MBLB00 AND MBBH00 = :MBBH00 order by XH0000"_sql);
    q.ParamByName(u"MBLB00"_s).SetAsString(kind);
    q.ParamByName(u"MBBH00"_s).SetAsString(number);
    q.Open();
    QList<TTemplateLine> lines;
    for (; !q.Eof(); q.Next())
        lines.append({q.FieldByName(u"YPNM00"_s).AsString(), q.FieldByName(u"QLSL00"_s).AsFloat()});
    return lines;
}

bool IsRequisitionWorkbookName(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix();
    return suffix == u"xls"_s || suffix == u"xlsx"_s;
}

namespace {

bool ReadXls(const QString& file, QList<TImportRow>& rows, QString& error)
{
    QList<QStringList> cells;
    switch (ReadXlsFirstSheet(file, 2, cells)) {
    case TXlsRead::NotOpened:
        error = u"无法打开文件"_s + file;
        return false;
    case TXlsRead::NoSheet:
        error = u"无法读取工作表"_s;
        return false;
    case TXlsRead::Done:
        break;
    }
    for (const QStringList& texts : cells) {
        // The first row with an empty first cell ends the list, so rows below a gap aren't
        // imported.
        if (texts[0].isEmpty())
            break;
        rows.append({texts[0], texts[1]});
    }
    return true;
}

// The first sheet of an .xlsx; the platform's reader unpacks it with zlib and Qt's XML reader.
bool ReadXlsx(const QString& file, QList<TImportRow>& rows, QString& error)
{
    SheetBook book;
    if (!book.LoadFromFile(file, &error)) {
        if (error.isEmpty())
            error = u"无法打开文件"_s + file;
        return false;
    }
    // Reading starts at row 2, so whatever row 1 holds isn't imported, and it stops at the first
    // row without a code.
    for (int r = 2; r <= book.LastRow(); ++r) {
        const QString code = book.Text(r, 1).trimmed();
        if (code.isEmpty())
            break;
        rows.append({code, book.Text(r, 2).trimmed()});
    }
    return true;
}

} // namespace

// Clears rows first, and both readers append only after the file has been opened, so a failure
// leaves an empty list. A suffix other than xlsx goes to the .xls reader.
bool ReadRequisitionWorkbook(const QString& file, QList<TImportRow>& rows, QString& error)
{
    rows.clear();
    return QFileInfo(file).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) == 0 ? ReadXlsx(file, rows, error)
                                                                                 : ReadXls(file, rows, error);
}

// The remark selects which consumption counts: four fixed texts add a test on sfdj00, two of them
// also on mzzybz, and any other remark sums everything in the period.
TConsumption ReadConsumption(
    const QString& drug, qint64 dept, const QString& begin, const QString& end, const QString& remark)
{
    Sql decoction;
    const QString kind = remark.trimmed();
    if (kind == u"库存预警(中药代煎)"_s)
        decoction = u" and sfdj00='Y'"_sql;
    else if (kind == u"库存预警(中药自煎)"_s)
        decoction = u" and sfdj00='N'"_sql;
    else if (kind == u"库存预警(中药门诊代煎)"_s)
        decoction = u" and sfdj00='Y' and mzzybz='0'"_sql;
    else if (kind == u"库存预警(中药住院代煎)"_s)
        decoction = u" and sfdj00='Y' and mzzybz='1'"_sql;
    // A sum without group by gives one row even when nothing was used, and nvl makes it 0. An
    // empty result therefore means the drug isn't in BM_YD0000.
    Query q(u"select aa.SYHL00,substr(SF_YF_GETYPKCZLXX(aa.SYHL00,2,bb.k2j000,bb.zjjl2j,bb.kcdw00,bb.zjjldw,"
            u"bb.jldw00),1,100) as SYSYL0 from (select nvl(sum(FCSLJL), 0) SYHL00 from VW_YF_YPXHL0 where "
            u" YPNM00 = :YPNM00 and YFBMBH = :YFBMBH and JZRQ00 between :QSRQ and :JZRQ"_sql
        + decoction + u") aa, BM_YD0000 bb where bb.YPNM00 = :YPNM00"_sql);
    q.ParamByName(u"YPNM00"_s).SetAsString(drug.trimmed());
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(dept);
    q.ParamByName(u"QSRQ"_s).SetAsString(begin);
    q.ParamByName(u"JZRQ"_s).SetAsString(end);
    q.Open();
    if (q.IsEmpty())
        return {};
    return {q.FieldByName(u"SYHL00"_s).AsString(), q.FieldByName(u"SYSYL0"_s).AsString()};
}

// Passes state '3', the one in which the department can still edit a requisition. An empty number
// from the procedure becomes "0", so callers must compare with "0" and not with an empty text.
QString DrawDeptRequisitionPlan(qint64 store, qint64 dept, int operatorNo, const QString& category,
    const QString& pharmacologyClass, const QString& form)
{
    Transaction tx;
    StoredProc plan(u"SP_YF_YPSLJHSC"_s);
    SetRequisitionPlanParams(plan, store, dept, operatorNo, category, pharmacologyClass, form);
    plan.ParamByName(u"P_QLZT00"_s).SetAsString(u"3"_s);
    plan.ExecProc();
    const QString number = plan.ParamByName(u"P_CGJHDH"_s).AsString().trimmed();
    tx.Commit();
    return number.isEmpty() ? u"0"_s : number;
}

// A refusal can come back as a failed result and not as an exception, so Failed() has to decide
// between commit and rollback; otherwise a partly made copy could be committed.
TSpResult CopyDeptRequisition(
    const QString& number, const QString& operatorNo, const QString& deptNo, QString& newNumber)
{
    Transaction tx;
    const TSpResult result = CopyStoreRequisition(number, operatorNo, deptNo, u"N"_s, newNumber);
    if (result.Failed())
        tx.Rollback(u"RollBack"_sql);
    else
        tx.Commit(u"Commit"_sql);
    return result;
}
