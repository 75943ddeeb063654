// Money as a count of ten-thousandths: conversion from floating point and products, rounded half to even.

#include "uCurrency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Expected values are raw counts, so equality is exact: -1.00049 scales to -10004.9 and goes to
// the nearer -10005, and 0.1 + 0.2, a little above 0.3 as a double, still gives 3000.
TEST(Currency, FromFloatingPointIsTheNearestTenThousandth)
{
    struct Case
    {
        double value;
        qint64 raw;
    };
    const Case cases[] = {
        {1.005, 10050}, // a double a little below 1.005 still gives 1.0050
        {-1.00049, -10005},
        {0.1 + 0.2, 3000},
        {21474836.4801, 214748364801},
        {0.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).raw, c.raw) << c.value;
    EXPECT_DOUBLE_EQ(Currency::FromRaw(-10005).ToDouble(), -1.0005);
}

TEST(Currency, ProductIsRoundedToTenThousandthsHalfToEven)
{
    // Both operands carry the scale of 10000, so their raw product carries it twice and is divided
    // by it once: 30000 * 3333 = 99990000, giving 9999. The ties are 2.5, which goes down to 2,
    // and 7.5, which goes up to 8. Rounding half away from zero would give 3 for the first.
    struct Case
    {
        qint64 a, b, product;
    };
    const Case cases[] = {
        {30000, 3333, 9999}, // 3 * 0.3333
        {5, 5000, 2}, // 0.0005 * 0.5 = 0.00025 -> 0.0002
        {15, 5000, 8}, // 0.0015 * 0.5 = 0.00075 -> 0.0008
        {-15, 5000, -8}, {25000, 25000, 62500}, // 2.5 * 2.5
    };
    for (const Case& c : cases)
        EXPECT_EQ((Currency::FromRaw(c.a) * Currency::FromRaw(c.b)).raw, c.product) << c.a << " * " << c.b;
    EXPECT_EQ(Currency::FromRaw(3) + Currency::FromRaw(4) - Currency::FromRaw(10), Currency::FromRaw(-3));
    EXPECT_LT(Currency::FromRaw(-1), Currency::FromRaw(0));
}

// TryFromDouble and FromDouble must agree on what fits: where one returns no value, the other
// throws CurrencyRangeError. Infinity and NaN count as out of range.
TEST(Currency, ConversionIsCheckedAtTheLimitsOfSixtyFourBits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Doubles are 0.125 apart here: 922337203685477.5 is 9223372036854775000 ten-thousandths, the next one
    // up (…477.625) is past 2^63.
    const double largest = 922337203685477.5;
    const double past = 922337203685477.625;
    struct Case
    {
        double value;
        bool held;
    };
    const Case cases[] = {
        {largest, true},
        {past, false},
        {-largest, true},
        {-past, false},
        {99999999999999999999.0, false},
        {1e308, false},
        {-1e308, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {999999999.0, true},
    };
    for (const Case& c : cases) {
        const std::optional<Currency> converted = Currency::TryFromDouble(c.value);
        EXPECT_EQ(converted.has_value(), c.held) << c.value;
        if (c.held) {
            EXPECT_EQ(Currency::FromDouble(c.value), *converted);
            // A conversion that wrapped around at the limit would show up here as a flipped sign.
            EXPECT_EQ(converted->raw < 0, c.value < 0) << c.value << " keeps its sign";
        } else {
            EXPECT_THROW(Currency::FromDouble(c.value), CurrencyRangeError) << c.value;
        }
    }
    // Near 2^63 doubles lie 1024 apart, so 9223372036854775000 has no double of its own and the
    // nearest is 9223372036854774784. Scaling in plain double arithmetic would miss this count.
    EXPECT_EQ(Currency::TryFromDouble(largest)->raw, 9223372036854775000LL);

    // Sums, differences and products past the limit are refused, one short of it they are exact.
    EXPECT_EQ((Currency::FromRaw(max - 1) + Currency::FromRaw(1)).raw, max);
    EXPECT_THROW(Currency::FromRaw(max) + Currency::FromRaw(1), CurrencyRangeError);
    EXPECT_THROW(Currency::FromRaw(min) - Currency::FromRaw(1), CurrencyRangeError);
    // The smallest count has no positive counterpart: 2^63 is one more than max.
    EXPECT_THROW(-Currency::FromRaw(min), CurrencyRangeError);
    Currency sum = Currency::FromRaw(max);
    EXPECT_THROW(sum += Currency::FromRaw(1), CurrencyRangeError);
    EXPECT_EQ(sum.raw, max) << "a refused sum leaves the total as it was";
    // 999999999 units at 9222 each still fit; at 9223373 each they do not.
    EXPECT_EQ((Currency::FromDouble(999999999) * Currency::FromDouble(9222)).raw, 9221999990778LL * Currency::Scale);
    // In the product above, the raw operands multiply to about 9.2e20, past 64 bits, though the
    // scaled result fits. The range check must therefore apply to the result, not to the
    // intermediate product.
    EXPECT_THROW(Currency::FromDouble(999999999) * Currency::FromDouble(9223373), CurrencyRangeError);
    // Caught by hand because EXPECT_THROW checks the type but not the text the error carries.
    try {
        (void)Currency::FromDouble(1e308);
        FAIL() << "no error";
    } catch (const CurrencyRangeError& e) {
        EXPECT_EQ(e.ErrorText(), QStringLiteral("金额超过有效范围!"));
    }
}

} // namespace
