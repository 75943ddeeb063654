#pragma once
// "处方退回": sends the chosen prescriptions back to the doctor's desk with a reason and a remark. The
// dispensing windows (outpatient, narcotic, department collection) open it modally over their choice.

#include "ModalDialog.h"

class QLineEdit;
class QPushButton;
class TExpandComboBox;

class TFrmYF_CFTHJM : public TModalDialog
{
    Q_OBJECT
public:
    explicit TFrmYF_CFTHJM(QWidget* parent = nullptr);

    QLineEdit* EdtCFLSH; // the prescription numbers, each followed by "*"
    TExpandComboBox* EcbCFYHYY; // "退回原因": texts with their codes
    QLineEdit* EdtTHBZ; // "退回备注"
    QPushButton* btnOK;
    QPushButton* btnClose;

    // No reason chosen and no remark; runs on every show.
    void FormShow();
    // Asks, has every listed prescription sent back, tells and closes; see the source.
    void btnOKClick();
    void btnCloseClick();

protected:
    // Enter in the reason moves to the remark, Enter in the remark to "确定".
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
