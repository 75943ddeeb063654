/*
 * Lets a store work through its open requisitions: the list on the left, the lines of the current
 * one at the upper right, the batches of the current line below. Refresh fills the receiver box,
 * OpenList the list, CurrentRequisitionChanged builds the work rows of this process, and OpenLines
 * and OpenBatches read from them. Typed quantities come back through WatchTyped, and SelectClick
 * must store the allocation before ConfirmClick books it. The flags opening_ and selfEdit_ silence
 * the signal handlers while the form itself fills or moves the queries. The small password dialog
 * for the receiver is here too.
 */
#include "UnitYK_SLDCL.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_UserCheck.h"
#include "UnitYK_DYFS00.h"
#include "Unit_TplReport.h"
#include "uDLLDM.h"
#include "uDialogPrompter.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uStepOutcome.h"
#include "uStockInBooking.h"
#include "uStoreConfirmation.h"
#include "uStoreDocPrint.h"
#include "uStoreReviewParts.h"
#include "uTextRules.h"
#include "uYFPubFunction.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYK_SLDCL = RegisterForm<TfrmYK_SLDCL>();

// The receiver's password goes to its own window; every other identity check to the staff dialog.
const bool passwordWindowSet = [] {
    // Runs once when the module's statics are initialised; the bool exists only to trigger it. One
    // handler serves the whole kind of prompt, so the lookup text decides which dialog opens, and
    // ConfirmClick sends exactly this text.
    DialogPrompter::SetWindow(PromptKind::IdentityCheck, [](const PromptRequest& request) {
        return request.lookup == u"receiver-password"_s ? TfrmYF_JLRCheck::Execute(request)
                                                        : TfrmYF_UserCheck::Execute(request);
    });
    return true;
}();

// The site layouts: on when "YK_YYGXH" is the site code the setting names.
bool SiteLayout(const QString& site, const QString& setting)
{
    // An empty setting matches no site, even if the site code is empty too. Only the setting is
    // trimmed here, so the caller has to pass a trimmed site code, as ApplyLayouts does.
    const QString code = GetSysParam(setting).trimmed();
    return !code.isEmpty() && code == site;
}

// price × (packs + units × unit content / pack content) in cents, ties to even.
double LineAmount(double price, double packs, double units, double unitContent, double packContent)
{
    // Without a pack content the units cannot be turned into packs; the whole amount is then 0
    // instead of a division by zero.
    if (packContent == 0)
        return 0;
    // Price 2.50 with 3 packs and 4 units, unit content 1 and pack content 10, gives 750 + 100
    // cents and so 8.50. The small addend is in cents and lifts products that binary arithmetic
    // leaves just under a half: 1.005 × 1 comes out a hair below 100.5 cents, and with the addend
    // it rounds to 1.01.
    const double cents = price * packs * 100 + price * units * unitContent * 100 / packContent + 0.0000499;
    return std::nearbyint(cents) / 100;
}

} // namespace

TfrmYF_JLRCheck::TfrmYF_JLRCheck(QWidget* parent)
    : TModalDialog(parent)
{
    setWindowTitle(u"密码校验"_s);
    setFixedSize(300, 120);
    Label1 = new QLabel(u"请输入经领人密码："_s, this);
    EdtPasswd = Named<QLineEdit>(u"EdtPasswd"_s, this);
    EdtPasswd->setEchoMode(QLineEdit::Password);
    BtnConfirm = new QPushButton(u"确定(&Q)"_s, this);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(EdtPasswd);
    layout->addLayout(buttons);
    // The dialog checks nothing itself: OK and Enter both close it with Ok, even on an empty
    // field. Whether the password fits is decided afterwards in ConfirmClick.
    connect(BtnConfirm, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Ok); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
    connect(EdtPasswd, &QLineEdit::returnPressed, this, [this] { SetModalResult(ModalResult::Ok); });
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

PromptReply TfrmYF_JLRCheck::Execute(const PromptRequest& request)
{
    TfrmYF_JLRCheck dialog;
    dialog.setWindowTitle(request.caption);
    if (dialog.ShowModal() != ModalResult::Ok)
        return {PromptButton::Cancel, {}, -1, {}};
    // The text is taken into the reply before the field is emptied; the other order would return
    // an empty password.
    PromptReply reply {PromptButton::Ok, {}, -1, dialog.EdtPasswd->text()};
    dialog.EdtPasswd->clear();
    return reply;
}

TfrmYK_SLDCL::TfrmYK_SLDCL(QWidget* parent)
    : TBaseDLLForm(parent, u"申领单确认"_s, {1100, 650})
{
    SetUpToolBar();

    QueryList = NewQuery(this, u"QueryList"_s);
    // Lines and batches are edited in a cache. What is typed reaches the database through
    // RebuildLineWorkRows and ApplyBatchAllocation, and SelectClick then cancels the cached
    // updates and reads the rows again.
    QueryLines = NewCachedQuery(this, u"QueryLines"_s);
    QueryBatches = NewCachedQuery(this, u"QueryBatches"_s);

    Splitter1 = new QSplitter(Qt::Horizontal, pnlBaseFormContainer);
    PnlLeft = new QWidget(Splitter1);
    CmbSLDW = new TExpandComboBox(PnlLeft, u"CmbSLDW"_s);
    dtmpckr_KSRQ = MakeDateEdit(PnlLeft, u"dtmpckr_KSRQ"_s);
    dtmpckr_JZRQ = MakeDateEdit(PnlLeft, u"dtmpckr_JZRQ"_s);
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"收 货 方:"_s, PnlLeft));
    filter->addWidget(CmbSLDW, 1);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(u"开单日期:"_s, PnlLeft));
    dates->addWidget(dtmpckr_KSRQ);
    dates->addWidget(new QLabel(u"--"_s, PnlLeft));
    dates->addWidget(dtmpckr_JZRQ);
    SetUpListGrid();
    auto* leftLayout = new QVBoxLayout(PnlLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(filter);
    leftLayout->addLayout(dates);
    leftLayout->addWidget(DBGridList, 1);

    auto* right = new QSplitter(Qt::Vertical, Splitter1);
    DBGridLines = new TDBGridEh(right, u"DBGridLines"_s);
    DBGridLines->SetDataSet(QueryLines);
    DBGridLines->SetFooterVisible(true);
    DBGridLines->SetEditable(true);
    const std::pair<QString, QString> lineColumns[] = {{u"YPMC00"_s, u"药品名称"_s}, {u"YPBM00"_s, u"药品编码"_s},
        {u"YPGG00"_s, u"规格"_s}, {u"BZGG00"_s, u"包装"_s}, {u"YPTYM0"_s, u"别名"_s}, {u"YKKCSL"_s, u"库存量"_s},
        {u"QLSL00"_s, u"计价|请领数"_s}, {u"SFSL00"_s, u"计价|实发数"_s}, {u"QLDW00"_s, u"计价|单位"_s},
        {u"JLQLSL"_s, u"计量|请领数"_s}, {u"JLSFSL"_s, u"计量|实发数"_s}, {u"JLQLDW"_s, u"计量|单位"_s},
        {u"XYKC00"_s, u"现有库存"_s}, {u"ZXYFKC"_s, u"中心药房库存"_s}, {u"XYFKC0"_s, u"西药房库存"_s},
        {u"GJDJ00"_s, u"购进价|单价"_s}, {u"C_GJJE"_s, u"购进价|金额"_s}, {u"PFDJ00"_s, u"批发价|单价"_s},
        {u"C_PFJE"_s, u"批发价|金额"_s}, {u"QLDJ00"_s, u"零售价|单价"_s}, {u"C_SFJE"_s, u"零售价|金额 "_s},
        {u"C_JXCJ"_s, u"进销差价"_s}, {u"BZ0000"_s, u"备注"_s}, {u"PDXH00"_s, u"盘点序号"_s},
        {u"YPMLBZ"_s, u"药品目录备注"_s}};
    for (const auto& [field, caption] : lineColumns) {
        TGridColumn* c = DBGridLines->AddColumn(u"col"_s + field, field, caption, 70);
        // Only the two issued quantities can be typed, packs in SFSL00 and units in JLSFSL.
        // ApplyLayouts opens the unit column as well for one site layout.
        c->ReadOnly = field != u"SFSL00"_s && field != u"JLSFSL"_s;
        // The C_ fields are amounts computed by the select in OpenLines and kept current by
        // SetLineAmounts while typing. The prefix alone decides which columns get two decimals and
        // a total, so a new amount field needs it too.
        if (field.startsWith(u"C_"_s)) {
            c->DisplayFormat = u"0.00"_s;
            c->FooterKind = TFooterKind::Sum;
            c->FooterFormat = u"0.00"_s;
        }
    }
    // Columns 0 and 2 are addressed by their place in lineColumns: the drug name carries the total
    // label and the specification the row count. Reordering that table moves both footers.
    DBGridLines->Column(0)->FooterKind = TFooterKind::Text;
    DBGridLines->Column(0)->FooterText = u"合  计"_s;
    DBGridLines->Column(2)->FooterKind = TFooterKind::Count;
    for (const QString& hidden : {u"YPTYM0"_s, u"XYKC00"_s, u"PDXH00"_s})
        DBGridLines->ColumnByField(hidden)->SetVisible(false);

    auto* lower = new QWidget(right);
    LblBatches = new QLabel(u"药品批次库存"_s, lower);
    BtnSelect = Named<QPushButton>(u"BtnSelect"_s, u"选择(&S)"_s, lower);
    DBGridBatches = new TDBGridEh(lower, u"DBGridBatches"_s);
    DBGridBatches->SetDataSet(QueryBatches);
    DBGridBatches->SetFooterVisible(true);
    DBGridBatches->SetEditable(true);
    const std::pair<QString, QString> batchColumns[]
        = {{u"RKRQ00"_s, u"出库日期"_s}, {u"SCPH00"_s, u"生产批号"_s}, {u"GJDJ00"_s, u"购进单价"_s},
            {u"QLSL00"_s, u"计价|领用量"_s}, {u"KCSL00"_s, u"计价|库存量"_s}, {u"QLDW00"_s, u"计价|单位"_s},
            {u"JLQLSL"_s, u"计量|领用量"_s}, {u"JLKCSL"_s, u"计量|库存量"_s}, {u"JLQLDW"_s, u"计量|单位"_s},
            {u"PCLYSL"_s, u"领用数量"_s}, {u"PCKCSL"_s, u"现有库存"_s}, {u"QLDJ00"_s, u"入库零售价"_s},
            {u"YPSXRQ"_s, u"有效期"_s}, {u"CFWZMC"_s, u"存放位置"_s}, {u"C_SYKC00"_s, u"剩余库存"_s}};
    for (const auto& [field, caption] : batchColumns) {
        TGridColumn* c = DBGridBatches->AddColumn(u"col"_s + field, field, caption, 70);
        c->ReadOnly = field != u"QLSL00"_s && field != u"JLQLSL"_s;
        // These three are totalled but start hidden. ApplyLayouts shows C_SYKC00 and PCKCSL when
        // the settings ask for them.
        if (field == u"PCLYSL"_s || field == u"PCKCSL"_s || field == u"C_SYKC00"_s) {
            c->FooterKind = TFooterKind::Sum;
            c->SetVisible(false);
        }
    }
    DBGridBatches->Column(1)->FooterKind = TFooterKind::Text;
    DBGridBatches->Column(1)->FooterText = u"合  计"_s;
    auto* batchBar = new QHBoxLayout;
    batchBar->addWidget(LblBatches);
    batchBar->addStretch();
    batchBar->addWidget(BtnSelect);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(batchBar);
    lowerLayout->addWidget(DBGridBatches, 1);
    Splitter1->addWidget(PnlLeft);
    Splitter1->addWidget(right);

    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridLines);
    Timer1 = Named<QTimer>(u"Timer1"_s, this);
    // One tick a minute. The timer is not started here; the auto-refresh checkbox starts and stops
    // it.
    Timer1->setInterval(60000);

    LayOutStorePage(pnlBaseFormContainer, {ToolBar1}, Splitter1);

    // Has to follow the making of the buttons, grids, queries and timer, because it connects them
    // through their member pointers.
    WireActions();
    for (QObject* watched :
        std::initializer_list<QObject*> {DBGridList, DBGridLines, DBGridBatches, CmbSLDW, dtmpckr_KSRQ, dtmpckr_JZRQ})
        watched->installEventFilter(this);
    // The quantity fields are named in the order packs, units, the same order in which Remember
    // stores them. The last argument picks the snapshot and the handler: true for the lines, false
    // for the batches.
    WatchTyped(QueryLines, u"SFSL00"_s, u"JLSFSL"_s, true);
    WatchTyped(QueryBatches, u"QLSL00"_s, u"JLQLSL"_s, false);
}

