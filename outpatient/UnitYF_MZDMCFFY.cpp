/*
 * Finds an outpatient's controlled-drug prescriptions, lists them and shows the lines of the
 * selected one, ready to be dispensed, reviewed or printed. A card read, a swiped or typed number,
 * or a card-face number first settles PatientId; the list in QueryMZCF is opened from it, and the
 * current row of that list decides which lines QueryCFMX loads and which account the panel shows.
 * ReadMode tells whether the list is narrowed to the registration number in the edit. Site style
 * and system parameters, applied when the form is shown, decide which buttons, columns and rules
 * are in force.
 */
#include "UnitYF_MZDMCFFY.h"

#include "Components.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "UserMessage.h"
#include "WinColor.h"
#include "WrapLayout.h"
#include "uCAManager.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uICKManager.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uNarcoticDispensingParts.h"
#include "uOutpatientLists.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uSexField.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString Yes = u"Y"_s;

// The list's columns and tables; the conditions follow.
const Sql ListSelect = u"SELECT 'Y' NX,C.CFLSH0,C.GHID00,C.GHH000,C.BRXM00,C.XB0000,C.BRID00,"
                       u" nvl(C.SHBZ00,'N') SHBZ00,"
                       u" decode(nvl(C.SHBZ00,'N'),'Y','审核','M','退回','未审核') SHQK00,"
                       u" C.CSRQ00,C.YSXM00,C.ZYTS00,C.BZMC00,C.BRDZ00,C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,"
                       u" G.ZWXM00 LRY000,NVL(C.CFDGS0,'5') CFDGS0,"
                       u" decode(C.CFZT00,'2',C.FYRQ00,'') FYRQ00,C.FYSJ00,"
                       u" substr(SF_XT_GETMZZD(C.GHH000),1,150) ZZDMC0,"
                       u" (select Y.BMMC00 from BM_BMBM00 Y where Y.BMBH00=C.YFBMBH) YFBMMC,"
                       u" '0' MZZYBZ,case when C.CFDGS0 in ('3','4') then 'Y' else 'N' end JZBZ00,"
                       u" C.GHH000 ZYHGHH,C.GHID00 ZYGHID,C.GHKS00 KDKSBH,B.BRSG00,B.BRTZ00"
                       u" FROM YF_MZCF00 C LEFT JOIN YS_BRBQB0 B ON B.GHID00=C.GHID00, BM_YGBM00 G"_sql;

// Narcotic prescriptions of outpatients only, entered by a known operator.
const Sql ListKindClauses = u" AND C.CFXZ00<>'0'"
                            u" AND C.SFKSLY='N'"
                            u" AND C.CZY000=G.YGBH00"_sql;

// These are Windows colour values with blue in the highest byte: 0xFFFF00 is blue plus green,
// hence aqua, where the same digits in RGB order would be yellow. They must pass through
// ColorFromWin before painting.
constexpr quint32 clFuchsia = 0xFF00FF;
constexpr quint32 clAqua = 0xFFFF00;

} // namespace

// The initialiser of this static does the registering, so no function here has to call it; the
// bool only gives the call a place to stand.
static const bool registeredMZDMCFFY = RegisterForm<TfrmYF_MZDMCFFY>();

// The order of the steps matters: CreateGrids hands QueryMZCF and QueryCFMX to the grids, so the
// queries must exist by then, and ConnectHandlers and SetUpGridPaint use widgets and queries made
// before them. What depends on the site or on its switches is left to FormShow.
TfrmYF_MZDMCFFY::TfrmYF_MZDMCFFY(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_MZDMCFFY"_s);
    setWindowTitle(u"门诊毒麻处方发药"_s);

    CreateToolbar();
    CreatePatientPanel();
    QWidget* datePanel = CreateDatePanel();

    // Data
    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    // The lines are edited in the grid, so this query caches its changes and writes them through
    // updCFMX. OpenLines takes both off while it loads and puts them back afterwards.
    QueryCFMX = NewCachedQuery(this, u"QueryCFMX"_s);
    PrepareLineBatchUpdate(updCFMX);
    QueryBRZHXX = NewQuery(this, u"QueryBRZHXX"_s);
    QueryShare = NewQuery(this, u"QueryShare"_s);
    qryBRID = NewQuery(this, u"qryBRID"_s);
    qryMKSCXX = NewQuery(this, u"qryMKSCXX"_s);

    QWidget* splitter = CreateGrids();

    // The layout goes on the base form's container if there is one, else on the form itself. The
    // cast gives both branches of the conditional a common pointer type.
    auto* layout = new QVBoxLayout(pnlBaseFormContainer ? static_cast<QWidget*>(pnlBaseFormContainer) : this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PanelBRXX);
    layout->addWidget(datePanel);
    layout->addWidget(splitter, 1);

    ConnectHandlers();
    SetUpGridPaint();

    // The number edits drop Enter as a character: it is taken here, before them.
    for (QWidget* w : std::initializer_list<QWidget*> {
             DBGridEh2, DBGridEh1, UEdtGHH, UEdtCFH, IEdtCJ, Editdmcfbh, EditSFZBH, IEdtFHR})
        w->installEventFilter(this);
}

// Buttons hidden here are still put into the layout at the end, so FormShow can bring in btnScan
// or Button1 with a mere show or setVisible.
void TfrmYF_MZDMCFFY::CreateToolbar()
{
    ToolBar1 = Named<QFrame>(u"ToolBar1"_s, this);
    TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    btnInput = MakeTextButton(ToolBar1, u"btnInput"_s, u"手工输入卡号"_s);
    btnElectricCard = MakeTextButton(ToolBar1, u"btnElectricCard"_s, u"电子健康卡"_s);
    TBtnAdd = MakeTextButton(ToolBar1, u"TBtnAdd"_s, u"发药(F3)"_s);
    btnFilter = MakeTextButton(ToolBar1, u"btnFilter"_s, u"过滤(&F)"_s);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s, u"pmFilter"_s);
    // The menu is fetched back from the button, so this must stay after AddGridFilterMenu, which
    // is given its name.
    pmFilter = btnFilter->menu();
    btnShow = MakeTextButton(ToolBar1, u"btnShow"_s, u"选项(&O)"_s);
    btnZLXX = MakeTextButton(ToolBar1, u"btnZLXX"_s, u"诊疗记录"_s);
    btnScan = MakeTextButton(ToolBar1, u"btnScan"_s, u"CA扫码"_s);
    btnScan->hide();
    btnLIS = MakeTextButton(ToolBar1, u"btnLIS"_s, u"LIS"_s);
    btnDZSQD = MakeTextButton(ToolBar1, u"btnDZSQD"_s, u"申请单"_s);
    TBtnPrint = MakeTextButton(ToolBar1, u"TBtnPrint"_s, u"补打(&P)"_s);
    TBtnPrint->hide();
    TBtnPrint->setEnabled(false);
    btnDY = MakeTextButton(ToolBar1, u"btnDY"_s, u"打印"_s);
    // ConnectHandlers connects the three actions passed in here, so the print menu has to be made
    // before it runs; the same holds for the review menu further down.
    pmPrint = NewPrescriptionPrintMenu(this, u"pmPrint"_s, mniDY_MZCF_DY, mniDY_MZCF_YL, N4);
    AttachButtonMenu(btnDY, pmPrint);
    btnDY->hide();
    Button1 = MakeTextButton(ToolBar1, u"Button1"_s, u"审核"_s);
    Button1->hide();
    PopupMenu1 = NewReviewMenu(this, u"PopupMenu1"_s, N1, N2, N3);
    Panel_cfts = Named<QFrame>(u"Panel_cfts"_s, ToolBar1);
    edt_cfts = Named<QLineEdit>(u"edt_cfts"_s, Panel_cfts);
    edt_cfts->setMaximumWidth(40);
    chk_cfts = Named<QCheckBox>(u"chk_cfts"_s, u"      天内处方"_s, Panel_cfts);
    auto* cftsLayout = new QHBoxLayout(Panel_cfts);
    cftsLayout->setContentsMargins(0, 0, 0, 0);
    cftsLayout->addWidget(edt_cfts);
    cftsLayout->addWidget(chk_cfts);
    TBtnExit = MakeTextButton(ToolBar1, u"TBtnExit"_s, u"退出(&X)"_s);
    // The buttons the settings show make the bar wider than a 1024 screen: it goes on in a second row.
    auto* toolLayout = new TWrapLayout(ToolBar1);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    for (QWidget* w : std::initializer_list<QWidget*> {TBtnReadCard, btnInput, btnElectricCard, TBtnAdd, btnFilter,
             btnShow, btnZLXX, btnScan, btnLIS, btnDZSQD, TBtnPrint, btnDY, Button1, Panel_cfts, TBtnExit})
        toolLayout->addWidget(w);
}

