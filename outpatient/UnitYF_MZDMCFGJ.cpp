/*
 * Prices narcotic prescriptions (CFXZ00 other than '0') of one pharmacy for a registered
 * outpatient, on top of a base form that drives the loading, line and save steps and calls the
 * overrides here. A registration or a prescription number fills the shared patient fields
 * (PatientId, BirthDate, RegistrationNo, RegistrationDept), from which insurance, age and the
 * saved header are then taken. Chosen drugs are narrowed by the doctor's grades and held to one
 * DrugClass per prescription. Before a save the lines are validated, and HeaderRow gathers the
 * header values. EditMode decides whether keys in the grid count and which disease id is saved.
 */
#include "UnitYF_MZDMCFGJ.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uSexField.h"
#include "ufrmMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Initialised for its side effect alone: the maintenance window asks for this form by its class
// name, so the registration has to have run by then.
const bool registeredTfrmYF_MZDMCFGJ = RegisterForm<TfrmYF_MZDMCFGJ>();

// The dose over the factor, times the periods and the times per period, up to a whole line unit; empty
// without a positive factor.
QString WholeLineUnits(const QString& dose, const QString& factor, const QString& periods, const QString& times)
{
    // Dose 15, factor 10, 1 period and 3 times give 1.5 per use, then 4.5, rounded up to 5. The
    // rounding comes last, on the whole product; rounding each use up first would give 6.
    try {
        const Currency f = FixedValue(factor);
        // Covers the division below as well as the result: a factor of 0 or less leaves the
        // quantity empty instead of dividing by it.
        if (f <= Currency {})
            return {};
        const Currency perUnit = Currency::FromDouble(FixedValue(dose).ToDouble() / f.ToDouble());
        return FixedText(RoundAmount(1, 0, perUnit * FixedValue(periods) * FixedValue(times)));
    } catch (const CurrencyRangeError&) {
        // Beyond what money holds: the figure itself, for the range check to name.
        return RoundedUpQuantity(dose.toDouble() / factor.toDouble() * periods.toDouble() * times.toDouble());
    }
}

} // namespace

// The base form has already made Panel1, UEdtCFH and the line query when this body runs; the
// fields of this window are added to them. The header fields must exist before LayOutHeader places
// them, and BuildLines comes before the lookups that work on its columns.
TfrmYF_MZDMCFGJ::TfrmYF_MZDMCFGJ(QWidget* parent)
    : TRegisteredPricingForm(
        parent, u"门诊毒麻处方划价"_s, {.FilterButtons = true, .ColumnButton = true, .ToolPanel = false})
{
    auto* header = new QGridLayout(Panel1);
    UEdtGHH = new TUserMaskEdit(Panel1, u"UEdtGHH"_s);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetGradedDoctorLookup(IEdtYS);
    IEdtBZ = new TInputEditBDE(Panel1, u"IEdtBZ"_s);
    SetNarcoticDiseaseLookup(IEdtBZ);
    EdtDZ = Named<QLineEdit>(u"EdtDZ"_s, Panel1);
    EdtZJLXBH = Named<QLineEdit>(u"EdtZJLXBH"_s, Panel1);
    UEdtBLH = new TUserMaskEdit(Panel1, u"UEdtBLH"_s);
    stXM = NewValueLabel(Panel1, u"stXM"_s);
    stXB = NewValueLabel(Panel1, u"stXB"_s);
    stNL = NewValueLabel(Panel1, u"stNL"_s);
    stKS = NewValueLabel(Panel1, u"stKS"_s);
    stCFJE = NewValueLabel(Panel1, u"stCFJE"_s);
    KeepRoomFor(UEdtCFH, u"0000000000"_s);
    KeepRoomFor(UEdtGHH, u"MZ0000000000"_s);
    KeepRoomFor(UEdtBLH, u"BL0000000000"_s);
    KeepRoomFor(EdtZJLXBH, u"11010119800101001X"_s);
    LayOutHeader(header, 12,
        {{u"处方号"_s, UEdtCFH}, {u"挂号号(&1)"_s, UEdtGHH}, {u"姓名"_s, stXM}, {u"性别"_s, stXB}, {u"年龄"_s, stNL},
            {u"科室"_s, stKS}, {u"医生"_s, IEdtYS}, {u"病症"_s, IEdtBZ}, {u"患者地址"_s, EdtDZ},
            {u"身份证号"_s, EdtZJLXBH}, {u"病历号(&5)"_s, UEdtBLH}, {u"处方金额"_s, stCFJE}});

    // Unprocessed repeats the state and kind conditions found in HeaderSql and
    // UnprocessedPrescriptions. A change to what counts as an open narcotic prescription has to be
    // made in all three.
    BuildLines(
        {.Fields = {u"CFLSH0"_s, u"YPNM00"_s, u"YPMC00"_s, u"YPGG00"_s, u"GJDJ00"_s, u"LSDJ00"_s, u"YPYFMC"_s,
             u"PFDJ00"_s, u"CSL000"_s, u"ZHL000"_s, u"JLDW00"_s, u"YPSCCJ"_s, u"YPSCPH"_s, u"KPHSS0"_s, u"HSKPPH"_s,
             u"ZFBL00"_s, u"YBLB00"_s, u"YPZSL0"_s, u"CFDW00"_s, u"YYSJ00"_s, u"YYSJDW"_s, u"PCMC00"_s},
            .DoseFields = true,
            .Condition = u" and m.CSL000 > 0"_sql, // lines of 0 or less are not shown
            .Unprocessed = u" and CFZT00 = '0' and CFXZ00 <> '0'"_sql,
            .DrugTable = u"VW_YF_DMYPSRTS"_s,
            .DrugColumns = {u"YBLBMC"_s, u"ZFBL00"_s, u"YBLB00"_s, u"SPM000"_s, u"JLDW00"_s},
            .ColumnAfterDrug = cDose,
            .QuantityName = u"数量"_s,
            .QuantityColumn = cTotal});
    AddUsageLookup([] { return int(cFreq); });
    AddFrequencyLookup();
    AddMakerLookup([this] { ApplyChosenMaker(); }, cBatch);
    IEdtYS->installEventFilter(this);
    UEdtGHH->installEventFilter(this);
}

