#pragma once
// The outpatient pricing window: finds a patient's valid registration, takes the prescription lines and
// saves the prescription in state '0' for the charging desk, in one transaction with its checks.

#include "uPricingFormBase.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TExpandComboBox;
class TMZCFGJDiagnoses;

class TfrmYF_MZCFGJ : public TRegisteredPricingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZCFGJ() override;

    QGroupBox* RadioGroup1;
    QRadioButton* RBtnXY;
    QRadioButton* RBtnCY;
    QRadioButton* RBtnZY;

    QLineEdit* EdtXM;
    QLineEdit* EdtXB;
    QLineEdit* EdtNL;
    QLineEdit* EdtKS;
    QLineEdit* EdtCFJE;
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
    TInputEditBDE* IEdtXMYF;

    // Form state.
    QString PrescriptionClass = QStringLiteral("0");   // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    bool PrescriptionLoaded = false;
    TZYFJXM SurchargeItem;

    // The class a pricing window starts with for the operator's department name.
    static QString ClassOfDepartment(const QString& departmentName);

    void ApplyChosenDrug() override;
    void RecalcHerbalLineQuantity();
    bool ValidatePrescriptionLines() override;
    // SP_YF_CFGJTSXZ's answer; a refusal rolls tx back ("Rollback").
    bool CheckPrescribingLimits(Transaction& tx);
    void SetPrescriptionClass(const QString& cls);

    void TBtnAddClick() override;
    void TBtnCancelClick() override;
    void UEdtCFHKeyDown() override;
    void UEdtTSChange();
    void IEdtXMYFExit();
    void DBGridEh1Enter() override;
    bool DBGridEh1KeyPress(const QString& typed) override;

protected:
    void FormShow() override;
    void BuildLineGrid() override;
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    void ShowEditMode(bool browse) override;
    void EditStarted() override;
    Sql RegistrationSql() const override;
    bool FindsByCaseNumber(int kind) const override;
    void ShowRegistration(Query& row) override;
    void ReadInsurance() override;
    QStringList UnprocessedPrescriptions() override;
    void OpenFoundPrescription(const QString& number) override;
    void OpenMaintenanceList() override;
    void StartNewPrescription() override;
    QString WholeLineUnits(
        const QString& dose, const QString& factor, const QString& periods, const QString& times) const override;
    QString LineTotal(const QString& dose) const override;
    QString TotalQuantityName() const override;
    bool ReadyToWrite() override;
    bool WriteBeforeHeader(Transaction& tx) override;
    int WriteHeader(const Currency& total) override;
    bool WriteAfterLines(Transaction& tx) override;
    void Saved(const Currency& total) override;
    void SaveFailed(const Currency& total) override;
    Sql UnprocessedHeaderDelete() const override;
    bool DeleteMore(Transaction& tx) override;
    void Deleted() override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;

private:
    void ApplyClassLayout();
    void InsertSurchargeLine();
    void ShowSavedTotal(const Currency& total);
    bool LimitsChecked() const;
    bool RunAfterPricingCheck(Transaction& tx);
    bool DiagnosesKept() const;
    // The registration of the form state handed to the diagnosis panel, then its diagnoses opened.
    void OpenDiagnoses(bool prepareRows);
    void HandRegistrationToPanel();
    void FocusDiagnosesOrLines();
    QString LoadedEntrySource_;
};
