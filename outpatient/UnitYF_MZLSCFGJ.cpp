#include "UnitYF_MZLSCFGJ.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "Prompt.h"
#include "ToolButtons.h"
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
#include "uPubFunction.h"
#include "ufrmMessage.h"
#include "uDBNavigator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_MZLSCFGJ>();

enum LineColumn { cName = 0, cStrength, cUnit, cQuantity, cPrice, cAmount };

// CSL000 is the quantity in the line unit JLDW00 (per dose for herbal lines); lines of 0 or less are
// not shown.
const Sql LinesSql = u"select CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, JLDW00, GJDJ00, LSDJ00, PFDJ00, CSL000, "
                     u"ZHL000, YPZSL0, CFDW00, cast(null as numeric) C_YPJE "
                     u"from YF_MZCFMX where CFLSH0 = :CFLSH0 and CSL000 > 0 order by CFID00"_sql;

} // namespace

TfrmYF_MZLSCFGJ::TfrmYF_MZLSCFGJ(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊零散处方划价"_s);
    auto* root = new QVBoxLayout(pnlBaseFormContainer);
    root->setContentsMargins(0, 0, 0, 0);

    Panel2 = new QWidget(pnlBaseFormContainer);
    Panel2->setObjectName(u"Panel2"_s);
    ToolBar1 = new QWidget(Panel2);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    auto* tools = new QHBoxLayout(ToolBar1);
    TBtnAdd = MakeToolButton(ToolBar1, u"TBtnAdd"_s, TToolButtonKind::Add);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnSave = MakeToolButton(ToolBar1, u"TBtnSave"_s, TToolButtonKind::Save);
    TBtnCancel = MakeToolButton(ToolBar1, u"TBtnCancel"_s, TToolButtonKind::Cancel);
    btnFilter = new QToolButton(ToolBar1);
    btnFilter->setObjectName(u"btnFilter"_s);
    btnFilter->setText(u"过滤(&F)"_s);
    pmFilter = new QMenu(this);
    pmFilter->setObjectName(u"pmFilter"_s);
    Z1 = pmFilter->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(pmFilter);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, btnFilter, TBtnExit, TBtnHelp})
        tools->addWidget(b);
    DBNav = new TDBNavigator(ToolBar1, u"DBNav"_s, nullptr);
    tools->addWidget(DBNav);
    tools->addStretch(1);
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ToolBar1, 1);
    root->addWidget(Panel2);

    Panel1 = new QWidget(pnlBaseFormContainer);
    Panel1->setObjectName(u"Panel1"_s);
    auto* header = new QGridLayout(Panel1);
    UEdtCFH = DigitsEdit(Panel1, u"UEdtCFH"_s);
    EdtXM = new QLineEdit(Panel1);
    EdtXM->setObjectName(u"EdtXM"_s);
    // Free text for the buyer's name; the platform offers no way to pick an input method by name.
    EdtXM->setInputMethodHints(Qt::ImhNone);
    EdtXM->setAttribute(Qt::WA_InputMethodEnabled, true);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetDoctorLookup(IEdtYS);
    IEdtYS->EnterBh = true;
    IEdtKS = new TInputEditBDE(Panel1, u"IEdtKS"_s);
    SetLookupTable(IEdtKS, u"VW_YF_CFKS"_s,
        {u"BMMC00"_s, u"供货部门名称"_s, u"100"_s, u"是"_s, u"BH0000"_s, u"编号"_s, u"50"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"BMBH00"_s, u"部门编号"_s, u"0"_s,
            u"否"_s},
        u"BH0000"_s, u"BMMC00"_s);
    IEdtKS->EnterBh = true;
    EditGHKS = ReadOnlyEdit(Panel1, u"EditGHKS"_s);
    EditGHKS->hide();
    EdtCFJE = ReadOnlyEdit(Panel1, u"EdtCFJE"_s);
    RadioGroup1 = ClassRadioGroup(Panel1, RBtnXY, RBtnCY, RBtnZY);
    LBTS = new QLabel(u"贴数"_s, Panel1);
    LBTS->setObjectName(u"LBTS"_s);
    UEdtTS = DigitsEdit(Panel1, u"UEdtTS"_s);
    UEdtTS->setText(u"1"_s);
    UpDown1 = new QSpinBox(Panel1);
    UpDown1->setObjectName(u"UpDown1"_s);
    UpDown1->setRange(1, 999);
    ckBoxFJF = new QCheckBox(u"附加费"_s, Panel1);
    ckBoxFJF->setObjectName(u"ckBoxFJF"_s);
    int col = 0;
    const auto add = [&](const QString& caption, QWidget* w) {
        if (!caption.isEmpty())
            header->addWidget(new QLabel(caption, Panel1), 0, col++);
        header->addWidget(w, 0, col++);
    };
    add(u"处方号"_s, UEdtCFH);
    add(u"姓名"_s, EdtXM);
    add(u"医生"_s, IEdtYS);
    add(u"科室"_s, IEdtKS);
    add({}, EditGHKS);
    add(u"处方金额"_s, EdtCFJE);
    add({}, RadioGroup1);
    add({}, LBTS);
    add({}, UEdtTS);
    add({}, UpDown1);
    add({}, ckBoxFJF);
    root->addWidget(Panel1);

    QueryCFMX = new Query(LinesSql, nullptr, this);
    DBNav->SetDataSet(QueryCFMX);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    QueryCF00 = new Query({}, nullptr, this);
    QueryCF00->setObjectName(u"QueryCF00"_s);
    const Sql values = u":CFLSH0, :YPNM00, :YPMC00, :YPGG00, :GJDJ00, :LSDJ00, :PFDJ00, :CSL000, :ZHL000, :JLDW00, "
                       u":YPZSL0, :CFDW00"_sql;
    UpdateSQL1.InsertSQL = u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, LSDJ00, PFDJ00, "
                           u"CSL000, ZHL000, JLDW00, YPZSL0, CFDW00) values (nextval('SQ_YS_CFMX00_CFID00'), "_sql
        + values + u")"_sql;
    UpdateSQL1.ModifySQL = u"update YF_MZCFMX set (CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, LSDJ00, PFDJ00, CSL000, "
                           u"ZHL000, JLDW00, YPZSL0, CFDW00) = ("_sql
        + values + u") where CFID00 = :OLD_CFID00"_sql;
    UpdateSQL1.DeleteSQL = u"delete from YF_MZCFMX where CFID00 = :OLD_CFID00"_sql;
    QueryCFMX->SetUpdateObject(&UpdateSQL1);
    QueryCFMX->SetCachedUpdates(true);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    BuildLineGrid();
    root->addWidget(DBGridEh1, 1);

    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    {
        const QStringList columns {u"YPMC00"_s, u"YPGG00"_s, u"YPBM00"_s, u"PYSM00"_s, u"WBSM00"_s, u"YPNM00"_s,
            u"MZFYDW"_s, u"K2J000"_s, u"LSJ000"_s, u"Z2J000"_s, u"M2J000"_s, u"GJJ000"_s, u"YKBMBH"_s, u"LBBH00"_s,
            u"YKKC00"_s, u"SPM000"_s};
        const QHash<QString, QString> captions {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
            {u"YPBM00"_s, u"编码"_s}, {u"PYSM00"_s, u"拼音"_s}, {u"WBSM00"_s, u"五笔"_s}, {u"YKKC00"_s, u"库存"_s},
            {u"SPM000"_s, u"商品名"_s}};
        SetLookupTable(IEdtYPMC, u"VW_YF_YPSRTS"_s, DrugLookupFields(columns, captions), u"YPBM00"_s, u"YPMC00"_s);
    }
    IEdtYPMC->DispWinWidth = 500;
    IEdtYPMC->hide();
    IEdtYPMC->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    UEdtTS->installEventFilter(this);
    EdtXM->installEventFilter(this);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    connect(RBtnXY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"0"_s); }));
    connect(RBtnCY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"1"_s); }));
    connect(RBtnZY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"2"_s); }));
    connect(UEdtTS, &QLineEdit::textChanged, this, Guarded([this] { UEdtTSChange(); }));
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { UEdtTS->setText(QString::number(v)); });
}

