/*
 * Shows dispensing sheets from a date range and prints them again, whole or by ticked lines, with
 * side actions for decoction fees, labels, packing machines and outside interfaces. Control runs
 * from left to right: the ward tree feeds Filter, LoadSheetList opens the sheets with that filter,
 * and LoadLines opens the lines of the current sheet, after which SetLineButtons adapts the
 * buttons to the current line. FormShow reads the settings before it makes the first pass through
 * RefreshClick, because Filter depends on which boxes the settings left visible. PatientMode and
 * PatientStay narrow the queries to one stay until the next refresh. While ticking_ is set,
 * changes to the sheet rows do not reload the lines.
 */
#include "UnitYF_BYDCZ.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "TreeView.h"
#include "UnitYF_BYDCZ_MX.h"
#include "WrapLayout.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPrescriptionReview.h"
#include "uPubFunction.h"
#include "uWardWidgets.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The initialiser runs with the other static objects, so the form is registered without any call
// from this code.
const bool registeredTfrmYF_BYDCZ = RegisterForm<TfrmYF_BYDCZ>();

// These captions also hold state: btnQXClick and btnQXQQClick compare the button's text with them
// to decide between ticking and clearing. A button given any other text would clear on its next
// click.
const QString kSelectAll = u"全选(&Q)"_s;
const QString kSelectNone = u"全弃(&Q)"_s;
const QString kLinesAll = u"全选"_s;
const QString kLinesNone = u"全弃"_s;
// Dictionary name under which FormShow looks up both GLBYTJID_JP and GLDJCF; changing it makes
// both fall back to their default of 0.
const QString kRemakeDict = u"摆药单重置个性化配置"_s;

// Ticks (or clears) the field's box on every row of the grid; the current row stays current.
void TickEveryRow(TDataGrid* grid, Query* data, const QString& field, bool tick)
{
    TGridColumn* column = grid->ColumnByField(field);
    const Query::Bookmark at = data->GetBookmark();
    // Rows are numbered from 0 here, while RecNo counts from 1.
    for (int r = 0; r < data->RecordCount(); ++r)
        grid->SetChecked(r, column, tick);
    data->GotoBookmark(at);
}

} // namespace

// The order of the steps matters: the grids bind to queries that must already exist, LayOut places
// widgets that must all be created, and ConnectSignals needs real senders. No data is read here;
// that waits for FormShow.
TfrmYF_BYDCZ::TfrmYF_BYDCZ(QWidget* parent)
    : TBaseDLLForm(parent, u"摆药单重制"_s, {1200, 760})
{
    QWidget* c = pnlBaseFormContainer;
    cxKSRQ = DateEdit(c, u"cxKSRQ"_s);
    cxJSRQ = DateEdit(c, u"cxJSRQ"_s);
    auto button = [c](const QString& name, const QString& caption) { return NewPushButton(c, name, caption); };
    auto check = [c](const QString& name, const QString& caption) { return NamedCheck(c, name, caption); };
    btnRefresh = button(u"btnRefresh"_s, u"刷新(&F)"_s);
    btnCZ = button(u"btnCZ"_s, u"重制(&P).."_s);
    btnYL = button(u"btnYL"_s, u"预览(&Y).."_s);
    btnDDCZ = button(u"btnDDCZ"_s, u"多单重制(&P).."_s);
    btnDDYL = button(u"btnDDYL"_s, u"多单预览(&Y).."_s);
    btnZY = button(u"btnZY"_s, u"在院"_s);
    btnQX = button(u"btnQX"_s, kSelectAll);
    btnGL = button(u"btnGL"_s, u"过滤(&F)"_s);
    btnHY = button(u"btnHY"_s, u"还原(&Z)"_s);
    btnXX = button(u"btnXX"_s, u"选项"_s);
    btnTC = button(u"btnTC"_s, u"退出"_s);
    cbZD = check(u"cbZD"_s, u"整单"_s);
    cbZD->setChecked(true);

    cxtwBYD = new TTreeView(c, u"cxtwBYD"_s);
    IEdtBQ = new TInputEditBDE(c, u"IEdtBQ"_s);
    SetWardLookup(IEdtBQ);

    qryBYD = NamedQuery(this, u"qryBYD"_s);
    qryBYDMX = NamedQuery(this, u"qryBYDMX"_s);

    BuildGrids();

    cbHZ = check(u"cbHZ"_s, u"汇总"_s);
    cbHZ->setChecked(true);
    cbMX = check(u"cbMX"_s, u"明细"_s);
    cbLSH = check(u"cbLSH"_s, u"流水号"_s);
    cbJP = check(u"cbJP"_s, u"静配"_s);
    cbDJ = check(u"cbDJ"_s, u"代煎"_s);
    cbbDYPX = new TExpandComboBox(c, u"cbbDYPX"_s);
    cbbDYPX->addItems({u"默认"_s, u"货柜号"_s});
    // Values pair with the captions by position: 默认 goes with 0 and 货柜号 with 1. Choice hands on
    // the value, not the caption, so both lists must keep the same order and length.
    cbbDYPX->SetValues({u"0"_s, u"1"_s});
    cbbDYPX->setCurrentIndex(0);
    btnTJYF = button(u"btnTJYF"_s, u"退煎药费"_s);
    btnSJYF = button(u"btnSJYF"_s, u"收煎药费"_s);
    btnGBYJ = button(u"btnGBYJ"_s, u"改包药机"_s);
    btnQCFFS = button(u"btnQCFFS"_s, u"全成份发送"_s);
    btnDJCFFS = button(u"btnDJCFFS"_s, u"代煎处方发送"_s);
    btnZLJL = button(u"btnZLJL"_s, u"诊疗记录"_s);
    btnYPBQ = button(u"btnYPBQ"_s, u"药品标签"_s);
    btnEWM = button(u"btnEWM"_s, u"二维码"_s);
    btnQXQQ = button(u"btnQXQQ"_s, u"全选全弃 "_s);

    LayOut();

    ConnectSignals();
}

