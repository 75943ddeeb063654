/*
 * Keeps a sheet of cell texts, formats, merges and sizes in memory, reads and writes it as files,
 * shows it in a table view and prints it. Cells are stored sparsely under a key made of row and
 * column, both counted from 1, and numbers stay texts until they are displayed or saved.
 * SaveToFile and LoadFromFile choose the format by the file's suffix, and the loaders fill the
 * book through its ordinary setters. SheetModel reads the book live for TSheetView, but spans and
 * sizes are copied into the view by Refresh, which has to run after they change.
 */
#include "SheetBook.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>
#include <QXmlStreamReader>
#include <algorithm>
#include <climits>
#include <cmath>
#include <xlsxwriter.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

SheetBook::SheetBook(QObject* parent)
    : QObject(parent)
{ }

// Empties the contents and the layout but leaves DefaultFont and ShowGridLines as they are.
// Listeners hear one Changed, after everything is reset.
void SheetBook::Clear()
{
    texts_.clear();
    formats_.clear();
    merges_.clear();
    colWidths_.clear();
    rowHeights_.clear();
    maxRow_ = maxCol_ = 0;
    FrozenRows = PrintTitleRows = 0;
    PrintArea = {0, 0, 0, 0};
    Q_EMIT Changed();
}

// The extent only grows here. Removing the text in the last row lowers LastRow() but not maxRow_,
// so the savers still write that row.
void SheetBook::Touch(int row, int col)
{
    maxRow_ = std::max(maxRow_, row);
    maxCol_ = std::max(maxCol_, col);
}

QString SheetBook::Text(int row, int col) const
{
    return texts_.value(Key(row, col));
}

// A row or column below 1 is ignored. An empty text removes the entry, which keeps the map sparse
// and lets LastRow and LastCol count filled cells only; the cell's format stays.
void SheetBook::SetText(int row, int col, const QString& text)
{
    if (row < 1 || col < 1) {
        return;
    }
    if (text.isEmpty()) {
        texts_.remove(Key(row, col));
    } else {
        texts_.insert(Key(row, col), text);
        Touch(row, col);
    }
    Q_EMIT Changed();
}

SheetFormat SheetBook::Format(int row, int col) const
{
    const auto it = formats_.constFind(Key(row, col));
    if (it != formats_.constEnd()) {
        return *it;
    }
    // A cell without a format of its own takes DefaultFont at the moment of asking, so a later
    // change of that font shows in all such cells. The result is a copy: a change to it counts
    // only once given to SetFormat.
    SheetFormat f;
    f.font = DefaultFont;
    return f;
}

void SheetBook::SetFormat(int row, int col, const SheetFormat& format)
{
    if (row < 1 || col < 1) {
        return;
    }
    formats_.insert(Key(row, col), format);
    Q_EMIT Changed();
}

void SheetBook::SetInnerBorders(const SheetRange& range, SheetLine line)
{
    // A line goes on all four sides of a cell, so the rim of the range gets it too. A SetOutline
    // called afterwards can give the rim another line.
    EditFormat(range, [line](SheetFormat& f) { f.left = f.right = f.top = f.bottom = line; });
}

void SheetBook::SetOutline(const SheetRange& range, SheetLine line, QRgb color)
{
    for (int r = range.row1; r <= range.row2; ++r) {
        for (int c = range.col1; c <= range.col2; ++c) {
            // Cells inside the rim are passed over: of the nine cells B2:D4 only C3 is left alone.
            // A corner gets two sides, and a range of one cell gets all four.
            if (r != range.row1 && r != range.row2 && c != range.col1 && c != range.col2) {
                continue;
            }
            SheetFormat f = Format(r, c);
            if (r == range.row1) {
                f.top = line;
            }
            if (r == range.row2) {
                f.bottom = line;
            }
            if (c == range.col1) {
                f.left = line;
            }
            if (c == range.col2) {
                f.right = line;
            }
            // A cell has one colour for all its borders, so the inner sides of a rim cell change
            // colour as well.
            f.borderColor = color;
            SetFormat(r, c, f);
        }
    }
}

void SheetBook::Merge(const SheetRange& range)
{
    // A single cell is no merge; asking for one also leaves an existing merge over that cell in
    // place.
    if (!range.IsValid() || (range.row1 == range.row2 && range.col1 == range.col2)) {
        return;
    }
    // A new merge replaces the ones it overlaps.
    merges_.removeIf([&range](const SheetRange& m) {
        // Two ranges are apart when one lies wholly above, below, left or right of the other;
        // everything else overlaps. A merge of A1:B2 goes when B2:C3 is merged, because both hold
        // B2.
        return !(m.row2 < range.row1 || m.row1 > range.row2 || m.col2 < range.col1 || m.col1 > range.col2);
    });
    merges_ << range;
    // The merge counts as used area even where its cells are empty, so the savers reach its last
    // row and column. Texts in the covered cells stay in the book.
    Touch(range.row2, range.col2);
    Q_EMIT Changed();
}

