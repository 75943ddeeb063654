// The books' rules that tie money and rests to what was booked: after an honest booking they hold, and a breach
// planted on top of it (as the owner, past every guard) is named by its rule.

#include "Books.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stock enough at 401 for prescription 0000000001 of 刘一, his account able to pay.
const Sql kOutpatientStock
    = "update SF_BRZHXX set XJYE00 = 100000 where BRID00 = 50001;"
      " do $$ declare r record; begin for r in select distinct YPNM00 from YF_MZCFMX where CFLSH0 = '0000000001'"
      " loop call SP_YF_KCBD00(401, r.YPNM00, 100000, null, 'P', 'FIXTURE', null, 0, 'books'); end loop; end $$;"_sql;

// Prescription 0000000001 dispensed, one unit of each line to come back.
const Sql kDispensed = "call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0);"
                       " update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = '0000000001';"_sql;

const Sql kReturn = "call SP_YF_MZCFTY('0000000001', 1001, null, null, '0', 401)"_sql;

// The return's refund document.
const Sql kRefund = "(select DJH000 from YF_MZCF00 where BCCFH0 = '0000000001')"_sql;

struct RuleCase
{
    const char* what;
    Sql fixture; // before the mark
    Sql booking; // the honest booking: the books hold after it
    Sql planted; // the breach on top of it
    QString rule; // the start of the line that names it
};

