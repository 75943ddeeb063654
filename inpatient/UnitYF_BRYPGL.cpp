/*
 * Keeps patients' narcotic and special-drug cards with their limit lines: entry, changes,
 * approval, cancelling and deletion. Cards of the chosen entry dates load into QueryBRYPGL and
 * appear in a tree grouped by state; a tree click makes the card's row current, and the card
 * actions work on that current row. Limit lines are edited in QueryBRTDYP as a local cache, while
 * NarcoticCards does the database writes. CardEditMode (0 browse, 1 new, 2 modify) decides what
 * keys, buttons and focus changes do. PatientNo, StayId and cardState_ carry the selection between
 * handlers, so they must be set before LoadPatient or a save reads them.
 */
#include "UnitYF_BRYPGL.h"

#include "DataGrid.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ToolButtons.h"
#include "TreeView.h"
#include "uCardPatient.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridLookupHelpers.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// RegisterForm is called for its side effect while the module's static objects are initialised;
// the constant merely gives that call a place at namespace scope.
const bool registeredTFrmYF_BRYPGL = RegisterForm<TFrmYF_BRYPGL>();

// These two captions also work as keys: the combo box offers them, SelectedKind compares with them
// and the decode in LoadCards returns the same words for KPBZ00 '1' and '2'. Changing one of the
// three places alone makes a loaded card's category unrecognised.
const QString kNarcoticCard = u"有麻醉卡"_s;
const QString kSpecialDrugs = u"特定药品"_s;
const QString kStateChanged = u"单据状态已发生变化！请“刷新”查看！"_s;

// The parent passed in owns the box. The object name is the same as the member's name, which lets
// a box be found by name at run time.
QLineEdit* NewEdit(QWidget* parent, const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// Takes the date from the server, so a wrong workstation clock does not shift card dates. The
// first mask is the database's and the second Qt's, where the year must be written in small
// letters: "20240105" becomes 5 January 2024. Text that does not fit the mask gives an invalid
// QDate.
QDate ServerToday()
{
    return QDate::fromString(GetServerDateText(u"YYYYMMDD"_s), u"yyyyMMdd"_s);
}

// What the hidden lookup chose; the lookup is emptied and hidden.
QStringList TakeChosen(TInputEditBDE* lookup)
{
    // The list is copied and emptied before the box is hidden. Hiding a focused box can send a
    // FocusOut back into eventFilter, and a second take then gets an empty list, which the
    // PutChosen methods ignore, so one choice is not applied twice.
    const QStringList chosen = lookup->ResultValues;
    lookup->ResultValues.clear();
    lookup->clear();
    lookup->hide();
    return chosen;
}

// Tells whether a key press should open a lookup: a letter, a digit or a space does. Enter, Tab
// and Ctrl combinations yield control characters or no text, and punctuation is neither letter nor
// number, so these keep their normal handling.
bool IsTypedKey(QKeyEvent* key)
{
    const QString text = key->text();
    return !text.isEmpty() && (text.at(0).isLetterOrNumber() || text.at(0) == u' ');
}

// Scope captions of the limit lines and their YPLB00 / YPNM00.
struct TScope
{
    // An empty drugNo means that the line names a real drug and its own YPNM00 must stay; the
    // negative numbers stand in for a drug on lines that cover a whole category.
    QString caption, kind, drugNo;
};
// Built on the first call and shared afterwards. The same list fills the grid's pick list and
// drives ValidateCard, and its kinds have to agree with the case expression in LoadCardLimits,
// which turns YPLB00 back into the caption.
const QList<TScope>& Scopes()
{
    static const QList<TScope> scopes {{u"药品"_s, u"0"_s, QString()}, {u"针剂"_s, u"2"_s, u"-2"_s},
        {u"普通片剂"_s, u"3"_s, u"-3"_s}, {u"缓释片"_s, u"4"_s, u"-4"_s}};
    return scopes;
}

} // namespace

