#pragma once
// Maintenance of the pharmacy's narcotic prescriptions that are not charged or dispensed: listed by date
// range and registration number or by patient card; voided, opened in the narcotic pricing window, handed
// to the narcotic dispensing window, and their slips reprinted with the narcotic title.

#include "uPrescriptionMaintenance.h"

class TfrmYF_MZDMCFXG : public TPrescriptionMaintenanceForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZDMCFXG(QWidget* parent = nullptr);

    QToolButton* btnSHow; // "选项(&O)": columns of the last focused grid

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnRevokeClick() override;
    void TBtnPrintClick() override;

protected:
    void FormShow() override;
};
