/*
 * Records drawing operations page by page and later replays them through a QPainter. The Add
 * methods append to the last page, and finished pages can still be edited by ReplaceText until
 * RenderTplPage scales one onto a target. PrintTplPageRange does that for a paged device. Text
 * operations hold an index into the recorder's font list, so pages and fonts have to be reset
 * together, as BeginDocument does. Operation buffers go round through a pool per thread:
 * ReleasePages fills it, and BeginDocument and NewPage draw from it.
 */
#include "Unit_TplPages.h"

#include <QFontDatabase>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Op lists of finished documents, kept (emptied) for the next one: the allocator gives freed memory
// back to the system, and a run of many pages would otherwise fault its memory in afresh, page by page.
struct SpareOps
{
    // Invariant: bytes equals the summed capacities of the lists here, times the size of an
    // operation.
    std::vector<std::vector<TplDrawOp>> lists;
    size_t bytes = 0;
};
constexpr size_t kSpareBytes = size_t(16) << 20;

SpareOps& Spares()
{
    // One pool per thread needs no lock; a buffer joins the pool of the thread that releases it.
    thread_local SpareOps spares;
    return spares;
}

std::vector<TplDrawOp> TakeOps(size_t capacity)
{
    std::vector<TplDrawOp> ops;
    SpareOps& spares = Spares();
    if (!spares.lists.empty()) {
        ops = std::move(spares.lists.back());
        spares.lists.pop_back();
        // Subtracted before reserve, which may enlarge the buffer; the amount has to match what
        // GiveBack added for it.
        spares.bytes -= ops.capacity() * sizeof(TplDrawOp);
    }
    ops.reserve(capacity);
    return ops;
}

void GiveBack(std::vector<TplDrawOp>& ops)
{
    SpareOps& spares = Spares();
    const size_t bytes = ops.capacity() * sizeof(TplDrawOp);
    ops.clear();
    // A buffer that would lift the pool above 16 MiB is not kept and goes away with its page.
    if (bytes > 0 && spares.bytes + bytes <= kSpareBytes) {
        spares.bytes += bytes;
        spares.lists.push_back(std::move(ops));
    }
    ops = {};
}

} // namespace

TTplPageRecorder::~TTplPageRecorder()
{
    ReleasePages();
}

void TTplPageRecorder::ReleasePages()
{
    for (TplPage& page : pages_) {
        GiveBack(page.ops);
    }
    pages_.clear();
}

void TTplPageRecorder::SetPaperSize(int width, int height, int orientation)
{
    width_ = width > 0 ? width : 2100;
    height_ = height > 0 ? height : 2970;
    orientation_ = orientation;
}

void TTplPageRecorder::BeginDocument()
{
    // Releasing first lets the first new page reuse a buffer of the old document. The font list
    // can be cleared because no operation is left that indexes it.
    ReleasePages();
    pages_.emplace_back();
    pages_.back().ops = TakeOps(0);
    fonts_.clear();
    open_ = true;
}

void TTplPageRecorder::NewPage()
{
    // Read before the new page is added, as back() then means the new one. A page after one with
    // 800 operations starts with room for 800.
    const size_t previous = pages_.empty() ? 0 : pages_.back().ops.size();
    pages_.emplace_back();
    pages_.back().ops = TakeOps(previous);
}

void TTplPageRecorder::EndDocument()
{
    open_ = false;
}

void TTplPageRecorder::ReplaceText(const QString& mark, const QString& text, int first, int end)
{
    // The range is clamped to the existing pages: with three pages, first 1 and end -1 or 10 both
    // cover indexes 1 and 2.
    const int last = end < 0 ? PageCount() : std::min(end, PageCount());
    for (int p = std::max(0, first); p < last; ++p) {
        for (TplDrawOp& op : pages_[size_t(p)].ops) {
            if (op.kind == TplDrawOp::Text && op.text.contains(mark)) {
                op.text.replace(mark, text);
            }
        }
    }
}

TplDrawOp& TTplPageRecorder::Add(TplDrawOp::Kind kind)
{
    if (pages_.empty()) {
        pages_.emplace_back();
    }
    // The reference holds until the next Add, which may move the page's operations in memory.
    TplDrawOp& op = pages_.back().ops.emplace_back();
    op.kind = kind;
    return op;
}

