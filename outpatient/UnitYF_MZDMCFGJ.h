#pragma once
// The narcotic pricing window: prices a narcotic or psychotropic prescription for a registered
// outpatient, within the prescribing doctor's narcotic, toxic and psychotropic grades, and saves it in
// state '0' as a narcotic prescription (CFXZ00 '1') entered at the pharmacy.

#include "uPricingFormBase.h"

#include <QString>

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

    QString DrugClass; // empty until the first drug

    void ApplyChosenDrug() override;
    void ApplyChosenMaker();
    bool ValidatePrescriptionLines() override;
    bool DBGridEh1KeyPress(const QString& typed) override;
    void TBtnAddClick() override;
    void UEdtCFHKeyDown() override;

protected:
    void FormShow() override;
    void FormActivate() override;
    void ShowEditMode(bool browse) override;

    // The registration: a swiped card's case number taken to its patient; the address and identity number.
    bool FindsByCaseNumber(int kind) const override;
    void LoadSwipedCase(const QString& caseNo) override;
    Sql RegistrationSql() const override;
    void ShowRegistration(Query& row) override;
    void ReadInsurance() override;
    QStringList UnprocessedPrescriptions() override;
    void OpenFoundPrescription(const QString& number) override;
    void ShowFoundPrescription();
    void OpenMaintenanceList() override;
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    void ReadLoadedDoctorGrades() override;

    // The lines, within the doctor's grades.
    void BuildLineGrid() override;
    void EnterInLine(int column) override;
    QString WholeLineUnits(
        const QString& dose, const QString& factor, const QString& periods, const QString& times) const override;
    QString TotalQuantityName() const override;
    // The drugs the doctor's grades allow this patient.
    TGradeFilter GradeFilter() const;

    // The save: the header with the disease and address, and the patient's identity number.
    TPricedHeader HeaderRow(const Currency& total) override;
    QString ChosenDisease() const;
    void Saved(const Currency& total) override;
    void Deleted() override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;

private:
    QString LoadedDisease_;
};
