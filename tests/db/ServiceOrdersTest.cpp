// Carrying out and charging service orders: the account pays an unpaid order once, a done or
// unknown order is refused with its user text, and a refusal leaves order and account as they were.

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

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

} // namespace
