// Carrying out and charging service orders: the account pays an unpaid order once, a done or
// unknown order is refused with its user text, and a refusal leaves order and account as they were.

#include "Books.h"
#include "Refusal.h"
#include "SessionSignIn.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"
#include "WorkstationTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class ServiceOrders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<TestDatabase>();
        db->Exec("insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (9001, '1', 10.00);"
                 "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (91, 9001, 1, 0, null);"
                 "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (91, 6.50);"
                 "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (92, 9001, 1, 0, 77);"
                 "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (92, 100);"
                 "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (93, 9001, 1, 0, 0);"
                 "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (93, 20);"_sql);
    }
    QString Order(int no) const
    {
        return db->Scalar("select XMZT00 || '/' || ZXSL00 || '/' || (coalesce(SFDJH0, 0) <> 0) from YJ_YW0000 "
                          "where YJDJH0 = :NO"_sql,
            {{u"NO"_s, no}});
    }
    QString Balance() const { return db->Scalar("select XJYE00 from SF_BRZHXX where BRID00 = 9001"_sql); }
    QString Execute(int no) const
    {
        try {
            db->Exec("call SP_YJ_YWZX00(:NO, null, 1, 0, 'X1', 401)"_sql, {{u"NO"_s, no}});
            return {};
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
    }
    std::unique_ptr<TestDatabase> db;
};

TEST_F(ServiceOrders, ExecutingChargesAnUnpaidOrderOnceAndRefusesItAfterwards)
{
    EXPECT_EQ(Execute(91), "");
    EXPECT_EQ(Order(91), "2/1/true");
    EXPECT_EQ(Balance(), "3.50");
    EXPECT_TRUE(Execute(91).contains(u"已执行"_s));
    EXPECT_EQ(Balance(), "3.50");
    EXPECT_TRUE(Execute(999).contains(u"不存在"_s));
}

TEST_F(ServiceOrders, APaidOrderIsOnlyCarriedOutAndAShortAccountRefusesWithNothingChanged)
{
    EXPECT_EQ(Execute(92), "");
    EXPECT_EQ(Order(92), "2/1/true");
    EXPECT_EQ(Balance(), "10.00");
    EXPECT_TRUE(Execute(93).contains(u"余额不足"_s));
    EXPECT_EQ(Order(93), "1/0/false");
    EXPECT_EQ(Balance(), "10.00");
}

TEST_F(ServiceOrders, ChargingWithoutCarryingOutAnswersItsFlag)
{
    // The call answers its out values as one row; the first is the success flag.
    const auto charge = [&](int no) {
        return db->Scalar("call SP_YJ_YWSF00_NEW(:NO, 401, 1, 'N', null, null, null)"_sql, {{u"NO"_s, no}});
    };
    EXPECT_EQ(charge(91), "1");
    EXPECT_EQ(Order(91), "1/0/true");
    EXPECT_EQ(Balance(), "3.50");
    EXPECT_EQ(charge(91), "0"); // already paid
    EXPECT_EQ(charge(93), "0"); // more than the account holds
    EXPECT_EQ(Order(93), "1/0/false");
    EXPECT_EQ(charge(999), "0");
    EXPECT_EQ(Balance(), "3.50");
}

// An order reversed after it was charged gives back to the account what it took, once, when its reversal is
// charged; a reversal of an order never charged, or of one given back already, gives nothing.
TEST_F(ServiceOrders, ChargingAReversalGivesBackWhatItsOrderTookOnce)
{
    db->Exec("insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, SFDJH0) values (94, 9001, 1, 0, 78);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (94, 20);"
             "insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZXSL00, CXDJH0, SL0000) values "
             "(95, 9001, 0, 0, 94, -1), (96, 9001, 0, 0, 94, -1), (97, 9001, 0, 0, 91, -1);"
             "insert into YJ_YWJJ00 (YJDJH0, ZFJE00) values (95, -20), (96, -20), (97, -6.50)"_sql);
    const auto charge = [&](int no) {
        return db->Scalar("call SP_YJ_YWSF00_NEW(:NO, 401, 1, 'N', null, null, null)"_sql, {{u"NO"_s, no}});
    };
    EXPECT_EQ(charge(95), "1");
    EXPECT_EQ(Order(95), "0/0/true");
    EXPECT_EQ(Balance(), "30.00");
    EXPECT_EQ(charge(95), "0"); // already charged
    EXPECT_EQ(charge(96), "1"); // its order was given back by 95
    EXPECT_EQ(charge(97), "1"); // its order was never charged
    EXPECT_EQ(Order(97), "0/0/true");
    EXPECT_EQ(Balance(), "30.00");
}