// Builds both grids on their queries. Field names given here are looked up again elsewhere through
// ColumnByField and FieldIndex, so a renamed column has to be changed in those places too.
void TfrmYF_BYDCZ::BuildGrids()
{
    QWidget* c = pnlBaseFormContainer;
    cxGridBYD = NewSheetGrid(c, u"cxGridBYD"_s, qryBYD);
    cxGridBYD->SetEditable(true);
    TGridColumn* pick = cxGridBYD->AddColumn(u"colXZ0000"_s, u"XZ0000"_s, u"选择"_s, 40);
    // A ticked row holds the text 1 in XZ0000. ReprintTickedSheets looks for exactly that value,
    // so the two must agree.
    pick->SetCheckBox(u"1"_s, u"0"_s);
    AddSheetColumns(cxGridBYD,
        {{u"BMMC00", u"病区", 90}, {u"CKDH00", u"单号", 90}, {u"DJZTMC", u"单据状态", 60}, {u"CH0000", u"床号", 50},
            {u"BRXM00", u"姓名", 60}, {u"XB0000", u"性别", 40}, {u"NL0000", u"年龄", 40}, {u"BYTJMC", u"摆药条件", 100},
            {u"DYZT00", u"打印状态", 70}, {u"FYRQSJ", u"摆药时间", 120}, {u"QRRXM0", u"摆药人", 80},
            {u"TJRQSJ", u"调剂时间", 120}, {u"TJRXM0", u"调剂人", 80}, {u"HDRQSJ", u"核对时间", 120},
            {u"HDRXM0", u"核对人", 80}, {u"LYRQSJ", u"领药时间", 120}, {u"LYRXM0", u"领药人", 80},
            {u"JSRQ00", u"接收时间", 120}, {u"FYRQSJ1", u"发药时间", 120}, {u"SFSSMZ", u"手麻", 90},
            {u"DQKSMC", u"科室", 80}, {u"SHR000", u"审方人", 60}, {u"SHRQSJ", u"审方时间", 120},
            {u"HJJE00", u"金额", 60}, {u"ZYZJS0", u"剂数", 40}});
    cxGridBYD->ColumnByField(u"CKDH00"_s)->FooterKind = TFooterKind::Count;
    cxGridBYD->ColumnsChanged();
    // Returned sheets in red.
    cxGridBYD->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        // The colour depends on DJZT00, which has no column of its own in this grid, so the sheet
        // query has to keep returning it.
        if (qryBYD->AsStringAt(record, qryBYD->FieldIndex(u"DJZT00"_s)) == u"4"_s)
            text = Qt::red;
    };

    cxGridBYDMX = NewSheetGrid(c, u"cxGridBYDMX"_s, qryBYDMX);
    cxGridBYDMX->SetEditable(true);
    TGridColumn* flag = cxGridBYDMX->AddColumn(u"colFLAG00"_s, u"FLAG00"_s, u"打印"_s, 40);
    // TickedLines and btnEWMClick recognise a ticked line by this same text 1 in FLAG00.
    flag->SetCheckBox(u"1"_s, u"0"_s);
    AddSheetColumns(cxGridBYDMX,
        {{u"CH0000", u"床号", 50}, {u"ZYH000", u"住院号", 80}, {u"BRXM00", u"姓名", 60}, {u"YZID00", u"医嘱号", 60},
            {u"YYRQ00", u"用药日期", 70}, {u"SFGW00", u"级别", 40}, {u"YPMC00", u"药品名称", 150},
            {u"YPGG00", u"规格", 80}, {u"PSPC00", u"批次", 50}, {u"JL0000", u"剂量", 60}, {u"YYFF00", u"用法", 60},
            {u"PCMC00", u"频次", 50}, {u"YPSL00", u"数量", 60}, {u"YPJE00", u"金额", 60}, {u"TYSL00", u"退药数量", 60},
            {u"CQLS00", u"长/临", 40}, {u"YSXM00", u"医生", 60}, {u"CZFLMC", u"材质", 60}, {u"BYTJMC", u"摆药途径", 80},
            {u"YZNR01", u"医嘱内容", 160}, {u"ZYTS00", u"贴数", 40}, {u"ZYDJS0", u"代煎贴数", 50},
            {u"TQRQSJ", u"提取时间", 120}, {u"SSMZBZ", u"手麻", 60}, {u"PSJG00", u"皮试结果", 80}});
    // The footer of the bed column is free text rather than a total; LoadLines writes the number
    // of patients into it after each load.
    cxGridBYDMX->ColumnByField(u"CH0000"_s)->FooterKind = TFooterKind::Text;
    cxGridBYDMX->ColumnByField(u"YPJE00"_s)->FooterKind = TFooterKind::Sum;
    cxGridBYDMX->ColumnsChanged();
    // Return lines and high-risk drugs in red.
    cxGridBYDMX->OnGetCellColors = [this](int record, TGridColumn* column, QColor&, QColor& text) {
        const QString sign = qryBYDMX->AsStringAt(record, qryBYDMX->FieldIndex(u"CXBZ00"_s));
        // The sign colours the whole row, whichever cell is being drawn, whereas the check on
        // SFGW00 below colours just that one cell.
        if (sign == u"+"_s || sign == u"-"_s)
            text = Qt::red;
        if (column && column->FieldName() == u"SFGW00"_s
            && qryBYDMX->AsStringAt(record, qryBYDMX->FieldIndex(u"SFGW00"_s)) == u"高危"_s)
            text = Qt::red;
    };
}

