#pragma once
// A timer whose handler runs inside the handler guard, so a failing tick shows its error and the
// timer goes on. It counts as the workstation's timer does: 1000 ms unless set, and an interval of 0
// never ticks (a Qt timer of 0 would fire on every pass of the event loop).

#include <QTimer>
#include <functional>

class TTimer : public QTimer
{
    Q_OBJECT
public:
    // Made disabled; the form enables it.
    explicit TTimer(QObject* parent = nullptr, const QString& name = {});
    // Restarts the count of an enabled timer.
    void SetInterval(int ms);
    int Interval() const { return interval(); }
    // Enabled starts the timer afresh; disabling stops it.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    std::function<void()> OnTimer;

private:
    void Restart();
    bool enabled_ = false;
};
