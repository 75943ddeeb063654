/*
 * Builds the outpatient dispensing window and fills it along three paths: a card read, a row of
 * the waiting list, or a query by charge date. Each path ends in a list from VW_YF_MZCFFY, and a
 * change of its current row brings in the lines, the allergies, the registration and the account.
 * The constructor makes the widgets and queries, FormCreate gives the stored procedure its
 * database, and FormShow applies the settings and may run the first query. Reads made during one
 * user action are shared in act_, which lives as long as the outermost OneAct. Loading a list
 * fires the same row signals as the user does, so handledRowKey_, inDataChange_ and queueLoading_
 * keep a load from being handled twice or from re-entering itself.
 */
#include "UnitYF_MZCFFY.h"

#include "ALed.h"
#include "Components.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "Timer.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "UserMessage.h"
#include "WinColor.h"
#include "WrapLayout.h"
#include "uBYJJKManager.h"
#include "uCAManager.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uNeighbourServices.h"
#include "uOutpatientDispensing.h"
#include "uOutpatientLists.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Settings are compared with this exact capital letter; a lower-case y or a 1 does not count as
// yes where this constant is used.
const QString Yes = u"Y"_s;

// The prescription list's columns: those its grid shows and those the window reads of a row (state,
// patient, department, colours, pre-review, the record viewer's keys). The view works out each column
// asked of it on every row, and a day's dispensed list holds hundreds; the age, the clerk's name and the
// view's other columns are read by no one here.
Sql ListColumns()
{
    // A field that is read from the row or bound to a grid column must stand here, or the result
    // set lacks it. The prefix C means that each query using the list must give the view that
    // alias.
    return u"C.NX, C.TSYS00, C.CFLSH0, C.GHH000, C.BRID00, C.BRXM00, C.BRBLH0, C.YSXM00, C.GHKS00, C.GHKSBM,"
           u" C.ZYTS00, C.ZYDJS0, C.SRRQ00, C.SRSJ00, C.JZRQ00, C.CFZJE0, C.CFZT00, C.CFZTMC, C.SHQK00, C.ZZDMC0,"
           u" C.PSJG00, C.CFDGS0, C.HLYYZT, C.SQSFZT, C.YFBMMC, C.MZZYBZ, C.ZYHGHH, C.ZYGHID, C.KDKSBH, C.PYLBBH,"
           u" C.DJFSMC, C.DYCS00"_sql;
}

// The waiting list's columns: those its grid shows and the patient the window takes from its row. It is
// read at the window's opening, at every tick and every 30 s; the view works out each column asked of it.
Sql QueueColumns()
{
    // BRID00 has no grid column, but qryDFCFDLAfterScroll loads the patient by it. DYCS00 and
    // CFZT00 are what QueueCellColors chooses the text colour from.
    return u"C.CFLSH0, C.BRID00, C.BRXM00, C.XB0000, C.BRNL00, C.SRRQ00, C.SRSJ00, C.BRBLH0, C.BRLXDH, C.CSRQ00,"
           u" C.DYCS00, C.CFZT00"_sql;
}

// The three bytes are equal, so the value is the same grey whether it is read as RGB or as BGR.
constexpr quint32 clSilver = 0xC0C0C0;

} // namespace

// The initialiser does the work: it registers the form class during static initialisation, before
// any code asks for the window.
static const bool registeredMZCFFY = RegisterForm<TfrmYF_MZCFFY>();

// Keeps the reads of one act while it runs; the outermost drops them at its end, so the next act reads
// afresh what a dispensing or another workstation may have changed.
class TfrmYF_MZCFFY::OneAct
{
public:
    explicit OneAct(TfrmYF_MZCFFY& form)
        : form_(form)
    {
        // Acts nest, so this is a count and not a flag. A card read makes it 1 and
        // LoadPatientPrescriptions inside it makes it 2; the inner end brings it back to 1 and the
        // kept reads survive.
        ++form_.act_.depth;
    }
    ~OneAct()
    {
        // At zero the whole structure is replaced by a default one, so the account, the lines, the
        // registration and the allergies are forgotten together. Being in a destructor, this also
        // happens when the act ends by an exception or an early return.
        if (--form_.act_.depth == 0)
            form_.act_ = {};
    }
    // A copy would lower the depth a second time for a single raise, and the kept reads would be
    // dropped in the middle of an outer act.
    OneAct(const OneAct&) = delete;
    OneAct& operator=(const OneAct&) = delete;

private:
    TfrmYF_MZCFFY& form_;
};

TfrmYF_MZCFFY::TfrmYF_MZCFFY(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_MZCFFY"_s);
    setWindowTitle(u"门诊处方发药"_s);

    // The order matters. The grids take the queries made by BuildData, the layout takes the
    // splitter and the waiting list made before it, and Wire connects to widgets, queries and the
    // event forwarder, so it comes last.
    BuildToolbar();
    BuildEntryPanel();
    BuildAmountPanels();
    BuildData();
    BuildGrids();
    BuildWaitingList();
    BuildPatientPanelAndLayout();
    Wire();
}

// The toolbar, its menus and buttons.
void TfrmYF_MZCFFY::BuildToolbar()
{
    ToolBar1 = Named<QFrame>(u"ToolBar1"_s, this);
    TBtnReadCard = NewToolButtonNamed(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    btnElectricCard = NewToolButtonNamed(ToolBar1, u"btnElectricCard"_s, u"电子健康卡"_s);
    TBtRefresh = NewToolButtonNamed(ToolBar1, u"TBtRefresh"_s, u"查询(&R)"_s);
    BuildRunButtons(ToolBar1, TBtnAdd, TbtnAllFY, BtnBack, TBtnPrint);
    btnFilter = NewToolButtonNamed(ToolBar1, u"btnFilter"_s, u"过滤(&F)"_s);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s, u"pmBGCL"_s);
    // The menu is read back from the button, so this has to follow the call that gives the button
    // its menu.
    pmBGCL = btnFilter->menu();
    NSelectColumn = NewMenuItem(pmBGCL, u"NSelectColumn"_s, u"选项"_s);
    btnDY = NewToolButtonNamed(ToolBar1, u"btnDY"_s, u"打印"_s);
    pmCFDY = NewPrescriptionPrintMenu(this, u"pmCFDY"_s, mniDY_MZCF_DY, mniDY_MZCF_YL, N4);
    AttachButtonMenu(btnDY, pmCFDY);
    btnDY->hide();
    ToolButton2 = NewToolButtonNamed(ToolBar1, u"ToolButton2"_s, u"列选择(&O)"_s);
    btnFYSH = NewToolButtonNamed(ToolBar1, u"btnFYSH"_s, u"审核(&S)"_s);
    pmYPCL = NewReviewMenu(this, u"pmYPCL"_s, N1, N2, N3);
    btnFYSH->setMenu(pmYPCL);
    // The button has no action of its own: a click opens the review menu at once.
    btnFYSH->setPopupMode(QToolButton::InstantPopup);
    btnZLXX = NewToolButtonNamed(ToolBar1, u"btnZLXX"_s, u"诊疗记录"_s);
    btnLIS = NewToolButtonNamed(ToolBar1, u"btnLIS"_s, u"LIS"_s);
    btnDZSQD = NewToolButtonNamed(ToolBar1, u"btnDZSQD"_s, u"申请单"_s);
    btnScan = NewToolButtonNamed(ToolBar1, u"btnScan"_s, u"CA扫码"_s);
    // Stays hidden until FormShow finds the CA login switched on, for the whole site or for this
    // pharmacy.
    btnScan->hide();
    TBtnExit = NewToolButtonNamed(ToolBar1, u"TBtnExit"_s, u"退出(&X)"_s);
    // The buttons the settings show make the bar wider than a 1024 screen: it goes on in a second row.
    auto* toolLayout = new TWrapLayout(ToolBar1);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    // The order of this list is the order on the screen; hidden buttons keep their place for when
    // a setting shows them.
    for (QToolButton* b : {TBtnReadCard, btnElectricCard, TBtRefresh, TBtnAdd, TbtnAllFY, BtnBack, TBtnPrint, btnFilter,
             btnDY, ToolButton2, btnFYSH, btnZLXX, btnLIS, btnDZSQD, btnScan, TBtnExit})
        toolLayout->addWidget(b);
}

// Lamps, numbers, staff, dates, switches.
void TfrmYF_MZCFFY::BuildEntryPanel()
{
    PanelFYXX = Named<QFrame>(u"PanelFYXX"_s, this);
    QHBoxLayout* lampRow = BuildLampRow(PanelFYXX, AL, LB);
    for (TALed* lamp : AL) {
        lamp->setToolTip(u"单击发药。"_s);
        lamp->SetBlink(false);
    }
    Label2 = Named<QLabel>(u"Label2"_s, u"挂号号"_s, PanelFYXX);
    Label2->hide();
    // The edit is hidden but still in use: it carries the current registration number.
    // LoadPatientPrescriptions and DS_MZCFDataChange write it, QueryPrescriptionList filters by
    // it, and ReloadAfterSwitch takes a filled one as the sign that a patient is loaded.
    UEdtGHH = new TUserMaskEdit(PanelFYXX, u"UEdtGHH"_s);
    UEdtGHH->hide();
    Label1 = Named<QLabel>(u"Label1"_s, u"处方号"_s, PanelFYXX);
    Label1->hide();
    UEdtCFH = new TUserMaskEdit(PanelFYXX, u"UEdtCFH"_s);
    UEdtCFH->hide();
    LblBLH = Named<QLabel>(u"LblBLH"_s, u"病历号"_s, PanelFYXX);
    LblBLH->hide();
    UEdtBLH = new TUserMaskEdit(PanelFYXX, u"UEdtBLH"_s);
    UEdtBLH->hide();
    Lbl_1 = Named<QLabel>(u"Lbl_1"_s, u"复核人"_s, PanelFYXX);
    IEdt_SHR = new TInputEditBDE(PanelFYXX, u"IEdt_SHR"_s);
    Label11 = Named<QLabel>(u"Label11"_s, u"配药人"_s, PanelFYXX);
    IEdt_pfr = new TInputEditBDE(PanelFYXX, u"IEdt_pfr"_s);
    LookUpPreparers(IEdt_SHR);
    LookUpPreparers(IEdt_pfr);
    LabelCFRQ = Named<QLabel>(u"LabelCFRQ"_s, u"处方日期"_s, PanelFYXX);
    StartDate_KF = NewDayEdit(PanelFYXX, u"StartDate_KF"_s);
    EndDate_KF = NewDayEdit(PanelFYXX, u"EndDate_KF"_s);
    CheBYFY = Named<QCheckBox>(u"CheBYFY"_s, u"已发药  "_s, PanelFYXX);
    CheBSFQY = Named<QCheckBox>(u"CheBSFQY"_s, u"是否抢药"_s, PanelFYXX);
    // Only the starting state; FormShow takes the tick away where the setting does not allow this
    // pharmacy to use it.
    CheBSFQY->setChecked(true);
    Panel_cfts = BuildDaysPanel(PanelFYXX, chk_cfts, edt_cfts);
    CxCbox_PHYX = Named<QComboBox>(u"CxCbox_PHYX"_s, PanelFYXX);
    // FormShow selects by position: index 0 takes no part in the numbering and index 1 is the
    // ordinary queue. A new entry belongs at the end, or that selection shifts.
    CxCbox_PHYX->addItems({u"不参与排号"_s, u"普通排号"_s, u"优先排号"_s});
    auto* entryRow = new QHBoxLayout;
    // The braces mix several widget classes, from which the loop could not deduce one element
    // type; naming the list type converts each to QWidget*.
    for (QWidget* w : std::initializer_list<QWidget*> {Label2, UEdtGHH, Label1, UEdtCFH, LblBLH, UEdtBLH, Lbl_1,
             IEdt_SHR, Label11, IEdt_pfr, LabelCFRQ, StartDate_KF})
        entryRow->addWidget(w);
    entryRow->addWidget(new QLabel(u"~"_s, PanelFYXX));
    for (QWidget* w : std::initializer_list<QWidget*> {EndDate_KF, CheBYFY, CheBSFQY, Panel_cfts, CxCbox_PHYX})
        entryRow->addWidget(w);
    entryRow->addStretch(1);
    auto* entryLayout = new QVBoxLayout(PanelFYXX);
    entryLayout->setContentsMargins(2, 2, 2, 2);
    entryLayout->addLayout(lampRow);
    entryLayout->addLayout(entryRow);
}