void TfrmYF_MZDMCFFY::CreatePatientPanel()
{
    PanelBRXX = Named<QFrame>(u"PanelBRXX"_s, this);
    UEdtGHH = new TUserMaskEdit(PanelBRXX, u"UEdtGHH"_s);
    // Registration numbers and swiped case numbers carry letters ("MZ…", "BL…").
    UEdtGHH->SetUserMaskType({TUserMaskValue::uvInt, TUserMaskValue::uvUperLetter});
    UEdtCFH = new TUserMaskEdit(PanelBRXX, u"UEdtCFH"_s);
    UEdtCFH->SetUserMaskType({TUserMaskValue::uvInt});
    stXM = Named<QLabel>(u"stXM"_s, PanelBRXX);
    stXB = Named<QLabel>(u"stXB"_s, PanelBRXX);
    stNL = Named<QLabel>(u"stNL"_s, PanelBRXX);
    stKS = Named<QLabel>(u"stKS"_s, PanelBRXX);
    stFB = Named<QLabel>(u"stFB"_s, PanelBRXX);
    stYJJYE = Named<QLabel>(u"stYJJYE"_s, PanelBRXX);
    stFYR = Named<QLabel>(u"stFYR"_s, PanelBRXX);
    EdtDBR = Named<QLineEdit>(u"EdtDBR"_s, PanelBRXX);
    // The agent's name and identity number are shown, not typed: ShowAccount fills them from the
    // patient's record.
    EdtDBR->setEnabled(false);
    EdtDBRSFZ = Named<QLineEdit>(u"EdtDBRSFZ"_s, PanelBRXX);
    EdtDBRSFZ->setEnabled(false);
    LabelSFZBH = Named<QLabel>(u"LabelSFZBH"_s, u"身份证号"_s, PanelBRXX);
    EditSFZBH = Named<QLineEdit>(u"EditSFZBH"_s, PanelBRXX);
    // Disabled until FormShow opens it for site "24", the one site where the identity number is
    // part of the Enter path.
    EditSFZBH->setEnabled(false);
    Labeldmcfbh = Named<QLabel>(u"Labeldmcfbh"_s, u"毒麻处方编号"_s, PanelBRXX);
    Labeldmcfbh->hide();
    Editdmcfbh = Named<QLineEdit>(u"Editdmcfbh"_s, PanelBRXX);
    Editdmcfbh->setMaxLength(30);
    Editdmcfbh->hide();
    IEdt_pfr = new TInputEditBDE(PanelBRXX, u"IEdt_pfr"_s);
    LookUpPreparers(IEdt_pfr);
    IEdt_pfr->SetInputFieldIndex(TInputEditBDE::svPYM);
    IEdtFHR = new TInputEditBDE(PanelBRXX, u"IEdtFHR"_s);
    IEdtFHR->QueryOption.TableName = u"VW_YF_YGYYBMQX"_s;
    LookUpCheckers(IEdtFHR);
    IEdtFHR->hide();
    EditFHR = Named<QLineEdit>(u"EditFHR"_s, PanelBRXX);
    EditFHR->hide();

    auto* patientLayout = new QGridLayout(PanelBRXX);
    patientLayout->setContentsMargins(2, 2, 2, 2);
    // The lambda counts grid columns through this variable: a captioned pair uses two, so the
    // first pair takes columns 0 and 1 and the second 2 and 3. A pair with an empty caption uses
    // one.
    int at = 0;
    const auto addPair = [&](int row, const QString& caption, QWidget* w) {
        if (!caption.isEmpty())
            patientLayout->addWidget(new QLabel(caption, PanelBRXX), row, at++);
        patientLayout->addWidget(w, row, at++);
    };
    addPair(0, u"挂号号"_s, UEdtGHH);
    addPair(0, u"处方号"_s, UEdtCFH);
    addPair(0, u"姓  名"_s, stXM);
    addPair(0, u"性别"_s, stXB);
    addPair(0, u"年龄"_s, stNL);
    addPair(0, u"科室"_s, stKS);
    addPair(0, u"费别"_s, stFB);
    addPair(0, u"可用余额"_s, stYJJYE);
    // The second row starts again at the left. Without the reset its first caption would land in
    // column 16, behind the eight pairs of the first row.
    at = 0;
    addPair(1, u"发药人"_s, stFYR);
    addPair(1, u"配药人"_s, IEdt_pfr);
    addPair(1, u"代办人"_s, EdtDBR);
    addPair(1, u"代办人身份证"_s, EdtDBRSFZ);
    addPair(1, QString(), LabelSFZBH);
    addPair(1, QString(), EditSFZBH);
    addPair(1, QString(), Labeldmcfbh);
    addPair(1, QString(), Editdmcfbh);
    addPair(1, QString(), IEdtFHR);
    addPair(1, QString(), EditFHR);
}

QWidget* TfrmYF_MZDMCFFY::CreateDatePanel()
{
    auto* datePanel = Named<QFrame>(u"PanelRQ"_s, this);
    StartDate_KF = MakeDateEdit(datePanel, u"StartDate_KF"_s);
    EndDate_KF = MakeDateEdit(datePanel, u"EndDate_KF"_s);
    CheBSFQY = Named<QCheckBox>(u"CheBSFQY"_s, u" 是否抢药 "_s, datePanel);
    CheBSFQY->hide();
    chk_YFY = Named<QCheckBox>(u"chk_YFY"_s, u"已发药"_s, datePanel);
    // The manufacturer look-up is made here but not added to the row: its parent is the form, and
    // PanelKeyPress opens it over the line grid through BeginGridLookup.
    IEdtCJ = NewMakerLookup(this);
    auto* dateLayout = new QHBoxLayout(datePanel);
    dateLayout->setContentsMargins(2, 0, 2, 0);
    dateLayout->addWidget(new QLabel(u"处方日期"_s, datePanel));
    dateLayout->addWidget(StartDate_KF);
    dateLayout->addWidget(new QLabel(u"~"_s, datePanel));
    dateLayout->addWidget(EndDate_KF);
    dateLayout->addWidget(CheBSFQY);
    dateLayout->addWidget(chk_YFY);
    dateLayout->addStretch(1);
    return datePanel;
}

