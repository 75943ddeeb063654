#pragma once
// Small value routines the whole module shares: delimited texts, tags of service messages, date texts
// ('YYYYMMDD' dates, 'HH:MM:SS' times), values from the database server, amount comparisons with the
// tolerance 0.0001, identity numbers, and a few file and module helpers. Free functions without state.

#include "uTextRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;
class Field;
class Query;
class QIODevice;
class QObject;

// Text fields and lists (case-sensitive unless said)

// Comma-text items: an item ends at ',' or at a blank, a double-quoted item may hold both ("" stands for
// one quote), a trailing ',' adds an empty item. The delimiter argument does not change this.
QStringList SplitToStringList(const QString& text, QChar delimiter = u',');
// The n-th piece (from 1) of the trimmed text with delim appended when missing; n beyond the last piece
// gives the last piece, n below 1 gives "".
QString GetDelimitedField(const QString& text, QChar delim, int n);
// As GetDelimitedField with a delimiter text; fewer pieces or n below 1 give "".
QString GetDelimitedFieldEx(const QString& text, const QString& delim, int n);
// As GetDelimitedFieldEx; with wholeIfNoDelim "1" a text holding no delim gives the whole trimmed text.
QString GetDelimitedItem(const QString& text, const QString& delim, int index, const QString& wholeIfNoDelim);
// The characters after the first startMark up to the first endMark ("" when that is not after it).
QString GetTextBetween(const QString& text, const QString& startMark, const QString& endMark);
// Every occurrence replaced left to right; replaced text is not searched again.
QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText);
// Deletes \ / ! * ? " < > | (':' stays).
QString RemoveFileNameChars(const QString& text);
QString IifText(const QString& a, const QString& b, const QString& ifSame, const QString& ifDifferent);
// True when all values differ; otherwise duplicate is the first value that occurs again later.
bool FindDuplicateText(const QStringList& values, QString& duplicate);

// Tags of service messages

// The text between <Name> and </Name> (name trimmed); "null" in any letter case gives "".
QString GetTagValue(const QString& xml, const QString& name);
// Tries the upper-case name, then the lower-case one, then the name as given.
QString GetTagValueAnyCase(const QString& xml, const QString& name);
// xml += <Name>value</Name> (name trimmed, value as given).
void AppendTag(QString& xml, const QString& name, const QString& value);
// prefix + <NAME>trimmed value</NAME> (name upper-cased, not trimmed).
QString MakeTag(const QString& prefix, const QString& name, const QString& value);

// Dates and times

QString DateToYYYYMMDD(const QDateTime& date);
// The year as written (no padding), month and day padded to two digits.
QString DateToYYYYMMDDText(const QDateTime& date);
// Characters 1-4, 5-6 and 7-8 joined by '-' (no check).
QString YYYYMMDDToDateText(const QString& text);
// "yyyy-M-d" with an optional " h:m[:s[.z]]"; throws ConvertError on a bad text.
QDateTime TextToDateTime(const QString& text);
// Blank is valid; otherwise the text must be a real calendar date 'YYYYMMDD'.
bool IsValidYYYYMMDD(const QString& text);
// The server accepts the text as a 'yyyy-MM-dd' date; blank is false. Runs on the shared general query.
bool IsOracleDateText(const QString& text);
// Whole days between two 'YYYYMMDD' texts (never negative); -1 when either does not convert.
int DaysBetweenYYYYMMDD(const QString& a, const QString& b);
// Whole years from whole months of 30.4375 days.
double AgeInYears(const QDateTime& birth, const QDateTime& now = QDateTime::currentDateTime());
// AgeInYears of a 'YYYYMMDD' text; 0 when it does not convert.
double AgeFromYYYYMMDD(const QString& text, const QDateTime& now = QDateTime::currentDateTime());
QDateTime IncDays(int days, const QDateTime& date);
QDateTime GetMonthFirstDay(const QDateTime& date);
// Mode other than "1": 'YYYYMMDD' -> 'YYYY-MM-DD', 16 characters -> date + blank + characters 9-16,
// 17 -> date + characters 9-17. Mode "1": 17 characters 'YYYYMMDD HH:MM:SS'-like -> 1-13-14/15-16/17.
// Lengths are those of the trimmed text; other lengths come back unchanged.
QString FormatDateText(const QString& text, const QString& mode);
QString CompactDateToDisplay(const QString& text);
// The body of a date field's text handler: the field's text, formatted when not empty.
void DateFieldGetText(Field& field, QString& text, bool displayText);
// Typed digits to 'HH:MM:SS', padded on the right with zeros; a well-formed 'HH:MM:SS' stays as it is;
// an empty text and any other text of 8 or more characters give "01:00:00".
QString NormalizeTimeText(const QString& text);

