/*
 * Shows a ward the drug slips dispensed to it, oral ones on one tab and injections on the other,
 * and books them as collected once a staff member has identified himself. Reload opens both slip
 * lists for the chosen ward; from there the data runs down by cursor, from oral slip to patients
 * to order lines, and from injection slip to drugs to the patients' lines. A loader whose parent
 * has no rows closes the queries below it, so no old rows stay beside an empty list. The visible
 * tab decides which slips the buttons work on, and the summary and detail windows are opened from
 * the current slip.
 */
#include "UnitYF_BQLY.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_BQKFHZ.h"
#include "UnitYF_BQZJMX_CX.h"
#include "UnitYF_UserCheck.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uWardPatientLines.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The constant exists for its initializer: the form class is registered while the program's static
// objects are set up, before any code can ask for the form.
const bool registeredTfrmYF_BQLY = RegisterForm<TfrmYF_BQLY>();

constexpr quint32 kValuableDrugColour = 0xABABFE;

// The lines of one order share a colour.
void ColouredByOrder(TDBGridEh* grid)
{
    // The colour follows the parity of YZID00: order 1001 gets StripeEvenColor, 1002
    // StripeOddColor. Two neighbouring orders of equal parity therefore look alike, and an id that
    // is no number counts as 0.
    grid->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        const qint64 order = q.AsStringAt(record, q.FieldIndex(u"YZID00"_s)).toLongLong();
        return order % 2 != 0 ? StripeEvenColor : StripeOddColor;
    });
}

// C_YPJE arrives already rounded from the SQL, using OrderLineAmountDigits. The format here
// affects the display and shows two decimals whatever that setting is.
TGridColumn* AmountColumn(TDBGridEh* grid)
{
    TGridColumn* amount = SumFooter(grid->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额"_s, 70));
    amount->DisplayFormat = u"0.00"_s;
    return amount;
}

// Shared by the oral and the injection slip list so that both behave alike. The multiple selection
// is what TBtnConfirmClick collects the slip numbers from, and the sort markers raise the signal
// that ConnectSignals turns into a new order of the query.
void SlipColumns(TDBGridEh* grid)
{
    grid->SetMultiSelect(true);
    grid->SetTitleSort(TTitleSort::Markers);
    AddReviewColumns(grid,
        {{u"CKDH00"_s, u"领药单号"_s, 90}, {u"FYRQ00"_s, u"发药日期"_s, 80}, {u"FYSJ00"_s, u"发药时间"_s, 70},
            {u"FYRXM0"_s, u"发药人"_s, 70}});
    grid->ColumnsChanged();
    DecodeGridTexts(grid);
    StripeRows(grid);
}

// The line rounding and the named fields of the source's current row, as the values of a statement.
QVariantMap RoundingAnd(Query* source, std::initializer_list<QString> fields)
{
    // Each value is stored under its field's name, so a field must be called exactly like the
    // parameter in the statement: CKDH00 and ZYID00 fill :CKDH00 and :ZYID00, beside :CZFS and
    // :SRWS for the rounding. The source must stand on a row; the loaders check HasRows before
    // they call this.
    QVariantMap params {{u"CZFS"_s, int(OrderLineRoundMode)}, {u"SRWS"_s, int(OrderLineAmountDigits)}};
    for (const QString& field : fields)
        params[field] = source->FieldByName(field).AsString();
    return params;
}

} // namespace

