/*
 * Lists confirmed stock-in documents (state '1') of a range of confirmation dates and changes the
 * type of the current one. FormShow sets both dates to today, fills the type column's pick list
 * and loads the list. A type picked in the grid stays in the cached updates of QueryYPRKD until
 * TBtnConfirmClick compares it with the stored type, asks, and hands it to ChangeStockInType.
 * After that call the list is reloaded and the same document is looked up again.
 */
#include "UnitYF_YPRKQR_XG.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDepartmentReturns.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Registers the form class during static initialization; the variable carries the call.
const bool registeredTfrmYF_YPRKQR_XG = RegisterForm<TfrmYF_YPRKQR_XG>();

} // namespace

TfrmYF_YPRKQR_XG::TfrmYF_YPRKQR_XG(QWidget* parent)
    : TReviewFormBase(parent, u"药品入库修改"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true}, {&BtnRefresh, u"BtnRefresh"_s, TToolButtonKind::Query},
            {&BtnSelect, u"BtnSelect"_s, TToolButtonKind::Options}});
    btnFilter = MakeFilterButton(ToolBar1, u"btnFilter"_s, Z1);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnConfirm, u"TBtnConfirm"_s, u"保存(&Q)"_s}, {&BtnPrint, u"BtnPrint"_s, TToolButtonKind::Print, true},
            {&BtnExit, u"BtnExit"_s, TToolButtonKind::Exit}, {&BtnHelp, u"BtnHelp"_s, TToolButtonKind::Help}});
    LayOutToolBar(ToolBar1, {TBtnLocate, BtnRefresh, BtnSelect, btnFilter, TBtnConfirm, BtnPrint, BtnExit, BtnHelp});

    auto* dates = new QWidget(pnlBaseFormContainer);
    StartDate = NewDateEdit(dates, u"StartDate"_s, u"yyyy年M月d日"_s);
    EndDate = NewDateEdit(dates, u"EndDate"_s, u"yyyy年M月d日"_s);
    DateRangeRow(dates, new QLabel(u"确认日期:"_s, dates), StartDate, EndDate)->addStretch();

    // The employee name is joined through QRR000, whereas the list in TfrmYF_YPRKQR joins through
    // CZY000. It is a left join, so an unknown employee leaves the name blank. QRRQ00 is also
    // selected on its own, beside the text that combines confirmation date and time.
    QueryYPRKD = NewQuery(this, u"QueryYPRKD"_s,
        u"SELECT R.RKDH00,R.RKRQ00||' '||R.RKSJ00 RKRQ00,L.RKLXBH,L.RKLXMC,G.BMMC00,Y.ZWXM00,"
        u"R.QRRQ00||' '||R.QRSJ00 QRRQSJ,R.QRRQ00"
        u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
        u" JOIN BM_YFRKLX L ON L.RKLXBH=R.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.QRR000"
        u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='1' AND L.RKDLX0='Y'"
        u" AND R.QRRQ00 between :QRRQ00 and :QRRQ01 ORDER BY R.RKRQ00 desc"_sql);
    // The type typed into the list stays in memory: only Save reads it.
    QueryYPRKD->SetCachedUpdates(true);
    QueryYPRKMX = NewStockInLinesQuery(this, false);
    QueryYPRKMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPRKD, true);
    DBGridEh2->SetEditable(true);
    AddReviewColumns(DBGridEh2, {{u"RKDH00"_s, u"入库单号"_s, 100, {}, TFooterKind::Text, u"合计:"_s}}, true);
    // The column is bound to the type code RKLXBH, not to the name. FormShow supplies the names to
    // show and the matching codes, and PickListOnly restricts the input to that list.
    TGridColumn* c = DBGridEh2->AddColumn(u"colRKLXBH"_s, u"RKLXBH"_s, u"入库类型"_s, 100);
    c->FooterKind = TFooterKind::Count;
    c->PickListOnly = true;
    AddReviewColumns(DBGridEh2,
        {{u"BMMC00"_s, u"供货部门"_s, 140}, {u"ZWXM00"_s, u"操作员"_s, 70}, {u"RKRQ00"_s, u"输入日期"_s, 130},
            {u"QRRQSJ"_s, u"确认日期"_s, 130}},
        true);

    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPRKMX, true);
    AddStockInLineColumns(DBGridEh1, {{u"RKZSL0"_s, u"数量"_s}}, true);
    LayOutReview({ToolBar1, dates}, grids, {DBGridEh2, DBGridEh1});

    // RKDH00 is the key by which the lines below belong to the document above.
    SetReviewGrids({DBGridEh2, DBGridEh1, QueryYPRKD, QueryYPRKMX, u"RKDH00"_s});

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintStockInVoucher(CurrentNumber().trimmed(), 0);
    }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

