#pragma once

// Text typed where the focus is, each key pressed and released as on a keyboard, events run after each: "\r" is
// Enter.

#include <QApplication>
#include <QKeyEvent>
#include <QString>

inline void TypeWhereFocused(const QString& text)
{
    for (const QChar c : text) {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QCoreApplication::processEvents();
    }
}
