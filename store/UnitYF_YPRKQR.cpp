#include "UnitYF_YPRKQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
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

const bool registered = RegisterForm<TfrmYF_YPRKQR>();

} // namespace

TfrmYF_YPRKQR::TfrmYF_YPRKQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"药品入库审核"_s);
    resize(1000, 600);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    btnSelectAll = MakeTextButton(ToolBar1, u"btnSelectAll"_s, u"全选"_s);
    btnBack = MakeTextButton(ToolBar1, u"btnBack"_s, u"退回(&B)"_s);
    btnBack->hide();
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    btnFilter->setMenu(filterMenu);
    btnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    BtnSelect = MakeToolButton(ToolBar1, u"BtnSelect"_s, TToolButtonKind::Options);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnPrint->hide();
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b :
        {TBtnLocate, TBtnConfirm, btnSelectAll, btnBack, BtnRefresh, btnFilter, BtnSelect, BtnPrint, BtnExit})
        tools->addWidget(b);
    tools->addStretch();

    QueryYPRKD = new Query({}, nullptr, this);
    QueryYPRKD->setObjectName(u"QueryYPRKD"_s);
    QueryYPRKD->SetSQL(u"SELECT R.RKDH00,R.RKRQ00||R.RKSJ00 RKRQ00,L.RKLXMC,G.BMMC00,Y.ZWXM00,R.BZ0000"
                       u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
                       u" JOIN BM_YFRKLX L ON L.RKLXBH=R.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
                       u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='0' AND L.RKDLX0='Y'"
                       u" ORDER BY R.RKRQ00 desc, R.RKSJ00 desc, R.RKDH00"_sql);
    QueryYPRKMX = new Query({}, nullptr, this);
    QueryYPRKMX->setObjectName(u"QueryYPRKMX"_s);
    // Prices per stock unit on screen; RKZSL0 the quantity in whole line units and the rest in measure units.
    QueryYPRKMX->SetSQL(
        u"SELECT A.YPRKPC,A.RKDH00,A.YPNM00,A.YPMC00,A.YPGG00,A.RKSL00,A.RKDW00,A.ZHL000,"
        u" round(A.LSDJ00*B.K2J000/nullif(A.ZHL000,0),4) LSDJ00, round(A.GJDJ00*B.K2J000/nullif(A.ZHL000,0),4) GJDJ00,"
        u" A.SCPH00,A.YPSXRQ,A.BZ0000,A.YKRKPC,B.YPMLBZ,B.K2J000,B.GJBZBM,B.GJBZMC,"
        u" coalesce(case when A.RKSL00>=1 then to_char(trunc(A.RKSL00))||trim(A.RKDW00) end,'')"
        u" ||coalesce(case when A.RKSL00-trunc(A.RKSL00)<>0 then"
        u" to_char(trunc((A.RKSL00-trunc(A.RKSL00))*A.ZHL000/nullif(B.ZJJL2J,0)))||trim(B.ZJJLDW) end,'') RKZSL0,"
        u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100 C_RKJE, round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_GJJE,"
        u" round(A.LSDJ00*A.RKSL00*100+0.0000499)/100-round(A.GJDJ00*A.RKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPRKMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.RKDH00=:RKDH00 ORDER BY A.YPRKPC"_sql);
    // Typed values stay in memory and go with the next refresh.
    QueryYPRKMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryYPRKD);
    DBGridEh2->SetMultiSelect(true);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetStripes(true);
    TGridColumn* c = DBGridEh2->AddColumn(u"colRKDH00"_s, u"RKDH00"_s, u"入库单号"_s, 100);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合计:"_s;
    c = DBGridEh2->AddColumn(u"colRKLXMC"_s, u"RKLXMC"_s, u"入库类型"_s, 90);
    c->FooterKind = TFooterKind::Count;
    DBGridEh2->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"供货部门"_s, 140);
    DBGridEh2->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"操作员"_s, 70);
    DBGridEh2->AddColumn(u"colRKRQ00"_s, u"RKRQ00"_s, u"输入日期"_s, 130);
    DBGridEh2->AddColumn(u"colBZ0000"_s, u"BZ0000"_s, u"备注"_s, 160);

    auto* lower = new QWidget(grids);
    Panel2 = new QLabel(u"药品入库单"_s, lower);
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setAlignment(Qt::AlignCenter);
    DBGridEh1 = new TDBGridEh(lower, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPRKMX);
    DBGridEh1->SetFooterVisible(true);
    DBGridEh1->SetStripes(true);
    c = DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 140);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合  计"_s;
    c = DBGridEh1->AddColumn(u"colYPGG00"_s, u"YPGG00"_s, u"规格"_s, 90);
    c->FooterKind = TFooterKind::Count;
    DBGridEh1->AddColumn(u"colGJBZBM"_s, u"GJBZBM"_s, u"国家医保编码"_s, 100);
    DBGridEh1->AddColumn(u"colGJBZMC"_s, u"GJBZMC"_s, u"国家医保名称"_s, 100);
    DBGridEh1->AddColumn(u"colRKZSL0"_s, u"RKZSL0"_s, u"数量"_s, 80);
    c = DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"零售价|单价"_s, 70);
    c->DisplayFormat = u"0.0000"_s;
    for (const auto& [name, field, caption] :
        {std::tuple {u"colC_RKJE"_s, u"C_RKJE"_s, u"零售价|金额"_s}, {u"colGJDJ00"_s, u"GJDJ00"_s, u"购进价|单价"_s},
            {u"colC_GJJE"_s, u"C_GJJE"_s, u"购进价|金额"_s}, {u"colC_JXCJ"_s, u"C_JXCJ"_s, u"进销差价"_s}}) {
        c = DBGridEh1->AddColumn(name, field, caption, 70);
        if (field == u"GJDJ00"_s) {
            c->DisplayFormat = u"0.0000"_s;
        } else {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    DBGridEh1->AddColumn(u"colSCPH00"_s, u"SCPH00"_s, u"批号"_s, 80);
    DBGridEh1->AddColumn(u"colYPSXRQ"_s, u"YPSXRQ"_s, u"有效期"_s, 80);
    DBGridEh1->AddColumn(u"colYPMLBZ"_s, u"YPMLBZ"_s, u"药品目录备注"_s, 100);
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
    connect(btnSelectAll, &QToolButton::clicked, this, Guarded([this] { btnSelectAllClick(); }));
    connect(btnBack, &QToolButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintStockInVoucher(CurrentNumber().trimmed(), 0);
    }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPRKD, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_YPRKQR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_YPRKQR::FormShow()
{
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->Column(DBGridEh1->ColumnIndexOfField(field))->SetVisible(false);
    }
    if (IsMaterialsDept(CurDeptKind)) {
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        Panel2->setText(u"物资入库单"_s);
        btnBack->show();
    }
    BtnRefreshClick();
}

bool TfrmYF_YPRKQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPRKQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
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

QString TfrmYF_YPRKQR::CurrentNumber() const
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return {};
    return QueryYPRKD->FieldByName(u"RKDH00"_s).AsString();
}

