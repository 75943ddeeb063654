// The outpatient return order's service on its own: the quantities and the procedure in one transaction, its
// refusals rolled back whole, and the withdrawal of a waiting return, all seen from another workstation.

#include "ReturnsSuite.h"
#include "uReturnOrder.h"

namespace {

// Drives PlaceReturnOrder and WithdrawWaitingReturn directly, with no window open. Each test first
// creates its prescriptions, since Order looks up the source's line id, then compares the returned
// outcome with the committed rows. Refused orders share one parameterised body, and the withdrawal
// test places its own waiting returns first. Every test ends by checking that the service left no
// transaction open on its connection.
class ReturnOrderTest : public ReturnsSuite
{
protected:
    TReturnOrder Order(const QString& source, double quantity) const
    {
        TReturnOrder order;
        order.Source = source;
        order.Lines = {{QString::number(LineOf(source)), quantity}};
        order.OrderedBy = 1001;
        order.Checker = 1001;
        // "0" completes the return at once, so it ends in state 5; the withdrawal test sets "1" to
        // leave it waiting for review.
        order.Completes = u"0"_s;
        order.Reason = u"医生停药"_s;
        return order;
    }
    QString LineState(const QString& no) const
    {
        // Reads as returned so far, then quantity of the order in progress: "3/0" means 3 were
        // booked and the working quantity was cleared again.
        return Committed(u"select ZCXSL0 || '/' || BCCXSL from YF_MZCFMX where CFLSH0 = :NO"_sql, no);
    }
    QString Reason(const QString& no) const
    {
        // A null reason reads as "-", so a reason never written differs from an empty text.
        return Committed(u"select coalesce(THYY00, '-') from YF_MZCF00 where CFLSH0 = :NO"_sql, no);
    }
};

TEST_F(ReturnOrderTest, AnOrderCompletesWithItsReasonInOneTransaction)
{
    Prescription({.no = u"0000008101"_s, .quantity = 4});
    const double stock = Stock().toDouble();

    const TReturnOutcome out = PlaceReturnOrder(Order(u"0000008101"_s, 3));

    ASSERT_EQ(out.Result, TReturnOutcome::Done) << out.Message.toStdString();
    EXPECT_EQ(out.ReturnNo, ReturnOf(u"0000008101"_s));
    // Returning 3 of the 4 gives -36.00, or 12.00 each; the stock check below expects 72 more, 24
    // for each one returned.
    EXPECT_EQ(Committed(u"select CFZT00 || ' ' || CFZJE0 from YF_MZCF00 where CFLSH0 = :NO"_sql, out.ReturnNo),
        u"5 -36.00"_s);
    EXPECT_EQ(LineState(u"0000008101"_s), u"3/0"_s);
    EXPECT_EQ(Reason(u"0000008101"_s), u"医生停药"_s);
    EXPECT_DOUBLE_EQ(Stock().toDouble(), stock + 72);
    EXPECT_FALSE(HisDatabase()->InTransaction());
    // The service reports through its outcome only; a prompt shown here would be a failure.
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

struct OrderRefusal
{
    const char* name;
    double quantity;
    bool otherLine; // the quantity named for a line of another prescription
    QString message;
};

class ReturnOrderRefusalTest : public ReturnOrderTest, public ::testing::WithParamInterface<OrderRefusal>
{
};

TEST_P(ReturnOrderRefusalTest, IsRolledBackWhole)
{
    const OrderRefusal& c = GetParam();
    static int next = 8200;
    // The counter is static so that cases run in one process get separate pairs: 8202 and 8203,
    // then 8204 and 8205.
    const QString source = u"000000"_s + QString::number(next += 2);
    const QString other = u"000000"_s + QString::number(next + 1);
    Prescription({.no = source, .quantity = 4});
    Prescription({.no = other, .quantity = 4});
    // Taken after both prescriptions exist, so that only the order itself could change it.
    const QString stock = Stock();
    TReturnOrder order = Order(source, c.quantity);
    if (c.otherLine)
        order.Lines = {{QString::number(LineOf(other)), c.quantity}};

    const TReturnOutcome out = PlaceReturnOrder(order);

    EXPECT_EQ(out.Result, TReturnOutcome::Refused);
    EXPECT_TRUE(out.Message.contains(c.message)) << out.Message.toStdString();
    EXPECT_TRUE(out.ReturnNo.isEmpty());
    // The other prescription is checked too, because one case names its line.
    for (const QString& no : {source, other}) {
        EXPECT_EQ(LineState(no), u"0/0"_s) << no.toStdString();
        EXPECT_EQ(ReturnOf(no), QString());
        EXPECT_EQ(Reason(no), u"-"_s);
    }
    EXPECT_EQ(Stock(), stock);
    EXPECT_FALSE(HisDatabase()->InTransaction());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

// The quantity 5 is just over the 4 prescribed. The names become test name suffixes, so they must
// be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Order, ReturnOrderRefusalTest,
    ::testing::Values(OrderRefusal {"MoreThanRemains", 5, false, u"冲销数量大于剩余数量,请重新输入!"_s},
        OrderRefusal {"Negative", -1, false, u"请输入大于0的退药数量!"_s},
        OrderRefusal {"LineOfAnotherPrescription", 2, true, u"请输入冲销数量!"_s}),
    [](const ::testing::TestParamInfo<OrderRefusal>& param) { return std::string(param.param.name); });

TEST_F(ReturnOrderTest, AWaitingReturnIsWithdrawnAndOneReviewedIsKept)
{
    Prescription({.no = u"0000008301"_s, .quantity = 4});
    Prescription({.no = u"0000008302"_s, .quantity = 4});
    TReturnOrder waiting = Order(u"0000008301"_s, 1);
    waiting.Completes = u"1"_s;
    const QString first = PlaceReturnOrder(waiting).ReturnNo;
    waiting.Source = u"0000008302"_s;
    // The line has to change along with the source, as a line of another prescription is refused.
    waiting.Lines = {{QString::number(LineOf(u"0000008302"_s)), 1}};
    const QString second = PlaceReturnOrder(waiting).ReturnNo;
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Reviewed on another workstation meanwhile.
    testDb->Exec(u"update YF_MZCF00 set CFZT00 = '5' where CFLSH0 = :NO"_sql, {{u"NO"_s, second}});

    EXPECT_EQ(WithdrawWaitingReturn(first).Result, TReturnOutcome::Done);
    const TReturnOutcome kept = WithdrawWaitingReturn(second);

    EXPECT_EQ(ReturnOf(u"0000008301"_s), QString());
    EXPECT_EQ(kept.Result, TReturnOutcome::Refused);
    EXPECT_TRUE(kept.Message.contains(u"只能撤销未审核的退药处方!"_s)) << kept.Message.toStdString();
    EXPECT_EQ(Committed(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, second), u"5"_s);
    EXPECT_FALSE(HisDatabase()->InTransaction());
}

} // namespace
