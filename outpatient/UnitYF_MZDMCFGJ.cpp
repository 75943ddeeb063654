#include "UnitYF_MZDMCFGJ.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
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
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_MZDMCFGJ>();

// Lines of 0 or less are not shown.
const Sql LinesSql = u"select m.CFID00, m.CFLSH0, m.YPNM00, m.YPMC00, m.YPGG00, m.GJDJ00, m.LSDJ00, m.YPYFMC, "
                     u"m.PFDJ00, m.CSL000, m.ZHL000, m.JLDW00, m.YPSCCJ, m.YPSCPH, m.KPHSS0, m.HSKPPH, m.ZFBL00, "
                     u"m.YBLB00, m.YPZSL0, m.CFDW00, m.YYSJ00, m.YYSJDW, m.PCMC00, d.LBBH00 YPDLBH, "
                     u"(select p.ZQCS00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) ZQCS00, "
                     u"(select p.PCID00 from BM_PC0000 p where p.PCMC00 = m.PCMC00 order by p.PCID00 limit 1) PCID00, "
                     u"cast(null as numeric) C_YPJE "
                     u"from YF_MZCFMX m left join BM_YD0000 d on d.YPNM00 = m.YPNM00 "
                     u"where m.CFLSH0 = :CFLSH0 and m.CSL000 > 0 order by m.CFID00"_sql;

QLabel* Static(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(60);
    return label;
}

