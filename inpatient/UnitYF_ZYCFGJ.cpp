/*
 * Enters and prices one inpatient prescription. A patient or an existing prescription is loaded
 * into the header, its lines are edited in QueryCFMX, and the validation, total and header row
 * built here are what the base form uses to save. PrescriptionClass steers the rest: it decides
 * which drugs can be picked, whether the dose inputs show, and through DoseFactor how a quantity
 * per dose becomes an amount. RememberedClass keeps the class of the loaded or started
 * prescription, because the class buttons can be pressed while browsing. On loading, the class
 * must be set first, then the dose counts, then the lines.
 */
#include "UnitYF_ZYCFGJ.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uInpatientPricingGrid.h"
#include "uModuleGlobals.h"
#include "uSexField.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The prescription list window asks for this form by its class name as a string (its
// PricingClass), so renaming the class means changing the string there too.
const bool registeredTfrmYF_ZYCFGJ = RegisterForm<TfrmYF_ZYCFGJ>();

// What is wrong with a decoction count as typed, "" when nothing.
QString DecoctionCountFault(const QString& text)
{
    // Surrounding blanks are ignored. "0" and "7" pass, while "-1", "1.5" and an empty text each
    // give a message.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return u"代煎数不能为空!"_s;
    static const QRegularExpression whole(u"^[0-9]+$"_s);
    // The digits are compared as a double, so a text too long for an integer is still found too
    // large instead of failing to convert.
    if (!whole.match(t).hasMatch() || t.toDouble() > double(MaxLineQuantity))
        return u"代煎数必须为大于等于0的整数!"_s;
    return {};
}

} // namespace

TfrmYF_ZYCFGJ::TfrmYF_ZYCFGJ(QWidget* parent)
    : TInpatientPricingForm(parent, u"住院处方划价"_s, {})
{
    auto* header = new QGridLayout(Panel1);
    UEdtZYH = Named<QLineEdit>(u"UEdtZYH"_s, Panel1);
    EdtCH = Named<QLineEdit>(u"EdtCH"_s, Panel1);
    EdtXM = ReadOnlyEdit(Panel1, u"EdtXM"_s);
    EdtXB = ReadOnlyEdit(Panel1, u"EdtXB"_s);
    EdtNL = ReadOnlyEdit(Panel1, u"EdtNL"_s);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetDoctorLookup(IEdtYS);
    IEdtYS->EnterBh = true;
    EdtCFJE = ReadOnlyEdit(Panel1, u"EdtCFJE"_s);
    RadioGroup1 = ClassRadioGroup(Panel1, RBtnXY, RBtnCY, RBtnZY);
    MakeCountInputs(Panel1, u"贴数"_s, {u"LBTS"_s, u"UEdtTS"_s, u"UpDown1"_s}, 1, LBTS, UEdtTS, UpDown1);
    MakeCountInputs(Panel1, u"代煎数"_s, {u"LBDJS"_s, u"UEdtDJS"_s, u"UpDown2"_s}, 0, LBDJS, UEdtDJS, UpDown2);
    ckBoxFJF = SurchargeBox(Panel1);
    KeepRoomFor(UEdtCFH, u"0000000000"_s);
    KeepRoomFor(UEdtZYH, u"ZY0000000000"_s);
    LayOutHeader(header, 12,
        {{u"处方号"_s, UEdtCFH}, {u"住院号(&1)"_s, UEdtZYH}, {u"床号"_s, EdtCH}, {u"姓名"_s, EdtXM}, {u"性别"_s, EdtXB},
            {u"年龄"_s, EdtNL}, {u"医生"_s, IEdtYS}, {u"处方金额"_s, EdtCFJE}, {{}, RadioGroup1}, {{}, LBTS},
            {{}, UEdtTS}, {{}, UpDown1}, {{}, LBDJS}, {{}, UEdtDJS}, {{}, UpDown2}, {{}, ckBoxFJF}});
    PatientEditOnFailure = UEdtZYH;

    BuildLines(InpatientLines({}, u"VW_YF_YPSRTS"_s, cQuantity, false));
    ConnectClassButtons(this, RBtnXY, RBtnCY, RBtnZY, [this](const QString& cls) { SetPrescriptionClass(cls); });
    // textChanged also fires when the program sets the text, so UEdtTSChange runs on loading a
    // prescription as well as on typing.
    connect(UEdtTS, &QLineEdit::textChanged, this, Guarded([this] { UEdtTSChange(); }));
    for (QWidget* w : QList<QWidget*> {UEdtTS, UEdtDJS, IEdtYS})
        w->installEventFilter(this);
}

