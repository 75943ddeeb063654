#pragma once
// The department collection dispensing window: one patient's prescriptions marked for collection by a
// department (SFKSLY 'Y'), found by card, registration, case or prescription number, with their lines, the
// account figures, the lamps of the other pharmacies or the reminder, the dispensing run and its prints.

#include "uBaseDLLForm.h"

#include "Database.h"

#include <array>

class QAction;
class QColor;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TALed;
class TDBGridEh;
class TGridColumn;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_MZKSLYFY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZKSLYFY(QWidget* parent = nullptr);
    ~TfrmYF_MZKSLYFY() override;

    // Toolbar
    QFrame* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* btnelectricCard;
    QToolButton* TBtRefresh;
    QToolButton* btnFilter;
    QMenu* pm1;
    QAction* Z1;
    QAction* NSelectColumn;
    QToolButton* TBtnAdd;
    QToolButton* TbtnAllFY;
    QToolButton* BtnBack;
    QToolButton* TBtnPrint;
    QToolButton* btnDY;
    QToolButton* btnFYSH;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QToolButton* TBtnExit;

    // Information panel
    QFrame* PanelFYXX;
    QLineEdit* edt_GHH;
    QLineEdit* EdtBRXX;
    QLineEdit* EdtGMS;
    QLabel* PanelGHH;
    QLabel* Lbl_pfr;
    TInputEditBDE* IEdt_pfr;
    QLabel* Lbl_SHR;
    TInputEditBDE* IEdt_SHR;
    QLabel* LabelCFRQ;
    QDateEdit* StartDate_KF;
    QDateEdit* EndDate_KF;
    QCheckBox* CheBYFY;
    QCheckBox* CheBSFQY;
    QFrame* Panel_cfts;
    QCheckBox* chk_cfts;
    QLineEdit* edt_cfts;
    QCheckBox* Chk_MZCF;
    std::array<TALed*, 18> AL {};
    std::array<QLabel*, 18> LB {};
    TUserMaskEdit* UEdtGHH;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtBLH;
    QComboBox* CxCbox_PHYX;
    QFrame* PanelJZXX;
    QCheckBox* chk_SXCF;

    // Lists and account
    TDBGridEh* dbgMZCF;
    TDBGridEh* DBGridEh1;
    QFrame* Panel3;
    QCheckBox* ckWJZ;
    QFrame* plWJZ;
    QLineEdit* edCFJE00;
    QLineEdit* edYJDJE0;
    QLineEdit* E_CY;
    QLineEdit* edXJYE00;

    // Data
    Query* QueryMZCF;
    Query* QueryCFMX;
    UpdateSQL updCFMX;
    Query* QueryBRZHXX;

    // State
    enum class TLookupMode { Typed, CardRead, Swiped };
    QString CurrentPatientId;
    TLookupMode LookupMode = TLookupMode::Typed;
    bool CaseNumberLookup = false;
    QString CardReadMode = QStringLiteral("1"); // "1" card, "2" electronic health card
    QString ReadCardNo;
    double AvailableBalance = 0;
    double PrepaidCardBalance = 0;
    QString PrepaidAskedPatientId; // the patient the prepaid balance belongs to
    bool ReminderShown = false;
    int LastFocusedGrid = 1; // 1 prescriptions, 2 lines
    QString ServerDateOnShow; // 'YYYYMMDD'
    bool DispenseAllMode = false;
    bool DispensedSomething = false;
    QList<TALed*> Lamps;
    QList<QLabel*> LampLabels;

    // Patient and lists
    void TBtnReadCardClick();
    void btnelectricCardClick();
    void edt_GHHEnter();
    void UEdtGHHEnter();
    void UEdtGHHSwiped();
    void UEdtBLHEnter();
    void UEdtCFHEnter();
    // Mode "0" the waiting ones, "1" today's dispensed ones; a registration number ticks its rows.
    void LoadPatient(const QString& patientId, const QString& mode, const QString& registrationNo = {});
    // False when the patient has no registration row (inputs cleared).
    bool ShowPatientLine(const QString& patientId, const QString& registrationNo = {});
    void TBtRefreshClick();
    void ckWJZClick();
    void CheBYFYClick();
    void CheckBoxReload();
    void SpecialDiseaseCheck();
    void RemindOrLightLamps();

    // Dispensing run (UnitYF_MZKSLYFY_Run.cpp)
    void TBtnAddClick();
    void TbtnAllFYClick();
    void DispensePrescriptions();

    // Review, doubtful return, herbal fee, prints (UnitYF_MZKSLYFY_Run.cpp)
    void btnFYSHClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void BtnBackClick();
    void OfferHerbalServiceFee(const QString& patientId);
    void TBtnPrintClick();
    void btnDYClick();
    // The "*"-joined numbers of the ticked rows, or the current row's alone.
    QString CommandPrescriptions() const;

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // The checker written as FHR000 while YF_CFFYSFSH is "Y": given by the window that opens this one.
    // Arrow keys and the wheel over the prescription grid; true when the event was handled.
    bool GridEventsMessage(QObject* watched, QEvent* event);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormClose(TCloseAction& action) override;
    void FormActivate() override;

private:
    // The constructor's parts: the toolbar, the information panel, the two grids, the handlers.
    void CreateToolbar();
    void CreateInfoPanel();
    QWidget* CreateGrids();
    void ConnectHandlers();
    void QueryPatientList(const QString& patientId, const QString& mode, const QString& registrationNo);
    void OpenLines();
    void ClearInputs();
    void ClearInputsAndLists();
    void RowChanged();
    void QueryMZCFAfterScroll();
    void DS_MZCFDataChange();
    void LinesAfterScroll();
    // A typed look-up of a card holder; true when refused.
    bool CardHolderRefused(
        const QString& patientId, const QString& feeClass, const QString& registrationNo, bool always);
    void ReloadAfterReview();
    void MZCFCellColors(int record, TGridColumn* column, QColor& background, QColor& text);
    void CFMXCellColors(int record, TGridColumn* column, QColor& background, QColor& text);
    QString handledRowKey_;
    QString handledLineKey_;
    bool inDataChange_ = false;
    bool forwardingKey_ = false;
    bool editingMarks_ = false;
    bool passColours_ = false; // the drug-use client colours the case numbers
    bool narcoticColours_ = false;
    QObject* gridEvents_ = nullptr;
};
