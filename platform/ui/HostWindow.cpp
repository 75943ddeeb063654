#include "HostWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>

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

QWidget* DialogOwner()
{
    if (!qApp)
        return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) {
        const Qt::WindowType type = active->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && !active->testAttribute(Qt::WA_ShowWithoutActivating))
            return active;
    }
    return HostMainWindow();
}

void CentreOnHostMainWindow(QWidget* window)
{
    QRect area;
    if (QWidget* main = HostMainWindow(); main && main != window)
        area = main->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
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
