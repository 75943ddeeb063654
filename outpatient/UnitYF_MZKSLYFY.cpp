/*
 * Finds outpatient prescriptions flagged SFKSLY='Y' and shows them in an upper list, with the
 * lines of the current one in a lower grid, ready for dispensing and review. A card or typed
 * number yields a patient, whom LoadPatient takes through the account line, the list query and the
 * line query; TBtRefreshClick instead fills the list by date across patients. Moving to another
 * row passes through RowChanged, which renews header, buttons and lines. These paths share
 * CurrentPatientId, LookupMode and the text of UEdtGHH, so a look-up must set the mode before it
 * loads. Widgets and queries are built in the constructor, while settings are read again at each
 * FormShow.
 */
#include "UnitYF_MZKSLYFY.h"

#include "ALed.h"
#include "Components.h"
#include "DataGrid.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UserMaskEdit.h"
#include "WinColor.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uKVBPTJKManager.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPrescriptionReview.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Yes = u"Y"_s;
// The three bytes are equal, so the colour is the same whichever end red and blue are stored at.
constexpr quint32 clSilver = 0xC0C0C0;

// The columns of a prescription row after its check mark; the refresh counts no doses of western and
// patent prescriptions, the site "23" list has no drug class.
Sql RowColumns(bool refresh, bool withClass)
{
    // This is the middle of a statement: CheckMark supplies the SELECT in front, the caller adds
    // WHERE, and CommonTail adds the join conditions for the tables listed after FROM.
    Sql sql = u" NVL(C.TSYS00,0) TSYS00, nvl(C.SHBZ00,'N') SHBZ00,"
              u" decode(nvl(C.SHBZ00,'N'),'Y','审核','M','退回','未审核') SHQK00,"
              u" C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.BRID00, nvl(C.CFDGS0,'5') CFDGS0, C.CSRQ00, C.YSXM00,"
              u" M.BMMC00 GHKS00,"_sql;
    // With refresh set, class '0' or '1' gives 0 doses and any other class keeps ZYTS00: a class
    // '2' prescription with 7 doses shows 7, a class '1' one with 7 shows 0.
    sql += refresh ? u" decode(substr(SF_PY_ZYPYLB(C.CFLSH0),1,10),'0',0,'1',0,C.ZYTS00) ZYTS00,"_sql
                   : u" C.ZYTS00,"_sql;
    // The BRBLH0 subquery stops at one row, because a second match for the same GHH000 would make
    // a scalar subquery fail.
    sql += u" C.ZYDJS0, C.GHKS00 GHKSBM, C.SRRQ00, C.JZRQ00, C.CFZJE0, C.CFZT00, C.YPDLBH, G.ZWXM00 LRY000,"
           u" substr(SF_XT_GETMZZD(C.GHH000),1,150) ZZDMC0,"
           u" (select BRBLH0 from SF_BRXXB0 where GHH000=C.GHH000 limit 1) BRBLH0,"
           u" C.BZ0000, C.FYRQ00, C.FYSJ00,"_sql;
    // Without this part the result has no PYLBBH field at all, so code that reads list fields by
    // name must cope with its absence, as MZCFCellColors does. A class outside the six codes gives
    // null.
    if (withClass)
        sql += u" case substr(SF_PY_ZYPYLB(C.CFLSH0),1,10) when '2' then '中草药' when '6' then '中草药'"
               u" when '4' then '全成分' when '5' then '全成分' when '0' then '西药' when '1' then '成药' end PYLBBH,"_sql;
    sql += u" case C.PSZT00 when '1' then '需皮试' when '2' then '皮试未通过不能发药' when '3' then '皮试通过可发药'"
           u" when '0' then '非皮试' end PSJG00"
           u" FROM YF_MZCF00 C,BM_BMBM00 M,BM_YGBM00 G"_sql;
    return sql;
}

// Opens the SELECT and sets the starting tick of the rows. The refresh and the prescription number
// look-up start unticked; a look-up by registration number and the site "23" list start ticked.
Sql CheckMark(bool ticked)
{
    return ticked ? u"SELECT cast('Y' as varchar2(1)) NX,"_sql : u"SELECT cast('N' as varchar2(1)) NX,"_sql;
}

// Narcotic ones only while "毒麻处方" is ticked; department collection only.
Sql CommonTail(bool narcoticOnly)
{
    Sql sql = narcoticOnly ? u" and C.CFXZ00<>'0' "_sql : Sql();
    // The two equalities join the department and employee tables named in RowColumns. Left out,
    // each prescription would be repeated for each pair of their rows; as inner joins they also
    // drop a prescription whose department or operator code has no match.
    return sql + u" AND C.GHKS00=M.BMBH00 AND C.CZY000=G.YGBH00 AND C.SFKSLY='Y'"_sql;
}

Sql ReviewClause()
{
    // nvl matters here: a null SHBZ00 compared directly with 'M' would yield null, and
    // prescriptions nobody has reviewed would vanish along with those sent back.
    return ExcludesSentBack() ? u" and nvl(C.SHBZ00,'N')<>'M'  "_sql : Sql();
}

} // namespace

// The variable exists for the call in its initialiser, which registers the form class while static
// objects are being set up, before any code asks for the form.
static const bool registeredMZKSLYFY = RegisterForm<TfrmYF_MZKSLYFY>();

// Build order matters: both queries must exist before CreateGrids hands them to the grids, and
// widgets must exist before they are laid out, filtered or connected.
TfrmYF_MZKSLYFY::TfrmYF_MZKSLYFY(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_MZKSLYFY"_s);
    setWindowTitle(u"门诊科室领药发药"_s);

    CreateToolbar();
    CreateInfoPanel();
    // Data
    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    PrepareLineFlagUpdate(updCFMX);
    QueryBRZHXX = NewQuery(this, u"QueryBRZHXX"_s);

    QWidget* splitter = CreateGrids();

    // Account panel
    Panel3 = Named<QFrame>(u"Panel3"_s, this);
    // Fills the pointers of the pending charges widgets. ConnectHandlers uses ckWJZ, and
    // ckWJZClick later passes the same six on, so the panel has to be built before the handlers
    // are connected.
    BuildPendingChargesPanel(Panel3, {ckWJZ, plWJZ, edCFJE00, edYJDJE0, E_CY, edXJYE00});

    // The layout goes on the base form's container if there is one, otherwise on the form itself.
    // Widgets created with the form as parent are moved under the container by Qt when they are
    // added.
    auto* layout = new QVBoxLayout(pnlBaseFormContainer ? static_cast<QWidget*>(pnlBaseFormContainer) : this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PanelFYXX);
    layout->addWidget(splitter, 1);
    layout->addWidget(Panel3);

    // The events of the prescription grid and the day edit.
    gridEvents_ = new TEventForwarder(
        this, [this](QObject* watched, QEvent* event) { return GridEventsMessage(watched, event); });
    // A scroll area receives its mouse and wheel events on the viewport, so watching dbgMZCF alone
    // would miss them; its key and focus events come to the grid itself.
    for (QObject* watched : std::initializer_list<QObject*> {dbgMZCF, dbgMZCF->viewport(), DBGridEh1, edt_cfts})
        watched->installEventFilter(gridEvents_);

    ConnectHandlers();
}

