/*
 * Lists inpatients and answers the ZYID00 of the one chosen. TInpatientChooser holds what choosing
 * needs, the buttons, the search condition and the keys, and takes the refresh as a callback;
 * TfrmCommonZYBRCX adds the ward tree, the category box and the SQL. The fields a caller sets must
 * be filled before Prepare, which builds the tree and then runs CategoryChanged for the panels,
 * columns and first query. Later changes of node, category or search come back to
 * RefreshInpatientList, which builds the whole statement anew.
 */
#include "ufrmCommonZYBRCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "uDLLDM.h"
#include "uDrugCategoryTrees.h"
#include "uFormGridHelpers.h"
#include "uGridExport.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uModuleHooks.h"
#include "ufrmDBGridFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// A comma list of department or hospital numbers, keeping only the items that are whole numbers.
QString IntegerList(const QString& text)
{
    // Text such as '3, x,,12' becomes '3,12'. What does not parse is dropped, so the numeric[]
    // cast in the query meets only whole numbers; if nothing is left the result is empty, which
    // RefreshInpatientList takes as no list given.
    QStringList numbers;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong n = item.trimmed().toLongLong(&ok);
        if (ok)
            numbers << QString::number(n);
    }
    return numbers.join(u',');
}

// The place of a name is the category's code: StayKindCondition, CategoryChanged, Prepare and
// RefreshInpatientList go by the index, so a name inserted or moved here must be followed there.
const QStringList kCategoryNames {u"全部"_s, u"待入科"_s, u"在院"_s, u"病区登记出科"_s, u"待入科+在院+病区登记出科"_s,
    u"已出院"_s, u"欠费出院"_s, u"已出院+欠费出院"_s, u"挂账结算"_s, u"年度结算"_s, u"已进行年度结算病人"_s,
    u"挂账留院结算"_s, u"在院+已摆药"_s, u"在院+病区登记出科"_s};

// The panel's caption above the two dates, each after its "起" or "止".
QGridLayout* LayOutDateRange(QWidget* panel, const QString& caption, QDateEdit* from, QDateEdit* to)
{
    // Fills rows 0 to 2 and returns the layout so that the caller can add below; BuildWardTree
    // puts its query button in row 3.
    auto* layout = new QGridLayout(panel);
    layout->addWidget(new QLabel(caption, panel), 0, 0, 1, 2);
    layout->addWidget(new QLabel(u"起"_s, panel), 1, 0);
    layout->addWidget(from, 1, 1);
    layout->addWidget(new QLabel(u"止"_s, panel), 2, 0);
    layout->addWidget(to, 2, 1);
    return layout;
}

// The stay states each kind of the list keeps, by the kind's place in kCategoryNames; kind 12 adds its
// dispensing condition apart.
Sql StayKindCondition(int kind)
{
    // BRZT00 is compared as text. A state of '21' passes like '2%' and also the range '1' to '3',
    // since it sorts between '2' and '3'. The empty entries at 0 and 12 add no state condition.
    static const Sql conditions[] = {
        {},
        u" and a.BRZT00 = '1'"_sql,
        u" and a.BRZT00 like '2%' "_sql,
        u" and a.BRZT00 = '3'"_sql,
        u" and (a.BRZT00 >= '1' and a.BRZT00 <= '3')"_sql,
        u" and a.BRZT00 = '4'"_sql,
        u" and a.BRZT00 = '5'"_sql,
        u" and a.BRZT00 in ('4','5')"_sql,
        u" and a.BRZT00 = '3'"_sql,
        u" and a.BRZT00 like '2%' and FBBH00='3' "_sql,
        u" and a.BRZT00 like '2%' and exists (select 1 from ZY_JZB000 where ZYID00=a.ZYID00 and JSLX00='3'"
        " and JZZT00='0' and HJJE00>0) "_sql,
        u" and (a.BRZT00 >= '2' and a.BRZT00 <= '3')"_sql,
        {},
        u" and (a.BRZT00 like '2%' or a.BRZT00 = '3')"_sql,
    };
    // A kind outside the table, such as the -1 of a box with no selection, also adds nothing and
    // so leaves the state open.
    return kind >= 0 && kind < int(std::size(conditions)) ? conditions[kind] : Sql();
}

} // namespace

