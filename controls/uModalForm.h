#pragma once
// A module form shown as a dialog: it waits, application-modal, for the form's own result.

class QWidget;

// Shows form centred over the window it is opened from and waits until result is set or the form is hidden; a
// form closed without a result gives 2 (Cancel). shown is true while it waits, so that the form's close button can
// answer instead of closing. Enter that no control took presses the form's default button, Esc closes the form.
int RunModalForm(QWidget* form, int& result, bool& shown);
