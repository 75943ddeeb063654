/*
 * Lists a pharmacy's new ward pick-up slips above the lines of the current one, and lets the user
 * confirm, settle or delete that slip. The remark in BZ0000 decides the path: a slip whose remark
 * equals kRecoveryRemark can only be settled, any other only confirmed. Confirming and settling
 * first check a staff member's identity against the slip's ward, then hand the work to the ward
 * deposit functions. Once such a call or a deletion has returned its outcome, the list is loaded
 * again, and the buttons follow the slip that is then current.
 */
#include "UnitYF_QYDQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uSlipReviewParts.h"
#include "uWardDeposits.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initializer runs while static objects are set up, which is what registers the form; the
// constant itself is not read here.
const bool registeredTfrmYF_QYDQR = RegisterForm<TfrmYF_QYDQR>();

} // namespace

TfrmYF_QYDQR::TfrmYF_QYDQR(QWidget* parent)
    : TReviewFormBase(parent, u"病区取药单确认"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeFilterButton(ToolBar1, u"btnFilter"_s, Z1);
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
    LayOutToolBar(ToolBar1,
        {BtnRefresh, btnFilter, TBtnConfirm, TBtnSettle, TBtnDelete, TBtnLocate, BtnSelect, BtnPrint, BtnExit, BtnHelp,
            TBtnFirst, TBtnPrior, TBtnNext, TBtnLast});

    QLabel* title = NewTitle(pnlBaseFormContainer, u"Panel1"_s, u"病区取药单"_s);

    // The inner join drops a slip whose ward is not in VW_YF_YPCKFX, while the left join keeps a
    // slip whose operator has no staff record and leaves the name empty. BQBMBH has no column in
    // the grid but is needed for the identity check.
    QueryQYD = NewQuery(this, u"QueryQYD"_s,
        u"SELECT R.JYDH00,G.BMMC00,Y.ZWXM00,R.CZRQ00,R.BZ0000,R.BQBMBH"
        u" FROM YF_KSJY00 R JOIN VW_YF_YPCKFX G ON R.BQBMBH=G.BMBH00"
        u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
        u" WHERE R.YFBMBH=:YFBMBH AND R.JYZT00='0' AND R.JYLXBH='1'"
        u" ORDER BY G.BMMC00,R.CZRQ00,R.JYDH00"_sql);
    // Typed values are never saved.
    QueryQYDMX = NewCachedQuery(this, u"QueryQYDMX"_s,
        u"SELECT A.*,round(A.LSDJ00*A.JCSL00*100+0.0000499)/100 C_CKJE FROM YF_KSJYMX A"
        u" WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewSlipListGrid(grids, QueryQYD,
        {{u"JYDH00"_s, u"取药单号"_s, 80}, {u"BMMC00"_s, u"取药部门"_s, 120}, {u"ZWXM00"_s, u"操作员"_s, 70},
            {u"CZRQ00"_s, u"输入日期"_s, 80}, {u"BZ0000"_s, u"备注"_s, 160}});
    DBGridEh1 = NewWardSlipLinesGrid(grids, QueryQYDMX, u"取药数量"_s, u"零售价|单价"_s);
    LayOutReview({ToolBar1, title}, grids, {DBGridEh2, DBGridEh1});

    // Comes after both grids and both queries are made, because it takes their pointers. JYDH00 is
    // the field that the list and the lines have in common.
    SetReviewGrids({DBGridEh2, DBGridEh1, QueryQYD, QueryQYDMX, u"JYDH00"_s});

    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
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
    // Moving to another slip, by the grid or by the four record buttons, has to switch between
    // confirming and settling.
    connect(QueryQYD, &Query::CurrentChanged, this, Guarded([this] { CurrentSlipChanged(); }));
}

void TfrmYF_QYDQR::FormShow()
{
    TReviewFormBase::FormShow();
    BtnRefreshClick();
}

// Active is tested before IsEmpty for each query, so a list that was not opened counts as having
// no slip.
bool TfrmYF_QYDQR::HasSlipWithLines() const
{
    return QueryQYD->Active() && !QueryQYD->IsEmpty() && QueryQYDMX->Active() && !QueryQYDMX->IsEmpty();
}

