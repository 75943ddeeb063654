#pragma once
// The menu of a grid's filter button, as every window builds it.

#include <QString>

class QAction;
class QToolButton;

// The item "还原(&Z)" (named restoreName) first in a menu named menuName; the button opens the menu from its
// arrow and keeps its own click. Gives the item; more items go on button->menu().
QAction* AddGridFilterMenu(QToolButton* button, const QString& restoreName, const QString& menuName = {});
