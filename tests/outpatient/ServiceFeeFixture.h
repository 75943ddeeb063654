/*
 * Plants one order through two inserts that share the number the caller passes: a header row, then
 * its single detail line. Both go straight through the test database, so no window or service
 * takes part.
 */
#pragma once
// An unpaid pharmacy service fee of 3 (order item 66) on 刘一's demo registration, as the charge desk leaves it.

#include "TestDatabase.h"

inline void PlantServiceFee(const TestDatabase& db, int orderNo)
{
    // The amount 3 is bound twice, here for the header and again for the detail line, so a change
    // must be made in both maps or the two rows disagree.
    const QVariantMap values {{QStringLiteral("NO"), orderNo}, {QStringLiteral("BRID00"), 50001},
        {QStringLiteral("BRXM00"), QStringLiteral("刘一")}, {QStringLiteral("GHH"), QStringLiteral("MZ0000060001")},
        {QStringLiteral("GHID"), 60001}, {QStringLiteral("JE"), 3}, {QStringLiteral("ITEM"), 66},
        {QStringLiteral("STATE"), 1}, {QStringLiteral("KIND"), QStringLiteral("0")},
        {QStringLiteral("CLASS"), QStringLiteral("8")}, {QStringLiteral("COUNT"), 1}, {QStringLiteral("DONE"), 0},
        {QStringLiteral("DOCTOR"), 2001}, {QStringLiteral("FROM"), 101}, {QStringLiteral("TO"), 401}};
    // The order date comes from the database's clock, so the row always belongs to today.
    db.Exec(
        "insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, BRXM00, XMZT00, ZYHGHH, ZYGHID, MZZYBZ, FJDJBZ, SL0000, "
        "ZXSL00, ZFJE00, KDYS00, KDKSBH, YJKSBH, KDRQ00) values (:NO, :ITEM, :BRID00, :BRXM00, :STATE, :GHH, :GHID, "
        ":KIND, :CLASS, :COUNT, :DONE, :JE, :DOCTOR, :FROM, :TO, to_char(sysdate(), 'yyyymmdd'))"_sql,
        values);
    db.Exec("insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (:NO, 1, :JE)"_sql,
        {{QStringLiteral("NO"), orderNo}, {QStringLiteral("JE"), 3}});
}
