#pragma once
// Colours stored the workstation's way: $00BBGGRR (blue in the high byte), or $FF0000nn for the
// workstation's system colour number nn (the info background $FF000018 ...).

#include <QColor>

QColor ColorFromWin(quint32 value);
// $00BBGGRR of an opaque colour.
quint32 WinFromColor(const QColor& color);
// Sets the window and base colours of a widget's palette and lets it fill its background.
class QWidget;
void SetWidgetColor(QWidget* widget, quint32 winColor);
