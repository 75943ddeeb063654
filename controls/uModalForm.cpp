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
    // Over the window it is opened from, as the module's other dialogs, at its layout's size unless sized.
    ShowOverActiveWindow(form);
    if (!form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    QWidget* owner = DialogOwner();
    if (owner && owner->window() != form) {
        const QRect over = owner->window()->frameGeometry();
        form->move(over.center() - QPoint(form->width() / 2, form->height() / 2));
    } else {
        CentreOnHostMainWindow(form);
    }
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
