/*
 * Prices outpatient prescriptions typed in at the pharmacy: a registration is looked up, a
 * prescription is started or reopened, its lines are filled from drug, usage and frequency
 * lookups, and it is saved together with diagnoses and the TCM fee. The form overrides steps of
 * TRegisteredPricingForm, which it builds on for the lines, the edit modes and the saving.
 * PrescriptionClass decides layout and arithmetic: class "2" is herbal and multiplies by the dose
 * count, while other classes leave the line total to the base. Panel3 holds its own copy of the
 * registration, so HandRegistrationToPanel has to run before diagnoses are opened, checked or
 * written.
 */
#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFGJ_Diagnoses.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UserMaskEdit.h"
#include "uDLLDM.h"
#include "uFieldCaptions.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uSexField.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZCFGJ = RegisterForm<TfrmYF_MZCFGJ>();

} // namespace

TfrmYF_MZCFGJ::TfrmYF_MZCFGJ(QWidget* parent)
    : TRegisteredPricingForm(parent, u"门诊处方划价"_s, {.InsertKeyAddsLine = true})
{
    RadioGroup1 = ClassRadioGroup(Panel2, RBtnXY, RBtnCY, RBtnZY);
    static_cast<QHBoxLayout*>(Panel2->layout())->addWidget(RadioGroup1);

    auto* header = new QGridLayout(Panel1);
    UEdtGHH = new TUserMaskEdit(Panel1, u"UEdtGHH"_s);
    EdtXM = ReadOnlyEdit(Panel1, u"EdtXM"_s);
    EdtXB = ReadOnlyEdit(Panel1, u"EdtXB"_s);
    EdtNL = ReadOnlyEdit(Panel1, u"EdtNL"_s);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetDoctorLookup(IEdtYS);
    EdtKS = ReadOnlyEdit(Panel1, u"EdtKS"_s);
    EdtCFJE = ReadOnlyEdit(Panel1, u"EdtCFJE"_s);
    UEdtBLH = new TUserMaskEdit(Panel1, u"UEdtBLH"_s);
    MakeCountInputs(Panel1, u"贴数"_s, {u"LBTS"_s, u"UEdtTS"_s, u"UpDown1"_s}, 1, LBTS, UEdtTS, UpDown1);
    MakeCountInputs(Panel1, u"代煎数"_s, {u"LBDJS"_s, u"UEdtDJS"_s, u"UpDown2"_s}, 0, LBDJS, UEdtDJS, UpDown2);
    ckBoxFJF = SurchargeBox(Panel1);
    Label13 = Named<QLabel>(u"Label13"_s, u"整剂\r\n用法"_s, Panel1);
    IEditZJYF = new TInputEditBDE(Panel1, u"IEditZJYF"_s);
    SetSpelledLookup(IEditZJYF, u"VW_BM_YPZJYF"_s, {u"ZJYFMC"_s, u"用法名称"_s, 100}, {u"YFID00"_s, u"用法编号"_s, 60},
        {u"拼音首码"_s, u"五笔首码"_s});
    Label14 = Named<QLabel>(u"Label14"_s, u"频次"_s, Panel1);
    IEditPC = new TInputEditBDE(Panel1, u"IEditPC"_s);
    SetSpelledLookup(IEditPC, u"VW_BM_PC0000"_s, {u"PCMC00"_s, u"频次名称"_s, 80}, {u"PCID00"_s, u"编号"_s, 40},
        {u"拼音"_s, u"五笔"_s}, {{u"SM0000"_s, u"说明"_s, 100}});
    lbl_zybzlz = Named<QLabel>(u"lbl_zybzlz"_s, u"中医辨证论治"_s, Panel1);
    EComboZYBZLZ = new TExpandComboBox(Panel1, u"EComboZYBZLZ"_s);
    EComboZYBZLZ->setToolTip(u"中医辩证论治一次挂号只收取一次"_s);
    KeepRoomFor(UEdtCFH, u"0000000000"_s);
    KeepRoomFor(UEdtGHH, u"MZ0000000000"_s);
    KeepRoomFor(UEdtBLH, u"BL00000000"_s);
    LayOutHeader(header, 16,
        {{u"处方号"_s, UEdtCFH}, {u"挂号号(&1)"_s, UEdtGHH}, {u"姓名"_s, EdtXM}, {u"性别"_s, EdtXB}, {u"年龄"_s, EdtNL},
            {u"医生"_s, IEdtYS}, {u"科室"_s, EdtKS}, {u"处方金额"_s, EdtCFJE}});
    // The case number and the herbal inputs on a line of their own: sharing the patient line's columns, the
    // widest of both lines would push the page past 1024.
    auto* herbalLine = new QHBoxLayout;
    herbalLine->addWidget(CaptionOf(UEdtBLH, u"病历号(&5)"_s));
    for (QWidget* w : QList<QWidget*> {UEdtBLH, LBTS, UEdtTS, UpDown1, LBDJS, UEdtDJS, UpDown2, ckBoxFJF, Label13,
             IEditZJYF, Label14, IEditPC, lbl_zybzlz, EComboZYBZLZ})
        herbalLine->addWidget(w);
    herbalLine->addStretch(1);
    header->addLayout(herbalLine, 1, 0, 1, 16);

    Panel3 = new TMZCFGJDiagnoses(pnlBaseFormContainer);
    Panel3->SetTcmFeeControls(EComboZYBZLZ, lbl_zybzlz);
    Panel3->FormCaption = windowTitle();
    RootLayout()->addWidget(Panel3);

    // The settings made here carry rules that later code relies on. The order of DrugColumns fixes
    // the positions ApplyChosenDrug reads from ResultValues, and the states in Unprocessed match
    // those of HeaderSql.
    BuildLines({.Fields = {u"CFLSH0"_s, u"YPNM00"_s, u"YPMC00"_s, u"YPGG00"_s, u"GJDJ00"_s, u"LSDJ00"_s, u"PFDJ00"_s,
                    u"CSL000"_s, u"ZHL000"_s, u"JLDW00"_s, u"ZFBL00"_s, u"YBLB00"_s, u"YPZSL0"_s, u"CFDW00"_s,
                    u"YPYFMC"_s, u"PCMC00"_s, u"YYSJ00"_s, u"YYSJDW"_s, u"ZJYFMC"_s, u"XMYFMC"_s},
        .DoseFields = true,
        .Unprocessed = u" and CFZT00 in ('0', '4')"_sql,
        .DrugTable = u"VW_YF_MZGJYPSRTS"_s,
        .DrugColumns = {u"YBLBMC"_s, u"ZFBL00"_s, u"YBLB00"_s, u"PCMC00"_s, u"ZQCD00"_s, u"ZQDW00"_s, u"CYL000"_s,
            u"JLDW00"_s, u"YPYFMC"_s, u"ZQCS00"_s, u"SPM000"_s},
        .ColumnAfterDrug = cDose,
        .QuantityName = u"药品总数量"_s,
        .QuantityColumn = cTotal});
    Panel3->LineGrid = DBGridEh1;
    // Passed on as a function, not as a column worked out once, because the class can change while
    // the form is open: herbal lines go from the usage to the total, others to the frequency.
    const auto afterUsage = [this] { return PrescriptionClass == u"2"_s ? int(cTotal) : int(cFreq); };
    AddUsageLookup(afterUsage);
    IEdtXMYF = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtXMYF"_s);
    SetSpelledLookup(IEdtXMYF, u"VW_BM_YPXMYF"_s, {u"XMYFMC"_s, u"用法名称"_s, 100}, {u"YFID00"_s, u"用法编码"_s, 60},
        {u"拼音首码"_s, u"五笔首码"_s});
    AddLineLookup(
        IEdtXMYF, [this] { IEdtXMYFExit(); }, afterUsage);
    AddFrequencyLookup();
    UEdtGHH->installEventFilter(this);
    UEdtTS->installEventFilter(this);
    UEdtDJS->installEventFilter(this);

    ConnectClassButtons(this, RBtnXY, RBtnCY, RBtnZY, [this](const QString& cls) { SetPrescriptionClass(cls); });
    connect(UEdtTS, &QLineEdit::textChanged, this, Guarded([this] { UEdtTSChange(); }));
}