QWidget* TfrmYF_MZDMCFFY::CreateGrids()
{
    DBGridEh2 = new TDBGridEh(this, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryMZCF);
    // ListSelect delivers 'Y' in NX, so each listed prescription starts out ticked and the
    // operator unticks what is to be left out.
    DBGridEh2->AddColumn(u"DBGridEh2NX"_s, u"NX"_s, u"选"_s, 30)->SetCheckBox(u"Y"_s, u"N"_s);
    DBGridEh2->ColumnByField(u"NX"_s)->KeyList = {u"Y"_s, u"N"_s};
    const QList<std::tuple<QString, QString, int>> rxColumns {{u"CFLSH0"_s, u"处方号"_s, 110},
        {u"YSXM00"_s, u"医生"_s, 60}, {u"BZMC00"_s, u"病种"_s, 100}, {u"SRRQ00"_s, u"处方日期"_s, 80},
        {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"金额"_s, 70}, {u"CFZT00"_s, u"处方状态"_s, 60},
        {u"LRY000"_s, u"录入员"_s, 60}, {u"BRDZ00"_s, u"病人地址"_s, 120}, {u"SHQK00"_s, u"审核"_s, 60},
        {u"YFBMMC"_s, u"处方发往药房"_s, 90}, {u"ZZDMC0"_s, u"诊断"_s, 150}, {u"FYRQ00"_s, u"发药日期"_s, 80},
        {u"FYSJ00"_s, u"发药时间"_s, 60}, {u"BRSG00"_s, u"身高"_s, 50}, {u"BRTZ00"_s, u"体重"_s, 50}};
    for (const auto& [field, caption, width] : rxColumns) {
        TGridColumn* c = DBGridEh2->AddColumn(u"DBGridEh2"_s + field, field, caption, width);
        // The grid as a whole is made editable below, so this flag is what keeps the data columns
        // fixed and leaves the tick column alone open to change.
        c->ReadOnly = true;
    }
    SetUpListFooters(DBGridEh2);
    DBGridEh2->ColumnByField(u"CFZT00"_s)->PickList = {u"未记账"_s, u"已记账"_s, u"已发药"_s};
    // Keys and captions belong together by position: status "1" shows the second caption, 已记账. A
    // change to one list needs the same change in the other.
    DBGridEh2->ColumnByField(u"CFZT00"_s)->KeyList = {u"0"_s, u"1"_s, u"2"_s};
    DBGridEh2->SetEditable(true);

    DBGridEh1 = new TDBGridEh(this, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryCFMX);
    const QList<std::tuple<QString, QString, int>> lineColumns {{u"YPMC00"_s, u"药品名称"_s, 160},
        {u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"单次量"_s, 70}, {u"PCMC00"_s, u"频次"_s, 60},
        {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用法"_s, 100}, {u"YPZSL0"_s, u"数量"_s, 50},
        {u"SJSL00"_s, u"实际数量"_s, 60}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 70},
        {u"C_YPJE"_s, u"金额"_s, 70}, {u"YPSCCJ"_s, u"厂家"_s, 120}, {u"YPSCPH"_s, u"批号"_s, 80},
        {u"KPHSS0"_s, u"库批号数"_s, 60}, {u"HSKPPH"_s, u"含库批号"_s, 60}, {u"YBLB00"_s, u"医保"_s, 50},
        {u"ZFBL00"_s, u"自付"_s, 40}, {u"GJBZBM"_s, u"国家医保编码"_s, 120}, {u"GJBZMC"_s, u"国家医保名称"_s, 120}};
    for (const auto& [field, caption, width] : lineColumns) {
        TGridColumn* c = DBGridEh1->AddColumn(u"DBGridEh1"_s + field, field, caption, width);
        // Manufacturer and batch number are the two fields the operator may correct before
        // dispensing; the rest of the line stays as prescribed.
        c->ReadOnly = field != u"YPSCCJ"_s && field != u"YPSCPH"_s;
    }
    SetUpLineFooters(DBGridEh1);
    // The insurance classes by their names alone.
    DBGridEh1->ColumnByField(u"YBLB00"_s)->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s};
    // Matched by position with the names above, so "4" shows as 甲类 and "7" as 非医保. The paint
    // handler tests the same "7" to leave uninsured lines without the green text.
    DBGridEh1->ColumnByField(u"YBLB00"_s)->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    // SJSL00 is the quantity less JYSL00. FormShow swaps it in for YPZSL0 when YS_ZSDSYSFJY is on,
    // so just one of the two quantity columns is shown at first.
    DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    DBGridEh1->ColumnByField(u"KPHSS0"_s)->SetVisible(false);
    DBGridEh1->ColumnByField(u"HSKPPH"_s)->SetVisible(false);
    DBGridEh1->SetEditable(true);

    auto* splitter = Named<QSplitter>(u"Splitter1"_s, Qt::Vertical, this);
    splitter->addWidget(DBGridEh2);
    splitter->addWidget(DBGridEh1);
    return splitter;
}