// Builds the widgets, lookups and queries first and connects signals last, because ConnectSignals
// installs event filters on widgets that must already exist. The queries get the form as their
// parent and the widgets sit in its container, so they are destroyed together with it.
TFrmYF_BRYPGL::TFrmYF_BRYPGL(QWidget* parent)
    : TBaseDLLForm(parent, u"麻醉药品管理"_s, {1200, 700})
{
    QWidget* panel = pnlBaseFormContainer;

    QWidget* left = BuildCardPanel();

    // Right: the patient, the card and its limits, the buttons.
    auto* right = Named<QWidget>(u"pnlRight"_s, panel);
    edtBRXM00 = NewEdit(right, u"edtBRXM00"_s, true);
    edtBRXB00 = NewEdit(right, u"edtBRXB00"_s, true);
    edtBRNL00 = NewEdit(right, u"edtBRNL00"_s, true);
    edtFBXX00 = NewEdit(right, u"edtFBXX00"_s, true);
    edtBRCSRQ = NewEdit(right, u"edtBRCSRQ"_s, true);
    edtRYCWH0 = NewEdit(right, u"edtRYCWH0"_s, true);
    edtBQBMMC = NewEdit(right, u"edtBQBMMC"_s, true);
    cxDBTxtDt_SQLBMC = Named<QComboBox>(u"cxDBTxtDt_SQLBMC"_s, right);
    cxDBTxtDt_SQLBMC->setEditable(true);
    cxDBTxtDt_SQLBMC->addItems({kNarcoticCard, kSpecialDrugs});
    edtMZKH00 = NewEdit(right, u"edtMZKH00"_s);
    edtSQYSZW = NewEdit(right, u"edtSQYSZW"_s);
    edtSQKSZW = NewEdit(right, u"edtSQKSZW"_s);
    deKSRQ00 = NewDateEdit(right, u"deKSRQ00"_s, u"yyyy-MM-dd"_s);
    deJSRQ00 = NewDateEdit(right, u"deJSRQ00"_s, u"yyyy-MM-dd"_s);
    edtZDMC00 = NewEdit(right, u"edtZDMC00"_s);
    edtZMR000 = NewEdit(right, u"edtZMR000"_s);
    edtZMDW00 = NewEdit(right, u"edtZMDW00"_s);
    edtBRBLH0 = NewEdit(right, u"edtBRBLH0"_s);
    edtBRSFZH = NewEdit(right, u"edtBRSFZH"_s);
    edtDBRSFZ = NewEdit(right, u"edtDBRSFZ"_s);
    edtDBRXM0 = NewEdit(right, u"edtDBRXM0"_s);
    edtBKYGXM = NewEdit(right, u"edtBKYGXM"_s, true);
    edtBKRQSJ = NewEdit(right, u"edtBKRQSJ"_s, true);
    edtSHYGXM = NewEdit(right, u"edtSHYGXM"_s, true);
    edtSHRQSJ = NewEdit(right, u"edtSHRQSJ"_s, true);
    edtZJSPZW = NewEdit(right, u"edtZJSPZW"_s, true);
    edtTSSPZW = NewEdit(right, u"edtTSSPZW"_s, true);
    // Four caption and box pairs go in each grid row. With at = 5 (床号) the row is 5 / 4 = 1 and
    // the pair starts at column (5 % 4) * 2 = 2, so the label is in column 2 and the box in column
    // 3. Inserting a cell moves those after it.
    auto* fields = new QGridLayout();
    const QList<std::pair<QString, QWidget*>> cells {{u"姓名"_s, edtBRXM00}, {u"性别"_s, edtBRXB00},
        {u"年龄"_s, edtBRNL00}, {u"费别"_s, edtFBXX00}, {u"出生日期"_s, edtBRCSRQ}, {u"床号"_s, edtRYCWH0},
        {u"病区"_s, edtBQBMMC}, {u"类别"_s, cxDBTxtDt_SQLBMC}, {u"麻醉卡号"_s, edtMZKH00}, {u"申请医生"_s, edtSQYSZW},
        {u"申请科室"_s, edtSQKSZW}, {u"开始日期*"_s, deKSRQ00}, {u"截止日期*"_s, deJSRQ00}, {u"诊断名称"_s, edtZDMC00},
        {u"证明人"_s, edtZMR000}, {u"证明单位"_s, edtZMDW00}, {u"病历号"_s, edtBRBLH0}, {u"身份证号"_s, edtBRSFZH},
        {u"身份证(代办人)"_s, edtDBRSFZ}, {u"姓名(代办人)"_s, edtDBRXM0}, {u"录入人"_s, edtBKYGXM},
        {u"录入时间"_s, edtBKRQSJ}, {u"审核人"_s, edtSHYGXM}, {u"审核时间"_s, edtSHRQSJ}, {u"针剂审批"_s, edtZJSPZW},
        {u"天数审批"_s, edtTSSPZW}};
    int at = 0;
    for (const auto& [caption, widget] : cells) {
        fields->addWidget(new QLabel(caption, right), at / 4, (at % 4) * 2);
        fields->addWidget(widget, at / 4, (at % 4) * 2 + 1);
        ++at;
    }

    // Lookups start hidden and are shown by eventFilter when the user types into the box or cell
    // they serve. Visibility therefore also tells the FocusOut handling whether a lookup is in
    // use.
    const auto lookup = [](QWidget* over, const QString& name) {
        auto* e = new TInputEditBDE(over, name);
        e->hide();
        return e;
    };
    IptEdtSQKS = lookup(right, u"IptEdtSQKS"_s);
    // Column descriptions come in groups of four strings: field, caption, width, and 是 or 否. The
    // order of the groups matters, because the name must come first and the code second for
    // PutChosenInBox.
    SetLookupTable(IptEdtSQKS, u"BM_BMBM00"_s,
        {u"BMMC00"_s, u"名称"_s, u"140"_s, u"是"_s, u"BMBH00"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s},
        u"BMBH00"_s, u"BMMC00"_s);
    IptEdtSQKS->QueryOption.FilterStr = u"BMXZ00 in ('0','1','5')  and CZBZ00<>'2' and FLAG00='1'"_sql;
    IptEdtSQYS = lookup(right, u"IptEdtSQYS"_s);
    SetLookupTable(IptEdtSQYS, u"BM_YGBM00"_s,
        {u"ZWXM00"_s, u"名称"_s, u"80"_s, u"是"_s, u"YGBH00"_s, u"编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s,
            u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s},
        u"YGBH00"_s, u"ZWXM00"_s);
    IptEdtSQYS->QueryOption.FilterStr = u"CZBZ00<>'2' and YGXZ00 like '%1%'"_sql;

    QueryBRYPGL = new Query({}, nullptr, this);
    QueryBRYPGL->setObjectName(u"QueryBRYPGL"_s);
    QueryBRTDYP = new Query({}, nullptr, this);
    QueryBRTDYP->setObjectName(u"QueryBRTDYP"_s);
    QueryBRTDYP->SetCachedUpdates(true); // never applied: every write is a statement of its own

    cxDB_BRTDYP = new TDBGridEh(right, u"cxDB_BRTDYP"_s);
    cxDB_BRTDYP->SetDataSet(QueryBRTDYP);
    const QList<std::tuple<QString, QString, int>> lineColumns {{u"LBMC00"_s, u"药品范围"_s, 70},
        {u"YPMC00"_s, u"药品名称"_s, 150}, {u"YPGG00"_s, u"药品规格"_s, 90}, {u"MAXJL0"_s, u"最大剂量"_s, 60},
        {u"PCMC00"_s, u"最高频次"_s, 60}, {u"MAXZL0"_s, u"最大总量"_s, 60}, {u"MAXTS0"_s, u"最大天数"_s, 60},
        {u"ZHZXRQ"_s, u"申请最后执行日期"_s, 90}, {u"ZJSPBZ"_s, u"针剂审批标志"_s, 70},
        {u"SPH000"_s, u"审批文件号"_s, 100}};
    for (const auto& [field, caption, width] : lineColumns)
        cxDB_BRTDYP->AddColumn(u"cxDB_BRTDYP"_s + field, field, caption, width);
    // The scope column offers exactly the captions that ValidateCard can translate into YPLB00, so
    // the pick list and the translation come from one list.
    TGridColumn* scope = cxDB_BRTDYP->ColumnByField(u"LBMC00"_s);
    for (const TScope& s : Scopes())
        scope->PickList << s.caption;
    cxDB_BRTDYP->ColumnByField(u"YPGG00"_s)->ReadOnly = true;
    cxDB_BRTDYP->ColumnByField(u"ZJSPBZ"_s)->ReadOnly = true;
    // Hidden, yet still part of the data: ValidateCard and FormKeyDown check the date in this
    // field, and the Enter key steps over the column because it is not visible.
    cxDB_BRTDYP->ColumnByField(u"ZHZXRQ"_s)->SetVisible(false);
    // Both grid lookups are children of the grid's viewport, so they lie over the cells. This also
    // makes the grid their ancestor, which is why FormKeyDown excludes them by name when it asks
    // whether a cell is being typed into.
    IEdtYPMC = lookup(cxDB_BRTDYP->viewport(), u"IEdtYPMC"_s);
    // The first five columns are read by position in ApplyChosenDrug, some of them at width 0 and
    // marked 否 because only their values are needed. New columns belong after them.
    SetLookupTable(IEdtYPMC, u"VW_YF_YPSRTS_ALL"_s,
        {u"YPMC00"_s, u"药品名称"_s, u"140"_s, u"是"_s, u"YPNM00"_s, u"YPNM00"_s, u"0"_s, u"否"_s, u"YPGG00"_s,
            u"规格"_s, u"80"_s, u"是"_s, u"M2J000"_s, u"M2J000"_s, u"0"_s, u"否"_s, u"MZFYDW"_s, u"MZFYDW"_s, u"0"_s,
            u"否"_s, u"YPBM00"_s, u"编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音"_s, u"60"_s, u"是"_s, u"WBSM00"_s,
            u"五笔"_s, u"0"_s, u"否"_s, u"KCDW00"_s, u"KCDW00"_s, u"0"_s, u"否"_s, u"K2J000"_s, u"K2J000"_s, u"0"_s,
            u"否"_s, u"LSJ000"_s, u"零售价"_s, u"60"_s, u"是"_s, u"Z2J000"_s, u"Z2J000"_s, u"0"_s, u"否"_s, u"SJKCSL"_s,
            u"实际库存"_s, u"60"_s, u"是"_s},
        u"YPBM00"_s, u"YPMC00"_s);
    IptEdtPC = lookup(cxDB_BRTDYP->viewport(), u"IptEdtPC"_s);
    SetLookupTable(IptEdtPC, u"VW_BM_PC0000"_s,
        {u"PCMC00"_s, u"频次名称"_s, u"80"_s, u"是"_s, u"PCID00"_s, u"编码"_s, u"50"_s, u"是"_s, u"PYSM00"_s,
            u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s, u"60"_s, u"是"_s, u"SM0000"_s, u"描述说明"_s,
            u"100"_s, u"是"_s, u"ZQCD00"_s, u"周期长度"_s, u"50"_s, u"是"_s, u"ZQDW00"_s, u"周期单位"_s, u"50"_s,
            u"是"_s, u"ZQCS00"_s, u"执行次数"_s, u"50"_s, u"是"_s},
        u"PCID00"_s, u"PCMC00"_s);

    auto* buttons = Named<QWidget>(u"pnlButtons"_s, right);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    const auto button = [buttons, row](const QString& name, const QString& caption) {
        QToolButton* b = MakeTextButton(buttons, name, caption);
        row->addWidget(b);
        return b;
    };
    TBtnInsert = button(u"TBtnInsert"_s, u"增加(&A)"_s);
    TBtnModify = button(u"TBtnModify"_s, u"修改(&M)"_s);
    TBtnSave = button(u"TBtnSave"_s, u"保存(&S)"_s);
    TBtnQx = button(u"TBtnQx"_s, u"取消"_s);
    TBtnconfirm = button(u"TBtnconfirm"_s, u"审核"_s);
    TBtnCancel = button(u"TBtnCancel"_s, u"注销"_s);
    TBtnZJSP = button(u"TBtnZJSP"_s, u"针剂审批"_s);
    TBtnTSSP = button(u"TBtnTSSP"_s, u"天数审批"_s);
    TBtnIns = button(u"TBtnIns"_s, u"增加药品"_s);
    TBtnDel = button(u"TBtnDel"_s, u"删除药品"_s);
    TBtnExit = button(u"TBtnExit"_s, u"退出"_s);
    row->addStretch();

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addLayout(fields);
    rightLayout->addWidget(cxDB_BRTDYP, 1);
    rightLayout->addWidget(buttons);

    auto* splitter = new QSplitter(Qt::Horizontal, panel);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(splitter);

    ConnectSignals();
}