void TfrmYF_MZKSLYFY::CreateToolbar()
{
    ToolBar1 = Named<QFrame>(u"ToolBar1"_s, this);
    TBtnReadCard = NewToolButtonNamed(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    btnelectricCard = NewToolButtonNamed(ToolBar1, u"btnelectricCard"_s, u"电子健康卡"_s);
    TBtRefresh = NewToolButtonNamed(ToolBar1, u"TBtRefresh"_s, u"查询(&R)"_s);
    // Stays hidden until FormShow makes it visible.
    TBtRefresh->hide();
    btnFilter = NewToolButtonNamed(ToolBar1, u"btnFilter"_s, u"过滤(&F)"_s);
    // pm1 on the next line is the menu this call attaches to the button, so the two lines cannot
    // be swapped.
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s, u"pm1"_s);
    pm1 = btnFilter->menu();
    NSelectColumn = NewMenuItem(pm1, u"NSelectColumn"_s, u"选项"_s);
    BuildRunButtons(ToolBar1, TBtnAdd, TbtnAllFY, BtnBack, TBtnPrint);
    LetKeyRunWhileHidden(TbtnAllFY); // F5 dispenses all
    btnDY = NewToolButtonNamed(ToolBar1, u"btnDY"_s, u"打印"_s);
    btnDY->hide();
    btnFYSH = NewToolButtonNamed(ToolBar1, u"btnFYSH"_s, u"审核(&S)"_s);
    PopupMenu1 = NewReviewMenu(this, u"PopupMenu1"_s, N1, N2, N3);
    TBtnExit = NewToolButtonNamed(ToolBar1, u"TBtnExit"_s, u"退出(&X)"_s);
    auto* toolLayout = new QHBoxLayout(ToolBar1);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    // This list, not the order of creation, fixes the order of the buttons from left to right; a
    // new button must be added here to be laid out.
    for (QToolButton* b : {TBtnReadCard, btnelectricCard, TBtRefresh, btnFilter, TBtnAdd, TbtnAllFY, BtnBack, TBtnPrint,
             btnDY, btnFYSH, TBtnExit})
        toolLayout->addWidget(b);
    toolLayout->addStretch(1);
}

void TfrmYF_MZKSLYFY::CreateInfoPanel()
{
    PanelFYXX = Named<QFrame>(u"PanelFYXX"_s, this);
    // Fills the lamp and label arrays that FormShow later sets up or hides; the row itself is
    // placed last in the panel, at the end of this method.
    QHBoxLayout* lampRow = BuildLampRow(PanelFYXX, AL, LB);
    edt_GHH = Named<QLineEdit>(u"edt_GHH"_s, PanelFYXX);
    EdtBRXX = NewReadOnlyLine(PanelFYXX, u"EdtBRXX"_s);
    EdtGMS = NewReadOnlyLine(PanelFYXX, u"EdtGMS"_s);
    PanelGHH = Named<QLabel>(u"PanelGHH"_s, PanelFYXX);
    Lbl_pfr = Named<QLabel>(u"Lbl_pfr"_s, u"配药人"_s, PanelFYXX);
    IEdt_pfr = new TInputEditBDE(PanelFYXX, u"IEdt_pfr"_s);
    Lbl_SHR = Named<QLabel>(u"Lbl_SHR"_s, u"复核人"_s, PanelFYXX);
    IEdt_SHR = new TInputEditBDE(PanelFYXX, u"IEdt_SHR"_s);
    // FieldList holds four strings per field: name, caption, a number and 是 or 否. Five fields make
    // 20 strings, and FieldNumber must be changed together with the list. The four InputField
    // names set below all occur in it.
    for (TInputEditBDE* edit : {IEdt_pfr, IEdt_SHR}) {
        edit->QueryOption.TableName = u"VW_YF_FHR000"_s;
        edit->QueryOption.FieldNumber = 5;
        edit->QueryOption.FieldList = {u"ZWXM00"_s, u"中文姓名"_s, u"80"_s, u"是"_s, u"YGBH00"_s, u"员工编号"_s,
            u"60"_s, u"否"_s, u"XKH000"_s, u"胸卡号"_s, u"80"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s,
            u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s};
        edit->QueryOption.InputFieldBM = u"XKH000"_s;
        edit->QueryOption.InputFieldMC = u"ZWXM00"_s;
        edit->QueryOption.InputFieldPYM = u"PYSM00"_s;
        edit->QueryOption.InputFieldWBM = u"WBSM00"_s;
    }
    LabelCFRQ = Named<QLabel>(u"LabelCFRQ"_s, u"记账日期"_s, PanelFYXX);
    StartDate_KF = NewDayEdit(PanelFYXX, u"StartDate_KF"_s);
    EndDate_KF = NewDayEdit(PanelFYXX, u"EndDate_KF"_s);
    CheBYFY = Named<QCheckBox>(u"CheBYFY"_s, u"已发药"_s, PanelFYXX);
    CheBSFQY = Named<QCheckBox>(u"CheBSFQY"_s, u"是否抢药"_s, PanelFYXX);
    CheBSFQY->hide();
    Panel_cfts = BuildDaysPanel(PanelFYXX, chk_cfts, edt_cfts);
    Chk_MZCF = Named<QCheckBox>(u"Chk_MZCF"_s, u"毒麻处方"_s, PanelFYXX);
    UEdtGHH = new TUserMaskEdit(PanelFYXX, u"UEdtGHH"_s);
    UEdtCFH = new TUserMaskEdit(PanelFYXX, u"UEdtCFH"_s);
    UEdtBLH = new TUserMaskEdit(PanelFYXX, u"UEdtBLH"_s);
    // Hidden, yet still in use as state: UEdtGHH carries the registration number of the loaded
    // patient, which QueryPatientList filters by after a typed look-up and CheckBoxReload tests
    // before it reloads.
    for (TUserMaskEdit* edit : {UEdtGHH, UEdtCFH, UEdtBLH})
        edit->hide();
    CxCbox_PHYX = Named<QComboBox>(u"CxCbox_PHYX"_s, PanelFYXX);
    CxCbox_PHYX->hide();
    PanelJZXX = Named<QFrame>(u"PanelJZXX"_s, PanelFYXX);
    chk_SXCF = Named<QCheckBox>(u"chk_SXCF"_s, u"隐藏失效处方"_s, PanelJZXX);
    // The box sits in PanelJZXX, which is hidden below, so this initial tick decides that
    // QueryPatientList applies its limits for pending prescriptions.
    chk_SXCF->setChecked(true);
    (new QHBoxLayout(PanelJZXX))->addWidget(chk_SXCF);
    PanelJZXX->hide();

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(new QLabel(u"挂号号"_s, PanelFYXX));
    for (QWidget* w : std::initializer_list<QWidget*> {
             edt_GHH, UEdtGHH, UEdtCFH, UEdtBLH, Lbl_pfr, IEdt_pfr, Lbl_SHR, IEdt_SHR, LabelCFRQ, StartDate_KF})
        entryRow->addWidget(w);
    entryRow->addWidget(new QLabel(u"--"_s, PanelFYXX));
    for (QWidget* w :
        std::initializer_list<QWidget*> {EndDate_KF, CheBYFY, CheBSFQY, Panel_cfts, Chk_MZCF, CxCbox_PHYX, PanelJZXX})
        entryRow->addWidget(w);
    entryRow->addStretch(1);
    auto* patientRow = new QHBoxLayout;
    patientRow->addWidget(new QLabel(u"病人信息"_s, PanelFYXX));
    // Stretch 3 against 1: of the width the caption leaves, the patient text gets about three
    // quarters and the registration count one quarter.
    patientRow->addWidget(EdtBRXX, 3);
    patientRow->addWidget(PanelGHH, 1);
    auto* panelLayout = new QVBoxLayout(PanelFYXX);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addLayout(entryRow);
    panelLayout->addLayout(patientRow);
    panelLayout->addWidget(EdtGMS);
    panelLayout->addLayout(lampRow);
}

