/*
 * Sets and checks drug stock that is held twice, as one drug row and as batch rows, in the YF_
 * tables for pharmacies and the YK_ tables for stores. Quantities change only through SP_YF_KCBD00
 * and SP_YK_KCBD00, while rows inserted directly hold 0, so a fixture's stock keeps its ledger in
 * step. The checks return one line per breach: the first compares drug rows with their batches,
 * the second compares stock changes with ledger changes since a baseline.
 */
#include "StockFixture.h"

#include "Database.h"
#include "TestDatabase.h"

using namespace Qt::StringLiterals;

namespace {

// The full join also brings up a drug that has only a drug row or only batches; the missing side
// counts as 0, so an empty drug row without batches passes. The lowest batch is tested by itself
// because a sum can hide it: batches of 12 and -2 agree with a drug row of 10, yet the drug is
// reported with "a batch at -2". With no breach the aggregate is null.
Sql InvariantQuery()
{
    return "select string_agg(line, chr(10) order by line) from ("
           " select 'pharmacy ' || coalesce(k.YFBMBH, b.YFBMBH) || ' drug ' || coalesce(k.YPNM00, b.YPNM00)"
           "        || ': drug row ' || coalesce(k.YKKCSL::text, 'none') || ', batches ' || coalesce(b.QTY::text, "
           "'none')"
           "        || case when b.LOW < 0 then ', a batch at ' || b.LOW else '' end line"
           "   from YF_YPKCXX k"
           "   full join (select YFBMBH, YPNM00, sum(YKKCSL) QTY, min(YKKCSL) LOW from YF_PCKCMX group by YFBMBH, "
           "YPNM00) b"
           "     on b.YFBMBH = k.YFBMBH and b.YPNM00 = k.YPNM00"
           "  where coalesce(k.YKKCSL, 0) <> coalesce(b.QTY, 0) or k.YKKCSL < 0 or b.LOW < 0"
           " union all"
           " select 'store ' || coalesce(k.YKBMBH, b.YKBMBH) || ' drug ' || coalesce(k.YPNM00, b.YPNM00)"
           "        || ': drug row ' || coalesce(k.KCSL00::text, 'none') || ', batches ' || coalesce(b.QTY::text, "
           "'none')"
           "        || case when b.LOW < 0 then ', a batch at ' || b.LOW else '' end"
           "   from YK_YPKCXX k"
           "   full join (select YKBMBH, YPNM00, sum(KCSL00) QTY, min(KCSL00) LOW from YK_PCKCMX group by YKBMBH, "
           "YPNM00) b"
           "     on b.YKBMBH = k.YKBMBH and b.YPNM00 = k.YPNM00"
           "  where coalesce(k.KCSL00, 0) <> coalesce(b.QTY, 0) or k.KCSL00 < 0 or b.LOW < 0) x"_sql;
}

QStringList Lines(const QString& rows)
{
    // Splitting an empty text would give one empty line, which would count as a breach.
    return rows.isEmpty() ? QStringList() : rows.split(u'\n');
}

// Each pharmacy's and store's drug: its stock and the sum of its ledger movements (dose units, signed). A
// price change's row ('T') counts the stock it repriced and moves nothing.
Sql StockAndLedger()
{
    // Stock rows carry 0 as movement and ledger rows 0 as stock, so one grouping adds up both, and
    // a drug found on one side only still appears. "is distinct from" also keeps ledger rows whose
    // JZXZ00 is null, which "<>" would drop.
    return "select 'pharmacy' PLACE, YFBMBH DEPT, YPNM00 DRUG, sum(STOCK) STOCK, sum(MOVED) MOVED from ("
           "  select YFBMBH, YPNM00, YKKCSL STOCK, 0 MOVED from YF_YPKCXX"
           "  union all select YFBMBH, YPNM00, 0, coalesce(SL0000, 0) from YF_YPMXZ0 where JZXZ00 is distinct from 'T'"
           " ) p group by YFBMBH, YPNM00"
           " union all "
           "select 'store', YKBMBH, YPNM00, sum(STOCK), sum(MOVED) from ("
           "  select YKBMBH, YPNM00, KCSL00 STOCK, 0 MOVED from YK_YPKCXX"
           "  union all select YKBMBH, YPNM00, 0, coalesce(SL0000, 0) from YK_YPMXZ0 where JZXZ00 is distinct from 'T'"
           " ) s group by YKBMBH, YPNM00"_sql;
}

// :BASE the baseline (StockLedgerBaseline): one line per drug whose stock moved by other than its ledger.
Sql LedgerQuery()
{
    // A baseline entry reads "pharmacy 401 7" with [100, 40], and its key is split at the blanks.
    // If the drug now has stock 90 and ledger 30, both moved by -10 and nothing is reported; with
    // the ledger still at 40 it is reported as -10 against 0. A drug missing now or in the
    // baseline counts as 0 there.
    return "with NOW_ as ("_sql + StockAndLedger()
        + "), BASE as ("
          " select split_part(key, ' ', 1) PLACE, cast(split_part(key, ' ', 2) as numeric) DEPT,"
          "        cast(split_part(key, ' ', 3) as numeric) DRUG, cast(value ->> 0 as numeric) STOCK,"
          "        cast(value ->> 1 as numeric) MOVED"
          "   from jsonb_each(cast(:BASE as jsonb)))"
          " select string_agg(PLACE || ' ' || DEPT || ' drug ' || DRUG || ': the stock moved by ' || STOCK"
          "        || ' since the database was made, its ledger by ' || MOVED, chr(10) order by PLACE, DEPT, DRUG)"
          " from (select coalesce(n.PLACE, b.PLACE) PLACE, coalesce(n.DEPT, b.DEPT) DEPT, coalesce(n.DRUG, b.DRUG) "
          "DRUG,"
          "              trim_scale(coalesce(n.STOCK, 0) - coalesce(b.STOCK, 0)) STOCK,"
          "              trim_scale(coalesce(n.MOVED, 0) - coalesce(b.MOVED, 0)) MOVED"
          "         from NOW_ n full join BASE b on b.PLACE = n.PLACE and b.DEPT = n.DEPT and b.DRUG = n.DRUG) d"
          " where STOCK <> MOVED"_sql;
}

} // namespace