// Builds the buttons, queries, grids and layout in code. The signals are connected last, so
// nothing raised while the widgets are put together, such as the tab change when the first page is
// added, reaches a handler that expects a finished window.
TfrmYF_BQLY::TfrmYF_BQLY(QWidget* parent)
    : TBaseDLLForm(parent, u"病区领药确认"_s, {1100, 700})
{
    QWidget* c = pnlBaseFormContainer;
    TBtnConfirm = MakeTextButton(c, u"TBtnConfirm"_s, u"确认(&Q)"_s);
    TBtnMX = MakeTextButton(c, u"TBtnMX"_s, u"明细(&M)"_s);
    TBtnHZ = MakeTextButton(c, u"TBtnHZ"_s, u"汇总(&Z)"_s);
    TBtnReadCard = MakeTextButton(c, u"TBtnReadCard"_s, u"查找(&L)"_s);
    TBtnReadCard->hide();
    BtnRefresh = MakeToolButton(c, u"BtnRefresh"_s, TToolButtonKind::Query);
    // The grid is handed over as a function, not a pointer, because the right one depends on the
    // tab and on the grid last focused.
    btnFilter = MakeGridFilterButton(this, c, u"btnFilter"_s, [this] { return FilterGrid(); });
    pmFilter = btnFilter->menu();
    TBtnDRDY = MakeTextButton(c, u"TBtnDRDY"_s, u"单人打印(&D)"_s);
    TBtnPrint = MakeTextButton(c, u"TBtnPrint"_s, u"全区打印(&P)"_s);
    TBtnExit = MakeToolButton(c, u"TBtnExit"_s, TToolButtonKind::Exit);
    TBtnHelp = MakeToolButton(c, u"TBtnHelp"_s, TToolButtonKind::Help);
    CmbBQ = new TExpandComboBox(c, u"CmbBQ"_s);

    QueryKFLYD = NamedQuery(this, u"QueryKFLYD"_s);
    QueryBRXX = NamedQuery(this, u"QueryBRXX"_s);
    QueryPrint_KF = NamedQuery(this, u"QueryPrint_KF"_s);
    QueryZJLYD = NamedQuery(this, u"QueryZJLYD"_s);
    QueryPrint_ZJ = NamedQuery(this, u"QueryPrint_ZJ"_s);
    QueryZJYMX = NamedQuery(this, u"QueryZJYMX"_s);
    // The navigator starts on the oral slips; TabChanged moves it to the list of the tab in front.
    DBNavigator1 = new TDBNavigator(c, u"DBNavigator1"_s, QueryKFLYD);

    PageControl1 = Named<QTabWidget>(u"PageControl1"_s, c);
    TabSheet1 = NamedPage(u"TabSheet1"_s);
    TabSheet2 = NamedPage(u"TabSheet2"_s);
    PageControl1->addTab(TabSheet1, u"口服类(&4)"_s);
    PageControl1->addTab(TabSheet2, u"针剂类(&5)"_s);

    DBGridEh3 = new TDBGridEh(TabSheet1, u"DBGridEh3"_s);
    DBGridEh3->SetDataSet(QueryKFLYD);
    SlipColumns(DBGridEh3);

    DBGridEh5 = new TDBGridEh(TabSheet1, u"DBGridEh5"_s);
    DBGridEh5->SetDataSet(QueryBRXX);
    AddReviewColumns(
        DBGridEh5, {{u"CH0000"_s, u"床号"_s, 50}, {u"BRXM00"_s, u"姓名"_s, 70}, {u"ZYH000"_s, u"住院号"_s, 80}});
    DBGridEh5->ColumnsChanged();

    DBGridEh1 = new TDBGridEh(TabSheet1, u"DBGridEh1"_s);
    DBGridEh1->SetDataSet(QueryPrint_KF);
    DBGridEh1->SetFooterVisible(true);
    TotalCaption(DBGridEh1->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称/规格"_s, 200));
    AddReviewColumns(DBGridEh1,
        {{u"DJL000"_s, u"次计量"_s, 60}, {u"PCMC00"_s, u"频次"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 90},
            {u"ZYTS00"_s, u"贴数"_s, 40}, {u"LYSL00"_s, u"数量"_s, 70}});
    DBGridEh1->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 60)->DisplayFormat = u"0.0000"_s;
    AmountColumn(DBGridEh1);
    DBGridEh1->ColumnsChanged();
    ColouredByOrder(DBGridEh1);

    DBGridEh4 = new TDBGridEh(TabSheet2, u"DBGridEh4"_s);
    DBGridEh4->SetDataSet(QueryZJLYD);
    SlipColumns(DBGridEh4);

    DBGridEh2 = new TDBGridEh(TabSheet2, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(QueryPrint_ZJ);
    DBGridEh2->SetFooterVisible(true);
    TotalCaption(DBGridEh2->AddColumn(u"colYPMC00"_s, u"YPMC00"_s, u"药品名称/规格"_s, 200));
    DBGridEh2->AddColumn(u"colLYSL00"_s, u"LYSL00"_s, u"数量"_s, 70);
    DBGridEh2->AddColumn(u"colLSDJ00"_s, u"LSDJ00"_s, u"单价"_s, 60)->DisplayFormat = u"0.0000"_s;
    AmountColumn(DBGridEh2);
    DBGridEh2->ColumnsChanged();
    // GZDJ00 is tested first, so a drug with a value other than 0 there takes the special colour
    // whatever its DXSYBZ. The rest split by DXSYBZ: 0 gives StripeOddColor, anything else
    // StripeEvenColor.
    DBGridEh2->AddRowColorRule([](Query& q, int record) -> std::optional<quint32> {
        if (q.AsStringAt(record, q.FieldIndex(u"GZDJ00"_s)).trimmed() != u"0"_s)
            return kValuableDrugColour;
        return q.AsStringAt(record, q.FieldIndex(u"DXSYBZ"_s)).trimmed() == u"0"_s ? StripeOddColor : StripeEvenColor;
    });

    DBGridEh6 = new TDBGridEh(TabSheet2, u"DBGridEh6"_s);
    DBGridEh6->SetDataSet(QueryZJYMX);
    DBGridEh6->SetFooterVisible(true);
    AddPatientLineColumns(DBGridEh6)->DisplayFormat = u"0.0000"_s;
    AmountColumn(DBGridEh6);
    DBGridEh6->ColumnsChanged();

    // This walks the columns that exist at this moment, so it has to stay after the last
    // AddColumn; a column added later would remain editable.
    for (TDBGridEh* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6})
        for (TGridColumn* column : g->Columns())
            column->ReadOnly = true;

    // The slip lists open wide enough for their four columns beside the patients and lines.
    for (TDBGridEh* slips : {DBGridEh3, DBGridEh4})
        KeepColumnsWhole(slips);
    auto* oral = new QSplitter(Qt::Horizontal, TabSheet1);
    oral->addWidget(DBGridEh3);
    oral->addWidget(DBGridEh5);
    oral->addWidget(DBGridEh1);
    // Index 2 is the order lines' grid, the third one added: it takes the extra width when the
    // window grows.
    oral->setStretchFactor(2, 1);
    (new QVBoxLayout(TabSheet1))->addWidget(oral);
    auto* injections = new QSplitter(Qt::Horizontal, TabSheet2);
    auto* right = new QSplitter(Qt::Vertical, injections);
    injections->addWidget(DBGridEh4);
    right->addWidget(DBGridEh2);
    right->addWidget(DBGridEh6);
    // The inner splitter was created as a child of this one. Adding it explicitly after the slip
    // grid fixes its position as index 1, which the stretch factor below refers to.
    injections->addWidget(right);
    injections->setStretchFactor(1, 1);
    (new QVBoxLayout(TabSheet2))->addWidget(injections);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(new QLabel(u"病区(&1)"_s, c));
    toolbar->addWidget(CmbBQ);
    for (QWidget* w : std::initializer_list<QWidget*> {TBtnConfirm, TBtnMX, TBtnHZ, TBtnReadCard, BtnRefresh, btnFilter,
             TBtnDRDY, TBtnPrint, TBtnExit, TBtnHelp, DBNavigator1})
        toolbar->addWidget(w);
    toolbar->addStretch();
    auto* layout = new QVBoxLayout(c);
    layout->addLayout(toolbar);
    layout->addWidget(PageControl1, 1);

    // The filter is what keeps ActiveGrid up to date, so a grid left out here could not become the
    // target of the filter button.
    for (TDBGridEh* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6})
        g->installEventFilter(this);

    ConnectSignals();
}