// Puts the list above the lines in a splitter and returns it for the constructor to place.
// QueryMZCF and QueryCFMX must already exist.
QWidget* TfrmYF_MZKSLYFY::CreateGrids()
{
    // Each entry is field, caption and width, and the field must match an alias in RowColumns.
    // GHKS00, for example, is there the department's name, while its code comes as GHKSBM.
    dbgMZCF = NewPrescriptionGrid(this, QueryMZCF, u"选"_s,
        {{u"BRBLH0"_s, u"病历号"_s, 90}, {u"CFLSH0"_s, u"处方号"_s, 100}, {u"BRXM00"_s, u"病人姓名"_s, 70},
            {u"GHH000"_s, u"挂号号"_s, 100}, {u"YSXM00"_s, u"医生"_s, 60}, {u"PYLBBH"_s, u"类别"_s, 60},
            {u"ZYTS00"_s, u"剂数"_s, 40}, {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"SRRQ00"_s, u"处方日期"_s, 80},
            {u"SHQK00"_s, u"审核标志"_s, 60}, {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"金额"_s, 70},
            {u"CFZT00"_s, u"状态"_s, 60}, {u"LRY000"_s, u"录入员"_s, 60}, {u"ZZDMC0"_s, u"诊断"_s, 150},
            {u"FYRQ00"_s, u"发药日期"_s, 80}, {u"FYSJ00"_s, u"发药时间"_s, 60}, {u"PSJG00"_s, u"皮试结果"_s, 100},
            {u"GHKS00"_s, u"开单科室"_s, 80}});
    SetUpListFooters(dbgMZCF);
    // The texts and the keys on the next line pair up by position: '4' stands third and shows 未审核,
    // '2' stands fourth and shows 已发药. Reordering one list requires the same change in the other.
    dbgMZCF->ColumnByField(u"CFZT00"_s)->PickList = {u"未记账"_s, u"已记账"_s, u"未审核"_s, u"已发药"_s};
    dbgMZCF->ColumnByField(u"CFZT00"_s)->KeyList = {u"0"_s, u"1"_s, u"4"_s, u"2"_s};

    DBGridEh1 = new TDBGridEh(this, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryCFMX);
    AddGridColumns(DBGridEh1,
        {{u"THBZ00"_s, u"标志"_s, 50}, {u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90},
            {u"CSL000"_s, u"次数量"_s, 50}, {u"JLDW00"_s, u"单位"_s, 40}, {u"PCMC00"_s, u"频次"_s, 60},
            {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用法"_s, 100}, {u"YPZSL0"_s, u"数量"_s, 50},
            {u"SJSL00"_s, u"实际数量"_s, 60}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 60},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40}, {u"YBLB00"_s, u"医保"_s, 50},
            {u"ZFBL00"_s, u"自付"_s, 40}});
    SetUpLineFlagColumn(DBGridEh1);
    SetUpLineFooters(DBGridEh1);
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    DBGridEh1->ColumnByField(u"SJSL00"_s)->SetVisible(false);
    DBGridEh1->SetEditable(false);
    auto* splitter = Named<QSplitter>(u"Splitter1"_s, Qt::Vertical, this);
    splitter->addWidget(dbgMZCF);
    splitter->addWidget(DBGridEh1);
    return splitter;
}

