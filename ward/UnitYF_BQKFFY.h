#pragma once
// Ward oral dispensing: the patients of one taken ward with oral lines marked for this run, the chosen
// patient's lines and their statuses, and the dispensing of a patient, a selection or the whole ward into
// collection slips that are printed and handed to the dispensing devices.

#include "Database.h"
#include "uWardLinesForm.h"
#include "uWardOralDispensing.h"

#include <QPointer>

class QAction;
class QMenu;
class QToolButton;

class TfrmYF_BQKFFY : public TWardRunForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQKFFY(QWidget* parent = nullptr);

    QString SummaryPrintFlag = QStringLiteral("0");

    QToolButton *TBtnFY, *ToolButton2, *TBtnQQFY, *TBtnDRDY, *TtnQQDY, *ToolButton1, *TBtnExit, *TBtnHelp;
    QMenu* PopupMenu1;
    QAction *N1, *N2; // "全区打印(&V)", "单人打印(&X)" of the oral cards: no effect
    // DBGridEh2 the patients, DBGridEh1 the chosen patient's lines.
    Query* QueryBRXX;
    Query* QueryFKYMX;

    // Where the slips go; tests put recorders here.
    TWardOralPrinter Printer = TWardOralPrinter::Default();

    Q_INVOKABLE void RefreshPatientList();
    void LoadLines();
    void PrintDispensedSlips(const QString& slipList, const QString& collectorName, const QString& mode);
    void ExportSlipToGranuleDevice(const QString& slipNo);

    void TBtnFYClick();
    void ToolButton2Click();
    void TBtnQQFYClick();
    void TBtnDRDYClick();
    void TtnQQDYClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;

private:
    // What the checks before a run found: whether to go on, the collector, and the folder check.
    struct RunStart
    {
        bool Go = false;
        bool FolderChecked = true;
        int CollectorNo = -1;
        QString CollectorName;
        QString Year; // 'YYYY' of the database date, for the order files
    };
    RunStart CheckBeforeDispensing();
    // The run for one stay (0: the whole ward) by the collector; its message shown when it has one.
    TWardDispensing Dispense(qint64 stay, int collectorNo);
    void DispenseCurrentPatient();
    // "是否打印处方?" when asked for, then the slip; false when the user said No.
    bool PrintSlip(const QString& slipNo, const QString& collectorName);
    void HandOffToDevices(const QString& slipNo, const RunStart& start);
    TWardOralDispensing Run() const;
    QString Patient(const char* field) const;
    void CloseWhenDone();

    bool selectionRunning_ = false; // SelectionDispensing "1"
    bool closeAfterRun_ = false;
};

// The open ward oral dispensing window, if any.
inline QPointer<TfrmYF_BQKFFY> frmYF_BQKFFY;