QString StockLedgerBaseline(const TestDatabase& db)
{
    // The key's order of place, department and drug is the one LedgerQuery splits again, so the
    // two must change together. Without any rows the result is an empty object, which LedgerQuery
    // can still read, instead of null.
    return db.Scalar(
        "select coalesce(jsonb_object_agg(PLACE || ' ' || DEPT || ' ' || DRUG, jsonb_build_array(STOCK, MOVED)),"
        " '{}') from ("_sql
        + StockAndLedger() + ") x"_sql);
}

QStringList StockInvariantBreaches(const TestDatabase& db)
{
    QStringList breaches = Lines(db.Scalar(InvariantQuery()));
    // Without a baseline there is nothing to measure movements from, so only the first check runs.
    if (!db.StockBaseline().isEmpty())
        breaches += Lines(db.Scalar(LedgerQuery(), {{u"BASE"_s, db.StockBaseline()}}));
    return breaches;
}

QStringList StockInvariantBreaches(Database& db)
{
    // Run on the caller's connection, so it also sees what that connection has changed and not yet
    // committed. The ledger is not compared here.
    Query q(InvariantQuery(), &db);
    q.Open();
    return Lines(q.Fields(0).AsString());
}

namespace {

// Moves the batches of the department's drug (or of every drug it keeps: 0) so that the batch expiring first
// holds the quantity and the others nothing, each move through the stock routine as a count would make it,
// so the ledger keeps up with the fixture's stock; takes before puts, so no row goes below 0 on the way.
// The drug row and a batch are made empty first where missing (that moves no stock).
void MoveBatchesTo(const TestDatabase& db, bool store, int dept, int drug, double quantity)
{
    const QVariantMap p {{u"P"_s, dept}, {u"D"_s, drug}, {u"Q"_s, quantity}};
    if (store) {
        db.Exec("insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) values (cast(:P as numeric), cast(:D as numeric), 0)"
                " on conflict (YKBMBH, YPNM00) do nothing"_sql,
            p);
        db.Exec("insert into YK_PCKCMX (YKBMBH, YPNM00, KCSL00) select cast(:P as numeric), cast(:D as numeric), 0"
                " where not exists (select 1 from YK_PCKCMX where YKBMBH = cast(:P as numeric)"
                "   and YPNM00 = cast(:D as numeric))"_sql,
            p);
    } else {
        // Drug 0 names no drug to make a row for; the statements below then cover the drug rows
        // the pharmacy already has. The store branch has no such meaning for 0.
        if (drug != 0) {
            db.Exec(
                "insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL) values (cast(:P as numeric), cast(:D as numeric), 0)"
                " on conflict (YFBMBH, YPNM00) do nothing"_sql,
                p);
        }
        db.Exec("insert into YF_PCKCMX (YFBMBH, YPNM00, YKRKPC, YKKCSL)"
                " select k.YFBMBH, k.YPNM00, 0, 0 from YF_YPKCXX k"
                "  where k.YFBMBH = cast(:P as numeric) and (cast(:D as numeric) = 0 or k.YPNM00 = cast(:D as numeric))"
                "    and not exists (select 1 from YF_PCKCMX b where b.YFBMBH = k.YFBMBH and b.YPNM00 = k.YPNM00)"_sql,
            p);
    }
    // Gives each batch that must change as number, drug and difference. With batch 1 expiring
    // first and holding 10, batch 2 holding 5 and a wanted quantity of 20, the result is
    // "2,7,-5;1,7,10" for drug 7: ascending differences put the takes first. Dashes are removed so
    // that expiry dates written with and without them sort alike; batches without a date come
    // last, and equal dates go by the lower KCLSH0.
    const Sql targets = store
        ? "select string_agg(KCLSH0 || ',' || YPNM00 || ',' || (TARGET - QTY), ';' order by TARGET - QTY, KCLSH0) from "
          "("
          " select b.KCLSH0, b.YPNM00, b.KCSL00 QTY, case when b.KCLSH0 = (select f.KCLSH0 from YK_PCKCMX f"
          "   where f.YKBMBH = b.YKBMBH and f.YPNM00 = b.YPNM00"
          "   order by replace(f.YPSXRQ, '-', '') nulls last, f.KCLSH0 limit 1) then cast(:Q as numeric) else 0 end "
          "TARGET"
          "  from YK_PCKCMX b where b.YKBMBH = cast(:P as numeric) and b.YPNM00 = cast(:D as numeric)) m"
          " where TARGET <> QTY"_sql
        : "select string_agg(KCLSH0 || ',' || YPNM00 || ',' || (TARGET - QTY), ';' order by TARGET - QTY, KCLSH0) from "
          "("
          " select b.KCLSH0, b.YPNM00, b.YKKCSL QTY, case when b.KCLSH0 = (select f.KCLSH0 from YF_PCKCMX f"
          "   where f.YFBMBH = b.YFBMBH and f.YPNM00 = b.YPNM00"
          "   order by replace(f.YPSXRQ, '-', '') nulls last, f.KCLSH0 limit 1) then cast(:Q as numeric) else 0 end "
          "TARGET"
          "  from YF_PCKCMX b where b.YFBMBH = cast(:P as numeric)"
          "   and (cast(:D as numeric) = 0 or b.YPNM00 = cast(:D as numeric))) m"
          " where TARGET <> QTY"_sql;
    const QString moves = db.Scalar(targets, p);
    // Every batch already holds its target, so the routine is not called and the ledger gains
    // nothing.
    if (moves.isEmpty())
        return;
    const Sql move = store ? "call SP_YK_KCBD00(cast(:P as numeric), cast(:D as numeric), cast(:Q as numeric),"
                             " cast(:K as numeric), 'P', 'FIXTURE', null, 0, 'SetStoreStock')"_sql
                           : "call SP_YF_KCBD00(cast(:P as numeric), cast(:D as numeric), cast(:Q as numeric),"
                             " cast(:K as numeric), 'P', 'FIXTURE', null, 0, 'SetPharmacyStock')"_sql;
    for (const QString& one : moves.split(u';')) {
        const QStringList parts = one.split(u',');
        // The drug comes from the list and not from the argument, which may be 0 for every drug.
        db.Exec(move, {{u"P"_s, dept}, {u"K"_s, parts.value(0)}, {u"D"_s, parts.value(1)}, {u"Q"_s, parts.value(2)}});
    }
}

} // namespace

void SetPharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity)
{
    MoveBatchesTo(db, false, pharmacy, drug, quantity);
}

void SetPharmacyStockOfEveryDrug(const TestDatabase& db, int pharmacy, double quantity)
{
    // 0 stands for every drug that has a drug row in this pharmacy.
    MoveBatchesTo(db, false, pharmacy, 0, quantity);
}

void SetStoreStock(const TestDatabase& db, int store, int drug, double quantity)
{
    MoveBatchesTo(db, true, store, drug, quantity);
}

void MovePharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity, qint64 batch)
{
    // The quantity is a signed change, not a target as in SetPharmacyStock. Batch 0 reaches the
    // routine as null, that is, with no batch named; the number is bound as text because nullif
    // compares it with '0'.
    db.Exec("call SP_YF_KCBD00(cast(:P as numeric), cast(:D as numeric), cast(:Q as numeric),"
            " cast(nullif(:K, '0') as numeric), 'P', 'FIXTURE', null, 0, 'MovePharmacyStock')"_sql,
        {{u"P"_s, pharmacy}, {u"D"_s, drug}, {u"Q"_s, quantity}, {u"K"_s, QString::number(batch)}});
}

void MovePharmacyStock(Database& db, int pharmacy, int drug, double quantity, qint64 batch)
{
    // The same call on the caller's connection. Nothing is begun or committed here, so a
    // transaction the caller has open decides whether the move stays.
    Query q("call SP_YF_KCBD00(cast(:P as numeric), cast(:D as numeric), cast(:Q as numeric),"
            " cast(nullif(:K, '0') as numeric), 'P', 'FIXTURE', null, 0, 'MovePharmacyStock')"_sql,
        &db);
    q.ParamByName(u"P"_s).SetValue(pharmacy);
    q.ParamByName(u"D"_s).SetValue(drug);
    q.ParamByName(u"Q"_s).SetValue(quantity);
    q.ParamByName(u"K"_s).SetAsString(QString::number(batch));
    q.ExecSQL();
}

void MoveStoreStock(const TestDatabase& db, int store, int drug, double quantity, qint64 batch)
{
    db.Exec("call SP_YK_KCBD00(cast(:P as numeric), cast(:D as numeric), cast(:Q as numeric),"
            " cast(nullif(:K, '0') as numeric), 'P', 'FIXTURE', null, 0, 'MoveStoreStock')"_sql,
        {{u"P"_s, store}, {u"D"_s, drug}, {u"Q"_s, quantity}, {u"K"_s, QString::number(batch)}});
}

void RemovePharmacyStock(const TestDatabase& db, int pharmacy, int drug)
{
    // Emptied through the routine first, so the rows go without stock.
    MoveBatchesTo(db, false, pharmacy, drug, 0);
    const QVariantMap p {{u"P"_s, pharmacy}, {u"D"_s, drug}};
    // The call above also makes missing rows, and these deletes take them away again, so a drug
    // the pharmacy never kept ends without rows as well.
    db.Exec("delete from YF_PCKCMX where YFBMBH = cast(:P as numeric) and YPNM00 = cast(:D as numeric)"_sql, p);
    db.Exec("delete from YF_YPKCXX where YFBMBH = cast(:P as numeric) and YPNM00 = cast(:D as numeric)"_sql, p);
}