// The slots run through Guarded, so a new handler should be connected the same way. The check
// boxes use clicked and not toggled: clicked comes from the user alone, so a setChecked in the
// code does not start a look-up.
void TfrmYF_MZDMCFFY::ConnectHandlers()
{
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(btnInput, &QToolButton::clicked, this, Guarded([this] { btnInputClick(); }));
    connect(btnElectricCard, &QToolButton::clicked, this, Guarded([this] { btnElectricCardClick(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { btnFilterClick(); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { Z1Click(); }));
    connect(btnShow, &QToolButton::clicked, this, Guarded([this] { btnShowClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, Guarded([this] { CloseForm(); }));
    // The day limit is part of the list's SQL, so a change of the tick must open the list anew; it
    // does so by reading the card again.
    connect(chk_cfts, &QCheckBox::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(CheBSFQY, &QCheckBox::clicked, this, Guarded([this] { CheBSFQYClick(); }));
    connect(chk_YFY, &QCheckBox::clicked, this, Guarded([this] { chk_YFYClick(); }));
    connect(Button1, &QToolButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(N1, &QAction::triggered, this, Guarded([this] { N1Click(); }));
    connect(N2, &QAction::triggered, this, Guarded([this] { N2Click(); }));
    connect(N3, &QAction::triggered, this, Guarded([this] { N3Click(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(btnDY, &QToolButton::clicked, this, Guarded([this] { btnDYClick(); }));
    connect(mniDY_MZCF_DY, &QAction::triggered, this, Guarded([this] { btnDYClick(); }));
    connect(mniDY_MZCF_YL, &QAction::triggered, this, Guarded([this] { PrintCheckedPrescriptions(u"V"_s, false); }));
    connect(N4, &QAction::triggered, this, Guarded([this] { PrintCheckedPrescriptions(u"D"_s, false); }));
    connect(btnLIS, &QToolButton::clicked, this, Guarded([this] { btnLISClick(); }));
    connect(btnZLXX, &QToolButton::clicked, this, Guarded([this] { btnZLXXClick(); }));
    connect(btnDZSQD, &QToolButton::clicked, this, Guarded([this] { btnDZSQDClick(); }));
    connect(btnScan, &QToolButton::clicked, this, Guarded([this] { btnScanClick(); }));
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { MZCFRowChanged(); }));
    connect(IEdtFHR, &QLineEdit::returnPressed, this, Guarded([this] { IEdtFHRKeyPress(); }));
}

// The list's rows by their class colour, the lines' insured ones in green, dates as dates.
void TfrmYF_MZDMCFFY::SetUpGridPaint()
{
    // The stripe colour is laid down first and a class colour may then replace it. With
    // classColours_ on, CFDGS0 "0" gives fuchsia, "2" and "3" aqua and "4" the tooltip colour.
    // ListSelect turns a null class into "5", which matches no branch and keeps the stripe.
    DBGridEh2->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        Q_UNUSED(column);
        quint32 color = 0xFFFFFF;
        GetGridEhStripeColor(DBGridEh2, record, color);
        background = ColorFromWin(color);
        if (!classColours_)
            return;
        const int field = QueryMZCF->FieldIndex(u"CFDGS0"_s);
        const QString cls = field < 0 ? QString() : QueryMZCF->AsStringAt(record, field).trimmed();
        if (cls.isEmpty())
            return;
        if (cls == u"0"_s)
            background = ColorFromWin(clFuchsia);
        else if (cls == u"2"_s || cls == u"3"_s)
            background = ColorFromWin(clAqua);
        else if (cls == u"4"_s)
            background = QApplication::palette().color(QPalette::ToolTipBase);
        else
            return;
        // Reached only after a class colour was set. Black keeps the text readable on these bright
        // backgrounds even if the theme uses light text; other rows keep the theme's colour.
        text = Qt::black;
    };
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        Q_UNUSED(column);
        quint32 color = 0xFFFFFF;
        GetGridEhStripeColor(DBGridEh1, record, color);
        background = ColorFromWin(color);
        const int insured = QueryCFMX->FieldIndex(u"YBLB00"_s);
        if (insured >= 0 && QueryCFMX->AsStringAt(record, insured) != u"7"_s)
            text = Qt::darkGreen;
    };
    DBGridEh2->OnGetContentStyle = [this](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole)
            return {};
        const TGridColumn* c = DBGridEh2->Column(column);
        if (!c)
            return {};
        const QString name = c->FieldName();
        if (name == u"SRRQ00"_s || name == u"JZRQ00"_s || name == u"FYRQ00"_s) {
            const int field = QueryMZCF->FieldIndex(name);
            const QString text = field < 0 ? QString() : QueryMZCF->AsStringAt(record, field);
            // An empty date answers with an empty string and is not sent to the formatter. For the
            // other columns and roles the handler answers an invalid QVariant, so it has nothing
            // to say about them.
            return text.isEmpty() ? QString() : FormatDateText(text, u"0"_s);
        }
        return {};
    };
}

TfrmYF_MZDMCFFY::~TfrmYF_MZDMCFFY() = default;

void TfrmYF_MZDMCFFY::FormCreate()
{
    TBaseDLLForm::FormCreate();
}

QWidget* TfrmYF_MZDMCFFY::InitialFocusControl()
{
    // isVisible is true only once the form itself is on screen; asked before that, or with the
    // edit hidden or disabled, the base form's choice is used.
    return UEdtGHH->isVisible() && UEdtGHH->isEnabled() ? UEdtGHH : TBaseDLLForm::InitialFocusControl();
}

// Brings the widgets built by the constructor in line with the site style and the system
// parameters, and resets what must not survive from an earlier showing: the reminder flag, the
// card kind and the prepaid balance.
void TfrmYF_MZDMCFFY::FormShow()
{
    const QString site = OralSlipPrintStyle;
    const QString deptNo = QString::number(PharmacyDeptNo);

    ReminderShown = false;
    ReadKindRequest = u"1"_s;
    {
        // The day comes from the database and not from the workstation's clock, because the list
        // conditions compare with SYSDATE. Both edits start on it, so charged prescriptions are at
        // first listed for that one day.
        auto now = OpenNewQuery(u"SELECT SYSDATE NOW_DAY FROM DUAL"_sql);
        const QDate today = now->FieldByName(u"NOW_DAY"_s).AsDateTime().date();
        StartDate_KF->setDate(today);
        EndDate_KF->setDate(today);
    }

    // The parameter is both switch and text: "N" leaves the title alone, and any other value is
    // placed between 门诊 and 处方发药.
    const QString otherKind = GetSysParam(u"YF_DMCFQTJF"_s, u"N"_s);
    if (otherKind != u"N"_s)
        setWindowTitle(u"门诊"_s + otherKind + u"处方发药"_s);

    if (site != u"7"_s) {
        // YF_SFYXYFQY holds either "Y" for all pharmacies or a comma list of pharmacy numbers:
        // with "12,15", pharmacy 12 gets the box and pharmacy 13 does not. AppendPharmacyRule
        // repeats this test, so the two must be changed together.
        if (site == u"4"_s || GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s) == Yes
            || CommaListHolds(GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s), deptNo)) {
            CheBSFQY->show();
            CheBSFQY->setChecked(false);
            UEdtCFH->setFocus();
        }
    } else {
        IEdtFHR->setEnabled(false);
    }

    if (GetSysParam(u"YS_ZSDSYSFJY"_s, u"N"_s) == Yes) {
        DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(true);
        DBGridEh1->ColumnByField(u"YPZSL0"_s)->SetVisible(false);
    }

    LabelSFZBH->show();
    EditSFZBH->show();
    EditSFZBH->setEnabled(false);
    PanelBRXX->setMinimumHeight(79);
    if (site == u"24"_s) {
        Labeldmcfbh->show();
        Editdmcfbh->show();
        EditSFZBH->setEnabled(true);
    }

    // Two settings share one button. "Y" or "M" turns on pharmacist review with its list column
    // and the actions N2 and N3; YF_SFSYPASSXT turns on N1. Button1 shows as soon as either is on,
    // and the menu then holds what applies.
    const QString reviewSetting = GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s);
    const bool reviews = reviewSetting == Yes || reviewSetting == u"M"_s;
    const bool screening = GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s) == Yes;
    Button1->setVisible(reviews || screening);
    DBGridEh2->ColumnByField(u"SHQK00"_s)->SetVisible(reviews);
    N2->setVisible(reviews);
    N3->setVisible(reviews);
    N1->setVisible(screening);

    const QString recentDays = GetSysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"0"_s);
    // "0" switches the day limit off and hides its panel. Any other value is the number of days to
    // start with, already ticked; AppendRecentAndRegistration looks at both the panel's visibility
    // and the tick.
    if (recentDays != u"0"_s) {
        Panel_cfts->show();
        // 115 as the old screen had it, or what the days and the caption beside them need in this font.
        Panel_cfts->setFixedWidth(std::max(115, Panel_cfts->sizeHint().width()));
        chk_cfts->setChecked(true);
        edt_cfts->setText(recentDays);
    } else {
        Panel_cfts->hide();
    }

    PrepaidPatientId.clear();
    PrepaidCardBalance = 0;

    // The first comma-separated part decides: "Y,0" shows the button, "N,0" hides it.
    btnZLXX->setVisible(GetDelimitedItem(GetSysParam(u"YF_ZYBYSFSXZLJL"_s, u"N,0"_s), u","_s, 1, u"N"_s) == Yes);
    // Must come after the line above, since it overrides it: with "4" as the second part, as in
    // "N|4", the button is shown whatever the first setting said, and gets another caption.
    if (GetDelimitedItem(GetSysParam(u"YJ_Medicalinfo"_s, u"N|0"_s), u"|"_s, 2, u"0"_s) == u"4"_s) {
        btnZLXX->show();
        btnZLXX->setText(u"360患者"_s);
    }

    btnLIS->setVisible(QueryFirstValue(u"select 1 from xt_yyxt00 where  xtdm00='J'"_sql) == u"1"_s);

    // Scanning is on for the whole house with CA_QY "1", or for the departments listed in CA_YFQY.
    // The test uses the operator's current department, not the pharmacy number. Where it is on,
    // the QR login starts at once when the form is shown.
    if (GetDictValue(u"CA认证接口配置"_s, u"CA_QY"_s, u"0"_s) == u"1"_s
        || CommaListHolds(GetDictValue(u"CA认证接口配置"_s, u"CA_YFQY"_s, u"0"_s), QString::number(CurDeptNo))) {
        btnScan->show();
        TheCAManager()->LoginByQrCode(QString::number(CurOperatorNo));
    }

    YJ_Medicalinfo = GetSysParam(u"YJ_Medicalinfo"_s, u"N"_s);
    // Only the first character of the setting is kept, so whatever follows the "K" does not matter
    // to the button.
    ApplicationFormMode = GetSysParam(u"YJ_DZSQDDYDZ"_s, u"N"_s).left(1);
    btnDZSQD->setVisible(ApplicationFormMode == u"K"_s);

    // Kept in a member because the paint handler asks for it cell by cell; a changed setting takes
    // effect the next time the form is shown.
    classColours_ = GetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"N"_s) == Yes;
    ShowModuleHint(u"请输入挂号号然后回车"_s);
}

void TfrmYF_MZDMCFFY::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryMZCF->Close();
    QueryCFMX->Close();
}

// Listing

// The pharmacy rule: this pharmacy's prescriptions only, unless prescriptions may be taken over from
// another pharmacy here and "是否抢药" is ticked.
void TfrmYF_MZDMCFFY::AppendPharmacyRule(Sql& sql, QVariantMap& params) const
{
    const QString grabbing = GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s);
    const bool mayGrab
        = OralSlipPrintStyle == u"4"_s || grabbing == Yes || CommaListHolds(grabbing, QString::number(PharmacyDeptNo));
    // Returning without a condition lists the prescriptions of all pharmacies. The tick alone is
    // not enough: the setting or site "4" must allow it as well.
    if (mayGrab && CheBSFQY->isChecked())
        return;
    sql += u" AND C.YFBMBH=:YFBMBH"_sql;
    params[u"YFBMBH"_s] = PharmacyDeptNo;
}

// Adds the two optional conditions to a statement that already has its WHERE: the day limit of the
// toolbar panel and the registration number.
void TfrmYF_MZDMCFFY::AppendRecentAndRegistration(Sql& sql, QVariantMap& params) const
{
    if (Panel_cfts->isVisible() && chk_cfts->isChecked()) {
        // Only charged prescriptions (status '1') are held to the limit; others pass through the
        // second half. The 8 hours let the early morning count as the day before: with 3 days, at
        // 07:00 on the 10th the limit is the 6th, and from 08:00 on it is the 7th.
        sql += u" and ((C.CFZT00='1' and C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours'"
               u" - make_interval(days => cast(:CFTS as integer)),'YYYYMMDD')) or (C.CFZT00<>'1') )"_sql;
        params[u"CFTS"_s] = DayCount(edt_cfts->text().trimmed(), 0);
    }
    // Mode 0 means the patient was found by a typed registration number, and the list stays with
    // that one visit. Card, swipe and card-face look-ups set 3 and get all the patient's visits.
    if (ReadMode == 0) {
        sql += u" AND C.GHH000=:GHH000"_sql;
        params[u"GHH000"_s] = UEdtGHH->text().trimmed();
    }
}

