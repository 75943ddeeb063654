#include "HostWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {
const char* const mark = "yfHostMainWindow";
}

QWidget* HostMainWindow()
{
    if (!qApp)
        return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        if (w->property(mark).toBool())
            return w;
    for (QWidget* w : tops)
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

void SetHostMainWindow(QWidget* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        w->setProperty(mark, QVariant());
    if (window)
        window->setProperty(mark, true);
}

QWidget* DialogOwner(const QWidget* except)
{
    if (!qApp)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && modal != except)
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible() && active != except) {
        const Qt::WindowType type = active->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && !active->testAttribute(Qt::WA_ShowWithoutActivating))
            return active;
    }
    return HostMainWindow();
}

namespace {

// The frame's thickness around a window: left and top, right and bottom. The platform window's own: the widget's
// copy is brought up to date only as the window moves or is resized, and a manager that frames a window where it
// stands does neither.
QMargins FrameOf(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && handle->handle())
        return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom()};
}

bool Framed(const QWidget* window)
{
    return !FrameOf(window).isNull();
}

bool Frameless(const QWidget* window)
{
    return window->windowFlags() & Qt::FramelessWindowHint;
}

// Places the window; true when it stood centred already, by a frame the manager drew (or one it will never have).
bool Place(QWidget* window, QWidget* over)
{
    QRect area;
    const QMargins own = FrameOf(window);
    QMargins frame = own;
    if (over) {
        const QMargins overFrame = FrameOf(over->window());
        area = over->window()->geometry().marginsAdded(overFrame);
        if (frame.isNull() && !Frameless(window))
            frame = overFrame;
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid())
        return true;
    QRect outer(QPoint(), window->size().grownBy(frame));
    outer.moveCenter(area.center());
    // Kept whole on the screen where it fits, as a window of its own is.
    if (const QScreen* screen = over ? over->window()->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        if (outer.width() <= free.width())
            outer.moveLeft(std::clamp(outer.left(), free.left(), free.right() + 1 - outer.width()));
        if (outer.height() <= free.height())
            outer.moveTop(std::clamp(outer.top(), free.top(), free.bottom() + 1 - outer.height()));
    }
    // Where the window itself goes inside the frame it has (none yet: where the frame will begin), moved by the
    // difference whatever the widget takes its frame to be.
    const QPoint inner = outer.topLeft() + QPoint(own.left(), own.top());
    if (window->geometry().topLeft() != inner) {
        window->move(window->pos() + inner - window->geometry().topLeft());
        return false;
    }
    return Frameless(window) || Framed(window);
}

// Centres a window again while it comes up: its show step may still size it, and its frame is known only once the
// manager has framed it (a manager may still move it once after). Ends once it is found standing centred by its
// frame, or after ten seconds (a manager that keeps it elsewhere or frames it late, a display without one).
class CentredWhileShown : public QObject
{
public:
    CentredWhileShown(QWidget* window, QWidget* over)
        : QObject(window)
        , window_(window)
        , over_(over)
    {
        setObjectName(QStringLiteral("CentredWhileShown"));
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (shown_.elapsed() > 10000 || !window_->isVisible() || Place(window_, over_.data()))
                timer_.stop();
        });
        window->installEventFilter(this);
    }
    void Over(QWidget* over) { over_ = over; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show) {
            shown_.start();
            timer_.start();
            Place(window_, over_.data());
        } else if (event->type() == QEvent::Resize && timer_.isActive()) {
            Place(window_, over_.data());
        } else if (event->type() == QEvent::Hide) {
            timer_.stop();
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QWidget> over_;
    QElapsedTimer shown_;
    QTimer timer_;
};

} // namespace

void CentreOver(QWidget* window, QWidget* over)
{
    if (over && over->window() == window)
        over = nullptr;
    Place(window, over);
    if (Frameless(window) || window->isVisible())
        return;
    // Found by its name: the class has no meta-object of its own to be told by.
    if (QObject* keeper = window->findChild<QObject*>(QStringLiteral("CentredWhileShown"), Qt::FindDirectChildrenOnly))
        static_cast<CentredWhileShown*>(keeper)->Over(over);
    else
        new CentredWhileShown(window, over);
}

void CentreOnHostMainWindow(QWidget* window)
{
    CentreOver(window, HostMainWindow());
}

void FitOnScreen(QWidget* window)
{
    QWidget* main = HostMainWindow();
    QScreen* screen = main && main != window ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the frame the window manager adds around it.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = area.size() - frame.expandedTo(QSize(16, 40));
    window->resize(window->size().boundedTo(room));
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
