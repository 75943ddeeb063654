#pragma once
// The walk-in pricing window: prices a prescription for a buyer without a registration or patient
// record (no BRID00, GHID00, GHH000) and saves it in state '0' for the charging desk.

#include "uPricingFormBase.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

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
    QString PrescriptionClass = QStringLiteral("0");   // '0' western, '1' patent, '2' herbal
    QString RememberedClass;
    QString RememberedDept;                            // the department under site format "4"
    TZYFJXM SurchargeItem;

    void OpenPrescriptionLines(const QString& number) override;
    void ApplyChosenDrug() override;
    bool ValidatePrescriptionLines() override;
    void SetPrescriptionClass(const QString& cls);
    void SwitchLineUnit() override;
    void DBGridEh1Enter() override;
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
    void BuildLineGrid() override;
    Sql HeaderSql() const override;
    void HeaderOpened() override;
    void ShowEditMode(bool browse) override;
    Currency LineValue() const override;
    QString LineUnitField() const override;
    void EditStarted() override;
    bool SaveMayStart() override;
    Currency PrescriptionTotal() override;
    int WriteHeader(const Currency& total) override;
    void Saved(const Currency& total) override;
    void SaveFailed(const Currency& total) override;
    Sql UnprocessedHeaderDelete() const override;
    QString ProcessedMessage() const override;
    void RefuseProcessedPrescription() override;
    void Deleted() override;
    bool FormShortcut(int& key, Qt::KeyboardModifiers shift) override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;

private:
    void InsertSurchargeLine();
    void UEdtTSChange();
    bool SiteFormat4() const;
    int DoseFactor() const;
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;
    QString ChosenDept() const;
    QString LoadedDept_;
};