TfrmYF_MZCFGJ::~TfrmYF_MZCFGJ() = default;

void TfrmYF_MZCFGJ::BuildLineGrid()
{
    AddDoseColumns();
    FinishLineGrid();
}

QString TfrmYF_MZCFGJ::ClassOfDepartment(const QString& name)
{
    return ClassOfDepartmentName(name);
}

// Puts the form in its browsing state before the class, surcharge item and diagnoses panel are set
// up. The panel starts disabled and is opened up by ShowEditMode; where diagnoses are not kept it
// also gives up its height.
void TfrmYF_MZCFGJ::FormShow()
{
    PrescriptionLoaded = false;
    LookupKind = 0;
    SetEditMode(0);
    PatientId.clear();
    SetPrescriptionClass(ClassOfDepartment(CurDeptName));
    SurchargeItem = ::ReadSurchargeItem();
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s)
        IEdtYS->QueryOption.FilterStr = u"ygxz00 like '%1%' "_sql;
    const bool diagnoses = DiagnosesKept();
    Panel3->setVisible(diagnoses);
    Panel3->setEnabled(false);
    if (!diagnoses)
        Panel3->setFixedHeight(0);
    if (GetSysParam(u"YS_XZZYBZLZ"_s, u"N"_s) == u"Y"_s)
        Panel3->FillTcmFeeCombo();
    UEdtGHH->setFocus();
}

void TfrmYF_MZCFGJ::SetPrescriptionClass(const QString& cls)
{
    PrescriptionClass = cls;
    ShowClassChoice(cls, RBtnXY, RBtnCY, RBtnZY, ckBoxFJF);
    ApplyClassLayout();
}

void TfrmYF_MZCFGJ::ApplyClassLayout()
{
    const bool herbal = PrescriptionClass == u"2"_s;
    for (QWidget* w :
        QList<QWidget*> {LBTS, UEdtTS, UpDown1, LBDJS, UEdtDJS, UpDown2, Label13, IEditZJYF, Label14, IEditPC})
        w->setVisible(herbal);
    const bool fee = herbal && GetSysParam(u"YS_XZZYBZLZ"_s, u"N"_s) == u"Y"_s;
    lbl_zybzlz->setVisible(fee);
    EComboZYBZLZ->setVisible(fee);
    if (!herbal) {
        lbl_zybzlz->setText(u"中医辨证论治"_s);
        // Setting the text fires UEdtTSChange if it differs. SetPrescriptionClass has stored the
        // new class by then, so RecalcHerbalLineQuantity returns at once.
        UEdtTS->setText(u"1"_s);
    }
    for (int c : {cFreq, cDuration, cDurationUnit})
        DBGridEh1->Column(c)->SetVisible(!herbal);
    TGridColumn* usage = DBGridEh1->Column(cUsage);
    // One grid column serves both usages: it shows XMYFMC for herbal lines and YPYFMC for the
    // rest. ApplyChosenDrug and DBGridEh1KeyPress make the same choice, so the three have to
    // change together.
    usage->SetFieldName(herbal ? u"XMYFMC"_s : u"YPYFMC"_s);
    usage->SetCaption(herbal ? u"细目用法"_s : u"用法"_s);
    DBGridEh1->ColumnsChanged();
}

