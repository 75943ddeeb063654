#pragma once
// Ward dispensing by drug summary (injections, or oral drugs when the site asks for it): the taken
// ward's marked lines summed per drug with a deposit quantity each, the patients' lines of the current
// drug and their statuses, the dispensing of the whole ward or of chosen drugs with the ward deposit,
// the prints, and the per-patient detail windows.

#include "Database.h"
#include "uWardInjectionDispensing.h"
#include "uWardLinesForm.h"

#include <QPointer>

class QToolButton;
class TfrmYF_BQZJMX;

class TfrmYF_BQZJFY : public TWardRunForm
{
    Q_OBJECT
    Q_PROPERTY(QString InjectionFlag MEMBER InjectionFlag)
public:
    explicit TfrmYF_BQZJFY(QWidget* parent = nullptr);

    QString InjectionFlag = QStringLiteral("Y"); // "Y" injections (HZBZ00 0), "N" oral drugs (1)
    double TotalDepositQuantity = 0;

    QToolButton *TBtnFY, *TBtnMX, *TBtnQQFY, *TBtnPrint, *TBtnExit, *TBtnHelp;
    // DBGridEh2 the drug summary (only the deposit is editable), DBGridEh1 the current drug's patient lines.
    Query* QueryYPHZXX;
    Query* QueryZJYMX;

    // Where the slips go; tests put recorders here.
    TWardOralPrinter Printer = TWardOralPrinter::Default();

    Q_INVOKABLE void RefreshDrugSummary();
    void LoadLines();
    // The current drug's lines read again, unsaved statuses dropped.
    void RereadLines();
    // False (after its warning, the deposit column selected on the row) when a deposit does not fit.
    bool CheckDepositQuantities();
    // The detail windows opened by "明细(&M)" and still open.
    QList<TfrmYF_BQZJMX*> DetailWindows() const;

    void TBtnFYClick();
    void TBtnQQFYClick();
    void TBtnPrintClick();
    void TBtnMXClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    TWardInjectionDispensing Run() const;
    QList<TDepositRow> DepositRows(bool selectedOnly) const;
    bool IdentifyCollector(int& collectorNo, QString& collectorName) const;
    // The deposits fit, the collector identified and the line statuses saved; false after the message of the
    // step that stopped.
    bool ReadyToDispense(int& collectorNo, QString& collectorName);
    // The deposit, the call, the slip noted and "发药成功!"; the slip, or empty when the run ended.
    QString DispenseDrugs(const QString& drugList, bool selectedOnly, int collectorNo, QString& message);
    bool HasLines() const;

    QList<QPointer<TfrmYF_BQZJMX>> details_;
    QString linesKey_; // the drug whose lines are loaded: a cursor walk back to it keeps their edits
};

// The open ward injection dispensing window, if any.
inline QPointer<TfrmYF_BQZJFY> frmYF_BQZJFY;
