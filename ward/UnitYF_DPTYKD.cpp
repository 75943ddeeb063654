/*
 * Records the return of admixture drugs already dispensed to inpatients, and lists the returns
 * made. Both pages share one tree of wards and patients: BuildReturnTree fills it for the page in
 * front, and TreeClick loads that page's list. On the order page the current order, or a scanned
 * label, decides the lines below; these are ticked by batch and saved as a return, after which the
 * list is read again. On the query page a row shows its detail, and ticked rows go to the report.
 * Two flags, scrollHandlerOn_ and writingTicks_, keep the handlers quiet while the code itself
 * moves a cursor or writes ticks.
 */
#include "UnitYF_DPTYKD.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardReturns.h"
#include "uWardStatements.h"
#include "uWardWidgets.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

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

const bool registeredTfrmYF_DPTYKD = RegisterForm<TfrmYF_DPTYKD>();

// Appends the columns behind those already there and reports the change once at the end. The tick
// columns are added before this call and so keep index 0, which the CheckChanged handler counts
// on.
void Columns(TDBGridEh* grid, const QList<QPair<QString, QString>>& columns)
{
    for (const auto& [field, caption] : columns)
        grid->AddColumn(u"col"_s + field, field, caption, 70);
    grid->ColumnsChanged();
}

// The lines that can still be returned: more dispensed than returned so far, TYBZ00 still '0', and
// a patient whose BRZT00 starts with 2. It ends inside its where clause, so OpenLines can append
// further AND conditions. FLAG00 starts as a constant 0, the empty tick. BCCXSL converts B's
// quantity to the unit of the request: SYZSL0 50 with ZHL000 1 against 10 in Q gives 5.
const Sql kLines
    = u"select  0 FLAG00,Q.CKDH00,Q.YPQLPC,Q.TQDJH0,Q.YFBMBH,Q.BQBMBH,Q.DQKS00,Q.YZID00,Q.FYRQ00,Q.FYSJ00,"
      "Q.FYRQ00||' '||Q.FYSJ00 FYRQSJ,Q.ZYH000,Q.ZYID00,Q.LYRQ00,Q.LYSJ00,Q.BRXM00,Q.DJH000,"
      "(select BMMC00 from BM_BMBM00 where BMBH00=Q.DQKS00) KSMC00,(select BMMC00 from BM_BMBM00 where "
      "BMBH00=Q.YFBMBH) YFBMMC,(select BMMC00 from BM_BMBM00 where BMBH00=Q.BQBMBH) BQBMMC,A.YPBM00,Q.QLZT00,"
      "Q.YYRQ00,Q.YPNM00,Q.YPMC00,Q.YPGG00,Q.QLDW00,Q.YPZSL0,round(B.SYZSL0*B.ZHL000/Q.ZHL000,3) BCCXSL,Q.ZCXSL0,"
      "Q.LSDJ00,round(Q.YPZSL0*Q.LSDJ00,2) YPJE00,Q.ZFJE00,Q.PCMC00,Q.CSL000,Q.YPYFMC||' '||Q.YFSMMC YPYFMC,"
      "Q.BZ0000,Q.YPDLBH,cast(decode(Q.YPDLBH,'0','西药','1','成药','2','草药','其他') as varchar2(10))||"
      "(select YFLBMC from BQ_YFLB00 where YFLBID=A.YFID00) YPKM00,B.PSPC00,(select TXM000 from YF_JPMXBQ where "
      "mxbqid=B.mxbqid) TXM000,B.LSH000 "
      "from YF_YZYPSQ Q,BM_YD0000 A,YF_JPMXYZ B,ZY_BRXXB0 C where Q.YPNM00=A.YPNM00 and B.YPQLPC=Q.YPQLPC and "
      "Q.ZYID00=C.ZYID00 AND  Q.QLZT00 in ('2','4') and C.BRZT00 like '2%' and  Q.YPZSL0>Q.ZCXSL0 AND "
      "Q.CXBZ00 in('Z','+') and B.TYBZ00='0' "_sql;

// Prices to four decimals, amounts in cents.
void ShowMoney(TDBGridEh* grid)
{
    if (TGridColumn* price = grid->ColumnByField(u"LSDJ00"_s))
        price->DisplayFormat = u"0.0000"_s;
    if (TGridColumn* amount = grid->ColumnByField(u"YPJE00"_s))
        amount->DisplayFormat = u"0.00"_s;
}

} // namespace

// The order of the steps counts: BuildOrderAndQueryPages sets the two pages that the builders use
// as parents, and ConnectSignals needs all the widgets and queries to exist. No list is opened
// here.
TfrmYF_DPTYKD::TfrmYF_DPTYKD(QWidget* parent)
    : TWardReturnForm(parent, u"代配退药开单"_s, true)
{
    QWidget* c = pnlBaseFormContainer;

    auto* left = new QWidget(c);
    cxtwTYD = new TTreeView(left, u"cxtwTYD"_s);
    RadioButtonKTBR = NamedRadio(left, u"RadioButtonKTBR"_s, u"当前可退病人"_s);
    RadioButtonKTBR->setChecked(true);
    RadioButtonSSBR = NamedRadio(left, u"RadioButtonSSBR"_s, u"病区所有病人"_s);
    cbbKS = new TExpandComboBox(left, u"cbbKS"_s);
    // The ward choice only matters for the tree of all patients, so it stays off until
    // RadioButtonSSBR is chosen.
    cbbKS->setEnabled(false);
    cxButtonRefresh = NewPushButton(left, u"cxButtonRefresh"_s, u"刷新"_s);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(cxtwTYD, 1);
    for (QWidget* w : {static_cast<QWidget*>(RadioButtonKTBR), static_cast<QWidget*>(RadioButtonSSBR),
             static_cast<QWidget*>(cbbKS), static_cast<QWidget*>(cxButtonRefresh)})
        leftLayout->addWidget(w);

    cxPageControl1 = BuildOrderAndQueryPages(TS_TYKD, TS_TYCX);

    BuildOrderPage();

    BuildQueryPage();

    LayOutBody(left, cxPageControl1);

    ConnectSignals();
}

