#include "UnitYF_QYDQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uWardDeposits.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registered = RegisterForm<TfrmYF_QYDQR>();

} // namespace

TfrmYF_QYDQR::TfrmYF_QYDQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"病区取药单确认"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    TBtnSettle = MakeTextButton(ToolBar1, u"TBtnSettle"_s, u"结算(&C)"_s);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    BtnSelect = MakeToolButton(ToolBar1, u"BtnSelect"_s, TToolButtonKind::Options);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnPrint->hide();
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    BtnHelp = MakeToolButton(ToolBar1, u"BtnHelp"_s, TToolButtonKind::Help);
    TBtnFirst = MakeTextButton(ToolBar1, u"TBtnFirst"_s, u"首记录"_s);
    TBtnPrior = MakeTextButton(ToolBar1, u"TBtnPrior"_s, u"上一记录"_s);
    TBtnNext = MakeTextButton(ToolBar1, u"TBtnNext"_s, u"下一记录"_s);
    TBtnLast = MakeTextButton(ToolBar1, u"TBtnLast"_s, u"末记录"_s);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {BtnRefresh, btnFilter, TBtnConfirm, TBtnSettle, TBtnDelete, TBtnLocate, BtnSelect, BtnPrint,
             BtnExit, BtnHelp, TBtnFirst, TBtnPrior, TBtnNext, TBtnLast})
        tools->addWidget(b);
    tools->addStretch();

    auto* title = new QLabel(u"病区取药单"_s, pnlBaseFormContainer);
    title->setObjectName(u"Panel1"_s);
    title->setAlignment(Qt::AlignCenter);

    QueryQYD = new Query({}, nullptr, this);
    QueryQYD->setObjectName(u"QueryQYD"_s);
    QueryQYD->SetSQL(u"SELECT R.JYDH00,G.BMMC00,Y.ZWXM00,R.CZRQ00,R.BZ0000,R.BQBMBH"
                     u" FROM YF_KSJY00 R JOIN VW_YF_YPCKFX G ON R.BQBMBH=G.BMBH00"
                     u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
                     u" WHERE R.YFBMBH=:YFBMBH AND R.JYZT00='0' AND R.JYLXBH='1'"
                     u" ORDER BY G.BMMC00,R.CZRQ00,R.JYDH00"_sql);
    QueryQYDMX = new Query({}, nullptr, this);
    QueryQYDMX->setObjectName(u"QueryQYDMX"_s);
    QueryQYDMX->SetSQL(u"SELECT A.*,round(A.LSDJ00*A.JCSL00*100+0.0000499)/100 C_CKJE FROM YF_KSJYMX A"
                       u" WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);
    // Typed values are never saved.
    QueryQYDMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryQYD);
    DBGridEh2->SetStripes(true);
    for (const auto& [field, caption, width] :
        {std::tuple {u"JYDH00"_s, u"取药单号"_s, 80}, {u"BMMC00"_s, u"取药部门"_s, 120}, {u"ZWXM00"_s, u"操作员"_s, 70},
            {u"CZRQ00"_s, u"输入日期"_s, 80}, {u"BZ0000"_s, u"备注"_s, 160}})
        DBGridEh2->AddColumn(u"col"_s + field, field, caption, width)->ReadOnly = true;
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryQYDMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    TGridColumn* c = DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合计"_s;
    DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90)->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colDW0000"_s, u"DW0000"_s, u"单位"_s, 40);
    DBGridEh1->AddColumn(u"colJCSL00"_s, u"JCSL00"_s, u"取药数量"_s, 60);
    DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"零售价|单价"_s, 70)->DisplayFormat = u"0.0000"_s;
    c = DBGridEh1->AddColumn(u"colC_CKJE"_s, u"C_CKJE"_s, u"零售价|金额 "_s, 70);
    c->DisplayFormat = u"0.00"_s;
    c->FooterKind = TFooterKind::Sum;
    c->FooterFormat = u"0.00"_s;
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh1);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(title);
    layout->addWidget(grids, 1);

    lastGrid_ = DBGridEh2;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnSettle, &QToolButton::clicked, this, Guarded([this] { TBtnSettleClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(TBtnFirst, &QToolButton::clicked, this, Guarded([this] { QueryQYD->First(); }));
    connect(TBtnPrior, &QToolButton::clicked, this, Guarded([this] { QueryQYD->Prior(); }));
    connect(TBtnNext, &QToolButton::clicked, this, Guarded([this] { QueryQYD->Next(); }));
    connect(TBtnLast, &QToolButton::clicked, this, Guarded([this] { QueryQYD->Last(); }));
    connect(QueryQYD, &Query::CurrentChanged, this, Guarded([this] { CurrentSlipChanged(); }));
}

void TfrmYF_QYDQR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_QYDQR::FormShow()
{
    TBaseDLLForm::FormShow();
    BtnRefreshClick();
}

bool TfrmYF_QYDQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_QYDQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        TDBGridEh* grid = key == Qt::Key_1 ? DBGridEh2 : DBGridEh1;
        grid->setFocus();
        lastGrid_ = grid;
        key = 0;
    }
}