const QStringList& InpatientCategoryNames()
{
    return kCategoryNames;
}

void TInpatientChooser::MakeToolButtons()
{
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // An auto-default button of a dialog would be pressed by Enter, which ChooserKeyDown uses
        // for choosing the row.
        b->setAutoDefault(false);
        return b;
    };
    btnConfirm = button(u"btnConfirm"_s, u"确定(&W)"_s);
    btnColumns = button(u"btnColumns"_s, u"列选择(&L)"_s);
    btnFilter = button(u"btnFilter"_s, u"过滤(&F)"_s);
    btnRestore = button(u"btnRestore"_s, u"还原(&H)"_s);
    btnQuery = button(u"btnQuery"_s, u"查询(&Q)"_s);
    btnPrint = button(u"btnPrint"_s, u"打印(&P)"_s);
    btnExport = button(u"btnExport"_s, u"导出(&E)"_s);
    btnExit = button(u"btnExit"_s, u"退出(&X)"_s);
}

// Wires what the choosers share, so the search box, grid and buttons must exist before the call.
// The slots keep their own copies of refresh, which has to stay callable as long as the dialog
// lives.
void TInpatientChooser::ConnectChooser(const QList<QRadioButton*>& searchModes, const std::function<void()>& refresh)
{
    // A dialog of its own: the list shows sex and dates in words and fits its columns as a page's lists do.
    DecodeGridTexts(cxGridZYBR);
    FitGridColumnsWhenLoaded(cxGridZYBR);
    connect(cxedtBRSS, &QLineEdit::textChanged, this, [this, refresh] { RunGuarded(refresh); });
    // With an empty search AppendSearch adds no condition, so a change of mode would only fetch
    // the same list again.
    for (QRadioButton* rb : searchModes)
        connect(rb, &QRadioButton::clicked, this, [this, refresh] {
            if (!cxedtBRSS->text().trimmed().isEmpty())
                RunGuarded(refresh);
        });
    connect(btnQuery, &QPushButton::clicked, this, [this, refresh] { RunGuarded(refresh); });
    connect(btnConfirm, &QPushButton::clicked, this, [this] { ChooseCurrent(); });
    connect(cxGridZYBR, &QAbstractItemView::doubleClicked, this, [this] { ChooseCurrent(); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { ShowCxColumnChooser(cxGridZYBR, this); });
    connect(btnFilter, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { ShowGridFilterDialog(this, cxGridZYBR); }); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { ClearDataSetFilter(qryZYBR); });
    connect(btnPrint, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { PrintGridChecked(cxGridZYBR, windowTitle()); }); });
    connect(btnExport, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { ExportCxGrid(cxGridZYBR, windowTitle()); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
}

// Adds at most one condition, chosen by the checked button, with the bed number as the fallback.
// byIdNumber may be null for a chooser without that button. A search for 102 binds %102%, so it
// matches anywhere in the field.
void TInpatientChooser::AppendSearch(Sql& sql, QVariantMap& params, QRadioButton* byIdNumber) const
{
    const QString search = cxedtBRSS->text().trimmed();
    if (search.isEmpty())
        return;
    params[u"SEARCH"_s] = QString(u"%"_s + search + u"%"_s);
    if (cxRbXM0000->isChecked()) {
        sql += u" and (XM0000 like :SEARCH or PYSM00 like :SEARCH2)"_sql;
        params[u"SEARCH2"_s] = params[u"SEARCH"_s];
    } else if (cxRbZYH000->isChecked())
        sql += u" and ZYH000 like :SEARCH"_sql;
    else if (byIdNumber && byIdNumber->isChecked())
        sql += u" and SHBZH0 like :SEARCH"_sql;
    else
        sql += u" and RYCWH0 like :SEARCH"_sql;
}

bool TInpatientChooser::HasRows() const
{
    return qryZYBR->Active() && !qryZYBR->IsEmpty();
}

void TInpatientChooser::ChooseCurrent()
{
    if (!HasRows())
        return;
    Answer = qryZYBR->FieldByName(u"ZYID00"_s).AsFloat();
    SetModalResult(ModalResult::Ok);
}

void TInpatientChooser::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    cxedtBRSS->setFocus();
}

