/*
 * Lists the pharmacy's losses still waiting in state '0', shows the lines of the current one and
 * confirms it. Showing the form sets the visible columns and loads the list through
 * TBtnQueryClick, which also reloads it after a confirmation. Confirming and printing both work on
 * CurrentNumber, the document selected in the upper grid. The shared review base is given both
 * grids, both queries and the key field that links them.
 */
#include "UnitYF_YPBSQR.h"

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
#include "uHostParams.h"
#include "uLosses.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPBSQR = RegisterForm<TfrmYF_YPBSQR>();

} // namespace

TfrmYF_YPBSQR::TfrmYF_YPBSQR(QWidget* parent)
    : TReviewFormBase(parent, u"药品报损审核"_s)
{
    // Selecting state '0' is what makes a confirmed loss drop out at the next reload. The left
    // join keeps a document in the list even when its operator has no staff row.
    QueryYPCKD = NewQuery(this, u"QueryYPCKD"_s,
        u"SELECT R.CKDH00,R.SRRQ00,Y.ZWXM00 FROM YF_YPCKD0 R LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
        u" WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='0' AND R.CKLXBH='04' ORDER BY R.CKDH00"_sql);
    // Loss lines keep prices per their own unit: amounts are quantity times price.
    QueryYPCKMX = NewQuery(this, u"QueryYPCKMX"_s,
        u"SELECT X.*,round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_GJJE,"
        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100 C_CKJE,"
        u" round(X.LSDJ00*X.CKSL00*100+0.0000499)/100-round(X.GJDJ00*X.CKSL00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPCKMX X WHERE X.CKDH00=:CKDH00 ORDER BY X.YPCKPC"_sql);

    // The navigator is bound to the list query, so that query has to exist first; the buttons in
    // turn must all be made before LayOutToolBar puts them in order.
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryYPCKD);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true},
            {&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnQuery, u"TBtnQuery"_s, TToolButtonKind::Query}});
    TBtnFilter = MakeFilterButton(ToolBar1, u"TBtnFilter"_s, Z1);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnSelect, u"TBtnSelect"_s, TToolButtonKind::Options},
            {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print, true},
            {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit}, {&TBtnHelp, u"TBtnHelp"_s, TToolButtonKind::Help}});
    LayOutToolBar(ToolBar1,
        {DBNavigator1, TBtnLocate, TBtnConfirm, TBtnQuery, TBtnFilter, TBtnSelect, TBtnPrint, TBtnExit, TBtnHelp});

    Panel1 = NewTitle(pnlBaseFormContainer, u"Panel1"_s, u"药品报损单"_s);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPCKD, false);
    AddReviewColumns(DBGridEh1,
        {{u"CKDH00"_s, u"报损单号"_s, 100}, {u"SRRQ00"_s, u"报损日期"_s, 100}, {u"ZWXM00"_s, u"操作员"_s, 80}});

    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPCKMX, true);
    AddStockOutLineColumns(DBGridEh2, u"合  计"_s, {{u"CKDW00"_s, u"单位"_s}, {u"CKSL00"_s, u"数量"_s}},
        {{u"BZ0000"_s, u"报损原因"_s}, {u"SCPH00"_s, u"生产批号"_s}});
    LayOutReview({ToolBar1, Panel1}, grids, {});

    // This file neither opens the line query nor sets its :CKDH00 parameter, so showing the lines
    // of the current loss rests on this call.
    SetReviewGrids({DBGridEh1, DBGridEh2, QueryYPCKD, QueryYPCKMX, u"CKDH00"_s});

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TfrmYF_YPBSQR::FormShow()
{
    HidePurchaseColumns(DBGridEh2);
    // Without batch management the batch number column is hidden; a parameter that is not set
    // counts as "N".
    if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s)
        DBGridEh2->ColumnByField(u"SCPH00"_s)->SetVisible(false);
    TBtnQueryClick();
}

void TfrmYF_YPBSQR::TBtnQueryClick()
{
    // Closing and reopening runs the query again, so losses entered or confirmed elsewhere since
    // then are taken into account.
    ReloadList([this] {
        QueryYPCKD->Close();
        QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPCKD->Open();
    });
}

void TfrmYF_YPBSQR::TBtnConfirmClick()
{
    // The number is kept in a local because it is needed for printing after the confirmation,
    // whatever row is current by then.
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    const TStockOutOutcome confirmed = ConfirmLoss(number, PharmacyDeptNo, CurOperatorNo);
    // The loss is no longer in the entered state, for instance because another workstation
    // confirmed it. The list on screen is out of date, so it is reloaded after the warning.
    if (confirmed.Result == TStockOutOutcome::NotEntered) {
        ShowWarning(confirmed.Message);
        TBtnQueryClick();
        return;
    }
    // Other failures show their detail and leave the list as it is, so the same loss stays
    // selected for another try.
    if (confirmed.Result != TStockOutOutcome::Done) {
        ShowErrorDetail(u"错误"_s, WithDetail(confirmed.Message, confirmed.Detail));
        return;
    }
    ShowMsg(u"确认成功!"_s);
    // Printing is offered before the reload, while the confirmed loss is still on screen;
    // declining it does not affect the confirmation.
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintLossReport(number, false);
    TBtnQueryClick();
}

void TfrmYF_YPBSQR::TBtnPrintClick()
{
    const QString number = CurrentNumber();
    // An empty number means that no loss is selected, and nothing is printed.
    if (!number.isEmpty())
        PrintLossReport(number, false);
}