void TfrmYF_MZCFGJ::ShowEditMode(bool browse)
{
    TRegisteredPricingForm::ShowEditMode(browse);
    for (QWidget* w : QList<QWidget*> {RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    UEdtTS->setEnabled(!browse);
    if (DiagnosesKept())
        Panel3->setEnabled(!browse);
    if (!RegistrationNo.isEmpty())
        Panel3->LoadTcmFeeState(RegistrationNo);
    if (!browse) {
        // A prescription opened for editing under format "3" whose entry source is not "1" keeps
        // its lines, doctor, usage, frequency and dose count locked. UEdtDJS is not in the list,
        // and EditStarted puts the cursor there when the grid is disabled.
        const bool lock = EditMode == 2 && PrescriptionLoaded && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"3"_s
            && LoadedEntrySource_ != u"1"_s;
        for (QWidget* w : QList<QWidget*> {IEditZJYF, IEdtYS, IEditPC, UEdtTS, DBGridEh1, UpDown1})
            w->setEnabled(!lock);
    }
}

// Diagnoses

bool TfrmYF_MZCFGJ::DiagnosesKept() const
{
    return GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"Y"_s;
}

// Copies the patient and registration into the panel. The number comes from the edit field and not
// from the member, so UEdtGHH has to be filled first; an empty RegistrationId becomes 0.
void TfrmYF_MZCFGJ::HandRegistrationToPanel()
{
    Panel3->RegistrationId = RegistrationId.toLongLong();
    Panel3->RegistrationNo = UEdtGHH->text().trimmed();
    Panel3->PatientId = PatientId;
    Panel3->RegistrationDept = RegistrationDept;
}

// Does nothing where diagnoses are not kept or no registration is known. With prepareRows the
// panel chooses the mode; without it mode "0" is used, as after a cancel or a delete.
void TfrmYF_MZCFGJ::OpenDiagnoses(bool prepareRows)
{
    if (!DiagnosesKept() || RegistrationId.isEmpty())
        return;
    HandRegistrationToPanel();
    Panel3->OpenDiagnoses(Panel3->RegistrationId, prepareRows ? Panel3->ChooseOpenMode() : u"0"_s);
}

// Patient look-up

Sql TfrmYF_MZCFGJ::RegistrationSql() const
{
    // The text ends in "and ", so a condition has to be appended before it can run. The left join
    // keeps registrations whose department has no entry.
    return u"select g.GHID00, g.GHH000, g.BRID00, g.XM0000, g.XB0000, g.FBBH00, g.CSRQ00, g.GHKS00, "
           u"b.BMMC00 GHKSMC, g.BRBLH0 from VW_YS_YXGH00 g left join BM_BMBM00 b on b.BMBH00 = g.GHKS00 "
           u"where g.GHLB00 <> -99999 and "_sql;
}

bool TfrmYF_MZCFGJ::FindsByCaseNumber(int kind) const
{
    return kind >= 2;
}

void TfrmYF_MZCFGJ::ShowRegistration(Query& row)
{
    UEdtBLH->setText(row.FieldByName(u"BRBLH0"_s).AsString());
    EdtXM->setText(row.FieldByName(u"XM0000"_s).AsString());
    ShowSex(EdtXB, row.FieldByName(u"XB0000"_s).AsString());
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"4"_s)
        EdtKS->setText(row.FieldByName(u"GHKSMC"_s).AsString());
    EdtNL->setText(GetAgeText(BirthDate));
    HandRegistrationToPanel();
}

void TfrmYF_MZCFGJ::ReadInsurance()
{
    Query q(u"select i.YBZXLB, i.YBBRLB, i.FBBH00 from BM_BRXXB0 b "
            u"join IC_YBBRLB i on i.YBLB00 = b.YBLB00 and i.FBBH00 = b.FBBH00 where b.BRID00 = :BRID00"_sql);
    q.ParamByName(u"BRID00"_s).SetAsString(PatientId);
    q.Open();
    TakeInsurance(q, u"YBZXLB"_s);
}

// Lists what can be taken up again: state '0', with an amount above zero, of this pharmacy and of
// the class now chosen. State '4', which HeaderSql also opens, is not included.
QStringList TfrmYF_MZCFGJ::UnprocessedPrescriptions()
{
    Query q(u"select CFLSH0 from YF_MZCF00 where GHH000 = :GHH000 and CFZT00 = '0' and CFZJE0 > 0 "
            u"and CFXZ00 = '0' and YPDLBH = :YPDLBH and YFBMBH = :YFBMBH and BRID00 is not null order by CFLSH0"_sql);
    q.ParamByName(u"GHH000"_s).SetAsString(RegistrationNo);
    q.ParamByName(u"YPDLBH"_s).SetAsString(PrescriptionClass);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.Open();
    QStringList numbers;
    for (q.First(); !q.Eof(); q.Next())
        numbers << q.FieldByName(u"CFLSH0"_s).AsString();
    return numbers;
}

void TfrmYF_MZCFGJ::OpenMaintenanceList()
{
    if (TBaseDLLForm* list = OpenMaintenanceWindow(u"TfrmYF_MZCFXG"_s)) {
        list->setProperty("LookupKind", LookupKind);
        QMetaObject::invokeMethod(list, "RunQuery");
        list->show();
    }
}

void TfrmYF_MZCFGJ::StartNewPrescription()
{
    Panel3->LoadTcmFeeState(RegistrationNo);
    TBtnAddClick();
}

// Fills the window from a stored prescription, ending early if the header cannot be opened or the
// entry is not accepted for this window. Registration fields and UEdtGHH are filled before
// HandRegistrationToPanel, and that runs before the diagnoses are opened.
void TfrmYF_MZCFGJ::OpenFoundPrescription(const QString& number)
{
    UEdtCFH->setText(number);
    if (!OpenPrescriptionHeader(number))
        return;
    const QString format = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    // Accepted are prescriptions with entry source "1", or any source under format "3". A source
    // of "2" under format "0" gives false and the message; under format "3" the same one is
    // accepted.
    if (!TakeOpenedPrescription(LoadedEntrySource_ == u"1"_s || format == u"3"_s, u"非药房输入的处方,药房不能修改."_s))
        return;
    IEdtYS->setText(QueryCF00->FieldByName(u"YSXM00"_s).AsString());
    if (format == u"4"_s)
        EdtKS->setText(
            FirstValue(u"select BMMC00 from VW_YF_CFKS where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, LoadedDoctorDept_));
    else
        EdtKS->setText(QueryCF00->FieldByName(u"BMMC00"_s).AsString());
    EdtCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    // For a class other than "2" this count does not last: SetPrescriptionClass below puts it back
    // to 1.
    UEdtTS->setText(QueryCF00->FieldByName(u"ZYTS00"_s).AsString());
    UEdtDJS->setText(QueryCF00->FieldByName(u"ZYDJS0"_s).AsString());
    const QString cls = QueryCF00->FieldByName(u"YPDLBH"_s).AsString();
    // Remembered so that EditStarted can bring the class back if the buttons were switched while
    // browsing.
    RememberedClass = KnownClass(cls);
    SetPrescriptionClass(RememberedClass);
    UEdtGHH->setText(QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed());
    PatientId = QueryCF00->FieldByName(u"BRID00"_s).AsString();
    RegistrationDept = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
    RegistrationId = QueryCF00->FieldByName(u"GHID00"_s).AsString();
    RegistrationNo = QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed();
    EdtXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
    ShowSex(EdtXB, QueryCF00->FieldByName(u"XB0000"_s).AsString());
    BirthDate = QueryCF00->FieldByName(u"CSRQ00"_s).AsString();
    EdtNL->setText(GetAgeText(BirthDate));
    HandRegistrationToPanel();
    Panel3->LoadTcmFeeState(RegistrationNo);
    OpenDiagnoses(true);
}

// Opens states '0' and '4' of this pharmacy. Unless the format is "3", entries with a source other
// than '1' are filtered out, so such a number finds no header at all.
Sql TfrmYF_MZCFGJ::HeaderSql() const
{
    Sql sql = u"select c.CFZJE0, c.YSGZH0, c.SSKS00, c.YSXM00, c.GHKS00, k.BMMC00, c.ZYTS00, c.ZYDJS0, c.GHID00, "
              u"c.GHH000, c.BRID00, c.BRXM00, c.XB0000, c.CSRQ00, c.YPDLBH, c.CFSRBZ "
              u"from YF_MZCF00 c left join VW_YF_YPCKFX k on k.BMBH00 = c.GHKS00 "
              u"where c.CFZT00 in ('0', '4') and c.CFXZ00 = '0' and c.YFBMBH = :YFBMBH and c.BRID00 is not null "
              u"and c.CFLSH0 = :CFLSH0"_sql;
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s)
        sql += u" and c.CFSRBZ = '1'"_sql;
    return sql;
}

void TfrmYF_MZCFGJ::HeaderOpened()
{
    PrescriptionLoaded = true;
    LoadedEntrySource_ = QueryCF00->FieldByName(u"CFSRBZ"_s).AsString();
}

void TfrmYF_MZCFGJ::UEdtCFHKeyDown()
{
    if (!OpenTypedPrescription(IEdtYS))
        return;
    const QString format = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    if (LoadedEntrySource_ != u"1"_s && format != u"3"_s) {
        ShowWarning(u"非药房输入的处方,药房不能修改."_s);
        return;
    }
    OpenFoundPrescription(UEdtCFH->text().trimmed());
    UEdtBLH->setText(FirstValue(u"select BRBLH0 from BM_BRXXB0 where BRID00 = :BRID00"_sql, u"BRID00"_s, PatientId));
    // The header query brings neither usage nor frequency of the whole prescription, so both
    // fields are filled from the first line.
    if (QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        QueryCFMX->First();
        IEditZJYF->setText(QueryCFMX->FieldByName(u"ZJYFMC"_s).AsString());
        IEditPC->setText(QueryCFMX->FieldByName(u"PCMC00"_s).AsString());
    }
}

// Lines

bool TfrmYF_MZCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    // False means the key was not taken for a lookup: none is started while browsing or for keys
    // other than letters, digits and the space.
    if (EditMode == 0 || typed.isEmpty() || !(typed.at(0).isLetterOrNumber() || typed.at(0) == u' '))
        return false;
    const int c = DBGridEh1->Col();
    if (c == cName) {
        Sql filter;
        QVariantMap params;
        // Category "0" searches the general view, other categories the one filtered by insurance.
        // Each part of the filter ends in AND, so that a further condition can follow it. With
        // category "0", class "1" and XT_XYCYTCF "N" the text is "1=1 AND LBBH00=:LBBH00 AND ".
        if (InsuranceCategory != u"0"_s) {
            IEdtYPMC->QueryOption.TableName = u"VW_YF_MZGJYBYPSRTS"_s;
            filter = u"YBZXLB=:YBZXLB AND FBBH00=:FBBH00 AND YBBRLB=:YBBRLB AND "_sql;
            params = {{u"YBZXLB"_s, InsuranceCategory}, {u"FBBH00"_s, FeeClass}, {u"YBBRLB"_s, InsuredCategory}};
        } else {
            IEdtYPMC->QueryOption.TableName = u"VW_YF_MZGJYPSRTS"_s;
            filter = u"1=1 AND "_sql;
        }
        if (QueryFirstValue(u"select value0 from xt_xtcs00 where name00='XT_XYCYTCF'"_sql) == u"N"_s) {
            filter += u"LBBH00=:LBBH00 AND "_sql;
            params.insert(u"LBBH00"_s, PrescriptionClass);
        }
        IEdtYPMC->QueryOption.FilterStr = filter;
        IEdtYPMC->QueryOption.FilterParams = params;
        BeginGridDrugLookup(IEdtYPMC, DBGridEh1, typed);
        return true;
    }
    return PlaceUsageOrFrequency(c, PrescriptionClass == u"2"_s ? IEdtXMYF : IEdtYPYF, typed);
}

void TfrmYF_MZCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
    const QString rowClass = v.value(13);
    // Tested before the line is written, so a drug of another class leaves the line's fields as
    // they were.
    if (!TakeDrugClass(PrescriptionClass, rowClass)) {
        ShowWarning(u"不同类别的药品不能开在同一张处方上!"_s);
        DBGridEh1->SetCol(cName);
        return;
    }
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    const bool herbal = PrescriptionClass == u"2"_s;
    // The positions follow DrugColumns in the constructor, whose first entry lies at 15: PCMC00 is
    // 18, CYL000 21, YPYFMC 23 and SPM000 25. Adding a column in the middle of that list shifts
    // the ones behind it.
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(25));
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(v.value(21));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(22));
    QueryCFMX->FieldByName(herbal ? u"XMYFMC"_s : u"YPYFMC"_s).SetAsString(v.value(23));
    QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(v.value(18));
    QueryCFMX->FieldByName(u"YYSJ00"_s).SetAsString(v.value(19));
    // Display form of the duration: 3 and 天 become "*3天".
    QueryCFMX->FieldByName(u"YYSJDW"_s).SetAsString(u"*"_s + v.value(19) + v.value(20));
    QueryCFMX->FieldByName(u"ZQCS00"_s).SetAsString(v.value(24));
    FinishChosenDrug(v, rowClass);
}

