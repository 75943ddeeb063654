#include "UnitYF_ZYDMCFGJ.h"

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
#include "uInpatientPricingGrid.h"
#include "uModuleGlobals.h"
#include "uSexField.h"
#include "ufrmMessage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYDMCFGJ = RegisterForm<TfrmYF_ZYDMCFGJ>();

} // namespace

TfrmYF_ZYDMCFGJ::TfrmYF_ZYDMCFGJ(QWidget* parent)
    : TInpatientPricingForm(parent, u"住院毒麻处方划价"_s, {.FilterButtons = true})
{
    auto* header = new QGridLayout(Panel1);
    UEdtZYH = Named<QLineEdit>(u"UEdtZYH"_s, Panel1);
    IEdtBZ = new TInputEditBDE(Panel1, u"IEdtBZ"_s);
    SetNarcoticDiseaseLookup(IEdtBZ);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetGradedDoctorLookup(IEdtYS);
    EdtDZ = Named<QLineEdit>(u"EdtDZ"_s, Panel1);
    stXM = NewValueLabel(Panel1, u"stXM"_s);
    stXB = NewValueLabel(Panel1, u"stXB"_s);
    stNL = NewValueLabel(Panel1, u"stNL"_s);
    stCFJE = NewValueLabel(Panel1, u"stCFJE"_s);
    KeepRoomFor(UEdtCFH, u"0000000000"_s);
    KeepRoomFor(UEdtZYH, u"ZY0000000000"_s);
    LayOutHeader(header, 12,
        {{u"处方号"_s, UEdtCFH}, {u"住院号(&1)"_s, UEdtZYH}, {u"姓名"_s, stXM}, {u"性别"_s, stXB}, {u"年龄"_s, stNL},
            {u"病症"_s, IEdtBZ}, {u"医生"_s, IEdtYS}, {u"患者地址"_s, EdtDZ}, {u"处方金额"_s, stCFJE}});
    PatientEditOnFailure = UEdtZYH;

    BuildLines(InpatientLines(
        {u"YPYFMC"_s, u"YPSCCJ"_s, u"YPSCPH"_s, u"KPHSS0"_s, u"HSKPPH"_s}, u"VW_YF_DMYPSRTS"_s, cQuantity, true));
    ECmbYF = Named<QComboBox>(u"ECmbYF"_s, DBGridEh1->viewport());
    ECmbYF->hide();
    {
        const std::unique_ptr<Query> usages = OpenNewQuery(u"select YPYFMC from VW_BM_YPYF00 order by YPYFMC"_sql, {});
        for (usages->First(); !usages->Eof(); usages->Next())
            ECmbYF->addItem(usages->FieldByName(u"YPYFMC"_s).AsString());
        ECmbYF->setCurrentIndex(ECmbYF->count() > 0 ? 0 : -1);
    }
    ECmbYF->installEventFilter(this);
    AddMakerLookup([this] { ApplyChosenMaker(); }, cBatch);
    for (QWidget* w : QList<QWidget*> {IEdtYS, IEdtBZ})
        w->installEventFilter(this);
}

TfrmYF_ZYDMCFGJ::~TfrmYF_ZYDMCFGJ() = default;

int& TfrmYF_ZYDMCFGJ::UnitPosition() const
{
    return NarcoticUnitPosition;
}

void TfrmYF_ZYDMCFGJ::BuildLineGrid()
{
    TDBGridEh* g = DBGridEh1;
    AddInpatientAmountColumns(g);
    AddLineColumn(g, u"YPYFMC"_s, u"用法"_s, 70, false);
    AddLineColumn(g, u"YPSCCJ"_s, u"生产厂家"_s, 100, false);
    AddLineColumn(g, u"YPSCPH"_s, u"生产批号"_s, 70, false);
    AddLineColumn(g, u"KPHSS0"_s, u"空瓶回收数"_s, 60, false);
    AddLineColumn(g, u"HSKPPH"_s, u"回收空瓶批号"_s, 70, false);
    FinishInpatientLineGrid(g, QueryCFMX, [this](const QString& t) { QueryCFMXCSL000SetText(t); });
    HandTypedTextToForm(
        g, u"KPHSS0"_s, [this](const QString& t) { QueryCFMXKPHSS0SetText(t); },
        QRegularExpression(u"[0-9]*\\.?[0-9]*"_s));
}

// Showing and modes

void TfrmYF_ZYDMCFGJ::FormShow()
{
    const QString kind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (kind != u"N"_s)
        setWindowTitle(u"住院"_s + kind + u"处方划价"_s);
    ShowPatientTyping({UEdtZYH});
}

void TfrmYF_ZYDMCFGJ::ShowEditMode(bool browse)
{
    if (UEdtZYH->isEnabled())
        UEdtZYH->setReadOnly(!browse);
    IEdtBZ->setEnabled(!browse);
    EdtDZ->setReadOnly(browse);
    if (browse)
        ECmbYF->hide();
}

void TfrmYF_ZYDMCFGJ::ShowPatient()
{
    stXM->setText(PatientName);
    ShowSex(stXB, PatientSex);
    stNL->setText(AgeText());
}