// Places the widgets once. Which of them can be seen is settled later by FormShow and
// SetLineButtons, so every optional button gets its place here regardless of the settings.
void TfrmYF_BYDCZ::LayOut()
{
    QWidget* c = pnlBaseFormContainer;
    // FormShow finds this label by its object name to hide it together with cbbDYPX, so the name
    // must stay the same in both places.
    auto* sortLabel = Named<QLabel>(u"lblDYPX"_s, u"打印排序"_s, c);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"摆药时间："_s, c));
    top->addWidget(cxKSRQ);
    top->addWidget(cxJSRQ);
    top->addWidget(btnRefresh);
    top->addWidget(cbZD);
    top->addStretch();
    // The sheet's buttons on a line of their own: beside the dates they made the page wider than a 1024 screen.
    auto* actions = new QHBoxLayout;
    for (QWidget* w :
        std::initializer_list<QWidget*> {btnCZ, btnYL, btnDDCZ, btnDDYL, btnZY, btnQX, btnGL, btnHY, btnXX, btnTC})
        actions->addWidget(w);
    actions->addStretch();
    // The settings show most of these: together they are wider than the list beside the tree.
    auto* bar = new TWrapLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {cbHZ, cbMX, cbLSH, cbJP, cbDJ, sortLabel, cbbDYPX, btnTJYF,
             btnSJYF, btnGBYJ, btnQCFFS, btnDJCFFS, btnZLJL, btnYPBQ, btnEWM, btnQXQQ})
        bar->addWidget(w);
    auto* left = new QWidget(c);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(cxtwBYD, 1);
    leftLayout->addWidget(IEdtBQ);
    auto* right = new QWidget(c);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(cxGridBYD, 1);
    rightLayout->addLayout(bar);
    rightLayout->addWidget(cxGridBYDMX, 1);
    LayOutListBeside(c, {top, actions}, left, right);
    // Gives the filter buttons a grid to act on before the user has pressed in either one.
    lastGrid_ = cxGridBYD;
}

// Connects the widgets to their handlers. The lambdas read members such as PrintMode at the moment
// of the click, so a value set after construction is still used.
void TfrmYF_BYDCZ::ConnectSignals()
{
    connect(btnRefresh, &QPushButton::clicked, this, Guarded([this] { RefreshClick(); }));
    connect(btnCZ, &QPushButton::clicked, this, Guarded([this] { ReprintSheet(PrintMode); }));
    // Preview goes the same way as the reprint and differs only in the mode V; Choice still passes
    // the host's own PrintMode beside it.
    connect(btnYL, &QPushButton::clicked, this, Guarded([this] { ReprintSheet(u"V"_s); }));
    connect(btnDDCZ, &QPushButton::clicked, this, Guarded([this] { ReprintTickedSheets(PrintMode); }));
    connect(btnDDYL, &QPushButton::clicked, this, Guarded([this] { ReprintTickedSheets(u"V"_s); }));
    connect(btnZY, &QPushButton::clicked, this, Guarded([this] { btnZYClick(); }));
    connect(btnQX, &QPushButton::clicked, this, Guarded([this] { btnQXClick(); }));
    // Filter and restore act on the grid last pressed, while the column chooser below always works
    // on the sheet grid.
    connect(btnGL, &QPushButton::clicked, this,
        Guarded([this] { ShowCxBandedFilterDialog(this, lastGrid_ ? lastGrid_.data() : cxGridBYD); }));
    connect(btnHY, &QPushButton::clicked, this,
        Guarded([this] { ClearCxBandedFilter(lastGrid_ ? lastGrid_.data() : cxGridBYD); }));
    connect(btnXX, &QPushButton::clicked, this, Guarded([this] { ShowCxColumnChooser(cxGridBYD, this); }));
    connect(btnTC, &QPushButton::clicked, this, Guarded([this] { CloseForm(); }));
    // Listens to clicked rather than toggled, because clicked is not emitted by setChecked.
    // FormShow can therefore reset both boxes without loading the list before the filter is ready.
    connect(cbJP, &QCheckBox::clicked, this, Guarded([this] { LoadSheetList(); }));
    connect(cbDJ, &QCheckBox::clicked, this, Guarded([this] { LoadSheetList(); }));
    // A click on the node that is already current changes no item, so currentItemChanged stays
    // silent and this handler does the reload. The caption goes back to 全选 because the list is
    // opened afresh.
    cxtwBYD->OnClick = [this](TTreeNode*) {
        RunGuarded([this] {
            btnQX->setText(kSelectAll);
            LoadSheetList();
        });
    };
    // Covers moves through the tree by keyboard, which change the current node without a click.
    connect(cxtwBYD, &QTreeWidget::currentItemChanged, this, Guarded([this] {
        if (!cxtwBYD->signalsBlocked())
            LoadSheetList();
    }));
    // Moving to another sheet loads its lines. Ticking a sheet from code also touches the query,
    // and without the ticking_ test each tick could reopen the lines and drop what the user had
    // ticked there.
    connect(qryBYD, &Query::CurrentChanged, this, Guarded([this] {
        if (!ticking_)
            LoadLines();
    }));
    connect(qryBYD, &Query::DataChanged, this, Guarded([this] {
        if (!ticking_)
            LoadLines();
    }));
    connect(qryBYDMX, &Query::CurrentChanged, this, Guarded([this] { SetLineButtons(); }));
    connect(qryBYDMX, &Query::DataChanged, this, Guarded([this] { SetLineButtons(); }));
    // pressed is emitted for a press on a cell, so a press on the empty area below the rows leaves
    // the last grid as it was.
    for (TcxGridDBBandedTableView* grid : {cxGridBYD, cxGridBYDMX})
        connect(grid, &QAbstractItemView::pressed, this, [this, grid] { lastGrid_ = grid; });
    connect(btnTJYF, &QPushButton::clicked, this, Guarded([this] { btnTJYFClick(); }));
    connect(btnSJYF, &QPushButton::clicked, this, Guarded([this] { btnSJYFClick(); }));
    connect(btnGBYJ, &QPushButton::clicked, this, Guarded([this] { btnGBYJClick(); }));
    connect(btnQCFFS, &QPushButton::clicked, this, Guarded([this] { btnQCFFSClick(); }));
    connect(btnDJCFFS, &QPushButton::clicked, this, Guarded([this] { btnDJCFFSClick(); }));
    connect(btnZLJL, &QPushButton::clicked, this, Guarded([this] { btnZLJLClick(); }));
    connect(btnYPBQ, &QPushButton::clicked, this, Guarded([this] { btnYPBQClick(); }));
    connect(btnEWM, &QPushButton::clicked, this, Guarded([this] { btnEWMClick(); }));
    connect(btnQXQQ, &QPushButton::clicked, this, Guarded([this] { btnQXQQClick(); }));
}