// The dose over the factor, times the periods and the times per period, up to a whole line unit; empty
// without a positive factor.
QString WholeLineUnits(const QString& dose, const QString& factor, const QString& periods, const QString& times)
{
    try {
        const Currency f = FixedValue(factor);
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

TfrmYF_MZDMCFGJ::TfrmYF_MZDMCFGJ(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊毒麻处方划价"_s);
    auto* root = new QVBoxLayout(pnlBaseFormContainer);
    root->setContentsMargins(0, 0, 0, 0);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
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
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    pmFilter = new QMenu(this);
    pmFilter->setObjectName(u"pmFilter"_s);
    Z1 = pmFilter->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(pmFilter);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    btnShow = MakeToolButton(ToolBar1, u"btnShow"_s, TToolButtonKind::Options);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    for (QToolButton* b :
        {TBtnReadCard, TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, btnFilter, btnShow, TBtnExit, TBtnHelp})
        tools->addWidget(b);
    DBNav = new TDBNavigator(ToolBar1, u"DBNav"_s);
    tools->addWidget(DBNav);
    tools->addStretch(1);
    root->addWidget(ToolBar1);

    Panel1 = new QWidget(pnlBaseFormContainer);
    Panel1->setObjectName(u"Panel1"_s);
    auto* header = new QGridLayout(Panel1);
    UEdtCFH = new TUserMaskEdit(Panel1, u"UEdtCFH"_s);
    UEdtCFH->SetUserMaskType({TUserMaskValue::uvInt});
    UEdtGHH = new TUserMaskEdit(Panel1, u"UEdtGHH"_s);
    IEdtYS = new TInputEditBDE(Panel1, u"IEdtYS"_s);
    SetLookupTable(IEdtYS, u"VW_YF_CFYS"_s,
        {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"胸卡号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"员工号"_s, u"60"_s, u"是"_s,
            u"BMBH00"_s, u"科室"_s, u"60"_s, u"是"_s, u"CFJB00"_s, u"处方级别"_s, u"60"_s, u"是"_s, u"GZDJ00"_s,
            u"贵重等级"_s, u"60"_s, u"是"_s, u"MZDJ00"_s, u"麻醉等级"_s, u"60"_s, u"是"_s, u"DPDJ00"_s,
            u"毒品等级"_s, u"60"_s, u"是"_s, u"SJDJ00"_s, u"精神等级"_s, u"60"_s, u"是"_s},
        u"XKH000"_s, u"ZWXM00"_s);
    IEdtBZ = new TInputEditBDE(Panel1, u"IEdtBZ"_s);
    SetLookupTable(IEdtBZ, u"BM_DMZD00"_s,
        {u"BZMC00"_s, u"病症名称"_s, u"120"_s, u"是"_s, u"BZBH00"_s, u"病症编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s, u"BZID00"_s, u"ID"_s, u"0"_s,
            u"否"_s},
        u"BZBH00"_s, u"BZMC00"_s);
    EdtDZ = new QLineEdit(Panel1);
    EdtDZ->setObjectName(u"EdtDZ"_s);
    EdtZJLXBH = new QLineEdit(Panel1);
    EdtZJLXBH->setObjectName(u"EdtZJLXBH"_s);
    UEdtBLH = new TUserMaskEdit(Panel1, u"UEdtBLH"_s);
    stXM = Static(Panel1, u"stXM"_s);
    stXB = Static(Panel1, u"stXB"_s);
    stNL = Static(Panel1, u"stNL"_s);
    stKS = Static(Panel1, u"stKS"_s);
    stCFJE = Static(Panel1, u"stCFJE"_s);
    int col = 0;
    const auto add = [&](const QString& caption, QWidget* w) {
        header->addWidget(new QLabel(caption, Panel1), col / 12, col % 12);
        header->addWidget(w, col / 12, col % 12 + 1);
        col += 2;
    };
    add(u"处方号"_s, UEdtCFH);
    add(u"挂号号(&1)"_s, UEdtGHH);
    add(u"姓名"_s, stXM);
    add(u"性别"_s, stXB);
    add(u"年龄"_s, stNL);
    add(u"科室"_s, stKS);
    add(u"医生"_s, IEdtYS);
    add(u"病症"_s, IEdtBZ);
    add(u"患者地址"_s, EdtDZ);
    add(u"身份证号"_s, EdtZJLXBH);
    add(u"病历号(&5)"_s, UEdtBLH);
    add(u"处方金额"_s, stCFJE);
    root->addWidget(Panel1);

    QueryCFMX = new Query(LinesSql, nullptr, this);
    QueryCFMX->setObjectName(u"QueryCFMX"_s);
    DBNav->SetDataSet(QueryCFMX);
    QueryCF00 = new Query({}, nullptr, this);
    QueryCF00->setObjectName(u"QueryCF00"_s);
    const Sql values = u":CFLSH0, :YPNM00, :YPMC00, :YPGG00, :GJDJ00, :LSDJ00, :YPYFMC, :PFDJ00, :CSL000, :ZHL000, "
                       u":JLDW00, :YPSCCJ, :YPSCPH, :KPHSS0, :HSKPPH, :ZFBL00, :YBLB00, :YPZSL0, :CFDW00, :YYSJ00, "
                       u":YYSJDW, :PCMC00"_sql;
    const Sql columns = u"CFLSH0, YPNM00, YPMC00, YPGG00, GJDJ00, LSDJ00, YPYFMC, PFDJ00, CSL000, ZHL000, JLDW00, "
                        u"YPSCCJ, YPSCPH, KPHSS0, HSKPPH, ZFBL00, YBLB00, YPZSL0, CFDW00, YYSJ00, YYSJDW, PCMC00"_sql;
    UpdateSQL1.InsertSQL = u"insert into YF_MZCFMX (CFID00, "_sql + columns
        + u") values (nextval('SQ_YS_CFMX00_CFID00'), "_sql + values + u")"_sql;
    UpdateSQL1.ModifySQL = u"update YF_MZCFMX set ("_sql + columns + u") = ("_sql + values
        + u") where CFID00 = :OLD_CFID00"_sql;
    UpdateSQL1.DeleteSQL = u"delete from YF_MZCFMX where CFID00 = :OLD_CFID00"_sql;
    QueryCFMX->SetUpdateObject(&UpdateSQL1);
    QueryCFMX->SetCachedUpdates(true);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    BuildLineGrid();
    root->addWidget(DBGridEh1, 1);

    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    {
        const QStringList columnsShown {u"YPMC00"_s, u"YPGG00"_s, u"YPBM00"_s, u"PYSM00"_s, u"WBSM00"_s, u"YPNM00"_s,
            u"MZFYDW"_s, u"K2J000"_s, u"LSJ000"_s, u"Z2J000"_s, u"M2J000"_s, u"GJJ000"_s, u"YKBMBH"_s, u"LBBH00"_s,
            u"YKKC00"_s, u"YBLBMC"_s, u"ZFBL00"_s, u"YBLB00"_s, u"SPM000"_s, u"JLDW00"_s};
        const QHash<QString, QString> captions {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
            {u"YPBM00"_s, u"编码"_s}, {u"PYSM00"_s, u"拼音"_s}, {u"WBSM00"_s, u"五笔"_s}, {u"YKKC00"_s, u"库存"_s},
            {u"YBLBMC"_s, u"医保"_s}, {u"ZFBL00"_s, u"比率"_s}, {u"SPM000"_s, u"商品名"_s}};
        QStringList fields;
        for (const QString& c : columnsShown)
            fields << c << captions.value(c, c) << u"60"_s << (captions.contains(c) ? u"是"_s : u"否"_s);
        SetLookupTable(IEdtYPMC, u"VW_YF_DMYPSRTS"_s, fields, u"YPBM00"_s, u"YPMC00"_s);
    }
    IEdtYPMC->DispWinWidth = 500;
    IEdtYPYF = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPYF"_s);
    SetUsageLookup(IEdtYPYF);
    IEdtPC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtPC"_s);
    SetFrequencyLookup(IEdtPC);
    IEdtCJ = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtCJ"_s);
    SetLookupTable(IEdtCJ, u"BM_YPSCCJ"_s,
        {u"SCCJZW"_s, u"生产厂家"_s, u"150"_s, u"是"_s, u"SCCJBH"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s, u"是"_s},
        u"SCCJBH"_s, u"SCCJZW"_s);
    for (TInputEditBDE* e : {IEdtYPMC, IEdtYPYF, IEdtPC, IEdtCJ}) {
        e->hide();
        e->installEventFilter(this);
    }
    IEdtYS->installEventFilter(this);
    DBGridEh1->installEventFilter(this);
    UEdtGHH->installEventFilter(this);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    connect(btnShow, &QToolButton::clicked, this, Guarded([this] { ShowGridEhColumnChooser(DBGridEh1, this); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

TfrmYF_MZDMCFGJ::~TfrmYF_MZDMCFGJ() = default;

void TfrmYF_MZDMCFGJ::BuildLineGrid()
{
    auto* g = DBGridEh1;
    const auto column = [g](const QString& field, const QString& caption, int width, bool readOnly) {
        TGridColumn* c = g->AddColumn(u"DBGridEh1Column_"_s + field, field, caption, width);
        c->ReadOnly = readOnly;
        return c;
    };
    TGridColumn* name = column(u"YPMC00"_s, u"药品名称"_s, 160, false);
    name->FooterText = u"合  计"_s;
    name->FooterKind = TFooterKind::Text;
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
    column(u"YPSCCJ"_s, u"生产厂家"_s, 100, false);
    column(u"YPSCPH"_s, u"生产批号"_s, 70, false);
    column(u"KPHSS0"_s, u"空瓶回收数"_s, 60, false);
    column(u"HSKPPH"_s, u"回收空瓶批号"_s, 70, false);
    TGridColumn* insurance = column(u"YBLB00"_s, u"医保类别"_s, 60, true);
    insurance->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s, u"医保"_s};
    insurance->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s};
    column(u"ZFBL00"_s, u"自付比率"_s, 50, true);
    g->SetFooterVisible(true);
    g->SetStripes(true);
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

void TfrmYF_MZDMCFGJ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    SetEditMode(0);
}

void TfrmYF_MZDMCFGJ::FormShow()
{
    const QString kind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (kind != u"N"_s)
        setWindowTitle(u"门诊"_s + kind + u"处方划价"_s);
    SetEditMode(0);
    UEdtGHH->setFocus();
}

bool TfrmYF_MZDMCFGJ::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        RunGuarded([] { ShowModuleHint(u"请输入挂号号然后回车"_s); });
    return TBaseDLLForm::event(e);
}

void TfrmYF_MZDMCFGJ::FormClose(TCloseAction& action)
{
    if (EditMode != 0 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_MZDMCFGJ::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget* w : QList<QWidget*> {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UEdtCFH->setReadOnly(!browse);
    UEdtGHH->setReadOnly(!browse);
    IEdtYS->setEnabled(!browse);
    IEdtBZ->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    if (browse) {
        UEdtCFH->selectAll();
        UEdtCFH->setFocus();
        ShowModuleHint(u"浏览"_s);
    } else {
        ShowModuleHint((mode == 1 ? u"增加"_s : u"修改"_s) + u"     F5--切换单位    Ctrl+Del键删除一行"_s);
    }
}

// ---- Registration ----

void TfrmYF_MZDMCFGJ::LoadPatientRegistration(int kind, const QString& rawValue)
{
    LookupKind = kind;
    const QString value = rawValue.trimmed();
    Sql sql = u"select X.GHID00, X.BRID00, X.GHH000, X.XM0000, X.XB0000, X.FBBH00, X.CSRQ00, X.GHKS00, "
              u"B.BMMC00 GHKSMC from VW_YS_YXGH00 X join BM_BMBM00 B on X.GHKS00 = B.BMBH00 where "_sql;
    if (kind == 0)
        sql += u"X.GHH000 = :V"_sql;
    else if (kind == 2)
        sql += u"X.BRBLH0 = :V"_sql;
    else
        sql += u"X.BRID00 = :V"_sql;
    sql += u" order by X.GHH000"_sql;
    Query q(sql);
    q.ParamByName(u"V"_s).SetAsString(value);
    q.Open();
    if (q.IsEmpty()) {
        QLineEdit* focus = kind == 2 ? static_cast<QLineEdit*>(UEdtBLH) : UEdtGHH;
        ShowMsg(kind == 0 ? u"该挂号号不存在或已经失效！"_s
                          : kind == 2 ? u"该病历号不存在或无有效的挂号！"_s : u"该病人卡未挂号！"_s);
        focus->setFocus();
        focus->selectAll();
        return;
    }
    FeeClass = q.FieldByName(u"FBBH00"_s).AsString().trimmed();
    if ((kind == 0 || kind == 2) && HasActiveCardAccount(q.FieldByName(u"BRID00"_s).AsString())
        && FeeClass != GetSysParam(u"XT_BRBYKFB"_s, u"1"_s) && !ExistsRegistration(UEdtGHH->text().trimmed())) {
        ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
        return;
    }
    if (kind != 0 && q.RecordCount() > 1) {
        TfrmYF_XZGHKS chooser(this);
        for (q.First(); !q.Eof(); q.Next())
            chooser.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(q.FieldByName(u"XM0000"_s).AsString().trimmed(),
                q.FieldByName(u"GHH000"_s).AsString(), q.FieldByName(u"GHKSMC"_s).AsString()));
        chooser.LBox->setCurrentRow(0);
        if (chooser.ShowModal() == ModalResult::Cancel || chooser.LBox->currentRow() < 0)
            return;
        q.SetRecNo(chooser.LBox->currentRow() + 1);
    }
    PatientId = q.FieldByName(u"BRID00"_s).AsString();
    RegistrationNo = q.FieldByName(u"GHH000"_s).AsString().trimmed();
    UEdtGHH->setText(RegistrationNo);
    RegistrationDept = q.FieldByName(u"GHKS00"_s).AsString();
    RegistrationId = q.FieldByName(u"GHID00"_s).AsString();
    stXM->setText(q.FieldByName(u"XM0000"_s).AsString().trimmed());
    stXB->setText(q.FieldByName(u"XB0000"_s).AsString().trimmed());
    stKS->setText(q.FieldByName(u"GHKSMC"_s).AsString().trimmed());
    BirthDate = q.FieldByName(u"CSRQ00"_s).AsString();
    stNL->setText(GetAgeText(BirthDate));
    ReadPatientDetails();
    OfferUnprocessedPrescriptions();
}

void TfrmYF_MZDMCFGJ::ReadPatientDetails()
{
    // A patient without an insurance class row keeps the address and identity number shown.
    Query q(u"select A.BRJTDZ, B.YBZXLB YBLB00, A.YBBRLB, A.FBBH00, "
            u"decode(A.BRZJLX, '身份证', A.BRZJBH, '') BRZJBH from BM_BRXXB0 A "
            u"left join IC_YBBRLB B on A.YBLB00 = B.YBLB00 and B.FBBH00 = A.FBBH00 where A.BRID00 = :BRID00"_sql);
    q.ParamByName(u"BRID00"_s).SetAsString(PatientId);
    q.Open();
    EdtDZ->setText(q.FieldByName(u"BRJTDZ"_s).AsString());
    EdtZJLXBH->setText(q.FieldByName(u"BRZJBH"_s).AsString());
    InsuranceCategory = q.FieldByName(u"YBLB00"_s).AsString().trimmed();
    InsuredCategory = q.FieldByName(u"YBBRLB"_s).AsString().trimmed();
    if (!q.IsEmpty())
        FeeClass = q.FieldByName(u"FBBH00"_s).AsString().trimmed();
    if (InsuranceCategory.isEmpty())
        InsuranceCategory = u"0"_s;
    if (InsuredCategory.isEmpty())
        InsuredCategory = u"0"_s;
}

void TfrmYF_MZDMCFGJ::OfferUnprocessedPrescriptions()
{
    Query q(u"select CFLSH0 from YF_MZCF00 where GHH000 = :GHH000 and CFZT00 = '0' and CFZJE0 > 0 "
            u"and CFXZ00 <> '0' and YFBMBH = :YFBMBH and BRID00 is not null order by CFLSH0"_sql);
    q.ParamByName(u"GHH000"_s).SetAsString(RegistrationNo);
    q.ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.Open();
    const int found = q.RecordCount();
    if (found >= 1 && ConfirmYesNo(u"该挂号号已经存在处方,是否将原处方调出修改?"_s, 3)) {
        if (found == 1) {
            UEdtCFH->setText(q.FieldByName(u"CFLSH0"_s).AsString());
            OpenFoundPrescription();
            return;
        }
        // The maintenance list of the patient, ten days back, as a window of its own.
        if (TBaseDLLForm* list = CreateFormByClassName(u"TfrmYF_MZDMCFXG"_s)) {
            list->setProperty("StartDate", QDate::currentDate().addDays(-10));
            list->setProperty("PatientId", PatientId);
            list->setProperty("RegistrationNo", UEdtGHH->text().trimmed());
            list->show();
            QMetaObject::invokeMethod(list, "RunQuery");
        }
        return;
    }
    TBtnAddClick();
}

// ---- Opening by number ----

bool TfrmYF_MZDMCFGJ::OpenPrescriptionHeader(const QString& number)
{
    QueryCF00->Close();
    QueryCF00->SetSQL(u"select C.CFZJE0, C.YSGZH0, C.SSKS00, C.YSXM00, C.GHKS00, F.BMMC00, C.ZYTS00, C.GHID00, "
                      u"C.GHH000, C.BRID00, C.BRXM00, C.XB0000, C.CSRQ00, C.YPDLBH, C.BZID00, C.BRDZ00, C.BZMC00, "
                      u"C.CFSRBZ from YF_MZCF00 C left join VW_YF_YPCKFX F on C.GHKS00 = F.BMBH00 "
                      u"where C.CFZT00 = '0' and C.CFXZ00 <> '0' and C.YFBMBH = :YFBMBH and C.CFLSH0 = :CFLSH0"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"CFLSH0"_s).SetAsString(number.trimmed());
    QueryCF00->Open();
    LoadedDoctorNo_ = QueryCF00->FieldByName(u"YSGZH0"_s).AsString();
    LoadedDoctorDept_ = QueryCF00->FieldByName(u"SSKS00"_s).AsString();
    LoadedDisease_ = QueryCF00->FieldByName(u"BZID00"_s).AsString();
    return !QueryCF00->IsEmpty();
}

void TfrmYF_MZDMCFGJ::OpenPrescriptionLines(const QString& number)
{
    OpenLinesWithAmounts(*QueryCFMX, LinesSql, number, [this] { CalcLineAmount(); });
}

void TfrmYF_MZDMCFGJ::ClearLines()
{
    OpenPrescriptionLines({});
}

void TfrmYF_MZDMCFGJ::UEdtCFHKeyDown()
{
    if (EditMode != 0) {
        IEdtBZ->setFocus();
        return;
    }
    ExpandTypedPrescriptionNo(UEdtCFH);
    OpenFoundPrescription();
}

void TfrmYF_MZDMCFGJ::OpenFoundPrescription()
{
    if (!OpenPrescriptionHeader(UEdtCFH->text())) {
        ClearLines();
        ShowPrescriptionNotFound(UEdtCFH);
        return;
    }
    if (QueryCF00->FieldByName(u"CFSRBZ"_s).AsString() != u"1"_s) {
        ShowWarning(u"该处方药房不能修改,只能由输入者修改."_s);
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        return;
    }
    CurrentNo = UEdtCFH->text().trimmed();
    OpenPrescriptionLines(CurrentNo);
    IEdtBZ->setText(QueryCF00->FieldByName(u"BZMC00"_s).AsString());
    IEdtBZ->ResultValues.clear();
    stKS->setText(QueryCF00->FieldByName(u"BMMC00"_s).AsString().trimmed());
    IEdtYS->setText(QueryCF00->FieldByName(u"YSXM00"_s).AsString());
    IEdtYS->ResultValues.clear();
    stCFJE->setText(QString::asprintf("%1.2f", QueryCF00->FieldByName(u"CFZJE0"_s).AsFloat()));
    DrugClass = QueryCF00->FieldByName(u"YPDLBH"_s).AsString().trimmed();
    RegistrationNo = QueryCF00->FieldByName(u"GHH000"_s).AsString().trimmed();
    UEdtGHH->setText(RegistrationNo);
    RegistrationDept = QueryCF00->FieldByName(u"GHKS00"_s).AsString();
    PatientId = QueryCF00->FieldByName(u"BRID00"_s).AsString();
    RegistrationId = QueryCF00->FieldByName(u"GHID00"_s).AsString();
    stXM->setText(QueryCF00->FieldByName(u"BRXM00"_s).AsString());
    stXB->setText(QueryCF00->FieldByName(u"XB0000"_s).AsString());
    BirthDate = QueryCF00->FieldByName(u"CSRQ00"_s).AsString();
    stNL->setText(GetAgeText(BirthDate));
    LoadedDoctorName_ = IEdtYS->text();
    ReadLoadedDoctorGrades();
    ReadPatientDetails();
}

// The grades of the loaded prescription's doctor, so an edit is checked against them.
void TfrmYF_MZDMCFGJ::ReadLoadedDoctorGrades()
{
    const std::unique_ptr<Query> doctor = OpenNewQuery(
        u"select MZDJ00, DPDJ00, SJDJ00 from VW_YF_CFYS where YGBH00 = :YGBH00"_sql, {{u"YGBH00"_s, LoadedDoctorNo_}});
    NarcoticGrade = doctor->IsEmpty() ? u"0"_s : doctor->FieldByName(u"MZDJ00"_s).AsString().trimmed();
    ToxicGrade = doctor->IsEmpty() ? u"0"_s : doctor->FieldByName(u"DPDJ00"_s).AsString().trimmed();
    PsychotropicGrade = doctor->IsEmpty() ? u"0"_s : doctor->FieldByName(u"SJDJ00"_s).AsString().trimmed();
}

// ---- Lookups of the header ----

void TfrmYF_MZDMCFGJ::UEdtGHHKeyDown()
{
    if (EditMode != 0) {
        UEdtCFH->setFocus();
        return;
    }
    // A swiped card leaves the case number in the edit; the reader empties it on Enter before it knows
    // whether the text was swiped, so a typed registration number is put back.
    const QString typed = UEdtGHH->text();
    QChar key = u'\r';
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, key)) {
        const QString caseNo = UEdtGHH->text().trimmed();
        UEdtGHH->clear();
        const std::unique_ptr<Query> q =
            OpenNewQuery(u"select BRID00 from BM_BRXXB0 where BRBLH0 = :BRBLH0"_sql, {{u"BRBLH0"_s, caseNo}});
        LoadPatientRegistration(3, q->FieldByName(u"BRID00"_s).AsString());
        return;
    }
    UEdtGHH->setText(typed);
    LoadPatientRegistration(0, typed);
}

void TfrmYF_MZDMCFGJ::UEdtBLHKeyDown()
{
    LoadPatientRegistration(2, UEdtBLH->text());
}

void TfrmYF_MZDMCFGJ::TBtnReadCardClick()
{
    QString cardNo, patientId, faceNo;
    int staffNo = 0;
    if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {}))
        return;
    LoadPatientRegistration(1, patientId);
}

