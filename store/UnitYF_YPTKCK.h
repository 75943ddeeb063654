#pragma once
// Entry of the pharmacy's returns to a drug store: store receipts of type "06" naming, line by line, the
// store batch each line gives back. Saving checks the pharmacy's stock; a return is changed or deleted
// only while the store has not confirmed it and the pharmacy has not reviewed it.

#include "Database.h"
#include "uStoreReturnEntryForm.h"
#include "uStoreReturns.h"

class QLabel;
class QToolButton;
class QKeyEvent;
class TDBgridEhAgent;
class TInputEditBDE;

class TfrmYF_YPTKCK : public TStoreReturnEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPTKCK(QWidget* parent = nullptr);

    QToolButton* TBtnOption;
    QLabel* Panel1; // the title
    QLabel* LabelYK; // "药库" or "仓库"
    TDBgridEhAgent* DBgridEhAgent1;
    TInputEditBDE* IEdtYPMC1; // drugs of the store
    TInputEditBDE* IEdtSCPH_DJG; // the pharmacy's batches
    TInputEditBDE* IEdtCJ; // makers
    TInputEditBDE* IEdtCFWZ; // storage places
    UpdateSQL UpdateSQL1;

    void TBtnAddClick() override;
    void TBtnEditClick() override;
    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnCancelClick() override;
    void TBtnPrintClick() override;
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
    void FormShow() override;
    bool GridKey(const QKeyEvent& key) override;
    void ShowMode(int mode) override;
    QString EntryHint(int mode) const override;

private:
    void SetUpQueries();
    void FillStores() override;
    void OpenLines(const QString& number) override;
    bool LoadHeader(const QString& number) override;
    bool CheckDocument() override;
    // The line's quantity from its priced and metered parts (one of them typed in column) as whole units and a
    // rest; false (with the message, the column selected) when it is no number.
    bool EnterQuantity(const QString& priced, const QString& metered, const QString& typed, int column);
    TStoreReturnSettings Settings() const;
    bool Materials() const;
};
