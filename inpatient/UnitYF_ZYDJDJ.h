#pragma once
// The decoction room's window: the operation page scans records through receipt, soaking, the two
// decoctions and the check; the query page ticks off finished bags, registers deliveries and prints
// labels and registers.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uDecoctionSpeech.h"
#include "uDecoctionSteps.h"

#include <QVariantMap>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class TDataGrid;
class TInputEditBDE;
class TcxGridDBTableView;
struct TDeliveryRecord;

class TfrmYF_ZYDJDJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYDJDJ(QWidget* parent = nullptr);
    ~TfrmYF_ZYDJDJ() override;

    // Condition bar
    QDateEdit* cxDate_KSRQ;
    QTimeEdit* cxDate_KSSJ;
    QDateEdit* cxDate_JSRQ;
    QTimeEdit* cxDate_JSSJ;
    QComboBox* cbbRQ;
    QCheckBox* chkJSRQ;
    QCheckBox* chkYYRQ;
    QDateEdit* cxDate_YYRQ;
    QCheckBox* cxCB_Sound;
    QPushButton* TBtnRefresh;
    QPushButton* btnDJSYD;

    QTabWidget* pcbq;
    QWidget* TS_ZYBQ;
    QWidget* TS_DJCX;

    // Operation page
    TcxGridDBTableView* cxGrid_ZYDJ;
    TcxGridDBTableView* cxGrid_DJMXYZ;
    QCheckBox* cxCB_DJMXYZ;
    TcxGridDBTableView* cxGrid_ZYDJ1;
    TcxGridDBTableView* cxGrid_MXYZ;
    Query* QueryMXBQ;
    Query* QueryDJMXYZ;
    Query* QueryMXBQ1;
    Query* QueryMXYZ;
    QFrame* RzSP_TSXX;
    QLabel* lb_BQ;
    QLabel* lb_XMCH;
    QLabel* lb_PC;
    QFrame* RzSP_YWCZ;
    QToolButton* SpeedButton1;
    QComboBox* cxCbb_CZLX00;
    QComboBox* cxCbb_MZZY;
    QLineEdit* cxTEd_CZYXM0;
    TInputEditBDE* IptEdtSQYS; // the decoction staff by name, over cxTEd_CZYXM0 while typing
    QLineEdit* edtLocTXM;
    QLabel* cxLb_CZLX;
    QLabel* cxLb_ZDS;
    QCheckBox* cxCB_TQFZSL;
    QLineEdit* cxTEd_TQFZSL;
    QComboBox* cxCbb_SBTM;

    // Query page
    QFrame* RzSizePanel7;
    QComboBox* cxCbb_MZZYBZ;
    QLineEdit* cxTEd_BQMC00;
    TInputEditBDE* IptEdtSQKS; // the wards, over cxTEd_BQMC00 while typing
    QComboBox* cxCbb_SFYS00;
    QCheckBox* chk_wdybq;
    QCheckBox* chk_ydybq;
    QCheckBox* chk_wsydj;
    QCheckBox* chk_ysydj;
    QToolButton* SpeedButton3;
    QLineEdit* edtLocTXM_CX;
    QLabel* cxLb_ZDS_CX;
    QLabel* cxLb_CZLX_CX;
    QFrame* RzSP_TSXX_CX;
    QLabel* lb_BQ_CX;
    QLabel* lb_XMCH_CX;
    QLabel* lb_PC_CX;
    QCheckBox* cxCB_MXYZ;
    TcxGridDBTableView* cxGrid_ZYDJ1_CX;
    TcxGridDBTableView* cxGrid_MXYP_CX;
    Query* QueryMXBQ1_CX;
    Query* QueryMXYP_CX;

    // Button bar
    QPushButton* cxBtYWCZ;
    QPushButton* cxBtSY;
    QPushButton* cxBtDJPrint;
    QPushButton* cxBtSYPrint;
    QPushButton* cxBtSYBDPrint;
    QPushButton* cxBtSYBQ;
    QPushButton* cxBtZDYBQ;
    QLineEdit* cxTEd_ZDYBQ;
    QPushButton* btn_HZBQ;
    QPushButton* TBtnSave;
    QPushButton* btnFilter;
    QPushButton* btnRestore;
    QPushButton* btnSelectAll;
    QPushButton* TBtnExit;
    QFrame* RSPnlYWSJ;
    QLineEdit* cxTEd_JP;
    QLineEdit* cxTEd_TJ;
    QLineEdit* cxTEd_EJ;
    QLineEdit* cxTEd_EJ1;
    QLineEdit* cxTEd_EJ2;
    QCheckBox* cxCB_YWSJ;

    // The step operator (staff number) the steps are stamped with.
    qint64 StepOperator() const { return stepOperator_; }
    // The code of the chosen operation: offset 0 its step, -1 the step before it.
    QString GetStepCode(int offset) const;

    bool RunDecoctionStep(
        const QString& stepCode, const QString& barcode, const QString& executionDate, qint64 stepOperator);
    bool CheckStepReady();
    void ShowScannedRecord(const QString& barcode);
    void LoadWaitingList();
    void LoadDoneList();
    void ReloadStepLists();
    void ResetStepCounter();
    void LoadQueryList();
    void ResetQueryScan();
    void ReloadQueryPage();
    void ShowScannedRecordInQuery(const QString& barcode);
    void SpeakText(const QString& text);

    void ScanBarcode();
    void StepButtonClick();
    void OutpatientDeliveryClick();
    void QueryScanBarcode();
    void SaveClick();
    void InpatientDeliveryClick();
    void ReprintClick();
    void DeliveryLabelsClick();
    void FreeLabelsClick();
    void SummaryLabelsClick();
    void RegisterReportClick();
    void DeliverySheetClick();
    void RefreshClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* InitialFocusControl() override;

