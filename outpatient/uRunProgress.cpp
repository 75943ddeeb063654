#include "uRunProgress.h"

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

} // namespace

TRunProgress::TRunProgress(QWidget* window, int count, bool cancellable)
    : count_(count)
{
    if (count < kShownFrom)
        return;
    auto* dialog = new QProgressDialog(window);
    dialog->setObjectName(u"RunProgress"_s);
    dialog->setWindowTitle(u"发药"_s);
    dialog->setLabelText(ProgressText(0, count));
    dialog->setRange(0, count);
    dialog->setValue(0);
    // Shown at once: the count is what it is for.
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    if (cancellable)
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

TRunProgress::~TRunProgress()
{
    delete dialog_.data();
}

bool TRunProgress::Done(int k)
{
    if (!dialog_)
        return false;
    // Drawn at most ten times a second: one drawing costs more than a prescription's statements on a
    // quick server. A click waits for the next drawing, which lets it in.
    if (drawn_.isValid() && drawn_.elapsed() < kRedrawMs)
        return dialog_->wasCanceled();
    drawn_.start();
    dialog_->setLabelText(ProgressText(k, count_));
    // A modal dialog shown lets the events in here, so a click on "取消" is seen.
    dialog_->setValue(k);
    return dialog_->wasCanceled();
}