TfrmYF_MZDMCFGJ::~TfrmYF_MZDMCFGJ() = default;

// The four columns added here stand in the order of cMaker, cBatch, cEmpties and cEmptiesBatch in
// the header's LineColumn. The key handling compares Col() with those numbers, so a column moved
// or inserted here needs the same change in the enum.
void TfrmYF_MZDMCFGJ::BuildLineGrid()
{
    AddDoseColumns();
    AddLineColumn(DBGridEh1, u"YPSCCJ"_s, u"生产厂家"_s, 100, false);
    AddLineColumn(DBGridEh1, u"YPSCPH"_s, u"生产批号"_s, 70, false);
    AddLineColumn(DBGridEh1, u"KPHSS0"_s, u"空瓶回收数"_s, 60, false);
    AddLineColumn(DBGridEh1, u"HSKPPH"_s, u"回收空瓶批号"_s, 70, false);
    FinishLineGrid();
}

void TfrmYF_MZDMCFGJ::FormShow()
{
    // Any value but N becomes the middle of the title: 精二 gives 门诊精二处方划价. With N the title set in
    // the constructor stays.
    const QString kind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (kind != u"N"_s)
        setWindowTitle(u"门诊"_s + kind + u"处方划价"_s);
    SetEditMode(0);
    UEdtGHH->setFocus();
}

void TfrmYF_MZDMCFGJ::FormActivate()
{
    ShowModuleHint(u"请输入挂号号然后回车"_s);
}

void TfrmYF_MZDMCFGJ::ShowEditMode(bool browse)
{
    // The base form does not know the disease box, so it is switched here, after the base has
    // handled its own fields.
    TRegisteredPricingForm::ShowEditMode(browse);
    IEdtBZ->setEnabled(!browse);
}

// Registration

Sql TfrmYF_MZDMCFGJ::RegistrationSql() const
{
    // Ends in an open "where", so the caller must append a condition before running it. The inner
    // join drops a registration whose department has no row in BM_BMBM00.
    return u"select g.GHID00, g.BRID00, g.GHH000, g.XM0000, g.XB0000, g.FBBH00, g.CSRQ00, g.GHKS00, "
           u"b.BMMC00 GHKSMC from VW_YS_YXGH00 g join BM_BMBM00 b on g.GHKS00 = b.BMBH00 where "_sql;
}