// Gives a range of zeros when the cell is in no merge; callers test it with IsValid(). Merge
// removes overlapping ranges, so at most one can match.
SheetRange SheetBook::MergeAt(int row, int col) const
{
    for (const SheetRange& m : merges_) {
        if (m.Contains(row, col)) {
            return m;
        }
    }
    return {0, 0, 0, 0};
}

int SheetBook::ColWidth(int col) const
{
    return colWidths_.value(col, 2560); // ten characters
}

// Widths are in 1/256 of a character. Zero hides the column in a saved workbook and leaves it out
// in print; negative widths become zero.
void SheetBook::SetColWidth(int col, int width)
{
    if (col >= 1) {
        colWidths_.insert(col, std::max(0, width));
        Q_EMIT Changed();
    }
}

int SheetBook::RowHeight(int row) const
{
    // Heights are in twips, 1/20 of a point: 300 is 15 points, or 20 pixels at 96 dots per inch.
    return rowHeights_.value(row, 300);
}

void SheetBook::SetRowHeight(int row, int height)
{
    if (row >= 1) {
        rowHeights_.insert(row, std::max(0, height));
        Q_EMIT Changed();
    }
}

// Goes through all the texts at each call, so loops should fetch the result once beforehand, as
// the savers do.
int SheetBook::LastRow() const
{
    int last = 0;
    for (auto it = texts_.constBegin(); it != texts_.constEnd(); ++it) {
        // The upper 32 bits of a key are the row and the lower 32 the column. Key() has to keep
        // this layout for LastRow and LastCol to work.
        last = std::max(last, int(it.key() >> 32));
    }
    return last;
}

int SheetBook::LastCol() const
{
    int last = 0;
    for (auto it = texts_.constBegin(); it != texts_.constEnd(); ++it) {
        // The cast to 32 bits cuts the row off and leaves the column.
        last = std::max(last, int(quint32(it.key())));
    }
    return last;
}

namespace {

// Reads "1,234.50" as 1234.5. Commas are dropped wherever they stand, so "1,2" is 12, while a text
// with a sign such as "5%" is no number.
bool ParseNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.remove(u',');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

// Lets a caller report the reason and return false in one statement; error may be null when nobody
// wants the text.
bool Fail(QString* error, const QString& why)
{
    if (error) {
        *error = why;
    }
    return false;
}

} // namespace

// The text as the number format shows it. A text that is not a number comes back unchanged,
// whatever the format.
QString SheetBook::DisplayText(int row, int col) const
{
    const QString text = Text(row, col);
    const SheetFormat f = Format(row, col);
    double v = 0;
    if (f.number == SheetNumberFormat::General || !ParseNumber(text, v)) {
        return text;
    }
    const QLocale c = QLocale::c();
    switch (f.number) {
    case SheetNumberFormat::Currency:
        // The minus goes before the currency sign, so the amount is formatted without it: -12.5
        // gives "-¥12.50".
        return (v < 0 ? u"-¥"_s : u"¥"_s) + c.toString(std::fabs(v), 'f', 2);
    case SheetNumberFormat::Percent:
        // The stored value is a fraction, rounded to whole percents: 0.256 gives 25.6 and shows as
        // "26%".
        return QString::number(std::round(v * 100)) + u'%';
    case SheetNumberFormat::Fixed:
        return c.toString(v, 'f', 2);
    case SheetNumberFormat::General:
        break;
    }
    return text;
}

// The suffix is compared without regard to case. Any suffix not named here, or none, is written as
// an xlsx workbook under the name given. CSV, text and XML get the raw texts, HTML the displayed
// ones.
bool SheetBook::SaveToFile(const QString& fileName, QString* error) const
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"csv") {
        return SaveCsv(fileName, error);
    }
    if (suffix == u"txt") {
        return SaveDelimited(fileName, u'\t', error);
    }
    if (suffix == u"html" || suffix == u"htm") {
        return SaveHtml(fileName, error);
    }
    if (suffix == u"xml") {
        return SaveXml(fileName, error);
    }
    return SaveXlsx(fileName, error);
}