// Lays out the order page with two grids: the dispensed orders in QueryKD above, and below them
// the lines of the current order or scanned label in QueryTYKD.
void TfrmYF_DPTYKD::BuildOrderPage()
{
    cxDateKSRQ = DateEdit(TS_TYKD, u"cxDateKSRQ"_s);
    cxDateJSRQ = DateEdit(TS_TYKD, u"cxDateJSRQ"_s);
    edtLocTXM = NamedEdit(TS_TYKD, u"edtLocTXM"_s);
    SpeedButton1 = NewPushButton(TS_TYKD, u"SpeedButton1"_s, u"条码(&Q)"_s);
    cxTextEditYY = NamedEdit(TS_TYKD, u"cxTextEditYY"_s);
    cxButton2 = NewPushButton(TS_TYKD, u"cxButton2"_s, u"全选(&A)"_s);
    cxButton4 = NewPushButton(TS_TYKD, u"cxButton4"_s, u"保存(&S)"_s);
    btnTC = NewPushButton(TS_TYKD, u"btnTC"_s, u"退出"_s);
    QueryKD = NamedQuery(this, u"QueryKD"_s);
    DBGridEhKD = new TDBGridEh(TS_TYKD, u"DBGridEhKD"_s);
    DBGridEhKD->SetDataSet(QueryKD);
    Columns(DBGridEhKD,
        {{u"PXXH00"_s, u"序号"_s}, {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"病人"_s}, {u"YZID00"_s, u"医嘱号"_s},
            {u"YYRQ00"_s, u"用药时间"_s}, {u"FYRQSJ"_s, u"摆药时间"_s}, {u"PSPC00"_s, u"批次"_s},
            {u"YPMC00"_s, u"药品"_s}});
    DBGridEhTYKD = NewCachedGrid(TS_TYKD, QueryTYKD, u"QueryTYKD"_s, u"DBGridEhTYKD"_s);
    // The tick lives in FLAG00 as "1" or "0"; SetLineTicks and cxButton4Click compare with these
    // texts.
    DBGridEhTYKD->AddColumn(u"colFLAG00"_s, u"FLAG00"_s, u"选择"_s, 40)->SetCheckBox(u"1"_s, u"0"_s);
    Columns(DBGridEhTYKD,
        {{u"PSPC00"_s, u"批次"_s}, {u"TXM000"_s, u"条形码"_s}, {u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s},
            {u"QLDW00"_s, u"单位"_s}, {u"BCCXSL"_s, u"退药数量"_s}, {u"YPZSL0"_s, u"总数量"_s},
            {u"ZCXSL0"_s, u"已退数量"_s}, {u"LSDJ00"_s, u"单价"_s}, {u"YPJE00"_s, u"费用"_s},
            {u"YPKM00"_s, u"项目类别"_s}, {u"CKDH00"_s, u"摆药流水号"_s}});
    DBGridEhTYKD->SetEditable(true);
    // The grid has to be editable for the ticks to work, so the other columns are locked one by
    // one.
    for (TGridColumn* column : DBGridEhTYKD->Columns())
        column->ReadOnly = !column->IsCheckBox();
    ShowMoney(DBGridEhTYKD);
    // Ticked lines get a cyan background with black text. The flag is read for the record being
    // painted, not for the current one.
    DBGridEhTYKD->OnGetCellColors = [this](int record, TGridColumn*, QColor& background, QColor& text) {
        if (QueryTYKD->AsStringAt(record, QueryTYKD->FieldIndex(u"FLAG00"_s)) == u"1"_s) {
            background = QColor(0x00, 0xFF, 0xFF);
            text = Qt::black;
        }
    };
    // A label's barcode and a reason of some words stay readable beside the dates and buttons.
    edtLocTXM->setMinimumWidth(edtLocTXM->fontMetrics().horizontalAdvance(u'0') * 16);
    cxTextEditYY->setMinimumWidth(cxTextEditYY->fontMetrics().horizontalAdvance(u"退药原因"_s) * 4);
    // Two rows, so that the page fits a 1024 screen beside the ward tree: the dates and the barcode, then the
    // reason and the buttons.
    auto* orderBar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cxDateKSRQ), static_cast<QWidget*>(cxDateJSRQ),
             static_cast<QWidget*>(edtLocTXM), static_cast<QWidget*>(SpeedButton1)})
        orderBar->addWidget(w);
    orderBar->addStretch();
    auto* reasonBar = new QHBoxLayout;
    reasonBar->addWidget(new QLabel(u"原因："_s, TS_TYKD));
    reasonBar->addWidget(cxTextEditYY, 1);
    for (QWidget* w : {cxButton2, cxButton4, btnTC})
        reasonBar->addWidget(w);
    auto* orderLayout = new QVBoxLayout(TS_TYKD);
    orderLayout->addLayout(orderBar);
    orderLayout->addLayout(reasonBar);
    orderLayout->addWidget(DBGridEhKD, 1);
    orderLayout->addWidget(DBGridEhTYKD, 1);
}

