#include "UnitYF_YPBSQR.h"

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
#include "uHostParams.h"
#include "uLosses.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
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

const bool registered = RegisterForm<TfrmYF_YPBSQR>();

} // namespace

TfrmYF_YPBSQR::TfrmYF_YPBSQR(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"药品报损审核"_s);
    resize(1000, 600);

    QueryYPCKD = new Query({}, nullptr, this);
    QueryYPCKD->setObjectName(u"QueryYPCKD"_s);
    QueryYPCKD->SetSQL(u"SELECT R.CKDH00,R.SRRQ00,Y.ZWXM00 FROM YF_YPCKD0 R LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
                       u" WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='0' AND R.CKLXBH='04' ORDER BY R.CKDH00"_sql);
    QueryYPCKMX = new Query({}, nullptr, this);
    QueryYPCKMX->setObjectName(u"QueryYPCKMX"_s);
    // Loss lines keep prices per their own unit: amounts are quantity times price.
    QueryYPCKMX->SetSQL(u"SELECT X.*,round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_GJJE,"
                        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100 C_CKJE,"
                        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100-round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_JXCJ"
                        u" FROM YF_YPCKMX X WHERE X.CKDH00=:CKDH00 ORDER BY X.YPCKPC"_sql);

    ToolBar1 = new QWidget(pnlBaseFormContainer);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPCKD);
    TBtnLocate = MakeTextButton(ToolBar1, u"TBtnLocate"_s, u"查找(&L)"_s);
    TBtnLocate->hide();
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    TBtnQuery = MakeToolButton(ToolBar1, u"TBtnQuery"_s, TToolButtonKind::Query);
    TBtnFilter = MakeToolButton(ToolBar1, u"TBtnFilter"_s, TToolButtonKind::Filter);
    auto* filterMenu = new QMenu(this);
    Z1 = filterMenu->addAction(u"还原(&Z)"_s);
    Z1->setObjectName(u"Z1"_s);
    TBtnFilter->setMenu(filterMenu);
    TBtnFilter->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnSelect = MakeToolButton(ToolBar1, u"TBtnSelect"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnPrint->hide();
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(ToolBar1, u"TBtnHelp"_s, TToolButtonKind::Help);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(DBNavigator1);
    for (QToolButton* b : {TBtnLocate, TBtnConfirm, TBtnQuery, TBtnFilter, TBtnSelect, TBtnPrint, TBtnExit, TBtnHelp})
        tools->addWidget(b);
    tools->addStretch();

    Panel1 = new QLabel(u"药品报损单"_s, pnlBaseFormContainer);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setAlignment(Qt::AlignCenter);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh1 = new TDBGridEh(grids, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryYPCKD);
    DBGridEh1->SetStripes(true);
    DBGridEh1->AddColumn(u"colCKDH00"_s, u"CKDH00"_s, u"报损单号"_s, 100);
    DBGridEh1->AddColumn(u"colSRRQ00"_s, u"SRRQ00"_s, u"报损日期"_s, 100);
    DBGridEh1->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"操作员"_s, 80);

    DBGridEh2 = new TDBGridEh(grids, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryYPCKMX);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetStripes(true);
    struct ColumnDef
    {
        QString field, caption, format;
        TFooterKind footer;
    };
    for (const ColumnDef& s : {ColumnDef {u"YPMC00"_s, u"药品名称"_s, {}, TFooterKind::Text},
             ColumnDef {u"YPGG00"_s, u"规格"_s, {}, TFooterKind::Count},
             ColumnDef {u"CKDW00"_s, u"单位"_s, {}, TFooterKind::None},
             ColumnDef {u"CKSL00"_s, u"数量"_s, {}, TFooterKind::None},
             ColumnDef {u"GJDJ00"_s, u"购进价|单价"_s, u"0.0000"_s, TFooterKind::None},
             ColumnDef {u"C_GJJE"_s, u"购进价|金额"_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"LSDJ00"_s, u"零售价|单价"_s, u"0.0000"_s, TFooterKind::None},
             ColumnDef {u"C_CKJE"_s, u"零售价|金额 "_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"C_JXCJ"_s, u"进销差价"_s, u"0.00"_s, TFooterKind::Sum},
             ColumnDef {u"BZ0000"_s, u"报损原因"_s, {}, TFooterKind::None},
             ColumnDef {u"SCPH00"_s, u"生产批号"_s, {}, TFooterKind::None}}) {
        TGridColumn* c = DBGridEh2->AddColumn(u"col"_s + s.field, s.field, s.caption, 80);
        c->DisplayFormat = s.format;
        c->FooterKind = s.footer;
        c->FooterFormat = s.format;
        if (s.footer == TFooterKind::Text)
            c->FooterText = u"合  计"_s;
    }

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh1);
    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh2);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(grids, 1);

    lastGrid_ = DBGridEh1;
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QueryYPCKD, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_YPBSQR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_YPBSQR::FormShow()
{
    if (Setting_YF_SFXSGJJ == u"N"_s)
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh2->ColumnByField(field)->SetVisible(false);
    if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s)
        DBGridEh2->ColumnByField(u"SCPH00"_s)->SetVisible(false);
    TBtnQueryClick();
}

QString TfrmYF_YPBSQR::CurrentNumber() const
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return {};
    return QueryYPCKD->FieldByName(u"CKDH00"_s).AsString();
}

void TfrmYF_YPBSQR::OpenLines()
{
    QueryYPCKMX->Close();
    QueryYPCKMX->ParamByName(u"CKDH00"_s).SetAsString(CurrentNumber());
    QueryYPCKMX->Open();
}

void TfrmYF_YPBSQR::TBtnQueryClick()
{
    DBGridEh2->setFocus();
    QueryYPCKD->Close();
    QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPCKD->Open();
    ClearGridEhFilter(DBGridEh1);
    ClearGridEhFilter(DBGridEh2);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_YPBSQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    const TStockOutOutcome confirmed = ConfirmLoss(number, PharmacyDeptNo, CurOperatorNo);
    if (confirmed.Result == TStockOutOutcome::NotEntered) {
        ShowWarning(confirmed.Message);
        TBtnQueryClick();
        return;
    }
    if (confirmed.Result != TStockOutOutcome::Done) {
        ShowErrorDetail(
            u"错误"_s, confirmed.Message + (confirmed.Detail.isEmpty() ? QString() : u"\n"_s + confirmed.Detail));
        return;
    }
    ShowMsg(u"确认成功!"_s);
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintLossReport(number, false);
    TBtnQueryClick();
}

void TfrmYF_YPBSQR::TBtnPrintClick()
{
    const QString number = CurrentNumber();
    if (!number.isEmpty())
        PrintLossReport(number, false);
}

bool TfrmYF_YPBSQR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_YPBSQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        TDBGridEh* grid = key == Qt::Key_1 ? DBGridEh1 : DBGridEh2;
        grid->setFocus();
        lastGrid_ = grid;
        key = 0;
    }
}
