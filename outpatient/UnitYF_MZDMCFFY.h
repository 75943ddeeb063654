#pragma once
// The narcotic dispensing window: the patient by card, health card, card-face number, registration or
// prescription number, his narcotic prescriptions waiting in this pharmacy with their lines, the account
// and prepaid balances, the identity documents the run asks for, the review menu and the prints.

#include "uBaseDLLForm.h"

#include "Database.h"

class QAction;
class QCheckBox;
class QColor;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDBGridEh;
class TGridColumn;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_MZDMCFFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZDMCFFY(QWidget* parent = nullptr);
    ~TfrmYF_MZDMCFFY() override;

    // Toolbar
    QToolButton* btnInput; // "手工输入卡号"
    QToolButton* TBtnAdd; // "发药(F3)"
    QToolButton* btnScan; // "CA扫码", hidden
    QToolButton* TBtnPrint; // "补打(&P)", hidden and disabled
    QAction* N1; // "用药审查"
    QAction* N2; // "用药审核"

    // Patient panel
    TUserMaskEdit* UEdtGHH;
    TUserMaskEdit* UEdtCFH;
    QLabel* stXM;
    QLabel* stYJJYE;
    QLabel* stFYR;
    QLineEdit* EdtDBR;
    QLineEdit* EdtDBRSFZ;
    QLineEdit* EditSFZBH;
    QLineEdit* Editdmcfbh; // at most 30 characters
    TInputEditBDE* IEdt_pfr; // preparer over VW_YF_FHR000
    QLineEdit* EditFHR; // the checker's staff number, hidden

    // Date panel
    QCheckBox* chk_YFY; // "已发药"
    TInputEditBDE* IEdtCJ; // manufacturer over BM_YPSCCJ, hidden

    // Lists
    TDBGridEh* DBGridEh2; // the prescriptions, first column NX "选"
    TDBGridEh* DBGridEh1; // the lines of the current prescription
    Query* QueryMZCF;
    Query* QueryCFMX;

    // State the form keeps
    QString PatientId; // BRID00 of the patient listed
    bool CardWasRead = false; // on after a card read, off after a look-up by number
    int ReadMode = 0; // 0 registration number typed, 3 card read or case number swiped
    QString ReadKind = QStringLiteral("1"); // the kind of the last card read
    double AvailableBalance = 0;
    double PrepaidCardBalance = 0;

private:
    // Toolbar
    QFrame* ToolBar1;
    QToolButton* TBtnReadCard; // "读卡(F2)"
    QToolButton* btnElectricCard; // "电子健康卡"
    QToolButton* btnFilter; // "过滤(&F)"
    QMenu* pmFilter;
    QAction* Z1; // "还原(&Z)"
    QToolButton* btnShow; // "选项(&O)"
    QToolButton* btnZLXX;
    QToolButton* btnLIS;
    QToolButton* btnDZSQD;
    QToolButton* btnDY; // "打印", hidden
    QMenu* pmPrint;
    QAction* mniDY_MZCF_DY;
    QAction* mniDY_MZCF_YL;
    QAction* N4;
    QToolButton* Button1; // "审核", hidden
    QMenu* PopupMenu1;
    QAction* N3; // "处方退回"
    QFrame* Panel_cfts;
    QCheckBox* chk_cfts;
    QLineEdit* edt_cfts;
    QToolButton* TBtnExit;

    // Patient panel
    QFrame* PanelBRXX;
    QLabel* stXB;
    QLabel* stNL;
    QLabel* stKS;
    QLabel* stFB;
    QLabel* LabelSFZBH;
    QLabel* Labeldmcfbh;
    TInputEditBDE* IEdtFHR; // checker over VW_YF_YGYYBMQX, hidden

    // Date panel
    QDateEdit* StartDate_KF;
    QDateEdit* EndDate_KF;
    QCheckBox* CheBSFQY; // " 是否抢药 ", hidden unless enabled on show

    // Lists
    UpdateSQL updCFMX;
    Query* QueryBRZHXX;
    Query* QueryShare;
    Query* qryBRID;
    Query* qryMKSCXX;

    // State the form keeps
    QString RegistrationNo; // the GHH000 last listed
    QString PatientIdentityNo; // BM_BRXXB0.BRZJBH
    QString AgentName; // BM_BRXXB0.BRLXXM
    QString AgentIdentityNo; // BM_BRXXB0.LXRSFZ
    QString ReadKindRequest = QStringLiteral("1"); // "2" for one read after "电子健康卡"
    QString PrepaidPatientId; // whose prepaid card balance was asked last
    bool ReminderShown = false;
    int LastFocusedGrid = 1; // 1 prescriptions, 2 lines
    QString YJ_Medicalinfo; // kept on show for the review buttons
    QString ApplicationFormMode; // first letter of YJ_DZSQDDYDZ

