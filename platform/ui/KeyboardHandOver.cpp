#include "KeyboardHandOver.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <deque>
#include <memory>
#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

// Qt's own entry for a key pressed at a window: the shortcut map first (a window's Alt+letter), as for a key read
// from the display. Exported by Qt for its test library.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(
    QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString& text, bool autorep, ushort count);

namespace {

const char* const kKeysAheadName = "KeysTypedAhead";
const char* const kHeld = "held";
// The X time of the last key the program was given, for moving the keyboard itself.
const char* const kKeyTime = "keyTime";
// The application's property that holds the function writing a line to the module's log (SetKeyboardLog), as a
// number: the program's copies of this code share it.
const char* const kLog = "yfKeyboardLog";

// The head of a key event as the X display sends it: `event` is the window X gave the key to.
struct XKeyEventHead
{
    uint8_t responseType;
    uint8_t detail;
    uint16_t sequence;
    uint32_t time;
    uint32_t root;
    uint32_t event;
};
constexpr uint8_t kXKeyPress = 2;
constexpr uint8_t kXKeyRelease = 3;

// Keys X gave a box (or any window) that Qt reads only after the box was answered and hidden: the keys typed
// straight on after the Enter that closed it, read together with that Enter on a busy workstation. Qt hands them
// to the hidden box, which would swallow them. They are kept, in order, and handed to the window that has the
// keyboard next, before any key typed after them; so are the keys that reach a window answered that stays up for
// the next (a sign-in dialog). While the program gets its next window ready (TakeKeyboardNow) they wait. One
// keeper serves the whole program, the module's copy of this code too: it is found by its name.
class KeysTypedAhead : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit KeysTypedAhead(QObject* parent)
        : QObject(parent)
    {
        setObjectName(QLatin1String(kKeysAheadName));
        setProperty(kHeld, 0);
    }

    // Keys X gave a window the program has destroyed since (a box answered and gone before its keys were read)
    // would be dropped, the window being unknown: they are read as keys of a hidden window of the keeper's own,
    // and kept as those of a hidden box are.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* key = static_cast<XKeyEventHead*>(message);
        const uint8_t kind = key->responseType & 0x7f;
        if (kind != kXKeyPress && kind != kXKeyRelease)
            return false;
        setProperty(kKeyTime, uint(key->time));
        if (Known(key->event))
            return false;
        if (!catcher_) {
            // Never shown and never destroyed: it lives as long as the program's connection to the display.
            catcher_ = new QWindow;
            catcher_->create();
        }
        key->event = uint32_t(catcher_->winId());
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            || !event->spontaneous() || !watched->isWindowType())
            return false;
        auto* window = static_cast<QWindow*>(watched);
        if (!window->isVisible() || ForTheNextWindow(window)) {
            // Taken for no shortcut of the window it was read with; the press itself follows and is kept.
            if (type == QEvent::ShortcutOverride)
                event->accept();
            else
                keys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            Retry(0);
            return true;
        }
        if (!keys_.empty() && !Held())
            HandOn(window);
        return false;
    }

private:
    bool Held() const { return property(kHeld).toInt() > 0; }
    static bool Known(uint32_t id)
    {
        for (const QWindow* window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == id)
                return true;
        return false;
    }
    static bool ForTheNextWindow(const QWindow* window)
    {
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return top->property(kKeysForTheNextWindow).toBool();
        return false;
    }
    void Retry(int ms)
    {
        if (!retrying_) {
            retrying_ = true;
            QTimer::singleShot(ms, this, [this] {
                retrying_ = false;
                HandOnToTheKeyboard();
            });
        }
    }
    // When no later key comes: to the window that has the keyboard once one has, two seconds of the program's
    // time at most.
    void HandOnToTheKeyboard()
    {
        if (keys_.empty())
            return;
        QWindow* window = QGuiApplication::focusWindow();
        if (Held() || !window || !window->isVisible() || ForTheNextWindow(window)) {
            if (!Held() && ++tries_ > 100) {
                Log(QStringLiteral("预先输入的%1个按键等待约2秒仍无窗口接收，已丢弃").arg(Presses()));
                keys_.clear();
                tries_ = 0;
                return;
            }
            Retry(20);
            return;
        }
        HandOn(window);
    }
    // Presses only: a key is a press and its release.
    qsizetype Presses() const
    {
        qsizetype presses = 0;
        for (const auto& key : keys_)
            presses += key->type() == QEvent::KeyPress ? 1 : 0;
        return presses;
    }
    void Log(const QString& line) const
    {
        if (const auto write = reinterpret_cast<void (*)(const QString&)>(qApp->property(kLog).value<quintptr>()))
            write(line);
    }
    void HandOn(QWindow* window)
    {
        tries_ = 0;
        QPointer<QWindow> to(window);
        while (!keys_.empty() && to && to->isVisible()) {
            const std::unique_ptr<QKeyEvent> key = std::move(keys_.front());
            keys_.pop_front();
            if (key->type() == QEvent::KeyPress
                && qt_sendShortcutOverrideEvent(to, key->timestamp(), key->key(), key->modifiers(), key->text(),
                    key->isAutoRepeat(), ushort(key->count())))
                continue;
            QCoreApplication::sendEvent(to, key.get());
        }
    }

    std::deque<std::unique_ptr<QKeyEvent>> keys_;
    QWindow* catcher_ = nullptr;
    bool retrying_ = false;
    int tries_ = 0;
};

