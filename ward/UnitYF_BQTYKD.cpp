/*
 * Lets a ward order the return of dispensed drugs and list, select and print the return lines.
 * BuildReturnTree fills the department and patient tree, SelectAfterBuild picks a node, and
 * TreeClick loads the list of the visible page: LoadCandidateLines for ordering, LoadReturnLines
 * for querying. On the order page MoveLines shifts lines between the candidates and the draft,
 * which SaveOrder then saves. On the query page MarkAllLines selects lines and RemakeSheets prints
 * them. CurrentNode, SelectedKeys and WorkListId carry the state between these steps, while
 * filling_ and pageHandlerOn_ keep changes made by the code from starting loads.
 */
#include "UnitYF_BQTYKD.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "TreeView.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardReturnRequests.h"
#include "uWardReturns.h"
#include "uWardStatements.h"
#include "uWardWidgets.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initialiser runs when the module is loaded, so the form class is registered before any form
// of it is created.
const bool registeredTfrmYF_BQTYKD = RegisterForm<TfrmYF_BQTYKD>();

// The columns both grids show; the order adds 退药数量 before 总数量.
void AddLineColumns(TDBGridEh* grid, bool order)
{
    AddReviewColumns(grid,
        {{u"PXXH00"_s, u"序号"_s, 40}, {u"BRXM00"_s, u"病人"_s, 60}, {u"YZID00"_s, u"医嘱号"_s, 60},
            {u"CLBZMC"_s, u"长短嘱"_s, 50}, {u"FYRQSJ"_s, u"摆药时间"_s, 120}, {u"YPMC00"_s, u"药品名称"_s, 140},
            {u"YPGG00"_s, u"药品规格"_s, 90}, {u"QLDW00"_s, u"单位"_s, 40}});
    // Columns stand in the order they are added, so the editable quantity has to be added between
    // the two shared groups.
    if (order)
        grid->AddColumn(u"colBCCXSL"_s, u"BCCXSL"_s, u"退药数量"_s, 60);
    AddReviewColumns(grid,
        {{u"YPZSL0"_s, u"总数量"_s, 50}, {u"ZCXSL0"_s, u"已退数量"_s, 60}, {u"YZNR01"_s, u"用法频次"_s, 120},
            {u"LSDJ00"_s, u"单价"_s, 50}});
    TGridColumn* amount = grid->AddColumn(u"colYPJE00"_s, u"YPJE00"_s, u"费用"_s, 60);
    // The two money columns are totalled in the footer, and TQDJH0 further down shows the number
    // of rows there instead.
    amount->FooterKind = TFooterKind::Sum;
    TGridColumn* own = grid->AddColumn(u"colZFJE00"_s, u"ZFJE00"_s, u"自付费用"_s, 60);
    own->FooterKind = TFooterKind::Sum;
    grid->AddColumn(u"colYYRQ00"_s, u"YYRQ00"_s, u"用药时间"_s, 70);
    grid->AddColumn(u"colPCMC00"_s, u"PCMC00"_s, u"频次"_s, 40)->SetVisible(false);
    AddReviewColumns(grid,
        {{u"CSL000"_s, u"剂量"_s, 40}, {u"KSMC00"_s, u"申请科室"_s, 80}, {u"YFBMMC"_s, u"执行科室"_s, 80},
            {u"YPKM00"_s, u"项目类别"_s, 60}, {u"YPYFMC"_s, u"给药途径"_s, 60}, {u"CKDH00"_s, u"摆药流水号"_s, 100}});
    grid->AddColumn(u"colTQDJH0"_s, u"TQDJH0"_s, u"单据号"_s, 60)->FooterKind = TFooterKind::Count;
    grid->AddColumn(u"colBZ0000"_s, u"BZ0000"_s, u"备注"_s, 100);
    grid->SetFooterVisible(true);
    // Called once after the last column, as at the end of the other grid set-ups; columns added
    // later need another call.
    grid->ColumnsChanged();
}

// Returnable lines through the candidate view; "ward" or "department" join by classification.
const Sql kLinesOfWard = u" AND A.BQBMBH=:BQBMBH "_sql;

} // namespace

// Builds the widgets before ConnectSignals runs. Filling combos and checking radio buttons during
// set-up therefore reaches no handler while other widgets or queries do not exist yet.
TfrmYF_BQTYKD::TfrmYF_BQTYKD(QWidget* parent)
    : TWardReturnForm(parent, u"病区退药开单"_s, false)
{
    QWidget* rzszpnl1 = BuildTreePanel();

    cxPageControl1 = BuildOrderAndQueryPages(TS_TYKD, TS_TYCX);

    BuildOrderPage();
    BuildQueryFilters();
    BuildQueryGrids();

    LayOutBody(rzszpnl1, cxPageControl1);

    ConnectSignals();
}

// Stacks the tree, the date range of the order page, the choice of patients and the
// classification. The start states must agree with each other: 当前可退病人 is checked, so cbbKS starts
// disabled, as PatientSetChanged would leave it.
QWidget* TfrmYF_BQTYKD::BuildTreePanel()
{
    auto* rzszpnl1 = Named<QWidget>(u"rzszpnl1"_s, pnlBaseFormContainer);
    cxtwTYD = new TTreeView(rzszpnl1, u"cxtwTYD"_s);
    PL_RQ = Named<QWidget>(u"PL_RQ"_s, rzszpnl1);
    cxDateKSRQ = DateEdit(PL_RQ, u"cxDateKSRQ"_s);
    cxDateJSRQ = DateEdit(PL_RQ, u"cxDateJSRQ"_s);
    cxButtonRefresh = NewPushButton(PL_RQ, u"cxButtonRefresh"_s, u"刷新"_s);
    auto* dates = new QGridLayout(PL_RQ);
    dates->addWidget(new QLabel(u"起始时间:"_s, PL_RQ), 0, 0);
    dates->addWidget(cxDateKSRQ, 0, 1);
    dates->addWidget(new QLabel(u"截止时间:"_s, PL_RQ), 1, 0);
    dates->addWidget(cxDateJSRQ, 1, 1);
    dates->addWidget(cxButtonRefresh, 2, 1);
    Panel5 = Named<QWidget>(u"Panel5"_s, rzszpnl1);
    RadioButtonKTBR = NamedRadio(Panel5, u"RadioButtonKTBR"_s, u"当前可退病人"_s);
    RadioButtonKTBR->setChecked(true);
    RadioButtonSSBR = NamedRadio(Panel5, u"RadioButtonSSBR"_s, u"科室所有病人"_s);
    cbbKS = new TExpandComboBox(Panel5, u"cbbKS"_s);
    cbbKS->setEnabled(false);
    auto* set = new QVBoxLayout(Panel5);
    set->addWidget(RadioButtonKTBR);
    set->addWidget(RadioButtonSSBR);
    set->addWidget(cbbKS);
    pnlFL = Named<QWidget>(u"pnlFL"_s, rzszpnl1);
    rbBQFL = NamedRadio(pnlFL, u"rbBQFL"_s, u"按病区分类"_s);
    // In order mode FormShow hides this panel, so the ward classification set here stays in force
    // there and the candidate lines are matched by ward.
    rbBQFL->setChecked(true);
    rbKDKSFL = NamedRadio(pnlFL, u"rbKDKSFL"_s, u"按开单科室分类"_s);
    auto* fl = new QHBoxLayout(pnlFL);
    fl->addWidget(rbBQFL);
    fl->addWidget(rbKDKSFL);
    auto* left = new QVBoxLayout(rzszpnl1);
    left->addWidget(cxtwTYD, 1);
    left->addWidget(PL_RQ);
    left->addWidget(Panel5);
    left->addWidget(pnlFL);
    return rzszpnl1;
}

