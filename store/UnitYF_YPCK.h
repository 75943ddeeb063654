#pragma once
// The older stock-out entry, opened by a caller with a number put in UMEdtCKDH and Enter: entered
// stock-outs of the offered types (not prescriptions), a transfer drawn up from the other pharmacy's
// limits and the stock-out of a requisition a department sent to the pharmacy.

#include "Database.h"
#include "uBaseDLLForm.h"

class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;
struct TTransferPlan;

class TfrmYF_YPCK : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPCK(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnSave;
    QToolButton* TBtnTQ; // 提取(&T)
    QToolButton* TBtnQLCL; // 请领处理
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNavigator1;
    TExpandComboBox* ECmbCKLX;
    TUserMaskEdit* UMEdtCKDH;
    TInputEditBDE* IEdtLYBM; // receiver
    TInputEditBDE* edt_LCRY; // receiving person
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC; // by drug
    TInputEditBDE* IEdtYPMC1; // by batch
    Query* QueryYPCKMX;
    UpdateSQL UpdateSQL1;
    TDBgridEhAgent* DBgridEhAgent1;

    // 0 browsing, 1 adding, 2 editing.
    int Mode() const { return mode_; }
    QString LoadedNumber() const { return loadedNo_; }
    // The offered type codes (the type box's).
    QStringList OfferedTypes() const;

    // Enter in the number field: loads in mode 0, else moves on.
    void UMEdtCKDHKeyDown(int& key);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnPrintClick();
    void TBtnTQClick();
    void TBtnQLCLClick();
    // The transfer the database draws up for the chosen plan, opened for editing.
    void PickUpTransfer(const TTransferPlan& plan);
    // The stock-out a processed requisition became (empty: nothing processed).
    void PickUpProcessed(const QString& number);
    // A quantity typed into the current line; false (the line keeps its value) with more than three decimals.
    bool QuantityTyped(const QString& text);
    // The serving lookup left with its chosen row.
    void ApplyChosenDrug();
    void SwitchLineUnit();
    void GridEnter();
    bool CheckDocument();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(int mode);
    bool LoadHeader(const QString& number);
    void LoadDocument();
    void OpenLines(const QString& number);
    void AppendLine();
    void EditLine();
    void CalcLine();
    void SelectColumn(int column);
    QString Receiver() const;
    TInputEditBDE* ServingLookup() const;
    void PersonKeyed();
    void PersonLeft();

    int mode_ = 0;
    QString loadedNo_;
    QString loadedReceiver_;
    int deptDrugIndex_ = -1;
};
