/*
 * Lists ward returns waiting for execution, lets the user tick lines and executes them, with a
 * printout that depends on a site setting. BuildPendingTree fills the tree of wards or departments
 * and their patients and selects a node; LoadPendingLines turns that node, the dates and the open
 * page into the rows of QueryTYD, which the three page grids share. Ticks live in FLAG00 of those
 * rows: Rows copies them into plain records, ToggleSelection changes the copy and WriteTicks puts
 * the differences back. cxButtonQRClick collects the ticked ids, asks its questions, executes,
 * prints and reloads.
 */
#include "UnitYF_BQTYZX.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "UnitYF_UserCheck.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardStatements.h"
#include "uWardWidgets.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_BQTYZX = RegisterForm<TfrmYF_BQTYZX>();

// A line is dropped when its CXPCID names a request whose QLZT00 is '1'. With CXPCID 500 it
// disappears once request 500 has that state; with a null CXPCID nothing matches and it stays. The
// text counts on the outer table having the alias a, so a query that appends it must use that
// alias.
const Sql kNotCharged = u" and not exists (select 1 from YF_YZYPSQ d where d.YPQLPC = a.CXPCID and a.CXPCID is not "
                        "null and d.QLZT00='1') "_sql;

void AddPendingColumns(TDBGridEh* grid, TReturnPage page)
{
    grid->AddColumn(u"colFLAG00"_s, u"FLAG00"_s, u"选择"_s, 40)->SetCheckBox(u"1"_s, u"0"_s);
    if (page == TReturnPage::Narcotic)
        grid->AddColumn(u"colFPDP00"_s, u"FPDP00"_s, u"标志"_s, 40);
    grid->AddColumn(u"colYZID00"_s, u"YZID00"_s, u"医嘱ID"_s, 60);
    TGridColumn* day = grid->AddColumn(u"colYYRQ00"_s, u"YYRQ00"_s, u"用药时间"_s, 70);
    day->FooterKind = TFooterKind::Text;
    day->FooterText = u"合计"_s;
    grid->AddColumn(u"colBQBMMC"_s, u"BQBMMC"_s, u"病区"_s, 70);
    grid->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 40);
    grid->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"病人"_s, 60)->FooterKind = TFooterKind::Count;
    AddReviewColumns(grid,
        {{u"CLBZMC"_s, u"长短嘱"_s, 50}, {u"SRRQSJ"_s, u"开单时间"_s, 120}, {u"YPMC00"_s, u"药名"_s, 140},
            {u"YPGG00"_s, u"规格"_s, 90}, {u"YPZSL0"_s, u"退药数量"_s, 60}, {u"QLDW00"_s, u"单位"_s, 40},
            {u"LSDJ00"_s, u"单价"_s, 50}});
    grid->AddColumn(u"colYPJE00"_s, u"YPJE00"_s, u"费用"_s, 60)->FooterKind = TFooterKind::Sum;
    grid->AddColumn(u"colZFJE00"_s, u"ZFJE00"_s, u"应付费用"_s, 60)->FooterKind = TFooterKind::Sum;
    AddReviewColumns(grid,
        {{u"YPBM00"_s, u"药品代码"_s, 70}, {u"TQDJH0"_s, u"单据号"_s, 60}, {u"YFBMMC"_s, u"执行药房"_s, 70},
            {u"FYRQSJ"_s, u"发药时间"_s, 120}, {u"BZ0000"_s, u"备注"_s, 80}, {u"TYYY00"_s, u"退药原因"_s, 100}});
    if (page != TReturnPage::Ward) {
        grid->AddColumn(u"colPSPC00"_s, u"PSPC00"_s, u"批次"_s, 60);
        grid->AddColumn(u"colTXM000"_s, u"TXM000"_s, u"标签"_s, 80);
    }
    if (page != TReturnPage::Admixture)
        grid->AddColumn(u"colSFCYDY"_s, u"SFCYDY"_s, u"出院带药"_s, 50);
    grid->SetFooterVisible(true);
    grid->SetEditable(true);
    grid->ColumnsChanged();
    // This runs after the last AddColumn, since it covers only the columns present by now. The
    // grid is editable for the sake of the tick box alone; a column added below the loop would be
    // left out of the lock.
    for (TGridColumn* column : grid->Columns())
        column->ReadOnly = !column->IsCheckBox();
    grid->OnGetCellColors = [grid](int record, TGridColumn*, QColor& background, QColor& text) {
        Query* q = grid->DataSet();
        if (q && q->AsStringAt(record, q->FieldIndex(u"FLAG00"_s)) == u"1"_s) {
            background = QColor(0x10, 0xA1, 0xB9); // 12165392, $B9A110 as BGR
            text = Qt::white;
        }
    };
}

