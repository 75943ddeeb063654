#pragma once
// Walk-in dispensing: one charged prescription of no registered patient, called up by its number or by
// the receipt of its payment, dispensed with F3.

#include "uBaseDLLForm.h"

class TDBNavigator;
class QToolButton;
class Query;
class TDBGridEh;
class TUserMaskEdit;

class TfrmYF_MZLSCFFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZLSCFFY(QWidget* parent = nullptr);

    QToolButton* TBtnAdd;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    TDBNavigator* DBNavigator1;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtPJH;
    Query* QueryMZCF;
    Query* QueryCFMX;
    TDBGridEh* DBGridEh2;
    TDBGridEh* DBGridEh1;

    void UEdtCFHEnter();
    void UEdtPJHEnter();
    void TBtnAddClick();
    void TBtnPrintClick();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // The checker written as FHR000 while YF_CFFYSFSH is "Y": given by the window that opens this one.

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // Lists the walk-in prescription of this pharmacy; false after the box that says why not.
    bool LoadPrescription(const QString& prescriptionNo);
    void CloseLists();
    bool PrintsFR3() const;
    QString LoadedNo; // the number F3 dispenses; the number box must still show it
};
