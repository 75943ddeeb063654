/*
 * Rewrites compact, time-first and server date texts into one dashed style by testing their shape
 * character by character. Grid columns get the function as their display hook, found by field
 * name. Text that fits no shape comes back as it was given, untrimmed.
 */
#include "GridDisplay.h"

namespace {

// Plain scans, not expressions: every cell of a date column comes through here.
bool Digits(const QString& text, qsizetype from, qsizetype count)
{
    // The range is checked first, since at() below needs a valid position.
    if (from < 0 || from + count > text.size())
        return false;
    // isDigit also accepts digits of other scripts; the 0x7f limit keeps it to 0-9.
    for (qsizetype i = from; i < from + count; ++i)
        if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7f)
            return false;
    return true;
}

// 'HH:MM' or 'HH:MM:SS' at from, to the end of the text.
bool IsTime(const QString& text, qsizetype from)
{
    const qsizetype length = text.size() - from;
    if (length != 5 && length != 8)
        return false;
    if (!Digits(text, from, 2) || text.at(from + 2) != u':' || !Digits(text, from + 3, 2))
        return false;
    return length == 5 || (text.at(from + 5) == u':' && Digits(text, from + 6, 2));
}

QString Dashed(const QString& compact, qsizetype from)
{
    return compact.mid(from, 4) + u'-' + compact.mid(from + 4, 2) + u'-' + compact.mid(from + 6, 2);
}

} // namespace

QString DateDisplayText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 8 && Digits(t, 0, 8)) {
        if (t.size() == 8)
            return Dashed(t, 0);
        // The space is optional: '20240105 08:30' has its time at 9, '2024010508:30' at 8, and
        // both give '2024-01-05 08:30'.
        const qsizetype time = t.at(8) == u' ' ? 9 : 8;
        if (IsTime(t, time))
            return Dashed(t, 0) + u' ' + t.mid(time);
        return text;
    }
    // Time first, then the date.
    const qsizetype space = t.indexOf(u' ');
    if (space > 0 && t.size() - space - 1 == 8 && Digits(t, space + 1, 8)) {
        const QString time = t.left(space);
        if (IsTime(time, 0))
            return Dashed(t, space + 1) + u' ' + time;
        return text;
    }
    // The server's own date and timestamp texts; fractions of a second are not shown.
    if (t.size() >= 10 && Digits(t, 0, 4) && t.at(4) == u'-' && Digits(t, 5, 2) && t.at(7) == u'-' && Digits(t, 8, 2)) {
        if (t.size() == 10)
            return t;
        // For '2024-01-05T08:30:15.250' the rest is '08:30:15.250', cut at the dot to '08:30:15';
        // a space then replaces the T.
        QString rest = t.mid(11);
        if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
            rest.truncate(dot);
        if ((t.at(10) == u' ' || t.at(10) == u'T') && IsTime(rest, 0))
            return t.left(10) + u' ' + rest;
    }
    return text;
}

void ShowAsDate(TGridColumn* column)
{
    if (column)
        column->OnGetDisplayText = DateDisplayText;
}

void ShowAsDate(TDataGrid* grid, std::initializer_list<QString> fields)
{
    // Field names match in either case, and every column showing the field gets the hook.
    for (const QString& field : fields)
        for (TGridColumn* column : grid->Columns())
            if (column->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                ShowAsDate(column);
}
