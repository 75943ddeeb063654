/*
 * Builds the window that lists a pharmacy's returns above and the lines of the current return
 * below. The constructor sets up the tools, queries and grids but loads nothing. FormShow adapts
 * the columns and wording to the settings and department, then makes the first refresh. A refresh
 * first brings in the remote store's states and then reruns the list with the SQL the derived
 * window supplies.
 */
#include "uStoreReturnList.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uRequisitions.h"
#include "uStockInBooking.h"
#include "uStoreReturns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TStoreReturnListForm::TStoreReturnListForm(QWidget* parent)
    : TReviewFormBase(parent, {})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnRefresh = MakeToolButton(ToolBar1, u"TBtnRefresh"_s, TToolButtonKind::Query);
    TBtnFilter = MakeToolButton(ToolBar1, u"TBtnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(TBtnFilter, u"Z1"_s);
    TBtnOption = MakeToolButton(ToolBar1, u"TBtnOption"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    tools_ = new QHBoxLayout(ToolBar1);
    tools_->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnRefresh, TBtnFilter, TBtnOption, TBtnPrint, TBtnExit})
        tools_->addWidget(b);
    tools_->addStretch();

    Panel1 = Named<QLabel>(u"Panel1"_s, u"药品退库单"_s, pnlBaseFormContainer);
    Panel1->setAlignment(Qt::AlignCenter);

    // Created without SQL; TBtnRefreshClick sets the text at each refresh.
    QueryYPCKD = NewQuery(this, u"QueryYPCKD"_s);
    // RKZSL0 joins both quantities with their units and leaves a zero part out: 3 盒 and 5 片 read
    // "3盒5片", 0 and 5 read "5片". LSJE00 is the retail amount in whole cents: at a price of 12,
    // KL0000 1 and K2ZJJL 10 it is 12 * (5/10 + 3) = 42.00. A zero K2ZJJL becomes null through
    // nullif, so LSJE00 and JXCJ00 stay empty instead of the division failing.
    QueryYPRKMX = NewQuery(this, u"QueryYPRKMX"_s,
        u"SELECT X.*,b.YPMLBZ YPMLBZ,b.K2ZJJL,"
        u"decode(sign(X.RKSL00),cast(0 as numeric),'',X.RKSL00||trim(X.RKDW00)::varchar2)::varchar2"
        u"||decode(sign(nvl(X.JLRKSL,0)),cast(0 as numeric),'',X.JLRKSL||trim(X.JLRKDW)::varchar2)::varchar2 as RKZSL0,"
        u"round(X.KL0000*X.LSDJ00*(nvl(X.JLRKSL,0)/nullif(b.K2ZJJL,0)+X.RKSL00)*100+0.0000499)/100 LSJE00,"
        u"round(X.KL0000*X.LSDJ00*(nvl(X.JLRKSL,0)/nullif(b.K2ZJJL,0)+X.RKSL00)*100+0.0000499)/100-X.GJJE00 JXCJ00"
        u" FROM YK_YPRKMX X,BM_YD0000 b WHERE X.RKDH00=:rkdh00 AND X.CXBZ00='Z' and X.YPNM00=b.YPNM00"
        u" ORDER BY X.YPRKPC"_sql);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPCKD, false);
    DBGridEh2->AddColumn(u"colRKDH00"_s, u"RKDH00"_s, u"退库单号"_s, 100);
    DBGridEh2->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"药库"_s, 140);
    DBGridEh2->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"操作员"_s, 70);
    DBGridEh2->AddColumn(u"colJHRQ00"_s, u"JHRQ00"_s, u"输入日期"_s, 100);

    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPRKMX, true);
    AddReviewColumns(DBGridEh1,
        {{u"YPMC00"_s, u"药品名称"_s, 80, {}, TFooterKind::Text, u"合  计"_s},
            {u"YPGG00"_s, u"规格"_s, 80, {}, TFooterKind::Count}, {u"RKZSL0"_s, u"数量"_s},
            {u"FPGJDJ"_s, u"购进价|单价"_s}, {u"GJJE00"_s, u"购进价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"LSDJ00"_s, u"零售价|单价"_s}, {u"LSJE00"_s, u"零售价|金额"_s, 80, u"0.00"_s, TFooterKind::Sum},
            {u"JXCJ00"_s, u"进销差价"_s, 80, u"0.00"_s, TFooterKind::Sum}, {u"SCPH00"_s, u"批号"_s},
            {u"YPSXRQ"_s, u"有效期"_s}, {u"SCCJZW"_s, u"厂家"_s}, {u"CFWZMC"_s, u"存放位置"_s},
            {u"BZ0000"_s, u"备注"_s}, {u"YPMLBZ"_s, u"药品目录备注"_s}});
    LayOutReview({ToolBar1, Panel1}, grids, {DBGridEh2, DBGridEh1});
    SetReviewGrids({DBGridEh2, DBGridEh1, QueryYPCKD, QueryYPRKMX, u"RKDH00"_s});

    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, FilterGrid()); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(FilterGrid()); }));
    connect(TBtnOption, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

void TStoreReturnListForm::FormShow()
{
    // JXCJ00 has to go with the purchase fields, since the retail amount less the margin gives the
    // purchase amount: 42.00 - 7.00 = 35.00.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"FPGJDJ"_s, u"GJJE00"_s, u"JXCJ00"_s})
            DBGridEh1->ColumnByField(field)->Withhold();
    }
    if (IsMaterialsDept(CurDeptKind)) {
        Panel1->setText(u"物资退库单"_s);
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        ReplaceGridEhTitles(DBGridEh2, u"药库"_s, u"仓库"_s);
    }
    // The first load belongs here and not in the constructor: DocumentSql is pure virtual, and a
    // derived override cannot be reached while the base is being constructed.
    TBtnRefreshClick();
}

QString TStoreReturnListForm::RemoteLink() const
{
    return RemoteStoreLink(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s));
}

void TStoreReturnListForm::TBtnRefreshClick()
{
    DBGridEh1->setFocus();
    // The pulled states are committed before the list is read, so the list below already shows
    // them. An exception here leaves the list unreloaded.
    PullStoreReturnStates(RemoteLink());
    ReloadList([this] {
        QueryYPCKD->Close();
        // The text is chosen again each time, so a changed setting takes effect at the next
        // refresh. Every DocumentSql override must contain the parameter :YFBMBH in both variants,
        // because it is bound without a test.
        QueryYPCKD->SetSQL(DocumentSql(GetSysParam(u"YF_YPDBDQR"_s, u"N"_s) == u"Y"_s));
        QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPCKD->Open();
    });
}
