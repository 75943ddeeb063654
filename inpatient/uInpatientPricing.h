#pragma once
// What the two inpatient pricing windows share on top of the pricing base: the inpatient found by inpatient
// number, card or bed with the insurance classes, the card read again before a save or delete, the guards of
// a modification and a deletion, the total as the patient's insurance rounds it, and F5 walking the drug's
// units from a position the window class keeps.

#include "uPricingFormBase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QLineEdit;

class TInpatientPricingForm : public TPricingFormBase
{
    Q_OBJECT
public:
    TInpatientPricingForm(QWidget* parent, const QString& caption, TPricingFormParts parts);
    ~TInpatientPricingForm() override;

    QLineEdit* UEdtZYH = nullptr; // made by the window in its header

    int LookupKind = 0; // 0 inpatient number, 1 patient card, 2 bed
    QString StayId, InpatientNo, PatientId, BirthDate, WardNo, DeptNo, Bed, PatientName, PatientSex;
    // The insurance execution class ("0" not insured), the insured-patient class and the fee class.
    QString InsuranceCategory = QStringLiteral("0"), InsuredCategory = QStringLiteral("0"),
            FeeClass = QStringLiteral("0");

    // The inpatient in hospital found by kind (0 inpatient number, 1 patient id from a card, 2 bed), then a
    // new prescription for him; false (with the message) when there is none.
    bool LoadInpatient(int kind, const QString& value);
    // Enter in the inpatient number edit (LoadTypedInpatient of kind 0).
    void UEdtZYHKeyDown();
    void TBtnReadCardClick();
    // Another window's road in: the number put into the number edit and Enter run on it, so the prescription
    // is loaded ready for "修改(&E)".
    Q_INVOKABLE void OpenNumber(const QString& number);
    virtual void UEdtCFHKeyDown() = 0;

    // The unit-cycle positions of F5, one per window class, kept while the module is loaded.
    static int OrdinaryUnitPosition;
    static int NarcoticUnitPosition;

protected:
    // The lines of an inpatient prescription, with the window's own columns added to the common ones.
    // A header still unprocessed is in state '0' and of the window's class (narcotic or ordinary).
    static TPricingLineSet InpatientLines(
        QStringList more, const QString& drugTable, int quantityColumn, bool narcotic);
    // The show step: the patient edits typed into only where the site lets patients be typed (XT_ZYXTSFSYZLK "0",
    // "2" or "3"; "2" also hides the card button). A window given a prescription before it is shown keeps it; else
    // browse mode, then beforeFocus, and the focus on the inpatient number where it may be typed, else on the
    // prescription number.
    void ShowPatientTyping(
        std::initializer_list<QLineEdit*> patientEdits, const std::function<void()>& beforeFocus = {});
    // The chosen drug's line finished from the drug lookup's values: its name (value nameValue), unit, self-pay
    // ratio and insurance class, then its amount; the drug lookup emptied.
    void FinishChosenDrug(const QStringList& values, int nameValue);
    // The lines, the grid's filter off first.
    void OpenPrescriptionLines(const QString& number) override;
    // Enter in an edit of the patient: while a prescription is entered the focus goes to the number edit; else
    // the inpatient of kind (as LoadInpatient) typed in edit is loaded.
    void LoadTypedInpatient(int kind, QLineEdit* edit);
    // The patient's name, sex and age shown.
    virtual void ShowPatient() = 0;
    // The insurance row of the patient (execution class as YBLB00, YBBRLB, FBBH00 and what more the window reads).
    virtual Sql InsuranceSql() const;
    virtual void InsuranceRead(Query&) { }
    // The patient's insurance classes; what more the row holds handed to InsuranceRead when fromRegister.
    void ReadInsuranceClasses(bool fromRegister);

    // The patient of an opened prescription taken from its header.
    void TakeHeaderPatient();
    QString AgeText() const;
    bool Insured() const { return InsuranceCategory != QLatin1String("0"); }
    QString ChosenDoctorNo() const;
    QString ChosenDoctorDept() const;

    // F5 from the class's position: up to four units read until one of another name comes.
    void SwitchLineUnit() override;
    virtual int& UnitPosition() const = 0;
    virtual int QuantityColumnIndex() const = 0;
    virtual int PriceColumnIndex() const = 0;

    // F2 reads the card as "读卡(F2)" does, while the site shows that button.
    bool FormShortcut(int& key, Qt::KeyboardModifiers shift) override;

    bool SaveMayStart() override;
    bool PatientCardStillMatches() override;
    bool MayDelete() override;
    // The sum of the lines rounded as lines, rounded as the patient's insurance says for a total.
    Currency TotalOfLines(const Currency& doseFactor);
    // The columns every inpatient header has, from the inpatient register and the doctor.
    QVariantMap HeaderValues(const Currency& total, const QString& cls) const;

    QLineEdit* PatientEditOnFailure = nullptr; // focused when no inpatient is found
};