// Returns true when the key is used up, false to let the caller pass it on. Down in a search box
// is used up even when there are no rows to move to.
bool TInpatientChooser::ChooserKeyDown(QKeyEvent* event, QWidget* otherSearchBox)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without the null test, no focus and no other box would compare as equal null pointers.
    if (event->key() == Qt::Key_Down && (focus == cxedtBRSS || (otherSearchBox && focus == otherSearchBox))) {
        if (HasRows())
            cxGridZYBR->setFocus();
        return true;
    }
    if (enter && (focus == cxedtBRSS || focus == cxGridZYBR)) {
        ChooseCurrent();
        return true;
    }
    return false;
}

TfrmCommonZYBRCX::TfrmCommonZYBRCX(QWidget* parent)
    : TInpatientChooser(parent)
{
    setObjectName(u"frmCommonZYBRCX"_s);
    setWindowTitle(u"住院病人选择"_s);
    resize(1000, 600);

    BuildWardTree();

    grpBRLB = Named<QGroupBox>(u"grpBRLB"_s, u"病人列表"_s, this);
    pnlBRZYLB = Named<QWidget>(u"pnlBRZYLB"_s, grpBRLB);
    cxcbbBRZYLB = Named<QComboBox>(u"cxcbbBRZYLB"_s, pnlBRZYLB);
    // Adding the first items already moves the current index to 0. ConnectSignals runs later, so
    // this does not start a query.
    cxcbbBRZYLB->addItems(kCategoryNames);
    cxedtBRSS = Named<QLineEdit>(u"cxedtBRSS"_s, pnlBRZYLB);
    cxRbXM0000 = Named<QRadioButton>(u"cxRbXM0000"_s, u"姓名(拼音码)"_s, pnlBRZYLB);
    cxRbZYH000 = Named<QRadioButton>(u"cxRbZYH000"_s, u"住院号"_s, pnlBRZYLB);
    cxRbZYH000->setChecked(true);
    cxRbRYCWH0 = Named<QRadioButton>(u"cxRbRYCWH0"_s, u"床位号"_s, pnlBRZYLB);
    cxRbSHBZH0 = Named<QRadioButton>(u"cxRbSHBZH0"_s, u"身份证号"_s, pnlBRZYLB);
    cxedtYBZYH0 = Named<QLineEdit>(u"cxedtYBZYH0"_s, pnlBRZYLB);
    cxedtYBZYH0->setToolTip(u"输入医保住院号后按回车进行查询"_s);
    // The category box as wide as its usual names, so that both search boxes hold an inpatient number.
    cxcbbBRZYLB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cxcbbBRZYLB->setMinimumContentsLength(8);
    for (QLineEdit* box : {cxedtBRSS, cxedtYBZYH0})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(u"ZY00000001"_s) + 12);
    auto* topLayout = new QHBoxLayout(pnlBRZYLB);
    topLayout->addWidget(new QLabel(u"类别"_s, pnlBRZYLB));
    topLayout->addWidget(cxcbbBRZYLB);
    topLayout->addWidget(new QLabel(u"病人搜索"_s, pnlBRZYLB));
    topLayout->addWidget(cxedtBRSS);
    topLayout->addWidget(cxRbXM0000);
    topLayout->addWidget(cxRbZYH000);
    topLayout->addWidget(cxRbRYCWH0);
    topLayout->addWidget(cxRbSHBZH0);
    topLayout->addWidget(new QLabel(u"医保住院号"_s, pnlBRZYLB));
    topLayout->addWidget(cxedtYBZYH0);

    MakeToolButtons();
    auto* toolLayout = new QHBoxLayout;
    for (QPushButton* b : {btnConfirm, btnColumns, btnFilter, btnRestore, btnQuery, btnPrint, btnExport, btnExit})
        toolLayout->addWidget(b);
    toolLayout->addStretch();

    qryZYBR = NewQuery(this, u"qryZYBR"_s);
    qryZYBR->SetDatabaseName(u"His_DB"_s);
    cxGridZYBR = new TcxGridDBTableView(grpBRLB, u"cxGridZYBR"_s);
    struct ColumnDef
    {
        const char16_t* field;
        const char16_t* caption;
        bool visible;
    };
    const ColumnDef columns[] = {{u"ZYH000", u"住院号", true}, {u"BRRYCS", u"次数", true}, {u"XM0000", u"姓名", true},
        {u"BRNL00", u"年龄", false}, {u"XB0000", u"性别", true}, {u"RYCWH0", u"床号", true},
        {u"FBXX00", u"费别信息", true}, {u"TYBZBZ", u"单病种标识", true}, {u"CYDJRQ", u"出科日期", true},
        {u"CYDJSJ", u"出科时间", true}, {u"CYRQ00", u"出院日期", true}, {u"CYSJ00", u"出院时间", true},
        {u"BRZTMC", u"住院状态", true}, {u"DQBQMC", u"当前病区", true}, {u"DQKSMC", u"当前科室", true},
        {u"YBZYH0", u"医保住院号", true}, {u"SHBZH0", u"证件编号", true}, {u"RYRQ00", u"入院日期", true},
        {u"RYSJ00", u"入院时间", true}, {u"RYZDMC", u"入院诊断", false}, {u"SFFPMC", u"精准扶贫", true}};
    for (const ColumnDef& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        TGridColumn* column = cxGridZYBR->AddColumn(u"cxGridZYBR"_s + field, field, QString::fromUtf16(c.caption));
        column->SetVisible(c.visible);
    }
    cxGridZYBR->ColumnByField(u"ZYH000"_s)->FooterKind = TFooterKind::Text;
    cxGridZYBR->ColumnByField(u"ZYH000"_s)->FooterText = u"合计"_s;
    cxGridZYBR->ColumnByField(u"XM0000"_s)->FooterKind = TFooterKind::Count;
    cxGridZYBR->SetFooterVisible(true);
    cxGridZYBR->SetDataSet(qryZYBR);
    ShowIndicatorRowNumbers(cxGridZYBR);

    auto* listLayout = new QVBoxLayout(grpBRLB);
    listLayout->addWidget(pnlBRZYLB);
    listLayout->addLayout(toolLayout);
    listLayout->addWidget(cxGridZYBR, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grpBQKS, 1);
    layout->addWidget(grpBRLB, 3);

    ConnectSignals();
    // Not a base form: the operator's saved grid layouts come back here.
    ApplyGridLayouts(this);
}

