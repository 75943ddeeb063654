#pragma once
// The inpatient return order: the pharmacist enters per line what comes back on a dispensed inpatient
// prescription and orders the return prescription.

#include "uInpatientReturns.h"

class TfrmYF_ZYCFTYKD : public TInpatientReturnForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYCFTYKD(QWidget* parent = nullptr);

    QToolButton* TbtnBackAll = nullptr; // "全部退药(&A)"
    QLabel* LabFYR = nullptr;
    TExpandComboBox* ECmbFYR = nullptr; // "退药人", site format "9" only

    // "开单(&K)" and F3; false when it stopped before or at the order.
    bool OrderReturn();
    // "全部退药(&A)": every line's remainder, then the order.
    void ReturnAll();

protected:
    Sql LoadCondition(TInpatientReturnLoad load) const override;
    QString EmptyMessage(TInpatientReturnLoad load) const override;
    void F3Pressed() override { OrderReturn(); }
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After an order: the stay's prescriptions still to return when the list was found by stay, ward or
    // bed, else the ordered prescription.
    void ReloadAfterOrder();
};