// The amounts due and the billing dates.
void TfrmYF_MZCFFY::BuildAmountPanels()
{
    pnlJEInfo = Named<QFrame>(u"pnlJEInfo"_s, this);
    BuildPendingChargesPanel(pnlJEInfo, {ckWJZ, plWJZ, edCFJE00, edYJDJE0, E_CY, edXJYE00});

    PanelJZXX = Named<QFrame>(u"PanelJZXX"_s, this);
    StartDate_JZ = NewDayEdit(PanelJZXX, u"StartDate_JZ"_s);
    EndDate_JZ = NewDayEdit(PanelJZXX, u"EndDate_JZ"_s);
    chk_SXCF = Named<QCheckBox>(u"chk_SXCF"_s, u"隐藏失效处方"_s, PanelJZXX);
    // Ticked from the start, so AppendListClauses narrows the pending lists with
    // PendingListCondition until the user takes the tick away.
    chk_SXCF->setChecked(true);
    auto* jzLayout = new QHBoxLayout(PanelJZXX);
    jzLayout->setContentsMargins(2, 0, 2, 0);
    jzLayout->addWidget(new QLabel(u"记帐日期"_s, PanelJZXX));
    jzLayout->addWidget(StartDate_JZ);
    jzLayout->addWidget(new QLabel(u"~"_s, PanelJZXX));
    jzLayout->addWidget(EndDate_JZ);
    jzLayout->addWidget(chk_SXCF);
    jzLayout->addStretch(1);
}

void TfrmYF_MZCFFY::BuildData()
{
    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    PrepareLineFlagUpdate(updCFMX);
    // The lines are selected from joined tables, so the query is given an update object for
    // writing a changed line flag back. It is prepared first and then attached.
    QueryCFMX->SetUpdateObject(&updCFMX);
    QueryBRZHXX = NewQuery(this, u"QueryBRZHXX"_s);
    QueryShare = NewQuery(this, u"QueryShare"_s);
    QueryMyShare = NewQuery(this, u"QueryMyShare"_s);
    qryMKSCXX = NewQuery(this, u"qryMKSCXX"_s);
    qryDFCFDL = NewCachedQuery(this, u"qryDFCFDL"_s);
    // Only the name is set here; the database follows in FormCreate.
    SProcYWZX.SetStoredProcName(u"SP_YJ_YWZX00"_s);
    tmr1 = new TTimer(this, u"tmr1"_s);
    // The interval is 30 s, but the timer does not run yet: ck_ZDSX00Click starts and stops it.
    tmr1->SetInterval(30000);
    // Gets its interval in FormShow from a setting and stays off when that is zero.
    tmrUpdate = new TTimer(this, u"tmrUpdate"_s);
}

// The prescription list and its lines.
void TfrmYF_MZCFFY::BuildGrids()
{
    // Each entry is field, caption and width in pixels. The fields must be among those of
    // ListColumns.
    dbgMZCF = NewPrescriptionGrid(this, QueryMZCF, u"选择"_s,
        {{u"CFLSH0"_s, u"处方号"_s, 110}, {u"BRXM00"_s, u"病人姓名"_s, 70}, {u"BRBLH0"_s, u"病历号"_s, 90},
            {u"CFZTMC"_s, u"处方状态"_s, 60}, {u"SHQK00"_s, u"审核情况"_s, 60}, {u"HLYYZT"_s, u"合理用药"_s, 60},
            {u"SRRQ00"_s, u"处方日期"_s, 80}, {u"SRSJ00"_s, u"处方时间"_s, 60}, {u"JZRQ00"_s, u"记帐日期"_s, 80},
            {u"CFZJE0"_s, u"金额"_s, 70}, {u"YSXM00"_s, u"医生"_s, 60}, {u"GHKS00"_s, u"挂号科室"_s, 80},
            {u"ZYTS00"_s, u"剂数"_s, 40}, {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"ZZDMC0"_s, u"诊断"_s, 120},
            {u"PSJG00"_s, u"皮试"_s, 60}, {u"PYLBBH"_s, u"类别"_s, 60}, {u"DJFSMC"_s, u"代煎方式"_s, 70},
            {u"YFBMMC"_s, u"药房"_s, 80}, {u"DYCS00"_s, u"打印次数"_s, 50}, {u"GHH000"_s, u"挂号号"_s, 90}});
    dbgMZCF->ColumnByField(u"CFZJE0"_s)->DisplayFormat = u"0.00"_s;

    dbgCFMX = new TDBGridEh(this, u"dbgCFMX"_s);
    dbgCFMX->SetDataSet(QueryCFMX);
    // The field names are the column names and aliases of the SELECT in OpenPrescriptionLines; a
    // renamed alias there leaves a column here without data. Two columns share the caption for
    // usage: YPYFMC is the plain usage name, YYFF00 the text joined from several usage fields and
    // the skin test.
    AddGridColumns(dbgCFMX,
        {{u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"SJSL00"_s, u"实际数量"_s, 60}, {u"CFDW00"_s, u"单位"_s, 40},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"CSL000"_s, u"次数量"_s, 50}, {u"YPCSL0"_s, u"饮片次量"_s, 60},
            {u"JLDW00"_s, u"单位"_s, 40}, {u"PCMC00"_s, u"频次"_s, 60}, {u"YPYFMC"_s, u"用法"_s, 80},
            {u"YYFF00"_s, u"用法"_s, 100}, {u"YYTS00"_s, u"天数"_s, 50}, {u"ZB0000"_s, u"组别"_s, 40},
            {u"YBLB00"_s, u"医保"_s, 50}, {u"ZFBL00"_s, u"自付"_s, 40}, {u"THBZ00"_s, u"状态"_s, 50},
            {u"JYSL00"_s, u"寄药数"_s, 50}, {u"GWDJ00"_s, u"高危等级"_s, 90}, {u"SFGW00"_s, u"等级"_s, 40},
            {u"YBYYXZ"_s, u"医保用药限制"_s, 120}, {u"GJBZBM"_s, u"国家医保编码"_s, 120},
            {u"GJBZMC"_s, u"国家医保名称"_s, 120}, {u"JJSL00"_s, u"计价数量"_s, 80}, {u"SCCJZW"_s, u"厂家"_s, 100}});
    dbgCFMX->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    dbgCFMX->ColumnByField(u"YPCSL0"_s)->SetVisible(false);
    SetUpLineFooters(dbgCFMX);
    // PickList and KeyList are matched by position: a stored 0 shows the first caption, a stored 2
    // the third. Both lists must keep the same length and order.
    dbgCFMX->ColumnByField(u"THBZ00"_s)->PickList = {u"正常"_s, u"错误"_s, u"缺药"_s, u"缺钱"_s, u"其他"_s};
    dbgCFMX->ColumnByField(u"THBZ00"_s)->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};

    Splitter1 = Named<QSplitter>(u"Splitter1"_s, Qt::Vertical, this);
    Splitter1->addWidget(dbgMZCF);
    Splitter1->addWidget(dbgCFMX);
}

void TfrmYF_MZCFFY::BuildWaitingList()
{
    cxgbDFYList = Named<QGroupBox>(u"cxgbDFYList"_s, u"待发药处方列表"_s, this);
    cxbtnCFDLRefresh = Named<QPushButton>(u"cxbtnCFDLRefresh"_s, u"刷新(&Q)"_s, cxgbDFYList);
    ck_ZDSX00 = Named<QCheckBox>(u"ck_ZDSX00"_s, u"自动刷新"_s, cxgbDFYList);
    ck_ZDSX00->setToolTip(u"第30秒更新一次"_s);
    cxGridDFYCFDL = new TcxGridDBTableView(cxgbDFYList, u"cxGridDFYCFDL"_s);
    cxGridDFYCFDL->setToolTip(u"红色字体表示已打印过。"_s);
    cxGridDFYCFDL->SetDataSet(qryDFCFDL);
    const QList<std::tuple<QString, QString, int>> queueColumns {{u"CFLSH0"_s, u"处方号"_s, 110},
        {u"BRXM00"_s, u"病人姓名"_s, 70}, {u"XB0000"_s, u"性别"_s, 40}, {u"BRNL00"_s, u"年龄"_s, 40},
        {u"SRRQ00"_s, u"处方日期"_s, 80}, {u"SRSJ00"_s, u"处方时间"_s, 60}, {u"BRBLH0"_s, u"病人病历号"_s, 90},
        {u"BRLXDH"_s, u"联系电话"_s, 90}, {u"CSRQ00"_s, u"出生日期"_s, 80}, {u"DYCS00"_s, QString(), 30},
        {u"CFZT00"_s, u"处方状态"_s, 40}};
    // The column's object name is a fixed prefix plus the field, so BRXM00 becomes
    // cxGridDBTableViewDFYCFDLBRXM00.
    for (const auto& [field, caption, width] : queueColumns)
        cxGridDFYCFDL->AddColumn(u"cxGridDBTableViewDFYCFDL"_s + field, field, caption, width);
    cxGridDFYCFDL->ColumnByField(u"CFZT00"_s)->SetVisible(false);
    auto* queueTop = new QHBoxLayout;
    queueTop->addWidget(cxbtnCFDLRefresh);
    queueTop->addWidget(ck_ZDSX00);
    queueTop->addStretch(1);
    auto* queueLayout = new QVBoxLayout(cxgbDFYList);
    queueLayout->addLayout(queueTop);
    queueLayout->addWidget(cxGridDFYCFDL, 1);
    // FormShow decides whether the waiting list appears. Other methods take its visibility as the
    // switch between working from the waiting list and working without it.
    cxgbDFYList->hide();
    cxSplitterCFDL = Named<QFrame>(u"cxSplitterCFDL"_s, this);
    cxSplitterCFDL->setFrameShape(QFrame::VLine);
    cxSplitterCFDL->hide();
}

