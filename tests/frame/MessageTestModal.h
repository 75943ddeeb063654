#pragma once
// Acting on the modal window a call is about to show: the action runs once the window is up; a
// window still open long after is rejected so a broken test fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Runs act(window) on the next modal window; returns a flag that says whether it ran.
inline std::shared_ptr<bool> WhenModal(std::function<void(QWidget*)> act)
{
    auto ran = std::make_shared<bool>(false);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran, clock] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *ran = true;
            // Focus moves send their events only in the active window.
            QApplication::setActiveWindow(w);
            act(w);
        } else if (clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared";
        }
    });
    timer->start();
    return ran;
}

inline void SendKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target->focusWidget() ? target->focusWidget() : target, &press);
}

// Safety net: rejects whatever modal window is still open after a long while.
class ModalWatchdog
{
public:
    ModalWatchdog()
    {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "modal window left open: " << d->objectName().toStdString();
                d->done(-1);
            }
        });
        timer_.start(30000);
    }

private:
    QTimer timer_;
};
