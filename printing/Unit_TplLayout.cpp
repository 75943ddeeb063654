/*
 * Turns a loaded template and its open queries into text, lines and fills on a page recorder, and
 * feeds a sheet copy alongside when the recorder has one. RenderRecord handles one main record
 * between BeginDocument and EndDocument, and chooses between whole pages and a matrix of cells. A
 * grid run goes through StartGridRun and then LayOutGridAt, which draws the static elements, fixes
 * the column window, and draws header and rows. The detail query's cursor is shared state:
 * DrawGridRows advances it, and the calling loops stop at its end. Font, pen and brush members are
 * also shared, so each drawing step sets its own before use.
 */
#include "Unit_TplLayout.h"

#include "Unit_TplSheetCopy.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Metrics
{
    double w = 0; // width of one double-byte character
    double lh = 0; // line height
};

// Measured once per font in 0.1 mm: the double-byte character "高" stands for every character.
Metrics Measure(const QString& name, double size, bool bold, bool italic)
{
    // The first four fields are the lookup key and m is the stored result; the key holds the
    // template's font name, before TplFontFamily is applied.
    struct Entry
    {
        QString name;
        double size;
        bool bold, italic;
        Metrics m;
    };
    static std::vector<Entry> cache;
    for (const Entry& e : cache) {
        if (e.size == size && e.bold == bold && e.italic == italic && e.name == name) {
            return e.m;
        }
    }
    QFont font(TplFontFamily(name));
    // One pixel stands for 0.1 mm, so 9 points become 9 * 254 / 72 = 31.75, rounded to 32 pixels.
    // The lower bound of 1 is there because Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, qRound(size * 254.0 / 72.0)));
    font.setBold(bold);
    font.setItalic(italic);
    const QFontMetricsF fm(font);
    const Metrics m {fm.horizontalAdvance(u"高"_s), fm.height()};
    cache.push_back(Entry {name, size, bold, italic, m});
    return m;
}

