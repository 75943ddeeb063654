/*
 * Creates the combo box without items and sets its object name.
 */
#include "ExpandComboBox.h"

TExpandComboBox::TExpandComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent)
{
    setObjectName(name);
}
