#include "UnitYF_MZCFGJ.h"
#include "UnitYF_MZCFGJ_Diagnoses.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "Prompt.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_XZGHKS.h"
#include "UserMaskEdit.h"
#include "uCardReading.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPricingShared.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_MZCFGJ>();

enum LineColumn { cName = 0, cStrength, cDose, cDoseUnit, cUsage, cFreq, cDuration, cDurationUnit, cTotal, cUnit,
    cPrice, cAmount, cInsurance, cRatio };

// Rule Q: the dose over the factor, times the periods and the times per period, up to a whole unit.
QString WholeUnits(const QString& dose, const QString& factor, const QString& periods, const QString& times)
{
    const double f = factor.trimmed().toDouble();
    if (f <= 0)
        return {};
    return RoundedUpQuantity(dose.trimmed().toDouble() / f * periods.trimmed().toDouble() * times.trimmed().toDouble());
}

const Sql LinesSql = u"select m.CFID00, m.CFLSH0, m.YPNM00, m.YPMC00, m.YPGG00, m.JLDW00, m.GJDJ00, m.LSDJ00, m.PFDJ00, "
                     u"m.CSL000, m.ZHL000, m.ZFBL00, m.YBLB00, m.YPZSL0, m.CFDW00, d.LBBH00 YPDLBH, m.YPYFMC, "
                     u"m.PCMC00, m.YYSJ00, m.YYSJDW, m.ZJYFMC, m.XMYFMC, "
                     u"(select p.ZQCS00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) ZQCS00, "
                     u"(select p.PCID00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) PCID00, "
                     u"cast(null as numeric) C_YPJE "
                     u"from YF_MZCFMX m left join BM_YD0000 d on d.YPNM00 = m.YPNM00 "
                     u"where m.CFLSH0 = :CFLSH0 order by m.CFID00"_sql;

} // namespace