// Turns settings into visible columns, buttons and defaults, then loads the data. RefreshClick has
// to stay last: Filter reads PerPatient, AdmixtureSets and the visibility of cbJP and cbDJ, all of
// which are set on the way.
void TfrmYF_BYDCZ::FormShow()
{
    // The range starts as today by the server's clock, so a workstation with a wrong date still
    // opens on the right day.
    const QDate today = GetServerDateTime().date();
    cxKSRQ->setDate(today);
    cxJSRQ->setDate(today);
    btnQXQQ->setText(kLinesAll);
    const QString deptNo = QString::number(CurDeptNo);
    // The setting is a list of departments: with 12,15 and department 15 the list is shown per
    // patient, which swaps the sheet status column for name, sex, bed and age.
    PerPatient = InCommaList(GetSysParam(u"YF_BRBYYFBH"_s, u"N"_s), deptNo);
    cxGridBYD->ColumnByField(u"DJZTMC"_s)->SetVisible(!PerPatient);
    for (const QString& field : {u"BRXM00"_s, u"XB0000"_s, u"CH0000"_s, u"NL0000"_s})
        cxGridBYD->ColumnByField(field)->SetVisible(PerPatient);
    QString pharmacyName;
    {
        // The inner block ends the query's life before the rest of the settings are read. If the
        // pharmacy has no row, its kind stays empty and the current department's name is used
        // instead.
        Query q(u"select * from bm_bmbm00 where bmbh00=:BMBH00"_sql);
        q.ParamByName(u"BMBH00"_s).SetAsInteger(PharmacyDeptNo);
        q.Open();
        PharmacyKind = q.IsEmpty() ? QString() : q.FieldByName(u"BMXZ00"_s).AsString();
        pharmacyName = q.IsEmpty() ? CurDeptName : q.FieldByName(u"BMMC00"_s).AsString();
    }
    if (PharmacyKind == u"3"_s) {
        cbHZ->setChecked(true);
        cbMX->setChecked(false);
    } else {
        const QString detailFirst = GetSysParam(u"YF_ZYZYFMRMX"_s, u"0"_s);
        // Detail becomes the default only if the list holds both 1 and this department: 1,204 does
        // so for department 204, but 204 alone does not. Kind 3 never gets here and always starts
        // with the summary.
        if (InCommaList(detailFirst, u"1"_s) && InCommaList(detailFirst, deptNo)) {
            cbHZ->setChecked(false);
            cbMX->setChecked(true);
        }
    }
    const bool ticks = GetSysParam(u"YF_SFXSXZGXK"_s, u"N"_s) == u"Y"_s;
    cxGridBYD->ColumnByField(u"XZ0000"_s)->SetVisible(ticks);
    btnDDCZ->setVisible(ticks);
    btnDDYL->setVisible(ticks);
    btnEWM->setVisible(GetSysParam(u"MZPY_ZYDJCFDYEWMBQ"_s, u"N"_s) != u"N"_s);
    const bool sortShown = GetSysParam(u"MZPY_CFDYPAHWHPX"_s, u"0"_s) != u"0"_s;
    cbbDYPX->setVisible(sortShown);
    if (QWidget* label = findChild<QWidget*>(u"lblDYPX"_s))
        label->setVisible(sortShown);

    // The line actions.
    btnDJCFFS->setVisible(InCommaList(GetSysParam(u"YF_QYJYSJKYF"_s, u"0"_s), deptNo));
    const QString medicalInfo = GetSysParam(u"YJ_Medicalinfo"_s);
    btnZLJL->setVisible(medicalInfo != u"N"_s);
    // Fields are counted from 0, so this looks at the second field of the setting; the values 1 to
    // 4 there change the caption.
    btnZLJL->setText(QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}.contains(ParamField(medicalInfo, 1))
            ? u"360患者视图"_s
            : u"诊疗记录"_s);
    btnGBYJ->setVisible(!WardPackerNames.isEmpty());

    AdmixtureSets = GetDictValue(kRemakeDict, u"GLBYTJID_JP"_s, u"0"_s).trimmed();
    DecoctionSwitch = GetDictValue(kRemakeDict, u"GLDJCF"_s, u"0"_s).trimmed();
    bool admixture = false;
    if (AdmixtureSets != u"0"_s && !AdmixtureSets.isEmpty()) {
        // Configured condition ids count only if at least one of them belongs to the current
        // department. With 3,8 the text becomes an array of two numbers, and one matching row is
        // enough to show cbJP.
        const QString n = QueryFirstValueByParams(
            u" select count(1) from YF_BYTJ00 where ID0000 = any(cast(string_to_array(cast(:IDS as varchar2), ',')"
            " as numeric[])) and BYBMBH = :BYBMBH "_sql,
            {{u"IDS"_s, AdmixtureSets}, {u"BYBMBH"_s, CurDeptNo}});
        admixture = !n.isEmpty() && n != u"0"_s;
    }
    // Visibility is more than looks here: Filter applies AdmixtureSets only while this box is
    // shown and unticked.
    cbJP->setVisible(admixture);
    cbJP->setChecked(false);
    const bool herbal = pharmacyName.contains(u"中药"_s);
    // Both the switch and a pharmacy name containing 中药 are needed; the column with the number of
    // doses depends on the name alone.
    cbDJ->setVisible(DecoctionSwitch == u"1"_s && herbal);
    cbDJ->setChecked(false);
    cxGridBYD->ColumnByField(u"ZYZJS0"_s)->SetVisible(herbal);
    RefreshClick();
}

