#pragma once
// Registration of the pharmacy's losses: stock-out documents of type "04" to the loss receiver, entered
// ("0") until a loss review confirms them. A document is made, changed and deleted only while entered.

#include "Database.h"
#include "uDocumentEntryForm.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPBSDJ : public TDocumentEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPBSDJ(QWidget* parent = nullptr);

    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnHelp;
    QLabel* Panel1; // the title
    TUserMaskEdit* UMEdtBSDH;
    QLabel* LabelYLRDJ; // "已录入单据"
    TExpandComboBox* ECmb_YLRDJ;
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC; // by variety
    TInputEditBDE* IEdtYPMC1; // by batch
    QComboBox* CmbBSYY; // the loss reasons
    Query* QueryYPBSMX;
    UpdateSQL UpdateSQL1;

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    void TBtnPrintClick() override;
    // Enter in the number field while browsing.
    void LoadDocument();
    // The serving lookup left with its chosen row.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit() override;
    void GridEnter() override;
    // Space in the reason column; leaving the list writes its text into the line.
    void OpenReasonList();
    void ReasonListLeft();
    // Enter in the reason list: its text into the line, back to the grid on the reason column.
    void ReasonChosenByEnter();
    // A number chosen in the list of entered documents.
    void EnteredDocumentChosen();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;
    void ShowMode(int mode) override;
    QString EntryHint(int mode) const override;
    void CalcLine() override;

private:
    bool CheckDocument() override;
    bool ByBatch() const;
    TInputEditBDE* ServingLookup() const;
};
