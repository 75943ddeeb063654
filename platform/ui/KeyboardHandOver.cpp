#include "KeyboardHandOver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

// Who had the keyboard when the window it belongs to was shown.
class KeyboardOwner : public QObject
{
public:
    explicit KeyboardOwner(QWidget* window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("KeyboardOwner"));
    }
    QPointer<QWidget> active;
    QPointer<QWidget> focus;
};

// The window the keyboard was last handed to. X gives it the keyboard at once, Qt hears of it only when it next
// reads its events: a window hidden straight after it was handed the keyboard (a box closed, then the window it
// went back to closes) is not yet Qt's active window, and hears no deactivation.
QPointer<QWidget> handedTo;

void Activate(QWidget* window)
{
    handedTo = window;
    window->activateWindow();
}

KeyboardOwner* OwnerOf(QWidget* window, bool make)
{
    auto* owner = window->findChild<KeyboardOwner*>(QStringLiteral("KeyboardOwner"), Qt::FindDirectChildrenOnly);
    if (!owner && make)
        owner = new KeyboardOwner(window);
    return owner;
}

// The window noted for the window (else the one it was opened over) is activated, and the control that had the
// keyboard there takes it.
void HandBack(QWidget* window)
{
    const KeyboardOwner* owner = OwnerOf(window, false);
    QWidget* back = owner ? owner->active.data() : nullptr;
    if (!back || back == window || !back->isVisible())
        back = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!back || !back->isVisible())
        return;
    Activate(back);
    QWidget* focus = owner ? owner->focus.data() : nullptr;
    if (focus && focus->window() == back && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

class HandOverFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            NoteKeyboardOwner(window);
            Activate(window);
        } else if (event->type() == QEvent::WindowDeactivate && window->isHidden()) {
            // Qt takes the activation from a window it hides before the window leaves the screen: the keyboard
            // is handed back then, before X gives it to nobody.
            HandBack(window);
        } else if (event->type() == QEvent::Hide && !event->spontaneous() && window == handedTo) {
            // Hidden while X holds the keyboard for it but before Qt made it active: no deactivation comes.
            const QWidget* active = QApplication::activeWindow();
            if (!active || active == window || !active->isVisible())
                HandBack(window);
        }
        return false;
    }
};

} // namespace

void NoteKeyboardOwner(QWidget* window)
{
    if (!window)
        return;
    KeyboardOwner* owner = OwnerOf(window, true);
    QWidget* active = QApplication::activeWindow();
    if (active == window || (active && window->isAncestorOf(active)))
        return; // shown again while it has the keyboard: who had it before still gets it back
    owner->active = active;
    owner->focus = active ? active->focusWidget() : nullptr;
}

void GiveKeyboardBack(QWidget* window)
{
    if (window && window->isActiveWindow())
        HandBack(window);
}

void HandKeyboardOver(QWidget* window)
{
    window->installEventFilter(new HandOverFilter(window));
}

void TakeKeyboardNow(QWidget* window)
{
    if (!window->isActiveWindow())
        Activate(window);
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow() && window->isVisible() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window->isActiveWindow())
            QThread::msleep(5);
    }
}

void PassKeyboardOn(QWidget* from, QWidget* to)
{
    TakeKeyboardNow(to);
    from->hide();
}
