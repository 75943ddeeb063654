#pragma once
// Entry of the drug returns of departments: stock-in documents of type "04" with the returning department
// and lines priced per their own unit, picked from the pharmacy's batches; F5 switches a line's unit with
// its prices. A return is made, changed and deleted only while entered ("0"); its review confirms it.

#include "Database.h"
#include "uBaseDLLForm.h"

class QLabel;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDBNavigator;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPTYRK : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTYRK(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNavigator1; // bound to nothing: its buttons do nothing
    QLabel* Panel1;
    TUserMaskEdit* UMEdtRKDH;
    TInputEditBDE* IEdtGHDW;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC1;
    TInputEditBDE* IEdtSCPH_DJG; // batches in stock
    TInputEditBDE* IEdtRKMXSCPH; // batches taken in before
    Query* QueryYPRKMX;
    TDBgridEhAgent* DBgridEhAgent1;
    UpdateSQL UpdateSQL1;

    // 0 browsing, 1 adding, 2 editing.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }
    // The batch lookup the window uses ("YF_SCPHSFQRKMX" read when it opened).
    TInputEditBDE* BatchLookup() const;

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnPrintClick();
    // Enter in the number field while browsing.
    void LoadDocument();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // A character typed in the batch column: the batch lookup of the line's drug over the cell.
    void BeginBatchLookup(const QString& text);
    // The chosen batch into the current line.
    void ApplyChosenBatch();
    // F5 on the current line.
    void SwitchLineUnit();
    // Enter in the line grid, by the selected column.
    void GridEnter();
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument();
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
    void SaveNew();
    void SaveLoaded();

    int mode_ = 0;
    bool batchesTakenIn_ = false;
    QString loadedNo_;
    QString loadedSource_;
};
