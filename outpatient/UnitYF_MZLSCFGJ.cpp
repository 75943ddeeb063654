/*
 * Prices a prescription for a walk-in buyer and supplies the steps in which this window differs
 * from TPricingFormBase. TBtnAddClick starts a new one, UEdtCFHKeyDown loads a stored one by its
 * number, and OpenForEdit does that load and then starts the edit. PrescriptionClass and the dose
 * count feed DoseFactor, which goes into line amounts, the stock check and the total, so both have
 * to be in place before any of these is worked out. SiteFormat4 decides whether the department is
 * chosen in IEdtKS or taken over from the doctor, and the Chosen methods turn either case into the
 * values HeaderRow saves.
 */
#include "UnitYF_MZLSCFGJ.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialisation: RegisterForm runs when the program's static objects
// are set up. Nothing reads it, but removing it would drop the registration.
const bool registeredTfrmYF_MZLSCFGJ = RegisterForm<TfrmYF_MZLSCFGJ>();

// Positions in the line grid, in the order in which BuildLineGrid adds the columns. A column added
// or moved there has to be changed here too, or SetCol and the Enter handling go to the wrong
// cell.
enum LineColumn { cName = 0, cStrength, cUnit, cQuantity, cPrice, cAmount };

} // namespace

TfrmYF_MZLSCFGJ::TfrmYF_MZLSCFGJ(QWidget* parent)
    : TPricingFormBase(parent, u"门诊零散处方划价"_s, {.FilterButtons = true})
{
    auto* header = new QGridLayout(Panel1);
    EdtXM = Named<QLineEdit>(u"EdtXM"_s, Panel1);
    // Free text for the buyer's name; the platform offers no way to pick an input method by name.
    EdtXM->setInputMethodHints(Qt::ImhNone);
    EdtXM->setAttribute(Qt::WA_InputMethodEnabled, true);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetDoctorLookup(IEdtYS);
    IEdtYS->EnterBh = true;
    IEdtKS = new TInputEditBDE(Panel1, u"IEdtKS"_s);
    SetPrescribingDeptLookup(IEdtKS);
    IEdtKS->EnterBh = true;
    EditGHKS = ReadOnlyEdit(Panel1, u"EditGHKS"_s);
    // Stays hidden until FormShow finds site format "4" and shows it in place of IEdtKS.
    EditGHKS->hide();
    EdtCFJE = ReadOnlyEdit(Panel1, u"EdtCFJE"_s);
    RadioGroup1 = ClassRadioGroup(Panel1, RBtnXY, RBtnCY, RBtnZY);
    MakeCountInputs(Panel1, u"贴数"_s, {u"LBTS"_s, u"UEdtTS"_s, u"UpDown1"_s}, 1, LBTS, UEdtTS, UpDown1);
    ckBoxFJF = SurchargeBox(Panel1);
    KeepRoomFor(UEdtCFH, u"0000000000"_s);
    // One row.
    LayOutHeader(header, 100,
        {{u"处方号"_s, UEdtCFH}, {u"姓名"_s, EdtXM}, {u"医生"_s, IEdtYS}, {u"科室"_s, IEdtKS}, {{}, EditGHKS},
            {u"处方金额"_s, EdtCFJE}, {{}, RadioGroup1}, {{}, LBTS}, {{}, UEdtTS}, {{}, UpDown1}, {{}, ckBoxFJF}});

    BuildLines({.Fields = {u"CFLSH0"_s, u"YPNM00"_s, u"YPMC00"_s, u"YPGG00"_s, u"GJDJ00"_s, u"LSDJ00"_s, u"PFDJ00"_s,
                    u"CSL000"_s, u"ZHL000"_s, u"JLDW00"_s, u"YPZSL0"_s, u"CFDW00"_s},
        // CSL000 is the quantity in the line unit JLDW00 (per dose for herbal lines); lines of 0 or less are
        // not shown.
        .Condition = u" and m.CSL000 > 0"_sql,
        .Unprocessed = u" and CFZT00 = '0' and BRID00 is null"_sql,
        .ProcessedMessage = u"处方状态已发生变化，不得修改"_s,
        .DrugTable = u"VW_YF_YPSRTS"_s,
        .DrugColumns = {u"SPM000"_s},
        .ColumnAfterDrug = cQuantity,
        .QuantityName = u"数量"_s,
        .QuantityColumn = cQuantity});
    ConnectClassButtons(this, RBtnXY, RBtnCY, RBtnZY, [this](const QString& cls) { SetPrescriptionClass(cls); });
    // Runs also when the program sets the text, as UEdtCFHKeyDown does, not just when the user
    // types.
    connect(UEdtTS, &QLineEdit::textChanged, this, Guarded([this] { UEdtTSChange(); }));
    // The filter brings the events of both boxes to eventFilter, which uses the focus event of
    // EdtXM itself and hands everything on to the base.
    UEdtTS->installEventFilter(this);
    EdtXM->installEventFilter(this);
}

