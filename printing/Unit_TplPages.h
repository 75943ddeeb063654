#pragma once
// The pages of a template run as lists of drawing operations in 0.1 mm from the paper's top-left corner.
// The layout records them without any window; one renderer draws a page on the preview, a printer or a
// PDF writer alike.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class SheetBook;

// One drawing operation; kept small, a long list has tens of thousands of them.
struct TplDrawOp
{
    enum Kind : quint8 { Line, Fill, Text };
    QRectF rect; // Line: from topLeft to bottomRight
    QString text;
    QRgb color = 0;
    float penWidth = 1; // 0.1 mm
    float fontSize = 9; // points
    qint16 font = 0; // TTplPageRecorder::FontName
    quint16 flags = 0; // Qt::AlignmentFlag | Qt::TextFlag
    Kind kind = Line;
    bool bold = false;
    bool italic = false;
};

struct TplPage
{
    std::vector<TplDrawOp> ops;
};

class TTplPageRecorder
{
public:
    TTplPageRecorder() = default;
    TTplPageRecorder(const TTplPageRecorder&) = default;
    TTplPageRecorder& operator=(const TTplPageRecorder&) = default;
    ~TTplPageRecorder();

    void SetPaperSize(int width, int height, int orientation);
    int PaperWidth() const { return width_; }
    int PaperHeight() const { return height_; }
    int Orientation() const { return orientation_; }

    void BeginDocument();
    void NewPage();
    void EndDocument();
    bool InDocument() const { return open_; }

    int PageCount() const { return int(pages_.size()); }
    int CurrentPage() const { return int(pages_.size()); } // 1-based, 0 before the first page
    const TplPage& Page(int index) const { return pages_.at(index); } // 0-based
    // In the pages from first up to end (0-based, end excluded; -1 the last page).
    void ReplaceText(const QString& mark, const QString& text, int first = 0, int end = -1);
    const QString& FontName(int index) const { return fonts_.at(index); }

    // The spreadsheet copy the layout writes while it draws; none unless a preview will offer it.
    void SetSheetCopy(std::shared_ptr<SheetBook> book) { sheetCopy_ = std::move(book); }
    const std::shared_ptr<SheetBook>& SheetCopy() const { return sheetCopy_; }

    void AddLine(double x1, double y1, double x2, double y2, const QColor& color, double width);
    void AddFill(const QRectF& rect, const QColor& color);
    void AddText(const QRectF& rect, const QString& text, const QString& fontName, double fontSize, bool bold,
        bool italic, const QColor& color, int flags);

private:
    TplDrawOp& Add(TplDrawOp::Kind kind);
    void ReleasePages();
    std::vector<TplPage> pages_;
    QStringList fonts_;
    std::shared_ptr<SheetBook> sheetCopy_;
    int width_ = 2100, height_ = 2970, orientation_ = 0;
    bool open_ = false;
};

// The family a template font name stands for: the name when the system has it, else Noto Sans CJK.
QString TplFontFamily(const QString& name);
// A template colour ($00BBGGRR) as a Qt colour.
QColor TplColor(int windowsColor);

// Draws page `index` (0-based) scaled into `target` (device units) of an active painter.
void RenderTplPage(const TTplPageRecorder& pages, int index, QPainter& painter, const QRectF& target);
// Sets the device's paper from the recorder and draws every page, one device page each. False when the
// device could not begin.
bool PrintTplPages(const TTplPageRecorder& pages, QPagedPaintDevice& device);
// The same for pages first..last (1-based, limited to the pages there are); `progress` runs before each
// page with its number.
bool PrintTplPageRange(const TTplPageRecorder& pages, QPagedPaintDevice& device, int first, int last,
    const std::function<void(int page)>& progress = {});
