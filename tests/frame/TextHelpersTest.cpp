/*
 * Pins down the results of helpers for texts, dates, numbers, identity numbers, files and server
 * values, above all on empty, malformed and out-of-range input. The plain tests compare return
 * values and need no set-up. WorkstationFiles points the global program folder at a temporary
 * directory, so the file helpers read and write real files there. ServerValues needs a test
 * database: it seeds the suite's tables once, then for each test puts a TDLLDM into the global
 * DLLDM and pins the server clock. The last test replaces HostContext with a recording host and
 * compares the commands it receives.
 */
#include "ModuleGlobalsSnapshot.h"
#include "RecordingHost.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DelimitedTexts, SplitToStringListFollowsCommaTextRules)
{
    struct Case
    {
        QString text;
        QStringList items;
    };
    // Quotes protect blanks and commas, and a doubled quote inside them stands for one. A trailing
    // or doubled comma yields an empty item, but an empty text yields no items at all instead of
    // one empty item.
    const Case cases[] = {
        {u"a,b,c"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {u"a b,c"_s, {u"a"_s, u"b"_s, u"c"_s}}, // a blank ends an item too
        {u"\"a b\",c"_s, {u"a b"_s, u"c"_s}},
        {u"\"x\"\"y\""_s, {u"x\"y"_s}},
        {u"a,"_s, {u"a"_s, u""_s}},
        {u"a,,b"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"  a , b  "_s, {u"a"_s, u"b"_s}},
        {u""_s, {}},
    };
    // The separator handed over is a semicolon, yet the expected items still end at commas and
    // blanks, so callers cannot use that argument to keep commas inside an item.
    for (const Case& c : cases)
        EXPECT_EQ(SplitToStringList(c.text, u';'), c.items) << c.text.toStdString();
}

TEST(DelimitedTexts, FieldsItemsAndMarks)
{
    // An index past the end falls back to the last field, so asking for field 5 of three gives c,
    // while index 0 gives an empty text.
    EXPECT_EQ(GetDelimitedField(u"a,b,c"_s, u',', 5), u"c"_s);
    EXPECT_EQ(GetDelimitedField(u"a,b,c"_s, u',', 2), u"b"_s);
    EXPECT_EQ(GetDelimitedField(u"a,b,c"_s, u',', 0), u""_s);
    // The blank after the last comma does not count as a field, so field 3 is past the end and the
    // last real one, b, comes back.
    EXPECT_EQ(GetDelimitedField(u" a,b, "_s, u',', 3), u"b"_s);
    EXPECT_EQ(GetDelimitedField(u"a,,c"_s, u',', 2), u""_s);

    // Unlike GetDelimitedField, this variant gives an empty text past the end; its delimiter may
    // be longer than one character.
    EXPECT_EQ(GetDelimitedFieldEx(u"a,b,c"_s, u","_s, 5), u""_s);
    EXPECT_EQ(GetDelimitedFieldEx(u"a||b||"_s, u"||"_s, 2), u"b"_s);
    EXPECT_EQ(GetDelimitedFieldEx(u"a||b"_s, u"||"_s, 0), u""_s);

    // The last argument decides only what a text without the delimiter gives: "1" returns it
    // whole, "0" returns nothing. Once the delimiter occurs, a missing item is empty even with
    // "1".
    EXPECT_EQ(GetDelimitedItem(u"abc"_s, u","_s, 2, u"1"_s), u"abc"_s);
    EXPECT_EQ(GetDelimitedItem(u"abc"_s, u","_s, 2, u"0"_s), u""_s);
    EXPECT_EQ(GetDelimitedItem(u"a,b"_s, u","_s, 2, u"1"_s), u"b"_s);
    EXPECT_EQ(GetDelimitedItem(u"a,b"_s, u","_s, 3, u"1"_s), u""_s);

    EXPECT_EQ(GetTextBetween(u"x<A>1</A>y"_s, u"<A>"_s, u"</A>"_s), u"1"_s);
    EXPECT_EQ(GetTextBetween(u"</A>x<A>"_s, u"<A>"_s, u"</A>"_s), u""_s);
    EXPECT_EQ(GetTextBetween(u"<A></A>"_s, u"<A>"_s, u"</A>"_s), u""_s);

    // Inserted text is not searched again, so three letters become six and the replacement ends
    // even though the new text contains the old one.
    EXPECT_EQ(ReplaceAllText(u"aaa"_s, u"a"_s, u"aa"_s), u"aaaaaa"_s);
    EXPECT_EQ(ReplaceAllText(u"aBab"_s, u"ab"_s, u"x"_s), u"aBx"_s);
    EXPECT_EQ(RemoveFileNameChars(u"a\\b/c!d*e?f\"g<h>i|j:k"_s), u"abcdefghij:k"_s);
    EXPECT_EQ(IifText(u"a"_s, u"A"_s, u"same"_s, u"diff"_s), u"diff"_s);

    QString duplicate;
    // False means a duplicate was found. Both a and b occur twice here; a is reported because it
    // stands first in the list, although the second b comes before the second a.
    EXPECT_FALSE(FindDuplicateText({u"a"_s, u"b"_s, u"b"_s, u"a"_s}, duplicate));
    EXPECT_EQ(duplicate, u"a"_s);
    EXPECT_TRUE(FindDuplicateText({u"a"_s, u"A"_s}, duplicate));
}

TEST(DelimitedTexts, TagsOfServiceMessages)
{
    EXPECT_EQ(GetTagValue(u"<A>null</A>"_s, u"A"_s), u""_s);
    EXPECT_EQ(GetTagValue(u"<A>NuLL</A>"_s, u"A"_s), u""_s);
    EXPECT_EQ(GetTagValue(u"<a>v</a>"_s, u" a "_s), u"v"_s);
    EXPECT_EQ(GetTagValueAnyCase(u"<code>1</code>"_s, u"Code"_s), u"1"_s);
    EXPECT_EQ(GetTagValueAnyCase(u"<Code>2</Code>"_s, u"Code"_s), u"2"_s);
    // A null under one spelling of the tag does not end the search: the value under the next
    // spelling is taken, and the result is empty if none has one.
    EXPECT_EQ(GetTagValueAnyCase(u"<CODE>NULL</CODE><code>3</code>"_s, u"code"_s), u"3"_s);
    EXPECT_EQ(GetTagValueAnyCase(u"<CODE>null</CODE>"_s, u"code"_s), u""_s);

    QString xml = u"<R>"_s;
    AppendTag(xml, u" N "_s, u"  v "_s);
    EXPECT_EQ(xml, u"<R><N>  v </N>"_s);
    // MakeTag and AppendTag treat blanks in opposite ways: MakeTag trims the value and keeps
    // blanks in the name, which it also upper-cases, while AppendTag trims the name and keeps the
    // value as given.
    EXPECT_EQ(MakeTag(u"p"_s, u"name"_s, u" v "_s), u"p<NAME>v</NAME>"_s);
    EXPECT_EQ(MakeTag(u""_s, u" n"_s, u"v"_s), u"< N>v</ N>"_s);
}

TEST(DateTexts, ConversionsAndChecks)
{
    const QDateTime day(QDate(2024, 1, 5), QTime(13, 4, 5));
    EXPECT_EQ(DateToYYYYMMDD(day), u"20240105"_s);
    // The year is not padded to four digits, so the year 800 gives seven characters and
    // fixed-position cutting would no longer fit.
    EXPECT_EQ(DateToYYYYMMDDText(QDateTime(QDate(800, 1, 5), QTime())), u"8000105"_s);
    EXPECT_EQ(YYYYMMDDToDateText(u"20240105"_s), u"2024-01-05"_s);
    // The text is cut by position without a check, so missing month and day leave just the dashes.
    EXPECT_EQ(YYYYMMDDToDateText(u"2024"_s), u"2024--"_s);

    EXPECT_EQ(TextToDateTime(u"2024-1-5"_s), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(TextToDateTime(u"2024-01-05 12:30"_s), QDateTime(QDate(2024, 1, 5), QTime(12, 30)));
    EXPECT_THROW(TextToDateTime(u"2024-02-30"_s), ConvertError);
    // A two-digit year stands for one from fifty years back to forty-nine ahead.
    const int thisYear = QDate::currentDate().year();
    // The offsets include both edges of the window, -50 and 49, and start from the current year so
    // that the test holds in whatever year it runs.
    for (int offset : {-50, -40, -1, 0, 10, 49}) {
        const int year = thisYear + offset;
        // If this year were 2024, offset 49 would send 73-3-1 and expect 2073, while -50 would
        // send 74-3-1 and expect 1974.
        EXPECT_EQ(TextToDateTime(u"%1-3-1"_s.arg(year % 100, 2, 10, QChar(u'0'))).date(), QDate(year, 3, 1)) << offset;
    }
    EXPECT_THROW(TextToDateTime(u"20240105"_s), ConvertError);

    struct Valid
    {
        QString text;
        bool valid;
    };
    // Blank text passes as valid, so a caller that requires a date must test for emptiness itself.
    for (const Valid& c : {Valid {u""_s, true}, Valid {u"  "_s, true}, Valid {u"20240229"_s, true},
             Valid {u"20230229"_s, false}, Valid {u"2024"_s, false}, Valid {u"abcdefgh"_s, false}})
        EXPECT_EQ(IsValidYYYYMMDD(c.text), c.valid) << c.text.toStdString();

    EXPECT_EQ(DaysBetweenYYYYMMDD(u"20240301"_s, u"20240228"_s), 2);
    EXPECT_EQ(DaysBetweenYYYYMMDD(u"20240228"_s, u"20240301"_s), 2);
    // The distance has no sign, which leaves -1 free to report a text that is not a date.
    EXPECT_EQ(DaysBetweenYYYYMMDD(u"2024"_s, u"20240101"_s), -1);

    // The count comes before the date. Five days back from 5 January is 31 December, and the time
    // of day is kept, whereas GetMonthFirstDay resets it to midnight.
    EXPECT_EQ(IncDays(-5, day), QDateTime(QDate(2023, 12, 31), QTime(13, 4, 5)));
    EXPECT_EQ(GetMonthFirstDay(day), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
}

TEST(DateTexts, AgeCountsWholeMonthsOfAverageLength)
{
    const QDateTime birth(QDate(2000, 1, 1), QTime(0, 0));
    // 3652 days are 119.98 months of 30.4375 days, 3653 days 120.02.
    EXPECT_EQ(AgeInYears(birth, QDateTime(QDate(2009, 12, 31), QTime(0, 0))), 9.0);
    // Months and years are both cut down: 119 whole months are 9.9 years and count as 9, and one
    // day later 120 months make 10.
    EXPECT_EQ(AgeInYears(birth, QDateTime(QDate(2010, 1, 1), QTime(0, 0))), 10.0);
    EXPECT_EQ(AgeFromYYYYMMDD(u"20000101"_s, QDateTime(QDate(2010, 1, 1), QTime(0, 0))), 10.0);
    EXPECT_EQ(AgeFromYYYYMMDD(u"2000ab01"_s), 0.0);
}

TEST(DateTexts, FormatDateTextByLengthAndMode)
{
    struct Case
    {
        QString text, mode, result;
    };
    // In mode 1 an eight-character text stays as it is, and a text of 17 gets dashes before its
    // last two pairs. In the last row the trimmed length of 8 selects the date form, but the cut
    // starts at the leading blank, giving " 202", "40" and "10".
    const Case cases[] = {
        {u"20240101"_s, u"0"_s, u"2024-01-01"_s}, {u"2024010112:30:00"_s, u"0"_s, u"2024-01-01 12:30:00"_s},
        {u"20240101 12:30:00"_s, u"0"_s, u"2024-01-01 12:30:00"_s},
        {u"20240101 12:30:00"_s, u"2"_s, u"2024-01-01 12:30:00"_s},
        {u"abcdefghijklmnopq"_s, u"1"_s, u"abcdefghijklm-no-pq"_s}, {u"20240101"_s, u"1"_s, u"20240101"_s},
        {u"2024"_s, u"0"_s, u"2024"_s}, {u" 20240101 "_s, u"0"_s, u" 202-40-10"_s}, // measured trimmed, cut as given
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateText(c.text, c.mode), c.result) << c.text.toStdString() << " mode " << c.mode.toStdString();
    EXPECT_EQ(CompactDateToDisplay(u"20991231"_s), u"2099-12-31"_s);
}

TEST(DateTexts, NormalizeTimeTextPadsTypedDigits)
{
    struct Case
    {
        QString text, result;
    };
    // Missing digits are filled with zeros on the right, so 083 becomes 083000 and then 08:30:00,
    // and 08301 becomes 08:30:10. Empty text, an hour of 24, wrong separators and too many digits
    // fall back to 01:00:00.
    const Case cases[] = {
        {u"8"_s, u"80:00:00"_s},
        {u"08"_s, u"08:00:00"_s},
        {u"083"_s, u"08:30:00"_s},
        {u"0830"_s, u"08:30:00"_s},
        {u"08301"_s, u"08:30:10"_s},
        {u"083015"_s, u"08:30:15"_s},
        {u"08:30:1"_s, u"08:30:10"_s},
        {u""_s, u"01:00:00"_s},
        {u"08:30:00"_s, u"08:30:00"_s},
        {u"23:59:59"_s, u"23:59:59"_s},
        {u"24:00:00"_s, u"01:00:00"_s},
        {u"08-30-00"_s, u"01:00:00"_s},
        {u"083000000"_s, u"01:00:00"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeTimeText(c.text), c.result) << c.text.toStdString();
}

TEST(Numbers, ToleranceComparisons)
{
    // A difference of 0.00005 counts as equal, and the ordered comparisons must agree with that:
    // 0.99995 is not less than 1, and 1.00005 is not greater.
    EXPECT_TRUE(FloatEqual(1.00005, 1));
    EXPECT_FALSE(FloatNotEqual(1.00005, 1));
    EXPECT_FALSE(FloatLess(0.99995, 1));
    EXPECT_TRUE(FloatGreaterOrEqual(0.99995, 1));
    EXPECT_TRUE(FloatLess(0.999, 1));
    EXPECT_TRUE(FloatGreater(1.0002, 1));
    EXPECT_FALSE(FloatGreater(1.00005, 1));
    EXPECT_TRUE(FloatLessOrEqual(1.00005, 1));
    // A difference of about 0.0001 is already outside the tolerance.
    EXPECT_FALSE(FloatEqual(0.1 + 0.2 + 0.0001, 0.3));
}

TEST(Numbers, TextChecks)
{
    EXPECT_DOUBLE_EQ(SafeStrToFloat(u" 1.5 "_s), 1.5);
    EXPECT_EQ(SafeStrToFloat(u""_s), 0);
    // Unreadable text gives 0 instead of an exception, so the result cannot tell it from a real
    // zero. A comma is not taken as a decimal point.
    EXPECT_EQ(SafeStrToFloat(u"abc"_s), 0);
    EXPECT_EQ(SafeStrToFloat(u"1,5"_s), 0);

    EXPECT_FALSE(IsDigitsOnly(u""_s));
    EXPECT_TRUE(IsDigitsOnly(u"0123"_s));
    EXPECT_FALSE(IsDigitsOnly(u"12a"_s));
    EXPECT_FALSE(IsDigitsOnly(u"\uff11"_s)); // a full-width digit is not a digit
    // Empty text is numeric here but fails IsDigitsOnly, so the two checks are not interchangeable
    // for optional input.
    EXPECT_TRUE(IsNumericText(u""_s));
    EXPECT_TRUE(IsNumericText(u"-1.5"_s));
    EXPECT_FALSE(IsNumericText(u"1e5"_s));
    EXPECT_TRUE(HasAtMostThreeDecimals(u"1.123"_s));
    EXPECT_FALSE(HasAtMostThreeDecimals(u"1.1234"_s));
    EXPECT_TRUE(HasAtMostThreeDecimals(u"12"_s));
}

TEST(IdentityNumbers, FifteenDigitsWidenToEighteen)
{
    struct Case
    {
        QString in, out;
    };
    // The century 19 goes in after the sixth digit, then a check character is added. In the first
    // row the weighted sum is 167, which leaves 2 modulo 11 and gives x; a last digit of 3 has
    // weight 2, so the sum is 169, the remainder 4 and the check digit 8. Anything but 15 digits
    // gives an empty text.
    const Case cases[] = {
        {u"110105491231002"_s, u"11010519491231002x"_s}, // remainder 2: lower-case x as stored
        {u"110105491231003"_s, u"110105194912310038"_s},
        {u"440524800101001"_s, u"440524198001010013"_s},
        {u"11010549123100"_s, u""_s},
        {u"11010519491231002X"_s, u""_s},
        {u"11010549123100a"_s, u""_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertIdNo15To18(c.in), c.out) << c.in.toStdString();
}

class WorkstationFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetHostProgramFolder(dir.path());
    }
    // The program folder is global state and would otherwise still name a directory that is
    // deleted with the fixture.
    void TearDown() override { SetHostProgramFolder({}); }
    // Opened without text translation, so line ends and encoding reach the disk exactly as given.
    // A failed ASSERT_TRUE leaves this helper only; the calling test runs on.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(WorkstationFiles, SaveTextToFileReplacesTheFileWithOneGbkLine)
{
    const QString path = dir.filePath(u"dk.txt"_s);
    // The old content is longer than the new line, so leftover bytes would show if the file were
    // not truncated.
    Write(u"dk.txt"_s, "an older and much longer content\r\nsecond line\r\n");
    SaveTextToFile(u"卡号123"_s, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The literal is split because a hex escape takes in as many hex digits as follow, and 123
    // would be read as part of it.
    EXPECT_EQ(file.readAll(),
        QByteArray("\xbf\xa8\xba\xc5"
                   "123\r\n"));

    // The outside program must not be left to read a file that was never written.
    const QString nowhere = dir.filePath(u"missing/dk.txt"_s);
    EXPECT_THROW(SaveTextToFile(u"卡号123"_s, nowhere), std::runtime_error);
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(WorkstationFiles, ReadIniValueMissingFileGivesEmptyNotDefault)
{
    EXPECT_EQ(ReadIniValue(dir.filePath(u"none.ini"_s), u"YF"_s, u"K"_s, u"dflt"_s), u""_s);
    // An empty path means Login.ini in the program folder, so this check has to come before that
    // file is written.
    EXPECT_EQ(ReadIniValue(u""_s, u"YF"_s, u"K"_s, u"dflt"_s), u""_s);

    Write(u"Login.ini"_s, "[yf]\r\nPrint_MR = HP \r\n[MZPY]\r\nCKBH_PY=3\r\n");
    EXPECT_EQ(ReadIniValue(u""_s, u"YF"_s, u"print_mr"_s, u"dflt"_s), u"HP"_s);
    // The key exists in the other section only. The default applies here because the file exists
    // and just the key is missing.
    EXPECT_EQ(ReadIniValue(u""_s, u"YF"_s, u"CKBH_PY"_s, u"dflt"_s), u"dflt"_s);
    EXPECT_EQ(ReadIniValue(u""_s, u"MZPY"_s, u"CKBH_PY"_s, u"dflt"_s), u"3"_s);

    // These bytes are UTF-8, while SaveTextToFile writes GBK.
    Write(u"other.ini"_s, "[A]\r\nName=\xe8\x8d\xaf\xe6\x88\xbf\r\n");
    EXPECT_EQ(ReadIniValue(dir.filePath(u"other.ini"_s), u"a"_s, u"NAME"_s, u""_s), u"药房"_s);
}

} // namespace

#include "DbSuite.h"
#include "uDLLDM.h"

namespace {

class ServerValues : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // The first letters of the WBM000 values form the mode 1 spell code, B, N, A and S. The
        // extra table is there to be named in texts that contain a drop statement.
        testDb->Exec(u"insert into XT_HZWBM0 (HZ0000, WBM000) values ('阿', 'BSKG'), ('司', 'NGKD'), ('匹', 'AQV'), "
                     u"('林', 'SSY'); create table yf_probe_kept (id int)"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        DLLDM = new TDLLDM(connection);
        testDb->PinClock(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)));
    }
    void TearDown() override
    {
        testDb->UnpinClock();
        delete DLLDM;
        // Cleared so that no later test reaches the deleted module through the global.
        DLLDM = nullptr;
        DbSuite::TearDown();
    }
};

TEST_F(ServerValues, DatesAndTimesComeFromTheServerClock)
{
    EXPECT_EQ(GetServerDateText(u""_s), u"2026-03-01"_s);
    EXPECT_EQ(GetServerDateText(u"YYYYMMDD"_s), u"20260301"_s);
    EXPECT_EQ(GetServerDateDashed(), u"2026-03-01"_s);
    EXPECT_EQ(GetServerDateDisplay(), u"2026-03-01"_s);
    EXPECT_EQ(GetServerTimeText(), u"08:05:09"_s);
    const QDateTime expected(QDate(2026, 3, 1), QTime(8, 5, 9));
    EXPECT_EQ(GetServerDateTime(), expected);
    EXPECT_EQ(GetServerDateTime2(), expected);
}

TEST_F(ServerValues, OracleDateTextIsBoundAndChecked)
{
    EXPECT_TRUE(IsOracleDateText(u"2024-02-28"_s));
    EXPECT_TRUE(DLLDM->qryGeneral->Active()); // the shared query stays open
    EXPECT_FALSE(IsOracleDateText(u"2024-02-30"_s));
    EXPECT_FALSE(IsOracleDateText(u"2024-01-01x"_s));
    EXPECT_TRUE(IsOracleDateText(u"2024-1-5"_s));
    EXPECT_FALSE(IsOracleDateText(u"  "_s));
    // The text travels as a bound value, so the statement inside it stays part of an invalid date;
    // the count that follows shows that the table still exists.
    EXPECT_FALSE(IsOracleDateText(u"2024-01-01','yyyy-MM-dd') from dual; drop table yf_probe_kept; --"_s));
    EXPECT_EQ(testDb->Scalar(u"select count(*) from pg_tables where tablename = 'yf_probe_kept'"_sql), u"1"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(ServerValues, SequencesAndSpellCodes)
{
    // The starting number is unknown, so the test compares two calls, which also shows that blanks
    // around the name are ignored.
    const qint64 first = GetSequenceNextVal(u" SQ_YF_MZCF00_KFPC00 "_s);
    EXPECT_EQ(GetSequenceNextVal(u"SQ_YF_MZCF00_KFPC00"_s), first + 1);
    EXPECT_THROW(GetSequenceNextVal(u"dual; drop table yf_probe_kept"_s), DbError);

    EXPECT_EQ(GetSpellCode(u"阿司匹林 tab5"_s, u"0"_s), u"ASPLTAB5"_s);
    EXPECT_EQ(GetSpellCode(u"阿司匹林"_s, u"1"_s), u"BNAS"_s);
    EXPECT_EQ(GetSpellCode(u""_s, u"0"_s), u""_s);
    EXPECT_TRUE(prompter.Log().empty());

    // With the function renamed the lookup fails on the server, and the helper answers with an
    // empty code and one error box instead of an exception.
    testDb->Exec(u"alter function SF_XT_GETWBSM(varchar) rename to sf_xt_getwbsm_away"_sql);
    EXPECT_EQ(GetSpellCode(u"阿"_s, u"2"_s), u""_s);
    // The name is restored before ASSERT_EQ, which would leave the test on failure and keep the
    // function missing for later tests on this database.
    testDb->Exec(u"alter function sf_xt_getwbsm_away(varchar) rename to SF_XT_GETWBSM"_sql);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_TRUE(prompter.Log()[0].request.text.startsWith(u"错误："_s)) << prompter.Log()[0].request.text.toStdString();
}

TEST_F(ServerValues, FieldTextsAndDataModuleBinding)
{
    Query row(u"select 'a' A, '20240105' SRRQ00, cast(null as varchar) FYRQ00 from dual"_sql);
    row.Open();
    EXPECT_EQ(GetFieldTextDef(row, u"a"_s, u"d"_s), u"a"_s);
    EXPECT_EQ(GetFieldTextDef(row, u"B"_s, u"d"_s), u"d"_s);
    // The start value shows that the handler really writes the text; the null field must then
    // replace the earlier date with an empty one.
    QString text = u"?"_s;
    DateFieldGetText(row.FieldByName(u"SRRQ00"_s), text, true);
    EXPECT_EQ(text, u"2024-01-05"_s);
    DateFieldGetText(row.FieldByName(u"FYRQ00"_s), text, true);
    EXPECT_EQ(text, u""_s);

    QObject module;
    // The module owns the query as its parent, which is how SetDataModuleDatabase can find it.
    auto* query = new Query(u"select 1 from dual"_sql, nullptr, &module);
    std::unique_ptr<Database> other = testDb->Connect();
    SetDataModuleDatabase(&module, other.get());
    EXPECT_EQ(query->GetDatabase(), other.get());
    // A null database is refused with a message, and the query keeps the connection it had.
    SetDataModuleDatabase(&module, nullptr);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"未指定BDE数据连接"_s);
    EXPECT_EQ(query->GetDatabase(), other.get());
}

} // namespace

namespace {

TEST(ModuleHint, GoesToTheHostStatusLineOnlyWhenTheHostHasAMainForm)
{
    const ModuleGlobalsSnapshot savedGlobals;
    RecordingHost host;
    HostContext = host.Context();
    ShowModuleHint(u"浏览"_s);
    ShowModuleHint(u""_s);
    EXPECT_EQ(host.Commands(), (QStringList {u"SHOWMODULEHINT@浏览"_s, u"SHOWMODULEHINT@"_s}));

    host.hasMainForm = false;
    host.ClearCommands();
    HostContext = host.Context();
    ShowModuleHint(u"增加"_s);
    EXPECT_TRUE(host.Commands().isEmpty());
}

} // namespace
