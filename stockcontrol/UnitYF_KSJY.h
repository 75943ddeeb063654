#pragma once
// Entry of a department's borrowing of drugs: a pharmacy stock-out of type "08" to the borrowing
// department, with the borrower and lines by drug or by batch. A slip is made, changed and deleted only
// while it is entered ("0"); the borrowing review and confirmation books it out.

#include "Database.h"
#include "uBaseDLLForm.h"

class QAction;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_KSJY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJY(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnExit;
    TUserMaskEdit* UMEdtCKDH;
    TInputEditBDE* IEdtLYBM;
    TInputEditBDE* IEdtLYR;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC; // one row per drug
    TInputEditBDE* IEdtYPMC1; // one row per drug and batch
    Query* QueryYPCKMX;
    TDBgridEhAgent* DBgridEhAgent1;
    UpdateSQL UpdateSQL1;

    // 0 browsing, 1 adding, 2 modifying.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }
    // The lookup that serves: per batch unless batch stock control is "N".
    TInputEditBDE* DrugLookup() const;

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit();
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckSlip();
    // Recomputes the current line's amounts.
    void CalcLine();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    void OpenLines(const QString& number);
    void EditLine();
    void SelectColumn(int column);
    void GridEnter();
    void DepartmentEntered();
    void SaveNew();
    void SaveLoaded();
    bool BatchLookup() const;

    int mode_ = 0;
    QString loadedNo_;
    QString loadedDept_;
    QString loadedBorrower_;
    int unitCursor_ = 0; // 0 inpatient, 1 stock, 2 dose, 3 outpatient unit: where F5 reads next
};