// Keys handled here set key to 0 and return before the base form sees them; everything else goes
// on to the base class.
void TfrmYF_BYDCZ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == IEdtBQ) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            RefreshClick();
            return;
        }
        // Any other key typed into the edit leaves the ward chosen: the list never follows a ward the edit no
        // longer shows. Commands (Alt or Ctrl with a key, F-keys) and Tab type nothing.
        const bool command = (shift & (Qt::AltModifier | Qt::ControlModifier))
            || (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Tab || key == Qt::Key_Backtab
            || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
        // With the result cleared, Filter reads an empty ward and falls back to 0, even though the
        // edit still holds some text.
        if (!command)
            IEdtBQ->ResultValues.clear();
    }
    if (key == Qt::Key_Space && focus == cxGridBYD) {
        key = 0;
        ToggleCurrentSheet();
        return;
    }
    TBaseDLLForm::FormKeyDown(key, shift);
}

// Returns one end of the date range as text: Filter takes 0 as the start and 1 as the end.
QString TfrmYF_BYDCZ::Date(int which) const
{
    QString date;
    GetCxDateRangeDate(cxKSRQ, cxJSRQ, which, date);
    return date;
}

// Gathers everything that narrows the wards and sheets from the current state of the window. It
// changes nothing, so it can be called for each query.
TRemakeFilter TfrmYF_BYDCZ::Filter() const
{
    TRemakeFilter f;
    f.PharmacyNo = PharmacyDeptNo;
    f.From = Date(0);
    f.To = Date(1);
    // An emptied edit overrides an earlier choice. The ward number is item 4 of the lookup result,
    // and value gives an empty string if there is no such item.
    const QString ward = IEdtBQ->text().trimmed().isEmpty() ? QString() : IEdtBQ->ResultValues.value(4);
    f.LookupWard = ward.isEmpty() ? u"0"_s : ward;
    f.PatientStay = PatientMode == u"1"_s ? PatientStay : QString();
    f.ShowReturns = GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) == u"1"_s;
    f.PerPatient = PerPatient;
    // isVisibleTo tells whether the box would show once the form is shown, so the test also works
    // during FormShow. A hidden or a ticked box leaves the sets out of the filter.
    if (cbJP->isVisibleTo(this) && !cbJP->isChecked())
        f.AdmixtureSets = AdmixtureSets;
    f.DecoctionHidden = cbDJ->isVisibleTo(this) && !cbDJ->isChecked();
    // Only ward nodes carry level 2. With the root selected NodeWard stays empty and the tree sets
    // no ward.
    if (TTreeNode* node = cxtwBYD->Selected())
        if (const auto* info = node->DataAs<TNodeBYDHInfo>(); info && info->Level == u"2"_s)
            f.NodeWard = info->BMBH00;
    return f;
}

// Leaves patient mode before anything is loaded, since Filter reads both members. The tree comes
// before the list because the list follows the node that the tree selects.
void TfrmYF_BYDCZ::RefreshClick()
{
    PatientMode = u"0"_s;
    PatientStay.clear();
    BuildWardTree();
    LoadSheetList();
}

void TfrmYF_BYDCZ::BuildWardTree()
{
    TRemakeFilter f = Filter();
    // The node still selected belongs to the old tree; keeping its ward would narrow the very list
    // of wards being rebuilt.
    f.NodeWard.clear();
    FillWardTree(cxtwBYD, f);
}

void TfrmYF_BYDCZ::FillWardTree(TTreeView* tree, const TRemakeFilter& filter)
{
    // Clearing and selecting would otherwise emit currentItemChanged and load the list in the
    // middle of the rebuild. The callers load it once afterwards.
    const QSignalBlocker quiet(tree);
    tree->Clear();
    TTreeNode* root = tree->AddChild(nullptr, CurDeptName, TNodeBYDHInfo {CurDeptName, u"0"_s, u"0"_s, u"0"_s, u"1"_s});
    TTreeNode* first = nullptr;
    for (const TRemakeWard& ward : RemakeWards(filter)) {
        // The count is part of the caption: a ward named 内科 with 3 sheets reads 内科 (3). The ward
        // number travels separately in the node's data, so nothing has to parse the caption.
        const QString caption = ward.Name + u" ("_s + ward.Count + u")"_s;
        TTreeNode* node = tree->AddSibling(root, caption, TNodeBYDHInfo {caption, ward.WardNo, u"0"_s, u"0"_s, u"2"_s});
        if (!first)
            first = node;
    }
    // Selecting the first ward keeps the first load to a single ward; without wards the root is
    // selected, so there is still a current node.
    tree->SetSelected(first ? first : root);
}

