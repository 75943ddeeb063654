/*
 * Carries out canvas calls with a painter on a paged device, or keeps them as a list of steps, and
 * decides which of the two a new job gets. On the painter side the active painter marks the open
 * job: drawing outside BeginDoc and EndDoc is ignored, and a failed page change marks the job as
 * aborted for good. The recording side numbers its steps by page, and Rows folds them back into
 * table rows from their rectangles. The logging canvas builds on that and writes the rows to a
 * file when the job ends.
 */
#include "uPrintCanvas.h"

#include "Unit_TplPages.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>
#include <cmath>

namespace {

// One target for the whole program; while it is empty, NewPrintCanvas chooses by the environment
// and the default printer.
TPrintCanvasTarget canvasTarget;

QString CanvasFamily(const QString& name)
{
    if (QFontDatabase::hasFamily(name)) {
        return name;
    }
    // Letters, digits and blanks of one width, so the blank-padded numbers stand in columns as on the
    // documents' own font.
    static const QString mono = QStringLiteral("Noto Sans Mono CJK SC");
    return QFontDatabase::hasFamily(mono) ? mono : TplFontFamily(name);
}

// Points become device pixels: size 9 at 600 units per inch is 9 * 600 / 72 = 75. The lower bound
// of 1 covers a size that a negative increment has brought to zero or below, which Qt does not
// accept as a pixel size.
QFont QtFontOf(const TCanvasFont& font, int resolution)
{
    QFont f(CanvasFamily(font.Name));
    // Pixel sizes on the device keep the text the size of its points whatever the device's own scaling.
    f.setPixelSize(std::max(1, int(std::lround(font.Size * resolution / 72.0))));
    return f;
}

} // namespace

TPainterPrintCanvas::TPainterPrintCanvas(std::unique_ptr<QPagedPaintDevice> device)
    : device_(std::move(device))
{ }

// Closes a job that was begun but never ended. The painter has to finish before its device goes;
// declaring it after device_ also makes it the first of the two to be destroyed.
TPainterPrintCanvas::~TPainterPrintCanvas()
{
    if (painter_.isActive()) {
        painter_.end();
    }
}

bool TPainterPrintCanvas::BeginDoc()
{
    if (!device_ || !painter_.begin(device_.get())) {
        return false;
    }
    // Set after begin, because SetFont reaches the painter only while it is active, and begin
    // resets the painter's font to the device's.
    SetFont(TCanvasFont());
    return true;
}

void TPainterPrintCanvas::NewPage()
{
    // Nothing clears failed_ again, so after one failed page change Aborted stays true and later
    // page changes are skipped.
    if (!Aborted() && !device_->newPage()) {
        failed_ = true;
    }
}

void TPainterPrintCanvas::EndDoc()
{
    if (painter_.isActive()) {
        painter_.end();
    }
}

bool TPainterPrintCanvas::Aborted() const
{
    // An inactive painter counts as aborted too, so the answer is true before BeginDoc and after
    // EndDoc. Whoever wants to know how a job went must ask before ending it.
    if (failed_ || !painter_.isActive()) {
        return true;
    }
    // Only a printer has a state that can turn to aborted or failed; for another device, such as a
    // PDF writer, the two checks above decide.
    if (auto* printer = dynamic_cast<QPrinter*>(device_.get())) {
        return printer->printerState() == QPrinter::Aborted || printer->printerState() == QPrinter::Error;
    }
    return false;
}

int TPainterPrintCanvas::Resolution() const
{
    return device_->logicalDpiY();
}

int TPainterPrintCanvas::PageHeight() const
{
    return device_->height();
}

void TPainterPrintCanvas::SetFont(const TCanvasFont& font)
{
    // Remembered even without an active painter, since TextHeight measures with font_ and not with
    // the painter's font.
    font_ = font;
    if (painter_.isActive()) {
        painter_.setFont(QtFontOf(font, Resolution()));
    }
}

int TPainterPrintCanvas::TextHeight(const QString& text) const
{
    // Measured against the device, so the height comes in its units. It is the line height of the
    // font and the same for any text.
    const QFontMetrics metrics(QtFontOf(font_, Resolution()), device_.get());
    Q_UNUSED(text);
    return metrics.height();
}

void TPainterPrintCanvas::TextRect(const QRect& clip, int x, int y, const QString& text)
{
    if (!painter_.isActive() || text.isEmpty() || clip.width() <= 0) {
        return;
    }
    // Save and restore keep the clip from cutting the next cell's text or frame.
    painter_.save();
    painter_.setClipRect(clip);
    painter_.setPen(Qt::black);
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    painter_.drawText(x, y + painter_.fontMetrics().ascent(), text);
    painter_.restore();
}

void TPainterPrintCanvas::FrameRect(const QRect& rect)
{
    if (!painter_.isActive()) {
        return;
    }
    painter_.save();
    // A line of about a quarter point, as a printer's single device line would look at 300 dpi.
    const int width = std::max(1, Resolution() / 300);
    // The frame is four filled bars without a pen, because a pen stroke would lie across the edge
    // and reach outside the rectangle. QRect's bottom and right are its last units: with top 0,
    // height 100 and bars of 2, the lower bar starts at 99 - 2 + 1 = 98 and ends on unit 99.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Qt::black);
    painter_.drawRect(rect.left(), rect.top(), rect.width(), width);
    painter_.drawRect(rect.left(), rect.bottom() - width + 1, rect.width(), width);
    painter_.drawRect(rect.left(), rect.top(), width, rect.height());
    painter_.drawRect(rect.right() - width + 1, rect.top(), width, rect.height());
    painter_.restore();
}