TfrmYF_MZLSCFGJ::~TfrmYF_MZLSCFGJ() = default;

void TfrmYF_MZLSCFGJ::BuildLineGrid()
{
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
    HandTypedTextToForm(g, u"CSL000"_s, [this](const QString& t) { QueryCFMXCSL000SetText(t); },
        QRegularExpression(u"[0-9]*\\.?[0-9]*"_s));
}

void TfrmYF_MZLSCFGJ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    SetEditMode(0);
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
        IEdtKS->hide();
        EditGHKS->show();
        IEdtYS->QueryOption.FilterStr = u"ygxz00 like '%1%' "_sql;
    }
    if (EditMode == 0)
        UEdtCFH->setFocus();
}

void TfrmYF_MZLSCFGJ::SetPrescriptionClass(const QString& cls)
{
    PrescriptionClass = cls;
    ShowClassChoice(cls, RBtnXY, RBtnCY, RBtnZY, ckBoxFJF);
    for (QWidget* w : QList<QWidget*> {LBTS, UEdtTS, UpDown1})
        w->setVisible(cls == u"2"_s);
}

void TfrmYF_MZLSCFGJ::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget* w : QList<QWidget*> {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit, RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UEdtCFH->setReadOnly(!browse);
    EdtXM->setReadOnly(browse);
    for (QWidget* w : QList<QWidget*> {UEdtTS, UpDown1, IEdtYS, IEdtKS})
        w->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    if (browse) {
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
        ShowModuleHint(u"浏览"_s);
    } else {
        ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + u"     F5--切换单位    Ctrl+Del键删除一行"_s);
    }
}

