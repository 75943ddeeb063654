#include "uModalForm.h"

#include "HostWindow.h"
#include "ModalDialog.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

// The keys a dialog answers that no control of it took: Enter presses its default button, Esc closes it (Cancel).
class ModalKeys : public QObject
{
public:
    explicit ModalKeys(QWidget* form)
        : QObject(form)
        , form_(form)
    {
        form->installEventFilter(this);
    }
    ~ModalKeys() override { form_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != form_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            for (QPushButton* button : form_->findChildren<QPushButton*>()) {
                if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                    button->click();
                    return true;
                }
            }
            return false;
        }
        if (key->key() == Qt::Key_Escape) {
            form_->close();
            return true;
        }
        return false;
    }

private:
    QWidget* form_;
};

} // namespace

int RunModalForm(QWidget* form, int& result, bool& shown)
{
    result = 0;
    shown = true;
    form->setWindowModality(Qt::ApplicationModal);
    // A dialog to the window manager too: a plain window is owned by none, and a click on the window it was opened
    // from would put that window over it.
    if (form->windowType() == Qt::Window)
        form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // Over the window it is opened from, as the module's other dialogs, at its layout's size unless sized.
    ShowOverActiveWindow(form);
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    // Its show step may size it still: it is centred again then, and once the window manager has framed it.
    QWidget* owner = DialogOwner();
    CentreOver(form, owner && owner->window() != form ? owner : HostMainWindow());
    const ModalKeys keys(form);
    form->show();
    QEventLoop loop;
    while (result == 0 && form->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    shown = false;
    form->hide();
    if (result == 0)
        result = 2;
    return result;
}