void TfrmYF_MZDMCFGJ::IEdtYSExit()
{
    const QStringList& v = IEdtYS->ResultValues;
    if (v.size() > 10) {
        NarcoticGrade = v.value(8).trimmed();
        ToxicGrade = v.value(9).trimmed();
        PsychotropicGrade = v.value(10).trimmed();
    } else if (EditMode == 2 && !LoadedDoctorNo_.isEmpty() && IEdtYS->text() == LoadedDoctorName_) {
        ReadLoadedDoctorGrades();   // the loaded prescription's doctor kept
    } else {
        NarcoticGrade = ToxicGrade = PsychotropicGrade = u"0"_s;
    }
    if (NarcoticGrade == u"0"_s && ToxicGrade == u"0"_s && PsychotropicGrade == u"0"_s)
        ShowWarning(u"该医生无毒麻处方权!"_s);
}

QString TfrmYF_MZDMCFGJ::ChosenDoctorNo() const
{
    return IEdtYS->ResultValues.size() > 4 ? IEdtYS->ResultValues.value(4) : LoadedDoctorNo_;
}

QString TfrmYF_MZDMCFGJ::ChosenDoctorDept() const
{
    return IEdtYS->ResultValues.size() > 5 ? IEdtYS->ResultValues.value(5) : LoadedDoctorDept_;
}

