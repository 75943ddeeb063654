/*
 * Writes a template run into a sheet as title lines, a header block and data rows. Titles are
 * collected between BeginTitles and EndTitles, which must come before WriteHeader because it
 * places the lines above the grid. WriteRow then appends rows, and EndRows formats the block and
 * adds the lines below the grid. A headerRow_ of 0 means no block is open; EndRows returns to that
 * state so that another grid can follow further down.
 */
#include "Unit_TplSheetCopy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// 0.1 mm to twips and to 1/256 character, as the sheet measures them.
constexpr double kRowScale = 5.63;
// A column 200 wide (20 mm) becomes 2766 units, about 10.8 characters.
constexpr double kColScale = 13.83;

SheetHAlign AlignOf(int code)
{
    // EndRows maps data columns differently: both agree on 0, 1 and 2, but any other code centres
    // a header and left-aligns data.
    return code == 0 ? SheetHAlign::Left : code == 1 ? SheetHAlign::Right : SheetHAlign::Center;
}

} // namespace

TTplSheetCopy::TTplSheetCopy(SheetBook& book)
    : book_(book)
{
    book_.SetMaxRow(1);
}

void TTplSheetCopy::BeginTitles()
{
    titles_.clear();
}

void TTplSheetCopy::AddExportTitle(const QString& text, int fontSize, bool bold, int top, int height)
{
    for (Ttitle& t : titles_) {
        // Compared with the line's first text, whose top, height and font stay: tops 100 and 115
        // share a line, while 125 starts a new one. Texts join in the order of the calls.
        if (std::abs(t.Top - top) <= 20) {
            t.Text += u"    "_s + text;
            return;
        }
    }
    titles_ << Ttitle {text, fontSize, quint8(bold ? 1 : 0), top, height, 0};
}

void TTplSheetCopy::EndTitles(const TPrintTemplate& tpl)
{
    const bool grids = !tpl.Grids.isEmpty();
    for (Ttitle& t : titles_) {
        // Only the first grid counts: with its top at 500, a line at 499 is above and one at 500
        // below.
        t.AboveGrid = grids && t.Top < tpl.Grids.first().Top ? 1 : 0;
    }
    // Sorting puts the lines above the grid first; the height step below and the bottom-up placing
    // in WriteHeader rely on it.
    std::stable_sort(titles_.begin(), titles_.end(), [](const Ttitle& a, const Ttitle& b) { return a.Top < b.Top; });
    if (!titles_.isEmpty() && titles_.first().AboveGrid) {
        // The first line also takes the blank space over it: top 150 and height 80 give 230, a row
        // of 1295 twips.
        titles_.first().Height += titles_.first().Top;
    }
    if (!grids) {
        // A template without a grid has only its title lines to copy.
        int row = book_.LastRow();
        for (const Ttitle& t : titles_) {
            WriteTitleRow(++row, t);
        }
        book_.SetMaxRow(row);
    }
}

int TTplSheetCopy::AboveGridCount() const
{
    return int(std::count_if(titles_.begin(), titles_.end(), [](const Ttitle& t) { return t.AboveGrid; }));
}

void TTplSheetCopy::WriteTitleRow(int row, const Ttitle& title)
{
    // The title spans the sheet's columns, so the column count has to be set before this is
    // called.
    const int cols = std::max(1, book_.MaxCol());
    book_.SetText(row, 1, title.Text);
    SheetFormat f;
    f.font.name = u"宋体"_s;
    f.font.size = title.FontSize;
    f.font.bold = title.Bold;
    f.wrap = true;
    f.vAlign = SheetVAlign::Center;
    f.hAlign = title.Bold ? SheetHAlign::Center : SheetHAlign::Left;
    for (int c = 1; c <= cols; ++c) {
        book_.SetFormat(row, c, f);
    }
    book_.Merge({row, 1, row, cols});
    book_.SetRowHeight(row, qRound(title.Height * kRowScale));
}