TfrmYF_MZCFGJ::TfrmYF_MZCFGJ(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊处方划价"_s);
    auto* root = new QVBoxLayout(pnlBaseFormContainer);
    root->setContentsMargins(0, 0, 0, 0);

    Panel2 = new QWidget(pnlBaseFormContainer);
    Panel2->setObjectName(u"Panel2"_s);
    ToolBar1 = new QWidget(Panel2);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    auto* tools = new QHBoxLayout(ToolBar1);
    TBtnReadCard = new QToolButton(ToolBar1);
    TBtnReadCard->setObjectName(u"TBtnReadCard"_s);
    TBtnReadCard->setText(u"读卡(F2)"_s);
    TBtnAdd = MakeToolButton(ToolBar1, u"TBtnAdd"_s, TToolButtonKind::Add);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnSave = MakeToolButton(ToolBar1, u"TBtnSave"_s, TToolButtonKind::Save);
    TBtnCancel = MakeToolButton(ToolBar1, u"TBtnCancel"_s, TToolButtonKind::Cancel);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b : {TBtnReadCard, TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnExit, TBtnHelp})
        tools->addWidget(b);
    DBNav = new TDBNavigator(ToolBar1, u"DBNav"_s);
    tools->addWidget(DBNav);
    RadioGroup1 = ClassRadioGroup(Panel2, RBtnXY, RBtnCY, RBtnZY);
    auto* top = new QHBoxLayout(Panel2);
    top->addWidget(ToolBar1, 1);
    top->addWidget(RadioGroup1);
    root->addWidget(Panel2);

    Panel1 = new QWidget(pnlBaseFormContainer);
    Panel1->setObjectName(u"Panel1"_s);
    auto* header = new QGridLayout(Panel1);
    UEdtCFH = DigitsEdit(Panel1, u"UEdtCFH"_s);
    UEdtGHH = new TUserMaskEdit(Panel1, u"UEdtGHH"_s);
    EdtXM = ReadOnlyEdit(Panel1, u"EdtXM"_s);
    EdtXB = ReadOnlyEdit(Panel1, u"EdtXB"_s);
    EdtNL = ReadOnlyEdit(Panel1, u"EdtNL"_s);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetDoctorLookup(IEdtYS);
    EdtKS = ReadOnlyEdit(Panel1, u"EdtKS"_s);
    EdtCFJE = ReadOnlyEdit(Panel1, u"EdtCFJE"_s);
    UEdtBLH = new TUserMaskEdit(Panel1, u"UEdtBLH"_s);
    LBTS = new QLabel(u"贴数"_s, Panel1);
    LBTS->setObjectName(u"LBTS"_s);
    UEdtTS = DigitsEdit(Panel1, u"UEdtTS"_s);
    UEdtTS->setText(u"1"_s);
    UpDown1 = new QSpinBox(Panel1);
    UpDown1->setObjectName(u"UpDown1"_s);
    UpDown1->setRange(1, 999);
    LBDJS = new QLabel(u"代煎数"_s, Panel1);
    LBDJS->setObjectName(u"LBDJS"_s);
    UEdtDJS = DigitsEdit(Panel1, u"UEdtDJS"_s);
    UEdtDJS->setText(u"1"_s);
    UpDown2 = new QSpinBox(Panel1);
    UpDown2->setObjectName(u"UpDown2"_s);
    UpDown2->setRange(0, 999);
    UpDown2->setValue(1);
    ckBoxFJF = new QCheckBox(u"附加费"_s, Panel1);
    ckBoxFJF->setObjectName(u"ckBoxFJF"_s);
    Label13 = new QLabel(u"整剂\r\n用法"_s, Panel1);
    Label13->setObjectName(u"Label13"_s);
    IEditZJYF = new TInputEditBDE(Panel1, u"IEditZJYF"_s);
    SetLookupTable(IEditZJYF, u"VW_BM_YPZJYF"_s,
        {u"ZJYFMC"_s, u"用法名称"_s, u"100"_s, u"是"_s, u"YFID00"_s, u"用法编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s},
        u"YFID00"_s, u"ZJYFMC"_s);
    Label14 = new QLabel(u"频次"_s, Panel1);
    Label14->setObjectName(u"Label14"_s);
    IEditPC = new TInputEditBDE(Panel1, u"IEditPC"_s);
    SetLookupTable(IEditPC, u"VW_BM_PC0000"_s,
        {u"PCMC00"_s, u"频次名称"_s, u"80"_s, u"是"_s, u"PCID00"_s, u"编号"_s, u"40"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"SM0000"_s, u"说明"_s, u"100"_s,
            u"是"_s},
        u"PCID00"_s, u"PCMC00"_s);
    lbl_zybzlz = new QLabel(u"中医辨证论治"_s, Panel1);
    lbl_zybzlz->setObjectName(u"lbl_zybzlz"_s);
    EComboZYBZLZ = new TExpandComboBox(Panel1, u"EComboZYBZLZ"_s);
    EComboZYBZLZ->setToolTip(u"中医辩证论治一次挂号只收取一次"_s);
    int col = 0;
    const auto add = [&](const QString& caption, QWidget* w) {
        if (!caption.isEmpty())
            header->addWidget(new QLabel(caption, Panel1), col / 16, col % 16), ++col;
        header->addWidget(w, col / 16, col % 16);
        ++col;
    };
    add(u"处方号"_s, UEdtCFH);
    add(u"挂号号(&1)"_s, UEdtGHH);
    add(u"姓名"_s, EdtXM);
    add(u"性别"_s, EdtXB);
    add(u"年龄"_s, EdtNL);
    add(u"医生"_s, IEdtYS);
    add(u"科室"_s, EdtKS);
    add(u"处方金额"_s, EdtCFJE);
    add(u"病历号(&5)"_s, UEdtBLH);
    add({}, LBTS);
    add({}, UEdtTS);
    add({}, UpDown1);
    add({}, LBDJS);
    add({}, UEdtDJS);
    add({}, UpDown2);
    add({}, ckBoxFJF);
    add({}, Label13);
    add({}, IEditZJYF);
    add({}, Label14);
    add({}, IEditPC);
    add({}, lbl_zybzlz);
    add({}, EComboZYBZLZ);
    root->addWidget(Panel1);

    Panel3 = new TMZCFGJDiagnoses(pnlBaseFormContainer);
    Panel3->SetTcmFeeControls(EComboZYBZLZ, lbl_zybzlz);
    Panel3->FormCaption = windowTitle();
    root->addWidget(Panel3);

    QueryCFMX = new Query(LinesSql, nullptr, this);
    DBNav->SetDataSet(QueryCFMX);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    QueryCF00 = new Query({}, nullptr, this);
    QueryCF00->setObjectName(u"QueryCF00"_s);
    const Sql values = u":CFLSH0, :YPNM00, :YPMC00, :YPGG00, :GJDJ00, :LSDJ00, :PFDJ00, :CSL000, :ZHL000, :JLDW00, "
                       u":ZFBL00, :YBLB00, :YPZSL0, :CFDW00, :YPYFMC, :PCMC00, :YYSJ00, :YYSJDW, :ZJYFMC, :XMYFMC"_sql;
    UpdateSQL1.InsertSQL = u"insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, LSDJ00, PFDJ00, "
                           u"CSL000, ZHL000, JLDW00, ZFBL00, YBLB00, YPZSL0, CFDW00, YPYFMC, PCMC00, YYSJ00, YYSJDW, "
                           u"ZJYFMC, XMYFMC) values (nextval('SQ_YS_CFMX00_CFID00'), "_sql
        + values + u")"_sql;
    UpdateSQL1.ModifySQL = u"update YF_MZCFMX set (CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, LSDJ00, PFDJ00, CSL000, "
                           u"ZHL000, JLDW00, ZFBL00, YBLB00, YPZSL0, CFDW00, YPYFMC, PCMC00, YYSJ00, YYSJDW, ZJYFMC, "
                           u"XMYFMC) = ("_sql
        + values + u") where CFID00 = :OLD_CFID00"_sql;
    UpdateSQL1.DeleteSQL = u"delete from YF_MZCFMX where CFID00 = :OLD_CFID00"_sql;
    QueryCFMX->SetUpdateObject(&UpdateSQL1);
    QueryCFMX->SetCachedUpdates(true);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    BuildLineGrid();
    Panel3->LineGrid = DBGridEh1;
    root->addWidget(DBGridEh1, 1);

    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    SetLookupTable(IEdtYPMC, u"VW_YF_MZGJYPSRTS"_s, {}, u"YPBM00"_s, u"YPMC00"_s);
    {
        const QStringList shown {u"YPMC00"_s, u"药品名称"_s, u"YPGG00"_s, u"规格"_s, u"YPBM00"_s, u"编码"_s,
            u"PYSM00"_s, u"拼音"_s, u"WBSM00"_s, u"五笔"_s};
        const QStringList columns {u"YPMC00"_s, u"YPGG00"_s, u"YPBM00"_s, u"PYSM00"_s, u"WBSM00"_s, u"YPNM00"_s,
            u"MZFYDW"_s, u"K2J000"_s, u"LSJ000"_s, u"Z2J000"_s, u"M2J000"_s, u"GJJ000"_s, u"YKBMBH"_s, u"LBBH00"_s,
            u"YKKC00"_s, u"YBLBMC"_s, u"ZFBL00"_s, u"YBLB00"_s, u"PCMC00"_s, u"ZQCD00"_s, u"ZQDW00"_s, u"CYL000"_s,
            u"JLDW00"_s, u"YPYFMC"_s, u"ZQCS00"_s, u"SPM000"_s};
        const QHash<QString, QString> captions {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
            {u"YPBM00"_s, u"编码"_s}, {u"PYSM00"_s, u"拼音"_s}, {u"WBSM00"_s, u"五笔"_s}, {u"YKKC00"_s, u"库存"_s},
            {u"YBLBMC"_s, u"医保"_s}, {u"ZFBL00"_s, u"比率"_s}, {u"SPM000"_s, u"商品名"_s}};
        IEdtYPMC->QueryOption.FieldList = DrugLookupFields(columns, captions);
        IEdtYPMC->QueryOption.FieldNumber = int(columns.size());
        Q_UNUSED(shown);
    }
    IEdtYPMC->DispWinWidth = 500;
    IEdtYPYF = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPYF"_s);
    SetUsageLookup(IEdtYPYF);
    IEdtXMYF = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtXMYF"_s);
    SetLookupTable(IEdtXMYF, u"VW_BM_YPXMYF"_s,
        {u"XMYFMC"_s, u"用法名称"_s, u"100"_s, u"是"_s, u"YFID00"_s, u"用法编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s},
        u"YFID00"_s, u"XMYFMC"_s);
    IEdtPC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtPC"_s);
    SetFrequencyLookup(IEdtPC);
    for (TInputEditBDE* e : {IEdtYPMC, IEdtYPYF, IEdtXMYF, IEdtPC}) {
        e->hide();
        e->installEventFilter(this);
    }
    DBGridEh1->installEventFilter(this);
    UEdtGHH->installEventFilter(this);
    UEdtTS->installEventFilter(this);
    UEdtDJS->installEventFilter(this);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(RBtnXY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"0"_s); }));
    connect(RBtnCY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"1"_s); }));
    connect(RBtnZY, &QRadioButton::clicked, this, Guarded([this] { SetPrescriptionClass(u"2"_s); }));
    connect(UEdtTS, &QLineEdit::textChanged, this, Guarded([this] { UEdtTSChange(); }));
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) { UEdtTS->setText(QString::number(v)); });
    connect(UpDown2, &QSpinBox::valueChanged, this, [this](int v) { UEdtDJS->setText(QString::number(v)); });
}

TfrmYF_MZCFGJ::~TfrmYF_MZCFGJ() = default;

