#include "uGridFilterMenu.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

QAction* AddGridFilterMenu(QToolButton* button, const QString& restoreName, const QString& menuName)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(menuName);
    QAction* restore = menu->addAction(u"还原(&Z)"_s);
    restore->setObjectName(restoreName);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    return restore;
}
