#pragma once
// Small named widgets the windows build their panels from; the object name is what tests and the
// host's control rights find them by.

#include <QString>

class QDateEdit;
class QWidget;

// A date edit named objectName showing today as yyyy-MM-dd, with its calendar.
QDateEdit* MakeDateEdit(QWidget* parent, const QString& objectName);
