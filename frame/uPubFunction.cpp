/*
 * General helpers for the module: they cut delimited and tagged text, convert compact dates, ask
 * the database server for dates, sequence values and codes, and compare amounts within a
 * tolerance. The text helpers rest on CopyText and Pos, which count from 1. Compact dates get
 * their dashes from YYYYMMDDToDateText and are then checked by TextToDateTime, whose ConvertError
 * the callers turn into their own answer. Several server helpers share the data module's queries
 * and close them before setting a new statement, so a result has to be taken out before the next
 * such call.
 */
#include "uPubFunction.h"

#include "Database.h"
#include "GbkText.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uIniFile.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <cmath>
#include <dlfcn.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Copy(S, Index, Count) of the class library: 1-based, an index below 1 starts at 1, a count past the
// end stops there.
QString CopyText(const QString& text, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    // mid takes a count of -1 as "to the end", so counts that are not positive must be stopped
    // here.
    if (count <= 0 || index > text.size())
        return {};
    return text.mid(index - 1, count);
}

// Pos(Sub, S): 1-based position of the first occurrence, 0 when absent (also for an empty Sub).
qsizetype Pos(const QString& sub, const QString& text)
{
    // indexOf finds an empty text at the start, which would come out as position 1. For the rest,
    // adding 1 turns its -1 into 0.
    if (sub.isEmpty())
        return 0;
    return text.indexOf(sub) + 1;
}

// The pieces of text by delim, where each piece ends at a delim; what follows the last delim is ignored.
QStringList Pieces(const QString& text, const QString& delim)
{
    QStringList pieces;
    // An empty delimiter would match again and again at the same place, and the loop below would
    // never end.
    if (delim.isEmpty())
        return pieces;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(delim, from); at >= 0; at = text.indexOf(delim, from)) {
        pieces << text.mid(from, at - from);
        from = at + delim.size();
    }
    return pieces;
}

// Closes the last field for Pieces, which would otherwise drop it. A text that already ends with
// the delimiter gets no second one, so "a,b" and "a,b," both hold two fields.
QString WithTrailingDelim(const QString& text, const QString& delim)
{
    const QString trimmed = TrimText(text);
    return trimmed.endsWith(delim) ? trimmed : trimmed + delim;
}

bool IsNullText(const QString& value)
{
    return SameTextAscii(value, u"null"_s);
}

// The Float comparisons below treat values less than this far apart as equal.
constexpr long double FloatTolerance = 0.0001L;

// Days since 1899-12-30 with the time as a fraction, as the class library counts date-times.
long double DayNumber(const QDateTime& value)
{
    // Midnight on 1900-01-01 is day 2, and 06:00 that day is 2.25.
    return (long double)(value.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay())
        + (long double)value.time().msecsSinceStartOfDay() / 86400000.0L;
}

// A shared query of the data module; before the data module exists (tools, tests), one of our own.
Query& SharedQuery(Query* TDLLDM::*member)
{
    if (DLLDM && DLLDM->*member)
        return *(DLLDM->*member);
    // This one query stands in for whichever member was asked for, so before the data module
    // exists two helpers naming different members still share it. It is closed before it is given
    // its database.
    static Query* own = new Query();
    own->Close();
    own->SetDatabase(HisDatabase());
    return *own;
}

} // namespace

// Text fields and lists

QStringList SplitToStringList(const QString& text, QChar /*delimiter*/)
{
    // The comma is fixed and the delimiter argument is not used; blanks outside quotes separate
    // items too. For example, a b,"c,d", gives a, b, then c,d as one item, and an empty last item.
    QStringList list;
    const QChar delimiter = u',';
    const QChar quote = u'"';
    const qsizetype n = text.size();
    // A blank is a character from 1 to 0x20. Character 0 is left out because it ends the text in
    // the main loop.
    auto blank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 0x20; };
    qsizetype p = 0;
    while (blank(p))
        ++p;
    while (p < n && text[p].unicode() != 0) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    // A doubled quote inside a quoted item stands for one quote; a single one
                    // closes the item. Without a closing quote the item runs to the end of the
                    // text.
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > 0x20 && text[p] != delimiter)
                ++p;
            item = text.mid(start, p - start);
        }
        list << item;
        while (blank(p))
            ++p;
        if (p < n && text[p] == delimiter) {
            // A comma at the very end has no item after it for the main loop to read, so the empty
            // one is added here.
            if (p + 1 >= n || text[p + 1].unicode() == 0)
                list << QString();
            do
                ++p;
            while (blank(p));
        }
    }
    return list;
}

