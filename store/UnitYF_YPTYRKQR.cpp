#include "UnitYF_YPTYRKQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uStockInBooking.h"
#include "uStoreDocPrint.h"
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

const bool registered = RegisterForm<TfrmYF_YPTYRKQR>();

} // namespace

TfrmYF_YPTYRKQR::TfrmYF_YPTYRKQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"退药单审核"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    BtnSelect = MakeToolButton(ToolBar1, u"BtnSelect"_s, TToolButtonKind::Options);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    BtnHelp = MakeToolButton(ToolBar1, u"BtnHelp"_s, TToolButtonKind::Help);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnLocate, TBtnConfirm, BtnRefresh, btnFilter, BtnSelect, BtnPrint, BtnExit, BtnHelp})
        tools->addWidget(b);

    QueryYPRKD = new Query({}, nullptr, this);
    QueryYPRKD->setObjectName(u"QueryYPRKD"_s);
    QueryYPRKD->SetSQL(u"SELECT R.RKDH00,R.RKRQ00,G.BMMC00,Y.ZWXM00"
                       u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
                       u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
                       u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='0' AND R.RKLXBH='04'"
                       u" ORDER BY G.BMMC00"_sql);
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPRKD);
    tools->addWidget(DBNavigator1);
    tools->addStretch();

    QueryYPRKMX = new Query({}, nullptr, this);
    QueryYPRKMX->setObjectName(u"QueryYPRKMX"_s);
    // Prices are per the line's own unit, so the amounts take no factor.
    QueryYPRKMX->SetSQL(u"select A.*,round(A.LSDJ00*A.RKSL00*100+0.0000499)/100 C_RKJE,"
                        u" round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_GJJE,"
                        u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100-round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_JXCJ"
                        u" from YF_YPRKMX A where RKDH00=:RKDH00 order by A.YPRKPC"_sql);
    // Typed values stay in memory and go with the next refresh.
    QueryYPRKMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryYPRKD);
    DBGridEh2->SetStripes(true);
    DBGridEh2->AddColumn(u"colRKDH00"_s, u"RKDH00"_s, u"入库单号"_s, 100);
    DBGridEh2->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"退药部门"_s, 140);
    DBGridEh2->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"操作员"_s, 70);
    DBGridEh2->AddColumn(u"colRKRQ00"_s, u"RKRQ00"_s, u"输入日期"_s, 100);

    auto* lower = new QWidget(grids);
    Panel2 = new QLabel(u"药品退药单"_s, lower);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setAlignment(Qt::AlignCenter);
    DBGridEh1 = new TDBGridEh(lower, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPRKMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    TGridColumn* c = DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合  计"_s;
    c = DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90);
    c->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colRKDW00"_s, u"RKDW00"_s, u"单位"_s, 40);
    c = DBGridEh1->AddColumn(u"colRKSL00"_s, u"RKSL00"_s, u"数量"_s, 60);
    c->DisplayFormat = u"0.00"_s;
    for (const auto& [name, field, caption] : {std::tuple {u"colLSDJ00"_s, u"LSDJ00"_s, u"零售价|单价"_s},
             {u"colC_RKJE"_s, u"C_RKJE"_s, u"零售价|金额"_s}, {u"colGJDJ00"_s, u"GJDJ00"_s, u"购进价|单价"_s},
             {u"colC_GJJE"_s, u"C_GJJE"_s, u"购进价|金额"_s}, {u"colC_JXCJ"_s, u"C_JXCJ"_s, u"进销差价"_s}}) {
        c = DBGridEh1->AddColumn(name, field, caption, 70);
        if (field.startsWith(u"C_"_s)) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        } else {
            c->DisplayFormat = u"0.0000"_s;
        }
    }
    DBGridEh1->AddColumn(u"colSCPH00"_s, u"SCPH00"_s, u"批号"_s, 80);
    DBGridEh1->AddColumn(u"colYPSXRQ"_s, u"YPSXRQ"_s, u"有效期"_s, 80);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(Panel2);
    lowerLayout->addWidget(DBGridEh1, 1);
    grids->addWidget(DBGridEh2);
    grids->addWidget(lower);

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh1);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(grids, 1);

    lastGrid_ = DBGridEh2;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPRKD, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_YPTYRKQR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_YPTYRKQR::FormShow()
{
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->SetVisible(false);
    }
    BtnRefreshClick();
}

bool TfrmYF_YPTYRKQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPTYRKQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier))
        return;
    if (key == Qt::Key_1 || key == Qt::Key_2) {
        TDBGridEh* grid = key == Qt::Key_1 ? DBGridEh2 : DBGridEh1;
        grid->setFocus();
        lastGrid_ = grid;
        key = 0;
    }
}

QString TfrmYF_YPTYRKQR::CurrentNumber() const
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return {};
    return QueryYPRKD->FieldByName(u"RKDH00"_s).AsString();
}

void TfrmYF_YPTYRKQR::OpenLines()
{
    QueryYPRKMX->Close();
    QueryYPRKMX->ParamByName(u"RKDH00"_s).SetAsString(CurrentNumber());
    QueryYPRKMX->Open();
}

void TfrmYF_YPTYRKQR::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    ClearGridEhFilter(DBGridEh2);
    QueryYPRKD->Close();
    QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPRKD->Open();
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_YPTYRKQR::BtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    PrintStockInByTemplate(CurrentNumber().trimmed(), false);
}

void TfrmYF_YPTYRKQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    TStockInConfirmRun::Settings settings;
    settings.Pharmacy = PharmacyDeptNo;
    settings.OperatorNo = CurOperatorNo;
    settings.DeptNo = CurDeptNo;
    // The current return only, whatever rows are highlighted.
    const TStockInOutcome outcome = TStockInConfirmRun(settings).Run({number}).value(0);
    switch (outcome.Result) {
    case TStockInOutcome::Confirmed:
        ShowMsg(u"退药单审核成功!"_s);
        if (ConfirmYesNo(u"是否打印?"_s, 3))
            PrintStockInByTemplate(number.trimmed(), false);
        BtnRefreshClick();
        break;
    case TStockInOutcome::Refused:
        ShowErrorDetail(u"退药单审核操作失败！\n"_s + outcome.Message, outcome.Detail);
        break;
    case TStockInOutcome::Failed:
        ShowErrorDetail(u"错误"_s, outcome.Message);
        break;
    }
}
