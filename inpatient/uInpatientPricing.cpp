/*
 * Finds an inpatient, keeps his details and insurance classes in the window's fields, and guards
 * the saving and deleting of his prescription. There are two ways in: LoadInpatient takes the
 * patient from the register and starts a new prescription, while TakeHeaderPatient takes him from
 * an opened one. Both fill the same fields, then show the patient and read his insurance, which
 * needs PatientId set first. HeaderValues and TotalOfLines later build the saved header from those
 * fields, and LookupKind decides whether his card must be read again. EditMode steers much of
 * this: 0 is browsing, 2 a loaded prescription being modified.
 */
#include "uInpatientPricing.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uCardPatient.h"
#include "uDLLDM.h"
#include "uDrugUnits.h"
#include "uFormGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

int TInpatientPricingForm::OrdinaryUnitPosition = 0;
int TInpatientPricingForm::NarcoticUnitPosition = 0;

TInpatientPricingForm::TInpatientPricingForm(QWidget* parent, const QString& caption, TPricingFormParts parts)
    : TPricingFormBase(parent, caption, WithCardButton(parts))
{
    // The base constructor must have made the card button by now, which is why the parts go
    // through WithCardButton before they reach it.
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
}

TInpatientPricingForm::~TInpatientPricingForm() = default;

TPricingLineSet TInpatientPricingForm::InpatientLines(
    QStringList more, const QString& drugTable, int quantityColumn, bool narcotic)
{
    // The conditions are pieces added to the base's statements, so each begins with "and"; the
    // first one also needs the line table to carry the alias m there. A null CFXZ00 counts as '0',
    // so such a header belongs to the ordinary window and the narcotic one will not change it.
    TPricingLineSet lines;
    lines.Fields
        = QStringList {u"CFLSH0"_s, u"YPNM00"_s, u"YPMC00"_s, u"YPGG00"_s, u"JLDW00"_s, u"GJDJ00"_s, u"LSDJ00"_s,
              u"PFDJ00"_s, u"CSL000"_s, u"ZHL000"_s, u"ZFBL00"_s, u"YBLB00"_s, u"YPZSL0"_s, u"CFDW00"_s}
        + more;
    // Lines of 0 or less are not shown.
    lines.Condition = u" and m.CSL000 > 0"_sql;
    // Its update and delete read the state again under the row's lock.
    lines.Unprocessed = narcotic ? u" and CFZT00 = '0' and nvl(CFXZ00, '0') <> '0'"_sql
                                 : u" and CFZT00 = '0' and nvl(CFXZ00, '0') = '0'"_sql;
    lines.HeaderTable = u"YF_ZYCF00"_sql;
    lines.LineTable = u"YF_ZYCFMX"_sql;
    // Line ids come from a database sequence, so windows saving at the same time do not draw the
    // same id.
    lines.NextLineId = u"nextval('SQ_YF_ZYCFMX_CFID00')"_sql;
    lines.NumberKind = u"ZYYF_ZYCFH"_s;
    lines.DrugTable = drugTable;
    lines.DrugColumns = {u"YBLBMC"_s, u"ZFBL00"_s, u"YBLB00"_s, u"SPM000"_s};
    lines.ColumnAfterDrug = quantityColumn;
    lines.QuantityName = u"数量"_s;
    lines.QuantityColumn = quantityColumn;
    return lines;
}

// The inpatient

void TInpatientPricingForm::ShowPatientTyping(
    std::initializer_list<QLineEdit*> patientEdits, const std::function<void()>& beforeFocus)
{
    const QString typing = GetSysParam(u"XT_ZYXTSFSYZLK"_s, u"1"_s);
    const bool typed = typing == u"0"_s || typing == u"3"_s || typing == u"2"_s;
    // Patients come only from the card or from a loaded prescription when nothing may be typed.
    for (QLineEdit* e : patientEdits) {
        // With typing allowed, an edit is only read-only during entry, so its text can still be
        // selected and copied; with typing barred it is disabled as well.
        e->setEnabled(typed);
        e->setReadOnly(!typed || EditMode != 0);
    }
    if (typing == u"2"_s)
        TBtnReadCard->hide();
    // A window given a prescription before it is shown keeps it.
    if (EditMode != 0 || !CurrentNo.isEmpty())
        return;
    SetEditMode(0);
    if (beforeFocus)
        beforeFocus();
    // Where patients may be typed the window must already have made UEdtZYH, since it is used here
    // without a null test.
    if (typed)
        UEdtZYH->setFocus();
    else
        UEdtCFH->setFocus();
}