// Lays out the query page: the returns in QueryTYCX above, the drug detail of the current one in
// QueryTYCXMX below. The checked radio button picks the date that the range applies to, by default
// the one of the order.
void TfrmYF_DPTYKD::BuildQueryPage()
{
    KSCXRQ = DateEdit(TS_TYCX, u"KSCXRQ"_s);
    JSCXRQ = DateEdit(TS_TYCX, u"JSCXRQ"_s);
    cxRadioKDSJ = NamedRadio(TS_TYCX, u"cxRadioKDSJ"_s, u"开单时间"_s);
    cxRadioKDSJ->setChecked(true);
    cxRadioTYSJ = NamedRadio(TS_TYCX, u"cxRadioTYSJ"_s, u"退药时间"_s);
    cxRadioTFSJ = NamedRadio(TS_TYCX, u"cxRadioTFSJ"_s, u"退费时间"_s);
    cxButtonSX = NewPushButton(TS_TYCX, u"cxButtonSX"_s, u"刷新(&F)"_s);
    btnCZ = NewPushButton(TS_TYCX, u"btnCZ"_s, u"重制(&F).."_s);
    DBGridEhTYCX = NewCachedGrid(TS_TYCX, QueryTYCX, u"QueryTYCX"_s, u"DBGridEhTYCX"_s);
    DBGridEhTYCX->AddColumn(u"colFLAG00"_s, u"FLAG00"_s, u"打印"_s, 40)->SetCheckBox(u"1"_s, u"0"_s);
    Columns(DBGridEhTYCX,
        {{u"CKDH00"_s, u"退药单号"_s}, {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"病人"_s}, {u"YPMC00"_s, u"药品名称"_s},
            {u"YPZSL0"_s, u"数量"_s}, {u"QLZT00"_s, u"状态"_s}, {u"KDRQSJ"_s, u"开单时间"_s},
            {u"TYRQSJ"_s, u"退药时间"_s}, {u"TFRQSJ"_s, u"退费时间"_s}, {u"KDR000"_s, u"开单人"_s},
            {u"TYR000"_s, u"退药人"_s}, {u"TFR000"_s, u"退费人"_s}, {u"TYYY00"_s, u"退药原因"_s}});
    DBGridEhTYCX->SetEditable(true);
    for (TGridColumn* column : DBGridEhTYCX->Columns())
        column->ReadOnly = !column->IsCheckBox();
    if (TGridColumn* state = DBGridEhTYCX->ColumnByField(u"QLZT00"_s)) {
        // Captions and keys pair up by position, so both lists must change together: key "5"
        // stands sixth and shows as "已退药".
        state->PickList = {u"未记账"_s, u"已记账"_s, u"已发药"_s, u"作废"_s, u"已领药"_s, u"已退药"_s, u"已退费"_s};
        state->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    }
    QueryTYCXMX = NamedQuery(this, u"QueryTYCXMX"_s);
    DBGridEhTYCXMX = new TDBGridEh(TS_TYCX, u"DBGridEhTYCXMX"_s);
    DBGridEhTYCXMX->SetDataSet(QueryTYCXMX);
    Columns(DBGridEhTYCXMX,
        {{u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"QLDW00"_s, u"单位"_s}, {u"YPZSL0"_s, u"数量"_s},
            {u"LSDJ00"_s, u"单价"_s}, {u"YPJE00"_s, u"费用"_s}, {u"TYYY00"_s, u"退药原因"_s}});
    ShowMoney(DBGridEhTYCXMX);
    auto* queryBar = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(KSCXRQ), static_cast<QWidget*>(JSCXRQ), static_cast<QWidget*>(cxRadioKDSJ),
             static_cast<QWidget*>(cxRadioTYSJ), static_cast<QWidget*>(cxRadioTFSJ), static_cast<QWidget*>(cxButtonSX),
             static_cast<QWidget*>(btnCZ)})
        queryBar->addWidget(w);
    queryBar->addStretch();
    auto* queryLayout = new QVBoxLayout(TS_TYCX);
    queryLayout->addLayout(queryBar);
    queryLayout->addWidget(DBGridEhTYCX, 2);
    queryLayout->addWidget(DBGridEhTYCXMX, 1);
}