void TfrmYF_MZCFGJ::BuildLineGrid()
{
    auto* g = DBGridEh1;
    const auto column = [g](const QString& field, const QString& caption, int width, bool readOnly) {
        return AddLineColumn(g, field, caption, width, readOnly);
    };
    column(u"YPMC00"_s, u"药品名称"_s, 160, false)->FooterText = u"合  计"_s;
    g->Column(cName)->FooterKind = TFooterKind::Text;
    column(u"YPGG00"_s, u"规格"_s, 80, true)->FooterKind = TFooterKind::Count;
    column(u"CSL000"_s, u"每次剂量|数量"_s, 50, false);
    column(u"JLDW00"_s, u"每次剂量|单位"_s, 40, true);
    column(u"YPYFMC"_s, u"用法"_s, 70, false);
    column(u"PCMC00"_s, u"频次"_s, 50, false);
    column(u"YYSJ00"_s, u"持续用药|数量"_s, 50, false);
    column(u"YYSJDW"_s, u"持续用药|单位"_s, 40, true);
    column(u"YPZSL0"_s, u"药品总量|数量"_s, 60, false);
    column(u"CFDW00"_s, u"药品总量|单位"_s, 40, true);
    column(u"LSDJ00"_s, u"零售价"_s, 60, true);
    TGridColumn* amount = column(u"C_YPJE"_s, u"金额"_s, 70, true);
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    TGridColumn* insurance = column(u"YBLB00"_s, u"医保类别"_s, 60, true);
    insurance->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s, u"医保"_s};
    column(u"ZFBL00"_s, u"自付比率"_s, 50, true);
    g->SetFooterVisible(true);
    g->SetDataSet(QueryCFMX);
    // Lines of insured drugs in green.
    g->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const int f = q.FieldIndex(u"YBLB00"_s);
        if (f >= 0 && !q.IsNullAt(record, f) && q.AsStringAt(record, f) != u"7"_s)
            return 0x00C000;
        return std::nullopt;
    });
    HandTypedTextToForm(g, u"CSL000"_s, [this](const QString& t) { QueryCFMXCSL000SetText(t); });
    HandTypedTextToForm(g, u"YYSJ00"_s, [this](const QString& t) { QueryCFMXYYSJ00SetText(t); });
    HandTypedTextToForm(g, u"YPZSL0"_s, [this](const QString& t) { QueryCFMXYPZSL0SetText(t); });
}

void TfrmYF_MZCFGJ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    SetEditMode(0);
}

QString TfrmYF_MZCFGJ::ClassOfDepartment(const QString& name)
{
    return ClassOfDepartmentName(name);
}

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
    for (QWidget* w : QList<QWidget*> {LBTS, UEdtTS, UpDown1, LBDJS, UEdtDJS, UpDown2, Label13, IEditZJYF, Label14,
             IEditPC})
        w->setVisible(herbal);
    const bool fee = herbal && GetSysParam(u"YS_XZZYBZLZ"_s, u"N"_s) == u"Y"_s;
    lbl_zybzlz->setVisible(fee);
    EComboZYBZLZ->setVisible(fee);
    if (!herbal) {
        lbl_zybzlz->setText(u"中医辨证论治"_s);
        UEdtTS->setText(u"1"_s);
    }
    for (int c : {cFreq, cDuration, cDurationUnit})
        DBGridEh1->Column(c)->SetVisible(!herbal);
    TGridColumn* usage = DBGridEh1->Column(cUsage);
    usage->SetFieldName(herbal ? u"XMYFMC"_s : u"YPYFMC"_s);
    usage->SetCaption(herbal ? u"细目用法"_s : u"用法"_s);
    DBGridEh1->ColumnsChanged();
}

void TfrmYF_MZCFGJ::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget* w : QList<QWidget*> {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit, RBtnXY, RBtnCY, RBtnZY})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UEdtCFH->setReadOnly(!browse);
    UEdtGHH->setReadOnly(!browse);
    UEdtTS->setEnabled(!browse);
    IEdtYS->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    if (DiagnosesKept())
        Panel3->setEnabled(!browse);
    if (!RememberedRegistrationNo.isEmpty())
        Panel3->LoadTcmFeeState(RememberedRegistrationNo);
    if (!browse) {
        const bool lock = mode == 2 && PrescriptionLoaded && GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"3"_s
            && LoadedEntrySource_ != u"1"_s;
        for (QWidget* w : QList<QWidget*> {IEditZJYF, IEdtYS, IEditPC, UEdtTS, DBGridEh1, UpDown1})
            w->setEnabled(!lock);
    }
    if (browse) {
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
        ShowModuleHint(u"浏览"_s);
    } else {
        ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + u"| F5--切换单位 Ctrl+Del键删除一行 Ins 插入一行"_s);
    }
}

// ---- Diagnoses ----

bool TfrmYF_MZCFGJ::DiagnosesKept() const
{
    return GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"Y"_s;
}

void TfrmYF_MZCFGJ::HandRegistrationToPanel()
{
    Panel3->RegistrationId = RegistrationId.toLongLong();
    Panel3->RegistrationNo = UEdtGHH->text().trimmed();
    Panel3->PatientId = PatientId;
    Panel3->RegistrationDept = RegistrationDept;
}

void TfrmYF_MZCFGJ::OpenDiagnoses(bool prepareRows)
{
    if (!DiagnosesKept() || RegistrationId.isEmpty())
        return;
    HandRegistrationToPanel();
    Panel3->OpenDiagnoses(Panel3->RegistrationId, prepareRows ? Panel3->ChooseOpenMode() : u"0"_s);
}

// ---- Patient look-up ----

void TfrmYF_MZCFGJ::LoadPatientRegistration(int kind, const QString& rawValue)
{
    LookupKind = kind;
    const QString value = rawValue.trimmed();
    Sql sql = u"select g.GHID00, g.GHH000, g.BRID00, g.XM0000, g.XB0000, g.FBBH00, g.CSRQ00, g.GHKS00, "
              u"b.BMMC00 GHKSMC, g.BRBLH0 from VW_YS_YXGH00 g left join BM_BMBM00 b on b.BMBH00 = g.GHKS00 "
              u"where g.GHLB00 <> -99999 and "_sql;
    if (kind == 0)
        sql += u"g.GHH000 = :V"_sql;
    else if (kind == 1)
        sql += u"g.BRID00 = :V"_sql;
    else
        sql += u"g.BRBLH0 = :V"_sql;
    sql += u" order by g.GHH000"_sql;
    Query q(sql);
    q.ParamByName(u"V"_s).SetAsString(value);
    q.Open();
    if (q.IsEmpty()) {
        QWidget* focus = kind <= 1 ? static_cast<QWidget*>(UEdtGHH) : UEdtBLH;
        ShowMsg(kind == 0   ? u"该挂号号不存在或已经失效！"_s
                : kind == 1 ? u"该病人卡未挂号！"_s
                            : u"该病历号不存在或无有效的挂号！"_s);
        focus->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(focus))
            e->selectAll();
        return;
    }
    if ((kind == 0 || kind == 2) && HasActiveCardAccount(q.FieldByName(u"BRID00"_s).AsString())
        && q.FieldByName(u"FBBH00"_s).AsString() != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s)
        && !ExistsRegistration(UEdtGHH->text().trimmed())) {
        ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
        return;
    }
    if (kind != 0 && q.RecordCount() > 1) {
        TfrmYF_XZGHKS chooser(this);
        for (q.First(); !q.Eof(); q.Next())
            chooser.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(q.FieldByName(u"XM0000"_s).AsString(),
                q.FieldByName(u"GHH000"_s).AsString(), q.FieldByName(u"GHKSMC"_s).AsString()));
        chooser.LBox->setCurrentRow(0);
        if (chooser.ShowModal() == ModalResult::Cancel || chooser.LBox->currentRow() < 0)
            return;
        q.SetRecNo(chooser.LBox->currentRow() + 1);
    }
    FillRegistration(q);
    ReadInsurance();
    OfferUnprocessedPrescriptions();
}

