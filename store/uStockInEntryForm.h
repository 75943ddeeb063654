#pragma once
// What the pharmacy's stock-in entry windows (stock-ins and department returns) share beyond a document entry
// window: the save of a loaded stock-in and the delete of an entered one, both through the stock-in service.

#include "uDocumentEntryForm.h"
#include "uStockInBooking.h"

#include <functional>

class TStockInEntryForm : public TDocumentEntryForm
{
    Q_OBJECT
public:
    using TDocumentEntryForm::TDocumentEntryForm;

protected:
    // The loaded stock-in doc saved from lines: the cached lines kept only when it was written. One confirmed
    // meanwhile is refused (browsing); one emptied is gone (forget clears the window's own header first);
    // otherwise the operator is told and its lines read again.
    void SaveLoadedStockIn(const TStockInSave& doc, Query& lines, const std::function<void()>& forget = {});
    // The loaded stock-in deleted once the operator confirmed it; a database failure is shown as "错误" with
    // detail (the error's ErrorText or ErrorDetail). True when it was deleted.
    bool DeleteLoadedStockIn(QString (DbError::*detail)() const);
};