// Divides the dose by the factor, multiplies by periods and times, and passes the result through
// RoundedUpQuantity. A dose of 15 with factor 10 over 7 periods, once each, gives 15 / 10 * 7 * 1
// = 10.5 before rounding. A blank, zero or negative factor returns an empty text instead of
// dividing.
QString TfrmYF_MZCFGJ::WholeLineUnits(
    const QString& dose, const QString& factor, const QString& periods, const QString& times) const
{
    const double f = factor.trimmed().toDouble();
    if (f <= 0)
        return {};
    return RoundedUpQuantity(dose.trimmed().toDouble() / f * periods.trimmed().toDouble() * times.trimmed().toDouble());
}

QString TfrmYF_MZCFGJ::LineTotal(const QString& dose) const
{
    // A herbal line's periods are the prescription's doses.
    if (PrescriptionClass == u"2"_s)
        return WholeLineUnits(dose, QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), UEdtTS->text(), u"1"_s);
    return TRegisteredPricingForm::LineTotal(dose);
}

QString TfrmYF_MZCFGJ::TotalQuantityName() const
{
    return u"药品总数量"_s;
}

void TfrmYF_MZCFGJ::IEdtXMYFExit()
{
    TakeChosenUsage(IEdtXMYF, u"XMYFMC"_s);
}