public:
    // Finding the patient and listing
    Q_INVOKABLE void ReadCard() { TBtnReadCardClick(); }
    void TBtnReadCardClick();
    void btnElectricCardClick();
    void btnInputClick();
    void UEdtGHHKeyDown(int& key);
    void UEdtCFHKeyDown(int& key);
    void CheBSFQYClick();
    void chk_YFYClick();
    // The patient's narcotic prescriptions waiting here, the account, the lines of the first one.
    void ListPatient();
    // The account of the patient into the panel, with the balances.
    void ShowAccount(const QString& patientId);
    void ClearForm();
    // "该病人在:…还有处方未领，请提醒病人及时领药." once while the reminder is off.
    void ShowPendingReminder();
    void btnFilterClick();
    void Z1Click();
    void btnShowClick();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // F3 does what the button would: only while "发药(F3)" is shown and enabled.
    bool RunKeyAllowed() const;

    // Review menu, prints and links: UnitYF_MZDMCFFY_Review.cpp
    void Button1Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void TBtnPrintClick();
    void btnDYClick();
    void btnLISClick();
    void btnZLXXClick();
    void btnDZSQDClick();
    void btnScanClick();
    // The chosen prescriptions of the review menu as a "*"-list: the ticked ones, else the current one.
    QString ReviewPrescriptionList() const;
    // The ticked prescriptions through the report in the given mode; counts raises the print count of
    // each one printed (mode "P").
    void PrintCheckedPrescriptions(const QString& mode, bool counts);

    // Dispensing run: UnitYF_MZDMCFFY_Run.cpp
    void TBtnAddClick();

private:
    QString RunSiteFormat() const;
    // The chosen preparer's staff number (the look-up's second value).
    QString RunPreparerNo() const;
    // A patient found by card shows the same card again; an uncharged prescription needs the card.
    bool RunCardChecksPass();
    // Date and review of each prescription; collects the registrations of the run in list order.
    bool RunPrescriptionChecksPass(const QStringList& numbers, QStringList& registrations);
    // The site's identity and narcotic numbers, the identity documents, the diagnosis.
    bool RunDocumentsConfirmed();
    // The manufacturer and batch corrections typed into the lines, committed on their own.
    void RunSaveLineCorrections();
    bool RunChooseDispenser(int& dispenser);

public:
    // end of the run

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The status line asks for the registration number.
    QWidget* InitialFocusControl() override;

private:
    // The constructor's parts: the toolbar, the patient panel, the date row, the two grids, the handlers
    // and the grids' colours.
    void CreateToolbar();
    void CreatePatientPanel();
    QWidget* CreateDatePanel();
    QWidget* CreateGrids();
    void ConnectHandlers();
    void SetUpGridPaint();
    void AppendPharmacyRule(Sql& sql, QVariantMap& params) const;
    void AppendRecentAndRegistration(Sql& sql, QVariantMap& params) const;
    // The patient's list: charged and pending ones, or the dispensed ones of the last days.
    void OpenList(bool dispensed);
    void AfterListOpened();
    void OpenLines();
    void MZCFRowChanged();
    bool CardHolderRefused(const QString& patientId, const QString& feeCategory) const;
    void ReadIdentityTexts(const QString& patientId);
    bool FindByRegistration(bool cardHolderRule);
    TDBGridEh* LastGrid() const;
    int ManufacturerColumn() const;
    void FocusLineGrid(int column);
    // Enter, Space and Tab in the patient panel, the line grid and its look-ups; true when handled.
    bool PanelKeyPress(QObject* watched, QKeyEvent* key);
    void IEdtCJExit();
    void IEdtFHRKeyPress();
    void PrepareCheckerLookup();
    QString handledRowKey_; // the list row whose change was handled last
    bool inRowChange_ = false;
    bool classColours_ = false; // rows coloured by prescription class
    bool printingChecked_ = false; // the print of the ticked rows walks the list
};