QString TfrmYF_MZDMCFGJ::ChosenDisease() const
{
    if (IEdtBZ->ResultValues.size() > 4)
        return IEdtBZ->ResultValues.value(4);
    return EditMode == 2 ? LoadedDisease_ : QString();
}

// ---- Grades ----

// A drug is within the doctor's grades when its narcotic and toxic grades are at most the doctor's (as
// texts) and its psychotropic grade is 0 or, for a doctor graded above 0, at least the doctor's.
Sql TfrmYF_MZDMCFGJ::GradeCondition() const
{
    Sql sql = u"(MZDJ00 <= :DM_MZDJ00 and DPDJ00 <= :DM_DPDJ00 and ((SJDJ00 >= cast(:DM_SJDJ00 as numeric) "
              u"and cast(:DM_SJDJ00 as numeric) > 0) or SJDJ00 = 0)) and "_sql;
    if (InsuranceCategory != u"0"_s)
        sql += u"YBZXLB = :DM_YBZXLB and YBBRLB = :DM_YBBRLB and FBBH00 = :DM_FBBH00 and "_sql;
    return sql;
}

QVariantMap TfrmYF_MZDMCFGJ::GradeParams() const
{
    QVariantMap p {{u"DM_MZDJ00"_s, NarcoticGrade}, {u"DM_DPDJ00"_s, ToxicGrade},
        {u"DM_SJDJ00"_s, PsychotropicGrade.isEmpty() ? u"0"_s : PsychotropicGrade}};
    if (InsuranceCategory != u"0"_s) {
        p.insert(u"DM_YBZXLB"_s, InsuranceCategory);
        p.insert(u"DM_YBBRLB"_s, InsuredCategory);
        p.insert(u"DM_FBBH00"_s, FeeClass);
    }
    return p;
}