namespace {

uint8_t XlsxLine(SheetLine line)
{
    switch (line) {
    case SheetLine::None:
        return LXW_BORDER_NONE;
    case SheetLine::Thin:
        return LXW_BORDER_THIN;
    case SheetLine::Medium:
        return LXW_BORDER_MEDIUM;
    case SheetLine::Dashed:
        return LXW_BORDER_DASHED;
    case SheetLine::Dotted:
        return LXW_BORDER_DOTTED;
    case SheetLine::Thick:
        return LXW_BORDER_THICK;
    case SheetLine::Double:
        return LXW_BORDER_DOUBLE;
    }
    return LXW_BORDER_NONE;
}

lxw_color_t XlsxColor(QRgb rgb)
{
    // QRgb carries its opacity in the top byte, while the workbook library expects plain RGB:
    // 0xFFFF0000 becomes 0xFF0000.
    return lxw_color_t(rgb & 0xFFFFFF);
}

// Two formats with the same key share one workbook format. Whatever XlsxFormat reads has to be
// part of the key, or cells that differ only in that field would come out alike.
QString FormatKey(const SheetFormat& f)
{
    QStringList parts {QString::number(int(f.hAlign)), QString::number(int(f.vAlign)), QString::number(int(f.wrap)),
        f.font.name, QString::number(f.font.size), QString::number(int(f.font.bold)),
        QString::number(int(f.font.italic)), QString::number(int(f.font.underline)),
        QString::number(int(f.font.strikeOut)), QString::number(int(f.number)), QString::number(int(f.left)),
        QString::number(int(f.right)), QString::number(int(f.top)), QString::number(int(f.bottom)),
        QString::number(f.borderColor), QString::number(int(f.solidFill)), QString::number(f.fillColor)};
    return parts.join(u'|');
}

// Makes one workbook format for each distinct cell format and hands it out again on later calls.
// The workbook owns the formats, so a map of them must not be used with another workbook or after
// the closing.
lxw_format* XlsxFormat(lxw_workbook* wb, QHash<QString, lxw_format*>& made, const SheetFormat& f)
{
    const QString key = FormatKey(f);
    if (lxw_format* known = made.value(key)) {
        return known;
    }
    lxw_format* x = workbook_add_format(wb);
    const QByteArray name = f.font.name.toUtf8();
    format_set_font_name(x, name.constData());
    format_set_font_size(x, f.font.size);
    if (f.font.bold) {
        format_set_bold(x);
    }
    if (f.font.italic) {
        format_set_italic(x);
    }
    if (f.font.underline) {
        format_set_underline(x, LXW_UNDERLINE_SINGLE);
    }
    if (f.font.strikeOut) {
        format_set_font_strikeout(x);
    }
    // General sets nothing, which leaves the spreadsheet program to align texts and numbers in its
    // own way.
    switch (f.hAlign) {
    case SheetHAlign::Left:
        format_set_align(x, LXW_ALIGN_LEFT);
        break;
    case SheetHAlign::Center:
        format_set_align(x, LXW_ALIGN_CENTER);
        break;
    case SheetHAlign::Right:
        format_set_align(x, LXW_ALIGN_RIGHT);
        break;
    case SheetHAlign::General:
        break;
    }
    // The library keeps horizontal and vertical alignment apart, though one function sets both, so
    // this call does not undo the one above.
    format_set_align(x,
        f.vAlign == SheetVAlign::Top          ? LXW_ALIGN_VERTICAL_TOP
            : f.vAlign == SheetVAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                              : LXW_ALIGN_VERTICAL_BOTTOM);
    if (f.wrap) {
        format_set_text_wrap(x);
    }
    switch (f.number) {
    case SheetNumberFormat::Currency:
        // The quotes make the currency sign literal text within the number format.
        format_set_num_format(x, "\"¥\"#,##0.00");
        break;
    case SheetNumberFormat::Percent:
        format_set_num_format(x, "0%");
        break;
    case SheetNumberFormat::Fixed:
        format_set_num_format(x, "#,##0.00");
        break;
    case SheetNumberFormat::General:
        break;
    }
    format_set_left(x, XlsxLine(f.left));
    format_set_right(x, XlsxLine(f.right));
    format_set_top(x, XlsxLine(f.top));
    format_set_bottom(x, XlsxLine(f.bottom));
    // A colour is given only when there is a line to colour.
    if (f.left != SheetLine::None || f.right != SheetLine::None || f.top != SheetLine::None
        || f.bottom != SheetLine::None) {
        format_set_border_color(x, XlsxColor(f.borderColor));
    }
    if (f.solidFill) {
        format_set_pattern(x, LXW_PATTERN_SOLID);
        format_set_bg_color(x, XlsxColor(f.fillColor));
    }
    made.insert(key, x);
    return x;
}

} // namespace

