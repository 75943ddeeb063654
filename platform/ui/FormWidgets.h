#pragma once
// Small named widgets the windows build their panels from; the object name is what tests and the
// host's control rights find them by.

#include <QString>

#include <utility>

class QDateEdit;
class QWidget;

// A date edit named objectName showing today as yyyy-MM-dd, with its calendar.
QDateEdit* MakeDateEdit(QWidget* parent, const QString& objectName);

// A new W (made from args) with its object name.
template <class W, class... Args> W* Named(const QString& objectName, Args&&... args)
{
    auto* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(objectName);
    return widget;
}
