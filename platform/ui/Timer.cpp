#include "Timer.h"

#include "HandlerGuard.h"

TTimer::TTimer(QObject* parent, const QString& name)
    : QTimer(parent)
{
    setObjectName(name);
    connect(this, &QTimer::timeout, this, [this] {
        if (OnTimer)
            RunGuarded(OnTimer);
    });
}

void TTimer::SetEnabled(bool on)
{
    if (on)
        start();
    else
        stop();
}
