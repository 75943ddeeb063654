/*
 * Confirms that issued requisitions have arrived, booking them into stock, and holds the
 * correction of batch data for materials departments. The list query drives the lines: a change of
 * its row runs OpenLines. SetMode switches between browsing (0) and correcting (2); confirming and
 * refreshing are enabled only while browsing. Corrections stay in the cached updates of QuerySLMX
 * until Save checks them, writes them with SaveBatchCorrections, drops the cache and rereads.
 * Confirm books first through ConfirmRequisitionReceipt; listing new batches, printing and
 * splitting follow as separate steps.
 */
#include "UnitYF_SLRKQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uRequisitions.h"
#include "uStepOutcome.h"
#include "uStockInBooking.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_SLRKQR = RegisterForm<TfrmYF_SLRKQR>();

const QStringList kBatchFields {u"PH0000"_s, u"SCRQ00"_s, u"YPSXRQ"_s, u"SCCJZW"_s};

} // namespace

TfrmYF_SLRKQR::TfrmYF_SLRKQR(QWidget* parent)
    : TBaseDLLForm(parent, u"申领入库确认"_s, {1000, 600})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm},
            {&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true}, {&BtnRefresh, u"BtnRefresh"_s, TToolButtonKind::Query},
            {&TBtnEdit, u"TBtnEdit"_s, TToolButtonKind::Edit}, {&TBtnSave, u"TBtnSave"_s, TToolButtonKind::Save},
            {&TBtnCancel, u"TBtnCancel"_s, TToolButtonKind::Cancel},
            {&btnFilter, u"btnFilter"_s, TToolButtonKind::Filter},
            {&BtnSelect, u"BtnSelect"_s, TToolButtonKind::Options},
            {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print, true},
            {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit}});
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    LayOutToolBar(ToolBar1,
        {TBtnConfirm, TBtnLocate, BtnRefresh, TBtnEdit, TBtnSave, TBtnCancel, btnFilter, BtnSelect, TBtnPrint,
            TBtnExit});

    LblDate = Named<QLabel>(u"LblDate"_s, u"药库出库日期"_s);
    auto* dates = NewRequisitionDateRow(pnlBaseFormContainer, LblDate, DTPStart, DTPEnd);

    // The join to the lines yields one row per line, so DISTINCT is what keeps a requisition with
    // three 'Z' lines from being listed three times; one without such a line is left out. The days
    // are matched on QRRQ00, not on QLRQ00. nvl turns a null LYFS00 into '0', since null <> '4' is
    // not true in SQL and would drop the row.
    QuerySLDH = NewQuery(this, u"QuerySLDH"_s,
        u"select DISTINCT Q.YPQLDH,B.ZWXM00,Q.QLRQ00,Q.QRRQ00"
        u" from YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON Q.CZYBH0=B.YGBH00, YK_YPQLMX X"
        u" where Q.CKQXBH=:CKQXBH     AND Q.QLZT00='1'"
        u"  AND Q.QRRQ00>=:START_RQ  AND Q.QRRQ00<=:END_RQ"
        u"  AND Q.YPQLDH=X.YPQLDH    AND X.CXBZ00='Z'"
        u"  AND nvl(Q.LYFS00,'0')<>'4' "
        u"  AND Q.CKLXBH<>'25' ORDER BY Q.YPQLDH"_sql);
    QuerySLMX = NewQuery(this, u"QuerySLMX"_s);
    // Batch corrections stay in memory until Save writes them by statements.
    QuerySLMX->SetCachedUpdates(true);

    Splitter1 = Named<QSplitter>(u"Splitter1"_s, Qt::Horizontal, pnlBaseFormContainer);
    auto* left = NewRequisitionListPane(Splitter1, QuerySLDH, false, DBGridEhSLDH);
    auto* right = new QWidget(Splitter1);
    LblLines = Named<QLabel>(u"LblLines"_s, u"药品申领单"_s, right);
    DBGridEh1 = NewReviewGrid(right, u"DBGridEh1"_s, QuerySLMX, true);
    AddAmountColumns(DBGridEh1,
        {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"QLZSL0"_s, u"请领数量"_s},
            {u"SFZSL0"_s, u"实发数量"_s}, {u"QLDJ00"_s, u"零售价|单价"_s}, {u"C_QLJE"_s, u"零售价|金额"_s},
            {u"GJDJ00"_s, u"购进价|单价"_s}, {u"C_GJJE"_s, u"购进价|金额"_s}, {u"C_JXCJ"_s, u"进销差价"_s},
            {u"PH0000"_s, u"生产批号"_s}, {u"SCRQ00"_s, u"灭菌日期"_s}, {u"YPSXRQ"_s, u"失效日期"_s},
            {u"SCCJZW"_s, u"生产厂家"_s}, {u"YPMLBZ"_s, u"药品目录备注"_s}},
        80, true);
    // Unit prices read to four places, as the requisition entry shows them.
    for (const QString& price : {u"QLDJ00"_s, u"GJDJ00"_s})
        DBGridEh1->Column(DBGridEh1->ColumnIndexOfField(price))->DisplayFormat = u"0.0000"_s;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(LblLines);
    rightLayout->addWidget(DBGridEh1, 1);
    Splitter1->addWidget(left);
    Splitter1->addWidget(right);

    IebdeSCCJ = new TInputEditBDE(DBGridEh1->viewport(), u"IebdeSCCJ"_s);
    IebdeSCCJ->hide();
    // The column order matters: TakeMaker reads result 0 as the name and result 1 as the code, and
    // it expects all four values.
    SetLookupTable(IebdeSCCJ, u"VW_WZ_SCCJXZ"_s,
        {u"SCCJZW"_s, u"生产厂家"_s, u"80"_s, u"是"_s, u"SCCJBH"_s, u"厂家编号"_s, u"50"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"40"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"40"_s, u"是"_s},
        u"SCCJBH"_s, u"SCCJZW"_s);

    AddListFilterAndChooser(this, DBGridEhSLDH, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);
    LayOutStorePage(pnlBaseFormContainer, {ToolBar1, dates}, Splitter1);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { TBtnSaveClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { TBtnCancelClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] {
        DBgridEhAgent1->ShowColumnChooser();
        // Saved under class name and operator number, the same key FormCreate loads from, so each
        // operator gets back the columns they chose.
        SaveGridEhLayout(ClassName(), QString::number(CurOperatorNo), DBGridEh1);
    }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintRequisitionSlip(CurrentNumber(), false);
    }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QuerySLDH, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_SLRKQR::FormCreate()
{
    TBaseDLLForm::FormCreate();
    LoadGridEhLayout(ClassName(), QString::number(CurOperatorNo), DBGridEh1);
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_SLRKQR::FormShow()
{
    // Thirty days back plus today makes 31 days: on 31 March the range starts on 1 March.
    DTPStart->setDate(QDate::currentDate().addDays(-30));
    DTPEnd->setDate(QDate::currentDate());
    const bool materials = IsMaterialsDept(CurDeptKind);
    if (materials) {
        ReplaceGridEhTitles(DBGridEh1, u"药品"_s, u"物资"_s);
        LblDate->setText(u"仓库出库日期"_s);
        LblLines->setText(u"物资申领单"_s);
    } else {
        // The column is built with the sterilization caption, which stays for materials; elsewhere
        // the same field is shown as the production date.
        DBGridEh1->Column(DBGridEh1->ColumnIndexOfField(u"SCRQ00"_s))->SetCaption(u"生产日期"_s);
    }
    // Outside materials departments Edit is hidden, so mode 2 cannot be entered from the tool bar.
    for (QToolButton* b : {TBtnEdit, TBtnSave, TBtnCancel})
        b->setVisible(materials);
    SetMode(0);
    BtnRefreshClick();
    HidePurchaseColumns(DBGridEh1);
}

void TfrmYF_SLRKQR::FormClose(TCloseAction& action)
{
    // Closing now would lose corrections that exist only in memory. caNone keeps the form open,
    // and the base handler is not reached.
    if (mode_ == 2) {
        ShowWarning(u"现在修改状态,请取消或操作完再退出!"_s);
        action = TCloseAction::caNone;
        return;
    }
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_SLRKQR::SetMode(int mode)
{
    mode_ = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnConfirm, TBtnLocate, BtnRefresh, TBtnEdit, btnFilter, BtnSelect, TBtnPrint})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEh1->SetEditable(!browse);
    // A column loses its read-only mark only in edit mode and only for a batch field: in mode 2
    // PH0000 is opened while QLDJ00 stays read-only.
    for (int c = 0; c < DBGridEh1->ColumnCount(); ++c)
        DBGridEh1->Column(c)->ReadOnly = browse || !kBatchFields.contains(DBGridEh1->Column(c)->FieldName());
    // Index 0 is the list, as the constructor adds it first. It is hidden while correcting because
    // moving to another requisition would run OpenLines, which closes QuerySLMX with the unsaved
    // corrections in it.
    Splitter1->widget(0)->setVisible(browse);
    Splitter1->setEnabled(browse);
}

