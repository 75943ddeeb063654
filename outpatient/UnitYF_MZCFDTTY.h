#pragma once
// The same-day outpatient return: the return order of prescriptions prescribed today, without reason,
// dates or limits; the return prescription is printed by the outpatient print mode.

#include "uOutpatientReturns.h"

class QLabel;
class TExpandComboBox;

class TfrmYF_MZCFDTTY : public TfrmYF_MZCFTYBase
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFDTTY(QWidget* parent = nullptr);

    QToolButton* TBtnAdd; // "开单(&K)"
    QToolButton* TbtnBackAll; // "全部退药(&A)"
    TExpandComboBox* ECmbFYR; // "退药人"
    QLabel* lblStatus;

    void OrderReturn();
    void ReturnAll();
    // The return quantity typed into the current line's cell.
    void QueryCFMXBCCXSLSetText(const QString& text);
    // Prints the return prescription by the outpatient print mode (and its second copy where set).
    static void PrintReturnPrescription(const QString& number);

protected:
    void OpenPrescriptionList(const QString& key, int mode) override;
    Sql LineSql() const override;
    QString SwipeMode() const override { return QStringLiteral("1"); }
    QString CardReadParameter() const override { return {}; }
    void F2Pressed() override { }
    void F3Pressed() override;
    void FormShow() override;
};