void TfrmYK_SLDCL::SetUpToolBar()
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnConfirm = MakeToolButton(ToolBar1, u"TBtnConfirm"_s, TToolButtonKind::Confirm);
    TBtnRefresh = MakeToolButton(ToolBar1, u"TBtnRefresh"_s, TToolButtonKind::Query);
    TBtnFilter = MakeToolButton(ToolBar1, u"TBtnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(TBtnFilter, {});
    TBtnOptions = MakeToolButton(ToolBar1, u"TBtnOptions"_s, TToolButtonKind::Options);
    TBtnAccept = MakeTextButton(ToolBar1, u"TBtnAccept"_s, u"接单(&J)"_s);
    TBtnBack = MakeTextButton(ToolBar1, u"TBtnBack"_s, u"退回(&B)"_s);
    TBtnPicking = MakeTextButton(ToolBar1, u"TBtnPicking"_s, u"备货单(&P)"_s);
    TBtnForward = MakeTextButton(ToolBar1, u"TBtnForward"_s, u"转申请单"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    ChkAutoRefresh = Named<QCheckBox>(u"ChkAutoRefresh"_s, u"是否自动刷新"_s, ToolBar1);
    LayOutToolBar(ToolBar1,
        {TBtnConfirm, TBtnRefresh, TBtnFilter, TBtnOptions, TBtnAccept, TBtnBack, TBtnPicking, TBtnForward, TBtnPrint,
            TBtnExit, ChkAutoRefresh});
}

void TfrmYK_SLDCL::SetUpListGrid()
{
    DBGridList = new TDBGridEh(PnlLeft, u"DBGridList"_s);
    DBGridList->SetDataSet(QueryList);
    // ForwardClick takes all highlighted rows; confirming, accepting, sending back and printing
    // act on the current row alone.
    DBGridList->SetMultiSelect(true);
    DBGridList->SetFooterVisible(true);
    DBGridList->setToolTip(u"蓝色字体代表已接单"_s);
    DBGridList->AddColumn(u"colQLRQ00"_s, u"QLRQ00"_s, u"开单日期"_s, 80);
    DBGridList->AddColumn(u"colCKQXMC"_s, u"CKQXMC"_s, u"收货方"_s, 90);
    DBGridList->AddColumn(u"colQLSJ00"_s, u"QLSJ00"_s, u"开单时间"_s, 65);
    TGridColumn* type = DBGridList->AddColumn(u"colCKLXMC"_s, u"CKLXMC"_s, u"出库类型"_s, 70);
    type->FooterKind = TFooterKind::Text;
    type->FooterText = u"合计:"_s;
    TGridColumn* no = DBGridList->AddColumn(u"colDJH000"_s, u"DJH000"_s, u"出库单号"_s, 90);
    no->FooterKind = TFooterKind::Count;
    DBGridList->AddColumn(u"colZWXM00"_s, u"ZWXM00"_s, u"经领人"_s, 60);
    DBGridList->AddColumn(u"colBZ0000"_s, u"BZ0000"_s, u"备注"_s, 100);
    for (TGridColumn* c : DBGridList->Columns())
        c->ReadOnly = true;
    DBGridList->SetStripes(true);
    // Accepted requisitions in blue.
    DBGridList->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        // A negative index means that the query has no such field at the moment; the row then
        // keeps its normal colour.
        const int field = QueryList->FieldIndex(u"SFYJD0"_s);
        if (field >= 0 && QueryList->AsStringAt(record, field).trimmed() == u"Y"_s)
            text = QColor(Qt::blue);
    };
}

