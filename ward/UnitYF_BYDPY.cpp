/*
 * Moves ward dose sheets through preparation, checking and collection, with one list for each
 * value of DJZT00 from '0' (to prepare) to '3' (handed out). The lists read the same view through
 * ListSql and Reopen. A step button takes serial and date pairs from one list, StepPairs runs them
 * through steps_ with the person chosen, and the lists concerned are then read again. Statements
 * of lists that can be searched by number are kept, so that Refresh can repeat them. InitWindow
 * has to set steps_ before it fills the staff combos, and both come before the first query and the
 * timer.
 */
#include "UnitYF_BYDPY.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initialiser, which registers the form while static objects are being
// set up.
const bool registeredTfrmYF_BYDPY = RegisterForm<TfrmYF_BYDPY>();

// In milliseconds: 30000 is shown as 30 seconds in the caption of the auto-refresh box.
constexpr int kRefreshMs = 30000;

// One grid column. The pointers refer to string literals, which last for the whole program, so
// nothing has to be freed.
struct TColumnDef
{
    const char16_t* field;
    const char16_t* caption;
    int width;
};

// Builds a read-only grid over a query, with row numbers and a footer. Each column is named "col"
// plus its field name.
TDBGridEh* SheetGrid(QWidget* parent, const QString& name, Query* data, std::initializer_list<TColumnDef> columns)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(data);
    grid->SetFooterVisible(true);
    grid->SetShowRowNumbers(true);
    for (const TColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        TGridColumn* column = grid->AddColumn(u"col"_s + field, field, QString::fromUtf16(c.caption), c.width);
        column->ReadOnly = true;
    }
    // The footer takes two columns, the caption in the first and the row count in the second, so a
    // grid with fewer goes without.
    if (grid->ColumnCount() > 1) {
        grid->Column(0)->FooterKind = TFooterKind::Text;
        grid->Column(0)->FooterText = u"合计"_s;
        grid->Column(1)->FooterKind = TFooterKind::Count;
    }
    grid->ColumnsChanged();
    return grid;
}

// The lists read the sheet view; the date or search condition and the state are the only differences.
const Sql kListHead = u"select 'N' NX, A.* from (select * from VW_YF_YZCKD0 A where YFBMBH = :YFBMBH "_sql;
// Both ends are included. This and the next two conditions go inside the bracket opened by
// kListHead, so every tail must close it with ") A".
const Sql kByRange = u"and QRRQ00 between :D1 and :D2 "_sql;
// The serial is compared as text and only within a date range, because a sheet group is known here
// by serial and date together.
const Sql kBySerial = u"and to_char(FYDLXH) = :FYDLXH and QRRQ00 between :D1 and :D2 "_sql;
const Sql kBySheet = u"and CKDH00 = :CKDH00 "_sql;

using TDatePair = QPair<QString, QString>; // 'YYYYMMDD' from and to

// A list's statement: its dates condition and dates (mode 0), else the serial number typed (under five
// characters, with serialDates) or the sheet number typed; params gets the values it binds.
Sql ListSql(int mode, const QString& typed, const Sql& byDates, const TDatePair& dates, const TDatePair& serialDates,
    const Sql& tail, QVariantMap& params)
{
    // The length decides what was typed: "1234" is taken as a serial, "12345" as a sheet number. A
    // sheet number needs no dates, so D1 and D2 are left out of params; Reopen binds each entry of
    // the map and the statement has no place for them.
    if (mode != 0 && typed.size() >= 5) {
        params.insert(u"CKDH00"_s, typed);
        return kListHead + kBySheet + tail;
    }
    // The two ranges differ only for the preparation list, where a typed serial is looked for
    // between the dates of the query tab.
    const TDatePair& range = mode == 0 ? dates : serialDates;
    params.insert(u"D1"_s, range.first);
    params.insert(u"D2"_s, range.second);
    if (mode == 0)
        return kListHead + byDates + tail;
    params.insert(u"FYDLXH"_s, typed);
    return kListHead + kBySerial + tail;
}

} // namespace

// Creates the widgets and queries but loads no data; that waits for FormShow. steps_ starts with
// an empty pharmacy kind and is replaced in InitWindow once the kind has been read.
TfrmYF_BYDPY::TfrmYF_BYDPY(QWidget* parent)
    : TBaseDLLForm(parent)
    , steps_(PharmacyDeptNo, QString())
{
    setWindowTitle(u"摆药单配药"_s);
    resize(1280, 760);
    QWidget* c = pnlBaseFormContainer;

    dtpDYRQ = DateEdit(c, u"dtpDYRQ"_s);
    dtpDYRQ_End = DateEdit(c, u"dtpDYRQ_End"_s);
    edtLogFYCKMC = NamedEdit(c, u"edtLogFYCKMC"_s);
    edtLogFYCKMC->setReadOnly(true);
    btnQuery = NewPushButton(c, u"btnQuery"_s, u"查询"_s);
    btnFilter = NewPushButton(c, u"btnFilter"_s, u"过滤"_s);
    btnExit = NewPushButton(c, u"btnExit"_s, u"退出"_s);
    btnRestore = NewPushButton(c, u"btnRestore"_s, u"还原"_s);
    cxcbxAutoRefresh = Named<QCheckBox>(u"cxcbxAutoRefresh"_s, c);

    qryDTJ = NamedQuery(this, u"qryDTJ"_s);
    qryCFDP = NamedQuery(this, u"qryCFDP"_s);
    qryCFDF = NamedQuery(this, u"qryCFDF"_s);
    qryYFY = NamedQuery(this, u"qryYFY"_s);
    qryCFCX = NamedQuery(this, u"qryCFCX"_s);
    qryMX = NamedQuery(this, u"qryMX"_s);

    // The grids are bound to the queries while they are built, so the queries above have to exist
    // first.
    BuildTabs();

    BuildStepLists();

    Timer1 = Named<QTimer>(u"Timer1"_s, this);
    Timer1->setInterval(kRefreshMs);
    speechWait_ = new TSpeechWait(this);

    LayOut();

    // Connected last, so that adding tabs and combo entries during the set-up does not run the
    // handlers.
    ConnectSignals();
}

