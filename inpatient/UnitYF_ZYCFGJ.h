#pragma once
// The inpatient pricing window: writes and prices a prescription of western, patent or herbal drugs for an
// inpatient found by inpatient number, card or bed, and keeps it in state '0' for the inpatient pharmacy's
// later windows; an entered one is reopened by its number to be changed or deleted.

#include "uInpatientPricing.h"

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

class TfrmYF_ZYCFGJ : public TInpatientPricingForm
{
    Q_OBJECT
public:
    explicit TfrmYF_ZYCFGJ(QWidget* parent = nullptr);
    ~TfrmYF_ZYCFGJ() override;

    enum LineColumn { cName = 0, cStrength, cUnit, cQuantity, cPrice, cAmount, cInsurance, cRatio };

    QLineEdit* EdtCH;
    QLineEdit* EdtXM;
    QLineEdit* EdtXB;
    QLineEdit* EdtNL;
    QLineEdit* EdtCFJE;
    QGroupBox* RadioGroup1;
    QRadioButton* RBtnXY;
    QRadioButton* RBtnCY;
    QRadioButton* RBtnZY;
    QLabel* LBTS;
    TUserMaskEdit* UEdtTS;
    QSpinBox* UpDown1;
    QLabel* LBDJS;
    TUserMaskEdit* UEdtDJS;
    QSpinBox* UpDown2;
    QCheckBox* ckBoxFJF;

    QString PrescriptionClass = QStringLiteral("0"); // '0' western, '1' patent, '2' herbal
    QString RememberedClass; // the class of the prescription loaded last
    TZYFJXM SurchargeItem;

    void SetPrescriptionClass(const QString& cls);
    void ApplyChosenDrug() override;
    bool ValidatePrescriptionLines() override;
    bool DBGridEh1KeyPress(const QString& typed) override;
    void QueryCFMXCSL000SetText(const QString& text);
    void UEdtCFHKeyDown() override;
    void EdtCHKeyDown();
    void TBtnAddClick() override;
    void TBtnCancelClick() override;

protected:
    void FormShow() override;
    void ShowEditMode(bool browse) override;
    void EditStarted() override;
    void ShowPatient() override;

    Sql HeaderSql() const override;
    void BuildLineGrid() override;
    void EnterInLine(int column) override;
    Currency LineValue() const override;
    int DoseFactor() const;
    // The drug lookup within the prescription's class and the patient's insurance classes.
    void NarrowDrugLookup();
    void UEdtTSChange();
    int& UnitPosition() const override;
    int QuantityColumnIndex() const override { return cQuantity; }
    int PriceColumnIndex() const override { return cPrice; }

    Currency PrescriptionTotal() override;
    TPricedHeader HeaderRow(const Currency& total) override;
    void Saved(const Currency& total) override;
    void Deleted() override;

    QLineEdit* ShortcutEdit() const override;
    bool EnterInHeader(QWidget* focus) override;
    void EditLeft(QObject* watched) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