QObject* KeysAhead()
{
    if (!qApp)
        return nullptr;
    QObject* keeper = qApp->findChild<QObject*>(QLatin1String(kKeysAheadName), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        auto* keysAhead = new KeysTypedAhead(qApp);
        qApp->installEventFilter(keysAhead);
        qApp->installNativeEventFilter(keysAhead);
        keeper = keysAhead;
    }
    return keeper;
}

// Keys typed ahead wait while the program holds them.
class KeysHeld
{
public:
    KeysHeld()
        : keeper_(KeysAhead())
    {
        if (keeper_)
            keeper_->setProperty(kHeld, keeper_->property(kHeld).toInt() + 1);
    }
    ~KeysHeld()
    {
        if (keeper_)
            keeper_->setProperty(kHeld, keeper_->property(kHeld).toInt() - 1);
    }
    KeysHeld(const KeysHeld&) = delete;
    KeysHeld& operator=(const KeysHeld&) = delete;

private:
    QPointer<QObject> keeper_;
};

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

// The X input focus moved to the window at once, as a program may move it between its own windows while one of
// them has it. A window manager, asked to activate a window, does it only when it next reads its events: a box
// hidden meanwhile leaves X the keyboard for no window of the program, and the keys typed then (straight on
// after the Enter that closed the box, on a busy workstation) are lost before the program could read them. Only
// for a window on the screen: X refuses the focus to any other.
void FocusOnX(QWidget* window)
{
#if QT_CONFIG(xcb)
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const QWindow* handle = window->windowHandle();
    if (!connection || !handle || !handle->isExposed())
        return;
    // At the time of the last key: X takes no focus moved at a time before the last move.
    const QObject* keeper = KeysAhead();
    const uint time = keeper ? keeper->property(kKeyTime).toUInt() : 0;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(handle->winId()),
        time != 0 ? xcb_timestamp_t(time) : xcb_timestamp_t(XCB_CURRENT_TIME));
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

void Activate(QWidget* window)
{
    handedTo = window;
    FocusOnX(window);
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
    KeysAhead();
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
    KeysAhead();
    window->installEventFilter(new HandOverFilter(window));
}

void SetKeyboardLog(void (*write)(const QString& line))
{
    if (qApp)
        qApp->setProperty(kLog, QVariant::fromValue(reinterpret_cast<quintptr>(write)));
}

void TakeKeyboardNow(QWidget* window)
{
    const KeysHeld held;
    if (!window->isActiveWindow())
        Activate(window);
    // A window just shown is on the screen only once the window manager has put it there: the keyboard is
    // moved to it then, not left to the manager's turn.
    bool focused = window->windowHandle() && window->windowHandle()->isExposed();
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow() && window->isVisible() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!focused && window->windowHandle() && window->windowHandle()->isExposed()) {
            focused = true;
            FocusOnX(window);
        }
        if (!window->isActiveWindow())
            QThread::msleep(5);
    }
}

void PassKeyboardOn(QWidget* from, QWidget* to)
{
    TakeKeyboardNow(to);
    from->hide();
}
