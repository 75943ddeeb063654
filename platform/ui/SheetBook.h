#pragma once
// A small spreadsheet: texts in cells, cell formats, merged ranges, column widths and row heights, shown
// in a grid view and saved as .xlsx (libxlsxwriter) or as text (.csv, tab-separated .txt, .html, .xml).
// Rows and columns count from 1. Column widths are in 1/256 of a character, row heights in twentieths of
// a point, as the grid print form and the template copy compute them.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTableView>
#include <algorithm>

enum class SheetHAlign { General, Left, Center, Right };
enum class SheetVAlign { Top, Center, Bottom };
enum class SheetNumberFormat { General, Currency, Percent, Fixed };
// Line styles of a cell side: none, thin, medium, dashed, dotted, thick, double.
enum class SheetLine { None = 0, Thin = 1, Medium = 2, Dashed = 3, Dotted = 4, Thick = 5, Double = 6 };

struct SheetFont
{
    QString name = QStringLiteral("宋体");
    double size = 11; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const SheetFont&) const = default;
};

struct SheetFormat
{
    SheetHAlign hAlign = SheetHAlign::General;
    SheetVAlign vAlign = SheetVAlign::Bottom;
    bool wrap = false;
    SheetFont font;
    SheetNumberFormat number = SheetNumberFormat::General;
    SheetLine left = SheetLine::None, right = SheetLine::None, top = SheetLine::None, bottom = SheetLine::None;
    QRgb borderColor = 0xFF000000;
    bool solidFill = false;
    QRgb fillColor = 0xFFFFFFFF;
    bool operator==(const SheetFormat&) const = default;
};

struct SheetRange
{
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
    bool Contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool IsValid() const { return row1 >= 1 && col1 >= 1 && row2 >= row1 && col2 >= col1; }
    bool operator==(const SheetRange&) const = default;
};

class SheetBook : public QObject
{
    Q_OBJECT
public:
    explicit SheetBook(QObject* parent = nullptr);

    void Clear();

    QString Text(int row, int col) const;
    void SetText(int row, int col, const QString& text);
    // A cell never formatted has the sheet's default font.
    SheetFormat Format(int row, int col) const;
    void SetFormat(int row, int col, const SheetFormat& format);
    // Changes the format of every cell of the range.
    template <class F> void EditFormat(const SheetRange& range, F&& change)
    {
        for (int r = range.row1; r <= range.row2; ++r) {
            for (int c = range.col1; c <= range.col2; ++c) {
                SheetFormat f = Format(r, c);
                change(f);
                SetFormat(r, c, f);
            }
        }
    }
    // Thin (or the given) lines on every side of every cell of the range, or on its outline only.
    void SetInnerBorders(const SheetRange& range, SheetLine line);
    void SetOutline(const SheetRange& range, SheetLine line, QRgb color = 0xFF000000);

    void Merge(const SheetRange& range);
    const QList<SheetRange>& Merges() const { return merges_; }
    // The merged range a cell lies in; an invalid range when none.
    SheetRange MergeAt(int row, int col) const;

    int ColWidth(int col) const; // 1/256 character; 0 hides the column
    void SetColWidth(int col, int width);
    int RowHeight(int row) const; // twips
    void SetRowHeight(int row, int height);
    bool HasColWidth(int col) const { return colWidths_.contains(col); }
    bool HasRowHeight(int row) const { return rowHeights_.contains(row); }

    // The used range: at least the last row/column written, or what was set.
    int MaxRow() const { return maxRow_; }
    int MaxCol() const { return maxCol_; }
    void SetMaxRow(int row) { maxRow_ = std::max(0, row); }
    void SetMaxCol(int col) { maxCol_ = std::max(0, col); }
    // The last row and column that hold a text.
    int LastRow() const;
    int LastCol() const;

    SheetFont DefaultFont;
    int FrozenRows = 0;
    int PrintTitleRows = 0; // rows 1..n print at the top of every page
    SheetRange PrintArea {0, 0, 0, 0}; // invalid: the used range
    bool ShowGridLines = true;
    QString PrintHeader, PrintFooter;

    // False with the reason in `error`. The kind follows the file's suffix: xlsx, csv, txt, html, xml.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;
    bool SaveXlsx(const QString& fileName, QString* error = nullptr) const;
    // One line per row of the used range; csv quotes as RFC 4180, txt separates by tabs.
    bool SaveCsv(const QString& fileName, QString* error = nullptr) const;
    bool SaveDelimited(const QString& fileName, QChar separator, QString* error = nullptr) const;
    bool SaveHtml(const QString& fileName, QString* error = nullptr) const;
    bool SaveXml(const QString& fileName, QString* error = nullptr) const;
    // Reads a .csv or .xlsx into the cleared sheet (texts, merges, widths and the common formats).
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);

    // The text a cell shows with its number format ("12.5" in Currency shows "¥12.50").
    QString DisplayText(int row, int col) const;

Q_SIGNALS:
    void Changed();

private:
    static quint64 Key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void Touch(int row, int col);
    bool LoadCsv(const QString& fileName, QString* error);
    bool LoadXlsx(const QString& fileName, QString* error);

    QHash<quint64, QString> texts_;
    QHash<quint64, SheetFormat> formats_;
    QList<SheetRange> merges_;
    QMap<int, int> colWidths_;
    QMap<int, int> rowHeights_;
    int maxRow_ = 0, maxCol_ = 0;
};

class SheetModel;

// The grid view of a sheet: merged cells span, widths and heights follow the sheet at the view scale.
class TSheetView : public QTableView
{
    Q_OBJECT
public:
    explicit TSheetView(SheetBook* book, QWidget* parent = nullptr, const QString& name = {});
    SheetBook* Book() const { return book_; }
    // The bounding range of the selected cells; the current cell when nothing is selected.
    SheetRange Selection() const;
    void SelectRange(const SheetRange& range);
    int ViewScale() const { return scale_; }
    void SetViewScale(int percent);
    // Shows the sheet's cells, merges, widths and heights anew.
    void Refresh();

private:
    SheetBook* book_;
    SheetModel* model_;
    int scale_ = 100;
};

// Prints the print area (or used range) of the sheet on an active painter's device, title rows on every
// page. False when the device could not begin.
class QPagedPaintDevice;
bool PrintSheet(const SheetBook& book, QPagedPaintDevice& device);
