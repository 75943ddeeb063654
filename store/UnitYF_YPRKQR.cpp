/*
 * Reviews stock-in documents still in state '0' and lets the user confirm them or send one back.
 * FormShow adapts the wording to the department and loads the list through BtnRefreshClick; the
 * base class receives both grids, both queries and the key field RKDH00 from the constructor.
 * Confirming collects document numbers from the list, asks twice, and passes them to a
 * TStockInConfirmRun that reports back per document. Confirming and sending back both reload the
 * list, because a handled document should no longer meet the condition of QueryYPRKD.
 */
#include "UnitYF_YPRKQR.h"

#include "DBgridEhAgentUnit.h"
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

// The initializer runs during static initialization and registers the form class; the bool exists
// to carry that call.
const bool registeredTfrmYF_YPRKQR = RegisterForm<TfrmYF_YPRKQR>();

} // namespace

TfrmYF_YPRKQR::TfrmYF_YPRKQR(QWidget* parent)
    : TReviewFormBase(parent, u"药品入库审核"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true},
            {&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm}, {&btnSelectAll, u"btnSelectAll"_s, u"全选"_s},
            {&btnBack, u"btnBack"_s, u"退回(&B)"_s, true}, {&BtnRefresh, u"BtnRefresh"_s, TToolButtonKind::Query}});
    btnFilter = MakeFilterButton(ToolBar1, u"btnFilter"_s, Z1);
    MakeToolBarButtons(ToolBar1,
        {{&BtnSelect, u"BtnSelect"_s, TToolButtonKind::Options},
            {&BtnPrint, u"BtnPrint"_s, TToolButtonKind::Print, true}, {&BtnExit, u"BtnExit"_s, TToolButtonKind::Exit}});
    // The buttons are made in several calls because the filter button has its own maker; the
    // sequence in this list sets their order on the bar.
    LayOutToolBar(ToolBar1,
        {TBtnLocate, TBtnConfirm, btnSelectAll, btnBack, BtnRefresh, btnFilter, BtnSelect, BtnPrint, BtnExit});

    // The joins on department and type are inner joins, so a document whose supplier or type has
    // no match does not appear. The operator is a left join: an unknown employee leaves the name
    // blank but keeps the document. Sorting uses the stored date and time columns, not the joined
    // text that is also named RKRQ00.
    QueryYPRKD = NewQuery(this, u"QueryYPRKD"_s,
        u"SELECT R.RKDH00,R.RKRQ00||R.RKSJ00 RKRQ00,L.RKLXMC,G.BMMC00,Y.ZWXM00,R.BZ0000"
        u" FROM YF_YPRKD0 R JOIN VW_YF_YPGHDW G ON R.RKBMBH=G.BMBH00"
        u" JOIN BM_YFRKLX L ON L.RKLXBH=R.RKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
        u" WHERE R.YFBMBH=:YFBMBH AND R.RKZT00='0' AND L.RKDLX0='Y'"
        u" ORDER BY R.RKRQ00 desc, R.RKSJ00 desc, R.RKDH00"_sql);
    QueryYPRKMX = NewStockInLinesQuery(this, true);
    // Typed values stay in memory and go with the next refresh.
    QueryYPRKMX->SetCachedUpdates(true);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPRKD, true);
    // TBtnConfirmClick reads this selection, and btnSelectAllClick fills it; sending back and
    // printing use the current row instead.
    DBGridEh2->SetMultiSelect(true);
    AddReviewColumns(DBGridEh2,
        {{u"RKDH00"_s, u"入库单号"_s, 100, {}, TFooterKind::Text, u"合计:"_s},
            {u"RKLXMC"_s, u"入库类型"_s, 90, {}, TFooterKind::Count}, {u"BMMC00"_s, u"供货部门"_s, 140},
            {u"ZWXM00"_s, u"操作员"_s, 70}, {u"RKRQ00"_s, u"输入日期"_s, 130}, {u"BZ0000"_s, u"备注"_s, 160}});

    QWidget* lower = NewTitledPanel(grids, u"Panel2"_s, u"药品入库单"_s, Panel2);
    DBGridEh1 = NewReviewGrid(lower, u"DBGridEh1"_s, QueryYPRKMX, true);
    AddStockInLineColumns(DBGridEh1,
        {{u"GJBZBM"_s, u"国家医保编码"_s, 100}, {u"GJBZMC"_s, u"国家医保名称"_s, 100}, {u"RKZSL0"_s, u"数量"_s}}, true);
    lower->layout()->addWidget(DBGridEh1);
    LayOutReview({ToolBar1}, grids, {DBGridEh2, lower});

    SetReviewGrids({DBGridEh2, DBGridEh1, QueryYPRKD, QueryYPRKMX, u"RKDH00"_s});

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(btnSelectAll, &QToolButton::clicked, this, Guarded([this] { btnSelectAllClick(); }));
    connect(btnBack, &QToolButton::clicked, this, Guarded([this] { btnBackClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(BtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintStockInVoucher(CurrentNumber().trimmed(), 0);
    }));
    connect(BtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
}

// Wording is changed before the first load. Sending back is switched on here for a materials
// department, which also sees its own word for drugs in the line titles.
void TfrmYF_YPRKQR::FormShow()
{
    HidePurchaseColumns(DBGridEh1);
    if (IsMaterialsDept(CurDeptKind)) {
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        Panel2->setText(u"物资入库单"_s);
        btnBack->show();
    }
    BtnRefreshClick();
}

void TfrmYF_YPRKQR::BtnRefreshClick()
{
    // The query is closed before its parameter is set, so the reopened list is read again from the
    // database for the pharmacy in force at that moment.
    ReloadList([this] {
        QueryYPRKD->Close();
        QueryYPRKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPRKD->Open();
    });
}

void TfrmYF_YPRKQR::btnSelectAllClick()
{
    FocusGrid(DBGridEh2);
    DBGridEh2->selectAll();
}

// Confirms the selected documents, or the current one when nothing is selected. Both questions
// come before the run starts, so answering no to the first changes nothing, and the print answer
// holds for all documents of the run.
void TfrmYF_YPRKQR::TBtnConfirmClick()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    QString list;
    JoinSelectedRowValues(DBGridEh2, u"RKDH00"_s, u","_s, list);
    if (list.isEmpty())
        list = CurrentNumber();
    // A trailing comma would make split() yield an empty last number: "A1,A2," would become three
    // entries instead of two.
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
    // The callback captures locals by reference, which holds because Run is called within this
    // method. A refusal sets stopped and thereby suppresses the closing success message.
    run.OnDocument = [&](const TStockInOutcome& outcome) {
        switch (outcome.Result) {
        case TStockInOutcome::Refused:
            stopped = true;
            ShowErrorDetail(u"入库单确认操作失败！\n"_s + outcome.Message, outcome.Detail);
            break;
        case TStockInOutcome::Failed:
            ShowErrorDetail(u"错误"_s, WithDetail(outcome.Message, outcome.Detail));
            break;
        case TStockInOutcome::Confirmed:
            // Reloading in the middle of the run does not disturb it: the numbers were copied from
            // the grid into the list beforehand.
            BtnRefreshClick();
            break;
        }
    };
    run.Run(list.split(u','));
    if (!stopped)
        ShowMsg(u"确认成功!"_s);
}

// Works on the current document, whatever is selected. The number is copied first, so the
// question, the update and the message name the same document.
void TfrmYF_YPRKQR::btnBackClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"单号:["_s + number + u"]是否要退回？"_s, 3))
        return;
    bool changed = false;
    try {
        // False means that the document was no longer open for sending back, for example because
        // someone confirmed it after the list was loaded. The reload below then brings the list up
        // to date; after a database error the method leaves earlier and the list stays as it is.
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
