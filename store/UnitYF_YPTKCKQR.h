#pragma once
// Review of the pharmacy's returns to the drug stores: the returns waiting for it above, the current
// one's lines below; reviews the selected returns, which takes their drugs out of the pharmacy's stock.

#include "uStoreReturnList.h"

class TfrmYF_YPTKCKQR : public TStoreReturnListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCKQR(QWidget* parent = nullptr);

    QToolButton* TBtnConfirm;
    QToolButton* TBtnSelectAll; // "全选"

    void TBtnConfirmClick();
    void TBtnSelectAllClick();
    void TBtnPrintClick();

protected:
    Sql DocumentSql(bool confirmByStore) const override;
};
