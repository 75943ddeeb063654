#pragma once
// The printer's canvas the store documents draw on: one print job of pages in device units from the
// printable area's top-left corner, fonts by name and point size, clipped texts and framed cells. The
// painter canvas draws on a printer or a PDF writer; the recording canvas keeps what was drawn.

#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;

struct TCanvasFont
{
    QString Name = QStringLiteral("宋体");
    int Size = 9; // points
    bool operator==(const TCanvasFont&) const = default;
};

class TPrintCanvas
{
public:
    virtual ~TPrintCanvas() = default;
    // False when the job could not start; nothing is drawn then.
    virtual bool BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    // The job was cancelled or failed on the way; drawing goes nowhere after that.
    virtual bool Aborted() const = 0;
    virtual int Resolution() const = 0; // device units per inch
    virtual int PageHeight() const = 0;
    virtual TCanvasFont Font() const = 0;
    virtual void SetFont(const TCanvasFont& font) = 0;
    virtual int TextHeight(const QString& text) const = 0;
    // The text with its top-left corner at (x, y), cut at the clip rectangle.
    virtual void TextRect(const QRect& clip, int x, int y, const QString& text) = 0;
    // A one-line black frame just inside the rectangle.
    virtual void FrameRect(const QRect& rect) = 0;
};

// QPainter on a printer or a PDF writer, which it owns.
class TPainterPrintCanvas : public TPrintCanvas
{
public:
    explicit TPainterPrintCanvas(std::unique_ptr<QPagedPaintDevice> device);
    ~TPainterPrintCanvas() override;

    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    bool Aborted() const override;
    int Resolution() const override;
    int PageHeight() const override;
    TCanvasFont Font() const override { return font_; }
    void SetFont(const TCanvasFont& font) override;
    int TextHeight(const QString& text) const override;
    void TextRect(const QRect& clip, int x, int y, const QString& text) override;
    void FrameRect(const QRect& rect) override;

private:
    std::unique_ptr<QPagedPaintDevice> device_;
    QPainter painter_;
    TCanvasFont font_;
    bool failed_ = false;
};

// One drawing step as the recording canvas kept it. Page is 1-based.
struct TCanvasOp
{
    enum Kind { Begin, Text, Frame, NewPage, End };
    Kind kind = Text;
    int page = 0;
    QRect rect; // Text: the clip rectangle
    QPoint at;
    QString text;
    TCanvasFont font;
};

// A row of cells read back from the recording: the texts of one top position on one page.
struct TCanvasRow
{
    int page = 0;
    int top = 0;
    bool framed = false; // every cell framed
    QStringList texts;
    QList<int> widths; // device units
    TCanvasFont font;
};

// Keeps every step instead of drawing. Text heights are fixed by the font size, so rows are reproducible.
class TRecordingPrintCanvas : public TPrintCanvas
{
public:
    explicit TRecordingPrintCanvas(int pageHeight = 6800, int resolution = 600)
        : pageHeight_(pageHeight)
        , resolution_(resolution)
    { }
    // The job counts as aborted once this many texts were drawn (a user cancelling it).
    void AbortAfterTexts(int count) { abortAfter_ = count; }
    void RefuseToBegin() { refuse_ = true; }

    bool BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    bool Aborted() const override { return abortAfter_ >= 0 && texts_ >= abortAfter_; }
    int Resolution() const override { return resolution_; }
    int PageHeight() const override { return pageHeight_; }
    TCanvasFont Font() const override { return font_; }
    void SetFont(const TCanvasFont& font) override { font_ = font; }
    int TextHeight(const QString& text) const override;
    void TextRect(const QRect& clip, int x, int y, const QString& text) override;
    void FrameRect(const QRect& rect) override;

    const QList<TCanvasOp>& Ops() const { return ops_; }
    QList<TCanvasRow> Rows() const;
    int PageCount() const { return page_; }
    bool Ended() const { return ended_; }

private:
    QList<TCanvasOp> ops_;
    TCanvasFont font_;
    int pageHeight_;
    int resolution_;
    int page_ = 0;
    int texts_ = 0;
    int abortAfter_ = -1;
    bool refuse_ = false;
    bool ended_ = false;
};

// Where the store documents print: the default printer unless set (tests, a PDF). The factory answers
// nullptr when there is no printer. Empty restores the default printer.
using TPrintCanvasTarget = std::function<std::unique_ptr<TPrintCanvas>()>;
void SetPrintCanvasTarget(TPrintCanvasTarget target);
std::unique_ptr<TPrintCanvas> NewPrintCanvas();
