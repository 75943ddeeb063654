/*
 * Gives a button a drop-down menu while its own click keeps working. AddGridFilterMenu creates the
 * menu with its first item and passes it to AttachButtonMenu, which uses the split popup of a tool
 * button or lays a small arrow button over any other kind, kept in position by an event filter.
 */
#include "uGridFilterMenu.h"

#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Keeps the arrow at the right edge of its push button, over the button's full height.
class MenuArrowPlacer : public QObject
{
public:
    MenuArrowPlacer(QAbstractButton* button, QToolButton* arrow)
        : QObject(arrow)
        , arrow_(arrow)
    {
        // The filter belongs to the arrow, and the arrow to the button, so all three go together.
        button->installEventFilter(this);
        Place(button);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Place(static_cast<QWidget*>(watched));
        // False lets the button handle its own resize and show events too.
        return false;
    }

private:
    void Place(QWidget* button)
    {
        // A button 75 wide gets an arrow of 16 at x 57; one 30 wide gets a third, 10, so the arrow
        // can't cover a narrow button.
        const int width = qMin(16, button->width() / 3);
        arrow_->setGeometry(button->width() - width - 2, 2, width, qMax(button->height() - 4, 1));
        arrow_->raise();
    }
    QToolButton* arrow_;
};

} // namespace

void AttachButtonMenu(QAbstractButton* button, QMenu* menu)
{
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        tool->setMenu(menu);
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        return;
    }
    // A push button given the menu itself would only open it, and never run its own action.
    auto* arrow = new QToolButton(button);
    arrow->setObjectName(button->objectName() + u"Menu"_s);
    arrow->setArrowType(Qt::DownArrow);
    arrow->setAutoRaise(true);
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    arrow->setMenu(menu);
    arrow->setPopupMode(QToolButton::InstantPopup);
    arrow->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    new MenuArrowPlacer(button, arrow);
}

QAction* AddGridFilterMenu(QToolButton* button, const QString& restoreName, const QString& menuName)
{
    auto* menu = new QMenu(button);
    menu->setObjectName(menuName);
    QAction* restore = menu->addAction(u"还原(&Z)"_s);
    restore->setObjectName(restoreName);
    AttachButtonMenu(button, menu);
    return restore;
}