bool TfrmYF_MZDMCFGJ::FindsByCaseNumber(int kind) const
{
    // A swiped card's case number is taken to its patient first.
    return kind == 2;
}

void TfrmYF_MZDMCFGJ::ShowRegistration(Query& row)
{
    stXM->setText(row.FieldByName(u"XM0000"_s).AsString().trimmed());
    ShowSex(stXB, row.FieldByName(u"XB0000"_s).AsString());
    stKS->setText(row.FieldByName(u"GHKSMC"_s).AsString().trimmed());
    // BirthDate is not read from the row here; it must already hold this registration's date, or
    // the age shown belongs to the patient before.
    stNL->setText(GetAgeText(BirthDate));
}

void TfrmYF_MZDMCFGJ::ReadInsurance()
{
    // A patient without an insurance class row keeps the address and identity number shown.
    Query q(u"select A.BRJTDZ, B.YBZXLB YBLB00, A.YBBRLB, A.FBBH00, "
            u"decode(A.BRZJLX, '身份证', A.BRZJBH, '') BRZJBH from BM_BRXXB0 A "
            u"left join IC_YBBRLB B on A.YBLB00 = B.YBLB00 and B.FBBH00 = A.FBBH00 where A.BRID00 = :BRID00"_sql);
    // PatientId has to be set before this call. The query gives the number only where the
    // patient's document type is 身份证; with another type the box is emptied, so that number is
    // never shown as an identity number. YBLB00 in the result is really B.YBZXLB, null when the
    // left join finds no class row.
    q.ParamByName(u"BRID00"_s).SetAsString(PatientId);
    q.Open();
    EdtDZ->setText(q.FieldByName(u"BRJTDZ"_s).AsString());
    EdtZJLXBH->setText(q.FieldByName(u"BRZJBH"_s).AsString());
    TakeInsurance(q, u"YBLB00"_s);
}

QStringList TfrmYF_MZDMCFGJ::UnprocessedPrescriptions()
{
    // Prescriptions with an amount of 0 are left out of this list, though HeaderSql has no such
    // test and still opens them by number.
    const std::unique_ptr<Query> q
        = OpenNewQuery(u"select CFLSH0 from YF_MZCF00 where GHH000 = :GHH000 and CFZT00 = '0' and CFZJE0 > 0 "
                       u"and CFXZ00 <> '0' and YFBMBH = :YFBMBH and BRID00 is not null order by CFLSH0"_sql,
            {{u"GHH000"_s, RegistrationNo}, {u"YFBMBH"_s, PharmacyDeptNo}});
    QStringList numbers;
    for (q->First(); !q->Eof(); q->Next())
        numbers << q->FieldByName(u"CFLSH0"_s).AsString();
    return numbers;
}

void TfrmYF_MZDMCFGJ::OpenMaintenanceList()
{
    // RunQuery is called by its name as text, so renaming it there is not caught at build time.
    // Nothing happens when no window comes back.
    if (TBaseDLLForm* list = OpenMaintenanceWindow(u"TfrmYF_MZDMCFXG"_s)) {
        list->show();
        QMetaObject::invokeMethod(list, "RunQuery");
    }
}

void TfrmYF_MZDMCFGJ::LoadSwipedCase(const QString& caseNo)
{
    const std::unique_ptr<Query> q
        = OpenNewQuery(u"select BRID00 from BM_BRXXB0 where BRBLH0 = :BRBLH0"_sql, {{u"BRBLH0"_s, caseNo}});
    // The case number only serves to find BRID00; the registration is then searched by patient,
    // with kind 3 in place of the 2 that FindsByCaseNumber answers to.
    LoadPatientRegistration(3, q->FieldByName(u"BRID00"_s).AsString());
}

// Opening by number

Sql TfrmYF_MZDMCFGJ::HeaderSql() const
{
    // The state, kind and pharmacy conditions make a charged, ordinary or other pharmacy's
    // prescription come back as not found. The left join keeps a prescription whose department is
    // not in VW_YF_YPCKFX, with an empty department name. The caller binds YFBMBH and CFLSH0.
    return u"select C.CFZJE0, C.YSGZH0, C.SSKS00, C.YSXM00, C.GHKS00, F.BMMC00, C.ZYTS00, C.GHID00, "
           u"C.GHH000, C.BRID00, C.BRXM00, C.XB0000, C.CSRQ00, C.YPDLBH, C.BZID00, C.BRDZ00, C.BZMC00, "
           u"C.CFSRBZ from YF_MZCF00 C left join VW_YF_YPCKFX F on C.GHKS00 = F.BMBH00 "
           u"where C.CFZT00 = '0' and C.CFXZ00 <> '0' and C.YFBMBH = :YFBMBH and C.CFLSH0 = :CFLSH0"_sql;
}