bool TfrmYF_MZDMCFGJ::DrugWithinGrades(const QString& drug)
{
    const Sql view = InsuranceCategory != u"0"_s ? u"VW_YF_YBDMYPSRTS"_sql : u"VW_YF_DMYPSRTS"_sql;
    QVariantMap p = GradeParams();
    p.insert(u"YFBMBH"_s, PharmacyDeptNo);
    p.insert(u"YPNM00"_s, drug);
    const std::unique_ptr<Query> q = OpenNewQuery(u"select count(1) COUNT0 from "_sql + view + u" where "_sql
            + GradeCondition() + u"YFBMBH = :YFBMBH and YPNM00 = :YPNM00"_sql,
        p);
    return q->FieldByName(u"COUNT0"_s).AsInteger() > 0;
}

// ---- Lines ----

bool TfrmYF_MZDMCFGJ::DBGridEh1KeyPress(const QString& typed)
{
    if (EditMode == 0 || typed.isEmpty())
        return false;
    const QChar key = typed.at(0);
    const int c = DBGridEh1->Col();
    if (c == cDoseUnit && (key == u'-' || key == u'E' || key == u'e'))
        return true;
    if (c == cMaker) {
        if (key != u' ')
            return false;
        BeginGridLookup(IEdtCJ, DBGridEh1, {});
        return true;
    }
    if (!(key.isLetterOrNumber() || key == u' '))
        return false;
    if (c == cName) {
        IEdtYPMC->QueryOption.TableName = InsuranceCategory != u"0"_s ? u"VW_YF_YBDMYPSRTS"_s : u"VW_YF_DMYPSRTS"_s;
        IEdtYPMC->QueryOption.FilterStr = GradeCondition();
        IEdtYPMC->QueryOption.FilterParams = GradeParams();
        BeginGridDrugLookup(IEdtYPMC, DBGridEh1, typed.trimmed());
        return true;
    }
    if (c == cUsage) {
        PlaceLookupEditOverCell(IEdtYPYF, DBGridEh1, typed.trimmed());
        return true;
    }
    if (c == cFreq) {
        PlaceLookupEditOverCell(IEdtPC, DBGridEh1, typed.trimmed());
        return true;
    }
    return false;
}

void TfrmYF_MZDMCFGJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() <= 6)
        return;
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
    if (DrugClass.isEmpty())
        DrugClass = rowClass;
    QueryCFMX->FieldByName(u"YPMC00"_s).SetAsString(v.value(18));
    QueryCFMX->FieldByName(u"JLDW00"_s).SetAsString(v.value(19));
    QueryCFMX->FieldByName(u"CFDW00"_s).SetAsString(v.value(6));
    QueryCFMX->FieldByName(u"ZFBL00"_s).SetAsString(v.value(16));
    QueryCFMX->FieldByName(u"YBLB00"_s).SetAsString(v.value(17));
    QueryCFMX->FieldByName(u"YPDLBH"_s).SetAsString(rowClass);
    CalcLineTotal();
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
}