// Builds the filter box and two trees. The visible tree is rebuilt at each load, while the hidden
// one keeps the three state nodes as a pattern that BuildCardTree copies.
QWidget* TFrmYF_BRYPGL::BuildCardPanel()
{
    QWidget* panel = pnlBaseFormContainer;
    // Left: the filter box over the card tree.
    auto* left = Named<QWidget>(u"pnlLeft"_s, panel);
    edICKH00 = NewEdit(left, u"edICKH00"_s);
    cxDEBegin = NewDateEdit(left, u"cxDEBegin"_s, u"yyyy-MM-dd"_s);
    cxDEEnd = NewDateEdit(left, u"cxDEEnd"_s, u"yyyy-MM-dd"_s);
    TBtnRefresh = MakeTextButton(left, u"TBtnRefresh"_s, u"刷新"_s);
    cxButton1 = MakeTextButton(left, u"cxButton1"_s, u"读卡"_s);
    btnZYBR = MakeTextButton(left, u"btnZYBR"_s, u"住院病人"_s);
    cxTVMZK = new TTreeView(left, u"cxTVMZK"_s);
    cxTVMZK_BAK = new TTreeView(left, u"cxTVMZK_BAK"_s);
    cxTVMZK_BAK->setVisible(false);
    // The position in this array is the state code: 0 已申请, 1 已审核, 2 已注销. It is stored as text in
    // the root's KPZT00 and later compared with the card's own KPZT00, so the order must not
    // change.
    const QString roots[] = {u"已申请"_s, u"已审核"_s, u"已注销"_s};
    for (int i = 0; i < 3; ++i)
        cxTVMZK_BAK->AddChild(nullptr, roots[i], TMZKInfo {{}, {}, {}, QString::number(i), {}, 0});
    // The range's dates one under the other and the buttons on a line of their own: side by side they made the
    // page wider than a 1024 screen leaves it.
    auto* filter = new QGridLayout();
    filter->addWidget(new QLabel(u"卡号"_s, left), 0, 0);
    filter->addWidget(edICKH00, 0, 1);
    filter->addWidget(new QLabel(u"录入日期"_s, left), 1, 0);
    filter->addWidget(cxDEBegin, 1, 1);
    filter->addWidget(new QLabel(u"至"_s, left), 2, 0, Qt::AlignRight);
    filter->addWidget(cxDEEnd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(TBtnRefresh);
    buttons->addWidget(cxButton1);
    buttons->addWidget(btnZYBR);
    buttons->addStretch();
    filter->addLayout(buttons, 3, 0, 1, 2);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(filter);
    leftLayout->addWidget(cxTVMZK, 1);
    leftLayout->addWidget(cxTVMZK_BAK);
    return left;
}

// Handlers of the buttons that work on data run through Guarded, so exceptions that they let
// through, such as a lost connection rethrown by LoadCards, arrive there instead of in Qt's event
// loop.
void TFrmYF_BRYPGL::ConnectSignals()
{
    cxTVMZK->OnClick = [this](TTreeNode* node) { TreeClick(node); };
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { LoadCards(); }));
    connect(cxButton1, &QToolButton::clicked, this, Guarded([this] { ReadCardClick(); }));
    connect(btnZYBR, &QToolButton::clicked, this, Guarded([this] { InpatientClick(); }));
    connect(TBtnInsert, &QToolButton::clicked, this, Guarded([this] { InsertClick(); }));
    connect(TBtnModify, &QToolButton::clicked, this, Guarded([this] { ModifyClick(); }));
    connect(TBtnSave, &QToolButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(TBtnQx, &QToolButton::clicked, this, Guarded([this] { CancelEditClick(); }));
    connect(TBtnconfirm, &QToolButton::clicked, this, Guarded([this] { ConfirmClick(); }));
    connect(TBtnCancel, &QToolButton::clicked, this, Guarded([this] { CancelCardClick(); }));
    connect(TBtnZJSP, &QToolButton::clicked, this, Guarded([this] { InjectionApprovalClick(); }));
    connect(TBtnTSSP, &QToolButton::clicked, this, Guarded([this] { DaysApprovalClick(); }));
    connect(TBtnIns, &QToolButton::clicked, this, Guarded([this] { AddLineClick(); }));
    connect(TBtnDel, &QToolButton::clicked, this, Guarded([this] { DeleteLineClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // eventFilter hears only from the widgets in this list. A further widget handled there has to
    // be added here too, or its branch never runs.
    for (QWidget* w : QList<QWidget*> {edICKH00, cxDBTxtDt_SQLBMC, deKSRQ00, edtSQKSZW, edtSQYSZW, IptEdtSQKS,
             IptEdtSQYS, cxDB_BRTDYP, IEdtYPMC, IptEdtPC})
        w->installEventFilter(this);
}

TFrmYF_BRYPGL::~TFrmYF_BRYPGL() = default;

// Sets the date range before LoadCards, which reads it. With today on the 10th the range is the
// 8th to the 10th, three days counting both ends. Browse mode comes last and puts the boxes and
// the grid out of reach until a card is added or modified.
void TFrmYF_BRYPGL::FormShow()
{
    const QDate today = ServerToday();
    cxDEBegin->setDate(today.addDays(-2));
    cxDEEnd->setDate(today);
    for (TInputEditBDE* e : {IEdtYPMC, IptEdtPC, IptEdtSQKS, IptEdtSQYS})
        ApplyLookupDefaults(e);
    LoadCards();
    SetEditMode(0);
}

void TFrmYF_BRYPGL::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryBRTDYP->Close();
    QueryBRYPGL->Close();
}

double TFrmYF_BRYPGL::TextToNumber(const QString& text)
{
    return NarcoticCards::TextToNumber(text);
}

bool TFrmYF_BRYPGL::CardNumberTaken(const QString& number, const QString& kind, const QString& cardId)
{
    return NarcoticCards::CardNumberTaken(number, kind, cardId);
}

// Adds the start date now in deKSRQ00 to the question, so the answer depends on the form as well
// as on the arguments. Callers must have the date box filled first; the number of the card found
// comes back through the reference and may be empty.
bool TFrmYF_BRYPGL::FindOtherValidCard(
    const QString& patient, const QString& kind, QString& number, const QString& cardId)
{
    return NarcoticCards::FindOtherValidCard(patient, kind, number, cardId, YmdText(deKSRQ00));
}

bool TFrmYF_BRYPGL::CardInState(const QString& cardId, const QString& state)
{
    return NarcoticCards::CardInState(cardId, state);
}

// Returns the id of the current row of QueryBRYPGL, or an empty string when the query is closed or
// has no rows. Callers that act on a card test for the empty string before they touch the row.
QString TFrmYF_BRYPGL::CurrentCardId() const
{
    if (!QueryBRYPGL->Active() || QueryBRYPGL->IsEmpty())
        return {};
    return QueryBRYPGL->FieldByName(u"BRYPID"_s).AsString();
}

// Reloads the cards of this pharmacy whose entry date lies in the chosen range, both ends
// included, and rebuilds the tree. With a card id it then selects that card again and shows it
// through TreeClick. An id outside the range finds no node, and nothing is selected.
void TFrmYF_BRYPGL::LoadCards(const QString& cardId)
{
    try {
        OpenQuerySQL(QueryBRYPGL,
            u"select decode(a.KPBZ00,'1','有麻醉卡','2','特定药品') SQLBMC,"
            " (select BMMC00 from BM_BMBM00 where BMBH00=a.SQKSBH) SQKSZW,"
            " (select ZWXM00 from BM_YGBM00 where YGBH00=a.SQYSBH) SQYSZW,"
            " a.BKRQ00||a.BKSJ00 BKRQSJ, a.SHRQ00||a.SHSJ00 SHRQSJ,"
            " case when a.ZJSP00 is not null then '已审批' else ' ' end ZJSPZW,"
            " case when a.TSSP00 is not null then '已审批' else ' ' end TSSPZW,"
            " (select ZWXM00 from BM_YGBM00 where YGBH00=a.BKYGBH) BKYGXM,"
            " (select ZWXM00 from BM_YGBM00 where YGBH00=a.SHYGBH) SHYGXM,"
            " a.KSRQ00 KSRQDT, a.JSRQ00 JSRQDT,"
            " (select BMMC00 from BM_BMBM00 where BMBH00=b.DQBQ00) DQBQMC, b.RYCWH0,"
            " case when a.ZYID00 > 0 then a.ZYID00 end as ZYID00,"
            " a.BRYPID,a.KFBMBH,a.BRID00,a.MZZYBZ,a.BRXM00,a.BRXB00,a.BRCSRQ,a.BRBLH0,a.BRSFZH,a.KPBZ00,a.MZKH00,"
            " a.KPZT00,a.SQKSBH,a.SQYSBH,a.KSRQ00,a.JSRQ00,a.ZDMC00,a.ZMR000,a.ZMDW00,a.DBRXM0,a.DBRSFZ,a.BKRQ00,"
            " a.BKSJ00,a.BKYGBH,a.SHYGBH,a.ZJSP00,a.TSSP00"
            " from YF_BRYPGL a left join ZY_BRXXB0 b on a.ZYID00=b.ZYID00"
            " where a.KFBMBH=:KFBMBH and a.BKRQ00 between :bkrq00 and :bkrq01"
            " order by b.DQBQ00,b.RYCWH0,a.BRYPID"_sql,
            {{u"KFBMBH"_s, PharmacyDeptNo}, {u"bkrq00"_s, YmdText(cxDEBegin)}, {u"bkrq01"_s, YmdText(cxDEEnd)}});
    } catch (const DbError& e) {
        // A lost connection is left to the caller's handling. Other database errors are shown
        // here, and the early return leaves the tree as it was.
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.Message());
        return;
    }
    BuildCardTree();
    if (cardId.isEmpty())
        return;
    // NodeFlag is 1 on card nodes and 0 on the three state nodes, so the test keeps a state node
    // from matching.
    TTreeNode* node = cxTVMZK->FindNode([&cardId](TTreeNode* n) {
        const TMZKInfo* info = n->DataAs<TMZKInfo>();
        return info && info->NodeFlag == 1 && info->BRYPID == cardId;
    });
    if (!node)
        return;
    cxTVMZK->SetSelected(node);
    TreeClick(node);
}

// Copies the state nodes from the hidden tree, then hangs each card under the root whose KPZT00
// equals its own. Earlier nodes are destroyed by Clear, so no TTreeNode pointer may be kept across
// a call.
void TFrmYF_BRYPGL::BuildCardTree()
{
    cxTVMZK->BeginUpdate();
    cxTVMZK->Clear();
    QList<TTreeNode*> roots;
    for (TTreeNode* r : cxTVMZK_BAK->Nodes()) {
        if (r->Parent())
            continue;
        roots << cxTVMZK->AddChild(nullptr, r->Text(), r->Data);
    }
    for (QueryBRYPGL->First(); !QueryBRYPGL->Eof(); QueryBRYPGL->Next()) {
        const auto f
            = [this](const char16_t* name) { return QueryBRYPGL->FieldByName(QString::fromUtf16(name)).AsString(); };
        const QString state = f(u"KPZT00");
        TTreeNode* root = nullptr;
        for (TTreeNode* r : roots)
            if (r->DataAs<TMZKInfo>()->KPZT00 == state)
                root = r;
        // A card whose state has no root is left out of the tree, although its row stays in the
        // query.
        if (!root)
            continue;
        const QString kind = f(u"KPBZ00");
        // The caption is name, then card number, 无卡 or 药品, then entry date, with ward and bed in
        // front for an inpatient. A kind 1 card numbered 0045 for patient X in bed 12 of ward W,
        // entered 20240105, reads "W12床 X/0045 20240105".
        QString text = f(u"BRXM00");
        text += kind == u"0"_s ? u"/无卡"_s : kind == u"1"_s ? u"/"_s + f(u"MZKH00") : u"/药品"_s;
        text += u" "_s + f(u"BKRQ00");
        const QString stay = f(u"ZYID00");
        if (!stay.isEmpty() && stay != u"0"_s)
            text = f(u"DQBQMC") + f(u"RYCWH0") + u"床 "_s + text;
        TTreeNode* node = cxTVMZK->AddChild(root, text, TMZKInfo {f(u"BRYPID"), f(u"BRID00"), stay, state, kind, 1});
        node->ImageIndex = 87;
    }
    // The loop leaves the query at its end, so it is put back on the first row; a later tree click
    // moves it to the card clicked.
    QueryBRYPGL->First();
    for (TTreeNode* r : roots)
        r->Expand(false);
    cxTVMZK->EndUpdate();
}

// Replaces the lines in QueryBRTDYP, including unsaved ones, with those stored for the card. A
// call with "-1" is made where no stored card applies, to have the query open with its fields
// ready for AppendLine. PCMC00 is looked up from MAXPC0, the frequency code that is actually
// stored on the line.
void TFrmYF_BRYPGL::LoadCardLimits(const QString& cardId)
{
    try {
        OpenQuerySQL(QueryBRTDYP,
            u"select case a.YPLB00 when '0' then '药品' when '2' then '针剂' when '3' then '普通片剂'"
            " when '4' then '缓释片' end LBMC00,"
            "(select PCMC00 from bm_pc0000 where pcid00=a.MAXPC0) PCMC00,a.* from YF_BRTDYP a "
            "where BRYPID = :BRYPID order by a.TDYPID"_sql,
            {{u"BRYPID"_s, TextToNumber(cardId)}});
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.Message());
    }
}