void TInpatientPricingForm::FinishChosenDrug(const QStringList& values, int nameValue)
{
    // The numbers are positions in the drug lookup's result, so they must change together with its
    // columns. A position past the end yields empty text, not an error. Unlike SwitchLineUnit,
    // this does not put the line into edit mode itself.
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(values.value(nameValue));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(values.value(6));
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(values.value(16));
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(values.value(17));
    CalcLineAmount();
    IEdtYPMC->clear();
}

void TInpatientPricingForm::OpenPrescriptionLines(const QString& number)
{
    // A filter left from the previous prescription could hide lines of the one being opened.
    ClearGridEhFilter(DBGridEh1);
    TPricingFormBase::OpenPrescriptionLines(number);
}

void TInpatientPricingForm::UEdtZYHKeyDown()
{
    LoadTypedInpatient(0, UEdtZYH);
}

void TInpatientPricingForm::LoadTypedInpatient(int kind, QLineEdit* edit)
{
    // Loading now would replace the patient under a prescription already being entered;
    // LoadInpatient does not test the mode itself.
    if (EditMode != 0) {
        UEdtCFH->setFocus();
        return;
    }
    LoadInpatient(kind, edit->text());
}

bool TInpatientPricingForm::LoadInpatient(int kind, const QString& value)
{
    // PatientCardStillMatches reads this before a save: kind 1 asks for the card again, the others
    // do not.
    LookupKind = kind;
    Sql sql
        = u"select ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00, DQBQ00, DQKS00, RYCWH0 from ZY_BRXXB0 where "_sql;
    if (kind == 1)
        sql += u"BRID00 = cast(:V as numeric)"_sql;
    else if (kind == 2)
        sql += u"RYCWH0 = :V"_sql;
    else
        sql += u"ZYH000 = :V"_sql;
    // In hospital: the state begins with 1, 2 or 3.
    sql += u" and substr(BRZT00, 1, 1) in ('1', '2', '3') order by ZYID00"_sql;
    // If several stays match, the first row counts, which is the one with the lowest ZYID00.
    Query q(sql);
    const QString typed = value.trimmed();
    // A patient id that is no number finds nobody rather than failing the statement.
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    // Empty text fails the pattern too and is searched as -1. Inpatient numbers and beds are
    // compared as text, so for them letters are allowed.
    q.ParamByName(u"V"_s).SetAsString(kind == 1 && !digits.match(typed).hasMatch() ? u"-1"_s : typed);
    q.Open();
    // The patient's fields are filled only after this test, so a failed search leaves the previous
    // patient's details in place.
    if (q.IsEmpty()) {
        ShowMsg(kind == 1   ? u"该病人卡未进行住院登记！"_s
                : kind == 2 ? u"该床号没有在院病人！"_s
                            : u"该住院号不存在！"_s);
        if (PatientEditOnFailure) {
            PatientEditOnFailure->setFocus();
            PatientEditOnFailure->selectAll();
        }
        return false;
    }
    StayId = q.FieldByName(u"ZYID00"_s).AsString();
    PatientId = q.FieldByName(u"BRID00"_s).AsString();
    InpatientNo = q.FieldByName(u"ZYH000"_s).AsString().trimmed();
    PatientName = q.FieldByName(u"XM0000"_s).AsString().trimmed();
    PatientSex = q.FieldByName(u"XB0000"_s).AsString().trimmed();
    BirthDate = q.FieldByName(u"CSRQ00"_s).AsString();
    WardNo = q.FieldByName(u"DQBQ00"_s).AsString();
    DeptNo = q.FieldByName(u"DQKS00"_s).AsString();
    Bed = q.FieldByName(u"RYCWH0"_s).AsString().trimmed();
    // SaveMayStart compares this edit with InpatientNo and refuses a difference, so it must be
    // filled also when the patient was found by card or bed.
    if (UEdtZYH)
        UEdtZYH->setText(InpatientNo);
    ShowPatient();

    ReadInsuranceClasses(true);
    // This comes last, when patient and insurance are complete, so the new prescription starts
    // with the right classes.
    TBtnAddClick();
    return true;
}

void TInpatientPricingForm::ReadInsuranceClasses(bool fromRegister)
{
    Query insurance(InsuranceSql());
    insurance.ParamByName(u"BRID00"_s).SetAsString(PatientId);
    insurance.Open();
    // Insured() compares the first of these with "0", so an empty value must not remain: it would
    // count as insured.
    InsuranceCategory = insurance.FieldByName(u"YBLB00"_s).AsString().trimmed();
    InsuredCategory = insurance.FieldByName(u"YBBRLB"_s).AsString().trimmed();
    FeeClass = insurance.FieldByName(u"FBBH00"_s).AsString().trimmed();
    // A patient without an insurance row is priced as self-paying.
    for (QString* v : {&InsuranceCategory, &InsuredCategory, &FeeClass})
        if (v->isEmpty())
            *v = u"0"_s;
    // The query is local and may hold no row, so an override must allow for an empty result and
    // copy what it needs before it returns.
    if (fromRegister)
        InsuranceRead(insurance);
}