// Splits the lines between the pages. SFMJ00 'Y' goes to the narcotic page whatever CXJPID holds;
// the 'N' lines divide on CXJPID, where null counts as 0. So 'N' with null is a ward line, 'N'
// with 12 an admixture line, and 'Y' with 12 a narcotic line.
Sql PageCondition(TReturnPage page)
{
    switch (page) {
    case TReturnPage::Ward:
        return u" and nvl(a.CXJPID,0)=0 and a.SFMJ00 = 'N' "_sql;
    case TReturnPage::Admixture:
        return u" and a.CXJPID<>0 and a.SFMJ00 = 'N' "_sql;
    case TReturnPage::Narcotic:
        break;
    }
    return u" and a.SFMJ00 = 'Y' "_sql;
}

} // namespace

TWardReturnPrinter TWardReturnPrinter::Default()
{
    TWardReturnPrinter p;
    p.Detail = [](const QString& ids, const QString& mode, const QString& kind, const QString& from, const QString& to,
                   const QString& name) { PrintWardReturnDetailReport(ids, mode, kind, from, to, name); };
    p.Summary = [](const QString& ids, const QString& mode, const QString& kind, const QString& extra) {
        PrintWardReturnSummaryReport(ids, mode, kind, extra);
    };
    p.Grid = [](TDBGridEh* grid, const QString& title, const QString& subTitle, const QString& footer) {
        PrintGridChecked(grid, title, subTitle, {}, footer);
    };
    return p;
}