private:
    void BuildConditionBar(QWidget* parent);
    void BuildOperationPage();
    void BuildQueryPage();
    void BuildButtonBar(QWidget* parent);
    // The scan button selects the scan edit; Enter there runs scan.
    void ConnectScanBar(QToolButton* button, QLineEdit* edit, void (TfrmYF_ZYDJDJ::*scan)());
    // The check shows the lines grid; load reloads the lines with it and when the list's record moves.
    void LinesFollow(QCheckBox* shown, TDataGrid* lines, Query* list, void (TfrmYF_ZYDJDJ::*load)());
    // A step list is being reopened: its lines are loaded once it stands, not on each move meanwhile.
    bool listsReloading_ = false;
    void PageChanged();
    void QueryKindChanged();
    void OperationChanged();
    void LoadWaitingListLines();
    void LoadDoneListLines();
    void LoadQueryListLines();
    void RunBatchStep(const QString& stepCode, bool rowDates);
    void ShowStepFailure(const QString& barcode, const TDecoctionStepResult& result);
    void SetBanner(QLabel* ward, QLabel* nameBed, QLabel* kind, QFrame* banner, const QString& barcode);
    void SelectAllClick();
    void StaffChosen();
    void WardChosen();
    void FilterClick();
    void RestoreClick();
    // The date condition of cbbRQ on the columns of its kind; its values go to params.
    Sql DateCondition(QVariantMap& params) const;
    // That condition where it is ticked, and the day of use where that is ticked; the values go to params.
    Sql DayConditions(QVariantMap& params) const;
    Sql KindCondition() const;
    void DateParams(QVariantMap& params) const;
    TDecoctionStepOptions StepOptions() const;
    QList<TDeliveryRecord> SelectedQueryRecords();
    QString ReportHead(bool withMedicationDate) const;
    QString QueryKind() const;
    bool InpatientQuery() const;
    // Outpatient or inpatient chosen on the query page; else the message.
    bool QueryKindChosen() const;
    TDataGrid* FocusedGrid() const;

    qint64 stepOperator_ = 0;
    QString chosenWard_;
    QString labelFilter_ = QStringLiteral("0");
    QString registrationFilter_ = QStringLiteral("1");
    TDataGrid* lastGrid_ = nullptr;
    TDecoctionSpeech speech_;
};