void TTplSheetCopy::WriteHeader(
    const TxxGrid& grid, const QList<int>& drawn, const QList<HeaderCell>& cells, int levels)
{
    if (drawn.isEmpty()) {
        return;
    }
    const int above = AboveGridCount();
    const bool empty = book_.LastRow() == 0;
    // On an empty sheet the counter's 1 is the first free row, otherwise it is the last used one.
    // Two lines above give header row 3 on an empty sheet, and row 13 when the counter is at 10.
    headerRow_ = book_.MaxRow() + above + (empty ? 0 : 1);
    levels = std::max(1, levels);
    const int headerBottom = headerRow_ + levels - 1;
    book_.SetMaxCol(int(drawn.size()));
    for (int p = 0; p < drawn.size(); ++p) {
        // `drawn` holds indexes into the grid's columns: with {0, 2}, sheet column 2 takes the
        // width of grid column 2.
        book_.SetColWidth(p + 1, qRound(grid.Cols.at(drawn.at(p)).Width * kColScale));
    }
    int lastAlign = 0;
    for (const HeaderCell& cell : cells) {
        const int row = headerRow_ + cell.levelFrom;
        book_.SetText(row, cell.firstPos + 1, cell.caption);
        // Half-open ranges become inclusive sheet cells: header row 5, levels 0 to 2, firstPos 1
        // and colSpan 2 merge rows 5 to 6, columns 2 to 3.
        book_.Merge({row, cell.firstPos + 1, headerRow_ + cell.levelTo - 1, cell.firstPos + cell.colSpan});
        lastAlign = cell.align;
    }
    for (int r = headerRow_; r <= headerBottom; ++r) {
        book_.SetRowHeight(r, qRound(grid.FixHeight * kRowScale));
    }
    // Above-grid lines go into the rows above the header, the last line nearest to it.
    int row = headerRow_ - 1;
    for (qsizetype i = titles_.size() - 1; i >= 0; --i) {
        if (titles_.at(i).AboveGrid && row >= 1) {
            WriteTitleRow(row--, titles_.at(i));
        }
    }
    book_.EditFormat({headerRow_, 1, headerBottom, int(drawn.size())}, [&grid, lastAlign](SheetFormat& f) {
        f.hAlign = AlignOf(lastAlign);
        f.vAlign = SheetVAlign::Center;
        f.font.name = grid.FontName1;
        f.font.size = grid.FontSize1 > 0 ? grid.FontSize1 : 9;
        f.font.bold = FontBold(grid.FontStyle1);
        f.wrap = true;
    });
    book_.SetMaxRow(headerBottom);
    firstRow_ = headerBottom + 1;
    // A last row just before the first means no data yet; WriteRow counts up before it writes.
    lastRow_ = headerBottom;
}

void TTplSheetCopy::WriteRow(const QStringList& texts)
{
    if (headerRow_ == 0) {
        // Rows without a header drawn before them (a grid that prints no header) start a block here.
        headerRow_ = book_.LastRow() + (book_.LastRow() == 0 ? 1 : 2);
        // After a last row of 10 the block starts at 12, leaving 11 blank. It has no header, so
        // its first row is already data.
        firstRow_ = headerRow_;
        lastRow_ = headerRow_ - 1;
    }
    ++lastRow_;
    for (int c = 0; c < texts.size(); ++c) {
        book_.SetText(lastRow_, c + 1, texts.at(c));
    }
    book_.SetMaxRow(std::max(book_.MaxRow(), lastRow_));
}

void TTplSheetCopy::EndRows(const TxxGrid& grid, const QList<int>& drawn, double lastRowHeight)
{
    const int cols = int(drawn.size());
    if (headerRow_ > 0 && cols > 0) {
        book_.SetMaxCol(std::max(book_.MaxCol(), cols));
        book_.SetMaxRow(lastRow_);
        book_.SetInnerBorders({headerRow_, 1, lastRow_, cols}, SheetLine::Thin);
        // A header without rows gets borders but no data formats.
        if (lastRow_ >= firstRow_) {
            for (int p = 0; p < cols; ++p) {
                const int align = grid.Cols.at(drawn.at(p)).Align;
                book_.EditFormat({firstRow_, p + 1, lastRow_, p + 1}, [&grid, align](SheetFormat& f) {
                    f.hAlign = align == 1 ? SheetHAlign::Right : align == 2 ? SheetHAlign::Center : SheetHAlign::Left;
                    f.vAlign = SheetVAlign::Center;
                    f.font.name = grid.FontName2;
                    f.font.size = grid.FontSize2 > 0 ? grid.FontSize2 : 9;
                    f.font.bold = FontBold(grid.FontStyle2);
                    f.wrap = true;
                });
            }
            // All data rows get the same height, the one passed for the last row.
            for (int r = firstRow_; r <= lastRow_; ++r) {
                book_.SetRowHeight(r, qRound(lastRowHeight * kRowScale));
            }
        }
    }
    // On an empty sheet the counter already stands at 1, so counting starts from 0 to keep row 1
    // in use.
    int row = book_.LastRow() == 0 ? 0 : book_.MaxRow();
    for (const Ttitle& t : titles_) {
        if (!t.AboveGrid) {
            WriteTitleRow(++row, t);
        }
    }
    book_.SetMaxRow(std::max(row, book_.MaxRow()));
    headerRow_ = 0;
}