void TfrmYF_BYDPY::BuildTabs()
{
    QWidget* c = pnlBaseFormContainer;
    pcDY = Named<QTabWidget>(u"pcDY"_s, c);
    tsDTJ = NamedPage(u"tsDTJ"_s);
    tsCFCX = NamedPage(u"tsCFCX"_s);
    tsMX = NamedPage(u"tsMX"_s);
    tsPrint = NamedPage(u"tsPrint"_s);

    dbgDTJ = SheetGrid(tsDTJ, u"dbgDTJ"_s, qryDTJ,
        {{u"FYDLXH", u"序号", 40}, {u"CKBMMC", u"病区", 90}, {u"BYTJMC", u"摆药条件", 100},
            {u"QRRQSJ", u"扣药时间", 120}, {u"QRRXM0", u"扣药人", 80}, {u"CKDH00", u"摆药单号", 90}});
    // Several sheets can be prepared in one step; SelectedPairs collects the selected rows.
    dbgDTJ->SetMultiSelect(true);
    (new QVBoxLayout(tsDTJ))->addWidget(dbgDTJ);

    cbbCXRQ = Named<QComboBox>(u"cbbCXRQ"_s, tsCFCX);
    // The order matters: LoadSheetQuery uses the index of the entry to choose the date column.
    cbbCXRQ->addItems({u"扣药日期"_s, u"调剂日期"_s, u"核发日期"_s, u"领药日期"_s});
    dtpFrom = DateEdit(tsCFCX, u"dtpFrom"_s);
    dtpEnd = DateEdit(tsCFCX, u"dtpEnd"_s);
    btnCX = NewPushButton(tsCFCX, u"btnCX"_s, u"查询"_s);
    dbgCFCX = SheetGrid(tsCFCX, u"dbgCFCX"_s, qryCFCX,
        {{u"FYDLXH", u"序号", 40}, {u"CKBMMC", u"病区", 90}, {u"BYTJMC", u"摆药条件", 100},
            {u"QRRQSJ", u"扣药时间", 120}, {u"QRRXM0", u"扣药人", 80}, {u"DJZTMC", u"状态", 60},
            {u"CKDH00", u"摆药单号", 90}, {u"TJRQSJ", u"调剂时间", 120}, {u"TJRXM0", u"调剂人", 80},
            {u"HDRQSJ", u"核发时间", 120}, {u"HDRXM0", u"核发人", 80}, {u"LYRQSJ", u"领药时间", 120},
            {u"LYRXM0", u"领药人", 80}});
    {
        auto* bar = new QHBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*> {cbbCXRQ, dtpFrom, dtpEnd, btnCX})
            bar->addWidget(w);
        bar->addStretch();
        auto* layout = new QVBoxLayout(tsCFCX);
        layout->addLayout(bar);
        layout->addWidget(dbgCFCX);
    }

    CxGrid_VW_BYDMX = new TcxGridDBBandedTableView(tsMX, u"CxGrid_VW_BYDMX"_s);
    CxGrid_VW_BYDMX->SetDataSet(qryMX);
    CxGrid_VW_BYDMX->SetFooterVisible(true);
    for (const TColumnDef& col :
        std::initializer_list<TColumnDef> {{u"CH0000", u"床号", 50}, {u"BRXM00", u"姓名", 70},
            {u"YPMC00", u"药品名称", 150}, {u"YPGG00", u"规格", 80}, {u"JL0000", u"剂量", 60}, {u"YYFF00", u"用法", 80},
            {u"PCMC00", u"频次", 50}, {u"TS0000", u"天数", 40}, {u"SL0000", u"数量", 60}, {u"YPJE00", u"金额", 60},
            {u"TYSL00", u"退药数量", 60}, {u"CQLS00", u"长/临", 40}, {u"YSXM00", u"医生", 60},
            {u"BYTJMC", u"摆药途径", 70}, {u"SHRXM0", u"审核人", 80}, {u"YZNR01", u"医嘱内容", 160}}) {
        const QString field = QString::fromUtf16(col.field);
        CxGrid_VW_BYDMX->AddColumn(u"col"_s + field, field, QString::fromUtf16(col.caption), col.width)->ReadOnly
            = true;
    }
    CxGrid_VW_BYDMX->Column(0)->FooterKind = TFooterKind::Text;
    CxGrid_VW_BYDMX->Column(0)->FooterText = u"合计"_s;
    CxGrid_VW_BYDMX->ColumnByField(u"YPJE00"_s)->FooterKind = TFooterKind::Sum;
    CxGrid_VW_BYDMX->ColumnsChanged();
    // Returned lines stand out.
    CxGrid_VW_BYDMX->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        // record is the row being drawn, which need not be the current row of the query, so the
        // flag is read by index.
        if (qryMX->AsStringAt(record, qryMX->FieldIndex(u"TYBZ00"_s)) == u"Y"_s)
            text = Qt::red;
    };
    (new QVBoxLayout(tsMX))->addWidget(CxGrid_VW_BYDMX);

    pcDY->addTab(tsDTJ, u"待调剂"_s);
    pcDY->addTab(tsCFCX, u"摆药单查询"_s);
    pcDY->addTab(tsMX, u"药品明细"_s);
    pcDY->addTab(tsPrint, u"打印"_s);
}