TfrmYF_BQTYZX::TfrmYF_BQTYZX(QWidget* parent)
    : TWardReturnForm(parent, u"病区退药执行"_s, true)
{
    QWidget* c = pnlBaseFormContainer;

    auto* rzszpnl1 = Named<QWidget>(u"rzszpnl1"_s, c);
    cxtwTYD = new TTreeView(rzszpnl1, u"cxtwTYD"_s);
    rbBQ = NamedRadio(rzszpnl1, u"rbBQ"_s, u"按病区"_s);
    rbBQ->setChecked(true);
    rbKS = NamedRadio(rzszpnl1, u"rbKS"_s, u"按科室"_s);
    auto* left = new QVBoxLayout(rzszpnl1);
    left->addWidget(cxtwTYD, 1);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbBQ);
    radios->addWidget(rbKS);
    left->addLayout(radios);

    auto* Panel2 = Named<QWidget>(u"Panel2"_s, c);
    cxDateKSRQ = Named<QDateEdit>(u"cxDateKSRQ"_s, Panel2);
    cxDateJSRQ = Named<QDateEdit>(u"cxDateJSRQ"_s, Panel2);
    for (QDateEdit* d : {cxDateKSRQ, cxDateJSRQ}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    cxButtonRefresh = NewPushButton(Panel2, u"cxButtonRefresh"_s, u"刷新(&F)"_s);
    cxButtonQR = NewPushButton(Panel2, u"cxButtonQR"_s, u"确认(&O)"_s);
    btnTC = NewPushButton(Panel2, u"btnTC"_s, u"退出"_s);
    Label16 = Named<QLabel>(u"Label16"_s, u"打印："_s, Panel2);
    chkHZ = NamedCheck(Panel2, u"chkHZ"_s, u"汇总"_s);
    chkMX = NamedCheck(Panel2, u"chkMX"_s, u"明细"_s);
    chkMX->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(Label16), static_cast<QWidget*>(chkHZ), static_cast<QWidget*>(chkMX)})
        w->setVisible(false);
    auto* bar = new QHBoxLayout(Panel2);
    AddCaptioned(bar, Panel2, {{u"开单日期"_s, cxDateKSRQ}, {u"到"_s, cxDateJSRQ}});
    for (QWidget* w :
        {static_cast<QWidget*>(cxButtonRefresh), static_cast<QWidget*>(cxButtonQR), static_cast<QWidget*>(btnTC),
            static_cast<QWidget*>(Label16), static_cast<QWidget*>(chkHZ), static_cast<QWidget*>(chkMX)})
        bar->addWidget(w);
    bar->addStretch();

    QueryTYD = NamedQuery(this, u"QueryTYD"_s);
    // FLAG00 is a constant of the select and not a stored column, so ticks must remain in the
    // cached rows.
    QueryTYD->SetCachedUpdates(true);
    pcTYZX = Named<QTabWidget>(u"pcTYZX"_s, c);
    const struct
    {
        QWidget** page;
        TDBGridEh** grid;
        const char* pageName;
        const char* gridName;
        const char* caption;
        TReturnPage kind;
    } pages[] = {{&TS_FPTY, &DBGridEhTYD, "TS_FPTY", "DBGridEhTYD", "非配退药(&1)", TReturnPage::Ward},
        {&TS_DPTY, &DBGridEhTYD_DP, "TS_DPTY", "DBGridEhTYD_DP", "代配退药(&2)", TReturnPage::Admixture},
        {&TS_MJTY, &DBGridEhTYD_DM, "TS_MJTY", "DBGridEhTYD_DM", "麻精退药(&3)", TReturnPage::Narcotic}};
    for (const auto& p : pages) {
        *p.page = new QWidget;
        (*p.page)->setObjectName(QString::fromLatin1(p.pageName));
        *p.grid = new TDBGridEh(*p.page, QString::fromLatin1(p.gridName));
        (*p.grid)->SetDataSet(QueryTYD);
        AddPendingColumns(*p.grid, p.kind);
        (new QVBoxLayout(*p.page))->addWidget(*p.grid);
        pcTYZX->addTab(*p.page, QString::fromUtf8(p.caption));
        TDBGridEh* grid = *p.grid;
        // The grid has already changed FLAG00 when this runs. The handler turns the row back and
        // then lets ToggleSelection decide from the earlier state; without the step back, a click
        // on an empty box would reach the page rule as an already ticked row.
        connect(grid, &TDataGrid::CheckChanged, this, Guarded([this, grid](int record, TGridColumn*) {
            // WriteTicks changes FLAG00 itself and must not start this handler again. The page
            // test is needed because the grids of the hidden pages show the same query.
            if (writingTicks_ || grid->parentWidget() != pcTYZX->currentWidget())
                return;
            // The grid flipped the row itself; the rule of the page decides what changes.
            QList<TPendingReturn> rows = Rows();
            rows[record].Ticked = !rows[record].Ticked;
            WriteTicks(rows);
            ToggleSelection(u"2"_s, record);
        }));
    }
    cxBtnSel = NewPushButton(c, u"cxBtnSel"_s, u"全选(&A)"_s);

    QueryTYD_PRINT = NamedQuery(this, u"QueryTYD_PRINT"_s);
    DBGrid1 = new TDBGridEh(c, u"DBGrid1"_s);
    DBGrid1->SetDataSet(QueryTYD_PRINT);
    const QList<QPair<QString, QString>> lineColumns {{u"YYRQ00"_s, u"用药时间"_s}, {u"BQBMMC"_s, u"病区"_s},
        {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"病人"_s}, {u"SRRQSJ"_s, u"开单时间"_s}, {u"YPMC00"_s, u"药名"_s},
        {u"YPGG00"_s, u"规格"_s}, {u"YPZSL0"_s, u"数量"_s}, {u"QLDW00"_s, u"单位"_s}, {u"LSDJ00"_s, u"单价"_s},
        {u"YPJE00"_s, u"费用"_s}, {u"TQDJH0"_s, u"单据号"_s}};
    for (const auto& [field, caption] : lineColumns)
        DBGrid1->AddColumn(u"col"_s + field, field, caption, 70);
    DBGrid1->ColumnsChanged();
    DBGrid1->setVisible(false);
    QueryTYCX_PRINT_XMLH = NamedQuery(this, u"QueryTYCX_PRINT_XMLH"_s);
    DBGrid2 = new TDBGridEh(c, u"DBGrid2"_s);
    DBGrid2->SetDataSet(QueryTYCX_PRINT_XMLH);
    const QList<QPair<QString, QString>> sumColumns {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
        {u"YPZSL0"_s, u"数量"_s}, {u"YPDW00"_s, u"单位"_s}, {u"LSDJ00"_s, u"单价"_s}, {u"YPJE00"_s, u"金额"_s}};
    for (const auto& [field, caption] : sumColumns)
        DBGrid2->AddColumn(u"col"_s + field, field, caption, 70);
    DBGrid2->ColumnsChanged();
    DBGrid2->setVisible(false);

    auto* right = new QWidget(c);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Panel2);
    rightLayout->addWidget(pcTYZX, 1);
    rightLayout->addWidget(cxBtnSel, 0, Qt::AlignLeft);
    LayOutBody(rzszpnl1, right);

    cxtwTYD->OnClick = [this](TTreeNode*) { LoadPendingLines(); };
    connect(cxButtonRefresh, &QPushButton::clicked, this, Guarded([this] { BuildPendingTree(u"0"_s, u"0"_s); }));
    connect(rbBQ, &QRadioButton::clicked, this, Guarded([this] { BuildPendingTree(u"0"_s, u"0"_s); }));
    connect(rbKS, &QRadioButton::clicked, this, Guarded([this] { BuildPendingTree(u"0"_s, u"0"_s); }));
    connect(cxButtonQR, &QPushButton::clicked, this, Guarded([this] { cxButtonQRClick(); }));
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseForm(); });
    // The caption is the state of the button: it tells whether the next click ticks everything or
    // clears it, and ToggleSelection changes it. The literal must therefore equal the one set
    // there, mnemonic included.
    connect(cxBtnSel, &QPushButton::clicked, this,
        Guarded([this] { ToggleSelection(cxBtnSel->text() == u"全选(&A)"_s ? u"0"_s : u"1"_s); }));
    // The first FormShow picks its page before shown_ is set, so that change builds nothing here.
    // Later changes need a new tree, because the page is part of the tree's conditions, and the
    // new list starts unticked, hence the caption.
    connect(pcTYZX, &QTabWidget::currentChanged, this, Guarded([this] {
        if (!shown_)
            return;
        cxBtnSel->setText(u"全选(&A)"_s);
        BuildPendingTree(u"0"_s, u"0"_s);
    }));
}