// The patient panel and the window's layout.
void TfrmYF_MZCFFY::BuildPatientPanelAndLayout()
{
    pnlFYBRXX = Named<QGroupBox>(u"pnlFYBRXX"_s, u"病人信息"_s, this);
    Label3 = Named<QLabel>(u"Label3"_s, u"病人信息"_s, pnlFYBRXX);
    EdtBRXX = NewReadOnlyLine(pnlFYBRXX, u"EdtBRXX"_s);
    EdtGMS = NewReadOnlyLine(pnlFYBRXX, u"EdtGMS"_s);
    PanelGHH = Named<QLabel>(u"PanelGHH"_s, pnlFYBRXX);
    auto* patientLayout = new QGridLayout(pnlFYBRXX);
    patientLayout->addWidget(Label3, 0, 0);
    patientLayout->addWidget(EdtBRXX, 0, 1);
    patientLayout->addWidget(PanelGHH, 0, 2);
    patientLayout->addWidget(EdtGMS, 1, 1, 1, 2);
    patientLayout->setColumnStretch(1, 1);

    auto* mainArea = new QWidget(this);
    auto* mainAreaLayout = new QVBoxLayout(mainArea);
    mainAreaLayout->setContentsMargins(0, 0, 0, 0);
    mainAreaLayout->addWidget(Splitter1, 1);
    mainAreaLayout->addWidget(pnlFYBRXX);
    auto* body = new QHBoxLayout;
    body->addWidget(cxgbDFYList);
    body->addWidget(cxSplitterCFDL);
    body->addWidget(mainArea, 1);
    // The layout goes on the base form's container panel when there is one, otherwise on the form
    // itself.
    auto* layout = new QVBoxLayout(pnlBaseFormContainer ? static_cast<QWidget*>(pnlBaseFormContainer) : this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PanelFYXX);
    layout->addWidget(pnlJEInfo);
    layout->addWidget(PanelJZXX);
    layout->addLayout(body, 1);

    // The events of the prescription grid go to the form's message hook.
    ApplicationEvents = new TEventForwarder(
        this, [this](QObject* watched, QEvent* event) { return ApplicationEventsMessage(watched, event); });
    ApplicationEvents->setObjectName(u"ApplicationEvents"_s);
    // Qt sends key and focus events to the grid and mouse and wheel events to its viewport, so the
    // filter has to sit on both.
    dbgMZCF->installEventFilter(ApplicationEvents);
    dbgMZCF->viewport()->installEventFilter(ApplicationEvents);
}

// The dispensing run wires TBtnAdd, TbtnAllFY and the reprint itself.
void TfrmYF_MZCFFY::Wire()
{
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TbtnAllFY, &QToolButton::clicked, this, Guarded([this] { TbtnAllFYClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(btnDY, &QToolButton::clicked, this, Guarded([this] {
        // Without an open, filled list the button does nothing. The three menu entries below run
        // the same routine and differ only in the letter they pass; the button passes the same one
        // as mniDY_MZCF_DY.
        if (QueryMZCF->Active() && !QueryMZCF->IsEmpty())
            PrintTickedPrescriptions(u"P"_s);
    }));
    connect(mniDY_MZCF_DY, &QAction::triggered, this, Guarded([this] { PrintTickedPrescriptions(u"P"_s); }));
    connect(mniDY_MZCF_YL, &QAction::triggered, this, Guarded([this] { PrintTickedPrescriptions(u"V"_s); }));
    connect(N4, &QAction::triggered, this, Guarded([this] { PrintTickedPrescriptions(u"D"_s); }));
    connect(btnElectricCard, &QToolButton::clicked, this, Guarded([this] { btnElectricCardClick(); }));
    connect(chk_SXCF, &QCheckBox::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtRefresh, &QToolButton::clicked, this, Guarded([this] { TBtRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { btnFilterClick(); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { Z1Click(); }));
    connect(NSelectColumn, &QAction::triggered, this, Guarded([this] { NSelectColumnClick(); }));
    connect(ToolButton2, &QToolButton::clicked, this, Guarded([this] { ToolButton2Click(); }));
    connect(TBtnExit, &QToolButton::clicked, this, Guarded([this] { TBtnExitClick(); }));
    connect(CheBYFY, &QCheckBox::clicked, this, Guarded([this] { CheBYFYClick(); }));
    connect(CheBSFQY, &QCheckBox::clicked, this, Guarded([this] { CheBSFQYClick(); }));
    connect(chk_cfts, &QCheckBox::clicked, this, Guarded([this] { chk_cftsClick(); }));
    connect(ck_ZDSX00, &QCheckBox::clicked, this, Guarded([this] { ck_ZDSX00Click(); }));
    connect(ckWJZ, &QCheckBox::clicked, this, Guarded([this] { ckWJZClick(); }));
    connect(cxbtnCFDLRefresh, &QPushButton::clicked, this, Guarded([this] { RefreshDispensingQueue(); }));
    connect(cxGridDFYCFDL, &QAbstractItemView::doubleClicked, this, Guarded([this] { qryDFCFDLAfterScroll(); }));
    connect(dbgMZCF, &QAbstractItemView::clicked, this, Guarded([this] { dbgMZCFCellClick(); }));
    // New data may put the same prescription on the current row again. Setting the remembered key
    // to a control character, which no row key equals, makes MZCFRowChanged handle that row
    // afresh.
    connect(QueryMZCF, &Query::DataChanged, this, [this] { handledRowKey_ = u"\x01"_s; });
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { MZCFRowChanged(); }));
    // While the waiting list is being opened its row changes are ignored; RefreshDispensingQueue
    // calls the handler itself once the load is finished. Without the flag one refresh could load
    // a patient several times.
    connect(qryDFCFDL, &Query::CurrentChanged, this, Guarded([this] {
        if (!queueLoading_)
            qryDFCFDLAfterScroll();
    }));
    tmr1->OnTimer = [this] { RefreshDispensingQueue(); };
    tmrUpdate->OnTimer = [this] { tmrUpdateTimer(); };
    // The days edit and the lines grid share the forwarder of the prescription grid, which is why
    // HandleListEvents is given all three and tells them apart by the watched object.
    edt_cfts->installEventFilter(ApplicationEvents);
    dbgCFMX->installEventFilter(ApplicationEvents);

    dbgMZCF->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        MZCFCellColors(record, column, background, text);
    };
    dbgCFMX->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        CFMXCellColors(record, column, background, text);
    };
    cxGridDFYCFDL->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        QueueCellColors(record, column, background, text);
    };
}

// Qt removes a destroyed filter object from the objects it was installed on, so deleting the
// forwarder is enough to cut the link. The child widgets go later, in the base class destructors.
TfrmYF_MZCFFY::~TfrmYF_MZCFFY()
{
    // The grids outlive this part of the form while it goes: they must no longer reach it.
    delete ApplicationEvents;
    ApplicationEvents = nullptr;
}

void TfrmYF_MZCFFY::FormCreate()
{
    TBaseDLLForm::FormCreate();
    SetUpReview();
    // Has to come before the first call of the procedure; BuildData could only give it its name.
    SProcYWZX.SetDatabase(HisDatabase());
    // Dates of the list as dates; everything else as the module's grids show it.
    ShowListDatesAsDates(dbgMZCF, QueryMZCF);
}

