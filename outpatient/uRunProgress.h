#pragma once
// What the pharmacist sees while a dispensing run works: a busy cursor over the window from the first
// check to the end, and on a run of many prescriptions a dialog with the count done, whose "取消" ends
// the run between two prescriptions where the run may stop there.

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

// The window shows the busy cursor while this lives; the questions of the run, windows of their own,
// keep the arrow.
class TRunBusyCursor
{
public:
    explicit TRunBusyCursor(QWidget* window);
    ~TRunBusyCursor();
    TRunBusyCursor(const TRunBusyCursor&) = delete;
    TRunBusyCursor& operator=(const TRunBusyCursor&) = delete;

private:
    QPointer<QWidget> window_;
    bool hadCursor_ = false;
    QCursor previous_;
};

class TRunProgress
{
public:
    // A run of this many prescriptions or more shows the dialog.
    static constexpr int kShownFrom = 5;

    TRunProgress(QWidget* window, int count, bool cancellable);
    ~TRunProgress();
    TRunProgress(const TRunProgress&) = delete;
    TRunProgress& operator=(const TRunProgress&) = delete;

    // The k-th prescription (from 1) is done. True when the user asked to stop before the next one.
    bool Done(int k);
    bool Shown() const { return dialog_ != nullptr; }

private:
    static constexpr int kRedrawMs = 100;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer drawn_;
    int count_ = 0;
};