// Fills a workbook in memory and writes it when it is closed. The book counts rows and columns
// from 1 and the library from 0, hence the - 1 at each cell and range.
bool SheetBook::SaveXlsx(const QString& fileName, QString* error) const
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        return Fail(error, u"不能创建文件"_s);
    }
    // Without a name the library gives the sheet its default one.
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    QHash<QString, lxw_format*> made;
    // Both bounds count: the touched extent takes in merges and emptied cells, the last filled row
    // or column the texts.
    const int rows = std::max(maxRow_, LastRow());
    const int cols = std::max(maxCol_, LastCol());
    for (auto it = colWidths_.constBegin(); it != colWidths_.constEnd(); ++it) {
        const lxw_col_t c = lxw_col_t(it.key() - 1);
        if (it.value() == 0) {
            // The first field hides the column; the other two, outline level and collapsed state,
            // stay off.
            lxw_row_col_options hidden {1, 0, 0};
            worksheet_set_column_opt(ws, c, c, 0, nullptr, &hidden);
        } else {
            // The file counts widths in characters: 2560 becomes 10.
            worksheet_set_column(ws, c, c, it.value() / 256.0, nullptr);
        }
    }
    for (auto it = rowHeights_.constBegin(); it != rowHeights_.constEnd(); ++it) {
        // The file counts heights in points: 300 twips become 15.
        worksheet_set_row(ws, lxw_row_t(it.key() - 1), it.value() / 20.0, nullptr);
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const auto key = Key(r, c);
            const bool formatted = formats_.contains(key);
            const QString text = texts_.value(key);
            // A cell with a format but no text is still written, as a blank, or its fill and
            // borders would be lost.
            if (text.isEmpty() && !formatted) {
                continue;
            }
            const SheetFormat f = Format(r, c);
            lxw_format* x = XlsxFormat(wb, made, f);
            double number = 0;
            if (text.isEmpty()) {
                worksheet_write_blank(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), x);
            } else if (f.number != SheetNumberFormat::General && ParseNumber(text, number)) {
                // Only a number format turns a text into a number: codes such as "0012" stay as typed.
                worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), number, x);
            } else {
                const QByteArray utf8 = text.toUtf8();
                worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), utf8.constData(), x);
            }
        }
    }
    // Merges come after the cells, because merging writes the range anew: the first cell's text at
    // the top left and blanks in its format over the rest. Texts of covered cells therefore do not
    // reach the file.
    for (const SheetRange& m : merges_) {
        const QByteArray utf8 = Text(m.row1, m.col1).toUtf8();
        worksheet_merge_range(ws, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1), lxw_row_t(m.row2 - 1),
            lxw_col_t(m.col2 - 1), utf8.constData(), XlsxFormat(wb, made, Format(m.row1, m.col1)));
    }
    if (FrozenRows > 0) {
        // The first FrozenRows rows stay in view while scrolling; column 0 means that no column is
        // frozen.
        worksheet_freeze_panes(ws, lxw_row_t(FrozenRows), 0);
    }
    if (PrintTitleRows > 0) {
        // First and last row are both included and count from 0: two title rows are rows 0 to 1.
        worksheet_repeat_rows(ws, 0, lxw_row_t(PrintTitleRows - 1));
    }
    if (PrintArea.IsValid()) {
        worksheet_print_area(ws, lxw_row_t(PrintArea.row1 - 1), lxw_col_t(PrintArea.col1 - 1),
            lxw_row_t(PrintArea.row2 - 1), lxw_col_t(PrintArea.col2 - 1));
    }
    if (!ShowGridLines) {
        worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    }
    // Closing writes the file and frees the workbook with its formats, so a path that cannot be
    // written shows up here. Neither wb nor ws may be used afterwards.
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        return Fail(error, QString::fromUtf8(lxw_strerror(result)));
    }
    return true;
}

bool SheetBook::SaveCsv(const QString& fileName, QString* error) const
{
    return SaveDelimited(fileName, u',', error);
}

// Writes raw texts, one line a row, each with the same number of fields. The lines go to a
// temporary file that takes the place of the old one at commit, so a failed save leaves the old
// file as it was.
bool SheetBook::SaveDelimited(const QString& fileName, QChar separator, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return Fail(error, file.errorString());
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const int rows = std::max(maxRow_, LastRow());
    const int cols = std::max(maxCol_, LastCol());
    for (int r = 1; r <= rows; ++r) {
        QStringList line;
        for (int c = 1; c <= cols; ++c) {
            QString t = Text(r, c);
            if (separator == u',') {
                // Only a field that would break the line apart is quoted, with its own quotes
                // doubled: a"b,c becomes "a""b,c".
                if (t.contains(u',') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r')) {
                    t = u'"' + t.replace(u"\""_s, u"\"\""_s) + u'"';
                }
            } else {
                // The tab-separated form has no quoting, so tabs and line breaks inside a text
                // become blanks to keep rows and columns in place.
                t.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            }
            line << t;
        }
        out << line.join(separator) << "\r\n";
    }
    // The stream has a buffer of its own; without the flush, its last part would miss the commit.
    out.flush();
    if (!file.commit()) {
        return Fail(error, file.errorString());
    }
    return true;
}

