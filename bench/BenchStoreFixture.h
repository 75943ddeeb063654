#pragma once
// What the store benchmarks share: drugs of their own (numbers far above the demo's and the volume copy's),
// stocked in batches of the store 501 or of a pharmacy through the stock routine, requisitions sent to the
// store and entered stock-outs of a pharmacy; the same rows on a copy of the demo and of the volume copy.

#include "SqlText.h"
#include "StockFixture.h"
#include "TestDatabase.h"
#include "uStockOutBooking.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace benchstore {

using namespace Qt::StringLiterals;

// `count` tablet drugs from `first`: a box (盒) of 10 tablets, 2 boards (板) of 5 a box; retail 12 a box.
inline void AddDrugs(const TestDatabase& db, int first, int count)
{
    db.Exec(u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, YLBH00, KCDW00, K2J000, ZJJLDW, ZJJL2J,"
            " K2ZJJL, JLDW00, LSJ000, GJJ000, PFJ000, QYRQ00) select s, 'B' || s, '基准药' || s, '10片', '0', 'A01',"
            " '盒', 10, '板', 5, 2, '片', 12, 10, 11, '20200101' from generate_series(cast(:F as integer),"
            " cast(:L as integer)) s"_sql,
        {{u"F"_s, first}, {u"L"_s, first + count - 1}});
}

// Each drug of the range in batches of the store (`store` true: YK_PCKCMX of department `dept`) or of the
// pharmacy `dept` (YF_PCKCMX), a batch for each of `doses` holding that many dose units, expiring a month apart
// from January 2027 in that order; the stock moves in through the stock routine so the ledger records it.
inline void StockDrugs(const TestDatabase& db, bool store, int dept, int first, int count, const QList<int>& doses)
{
    const QVariantMap p {{u"P"_s, dept}, {u"F"_s, first}, {u"L"_s, first + count - 1}, {u"B"_s, doses.size()}};
    if (store) {
        db.Exec(u"insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) select cast(:P as numeric), s, 0"
                " from generate_series(cast(:F as integer), cast(:L as integer)) s"_sql,
            p);
        db.Exec(u"insert into YK_PCKCMX (YKBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, KCSL00)"
                " select cast(:P as numeric), s, 'PH' || b, '2027' || lpad(b::text, 2, '0') || '01', 12, 10, 11, 0"
                " from generate_series(cast(:F as integer), cast(:L as integer)) s,"
                " generate_series(1, cast(:B as integer)) b"_sql,
            p);
    } else {
        db.Exec(u"insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL) select cast(:P as numeric), s, 0"
                " from generate_series(cast(:F as integer), cast(:L as integer)) s"_sql,
            p);
        db.Exec(u"insert into YF_PCKCMX (YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
                " select cast(:P as numeric), s, 'PH' || b, '2027' || lpad(b::text, 2, '0') || '01', 12, 10, 11, 0, 0"
                " from generate_series(cast(:F as integer), cast(:L as integer)) s,"
                " generate_series(1, cast(:B as integer)) b"_sql,
            p);
    }
    // Each batch as "KCLSH0,YPNM00,its place in `doses`".
    const QString rows = db.Scalar(store
            ? u"select string_agg(KCLSH0 || ',' || YPNM00 || ',' || substr(SCPH00, 3), ';' order by KCLSH0)"
              " from YK_PCKCMX where YKBMBH = cast(:P as numeric)"
              " and YPNM00 between cast(:F as integer) and cast(:L as integer)"_sql
            : u"select string_agg(KCLSH0 || ',' || YPNM00 || ',' || substr(SCPH00, 3), ';' order by KCLSH0)"
              " from YF_PCKCMX where YFBMBH = cast(:P as numeric)"
              " and YPNM00 between cast(:F as integer) and cast(:L as integer)"_sql,
        p);
    for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = row.split(u',');
        const int dose = doses.value(parts.value(2).toInt() - 1);
        const int drug = parts.value(1).toInt();
        const qint64 batch = parts.value(0).toLongLong();
        if (dose > 0 && store)
            MoveStoreStock(db, dept, drug, dose, batch);
        else if (dose > 0)
            MovePharmacyStock(db, dept, drug, dose, batch);
    }
}

// A requisition `no` of the pharmacy sent ('0') to the store today, type "05": a line per drug of the range,
// `boxes` boxes each.
inline void AddRequisition(
    const TestDatabase& db, const QString& no, int store, int pharmacy, int first, int count, int boxes)
{
    db.Exec(u"insert into YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, CZYBH0, LYRBH0, QLRQ00, QLSJ00, QLZT00, SFSH00,"
            " SFYJD0) values (:N, cast(:S as numeric), cast(:D as numeric), '05', 1001, 1001,"
            " to_char(sysdate(), 'YYYYMMDD'), '09:00:00', '0', 'N', 'N')"_sql,
        {{u"N"_s, no}, {u"S"_s, store}, {u"D"_s, pharmacy}});
    db.Exec(u"insert into YK_YPQLMX (YPQLPC, YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, JLQLDW, JLQLSL, ZHL000,"
            " JLZHL0, QLDJ00, GJDJ00, PFDJ00, CXBZ00) select nextval('SQ_YK_YPQLMX_YPQLPC'), :N, YPNM00, YPMC00,"
            " YPGG00, '盒', cast(:Q as numeric), '板', 0, 10, 5, 12, 10, 11, 'Z' from BM_YD0000"
            " where YPNM00 between cast(:F as integer) and cast(:L as integer) order by YPNM00"_sql,
        {{u"N"_s, no}, {u"Q"_s, boxes}, {u"F"_s, first}, {u"L"_s, first + count - 1}});
}

// An entered stock-out `no` ('0') of the pharmacy to the department, type "01": a line per drug of the range,
// `boxes` boxes each, by variety (the batches that expire first).
inline void AddStockOut(
    const TestDatabase& db, const QString& no, int pharmacy, int receiver, int first, int count, int boxes)
{
    db.Exec(u"insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00, LYR000)"
            " values (:N, cast(:P as numeric), cast(:R as numeric), '01', 1001, '0', to_char(sysdate(), 'YYYYMMDD'),"
            " '08:00:00', -1)"_sql,
        {{u"N"_s, no}, {u"P"_s, pharmacy}, {u"R"_s, receiver}});
    db.Exec(u"insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKSL00, CKDW00, ZHL000, GJDJ00, LSDJ00,"
            " CKJE00, YKRKPC, CXBZ00) select nextval('SQ_YF_YPCKMX_YPCKPC'), :N, YPNM00, YPMC00, YPGG00,"
            " cast(:Q as numeric), '盒', 10, 10, 12, 12 * cast(:Q as numeric), 0, 'Z' from BM_YD0000"
            " where YPNM00 between cast(:F as integer) and cast(:L as integer) order by YPNM00"_sql,
        {{u"N"_s, no}, {u"Q"_s, boxes}, {u"F"_s, first}, {u"L"_s, first + count - 1}});
}

// The confirmation's settings as the stock-out review window fills them for 张药师 (YF01) of pharmacy 401.
inline TStockOutConfirmSettings StockOutSettings(const QString& batchStockControl, const QString& lossRights)
{
    TStockOutConfirmSettings settings;
    settings.BatchStockControl = batchStockControl;
    settings.LossRights = lossRights;
    settings.OperatorCode = u"YF01"_s;
    settings.OperatorNo = 1001;
    settings.DeptNo = 401;
    return settings;
}

} // namespace benchstore
