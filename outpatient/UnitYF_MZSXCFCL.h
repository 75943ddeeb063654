#pragma once
// Clean-up of the pharmacy's expired outpatient prescriptions: the uncharged ones ('0' and '4', of every
// kind) of a date range, voided or deleted one at a time; a follow-up gives its source the drugs back.

#include "uPrescriptionMaintenance.h"

class TfrmYF_MZSXCFCL : public TPrescriptionListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZSXCFCL(QWidget* parent = nullptr);

    QToolButton* TBtnDelete;

    void BtnRefreshClick() override;
    void TBtnRevokeClick() override;
    void TBtnDeleteClick();
    void TBtnPrintClick() override;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
};
