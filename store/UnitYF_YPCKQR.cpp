/*
 * Lists a pharmacy's stock-out documents with the lines of the current one, and confirms, reviews,
 * deletes, prints or imports them. InitMode stores the mode and builds the list's SQL, and
 * TBtnQueryClick then opens it. Modes other than 2 show documents still at state 0, while mode 2
 * gets its SQL from OpenList and shows confirmed ones of a date range, optionally for one
 * receiver. The button handlers pass the current document number to booking functions, turn the
 * returned outcome into a message and mostly reload the list afterwards. PharmacyDeptNo must be
 * set before the first query, since both lists are restricted to it.
 */
#include "UnitYF_YPCKQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "ExpandComboBox.h"
#include "FileDialogs.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uStockInBooking.h"
#include "uStockOutBooking.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Initialised while the program loads, so the form is registered before any code asks for it.
const bool registeredTfrmYF_YPCKQR = RegisterForm<TfrmYF_YPCKQR>();

// The inner join on G drops a document whose receiver is not in that view, while an unknown type
// or operator only leaves its column blank. Both column lists use the same aliases, so one grid
// serves every mode.
const Sql kListColumns = u"SELECT R.CKLXBH,R.CKDH00,L.CKLXMC,G.BMMC00,Y.ZWXM00,R.SRRQ00||R.SRSJ00 SRRQ00,R.CKBMBH"
                         u" FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00"
                         u" LEFT JOIN BM_YFCKLX L ON L.CKLXBH=R.CKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"_sql;
// The confirmation date stands in the date column of mode 2.
const Sql kReviewColumns
    = u"SELECT R.CKLXBH,R.CKDH00,L.CKLXMC,G.BMMC00,Y.ZWXM00,R.QRRQ00||R.QRSJ00 SRRQ00,R.CKBMBH"
      u" FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00"
      u" LEFT JOIN BM_YFCKLX L ON L.CKLXBH=R.CKLXBH LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"_sql;

} // namespace