void TfrmYK_SLDCL::WireActions()
{
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { ConfirmClick(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { Refresh(); }));
    // The filter commands act on the grid that last had the focus, which eventFilter records in
    // lastGrid_: 2 for the lines, 3 for the batches, any other value for the list. The focus
    // itself may have moved to the toolbar by the time of the click.
    const auto lastGrid = [this] { return lastGrid_ == 2 ? DBGridLines : lastGrid_ == 3 ? DBGridBatches : DBGridList; };
    connect(TBtnFilter, &QToolButton::clicked, this,
        Guarded([this, lastGrid] { ShowGridEhFilterDialog(this, lastGrid()); }));
    connect(Z1, &QAction::triggered, this, Guarded([lastGrid] { ClearGridEhFilter(lastGrid()); }));
    connect(TBtnOptions, &QToolButton::clicked, this, Guarded([this] {
        // The list has no chooser: the chooser keeps the grid it had.
        if (lastGrid_ == 2)
            DBgridEhAgent1->SetSource(DBGridLines);
        else if (lastGrid_ == 3)
            DBgridEhAgent1->SetSource(DBGridBatches);
        DBgridEhAgent1->AgentCreate();
        DBgridEhAgent1->ShowColumnChooser();
    }));
    connect(TBtnAccept, &QToolButton::clicked, this, Guarded([this] { AcceptClick(); }));
    connect(TBtnBack, &QToolButton::clicked, this, Guarded([this] { SendBackClick(); }));
    connect(TBtnPicking, &QToolButton::clicked, this, Guarded([this] { PickingClick(); }));
    connect(TBtnForward, &QToolButton::clicked, this, Guarded([this] { ForwardClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] {
        if (!CurrentNumber().isEmpty())
            PrintRequisitionSlip(CurrentNumber(), false);
    }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(BtnSelect, &QPushButton::clicked, this, Guarded([this] { SelectClick(); }));
    connect(ChkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    });
    connect(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });
    // Clearing and refilling the box in Refresh changes its index several times. With opening_ set
    // those changes are ignored, and Refresh calls OpenList once itself.
    connect(CmbSLDW, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (!opening_)
            OpenList();
    }));
    connect(QueryList, &Query::CurrentChanged, this, Guarded([this] {
        if (!opening_)
            CurrentRequisitionChanged();
    }));
    // A move to another line reads its batches. It is skipped while OpenLines opens the query,
    // since that method reads the batches itself, and while OnRecordOf moves the cursor away and
    // back.
    connect(QueryLines, &Query::CurrentChanged, this, Guarded([this] {
        if (!opening_ && !selfEdit_)
            OpenBatches();
    }));
}

void TfrmYK_SLDCL::Remember(
    Query* query, const QString& packs, const QString& units, QList<QPair<QString, QString>>& seen)
{
    // Takes a snapshot of both quantities of each record, indexed by record position. A closed
    // query leaves it empty, so WatchTyped finds no record in range and ignores the change. It has
    // to be taken again after each load or own edit, or the next comparison would run against old
    // values.
    seen.clear();
    if (!query->Active())
        return;
    for (int r = 0; r < query->RecordCount(); ++r)
        seen << qMakePair(
            query->AsStringAt(r, query->FieldIndex(packs)), query->AsStringAt(r, query->FieldIndex(units)));
}

void TfrmYK_SLDCL::WatchTyped(Query* query, const QString& packs, const QString& units, bool lines)
{
    // The signal names only the record, so the field is found by comparing with the snapshot. With
    // ("2", "0") remembered and ("2", "15") now, the units were typed and "15" is passed on. If
    // both differ, the packs are taken; if neither does, another field changed and nothing
    // happens.
    connect(query, &Query::RecordChanged, this, [this, query, packs, units, lines](int record) {
        QList<QPair<QString, QString>>& seen = lines ? linesSeen_ : batchesSeen_;
        if (selfEdit_ || opening_ || record < 0 || record >= seen.size())
            return;
        const QString nowPacks = query->AsStringAt(record, query->FieldIndex(packs));
        const QString nowUnits = query->AsStringAt(record, query->FieldIndex(units));
        const QString field = nowPacks != seen[record].first ? packs
            : nowUnits != seen[record].second                ? units
                                                             : QString();
        if (field.isEmpty())
            return;
        const QString typed = field == packs ? nowPacks : nowUnits;
        // The edit is applied to the record it was typed on: by then the cursor may be on the next line
        // (Enter goes down the column), whose quantity is not the one typed.
        const QString key = lines ? u"YPQLPC"_s : u"RKPC00"_s;
        const QString keyValue = query->AsStringAt(record, query->FieldIndex(key));
        // The zero timer runs the edit after the signal handler has returned, because the edit
        // posts to the same query the signal came from. Key and text are captured by value, as the
        // record may have moved or been read again by then.
        QTimer::singleShot(0, this, Guarded([this, query, key, keyValue, field, typed, lines] {
            OnRecordOf(query, key, keyValue, [&] {
                if (lines)
                    EditLineIssued(field, typed);
                else
                    EditBatchAllocation(field, typed);
            });
        }));
    });
}

void TfrmYK_SLDCL::OnRecordOf(Query* query, const QString& key, const QString& value, const std::function<void()>& act)
{
    if (!query->Active())
        return;
    // The record is searched anew by its key, since positions may have changed between typing and
    // this call. If the key is gone, for example after a switch to another requisition, the edit
    // is dropped silently.
    const int keyField = query->FieldIndex(key);
    int record = -1;
    for (int r = 0; r < query->RecordCount() && record < 0; ++r)
        if (query->AsStringAt(r, keyField) == value)
            record = r;
    if (record < 0)
        return;
    // RecNo counts from 1 and the record index from 0: index 3 is the current record when RecNo is
    // 4. In that case no move is needed.
    const int current = query->RecNo();
    if (current == record + 1) {
        act();
        return;
    }
    // Away and back without the line change's reloads: the edit reloads the batches of its own line, and
    // the batches of the line the cursor is on are read again after it.
    const bool wasSelfEdit = selfEdit_;
    // The flag is set for the move alone and then put back, so act runs with the value found on
    // entry and its own handling of selfEdit_ is not disturbed.
    const auto moveTo = [&](int recNo) {
        selfEdit_ = true;
        const auto restore = qScopeGuard([this, wasSelfEdit] { selfEdit_ = wasSelfEdit; });
        query->SetRecNo(recNo);
    };
    moveTo(record + 1);
    try {
        act();
    } catch (...) {
        // The cursor goes back to the operator's line before the exception travels on, so a failed
        // edit does not leave the grid on another record.
        moveTo(current);
        throw;
    }
    moveTo(current);
    // An edit on a batch does not change the line, so its batches need no second reading.
    if (query == QueryLines)
        OpenBatches();
}

TfrmYK_SLDCL::~TfrmYK_SLDCL() = default;

void TfrmYK_SLDCL::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