// Values from the database server (errors pass to the caller unless said)

// The server clock through To_Char with the format (blank: "yyyy-MM-dd").
QString GetServerDateText(const QString& format);
QString GetServerDateDashed();
QString GetServerDateDisplay();
QString GetServerTimeText();
// The server clock on a query of its own (bound to the given database, or the module's).
QDateTime GetServerDateTime(QObject* owner = nullptr, Database* db = nullptr);
QDateTime GetServerDateTime2();
qint64 GetSequenceNextVal(const QString& seqName);
// Kind "0": pinyin initials (SF_XT_GETPYSM), any other: wubi code (SF_XT_GETWBSM). An error shows
// "错误：" + the message and gives "".
QString GetSpellCode(const QString& text, const QString& kind);

// Numbers: amounts and quantities are compared with the tolerance 0.0001

bool FloatEqual(double a, double b);
bool FloatNotEqual(double a, double b);
bool FloatGreater(double a, double b);
bool FloatLessOrEqual(double a, double b);
bool FloatLess(double a, double b); // a - b <= -0.0001
bool FloatGreaterOrEqual(double a, double b);
double SafeStrToFloat(const QString& text); // blank or not a number gives 0
bool IsDigitsOnly(const QString& text); // not empty, '0'..'9' only
bool IsNumericText(const QString& text); // '0'..'9', '.', '-' only; "" is numeric
bool HasAtMostThreeDecimals(const QString& text);
// The field's text when the data set has such a field, else the default (also on a read error).
QString GetFieldTextDef(Query& dataSet, const QString& fieldName, const QString& defaultValue);

// The pieces of Text between the one-character delimiters; the last piece is always added (a text
// ending in the delimiter gives an empty last piece); an empty text gives an empty list.
QStringList SplitTextToList(const QString& text, QChar delimiter);
// "1" "男", "2" "女", anything else "未知".
QString GetSexText(const QString& code);
// Text := the stream's bytes from its start (UTF-8, as the database keeps large texts); empty for a
// null stream or one that cannot be opened for reading.
void StreamToText(QIODevice* stream, QString& text);
// Flag := "0", then the department's registration flag (SF_XT_GETSFDJBYBMBH). Database errors reach the
// caller.
void GetDeptRegistrationFlag(int deptNo, QString& flag);

// Identity numbers, files and the module

// A 15-digit resident identity number widened to 18: "19" after the area code and the check character
// (upper-case "X" for remainder 2); "" when the text is not 15 digits.
QString ConvertIdNo15To18(const QString& idNo);
// Replaces the file by one line (CR LF), in GBK as outside programs read it; throws std::runtime_error
// when the file cannot be written.
void SaveTextToFile(const QString& text, const QString& fileName);
// An empty file name means "login.ini" beside the host program; a missing file gives "" (not the default);
// otherwise the ini value or the default.
QString ReadIniValue(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue);
// The file name of this library without its folder.
QString GetDllFileName();
// Binds every query of the data module to the database; without one shows "未指定BDE数据连接".
void SetDataModuleDatabase(QObject* dataModule, Database* database);
// Shows the text in the host's status line ("SHOWMODULEHINT@").
void ShowModuleHint(const QString& text);
