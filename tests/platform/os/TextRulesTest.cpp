// Trimming, ASCII case folding and number texts under the rules stored texts were written with.

#include "uTextRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TextRules, TrimCaseAndIntegersFollowTheStoredTextRules)
{
    // Control characters are stripped along with blanks, but only at the ends: the blank between a
    // and b stays.
    EXPECT_EQ(TrimText(u"\t\x01 a b \r\n"_s), u"a b"_s);
    EXPECT_EQ(TrimText(u"\u3000a\u3000"_s), u"\u3000a\u3000"_s); // an ideographic blank is not stripped
    EXPECT_EQ(TrimRightText(u"  a  "_s), u"  a"_s);
    // Only the 26 ASCII letters change case; é and 中 pass through as they are.
    EXPECT_EQ(UpperCaseAscii(u"abc\u00e9\u4e2d"_s), u"ABC\u00e9\u4e2d"_s);
    EXPECT_EQ(LowerCaseAscii(u"ABC\u00c9"_s), u"abc\u00c9"_s);
    EXPECT_TRUE(SameTextAscii(u"Log"_s, u"LOG"_s));

    struct Case
    {
        QString text;
        bool ok;
        qint64 value;
    };
    // Leading blanks are skipped, but a trailing one makes the text invalid. Both $ and 0x mark
    // hexadecimal, so $1F is 1 * 16 + 15 = 31, and a sign goes before the prefix. A prefix with no
    // digits after it is refused.
    const Case cases[] = {
        {u"42"_s, true, 42},
        {u"  42"_s, true, 42},
        {u"42 "_s, false, 0},
        {u"$1F"_s, true, 31},
        {u"0x10"_s, true, 16},
        {u"-$10"_s, true, -16},
        {u"+7"_s, true, 7},
        {u""_s, false, 0},
        {u"$"_s, false, 0},
        {u"1.0"_s, false, 0},
        {u"-2147483648"_s, true, -2147483648LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        if (c.ok)
            EXPECT_EQ(TextToInt(c.text), c.value);
        else
            EXPECT_THROW(TextToInt(c.text), ConvertError);
    }
    // One past the 32-bit maximum: TextToInt refuses the text that TextToInt64 accepts.
    EXPECT_THROW(TextToInt(u"2147483648"_s), ConvertError);
    EXPECT_EQ(TextToInt64(u"2147483648"_s), 2147483648LL);
    EXPECT_THROW(TextToInt64(u"9223372036854775808"_s), ConvertError);
}

TEST(TextRules, FloatTextsRoundTripWithFifteenDigits)
{
    struct Case
    {
        double value;
        QString text;
    };
    // Digits past the fifteenth are rounded away, so 0.1 + 0.2 shows as 0.3. Fifteen integer
    // digits still print plainly, while 1e15, with sixteen, switches to an exponent; on the small
    // side 0.0001 stays plain and 0.00001 becomes 1E-5.
    const Case cases[] = {
        {2.0, u"2"_s},
        {2.5, u"2.5"_s},
        {0.1 + 0.2, u"0.3"_s},
        {-3.25, u"-3.25"_s},
        {1e15, u"1E15"_s},
        {1.5e20, u"1.5E20"_s},
        {0.0001, u"0.0001"_s},
        {0.00001, u"1E-5"_s},
        {123456789012345.0, u"123456789012345"_s},
        {1.0 / 3, u"0.333333333333333"_s},
        {0.0, u"0"_s},
        {3.0000000000000004, u"3"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToText(c.value), c.text) << c.value;

    // Unlike TextToInt, a trailing blank is accepted here.
    EXPECT_DOUBLE_EQ(TextToFloat(u" 1.5 "_s), 1.5);
    EXPECT_DOUBLE_EQ(TextToFloat(u".5"_s), 0.5);
    EXPECT_DOUBLE_EQ(TextToFloat(u"-2E3"_s), -2000);
    // The point is the only decimal separator, the $ prefix is for integers alone, and a point
    // needs at least one digit beside it.
    for (const QString& bad : {u""_s, u"1,5"_s, u"$10"_s, u"1.2.3"_s, u"abc"_s, u"."_s})
        EXPECT_THROW(TextToFloat(bad), ConvertError) << bad.toStdString();
}

} // namespace