// Ties the widgets to the loading steps. The radio buttons are connected by clicked and the ward
// choice by activated, signals that Qt sends for the user's action and not when code sets a value,
// so filling or presetting them builds no tree.
void TfrmYF_DPTYKD::ConnectSignals()
{
    cxtwTYD->OnClick = [this](TTreeNode*) { TreeClick(); };
    connect(cxButtonRefresh, &QPushButton::clicked, this, Guarded([this] { BuildReturnTree(u"0"_s, u"0"_s); }));
    for (QRadioButton* r : {RadioButtonKTBR, RadioButtonSSBR})
        connect(r, &QRadioButton::clicked, this, Guarded([this] {
            cbbKS->setEnabled(RadioButtonSSBR->isChecked());
            BuildReturnTree(u"0"_s, u"0"_s);
        }));
    // The chosen ward has no effect on the tree of returnable patients, so a rebuild would be
    // wasted there.
    connect(cbbKS, &QComboBox::activated, this, Guarded([this] {
        if (RadioButtonSSBR->isChecked())
            BuildReturnTree(u"0"_s, u"0"_s);
    }));
    // LoadDispensedAdmixtures turns the flag off while it reopens QueryKD and then loads the lines
    // itself; otherwise they could be read more than once.
    connect(QueryKD, &Query::CurrentChanged, this, Guarded([this] {
        if (scrollHandlerOn_)
            LoadReturnableLines();
    }));
    connect(edtLocTXM, &QLineEdit::returnPressed, this, Guarded([this] { LabelScanned(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        edtLocTXM->clear();
        edtLocTXM->setFocus();
    });
    // The button's caption is its state: "全选(&A)" means the next click ticks all lines.
    // SetLineTicks changes the caption, so both must keep exactly the same text.
    connect(cxButton2, &QPushButton::clicked, this,
        Guarded([this] { SetLineTicks(cxButton2->text() == u"全选(&A)"_s ? u"0"_s : u"1"_s); }));
    connect(DBGridEhTYKD, &TDataGrid::CheckChanged, this, Guarded([this](int record, TGridColumn*) {
        if (writingTicks_)
            return;
        // The grid flipped the line itself; the batch follows the line's new tick.
        writingTicks_ = true;
        // Puts the clicked line back to its old tick, because SetLineTicks toggles from what it
        // finds. A line at "0" is flipped to "1" by the grid, returned to "0" here, and then set
        // to "1" together with its batch. Without this step the toggle would undo the click. The
        // flag stops the handler from answering its own change.
        DBGridEhTYKD->SetChecked(record, DBGridEhTYKD->Column(0),
            QueryTYKD->AsStringAt(record, QueryTYKD->FieldIndex(u"FLAG00"_s)) != u"1"_s);
        writingTicks_ = false;
        SetLineTicks(u"2"_s, record);
    }));
    connect(cxButton4, &QPushButton::clicked, this, Guarded([this] { cxButton4Click(); }));
    connect(cxButtonSX, &QPushButton::clicked, this, Guarded([this] { LoadAdmixtureReturns(); }));
    connect(btnCZ, &QPushButton::clicked, this, Guarded([this] { btnCZClick(); }));
    // Shows the drug of the current return. The detail is closed first, so an empty list leaves no
    // earlier drug standing. Quantities and amounts are negated in the select, so a stored -3
    // shows as 3.
    connect(QueryTYCX, &Query::CurrentChanged, this, Guarded([this] {
        QueryTYCXMX->Close();
        if (!QueryTYCX->Active() || QueryTYCX->IsEmpty())
            return;
        QueryTYCXMX->SetSQL(u"select a.YPMC00, a.YPGG00, a.QLDW00, -a.YPZSL0 YPZSL0,a.LSDJ00,"
                            "-ROUND(a.YPZSL0*a.LSDJ00,2) YPJE00, -a.ZFJE00 ZFJE00, a.BZ0000,a.TYYY00 "
                            "from yf_yzypsq a where a.ypqlpc=:ypqlpc"_sql);
        QueryTYCXMX->ParamByName(u"ypqlpc"_s).SetAsString(QueryTYCX->FieldByName(u"YPQLPC"_s).AsString());
        QueryTYCXMX->Open();
    }));
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseForm(); });
    // The refresh button and the patient choice serve the order page only. Since the pages share
    // the tree, it is rebuilt on each switch, with mode "0" for orders and "4" for returns.
    connect(cxPageControl1, &QTabWidget::currentChanged, this, Guarded([this] {
        const bool order = OrderPage();
        for (QWidget* w : {static_cast<QWidget*>(cxButtonRefresh), static_cast<QWidget*>(RadioButtonKTBR),
                 static_cast<QWidget*>(RadioButtonSSBR)})
            w->setEnabled(order);
        cbbKS->setEnabled(order && RadioButtonSSBR->isChecked());
        BuildReturnTree(order ? u"0"_s : u"4"_s, u"0"_s);
    }));
}

void TfrmYF_DPTYKD::FormCreate()
{
    TWardReturnForm::FormCreate();
    FillWardChoice(cbbKS);
}

// Sets the four date edits to today by the workstation's clock and opens the order page. The tab
// signal is blocked because its handler would build the tree too, beside the call made here. The
// focus goes to the reason last, since loading the list puts it in the barcode edit.
void TfrmYF_DPTYKD::FormShow()
{
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {cxDateKSRQ, cxDateJSRQ, KSCXRQ, JSCXRQ})
        d->setDate(today);
    const QSignalBlocker quiet(cxPageControl1);
    cxPageControl1->setCurrentWidget(TS_TYKD);
    BuildReturnTree(u"0"_s, u"0"_s);
    cxTextEditYY->setFocus();
}

bool TfrmYF_DPTYKD::OrderPage() const
{
    return cxPageControl1->currentWidget() == TS_TYKD;
}