QString TfrmYF_SLRKQR::CurrentNumber() const
{
    if (!QuerySLDH->Active() || QuerySLDH->IsEmpty())
        return {};
    return QuerySLDH->FieldByName(u"YPQLDH"_s).AsString().trimmed();
}

void TfrmYF_SLRKQR::OpenLines()
{
    // The amounts follow the issued quantity unless the setting says the requested one.
    const bool issued = GetSysParam(u"YF_HJLSFXSSFJE"_s, u"Y"_s) != u"N"_s;
    // Brings both parts to the unit the prices apply to: with ZHL000 = 10, JLCKSL = 5 and CKSL00 =
    // 2 the quantity is 5/10 + 2 = 2.5, worth 10.00 at a price of 4.00. A line without an issue
    // row has nulls there, which nvl turns into 0, so its amounts are 0. The requested form first
    // multiplies JLQLSL by JLZHL0, taken as 1 when null.
    Sql quantity = issued ? u"(nvl(a.JLCKSL,0)/x.ZHL000+nvl(a.CKSL00,0))"_sql
                          : u"(nvl(x.JLZHL0,1)*nvl(x.JLQLSL,0)/x.ZHL000+nvl(x.QLSL00,0))"_sql;
    // Built once as text and used again inside C_JXCJ, so the margin is the difference of the two
    // rounded amounts. The small addend lifts a product just short of half a cent: 370.49996
    // becomes 370.5000099 and rounds to 371, giving 3.71.
    const Sql retail = u"round("_sql + quantity + u"*x.QLDJ00*100+0.0000499)/100"_sql;
    const Sql buy = u"round("_sql + quantity + u"*x.GJDJ00*100+0.0000499)/100"_sql;
    QuerySLMX->Close();
    // Quantities are joined to their units as text and a zero part is left out: 2 盒 and 5 片 read
    // "2盒5片", 0 and 5 read "5片", and two zeros give an empty text. The left joins keep lines that
    // have no issue or stock-in row, with the batch fields null; a line issued from two batches
    // comes out as two rows, ordered by CKMXID.
    QuerySLMX->SetSQL(
        u"select x.*,"
        u" case when nvl(x.QLSL00,0)<>0 then x.QLSL00::varchar2||trim(x.QLDW00)::varchar2 else '' end"
        u" ||case when nvl(x.JLQLSL,0)<>0 then x.JLQLSL::varchar2||trim(x.JLQLDW)::varchar2 else '' end QLZSL0,"
        u" case when nvl(a.CKSL00,0)<>0 then a.CKSL00::varchar2||trim(a.CKDW00)::varchar2 else '' end"
        u" ||case when nvl(a.JLCKSL,0)<>0 then a.JLCKSL::varchar2||trim(a.JLCKDW)::varchar2 else '' end SFZSL0,"
        u" b.SCPH00 PH0000,b.SCRQ00,b.YPSXRQ,b.YPRKPC,b.SCCJBH,b.SCCJZW,a.CKSL00,a.JLCKSL,"
        u" (select YPMLBZ from BM_YD0000 where YPNM00=x.YPNM00) YPMLBZ, 0 XGBZ00,"_sql
        + retail + u" C_QLJE,"_sql + buy + u" C_GJJE,"_sql + retail + u"-"_sql + buy
        + u" C_JXCJ"
          u" from YK_YPQLMX x left join yk_ypckmx a on a.YPQLPC=x.YPQLPC"
          u" left join yk_yprkmx b on a.YPRKPC=b.YPRKPC"
          u" where x.YPQLDH=:YPQLDH and x.CXBZ00='Z' order by x.YPQLPC, a.CKMXID"_sql);
    QuerySLMX->ParamByName(u"YPQLDH"_s).SetAsString(CurrentNumber());
    QuerySLMX->Open();
}