void TfrmYK_SLDCL::ApplyLayouts()
{
    // Read first, because the three layout tests below compare with it; ConfirmClick uses it again
    // to choose the receiver check.
    siteCode_ = GetSysParam(u"YK_YYGXH"_s, u"0"_s).trimmed();
    dateFirst_ = SiteLayout(siteCode_, u"YK_SLDCL_RQXSDM"_s);
    const bool countOrder = SiteLayout(siteCode_, u"YK_SLDCL_PDXHDM"_s);
    const bool quantityOnly = SiteLayout(siteCode_, u"YK_SLDCL_ZXSLDM"_s);
    TBtnPrint->setVisible(dateFirst_ || countOrder || GetSysParam(u"YK_SLDTKDSFXXDY"_s, u"N"_s) == u"Y"_s);
    ChkAutoRefresh->setVisible(dateFirst_);
    DBGridBatches->ColumnByField(u"C_SYKC00"_s)->SetVisible(dateFirst_);
    if (dateFirst_) {
        // In this layout OpenList selects date and time as DJH000 and the number as QLRQ00.
        // Captions and widths are exchanged to match, so the two places have to be changed
        // together.
        DBGridList->ColumnByField(u"DJH000"_s)->SetCaption(u"请领日期"_s);
        DBGridList->ColumnByField(u"DJH000"_s)->SetWidth(115);
        DBGridList->ColumnByField(u"QLRQ00"_s)->SetCaption(u"请领单号"_s);
        DBGridList->ColumnByField(u"QLRQ00"_s)->SetWidth(65);
        PnlLeft->setFixedWidth(250);
    }
    if (countOrder)
        DBGridLines->ColumnByField(u"PDXH00"_s)->SetVisible(true);
    // This layout works with quantities alone: the stock total of the line appears, the price and
    // amount columns and the batches' expiry date go, and the unit can be typed.
    if (quantityOnly) {
        DBGridLines->ColumnByField(u"XYKC00"_s)->SetVisible(true);
        for (const QString& f :
            {u"GJDJ00"_s, u"C_GJJE"_s, u"PFDJ00"_s, u"C_PFJE"_s, u"QLDJ00"_s, u"C_SFJE"_s, u"C_JXCJ"_s})
            DBGridLines->ColumnByField(f)->SetVisible(false);
        DBGridBatches->ColumnByField(u"YPSXRQ"_s)->SetVisible(false);
        DBGridBatches->ColumnByField(u"QLDJ00"_s)->SetVisible(false);
        DBGridLines->ColumnByField(u"QLDW00"_s)->ReadOnly = false;
    }
    const QStringList wholesale {u"PFDJ00"_s, u"C_PFJE"_s};
    const QStringList purchase {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s};
    // Exactly one group is hidden. With "Y" it is the purchase price, purchase amount and margin;
    // with any other value it is the wholesale price and amount.
    for (const QString& f : GetSysParam(u"YK_SFXSPFJ"_s, u"N"_s) == u"Y"_s ? purchase : wholesale)
        DBGridLines->ColumnByField(f)->SetVisible(false);
    // OpenLines reads the same parameter and selects plain zeros for both fields when it is off,
    // so the columns are shown only when they hold real figures.
    const bool pharmacies = GetSysParam(u"YK_SFXSYFKC"_s, u"N"_s) == u"Y"_s;
    DBGridLines->ColumnByField(u"ZXYFKC"_s)->SetVisible(pharmacies);
    DBGridLines->ColumnByField(u"XYFKC0"_s)->SetVisible(pharmacies);
    DBGridBatches->ColumnByField(u"PCKCSL"_s)->SetVisible(GetSysParam(u"YK_YF_LSJSFDLGL"_s, u"N"_s) == u"Y"_s);
}

void TfrmYK_SLDCL::FormShow()
{
    opening_ = true;
    ApplyLayouts();
    // The date comes from the server, so a wrong workstation clock does not shift the range. Six
    // days back makes seven days with today: on the 15th it runs from the 9th to the 15th.
    const QDate today = GetServerDateTime(this).date();
    dtmpckr_JZRQ->setDate(today);
    dtmpckr_KSRQ->setDate(today.addDays(-6));
    // PickingClick prints with the template this parameter names, so the button appears only when
    // one is set; "0" stands for none.
    TBtnPicking->setVisible(GetSysParam(u"YK_SLCKBHDID"_s, u"0"_s) != u"0"_s);
    const bool materials = IsMaterialsDept(CurDeptKind);
    TBtnAccept->setVisible(!materials);
    if (materials) {
        ReplaceGridEhTitles(DBGridLines, u"药品"_s, u"物资"_s);
        LblBatches->setText(u"物资批次库存"_s);
    }
    opening_ = false;
    // Comes last, because the load needs the dates and the column layout that were set above, and
    // opening_ must be false again for the later signals.
    Refresh();
}

void TfrmYK_SLDCL::FormClose(TCloseAction& action)
{
    // The timer stops first so that no later tick builds work rows again after they have been
    // deleted. A failing delete is logged only, and the form still closes.
    Timer1->stop();
    try {
        DeleteWorkRows(CurProcessIdNo);
    } catch (const std::exception& e) {
        WriteLog(u"TfrmYK_SLDCL: "_s + ErrorTextOf(e));
    }
    TBaseDLLForm::FormClose(action);
}

QString TfrmYK_SLDCL::CurrentNumber() const
{
    // The result is empty when the list is closed or has no rows, and the callers take that as
    // nothing to do. YPQLDH holds the number in both column layouts, unlike DJH000 and QLRQ00.
    if (!QueryList->Active() || QueryList->IsEmpty())
        return {};
    return QueryList->FieldByName(u"YPQLDH"_s).AsString().trimmed();
}

void TfrmYK_SLDCL::Refresh()
{
    const QString remembered = CmbSLDW->currentText();
    // Only receivers with an open requisition to this store within the chosen dates are offered.
    // The dates are compared as yyyyMMdd texts, whose alphabetical order is also their order in
    // time.
    Query receivers(u"select distinct f.BMBH00, f.BMMC00 from VW_YK_YPCKFX f"
                    u" join YK_YPQLD0 q on q.CKQXBH = f.BMBH00"
                    u" join BM_YKCKLX t on t.CKLXBH = q.CKLXBH and t.CKDLX0 = 'Y'"
                    u" where q.QLZT00 = '0' and q.YKBMBH = :YKBMBH and q.QLRQ00 >= :KSRQ and q.QLRQ00 <= :JZRQ"
                    u" order by f.BMMC00"_sql);
    receivers.ParamByName(u"YKBMBH"_s).SetAsInteger(CurDeptNo);
    receivers.ParamByName(u"KSRQ"_s).SetAsString(dtmpckr_KSRQ->date().toString(u"yyyyMMdd"_s));
    receivers.ParamByName(u"JZRQ"_s).SetAsString(dtmpckr_JZRQ->date().toString(u"yyyyMMdd"_s));
    receivers.Open();
    // Names and values run in parallel. The first entry, "全部" with the value -1, stands for all
    // receivers and makes OpenList drop its receiver condition.
    QStringList names {u"全部"_s};
    QStringList values {u"-1"_s};
    for (receivers.First(); !receivers.Eof(); receivers.Next()) {
        names << receivers.FieldByName(u"BMMC00"_s).AsString().trimmed();
        values << receivers.FieldByName(u"BMBH00"_s).AsString();
    }
    opening_ = true;
    CmbSLDW->clear();
    CmbSLDW->addItems(names);
    CmbSLDW->SetValues(values);
    // The receiver is kept by name, since its position may differ after the reload. indexOf gives
    // -1 when it has gone and 0 for the entry of all receivers; both lead to entry 0, while a
    // receiver now found at 4 is selected at 4.
    const int keep = names.indexOf(remembered.trimmed());
    CmbSLDW->SetItemIndex(keep > 0 ? keep : 0);
    opening_ = false;
    OpenList();
    DBGridBatches->SetCol(DBGridBatches->ColumnIndexOfField(u"SCPH00"_s));
}