// An empty parameter never matches, even if CurHospitalId is empty too. The result switches format
// "1" from the print boxes to a question.
bool TfrmYF_BQTYZX::Site() const
{
    const QString code = GetSysParam(u"YF_BQTYTSYYDM"_s, QString());
    return !code.isEmpty() && CurHospitalId == code;
}

TReturnPage TfrmYF_BQTYZX::Page() const
{
    if (pcTYZX->currentWidget() == TS_DPTY)
        return TReturnPage::Admixture;
    if (pcTYZX->currentWidget() == TS_MJTY)
        return TReturnPage::Narcotic;
    return TReturnPage::Ward;
}

void TfrmYF_BQTYZX::FormShow()
{
    const QDate today = QDate::currentDate();
    cxDateKSRQ->setDate(today.addDays(-15));
    cxDateJSRQ->setDate(today);
    rbBQ->setChecked(true);
    pcTYZX->setCurrentWidget(GetSysParam(u"ZYJP_YYGXH"_s, u"0"_s) == u"1"_s ? TS_DPTY : TS_FPTY);
    if (!shown_) {
        shown_ = true;
        BuildPendingTree(u"0"_s, u"0"_s);
    }
    if (GetSysParam(u"YF_BQTYDYGS"_s, u"1"_s) == u"1"_s && !Site())
        for (QWidget* w : {static_cast<QWidget*>(Label16), static_cast<QWidget*>(chkHZ), static_cast<QWidget*>(chkMX)})
            w->setVisible(true);
}

// Fills the tree and loads the lines of the node it selects. Kind and key narrow the patients:
// callers pass "0" for no particular patient, "2" with a chosen stay and "3" with a card's
// patient. ReturnTreeValues must put the pharmacy and the dates into params, since only SFMJ00 is
// added here while the queries also use :YFBMBH, :KSRQ00 and :JSRQ00.
void TfrmYF_BQTYZX::BuildPendingTree(const QString& kind, const QString& key)
{
    QVariantMap params;
    const Sql patientCondition = ReturnTreeValues(kind, key, cxDateKSRQ->date(), cxDateJSRQ->date(), params);
    const bool byWard = rbBQ->isChecked();
    // The narcotic page lists the narcotic and psychotropic lines, the other two the rest.
    const Sql narcotic = u" and (select case when nvl(D.MZDJ00,'0') <> '0' or to_char(nvl(D.SJDJ00,0)) = '1' then 'Y' "
                         "else 'N' end from bm_yd0000 d where a.ypnm00=d.ypnm00 )=:SFMJ00 "_sql;
    // The sub-select answers 'Y' if MZDJ00 is other than '0' or SJDJ00 is 1, with nulls read as 0:
    // null and 1 give 'Y', null and 2 give 'N'.
    params[u"SFMJ00"_s] = Page() == TReturnPage::Narcotic ? u"Y"_s : u"N"_s;
    Sql page = narcotic;
    if (Page() == TReturnPage::Ward)
        page = u" and nvl(a.CXJPID,0)=0 "_sql + narcotic;
    else if (Page() == TReturnPage::Admixture)
        page = u" and a.CXJPID<>0 "_sql + narcotic;
    // A department or patient enters the tree only through a line that is still open, lies in the
    // date range and belongs to a stay whose BRZT00 begins with 2 or 3.
    const Sql waiting = u" AND A.QLZT00='0' AND A.CXBZ00='-' AND (C.BRZT00 like '2%' or C.BRZT00 like '3%') "
                        "and A.SRRQ00>=:KSRQ00 and A.SRRQ00<=:JSRQ00 "_sql
        + kNotCharged;
    const Sql deptSql = (byWard ? u"SELECT DISTINCT A.BQBMBH BMBH00,B.BMMC00 FROM YF_YZYPSQ A,BM_BMBM00 B,ZY_BRXXB0 C  "
                                  "WHERE  A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 AND A.ZYID00=C.ZYID00  "_sql
                                : u"SELECT DISTINCT A.DQKS00 BMBH00,B.BMMC00 FROM YF_YZYPSQ A,BM_BMBM00 B,ZY_BRXXB0 C  "
                                  "WHERE  A.YFBMBH=:YFBMBH AND A.DQKS00=B.BMBH00 AND A.ZYID00=C.ZYID00  "_sql)
        + patientCondition + page + waiting;
    const Sql patientSql
        = (byWard ? u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 FROM YF_YZYPSQ A,BM_BMBM00 B,ZY_BRXXB0 C  "
                    "WHERE  A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 AND A.ZYID00=C.ZYID00  AND A.BQBMBH=:BMBH00 "_sql
                  : u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 FROM YF_YZYPSQ A,BM_BMBM00 B,ZY_BRXXB0 C  "
                    "WHERE  A.YFBMBH=:YFBMBH AND A.DQKS00=B.BMBH00 AND A.ZYID00=C.ZYID00  AND A.DQKS00=:BMBH00 "_sql)
        + page + patientCondition + waiting;
    FillReturnTree(
        cxtwTYD, u"-1"_s, {deptSql, params, patientSql, params, u"BMBH00"_s}, u"BRXM00"_s, u"CH0000"_s, true);
    const QList<TTreeNode*> nodes = cxtwTYD->Nodes();
    // value(0) yields null for an empty tree instead of reading past the end. With three or more
    // nodes the third is chosen, with two the second, otherwise the first.
    TTreeNode* chosen = nodes.value(0);
    if (nodes.size() > 1) {
        nodes[1]->setExpanded(true);
        chosen = nodes.size() >= 3 ? nodes[2] : nodes[1];
    }
    cxtwTYD->SetSelected(chosen);
    LoadPendingLines();
}

