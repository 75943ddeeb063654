#pragma once
// The outpatient return order: the pharmacist enters per line what comes back on a dispensed
// prescription, gives the reason and orders the return; a return still waiting for review is withdrawn.

#include "uOutpatientReturns.h"

class QDateEdit;
class TExpandComboBox;
class TInputEditBDE;
class TTimer;

class TfrmYF_MZCFTYKD : public TfrmYF_MZCFTYBase
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFTYKD(QWidget* parent = nullptr);

    QToolButton* TBtnAdd; // "退药(&K)"
    QToolButton* TbtnBackAll; // "全部退药(&A)"
    QToolButton* TbtnRollBack; // "撤销(&R)"
    TExpandComboBox* ECmbFYR; // "退药人"
    QLineEdit* edtTHYY; // "退回原因"
    TInputEditBDE* IEdt_THYY; // the reason look-up laid over edtTHYY on Space
    QDateEdit* StartDate;
    QDateEdit* EndDate;
    TTimer* Timer1; // keeps the end date on today

    // "退药(&K)"; also the second half of "全部退药(&A)".
    void OrderReturn();
    void ReturnAll();
    void WithdrawReturn();
    void ReasonLookupLeft();
    void TimerTick();
    // The return quantity typed into the current line's cell.
    void QueryCFMXBCCXSLSetText(const QString& text);

protected:
    void OpenPrescriptionList(const QString& key, int mode) override;
    Sql LineSql() const override;
    void F2Pressed() override;
    void F3Pressed() override;
    void ListRowChanged() override;
    void ListRowShown() override;
    void FormCreate() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The checks and the order after the quantities are set; false when it stopped.
    bool PlaceOrder();
    // The day count from the dispensing date to the database's today.
    int DaysSinceDispensing() const;

    bool rollBackAllowed_ = true; // not hidden by the control rights
};
