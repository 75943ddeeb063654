#pragma once
// Money as the system keeps it: a signed 64-bit count of ten-thousandths (1.00 is 10000).

#include <QtGlobal>
#include <cmath>

struct Currency
{
    qint64 raw = 0;

    static constexpr qint64 Scale = 10000;
    static constexpr Currency FromRaw(qint64 raw) { return Currency {raw}; }
    // The nearest ten-thousandth; an exact half goes to the even neighbour.
    static Currency FromDouble(double value) { return Currency {qint64(std::nearbyint((long double)value * Scale))}; }
    double ToDouble() const { return double((long double)raw / Scale); }

    friend constexpr Currency operator+(Currency a, Currency b) { return Currency {a.raw + b.raw}; }
    friend constexpr Currency operator-(Currency a, Currency b) { return Currency {a.raw - b.raw}; }
    friend constexpr Currency operator-(Currency a) { return Currency {-a.raw}; }
    Currency& operator+=(Currency b)
    {
        raw += b.raw;
        return *this;
    }
    // The product kept as money: rounded to the nearest ten-thousandth, halves to even.
    friend Currency operator*(Currency a, Currency b)
    {
        return Currency {qint64(std::nearbyint((long double)a.raw * (long double)b.raw / Scale))};
    }
    friend constexpr bool operator==(Currency a, Currency b) { return a.raw == b.raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.raw <=> b.raw; }
};