// Modes below 4 belong to the order page, the others to the query page. "0" and "4" show all
// patients, "2" and "5" the stay chosen in ChooseInpatient, "3" and "6" the patient of a card; key
// holds that id, or "0" when there is none. The tree ends with a selected node and its list
// loaded.
void TfrmYF_DPTYKD::BuildReturnTree(const QString& mode, const QString& key)
{
    const bool order = mode.toInt() < 4;
    QVariantMap params;
    // Yields the condition for the wanted patient and fills params with the values for it and the
    // range, so it has to run before the statements are put together.
    const Sql patient = ReturnTreeValues(
        mode, key, order ? cxDateKSRQ->date() : KSCXRQ->date(), order ? cxDateJSRQ->date() : JSCXRQ->date(), params);
    Sql wardSql, patientSql;
    QString nameField = u"BRXM00"_s, bedField = u"CH0000"_s;
    TReturnTreeSql tree;
    // Only mode "0" can show the whole ward; a patient that was chosen or read from a card goes
    // through the statements below even with that button checked. The names and beds come from
    // other fields here, hence the two changed names.
    if (mode == u"0"_s && RadioButtonSSBR->isChecked()) {
        tree = WholeWardTreeSql(cbbKS->CurrentValue());
        nameField = u"XM0000"_s, bedField = u"RYCWH0"_s;
    } else if (order) {
        // Stands in both statements, so that a ward appears only if it has a patient to show. Its
        // tests on quantity and state are those of kLines, which keeps patients with nothing left
        // to return out of the tree.
        const Sql open = u" and A.YPZSL0>A.ZCXSL0 AND A.QLZT00 IN ('2','4') AND C.BRZT00 like '2%' AND A.PSPC00 is not "
                         "null and A.CXBZ00 in('Z','+') and A.FYRQ00>=:KSRQ00 and A.FYRQ00<=:JSRQ00 "_sql;
        wardSql
            = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 B where BMXZ00='9' and Exists (select 1 "
              "FROM YF_YZYPSQ A,ZY_BRXXB0 C  WHERE  A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 AND A.ZYID00=C.ZYID00 "_sql
            + patient + open + u" ) Order by PXXH00,BMBH00 "_sql;
        patientSql = u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 FROM YF_YZYPSQ A,BM_BMBM00 B,ZY_BRXXB0 C  "
                     "WHERE  A.YFBMBH=:YFBMBH AND A.BQBMBH=B.BMBH00 AND A.ZYID00=C.ZYID00  AND A.BQBMBH=:BQBMBH "_sql
            + patient + open + u" ORDER BY A.CH0000 "_sql;
    } else {
        // The query is not limited to this pharmacy.
        params.remove(u"YFBMBH"_s);
        // The same condition limits the list in LoadAdmixtureReturns, so tree and list follow the
        // same kind of date.
        const Sql dates = QueryDateCondition();
        wardSql = u"SELECT BMBH00,BMMC00 FROM BM_BMBM00 B where BMXZ00='9' and Exists (select 1 "
                  " from yf_yzypsq a,zy_brxxb0 c where  a.BQBMBH=b.BMBH00 and a.zyid00=c.zyid00 and a.cxbz00='-' "
                  "and a.CXJPID<>0 "_sql
            + patient + dates + u" ) order by PXXH00,BMBH00 "_sql;
        patientSql = u"SELECT DISTINCT A.ZYID00,A.BRXM00,A.CH0000,A.ZYH000 "
                     " from yf_yzypsq a,bm_bmbm00 b,zy_brxxb0 c where a.BQBMBH=b.bmbh00 and a.zyid00=c.zyid00 and "
                     "a.cxbz00='-' and a.CXJPID<>0 AND a.BQBMBH=:BQBMBH "_sql
            + patient + dates + u" order by A.CH0000 "_sql;
    }
    // Still empty unless the whole-ward branch has set it. Both levels of the tree take the same
    // values.
    if (tree.Departments.IsEmpty())
        tree = {wardSql, params, patientSql, params};
    FillReturnTree(cxtwTYD, {}, tree, nameField, bedField, true);
    const QList<TTreeNode*> nodes = cxtwTYD->Nodes();
    // Prefers the node after the first, then the first; value(0) gives a null pointer when the
    // tree has no nodes at all.
    cxtwTYD->SetSelected(nodes.size() > 1 ? nodes[1] : nodes.value(0));
    TreeClick();
}

// The page in front decides which list the node applies to. BuildReturnTree calls this as well, so
// a click and a rebuild load in the same way.
void TfrmYF_DPTYKD::TreeClick()
{
    if (OrderPage())
        LoadDispensedAdmixtures();
    else
        LoadAdmixtureReturns();
}

// Fills QueryKD for the selected node: level "2" gives the orders of a ward, level "3" those of
// one patient. Afterwards it loads the lines of the first order and readies the barcode edit for
// the next scan.
void TfrmYF_DPTYKD::LoadDispensedAdmixtures()
{
    const TNodeTYDHInfo node = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(node.StayId);
    QString start, end;
    ReturnDateRange(cxDateKSRQ->date(), cxDateJSRQ->date(), start, end);
    // The row number is worked out after the where clause, so PXXH00 runs from 1 without gaps over
    // the rows shown, by bed, time and order.
    const Sql head = u"select cast(row_number() over (order by a.CH0000,a.YYRQ00,a.YZID00,a.YZMXID) as numeric) PXXH00,"
                     " a.* from VW_JP_DPTYKD a where "_sql;
    // Level "1" keeps this condition, which no row meets: the list opens with its columns but
    // empty instead of loading every ward.
    Sql sql = head + u"1=2 "_sql;
    QVariantMap params;
    if (node.Level != u"1"_s) {
        params = {{u"YFBMBH"_s, PharmacyDeptNo}, {u"BQBMBH"_s, node.DeptNo}, {u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}};
        sql = head + u"1=1 and a.YFBMBH=:YFBMBH and a.BQBMBH=:BQBMBH "_sql;
        if (node.Level == u"3"_s) {
            sql = sql + u" and ZYID00=:ZYID00 "_sql;
            params[u"ZYID00"_s] = node.StayId;
        }
        sql = sql + u" and a.FYRQ00>=:KSRQ00 and a.FYRQ00<=:JSRQ00 order by PXXH00"_sql;
    }
    // Reopening moves the cursor, and each move would load the lines through CurrentChanged. They
    // are loaded once, after the flag is on again.
    scrollHandlerOn_ = false;
    OpenAgain(QueryKD, sql, params);
    scrollHandlerOn_ = true;
    LoadReturnableLines();
    edtLocTXM->clear();
    edtLocTXM->setFocus();
}

// Both ways to the lines, the current order and the scanned label, come through here. Sorting by
// PSPC00 keeps the lines of one batch together, as they are ticked together.
void TfrmYF_DPTYKD::OpenLines(const Sql& condition, const QVariantMap& params)
{
    OpenAgain(QueryTYKD, kLines + condition + u" order by B.PSPC00,Q.YPQLPC"_sql, params);
}

// Loads the lines of the current order at its time of use, both needed because YZID00 alone does
// not limit the time. Without a current order the statement still runs, with "0" as the order, so
// the lines of an earlier one do not stay on screen.
void TfrmYF_DPTYKD::LoadReturnableLines()
{
    const bool any = QueryKD->Active() && !QueryKD->IsEmpty();
    OpenLines(u" AND Q.YFBMBH=:YFBMBH and Q.YZID00=:YZID00 and Q.YYRQ00=:YYRQ00 "_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"YZID00"_s, any ? QueryKD->FieldByName(u"YZID00"_s).AsString() : u"0"_s},
            {u"YYRQ00"_s, any ? QueryKD->FieldByName(u"YYRQ00"_s).AsString() : QString()}});
}