TEST(BooksRules, APlantedBreachIsNamedByItsRuleAndTheHonestBookingHolds)
{
    const QString refunds = u"an account rises only by what a return brought back, at its price: "_s;
    const RuleCase cases[] = {
        {"a return refunding twice what came back", kOutpatientStock + kDispensed, kReturn,
            "update SF_BRFY00 set JE0000 = JE0000 * 2 where DJH000 = "_sql + kRefund, refunds + u"patient 50001"_s},
        {"an account raised without a return", {}, {},
            "update SF_BRZHXX set XJYE00 = XJYE00 + 10 where BRID00 = 50001"_sql, refunds + u"patient 50001"_s},
        {"a card refund above what the return's document gives back to the card", kOutpatientStock + kDispensed,
            kReturn,
            u"insert into YF_MZTYTF (CFLSH0, DJH000, BRID00, JE0000, ZT0000)"
            " select CFLSH0, DJH000, BRID00, 5, '0' from YF_MZCF00 where BCCFH0 = '0000000001'"_sql,
            refunds + u"card refund of return"_s},
        {"a card refund paid taken back",
            kOutpatientStock + kDispensed + kReturn
                + "; insert into YF_MZTYTF (CFLSH0, DJH000, BRID00, JE0000, ZT0000)"
                  " select CFLSH0, DJH000, BRID00, 0.01, '1' from YF_MZCF00 where BCCFH0 = '0000000001'"_sql,
            {}, "delete from YF_MZTYTF where BRID00 = 50001"_sql,
            refunds + u"patient 50001: card refunds already paid"_s},
        {"a stay's fee lines fallen without a return", {}, {},
            "insert into ZY_FYMX00 (DJH000, DJID00, ZYID00, XMBH00, XMMC00, HJJE00, CZYXM0)"
            " values ('PLANTED', 1, 70001, '1001', 'planted', -5, 'planted')"_sql,
            refunds + u"stay 70001"_s},
        {"a line whose share no class of its drug gives", kOutpatientStock,
            "call SP_YF_MZCFCL('0000000001', '2', 401, 1001, 0)"_sql,
            "update YF_MZCFMX set ZFBL00 = 0.5, ZFJE00 = HJJE00 * 0.5 where CFLSH0 = '0000000001'"_sql,
            u"a line's own and insurance share follow its drug's insurance class: prescription 0000000001"_s},
        {"a loan confirmed with less out than it lends",
            "do $$ declare r record; begin for r in select distinct YPNM00 from YF_YPCKMX where CKDH00 = '0000008702'"
            " loop call SP_YF_KCBD00(402, r.YPNM00, 100000, null, 'P', 'FIXTURE', null, 0, 'books'); end loop; end $$"_sql,
            "call SP_YF_YPCKD0_AUDIT('0000008702', null, null, 1011, 402, 'N', null, null, null)"_sql,
            "update YF_YPCKMX set JYSYSL = 0 where CKDH00 = '0000008702'"_sql,
            u"a loan's rest is what it lent less what was given back or converted: loan line"_s},
        {"an account fallen by more than the service fee it charged",
            "update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1';"
            " insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, FJDJBZ, ZLXMID, YJKSBH, KDKSBH, KDYS00, XMZT00,"
            " SFDJH0, KDRQ00, KDSJ00) values (925101, 50001, 60001, '0', '8', 77, 401, 101, 2001, 1, null, '20261201',"
            " '08:00:00');"
            " insert into YJ_YWJJ00 (YJDJH0, XH0000, ZFJE00) values (925101, 1, 3.00)"_sql,
            "select yf_charge_service_order(925101)"_sql,
            "update SF_BRZHXX set XJYE00 = XJYE00 - 3 where BRID00 = 50001 and JFLBID = '1'"_sql,
            u"a balance moves only with its record: patient 50001"_s},
        {"a ward return row booked and left open",
            "update YF_YZYPSQ set BCCXSL = 1 where YPQLPC = 8802;"
            " call SP_YF_YZYPSQ_CXCZ(8802, null, 1011, 402, '病区退药', 'N');"
            " update YF_YZYPSQ set YPQLPC = 99000616 where CXPCID = 8802 and CXBZ00 = '-' and QLZT00 = '0'"_sql,
            "call SP_YF_ZYBRTY_JP('99000616', 1011, 1011, 402, 'N')"_sql,
            "update YF_YZYPSQ set QLZT00 = '0' where YPQLPC = 99000616"_sql,
            u"a booked return row is closed: ward return row 99000616"_s},
        {"a transfer's receipt closed without its confirmation",
            "update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql,
            "call SP_YF_YPCKD0_AUDIT('0000000001', null, null, 1001, 401, 'N', null, null, null)"_sql,
            "update YF_YPRKD0 set RKZT00 = '1' where YPQLDH = '0000000001'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: transfer 0000000001 drug 1001: sent 24,"
            " taken in 0, waiting 0, back 0"_s},
        {"a delivery's receipt sent back", "call SP_YF_YPSLRKQR('0000006601', 401, 1001, null)"_sql, {},
            "update YF_YPRKD0 set RKZT00 = '4' where YPQLDH = '0000006601'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: delivery 0000006601 drug 1002"_s},
        {"a transfer booked by its state alone, no receipt made",
            "update YF_YPCKD0 set CKLXBH = '11', CKBMBH = 402 where CKDH00 = '0000000001'"_sql, {},
            "update YF_YPCKD0 set CKZT00 = '1', QRR000 = 1001 where CKDH00 = '0000000001'"_sql,
            u"what was sent is taken in, waits in its receipt or went back: transfer 0000000001 drug 1001"_s},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        if (!c.fixture.IsEmpty())
            db.Exec(c.fixture);
        const Books books(db);
        if (!c.booking.IsEmpty()) {
            db.Exec(c.booking);
            ASSERT_EQ(BooksReport(books), QString());
            ASSERT_NE(books.Booked(), QString());
        }
        db.Exec(c.planted);
        const QStringList breaches = books.Breaches();
        EXPECT_TRUE(
            std::any_of(breaches.begin(), breaches.end(), [&](const QString& b) { return b.startsWith(c.rule); }))
            << "expected a breach starting with: " << c.rule.toStdString() << "\nfound:\n"
            << breaches.join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// The give-back GB00000001 confirmed by 1011 at 402 (a refusal raised): the rest of loan line 8701 after it.
QString ConfirmedLoanRest(const TestDatabase& db)
{
    return db.Scalar("do $$ declare f numeric; t varchar; x varchar; begin"
                     " call SP_YF_YPRKD0_AUDIT('GB00000001', null, null, 1011, 402, 'N', f, t, x);"
                     " if f is distinct from 1 then raise exception '%', t; end if; end $$;"
                     " select JYSYSL::float8::text from YF_YPCKMX where YPCKPC = 8701"_sql);
}

// Loan line 8701 of 402's slip 0000008701 lent 2 boxes of 1001 to department 201 and has them out.
TEST(BooksRules, AGiveBackWrittenAtTheWorkstationCountsItsLoansRestDownWhenConfirmed)
{
    TestDatabase db;
    // One box back, its stock-in line written as a window writes it: the rest is not counted down by an entry.
    db.Exec(
        "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
        " values ('GB00000001', 402, 201, '11', '0', 1011, '20261201', '08:00:00');"
        " insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
        " SCPH00, YPSXRQ, KSJYDH, YKRKPC, YPCKPC, CXBZ00) values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001',"
        " 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒', 24, 10, 12, 'A2401', '20270228', '0000008701', 1, 8701, 'Z')"_sql);
    const Books books(db);
    EXPECT_EQ(ConfirmedLoanRest(db), u"1"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace

namespace {

// A give-back line the confirmation does not book (a cancel line, written at the workstation) gives nothing back.
TEST(BooksRules, AGiveBacksRestCountsOnlyTheLinesItBooks)
{
    TestDatabase db;
    db.Exec(
        "insert into YF_YPRKD0 (RKDH00, YFBMBH, RKBMBH, RKLXBH, RKZT00, CZY000, RKRQ00, RKSJ00)"
        " values ('GB00000001', 402, 201, '11', '0', 1011, '20261201', '08:00:00');"
        " insert into YF_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKSL00, RKDW00, ZHL000, GJDJ00, LSDJ00,"
        " SCPH00, YPSXRQ, KSJYDH, YKRKPC, YPCKPC, CXBZ00) values (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001',"
        " 1001, '阿莫西林胶囊', '0.25g*24粒', 1, '盒', 24, 10, 12, 'A2401', '20270228', '0000008701', 1, 8701, 'Z'),"
        " (nextval('SQ_YF_YPRKMX_YPRKPC'), 'GB00000001', null, '阿莫西林胶囊', '0.25g*24粒', -1, '盒', 24, 10, 12,"
        " 'A2401', '20270228', '0000008701', 1, 8701, '-')"_sql);
    const Books books(db);
    EXPECT_EQ(ConfirmedLoanRest(db), u"1"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace
