// The stock routine as the dispensing, return and cancel procedures use it, on the demo database: which
// batches a take empties, where a return and its cancel put the drugs, one ledger entry per batch moved,
// what a returned prescription still hands out, the same from two workstations at once, and that nothing
// else in the program writes a stock quantity.

#include "Books.h"
#include "Database.h"
#include "QtPrinters.h"
#include "StockFixture.h"
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Lines = std::vector<std::pair<int, int>>; // drug, outpatient units

class StockLedger : public ::testing::Test
{
protected:
    void SetUp() override { db = std::make_unique<TestDatabase>(); }

public:
    // An outpatient prescription of pharmacy 401 for 刘一 in the state, a line per drug in outpatient units
    // (1001 boxes of 24, 1101 boxes of 20, 1002 ampoules), each line priced; its number.
    QString Prescription(const QString& state, const Lines& lines, const QString& collectedBy = {})
    {
        const QString no = u"SL%1"_s.arg(++serial, 8, 10, QChar(u'0'));
        db->Exec(
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00,"
            " CFZJE0, SRRQ00, SRSJ00, FYRQ00, CZY000, SFKSLY, LYKS00) values (:NO, 401, 50001, '刘一', 101, '0', '0',"
            " '1', :ZT, 'Y', 0, to_char(sysdate(), 'yyyymmdd'), '08:00:00', '20991231', 1001, :KSLY, :LYKS)"_sql,
            {{u"NO"_s, no}, {u"ZT"_s, state}, {u"KSLY"_s, collectedBy.isEmpty() ? u"N"_s : u"Y"_s},
                {u"LYKS"_s, collectedBy.isEmpty() ? u"101"_s : collectedBy}});
        for (const auto& [drug, units] : lines) {
            db->Exec(
                "insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, SFZBY0,"
                " CXBZ00, ZCXSL0, BCCXSL, JYSL00, HJJE00, ZFJE00) select nextval('SQ_YS_CFMX00_CFID00'), :NO, YPNM00,"
                " YPMC00, YPGG00, round(LSJ000 / K2J000 * M2J000, 2), cast(:N as numeric), MZFYDW, M2J000, 'N', 'Z', 0,"
                " 0, 0, round(LSJ000 / K2J000 * M2J000, 2) * cast(:N as numeric),"
                " round(LSJ000 / K2J000 * M2J000, 2) * cast(:N as numeric)"
                " from BM_YD0000 where YPNM00 = cast(:D as numeric)"_sql,
                {{u"NO"_s, no}, {u"N"_s, units}, {u"D"_s, drug}});
        }
        return no;
    }

