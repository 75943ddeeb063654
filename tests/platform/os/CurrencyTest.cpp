// Money as a count of ten-thousandths: conversion from floating point and products, rounded half to even.

#include "uCurrency.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
