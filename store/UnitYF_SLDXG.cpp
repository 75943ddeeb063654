/*
 * Lists the pharmacy's requisitions in state '3' for a span of days and shows the lines of the
 * selected one. A refresh reads the two date pickers, syncs with the remote store when a link is
 * set, and reopens QuerySLDH; a change of its current row reloads QuerySLMX through OpenLines.
 * Edit, send and output start from CurrentNumber and do nothing when it is empty. The constructor
 * has to create the tool bar and the queries before the grids and connections that use them.
 */
#include "UnitYF_SLDXG.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_YPSRDSR.h"
#include "UserMaskEdit.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uRequisitions.h"
#include "uStepOutcome.h"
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

const bool registeredTfrmYF_SLDXG = RegisterForm<TfrmYF_SLDXG>();

} // namespace

TfrmYF_SLDXG::TfrmYF_SLDXG(QWidget* parent)
    : TBaseDLLForm(parent, u"申领单修改"_s, {1000, 600})
{
    SetUpToolBar();

    auto* dates = NewRequisitionDateRow(pnlBaseFormContainer, new QLabel(u"申领日期"_s), DTPStart, DTPEnd);

    SetUpQueries();

    auto* panes = new QSplitter(Qt::Horizontal, pnlBaseFormContainer);
    auto* left = NewRequisitionListPane(panes, QuerySLDH, true, DBGridEhSLDH);

    auto* right = new QWidget(panes);
    DBGridEh1 = NewReviewGrid(right, u"DBGridEh1"_s, QuerySLMX, true);
    // Each field name has to match a column of QuerySLMX. The C_ amounts and YPMLBZ are aliases
    // from its SELECT, so renaming one there means renaming it here.
    AddAmountColumns(DBGridEh1,
        {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"QLDW00"_s, u"单位"_s}, {u"QLSL00"_s, u"数量"_s},
            {u"QLDJ00"_s, u"零售价|单价"_s}, {u"C_QLJE"_s, u"零售价|金额"_s}, {u"GJDJ00"_s, u"购进价|单价"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s}, {u"C_JXCJ"_s, u"进销差价"_s}, {u"BZ0000"_s, u"备注"_s},
            {u"YPMLBZ"_s, u"药品目录备注"_s}},
        80, false);
    // Unit prices read to four places, as the requisition entry shows them.
    for (const QString& price : {u"QLDJ00"_s, u"GJDJ00"_s})
        DBGridEh1->Column(DBGridEh1->ColumnIndexOfField(price))->DisplayFormat = u"0.0000"_s;
    DBGridEhCFDY = new TDBGridEh(right, u"DBGridEhCFDY"_s);
    DBGridEhCFDY->SetDataSet(QueryCFDY);
    const std::pair<QString, QString> output[] = {{u"YPBM00"_s, u"编码"_s}, {u"YPMC00"_s, u"名称"_s},
        {u"YPGG00"_s, u"规格"_s}, {u"QLDW00"_s, u"单位"_s}, {u"QLSL00"_s, u"请领数量"_s}, {u"SFSL00"_s, u"实发数量"_s},
        {u"QLDJ00"_s, u"零售价"_s}, {u"C_QLJE"_s, u"零售金额"_s}, {u"GJDJ00"_s, u"购进单价"_s},
        {u"C_QLGJJE"_s, u"购进金额"_s}, {u"BZ0000"_s, u"备注"_s}};
    for (const auto& [field, caption] : output)
        DBGridEhCFDY->AddColumn(u"col"_s + field, field, caption, 80);
    // A hidden widget takes no room in the layout, so DBGridEh1 fills the pane while this grid
    // still serves as the source for PrintGridChecked.
    DBGridEhCFDY->hide();
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(u"药品申领单"_s, right));
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addWidget(DBGridEhCFDY);
    panes->addWidget(left);
    panes->addWidget(right);

    AddListFilterAndChooser(this, DBGridEhSLDH, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);
    LayOutStorePage(pnlBaseFormContainer, {ToolBar1, dates}, panes);

    connect(TBtnLocate, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh1); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh1); }));
    connect(BtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnSend, &QToolButton::clicked, this, Guarded([this] { TBtnSendClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnOutput, &QToolButton::clicked, this, Guarded([this] { TBtnOutputClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(QuerySLDH, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_SLDXG::SetUpToolBar()
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnLocate, u"TBtnLocate"_s, u"查找(&L)"_s, true}, {&BtnRefresh, u"BtnRefresh"_s, TToolButtonKind::Query},
            {&btnFilter, u"btnFilter"_s, TToolButtonKind::Filter},
            {&BtnSelect, u"BtnSelect"_s, TToolButtonKind::Options}, {&TBtnEdit, u"TBtnEdit"_s, TToolButtonKind::Edit},
            {&TBtnSend, u"TBtnSend"_s, u"发送(&Q)"_s, true}, {&TBtnPrint, u"TBtnPrint"_s, TToolButtonKind::Print},
            {&TBtnOutput, u"TBtnOutput"_s, u"输出(&O)"_s}, {&TBtnExit, u"TBtnExit"_s, TToolButtonKind::Exit}});
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    LayOutToolBar(
        ToolBar1, {TBtnLocate, BtnRefresh, btnFilter, BtnSelect, TBtnEdit, TBtnSend, TBtnPrint, TBtnOutput, TBtnExit});
}

void TfrmYF_SLDXG::SetUpQueries()
{
    // The left join keeps a requisition whose LYRBH0 has no row in BM_YGBM00 and leaves ZWXM00
    // null, whereas the plain join drops one whose YKBMBH is not in BM_BMBM00. Both date bounds
    // are inclusive.
    QuerySLDH = NewQuery(this, u"QuerySLDH"_s,
        u"select Q.YPQLDH,B.ZWXM00,Q.QLRQ00,M.BMMC00"
        u" from YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON Q.LYRBH0=B.YGBH00, BM_BMBM00 M"
        u" where Q.CKQXBH=:CKQXBH AND Q.QLZT00='3'"
        u"  AND Q.QLRQ00>=:START_RQ"
        u"  AND Q.QLRQ00<=:END_RQ"
        u"  AND Q.YKBMBH=M.BMBH00 ORDER BY Q.YPQLDH"_sql);
    // Amounts are rounded to cents after a small lift for products lying just under a half cent: 1
    // x 3.7049996 gives 370.49996 + 0.0000499 = 370.5000099, which rounds to 371 and becomes 3.71.
    // C_JXCJ subtracts the two rounded amounts, so it equals C_QLJE minus C_GJJE.
    QuerySLMX = NewQuery(this, u"QuerySLMX"_s,
        u"select x.*,(select ypmlbz from bm_yd0000 where ypnm00=x.ypnm00) ypmlbz,"
        u" round(x.QLSL00*x.QLDJ00*100+0.0000499)/100 C_QLJE, round(x.QLSL00*x.GJDJ00*100+0.0000499)/100 C_GJJE,"
        u" round(x.QLSL00*x.QLDJ00*100+0.0000499)/100-round(x.QLSL00*x.GJDJ00*100+0.0000499)/100 C_JXCJ"
        u" from YK_YPQLMX x WHERE x.YPQLDH=:YPQLDH ORDER BY x.YPQLPC"_sql);
    // What is typed into the lines is never stored.
    QuerySLMX->SetCachedUpdates(true);
    // PX0000 orders the rows: YPQLPC is padded to 13 characters so that text order equals numeric
    // order, 125 becoming 0000000000125, and the total carries thirteen nines to come last. Prices
    // and quantities are turned into text because the total row has blanks there and both halves
    // of a union need matching types. The total sums the already rounded line amounts. Having no
    // GROUP BY, it is one row even for a requisition without lines.
    QueryCFDY = NewQuery(this, u"QueryCFDY"_s,
        u"SELECT PX0000,YPBM00,YPMC00,YPGG00,QLDW00,QLDJ00,SFSL00,QLSL00,C_QLJE,' ' BZ0000,C_QLGJJE,GJDJ00 FROM("
        u"SELECT lpad(to_char(X.YPQLPC),13,'0') PX0000,D.YPBM00,X.YPMC00,X.YPGG00,X.QLDW00,TO_CHAR(X.QLDJ00) QLDJ00,"
        u"TO_CHAR(X.SFSL00) SFSL00,TO_CHAR(X.QLSL00) QLSL00,"
        u"ROUND(X.QLSL00*X.QLDJ00,2) AS C_QLJE,"
        u"ROUND(X.GJDJ00*X.QLSL00,2) AS C_QLGJJE,TO_CHAR(X.GJDJ00) GJDJ00 "
        u"FROM YK_YPQLMX X,BM_YD0000 D "
        u"WHERE X.YPNM00=D.YPNM00 AND X.YPQLDH=:YPQLDH "
        u"union all "
        u"SELECT '9999999999999' PX0000,'合计 ' YPBM00,' ' YPMC00,"
        u"' ' YPGG00,' ' QLDW00,' ' QLDJ00,' ' SFSL00,' ' QLSL00,"
        u"SUM(ROUND(X.QLSL00*X.QLDJ00,2)) AS C_QLJE,"
        u"SUM(ROUND(X.QLSL00*X.GJDJ00,2)) AS C_QLGJJE,' ' GJDJ00 "
        u" FROM YK_YPQLMX X,BM_YD0000 D"
        u" WHERE X.YPNM00=D.YPNM00 AND X.YPQLDH=:YPQLDH) U"
        u" ORDER BY PX0000"_sql);
}

void TfrmYF_SLDXG::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYF_SLDXG::FormShow()
{
    DTPStart->setDate(QDate::currentDate());
    DTPEnd->setDate(QDate::currentDate());
    BtnRefreshClick();
    HidePurchaseColumns(DBGridEh1);
    // Only the value "1" shows the output button; any other value hides it.
    TBtnOutput->setVisible(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"1"_s);
}

// Gives an empty string when the list is closed or has no rows, which the callers take as nothing
// selected.
QString TfrmYF_SLDXG::CurrentNumber() const
{
    if (!QuerySLDH->Active() || QuerySLDH->IsEmpty())
        return {};
    return QuerySLDH->FieldByName(u"YPQLDH"_s).AsString().trimmed();
}

void TfrmYF_SLDXG::OpenLines()
{
    QuerySLMX->Close();
    QuerySLMX->ParamByName(u"YPQLDH"_s).SetAsString(CurrentNumber());
    QuerySLMX->Open();
}

void TfrmYF_SLDXG::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    // Sync and list get the same bounds, so the sync covers the days the list will show. It has to
    // run before the list is read.
    const auto [start, end] = OrderedDayRange(DTPStart->date(), DTPEnd->date());
    const QString link = RemoteStoreLink(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s));
    if (!link.isEmpty())
        TakeBackSync(link, PharmacyDeptNo, start, end);
    OpenRequisitionList(QuerySLDH, start, end);
    ClearGridEhFilter(DBGridEh1);
    // Called outright and not left to CurrentChanged, so the lines are reread even when reopening
    // the list signals no change of row.
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

TfrmYF_YPSRDSR* TfrmYF_SLDXG::TBtnEditClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return nullptr;
    auto* entry = CreateForm<TfrmYF_YPSRDSR>();
    entry->show();
    // The number goes in as if typed: the text is set first, then the Return handler is called
    // directly, so loading takes the path of a manual entry.
    entry->UMEdtSLDH->setText(number);
    entry->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    return entry;
}

