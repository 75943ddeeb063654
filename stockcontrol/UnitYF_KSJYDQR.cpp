/*
 * Lists one pharmacy's deposit slips by entry date and confirms the current one. The mode is read
 * when the window is shown and decides both the state that is listed and whether the confirm
 * button appears, so it is set before the first refresh. Moving through the upper grid brings up
 * the lines below through the review base class, which is given both grids and the key JYDH00. A
 * successful confirmation reloads the list, and the slip then drops out of the unconfirmed ones.
 */
#include "UnitYF_KSJYDQR.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uSlipReviewParts.h"
#include "uWardDeposits.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Evaluated for its side effect: the form is registered while static objects are initialised.
const bool registeredTfrmYF_KSJYDQR = RegisterForm<TfrmYF_KSJYDQR>();

// The department is an inner join, so a slip whose department is absent from the view is not
// listed, while staff who are not found merely leave an empty name. The dates apply to the entry
// date in both modes. The text ends without state or order, which BtnRefreshClick appends.
const Sql kSlips = u"SELECT R.JYDH00,G.BMMC00,Y.ZWXM00,R.CZRQ00||' '||R.CZSJ00 CZRQSJ,R.BZ0000,R.BQBMBH,"
                   u"J.ZWXM00 JCRYXM,R.QRRQ00||' '||R.QRSJ00 QRRQSJ,Q.ZWXM00 QRRXM0"
                   u" FROM YF_KSJY00 R JOIN VW_YF_YPCKFX G ON R.BQBMBH=G.BMBH00"
                   u" LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000 LEFT JOIN BM_YGBM00 J ON J.YGBH00=R.QYR000"
                   u" LEFT JOIN BM_YGBM00 Q ON Q.YGBH00=R.QRR000"
                   u" WHERE R.YFBMBH=:YFBMBH AND R.JYLXBH='0' AND R.CZRQ00 BETWEEN :KSRQ AND :JSRQ"_sql;

} // namespace

// Queries are created before the grids that display them, and SetReviewGrids comes once both pairs
// exist.
TfrmYF_KSJYDQR::TfrmYF_KSJYDQR(QWidget* parent)
    : TReviewFormBase(parent, u"科室寄药确认"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"确认(&C)"_s);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeFilterButton(ToolBar1, u"btnFilter"_s, Z1);
    BtnPrint = MakeToolButton(ToolBar1, u"BtnPrint"_s, TToolButtonKind::Print);
    BtnExit = MakeToolButton(ToolBar1, u"BtnExit"_s, TToolButtonKind::Exit);
    LayOutToolBar(ToolBar1, {TBtnConfirm, BtnRefresh, btnFilter, BtnPrint, BtnExit});

    auto* top = new QWidget(pnlBaseFormContainer);
    StartDate = NewDateEdit(top, u"StartDate"_s, u"yyyy-MM-dd"_s);
    EndDate = NewDateEdit(top, u"EndDate"_s, u"yyyy-MM-dd"_s);
    DateRangeRow(top, new QLabel(u"日期"_s, top), StartDate, EndDate)->addStretch();

    QueryKSJY = NewQuery(this, u"QueryKSJY"_s);
    // Typed values are never saved.
    QueryKSJYMX = NewCachedQuery(this, u"QueryKSJYMX"_s,
        u"SELECT A.*,S.SCCJZW,B.K2J000,"
        u" round(A.LSDJ00*A.JCSL00*A.ZHL000/nullif(B.K2J000,0)*100+0.0000499)/100 C_CKJE"
        u" FROM YF_KSJYMX A JOIN BM_YD0000 B ON B.YPNM00=A.YPNM00"
        u" LEFT JOIN BM_YPSCCJ S ON S.SCCJBH=B.SCCJBH WHERE A.JYDH00=:JYDH00 ORDER BY A.JYLSH0"_sql);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewSlipListGrid(grids, QueryKSJY,
        {{u"JYDH00"_s, u"寄药单号"_s, 80}, {u"BMMC00"_s, u"寄药部门"_s, 120}, {u"JCRYXM"_s, u"寄存人员"_s, 70},
            {u"ZWXM00"_s, u"录入员"_s, 70}, {u"CZRQSJ"_s, u"录入日期"_s, 130}, {u"QRRXM0"_s, u"确认人"_s, 70},
            {u"QRRQSJ"_s, u"确认时间"_s, 130}, {u"BZ0000"_s, u"备注"_s, 160}});
    DBGridEh1 = NewWardSlipLinesGrid(grids, QueryKSJYMX, u"寄存数量"_s, u"零售价|库存单价"_s);
    AddReviewColumns(
        DBGridEh1, {{u"SCCJZW"_s, u"生产厂家"_s, 100}, {u"SCPH00"_s, u"生产批号"_s}, {u"YPSXRQ"_s, u"有效期"_s}});
    LayOutReview({ToolBar1, top}, grids, {DBGridEh2, DBGridEh1});

    // JYDH00 ties the two queries together: it is the key of the slip list and the parameter of
    // the line query.
    TReviewGrids review {DBGridEh2, DBGridEh1, QueryKSJY, QueryKSJYMX, u"JYDH00"_s};
    review.ColumnAgent = false;
    review.FilterOtherGrid = true;
    SetReviewGrids(review);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] { BtnPrintClick(); }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