// Puts the candidate grid and the reason line with its buttons above the splitter and the draft
// order below it. Both grids get their columns from AddLineColumns, so a line looks the same
// before and after MoveLines.
void TfrmYF_BQTYKD::BuildOrderPage()
{
    DBGridEhKD = NewCachedGrid(TS_TYKD, QueryKD, u"QueryKD"_s, u"DBGridEhKD"_s);
    AddLineColumns(DBGridEhKD, false);
    cxTextEditYY = NamedEdit(TS_TYKD, u"cxTextEditYY"_s);
    // This lookup is put in no layout. It stays hidden until ShowReasonLookup gives it a place,
    // and ReasonLookupLeft hides it again.
    IEdt_THYY = new TInputEditBDE(TS_TYKD, u"IEdt_THYY"_s);
    SetLookupTable(IEdt_THYY, u"BM_TYZD00"_s,
        {u"MC0000"_s, u"名称"_s, u"160"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"70"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"70"_s, u"是"_s},
        u"NBBH00"_s, u"MC0000"_s);
    IEdt_THYY->QueryOption.RecordNumber = 30;
    // Limits the dictionary table to the entries filed under 退回原因 whose YXBZ00 is '1', since the
    // table is selected by its ZDMC00 column.
    IEdt_THYY->QueryOption.FilterStr = u"ZDMC00='退回原因'  and YXBZ00='1'"_sql;
    IEdt_THYY->SetInputFieldIndex(TInputEditBDE::svPYM);
    IEdt_THYY->setVisible(false);
    cxButton1 = NewPushButton(TS_TYKD, u"cxButton1"_s, u"↓"_s);
    cxButton2 = NewPushButton(TS_TYKD, u"cxButton2"_s, u"全退(&A)"_s);
    cxButton3 = NewPushButton(TS_TYKD, u"cxButton3"_s, u"↑"_s);
    cxButton4 = NewPushButton(TS_TYKD, u"cxButton4"_s, u"保存(&O)"_s);
    btnTC = NewPushButton(TS_TYKD, u"btnTC"_s, u"退出"_s);
    DBGridEhTYKD = NewCachedGrid(TS_TYKD, QueryTYKD, u"QueryTYKD"_s, u"DBGridEhTYKD"_s);
    AddLineColumns(DBGridEhTYKD, true);
    DBGridEhTYKD->SetEditable(true);
    // SetEditable opens the whole grid, so the other columns are closed one by one. BCCXSL is the
    // quantity that SaveOrder reads back from the rows.
    for (TGridColumn* column : DBGridEhTYKD->Columns())
        column->ReadOnly = column->FieldName() != u"BCCXSL"_s && column->FieldName() != u"CLBZMC"_s;

    auto* upper = new QWidget(TS_TYKD);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(DBGridEhKD, 1);
    auto* reason = new QHBoxLayout;
    reason->addWidget(new QLabel(u"原因："_s, upper));
    reason->addWidget(cxTextEditYY, 1);
    for (QPushButton* b : {cxButton1, cxButton2, cxButton3, cxButton4, btnTC})
        reason->addWidget(b);
    upperLayout->addLayout(reason);
    auto* cxSplitter1 = Named<QSplitter>(u"cxSplitter1"_s, Qt::Vertical, TS_TYKD);
    cxSplitter1->addWidget(upper);
    cxSplitter1->addWidget(DBGridEhTYKD);
    (new QVBoxLayout(TS_TYKD))->addWidget(cxSplitter1);
}

// Creates the filters that LoadReturnLines collects into a TReturnQueryFilter. FormShow later
// presets them and hides some of them according to PrintFormat.
void TfrmYF_BQTYKD::BuildQueryFilters()
{
    cxTextEditYF = NamedEdit(TS_TYCX, u"cxTextEditYF"_s, true);
    cxTextEditYF->setEnabled(false);
    KSCXRQ = DateEdit(TS_TYCX, u"KSCXRQ"_s);
    JSCXRQ = DateEdit(TS_TYCX, u"JSCXRQ"_s);
    cxRadioKDSJ = NamedRadio(TS_TYCX, u"cxRadioKDSJ"_s, u"开单时间"_s);
    cxRadioKDSJ->setChecked(true);
    cxRadioTYSJ = NamedRadio(TS_TYCX, u"cxRadioTYSJ"_s, u"退药时间"_s);
    cxRadioTFSJ = NamedRadio(TS_TYCX, u"cxRadioTFSJ"_s, u"退费时间"_s);
    cxButtonSX = NewPushButton(TS_TYCX, u"cxButtonSX"_s, u"刷新(&R)"_s);
    btnCX = NewPushButton(TS_TYCX, u"btnCX"_s, u"查询(&Q)"_s);
    btnCZ = NewPushButton(TS_TYCX, u"btnCZ"_s, u"重制(&D)"_s);
    btnFilter = NewPushButton(TS_TYCX, u"btnFilter"_s, u"过滤(&F)"_s);
    btnTCW = NewPushButton(TS_TYCX, u"btnTCW"_s, u"退出&X)"_s);
    Label16 = Named<QLabel>(u"Label16"_s, u"打印："_s, TS_TYCX);
    chkHZ = NamedCheck(TS_TYCX, u"chkHZ"_s, u"汇总"_s);
    chkMX = NamedCheck(TS_TYCX, u"chkMX"_s, u"明细"_s);
    chkMX->setChecked(true);
    // Hidden by default; FormShow shows them for print formats 1 and 7, the formats for which
    // RemakeSheets asks these two check boxes what to print.
    for (QWidget* w : std::initializer_list<QWidget*> {Label16, chkHZ, chkMX})
        w->setVisible(false);
    cxBtnSel = NewPushButton(TS_TYCX, u"cxBtnSel"_s, u"全选(&A)"_s);

    Panel1 = Named<QWidget>(u"Panel1"_s, TS_TYCX);
    cxcbQLZT = Named<QComboBox>(u"cxcbQLZT"_s, Panel1);
    // The position in this list is passed on as the filter state. It is one higher than the code
    // stored in QLZT00 because 全部 takes position 0: 已退药 is item 6 here but code 5 in the state
    // column's KeyList. Inserting or reordering items shifts the meaning of every preset index in
    // FormShow.
    cxcbQLZT->addItems(
        {u"全部"_s, u"未记账"_s, u"已记账"_s, u"已发药"_s, u"作废"_s, u"已领药"_s, u"已退药"_s, u"已退费"_s});
    cxcb_DYZT = Named<QComboBox>(u"cxcb_DYZT"_s, Panel1);
    cxcb_DYZT->addItems({u"全部"_s, u"未打印"_s, u"已打印"_s});
    cbbBYTJ = new TExpandComboBox(Panel1, u"cbbBYTJ"_s);
    CheckBox_DYSJ = NamedCheck(Panel1, u"CheckBox_DYSJ"_s, u"打印时间"_s);
    Label14 = Named<QLabel>(u"Label14"_s, u"至"_s, Panel1);
    Edt_DYKSRQ = DateEdit(Panel1, u"Edt_DYKSRQ"_s);
    Edt_DYJSRQ = DateEdit(Panel1, u"Edt_DYJSRQ"_s);
    // The default times span a whole day, from 00:00:00 to 23:59:59, so choosing only the dates
    // covers both end days completely.
    Edt_DYKSSJ = Named<QTimeEdit>(u"Edt_DYKSSJ"_s, QTime(0, 0), Panel1);
    Edt_DYKSSJ->setDisplayFormat(u"HH:mm:ss"_s);
    Edt_DYJSSJ = Named<QTimeEdit>(u"Edt_DYJSSJ"_s, QTime(23, 59, 59), Panel1);
    Edt_DYJSSJ->setDisplayFormat(u"HH:mm:ss"_s);
    // The states on one line, the print time range on the next: on one line they made the page wider than a
    // 1024 screen leaves it.
    auto* filters = new QVBoxLayout(Panel1);
    filters->setContentsMargins(0, 0, 0, 0);
    auto* states = new QHBoxLayout;
    AddCaptioned(states, Panel1, {{u"状态"_s, cxcbQLZT}, {u"打印状态"_s, cxcb_DYZT}, {u"摆药条件"_s, cbbBYTJ}});
    states->addStretch();
    auto* printed = new QHBoxLayout;
    for (QWidget* w :
        std::initializer_list<QWidget*> {CheckBox_DYSJ, Edt_DYKSRQ, Edt_DYKSSJ, Label14, Edt_DYJSRQ, Edt_DYJSSJ})
        printed->addWidget(w);
    printed->addStretch();
    filters->addLayout(states);
    filters->addLayout(printed);
}