TfrmYF_YPCKQR::TfrmYF_YPCKQR(QWidget* parent)
    : TReviewFormBase(parent, u"药品出库单审核"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true},
            {&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnDelete, u"TBtnDelete"_s, TToolButtonKind::Delete},
            {&TBtnQuery, u"TBtnQuery"_s, TToolButtonKind::Query}});
    TBtnFilter = MakeFilterButton(ToolBar1, u"TBtnFilter"_s, Z1);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnSelect, u"TBtnSelect"_s, TToolButtonKind::Options}, {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print},
            {&TBtnImport, u"TBtnImport"_s, u"导入(&E)"_s}, {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit}});
    // The visible order of the buttons is set here, not by the order in which they were made.
    LayOutToolBar(ToolBar1,
        {TBtnLocate, TBtnConfirm, TBtnDelete, TBtnQuery, TBtnFilter, TBtnSelect, TBtnPrint, TBtnImport, TBtnExit});

    Panel1 = NewTitle(pnlBaseFormContainer, u"Panel1"_s, u"药品出库单"_s);
    pnlFilter = Named<QWidget>(u"pnlFilter"_s, pnlBaseFormContainer);
    dtpStart = Named<QDateEdit>(u"dtpStart"_s, pnlFilter);
    dtpStart->setDisplayFormat(u"yyyy-MM-dd"_s);
    dtpEnd = Named<QDateEdit>(u"dtpEnd"_s, pnlFilter);
    dtpEnd->setDisplayFormat(u"yyyy-MM-dd"_s);
    CmbSLDW = new TExpandComboBox(pnlFilter, u"CmbSLDW"_s);
    QHBoxLayout* filterRow = DateRangeRow(pnlFilter, new QLabel(u"出库日期:"_s, pnlFilter), dtpStart, dtpEnd);
    filterRow->addWidget(new QLabel(u"领用部门"_s, pnlFilter));
    filterRow->addWidget(CmbSLDW);
    filterRow->addStretch();

    // The list query gets no SQL yet; InitMode or OpenList supplies it. In the line query, CKZSL0
    // spells a quantity as whole units plus a rest: 2.5 with ZHL000 20 and ZJJL2J 1 gives 2 in
    // CKDW00 and trunc(0.5*20/1) = 10 in ZJJLDW. Below 1 only the rest appears, and nullif keeps a
    // zero ZJJL2J from dividing. Amounts use the unrounded price, and the tiny addend lifts
    // products lying a hair under half a cent.
    QueryYPCKD = NewQuery(this, u"QueryYPCKD"_s);
    // Lines keep prices per their unit, the unit of their quantity, and the grid shows them so: the amounts
    // are the line's quantity times its price.
    QueryYPCKMX = NewQuery(this, u"QueryYPCKMX"_s,
        u"SELECT X.YPCKPC,X.CKDH00,X.YPNM00,X.YPMC00,X.YPGG00,X.CKDW00,X.CKSL00,X.ZHL000,X.SCPH00,X.BZ0000,"
        u" D.K2J000,D.GJBZBM,D.GJBZMC,"
        u" round(X.LSDJ00,4) LSDJ00,round(X.GJDJ00,4) GJDJ00,"
        u" coalesce(case when X.CKSL00>=1 then to_char(trunc(X.CKSL00))::varchar2||trim(X.CKDW00)::varchar2 end,'')"
        u" ||coalesce(case when X.CKSL00-trunc(X.CKSL00)<>0 then"
        u" to_char(trunc((X.CKSL00-trunc(X.CKSL00))*X.ZHL000/nullif(D.ZJJL2J,0)))::varchar2||trim(D.ZJJLDW)::varchar2 "
        u"end,'') CKZSL0,"
        u" round(X.CKSL00*X.LSDJ00*100+0.0000499)/100 C_CKJE,round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_GJJE,"
        u" round(X.CKSL00*X.LSDJ00*100+0.0000499)/100-round(X.CKSL00*X.GJDJ00*100+0.0000499)/100 C_JXCJ"
        u" FROM YF_YPCKMX X JOIN BM_YD0000 D ON D.YPNM00=X.YPNM00 WHERE X.CKDH00=:CKDH00 ORDER BY X.YPCKPC"_sql);

    auto* grids = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPCKD, true);
    AddReviewColumns(DBGridEh1,
        {{u"CKDH00"_s, u"出库单号"_s, 100, {}, TFooterKind::Text, u"合计:"_s},
            {u"CKLXMC"_s, u"出库类型"_s, 90, {}, TFooterKind::Count}, {u"BMMC00"_s, u"领用部门"_s, 140},
            {u"ZWXM00"_s, u"操作员"_s, 70}, {u"SRRQ00"_s, u"输入日期"_s, 130}});

    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryYPCKMX, true);
    AddStockOutLineColumns(DBGridEh2, u"合计"_s,
        {{u"GJBZBM"_s, u"国家医保编码"_s}, {u"GJBZMC"_s, u"国家医保名称"_s}, {u"CKDW00"_s, u"单位"_s},
            {u"CKZSL0"_s, u"数量"_s}},
        {{u"SCPH00"_s, u"生产批号"_s}, {u"BZ0000"_s, u"备注"_s}});
    // CKZSL0 already carries the unit within its text, so a separate unit column would repeat it.
    DBGridEh2->ColumnByField(u"CKDW00"_s)->SetVisible(false);
    LayOutReview({ToolBar1, Panel1, pnlFilter}, grids, {});

    // CKDH00 is the field that ties the two grids together; it is also the parameter name in the
    // line query.
    SetReviewGrids({DBGridEh1, DBGridEh2, QueryYPCKD, QueryYPCKMX, u"CKDH00"_s});

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnImport, &QToolButton::clicked, this, Guarded([this] { TBtnImportClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // Qt emits activated only when the user picks an entry, so setting the index from code does
    // not reopen the list.
    connect(CmbSLDW, &QComboBox::activated, this, Guarded([this] { CmbSLDWChange(); }));
}

void TfrmYF_YPCKQR::FormCreate()
{
    TReviewFormBase::FormCreate();
    const bool site8 = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"8"_s;
    TBtnDelete->setVisible(site8);
    TBtnImport->setVisible(site8);
    HidePurchaseColumns(DBGridEh2);
    // With the setting missing, the default N applies and the batch number column stays hidden.
    // TBtnConfirmClick hands the same setting to the booking.
    if (GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s) == u"N"_s)
        DBGridEh2->ColumnByField(u"SCPH00"_s)->SetVisible(false);
}

