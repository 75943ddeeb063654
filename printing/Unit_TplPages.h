#pragma once
// The pages of a template run as lists of drawing operations in 0.1 mm from the paper's top-left corner.
// The layout records them without any window; one renderer draws a page on the preview, a printer or a
// PDF writer alike.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;
class QPagedPaintDevice;

struct TplDrawOp
{
    enum Kind { Line, Fill, Text };
    Kind kind = Line;
    QRectF rect; // Line: from topLeft to bottomRight
    QColor color;
    double penWidth = 1; // 0.1 mm
    QString text;
    QString fontName;
    double fontSize = 9; // points
    bool bold = false;
    bool italic = false;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag
};

struct TplPage
{
    QList<TplDrawOp> ops;
};

class TTplPageRecorder
{
public:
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
    void ReplaceText(const QString& mark, const QString& text);

    void AddLine(double x1, double y1, double x2, double y2, const QColor& color, double width);
    void AddFill(const QRectF& rect, const QColor& color);
    void AddText(const QRectF& rect, const QString& text, const QString& fontName, double fontSize, bool bold,
        bool italic, const QColor& color, int flags);

private:
    TplPage& Current();
    QList<TplPage> pages_;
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