// Opens the list for PatientId in one of two forms. Dispensed means status '2' written within the
// last two days. Otherwise it takes charged ones whose charge date lies between the two date
// edits, plus status '0' and '4' written within YF_MZCFBLTS days.
void TfrmYF_MZDMCFFY::OpenList(bool dispensed)
{
    // An emptied day box is filled from the setting again before its text becomes a query
    // parameter.
    if (Panel_cfts->isVisible() && chk_cfts->isChecked() && edt_cfts->text().trimmed().isEmpty())
        edt_cfts->setText(GetSysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"0"_s));
    // A filter left from the previous patient would go on hiding rows of the new list.
    ClearGridEhFilter(DBGridEh2);
    QVariantMap params {{u"BRID00"_s, PatientId}};
    Sql sql = ListSelect + u" WHERE C.BRID00=:BRID00"_sql;
    AppendPharmacyRule(sql, params);
    if (dispensed) {
        sql += u" AND (C.CFZT00='2' AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '6 hours' - interval '2 days','YYYYMMDD')) "_sql;
    } else {
        // The two halves look at different dates: JZRQ00, the charge date, against the edits, and
        // SRRQ00 against the day count. The 6 hours shift the change of day: with 2 days, at 05:00
        // on the 10th the count reaches back to the 7th, at 07:00 to the 8th.
        sql += u" AND (((C.CFZT00 = '1') And (C.JZRQ00 between :KSRQ and :JSRQ))"
               u" OR (C.CFZT00 in ('0','4')"
               u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '6 hours' - make_interval(days => cast(:BLTS as integer)),'YYYYMMDD')))"_sql;
        params[u"KSRQ"_s] = YmdText(StartDate_KF);
        params[u"JSRQ"_s] = YmdText(EndDate_KF);
        params[u"BLTS"_s] = DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"2"_s), 2);
    }
    // These clauses also carry the join to BM_YGBM00, which ListSelect names in its FROM without a
    // condition. Left out, each prescription would come back once for every staff row.
    sql += ListKindClauses;
    AppendRecentAndRegistration(sql, params);
    sql += u" ORDER BY C.CFLSH0"_sql;
    // A value no prescription number has. It makes the first row of the new list count as a change
    // even if it is the same prescription as before; otherwise MZCFRowChanged would skip it.
    handledRowKey_ = u"\x01"_s;
    OpenListQuery(QueryMZCF, sql, params);
}

void TfrmYF_MZDMCFFY::ListPatient()
{
    // No patient found yet: nothing to list (an empty id is no number to the database).
    if (PatientId.trimmed().isEmpty()) {
        ClearForm();
        return;
    }
    // The list comes first because ShowAccount uses its current row to choose the registration to
    // show. AfterListOpened comes last, as it needs to know whether there is still a list.
    OpenList(false);
    ShowAccount(PatientId);
    AfterListOpened();
}

// The common end of a listing: the reminder for an empty list, the lines of the first one otherwise.
void TfrmYF_MZDMCFFY::AfterListOpened()
{
    // ShowAccount may have closed the list through ClearForm, so Active has to be tested before
    // IsEmpty.
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty()) {
        UEdtGHH->setFocus();
        UEdtGHH->selectAll();
        ShowPendingReminder();
        return;
    }
    QueryMZCF->First();
    // After a card or swipe look-up the edit holds no number of this patient, so it takes the
    // first listed one; RegistrationNo is set from it below.
    UEdtGHH->setText(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    RegistrationNo = UEdtGHH->text().trimmed();
}

// Loads the lines of the current prescription and leaves QueryCFMX ready for cached edits. Called
// both by the row-change handler and directly after a list was opened.
void TfrmYF_MZDMCFFY::OpenLines()
{
    // Without a current row the number is empty and the query is still run, so the lines of the
    // last prescription do not stay in the lower grid.
    const QString number
        = QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString();
    // The amounts are the window's own: neither cached nor written.
    QueryCFMX->SetCachedUpdates(false);
    QueryCFMX->SetUpdateObject(nullptr);
    // DJL000 puts back the zero that to_char drops: a dose of .5 with the unit mg reads 0.5mg.
    // SJSL00 is the quantity less JYSL00, so 10 with 3 gives 7, and a null JYSL00 counts as 0.
    // C_YPJE comes back null and only reserves a column for the amount.
    OpenListQuery(QueryCFMX,
        u"SELECT X.CFID00,X.CFLSH0,X.YPNM00,X.YPMC00,X.YPGG00,X.LSDJ00,X.YPZSL0,X.CFDW00,"
        u" (case when substr(trim(to_char(X.CSL000)),1,1)='.' then '0' else '' end)::varchar2"
        u"||trim(to_char(X.CSL000))::varchar2||X.JLDW00 DJL000,"
        u" X.PCMC00,trim(nvl(X.YFSMMC,'')||nvl(X.YPYFMC,'')||nvl(X.ZJYFMC,'')||nvl(X.XMYFMC,'')) YYFF00,"
        u" (X.YYSJ00*nvl(X.ZQCD00,1))||X.YYSJDW YYTS00,X.YPZSL0-nvl(X.JYSL00,0) SJSL00,X.JYSL00,X.ZHL000,X.YBLB00,"
        u" X.ZFBL00,X.YPSCCJ,X.YPSCPH,X.KPHSS0,X.HSKPPH,B.GJBZBM,B.GJBZMC,X.ZB0000,cast(null as numeric) C_YPJE"
        u" FROM YF_MZCFMX X LEFT JOIN BM_YD0000 B ON B.YPNM00=X.YPNM00"
        u" WHERE X.CFLSH0=:CFLSH0 AND X.SFZBY0='N'"
        u" ORDER BY X.ZB0000,X.CFID00"_sql,
        {{u"CFLSH0"_s, number}});
    // Fills C_YPJE. It must run while caching is off, or the computed amounts would wait as
    // changes of the lines beside the operator's own.
    FillLineAmounts(QueryCFMX);
    QueryCFMX->SetUpdateObject(&updCFMX);
    QueryCFMX->SetCachedUpdates(true);
}

// Follows the cursor of the upper grid with the account panel and the lines of the prescription it
// stands on.
void TfrmYF_MZDMCFFY::MZCFRowChanged()
{
    const QString key
        = QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString();
    // Three cases are skipped: the row already shown, a signal raised by this handler's own work
    // (ShowAccount can close the list through ClearForm), and rows passed while ticked
    // prescriptions are being printed.
    if (key == handledRowKey_ || inRowChange_ || printingChecked_)
        return;
    handledRowKey_ = key;
    if (key.isEmpty())
        return;
    inRowChange_ = true;
    // Resets the flag on each way out, an exception included. If it stayed set, the lines would no
    // longer follow the selected row.
    const auto done = qScopeGuard([this] { inRowChange_ = false; });
    ShowAccount(QueryMZCF->FieldByName(u"BRID00"_s).AsString());
    OpenLines();
}