bool TRecordingPrintCanvas::BeginDoc()
{
    // A refused start records no step and leaves the page count at 0.
    if (refuse_) {
        return false;
    }
    page_ = 1;
    font_ = TCanvasFont();
    ops_.append({TCanvasOp::Begin, page_, {}, {}, {}, {}});
    return true;
}

void TRecordingPrintCanvas::NewPage()
{
    ++page_;
    ops_.append({TCanvasOp::NewPage, page_, {}, {}, {}, {}});
}

void TRecordingPrintCanvas::EndDoc()
{
    ended_ = true;
    ops_.append({TCanvasOp::End, page_, {}, {}, {}, {}});
}

int TRecordingPrintCanvas::TextHeight(const QString&) const
{
    // 1.2 times the font size in device units: size 9 at 600 units per inch gives 9 * 600 / 60 =
    // 90.
    return font_.Size * resolution_ / 60;
}

void TRecordingPrintCanvas::TextRect(const QRect& clip, int x, int y, const QString& text)
{
    // This count is what AbortAfterTexts is compared with.
    ++texts_;
    ops_.append({TCanvasOp::Text, page_, clip, QPoint(x, y), text, font_});
}

void TRecordingPrintCanvas::FrameRect(const QRect& rect)
{
    ops_.append({TCanvasOp::Frame, page_, rect, {}, {}, font_});
}

QList<TCanvasRow> TRecordingPrintCanvas::Rows() const
{
    QList<TCanvasRow> rows;
    int lastRight = 0;
    for (qsizetype i = 0; i < ops_.size(); ++i) {
        const TCanvasOp& op = ops_[i];
        if (op.kind != TCanvasOp::Text) {
            continue;
        }
        // A cell counts as framed only when the very next step is a frame with the same rectangle,
        // which is the order PrintCanvasTableRow draws in.
        const bool framed = i + 1 < ops_.size() && ops_[i + 1].kind == TCanvasOp::Frame && ops_[i + 1].rect == op.rect;
        // A row's cells run left to right on one top; a cell left of the last one starts another row.
        if (rows.isEmpty() || rows.last().page != op.page || rows.last().top != op.rect.top()
            || op.rect.left() < lastRight) {
            rows.append({op.page, op.rect.top(), true, {}, {}, op.font});
        }
        TCanvasRow& row = rows.last();
        row.texts.append(op.text);
        row.widths.append(op.rect.width());
        // The row starts as framed and loses that with its first unframed cell.
        row.framed = row.framed && framed;
        // right() is the cell's last unit, so one more is where its neighbour begins. A cell from
        // 80 to 179 gives 180, and a next cell starting at 180 stays in the row.
        lastRight = op.rect.right() + 1;
    }
    return rows;
}

void SetPrintCanvasTarget(TPrintCanvasTarget target)
{
    canvasTarget = std::move(target);
}

namespace {

// A scripted host's printer (YF_PRINT_LOG): each job's rows are appended to the file when it ends, a line a
// row ("PAGE<tab>TEXT<tab>TEXT..."), "--" after the job.
class LoggedPrintCanvas : public TRecordingPrintCanvas
{
public:
    explicit LoggedPrintCanvas(QString path)
        : path_(std::move(path))
    { }
    void EndDoc() override
    {
        // The closing step is recorded first, then the whole job is written at once. A file that
        // cannot be opened leaves the job unlogged without a message.
        TRecordingPrintCanvas::EndDoc();
        QFile file(path_);
        if (!file.open(QIODevice::Append)) {
            return;
        }
        QTextStream out(&file);
        for (const TCanvasRow& row : Rows()) {
            QStringList texts;
            for (const QString& text : row.texts) {
                // Backslashes are doubled first; done later, the ones put in for tabs and line
                // breaks would be doubled too. The escapes keep one row on one line and tabs as
                // separators only.
                texts << QString(text)
                             .replace(u'\\', QStringLiteral("\\\\"))
                             .replace(u'\t', QStringLiteral("\\t"))
                             .replace(u'\n', QStringLiteral("\\n"));
            }
            out << row.page << u'\t' << texts.join(u'\t') << u'\n';
        }
        out << "--\n";
    }

private:
    QString path_;
};

} // namespace

std::unique_ptr<TPrintCanvas> NewPrintCanvas()
{
    // A target that was set wins over the log file, and the log file over the printer, so neither
    // of the first two needs a printer installed.
    if (canvasTarget) {
        return canvasTarget();
    }
    if (const QString log = qEnvironmentVariable("YF_PRINT_LOG"); !log.isEmpty()) {
        return std::make_unique<LoggedPrintCanvas>(log);
    }
    if (QPrinterInfo::defaultPrinter().isNull()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printer->isValid()) {
        return nullptr;
    }
    return std::make_unique<TPainterPrintCanvas>(std::move(printer));
}
