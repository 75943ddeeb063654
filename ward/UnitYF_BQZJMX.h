#pragma once
// The per-patient view of a ward dispensing by drug summary: the ward's patients with marked lines of
// the summary's kind, a patient's lines coloured by order, their statuses, and the dispensing of the
// chosen patients one by one, each on his own slip.

#include "Database.h"
#include "uWardInjectionDispensing.h"
#include "uWardLinesForm.h"

#include <QPointer>

class QCheckBox;
class QLineEdit;
class QToolButton;
class TDBNavigator;
class TfrmYF_BQZJFY;

class TfrmYF_BQZJMX : public TWardLinesForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQZJMX(QWidget* parent = nullptr);

    QString WardName;
    QString OrderKind;

    QLineEdit* EditBQBMBH; // hidden: the ward number
    QLineEdit* EditBQBMMC; // hidden: the ward name for the prints
    QCheckBox* CheBSFDYMX; // "是否打印明细"
    QToolButton *TBtnDRFY, *TBtnDRDY, *TBtnQQDY, *TBtnExit, *TBtnHelp;
    TDBNavigator* DBNavigator1;
    // DBGridEh2 the patients, DBGridEh1 the patient's lines.
    Query* QueryBRXX;
    Query* QueryFKYMX;

    TWardOralPrinter Printer = TWardOralPrinter::Default();

    // Takes the ward, kind and route of the summary window, lists its patients and shows the first one's
    // lines. The route is kept: the window never reads the summary window again except to move it back
    // to its current drug when closing, and only while it is open.
    void Open(TfrmYF_BQZJFY* summary);
    // The summary window is closing: it is not read again.
    void ForgetSummary() { summary_.clear(); }
    void LoadLines();

    void TBtnDRFYClick();

protected:
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    QString Route() const { return injection_ ? QStringLiteral("0") : QStringLiteral("1"); }
    int WardNo() const;

    QPointer<TfrmYF_BQZJFY> summary_;
    bool injection_ = true;
    bool dispensed_ = false; // a patient left the summary's quantities
};
