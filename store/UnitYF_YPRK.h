#pragma once
// Entry of the pharmacy's stock-in documents: a header (source, type, receiver, remark) and lines picked from
// the pharmacy's batches, from a split group (type "03") or switched to another unit with F5. A document is
// made, changed and deleted only while it is entered ("0"); the review confirms it.

#include "Database.h"
#include "uStockInEntryForm.h"

class QLabel;
class QLineEdit;
class QKeyEvent;
class TExpandComboBox;
class TInputEditBDE;

class TfrmYF_YPRK : public TStockInEntryForm
{
    Q_OBJECT
public:
    explicit TfrmYF_YPRK(QWidget* parent = nullptr);

    TExpandComboBox* ECmbRKLX;
    TInputEditBDE* edt_LRRY;
    QLineEdit* E_BZ0000;
    QLabel* Label7; // "拆分组"
    TInputEditBDE* InputEditCFZ;
    TInputEditBDE* IEdtYPMC;

    void TBtnDeleteClick() override;
    void TBtnSaveClick() override;
    void TBtnPrintClick() override;
    // Enter in the number field while browsing.
    void LoadDocument();
    // The chosen batch of the drug lookup into the current line.
    void ApplyChosenDrug();
    // Enter in the split-group edit: the group's drugs as lines.
    void AddSplitGroup();
    // F5 on the current line.
    void SwitchLineUnit() override;
    void GridEnter() override;
    // The checks before a save; the first failure is shown and selects its line and column.
    bool CheckDocument() override;
    // Recomputes the current line's amounts (after its quantity, unit or prices changed).
    void CalcLine() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool GridKey(const QKeyEvent& key) override;
    void AddLine() override;

private:
    void ApplyType();
    QString TypeCode() const;
    void OpenLines(const QString& number) override;
    void ReceiverKeyed();
    void SourceEntered();
    bool DrugLookupOffered() const;
    // The expiry ('YYYYMMDD') the pharmacy's stock holds for the drug's batch number when it is not the one
    // typed; empty when the line names no batch number or expiry, or the stock agrees.
    QString StockBatchExpiry(const QString& drug, const QString& batch, const QString& expiry) const;
    void SaveNew() override;
    void SaveLoaded() override;
};