void TfrmYF_BYDCZ::LoadSheetList()
{
    // A filter set for the previous list could hide rows of the new one, so it goes before the
    // query is opened.
    ClearCxBandedFilter(cxGridBYD);
    OpenRemakeSheets(qryBYD, Filter());
    LoadLines();
}

// Reopens the lines for the current sheet and refreshes what hangs on them: the caption of
// btnQXQQ, the patient count and the line buttons.
void TfrmYF_BYDCZ::LoadLines()
{
    if (btnQXQQ->text() == kLinesNone)
        btnQXQQ->setText(kLinesAll);
    ClearCxBandedFilter(cxGridBYDMX);
    // Without a sheet the query is still opened, with a single space as the number, so the lines
    // of the previous sheet do not stay on screen.
    const QString sheet = SheetsOpen() ? qryBYD->FieldByName(u"CKDH00"_s).AsString() : u" "_s;
    const QString stay = PatientMode == u"1"_s ? PatientStay : QString();
    OpenRemakeLines(qryBYDMX, sheet, stay);
    if (TGridColumn* bed = cxGridBYDMX->ColumnByField(u"CH0000"_s))
        bed->FooterText = u"人数:"_s + QString::number(SheetsOpen() ? RemakeLinePatients(sheet, stay) : 0);
    SetLineButtons();
}

// Callers test this before FieldByName, since reading the current row needs an open query with at
// least one row.
bool TfrmYF_BYDCZ::SheetsOpen() const
{
    return qryBYD->Active() && !qryBYD->IsEmpty();
}

bool TfrmYF_BYDCZ::LinesOpen() const
{
    return qryBYDMX->Active() && !qryBYDMX->IsEmpty();
}

// Without a current sheet the result is a default record, so callers such as ReprintTickedSheets
// can pass it on without a test.
TRemakeSheet TfrmYF_BYDCZ::CurrentSheet() const
{
    TRemakeSheet s;
    if (!SheetsOpen())
        return s;
    s.Number = qryBYD->FieldByName(u"CKDH00"_s).AsString();
    s.ConditionName = qryBYD->FieldByName(u"BYTJMC"_s).AsString();
    s.Mxdyhz = qryBYD->FieldByName(u"MXDYHZ"_s).AsString();
    s.ReceiverKind = qryBYD->FieldByName(u"BMXZ00"_s).AsString();
    return s;
}

// Returns the YPQLPC of each ticked line in row order. Reading by row number leaves the current
// line where it is.
QStringList TfrmYF_BYDCZ::TickedLines() const
{
    QStringList lines;
    if (!qryBYDMX->Active())
        return lines;
    const int flag = qryBYDMX->FieldIndex(u"FLAG00"_s);
    const int id = qryBYDMX->FieldIndex(u"YPQLPC"_s);
    for (int r = 0; r < qryBYDMX->RecordCount(); ++r)
        if (qryBYDMX->AsStringAt(r, flag) == u"1"_s)
            lines << qryBYDMX->AsStringAt(r, id);
    return lines;
}

// Takes a snapshot of the print options. Mode is what this call wants, such as V for preview,
// while HostMode is always the PrintMode of the window.
TReprintChoice TfrmYF_BYDCZ::Choice(const QString& mode) const
{
    TReprintChoice c;
    c.Whole = cbZD->isChecked();
    c.Summary = cbHZ->isChecked();
    c.Detail = cbMX->isChecked();
    c.Serial = cbLSH->isChecked();
    c.PharmacyKind = PharmacyKind;
    c.SortValue = cbbDYPX->CurrentValue();
    c.Mode = mode;
    c.HostMode = PrintMode;
    c.TickedLines = TickedLines();
    c.CurrentLineClass = LinesOpen() ? qryBYDMX->FieldByName(u"CZFLBH"_s).AsString() : QString();
    return c;
}

void TfrmYF_BYDCZ::ReprintSheet(const QString& mode)
{
    if (!SheetsOpen() || !LinesOpen())
        return;
    TSheetReprint(Outside).ReprintSheet(CurrentSheet(), Choice(mode));
}

// Collects the ticked sheet numbers from all rows and leaves the check for an empty list to
// ReprintSheets. The options still come from the current sheet and its lines.
void TfrmYF_BYDCZ::ReprintTickedSheets(const QString& mode)
{
    QStringList sheets;
    if (qryBYD->Active()) {
        const int pick = qryBYD->FieldIndex(u"XZ0000"_s);
        const int number = qryBYD->FieldIndex(u"CKDH00"_s);
        for (int r = 0; r < qryBYD->RecordCount(); ++r)
            if (qryBYD->AsStringAt(r, pick) == u"1"_s)
                sheets << qryBYD->AsStringAt(r, number);
    }
    if (!TSheetReprint(Outside).ReprintSheets(sheets, CurrentSheet(), Choice(mode)))
        return;
    // Runs only after ReprintSheets reports success: the lines are reopened with a blank number.
    // The sheet list and its ticks are left as they are.
    OpenRemakeLines(qryBYDMX, u" "_s, {});
}

// Both members must be set before the two loads, because Filter and LoadLines read them.
// RefreshClick is the way back to all patients.
void TfrmYF_BYDCZ::SetPatientMode(const QString& stayId)
{
    PatientMode = u"1"_s;
    PatientStay = stayId;
    BuildWardTree();
    LoadSheetList();
}

void TfrmYF_BYDCZ::btnZYClick()
{
    const double chosen = TfrmYF_BYDCZ_MX::ChoosePatient(12, -1, -1, u"0"_s, Date(0), Date(1));
    // Leaving the chooser, or a stay of 0, keeps the mode and the patient as they were.
    if (chosen > 0)
        SetPatientMode(QString::number(qint64(chosen)));
}