// Puts the window into its starting state each time it is shown, from the settings and the
// department. Some widgets are decided more than once and the last decision wins: TBtRefresh is
// first set by the print style or the charge-date setting and can still be hidden by
// YF_SFXZZDKCXCF further down.
void TfrmYF_MZCFFY::FormShow()
{
    const QString site = OralSlipPrintStyle;
    const QString deptNo = QString::number(PharmacyDeptNo);

    CardReadMode = u"1"_s;
    CollectReminderShown = false;
    ExamReminderShown = false;
    // The balances and the patient they were asked for are cleared together; a patient number left
    // over would make the next prepaid question look already answered.
    AvailableBalance = 0;
    PrepaidCardBalance = 0;
    PrepaidAskedPatientId.clear();
    cxgbDFYList->hide();

    // The prescription-date window: from days-1 before today to now.
    {
        // The same range goes to the prescription dates and to the charge dates. It must be set
        // before the waiting list is loaded further down, since that query reads the prescription
        // dates.
        const auto [next, now] = PrescriptionDateRange();
        StartDate_KF->setDate(next);
        EndDate_KF->setDate(now);
        StartDate_JZ->setDate(next);
        EndDate_JZ->setDate(now);
    }
    dbgCFMX->SetEditable(false);

    pnlJEInfo->setVisible(GetSysParam(u"YF_MZCFFYSFXSDJZJE"_s, u"N"_s) == Yes);

    // The setting is either Y for all pharmacies or a comma list of department numbers: with 12,15
    // the box is enabled for department 15 and hidden for department 20.
    const QString grabbing = GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s);
    if (grabbing == Yes || CommaListHolds(grabbing, deptNo)) {
        CheBSFQY->setEnabled(true);
    } else {
        CheBSFQY->setChecked(false);
        CheBSFQY->setEnabled(false);
        CheBSFQY->hide();
    }

    const QString lampSwitch = GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s);
    // Two print styles turn the window into one that starts from a typed number: style 4 shows the
    // prescription number edit, style 23 the medical record number edit. Both do without lamps,
    // query button and charge-date panel.
    if (site == u"4"_s || site == u"23"_s) {
        CheBSFQY->setChecked(false);
        Label3->move(7, 43);
        EdtBRXX->setGeometry(69, 39, 600, EdtBRXX->height());
        if (site == u"4"_s) {
            Label1->show();
            UEdtCFH->show();
            UEdtCFH->setFocus();
        } else {
            LblBLH->show();
            UEdtBLH->show();
            UEdtBLH->setFocus();
        }
        for (int i = 0; i < 10; ++i) {
            AL[i]->hide();
            LB[i]->hide();
        }
        TBtRefresh->hide();
        PanelJZXX->hide();
    } else if (lampSwitch == u"1"_s) {
        // The lists are emptied first because the window can be shown more than once and they
        // would otherwise still hold the entries of the last showing.
        Lamps.clear();
        LampLabels.clear();
        SetUpPharmacyLamps(this, AL, LB, Lamps, LampLabels);
    }

    if (site != u"4"_s && site != u"23"_s) {
        // The charge-date query is hidden only when its setting is N and the lamp switch is 0 or
        // 1. With N and a switch of 2, or with Y and any switch, the button and the date panel are
        // shown.
        if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) == u"N"_s && (lampSwitch == u"0"_s || lampSwitch == u"1"_s)) {
            TBtRefresh->hide();
            PanelJZXX->hide();
        } else {
            TBtRefresh->show();
            PanelJZXX->show();
            dbgMZCF->setFocus();
        }
    }

    // The department's name decides: where it contains one of these two names, the columns for the
    // number of doses and of decoctions are left out.
    if (CurDeptName.contains(u"西药房"_s) || CurDeptName.contains(u"门诊药房"_s)) {
        dbgMZCF->ColumnByField(u"ZYTS00"_s)->SetVisible(false);
        dbgMZCF->ColumnByField(u"ZYDJS0"_s)->SetVisible(false);
    }
    SetUpLineQuantityColumns(dbgCFMX);

    // The server's date and the two colour switches are read once per showing, because
    // MZCFCellColors runs for each painted cell and must not ask the database there.
    ServerDateOnShow = GetServerDateText(u"YYYYMMDD"_s);
    // This switch is on for any value but N, while the next one is on only for Y.
    passColours_ = GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s) != u"N"_s;
    narcoticColours_ = GetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"N"_s) == Yes;

    TbtnAllFY->setVisible(GetSysParam(u"YF_CFFYSFYXQBFY"_s, u"N"_s) == Yes);
    if (GetSysParam(u"YF_SFXZZDKCXCF"_s, u"N"_s) == Yes)
        TBtRefresh->hide();

    ShowReviewCommands(btnFYSH, dbgMZCF->ColumnByField(u"SHQK00"_s), N1, N2, N3);

    const QString checker = GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s);
    // Only the value M brings up the checker's edit; a plain Y does not.
    Lbl_1->setVisible(checker == u"M"_s);
    IEdt_SHR->setVisible(checker == u"M"_s);

    if (!SetUpDaysPanel(Panel_cfts, chk_cfts, edt_cfts))
        Panel_cfts->setFixedWidth(0);

    UsesPackingMachine = CommaListHolds(GetSysParam(u"MZPY_SYBYJYF"_s, u"0"_s), deptNo);

    CxCbox_PHYX->setCurrentIndex(GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s) == Yes ? 1 : 0);
    CxCbox_PHYX->show();

    DispensingWindowName = QueryFirstValue(
        u"select CKMC00 from BM_CKBM00 where CKBH00=:CKBH00 "_sql, {{u"CKBH00"_s, MzpyDispenseWindowNo}});

    SetDefaultPreparer(IEdt_pfr);

    if (Lbl_1->isHidden() && !CxCbox_PHYX->isHidden())
        CxCbox_PHYX->move(Lbl_1->x(), CxCbox_PHYX->y());

    const bool queueShown = GetSysParam(u"YF_MZSGFYSFXSDFCFDL"_s, u"0"_s) == u"1"_s;
    cxgbDFYList->setVisible(queueShown);
    cxSplitterCFDL->setVisible(queueShown);
    // Loading the waiting list also loads the patient of its current row, so the window can open
    // with prescriptions already listed.
    if (queueShown)
        RefreshDispensingQueue();

    // The second part of the setting is used: N;1 gives 1. An empty second part, as in N; with
    // nothing after it, is turned into 0 just below.
    DoctorCASignRequired = GetDelimitedItem(GetSysParam(u"YF_WZTCAJK"_s, u"N;N"_s), u";"_s, 2, u"0"_s);
    if (DoctorCASignRequired.isEmpty())
        DoctorCASignRequired = u"0"_s;

    if (GetDictValueList(u"是否合理用药"_s) != u"1"_s)
        dbgMZCF->ColumnByField(u"HLYYZT"_s)->SetVisible(false);

    // Seconds between moves of the end date to today; anything but digits is "0".
    QString interval = GetSysParam(u"YF_JZRQGXLXSJ"_s, u"0"_s);
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    if (!digits.match(interval).hasMatch())
        interval = u"0"_s;
    // Zero leaves the timer off. A number too long for 64 bits is read as zero by toLongLong and
    // so leaves it off as well.
    if (interval.toLongLong() != 0) {
        // Seconds become milliseconds and are held to the largest int: 60 gives 60000, while
        // 3000000 would give 3000000000 and is cut to 2147483647.
        tmrUpdate->SetInterval(int(qMin<qint64>(interval.toLongLong() * 1000, std::numeric_limits<int>::max())));
        tmrUpdate->SetEnabled(true);
    }

    // Three conditions must hold: the interface is on, this department is in its list, and no
    // manager exists yet. The last keeps a repeated showing from replacing a manager in use;
    // FormClose drops it, so the next showing makes a new one.
    if (GetDictValue(u"取药队列字典"_s, u"DSFBYJK_MZFY"_s, u"0"_s) == u"1"_s
        && CommaListHolds(GetDictValue(u"取药队列字典"_s, u"DSFBYJK_MZFY_YFBMBH"_s, u"0"_s), deptNo)
        && !OutpatientMachineManager) {
        OutpatientMachineManager = std::make_unique<TgtBYJJKManager>(u"0"_s);
        OutpatientMachineManager->LoadSettings();
    }

    // Either the general switch or the department's place in the pharmacy list is enough. The
    // sign-in by QR code starts at once and does not wait for the button.
    if (GetDictValue(u"CA认证接口配置"_s, u"CA_QY"_s, u"0"_s) == u"1"_s
        || CommaListHolds(GetDictValue(u"CA认证接口配置"_s, u"CA_YFQY"_s, u"0"_s), deptNo)) {
        btnScan->show();
        TheCAManager()->LoginByQrCode(QString::number(CurOperatorNo));
    }

    btnZLXX->setVisible(GetDelimitedItem(GetSysParam(u"YF_ZYBYSFSXZLJL"_s, u"N,0"_s), u","_s, 1, u"1"_s) == Yes);
    YJ_Medicalinfo = GetSysParam(u"YJ_Medicalinfo"_s, u"N"_s);
    // The part after the bar can overrule the line above: with N|4 the button is shown and renamed
    // even where the first setting hid it.
    if (GetDelimitedItem(GetSysParam(u"YJ_Medicalinfo"_s, u"N|0"_s), u"|"_s, 2, u"0"_s) == u"4"_s) {
        btnZLXX->show();
        btnZLXX->setText(u"360患者"_s);
    }

    // Outside the departments for Chinese medicine, granules and full-ingredient products, the
    // usual single dose is shown in place of the converted herb dose YPCSL0.
    if (!CurDeptName.contains(u"中药"_s) && !CurDeptName.contains(u"颗粒"_s) && !CurDeptName.contains(u"全成分"_s)) {
        dbgCFMX->ColumnByField(u"YPCSL0"_s)->SetVisible(false);
        dbgCFMX->ColumnByField(u"CSL000"_s)->SetVisible(true);
    }

    btnLIS->setVisible(QueryFirstValue(u"select 1 from xt_yyxt00 where  xtdm00='J'"_sql) == u"1"_s);

    // Only the first letter counts, so a longer value beginning with K still shows the button.
    ApplicationFormMode = GetSysParam(u"YJ_DZSQDDYDZ"_s, u"N"_s).left(1);
    btnDZSQD->setVisible(ApplicationFormMode == u"K"_s);
}

void TfrmYF_MZCFFY::FormResize()
{
    TBaseDLLForm::FormResize();
    if (FitListToSmallScreen(this, dbgMZCF))
        return;
    // The list's minimum height is half of both grids less 20, so heights of 300 and 200 give 250
    // and then 230. A half between 20 and 60 gives a fixed 40, and a half below 20 gives 0 because
    // of the lower bound.
    const int half = qRound((dbgMZCF->height() + dbgCFMX->height()) / 2.0);
    if (half < 20 || half > 60)
        dbgMZCF->setMinimumHeight(qMax(0, half - 20));
    else
        dbgMZCF->setMinimumHeight(40);
}

void TfrmYF_MZCFFY::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    OutpatientMachineManager.reset();
    // The cast gives null when there is no manager or it is of another class, and then nothing is
    // signed off or freed.
    if (auto* manager = dynamic_cast<TgtCAManager*>(CAManager); manager && manager->RequestSignEvent) {
        // The automatic signing is ended only if it was granted, and before the manager is freed,
        // because the call needs the manager.
        if (manager->GetGrantResult() && CAGrantStep == u"1"_s)
            manager->QuitAutoSign();
        // Through its owner: the module's one manager is emptied with it, so nothing reaches a freed one.
        FreeCAManager();
    }
    QueryMZCF->Close();
    QueryCFMX->Close();
}

void TfrmYF_MZCFFY::FormDestroy()
{
    TBaseDLLForm::FormDestroy();
    if (GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s) == u"1"_s) {
        Lamps.clear();
        LampLabels.clear();
    }
}

void TfrmYF_MZCFFY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The key is passed by reference: the base form sees it first and may change it, and the
    // dispensing keys then work with what is left.
    TBaseDLLForm::FormKeyDown(key, shift);
    HandleDispensingKeys(this, key, shift,
        {dbgMZCF, dbgCFMX, TBtnAdd, TbtnAllFY, [this] { TBtnReadCardClick(); }, [this] { TBtnAddClick(); },
            [this] { TbtnAllFYClick(); }});
}

bool TfrmYF_MZCFFY::ApplicationEventsMessage(QObject* watched, QEvent* event)
{
    bool scrolled = false;
    const bool swallowed
        = HandleListEvents(watched, event, {dbgMZCF, dbgCFMX, edt_cfts, LastFocusedGrid, forwardingKey_}, scrolled);
    // Scrolling moves the current row without a click, so the click handler is called here to give
    // the same notice as a click would.
    if (scrolled && QueryMZCF->Active() && !QueryMZCF->IsEmpty()) {
        // The second column is chosen, or the first when the grid has only one: with one column
        // the smaller of 1 and 0 is 0.
        dbgMZCF->SetCol(qMin(1, dbgMZCF->ColumnCount() - 1));
        dbgMZCFCellClick();
    }
    // In a Qt event filter true stops the event here, and false lets it go on to the grid or edit.
    return swallowed;
}

// Card and patient

void TfrmYF_MZCFFY::btnElectricCardClick()
{
    // The mode holds for one read only; TBtnReadCardClick puts it back to 1.
    CardReadMode = u"2"_s;
    TBtnReadCardClick();
}

