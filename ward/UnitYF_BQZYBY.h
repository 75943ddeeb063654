#pragma once
// The unit-dose dispensing window: the ward, department or patient tree under the chosen condition
// set, the open request lines of the chosen node, the patient panel, the choice of orders and lines,
// and the review, return and batch actions on them.

#include "uBaseDLLForm.h"
#include "uUnitDose.h"
#include "uUnitDoseRun.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class Query;
class TDataGrid;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
class TTreeView;
class TcxGridDBBandedTableView;

class TfrmYF_BQZYBY : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_BQZYBY(QWidget* parent = nullptr);

    // Left: the tree and its mode buttons.
    TTreeView* cxtwBYD;
    QRadioButton *RadioBtnBR, *RadioBtnSSKS, *RadioBtnWBYKS, *RadioBtnSSBQ, *RadioBtnWBYBQ;
    // Top panel.
    QWidget* Panel6;
    QLabel* Label1;
    QLineEdit *EditKH, *EditSFZH, *EditXM;
    TExpandComboBox* cbbBYTJ;
    QPushButton *btnTJMX, *btnSZ, *btnRefresh1, *cxButtonSearch, *cxButtonClear, *cxbtnKHZYH;
    QCheckBox* cxCB_BYTJMR;
    QLabel* labTJR;
    TInputEditBDE* IEdt_tjr;
    // Patient panel.
    QWidget* Panel7;
    QLineEdit *EditXB, *EditNL, *EditFB, *EditYE, *EditZYH, *EditYS, *EditZZ, *EditCH, *edtGMS;
    QLabel* lbl_GMS;
    QComboBox* cbbZYH;
    QPushButton *btnCX, *btnZYBR;
    // Beside the list.
    QComboBox* cxCbb_YYRQ;
    QLabel *lb_HJJE00, *lb_ZFJE00;
    QCheckBox *cxCB_ZDSXJG, *cxCB_YJZ;
    QLineEdit* EditZDSXJG;
    QTimer* TimerZDSXJG;
    // Pages.
    QTabWidget* pgcYW;
    QWidget *cxtsBYMX, *cxtsYZMX, *cxtsJYGH, *cxtsLYMX;
    TcxGridDBBandedTableView* cxGridDB_BYMX;
    TDBGridEh* DBGridEhYZMX;
    Query* QueryBYMX;
    Query* QueryBRXX; // the patient panel's query, kept open
    QToolButton *btnBY, *btnXZ, *btnCFJC, *btnSFBBS, *btnTH, *btnPCXG, *btnHLYYJC, *btnZBY, *btnZSG, *btnSX, *btnGL,
        *btnLXZ, *btnTC, *btnZLJL, *btn_LIS, *btnDZSQD;
    QMenu *pmGL, *pmBYMX;
    QAction *menuHY, *menuHLYY, *N3601, *menuYYJL, *menuYZXX;
    // The borrowed-stock returns of a run ("寄存归还").
    TcxGridDBBandedTableView* cxGrid_JYGH;
    Query* QueryJYGH;
    QPushButton *BtnSave, *BtnCanCel;
    // The hand-out to the patient ("发药明细"): the patient's dispensed lines of the set.
    TcxGridDBBandedTableView* cxGridDBBandedTableView1;
    Query* qyLYMX;
    QPushButton *btnLYSX, *btnLYQR;
    QAction* N3; // "药品说明书"
    // The set's detail panel.
    QWidget* pnlBYTJMX;
    QLineEdit *cxTextEditLB, *cxTextEditKS, *cxTextEditPXXH;
    QCheckBox *cxCB_DYHZ, *cxCB_DYMX, *cxCB_YX, *cxCB_LSBQ;
    TDBGridEh* DBGridBYTJMX;
    Query* QueryBYTJMX;

    // Window state read by the run and the other actions.
    TUnitDoseSelection Selection;
    QString SelectionStoredInWorkList = QStringLiteral("0");
    QString WorkListId, WorkListCondition;
    TNodeBYDHInfo CurrentNode;
    QString PharmacyKind;
    bool PerPatientSheets = false;
    TUnitDoseFilter ConditionFilter;
    QString CheckerRequired = QStringLiteral("0");
    QString DepartmentDispensing = QStringLiteral("0");
    QString AutoReviewSetting, IssueSetting;
    QString PatientSearchZyid = QStringLiteral("0");
    bool ShowSelfSupplied = false;
    QString SelectAllAfterLoad = QStringLiteral("0");
    QString LastRunId;
    QString DefaultConditionName;
    QString LabelConditions = QStringLiteral("0");
    QString LabelDepartments;
    bool PrintLog = false;
    // The last run: its sheets and state, for the returns tab and its prints.
    std::unique_ptr<TUnitDoseRun> LastRun;
    // Where a run prints and which outside systems it reaches; tests replace them.
    TUnitDosePrinter RunPrinter = TUnitDosePrinter::Default();
    TUnitDoseOutside RunOutside = TUnitDoseOutside::Default();
    // The patient count of the chosen node, shown in the list's first footer.
    QString PatientCount() const { return patientCount_; }
    // The set chosen in the combo: its id ("0" for "<全部>") and name.
    QString SetId() const;
    QString SetName() const;
    TUnitDoseContext Context() const;

    void BuildConditionFilter();
    void BuildTree(TTreeKey keyMode = TTreeKey::None, const QString& key = {});
    void LoadRequestList();
    void ShowPatientPanel(const QString& stayId);
    void ClearPatientPanel();
    void ClearSelection();
    // False, after the refusal, when the list is empty or nothing of it is chosen.
    bool ChosenFromList(const QStringList& chosen, const QString& refusal);
    void SelectAllLines();
    void LoadConditionSets();

    // Handlers.
    void cxGridDB_BYMXCellClick(int record);
    void btnXZClick();
    void btnZYBRClick();
    void btnCXClick();
    void cxbtnKHZYHClick();
    void SetSearchKeyMode(bool inpatientNo);
    void cxButtonSearchClick();
    void cxButtonClearClick();
    // The tree's modes and the in-patient search; off while the tree shows one searched patient.
    void SetTreeModesEnabled(bool enabled);
    void cxtwBYDClick();
    void ModeButtonClick();
    void RefreshClick();
    void ConditionChanged();
    void cxCB_BYTJMRClick();
    void btnSZClick();
    void btnTJMXClick();
    void cxCB_ZDSXJGClick();
    void EditZDSXJGExit();
    void TimerZDSXJGTimer();
    void btnCFJCClick();
    void btnSFBBSClick();
    void btnTHClick();
    void btnPCXGClick();
    void btnHLYYJCClick();
    void menuHLYYClick();
    void btnBYClick();
    // The packing dialog in a mode over the last run's lines; false: nothing selected or the list closed.
    bool HandOffToPackingMachine(const QString& mode, bool& handedOver);
    void btnZBYClick();
    void btnZSGClick();
    bool ShowBorrowReturns();
    void ShowTabSheet(const QString& tabName, const QString& otherTabName, bool hide);
    // The issued quantity typed into a returns row; the message shown when it was refused.
    void EditIssuedQuantity(int record, double value);
    void BtnSaveClick();
    void BtnCanCelClick();

    // After an inpatient-number search: the patient's open orders and dispensed sheets of the set, and
    // the offer to issue them when everything is dispensed.
    void CheckPatientIssueState();
    void LoadIssueList();
    void btnLYQRClick();
    void IssueToPatient();
    // The links to the patient's records, the drug leaflet, the laboratory and the application form.
    void btnZLJLClick();
    void N3601Click();
    void N3Click();
    void btn_LISClick();
    void ShowElectronicApplication();

    // The drug-use check's service; tests replace it.
    TDrugUseChecker DrugUseChecker;