void TfrmCommonZYBRCX::BuildWardTree()
{
    grpBQKS = Named<QGroupBox>(u"grpBQKS"_s, u"病区科室"_s, this);
    cxTreeViewBQKSDZ = new TTreeView(grpBQKS, u"cxTreeViewBQKSDZ"_s);
    pnlCYDate = Named<QWidget>(u"pnlCYDate"_s, grpBQKS);
    cxdeCYRQST = MakeDateEdit(pnlCYDate, u"cxdeCYRQST"_s);
    cxdeCYRQED = MakeDateEdit(pnlCYDate, u"cxdeCYRQED"_s);
    btnCYQuery = Named<QPushButton>(u"btnCYQuery"_s, u"查询"_s, pnlCYDate);
    LayOutDateRange(pnlCYDate, u"出院日期"_s, cxdeCYRQST, cxdeCYRQED)->addWidget(btnCYQuery, 3, 1);
    pnlCYDate->hide();
    pnlBYDate = Named<QWidget>(u"pnlBYDate"_s, grpBQKS);
    cxdeQRRQST = MakeDateEdit(pnlBYDate, u"cxdeQRRQST"_s);
    cxdeQRRQED = MakeDateEdit(pnlBYDate, u"cxdeQRRQED"_s);
    LayOutDateRange(pnlBYDate, u"摆药时间"_s, cxdeQRRQST, cxdeQRRQED);
    pnlBYDate->hide();
    auto* treeLayout = new QVBoxLayout(grpBQKS);
    treeLayout->addWidget(cxTreeViewBQKSDZ, 1);
    treeLayout->addWidget(pnlCYDate);
    treeLayout->addWidget(pnlBYDate);
}