void TfrmYF_SLDXG::TBtnSendClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // The link lookup sits inside the try as well, so its failure is shown the same way. Either
    // failure returns before the refresh and leaves the list alone.
    try {
        SendRequisitions({number}, RemoteStoreLink(GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s)));
    } catch (const std::exception& e) {
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        return;
    }
    ShowMsg(u"发送成功!"_s);
    BtnRefreshClick();
}

void TfrmYF_SLDXG::TBtnPrintClick()
{
    // Tests the lines and not the number, so a requisition without lines prints nothing.
    if (QuerySLMX->Active() && !QuerySLMX->IsEmpty())
        PrintRequisitionSlip(CurrentNumber(), true);
}

void TfrmYF_SLDXG::TBtnOutputClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    QueryCFDY->Close();
    QueryCFDY->ParamByName(u"YPQLDH"_s).SetAsString(number);
    QueryCFDY->Open();
    // The title names the store from the list row, the line under it the current department.
    // Number, date and receiver come from that same row, so head and lines belong together.
    const QString store = QuerySLDH->FieldByName(u"BMMC00"_s).AsString().trimmed();
    const QString receiver = QuerySLDH->FieldByName(u"ZWXM00"_s).AsString().trimmed();
    PrintGridChecked(DBGridEhCFDY, PrintHospitalName + store + u"药品领用单"_s,
        u"部门:"_s + CurDeptName + u"           请领日期:"_s
            + FormatDateText(QuerySLDH->FieldByName(u"QLRQ00"_s).AsString(), u"0"_s) + u"           № "_s + number,
        QString(), u"  药品会计:        仓管员:       经领:"_s + receiver + u"  打印日期:"_s + GetServerDateDashed());
}

void TfrmYF_SLDXG::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // key is passed by reference, so FocusOnAltDigit tests whatever the base handler left in it.
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {DTPStart, DTPEnd, DBGridEhSLDH, DBGridEh1});
}