// The TCM fee order of a registration as a workstation adds, charges and cancels it: the cancel acts on the
// registration's own outpatient order of its patient only, and gives a paid one's money back once, also when two
// workstations cancel it at once.
class TcmFeeOrders : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        db->Exec("update SF_BRZHXX set XJYE00 = 100 where BRID00 = 50001 and JFLBID = '1'"_sql);
        SignIn(u"YF01"_s, 401);
    }
    // SP_YS_JCSQWH_SF for registration 60001 of 刘一 as the pricing window calls it, by 1001.
    static QVariantMap FeeArgs(
        int operation, const QVariant& order, const QVariant& patient = 50001, const QVariant& kind = u"0"_s)
    {
        return {{u"PYJDJH0"_s, order}, {u"PGHID00"_s, 60001}, {u"PZDID00"_s, {}}, {u"PZDMC00"_s, {}},
            {u"PZXMID0"_s, {}}, {u"PMZZYBZ"_s, kind}, {u"PBRID00"_s, patient}, {u"PJZBZ00"_s, u"N"_s},
            {u"PKDYS00"_s, 2001}, {u"PKDKSBH"_s, 101}, {u"PYJKSBH"_s, 401}, {u"PSL0000"_s, 1}, {u"PBZ0000"_s, {}},
            {u"POPFLAG"_s, operation}, {u"PZLXMID"_s, 9101}, {u"PCZY000"_s, 1001}, {u"PSM0000"_s, {}},
            {u"PCOMMIT"_s, u"N"_s}};
    }
    QString Fee(int operation, const QVariant& order, const QVariant& patient = 50001, const QVariant& kind = u"0"_s)
    {
        return Call(u"SP_YS_JCSQWH_SF"_s, FeeArgs(operation, order, patient, kind), u"PYJDJH0"_s);
    }
    QString Charge(const QString& order)
    {
        return RunAll({{u"call SP_YJ_YWSF00_NEW(:NO, 401, 1001, 'N', null, null, null)"_sql, {{u"NO"_s, order}}}});
    }
    QString Balance() const
    {
        return db->Scalar("select XJYE00::float8 from SF_BRZHXX where BRID00 = 50001 and JFLBID = '1'"_sql);
    }
    // The reversals of the order: "amount/charged" each.
    QString Reversals(const QString& order) const
    {
        return db->Scalar("select string_agg(ZFJE00::float8 || '/' || (coalesce(SFDJH0, 0) <> 0), ',' order by YJDJH0)"
                          " from YJ_YW0000 where CXDJH0 = :NO"_sql,
            {{u"NO"_s, order}});
    }
    QString Orders() const { return Snapshot(*db, {{u"YJ_YW0000"_sql}, {u"YJ_YWJJ00"_sql}, {u"SF_BRZHXX"_sql}}); }
};