Sql TfrmYF_ZYDMCFGJ::InsuranceSql() const
{
    // A patient without an insurance class row keeps his address.
    return u"select A.BRJTDZ, B.YBZXLB as YBLB00, A.YBBRLB, A.FBBH00 from BM_BRXXB0 A "
           u"left join IC_YBBRLB B on A.YBLB00 = B.YBLB00 and B.FBBH00 = A.FBBH00 "
           u"where A.BRID00 = cast(:BRID00 as numeric)"_sql;
}

void TfrmYF_ZYDMCFGJ::InsuranceRead(Query& row)
{
    EdtDZ->setText(row.FieldByName(u"BRJTDZ"_s).AsString());
}

// Opening by number

Sql TfrmYF_ZYDMCFGJ::HeaderSql() const
{
    return u"select C.CFZJE0, C.YSGZH0, C.SSKS00, C.YSXM00, C.ZYTS00, C.ZYID00, C.ZYH000, C.BRID00, C.BRXM00, "
           u"C.XB0000, C.CSRQ00, C.YPDLBH, C.BZID00, C.BRDZ00, C.BZMC00, C.CFSRBZ from YF_ZYCF00 C "
           u"where C.CFZT00 = '0' and nvl(C.CFXZ00, '0') <> '0' and C.YFBMBH = :YFBMBH and C.CFLSH0 = :CFLSH0"_sql;
}

void TfrmYF_ZYDMCFGJ::HeaderOpened()
{
    LoadedDiagnosis_ = QueryCF00->FieldByName(u"BZID00"_s).AsString();
}

void TfrmYF_ZYDMCFGJ::UEdtCFHKeyDown()
{
    if (!OpenTypedPrescription(IEdtBZ))
        return;
    CurrentNo = UEdtCFH->text().trimmed();
    Query& h = *QueryCF00;
    DrugClass = h.FieldByName(u"YPDLBH"_s).AsString().trimmed();
    OpenPrescriptionLines(CurrentNo);
    ShowLoadedDoctor();
    IEdtBZ->setText(h.FieldByName(u"BZMC00"_s).AsString());
    IEdtBZ->ResultValues.clear();
    EdtDZ->setText(h.FieldByName(u"BRDZ00"_s).AsString());
    stCFJE->setText(QString::asprintf("%1.2f", h.FieldByName(u"CFZJE0"_s).AsFloat()));
    TakeHeaderPatient();
}

// The grades of the loaded prescription's doctor, so a modification is checked against them.
void TfrmYF_ZYDMCFGJ::ReadLoadedDoctorGrades()
{
    TakeGradesOf(
        *OpenNewQuery(u"select MZDJ00, DPDJ00, SJDJ00 from VW_YF_CFYS where YGBH00 = cast(:YGBH00 as numeric)"_sql,
            {{u"YGBH00"_s, LoadedDoctorNo_.isEmpty() ? u"-1"_s : LoadedDoctorNo_}}));
}

QString TfrmYF_ZYDMCFGJ::ChosenDiagnosis() const
{
    if (IEdtBZ->ResultValues.size() > 4)
        return IEdtBZ->ResultValues.value(4);
    return EditMode == 2 ? LoadedDiagnosis_ : QString();
}

// Grades

TGradeFilter TfrmYF_ZYDMCFGJ::GradeFilter() const
{
    // A grade that is no number counts as none.
    static const QRegularExpression number(u"^[0-9]+(\\.[0-9]+)?$"_s);
    return DoctorGradeFilter(NarcoticGrade, ToxicGrade,
        number.match(PsychotropicGrade).hasMatch() ? PsychotropicGrade : u"0"_s, Insured(), InsuranceCategory,
        InsuredCategory, FeeClass);
}

// Lines

Currency TfrmYF_ZYDMCFGJ::LineValue() const
{
    return FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString())
        * FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString());
}

bool TfrmYF_ZYDMCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    if (EditMode == 0 || typed.isEmpty())
        return false;
    const int c = DBGridEh1->Col();
    if (c == cUsage) {
        PlaceUsageCombo();
        return true;
    }
    if (c == cMaker)
        return MakerKeyPress(typed.at(0));
    return DrugOrQuantityKeyPress(typed, cName, cQuantity, [this] { NarrowToGrades(IEdtYPMC, GradeFilter()); });
}

void TfrmYF_ZYDMCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6 || IEdtYPMC->text().isEmpty())
        return;
    IEdtYPMC->ResultValues.clear();
    const QString rowClass = v.value(13).trimmed();
    // A drug of another class than the prescription's is not taken.
    if (!DrugClass.isEmpty() && DrugClass != rowClass) {
        DBGridEh1->SetCol(cName);
        return;
    }
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    if (DrugClass.isEmpty())
        DrugClass = rowClass;
    // A controlled drug is written under its full name, not the short trade name of the pick list.
    FinishChosenDrug(v, 0);
}

void TfrmYF_ZYDMCFGJ::ApplyChosenMaker()
{
    if (IEdtCJ->ResultValues.size() > 3 && QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"YPSCCJ"_s).SetAsString(IEdtCJ->text());
    }
    IEdtCJ->ResultValues.clear();
    IEdtCJ->clear();
    IEdtCJ->hide();
}