QString TfrmYF_QYDQR::CurrentField(const QString& field) const
{
    if (!QueryQYD->Active() || QueryQYD->IsEmpty())
        return {};
    return QueryQYD->FieldByName(field).AsString();
}

bool TfrmYF_QYDQR::HasSlipWithLines() const
{
    return QueryQYD->Active() && !QueryQYD->IsEmpty() && QueryQYDMX->Active() && !QueryQYDMX->IsEmpty();
}

void TfrmYF_QYDQR::CurrentSlipChanged()
{
    QueryQYDMX->Close();
    QueryQYDMX->ParamByName(u"JYDH00"_s).SetAsString(CurrentField(u"JYDH00"_s));
    QueryQYDMX->Open();
    const bool listed = QueryQYD->Active() && !QueryQYD->IsEmpty();
    const bool recovery = listed && CurrentField(u"BZ0000"_s) == QString::fromUtf16(kRecoveryRemark);
    TBtnConfirm->setEnabled(!recovery);
    TBtnSettle->setEnabled(recovery);
}

void TfrmYF_QYDQR::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    ClearGridEhFilter(DBGridEh2);
    ClearGridEhFilter(DBGridEh1);
    QueryQYD->Close();
    QueryQYD->ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
    QueryQYD->Open();
    CurrentSlipChanged();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_QYDQR::TBtnConfirmClick()
{
    if (!HasSlipWithLines() || CurrentField(u"BZ0000"_s) == QString::fromUtf16(kRecoveryRemark))
        return;
    const QString number = CurrentField(u"JYDH00"_s);
    int collector = -1;
    QString name;
    if (!VerifyStaffIdentity(u"身份验证"_s, u"取药人"_s, CurrentField(u"BQBMBH"_s), collector, name))
        return;
    const TWardSlipOutcome outcome = ConfirmPickup(number, PharmacyDeptNo, CurOperatorNo, collector);
    if (outcome.Result != TWardSlipOutcome::Done) {
        // The procedure's own words say which drug the deposits do not cover.
        ShowErrorDetail(outcome.Message, outcome.Detail);
        BtnRefreshClick();
        return;
    }
    ShowMsg(u"确认成功!"_s);
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintWardTakeDrugSlip(number.trimmed());
    BtnRefreshClick();
}

void TfrmYF_QYDQR::TBtnSettleClick()
{
    if (!HasSlipWithLines() || CurrentField(u"BZ0000"_s) != QString::fromUtf16(kRecoveryRemark))
        return;
    int settler = -1;
    QString name;
    if (!VerifyStaffIdentity(u"身份验证"_s, u"结算人"_s, CurrentField(u"BQBMBH"_s), settler, name))
        return;
    const TWardSlipOutcome outcome = SettleRecovery(CurrentField(u"JYDH00"_s), PharmacyDeptNo, CurOperatorNo, settler);
    if (outcome.Result != TWardSlipOutcome::Done) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        BtnRefreshClick();
        return;
    }
    ShowMsg(u"结算成功!"_s);
    BtnRefreshClick();
}

void TfrmYF_QYDQR::TBtnDeleteClick()
{
    if (!HasSlipWithLines())
        return;
    const QString number = CurrentField(u"JYDH00"_s);
    if (!ConfirmYesNo(u"是否确定删除取药单 ["_s + number + u"] ?"_s, 3))
        return;
    bool deleted = false;
    try {
        deleted = DeleteNewWardSlip(number, PharmacyDeptNo, QString::fromUtf16(kPickupKind));
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    if (deleted)
        ShowMsg(u"删除成功!"_s);
    else
        ShowWarning(u"该出库单不存在！"_s);
    BtnRefreshClick();
}