// A number past the last field answers the last field: field 5 of "a,b" is b. GetDelimitedFieldEx
// answers an empty text there.
QString GetDelimitedField(const QString& text, QChar delim, int n)
{
    if (n < 1)
        return {};
    const QStringList pieces = Pieces(WithTrailingDelim(text, QString(delim)), QString(delim));
    if (pieces.isEmpty())
        return {};
    return n <= pieces.size() ? pieces[n - 1] : pieces.last();
}

QString GetDelimitedFieldEx(const QString& text, const QString& delim, int n)
{
    if (n < 1 || delim.isEmpty())
        return {};
    const QStringList pieces = Pieces(WithTrailingDelim(text, delim), delim);
    return n <= pieces.size() ? pieces[n - 1] : QString();
}

QString GetDelimitedItem(const QString& text, const QString& delim, int index, const QString& wholeIfNoDelim)
{
    // With "1" a text without the delimiter is returned whole, whatever the index; otherwise it
    // counts as a single field.
    if (wholeIfNoDelim == u"1"_s && (delim.isEmpty() || !text.contains(delim)))
        return TrimText(text);
    return GetDelimitedFieldEx(text, delim, index);
}

QString GetTextBetween(const QString& text, const QString& startMark, const QString& endMark)
{
    const qsizetype s = Pos(startMark, text);
    const qsizetype e = Pos(endMark, text);
    // Both marks are looked up from the start of the text. For <A>12</A> they stand at 1 and 6, so
    // the count is 6 - 1 - 3 = 2, cut from position 4. An end mark that is absent or comes before
    // the start mark makes the count negative and the result empty.
    const qsizetype count = e - s - startMark.size();
    return count <= 0 ? QString() : CopyText(text, s + startMark.size(), count);
}

QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText)
{
    // Replacing an empty text would insert newText between the characters.
    if (oldText.isEmpty())
        return text;
    QString result = text;
    return result.replace(oldText, newText, Qt::CaseSensitive);
}

QString RemoveFileNameChars(const QString& text)
{
    QString result;
    for (QChar c : text)
        if (!u"\\/!*?\"<>|"_s.contains(c))
            result += c;
    return result;
}

QString IifText(const QString& a, const QString& b, const QString& ifSame, const QString& ifDifferent)
{
    return a == b ? ifSame : ifDifferent;
}

// True means that no value occurs twice. On false, duplicate holds the first value that has a
// later equal; on true it is left untouched.
bool FindDuplicateText(const QStringList& values, QString& duplicate)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        for (qsizetype j = i + 1; j < values.size(); ++j)
            if (values[i] == values[j]) {
                duplicate = values[i];
                return false;
            }
    return true;
}

// Tags

QString GetTagValue(const QString& xml, const QString& name)
{
    const QString tag = TrimText(name);
    const QString value = GetTextBetween(xml, u'<' + tag + u'>', u"</"_s + tag + u'>');
    // The word null as a tag's content is answered as an empty text, the same as a missing tag.
    return IsNullText(value) ? QString() : value;
}

// Tries the upper-case name, then the lower-case one, then the name as given. A tag that is
// present but empty counts as not found, so the next spelling is tried.
QString GetTagValueAnyCase(const QString& xml, const QString& name)
{
    const QString trimmed = TrimText(name);
    QString value = GetTagValue(xml, UpperCaseAscii(trimmed));
    if (value.isEmpty())
        value = GetTagValue(xml, LowerCaseAscii(trimmed));
    if (value.isEmpty())
        value = GetTagValue(xml, trimmed);
    return value;
}

void AppendTag(QString& xml, const QString& name, const QString& value)
{
    const QString tag = TrimText(name);
    xml += u'<' + tag + u'>' + value + u"</"_s + tag + u'>';
}

