/*
 * Checks the arithmetic and lookups behind pharmacy quantities and amounts: rounding, splitting
 * into packs, stock sufficiency, card accounts, ages, bed prefixes and rounded totals. Rounding
 * and splitting run without a database; the rest uses rows inserted once for the suite, whose
 * batches start at zero and get their stock through MovePharmacyStock. Amounts are fixed-point
 * with four decimals, so a raw value of 10050 is 1.005. The department and the rounding rule are
 * module globals and not arguments, so each fixture sets them before its tests.
 */
#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "StockFixture.h"
#include "uHisPrivate.h"
#include "uModuleGlobals.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Goes through FromDouble, which settles on ten-thousandths; the expected values can then be
// compared exactly.
Currency Money(double value)
{
    return Currency::FromDouble(value);
}

// Mode 0 rounds halves away from zero. Mode 1 moves any remainder away from zero: 1.2341 at three
// digits becomes 1.235, while 2.0 stays as it is.
TEST(RoundAmount, ModesAndDigits)
{
    struct Case
    {
        quint8 mode;
        int digits;
        // Given in ten-thousandths, so no binary fraction blurs which side of a half a case lies
        // on.
        qint64 raw;
        qint64 expected;
    };
    const Case cases[] = {
        {0, 2, 10050, 10100}, // 1.005 -> 1.01: an exact half rounds up
        {0, 2, -10050, -10100}, // the sign is kept aside
        {0, 2, 10049, 10000}, // 1.0049 -> 1.00
        {0, 3, 20125, 20130}, // 2.0125 -> 2.013
        {0, 4, 20125, 20125},
        {0, 0, 25000, 30000}, // 2.5 -> 3, not to the even 2
        {0, 0, 35000, 40000},
        {0, 2, 0, 0},
        {1, 2, 10001, 10100}, // 1.0001 -> 1.01
        {1, 2, -10001, -10100},
        {1, 0, 20000, 20000}, // 2.0 stays 2
        {1, 2, 10000, 10000},
        {1, 3, 12341, 12350},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundAmount(c.mode, c.digits, Currency::FromRaw(c.raw)).raw, c.expected)
            << "mode " << int(c.mode) << " digits " << c.digits << " raw " << c.raw;
}

TEST(RoundAmount, LargeAmountsDoNotOverflow)
{
    // Above 21474836.47 an amount counted in hundredths no longer fits 32 bits.
    EXPECT_EQ(RoundAmount(1, 2, Currency::FromRaw(214748364801)).raw, 214748364900); // 21474836.4801
    // 30000000.001 becomes 30000000.01: the remainder of one thousandth is enough to reach the
    // next hundredth.
    EXPECT_EQ(RoundAmount(1, 2, Currency::FromRaw(300000000010)).raw, 300000000100); // 30000000.001
    // The negative side at twelve digits before the point: -900000000000.0001 becomes
    // -900000000000.01.
    EXPECT_EQ(RoundAmount(1, 2, Currency::FromRaw(-9000000000000001)).raw, -9000000000000100);
    EXPECT_EQ(RoundAmount(0, 2, Currency::FromRaw(1234567890123450)).raw, 1234567890123500); // .345 -> .35
    // The power itself is money too: 100 has the raw value 100 x 10000 = 1000000.
    EXPECT_EQ(CurrencyPowerOfTen(2).raw, 1000000);
}

TEST(RoundAmount, MoneyFromFloatingPointRoundsByItsTenThousandths)
{
    // 1.005 is a little below 1.005 as a double, but exactly 1.0050 as money.
    EXPECT_EQ(RoundAmount(0, 2, Money(1.005)), Money(1.01));
}

// Everything is counted in units first and then divided again: 1 pack of 10 and 15 units are 25
// units, thus 2 packs and 5. Where a text is no number or the factor is zero, both quantities come
// back as they were given.
TEST(SplitPackQuantity, WholePacksAndRestUnits)
{
    struct Case
    {
        QString packs, units, factor, whole, rest;
    };
    const Case cases[] = {
        {u"1"_s, u"15"_s, u"10"_s, u"2"_s, u"5"_s},
        {u"1"_s, u"3"_s, u"10"_s, u"1"_s, u"3"_s}, // 0.3 x 10 carries binary noise; the text does not
        {u"0"_s, u"25"_s, u"10"_s, u"2"_s, u"5"_s},
        {u"2"_s, u"0"_s, u"12"_s, u"2"_s, u"0"_s},
        {u"1"_s, u"15"_s, u"0"_s, u"1"_s, u"15"_s}, // zero factor: as given
        {u"x"_s, u"15"_s, u"10"_s, u"x"_s, u"15"_s},
        {u"1"_s, u""_s, u"10"_s, u"1"_s, u""_s},
    };
    for (const Case& c : cases) {
        // Starts from "?", so a result that was never written cannot pass for an empty one.
        QString whole = u"?"_s, rest = u"?"_s;
        SplitPackQuantity(c.packs, c.units, c.factor, whole, rest);
        EXPECT_EQ(whole, c.whole) << c.packs.toStdString() << "/" << c.units.toStdString() << "/"
                                  << c.factor.toStdString();
        EXPECT_EQ(rest, c.rest) << c.packs.toStdString() << "/" << c.units.toStdString() << "/"
                                << c.factor.toStdString();
    }
}