// Writes the texts as displayed, with merges as spanning cells; fonts, colours, borders and sizes
// are left out. The old file is replaced only at commit.
bool SheetBook::SaveHtml(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return Fail(error, file.errorString());
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n";
    const int rows = std::max(maxRow_, LastRow());
    const int cols = std::max(maxCol_, LastCol());
    for (int r = 1; r <= rows; ++r) {
        out << "<tr>";
        for (int c = 1; c <= cols; ++c) {
            const SheetRange m = MergeAt(r, c);
            // The span of a merge's first cell already takes the place of the covered ones. A cell
            // written for them too would push the rest of the row to the right.
            if (m.IsValid() && (m.row1 != r || m.col1 != c)) {
                continue;
            }
            out << "<td";
            if (m.IsValid()) {
                // A merge of A1:C2 becomes rowspan 2 and colspan 3.
                out << " rowspan=\"" << (m.row2 - m.row1 + 1) << "\" colspan=\"" << (m.col2 - m.col1 + 1) << "\"";
            }
            out << ">" << DisplayText(r, c).toHtmlEscaped() << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n</body></html>\n";
    out.flush();
    if (!file.commit()) {
        return Fail(error, file.errorString());
    }
    return true;
}

// A plain layout of rows and cells holding the raw texts; formats, merges and sizes are not
// written. Empty cells are, so that a cell's place in its row still gives its column. LoadFromFile
// does not read this form back.
bool SheetBook::SaveXml(const QString& fileName, QString* error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return Fail(error, file.errorString());
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Table>\n";
    const int rows = std::max(maxRow_, LastRow());
    const int cols = std::max(maxCol_, LastCol());
    for (int r = 1; r <= rows; ++r) {
        out << "  <Row>";
        for (int c = 1; c <= cols; ++c) {
            // The escaping covers <, >, & and the double quote, which is enough for text within an
            // element.
            out << "<Cell>" << Text(r, c).toHtmlEscaped() << "</Cell>";
        }
        out << "</Row>\n";
    }
    out << "</Table>\n";
    out.flush();
    if (!file.commit()) {
        return Fail(error, file.errorString());
    }
    return true;
}

// Reads CSV and xlsx; other suffixes are refused and the book stays as it was.
bool SheetBook::LoadFromFile(const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"csv") {
        return LoadCsv(fileName, error);
    }
    if (suffix == u"xlsx") {
        return LoadXlsx(fileName, error);
    }
    return Fail(error, u"不支持的文件类型：."_s + suffix);
}

// Reads character by character, with quoted telling whether commas and line breaks belong to the
// cell. The line "a""b",c gives a"b in column 1 and c in column 2.
bool SheetBook::LoadCsv(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(error, file.errorString());
    }
    const QString all = QString::fromUtf8(file.readAll());
    // Cleared only once the file has been opened and read, so one that cannot be opened leaves the
    // book untouched.
    Clear();
    int row = 1, col = 1;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar ch = all.at(i);
        if (quoted) {
            // Inside quotes, two in a row stand for one; the second is skipped so that it does not
            // end the quoted part.
            if (ch == u'"' && i + 1 < all.size() && all.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == u'"') {
            // A quote opens a quoted part in the middle of a cell too: ab"c,d" reads as abc,d.
            quoted = true;
        } else if (ch == u',') {
            // Empty cells go through SetText as well, which stores nothing for them; the column
            // still moves on.
            SetText(row, col++, cell);
            cell.clear();
        } else if (ch == u'\n' || ch == u'\r') {
            // CR LF counts as one line break, a lone CR or LF as one each. Taking the pair as two
            // would leave an empty row after every line.
            if (ch == u'\r' && i + 1 < all.size() && all.at(i + 1) == u'\n') {
                ++i;
            }
            SetText(row, col, cell);
            cell.clear();
            ++row;
            col = 1;
        } else {
            cell += ch;
        }
    }
    // The last cell of a file that does not end in a line break.
    if (!cell.isEmpty()) {
        SetText(row, col, cell);
    }
    return true;
}

namespace {

// The entries of a zip archive by name, inflated; enough for the parts of a workbook.
bool ReadZip(const QByteArray& zip, QHash<QString, QByteArray>& entries)
{
    // Zip numbers are little-endian. The bytes are read as unsigned, or one above 127 would spread
    // its sign over the upper bits. Neither helper checks the bounds: the caller does so before
    // reading a record.
    auto u16 = [&zip](qsizetype at) { return quint16(uchar(zip[at]) | (uchar(zip[at + 1]) << 8)); };
    auto u32 = [&zip, &u16](qsizetype at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
    // The directory's end record stands at the end of the archive, so the search runs backwards.
    // It has a fixed part of 22 bytes, which must fit in the data.
    qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) {
        return false;
    }
    const int count = u16(end + 10);
    // The directory is followed from here, entry by entry; each gives the sizes and the place of
    // its data.
    qsizetype at = u32(end + 16);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || u32(at) != 0x02014b50) {
            return false;
        }
        const int method = u16(at + 10);
        const quint32 compressed = u32(at + 20), size = u32(at + 24);
        const int nameLength = u16(at + 28), extra = u16(at + 30), comment = u16(at + 32);
        const qsizetype local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The fixed 46 bytes are followed by three fields of varying length; past them the next
        // directory entry starts.
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || u32(local) != 0x04034b50) {
            return false;
        }
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the start of the data is worked out from these.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        // The packed data must lie within the archive, and an entry may claim 64 MiB unpacked at
        // most. This is checked before a buffer of the claimed size is made.
        if (data + qsizetype(compressed) > zip.size() || size > (64u << 20)) {
            return false;
        }
        // Method 0 is stored data and method 8 deflate. Entries packed in another way are left out
        // without failing the archive; the caller sees whether a part it needs is there.
        if (method == 0) {
            entries.insert(name, zip.mid(data, compressed));
            continue;
        }
        if (method != 8) {
            continue;
        }
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        z_stream s {};
        // Negative window bits select raw deflate data, as zip stores it, without the zlib header
        // and checksum.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
            return false;
        }
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        s.avail_in = compressed;
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = size;
        // All input and the whole output buffer are given at once, so a sound entry ends in this
        // one call. Any result but the stream's end means damaged data or a wrong size.
        const int rc = inflate(&s, Z_FINISH);
        // Called before the result is looked at, so that zlib's memory is freed on failure too.
        inflateEnd(&s);
        if (rc != Z_STREAM_END) {
            return false;
        }
        entries.insert(name, out);
    }
    return true;
}

