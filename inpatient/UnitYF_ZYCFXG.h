#pragma once
// The list of the pharmacy's ordinary inpatient prescriptions not yet dispensed: opened in the pricing
// window, voided, printed, and, where the site lets this list dispense, dispensed.

#include "uInpatientPrescriptionList.h"

class TfrmYF_ZYCFXG : public TInpatientPrescriptionListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYCFXG(QWidget* parent = nullptr);

    void TBtnAddClick() override;
    void TBtnRevokeClick() override;

protected:
    void FormShow() override;
    Sql StateCondition() const override;
    QString PricingClass() const override { return QStringLiteral("TfrmYF_ZYCFGJ"); }
};
