/*
 * Looks for the action that a parent tool bar keeps for the widget and switches that, falling back
 * to the widget's own visibility elsewhere.
 */
#include "ToolBarItems.h"

#include <QAction>
#include <QToolBar>

void SetWidgetShown(QWidget* widget, bool shown)
{
    if (auto* bar = qobject_cast<QToolBar*>(widget->parentWidget())) {
        for (QAction* action : bar->actions()) {
            if (bar->widgetForAction(action) == widget) {
                action->setVisible(shown);
                return;
            }
        }
    }
    widget->setVisible(shown);
}