// Sets up the visible list of return lines and two hidden grids that serve as print layouts:
// DBGrid1 for print format 2 and DBGrid2 for print format 3.
void TfrmYF_BQTYKD::BuildQueryGrids()
{
    DBGridEhTYCX = NewCachedGrid(TS_TYCX, QueryTYCX, u"QueryTYCX"_s, u"DBGridEhTYCX"_s);
    DBGridEhTYCX->SetEditable(true);
    // The check box stores the text "1" or "0". MarkAllLines writes the same values, and
    // RemakeSheets and the colour rule compare with "1".
    DBGridEhTYCX->AddColumn(u"colFLAG00"_s, u"FLAG00"_s, u"打印"_s, 40)->SetCheckBox(u"1"_s, u"0"_s);
    // Each entry holds field, caption and width. The width is text because the array has one
    // element type, and it is converted when the column is added, so "120" becomes 120.
    const QList<std::array<QString, 3>> listColumns {{u"PXXH00"_s, u"序号"_s, u"40"_s},
        {u"YZID00"_s, u"医嘱号"_s, u"60"_s}, {u"KSMC00"_s, u"申请科室"_s, u"80"_s},
        {u"BRXM00"_s, u"病人姓名"_s, u"60"_s}, {u"CLBZMC"_s, u"长短嘱"_s, u"50"_s}, {u"CH0000"_s, u"床号"_s, u"40"_s},
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s}, {u"BYTJMC"_s, u"摆药条件"_s, u"80"_s},
        {u"YPGG00"_s, u"规格"_s, u"80"_s}, {u"LSDJ00"_s, u"单价"_s, u"50"_s}, {u"YPZSL0"_s, u"数量"_s, u"50"_s},
        {u"JCZSL0"_s, u"记账"_s, u"50"_s}, {u"QLDW00"_s, u"单位"_s, u"40"_s}, {u"YPJE00"_s, u"金额"_s, u"60"_s},
        {u"ZFJE00"_s, u"自付"_s, u"60"_s}, {u"PSPC00"_s, u"批次"_s, u"60"_s}, {u"YYRQ00"_s, u"用药日期"_s, u"70"_s},
        {u"QLZT00"_s, u"状态"_s, u"60"_s}, {u"DYZT00"_s, u"打印状态"_s, u"70"_s}, {u"KDR000"_s, u"开单人"_s, u"60"_s},
        {u"KDRQSJ"_s, u"开单时间"_s, u"120"_s}, {u"TYR000"_s, u"退药人"_s, u"60"_s},
        {u"TYRQSJ"_s, u"退药时间"_s, u"120"_s}, {u"TFR000"_s, u"退费人"_s, u"60"_s},
        {u"TFRQSJ"_s, u"退费时间"_s, u"120"_s}, {u"CKDH00"_s, u"退药单号"_s, u"100"_s},
        {u"YFMC00"_s, u"执行科室"_s, u"80"_s}, {u"DYRQSJ"_s, u"打印时间"_s, u"120"_s},
        {u"TYYY00"_s, u"备注"_s, u"100"_s}};
    for (const auto& col : listColumns)
        DBGridEhTYCX->AddColumn(u"col"_s + col[0], col[0], col[1], col[2].toInt());
    TGridColumn* state = DBGridEhTYCX->Columns().value(DBGridEhTYCX->ColumnIndexOfField(u"QLZT00"_s));
    // PickList and KeyList are matched by position: a stored "5" is shown as 已退药. Keep both lists
    // the same length and in the same order.
    state->PickList = {u"未记账"_s, u"已记账"_s, u"已发药"_s, u"作废"_s, u"已领药"_s, u"已退药"_s, u"已退费"_s};
    state->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    DBGridEhTYCX->ColumnsChanged();
    // Only the mark can be changed by hand; the remaining columns show what the query returned.
    for (TGridColumn* column : DBGridEhTYCX->Columns())
        column->ReadOnly = column->FieldName() != u"FLAG00"_s;
    // Marked lines are drawn cyan.
    DBGridEhTYCX->AddRowColorRule([this](Query&, int record) -> std::optional<quint32> {
        // Reads the flag of the record being drawn by its number, so painting does not move the
        // current record. The colour is in blue-green-red order: 0xFFFF00 is blue FF, green FF,
        // red 00. An unmarked row returns no colour and keeps its normal look.
        if (QueryTYCX->AsStringAt(record, QueryTYCX->FieldIndex(u"FLAG00"_s)) == u"1"_s)
            return 0xFFFF00u;
        return std::nullopt;
    });

    QueryTYCX_PRINT = NamedQuery(this, u"QueryTYCX_PRINT"_s);
    DBGrid1 = new TDBGridEh(TS_TYCX, u"DBGrid1"_s);
    DBGrid1->SetDataSet(QueryTYCX_PRINT);
    for (const auto& col : QList<std::array<QString, 2>> {{u"YYRQ00"_s, u"用药时间"_s}, {u"BQBMMC"_s, u"病区"_s},
             {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"病人"_s}, {u"KDRQSJ"_s, u"开单时间"_s}, {u"YPMC00"_s, u"药名"_s},
             {u"YPGG00"_s, u"规格"_s}, {u"YPZSL0"_s, u"数量"_s}, {u"QLDW00"_s, u"单位"_s}, {u"LSDJ00"_s, u"单价"_s},
             {u"YPJE00"_s, u"费用"_s}, {u"CKDH00"_s, u"退药单号"_s}})
        DBGrid1->AddColumn(u"col"_s + col[0], col[0], col[1], 70);
    DBGrid1->ColumnsChanged();
    // Stays hidden: RemakeSheets hands the grid to PrintGridChecked, which takes the columns and
    // captions from it. Hidden widgets take no room in the layout they are added to below.
    DBGrid1->setVisible(false);
    QueryTYCX_PRINT_XMLH = NamedQuery(this, u"QueryTYCX_PRINT_XMLH"_s);
    DBGrid2 = new TDBGridEh(TS_TYCX, u"DBGrid2"_s);
    DBGrid2->SetDataSet(QueryTYCX_PRINT_XMLH);
    for (const auto& col : QList<std::array<QString, 2>> {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
             {u"YPZSL0"_s, u"数量"_s}, {u"YPDW00"_s, u"单位"_s}, {u"LSDJ00"_s, u"单价"_s}, {u"YPJE00"_s, u"金额"_s}})
        DBGrid2->AddColumn(u"col"_s + col[0], col[0], col[1], 80);
    DBGrid2->ColumnsChanged();
    DBGrid2->setVisible(false);

    auto* queryBar = new QHBoxLayout;
    queryBar->addWidget(cxTextEditYF);
    AddCaptioned(queryBar, TS_TYCX, {{u"从"_s, KSCXRQ}, {u"到"_s, JSCXRQ}});
    for (QWidget* w : std::initializer_list<QWidget*> {cxRadioKDSJ, cxRadioTYSJ, cxRadioTFSJ})
        queryBar->addWidget(w);
    queryBar->addStretch();
    // The buttons on a line of their own: on one line with the range they squeezed the dates to "2026-".
    auto* buttonBar = new QHBoxLayout;
    for (QWidget* w :
        std::initializer_list<QWidget*> {cxButtonSX, btnCX, btnCZ, btnFilter, btnTCW, Label16, chkHZ, chkMX, cxBtnSel})
        buttonBar->addWidget(w);
    buttonBar->addStretch();
    auto* query = new QVBoxLayout(TS_TYCX);
    query->addLayout(queryBar);
    query->addLayout(buttonBar);
    query->addWidget(Panel1);
    query->addWidget(DBGridEhTYCX, 1);
    query->addWidget(DBGrid1);
    query->addWidget(DBGrid2);
}

