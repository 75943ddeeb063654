#pragma once
// The pharmacy's returns to the drug stores that may still be changed, by store name; opens one in a new
// entry window in modify mode, and reprints a return's slip.

#include "uStoreReturnList.h"

class TfrmYF_YPTKCK;

class TfrmYF_YPTKCKXG : public TStoreReturnListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCKXG(QWidget* parent = nullptr);

    QToolButton* TBtnEdit;

    // The entry window opened for the current return (its own window, not embedded); nullptr when the
    // lists are empty.
    TfrmYF_YPTKCK* TBtnEditClick();
    void TBtnPrintClick();

protected:
    Sql DocumentSql(bool confirmByStore) const override;
};