void TfrmYF_MZDMCFGJ::HeaderOpened()
{
    // Kept apart because ShowFoundPrescription clears the lookup's results; ChosenDisease falls
    // back on this id when the disease is not chosen anew.
    LoadedDisease_ = QueryCF00->FieldByName(u"BZID00"_s).AsString();
}

void TfrmYF_MZDMCFGJ::UEdtCFHKeyDown()
{
    if (OpenTypedPrescription(IEdtBZ))
        ShowFoundPrescription();
}

void TfrmYF_MZDMCFGJ::OpenFoundPrescription(const QString& number)
{
    // The number goes into the box before the header is opened, so a failure is reported against
    // the number that was looked for.
    UEdtCFH->setText(number);
    if (OpenPrescriptionHeader(number)) {
        ShowFoundPrescription();
        return;
    }
    // Without this the lines of the prescription shown before would stay under a number that was
    // not found.
    ClearLines();
    ShowPrescriptionNotFound(UEdtCFH);
}

void TfrmYF_MZDMCFGJ::ShowFoundPrescription()
{
    // A refusal ends the method before any header box or patient field is overwritten. The first
    // argument is true only for CFSRBZ '1'; the text is the message for the other case.
    if (!TakeOpenedPrescription(
            QueryCF00->FieldByName(u"CFSRBZ"_s).AsString() == u"1"_s, u"该处方药房不能修改,只能由输入者修改."_s))
        return;
    IEdtBZ->setText(QueryCF00->FieldByName(u"BZMC00"_s).AsString());
    // A selection left from an earlier prescription would win over LoadedDisease_ in ChosenDisease
    // and be saved with this one.
    IEdtBZ->ResultValues.clear();
    stKS->setText(QueryCF00->FieldByName(u"BMMC00"_s).AsString().trimmed());
    ShowLoadedDoctor();
    stCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    // From here on ApplyChosenDrug refuses a drug of another class, just as if the first drug had
    // been entered by hand.
    DrugClass = QueryCF00->FieldByName(u"YPDLBH"_s).AsString().trimmed();
    RegistrationNo = QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed();
    UEdtGHH->setText(RegistrationNo);
    RegistrationDept = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
    PatientId = QueryCF00->FieldByName(u"BRID00"_s).AsString();
    RegistrationId = QueryCF00->FieldByName(u"GHID00"_s).AsString();
    stXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
    ShowSex(stXB, QueryCF00->FieldByName(u"XB0000"_s).AsString());
    BirthDate = QueryCF00->FieldByName(u"CSRQ00"_s).AsString();
    stNL->setText(GetAgeText(BirthDate));
    // Comes last because it looks the patient up by the PatientId set above.
    ReadInsurance();
}

// The grades of the loaded prescription's doctor, so an edit is checked against them.
void TfrmYF_MZDMCFGJ::ReadLoadedDoctorGrades()
{
    // The query is a temporary that ends with this statement, so TakeGradesOf must be finished
    // with it when it returns.
    TakeGradesOf(*OpenNewQuery(
        u"select MZDJ00, DPDJ00, SJDJ00 from VW_YF_CFYS where YGBH00 = :YGBH00"_sql, {{u"YGBH00"_s, LoadedDoctorNo_}}));
}

QString TfrmYF_MZDMCFGJ::ChosenDisease() const
{
    // A list longer than 4 means a row was picked, and position 4 is its id. Otherwise EditMode 2
    // keeps the loaded id, and any other mode gives an empty one, so a disease typed without
    // picking is saved by its text in BZMC00 with no BZID00.
    if (IEdtBZ->ResultValues.size() > 4)
        return IEdtBZ->ResultValues.value(4);
    return EditMode == 2 ? LoadedDisease_ : QString();
}

// Grades