// Check boxes are connected through clicked, which Qt emits for the user's action but not for
// setChecked. FormShow and TBtnReadCardClick can therefore change them without starting a query.
void TfrmYF_MZKSLYFY::ConnectHandlers()
{
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(btnelectricCard, &QToolButton::clicked, this, Guarded([this] { btnelectricCardClick(); }));
    connect(TBtRefresh, &QToolButton::clicked, this, Guarded([this] { TBtRefreshClick(); }));
    // Filter, clear filter and column choice act on the grid that last had focus: 2 means the
    // lines, any other value the prescription list, so the list is also the default.
    connect(btnFilter, &QToolButton::clicked, this,
        Guarded([this] { ShowGridEhFilterDialog(this, LastFocusedGrid == 2 ? DBGridEh1 : dbgMZCF); }));
    connect(Z1, &QAction::triggered, this,
        Guarded([this] { ClearGridEhFilter(LastFocusedGrid == 2 ? DBGridEh1 : dbgMZCF); }));
    connect(NSelectColumn, &QAction::triggered, this,
        Guarded([this] { ShowGridEhColumnChooser(LastFocusedGrid == 2 ? DBGridEh1 : dbgMZCF, this); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TbtnAllFY, &QToolButton::clicked, this, Guarded([this] { TbtnAllFYClick(); }));
    connect(BtnBack, &QToolButton::clicked, this, Guarded([this] { BtnBackClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(btnDY, &QToolButton::clicked, this, Guarded([this] { btnDYClick(); }));
    connect(btnFYSH, &QToolButton::clicked, this, Guarded([this] { btnFYSHClick(); }));
    connect(N1, &QAction::triggered, this, Guarded([this] { N1Click(); }));
    connect(N2, &QAction::triggered, this, Guarded([this] { N2Click(); }));
    connect(N3, &QAction::triggered, this, Guarded([this] { N3Click(); }));
    connect(TBtnExit, &QToolButton::clicked, this, Guarded([this] { CloseForm(); }));
    connect(edt_GHH, &QLineEdit::returnPressed, this, Guarded([this] { edt_GHHEnter(); }));
    connect(UEdtGHH, &QLineEdit::returnPressed, this, Guarded([this] { UEdtGHHEnter(); }));
    connect(UEdtBLH, &QLineEdit::returnPressed, this, Guarded([this] { UEdtBLHEnter(); }));
    connect(UEdtCFH, &QLineEdit::returnPressed, this, Guarded([this] { UEdtCFHEnter(); }));
    connect(CheBYFY, &QCheckBox::clicked, this, Guarded([this] { CheBYFYClick(); }));
    connect(CheBSFQY, &QCheckBox::clicked, this, Guarded([this] { CheckBoxReload(); }));
    connect(chk_cfts, &QCheckBox::clicked, this, Guarded([this] { CheckBoxReload(); }));
    // Unlike the other boxes, this one starts a new card read rather than reloading
    // CurrentPatientId.
    connect(chk_SXCF, &QCheckBox::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(Chk_MZCF, &QCheckBox::clicked, this, Guarded([this] { TBtRefreshClick(); }));
    connect(ckWJZ, &QCheckBox::clicked, this, Guarded([this] { ckWJZClick(); }));
    connect(dbgMZCF, &QAbstractItemView::clicked, this, Guarded([this] { SpecialDiseaseCheck(); }));
    // Puts in a value that no prescription number can equal. Otherwise a reloaded list whose first
    // row is the one already handled would look unchanged to RowChanged, and its header and lines
    // would not be renewed.
    connect(QueryMZCF, &Query::DataChanged, this, [this] { handledRowKey_ = u"\x01"_s; });
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { RowChanged(); }));
    connect(QueryCFMX, &Query::CurrentChanged, this, Guarded([this] { LinesAfterScroll(); }));
    dbgMZCF->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        MZCFCellColors(record, column, background, text);
    };
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn* column, QColor& background, QColor& text) {
        CFMXCellColors(record, column, background, text);
    };
}

// Qt takes an event filter off its watched objects when the filter is destroyed, so deleting
// gridEvents_ is enough and no removal per widget is needed.
TfrmYF_MZKSLYFY::~TfrmYF_MZKSLYFY()
{
    // The grids outlive this part of the form while it goes: they must no longer reach it.
    delete gridEvents_;
    gridEvents_ = nullptr;
}

void TfrmYF_MZKSLYFY::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // The date columns arrive as YYYYMMDD text, the form in which the SQL here compares them; this
    // makes the list present them as dates.
    ShowListDatesAsDates(dbgMZCF, QueryMZCF);
}

// Runs at each showing, so balances, dates and settings from an earlier use of the form do not
// carry over, and changed system parameters take effect the next time it is shown.
void TfrmYF_MZKSLYFY::FormShow()
{
    ReminderShown = false;
    AvailableBalance = 0;
    PrepaidCardBalance = 0;
    PrepaidAskedPatientId.clear();
    const auto [from, to] = PrescriptionDateRange();
    StartDate_KF->setDate(from);
    EndDate_KF->setDate(to);
    TBtRefresh->show();
    // While ticked, this box lifts the limit to the own pharmacy in the refresh and in the usual
    // patient list, so each showing starts with the limit in place.
    CheBSFQY->setChecked(false);
    CheBSFQY->setEnabled(false);
    Panel3->setVisible(GetSysParam(u"YF_MZCFFYSFXSDJZJE"_s, u"N"_s) == Yes);
    SetUpLineQuantityColumns(DBGridEh1);
    ShowReviewCommands(btnFYSH, dbgMZCF->ColumnByField(u"SHQK00"_s), N1, N2, N3);

    const QString checker = GetSysParam(u"YF_CFFYSFSH"_s, u"N"_s);
    // The checker fields appear for values other than both "Y" and "N": "Y", "N" and the default
    // hide them, while a value such as "1" shows them.
    const bool checkerShown = checker != Yes && checker != u"N"_s;
    Lbl_SHR->setVisible(checkerShown);
    IEdt_SHR->setVisible(checkerShown);

    SetUpDaysPanel(Panel_cfts, chk_cfts, edt_cfts);
    SetDefaultPreparer(IEdt_pfr);

    // Emptied before SetUpPharmacyLamps fills them again; otherwise a second showing would add to
    // the entries of the first.
    Lamps.clear();
    LampLabels.clear();
    if (GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s) == u"1"_s) {
        SetUpPharmacyLamps(this, AL, LB, Lamps, LampLabels);
    } else {
        // Indexes 0 to 17 are touched in both arrays, so BuildLampRow has to have filled 18 lamps
        // and 18 labels.
        for (int i = 0; i < 18; ++i) {
            AL[i]->hide();
            LB[i]->hide();
        }
    }
    // Date and colour switches are kept because MZCFCellColors runs for each painted cell and must
    // not query the server. They hold until the next showing.
    ServerDateOnShow = GetServerDateText(u"YYYYMMDD"_s);
    // Any value but "N" turns these colours on, while the narcotic colours on the next line need
    // exactly "Y".
    passColours_ = GetSysParam(u"YF_SFSYPASSXT"_s, u"N"_s) != u"N"_s;
    narcoticColours_ = GetSysParam(u"YF_BTXZCFSFYYSQF"_s, u"N"_s) == Yes;
    dbgMZCF->setFocus();
}

void TfrmYF_MZKSLYFY::FormActivate()
{
    ShowModuleHint(u"请输入挂号号然后回车"_s);
}

void TfrmYF_MZKSLYFY::FormResize()
{
    TBaseDLLForm::FormResize();
    if (FitListToSmallScreen(this, dbgMZCF))
        return;
    // Gives the list half of both grids' height less 20, but at least 40: heights 300 and 200 give
    // 230, heights 60 and 40 would give 30 and become 40.
    dbgMZCF->setMinimumHeight(qMax(40, (dbgMZCF->height() + DBGridEh1->height()) / 2 - 20));
}

void TfrmYF_MZKSLYFY::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    // The queries are closed, not destroyed, so the form can be shown again. RowChanged and
    // LinesAfterScroll test Active before they read a field.
    QueryMZCF->Close();
    QueryCFMX->Close();
}

void TfrmYF_MZKSLYFY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base form sees the key first and may alter it, as key is passed by reference; the shared
    // dispensing keys then work on what is left.
    TBaseDLLForm::FormKeyDown(key, shift);
    HandleDispensingKeys(this, key, shift,
        {dbgMZCF, DBGridEh1, TBtnAdd, TbtnAllFY, [this] { TBtnReadCardClick(); }, [this] { TBtnAddClick(); },
            [this] { TbtnAllFYClick(); }});
}

bool TfrmYF_MZKSLYFY::GridEventsMessage(QObject* watched, QEvent* event)
{
    bool scrolled = false;
    // A true result stops the event from reaching the widget. The scroll flag is separate from it,
    // so the disease check also runs for a scroll that was swallowed.
    const bool swallowed
        = HandleListEvents(watched, event, {dbgMZCF, DBGridEh1, edt_cfts, LastFocusedGrid, forwardingKey_}, scrolled);
    if (scrolled)
        SpecialDiseaseCheck();
    return swallowed;
}

// Card and look-ups

void TfrmYF_MZKSLYFY::btnelectricCardClick()
{
    // Holds for a single read: TBtnReadCardClick takes the mode and sets it back to "1".
    CardReadMode = u"2"_s;
    TBtnReadCardClick();
}

