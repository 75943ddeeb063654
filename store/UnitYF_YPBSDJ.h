#pragma once
// Registration of the pharmacy's losses: stock-out documents of type "04" to the loss receiver, entered
// ("0") until a loss review confirms them. A document is made, changed and deleted only while entered.

#include "Database.h"
#include "uBaseDLLForm.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPBSDJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPBSDJ(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnPrint;
    QToolButton* TBtnExit;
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

    // 0 browsing, 1 adding, 2 modifying.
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
    // The serving lookup left with its chosen row.
    void ApplyChosenDrug();
    // F5 on the current line.
    void SwitchLineUnit();
    // Enter in the line grid, by the selected column.
    void GridEnter();
    // Space in the reason column; leaving the list writes its text into the line.
    void OpenReasonList();
    void ReasonListLeft();
    // A number chosen in the list of entered documents.
    void EnteredDocumentChosen();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    void OpenLines(const QString& number);
    void AppendLine();
    void EditLine();
    void CalcLine();
    void SelectColumn(int column);
    bool CheckDocument();
    bool ByBatch() const;
    TInputEditBDE* ServingLookup() const;

    int mode_ = 0;
    QString loadedNo_;
};