TGradeFilter TfrmYF_MZDMCFGJ::GradeFilter() const
{
    // An empty psychotropic grade is passed as 0, while the other two grades go through as they
    // are. Any InsuranceCategory but 0 sets the insured flag.
    return DoctorGradeFilter(NarcoticGrade, ToxicGrade, PsychotropicGrade.isEmpty() ? u"0"_s : PsychotropicGrade,
        InsuranceCategory != u"0"_s, InsuranceCategory, InsuredCategory, FeeClass);
}

// Lines

bool TfrmYF_MZDMCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    // True tells the caller that the key was dealt with here. In EditMode 0 nothing is, so no
    // lookup can open over a prescription that is only being viewed.
    if (EditMode == 0 || typed.isEmpty())
        return false;
    const QChar key = typed.at(0);
    const int c = DBGridEh1->Col();
    // These keys are swallowed because they still make a valid number: 1E3 would be read as 1000,
    // and -1 as a negative figure.
    if (c == cDoseUnit && (key == u'-' || key == u'E' || key == u'e'))
        return true;
    // Stands before the letter and digit test, so the maker column gets its keys unfiltered.
    if (c == cMaker)
        return MakerKeyPress(key);
    if (!(key.isLetterOrNumber() || key == u' '))
        return false;
    if (c == cName) {
        // Narrowed anew at each start of a lookup, so a doctor or patient changed in the meantime
        // counts for the next drug.
        NarrowToGrades(IEdtYPMC, GradeFilter());
        BeginGridDrugLookup(IEdtYPMC, DBGridEh1, typed.trimmed());
        return true;
    }
    return PlaceUsageOrFrequency(c, IEdtYPYF, typed.trimmed());
}

// Takes the picked drug into the current line. The checks run from the picked row to the
// prescription's class to TakeChosenDrug, and DrugClass changes only after all have passed, so a
// refused drug cannot fix the class of an empty prescription.
void TfrmYF_MZDMCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
    // value() gives an empty string for a position the list does not have, so a short row does no
    // harm here.
    const QString rowClass = v.value(13).trimmed();
    // A drug of another class than the prescription's is not taken.
    if (!DrugClass.isEmpty() && DrugClass != rowClass) {
        DBGridEh1->SetCol(cName);
        return;
    }
    if (IEdtYPMC->text().isEmpty())
        return;
    if (!TakeChosenDrug(*QueryCFMX, v, UEdtCFH->text()))
        return;
    // The first accepted drug sets the class for the rest: after one of class 2, a drug of class 3
    // is turned away above.
    if (DrugClass.isEmpty())
        DrugClass = rowClass;
    // Written after TakeChosenDrug, so these two values stand whatever it put in the fields.
    // Positions 13, 18 and 19 depend on the column order of the lookup, to which DrugColumns in
    // the constructor contributes.
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(18));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(19));
    FinishChosenDrug(v, rowClass);
}

void TfrmYF_MZDMCFGJ::ApplyChosenMaker()
{
    // The maker is written only when there is a line to hold it; the lookup box is emptied and
    // hidden in either case, so an old choice cannot reach the next line.
    const QString maker = IEdtCJ->text();
    if (!maker.isEmpty() && QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"YPSCCJ"_s).SetAsString(maker);
    }
    IEdtCJ->ResultValues.clear();
    IEdtCJ->clear();
    IEdtCJ->hide();
}

QString TfrmYF_MZDMCFGJ::WholeLineUnits(
    const QString& dose, const QString& factor, const QString& periods, const QString& times) const
{
    // The leading :: picks the free function at the top; without it this method would call itself
    // without end.
    return ::WholeLineUnits(dose, factor, periods, times);
}

QString TfrmYF_MZDMCFGJ::TotalQuantityName() const
{
    return u"药品总量"_s;
}

void TfrmYF_MZDMCFGJ::EnterInLine(int c)
{
    EnterInNarcoticLine(c, cName, cDose, cEmptiesBatch);
}