// Unlike AppendTag, this raises the name to upper case and trims the value but not the name.
QString MakeTag(const QString& prefix, const QString& name, const QString& value)
{
    const QString tag = UpperCaseAscii(name);
    return prefix + u'<' + tag + u'>' + TrimText(value) + u"</"_s + tag + u'>';
}

// Dates and times

QString DateToYYYYMMDD(const QDateTime& date)
{
    return date.toString(u"yyyyMMdd"_s);
}

QString DateToYYYYMMDDText(const QDateTime& date)
{
    const QDate d = date.date();
    return QString::number(d.year()) + QString::number(d.month()).rightJustified(2, u'0')
        + QString::number(d.day()).rightJustified(2, u'0');
}

// Cuts by position without checking: "2024" becomes "2024--", which TextToDateTime then rejects.
// Characters after the eighth are ignored.
QString YYYYMMDDToDateText(const QString& text)
{
    return CopyText(text, 1, 4) + u'-' + CopyText(text, 5, 2) + u'-' + CopyText(text, 7, 2);
}

QDateTime TextToDateTime(const QString& text)
{
    static const QRegularExpression pattern(
        uR"(^(\d{1,4})-(\d{1,2})-(\d{1,4})(?: +(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?$)"_s);
    const QRegularExpressionMatch m = pattern.match(TrimText(text));
    const auto fail = [&]() -> QDateTime { throw ConvertError(u"'%1' is not a valid date"_s.arg(text)); };
    if (!m.hasMatch())
        return fail();
    int year = m.captured(1).toInt();
    // In 2025 the pivot is 1975: 75 stays 1975, while 74 first becomes 1974, lies below the pivot
    // and moves to 2074. A year of three digits is taken as written.
    if (m.captured(1).size() <= 2) {
        // Two-digit years fall in the hundred years from fifty years ago.
        const int pivot = QDate::currentDate().year() - 50;
        year += pivot / 100 * 100;
        if (year < pivot)
            year += 100;
    }
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid() || year < 1)
        return fail();
    QTime time(0, 0);
    // Seconds and fraction may be missing and then count as 0. The fraction is padded on the
    // right, so .5 means 500 milliseconds.
    if (m.hasCaptured(4)) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
            m.captured(7).leftJustified(3, u'0').toInt());
        if (!time.isValid())
            return fail();
    }
    return QDateTime(date, time);
}