void TfrmYF_MZDMCFGJ::ApplyChosenMaker()
{
    const QString maker = IEdtCJ->text();
    if (!maker.isEmpty() && QueryCFMX->Active() && !QueryCFMX->IsEmpty()) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"YPSCCJ"_s).SetAsString(maker);
    }
    IEdtCJ->ResultValues.clear();
    IEdtCJ->clear();
    IEdtCJ->hide();
}

void TfrmYF_MZDMCFGJ::IEdtYPYFExit()
{
    if (IEdtYPYF->ResultValues.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"YPYFMC"_s).SetAsString(IEdtYPYF->ResultValues.value(0));
    }
    IEdtYPYF->ResultValues.clear();
    IEdtYPYF->clear();
    IEdtYPYF->hide();
}

void TfrmYF_MZDMCFGJ::IEdtPCExit()
{
    const QStringList v = IEdtPC->ResultValues;
    if (v.size() > 3) {
        EditCurrentLine(*QueryCFMX);
        QueryCFMX->FieldByName(u"PCMC00"_s).SetAsString(v.value(0));
        QueryCFMX->FieldByName(u"YYSJDW"_s).SetAsString(u"*"_s + v.value(5) + v.value(6));
        QueryCFMX->FieldByName(u"ZQCS00"_s).SetAsString(v.value(7));
        QueryCFMX->FieldByName(u"PCID00"_s).SetAsString(v.value(1));
        CalcLineTotal();
    }
    IEdtPC->ResultValues.clear();
    IEdtPC->clear();
    IEdtPC->hide();
}

void TfrmYF_MZDMCFGJ::CalcLineTotal()
{
    EditCurrentLine(*QueryCFMX);
    const QString total = WholeLineUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
        QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(),
        QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
    if (!total.isEmpty())
        QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(total);
    CalcLineAmount();
}

void TfrmYF_MZDMCFGJ::CalcLineAmount()
{
    EditCurrentLine(*QueryCFMX);
    const Currency amount = RoundAmount(RxLineRoundMode, RxLineAmountDigits,
        FixedValue(QueryCFMX->FieldByName(u"LSDJ00"_s).AsString())
            * FixedValue(QueryCFMX->FieldByName(u"YPZSL0"_s).AsString()));
    QueryCFMX->FieldByName(u"C_YPJE"_s).SetAsFloat(amount.ToDouble());
}

void TfrmYF_MZDMCFGJ::QueryCFMXCSL000SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"每次剂量"_s))
        return;
    const QString total = WholeLineUnits(text, QueryCFMX->FieldByName(u"ZHL000"_s).AsString(),
        QueryCFMX->FieldByName(u"YYSJ00"_s).AsString(), QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
    if (!WorkedOutQuantityFits(total, u"药品总量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"CSL000"_s).SetAsString(text);
    CalcLineTotal();
}

void TfrmYF_MZDMCFGJ::QueryCFMXYYSJ00SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"持续用药"_s))
        return;
    const QString total = WholeLineUnits(QueryCFMX->FieldByName(u"CSL000"_s).AsString(),
        QueryCFMX->FieldByName(u"ZHL000"_s).AsString(), text, QueryCFMX->FieldByName(u"ZQCS00"_s).AsString());
    if (!WorkedOutQuantityFits(total, u"药品总量"_s))
        return;
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YYSJ00"_s).SetAsString(text);
    CalcLineTotal();
}

void TfrmYF_MZDMCFGJ::QueryCFMXYPZSL0SetText(const QString& text)
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty() || !AcceptTypedNumber(text, u"药品总量"_s))
        return;
    // A line holds whole units: a typed part of one is rounded up.
    EditCurrentLine(*QueryCFMX);
    QueryCFMX->FieldByName(u"YPZSL0"_s).SetAsString(RoundedUpQuantity(text.trimmed().toDouble()));
    CalcLineAmount();
}

void TfrmYF_MZDMCFGJ::GoToNextLine()
{
    MoveToNextLine(*QueryCFMX, DBGridEh1, EditMode == 1, cName);
}

void TfrmYF_MZDMCFGJ::DBGridEh1Enter()
{
    if (EditMode == 0)
        return;
    const int c = DBGridEh1->Col();
    if (c == cName) {
        DBGridEh1->SetCol(cDose);
        return;
    }
    if (c >= cEmptiesBatch) {
        GoToNextLine();
        return;
    }
    const int next = NextEntryColumn(DBGridEh1, c, cEmptiesBatch);
    if (next >= 0)
        DBGridEh1->SetCol(next);
    else
        GoToNextLine();
}

void TfrmYF_MZDMCFGJ::SwitchLineUnit()
{
    if (EditMode == 0 || !QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    const QString drug = QueryCFMX->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty())
        return;
    const QList<TDrugUnit> units = DrugUnitCycle(drug);
    if (units.size() < 4)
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
    CalcLineAmount();
}

bool TfrmYF_MZDMCFGJ::ValidatePrescriptionLines()
{
    if (!DoctorGiven(IEdtYS))
        return false;
    if (QueryCFMX->GetState() != Query::State::Browse)
        QueryCFMX->Post();
    return CheckEachLine(*QueryCFMX, DBGridEh1, [this]() -> std::pair<QString, int> {
        const QString name = QueryCFMX->FieldByName(u"YPMC00"_s).AsString().trimmed();
        const QString total = QueryCFMX->FieldByName(u"YPZSL0"_s).AsString().trimmed();
        if (name.isEmpty())
            return {u"药品名称不能为空!"_s, cName};
        if (QueryCFMX->FieldByName(u"CSL000"_s).AsString().trimmed().isEmpty())
            return {u"数量不能为空!"_s, cDose};
        if (total.isEmpty() || total.toDouble() == 0)
            return {u"数量不能为0或者空!"_s, cTotal};
        if (total.toDouble() > 999999999)
            return {u"数量超过有效范围[0..999999999]!"_s, cTotal};
        // What the line gives out, in dose units, against the pharmacy's stock.
        if (!StockCoversLine(*QueryCFMX, FixedValue(total)))
            return {StockShortText(name), cTotal};
        if (!DrugWithinGrades(QueryCFMX->FieldByName(u"YPNM00"_s).AsString()))
            return {u"药品\""_s + name + u"\"该医生无权开!"_s, cTotal};
        return {};
    });
}