void TfrmCommonZYBRCX::ConnectSignals()
{
    // Prepare may change the current node while it fills the tree, and filling_ keeps that from
    // querying.
    connect(cxTreeViewBQKSDZ, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            RunGuarded([this] { RefreshInpatientList(); });
    });
    connect(cxcbbBRZYLB, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { CategoryChanged(); }); });
    connect(btnCYQuery, &QPushButton::clicked, this, [this] { RunGuarded([this] { RefreshInpatientList(); }); });
    ConnectChooser({cxRbXM0000, cxRbZYH000, cxRbRYCWH0, cxRbSHBZH0}, [this] { RefreshInpatientList(); });
    cxedtYBZYH0->installEventFilter(this);
}

TfrmCommonZYBRCX::~TfrmCommonZYBRCX()
{
    // The child widgets are deleted only after this body, so the tree and its nodes still exist
    // while their data is freed.
    FreeTreeNodeData(cxTreeViewBQKSDZ);
}

void TfrmCommonZYBRCX::Prepare(int category, int rootDeptNo)
{
    filling_ = true;
    // Drops filling_ even when building the tree throws; otherwise a change of node would no
    // longer refresh the list.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done {filling_};
    BuildWardDeptTree(cxTreeViewBQKSDZ, rootDeptNo, HospitalIds, SshtbzFlag, YjhtbzFlag, WardList);
    FixedCategory = category;
    {
        // The index is set silently because CategoryChanged is called once at the end. A category
        // outside the list, such as -1, leaves the box as it was.
        const QSignalBlocker block(cxcbbBRZYLB);
        if (category >= 0 && category < cxcbbBRZYLB->count())
            cxcbbBRZYLB->setCurrentIndex(category);
    }
    // Only category 0 leaves the choice to the operator; 5, for example, pins the list to 已出院.
    cxcbbBRZYLB->setEnabled(category == 0);
    done.flag = false;
    CategoryChanged();
}

// Fits panels and columns to the category before querying, because RefreshInpatientList reads
// pnlCYDate's visibility to decide on the date condition.
void TfrmCommonZYBRCX::CategoryChanged()
{
    const int c = cxcbbBRZYLB->currentIndex();
    pnlCYDate->setVisible(c == 5 || c == 6 || c == 7);
    pnlBYDate->setVisible(c == 12);
    const bool leftWard = c == 3 || c == 8;
    cxGridZYBR->ColumnByField(u"CYDJRQ"_s)->SetVisible(leftWard);
    cxGridZYBR->ColumnByField(u"CYDJSJ"_s)->SetVisible(leftWard);
    // isVisibleTo asks whether the panel would show along with the dialog. Prepare runs before the
    // window is open, when isVisible would still answer false.
    const bool discharged = pnlCYDate->isVisibleTo(this) || c == 0;
    cxGridZYBR->ColumnByField(u"CYRQ00"_s)->SetVisible(discharged);
    cxGridZYBR->ColumnByField(u"CYSJ00"_s)->SetVisible(discharged);
    cxGridZYBR->ColumnByField(u"BRZTMC"_s)->SetVisible(c == 0 || c == 4 || c == 7 || c == 13);
    RefreshInpatientList();
}