namespace {

// The node's condition on the list and its values.
Sql NodeCondition(const TNodeTYDHInfo& node, bool byWard, QVariantMap& params)
{
    // Level "1" has no department or patient to filter by. The false condition still opens the
    // query, with its columns and no rows, rather than listing the whole pharmacy.
    if (node.Level == u"1"_s)
        return u"  and 1=2 "_sql;
    if (node.Level == u"2"_s) {
        params[u"BMBH00"_s] = node.DeptNo;
        return byWard ? u"  and a.BQBMBH=:BMBH00 "_sql : u"  and a.DQKS00=:BMBH00 "_sql;
    }
    // A stay is matched together with its bed. The tree query returns a row for each such pair, so
    // lines under beds 3 and 5 of one patient are listed apart. The column is trimmed so that
    // padding does not hide lines.
    params[u"ZYID00"_s] = node.StayId;
    params[u"CH0000"_s] = node.Bed;
    return u" and a.ZYID00=:ZYID00 and trim(a.CH0000)=:CH0000 "_sql;
}

} // namespace

// Reloads the pending lines for the selected node and the open page. FLAG00 starts as the text '0'
// in each row, so a reload discards the ticks; FPDP00 is computed from CXJPID, and Rows later
// reads its text to tell admixed lines apart. NodeCondition adds only the parameters its own text
// uses, so it has to run before the query opens.
void TfrmYF_BQTYZX::LoadPendingLines()
{
    CurrentNode = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(CurrentNode.StayId);
    QString start, end;
    ReturnDateRange(cxDateKSRQ->date(), cxDateJSRQ->date(), start, end);
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}};
    const Sql node = NodeCondition(CurrentNode, rbBQ->isChecked(), params);
    const Sql sql
        = u"select cast(0 as varchar2(1)) FLAG00,a.* ,cast(case when nvl(CXJPID,0)=0 then '非配' else '代配' end "
          "as varchar2(4)) FPDP00 from VW_YF_BQTYZX a where  a.YFBMBH=:YFBMBH  "_sql
        + node + PageCondition(Page()) + u" and a.SRRQ00>=:KSRQ00 and a.SRRQ00<=:JSRQ00 "_sql + kNotCharged
        + u" order by a.SRRQSJ Desc,a.YYRQ00,a.PSPC00,a.YZID00,a.YZMXID"_sql;
    OpenAgain(QueryTYD, sql, params);
}

