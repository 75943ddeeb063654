#include "ModalDialog.h"

#include "HostWindow.h"
#include "KeyboardHandOver.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {

class DialogFrame : public QObject
{
public:
    DialogFrame(QWidget* window, bool frame)
        : QObject(window)
        , frame_(frame)
    {
        setObjectName(QStringLiteral("DialogFrame"));
        window->installEventFilter(this);
    }
    bool frame_;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent before the window is mapped: the manager reads its kind and owner when it takes the window on.
        if (event->type() != QEvent::Show || watched != parent())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        const bool buttons = window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        if (frame_ && !buttons) {
            // Set again, so that the native window made since takes it.
            window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
            window->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
        }
        // Owned on the desktop by the window it is opened over; its owner as an object stays whoever made it.
        QWidget* owner = DialogOwner(window);
        if (owner && owner->window() != window && window->windowHandle() && owner->window()->windowHandle())
            window->windowHandle()->setTransientParent(owner->window()->windowHandle());
        return false;
    }
};

// Found by its name: the class has no meta-object of its own, and a cast by type would take any child for it.
DialogFrame* FrameOf(QWidget* window)
{
    return static_cast<DialogFrame*>(
        window->findChild<QObject*>(QStringLiteral("DialogFrame"), Qt::FindDirectChildrenOnly));
}

} // namespace

void UseDialogFrame(QWidget* window)
{
    const Qt::WindowFlags kept = window->windowFlags() & (Qt::WindowType_Mask | Qt::WindowStaysOnTopHint);
    window->setWindowFlags(kept | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (DialogFrame* frame = FrameOf(window))
        frame->frame_ = true;
    else
        new DialogFrame(window, true);
}

void ShowOverActiveWindow(QWidget* window)
{
    if (!FrameOf(window))
        new DialogFrame(window, false);
}

TModalDialog::TModalDialog(QWidget* parent)
    : QDialog(parent ? parent : HostMainWindow())
{
    setModal(true);
    UseDialogFrame(this);
}

int TModalDialog::ShowModal()
{
    setResult(ModalResult::None);
    // A dialog its code did not size comes up at its layout's size: a window not shown yet has a size of
    // the platform's (a child window's is a few pixels), which would show it at its smallest.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    // A dialog laid out wider or taller than the workstation's screen is kept whole on it.
    FitOnScreen(this);
    CentreOnHostMainWindow(this);
    return exec();
}

void TModalDialog::SetModalResult(int result)
{
    if (result != ModalResult::None)
        done(result);
}

void TModalDialog::AddOkCancel(QBoxLayout* row, QAbstractButton* ok, QAbstractButton* cancel)
{
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QAbstractButton::clicked, this, [this] { SetModalResult(ModalResult::Ok); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
}

void TModalDialog::done(int result)
{
    GiveKeyboardBack(this);
    QDialog::done(result);
}

void TModalDialog::reject()
{
    done(ModalResult::Cancel);
}

void TModalDialog::WatchKeys(QObject* object)
{
    if (object->isWidgetType()) {
        object->removeEventFilter(this);
        object->installEventFilter(this);
    }
    for (QObject* child : object->children())
        WatchKeys(child);
}

void TModalDialog::childEvent(QChildEvent* event)
{
    QDialog::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        WatchKeys(event->child());
}

void TModalDialog::showEvent(QShowEvent* event)
{
    NoteKeyboardOwner(this);
    for (QObject* child : children())
        WatchKeys(child);
    QDialog::showEvent(event);
}

bool TModalDialog::FormKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() == Qt::Key_Escape) {
        done(ModalResult::Cancel);
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = focusWidget();
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        button->click();
        return true;
    }
    if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
        return false; // a memo takes Enter as a line break
    focusNextChild();
    return true;
}

bool TModalDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        return FormKeyDown(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TModalDialog::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}
