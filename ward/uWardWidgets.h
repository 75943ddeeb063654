#pragma once
// Named widgets as the ward windows make them.

#include "uReviewFormBase.h"

#include <QString>
#include <Qt>

class QCheckBox;
class QDateEdit;
class QPushButton;
class QWidget;

QCheckBox* NamedCheck(QWidget* parent, const QString& name, const QString& caption);
// A date edit shown as "yyyy-MM-dd" with its calendar.
QDateEdit* DateEdit(QWidget* parent, const QString& name);
// The keys of a window over two grids: Insert and Ctrl+Delete swallowed, Alt+1 to the upper grid and Alt+2 to
// the lower one; true, with the key cleared, when it was one of them.
bool TakeTwoGridKeys(int& key, Qt::KeyboardModifiers shift, QWidget* upper, QWidget* lower);
