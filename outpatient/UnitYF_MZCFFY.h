#pragma once
// The outpatient dispensing window: the patient's card and account, the prescriptions waiting in this
// pharmacy with their lines, the waiting list, the lamps of the other pharmacies and the reminders.

#include "uBaseDLLForm.h"

#include "Database.h"

#include <QHash>

#include <array>
#include <memory>

class QAction;
class QColor;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class TALed;
class TDBGridEh;
class TDataGrid;
class TGridColumn;
class TInputEditBDE;
class TTimer;
class TUserMaskEdit;
class TcxGridDBTableView;
class TgtBYJJKManager;

class TfrmYF_MZCFFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFFY(QWidget* parent = nullptr);
    ~TfrmYF_MZCFFY() override;

    // Toolbar
    QToolButton* TBtnReadCard;
    QToolButton* btnElectricCard;
    QToolButton* TBtRefresh;
    QToolButton* TBtnAdd;
    QToolButton* TbtnAllFY;
    QToolButton* BtnBack;
    QToolButton* TBtnPrint;
    QToolButton* btnFYSH;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QToolButton* btnZLXX;
    QToolButton* btnLIS;
    QToolButton* btnDZSQD;
    QToolButton* btnScan;

    // Amount panel
    QCheckBox* ckWJZ;
    QFrame* plWJZ;
    QLineEdit* edCFJE00;
    QLineEdit* edYJDJE0;
    QLineEdit* E_CY;

    // Prescriptions, lines, patient
    TDBGridEh* dbgMZCF;
    TDBGridEh* dbgCFMX;
    QLineEdit* EdtBRXX;
    QLineEdit* EdtGMS;
    QLabel* PanelGHH;

    // Waiting list
    QGroupBox* cxgbDFYList;

    // Entry panel
    QFrame* PanelFYXX;
    std::array<TALed*, 18> AL {}; // AL1..AL18
    std::array<QLabel*, 18> LB {}; // LB1..LB18
    TUserMaskEdit* UEdtGHH;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtBLH;
    TInputEditBDE* IEdt_SHR;
    TInputEditBDE* IEdt_pfr;
    QLabel* LabelCFRQ;
    QDateEdit* StartDate_KF;
    QCheckBox* CheBYFY;
    QCheckBox* CheBSFQY;
    QFrame* Panel_cfts;
    QCheckBox* chk_cfts;
    QLineEdit* edt_cfts;
    QComboBox* CxCbox_PHYX;

    // Data
    Query* QueryMZCF;
    Query* QueryCFMX;
    Query* qryDFCFDL;
    TTimer* tmr1;
    TTimer* tmrUpdate;

    // State the form keeps
    QString CurrentPatientId;
    bool CardWasRead = false;
    quint8 AccountSource = 0; // 0 none, 1 card, 2 waiting queue
    double AvailableBalance = 0;
    double PrepaidCardBalance = 0;
    QString PreparerCardNo;
    bool DispenseAllMode = false;
    bool DispensedSomething = false;
    std::unique_ptr<TgtBYJJKManager> OutpatientMachineManager;

private:
    // Toolbar
    QFrame* ToolBar1;
    QToolButton* btnFilter;
    QMenu* pmBGCL;
    QAction* Z1;
    QAction* NSelectColumn;
    QToolButton* btnDY;
    QMenu* pmCFDY;
    QAction* mniDY_MZCF_DY;
    QAction* mniDY_MZCF_YL;
    QAction* N4;
    QToolButton* ToolButton2;
    QMenu* pmYPCL;
    QToolButton* TBtnExit;

    // Amount panel
    QFrame* pnlJEInfo;
    QLineEdit* edXJYE00;

    // Billing dates
    QFrame* PanelJZXX;
    QDateEdit* StartDate_JZ;
    QDateEdit* EndDate_JZ;
    QCheckBox* chk_SXCF;

    // Prescriptions, lines, patient
    QSplitter* Splitter1;
    QGroupBox* pnlFYBRXX;
    QLabel* Label3;

    // Waiting list
    QFrame* cxSplitterCFDL;
    QPushButton* cxbtnCFDLRefresh;
    QCheckBox* ck_ZDSX00;
    TcxGridDBTableView* cxGridDFYCFDL;

    // Entry panel
    QLabel* Label2;
    QLabel* Label1;
    QLabel* LblBLH;
    QLabel* Lbl_1;
    QLabel* Label11;
    QDateEdit* EndDate_KF;

    // Data
    UpdateSQL updCFMX;
    Query* QueryBRZHXX;
    Query* QueryShare;
    Query* QueryMyShare;
    Query* qryMKSCXX;
    StoredProc SProcYWZX; // SP_YJ_YWZX00
    QObject* ApplicationEvents;

    // State the form keeps
    QString DoctorCASignRequired;
    bool UsesPackingMachine = false;
    QString CardReadMode = QStringLiteral("1"); // "1" ordinary card, "2" electronic health card
    QString ReadCardNo; // the card number of the last read, for the patient line
    QString PrepaidAskedPatientId; // the patient whose prepaid balance was asked last
    QString DispensingWindowName;
    QString YJ_Medicalinfo;
    QString ApplicationFormMode; // first character of YJ_DZSQDDYDZ
    int LastFocusedGrid = 1; // 1 prescriptions, 2 lines
    bool CollectReminderShown = false;
    bool ExamReminderShown = false;
    QList<TALed*> Lamps; // the lamps of the pharmacies, in pharmacy order
    QList<QLabel*> LampLabels;
    QString ServerDateOnShow; // 'YYYYMMDD'