TfrmYF_MZLSCFGJ::~TfrmYF_MZLSCFGJ() = default;

void TfrmYF_MZLSCFGJ::BuildLineGrid()
{
    // The columns are added in the order of LineColumn. The quantity is the one column added as
    // writable; name, strength, unit, price and amount are filled by code.
    auto* g = DBGridEh1;
    const auto column = [g](const QString& field, const QString& caption, int width, bool readOnly) {
        return AddLineColumn(g, field, caption, width, readOnly);
    };
    TGridColumn* name = column(u"YPMC00"_s, u"药品名称"_s, 160, true);
    name->FooterKind = TFooterKind::Text;
    name->FooterText = u"合  计"_s;
    column(u"YPGG00"_s, u"规格"_s, 80, true)->FooterKind = TFooterKind::Count;
    column(u"JLDW00"_s, u"单位"_s, 40, true);
    column(u"CSL000"_s, u"数量"_s, 60, false);
    column(u"LSDJ00"_s, u"单价"_s, 60, true)->DisplayFormat = u"0.0000"_s;
    TGridColumn* amount = column(u"C_YPJE"_s, u"金额"_s, 70, true);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    g->SetFooterVisible(true);
    g->SetDataSet(QueryCFMX);
    // A quantity is a plain positive number: no sign, no exponent.
    HandTypedTextToForm(
        g, u"CSL000"_s, [this](const QString& t) { QueryCFMXCSL000SetText(t); },
        QRegularExpression(u"[0-9]*\\.?[0-9]*"_s));
}

bool TfrmYF_MZLSCFGJ::SiteFormat4() const
{
    return GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s;
}

void TfrmYF_MZLSCFGJ::FormShow()
{
    SurchargeItem = ReadSurchargeItem();
    // A window opened for an edit before it is shown keeps its prescription.
    if (EditMode == 0) {
        SetEditMode(0);
        SetPrescriptionClass(ClassOfDepartmentName(CurDeptName));
    }
    if (SiteFormat4()) {
        // Under format "4" the department is not typed: EnterInHeader takes it from the chosen
        // doctor and shows its name read-only. The doctor list is cut to those whose ygxz00
        // contains a 1, so "21" would match and "20" would not.
        IEdtKS->hide();
        EditGHKS->show();
        IEdtYS->QueryOption.FilterStr = u"ygxz00 like '%1%' "_sql;
    }
    // Tested again so that a window opened by OpenForEdit keeps the focus its edit has set.
    if (EditMode == 0)
        UEdtCFH->setFocus();
}

void TfrmYF_MZLSCFGJ::SetPrescriptionClass(const QString& cls)
{
    // The dose count controls show for class "2" alone, in step with DoseFactor, which ignores the
    // box for the other classes.
    PrescriptionClass = cls;
    ShowClassChoice(cls, RBtnXY, RBtnCY, RBtnZY, ckBoxFJF);
    for (QWidget* w : QList<QWidget*> {LBTS, UEdtTS, UpDown1})
        w->setVisible(cls == u"2"_s);
}

