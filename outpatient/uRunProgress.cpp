#include "uRunProgress.h"
#include "FormWidgets.h"

#include <QProgressDialog>

using namespace Qt::StringLiterals;

TRunBusyCursor::TRunBusyCursor(QWidget* window)
    : window_(window)
{
    if (!window)
        return;
    hadCursor_ = window->testAttribute(Qt::WA_SetCursor);
    previous_ = window->cursor();
    window->setCursor(Qt::WaitCursor);
}

TRunBusyCursor::~TRunBusyCursor()
{
    if (!window_)
        return;
    if (hadCursor_)
        window_->setCursor(previous_);
    else
        window_->unsetCursor();
}

namespace {

QString ProgressText(int done, int count)
{
    return u"正在发药：已完成%1张，共%2张处方"_s.arg(done).arg(count);
}

int showAfterMs = TRunProgress::kShowAfterMs;

} // namespace

void TRunProgress::SetShowAfterMs(int ms)
{
    showAfterMs = ms;
}

TRunProgress::TRunProgress(QWidget* window, int count, bool cancellable)
    : window_(window)
    , count_(count)
    , cancellable_(cancellable)
{
    if (count >= kShownFrom)
        started_.start();
}

TRunProgress::~TRunProgress()
{
    delete dialog_.data();
}

void TRunProgress::Show(int k)
{
    shown_ = true;
    auto* dialog = Named<QProgressDialog>(u"RunProgress"_s, window_);
    dialog->setWindowTitle(u"发药"_s);
    dialog->setLabelText(ProgressText(k, count_));
    dialog->setRange(0, count_);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    if (cancellable_)
        dialog->setCancelButtonText(u"取消"_s);
    else
        dialog->setCancelButton(nullptr);
    // The window takes no input while its run works; the dialog's button stays usable. Shown as the
    // dialog shows itself, so that each new count lets the click on "取消" in.
    dialog->setWindowModality(Qt::WindowModal);
    if (!QMetaObject::invokeMethod(dialog, "forceShow"))
        dialog->show();
    dialog_ = dialog;
}

bool TRunProgress::Done(int k)
{
    if (!shown_) {
        // Nothing is shown before the run has taken a while, so no click can have come.
        if (!started_.isValid() || started_.elapsed() < showAfterMs)
            return false;
        Show(k);
    } else if (!dialog_) {
        return false;
    } else if (drawn_.isValid() && drawn_.elapsed() < kRedrawMs) {
        // Drawn at most ten times a second: one drawing costs more than a prescription's statements on
        // a quick server. A click waits for the next drawing, which lets it in.
        return dialog_->wasCanceled();
    } else {
        dialog_->setLabelText(ProgressText(k, count_));
    }
    drawn_.start();
    // A modal dialog shown lets the events in here, so a click on "取消" is seen.
    dialog_->setValue(k);
    return dialog_->wasCanceled();
}