// Works out the current herbal line's total through HerbalLineTotal and posts it with the new
// amount. It leaves the line alone for other classes, for a read-only total column and for a dose
// or factor that is not above zero.
void TfrmYF_MZCFGJ::RecalcHerbalLineQuantity()
{
    if (PrescriptionClass != u"2"_s || DBGridEh1->Column(cTotal)->ReadOnly)
        return;
    const double dose = QueryCFMX->FieldByName(u"CSL000"_s).AsFloat();
    const double factor = QueryCFMX->FieldByName(u"ZHL000"_s).AsFloat();
    const QString doses = UEdtTS->text().trimmed();
    if (dose <= 0 || factor <= 0 || doses.toDouble() < 0)
        return;
    QString total;
    try {
        total = HerbalLineTotal({QueryCFMX->FieldByName(u"YPNM00"_s).AsString(),
            QueryCFMX->FieldByName(u"CSL000"_s).AsString(), QueryCFMX->FieldByName(u"ZHL000"_s).AsString(),
            QueryCFMX->FieldByName(u"PCID00"_s).AsString(), doses, PatientId, RegistrationId});
    } catch (const DbError& e) {
        // A lost connection is passed up; any other database error is shown and the total becomes
        // 0, so the old quantity does not stay beside a new dose count.
        if (IsConnectionLost(e))
            throw;
        total = u"0"_s;
        ShowWarning(e.ErrorText());
    }
    if (total.isEmpty())
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
    QueryCFMX->Post();
}

void TfrmYF_MZCFGJ::UEdtTSChange()
{
    RecountForDoseCount(UEdtTS, *QueryCFMX, DBGridEh1, [this] { RecalcHerbalLineQuantity(); });
}