void TfrmYF_SLRKQR::Locate(const QString& number)
{
    for (int r = 0; r < QuerySLDH->RecordCount(); ++r)
        if (QuerySLDH->AsStringAt(r, QuerySLDH->FieldIndex(u"YPQLDH"_s)).trimmed() == number) {
            // Rows are read from 0 but record numbers start at 1. When no row matches, for
            // instance because the requisition has left the list, the current row stays where it
            // is.
            QuerySLDH->SetRecNo(r + 1);
            return;
        }
}

void TfrmYF_SLRKQR::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    const auto [start, end] = OrderedDayRange(DTPStart->date(), DTPEnd->date());
    const QString link = RemoteStoreLink(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s));
    if (!link.isEmpty()) {
        try {
            // A failed sync is shown but does not end the refresh: the list below is still opened.
            SyncRemoteDeliveries(PharmacyDeptNo, start, end);
        } catch (const std::exception& e) {
            ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        }
    }
    OpenRequisitionList(QuerySLDH, start, end);
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_SLRKQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"确定要对申领单："_s + number + u" 进行入库？"_s, 3))
        return;
    const QString site = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s);
    QString link;
    try {
        // Suspended drugs bring a notice only; the booking can go on. The link is looked up before
        // the booking, so a failure there returns with nothing booked.
        const QString suspended = SuspendedRequisitionDrugs(number, PharmacyDeptNo);
        if (!suspended.isEmpty())
            ShowMsg(u"["_s + suspended + u"]药品在本药房已被停用，请及时启用"_s);
        link = RemoteStoreLink(site);
    } catch (const std::exception& e) {
        ShowErrorDetail(ErrorTextOf(e), ErrorTextOf(e));
        return;
    }
    const TReceiptOutcome outcome = ConfirmRequisitionReceipt(number, PharmacyDeptNo, CurOperatorNo, link);
    if (!outcome.Ok()) {
        ShowErrorDetail(outcome.Error, outcome.Detail);
        return;
    }
    ShowMsg(u"确认成功!"_s);
    // The booking stands from here on: a failure below is reported, nothing is undone.
    try {
        if (CurDeptKind == u"k"_s && CurDeptName.contains(u"供应"_s)) {
            Query batches(u"select b.SCRQ00,a.* from yf_yprkmx a,yk_yprkmx b where a.rkdh00=:RKDH00"
                          u" and a.YKRKPC=b.YPRKPC and a.BZ0000 like '%新批次%' order by a.YPRKPC"_sql);
            batches.ParamByName(u"RKDH00"_s).SetAsString(outcome.StockIn);
            batches.Open();
            QString list;
            int count = 0;
            for (batches.First(); !batches.Eof(); batches.Next()) {
                const auto f = [&batches](const QString& name) { return batches.FieldByName(name).AsString(); };
                list += QString::number(++count) + u". "_s + f(u"YPMC00"_s) + u"["_s + f(u"YPGG00"_s) + u"] 批号:"_s
                    + f(u"SCPH00"_s) + u" 灭菌:"_s + f(u"SCRQ00"_s) + u" 失效:"_s + f(u"YPSXRQ"_s) + u";\r"_s;
            }
            if (count > 0)
                ShowWarningDetail(u"新增批号"_s + QString::number(count) + u"个:\r"_s + list,
                    u"新批次"_s + QString::number(count) + u"个:\r"_s + list);
        }
        // Site "17" is not asked about printing. For the others a setting picks the paper: "0"
        // prints the requisition's slip, anything else the voucher of the new stock-in document.
        if (site != u"17"_s && ConfirmYesNo(u"是否打印?"_s, 3)) {
            if (GetSysParam(u"YF_RKQRDYDJLX"_s, u"0"_s) == u"0"_s)
                PrintRequisitionSlip(number, false);
            else
                PrintStockInVoucher(outcome.StockIn, 0);
        }
    } catch (const std::exception& e) {
        ShowErrorDetail(ErrorTextOf(e), ErrorTextOf(e));
    }
    try {
        // Has a try of its own so that the split still runs when listing or printing failed above.
        SplitReceivedStockIn(PharmacyDeptNo, outcome.StockIn, CurOperatorNo);
    } catch (const std::exception& e) {
        ShowErrorDetail(ErrorTextOf(e), ErrorTextOf(e));
    }
    BtnRefreshClick();
}

