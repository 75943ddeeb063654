#pragma once
// Confirmation of the pharmacy's trial-drug write-offs: the entered write-offs above, the current one's
// lines and package quantities below; confirming one takes them out of the pharmacy's stock.

#include "uStoreReturnList.h"

class TDBNavigator;
class TfrmYF_YPTKCK_ZF;

class TfrmYF_YPTKCKQR_ZF : public TStoreReturnListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCKQR_ZF(QWidget* parent = nullptr);

    QToolButton* TBtnFind; // hidden
    QToolButton* TBtnEdit;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnHelp; // hidden
    TDBNavigator* DBNavigator1; // over the write-offs
    TDBGridEh* DBGridEh3; // the package quantities of the current one
    Query* QueryHSMX;

    // The current write-off in an entry window of its own, loaded for browsing; nullptr when none.
    TfrmYF_YPTKCK_ZF* TBtnEditClick();
    void TBtnConfirmClick();
    void TBtnPrintClick();

protected:
    Sql DocumentSql(bool confirmByStore) const override;

private:
    void OpenPackage();
};
