#pragma once
// Review of the pharmacy's stock-out documents in one of three modes: 0 confirms entered documents, 1
// confirms loss documents, 2 stamps the reviewer on confirmed ones of a period. A site of format "8" also
// deletes entered documents and imports one from a workbook.

#include "uReviewFormBase.h"
#include "uStockOutBooking.h"

class QAction;
class QDateEdit;
class QLabel;
class QToolButton;
class Query;
class TDBGridEh;
class TExpandComboBox;

class TfrmYF_YPCKQR : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_YPCKQR(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnLocate;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnDelete;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnImport;
    QToolButton* TBtnExit;
    QLabel* Panel1; // the title (modes 0 and 1)
    QWidget* pnlFilter; // the period and receiver (mode 2)
    QDateEdit* dtpStart;
    QDateEdit* dtpEnd;
    TExpandComboBox* CmbSLDW;
    TDBGridEh* DBGridEh1; // the documents
    TDBGridEh* DBGridEh2; // the lines of the current document
    Query* QueryYPCKD;
    Query* QueryYPCKMX;

    Q_INVOKABLE void InitMode(int mode);
    int Mode() const { return mode_; }
    bool LossesApart() const { return lossesApart_; }

    void TBtnQueryClick();
    void TBtnConfirmClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();
    void TBtnImportClick();
    // The workbook chosen for the import.
    void ImportFile(const QString& path);
    void CmbSLDWChange();

protected:
    void FormCreate() override;

private:
    void OpenList(bool byReceiver);
    void Print(bool reprint);
    // A service's outcome told (done, a refusal of kind refusal as a warning, else the error box failed with its
    // detail), then the list read again.
    void AnswerThenQuery(
        const TStockOutOutcome& outcome, TStockOutOutcome::Kind refusal, const QString& done, const QString& failed);
    int mode_ = 0;
    bool lossesApart_ = false;
};