// Bytes of the text on the workstation's code page: a Chinese character counts two.
int TextBytes(const QString& text)
{
    int n = 0;
    for (QChar c : text) {
        // Counting goes by UTF-16 unit, so a character stored as a surrogate pair counts four.
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

// Any code other than 1 and 2 falls back to left.
int HFlag(int code)
{
    return code == 1 ? Qt::AlignRight : code == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Unlike HFlag, code 0 is a real choice here (top), and unknown codes fall back to centre.
int VFlag(int code)
{
    return code == 0 ? Qt::AlignTop : code == 1 ? Qt::AlignBottom : Qt::AlignVCenter;
}

// Such a column is never drawn. Its text serves as a group key: DrawGridRows puts a rule where the
// key changes from one row to the next.
bool IsGroupColumn(const TxxGridCol& col)
{
    return !col.Visible && !col.HeadLevels.isEmpty() && col.HeadLevels.first().Caption.contains(u"打印横线"_s);
}

} // namespace

TTplLayout::TTplLayout(TPrintTemplate& tpl, TTplPageRecorder& pages)
    : tpl_(tpl)
    , pages_(pages)
{
    // sheet_ stays null when the recorder carries no sheet copy, so every use of it is guarded by
    // a test.
    if (pages_.SheetCopy()) {
        sheet_ = std::make_unique<TTplSheetCopy>(*pages_.SheetCopy());
    }
}

// Defined here, where TTplSheetCopy is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TTplLayout::~TTplLayout() = default;

void TTplLayout::ApplyPaperSize()
{
    pages_.SetPaperSize(tpl_.PaperWidth, tpl_.PaperHeight, tpl_.Orientation);
}

void TTplLayout::BeginDocument()
{
    pages_.BeginDocument();
    pageBase_ = 0;
    tpl_.PageCounter = 1;
}

void TTplLayout::NewPage()
{
    pages_.NewPage();
    // CurrentPage counts through the whole document, while PageCounter counts within the current
    // page set, whose preceding pages number pageBase_.
    tpl_.PageCounter = pages_.CurrentPage() - pageBase_;
}

void TTplLayout::EndDocument()
{
    // The last page set is counted here, while the recorder's document is still open; earlier sets
    // got their count in RestartPageNumbers.
    CountPagesFrom(pages_.PageCount());
    pages_.EndDocument();
}

void TTplLayout::RestartPageNumbers()
{
    // The page just begun is the next record's first: the pages before it are counted among themselves.
    CountPagesFrom(pages_.CurrentPage() - 1);
    // Must follow the count above, which still needs the old base. If the new set begins on page
    // 4, pages 1 to 3 are counted as 3 and the base becomes 3.
    pageBase_ = pages_.CurrentPage() - 1;
    tpl_.PageCounter = 1;
}

// Despite the name, the argument is the end of the range, which starts at pageBase_. With base 3
// and end 5, the mark is replaced by "2" on the pages with index 3 and 4. An empty range is left
// alone.
void TTplLayout::CountPagesFrom(int end)
{
    if (end > pageBase_)
        pages_.ReplaceText(TPrintTemplate::TotalPageMark, QString::number(end - pageBase_), pageBase_, end);
}

// A column count of zero or less means one cell as wide as the paper, which also avoids a division
// by zero.
double TTplLayout::CellWidth() const
{
    return tpl_.ModelColCount > 0 ? double(pages_.PaperWidth()) / tpl_.ModelColCount : pages_.PaperWidth();
}

double TTplLayout::CellHeight() const
{
    return tpl_.ModelRowCount > 0 ? double(pages_.PaperHeight()) / tpl_.ModelRowCount : pages_.PaperHeight();
}

// Sets the font for all following text calls until the next SetFont; a size of zero or less
// becomes 9.
void TTplLayout::SetFont(const QString& name, int size, const QString& style, int color)
{
    font_ = Font {name, double(size > 0 ? size : 9), FontBold(style), FontItalic(style), TplColor(color)};
}

void TTplLayout::Line(double x1, double y1, double x2, double y2)
{
    pages_.AddLine(x1, y1, x2, y2, penColor_, penWidth_);
}

void TTplLayout::RenderOnce()
{
    ApplyPaperSize();
    BeginDocument();
    int col = 0, row = 0;
    RenderRecord(col, row);
    EndDocument();
}

// Lays out the main query's current record but does not move that query; the caller does. The
// counters hold the next free matrix cell and must be kept by the caller from one record to the
// next. They are used only when Model is 1; a Model other than 0 and 1 draws nothing.
void TTplLayout::RenderRecord(int& colCounter, int& rowCounter)
{
    penColor_ = Qt::black;
    Query* main = tpl_.MainData && tpl_.MainData->Active() ? tpl_.MainData : nullptr;
    // A page is added after a record only if another one follows, so the document does not end on
    // a blank page.
    const bool moreRecords = main && main->RecNo() < main->RecordCount();
    if (tpl_.Model == 0) {
        if (tpl_.Grids.isEmpty()) {
            DrawStaticElements(0, 0);
        } else {
            RenderGridPages();
        }
        if (moreRecords) {
            NewPage();
        }
    } else if (tpl_.Model == 1) {
        if (!tpl_.Grids.isEmpty()) {
            // RenderGridCells moves the counters itself, once per cell filled, so the stepping
            // below must not run as well.
            RenderGridCells(colCounter, rowCounter);
            return;
        }
        // The offset places the whole template in its cell: with a paper width of 2100 and 3
        // columns, column 2 starts at 1400.
        DrawStaticElements(CellWidth() * colCounter, CellHeight() * rowCounter);
        ++colCounter;
        if (colCounter < std::max(1, tpl_.ModelColCount)) {
            return;
        }
        colCounter = 0;
        ++rowCounter;
        if (moreRecords && rowCounter >= std::max(1, tpl_.ModelRowCount)) {
            rowCounter = 0;
            NewPage();
        }
    }
}

// The offsets shift every element by the origin of the matrix cell; for whole pages they are zero.
void TTplLayout::DrawStaticElements(double dx, double dy)
{
    for (const TxxLine& l : tpl_.Lines) {
        if (!l.Visible || !l.Print) {
            continue;
        }
        penColor_ = TplColor(l.Color);
        // Template lines are drawn two units wide. The width goes back to 1 after the loop, but
        // the pen colour stays that of the last line, so later steps set their own.
        penWidth_ = 2;
        const double x = l.Left + dx, y = l.Top + dy;
        if (l.Direction == 1) {
            Line(x, y, x + l.Length, y);
        } else {
            Line(x, y, x, y + l.Length);
        }
    }
    penWidth_ = 1;
    if (sheet_) {
        sheet_->BeginTitles();
    }
    // A generic lambda, because labels and edits are different types that share these field names.
    // A dispersed text spreads over the full width and therefore ignores HAlign.
    auto draw = [this, dx, dy](const auto& e, const QString& text) {
        if (sheet_) {
            sheet_->AddExportTitle(text, e.FontSize, FontBold(e.FontStyle), e.Top, e.Height);
        }
        SetFont(e.FontName, e.FontSize, e.FontStyle, e.FontColor);
        const QRectF rect(e.Left + dx, e.Top + dy, e.Width, e.Height);
        if (e.Disperse) {
            DrawDispersedText(rect, text, e.VAlign);
        } else {
            DrawTextPlain(rect, text, e.HAlign, e.VAlign);
        }
    };
    for (const TxxLabel& l : tpl_.Labels) {
        if (l.Visible && l.Print) {
            draw(l, tpl_.GetLabelText(l));
        }
    }
    for (const TxxEdit& e : tpl_.Edits) {
        if (e.Visible && e.Print) {
            draw(e, tpl_.GetEditText(e));
        }
    }
    if (sheet_) {
        sheet_->EndTitles(tpl_);
    }
}

void TTplLayout::DrawTextPlain(const QRectF& rect, const QString& text, int hAlign, int vAlign)
{
    pages_.AddText(rect, text, font_.name, font_.size, font_.bold, font_.italic, font_.color,
        HFlag(hAlign) | VFlag(vAlign) | Qt::TextSingleLine);
}

void TTplLayout::DrawDispersedText(const QRectF& rect, const QString& text, int vAlign)
{
    if (text.isEmpty()) {
        return;
    }
    // Each character is centred in a slot of equal whole width. Three characters in a width of 400
    // get slots of 133, and the one unit left over stays at the right.
    const double slot = std::floor(rect.width() / text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        pages_.AddText(QRectF(rect.left() + slot * i, rect.top(), slot, rect.height()), text.mid(i, 1), font_.name,
            font_.size, font_.bold, font_.italic, font_.color, Qt::AlignHCenter | VFlag(vAlign) | Qt::TextSingleLine);
    }
}

// Shrinks the text to fit its cell and centres it vertically. The smaller size is held in a local
// variable, so font_ and the cells that follow are not affected.
void TTplLayout::DrawTextFitted(const QRectF& cell, const QString& text, int align)
{
    double size = font_.size;
    Metrics m = Measure(font_.name, size, font_.bold, font_.italic);
    // First the height: the size drops by one point at a time until a single line fits, stopping
    // once it is 6 or less.
    while (m.lh > cell.height() && size > 6) {
        size -= 1;
        m = Measure(font_.name, size, font_.bold, font_.italic);
    }
    QRectF rect = cell;
    for (;;) {
        // The width is estimated from bytes, not measured: 20 Chinese characters at a character
        // width of 30 give 40 * 30 / 2 = 600, which needs ceil(600 / 250) = 3 lines in a cell 250
        // wide.
        const double width = TextBytes(text) * m.w / 2;
        if (width > cell.width() && cell.width() > 0) {
            const double lines = std::ceil(width / cell.width());
            // Wrapped lines that are too tall cost another point, and the loop estimates again
            // with the new metrics. Below size 7 shrinking stops, and text that is still too tall
            // starts at the top of the cell.
            if (lines * m.lh > cell.height() && size >= 7) {
                size -= 1;
                m = Measure(font_.name, size, font_.bold, font_.italic);
                continue;
            }
            if (lines * m.lh <= cell.height()) {
                rect.setTop(cell.top() + (cell.height() - lines * m.lh) / 2);
            }
        } else {
            rect.setTop(cell.top() + (cell.height() - m.lh) / 2);
        }
        break;
    }
    const int h = align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    // The vertical centring is already in the rectangle's top, hence AlignTop; Qt does the actual
    // wrapping.
    pages_.AddText(rect, text, font_.name, size, font_.bold, font_.italic, font_.color,
        h | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs);
}

// Uses the same byte estimate as DrawTextFitted, but at the full font size, so that a row grows to
// hold its text instead of the text shrinking. An estimate of 600 in a width of 250 with a line
// height of 40 gives 3 * 40 + 4 = 124.
double TTplLayout::MeasureWrappedText(const QString& text, double width, double height)
{
    const Metrics m = Measure(font_.name, font_.size, font_.bold, font_.italic);
    const double textWidth = TextBytes(text) * m.w / 2;
    if (width > 0 && textWidth > width) {
        return std::ceil(textWidth / width) * m.lh + 4;
    }
    return height;
}

// Limits the detail query to the rows of the current main record and goes to the first of them.
// Without a master field, a current main record, or the field on both sides, the detail query
// keeps its filter and its position.
void TTplLayout::ApplyMasterLink(const TxxGrid& grid)
{
    Query* main = tpl_.MainData;
    Query* detail = tpl_.GridData;
    if (grid.MasterField.isEmpty() || !main || !main->Active() || main->Eof() || !detail) {
        return;
    }
    Field* masterField = main->FindField(grid.MasterField);
    Field* detailField = detail->FindField(grid.MasterField);
    if (!masterField || !detailField) {
        return;
    }
    // Values are compared, never written into a filter text.
    const QString name = grid.MasterField;
    // The detail field's type decides how values are compared. Numbers get a small tolerance,
    // since they are compared as floating point.
    const bool numeric = detailField->Kind() == FieldKind::Number;
    const QString text = masterField->AsString();
    const double number = masterField->AsFloat();
    detail->SetFiltered(false);
    detail->SetFilter({});
    // The master's value is captured by copy, so the filter does not follow the main query;
    // StartGridRun has to link again for each main record. Detail rows with a null key match
    // nothing.
    detail->SetFilterCallback([name, numeric, text, number](Query& q) {
        Field* f = q.FindField(name);
        if (!f || f->IsNull()) {
            return false;
        }
        return numeric ? std::fabs(f->AsFloat() - number) < 1e-9 : f->AsString() == text;
    });
    detail->SetFiltered(true);
    detail->First();
}

// The single test of which columns belong to the current window, used by header and rows alike so
// that they agree. Fixed columns repeat in every window.
bool TTplLayout::IsDrawn(const TxxGrid& grid, int index) const
{
    const TxxGridCol& col = grid.Cols.at(index);
    return col.Visible && col.Print && (col.Fixed || (index >= grid.ColFirst && index <= grid.ColLast));
}

// Fixed columns do not count, since they appear in every window and would never let the run of
// windows end.
bool TTplLayout::HasColumnsBeyondWindow(const TxxGrid& grid) const
{
    for (int i = grid.ColLast + 1; i < grid.Cols.size(); ++i) {
        const TxxGridCol& col = grid.Cols.at(i);
        if (col.Visible && col.Print && !col.Fixed) {
            return true;
        }
    }
    return false;
}

// Extends ColLast from ColFirst as far as the grid's width allows. With width 1000 and three
// columns of 400, the sum reaches 1200 at index 2, so ColLast becomes 1 and the next window starts
// at 2. ColLast only grows until the width is exceeded, so callers reset it before each window.
void TTplLayout::ComputeColumnWindow(TxxGrid& grid)
{
    double running = 0;
    for (int i = 0; i < grid.Cols.size(); ++i) {
        grid.ColLast = std::max(grid.ColLast, i);
        const TxxGridCol& col = grid.Cols.at(i);
        if (col.Visible && col.Print && (col.Fixed || i >= grid.ColFirst)) {
            running += col.Width;
        }
        if (running > grid.Width) {
            grid.ColLast = std::max(grid.ColFirst, i - 1); // at least one column moves on
            break;
        }
    }
}

void TTplLayout::LayOutGridAt(TxxGrid& grid, double dx, double dy)
{
    DrawStaticElements(dx, dy);
    // Must come before header and rows, because IsDrawn reads the window set here.
    ComputeColumnWindow(grid);
    if (grid.PrintHeader) {
        DrawGridHeader(grid, dx, dy);
    }
    if (grid.PrintDetail) {
        DrawGridRows(grid, dx, dy);
    } else {
        // Without detail rows nothing else would move the query; stepping past the last record
        // ends the callers' loops.
        tpl_.GridData->Last();
        tpl_.GridData->Next();
    }
}

// Needs at least one grid in the template. When no master link applies, the run starts from
// wherever the detail query stands.
bool TTplLayout::StartGridRun()
{
    Query* data = tpl_.GridData;
    TxxGrid& grid = tpl_.Grids.first();
    if (!data || !data->Active() || !grid.Visible) {
        return false;
    }
    ApplyMasterLink(grid);
    grid.ColFirst = grid.ColLast = 0;
    return true;
}

void TTplLayout::RenderGridPages()
{
    if (!StartGridRun()) {
        return;
    }
    TxxGrid& grid = tpl_.Grids.first();
    Query* data = tpl_.GridData;
    // An empty detail query never enters the loop, so not even the static elements are drawn.
    while (!data->Eof()) {
        // Columns wider than the grid go on following pages with the same rows; each column's footer
        // values come from the window that printed it.
        const int firstRow = data->RecNo();
        // The columns carry their running counts and sums. Each window starts again from this
        // copy, otherwise a fixed column would add the same rows once per window.
        const QList<TxxGridCol> before = grid.Cols;
        QList<TxxGridCol> merged = grid.Cols;
        for (;;) {
            LayOutGridAt(grid, 0, 0);
            for (int i = 0; i < grid.Cols.size(); ++i) {
                if (IsDrawn(grid, i)) {
                    // Taken after the window is drawn, so merged collects the totals of the
                    // columns that window printed and hands them on to the next page of rows.
                    merged[i] = grid.Cols.at(i);
                }
            }
            if (!HasColumnsBeyondWindow(grid)) {
                break;
            }
            grid.ColFirst = grid.ColLast + 1;
            grid.ColLast = grid.ColFirst;
            grid.Cols = before;
            // Laying out the window has advanced the query, so the next window goes back to the
            // first row of this page.
            data->SetRecNo(firstRow);
            NewPage();
        }
        grid.Cols = merged;
        grid.ColFirst = grid.ColLast = 0;
        if (!data->Eof()) {
            NewPage();
        }
    }
    grid.ColFirst = grid.ColLast = 0;
}

// Each matrix cell takes one run of rows from the detail query, and the rows left over go on in
// the next cell. Only the first column window is laid out in a cell.
void TTplLayout::RenderGridCells(int& colCounter, int& rowCounter)
{
    if (!StartGridRun()) {
        return;
    }
    TxxGrid& grid = tpl_.Grids.first();
    Query* data = tpl_.GridData;
    while (!data->Eof()) {
        // The step to a new row or page is made just before a cell is needed, so a full page is
        // not followed by an empty one. The counters end one past the last cell used, where the
        // next record continues.
        if (colCounter >= std::max(1, tpl_.ModelColCount)) {
            colCounter = 0;
            ++rowCounter;
            if (rowCounter >= std::max(1, tpl_.ModelRowCount)) {
                rowCounter = 0;
                NewPage();
            }
        }
        LayOutGridAt(grid, CellWidth() * colCounter, CellHeight() * rowCounter);
        grid.ColFirst = grid.ColLast = 0;
        ++colCounter;
    }
}

// Draws the header from the columns' caption levels, joining equal neighbouring captions into one
// cell, and returns the y of its lower edge.
double TTplLayout::DrawGridHeader(TxxGrid& grid, double dx, double dy)
{
    const double x0 = grid.Left + dx, y0 = grid.Top + dy;
    SetFont(grid.FontName1, grid.FontSize1, grid.FontStyle1, grid.FontColor1);
    penColor_ = TplColor(grid.LineColor);
    brushColor_ = TplColor(grid.FixColor);
    penWidth_ = 1;
    // The marks left by the previous page or window must be cleared, or the captions joined there
    // would be skipped.
    for (TxxGridCol& col : grid.Cols) {
        for (TGridHead& head : col.HeadLevels) {
            head.Merged = false;
        }
    }
    QList<int> drawn;
    bool group = false;
    for (int i = 0; i < grid.Cols.size(); ++i) {
        if (IsDrawn(grid, i)) {
            drawn << i;
        }
        group = group || IsGroupColumn(grid.Cols.at(i));
    }
    double x = x0;
    int deepest = 0;
    QList<TTplSheetCopy::HeaderCell> sheetCells;
    for (int p = 0; p < drawn.size(); ++p) {
        TxxGridCol& col = grid.Cols[drawn.at(p)];
        const int levels = int(col.HeadLevels.size());
        for (int j = 0; j < levels; ++j) {
            if (col.HeadLevels.at(j).Merged) {
                continue;
            }
            const QString caption = col.HeadLevels.at(j).Caption;
            int k = j + 1;
            // Joins downwards first: equal captions on consecutive levels of one column become one
            // tall cell covering levels j to k - 1.
            while (k < levels && !col.HeadLevels.at(k).Merged && col.HeadLevels.at(k).Caption == caption) {
                ++k;
            }
            for (int lv = j; lv < k; ++lv) {
                col.HeadLevels[lv].Merged = true;
            }
            double span = col.Width;
            int spanCols = 1;
            // Then joins to the right, over drawn columns only. For columns with levels A, x and
            // A, y, the first level becomes one cell A two columns wide, while x and y stay
            // separate cells below it. The first neighbour whose level j differs or is already
            // taken ends the span.
            for (int q = p + 1; q < drawn.size(); ++q) {
                TxxGridCol& next = grid.Cols[drawn.at(q)];
                bool first = false;
                for (int lv = j; lv < k && lv < next.HeadLevels.size(); ++lv) {
                    if (next.HeadLevels.at(lv).Merged || next.HeadLevels.at(lv).Caption != caption) {
                        break;
                    }
                    next.HeadLevels[lv].Merged = true;
                    first = first || lv == j;
                }
                if (!first) {
                    break;
                }
                span += next.Width;
                ++spanCols;
            }
            const int align = grid.PrintVLine ? 2 : col.Align;
            // The cell's column is its position among the drawn columns, not its index in
            // grid.Cols.
            sheetCells << TTplSheetCopy::HeaderCell {p, spanCols, j, k, caption, align};
            // The inset of 4 at the left and top and 2 at the right and bottom keeps the fill off
            // the rules around the cell.
            const QRectF cell(x + 4, y0 + grid.FixHeight * j + 4, span - 6, grid.FixHeight * (k - j) - 6);
            pages_.AddFill(cell, brushColor_);
            DrawTextFitted(cell, caption, align);
            if (grid.PrintVLine) {
                Line(x + span, y0 + grid.FixHeight * j, x + span, y0 + grid.FixHeight * k);
            }
            if (grid.PrintHLine) {
                Line(x, y0 + grid.FixHeight * k, x + span, y0 + grid.FixHeight * k);
            }
            deepest = std::max(deepest, k);
        }
        x += col.Width;
    }
    const double y = y0 + double(grid.FixHeight) * deepest;
    if (sheet_) {
        sheet_->WriteHeader(grid, drawn, sheetCells, deepest);
    }
    penWidth_ = grid.BorderWidth + 1;
    penColor_ = TplColor(grid.BorderColor);
    if (grid.PrintVLine) {
        Line(x0, y0, x0, y);
        Line(x, y0, x, y);
    }
    if (grid.PrintHLine) {
        Line(x0, y0, x, y0);
    }
    // With group columns the header gets a closing rule even when horizontal rules are off.
    if (group) {
        Line(x0, y, x, y);
    }
    penWidth_ = 1;
    return y;
}

// Draws one footer row and tells whether any column had something to show; the caller moves y down
// only then. PageType 0 shows in page footers, 1 in total footers and 2 in both.
bool TTplLayout::DrawFooterRow(
    TxxGrid& grid, const QList<int>& drawn, double x0, double y, bool total, QStringList* texts)
{
    const double h = grid.DetailHeight;
    double x = x0;
    bool any = false;
    for (int i : drawn) {
        const TxxGridCol& col = grid.Cols.at(i);
        const bool kind = total ? (col.PageType == 1 || col.PageType == 2) : (col.PageType == 0 || col.PageType == 2);
        const TFooterValues& v = total ? col.TotalFooter : col.PageFooter;
        if (kind && (!v.Text.isEmpty() || col.DataType == 1 || col.DataType == 2)) {
            QString text = col.DataType == 1 ? TplNumberText(v.Count)
                : col.DataType == 2          ? TplNumberText(v.Sum)
                                             : v.Text;
            // A text equal to the column's own Field is taken as an expression over the other
            // columns' footer values, not as text to print.
            if (col.DataType == 0 && !text.isEmpty() && text == col.Field) {
                text = EvaluateFooterExpression(grid, text, total);
            }
            DrawTextFitted(QRectF(x + 5, y, col.Width - 10, h), text, col.Align);
            any = true;
            if (texts) {
                texts->append(text);
            }
        } else if (texts) {
            // An empty entry keeps the sheet's texts in step with the drawn columns.
            texts->append(QString());
        }
        x += col.Width;
        // Vertical rules begin at the first column that has a footer value, so the space to its
        // left stays open.
        if (any && grid.PrintVLine) {
            Line(x, y, x, y + h);
        }
    }
    return any;
}

// Prints rows from the query's current record until the grid is full or the data ends, leaving the
// query on the first row not yet printed. Page footers come at each page end, and total footers
// only once the data has ended.
void TTplLayout::DrawGridRows(TxxGrid& grid, double dx, double dy)
{
    Query* data = tpl_.GridData;
    SetFont(grid.FontName2, grid.FontSize2, grid.FontStyle2, grid.FontColor2);
    penColor_ = TplColor(grid.LineColor);
    penWidth_ = 1;
    const double bottom = grid.Top + grid.Height + dy;
    const double x0 = grid.Left + dx;
    const qsizetype depth = grid.Cols.isEmpty() ? 0 : grid.Cols.first().HeadLevels.size();
    // The header's height is taken from the first column's level count, so the rows meet the
    // header only if that column has as many levels as the deepest one drawn.
    const double y0 = grid.Top + dy + (grid.PrintHeader ? double(depth) * grid.FixHeight : 0);
    QList<int> drawn, groups;
    double right = x0;
    for (int i = 0; i < grid.Cols.size(); ++i) {
        if (IsDrawn(grid, i)) {
            drawn << i;
            right += grid.Cols.at(i).Width;
        }
        if (IsGroupColumn(grid.Cols.at(i))) {
            groups << i;
        }
    }
    // Each column's expression is parsed and its fields found once for all the rows.
    std::vector<TTplCellReader> cells, groupKeys;
    cells.reserve(size_t(drawn.size()));
    for (int i : drawn) {
        cells.emplace_back(tpl_, grid.Cols.at(i));
    }
    groupKeys.reserve(size_t(groups.size()));
    for (int i : groups) {
        groupKeys.emplace_back(tpl_, grid.Cols.at(i));
    }
    double y = y0;
    double lastHeight = grid.DetailHeight;
    int n = 0;
    QStringList keys, texts;
    // Rows lie edge to edge: the vertical rules of a run of rows are drawn once, from its top to its end.
    double runTop = y0;
    auto flushRules = [&] {
        if (grid.PrintVLine && y > runTop) {
            double fx = x0;
            for (int i : drawn) {
                fx += grid.Cols.at(i).Width;
                Line(fx, runTop, fx, y);
            }
        }
        runTop = y;
    };
    while (!data->Eof()) {
        ++n;
        double h = grid.DetailHeight;
        texts.clear();
        for (qsizetype p = 0; p < drawn.size(); ++p) {
            const TxxGridCol& col = grid.Cols.at(drawn.at(p));
            texts << cells[size_t(p)].Text();
            // The tallest text sets the row height, never less than DetailHeight. The 10 taken off
            // the width matches the margin of 5 on each side used when drawing.
            h = std::max(h, MeasureWrappedText(texts.last(), col.Width - 10, grid.DetailHeight));
        }
        keys.clear();
        bool keyed = false;
        for (const TTplCellReader& key : groupKeys) {
            keys << key.Text();
            keyed = keyed || !keys.last().isEmpty();
        }
        double x = x0;
        for (qsizetype p = 0; p < drawn.size(); ++p) {
            TxxGridCol& col = grid.Cols[drawn.at(p)];
            const QString& text = texts.at(p);
            DrawTextFitted(QRectF(x + 5, y, col.Width - 10, h), text, col.Align);
            if (col.DataType == 1) {
                col.PageFooter.Count += 1;
                col.TotalFooter.Count += 1;
            } else if (col.DataType == 2) {
                // The sum adds the value of the printed text, and text that is not a number adds
                // 0.
                const double v = TextToFloatDef(text, 0);
                col.PageFooter.Sum += v;
                col.TotalFooter.Sum += v;
            }
            x += col.Width;
        }
        if (sheet_) {
            sheet_->WriteRow(texts);
        }
        lastHeight = h;
        // The query moves on before the group check below, so the key readers then see the next
        // row while keys still holds those of the row just printed. A row whose keys are all empty
        // draws no group rule.
        data->Next();
        y += h;
        if (keyed) {
            for (qsizetype g = 0; g < groups.size(); ++g) {
                if (groupKeys[size_t(g)].Text() != keys.at(g)) {
                    Line(x0, y, right, y);
                    break;
                }
            }
        }
        // With an interval of 5 the rule comes under rows 5, 10 and so on; zero or less rules
        // every row. The count starts again with each call.
        const bool ruled = grid.Interval <= 0 || n % grid.Interval == 0;
        if (grid.PrintHLine && ruled) {
            Line(x0, y, right, y);
        }
        // The page footer is due when the data has ended or the space left is under FooterReserve
        // rows of the current height: with a reserve of 2 and a height of 60, when less than 120
        // is left.
        if (data->Eof() || bottom - y < grid.FooterReserve * h) {
            if (data->Eof() && grid.FillAll && grid.DetailHeight > 0) {
                // Blank rows fill the grid after the last record: 250 left at a height of 60 gives
                // 4 rows. The test for a height above zero prevents a division by zero.
                const int fill = int(std::floor((bottom - y) / grid.DetailHeight));
                for (int r = 0; r < fill; ++r) {
                    y += grid.DetailHeight;
                    ++n;
                    if (sheet_) {
                        sheet_->WriteRow({});
                    }
                    if (grid.PrintHLine) {
                        Line(x0, y, right, y);
                    }
                }
            }
            // Drawn before the footer, which has its own vertical rules; runTop is then moved
            // below the footer so that later rows do not rule through it.
            flushRules();
            QStringList footerTexts;
            const bool footer = DrawFooterRow(grid, drawn, x0, y, false, sheet_ ? &footerTexts : nullptr);
            if (footer && sheet_) {
                sheet_->WriteRow(footerTexts);
            }
            // Cleared for every column, drawn or not, and only after the footer row, whose
            // expressions may read any column's values.
            for (TxxGridCol& col : grid.Cols) {
                col.PageFooter.Count = col.PageFooter.Sum = 0;
            }
            if (footer) {
                y += grid.DetailHeight;
                if (grid.PrintHLine) {
                    Line(x0, y, right, y);
                }
            }
            runTop = y;
        }
        // The height of the row just printed stands in for that of the next one, which is not
        // measured yet.
        if (y + h > bottom) {
            break;
        }
    }
    flushRules();
    if (data->Eof()) {
        QStringList footerTexts;
        if (DrawFooterRow(grid, drawn, x0, y, true, sheet_ ? &footerTexts : nullptr)) {
            if (sheet_) {
                sheet_->WriteRow(footerTexts);
            }
            y += grid.DetailHeight;
            if (grid.PrintHLine) {
                Line(x0, y, right, y);
            }
        }
        // Cleared at the end of the data so that the next main record's detail rows start from
        // zero.
        for (TxxGridCol& col : grid.Cols) {
            col.TotalFooter.Count = col.TotalFooter.Sum = 0;
        }
    }
    if (sheet_) {
        sheet_->EndRows(grid, drawn, lastHeight);
    }
    penWidth_ = grid.BorderWidth + 1;
    penColor_ = TplColor(grid.BorderColor);
    if (grid.PrintVLine) {
        Line(x0, y0, x0, y);
        Line(right, y0, right, y);
    }
    if (grid.PrintHLine) {
        // With a header the top rule already exists; without one it is drawn here.
        if (!grid.PrintHeader) {
            Line(x0, y0, right, y0);
        }
        Line(x0, y, right, y);
    } else if (!groups.isEmpty()) {
        Line(x0, y, right, y);
    }
    penWidth_ = 1;
}

// Works out an expression made of column field names joined by one kind of operator. The operators
// are tried in the order of the list and the first one found splits the whole text, so different
// operators do not combine.
QString TTplLayout::EvaluateFooterExpression(const TxxGrid& grid, const QString& text, bool total) const
{
    static const QString ops[] = {u"+"_s, u"-"_s, u"*"_s, u"/"_s, u"||"_s};
    QString op;
    for (const QString& o : ops) {
        if (text.contains(o)) {
            op = o;
            break;
        }
    }
    // Finds a column by field name, ignoring case and surrounding blanks, and gives its count, sum
    // or text for the page or the total. matched tells a column with an empty value from a name
    // that is not a column.
    auto value = [&grid, total](const QString& part, bool& matched) -> QString {
        for (const TxxGridCol& col : grid.Cols) {
            if (col.Field.compare(part.trimmed(), Qt::CaseInsensitive) == 0) {
                matched = true;
                const TFooterValues& v = total ? col.TotalFooter : col.PageFooter;
                return col.DataType == 1 ? TplNumberText(v.Count) : col.DataType == 2 ? TplNumberText(v.Sum) : v.Text;
            }
        }
        matched = false;
        return {};
    };
    bool matched = false;
    if (op.isEmpty()) {
        const QString v = value(text, matched);
        return matched ? v.trimmed() : QString();
    }
    const QStringList parts = text.split(op);
    if (op == u"||") {
        QString out;
        for (const QString& part : parts) {
            const QString v = value(part, matched);
            // In a concatenation, a part that names no column is kept as literal text, with its
            // blanks.
            out += matched ? v.trimmed() : part;
        }
        return out;
    }
    double result = 0;
    bool first = true;
    for (const QString& part : parts) {
        const QString v = value(part, matched);
        const bool isFirst = first;
        first = false;
        if (!matched) {
            // A part that names no column leaves the result as it is. In first place the result
            // would stay 0, so a product starts from 1 to let the factors after it count.
            if (isFirst && op == u"*") {
                result = 1;
            }
            continue;
        }
        // A value that is not a number counts as 1 in a division and 0 elsewhere, and a divisor of
        // zero is passed over. Parts apply from left to right: sums of 10, 3 and 4 joined by minus
        // give 3.
        const double number = TextToFloatDef(v, op == u"/" ? 1 : 0);
        if (isFirst) {
            result = number;
        } else if (op == u"+") {
            result += number;
        } else if (op == u"-") {
            result -= number;
        } else if (op == u"*") {
            result = TplRound2(result * number);
        } else if (number != 0) {
            result = TplRound2(result / number);
        }
    }
    return TplNumberText(TplRound2(result));
}