bool TfrmYF_MZDMCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    // A line still being edited is posted first, so that the check below reads what was typed
    // last.
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    // For each line the lambda returns a message and the column to go to; an empty message means
    // the line passes. The tests run from the name to the quantities to the grades, so the last
    // one can rely on a name and a total.
    return CheckEachLine(*QueryCFMX, DBGridEh1, [this]() -> std::pair<QString, int> {
        const QString name = QueryCFMX->FieldByName(u"YPMC00"_s).AsString().trimmed();
        const QString total = QueryCFMX->FieldByName(u"YPZSL0"_s).AsString().trimmed();
        if (name.isEmpty())
            return {u"药品名称不能为空!"_s, cName};
        if (QueryCFMX->FieldByName(u"CSL000"_s).AsString().trimmed().isEmpty())
            return {u"数量不能为空!"_s, cDose};
        // Text that is no number converts to 0 and is refused here too.
        if (total.isEmpty() || total.toDouble() == 0)
            return {u"数量不能为0或者空!"_s, cTotal};
        // 999999999 passes and 1000000000 does not.
        if (total.toDouble() > 999999999)
            return {u"数量超过有效范围[0..999999999]!"_s, cTotal};
        // What the line gives out, in dose units.
        return {ControlledLineFault(name, FixedValue(total), GradeFilter()), cTotal};
    });
}

// New, save, delete

void TfrmYF_MZDMCFGJ::TBtnAddClick()
{
    if (!PatientGiven(RegistrationNo, u"请输入挂号号."_s, UEdtGHH))
        return;
    // Entry starts only with a registration given. Disease, class and lines are then emptied
    // before the first line is appended, since a DrugClass left over would turn away drugs of
    // another class.
    StartEntry();
    stCFJE->clear();
    IEdtBZ->ResultValues.clear();
    LoadedDisease_.clear();
    DrugClass.clear();
    ClearLines();
    IEdtBZ->setFocus();
    QueryCFMX->Append();
}

TPricedHeader TfrmYF_MZDMCFGJ::HeaderRow(const Currency& total)
{
    // Values holds what is written for a new and for an edited prescription, InsertOnly what is
    // written for a new one alone. An edit therefore leaves CFXZ00 as it was: one stored as '2'
    // does not become '1'.
    TPricedHeader header {
        .Values = {{u"CFLSH0"_s, CurrentNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"YPDLBH"_s, DrugClass},
            {u"GHID00"_s, RegistrationId}, {u"GHH000"_s, RegistrationNo}, {u"BRID00"_s, PatientId},
            {u"BRXM00"_s, stXM->text()}, {u"XB0000"_s, SexCodeOf(stXB)}, {u"CSRQ00"_s, BirthDate},
            {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()}, {u"SSKS00"_s, ChosenDoctorDept()},
            {u"BZID00"_s, ChosenDisease()}, {u"BZMC00"_s, IEdtBZ->text()}, {u"BRDZ00"_s, EdtDZ->text()},
            {u"GHKS00"_s, RegistrationDept}, {u"ZYTS00"_s, u"1"_s}, {u"CZY000"_s, CurOperatorNo},
            {u"CFZJE0"_s, FixedText(total)}},
        .InsertOnly = {{u"CFXZ00"_s, u"1"_s}}};
    // The identity number typed goes to the patient with the header.
    header.PatientId = PatientId;
    header.IdentityNumber = EdtZJLXBH->text().trimmed();
    return header;
}

void TfrmYF_MZDMCFGJ::Saved(const Currency& total)
{
    SetEditMode(0);
    stCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
    // Header and lines are read back by number, so the window shows what was stored and not what
    // was typed.
    OpenPrescriptionHeader(UEdtCFH->text());
    OpenPrescriptionLines(UEdtCFH->text());
    FocusRegistration();
}

void TfrmYF_MZDMCFGJ::Deleted()
{
    stCFJE->clear();
}

// Keys

bool TfrmYF_MZDMCFGJ::EnterInHeader(QWidget* focus)
{
    // The base gets the first say. After it Enter goes from disease to doctor, identity number,
    // address and then the drug name cell; false means that the focus is in none of these boxes.
    if (TRegisteredPricingForm::EnterInHeader(focus))
        return true;
    if (focus == IEdtBZ)
        IEdtYS->setFocus();
    else if (focus == IEdtYS)
        EdtZJLXBH->setFocus();
    else if (focus == EdtZJLXBH)
        EdtDZ->setFocus();
    else if (focus == EdtDZ)
        FocusLine(cName);
    else
        return false;
    return true;
}

void TfrmYF_MZDMCFGJ::EditLeft(QObject* watched)
{
    // Leaving the doctor box while only viewing must not run the doctor check.
    if (watched == IEdtYS && EditMode != 0)
        IEdtYSExit();
}