// Both dates start at today, and the list is loaded at once.
void TfrmYF_KSJYDQR::FormShow()
{
    TReviewFormBase::FormShow();
    // Anything other than "1" counts as confirmation mode, an empty value included.
    mode_ = DepositSlipFormMode == u"1"_s ? u"1"_s : u"0"_s;
    TBtnConfirm->setVisible(mode_ == u"0"_s);
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    BtnRefreshClick();
}

// The statement is rebuilt at each refresh because state and order depend on the mode. Parameters
// are set after SetSQL, since they belong to the new text.
void TfrmYF_KSJYDQR::BtnRefreshClick()
{
    // Dates entered in reverse are put in order, as BETWEEN finds nothing when its lower bound is
    // the higher one.
    const auto days = OrderedDayRange(StartDate->date(), EndDate->date());
    ReloadList([&] {
        QueryKSJY->Close();
        // Query mode sorts by confirmation time but still selects by entry date: a slip entered on
        // the 1st and confirmed on the 3rd appears for the 1st, not for the 3rd.
        QueryKSJY->SetSQL(kSlips
            + (mode_ == u"1"_s ? u" AND R.JYZT00 IN ('1') ORDER BY R.QRRQ00||R.QRSJ00 DESC, R.JYDH00 DESC"_sql
                               : u" AND R.JYZT00 IN ('0') ORDER BY R.CZRQ00||R.CZSJ00 DESC, R.JYDH00 DESC"_sql));
        QueryKSJY->ParamByName(u"YFBMBH"_s).SetAsString(QString::number(PharmacyDeptNo));
        QueryKSJY->ParamByName(u"KSRQ"_s).SetAsString(days.first);
        QueryKSJY->ParamByName(u"JSRQ"_s).SetAsString(days.second);
        QueryKSJY->Open();
    });
}

// The mode is tested here as well as through the button's visibility, so a call from elsewhere
// cannot confirm in query mode.
void TfrmYF_KSJYDQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (mode_ != u"0"_s || number.isEmpty())
        return;
    // The outcome tells a refusal from a failure; only a failure carries a message and detail to
    // show.
    const TWardSlipOutcome outcome = ConfirmDeposit(number, CurOperatorNo, CurDeptNo);
    switch (outcome.Result) {
    case TWardSlipOutcome::Done:
        ShowMsg(u"确认成功!"_s);
        BtnRefreshClick();
        break;
    case TWardSlipOutcome::Refused:
        // Confirmed or deleted meanwhile: the slip stays listed until the next refresh, and nothing is shown.
        break;
    case TWardSlipOutcome::Failed:
        ShowErrorDetail(outcome.Message, outcome.Detail);
        break;
    }
}

// Prints the current slip in either mode and does nothing when the list is empty.
void TfrmYF_KSJYDQR::BtnPrintClick()
{
    const QString number = CurrentNumber();
    if (!number.isEmpty())
        PrintDeptDepositSlip(number.trimmed());
}
