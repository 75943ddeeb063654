/*
 * Shows the login department's unconfirmed price changes above the lines of the current one, and
 * confirms one batch at a time. Moving through the upper query raises CurrentChanged, which runs
 * the line query again for the new batch. The filter commands work on lastGrid_, the grid that had
 * the focus last. After a confirmation the sheet can be printed, and a refresh then reads both
 * queries again.
 */
#include "UnitYF_YPTJSH.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_YPTJ.h"
#include "uDBNavigator.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uModuleGlobals.h"
#include "uPriceChangeSheet.h"
#include "uPriceChanges.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Registers the form during static initialization; the value itself is not used.
const bool registeredTfrmYF_YPTJSH = RegisterForm<TfrmYF_YPTJSH>();

} // namespace

TfrmYF_YPTJSH::TfrmYF_YPTJSH(QWidget* parent)
    : TBaseDLLForm(parent, u"调价单审核"_s, {1000, 600})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true},
            {&TBtnRefresh, u"TBtnRefresh"_s, TToolButtonKind::Query},
            {&TBtnFilter, u"TBtnFilter"_s, TToolButtonKind::Filter},
            {&TBtnSelect, u"TBtnSelect"_s, TToolButtonKind::Options},
            {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print, true},
            {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit},
            {&TBtnHelp, u"TBtnHelp"_s, TToolButtonKind::Help, true}});
    Z1 = AddGridFilterMenu(TBtnFilter, u"Z1"_s);

    // The left join keeps a batch in the list even when its operator has no row in BM_YGBM00; the
    // name is then blank.
    QueryTJDH = NewQuery(this, u"QueryTJDH"_s,
        u"SELECT T.YPTJPC,T.YKBMBH,T.TJDWH0,T.SWRQ00,T.TJRQ00,G.ZWXM00,T.BZ0000"
        u" FROM YK_YPTJ00 T LEFT JOIN BM_YGBM00 G ON T.CZYBH0=G.YGBH00"
        u" WHERE T.YKBMBH=:YFBMBH AND T.SFQR00='N' ORDER BY T.YPTJPC"_sql);
    // YKBMBH is bound to the batch's own department, so lines derived for other departments under
    // the same number stay out. The inner join also drops a line whose drug is not in BM_YD0000.
    QueryTJMX = NewQuery(this, u"QueryTJMX"_s,
        u"select A.*,B.YPMLBZ,"_sql + PriceChangeAmountColumns()
            + u" from YK_YPTJMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
              u" where A.YPTJPC=:YPTJPC and A.YXBMBH=:YKBMBH order by A.TJMXPC"_sql);
    // What is typed into the lines stays on screen; nothing of it is saved.
    QueryTJMX->SetCachedUpdates(true);

    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryTJDH);
    LayOutToolBar(ToolBar1,
        {TBtnConfirm, TBtnLocate, TBtnRefresh, TBtnFilter, TBtnSelect, TBtnPrint, TBtnExit, TBtnHelp, DBNavigator1});

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEhTJDH = NewReviewGrid(grids, u"DBGridEhTJDH"_s, QueryTJDH, true);
    // Several batches can be marked, but confirming still takes only the current row, through
    // CurrentNumber.
    DBGridEhTJDH->SetMultiSelect(true);
    TGridColumn* c = DBGridEhTJDH->AddColumn(u"colYPTJPC"_s, u"YPTJPC"_s, u"调价单号"_s, 100);
    c->FooterKind = TFooterKind::Text;
    c->FooterText = u"合计"_s;
    c = DBGridEhTJDH->AddColumn(u"colTJRQ00"_s, u"TJRQ00"_s, u"输入日期"_s, 90);
    c->FooterKind = TFooterKind::Count;
    DBGridEhTJDH->AddColumn(u"colBZ0000"_s, u"BZ0000"_s, u"调价依据"_s, 200);
    DBGridEhTJDH->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"操作员"_s, 80);
    DBGridEhTJMX = new TDBGridEh(grids, u"DBGridEhTJMX"_s);
    DBGridEhTJMX->SetDataSet(QueryTJMX);
    AddPriceChangeColumns(DBGridEhTJMX);
    grids->addWidget(DBGridEhTJDH);
    grids->addWidget(DBGridEhTJMX);

    AddListFilterAndChooser(this, DBGridEhTJDH, DBGridEhTJMX, DbGridEhFilter1, DBgridEhAgent1);
    LayOutStorePage(pnlBaseFormContainer, {ToolBar1}, grids);

    // Gives the filter commands a grid to work on before either grid has had the focus.
    lastGrid_ = DBGridEhTJDH;
    DBGridEhTJDH->installEventFilter(this);
    DBGridEhTJMX->installEventFilter(this);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, lastGrid_); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(lastGrid_); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] {
        DBgridEhAgent1->AgentCreate();
        DBgridEhAgent1->ShowColumnChooser();
    }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // This connection keeps the lower grid in step with the upper one, whether the row changes
    // through the grid or the navigator.
    connect(QueryTJDH, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_YPTJSH::FormShow()
{
    TBtnRefreshClick();
}

void TfrmYF_YPTJSH::FormClose(TCloseAction& action)
{
    // The base class decides first. If it vetoes the close, the window stays in use and needs its
    // queries open.
    TBaseDLLForm::FormClose(action);
    if (action == TCloseAction::caNone)
        return;
    QueryTJMX->Close();
    QueryTJDH->Close();
}

bool TfrmYF_YPTJSH::eventFilter(QObject* watched, QEvent* event)
{
    // Focus is only noted here and the event goes on to the base class. A click on a toolbar
    // button leaves lastGrid_ alone, so the filter still knows which grid was meant.
    if (event->type() == QEvent::FocusIn && (watched == DBGridEhTJDH || watched == DBGridEhTJMX))
        lastGrid_ = static_cast<TDBGridEh*>(watched);
    return TBaseDLLForm::eventFilter(watched, event);
}

// Empty when there is no current batch, which TBtnConfirmClick takes as nothing to do.
QString TfrmYF_YPTJSH::CurrentNumber() const
{
    if (!QueryTJDH->Active() || QueryTJDH->IsEmpty())
        return {};
    return QueryTJDH->FieldByName(u"YPTJPC"_s).AsString();
}

// The line query is run again even without a current batch, with both parameters empty, so the
// lines of the batch shown before don't stay on screen.
void TfrmYF_YPTJSH::OpenLines()
{
    QueryTJMX->Close();
    QueryTJMX->ParamByName(u"YPTJPC"_s).SetAsString(CurrentNumber());
    QueryTJMX->ParamByName(u"YKBMBH"_s)
        .SetAsString(
            QueryTJDH->Active() && !QueryTJDH->IsEmpty() ? QueryTJDH->FieldByName(u"YKBMBH"_s).AsString() : QString());
    QueryTJMX->Open();
}

void TfrmYF_YPTJSH::TBtnRefreshClick()
{
    // The old filter goes before the reload, so the new list is shown in full.
    ClearGridEhFilter(DBGridEhTJDH);
    QueryTJDH->Close();
    QueryTJDH->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryTJDH->Open();
    ClearGridEhFilter(DBGridEhTJMX);
    // Called directly, so the lines are read again whether or not opening the upper query raised
    // CurrentChanged.
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_YPTJSH::TBtnConfirmClick()
{
    // The number is taken once, before the questions, so the confirmation and the printed sheet
    // are sure to concern the same batch.
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"该调价单将被确认,是否继续?"_s, 3))
        return;
    try {
        ConfirmPriceChange(number, PharmacyDeptNo, CurOperatorNo);
    } catch (const DbError& e) {
        // After an error the list is not reloaded and the batch stays current for another try.
        ShowErrorDetail(u"错误"_s, e.ErrorDetail());
        return;
    }
    ShowMsg(u"调价确认成功!"_s);
    if (ConfirmYesNo(u"是否打印调价单?"_s, 3))
        PrintPriceChangeSheet(number, QString::number(PharmacyDeptNo), CurDeptName, false);
    // Runs whether or not the sheet was printed. The list query only takes SFQR00='N', so a
    // confirmed batch leaves the window here.
    TBtnRefreshClick();
}
