#pragma once
// Cancel of a completed outpatient return.

#include "uOutpatientReturns.h"

class QToolButton;

class TfrmYF_MZCFTYCX : public TfrmYF_MZCFTYBase
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFTYCX(QWidget* parent = nullptr);

    QToolButton* TBtnAdd; // "撤消(&C)"
    QToolButton* TBtnPrint; // "打印(&P)"
    QToolButton* TBtnHelp;

    void CancelReturn();
    void PrintCancel();

protected:
    // Errors while opening leave the list closed, unshown.
    void OpenPrescriptionList(const QString& key, int mode) override;
    void F3Pressed() override;
    void FormShow() override;
};
