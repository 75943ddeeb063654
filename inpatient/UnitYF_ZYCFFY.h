#pragma once
// The inpatient dispensing window of ordinary prescriptions: the patient by card, inpatient number or bed
// (or a ward's list), his account and what is still to be charged, and the chosen prescriptions dispensed
// one by one; "全部发药(F5)" dispenses all of them when the patient's balance covers what he pays himself.

#include "uInpatientDispensingForm.h"

class QCheckBox;

class TfrmYF_ZYCFFY : public TInpatientDispensingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYCFFY(QWidget* parent = nullptr);

    QToolButton* btn_QBFY;
    QToolButton* TBtnPrint;
    QToolButton* TBtnHelp;
    QCheckBox* CheBSFQY; // 是否抢药
    QCheckBox* ckWJZ; // 待记账金额
    QWidget* plWJZ;
    QLineEdit* edCFJE00;
    QLineEdit* edYJDJE0;
    QLineEdit* E_CY;

    QString PatientChosenFlag = QStringLiteral("N");

    void TBtnAddClick() override;
    void btn_QBFYClick();
    void ckWJZClick();
    void CheBSFQYClick();
    void BtnRefreshClick() override;
    void RowMoved() override;
    // The prescriptions of a run in list order: the marked ones at site "4", else the selected rows, else
    // the current one.
    QStringList ChosenNumbers() const;

protected:
    void FormShow() override;
    TInpatientListFilter BaseFilter() const override;
    void PatientChosen() override;
    void ListFound(TInpatientListEntry entry) override;

private:
    void Reload();
    void CountMarks();
};