// Shows the clicked card. Unfinished edits are settled first: Yes saves and stays on the edited
// card if the save fails, the other answer discards them. A click on a state node settles edits
// too but loads nothing.
void TFrmYF_BRYPGL::TreeClick(TTreeNode* node)
{
    if (!node)
        return;
    // The node's data is copied because SaveClick can rebuild the tree, after which the node
    // pointer is no longer valid. The copy supplies the id for finding the new node and the values
    // used below.
    const TMZKInfo clicked = node->DataAs<TMZKInfo>() ? *node->DataAs<TMZKInfo>() : TMZKInfo {};
    if (CardEditMode != 0) {
        // Edits are never dropped without asking.
        const int answer = AskYesNo(u"数据正在编辑中，是否保存？"_s, 1);
        if (answer == MsgResult::Yes) {
            if (!SaveClick())
                return;
        } else {
            CancelEditClick();
        }
        // Saving rebuilt the tree: the clicked card is found again.
        if (clicked.NodeFlag == 1) {
            node = cxTVMZK->FindNode([&clicked](TTreeNode* n) {
                const TMZKInfo* info = n->DataAs<TMZKInfo>();
                return info && info->NodeFlag == 1 && info->BRYPID == clicked.BRYPID;
            });
            if (!node)
                return;
            cxTVMZK->SetSelected(node);
        }
    }
    if (clicked.NodeFlag != 1)
        return;
    // The order matters. LoadPatient reads PatientNo and StayId, so they are set first; it may put
    // the patient's identity number into edtBRSFZH, which ShowCard then replaces with the number
    // on the card. Locate must come before ShowCard, which reads the current row.
    cardState_ = clicked.KPZT00;
    PatientNo = clicked.BRID00;
    StayId = clicked.ZYID00;
    ClearPatientFields();
    LoadPatient();
    SetStateButtons(cardState_);
    QueryBRYPGL->Locate(u"BRYPID"_s, {clicked.BRYPID});
    ShowCard();
    LoadCardLimits(clicked.BRYPID);
}

// Sets the buttons for a card at rest. State "0" can be modified, approved or deleted, state "1"
// can be cancelled or given the two extra approvals, and any other state leaves these buttons off.
// The caption chosen for TBtnCancel matters beyond display: CancelCardClick reads it to decide
// between deleting and cancelling.
void TFrmYF_BRYPGL::SetStateButtons(const QString& state)
{
    const bool applied = state == u"0"_s;
    const bool approved = state == u"1"_s;
    TBtnModify->setEnabled(applied);
    TBtnconfirm->setEnabled(applied);
    TBtnSave->setEnabled(false);
    TBtnQx->setEnabled(false);
    TBtnCancel->setText(applied ? u"删除"_s : u"注销"_s);
    TBtnCancel->setEnabled(applied || approved);
    TBtnZJSP->setEnabled(approved);
    TBtnTSSP->setEnabled(approved);
    TBtnIns->setEnabled(applied);
    TBtnDel->setEnabled(applied);
}

// Copies the current row into the boxes and keeps the codes of department and doctor in
// applicantDept_ and applicantDoctor_, since the boxes hold names while saving needs the codes. It
// does nothing without a row, so the boxes then keep their contents.
void TFrmYF_BRYPGL::ShowCard()
{
    if (!QueryBRYPGL->Active() || QueryBRYPGL->IsEmpty())
        return;
    const auto f
        = [this](const char16_t* name) { return QueryBRYPGL->FieldByName(QString::fromUtf16(name)).AsString(); };
    cxDBTxtDt_SQLBMC->setCurrentText(f(u"SQLBMC"));
    edtMZKH00->setText(f(u"MZKH00"));
    edtSQYSZW->setText(f(u"SQYSZW"));
    edtSQKSZW->setText(f(u"SQKSZW"));
    applicantDept_ = f(u"SQKSBH");
    applicantDoctor_ = f(u"SQYSBH");
    deKSRQ00->setDate(QDate::fromString(f(u"KSRQ00"), u"yyyyMMdd"_s));
    deJSRQ00->setDate(QDate::fromString(f(u"JSRQ00"), u"yyyyMMdd"_s));
    edtZDMC00->setText(f(u"ZDMC00"));
    edtZMR000->setText(f(u"ZMR000"));
    edtZMDW00->setText(f(u"ZMDW00"));
    edtBRBLH0->setText(f(u"BRBLH0"));
    edtBRSFZH->setText(f(u"BRSFZH"));
    edtDBRSFZ->setText(f(u"DBRSFZ"));
    edtDBRXM0->setText(f(u"DBRXM0"));
    edtBKYGXM->setText(f(u"BKYGXM"));
    edtBKRQSJ->setText(f(u"BKRQSJ"));
    edtSHYGXM->setText(f(u"SHYGXM"));
    edtSHRQSJ->setText(f(u"SHRQSJ"));
    // The query returns a single space for an approval not yet given; trimming turns it into an
    // empty box.
    edtZJSPZW->setText(f(u"ZJSPZW").trimmed());
    edtTSSPZW->setText(f(u"TSSPZW").trimmed());
}

// Leaves edtBRSFZH alone, because the identity number is filled with the patient and belongs to
// ClearPatientFields. InsertClick can therefore clear the card after the patient has been loaded
// without losing it.
void TFrmYF_BRYPGL::ClearCardFields()
{
    for (QLineEdit* e : {edtMZKH00, edtSQYSZW, edtSQKSZW, edtZDMC00, edtZMR000, edtZMDW00, edtBRBLH0, edtDBRSFZ,
             edtDBRXM0, edtBKYGXM, edtBKRQSJ, edtSHYGXM, edtSHRQSJ, edtZJSPZW, edtTSSPZW})
        e->clear();
    applicantDept_.clear();
    applicantDoctor_.clear();
}

void TFrmYF_BRYPGL::ClearPatientFields()
{
    for (QLineEdit* e : {edtBRXM00, edtBRXB00, edtBRNL00, edtFBXX00, edtBRCSRQ, edtRYCWH0, edtBQBMMC, edtBRSFZH})
        e->clear();
}