// Connects the controls to the loaders. Handlers on signals that also fire for changes made by the
// code test filling_ or pageHandlerOn_ first; a handler added for such a signal needs the same
// test.
void TfrmYF_BQTYKD::ConnectSignals()
{
    // The clicked node is not passed on, because the loaders read the selected node from the tree
    // themselves. That lets SelectAfterBuild call the same TreeClick without a click.
    cxtwTYD->OnClick = [this](TTreeNode*) { TreeClick(); };
    connect(cxButtonRefresh, &QPushButton::clicked, this, Guarded([this] { BuildReturnTree(u"0"_s, u"0"_s); }));
    connect(RadioButtonKTBR, &QRadioButton::clicked, this, Guarded([this] { PatientSetChanged(); }));
    connect(RadioButtonSSBR, &QRadioButton::clicked, this, Guarded([this] { PatientSetChanged(); }));
    // The activated signal comes only from a choice by the user, so filling the box in FormCreate
    // does not rebuild the tree and no filling_ test is needed here.
    connect(cbbKS, &QComboBox::activated, this, Guarded([this] {
        if (RadioButtonSSBR->isChecked() && cbbKS->isEnabled())
            BuildReturnTree(u"0"_s, u"0"_s);
    }));
    connect(cxButton1, &QPushButton::clicked, this, Guarded([this] { MoveLines(true, false); }));
    connect(cxButton3, &QPushButton::clicked, this, Guarded([this] { MoveLines(false, false); }));
    // The caption doubles as the state of the button: 全退 moves all candidates down, any other
    // caption moves the whole order back. MoveLines and LoadCandidateLines set the caption, so
    // changing its text means changing it in each of these places.
    connect(cxButton2, &QPushButton::clicked, this,
        Guarded([this] { MoveLines(cxButton2->text() == u"全退(&A)"_s, true); }));
    connect(cxButton4, &QPushButton::clicked, this, Guarded([this] { SaveOrder(); }));
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(DBGridEhKD, &QAbstractItemView::doubleClicked, this, Guarded([this] { MoveLines(true, false); }));
    connect(DBGridEhTYKD, &QAbstractItemView::doubleClicked, this, Guarded([this] { MoveLines(false, false); }));
    connect(cxPageControl1, &QTabWidget::currentChanged, this, Guarded([this] {
        if (pageHandlerOn_)
            PageChanged();
    }));
    cxTextEditYY->installEventFilter(this);
    IEdt_THYY->installEventFilter(this);

    connect(cxButtonSX, &QPushButton::clicked, this, Guarded([this] { LoadReturnLines(); }));
    connect(btnCX, &QPushButton::clicked, this, Guarded([this] { BuildReturnTree(u"4"_s, u"0"_s); }));
    connect(btnCZ, &QPushButton::clicked, this, Guarded([this] { RemakeSheets(); }));
    connect(btnFilter, &QPushButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEhTYCX); }));
    connect(btnTCW, &QPushButton::clicked, this, [this] { CloseForm(); });
    // Here too the caption is the state. It is switched before the marking, and MarkAllLines takes
    // "0" for select and "1" for deselect. LoadReturnLines sets it back to 全选 with each new list.
    connect(cxBtnSel, &QPushButton::clicked, this, Guarded([this] {
        const bool all = cxBtnSel->text() == u"全选(&A)"_s;
        cxBtnSel->setText(all ? u"全弃(&B)"_s : u"全选(&A)"_s);
        MarkAllLines(all ? u"0"_s : u"1"_s);
    }));
    for (QComboBox* box : {cxcbQLZT, cxcb_DYZT, static_cast<QComboBox*>(cbbBYTJ)})
        connect(box, &QComboBox::currentIndexChanged, this, Guarded([this] {
            // currentIndexChanged also fires when the code sets an index. Without this test the
            // presets in FormShow would run the list query several times with half-set filters.
            if (!filling_)
                LoadReturnLines();
        }));
    // The state combos change only by choosing an item.
    cxcbQLZT->installEventFilter(this);
    cxcb_DYZT->installEventFilter(this);
    // The print time fields are usable only while their check box is on. FormShow also disables
    // them itself, because unchecking a box that is already unchecked sends no signal.
    connect(CheckBox_DYSJ, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*> {Edt_DYKSRQ, Edt_DYKSSJ, Edt_DYJSRQ, Edt_DYJSSJ})
            w->setEnabled(on);
    });
    for (QRadioButton* r : {rbBQFL, rbKDKSFL})
        connect(r, &QRadioButton::clicked, this, Guarded([this] {
            // The department choice applies only to the ward classification combined with 科室所有病人,
            // so both radio groups decide whether it is enabled.
            cbbKS->setEnabled(rbBQFL->isChecked() && RadioButtonSSBR->isChecked());
            BuildReturnTree(u"4"_s, u"0"_s);
        }));
}

// Fills the choices that come from the database, after the base class has done its own set-up.
void TfrmYF_BQTYKD::FormCreate()
{
    TWardReturnForm::FormCreate();
    FillWardChoice(cbbKS);

    filling_ = true;
    // Two parallel lists: sets holds the captions, ids the values at the same positions. The fixed
    // entries come first, so index 0 is 全部 with value -1 and index 1 is 普通医嘱 with value 0;
    // FormShow selects by these indexes and RemakeSheets tests these values.
    QStringList sets {u"<全部>"_s, u"普通医嘱"_s}, ids {u"-1"_s, u"0"_s};
    auto q = OpenNewQuery(u"select ID0000,MC0000 from YF_BYTJ00 where SFYX00='Y' and (LB0000='0' or LB0000='1'"
                          " and BYBMBH=:BYBMBH ) order by MC0000 "_sql,
        {{u"BYBMBH"_s, PharmacyDeptNo}});
    for (q->First(); !q->Eof(); q->Next()) {
        sets << q->FieldByName(u"MC0000"_s).AsString().trimmed();
        ids << q->FieldByName(u"ID0000"_s).AsString().trimmed();
    }
    cbbBYTJ->addItems(sets);
    cbbBYTJ->SetValues(ids);
    cbbBYTJ->setCurrentIndex(0);
    filling_ = false;
}

