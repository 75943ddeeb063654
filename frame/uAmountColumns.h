#pragma once
// Money shown in cents in every grid of a form.

class QWidget;

// Every money column (its title, or its lower title, ends in "金额" or "费用", "(元)" aside) of the grids in the
// widget that has no format of its own shows its numbers in cents, its sum footer too. Forms run it when shown, and
// the dialogs the module opens when they show.
void ShowAmountsInCents(QWidget* root);