// Fills the patient boxes, by the stay when StayId is a positive number and otherwise by
// PatientNo. The stay wins when both are set. With neither it returns early and leaves TBtnInsert
// as it was.
void TFrmYF_BRYPGL::LoadPatient()
{
    const bool stay = TextToNumber(StayId) > 0;
    if (PatientNo.trimmed().isEmpty() && !stay)
        return;
    std::unique_ptr<Query> q;
    if (stay) {
        q = OpenNewQuery(u"select a.BRXM00,a.BRXB00,a.BRNL00,a.BRCSRQ,a.FBXX00,b.RYCWH0||'床' as RYCWH0,"
                         "(select BMMC00 from BM_BMBM00 where BMBH00=b.DQBQ00) as BQBMMC,a.BRID00,a.BRZJLX,a.BRZJBH  "
                         " from VW_BM_BRXXB0 a,zy_brxxb0 b where a.brid00=b.brid00 and b.zyid00=:ZYID00 "_sql,
            {{u"ZYID00"_s, StayId}});
    } else {
        q = OpenNewQuery(u"select BRXM00,BRXB00,BRNL00,BRCSRQ,FBXX00,BRZJLX,BRZJBH from VW_BM_BRXXB0 where "
                         "BRID00=:BRID00 "_sql,
            {{u"BRID00"_s, PatientNo}});
    }
    if (!q->IsEmpty()) {
        edtBRXM00->setText(q->FieldByName(u"BRXM00"_s).AsString());
        edtBRXB00->setText(q->FieldByName(u"BRXB00"_s).AsString());
        edtBRNL00->setText(q->FieldByName(u"BRNL00"_s).AsString());
        edtBRCSRQ->setText(q->FieldByName(u"BRCSRQ"_s).AsString());
        edtFBXX00->setText(q->FieldByName(u"FBXX00"_s).AsString());
        if (stay) {
            edtRYCWH0->setText(q->FieldByName(u"RYCWH0"_s).AsString());
            edtBQBMMC->setText(q->FieldByName(u"BQBMMC"_s).AsString());
            // InpatientClick empties PatientNo and knows the stay alone, so the patient's number
            // is taken from the stay here. Later checks and EnteredCard depend on it.
            PatientNo = q->FieldByName(u"BRID00"_s).AsString();
        } else {
            edtRYCWH0->clear();
            edtBQBMMC->clear();
        }
        // The number is taken over only when the registered document is an identity card; another
        // kind of document leaves the box as it was.
        if (q->FieldByName(u"BRZJLX"_s).AsString() == u"身份证"_s)
            edtBRSFZH->setText(q->FieldByName(u"BRZJBH"_s).AsString());
    }
    TBtnInsert->setEnabled(true);
}

void TFrmYF_BRYPGL::ReadCardClick()
{
    ClearPatientFields();
    QString cardNo, patientId;
    if (!ReadCardPatientId(patientId, {}, &cardNo))
        return;
    // The stay is emptied before LoadPatient, which would otherwise prefer an earlier inpatient's
    // stay to the patient of the card just read.
    StayId.clear();
    PatientNo = patientId;
    edICKH00->setText(cardNo);
    LoadPatient();
}

void TFrmYF_BRYPGL::InpatientClick()
{
    const double stay = SelectInpatientByDialog(2, -1, -1, u"0"_s, {}, {}, {});
    if (stay <= 0)
        return;
    ClearPatientFields();
    // The dialog returns the stay as a double, and QString::number on a double keeps six
    // significant digits: 1234567 would become "1.23457e+06". The cast to qint64 gives "1234567",
    // which can be used as a key.
    StayId = QString::number(qint64(stay));
    PatientNo.clear();
    LoadPatient();
}

// Switches the whole form between browsing (0), a new card (1) and a change (2). Returning to 0
// enables Modify and Cancel without looking at the card's state, so SetStateButtons has to run
// after this method, not before it, for its narrower choice to last.
void TFrmYF_BRYPGL::SetEditMode(int mode)
{
    const bool browse = mode == 0;
    // First: disabling the boxes moves the focus, and leaving a box reads the mode.
    CardEditMode = mode;
    TBtnInsert->setEnabled(browse);
    TBtnModify->setEnabled(browse);
    TBtnRefresh->setEnabled(browse);
    TBtnCancel->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnQx->setEnabled(!browse);
    for (QWidget* w : QList<QWidget*> {cxDBTxtDt_SQLBMC, edtMZKH00, edtSQYSZW, edtSQKSZW, deKSRQ00, deJSRQ00, edtZDMC00,
             edtZMR000, edtZMDW00, edtBRBLH0, edtBRSFZH, edtDBRSFZ, edtDBRXM0})
        w->setEnabled(!browse);
    cxDB_BRTDYP->SetEditable(!browse);
    ShowModuleHint(mode == 0 ? u"浏览"_s
            : mode == 1      ? u"增加 Ctrl+Del删除一行   Ins 插入一行"_s
                             : u"修改 Ctrl+Del删除一行   Ins 插入一行"_s);
}

// Adds one line to the local cache, opening an empty set first if none is open. Post completes the
// line in the cache and does not write to the database, so CancelUpdates can still take it back.
// An empty caption leaves the scope for the user to pick.
void TFrmYF_BRYPGL::AppendLine(const QString& scopeCaption)
{
    if (!QueryBRTDYP->Active())
        LoadCardLimits(u"-1"_s);
    QueryBRTDYP->Append();
    if (!scopeCaption.isEmpty())
        QueryBRTDYP->FieldByName(u"LBMC00"_s).SetAsString(scopeCaption);
    QueryBRTDYP->Post();
}

// Starts a new card for the patient found by card or stay. An outpatient gets the narcotic
// category and an end date 7 days ahead; an inpatient gets the special-drug category, 30 days, and
// the department and doctor of the stay. The limits begin with one blank line, which SaveClick
// removes again if it is still last and unfilled.
void TFrmYF_BRYPGL::InsertClick()
{
    if (PatientNo.trimmed().isEmpty() && TextToNumber(StayId) <= 0) {
        ShowWarning(u"请先点击 “读卡”或 “住院病人”按钮,找出要增加的病人信息"_s);
        return;
    }
    if (edtBRXM00->text().trimmed().isEmpty())
        LoadPatient();
    SetEditMode(1);
    // An empty state marks a card not yet stored. AddLineClick and DeleteLineClick accept it just
    // as they accept "0".
    cardState_.clear();
    ClearCardFields();
    const QDate today = ServerToday();
    deKSRQ00->setDate(today);
    deJSRQ00->setDate(today.addDays(7));
    if (TextToNumber(StayId) > 0) {
        deJSRQ00->setDate(today.addDays(30));
        auto stay = OpenNewQuery(u"select SXYS00,SXYSXM,DQKS00,BRZT00,(select BMMC00 from BM_BMBM00 where "
                                 "BMBH00=DQKS00) as DQKSMC   from zy_brxxb0 where zyid00=:ZYID00 "_sql,
            {{u"ZYID00"_s, StayId}});
        // A discharged stay ends the attempt. Edit mode is already on at this point, so
        // CancelEditClick is needed to return to browsing and put the previous card's data back.
        if (stay->FieldByName(u"BRZT00"_s).AsString() == u"4"_s) {
            ShowWarning(u"当前住院信息状态为已出院，无法增加麻醉或者特殊药品，请重新选择病人。"_s);
            CancelEditClick();
            return;
        }
        applicantDept_ = stay->FieldByName(u"DQKS00"_s).AsString();
        applicantDoctor_ = stay->FieldByName(u"SXYS00"_s).AsString();
        edtSQKSZW->setText(stay->FieldByName(u"DQKSMC"_s).AsString());
        edtSQYSZW->setText(stay->FieldByName(u"SXYSXM"_s).AsString());
        cxDBTxtDt_SQLBMC->setCurrentText(kSpecialDrugs);
    } else {
        cxDBTxtDt_SQLBMC->setCurrentText(kNarcoticCard);
    }
    LoadCardLimits(u"-1"_s);
    AppendLine(QString());
    cxDBTxtDt_SQLBMC->setFocus();
}

void TFrmYF_BRYPGL::ModifyClick()
{
    if (!QueryBRYPGL->Active() || QueryBRYPGL->IsEmpty())
        return;
    // A card read or a stay chosen since the tree click may have replaced these two values, so
    // they are taken from the card's row again before the edit begins.
    PatientNo = QueryBRYPGL->FieldByName(u"BRID00"_s).AsString();
    StayId = QueryBRYPGL->FieldByName(u"ZYID00"_s).AsString();
    const QString id = CurrentCardId();
    // The state is asked from the database, not from the loaded row, because the card may have
    // been approved or cancelled at another workstation since the list was read.
    if (!id.isEmpty()
        && QueryFirstValue(u"select KPZT00 from YF_BRYPGL where BRYPID = :BRYPID"_sql, {{u"BRYPID"_s, id}}) != u"0"_s) {
        ShowWarning(u"非申请状态,不允许修改！请确认"_s);
        return;
    }
    SetEditMode(2);
}

