#pragma once
// A widget a tool bar holds is shown and hidden through the tool bar's action for it: the bar shows its widgets by
// their actions as it lays itself out, whatever the widget itself was told.

class QWidget;

// Shows or hides the widget, one a tool bar holds through the bar's action for it.
void SetWidgetShown(QWidget* widget, bool shown);