// ---- Header and lines ----

bool TfrmYF_MZLSCFGJ::OpenPrescriptionHeader(const QString& number)
{
    QueryCF00->Close();
    QueryCF00->SetSQL(u"select c.CFZJE0, c.YSGZH0, c.SSKS00, c.YSXM00, c.GHKS00, k.BMMC00 GHKSMC, c.ZYTS00, "
                      u"c.GHID00, c.GHH000, c.BRID00, c.BRXM00, c.XB0000, c.CSRQ00, c.YPDLBH, c.CFSRBZ "
                      u"from YF_MZCF00 c left join VW_YF_YPCKFX k on k.BMBH00 = c.GHKS00 "
                      u"where c.CFZT00 = '0' and c.CFXZ00 = '0' and c.YFBMBH = :YFBMBH and c.CFLSH0 = :CFLSH0 "
                      u"and c.BRID00 is null"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    QueryCF00->Open();
    LoadedDoctorNo_ = QueryCF00->FieldByName(u"YSGZH0"_s).AsString();
    LoadedDoctorDept_ = QueryCF00->FieldByName(u"SSKS00"_s).AsString();
    LoadedDept_ = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
    return !QueryCF00->IsEmpty();
}

void TfrmYF_MZLSCFGJ::OpenPrescriptionLines(const QString& number)
{
    ClearGridEhFilter(DBGridEh1);
    OpenLinesWithAmounts(*QueryCFMX, LinesSql, number, [this] { CalcLineAmount(); });
}

void TfrmYF_MZLSCFGJ::ClearLines()
{
    OpenPrescriptionLines({});
}

int TfrmYF_MZLSCFGJ::DoseFactor() const
{
    return PrescriptionClass == u"2"_s ? UEdtTS->text().trimmed().toInt() : 1;
}

void TfrmYF_MZLSCFGJ::CalcLineAmount()
{
    EditCurrentLine(*QueryCFMX);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits,
        FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString())
            * FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString()) * Currency::FromDouble(DoseFactor()));
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
}

void TfrmYF_MZLSCFGJ::UEdtTSChange()
{
    // A dose count that is no count leaves the lines as they are; leaving the edit and the save name it.
    if (!HerbalDoseCountFault(UEdtTS->text()).isEmpty() || !QueryCFMX->Active() || !DBGridEh1->Editable())
        return;
    const int at = QueryCFMX->RecNo();
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    for (QueryCFMX->First(); !QueryCFMX->Eof(); QueryCFMX->Next()) {
        CalcLineAmount();
        QueryCFMX->Post();
    }
    if (at > 0)
        QueryCFMX->SetRecNo(at);
}