TfrmYF_ZYCFGJ::~TfrmYF_ZYCFGJ() = default;

int& TfrmYF_ZYCFGJ::UnitPosition() const
{
    return OrdinaryUnitPosition;
}

void TfrmYF_ZYCFGJ::BuildLineGrid()
{
    AddInpatientAmountColumns(DBGridEh1);
    FinishInpatientLineGrid(DBGridEh1, QueryCFMX, [this](const QString& t) { QueryCFMXCSL000SetText(t); });
}

// Showing and modes

void TfrmYF_ZYCFGJ::FormShow()
{
    SurchargeItem = ReadSurchargeItem();
    // With this setting at "4" the doctor lookup gets an extra condition on ygxz00. It ends
    // without "and", unlike the drug filters below.
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s)
        IEdtYS->QueryOption.FilterStr = u"ygxz00 like '%1%' "_sql;
    ShowPatientTyping({UEdtZYH, EdtCH}, [this] { SetPrescriptionClass(ClassOfDepartmentName(CurDeptName)); });
}

void TfrmYF_ZYCFGJ::SetPrescriptionClass(const QString& cls)
{
    PrescriptionClass = cls;
    // Besides showing the choice this decides the arithmetic: DoseFactor looks at the class and at
    // whether UEdtTS is shown, so hiding the dose inputs brings the factor back to 1.
    ShowClassChoice(cls, RBtnXY, RBtnCY, RBtnZY, ckBoxFJF);
    for (QWidget* w : QList<QWidget*> {LBTS, UEdtTS, UpDown1, LBDJS, UEdtDJS, UpDown2})
        w->setVisible(cls == u"2"_s);
}