// Returns to browsing first, drops the cached line changes, and then shows the current card and
// its stored lines again. After an abandoned new card that is the row which was current before.
void TFrmYF_BRYPGL::CancelEditClick()
{
    SetEditMode(0);
    if (QueryBRTDYP->Active())
        QueryBRTDYP->CancelUpdates();
    ShowCard();
    LoadCardLimits(CurrentCardId());
}

// Turns the category text into the KPBZ00 code. The combo box is editable, so free text can occur;
// unknown text gives an empty string, which ValidateCard rejects.
QString TFrmYF_BRYPGL::SelectedKind() const
{
    const QString text = cxDBTxtDt_SQLBMC->currentText().trimmed();
    if (text == u"无麻醉卡"_s)
        return u"0"_s;
    if (text == kNarcoticCard)
        return u"1"_s;
    if (text == kSpecialDrugs)
        return u"2"_s;
    return {};
}

// Checks the input and also completes it: the loop below writes YPLB00 and YPNM00 into the lines
// from their scope. It must therefore run before EnteredLines collects them. On failure it reports
// one problem, usually moves the focus there, and returns false.
bool TFrmYF_BRYPGL::ValidateCard()
{
    if (QueryBRTDYP->GetState() != Query::State::Browse && QueryBRTDYP->Active())
        QueryBRTDYP->Post();
    if (cxDBTxtDt_SQLBMC->currentText().trimmed().isEmpty()) {
        ShowWarning(u"申请类别不能为空!"_s);
        cxDBTxtDt_SQLBMC->setFocus();
        return false;
    }
    const QString kind = SelectedKind();
    if (kind.isEmpty()) {
        ShowWarning(u"请选择申请类别!"_s);
        cxDBTxtDt_SQLBMC->setFocus();
        return false;
    }
    const QString number = edtMZKH00->text().trimmed();
    if (kind == u"1"_s && number.isEmpty()) {
        ShowWarning(u"麻醉卡号不能为空!"_s);
        edtMZKH00->setFocus();
        return false;
    }
    // The card being modified passes its own id to both searches below, while a new card passes an
    // empty one.
    const QString cardId = CardEditMode == 2 ? CurrentCardId() : QString();
    // A narcotic card has a number by now. For the other kinds the number is optional, and without
    // one the check goes straight on to the limit lines.
    if (!number.isEmpty()) {
        QString other;
        if (CardNumberTaken(number, kind, cardId)) {
            ShowWarning(u"麻醉卡号重复，请重新录入"_s);
            edtMZKH00->setFocus();
            return false;
        }
        if (FindOtherValidCard(PatientNo, kind, other, cardId)) {
            ShowWarning(other.isEmpty() ? u"该病人还存在有效的麻醉卡"_s : u"该病人还存在有效的麻醉卡,卡号= "_s + other);
            edtMZKH00->setFocus();
            return false;
        }
        if (!TgtBaseBM_BRXXB0::CheckIDCardNo(edtBRSFZH->text().trimmed(), true)) {
            edtBRSFZH->setFocus();
            return false;
        }
        if (!TgtBaseBM_BRXXB0::CheckIDCardNo(edtDBRSFZ->text().trimmed(), true)) {
            edtDBRSFZ->setFocus();
            return false;
        }
    }
    if (!QueryBRTDYP->Active())
        return true;
    QStringList drugs;
    for (QueryBRTDYP->First(); !QueryBRTDYP->Eof(); QueryBRTDYP->Next()) {
        const QString scope = QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString().trimmed();
        QueryBRTDYP->Edit();
        // A category line gets its fixed number, so 针剂 becomes kind "2" with YPNM00 "-2". A 药品
        // line gets kind "0" and keeps the number of the drug chosen in the lookup.
        for (const TScope& s : Scopes()) {
            if (s.caption != scope)
                continue;
            QueryBRTDYP->FieldByName(u"YPLB00"_s).SetAsString(s.kind);
            if (!s.drugNo.isEmpty())
                QueryBRTDYP->FieldByName(u"YPNM00"_s).SetAsString(s.drugNo);
        }
        QueryBRTDYP->Post();
        // Only the column has to be set to lead the user to the problem, since the loop stops with
        // the faulty line still current.
        const auto column = [this](const char16_t* field) {
            cxDB_BRTDYP->setFocus();
            cxDB_BRTDYP->SetCol(cxDB_BRTDYP->ColumnIndexOfField(QString::fromUtf16(field)));
        };
        if (scope == u"药品"_s) {
            if (QueryBRTDYP->FieldByName(u"YPNM00"_s).AsString().isEmpty()
                || QueryBRTDYP->FieldByName(u"YPMC00"_s).AsString().isEmpty()) {
                ShowWarning(u"药品名称不能为空!"_s);
                column(u"YPMC00");
                return false;
            }
            // One positive limit is enough: a total of 10 with no days passes, while two empty or
            // zero values are refused.
            if (TextToNumber(QueryBRTDYP->FieldByName(u"MAXZL0"_s).AsString()) <= 0
                && TextToNumber(QueryBRTDYP->FieldByName(u"MAXTS0"_s).AsString()) <= 0) {
                ShowWarning(u"最大总量和最大天数不能同时为空!"_s);
                column(u"MAXTS0");
                return false;
            }
        }
        const QString lastDay = QueryBRTDYP->FieldByName(u"ZHZXRQ"_s).AsString().trimmed();
        if (!lastDay.isEmpty() && !IsOracleDateText(lastDay)) {
            ShowWarning(u"输入的申请最后执行日期，非日期有效格式!"_s);
            return false;
        }
        drugs << QueryBRTDYP->FieldByName(u"YPNM00"_s).AsString();
    }
    QString repeated;
    // FindDuplicateText returns false when it has found a repeat and names it in repeated. Because
    // category lines carry fixed numbers, two 针剂 lines both give "-2" and count as a repeat, just
    // like one drug entered twice.
    if (!FindDuplicateText(drugs, repeated)) {
        QueryBRTDYP->Locate(u"YPNM00"_s, {repeated});
        ShowWarning(QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString() + u" "_s
            + QueryBRTDYP->FieldByName(u"YPMC00"_s).AsString() + u"\""_s + u"重复输入!"_s);
        return false;
    }
    return true;
}

// Collects the card from the boxes and the remembered codes. BRYPID is filled only for a change,
// so a new card goes to InsertCard without an id. Dates are passed as year, month and day text,
// the form in which ShowCard reads them back.
TNarcoticCard TFrmYF_BRYPGL::EnteredCard() const
{
    TNarcoticCard c;
    c.BRYPID = CardEditMode == 2 ? CurrentCardId() : QString();
    c.BRID00 = PatientNo;
    c.ZYID00 = StayId;
    c.BRXM00 = edtBRXM00->text();
    c.BRXB00 = edtBRXB00->text();
    c.BRCSRQ = edtBRCSRQ->text();
    c.BRBLH0 = edtBRBLH0->text().trimmed();
    c.BRSFZH = edtBRSFZH->text().trimmed();
    c.KPBZ00 = SelectedKind();
    c.MZKH00 = edtMZKH00->text().trimmed();
    c.SQKSBH = applicantDept_;
    c.SQYSBH = applicantDoctor_;
    c.KSRQ00 = YmdText(deKSRQ00);
    c.JSRQ00 = YmdText(deJSRQ00);
    c.ZDMC00 = edtZDMC00->text().trimmed();
    c.ZMR000 = edtZMR000->text().trimmed();
    c.ZMDW00 = edtZMDW00->text().trimmed();
    c.DBRXM0 = edtDBRXM0->text().trimmed();
    c.DBRSFZ = edtDBRSFZ->text().trimmed();
    return c;
}

// Reads the lines in their present order and leaves the query at its end. The values are given by
// position, so their order here must follow the members of TCardLimitLine.
QList<TCardLimitLine> TFrmYF_BRYPGL::EnteredLines()
{
    QList<TCardLimitLine> lines;
    if (!QueryBRTDYP->Active())
        return lines;
    for (QueryBRTDYP->First(); !QueryBRTDYP->Eof(); QueryBRTDYP->Next()) {
        const auto f
            = [this](const char16_t* name) { return QueryBRTDYP->FieldByName(QString::fromUtf16(name)).AsString(); };
        lines << TCardLimitLine {f(u"YPLB00"), f(u"YPNM00"), f(u"YPMC00"), f(u"YPGG00"), f(u"MAXJL0"), f(u"MAXPC0"),
            f(u"MAXTS0"), f(u"MAXZL0"), f(u"DW0000"), f(u"ZHL000"), f(u"SPH000")};
    }
    return lines;
}