protected:
    void FormCreate() override;
    void FormShow() override;
    // Key-up in the tree loads the list; a click on the diagnosis or allergy edit shows its text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool MovesInTheTree(const QKeyEvent& key);
    QWidget* BuildTreePanel();
    void BuildTopPanel();
    void BuildSideControls();
    void BuildRequestList();
    void AddRequestColumns();
    void ShowCheckAndAdmission(TDataGrid* grid);
    void BuildListButtons();
    void BuildIssueTab();
    void BuildReturnsTab();
    void BuildConditionPanel();
    void ConnectHandlers();
    TTreeButton CheckedButton() const;
    bool ShowsAllergies() const;
    bool AtConfiguredSite() const;
    bool ListOpen() const;
    void ShowAmounts();
    void ChooseNodeAfterBuild(TTreeKey keyMode, const QString& rememberedDept);
    void ReloadAfterSearch();
    bool ApplyRefreshInterval();
    void ShowActionResult(const TActionResult& result);

    QList<TRequestRow> cache_; // one per list row, in list order
    QString clickedOrder_, clickedLine_;
    QString patientCount_ = QStringLiteral("0");
    bool cardMode_ = true;
    TTreeKey treeKey_ = TTreeKey::None;
    bool building_ = false;
    bool editingReturns_ = false;
};