void TfrmYK_SLDCL::OpenList()
{
    const QString receiver = CmbSLDW->CurrentValue().isEmpty() ? u"-1"_s : CmbSLDW->CurrentValue();
    DBGridList->ColumnByField(u"CKQXMC"_s)->SetVisible(receiver == u"-1"_s);
    // Read before the query is closed; afterwards CurrentNumber would return an empty text and the
    // cursor could not return to the same requisition.
    const QString keep = CurrentNumber();
    ClearGridEhFilter(DBGridList);
    // Both forms deliver the same two field names, so the grid columns stay bound; only what they
    // contain is exchanged. YPQLDH is selected separately and is what the code looks requisitions
    // up by.
    const Sql numberAndDate
        = dateFirst_ ? u"q.QLRQ00 || ' ' || q.QLSJ00 DJH000, q.YPQLDH QLRQ00,"_sql : u"q.YPQLDH DJH000, q.QLRQ00,"_sql;
    opening_ = true;
    QueryList->Close();
    QueryList->SetSQL(u"select q.YPQLDH, "_sql + numberAndDate
        + u" y.ZWXM00, y.XKH000, q.QLSJ00, q.CKQXBH, f.BMMC00 CKQXMC, q.CKLXBH, t.CKLXMC, q.SFYJD0, q.BZ0000"
          u" from YK_YPQLD0 q"
          u" join BM_YKCKLX t on t.CKLXBH = q.CKLXBH and t.CKDLX0 = 'Y'"
          u" left join BM_YGBM00 y on q.LYRBH0 = y.YGBH00"
          u" join VW_YK_YPCKFX f on q.CKQXBH = f.BMBH00"
          u" where q.QLZT00 = '0' and q.YKBMBH = :YKBMBH and (cast(:CKQXBH as numeric) = -1 or q.CKQXBH = cast(:CKQXBH "
          u"as numeric))"
          u" and nvl(q.SFSH00, 'N') = 'N' and q.QLRQ00 >= :KSRQ and q.QLRQ00 <= :JZRQ"
          u" order by f.BMMC00, q.QLRQ00, y.ZWXM00, q.YPQLDH"_sql);
    QueryList->ParamByName(u"YKBMBH"_s).SetAsInteger(CurDeptNo);
    QueryList->ParamByName(u"CKQXBH"_s).SetAsInteger(receiver.toLongLong());
    QueryList->ParamByName(u"KSRQ"_s).SetAsString(dtmpckr_KSRQ->date().toString(u"yyyyMMdd"_s));
    QueryList->ParamByName(u"JZRQ"_s).SetAsString(dtmpckr_JZRQ->date().toString(u"yyyyMMdd"_s));
    QueryList->Open();
    if (!keep.isEmpty())
        QueryList->Locate(u"YPQLDH"_s, {keep});
    opening_ = false;
    // The signals of the reload were ignored, so the work rows and lines are brought up to date
    // here, once and after Locate has settled the row.
    CurrentRequisitionChanged();
}

void TfrmYK_SLDCL::UpdateAcceptButton()
{
    // Acceptance is offered once per requisition: the button goes grey without a current row and
    // when SFYJD0 is already "Y".
    TBtnAccept->setEnabled(QueryList->Active() && !QueryList->IsEmpty()
        && QueryList->FieldByName(u"SFYJD0"_s).AsString().trimmed() != u"Y"_s);
}

void TfrmYK_SLDCL::CurrentRequisitionChanged()
{
    UpdateAcceptButton();
    const QString number = CurrentNumber();
    // The work rows must be built before OpenLines, whose select sums them for each line. A
    // database error is shown and the lines still open; a lost connection is passed on to the
    // caller. Without a current requisition OpenLines runs all the same, so the grids do not keep
    // the rows of the previous one.
    if (!number.isEmpty()) {
        try {
            BuildWorkRows(CurProcessIdNo, CurDeptNo, number, QueryList->FieldByName(u"CKLXBH"_s).AsString());
        } catch (const DbError& e) {
            if (IsConnectionLost(e))
                throw;
            ShowErrorDetail(e.Message(), e.Message());
        }
    }
    OpenLines();
}

void TfrmYK_SLDCL::OpenLines()
{
    const bool pharmacies = GetSysParam(u"YK_SFXSYFKC"_s, u"N"_s) == u"Y"_s;
    // Both variants deliver the fields ZXYFKC and XYFKC0, so the grid always finds its columns.
    // The parameters ZXYF and XYF exist only in the first one, which is why they are bound under
    // the same condition below.
    const Sql pharmacyStock = pharmacies
        ? u"coalesce((select round(k.SJKCSL / nullif(d.K2J000, 0), 3) from YF_YPKCXX k where k.YPNM00 = x.YPNM00"
          u" and k.YFBMBH = :ZXYF), 0) ZXYFKC, coalesce((select round(k.SJKCSL / nullif(d.K2J000, 0), 3)"
          u" from YF_YPKCXX k where k.YPNM00 = x.YPNM00 and k.YFBMBH = :XYF), 0) XYFKC0,"_sql
        : u"0 ZXYFKC, 0 XYFKC0,"_sql;
    // The issued quantity in packs: 3 packs and 4 units with unit content 1 and pack content 10
    // make 3.4.
    const Sql issued = u"(nvl(x.SFSL00, 0) + nvl(x.JLSFSL, 0) * nvl(x.JLZHL0, 0) / nullif(x.ZHL000, 0))"_sql;
    // The same formula, addend included, as LineAmount uses. The two have to stay alike, or an
    // amount would change between typing and the next reading.
    const auto amount = [&issued](const Sql& price) {
        return u"round(nvl("_sql + price + u", 0) * "_sql + issued + u" * 100 + 0.0000499) / 100"_sql;
    };
    ClearGridEhFilter(DBGridLines);
    QueryLines->Close();
    QueryLines->SetSQL(u"select x.*, d.YPBM00, d.YPTYM0, d.PDXH00, d.YPMLBZ, d.K2ZJJL,"
                       u" coalesce((select sum(t.PCKCSL) from YK_YPQLMX_TEMP t where t.SYSPID = :SYSPID"
                       u" and t.YPQLPC = x.YPQLPC), 0) XYKC00,"_sql
        + pharmacyStock
        + u" substr(SF_YF_GETYPKCZLXX((select k.KCSL00 from YK_YPKCXX k where k.YKBMBH = :YKBMBH"
          u" and k.YPNM00 = x.YPNM00), 2, d.K2J000, d.ZJJL2J, d.KCDW00, d.ZJJLDW, d.JLDW00), 1, 50) YKKCSL, "_sql
        + amount(u"x.QLDJ00"_sql) + u" C_SFJE, "_sql + amount(u"x.GJDJ00"_sql) + u" C_GJJE, "_sql
        + amount(u"x.PFDJ00"_sql) + u" C_PFJE, "_sql + amount(u"x.QLDJ00"_sql) + u" - "_sql + amount(u"x.GJDJ00"_sql)
        + u" C_JXCJ from YK_YPQLMX x left join BM_YD0000 d on d.YPNM00 = x.YPNM00"
          u" where x.YPQLDH = :YPQLDH order by x.YPQLPC"_sql);
    QueryLines->ParamByName(u"SYSPID"_s).SetAsInteger(CurProcessIdNo);
    QueryLines->ParamByName(u"YKBMBH"_s).SetAsInteger(CurDeptNo);
    QueryLines->ParamByName(u"YPQLDH"_s).SetAsString(CurrentNumber());
    if (pharmacies) {
        QueryLines->ParamByName(u"ZXYF"_s).SetAsString(GetSysParam(u"YK_SFXSYFKC_ZXYF"_s, u"-1"_s));
        QueryLines->ParamByName(u"XYF"_s).SetAsString(GetSysParam(u"YK_SFXSYFKC_XYF"_s, u"-1"_s));
    }
    // The previous value is put back instead of false, so a caller that had set the flag keeps it,
    // also when opening the query throws.
    const bool wasOpening = opening_;
    opening_ = true;
    const auto restore = qScopeGuard([this, wasOpening] { opening_ = wasOpening; });
    QueryLines->Open();
    Remember(QueryLines, u"SFSL00"_s, u"JLSFSL"_s, linesSeen_);
    // linesSeen_ is renewed after each edit, whereas this copy stays as read from the database.
    // SelectClick compares with it to find the lines typed on since loading.
    linesLoaded_ = linesSeen_;
    // The line signal was silenced during the opening, so the batches of the first line are read
    // explicitly.
    OpenBatches();
}