// Builds the lists below and beside the tabs, their search boxes and the step buttons between
// them.
void TfrmYF_BYDPY::BuildStepLists()
{
    QWidget* c = pnlBaseFormContainer;
    dbgCFDP = SheetGrid(c, u"dbgCFDP"_s, qryCFDP,
        {{u"FYDLXH", u"序号", 40}, {u"CKBMMC", u"病区", 90}, {u"BYTJMC", u"摆药条件", 100},
            {u"QRRQSJ", u"扣药时间", 120}, {u"QRRXM0", u"扣药人", 80}, {u"CKDH00", u"摆药单号", 90},
            {u"TJRQSJ", u"调剂时间", 120}, {u"TJRXM0", u"调剂人", 80}, {u"BRXM00", u"病人姓名", 70}});
    dbgCFDP->SetMultiSelect(true);
    edtLocXHCFH = NamedEdit(c, u"edtLocXHCFH"_s);
    cbbPYR = Named<QComboBox>(u"cbbPYR"_s, c);
    // The staff lists are filled on show: the combos follow them to show whole names.
    cbbPYR->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblTJR = Named<QLabel>(u"lblTJR"_s, u"调剂人"_s, c);
    cbbTJR = Named<QComboBox>(u"cbbTJR"_s, c);
    cbbTJR->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblXH = Named<QLabel>(u"lblXH"_s, u"序号"_s, c);
    edtQryCFH = NamedEdit(c, u"edtQryCFH"_s);

    btnTJQR = NewPushButton(c, u"btnTJQR"_s, u"∧调剂"_s);
    btnTJCX = NewPushButton(c, u"btnTJCX"_s, u"∨调剂退回"_s);
    btnPYQR = NewPushButton(c, u"btnPYQR"_s, u">>核发"_s);
    btnPYFQR = NewPushButton(c, u"btnPYFQR"_s, u"<<核发退回"_s);
    btnFYQR = NewPushButton(c, u"btnFYQR"_s, u"∨发药"_s);
    btnFYCX = NewPushButton(c, u"btnFYCX"_s, u"∧发药撤销"_s);
    btnZJFY = NewPushButton(c, u"btnZJFY"_s, u">>>直接发药"_s);

    dbgCFDF = SheetGrid(c, u"dbgCFDF"_s, qryCFDF,
        {{u"FYDLXH", u"序号", 40}, {u"CKBMMC", u"病区", 90}, {u"BYTJMC", u"摆药条件", 100},
            {u"HDRQSJ", u"核发时间", 120}, {u"HDRXM0", u"核发人", 80}, {u"QRRQSJ", u"扣药时间", 120},
            {u"QRRXM0", u"扣药人", 80}, {u"CKDH00", u"摆药单号", 90}, {u"TJRQSJ", u"调剂时间", 120},
            {u"TJRXM0", u"调剂人", 80}, {u"BRXM00", u"病人姓名", 70}});
    // Several rows can be selected here and in the handed-out list, but the steps that start from
    // these two lists use CurrentPair and act on the current row alone.
    dbgCFDF->SetMultiSelect(true);
    edtQryCFH_DF = NamedEdit(c, u"edtQryCFH_DF"_s);
    dbgYFY = SheetGrid(c, u"dbgYFY"_s, qryYFY,
        {{u"FYDLXH", u"序号", 40}, {u"CKBMMC", u"病区", 90}, {u"BYTJMC", u"摆药条件", 100},
            {u"QRRQSJ", u"扣药时间", 120}, {u"QRRXM0", u"扣药人", 80}, {u"CKDH00", u"摆药单号", 90},
            {u"TJRQSJ", u"调剂时间", 120}, {u"TJRXM0", u"调剂人", 80}, {u"HDRQSJ", u"核发时间", 120},
            {u"HDRXM0", u"核发人", 80}, {u"LYRQSJ", u"领药时间", 120}, {u"LYRXM0", u"领药人", 80}});
    dbgYFY->SetMultiSelect(true);
    edtQryCFH_YF = NamedEdit(c, u"edtQryCFH_YF"_s);
}

