#pragma once
// Entry of a department's borrowing of drugs: a pharmacy stock-out of type "08" to the borrowing
// department, with the borrower and lines by drug or by batch. A slip is made, changed and deleted only
// while it is entered ("0"); the borrowing review and confirmation books it out.

#include "Database.h"
#include "uDocumentEntryForm.h"

class QAction;
class QToolButton;
class QKeyEvent;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_KSJY : public TDocumentEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJY(QWidget* parent = nullptr);

    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    TUserMaskEdit* UMEdtCKDH;
    TInputEditBDE* IEdtLYBM;
    TInputEditBDE* IEdtLYR;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC; // one row per drug
    TInputEditBDE* IEdtYPMC1; // one row per drug and batch
    Query* QueryYPCKMX;
    TDBgridEhAgent* DBgridEhAgent1;

    // The lookup that serves: per batch unless batch stock control is "N".
    TInputEditBDE* DrugLookup() const;

    void TBtnAddClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit() override;
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument() override;
    // Recomputes the current line's amounts.
    void CalcLine() override;
    void GridEnter() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;

private:
    void OpenLines(const QString& number) override;
    void DepartmentEntered();
    void SaveNew() override;
    void SaveLoaded() override;
    bool BatchLookup() const;

    QString loadedDept_;
    QString loadedBorrower_;
    int unitCursor_ = 0; // 0 inpatient, 1 stock, 2 dose, 3 outpatient unit: where F5 reads next
};
