#pragma once
// What the entries of returns to a drug store (the ordinary return and the trial-drug write-off) share beyond a
// document entry window: the number, the store and the two checks of the header, the store batch lookups, a
// return loaded by its number, lines within the store's limit and the refusal of a number no longer loaded.

#include "uDocumentEntryForm.h"
#include "uStoreReturns.h"

#include <initializer_list>

class QCheckBox;
class QWidget;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

class TStoreReturnEntryForm : public TDocumentEntryForm
{
    Q_OBJECT
public:
    using TDocumentEntryForm::TDocumentEntryForm;

    TUserMaskEdit* UMEdtRKDH = nullptr;
    TExpandComboBox* CmbYK = nullptr; // store names, department numbers as values
    QCheckBox* CheBSFQLTK = nullptr; // "按请领单退库"
    QCheckBox* CheBZDFCF = nullptr; // "自动反拆分", hidden
    TInputEditBDE* IEdtSCPH = nullptr; // store batches the pharmacy holds
    TInputEditBDE* IEdtSCPH1 = nullptr; // the same by sequence number
    TDBGridEh* DBGridEh1 = nullptr; // lines
    Query* QueryYPRKMX = nullptr;

    qint64 StoreNo() const { return storeNo_; }

    // Enter in the number field while browsing.
    void LoadDocument();
    // A new line at the end, unless the document holds its limit of lines (then a warning, false).
    bool AppendLine();

protected:
    // The header's checks "按请领单退库" (ticked) and "自动反拆分" (hidden) under header.
    void AddReturnChecks(QWidget* header);
    // The amounts of columns of grid with two decimals and their sum in the footer.
    static void SumAmounts(TDBGridEh* grid, std::initializer_list<int> columns);
    // The store batch lookups in the order "YF_YPTKPXZD" names, when it names one.
    void OrderStoreBatches();
    // The store batch lookup the operator types into ("YF_TKCKSCPHSRFS"): by sequence number, started from "0",
    // or by batch, started from start as typed.
    TInputEditBDE* ServingStoreBatches(QString& start) const;
    // The batch lookup over the current cell with start; by sequence number it offers up to 200 rows.
    void BeginBatchLookup(TInputEditBDE* lookup, const QString& start);
    // A batch lookup left: hidden first, then emptied; the values of the row chosen.
    static QStringList LeaveBatchLookup(TInputEditBDE* lookup);
    // Delete: the lines shown belong to the return loaded; otherwise they are closed, "该退库单不存在！" is shown
    // and the number selected to be typed again.
    bool ReturnStillLoaded();
    // Delete of the return loaded (ReturnStillLoaded): refused with what refusal answers, if anything; once the
    // operator confirmed it, deleted by remove and forgotten. True when it is gone.
    bool DeleteLoadedReturn(const std::function<QString(const QString&)>& refusal,
        const std::function<TStoreReturnOutcome(const QString&)>& remove);
    // The header of return number, false when the pharmacy has no such return to change.
    virtual bool LoadHeader(const QString& number) = 0;
    // The stores offered (BMMC00, BMBH00 into CmbYK), once the form is created.
    virtual void FillStores() = 0;
    void FormCreate() override;
    QString Site() const;
    void AddLine() override;

    qint64 storeNo_ = 0;
};
