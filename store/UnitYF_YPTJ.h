#pragma once
// Entry of the login department's price changes: a batch of drugs with new retail and purchase prices.
// A batch is made, changed and deleted only while it is unconfirmed; each save lets the database derive
// the department's lines with their stock and adjustment amounts.

#include "Database.h"
#include "uBaseDLLForm.h"

class QAction;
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

class TfrmYF_YPTJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTJ(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    QLabel* Panel1; // "药品调价单"
    QLineEdit* UMEdtTJDH;
    QLineEdit* EdtBZ;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QueryTJMX;
    TDBgridEhAgent* DBgridEhAgent1;

    // 0 browsing, 1 adding, 2 editing.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    // Enter in the number field while browsing.
    void LoadBatch();
    // The chosen row of the drug lookup into the current line.
    void ApplyChosenDrug();
    // Enter in the line grid, by the selected column.
    void GridEnter();
    // Recomputes the current line's differences and adjustment amounts.
    void CalcLine();
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckLines();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    void OpenLines(const QString& number);
    void SelectColumn(int column);
    void SaveNew();
    void SaveLoaded();
    void EmptyLines();

    int mode_ = 0;
    QString loadedNo_;
};