Sql TInpatientPricingForm::InsuranceSql() const
{
    // The category is matched on both YBLB00 and FBBH00; a patient whose pair is not in IC_YBBRLB
    // gives no row and so counts as not insured. An override must keep the three result names and
    // the BRID00 parameter, because ReadInsuranceClasses uses them by name.
    return u"select B.YBZXLB as YBLB00, A.YBBRLB, A.FBBH00 from BM_BRXXB0 A, IC_YBBRLB B "
           u"where A.YBLB00 = B.YBLB00 and B.FBBH00 = A.FBBH00 and A.BRID00 = cast(:BRID00 as numeric)"_sql;
}

void TInpatientPricingForm::TBtnReadCardClick()
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return;
    LoadInpatient(1, patientId);
}

bool TInpatientPricingForm::FormShortcut(int& key, Qt::KeyboardModifiers shift)
{
    if (key != Qt::Key_F2 || shift != Qt::NoModifier)
        return TPricingFormBase::FormShortcut(key, shift);
    // F2 is used up even when the button is hidden or disabled, so nothing else reacts to it. With
    // typing mode "2", which hides the button, F2 does nothing.
    key = 0;
    if (TBtnReadCard->isVisibleTo(this) && TBtnReadCard->isEnabled())
        RunGuarded([this] { TBtnReadCardClick(); });
    return true;
}

void TInpatientPricingForm::TakeHeaderPatient()
{
    Query& h = *QueryCF00;
    // The prescription's header must be open in QueryCF00. Name, sex and birth date are taken as
    // stored with the prescription, not as the register has them today.
    StayId = h.FieldByName(u"ZYID00"_s).AsString();
    InpatientNo = h.FieldByName(u"ZYH000"_s).AsString().trimmed();
    PatientId = h.FieldByName(u"BRID00"_s).AsString();
    PatientName = h.FieldByName(u"BRXM00"_s).AsString().trimmed();
    PatientSex = h.FieldByName(u"XB0000"_s).AsString().trimmed();
    BirthDate = h.FieldByName(u"CSRQ00"_s).AsString();
    // A prescription entered next for this patient goes to the ward, department and bed he is in now.
    const std::unique_ptr<Query> stay
        = OpenNewQuery(u"select DQBQ00, DQKS00, RYCWH0 from ZY_BRXXB0 where ZYID00 = cast(:ZYID00 as numeric)"_sql,
            {{u"ZYID00"_s, StayId.isEmpty() ? u"-1"_s : StayId}});
    WardNo = stay->FieldByName(u"DQBQ00"_s).AsString();
    DeptNo = stay->FieldByName(u"DQKS00"_s).AsString();
    Bed = stay->FieldByName(u"RYCWH0"_s).AsString().trimmed();
    // A prescription is taken as the patient's own: no card to check it against.
    LookupKind = 0;
    if (UEdtZYH)
        UEdtZYH->setText(InpatientNo);
    ShowPatient();
    // False here means InsuranceRead is not called, so only the three classes are refreshed for an
    // opened prescription.
    ReadInsuranceClasses(false);
}

QString TInpatientPricingForm::AgeText() const
{
    return BirthDate.trimmed().isEmpty() ? QString() : GetAgeText(BirthDate);
}

void TInpatientPricingForm::OpenNumber(const QString& number)
{
    // Setting the text alone loads nothing; the window's own Enter handler does that, so this road
    // passes the same checks as a typed number.
    UEdtCFH->setText(number.trimmed());
    UEdtCFHKeyDown();
}

QString TInpatientPricingForm::ChosenDoctorNo() const
{
    // A doctor picked in the lookup comes first. Without a pick, a prescription being modified
    // keeps the doctor it was loaded with, and a new one gets an empty number. Position 4 holds
    // the number and position 5, read in ChosenDoctorDept, the department.
    if (IEdtYS->ResultValues.size() > 4)
        return IEdtYS->ResultValues.value(4);
    return EditMode == 2 ? LoadedDoctorNo_ : QString();
}

QString TInpatientPricingForm::ChosenDoctorDept() const
{
    if (IEdtYS->ResultValues.size() > 5)
        return IEdtYS->ResultValues.value(5);
    return EditMode == 2 ? LoadedDoctorDept_ : QString();
}

// Lines