// ---- New, edit, save, delete ----

void TfrmYF_MZDMCFGJ::TBtnAddClick()
{
    if (RegistrationNo.isEmpty()) {
        ShowMsg(u"请输入挂号号."_s);
        UEdtGHH->setFocus();
        return;
    }
    SetEditMode(1);
    CurrentNo = NextDocumentNo(u"MZYF_MZCFH"_s).trimmed();
    UEdtCFH->setText(CurrentNo);
    stCFJE->clear();
    IEdtYS->clear();
    IEdtYS->ResultValues.clear();
    IEdtBZ->ResultValues.clear();
    // Nothing of a prescription loaded before goes into the new one.
    LoadedDoctorNo_.clear();
    LoadedDoctorDept_.clear();
    LoadedDisease_.clear();
    LoadedDoctorName_.clear();
    NarcoticGrade = ToxicGrade = PsychotropicGrade = u"0"_s;
    DrugClass.clear();
    ClearLines();
    IEdtBZ->setFocus();
    QueryCFMX->Append();
}

void TfrmYF_MZDMCFGJ::TBtnEditClick()
{
    if (!QueryCFMX->Active())
        return;
    if (UEdtCFH->text().trimmed() != CurrentNo || CurrentNo.isEmpty()) {
        ClearLines();
        ShowMsg(u"该处方单不存在！"_s);
        return;
    }
    OpenPrescriptionLines(CurrentNo);
    SetEditMode(2);
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(cName);
}

void TfrmYF_MZDMCFGJ::TBtnCancelClick()
{
    QueryCFMX->CancelUpdates();
    ClearLines();
    SetEditMode(0);
}

bool TfrmYF_MZDMCFGJ::CardStillRead()
{
    if (LookupKind != 1)
        return true;
    QString cardNo, patientId, faceNo;
    int staffNo = 0;
    if (!ReadICCardInfo(u"1"_s, cardNo, staffNo, patientId, faceNo, false, {}))
        return false;
    // Another patient's card does not save or delete this patient's prescription.
    if (patientId.trimmed() != PatientId.trimmed()) {
        ShowWarning(u"处方病人与卡病人不一致,无法保存!"_s);
        return false;
    }
    return true;
}

Currency TfrmYF_MZDMCFGJ::PrescriptionTotal()
{
    const Currency lines = SumRoundedAmounts(*QueryCFMX, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromDouble(1));
    if (InsuranceCategory != u"0"_s)
        return RoundAmount(quint8(GetSysParam(u"YF_CFZJE_CZFS_YB"_s, u"0"_s).toInt()),
            GetSysParam(u"YF_CFZJE_SRWS_YB"_s, u"2"_s).toInt(), lines);
    return RoundedPrescriptionTotal(lines);
}

void TfrmYF_MZDMCFGJ::WriteIdentityNumber()
{
    const QString number = EdtZJLXBH->text().trimmed();
    if (number.isEmpty())
        return;
    HisDatabase()->Execute(u"update BM_BRXXB0 set BRZJLX = '身份证', BRZJBH = :BRZJBH where BRID00 = :BRID00"_sql,
        {{u"BRZJBH"_s, number}, {u"BRID00"_s, PatientId}});
}

void TfrmYF_MZDMCFGJ::ReopenAfterSave(const Currency& total)
{
    stCFJE->setText(QString::asprintf("%1.2f", total.ToDouble()));
    OpenPrescriptionHeader(UEdtCFH->text());
    OpenPrescriptionLines(UEdtCFH->text());
}

void TfrmYF_MZDMCFGJ::TBtnSaveClick()
{
    if (!CardStillRead())
        return;
    if (UEdtGHH->text().trimmed() != RegistrationNo) {
        ShowWarning(u"挂号号不对！"_s);
        UEdtGHH->setText(RegistrationNo);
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
            *QueryCFMX, DBGridEh1, u"YPZSL0"_s, u"LSDJ00"_s, Currency::FromRaw(Currency::Scale), u"数量"_s, cTotal))
        return;
    const Currency total = PrescriptionTotal();
    Transaction tx;
    try {
        if (QueryCFMX->IsEmpty()) {
            if (EditMode == 2) {
                // The header goes only while unprocessed, and the lines only with it.
                if (!DeleteUnprocessedPrescription(tx,
                        u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 = '0' and CFXZ00 <> '0'"_sql,
                        CurrentNo)) {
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
        QVariantMap v {{u"CFLSH0"_s, CurrentNo}, {u"YFBMBH"_s, PharmacyDeptNo}, {u"YPDLBH"_s, DrugClass},
            {u"GHID00"_s, RegistrationId}, {u"GHH000"_s, RegistrationNo}, {u"BRID00"_s, PatientId},
            {u"BRXM00"_s, stXM->text()}, {u"XB0000"_s, stXB->text()}, {u"CSRQ00"_s, BirthDate},
            {u"YSGZH0"_s, ChosenDoctorNo()}, {u"YSXM00"_s, IEdtYS->text()}, {u"SSKS00"_s, ChosenDoctorDept()},
            {u"BZID00"_s, ChosenDisease()}, {u"BZMC00"_s, IEdtBZ->text()}, {u"BRDZ00"_s, EdtDZ->text()},
            {u"GHKS00"_s, RegistrationDept}, {u"CZY000"_s, CurOperatorNo}, {u"CFZJE0"_s, FixedText(total)}};
        if (EditMode == 1) {
            HisDatabase()->Execute(
                u"insert into YF_MZCF00 (CFLSH0, YFBMBH, YPDLBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, "
                u"YSGZH0, YSXM00, BZID00, BZMC00, BRDZ00, CFXZ00, CFSRBZ, SSKS00, GHKS00, ZYTS00, CFZT00, CZY000, "
                u"CFZJE0, SRRQ00, SRSJ00) values (:CFLSH0, :YFBMBH, :YPDLBH, :GHID00, :GHH000, :BRID00, :BRXM00, "
                u":XB0000, :CSRQ00, :YSGZH0, :YSXM00, :BZID00, :BZMC00, :BRDZ00, '1', '1', :SSKS00, :GHKS00, 1, '0', "
                u":CZY000, :CFZJE0, to_char(sysdate(), 'YYYYMMDD'), to_char(sysdate(), 'HH24:MI:SS'))"_sql,
                v);
        } else {
            // The state is read again by the update itself: one charged meanwhile is left as it is.
            const int updated = HisDatabase()->Execute(
                u"update YF_MZCF00 set GHID00 = :GHID00, GHH000 = :GHH000, BRID00 = :BRID00, YPDLBH = :YPDLBH, "
                u"BRXM00 = :BRXM00, XB0000 = :XB0000, CSRQ00 = :CSRQ00, YSGZH0 = :YSGZH0, YSXM00 = :YSXM00, "
                u"SSKS00 = :SSKS00, BZID00 = :BZID00, BZMC00 = :BZMC00, BRDZ00 = :BRDZ00, GHKS00 = :GHKS00, "
                u"ZYTS00 = 1, CZY000 = :CZY000, CFZJE0 = :CFZJE0 "
                u"where CFLSH0 = :CFLSH0 and YFBMBH = :YFBMBH and CFZT00 = '0'"_sql,
                v);
            if (updated != 1) {
                tx.Rollback(u"Rollback"_sql);
                ShowWarning(u"处方已处理,无法修改!"_s);
                return;
            }
        }
        WriteIdentityNumber();
        QueryCFMX->ApplyUpdates();
        CommitSavedLines(tx, *QueryCFMX, u"Commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"保存出错."_s);
        return;
    }
    ShowMsg(u"保存成功!"_s);
    SetEditMode(0);
    ReopenAfterSave(total);
    UEdtGHH->setFocus();
    UEdtGHH->selectAll();
}

void TfrmYF_MZDMCFGJ::TBtnDeleteClick()
{
    if (!CardStillRead())
        return;
    if (!OpenPrescriptionHeader(UEdtCFH->text())) {
        ShowPrescriptionNotFound(UEdtCFH);
        return;
    }
    if (!ConfirmYesNo(u"您真的要删除当前处方单吗？"_s, 3))
        return;
    Transaction tx;
    try {
        // Lines and header go together, only while the prescription is still unprocessed (the header was
        // found in this pharmacy just now).
        if (!DeleteUnprocessedPrescription(tx,
                u"delete from YF_MZCF00 where CFLSH0 = :CFLSH0 and CFZT00 = '0' and CFXZ00 <> '0'"_sql,
                UEdtCFH->text().trimmed())) {
            ShowWarning(u"处方已处理,无法修改!"_s);
            return;
        }
        tx.Commit(u"commit"_sql);
    } catch (const DbError& e) {
        RollbackAndShow(tx, e, u"错误"_s);
        return;
    }
    OpenPrescriptionHeader({});
    UEdtCFH->clear();
    stCFJE->clear();
    IEdtYS->clear();
    CurrentNo.clear();
    ClearLines();
}

// ---- Keys ----

void TfrmYF_MZDMCFGJ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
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
        if (key == Qt::Key_1 || key == Qt::Key_5) {
            QLineEdit* edit = key == Qt::Key_1 ? static_cast<QLineEdit*>(UEdtGHH) : UEdtBLH;
            edit->setFocus();
            edit->selectAll();
            key = 0;
        }
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    bool handled = true;
    RunGuarded([&] {
        if (focus == UEdtCFH)
            UEdtCFHKeyDown();
        else if (focus == UEdtGHH)
            UEdtGHHKeyDown();
        else if (focus == UEdtBLH)
            UEdtBLHKeyDown();
        else if (focus == IEdtBZ)
            IEdtYS->setFocus();
        else if (focus == IEdtYS)
            EdtZJLXBH->setFocus();
        else if (focus == EdtZJLXBH)
            EdtDZ->setFocus();
        else if (focus == EdtDZ) {
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cName);
        } else if (focus == IEdtYPMC) {
            ApplyChosenDrug();
            IEdtYPMC->hide();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cDose);
        } else if (focus == IEdtYPYF) {
            IEdtYPYFExit();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cFreq);
        } else if (focus == IEdtPC) {
            IEdtPCExit();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cDuration);
        } else if (focus == IEdtCJ) {
            ApplyChosenMaker();
            DBGridEh1->setFocus();
            DBGridEh1->SetCol(cBatch);
        } else
            handled = false;
    });
    if (handled)
        key = 0;
}

bool TfrmYF_MZDMCFGJ::eventFilter(QObject* watched, QEvent* event)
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
                    // A cell being typed into stores its text and moves on by itself; moving here as well
                    // would close its editor under it.
                    QWidget* editor = QApplication::focusWidget();
                    if (editor && editor != DBGridEh1 && DBGridEh1->isAncestorOf(editor)
                        && !QList<QWidget*> {IEdtYPMC, IEdtYPYF, IEdtPC, IEdtCJ}.contains(editor))
                        return;
                    DBGridEh1Enter();
                    consumed = true;
                } else if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                    if (EditMode != 0 && QueryCFMX->Active() && !QueryCFMX->IsEmpty())
                        QueryCFMX->Delete();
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
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            RunGuarded([&] {
                if (watched == IEdtYPMC && IEdtYPMC->isVisible()) {
                    ApplyChosenDrug();
                    IEdtYPMC->hide();
                } else if (watched == IEdtYPYF && IEdtYPYF->isVisible())
                    IEdtYPYFExit();
                else if (watched == IEdtPC && IEdtPC->isVisible())
                    IEdtPCExit();
                else if (watched == IEdtCJ && IEdtCJ->isVisible())
                    ApplyChosenMaker();
                else if (watched == IEdtYS && EditMode != 0)
                    IEdtYSExit();
            });
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}