void TfrmYF_MZLSCFGJ::UEdtCFHKeyDown()
{
    if (EditMode != 0) {
        IEdtYS->setFocus();
        return;
    }
    ExpandTypedPrescriptionNo(UEdtCFH);
    const QString number = UEdtCFH->text().trimmed();
    if (!OpenPrescriptionHeader(number)) {
        ClearLines();
        ShowPrescriptionNotFound(UEdtCFH);
        return;
    }
    CurrentNo = number;
    const QString cls = QueryCF00->FieldByName(u"YPDLBH"_s).AsString();
    RememberedClass = KnownClass(cls);
    SetPrescriptionClass(RememberedClass);
    UEdtTS->setText(QueryCF00->FieldByName(u"ZYTS00"_s).AsString());
    OpenPrescriptionLines(CurrentNo);
    const QString dept = QueryCF00->FieldByName(u"GHKSMC"_s).AsString();
    if (SiteFormat4()) {
        EditGHKS->setText(dept);
        RememberedDept = LoadedDept_;
    } else {
        IEdtKS->setText(dept);
    }
    IEdtKS->ResultValues.clear();
    IEdtYS->setText(QueryCF00->FieldByName(u"YSXM00"_s).AsString());
    IEdtYS->ResultValues.clear();
    EdtCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    EdtXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
}

void TfrmYF_MZLSCFGJ::OpenForEdit(const QString& number)
{
    UEdtCFH->setText(number.trimmed());
    UEdtCFHKeyDown();
    if (CurrentNo == number.trimmed() && !CurrentNo.isEmpty())
        TBtnEditClick();
}

// ---- Line entry ----

bool TfrmYF_MZLSCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    if (EditMode == 0 || typed.isEmpty())
        return false;
    const QChar c = typed.at(0);
    const int column = DBGridEh1->Col();
    if (column == cQuantity)
        return c == u'-' || c == u'E' || c == u'e';
    if (column != cName || !(c.isLetterOrNumber() || c == u' '))
        return false;
    IEdtYPMC->QueryOption.FilterStr = u"1=1 AND "_sql;
    IEdtYPMC->QueryOption.FilterParams.clear();
    BeginGridDrugLookup(IEdtYPMC, DBGridEh1, typed);
    return true;
}

void TfrmYF_MZLSCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
    // The line's unit is the outpatient unit: M2J000 dose units make it.
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(15));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(6));
    CalcLineAmount();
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

void TfrmYF_MZLSCFGJ::DBGridEh1Enter()
{
    if (EditMode == 0)
        return;
    const int c = DBGridEh1->Col();
    if (c == cName) {
        DBGridEh1->SetCol(cQuantity);
        return;
    }
    if (c == cQuantity) {
        DBGridEh1->SetCol(cPrice);   // the typed quantity is posted
        if (StockAllowsNextLine(
                *QueryCFMX, DBGridEh1, FixedValue(QueryCFMX->FieldByName(u"CSL000"_s).AsString()), cQuantity))
            MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, cName);
        return;
    }
    if (const int next = NextEntryColumn(DBGridEh1, c, cQuantity); next >= 0)
        DBGridEh1->SetCol(next);
    else
        MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, cName);
}

