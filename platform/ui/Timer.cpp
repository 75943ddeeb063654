/*
 * Runs OnTimer on each timeout; SetInterval and SetEnabled both end in Restart, the one place that
 * starts or stops the count from enabled_ and interval().
 */
#include "Timer.h"

#include "HandlerGuard.h"

TTimer::TTimer(QObject* parent, const QString& name)
    : QTimer(parent)
{
    setObjectName(name);
    setInterval(1000);
    connect(this, &QTimer::timeout, this, [this] {
        if (OnTimer)
            RunGuarded(OnTimer);
    });
}

void TTimer::SetInterval(int ms)
{
    setInterval(ms);
    Restart();
}

void TTimer::SetEnabled(bool on)
{
    enabled_ = on;
    Restart();
}

void TTimer::Restart()
{
    if (enabled_ && interval() > 0)
        start();
    else
        stop();
}
