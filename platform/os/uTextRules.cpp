/*
 * Converts text to numbers and back, and trims and folds it. The Try functions do the parsing and
 * leave the caller's value untouched when they fail; the throwing forms turn that failure into a
 * ConvertError that quotes the text. TextToInt narrows the 64-bit result instead of parsing again.
 * FloatToText lays out the digits of one scientific rendering.
 */
#include "uTextRules.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

// The base class gets the message as UTF-8 for what(); Message() returns the QString itself.
ConvertError::ConvertError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{ }

namespace {

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

QString TrimText(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    // Stops at first, so a text of blanks alone gives an empty result and the two ends do not
    // cross.
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString TrimLeftText(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    return text.mid(first);
}

QString TrimRightText(const QString& text)
{
    qsizetype last = text.size();
    while (last > 0 && IsBlank(text[last - 1]))
        --last;
    return text.left(last);
}

QString UpperCaseAscii(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return result;
}

QString LowerCaseAscii(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return result;
}

bool SameTextAscii(const QString& a, const QString& b)
{
    return UpperCaseAscii(a) == UpperCaseAscii(b);
}

bool TryTextToInt64(const QString& text, qint64& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix alone, such as "-" or "$", is no number, and neither is an empty text.
    if (i >= text.size())
        return false;
    // Accumulated as a negative number so that the lowest value fits.
    qint64 acc = 0;
    const qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // The bound is tested before multiplying, since signed overflow is undefined. In base 10
        // with acc at -922337203685477580, digit 8 gives the bound -922337203685477580 and passes,
        // ending at the lowest value; digit 9 gives -922337203685477579 and fails.
        if (acc < (lowest + digit) / base)
            return false;
        acc = acc * base - digit;
    }
    // The lowest value has no positive counterpart, so 9223372036854775808 needs its minus sign.
    if (!negative && acc == lowest)
        return false;
    value = negative ? acc : -acc;
    return true;
}

qint64 TextToInt64(const QString& text)
{
    qint64 value = 0;
    if (!TryTextToInt64(text, value))
        throw ConvertError(u"'%1' is not a valid integer value"_s.arg(text));
    return value;
}

int TextToInt(const QString& text)
{
    const qint64 value = TextToInt64(text);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ConvertError(u"'%1' is not a valid integer value"_s.arg(text));
    return int(value);
}

bool TryTextToFloat(const QString& text, double& value)
{
    static const QRegularExpression number(uR"(^ *[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)? *$)"_s);
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "1E999" fits the pattern but not a double, so it is refused here.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double TextToFloat(const QString& text)
{
    double value = 0;
    if (!TryTextToFloat(text, value))
        throw ConvertError(u"'%1' is not a valid floating point value"_s.arg(text));
    return value;
}

QString FloatToText(double value)
{
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value > 0 ? u"INF"_s : u"-INF"_s;
    // Negative zero compares equal too, so it gives "0" and not "-0".
    if (value == 0)
        return u"0"_s;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value); // d.dddddddddddddde±x: 15 significant digits
    const QString formatted = QString::fromLatin1(buffer);
    const bool negative = formatted.startsWith(u'-');
    const QString body = negative ? formatted.mid(1) : formatted;
    const qsizetype e = body.indexOf(u'e');
    // The decimal mark is skipped by position: 1234.5 prints as 1.23450000000000e+03 and leaves
    // 123450000000000, cut below to 12345 with exponent 3.
    QString digits = body.left(1) + body.mid(2, e - 2);
    const int exponent = body.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString result;
    if (exponent >= 15 || exponent < -4) {
        result = digits.left(1);
        if (digits.size() > 1)
            result += u'.' + digits.mid(1);
        result += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        // 0.025 has digits 25 and exponent -2: one zero after the point, then the digits.
        result = u"0."_s + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        // 1200 has digits 12 and exponent 3, so two zeros restore the places the trimming took.
        result = digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        // For 1234.5, exponent + 1 puts four digits before the point.
        result = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return negative ? u'-' + result : result;
}