void TfrmYF_MZCFGJ::FillRegistration(Query& row)
{
    PatientId = row.FieldByName(u"BRID00"_s).AsString();
    RegistrationDept = row.FieldByName(u"GHKS00"_s).AsString();
    RegistrationId = row.FieldByName(u"GHID00"_s).AsString();
    RegistrationNo = row.FieldByName(u"GHH000"_s).AsString();
    RememberedRegistrationNo = RegistrationNo;
    FeeClass = row.FieldByName(u"FBBH00"_s).AsString();
    UEdtGHH->setText(RegistrationNo);
    UEdtBLH->setText(row.FieldByName(u"BRBLH0"_s).AsString());
    EdtXM->setText(row.FieldByName(u"XM0000"_s).AsString());
    EdtXB->setText(row.FieldByName(u"XB0000"_s).AsString());
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"4"_s)
        EdtKS->setText(row.FieldByName(u"GHKSMC"_s).AsString());
    BirthDate = row.FieldByName(u"CSRQ00"_s).AsString();
    EdtNL->setText(GetAgeText(BirthDate));
    HandRegistrationToPanel();
}

void TfrmYF_MZCFGJ::ReadInsurance()
{
    Query q(u"select i.YBZXLB, i.YBBRLB, i.FBBH00 from BM_BRXXB0 b "
            u"join IC_YBBRLB i on i.YBLB00 = b.YBLB00 and i.FBBH00 = b.FBBH00 where b.BRID00 = :BRID00"_sql);
    q.ParamByName(u"BRID00"_s).SetAsString(PatientId);
    q.Open();
    InsuranceCategory = q.IsEmpty() ? QString() : q.FieldByName(u"YBZXLB"_s).AsString().trimmed();
    InsuredCategory = q.IsEmpty() ? QString() : q.FieldByName(u"YBBRLB"_s).AsString().trimmed();
    if (!q.IsEmpty())
        FeeClass = q.FieldByName(u"FBBH00"_s).AsString();
    if (InsuranceCategory.isEmpty())
        InsuranceCategory = u"0"_s;
    if (InsuredCategory.isEmpty())
        InsuredCategory = u"0"_s;
}

void TfrmYF_MZCFGJ::OfferUnprocessedPrescriptions()
{
    Query q(u"select CFLSH0 from YF_MZCF00 where GHH000 = :GHH000 and CFZT00 = '0' and CFZJE0 > 0 "
            u"and CFXZ00 = '0' and YPDLBH = :YPDLBH and YFBMBH = :YFBMBH and BRID00 is not null order by CFLSH0"_sql);
    q.ParamByName(u"GHH000"_s).SetAsString(RegistrationNo);
    q.ParamByName(u"YPDLBH"_s).SetAsString(PrescriptionClass);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.Open();
    const int found = q.RecordCount();
    if (found >= 1 && ConfirmYesNo(u"该挂号号已经存在处方,是否将原处方调出修改?"_s, 3)) {
        if (found == 1) {
            OpenFoundPrescription(q.FieldByName(u"CFLSH0"_s).AsString());
            return;
        }
        // The maintenance list of the registration, ten days back; a module without it shows nothing.
        if (TBaseDLLForm* list = CreateFormByClassName(u"TfrmYF_MZCFXG"_s)) {
            list->setProperty("StartDate", QDate::currentDate().addDays(-10));
            list->setProperty("RegistrationNo", RegistrationNo);
            list->setProperty("PatientId", PatientId);
            list->setProperty("LookupKind", LookupKind);
            QMetaObject::invokeMethod(list, "RunQuery");
            list->show();
        }
        return;
    }
    StartNewPrescription();
}

void TfrmYF_MZCFGJ::StartNewPrescription()
{
    Panel3->LoadTcmFeeState(RegistrationNo);
    TBtnAddClick();
}

void TfrmYF_MZCFGJ::OpenFoundPrescription(const QString& number)
{
    UEdtCFH->setText(number);
    if (!OpenPrescriptionHeader(number))
        return;
    const QString format = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    if (LoadedEntrySource_ != u"1"_s && format != u"3"_s) {
        ShowWarning(u"非药房输入的处方,药房不能修改."_s);
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        return;
    }
    CurrentNo = UEdtCFH->text().trimmed();
    OpenPrescriptionLines(CurrentNo);
    IEdtYS->setText(QueryCF00->FieldByName(u"YSXM00"_s).AsString());
    if (format == u"4"_s)
        EdtKS->setText(FirstValue(
            u"select BMMC00 from VW_YF_CFKS where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, LoadedDoctorDept_));
    else
        EdtKS->setText(QueryCF00->FieldByName(u"BMMC00"_s).AsString());
    EdtCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    UEdtTS->setText(QueryCF00->FieldByName(u"ZYTS00"_s).AsString());
    UEdtDJS->setText(QueryCF00->FieldByName(u"ZYDJS0"_s).AsString());
    const QString cls = QueryCF00->FieldByName(u"YPDLBH"_s).AsString();
    RememberedClass = KnownClass(cls);
    SetPrescriptionClass(RememberedClass);
    UEdtGHH->setText(QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed());
    PatientId = QueryCF00->FieldByName(u"BRID00"_s).AsString();
    RegistrationDept = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
    RegistrationId = QueryCF00->FieldByName(u"GHID00"_s).AsString();
    RegistrationNo = QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed();
    RememberedRegistrationNo = RegistrationNo;
    EdtXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
    EdtXB->setText(QueryCF00->FieldByName(u"XB0000"_s).AsString());
    BirthDate = QueryCF00->FieldByName(u"CSRQ00"_s).AsString();
    EdtNL->setText(GetAgeText(BirthDate));
    HandRegistrationToPanel();
    Panel3->LoadTcmFeeState(RegistrationNo);
    OpenDiagnoses(true);
}

bool TfrmYF_MZCFGJ::OpenPrescriptionHeader(const QString& number)
{
    Sql sql = u"select c.CFZJE0, c.YSGZH0, c.SSKS00, c.YSXM00, c.GHKS00, k.BMMC00, c.ZYTS00, c.ZYDJS0, c.GHID00, "
              u"c.GHH000, c.BRID00, c.BRXM00, c.XB0000, c.CSRQ00, c.YPDLBH, c.CFSRBZ "
              u"from YF_MZCF00 c left join VW_YF_YPCKFX k on k.BMBH00 = c.GHKS00 "
              u"where c.CFZT00 in ('0', '4') and c.CFXZ00 = '0' and c.YFBMBH = :YFBMBH and c.BRID00 is not null "
              u"and c.CFLSH0 = :CFLSH0"_sql;
    if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) != u"3"_s)
        sql += u" and c.CFSRBZ = '1'"_sql;
    QueryCF00->Close();
    QueryCF00->SetSQL(sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    QueryCF00->Open();
    PrescriptionLoaded = true;
    LoadedDoctorNo_ = QueryCF00->FieldByName(u"YSGZH0"_s).AsString();
    LoadedDoctorDept_ = QueryCF00->FieldByName(u"SSKS00"_s).AsString();
    LoadedEntrySource_ = QueryCF00->FieldByName(u"CFSRBZ"_s).AsString();
    return !QueryCF00->IsEmpty();
}

void TfrmYF_MZCFGJ::OpenPrescriptionLines(const QString& number)
{
    // The amount of each line as the module's line rounding gives it.
    OpenLinesWithAmounts(*QueryCFMX, LinesSql, number, [this] { CalcLineAmount(); });
}

void TfrmYF_MZCFGJ::ClearLines()
{
    OpenPrescriptionLines({});
}

void TfrmYF_MZCFGJ::UEdtGHHKeyDown()
{
    if (EditMode != 0) {
        UEdtCFH->setFocus();
        return;
    }
    // A card swiped into the edit leaves the case number there. The reader empties the edit on Enter
    // before it knows whether the text was swiped: a typed registration number is put back.
    const QString typed = UEdtGHH->text();
    QChar key = u'\r';
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, key)) {
        const QString caseNo = UEdtGHH->text().trimmed();
        UEdtGHH->clear();
        LoadPatientRegistration(3, caseNo);
        return;
    }
    UEdtGHH->setText(typed);
    LoadPatientRegistration(0, typed);
}

