#pragma once
// Fields of the text slips, on GBK bytes: a Chinese character takes two columns. A field alone is printed
// whole; a column of a Row that its text would overflow goes on under itself (see Row).

#include "Database.h"
#include "GbkText.h"
#include "uTextRules.h"

#include <QByteArray>
#include <QList>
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

// The text in pieces of at most width bytes, never splitting a double-byte character; a piece ends after its
// last '/' or blank when it has one, so that a name and its packing part where they meet.
inline QList<QByteArray> Pieces(const QByteArray& text, int width)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        qsizetype lastBreak = -1;
        while (end < text.size()) {
            const qsizetype step = static_cast<unsigned char>(text[end]) >= 0x81 && end + 1 < text.size() ? 2 : 1;
            if (end + step - start > width && end > start)
                break;
            end += step;
            if (text[end - 1] == '/' || text[end - 1] == ' ')
                lastBreak = end;
        }
        if (end < text.size() && lastBreak > start)
            end = lastBreak;
        pieces << text.mid(start, end - start);
        start = end;
    }
    if (pieces.isEmpty())
        pieces << QByteArray();
    return pieces;
}

// One row of a slip: columns side by side after a left margin, each text whole. A text that fills or
// overflows its column is kept apart from the next one by a blank where they would touch, so no text runs
// into its neighbour. A row of a table (Wrapping) keeps its columns under their headings instead: a text
// wider than its column (not one that just fills it) takes the leading blanks of a right-aligned neighbour when they
// hold it with a blank to spare, else it goes on under itself on the next lines with a blank before the next column; a
// number and the last column, which has nothing beside it, are printed whole. A row whose texts fit is one line, the
// same as its fields joined.
class Row
{
public:
    explicit Row(int margin = 0)
        : margin_(margin)
    { }
    Row& Wrapping()
    {
        wrap_ = true;
        return *this;
    }
    // "%-Ns"
    Row& L(int width, const QString& text) { return Add(width, G(text), false); }
    Row& L(int width, const QByteArray& text) { return Add(width, text, false); }
    // "%Ns"
    Row& R(int width, const QString& text) { return Add(width, G(text), true); }
    Row& R(int width, const QByteArray& text) { return Add(width, text, true); }
    // "%W.2f"
    Row& F(int width, double value) { return Add(width, QByteArray::number(value, 'f', 2), true); }
    // Fixed text between columns (blanks), a column of its own width.
    Row& Gap(const QByteArray& text)
    {
        Add(int(text.size()), text, false);
        columns_.last().fixed = true;
        return *this;
    }

    QList<QByteArray> Lines() const
    {
        QList<int> widths;
        for (const Column& c : columns_)
            widths << c.width;
        QList<QList<QByteArray>> pieces;
        qsizetype count = 1;
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            const Column& c = columns_[i];
            const bool last = i + 1 == columns_.size();
            if (!wrap_ || last || c.right || c.fixed || c.text.size() <= widths[i]) {
                pieces << QList<QByteArray> {c.text};
                continue;
            }
            const Column& next = columns_[i + 1];
            const qsizetype over = c.text.size() + 1 - widths[i];
            if (next.right && next.width - next.text.size() >= over) {
                widths[i] += int(over);
                widths[i + 1] -= int(over);
                pieces << QList<QByteArray> {c.text};
                continue;
            }
            pieces << Pieces(c.text, qMax(1, widths[i] - 1));
            count = qMax(count, pieces.last().size());
        }
        QList<QByteArray> lines;
        for (qsizetype line = 0; line < count; ++line) {
            QByteArray bytes(margin_, ' ');
            for (qsizetype i = 0; i < columns_.size(); ++i) {
                const QByteArray piece = pieces[i].value(line);
                const QByteArray pad(qMax<qsizetype>(0, widths[i] - piece.size()), ' ');
                const QByteArray cell = columns_[i].right ? pad + piece : piece + pad;
                if (i > 0 && !bytes.isEmpty() && !bytes.endsWith(' ') && !cell.isEmpty() && !cell.startsWith(' '))
                    bytes += ' ';
                bytes += cell;
            }
            // A continuation line ends with its last text.
            if (line > 0) {
                while (bytes.endsWith(' '))
                    bytes.chop(1);
            }
            lines << bytes;
        }
        return lines;
    }

private:
    struct Column
    {
        int width;
        QByteArray text;
        bool right;
        bool fixed = false;
    };
    Row& Add(int width, const QByteArray& text, bool right)
    {
        columns_.append({width, text, right, false});
        return *this;
    }
    int margin_;
    bool wrap_ = false;
    QList<Column> columns_;
};

// Writes a row's lines to anything with WriteLine(QByteArray); answers how many lines it wrote.
template <typename Out> int WriteRow(Out& out, const Row& row)
{
    const QList<QByteArray> lines = row.Lines();
    for (const QByteArray& line : lines)
        out.WriteLine(line);
    return int(lines.size());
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