// Sets the way Enter takes through a line. Lines that are not herbal pass name, dose, usage,
// frequency, duration and total; herbal lines go from usage straight to the total because the
// columns between are hidden. YF_SFJBSR "Y" jumps from the name to the total.
void TfrmYF_MZCFGJ::EnterInLine(int c)
{
    const bool herbal = PrescriptionClass == u"2"_s;
    switch (c) {
    case cName:
        DBGridEh1->SetCol(GetUserParam(u"YF_SFJBSR"_s, u"N"_s) == u"Y"_s ? cTotal : cDose);
        return;
    case cDose:
        DBGridEh1->SetCol(cUsage);
        return;
    case cUsage:
        DBGridEh1->SetCol(herbal ? cTotal : cFreq);
        return;
    case cFreq:
        DBGridEh1->SetCol(cDuration);
        return;
    case cDuration:
        DBGridEh1->SetCol(cTotal);
        return;
    case cTotal:
        if (StockAllowsNextLine(
                *QueryCFMX, DBGridEh1, FixedValue(QueryCFMX->FieldByName(u"YPZSL0"_s).AsString()), cTotal))
            GoToNextLine();
        return;
    default:
        NextColumnOrLine(c, cDurationUnit);
    }
}

// Checks the header counts, then each line, then repeated drugs, and returns at the first fault
// that blocks. For herbal prescriptions it also writes: line totals, usage and frequency are
// brought up to date on the way.
bool TfrmYF_MZCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    if (!HerbalDoseCountGiven(PrescriptionClass, UEdtTS))
        return false;
    const QString decoctions = UEdtDJS->text().trimmed();
    // The decoction count must be a whole number not above the dose count: with 7 doses, 8 is
    // refused as too many and 3.0 for its point.
    if (!TypedNumberFault(decoctions, u"代煎数"_s, true).isEmpty() || decoctions.contains(u'.')
        || decoctions.toDouble() > UEdtTS->text().trimmed().toDouble()) {
        ShowWarning(u"无效代煎数!"_s);
        UEdtDJS->setFocus();
        return false;
    }
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    const bool herbal = PrescriptionClass == u"2"_s;
    QStringList drugs;
    const bool linesFine = CheckEachLine(*QueryCFMX, DBGridEh1, [&]() -> std::pair<QString, int> {
        const QString name = QueryCFMX->FieldByName(u"YPMC00"_s).AsString().trimmed();
        const QString total = QueryCFMX->FieldByName(u"YPZSL0"_s).AsString().trimmed();
        if (const QString fault = LineEntryFault(name, total, u"药品总数量"_s); !fault.isEmpty())
            return {fault, name.isEmpty() ? cName : cTotal};
        if (!StockCoversLine(*QueryCFMX, FixedValue(total)))
            return {StockShortText(name), cTotal};
        if (herbal) {
            const QString dose = QueryCFMX->FieldByName(u"CSL000"_s).AsString().trimmed();
            if (dose.isEmpty())
                return {u"次数量不能为空!"_s, cDose};
            // The total is worked out again from the dose count as it stands now, and the result
            // replaces the quantity in the line.
            Query herbalQuery(u"Select SF_YS_LYLJS0(:YPNM00, :CSL000, :ZHL000, 1, :ZYTS00) YPZSL0 from dual"_sql);
            herbalQuery.ParamByName(u"YPNM00"_s).SetAsString(QueryCFMX->FieldByName(u"YPNM00"_s).AsString());
            herbalQuery.ParamByName(u"CSL000"_s).SetAsString(dose);
            herbalQuery.ParamByName(u"ZHL000"_s).SetAsString(QueryCFMX->FieldByName(u"ZHL000"_s).AsString());
            herbalQuery.ParamByName(u"ZYTS00"_s).SetAsString(UEdtTS->text().trimmed());
            herbalQuery.Open();
            const QString herbalTotal = herbalQuery.FieldByName(u"YPZSL0"_s).AsString();
            QueryCFMX->Edit();
            QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(herbalTotal);
            QueryCFMX->FieldByName(u"YPYFMC"_s).SetAsString(IEditZJYF->text());
            QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(IEditPC->text());
            CalcLineAmount();
            QueryCFMX->Post();
        }
        drugs << QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
        return {};
    });
    if (!linesFine)
        return false;
    QString repeated;
    // FindDuplicateText returns false when it has found a repetition, and names it in repeated. A
    // herbal prescription is refused for it; in other classes the message is only a warning and
    // the check still succeeds.
    if (!FindDuplicateText(drugs, repeated)) {
        QueryCFMX->Locate(u"YPNM00"_s, {repeated});
        ShowWarning(u"药品\""_s + QueryCFMX->FieldByName(u"YPMC00"_s).AsString() + u"\"重复输入!"_s);
        if (herbal)
            return false;
    }
    return true;
}

// New, edit, save, delete

void TfrmYF_MZCFGJ::InsertSurchargeLine()
{
    // Fills the blank line TBtnAddClick has appended, then appends another, so that entry goes on
    // below the surcharge.
    FillSurchargeLine(*QueryCFMX, SurchargeItem, CurrentNo);
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(SurchargeItem.Unit);
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(u"1"_s);
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(u"7"_s);
    QueryCFMX->FieldByName(u"YPDLBH"_s).SetAsString(u"2"_s);
    CalcLineTotal();
    QueryCFMX->Append();
    DBGridEh1->SetCol(cName);
}

