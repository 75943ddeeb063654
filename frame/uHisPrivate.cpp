/*
 * Rounds money, totals rounded document lines and answers questions on stock, card, balance and
 * age with short queries. RoundAmount works on whole ten-thousandths widened to 128 bits, and
 * Checked refuses a result that no longer fits in 64. SumRoundedAmounts walks the caller's data
 * set, sends every line through RoundAmount and puts the cursor back. The two stock checks let the
 * database work out the surplus for the department in CurDeptNo.
 */
#include "uHisPrivate.h"

#include "Database.h"
#include "uModuleGlobals.h"
#include "uTextRules.h"
#include "ufrmMessage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxDigits = 14; // 10^(digits + 4) ten-thousandths must fit in 64 bits

qint64 PowerOfTen(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A rounded amount back in 64 bits; one that no longer fits is refused, never cut to the limit.
qint64 Checked(__int128 value)
{
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        throw CurrencyRangeError();
    return qint64(value);
}

// A number read from a field the way the class library did: a text field converts (and may fail), NULL is 0.
double ReadNumber(Field& field)
{
    if (field.IsNull())
        return 0;
    if (field.Kind() == FieldKind::Text)
        return TextToFloat(field.AsString());
    return field.AsFloat();
}

} // namespace

// In the default rounding mode nearbyint sends halves to the even neighbour, so the comparison
// with it catches an exact half and moves it outward. For digits 0, 2.5 gives even 2 and meets 2 +
// 0.5, so ceil returns 3; -2.5 gives even -2 and floor returns -3.
double RoundHalfUp(int digits, double value)
{
    // In doubles throughout: no whole-number type that a large amount could overflow.
    const double p = std::pow(10.0, digits);
    const double v = value * p;
    const double even = std::nearbyint(v);
    if (value > 0)
        return (v >= even + 0.5 ? std::ceil(v) : even) / p;
    return (v > even - 0.5 ? even : std::floor(v)) / p;
}

Currency CurrencyPowerOfTen(quint8 digits)
{
    return Currency::FromRaw(Currency::Scale * PowerOfTen(qMin<int>(digits, MaxDigits)));
}

Currency RoundAmount(quint8 mode, int digits, Currency value)
{
    digits = qBound(0, digits, MaxDigits);
    const bool negative = value.raw < 0;
    // In 128 bits even the lowest 64-bit value has a magnitude, and adding unit - 1 below cannot
    // overflow.
    const __int128 magnitude = negative ? -__int128(value.raw) : __int128(value.raw);
    __int128 rounded;
    if (mode == 1) {
        // The ceiling in whole integers: no intermediate that could overflow.
        if (digits >= 4) {
            rounded = magnitude;
        } else {
            const qint64 unit = PowerOfTen(4 - digits);
            // For digits 2 the unit is 100: raw 12301 (1.2301) becomes 12400, which is 1.24, while
            // raw 12300 stays as it is.
            rounded = (magnitude + unit - 1) / unit * unit;
        }
    } else {
        const long double scale = (long double)CurrencyPowerOfTen(quint8(digits)).raw;
        // The added 4990 lifts an exact half just above the tie, which nearbyint would otherwise
        // send to the even neighbour. For digits 2, raw 12450 (1.245) gives 124.5000499 and rounds
        // to 125, so the result is 1.25.
        const long double scaled = std::nearbyint(((long double)magnitude * scale + 4990.0L) / 100000000.0L);
        // Written with 15 significant digits and read back, which drops binary noise.
        char text[64];
        std::snprintf(text, sizeof text, "%.15Lg", scaled / (long double)PowerOfTen(digits));
        rounded = (__int128)std::nearbyint(std::strtold(text, nullptr) * 10000.0L);
    }
    return Currency::FromRaw(Checked(negative ? -rounded : rounded));
}

// Each line is rounded before it is added, so the total agrees with the rounded lines: two lines
// of 0.125 at two decimals give 0.13 + 0.13 = 0.26, not 0.25.
Currency SumRoundedAmounts(Query& query, const QString& qtyField, const QString& priceField, Currency factor)
{
    const Query::Bookmark mark = query.GetBookmark();
    query.DisableControls();
    // Runs on the normal way out and in both handlers; without it a failing row would leave the
    // controls disabled and the cursor on that row.
    const auto restore = [&] {
        if (query.BookmarkValid(mark))
            query.GotoBookmark(mark);
        query.EnableControls();
    };
    Currency sum;
    try {
        query.First();
        while (!query.Eof()) {
            const Currency qty = Currency::FromDouble(ReadNumber(query.FieldByName(qtyField)));
            const Currency price = Currency::FromDouble(ReadNumber(query.FieldByName(priceField)));
            sum += RoundAmount(RxLineRoundMode, RxLineAmountDigits, qty * price * factor);
            query.Next();
        }
    } catch (const CurrencyRangeError&) {
        restore();
        throw;
    } catch (const std::exception&) {
        restore();
        ShowError(u"计算合计金额时出错!"_s);
        throw SilentAbort();
    }
    restore();
    return sum;
}

QString GetAgeText(const QString& birthDate)
{
    if (birthDate.isEmpty())
        return {};
    Query query(u"SELECT  SF_BQ_CSRQTONL(:CSRQ00) AS NL FROM DUAL"_sql);
    query.ParamByName(u"CSRQ00"_s).SetAsString(birthDate);
    query.Open();
    return query.FieldByName(u"NL"_s).AsString();
}

