#pragma once
// The list of the pharmacy's narcotic inpatient prescriptions not yet dispensed: opened in the narcotic
// pricing window, voided, printed, and handed to the narcotic dispensing window by inpatient number.

#include "uInpatientPrescriptionList.h"

class TfrmYF_ZYDMCFXG : public TInpatientPrescriptionListForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYDMCFXG(QWidget* parent = nullptr);

    void TBtnAddClick() override;
    void TBtnRevokeClick() override;

protected:
    void FormShow() override;
    Sql StateCondition() const override { return u" AND C.CFZT00 IN ('0','5')"_sql; }
    QString PricingClass() const override { return QStringLiteral("TfrmYF_ZYDMCFGJ"); }
};