// Classes "2" and "1" each have their own parameter, and any value but "N" turns the check on.
// Other classes are not checked.
bool TfrmYF_MZCFGJ::LimitsChecked() const
{
    return (PrescriptionClass == u"2"_s && GetSysParam(u"YF_ZYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s)
        || (PrescriptionClass == u"1"_s && GetSysParam(u"YF_CYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s);
}

void TfrmYF_MZCFGJ::TBtnAddClick()
{
    if (!PatientGiven(PatientId, u"请输入挂号号."_s, UEdtGHH))
        return;
    // Where diagnoses are kept, the limits wait until ReadyToWrite, when the diagnoses have been
    // entered; without them the limits are tested before entry begins.
    if (GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"N"_s && LimitsChecked() && !PrescribingLimitsAllow())
        return;
    StartEntry();
    EdtCFJE->clear();
    UEdtDJS->setText(u"0"_s);
    RememberedClass = PrescriptionClass;
    ClearLines();
    QueryCFMX->Append();
    IEdtYS->setFocus();
    OpenDiagnoses(true);
    if (SurchargeLineWanted(PrescriptionClass, ckBoxFJF))
        InsertSurchargeLine();
}

void TfrmYF_MZCFGJ::EditStarted()
{
    OpenDiagnoses(true);
    SetPrescriptionClass(KnownClass(RememberedClass));
    if (DBGridEh1->isEnabled())
        FocusLine(cName);
    else
        UEdtDJS->setFocus();
}

void TfrmYF_MZCFGJ::TBtnCancelClick()
{
    QueryCFMX->CancelUpdates();
    ClearLines();
    OpenDiagnoses(false);
    SetEditMode(0);
    PrescriptionLoaded = false;
}

QString TfrmYF_MZCFGJ::LimitsClassFlag() const
{
    return PrescriptionClass == u"2"_s ? u"Y"_s : PrescriptionClass == u"1"_s ? u"YN"_s : u"N"_s;
}

// Turns the answer of CheckPrescribingLimits into yes or no. "N" refuses, an answer without ASK
// allows, and an ASK answer names the parameter that decides how strict the question is; if it
// names neither known parameter, it allows.
bool TfrmYF_MZCFGJ::PrescribingLimitsAllow()
{
    const TPrescribingLimits limits = CheckPrescribingLimits(PatientId, RegistrationId, LimitsClassFlag());
    QString message = limits.Message;
    if (limits.Answer == u"N"_s) {
        ShowWarning(message);
        return false;
    }
    if (!limits.Answer.contains(u"ASK"_s))
        return true;
    QString key;
    if (limits.Answer.contains(u"YF_ZYCFKJSBXTXZYZHZD"_s))
        key = u"YF_ZYCFKJSBXTXZYZHZD"_s;
    else if (limits.Answer.contains(u"YF_CYCFKJSBXTXZYZHZD"_s))
        key = u"YF_CYCFKJSBXTXZYZHZD"_s;
    else
        return true;
    const bool binding = GetSysParam(key, u"N"_s) == u"Y"_s;
    // Where diagnoses are not kept there is no panel to enter the missing one in, so the question
    // becomes a refusal.
    if (GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"N"_s) {
        ShowWarning(message);
        return false;
    }
    if (binding)
        message += u"\r\n  选择否将不能完成处方开具."_s;
    // Answering yes returns false, because the operator first goes to enter the diagnosis.
    // Answering no returns false as well if the parameter is "Y"; with any other value it returns
    // true and the prescription goes on.
    if (ConfirmYesNo(message, 3)) {
        // The operator goes to enter the TCM diagnosis first.
        QWidget* tcm = Panel3->DbGridEhZyzd;
        if (Panel3->isVisible() && Panel3->isEnabled() && tcm && tcm->isVisible() && tcm->isEnabled()) {
            tcm->setFocus();
            Panel3->DbGridEhZyzd->SetCol(0);
        }
        return false;
    }
    return !binding;
}

TPricedHeader TfrmYF_MZCFGJ::HeaderRow(const Currency& total)
{
    // Only herbal prescriptions store the typed counts; the others are written with 1 dose and 0
    // decoctions, whatever the hidden fields hold.
    const bool herbal = PrescriptionClass == u"2"_s;
    return {.Values = {{u"CFLSH0"_s, CurrentNo.trimmed()}, {u"YFBMBH"_s, PharmacyDeptNo},
                {u"YPDLBH"_s, PrescriptionClass}, {u"GHID00"_s, RegistrationId}, {u"GHH000"_s, RegistrationNo},
                {u"BRID00"_s, PatientId}, {u"BRXM00"_s, EdtXM->text()}, {u"XB0000"_s, SexCodeOf(EdtXB)},
                {u"CSRQ00"_s, BirthDate}, {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()},
                {u"SSKS00"_s, ChosenDoctorDept()}, {u"ZYTS00"_s, herbal ? UEdtTS->text().trimmed() : u"1"_s},
                {u"ZYDJS0"_s, herbal ? UEdtDJS->text().trimmed() : u"0"_s}, {u"CZY000"_s, CurOperatorNo},
                {u"CFZJE0"_s, FixedText(total)}},
        .InsertOnly = {{u"GHKS00"_s, RegistrationDept}}};
}

// Save and delete

bool TfrmYF_MZCFGJ::ReadyToWrite()
{
    if (!DiagnosesKept())
        return true;
    HandRegistrationToPanel();
    if (!Panel3->CheckDiagnosesBeforeSave())
        return false;
    // Asked before the save's transaction, so that no row stays locked while the question waits.
    return !LimitsChecked() || PrescribingLimitsAllow();
}

TPricingRefusal TfrmYF_MZCFGJ::WriteBeforeHeader()
{
    if (DiagnosesKept()) {
        if (TPricingRefusal refused = Panel3->WriteDiagnoses(); refused.Refused())
            return refused;
        // Checked again with the diagnoses written: a limit that refuses now stops the save.
        if (LimitsChecked()) {
            const TPrescribingLimits limits = CheckPrescribingLimits(PatientId, RegistrationId, LimitsClassFlag());
            // Only a plain "N" counts at this point; answers with ASK were settled by
            // ReadyToWrite.
            if (limits.Answer == u"N"_s)
                return {TPricingRefusal::Warning, limits.Message, {}};
        }
    }
    // The state is read again because another workstation may have processed the prescription
    // since it was opened. The refused states leave out '0' and '4', the two HeaderSql opens.
    if (EditMode == 2) {
        const QString state
            = FirstValue(u"SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, CurrentNo);
        // A voided prescription is as finished as a charged one.
        if (QStringList {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s}.contains(state))
            return {TPricingRefusal::Warning, u"处方已处理,无法修改!"_s, {}};
    }
    return {};
}

TPricingRefusal TfrmYF_MZCFGJ::WriteAfterLines()
{
    // The check comes before the fee order, so a refusal returns with that order unsaved.
    const TCheckRefusal check = AfterPricingCheck(RegistrationId, GetSysParam(u"YF_SFZDZD"_s, u"N"_s) == u"Y"_s);
    if (check.Refused)
        return {TPricingRefusal::Error, u"错误"_s, check.Detail};
    HandRegistrationToPanel();
    return Panel3->SaveTcmFeeOrder(ChosenDoctorNo());
}

// Reopens the saved prescription and returns to browsing. HeaderOpened sets PrescriptionLoaded for
// an opened header, so ShowSavedTotal, which clears it, has to come afterwards.
void TfrmYF_MZCFGJ::Saved(const Currency& total)
{
    Panel3->ChargeTcmFeeAfterSave();
    for (QWidget* w : QList<QWidget*> {IEditZJYF, IEditPC, UEdtTS, DBGridEh1})
        w->setEnabled(true);
    OpenPrescriptionLines(CurrentNo);
    OpenPrescriptionHeader(CurrentNo);
    SetEditMode(0);
    ShowSavedTotal(total);
    FocusRegistration();
}

void TfrmYF_MZCFGJ::SaveFailed(const Currency& total)
{
    ShowSavedTotal(total);
}

// Shared by Saved and SaveFailed, so the amount is shown after a failed save too, and
// PrescriptionLoaded is cleared in both cases.
void TfrmYF_MZCFGJ::ShowSavedTotal(const Currency& total)
{
    EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
    PrescriptionLoaded = false;
}

TPricingRefusal TfrmYF_MZCFGJ::DeleteMore()
{
    return Panel3->CancelTcmFeeOrder();
}

void TfrmYF_MZCFGJ::Deleted()
{
    EdtCFJE->clear();
    EdtKS->clear();
    Panel3->LoadTcmFeeState(RegistrationNo);
    OpenDiagnoses(false);
}

// Keys

void TfrmYF_MZCFGJ::FocusDiagnosesOrLines()
{
    if (Panel3->isVisible() && Panel3->isEnabled()) {
        Panel3->DbgridEhXyzd->setFocus();
        Panel3->DbgridEhXyzd->SetCol(1);
        return;
    }
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(cName);
}

// The base class gets the key first. Herbal prescriptions then pass doctor, usage, frequency, dose
// count and decoction count, then the fee box if it can be used, before the diagnoses or lines;
// other classes go there straight from the doctor. False means the field is not on this route.
bool TfrmYF_MZCFGJ::EnterInHeader(QWidget* focus)
{
    if (TRegisteredPricingForm::EnterInHeader(focus))
        return true;
    if (focus == IEdtYS) {
        // The sixth value of the doctor lookup is taken as the department. With fewer values the
        // department already set is kept.
        if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s && IEdtYS->ResultValues.size() > 5) {
            RegistrationDept = IEdtYS->ResultValues.value(5);
            EdtKS->setText(
                FirstValue(u"select BMMC00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, RegistrationDept));
        }
        if (PrescriptionClass == u"2"_s && UEdtTS->isVisible())
            IEditZJYF->setFocus();
        else
            FocusDiagnosesOrLines();
    } else if (focus == IEditZJYF)
        IEditPC->setFocus();
    else if (focus == IEditPC) {
        UEdtTS->setFocus();
        UEdtTS->selectAll();
    } else if (focus == UEdtTS)
        UEdtDJS->setFocus();
    else if (focus == UEdtDJS || focus == EComboZYBZLZ) {
        if (focus == UEdtDJS && EComboZYBZLZ->isVisible() && EComboZYBZLZ->isEnabled())
            EComboZYBZLZ->setFocus();
        else if (DBGridEh1->isEnabled())
            FocusDiagnosesOrLines();
    } else
        return false;
    return true;
}

// Checks a count when its field is left, but not while browsing or while the field is hidden. For
// the decoction count it only warns and selects the text. toInt gives 0 for text that is no
// number, so such input passes here and is left to ValidatePrescriptionLines.
void TfrmYF_MZCFGJ::EditLeft(QObject* watched)
{
    if (watched == UEdtTS && UEdtTS->isVisible() && EditMode != 0)
        CheckHerbalDoseCount(UEdtTS);
    else if (watched == UEdtDJS && UEdtDJS->isVisible() && EditMode != 0) {
        if (UEdtDJS->text().trimmed().isEmpty()) {
            ShowWarning(u"代煎数不能为空!"_s);
            UEdtDJS->selectAll();
        } else if (UEdtDJS->text().trimmed().toInt() < 0) {
            ShowWarning(u"代煎数必须为大于等于0的整数!"_s);
            UEdtDJS->selectAll();
        }
    }
}