// Reads a card and shows what this pharmacy has for that patient: first the pending prescriptions
// and, if there are none, the dispensed ones, so that the user learns that the medicine was
// already handed out. The whole run is one act, so the account is not read again at each step.
void TfrmYF_MZCFFY::TBtnReadCardClick()
{
    const OneAct act(*this);
    const QString param = MakeTag(PatientCardParameter(CardReadMode), u"jhgnid"_s, ActionParam);
    // Reset right after use and before the read, so that a cancelled or failed read does not leave
    // the next one in the other mode.
    CardReadMode = u"1"_s;

    QString cardNo, patientId;
    if (!ReadCardPatientId(patientId, param, &cardNo))
        return;
    // Set only after a successful read; a cancelled one leaves the patient and the list on the
    // screen as they were.
    CurrentPatientId = patientId;

    // This comes before the account is first opened, because the act keeps that first read and
    // whatever the download changes there would otherwise not be shown.
    if (PrepayPlatformOpenMZ == Yes) {
        if (auto* platform = dynamic_cast<TgtKVBPTJKManager*>(CardPayPlatformManager))
            platform->DownloadBalance(false, QString(), SafeStrToFloat(CurrentPatientId), 0, false);
    }

    // These three values mark the patient as coming from a card. QueryPrescriptionList then lists
    // all the patient's registrations instead of one, and the card number goes into the patient
    // line.
    CardWasRead = true;
    AccountSource = 1;
    ReadCardNo = cardNo;

    // The tick is taken away below, so its state is remembered here, and only under this setting.
    // It is put back if the patient turns out to have dispensed prescriptions alone.
    bool dispensedWasTicked = false;
    if (GetSysParam(u"YF_DKSBZKFCUDG"_s, u"0"_s) == u"1"_s)
        dispensedWasTicked = CheBYFY->isChecked();
    // The card read looks for pending prescriptions first, so the filter for dispensed ones is
    // taken off. In that case the reminders already given stay marked as given; otherwise they may
    // appear again for the new read.
    if (CheBYFY->isVisible() && CheBYFY->isChecked()) {
        const QSignalBlocker blocker(CheBYFY);
        CheBYFY->setChecked(false);
    } else {
        CollectReminderShown = false;
        ExamReminderShown = false;
    }

    QueryMZCF->Close();
    AvailableBalance = 0;
    // The prepaid balance is asked once per patient: a second read of the same card keeps the answer.
    if (CurrentPatientId != PrepaidAskedPatientId)
        PrepaidCardBalance = 0;
    LoadPatientPrescriptions(CurrentPatientId, u"2"_s);
    // With nothing pending, LoadPatientPrescriptions may have gone on to the charge-date query,
    // which clears the patient display when it finds nothing too. The card's patient is shown
    // again here.
    if (QueryMZCF->IsEmpty())
        ShowPatientAccount(CurrentPatientId);

    // With the flag 0 this only tells the user about prescriptions already in the queue, so the
    // answer is not needed.
    CheckQueuedPrescriptions(CurrentPatientId, QString(), u"0"_s);

    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty()) {
        if (CheBYFY->isVisible() && !CheBYFY->isChecked()) {
            // Kind 1 asks for dispensed prescriptions without the box being ticked. If there are
            // some, the list stays on the screen and the user is told; if not, the message below
            // says that nothing is waiting.
            LoadPatientPrescriptions(CurrentPatientId, u"1"_s);
            if (QueryMZCF->Active() && !QueryMZCF->IsEmpty()) {
                if (dispensedWasTicked) {
                    const QSignalBlocker blocker(CheBYFY);
                    CheBYFY->setChecked(true);
                }
                ShowMsg(u"患者:"_s + QueryMZCF->FieldByName(u"BRXM00"_s).AsString() + u"  在本药房已发药！"_s);
                ShowPendingPharmacyLamps();
                return;
            }
        }
        ShowMessageByKind(u"当前病人无待发药的处方!"_s, 2);
        ShowPendingPharmacyLamps();
        return;
    }

    if (GetSysParam(u"YS_XZZYBZLZ"_s, u"N"_s) == Yes)
        OfferTcmFeeOrders(CurrentPatientId);

    // Mode 2 only shows a message about other pharmacies and returns 0, so the result is not used.
    GetPreReviewState(2, CurrentPatientId);
}

void TfrmYF_MZCFFY::OfferTcmFeeOrders(const QString& patientId)
{
    if (!CurDeptName.contains(u"中药"_s))
        return;
    // Takes the patient's orders of the last seven days whose item is listed in YS_ZYBZLZ, in
    // state 0 or 1 or without a state, and without a number in CXDJH0. The join with BM_YGBM00
    // supplies XKH000 of the ordering doctor, so an order whose doctor is not found there is left
    // out.
    auto orders = OpenNewQuery(u"select distinct a.YJDJH0,a.KDRQ00,a.LRXM00,a.YJKSBH,d.XKH000,a.ZLXMJC from YJ_YW0000 "
                               u"a,YS_ZYBZLZ b,BM_YGBM00 d"
                               u" where a.BRID00=:BRID00"
                               u" and a.KDRQ00>=TO_CHAR(SYSDATE - interval '7 days','YYYYMMDD')"
                               u" and a.ZLXMID=b.ZLXMID and a.KDYS00=d.YGBH00"
                               u" and nvl(a.XMZT00,0) in (0,1) and a.CXDJH0 is null"_sql,
        {{u"BRID00"_s, patientId}});
    for (orders->First(); !orders->Eof(); orders->Next()) {
        const QString text = u"是否执行药房代录中药处方的中医辩证论治费:"_s + u"\n\n"_s + u"  开具日期:        "_s
            + orders->FieldByName(u"KDRQ00"_s).AsString() + u"\n"_s + u"  录入人:          "_s
            + orders->FieldByName(u"LRXM00"_s).AsString() + u"\n"_s + u"  "_s
            + orders->FieldByName(u"ZLXMJC"_s).AsString();
        // 6 is the Windows answer code for Yes; anything else skips this order and goes on to the
        // next question.
        if (AskYesNo(text, 2) != 6)
            continue;
        // Each order is carried out by itself: a failure is shown and the loop goes on with the
        // next one.
        const TDispensingOutcome outcome = CarryOutServiceOrderNow(*orders);
        if (!outcome.Ok())
            ShowErrorDetail(u"是否执行药房代录中药处方的中医辩证论治费:"_s + outcome.Message, outcome.Detail);
    }
}

void TfrmYF_MZCFFY::LoadPatientPrescriptions(const QString& patientId, const QString& kind)
{
    const OneAct act(*this);
    // Kind 2, used by the card read, is treated as 0, the pending list. Kind 1 asks for the
    // dispensed list.
    const QString listKind = kind == u"2"_s ? u"0"_s : kind;
    ShowPatientAccount(patientId);
    QueryPrescriptionList(patientId, listKind);

    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty()) {
        RemindPendingExaminations();
        // Only an empty pending list falls back to the charge-date query, and only when the
        // setting allows it. The list may then hold prescriptions of other patients.
        if (GetSysParam(u"YF_FYHSFZDSXCFXX"_s, u"N"_s) == Yes && listKind == u"0"_s)
            TBtRefreshClick();
    } else {
        // When the user works from the waiting list, only the prescription chosen there keeps its
        // mark. With 1001 chosen and 1000, 1001 and 1002 listed, NX becomes N on 1000 and 1002.
        if (cxgbDFYList->isVisible() && qryDFCFDL->Active() && !qryDFCFDL->IsEmpty()) {
            const QString queued = qryDFCFDL->FieldByName(u"CFLSH0"_s).AsString();
            // The loop moves through all rows, so the controls are detached meanwhile; otherwise
            // the grid would follow each step.
            QueryMZCF->DisableControls();
            for (QueryMZCF->First(); !QueryMZCF->Eof(); QueryMZCF->Next()) {
                if (QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() != queued) {
                    QueryMZCF->Edit();
                    QueryMZCF->FieldByName(u"NX"_s).SetAsString(u"N"_s);
                    QueryMZCF->Post();
                }
            }
            QueryMZCF->EnableControls();
            // The loop ends behind the last row; this goes back to the chosen prescription, so
            // that the lines opened below are its own.
            QueryMZCF->Locate(u"CFLSH0"_s, {queued});
        }
        ClearGridEhFilter(dbgCFMX);
        OpenPrescriptionLines();
        UEdtGHH->setText(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
    }

    if (GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s) == u"1"_s && OralSlipPrintStyle != u"4"_s)
        ShowPendingPharmacyLamps();
}

// The clauses the patient's list and the waiting list share: today's dispensed ones of this pharmacy, or
// its ones entered in the dates, pending ones only when asked. "是否抢药" widens nothing: the dispensing
// refuses another pharmacy's prescription.
// Answers whether the dispensed ones were asked for.
bool TfrmYF_MZCFFY::AppendListClauses(Sql& sql, QVariantMap& params, bool dispensed, const Sql& patient)
{
    // The date range applies, and unless the setting is 1 the date must also be today's. A range
    // of ten days then still lists only today's dispensed prescriptions, and a range that ends
    // yesterday lists none.
    if (dispensed) {
        sql += u"\n And C.FYRQ00 between :KSRQ and :JSRQ "_sql;
        sql += u"\n AND C.CFZT00 = '2' "_sql;
        if (GetSysParam(u"YF_DKSBZKFCUDG"_s, u"0"_s) != u"1"_s)
            sql += u"\n and C.FYRQ00=TO_CHAR(SYSDATE,'YYYYMMDD') "_sql;
        AddThisPharmacy(sql, params);
        return true;
    }
    sql += u"\n And C.SRRQ00 between :KSRQ and :JSRQ "_sql;
    AddThisPharmacy(sql, params);
    if (chk_SXCF->isChecked()) {
        // Asked once and passed to both calls, because the condition and its parameters must agree
        // on whether the charge window applies. The patient argument is SQL text: the list of one
        // patient passes a parameter, the waiting list passes the column of the row.
        const bool chargeWindow = ChargeWindowApplies();
        sql += u"\n"_sql + PendingListCondition(chargeWindow, patient);
        AddPendingParams(params, chargeWindow);
    }
    return false;
}