void TfrmYF_SLRKQR::TBtnEditClick()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    QuerySLMX->Edit();
    SetMode(2);
    DBGridEh1->setFocus();
    DBGridEh1->SetCol(DBGridEh1->ColumnIndexOfField(u"PH0000"_s));
}

void TfrmYF_SLRKQR::TBtnSaveClick()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return;
    if (!ConfirmYesNo(u"是否修改生产批号、灭菌日期、失效日期和生产厂家?"_s, 3))
        return;
    // Posting the row still being edited puts its values in the cache, so the loop below can see
    // it as Modified.
    if (QuerySLMX->GetState() != Query::State::Browse)
        QuerySLMX->Post();
    ClearGridEhFilter(DBGridEh1);
    // The full list goes to the check and the changed lines to the writing, so a line nobody
    // touched can still cause a refusal.
    QList<TBatchCorrection> all;
    QList<TBatchCorrection> changed;
    const int keep = QuerySLMX->RecNo();
    for (int r = 1; r <= QuerySLMX->RecordCount(); ++r) {
        QuerySLMX->SetRecNo(r);
        const auto f = [this](const QString& name) { return QuerySLMX->FieldByName(name).AsString(); };
        const TBatchCorrection line {f(u"YPRKPC"_s), f(u"YPNM00"_s), f(u"PH0000"_s), f(u"SCRQ00"_s), f(u"YPSXRQ"_s),
            f(u"SCCJBH"_s), f(u"SCCJZW"_s)};
        all << line;
        // Only lines whose batch data were changed and posted are written.
        if (QuerySLMX->RecordUpdateStatus() == Query::UpdateStatus::Modified)
            changed << line;
    }
    QuerySLMX->SetRecNo(keep);
    const TBatchRefusal refusal = CheckBatchCorrections(all);
    if (!refusal.Passed()) {
        if (refusal.Warning)
            ShowWarning(refusal.Message);
        else
            ShowMsg(refusal.Message);
        // Row counts from 0 in the checked list and records from 1, so Row 0 is record 1. The
        // return leaves mode 2 and the typed values in place.
        QuerySLMX->SetRecNo(refusal.Row + 1);
        DBGridEh1->setFocus();
        DBGridEh1->SetCol(DBGridEh1->ColumnIndexOfField(refusal.Field));
        return;
    }
    savedNo_ = CurrentNumber();
    try {
        // A failure here returns before CancelUpdates, so the corrections are still held in the
        // cache.
        SaveBatchCorrections(changed);
    } catch (const std::exception& e) {
        const auto* shown = dynamic_cast<const UserFacingError*>(&e);
        ShowErrorDetail(
            u"错误:\r\n数据出错.*"_s, shown && !shown->ErrorDetail().isEmpty() ? shown->ErrorDetail() : ErrorTextOf(e));
        return;
    }
    // The values have been written by statements, so the cached copies are dropped before the
    // lines are read again.
    QuerySLMX->CancelUpdates();
    SetMode(0);
    BtnRefreshClick();
    Locate(savedNo_);
}

void TfrmYF_SLRKQR::TBtnCancelClick()
{
    QuerySLMX->CancelUpdates();
    SetMode(0);
    BtnRefreshClick();
    if (!savedNo_.isEmpty())
        Locate(savedNo_);
}

void TfrmYF_SLRKQR::TakeMaker()
{
    if (IebdeSCCJ->ResultValues.size() > 3 && mode_ == 2) {
        // A field can be set only while the record is being edited.
        if (QuerySLMX->GetState() == Query::State::Browse)
            QuerySLMX->Edit();
        // A blank box clears code and name together, so the two stay a pair.
        const bool typed = !IebdeSCCJ->text().trimmed().isEmpty();
        QuerySLMX->FieldByName(u"SCCJBH"_s).SetAsString(typed ? IebdeSCCJ->ResultValues.value(1).trimmed() : QString());
        QuerySLMX->FieldByName(u"SCCJZW"_s).SetAsString(typed ? IebdeSCCJ->ResultValues.value(0).trimmed() : QString());
    }
    IebdeSCCJ->hide();
}

void TfrmYF_SLRKQR::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {DTPStart, DTPEnd, DBGridEhSLDH, DBGridEh1});
}
