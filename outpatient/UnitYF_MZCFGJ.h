#pragma once
// The outpatient pricing window: finds a patient's valid registration, takes the prescription lines and
// saves the prescription in state '0' for the charging desk, in one transaction with its checks.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uCurrency.h"
#include "uPricingShared.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TExpandComboBox;
class TInputEditBDE;
class TMZCFGJDiagnoses;
class TUserMaskEdit;

class TfrmYF_MZCFGJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZCFGJ() override;

    QWidget* Panel2;
    QWidget* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNav;   // over the lines
    QGroupBox* RadioGroup1;
    QRadioButton* RBtnXY;
    QRadioButton* RBtnCY;
    QRadioButton* RBtnZY;

    QWidget* Panel1;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtGHH;
    QLineEdit* EdtXM;
    QLineEdit* EdtXB;
    QLineEdit* EdtNL;
    TInputEditBDE* IEdtYS;
    QLineEdit* EdtKS;
    QLineEdit* EdtCFJE;
    TUserMaskEdit* UEdtBLH;
    QLabel* LBTS;
    TUserMaskEdit* UEdtTS;
    QSpinBox* UpDown1;
    QLabel* LBDJS;
    TUserMaskEdit* UEdtDJS;
    QSpinBox* UpDown2;
    QCheckBox* ckBoxFJF;
    QLabel* Label13;
    TInputEditBDE* IEditZJYF;
    QLabel* Label14;
    TInputEditBDE* IEditPC;
    QLabel* lbl_zybzlz;
    TExpandComboBox* EComboZYBZLZ;

    TMZCFGJDiagnoses* Panel3;   // the diagnosis panel
    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    TInputEditBDE* IEdtYPYF;
    TInputEditBDE* IEdtXMYF;
    TInputEditBDE* IEdtPC;

    Query* QueryCFMX;   // the lines, cached updates written by UpdateSQL1
    Query* QueryCF00;   // the header of a loaded prescription
    UpdateSQL UpdateSQL1;

    // Form state.
    QString PrescriptionClass = QStringLiteral("0");   // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    int EditMode = 0;                                  // 0 browse, 1 add, 2 edit
    QString CurrentNo;
    int LookupKind = 0;    // 0 registration number, 1 IC card, 2 case number, 3 swiped card
    bool PrescriptionLoaded = false;
    QString PatientId, RegistrationId, RegistrationNo, RegistrationDept, BirthDate;
    QString InsuranceCategory = QStringLiteral("0"), InsuredCategory = QStringLiteral("0"), FeeClass;
    QString RememberedRegistrationNo;
    TZYFJXM SurchargeItem;

    // The class a pricing window starts with for the operator's department name.
    static QString ClassOfDepartment(const QString& departmentName);

    void LoadPatientRegistration(int kind, const QString& value);
    bool OpenPrescriptionHeader(const QString& number);
    void OpenPrescriptionLines(const QString& number);
    void ApplyChosenDrug();
    void CalcLineTotal();   // rule Q on the current line, then its amount
    QString LineTotal(const QString& dose) const; // rule Q for the current line with this dose
    void CalcLineAmount();
    void RecalcHerbalLineQuantity();
    bool ValidatePrescriptionLines();
    void SwitchLineUnit();
    void SetEditMode(int mode);
    // SP_YF_CFGJTSXZ's answer; a refusal rolls tx back ("Rollback").
    bool CheckPrescribingLimits(Transaction& tx);
    void SetPrescriptionClass(const QString& cls);

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnDeleteClick();
    void TBtnReadCardClick();
    void UEdtCFHKeyDown();
    void UEdtGHHKeyDown();
    void UEdtBLHKeyDown();
    void UEdtTSChange();
    void QueryCFMXCSL000SetText(const QString& text);
    void QueryCFMXYYSJ00SetText(const QString& text);
    void QueryCFMXYPZSL0SetText(const QString& text);
    void IEdtYPYFExit();
    void IEdtXMYFExit();
    void IEdtPCExit();
    // Enter in the grid: the next column of the Enter table.
    void DBGridEh1Enter();
    // A character typed in the grid; true when it opened a lookup.
    bool DBGridEh1KeyPress(const QString& typed);

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLineGrid();
    void ApplyClassLayout();
    void OpenFoundPrescription(const QString& number);
    void StartNewPrescription();
    void ClearLines();
    void InsertSurchargeLine();
    int WriteHeader(const Currency& total);
    Currency PrescriptionTotal();
    bool RunAfterPricingCheck(Transaction& tx);
    bool PatientCardStillMatches(const QString& message);
    void FillRegistration(Query& row);
    void ReadInsurance();
    void OfferUnprocessedPrescriptions();
    void ReopenAfterSave();
    bool DiagnosesKept() const;
    // The registration of the form state handed to the diagnosis panel, then its diagnoses opened.
    void OpenDiagnoses(bool prepareRows);
    void HandRegistrationToPanel();
    void FocusDiagnosesOrLines();
    QString LoadedDoctorNo_, LoadedDoctorDept_, LoadedEntrySource_;
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
};