// "C12" as row 12, column 3.
bool CellRef(QStringView ref, int& row, int& col)
{
    col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters count in base 26 with A as 1: "AB7" gives 1 * 26 + 2 = 28, so column 28, row 7.
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    // A reference without letters, without a number or with row 0 is refused. So is "$A$1", since
    // the reading of letters stops at the first sign.
    return ok && col > 0 && row > 0;
}

} // namespace

// Reads texts, merges, column widths and row heights from the part sheet1.xml; cell formats are
// not taken over. Texts that cells share are collected first, because the cells name them by
// number only.
bool SheetBook::LoadXlsx(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return Fail(error, file.errorString());
    }
    QHash<QString, QByteArray> parts;
    // A file that is no workbook is refused before Clear, so the book keeps its contents.
    if (!ReadZip(file.readAll(), parts) || !parts.contains(u"xl/worksheets/sheet1.xml"_s)) {
        return Fail(error, u"不是可以读取的工作簿文件"_s);
    }
    QStringList shared;
    {
        // The part may be absent when no cell shares a text; the list then stays empty.
        QXmlStreamReader xml(parts.value(u"xl/sharedStrings.xml"_s));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == u"t" && inSi) {
                // A text with mixed fonts comes in several pieces within one entry, "Ab" and "c"
                // for example, and they are joined to "Abc".
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                // Empty entries are added too, since a cell refers to a text by its position in
                // the list.
                shared << current;
                inSi = false;
            }
        }
    }
    Clear();
    QXmlStreamReader xml(parts.value(u"xl/worksheets/sheet1.xml"_s));
    int row = 0, col = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const auto a = xml.attributes();
        if (xml.name() == u"col") {
            const int first = a.value(u"min"_s).toInt(), last = a.value(u"max"_s).toInt();
            // From characters back to 1/256 of one, the reverse of SaveXlsx: 10 becomes 2560.
            const int width = qRound(a.value(u"width"_s).toDouble() * 256);
            // One element can cover a whole run of columns, up to the sheet's last. At most 256 of
            // a run are taken, so that such an element does not fill the width table.
            for (int c = first; c <= last && c - first < 256; ++c) {
                SetColWidth(c, a.value(u"hidden"_s) == u"1" ? 0 : width);
            }
        } else if (xml.name() == u"row") {
            if (a.hasAttribute(u"ht"_s)) {
                // From points back to twips: 15 becomes 300.
                SetRowHeight(a.value(u"r"_s).toInt(), qRound(a.value(u"ht"_s).toDouble() * 20));
            }
        } else if (xml.name() == u"c") {
            type = a.value(u"t"_s).toString();
            if (!CellRef(a.value(u"r"_s), row, col)) {
                // Row 0 marks a cell whose reference could not be read; the value that follows is
                // then passed over instead of landing in the cell before.
                row = col = 0;
            }
        } else if ((xml.name() == u"v" || xml.name() == u"t") && row > 0) {
            const QString v = xml.readElementText();
            // For type "s" the value is a position in the shared texts; an unknown position gives
            // an empty text. Other values are taken as written, and of a formula the stored
            // result.
            SetText(row, col, type == u"s" ? shared.value(v.toInt()) : v);
        } else if (xml.name() == u"mergeCell") {
            const QStringList ends = a.value(u"ref"_s).toString().split(u':');
            SheetRange m;
            // "A1:C2" gives the two corners; an entry without exactly two readable ones is
            // ignored.
            if (ends.size() == 2 && CellRef(ends[0], m.row1, m.col1) && CellRef(ends[1], m.row2, m.col2)) {
                Merge(m);
            }
        }
    }
    // Broken XML is noticed only after the cells before it have been stored, so the book then
    // holds the part read so far.
    if (xml.hasError()) {
        return Fail(error, xml.errorString());
    }
    return true;
}

// The view