// Must run before any query, because it gives the list its SQL and ends by opening it. Mode 1 is
// the loss variant and mode 2 the review of confirmed documents.
void TfrmYF_YPCKQR::InitMode(int mode)
{
    RunGuarded([&] {
        mode_ = mode;
        const bool materials = IsMaterialsDept(CurDeptKind);
        if (mode == 1)
            Panel1->setText(u"药品报损出库单"_s);
        if (mode == 2) {
            dtpStart->setDate(GetMonthFirstDay(QDateTime::currentDateTime()).date());
            dtpEnd->setDate(GetServerDateTime().date());
            DBGridEh1->ColumnByField(u"SRRQ00"_s)->SetCaption(u"确认日期"_s);
            Panel1->hide();
            pnlFilter->show();
        } else {
            pnlFilter->hide();
            Panel1->show();
        }
        // Losses count as separate when the module ACT_YF_BSCKDSH is registered for the system, K
        // for materials and 2 otherwise. The count arrives as text, hence the comparison with "0".
        lossesApart_ = StockOutValue(u" select to_char(Count(1)) from XT_MKJG00 where XTDM00 =:XTDM00"
                                     u" and MKNBMC='ACT_YF_BSCKDSH'"_sql,
                           {{u"XTDM00"_s, materials ? u"K"_s : u"2"_s}})
            != u"0"_s;
        // Runs after the mode's own title was set and overrides it. A materials department sees
        // the loss title only when losses are kept apart.
        if (materials) {
            ReplaceGridEhTitles(DBGridEh2, u"药品"_s, u"物资"_s);
            Panel1->setText(mode == 1 && lossesApart_ ? u"物资报损出库单"_s : u"物资出库单"_s);
        }
        // The condition on L.CKDLX0 also removes documents without a matching type, despite the
        // left join. The blank appended to the remark keeps the text searched by instr from being
        // empty.
        Sql list = kListColumns
            + u" WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='0' AND instr(R.BZ0000||' ','调拨未确认')<=0 AND L.CKDLX0='Y'"_sql;
        // Mode 0 then leaves out type 04 and mode 1 shows nothing else. Without the separate
        // module no type condition is added, so both modes list the same documents.
        if (lossesApart_)
            list += mode == 0 ? u" and R.CKLXBH <> '04' "_sql : u" and R.CKLXBH = '04' "_sql;
        QueryYPCKD->Close();
        // In mode 2 this text is never opened, as the query call below goes through OpenList,
        // which replaces it.
        QueryYPCKD->SetSQL(list + u" ORDER BY G.BMMC00,L.CKLXMC"_sql);
        TBtnQueryClick();
    });
}

// Opens the confirmed documents whose SFR000 is still null. Both end dates are included; they are
// bound as yyyyMMdd text, for example 20240301, whose text order is also date order. The SQL is
// set first because :SLDW exists only when byReceiver is true.
void TfrmYF_YPCKQR::OpenList(bool byReceiver)
{
    Sql review = kReviewColumns
        + u" WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='1' AND R.SFR000 is null AND R.QRRQ00 between :D1 and :D2"_sql;
    if (byReceiver)
        review += u" and (R.CKBMBH=:SLDW or -1=:SLDW)"_sql;
    QueryYPCKD->Close();
    QueryYPCKD->SetSQL(review + u" ORDER BY G.BMMC00,L.CKLXMC"_sql);
    QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryYPCKD->ParamByName(u"D1"_s).SetAsString(dtpStart->date().toString(u"yyyyMMdd"_s));
    QueryYPCKD->ParamByName(u"D2"_s).SetAsString(dtpEnd->date().toString(u"yyyyMMdd"_s));
    if (byReceiver) {
        // An empty choice becomes -1, which the condition treats as every receiver.
        const QString value = CmbSLDW->CurrentValue().isEmpty() ? u"-1"_s : CmbSLDW->CurrentValue();
        QueryYPCKD->ParamByName(u"SLDW"_s).SetAsString(value);
    }
    QueryYPCKD->Open();
}