void TInpatientPricingForm::SwitchLineUnit()
{
    if (EditMode == 0 || !QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString drug = QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.trimmed().isEmpty())
        return;
    // A quantity being typed is stored before its unit changes.
    if (DBGridEh1->Col() == QuantityColumnIndex()) {
        // Leaving the quantity column and returning makes the grid store the cell being typed;
        // otherwise the amount below could be worked out from the old quantity.
        DBGridEh1->SetCol(PriceColumnIndex());
        DBGridEh1->SetCol(QuantityColumnIndex());
    }
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    if (units.isEmpty())
        return;
    // The position belongs to the window class and goes on from where the last F5 left it; a unit without a
    // name is no unit to write.
    int& position = UnitPosition();
    const QString lineUnit = QueryCFMX->FieldByName(u"JLDW00"_s).AsString();
    const TDrugUnit* candidate = nullptr;
    // The position runs from 0 to 3 and wraps onto the drug's own units. With box and tablet, a
    // line in box and position 0: box is passed over, tablet is taken and the position becomes 2.
    // The next F5 reads 2 % 2 = 0, box, and switches back. If all four reads find nothing, the
    // position is back where it began.
    for (int read = 0; read < 4; ++read) {
        const TDrugUnit& unit = units[position % units.size()];
        position = (position + 1) % 4;
        if (!unit.Unit.isEmpty() && unit.Unit != lineUnit) {
            candidate = &unit;
            break;
        }
    }
    if (!candidate)
        return;
    // The line must be in edit mode before its fields are set. Unit, factor and both prices change
    // together, as a new unit with the old price would give a wrong amount. CSL000 is not
    // converted here: 2 boxes become 2 tablets.
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(candidate->Unit);
    QueryCFMX->FieldByName(u"ZHL000"_s).SetAsString(candidate->Factor);
    QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(candidate->RetailPrice);
    QueryCFMX->FieldByName(u"GJDJ00"_s).SetAsString(candidate->BuyPrice);
    CalcLineAmount();
}

// Save and delete

bool TInpatientPricingForm::PatientCardStillMatches()
{
    return PricingCardStillMatches(LookupKind == 1, PatientId);
}

bool TInpatientPricingForm::SaveMayStart()
{
    if (!PatientCardStillMatches())
        return false;
    // The header is saved from the loaded InpatientNo, not from this edit. A number typed over
    // without Enter would suggest another patient than the one saved, so the save stops and the
    // loaded number is put back.
    if (UEdtZYH && UEdtZYH->text().trimmed() != InpatientNo) {
        ShowWarning(u"住院号不对！"_s);
        UEdtZYH->setText(InpatientNo);
        return false;
    }
    if (!NumberUnchanged())
        return false;
    if (EditMode != 2)
        return true;
    // Refused early when it left "0" since it was opened; the header's update checks again under its lock.
    const QString state
        = FirstValue(u"select CFZT00 from YF_ZYCF00 where CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, CurrentNo);
    // Any answer but "0" refuses the save. New prescriptions have returned above, since they have
    // no stored state to compare.
    if (state != u"0"_s) {
        RefuseProcessedPrescription();
        return false;
    }
    return true;
}

bool TInpatientPricingForm::MayDelete()
{
    // Only the prescription loaded here goes, not a number typed over it afterwards.
    if (IsOpenPrescription(UEdtCFH, CurrentNo))
        return true;
    ShowPrescriptionNotFound(UEdtCFH);
    return false;
}

Currency TInpatientPricingForm::TotalOfLines(const Currency& doseFactor)
{
    // Each line is rounded before it is added, so the total agrees with the line amounts shown;
    // rounding only the sum could differ from them.
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"CSL000"_s, u"LSDJ00"_s, doseFactor);
    // Insured patients have their own pair of site parameters for rounding the total. A parameter
    // text that is no number becomes 0 through toInt.
    if (Insured())
        return RoundAmount(quint8(GetSysParam(u"YF_CFZJE_CZFS_YB"_s, u"0"_s).toInt()),
            GetSysParam(u"YF_CFZJE_SRWS_YB"_s, u"2"_s).toInt(), lines);
    return RoundedPrescriptionTotal(lines);
}

QVariantMap TInpatientPricingForm::HeaderValues(const Currency& total, const QString& cls) const
{
    // Ward, department and bed are not in this map, so a window that stores them has to add them.
    // The doctor's name is the text in the edit, while his number and department come from the
    // lookup or the loaded prescription.
    return {{u"CFLSH0"_s, CurrentNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"YPDLBH"_s, cls}, {u"ZYID00"_s, StayId},
        {u"ZYH000"_s, InpatientNo}, {u"BRID00"_s, PatientId}, {u"BRXM00"_s, PatientName}, {u"XB0000"_s, PatientSex},
        {u"CSRQ00"_s, BirthDate}, {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()},
        {u"SSKS00"_s, ChosenDoctorDept()}, {u"CZY000"_s, CurOperatorNo}, {u"CFZJE0"_s, FixedText(total)}};
}
