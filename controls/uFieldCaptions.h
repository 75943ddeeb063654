#pragma once
// Captions that name a field: the label is the field's (its buddy) and shows and hides with it.

#include <QString>

class QLabel;
class QWidget;

QLabel* CaptionOf(QWidget* field, const QString& caption);
void ShowWithCaption(QWidget* field, bool shown);
