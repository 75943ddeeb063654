#include "KeyboardHandOver.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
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
    QPointer<QWidget> window;
    QPointer<QWidget> focus;
};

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
    QWidget* back = owner ? owner->window.data() : nullptr;
    if (!back || back == window || !back->isVisible())
        back = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (!back || !back->isVisible())
        return;
    back->activateWindow();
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
            window->activateWindow();
        } else if (event->type() == QEvent::WindowDeactivate && window->isHidden()) {
            // Qt takes the activation from a window it hides before the window leaves the screen: the keyboard
            // is handed back then, before X gives it to nobody.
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
    owner->window = active;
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