void TfrmYF_ZYCFGJ::ShowEditMode(bool browse)
{
    // The class and the patient can be changed while browsing and are locked during entry, since
    // the lines are picked by class and insurance. The dose counts work the other way round.
    for (QWidget* w : QList<QWidget*> {RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    if (UEdtZYH->isEnabled())
        for (QLineEdit* e : {UEdtZYH, EdtCH})
            e->setReadOnly(!browse);
    for (QWidget* w : QList<QWidget*> {UEdtTS, UpDown1, UEdtDJS, UpDown2})
        w->setEnabled(!browse);
}

void TfrmYF_ZYCFGJ::ShowPatient()
{
    EdtCH->setText(Bed);
    EdtXM->setText(PatientName);
    ShowSex(EdtXB, PatientSex);
    EdtNL->setText(AgeText());
}

// Opening by number

Sql TfrmYF_ZYCFGJ::HeaderSql() const
{
    // Only a prescription of this pharmacy that is still in state '0', with CFXZ00 '0' or empty,
    // is found. One that has moved on to another state cannot be reopened here.
    return u"select C.CFZJE0, C.YSGZH0, C.CH0000, C.SSKS00, C.YSXM00, C.ZYTS00, C.ZYDJS0, C.ZYID00, C.ZYH000, "
           u"C.BRID00, C.BRXM00, C.XB0000, C.CSRQ00, C.YPDLBH, C.CFSRBZ from YF_ZYCF00 C "
           u"where C.CFZT00 = '0' and nvl(C.CFXZ00, '0') = '0' and C.YFBMBH = :YFBMBH and C.CFLSH0 = :CFLSH0"_sql;
}

void TfrmYF_ZYCFGJ::UEdtCFHKeyDown()
{
    if (!OpenTypedPrescription(IEdtYS))
        return;
    CurrentNo = UEdtCFH->text().trimmed();
    Query& h = *QueryCF00;
    // Taken from the header row, not from the buttons, so that EditStarted can return to it if
    // another class button is pressed before editing.
    RememberedClass = KnownClass(h.FieldByName(u"YPDLBH"_s).AsString().trimmed());
    SetPrescriptionClass(RememberedClass);
    // Setting this text triggers the recount of the lines. It is done before the new
    // prescription's lines are opened, so that loading does not recount them.
    UEdtTS->setText(h.FieldByName(u"ZYTS00"_s).AsString());
    UEdtDJS->setText(h.FieldByName(u"ZYDJS0"_s).AsString());
    OpenPrescriptionLines(CurrentNo);
    ShowLoadedDoctor();
    EdtCFJE->setText(QString::asprintf("%1.2f", h.FieldByName(u"CFZJE0"_s).AsFloat()));
    TakeHeaderPatient();
    // The bed the prescription was written for is shown; a new one goes to the bed the patient is in now.
    EdtCH->setText(h.FieldByName(u"CH0000"_s).AsString().trimmed());
}

void TfrmYF_ZYCFGJ::EdtCHKeyDown()
{
    LoadTypedInpatient(2, EdtCH);
}

// Lines

int TfrmYF_ZYCFGJ::DoseFactor() const
{
    // Multiplies a herbal quantity, which is entered per dose: 7 doses give 7, a western or patent
    // prescription gives 1. isVisibleTo asks whether the box is shown within this form, so the
    // answer does not depend on the window itself being on screen. An empty dose count gives 0.
    return PrescriptionClass == u"2"_s && UEdtTS->isVisibleTo(this) ? UEdtTS->text().trimmed().toInt() : 1;
}

Currency TfrmYF_ZYCFGJ::LineValue() const
{
    // Quantity per dose times unit price times doses: 10 at 0.05 for 7 doses is 3.5.
    return FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString())
        * FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString()) * Currency::FromDouble(DoseFactor());
}

void TfrmYF_ZYCFGJ::UEdtTSChange()
{
    RecountForDoseCount(UEdtTS, *QueryCFMX, DBGridEh1, [this] {
        CalcLineAmount();
        QueryCFMX->Post();
    });
}

bool TfrmYF_ZYCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    return DrugOrQuantityKeyPress(typed, cName, cQuantity, [this] { NarrowDrugLookup(); });
}

void TfrmYF_ZYCFGJ::NarrowDrugLookup()
{
    // The pick list keeps to the prescription's class unless classes may be mixed, and to the patient's
    // insurance classes for an insured patient.
    const bool anyClass = GetSysParam(u"YF_CFSFYXLBHK"_s, u"N"_s) == u"Y"_s;
    TQueryOption& o = IEdtYPMC->QueryOption;
    o.TableName = Insured() ? u"VW_YF_YBYPSRTS"_s : u"VW_YF_YPSRTS"_s;
    // Each condition ends in "and" because it stands in front of the lookup's own conditions. An
    // empty filter is therefore valid too.
    o.FilterStr = anyClass ? Sql() : u"LBBH00 = :RX_LBBH00 and "_sql;
    // Parameters of the previous patient or class are dropped, so that what is bound matches the
    // conditions put together below.
    o.FilterParams.clear();
    if (!anyClass)
        o.FilterParams.insert(u"RX_LBBH00"_s, PrescriptionClass);
    if (Insured()) {
        o.FilterStr += u"YBZXLB = :RX_YBZXLB and FBBH00 = :RX_FBBH00 and YBBRLB = :RX_YBBRLB and "_sql;
        o.FilterParams.insert(u"RX_YBZXLB"_s, InsuranceCategory);
        o.FilterParams.insert(u"RX_FBBH00"_s, FeeClass);
        o.FilterParams.insert(u"RX_YBBRLB"_s, InsuredCategory);
    }
}