    // "" when the statement went through, else the database's message.
    QString Call(const Sql& sql, const QVariantMap& params) const
    {
        try {
            db->Exec(sql, params);
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    }
    // A booking's call, the books checked across it.
    QString Booking(const Sql& sql, const QVariantMap& params) const
    {
        const Books books(*db);
        const QString refused = Call(sql, params);
        EXPECT_EQ(BooksReport(books), QString());
        return refused;
    }
    QString Dispense(const QString& no) const
    {
        return Booking("call SP_YF_MZCFCL(:NO, '2', 401, 1001, 0)"_sql, {{u"NO"_s, no}});
    }
    // Returns the units of each drug of the source; at once, or (review) left waiting. The return's number.
    QString Return(const QString& source, const Lines& units, bool review = false) const
    {
        for (const auto& [drug, n] : units) {
            db->Exec(
                "update YF_MZCFMX set BCCXSL = cast(:N as numeric) where CFLSH0 = :NO and YPNM00 = cast(:D as numeric)"_sql,
                {{u"NO"_s, source}, {u"N"_s, n}, {u"D"_s, drug}});
        }
        const QString refused = Booking("call SP_YF_MZCFTY(:NO, 1001, null, null, :CLBZ, 401)"_sql,
            {{u"NO"_s, source}, {u"CLBZ"_s, review ? u"1"_s : u"0"_s}});
        EXPECT_EQ(refused, QString());
        return db->Scalar("select max(CFLSH0) from YF_MZCF00 where BCCFH0 = :NO"_sql, {{u"NO"_s, source}});
    }
    QString Review(const QString& ret) const
    {
        return Booking("call SP_YF_MZCFTYSH(:NO, 1001, null, 401)"_sql, {{u"NO"_s, ret}});
    }
    // The cancel's flag: "1" done, "0" refused.
    QString Cancel(const QString& ret) const
    {
        const Books books(*db);
        const QString done = db->Scalar(
            "call SP_YF_MZCF00_FYTY(2, :NO, 1001, null, null, 0, null, null, 1001, 401, 'N')"_sql, {{u"NO"_s, ret}});
        EXPECT_EQ(BooksReport(books), QString());
        return done;
    }

    QString Stock(int drug) const
    {
        return db->Scalar("select to_char(YKKCSL, 'FM9999990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }
    // "batch:quantity" of the drug at pharmacy 401, by batch.
    QString Batches(int drug) const
    {
        return db->Scalar("select string_agg(KCLSH0 || ':' || to_char(YKKCSL, 'FM9999990'), ' ' order by KCLSH0)"
                          " from YF_PCKCMX where YFBMBH = 401 and YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }
    // The ledger entries of a document: kind, drug, batch and signed quantity each.
    QString Ledger(const QString& no) const
    {
        return db->Scalar(
            "select string_agg(RCLXBH || ' ' || YPNM00 || ' ' || KCLSH0 || ' ' || to_char(SL0000, 'FMS9999990'),"
            " ', ' order by MXZID0) from YF_YPMXZ0 where DJH000 = :NO"_sql,
            {{u"NO"_s, no}});
    }
    // What the ledger booked for the drug at pharmacy 401 since the demo was loaded, by documents (the test's
    // own stock fixtures left out).
    int LedgerSum(int drug) const
    {
        return db
            ->Scalar("select coalesce(sum(SL0000), 0) from YF_YPMXZ0 where YFBMBH = 401 and YPNM00 = :D"
                     " and MXZID0 >= 100000 and DJH000 <> 'FIXTURE'"_sql,
                {{u"D"_s, drug}})
            .toInt();
    }
    QString Returned(const QString& source) const
    {
        return db->Scalar(
            "select string_agg(to_char(ZCXSL0, 'FM990'), ',' order by YPNM00) from YF_MZCFMX where CFLSH0 = :NO"_sql,
            {{u"NO"_s, source}});
    }

    std::unique_ptr<TestDatabase> db;
    int serial = 0;
};

TEST_F(StockLedger, ATakeEmptiesTheBatchExpiringFirstThenTheOldestAndAReturnGoesBackThere)
{
    // Batch 100 expires with batch 1 but came in later. 1001: 11 expires 20270131, 1 and 100 20270228.
    db->Exec("insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00, YKRKPC, YKKCSL)"
             " values (100, 401, 1001, 'A2402', '20270228', 12, 10, 11, 0, 0)"_sql);
    MovePharmacyStock(*db, 401, 1001, 40, 100);
    ASSERT_EQ(Batches(1001), u"1:240 11:240 100:40"_s);

    const QString rx = Prescription(u"1"_s, {{1001, 12}});
    ASSERT_EQ(Dispense(rx), QString());
    EXPECT_EQ(Batches(1001), u"1:192 11:0 100:40"_s);
    EXPECT_EQ(Stock(1001), u"232"_s);
    EXPECT_EQ(Ledger(rx), u"MZFY 1001 11 -240, MZFY 1001 1 -48"_s);

    // Back into the batches it came from, the last one first.
    const QString first = Return(rx, {{1001, 11}});
    EXPECT_EQ(Batches(1001), u"1:240 11:216 100:40"_s);
    EXPECT_EQ(Ledger(first), u"MZTY 1001 1 +48, MZTY 1001 11 +216"_s);
    const QString second = Return(rx, {{1001, 1}});
    EXPECT_EQ(Batches(1001), u"1:240 11:240 100:40"_s);
    EXPECT_EQ(Ledger(second), u"MZTY 1001 11 +24"_s);
    EXPECT_EQ(Stock(1001), u"520"_s);
    EXPECT_EQ(LedgerSum(1001), 0);
}

TEST_F(StockLedger, APrescriptionHandsOutWhatIsNotReturnedAndNothingWhenAllCameBack)
{
    // A charged prescription (not dispensed) returned in part or in full before it is dispensed; collected by
    // department 102, so the department lists see it too.
    const struct
    {
        const char* what;
        Lines returned;
        bool listed;
        QString departmentList; // drug:boxes left to hand out
        QString refusal;
        int taken1001, taken1101;
    } cases[] = {
        {"nothing returned", {}, true, u"1001:2 1101:1"_s, {}, 48, 20},
        {"one of two boxes and all granules", {{1001, 1}, {1101, 1}}, true, u"1001:1"_s, {}, 24, 0},
        {"everything", {{1001, 2}, {1101, 1}}, false, {}, u"已全部退药,不能发药!*"_s, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rx = Prescription(u"1"_s, {{1001, 2}, {1101, 1}}, u"102"_s);
        if (!c.returned.empty())
            Return(rx, c.returned);
        const QVariantMap p {{u"NO"_s, rx}};
        EXPECT_EQ(
            db->Scalar("select count(*) from VW_YF_MZCFFY where CFLSH0 = :NO"_sql, p), c.listed ? u"1"_s : u"0"_s);
        EXPECT_EQ(
            db->Scalar("select count(*) from VW_YF_MZKSLYMX where CFLSH0 = :NO"_sql, p), c.listed ? u"1"_s : u"0"_s);
        // The department's drug list counts what is left to hand out.
        EXPECT_EQ(db->Scalar("select string_agg(YPNM00 || ':' || to_char(YPZSL0, 'FM90'), ' ' order by YPNM00)"
                             " from VW_YF_KSCFLY where CFLSH0 = :NO"_sql,
                      p),
            c.departmentList);

        const QString stock1001 = Stock(1001), stock1101 = Stock(1101);
        const QString refused = Dispense(rx);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refused, QString());
        } else {
            EXPECT_TRUE(refused.contains(u"SP_YF_MZCFCL:处方"_s + rx + c.refusal)) << refused.toStdString();
        }
        EXPECT_EQ(Stock(1001).toInt(), stock1001.toInt() - c.taken1001);
        EXPECT_EQ(Stock(1101).toInt(), stock1101.toInt() - c.taken1101);
        EXPECT_EQ(Ledger(rx).count(u"MZFY"_s), (c.taken1001 ? 1 : 0) + (c.taken1101 ? 1 : 0))
            << Ledger(rx).toStdString();
    }
}

TEST_F(StockLedger, TheDispensingStockStepTakesAPrescriptionsStockOnce)
{
    // Called on its own, as the dispensing procedures call it (only they may).
    const std::unique_ptr<Database> module = db->ConnectAsOwner();
    const auto take = [&](const QString& no, int pharmacy) {
        QString answer;
        try {
            module->Execute("call SP_YF_MZCFCK(:NO, cast(:P as numeric), 1001, 'SP_TEST')"_sql,
                {{u"NO"_s, no}, {u"P"_s, pharmacy}});
        } catch (const DbError& e) {
            answer = e.Message();
        }
        module->Execute(u"COMMIT"_sql);
        return answer;
    };
    const QString rx = Prescription(u"1"_s, {{1001, 2}});
    ASSERT_EQ(Dispense(rx), QString());
    const QString stock = Stock(1001), ledger = Ledger(rx);
    const struct
    {
        QString no;
        int pharmacy;
        QString refusal;
    } cases[] = {
        {rx, 401, u"SP_TEST:处方"_s + rx + u"已发药,不能再发药!*"_s},
        {Prescription(u"1"_s, {{1001, 2}}), 402, u"不属于本药房,不能发药!*"_s},
        {u"SL99999999"_s, 401, u"SP_TEST:处方SL99999999不存在!*"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        EXPECT_TRUE(take(c.no, c.pharmacy).contains(c.refusal)) << take(c.no, c.pharmacy).toStdString();
        EXPECT_EQ(Stock(1001), stock);
    }
    EXPECT_EQ(Ledger(rx), ledger);
    EXPECT_EQ(Batches(1001), u"1:240 11:192"_s);
}

TEST_F(StockLedger, ACancelledReturnTakesBackExactlyWhatItPutBack)
{
    // One box of two comes back and the return is cancelled; at the end the shelf has lost what was handed
    // out, in total and in the batches (batch 11 expires first).
    const struct
    {
        const char* order;
        std::function<QString(StockLedger&, const QString&)> steps; // answers the return made
        int handedOut;
    } cases[] = {
        {"dispense, return, cancel",
            [](StockLedger& t, const QString& rx) {
                EXPECT_EQ(t.Dispense(rx), QString());
                return t.Return(rx, {{1001, 1}});
            },
            48},
        {"dispense, return for review, review, cancel",
            [](StockLedger& t, const QString& rx) {
                EXPECT_EQ(t.Dispense(rx), QString());
                const QString ret = t.Return(rx, {{1001, 1}}, true);
                EXPECT_EQ(t.Review(ret), QString());
                return ret;
            },
            48},
        // The return came before the drugs left the shelf: it put nothing back, and its cancel takes nothing.
        {"return, dispense, cancel",
            [](StockLedger& t, const QString& rx) {
                const QString ret = t.Return(rx, {{1001, 1}});
                EXPECT_EQ(t.Dispense(rx), QString());
                return ret;
            },
            24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        for (int batch : {1, 11})
            MovePharmacyStock(*db, 401, 1001,
                240 - db->Scalar("select YKKCSL from YF_PCKCMX where KCLSH0 = :K"_sql, {{u"K"_s, batch}}).toDouble(),
                batch);
        const QString rx = Prescription(u"1"_s, {{1001, 2}});
        const QString ret = c.steps(*this, rx);
        EXPECT_EQ(Cancel(ret), u"1"_s);
        EXPECT_EQ(Stock(1001).toInt(), 480 - c.handedOut);
        EXPECT_EQ(Batches(1001), u"1:240 11:%1"_s.arg(240 - c.handedOut));
        EXPECT_EQ(Returned(rx), u"0"_s);
        EXPECT_EQ(db->Scalar("select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, ret}}), u"3"_s);
    }
    EXPECT_EQ(LedgerSum(1001), -(48 + 48 + 24));
}

TEST_F(StockLedger, TheRoutineKeepsDrugRowBatchesAndLedgerTogetherAtPharmacyAndStore)
{
    db->Exec("insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('TEST', '测试入出库')"_sql);
    const auto move = [&](const Sql& proc, int dept, int drug, int quantity, const QString& batch) {
        return Call(u"call "_sql + proc
                + u"(cast(:B as numeric), cast(:D as numeric), cast(:Q as numeric), cast(nullif(:K, '-') as numeric),"
                  " 'TEST', 'T1', 1, 1001, 'T')"_sql,
            {{u"B"_s, dept}, {u"D"_s, drug}, {u"Q"_s, quantity}, {u"K"_s, batch.isEmpty() ? u"-"_s : batch}});
    };

    // The store: a batch expiring before batch 1 empties first.
    db->Exec("insert into YK_PCKCMX (KCLSH0, YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, KCSL00) values (50, 501, 1001, 0, "
             "'A2311', '20261231', 0)"_sql);
    MoveStoreStock(*db, 501, 1001, 100, 50);
    EXPECT_EQ(move("SP_YK_KCBD00"_sql, 501, 1001, -150, {}), QString());
    EXPECT_EQ(
        db->Scalar(
            "select string_agg(KCLSH0 || ':' || KCSL00, ' ' order by KCLSH0) from YK_PCKCMX where YKBMBH = 501 and YPNM00 = 1001"_sql),
        u"1:2350 50:0"_s);
    EXPECT_EQ(db->Scalar("select KCSL00 from VW_YK_YPKCXX where YKBMBH = 501 and YPNM00 = 1001"_sql), u"2350"_s);
    EXPECT_EQ(
        db->Scalar("select string_agg(YPRKPC || ' ' || SCPH00 || ' ' || SL0000 || ' ' || JZXZ00, ', ' order by MXZID0)"
                   " from YK_YPMXZ0 where DJH000 = 'T1'"_sql),
        u"0 A2311 -100 C, 1 A2401 -50 C"_s);
    EXPECT_EQ(move("SP_YK_KCBD00"_sql, 501, 1001, 30, u"50"_s), QString());
    EXPECT_EQ(db->Scalar("select KCSL00 from YK_PCKCMX where KCLSH0 = 50"_sql), u"30"_s);

    // Short stock refuses in the caller's and the drug's name and moves nothing.
    EXPECT_TRUE(move("SP_YK_KCBD00"_sql, 501, 1001, -3000, {}).contains(u"T:阿莫西林胶囊库存不足!*"_s));
    EXPECT_TRUE(move("SP_YF_KCBD00"_sql, 401, 1001, -300, u"1"_s).contains(u"T:阿莫西林胶囊库存不足!*"_s));
    EXPECT_TRUE(move("SP_YF_KCBD00"_sql, 401, 1901, -1, {}).contains(u"T:一次性注射器库存不足!*"_s));
    EXPECT_EQ(db->Scalar("select KCSL00 from YK_YPKCXX where YKBMBH = 501 and YPNM00 = 1001"_sql), u"2380"_s);
    EXPECT_EQ(Batches(1001), u"1:240 11:240"_s);

    // A first stock-in without a batch makes the drug row and a batch without number, and the next one
    // joins it; a named batch of another drug or pharmacy is refused.
    EXPECT_EQ(move("SP_YF_KCBD00"_sql, 401, 1901, 100, {}), QString());
    EXPECT_EQ(move("SP_YF_KCBD00"_sql, 401, 1901, 50, {}), QString());
    EXPECT_EQ(db->Scalar("select count(*) || ' ' || sum(YKKCSL) || ' ' || coalesce(max(SCPH00), '-') from YF_PCKCMX"
                         " where YFBMBH = 401 and YPNM00 = 1901"_sql),
        u"1 150 -"_s);
    EXPECT_EQ(Stock(1901), u"150"_s);
    EXPECT_TRUE(move("SP_YF_KCBD00"_sql, 401, 1901, 5, u"1"_s).contains(u"T:一次性注射器没有批次1!*"_s));
    EXPECT_TRUE(Call("call SP_YF_KCBD00(401, 1001, 1, null, 'NONE', 'T2', 1, 1001, 'T')"_sql, {})
                    .contains(u"T:库存变动类型NONE不存在!*"_s));

    // A move back names the line it undoes: into that line's batches (a put-back without one would make a
    // batch without number), and no more than the line moved.
    EXPECT_EQ(Call("call SP_YF_KCBD00(401, 1101, -30, null, 'TEST', 'T3', 7, 1001, 'T')"_sql, {}), QString());
    EXPECT_EQ(Batches(1101), u"4:170 12:200"_s);
    EXPECT_TRUE(Call("call SP_YF_KCBD00(401, 1101, 31, null, 'TEST', 'T4', 8, 1001, 'T', 'TEST', 7)"_sql, {})
                    .contains(u"T:板蓝根颗粒的退回数量大于发出数量!*"_s));
    EXPECT_EQ(Call("call SP_YF_KCBD00(401, 1101, 30, null, 'TEST', 'T4', 8, 1001, 'T', 'TEST', 7)"_sql, {}), QString());
    EXPECT_EQ(Batches(1101), u"4:200 12:200"_s);
    EXPECT_EQ(db->Scalar("select count(*) from YF_YPMXZ0 where DJH000 = 'T1'"_sql), u"2"_s);
}

TEST(StockInvariant, ABrokenStockFailsTheSuiteThatLeavesIt)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TestDatabase planted;
            planted.Exec("update YF_PCKCMX set YKKCSL = YKKCSL - 72 where KCLSH0 = 1;"
                         "update YK_PCKCMX set KCSL00 = KCSL00 - 1 where KCLSH0 = 7"_sql);
            EXPECT_EQ(StockInvariantBreaches(planted),
                QStringList({u"pharmacy 401 drug 1001: drug row 480, batches 408"_s,
                    u"store 502 drug 1901: drug row 5000, batches 4999"_s}));
        },
        "pharmacy 401 drug 1001: drug row 480, batches 408");
}

// Stock that moves without its ledger rows breaks the check even when drug row and batches agree; moves of
// the stock routine, price changes included, keep it.
TEST(StockInvariant, StockChangedWithoutItsLedgerFailsTheSuiteThatLeavesIt)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TestDatabase planted;
            planted.Exec("insert into YF_KCBDLX (BDLXBH, BDLXMC) values ('TEST', '测试入出库');"
                         "call SP_YF_KCBD00(401, 1101, -30, null, 'TEST', 'T1', 1, 1001, 'T');"
                         "call SP_YK_KCBD00(501, 1001, 50, null, 'TEST', 'T2', 2, 1001, 'T');"
                         // A price change's row counts the stock it repriced; it moves nothing.
                         "insert into YF_YPMXZ0 (MXZID0, DJH000, YFBMBH, YPNM00, KCLSH0, JZXZ00, RCLXBH, SL0000)"
                         " values (nextval('SQ_YF_YPMXZ0_MXZID0'), 'T3', 401, 1001, 1, 'T', '07', 240)"_sql);
            EXPECT_EQ(StockInvariantBreaches(planted), QStringList());
            planted.Exec("update YF_PCKCMX set YKKCSL = YKKCSL - 24 where KCLSH0 = 1;"
                         "update YF_YPKCXX set YKKCSL = YKKCSL - 24 where YFBMBH = 401 and YPNM00 = 1001;"
                         "delete from YK_YPMXZ0 where DJH000 = 'T2'"_sql);
            EXPECT_EQ(StockInvariantBreaches(planted),
                QStringList(
                    {u"pharmacy 401 drug 1001: the stock moved by -24 since the database was made, its ledger by 0"_s,
                        u"store 501 drug 1001: the stock moved by 50 since the database was made, its ledger by 0"_s}));
        },
        "pharmacy 401 drug 1001: the stock moved by -24 since the database was made, its ledger by 0");
}

// Two workstations at once

// Rounds of two workstations, each on a connection of its own in a thread of its own, started together.
// `prepare` runs before each round and `check` after both ended, on the test's thread with its own
// connection; a workstation answers "" for work committed, else the message it got.
class Race
{
public:
    using Work = std::function<QString(Database&, int round)>;
    Race(const TestDatabase& db, Work first, Work second)
        : db_(db)
        , work_ {std::move(first), std::move(second)}
    { }

    void Run(int rounds, const std::function<void(Database&, int)>& prepare,
        const std::function<void(Database&, int, const QString&, const QString&)>& check)
    {
        std::unique_ptr<Database> own = db_.Connect();
        std::barrier<> start(3), done(3);
        QString answers[2];
        std::mutex opening; // the data layer keeps a list of live connections
        std::vector<std::thread> stations;
        for (int s = 0; s < 2; ++s) {
            stations.emplace_back([&, s] {
                std::unique_ptr<Database> conn;
                {
                    std::lock_guard lock(opening);
                    conn = db_.Connect();
                }
                for (int r = 0; r < rounds; ++r) {
                    start.arrive_and_wait();
                    try {
                        answers[s] = work_[s](*conn, r);
                    } catch (const DbError& e) {
                        answers[s] = e.Message();
                    } catch (const std::exception& e) {
                        answers[s] = QString::fromUtf8(e.what());
                    }
                    done.arrive_and_wait();
                }
                std::lock_guard lock(opening);
                conn.reset();
            });
        }
        for (int r = 0; r < rounds; ++r) {
            prepare(*own, r);
            start.arrive_and_wait();
            done.arrive_and_wait();
            check(*own, r, answers[0], answers[1]);
        }
        for (auto& t : stations)
            t.join();
    }

private:
    const TestDatabase& db_;
    Work work_[2];
};

QString First(Database& db, const Sql& sql, const QVariantMap& params = {})
{
    Query q(sql, &db);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// The return order window: the source's header locked, the quantity written on its line, the return made
// and completed at once.
QString ReturnOrder(Database& db, const QString& source, int boxes)
{
    Transaction tx(&db);
    db.Execute("select 1 from YF_MZCF00 where CFLSH0 = :NO for update"_sql, {{u"NO"_s, source}});
    db.Execute("update YF_MZCFMX set BCCXSL = :N where CFLSH0 = :NO"_sql, {{u"NO"_s, source}, {u"N"_s, boxes}});
    db.Execute("call SP_YF_MZCFTY(:NO, 1001, null, null, '0', 401)"_sql, {{u"NO"_s, source}});
    tx.Commit();
    return {};
}

class StockRaces : public StockLedger
{
protected:
    // A prescription of one line of 2 boxes of 1001, written by the owner as the desk that charged it would;
    // its number.
    QString Source(const QString& state, int drug = 1001)
    {
        const QString no = u"RC%1"_s.arg(++serial, 8, 10, QChar(u'0'));
        db->Exec(
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, GHKS00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, SHBZ00,"
            " CFZJE0, SRRQ00, SRSJ00, FYRQ00, CZY000, SFKSLY) values (:NO, 401, 50001, '刘一', 101, '0', '0', '1',"
            " :ZT, 'Y', 24, to_char(sysdate(), 'yyyymmdd'), '08:00:00', to_char(sysdate(), 'yyyymmdd'), 1001, 'N')"_sql,
            {{u"NO"_s, no}, {u"ZT"_s, state}});
        db->Exec(
            "insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPZSL0, CFDW00, ZHL000, SFZBY0,"
            " CXBZ00, ZCXSL0, BCCXSL, JYSL00) select nextval('SQ_YS_CFMX00_CFID00'), :NO, YPNM00, YPMC00, YPGG00,"
            " 12, 2, KCDW00, K2J000, 'N', 'Z', 0, 0, 0 from BM_YD0000 where YPNM00 = cast(:D as numeric)"_sql,
            {{u"NO"_s, no}, {u"D"_s, drug}});
        return no;
    }
    static int Int(Database& own, const Sql& sql, const QVariantMap& params = {})
    {
        return First(own, sql, params).toInt();
    }
    static void ExpectInvariant(Database& own, int round)
    {
        const QStringList breaches = StockInvariantBreaches(own);
        EXPECT_TRUE(breaches.isEmpty()) << "round " << round << ": " << breaches.join(u"; "_s).toStdString();
    }

    static constexpr int kRounds = 200;
};

TEST_F(StockRaces, AReturnOfOneOfTwoBoxesAgainstTheDispensingOfTheSamePrescription)
{
    SetPharmacyStock(*db, 401, 1001, 100000);
    std::vector<QString> sources;
    Race race(
        *db, [&](Database& c, int r) { return ReturnOrder(c, sources[r], 1); },
        [&](Database& c, int r) {
            Transaction tx(&c);
            c.Execute("call SP_YF_MZCFCL(:NO, '2', 401, 1001, 0)"_sql, {{u"NO"_s, sources[r]}});
            tx.Commit();
            return QString();
        });
    int before = 0;
    race.Run(
        kRounds,
        [&](Database& own, int) {
            sources.push_back(Source(u"1"_s));
            before = Int(own, "select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
        },
        [&](Database& own, int r, const QString& returned, const QString& dispensed) {
            // Either order: one box leaves the shelf, one is recorded as returned.
            EXPECT_EQ(returned, QString()) << "round " << r;
            EXPECT_EQ(dispensed, QString()) << "round " << r;
            EXPECT_EQ(Int(own, "select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql), before - 24)
                << "round " << r;
            EXPECT_EQ(First(own,
                          "select CFZT00 || ZCXSL0 from YF_MZCF00 join YF_MZCFMX using (CFLSH0) where CFLSH0 = :NO"_sql,
                          {{u"NO"_s, sources[r]}}),
                u"21"_s)
                << "round " << r;
            ExpectInvariant(own, r);
        });
}

TEST_F(StockRaces, TwoReturnsRestockADrugThePharmacyHasNoRowFor)
{
    // Sources dispensed before batches were recorded, of a drug the pharmacy then stopped keeping.
    std::vector<std::pair<QString, QString>> sources;
    Race race(
        *db, [&](Database& c, int r) { return ReturnOrder(c, sources[r].first, 1); },
        [&](Database& c, int r) { return ReturnOrder(c, sources[r].second, 1); });
    race.Run(
        kRounds,
        [&](Database&, int) {
            RemovePharmacyStock(*db, 401, 1002);
            const QString first = Source(u"2"_s, 1002);
            sources.emplace_back(first, Source(u"2"_s, 1002));
        },
        [&](Database& own, int r, const QString& a, const QString& b) {
            EXPECT_EQ(a, QString()) << "round " << r;
            EXPECT_EQ(b, QString()) << "round " << r;
            EXPECT_EQ(First(own,
                          "select YKKCSL || ' ' || (select count(*) || ' ' || sum(YKKCSL) from YF_PCKCMX p"
                          " where p.YFBMBH = k.YFBMBH and p.YPNM00 = k.YPNM00)"
                          " from YF_YPKCXX k where YFBMBH = 401 and YPNM00 = 1002"_sql),
                u"20 1 20"_s)
                << "round " << r;
            ExpectInvariant(own, r);
        });
}

TEST_F(StockRaces, AReturnOrderAgainstTheReviewOfAnEarlierReturnOfTheSameSource)
{
    SetPharmacyStock(*db, 401, 1001, 100000);
    std::vector<std::pair<QString, QString>> rounds; // source, its waiting return
    Race race(
        *db, [&](Database& c, int r) { return ReturnOrder(c, rounds[r].first, 1); },
        [&](Database& c, int r) {
            Transaction tx(&c);
            c.Execute("call SP_YF_MZCFTYSH(:NO, 1001, null, 401)"_sql, {{u"NO"_s, rounds[r].second}});
            tx.Commit();
            return QString();
        });
    int before = 0;
    race.Run(
        kRounds,
        [&](Database& own, int) {
            const QString source = Source(u"1"_s);
            Transaction tx(&own);
            own.Execute("call SP_YF_MZCFCL(:NO, '2', 401, 1001, 0)"_sql, {{u"NO"_s, source}});
            own.Execute("update YF_MZCFMX set BCCXSL = 1 where CFLSH0 = :NO"_sql, {{u"NO"_s, source}});
            own.Execute("call SP_YF_MZCFTY(:NO, 1001, null, null, '1', 401)"_sql, {{u"NO"_s, source}});
            tx.Commit();
            rounds.emplace_back(
                source, First(own, "select CFLSH0 from YF_MZCF00 where BCCFH0 = :NO"_sql, {{u"NO"_s, source}}));
            before = Int(own, "select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql);
        },
        [&](Database& own, int r, const QString& ordered, const QString& reviewed) {
            // The review always goes through; the new return either follows it or finds it still waiting.
            EXPECT_EQ(reviewed, QString()) << "round " << r;
            const bool second = ordered.isEmpty();
            if (!second) {
                EXPECT_TRUE(ordered.contains(u"还有未审核的退药,不能再退药!*"_s))
                    << "round " << r << ": " << ordered.toStdString();
            }
            EXPECT_EQ(Int(own, "select YKKCSL from YF_YPKCXX where YFBMBH = 401 and YPNM00 = 1001"_sql),
                before + (second ? 48 : 24))
                << "round " << r;
            EXPECT_EQ(First(own, "select ZCXSL0 from YF_MZCFMX where CFLSH0 = :NO"_sql, {{u"NO"_s, rounds[r].first}}),
                second ? u"2"_s : u"1"_s)
                << "round " << r;
            ExpectInvariant(own, r);
        });
}

// Nothing else writes a stock quantity

TEST(StockWriters, OnlyTheStockRoutineChangesAStockQuantity)
{
    // The demo data (db/demo) loads the starting stock; everything after it moves through yf_stock_move.
    const QString root = QString::fromUtf8(qgetenv("YF_SOURCE_DIR"));
    ASSERT_FALSE(root.isEmpty()) << "YF_SOURCE_DIR is not set";
    const QString tables = u"(YF_YPKCXX|YF_PCKCMX|YK_YPKCXX|YK_PCKCMX)"_s;
    const QString quantity = u"(YKKCSL|KCSL00)"_s;
    // Within one statement: no ';' in between, and in C++ text no further than a few lines of literals.
    const QList<QRegularExpression> writes {
        QRegularExpression(
            u"\\bupdate\\s+"_s + tables + u"\\b[^;]{0,300}?\\bset\\b[^;]{0,300}?\\b"_s + quantity + u"\\b"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"\\binsert\\s+into\\s+"_s + tables + u"\\s*\\([^)]*\\b"_s + quantity + u"\\b"_s,
            QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(
            u"\\b(delete\\s+(from\\s+)?|truncate\\s+(table\\s+)?|merge\\s+into\\s+)"_s + tables + u"\\b"_s,
            QRegularExpression::CaseInsensitiveOption),
    };
    const QString routine = u"db/procedures/605_stock_moves.sql"_s;
    QStringList found;
    for (const QString& folder :
        {u"db/schema"_s, u"db/procedures"_s, u"frame"_s, u"controls"_s, u"printing"_s, u"interfaces"_s, u"dispensing"_s,
            u"outpatient"_s, u"ward"_s, u"inpatient"_s, u"store"_s, u"stockcontrol"_s, u"platform"_s, u"host"_s}) {
        QDirIterator it(
            root + u'/' + folder, {u"*.sql"_s, u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            if (relative == routine)
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpression& write : writes) {
                for (auto m = write.globalMatch(text); m.hasNext();) {
                    const auto match = m.next();
                    const int line = text.left(match.capturedStart()).count(u'\n') + 1;
                    found << u"%1:%2: %3"_s.arg(relative).arg(line).arg(match.captured().simplified().left(120));
                }
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();

    // The check finds what it looks for.
    const QString planted = u"  update YF_PCKCMX b\n     set YKKCSL = 0 where 1 = 1;\n"
                            "\"insert into YK_YPKCXX (YKBMBH, YPNM00, KCSL00) \" \"values (1, 2, 3)\""_s;
    int hits = 0;
    for (const QRegularExpression& write : writes) {
        for (auto m = write.globalMatch(planted); m.hasNext(); m.next())
            ++hits;
    }
    EXPECT_EQ(hits, 2);
}

} // namespace
