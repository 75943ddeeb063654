#include "UnitYF_YPTJ.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPriceChanges.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_YPTJ>();

} // namespace

Sql PriceChangeAmountColumns()
{
    // Exact decimals up to the rounding, which (in double precision) goes to the even neighbour.
    return u"round(((A.XPFDJ0-A.YPFDJ0)*10000+0.0000449)::float8)::numeric/10000 C_GJCJ,"
           u"round(((A.XLSDJ0-A.YLSDJ0)*10000+0.0000449)::float8)::numeric/10000 C_LSCJ,"
           u"round((A.SJKC00*(round(((A.XPFDJ0-A.YPFDJ0)*10000+0.0000449)::float8)::numeric/10000)*100"
           u"+0.0000449)::float8)::numeric/100 C_GJSY,"
           u"round((A.SJKC00*(round(((A.XLSDJ0-A.YLSDJ0)*10000+0.0000449)::float8)::numeric/10000)*100"
           u"+0.0000449)::float8)::numeric/100 C_TJSY"_sql;
}

void AddPriceChangeColumns(TDBGridEh* grid)
{
    const bool wholesale = GetSysParam(u"YK_SFXSPFJ"_s, u"N"_s) == u"Y"_s;
    const QString buy = wholesale ? u"批发价"_s : u"购进价"_s;
    struct ColumnSpec
    {
        QString field, title;
        bool readOnly;
        int width;
    };
    const ColumnSpec columns[] = {{u"YPMC00"_s, u"药品名称"_s, true, 140}, {u"YPGG00"_s, u"规格"_s, true, 90},
        {u"TJDW00"_s, u"单位"_s, true, 40}, {u"YPFDJ0"_s, buy + u"|原价"_s, false, 70},
        {u"XPFDJ0"_s, buy + u"|现价"_s, false, 70}, {u"KL0000"_s, u"购进价|扣率"_s, true, 50},
        {u"C_GJCJ"_s, buy + u"|差价"_s, true, 70}, {u"YLSDJ0"_s, u"零售价|原价"_s, true, 70},
        {u"XLSDJ0"_s, u"零售价|现价"_s, false, 70}, {u"C_LSCJ"_s, u"零售价|差价"_s, true, 70},
        {u"ZMKC00"_s, u"账面库存"_s, true, 70}, {u"SJKC00"_s, u"实际库存"_s, true, 70},
        {u"C_GJSY"_s, wholesale ? u"调价损益|批价"_s : u"调价损益|进价"_s, true, 80},
        {u"C_TJSY"_s, u"调价损益|零价"_s, true, 80}, {u"BZ0000"_s, u"备注"_s, false, 100},
        {u"YPMLBZ"_s, u"药品目录备注"_s, false, 100}};
    for (const ColumnSpec& s : columns) {
        TGridColumn* c = grid->AddColumn(u"col"_s + s.field, s.field, s.title, s.width);
        c->ReadOnly = s.readOnly;
        if (s.field == u"C_GJSY"_s || s.field == u"C_TJSY"_s) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    grid->Column(pcDiscount)->SetVisible(false);
    grid->Column(pcActualStock)->SetVisible(false);
    grid->Column(pcName)->FooterKind = TFooterKind::Text;
    grid->Column(pcName)->FooterText = u"合  计"_s;
    grid->Column(pcSpec)->FooterKind = TFooterKind::Count;
    grid->SetFooterVisible(true);
    grid->SetStripes(true);
    grid->OnGetCellColors = [grid](int record, TGridColumn*, QColor&, QColor& text) {
        Query* q = grid->DataSet();
        const int at = q ? q->FieldIndex(u"C_TJSY"_s) : -1;
        if (at >= 0 && q->AsStringAt(record, at).toDouble() < 0)
            text = Qt::red;
    };
}

TfrmYF_YPTJ::TfrmYF_YPTJ(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"调价单输入"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnAdd = MakeToolButton(ToolBar1, u"TBtnAdd"_s, TToolButtonKind::Add);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnEdit = MakeToolButton(ToolBar1, u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    TBtnConfirm->hide();
    TBtnSave = MakeToolButton(ToolBar1, u"TBtnSave"_s, TToolButtonKind::Save);
    TBtnCancel = MakeToolButton(ToolBar1, u"TBtnCancel"_s, TToolButtonKind::Cancel);
    TBtnQuery = MakeToolButton(ToolBar1, u"TBtnQuery"_s, TToolButtonKind::Query);
    TBtnQuery->hide();
    TBtnFilter = MakeToolButton(ToolBar1, u"TBtnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(TBtnFilter, u"Z1"_s);
    TBtnSelect = MakeToolButton(ToolBar1, u"TBtnSelect"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    auto* printMenu = new QMenu(this);
    printMenu->addAction(u"调价单"_s)->setEnabled(false);
    printMenu->addAction(u"药房信息"_s);
    TBtnPrint->setMenu(printMenu);
    TBtnPrint->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    TBtnHelp->hide();
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnConfirm, TBtnSave, TBtnCancel, TBtnQuery, TBtnFilter,
             TBtnSelect, TBtnPrint, TBtnExit, TBtnHelp})
        tools->addWidget(b);
    tools->addStretch();

    Panel1 = new QLabel(u"药品调价单"_s, pnlBaseFormContainer);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setAlignment(Qt::AlignCenter);
    auto* header = new QWidget(pnlBaseFormContainer);
    UMEdtTJDH = new QLineEdit(header);
    UMEdtTJDH->setObjectName(u"UMEdtTJDH"_s);
    EdtBZ = new QLineEdit(header);
    EdtBZ->setObjectName(u"EdtBZ"_s);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(new QLabel(u"调价单号:"_s, header));
    headerLayout->addWidget(UMEdtTJDH);
    headerLayout->addWidget(new QLabel(u"调价依据:"_s, header));
    headerLayout->addWidget(EdtBZ, 1);

    QueryTJMX = new Query({}, nullptr, this);
    QueryTJMX->setObjectName(u"QueryTJMX"_s);
    QueryTJMX->SetSQL(u"select A.*,B.YPJCL0,B.YPMLBZ,"
                      u"(select d.SCCJZW from BM_YPSCCJ d where b.SCCJBH=d.SCCJBH) SCCJ00,"
                      u"(select c.GHDWMC from BM_YPGHDW c where b.GHDWNM=c.GHDWNM) GHDWMC,"_sql
        + PriceChangeAmountColumns()
        + u" from YK_YPTJMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
          u" WHERE A.YPTJPC=:YPTJPC AND A.YXBMBH=:YXBMBH order by A.TJMXPC"_sql);
    QueryTJMX->SetCachedUpdates(true);

    DBGridEh1 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryTJMX);
    DBGridEh1->EnterMovesToNextColumn = false;
    AddPriceChangeColumns(DBGridEh1);

    IEdtYPMC = new TInputEditBDE(DBGridEh1->viewport(), u"IEdtYPMC"_s);
    IEdtYPMC->hide();
    IEdtYPMC->DispWinWidth = 640;
    SetLookupTable(IEdtYPMC, u"VW_YF_YPTJSRTS"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPGG00"_s, u"规格"_s, u"80"_s, u"是"_s, u"YPBM00"_s,
            u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔"_s, u"60"_s,
            u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s,
            u"K2J000"_s, u"0"_s, u"否"_s, u"LSJ000"_s, u"LSJ000"_s, u"0"_s, u"否"_s, u"Z2J000"_s, u"Z2J000"_s, u"0"_s,
            u"否"_s, u"M2J000"_s, u"M2J000"_s, u"0"_s, u"否"_s, u"GJJ000"_s, u"GJJ000"_s, u"0"_s, u"否"_s, u"SJKCSL"_s,
            u"库存"_s, u"60"_s, u"是"_s, u"SPM000"_s, u"商品名"_s, u"100"_s, u"是"_s, u"ZHL000"_s, u"转化率"_s, u"0"_s,
            u"否"_s, u"YPJCL0"_s, u"加乘率"_s, u"0"_s, u"否"_s, u"YKKCSL"_s, u"YKKCSL"_s, u"0"_s, u"否"_s, u"SJKC00"_s,
            u"库存"_s, u"60"_s, u"是"_s, u"YPMLBZ"_s, u"药品目录备注"_s, u"100"_s, u"是"_s},
        u"YPBM00"_s, u"YPMC00"_s);

    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh1);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(header);
    layout->addWidget(DBGridEh1, 1);

    DBGridEh1->installEventFilter(this);
    IEdtYPMC->installEventFilter(this);

    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(TBtnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] {
        DBgridEhAgent1->AgentCreate();
        DBgridEhAgent1->ShowColumnChooser();
    }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TfrmYF_YPTJ::FormCreate()
{
    TBaseDLLForm::FormCreate();
}