// The orders under the registration's id that are not its own TCM fee: a stay of his whose id is the same number,
// paid (7.00) or not, the demo's paid examination, another patient's fee. Neither changed nor cancelled; nor is
// a fee added for another patient or as a stay's.
TEST_F(TcmFeeOrders, OnlyTheRegistrationsOwnOutpatientFeeIsChangedOrCancelled)
{
    db->Exec(
        "insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, XMZT00, ZYGHID, MZZYBZ, FJDJBZ, SL0000, ZXSL00, ZFJE00,"
        " SFDJH0) values (925301, 9101, 50001, 0, 60001, '1', '0', 1, 0, 7, 925301),"
        " (925302, 9101, 50001, 0, 60001, '1', '0', 1, 0, 7, null),"
        " (925303, 9101, 50002, 0, 60001, '0', '0', 1, 0, 20, 925303);"
        " insert into YJ_YWJJ00 (YJDJH0, XH0000, XMBH00, DJ0000, SL0000, JE0000, ZFJE00) values"
        " (925301, 1, '9101', 7, 1, 7, 7), (925302, 1, '9101', 7, 1, 7, 7), (925303, 1, '9101', 20, 1, 20, 20)"_sql);
    const QString before = Orders();
    const struct
    {
        const char* what;
        int operation;
        QVariant order;
        QVariant patient;
        QVariant kind;
        QString refusal;
    } cases[] = {
        {"his paid stay order cancelled", 3, 925301, 50001, u"0"_s, u"P0001 该挂号的中医辨证论治费单据925301不存在!"_s},
        {"his unpaid stay order cancelled", 3, 925302, 50001, u"0"_s,
            u"P0001 该挂号的中医辨证论治费单据925302不存在!"_s},
        {"his unpaid stay order changed", 1, 925302, 50001, u"0"_s, u"P0001 该挂号的中医辨证论治费单据925302不存在!"_s},
        {"the paid examination cancelled", 3, 1, 50001, u"0"_s, u"P0001 该挂号的中医辨证论治费单据1不存在!"_s},
        {"another patient's fee cancelled", 3, 925303, 50001, u"0"_s,
            u"P0001 该挂号的中医辨证论治费单据925303不存在!"_s},
        {"a fee added for another patient", 2, {}, 50002, u"0"_s, u"P0001 病人50002与挂号信息60001不符!"_s},
        {"a fee added as a stay's", 2, {}, 50001, u"1"_s, u"P0001 中医辨证论治费只能按门诊挂号收取!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fee(c.operation, c.order, c.patient, c.kind), c.refusal);
        EXPECT_EQ(Orders(), before);
    }
}

// Charged, cancelled and ordered anew: the account pays the fee, gets it back once with one charged reversal, and
// pays the new one; a second cancel finds nothing to cancel. The books hold throughout.
TEST_F(TcmFeeOrders, APaidFeeCancelledGivesItsMoneyBackOnceAndIsOrderedAnew)
{
    const Books books(*db);
    const QString first = Fee(2, {});
    ASSERT_FALSE(first.isEmpty());
    ASSERT_EQ(Charge(first), QString());
    EXPECT_EQ(Balance(), u"80"_s);
    EXPECT_EQ(Fee(3, first), QString(first));
    EXPECT_EQ(Balance(), u"100"_s);
    EXPECT_EQ(Reversals(first), u"-20/true"_s);
    EXPECT_EQ(Fee(3, first), u"P0001 该挂号的中医辨证论治费单据"_s + first + u"不存在!"_s);
    EXPECT_EQ(Balance(), u"100"_s);

    const QString second = Fee(2, {});
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    ASSERT_EQ(Charge(second), QString());
    EXPECT_EQ(Balance(), u"80"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

// Two workstations cancel one paid fee at once: the second waits for the first one's lock, then finds the fee
// cancelled. One reversal, the money back once.
TEST_F(TcmFeeOrders, TwoWorkstationsCancellingOnePaidFeeAtOnceGiveItBackOnce)
{
    const QString order = Fee(2, {});
    ASSERT_FALSE(order.isEmpty());
    ASSERT_EQ(Charge(order), QString());
    const Books books(*db);

    Transaction first(module.get());
    module->Execute(u"call SP_YS_JCSQWH_SF(:NO, 60001, null, null, null, '0', 50001, 'N', 2001, 101, 401, 1, null, 3,"
                    " 9101, 1001, null, 'N')"_sql,
        {{u"NO"_s, order}});

    std::promise<int> started;
    std::future<int> otherPid = started.get_future();
    QString secondAnswer;
    std::thread second([&] {
        std::unique_ptr<Database> other = db->Connect(TestDatabase::SignIn::Nobody);
        if (SignInAs(*other, u"YF01"_s, DemoPassword(u"YF01"_s), 401) <= 0) {
            started.set_value(0);
            return;
        }
        started.set_value(other->BackendPid());
        try {
            Transaction tx(other.get());
            StoredProc proc(u"SP_YS_JCSQWH_SF"_s, other.get());
            const QVariantMap args = FeeArgs(3, order);
            for (auto it = args.begin(); it != args.end(); ++it)
                proc.ParamByName(it.key()).SetValue(it.value());
            proc.ExecProc();
            tx.Commit();
        } catch (const DbError& e) {
            secondAnswer = CodedRefusal(e);
        }
    });
    const int pid = otherPid.get();
    if (pid == 0) {
        second.join();
        FAIL() << "the second workstation could not sign in";
    }
    // The second cancel waits for the first one's lock before the first commits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < deadline) {
        waiting = db->Scalar("select count(*) from pg_stat_get_activity(:PID) where wait_event_type = 'Lock'"_sql,
                      {{u"PID"_s, pid}})
            == u"1"_s;
        std::this_thread::yield();
    }
    EXPECT_TRUE(waiting);
    first.Commit();
    second.join();

    EXPECT_EQ(secondAnswer, u"P0001 该挂号的中医辨证论治费单据"_s + order + u"不存在!"_s);
    EXPECT_EQ(Reversals(order), u"-20/true"_s);
    EXPECT_EQ(Balance(), u"100"_s);
    EXPECT_EQ(BooksReport(books), QString());
}

} // namespace
