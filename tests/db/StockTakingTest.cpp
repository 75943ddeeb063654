// The stock each dispensing procedure takes: per line (YPZSL0 - ZCXSL0) x ZHL000 dose units of what it
// dispenses, what was returned left on the shelf, all or nothing, and a shortage named with the procedure and
// the drug.

#include "StockFixture.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class StockTaking : public ::testing::Test
{
protected:
    void SetUp() override { db = std::make_unique<TestDatabase>(); }

public:
    void SetStock(int drug, int quantity) const { SetPharmacyStock(*db, 401, drug, quantity); }
    QString Stock(int drug) const
    {
        return db->Scalar("select to_char(YKKCSL, 'FM9999990') from YF_YPKCXX where YFBMBH = 401 and YPNM00 = :D"_sql,
            {{u"D"_s, drug}});
    }

    // An outpatient prescription of pharmacy 401 in the state: two dispensable lines of 1001 (1 and 2 boxes of
    // 24), and one of 1101 that is not dispensed here (SFZBY0 'Y').
    void Outpatient(const QString& no, const QString& state) const
    {
        const QVariantMap p {{u"NO"_s, no}, {u"ZT"_s, state}};
        db->Exec(
            "insert into YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, YPDLBH, CFXZ00, CFSRBZ, CFZT00, CFZJE0, SRRQ00,"
            " CZY000) values (:NO, 401, 50001, '刘一', '0', '0', '1', :ZT, 0, to_char(sysdate(), 'yyyymmdd'), 1001)"_sql,
            p);
        db->Exec(
            "insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, CFDW00, ZHL000, SFZBY0, CXBZ00)"
            " values (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1001, '阿莫西林胶囊', 0, 1, '盒', 24, 'N', 'Z'),"
            " (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1001, '阿莫西林胶囊', 0, 2, '盒', 24, 'N', 'Z'),"
            " (nextval('SQ_YS_CFMX00_CFID00'), :NO, 1101, '板蓝根颗粒', 0, 5, '袋', 1, 'Y', 'Z')"_sql,
            p);
    }
    // A charged inpatient department-collection prescription: the same lines, and one of 1101 taken back
    // ('-'), which is not dispensed either.
    void Inpatient(const QString& no) const
    {
        const QVariantMap p {{u"NO"_s, no}, {u"ZYH"_s, QString(u"ZY"_s + no)}};
        db->Exec(
            "insert into YF_ZYCF00 (CFLSH0, YFBMBH, ZYID00, ZYH000, BRXM00, DQKS00, YPDLBH, CFXZ00, SFKSLY, LYKS00,"
            " CFZT00, CFZJE0, SRRQ00, CZY000) values (:NO, 401, 70001, :ZYH, '住院', 201, '0', '0', 'Y', 201,"
            " '1', 0, to_char(sysdate(), 'yyyymmdd'), 1011)"_sql,
            p);
        db->Exec(
            "insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, CFDW00, ZHL000, SFZBY0, CXBZ00)"
            " values (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 1001, '阿莫西林胶囊', 0, 1, '盒', 24, 'N', 'Z'),"
            " (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 1001, '阿莫西林胶囊', 0, 2, '盒', 24, 'N', 'Z'),"
            " (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 1101, '板蓝根颗粒', 0, 5, '袋', 1, 'Y', 'Z'),"
            " (nextval('SQ_YF_ZYCFMX_CFID00'), :NO, 1101, '板蓝根颗粒', 0, 5, '袋', 1, 'N', '-')"_sql,
            p);
    }
    // Marks the first line of 1001 (one box) as returned: the prescription then hands out two boxes; with
    // `all`, every line is returned.
    void Returned(const QString& no, bool all) const
    {
        const QVariantMap p {{u"NO"_s, no}};
        if (all) {
            db->Exec("update YF_MZCFMX set ZCXSL0 = YPZSL0 where CFLSH0 = :NO"_sql, p);
            db->Exec("update YF_ZYCFMX set ZCXSL0 = YPZSL0 where CFLSH0 = :NO"_sql, p);
            return;
        }
        db->Exec(
            "update YF_MZCFMX set ZCXSL0 = 1 where CFID00 = (select min(CFID00) from YF_MZCFMX where CFLSH0 = :NO)"_sql,
            p);
        db->Exec(
            "update YF_ZYCFMX set ZCXSL0 = 1 where CFID00 = (select min(CFID00) from YF_ZYCFMX where CFLSH0 = :NO)"_sql,
            p);
    }

    struct Case
    {
        const char* procedure;
        Sql call;
        std::function<void(const StockTaking&, const QString&)> add;
    };
    static std::vector<Case> Cases()
    {
        return {
            {"SP_YF_MZCFCL", "call SP_YF_MZCFCL(:NO, '2', 401, 1001, 0)"_sql,
                [](const StockTaking& t, const QString& no) { t.Outpatient(no, u"1"_s); }},
            {"SP_YF_MZCFFY", "call SP_YF_MZCFFY(401, :NO, 1001, null, '9999999997', '西药费', 2, 2, 0, 0)"_sql,
                [](const StockTaking& t, const QString& no) { t.Outpatient(no, u"0"_s); }},
            {"SP_YF_KSLY_ZYCF", "call SP_YF_KSLY_ZYCF(:NO, 401, 1001, -1, 'KC0001')"_sql,
                [](const StockTaking& t, const QString& no) { t.Inpatient(no); }},
        };
    }

protected:
    QString State(const QString& no) const
    {
        return db->Scalar("select CFZT00 from YF_MZCF00 where CFLSH0 = :NO union all"
                          " select CFZT00 from YF_ZYCF00 where CFLSH0 = :NO"_sql,
            {{u"NO"_s, no}});
    }
    // "" when the call went through, else the database's message.
    QString Call(const Sql& call, const QString& no) const
    {
        try {
            db->Exec(call, {{u"NO"_s, no}});
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_F(StockTaking, EachDispensingTakesItsLinesPerDrugOrNothing)
{
    int n = 0;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.procedure);
        const QString enough = u"KC0000%1"_s.arg(++n), shortOf = u"KC0001%1"_s.arg(n);
        c.add(*this, enough);
        c.add(*this, shortOf);
        SetStock(1101, 100);

        SetStock(1001, 100);
        EXPECT_EQ(Call(c.call, enough), QString());
        EXPECT_EQ(Stock(1001), u"28"_s);
        EXPECT_EQ(Stock(1101), u"100"_s);
        EXPECT_EQ(State(enough), u"2"_s);

        // One dose unit short of the 72: nothing is taken and the prescription waits as it was.
        SetStock(1001, 71);
        const QString refused = Call(c.call, shortOf);
        EXPECT_TRUE(refused.contains(QString::fromLatin1(c.procedure) + u":阿莫西林胶囊库存不足!*"_s))
            << refused.toStdString();
        EXPECT_EQ(Stock(1001), u"71"_s);
        EXPECT_NE(State(shortOf), u"2"_s);
        // One ledger entry per line and batch taken, booked to the prescription.
        EXPECT_EQ(db->Scalar("select string_agg(to_char(SL0000, 'FM990'), ' ' order by MXZID0) from YF_YPMXZ0"
                             " where DJH000 = :NO"_sql,
                      {{u"NO"_s, enough}}),
            u"-24 -48"_s);
    }
}

TEST_F(StockTaking, EachDispensingLeavesWhatWasReturnedAndRefusesAPrescriptionReturnedInFull)
{
    int n = 0;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.procedure);
        const QString part = u"KC0002%1"_s.arg(++n), whole = u"KC0003%1"_s.arg(n);
        c.add(*this, part);
        c.add(*this, whole);
        Returned(part, false);
        Returned(whole, true);
        SetStock(1001, 100);

        EXPECT_EQ(Call(c.call, part), QString());
        EXPECT_EQ(Stock(1001), u"52"_s);

        const QString refused = Call(c.call, whole);
        EXPECT_TRUE(
            refused.contains(QString::fromLatin1(c.procedure) + u":处方"_s + whole + u"已全部退药,不能发药!*"_s))
            << refused.toStdString();
        EXPECT_EQ(Stock(1001), u"52"_s);
        EXPECT_NE(State(whole), u"2"_s);
    }
}

} // namespace