// Saves the card and its lines and returns true only when they were stored; TreeClick relies on
// this to decide whether it may leave the card. False also covers failed checks, an abandoned new
// card and a state changed elsewhere.
bool TFrmYF_BRYPGL::SaveClick()
{
    if (CardEditMode == 0)
        return false;
    if (QueryBRTDYP->Active() && QueryBRTDYP->GetState() != Query::State::Browse)
        QueryBRTDYP->Post();
    // Enter in the last column adds a blank line, so a finished entry often ends with one. It is
    // deleted before ValidateCard looks at the lines. Only the last line is treated this way.
    if (QueryBRTDYP->Active() && !QueryBRTDYP->IsEmpty()) {
        QueryBRTDYP->Last();
        if (QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString().trimmed().isEmpty())
            QueryBRTDYP->Delete();
    }
    if (!ValidateCard())
        return false;
    const bool noLines = !QueryBRTDYP->Active() || QueryBRTDYP->IsEmpty();
    // A new card without lines is not stored: Yes goes back to the grid, and the other answer
    // abandons the card. A change to an existing card may be saved with no lines.
    if (CardEditMode == 1 && noLines) {
        if (ConfirmYesNo(u"明细药品都未录入，是否继续录入？"_s, 1)) {
            cxDB_BRTDYP->setFocus();
            return false;
        }
        CancelEditClick();
        return false;
    }
    QString cardId;
    try {
        if (CardEditMode == 1) {
            cardId = NarcoticCards::InsertCard(EnteredCard(), EnteredLines());
        } else {
            cardId = CurrentCardId();
            // The update refuses a card whose state has changed meanwhile. Edit mode stays on
            // then, so the input is still visible.
            if (!NarcoticCards::UpdateCard(EnteredCard(), EnteredLines())) {
                ShowWarning(u"申请状态已发生变化,请重新刷新后查看"_s);
                return false;
            }
        }
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        // Rolled back; the input stays for another try.
        ShowErrorDetail(u"错误"_s, e.Message());
        return false;
    }
    // Browse mode must be set before the reload. LoadCards ends in TreeClick, which would
    // otherwise ask again whether to save, and whose SetStateButtons must have the last word on
    // the buttons.
    SetEditMode(0);
    LoadCards(cardId);
    return true;
}

// Compares the stored state of the current card with the expected one and warns if they differ. It
// runs before a question is put to the user; the write that follows reports a later change by its
// own result.
bool TFrmYF_BRYPGL::StateStillIs(const QString& state)
{
    if (CardInState(CurrentCardId(), state))
        return true;
    ShowWarning(kStateChanged);
    return false;
}

void TFrmYF_BRYPGL::ConfirmClick()
{
    const QString id = CurrentCardId();
    if (id.isEmpty() || !StateStillIs(u"0"_s))
        return;
    const QString name = QueryBRYPGL->FieldByName(u"BRXM00"_s).AsString();
    if (!ConfirmYesNo(u"确定要审核 "_s + name + u" 麻醉卡记录吗?"_s, 1))
        return;
    // The state may change while the question is open, so the result of Approve is checked as
    // well. The list is reloaded either way and shows the state now stored.
    if (!NarcoticCards::Approve(id))
        ShowWarning(kStateChanged);
    LoadCards(id);
}

void TFrmYF_BRYPGL::CancelCardClick()
{
    const QString id = CurrentCardId();
    if (id.isEmpty())
        return;
    const QString name = QueryBRYPGL->FieldByName(u"BRXM00"_s).AsString();
    // The caption set by SetStateButtons selects the action: 删除 removes a card in state "0",
    // anything else cancels one in state "1". Changing the wording in one place alone would change
    // what the button does.
    if (TBtnCancel->text() == u"删除"_s) {
        if (!StateStillIs(u"0"_s))
            return;
        if (!ConfirmYesNoWarning(u"确定要删除 "_s + name + u" 麻醉卡记录吗?"_s, 1))
            return;
        if (!NarcoticCards::DeleteApplied(id))
            ShowWarning(kStateChanged);
        // Called without an id, since the deleted card can no longer be selected.
        LoadCards();
        return;
    }
    if (!StateStillIs(u"1"_s))
        return;
    if (!ConfirmYesNo(u"确定要注销 "_s + name + u" 麻醉卡记录吗?"_s, 1))
        return;
    if (!NarcoticCards::CancelApproved(id))
        ShowWarning(kStateChanged);
    LoadCards(id);
}

// Common path for the injection and days approvals: the card must be in state "1", and the
// approval query must still give an empty value. If it does not, the approve function is not
// called; if approve itself returns false, the same message is shown.
void TFrmYF_BRYPGL::ApproveOnce(const Sql& approval, bool (*approve)(const QString&), const QString& approvedAlready)
{
    const QString id = CurrentCardId();
    if (id.isEmpty() || !StateStillIs(u"1"_s))
        return;
    if (!QueryFirstValue(approval, {{u"BRYPID"_s, id}}).isEmpty() || !approve(id)) {
        ShowWarning(approvedAlready);
        return;
    }
    LoadCards(id);
}

void TFrmYF_BRYPGL::InjectionApprovalClick()
{
    ApproveOnce(u"select ZJSP00 from YF_BRYPGL where BRYPID = :BRYPID"_sql, NarcoticCards::ApproveInjections,
        u"针剂已审批过！"_s);
}

void TFrmYF_BRYPGL::DaysApprovalClick()
{
    ApproveOnce(
        u"select TSSP00 from YF_BRYPGL where BRYPID = :BRYPID"_sql, NarcoticCards::ApproveDays, u"天数已审批过！"_s);
}

// Lines can be added only while editing a new card or one in state "0". For special drugs the
// scope is already filled in and the cursor goes to the drug name; otherwise it goes to the scope,
// which has to be picked first.
void TFrmYF_BRYPGL::AddLineClick()
{
    if (CardEditMode == 0 || !(cardState_.isEmpty() || cardState_ == u"0"_s))
        return;
    const bool special = cxDBTxtDt_SQLBMC->currentText() == kSpecialDrugs;
    AppendLine(special ? u"药品"_s : QString());
    cxDB_BRTDYP->setFocus();
    cxDB_BRTDYP->SetCol(cxDB_BRTDYP->ColumnIndexOfField(special ? u"YPMC00"_s : u"LBMC00"_s));
}

void TFrmYF_BRYPGL::DeleteLineClick()
{
    if (CardEditMode == 0 || !(cardState_.isEmpty() || cardState_ == u"0"_s))
        return;
    if (QueryBRTDYP->Active() && !QueryBRTDYP->IsEmpty())
        QueryBRTDYP->Delete();
}

// Warns about another valid card as soon as the category is left, long before saving. It does not
// stop the entry; ValidateCard makes the binding check.
void TFrmYF_BRYPGL::CategoryLeft()
{
    if (CardEditMode == 0 || cxDBTxtDt_SQLBMC->currentText() != kNarcoticCard || PatientNo.trimmed().isEmpty())
        return;
    QString number;
    if (FindOtherValidCard(PatientNo, u"0"_s, number, CardEditMode == 2 ? CurrentCardId() : QString())) {
        ShowWarning(number.isEmpty() ? u"该病人还存在有效的麻醉卡"_s : u"该病人还存在有效的麻醉卡,卡号= "_s + number);
        edtMZKH00->setFocus();
    }
}

// Sets the end date three months after the start, replacing whatever was there, including the
// defaults from InsertClick. addMonths keeps to the end of a shorter month: 30 November 2024 gives
// 28 February 2025.
void TFrmYF_BRYPGL::StartDateLeft()
{
    if (CardEditMode != 0)
        deJSRQ00->setDate(deKSRQ00->date().addMonths(3));
}

// Writes the chosen values into the current line, the first value into the first field and so on.
// With fewer values than fields, as when nothing was chosen, the line stays unchanged. The lookup
// is emptied and hidden in either case.
void TFrmYF_BRYPGL::PutChosenOnLine(TInputEditBDE* lookup, const QStringList& fields)
{
    const QStringList v = TakeChosen(lookup);
    if (v.size() < fields.size() || !QueryBRTDYP->Active() || QueryBRTDYP->IsEmpty())
        return;
    QueryBRTDYP->Edit();
    for (int i = 0; i < fields.size(); ++i)
        QueryBRTDYP->FieldByName(fields[i]).SetAsString(v.at(i));
    QueryBRTDYP->Post();
}

void TFrmYF_BRYPGL::ApplyChosenDrug()
{
    // The fields stand against the first five lookup columns by position, so M2J000 goes into
    // ZHL000 and MZFYDW into DW0000. Both lists must be changed together.
    PutChosenOnLine(IEdtYPMC, {u"YPMC00"_s, u"YPNM00"_s, u"YPGG00"_s, u"ZHL000"_s, u"DW0000"_s});
}

void TFrmYF_BRYPGL::ApplyChosenFrequency()
{
    PutChosenOnLine(IptEdtPC, {u"PCMC00"_s, u"MAXPC0"_s});
}

// Puts the name in the box and its code in the variable given, applicantDept_ or applicantDoctor_.
// Both change together, because the code is what gets saved while the name is what the user sees.
void TFrmYF_BRYPGL::PutChosenInBox(TInputEditBDE* lookup, QLineEdit* box, QString& code)
{
    const QStringList v = TakeChosen(lookup);
    if (v.size() < 2)
        return;
    box->setText(v.at(0));
    code = v.at(1);
}