void TfrmYF_BQLY::ConnectSignals()
{
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnMX, &QToolButton::clicked, this, Guarded([this] { TBtnMXClick(); }));
    connect(DBGridEh4, &QAbstractItemView::doubleClicked, this, Guarded([this] { TBtnMXClick(); }));
    connect(TBtnHZ, &QToolButton::clicked, this, Guarded([this] { TBtnHZClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { Reload(); }));
    connect(TBtnDRDY, &QToolButton::clicked, this, Guarded([this] { TBtnDRDYClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
    connect(CmbBQ, &QComboBox::currentIndexChanged, this, Guarded([this] { Reload(); }));
    // These four connections form the cascade: moving the cursor in a list reloads the one below
    // it. A loader also calls the next loader itself, so a change at the top reaches the bottom.
    connect(QueryKFLYD, &Query::CurrentChanged, this, Guarded([this] { LoadOralPatients(); }));
    connect(QueryBRXX, &Query::CurrentChanged, this, Guarded([this] { LoadOralLines(); }));
    connect(QueryZJLYD, &Query::CurrentChanged, this, Guarded([this] { LoadInjectionDrugs(); }));
    connect(QueryPrint_ZJ, &Query::CurrentChanged, this, Guarded([this] { LoadInjectionLines(); }));
    for (TDBGridEh* g : {DBGridEh3, DBGridEh4})
        connect(g, &TDataGrid::SortMarkingChanged, this, Guarded([g] { ApplyGridSortToQuery(g); }));
}

void TfrmYF_BQLY::FormCreate()
{
    TBaseDLLForm::FormCreate();
    // Filling the box changes its current index, which is connected to Reload. The block keeps the
    // lists from being queried during creation; FormShow does the first load.
    const QSignalBlocker block(CmbBQ);
    FillActiveWards(CmbBQ);
}

void TfrmYF_BQLY::FormShow()
{
    Reload();
    // When the oral tab is already in front, this raises no currentChanged, hence the direct call
    // to TabChanged that follows. Without it the buttons would keep the state they were built
    // with, the detail button enabled on the oral tab.
    PageControl1->setCurrentWidget(TabSheet1);
    TabChanged();
}

void TfrmYF_BQLY::FormClose(TCloseAction& action)
{
    TBaseDLLForm::FormClose(action);
    QueryKFLYD->Close();
    QueryPrint_KF->Close();
    QueryZJLYD->Close();
    QueryPrint_ZJ->Close();
}

void TfrmYF_BQLY::FormActivate()
{
    ShowModuleHint({});
}

// Remembers which grid had the focus last as a position from 1 to 6 in the list below, not as the
// number in its name: DBGridEh1 stands third and gives 3. Focus on any other widget leaves the
// value alone, so it survives a click on the filter button. The event is passed on in every case.
bool TfrmYF_BQLY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const QList<QObject*> order {DBGridEh3, DBGridEh5, DBGridEh1, DBGridEh4, DBGridEh2, DBGridEh6};
        if (const int i = int(order.indexOf(watched)); i >= 0)
            ActiveGrid = i + 1;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

bool TfrmYF_BQLY::OralTab() const
{
    return PageControl1->currentWidget() == TabSheet1;
}

int TfrmYF_BQLY::WardId() const
{
    // A box without a usable value gives 0, and the slip queries then run with ward 0.
    return CmbBQ->CurrentValue().toInt();
}

bool TfrmYF_BQLY::HasRows(const Query* q)
{
    // The open state is tested first, so a closed query counts as having no rows and is never
    // asked whether it is empty.
    return q->Active() && !q->IsEmpty();
}

TDBGridEh* TfrmYF_BQLY::SlipGrid() const
{
    return OralTab() ? DBGridEh3 : DBGridEh4;
}

// ActiveGrid may still name a grid of the other tab. Such a value falls through to the slip list:
// with 5 remembered, the oral tab answers DBGridEh3.
TDBGridEh* TfrmYF_BQLY::FilterGrid() const
{
    if (OralTab())
        return ActiveGrid == 2 ? DBGridEh5 : ActiveGrid == 3 ? DBGridEh1 : DBGridEh3;
    return ActiveGrid == 5 ? DBGridEh2 : ActiveGrid == 6 ? DBGridEh6 : DBGridEh4;
}

// The detail window exists for injection slips and the single-patient print for oral ones, so one
// of the two buttons is enabled at a time.
void TfrmYF_BQLY::TabChanged()
{
    const bool oral = OralTab();
    TBtnMX->setEnabled(!oral);
    TBtnDRDY->setEnabled(oral);
    if (oral)
        TBtnHZ->setEnabled(true);
    DBNavigator1->SetDataSet(oral ? QueryKFLYD : QueryZJLYD);
}

void TfrmYF_BQLY::Reload()
{
    CmbBQ->setFocus();
    // Filters set for the previous ward go before the new lists are read; otherwise they could
    // hide slips that have just been loaded.
    for (TDBGridEh* g : {DBGridEh3, DBGridEh5, DBGridEh1, DBGridEh4, DBGridEh2, DBGridEh6})
        ClearGridEhFilter(g);
    // A slip whose dispenser is no staff member is not listed.
    const Sql slips = u"SELECT DISTINCT Q.CKDH00,Q.FYRQ00,Q.FYSJ00,Y1.ZWXM00 AS FYRXM0"_sql;
    // The condition is shared by both lists, which differ in HZBZ00: 1 for oral, 0 for injections.
    // TBtnConfirmClick passes the same two codes on. The table holds a row per requested drug
    // line, and the DISTINCT reduces these to one row per slip and dispensing.
    const Sql from = u" FROM YF_YZYPSQ Q,BM_YGBM00 Y1"
                     " WHERE Q.YFBMBH=:YFBMBH"
                     "  AND  Q.BQBMBH=:BQBMBH"
                     "  AND  Q.FYR000=Y1.YGBH00"
                     "  AND  Q.QLZT00='2'"_sql;
    QueryKFLYD->Close();
    QueryKFLYD->SetSQL(slips + from + u"  AND  Q.HZBZ00='1'"_sql);
    QueryKFLYD->AddSQL(u" ORDER BY CKDH00 "_sql);
    QueryZJLYD->Close();
    // YFBMBH is selected here although no column shows it, because LoadInjectionDrugs takes its
    // :YFBMBH from the current row of this list.
    QueryZJLYD->SetSQL(slips + u",Q.YFBMBH"_sql + from + u"  AND  Q.HZBZ00='0'"_sql);
    QueryZJLYD->AddSQL(u" ORDER BY CKDH00 "_sql);
    for (Query* q : {QueryKFLYD, QueryZJLYD}) {
        q->ParamByName(u"YFBMBH"_s).SetValue(PharmacyDeptNo);
        q->ParamByName(u"BQBMBH"_s).SetValue(WardId());
        q->Open();
    }
    // Called directly so that the lower grids match the new lists in any case, including an empty
    // list, for which they are closed.
    LoadOralPatients();
    LoadInjectionDrugs();
}

void TfrmYF_BQLY::LoadOralPatients()
{
    if (!HasRows(QueryKFLYD)) {
        QueryBRXX->Close();
        QueryPrint_KF->Close();
        return;
    }
    // One row per patient of the slip. CKDH00 and ZYID00 must stay in the selection, since
    // LoadOralLines and TBtnDRDYClick read them from this row.
    ReopenQuery(QueryBRXX,
        u"SELECT DISTINCT  BRXM00,ZYID00,BQBMBH,YFBMBH,"
        "     ZYH000, CH0000,CKDH00"
        " FROM YF_YZYPSQ "
        " WHERE  CKDH00=:CKDH00"
        " ORDER BY CH0000"_sql,
        {{u"CKDH00"_s, QueryKFLYD->FieldByName(u"CKDH00"_s).AsString()}});
    LoadOralLines();
}

void TfrmYF_BQLY::LoadOralLines()
{
    if (!HasRows(QueryBRXX)) {
        QueryPrint_KF->Close();
        return;
    }
    // Quantity and unit are joined for display, 6 and 片 becoming 6(片), while the amount is
    // computed from the bare YPZSL0. Lines with YPDLBH 2 are sorted by order id, so the lines of
    // one order stand together under their shared colour; other lines are sorted by drug name and
    // specification. The to_char gives both branches of the CASE a text type.
    ReopenQuery(QueryPrint_KF,
        u"SELECT ZYH000,trim(YPMC00)::varchar2||'/'||trim(YPGG00)::varchar2 as YPMC00,"
        "concat(cast(CSL000 as varchar2(20)),JLDW00) AS DJL000,"
        "PCMC00,CH0000,"
        "concat(rtrim(YFSMMC),trim(YPYFMC),rtrim(ZJYFMC),trim(XMYFMC)) as YYFF00,"
        "LSDJ00,YPZSL0,cast(YPZSL0 as varchar2(20))||'('||rtrim(QLDW00)::varchar2||')' AS LYSL00,"
        "BRXM00,ZYID00,ZYTS00,YPDLBH,YZID00,SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YZYPSQ "
        " WHERE  CKDH00=:CKDH00"
        "  AND  ZYID00=:ZYID00"
        " ORDER BY CH0000,case when YPDLBH='2' then to_char(YZID00) else trim(YPMC00)::varchar2||'/'||trim(YPGG00)::varchar2 end"_sql,
        RoundingAnd(QueryBRXX, {u"CKDH00"_s, u"ZYID00"_s}));
}

void TfrmYF_BQLY::LoadInjectionDrugs()
{
    if (!HasRows(QueryZJLYD)) {
        QueryPrint_ZJ->Close();
        QueryZJYMX->Close();
        return;
    }
    // The pharmacy condition on YF_YPKCXX keeps the stock rows of other pharmacies from
    // multiplying the drug lines. Both joins are inner, so a drug without a row in either table is
    // not listed. Sorting by GZDJ00 and DXSYBZ first brings rows of the same colour together.
    // CKDH00 and YPNM00 are selected for LoadInjectionLines.
    ReopenQuery(QueryPrint_ZJ,
        u"SELECT trim(C.YPMC00)::varchar2||'/'||trim(C.YPGG00)::varchar2 as YPMC00,"
        "    C.LSDJ00,cast(C.CKSL00 as varchar2(20))||TRIM(C.CKDW00)::varchar2 as LYSL00,C.CKSL00,"
        "    D.DXSYBZ,D.JXBH00,D.YLBH00,X.GZDJ00,C.CKDH00,C.YPNM00,"
        "    SF_YF_EXROUND(C.LSDJ00*C.CKSL00, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YPCKMX C,BM_YD0000 D,YF_YPKCXX X"
        " WHERE C.CKDH00=:CKDH00"
        "      AND  C.YPNM00=D.YPNM00"
        "      AND  C.YPNM00=X.YPNM00"
        "      AND  X.YFBMBH=:YFBMBH"
        " ORDER BY X.GZDJ00,D.DXSYBZ,D.JXBH00,D.YLBH00,C.YPNM00"_sql,
        RoundingAnd(QueryZJLYD, {u"CKDH00"_s, u"YFBMBH"_s}));
    LoadInjectionLines();
}

void TfrmYF_BQLY::LoadInjectionLines()
{
    if (!HasRows(QueryPrint_ZJ)) {
        QueryZJYMX->Close();
        return;
    }
    // Goes back from the dispensed drug to the request lines behind it: the same slip, narrowed to
    // one drug, in bed order.
    ReopenQuery(QueryZJYMX,
        u"SELECT ZYH000,BRXM00,YPQLPC,YPMC00,YPGG00,LSDJ00,YPZSL0,QLDW00,"
        "concat(cast(CSL000 as varchar2(20)),JLDW00) AS DJL000,PCMC00,"
        "       concat(YFSMMC,YPYFMC,ZJYFMC,XMYFMC) as YYFF00,THBZ00,CH0000,"
        "       SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YZYPSQ"
        " WHERE YPNM00=:YPNM00"
        "  AND CKDH00=:CKDH00"
        " ORDER BY CH0000"_sql,
        RoundingAnd(QueryPrint_ZJ, {u"YPNM00"_s, u"CKDH00"_s}));
}

// Runs in a fixed order: question, identity check, booking, reload. A refusal at either of the
// first two leaves before anything is booked. The slips come from the selection of the visible
// tab, though the first test is passed when either list has rows.
void TfrmYF_BQLY::TBtnConfirmClick()
{
    if (!HasRows(QueryKFLYD) && !HasRows(QueryZJLYD))
        return;
    QString joined;
    JoinSelectedRowValues(SlipGrid(), u"CKDH00"_s, u"\n"_s, joined);
    // Empty parts are dropped, so an empty selection gives an empty list and not a list holding
    // one blank slip number.
    const QStringList slips = joined.split(u'\n', Qt::SkipEmptyParts);
    if (!ConfirmYesNo(TWardCollection::Question(slips), 3))
        return;
    int collectorNo = -1;
    QString collectorName;
    if (!VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, QString::number(WardId()), collectorNo, collectorName))
        return;
    try {
        TWardCollection(WardId()).Confirm(OralTab() ? u"1"_s : u"0"_s, slips, collectorNo);
    } catch (const DbError& e) {
        // A lost connection is passed on to the guard around the handler. Any other database error
        // is shown here, and the return skips the reload, so the lists stay as they were for
        // another try.
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.Message());
        return;
    }
    ShowInfo(u"确认成功!"_s);
    Reload();
}

// Prints the slip under the cursor, not the selected ones. The values handed to the printer are
// positional, so their order and the empty places matter.
void TfrmYF_BQLY::TBtnPrintClick()
{
    const QString ward = CmbBQ->currentText();
    if (OralTab()) {
        if (HasRows(QueryPrint_KF))
            Printer.RequisitionSlip({QueryKFLYD->FieldByName(u"CKDH00"_s).AsString(), ward, QString(), u"1"_s,
                QString(), QString(), u"1"_s, u"0"_s, u"1"_s});
        return;
    }
    if (HasRows(QueryPrint_ZJ))
        Printer.SummaryRequisition(
            {QueryZJLYD->FieldByName(u"CKDH00"_s).AsString(), ward, QString(), QString(), u"1"_s, u"1"_s, u"0"_s});
}

void TfrmYF_BQLY::TBtnDRDYClick()
{
    if (!OralTab() || !HasRows(QueryBRXX))
        return;
    // Differs from the oral print of the whole slip in the fifth value, which is empty there and
    // carries the patient's ZYID00 here.
    Printer.RequisitionSlip({QueryBRXX->FieldByName(u"CKDH00"_s).AsString(), CmbBQ->currentText(), QString(), u"1"_s,
        QueryBRXX->FieldByName(u"ZYID00"_s).AsString(), QString(), u"1"_s, u"0"_s, u"1"_s});
}

// Opens the summary even when the list is empty; the slip number is then an empty string. The
// printer is handed on before the preset, so the summary prints through the same one as this
// window.
TfrmYF_BQKFHZ* TfrmYF_BQLY::TBtnHZClick()
{
    Query* slips = OralTab() ? QueryKFLYD : QueryZJLYD;
    const QString slip = HasRows(slips) ? slips->FieldByName(u"CKDH00"_s).AsString() : QString();
    auto* summary = CreateForm<TfrmYF_BQKFHZ>();
    summary->Printer = Printer;
    try {
        summary->PresetSlip(slip, !OralTab(), WardId());
    } catch (const DbError& e) {
        // The summary opens even so, as it always did.
        if (IsConnectionLost(e))
            throw;
    }
    summary->show();
    return summary;
}

// Also reached by a double click on an injection slip. Returns null when there is no slip or its
// lines could not be read, so a caller has to test the result.
TfrmYF_BQZJMX_CX* TfrmYF_BQLY::TBtnMXClick()
{
    if (!HasRows(QueryZJLYD))
        return nullptr;
    auto* detail = CreateForm<TfrmYF_BQZJMX_CX>();
    detail->WardName = CmbBQ->currentText();
    detail->Printer = Printer;
    try {
        detail->OpenSlip(QueryZJLYD->FieldByName(u"CKDH00"_s).AsString());
    } catch (const DbError& e) {
        // Not told, as before; the half-made window goes.
        detail->CloseForm();
        // The window has been closed before this test, so it does not linger when a lost
        // connection is passed on either.
        if (IsConnectionLost(e))
            throw;
        return nullptr;
    }
    detail->show();
    return detail;
}

// The base class sees the key first. Setting key to 0 marks it as used. Alt+1 goes to the ward
// box, Alt+6 to the slips and Alt+7 to the drug lines of the visible tab; Alt+4 and Alt+5 are
// absent because the tab captions carry them as mnemonics.
void TfrmYF_BQLY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier))
        return;
    if (key == Qt::Key_1) {
        key = 0;
        CmbBQ->setFocus();
    } else if (key == Qt::Key_6) {
        key = 0;
        SlipGrid()->setFocus();
    } else if (key == Qt::Key_7) {
        key = 0;
        (OralTab() ? DBGridEh1 : DBGridEh2)->setFocus();
    }
}
