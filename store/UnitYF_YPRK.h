#pragma once
// Entry of the pharmacy's stock-in documents: a header (source, type, receiver, remark) and lines picked from
// the pharmacy's batches, from a split group (type "03") or switched to another unit with F5. A document is
// made, changed and deleted only while it is entered ("0"); the review confirms it.

#include "Database.h"
#include "uBaseDLLForm.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridEh;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPRK : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRK(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    QLabel* Panel1; // the title
    TUserMaskEdit* UMEdtRKDH;
    TInputEditBDE* IEdtGHDW;
    TExpandComboBox* ECmbRKLX;
    TInputEditBDE* edt_LRRY;
    QLineEdit* E_BZ0000;
    QLabel* Label7; // "拆分组"
    TInputEditBDE* InputEditCFZ;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    Query* QueryYPRKMX;
    TDBgridEhAgent* DBgridEhAgent1;
    UpdateSQL UpdateSQL1;

    // 0 browsing, 1 adding, 2 editing.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnPrintClick();
    // Enter in the number field while browsing.
    void LoadDocument();
    // The chosen batch of the drug lookup into the current line.
    void ApplyChosenDrug();
    // Enter in the split-group edit: the group's drugs as lines.
    void AddSplitGroup();
    // F5 on the current line.
    void SwitchLineUnit();
    // Enter in the line grid, by the selected column.
    void GridEnter();
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument();
    // Recomputes the current line's amounts (after its quantity, unit or prices changed).
    void CalcLine();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    void ApplyType();
    QString TypeCode() const;
    void OpenLines(const QString& number);
    void AppendLine();
    void EditLine();
    void ReceiverKeyed();
    void ReceiverLeft();
    void SourceEntered();
    bool DrugLookupOffered() const;
    void SelectColumn(int column);
    void SaveNew();
    void SaveLoaded();

    int mode_ = 0;
    QString loadedNo_;
    QString loadedSource_;
};

// The unit-kind counter F5 of every store document starts from, for the whole module (never reset): 0 the
// inpatient unit, 1 the stock unit, 2 the dose unit, 3 the outpatient unit.
int& StoreUnitKindCounter();
