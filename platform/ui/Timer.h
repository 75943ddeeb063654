#pragma once
// A timer whose handler runs inside the handler guard, so a failing tick shows its error and the
// timer goes on.

#include <QTimer>
#include <functional>

class TTimer : public QTimer
{
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr, const QString& name = {});
    void SetInterval(int ms) { setInterval(ms); }
    int Interval() const { return interval(); }
    // Enabled starts the timer afresh; disabling stops it.
    void SetEnabled(bool on);
    bool Enabled() const { return isActive(); }
    std::function<void()> OnTimer;
};