class Amounts : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec(
            u"insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CHQZ00) values "
            u"(9901, '测试药房', '2', null), (9902, '另一药房', '2', null), (9903, '测试病区', '9', 'A');"
            u"insert into BM_YD0000 (YPNM00, YPMC00, K2J000) values (990001, '测试片', 10), (990002, '测试针', 1);"
            u"insert into YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, LSDJ00, GJDJ00, YKKCSL) values "
            u"(990101, 9901, 990001, 'B1', 2.5, 2, 0), (990102, 9901, 990001, 'B1', 2.5, 2, 0),"
            u"(990103, 9901, 990001, 'B2', 3, 2, 0), (990104, 9902, 990002, 'C1', 1, 1, 0);"
            u"insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C1', 990001, '1'), ('C2', 990002, '2');"
            u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (990001, '1', 100.5), (990001, '2', 20)"_sql);
        // Batch B1 is spread over two rows, 30 + 20 = 50, and B2 holds another 50, which makes 100
        // units of drug 990001 at 9901.
        MovePharmacyStock(*testDb, 9901, 990001, 30, 990101);
        MovePharmacyStock(*testDb, 9901, 990001, 20, 990102);
        MovePharmacyStock(*testDb, 9901, 990001, 50, 990103);
        MovePharmacyStock(*testDb, 9902, 990002, 50, 990104);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // The stock checks take no department argument; they look at the stock of this one.
        CurDeptNo = 9901;
    }
    // As a member it is built before SetUp changes any global and destroyed after the test has
    // ended.
    ModuleGlobalsSnapshot savedGlobals;
};

TEST_F(Amounts, StockSufficiencyOnBothSidesOfTheBoundary)
{
    // 100 stock units make 10 of the asked unit.
    EXPECT_TRUE(HasEnoughStock(u"990001"_s, u"10"_s, u"10"_s));
    // 10.001 x 10 = 100.01 units, just over the 100 in stock.
    EXPECT_FALSE(HasEnoughStock(u"990001"_s, u"10.001"_s, u"10"_s));
    EXPECT_TRUE(HasEnoughStock(u"990001"_s, u"100"_s, u"1"_s));
    // No stock row here (only another pharmacy holds it): not enough.
    EXPECT_FALSE(HasEnoughStock(u"990002"_s, u"0"_s, u"1"_s));
    // A drug without any stock row is refused even for a quantity of 0.
    EXPECT_FALSE(HasEnoughStock(u"990009"_s, u"0"_s, u"1"_s));
}

// The 50 units are found only if both rows of B1 are added up. With factor 10 and K2J000 10 the
// prices compare unchanged, 2.5 x 10 / 10 = 2.5, which is why 2.51 finds nothing.
TEST_F(Amounts, BatchStockAtGivenPrices)
{
    // Batch B1 at 2.50/2.00 holds 50 stock units = 5 units of the asked kind.
    EXPECT_TRUE(HasEnoughBatchStock(u"990001"_s, u"5"_s, u"10"_s, u"B1"_s, u"2.5"_s, u"2"_s));
    EXPECT_TRUE(HasEnoughBatchStock(u"990001"_s, u"5.0009"_s, u"10"_s, u"B1"_s, u"2.5"_s, u"2"_s)); // within 0.001
    EXPECT_FALSE(HasEnoughBatchStock(u"990001"_s, u"5.002"_s, u"10"_s, u"B1"_s, u"2.5"_s, u"2"_s));
    EXPECT_FALSE(HasEnoughBatchStock(u"990001"_s, u"1"_s, u"10"_s, u"B1"_s, u"2.51"_s, u"2"_s)); // other price
    EXPECT_FALSE(HasEnoughBatchStock(u"990001"_s, u"0"_s, u"10"_s, u"B9"_s, u"2.5"_s, u"2"_s)); // no such batch
    // A typed batch number is a value, never part of the statement.
    EXPECT_FALSE(HasEnoughBatchStock(u"990001"_s, u"0"_s, u"10"_s, u"B9' or '1'='1"_s, u"2.5"_s, u"2"_s));
    // Prices per unit of the quantity are converted by K2J000 / Factor: 0.25 x 10 / 1 = 2.50.
    EXPECT_TRUE(HasEnoughBatchStock(u"990001"_s, u"50"_s, u"1"_s, u"B1"_s, u"0.25"_s, u"0.2"_s));
}

