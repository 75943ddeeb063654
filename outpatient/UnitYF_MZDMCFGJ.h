#pragma once
// The narcotic pricing window: prices a narcotic or psychotropic prescription for a registered
// outpatient, within the prescribing doctor's narcotic, toxic and psychotropic grades, and saves it in
// state '0' as a narcotic prescription (CFXZ00 '1') entered at the pharmacy.

#include "Database.h"
#include "uBaseDLLForm.h"
#include "uCurrency.h"
#include "uPricingShared.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class TDBGridEh;
class TDBNavigator;
class TInputEditBDE;
class TUserMaskEdit;

class TfrmYF_MZDMCFGJ : public TBaseDLLForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZDMCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZDMCFGJ() override;

    enum LineColumn { cName = 0, cStrength, cDose, cDoseUnit, cUsage, cFreq, cDuration, cDurationUnit, cTotal, cUnit,
        cPrice, cAmount, cMaker, cBatch, cEmpties, cEmptiesBatch, cInsurance, cRatio };

    QWidget* ToolBar1;
    QToolButton* TBtnReadCard;
    QToolButton* TBtnAdd;
    QToolButton* TBtnDelete;
    QToolButton* TBtnEdit;
    QToolButton* TBtnSave;
    QToolButton* TBtnCancel;
    QToolButton* btnFilter;
    QMenu* pmFilter;
    QAction* Z1;
    QToolButton* btnShow;
    QToolButton* TBtnExit;
    QToolButton* TBtnHelp;
    TDBNavigator* DBNav;   // over the lines

    QWidget* Panel1;
    TUserMaskEdit* UEdtCFH;
    TUserMaskEdit* UEdtGHH;
    TInputEditBDE* IEdtYS;
    TInputEditBDE* IEdtBZ;
    QLineEdit* EdtDZ;
    QLineEdit* EdtZJLXBH;
    TUserMaskEdit* UEdtBLH;
    QLabel* stXM;
    QLabel* stXB;
    QLabel* stNL;
    QLabel* stKS;
    QLabel* stCFJE;

    TDBGridEh* DBGridEh1;
    TInputEditBDE* IEdtYPMC;
    TInputEditBDE* IEdtYPYF;
    TInputEditBDE* IEdtPC;
    TInputEditBDE* IEdtCJ;

    Query* QueryCFMX;   // the lines, cached updates written by UpdateSQL1
    Query* QueryCF00;   // the header of a loaded prescription
    UpdateSQL UpdateSQL1;

    // Form state.
    int EditMode = 0;    // 0 browse, 1 add, 2 edit
    QString CurrentNo;
    int LookupKind = 0;  // 0 registration number, 1 IC card, 2 case number, 3 swiped case number
    QString RegistrationNo, RegistrationId, RegistrationDept, PatientId, BirthDate, FeeClass;
    QString InsuranceCategory = QStringLiteral("0"), InsuredCategory = QStringLiteral("0");
    QString DrugClass;   // empty until the first drug
    // The doctor's narcotic, toxic and psychotropic grades, "0" until a doctor is chosen.
    QString NarcoticGrade = QStringLiteral("0"), ToxicGrade = QStringLiteral("0"),
            PsychotropicGrade = QStringLiteral("0");

    void LoadPatientRegistration(int kind, const QString& value);
    bool OpenPrescriptionHeader(const QString& number);
    void OpenPrescriptionLines(const QString& number);
    void ApplyChosenDrug();
    void ApplyChosenMaker();
    void IEdtYPYFExit();
    void IEdtPCExit();
    void IEdtYSExit();
    void CalcLineTotal();   // the total quantity of the current line, then its amount
    void SwitchLineUnit();
    bool ValidatePrescriptionLines();
    void SetEditMode(int mode);
    void QueryCFMXCSL000SetText(const QString& text);
    void QueryCFMXYYSJ00SetText(const QString& text);
    void QueryCFMXYPZSL0SetText(const QString& text);
    // Enter in the grid: the next column or line.
    void DBGridEh1Enter();
    // A character typed in the grid; true when it was taken (a lookup opened or the character dropped).
    bool DBGridEh1KeyPress(const QString& typed);

    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnDeleteClick();
    void TBtnReadCardClick();
    void UEdtCFHKeyDown();
    void UEdtGHHKeyDown();
    void UEdtBLHKeyDown();

    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose(TCloseAction& action) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLineGrid();
    void ClearLines();
    void GoToNextLine();
    void ReadPatientDetails();
    void OfferUnprocessedPrescriptions();
    void OpenFoundPrescription();
    void ReadLoadedDoctorGrades();
    bool CardStillRead();
    bool DrugWithinGrades(const QString& drug);
    Sql GradeCondition() const;
    QVariantMap GradeParams() const;
    Currency PrescriptionTotal();
    void CalcLineAmount();
    void WriteIdentityNumber();
    void ReopenAfterSave(const Currency& total);
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
    QString ChosenDisease() const;
    QString LoadedDoctorNo_, LoadedDoctorDept_, LoadedDisease_, LoadedDoctorName_;
};