void TfrmYF_ZYCFGJ::ApplyChosenDrug()
{
    // A result of six values or fewer means nothing was picked. The values are copied and then
    // cleared, so one choice is not applied twice.
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
    IEdtYPMC->ResultValues.clear();
    // A drug whose class cannot be taken into this prescription leaves the line untouched and puts
    // the cursor back on the name for another pick.
    if (!TakeDrugClass(PrescriptionClass, v.value(13).trimmed())) {
        DBGridEh1->SetCol(cName);
        return;
    }
    // The line's unit is the outpatient unit: M2J000 dose units make it.
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    FinishChosenDrug(v, 18);
}

void TfrmYF_ZYCFGJ::QueryCFMXCSL000SetText(const QString& text)
{
    // The number is checked twice, as typed and multiplied by the doses, because a quantity that
    // fits for one dose may not fit for all of them.
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"数量"_s)
        || !WorkedOutQuantityFits(QString::number(text.toDouble() * DoseFactor(), 'f', 4), u"数量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text.trimmed());
    CalcLineAmount();
}

void TfrmYF_ZYCFGJ::EnterInLine(int c)
{
    EnterInQuantityLine(c, cName, cQuantity, cPrice);
}

bool TfrmYF_ZYCFGJ::ValidatePrescriptionLines()
{
    // Checks run from the header down to the lines, and the first failure stops the save with the
    // focus on the field concerned.
    if (!DoctorGiven(IEdtYS))
        return false;
    const bool herbal = PrescriptionClass == u"2"_s && UEdtTS->isVisibleTo(this);
    if (herbal) {
        if (!HerbalDoseCountGiven(PrescriptionClass, UEdtTS))
            return false;
        if (const QString fault = DecoctionCountFault(UEdtDJS->text()); !fault.isEmpty()) {
            ShowWarning(fault);
            UEdtDJS->setFocus();
            return false;
        }
        // Doses decocted by the pharmacy cannot exceed the doses prescribed: 7 doses with 5
        // decocted pass, with 8 they are refused. Both texts have been checked as counts by now.
        if (UEdtTS->text().trimmed().toLongLong() < UEdtDJS->text().trimmed().toLongLong()) {
            ShowWarning(u"无效代煎数!"_s);
            UEdtDJS->setFocus();
            return false;
        }
    }
    const Currency doses = Currency::FromDouble(DoseFactor());
    return CheckLineQuantities(
        cName, cQuantity, [&](const QString&, const QString& quantity, QString& total) -> std::pair<QString, int> {
            // Going by the range in the message, 200000000 alone would fit, but for 7 doses it
            // makes 1400000000 and is refused. Otherwise the quantity for all doses is handed back
            // in total.
            if (quantity.toDouble() * doses.ToDouble() > double(MaxLineQuantity))
                return {u"数量超过有效范围[0..999999999]!"_s, cQuantity};
            total = FixedText(FixedValue(quantity) * doses);
            return {};
        });
}

// New, edit, save, delete

void TfrmYF_ZYCFGJ::TBtnAddClick()
{
    if (!PatientGiven(InpatientNo, u"请输入住院号."_s, UEdtZYH))
        return;
    StartEntry();
    EdtCFJE->clear();
    UEdtDJS->setText(u"0"_s);
    RememberedClass = PrescriptionClass;
    OpenPrescriptionLines(CurrentNo);
    IEdtYS->setFocus();
    QueryCFMX->Append();
    // The surcharge fills the blank line just appended, so a second blank line is needed for the
    // first drug.
    if (SurchargeLineWanted(PrescriptionClass, ckBoxFJF)) {
        FillSurchargeLine(*QueryCFMX, SurchargeItem, CurrentNo);
        QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(u"1"_s);
        QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(u"7"_s);
        CalcLineAmount();
        QueryCFMX->Append();
    }
    DBGridEh1->SetCol(cName);
}

