#pragma once
// Entry of the login department's price changes: a batch of drugs with new retail and purchase prices.
// A batch is made, changed and deleted only while it is unconfirmed; each save lets the database derive
// the department's lines with their stock and adjustment amounts.

#include "Database.h"
#include "UserMaskEdit.h"
#include "uDocumentEntryForm.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TInputEditBDE;

// The sixteen columns of a price-change line grid in their order, two-level titles following
// "YK_SFXSPFJ", footers, stripes, and a negative retail adjustment drawn in red.
void AddPriceChangeColumns(TDBGridEh* grid);

// The line query's own columns: the differences and adjustment amounts rounded as the windows show them.
Sql PriceChangeAmountColumns();

class TfrmYF_YPTJ : public TDocumentEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTJ(QWidget* parent = nullptr);

    QToolButton* TBtnConfirm;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnHelp;
    QLabel* Panel1; // "药品调价单"
    TUserMaskEdit* UMEdtTJDH;
    QLineEdit* EdtBZ;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QueryTJMX;
    TDBgridEhAgent* DBgridEhAgent1;

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    // Enter in the number field while browsing.
    void LoadBatch();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // Enter in the line grid, by the selected column.
    void GridEnter() override;
    // Recomputes the current line's differences and adjustment amounts.
    void CalcLine() override;
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckLines();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void ShowMode(int mode) override;
    QString EntryHint(int mode) const override;
    bool GridKey(const QKeyEvent& key) override;

private:
    void OpenLines(const QString& number) override;
    void SaveNew() override;
    void SaveLoaded() override;
    // The drug lookup narrowed to the pharmacy's drugs that may be repriced.
    void NarrowDrugLookup();
};