void TfrmYF_MZKSLYFY::TBtnReadCardClick()
{
    const QString param = PatientCardParameter(CardReadMode);
    // Reset before the card is read, so that a failed or cancelled read does not leave the next
    // ordinary one in electronic card mode. The parameter above must be built first.
    CardReadMode = u"1"_s;
    QString cardNo, patientId;
    if (!ReadCardPatientId(patientId, param, &cardNo))
        return;

    // Set before loading, because ShowPatientLine and QueryPatientList both look at it: with
    // CardRead the list is not narrowed to one registration number.
    LookupMode = TLookupMode::CardRead;
    CaseNumberLookup = false;
    ReadCardNo = cardNo;
    CurrentPatientId = patientId;
    // A card read looks for pending prescriptions first. setChecked emits no clicked signal, so
    // CheBYFYClick does not run and the label has to be changed here by hand.
    if (CheBYFY->isVisible() && CheBYFY->isChecked()) {
        CheBYFY->setChecked(false);
        LabelCFRQ->setText(u"处方日期"_s);
    }
    AvailableBalance = 0;
    // The prepaid balance is asked once per patient: a second read of the same card keeps the answer.
    if (patientId != PrepaidAskedPatientId) {
        PrepaidCardBalance = 0;
        PrepaidAskedPatientId.clear();
    }
    ReminderShown = false;
    LoadPatient(patientId, u"0"_s);

    // Nothing pending was found, so mode "1" looks for prescriptions dispensed today. If there are
    // some, the user is told and the list is closed again, with print and dispense disabled; the
    // name must be read before the close.
    if ((!QueryMZCF->Active() || QueryMZCF->IsEmpty()) && CheBYFY->isVisible() && !CheBYFY->isChecked()) {
        LoadPatient(patientId, u"1"_s);
        if (QueryMZCF->Active() && !QueryMZCF->IsEmpty()) {
            ShowMsg(u"患者:"_s + QueryMZCF->FieldByName(u"BRXM00"_s).AsString() + u"  在本药房已发药！"_s);
            QueryMZCF->Close();
            QueryCFMX->Close();
            TBtnPrint->setEnabled(false);
            TBtnAdd->setEnabled(false);
        } else {
            // The empty result made LoadPatient clear the header, so the patient's line is written
            // once more although there is no list to show.
            ShowPatientLine(patientId);
        }
    }
    if (GetSysParam(u"YS_XZZYBZLZ"_s, u"N"_s) == Yes)
        OfferHerbalServiceFee(patientId);
}

void TfrmYF_MZKSLYFY::edt_GHHEnter()
{
    const QString number = edt_GHH->text().trimmed();
    if (number.isEmpty())
        return;
    auto registration = OpenNewQuery(u"select * from SF_BRXXB0 where GHH000=:GHH000 "_sql, {{u"GHH000"_s, number}});
    if (registration->IsEmpty()) {
        ShowMsg(u"挂号号不存在！"_s);
        return;
    }
    CurrentPatientId = registration->FieldByName(u"BRID00"_s).AsString();
    ReminderShown = false;
    // Passing the number makes the usual list hold just this registration, with its rows already
    // ticked. It also takes precedence over the text in UEdtGHH.
    LoadPatient(CurrentPatientId, u"0"_s, number);
}

// Returns true when the look-up must stop, after telling the user that this patient has to be
// served by card. No active card account, the exempt fee class or ExistsRegistration answering
// true lets the look-up go on; always skips the YF_SFPDICK switch but none of those three tests.
bool TfrmYF_MZKSLYFY::CardHolderRefused(
    const QString& patientId, const QString& feeClass, const QString& registrationNo, bool always)
{
    if (!HasActiveCardAccount(patientId) || feeClass == GetSysParam(u"XT_BRBYKFB"_s, u"1"_s))
        return false;
    if (!always && GetSysParam(u"YF_SFPDICK"_s, u"Y"_s) != Yes)
        return false;
    if (ExistsRegistration(registrationNo))
        return false;
    ShowWarning(u"该病人是持卡病人,只能读卡操作!"_s);
    return true;
}

void TfrmYF_MZKSLYFY::UEdtGHHEnter()
{
    const QString number = UEdtGHH->text().trimmed();
    if (number.isEmpty() || number == u"0"_s)
        return;
    // Typed without CaseNumberLookup makes QueryPatientList filter by the number still standing in
    // UEdtGHH, so that text must not change before the load.
    LookupMode = TLookupMode::Typed;
    CaseNumberLookup = false;
    auto registration
        = OpenNewQuery(u"SELECT BRID00,FBBH00 FROM SF_BRXXB0 WHERE GHH000=:GHH000"_sql, {{u"GHH000"_s, number}});
    if (registration->IsEmpty()) {
        ShowMsg(u"该挂号号不存在！"_s);
        UEdtGHH->clear();
        return;
    }
    const QString patient = registration->FieldByName(u"BRID00"_s).AsString();
    if (CardHolderRefused(patient, registration->FieldByName(u"FBBH00"_s).AsString(), number, false))
        return;
    CurrentPatientId = patient;
    ReminderShown = false;
    LoadPatient(patient, u"0"_s);
}

void TfrmYF_MZKSLYFY::UEdtBLHEnter()
{
    const QString number = UEdtBLH->text().trimmed();
    if (number.isEmpty() || number == u"0"_s)
        return;
    // One case number can belong to several registrations; the descending order makes the one with
    // the highest GHID00 supply patient, fee class and registration number.
    auto registration
        = OpenNewQuery(u"SELECT BRID00,FBBH00,GHH000 FROM SF_BRXXB0 WHERE BRBLH0=:BRBLH0 ORDER BY GHID00 DESC"_sql,
            {{u"BRBLH0"_s, number}});
    if (registration->IsEmpty()) {
        ShowMsg(u"该病历号不存在！"_s);
        UEdtBLH->clear();
        UEdtBLH->selectAll();
        return;
    }
    LookupMode = TLookupMode::Typed;
    // Lifts the filter on UEdtGHH in QueryPatientList, so prescriptions from all of the patient's
    // registrations can be listed.
    CaseNumberLookup = true;
    const QString patient = registration->FieldByName(u"BRID00"_s).AsString();
    if (CardHolderRefused(patient, registration->FieldByName(u"FBBH00"_s).AsString(),
            registration->FieldByName(u"GHH000"_s).AsString(), false))
        return;
    CurrentPatientId = patient;
    ReminderShown = false;
    LoadPatient(patient, u"0"_s);
}

void TfrmYF_MZKSLYFY::UEdtCFHEnter()
{
    const QString number = UEdtCFH->text().trimmed();
    if (number.isEmpty() || number == u"0"_s)
        return;
    // The left join keeps a prescription that has no matching registration; fee class and
    // registration number are then null, but the patient is still found.
    auto rx = OpenNewQuery(u"SELECT C.BRID00,C.GHID00,G.FBBH00,G.GHH000 FROM YF_MZCF00 C left join SF_BRXXB0 G "
                           u"on G.GHID00=C.GHID00 WHERE C.CFLSH0=:CFLSH0"_sql,
        {{u"CFLSH0"_s, number}});
    if (rx->IsEmpty()) {
        ShowMsg(u"该处方号不存在！"_s);
        UEdtCFH->clear();
        UEdtCFH->selectAll();
        return;
    }
    const QString patient = rx->FieldByName(u"BRID00"_s).AsString();
    if (CardHolderRefused(
            patient, rx->FieldByName(u"FBBH00"_s).AsString(), rx->FieldByName(u"GHH000"_s).AsString(), true))
        return;
    LookupMode = TLookupMode::Typed;
    CurrentPatientId = patient;
    // LoadPatient is not used, as it would list everything of the patient; this method shows the
    // header itself and then opens a list for the one prescription.
    if (!ShowPatientLine(patient))
        return;
    const bool dispensed = CheBYFY->isChecked();
    QVariantMap params {{u"CFLSH0"_s, number}};
    Sql sql = CheckMark(false) + RowColumns(false, true) + u" WHERE C.CFLSH0=:CFLSH0"_sql;
    if (dispensed) {
        sql += u" AND C.CFZT00 = '2' AND C.FYRQ00=TO_CHAR(SYSDATE,'YYYYMMDD') AND C.YFBMBH=:YFBMBH"_sql;
        params[u"YFBMBH"_s] = PharmacyDeptNo;
    } else {
        // Asked once and used for both the condition and its parameters, so the names in the SQL
        // and the bound values cannot disagree.
        const bool chargeWindow = ChargeWindowApplies();
        // The patient is given as the column C.BRID00 because this statement binds no BRID00
        // parameter; QueryPatientList, which does, passes :BRID00.
        sql += PendingCondition(chargeWindow, u"C.BRID00"_sql);
        AddPendingParams(params, chargeWindow);
    }
    sql += u" AND C.CFXZ00='0'"_sql + CommonTail(false) + ReviewClause();
    OpenListQuery(QueryMZCF, sql, params);
    DispensedSomething = false;
    if (QueryMZCF->IsEmpty()) {
        ShowMsg(u"无可发药处方，请核对处方是否过期！"_s);
        return;
    }
    OpenLines();
}