// The copies keep the order of the query, so index r is record r. ToggleSelection and WriteTicks
// rely on this to match a changed copy with its row. A closed query gives an empty list, and an id
// that is not a number becomes 0.
QList<TPendingReturn> TfrmYF_BQTYZX::Rows() const
{
    QList<TPendingReturn> rows;
    if (!QueryTYD->Active())
        return rows;
    const auto at = [this](int r, const char* field) {
        return QueryTYD->AsStringAt(r, QueryTYD->FieldIndex(QString::fromLatin1(field))).trimmed();
    };
    for (int r = 0; r < QueryTYD->RecordCount(); ++r) {
        TPendingReturn row;
        row.LineId = at(r, "YPQLPC").toLongLong();
        row.Ticked = at(r, "FLAG00") == u"1"_s;
        row.Admixed = at(r, "FPDP00") == u"代配"_s;
        row.Batch = at(r, "PSPC00");
        row.Order = at(r, "YZID00");
        row.Day = at(r, "YYRQ00");
        row.Ward = at(r, "BQBMMC");
        row.Drug = at(r, "YPNM00");
        row.Name = at(r, "YPMC00");
        row.Strength = at(r, "YPGG00");
        row.Unit = at(r, "QLDW00");
        row.Quantity = at(r, "YPZSL0").toDouble();
        row.NarcoticLine = at(r, "SFDM00");
        row.OrderKind = at(r, "YZXZ00");
        row.Category = at(r, "LBBH00");
        rows << row;
    }
    return rows;
}

// Compares the wanted ticks with a fresh copy and writes only the rows that differ. List indexes
// start at 0 and RecNo at 1: index 4 is record 5. The cursor is moved for each write and put back
// at the end, so the user's current row stays current.
void TfrmYF_BQTYZX::WriteTicks(const QList<TPendingReturn>& rows)
{
    const int current = QueryTYD->RecNo();
    writingTicks_ = true;
    const QList<TPendingReturn> now = Rows();
    for (int r = 0; r < rows.size() && r < now.size(); ++r) {
        if (rows[r].Ticked == now[r].Ticked)
            continue;
        QueryTYD->SetRecNo(r + 1);
        QueryTYD->Edit();
        QueryTYD->FieldByName(u"FLAG00"_s).SetAsString(rows[r].Ticked ? u"1"_s : u"0"_s);
        QueryTYD->Post();
    }
    writingTicks_ = false;
    if (current > 0)
        QueryTYD->SetRecNo(current);
}

// Mode "0" ticks all rows and "1" clears them, with the button caption turned to the opposite
// action. Any other mode leaves the choice of rows to the page rule, starting from record; a
// negative record stands for the current one, so RecNo 5 becomes index 4.
void TfrmYF_BQTYZX::ToggleSelection(const QString& mode, int record)
{
    QList<TPendingReturn> rows = Rows();
    if (mode == u"0"_s || mode == u"1"_s) {
        for (TPendingReturn& row : rows)
            row.Ticked = mode == u"0"_s;
        cxBtnSel->setText(mode == u"0"_s ? u"全不选(&B)"_s : u"全选(&A)"_s);
    } else {
        TWardReturnExecution::Toggle(rows, record < 0 ? QueryTYD->RecNo() - 1 : record, Page());
    }
    WriteTicks(rows);
}

// Fills DBGrid1 with the given lines, within the current node, page and dates. The ids travel as
// one text parameter: "12,15" is split by the database into the numbers 12 and 15, so the
// statement stays the same for any number of lines.
void TfrmYF_BQTYZX::LoadPrintLines(const QStringList& ids)
{
    CurrentNode = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(CurrentNode.StayId);
    QString start, end;
    ReturnDateRange(cxDateKSRQ->date(), cxDateJSRQ->date(), start, end);
    QVariantMap params {
        {u"YFBMBH"_s, PharmacyDeptNo}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}, {u"IDS"_s, ids.join(u',')}};
    const Sql node = NodeCondition(CurrentNode, rbBQ->isChecked(), params);
    Sql page = u" and a.SFMJ00 = 'Y' "_sql;
    if (Page() == TReturnPage::Ward)
        page = u" and nvl(a.CXJPID,0)=0 "_sql;
    else if (Page() == TReturnPage::Admixture)
        page = u" and a.CXJPID<>0 "_sql;
    OpenAgain(QueryTYD_PRINT,
        u"select 0 FLAG00,a.* from VW_YF_BQTYZX a where  a.YFBMBH=:YFBMBH  "_sql + node + page
            + u" and a.SRRQ00>=:KSRQ00 and a.SRRQ00<=:JSRQ00 "
              " and a.YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
              " order by a.SRRQSJ Desc,a.YYRQ00,a.PSPC00,a.YZID00,a.YZMXID"_sql,
        params);
}

// Reads the request table by id alone, without the page, node or date conditions, so the rows do
// not depend on what the list still shows after the execution. The names and CKDH00 it returns
// also feed the heading of format "3".
void TfrmYF_BQTYZX::LoadPrintSummary(const QStringList& ids)
{
    CurrentNode = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(CurrentNode.StayId);
    QueryTYCX_PRINT_XMLH->Close();
    QueryTYCX_PRINT_XMLH->SetSQL(
        u" select YPNM00,CKDH00, YPMC00, YPGG00, QLDW00 YPDW00, sum(YPZSL0) YPZSL0,LSDJ00,sum(HJJE00) YPJE00, "
        " (select BMMC00 from BM_BMBM00 where BMBH00=BQBMBH) BQBMMC, "
        " (select BMMC00 from BM_BMBM00 where BMBH00=DQKS00) KSBMMC "
        " from yf_yzypsq where YPQLPC = any(string_to_array(:IDS, ',')::numeric[]) "
        " GROUP BY YPNM00,CKDH00,ypqlpc,YPMC00,YPGG00,QLDW00,LSDJ00,BQBMBH,DQKS00 order by YPNM00"_sql);
    QueryTYCX_PRINT_XMLH->ParamByName(u"IDS"_s).SetAsString(ids.join(u','));
    QueryTYCX_PRINT_XMLH->Open();
}