void TfrmYF_BYDCZ::ToggleCurrentSheet()
{
    if (!SheetsOpen())
        return;
    // RecNo counts from 1 and the grid from 0, so record 1 is row 0.
    const int record = qryBYD->RecNo() - 1;
    TGridColumn* pick = cxGridBYD->ColumnByField(u"XZ0000"_s);
    // Keeps the tick from reloading the lines; the flag must be cleared again, or moving between
    // sheets would no longer load anything.
    ticking_ = true;
    cxGridBYD->SetChecked(record, pick, qryBYD->FieldByName(u"XZ0000"_s).AsString() != u"1"_s);
    ticking_ = false;
}

void TfrmYF_BYDCZ::btnQXClick()
{
    if (!SheetsOpen())
        return;
    // The caption names the next action: while it reads 全选 a click ticks every row and the caption
    // turns to 全弃.
    const bool tick = btnQX->text() == kSelectAll;
    ticking_ = true;
    TickEveryRow(cxGridBYD, qryBYD, u"XZ0000"_s, tick);
    ticking_ = false;
    btnQX->setText(tick ? kSelectNone : kSelectAll);
}

void TfrmYF_BYDCZ::btnQXQQClick()
{
    if (!LinesOpen())
        return;
    // The grid's filter acts on the data set: the lines it lets through are the ones ticked.
    const bool tick = btnQXQQ->text() == kLinesAll;
    // No ticking_ is needed here, because changes to the lines query lead only to SetLineButtons
    // and not to a reload.
    TickEveryRow(cxGridBYDMX, qryBYDMX, u"FLAG00"_s, tick);
    btnQXQQ->setText(tick ? kLinesNone : kLinesAll);
}

void TfrmYF_BYDCZ::btnYPBQClick()
{
    if (!SheetsOpen())
        return;
    const QStringList lines = TickedLines();
    const QString keys = lines.isEmpty() ? qryBYD->FieldByName(u"CKDH00"_s).AsString() : lines.join(u',');
    const QString flag = lines.isEmpty() ? u"1"_s : u"0"_s;
    const int report = CurrentSheet().ConditionName.contains(u"出院带药"_s) ? 14 : 16;
    const Query::Bookmark at = LinesOpen() ? qryBYDMX->GetBookmark() : 0;
    Outside.Report(report, {keys, PrintMode, PharmacyKind, flag});
    // The report may have moved or reopened the lines, so both the query and the bookmark are
    // tested again before going back to the old row.
    if (LinesOpen() && qryBYDMX->BookmarkValid(at))
        qryBYDMX->GotoBookmark(at);
}

// With 整单 ticked it works on the sheet and picks the output from the current line's material;
// otherwise it works on the ticked lines.
void TfrmYF_BYDCZ::btnEWMClick()
{
    if (!SheetsOpen())
        return;
    const QString sheet = qryBYD->FieldByName(u"CKDH00"_s).AsString();
    if (cbZD->isChecked()) {
        const QString material = LinesOpen() ? qryBYDMX->FieldByName(u"YPCZFL"_s).AsString() : QString();
        // Material 1 always takes report 20; material 2 does so only if the first field of the
        // setting is 6. Anything else, including a sheet without lines, goes to the decoction
        // labels.
        if ((ParamField(GetSysParam(u"YF_BYDBYDSZLX"_s, u"0"_s), 0) == u"6"_s && material == u"2"_s)
            || material == u"1"_s)
            Outside.Report(20, {sheet, PrintMode});
        else
            Outside.DecoctionLabelsForSheet(sheet);
        return;
    }
    QStringList lines;
    if (qryBYDMX->Active()) {
        const int flag = qryBYDMX->FieldIndex(u"FLAG00"_s);
        const int doses = qryBYDMX->FieldIndex(u"ZYDJS0"_s);
        const int id = qryBYDMX->FieldIndex(u"YPQLPC"_s);
        // Takes ticked lines whose dose count is not the text 0; if none remain, no report is
        // started.
        for (int r = 0; r < qryBYDMX->RecordCount(); ++r)
            if (qryBYDMX->AsStringAt(r, flag) == u"1"_s && qryBYDMX->AsStringAt(r, doses) != u"0"_s)
                lines << qryBYDMX->AsStringAt(r, id);
    }
    if (!lines.isEmpty())
        Outside.Report(17, {lines.join(u','), PrintMode, u"代煎"_s, u"0"_s, QString()});
}

// Fits the fee and sending buttons to the current line. With 7 doses and CZFLBH 2, refund and
// decoction sending are enabled and the charge button is hidden; with 0 doses and material 0 the
// charge button appears and refund is disabled.
void TfrmYF_BYDCZ::SetLineButtons()
{
    if (!LinesOpen()) {
        btnTJYF->setEnabled(false);
        btnSJYF->setVisible(false);
        btnQCFFS->setEnabled(false);
        btnDJCFFS->setEnabled(false);
        return;
    }
    const double doses = qryBYDMX->FieldByName(u"ZYDJS0"_s).AsFloat();
    const QString material = qryBYDMX->FieldByName(u"YPCZFL"_s).AsString();
    btnTJYF->setEnabled(doses > 0);
    btnSJYF->setVisible(doses == 0 && material == u"0"_s);
    btnQCFFS->setEnabled(material == u"2"_s);
    btnDJCFFS->setEnabled(doses > 0 && qryBYDMX->FieldByName(u"CZFLBH"_s).AsString() == u"2"_s);
}