// Patient and list

void TfrmYF_MZKSLYFY::LoadPatient(const QString& patientId, const QString& mode, const QString& registrationNo)
{
    // Mode "1" forces the dispensed list, "0" follows the 已发药 box. When the patient has no account
    // row, ShowPatientLine has already cleared the form and nothing is queried.
    if (!ShowPatientLine(patientId, registrationNo))
        return;
    QueryPatientList(patientId, mode, registrationNo);
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty()) {
        RemindOrLightLamps();
        ClearInputsAndLists();
        // Falls back to the list by date for all patients. That refresh replaces CurrentPatientId
        // with the patient of its first row.
        if (GetSysParam(u"YF_FYHSFZDSXCFXX"_s, u"N"_s) == Yes)
            TBtRefreshClick();
        return;
    }
    // A filter left from the previous prescription could hide lines of the new one.
    ClearGridEhFilter(DBGridEh1);
    OpenLines();
    // Takes over the first row's registration, which lets CheckBoxReload load the same patient
    // again.
    UEdtGHH->setText(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
    if (GetSysParam(u"YF_WFYCFTSXS"_s, u"0"_s) == u"1"_s && OralSlipPrintStyle != u"4"_s)
        RemindOrLightLamps();
}

void TfrmYF_MZKSLYFY::QueryPatientList(const QString& patientId, const QString& mode, const QString& registrationNo)
{
    // A ticked but blank day box takes the default from the settings. This must happen before the
    // text is read as the CFTS parameter below.
    if (Panel_cfts->isVisible() && chk_cfts->isChecked() && edt_cfts->text().trimmed().isEmpty())
        edt_cfts->setText(GetSysParam(u"YF_MZCFFYYJZCFBLTS"_s, u"0"_s));
    ClearGridEhFilter(dbgMZCF);
    const bool dispensed = CheBYFY->isChecked() || mode == u"1"_s;
    const bool chargeWindow = ChargeWindowApplies();
    const bool daysClause = Panel_cfts->isVisible() && chk_cfts->isChecked();
    // Limits charged prescriptions by age and lets other states pass. The day begins at 08:00:
    // with CFTS 3 on the 10th, 07:00 falls back to the 9th and admits prescriptions from the 6th,
    // while 09:00 admits them from the 7th.
    const Sql days = u" and ((C.CFZT00='1' and C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - "
                     u"make_interval(days => cast(:CFTS as integer)),'YYYYMMDD')) or (C.CFZT00<>'1') )"_sql;
    // Added on top of the chosen date range, so a wider range still lists just what this pharmacy
    // dispensed today.
    const Sql todayDispensed = u" AND C.CFZT00 = '2' AND C.FYRQ00=TO_CHAR(SYSDATE,'YYYYMMDD') AND C.YFBMBH=:YFBMBH"_sql;
    QVariantMap params {{u"BRID00"_s, patientId}};
    Sql sql;
    if (OralSlipPrintStyle != u"23"_s) {
        sql = CheckMark(!registrationNo.isEmpty()) + RowColumns(false, true) + u" WHERE C.BRID00=:BRID00"_sql;
        params[u"KSRQ"_s] = YmdText(StartDate_KF);
        params[u"JSRQ"_s] = YmdText(EndDate_KF);
        if (dispensed) {
            sql += u" And C.FYRQ00 between :KSRQ and :JSRQ "_sql + todayDispensed;
            params[u"YFBMBH"_s] = PharmacyDeptNo;
        } else {
            sql += u" And C.SRRQ00 between :KSRQ and :JSRQ "_sql;
            if (!CheBSFQY->isChecked())
                AddThisPharmacy(sql, params);
            // Unticked, the pending condition is left out and the list is bounded by the date
            // edits, the pharmacy and the day count. The parameters are added together with the
            // clause that names them.
            if (chk_SXCF->isChecked()) {
                sql += PendingCondition(chargeWindow, u":BRID00"_sql);
                AddPendingParams(params, chargeWindow);
            }
            if (daysClause) {
                sql += days;
                params[u"CFTS"_s] = DayCount(edt_cfts->text(), 0);
            }
        }
        sql += CommonTail(Chk_MZCF->isChecked()) + ReviewClause();
        // At most one of the two branches adds the GHH000 clause; the number passed in wins over
        // the typed one, and a card or case number look-up adds neither.
        if (!registrationNo.isEmpty()) {
            sql += u" and C.GHH000=:GHH000"_sql;
            params[u"GHH000"_s] = registrationNo;
        } else if (LookupMode == TLookupMode::Typed && !CaseNumberLookup) {
            sql += u" AND C.GHH000=:GHH000"_sql;
            params[u"GHH000"_s] = UEdtGHH->text().trimmed();
        }
    } else {
        sql = CheckMark(true) + RowColumns(false, false) + u" WHERE C.BRID00=:BRID00 AND C.CFXZ00='0' "_sql;
        // The setting is either "Y" or a comma list of departments: with "12,15", department 15
        // also sees other pharmacies' prescriptions and department 20 only its own.
        const QString grabbing = GetSysParam(u"YF_SFYXYFQY"_s, u"N"_s);
        if (grabbing != Yes && !CommaListHolds(grabbing, QString::number(PharmacyDeptNo)))
            AddThisPharmacy(sql, params);
        if (dispensed) {
            sql += u" And C.FYRQ00 between :KSRQ and :JSRQ "_sql + todayDispensed;
            // The date range is bound in this branch alone, because the pending branches of this
            // list do not use the date edits.
            params[u"KSRQ"_s] = YmdText(StartDate_KF);
            params[u"JSRQ"_s] = YmdText(EndDate_KF);
            params[u"YFBMBH"_s] = PharmacyDeptNo;
        } else if (!OperatorHoldsModuleRight(u"2ao"_s)) {
            if (chk_SXCF->isChecked()) {
                // The prescribing-date limit then holds for the charged ones too.
                sql += u" AND C.SRRQ00>=TO_CHAR(SYSDATE - interval '8 hours' - make_interval(days => cast(:BLTS as "
                       u"integer)),'YYYYMMDD')"_sql
                    + PendingCondition(chargeWindow, u":BRID00"_sql);
                // Besides its own condition, this supplies BLTS for the date limit just added;
                // nothing in this method binds it.
                AddPendingParams(params, chargeWindow);
            }
        } else {
            // Holds back a charged prescription while another that points to it through BCCFH0 is
            // unpaid. If 1002 has BCCFH0 1001 and state '0', neither shows: 1001 has an unpaid
            // follower and 1002 has BCCFH0 set. Once 1002 is charged, both can appear.
            sql += u" AND ((C.CFZT00 = '1' AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 D WHERE C.CFLSH0=D.BCCFH0 "
                   u"AND BRID00=:BRID00 AND CFZT00='0'))"
                   u" OR (C.CFZT00 in ('0','4') AND C.BCCFH0 IS NULL))"_sql
                + HasSomethingToHandOut();
            if (daysClause) {
                sql += days;
                params[u"CFTS"_s] = DayCount(edt_cfts->text(), 0);
            }
        }
        sql += CommonTail(Chk_MZCF->isChecked()) + ReviewClause();
        if (LookupMode == TLookupMode::Typed && !CaseNumberLookup) {
            sql += u" AND C.GHH000=:GHH000"_sql;
            params[u"GHH000"_s] = UEdtGHH->text().trimmed();
        }
    }
    sql += u" ORDER BY C.CFLSH0 DESC"_sql;
    OpenListQuery(QueryMZCF, sql, params);
    // The new list takes its normal colours again; while this flag is set, MZCFCellColors paints
    // it silver.
    DispensedSomething = false;
    dbgMZCF->setFocus();
    SpecialDiseaseCheck();
}