void TfrmYF_YPRKQR::OpenLines()
{
    QueryYPRKMX->Close();
    QueryYPRKMX->ParamByName(u"RKDH00"_s).SetAsString(CurrentNumber());
    QueryYPRKMX->Open();
}

void TfrmYF_YPRKQR::BtnRefreshClick()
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

void TfrmYF_YPRKQR::btnSelectAllClick()
{
    DBGridEh2->setFocus();
    lastGrid_ = DBGridEh2;
    DBGridEh2->selectAll();
}

void TfrmYF_YPRKQR::TBtnConfirmClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    QString list;
    JoinSelectedRowValues(DBGridEh2, u"RKDH00"_s, u","_s, list);
    if (list.isEmpty())
        list = CurrentNumber();
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty()) {
        ShowMsg(u"请选择单据后再审核."_s);
        return;
    }
    if (!ConfirmYesNo(u"以下单据号将被审核确认:"_s + list + u",是否继续?"_s, 3))
        return;
    TStockInConfirmRun::Settings settings;
    settings.Pharmacy = PharmacyDeptNo;
    settings.OperatorNo = CurOperatorNo;
    settings.DeptNo = CurDeptNo;
    settings.Print = ConfirmYesNo(u"确认成功后是否打印?"_s, 3);
    TStockInConfirmRun run(settings);
    bool stopped = false;
    run.OnDocument = [&](const TStockInOutcome& outcome) {
        switch (outcome.Result) {
        case TStockInOutcome::Refused:
            stopped = true;
            ShowErrorDetail(u"入库单确认操作失败！\n"_s + outcome.Message, outcome.Detail);
            break;
        case TStockInOutcome::Failed:
            ShowErrorDetail(
                u"错误"_s, outcome.Message + (outcome.Detail.isEmpty() ? QString() : u"\n"_s + outcome.Detail));
            break;
        case TStockInOutcome::Confirmed:
            BtnRefreshClick();
            break;
        }
    };
    run.Run(list.split(u','));
    if (!stopped)
        ShowMsg(u"确认成功!"_s);
}

void TfrmYF_YPRKQR::btnBackClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"单号:["_s + number + u"]是否要退回？"_s, 3))
        return;
    bool changed = false;
    try {
        changed = SendBackStockIn(number);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    if (changed)
        ShowMsg(u"单号:["_s + number + u"]退回成功!"_s);
    else
        ShowWarning(u"所操作的入库单已经被确认,不能再次进行操作！"_s);
    BtnRefreshClick();
}
