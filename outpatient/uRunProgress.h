#pragma once
// What the pharmacist sees while a dispensing run works: a busy cursor over the window from the first
// check to the end, and on a run of many prescriptions that takes a while a dialog with the count done,
// whose "取消" ends the run between two prescriptions where the run may stop there.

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
    // A run of this many prescriptions or more may show the dialog.
    static constexpr int kShownFrom = 5;
    // It shows once the run has worked this long: a quick run ends before the dialog, and the window
    // behind it, would have been drawn.
    static constexpr int kShowAfterMs = 400;

    TRunProgress(QWidget* window, int count, bool cancellable);
    ~TRunProgress();
    TRunProgress(const TRunProgress&) = delete;
    TRunProgress& operator=(const TRunProgress&) = delete;

    // The k-th prescription (from 1) is done. True when the user asked to stop before the next one.
    bool Done(int k);
    bool Shown() const { return shown_; }

    // How long a run works before its dialog shows (kShowAfterMs; 0 shows it after the first prescription).
    static void SetShowAfterMs(int ms);

private:
    static constexpr int kRedrawMs = 100;
    void Show(int k);

    QPointer<QWidget> window_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer started_;
    QElapsedTimer drawn_;
    int count_ = 0;
    bool cancellable_ = false;
    bool shown_ = false;
};
