/*
 * Holds its caller in a local event loop until a single-shot timer ends it.
 */
#include "uReaderWait.h"

#include <QEventLoop>
#include <QTimer>

void WaitKeepingWindowsPainted(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