void TfrmYK_SLDCL::OpenBatches()
{
    ClearGridEhFilter(DBGridBatches);
    QueryBatches->Close();
    // Stock is kept in packs with a fraction and shown split. A PCKCSL of 3.4 with pack content 10
    // and unit content 1 gives 3 in KCSL00 and (3.4 - 3) × 10 / 1 = 4 in JLKCSL. Batches that
    // expire first come first.
    QueryBatches->SetSQL(u"select t.*, t.PCLYSL QLSL00, trunc(t.PCKCSL) KCSL00,"
                         u" round((t.PCKCSL - trunc(t.PCKCSL)) * t.ZHL000 / nullif(t.JLZHL0, 0)) JLKCSL, d.K2ZJJL,"
                         u" t.PCKCSL - t.PCLYSL C_SYKC00"
                         u" from YK_YPQLMX_TEMP t left join BM_YD0000 d on d.YPNM00 = t.YPNM00"
                         u" where t.SYSPID = :SYSPID and t.YPQLPC = :YPQLPC"
                         u" order by t.YPSXRQ, t.SCPH00, t.PCLYSL desc"_sql);
    QueryBatches->ParamByName(u"SYSPID"_s).SetAsInteger(CurProcessIdNo);
    // Without a current line the query is still opened, with -1 as its key, so the rows of an
    // earlier line do not stay in the grid.
    const bool line = QueryLines->Active() && !QueryLines->IsEmpty();
    QueryBatches->ParamByName(u"YPQLPC"_s)
        .SetAsString(line ? QueryLines->FieldByName(u"YPQLPC"_s).AsString() : u"-1"_s);
    QueryBatches->Open();
    Remember(QueryBatches, u"QLSL00"_s, u"JLQLSL"_s, batchesSeen_);
}

void TfrmYK_SLDCL::SetLineAmounts()
{
    const auto f = [this](const QString& name) { return QueryLines->FieldByName(name).AsFloat(); };
    const double packs = f(u"SFSL00"_s);
    const double units = f(u"JLSFSL"_s);
    const double retail = LineAmount(f(u"QLDJ00"_s), packs, units, f(u"JLZHL0"_s), f(u"ZHL000"_s));
    const double buy = LineAmount(f(u"GJDJ00"_s), packs, units, f(u"JLZHL0"_s), f(u"ZHL000"_s));
    QueryLines->FieldByName(u"C_SFJE"_s).SetAsFloat(retail);
    QueryLines->FieldByName(u"C_GJJE"_s).SetAsFloat(buy);
    QueryLines->FieldByName(u"C_PFJE"_s)
        .SetAsFloat(LineAmount(f(u"PFDJ00"_s), packs, units, f(u"JLZHL0"_s), f(u"ZHL000"_s)));
    // The margin is taken from the two rounded amounts, as in the select of OpenLines, so the
    // visible columns agree: 8.50 retail and 6.25 purchase give 2.25.
    QueryLines->FieldByName(u"C_JXCJ"_s).SetAsFloat(retail - buy);
}

void TfrmYK_SLDCL::EditLineIssued(const QString& field, const QString& text)
{
    if (!QueryLines->Active() || QueryLines->IsEmpty())
        return;
    // NormalisePack takes packs first and units second. The typed text goes into its own place and
    // the other quantity is read from the record, so both are split together with the line's
    // factor.
    const bool packsTyped = field.compare(u"SFSL00"_s, Qt::CaseInsensitive) == 0;
    const QString other = QueryLines->FieldByName(packsTyped ? u"JLSFSL"_s : u"SFSL00"_s).AsString();
    const TPackSplit split = packsTyped ? NormalisePack(text, other, QueryLines->FieldByName(u"K2ZJJL"_s).AsString())
                                        : NormalisePack(other, text, QueryLines->FieldByName(u"K2ZJJL"_s).AsString());
    double typed = 0;
    // A word is no quantity: the line keeps what it had.
    if (!text.trimmed().isEmpty() && !TryTextToFloat(text.trimmed(), typed)) {
        ShowError(u"输入的数据非有效数字！"_s);
        return;
    }
    // Writing and posting the split values changes the record again. Without the flag WatchTyped
    // would take that for typing and queue another edit.
    selfEdit_ = true;
    auto ownEdit = qScopeGuard([this] { selfEdit_ = false; });
    if (QueryLines->GetState() == Query::State::Browse)
        QueryLines->Edit();
    QueryLines->FieldByName(u"SFSL00"_s).SetAsString(split.Whole);
    QueryLines->FieldByName(u"JLSFSL"_s).SetAsString(split.Rest);
    try {
        SetLineAmounts();
    } catch (const std::exception&) {
        // The computed fields stay as they were.
    }
    QueryLines->Post();
    // The flag falls here and not at the end of the method; the guard is needed only for an
    // exception on the way to Post.
    ownEdit.dismiss();
    selfEdit_ = false;
    // The snapshot now holds the split values, so the next change is compared with what stands in
    // the record and not with what was typed.
    Remember(QueryLines, u"SFSL00"_s, u"JLSFSL"_s, linesSeen_);
    try {
        // The work rows of this line are made anew from the new quantity, and OpenBatches then
        // shows the resulting allocation. After a database error the batches are read all the
        // same, so the grid shows what the work table really holds.
        RebuildLineWorkRows(CurProcessIdNo, CurDeptNo, QueryLines->FieldByName(u"YPNM00"_s).AsString(), split.Whole,
            QueryLines->FieldByName(u"YPQLPC"_s).AsString(), CurrentNumber(),
            QueryList->FieldByName(u"CKLXBH"_s).AsString(), split.Rest);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(e.Message(), e.Message());
    }
    OpenBatches();
}

void TfrmYK_SLDCL::EditBatchAllocation(const QString& field, const QString& text)
{
    if (!QueryBatches->Active() || QueryBatches->IsEmpty())
        return;
    const bool packsTyped = field.compare(u"QLSL00"_s, Qt::CaseInsensitive) == 0;
    const QString other = QueryBatches->FieldByName(packsTyped ? u"JLQLSL"_s : u"QLSL00"_s).AsString();
    // Works like EditLineIssued on the batch's own two quantities, but writes to the cached batch
    // row only. The work table learns of it when SelectClick passes the rows on.
    const QString factor = QueryBatches->FieldByName(u"K2ZJJL"_s).AsString();
    const TPackSplit split = packsTyped ? NormalisePack(text, other, factor) : NormalisePack(other, text, factor);
    double typed = 0;
    // A word is no quantity: the line keeps what it had.
    if (!text.trimmed().isEmpty() && !TryTextToFloat(text.trimmed(), typed)) {
        ShowError(u"输入的数据非有效数字！"_s);
        return;
    }
    selfEdit_ = true;
    const auto ownEdit = qScopeGuard([this] { selfEdit_ = false; });
    if (QueryBatches->GetState() == Query::State::Browse)
        QueryBatches->Edit();
    QueryBatches->FieldByName(u"QLSL00"_s).SetAsString(split.Whole);
    QueryBatches->FieldByName(u"JLQLSL"_s).SetAsString(split.Rest);
    QueryBatches->Post();
    Remember(QueryBatches, u"QLSL00"_s, u"JLQLSL"_s, batchesSeen_);
}