void TfrmYF_YPTJ::FormShow()
{
    IEdtYPMC->QueryOption.FilterStr = u"  YFBMBH=:TJYFBMBH  and SFKYYY='N' and "_sql;
    IEdtYPMC->QueryOption.FilterParams = {{u"TJYFBMBH"_s, PharmacyDeptNo}};
    UMEdtTJDH->setFocus();
    SetMode(0);
    EdtBZ->clear();
}

void TfrmYF_YPTJ::FormClose(TCloseAction& action)
{
    if (mode_ != 0 && !ConfirmYesNo(u"还未保存,您真的要退出吗？"_s, 3)) {
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_YPTJ::SetMode(int mode)
{
    mode_ = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnExit, TBtnConfirm, TBtnQuery})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    EdtBZ->setReadOnly(browse);
    ShowModuleHint(browse ? u"浏览"_s : mode == 1 ? u"增加"_s : u"修改"_s);
}

void TfrmYF_YPTJ::OpenLines(const QString& number)
{
    QueryTJMX->Close();
    QueryTJMX->ParamByName(u"YPTJPC"_s).SetAsString(number);
    QueryTJMX->ParamByName(u"YXBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryTJMX->Open();
}

void TfrmYF_YPTJ::EmptyLines()
{
    if (QueryTJMX->Active()) {
        if (QueryTJMX->GetState() != Query::State::Browse)
            QueryTJMX->Cancel();
        QueryTJMX->CancelUpdates();
    }
    QueryTJMX->Close();
}

void TfrmYF_YPTJ::SelectColumn(int column)
{
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(column);
}

void TfrmYF_YPTJ::LoadBatch()
{
    const QString number = UMEdtTJDH->text().trimmed();
    Query head(u"SELECT * FROM YK_YPTJ00 WHERE YKBMBH=:YKBMBH AND SFQR00='N' AND YPTJPC=:YPTJPC"_sql);
    head.ParamByName(u"YKBMBH"_s).SetAsInteger(PharmacyDeptNo);
    head.ParamByName(u"YPTJPC"_s).SetAsString(number);
    head.Open();
    if (head.IsEmpty()) {
        EmptyLines();
        ShowMsg(u"该调价单不存在！"_s);
        return;
    }
    SetMode(0);
    loadedNo_ = number;
    OpenLines(number);
    EdtBZ->setText(head.FieldByName(u"BZ0000"_s).AsString());
}

void TfrmYF_YPTJ::TBtnAddClick()
{
    SetMode(1);
    UMEdtTJDH->clear();
    OpenLines({});
    SelectColumn(pcName);
    QueryTJMX->Append();
}

void TfrmYF_YPTJ::TBtnEditClick()
{
    if (!QueryTJMX->Active() || QueryTJMX->IsEmpty())
        return;
    SetMode(2);
    if (QueryTJMX->GetState() == Query::State::Browse)
        QueryTJMX->Edit();
    DBGridEh1->setFocus();
}

void TfrmYF_YPTJ::ApplyChosenDrug()
{
    const QStringList v = IEdtYPMC->ResultValues;
    if (v.size() > 13) {
        if (QueryTJMX->GetState() == Query::State::Browse)
            QueryTJMX->Edit();
        const auto set
            = [this](const QString& field, const QString& value) { QueryTJMX->FieldByName(field).SetAsString(value); };
        set(u"YXBMBH"_s, u"0"_s);
        set(u"YPMC00"_s, v.value(13));
        set(u"YPGG00"_s, v.value(1));
        set(u"YPNM00"_s, v.value(5));
        set(u"TJDW00"_s, v.value(6));
        set(u"ZHL000"_s, v.value(14));
        set(u"YLSDJ0"_s, v.value(8));
        set(u"XLSDJ0"_s, v.value(8));
        set(u"GJPJDJ"_s, v.value(11));
        set(u"YPFDJ0"_s, v.value(11));
        set(u"XPFDJ0"_s, v.value(11));
        set(u"ZMKC00"_s, v.value(17));
        set(u"SJKC00"_s, v.value(17));
        set(u"YPJCL0"_s, v.value(15));
        set(u"YPMLBZ"_s, v.value(18));
        set(u"KL0000"_s, u"1"_s);
        CalcLine();
    }
    IEdtYPMC->clear();
    IEdtYPMC->ResultValues.clear();
    IEdtYPMC->hide();
}

void TfrmYF_YPTJ::CalcLine()
{
    if (!QueryTJMX->Active() || QueryTJMX->IsEmpty())
        return;
    const auto number = [this](const QString& field, double& value) {
        bool ok = false;
        value = QueryTJMX->FieldByName(field).AsString().trimmed().toDouble(&ok);
        return ok;
    };
    double oldBuy = 0, newBuy = 0, oldRetail = 0, newRetail = 0, stock = 0;
    if (!number(u"YPFDJ0"_s, oldBuy) || !number(u"XPFDJ0"_s, newBuy) || !number(u"YLSDJ0"_s, oldRetail)
        || !number(u"XLSDJ0"_s, newRetail) || !number(u"SJKC00"_s, stock))
        return;
    if (QueryTJMX->GetState() == Query::State::Browse)
        QueryTJMX->Edit();
    const double buyDiff = PriceChangeDifference(newBuy, oldBuy);
    const double retailDiff = PriceChangeDifference(newRetail, oldRetail);
    QueryTJMX->FieldByName(u"C_GJCJ"_s).SetAsString(QString::number(buyDiff, 'f', 4));
    QueryTJMX->FieldByName(u"C_LSCJ"_s).SetAsString(QString::number(retailDiff, 'f', 4));
    QueryTJMX->FieldByName(u"C_GJSY"_s).SetAsString(QString::number(PriceChangeGain(stock, buyDiff), 'f', 2));
    QueryTJMX->FieldByName(u"C_TJSY"_s).SetAsString(QString::number(PriceChangeGain(stock, retailDiff), 'f', 2));
}

void TfrmYF_YPTJ::GridEnter()
{
    if (mode_ == 0)
        return;
    if (QueryTJMX->GetState() != Query::State::Browse)
        CalcLine();
    switch (DBGridEh1->Col()) {
    case pcName:
        SelectColumn(pcNewBuy);
        return;
    case pcNewBuy:
        SelectColumn(pcNewRetail);
        return;
    case pcNewRetail:
        SelectColumn(pcRemark);
        return;
    case pcRemark:
        if (QueryTJMX->GetState() != Query::State::Browse)
            QueryTJMX->Post();
        if (mode_ == 1) {
            QueryTJMX->Append();
        } else {
            QueryTJMX->Next();
            if (QueryTJMX->GetState() == Query::State::Browse)
                QueryTJMX->Edit();
        }
        SelectColumn(pcName);
        return;
    default:
        return;
    }
}

bool TfrmYF_YPTJ::CheckLines()
{
    QList<TPriceChangeLine> lines;
    for (QueryTJMX->First(); !QueryTJMX->Eof(); QueryTJMX->Next()) {
        const auto f = [this](const QString& name) { return QueryTJMX->FieldByName(name).AsString(); };
        lines << TPriceChangeLine {f(u"YPMC00"_s), f(u"YPNM00"_s), f(u"YLSDJ0"_s), f(u"XLSDJ0"_s), f(u"SJKC00"_s)};
    }
    ReadPriceChangeFacts(lines, PharmacyDeptNo, Setting_YF_SFDLSJGL == u"Y"_s);
    const std::optional<TPriceChangeRefusal> refusal = CheckPriceChangeLines(lines);
    if (!refusal)
        return true;
    QueryTJMX->SetRecNo(refusal->Line + 1);
    ShowWarning(refusal->Message);
    SelectColumn(refusal->Column);
    return false;
}

void TfrmYF_YPTJ::TBtnSaveClick()
{
    if (mode_ == 0)
        return;
    SelectColumn(pcName);
    if (!QueryTJMX->Active())
        OpenLines({});
    if (QueryTJMX->GetState() != Query::State::Browse) {
        CalcLine();
        QueryTJMX->Post();
    }
    // A line Add or Enter left without a drug is no line.
    for (QueryTJMX->First(); !QueryTJMX->Eof();) {
        if (QueryTJMX->FieldByName(u"YPNM00"_s).AsString().trimmed().isEmpty())
            QueryTJMX->Delete();
        else
            QueryTJMX->Next();
    }
    if (!CheckLines())
        return;
    try {
        if (mode_ == 1)
            SaveNew();
        else
            SaveLoaded();
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误\n保存出错,可能是输入药品重复."_s, e.ErrorDetail());
    }
}

void TfrmYF_YPTJ::SaveNew()
{
    if (QueryTJMX->IsEmpty()) {
        SetMode(0);
        return;
    }
    TPriceChangeSave batch;
    batch.Dept = PharmacyDeptNo;
    batch.OperatorNo = CurOperatorNo;
    batch.Remark = EdtBZ->text().trimmed();
    batch.Lines = DocumentLines(*QueryTJMX, u"TJMXPC"_s);
    const QString number = SavePriceChange(batch).Number;
    QueryTJMX->CommitUpdates();
    UMEdtTJDH->setText(number);
    loadedNo_ = number;
    ShowMsg(u"保存成功!"_s);
    OpenLines(number);
    SetMode(0);
}

void TfrmYF_YPTJ::SaveLoaded()
{
    const QString number = loadedNo_;
    TPriceChangeSave batch;
    batch.Number = number;
    batch.Dept = PharmacyDeptNo;
    batch.OperatorNo = CurOperatorNo;
    batch.Remark = EdtBZ->text().trimmed();
    batch.Lines = DocumentLines(*QueryTJMX, u"TJMXPC"_s);
    const TPriceChangeSaved saved = SavePriceChange(batch).Result;
    if (saved == TPriceChangeSaved::Gone) {
        EmptyLines();
        ShowMsg(u"该调价单不存在！"_s);
        SetMode(0);
        return;
    }
    if (saved == TPriceChangeSaved::Emptied) {
        QueryTJMX->CancelUpdates();
        UMEdtTJDH->clear();
        loadedNo_.clear();
        QueryTJMX->Close();
        SetMode(0);
        return;
    }
    QueryTJMX->CommitUpdates();
    ShowMsg(u"保存成功!"_s);
    OpenLines(number);
    SetMode(0);
}

void TfrmYF_YPTJ::TBtnDeleteClick()
{
    if (mode_ != 0 || !QueryTJMX->Active() || QueryTJMX->IsEmpty())
        return;
    if (!ConfirmYesNo(u"真的要删除吗?"_s, 3))
        return;
    bool deleted = false;
    try {
        deleted = DeleteOpenPriceChange(loadedNo_, PharmacyDeptNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    if (!deleted)
        ShowMsg(u"该调价单不存在！"_s);
    UMEdtTJDH->clear();
    loadedNo_.clear();
    EdtBZ->clear();
    QueryTJMX->Close();
}

void TfrmYF_YPTJ::TBtnCancelClick()
{
    EmptyLines();
    if (!loadedNo_.isEmpty() && mode_ == 2)
        OpenLines(loadedNo_);
    IEdtYPMC->hide();
    SetMode(0);
}

bool TfrmYF_YPTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress && mode_ != 0) {
        auto* k = static_cast<QKeyEvent*>(event);
        bool consumed = false;
        RunGuarded([&] {
            const QString text = k->text();
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                GridEnter();
                consumed = true;
            } else if (DBGridEh1->Col() == pcName && text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == u' ')
                && !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
                IEdtYPMC->QueryOption.FilterStr = u" YFBMBH=:TJYFBMBH  and SFKYYY='N' and "_sql;
                IEdtYPMC->QueryOption.FilterParams = {{u"TJYFBMBH"_s, PharmacyDeptNo}};
                BeginGridDrugLookup(IEdtYPMC, DBGridEh1, text);
                consumed = true;
            }
        });
        if (consumed)
            return true;
    }
    if (watched == IEdtYPMC && event->type() == QEvent::FocusOut && IEdtYPMC->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] {
                try {
                    ApplyChosenDrug();
                } catch (const DbError&) {
                    ShowError(u"系统出错."_s);
                }
            });
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPTJ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab && DBGridEh1->hasFocus()) {
        HandleGridEhTabKey(this, DBGridEh1, key, shift);
        return;
    }
    if (mode_ == 0 && (shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_3)) {
        if (key == Qt::Key_1)
            EdtBZ->setFocus();
        else
            DBGridEh1->setFocus();
        key = 0;
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget* focus = focusWidget();
    if (focus == UMEdtTJDH) {
        if (mode_ == 0)
            LoadBatch();
        else
            SelectColumn(pcName);
    } else if (focus == IEdtYPMC) {
        ApplyChosenDrug();
        SelectColumn(pcNewBuy);
    } else {
        return;
    }
    key = 0;
}