// Presets dates and filters for the configured print format, then opens the page that fits
// FormMode and builds its tree. The presets must come first, because building the tree also loads
// the list with them.
void TfrmYF_BQTYKD::FormShow()
{
    FormMode = ReturnOrderFormMode;
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {cxDateKSRQ, cxDateJSRQ, KSCXRQ, JSCXRQ})
        d->setDate(today);
    PrintFormat = GetSysParam(u"YF_BQTYDYGS"_s, u"1"_s);
    cxTextEditYF->setText(CurDeptName);
    // Holds back the combo handlers until all presets are in place; the one load comes from
    // BuildReturnTree below.
    filling_ = true;
    CheckBox_DYSJ->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*> {Edt_DYKSRQ, Edt_DYKSSJ, Edt_DYJSRQ, Edt_DYJSSJ})
        w->setEnabled(false);
    // Format 4 starts with returned but not yet printed lines of the last days: the start date
    // goes back three days, state index 6 is 已退药 and print state index 1 is 未打印.
    if (PrintFormat == u"4"_s) {
        KSCXRQ->setDate(today.addDays(-3));
        cbbBYTJ->setCurrentIndex(0);
        cxcbQLZT->setCurrentIndex(6);
        cxcb_DYZT->setCurrentIndex(1);
        for (QDateEdit* d : {Edt_DYKSRQ, Edt_DYJSRQ})
            d->setDate(today);
    } else {
        // Index 1 is 普通医嘱, the preset for format 5; other formats handled here start with all
        // condition sets.
        cbbBYTJ->setCurrentIndex(PrintFormat == u"5"_s ? 1 : 0);
        cxcbQLZT->setCurrentIndex(0);
        cxcb_DYZT->setCurrentIndex(0);
        for (QWidget* w :
            std::initializer_list<QWidget*> {CheckBox_DYSJ, Label14, Edt_DYKSRQ, Edt_DYKSSJ, Edt_DYJSRQ, Edt_DYJSSJ})
            w->setVisible(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*> {Label16, chkHZ, chkMX})
        w->setVisible(PrintFormat == u"1"_s || PrintFormat == u"7"_s);
    // Must follow the block above, whose else branch also runs for format 6 and sets both combos
    // to 全部. Format 6 thus shares the state presets of format 4 but keeps today as the start date
    // and has no print time fields.
    if (PrintFormat == u"6"_s) {
        cxcbQLZT->setCurrentIndex(6);
        cxcb_DYZT->setCurrentIndex(1);
    }
    filling_ = false;
    // Switching or hiding a tab can send currentChanged, and PageChanged would then build a tree
    // of its own besides the one built here.
    pageHandlerOn_ = false;
    if (FormMode == u"0"_s) {
        pnlFL->setVisible(false);
        cxPageControl1->setCurrentWidget(TS_TYKD);
        BuildReturnTree(u"0"_s, u"0"_s);
    } else {
        // Without order mode only the query page is left, so the order page's tab and its date
        // range are hidden and the tree starts with kind 4.
        PL_RQ->setVisible(false);
        cxPageControl1->setTabVisible(cxPageControl1->indexOf(TS_TYKD), false);
        cxPageControl1->setCurrentWidget(TS_TYCX);
        BuildReturnTree(u"4"_s, u"0"_s);
    }
    pageHandlerOn_ = true;
    if (FormMode == u"0"_s)
        cxTextEditYY->setFocus();
}

bool TfrmYF_BQTYKD::OrderPage() const
{
    return cxPageControl1->currentWidget() == TS_TYKD;
}

// Builds the tree from two statements, one for the departments and one for their patients, then
// selects a node and so loads the list. The kind carries both the page and the search: 0 to 3
// belong to the order page and 4 upwards to the query page, with 0 and 4 for everybody, 2 and 5
// for a chosen stay, 3 and 6 for the patient of a card. The key is the id that belongs to such a
// search and "0" otherwise.
void TfrmYF_BQTYKD::BuildReturnTree(const QString& kind, const QString& key)
{
    // The page is taken from the kind, not from the visible tab. Kind 2 uses the dates of the
    // order page, kind 5 those of the query page.
    const bool order = kind.toInt() < 4;
    QVariantMap params;
    const Sql patientCondition = ReturnTreeValues(
        kind, key, order ? cxDateKSRQ->date() : KSCXRQ->date(), order ? cxDateJSRQ->date() : JSCXRQ->date(), params);
    const bool byWard = rbBQFL->isChecked();
    // 科室所有病人 lists the patients of the chosen ward whether or not they have returnable lines, so
    // it needs neither the candidate view nor the date range. A search by stay or card has another
    // kind and goes past this branch.
    if (kind == u"0"_s && RadioButtonSSBR->isChecked()) {
        FillReturnTree(cxtwTYD, {}, WholeWardTreeSql(cbbKS->CurrentValue()), u"XM0000"_s, u"RYCWH0"_s, false);
        SelectAfterBuild(false);
        return;
    }

    Sql deptSql, patientSql;
    if (kind.toInt() < 4) {
        // The candidate view holds what a line may still give back.
        deptSql = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 B where  BMXZ00='9'  and Exists (select 1 "
                  "FROM VW_YF_BQTYKD A,ZY_BRXXB0 C  WHERE  A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 "
                  " AND A.ZYID00=C.ZYID00 and A.FYRQ00>=:KSRQ00 and A.FYRQ00<=:JSRQ00 "_sql
            + patientCondition + u" ) order by PXXH00,BMBH00 "_sql;
        patientSql = u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 FROM VW_YF_BQTYKD A,ZY_BRXXB0 C  "
                     "WHERE  A.YFBMBH=:YFBMBH AND A.ZYID00=C.ZYID00 "_sql
            + kLinesOfWard + u" and A.FYRQ00>=:KSRQ00 and A.FYRQ00<=:JSRQ00 "_sql + patientCondition
            + u" ORDER BY A.CH0000 "_sql;
    } else {
        // Condition shared by the department and the patient statement, so that both look at the
        // same return lines (cxbz00 '-'). It leaves out a line whose CXPCID points to a line still
        // in state 1. The radio buttons choose the date column: FYRQ00 for the return time, JZRQ00
        // for the refund time, SRRQ00 for the order time.
        const Sql listed = u" and a.zyid00=c.zyid00 and a.cxbz00='-' "
                           " and not exists (select 1 from YF_YZYPSQ d where d.YPQLPC = a.CXPCID and a.CXPCID is "
                           "not null and d.QLZT00='1') "
                           ""_sql
            + (cxRadioTYSJ->isChecked()        ? u" and a.FYRQ00>=:KSRQ00 and a.FYRQ00<=:JSRQ00 "_sql
                    : cxRadioTFSJ->isChecked() ? u" and a.JZRQ00>=:KSRQ00 and a.JZRQ00<=:JSRQ00 "_sql
                                               : u" and a.SRRQ00>=:KSRQ00 and a.SRRQ00<=:JSRQ00 "_sql)
            + (FormMode == u"0"_s ? u" and a.CXJPID=0 "_sql : Sql()) + patientCondition;
        deptSql = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 B where "_sql + (byWard ? u" BMXZ00='9' "_sql : u" 1 = 1 "_sql)
            + u" and Exists (select 1 from yf_yzypsq a,zy_brxxb0 c where a.YFBMBH=:YFBMBH "_sql
            + (byWard ? u" AND A.BQBMBH=B.BMBH00  "_sql : u" AND A.DQKS00=B.BMBH00  "_sql) + listed
            + (PrintFormat == u"5"_s ? u" and a.QLZT00='5' "_sql : Sql()) + u" ) order by PXXH00,BMBH00 "_sql;
        // The parameter is called BQBMBH in both classifications, though it is compared with
        // DQKS00 when classifying by ordering department. The filling code can then bind one name
        // for either statement.
        patientSql = u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 from yf_yzypsq a,zy_brxxb0 c "
                     "where A.YFBMBH=:YFBMBH "_sql
            + (byWard ? u" AND a.BQBMBH=:BQBMBH "_sql : u" AND a.DQKS00=:BQBMBH "_sql) + listed
            + u" order by A.CH0000 "_sql;
    }
    FillReturnTree(cxtwTYD, {}, {deptSql, params, patientSql, params}, u"BRXM00"_s, u"CH0000"_s, true);
    SelectAfterBuild(false);
}

// Chooses the node shown after a build. With patientFirst the third node is taken if there is one;
// otherwise the second, or the first when the tree has nothing below it. An empty tree gives a
// null node.
void TfrmYF_BQTYKD::SelectAfterBuild(bool patientFirst)
{
    const QList<TTreeNode*> nodes = cxtwTYD->Nodes();
    TTreeNode* chosen = nodes.value(0);
    if (patientFirst && nodes.size() > 2)
        chosen = nodes[2];
    else if (nodes.size() > 1)
        chosen = nodes[1];
    // Opens the parent so that a selected node below a closed branch can be seen.
    if (chosen && chosen->Parent())
        chosen->Parent()->setExpanded(true);
    cxtwTYD->SetSelected(chosen);
    // Loads the list directly, so the result does not depend on whether a selection made by the
    // code raises OnClick.
    TreeClick();
}

void TfrmYF_BQTYKD::TreeClick()
{
    if (OrderPage())
        LoadCandidateLines();
    else
        LoadReturnLines();
}

void TfrmYF_BQTYKD::ClearPatientInfo()
{
    ShowPatientInfo(u"0"_s);
}

// Reads what the selected node may still return and starts an empty order. Rebuilding the tree or
// clicking another node also comes through here, so lines moved down but not saved are dropped.
void TfrmYF_BQTYKD::LoadCandidateLines()
{
    QString start, end;
    ReturnDateRange(cxDateKSRQ->date(), cxDateJSRQ->date(), start, end);
    CurrentNode = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(CurrentNode.StayId);
    // Numbers the rows by sheet, use date and order, and the final ORDER BY sorts by that number,
    // so the sequence shown always runs 1, 2, 3 from the top.
    const Sql head
        = u"select cast(row_number() over (order by a.TQDJH0,a.YYRQ00,a.YZID00,a.YZMXID,a.YPQLPC) as numeric)"
          " PXXH00,a.* from VW_YF_BQTYKD a where "_sql;
    // The node's department number is compared with the ward or the ordering department, depending
    // on the classification; the parameter keeps one name for both.
    const Sql ward = rbBQFL->isChecked() ? u" and BQBMBH=:BQBMBH "_sql : u" and DQKS00=:BQBMBH "_sql;
    const Sql dates = u" and a.FYRQ00>=:KSRQ00 and a.FYRQ00<=:JSRQ00 order by PXXH00"_sql;
    QVariantMap params;
    Sql sql;
    // Level 1 is the top node, which stands for no department. 1=2 opens the query with its
    // columns but without rows, so the grid stays usable, and no parameters are bound.
    if (CurrentNode.Level == u"1"_s) {
        sql = head + u"1=2 "_sql;
    } else {
        params = {
            {u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, CurrentNode.DeptNo}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}};
        sql = head + u"1=1 and a.YFBMBH=:YFBMBH "_sql + ward;
        // Level 3 is a patient and narrows the department's lines to one stay; a department node
        // shows the lines of all its patients.
        if (CurrentNode.Level == u"3"_s) {
            sql = sql + u" and ZYID00=:ZYID00 "_sql;
            params[u"ZYID00"_s] = CurrentNode.StayId;
        }
        sql = sql + dates;
    }
    OpenAgain(QueryKD, sql, params);
    // Loading candidates always discards the order; its rows are this connection's own.
    TWardReturnDraft().Clear();
    QueryTYKD->Close();
    QueryTYKD->SetSQL(u"select * from VW_YF_TYKDLS order by PXXH00"_sql);
    QueryTYKD->Open();
    cxButton2->setText(u"全退(&A)"_s);
}