void TfrmYF_BYDPY::LayOut()
{
    QWidget* c = pnlBaseFormContainer;
    // Layout: the top bar; the tabs over the check list on the left, the step buttons in the middle,
    // the lists to hand out and handed out on the right.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"日期"_s, c));
    for (QWidget* w : std::initializer_list<QWidget*> {
             dtpDYRQ, dtpDYRQ_End, edtLogFYCKMC, btnQuery, btnFilter, btnRestore, btnExit, cxcbxAutoRefresh})
        top->addWidget(w);
    top->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(pcDY, 1);
    auto* checkBar = new QHBoxLayout;
    AddCaptioned(checkBar, c, {{u"待核发"_s, edtLocXHCFH}, {u"审核人"_s, cbbPYR}});
    checkBar->addWidget(lblTJR);
    checkBar->addWidget(cbbTJR);
    checkBar->addWidget(lblXH);
    checkBar->addWidget(edtQryCFH);
    left->addLayout(checkBar);
    left->addWidget(dbgCFDP, 1);
    auto* middle = new QVBoxLayout;
    for (QPushButton* b : {btnTJQR, btnTJCX, btnPYQR, btnPYFQR, btnFYQR, btnFYCX, btnZJFY})
        middle->addWidget(b);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    auto* dfBar = new QHBoxLayout;
    dfBar->addWidget(new QLabel(u"待领药"_s, c));
    dfBar->addWidget(edtQryCFH_DF);
    right->addLayout(dfBar);
    right->addWidget(dbgCFDF, 1);
    auto* yfBar = new QHBoxLayout;
    yfBar->addWidget(new QLabel(u"已领药"_s, c));
    yfBar->addWidget(edtQryCFH_YF);
    right->addLayout(yfBar);
    right->addWidget(dbgYFY, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(middle);
    body->addLayout(right, 3);
    auto* layout = new QVBoxLayout(c);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    // The filter button works on the list clicked last; until a click it is the preparation list.
    lastGrid_ = dbgDTJ;
}

void TfrmYF_BYDPY::ConnectSignals()
{
    connect(btnQuery, &QPushButton::clicked, this, Guarded([this] { btnQueryClick(); }));
    connect(btnCX, &QPushButton::clicked, this, Guarded([this] { LoadSheetQuery(0); }));
    connect(btnFilter, &QPushButton::clicked, this, Guarded([this] {
        // Only one list is filtered at a time: the filters of the other lists are removed before
        // the dialog opens.
        TDBGridEh* grid = lastGrid_ ? lastGrid_.data() : dbgDTJ;
        for (TDBGridEh* g : {dbgDTJ, dbgCFDP, dbgCFDF, dbgYFY, dbgCFCX})
            if (g != grid)
                ClearGridEhFilter(g);
        ShowGridEhFilterDialog(this, grid);
    }));
    connect(btnRestore, &QPushButton::clicked, this, Guarded([this] { ClearAllFilters(); }));
    connect(btnExit, &QPushButton::clicked, this, Guarded([this] { CloseForm(); }));
    connect(btnTJQR, &QPushButton::clicked, this, Guarded([this] { btnTJQRClick(); }));
    connect(btnTJCX, &QPushButton::clicked, this, Guarded([this] { btnTJCXClick(); }));
    connect(btnPYQR, &QPushButton::clicked, this, Guarded([this] { btnPYQRClick(); }));
    connect(btnPYFQR, &QPushButton::clicked, this, Guarded([this] { btnPYFQRClick(); }));
    connect(btnFYQR, &QPushButton::clicked, this, Guarded([this] { btnFYQRClick(); }));
    connect(btnFYCX, &QPushButton::clicked, this, Guarded([this] { btnFYCXClick(); }));
    connect(btnZJFY, &QPushButton::clicked, this, Guarded([this] { btnZJFYClick(); }));
    // The timer runs whether or not the box is ticked; the box is looked at on each tick. A
    // refresh goes through btnQueryClick and so replaces a typed search with the date range.
    connect(Timer1, &QTimer::timeout, this, Guarded([this] {
        if (cxcbxAutoRefresh->isChecked())
            btnQueryClick();
    }));
    connect(pcDY, &QTabWidget::currentChanged, this, Guarded([this] { TabChanged(); }));
    // The member is reached through this at each change, so the handler stays right after
    // InitWindow has assigned a new steps_.
    connect(cbbTJR, &QComboBox::currentIndexChanged, this,
        Guarded([this] { ComboChanged(cbbTJR, steps_.SheetPreparerNo); }));
    // The checker is kept twice, as the staff number found by ComboChanged and as the code after
    // the bar in the entry.
    connect(cbbPYR, &QComboBox::currentIndexChanged, this, Guarded([this] {
        ComboChanged(cbbPYR, steps_.SheetCheckerNo);
        steps_.CheckerCode = cbbPYR->currentText().section(u'|', 1).trimmed();
    }));
    // Clicking a sheet shows its lines; from the lists below the tabs the lines tab comes forward.
    auto showLines = [this](TDBGridEh* grid, Query* list, bool toLinesTab) {
        connect(grid, &QAbstractItemView::clicked, this, Guarded([this, grid, list, toLinesTab] {
            // Set before the check for an empty list, so clicking an empty grid still makes it the
            // target of the filter button.
            lastGrid_ = grid;
            if (!list->Active() || list->IsEmpty())
                return;
            ShowSheetLines(list->FieldByName(u"CKDH00"_s).AsString());
            if (toLinesTab)
                pcDY->setCurrentWidget(tsMX);
        }));
    };
    // The preparation list lies on a tab itself; bringing the lines forward would hide it at each
    // click.
    showLines(dbgDTJ, qryDTJ, false);
    showLines(dbgCFDP, qryCFDP, true);
    showLines(dbgCFDF, qryCFDF, true);
    showLines(dbgYFY, qryYFY, true);
    // Follows the current row of the query, so moving by keyboard shows the lines too. While
    // LoadSheetQuery reopens the list the flag keeps this quiet.
    connect(qryCFCX, &Query::CurrentChanged, this, Guarded([this] {
        if (qryCFCX->Active() && !qryCFCX->IsEmpty() && !sheetQueryReloading_)
            ShowSheetLines(qryCFCX->FieldByName(u"CKDH00"_s).AsString());
    }));
    connect(dbgCFCX, &QAbstractItemView::doubleClicked, this, Guarded([this] { pcDY->setCurrentWidget(tsMX); }));
    connect(dbgDTJ, &QAbstractItemView::doubleClicked, this, Guarded([this] { btnTJQRClick(); }));
    connect(dbgCFDP, &QAbstractItemView::doubleClicked, this, Guarded([this] { btnPYQRClick(); }));
}

void TfrmYF_BYDPY::FormShow()
{
    InitWindow();
}

// Stops the timer and the speech wait before the base class closes the form, so that neither calls
// back into a closing window.
void TfrmYF_BYDPY::FormClose(TCloseAction& action)
{
    Timer1->stop();
    speechWait_->Cancel();
    TBaseDLLForm::FormClose(action);
}

// Brings the window to its starting state: dates, first tab, pharmacy kind, staff, lists and
// timer, in that order because each later part uses the earlier ones.
void TfrmYF_BYDPY::InitWindow()
{
    cxcbxAutoRefresh->setText(u"自动刷新(每隔%1秒)"_s.arg(Timer1->interval() / 1000));
    // The date comes from the server, so a wrong clock on the workstation does not shift the
    // lists.
    const QDate today = GetServerDateTime().date();
    for (QDateEdit* d : {dtpDYRQ, dtpDYRQ_End, dtpFrom, dtpEnd})
        d->setDate(today);
    {
        // TabChanged is called explicitly below, so it runs exactly once, even if this tab was
        // already in front.
        const QSignalBlocker quiet(pcDY);
        pcDY->setCurrentWidget(tsDTJ);
    }
    // The page stays in the tab widget and is only hidden from the user.
    pcDY->setTabVisible(pcDY->indexOf(tsPrint), false);
    cbbCXRQ->setCurrentIndex(0);
    // Without a window number there is nothing to look up, and the box keeps its text.
    if (!MzpyDispenseWindowNo.trimmed().isEmpty())
        edtLogFYCKMC->setText(QueryFirstValueByParam(
            u"select CKMC00 from BM_CKBM00 where CKBH00 = :CKBH00"_sql, u"CKBH00"_s, MzpyDispenseWindowNo.trimmed()));
    pharmacyKind_ = QueryFirstValueByParam(
        u"select BMXZ00 from BM_BMBM00 where BMBH00 = :BMBH00"_sql, u"BMBH00"_s, QString::number(PharmacyDeptNo));
    // A new object drops the staff numbers held by the old one, so this must come before
    // FillStaffCombos, which sets them.
    steps_ = TSheetSteps(PharmacyDeptNo, pharmacyKind_);
    FillStaffCombos();
    TabChanged();
    btnQueryClick();
    // Started after the first load, so the first tick comes a full interval later.
    Timer1->start();
    edtLocXHCFH->setFocus();
}

// Fills both combos with the same "name|code" entries and selects the operator. ComboChanged is
// blocked meanwhile, as it would otherwise query the database for index changes during the
// filling.
void TfrmYF_BYDPY::FillStaffCombos()
{
    const QSignalBlocker quietTJR(cbbTJR);
    const QSignalBlocker quietPYR(cbbPYR);
    cbbTJR->clear();
    cbbPYR->clear();
    auto staff = OpenNewQuery(u"select ZWXM00||'|'||XKH000 from VW_YF_ZYBYDRY A where DLBMBH=:DLBMBH "
                              "order by XKH000"_sql,
        {{u"DLBMBH"_s, CurDeptNo}});
    for (staff->First(); !staff->Eof(); staff->Next()) {
        const QString entry = staff->Fields(0).AsString();
        cbbTJR->addItem(entry);
        cbbPYR->addItem(entry);
    }
    // The operator's own entry when he is listed; otherwise the combos stay empty and the steps ask.
    const QString self = CurOperatorName + u"|"_s + CurOperatorCode;
    for (QComboBox* combo : {cbbTJR, cbbPYR}) {
        // findText gives -1 for an operator who is not listed, and that index leaves the combo
        // without a choice.
        combo->setCurrentIndex(combo->findText(self));
        // A crowded row squeezes the combo below its names otherwise.
        combo->setMinimumWidth(combo->sizeHint().width());
    }
    // Both combos hold the same entries, so the index of one answers for both.
    const bool listed = cbbTJR->currentIndex() >= 0;
    // With the signals blocked nothing else sets these, so the operator's own numbers are written
    // directly and need no lookup.
    steps_.SheetPreparerNo = listed ? QString::number(CurOperatorNo) : QString();
    steps_.SheetCheckerNo = listed ? QString::number(CurOperatorNo) : QString();
    steps_.CheckerCode = listed ? CurOperatorCode : QString();
}

// Turns the chosen entry into a staff number: "name|0123" gives code "0123", which is looked up in
// XKH000. An empty combo has no code, so staffNo is cleared without a query.
void TfrmYF_BYDPY::ComboChanged(QComboBox* combo, QString& staffNo)
{
    const QString code = combo->currentText().section(u'|', 1).trimmed();
    staffNo = code.isEmpty()
        ? QString()
        : QueryFirstValueByParam(u"select YGBH00 from BM_YGBM00 where XKH000 = :XKH000"_sql, u"XKH000"_s, code);
}

// The preparer and the serial box sit on the bar below the tabs and would not vanish with their
// page, so they are shown and hidden here. No list is loaded on a change of tab.
void TfrmYF_BYDPY::TabChanged()
{
    const bool preparation = pcDY->currentWidget() == tsDTJ;
    for (QWidget* w : std::initializer_list<QWidget*> {cbbTJR, lblTJR, lblXH, edtQryCFH})
        w->setVisible(preparation);
    const bool query = pcDY->currentWidget() == tsCFCX;
    for (QWidget* w : std::initializer_list<QWidget*> {cbbCXRQ, dtpFrom, dtpEnd, btnCX})
        w->setVisible(query);
}

// which is 0 for the first day and 1 for the last day of the range in the top bar, which the four
// step lists share.
QString TfrmYF_BYDPY::RangeDate(int which) const
{
    QString date;
    GetCxDateRangeDate(dtpDYRQ, dtpDYRQ_End, which, date);
    return date;
}

// Same as RangeDate, but for the pickers on the query tab.
QString TfrmYF_BYDPY::PickerDate(int which) const
{
    QString date;
    GetPickerRangeDate(dtpFrom, dtpEnd, which, date);
    return date;
}

// Replaces the statement of a list and opens it again. sql and params must belong together, since
// every entry of the map is bound by name. Values are bound as text. With keepSheet the row that
// was current is looked up again by its sheet number.
void TfrmYF_BYDPY::Reopen(Query* list, const Sql& sql, const QVariantMap& params, bool keepSheet)
{
    // Has to be read before Close, while the old rows are still there.
    const QString sheet
        = keepSheet && list->Active() && !list->IsEmpty() ? list->FieldByName(u"CKDH00"_s).AsString() : QString();
    list->Close();
    list->SetSQL(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        list->ParamByName(it.key()).SetAsString(it.value().toString());
    list->Open();
    // A sheet that has left the list, for instance because its state changed, is simply not found.
    if (!sheet.isEmpty())
        list->Locate(u"CKDH00"_s, {sheet});
}

// Mode 0 lists by the range in the top bar; another mode searches for the text in edtQryCFH. The
// tail keeps only state '0' and closes the bracket of the head.
void TfrmYF_BYDPY::LoadPreparationList(int mode)
{
    ClearGridEhFilter(dbgDTJ);
    QVariantMap params {{u"YFBMBH"_s, QString::number(PharmacyDeptNo)}};
    preparationSql_ = ListSql(mode, edtQryCFH->text().trimmed(), kByRange, {RangeDate(0), RangeDate(1)},
        {PickerDate(0), PickerDate(1)}, u"   and DJZT00 = '0' order by FYDLXH) A "_sql, params);
    // Kept so that Refresh can repeat the same search after a step instead of falling back to the
    // date range.
    preparationParams_ = params;
    Reopen(qryDTJ, preparationSql_, params, true);
}

// Lists the sheets in state '1'. It has no typed search, so Refresh just calls it again and no
// statement is stored.
void TfrmYF_BYDPY::LoadCheckList()
{
    ClearGridEhFilter(dbgCFDP);
    Reopen(qryCFDP, kListHead + kByRange + u"   and DJZT00 = '1' order by FYDLXH) A "_sql,
        {{u"YFBMBH"_s, QString::number(PharmacyDeptNo)}, {u"D1"_s, RangeDate(0)}, {u"D2"_s, RangeDate(1)}}, true);
}

// Shared by the two lists on the right, which differ in department, search box and tail. typed
// must not be null. sql and params refer to the members that Refresh reads later, so they are
// filled before the list is opened.
void TfrmYF_BYDPY::LoadRangeList(int mode, TDBGridEh* grid, const QString& deptNo, const QLineEdit* typed,
    const Sql& tail, Sql& sql, QVariantMap& params)
{
    ClearGridEhFilter(grid);
    params = {{u"YFBMBH"_s, deptNo}};
    const TDatePair range {RangeDate(0), RangeDate(1)};
    sql = ListSql(mode, typed->text().trimmed(), kByRange, range, range, tail, params);
    Reopen(grid->DataSet(), sql, params, false);
}

// Sheets in state '2', the latest release first.
void TfrmYF_BYDPY::LoadCollectionList(int mode)
{
    LoadRangeList(mode, dbgCFDF, QString::number(PharmacyDeptNo), edtQryCFH_DF,
        u"   and DJZT00 = '2' order by HDRQ00 desc,HDSJ00 desc) A "_sql, collectionSql_, collectionParams_);
}

// Sheets in state '3', the highest serial first.
void TfrmYF_BYDPY::LoadCollectedList(int mode)
{
    LoadRangeList(mode, dbgYFY, QString::number(CurDeptNo), edtQryCFH_YF,
        u"   and DJZT00 = '3'  order by FYDLXH desc ) A "_sql, collectedSql_, collectedParams_);
}

// Lists sheets whatever their state, because the tail has no DJZT00 condition. The combo chooses
// which of the four dates the range applies to.
void TfrmYF_BYDPY::LoadSheetQuery(int mode)
{
    ClearGridEhFilter(dbgCFCX);
    // In the order of the entries of cbbCXRQ; a new entry needs its condition at the same place.
    static const Sql columns[] = {u"and QRRQ00 between :D1 and :D2 "_sql, u"and TJRQ00 between :D1 and :D2 "_sql,
        u"and HDRQ00 between :D1 and :D2 "_sql, u"and LYQRRQ between :D1 and :D2 "_sql};
    QVariantMap params {{u"YFBMBH"_s, QString::number(CurDeptNo)}};
    const TDatePair picked {PickerDate(0), PickerDate(1)};
    // qBound keeps the index inside the array: with nothing chosen, -1 becomes 0 and the range
    // applies to QRRQ00. A missing serial counts as 0 in the ordering.
    const Sql sql = ListSql(mode, edtQryCFH->text().trimmed(), columns[qBound(0, cbbCXRQ->currentIndex(), 3)], picked,
        picked, u" order by QRRQ00 desc,nvl(fydlxh,0) desc) A "_sql, params);
    {
        // The lines follow the list only once it is open; its grid still hears it reopened.
        const QScopedValueRollback<bool> quiet(sheetQueryReloading_, true);
        Reopen(qryCFCX, sql, params, false);
    }
    // CurrentChanged was held back during the reopening, so the lines of the first sheet are
    // loaded here, once.
    if (qryCFCX->Active() && !qryCFCX->IsEmpty())
        ShowSheetLines(qryCFCX->FieldByName(u"CKDH00"_s).AsString());
}

void TfrmYF_BYDPY::ShowSheetLines(const QString& sheet)
{
    OpenSheetLines(qryMX, sheet, true);
}

void TfrmYF_BYDPY::ClearAllFilters()
{
    for (TDBGridEh* g : {dbgDTJ, dbgCFDP, dbgCFDF, dbgYFY, dbgCFCX})
        ClearGridEhFilter(g);
}

// Reads the four step lists again by date range, which ends any typed search. The sheet query is
// read only while its tab is in front; otherwise it keeps its rows until it is queried again.
void TfrmYF_BYDPY::btnQueryClick()
{
    ClearAllFilters();
    LoadPreparationList(0);
    LoadCheckList();
    LoadCollectionList(0);
    LoadCollectedList(0);
    if (pcDY->currentWidget() == tsCFCX)
        LoadSheetQuery(0);
}

// Reads a list again after a step, with the search it last showed. The preparation and check lists
// also return to the row that was current; the other two do not.
void TfrmYF_BYDPY::Refresh(TDBGridEh* grid)
{
    ClearGridEhFilter(grid);
    if (grid == dbgDTJ)
        Reopen(qryDTJ, preparationSql_, preparationParams_, true);
    else if (grid == dbgCFDP)
        LoadCheckList();
    else if (grid == dbgCFDF)
        Reopen(qryCFDF, collectionSql_, collectionParams_, false);
    else if (grid == dbgYFY)
        Reopen(qryYFY, collectedSql_, collectedParams_, false);
}

void TfrmYF_BYDPY::LocateSerial(Query* list, const QString& serial)
{
    if (list->Active() && !serial.isEmpty())
        list->Locate(u"FYDLXH"_s, {serial});
}

// Gives the pairs of the selected rows, or of the current row when nothing is selected. A closed
// or empty list gives none, which StepPairs treats as nothing to do.
QList<Tpyxx> TfrmYF_BYDPY::SelectedPairs(TDBGridEh* grid)
{
    Query* list = grid->DataSet();
    if (!list || !list->Active() || list->IsEmpty())
        return {};
    const QList<Query::Bookmark> selected = grid->SelectedRows();
    if (selected.isEmpty())
        return CurrentPair(list);
    // Reading the record numbers moves the query through the selected rows, so the position is
    // remembered here and restored after the loop.
    const Query::Bookmark current = list->GetBookmark();
    QList<int> records;
    for (Query::Bookmark b : selected) {
        list->GotoBookmark(b);
        // RecNo counts from 1 and CollectPairs is given positions from 0: record 3 becomes 2.
        records << list->RecNo() - 1;
    }
    list->GotoBookmark(current);
    return CollectPairs(*list, records);
}

QList<Tpyxx> TfrmYF_BYDPY::CurrentPair(Query* list)
{
    if (!list->Active() || list->IsEmpty())
        return {};
    return CollectPairs(*list, {list->RecNo() - 1});
}

// Runs one step for the pairs and tells whether it was done. An empty list, no person chosen, or a
// false result from RunPairs all give false, and callers then leave their lists as they are.
// wardNo goes only into the choice of the person.
bool TfrmYF_BYDPY::StepPairs(int operation, const QList<Tpyxx>& pairs, Query* list, const QString& wardNo)
{
    if (pairs.isEmpty())
        return false;
    const std::optional<QString> person = steps_.ChoosePerson(operation, wardNo);
    if (!person) {
        // Direct hand-out sends the user to the checker combo when no person could be settled.
        if (operation == opDirectHandOut && cbbPYR->isEnabled())
            cbbPYR->setFocus();
        return false;
    }
    // A tick handled during the step would reopen the lists, among them perhaps the one RunPairs
    // is reading.
    Timer1->stop();
    list->DisableControls();
    bool done = false;
    try {
        done = steps_.RunPairs(operation, pairs, *person, *list);
    } catch (...) {
        // The grid and the timer have to come back after a failure too; the exception then goes on
        // to the guarded handler.
        list->EnableControls();
        Timer1->start();
        throw;
    }
    list->EnableControls();
    // On after every step, whatever it was before.
    Timer1->start();
    return done;
}

// The common course of a step from one list to another: run it, read the source again, read the
// target, and go to the moved serial in the target.
void TfrmYF_BYDPY::MovePairs(
    int operation, const QList<Tpyxx>& pairs, TDBGridEh* from, const std::function<void()>& reloadTarget, Query* target)
{
    // Also stops an empty selection, so pairs.last() below has an element.
    if (!StepPairs(operation, pairs, from->DataSet(), QString()))
        return;
    Refresh(from);
    reloadTarget();
    // With several pairs the last one becomes the current row.
    LocateSerial(target, pairs.last().fydlxh);
}

void TfrmYF_BYDPY::btnTJQRClick()
{
    // The focus goes back to the number box, as in the other steps of this kind, so the next
    // number can be entered straight away.
    edtLocXHCFH->setFocus();
    MovePairs(
        opPrepare, SelectedPairs(dbgDTJ), dbgDTJ, [this] { LoadCheckList(); }, qryCFDP);
}

// Takes back the current row only, even when several are selected. The preparation list is read by
// date range, so a typed search does not keep the returned sheet out of it.
void TfrmYF_BYDPY::btnTJCXClick()
{
    edtLocXHCFH->setFocus();
    MovePairs(
        opPrepareUndo, CurrentPair(qryCFDP), dbgCFDP, [this] { LoadPreparationList(0); }, qryDTJ);
}

// Releases all selected sheets from checking to collection; also reached by double click and by
// entering a number found in the check list.
void TfrmYF_BYDPY::btnPYQRClick()
{
    edtLocXHCFH->setFocus();
    MovePairs(
        opRelease, SelectedPairs(dbgCFDP), dbgCFDP, [this] { LoadCollectionList(0); }, qryCFDF);
}

// Takes back the release of the current sheet, which then appears in the check list again.
void TfrmYF_BYDPY::btnPYFQRClick()
{
    edtLocXHCFH->setFocus();
    MovePairs(
        opReleaseUndo, CurrentPair(qryCFDF), dbgCFDF, [this] { LoadCheckList(); }, qryCFDP);
}

// Hands out the current sheet. It does not use MovePairs because the choice of the person needs
// the ward of the row.
void TfrmYF_BYDPY::btnFYQRClick()
{
    const QList<Tpyxx> pairs = CurrentPair(qryCFDF);
    if (pairs.isEmpty())
        return;
    // Read from the same row as the pair, before the step and the refresh can change the current
    // row.
    const QString ward = qryCFDF->FieldByName(u"CKBMBH"_s).AsString();
    if (!StepPairs(opHandOut, pairs, qryCFDF, ward))
        return;
    Refresh(dbgCFDF);
    LoadCollectedList(0);
}

void TfrmYF_BYDPY::btnFYCXClick()
{
    // The handed-out list is read by the date range first, so the pair is found among its rows.
    const QList<Tpyxx> pairs = CurrentPair(qryYFY);
    if (pairs.isEmpty())
        return;
    // The pair was taken before this call because reopening does not restore the current row.
    LoadCollectedList(0);
    if (!StepPairs(opHandOutUndo, pairs, qryYFY, QString()))
        return;
    Refresh(dbgCFDF);
    LoadCollectionList(0);
    LoadCollectedList(0);
}

// Hands out a sheet straight from the check list after a confirmation. It never stands in the
// collection list, so only the check list and the handed-out list are read again.
void TfrmYF_BYDPY::btnZJFYClick()
{
    const QList<Tpyxx> pairs = CurrentPair(qryCFDP);
    if (pairs.isEmpty())
        return;
    if (!ConfirmOkCancel(u"确定要直接发药吗？"_s, 0))
        return;
    if (!StepPairs(opDirectHandOut, pairs, qryCFDP, QString()))
        return;
    Refresh(dbgCFDP);
    LoadCollectedList(0);
}

// Handles a scanned or typed number. A sheet in the check list is released at once; one still
// waiting for preparation is prepared instead, so entering its number a second time releases it.
// The date digits followed by 0012 are cut to 0012 and then to 12, which is looked up as a serial.
void TfrmYF_BYDPY::edtLocXHCFHEnter()
{
    QString text = edtLocXHCFH->text().trimmed();
    // A sheet's code may carry the date; the serial is the rest without its leading zeros.
    const QString date = RangeDate(0);
    if (!date.isEmpty())
        text.remove(date);
    while (text.startsWith(u'0'))
        text.remove(0, 1);
    // Other characters cannot be a number of either kind; the text is selected so that the next
    // entry replaces it.
    if (!IsDigitsOnly(text)) {
        edtLocXHCFH->selectAll();
        return;
    }
    // Up to four digits count as a serial, more as a sheet number, the same limit as in ListSql.
    const bool bySerial = text.size() <= 4;
    const QString key = bySerial ? u"FYDLXH"_s : u"CKDH00"_s;
    // The value is compared again after Locate, so a row that matches only in part does not start
    // a release.
    if (qryCFDP->Active() && qryCFDP->Locate(key, {text}) && qryCFDP->FieldByName(key).AsString().trimmed() == text) {
        btnPYQRClick();
        edtLocXHCFH->selectAll();
        return;
    }
    // The list may be filtered or out of date, so the sheet is looked for in the table. A serial
    // is tied to the last day of the range, a sheet number needs no date.
    auto sheet = bySerial
        ? OpenNewQuery(u"select a.CKDH00, a.DJZT00, a.FYDLXH,a.QRRQ00 from YF_YPCKD0 a where a.YFBMBH=:YFBMBH "
                       " and a.FYDLXH = :FYDLXH and a.QRRQ00 = :QRRQ00 and a.CKLXBH = '03' "_sql,
            {{u"YFBMBH"_s, PharmacyDeptNo}, {u"FYDLXH"_s, text}, {u"QRRQ00"_s, RangeDate(1)}})
        : OpenNewQuery(u"select a.CKDH00, a.DJZT00, a.FYDLXH,a.QRRQ00 from YF_YPCKD0 a where a.CKDH00 = :CKDH00 "_sql,
            {{u"CKDH00"_s, text}});
    // An unknown number is answered by voice, and the box is cleared for the next one.
    if (sheet->IsEmpty()) {
        SpeakText(u"请核对"_s);
        edtLocXHCFH->clear();
        return;
    }
    // Only state '0' leads to a step here. For a sheet in another state the lists are just read
    // again.
    if (sheet->FieldByName(u"DJZT00"_s).AsString() == u"0"_s) {
        const Tpyxx pair {sheet->FieldByName(u"FYDLXH"_s).AsString().trimmed(),
            sheet->FieldByName(u"QRRQ00"_s).AsString().trimmed(), {}};
        // Every sheet of the pair waiting for preparation, whether the list shows it or not.
        auto waiting = OpenNewQuery(u"select a.CKDH00, a.FYDLXH, a.QRRQ00 from YF_YPCKD0 a where a.YFBMBH=:YFBMBH "
                                    " and a.FYDLXH = :FYDLXH and a.QRRQ00 = :QRRQ00 and a.CKLXBH = '03' "
                                    " and a.DJZT00 = '0' order by a.CKDH00"_sql,
            {{u"YFBMBH"_s, PharmacyDeptNo}, {u"FYDLXH"_s, pair.fydlxh}, {u"QRRQ00"_s, pair.qrrq00}});
        // The query of waiting sheets takes the place of a grid's list. When the step is not done,
        // the number stays in the box and nothing is reloaded.
        if (!StepPairs(opPrepare, {pair}, waiting.get(), QString()))
            return;
    }
    btnQueryClick();
    edtLocXHCFH->selectAll();
}

// Searches the list that belongs to the box. Any mode other than 0 means a typed search, so 1 and
// 2 work alike.
void TfrmYF_BYDPY::Search(QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return;
    if (edit == edtQryCFH) {
        LoadPreparationList(1);
    } else if (edit == edtQryCFH_DF) {
        LoadCollectionList(1);
    } else if (edit == edtQryCFH_YF) {
        LoadCollectedList(2);
    }
    // Cleared only after loading, because the loaders read the text from the box themselves.
    edit->clear();
}

// Speaks a text through the external speech program, which takes it from a file.
void TfrmYF_BYDPY::SpeakText(const QString& text)
{
    TSpeechProgram speech = TSpeechProgram::FromHostSettings(u"MZPY"_s);
    // An earlier wait is given up before its files are deleted and written anew.
    speechWait_->Cancel();
    speech.DeleteFiles();
    // Without the file there is nothing to speak; the failure is logged and the user's work goes
    // on.
    if (!speech.WriteText(text)) {
        WriteLog(u"无法创建语音文件: "_s + speech.InputFilePath());
        return;
    }
    speechWait_->StartAndWait(speech, true, [](bool) {});
}

// Sends Enter to the box that has the focus. Setting key to 0 marks it as used, so it goes no
// further.
void TfrmYF_BYDPY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == edtLocXHCFH) {
            key = 0;
            edtLocXHCFHEnter();
            return;
        }
        for (QLineEdit* edit : {edtQryCFH, edtQryCFH_DF, edtQryCFH_YF})
            if (focus == edit) {
                key = 0;
                Search(edit);
                return;
            }
        // The focus may lie on the line edit inside a date picker, hence the ancestor test. Enter
        // keeps its normal meaning there.
        for (QDateEdit* date : {dtpDYRQ, dtpDYRQ_End, dtpFrom, dtpEnd})
            if (focus == date || (focus && date->isAncestorOf(focus))) {
                TBaseDLLForm::FormKeyDown(key, shift);
                return;
            }
        // Enter anywhere else, even on a button, does nothing but show a hint to use the number
        // boxes.
        key = 0;
        ShowTip(u"请在序号编辑框中输入"_s);
        return;
    }
    TBaseDLLForm::FormKeyDown(key, shift);
}
