#pragma once
// Entry of the drug returns of departments: stock-in documents of type "04" with the returning department
// and lines priced per their own unit, picked from the pharmacy's batches; F5 switches a line's unit with
// its prices. A return is made, changed and deleted only while entered ("0"); its review confirms it.

#include "Database.h"
#include "uStockInEntryForm.h"

class QKeyEvent;
class QToolButton;
class TDBNavigator;
class TInputEditBDE;

class TfrmYF_YPTYRK : public TStockInEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTYRK(QWidget* parent = nullptr);

    QToolButton* TBtnHelp;
    TDBNavigator* DBNavigator1; // bound to nothing: its buttons do nothing
    TInputEditBDE* IEdtYPMC1;
    TInputEditBDE* IEdtSCPH_DJG; // batches in stock
    TInputEditBDE* IEdtRKMXSCPH; // batches taken in before

    // The batch lookup the window uses ("YF_SCPHSFQRKMX" read when it opened).
    TInputEditBDE* BatchLookup() const;

    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnPrintClick() override;
    // Enter in the number field while browsing.
    void LoadDocument();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // A character typed in the batch column: the batch lookup of the line's drug over the cell.
    void BeginBatchLookup(const QString& text);
    // The chosen batch into the current line.
    void ApplyChosenBatch();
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
    void SaveNew() override;
    void SaveLoaded() override;

    bool batchesTakenIn_ = false;
};
