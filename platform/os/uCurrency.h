#pragma once
// Money as the system keeps it: a signed 64-bit count of ten-thousandths (1.00 is 10000).

#include "UserFacingError.h"

#include <QtGlobal>
#include <cmath>
#include <optional>
#include <stdexcept>

// An amount or quantity that money cannot hold (beyond about ±922337203685477, or not a number): the
// operation ends with this message instead of a wrapped value.
class CurrencyRangeError : public std::range_error, public UserFacingError
{
public:
    CurrencyRangeError()
        : std::range_error("金额超过有效范围!")
    { }
    QString ErrorText() const override { return QString::fromUtf8(what()); }
};

struct Currency
{
    qint64 raw = 0;

    static constexpr qint64 Scale = 10000;
    static constexpr Currency FromRaw(qint64 raw) { return Currency {raw}; }
    // The nearest ten-thousandth; an exact half goes to the even neighbour. Nothing when the value is not
    // finite or its ten-thousandths do not fit in 64 bits.
    static std::optional<Currency> TryFromDouble(double value)
    {
        if (!std::isfinite(value))
            return std::nullopt;
        return FromLongDouble(std::nearbyint((long double)value * Scale));
    }
    // As TryFromDouble; a value money cannot hold raises CurrencyRangeError.
    static Currency FromDouble(double value)
    {
        const std::optional<Currency> c = TryFromDouble(value);
        if (!c)
            throw CurrencyRangeError();
        return *c;
    }
    double ToDouble() const { return double((long double)raw / Scale); }

    friend Currency operator+(Currency a, Currency b)
    {
        Currency sum;
        if (__builtin_add_overflow(a.raw, b.raw, &sum.raw))
            throw CurrencyRangeError();
        return sum;
    }
    friend Currency operator-(Currency a, Currency b)
    {
        Currency difference;
        if (__builtin_sub_overflow(a.raw, b.raw, &difference.raw))
            throw CurrencyRangeError();
        return difference;
    }
    friend Currency operator-(Currency a) { return Currency {} - a; }
    Currency& operator+=(Currency b)
    {
        *this = *this + b;
        return *this;
    }
    // The product kept as money: rounded to the nearest ten-thousandth, halves to even.
    friend Currency operator*(Currency a, Currency b)
    {
        const std::optional<Currency> product
            = FromLongDouble(std::nearbyint((long double)a.raw * (long double)b.raw / Scale));
        if (!product)
            throw CurrencyRangeError();
        return *product;
    }
    friend constexpr bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }

private:
    // A whole number of ten-thousandths as money; nothing outside the 64-bit range (2^63 is exact in a
    // long double, so the bounds are compared exactly).
    static std::optional<Currency> FromLongDouble(long double whole)
    {
        constexpr long double limit = 9223372036854775808.0L; // 2^63
        if (!(whole >= -limit && whole < limit))
            return std::nullopt;
        return Currency {qint64(whole)};
    }
};
