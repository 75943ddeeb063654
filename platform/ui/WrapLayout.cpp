/*
 * Lays controls out left to right and starts a new row when the next one would pass the right
 * edge. Arrange does the work for both measuring and placing, so the height reported for a width
 * matches the rows later drawn at that width. The size hint describes one long row and the minimum
 * size the widest single control, which leaves the parent free to choose a width between them.
 */
#include "WrapLayout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

TWrapLayout::TWrapLayout(QWidget* parent)
    : QLayout(parent)
{ }

TWrapLayout::~TWrapLayout()
{
    // The items must go here: once this destructor ends, the base class can no longer reach the
    // overridden takeAt. The loop ends when takeAt(0) returns null on the empty list.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TWrapLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

int TWrapLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* TWrapLayout::itemAt(int index) const
{
    // Gives null outside the list, which is how Qt's walks over a layout know where to stop.
    return items_.value(index);
}

QLayoutItem* TWrapLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations TWrapLayout::expandingDirections() const
{
    return {};
}

bool TWrapLayout::hasHeightForWidth() const
{
    return true;
}

int TWrapLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize TWrapLayout::minimumSize() const
{
    // The widest control alone on a row.
    QSize least;
    // A control counts with its size hint, cut to its maximum but never below its minimum.
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            least = least.expandedTo(item->minimumSize().expandedTo(item->sizeHint().boundedTo(item->maximumSize())));
    const QMargins m = contentsMargins();
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TWrapLayout::sizeHint() const
{
    // Every control on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps stand between controls: three shown ones need two, and none or one needs none.
    if (shown > 1)
        width += (shown - 1) * Gap(Qt::Horizontal);
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TWrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TWrapLayout::Gap(Qt::Orientation orientation) const
{
    // A spacing set on the layout wins; a negative one means unset. Then the style is asked, and 6
    // pixels serve when there is no parent widget or the style names no value.
    if (const int gap = spacing(); gap >= 0)
        return gap;
    const QWidget* widget = parentWidget();
    const int gap = widget
        ? widget->style()->pixelMetric(
            orientation == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing : QStyle::PM_LayoutVerticalSpacing,
            nullptr, widget)
        : -1;
    return gap >= 0 ? gap : 6;
}

int TWrapLayout::Arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int across = Gap(Qt::Horizontal);
    const int down = Gap(Qt::Vertical);
    // The rows first, each as its items and height; then placed.
    struct Row
    {
        QList<QLayoutItem*> items;
        int height = 0;
    };
    QList<Row> rows(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        // The first control of a row is taken even when it is too wide, or it would never find a
        // row. With 200 pixels, gaps of 6 and controls of 90, the second ends at 186 and stays,
        // while the third would end at 282 and wraps.
        if (!rows.last().items.isEmpty() && x + hint.width() > area.width()) {
            rows.append(Row {});
            x = 0;
        }
        rows.last().items.append(item);
        rows.last().height = std::max(rows.last().height, hint.height());
        x += hint.width() + across;
    }
    int y = area.top();
    for (const Row& row : rows) {
        if (row.items.isEmpty())
            continue;
        int left = area.left();
        for (QLayoutItem* item : row.items) {
            // Must be the same size rule as in the pass above, or the controls would not fit the
            // rows made for them.
            const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
            // A control lower than its row stands in the row's middle.
            const int height = std::min(row.height, item->maximumSize().height());
            if (place)
                item->setGeometry(QRect(QPoint(left, y + (row.height - height) / 2), QSize(hint.width(), height)));
            left += hint.width() + across;
        }
        y += row.height + down;
    }
    const QMargins m = contentsMargins();
    // The gap added after the last row is taken off again: two rows of 24 with a gap of 6 give 60
    // - 6 = 54, plus the margins. Without rows only the margins remain.
    return y - area.top() - (y > area.top() ? down : 0) + m.top() + m.bottom();
}