// Fills the header from the patient's account and returns false when there is none. Callers must
// then look at whether the list is still open, since that depends on a setting.
bool TfrmYF_MZKSLYFY::ShowPatientLine(const QString& patientId, const QString& registrationNo)
{
    OpenPatientAccount(QueryBRZHXX, patientId, registrationNo);
    AskPrepaidBalanceOnce(*QueryBRZHXX, patientId, PrepaidAskedPatientId, PrepaidCardBalance);
    if (QueryBRZHXX->IsEmpty()) {
        // With any value but "N" the list by date stays open and only the header is emptied;
        // TBtRefreshClick relies on this to keep showing rows whose patient has no account.
        if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) != u"N"_s)
            ClearInputs();
        else
            ClearInputsAndLists();
        return false;
    }

    AvailableBalance = GetAvailableBalance(patientId);
    // The two balances are shown as one sum: 50 available and 20 prepaid appear as 70. The prepaid
    // part must have been asked before this point.
    EdtBRXX->setText(PatientLineText(*QueryBRZHXX, ReadCardNo, false,
        LookupMode == TLookupMode::CardRead || LookupMode == TLookupMode::Swiped,
        AvailableBalance + PrepaidCardBalance));
    PanelGHH->setText(RegistrationCountText(patientId, *QueryBRZHXX));
    return true;
}

// Emptying UEdtGHH also stops CheckBoxReload from loading a patient again until a row or a new
// entry fills it.
void TfrmYF_MZKSLYFY::ClearInputs()
{
    UEdtGHH->clear();
    EdtBRXX->clear();
    UEdtCFH->clear();
    PanelGHH->clear();
}

void TfrmYF_MZKSLYFY::ClearInputsAndLists()
{
    ClearInputs();
    QueryMZCF->Close();
    QueryCFMX->Close();
}

void TfrmYF_MZKSLYFY::OpenLines()
{
    // SJSL00 is the quantity less JYSL00, with null counted as 0: 10 and 3 give 7, 10 and null
    // give 10. C_YPJE arrives as a numeric null, so the amount does not come from the SQL. Sorting
    // by ZB0000 first keeps lines of one group together.
    OpenPrescriptionLinesOf(QueryMZCF, QueryCFMX, updCFMX,
        u"select X.CFID00,X.CFLSH0,X.YPMC00,X.YPGG00,X.LSDJ00,X.YPZSL0,X.CFDW00,X.CSL000,X.JLDW00,X.PCMC00,"
        u" X.YFSMMC,X.YPYFMC,X.ZJYFMC,X.XMYFMC,X.YYSJ00,X.ZQCD00,X.YYSJDW,X.ZB0000,X.YBLB00,X.ZFBL00,X.THBZ00,"
        u" TRIM(X.YFSMMC)::varchar2||TRIM(X.YPYFMC)::varchar2||TRIM(X.XMYFMC)::varchar2"
        u"   ||TRIM(nvl((select '('||P.PSMC00||')' from BM_PS0000 P where P.PSID00=X.PSLBID limit 1),''))"
        u"::varchar2 YYFF00,"
        u" X.YYSJ00||TRIM(X.YYSJDW)::varchar2 YYTS00,X.YPNM00,X.JYSL00,X.ZHL000,X.YPZSL0-nvl(X.JYSL00,0) SJSL00,"
        u" cast(null as numeric) C_YPJE"
        u" from YF_MZCFMX X"
        u" WHERE  CFLSH0=:CFLSH0  AND SFZBY0='N' AND CXBZ00='Z'"
        u" order by ZB0000,CFID00"_sql);
    // Without this reset, a prescription starting with the drug last handled would be taken as
    // done and its aliases not looked up. The direct call covers a first line whose change signal
    // came before the reset.
    handledLineKey_.clear();
    LinesAfterScroll();
}

void TfrmYF_MZKSLYFY::TBtRefreshClick()
{
    QString from = YmdText(StartDate_KF);
    QString to = YmdText(EndDate_KF);
    // Dates entered the wrong way round are exchanged. Both are YYYYMMDD text, which sorts like
    // the dates themselves.
    if (to < from)
        std::swap(from, to);
    const bool dispensed = CheBYFY->isChecked();
    QVariantMap params {{u"KSRQ"_s, from}, {u"JSRQ"_s, to}};
    Sql sql = CheckMark(false) + RowColumns(true, true) + u" WHERE"_sql;
    // The same two edits bound different columns: FYRQ00 for dispensed prescriptions and JZRQ00
    // for charged ones here, but SRRQ00 for pending ones in the usual list of a patient.
    sql += dispensed ? u" C.FYRQ00>=:KSRQ AND C.FYRQ00<=:JSRQ"_sql : u" C.JZRQ00>=:KSRQ AND C.JZRQ00<=:JSRQ"_sql;
    sql += ReviewClause();
    if (dispensed) {
        sql += u" AND C.CFZT00 = '2'  AND C.YFBMBH=:YFBMBH"_sql;
        params[u"YFBMBH"_s] = PharmacyDeptNo;
    } else {
        if (!CheBSFQY->isChecked())
            AddThisPharmacy(sql, params);
        // Takes charged prescriptions with a registration, and leaves out one that an unpaid
        // prescription of the same patient and registration refers to through BCCFH0.
        sql += u" AND C.CFZT00 = '1'  AND C.GHH000 is not null"
               u" AND NOT EXISTS (SELECT 1 FROM YF_MZCF00 WHERE BRID00=C.BRID00 and GHH000=C.GHH000 "
               u"and BCCFH0=C.CFLSH0 AND CFZT00='0') "_sql;
    }
    sql += CommonTail(Chk_MZCF->isChecked()) + u" ORDER BY C.CFLSH0 DESC"_sql;
    OpenListQuery(QueryMZCF, sql, params);
    DispensedSomething = false;
    if (QueryMZCF->IsEmpty()) {
        ShowMsg(u"无可发药的处方！"_s);
        ClearInputsAndLists();
        return;
    }
    CurrentPatientId = QueryMZCF->FieldByName(u"BRID00"_s).AsString();
    // A missing account alone does not end the refresh. It stops here if ShowPatientLine closed
    // the list as well; otherwise the lines of the first row are still opened.
    if (!ShowPatientLine(CurrentPatientId) && !QueryMZCF->Active())
        return;
    OpenLines();
    UEdtGHH->setText(QueryMZCF->FieldByName(u"GHH000"_s).AsString());
}

