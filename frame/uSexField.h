#pragma once
// A patient's sex in a window's field: shown as its word, kept as its code for the row the window writes.

#include <QString>

class QWidget;

// Into a line edit or a label: the word of the code "1" or "2" (a text the source already gives stays as it is);
// the code stays with the field.
void ShowSex(QWidget* field, const QString& code);
// The code while the field shows what ShowSex put there, else the field's own text (cleared or filled otherwise).
QString SexCodeOf(const QWidget* field);
