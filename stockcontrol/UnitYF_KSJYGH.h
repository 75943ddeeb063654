#pragma once
// The give-back of confirmed, open borrowing slips: a line in part or whole by double click, whole
// slips at once, or the unreturned rest turned into a stock-out document; and the quantity dialog.

#include "ModalDialog.h"
#include "uReviewFormBase.h"

#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Query;
class TDBGridEh;
class TUserMaskEdit;

// The quantity given back: two edits, of which the caller reads the first.
class TfrmYF_IputNum : public TModalDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_IputNum(QWidget* parent = nullptr);

    QLabel* LbKSMC;
    QLabel* LbYPMC;
    QLabel* LbInput;
    TUserMaskEdit* EdtIput;
    TUserMaskEdit* EdtIput_ZY;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
};

class TfrmYF_KSJYGH : public TReviewFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_KSJYGH(QWidget* parent = nullptr);

    QWidget* ToolBar1;
    QToolButton* TBtnConfirm;
    QToolButton* TBtnQuery;
    QToolButton* TBtnFilter;
    QAction* Z1;
    QToolButton* TBtnSelect;
    QToolButton* TBtnPrint;
    QToolButton* TBtnConvert;
    QToolButton* TBtnExit;
    QDateEdit* DateEdit1;
    QDateEdit* DateEdit2;
    QLabel* XZ0000; // the control rights show or hide it, and the selection column with it
    TDBGridEh* DBGridEh2; // the slips
    TDBGridEh* DBGridEh1; // the lines of the current slip
    Query* QueryYPCKD0;
    Query* QueryYPCKMX;

    // The quantity typed for a line give-back ("" when cancelled); the dialog unless replaced.
    std::function<QString(const QString& dept, const QString& drug)> AskQuantity;

    void TBtnQueryClick();
    void TBtnConfirmClick();
    void TBtnConvertClick();
    void TBtnPrintClick();
    void LineDoubleClick();
    // The site where slips are settled only by conversion.
    bool ConversionOnlySite() const;
    bool SelectionShown() const;
    QString RememberedStockOut() const { return stockOutNo_; }

protected:
    void FormShow() override;

private:
    QString ShowQuantityDialog(const QString& dept, const QString& drug);

    QString stockOutSlip_; // the slip the remembered stock-out was made for
    QString stockOutNo_;
    bool sorted_ = false;
    bool selection_ = true;
};
