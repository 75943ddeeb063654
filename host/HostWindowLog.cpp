/*
 * Writes a log of the module's windows and pages with the layout faults found in each. Step names
 * the current action; Checkpoint then measures the page and the visible windows not yet marked as
 * measured, while the event filter catches modal windows as they show, since those hold up the
 * caller until they are answered. Both ways meet in Measure, which collects the faults from
 * LayoutFaults and appends one tab-separated line. The mark is a property on the window itself,
 * cleared when it hides.
 */
#include "HostWindowLog.h"

#include "ListPrompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {

// A caption's text as drawn: "&" marks a key, "&&" draws one.
QString DrawnText(QString text)
{
    // The placeholder keeps a doubled "&" from being removed with the single ones: "A&&B &C"
    // becomes "A\x01B &C", then "A\x01B C", then "A&B C".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width of the widest line in the widget's own font, since a caption with line breaks needs no
// more room than its longest line.
int TextWidth(const QWidget* widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : DrawnText(text).split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

QString Size(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Names a control for the log by its object name, or by its class when it has none, with the drawn
// caption behind it, as in: btnOK "OK".
QString Name(const QWidget* widget)
{
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + DrawnText(text) + QLatin1Char('"');
}

// Inside a part that shows or scrolls its own children (a grid's cells, a combo's or spin box's editor, a
// tab bar's arrows, a list that scrolls by design): not the window's controls.
bool OwnPartOfAnother(const QWidget* widget, const QWidget* top)
{
    // The walk starts at the parent, so a grid or combo box is itself still measured while what
    // lies inside it is not.
    for (const QWidget* p = widget->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
        // The scroll area named BaseFormScroll is the exception: it holds the form's own controls,
        // so they count as the window's. Text editors and other scrolling widgets derive from
        // QAbstractScrollArea too and stop here.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p);
            area && !(qobject_cast<const QScrollArea*>(p) && p->objectName() == QStringLiteral("BaseFormScroll")))
            return true;
    }
    return false;
}

// Tells which widgets are worth checking. Buttons and labels count when they have something to
// draw, the input controls and grids even when empty; plain containers are left out.
bool Measured(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return !DrawnText(button->text()).trimmed().isEmpty() || !button->icon().isNull();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// The part of the widget its parents let show, in its own coordinates.
QRect ShownPart(const QWidget* widget, const QWidget* top)
{
    // At each step offset is the widget's position within the current parent, so the parent's area
    // in the widget's coordinates begins at -offset. A 50x20 widget at 80,10 in a 100x40 parent
    // meets a rectangle from -80,-10 and keeps 20x20. Every ancestor up to top cuts further, so a
    // clip by an outer container is found as well.
    QRect shown(QPoint(0, 0), widget->size());
    QPoint offset(0, 0);
    for (const QWidget* w = widget; w != top && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget* parent = w->parentWidget();
        shown &= QRect(-offset, parent->size());
        // Positions of a window are on the screen and not in a parent, so the sum must not go on
        // past it.
        if (parent->isWindow())
            break;
    }
    return shown;
}

// What the caption needs beyond the room its control gives it, in pixels; 0 when it shows whole.
int CaptionShortfall(QWidget* widget)
{
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (DrawnText(button->text()).isEmpty())
            return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        // The style is asked for the room inside the frame, because borders and padding differ
        // between styles.
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        // The icon takes its width and a gap of 4 from the caption. With a 16 px icon, a 60 px
        // text and 70 px of room, 60 + 20 - 70 leaves 10 px lacking.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return std::max(0, TextWidth(button, button->text()) + icon - room);
    }
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The contents rectangle leaves out the box or circle, so the room is what remains beside
        // it for the text.
        const QStyle::SubElement contents
            = qobject_cast<QCheckBox*>(widget) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        const int room = button->style()->subElementRect(contents, &option, button).width();
        return std::max(0, TextWidth(button, button->text()) - room);
    }
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
        // An icon-only button draws no caption, so its text cannot be cut.
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly || DrawnText(button->text()).isEmpty())
            return 0;
        const int icon = button->toolButtonStyle() == Qt::ToolButtonTextOnly || button->icon().isNull()
            ? 0
            : button->iconSize().width() + 4;
        return std::max(0, TextWidth(button, button->text()) + icon - (button->width() - 6));
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A wrapping label can break its text onto more lines, and the plain width of rich text
        // would count its tags, so neither is judged by width.
        if (label->wordWrap() || Qt::mightBeRichText(label->text()) || label->text().trimmed().isEmpty())
            return 0;
        // The indent is negative when Qt is to choose it, and must not add room here.
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        return std::max(0, TextWidth(label, label->text()) - room);
    }
    return 0;
}

} // namespace

