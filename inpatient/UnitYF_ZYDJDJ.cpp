/*
 * Tracks herbal decoctions from receipt to delivery. On the first page a scanned or selected
 * record is passed through one step with its code, operator and options, then moves from the
 * waiting list on the left to the done list on the right. The second page filters the records,
 * ticks bags by scan and hands the chosen ones to TDecoctionDelivery for registration, labels and
 * reprints. The date bar serves both pages. While a list is reopened listsReloading_ holds back
 * its line grid, which is loaded once at the end. FormShow sets the defaults with signals blocked,
 * so nothing loads before they are complete.
 */
#include "UnitYF_ZYDJDJ.h"

#include "DataGrid.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYK_DYFS00.h"
#include "uChangedRows.h"
#include "uDLLDM.h"
#include "uDecoctionDelivery.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYDJDJ = RegisterForm<TfrmYF_ZYDJDJ>();

// One scanning operation: its name in the box, the code it writes, the code a record must have
// reached before it, and the words in front of its counter.
struct TOperation
{
    QString Name;
    QString Step;
    QString Before;
    QString Counter;
};

// The entries stand in the order of the operation box, whose index picks the entry. The first is
// the empty choice, and its "-1" is what CheckStepReady refuses. Each Before is the Step of the
// entry above it: the final check has code 7 and follows code 4.
const QList<TOperation> kOperations {{QString(), u"-1"_s, u"-1"_s, QString()},
    {u"接收扫描"_s, u"1"_s, u"0"_s, u"共接收"_s}, {u"浸泡扫描"_s, u"2"_s, u"1"_s, u"共浸泡"_s},
    {u"头煎扫描"_s, u"3"_s, u"2"_s, u"共头煎"_s}, {u"二煎扫描"_s, u"4"_s, u"3"_s, u"共二煎"_s},
    {u"复核扫描"_s, u"7"_s, u"4"_s, u"共复核"_s}};

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

template <class W> W* Named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& text = {})
{
    return Named(new QLineEdit(text, parent), name);
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption)
{
    return Named(new QCheckBox(caption, parent), name);
}

QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->addItems(items);
    return combo;
}

using TColumns = QList<std::tuple<QString, QString, int>>;

TcxGridDBTableView* Grid(QWidget* parent, const QString& name, Query* data, const TColumns& columns)
{
    auto* grid = new TcxGridDBTableView(parent, name);
    // The query need not be open yet. The columns are given by field name here and fill when a
    // list is loaded.
    grid->SetDataSet(data);
    grid->SetShowRowNumbers(true);
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(name + field, field, caption, width);
    return grid;
}

// The footer "合计:", the row count, and the sum of the doses where asked.
void Footer(TcxGridDBTableView* grid, bool doses)
{
    // Needs at least one column. The sum is set only when the grid has a ZYDJS0 column, so the
    // helper also suits grids without doses.
    grid->SetFooterVisible(true);
    grid->Column(0)->FooterKind = TFooterKind::Text;
    grid->Column(0)->FooterText = u"合计:"_s;
    if (grid->ColumnCount() > 1)
        grid->Column(1)->FooterKind = TFooterKind::Count;
    if (TGridColumn* column = grid->ColumnByField(u"ZYDJS0"_s); column && doses)
        column->FooterKind = TFooterKind::Sum;
}

// Written in red: a decoction fee refunded or asked back.
void RefundedRowsInRed(TcxGridDBTableView* grid)
{
    // The handler gets a record index and reads that row directly, so painting does not move the
    // current record. The field is looked up at each call because the query is reopened with
    // different statements.
    grid->OnGetCellColors = [grid](int record, TGridColumn*, QColor&, QColor& text) {
        Query* data = grid->DataSet();
        const int field = data ? data->FieldIndex(u"DJSFMC"_s) : -1;
        if (field < 0)
            return;
        const QString state = data->AsStringAt(record, field);
        if (state == u"已退"_s || state == u"申退"_s)
            text = Qt::red;
    };
}

// The fee's charge time in the date style of the other times of a row; a fee not charged shows nothing.
void FeeTimeInDateStyle(TDataGrid* grid)
{
    // Wraps a style handler set earlier instead of replacing it: whatever that one answers is
    // kept, and only an unanswered display text of KDJSJ0 is worked out here.
    auto previous = grid->OnGetContentStyle;
    grid->OnGetContentStyle = [grid, previous](int record, int column, int role) -> QVariant {
        const QVariant own = previous ? previous(record, column, role) : QVariant();
        const TGridColumn* c = grid->Column(column);
        Query* q = grid->DataSet();
        if (role != Qt::DisplayRole || own.isValid() || !c || !q
            || c->FieldName().compare(u"KDJSJ0"_s, Qt::CaseInsensitive) != 0)
            return own;
        const int field = q->FieldIndex(c->FieldName());
        if (field < 0)
            return own;
        // The far date 20991231 stands for "not yet". It becomes an empty text, which is still a
        // valid answer, so the cell stays blank instead of showing the raw value.
        const QString t = q->AsStringAt(record, field).trimmed();
        return t.startsWith(u"20991231"_s) ? QString() : DateDisplayText(t);
    };
}

// The banner of the record scanned last on a page: ward, name and bed, kind; named with the page's suffix.
QFrame* NewBanner(QWidget* page, const QString& suffix, QLabel*& ward, QLabel*& nameBed, QLabel*& kind)
{
    // The three labels are returned through the reference parameters, so one builder serves both
    // pages. The suffix keeps the object names apart.
    auto* banner = Named(new QFrame(page), u"RzSP_TSXX"_s + suffix);
    ward = Named(new QLabel(banner), u"lb_BQ"_s + suffix);
    nameBed = Named(new QLabel(banner), u"lb_XMCH"_s + suffix);
    kind = Named(new QLabel(banner), u"lb_PC"_s + suffix);
    auto* row = new QHBoxLayout(banner);
    for (QLabel* label : {ward, nameBed, kind})
        row->addWidget(label);
    return banner;
}

// Two widgets in a splitter, the first above or left of the second.
QSplitter* Split(Qt::Orientation orientation, QWidget* parent, QWidget* first, QWidget* second)
{
    auto* splitter = new QSplitter(orientation, parent);
    splitter->addWidget(first);
    splitter->addWidget(second);
    return splitter;
}

// A page: its bar, the banner and the check of the lines above the body, which takes the room left.
void LayOutPage(QWidget* page, QWidget* bar, QWidget* banner, QWidget* linesCheck, QWidget* body)
{
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(banner);
    layout->addWidget(linesCheck);
    layout->addWidget(body, 1);
}

// Both kinds of lines are shown with these columns, so the queries in OpenLines have to deliver
// the same field names. That is why the outpatient unit is renamed there.
const TColumns kLineColumns {{u"YPMC00"_s, u"药品名称"_s, 150}, {u"YPGG00"_s, u"药品规格"_s, 80},
    {u"YPZSL0"_s, u"数量"_s, 50}, {u"QLDW00"_s, u"单位"_s, 40}, {u"CSL000"_s, u"剂量"_s, 50},
    {u"JLDW00"_s, u"单位"_s, 40}, {u"YPYFMC"_s, u"用药方法"_s, 80}, {u"LSDJ00"_s, u"单价"_s, 60},
    {u"HJJE00"_s, u"金额"_s, 60}};

const TColumns kStepColumns {{u"MZZYMC"_s, u"类别"_s, 50}, {u"FYRQSJ"_s, u"摆药时间"_s, 120},
    {u"KDJSJ0"_s, u"扣代煎费时间"_s, 120}, {u"PFRXM0"_s, u"调剂人"_s, 60}, {u"BQMC00"_s, u"病区(科)"_s, 90},
    {u"CH0000"_s, u"床序"_s, 50}, {u"BRXM00"_s, u"病人姓名"_s, 70}, {u"CFLSH0"_s, u"处方号"_s, 100},
    {u"ZYDJS0"_s, u"剂数"_s, 40}, {u"YYRQ00"_s, u"开始服药日期"_s, 90}, {u"LYRQSJ"_s, u"交接时间"_s, 120},
    {u"LYCZY1"_s, u"交接人"_s, 60}, {u"JYCZY1"_s, u"煎药员"_s, 60}, {u"JPKSSJ"_s, u"浸泡时间"_s, 70},
    {u"JYKSSJ"_s, u"头煎时间"_s, 70}, {u"ECJYSJ"_s, u"二煎时间"_s, 70}, {u"SYRQSJ"_s, u"复核时间"_s, 120},
    {u"DJSFMC"_s, u"代煎收费名称"_s, 80}};

// The lines of a record: the order's request lines of its medication date, or the outpatient lines.
void OpenLines(Query* record, Query* lines)
{
    // Closed first, so that an empty list leaves no lines of the previous record on screen.
    lines->Close();
    if (!record->Active() || record->IsEmpty())
        return;
    const QString number = record->FieldByName(u"CFLSH0"_s).AsString();
    // For an inpatient record CFLSH0 holds the order's id, and one order has lines for several
    // days, so the medication date is needed as well. The amount is worked out in the query: 3 at
    // 1.255 is 3.765, shown as 3.77. An outpatient prescription is identified by its number alone.
    if (record->FieldByName(u"MZZYBZ"_s).AsString() == u"1"_s)
        ReopenQuery(lines,
            u"select a.*,round(a.LSDJ00*a.YPZSL0,2) as HJJE00 from YF_YZYPSQ a where a.YZID00=cast(:CFLSH0 as numeric) "
            "and a.YYRQ00=:YYRQ00"_sql,
            {{u"CFLSH0"_s, number}, {u"YYRQ00"_s, record->FieldByName(u"YYRQ00"_s).AsString()}});
    else
        ReopenQuery(lines, u"select a.*,a.CFDW00 as QLDW00 from YF_MZCFMX a where a.CFLSH0=:CFLSH0"_sql,
            {{u"CFLSH0"_s, number}});
}

// The lines of the list's record while the check shows them; closed else.
void OpenShownLines(const QCheckBox* shown, Query* record, Query* lines)
{
    // While the box is not ticked no query is run for the lines, which keeps moving through the
    // list quick.
    if (shown->isChecked())
        OpenLines(record, lines);
    else
        lines->Close();
}

// A lookup edit laid over a box while the user types a name into it; hidden until then.
TInputEditBDE* OverBox(QWidget* parent, const QString& name, const QString& table, const QStringList& fields,
    const QString& code, const QString& label, const Sql& filter)
{
    // The edit is in no layout and must have the same parent as its box, because BeginLookup
    // copies the box's geometry, which is relative to that parent.
    auto* edit = new TInputEditBDE(parent, name);
    SetLookupTable(edit, table, fields, code, label);
    edit->QueryOption.FilterStr = filter;
    edit->hide();
    return edit;
}