// Whatever can call the return off comes before Execute: the identity check, an empty or too large
// selection, and the questions. Only then are the lines executed, printed and reloaded.
void TfrmYF_BQTYZX::cxButtonQRClick()
{
    if (!QueryTYD->Active() || QueryTYD->IsEmpty())
        return;
    int executor = 0;
    if (GetSysParam(u"YF_SFXYTYZXRYZ"_s, u"Y"_s) != u"N"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"退药执行人身份验证"_s, u"执行人"_s, QString::number(CurDeptNo), executor, name))
            return;
    }
    const TReturnPage page = Page();
    const QList<TPendingReturn> rows = Rows();
    QStringList lines, narcotic;
    QString ward;
    for (const TPendingReturn& row : rows) {
        if (!row.Ticked)
            continue;
        lines << QString::number(row.LineId);
        if (page == TReturnPage::Ward && ward.isEmpty())
            ward = row.Ward;
        // On the narcotic page plain lines are collected here, while the result of
        // AdmixedReturnLines below goes in front of them. With 11 plain and 12 admixed ticked, the
        // list holds only 11 after the loop.
        if (page == TReturnPage::Narcotic && !row.Admixed)
            narcotic << QString::number(row.LineId);
    }
    // The setting carries two answers: "|2" anywhere in it is passed to BorrowedDrugs, and a
    // leading Y means giving back. "Y|2" has both, the default "N" neither.
    const QString borrowRule = GetSysParam(u"YF_SFBTSJYJZ"_s, u"N"_s);
    SGridSFXM00 = page == TReturnPage::Ward ? TWardReturnExecution::BorrowedDrugs(rows, borrowRule.contains(u"|2"_s))
                                            : QList<TBorrowedDrug>();
    const TWardReturnExecution run;
    if (!lines.isEmpty())
        narcotic = run.AdmixedReturnLines(lines) + narcotic;
    if (lines.isEmpty()) {
        ShowTip(u"请选择退药单据！"_s);
        return;
    }
    if (lines.size() > TWardReturnExecution::MaxLines) {
        ShowTip(u"你选择的退药单据太多(小于180条),请重新选择！"_s);
        return;
    }
    bool booking = false;
    if (page == TReturnPage::Ward && !SGridSFXM00.isEmpty()) {
        // Booking is offered only where the rule does not already give back. A no to that question
        // continues with booking false; a no to the second ends the whole return.
        const bool giveBack = borrowRule.startsWith(u'Y');
        if (!giveBack)
            booking = ConfirmYesNo(u"是否进行借药记账？"_s, 3);
        if (!ConfirmYesNo(TWardReturnExecution::BorrowedText(ward, SGridSFXM00, booking, giveBack), 3))
            return;
    }
    if (page != TReturnPage::Admixture && !rows.isEmpty() && rows.last().Category == u"2"_s) {
        const QStringList names = run.ChargedHerbalNames(lines);
        if (!names.isEmpty() && !ConfirmYesNo(u"是否退药？直接借药记账如下:"_s + names.join(u','), 3))
            return;
    }
    const QString format = GetSysParam(u"YF_BQTYDYGS"_s, u"1"_s);
    // For the admixture page AdmixedReturnLines only decides whether there is anything to print;
    // the ids remain the ticked lines. The other pages use the lists collected above.
    const auto printIds = [&]() -> QStringList {
        if (page == TReturnPage::Admixture)
            return run.AdmixedReturnLines(lines).isEmpty() ? QStringList() : lines;
        return page == TReturnPage::Ward ? lines : narcotic;
    };
    try {
        // Format "2" reads its print rows before the execution, in the state the user confirmed;
        // format "3" reads its rows after it. Moving either call can change what reaches the
        // paper.
        if (format == u"2"_s && !printIds().isEmpty())
            LoadPrintLines(printIds());
        run.Execute(lines, executor, booking);
        ShowTip(u"退药执行成功！"_s);
        if (format == u"3"_s && !printIds().isEmpty())
            LoadPrintSummary(printIds());
        PrintAfterExecution(format, lines, narcotic);
        LoadPendingLines();
    } catch (const DbError& e) {
        if (IsConnectionLost(e)) {
            ShowConnectionLost(e);
            return;
        }
        // The execution commits itself: a failure after it leaves it done.
        ShowErrorWithDetail(u"错误"_s, e.Message(), e.ErrorDetail());
        LoadPendingLines();
    }
}