class SheetModel : public QAbstractTableModel
{
public:
    // Shows the book as a table without copying it: each request goes to the book, with rows and
    // columns moved from Qt's 0 to the book's 1.
    SheetModel(SheetBook* book, QObject* parent)
        : QAbstractTableModel(parent)
        , book_(book)
    { }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Twenty spare rows below the used ones (and five spare columns) leave room to select past
        // the end. A valid parent has no rows, since cells of a table have no children.
        return parent.isValid() ? 0 : std::max({book_->MaxRow(), book_->LastRow(), 1}) + 20;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max({book_->MaxCol(), book_->LastCol(), 1}) + 5;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int r = index.row() + 1, c = index.column() + 1;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return book_->DisplayText(r, c);
        case Qt::FontRole: {
            const SheetFormat f = book_->Format(r, c);
            QFont font(f.font.name);
            // Qt accepts only point sizes above zero, and a small view scale could make the font
            // unreadable: size 8 at 10 percent would be 0.8 and is raised to 1.
            font.setPointSizeF(std::max(1.0, f.font.size * scale_ / 100.0));
            font.setBold(f.font.bold);
            font.setItalic(f.font.italic);
            font.setUnderline(f.font.underline);
            font.setStrikeOut(f.font.strikeOut);
            return font;
        }
        case Qt::TextAlignmentRole: {
            const SheetFormat f = book_->Format(r, c);
            // General alignment shows at the left, for numbers too.
            int h = f.hAlign == SheetHAlign::Left ? Qt::AlignLeft
                : f.hAlign == SheetHAlign::Center ? Qt::AlignHCenter
                : f.hAlign == SheetHAlign::Right  ? Qt::AlignRight
                                                  : Qt::AlignLeft;
            const int v = f.vAlign == SheetVAlign::Top ? Qt::AlignTop
                : f.vAlign == SheetVAlign::Center      ? Qt::AlignVCenter
                                                       : Qt::AlignBottom;
            return h | v;
        }
        case Qt::BackgroundRole: {
            const SheetFormat f = book_->Format(r, c);
            // An empty value leaves the cell to the view's own background.
            return f.solidFill ? QVariant(QColor(f.fillColor)) : QVariant();
        }
        default:
            return {};
        }
    }
    // Makes the view read everything again, at the new scale. The reset drops the view's
    // selection, which TSheetView::Refresh saves and restores around it.
    void Reset(int scale)
    {
        scale_ = scale;
        beginResetModel();
        endResetModel();
    }

private:
    SheetBook* book_;
    int scale_ = 100;
};

// The model belongs to the view as its child; the book is only pointed to and has to outlive the
// view's use of it. The last step sets the first spans and sizes.
TSheetView::TSheetView(SheetBook* book, QWidget* parent, const QString& name)
    : QTableView(parent)
    , book_(book)
    , model_(new SheetModel(book, this))
{
    setObjectName(name);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setWordWrap(true);
    Refresh();
}

// Percent, held between 10 and 400. Refresh then applies it to fonts, widths and heights together.
void TSheetView::SetViewScale(int percent)
{
    scale_ = std::clamp(percent, 10, 400);
    Refresh();
}

void TSheetView::Refresh()
{
    // A reset model forgets the selection the format tools work on.
    const bool selected = selectionModel()->hasSelection();
    // Read before the reset, which would leave nothing to read.
    const SheetRange keep = Selection();
    model_->Reset(scale_);
    // Spans of merges that have since been removed would otherwise stay in the view.
    clearSpans();
    for (const SheetRange& m : book_->Merges()) {
        // The view takes a start counted from 0 and a number of rows and columns: B2:C4 becomes 1,
        // 1, 3, 2.
        setSpan(m.row1 - 1, m.col1 - 1, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
    }
    const double f = scale_ / 100.0;
    // Covers the spare columns as well. The default width of 2560 gives 70 pixels at 100 percent
    // and 35 at 50.
    for (int c = 1; c <= model_->columnCount(); ++c) {
        // 1/256 character of about 7 pixels.
        setColumnWidth(c - 1, int(book_->ColWidth(c) * 7.0 / 256.0 * f));
    }
    // The default height of 300 gives 20 pixels at 100 percent. A row of height 0 still keeps one
    // pixel.
    for (int r = 1; r <= model_->rowCount(); ++r) {
        // Twips to pixels at 96 dots per inch.
        setRowHeight(r - 1, std::max(1, int(book_->RowHeight(r) / 15.0 * f)));
    }
    setShowGrid(book_->ShowGridLines);
    // SelectRange is left out when nothing was selected, since Selection() then names just the
    // current cell, which would become selected.
    if (selected) {
        SelectRange(keep);
    }
}

// The smallest rectangle around the selected cells, counted from 1. Without a selection it is the
// current cell, and without that A1, so callers get a usable range in each case.
SheetRange TSheetView::Selection() const
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) {
        const QModelIndex cur = currentIndex();
        const int r = cur.isValid() ? cur.row() + 1 : 1, c = cur.isValid() ? cur.column() + 1 : 1;
        return {r, c, r, c};
    }
    // Starts inside out, so that the first cell sets all four bounds.
    SheetRange range {INT_MAX, INT_MAX, 0, 0};
    for (const QModelIndex& i : chosen) {
        range.row1 = std::min(range.row1, i.row() + 1);
        range.col1 = std::min(range.col1, i.column() + 1);
        range.row2 = std::max(range.row2, i.row() + 1);
        range.col2 = std::max(range.col2, i.column() + 1);
    }
    return range;
}