void TfrmYF_MZCFFY::QueryPrescriptionList(const QString& patientId, const QString& kind)
{
    // A ticked limit with an empty edit takes its number of days from the setting and writes it
    // into the edit, so the user sees which limit was used.
    if (Panel_cfts->isVisible() && chk_cfts->isChecked() && edt_cfts->text().trimmed().isEmpty())
        edt_cfts->setText(GetSysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"0"_s));
    ClearGridEhFilter(dbgMZCF);

    QVariantMap params {{u"BRID00"_s, patientId}, {u"KSRQ"_s, YmdText(StartDate_KF)}, {u"JSRQ"_s, YmdText(EndDate_KF)}};
    Sql sql = u" select "_sql + ListColumns() + u" from VW_YF_MZCFFY c where C.BRID00= :BRID00"_sql;
    const bool dispensed = CheBYFY->isChecked() || kind == u"1"_s;
    // The limit in days is added for pending lists only; dispensed ones are already bound by their
    // dispensing date.
    if (!AppendListClauses(sql, params, dispensed, u":BRID00"_sql)) {
        if (Panel_cfts->isVisible() && chk_cfts->isChecked()) {
            // The limit touches only state 1; other states pass. Eight hours are taken off before
            // the days, so the day changes at eight in the morning: with 3 days, a query at 10:00
            // on the 15th goes back to the 12th, one at 06:00 to the 11th.
            sql += u"\n and ((C.CFZT00='1' and C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:CFTS as integer)),'YYYYMMDD')) or (C.CFZT00<>'1') )"_sql;
            params[u"CFTS"_s] = DayCount(edt_cfts->text(), 0);
        }
    }
    sql += u"\n AND C.CFXZ00='0'"_sql;
    sql += u"\n AND C.SFKSLY='N'"_sql;
    // A missing SHBZ00 counts as N, so prescriptions without a mark stay in the list and only
    // those marked M drop out.
    if (ExcludesSentBack())
        sql += u"\n and nvl(C.SHBZ00,'N')<>'M'  "_sql;
    // Only when neither a card nor the waiting list named the patient is the list narrowed to the
    // registration number in the edit. A card sets AccountSource to 1, the waiting list sets it to
    // 2.
    if (!CardWasRead && AccountSource == 0) {
        sql += u"\n AND C.GHH000=:GHH000"_sql;
        params[u"GHH000"_s] = UEdtGHH->text().trimmed();
    }
    if (GetSysParam(u"YS_SFKQPSBH"_s, u"N"_s) == Yes)
        sql += u"\n and not exists (select 1 from YS_PSCFDZ where ZCFLSH = C.CFLSH0 and GHID00 = C.GHID00 and nvl(FLAG00, '0') in ('0','2'))"_sql;
    // Date and time are joined as text, so the newest prescription comes first.
    sql += u"\n ORDER BY C.SRRQ00||C.SRSJ00 DESC "_sql;
    OpenListQuery(QueryMZCF, sql, params);
    // The list is fresh, so MZCFCellColors goes back from plain grey to the striped rows.
    DispensedSomething = false;
    dbgMZCF->setFocus();
    // A loaded list has not been clicked, so the notice for its current row is asked for here.
    dbgMZCFCellClick();
}

void TfrmYF_MZCFFY::ShowPatientAccount(const QString& patientId)
{
    AvailableBalance = 0;
    const bool acting = act_.depth > 0;
    // Inside an act the open account is reused for the same patient. Outside one it is read on
    // each call, and accountOf is left empty so that nothing later takes it for a kept read.
    if (!acting || act_.accountOf != patientId || !QueryBRZHXX->Active()) {
        OpenPatientAccount(QueryBRZHXX, patientId);
        act_.accountOf = acting ? patientId : QString();
        // The patient line was made from the old account, so it has to be made again.
        act_.lineKey.clear();
    }
    AskPrepaidBalanceOnce(*QueryBRZHXX, patientId, PrepaidAskedPatientId, PrepaidCardBalance);

    if (QueryBRZHXX->IsEmpty()) {
        // Where prescriptions can be listed by charge date, a patient without an account loses
        // only the patient fields and the list stays. Otherwise the list and the lines are closed
        // too, so callers must check that QueryMZCF is still open before reading a row.
        if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) != u"N"_s) {
            UEdtGHH->clear();
            EdtBRXX->clear();
            UEdtCFH->clear();
            PanelGHH->clear();
        } else {
            ClearPatientDisplay();
        }
        return;
    }

    // The line follows the card read too: made again when the act read a card since.
    const QString lineKey = patientId + u'|' + QString::number(int(CardWasRead)) + u'|' + ReadCardNo + u'|'
        + QString::number(PrepaidCardBalance, 'g', 17);
    // The key joins the patient, whether a card was read, its number and the prepaid balance. The
    // balance is written with 17 significant digits, enough to tell any two different doubles
    // apart, so a changed balance makes a new line.
    if (acting && act_.lineKey == lineKey) {
        AvailableBalance = act_.available;
        EdtBRXX->setText(act_.line);
        PanelGHH->setText(act_.visits);
        return;
    }
    AvailableBalance = GetAvailableBalance(patientId);
    // The amount shown is the sum of the available balance and the prepaid card's balance; an
    // available 30 and a prepaid 20 show as 50.
    QString line = PatientLineText(*QueryBRZHXX, ReadCardNo, true, CardWasRead, AvailableBalance + PrepaidCardBalance);
    const QString insurance = QueryBRZHXX->FieldByName(u"YBLXMC"_s).AsString();
    if (!insurance.trimmed().isEmpty())
        line += u"("_s + insurance + u")"_s;
    EdtBRXX->setText(line);
    const QString visits = RegistrationCountText(patientId, *QueryBRZHXX);
    PanelGHH->setText(visits);
    if (acting) {
        act_.lineKey = lineKey;
        act_.line = line;
        act_.visits = visits;
        act_.available = AvailableBalance;
    }
}

// Closes both queries as well as clearing the fields. The row at hand is gone afterwards, so read
// what is needed from it before calling this.
void TfrmYF_MZCFFY::ClearPatientDisplay()
{
    UEdtGHH->clear();
    EdtBRXX->clear();
    UEdtCFH->clear();
    PanelGHH->clear();
    QueryMZCF->Close();
    QueryCFMX->Close();
}

void TfrmYF_MZCFFY::OpenPrescriptionLines()
{
    const QString prescription = CurrentPrescriptionNo(QueryMZCF);
    // Several steps of one act ask for the lines of the same prescription; only the first reads
    // them. Outside an act they are read each time.
    if (act_.depth > 0 && !prescription.isEmpty() && prescription == act_.linesOf && QueryCFMX->Active())
        return;
    // SJSL00 is the quantity less JYSL00, a missing one counting as 0: 10 less 3 gives 7. YPCSL0
    // multiplies the single dose by NSBL00 for the drug kinds 1 and 2, so 2 times 1.5 gives 3, and
    // is the plain dose otherwise. C_YPJE is selected as a typed null to give the grid its column;
    // the query does not work out the amount. The left joins keep a line whose drug or maker is
    // not found, and limit 1 keeps the skin test subquery to a single value.
    OpenPrescriptionLinesOf(QueryMZCF, QueryCFMX, updCFMX,
        u"select substr(sf_yf_ypslzh(X.YPZSL0*X.ZHL000,X.YPNM00,3),1,50) JJSL00,X.CFID00,X.CFLSH0,X.YPMC00,X.YPGG00,"
        u" X.LSDJ00,X.YPZSL0,X.CFDW00,X.CSL000,X.JLDW00,X.PCMC00,X.YPYFMC,"
        u" trim(nvl(X.YPYFMC,'')||' '||nvl(X.ZJYFMC,'')||' '||nvl(X.XMYFMC,'')||' '||nvl(X.YFSMMC,''))::varchar2"
        u"   ||nvl((select '('||P.PSMC00||')' from BM_PS0000 P where P.PSID00=X.PSID00 limit 1),'') YYFF00,"
        u" X.YYSJ00||X.YYSJDW YYTS00,X.ZB0000,X.YBLB00,X.ZFBL00,X.THBZ00,X.JYSL00,X.ZHL000,"
        u" X.YPZSL0-nvl(X.JYSL00,0) SJSL00,M.SCCJZW,B.YBYYXZ,B.GJBZBM,B.GJBZMC,"
        u" case when B.YPCZFL in ('1','2') then round(X.CSL000*nvl(B.NSBL00,1),3) else X.CSL000 end YPCSL0,"
        u" decode(B.GWDJ00,'A','A类高危药品','B','B类高危药品','C','C类高危药品','') GWDJ00,"
        u" case when nvl(B.WZDJ00,'0')<>'0' then '高危' else '普通' end SFGW00,"
        u" cast(null as numeric) C_YPJE"
        u" from YF_MZCFMX X left join BM_YD0000 B on B.YPNM00=X.YPNM00 left join BM_YPSCCJ M on M.SCCJBH=B.SCCJBH"
        u" where X.CFLSH0=:CFLSH0 and X.SFZBY0='N' and X.CXBZ00='Z'"
        u" order by X.ZB0000,X.CFID00"_sql);
    // Noted only after the query has opened: if it fails, the act does not take the lines for
    // read.
    act_.linesOf = act_.depth > 0 ? prescription : QString();
}

void TfrmYF_MZCFFY::MZCFRowChanged()
{
    const OneAct act(*this);
    // The change signal can come more than once for the same row; TakeNewRow lets it through only
    // when the key differs from the one handled last.
    if (!TakeNewRow(QueryMZCF, handledRowKey_))
        return;
    // The lines are those of the current prescription, whichever way the row was reached.
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty()
        || QueryCFMX->FieldByName(u"CFLSH0"_s).AsString() != CurrentPrescriptionNo(QueryMZCF))
        OpenPrescriptionLines();
    // Button states and allergies come first, since the next call may clear the display or replace
    // the list when the registration is not known.
    QueryMZCFAfterScroll();
    DS_MZCFDataChange();
}

void TfrmYF_MZCFFY::QueryMZCFAfterScroll()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    ShowRowState(QueryMZCF, TBtnAdd, TBtnPrint, PanelGHH);
    ShowAllergies(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
}

void TfrmYF_MZCFFY::ShowAllergies(const QString& registrationNo)
{
    if (act_.depth == 0) {
        EdtGMS->setText(AllergyLineText(registrationNo));
        return;
    }
    // One patient's prescriptions often share a registration, so within an act the allergy text is
    // asked once for each number. An empty answer is kept too and is not asked again.
    auto known = act_.allergies.constFind(registrationNo);
    if (known == act_.allergies.cend())
        known = act_.allergies.insert(registrationNo, AllergyLineText(registrationNo));
    EdtGMS->setText(*known);
}