// Fills the patient panel, identity texts and balance. If the account view has no row for the
// patient, the whole form is cleared, and that closes the list too, so callers must not count on
// an open list afterwards.
void TfrmYF_MZDMCFFY::ShowAccount(const QString& patientId)
{
    // Set to zero before anything can return, so a patient without an account does not inherit the
    // last one's balance.
    AvailableBalance = 0;
    if (patientId.trimmed().isEmpty()) {
        ClearForm();
        return;
    }
    QVariantMap params {{u"BRID00"_s, patientId}};
    Sql sql = u"SELECT (select BRZJBH from BM_BRXXB0 where BRID00=X.BRID00) BRZJBH,"
              u" (select BRLXXM from BM_BRXXB0 where BRID00=X.BRID00) BRLXXM,"
              u" (select LXRSFZ from BM_BRXXB0 where BRID00=X.BRID00) LXRSFZ,"
              u" X.XM0000,X.XB0000,X.CSRQ00,X.FBMC00,X.GHH000,X.YBSBK0,B.BMMC00 GHKSMC"
              u" FROM VW_YF_MZBRZH X,BM_BMBM00 B"
              u" WHERE X.BRID00=:BRID00"_sql;
    // With a list open, the panel shows the visit the current prescription belongs to. Without
    // one, the ORDER BY puts the highest registration number first, and that row is shown.
    if (QueryMZCF->Active() && !QueryMZCF->IsEmpty()) {
        sql += u" AND X.GHID00=:GHID00"_sql;
        params[u"GHID00"_s] = QueryMZCF->FieldByName(u"GHID00"_s).AsString();
    }
    sql += u" AND X.GHKS00=B.BMBH00 ORDER BY X.GHH000 DESC"_sql;
    OpenListQuery(QueryBRZHXX, sql, params);

    // PrepaidPatientId says whose prepaid balance is held, so stepping through one patient's rows
    // does not fetch it again. A card read and FormShow clear it to force a fresh fetch.
    if (PrepaidPatientId.isEmpty() || PrepaidPatientId != patientId) {
        if (!QueryBRZHXX->IsEmpty() && QueryBRZHXX->FieldByName(u"YBSBK0"_s).AsString() == u"1"_s
            && GetSysParam(u"SF_SFQYMST"_s, u"N"_s) == Yes) {
            PrepaidPatientId = patientId;
            // The leading :: is needed: inside the class the plain name means the member, which
            // hides the function of that name.
            PrepaidCardBalance = ::PrepaidCardBalance(SafeStrToFloat(patientId));
        }
    }

    if (QueryBRZHXX->IsEmpty()) {
        ClearForm();
        UEdtGHH->setFocus();
        UEdtGHH->selectAll();
        return;
    }

    PatientIdentityNo = QueryBRZHXX->FieldByName(u"BRZJBH"_s).AsString();
    AgentName = QueryBRZHXX->FieldByName(u"BRLXXM"_s).AsString();
    AgentIdentityNo = QueryBRZHXX->FieldByName(u"LXRSFZ"_s).AsString();
    EditSFZBH->setText(PatientIdentityNo);
    EdtDBR->setText(AgentName);
    EdtDBRSFZ->setText(AgentIdentityNo);
    stXM->setText(QueryBRZHXX->FieldByName(u"XM0000"_s).AsString().trimmed());
    ShowSex(stXB, QueryBRZHXX->FieldByName(u"XB0000"_s).AsString());
    stFB->setText(QueryBRZHXX->FieldByName(u"FBMC00"_s).AsString().trimmed());
    stKS->setText(QueryBRZHXX->FieldByName(u"GHKSMC"_s).AsString().trimmed());
    stNL->setText(GetAgeText(QueryBRZHXX->FieldByName(u"CSRQ00"_s).AsString()));
    stFYR->setText(CurOperatorName);
    AvailableBalance = GetAvailableBalance(patientId);
    // A balance is shown only when the card was read: 20.5 available and 10 prepaid give "30.50".
    // After a look-up by number the label shows "0", whatever the account holds.
    stYJJYE->setText(CardWasRead ? QString::asprintf("%1.2f", AvailableBalance + PrepaidCardBalance) : u"0"_s);
    UEdtGHH->setText(QueryBRZHXX->FieldByName(u"GHH000"_s).AsString());
}

// Empties the panel and closes both datasets but leaves PatientId alone; AfterListOpened relies on
// that when it goes on to the reminder with a closed list.
void TfrmYF_MZDMCFFY::ClearForm()
{
    UEdtGHH->clear();
    UEdtCFH->clear();
    for (QLabel* label : {stXM, stXB, stNL, stKS, stFB, stYJJYE, stFYR})
        label->clear();
    for (QLineEdit* edit : {EditSFZBH, EdtDBR, EdtDBRSFZ, Editdmcfbh})
        edit->clear();
    QueryMZCF->Close();
    QueryCFMX->Close();
}

// Tells the operator at which pharmacies the patient still has prescriptions to collect. No
// pharmacy rule is applied, because the message is meant to cover the other pharmacies as well.
void TfrmYF_MZDMCFFY::ShowPendingReminder()
{
    if (PatientId.trimmed().isEmpty())
        return;
    QVariantMap params {{u"BRID00"_s, PatientId}};
    Sql sql = u"Select distinct Trim((select B.BMMC00 FROM BM_BMBM00 B WHERE B.BMBH00=C.YFBMBH))::varchar2"
              u"||decode(C.CFDGS0,'0','【麻精处方】','')::varchar2 WLYBM0 "
              u" from YF_MZCF00 C"
              u" Where C.BRID00=:BRID00"
              u" AND ((C.CFZT00 = '1'"_sql;
    // The age limit is for charged prescriptions only and is added while their bracket is still
    // open. With the setting at its default "Y" they are reported however old they are.
    if (GetSysParam(u"YF_CFFYYJZYGYSFXS"_s, u"Y"_s) == u"N"_s) {
        sql += u" AND C.JZRQ00>TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:YJZTS as integer)),'YYYYMMDD')"_sql;
        params[u"YJZTS"_s] = DayCount(GetSysParam(u"YF_MZCFYJZBLTS"_s, u"30"_s), 30);
    }
    // The first clause leaves out a charged prescription as long as another of this patient's, in
    // status '0', refers to it through BCCFH0. The brackets opened in the first piece of the
    // statement close in this one, so the pieces can only be changed together.
    sql += u" AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 AND D.BRID00=:BRID00 AND D.CFZT00='0'))"
           u" OR (C.CFZT00 in ('0','4')"
           u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:BLTS as "
           u"integer)),'YYYYMMDD')"
           u" AND C.BCCFH0 IS NULL))"
           u" AND C.SFKSLY='N'"_sql
        + HasSomethingToHandOut();
    params[u"BLTS"_s] = DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"2"_s), 2);
    auto rows = OpenNewQuery(sql, params);
    QString result;
    // A single pharmacy follows the heading on the same line; several are put on a line each by
    // the leading carriage return. With no rows the loop adds nothing and the text stays empty.
    if (rows->RecordCount() == 1) {
        result = rows->FieldByName(u"WLYBM0"_s).AsString();
    } else {
        for (rows->First(); !rows->Eof(); rows->Next())
            result += u"\r"_s + rows->FieldByName(u"WLYBM0"_s).AsString() + u" "_s;
    }
    // The message comes once; the flag is reset by FormShow and by unticking 已发药.
    if (result.trimmed().isEmpty() || ReminderShown)
        return;
    ShowMsg(u"该病人在:"_s + result + u"\r"_s + u"还有处方未领，请提醒病人及时领药."_s);
    ReminderShown = true;
}

// Finding the patient

void TfrmYF_MZDMCFFY::TBtnReadCardClick()
{
    // The parameter depends on the kind of card asked for, so it has to be built before the
    // request is reset below.
    const QString param = PatientCardParameter(ReadKindRequest);
    ReadKind = ReadKindRequest;
    // The request holds for one read only. It goes back to "1" before the card is read, so an
    // electronic card read that fails does not turn the next press of the normal button into
    // another one.
    ReadKindRequest = u"1"_s;
    // The tick for dispensed ones is taken away on each way out, a failed read included, because
    // the list opened here shows what is still to be dispensed.
    const auto untick = qScopeGuard([this] {
        const QSignalBlocker blocker(chk_YFY);
        chk_YFY->setChecked(false);
    });

    QString patientId;
    if (!ReadCardPatientId(patientId, param))
        return;
    PatientId = patientId;
    // The platform's balance is fetched before ListPatient, since ShowAccount reads and shows the
    // balance there. The cast gives null for another kind of manager, and the download is then
    // left out.
    if (PrepayPlatformOpenMZ == Yes) {
        if (auto* platform = dynamic_cast<TgtKVBPTJKManager*>(CardPayPlatformManager))
            platform->DownloadBalance(false, QString(), SafeStrToFloat(PatientId), 0, false);
    }
    PrepaidPatientId.clear();
    PrepaidCardBalance = 0;
    CardWasRead = true;
    ReadMode = 3;
    ListPatient();
}

void TfrmYF_MZDMCFFY::btnElectricCardClick()
{
    // The kind must be set before the shared handler runs; that handler uses it once and puts it
    // back.
    ReadKindRequest = u"2"_s;
    TBtnReadCardClick();
}

