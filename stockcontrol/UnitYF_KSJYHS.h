#pragma once
// Entry of the drugs a ward or department deposits with the pharmacy: the depositing department and person,
// and lines taken from the pharmacy's batches. A slip is made, changed and deleted only while it is new
// ("0"); the deposit confirmation confirms it.

#include "Database.h"
#include "uWardSlipEntryForm.h"

class QLineEdit;
class QKeyEvent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_KSJYHS : public TWardSlipEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYHS(QWidget* parent = nullptr);

    TUserMaskEdit* UMEdtRKDH;
    TInputEditBDE* IEdtGHDW;
    TInputEditBDE* edt_LRRY;
    QLineEdit* E_BZ0000;

    void TBtnAddClick() override;
    void TBtnSaveClick() override;
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen batch of the drug lookup into the current line.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit() override;
    void GridEnter() override;
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument() override;
    // Recomputes the current line's amounts.
    void CalcLine() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;

private:
    void DepartmentEntered();
    void SaveNew() override;
    void SaveLoaded() override;
    bool InpatientPharmacy() const { return pharmacyKind_ == QStringLiteral("3"); }

    QString loadedWard_;
    QString loadedPerson_;
    QString pharmacyKind_;
};
