#pragma once
// Money shown in cents in every grid of a form.

class QWidget;

#include <QString>

// A field of money by its name, as the tables name them: an amount (…JE…) or a balance (…YE0…).
bool IsMoneyField(const QString& field);
// The number in cents ("-1.50"); a text that is no number as it stands.
QString CentsText(const QString& number);

// Every money column (its field a money field, or its title, or its lower title, ends in "金额" or "费用", "(元)"
// aside) of the grids in the widget that has no format of its own shows its numbers in cents, its sum footer too.
// Forms run it when shown, and the dialogs the module opens when they show.
void ShowAmountsInCents(QWidget* root);