void TSheetView::SelectRange(const SheetRange& range)
{
    const QModelIndex tl = model_->index(range.row1 - 1, range.col1 - 1);
    const QModelIndex br = model_->index(range.row2 - 1, range.col2 - 1);
    // The current cell is set first because that changes the selection too; done last, it would
    // shrink the range to its first cell.
    setCurrentIndex(tl);
    selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
}

// Prints the print area, or the whole used sheet when none is set, breaking pages between rows.
// Returns false when the device cannot be painted on; columns beyond the page's width get no page
// of their own.
bool PrintSheet(const SheetBook& book, QPagedPaintDevice& device)
{
    QPainter p;
    if (!p.begin(&device)) {
        return false;
    }
    const SheetRange area = book.PrintArea.IsValid()
        ? book.PrintArea
        : SheetRange {1, 1, std::max(1, std::max(book.MaxRow(), book.LastRow())),
            std::max(1, std::max(book.MaxCol(), book.LastCol()))};
    // Device units per twip and per 1/256 character (a character of about 7 points).
    const double unit = device.logicalDpiY() / 1440.0;
    // At 1200 dots per inch the default height of 300 twips is 250 units, and the default width of
    // 2560 about 1167.
    const double colUnit = device.logicalDpiX() * 7.0 / 72.0 / 256.0;
    const double pageHeight = device.height();
    // Draws one row with its top at y and returns its height, which the caller adds to y. The
    // title rows repeated on later pages go through it too.
    auto drawRow = [&](int r, double y) {
        double x = 0;
        const double h = book.RowHeight(r) * unit;
        for (int c = area.col1; c <= area.col2; ++c) {
            const double w = book.ColWidth(c) * colUnit;
            const SheetRange m = book.MergeAt(r, c);
            // Hidden columns are left out, and so are cells covered by a merge: its first cell is
            // drawn over the whole area.
            if (w > 0 && (!m.IsValid() || (m.row1 == r && m.col1 == c))) {
                double mw = w, mh = h;
                if (m.IsValid()) {
                    // The size of a merge is the sum of its columns and rows, not just that of its
                    // first cell.
                    mw = 0;
                    for (int k = m.col1; k <= m.col2; ++k) {
                        mw += book.ColWidth(k) * colUnit;
                    }
                    mh = 0;
                    for (int k = m.row1; k <= m.row2; ++k) {
                        mh += book.RowHeight(k) * unit;
                    }
                }
                const SheetFormat f = book.Format(r, c);
                const QRectF cell(x, y, mw, mh);
                if (f.solidFill) {
                    p.fillRect(cell, QColor(f.fillColor));
                }
                QFont font(f.font.name);
                font.setPointSizeF(f.font.size);
                font.setBold(f.font.bold);
                font.setItalic(f.font.italic);
                p.setFont(font);
                p.setPen(Qt::black);
                const int h2 = f.hAlign == SheetHAlign::Center ? Qt::AlignHCenter
                    : f.hAlign == SheetHAlign::Right           ? Qt::AlignRight
                                                               : Qt::AlignLeft;
                const int v2 = f.vAlign == SheetVAlign::Top ? Qt::AlignTop
                    : f.vAlign == SheetVAlign::Center       ? Qt::AlignVCenter
                                                            : Qt::AlignBottom;
                // The text keeps a small distance from the borders. Words wrap only when the
                // format asks for it.
                p.drawText(
                    cell.adjusted(2, 1, -2, -1), h2 | v2 | (f.wrap ? Qt::TextWordWrap : 0), book.DisplayText(r, c));
                // Borders come after the fill and the text, so that neither paints over them.
                p.setPen(QColor(f.borderColor));
                if (f.top != SheetLine::None) {
                    p.drawLine(cell.topLeft(), cell.topRight());
                }
                if (f.bottom != SheetLine::None) {
                    p.drawLine(cell.bottomLeft(), cell.bottomRight());
                }
                if (f.left != SheetLine::None) {
                    p.drawLine(cell.topLeft(), cell.bottomLeft());
                }
                if (f.right != SheetLine::None) {
                    p.drawLine(cell.topRight(), cell.bottomRight());
                }
            }
            // Moves on past covered and hidden cells too, so that the following columns stay in
            // line with the other rows.
            x += w;
        }
        return h;
    };
    double y = 0;
    bool pageStart = true;
    for (int r = area.row1; r <= area.row2; ++r) {
        const double h = book.RowHeight(r) * unit;
        // A row that no longer fits starts a new page. The very first row is drawn without this
        // check, so that one taller than the page does not leave an empty page before it.
        if (!pageStart && y + h > pageHeight) {
            device.newPage();
            y = 0;
            // Title rows are repeated at the top of each later page. With t < r, a row that is
            // itself a title row is not drawn twice: when row 2 of two title rows starts a page,
            // only row 1 is repeated.
            for (int t = 1; t <= book.PrintTitleRows && t < r; ++t) {
                y += drawRow(t, y);
            }
        }
        y += drawRow(r, y);
        pageStart = false;
    }
    p.end();
    return true;
}