void TfrmYF_MZCFGJ::UEdtBLHKeyDown()
{
    LoadPatientRegistration(2, UEdtBLH->text());
}

void TfrmYF_MZCFGJ::TBtnReadCardClick()
{
    QString cardNo, patientId, faceNo;
    int staffNo = 0;
    if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {}))
        return;
    LoadPatientRegistration(1, patientId);
}

void TfrmYF_MZCFGJ::UEdtCFHKeyDown()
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
    const QString format = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    if (LoadedEntrySource_ != u"1"_s && format != u"3"_s) {
        ShowWarning(u"非药房输入的处方,药房不能修改."_s);
        return;
    }
    OpenFoundPrescription(number);
    UEdtBLH->setText(FirstValue(
        u"select BRBLH0 from BM_BRXXB0 where BRID00 = :BRID00"_sql, u"BRID00"_s, PatientId));
    if (QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        QueryCFMX->First();
        IEditZJYF->setText(QueryCFMX->FieldByName(u"ZJYFMC"_s).AsString());
        IEditPC->setText(QueryCFMX->FieldByName(u"PCMC00"_s).AsString());
    }
}

// ---- Lines ----

bool TfrmYF_MZCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    if (EditMode == 0 || typed.isEmpty() || !(typed.at(0).isLetterOrNumber() || typed.at(0) == u' '))
        return false;
    const int c = DBGridEh1->Col();
    if (c == cName) {
        Sql filter;
        QVariantMap params;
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
    if (c == cUsage) {
        PlaceLookupEditOverCell(PrescriptionClass == u"2"_s ? IEdtXMYF : IEdtYPYF, DBGridEh1, typed);
        return true;
    }
    if (c == cFreq) {
        PlaceLookupEditOverCell(IEdtPC, DBGridEh1, typed);
        return true;
    }
    return false;
}

void TfrmYF_MZCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
    const QString rowClass = v.value(13);
    if (!PrescriptionClass.isEmpty() && PrescriptionClass != rowClass
        && GetSysParam(u"YF_CFSFYXLBHK"_s, u"N"_s) == u"N"_s) {
        ShowWarning(u"不同类别的药品不能开在同一张处方上!"_s);
        DBGridEh1->SetCol(cName);
        return;
    }
    if (PrescriptionClass.isEmpty())
        PrescriptionClass = rowClass;
    if (!TakeChosenDrug(*QueryCFMX, v, CurrentNo))
        return;
    const bool herbal = PrescriptionClass == u"2"_s;
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(25));
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(v.value(21));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(22));
    QueryCFMX->FieldByName(herbal ? u"XMYFMC"_s : u"YPYFMC"_s).SetAsString(v.value(23));
    QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(v.value(18));
    QueryCFMX->FieldByName(u"YYSJ00"_s).SetAsString(v.value(19));
    QueryCFMX->FieldByName(u"YYSJDW"_s).SetAsString(u"*"_s + v.value(19) + v.value(20));
    QueryCFMX->FieldByName(u"ZQCS00"_s).SetAsString(v.value(24));
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(v.value(6));
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(v.value(16));
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(v.value(17));
    QueryCFMX->FieldByName(u"YPDLBH"_s).SetAsString(rowClass);
    CalcLineTotal();
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
}

QString TfrmYF_MZCFGJ::LineTotal(const QString& dose) const
{
    const QString factor = QueryCFMX->FieldByName(u"ZHL000"_s).AsString();
    if (PrescriptionClass == u"2"_s)
        return WholeUnits(dose, factor, UEdtTS->text(), u"1"_s);
    return WholeUnits(dose, factor, QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(),
        QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
}

void TfrmYF_MZCFGJ::CalcLineTotal()
{
    EditCurrentLine(*QueryCFMX);
    const QString total = LineTotal(QueryCFMX->FieldByName(u"CSL000"_s).AsString());
    if (!total.isEmpty())
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
}

void TfrmYF_MZCFGJ::CalcLineAmount()
{
    EditCurrentLine(*QueryCFMX);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits,
        FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString()) * FixedValue(QueryCFMX->FieldByName(u"YPZSL0"_s).AsString()));
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
}

void TfrmYF_MZCFGJ::QueryCFMXCSL000SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    if (!AcceptTypedNumber(text, u"每次剂量"_s) || !WorkedOutQuantityFits(LineTotal(text), u"药品总数量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text);
    CalcLineTotal();
}

void TfrmYF_MZCFGJ::QueryCFMXYYSJ00SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    // A typed duration counts for every class.
    const QString total = WholeUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
        QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), text, QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
    if (!AcceptTypedNumber(text, u"持续用药"_s) || !WorkedOutQuantityFits(total, u"药品总数量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YYSJ00"_s).SetAsString(text);
    if (!total.isEmpty())
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
}

void TfrmYF_MZCFGJ::QueryCFMXYPZSL0SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"药品总数量"_s))
        return;
    // A line holds whole units: a typed part of one is rounded up.
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(RoundedUpQuantity(text.trimmed().toDouble()));
    CalcLineAmount();
}

void TfrmYF_MZCFGJ::IEdtYPYFExit()
{
    if (IEdtYPYF->ResultValues.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"YPYFMC"_s).SetAsString(IEdtYPYF->ResultValues.value(0));
    }
    IEdtYPYF->ResultValues.clear();
    IEdtYPYF->clear();
    IEdtYPYF->hide();
}

void TfrmYF_MZCFGJ::IEdtXMYFExit()
{
    if (IEdtXMYF->ResultValues.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"XMYFMC"_s).SetAsString(IEdtXMYF->ResultValues.value(0));
    }
    IEdtXMYF->ResultValues.clear();
    IEdtXMYF->clear();
    IEdtXMYF->hide();
}