void TFrmYF_BRYPGL::ApplyChosenDept()
{
    PutChosenInBox(IptEdtSQKS, edtSQKSZW, applicantDept_);
}

void TFrmYF_BRYPGL::ApplyChosenDoctor()
{
    PutChosenInBox(IptEdtSQYS, edtSQYSZW, applicantDoctor_);
}

// Handles leaving a box, Enter in a lookup, and typing that opens one. Returning true consumes the
// key, so it does not also reach FormKeyDown or the box; other events go on to the base class.
bool TFrmYF_BRYPGL::eventFilter(QObject* watched, QEvent* event)
{
    const bool editing = CardEditMode != 0;
    if (event->type() == QEvent::FocusOut) {
        // The user leaves a box by key or click; the window moving the focus after a message is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool userLeft = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // The lookup branches do not ask for userLeft but for visibility. After Enter has applied
        // a choice the lookup is hidden, so the focus change that follows does not apply it again.
        if (watched == cxDBTxtDt_SQLBMC && userLeft)
            RunGuarded([this] { CategoryLeft(); });
        else if (watched == deKSRQ00 && userLeft)
            RunGuarded([this] { StartDateLeft(); });
        else if (watched == IEdtYPMC && IEdtYPMC->isVisible())
            RunGuarded([this] { ApplyChosenDrug(); });
        else if (watched == IptEdtPC && IptEdtPC->isVisible())
            RunGuarded([this] { ApplyChosenFrequency(); });
        else if (watched == IptEdtSQKS && IptEdtSQKS->isVisible())
            RunGuarded([this] { ApplyChosenDept(); });
        else if (watched == IptEdtSQYS && IptEdtSQYS->isVisible())
            RunGuarded([this] { ApplyChosenDoctor(); });
        else if (watched == edICKH00 && !edICKH00->text().trimmed().isEmpty()) {
            // A swiped card: a failed read empties the box.
            RunGuarded([this] {
                QChar key = u'\r';
                if (!ReadSwipedCard(u"1"_s, u"1"_s, edICKH00, key))
                    edICKH00->clear();
            });
        }
    }
    if (event->type() != QEvent::KeyPress)
        return TBaseDLLForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == IEdtYPMC || watched == IptEdtPC)) {
        RunGuarded([this, watched] {
            if (watched == IEdtYPMC)
                ApplyChosenDrug();
            else
                ApplyChosenFrequency();
            // The focus moves after the choice has been taken and the lookup hidden, so typing can
            // go on in the grid.
            cxDB_BRTDYP->setFocus();
        });
        return true;
    }
    if (enter && (watched == IptEdtSQKS || watched == IptEdtSQYS)) {
        RunGuarded([this, watched] {
            if (watched == IptEdtSQKS) {
                ApplyChosenDept();
                edtSQKSZW->setFocus();
            } else {
                ApplyChosenDoctor();
                edtSQYSZW->setFocus();
            }
        });
        return true;
    }
    // The first character typed opens the lookup over the box and is handed on to it, so it is not
    // lost. Box and lookup share the same parent, which is why the box's geometry can be used
    // without conversion.
    if (editing && IsTypedKey(key) && (watched == edtSQKSZW || watched == edtSQYSZW)) {
        TInputEditBDE* edit = watched == edtSQKSZW ? IptEdtSQKS : IptEdtSQYS;
        QLineEdit* box = static_cast<QLineEdit*>(watched);
        box->clear();
        edit->setGeometry(box->geometry());
        edit->show();
        edit->raise();
        edit->setText(key->text());
        edit->setFocus();
        return true;
    }
    if (editing && watched == cxDB_BRTDYP && IsTypedKey(key) && QueryBRTDYP->Active() && !QueryBRTDYP->IsEmpty()) {
        const QString field = cxDB_BRTDYP->Column(cxDB_BRTDYP->Col())->FieldName();
        // The drug lookup opens only on lines with scope 药品; category lines take their number from
        // Scopes. The filter depends on the card's category, so it is set anew at each opening and
        // restricted to the current department.
        if (field == u"YPMC00"_s && QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString() == u"药品"_s) {
            const bool special = cxDBTxtDt_SQLBMC->currentText() == kSpecialDrugs;
            IEdtYPMC->QueryOption.FilterStr
                = (special ? u"mzdj00='0' and dpdj00='0' and sjdj00<>'1' and SFTDYP='1' "_sql
                           : u"(mzdj00<>'0' or dpdj00<>'0' or sjdj00='1') "_sql)
                + u" and YFBMBH = :YFBMBH"_sql;
            IEdtYPMC->QueryOption.FilterParams = {{u"YFBMBH"_s, CurDeptNo}};
            BeginGridLookup(IEdtYPMC, cxDB_BRTDYP, key->text());
            return true;
        }
        if (field == u"PCMC00"_s) {
            BeginGridLookup(IptEdtPC, cxDB_BRTDYP, key->text());
            return true;
        }
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// Enter while a card is edited: through the card's fields in their order (the category to the limits when
// it is "特定药品"), from 诊断名称 and 姓名(代办人) to the limits; in the limits to the next editable column,
// past a category line's drug, and from the last column onto a new line.
void TFrmYF_BRYPGL::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || shift != Qt::NoModifier || CardEditMode == 0)
        return;
    QWidget* focus = QApplication::focusWidget();
    const auto toLimits = [this](const QString& field) {
        cxDB_BRTDYP->setFocus();
        cxDB_BRTDYP->SetCol(cxDB_BRTDYP->ColumnIndexOfField(field));
    };
    // The combo box is editable, so the focus can be on its inner line edit, hence the test of the
    // parent. With the list open, Enter belongs to the list and picks an entry.
    if (focus == cxDBTxtDt_SQLBMC || (focus && focus->parentWidget() == cxDBTxtDt_SQLBMC)) {
        if (cxDBTxtDt_SQLBMC->view()->isVisible())
            return;
        key = 0;
        if (cxDBTxtDt_SQLBMC->currentText() == kSpecialDrugs) {
            AppendLine(u"药品"_s);
            toLimits(u"YPMC00"_s);
        } else {
            edtMZKH00->setFocus();
        }
        return;
    }
    if (focus == edtZDMC00 || focus == edtDBRXM0) {
        key = 0;
        toLimits(u"LBMC00"_s);
        return;
    }
    const QList<QWidget*> order {edtMZKH00, edtSQYSZW, edtSQKSZW, deKSRQ00, deJSRQ00, edtZDMC00, edtZMR000, edtZMDW00,
        edtBRBLH0, edtBRSFZH, edtDBRSFZ, edtDBRXM0};
    // Moves from the focused box to its successor. edtZDMC00 and edtDBRXM0 were dealt with above,
    // so here they serve as destinations; the boxes from edtZMR000 on are walked through once the
    // user has entered them directly.
    for (int i = 0; i + 1 < order.size(); ++i) {
        if (focus == order[i] || (focus && focus->parentWidget() == order[i])) {
            key = 0;
            order[i + 1]->setFocus();
            return;
        }
    }
    const bool cell
        = focus != cxDB_BRTDYP && cxDB_BRTDYP->isAncestorOf(focus) && focus != IEdtYPMC && focus != IptEdtPC;
    if ((focus != cxDB_BRTDYP && !cell) || !QueryBRTDYP->Active() || QueryBRTDYP->IsEmpty())
        return;
    key = 0;
    // A cell being typed into gives its text to its line before Enter moves on.
    if (cell)
        cxDB_BRTDYP->setFocus();
    int col = cxDB_BRTDYP->Col() + 1;
    const auto editable = [this](int c) {
        TGridColumn* column = cxDB_BRTDYP->Column(c);
        return column && column->Visible() && !column->ReadOnly;
    };
    while (col < cxDB_BRTDYP->ColumnCount() && !editable(col))
        ++col;
    if (col < cxDB_BRTDYP->ColumnCount()) {
        // On a category line the drug name and the read-only specification next to it are passed
        // over: from column 0 the next is 1 (YPMC00), and 1 + 2 = 3 is MAXJL0. The second loop is
        // needed because the jump could land on a column that cannot be edited.
        if (cxDB_BRTDYP->Column(col)->FieldName() == u"YPMC00"_s
            && QueryBRTDYP->FieldByName(u"LBMC00"_s).AsString() != u"药品"_s)
            col += 2;
        while (col < cxDB_BRTDYP->ColumnCount() && !editable(col))
            ++col;
        if (col < cxDB_BRTDYP->ColumnCount()) {
            cxDB_BRTDYP->SetCol(col);
            return;
        }
    }
    // Reached after the last editable column. A badly formed date keeps the user on this line;
    // otherwise a new line is added and the cursor returns to the scope column.
    const QString lastDay = QueryBRTDYP->FieldByName(u"ZHZXRQ"_s).AsString().trimmed();
    if (!lastDay.isEmpty() && !IsOracleDateText(lastDay)) {
        ShowWarning(u"输入的申请最后执行日期，非日期有效格式!"_s);
        return;
    }
    AppendLine(QString());
    toLimits(u"LBMC00"_s);
}