// Starts a lookup over its box with the character typed there.
void BeginLookup(TInputEditBDE* edit, QLineEdit* box, const QString& typed)
{
    ApplyLookupDefaults(edit);
    // A choice left from an earlier lookup is removed, since EndLookup would otherwise take it for
    // a new one.
    edit->ResultValues.clear();
    edit->setGeometry(box->geometry());
    edit->raise();
    // Shown before it gets the focus, as a hidden widget cannot take it.
    edit->show();
    // The key that opened the lookup was swallowed by the event filter, so its character is put in
    // here.
    edit->setText(typed);
    edit->setFocus();
}

// A lookup over its box finished: hidden and emptied, the focus back in the box. Its choice (more than three
// values), else none, as also when it was not open.
QStringList EndLookup(TInputEditBDE* edit, QLineEdit* box)
{
    // Hiding the edit makes it lose the focus, which can report the end of editing a second time.
    // That second call stops here.
    if (edit->isHidden())
        return {};
    // Copied before the edit is emptied; the caller works with the copy.
    const QStringList values = edit->ResultValues;
    edit->hide();
    edit->clear();
    edit->ResultValues.clear();
    box->setFocus();
    return values.size() > 3 ? values : QStringList();
}

bool StartsLookup(QEvent* event, QString& typed)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Enter, Backspace and the like either give no text or a control character, so they do not
    // open the lookup. A letter, a digit or a blank does.
    typed = static_cast<QKeyEvent*>(event)->text();
    return typed.size() == 1 && (typed.at(0).isLetterOrNumber() || typed.at(0) == u' ');
}

} // namespace

TfrmYF_ZYDJDJ::TfrmYF_ZYDJDJ(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setObjectName(u"frmYF_ZYDJDJ"_s);
    setWindowTitle(u"中药代煎登记"_s);
    resize(1200, 700);
    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    BuildConditionBar(pnlBaseFormContainer);
    auto* conditions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {cbbRQ, chkJSRQ, cxDate_KSRQ, cxDate_KSSJ})
        conditions->addWidget(w);
    conditions->addWidget(new QLabel(u"--"_s, pnlBaseFormContainer));
    for (QWidget* w : std::initializer_list<QWidget*> {
             cxDate_JSRQ, cxDate_JSSJ, chkYYRQ, cxDate_YYRQ, TBtnRefresh, cxCB_Sound, btnDJSYD})
        conditions->addWidget(w);
    conditions->addStretch();
    layout->addLayout(conditions);

    pcbq = Named(new QTabWidget(pnlBaseFormContainer), u"pcbq"_s);
    TS_ZYBQ = Named(new QWidget(pcbq), u"TS_ZYBQ"_s);
    TS_DJCX = Named(new QWidget(pcbq), u"TS_DJCX"_s);
    pcbq->addTab(TS_ZYBQ, u"代煎操作(&1)"_s);
    pcbq->addTab(TS_DJCX, u"代煎单查询(&2)"_s);
    BuildOperationPage();
    BuildQueryPage();
    layout->addWidget(pcbq, 1);
    BuildButtonBar(pnlBaseFormContainer);
    // The step and its prints on one line, the list's buttons on the next: on one line they made the page wider
    // than a 1024 screen leaves it.
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {
             cxBtYWCZ, cxBtSY, cxBtDJPrint, cxBtSYPrint, cxBtSYBDPrint, cxBtSYBQ, cxBtZDYBQ, cxTEd_ZDYBQ, btn_HZBQ})
        buttons->addWidget(w);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* listButtons = new QHBoxLayout;
    for (QWidget* w :
        std::initializer_list<QWidget*> {TBtnSave, btnSelectAll, btnFilter, btnRestore, TBtnExit, cxCB_YWSJ, RSPnlYWSJ})
        listButtons->addWidget(w);
    listButtons->addStretch();
    layout->addLayout(listButtons);

    // Changing the page only sets which buttons are enabled and the kind of date. The lists are
    // loaded by the refresh button or by a change of their filters.
    connect(pcbq, &QTabWidget::currentChanged, this, Guarded([this] { PageChanged(); }));
    connect(TBtnRefresh, &QPushButton::clicked, this, Guarded([this] { RefreshClick(); }));
    connect(btnDJSYD, &QPushButton::clicked, this, Guarded([this] { DeliverySheetClick(); }));
    connect(cxBtYWCZ, &QPushButton::clicked, this, Guarded([this] { StepButtonClick(); }));
    connect(cxBtSY, &QPushButton::clicked, this, Guarded([this] { OutpatientDeliveryClick(); }));
    connect(cxBtDJPrint, &QPushButton::clicked, this, Guarded([this] { RegisterReportClick(); }));
    connect(cxBtSYPrint, &QPushButton::clicked, this, Guarded([this] { InpatientDeliveryClick(); }));
    connect(cxBtSYBDPrint, &QPushButton::clicked, this, Guarded([this] { ReprintClick(); }));
    connect(cxBtSYBQ, &QPushButton::clicked, this, Guarded([this] { DeliveryLabelsClick(); }));
    connect(cxBtZDYBQ, &QPushButton::clicked, this, Guarded([this] { FreeLabelsClick(); }));
    connect(btn_HZBQ, &QPushButton::clicked, this, Guarded([this] { SummaryLabelsClick(); }));
    connect(TBtnSave, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(btnSelectAll, &QPushButton::clicked, this, Guarded([this] { SelectAllClick(); }));
    connect(btnFilter, &QPushButton::clicked, this, Guarded([this] { FilterClick(); }));
    connect(btnRestore, &QPushButton::clicked, this, Guarded([this] { RestoreClick(); }));
    connect(TBtnExit, &QPushButton::clicked, this, [this] { CloseForm(); });
    // StepOptions asks whether this panel is hidden, so the tick also decides whether the
    // durations are sent with a step.
    connect(cxCB_YWSJ, &QCheckBox::toggled, this, [this](bool on) { RSPnlYWSJ->setHidden(!on); });
}

TfrmYF_ZYDJDJ::~TfrmYF_ZYDJDJ() = default;

void TfrmYF_ZYDJDJ::BuildConditionBar(QWidget* parent)
{
    cxDate_KSRQ = Named(new QDateEdit(parent), u"cxDate_KSRQ"_s);
    cxDate_JSRQ = Named(new QDateEdit(parent), u"cxDate_JSRQ"_s);
    cxDate_YYRQ = Named(new QDateEdit(parent), u"cxDate_YYRQ"_s);
    for (QDateEdit* d : {cxDate_KSRQ, cxDate_JSRQ, cxDate_YYRQ})
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    // Both times start at 13:00, so with the dates set in FormShow the period runs from yesterday
    // 13:00 to today 13:00.
    cxDate_KSSJ = Named(new QTimeEdit(QTime(13, 0), parent), u"cxDate_KSSJ"_s);
    cxDate_JSSJ = Named(new QTimeEdit(QTime(13, 0), parent), u"cxDate_JSSJ"_s);
    for (QTimeEdit* t : {cxDate_KSSJ, cxDate_JSSJ})
        t->setDisplayFormat(u"HH:mm:ss"_s);
    // DateCondition, LoadWaitingList and ReportHead compare these captions as text. Changing one
    // here means changing it there, or another date field is used without any error.
    cbbRQ = Combo(parent, u"cbbRQ"_s, {u"摆药日期"_s, u"接收日期"_s, u"扣代煎日期"_s});
    chkJSRQ = Check(parent, u"chkJSRQ"_s, QString());
    chkYYRQ = Check(parent, u"chkYYRQ"_s, u"服药日期"_s);
    cxCB_Sound = Check(parent, u"cxCB_Sound"_s, u"声音"_s);
    TBtnRefresh = Button(parent, u"TBtnRefresh"_s, u"刷新(&R)"_s);
    btnDJSYD = Button(parent, u"btnDJSYD"_s, u"代煎送药单"_s);
}