// Shared by charge (opFlag 1) and refund (opFlag 2). Database errors are shown here, so the
// callers need no handling of their own.
void TfrmYF_BYDCZ::RunFeeStep(const QString& opFlag, const QString& order)
{
    TFeeAnswer answer;
    try {
        answer = RunDecoctionFee(opFlag, order, CurOperatorNo, CurDeptNo);
    } catch (const DbError& e) {
        ShowMsgDetail(e.Message(), e.ErrorDetail());
        return;
    }
    // A refusal (any other flag) shows nothing.
    if (answer.Flag != u"1"_s)
        return;
    // A message together with flag 1 is shown as a warning in place of the success text, and the
    // buttons stay as they were.
    if (!answer.Message.isEmpty()) {
        ShowWarning(answer.Message);
        return;
    }
    const bool charged = opFlag == u"1"_s;
    ShowMsg(charged ? u"收取煎药费成功！"_s : u"退煎药费成功！"_s);
    // Switches the two buttons without reading the line again: after a charge only refund is
    // offered, after a refund only charge. The next SetLineButtons works them out from the data
    // once more.
    btnSJYF->setVisible(!charged);
    btnTJYF->setEnabled(charged);
}

void TfrmYF_BYDCZ::btnTJYFClick()
{
    if (!LinesOpen())
        return;
    const QString order = qryBYDMX->FieldByName(u"YZID00"_s).AsString();
    // The amount is looked up at the time of the click, both to stop a refund where nothing was
    // charged and to show it in the question.
    const QString fee = DecoctionFeeCharged(order);
    if (fee == u"0"_s || fee.isEmpty()) {
        ShowWarning(u"未收取代煎费用！"_s);
        return;
    }
    if (!ConfirmYesNo(u"确实要退处方号="_s + order + u",煎药费:"_s + fee + u"元？"_s, 1))
        return;
    RunFeeStep(u"2"_s, order);
}

void TfrmYF_BYDCZ::btnSJYFClick()
{
    if (!LinesOpen())
        return;
    const QString order = qryBYDMX->FieldByName(u"YZID00"_s).AsString();
    if (!ConfirmYesNo(u"确实要补收处方号="_s + order + u",共【"_s + qryBYDMX->FieldByName(u"ZYTS00"_s).AsString()
                + u"】贴煎药费？"_s,
            1))
        return;
    RunFeeStep(u"1"_s, order);
}

// Moves the ticked lines to another packing machine. Nothing is changed until a machine has been
// chosen and at least one line is ticked.
void TfrmYF_BYDCZ::btnGBYJClick()
{
    QString answer;
    if (!WardPackerNames.isEmpty()) {
        // Cancelling empties the answer, so it ends in the same warning as an empty choice.
        if (!InputPick(u"请输入或选择包药机"_s, u"包药机"_s, WardPackerNames, u"|"_s, answer))
            answer.clear();
        if (answer.trimmed().isEmpty()) {
            ShowWarning(u"请先输入或选择包药机！"_s);
            return;
        }
    }
    // The part before the first dot identifies the machine: 2.包药机 gives 2. An answer without a dot
    // is used whole.
    const QString machine = answer.section(u'.', 0, 0).trimmed();
    const QStringList lines = TickedLines();
    if (lines.isEmpty()) {
        ShowWarning(u"修改包药机失败！请先选中明细记录！"_s);
        return;
    }
    const QString sheet = SheetsOpen() ? qryBYD->FieldByName(u"CKDH00"_s).AsString() : QString();
    TMachineMove move;
    try {
        move = MoveToPackingMachine(lines, machine, sheet, Outside);
    } catch (const DbError& e) {
        // Nothing of the move is kept; the window closes as after any failed change of the lines.
        ShowError(u"执行错误！"_s + e.Message());
        CloseForm();
        return;
    }
    if (move.HandOverFailed) {
        ShowWarning(u"修改包药机失败！"_s);
        return;
    }
    ShowMsg(u"成功转了 "_s + QString::number(move.Count) + u"条记录到"_s + answer);
    // Reads the lines again to show their state after the move; this also removes the ticks'
    // caption state on btnQXQQ.
    LoadLines();
}

void TfrmYF_BYDCZ::btnQCFFSClick()
{
    // Does nothing, without a message, unless the current department is the one in
    // MzpyPharmacyDeptNo.
    if (MzpyPharmacyDeptNo != QString::number(CurDeptNo) || !SheetsOpen())
        return;
    const QString ward = qryBYD->FieldByName(u"BMMC00"_s).AsString();
    // Bed and name serve only the question and may be empty; what is sent is the sheet number, not
    // the current line.
    const QString bed = LinesOpen() ? qryBYDMX->FieldByName(u"CH0000"_s).AsString() : QString();
    const QString name = LinesOpen() ? qryBYDMX->FieldByName(u"BRXM00"_s).AsString() : QString();
    if (ConfirmYesNo(u"是否向全成分接口发送:\r"_s + ward + u" "_s + bed + u"床 "_s + name + u" 摆药单？"_s, 1))
        Outside.WriteFullIngredientInterface(qryBYD->FieldByName(u"CKDH00"_s).AsString());
}

void TfrmYF_BYDCZ::btnDJCFFSClick()
{
    if (!SheetsOpen())
        return;
    try {
        // Sends the whole current sheet by its number, although the button is enabled according to
        // the current line.
        Outside.WriteDecoctionInterface(qryBYD->FieldByName(u"CKDH00"_s).AsString());
    } catch (const std::exception& e) {
        ShowErrorDetail(QString::fromUtf8(e.what()), QString::fromUtf8(e.what()));
    }
}

void TfrmYF_BYDCZ::btnZLJLClick()
{
    // FieldIndex is negative if the lines query has no BRID00, and the click then does nothing.
    if (!LinesOpen() || qryBYDMX->FieldIndex(u"BRID00"_s) < 0)
        return;
    ShowInpatientTreatmentRecords(qryBYDMX->FieldByName(u"BRID00"_s).AsString(), QString());
}