void TfrmYF_YPCKQR::TBtnQueryClick()
{
    ReloadList([this] {
        if (mode_ != 2) {
            QueryYPCKD->Close();
            QueryYPCKD->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
            QueryYPCKD->Open();
            return;
        }
        // Opened without the receiver condition, so that the choices below are gathered from the
        // whole date range.
        OpenList(false);
        const QString shown = CmbSLDW->currentText();
        // Names and values run in parallel, so each append must go to both; index 0 stands for all
        // receivers.
        QStringList names {u"全部"_s}, values {u"-1"_s};
        for (int r = 0; r < QueryYPCKD->RecordCount(); ++r) {
            names << QueryYPCKD->AsStringAt(r, QueryYPCKD->FieldIndex(u"BMMC00"_s));
            values << QueryYPCKD->AsStringAt(r, QueryYPCKD->FieldIndex(u"CKBMBH"_s));
        }
        // Keeps the combo box silent while it is emptied and refilled, so nothing reacts to a
        // half-built list.
        const QSignalBlocker quiet(CmbSLDW);
        CmbSLDW->clear();
        CmbSLDW->addItems(names);
        CmbSLDW->SetValues(values);
        // Restores the earlier choice by name. A name that is gone gives index -1, which
        // CmbSLDWChange turns back into the first entry.
        CmbSLDW->SetItemIndex(shown.isEmpty() ? 0 : int(names.indexOf(shown)));
    });
}

void TfrmYF_YPCKQR::CmbSLDWChange()
{
    if (mode_ != 2)
        return;
    if (CmbSLDW->currentIndex() < 0 && CmbSLDW->count() > 0)
        CmbSLDW->SetItemIndex(0);
    // Calls OpenList directly, since TBtnQueryClick would reopen the list without the receiver.
    // That bypasses ReloadList, so the handler itself clears the grid filter and opens the lines.
    OpenList(true);
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
}