// The class buttons work while browsing and are locked during entry, the reverse of the other
// header fields. A class changed in the middle of an entry would change DoseFactor under lines
// already typed.
void TfrmYF_MZLSCFGJ::ShowEditMode(bool browse)
{
    for (QWidget* w : QList<QWidget*> {RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    EdtXM->setReadOnly(browse);
    for (QWidget* w : QList<QWidget*> {UEdtTS, UpDown1, IEdtKS})
        w->setEnabled(!browse);
}

// Header and lines

Sql TfrmYF_MZLSCFGJ::HeaderSql() const
{
    // Finds a prescription only while it is in state '0', belongs to this pharmacy and has no
    // patient. The left join keeps one whose department is not in the view; its GHKSMC is then
    // null.
    return u"select c.CFZJE0, c.YSGZH0, c.SSKS00, c.YSXM00, c.GHKS00, k.BMMC00 GHKSMC, c.ZYTS00, "
           u"c.GHID00, c.GHH000, c.BRID00, c.BRXM00, c.XB0000, c.CSRQ00, c.YPDLBH, c.CFSRBZ "
           u"from YF_MZCF00 c left join VW_YF_YPCKFX k on k.BMBH00 = c.GHKS00 "
           u"where c.CFZT00 = '0' and c.CFXZ00 = '0' and c.YFBMBH = :YFBMBH and c.CFLSH0 = :CFLSH0 "
           u"and c.BRID00 is null"_sql;
}

void TfrmYF_MZLSCFGJ::HeaderOpened()
{
    // ChosenDept falls back to this number when an edit leaves the department as it was.
    LoadedDept_ = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
}

void TfrmYF_MZLSCFGJ::OpenPrescriptionLines(const QString& number)
{
    // A filter set for the last prescription would otherwise go on hiding lines of the next one.
    ClearGridEhFilter(DBGridEh1);
    TPricingFormBase::OpenPrescriptionLines(number);
}

int TfrmYF_MZLSCFGJ::DoseFactor() const
{
    // For class "2" a box that is empty or holds no whole number gives 0, so amounts come out as 0
    // until a count is typed. The other classes count as 1 whatever the hidden box holds.
    return PrescriptionClass == u"2"_s ? UEdtTS->text().trimmed().toInt() : 1;
}

Currency TfrmYF_MZLSCFGJ::LineValue() const
{
    // CSL000 is the quantity of one dose, so the dose count is a factor here: 10 units at 0.35 for
    // 7 doses make 24.50.
    return FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString())
        * FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString()) * Currency::FromDouble(DoseFactor());
}

QString TfrmYF_MZLSCFGJ::LineUnitField() const
{
    // The line's unit is JLDW00 here; F5 goes on from it to the next unit of another name.
    return u"JLDW00"_s;
}

void TfrmYF_MZLSCFGJ::UEdtTSChange()
{
    // The callback reworks a line with the dose count now in the box and posts it, so that no line
    // is left open in edit state.
    RecountForDoseCount(UEdtTS, *QueryCFMX, DBGridEh1, [this] {
        CalcLineAmount();
        QueryCFMX->Post();
    });
}

void TfrmYF_MZLSCFGJ::UEdtCFHKeyDown()
{
    // CurrentNo changes only after the prescription has opened; a failed load leaves the method
    // before any field is touched here.
    if (!OpenTypedPrescription(IEdtYS))
        return;
    CurrentNo = UEdtCFH->text().trimmed();
    const QString cls = QueryCF00->FieldByName(u"YPDLBH"_s).AsString();
    RememberedClass = KnownClass(cls);
    // Class first, then dose count, then lines: LineValue multiplies by DoseFactor, which reads
    // the first two. RememberedClass keeps the stored class for EditStarted.
    SetPrescriptionClass(RememberedClass);
    UEdtTS->setText(QueryCF00->FieldByName(u"ZYTS00"_s).AsString());
    OpenPrescriptionLines(CurrentNo);
    const QString dept = QueryCF00->FieldByName(u"GHKSMC"_s).AsString();
    if (SiteFormat4()) {
        EditGHKS->setText(dept);
        // Format "4" saves RememberedDept, so the stored department has to be put there; the box
        // holds just its name.
        RememberedDept = LoadedDept_;
    } else {
        IEdtKS->setText(dept);
    }
    // Drops the choice made for an earlier prescription. ChosenDept prefers ResultValues, so a
    // leftover would be saved as the department of this one.
    IEdtKS->ResultValues.clear();
    ShowLoadedDoctor();
    EdtCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    EdtXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
}