// Prints what was executed, in the form the setting asks for. The ids depend on the page: the
// ticked lines for the ward page, the collected list for the narcotic page, a new
// AdmixedReturnLines call for the admixture page. No ids, or a format without a branch, prints
// nothing.
void TfrmYF_BQTYZX::PrintAfterExecution(const QString& format, const QStringList& lines, const QStringList& narcotic)
{
    const TReturnPage page = Page();
    QStringList ids = page == TReturnPage::Ward ? lines : narcotic;
    if (page == TReturnPage::Admixture)
        ids = TWardReturnExecution().AdmixedReturnLines(lines);
    if (ids.isEmpty())
        return;
    const QString key = ids.join(u',');
    const QString from = cxDateKSRQ->date().toString(u"yyyyMMdd"_s), to = cxDateJSRQ->date().toString(u"yyyyMMdd"_s);
    const QString footer = u"审核人:_________    制表人: "_s + CurOperatorName + u"   制表时间:"_s
        + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const QString span
        = cxDateKSRQ->date().toString(u"yyyy-MM-dd"_s) + u" 至 "_s + cxDateJSRQ->date().toString(u"yyyy-MM-dd"_s);
    const bool admixture = page == TReturnPage::Admixture;
    const auto detail = [&] { Printer.Detail(key, PrintMode, u"0"_s, {}, {}, {}); };
    const auto byBoxes = [&] {
        if (chkHZ->isChecked())
            Printer.Summary(key, PrintMode, u"0"_s, {});
        if (chkMX->isChecked())
            detail();
    };
    if (format == u"1"_s) {
        // Admixture returns are printed without a question, because || skips the dialog once its
        // left side is true. The same holds for formats "2" and "7".
        if (!Site())
            byBoxes();
        else if (admixture || ConfirmYesNo(u"是否打印退药明细单？"_s, 4))
            detail();
    } else if (format == u"2"_s) {
        if (admixture || ConfirmYesNo(u"是否打印退药明细单？"_s, 3))
            Printer.Grid(DBGrid1, PrintHospitalName + windowTitle(), u"统计时间:"_s + span + u"    所有病人"_s, footer);
    } else if (format == u"7"_s) {
        if (admixture || ConfirmYesNo(u"是否打印退药明细单？"_s, 3))
            Printer.Detail(key, PrintMode, u"0"_s, from, to, CurOperatorName);
    } else if (format == u"3"_s) {
        // The heading has room for one ward, department and slip number, and they come from the
        // first row. value gives an empty text when the summary is closed or has no rows, so the
        // heading can still be put together.
        QueryTYCX_PRINT_XMLH->First();
        const auto value = [this](const char* f) {
            return QueryTYCX_PRINT_XMLH->Active() && !QueryTYCX_PRINT_XMLH->IsEmpty()
                ? QueryTYCX_PRINT_XMLH->FieldByName(QString::fromLatin1(f)).AsString()
                : QString();
        };
        const QString subTitle = admixture
            ? QString(u"药房:"_s + CurDeptName + u"      病区："_s + value("BQBMMC") + u"      科室："_s
                + value("KSBMMC") + u"     统计时间:"_s + span)
            : QString(u"药房:"_s + CurDeptName + u"          摆药单号："_s + value("CKDH00") + u"          病区："_s
                + value("BQBMMC") + u"        科室："_s + value("KSBMMC") + u"        统计时间:"_s + span);
        Printer.Grid(DBGrid2, CurHospitalName + u"药品退药单"_s, subTitle, footer);
    } else if (format == u"6"_s && !admixture) {
        Printer.Summary(key, PrintMode, u"0"_s, {});
    }
}

void TfrmYF_BQTYZX::ChooseInpatient()
{
    const QString id = ChooseStay();
    BuildPendingTree(u"2"_s, id);
}

// A card without a patient changes nothing. Otherwise the patient button and the refresh are
// locked, since both would replace the card's tree; ClearSearch unlocks them and rebuilds the tree
// without the patient.
void TfrmYF_BQTYZX::ReadCard()
{
    const QString patient = ReadCardPatient();
    if (patient.isEmpty())
        return;
    btnZYBR->setEnabled(false);
    cxButtonRefresh->setEnabled(false);
    BuildPendingTree(u"3"_s, patient);
}

void TfrmYF_BQTYZX::ClearSearch()
{
    btnZYBR->setEnabled(true);
    cxButtonRefresh->setEnabled(true);
    BuildPendingTree(u"0"_s, u"0"_s);
}
