#pragma once
// Entry of the pharmacy's returns to a drug store: store receipts of type "06" naming, line by line, the
// store batch each line gives back. Saving checks the pharmacy's stock; a return is changed or deleted
// only while the store has not confirmed it and the pharmacy has not reviewed it.

#include "Database.h"
#include "uDocumentEntryForm.h"
#include "uStoreReturns.h"

class QCheckBox;
class QLabel;
class QToolButton;
class QKeyEvent;
class TDBGridEh;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_YPTKCK : public TDocumentEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCK(QWidget* parent = nullptr);

    QToolButton* TBtnOption;
    QLabel* Panel1; // the title
    TUserMaskEdit* UMEdtRKDH;
    QLabel* LabelYK; // "药库" or "仓库"
    TExpandComboBox* CmbYK; // store names, department numbers as values
    QCheckBox* CheBSFQLTK; // "按请领单退库"
    QCheckBox* CheBZDFCF; // "自动反拆分", hidden
    TDBGridEh* DBGridEh1;
    TDBgridEhAgent* DBgridEhAgent1;
    TInputEditBDE* IEdtYPMC1; // drugs of the store
    TInputEditBDE* IEdtSCPH; // store batches the pharmacy holds
    TInputEditBDE* IEdtSCPH1; // the same by sequence number
    TInputEditBDE* IEdtSCPH_DJG; // the pharmacy's batches
    TInputEditBDE* IEdtCJ; // makers
    TInputEditBDE* IEdtCFWZ; // storage places
    Query* QueryYPRKMX;
    UpdateSQL UpdateSQL1;

    qint64 StoreNo() const { return storeNo_; }

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    void TBtnPrintClick() override;
    // Enter in the number field while browsing.
    void LoadDocument();
    // A new line at the end, unless the document holds its limit of lines (then a warning, false).
    bool AppendLine();
    // Leaving the lookups with their chosen rows.
    void ApplyDrugChoice();
    void ApplyBatchChoice(TInputEditBDE* lookup);
    // Typing in the batch column: the serving batch lookup, or nullptr when the batch is typed.
    TInputEditBDE* OpenBatchLookup(const QString& text);
    // A priced or metered quantity entered on the current line; false (with the message) when the text is
    // no number.
    bool EnterPricedQuantity(const QString& text);
    bool EnterMeteredQuantity(const QString& text);
    void GridEnter() override;

protected:
    void FormCreate() override;
    void FormShow() override;
    bool GridKey(const QKeyEvent& key) override;
    void ShowMode(int mode) override;
    QString EntryHint(int mode) const override;

private:
    void SetUpQueries();
    void FillStores();
    void OpenLines(const QString& number) override;
    bool LoadHeader(const QString& number);
    bool CheckDocument() override;
    void AddLine() override;
    TStoreReturnSettings Settings() const;
    QString Site() const;
    bool Materials() const;

    qint64 storeNo_ = 0;
};