void TfrmYF_ZYCFGJ::EditStarted()
{
    // The class buttons work while browsing and may have been pressed since loading. Editing goes
    // back to the class the lines were written in.
    SetPrescriptionClass(KnownClass(RememberedClass));
    FocusLine(cName);
}

void TfrmYF_ZYCFGJ::TBtnCancelClick()
{
    // The header on screen stays as it was.
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

Currency TfrmYF_ZYCFGJ::PrescriptionTotal()
{
    return TotalOfLines(Currency::FromDouble(DoseFactor()));
}

TPricedHeader TfrmYF_ZYCFGJ::HeaderRow(const Currency& total)
{
    const bool herbal = PrescriptionClass == u"2"_s;
    QVariantMap values = HeaderValues(total, PrescriptionClass);
    // Outside herbal prescriptions the hidden boxes may still hold old counts, so fixed values are
    // stored: one dose, none decocted.
    values.insert(u"ZYTS00"_s, herbal ? UEdtTS->text().trimmed() : u"1"_s);
    values.insert(u"ZYDJS0"_s, herbal ? UEdtDJS->text().trimmed() : u"0"_s);
    // Bed, ward and department are written when the prescription is created. Changing it later
    // leaves them as they were, even if the patient has moved.
    return {.Values = values, .InsertOnly = {{u"CH0000"_s, Bed}, {u"DQBQ00"_s, WardNo}, {u"DQKS00"_s, DeptNo}}};
}

void TfrmYF_ZYCFGJ::Saved(const Currency& total)
{
    // EditMode has to be read before SetEditMode(0) below resets it.
    if (EditMode == 2)
        OpenPrescriptionLines(CurrentNo);
    RememberedClass = PrescriptionClass;
    SetEditMode(0);
    EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
    if (UEdtZYH->isEnabled())
        UEdtZYH->setFocus();
}

void TfrmYF_ZYCFGJ::Deleted()
{
    EdtCFJE->clear();
}

// Keys

QLineEdit* TfrmYF_ZYCFGJ::ShortcutEdit() const
{
    return UEdtZYH;
}

bool TfrmYF_ZYCFGJ::EnterInHeader(QWidget* focus)
{
    // Enter walks doctor, doses, decocted doses and then the drug name. For the other classes it
    // goes from the doctor straight to the lines, as the dose boxes are hidden.
    const bool herbal = PrescriptionClass == u"2"_s && UEdtTS->isVisible();
    if (focus == UEdtCFH)
        UEdtCFHKeyDown();
    else if (focus == UEdtZYH)
        UEdtZYHKeyDown();
    else if (focus == EdtCH)
        EdtCHKeyDown();
    else if (focus == IEdtYS) {
        if (herbal) {
            UEdtTS->setFocus();
            UEdtTS->selectAll();
        } else {
            FocusLine(cName);
        }
    } else if (focus == UEdtTS) {
        UEdtDJS->setFocus();
        UEdtDJS->selectAll();
    } else if (focus == UEdtDJS)
        FocusLine(cName);
    else
        return false;
    return true;
}

void TfrmYF_ZYCFGJ::EditLeft(QObject* watched)
{
    // Leaving a box with a bad count only warns. It is ValidatePrescriptionLines that refuses to
    // go on with it.
    if (EditMode == 0)
        return;
    if (watched == UEdtTS && UEdtTS->isVisible())
        CheckHerbalDoseCount(UEdtTS);
    else if (watched == UEdtDJS && UEdtDJS->isVisible()) {
        if (const QString fault = DecoctionCountFault(UEdtDJS->text()); !fault.isEmpty()) {
            ShowWarning(fault);
            UEdtDJS->selectAll();
        }
    }
}

bool TfrmYF_ZYCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    // The operator's lookup settings hold for the doctor as for the drugs.
    if (watched == IEdtYS && event->type() == QEvent::FocusIn)
        RunGuarded([this] { ApplyLookupDefaults(IEdtYS); });
    return TInpatientPricingForm::eventFilter(watched, event);
}