// Exactly one of the two buttons is enabled. With an empty list that is TBtnConfirm, and its
// handler then returns at once because HasSlipWithLines is false.
void TfrmYF_QYDQR::CurrentSlipChanged()
{
    const bool listed = QueryQYD->Active() && !QueryQYD->IsEmpty();
    const bool recovery = listed && CurrentValue(u"BZ0000"_s) == QString::fromUtf16(kRecoveryRemark);
    TBtnConfirm->setEnabled(!recovery);
    TBtnSettle->setEnabled(recovery);
}

// The query is closed so that it runs again with the pharmacy's number. The last call sets the
// buttons directly, so they are right even when the reload reports no change of the current slip.
void TfrmYF_QYDQR::BtnRefreshClick()
{
    ReloadList([this] {
        QueryQYD->Close();
        QueryQYD->ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
        QueryQYD->Open();
    });
    CurrentSlipChanged();
}

void TfrmYF_QYDQR::TBtnConfirmClick()
{
    // Repeats the test behind the button's state, so a recovery slip cannot be confirmed even if
    // this method is called from elsewhere.
    if (!HasSlipWithLines() || CurrentValue(u"BZ0000"_s) == QString::fromUtf16(kRecoveryRemark))
        return;
    // Copied before the dialogs open: the slip that is confirmed is then also the one printed,
    // whatever becomes current meanwhile.
    const QString number = CurrentNumber();
    int collector = -1;
    QString name;
    // The ward's number goes in and the collector's number comes back. A failed or cancelled check
    // leaves before anything is written.
    if (!VerifyStaffIdentity(u"身份验证"_s, u"取药人"_s, CurrentValue(u"BQBMBH"_s), collector, name))
        return;
    const TWardSlipOutcome outcome = ConfirmPickup(number, PharmacyDeptNo, CurOperatorNo, collector);
    if (outcome.Result != TWardSlipOutcome::Done) {
        // The procedure's own words say which drug the deposits do not cover.
        ShowErrorDetail(outcome.Message, outcome.Detail);
        // A refusal also reloads, so the list shows the slips as they are stored now.
        BtnRefreshClick();
        return;
    }
    ShowMsg(u"确认成功!"_s);
    // Declining only skips the printout, since the pick-up is already confirmed. Printing comes
    // before the reload, which may take the slip off the list.
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintWardTakeDrugSlip(number.trimmed());
    BtnRefreshClick();
}

// Mirrors TBtnConfirmClick with the remark test reversed, so only a recovery slip gets through;
// nothing is printed afterwards.
void TfrmYF_QYDQR::TBtnSettleClick()
{
    if (!HasSlipWithLines() || CurrentValue(u"BZ0000"_s) != QString::fromUtf16(kRecoveryRemark))
        return;
    int settler = -1;
    QString name;
    if (!VerifyStaffIdentity(u"身份验证"_s, u"结算人"_s, CurrentValue(u"BQBMBH"_s), settler, name))
        return;
    const TWardSlipOutcome outcome = SettleRecovery(CurrentNumber(), PharmacyDeptNo, CurOperatorNo, settler);
    if (outcome.Result != TWardSlipOutcome::Done) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        BtnRefreshClick();
        return;
    }
    ShowMsg(u"结算成功!"_s);
    BtnRefreshClick();
}

// Takes ordinary and recovery slips alike, as the remark is not tested. A slip without lines is
// left alone, without a message.
void TfrmYF_QYDQR::TBtnDeleteClick()
{
    if (!HasSlipWithLines())
        return;
    const QString number = CurrentNumber();
    if (!ConfirmYesNo(u"是否确定删除取药单 ["_s + number + u"] ?"_s, 3))
        return;
    bool deleted = false;
    try {
        deleted = DeleteNewWardSlip(number, PharmacyDeptNo, QString::fromUtf16(kPickupKind));
    } catch (const DbError& e) {
        // A lost connection is passed on to the guard around the click handler. Other database
        // errors are shown here, and the list stays as it was.
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    // False means that no slip with this number, pharmacy and kind was deleted, for instance
    // because someone else removed it first. The reload below then takes the stale row away.
    if (deleted)
        ShowMsg(u"删除成功!"_s);
    else
        ShowWarning(u"该出库单不存在！"_s);
    BtnRefreshClick();
}