void TfrmYF_MZCFFY::DS_MZCFDataChange()
{
    // Clearing the display and the charge-date query change the list again: one pass at a time.
    if (inDataChange_ || !QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    inDataChange_ = true;
    // The guard lowers the flag on each way out, including the early return below and an
    // exception; a flag left up would stop all later row changes from being handled.
    const auto done = qScopeGuard([this] { inDataChange_ = false; });
    const QString number = QueryMZCF->FieldByName(u"GHH000"_s).AsString().trimmed();
    // The same registration was already looked up in this act, so its patient is taken from there
    // and only the display is brought up to date.
    if (act_.depth > 0 && !number.isEmpty() && number == act_.registration) {
        UEdtGHH->setText(number);
        CurrentPatientId = act_.registrationPatient;
        ShowPatientAccount(CurrentPatientId);
        return;
    }
    const TRowRegistration found = FindRowRegistration(QueryMZCF, UEdtGHH, CurrentPatientId);
    // An unknown registration clears the window and falls back to the charge-date list. Any answer
    // other than Unknown and Found leaves the display as it is.
    if (found == TRowRegistration::Unknown) {
        ClearPatientDisplay();
        TBtRefreshClick();
    } else if (found == TRowRegistration::Found) {
        if (act_.depth > 0) {
            act_.registration = number;
            act_.registrationPatient = CurrentPatientId;
        }
        ShowPatientAccount(CurrentPatientId);
    }
}

void TfrmYF_MZCFFY::dbgMZCFCellClick()
{
    NoticeSpecialDiseasePatient(QueryMZCF);
}

void TfrmYF_MZCFFY::TBtRefreshClick()
{
    const OneAct act(*this);
    dbgMZCF->setFocus();
    QString from = YmdText(StartDate_JZ);
    QString to = YmdText(EndDate_JZ);
    // The text has the year first, so comparing it as text compares the dates. Reversed dates are
    // swapped for the query only; the two edits keep what the user entered.
    if (to < from)
        std::swap(from, to);
    QueryPrescriptionsByChargeDate(from, to);
}

void TfrmYF_MZCFFY::QueryPrescriptionsByChargeDate(const QString& from, const QString& to)
{
    const OneAct act(*this);
    // The number of the current prescription is kept before the list is replaced, so that the
    // cursor can go back to it after the reload.
    const QString previous
        = QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString();
    QVariantMap params {{u"KSRQ"_s, from}, {u"JSRQ"_s, to}};
    Sql sql = u" select "_sql + ListColumns() + u" from VW_YF_MZCFFY c where 1=1 "_sql;
    const bool dispensed = CheBYFY->isChecked();
    // The same two dates mean the day of dispensing for dispensed prescriptions and the day of
    // charging for pending ones.
    if (dispensed)
        sql += u"\n and C.FYRQ00>=:KSRQ\n and C.FYRQ00<=:JSRQ"_sql;
    else
        sql += u"\n and C.JZRQ00>=:KSRQ\n and C.JZRQ00<=:JSRQ"_sql;
    if (ExcludesSentBack())
        sql += u"\n and nvl(C.SHBZ00,'N')<>'M'  "_sql;
    if (dispensed) {
        sql += u"\n AND C.CFZT00 = '2' "_sql;
        if (GetSysParam(u"YF_DKSBZKFCUDG"_s, u"0"_s) != u"1"_s)
            sql += u"\n and C.FYRQ00=TO_CHAR(SYSDATE,'YYYYMMDD') "_sql;
        AddThisPharmacy(sql, params);
    } else {
        AddThisPharmacy(sql, params);
        sql += u"\n AND C.CFZT00 = '1'"_sql;
        sql += u"\n AND C.GHH000 is not null"_sql;
        // Leaves out a prescription when another one of the same patient, still in state 0, refers
        // to it in BCCFH0. The unqualified CFZT00 inside the subquery belongs to D, not to the
        // outer row.
        sql += u"\n AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND BRID00=C.BRID00 AND CFZT00='0')"_sql;
    }
    sql += u"\n AND C.CFXZ00='0'"_sql;
    sql += u"\n AND C.SFKSLY='N'"_sql;
    sql += u"\n ORDER BY C.SRRQ00||C.SRSJ00 DESC "_sql;
    OpenListQuery(QueryMZCF, sql, params);
    DispensedSomething = false;
    if (QueryMZCF->IsEmpty()) {
        ShowMsg(u"无可发药的处方！"_s);
        ClearPatientDisplay();
        return;
    }
    if (!previous.isEmpty())
        QueryMZCF->Locate(u"CFLSH0"_s, {previous});
    // The patient is read before ShowPatientAccount, which may close the list.
    const QString patient = QueryMZCF->FieldByName(u"BRID00"_s).AsString();
    ShowPatientAccount(patient);
    // A patient without an account row has had the display and the list cleared.
    if (!QueryMZCF->Active())
        return;
    OpenPrescriptionLines();
    UEdtGHH->setText(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
}

bool TfrmYF_MZCFFY::CheckQueuedPrescriptions(
    const QString& patientId, const QString& prescriptionNo, const QString& askFlag)
{
    // The answer true means that dispensing may go on. With the setting at 0 the queue is not even
    // asked.
    if (GetSysParam(u"YF_YFSGFYCFFYTS"_s, u"0"_s) == u"0"_s)
        return true;
    QVariantMap params {{u"BRID00"_s, patientId}};
    Sql sql = u"select a.*, b.*  from VW_YF_CFDL00 a,YF_MZCF00 b "
              u" where a.ZT0000 in ('1', '2') "
              u" and a.BRID00= :BRID00"
              u" and b.CFLSH0 = a.CFLSH0 and b.CFZT00 = '1'"_sql;
    // Without a number all queued prescriptions of the patient count, with one only that
    // prescription.
    if (!prescriptionNo.isEmpty()) {
        sql += u" and a.CFLSH0 = :CFLSH0"_sql;
        params[u"CFLSH0"_s] = prescriptionNo;
    }
    // Only this pharmacy's queue: it dispenses nothing of another pharmacy's.
    sql += u" AND B.YFBMBH=:YFBMBH"_sql;
    params[u"YFBMBH"_s] = PharmacyDeptNo;
    sql += u" ORDER BY B.SRRQ00||B.SRSJ00 DESC "_sql;
    OpenListQuery(QueryShare, sql, params);
    if (QueryShare->IsEmpty())
        return true;
    QString text;
    // Each queue entry becomes its window and its number in brackets, one after the other in a
    // single text.
    for (QueryShare->First(); !QueryShare->Eof(); QueryShare->Next())
        text += u"【"_s + QueryShare->FieldByName(u"FYCKMC"_s).AsString() + u"，"_s
            + QueryShare->FieldByName(u"DLXH00"_s).AsString() + u"】"_s;
    // Any flag but 0 turns the notice into a question, and the user's No becomes false for the
    // caller.
    if (askFlag != u"0"_s)
        return ConfirmYesNo(u"该病人已有处方在配药/发药队列中:"_s + u"\r"_s + text + u"\r"_s + u"是否继续发药?"_s, 3);
    ShowMsg(u"该病人已有处方在配药/发药队列中:"_s + u"\r"_s + text);
    return true;
}

int TfrmYF_MZCFFY::GetPreReviewState(int mode, const QString& patientId)
{
    auto system = OpenNewQuery(
        u"select trim(MC0000) MC0000 from BM_TYZD00 where ZDMC00 = '事前审方-事前审方系统' and BZ0000 = '是否启用审方系统' "_sql);
    // No dictionary row, or a 0 in it, means that pre-review is not in use, and the answer is 0
    // for either mode.
    if (system->IsEmpty() || system->FieldByName(u"MC0000"_s).AsString() == u"0"_s)
        return 0;
    const QVariantMap patient {{u"BRID00"_s, patientId}};
    // Mode 1 answers with a number: 2 if the patient has an entry in state 3, else 1 for state 1
    // or 4, else 0. State 3 is asked first, so it outweighs the others when both are present.
    if (mode == 1) {
        if (!OpenNewQuery(u"select * from VW_SQSF_DSCFDL where BRID00 = :BRID00 and SQSFZT = '3' "_sql, patient)
                 ->IsEmpty())
            return 2;
        if (!OpenNewQuery(u"select * from VW_SQSF_DSCFDL where BRID00 = :BRID00 and SQSFZT in ('1', '4')"_sql, patient)
                 ->IsEmpty())
            return 1;
        return 0;
    }
    // Other modes look only at other pharmacies, whose names are listed once each in a message.
    auto others = OpenNewQuery(
        u"select distinct(B.BMMC00) YFMC00,BRXM00 from VW_SQSF_DSCFDL a,BM_BMBM00 b where a.BRID00 = :BRID00 and SQSFZT in ('1', '4','3') and a.YFBMBH=b.BMBH00 and a.YFBMBH<>:YFBMBH  "_sql,
        {{u"BRID00"_s, patientId}, {u"YFBMBH"_s, PharmacyDeptNo}});
    if (!others->IsEmpty()) {
        QStringList names;
        QString name;
        for (others->First(); !others->Eof(); others->Next()) {
            name = others->FieldByName(u"BRXM00"_s).AsString();
            names << others->FieldByName(u"YFMC00"_s).AsString();
        }
        ShowMsg(name + u"病人在"_s + names.join(u"、"_s) + u"尚有处方未审核通过"_s);
    }
    return 0;
}

// Check boxes, tools, timers

void TfrmYF_MZCFFY::CheBYFYClick()
{
    // The same two date edits filter by dispensing date when the box is ticked and by prescription
    // date otherwise, so the label changes with it.
    LabelCFRQ->setText(CheBYFY->isChecked() ? u"发药日期"_s : u"处方日期"_s);
    ReloadAfterSwitch(true);
}

void TfrmYF_MZCFFY::CheBSFQYClick()
{
    ReloadAfterSwitch(false);
}

void TfrmYF_MZCFFY::ReloadAfterSwitch(bool examReminderAgain)
{
    const OneAct act(*this);
    // The first case that fits decides what is reloaded: the waiting list if it is shown, else the
    // charge-date list if the setting is Y, else the current patient if a registration number is
    // there. With none of these nothing is read.
    if (cxgbDFYList->isVisible()) {
        RefreshDispensingQueue();
    } else if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) == Yes) {
        TBtRefreshClick();
    } else if (!UEdtGHH->text().trimmed().isEmpty()) {
        CollectReminderShown = false;
        if (examReminderAgain)
            ExamReminderShown = false;
        // Kind 0 does not undo the tick for dispensed prescriptions: QueryPrescriptionList looks
        // at the box as well.
        LoadPatientPrescriptions(CurrentPatientId, u"0"_s);
    }
}

void TfrmYF_MZCFFY::chk_cftsClick()
{
    CheBSFQYClick();
}

void TfrmYF_MZCFFY::ck_ZDSX00Click()
{
    tmr1->SetEnabled(ck_ZDSX00->isChecked());
}

void TfrmYF_MZCFFY::btnFilterClick()
{
    // LastFocusedGrid is 2 for the lines; any other value, also before a grid had the focus, means
    // the prescription list.
    ShowGridEhFilterDialog(this, LastFocusedGrid == 2 ? dbgCFMX : dbgMZCF);
}

void TfrmYF_MZCFFY::Z1Click()
{
    ClearGridEhFilter(LastFocusedGrid == 2 ? dbgCFMX : dbgMZCF);
}