void TfrmYF_MZLSCFGJ::SwitchLineUnit()
{
    if (EditMode == 0 || !QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    if (DBGridEh1->Col() == cQuantity) {
        DBGridEh1->SetCol(cPrice);
        DBGridEh1->SetCol(cQuantity);
    }
    const QString drug = QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    if (units.isEmpty())
        return;
    // The line's unit is JLDW00 here; the cycle goes on from it to the next unit of another name.
    const QString unit = QueryCFMX->FieldByName(u"JLDW00"_s).AsString();
    const TDrugUnit* next
        = NextLineUnit(units, unit, FixedValue(QueryCFMX->FieldByName(u"ZHL000"_s).AsString()), unit);
    if (!next)
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(next->Unit);
    QueryCFMX->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    QueryCFMX->FieldByName(u"GJDJ00"_s).SetAsString(next->BuyPrice);
    QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(next->RetailPrice);
    CalcLineAmount();
}

bool TfrmYF_MZLSCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    if (!SiteFormat4() && IEdtKS->text().trimmed().isEmpty()) {
        ShowWarning(u"科室不能为空!"_s);
        IEdtKS->setFocus();
        return false;
    }
    if (EdtXM->text().isEmpty()) {
        ShowWarning(u"姓名不能为空!"_s);
        EdtXM->setFocus();
        return false;
    }
    if (PrescriptionClass == u"2"_s) {
        if (const QString fault = HerbalDoseCountFault(UEdtTS->text()); !fault.isEmpty()) {
            ShowWarning(fault);
            UEdtTS->setFocus();
            return false;
        }
    }
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    const Currency doses = Currency::FromDouble(DoseFactor());
    return CheckEachLine(*QueryCFMX, DBGridEh1, [&]() -> std::pair<QString, int> {
        const QString name = QueryCFMX->FieldByName(u"YPMC00"_s).AsString().trimmed();
        const QString quantity = QueryCFMX->FieldByName(u"CSL000"_s).AsString().trimmed();
        if (const QString fault = LineEntryFault(name, quantity, u"数量"_s); !fault.isEmpty())
            return {fault, name.isEmpty() ? cName : cQuantity};
        if (quantity.toDouble() * doses.ToDouble() > double(MaxLineQuantity))
            return {u"数量超过有效范围[0..999999999]!"_s, cQuantity};
        const Currency total = FixedValue(quantity) * doses;
        if (!StockCoversLine(*QueryCFMX, total))
            return {StockShortText(name), cQuantity};
        QueryCFMX->Edit();
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(FixedText(total));
        QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(QueryCFMX->FieldByName(u"JLDW00"_s).AsString());
        QueryCFMX->Post();
        return {};
    });
}

// ---- New, edit, save, delete ----