// Starts from a where clause that is always true, so each restriction can be appended as 'and ...'
// with its own parameters. The restrictions narrow together: node, fee category, discharge dates,
// stay state, dispensing, search, insurance number and hospital or wards.
void TfrmCommonZYBRCX::RefreshInpatientList()
{
    // No chosen node, no query: the list keeps what it had.
    TTreeNode* node = cxTreeViewBQKSDZ->Selected();
    if (!node)
        return;
    Sql sql = u" select * from VW_ZY_BRXXB0_PUB a where 1=1 "_sql;
    QVariantMap params;
    // A node of -1 or without data sets no limit. BMXZ00 '9' marks a ward; another node with a
    // PRBMBH is a department within that ward, so department 20 under ward 5 gives DQBQ00 = 5 and
    // DQKS00 = 20; one without it is matched by department alone.
    if (const auto* d = node->DataAs<TgtBQKSDZNodeInfo>(); d && d->BMBH00 != -1) {
        if (d->BMXZ00 == u"9"_s) {
            sql += u" and DQBQ00 = :DQBQ00"_sql;
            params[u"DQBQ00"_s] = d->BMBH00;
        } else if (d->PRBMBH > 0) {
            sql += u" and DQBQ00 = :DQBQ00 and DQKS00 = :DQKS00"_sql;
            params[u"DQBQ00"_s] = d->PRBMBH;
            params[u"DQKS00"_s] = d->BMBH00;
        } else {
            sql += u" and DQKS00 = :DQKS00"_sql;
            params[u"DQKS00"_s] = d->BMBH00;
        }
    }
    if (FeeCategory != -1) {
        sql += u" and FBBH00 = :FBBH00"_sql;
        params[u"FBBH00"_s] = QString::number(FeeCategory);
    }
    if (pnlCYDate->isVisibleTo(this)) {
        sql += u" and CYRQ00 >= :CYRQST and CYRQ00 <= :CYRQED "_sql;
        // Both end days count. Written year first, the text sorts in date order.
        params[u"CYRQST"_s] = cxdeCYRQST->date().toString(u"yyyyMMdd"_s);
        params[u"CYRQED"_s] = cxdeCYRQED->date().toString(u"yyyyMMdd"_s);
    }
    const int kind = cxcbbBRZYLB->currentIndex();
    sql += StayKindCondition(kind);
    // The exists bracket opens here and is closed by the piece with the dates, so the optional
    // condition must stay between them. It keeps patients with a matching YF_YPCKD0 entry of the
    // login department in the chosen days.
    if (kind == 12) {
        sql += u" and exists ( select 1 from YF_YPCKD0 n, yf_yzypsq m where n.ckdh00 = m.ckdh00 and"
               " n.CKLXBH='03' and n.YFBMBH = :CURDEPT and m.QLZT00 in ('2','4','5','6') AND m.THBZ00='0' "_sql;
        if (GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) != u"1"_s)
            sql += u" and m.cxbz00<>'-' "_sql;
        sql += u" and m.zyid00 =a.ZYID00  and n.QRRQ00 >= :QRRQST and n.QRRQ00 <= :QRRQED  )"_sql;
        params[u"CURDEPT"_s] = CurDeptNo;
        params[u"QRRQST"_s] = cxdeQRRQST->date().toString(u"yyyyMMdd"_s);
        params[u"QRRQED"_s] = cxdeQRRQED->date().toString(u"yyyyMMdd"_s);
    }
    AppendSearch(sql, params, cxRbSHBZH0);
    // Matched whole, unlike the search box, and joined to its condition with 'and' when both are
    // filled.
    const QString insuranceNo = cxedtYBZYH0->text().trimmed();
    if (!insuranceNo.isEmpty()) {
        sql += u" and YBZYH0 = :YBZYH0"_sql;
        params[u"YBZYH0"_s] = insuranceNo;
    }
    // One parameter carries the whole list: '3,12' is split in the statement into an array of 3
    // and 12. -1 is a whole number and survives IntegerList, so it needs its own test to mean no
    // ward limit.
    const QString wards = IntegerList(WardList);
    const Sql wardClause
        = u" and a.DQBQ00 = any(cast(string_to_array(cast(:WARDS as varchar2), ',') as numeric[]))"_sql;
    const bool wardsGiven = !wards.isEmpty() && WardList.trimmed() != u"-1"_s;
    // With the parameter at 1 exactly one limit applies, the first that fits: YJHTBZ flag, SSHTBZ
    // flag, a hospital list other than 0 or the login hospital, the ward list, and otherwise the
    // login hospital. At other values only the ward list counts. With no flags, hospitals '0' and
    // wards '3,12', the wards decide.
    if (GetSysParam(u"XT_SFQYBRAFYFKCZMS"_s, u"0"_s) == u"1"_s) {
        const QString hospitals = IntegerList(HospitalIds);
        if (!YjhtbzFlag.isEmpty()) {
            sql += u" and exists (select 1 from BM_BMBM00 b,XT_YYXX00 c where b.YYID00 = c.YYID00"
                   " and b.BMBH00=a.DQBQ00 and c.YJHTBZ = :FLAG)"_sql;
            params[u"FLAG"_s] = YjhtbzFlag;
        } else if (!SshtbzFlag.isEmpty()) {
            sql += u" and exists (select 1 from BM_BMBM00 b,XT_YYXX00 c where b.YYID00 = c.YYID00"
                   " and b.BMBH00=a.DQBQ00 and c.SSHTBZ = :FLAG)"_sql;
            params[u"FLAG"_s] = SshtbzFlag;
        } else if (HospitalIds != u"0"_s && HospitalIds != CurDeptHospitalId && !hospitals.isEmpty()) {
            sql += u" and BQYYID = any(cast(string_to_array(cast(:HOSPITALS as varchar2), ',') as numeric[]))"_sql;
            params[u"HOSPITALS"_s] = hospitals;
        } else if (wardsGiven) {
            sql += wardClause;
            params[u"WARDS"_s] = wards;
        } else {
            sql += u" and BQYYID = :CURHOSPITAL "_sql;
            params[u"CURHOSPITAL"_s] = CurDeptHospitalId;
        }
    } else if (wardsGiven) {
        sql += wardClause;
        params[u"WARDS"_s] = wards;
    }
    // The limit comes after the ordering, so the first patients in ward and bed order are the ones kept.
    sql += u" order by DQBQ00,PXCWH0,ZYH000 limit :RTNRUM"_sql;
    params[u"RTNRUM"_s] = LookupRowLimit;
    // Painting is held until the new rows are in; the Resume guard turns it back on even if the
    // query throws.
    cxGridZYBR->setUpdatesEnabled(false);
    struct Resume
    {
        QWidget* grid;
        ~Resume() { grid->setUpdatesEnabled(true); }
    } resume {cxGridZYBR};
    // A filter left from the former list could also hide rows of the new one.
    ClearDataSetFilter(qryZYBR);
    OpenQuerySQL(qryZYBR, sql, params);
}

