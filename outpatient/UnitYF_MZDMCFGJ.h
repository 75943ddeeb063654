#pragma once
// The narcotic pricing window: prices a narcotic or psychotropic prescription for a registered
// outpatient, within the prescribing doctor's narcotic, toxic and psychotropic grades, and saves it in
// state '0' as a narcotic prescription (CFXZ00 '1') entered at the pharmacy.

#include "uPricingFormBase.h"

#include <QString>

class QLabel;
class QLineEdit;

class TfrmYF_MZDMCFGJ : public TRegisteredPricingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_MZDMCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZDMCFGJ() override;

    enum LineColumn { cMaker = cAmount + 1, cBatch, cEmpties, cEmptiesBatch, cInsurance, cRatio };

    TInputEditBDE* IEdtBZ;
    QLineEdit* EdtDZ;
    QLineEdit* EdtZJLXBH;
    QLabel* stXM;
    QLabel* stXB;
    QLabel* stNL;
    QLabel* stKS;
    QLabel* stCFJE;
    TInputEditBDE* IEdtCJ;

    QString DrugClass;   // empty until the first drug
    // The doctor's narcotic, toxic and psychotropic grades, "0" until a doctor is chosen.
    QString NarcoticGrade = QStringLiteral("0"), ToxicGrade = QStringLiteral("0"),
            PsychotropicGrade = QStringLiteral("0");

    void ApplyChosenDrug() override;
    void ApplyChosenMaker();
    void IEdtYSExit();
    bool ValidatePrescriptionLines() override;
    void DBGridEh1Enter() override;
    bool DBGridEh1KeyPress(const QString& typed) override;
    void TBtnAddClick() override;
    void UEdtCFHKeyDown() override;

protected:
    void FormShow() override;
    bool event(QEvent* event) override;
    void BuildLineGrid() override;
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    void ShowEditMode(bool browse) override;
    Sql RegistrationSql() const override;
    bool FindsByCaseNumber(int kind) const override;
    void ShowRegistration(Query& row) override;
    void ReadInsurance() override;
    QStringList UnprocessedPrescriptions() override;
    void OpenFoundPrescription(const QString& number) override;
    void OpenMaintenanceList() override;
    void LoadSwipedCase(const QString& caseNo) override;
    QString WholeLineUnits(
        const QString& dose, const QString& factor, const QString& periods, const QString& times) const override;
    QString TotalQuantityName() const override;
    int WriteHeader(const Currency& total) override;
    void Saved(const Currency& total) override;
    Sql UnprocessedHeaderDelete() const override;
    void Deleted() override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;

private:
    void ShowFoundPrescription();
    void ReadLoadedDoctorGrades();
    bool DrugWithinGrades(const QString& drug);
    Sql GradeCondition() const;
    QVariantMap GradeParams() const;
    void WriteIdentityNumber();
    QString ChosenDisease() const;
    QString LoadedDisease_, LoadedDoctorName_;
};
