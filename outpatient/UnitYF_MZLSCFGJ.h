#pragma once
// The walk-in pricing window: prices a prescription for a buyer without a registration or patient
// record (no BRID00, GHID00, GHH000) and saves it in state '0' for the charging desk.

#include "uPricingFormBase.h"

#include <QString>

class TfrmYF_MZLSCFGJ : public TPricingFormBase
{
    Q_OBJECT
public:
    explicit TfrmYF_MZLSCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_MZLSCFGJ() override;

    QLineEdit* EdtXM;
    TInputEditBDE* IEdtKS;
    QLineEdit* EditGHKS;
    QLineEdit* EdtCFJE;
    QGroupBox* RadioGroup1;
    QRadioButton* RBtnXY;
    QRadioButton* RBtnCY;
    QRadioButton* RBtnZY;
    QLabel* LBTS;
    TUserMaskEdit* UEdtTS;
    QSpinBox* UpDown1;
    QCheckBox* ckBoxFJF;

    // Form state.
    QString PrescriptionClass = QStringLiteral("0"); // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    QString RememberedDept; // the department under site format "4"
    TZYFJXM SurchargeItem;

    void OpenPrescriptionLines(const QString& number) override;
    void ApplyChosenDrug() override;
    bool ValidatePrescriptionLines() override;
    void SetPrescriptionClass(const QString& cls);
    void SwitchLineUnit() override;
    bool DBGridEh1KeyPress(const QString& typed) override;
    void QueryCFMXCSL000SetText(const QString& text);

    Q_INVOKABLE void UEdtCFHKeyDown();
    // Another window's road into an edit: the number typed, Enter, then edit.
    Q_INVOKABLE void OpenForEdit(const QString& number);
    void TBtnAddClick() override;
    void TBtnCancelClick() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowEditMode(bool browse) override;
    void EditStarted() override;
    bool SiteFormat4() const;

    // The header: a buyer without a registration, and the prescribing department.
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
    QString ChosenDept() const;

    // The lines: a quantity in the line's own unit (JLDW00), for herbal lines times the dose count.
    void BuildLineGrid() override;
    void EnterInLine(int column) override;
    Currency LineValue() const override;
    QString LineUnitField() const override;
    int DoseFactor() const;
    void UEdtTSChange();
    void InsertSurchargeLine();

    // The save: a prescription changed meanwhile is given up.
    bool SaveMayStart() override;
    Currency PrescriptionTotal() override;
    TPricedHeader HeaderRow(const Currency& total) override;
    void Saved(const Currency& total) override;
    void SaveFailed(const Currency& total) override;
    void RefuseProcessedPrescription() override;
    void Deleted() override;

    QLineEdit* ShortcutEdit() const override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;

private:
    QString LoadedDept_;
};