void TTplPageRecorder::AddLine(double x1, double y1, double x2, double y2, const QColor& color, double width)
{
    TplDrawOp& op = Add(TplDrawOp::Line);
    // The rectangle is deliberately left unnormalized: a line from x 100 to x 40 has width -60,
    // and bottomRight still gives back 40.
    op.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    op.color = color.rgb();
    op.penWidth = float(width);
}

void TTplPageRecorder::AddFill(const QRectF& rect, const QColor& color)
{
    TplDrawOp& op = Add(TplDrawOp::Fill);
    op.rect = rect;
    op.color = color.rgb();
}

void TTplPageRecorder::AddText(const QRectF& rect, const QString& text, const QString& fontName, double fontSize,
    bool bold, bool italic, const QColor& color, int flags)
{
    TplDrawOp& op = Add(TplDrawOp::Text);
    op.rect = rect;
    op.text = text;
    // Names are stored once and operations keep their index, which must fit a qint16.
    qsizetype font = fonts_.indexOf(fontName);
    if (font < 0) {
        fonts_ << fontName;
        font = fonts_.size() - 1;
    }
    op.font = qint16(font);
    op.fontSize = float(fontSize);
    op.bold = bold;
    op.italic = italic;
    op.color = color.rgb();
    op.flags = quint16(flags);
}

QString TplFontFamily(const QString& name)
{
    // Answers are kept for the life of the process, including the fallback. The table is shared
    // without a lock, so calls must not overlap between threads.
    static QHash<QString, QString> known;
    const auto it = known.constFind(name);
    if (it != known.constEnd()) {
        return *it;
    }
    const QString family = !name.isEmpty() && QFontDatabase::hasFamily(name) ? name : u"Noto Sans CJK SC"_s;
    known.insert(name, family);
    return family;
}

QColor TplColor(int windowsColor)
{
    // Red is the lowest byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33. The top byte is
    // dropped.
    const quint32 c = quint32(windowsColor);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void RenderTplPage(const TTplPageRecorder& pages, int index, QPainter& painter, const QRectF& target)
{
    painter.save();
    // Translating before scaling keeps the target's corner in device units. On a target 4200 wide,
    // paper 2100 wide scales by 2, so x 100 lands 200 to the right of that corner.
    painter.translate(target.topLeft());
    painter.scale(target.width() / pages.PaperWidth(), target.height() / pages.PaperHeight());
    for (const TplDrawOp& op : pages.Page(index).ops) {
        switch (op.kind) {
        case TplDrawOp::Line:
            painter.setPen(QPen(QColor(op.color), op.penWidth));
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case TplDrawOp::Fill:
            painter.fillRect(op.rect, QColor(op.color));
            break;
        case TplDrawOp::Text: {
            // Nine points make 31.75, rounded to 32 units. A pixel size follows the painter's
            // scale, whereas a point size would also bring in the device's resolution.
            QFont font(TplFontFamily(pages.FontName(op.font)));
            // Points to 0.1 mm: one point is 254/72 tenths of a millimetre.
            font.setPixelSize(std::max(1, qRound(op.fontSize * 254.0 / 72.0)));
            font.setBold(op.bold);
            font.setItalic(op.italic);
            painter.setFont(font);
            painter.setPen(QColor(op.color));
            painter.drawText(op.rect, op.flags, op.text);
            break;
        }
        }
    }
    painter.restore();
}

bool PrintTplPages(const TTplPageRecorder& pages, QPagedPaintDevice& device)
{
    return PrintTplPageRange(pages, device, 1, pages.PageCount());
}

bool PrintTplPageRange(const TTplPageRecorder& pages, QPagedPaintDevice& device, int first, int last,
    const std::function<void(int page)>& progress)
{
    first = std::max(1, first);
    last = std::min(last, pages.PageCount());
    const QSizeF mm(pages.PaperWidth() / 10.0, pages.PaperHeight() / 10.0);
    // Paper and margins are set before the painter begins, since begin starts the first page; the
    // target is measured afterwards.
    device.setPageSize(QPageSize(mm, QPageSize::Millimeter));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const QRectF target(0, 0, device.width(), device.height());
    for (int i = first; i <= last; ++i) {
        if (progress) {
            progress(i);
        }
        // The first page is already open, so a new one is started just before the later ones.
        if (i > first) {
            device.newPage();
        }
        RenderTplPage(pages, i - 1, painter, target);
    }
    painter.end();
    return true;
}