void TfrmYF_MZLSCFGJ::InsertSurchargeLine()
{
    FillSurchargeLine(*QueryCFMX, SurchargeItem, CurrentNo);
    CalcLineAmount();
    QueryCFMX->Append();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_MZLSCFGJ::TBtnAddClick()
{
    CurrentNo = NextDocumentNo(u"MZYF_MZCFH"_s).trimmed();
    SetEditMode(1);
    UEdtCFH->setText(CurrentNo);
    EdtCFJE->clear();
    // A new buyer: the last one's name does not carry over.
    EdtXM->clear();
    for (TInputEditBDE* e : {IEdtYS, IEdtKS}) {
        e->clear();
        e->ResultValues.clear();
    }
    EditGHKS->clear();
    RememberedDept.clear();
    LoadedDoctorNo_.clear();
    LoadedDoctorDept_.clear();
    LoadedDept_.clear();
    RememberedClass = PrescriptionClass;
    OpenPrescriptionLines(CurrentNo);
    EdtXM->setFocus();
    QueryCFMX->Append();
    if (SurchargeLineWanted(PrescriptionClass, ckBoxFJF))
        InsertSurchargeLine();
}

void TfrmYF_MZLSCFGJ::TBtnEditClick()
{
    if (!QueryCFMX->Active())
        return;
    if (!IsOpenPrescription(UEdtCFH, CurrentNo)) {
        ClearLines();
        ShowMsg(u"该处方单不存在！"_s);
        return;
    }
    OpenPrescriptionLines(CurrentNo);
    SetEditMode(2);
    SetPrescriptionClass(KnownClass(RememberedClass));
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_MZLSCFGJ::TBtnCancelClick()
{
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

void TfrmYF_MZLSCFGJ::FormClose(TCloseAction& action)
{
    if (!MayCloseUnsaved(EditMode)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

QString TfrmYF_MZLSCFGJ::ChosenDoctorNo() const
{
    if (IEdtYS->ResultValues.size() > 3)
        return IEdtYS->ResultValues.value(4);
    return EditMode == 2 ? LoadedDoctorNo_ : QString();
}

QString TfrmYF_MZLSCFGJ::ChosenDoctorDept() const
{
    if (IEdtYS->ResultValues.size() > 5)
        return IEdtYS->ResultValues.value(5);
    return EditMode == 2 ? LoadedDoctorDept_ : QString();
}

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
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"CSL000"_s, u"LSDJ00"_s, Currency::FromDouble(DoseFactor()));
    return RoundedPrescriptionTotal(lines);
}

void TfrmYF_MZLSCFGJ::StateChangedMeanwhile()
{
    ShowWarning(u"处方状态已发生变化，不得修改"_s);
    QueryCFMX->CancelUpdates();
    SetEditMode(0);
}

void TfrmYF_MZLSCFGJ::TBtnSaveClick()
{
    if (UEdtCFH->text().trimmed() != CurrentNo) {
        ShowWarning(u"处方号不对！"_s);
        UEdtCFH->setText(CurrentNo);
        return;
    }
    const QVariantMap number {{u"CFLSH0"_s, CurrentNo}};
    const QString state = FirstValue(
        u"select CFZT00 from YF_MZCF00 WHERE CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, CurrentNo);
    if (!state.isNull() && state != u"0"_s) {
        StateChangedMeanwhile();
        return;
    }
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    DropEmptyLastLine(*QueryCFMX);
    if (SiteFormat4() && EdtXM->text().isEmpty())
        EdtXM->setText(u" "_s);
    if (!ValidatePrescriptionLines())
        return;
    if (!LinesHoldSaneAmounts(*QueryCFMX, DBGridEh1, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromRaw(Currency::Scale),
            u"数量"_s, cQuantity))
        return;
    const Currency total = PrescriptionTotal();
    const bool herbal = PrescriptionClass == u"2"_s;
    const QVariantMap header {{u"CFLSH0"_s, CurrentNo}, {u"YFBMBH"_s, PharmacyDeptNo},
        {u"YPDLBH"_s, PrescriptionClass}, {u"BRXM00"_s, EdtXM->text()}, {u"YSGZH0"_s, ChosenDoctorNo()},
        {u"YSXM00"_s, IEdtYS->text()}, {u"SSKS00"_s, ChosenDoctorDept()}, {u"GHKS00"_s, ChosenDept()},
        {u"ZYTS00"_s, herbal ? UEdtTS->text().trimmed() : u"1"_s}, {u"CZY000"_s, CurOperatorNo},
        {u"CFZJE0"_s, FixedText(total)}};

    Transaction tx;
    if (EditMode == 1) {
        try {
            if (QueryCFMX->IsEmpty()) {
                HisDatabase()->Execute(u"delete from YF_MZCFMX where CFLSH0 = :CFLSH0"_sql, number);
                tx.Commit(u"commit"_sql);
                QueryCFMX->CancelUpdates();
                UEdtCFH->clear();
                CurrentNo.clear();
                OpenPrescriptionHeader({});
                ClearLines();
                SetEditMode(0);
                return;
            }
            HisDatabase()->Execute(
                u"insert into YF_MZCF00 (CFLSH0, YFBMBH, YPDLBH, BRXM00, YSGZH0, YSXM00, CFSRBZ, SSKS00, GHKS00, "
                u"ZYTS00, CFZT00, CZY000, CFZJE0, SRRQ00, SRSJ00) values (:CFLSH0, :YFBMBH, :YPDLBH, :BRXM00, "
                u":YSGZH0, :YSXM00, '1', :SSKS00, :GHKS00, :ZYTS00, '0', :CZY000, :CFZJE0, "
                u"to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'))"_sql,
                header);
            QueryCFMX->ApplyUpdates();
            CommitSavedLines(tx, *QueryCFMX, u"Commit"_sql);
        } catch (const DbError& e) {
            RollbackAndShow(tx, e, u"保存出错."_s);
            return;
        }
        ShowMsg(u"保存成功!"_s);
        SetEditMode(0);
        EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
        return;
    }

    try {
        if (QueryCFMX->IsEmpty()) {
            // The lines go only with their header, and the header only while it is unprocessed.
            if (!DeleteUnprocessedPrescription(
                    tx, u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 = '0'"_sql, CurrentNo)) {
                StateChangedMeanwhile();
                return;
            }
            tx.Commit(u"Commit"_sql);
            QueryCFMX->CancelUpdates();
            UEdtCFH->clear();
            CurrentNo.clear();
            ClearLines();
            SetEditMode(0);
            return;
        }
        // The state is read again by the update itself: a charge in between leaves no row to update.
        if (HisDatabase()->Execute(
                u"update YF_MZCF00 set YPDLBH = :YPDLBH, BRXM00 = :BRXM00, YSGZH0 = :YSGZH0, YSXM00 = :YSXM00, "
                u"SSKS00 = :SSKS00, GHKS00 = :GHKS00, ZYTS00 = :ZYTS00, CZY000 = :CZY000, CFZJE0 = :CFZJE0 "
                u"where CFLSH0 = :CFLSH0 and YFBMBH = :YFBMBH and CFZT00 = '0' and BRID00 is null"_sql,
                header)
            != 1) {
            tx.Rollback(u"Rollback"_sql);
            StateChangedMeanwhile();
            return;
        }
        QueryCFMX->ApplyUpdates();
        CommitSavedLines(tx, *QueryCFMX, u"Commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"保存出错."_s);
        EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
        return;
    }
    ShowMsg(u"保存成功!"_s);
    OpenPrescriptionLines(CurrentNo);
    SetEditMode(0);
    EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
}

void TfrmYF_MZLSCFGJ::TBtnDeleteClick()
{
    if (!OpenPrescriptionHeader(UEdtCFH->text())) {
        ShowPrescriptionNotFound(UEdtCFH);
        return;
    }
    if (!ConfirmYesNo(u"您真的要删除当前处方单吗？"_s, 3))
        return;
    Transaction tx;
    try {
        // Only a prescription still unprocessed goes, lines and header together.
        if (!DeleteUnprocessedPrescription(tx,
                u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 = '0' and BRID00 is null"_sql,
                UEdtCFH->text().trimmed())) {
            ShowWarning(u"处方状态已发生变化，不得修改"_s);
            return;
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"错误"_s);
        return;
    }
    OpenPrescriptionHeader({});
    UEdtCFH->clear();
    EdtCFJE->clear();
    IEdtYS->clear();
    CurrentNo.clear();
    ClearLines();
}

// ---- Keys ----

void TfrmYF_MZLSCFGJ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    QWidget* focus = focusWidget();
    if (key == Qt::Key_Tab) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        key = 0;
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const auto toGrid = [this] {
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(cName);
    };
    bool handled = true;
    RunGuarded([&] {
        if (focus == UEdtCFH)
            UEdtCFHKeyDown();
        else if (focus == EdtXM)
            IEdtYS->setFocus();
        else if (focus == IEdtYS) {
            if (SiteFormat4()) {
                if (IEdtYS->ResultValues.size() > 5) {
                    RememberedDept = IEdtYS->ResultValues.value(5);
                    EditGHKS->setText(FirstValue(
                        u"select BMMC00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, RememberedDept));
                }
                toGrid();
            } else {
                IEdtKS->setFocus();
            }
        } else if (focus == IEdtKS) {
            if (PrescriptionClass == u"2"_s && UEdtTS->isVisible()) {
                UEdtTS->setFocus();
                UEdtTS->selectAll();
            } else {
                toGrid();
            }
        } else if (focus == UEdtTS)
            toGrid();
        else if (focus == IEdtYPMC) {
            ApplyChosenDrug();
            IEdtYPMC->hide();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cQuantity);
        } else
            handled = false;
    });
    if (handled)
        key = 0;
}

bool TfrmYF_MZLSCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            bool consumed = false;
            RunGuarded([&] {
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    DBGridEh1Enter();
                    consumed = true;
                } else if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                    DeleteCurrentLine(*QueryCFMX, EditMode != 0);
                    consumed = true;
                } else if (!(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
                    consumed = DBGridEh1KeyPress(k->text());
                }
            });
            return consumed;
        }
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
            RunGuarded([this] { SwitchLineUnit(); });
            return true;
        }
    }
    if (watched == EdtXM && event->type() == QEvent::FocusIn)
        QGuiApplication::inputMethod()->show();
    if (event->type() == QEvent::FocusOut) {
        RunGuarded([&] {
            if (watched == IEdtYPMC && IEdtYPMC->isVisible()) {
                ApplyChosenDrug();
                IEdtYPMC->hide();
            } else if (watched == UEdtTS && UEdtTS->isVisible() && EditMode != 0) {
                CheckHerbalDoseCount(UEdtTS);
            }
        });
    }
    return TBaseDLLForm::eventFilter(watched, event);
}
