#pragma once
// Maintenance of the pharmacy's outpatient prescriptions that are not dispensed: listed by date range and
// registration number or by patient card; reviewed, voided, deleted, opened in a pricing window, lines
// marked as doubtful returns, and prescriptions in '5' charged and dispensed in one step.

#include "uPrescriptionMaintenance.h"

class TfrmYF_MZCFXG : public TPrescriptionMaintenanceForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFXG(QWidget* parent = nullptr);

    QToolButton* TBtnDelete;
    QToolButton* BtnConfirm;
    QToolButton* BtnBack;

    bool EditingFlags = false; // doubtful-return editing of the lines

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnRevokeClick() override;
    void TBtnDeleteClick();
    void BtnConfirmClick();
    void BtnBackClick();
    void TBtnPrintClick() override;

protected:
    void FormShow() override;

private:
    void PrintAfterReview(const QString& number, const QString& drugClass, int decoctions);
    void ShowPendingReviewNotice(const QString& patientId, const QString& start, const QString& end);
};