void TfrmYF_MZLSCFGJ::OpenForEdit(const QString& number)
{
    UEdtCFH->setText(number.trimmed());
    UEdtCFHKeyDown();
    // The comparison keeps the edit from starting on a prescription loaded earlier when this
    // number could not be opened. An empty number starts no edit.
    if (CurrentNo == number.trimmed() && !CurrentNo.isEmpty())
        TBtnEditClick();
}

// Line entry

bool TfrmYF_MZLSCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    return DrugOrQuantityKeyPress(typed, cName, cQuantity, [this] {
        // The condition 1=1 holds for every row, so nothing left from an earlier lookup narrows
        // the drug list.
        IEdtYPMC->QueryOption.FilterStr = u"1=1 AND "_sql;
        IEdtYPMC->QueryOption.FilterParams.clear();
    });
}

void TfrmYF_MZLSCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    // The unit is read from position 6, so a list of six values or fewer means there is no usable
    // choice and the line stays as it is.
    if (v.size() <= 6)
        return;
    // The line's unit is the outpatient unit: M2J000 dose units make it.
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(15));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(6));
    CalcLineAmount();
    // The choice has been used up; clearing text and values keeps it from being applied to another
    // line.
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
}

void TfrmYF_MZLSCFGJ::QueryCFMXCSL000SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"数量"_s)
        || !WorkedOutQuantityFits(QString::number(text.toDouble() * DoseFactor(), 'f', 4), u"数量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text);
    CalcLineAmount();
}

void TfrmYF_MZLSCFGJ::EnterInLine(int c)
{
    EnterInQuantityLine(c, cName, cQuantity, cPrice);
}

void TfrmYF_MZLSCFGJ::SwitchLineUnit()
{
    // A quantity being typed is stored before its unit changes.
    if (EditMode != 0 && QueryCFMX->Active() && !QueryCFMX->IsEmpty() && DBGridEh1->Col() == cQuantity) {
        // Leaving the cell makes the grid hand the typed text over, and coming back puts the
        // cursor where it was.
        DBGridEh1->SetCol(cPrice);
        DBGridEh1->SetCol(cQuantity);
    }
    TPricingFormBase::SwitchLineUnit();
}

// The checks run from the header to the lines and stop at the first failure, with the focus put on
// the department or name box if that is what is missing. The department is not asked for under
// format "4", where its input is hidden.
bool TfrmYF_MZLSCFGJ::ValidatePrescriptionLines()
{
    // Under site format "4" a buyer may stay nameless: one blank stands for the name.
    if (SiteFormat4() && EdtXM->text().isEmpty())
        EdtXM->setText(u" "_s);
    if (!DoctorGiven(IEdtYS))
        return false;
    if (!SiteFormat4() && IEdtKS->text().trimmed().isEmpty()) {
        ShowWarning(u"科室不能为空!"_s);
        IEdtKS->setFocus();
        return false;
    }
    // The text is not trimmed, so the single blank set above passes this test.
    if (EdtXM->text().isEmpty()) {
        ShowWarning(u"姓名不能为空!"_s);
        EdtXM->setFocus();
        return false;
    }
    if (!HerbalDoseCountGiven(PrescriptionClass, UEdtTS))
        return false;
    // Read once, after the herbal dose count has been checked, and used for every line in the
    // callback. The callback returns a message and the column to go to, or an empty pair when the
    // line is good.
    const Currency doses = Currency::FromDouble(DoseFactor());
    return CheckLineQuantities(
        cName, cQuantity, [&](const QString& name, const QString& quantity, QString& total) -> std::pair<QString, int> {
            // The range is tested on the whole quantity, not on one dose: 200000000 for 5 doses is
            // 1000000000 and is refused, though the typed number alone would fit.
            if (quantity.toDouble() * doses.ToDouble() > double(MaxLineQuantity))
                return {u"数量超过有效范围[0..999999999]!"_s, cQuantity};
            const Currency whole = FixedValue(quantity) * doses;
            // Stock has to cover all doses together, so 12.5 for 7 doses asks for 87.5.
            if (!StockCoversLine(*QueryCFMX, whole))
                return {StockShortText(name), cQuantity};
            total = FixedText(whole);
            return {};
        });
}