// Replaces the lines with those of the scanned label and ticks them all, whichever order is
// current above. A label id of 0 means that none was found, and the lines then stay as they were.
// Whether it worked, failed or threw a DbError, the edit is emptied and focused for the next scan.
void TfrmYF_DPTYKD::LabelScanned()
{
    const QString text = edtLocTXM->text();
    if (text.trimmed().isEmpty())
        return;
    try {
        const qint64 label = TAdmixtureReturnOrder().LabelId(text);
        if (label == 0) {
            ShowError(u"没找到明细标签:"_s + text);
        } else {
            OpenLines(u" AND b.MXBQID=:MXBQID "_sql, {{u"MXBQID"_s, label}});
            // SetLineTicks returns early when the label has no returnable lines, so the caption is
            // reset here first; with lines it then changes to "全不选(&B)".
            cxButton2->setText(u"全选(&A)"_s);
            SetLineTicks(u"0"_s);
        }
    } catch (const DbError& e) {
        ShowErrorDetail(u"提示："_s + e.Message(), e.Message());
    }
    edtLocTXM->clear();
    edtLocTXM->setFocus();
}

// Mode "0" ticks all lines, "1" clears them, and any other toggles the batch of the given record,
// or of the current line when record is negative. The wanted ticks are worked out in a list first
// and then written, so the rows are compared before any of them changes.
void TfrmYF_DPTYKD::SetLineTicks(const QString& mode, int record)
{
    if (!QueryTYKD->Active() || QueryTYKD->IsEmpty())
        return;
    const int current = QueryTYKD->RecNo();
    const int flag = QueryTYKD->FieldIndex(u"FLAG00"_s);
    const int batch = QueryTYKD->FieldIndex(u"PSPC00"_s);
    QList<bool> ticks;
    for (int r = 0; r < QueryTYKD->RecordCount(); ++r)
        ticks << (QueryTYKD->AsStringAt(r, flag) == u"1"_s);
    if (mode == u"0"_s || mode == u"1"_s) {
        ticks.fill(mode == u"0"_s);
        // The caption now offers the opposite, which is what the button's handler reads at the
        // next click.
        cxButton2->setText(mode == u"0"_s ? u"全不选(&B)"_s : u"全选(&A)"_s);
    } else {
        // RecNo counts from 1 and the record index from 0, so RecNo 3 is index 2; the writing loop
        // below adds the 1 back.
        const int at = record < 0 ? current - 1 : record;
        const bool ticked = !ticks.value(at);
        // The clicked line decides for its whole batch: if it was clear, all lines with the same
        // PSPC00 end up ticked, including those that already were.
        const QString bag = QueryTYKD->AsStringAt(at, batch);
        for (int r = 0; r < ticks.size(); ++r)
            if (QueryTYKD->AsStringAt(r, batch) == bag)
                ticks[r] = ticked;
    }
    // Posting a tick may raise CheckChanged, whose handler would then toggle the batch again.
    writingTicks_ = true;
    for (int r = 0; r < ticks.size(); ++r) {
        // Only lines whose tick differs are edited, which spares needless cursor moves and posts.
        if ((QueryTYKD->AsStringAt(r, flag) == u"1"_s) == ticks[r])
            continue;
        QueryTYKD->SetRecNo(r + 1);
        QueryTYKD->Edit();
        QueryTYKD->FieldByName(u"FLAG00"_s).SetAsString(ticks[r] ? u"1"_s : u"0"_s);
        QueryTYKD->Post();
    }
    writingTicks_ = false;
    // The loop moved the cursor to each line it wrote, so the user's line is made current again.
    QueryTYKD->SetRecNo(current);
}

