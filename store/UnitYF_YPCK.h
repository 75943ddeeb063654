#pragma once
// The older stock-out entry, opened by a caller with a number put in UMEdtCKDH and Enter: entered
// stock-outs of the offered types (not prescriptions), a transfer drawn up from the other pharmacy's
// limits and the stock-out of a requisition a department sent to the pharmacy.

#include "Database.h"
#include "uDocumentEntryForm.h"

class QKeyEvent;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;
struct TTransferPlan;

class TfrmYF_YPCK : public TDocumentEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPCK(QWidget* parent = nullptr);

    QToolButton* TBtnSelect;
    QToolButton* TBtnTQ; // 提取(&T)
    QToolButton* TBtnQLCL; // 请领处理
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

    // The offered type codes (the type box's).
    QStringList OfferedTypes() const;

    // Enter in the number field: loads in mode 0, else moves on.
    void UMEdtCKDHKeyDown(int& key);
    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnPrintClick() override;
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
    void SwitchLineUnit() override;
    void GridEnter() override;
    bool CheckDocument() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;
    void CalcLine() override;

private:
    bool LoadHeader(const QString& number);
    void LoadDocument();
    QString Receiver() const;
    TInputEditBDE* ServingLookup() const;
    void PersonKeyed();

    QString loadedReceiver_;
    int deptDrugIndex_ = -1;
};