TEST_F(Amounts, CardAccountsBalancesAgesAndBedPrefixes)
{
    // The card of 990001 has ZT0000 '1' and counts as active; the card of 990002 has '2' and does
    // not.
    EXPECT_TRUE(HasActiveCardAccount(u"990001"_s));
    EXPECT_FALSE(HasActiveCardAccount(u"990002"_s));
    // Only the account with JFLBID '1' is counted; the 20 on account '2' are left out.
    EXPECT_DOUBLE_EQ(GetAvailableBalance(u"990001"_s), 100.5);
    EXPECT_DOUBLE_EQ(GetAvailableBalance(u"990002"_s), 0);

    // Ages depend on today's date. From 1 March 2026, 20 January is one full month back, the
    // second not yet complete, and 26 February is three days back.
    testDb->PinClock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    EXPECT_EQ(GetAgeText(u"19800101"_s), u"46岁"_s);
    EXPECT_EQ(GetAgeText(u"20260120"_s), u"1月"_s);
    EXPECT_EQ(GetAgeText(u"20260226"_s), u"3天"_s);
    EXPECT_EQ(GetAgeText(u""_s), u""_s);
    // Released again so that the fixed date does not reach later tests.
    testDb->UnpinClock();

    // Blanks around the number are ignored. A department without a prefix and a text that is no
    // number both give an empty text.
    EXPECT_EQ(GetWardBedPrefix(u" 9903 "_s), u"A"_s);
    EXPECT_EQ(GetWardBedPrefix(u"9901"_s), u""_s);
    EXPECT_EQ(GetWardBedPrefix(u"not a number"_s), u""_s);
}

class RoundedTotals : public Amounts
{
protected:
    void SetUp() override
    {
        Amounts::SetUp();
        RxLineRoundMode = 0;
        RxLineAmountDigits = 2;
    }
};

TEST_F(RoundedTotals, EachLineIsRoundedThenSummedAndThePositionKept)
{
    Query lines(u"select * from (values (1, 1.005), (3, 0.3333), (2, 0.125)) v(QTY, PRICE)"_sql);
    lines.Open();
    // Placed in the middle, so that the position checked afterwards can be neither where a loop
    // would start nor where it would end.
    lines.SetRecNo(2);
    // 1.005 -> 1.01; 0.9999 -> 1.00; 0.25 -> 0.25.
    EXPECT_EQ(SumRoundedAmounts(lines, u"QTY"_s, u"PRICE"_s, Money(1)), Money(2.26));
    EXPECT_EQ(lines.RecNo(), 2);
    EXPECT_FALSE(lines.ControlsDisabled());
    // With a factor of 2 (doses): 2.01 + 2.00 (1.9998) + 0.50.
    EXPECT_EQ(SumRoundedAmounts(lines, u"QTY"_s, u"PRICE"_s, Money(2)), Money(4.51));

    // The sum is the same as in mode 0, because each of these lines reaches the same hundredth
    // either way.
    RxLineRoundMode = 1;
    // 1.01 + 1.00 + 0.25 rounded up: 0.9999 -> 1.00.
    EXPECT_EQ(SumRoundedAmounts(lines, u"QTY"_s, u"PRICE"_s, Money(1)), Money(2.26));
    // At one digit the modes part: 1.005 becomes 1.1 here, where mode 0 would give 1.0 and a sum
    // of 2.3.
    RxLineAmountDigits = 1;
    // 1.1 + 1.0 + 0.3.
    EXPECT_EQ(SumRoundedAmounts(lines, u"QTY"_s, u"PRICE"_s, Money(1)), Money(2.4));
}

TEST_F(RoundedTotals, ARowThatCannotBeReadEndsTheStepInsteadOfGivingAPartialSum)
{
    // The values are texts so that 'abc' can stand in a quantity. The first row is readable, so a
    // sum has already begun when the second one fails.
    Query lines(u"select * from (values ('1', '1.005'), ('abc', '2')) v(QTY, PRICE)"_sql);
    lines.Open();
    lines.SetRecNo(1);
    // The user has been told by the box before SilentAbort leaves the function, so the caller gets
    // no sum to go on with.
    EXPECT_THROW(SumRoundedAmounts(lines, u"QTY"_s, u"PRICE"_s, Money(1)), SilentAbort);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"计算合计金额时出错!"_s);
    // The position and the controls are restored on the way out through the exception as well.
    EXPECT_EQ(lines.RecNo(), 1);
    EXPECT_FALSE(lines.ControlsDisabled());

    // A missing field fails the same way.
    prompter.Reset();
    // The query returns only QTY and PRICE, so LSDJ00 is not among its fields.
    EXPECT_THROW(SumRoundedAmounts(lines, u"QTY"_s, u"LSDJ00"_s, Money(1)), SilentAbort);
    EXPECT_EQ(prompter.Log().size(), 1u);
}

} // namespace