void TfrmYF_MZCFGJ::IEdtPCExit()
{
    const QStringList v = IEdtPC->ResultValues;
    if (v.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(v.value(0));
        QueryCFMX->FieldByName(u"YYSJDW"_s).SetAsString(u"*"_s + v.value(5) + v.value(6));
        QueryCFMX->FieldByName(u"ZQCS00"_s).SetAsString(v.value(7));
        QueryCFMX->FieldByName(u"PCID00"_s).SetAsString(v.value(1));
        const QString total = WholeUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
            QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(), v.value(7));
        if (!total.isEmpty())
            QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    }
    IEdtPC->ResultValues.clear();
    IEdtPC->clear();
    IEdtPC->hide();
}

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
        // The function only reads: a transaction its call began is not left open behind it; one open
        // before is the caller's.
        std::optional<Transaction> own;
        if (!HisDatabase()->InTransaction())
            own.emplace();
        StoredProc f(u"SF_YS_LYLJS0"_s);
        f.ParamByName(u"P_YPNM00"_s).SetAsString(QueryCFMX->FieldByName(u"YPNM00"_s).AsString());
        f.ParamByName(u"P_MCSL00"_s).SetAsString(QueryCFMX->FieldByName(u"CSL000"_s).AsString());
        f.ParamByName(u"P_Z2J000"_s).SetAsString(QueryCFMX->FieldByName(u"ZHL000"_s).AsString());
        f.ParamByName(u"P_PCID00"_s).SetAsString(QueryCFMX->FieldByName(u"PCID00"_s).AsString());
        f.ParamByName(u"P_ZQS000"_s).SetAsString(doses);
        f.ParamByName(u"P_BRID00"_s).SetAsString(PatientId);
        f.ParamByName(u"P_SFTSBZ"_s).SetAsString(u"N"_s);
        f.ParamByName(u"P_F2J000"_s).SetAsInteger(1);
        f.ParamByName(u"P_GHID00"_s).SetAsString(RegistrationId);
        f.ExecProc();
        total = f.ParamByName(u"Result"_s).AsString();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        total = u"0"_s;
        ShowWarning(e.ErrorText());
    }
    if (total.isEmpty())
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits,
        FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString()) * FixedValue(total));
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
    QueryCFMX->Post();
}

void TfrmYF_MZCFGJ::UEdtTSChange()
{
    // A dose count that is no count leaves the lines as they are; leaving the edit and the save name it.
    if (!HerbalDoseCountFault(UEdtTS->text()).isEmpty() || !QueryCFMX->Active() || !DBGridEh1->Editable())
        return;
    const int at = QueryCFMX->RecNo();
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    for (QueryCFMX->First(); !QueryCFMX->Eof(); QueryCFMX->Next())
        RecalcHerbalLineQuantity();
    if (at > 0)
        QueryCFMX->SetRecNo(at);
}


void TfrmYF_MZCFGJ::DBGridEh1Enter()
{
    if (EditMode == 0)
        return;
    const int c = DBGridEh1->Col();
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
            MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, cName);
        return;
    default:
        if (const int next = NextEntryColumn(DBGridEh1, c, cDurationUnit); next >= 0)
            DBGridEh1->SetCol(next);
        else
            MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, cName);
    }
}

void TfrmYF_MZCFGJ::SwitchLineUnit()
{
    if (EditMode == 0 || !QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString drug = QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    if (units.isEmpty())
        return;
    // The cycle goes on from the line's own unit, so every line walks all of its drug's units.
    const TDrugUnit* next = NextLineUnit(units, QueryCFMX->FieldByName(u"CFDW00"_s).AsString(),
        FixedValue(QueryCFMX->FieldByName(u"ZHL000"_s).AsString()), QueryCFMX->FieldByName(u"JLDW00"_s).AsString());
    if (!next)
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(next->Unit);
    QueryCFMX->FieldByName(u"ZHL000"_s).SetAsString(next->Factor);
    QueryCFMX->FieldByName(u"LSDJ00"_s).SetAsString(next->RetailPrice);
    QueryCFMX->FieldByName(u"GJDJ00"_s).SetAsString(next->BuyPrice);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits,
        FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString())
            * FixedValue(QueryCFMX->FieldByName(u"YPZSL0"_s).AsString()));
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
}

bool TfrmYF_MZCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    if (PrescriptionClass == u"2"_s) {
        if (const QString fault = HerbalDoseCountFault(UEdtTS->text()); !fault.isEmpty()) {
            ShowWarning(fault);
            UEdtTS->setFocus();
            return false;
        }
    }
    const QString decoctions = UEdtDJS->text().trimmed();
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
    if (!FindDuplicateText(drugs, repeated)) {
        QueryCFMX->Locate(u"YPNM00"_s, {repeated});
        ShowWarning(u"药品\""_s + QueryCFMX->FieldByName(u"YPMC00"_s).AsString() + u"\"重复输入!"_s);
        if (herbal)
            return false;
    }
    return true;
}

// ---- New, edit, save, delete ----