// Saves the ticked lines as one return. It stops without a change when there is no line, no
// reason, no tick or no consent to the summary. The summary adds up by drug, while the lines
// themselves are handed to Save one by one.
void TfrmYF_DPTYKD::cxButton4Click()
{
    if (!QueryTYKD->Active() || QueryTYKD->IsEmpty())
        return;
    const std::optional<QString> reason = GivenReason(cxTextEditYY);
    if (!reason)
        return;
    struct Drug
    {
        QString Name, Strength, Unit;
        double Total = 0;
    };
    // A list instead of a map keeps the drugs in the order in which they first appear in the grid.
    QList<QPair<QString, Drug>> drugs;
    QList<TAdmixtureReturnLine> lines;
    QString ward;
    const auto at = [this](int r, const char* f) {
        return QueryTYKD->AsStringAt(r, QueryTYKD->FieldIndex(QString::fromLatin1(f)));
    };
    for (int r = 0; r < QueryTYKD->RecordCount(); ++r) {
        if (at(r, "FLAG00") != u"1"_s)
            continue;
        if (ward.isEmpty())
            ward = at(r, "BQBMMC");
        // A request line can come up in several rows through the join in kLines, so YPQLPC goes
        // together with LSH000 to tell them apart.
        lines << TAdmixtureReturnLine {at(r, "YPQLPC").toLongLong(), at(r, "LSH000").toLongLong()};
        const QString drug = at(r, "YPNM00");
        auto found = std::find_if(drugs.begin(), drugs.end(), [&](const auto& d) { return d.first == drug; });
        if (found == drugs.end()) {
            drugs.append({drug, Drug {at(r, "YPMC00"), at(r, "YPGG00"), at(r, "QLDW00"), 0}});
            found = drugs.end() - 1;
        }
        // Ticked lines of 0.5 and 1.5 of the same YPNM00 become one entry of 2 in the question.
        found->second.Total += at(r, "BCCXSL").toDouble();
    }
    if (lines.isEmpty()) {
        ShowTip(u"您还未选择下方的退药单据,不能保存!"_s);
        return;
    }
    const QString site = GetSysParam(u"YF_BQTYTSYYDM"_s, QString());
    // The question about booking is asked only where the parameter names this hospital; elsewhere
    // booking is false without asking. Answering no does not cancel the return, it only saves it
    // without booking.
    const bool booking = !site.isEmpty() && LocalHospitalId == site && ConfirmYesNo(u"是否进行借药记账？"_s, 3);
    // The number given is that of different drugs, not of ticked lines.
    QString text = ward + (booking ? u",直接借药记账如下(共"_s : u",需要归还药品如下(共"_s)
        + QString::number(drugs.size()) + u"个药品):"_s;
    // Fifteen significant digits drop the rounding noise of the sum: 0.1 and 0.2 read as 0.3, and
    // whole amounts show no decimals.
    for (const auto& [id, d] : drugs)
        text += u"\r"_s + d.Name + u"["_s + d.Strength + u"] "_s + QString::number(d.Total, 'g', 15) + d.Unit + u";"_s;
    if (!ConfirmYesNo(text, 3))
        return;
    // Either kind of failure returns before the success message and the reload, so the lines keep
    // their ticks and the reason its text. A lost connection gets its own message.
    try {
        TAdmixtureReturnOrder().Save(lines, *reason, booking);
    } catch (const DbError& e) {
        if (IsConnectionLost(e)) {
            ShowConnectionLost(e);
            return;
        }
        ShowErrorDetail(e.Message(), e.ErrorDetail());
        return;
    }
    ShowTip(u"已退药成功！"_s);
    // Reads the orders and lines again, so that the quantities already returned are current and no
    // tick is carried over to a second save.
    LoadDispensedAdmixtures();
}