bool TfrmYK_SLDCL::SelectClick()
{
    // Nothing to allocate counts as success. The result false is kept for a database error, the
    // one case in which ConfirmClick must not go on.
    if (!QueryBatches->Active() || QueryBatches->IsEmpty() || !QueryLines->Active() || QueryLines->IsEmpty())
        return true;
    // A cell still being edited is posted first, because the loops below read the stored records.
    if (QueryBatches->GetState() != Query::State::Browse)
        QueryBatches->Post();
    if (QueryLines->GetState() != Query::State::Browse)
        QueryLines->Post();
    // The batches of the current line go over together, each with its allocated and its available
    // quantity, so they can be checked as one set.
    QList<TBatchAllocation> batches;
    for (int r = 0; r < QueryBatches->RecordCount(); ++r) {
        const auto f
            = [this, r](const QString& name) { return QueryBatches->AsStringAt(r, QueryBatches->FieldIndex(name)); };
        batches << TBatchAllocation {f(u"YPQLPC"_s), f(u"RKPC00"_s), f(u"QLSL00"_s), f(u"JLQLSL"_s),
            f(u"KCSL00"_s).toDouble(), f(u"JLKCSL"_s).toDouble()};
    }
    // The line cache goes with the allocation: the quantities typed on the other lines, which the lines read
    // again afterwards would otherwise lose.
    QList<TLineIssue> typedLines;
    for (int r = 0; r < QueryLines->RecordCount() && r < linesLoaded_.size(); ++r) {
        const auto f
            = [this, r](const QString& name) { return QueryLines->AsStringAt(r, QueryLines->FieldIndex(name)); };
        // Only lines that differ from what was loaded are handed over: one read as ("5", "0") and
        // now ("3", "0") is included, an unchanged one is not. The size test keeps the index
        // within the snapshot.
        if (qMakePair(f(u"SFSL00"_s), f(u"JLSFSL"_s)) != linesLoaded_[r])
            typedLines << TLineIssue {f(u"YPQLPC"_s), f(u"SFSL00"_s), f(u"JLSFSL"_s)};
    }
    TAllocationCheck check;
    try {
        check = ApplyBatchAllocation(CurProcessIdNo, CurrentNumber(), QueryLines->FieldByName(u"YPQLPC"_s).AsString(),
            batches, QueryLines->FieldByName(u"K2ZJJL"_s).AsString(), typedLines);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误:\n选择出错.*"_s, e.Message());
        return false;
    }
    // The typed allocations have been handed over, so the cached changes are dropped before the
    // rows are read again.
    QueryBatches->CancelUpdates();
    if (!check.Passed()) {
        ShowWarning(check.Warning);
        OpenBatches();
        // The check counts rows from 0 and RecNo from 1, so a warning for row 2 puts the cursor on
        // record 3, in the quantity column.
        QueryBatches->SetRecNo(check.Row + 1);
        DBGridBatches->SetCol(DBGridBatches->ColumnIndexOfField(u"QLSL00"_s));
        return true;
    }
    // The position is noted before the reload moves the cursor. The lines are always read in the
    // order of YPQLPC, so the same number finds the same line. Going back happens after OpenLines
    // has restored opening_, so the move also reads that line's batches.
    const int line = QueryLines->RecNo();
    QueryLines->CancelUpdates();
    OpenLines();
    QueryLines->SetRecNo(line);
    DBGridBatches->SetCol(DBGridBatches->ColumnIndexOfField(u"QLSL00"_s));
    return true;
}

void TfrmYK_SLDCL::ConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"该申领单将确认出库,是否继续?"_s, 1))
        return;
    // Its warnings do not stop the confirmation: the procedure refuses an allocation beyond the stock.
    if (!SelectClick())
        return;
    QStringList zero;
    // A line with both quantities empty stops the confirmation at once. A line with 0 in both is
    // only noted by name, and one with 0 packs and 5 units passes.
    for (int r = 0; r < QueryLines->RecordCount(); ++r) {
        const QString packs = QueryLines->AsStringAt(r, QueryLines->FieldIndex(u"SFSL00"_s)).trimmed();
        const QString units = QueryLines->AsStringAt(r, QueryLines->FieldIndex(u"JLSFSL"_s)).trimmed();
        if (packs.isEmpty() && units.isEmpty()) {
            ShowError(u"实发数不能为空,请输入领用数量,再确认."_s);
            return;
        }
        double p = 0, u = 0;
        TryTextToFloat(packs, p);
        TryTextToFloat(units, u);
        if (p == 0 && u == 0)
            zero << QueryLines->AsStringAt(r, QueryLines->FieldIndex(u"YPMC00"_s)).trimmed();
    }
    // Lines with nothing issued are questioned only when this parameter is "Y"; otherwise they go
    // through without a prompt.
    if (!zero.isEmpty() && GetSysParam(u"YK_SFSLWLSFTS"_s, u"N"_s) == u"Y"_s
        && !ConfirmYesNo(u"药品:"_s + zero.join(u',') + u"领用数量为0是否继续操作?"_s, 1))
        return;
    // The returned text is the reason why the store may not book at present; an empty text lets
    // the confirmation continue.
    const QString block = StoreStationBlock(CurDeptNo);
    if (!block.isEmpty()) {
        ShowError(block);
        return;
    }
    // This -1 is passed to the confirmation unless the staff dialog below returns a person.
    int receiver = -1;
    if (GetSysParam(u"YK_LYSFXYLYQR"_s, u"N"_s) == u"Y"_s) {
        const QString badge = QueryList->FieldByName(u"XKH000"_s).AsString().trimmed();
        // The password window needs both the site layout and a badge number on the requisition. If
        // either is missing, the staff dialog for the receiving department is used instead.
        if (SiteLayout(siteCode_, u"YK_SLDCL_JLRMMDM"_s) && !badge.isEmpty()) {
            PromptRequest request;
            request.kind = PromptKind::IdentityCheck;
            request.caption = u"经领人确认"_s;
            request.text = u"请输入经领人密码："_s;
            // This text leads the prompt to TfrmYF_JLRCheck; any other one would open the staff
            // dialog.
            request.lookup = u"receiver-password"_s;
            request.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
            PromptReply reply = Prompt().Ask(request);
            if (reply.button != PromptButton::Ok)
                return;
            const int staff = ReceiverByPassword(CurSystemCode, badge, reply.secret);
            // The password is blanked and cleared right after the comparison and before its result
            // is looked at, so the reply no longer holds it on either way out.
            reply.secret.fill(u' ');
            reply.secret.clear();
            if (staff < 0) {
                ShowWarning(u"密码不对!"_s);
                return;
            }
        } else {
            int staff = -1;
            QString name;
            if (!VerifyStaffIdentity(
                    u"身份验证"_s, u"领药人"_s, QueryList->FieldByName(u"CKQXBH"_s).AsString(), staff, name))
                return;
            receiver = staff;
        }
    }
    const TStoreOutcome outcome = ConfirmStoreRequisition(number, CurProcessIdNo, CurOperatorNo, CurDeptNo, receiver);
    if (!outcome.Ok) {
        // After a refusal the batch grid is set to the allocated quantity, the column where the
        // operator can correct it. Requisition and lines stay loaded.
        DBGridBatches->SetCol(DBGridBatches->ColumnIndexOfField(u"QLSL00"_s));
        ShowErrorDetail(outcome.Message, outcome.Detail);
        return;
    }
    ShowMsg(u"确认成功!"_s);
    // The number of the stock-out is read only now, since it is the confirmation that makes it. If
    // no row is found the number stays empty.
    Query made(u"select CKDH00 from YK_YPQLD0 where YPQLDH = :YPQLDH"_sql);
    made.ParamByName(u"YPQLDH"_s).SetAsString(number);
    made.Open();
    const QString stockOut = made.IsEmpty() ? QString() : made.Fields(0).AsString().trimmed();
    const bool requisitionSlip
        = GetSysParam(u"YK_QLDSFDYYZ"_s, u"N"_s) == u"Y"_s || GetSysParam(u"YK_QLDSFDYYZ"_s, u"N"_s) == u"YN"_s;
    // The stock-out slip reads the stock-out made, which the requisition names.
    const auto print = [&] {
        if (requisitionSlip)
            PrintRequisitionSlip(number, false);
        else
            PrintStockOutSlip(stockOut, false);
    };
    // There are three ways to print: a materials department gets its own report at once, a user
    // with YK_SFDYCKD set to "Y" gets the slip without being asked, and everyone else is asked
    // first.
    if (IsMaterialsDept(CurDeptKind)) {
        PrintStockOutReport(stockOut, u"V"_s, CurOperatorName);
    } else if (GetUserParam(u"YK_SFDYCKD"_s, u"N"_s) == u"Y"_s) {
        ShowMsg(u"请准备好打印机与打印纸."_s);
        print();
    } else {
        ShowMsg(u"确认成功!"_s);
        if (ConfirmYesNo(u"是否打印?"_s, 1)) {
            int copies = 1;
            if (GetSysParam(u"YK_RCKDQRSFDYDF"_s, u"N"_s) == u"Y"_s) {
                TfrmYK_DYFS00 dialog(true, this);
                copies = dialog.Execute().Count;
                if (copies <= 0)
                    return;
            }
            // Each copy is a separate print call, so a count of 3 sends the slip three times.
            for (int i = 0; i < copies; ++i)
                print();
        }
    }
    // The list selects requisitions in state '0' only, so it is read again after the booking, with
    // the receiver kept by name.
    Refresh();
}

