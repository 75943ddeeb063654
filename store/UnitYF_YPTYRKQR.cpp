/*
 * Shows a pharmacy's entered department returns in an upper grid and the lines of the current one
 * in a lower grid, and confirms or prints that current return. The constructor makes both queries,
 * the toolbar and the grids and hands the grids with their common field RKDH00 to the base form;
 * FormShow then fills the list. The refresh button and a successful confirmation both go through
 * BtnRefreshClick, which binds the pharmacy again before it reads. Confirming and printing take
 * their document from CurrentNumber.
 */
#include "UnitYF_YPTYRKQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uStockInBooking.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPTYRKQR = RegisterForm<TfrmYF_YPTYRKQR>();

} // namespace

TfrmYF_YPTYRKQR::TfrmYF_YPTYRKQR(QWidget* parent)
    : TReviewFormBase(parent, u"退药单审核"_s)
{
    // The department view is joined with an inner join, so a return whose department is missing
    // there is not listed at all. The staff table is joined with a left join, so a return with an
    // unknown operator still appears, with an empty name.
    QueryYPRKD = NewQuery(this, u"QueryYPRKD"_s,
        u"SELECT R.RKDH00,R.RKRQ00,G.BMMC00,Y.ZWXM00"
        u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
        u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
        u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='0' AND R.RKLXBH='04'"
        u" ORDER BY G.BMMC00"_sql);
    // Prices are per the line's own unit, so the amounts take no factor.
    QueryYPRKMX = NewQuery(this, u"QueryYPRKMX"_s,
        u"select A.*,"_sql + kStockInLineAmounts + u" from YF_YPRKMX A where RKDH00=:RKDH00 order by A.YPRKPC"_sql);
    // Typed values stay in memory and go with the next refresh.
    QueryYPRKMX->SetCachedUpdates(true);

    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true},
            {&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&BtnRefresh, u"BtnRefresh"_s, TToolButtonKind::Query}});
    btnFilter = MakeFilterButton(ToolBar1, u"btnFilter"_s, Z1);
    MakeToolBarButtons(ToolBar1,
        {{&BtnSelect, u"BtnSelect"_s, TToolButtonKind::Options}, {&BtnPrint, u"BtnPrint"_s, TToolButtonKind::Print},
            {&BtnExit, u"BtnExit"_s, TToolButtonKind::Exit}, {&BtnHelp, u"BtnHelp"_s, TToolButtonKind::Help}});
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPRKD);
    LayOutToolBar(ToolBar1,
        {TBtnLocate, TBtnConfirm, BtnRefresh, btnFilter, BtnSelect, BtnPrint, BtnExit, BtnHelp, DBNavigator1});

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPRKD, false);
    AddReviewColumns(DBGridEh2,
        {{u"RKDH00"_s, u"入库单号"_s, 100}, {u"BMMC00"_s, u"退药部门"_s, 140}, {u"ZWXM00"_s, u"操作员"_s, 70},
            {u"RKRQ00"_s, u"输入日期"_s, 100}});

    QWidget* lower = NewTitledPanel(grids, u"Panel2"_s, u"药品退药单"_s, Panel2);
    DBGridEh1 = NewReviewGrid(lower, u"DBGridEh1"_s, QueryYPRKMX, true);
    AddStockInLineColumns(DBGridEh1, {{u"RKDW00"_s, u"单位"_s, 40}, {u"RKSL00"_s, u"数量"_s, 60, u"0.00"_s}}, false);
    lower->layout()->addWidget(DBGridEh1);
    LayOutReview({ToolBar1}, grids, {DBGridEh2, lower});

    // The member pointers have no initial value, so this call has to stay after both grids and
    // both queries have been made.
    SetReviewGrids({DBGridEh2, DBGridEh1, QueryYPRKD, QueryYPRKMX, u"RKDH00"_s});

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TfrmYF_YPTYRKQR::FormShow()
{
    HidePurchaseColumns(DBGridEh1);
    BtnRefreshClick();
}

void TfrmYF_YPTYRKQR::BtnRefreshClick()
{
    // The pharmacy is bound between Close and Open, so a refresh lists the returns of whatever
    // PharmacyDeptNo holds at that moment.
    ReloadList([this] {
        QueryYPRKD->Close();
        QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPRKD->Open();
    });
}

void TfrmYF_YPTYRKQR::BtnPrintClick()
{
    // With no lines loaded the click ends without a message.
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
    // value(0) gives a default outcome instead of an index failure if the run returned an empty
    // list. Refused and Failed leave the list as it is, so the operator stays on the return that
    // was not booked.
    switch (outcome.Result) {
    case TStockInOutcome::Confirmed:
        ShowMsg(u"退药单审核成功!"_s);
        if (ConfirmYesNo(u"是否打印?"_s, 3))
            PrintStockInByTemplate(number.trimmed(), false);
        // Runs after the print question. The confirmed return is no longer expected in state '0',
        // which is what the list selects, so it drops out here; the print does not depend on it
        // because number is a copy.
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