void TfrmYF_MZDMCFFY::btnInputClick()
{
    QString text;
    if (!PromptInputText(u"请输入患者卡面号:"_s, text))
        return;
    if (text.trimmed().isEmpty()) {
        ShowMsg(u"未输入卡面号！"_s);
        return;
    }
    // Only card rows with zt0000 '1' count, so a number whose card has another state is reported
    // as not found.
    OpenListQuery(qryBRID, u"select BRID00 From ic_yhxx00 where zt0000='1' and KMH000=:KMH000"_sql,
        {{u"KMH000"_s, text.trimmed()}});
    if (qryBRID->IsEmpty()) {
        ShowMsg(u"未查询到该卡面号【"_s + text + u"】，请确认卡面号是否正确！"_s);
        return;
    }
    PatientId = qryBRID->FieldByName(u"BRID00"_s).AsString();
    // A card-face number names the patient, as a swiped case number does: all his prescriptions, not
    // those of a registration number left in the edit by an earlier look-up. The card stays unread.
    ReadMode = 3;
    ListPatient();
    const QSignalBlocker blocker(chk_YFY);
    chk_YFY->setChecked(false);
}

// The card-holder rule: a patient with an active card account, whose fee category is not the one for
// patients without card and who has no ordinary registration, is found by card only.
bool TfrmYF_MZDMCFFY::CardHolderRefused(const QString& patientId, const QString& feeCategory) const
{
    if (!HasActiveCardAccount(patientId))
        return false;
    if (feeCategory == GetSysParam(u"XT_BRBYKFB"_s, u"1"_s))
        return false;
    if (ExistsRegistration(UEdtGHH->text().trimmed()))
        return false;
    // The operator is told here, so a caller that gets true only has to stop.
    ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
    return true;
}

// Sets the three members and not the edits; the edits are filled by ShowAccount once the listing
// goes ahead.
void TfrmYF_MZDMCFFY::ReadIdentityTexts(const QString& patientId)
{
    auto texts = OpenNewQuery(
        u"select BRZJBH,BRLXXM,LXRSFZ from bm_brxxb0 where brid00=:BRID00"_sql, {{u"BRID00"_s, patientId}});
    PatientIdentityNo = texts->FieldByName(u"BRZJBH"_s).AsString();
    AgentName = texts->FieldByName(u"BRLXXM"_s).AsString();
    AgentIdentityNo = texts->FieldByName(u"LXRSFZ"_s).AsString();
}

// The look-up by registration number; answers false when nothing was listed.
bool TfrmYF_MZDMCFFY::FindByRegistration(bool cardHolderRule)
{
    auto registration = OpenNewQuery(
        u"SELECT BRID00,FBBH00 FROM SF_BRXXB0 WHERE GHH000=:GHH000"_sql, {{u"GHH000"_s, UEdtGHH->text().trimmed()}});
    if (registration->IsEmpty()) {
        ShowMsg(u"该挂号号不存在！"_s);
        ClearForm();
        UEdtGHH->setFocus();
        return false;
    }
    PatientId = registration->FieldByName(u"BRID00"_s).AsString();
    const QString fee = registration->FieldByName(u"FBBH00"_s).AsString();
    ReadIdentityTexts(PatientId);
    // The rule needs the patient and the fee category, so it can only be asked after the
    // registration was read. A refusal ends here with no new list opened.
    if (cardHolderRule && CardHolderRefused(PatientId, fee))
        return false;
    ListPatient();
    // True means that the listing was run; it may still have come out empty, which AfterListOpened
    // deals with.
    return true;
}

void TfrmYF_MZDMCFFY::UEdtGHHKeyDown(int& key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // A swipe leaves the case number in the edit; a typed registration number is put back.
    const QString typed = UEdtGHH->text();
    // Enter is handed to the swipe reader as a carriage return, the end of a swipe. The text was
    // saved beforehand because the reader works on the edit itself.
    QChar swipeKey = u'\r';
    if (ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, swipeKey)) {
        const QString caseNo = UEdtGHH->text().trimmed();
        auto patient = OpenNewQuery(
            u"SELECT BRID00,BRZJBH,BRLXXM,LXRSFZ FROM BM_BRXXB0 WHERE BRBLH0=:BRBLH0"_sql, {{u"BRBLH0"_s, caseNo}});
        // If no patient has this case number the id is empty, and ListPatient then clears the form
        // instead of listing.
        PatientId = patient->FieldByName(u"BRID00"_s).AsString();
        PatientIdentityNo = patient->FieldByName(u"BRZJBH"_s).AsString();
        AgentName = patient->FieldByName(u"BRLXXM"_s).AsString();
        AgentIdentityNo = patient->FieldByName(u"LXRSFZ"_s).AsString();
        // A case number must not stay where the other methods expect a registration number;
        // AfterListOpened puts the right one in.
        UEdtGHH->clear();
        ReadMode = 3;
        CardWasRead = false;
        ListPatient();
        return;
    }
    UEdtGHH->setText(typed);
    CardWasRead = false;
    ReadMode = 0;
    FindByRegistration(true);
}

void TfrmYF_MZDMCFFY::CheBSFQYClick()
{
    if (UEdtGHH->text().trimmed().isEmpty())
        return;
    // Runs the look-up again so that the changed tick takes part in the pharmacy rule. Site "4"
    // does so without the card-holder rule.
    FindByRegistration(OralSlipPrintStyle != u"4"_s);
}

// Looks up one prescription and opens its own list instead of going through ListPatient, so
// neither the date edits nor ReadMode play a part.
void TfrmYF_MZDMCFFY::UEdtCFHKeyDown(int& key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    CardWasRead = false;
    const QString number = UEdtCFH->text().trimmed();
    if (number.isEmpty())
        return;
    auto prescription = OpenNewQuery(u"SELECT BRID00 FROM YF_MZCF00 WHERE CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, number}});
    if (prescription->IsEmpty()) {
        ShowMsg(u"该处方号不存在！"_s);
        ClearForm();
        UEdtCFH->setFocus();
        UEdtCFH->selectAll();
        return;
    }
    PatientId = prescription->FieldByName(u"BRID00"_s).AsString();
    // The card object may be missing, so the patient is passed on to it only when it is there.
    if (ICKParam)
        ICKParam->PatientId = PatientId;
    const QString fee
        = QueryFirstValue(u"SELECT FBBH00 FROM SF_BRXXB0 WHERE BRID00=:BRID00"_sql, {{u"BRID00"_s, PatientId}});
    // Here the card-holder rule can be switched off: YF_DMFYSFXZDKCZ set to "0" lets a card holder
    // be found by prescription number. The setting is tested first, so the rule shows no warning
    // when it is off.
    if (GetSysParam(u"YF_DMFYSFXZDKCZ"_s, u"1"_s) != u"0"_s && CardHolderRefused(PatientId, fee))
        return;
    ShowAccount(PatientId);
    ClearGridEhFilter(DBGridEh2);
    QVariantMap params {{u"CFLSH0"_s, number}};
    Sql sql = ListSelect + u" WHERE C.CFLSH0=:CFLSH0"_sql;
    AppendPharmacyRule(sql, params);
    // Unlike the list by patient, a charged prescription is found here whatever its date; only
    // status '0' and '4' are bound to the day count.
    sql += u" AND ((C.CFZT00 = '1')"
           u" OR (C.CFZT00 in ('0','4')"
           u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '6 hours' - make_interval(days => cast(:BLTS as integer)),'YYYYMMDD')))"_sql;
    params[u"BLTS"_s] = DayCount(GetSysParam(u"YF_MZCFBLTS"_s, u"2"_s), 2);
    sql += ListKindClauses;
    // As in OpenList, this makes the found row count as new even if it was the last one shown.
    handledRowKey_ = u"\x01"_s;
    OpenListQuery(QueryMZCF, sql, params);
    if (QueryMZCF->IsEmpty()) {
        ShowMsg(u"无可发药处方，请核对处方是否过期！"_s);
        return;
    }
    QueryMZCF->First();
    OpenLines();
}