void TfrmYK_SLDCL::SendBackClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"该申领单将退回,是否继续?"_s, 1))
        return;
    // The number was copied before the question, so the requisition sent back is the one that was
    // current at the click. A refusal leaves the list unchanged.
    const TStoreOutcome outcome = SendBackRequisition(number, CurOperatorNo, CurDeptNo);
    if (!outcome.Ok) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        return;
    }
    ShowMsg(u"退回成功!"_s);
    Refresh();
}

void TfrmYK_SLDCL::AcceptClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // Runs without a question, unlike sending back and confirming. The reload then reads SFYJD0
    // again, which drives both the blue row and the greyed button.
    const TStoreOutcome outcome = AcceptRequisition(number, CurOperatorNo, CurDeptNo);
    if (!outcome.Ok) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        return;
    }
    ShowMsg(u"申领单 "_s + number + u" 接单成功!"_s);
    Refresh();
}

void TfrmYK_SLDCL::PickingClick()
{
    if (!QueryList->Active() || QueryList->IsEmpty())
        return;
    const QString number = QueryList->FieldByName(u"DJH000"_s).AsString().trimmed();
    // Master and detail queries get the same number. row_number counts the lines from 1 in the
    // order of YPQLPC, so the printed numbering follows the order in the grid. The template is the
    // one whose parameter made the button visible in FormShow.
    RunMasterDetailTemplateReport(u"SELECT * FROM VW_YK_ZDYSLD_MSQL WHERE YPQLDH = :YPQLDH"_sql,
        u"SELECT a.*, row_number() over (order by a.YPQLPC) No0000 FROM VW_YK_ZDYSLD_DSQL a WHERE YPQLDH = :YPQLDH"_sql,
        u"0"_s, GetSysParam(u"YK_SLCKBHDID"_s, u"0"_s), {}, {}, {{u"YPQLDH"_s, number}}, {{u"YPQLDH"_s, number}});
}

void TfrmYK_SLDCL::ForwardClick()
{
    if (!QueryList->Active() || QueryList->IsEmpty())
        return;
    QString joined;
    JoinSelectedRowValues(DBGridList, u"YPQLDH"_s, u","_s, joined);
    // With no highlighted rows the current requisition is forwarded. The joined text is then split
    // at the commas and trimmed, so "A1, B2" becomes two numbers.
    if (joined.trimmed().isEmpty())
        joined = CurrentNumber();
    QStringList numbers;
    for (const QString& n : joined.split(u',', Qt::SkipEmptyParts))
        numbers << n.trimmed();
    if (numbers.isEmpty()) {
        ShowMsg(u"请选择请领单据后再转申领单."_s);
        return;
    }
    if (!ConfirmYesNo(u"以下请领单据号将被 转申领单:"_s + numbers.join(u',') + u",是否继续?"_s, 1))
        return;
    // The first letter of the department kind decides between the two kinds of store. The word is
    // used for the prompts and also selects the stores offered by ForwardStores, so it is more
    // than a caption.
    const QString first = CurDeptKind.left(1);
    const QString word = first == u"j"_s || first == u"k"_s ? u"仓库"_s : u"药库"_s;
    const QStringList stores = ForwardStores(word);
    if (stores.isEmpty()) {
        ShowWarning(u"没有对应"_s + word);
        return;
    }
    QString choice;
    if (!InputPick(u"请选择"_s + word, word, stores.join(u'|'), u"|"_s, choice) || choice.trimmed().isEmpty()) {
        ShowWarning(u"请先选择"_s + word);
        return;
    }
    // The chosen text carries the store number as one of its items between underscores. toInt
    // gives 0 when that item is not a number.
    const int store = GetDelimitedItem(choice, u"_"_s, 2, {}).trimmed().toInt();
    const TForwardOutcome outcome = ForwardRequisitions(numbers, store, CurOperatorNo, CurDeptNo);
    // This failure is recognised by its exact message, so a new wording in ForwardRequisitions has
    // to be repeated here.
    if (outcome.Message == u"过程 SP_YF_QLDTOYJCKQLD 执行失败"_s) {
        ShowErrorDetail(u"转申领单操作失败！\n"_s + outcome.Message, outcome.Detail);
        return;
    }
    if (outcome.Flag != u"1"_s)
        return;
    ShowMsg(u"转申领单操作成功!(新申领单号："_s + outcome.NewNumber + u")"_s);
}

void TfrmYK_SLDCL::TimerTick()
{
    // Logged, not shown, and the connection stays the host's: a lost one is the host's to reconnect.
    try {
        // A tick does the same full reload as the refresh button and finds receiver and
        // requisition again by name and number.
        Refresh();
    } catch (const std::exception& e) {
        WriteLog(u"TfrmYK_SLDCL 自动刷新: "_s + ErrorTextOf(e));
    }
}

bool TfrmYK_SLDCL::eventFilter(QObject* watched, QEvent* event)
{
    // The focus is only noted for the filter and chooser buttons; the event still goes on to the
    // base form. No branch covers the toolbar, so a click there keeps the last grid.
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridList)
            lastGrid_ = 1;
        else if (watched == DBGridLines)
            lastGrid_ = 2;
        else if (watched == DBGridBatches)
            lastGrid_ = 3;
    } else if (event->type() == QEvent::KeyPress
        && (watched == CmbSLDW || watched == dtmpckr_KSRQ || watched == dtmpckr_JZRQ)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the receiver box or a date field moves on like Tab and is not passed to the
            // control.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress
        && (watched == DBGridList || watched == DBGridLines || watched == DBGridBatches)) {
        bool consumed = false;
        // GridKey can move the line cursor and so start queries. An exception must not escape from
        // a Qt event filter, so it is caught here; consumed then stays false and the key goes on
        // to the base form.
        RunGuarded([&] { consumed = GridKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)); });
        if (consumed)
            return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// Tab walks list → lines → batches → list (Shift+Tab back, from the list to the receiver box); Enter in the
// lines goes to and down the issued quantity; the batch grid takes no typing while it is empty, nor "e"
// while the lines stand on their first column.
bool TfrmYK_SLDCL::GridKey(QWidget* grid, const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
        (grid == DBGridList           ? static_cast<QWidget*>(DBGridLines)
                : grid == DBGridLines ? static_cast<QWidget*>(DBGridBatches)
                                      : static_cast<QWidget*>(DBGridList))
            ->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Qt normally reports Shift+Tab as Key_Backtab; the second test covers a Tab that arrives with
    // the Shift modifier still set.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        (grid == DBGridBatches        ? static_cast<QWidget*>(DBGridLines)
                : grid == DBGridLines ? static_cast<QWidget*>(DBGridList)
                                      : static_cast<QWidget*>(CmbSLDW))
            ->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (grid == DBGridLines && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // From another column Enter only jumps to the issued quantity of the same line. From that
        // column it goes one line down first, so repeated Enter walks down the quantities.
        const int issued = DBGridLines->ColumnIndexOfField(u"SFSL00"_s);
        if (DBGridLines->Col() == issued && QueryLines->Active() && !QueryLines->Eof())
            QueryLines->Next();
        DBGridLines->SetCol(issued);
        return true;
    }
    // Only keys that produce a printable character are held back, so arrows and other navigation
    // keys still work in an empty batch grid.
    if (grid == DBGridBatches && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        if (!QueryBatches->Active() || QueryBatches->IsEmpty())
            return true;
        if (event->text().compare(u"e"_s, Qt::CaseInsensitive) == 0 && DBGridLines->Col() == 0)
            return true;
    }
    return false;
}

void TfrmYK_SLDCL::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    // The base form sees the key first and may already have set it to 0, in which case neither
    // test below matches. Setting it to 0 here marks Ctrl+Delete as used up.
    if (key == Qt::Key_Delete && (shift & Qt::ControlModifier)) {
        key = 0;
        return;
    }
    // Alt+1 brings the focus to the receiver box from anywhere in the form.
    if (key == Qt::Key_1 && (shift & Qt::AltModifier)) {
        CmbSLDW->setFocus();
        key = 0;
    }
}
