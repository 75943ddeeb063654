#pragma once
// A module form shown as a dialog: it waits, application-modal, for the form's own result.

class QWidget;

// Shows form and waits until result is set or the form is hidden; a form closed without a result gives
// 2 (Cancel). shown is true while it waits, so that the form's close button can answer instead of closing.
int RunModalForm(QWidget* form, int& result, bool& shown);