QStringList LayoutFaults(QWidget* top, const QRect& area)
{
    QStringList faults;
    // An empty area is not valid, which skips this test for pages. The frame is compared, so the
    // title bar and borders must fit on the screen too.
    if (area.isValid() && !area.contains(top->frameGeometry())) {
        const QRect frame = top->frameGeometry();
        faults << QStringLiteral("stands at %1,%2 %3 outside the screen's %4")
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(Size(frame.size()), Size(area.size()));
    }
    // Without a layout the hint is invalid and sets no lower limit.
    if (const QSize least = top->minimumSizeHint();
        least.isValid() && (top->width() < least.width() || top->height() < least.height()))
        faults << QStringLiteral("is %1, its layout needs %2").arg(Size(top->size()), Size(least));
    // A scroll bar in view means the content outgrew its viewport; scroll areas inside another
    // control are passed over.
    for (QScrollArea* scroll : top->findChildren<QScrollArea*>()) {
        if (!scroll->isVisible() || OwnPartOfAnother(scroll, top))
            continue;
        if (scroll->horizontalScrollBar()->isVisible() || scroll->verticalScrollBar()->isVisible())
            faults << QStringLiteral("%1 scrolls: %2 shown in %3")
                          .arg(scroll->objectName(), Size(scroll->widget() ? scroll->widget()->size() : QSize()),
                              Size(scroll->viewport()->size()));
    }
    QStringList cut;
    QStringList shortCaptions;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        // Child dialogs are windows of their own and have their own line; hidden controls and
        // those without an area have nothing to be cut.
        if (!widget->isVisible() || widget->isWindow() || !Measured(widget) || OwnPartOfAnother(widget, top)
            || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const QRect shown = ShownPart(widget, top);
        // A control clipped away completely shows as 0x0. One that is cut is not also checked for
        // its caption, so it is listed once.
        if (shown.size() != widget->size())
            cut << QStringLiteral("%1 shows %2 of %3").arg(Name(widget), Size(shown.size()), Size(widget->size()));
        else if (const int lacking = CaptionShortfall(widget); lacking > 0)
            shortCaptions << QStringLiteral("%1 lacks %2 px for its caption").arg(Name(widget)).arg(lacking);
    }
    faults << cut << shortCaptions;
    return faults;
}

HostWindowLog::HostWindowLog(const QString& path, QWidget* mainWindow, bool closeModals)
    : path_(path)
    , main_(mainWindow)
    , closeModals_(closeModals)
{
    // Creates or empties the file and closes it at once; Write reopens it to append each line, so
    // earlier lines are already in the file if the run breaks off.
    QFile(path_).open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A filter on the application sees the events of its widgets without a hook in each window.
    // The application object must therefore exist before the log does.
    qApp->installEventFilter(this);
}

HostWindowLog::~HostWindowLog()
{
    // The application may already be gone when the log is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

void HostWindowLog::Step(const QString& action)
{
    // Lines carry the action set at the moment of measuring, so this must be called before the
    // action runs.
    action_ = action;
}

void HostWindowLog::Write(const QString& line)
{
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

void HostWindowLog::Measure(QWidget* widget, const QString& kind)
{
    // Layout changes still waiting in the queue are carried out first; otherwise sizes from before
    // them would be measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const bool page = kind == QStringLiteral("page");
    // For a page, the class and title come from a visible direct child, the last one if there are
    // several, and from the page itself when there is none. The geometry and the faults are still
    // those of the page.
    QWidget* form = widget;
    if (page)
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                form = child;
    const QScreen* screen = widget->screen();
    const QRect area = page || !screen ? QRect() : screen->availableGeometry();
    // A page's position is given within its window, a window's on the screen with its frame.
    const QRect where
        = page ? QRect(widget->mapTo(widget->window(), QPoint()), widget->size()) : widget->frameGeometry();
    QStringList fields {action_, kind, QString::fromLatin1(form->metaObject()->className()), form->windowTitle(),
        QStringLiteral("%1,%2 %3").arg(where.x()).arg(where.y()).arg(Size(where.size())),
        LayoutFaults(widget, area).join(QStringLiteral("; "))};
    // Escaped before the join, so that the tabs between the fields stay as they are.
    for (QString& field : fields)
        field = ListPrompter::EscapeLine(field);
    Write(fields.join(QLatin1Char('\t')));
    widget->setProperty("WindowLogMeasured", true);
}

// A window of the module: a window or dialog of its own, not the host's, a menu, list or tip.
static bool ModuleWindow(const QWidget* widget, const QWidget* main)
{
    // Pop-up menus, combo box lists and tool tips are top-level widgets too; their window types
    // are not among those accepted below.
    if (!widget->isWindow() || widget == main)
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

void HostWindowLog::Checkpoint(QWidget* page)
{
    // The page is measured at each checkpoint, marked or not. Without a visible page a short line
    // with the action and "none" still records that the action was run.
    if (page && page->isVisible())
        Measure(page, QStringLiteral("page"));
    else
        Write(ListPrompter::EscapeLine(action_) + QStringLiteral("\tnone"));
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (ModuleWindow(widget, main_) && widget->isVisible() && !widget->property("WindowLogMeasured").toBool())
            Measure(widget, QStringLiteral("window"));
}

bool HostWindowLog::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown again is measured again.
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        watched->setProperty("WindowLogMeasured", QVariant());
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Windows that are not modal are left to the next Checkpoint.
        if (ModuleWindow(widget, main_) && widget->isModal()) {
            // Measured once its own loop runs and its layout has settled.
            QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(widget)] {
                // The window may have been closed or deleted before the timer fires; the QPointer
                // is null then.
                if (!window || !window->isVisible())
                    return;
                Measure(window, QStringLiteral("modal"));
                if (!closeModals_)
                    return;
                // Rejecting ends a dialog as a cancel does, so the code waiting on it goes on with
                // that result.
                if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                    dialog->reject();
                else
                    window->close();
            });
        }
    }
    // False lets the event go on to its widget; the log only watches.
    return false;
}