void TfrmYF_MZCFFY::NSelectColumnClick()
{
    ShowGridEhColumnChooser(LastFocusedGrid == 2 ? dbgCFMX : dbgMZCF, nullptr);
}

void TfrmYF_MZCFFY::ToolButton2Click()
{
    ShowGridEhColumnChooser(LastFocusedGrid == 2 ? dbgCFMX : dbgMZCF, this);
}

void TfrmYF_MZCFFY::TBtnExitClick()
{
    CloseForm();
}

void TfrmYF_MZCFFY::tmrUpdateTimer()
{
    // Keeps a window left open past midnight listing the new day. The workstation's clock is used,
    // and only the end of the prescription dates moves; the start and the charge dates stay.
    const QDate today = QDate::currentDate();
    if (EndDate_KF->date() != today)
        EndDate_KF->setDate(today);
}

// Waiting list, lamps, reminders, amounts

void TfrmYF_MZCFFY::RefreshDispensingQueue()
{
    const OneAct act(*this);
    QVariantMap params {{u"KSRQ"_s, YmdText(StartDate_KF)}, {u"JSRQ"_s, YmdText(EndDate_KF)}};
    Sql sql = u" select "_sql + QueueColumns() + u" from VW_YF_MZCFFY c where 1=1 "_sql;
    // False means a pending list. AppendListClauses adds the pending condition only while the box
    // chk_SXCF is ticked, so without the tick the waiting list brings its own: state 1, a
    // registration number, and no state 0 prescription referring to it.
    if (!AppendListClauses(sql, params, CheBYFY->isChecked(), u"C.BRID00"_sql)) {
        if (!chk_SXCF->isChecked()) {
            sql += u"\n AND C.CFZT00 = '1'\n AND C.GHH000 is not null"_sql;
            sql += u"\n AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND BRID00=C.BRID00 AND CFZT00='0')"_sql;
        }
    }
    if (ExcludesSentBack())
        sql += u"\n and nvl(C.SHBZ00,'N')<>'M'  "_sql;
    sql += u"\n AND C.CFXZ00='0'"_sql;
    sql += u"\n AND C.SFKSLY='N'"_sql;
    sql += u"\n ORDER BY C.SRRQ00||C.SRSJ00 DESC "_sql;
    queueLoading_ = true;
    {
        // The flag goes down at the end of this block, also after a failed query, and so before
        // the handler is called below.
        const auto done = qScopeGuard([this] { queueLoading_ = false; });
        OpenListQuery(qryDFCFDL, sql, params);
    }
    // The row changes of the load were ignored, so the current row is handled here once. A tick of
    // the 30 s timer comes this way too and therefore reloads the patient of that row.
    if (qryDFCFDL->IsEmpty())
        ClearPatientDisplay();
    else
        qryDFCFDLAfterScroll();
}

void TfrmYF_MZCFFY::qryDFCFDLAfterScroll()
{
    const OneAct act(*this);
    if (!qryDFCFDL->Active() || qryDFCFDL->IsEmpty())
        return;
    // The patient now comes from the waiting list: what was known from a card is dropped, and
    // source 2 keeps QueryPrescriptionList from narrowing to one registration number.
    CardWasRead = false;
    AccountSource = 2;
    ReadCardNo.clear();
    if (!(CheBYFY->isVisible() && CheBYFY->isChecked())) {
        CollectReminderShown = false;
        ExamReminderShown = false;
    }
    // Forgetting who was asked makes the prepaid balance be asked again, even when the row belongs
    // to the same patient.
    PrepaidAskedPatientId.clear();
    CurrentPatientId = qryDFCFDL->FieldByName(u"BRID00"_s).AsString();
    LoadPatientPrescriptions(CurrentPatientId, u"0"_s);
}

void TfrmYF_MZCFFY::ShowPendingPharmacyLamps()
{
    if (CurrentPatientId.trimmed().isEmpty())
        return;
    // CollectReminderShown is handed over so that the reminder is not repeated for the same
    // patient; the methods that load another patient set it back to false.
    TWaitingPrescriptions(CurrentPatientId, u" AND nvl(C.SFKSLY,'N')='N'"_sql)
        .RemindOrLight(Lamps, CollectReminderShown);
}

QString TfrmYF_MZCFFY::ExamReminderDepartments()
{
    const QString setting = GetSysParam(u"YF_YWKFYJDSFYXFY"_s, u"Y|0"_s);
    // The first part of the setting is the switch, the second the departments. An empty result
    // means that there is nothing to remind of.
    if (GetDelimitedItem(setting, u"|"_s, 1, u"1"_s) != Yes)
        return {};
    const QString list = GetDelimitedItem(setting, u"|"_s, 2, u"0"_s);
    if (list.trimmed().isEmpty())
        return {};
    // The departments as whole numbers; anything else is left out.
    QStringList numbers;
    // Y|12, 15,x gives the numbers 12 and 15, and x goes to the log. One item that is not a number
    // would make the cast of the whole list fail in the query.
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong n = item.trimmed().toLongLong(&ok);
        if (ok)
            numbers << QString::number(n);
        else
            WriteLog(u"YF_YWKFYJDSFYXFY: 科室编号不是整数,已略过: "_s + item);
    }
    if (numbers.isEmpty())
        return {};
    // This is PostgreSQL's text form of an array, as in {12,15}; the query casts it to numeric[],
    // so one parameter carries any number of departments.
    return u"{"_s + numbers.join(u',') + u"}"_s;
}

void TfrmYF_MZCFFY::RemindPendingExaminations()
{
    RemindPendingExaminationsIn(ExamReminderDepartments());
}

void TfrmYF_MZCFFY::RemindPendingExaminationsIn(const QString& departments)
{
    if (departments.isEmpty() || CurrentPatientId.trimmed().isEmpty())
        return;
    // Looks for the patient's examination orders in states 0 to 2 in these departments, leaving
    // out an order that another row names in CXDJH0. Distinct gives each department once, however
    // many orders it has.
    auto names = OpenNewQuery(
        u" select distinct Trim((select B.BMMC00 from BM_BMBM00 B where B.BMBH00=C.YJKSBH)) WZXBM0"
        u" from YJ_YW0000 C"
        u" where C.BRID00=:BRID00 "
        u" and MZZYBZ='0' "
        u" and XMZT00 in ('0','1','2') "
        u" and YJKSBH = any (cast(:KSLIST as numeric[])) "
        u" and not exists (select 1 from YJ_YW0000 D  where C.YJDJH0=D.CXDJH0 and D.BRID00=:BRID00 and D.MZZYBZ='0') "_sql,
        {{u"BRID00"_s, CurrentPatientId}, {u"KSLIST"_s, departments}});
    QString text;
    for (names->First(); !names->Eof(); names->Next())
        text += u"\r"_s + names->FieldByName(u"WZXBM0"_s).AsString() + u" "_s;
    // Shown once until a new patient or a reload sets the flag back; the flag stays down when
    // there was nothing to show.
    if (!names->IsEmpty() && !ExamReminderShown) {
        ShowMsg(u"该病人在:"_s + text + u"\r"_s + u"还有项目未执行，请及时到医技系统确认。"_s);
        ExamReminderShown = true;
    }
}

void TfrmYF_MZCFFY::ckWJZClick()
{
    // The panel follows the box, but the amounts are read only when it is opened and a patient is
    // known. Loading another patient does not read them again here.
    plWJZ->setVisible(ckWJZ->isChecked());
    if (!ckWJZ->isChecked() || CurrentPatientId.trimmed().isEmpty())
        return;
    ShowPendingChargesIn({ckWJZ, plWJZ, edCFJE00, edYJDJE0, E_CY, edXJYE00}, CurrentPatientId);
}

// Colours

void TfrmYF_MZCFFY::MZCFCellColors(int record, TGridColumn* column, QColor& background, QColor& text)
{
    Q_UNUSED(column);
    Query* q = QueryMZCF;
    // After something was dispensed the whole list turns grey, a sign that it shows the state
    // before; the next query of the list ends this.
    if (DispensedSomething) {
        background = ColorFromWin(clSilver);
    } else {
        quint32 color = 0xFFFFFF;
        GetGridEhStripeColor(dbgMZCF, record, color);
        background = ColorFromWin(color);
    }
    const auto field = [q, record](const QString& name) {
        // A field that the result set lacks gives an empty text, so the colour rules can ask for
        // any name without failing.
        const int index = q->FieldIndex(name);
        return index < 0 ? QString() : q->AsStringAt(record, index);
    };
    // Comes after the stripe or the grey and may replace that background, so the order decides
    // which colour is seen.
    ApplyRowColours(field, column, {ServerDateOnShow, passColours_, narcoticColours_}, background);
    text = Qt::black;
}

void TfrmYF_MZCFFY::CFMXCellColors(int record, TGridColumn* column, QColor& background, QColor& text)
{
    LineCellColours(dbgCFMX, QueryCFMX, QueryMZCF, record, background, text);
    // Runs after the general line colours, so the red text of a high-risk drug wins in this one
    // column. The compared word is the one the SELECT in OpenPrescriptionLines gives to SFGW00.
    if (column && column->FieldName().compare(u"SFGW00"_s, Qt::CaseInsensitive) == 0) {
        const int level = QueryCFMX->FieldIndex(u"SFGW00"_s);
        if (level >= 0 && QueryCFMX->AsStringAt(record, level) == u"高危"_s)
            text = Qt::red;
    }
}

void TfrmYF_MZCFFY::QueueCellColors(int record, TGridColumn* column, QColor& background, QColor& text)
{
    Q_UNUSED(column);
    Q_UNUSED(background);
    // The part before the bar switches the red for printed prescriptions, the part after it the
    // blue for unprinted ones whose state is not 0. With the value 1 alone the second part is
    // missing, counts as 0, and only the red remains.
    const QString colours = GetSysParam(u"YF_CFLBXSYSBZ"_s, u"1|1"_s);
    const int printed = qryDFCFDL->FieldIndex(u"DYCS00"_s);
    const int state = qryDFCFDL->FieldIndex(u"CFZT00"_s);
    const QString count = printed < 0 ? QString() : qryDFCFDL->AsStringAt(record, printed);
    // A printed prescription never reaches the blue branch: with 0|1 a row printed twice keeps its
    // normal colour, while an unprinted one in state 1 turns blue. An empty count is taken as not
    // printed.
    if (!count.isEmpty() && count != u"0"_s) {
        if (GetDelimitedItem(colours, u"|"_s, 1, u"1"_s) != u"0"_s)
            text = Qt::red;
    } else if (state >= 0 && qryDFCFDL->AsStringAt(record, state) != u"0"_s
        && GetDelimitedItem(colours, u"|"_s, 2, u"0"_s) != u"0"_s) {
        text = Qt::blue;
    }
}