void TfrmYF_ZYDJDJ::BuildOperationPage()
{
    // Two pairs of list and lines: QueryMXBQ with QueryDJMXYZ for the records waiting for the
    // step, QueryMXBQ1 with QueryMXYZ for those that have passed it.
    QueryMXBQ = Named(new Query({}, nullptr, this), u"QueryMXBQ"_s);
    QueryDJMXYZ = Named(new Query({}, nullptr, this), u"QueryDJMXYZ"_s);
    QueryMXBQ1 = Named(new Query({}, nullptr, this), u"QueryMXBQ1"_s);
    QueryMXYZ = Named(new Query({}, nullptr, this), u"QueryMXYZ"_s);
    cxGrid_ZYDJ = Grid(TS_ZYBQ, u"cxGrid_ZYDJ"_s, QueryMXBQ, kStepColumns);
    // Several rows may be selected, which is what RunBatchStep works through.
    cxGrid_ZYDJ->SetMultiSelect(true);
    Footer(cxGrid_ZYDJ, false);
    RefundedRowsInRed(cxGrid_ZYDJ);
    FeeTimeInDateStyle(cxGrid_ZYDJ);
    cxGrid_DJMXYZ = Grid(TS_ZYBQ, u"cxGrid_DJMXYZ"_s, QueryDJMXYZ, kLineColumns);
    cxCB_DJMXYZ = Check(TS_ZYBQ, u"cxCB_DJMXYZ"_s, u"显示处方"_s);
    cxGrid_ZYDJ1 = Grid(TS_ZYBQ, u"cxGrid_ZYDJ1"_s, QueryMXBQ1, kStepColumns);
    cxGrid_ZYDJ1->SetMultiSelect(true);
    Footer(cxGrid_ZYDJ1, true);
    RefundedRowsInRed(cxGrid_ZYDJ1);
    FeeTimeInDateStyle(cxGrid_ZYDJ1);
    cxGrid_MXYZ = Grid(TS_ZYBQ, u"cxGrid_MXYZ"_s, QueryMXYZ, kLineColumns);

    RzSP_TSXX = NewBanner(TS_ZYBQ, QString(), lb_BQ, lb_XMCH, lb_PC);

    RzSP_YWCZ = Named(new QFrame(TS_ZYBQ), u"RzSP_YWCZ"_s);
    SpeedButton1 = Named(new QToolButton(RzSP_YWCZ), u"SpeedButton1"_s);
    SpeedButton1->setText(u"条码(&Q)"_s);
    QStringList operations;
    // Filled from the table itself, so the index of the box and the index in kOperations cannot
    // drift apart.
    for (const TOperation& op : kOperations)
        operations << op.Name;
    cxCbb_CZLX00 = Combo(RzSP_YWCZ, u"cxCbb_CZLX00"_s, operations);
    cxCbb_MZZY = Combo(RzSP_YWCZ, u"cxCbb_MZZY"_s, {u"全部"_s, u"门诊"_s, u"住院"_s});
    cxTEd_CZYXM0 = Edit(RzSP_YWCZ, u"cxTEd_CZYXM0"_s);
    // The field list runs in groups of four: field, caption, width, and yes or no. The picked
    // values come back in field order, so StaffChosen finds the name at 0, the internal number at
    // 1 and the badge number at 2. Reordering the groups changes those positions.
    IptEdtSQYS = OverBox(RzSP_YWCZ, u"IptEdtSQYS"_s, u"BM_YGBM00"_s,
        {u"ZWXM00"_s, u"医师姓名"_s, u"80"_s, u"是"_s, u"YGBH00"_s, u"内部号"_s, u"0"_s, u"否"_s, u"XKH000"_s,
            u"胸卡号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s,
            u"60"_s, u"是"_s, u"BMBH00"_s, u"所在部门"_s, u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s, u"CZBZ00<>'2' and YGXZ00 like '%4%'"_sql);
    // The box hands typed characters to the lookup lying over it; see eventFilter.
    cxTEd_CZYXM0->installEventFilter(this);
    connect(IptEdtSQYS, &QLineEdit::editingFinished, this, Guarded([this] { StaffChosen(); }));
    edtLocTXM = Edit(RzSP_YWCZ, u"edtLocTXM"_s);
    cxLb_CZLX = Named(new QLabel(RzSP_YWCZ), u"cxLb_CZLX"_s);
    cxLb_ZDS = Named(new QLabel(u"0"_s, RzSP_YWCZ), u"cxLb_ZDS"_s);
    cxCB_TQFZSL = Check(RzSP_YWCZ, u"cxCB_TQFZSL"_s, u"前"_s);
    cxTEd_TQFZSL = Edit(RzSP_YWCZ, u"cxTEd_TQFZSL"_s);
    cxTEd_TQFZSL->setToolTip(u"提前分钟数"_s);
    cxTEd_TQFZSL->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[A-Za-z0-9 ]*"_s), cxTEd_TQFZSL));
    cxCbb_SBTM = Combo(RzSP_YWCZ, u"cxCbb_SBTM"_s, {});
    cxCbb_SBTM->setEditable(true);
    auto* scanBar = new QHBoxLayout(RzSP_YWCZ);
    for (QWidget* w : std::initializer_list<QWidget*> {
             SpeedButton1, cxCbb_CZLX00, cxCbb_MZZY, cxTEd_CZYXM0, edtLocTXM, cxLb_CZLX, cxLb_ZDS})
        scanBar->addWidget(w);
    scanBar->addWidget(new QLabel(u"张"_s, RzSP_YWCZ));
    for (QWidget* w : std::initializer_list<QWidget*> {cxCB_TQFZSL, cxTEd_TQFZSL, cxCbb_SBTM})
        scanBar->addWidget(w);

    QSplitter* waiting = Split(Qt::Vertical, TS_ZYBQ, cxGrid_ZYDJ, cxGrid_DJMXYZ);
    QSplitter* done = Split(Qt::Vertical, TS_ZYBQ, cxGrid_ZYDJ1, cxGrid_MXYZ);
    QSplitter* lists = Split(Qt::Horizontal, TS_ZYBQ, waiting, done);
    LayOutPage(TS_ZYBQ, RzSP_YWCZ, RzSP_TSXX, cxCB_DJMXYZ, lists);

    ConnectScanBar(SpeedButton1, edtLocTXM, &TfrmYF_ZYDJDJ::ScanBarcode);
    // Connected after the boxes were filled. Adding the first item changes the index of a combo
    // box, which would otherwise start a load while the form is still being built.
    connect(cxCbb_CZLX00, &QComboBox::currentIndexChanged, this, Guarded([this] { OperationChanged(); }));
    connect(cxCbb_MZZY, &QComboBox::currentIndexChanged, this, Guarded([this] { ReloadStepLists(); }));
    LinesFollow(cxCB_DJMXYZ, cxGrid_DJMXYZ, QueryMXBQ, &TfrmYF_ZYDJDJ::LoadWaitingListLines);
    // These lines have no box to switch them off and follow the done list directly. During a
    // reload they wait, because LoadDoneList loads them itself at the end.
    connect(QueryMXBQ1, &Query::CurrentChanged, this, Guarded([this] {
        if (!listsReloading_)
            LoadDoneListLines();
    }));
    // Filtering and restoring act on the grid clicked last, remembered here.
    for (TDataGrid* grid : {static_cast<TDataGrid*>(cxGrid_ZYDJ), static_cast<TDataGrid*>(cxGrid_ZYDJ1)})
        connect(grid, &TDataGrid::clicked, this, [this, grid] { lastGrid_ = grid; });
}

void TfrmYF_ZYDJDJ::BuildQueryPage()
{
    QueryMXBQ1_CX = Named(new Query({}, nullptr, this), u"QueryMXBQ1_CX"_s);
    QueryMXYP_CX = Named(new Query({}, nullptr, this), u"QueryMXYP_CX"_s);
    // Ticks, reasons and full-delivery marks are kept in the list until SaveClick writes them; a
    // reload discards what was not saved.
    QueryMXBQ1_CX->SetCachedUpdates(true);

    RzSizePanel7 = Named(new QFrame(TS_DJCX), u"RzSizePanel7"_s);
    cxCbb_MZZYBZ = Combo(RzSizePanel7, u"cxCbb_MZZYBZ"_s, {u"门诊"_s, u"住院"_s});
    cxTEd_BQMC00 = Edit(RzSizePanel7, u"cxTEd_BQMC00"_s);
    cxTEd_BQMC00->setToolTip(u"病区操作"_s);
    // WardChosen reads the picked values by position as well: the name at 0 and the internal
    // number at 1.
    IptEdtSQKS = OverBox(RzSizePanel7, u"IptEdtSQKS"_s, u"BM_BMBM00"_s,
        {u"BMMC00"_s, u"部门名称"_s, u"100"_s, u"是"_s, u"BMBH00"_s, u"内部号"_s, u"0"_s, u"否"_s, u"BH0000"_s,
            u"部门编号"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"WBSM00"_s, u"五笔首码"_s,
            u"60"_s, u"是"_s},
        u"BH0000"_s, u"BMMC00"_s, u"BMXZ00 in ('9','h')  and CZBZ00<>'2' and FLAG00='1'"_sql);
    cxTEd_BQMC00->installEventFilter(this);
    connect(IptEdtSQKS, &QLineEdit::editingFinished, this, Guarded([this] { WardChosen(); }));
    cxCbb_SFYS00 = Combo(RzSizePanel7, u"cxCbb_SFYS00"_s, {u"全部"_s, u"未送"_s, u"已送"_s});
    chk_wdybq = Check(RzSizePanel7, u"chk_wdybq"_s, u"未打印"_s);
    chk_ydybq = Check(RzSizePanel7, u"chk_ydybq"_s, u"已打印"_s);
    chk_wsydj = Check(RzSizePanel7, u"chk_wsydj"_s, u"未登记"_s);
    chk_ysydj = Check(RzSizePanel7, u"chk_ysydj"_s, u"已登记"_s);
    SpeedButton3 = Named(new QToolButton(RzSizePanel7), u"SpeedButton3"_s);
    SpeedButton3->setText(u"条码(&C)"_s);
    edtLocTXM_CX = Edit(RzSizePanel7, u"edtLocTXM_CX"_s);
    cxLb_CZLX_CX = Named(new QLabel(u"共核对"_s, RzSizePanel7), u"cxLb_CZLX_CX"_s);
    cxLb_ZDS_CX = Named(new QLabel(u"0"_s, RzSizePanel7), u"cxLb_ZDS_CX"_s);
    auto* bar = new QHBoxLayout(RzSizePanel7);
    for (QWidget* w : std::initializer_list<QWidget*> {cxCbb_MZZYBZ, cxTEd_BQMC00, cxCbb_SFYS00})
        bar->addWidget(w);
    bar->addWidget(new QLabel(u"标签:"_s, RzSizePanel7));
    bar->addWidget(chk_wdybq);
    bar->addWidget(chk_ydybq);
    bar->addWidget(new QLabel(u"送药登记:"_s, RzSizePanel7));
    for (QWidget* w :
        std::initializer_list<QWidget*> {chk_wsydj, chk_ysydj, SpeedButton3, edtLocTXM_CX, cxLb_CZLX_CX, cxLb_ZDS_CX})
        bar->addWidget(w);
    bar->addWidget(new QLabel(u"袋"_s, RzSizePanel7));
    bar->addStretch();

    RzSP_TSXX_CX = NewBanner(TS_DJCX, u"_CX"_s, lb_BQ_CX, lb_XMCH_CX, lb_PC_CX);

    cxGrid_ZYDJ1_CX = Grid(TS_DJCX, u"cxGrid_ZYDJ1_CX"_s, QueryMXBQ1_CX,
        {{u"SFXZ00"_s, u"选"_s, 30}, {u"SYBZ00"_s, u"送药"_s, 40}, {u"MZZYMC"_s, u"类别"_s, 50},
            {u"FYRQSJ"_s, u"摆药时间"_s, 120}, {u"KDJSJ0"_s, u"扣代煎费时间"_s, 120}, {u"LYRQSJ"_s, u"交接时间"_s, 120},
            {u"BQMC00"_s, u"病区(科)"_s, 90}, {u"CH0000"_s, u"床号"_s, 50}, {u"BRXM00"_s, u"病人姓名"_s, 70},
            {u"FYDLXH"_s, u"流水号"_s, 50}, {u"CFLSH0"_s, u"处方号"_s, 100}, {u"ZYDJS0"_s, u"剂数"_s, 40},
            {u"ZYSFJJ"_s, u"急诊"_s, 40}, {u"BZ0000"_s, u"不送原因"_s, 120}, {u"YPYFMC"_s, u"用法名称"_s, 80},
            {u"YYRQ00"_s, u"开始服药日期"_s, 90}, {u"SFQS00"_s, u"全送"_s, 40}, {u"CYDYMC"_s, u"出院带药"_s, 60},
            {u"LYCZY1"_s, u"交接人"_s, 60}, {u"JYCZY1"_s, u"煎药员"_s, 60}, {u"JPRQSJ"_s, u"浸泡时间"_s, 120},
            {u"JYRQSJ"_s, u"头煎时间"_s, 120}, {u"EJRQSJ"_s, u"二煎时间"_s, 120}, {u"JSRQSJ"_s, u"结束时间"_s, 120},
            {u"SYRQSJ"_s, u"复核时间"_s, 120}, {u"QCQQBZ"_s, u"迁移备注"_s, 80}, {u"ID0000"_s, u"病区拆分ID"_s, 70},
            {u"SYDJID"_s, u"送药汇总码"_s, 80}, {u"SYDJSJ"_s, u"送药登记时间"_s, 120},
            {u"SYDJR0"_s, u"送药登记人"_s, 70}, {u"SYJSSJ"_s, u"送药接收时间"_s, 120},
            {u"SYJSR0"_s, u"送药接收人"_s, 70}});
    cxGrid_ZYDJ1_CX->SetMultiSelect(true);
    FeeTimeInDateStyle(cxGrid_ZYDJ1_CX);
    cxGrid_ZYDJ1_CX->SetEditable(true);
    Footer(cxGrid_ZYDJ1_CX, true);
    // The user can type in the reason and the full-delivery mark alone. The tick in the first
    // column is written by QueryScanBarcode through the query.
    for (TGridColumn* column : cxGrid_ZYDJ1_CX->Columns())
        column->ReadOnly = column->FieldName() != u"BZ0000"_s && column->FieldName() != u"SFQS00"_s;
    // The pairs are the values for ticked and unticked. The list's statements deliver 'N' as
    // SFXZ00, so every row starts unticked.
    cxGrid_ZYDJ1_CX->ColumnByField(u"SFXZ00"_s)->SetCheckBox(u"Y"_s, u"N"_s);
    cxGrid_ZYDJ1_CX->ColumnByField(u"SFQS00"_s)->SetCheckBox(u"1"_s, u"0"_s);
    cxGrid_ZYDJ1_CX->OnGetCellColors = [this](int record, TGridColumn*, QColor& background, QColor& text) {
        Query* list = QueryMXBQ1_CX;
        if (list->FieldIndex(u"CYDYMC"_s) >= 0 && list->AsStringAt(record, list->FieldIndex(u"CYDYMC"_s)) == u"是"_s)
            text = Qt::red;
        // The mark comes in two forms: the outpatient statement works out 'Y' or 'N', the
        // inpatient view is tested for '1'. Either kind of "sent" colours the row.
        const int sent = list->FieldIndex(u"SYBZ00"_s);
        if (sent >= 0 && (list->AsStringAt(record, sent) == u"Y"_s || list->AsStringAt(record, sent) == u"1"_s))
            background = QColor(0xC0, 0xDC, 0xC0); // money green
    };
    cxCB_MXYZ = Check(TS_DJCX, u"cxCB_MXYZ"_s, u"显示处方"_s);
    cxGrid_MXYP_CX = Grid(TS_DJCX, u"cxGrid_MXYP_CX"_s, QueryMXYP_CX, kLineColumns);

    LayOutPage(
        TS_DJCX, RzSizePanel7, RzSP_TSXX_CX, cxCB_MXYZ, Split(Qt::Vertical, TS_DJCX, cxGrid_ZYDJ1_CX, cxGrid_MXYP_CX));

    ConnectScanBar(SpeedButton3, edtLocTXM_CX, &TfrmYF_ZYDJDJ::QueryScanBarcode);
    connect(cxCbb_MZZYBZ, &QComboBox::currentIndexChanged, this, Guarded([this] { QueryKindChanged(); }));
    connect(cxCbb_SFYS00, &QComboBox::currentIndexChanged, this, Guarded([this] { QueryKindChanged(); }));
    auto labelFilter = [this] {
        // Both boxes ticked or both empty means no condition, "0". Only "not printed" gives "1",
        // only "printed" gives "2".
        labelFilter_ = chk_wdybq->isChecked() == chk_ydybq->isChecked() ? u"0"_s
            : chk_wdybq->isChecked()                                    ? u"1"_s
                                                                        : u"2"_s;
        RefreshClick();
    };
    connect(chk_wdybq, &QCheckBox::clicked, this, Guarded(labelFilter));
    connect(chk_ydybq, &QCheckBox::clicked, this, Guarded(labelFilter));
    // Exactly one of the two registration boxes is ticked.
    auto registrationFilter = [this](QCheckBox* clicked, QCheckBox* other, const QString& state) {
        // Clicking the box that is already ticked has just unticked it, so it is set again here.
        // Signals of both boxes stay blocked while they are put right.
        const QSignalBlocker a(clicked), b(other);
        clicked->setChecked(true);
        other->setChecked(false);
        registrationFilter_ = state;
        RefreshClick();
    };
    connect(
        chk_wsydj, &QCheckBox::clicked, this, Guarded([=, this] { registrationFilter(chk_wsydj, chk_ysydj, u"1"_s); }));
    connect(
        chk_ysydj, &QCheckBox::clicked, this, Guarded([=, this] { registrationFilter(chk_ysydj, chk_wsydj, u"2"_s); }));
    LinesFollow(cxCB_MXYZ, cxGrid_MXYP_CX, QueryMXBQ1_CX, &TfrmYF_ZYDJDJ::LoadQueryListLines);
    connect(cxGrid_ZYDJ1_CX, &TDataGrid::clicked, this, [this] { lastGrid_ = cxGrid_ZYDJ1_CX; });
}

void TfrmYF_ZYDJDJ::ConnectScanBar(QToolButton* button, QLineEdit* edit, void (TfrmYF_ZYDJDJ::*scan)())
{
    // The button reads nothing; it puts the cursor in the barcode box with its text selected, so
    // the next scan replaces it. A scan counts as complete when Enter arrives.
    connect(button, &QToolButton::clicked, edit, [edit] {
        edit->setFocus();
        edit->selectAll();
    });
    connect(edit, &QLineEdit::returnPressed, this, Guarded([this, scan] { (this->*scan)(); }));
}

void TfrmYF_ZYDJDJ::LinesFollow(QCheckBox* shown, TDataGrid* lines, Query* list, void (TfrmYF_ZYDJDJ::*load)())
{
    // Two things load the lines: switching the box, and moving to another record of the list. The
    // second is skipped while a list is being reopened, when the current record may change several
    // times.
    connect(shown, &QCheckBox::toggled, this, Guarded([this, lines, load](bool on) {
        lines->setVisible(on);
        (this->*load)();
    }));
    connect(list, &Query::CurrentChanged, this, Guarded([this, load] {
        if (!listsReloading_)
            (this->*load)();
    }));
}

void TfrmYF_ZYDJDJ::BuildButtonBar(QWidget* parent)
{
    // The caption is a placeholder; ResetStepCounter puts the name of the chosen operation in
    // front of it.
    cxBtYWCZ = Button(parent, u"cxBtYWCZ"_s, u"(&S)"_s);
    cxBtSY = Button(parent, u"cxBtSY"_s, u"门诊送药登记(&M)"_s);
    cxBtDJPrint = Button(parent, u"cxBtDJPrint"_s, u"煎药表(&P)"_s);
    cxBtSYPrint = Button(parent, u"cxBtSYPrint"_s, u"住院送药登记(&V)"_s);
    cxBtSYBDPrint = Button(parent, u"cxBtSYBDPrint"_s, u"送药登记补打(&B)"_s);
    cxBtSYBQ = Button(parent, u"cxBtSYBQ"_s, u"送药标签"_s);
    cxBtZDYBQ = Button(parent, u"cxBtZDYBQ"_s, u"标签(&E)"_s);
    cxTEd_ZDYBQ = Edit(parent, u"cxTEd_ZDYBQ"_s, u"3"_s);
    cxTEd_ZDYBQ->setToolTip(u"自定义标签打印个数"_s);
    btn_HZBQ = Button(parent, u"btn_HZBQ"_s, u"汇总标签(&H)"_s);
    TBtnSave = Button(parent, u"TBtnSave"_s, u"保存"_s);
    btnSelectAll = Button(parent, u"btnSelectAll"_s, u"全选(&A)"_s);
    btnFilter = Button(parent, u"btnFilter"_s, u"过滤(&F)"_s);
    btnRestore = Button(parent, u"btnRestore"_s, u"还原(&Z)"_s);
    TBtnExit = Button(parent, u"TBtnExit"_s, u"退出(&X)"_s);
    cxCB_YWSJ = Check(parent, u"cxCB_YWSJ"_s, u"自动"_s);
    RSPnlYWSJ = Named(new QFrame(parent), u"RSPnlYWSJ"_s);
    auto* durations = new QHBoxLayout(RSPnlYWSJ);
    // Adds a caption and its edit side by side and stores the edit in the member passed in. All
    // start at "0".
    auto duration = [&](QLineEdit*& box, const QString& name, const QString& caption) {
        durations->addWidget(new QLabel(caption, RSPnlYWSJ));
        box = Edit(RSPnlYWSJ, name, u"0"_s);
        durations->addWidget(box);
    };
    duration(cxTEd_JP, u"cxTEd_JP"_s, u"浸泡"_s);
    duration(cxTEd_TJ, u"cxTEd_TJ"_s, u"头煎"_s);
    duration(cxTEd_EJ, u"cxTEd_EJ"_s, u"4剂"_s);
    duration(cxTEd_EJ1, u"cxTEd_EJ1"_s, u"7剂"_s);
    duration(cxTEd_EJ2, u"cxTEd_EJ2"_s, u">7"_s);
}

bool TfrmYF_ZYDJDJ::eventFilter(QObject* watched, QEvent* event)
{
    QString typed;
    // Returning true swallows the key, so the box keeps its old name until a new person is picked.
    // Leaving the lookup without a choice therefore changes nothing.
    if (watched == cxTEd_CZYXM0 && StartsLookup(event, typed)) {
        BeginLookup(IptEdtSQYS, cxTEd_CZYXM0, typed);
        return true;
    }
    // Enter goes on to the barcode, never out of the scan bar.
    if (watched == cxTEd_CZYXM0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtLocTXM->setFocus();
            return true;
        }
    }
    if (watched == cxTEd_BQMC00 && StartsLookup(event, typed)) {
        BeginLookup(IptEdtSQKS, cxTEd_BQMC00, typed);
        return true;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

void TfrmYF_ZYDJDJ::StaffChosen()
{
    const QStringList values = EndLookup(IptEdtSQYS, cxTEd_CZYXM0);
    if (values.isEmpty())
        return;
    // The box shows name and badge number with a bar between them; ShowStepFailure takes the part
    // after the bar. The internal number, which the steps are recorded under, is kept separately.
    cxTEd_CZYXM0->setText(values.value(0) + u'|' + values.value(2));
    stepOperator_ = values.value(1).toLongLong();
    // The counter belongs to one person and one operation, so it starts again at 0.
    ResetStepCounter();
}

void TfrmYF_ZYDJDJ::WardChosen()
{
    const QStringList values = EndLookup(IptEdtSQKS, cxTEd_BQMC00);
    if (values.isEmpty())
        return;
    cxTEd_BQMC00->setText(values.value(0));
    // Picking the same ward again keeps the count of bags scanned so far. Another ward starts a
    // new check.
    if (values.value(1) != chosenWard_) {
        ResetQueryScan();
        chosenWard_ = values.value(1);
    }
    LoadQueryList();
}

QWidget* TfrmYF_ZYDJDJ::InitialFocusControl()
{
    // The cursor starts in the barcode box, so scanning can begin without a click.
    return edtLocTXM;
}

void TfrmYF_ZYDJDJ::FormShow()
{
    const QDate today = QDate::currentDate();
    cxDate_KSRQ->setDate(today.addDays(-1));
    cxDate_JSRQ->setDate(today);
    cxDate_YYRQ->setDate(today);
    cbbRQ->setCurrentText(u"扣代煎日期"_s);
    chkJSRQ->setChecked(true);
    chkYYRQ->setChecked(false);
    cxCB_Sound->setChecked(true);
    cxCB_TQFZSL->setChecked(true);
    {
        // Changing the operation or the kind would load lists at once, with dates and filters only
        // half set. The blockers end with this block.
        const QSignalBlocker page(pcbq), operation(cxCbb_CZLX00), kind(cxCbb_MZZYBZ);
        pcbq->setCurrentWidget(TS_ZYBQ);
        cxCbb_CZLX00->setCurrentText(u"接收扫描"_s);
        cxCbb_MZZYBZ->setCurrentText(u"住院"_s);
    }
    cxTEd_CZYXM0->setText(CurOperatorName + u'|' + CurOperatorCode);
    stepOperator_ = CurOperatorNo;
    labelFilter_ = u"0"_s;
    registrationFilter_ = u"1"_s;
    // Ticking by program sends no clicked signal, so registrationFilter_ has to be set by hand to
    // match the box.
    chk_wsydj->setChecked(true);
    ResetStepCounter();
    ResetQueryScan();
    cxGrid_DJMXYZ->setVisible(false);
    cxGrid_MXYP_CX->setVisible(false);
    cxCB_DJMXYZ->setChecked(false);
    RzSP_TSXX->setVisible(false);
    cxGrid_ZYDJ1_CX->ColumnByField(u"SYDJID"_s)->SetVisible(true);

    // "Y,<soaking>,<first>,<second up to 4>,<up to 7>,<more>": the durations are sent while "自动" is ticked.
    const QString durations = GetSysParam(u"YF_ZYDJYWJGSJ"_s, u"N"_s);
    // For "Y,30,40,20,30,40" the first item is "Y" and the panel is shown. The default "N" has no
    // comma and hides it.
    const bool shown = GetDelimitedItem(durations, u","_s, 1, durations).trimmed() == u"Y"_s;
    RSPnlYWSJ->setHidden(!shown);
    cxCB_YWSJ->setHidden(!shown);
    {
        const QSignalBlocker automatic(cxCB_YWSJ);
        cxCB_YWSJ->setChecked(shown);
    }
    const QList<QLineEdit*> boxes {cxTEd_JP, cxTEd_TJ, cxTEd_EJ, cxTEd_EJ1, cxTEd_EJ2};
    // The boxes follow the order of the setting, whose first item is the switch: box 0 takes item
    // 2, box 4 takes item 6. Without the switch they hold "0".
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(shown ? GetDelimitedItem(durations, u","_s, i + 2, QString()).trimmed() : u"0"_s);
    PageChanged();
}

QString TfrmYF_ZYDJDJ::GetStepCode(int offset) const
{
    // Offset 0 gives the code the operation writes, any other offset the code it requires: the
    // final check gives "7" and "4". With nothing selected the index is -1 and is raised to the
    // empty entry, so the answer is "-1".
    const int index = std::clamp(cxCbb_CZLX00->currentIndex(), 0, int(kOperations.size()) - 1);
    return offset == 0 ? kOperations[index].Step : kOperations[index].Before;
}

void TfrmYF_ZYDJDJ::ResetStepCounter()
{
    cxLb_ZDS->setText(u"0"_s);
    edtLocTXM->clear();
    const int index = std::clamp(cxCbb_CZLX00->currentIndex(), 0, int(kOperations.size()) - 1);
    cxLb_CZLX->setText(kOperations[index].Counter);
    // The first two characters of the name become the caption: receipt gives "接收(&S)".
    cxBtYWCZ->setText(kOperations[index].Name.left(2) + u"(&S)"_s);
}

void TfrmYF_ZYDJDJ::OperationChanged()
{
    ResetStepCounter();
    ReloadStepLists();
}

void TfrmYF_ZYDJDJ::DateParams(QVariantMap& params) const
{
    QDate first = cxDate_KSRQ->date(), last = cxDate_JSRQ->date();
    // Dates entered the wrong way round are exchanged, since a range with its bounds reversed
    // would find nothing.
    if (last < first)
        std::swap(first, last);
    params.insert(u"KDRQ01"_s, first.toString(u"yyyyMMdd"_s));
    params.insert(u"KDRQ02"_s, last.toString(u"yyyyMMdd"_s));
    params.insert(u"KDSJ01"_s, cxDate_KSSJ->time().toString(u"HH:mm:ss"_s));
    params.insert(u"KDSJ02"_s, cxDate_JSSJ->time().toString(u"HH:mm:ss"_s));
}

Sql TfrmYF_ZYDJDJ::DateCondition(QVariantMap& params) const
{
    DateParams(params);
    const QString kind = cbbRQ->currentText();
    const Sql range = u" between :KDRQ01 and :KDRQ02  and "_sql;
    // Date and time are stored apart, so they are joined for the comparison. With eight digits for
    // the day and HH:mm:ss behind them, text order is time order. The plain range on the date
    // stands in front and the joined stamp narrows it to the hours.
    const Sql stamp = u" between cast(:KDRQ01 as varchar2) || cast(:KDSJ01 as varchar2) and "
                      "cast(:KDRQ02 as varchar2) || cast(:KDSJ02 as varchar2) "_sql;
    if (kind == u"接收日期"_s)
        return u" and a.LYRQ00"_sql + range + u"a.LYRQ00||a.LYSJ00"_sql + stamp;
    if (kind == u"摆药日期"_s)
        return u" and a.FYRQ00"_sql + range + u"a.FYRQ00||a.FYSJ00"_sql + stamp;
    // Any other caption, which here is the fee date, ends up at this condition.
    return u" and a.KDJFRQ"_sql + range + u"a.KDJFRQ||a.KDJFSJ"_sql + stamp;
}

Sql TfrmYF_ZYDJDJ::DayConditions(QVariantMap& params) const
{
    // Parameters are added together with the condition that uses them, so a box that is not ticked
    // leaves neither behind.
    Sql conditions = chkJSRQ->isChecked() ? DateCondition(params) : Sql();
    if (chkYYRQ->isChecked()) {
        conditions += u" and a.YYRQ00 = :YYRQ00 "_sql;
        params.insert(u"YYRQ00"_s, cxDate_YYRQ->date().toString(u"yyyyMMdd"_s));
    }
    return conditions;
}

Sql TfrmYF_ZYDJDJ::KindCondition() const
{
    // The box compares by caption. "全部" matches neither and adds no condition.
    if (cxCbb_MZZY->currentText() == u"门诊"_s)
        return u" and a.MZZYBZ = '0' "_sql;
    if (cxCbb_MZZY->currentText() == u"住院"_s)
        return u" and a.MZZYBZ = '1' "_sql;
    return {};
}

void TfrmYF_ZYDJDJ::LoadWaitingList()
{
    // The lines follow once the list stands; its grid still hears the list reopened.
    const QScopedValueRollback<bool> quiet(listsReloading_, true);
    // The list is chosen by the step before the selected one: what has finished soaking is what
    // waits for the first decoction.
    const QString before = GetStepCode(-1);
    QVariantMap params;
    Sql sql;
    // Before receipt no decoction record is read; the candidates come from VW_YF_DDJZYDJCF and are
    // limited to this pharmacy. This branch sets its own dates and does not look at the two date
    // boxes.
    if (before == u"0"_s) {
        // Receipt: dispensed from the day before the first date, the fee charged within the two stamps.
        DateParams(params);
        // The chosen first day is kept under another name before KDRQ01 is moved back a day. With
        // day D chosen, dispensing counts from D-1, while the exact stamp still starts on D. A
        // prescription dispensed the evening before and charged on D is thus found.
        params.insert(u"KDJFRQ"_s, params.value(u"KDRQ01"_s));
        params.insert(u"KDRQ01"_s,
            QDate::fromString(params.value(u"KDRQ01"_s).toString(), u"yyyyMMdd"_s).addDays(-1).toString(u"yyyyMMdd"_s));
        params.insert(u"YFBMBH"_s, PharmacyDeptNo);
        sql = u"select a.* from VW_YF_DDJZYDJCF a where 1=1 and a.YFBMBH+0=:YFBMBH "_sql;
        if (cbbRQ->currentText() == u"扣代煎日期"_s)
            sql += u" and a.FYRQ00 between :KDRQ01 and :KDRQ02  and a.KDJFRQ||a.KDJFSJ between "
                   "cast(:KDJFRQ as varchar2) || cast(:KDSJ01 as varchar2) and "
                   "cast(:KDRQ02 as varchar2) || cast(:KDSJ02 as varchar2) "_sql;
        else
            sql += u" and a.FYRQ00 between :KDRQ01 and :KDRQ02  and a.FYRQ00||a.FYSJ00 between "
                   "cast(:KDJFRQ as varchar2) || cast(:KDSJ01 as varchar2) and "
                   "cast(:KDRQ02 as varchar2) || cast(:KDSJ02 as varchar2) "_sql;
        sql += KindCondition();
    } else {
        // For outpatient rows the queue number FYDLXH is delivered as the bed, since they have
        // none.
        sql = u"select decode(a.MZZYBZ,'0',cast(a.FYDLXH as varchar2),a.CH0000) as CH0000,a.* from VW_YF_JYXXB0 a "
              "where 1=1 "_sql;
        sql += DayConditions(params);
        // Each step is read from its date: empty or 20991231 means not done. A record waits when
        // the date of the earlier step is set and that of its own step is not. For soaking it is
        // enough that neither soaking nor the final check has taken place.
        if (before == u"1"_s)
            sql += u" and nvl(a.JPKSRQ,'20991231')='20991231'  and nvl(SYRQ00,'20991231')='20991231' "_sql;
        else if (before == u"2"_s)
            sql += u" and nvl(a.JPKSRQ,'20991231')<>'20991231' and nvl(a.JYRQ00,'20991231')='20991231' "_sql;
        else if (before == u"3"_s)
            sql += u" and nvl(a.JYRQ00,'20991231')<>'20991231' and nvl(a.ECJYRQ,'20991231')='20991231'"_sql;
        else if (before == u"4"_s)
            sql += u" and nvl(a.ECJYRQ,'20991231')<>'20991231' and nvl(a.SYRQ00,'20991231')='20991231' "_sql;
        sql += KindCondition() + u" order by a.MZZYBZ,a.MZFYXH,a.BQBMBH,a.CH0000 "_sql;
    }
    // A filter or selection from the old list must not act on the new rows: a batch step runs over
    // whatever is selected.
    ClearCxTableFilter(cxGrid_ZYDJ);
    cxGrid_ZYDJ->clearSelection();
    ReopenQuery(QueryMXBQ, sql, params);
    // Called directly because the change of record was ignored while the flag was set.
    LoadWaitingListLines();
}

void TfrmYF_ZYDJDJ::LoadDoneList()
{
    // The lines follow once the list stands; its grid still hears the list reopened.
    const QScopedValueRollback<bool> quiet(listsReloading_, true);
    const QString step = GetStepCode(0);
    QVariantMap params;
    // Unlike the waiting list, this one asks for the date of the selected step itself. Receipt
    // needs no such date, because a record in this view has been received.
    Sql sql = u"select a.* from VW_YF_JYXXB0 a where 1=1 "_sql;
    sql += DayConditions(params);
    if (step == u"2"_s)
        sql += u" and nvl(a.JPKSRQ,'20991231')<>'20991231' "_sql;
    else if (step == u"3"_s)
        sql += u" and nvl(a.JYRQ00,'20991231')<>'20991231' "_sql;
    else if (step == u"4"_s)
        sql += u" and nvl(a.ECJYRQ,'20991231')<>'20991231' "_sql;
    else if (step == u"7"_s)
        sql += u" and nvl(a.SYRQ00,'20991231')<>'20991231' "_sql;
    // Records with the final check behind them are left out of the earlier steps' lists. Only the
    // final check's own list shows them.
    if (step != u"7"_s)
        sql += u" and nvl(a.SYRQ00,'20991231')='20991231' "_sql;
    sql += KindCondition() + u" order by a.JYDH00 desc "_sql;
    ReopenQuery(QueryMXBQ1, sql, params);
    LoadDoneListLines();
}

void TfrmYF_ZYDJDJ::ReloadStepLists()
{
    LoadWaitingList();
    LoadDoneList();
}

void TfrmYF_ZYDJDJ::LoadWaitingListLines()
{
    OpenShownLines(cxCB_DJMXYZ, QueryMXBQ, QueryDJMXYZ);
}

void TfrmYF_ZYDJDJ::LoadDoneListLines()
{
    OpenLines(QueryMXBQ1, QueryMXYZ);
}

void TfrmYF_ZYDJDJ::LoadQueryListLines()
{
    OpenShownLines(cxCB_MXYZ, QueryMXBQ1_CX, QueryMXYP_CX);
}

TDecoctionStepOptions TfrmYF_ZYDJDJ::StepOptions() const
{
    TDecoctionStepOptions options;
    // An empty number of minutes counts as not given, even when the box is ticked.
    if (cxCB_TQFZSL->isChecked() && !cxTEd_TQFZSL->text().trimmed().isEmpty())
        options.MinutesInAdvance = cxTEd_TQFZSL->text();
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while a
    // parent is not on screen, and the durations would be lost.
    if (!RSPnlYWSJ->isHidden()) {
        options.Soaking = cxTEd_JP->text();
        options.FirstDecoction = cxTEd_TJ->text();
        options.SecondUpTo4 = cxTEd_EJ->text();
        options.SecondUpTo7 = cxTEd_EJ1->text();
        options.SecondMore = cxTEd_EJ2->text();
    }
    return options;
}

bool TfrmYF_ZYDJDJ::CheckStepReady()
{
    if (GetStepCode(0) == u"-1"_s) {
        ShowWarning(u"请先选择\"操作\"类型"_s);
        cxCbb_CZLX00->setFocus();
        return false;
    }
    // Both are needed: the name is what the user sees, the number is what is recorded. Clearing
    // the box therefore stops the step although the old number is still kept.
    if (cxTEd_CZYXM0->text().trimmed().isEmpty() || stepOperator_ == 0) {
        ShowWarning(u"请先选择操作\"人员\""_s);
        cxTEd_CZYXM0->setFocus();
        return false;
    }
    return true;
}

void TfrmYF_ZYDJDJ::ShowStepFailure(const QString& barcode, const TDecoctionStepResult& result)
{
    RzSP_TSXX->setVisible(true);
    // The ward label carries the message and the other two are hidden. SetBanner shows them again
    // at the next good scan.
    lb_BQ->setText(u"失败,"_s + result.ErrorText);
    lb_PC->setVisible(false);
    lb_XMCH->setVisible(false);
    cxCbb_SBTM->setEditText(result.ErrorText);
    // The failures pile up in this box as a list: barcode, message, badge number and time. Its
    // edit line shows the latest and is cleared after a success.
    cxCbb_SBTM->addItem(barcode + u' ' + result.ErrorText + u' ' + cxTEd_CZYXM0->text().section(u'|', 1) + u' '
        + QTime::currentTime().toString(u"hh:mm:ss"_s));
}

bool TfrmYF_ZYDJDJ::RunDecoctionStep(
    const QString& stepCode, const QString& barcode, const QString& executionDate, qint64 stepOperator)
{
    if (stepOperator == 0) {
        ShowWarning(u"请指定操作\"人员\""_s);
        cxTEd_CZYXM0->setFocus();
        return false;
    }
    if (stepCode.trimmed().isEmpty()) {
        ShowWarning(u"请指定\"操作\"类型"_s);
        cxCbb_CZLX00->setFocus();
        return false;
    }
    if (barcode.trimmed().isEmpty()) {
        ShowWarning(u"请录入\"条码\""_s);
        edtLocTXM->setFocus();
        return false;
    }
    // The date is empty for a scan, and the options are read from the boxes at this moment.
    const TDecoctionStepResult result
        = StepDecoctionRecord(stepCode, barcode, executionDate, stepOperator, StepOptions());
    if (result.Failed) {
        ShowStepFailure(barcode, result);
        return false;
    }
    // A step can end without an error and still not be done. The caller then gets false and no
    // failure is shown.
    return result.Done;
}

void TfrmYF_ZYDJDJ::SetBanner(QLabel* ward, QLabel* nameBed, QLabel* kind, QFrame* banner, const QString& barcode)
{
    banner->setVisible(true);
    for (QLabel* label : {ward, nameBed, kind}) {
        label->setVisible(true);
        label->clear();
    }
    // The barcode says by itself whether the record is inpatient or outpatient. Both the number
    // and the kind are needed to find it, as the query tests both.
    const TDecoctionScan scan = TDecoctionScan::Read(barcode);
    kind->setText(scan.MZZYBZ() == u"1"_s ? u"住院"_s : u"门诊"_s);
    auto record = OpenNewQuery(u"select (select bmmc00 from bm_bmbm00 where bmbh00=a.BQBMBH) as BQMC00,"
                               "BRXM00,CH0000 from YF_JYXXB0 a where a.CFLSH0=:CFLSH0 and a.mzzybz=:MZZYBZ "_sql,
        {{u"CFLSH0"_s, scan.Number}, {u"MZZYBZ"_s, scan.MZZYBZ()}});
    // With no such record the kind is cleared as well, so the banner is shown empty instead of
    // half filled.
    if (record->IsEmpty()) {
        for (QLabel* label : {ward, nameBed, kind})
            label->clear();
        return;
    }
    ward->setText(record->FieldByName(u"BQMC00"_s).AsString());
    nameBed->setText(record->FieldByName(u"BRXM00"_s).AsString() + u' ' + record->FieldByName(u"CH0000"_s).AsString());
}

void TfrmYF_ZYDJDJ::ShowScannedRecord(const QString& barcode)
{
    cxCbb_SBTM->setEditText({});
    SetBanner(lb_BQ, lb_XMCH, lb_PC, RzSP_TSXX, barcode);
}

void TfrmYF_ZYDJDJ::ScanBarcode()
{
    const QString text = edtLocTXM->text().trimmed();
    if (text.isEmpty())
        return;
    const TDecoctionScan scan = TDecoctionScan::Read(text);
    // The same box takes badges and decoction barcodes. A badge changes the person and runs no
    // step, so it also works before anyone is chosen.
    if (scan.Badge) {
        const QString found = QueryFirstValueByParam(
            u"select ZWXM00||'|'||YGBH00 from BM_YGBM00 where XKH000 = :XKH000"_sql, u"XKH000"_s, scan.BadgeNo);
        if (found.isEmpty()) {
            ShowWarning(u"工号:"_s + text + u",没找到对应人员！"_s);
            edtLocTXM->selectAll();
            return;
        }
        // The query returns name and internal number in one text: the part before the bar is shown
        // with the scanned text, the part after it becomes the operator.
        cxTEd_CZYXM0->setText(found.section(u'|', 0, 0) + u'|' + text);
        stepOperator_ = found.section(u'|', 1).toLongLong();
        ResetStepCounter();
        edtLocTXM->setFocus();
        return;
    }
    if (!CheckStepReady())
        return;
    if (!RunDecoctionStep(GetStepCode(0), text, {}, stepOperator_)) {
        // The rejected barcode stays selected, so it can be read and the next scan overwrites it.
        edtLocTXM->setFocus();
        edtLocTXM->selectAll();
        return;
    }
    edtLocTXM->clear();
    cxLb_ZDS->setText(QString::number(cxLb_ZDS->text().toInt() + 1));
    ShowScannedRecord(text);
    // The record is taken out of the open waiting list directly, which spares a reload at each
    // scan. It may be missing there, for example because of the date filter; the step counts all
    // the same.
    if (QueryMXBQ->Active()) {
        if (QueryMXBQ->Locate(u"TXM000"_s, {text}))
            QueryMXBQ->Delete();
    } else {
        LoadWaitingList();
    }
    // The done list is always reloaded, because the new times come from the database.
    LoadDoneList();
    edtLocTXM->setFocus();
}

void TfrmYF_ZYDJDJ::RunBatchStep(const QString& stepCode, bool rowDates)
{
    // Without a selection the current record is used, so the caller must have made sure the list
    // is not empty.
    QList<Query::Bookmark> marks = QueryMXBQ->SelectedRows();
    if (marks.isEmpty())
        marks << QueryMXBQ->GetBookmark();
    // Rows are gathered in the order of the marks, so the row number passed to BeforeRow finds its
    // mark again. The barcodes are read before the first step runs.
    QList<TDecoctionStepRun::Row> rows;
    for (Query::Bookmark mark : marks) {
        QueryMXBQ->GotoBookmark(mark);
        rows << TDecoctionStepRun::Row {QueryMXBQ->FieldByName(u"TXM000"_s).AsString(),
            rowDates ? QueryMXBQ->FieldByName(u"YYRQ00"_s).AsString() : QString()};
    }
    TDecoctionStepRun run(stepCode, stepOperator_, StepOptions());
    // Moves the list to the record about to be processed, so a failure leaves the cursor on the
    // record it concerns.
    run.BeforeRow = [&](int row) { QueryMXBQ->GotoBookmark(marks[row]); };
    const TDecoctionStepRun::Outcome outcome = run.Run(rows);
    // The row number alone tells whether the run stopped. The message is shown only when the step
    // reported an error, and the count and lists stay as they are.
    if (outcome.FailedRow >= 0) {
        if (outcome.Failure.Failed)
            ShowStepFailure(rows[outcome.FailedRow].Barcode, outcome.Failure);
        return;
    }
    cxLb_ZDS->setText(QString::number(cxLb_ZDS->text().toInt() + outcome.Done));
    // One record is treated like a scan, with its banner and removal from the list. After several
    // the whole waiting list is loaded again.
    if (rows.size() == 1) {
        ShowScannedRecord(rows.first().Barcode);
        if (QueryMXBQ->Locate(u"TXM000"_s, {rows.first().Barcode}))
            QueryMXBQ->Delete();
    } else {
        LoadWaitingList();
    }
    LoadDoneList();
}

void TfrmYF_ZYDJDJ::StepButtonClick()
{
    if (!QueryMXBQ->Active() || QueryMXBQ->IsEmpty() || !CheckStepReady())
        return;
    if (!ConfirmYesNo(u"确定要对选中的代煎处方进行【"_s + cxBtYWCZ->text() + u"】操作吗？"_s, 0))
        return;
    // No medication date is passed, just as for a scan.
    RunBatchStep(GetStepCode(0), false);
}

void TfrmYF_ZYDJDJ::OutpatientDeliveryClick()
{
    if (pcbq->currentWidget() == TS_ZYBQ) {
        if (!QueryMXBQ->Active() || QueryMXBQ->IsEmpty() || !CheckStepReady())
            return;
        if (!ConfirmYesNo(u"确定要对选中的代煎处方直接改为【送药登记】操作吗？"_s, 0))
            return;
        // Goes straight to code 7 whatever operation is selected, and passes each row's own
        // medication date.
        RunBatchStep(u"7"_s, true);
        return;
    }
    if (!QueryKindChosen())
        return;
    Query* list = QueryMXBQ1_CX;
    if (!list->Active())
        return;
    // Walking the list moves the current record, so its number is noted first and found again
    // after the reload.
    const QString current = list->IsEmpty() ? QString() : list->FieldByName(u"JYDH00"_s).AsString();
    QStringList collected, toRegister;
    // With A ticked and registered and B ticked but not, collected is A and B and toRegister is B.
    // SYDJID is the registration number, and an empty one means not registered.
    for (list->First(); !list->Eof(); list->Next()) {
        if (list->FieldByName(u"SFXZ00"_s).AsString() != u"Y"_s)
            continue;
        collected << list->FieldByName(u"JYDH00"_s).AsString();
        if (list->FieldByName(u"SYDJID"_s).AsString().trimmed().isEmpty())
            toRegister << list->FieldByName(u"JYDH00"_s).AsString();
    }
    // No ticked bag left to register: the selected rows are registered instead.
    if (toRegister.isEmpty() && !list->SelectedRows().isEmpty()) {
        if (!current.isEmpty())
            collected << current;
        // The selection is copied, because going to a mark moves the list that is being walked.
        // Registered rows are skipped here as well.
        for (Query::Bookmark mark : QList<Query::Bookmark>(list->SelectedRows())) {
            list->GotoBookmark(mark);
            if (list->FieldByName(u"SYDJID"_s).AsString().trimmed().isEmpty())
                toRegister << list->FieldByName(u"JYDH00"_s).AsString();
        }
    }
    if (TDecoctionDelivery().RegisterOutpatient(collected, toRegister, ReportHead(false))) {
        ReloadQueryPage();
        if (!current.isEmpty())
            QueryMXBQ1_CX->Locate(u"JYDH00"_s, {current});
    }
}

bool TfrmYF_ZYDJDJ::InpatientQuery() const
{
    return cxCbb_MZZYBZ->currentText() == u"住院"_s;
}

QString TfrmYF_ZYDJDJ::QueryKind() const
{
    // Gives "0" for outpatients and "1" for inpatients, as in MZZYBZ. An empty answer means no
    // definite kind, which QueryKindChosen turns into a message.
    const QString kind = cxCbb_MZZYBZ->currentText();
    if (kind == u"全部"_s || kind.isEmpty())
        return {};
    return kind == u"门诊"_s ? u"0"_s : u"1"_s;
}

QString TfrmYF_ZYDJDJ::ReportHead(bool withMedicationDate) const
{
    QDate first = cxDate_KSRQ->date(), last = cxDate_JSRQ->date();
    // The parts are the kind, the sort of date ("0" for dispensing, "1" otherwise) and the period,
    // joined by bars. The period is day, time, day, time without separators. An inpatient query by
    // receipt date thus begins "1|1|", and the medication date may follow as a fourth part.
    const QString range = first.toString(u"yyyyMMdd"_s) + cxDate_KSSJ->time().toString(u"HH:mm:ss"_s)
        + last.toString(u"yyyyMMdd"_s) + cxDate_JSSJ->time().toString(u"HH:mm:ss"_s);
    QString head = QueryKind() + u'|' + (cbbRQ->currentText() == u"摆药日期"_s ? u"0"_s : u"1"_s) + u'|' + range;
    if (withMedicationDate)
        head += u'|' + cxDate_YYRQ->date().toString(u"yyyyMMdd"_s);
    return head;
}

void TfrmYF_ZYDJDJ::PageChanged()
{
    const bool query = pcbq->currentWidget() == TS_DJCX;
    if (query) {
        // The delivery page starts from the receipt date. Going back to the first page keeps the
        // date kind as it then is.
        const QSignalBlocker quiet(cbbRQ);
        cbbRQ->setCurrentText(u"接收日期"_s);
    }
    cxBtYWCZ->setEnabled(!query);
    for (QPushButton* b : {cxBtDJPrint, cxBtSYBDPrint, cxBtSYBQ})
        b->setEnabled(query);
    // Inpatient registration works on the query page for inpatients. The outpatient button works
    // on the first page too, where it records step 7.
    cxBtSYPrint->setEnabled(query && InpatientQuery());
    cxBtSY->setEnabled(!query || !InpatientQuery());
}

void TfrmYF_ZYDJDJ::QueryKindChanged()
{
    ResetQueryScan();
    ReloadQueryPage();
    // The registration number is shown for inpatients only; the buttons are then set for the new
    // kind by PageChanged.
    cxGrid_ZYDJ1_CX->ColumnByField(u"SYDJID"_s)->SetVisible(InpatientQuery());
    PageChanged();
}

void TfrmYF_ZYDJDJ::RefreshClick()
{
    if (pcbq->currentWidget() == TS_DJCX)
        ReloadQueryPage();
    else
        ReloadStepLists();
}

void TfrmYF_ZYDJDJ::ResetQueryScan()
{
    // Starts the count of checked bags again and hides the banner. It does not touch the ticks;
    // those go with the reload.
    cxLb_ZDS_CX->setText(u"0"_s);
    edtLocTXM_CX->clear();
    cxLb_CZLX_CX->setText(u"共核对"_s);
    for (QLabel* label : {lb_BQ_CX, lb_XMCH_CX, lb_PC_CX})
        label->clear();
    RzSP_TSXX_CX->setVisible(false);
}

void TfrmYF_ZYDJDJ::ReloadQueryPage()
{
    LoadQueryList();
}

void TfrmYF_ZYDJDJ::LoadQueryList()
{
    if (chkYYRQ->isChecked() && QueryKind().isEmpty()) {
        ShowMsg(u"请先选择住院或门诊!"_s);
        return;
    }
    // The lines follow once the list stands; its grid still hears the list reopened.
    const QScopedValueRollback<bool> quiet(listsReloading_, true);
    QVariantMap params;
    const QString medicationDate = cxDate_YYRQ->date().toString(u"yyyyMMdd"_s);
    Sql filters;
    // The ward counts only while its name stands in the box. Emptying the box lifts the condition
    // although the number is still remembered.
    if (!chosenWard_.isEmpty() && !cxTEd_BQMC00->text().trimmed().isEmpty()) {
        filters += u" and a.BQBMBH=:BQBMBH "_sql;
        params.insert(u"BQBMBH"_s, chosenWard_);
    }
    const QString sent = cxCbb_SFYS00->currentText();
    // Delivery is recorded differently for the two kinds: inpatients have the mark SYBZ00,
    // outpatients count as sent once SYCZY0 names an operator.
    const bool inpatient = InpatientQuery();
    if (sent == u"未送"_s)
        filters += inpatient ? u" and a.SYBZ00 <> '1' "_sql : u" and a.SYCZY0 is null "_sql;
    else if (sent == u"已送"_s)
        filters += inpatient ? u" and a.SYBZ00 = '1' "_sql : u" and a.SYCZY0 is not null "_sql;
    // DYCS00 counts the prints of the label, and an empty count is taken as 0.
    if (labelFilter_ == u"1"_s)
        filters += u" and nvl(a.DYCS00,0)=0 "_sql;
    else if (labelFilter_ == u"2"_s)
        filters += u" and nvl(a.DYCS00,0)>0 "_sql;
    if (registrationFilter_ == u"1"_s)
        filters += u" and nvl(a.SYDJID,'0')='0' "_sql;
    else if (registrationFilter_ == u"2"_s)
        filters += u" and nvl(a.SYDJID,'0')<>'0' "_sql;
    // Built once and put into each part of the union, so its parameters are shared by both.
    const Sql dates = chkJSRQ->isChecked() ? DateCondition(params) : Sql();
    if (chkYYRQ->isChecked())
        params.insert(u"YYRQ00"_s, medicationDate);

    Sql sql;
    if (inpatient) {
        const QString full = TDecoctionDelivery::FullDeliveryWards().trimmed();
        // The list is usable when it has more than one character and no empty entry in the middle,
        // which could not be read as a number. For "12, 15" the blanks are removed and wards 12
        // and 15 form one group, the rest the other.
        const bool wardGroups = full.size() > 1 && !full.contains(u",,"_s);
        if (wardGroups)
            params.insert(u"FULLWARDS"_s, QString(full).remove(u' '));
        // Builds one half of the union. The halves differ in the constant TSBMBH and in the ward
        // condition, which are opposites, so a record falls into one of them. Sorting by TSBMBH
        // puts '0', the other wards, first.
        auto group = [&](const Sql& value, bool fullWards) {
            Sql g = u"select "_sql + value + u" TSBMBH,'N' SFXZ00,a.* from VW_YF_JYXXB0_EX a where 1=1 "_sql;
            // Takes the records of the chosen medication date, and later ones that have already
            // passed the final check. The two values of SFQS00 are spelled out but lead to the
            // same dates.
            if (chkYYRQ->isChecked())
                g += u" and ((SFQS00='1' and a.YYRQ00 = :YYRQ00 or SFQS00='0' and YYRQ00=:YYRQ00 ) or (SFQS00='1' and "
                     "a.YYRQ00 > :YYRQ00 and nvl(a.SYRQ00,'20991231') <> '20991231' or SFQS00='0' and YYRQ00>:YYRQ00 "
                     "and nvl(a.SYRQ00,'20991231') <> '20991231')) "_sql;
            // Inpatient records marked SFCYDY '1' are excluded here and listed with the
            // outpatients below, so they show up under one kind only.
            g += dates + u" and a.MZZYBZ = '1' and a.SFCYDY<>'1' "_sql + filters;
            if (wardGroups)
                g += fullWards
                    ? u" and BQBMBH = any(string_to_array(cast(:FULLWARDS as varchar2), ',')::numeric[]) "_sql
                    : u" and BQBMBH <> all(string_to_array(cast(:FULLWARDS as varchar2), ',')::numeric[]) "_sql;
            return g;
        };
        // Without a usable ward list every record belongs to the other group alone, listed once.
        sql = u"select * from ("_sql + (wardGroups ? group(u"'1'"_sql, true) + u" union all "_sql : Sql())
            + group(u"'0'"_sql, false) + u" ) q order by TSBMBH ,MZZYBZ,MZFYXH,BQBMBH,CH0000 "_sql;
    } else {
        // The outpatient view has no split number, so 0 is delivered as ID0000. The grid and
        // SelectedQueryRecords can then use the same fields for both kinds.
        sql = u" select decode(SYCZY0,NULL,'N','Y') SYBZ00,'N' SFXZ00,0 ID0000,a.* from VW_YF_JYXXB0 a where 1=1 "_sql;
        if (chkYYRQ->isChecked())
            sql += u" and (a.YYRQ00 = :YYRQ00 or (a.YYRQ00 > :YYRQ00 and nvl(a.SYRQ00,'20991231') <> '20991231')) "_sql;
        sql += dates + u" and (a.MZZYBZ = '0' or a.MZZYBZ = '1' and a.SFCYDY='1') "_sql + filters
            + u" order by a.MZZYBZ,a.MZFYXH,a.BQBMBH,a.CH0000 "_sql;
    }
    ClearCxTableFilter(cxGrid_ZYDJ1_CX);
    // Rows of a new list start unselected.
    cxGrid_ZYDJ1_CX->clearSelection();
    // Unsaved ticks and reasons are dropped before the statement is run again.
    QueryMXBQ1_CX->CancelUpdates();
    ReopenQuery(QueryMXBQ1_CX, sql, params);
    // The reasons offered in the cell are read from the dictionary at each load, in its sort
    // order, so a changed entry appears after a refresh.
    cxGrid_ZYDJ1_CX->ColumnByField(u"BZ0000"_s)->PickList = [] {
        QStringList reasons;
        auto query = OpenNewQuery(u"select MC0000 from BM_TYZD00 where ZDMC00 = '代煎当天不送药原因' and LBBZ00='0' "
                                  "order by XSXH00"_sql);
        for (query->First(); !query->Eof(); query->Next())
            reasons << query->FieldByName(u"MC0000"_s).AsString();
        return reasons;
    }();
    LoadQueryListLines();
}

void TfrmYF_ZYDJDJ::ShowScannedRecordInQuery(const QString& barcode)
{
    SetBanner(lb_BQ_CX, lb_XMCH_CX, lb_PC_CX, RzSP_TSXX_CX, barcode);
}

void TfrmYF_ZYDJDJ::SpeakText(const QString& text)
{
    speech_.Speak(text);
}

void TfrmYF_ZYDJDJ::QueryScanBarcode()
{
    const QString text = edtLocTXM_CX->text().trimmed();
    if (text.isEmpty() || !QueryMXBQ1_CX->Active())
        return;
    // A bag that is not in the list is not counted. The banner then tells whose it is, so it can
    // be put aside; for a bag that is found the banner is hidden.
    if (!QueryMXBQ1_CX->Locate(u"TXM000"_s, {text})) {
        if (cxCB_Sound->isChecked())
            SpeakText(u"请核对"_s);
        ShowScannedRecordInQuery(text);
    } else {
        RzSP_TSXX_CX->setVisible(false);
        // The tick is written into the cached row. OutpatientDeliveryClick looks for it, while
        // labels and inpatient registration go by the selection, so the row is added there too.
        QueryMXBQ1_CX->Edit();
        QueryMXBQ1_CX->FieldByName(u"SFXZ00"_s).SetAsString(u"Y"_s);
        QueryMXBQ1_CX->Post();
        const Query::Bookmark mark = QueryMXBQ1_CX->GetBookmark();
        // A row already selected is not added again, so a later run over the selection meets it
        // once.
        if (!QueryMXBQ1_CX->SelectedRows().contains(mark))
            QueryMXBQ1_CX->SelectedRows().append(mark);
        const int count = cxLb_ZDS_CX->text().toInt() + 1;
        cxLb_ZDS_CX->setText(QString::number(count));
        if (cxCB_Sound->isChecked())
            SpeakText(QString::number(count));
    }
    // The text stays selected, so the next scan replaces it.
    edtLocTXM_CX->setFocus();
    edtLocTXM_CX->selectAll();
}

void TfrmYF_ZYDJDJ::SaveClick()
{
    if (pcbq->currentWidget() != TS_DJCX || !QueryMXBQ1_CX->Active() || QueryMXBQ1_CX->IsEmpty())
        return;
    cxGrid_ZYDJ1_CX->setFocus();
    cxGrid_ZYDJ1_CX->SetCol(0);
    // A row still being edited would be missing from the changes gathered below.
    if (QueryMXBQ1_CX->GetState() != Query::State::Browse)
        QueryMXBQ1_CX->Post();
    // The ticks of 选 are the page's own; only the reasons and the full-delivery marks reach the table.
    QList<TDeliveryNote> notes;
    // Rows in which neither field changed are left out. Each note carries the number JYDH00 and
    // the values of both fields.
    for (const TChangedRow& row : ModifiedRows(*QueryMXBQ1_CX, u"JYDH00"_s, {u"SFQS00"_s, u"BZ0000"_s}))
        notes << TDeliveryNote {
            row.Key.toString(), row.Values.value(u"SFQS00"_s).toString(), row.Values.value(u"BZ0000"_s).toString()};
    TDecoctionDelivery::SaveNotes(notes);
    // Called after SaveNotes, so that the edits stop counting as changes once they are stored. If
    // saving throws, they stay pending.
    QueryMXBQ1_CX->CommitUpdates();
    ShowMsg(u"修改“不送原因”成功！"_s);
}

QList<TDeliveryRecord> TfrmYF_ZYDJDJ::SelectedQueryRecords()
{
    QList<TDeliveryRecord> records;
    Query* list = QueryMXBQ1_CX;
    // Walks a copy of the selection, since going to a mark moves the list. Afterwards the list
    // stands on the last selected row.
    for (Query::Bookmark mark : QList<Query::Bookmark>(list->SelectedRows())) {
        list->GotoBookmark(mark);
        records << TDeliveryRecord {list->FieldByName(u"JYDH00"_s).AsString(),
            list->FieldByName(u"BQBMBH"_s).AsString(), list->FieldByName(u"ID0000"_s).AsString(),
            list->FieldByName(u"SYDJID"_s).AsString(), list->FieldByName(u"SYDJSJ"_s).AsString(),
            list->FieldByName(u"SYRQ00"_s).AsString()};
    }
    return records;
}

void TfrmYF_ZYDJDJ::InpatientDeliveryClick()
{
    if (!QueryKindChosen())
        return;
    if (!QueryMXBQ1_CX->Active())
        return;
    // The list is reloaded only after a registration took place, because the rows registered now
    // belong under the other registration filter.
    if (TDecoctionDelivery().RegisterInpatient(SelectedQueryRecords(), ReportHead(true)))
        RefreshClick();
}

void TfrmYF_ZYDJDJ::ReprintClick()
{
    if (!QueryKindChosen())
        return;
    if (!QueryMXBQ1_CX->Active())
        return;
    const bool inpatient = InpatientQuery();
    // The medication date is part of the heading for inpatients only, as at the registration
    // itself: InpatientDeliveryClick passes true, the outpatient registration false.
    TDecoctionDelivery().Reprint(SelectedQueryRecords(), inpatient, ReportHead(inpatient));
}

void TfrmYF_ZYDJDJ::DeliveryLabelsClick()
{
    if (!QueryKindChosen())
        return;
    if (!QueryMXBQ1_CX->Active() || QueryMXBQ1_CX->IsEmpty())
        return;
    if (QueryMXBQ1_CX->SelectedRows().isEmpty()) {
        ShowWarning(u"请先选择要打印的送药标签!"_s);
        return;
    }
    // A number is passed once, even when several selected rows carry it.
    QStringList numbers;
    for (const TDeliveryRecord& record : SelectedQueryRecords())
        if (!numbers.contains(record.JYDH00))
            numbers << record.JYDH00;
    TDecoctionDelivery().PrintDeliveryLabels(numbers, labelFilter_, QueryKind());
}

void TfrmYF_ZYDJDJ::FreeLabelsClick()
{
    TDecoctionDelivery().PrintFreeLabels(cxTEd_ZDYBQ->text());
}

void TfrmYF_ZYDJDJ::SummaryLabelsClick()
{
    // Summary labels need registered records, so the button does nothing while the list shows the
    // unregistered ones.
    if (pcbq->currentWidget() != TS_DJCX || !chk_ysydj->isChecked() || !QueryMXBQ1_CX->Active()
        || QueryMXBQ1_CX->IsEmpty())
        return;
    TDecoctionDelivery().PrintSummaryLabels(SelectedQueryRecords());
}

bool TfrmYF_ZYDJDJ::QueryKindChosen() const
{
    if (!QueryKind().isEmpty())
        return true;
    ShowMsg(u"请先选择住院或门诊!"_s);
    return false;
}

void TfrmYF_ZYDJDJ::RegisterReportClick()
{
    if (!QueryKindChosen())
        return;
    PrintDecoctionRegisterReport(PrintMode, ReportHead(false));
}

void TfrmYF_ZYDJDJ::DeliverySheetClick()
{
    TfrmYK_DYFS00 dialog(true, this);
    // Nothing is printed unless the dialog was confirmed with at least one copy. Each copy is a
    // print of its own.
    const TPrintCopiesAnswer copies = dialog.Execute();
    if (copies.Answer != u"Y"_s || copies.Count <= 0)
        return;
    for (int i = 0; i < copies.Count; ++i)
        PrintDecoctionDeliverySheetReport(PrintMode);
}

void TfrmYF_ZYDJDJ::SelectAllClick()
{
    TDataGrid* grid = pcbq->currentWidget() == TS_DJCX ? static_cast<TDataGrid*>(cxGrid_ZYDJ1_CX)
                                                       : static_cast<TDataGrid*>(cxGrid_ZYDJ);
    // The caption is the only memory of the state: after selecting all it offers to deselect, and
    // the next click reads it. Changing the text here means changing it in both places and in
    // BuildButtonBar.
    if (btnSelectAll->text() == u"全选(&A)"_s) {
        grid->selectAll();
        btnSelectAll->setText(u"全弃(&C)"_s);
    } else {
        grid->clearSelection();
        btnSelectAll->setText(u"全选(&A)"_s);
    }
}

TDataGrid* TfrmYF_ZYDJDJ::FocusedGrid() const
{
    return lastGrid_;
}

void TfrmYF_ZYDJDJ::FilterClick()
{
    // Before a grid has been clicked there is none to filter. The cast of a null pointer gives
    // null, so the button does nothing.
    if (auto* view = qobject_cast<TcxGridDBTableView*>(FocusedGrid()))
        ShowCxTableFilterDialog(this, view);
}

void TfrmYF_ZYDJDJ::RestoreClick()
{
    if (auto* view = qobject_cast<TcxGridDBTableView*>(FocusedGrid()))
        ClearCxTableFilter(view);
    // The grid is forgotten, so the next filter needs a click in a grid first.
    lastGrid_ = nullptr;
}