// A blank text passes as valid, so a caller that needs a date must test for emptiness itself.
bool IsValidYYYYMMDD(const QString& text)
{
    const QString trimmed = TrimText(text);
    if (trimmed.isEmpty())
        return true;
    try {
        TextToDateTime(YYYYMMDDToDateText(trimmed));
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

// The order of the two dates does not matter. Since the distance is never negative, -1 can stand
// for an unreadable date.
int DaysBetweenYYYYMMDD(const QString& a, const QString& b)
{
    try {
        const QDateTime first = TextToDateTime(YYYYMMDDToDateText(a));
        const QDateTime second = TextToDateTime(YYYYMMDDToDateText(b));
        return int(std::abs(first.date().daysTo(second.date())));
    } catch (const ConvertError&) {
        return -1;
    }
}

double AgeInYears(const QDateTime& birth, const QDateTime& now)
{
    // Counts whole months of 30.4375 days, then whole years. 365 days are 11.99 months, cut to 11
    // and so 0 years; 366 days give 12 months and 1 year.
    const long long months = (long long)std::trunc((DayNumber(now) - DayNumber(birth)) / 30.4375L);
    return double(months / 12);
}

// An unreadable birth date gives 0, the same answer as for a child under one year.
double AgeFromYYYYMMDD(const QString& text, const QDateTime& now)
{
    try {
        return AgeInYears(TextToDateTime(YYYYMMDDToDateText(text)), now);
    } catch (const ConvertError&) {
        return 0;
    }
}

QDateTime IncDays(int days, const QDateTime& date)
{
    return QDateTime(date.date().addDays(days), date.time());
}

QDateTime GetMonthFirstDay(const QDateTime& date)
{
    return QDateTime(QDate(date.date().year(), date.date().month(), 1), QTime(0, 0));
}

QString FormatDateText(const QString& text, const QString& mode)
{
    // The trimmed length only picks the layout; the cuts are made in the untrimmed text, so
    // leading blanks would shift them.
    const qsizetype length = TrimText(text).size();
    // Mode 1 touches only 17 characters: the first 13 stay together and a separator goes before
    // each of the last two pairs.
    if (mode == u"1"_s) {
        if (length == 17)
            return CopyText(text, 1, 13) + DateSeparator + CopyText(text, 14, 2) + DateSeparator
                + CopyText(text, 16, 2);
        return text;
    }
    const QString date
        = CopyText(text, 1, 4) + DateSeparator + CopyText(text, 5, 2) + DateSeparator + CopyText(text, 7, 2);
    // 16 characters are a date with the time straight after it, as in 2024013110:30:45, and get a
    // blank between them; 17 already contain that character. Other lengths come back unchanged.
    switch (length) {
    case 8:
        return date;
    case 16:
        return date + u' ' + CopyText(text, 9, 8);
    case 17:
        return date + CopyText(text, 9, 9);
    default:
        return text;
    }
}

QString CompactDateToDisplay(const QString& text)
{
    return FormatDateText(text, u"0"_s);
}

bool IsOracleDateText(const QString& text)
{
    // The server's TO_DATE takes what follows a complete date without complaint; the date alone may stand.
    static const QRegularExpression dateOnly(uR"(^\s*\d{1,4}[^\w\s]\d{1,2}[^\w\s]\d{1,2}\s*$)"_s);
    // The pattern turns away blank or longer texts without asking the server, which then decides
    // whether the day exists.
    if (TrimText(text).isEmpty() || !dateOnly.match(text).hasMatch())
        return false;
    Query& query = SharedQuery(&TDLLDM::qryGeneral);
    try {
        query.Close();
        query.SetSQL(u" Select TO_DATE(:DATETEXT,'yyyy-MM-dd') from dual"_sql);
        query.ParamByName(u"DATETEXT"_s).SetAsString(text);
        query.Open();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Changes only the text handed back through the reference; the field keeps its stored value.
void DateFieldGetText(Field& field, QString& text, bool /*displayText*/)
{
    text = field.AsString();
    if (!text.isEmpty())
        text = FormatDateText(text, u"0"_s);
}

QString NormalizeTimeText(const QString& text)
{
    static const QRegularExpression wellFormed(uR"(^([01]\d|2[0-3]):[0-5]\d:[0-5]\d$)"_s);
    // Missing digits are filled with zeros on the right, by length alone: "1" gives 10:00:00,
    // "123" gives 12:30:00 and "12304" gives 12:30:40. Only the default branch tests the pattern,
    // and there an empty or badly formed text becomes 01:00:00.
    switch (text.size()) {
    case 1:
        return text + u"0:00:00"_s;
    case 2:
        return text + u":00:00"_s;
    case 3:
        return text.left(2) + u':' + text.mid(2, 1) + u"0:00"_s;
    case 4:
        return text.left(2) + u':' + text.mid(2, 2) + u":00"_s;
    case 5:
        return text.left(2) + u':' + text.mid(2, 2) + u':' + text.mid(4, 1) + u'0';
    case 6:
        return text.left(2) + u':' + text.mid(2, 2) + u':' + text.mid(4, 2);
    case 7:
        return text + u'0';
    default:
        return wellFormed.match(text).hasMatch() ? text : u"01:00:00"_s;
    }
}

// Values from the database server

QString GetServerDateText(const QString& format)
{
    Query& query = SharedQuery(&TDLLDM::qryGeneral);
    query.Close();
    query.SetSQL(u"SELECT To_Char(SYSDATE, :FMT) OraSysDate FROM DUAL"_sql);
    // The format travels as a parameter; a blank one falls back to year, month and day with
    // dashes.
    query.ParamByName(u"FMT"_s).SetAsString(TrimText(format).isEmpty() ? u"yyyy-MM-dd"_s : format);
    query.Open();
    return query.FieldByName(u"OraSysDate"_s).AsString();
}

QString GetServerDateDashed()
{
    return FormatDateText(GetServerDateText(u"YYYYMMDD"_s), u"0"_s);
}

QString GetServerDateDisplay()
{
    return CompactDateToDisplay(GetServerDateText(u"YYYYMMDD"_s));
}

QString GetServerTimeText()
{
    return GetServerDateText(u"HH24:MI:SS"_s);
}

// Uses a query of its own, so a result still open on the shared query is not disturbed. Without a
// database it asks the default one.
QDateTime GetServerDateTime(QObject* owner, Database* db)
{
    Query query(u"select sysdate from dual"_sql, db ? db : HisDatabase(), owner);
    query.Open();
    return query.Fields(0).AsDateTime();
}

QDateTime GetServerDateTime2()
{
    const std::unique_ptr<Query> query = OpenNewQuery(u"select sysdate from dual"_sql);
    return query->Fields(0).AsDateTime();
}

qint64 GetSequenceNextVal(const QString& seqName)
{
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"_s);
    const QString name = TrimText(seqName);
    // Accepts a plain name or one with a single prefix and a dot. The test comes before the shared
    // query is closed, and it throws DbError so that a bad name reaches callers the same way as a
    // failed statement.
    if (!identifier.match(name).hasMatch())
        throw DbError(DbError::Kind::Statement, u"'%1' is not a sequence name"_s.arg(seqName));
    Query& query = SharedQuery(&TDLLDM::qryGeneral);
    query.Close();
    query.SetSQL(u"Select nextval(:SEQNAME) Val from Dual"_sql);
    query.ParamByName(u"SEQNAME"_s).SetAsString(name);
    query.Open();
    // The value passes through a double, which holds whole numbers exactly up to 2 to the power of
    // 53.
    return qint64(std::trunc(query.FieldByName(u"Val"_s).AsFloat()));
}

// Kind "0" picks the first server function and every other kind the second. A database error is
// shown in a box and gives an empty code, so the caller need not catch it.
QString GetSpellCode(const QString& text, const QString& kind)
{
    Query& query = SharedQuery(&TDLLDM::qryCmd);
    try {
        query.Close();
        query.SetSQL(kind == u"0"_s ? u"select SF_XT_GETPYSM(:lvSM) SM from dual"_sql
                                    : u"select SF_XT_GETWBSM(:lvSM) SM from dual"_sql);
        query.ParamByName(u"lvSM"_s).SetAsString(text);
        query.Open();
        return query.FieldByName(u"SM"_s).AsString();
    } catch (const DbError& e) {
        ShowError(u"错误："_s + e.Message());
        return {};
    }
}

// Numbers

bool FloatEqual(double a, double b)
{
    // 1.00005 equals 1 here, while 1.0002 does not. Equality is not transitive: small steps can
    // add up to a difference that counts.
    return std::fabs((long double)a - (long double)b) < FloatTolerance;
}

bool FloatNotEqual(double a, double b)
{
    return !FloatEqual(a, b);
}

// A difference within the tolerance does not count as greater, and FloatLessOrEqual is the exact
// opposite of this test.
bool FloatGreater(double a, double b)
{
    return (long double)a - (long double)b > FloatTolerance;
}

bool FloatLessOrEqual(double a, double b)
{
    return !FloatGreater(a, b);
}

bool FloatLess(double a, double b)
{
    // The first test also holds for values that are nearly equal; the second takes those out,
    // leaving a below b by at least the tolerance.
    return (long double)a - (long double)b < FloatTolerance && !FloatEqual(a, b);
}

bool FloatGreaterOrEqual(double a, double b)
{
    return !FloatLess(a, b);
}

// Blank and unreadable texts both give 0, which the caller cannot tell from a typed zero.
double SafeStrToFloat(const QString& text)
{
    const QString trimmed = TrimText(text);
    double value = 0;
    if (trimmed.isEmpty() || !TryTextToFloat(trimmed, value))
        return 0;
    return value;
}

bool IsDigitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Tests the characters, not the form: an empty text and "1-2.." both pass, so a pass does not mean
// that the text converts.
bool IsNumericText(const QString& text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    return true;
}

bool HasAtMostThreeDecimals(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    // For "1.2345" this is 6 - 1 - 1 = 4 decimals, so it fails. A text without a point passes.
    return dot < 0 || text.size() - dot - 1 <= 3;
}

// The default answers for a missing field or a failed read; a field that exists but is empty gives
// its own text.
QString GetFieldTextDef(Query& dataSet, const QString& fieldName, const QString& defaultValue)
{
    try {
        Field* field = dataSet.FindField(fieldName);
        return field ? field->AsString() : defaultValue;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

// Identity numbers, files and the module

QString ConvertIdNo15To18(const QString& idNo)
{
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const QString checks = u"10x98765432"_s; // stored numbers carry a lower-case x
    if (idNo.size() != 15)
        return {};
    // The century goes in after the sixth digit, which makes 17 digits. The weighted sum modulo 11
    // picks the check character: fifteen zeros leave only the inserted 1 and 9, so the sum is 1*2
    // + 9*1 = 11, the remainder 0 and the check character "1".
    const QString widened = idNo.left(6) + u"19"_s + idNo.mid(6);
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = widened[i];
        if (c < u'0' || c > u'9')
            return {};
        sum += (c.unicode() - u'0') * weights[i];
    }
    return widened + checks[sum % 11];
}

void SaveTextToFile(const QString& text, const QString& fileName)
{
    QFile::remove(fileName);
    QFile file(fileName);
    // Encoded before writing, so that the length compared below counts bytes and a partial write
    // is noticed.
    const QByteArray line = ToGbk(text) + "\r\n";
    // An outside program reads the file next: a write that did not happen must not pass as done.
    if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size() || !file.flush())
        throw std::runtime_error(
            u"Cannot create file \"%1\". %2"_s.arg(QDir::toNativeSeparators(fileName), file.errorString())
                .toStdString());
}

QString ReadIniValue(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue)
{
    QString path;
    if (fileName.isEmpty())
        path = HostFilePath(u"login.ini"_s);
    else if (QDir::isRelativePath(fileName))
        path = HostFilePath(fileName);
    else
        path = fileName;
    // A missing file gives an empty text, not defaultValue; the default applies only when the file
    // exists.
    if (!QFileInfo::exists(path))
        return {};
    return TIniFile(path).ReadString(section, key, defaultValue);
}

QString GetDllFileName()
{
    Dl_info info {};
    // Looking up the address of this very function finds the library that contains it, so the
    // answer is the module's file name and not the host program's.
    if (dladdr(reinterpret_cast<void*>(&GetDllFileName), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
}

// Reaches every query below the data module in the object tree, nested ones included; a query
// without that parent keeps its database. A missing database is reported in a box, a missing
// module is passed over silently.
void SetDataModuleDatabase(QObject* dataModule, Database* database)
{
    if (!database) {
        ShowMsg(u"未指定BDE数据连接"_s);
        return;
    }
    if (!dataModule)
        return;
    for (Query* query : dataModule->findChildren<Query*>())
        query->SetDatabase(database);
}

void ShowModuleHint(const QString& text)
{
    SendCopyDataText(u"SHOWMODULEHINT@"_s + text);
}

QStringList SplitTextToList(const QString& text, QChar delimiter)
{
    // split would answer one empty item for an empty text; here the list is empty. Empty items
    // between delimiters are kept.
    if (text.isEmpty())
        return {};
    return text.split(delimiter, Qt::KeepEmptyParts);
}

QString GetSexText(const QString& code)
{
    if (code == u"1"_s)
        return u"男"_s;
    if (code == u"2"_s)
        return u"女"_s;
    return u"未知"_s;
}

void StreamToText(QIODevice* stream, QString& text)
{
    text.clear();
    if (!stream)
        return;
    if (!stream->isOpen() && !stream->open(QIODevice::ReadOnly))
        return;
    // A stream that can seek is read from its start wherever it stood; a sequential one gives only
    // what is still to come. Each early return leaves the text empty, and a stream opened here
    // stays open.
    if (!stream->isSequential() && !stream->seek(0))
        return;
    text = QString::fromUtf8(stream->readAll());
}

void GetDeptRegistrationFlag(int deptNo, QString& flag)
{
    // Set before the query, so the flag is "0" when no row comes back or the query throws.
    flag = u"0"_s;
    Query q(u"select SF_XT_GETSFDJBYBMBH(:BMBH00) as SFBZDJ from dual"_sql, HisDatabase());
    q.ParamByName(u"BMBH00"_s).SetAsInteger(deptNo);
    q.Open();
    if (!q.IsEmpty())
        flag = q.FieldByName(u"SFBZDJ"_s).AsString();
}
