#include "UserMessage.h"

#include "ShownMessage.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

qsizetype MarkerOf(const QString& msg)
{
    const qsizetype half = msg.indexOf(QStringLiteral("!*"));
    const qsizetype full = msg.indexOf(QStringLiteral("！*"));
    return std::max(half, full); // when both stand, the later one counts
}

// The user part, or nothing when the message carries none (no marker, or no colon before it).
QString UserPart(const QString& msg)
{
    const qsizetype marker = MarkerOf(msg);
    if (marker <= 0)
        return {};
    // The text the marker ends: from its line's start, or from an earlier marker on that line.
    qsizetype start = msg.lastIndexOf(QLatin1Char('\n'), marker - 1) + 1;
    for (const QString& other : {QStringLiteral("!*"), QStringLiteral("！*")}) {
        const qsizetype at = msg.lastIndexOf(other, marker - 1);
        if (at >= 0 && at + 2 <= marker)
            start = std::max(start, at + 2);
    }
    const QString part = msg.mid(start, marker + 1 - start);
    if (!part.contains(QLatin1Char(':')) && !part.contains(QChar(0xFF1A)))
        return {};
    // Names a server text puts before the user's words: a routine's or guard's (with an underscore), an Oracle
    // error number, a severity and an SQLSTATE. The first run of them counts: at the start, after a colon, or
    // after a caller's own words ("执行语句错误！错误信息" + the server's text) a routine's name, or a number that
    // a blank follows ("P0001: ").
    static const QRegularExpression names(QStringLiteral(
        "(?:^|(?<=[:\\x{FF1A}])|(?<![A-Za-z0-9_.$#-])(?=[A-Za-z][A-Za-z0-9.$#]*_[A-Za-z0-9_.$#]*\\s*[:\\x{FF1A}]"
        "|(?:ORA-[0-9]+|[A-Z0-9]{2}[0-9]{3})[:\\x{FF1A}]\\s))"
        "(?:\\s*(?:[A-Za-z][A-Za-z0-9.$#]*_[A-Za-z0-9_.$#]*|ORA-[0-9]+|ERROR|FATAL|[A-Z0-9]{2}[0-9]{3})\\s*"
        "[:\\x{FF1A}])+"));
    const QRegularExpressionMatch m = names.match(part);
    return m.hasMatch() ? part.mid(m.capturedEnd()) : part;
}

} // namespace

// The user's words are cut from the names of the routine or guard that raised them ("yf_guard_<table>:",
// "SP_YF_X:", "ORA-20001:"), not at the last colon: a colon of the words themselves ("批号LOT:9") stays.
QString ExtractUserMessage(const QString& msg)
{
    const QString part = UserPart(msg);
    return part.isEmpty() ? msg : part;
}

QString ShownMessageText(const QString& text, const QString& detail)
{
    const QString shown = ExtractUserMessage(text);
    if (MarkerOf(text) >= 0)
        return shown;
    const QString words = UserPart(detail).trimmed();
    if (words.isEmpty() || shown.contains(words))
        return shown;
    return shown.trimmed().isEmpty() ? words : shown + QLatin1Char('\n') + words;
}