// The dates must be set before BtnRefreshClick, which reads them as query parameters. The pick
// list is also filled first, so that the type codes of the loaded rows have names to show.
void TfrmYF_YPRKQR_XG::FormShow()
{
    HidePurchaseColumns(DBGridEh1);
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    Query types(u" SELECT * FROM BM_YFRKLX WHERE RKDLX0='Y' ORDER BY RKLXBH"_sql);
    types.Open();
    TGridColumn* type = DBGridEh2->ColumnByField(u"RKLXBH"_s);
    // Both lists are emptied first, so showing the form again does not append the types a second
    // time.
    type->PickList.clear();
    type->KeyList.clear();
    // Name and code are appended together: entry i of PickList belongs to entry i of KeyList.
    // Adding to one list alone would shift names against codes.
    for (types.First(); !types.Eof(); types.Next()) {
        type->PickList << types.FieldByName(u"RKLXMC"_s).AsString();
        type->KeyList << types.FieldByName(u"RKLXBH"_s).AsString();
    }
    BtnRefreshClick();
}

void TfrmYF_YPRKQR_XG::BtnRefreshClick()
{
    ReloadList([this] {
        QueryYPRKD->Close();
        QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        // The dates are compared as text, which works because yyyyMMdd sorts like the calendar: 5
        // March 2024 becomes "20240305". Both ends belong to the range, and a start after the end
        // gives an empty list.
        QueryYPRKD->ParamByName(u"QRRQ00"_s).SetAsString(StartDate->date().toString(u"yyyyMMdd"_s));
        QueryYPRKD->ParamByName(u"QRRQ01"_s).SetAsString(EndDate->date().toString(u"yyyyMMdd"_s));
        QueryYPRKD->Open();
    });
}

// Saves the type of the current document alone; types typed on other rows are not written. Nothing
// is sent when the type is empty or equals the stored one.
void TfrmYF_YPRKQR_XG::TBtnConfirmClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    const QString number = CurrentNumber();
    // Leaving the type cell posts what was typed there.
    DBGridEh2->SetCol(0);
    DBGridEh2->SetCol(1);
    // The row may still be in edit state after the cell change; posting puts the typed code into
    // the field that is read next. It goes to the cached updates, not to the database.
    if (QueryYPRKD->GetState() != Query::State::Browse)
        QueryYPRKD->Post();
    const QString newType = QueryYPRKD->FieldByName(u"RKLXBH"_s).AsString().trimmed();
    // The comparison reads the stored type again instead of relying on the list, whose field
    // already holds the typed value. Both sides are trimmed, so padding does not count as a
    // change.
    if (newType.isEmpty() || newType == StoredStockInType(number).trimmed())
        return;
    const QString newName = StockInTypeName(newType);
    if (!ConfirmYesNo(u"入库单:"_s + number + u",入库类型改为"_s + newName, 3)) {
        // Declining drops the cached edit, so the list shows the loaded type again.
        QueryYPRKD->CancelUpdates();
        return;
    }
    // Unchanged has no message of its own below; that outcome just leads to the reload.
    TStockInTypeChange result = TStockInTypeChange::Unchanged;
    try {
        result = ChangeStockInType(number, newType, PharmacyDeptNo);
    } catch (const DbError& e) {
        ShowErrorDetail(u"错误"_s, e.ErrorText());
        return;
    }
    if (result == TStockInTypeChange::Changed)
        ShowMsg(u"修改成功!"_s);
    else if (result == TStockInTypeChange::NotConfirmed)
        ShowWarning(u"入库单:"_s + number + u"已不是本药房已确认的入库单,不能修改!"_s);
    BtnRefreshClick();
    // The reload rebuilds the list, so the document is searched by number to make it current
    // again.
    QueryYPRKD->Locate(u"RKDH00"_s, {number});
}