bool HasActiveCardAccount(const QString& patientId)
{
    Query query(u"Select 1 from IC_YHXX00 where BRID00=:BRID00 and ZT0000='1'"_sql);
    query.ParamByName(u"BRID00"_s).SetAsString(patientId);
    query.Open();
    return !query.IsEmpty();
}

double GetAvailableBalance(const QString& patientId)
{
    Query query(u"Select SF_SF_GETKYJE(:BRID00) KYYE00 from dual  "_sql);
    query.ParamByName(u"BRID00"_s).SetAsString(patientId);
    query.Open();
    return query.FieldByName(u"KYYE00"_s).AsFloat();
}

// The sum has no GROUP BY, so one row comes back even without stock, holding NULL. With 25 stock
// units, factor 10 and qty 2.5 the surplus is 0, which is enough.
bool HasEnoughStock(const QString& drugNo, const QString& qty, const QString& factor)
{
    Query query(u"SELECT ROUND(sum(NVL(SJKCSL,0)/:FACTOR),3)-:QTY SJKCSL FROM YF_YPKCXX"_sql
                u" WHERE YFBMBH=:YFBMBH AND YPNM00=:YPNM00"_sql);
    query.ParamByName(u"FACTOR"_s).SetAsString(factor);
    query.ParamByName(u"QTY"_s).SetAsString(qty);
    query.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(CurDeptNo));
    query.ParamByName(u"YPNM00"_s).SetAsString(drugNo);
    query.Open();
    Field& surplus = query.FieldByName(u"SJKCSL"_s);
    // No stock row gives no sum: the drug is not held here.
    return !surplus.IsNull() && surplus.AsFloat() >= 0;
}

bool HasEnoughBatchStock(const QString& drugNo, const QString& qty, const QString& factor, const QString& batchNo,
    const QString& retailPrice, const QString& buyPrice)
{
    Query drug(u"SELECT K2J000 FROM BM_YD0000 WHERE YPNM00=:YPNM00"_sql);
    drug.ParamByName(u"YPNM00"_s).SetAsString(drugNo);
    drug.Open();
    const double priceFactor = drug.IsEmpty() ? 0 : drug.FieldByName(u"K2J000"_s).AsFloat();
    const double unitFactor = TextToFloat(factor);
    const auto converted = [&](const QString& price) {
        // Brings a price per unit of qty to the unit of the stored prices, with the two decimals
        // the WHERE clause compares: 12 with K2J000 10 and factor 20 gives 6.
        return FloatToText(RoundHalfUp(2, TextToFloat(price) * priceFactor / unitFactor));
    };

    Query query(u"SELECT ROUND(sum(NVL(YKKCSL,0)/:FACTOR),3)-:QTY YKKCSL FROM YF_PCKCMX "_sql
                u" WHERE YFBMBH=:YFBMBH AND YPNM00=:YPNM00 AND SCPH00=:SCPH00"_sql
                u" AND Round(LSDJ00,2)=:LSDJ00 AND  Round(GJDJ00,2)=:GJDJ00"_sql);
    query.ParamByName(u"FACTOR"_s).SetAsString(factor);
    query.ParamByName(u"QTY"_s).SetAsString(qty);
    query.ParamByName(u"YFBMBH"_s).SetAsString(QString::number(CurDeptNo));
    query.ParamByName(u"YPNM00"_s).SetAsString(drugNo);
    query.ParamByName(u"SCPH00"_s).SetAsString(batchNo);
    query.ParamByName(u"LSDJ00"_s).SetAsString(converted(retailPrice));
    query.ParamByName(u"GJDJ00"_s).SetAsString(converted(buyPrice));
    query.Open();
    if (query.IsEmpty())
        return false;
    Field& surplus = query.FieldByName(u"YKKCSL"_s);
    // The quotient is rounded to three decimals: one stock unit at factor 3 counts as 0.333, so a
    // qty of 0.3334 leaves -0.0004 and passes only through the 0.001.
    return !surplus.IsNull() && surplus.AsFloat() + 0.001 >= 0;
}

void SplitPackQuantity(
    const QString& packs, const QString& units, const QString& factor, QString& wholePacks, QString& restUnits)
{
    double p = 0, u = 0, f = 0;
    if (!TryTextToFloat(packs, p) || !TryTextToFloat(units, u) || !TryTextToFloat(factor, f) || f == 0) {
        wholePacks = packs;
        restUnits = units;
        return;
    }
    // Packs 2, units 15 and factor 10 give 3.5: trunc takes 3 packs, and 0.5 * 10 leaves 5 units.
    const long double total = (long double)p + (long double)u / f;
    const long double whole = std::trunc(total);
    wholePacks = QString::number(qint64(whole));
    restUnits = FloatToText(double((total - whole) * f));
}

QString GetWardBedPrefix(const QString& wardNo)
{
    try {
        Query query(u"SELECT CHQZ00 FROM BM_BMBM00 where BMBH00=:BMBH00"_sql);
        query.ParamByName(u"BMBH00"_s).SetAsString(TrimText(wardNo));
        query.Open();
        return query.IsEmpty() ? QString() : query.Fields(0).AsString();
    } catch (const std::exception&) {
        return {};
    }
}