// Ticking lists what was dispensed in the last days; unticking goes back to the open prescriptions
// and lets the reminder appear again.
void TfrmYF_MZDMCFFY::chk_YFYClick()
{
    if (!chk_YFY->isChecked()) {
        TBtnPrint->setEnabled(false);
        ReminderShown = false;
        ListPatient();
        return;
    }
    if (UEdtGHH->text().trimmed().isEmpty() || PatientId.trimmed().isEmpty())
        return;
    ShowAccount(PatientId);
    OpenList(true);
    // An empty list of dispensed prescriptions clears the form directly. AfterListOpened would
    // bring the reminder about uncollected ones, which has no place here.
    if (QueryMZCF->IsEmpty()) {
        ClearForm();
        UEdtGHH->setFocus();
    } else {
        AfterListOpened();
    }
    TBtnPrint->setEnabled(true);
}

// Filter, columns, keys

TDBGridEh* TfrmYF_MZDMCFFY::LastGrid() const
{
    // eventFilter notes 1 for the prescription list and 2 for the lines when they gain focus;
    // anything else falls to the prescription list.
    return LastFocusedGrid == 2 ? DBGridEh1 : DBGridEh2;
}

void TfrmYF_MZDMCFFY::btnFilterClick()
{
    ShowGridEhFilterDialog(this, LastFocusedGrid == 2 ? DBGridEh2 : DBGridEh1);
}

void TfrmYF_MZDMCFFY::Z1Click()
{
    ClearGridEhFilter(LastGrid());
}

void TfrmYF_MZDMCFFY::btnShowClick()
{
    ShowGridEhColumnChooser(LastGrid(), this);
}

// The base form sees the key first. Setting the key to 0 marks it as used, and Insert and
// Ctrl+Delete are dropped that way without doing anything.
void TfrmYF_MZDMCFFY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (shift & Qt::AltModifier) {
        // Alt combinations end here, so Alt+F2 or Alt+F3 starts neither a card read nor a
        // dispensing.
        FocusOnAltDigit(key, shift, {UEdtGHH, DBGridEh2, DBGridEh1});
        return;
    }
    if (key == Qt::Key_F2) {
        key = 0;
        TBtnReadCardClick();
    } else if (key == Qt::Key_F3) {
        key = 0;
        if (RunKeyAllowed())
            TBtnAddClick();
    } else if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (shift & Qt::ControlModifier))) {
        key = 0;
    }
}

bool TfrmYF_MZDMCFFY::RunKeyAllowed() const
{
    // The host's control rights hide or disable the button: the key must not go round them.
    return TBtnAdd->isVisibleTo(this) && TBtnAdd->isEnabled();
}

// Watches the widgets listed at the end of the constructor: focus changes keep LastFocusedGrid and
// the two look-ups up to date, and keys go to PanelKeyPress. Only a key that was handled there is
// stopped; everything else goes on to the base form.
bool TfrmYF_MZDMCFFY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            LastFocusedGrid = 1;
        else if (watched == DBGridEh1)
            LastFocusedGrid = 2;
        else if (watched == IEdtFHR)
            RunGuarded([this] { PrepareCheckerLookup(); });
    } else if (event->type() == QEvent::FocusOut && watched == IEdtCJ && IEdtCJ->isVisible()) {
        // Switching to another window or opening a popup is not leaving the look-up. Without this
        // test the choice would be taken, and the look-up closed, while the operator is still
        // choosing.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded([this] { IEdtCJExit(); });
    } else if (event->type() == QEvent::KeyPress) {
        // Set through the reference inside the guarded call. If the handler breaks off with an
        // exception it stays false, and the key goes on to the widget.
        bool handled = false;
        RunGuarded([&] { handled = PanelKeyPress(watched, static_cast<QKeyEvent*>(event)); });
        if (handled)
            return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// The column of the line grid the manufacturer is picked in.
int TfrmYF_MZDMCFFY::ManufacturerColumn() const
{
    return DBGridEh1->ColumnIndexOfField(u"YPSCCJ"_s);
}

// A negative column, as for a field the grid does not have, moves the focus only and leaves the
// current column as it is.
void TfrmYF_MZDMCFFY::FocusLineGrid(int column)
{
    DBGridEh1->setFocus();
    if (column >= 0)
        DBGridEh1->SetCol(column);
}

// Answers true when the key is used up and must not reach the widget. Enter on the main keyboard
// and on the number pad count alike.
bool TfrmYF_MZDMCFFY::PanelKeyPress(QObject* watched, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if ((watched == UEdtGHH || watched == UEdtCFH) && enter) {
        // The handlers take the key by reference, so they get a copy they may change.
        int code = key->key();
        if (watched == UEdtGHH)
            UEdtGHHKeyDown(code);
        else
            UEdtCFHKeyDown(code);
        return true;
    }
    if (watched == UEdtGHH && !enter) {
        // Every typed character reaches the swipe reader: it tells a swipe from typing by its pace.
        const QString text = key->text();
        if (!text.isEmpty()) {
            // Keys without text, such as the arrows, never get here. The reader's answer is not
            // needed at this point: a swipe is judged when Enter arrives, and false is returned so
            // that the character still goes into the edit.
            QChar typed = text.at(0);
            ReadSwipedCard(u"2"_s, u"2"_s, UEdtGHH, typed);
        }
        return false;
    }
    if (watched == DBGridEh1) {
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != DBGridEh1 && DBGridEh1->isAncestorOf(focus))
            return false; // an open cell editor's keys
        // Space opens the manufacturer look-up only in that column and only with a line to write
        // to; elsewhere the grid gets the key as usual.
        if (key->key() == Qt::Key_Space && DBGridEh1->Col() == ManufacturerColumn() && QueryCFMX->Active()
            && !QueryCFMX->IsEmpty()) {
            BeginGridLookup(IEdtCJ, DBGridEh1, QString());
            return true;
        }
        // The last column is the end of the lines: Tab does not leave the grid there.
        if (key->key() == Qt::Key_Tab && DBGridEh1->Col() == DBGridEh1->ColumnCount() - 1)
            return true;
        return false;
    }
    if (!enter)
        return false;
    if (watched == IEdtCJ) {
        IEdtCJExit();
        // One column further is the batch number, in the order CreateGrids lays down, which is the
        // other field the operator fills in.
        FocusLineGrid(ManufacturerColumn() + 1);
        return true;
    }
    // Enter walks through the site "24" fields: from the identity number to the prescription
    // number here, and from there to the manufacturer column of the lines.
    if (watched == Editdmcfbh) {
        FocusLineGrid(ManufacturerColumn());
        return true;
    }
    if (watched == EditSFZBH && EditSFZBH->isEnabled()) {
        Editdmcfbh->setFocus();
        return true;
    }
    // Enter in IEdtFHR also ends up here unhandled on purpose: its step is connected to
    // returnPressed, which would not come if the key were stopped.
    return false;
}

// Enter in the checker look-up, after it took its row: the staff number, then on to the lines (or to
// the identity number where it is asked).
void TfrmYF_MZDMCFFY::IEdtFHRKeyPress()
{
    // value() gives an empty text and does not fail if the chosen row has no fifth entry.
    EditFHR->setText(IEdtFHR->ResultValues.value(4));
    if (OralSlipPrintStyle == u"24"_s)
        EditSFZBH->setFocus();
    else
        FocusLineGrid(ManufacturerColumn());
}

// A manufacturer chosen in the look-up goes into the line; the look-up is hidden and emptied.
void TfrmYF_MZDMCFFY::IEdtCJExit()
{
    // Called on Enter and when the focus leaves. eventFilter asks for a visible look-up first, so
    // once Enter has hidden it, the move to the grid does not take the choice a second time.
    TakeChosenMaker(IEdtCJ, QueryCFMX);
}

// The checker look-up offers the staff of this pharmacy (site "3": those who may act for it).
void TfrmYF_MZDMCFFY::PrepareCheckerLookup()
{
    // Run each time the look-up gains focus, so the filter follows the current site style and
    // pharmacy number.
    if (OralSlipPrintStyle == u"3"_s)
        IEdtFHR->QueryOption.FilterStr = u"YGBH00 in (select YGBH00 from VW_XT_YHBMQX where BMBH00=:FHRBMBH)"_sql;
    else
        IEdtFHR->QueryOption.FilterStr = u"BMBH00=:FHRBMBH"_sql;
    // Both filters use the same parameter name, so one binding serves either; a changed name has
    // to be changed in all three places.
    IEdtFHR->QueryOption.FilterParams = {{u"FHRBMBH"_s, PharmacyDeptNo}};
}