// New, edit, save, delete

void TfrmYF_MZLSCFGJ::InsertSurchargeLine()
{
    // Fills the line that is current, which is the empty one TBtnAddClick has just appended; the
    // Append below then gives the first drug a line of its own.
    FillSurchargeLine(*QueryCFMX, SurchargeItem, CurrentNo);
    CalcLineAmount();
    QueryCFMX->Append();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_MZLSCFGJ::TBtnAddClick()
{
    StartEntry();
    EdtCFJE->clear();
    // A new buyer: the last one's name does not carry over.
    EdtXM->clear();
    // Text and stored choice are cleared together. The text is what the user sees, but
    // ResultValues, RememberedDept and LoadedDept_ are what ChosenDept reads.
    IEdtKS->clear();
    IEdtKS->ResultValues.clear();
    EditGHKS->clear();
    RememberedDept.clear();
    LoadedDept_.clear();
    // EditStarted returns to this class if the prescription is edited later.
    RememberedClass = PrescriptionClass;
    OpenPrescriptionLines(CurrentNo);
    EdtXM->setFocus();
    // The empty line has to exist before InsertSurchargeLine, which writes into the current line.
    QueryCFMX->Append();
    if (SurchargeLineWanted(PrescriptionClass, ckBoxFJF))
        InsertSurchargeLine();
}

void TfrmYF_MZLSCFGJ::EditStarted()
{
    // The class buttons are live while browsing, so the class shown may no longer be that of the
    // prescription. Going back to the remembered one keeps the dose factor and the saved YPDLBH
    // right.
    SetPrescriptionClass(KnownClass(RememberedClass));
    FocusLine(cName);
}

void TfrmYF_MZLSCFGJ::TBtnCancelClick()
{
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

QString TfrmYF_MZLSCFGJ::ChosenDoctorNo() const
{
    if (IEdtYS->ResultValues.size() > 3)
        return IEdtYS->ResultValues.value(4);
    return EditMode == 2 ? LoadedDoctorNo_ : QString();
}

// A doctor chosen in this entry decides. Without a choice an edit keeps the stored department and
// a new prescription gets a null text.
QString TfrmYF_MZLSCFGJ::ChosenDoctorDept() const
{
    if (IEdtYS->ResultValues.size() > 5)
        return IEdtYS->ResultValues.value(5);
    return EditMode == 2 ? LoadedDoctorDept_ : QString();
}

// Same order as for the doctor: the choice, then in an edit the stored value, then nothing. Format
// "4" goes by RememberedDept alone, which is filled on load or by Enter in the doctor box.
QString TfrmYF_MZLSCFGJ::ChosenDept() const
{
    if (SiteFormat4())
        return RememberedDept;
    if (IEdtKS->ResultValues.size() > 4)
        return IEdtKS->ResultValues.value(4);
    return EditMode == 2 ? LoadedDept_ : QString();
}

Currency TfrmYF_MZLSCFGJ::PrescriptionTotal()
{
    // The lines store the quantity of one dose, so the dose count is passed as a factor; the sum
    // then goes through the rounding for the whole prescription.
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"CSL000"_s, u"LSDJ00"_s, Currency::FromDouble(DoseFactor()));
    return RoundedPrescriptionTotal(lines);
}

void TfrmYF_MZLSCFGJ::RefuseProcessedPrescription()
{
    TPricingFormBase::RefuseProcessedPrescription();
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

bool TfrmYF_MZLSCFGJ::SaveMayStart()
{
    if (!NumberUnchanged())
        return false;
    // The state is read again from the database, as the prescription may have been processed since
    // it was loaded. A null state passes, so a number without a stored state can be saved; a state
    // other than '0' gives the entry up.
    const QString state
        = FirstValue(u"select CFZT00 from YF_MZCF00 WHERE CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, CurrentNo);
    if (!state.isNull() && state != u"0"_s) {
        RefuseProcessedPrescription();
        return false;
    }
    return true;
}

// Only class "2" saves the dose count from the box; the others save "1", so a count left in the
// hidden box does not reach the header. The doctor's name is the text shown, while number and
// departments come from the Chosen methods.
TPricedHeader TfrmYF_MZLSCFGJ::HeaderRow(const Currency& total)
{
    // A walk-in buyer: no patient, registration or birth date.
    return {.Values = {{u"CFLSH0"_s, CurrentNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"YPDLBH"_s, PrescriptionClass},
                {u"BRXM00"_s, EdtXM->text()}, {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()},
                {u"SSKS00"_s, ChosenDoctorDept()}, {u"GHKS00"_s, ChosenDept()},
                {u"ZYTS00"_s, PrescriptionClass == u"2"_s ? UEdtTS->text().trimmed() : u"1"_s},
                {u"CZY000"_s, CurOperatorNo}, {u"CFZJE0"_s, FixedText(total)}}};
}

void TfrmYF_MZLSCFGJ::Saved(const Currency& total)
{
    // EditMode has to be read before SetEditMode(0) below resets it.
    if (EditMode == 2)
        OpenPrescriptionLines(CurrentNo);
    SetEditMode(0);
    EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
}

void TfrmYF_MZLSCFGJ::SaveFailed(const Currency& total)
{
    // An edit that reached the header shows its total also when it failed.
    if (EditMode == 2)
        EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
}

void TfrmYF_MZLSCFGJ::Deleted()
{
    EdtCFJE->clear();
}

// Keys

QLineEdit* TfrmYF_MZLSCFGJ::ShortcutEdit() const
{
    return UEdtCFH;
}

// Enter walks the header: name, doctor, department, dose count for herbal prescriptions, then the
// drug column. In the number box it loads the prescription. False tells the caller that the focus
// was on none of these.
bool TfrmYF_MZLSCFGJ::EnterInHeader(QWidget* focus)
{
    if (focus == UEdtCFH)
        UEdtCFHKeyDown();
    else if (focus == EdtXM)
        IEdtYS->setFocus();
    else if (focus == IEdtYS) {
        if (SiteFormat4()) {
            // The department number is at position 5. When no doctor was chosen anew,
            // RememberedDept keeps the value it got on loading.
            if (IEdtYS->ResultValues.size() > 5) {
                RememberedDept = IEdtYS->ResultValues.value(5);
                EditGHKS->setText(FirstValue(
                    u"select BMMC00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, RememberedDept));
            }
            FocusLine(cName);
        } else {
            IEdtKS->setFocus();
        }
    } else if (focus == IEdtKS) {
        if (PrescriptionClass == u"2"_s && UEdtTS->isVisible()) {
            UEdtTS->setFocus();
            UEdtTS->selectAll();
        } else {
            FocusLine(cName);
        }
    } else if (focus == UEdtTS)
        FocusLine(cName);
    else
        return false;
    return true;
}

void TfrmYF_MZLSCFGJ::EditLeft(QObject* watched)
{
    // Checked only during entry and while the box is shown; a count that is hidden is not used.
    if (watched == UEdtTS && UEdtTS->isVisible() && EditMode != 0)
        CheckHerbalDoseCount(UEdtTS);
}

bool TfrmYF_MZLSCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed: it still goes to the base below, which has its own handling of
    // focus and keys.
    if (watched == EdtXM && event->type() == QEvent::FocusIn)
        QGuiApplication::inputMethod()->show();
    return TPricingFormBase::eventFilter(watched, event);
}