bool TfrmCommonZYBRCX::eventFilter(QObject* watched, QEvent* event)
{
    // Clearing a filled search box fires textChanged, so the list is fetched again without that
    // condition as the insurance box is entered.
    if (watched == cxedtYBZYH0 && event->type() == QEvent::FocusIn)
        cxedtBRSS->clear();
    return TModalDialog::eventFilter(watched, event);
}

bool TfrmCommonZYBRCX::FormKeyDown(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Typing in the insurance box starts nothing; the query runs on Enter. Rows found take the
    // focus, so a second Enter chooses.
    if (enter && QApplication::focusWidget() == cxedtYBZYH0) {
        RunGuarded([this] { RefreshInpatientList(); });
        if (HasRows())
            cxGridZYBR->setFocus();
        return true;
    }
    return ChooserKeyDown(event, cxedtYBZYH0) || TModalDialog::FormKeyDown(event);
}

// Answers -1 when the dialog is closed without a choice.
double SelectInpatient(int category, int rootDeptNo, int feeCategory, const QString& hospitalIds,
    const QString& sshtbzFlag, const QString& yjhtbzFlag, const QString& wardList)
{
    TfrmCommonZYBRCX dialog;
    dialog.FeeCategory = feeCategory;
    dialog.HospitalIds = hospitalIds;
    dialog.SshtbzFlag = sshtbzFlag;
    dialog.YjhtbzFlag = yjhtbzFlag;
    dialog.WardList = wardList;
    dialog.Prepare(category, rootDeptNo);
    if (dialog.ShowModal() != ModalResult::Ok)
        return -1;
    return dialog.Answer;
}