// Moves one line or all lines into the order (down) or back to the candidates. The candidates are
// changed only in the cached rows, the order in the database through TWardReturnDraft, and
// QueryTYKD is reopened at the end to show the result. The line key YPQLPC ties the two sides
// together.
void TfrmYF_BQTYKD::MoveLines(bool down, bool all)
{
    if (down) {
        if (!QueryKD->Active() || QueryKD->IsEmpty())
            return;
        QStringList ids;
        if (all) {
            for (int r = 0; r < QueryKD->RecordCount(); ++r)
                ids << QueryKD->AsStringAt(r, QueryKD->FieldIndex(u"YPQLPC"_s));
        } else {
            ids << QueryKD->FieldByName(u"YPQLPC"_s).AsString();
        }
        TWardReturnDraft().Add(ids);
        if (all) {
            // Replacing the query with one that returns no rows empties the candidate grid in one
            // step. The query stays active, so lines can be appended when they move back.
            QueryKD->Close();
            QueryKD->SetSQL(u"select cast(0 as numeric) PXXH00,A.* from VW_YF_BQTYKD A where 1=2 "_sql);
            QueryKD->Open();
            cxButton2->setText(u"全不退(&B)"_s);
        } else {
            QueryKD->Delete(); // from the cached rows only
        }
    } else {
        if (!QueryTYKD->Active() || QueryTYKD->IsEmpty())
            return;
        // The fields that both queries share and that a returned row needs. BCCXSL is absent
        // because candidates have no order quantity, and PXXH00 because it is the order's own
        // numbering. YPQLPC must stay in the list: without it the row could not be moved down
        // again.
        const QStringList copied {u"BRXM00"_s, u"TQDJH0"_s, u"FYRQSJ"_s, u"YPMC00"_s, u"YPGG00"_s, u"QLDW00"_s,
            u"YPZSL0"_s, u"ZCXSL0"_s, u"LSDJ00"_s, u"YPJE00"_s, u"ZFJE00"_s, u"YYRQ00"_s, u"PCMC00"_s, u"CSL000"_s,
            u"YZID00"_s, u"KSMC00"_s, u"YFBMMC"_s, u"YPKM00"_s, u"YPYFMC"_s, u"CKDH00"_s, u"BZ0000"_s, u"YPQLPC"_s,
            u"YZNR01"_s, u"CLBZMC"_s};
        QList<int> records;
        if (all)
            for (int r = 0; r < QueryTYKD->RecordCount(); ++r)
                records << r;
        else
            records << QueryTYKD->RecNo() - 1;
        if (!QueryKD->Active()) {
            QueryKD->SetSQL(u"select cast(0 as numeric) PXXH00,A.* from VW_YF_BQTYKD A where 1=2 "_sql);
            QueryKD->Open();
        }
        QStringList ids;
        for (int r : records) {
            QueryKD->Append();
            for (const QString& f : copied)
                QueryKD->FieldByName(f).SetValue(QueryTYKD->ValueAt(r, QueryTYKD->FieldIndex(f)));
            QueryKD->Post();
            ids << QueryTYKD->AsStringAt(r, QueryTYKD->FieldIndex(u"YPQLPC"_s));
        }
        // Removed from the draft only after the rows have been copied, and in one call for all of
        // them. The order is read again below, so its old rows remain readable during the loop.
        TWardReturnDraft().Remove(ids);
        if (all)
            cxButton2->setText(u"全退(&A)"_s);
    }
    QueryTYKD->Close();
    QueryTYKD->SetSQL(u"select * from VW_YF_TYKDLS order by PXXH00"_sql);
    QueryTYKD->Open();
}

// Opens the reason lookup in place of the plain edit. The single blank written here counts as
// empty in ReasonLookupLeft, so leaving without typing or choosing keeps the reason already
// entered.
void TfrmYF_BQTYKD::ShowReasonLookup()
{
    IEdt_THYY->setGeometry(cxTextEditYY->geometry());
    IEdt_THYY->setVisible(true);
    IEdt_THYY->raise();
    IEdt_THYY->setText(u" "_s);
    IEdt_THYY->setFocus();
}

void TfrmYF_BQTYKD::ReasonLookupLeft()
{
    const QString chosen = IEdt_THYY->ResultValues.value(0).trimmed();
    // A result is taken only if something was chosen and the text has not been blanked since.
    // Otherwise the focus goes back to the reason field, whose text is unchanged.
    if (!IEdt_THYY->ResultValues.isEmpty() && !IEdt_THYY->text().trimmed().isEmpty())
        cxTextEditYY->setText(chosen);
    else
        cxTextEditYY->setFocus();
    IEdt_THYY->clear();
    IEdt_THYY->setVisible(false);
    // Cleared for the next opening; an old result would otherwise pass for a new choice as soon as
    // some text is typed.
    IEdt_THYY->ResultValues.clear();
}

bool TfrmYF_BQTYKD::eventFilter(QObject* watched, QEvent* event)
{
    // The blank key opens the lookup and is swallowed, so it never becomes part of the reason
    // text.
    if (watched == cxTextEditYY && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        RunGuarded([this] { ShowReasonLookup(); });
        return true;
    }
    // Handled only while the lookup is visible, so focus events of the hidden field leave the
    // reason alone. The event still goes on to the base class, and with it to the field's own
    // handling.
    if (watched == IEdt_THYY && event->type() == QEvent::FocusOut && IEdt_THYY->isVisible())
        RunGuarded([this] { ReasonLookupLeft(); });
    if ((watched == cxcbQLZT || watched == cxcb_DYZT) && event->type() == QEvent::KeyPress)
        return true;
    return TWardReturnForm::eventFilter(watched, event);
}