public:
    // Patient, card and lists
    void TBtnReadCardClick();
    void btnElectricCardClick();
    void LoadPatientPrescriptions(const QString& patientId, const QString& kind);
    void QueryPrescriptionList(const QString& patientId, const QString& kind);
    bool AppendListClauses(Sql& sql, QVariantMap& params, bool dispensed, const Sql& patient);
    void ShowPatientAccount(const QString& patientId);
    void QueryPrescriptionsByChargeDate(const QString& from, const QString& to);
    void TBtRefreshClick();
    void ClearPatientDisplay();
    void OfferTcmFeeOrders(const QString& patientId);
    bool CheckQueuedPrescriptions(const QString& patientId, const QString& prescriptionNo, const QString& askFlag);
    int GetPreReviewState(int mode, const QString& patientId);

    // Waiting list, lamps, reminders, amounts
    void RefreshDispensingQueue();
    void ShowPendingPharmacyLamps();
    void RemindPendingExaminations();
    // The departments of YF_YWKFYJDSFYXFY whose items the reminder names ("{1,2}"); empty: no reminder.
    static QString ExamReminderDepartments();
    void RemindPendingExaminationsIn(const QString& departments);
    void ckWJZClick();

    // Events
    void QueryMZCFAfterScroll();
    void DS_MZCFDataChange();
    void qryDFCFDLAfterScroll();
    void dbgMZCFCellClick();
    void CheBYFYClick();
    void CheBSFQYClick();
    void chk_cftsClick();
    void ck_ZDSX00Click();
    void btnFilterClick();
    void Z1Click();
    void NSelectColumnClick();
    void ToolButton2Click();
    void TBtnExitClick();
    void tmrUpdateTimer();
    // Mouse wheel and arrow keys over the prescription grid; true when the event was handled.
    bool ApplicationEventsMessage(QObject* watched, QEvent* event);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // Review menu, doubtful return and links: UnitYF_MZCFFY_Review.cpp
    void btnFYSHClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void BtnBackClick();
    void btnLISClick();
    void btnZLXXClick();
    void ShowTreatmentRecords(const QString& patientId);
    void btnDZSQDClick();
    void btnScanClick();
    // Enter in the preparer edit while doctor-certificate signing is on.
    void IEdt_pfrKeyPress();
    // The prescriptions the review menu acts on, each followed by "*".
    QString ReviewPrescriptionList();
    // The list again after a review step, as the window was loaded.
    void ReloadAfterReview();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void FormDestroy() override;

private:
    // The constructor's parts, in the order it calls them.
    void BuildToolbar();
    void BuildEntryPanel();
    void BuildAmountPanels();
    void BuildData();
    void BuildGrids();
    void BuildWaitingList();
    void BuildPatientPanelAndLayout();
    void Wire();
    void SetUpReview();
    QHash<QToolButton*, bool> enabledBeforeLineFlags_; // toolbar states while "疑退(&B)" edits
    void MZCFRowChanged();
    void OpenPrescriptionLines();
    void MZCFCellColors(int record, TGridColumn* column, QColor& background, QColor& text);
    void CFMXCellColors(int record, TGridColumn* column, QColor& background, QColor& text);
    void QueueCellColors(int record, TGridColumn* column, QColor& background, QColor& text);
    // After a switch of the list: the queue, the dates' list or the patient's waiting ones again; the
    // examination reminder shows again only when asked.
    void ReloadAfterSwitch(bool examReminderAgain);
    void ShowAllergies(const QString& registrationNo);
    // What one act of the pharmacist (a tick, a query, a card read, a patient taken from the waiting list, a
    // row made current) has read: the list reopens several times during one, and each time its current row
    // would read the patient and the lines again. Kept while an act runs (depth above 0), then dropped.
    struct ActReads
    {
        int depth = 0;
        QString accountOf; // the patient whose account rows QueryBRZHXX holds
        QString lineKey; // the patient and the card state the line below was made for
        QString line;
        QString visits;
        double available = 0;
        QString linesOf; // the prescription whose lines QueryCFMX holds
        QString registration; // a registration number and its patient
        QString registrationPatient;
        QHash<QString, QString> allergies; // by registration number
    };
    ActReads act_;
    class OneAct;
    QString handledRowKey_; // the prescription row whose change was handled last
    bool queueLoading_ = false;
    bool inDataChange_ = false;
    bool forwardingKey_ = false;
    bool passColours_ = false; // the drug-use client colours the case numbers
    bool narcoticColours_ = false;

public:
    // The dispensing run: UnitYF_MZCFFY_Run.cpp
    void DispensePrescriptions(bool AllMode);
    void TBtnAddClick();
    void TbtnAllFYClick();
    // "补打(&P)" (or "打印(&P)"): the current prescription by the print style.
    void TBtnPrintClick();
    // The ticked prescriptions through report 1; Mode "P", "V" or "D".
    void PrintTickedPrescriptions(const QString& Mode);
    bool CheckSuspendedDrugs();
    bool CheckInterfaceDirectory();
    // "Y" when the operator may convert the patient, the patient has an active conversion and the user agrees.
    QString AskPatientConversion();

    // The checker signed in before the window opened; written as FHR000 while YF_CFFYSFSH is "Y".
    void SetChecker(const QString& staffNo) { checkerNo_ = staffNo; }
    QString Checker() const { return checkerNo_; }

private:
    // What the window shows and does while its dispensing run goes on.
    class RunView;
    QString checkerNo_ = QStringLiteral("0");
    void UntickHeldPrescriptions();
    // The queue mode of CxCbox_PHYX: 0 none, 1 normal, 2 priority; -1 while the combo is hidden.
    int QueueMode() const;
};
