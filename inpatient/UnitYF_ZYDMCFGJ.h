#pragma once
// The inpatient narcotic pricing window: writes and prices a prescription of narcotic, toxic or psychotropic
// drugs for an inpatient, within the prescribing doctor's grades and the pharmacy's stock, with the diagnosis,
// the patient's address and each line's usage, maker and batch, and keeps it in state '0' as a narcotic
// prescription (CFXZ00 '1').

#include "uInpatientPricing.h"

#include <QString>

class QComboBox;
class QLabel;

class TfrmYF_ZYDMCFGJ : public TInpatientPricingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYDMCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_ZYDMCFGJ() override;

    enum LineColumn {
        cName = 0,
        cStrength,
        cUnit,
        cQuantity,
        cPrice,
        cAmount,
        cUsage,
        cMaker,
        cBatch,
        cEmpties,
        cEmptiesBatch,
        cInsurance,
        cRatio
    };

    TInputEditBDE* IEdtBZ;
    QLineEdit* EdtDZ;
    QLabel* stXM;
    QLabel* stXB;
    QLabel* stNL;
    QLabel* stCFJE;
    QComboBox* ECmbYF;

    QString DrugClass; // empty until the first drug

    void ApplyChosenDrug() override;
    void ApplyChosenMaker();
    // The usage combo over the current line's usage cell, dropped down, with the line's usage chosen.
    void PlaceUsageCombo();
    // The combo's text written into the line's usage; the combo hidden.
    void ECmbYFExit();
    bool ValidatePrescriptionLines() override;
    bool DBGridEh1KeyPress(const QString& typed) override;
    void QueryCFMXCSL000SetText(const QString& text);
    void QueryCFMXKPHSS0SetText(const QString& text);
    void UEdtCFHKeyDown() override;
    void TBtnAddClick() override;
    void TBtnCancelClick() override;

protected:
    void FormShow() override;
    void ShowEditMode(bool browse) override;
    void ShowPatient() override;
    Sql InsuranceSql() const override;
    void InsuranceRead(Query& row) override;

    Sql HeaderSql() const override;
    void HeaderOpened() override;
    void ReadLoadedDoctorGrades() override;
    void BuildLineGrid() override;
    void EnterInLine(int column) override;
    Currency LineValue() const override;
    int& UnitPosition() const override;
    int QuantityColumnIndex() const override { return cQuantity; }
    int PriceColumnIndex() const override { return cPrice; }

    // The drugs the doctor's grades allow this patient (for an insured one, priced under his classes).
    TGradeFilter GradeFilter() const;
    QString ChosenDiagnosis() const;

    bool SaveMayStart() override;
    Currency PrescriptionTotal() override;
    TPricedHeader HeaderRow(const Currency& total) override;
    void Saved(const Currency& total) override;
    void Deleted() override;

    QLineEdit* ShortcutEdit() const override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString LoadedDiagnosis_;
};