// Shows one chosen stay in the tree. BuildReturnTree has already selected the department by its
// own call; the second selection moves on to the patient node if there is one.
void TfrmYF_BQTYKD::ChooseInpatient()
{
    const QString id = ChooseStay();
    BuildReturnTree(OrderPage() ? u"2"_s : u"5"_s, id);
    SelectAfterBuild(true);
}

// Shows the patient of the card that was read. The controls that would replace this tree are
// disabled until ClearSearch enables them again; without a patient nothing changes.
void TfrmYF_BQTYKD::ReadCard()
{
    const QString patient = ReadCardPatient();
    if (patient.isEmpty())
        return;
    if (OrderPage())
        Panel5->setEnabled(false);
    btnZYBR->setEnabled(false);
    cxButtonRefresh->setEnabled(false);
    BuildReturnTree(OrderPage() ? u"3"_s : u"6"_s, patient);
}

void TfrmYF_BQTYKD::ClearSearch()
{
    Panel5->setEnabled(true);
    btnZYBR->setEnabled(true);
    cxButtonRefresh->setEnabled(true);
    BuildReturnTree(OrderPage() ? u"0"_s : u"4"_s, u"0"_s);
}

// Rebuilds the tree for the other set of patients. With 科室所有病人 this happens only if the ward
// choice is available, because that tree is built from its value.
void TfrmYF_BQTYKD::PatientSetChanged()
{
    cbbKS->setEnabled(RadioButtonSSBR->isChecked() && rbBQFL->isChecked());
    if (RadioButtonKTBR->isChecked() || cbbKS->isEnabled())
        BuildReturnTree(u"0"_s, u"0"_s);
}

// Runs when the user changes the tab. It enables the controls of the page now visible and builds
// the tree anew, since the two pages take their departments from different sources and dates.
void TfrmYF_BQTYKD::PageChanged()
{
    btnZYBR->setEnabled(true);
    const bool order = OrderPage();
    for (QWidget* w :
        {static_cast<QWidget*>(cxDateKSRQ), static_cast<QWidget*>(cxDateJSRQ), static_cast<QWidget*>(cxButtonRefresh),
            static_cast<QWidget*>(RadioButtonKTBR), static_cast<QWidget*>(RadioButtonSSBR)})
        w->setEnabled(order);
    cxBtnSel->setEnabled(!order);
    cbbKS->setEnabled(order && RadioButtonSSBR->isChecked());
    BuildReturnTree(order ? u"0"_s : u"4"_s, u"0"_s);
}

// Checks the draft and saves it as a return order. Each early exit leaves the draft as it is, so
// the user can correct it and save again.
void TfrmYF_BQTYKD::SaveOrder()
{
    if (!QueryTYKD->Active() || QueryTYKD->IsEmpty())
        return;
    // A quantity still being typed is not yet part of the record. Posting it first makes the loop
    // below read the new value.
    if (QueryTYKD->GetState() != Query::State::Browse)
        QueryTYKD->Post();
    const std::optional<QString> reason = GivenReason(cxTextEditYY);
    if (!reason)
        return;
    QList<TReturnOrderLine> lines;
    const auto at = [this](int r, const char* field) {
        return QueryTYKD->ValueAt(r, QueryTYKD->FieldIndex(QString::fromLatin1(field)));
    };
    for (int r = 0; r < QueryTYKD->RecordCount(); ++r) {
        TReturnOrderLine line;
        line.RowNo = at(r, "PXXH00").toString();
        line.LineId = at(r, "YPQLPC").toLongLong();
        line.Total = at(r, "YPZSL0").toDouble();
        line.Returned = at(r, "ZCXSL0").toDouble();
        const QVariant quantity = at(r, "BCCXSL");
        bool number = false;
        const double value = quantity.toString().trimmed().toDouble(&number);
        // The quantity is set only from a readable number: "2.5 " gives 2.5, while null or other
        // text leaves the field at its default. ReturnQuantityProblem then judges all lines
        // together before anything is saved.
        if (!quantity.isNull() && number)
            line.Quantity = value;
        lines << line;
    }
    if (const QString problem = ReturnQuantityProblem(lines); !problem.isEmpty()) {
        ShowTip(problem);
        DBGridEhTYKD->setFocus();
        return;
    }
    try {
        TWardReturnOrder().Save(lines, *reason);
    } catch (const DbError& e) {
        if (IsConnectionLost(e)) {
            ShowConnectionLost(e);
            return;
        }
        ShowErrorWithDetail(u"错误"_s, e.Message(), e.ErrorDetail());
        return; // the order stays on the screen
    }
    ShowTip(u"开单成功！"_s);
    // Reads the candidates again after the save and clears the draft, so the same lines cannot be
    // saved a second time from the screen.
    LoadCandidateLines();
}

// Brings CurrentNode and the patient display in line with the tree and lifts the grid filter.
// LoadReturnLines depends on it for the node values it copies into its filter.
void TfrmYF_BQTYKD::RefreshForPrint()
{
    CurrentNode = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(CurrentNode.StayId);
    ClearGridEhFilter(DBGridEhTYCX);
}

void TfrmYF_BQTYKD::LoadReturnLines()
{
    // A tree without a department (nothing under its date kind) leaves the pharmacy's node, whose list is empty:
    // the lines of the query before would stand under a tree that no longer holds them.
    TReturnQueryFilter f;
    ReturnDateRange(KSCXRQ->date(), JSCXRQ->date(), f.Start, f.End);
    // Drops the work list too: a later remake counts only what it prints.
    SelectedKeys.clear();
    cxBtnSel->setText(u"全选(&A)"_s);
    // Has to run while the old list is still open: it takes off the marks and clears WorkListId,
    // which belongs to those rows. Setting the caption alone would leave both behind.
    MarkAllLines(u"1"_s);
    RefreshForPrint();
    f.OrderMode = FormMode == u"0"_s;
    f.PrintFormat = PrintFormat;
    f.State = cxcbQLZT->currentIndex();
    f.PrintState = cxcb_DYZT->currentIndex();
    f.ConditionSet = cbbBYTJ->CurrentValue();
    // These values come from CurrentNode, so they may be read only after RefreshForPrint has
    // refreshed it; before that they would describe the previous node.
    f.Level = CurrentNode.Level;
    f.DeptNo = CurrentNode.DeptNo;
    f.StayId = CurrentNode.StayId;
    f.Bed = CurrentNode.Bed;
    f.ByWard = rbBQFL->isChecked();
    // Follows the three radio buttons: 0 for the order time, 1 for the return time, 2 for the
    // refund time.
    f.DateKind = cxRadioTYSJ->isChecked() ? 1 : cxRadioTFSJ->isChecked() ? 2 : 0;
    f.PrintTime = CheckBox_DYSJ->isChecked();
    f.PrintStartDay = Edt_DYKSRQ->date().toString(u"yyyyMMdd"_s);
    f.PrintEndDay = Edt_DYJSRQ->date().toString(u"yyyyMMdd"_s);
    // Day and time are joined without a blank: 15 March 2026 at 00:00:00 becomes
    // "2026031500:00:00". The fixed widths make comparison as text agree with the order in time.
    f.PrintStart = f.PrintStartDay + Edt_DYKSSJ->time().toString(u"HH:mm:ss"_s);
    f.PrintEnd = f.PrintEndDay + Edt_DYJSSJ->time().toString(u"HH:mm:ss"_s);
    QVariantMap params;
    const Sql sql = TWardReturnQuery::ListSql(f, params);
    OpenAgain(QueryTYCX, sql, params);
}

