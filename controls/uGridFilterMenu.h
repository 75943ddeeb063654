#pragma once
// The menus of buttons that also act on their own click: a grid's filter button, a print button.

#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QToolButton;

// The menu opens from an arrow at the button's right edge; a click on the button itself runs its own
// action. A tool button shows its arrow part; a push button gets an arrow button of its own inside it,
// named after it with "Menu" added.
void AttachButtonMenu(QAbstractButton* button, QMenu* menu);

// The item "还原(&Z)" (named restoreName) first in a menu named menuName; the button opens the menu from its
// arrow and keeps its own click. Gives the item; more items go on button->menu().
QAction* AddGridFilterMenu(QToolButton* button, const QString& restoreName, const QString& menuName = {});
