#include "StockFixture.h"

#include "Database.h"
#include "TestDatabase.h"

using namespace Qt::StringLiterals;

namespace {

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
    return rows.isEmpty() ? QStringList() : rows.split(u'\n');
}

} // namespace

QStringList StockInvariantBreaches(const TestDatabase& db)
{
    return Lines(db.Scalar(InvariantQuery()));
}

QStringList StockInvariantBreaches(Database& db)
{
    Query q(InvariantQuery(), &db);
    q.Open();
    return Lines(q.Fields(0).AsString());
}

namespace {

// :P the pharmacy, :D the drug or 0 for every drug it keeps, :Q the quantity.
void SetPharmacyStockWhere(const TestDatabase& db, int pharmacy, int drug, double quantity)
{
    const QVariantMap p {{u"P"_s, pharmacy}, {u"D"_s, drug}, {u"Q"_s, quantity}};
    if (drug != 0) {
        db.Exec("insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL) values (cast(:P as numeric), cast(:D as numeric), 0)"
                " on conflict (YFBMBH, YPNM00) do nothing"_sql,
            p);
    }
    db.Exec("insert into YF_PCKCMX (YFBMBH, YPNM00, YKRKPC, YKKCSL)"
            " select k.YFBMBH, k.YPNM00, 0, 0 from YF_YPKCXX k"
            "  where k.YFBMBH = cast(:P as numeric) and (cast(:D as numeric) = 0 or k.YPNM00 = cast(:D as numeric))"
            "    and not exists (select 1 from YF_PCKCMX b where b.YFBMBH = k.YFBMBH and b.YPNM00 = k.YPNM00)"_sql,
        p);
    db.Exec("update YF_PCKCMX b set YKKCSL = case when b.KCLSH0 = (select f.KCLSH0 from YF_PCKCMX f"
            "   where f.YFBMBH = b.YFBMBH and f.YPNM00 = b.YPNM00"
            "   order by replace(f.YPSXRQ, '-', '') nulls last, f.KCLSH0 limit 1) then cast(:Q as numeric) else 0 end"
            " where b.YFBMBH = cast(:P as numeric) and (cast(:D as numeric) = 0 or b.YPNM00 = cast(:D as numeric))"_sql,
        p);
    db.Exec("update YF_YPKCXX set YKKCSL = cast(:Q as numeric)"
            " where YFBMBH = cast(:P as numeric) and (cast(:D as numeric) = 0 or YPNM00 = cast(:D as numeric))"_sql,
        p);
}

} // namespace

void SetPharmacyStock(const TestDatabase& db, int pharmacy, int drug, double quantity)
{
    SetPharmacyStockWhere(db, pharmacy, drug, quantity);
}

void SetPharmacyStockOfEveryDrug(const TestDatabase& db, int pharmacy, double quantity)
{
    SetPharmacyStockWhere(db, pharmacy, 0, quantity);
}

void SetStoreStock(const TestDatabase& db, int store, int drug, double quantity)
{
    const QVariantMap p {{u"S"_s, store}, {u"D"_s, drug}, {u"Q"_s, quantity}};
    db.Exec("insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) values (cast(:S as numeric), cast(:D as numeric), 0)"
            " on conflict (YKBMBH, YPNM00) do nothing"_sql,
        p);
    db.Exec(
        "insert into YK_PCKCMX (YKBMBH, YPNM00, KCSL00) select cast(:S as numeric), cast(:D as numeric), 0"
        " where not exists (select 1 from YK_PCKCMX where YKBMBH = cast(:S as numeric) and YPNM00 = cast(:D as numeric))"_sql,
        p);
    db.Exec("update YK_PCKCMX b set KCSL00 = case when b.KCLSH0 = (select f.KCLSH0 from YK_PCKCMX f"
            "   where f.YKBMBH = b.YKBMBH and f.YPNM00 = b.YPNM00"
            "   order by replace(f.YPSXRQ, '-', '') nulls last, f.KCLSH0 limit 1) then cast(:Q as numeric) else 0 end"
            " where b.YKBMBH = cast(:S as numeric) and b.YPNM00 = cast(:D as numeric)"_sql,
        p);
    db.Exec(
        "update YK_YPKCXX set KCSL00 = cast(:Q as numeric) where YKBMBH = cast(:S as numeric) and YPNM00 = cast(:D as numeric)"_sql,
        p);
}

void RemovePharmacyStock(const TestDatabase& db, int pharmacy, int drug)
{
    const QVariantMap p {{u"P"_s, pharmacy}, {u"D"_s, drug}};
    db.Exec("delete from YF_PCKCMX where YFBMBH = cast(:P as numeric) and YPNM00 = cast(:D as numeric)"_sql, p);
    db.Exec("delete from YF_YPKCXX where YFBMBH = cast(:P as numeric) and YPNM00 = cast(:D as numeric)"_sql, p);
}