// Row change, after scroll, aliases

void TfrmYF_MZKSLYFY::RowChanged()
{
    // The signal can come again for a row already shown; the remembered key keeps the account and
    // line queries from running a second time.
    if (!TakeNewRow(QueryMZCF, handledRowKey_))
        return;
    // The header comes first because both steps write to PanelGHH and the row's state has to be
    // the last. This call can also close the list, hence the test of Active after it.
    DS_MZCFDataChange();
    if (QueryMZCF->Active() && !QueryMZCF->IsEmpty()) {
        QueryMZCFAfterScroll();
        OpenLines();
    }
}

void TfrmYF_MZKSLYFY::DS_MZCFDataChange()
{
    // ShowPatientLine may close QueryMZCF, whose signals could lead back here. The flag breaks
    // that circle, and the scope guard clears it even when a query throws.
    if (inDataChange_)
        return;
    inDataChange_ = true;
    const auto done = qScopeGuard([this] { inDataChange_ = false; });
    const TRowRegistration found = FindRowRegistration(QueryMZCF, UEdtGHH, CurrentPatientId);
    // Unknown empties the header and Found shows the patient's account; any other result leaves
    // the header as it stands.
    if (found == TRowRegistration::Unknown)
        ClearInputs();
    else if (found == TRowRegistration::Found)
        ShowPatientLine(CurrentPatientId);
}

void TfrmYF_MZKSLYFY::QueryMZCFAfterScroll()
{
    ShowRowState(QueryMZCF, TBtnAdd, TBtnPrint, PanelGHH);
    const QString registration = QueryMZCF->FieldByName(u"GHH000"_s).AsString();
    EdtGMS->setText(AllergyLineText(registration));
    // Setting the text does not emit returnPressed, so the edit follows the current row without
    // starting a look-up.
    edt_GHH->setText(registration);
}

void TfrmYF_MZKSLYFY::LinesAfterScroll()
{
    const QString drug
        = QueryCFMX->Active() && !QueryCFMX->IsEmpty() ? QueryCFMX->FieldByName(u"YPNM00"_s).AsString() : QString();
    // The key is the drug, not the line, so moving between two lines of the same drug does not
    // repeat the alias query.
    if (drug.isEmpty() || drug == handledLineKey_)
        return;
    handledLineKey_ = drug;
    auto aliases = OpenNewQuery(u"Select BMMC00 from BM_YPBM00 Where YPNM00=:YPNM00"_sql, {{u"YPNM00"_s, drug}});
    QStringList names;
    for (aliases->First(); !aliases->Eof(); aliases->Next())
        names << aliases->FieldByName(u"BMMC00"_s).AsString();
    // Aliases are added behind the standing hint, joined with commas; a drug without any brings
    // back the plain hint, so the names of the previous drug do not linger.
    ShowModuleHint(names.isEmpty() ? u"请输入挂号号然后回车"_s
                                   : u"请输入挂号号然后回车"_s + u"     药品别名:"_s + names.join(u", "_s));
}

void TfrmYF_MZKSLYFY::SpecialDiseaseCheck()
{
    NoticeSpecialDiseasePatient(QueryMZCF);
}

// Check boxes and account

void TfrmYF_MZKSLYFY::CheBYFYClick()
{
    LabelCFRQ->setText(CheBYFY->isChecked() ? u"发药日期"_s : u"处方日期"_s);
    CheckBoxReload();
}

void TfrmYF_MZKSLYFY::CheckBoxReload()
{
    // Exactly "Y" reloads the list by date. Otherwise the current patient is loaded again, but
    // only if UEdtGHH is filled, which means someone has been looked up.
    if (GetSysParam(u"YF_SFARQXZCFFY"_s, u"N"_s) == Yes) {
        TBtRefreshClick();
    } else if (!UEdtGHH->text().trimmed().isEmpty()) {
        ReminderShown = false;
        LoadPatient(CurrentPatientId, u"0"_s);
    }
}

void TfrmYF_MZKSLYFY::ckWJZClick()
{
    plWJZ->setVisible(ckWJZ->isChecked());
    // The charges are fetched when the box is ticked and a patient's list is open; unticking just
    // hides the panel.
    if (!ckWJZ->isChecked() || !QueryMZCF->Active() || QueryMZCF->IsEmpty() || CurrentPatientId.trimmed().isEmpty())
        return;
    ShowPendingChargesIn({ckWJZ, plWJZ, edCFJE00, edYJDJE0, E_CY, edXJYE00}, CurrentPatientId);
}

// Reminder and lamps

void TfrmYF_MZKSLYFY::RemindOrLightLamps()
{
    if (CurrentPatientId.trimmed().isEmpty())
        return;
    // Carries the same SFKSLY='Y' limit as the lists, so the reminder does not count prescriptions
    // this form cannot show. ReminderShown is reset before a new look-up so that the next patient
    // can be announced.
    TWaitingPrescriptions(CurrentPatientId, u" AND C.SFKSLY='Y'"_sql).RemindOrLight(Lamps, ReminderShown);
}

// Colours

void TfrmYF_MZKSLYFY::MZCFCellColors(int record, TGridColumn* column, QColor& background, QColor& text)
{
    // Reads the painted record, not the current one, and returns empty text for a column the query
    // does not have, such as PYLBBH in the site "23" list.
    const auto field = [this, record](const QString& name) {
        const int index = QueryMZCF->FieldIndex(name);
        return index < 0 ? QString() : QueryMZCF->AsStringAt(record, index);
    };
    // After dispensing, the whole list stays silver, whatever the state of each row, until a list
    // query is opened again.
    if (DispensedSomething) {
        background = ColorFromWin(clSilver);
        return;
    }
    quint32 color = 0xFFFFFF;
    GetGridEhStripeColor(dbgMZCF, record, color);
    background = ColorFromWin(color);
    // The stripe colour is the base that a row colour may replace; text turns black in that case
    // so that it stays readable on the new background.
    if (ApplyRowColours(field, column, {ServerDateOnShow, passColours_, narcoticColours_}, background))
        text = Qt::black;
}

void TfrmYF_MZKSLYFY::CFMXCellColors(int record, TGridColumn* column, QColor& background, QColor& text)
{
    Q_UNUSED(column);
    // Gets the list query as well as the lines, so a line's colours can depend on the prescription
    // it belongs to.
    LineCellColours(DBGridEh1, QueryCFMX, QueryMZCF, record, background, text);
}