// Lists the returns of the selected ward or patient in the query page's range. As on the order
// page, the top node matches no row, so the list is empty until a ward is chosen.
void TfrmYF_DPTYKD::LoadAdmixtureReturns()
{
    const TNodeTYDHInfo node = NodeInfo(cxtwTYD->Selected());
    ShowPatientInfo(node.StayId);
    QString start, end;
    ReturnDateRange(KSCXRQ->date(), JSCXRQ->date(), start, end);
    QVariantMap params {{u"KSRQ00"_s, start}, {u"JSRQ00"_s, end}};
    Sql condition = u" and 1=2 "_sql;
    if (node.Level == u"2"_s) {
        condition = u" and a.BQBMBH=:BQBMBH "_sql;
        params[u"BQBMBH"_s] = node.DeptNo;
    } else if (node.Level == u"3"_s) {
        condition = u" and a.BQBMBH=:BQBMBH AND a.ZYID00=:ZYID00 "_sql;
        params[u"BQBMBH"_s] = node.DeptNo;
        params[u"ZYID00"_s] = node.StayId;
    }
    // Returns are the rows with CXBZ00 '-' and a CXJPID other than 0. Each of the three times is
    // blank when its date is '20991231', and quantities and amounts are negated for display.
    // FLAG00 is text here, so the tick compares with "1" and "0".
    OpenAgain(QueryTYCX,
        u" select cast(row_number() over () as numeric) PXXH00,b.* from ("
        "select a.CKDH00,cast('0' as varchar2(1)) FLAG00,a.YPQLPC,a.CH0000,a.YZID00,b.BMMC00 YFMC00,c.BMMC00 KSMC00,"
        "decode(a.FYRQ00,'20991231','',a.FYRQ00||' '||a.FYSJ00) TYRQSJ,"
        "decode(a.SRRQ00,'20991231','',a.SRRQ00||' '||a.SRSJ00) KDRQSJ,decode(a.JZRQ00,'20991231','',a.JZRQ00||' '||"
        "a.JZSJ00) TFRQSJ,a.QLZT00,a.PSPC00,a.YYRQ00,a.BRXM00,a.YPMC00, a.YPGG00, a.QLDW00, -a.YPZSL0 YPZSL0,a.LSDJ00,"
        "(select zwxm00 from bm_ygbm00 where ygbh00=a.czy000) KDR000,"
        "(select zwxm00 from bm_ygbm00 where ygbh00=a.lyr000) TFR000,"
        "(select zwxm00 from bm_ygbm00 where ygbh00=a.fyr000) TYR000,"
        "-ROUND(a.YPZSL0*a.LSDJ00,2) YPJE00, -a.ZFJE00 ZFJE00, a.BZ0000,a.TYYY00 "
        " from yf_yzypsq a,bm_bmbm00 b,bm_bmbm00 c where  a.yfbmbh=b.bmbh00 and a.DQKS00=c.bmbh00 and a.cxbz00='-' "
        "and a.CXJPID<>0 "_sql
            + condition + QueryDateCondition()
            + u"order by b.PXXH00,B.BMBH00,a.CH0000,a.yyrq00,a.ckdh00,a.brxm00,a.yzid00 ) b "_sql,
        params);
}

// The returned text uses the alias a and needs KSRQ00 and JSRQ00 bound by the caller. The last
// line serves the opening date, the choice checked at the start.
Sql TfrmYF_DPTYKD::QueryDateCondition() const
{
    if (cxRadioTYSJ->isChecked())
        return u" and a.FYRQ00>=:KSRQ00 and a.FYRQ00<=:JSRQ00 "_sql;
    if (cxRadioTFSJ->isChecked())
        return u" and a.JZRQ00>=:KSRQ00 and a.JZRQ00<=:JSRQ00 "_sql;
    return u" and a.SRRQ00>=:KSRQ00 and a.SRRQ00<=:JSRQ00 "_sql;
}

// Collects the ids of the ticked returns over the whole list and hands them to the report as one
// text such as "12,15". Reading by record number leaves the cursor alone; moving it would reopen
// the detail for each row passed.
void TfrmYF_DPTYKD::btnCZClick()
{
    QStringList ids;
    // A list that is not open skips the loop, which leads to the same message as having no tick.
    for (int r = 0; QueryTYCX->Active() && r < QueryTYCX->RecordCount(); ++r)
        if (QueryTYCX->AsStringAt(r, QueryTYCX->FieldIndex(u"FLAG00"_s)) == u"1"_s)
            ids << QueryTYCX->AsStringAt(r, QueryTYCX->FieldIndex(u"YPQLPC"_s));
    if (ids.isEmpty()) {
        ShowTip(u"请选择退药单据！"_s);
        return;
    }
    // 180 rows still go through, 181 are refused.
    if (ids.size() > 180) {
        ShowTip(u"你选择的退药单据太多(180条),请重新选择！"_s);
        return;
    }
    PrintWardReturnDetailReport(ids.join(u','), u"V"_s, u"1"_s, {}, {}, {});
}

// Limits the tree to one chosen stay, on whichever page is in front.
void TfrmYF_DPTYKD::ChooseInpatient()
{
    const QString id = ChooseStay();
    BuildReturnTree(OrderPage() ? u"2"_s : u"5"_s, id);
}

// Limits the tree to the patient of the card; when no patient comes back, nothing changes.
void TfrmYF_DPTYKD::ReadCard()
{
    const QString patient = ReadCardPatient();
    if (patient.isEmpty())
        return;
    // The tools that would replace this patient's tree stay off until ClearSearch turns them on
    // again, so both lists of widgets must match.
    for (QWidget* w : {static_cast<QWidget*>(RadioButtonKTBR), static_cast<QWidget*>(RadioButtonSSBR),
             static_cast<QWidget*>(btnZYBR), static_cast<QWidget*>(cxButtonRefresh)})
        w->setEnabled(false);
    BuildReturnTree(OrderPage() ? u"3"_s : u"6"_s, patient);
}

void TfrmYF_DPTYKD::ClearSearch()
{
    for (QWidget* w : {static_cast<QWidget*>(RadioButtonKTBR), static_cast<QWidget*>(RadioButtonSSBR),
             static_cast<QWidget*>(btnZYBR), static_cast<QWidget*>(cxButtonRefresh)})
        w->setEnabled(true);
    BuildReturnTree(OrderPage() ? u"0"_s : u"4"_s, u"0"_s);
}