void TfrmYF_MZCFGJ::InsertSurchargeLine()
{
    FillSurchargeLine(*QueryCFMX, SurchargeItem, CurrentNo);
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(SurchargeItem.Unit);
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(u"1"_s);
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(u"7"_s);
    QueryCFMX->FieldByName(u"YPDLBH"_s).SetAsString(u"2"_s);
    CalcLineTotal();
    QueryCFMX->Append();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_MZCFGJ::TBtnAddClick()
{
    if (PatientId.isEmpty()) {
        ShowMsg(u"请输入挂号号."_s);
        UEdtGHH->setFocus();
        return;
    }
    if (GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"N"_s
        && ((PrescriptionClass == u"2"_s && GetSysParam(u"YF_ZYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s)
            || (PrescriptionClass == u"1"_s && GetSysParam(u"YF_CYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s))) {
        Transaction check; // the check keeps nothing
        if (!CheckPrescribingLimits(check))
            return;
    }
    CurrentNo = NextDocumentNo(u"MZYF_MZCFH"_s).trimmed();
    UEdtCFH->setText(CurrentNo);
    SetEditMode(1);
    EdtCFJE->clear();
    IEdtYS->clear();
    IEdtYS->ResultValues.clear();
    UEdtDJS->setText(u"0"_s);
    RememberedClass = PrescriptionClass;
    ClearLines();
    QueryCFMX->Append();
    IEdtYS->setFocus();
    OpenDiagnoses(true);
    if (SurchargeLineWanted(PrescriptionClass, ckBoxFJF))
        InsertSurchargeLine();
}

void TfrmYF_MZCFGJ::TBtnEditClick()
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
    OpenDiagnoses(true);
    SetPrescriptionClass(KnownClass(RememberedClass));
    if (DBGridEh1->isEnabled()) {
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(cName);
    } else {
        UEdtDJS->setFocus();
    }
}

void TfrmYF_MZCFGJ::TBtnCancelClick()
{
    QueryCFMX->CancelUpdates();
    ClearLines();
    OpenDiagnoses(false);
    SetEditMode(0);
    PrescriptionLoaded = false;
}

void TfrmYF_MZCFGJ::FormClose(TCloseAction& action)
{
    if (!MayCloseUnsaved(EditMode)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

bool TfrmYF_MZCFGJ::PatientCardStillMatches(const QString& message)
{
    if (LookupKind != 1)
        return true;
    QString cardNo, patientId, faceNo;
    int staffNo = 0;
    if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {}))
        return false;
    if (patientId.trimmed() != PatientId.trimmed()) {
        ShowWarning(message);
        return false;
    }
    return true;
}

QString TfrmYF_MZCFGJ::ChosenDoctorNo() const
{
    return IEdtYS->ResultValues.size() > 4 ? IEdtYS->ResultValues.value(4) : LoadedDoctorNo_;
}

QString TfrmYF_MZCFGJ::ChosenDoctorDept() const
{
    return IEdtYS->ResultValues.size() > 5 ? IEdtYS->ResultValues.value(5) : LoadedDoctorDept_;
}

Currency TfrmYF_MZCFGJ::PrescriptionTotal()
{
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromDouble(1));
    if (InsuranceCategory != u"0"_s)
        return RoundAmount(quint8(GetSysParam(u"YF_CFZJE_CZFS_YB"_s, u"0"_s).toInt()),
            GetSysParam(u"YF_CFZJE_SRWS_YB"_s, u"2"_s).toInt(), lines);
    return RoundedPrescriptionTotal(lines);
}

bool TfrmYF_MZCFGJ::CheckPrescribingLimits(Transaction& tx)
{
    StoredProc proc(u"SP_YF_CFGJTSXZ"_s);
    proc.Prepare();
    proc.ParamByName(u"V_BRID00"_s).SetAsString(PatientId);
    proc.ParamByName(u"V_GHID00"_s).SetAsString(RegistrationId);
    proc.ParamByName(u"V_ZYCFBZ"_s).SetAsString(PrescriptionClass == u"2"_s ? u"Y"_s
            : PrescriptionClass == u"1"_s                                    ? u"YN"_s
                                                                             : u"N"_s);
    proc.ExecProc();
    const QString answer = proc.ParamByName(u"V_RETURN"_s).AsString();
    QString message = proc.ParamByName(u"V_MESSAGE"_s).AsString();
    if (answer == u"N"_s) {
        ShowWarning(message);
        tx.Rollback(u"Rollback"_sql);
        return false;
    }
    if (!answer.contains(u"ASK"_s))
        return true;
    QString key;
    if (answer.contains(u"YF_ZYCFKJSBXTXZYZHZD"_s))
        key = u"YF_ZYCFKJSBXTXZYZHZD"_s;
    else if (answer.contains(u"YF_CYCFKJSBXTXZYZHZD"_s))
        key = u"YF_CYCFKJSBXTXZYZHZD"_s;
    else
        return true;
    const bool binding = GetSysParam(key, u"N"_s) == u"Y"_s;
    if (GetSysParam(u"YF_MZCFGJSFLRZD"_s, u"N"_s) == u"N"_s) {
        ShowWarning(message);
        tx.Rollback(u"Rollback"_sql);
        return false;
    }
    if (binding)
        message += u"\r\n  选择否将不能完成处方开具."_s;
    if (ConfirmYesNo(message, 3)) {
        // The operator goes to enter the TCM diagnosis first.
        QWidget* tcm = Panel3->DbGridEhZyzd;
        if (Panel3->isVisible() && Panel3->isEnabled() && tcm && tcm->isVisible() && tcm->isEnabled()) {
            tcm->setFocus();
            Panel3->DbGridEhZyzd->SetCol(0);
        }
        return false;
    }
    if (binding) {
        tx.Rollback(u"Rollback"_sql);
        return false;
    }
    return true;
}

int TfrmYF_MZCFGJ::WriteHeader(const Currency& total)
{
    const bool herbal = PrescriptionClass == u"2"_s;
    QVariantMap v {{u"CFLSH0"_s, CurrentNo.trimmed()}, {u"YFBMBH"_s, PharmacyDeptNo},
        {u"YPDLBH"_s, PrescriptionClass}, {u"GHID00"_s, RegistrationId}, {u"GHH000"_s, RegistrationNo},
        {u"BRID00"_s, PatientId}, {u"BRXM00"_s, EdtXM->text()}, {u"XB0000"_s, EdtXB->text()},
        {u"CSRQ00"_s, BirthDate}, {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()},
        {u"SSKS00"_s, ChosenDoctorDept()}, {u"GHKS00"_s, RegistrationDept},
        {u"ZYTS00"_s, herbal ? UEdtTS->text().trimmed() : u"1"_s},
        {u"ZYDJS0"_s, herbal ? UEdtDJS->text().trimmed() : u"0"_s}, {u"CZY000"_s, CurOperatorNo},
        {u"CFZJE0"_s, FixedText(total)}};
    if (EditMode == 1)
        return HisDatabase()->Execute(
            u"insert into YF_MZCF00 (CFLSH0, YFBMBH, YPDLBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, "
            u"YSXM00, CFSRBZ, ZYDJS0, SSKS00, GHKS00, ZYTS00, CFZT00, CZY000, CFZJE0, SRRQ00, SRSJ00) values "
            u"(:CFLSH0, :YFBMBH, :YPDLBH, :GHID00, :GHH000, :BRID00, :BRXM00, :XB0000, :CSRQ00, :YSGZH0, :YSXM00, "
            u"'1', :ZYDJS0, :SSKS00, :GHKS00, :ZYTS00, '0', :CZY000, :CFZJE0, to_char(sysdate(), 'YYYYMMDD'), "
            u"to_char(sysdate(), 'HH24:MI:SS'))"_sql,
            v);
    return HisDatabase()->Execute(
            u"update YF_MZCF00 set GHID00 = :GHID00, GHH000 = :GHH000, BRID00 = :BRID00, YPDLBH = :YPDLBH, "
            u"BRXM00 = :BRXM00, XB0000 = :XB0000, CSRQ00 = :CSRQ00, YSGZH0 = :YSGZH0, YSXM00 = :YSXM00, "
            u"SSKS00 = :SSKS00, ZYDJS0 = :ZYDJS0, ZYTS00 = :ZYTS00, CZY000 = :CZY000, CFZJE0 = :CFZJE0 "
            u"where CFLSH0 = :CFLSH0 and YFBMBH = :YFBMBH and CFZT00 in ('0', '4')"_sql,
            v);
}

bool TfrmYF_MZCFGJ::RunAfterPricingCheck(Transaction& tx)
{
    StoredProc proc(u"SP_XT_TSXZ00"_s);
    proc.Prepare();
    proc.ParamByName(u"V_FLAG00"_s).SetAsInteger(0);
    proc.ParamByName(u"V_GHZYID"_s).SetAsString(RegistrationId);
    proc.ParamByName(u"V_SFZDZD"_s).SetAsInteger(GetSysParam(u"YF_SFZDZD"_s, u"N"_s) == u"Y"_s ? 1 : 0);
    try {
        proc.ExecProc();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        tx.Rollback(u"Rollback"_sql);
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return false;
    }
    if (proc.ParamByName(u"V_RETURN"_s).AsInteger() != 0) {
        tx.Rollback(u"Rollback"_sql);
        ShowErrorDetail(u"错误"_s, proc.ParamByName(u"V_ERROR0"_s).AsString());
        return false;
    }
    return true;
}

void TfrmYF_MZCFGJ::ReopenAfterSave()
{
    for (QWidget* w : QList<QWidget*> {IEditZJYF, IEditPC, UEdtTS, DBGridEh1})
        w->setEnabled(true);
    OpenPrescriptionLines(CurrentNo);
    OpenPrescriptionHeader(CurrentNo);
    SetEditMode(0);
}

void TfrmYF_MZCFGJ::TBtnSaveClick()
{
    if (!PatientCardStillMatches(u"处方病人与卡病人不一致,无法保存!"_s))
        return;
    if (UEdtGHH->text().trimmed() != RememberedRegistrationNo) {
        ShowWarning(u"挂号号不对！"_s);
        UEdtGHH->setText(RememberedRegistrationNo);
        return;
    }
    if (UEdtCFH->text().trimmed() != CurrentNo) {
        ShowWarning(u"处方号不对！"_s);
        UEdtCFH->setText(CurrentNo);
        return;
    }
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    DropEmptyLastLine(*QueryCFMX);
    if (!ValidatePrescriptionLines())
        return;
    if (!LinesHoldSaneAmounts(
            *QueryCFMX, DBGridEh1, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromRaw(Currency::Scale), u"药品总数量"_s, cTotal))
        return;
    const Currency total = PrescriptionTotal();
    const bool diagnoses = DiagnosesKept();
    if (diagnoses) {
        HandRegistrationToPanel();
        if (!Panel3->CheckDiagnosesBeforeSave())
            return;
    }
    // Everything below is one transaction: any stop before its commit undoes all of it.
    Transaction tx;
    if (diagnoses && !Panel3->WriteDiagnoses(tx))
        return;
    if (diagnoses
        && ((PrescriptionClass == u"2"_s && GetSysParam(u"YF_ZYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s)
            || (PrescriptionClass == u"1"_s && GetSysParam(u"YF_CYCFKJSBXTXZYZHZD"_s, u"N"_s) != u"N"_s))
        && !CheckPrescribingLimits(tx))
        return;

    if (EditMode == 2) {
        const QString state = FirstValue(
            u"SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = :CFLSH0"_sql, u"CFLSH0"_s, CurrentNo);
        // A voided prescription is as finished as a charged one.
        if (QStringList {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"6"_s}.contains(state)) {
            tx.Rollback(u"Rollback"_sql); // the diagnoses written above
            ShowWarning(u"处方已处理,无法修改!"_s);
            return;
        }
    }
    try {
        if (QueryCFMX->IsEmpty()) {
            if (EditMode == 2) {
                // The header goes only while unprocessed, and the lines only with it: a charge since the
                // check above leaves both.
                if (!DeleteUnprocessedPrescription(
                        tx, u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 in ('0', '4')"_sql, CurrentNo)) {
                    ShowWarning(u"处方已处理,无法修改!"_s);
                    return;
                }
            } else {
                HisDatabase()->Execute(u"delete from YF_MZCFMX where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, CurrentNo}});
            }
            tx.Commit(u"Commit"_sql);
            QueryCFMX->CancelUpdates();
            UEdtCFH->clear();
            CurrentNo.clear();
            OpenPrescriptionHeader({});
            ClearLines();
            SetEditMode(0);
            return;
        }
        // The state is read again by the update itself: a charge in between leaves no row to update.
        if (WriteHeader(total) != 1) {
            tx.Rollback(u"Rollback"_sql);
            ShowWarning(u"处方已处理,无法修改!"_s);
            return;
        }
        QueryCFMX->ApplyUpdates();
        if (!RunAfterPricingCheck(tx))
            return;
        HandRegistrationToPanel();
        if (!Panel3->SaveTcmFeeOrder(tx, ChosenDoctorNo()))
            return;
        CommitSavedLines(tx, *QueryCFMX, u"Commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"保存出错."_s);
        EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
        PrescriptionLoaded = false;
        return;
    }
    ShowMsg(u"保存成功!"_s);
    Panel3->ChargeTcmFeeAfterSave();
    ReopenAfterSave();
    EdtCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
    PrescriptionLoaded = false;
    UEdtGHH->setFocus();
    UEdtGHH->selectAll();
}

void TfrmYF_MZCFGJ::TBtnDeleteClick()
{
    if (!PatientCardStillMatches(u"处方病人与卡病人不一致,无法保存!"_s))
        return;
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
                u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 in ('0', '4')"_sql,
                UEdtCFH->text().trimmed())) {
            ShowWarning(u"处方已处理,无法修改!"_s);
            return;
        }
        if (!Panel3->CancelTcmFeeOrder(tx))
            return;
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"错误"_s);
        return;
    }
    OpenPrescriptionHeader({});
    UEdtCFH->clear();
    EdtCFJE->clear();
    IEdtYS->clear();
    EdtKS->clear();
    CurrentNo.clear();
    Panel3->LoadTcmFeeState(RegistrationNo);
    OpenDiagnoses(false);
    ClearLines();
}

// ---- Keys ----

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

void TfrmYF_MZCFGJ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    QWidget* focus = focusWidget();
    if (key == Qt::Key_Tab) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if (key == Qt::Key_F2) {
        key = 0;
        RunGuarded([this] { TBtnReadCardClick(); });
        return;
    }
    if (shift & Qt::AltModifier) {
        if (key == Qt::Key_1) {
            UEdtGHH->setFocus();
            UEdtGHH->selectAll();
            key = 0;
        } else if (key == Qt::Key_5) {
            UEdtBLH->setFocus();
            UEdtBLH->selectAll();
            key = 0;
        }
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    bool handled = true;
    RunGuarded([&] {
        if (focus == UEdtGHH)
            UEdtGHHKeyDown();
        else if (focus == UEdtCFH)
            UEdtCFHKeyDown();
        else if (focus == UEdtBLH)
            UEdtBLHKeyDown();
        else if (focus == IEdtYPMC) {
            ApplyChosenDrug();
            IEdtYPMC->hide();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cDose);
        } else if (focus == IEdtYPYF || focus == IEdtXMYF) {
            focus == IEdtYPYF ? IEdtYPYFExit() : IEdtXMYFExit();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(PrescriptionClass == u"2"_s ? cTotal : cFreq);
        } else if (focus == IEdtPC) {
            IEdtPCExit();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cDuration);
        } else if (focus == IEdtYS) {
            if (GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"4"_s && IEdtYS->ResultValues.size() > 5) {
                RegistrationDept = IEdtYS->ResultValues.value(5);
                EdtKS->setText(FirstValue(
                    u"select BMMC00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, RegistrationDept));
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
            handled = false;
    });
    if (handled)
        key = 0;
}

bool TfrmYF_MZCFGJ::eventFilter(QObject* watched, QEvent* event)
{
    // Every typed character reaches the swipe reader: it tells a swipe from typing by the time since the
    // first one.
    if (watched == UEdtGHH && event->type() == QEvent::KeyPress && EditMode == 0) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0) != u'\r') {
            QChar key = text.at(0);
            RunGuarded([&] { ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, key); });
        }
    }
    if (watched == DBGridEh1) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            bool consumed = false;
            RunGuarded([&] {
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    DBGridEh1Enter();
                    consumed = true;
                } else if (k->key() == Qt::Key_Insert) {
                    if (EditMode != 0) {
                        QueryCFMX->Insert();
                        consumed = true;
                    }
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
    // The lookup list opening takes the focus into a window of its own: the edit's lookup is not over.
    const auto reason = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if (event->type() == QEvent::FocusOut && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        RunGuarded([&] {
            if (watched == IEdtYPMC && IEdtYPMC->isVisible()) {
                ApplyChosenDrug();
                IEdtYPMC->hide();
            } else if (watched == IEdtYPYF && IEdtYPYF->isVisible())
                IEdtYPYFExit();
            else if (watched == IEdtXMYF && IEdtXMYF->isVisible())
                IEdtXMYFExit();
            else if (watched == IEdtPC && IEdtPC->isVisible())
                IEdtPCExit();
            else if (watched == UEdtTS && UEdtTS->isVisible() && EditMode != 0)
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
        });
    }
    return TBaseDLLForm::eventFilter(watched, event);
}
