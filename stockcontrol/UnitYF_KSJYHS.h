#pragma once
// Entry of the drugs a ward or department deposits with the pharmacy: the depositing department and person,
// and lines taken from the pharmacy's batches. A slip is made, changed and deleted only while it is new
// ("0"); the deposit confirmation confirms it.

#include "Database.h"
#include "uBaseDLLForm.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_KSJYHS : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYHS(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    TUserMaskEdit* UMEdtRKDH;
    TInputEditBDE* IEdtGHDW;
    TInputEditBDE* edt_LRRY;
    QLineEdit* E_BZ0000;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QueryKSJYMX;
    TDBgridEhAgent* DBgridEhAgent1;
    UpdateSQL UpdateSQL1;

    // 0 browsing, 1 adding, 2 modifying.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    // Enter in the number field while browsing.
    void LoadSlip();
    // The chosen batch of the drug lookup into the current line.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit();
    void GridEnter();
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
    void PersonLeft();
    void DepartmentEntered();
    void SaveNew();
    void SaveLoaded();
    bool InpatientPharmacy() const { return pharmacyKind_ == QStringLiteral("3"); }

    int mode_ = 0;
    QString loadedNo_;
    QString loadedWard_;
    QString loadedPerson_;
    QString pharmacyKind_;
};
