#pragma once
// Fields of the text slips, on GBK bytes: a Chinese character takes two columns, a longer text is printed
// whole, never cut.

#include "Database.h"
#include "GbkText.h"
#include "uTextRules.h"

#include <QByteArray>
#include <QString>

namespace slip {

inline QByteArray G(const QString& text)
{
    return ToGbk(text);
}
// "%-Ns"
inline QByteArray L(int width, const QByteArray& text)
{
    return text.size() >= width ? text : text + QByteArray(width - text.size(), ' ');
}
inline QByteArray L(int width, const QString& text)
{
    return L(width, G(text));
}
// "%Ns"
inline QByteArray R(int width, const QByteArray& text)
{
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}
inline QByteArray R(int width, const QString& text)
{
    return R(width, G(text));
}
// "%W.2f" (width 0: "%.2f")
inline QByteArray F(int width, double value)
{
    return R(width, QByteArray::number(value, 'f', 2));
}
// A first field under a left margin: "%-Ns", then right-aligned in margin + N.
inline QByteArray ML(int margin, int width, const QString& text)
{
    return R(margin + width, L(width, text));
}
inline QByteArray MR(int margin, int width, const QString& text)
{
    return R(margin + width, R(width, text));
}

// A field of the current row, trimmed; "" on an empty result.
inline QString T(Query& q, const QString& name)
{
    return q.IsEmpty() ? QString() : TrimText(q.FieldByName(name).AsString());
}
// A number field of the current row; 0 on an empty result.
inline double D(Query& q, const QString& name)
{
    return q.IsEmpty() ? 0.0 : q.FieldByName(name).AsFloat();
}

} // namespace slip