// Mode 2 reviews a confirmed document after a question; the other modes confirm a new one without
// asking first. A document without loaded lines is ignored.
void TfrmYF_YPCKQR::TBtnConfirmClick()
{
    if (CurrentNumber().isEmpty() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    const QString number = CurrentNumber();
    if (mode_ == 2) {
        if (!ConfirmYesNo(u"单据号:"_s + number + u"将被审核,是否继续?"_s, 3))
            return;
        AnswerThenQuery(ReviewStockOut(number, PharmacyDeptNo, CurOperatorNo), TStockOutOutcome::NotEntered,
            u"确认成功!"_s, u"错误"_s);
        return;
    }
    TStockOutConfirmSettings settings;
    settings.BatchStockControl = GetSysParam(u"YF_SFDLSJGL"_s, u"N"_s);
    settings.LossRights = GetSysParam(u"YF_BSCKSHQXWH"_s, u"N"_s);
    settings.OperatorCode = CurOperatorCode;
    settings.OperatorNo = CurOperatorNo;
    settings.DeptNo = CurDeptNo;
    const TStockOutOutcome confirmed = ConfirmStockOut(number, settings);
    switch (confirmed.Result) {
    case TStockOutOutcome::Done:
        ShowMsg(u"确认成功!"_s);
        // Printing has to come before the reload, because Print takes the number and type from the
        // current row, which the reload can change.
        if (ConfirmYesNo(u"是否打印?"_s, 3))
            Print(false);
        TBtnQueryClick();
        break;
    case TStockOutOutcome::NoRight:
        ShowWarning(confirmed.Message);
        break;
    // Unlike a success, a refusal or error leaves the list as it is, with the document still
    // current.
    case TStockOutOutcome::Refused:
        ShowErrorDetail(u"出库单确认操作失败！\n"_s + confirmed.Message + confirmed.Detail, confirmed.Detail);
        break;
    default:
        ShowErrorDetail(u"错误"_s, WithDetail(confirmed.Message, confirmed.Detail));
        break;
    }
}

// The order of the tests matters: a loss document, type 04, gets the loss report even in a
// materials department. The template is used only when the third report id is not N.
void TfrmYF_YPCKQR::Print(bool reprint)
{
    const QString number = CurrentNumber().trimmed();
    if (CurrentValue(u"CKLXBH"_s) == u"04"_s)
        PrintLossReport(number, reprint);
    else if (IsMaterialsDept(CurDeptKind))
        PrintStockOutReport(number, PrintMode, CurOperatorName);
    else if (CustomReportIds[2] != u"N"_s)
        PrintStockOutByTemplate(number, reprint);
    else
        PrintStockOutSlip(number, reprint);
}

void TfrmYF_YPCKQR::TBtnPrintClick()
{
    if (!QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    Print(false);
}

void TfrmYF_YPCKQR::TBtnDeleteClick()
{
    // The empty check comes first, so no question appears when there is no current document.
    if (CurrentNumber().isEmpty() || !ConfirmYesNo(u"您真的要删除当前单据吗？"_s, 3))
        return;
    const TStockOutOutcome deleted = DeleteStockOut(CurrentNumber());
    if (deleted.Result == TStockOutOutcome::NotEntered)
        ShowWarning(deleted.Message);
    else if (deleted.Result == TStockOutOutcome::Failed)
        ShowErrorDetail(u"错误"_s, deleted.Message);
    // Reloads after a failure too, so the list shows what is really stored.
    TBtnQueryClick();
}

void TfrmYF_YPCKQR::TBtnImportClick()
{
    FileDialogRequest request;
    request.save = false;
    // The field works both ways: it holds the starting folder going in and the chosen path coming
    // back.
    request.fileName = HostExeFolder + u"OperRecord/"_s;
    request.filters = {u"Doc files (*.xls)"_s};
    if (!AskFileName(request))
        return;
    ImportFile(request.fileName);
}

void TfrmYF_YPCKQR::ImportFile(const QString& path)
{
    QList<TStockOutImportRow> rows;
    QString error;
    // The workbook is read completely before anything is booked, so an unreadable file ends here
    // with no document created.
    if (!ReadStockOutWorkbook(path, rows, error)) {
        ShowErrorDetail(u"导入错误"_s, error);
        return;
    }
    // The receiving department of imported documents is the site's own.
    const QString receiver = GetSysParam(u"YF_CKDDRSHBM"_s, {}).trimmed();
    if (receiver.isEmpty()) {
        ShowWarning(u"请先设置出库单导入的收货部门!"_s);
        return;
    }
    AnswerThenQuery(ImportStockOut(rows, PharmacyDeptNo, receiver, CurOperatorNo), TStockOutOutcome::Refused,
        u"导入成功!"_s, u"导入错误"_s);
}

// Reports an outcome that has already been booked, then reloads whatever the result. The caller
// names the one kind that is an ordinary refusal and earns a warning: NotEntered for a review,
// Refused for an import. Any other kind is shown as an error, so a review answering Refused would
// appear with its detail.
void TfrmYF_YPCKQR::AnswerThenQuery(
    const TStockOutOutcome& outcome, TStockOutOutcome::Kind refusal, const QString& done, const QString& failed)
{
    if (outcome.Result == TStockOutOutcome::Done)
        ShowMsg(done);
    else if (outcome.Result == refusal)
        ShowWarning(outcome.Message);
    else
        ShowErrorDetail(failed, WithDetail(outcome.Message, outcome.Detail));
    TBtnQueryClick();
}
