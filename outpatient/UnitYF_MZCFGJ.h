#pragma once
// The outpatient pricing window: finds a patient's valid registration, takes the prescription lines and
// saves the prescription in state '0' for the charging desk, in one transaction with its checks.

#include "uPricingFormBase.h"

#include <QString>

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

    TMZCFGJDiagnoses* Panel3; // the diagnosis panel
    TInputEditBDE* IEdtXMYF;

    // Form state.
    QString PrescriptionClass = QStringLiteral("0"); // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    bool PrescriptionLoaded = false;
    TZYFJXM SurchargeItem;

    // The class a pricing window starts with for the operator's department name.
    static QString ClassOfDepartment(const QString& departmentName);

    void ApplyChosenDrug() override;
    void RecalcHerbalLineQuantity();
    bool ValidatePrescriptionLines() override;
    // SP_YF_CFGJTSXZ's answer for the patient and class, shown and asked before anything is written: false
    // when it refuses, the operator goes to the TCM diagnosis first, or a binding limit was answered No.
    bool PrescribingLimitsAllow();
    void SetPrescriptionClass(const QString& cls);

    void TBtnAddClick() override;
    void TBtnCancelClick() override;
    void UEdtCFHKeyDown() override;
    void UEdtTSChange();
    void IEdtXMYFExit();
    bool DBGridEh1KeyPress(const QString& typed) override;

protected:
    void FormShow() override;
    void ShowEditMode(bool browse) override;
    void EditStarted() override;

    // The registration, and the diagnosis panel that follows it.
    Sql RegistrationSql() const override;
    bool FindsByCaseNumber(int kind) const override;
    void ShowRegistration(Query& row) override;
    void HandRegistrationToPanel();
    void ReadInsurance() override;
    QStringList UnprocessedPrescriptions() override;
    void OpenMaintenanceList() override;
    void StartNewPrescription() override;
    void OpenFoundPrescription(const QString& number) override;
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    bool DiagnosesKept() const;
    // The registration of the form state handed to the diagnosis panel, then its diagnoses opened.
    void OpenDiagnoses(bool prepareRows);

    // The lines: herbal ones without frequency and duration, their totals by the dose count.
    void BuildLineGrid() override;
    void ApplyClassLayout();
    void EnterInLine(int column) override;
    QString WholeLineUnits(
        const QString& dose, const QString& factor, const QString& periods, const QString& times) const override;
    QString LineTotal(const QString& dose) const override;
    QString TotalQuantityName() const override;
    void InsertSurchargeLine();

    // The save: diagnoses and limits before the header, the after-pricing check and the fee order after the
    // lines; the fee order goes with a deleted prescription.
    bool LimitsChecked() const;
    QString LimitsClassFlag() const; // "Y" herbal, "YN" patent, "N" western
    bool ReadyToWrite() override;
    TPricingRefusal WriteBeforeHeader() override;
    TPricedHeader HeaderRow(const Currency& total) override;
    TPricingRefusal WriteAfterLines() override;
    void Saved(const Currency& total) override;
    void SaveFailed(const Currency& total) override;
    void ShowSavedTotal(const Currency& total);
    TPricingRefusal DeleteMore() override;
    void Deleted() override;

    bool EnterInHeader(QWidget* focus) override;
    void FocusDiagnosesOrLines();
    void EditLeft(QObject* watched) override;

private:
    QString LoadedEntrySource_;
};