void TfrmYF_ZYDMCFGJ::PlaceUsageCombo()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QModelIndex cell = DBGridEh1->currentIndex();
    if (cell.isValid())
        ECmbYF->setGeometry(DBGridEh1->visualRect(cell));
    const int at = ECmbYF->findText(QueryCFMX->FieldByName(u"YPYFMC"_s).AsString());
    if (at >= 0)
        ECmbYF->setCurrentIndex(at);
    ECmbYF->show();
    ECmbYF->setFocus();
    ECmbYF->showPopup();
}

void TfrmYF_ZYDMCFGJ::ECmbYFExit()
{
    if (!ECmbYF->isVisible())
        return;
    ECmbYF->hidePopup();
    ECmbYF->hide();
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YPYFMC"_s).SetAsString(ECmbYF->currentText());
}

void TfrmYF_ZYDMCFGJ::QueryCFMXCSL000SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"数量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text.trimmed());
    CalcLineAmount();
}

void TfrmYF_ZYDMCFGJ::QueryCFMXKPHSS0SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"空瓶回收数"_s, true))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"KPHSS0"_s).SetAsString(text.trimmed());
}

void TfrmYF_ZYDMCFGJ::EnterInLine(int c)
{
    EnterInNarcoticLine(c, cName, cQuantity, cEmptiesBatch);
}

bool TfrmYF_ZYDMCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    // The doctor standing in the edit is the one checked, also when the edit was never left.
    TakeDoctorGrades();
    return CheckLineQuantities(
        cName, cQuantity, [this](const QString& name, const QString& quantity, QString&) -> std::pair<QString, int> {
            return {ControlledLineFault(name, FixedValue(quantity), GradeFilter()), cQuantity};
        });
}

// New, save, delete

void TfrmYF_ZYDMCFGJ::TBtnAddClick()
{
    if (!PatientGiven(InpatientNo, u"请输入住院号."_s, UEdtZYH))
        return;
    StartEntry();
    stCFJE->clear();
    IEdtBZ->ResultValues.clear();
    LoadedDiagnosis_.clear();
    DrugClass.clear();
    OpenPrescriptionLines(CurrentNo);
    IEdtBZ->setFocus();
    QueryCFMX->Append();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_ZYDMCFGJ::TBtnCancelClick()
{
    ECmbYF->hide();
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

bool TfrmYF_ZYDMCFGJ::SaveMayStart()
{
    // A usage still being chosen is written first.
    ECmbYFExit();
    return TInpatientPricingForm::SaveMayStart();
}

Currency TfrmYF_ZYDMCFGJ::PrescriptionTotal()
{
    return TotalOfLines(Currency::FromDouble(1));
}

TPricedHeader TfrmYF_ZYDMCFGJ::HeaderRow(const Currency& total)
{
    QVariantMap values = HeaderValues(total, DrugClass);
    values.insert(u"BZID00"_s, ChosenDiagnosis());
    values.insert(u"BZMC00"_s, IEdtBZ->text());
    values.insert(u"BRDZ00"_s, EdtDZ->text());
    values.insert(u"ZYTS00"_s, u"1"_s);
    return {.Values = values,
        .InsertOnly = {{u"CFXZ00"_s, u"1"_s}, {u"CH0000"_s, Bed}, {u"DQBQ00"_s, WardNo}, {u"DQKS00"_s, DeptNo}}};
}

void TfrmYF_ZYDMCFGJ::Saved(const Currency& total)
{
    SetEditMode(0);
    stCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
}

void TfrmYF_ZYDMCFGJ::Deleted()
{
    stCFJE->clear();
    IEdtBZ->clear();
}

// Keys

QLineEdit* TfrmYF_ZYDMCFGJ::ShortcutEdit() const
{
    return UEdtZYH;
}

bool TfrmYF_ZYDMCFGJ::EnterInHeader(QWidget* focus)
{
    if (focus == UEdtCFH)
        UEdtCFHKeyDown();
    else if (focus == UEdtZYH)
        UEdtZYHKeyDown();
    else if (focus == IEdtBZ)
        IEdtYS->setFocus();
    else if (focus == IEdtYS)
        EdtDZ->setFocus();
    else if (focus == EdtDZ)
        FocusLine(cName);
    else if (focus == ECmbYF) {
        ECmbYFExit();
        FocusLine(cUsage);
    } else
        return false;
    return true;
}

void TfrmYF_ZYDMCFGJ::EditLeft(QObject* watched)
{
    if (watched == IEdtYS && EditMode != 0)
        IEdtYSExit();
    else if (watched == ECmbYF && !ECmbYF->view()->isVisible())
        ECmbYFExit(); // its own list opening is no leaving
}

bool TfrmYF_ZYDMCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == IEdtYS || watched == IEdtBZ) && event->type() == QEvent::FocusIn)
        RunGuarded([watched] { ApplyLookupDefaults(static_cast<TInputEditBDE*>(watched)); });
    return TInpatientPricingForm::eventFilter(watched, event);
}