// Selects all lines for "0" and deselects them for another flag. The system parameter
// YF_QXSFLSBCLFS decides how: normally each row gets its FLAG00 mark, with "Y" the rows are
// selected in the grid and their keys are put into a work list.
void TfrmYF_BQTYKD::MarkAllLines(const QString& flag)
{
    // Deselecting drops the work list even when no query is open, so this stands before the check
    // for an active query.
    if (flag != u"0"_s)
        WorkListId.clear();
    if (!QueryTYCX->Active())
        return;
    if (GetSysParam(u"YF_QXSFLSBCLFS"_s, u"N"_s) != u"Y"_s) {
        const int at = QueryTYCX->RecNo();
        QueryTYCX->DisableControls();
        for (QueryTYCX->First(); !QueryTYCX->Eof(); QueryTYCX->Next()) {
            QueryTYCX->Edit();
            // The written mark is the opposite of the argument: flag "0" writes "1", flag "1"
            // writes "0".
            QueryTYCX->FieldByName(u"FLAG00"_s).SetAsString(flag == u"0"_s ? u"1"_s : u"0"_s);
            QueryTYCX->Post();
        }
        // The loop ends behind the last row; going back to the remembered record keeps the user's
        // place. An empty list has no place to return to.
        if (at > 0)
            QueryTYCX->SetRecNo(at);
        QueryTYCX->EnableControls();
        return;
    }
    SelectedKeys.clear();
    if (flag != u"0"_s) {
        QueryTYCX->SelectedRows().clear();
        DBGridEhTYCX->viewport()->update();
        return;
    }
    DBGridEhTYCX->setFocus();
    QStringList ids;
    QList<Query::Bookmark>& selected = QueryTYCX->SelectedRows();
    selected.clear();
    const int at = QueryTYCX->RecNo();
    for (QueryTYCX->First(); !QueryTYCX->Eof(); QueryTYCX->Next()) {
        selected << QueryTYCX->GetBookmark();
        ids << QueryTYCX->FieldByName(u"YPQLPC"_s).AsString();
    }
    if (at > 0)
        QueryTYCX->SetRecNo(at);
    DBGridEhTYCX->viewport()->update();
    try {
        // SelectedKeys is filled only once the work list exists. If making it fails, the keys stay
        // empty and RemakeSheets finds nothing to print. A lost connection is passed on to the
        // caller instead of being shown here.
        WorkListId = TWardReturnQuery().MakeWorkList(ids);
        SelectedKeys = ids.join(u',');
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowError(u"执行语句错误！错误信息"_s + e.Message());
    }
}

void TfrmYF_BQTYKD::LoadPrintLines(const QString& ids)
{
    RefreshForPrint();
    ReopenQuery(QueryTYCX_PRINT, TWardReturnQuery::PrintLinesSql(), {{u"IDS"_s, ids}});
}

void TfrmYF_BQTYKD::LoadPrintSummary(const QString& ids)
{
    RefreshForPrint();
    ReopenQuery(QueryTYCX_PRINT_XMLH, TWardReturnQuery::PrintSummarySql(), {{u"IDS"_s, ids}});
}

// Prints the marked lines, or the whole list if everything was selected through the work list,
// counts the print and reloads the list. Which sheets come out depends on the print format.
void TfrmYF_BQTYKD::RemakeSheets()
{
    if (!QueryTYCX->Active() || QueryTYCX->IsEmpty())
        return;
    QStringList marked;
    for (int r = 0; r < QueryTYCX->RecordCount(); ++r)
        if (QueryTYCX->AsStringAt(r, QueryTYCX->FieldIndex(u"FLAG00"_s)) == u"1"_s)
            marked << QueryTYCX->AsStringAt(r, QueryTYCX->FieldIndex(u"YPQLPC"_s));
    QString ids = marked.join(u',');
    int count = int(marked.size());
    // Marks on single rows take precedence: resetting the caption keeps the branch for the whole
    // list from replacing them.
    if (count > 0)
        cxBtnSel->setText(u"全选(&A)"_s);
    const bool multiSelect = GetSysParam(u"YF_QXSFLSBCLFS"_s, u"N"_s) == u"Y"_s;
    bool overWorkList = false;
    if (cxBtnSel->text() == u"全弃(&B)"_s) {
        MarkAllLines(u"0"_s);
        // MarkAllLines has just made a fresh work list from the rows now shown, so the keys match
        // the list on the screen. The count serves only as a yes or no from here on.
        ids = SelectedKeys;
        // Without a work list there is nothing to print: the marks were cleared by hand.
        count = ids.isEmpty() ? 0 : 1;
        overWorkList = multiSelect && !WorkListId.isEmpty();
    }
    if (count == 0) {
        ShowTip(u"请选择退药单据！"_s);
        return;
    }
    if (multiSelect)
        SelectedKeys = ids;
    // A work list counts only when it holds the lines printed now.
    if (!overWorkList)
        WorkListId.clear();
    TWardReturnQuery().CountPrints(ids.split(u','), WorkListId);

    QString from, to;
    ReturnDateRange(KSCXRQ->date(), JSCXRQ->date(), from, to);
    // The format is read again here to choose the sheets, whereas the reload at the end goes by
    // PrintFormat, which FormShow has read.
    const QString format = GetSysParam(u"YF_BQTYDYGS"_s, u"1"_s);
    const QString footer = u"审核人:_________    制表人: "_s + CurOperatorName + u"   制表时间:"_s
        + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const QString period
        = KSCXRQ->date().toString(u"yyyy-MM-dd"_s) + u" 至 "_s + JSCXRQ->date().toString(u"yyyy-MM-dd"_s);
    if (format == u"1"_s || format == u"7"_s) {
        if (chkHZ->isChecked())
            PrintWardReturnSummaryReport(ids, PrintMode, u"1"_s, WorkListId);
        if (chkMX->isChecked())
            PrintWardReturnDetailReport(ids, PrintMode, u"1"_s, from, to, CurOperatorName);
    } else if (format == u"2"_s) {
        LoadPrintLines(ids);
        PrintGridChecked(DBGrid1, PrintHospitalName + windowTitle(), u"统计时间:"_s + period, {}, footer);
    } else if (format == u"3"_s) {
        LoadPrintSummary(ids);
        // The ward name in the heading is taken from the first row of the summary query, so
        // LoadPrintSummary has to run before this call.
        PrintGridChecked(DBGrid2, CurHospitalName + u"药品退药单"_s,
            u"药房:"_s + CurDeptName + u"   病区："_s + QueryTYCX_PRINT_XMLH->FieldByName(u"BQBMMC"_s).AsString()
                + u"   统计时间:"_s + period,
            {}, footer);
    } else if (format == u"4"_s || format == u"6"_s) {
        // Without a particular condition set only the summary is printed. The values -1 and 0 are
        // the two fixed entries from FormCreate, which were not read from YF_BYTJ00; a set from
        // that table brings its own flags for both sheets.
        QString summary = u"Y"_s, detail = u"N"_s;
        const QString set = cbbBYTJ->CurrentValue();
        if (set != u"-1"_s && set != u"0"_s) {
            auto q = OpenNewQuery(
                u"select DYHZ00,DYMX00,MXDYHZ from YF_BYTJ00 where ID0000=:ID0000"_sql, {{u"ID0000"_s, set}});
            summary = q->FieldByName(u"DYHZ00"_s).AsString();
            detail = q->FieldByName(u"DYMX00"_s).AsString();
        }
        if (summary == u"Y"_s)
            PrintWardReturnSummaryReport(ids, PrintMode, u"1"_s, {});
        if (detail == u"Y"_s)
            PrintWardReturnDetailReport(ids, PrintMode, u"1"_s, {}, {}, {});
    }

    if (PrintFormat == u"5"_s) {
        PL_RQ->setVisible(false);
        cxPageControl1->setTabVisible(cxPageControl1->indexOf(TS_TYKD), false);
        // Keeps the tab change from starting PageChanged, which would build the tree once more.
        // BuildReturnTree ends in TreeClick, so the list is reloaded on this path as well.
        pageHandlerOn_ = false;
        cxPageControl1->setCurrentWidget(TS_TYCX);
        pageHandlerOn_ = true;
        BuildReturnTree(u"4"_s, u"0"_s);
    } else {
        LoadReturnLines();
    }
}
