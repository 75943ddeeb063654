/*
 * Runs a department's requisitions from entry to sending, with taking back, voiding, deleting and
 * copying. RefreshClick fills the tree, NodeClick opens the header for the chosen node, and
 * HeaderRowChanged opens its lines. Header and lines are edited in cached queries, and SaveClick
 * hands them to SaveDeptRequisition. newMode_, headerChanged_ and linesChanged_ record what is
 * unsaved, while loading_ has to be up while the code itself fills in a record, or the change
 * handlers take it for the user's work. Documents carry a state code: "3" new, "0" sent, "5"
 * voided. Actions that change it read the stored state first.
 */
#include "UnitYF_KSQLGL.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FileDialogs.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_QLDMB.h"
#include "UnitYF_SLJHSC.h"
#include "uDLLDM.h"
#include "uDepartmentRequisitions.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "uSlipReviewParts.h"
#include "uStepOutcome.h"
#include "ufrmMessage.h"

#include <QCheckBox>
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
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_KSQLGL = RegisterForm<TfrmYF_KSQLGL>();

// The group code is put on group nodes and on the documents below them, so a click on either gives
// the state. The number is put on documents only; an empty number therefore means a group or the
// root.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kNumberRole = Qt::UserRole + 1;

void ShowStateChanged(const QString& number)
{
    ShowWarning(u"请领单"_s + number + u"状态已发生变化！请“刷新”查看！"_s);
}

// The document still in state, the user's yes to question, then change; false where one of them stops it
// (a document that moved on is told).
bool ChangeInState(const QString& number, const QString& state, const QString& question,
    const std::function<TRequisitionChange()>& change)
{
    // The state is looked at before the question, so that the user is not asked about a document
    // that has moved on. It can still change while the question stands open, which is why the
    // result of change() is checked as well. Any result but Done is told as a changed state.
    if (RequisitionState(number) != state) {
        ShowStateChanged(number);
        return false;
    }
    if (!ConfirmYesNo(question, 1))
        return false;
    if (change() != TRequisitionChange::Done) {
        ShowStateChanged(number);
        return false;
    }
    return true;
}

} // namespace

// The order of the parts matters: the queries exist before the grids take them as data sets, the
// drug picker and the button strip before the page is laid out, and the buttons before WireActions
// connects them. Nothing is read from the database for the tree here; FormCreate does that through
// RefreshClick.
TfrmYF_KSQLGL::TfrmYF_KSQLGL(QWidget* parent)
    : TBaseDLLForm(parent, u"科室请领管理"_s, {1100, 680})
{
    grpQLRQ = Named<QGroupBox>(u"grpQLRQ"_s, u"请领日期(只对已处理和作废的单据有效)"_s, pnlBaseFormContainer);
    cxdtQLDWB = Named<QDateEdit>(u"cxdtQLDWB"_s, grpQLRQ);
    cxdtQLDWE = Named<QDateEdit>(u"cxdtQLDWE"_s, grpQLRQ);
    for (QDateEdit* d : {cxdtQLDWB, cxdtQLDWE}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    auto* dates = new QVBoxLayout(grpQLRQ);
    dates->addWidget(cxdtQLDWB);
    dates->addWidget(cxdtQLDWE);

    cxtwQLD = Named<QTreeWidget>(u"cxtwQLD"_s, pnlBaseFormContainer);
    cxtwQLD->setHeaderHidden(true);

    SetUpQueries();

    auto* headerGroup = new QGroupBox(u"申领单信息"_s, pnlBaseFormContainer);
    TvSLDZB = new TcxGridDBTableView(headerGroup, u"TvSLDZB"_s);
    TvSLDZB->SetDataSet(qrySLDZB);
    TvSLDZB->AddColumn(u"colYKBMBH"_s, u"YKBMBH"_s, u"发货方"_s, 60)->SetVisible(false);
    // The user picks a supplier by name from the list FormCreate fills in. The number in the
    // hidden YKBMBH column follows from the name in the RecordChanged handler, so the two must not
    // be set apart from each other.
    TvSLDZB->AddColumn(u"colYKBMMC"_s, u"YKBMMC"_s, u"发药方"_s, 160)->PickListOnly = true;
    TvSLDZB->AddColumn(u"colCZYXM0"_s, u"CZYXM0"_s, u"申领人"_s, 80)->ReadOnly = true;
    TvSLDZB->AddColumn(u"colQLRQGG"_s, u"QLRQGG"_s, u"申领时间"_s, 140)->ReadOnly = true;
    TvSLDZB->AddColumn(u"colYPQLDH"_s, u"YPQLDH"_s, u"申领单据号"_s, 110)->ReadOnly = true;
    (new QVBoxLayout(headerGroup))->addWidget(TvSLDZB);

    auto* lineGroup = new QGroupBox(u"申领单明细"_s, pnlBaseFormContainer);
    auto* templateBar = new QWidget(lineGroup);
    EditMBXZ = new TInputEditBDE(templateBar, u"EditMBXZ"_s);
    // The template number MBBH00 stands second in this column list, and TemplateChosen reads it
    // from ResultValues at index 1. A change of the column order has to be followed there.
    SetLookupTable(EditMBXZ, u"YF_QLDMB0"_s,
        {u"MBMC00"_s, u"模板名称"_s, u"140"_s, u"是"_s, u"MBBH00"_s, u"模板编号"_s, u"60"_s, u"是"_s, u"WBSM00"_s,
            u"五笔编码"_s, u"60"_s, u"是"_s, u"PYSM00"_s, u"拼音首码"_s, u"60"_s, u"是"_s, u"MBLB00"_s, u"模板类别"_s,
            u"60"_s, u"是"_s},
        u"MBBH00"_s, u"MBMC00"_s);
    EditMBXZ->SetRecordNumber(30);
    EditMBXZ->setMinimumWidth(160);
    cxedtFS = Named<QLineEdit>(u"cxedtFS"_s, u"1"_s, templateBar);
    // The pattern also accepts an empty text, so UseTemplateClick checks for that itself before it
    // multiplies by the number of copies.
    cxedtFS->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), cxedtFS));
    TBtnMB = NewPushButton(templateBar, u"TBtnMB"_s, u"引用"_s);
    TBtnMB->setToolTip(u"引用该模板"_s);
    TBtnYY = NewPushButton(templateBar, u"TBtnYY"_s, u"模板维护"_s);
    TBtnYY->setToolTip(u"当前保存为模板"_s);
    cxCbox_SYSYL = Named<QCheckBox>(u"cxCbox_SYSYL"_s, u"取上月消耗量"_s, templateBar);
    cxdtBeginDate = Named<QDateEdit>(u"cxdtBeginDate"_s, templateBar);
    cxdtEndDate = Named<QDateEdit>(u"cxdtEndDate"_s, templateBar);
    // Templates on one row, the consumption period on the next: one row would not fit beside the tree and the
    // buttons on a small screen.
    auto* bar = new QVBoxLayout(templateBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* templates = new QHBoxLayout;
    auto* templateCaption = new QLabel(u"模板选择"_s, templateBar);
    templateCaption->setBuddy(EditMBXZ);
    auto* copiesCaption = new QLabel(u"份数"_s, templateBar);
    copiesCaption->setBuddy(cxedtFS);
    cxedtFS->setMaximumWidth(60);
    for (QWidget* w :
        std::initializer_list<QWidget*> {templateCaption, EditMBXZ, copiesCaption, cxedtFS, TBtnMB, TBtnYY})
        templates->addWidget(w);
    templates->addStretch();
    auto* period = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {cxCbox_SYSYL, cxdtBeginDate, cxdtEndDate})
        period->addWidget(w);
    period->addStretch();
    bar->addLayout(templates);
    bar->addLayout(period);

    TvTmpCGD = new TcxGridDBTableView(lineGroup, u"TvTmpCGD"_s);
    TvTmpCGD->SetDataSet(qrySLDMC);
    TvTmpCGD->SetShowRowNumbers(true);
    TvTmpCGD->SetFooterVisible(true);
    const struct
    {
        QString field, caption;
        int width;
        bool editable;
    } lineColumns[] = {{u"YPMC00"_s, u"药品名称"_s, 150, false}, {u"YPGG00"_s, u"药品规格"_s, 90, false},
        {u"GJBZBM"_s, u"国家医保编码"_s, 90, true}, {u"GJBZMC"_s, u"国家医保名称"_s, 90, true},
        {u"QLSL00"_s, u"请领数量"_s, 70, true}, {u"QLDW00"_s, u"单位"_s, 40, false}, {u"JLQLSL"_s, u"余数"_s, 50, true},
        {u"JLQLDW"_s, u"单位"_s, 40, false}, {u"GJDJ00"_s, u"购进价"_s, 70, true}, {u"QLDJ00"_s, u"零售价"_s, 70, true},
        {u"GJJE00"_s, u"购进金额"_s, 80, true}, {u"SFSLXX"_s, u"实发数量"_s, 70, false},
        {u"LSJE00"_s, u"零售金额"_s, 80, true}, {u"KCSL00"_s, u"库存数量"_s, 80, false},
        {u"KCSX00"_s, u"库存上限"_s, 60, true}, {u"KCXX00"_s, u"库存下限"_s, 60, true},
        {u"SYSYL0"_s, u"上月使用量"_s, 80, false}, {u"ZBXH00"_s, u"中标序号"_s, 60, false},
        {u"YPBM00"_s, u"药品代码"_s, 70, false}, {u"YPNM00"_s, u"药品内码"_s, 60, false},
        {u"YKYPKC"_s, u"发药方当前库存"_s, 90, true}, {u"SCCJZW"_s, u"生产厂家"_s, 100, true},
        {u"GHDWMC"_s, u"供货单位"_s, 100, true}};
    for (const auto& c : lineColumns) {
        TGridColumn* column = TvTmpCGD->AddColumn(u"col"_s + c.field, c.field, c.caption, c.width);
        // This decides for the single column only. The grid as a whole is opened for editing by
        // SetButtons, and only for documents in state "3".
        column->ReadOnly = !c.editable;
    }
    // The drug number stays in the grid's data though it is hidden: it is the key for finding
    // duplicates, stock and consumption. The issued quantity SFSLXX is shown again by SetButtons
    // for state "2".
    TvTmpCGD->ColumnByField(u"YPNM00"_s)->SetVisible(false);
    TvTmpCGD->ColumnByField(u"SFSLXX"_s)->SetVisible(false);
    for (const QString& f : {u"GJJE00"_s, u"LSJE00"_s}) {
        TGridColumn* c = TvTmpCGD->ColumnByField(f);
        c->FooterKind = TFooterKind::Sum;
        c->FooterFormat = u"0.00"_s;
        c->DisplayFormat = u"0.00"_s;
    }
    // Quantities take digits and a point only.
    for (const QString& f : {u"QLSL00"_s, u"JLQLSL"_s})
        TvTmpCGD->ColumnByField(f)->EditorFactory = [](QWidget* p) {
            auto* edit = new QLineEdit(p);
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), edit));
            return edit;
        };
    TvTmpCGD->OnGetCellColors = [this](int, TGridColumn* column, QColor& background, QColor&) {
        if (column == TvTmpCGD->ColumnByField(u"QLSL00"_s))
            background = QColor(0x87, 0xCE, 0xEB);
    };
    cxlblFYFKCHint = Named<QLabel>(u"cxlblFYFKCHint"_s, lineGroup);
    auto* lineLayout = new QVBoxLayout(lineGroup);
    lineLayout->addWidget(templateBar);
    lineLayout->addWidget(TvTmpCGD, 1);
    lineLayout->addWidget(cxlblFYFKCHint);

    SetUpDrugPicker();

    QWidget* strip = SetUpButtonStrip();

    LayOutTreePage(pnlBaseFormContainer, grpQLRQ, cxtwQLD, {headerGroup, lineGroup, rpYPXX}, strip);

    TvTmpCGD->installEventFilter(this);
    EditMBXZ->installEventFilter(this);
    edtGJZ->installEventFilter(this);

    WireActions();
}

void TfrmYF_KSQLGL::SetUpQueries()
{
    // Header edits are held in memory too. A changed supplier reaches the database through
    // SaveDeptRequisition or ChangeRequisitionSupplier, which are given the values read from this
    // query.
    qrySLDZB = NewCachedQuery(this, u"qrySLDZB"_s);
    // Lines stay in memory until 保存 writes them.
    qrySLDMC = NewCachedQuery(this, u"qrySLDMC"_s);
    qryYPSelect = NewQuery(this, u"qryYPSelect"_s);
}

void TfrmYF_KSQLGL::SetUpDrugPicker()
{
    rpYPXX = Named<QFrame>(u"rpYPXX"_s, pnlBaseFormContainer);
    rpYPXX->setFrameShape(QFrame::StyledPanel);
    edtGJZ = Named<QLineEdit>(u"edtGJZ"_s, rpYPXX);
    rbPYSM = Named<QRadioButton>(u"rbPYSM"_s, u"拼音首码"_s, rpYPXX);
    rbPYSM->setChecked(true);
    rbWBSM = Named<QRadioButton>(u"rbWBSM"_s, u"五笔首码"_s, rpYPXX);
    rbYPMC = Named<QRadioButton>(u"rbYPMC"_s, u"名称"_s, rpYPXX);
    rbYPBM = Named<QRadioButton>(u"rbYPBM"_s, u"药品编码"_s, rpYPXX);
    // AddLineClick shows this box where the setting allows it. RebuildDrugList heeds the tick only
    // while the box is visible, so a hidden box never narrows the list.
    checkYKC = Named<QCheckBox>(u"checkYKC"_s, u"仅有库存"_s, rpYPXX);
    checkYKC->hide();
    cxBtQD = NewPushButton(rpYPXX, u"cxBtQD"_s, u"确定"_s);
    cxBtQX = NewPushButton(rpYPXX, u"cxBtQX"_s, u"取消"_s);
    dbgYPSelect = new TDBGridEh(rpYPXX, u"dbgYPSelect"_s);
    dbgYPSelect->SetDataSet(qryYPSelect);
    dbgYPSelect->SetFooterVisible(true);
    const struct
    {
        QString field, caption;
    } pickColumns[] = {{u"XH"_s, u"序号"_s}, {u"YPNM00"_s, u"药品内码"_s}, {u"CZFLMC"_s, u"类别"_s},
        {u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"药品规格"_s}, {u"GJBZBM"_s, u"国家医保编码"_s},
        {u"GJBZMC"_s, u"国家医保名称"_s}, {u"LSJ000"_s, u"零售价"_s}, {u"GJJ000"_s, u"购进价"_s},
        {u"KCDW00"_s, u"单位"_s}, {u"YKYPKC"_s, u"药库库存"_s}, {u"NSBL00"_s, u"浓缩比例"_s},
        {u"YFKCSL"_s, u"科室库存"_s}, {u"SCCJ00"_s, u"生产厂家"_s}, {u"GHDWMC"_s, u"供货单位"_s},
        {u"PYSM00"_s, u"拼音首码"_s}, {u"WBSM00"_s, u"五笔首码"_s}};
    for (const auto& c : pickColumns)
        dbgYPSelect->AddColumn(u"col"_s + c.field, c.field, c.caption, 80)->ReadOnly = true;
    TGridColumn* drugNo = dbgYPSelect->ColumnByField(u"YPNM00"_s);
    drugNo->SetVisible(false);
    drugNo->FooterKind = TFooterKind::Text;
    drugNo->FooterText = u"总计："_s;
    // The search kinds on a row of their own under the search: in one row the panel is wider than the page
    // leaves it beside the tree at 1024.
    auto* pickTop = new QHBoxLayout;
    pickTop->addWidget(edtGJZ, 1);
    pickTop->addWidget(cxBtQD);
    pickTop->addWidget(cxBtQX);
    auto* pickKinds = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {rbPYSM, rbWBSM, rbYPMC, rbYPBM, checkYKC})
        pickKinds->addWidget(w);
    pickKinds->addStretch();
    auto* pickLayout = new QVBoxLayout(rpYPXX);
    pickLayout->addLayout(pickTop);
    pickLayout->addLayout(pickKinds);
    pickLayout->addWidget(dbgYPSelect, 1);
    rpYPXX->hide();
}

// AddStripButtons gets the address of each button member and fills it in, so the members may be
// used only after this call. The filter and restore buttons are made and connected like the others
// but stay hidden.
QWidget* TfrmYF_KSQLGL::SetUpButtonStrip()
{
    auto* strip = Named<QWidget>(u"pnlButtons"_s, pnlBaseFormContainer);
    auto* buttons = new QVBoxLayout(strip);
    AddStripButtons(strip, buttons,
        {{&cxBtRefresh, u"cxBtRefresh"_s, u"查询(&R)"_s}, {&cxBtXK, u"cxBtXK"_s, u"新开(&N)"_s},
            {&cxBtBC, u"cxBtBC"_s, u"保存(&S)"_s}, {&cxBtXZ, u"cxBtXZ"_s, u"增加(&I)"_s},
            {&cxBtSD, u"cxBtSD"_s, u"删单(&D)"_s}, {&cxBtSC, u"cxBtSC"_s, u"删除(&R)"_s},
            {&cxBtFS, u"cxBtFS"_s, u"发送(&A)"_s}, {&cxBtNoDo, u"cxBtNoDo"_s, u"取消(&C)"_s},
            {&cxBtCopy, u"cxBtCopy"_s, u"复制(&V)"_s}, {&TBtnPrint, u"TBtnPrint"_s, u"打印(&P)"_s},
            {&TBtnExp, u"TBtnExp"_s, u"导出"_s}, {&cxBtTBtnIns, u"cxBtTBtnIns"_s, u"库存预警"_s},
            {&CxBtDQKC, u"CxBtDQKC"_s, u"读取耗量"_s}, {&btnLXZ, u"btnLXZ"_s, u"列选择"_s},
            {&btn_DR, u"btn_DR"_s, u"导入"_s}, {&cxbtnPickup, u"cxbtnPickup"_s, u"提取(&T)"_s},
            {&cxbtnFilter, u"cxbtnFilter"_s, u"过滤(&F)"_s}, {&cxbtnRestore, u"cxbtnRestore"_s, u"还原(&Z)"_s},
            {&cxBtTBtnCancel, u"cxBtTBtnCancel"_s, u"退出(&X)"_s}});
    cxbtnFilter->hide();
    cxbtnRestore->hide();
    buttons->addStretch();
    return strip;
}

void TfrmYF_KSQLGL::WireActions()
{
    connect(cxBtRefresh, &QPushButton::clicked, this, Guarded([this] { RefreshClick(); }));
    // itemClicked comes from the user's clicks and not from setCurrentItem. RefreshClick therefore
    // calls NodeClick itself after it has chosen a node, and the document is opened once in either
    // case.
    connect(cxtwQLD, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* node) { RunGuarded([this, node] { NodeClick(node); }); });
    connect(cxBtXK, &QPushButton::clicked, this, Guarded([this] { NewClick(); }));
    connect(cxBtBC, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(cxBtXZ, &QPushButton::clicked, this, Guarded([this] { AddLineClick(); }));
    connect(cxBtSD, &QPushButton::clicked, this, Guarded([this] { DeleteDocumentClick(); }));
    connect(cxBtSC, &QPushButton::clicked, this, Guarded([this] { DeleteLineClick(); }));
    connect(cxBtFS, &QPushButton::clicked, this, Guarded([this] { SendButtonClick(); }));
    connect(cxBtNoDo, &QPushButton::clicked, this, Guarded([this] { CancelClick(); }));
    connect(cxBtCopy, &QPushButton::clicked, this, Guarded([this] { CopyClick(); }));
    connect(TBtnPrint, &QPushButton::clicked, this, Guarded([this] { PrintClick(); }));
    connect(TBtnExp, &QPushButton::clicked, this, Guarded([this] { ExportClick(); }));
    connect(cxBtTBtnIns, &QPushButton::clicked, this, Guarded([this] { StockAlarmClick(); }));
    connect(CxBtDQKC, &QPushButton::clicked, this, Guarded([this] { ConsumptionClick(); }));
    // The same button serves both grids: while the drug picker is open it sets the picker's
    // columns, otherwise those of the requisition lines.
    connect(btnLXZ, &QPushButton::clicked, this, Guarded([this] {
        if (rpYPXX->isVisible())
            ShowGridEhColumnChooser(dbgYPSelect, this);
        else
            ShowCxColumnChooser(TvTmpCGD, this);
    }));
    connect(btn_DR, &QPushButton::clicked, this, Guarded([this] { ImportClick(); }));
    connect(cxbtnPickup, &QPushButton::clicked, this, Guarded([this] { PickupClick(); }));
    connect(cxbtnFilter, &QPushButton::clicked, this, Guarded([this] { ShowCxTableFilterDialog(this, TvSLDZB); }));
    connect(cxbtnRestore, &QPushButton::clicked, this, Guarded([this] { ClearCxTableFilter(TvSLDZB); }));
    connect(cxBtTBtnCancel, &QPushButton::clicked, this, [this] { CloseForm(); });
    connect(cxBtQD, &QPushButton::clicked, this, Guarded([this] { PickClick(); }));
    connect(cxBtQX, &QPushButton::clicked, this, Guarded([this] { PickCancelClick(); }));
    connect(dbgYPSelect, &QAbstractItemView::doubleClicked, this, Guarded([this] { PickClick(); }));
    connect(edtGJZ, &QLineEdit::textChanged, this, Guarded([this] { RebuildDrugList(); }));
    // clicked is used and not toggled: a change between two radio buttons toggles both and would
    // build the list twice. It also stays quiet when AddLineClick sets the tick by code before it
    // shows the list.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*> {rbPYSM, rbWBSM, rbYPMC, rbYPBM, checkYKC})
        connect(b, &QAbstractButton::clicked, this, Guarded([this] { RebuildDrugList(); }));
    connect(TBtnMB, &QPushButton::clicked, this, Guarded([this] { UseTemplateClick(); }));
    connect(TBtnYY, &QPushButton::clicked, this, Guarded([this] { TemplateMaintainClick(); }));
    connect(cxCbox_SYSYL, &QCheckBox::toggled, this, [this](bool on) {
        cxdtBeginDate->setEnabled(on);
        cxdtEndDate->setEnabled(on);
    });
    connect(qrySLDZB, &Query::CurrentChanged, this, Guarded([this] { HeaderRowChanged(); }));
    // A supplier picked in the grid arrives here as a new name beside the old number. If the
    // number found for the name differs, ChooseSupplier writes both; where they already agree,
    // only the change is noted. ChooseSupplier raises loading_ for its own writing, so it does not
    // come back here.
    connect(qrySLDZB, &Query::RecordChanged, this, Guarded([this] {
        if (loading_)
            return;
        headerChanged_ = true;
        const QString name = HeaderField(u"YKBMMC"_s);
        if (!name.isEmpty() && SupplierNumberOf(name) != HeaderField(u"YKBMBH"_s))
            ChooseSupplier(name);
    }));
    connect(qrySLDMC, &Query::RecordChanged, this, Guarded([this] { LineChanged(); }));
    // The stock hint follows the line only while a new requisition is entered. PickClick sets it
    // for a chosen drug in any case.
    connect(qrySLDMC, &Query::CurrentChanged, this, Guarded([this] {
        if (newMode_ && !loading_)
            UpdateStockHint();
    }));
}

// kind_ is read first because the supplier list depends on it. A number handed over by another
// form goes to numberToSelect_ and is cleared at once, so that the following FormActivate does not
// refresh a second time; RefreshClick then opens that document.
void TfrmYF_KSQLGL::FormCreate()
{
    TBaseDLLForm::FormCreate();
    cxdtQLDWB->setDate(QDate::currentDate().addDays(-7));
    cxdtQLDWE->setDate(QDate::currentDate());
    kind_ = ReadDeptRequisitionKind(CurDeptNo, CurDeptKind);
    suppliers_ = ReadRequisitionSuppliers(CurDeptNo, kind_, CurDeptHospitalId);
    QStringList names;
    for (const TBMInfo& s : suppliers_)
        names << s.BMMC;
    TvSLDZB->ColumnByField(u"YKBMMC"_s)->PickList = names;
    cxBtTBtnIns->setVisible(!kind_.StoreKind);
    if (!PendingRequisitionNo.isEmpty()) {
        numberToSelect_ = PendingRequisitionNo;
        PendingRequisitionNo.clear();
    }
    RefreshClick();
}

void TfrmYF_KSQLGL::FormShow()
{
    TBaseDLLForm::FormShow();
    cxdtBeginDate->setDate(QDate::currentDate().addDays(-30));
    cxdtEndDate->setDate(QDate::currentDate());
    cxdtBeginDate->setEnabled(cxCbox_SYSYL->isChecked());
    cxdtEndDate->setEnabled(cxCbox_SYSYL->isChecked());
    // Any value but "N" keeps the supplier's stock column in the picker. For the lines this is
    // only the first setting, as NodeClick sets that column's visibility again for each node.
    const bool supplierStock = GetSysParam(u"YF_QLDSRXSYKKC"_s, u"Y"_s) != u"N"_s;
    if (!kind_.Materials && !supplierStock) {
        dbgYPSelect->ColumnByField(u"YKYPKC"_s)->SetVisible(false);
        TvTmpCGD->ColumnByField(u"YKYPKC"_s)->SetVisible(false);
    }
    // A materials department sees the same grids with other words: "药品名称" becomes "物资名称", "发药方"
    // becomes "发货方" and "药库库存" becomes "仓库库存". The replaced words no longer occur afterwards, so
    // showing the form again changes nothing more.
    if (kind_.Materials) {
        for (TGridColumn* c : TvTmpCGD->Columns())
            c->SetCaption(c->Caption().replace(u"药品"_s, u"物资"_s));
        for (TGridColumn* c : TvSLDZB->Columns())
            c->SetCaption(c->Caption().replace(u"药"_s, u"货"_s));
        for (TGridColumn* c : dbgYPSelect->Columns())
            c->SetCaption(c->Caption().replace(u"药品"_s, u"物资"_s).replace(u"药库"_s, u"仓库"_s));
    }
    if (kind_.Materials || CurDeptKind == u"6"_s)
        dbgYPSelect->ColumnByField(u"NSBL00"_s)->SetVisible(false);
    pickAppends_ = false;
}

void TfrmYF_KSQLGL::FormActivate()
{
    // Only a hand-over refreshes: an activation alone must not drop a requisition being entered.
    if (PendingRequisitionNo.isEmpty())
        return;
    numberToSelect_ = PendingRequisitionNo;
    PendingRequisitionNo.clear();
    RefreshClick();
}

// The question is asked only when there are lines, because SaveClick returns at once without them.
// qrySLDZB is closed after the save, which still reads the header from it.
void TfrmYF_KSQLGL::FormClose(TCloseAction& action)
{
    if ((headerChanged_ || linesChanged_ || newMode_) && qrySLDMC->Active() && !qrySLDMC->IsEmpty()
        && ConfirmYesNo(u"数据已发生变化，是否进行保存？"_s, 1))
        RunGuarded([this] { SaveClick(); });
    qrySLDZB->Close();
    TBaseDLLForm::FormClose(action);
}

// Returning true keeps a handled key from the widget. In the search field the arrow keys move the
// drug list while the focus stays with the typing, and Enter takes the current drug. Leaving the
// template field reads the chosen number but lets the event go on.
bool TfrmYF_KSQLGL::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EditMBXZ && e->type() == QEvent::FocusOut)
        RunGuarded([this] { TemplateChosen(); });
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (watched == edtGJZ) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                RunGuarded([this] { PickClick(); });
                return true;
            }
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                if (qryYPSelect->Active())
                    key->key() == Qt::Key_Down ? qryYPSelect->Next() : qryYPSelect->Prior();
                return true;
            }
        } else if (watched == EditMBXZ && key->key() == Qt::Key_Space) {
            RunGuarded([this] { TemplateKindClick(); });
            return true;
        } else if (watched == TvTmpCGD) {
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && TvTmpCGD->Editable()) {
                // After the cell's editor has written what was typed.
                QMetaObject::invokeMethod(
                    this, [this] { RunGuarded([this] { LineGridEnter(); }); }, Qt::QueuedConnection);
                return true;
            }
            // The button's state stands for the right to delete: SetButtons enables it only for
            // state "3", so the key can do no more than the button.
            if (key->key() == Qt::Key_Delete && cxBtSC->isEnabled()) {
                RunGuarded([this] { DeleteLineClick(); });
                return true;
            }
            // Space acts only in the drug name column. An empty name opens the picker for a new
            // line, a filled one opens it to replace the drug of this line.
            if (key->key() == Qt::Key_Space && TvTmpCGD->Col() == TvTmpCGD->ColumnIndexOfField(u"YPMC00"_s)
                && TvTmpCGD->Editable()) {
                RunGuarded([this] {
                    if (LineField(u"YPMC00"_s).trimmed().isEmpty())
                        AddLineClick();
                    else
                        RepickClick();
                });
                return true;
            }
        }
    }
    return TBaseDLLForm::eventFilter(watched, e);
}

// A closed or empty header gives an empty text, the same as an empty field. Callers that need to
// know the difference check the query first, as CheckSelected and HasSupplier do.
QString TfrmYF_KSQLGL::HeaderField(const QString& name) const
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty())
        return {};
    return qrySLDZB->FieldByName(name).AsString().trimmed();
}

// Unlike HeaderField this does not trim, so callers that compare or test for empty trim the value
// themselves.
QString TfrmYF_KSQLGL::LineField(const QString& name) const
{
    if (!qrySLDMC->Active() || qrySLDMC->IsEmpty())
        return {};
    return qrySLDMC->FieldByName(name).AsString();
}

// The first supplier with exactly this name wins. An unknown name gives an empty number, which
// HasSupplier later treats as no supplier chosen.
QString TfrmYF_KSQLGL::SupplierNumberOf(const QString& name) const
{
    for (const TBMInfo& s : suppliers_)
        if (s.BMMC == name)
            return s.BMBH;
    return {};
}

QString TfrmYF_KSQLGL::SupplierKind() const
{
    return SupplierKindOf(HeaderField(u"YKBMBH"_s));
}

QString TfrmYF_KSQLGL::SelectedCode() const
{
    QTreeWidgetItem* node = cxtwQLD->currentItem();
    return node ? node->data(0, kCodeRole).toString() : QString();
}

// The node to open is the document in numberToSelect_, if the tree still has it, otherwise the
// group of new requisitions. Callers set numberToSelect_ before the call; it is cleared here after
// use, so the next refresh starts from the group again. Both queries are closed first, so what
// they held in memory is gone.
void TfrmYF_KSQLGL::RefreshClick()
{
    qrySLDMC->Close();
    qrySLDZB->Close();
    cxtwQLD->clear();
    auto* root = new QTreeWidgetItem(cxtwQLD, {CurDeptName + u"请领单"_s});
    QTreeWidgetItem* select = nullptr;
    QTreeWidgetItem* newGroup = nullptr;
    for (const TRequisitionTreeGroup& group :
        ReadRequisitionTree(CurDeptNo, kind_.Materials, YmdText(cxdtQLDWB), YmdText(cxdtQLDWE))) {
        auto* node = new QTreeWidgetItem(root, {group.Caption});
        node->setData(0, kCodeRole, group.Code);
        if (group.Code == u"3"_s)
            newGroup = node;
        for (const TRequisitionTreeDocument& doc : group.Documents) {
            auto* item = new QTreeWidgetItem(node, {doc.Caption});
            item->setData(0, kCodeRole, group.Code);
            item->setData(0, kNumberRole, doc.Number);
            if (!numberToSelect_.isEmpty() && doc.Number == numberToSelect_)
                select = item;
        }
    }
    root->setExpanded(true);
    FitTreeToDocuments();
    if (!select)
        select = newGroup;
    cxtwQLD->setCurrentItem(select);
    NodeClick(select);
    numberToSelect_.clear();
    select->setExpanded(true);
}

void TfrmYF_KSQLGL::FitTreeToDocuments()
{
    // A document's node reads "date【number】maker": the tree takes the room its widest node needs, so that
    // the number stands whole; at most a third of the page, where a long maker's name is cut instead.
    const QFontMetrics metrics(cxtwQLD->font());
    // Item views inset their text by this metric plus one pixel on each side, so the margin is
    // counted twice below.
    const int margin = cxtwQLD->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cxtwQLD) + 1;
    int widest = 0;
    for (QTreeWidgetItemIterator it(cxtwQLD); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        // A document lies two levels deep, under its group and the root. With an indentation of 20
        // and a decorated root that is 20 * (2 + 1) = 60 pixels before the text starts.
        const int indent = cxtwQLD->indentation() * (depth + (cxtwQLD->rootIsDecorated() ? 1 : 0));
        widest = std::max(widest, indent + metrics.horizontalAdvance((*it)->text(0)) + 2 * margin);
        if (!(*it)->data(0, kNumberRole).toString().isEmpty())
            (*it)->setToolTip(0, (*it)->text(0));
    }
    const int chrome = 2 * cxtwQLD->frameWidth() + cxtwQLD->verticalScrollBar()->sizeHint().width();
    // On a page 1100 wide a third is 366 pixels, unless the tree's own size hint is larger. A tree
    // that needs 300 gets 300, one that needs 500 gets 366, and the tooltips set above still show
    // the cut texts in full.
    const int most = std::max(cxtwQLD->sizeHint().width(), pnlBaseFormContainer->width() / 3);
    cxtwQLD->setMinimumWidth(std::min(widest + chrome, most));
}

// nodeCode_ is set before the header is opened, because OpenLines reads it. loading_ keeps the
// signals of the opening quiet; HeaderRowChanged is then called once by hand, when the flags are
// down and the buttons fit the state. A group node has no number, so its header statement gets an
// empty one.
void TfrmYF_KSQLGL::NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    cxlblFYFKCHint->clear();
    nodeCode_ = node->data(0, kCodeRole).toString();
    const QString number = node->data(0, kNumberRole).toString();
    const bool supplierStock = GetSysParam(u"YF_QLDSRXSYKKC"_s, u"Y"_s) == u"Y"_s;
    TvTmpCGD->ColumnByField(u"YKYPKC"_s)->SetVisible(supplierStock && nodeCode_ == u"3"_s);
    ClearCxTableFilter(TvSLDZB);
    const TBoundSql header
        = RequisitionHeaderSql(CurDeptNo, kind_.Materials, nodeCode_, number, YmdText(cxdtQLDWB), YmdText(cxdtQLDWE));
    loading_ = true;
    OpenBound(*qrySLDZB, header);
    loading_ = false;
    headerChanged_ = false;
    linesChanged_ = false;
    SetButtons(nodeCode_);
    HeaderRowChanged();
}

// Two buttons change their meaning with the state. For "3" they delete and send, for "0" they take
// back and void, and for "5" only the second is enabled and takes back. SendButtonClick and
// DeleteDocumentClick decide by these captions, so a text changed here has to be changed there
// too.
void TfrmYF_KSQLGL::SetButtons(const QString& code)
{
    const bool fresh = code == u"3"_s;
    const bool sent = code == u"0"_s;
    const bool voided = code == u"5"_s;
    cxBtXK->setEnabled(fresh);
    cxBtBC->setEnabled(fresh);
    cxBtSD->setText(sent ? u"取回(&Q)"_s : u"删单(&D)"_s);
    cxBtSD->setEnabled(fresh || sent);
    cxBtFS->setText(sent ? u"作废(&F)"_s : voided ? u"取回(&Q)"_s : u"发送(&A)"_s);
    cxBtFS->setEnabled(fresh || sent || voided);
    for (QPushButton* b : {cxBtXZ, cxBtSC, cxBtNoDo, btn_DR})
        b->setEnabled(fresh);
    TvSLDZB->SetEditable(fresh);
    TvTmpCGD->SetEditable(fresh);
    cxBtCopy->setEnabled(true);
    TvTmpCGD->ColumnByField(u"SFSLXX"_s)->SetVisible(code == u"2"_s);
}

// Switched off while a new requisition is entered, so that the tree, the dates and the actions on
// stored documents cannot take the user away from it. Saving or cancelling switches them on again.
void TfrmYF_KSQLGL::SetDocumentControls(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*> {cxBtXK, cxtwQLD, grpQLRQ, cxBtSD, cxBtFS, cxBtCopy})
        w->setEnabled(on);
}

// Runs when the header moves to another document. While a new requisition is entered its lines
// must be kept, so OpenLines is called only outside newMode_; reopening them would drop what was
// typed.
void TfrmYF_KSQLGL::HeaderRowChanged()
{
    if (loading_)
        return;
    const QString number = HeaderField(u"YPQLDH"_s);
    // A requisition being entered has no number until it is saved. A number here means that the
    // header now stands on another document.
    if (newMode_ && !number.isEmpty()) {
        // Moved away from the requisition being entered.
        if (!ConfirmYesNo(u"数据处于新增状态，是否进行保存？"_s, 1)) {
            CancelClick();
            numberToSelect_.clear();
            RefreshClick();
            return;
        }
        // The save works on the current header record, so the query first goes back to the one
        // with the empty number. loading_ keeps that move from calling this method again.
        loading_ = true;
        qrySLDZB->Locate(u"YPQLDH"_s, {QString()});
        loading_ = false;
        if (HeaderField(u"YKBMBH"_s).isEmpty()) {
            ShowWarning(u"发货部门不能为空！"_s);
            return;
        }
        if (!qrySLDMC->Active() || qrySLDMC->IsEmpty()) {
            ShowWarning(u"明细不能为空！"_s);
            return;
        }
        SaveClick();
        return;
    }
    if (!newMode_ && headerChanged_ && !shownNumber_.isEmpty() && shownNumber_ != number) {
        headerChanged_ = false;
        if (ConfirmYesNo(u"数据发生变化是否进行修改？"_s, 1)) {
            if (!ChangeRequisitionSupplier(shownNumber_, shownSupplier_.toLongLong()))
                ShowStateChanged(shownNumber_);
        }
    }
    ClearCxTableFilter(TvTmpCGD);
    currentNumber_ = number;
    shownNumber_ = number;
    shownSupplier_ = HeaderField(u"YKBMBH"_s);
    if (!newMode_)
        OpenLines(number);
}

// The supplier's stock is read only for new requisitions with a supplier, and where the setting is
// "Y". NewClick passes an empty number to get an open query to which lines can be added.
void TfrmYF_KSQLGL::OpenLines(const QString& number)
{
    const bool supplierStock = nodeCode_ == u"3"_s && HeaderField(u"YKBMBH"_s).toLongLong() > 0
        && GetSysParam(u"YF_QLDSRXSYKKC"_s, u"Y"_s) == u"Y"_s;
    const TBoundSql lines = RequisitionLineSql(CurDeptNo, number, supplierStock);
    loading_ = true;
    OpenBound(*qrySLDMC, lines);
    loading_ = false;
    linesChanged_ = false;
}

void TfrmYF_KSQLGL::LineChanged()
{
    if (loading_)
        return;
    linesChanged_ = true;
    // Amounts follow a posted line; a line being typed is posted first.
    if (qrySLDMC->GetState() != Query::State::Browse)
        return;
    double purchase = 0, retail = 0;
    if (!LineAmounts(LineField(u"QLSL00"_s), LineField(u"JLQLSL"_s), LineField(u"JLZHL0"_s), LineField(u"ZHL000"_s),
            LineField(u"GJDJ00"_s), LineField(u"QLDJ00"_s), purchase, retail))
        return;
    // Posting is skipped when both amounts are already right, so an unchanged line is not written
    // again. An empty GJJE00 is filled in even then; a line whose amount comes to 0 would
    // otherwise stay blank.
    if (qrySLDMC->FieldByName(u"GJJE00"_s).AsFloat() == purchase
        && qrySLDMC->FieldByName(u"LSJE00"_s).AsFloat() == retail && !LineField(u"GJJE00"_s).isEmpty())
        return;
    // Writing the amounts raises RecordChanged again, and loading_ makes that second call return
    // at once.
    loading_ = true;
    qrySLDMC->Edit();
    qrySLDMC->FieldByName(u"GJJE00"_s).SetAsFloat(purchase);
    qrySLDMC->FieldByName(u"LSJE00"_s).SetAsFloat(retail);
    qrySLDMC->Post();
    loading_ = false;
}

// Asks for a stored document: a header record alone is not enough, it must have a number. A
// requisition being entered has none, so callers that also serve new ones test newMode_ first.
bool TfrmYF_KSQLGL::CheckSelected()
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty()) {
        ShowMsg(u"没有要操作的数据！"_s);
        return false;
    }
    if (HeaderField(u"YPQLDH"_s).isEmpty()) {
        ShowMsg(u"请选择要操作的数据"_s);
        return false;
    }
    return true;
}

// Without a supplier the user is led to the supplier column, because the drug list, the templates
// and the stock all depend on it. A missing header record gives false without a message.
// hidePicker closes the drug picker, which would have nothing to offer.
bool TfrmYF_KSQLGL::HasSupplier(bool hidePicker)
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty())
        return false;
    if (HeaderField(u"YKBMBH"_s).isEmpty()) {
        ShowWarning(u"请先选择“发货方”！"_s);
        TvSLDZB->SetCol(TvSLDZB->ColumnIndexOfField(u"YKBMMC"_s));
        TvSLDZB->setFocus();
        if (hidePicker)
            rpYPXX->hide();
        return false;
    }
    return true;
}

void TfrmYF_KSQLGL::NewClick()
{
    newMode_ = true;
    SetDocumentControls(false);
    if (!qrySLDZB->Active()) {
        const TBoundSql header = RequisitionHeaderSql(CurDeptNo, kind_.Materials, {}, {}, {}, {});
        OpenBound(*qrySLDZB, header);
    }
    // The new record gets its operator and the first supplier as a preset. With loading_ up,
    // neither the move to the record nor the preset supplier is taken for something the user did,
    // so headerChanged_ is not raised by it.
    loading_ = true;
    qrySLDZB->Append();
    qrySLDZB->FieldByName(u"CZYBH0"_s).SetAsInteger(CurOperatorNo);
    qrySLDZB->FieldByName(u"CZYXM0"_s).SetAsString(CurOperatorName);
    if (!suppliers_.isEmpty()) {
        qrySLDZB->FieldByName(u"YKBMBH"_s).SetAsString(suppliers_.first().BMBH);
        qrySLDZB->FieldByName(u"YKBMMC"_s).SetAsString(suppliers_.first().BMMC);
    }
    qrySLDZB->Post();
    loading_ = false;
    currentNumber_.clear();
    shownNumber_.clear();
    OpenLines({});
    SetButtons(u"3"_s);
    // SetButtons has just enabled the new, delete and send buttons as for any document in state
    // "3", so the lock has to be set once more after it.
    SetDocumentControls(false);
    TvSLDZB->SetCol(TvSLDZB->ColumnIndexOfField(u"YKBMMC"_s));
    TvSLDZB->setFocus();
}

// Writes name and number together and builds the drug list anew, as the list belongs to the
// supplier. During entry the focus goes on to the drug name, and the next pick is set to add a
// line.
void TfrmYF_KSQLGL::ChooseSupplier(const QString& name)
{
    loading_ = true;
    // The change may arrive while the record is still being edited; Edit is called only when it is
    // not.
    if (qrySLDZB->GetState() == Query::State::Browse)
        qrySLDZB->Edit();
    qrySLDZB->FieldByName(u"YKBMMC"_s).SetAsString(name);
    qrySLDZB->FieldByName(u"YKBMBH"_s).SetAsString(SupplierNumberOf(name));
    qrySLDZB->Post();
    loading_ = false;
    headerChanged_ = true;
    if (newMode_) {
        pickAppends_ = true;
        TvTmpCGD->SetCol(TvTmpCGD->ColumnIndexOfField(u"YPMC00"_s));
        TvTmpCGD->setFocus();
    }
    RebuildDrugList();
}

QList<TDeptRequisitionLine> TfrmYF_KSQLGL::Lines() const
{
    QList<TDeptRequisitionLine> lines;
    if (!qrySLDMC->Active())
        return lines;
    // Each value is read by row index, so the current line of the grid does not move while the
    // lines are collected. The values below stand in the order of the members of
    // TDeptRequisitionLine and must follow any change there.
    const auto at = [this](int r, const char* f) {
        return qrySLDMC->AsStringAt(r, qrySLDMC->FieldIndex(QString::fromLatin1(f)));
    };
    for (int r = 0; r < qrySLDMC->RecordCount(); ++r)
        lines.append({at(r, "YPNM00"), at(r, "YPMC00"), at(r, "YPGG00"), at(r, "QLDW00"), at(r, "QLSL00"),
            at(r, "JLQLSL"), at(r, "JLQLDW"), at(r, "ZHL000"), at(r, "JLZHL0"), at(r, "GJDJ00"), at(r, "QLDJ00"),
            at(r, "PFDJ00"), at(r, "SYHL00")});
    return lines;
}

// row counts from 0 and the query's record number from 1, so row 4 is record 5. A row outside the
// lines leaves the current record alone, but the column and the focus are still set.
void TfrmYF_KSQLGL::FocusLineColumn(int row, const QString& field)
{
    if (row >= 0 && row < qrySLDMC->RecordCount())
        qrySLDMC->SetRecNo(row + 1);
    TvTmpCGD->SetCol(TvTmpCGD->ColumnIndexOfField(field));
    TvTmpCGD->setFocus();
}

void TfrmYF_KSQLGL::SaveClick()
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty() || !qrySLDMC->Active() || qrySLDMC->IsEmpty())
        return;
    if (HeaderField(u"YKBMMC"_s).isEmpty()) {
        ShowWarning(u"供应商不能为空！"_s);
        TvSLDZB->SetCol(TvSLDZB->ColumnIndexOfField(u"YKBMMC"_s));
        return;
    }
    TDeptSaveRequest request;
    // An empty number asks for a new requisition; the number it was given comes back in the
    // outcome and is the one used from there on.
    request.Number = newMode_ ? QString() : currentNumber_;
    request.Supplier = HeaderField(u"YKBMBH"_s).toLongLong();
    request.Dept = CurDeptNo;
    request.StoreKind = kind_.StoreKind;
    request.HeaderOperator = HeaderField(u"CZYBH0"_s).isEmpty() ? CurOperatorNo : HeaderField(u"CZYBH0"_s).toInt();
    request.OperatorNo = CurOperatorNo;
    // The second part of the setting decides. The default "N|Y" leaves the check off, while "N|N"
    // turns it on.
    request.CheckStock = GetDelimitedItem(GetSysParam(u"WZ_KSWZQLKCBZ"_s, u"N|Y"_s), u"|"_s, 2, u"0"_s) == u"N"_s;
    request.FocusedRow = qrySLDMC->RecNo() - 1;
    const TDeptSaveOutcome outcome = SaveDeptRequisition(request, Lines());
    if (!outcome.Saved()) {
        // A negative row means that the document as a whole was refused. Otherwise the refusal
        // belongs to one line, and the cursor goes to its quantity.
        if (outcome.Row < 0) {
            ShowWarning(outcome.Refusal);
            return;
        }
        ShowInfo(outcome.Refusal);
        FocusLineColumn(outcome.Row, u"QLSL00"_s);
        return;
    }
    const bool zeroLines = newMode_ ? outcome.ZeroLines : ZeroQuantityLines(outcome.Number) > 0;
    ApplySavedState(outcome.Number);
    // With a quantity of 0 left in the lines sending is not offered, as Send would turn the
    // document away for the same reason.
    if (zeroLines) {
        ShowMsg(u"数据保存成功,存在请领数量为 0 的记录,请及时修正！"_s);
        newMode_ = false;
        RefreshClick();
        return;
    }
    const bool send
        = ConfirmYesNo(kind_.Materials ? u"数据保存成功！是否请求发送"_s : u"数据保存成功！是否请求发药"_s, 1);
    // newMode_ has to be down before the tree is reloaded. The saved document now has a number,
    // and HeaderRowChanged would take it for a move away from the requisition being entered.
    newMode_ = false;
    if (send) {
        Send(outcome.Number);
        pickAppends_ = false;
    } else
        RefreshClick();
}

// Lowers the change flags, so that neither closing nor sending asks about data that is already
// stored. justSaved_ spares the user a second question in Send, and numberToSelect_ makes the next
// refresh open this document. newMode_ is left to SaveClick.
void TfrmYF_KSQLGL::ApplySavedState(const QString& number)
{
    currentNumber_ = number;
    justSaved_ = true;
    headerChanged_ = false;
    linesChanged_ = false;
    SetDocumentControls(true);
    numberToSelect_ = number;
}

void TfrmYF_KSQLGL::CancelClick()
{
    if ((headerChanged_ || linesChanged_) && ConfirmYesNo(u"数据已发生变化，是否进行保存？"_s, 1)) {
        SaveClick();
        // SaveClick returns no result, so the flags tell how it went: with all three down the
        // document is stored and the page has been handled there, and nothing is left to cancel.
        if (!newMode_ && !headerChanged_ && !linesChanged_)
            return;
    }
    // The flags go down before the updates are cancelled and the tree is reloaded, since both can
    // move the header and HeaderRowChanged would ask about the abandoned entry again.
    numberToSelect_.clear();
    newMode_ = false;
    headerChanged_ = false;
    linesChanged_ = false;
    SetDocumentControls(true);
    qrySLDZB->CancelUpdates();
    qrySLDMC->CancelUpdates();
    pickAppends_ = false;
    RefreshClick();
}

// The line is removed from memory only. The next save passes the remaining lines, and until then
// cancelling brings it back through the refresh.
void TfrmYF_KSQLGL::DeleteLineClick()
{
    if (!qrySLDMC->Active() || qrySLDMC->IsEmpty()) {
        ShowMsg(u"请选择要删除的数据！"_s);
        return;
    }
    qrySLDMC->Delete();
    linesChanged_ = true;
    pickAppends_ = false;
}

// Asks about header and lines one after the other. False means that a wanted save was refused; a
// no from the user still gives true, and sending goes on with what is stored. The line save leaves
// the stock check off.
bool TfrmYF_KSQLGL::SaveChangesFirst()
{
    if (headerChanged_ && ConfirmYesNo(u"主单数据已发生变化未保存，是否先进行保存？"_s, 1)) {
        if (!ChangeRequisitionSupplier(currentNumber_, HeaderField(u"YKBMBH"_s).toLongLong()))
            return false;
        headerChanged_ = false;
    }
    if (linesChanged_ && ConfirmYesNo(u"明细数据已发生变化未保存，是否先进行保存？"_s, 1)) {
        TDeptSaveRequest request;
        request.Number = currentNumber_;
        request.Supplier = HeaderField(u"YKBMBH"_s).toLongLong();
        request.Dept = CurDeptNo;
        request.CheckStock = false;
        if (!SaveDeptRequisition(request, Lines()).Saved())
            return false;
        linesChanged_ = false;
    }
    return true;
}

// The checks build on each other: state, supplier, unsaved changes, zero quantities, the user's
// yes. The lines with quantity 0 are counted in the database by number, so changes in memory have
// to be written before the count. RefreshClick follows only after a successful send.
void TfrmYF_KSQLGL::Send(const QString& number)
{
    const QString changed = u"请领单"_s + number + u"状态已发生变化！请“刷新”查看！"_s;
    try {
        if (RequisitionState(number) != u"3"_s) {
            ShowWarning(changed);
            return;
        }
        if (HeaderField(u"YKBMMC"_s).isEmpty() && !newMode_) {
            ShowWarning(u"所选单据【"_s + number + u"】尚未指定发货方!"_s);
            return;
        }
        if (!SaveChangesFirst()) {
            ShowWarning(changed);
            return;
        }
        // With this setting the zero lines are deleted rather than reported, so the count that
        // follows normally finds none. It still runs and guards the sending in both cases.
        if (GetSysParam(u"YF_SFZDSCWLSLD"_s, u"0"_s) == u"1"_s)
            DeleteZeroQuantityLines(number);
        const int zero = ZeroQuantityLines(number);
        if (zero > 0) {
            ShowInfo(u"请领单存在尚未编辑请领数量的药品("_s + QString::number(zero) + u"条)，请先确认！"_s);
            return;
        }
        // Directly after a save the user has already answered whether to send, so the question is
        // left out.
        if (!justSaved_ && !ConfirmYesNo(u"是否真要发送【单据号为："_s + number + u"】？"_s, 1))
            return;
        const bool acceptAtOnce = GetSysParam(u"YF_YPSLSFBXYJD"_s, u"N"_s) == u"Y"_s;
        if (SendDeptRequisition(number, acceptAtOnce) != TRequisitionChange::Done) {
            ShowWarning(changed);
            return;
        }
    } catch (const DbError& e) {
        // A lost connection is passed on to the guarded caller, which concerns the whole program;
        // any other database error ends only this action.
        if (IsConnectionLost(e))
            throw;
        ShowMsg(u"操作失败"_s + ErrorTextOf(e));
        return;
    }
    ShowMsg(u"发送成功！"_s);
    justSaved_ = false;
    numberToSelect_ = number;
    RefreshClick();
}

// Takes back sent and voided documents alike. The state is read before the question, and
// TakeBackDeptRequisition reports again, because the store can accept the document while the
// question stands open. That case has a message of its own, and the tree is reloaded only after
// success.
void TfrmYF_KSQLGL::TakeBack(const QString& number)
{
    const QString state = RequisitionState(number);
    if (state != u"0"_s && state != u"5"_s) {
        ShowStateChanged(number);
        return;
    }
    if (!ConfirmYesNo(u"是否真要取回？【单据号为："_s + number + u"】"_s, 1))
        return;
    switch (TakeBackDeptRequisition(number)) {
    case TRequisitionChange::Accepted:
        ShowWarning(u"请领单"_s + number + u"药库已接单，不能取回！请“刷新”查看！"_s);
        return;
    case TRequisitionChange::StateChanged:
        ShowStateChanged(number);
        return;
    case TRequisitionChange::Done:
        break;
    }
    ShowMsg(u"取回成功！【单号："_s + number + u"】"_s);
    justSaved_ = false;
    numberToSelect_ = number;
    RefreshClick();
}

// What the button does is read from its caption, which SetButtons sets by the state: send, void,
// or else take back. Send stands outside the try block because it handles its database errors
// itself.
void TfrmYF_KSQLGL::SendButtonClick()
{
    if (!newMode_ && !CheckSelected())
        return;
    const QString number = currentNumber_;
    const QString caption = cxBtFS->text();
    if (caption == u"发送(&A)"_s) {
        Send(number);
        return;
    }
    try {
        if (caption == u"作废(&F)"_s) {
            if (!ChangeInState(number, u"0"_s, u"是否真要作废【单据号为："_s + number + u"】？"_s,
                    [&] { return VoidDeptRequisition(number); }))
                return;
            ShowMsg(u"作废成功！"_s);
            justSaved_ = false;
            numberToSelect_ = number;
            RefreshClick();
            return;
        }
        TakeBack(number);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowMsg(u"操作失败"_s + ErrorTextOf(e));
    }
}

void TfrmYF_KSQLGL::DeleteDocumentClick()
{
    if (!CheckSelected())
        return;
    const QString number = currentNumber_;
    try {
        if (cxBtSD->text() == u"取回(&Q)"_s) {
            // An accepted document is turned away here, before TakeBack asks its question. The
            // take-back itself can still answer Accepted, if the store was quicker.
            if (FirstValue(u"select SFYJD0 from YK_YPQLD0 where YPQLDH=:YPQLDH"_sql, {{u"YPQLDH"_s, number}})
                == u"Y"_s) {
                ShowWarning(u"请领单"_s + number + u"药库已接单，不能取回！请“刷新”查看！"_s);
                return;
            }
            TakeBack(number);
            return;
        }
        if (!ChangeInState(number, u"3"_s,
                u"是否真要删除【单据号为："_s + number + u"】，删除主单信息将同时删除明细信息！"_s,
                [&] { return DeleteDeptRequisition(number); }))
            return;
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowMsg(u"操作失败！"_s + ErrorTextOf(e));
        return;
    }
    ShowMsg(u"删单成功！【单号："_s + number + u"】"_s);
    // The deleted number cannot be found again, so the refresh is left to open the group of new
    // requisitions.
    numberToSelect_.clear();
    RefreshClick();
}

// The copy can fail in two ways: as a database error, caught below, or as a result that reports a
// failure with its own message and detail. Only when neither happens is newNumber shown and opened
// in the tree.
void TfrmYF_KSQLGL::CopyClick()
{
    if (!CheckSelected())
        return;
    const QString number = currentNumber_;
    if (!ConfirmYesNo(u"是否要对【单据号为："_s + number + u"】的请领单进行复制？"_s, 1))
        return;
    QString newNumber;
    TSpResult result;
    try {
        result = CopyDeptRequisition(number, QString::number(CurOperatorNo), QString::number(CurDeptNo), newNumber);
    } catch (const DbError& e) {
        // A refusal at the commit: the copy is rolled back with the transaction.
        if (IsConnectionLost(e))
            throw;
        ShowMsg(u"对请领单复制操作失败!"_s + ErrorTextOf(e));
        return;
    }
    if (result.Failed()) {
        ShowErrorDetail(u"对请领单复制操作失败！\r\n"_s + result.Message, result.Detail);
        return;
    }
    ShowMsg(u"单据复制成功,新生成的单据为: "_s + newNumber + u" !"_s);
    numberToSelect_ = newNumber;
    RefreshClick();
}

void TfrmYF_KSQLGL::PrintClick()
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty())
        return;
    TcxGridPrintParam param;
    param.Title = CurDeptName + u"请领单"_s;
    param.HeaderLeft = u"单号:"_s + HeaderField(u"YPQLDH"_s);
    PreviewCxGrid(TvTmpCGD, param);
}

void TfrmYF_KSQLGL::ExportClick()
{
    PrintGridChecked(TvTmpCGD, CurHospitalName + u"申领单明细"_s, u"申领时间 "_s + HeaderField(u"QLRQGG"_s), {},
        u"发药方："_s + HeaderField(u"YKBMMC"_s) + u"    申领人： "_s + HeaderField(u"CZYXM0"_s));
}

void TfrmYF_KSQLGL::StockAlarmClick()
{
    RequestHostOpenAction(u"ACT_YF_KCYJ"_s, {});
}

// Returns the limit when it is reached and 0 when there is room, so the result can be used as a
// yes or no. With a limit of 50, 49 lines still allow one more and 50 do not. A limit of 0 or less
// means there is none.
int TfrmYF_KSQLGL::LineLimitReached()
{
    const int limit = RequisitionLineLimit(kind_.Materials);
    if (limit > 0 && qrySLDMC->Active() && qrySLDMC->RecordCount() >= limit) {
        ShowWarning(u"一张申领单最多允许输入"_s + QString::number(limit) + u"条药品!"_s);
        return limit;
    }
    return 0;
}

bool TfrmYF_KSQLGL::ReadyToPick()
{
    if (!newMode_ && !CheckSelected())
        return false;
    // Clearing the search would raise textChanged and build the list at once. The signals are
    // blocked because ShowDrugList builds it a moment later anyway.
    edtGJZ->blockSignals(true);
    edtGJZ->clear();
    edtGJZ->blockSignals(false);
    return HasSupplier(false);
}

void TfrmYF_KSQLGL::ShowDrugList()
{
    // The panel has to be visible before the list is built, as RebuildDrugList looks at the search
    // text and the stock box only then.
    rpYPXX->show();
    RebuildDrugList();
    edtGJZ->setFocus();
}

void TfrmYF_KSQLGL::AddLineClick()
{
    if (!ReadyToPick())
        return;
    if (LineLimitReached())
        return;
    // The part after the comma holds two marks: the first shows the stock box, the second ticks
    // it. "N|N,Y|Y" shows it ticked, "N|N,Y|N" shows it empty, and "N|N,N|Y" keeps it hidden and
    // unticked.
    const QString stockFilter = GetDelimitedField(GetSysParam(u"YF_SFXSGLYKKCSLWLGXK"_s, u"N|N,N|N"_s), u',', 2);
    const bool shown = GetDelimitedField(stockFilter, u'|', 1) == u"Y"_s;
    checkYKC->setVisible(shown);
    checkYKC->setChecked(shown && GetDelimitedField(stockFilter, u'|', 2) == u"Y"_s);
    pickAppends_ = true;
    ShowDrugList();
}

// Enter leads through the entry: from the drug name to the quantity, from the quantity to that of
// the next line, from the remainder to the next line's name. After the last line the picker opens
// for a new one. From any other column it goes to the next visible column that can be edited, and
// stays if there is none.
void TfrmYF_KSQLGL::LineGridEnter()
{
    if (!qrySLDMC->Active() || qrySLDMC->IsEmpty())
        return;
    const int col = TvTmpCGD->Col();
    const int name = TvTmpCGD->ColumnIndexOfField(u"YPMC00"_s);
    const int quantity = TvTmpCGD->ColumnIndexOfField(u"QLSL00"_s);
    const int remainder = TvTmpCGD->ColumnIndexOfField(u"JLQLSL"_s);
    const auto nextLine = [this](const QString& field) {
        if (qrySLDMC->GetState() != Query::State::Browse)
            qrySLDMC->Post();
        if (qrySLDMC->RecNo() >= qrySLDMC->RecordCount()) {
            AddLineClick();
            return;
        }
        // The record number is passed as a row index and so means the following line: from record
        // 3, row 3 is record 4.
        FocusLineColumn(qrySLDMC->RecNo(), field);
    };
    if (col == name) {
        FocusLineColumn(qrySLDMC->RecNo() - 1, u"QLSL00"_s);
    } else if (col == quantity) {
        nextLine(u"QLSL00"_s);
    } else if (col == remainder) {
        nextLine(u"YPMC00"_s);
    } else {
        for (int next = col + 1; next < TvTmpCGD->ColumnCount(); ++next) {
            const TGridColumn* c = TvTmpCGD->Column(next);
            if (c->Visible() && !c->ReadOnly) {
                TvTmpCGD->SetCol(next);
                return;
            }
        }
    }
}

// pickAppends_ is not raised here, in contrast to AddLineClick, so PickClick replaces the drug in
// the current line.
void TfrmYF_KSQLGL::RepickClick()
{
    if (ReadyToPick())
        ShowDrugList();
}

void TfrmYF_KSQLGL::RebuildDrugList()
{
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty())
        return;
    if (!HasSupplier(true))
        return;
    TDrugListRequest request;
    request.Dept = CurDeptNo;
    request.StoreKind = kind_.StoreKind;
    request.Supplier = HeaderField(u"YKBMBH"_s);
    request.SupplierKind = SupplierKind();
    // With the picker hidden, the search text is ignored and the whole list of the supplier is
    // read. ImportFile counts on this.
    if (rpYPXX->isVisible())
        request.Search = edtGJZ->text().trimmed();
    request.SearchKind = rbWBSM->isChecked() ? 1 : rbYPMC->isChecked() ? 2 : rbYPBM->isChecked() ? 3 : 0;
    request.OnlyStock = checkYKC->isVisible() && checkYKC->isChecked();
    const TBoundSql list = DrugListSql(request);
    OpenBound(*qryYPSelect, list);
}

// Numbers are compared without surrounding blanks, and an empty number matches no line. The first
// match gives the row, counted from 0; row is left untouched when there is none.
bool TfrmYF_KSQLGL::HasDrug(const QString& drug, int* row) const
{
    const QList<TDeptRequisitionLine> lines = Lines();
    for (int r = 0; r < lines.size(); ++r)
        if (!drug.isEmpty() && lines[r].Drug.trimmed() == drug.trimmed()) {
            if (row)
                *row = r;
            return true;
        }
    return false;
}

// Copies the picker's current drug into a new line or over the current one, so qryYPSelect must
// stand on a record. Both quantities start from 0, even when a drug is replaced. loading_ is up
// until the line is posted, and LineChanged then works out the amounts once for the complete line.
void TfrmYF_KSQLGL::FillLineFromList(bool append)
{
    const auto pick = [this](const char* f) { return qryYPSelect->FieldByName(QString::fromLatin1(f)).AsString(); };
    const QString drug = pick("YPNM00");
    loading_ = true;
    if (append)
        qrySLDMC->Append();
    else if (qrySLDMC->GetState() == Query::State::Browse)
        qrySLDMC->Edit();
    const auto set
        = [this](const char* f, const QString& v) { qrySLDMC->FieldByName(QString::fromLatin1(f)).SetAsString(v); };
    set("YPQLDH", currentNumber_);
    set("YPNM00", drug);
    set("YPMC00", FirstValue(u"select YPMC00 from BM_YD0000 where YPNM00=:YPNM00"_sql, {{u"YPNM00"_s, drug}}));
    // These fields have the same name in both queries. The ones below are named differently, such
    // as the unit, which is KCDW00 in the list and QLDW00 in the line.
    for (const char* f : {"YPBM00", "YPGG00", "GJBZBM", "GJBZMC", "ZBXH00", "GHDWMC", "YKYPKC"})
        set(f, pick(f));
    set("QLDW00", pick("KCDW00"));
    set("GJDJ00", pick("GJJ000"));
    set("QLDJ00", pick("LSJ000"));
    set("ZHL000", pick("K2J000"));
    set("JLQLDW", pick("ZJJLDW"));
    set("JLZHL0", pick("ZJJL2J"));
    set("PFDJ00", pick("PFJ000"));
    set("KCSL00", pick("YFKCSL"));
    set("SCCJZW", pick("SCCJ00"));
    set("QLSL00", u"0"_s);
    set("JLQLSL", u"0"_s);
    Query limits(u" select YPNM00,KCSX00,KCXX00 from YF_YPKCXX where YFBMBH=:YFBMBH and YPNM00=:YPNM00"_sql);
    limits.ParamByName(u"YFBMBH"_s).SetAsInteger(CurDeptNo);
    limits.ParamByName(u"YPNM00"_s).SetAsString(drug);
    limits.Open();
    // A drug without a record of limits in this department gets none written.
    if (!limits.IsEmpty()) {
        set("KCSX00", limits.FieldByName(u"KCSX00"_s).AsString());
        set("KCXX00", limits.FieldByName(u"KCXX00"_s).AsString());
    }
    qrySLDMC->Post();
    loading_ = false;
    linesChanged_ = true;
    LineChanged();
}

void TfrmYF_KSQLGL::PickClick()
{
    // Checked before the picker is hidden, so that the user can go on and choose another drug.
    // With the default "N" a drug without stock at the supplier may be requested.
    if (GetSysParam(u"YF_SLYPDYFYKFLKCSSFJZSL"_s, u"N"_s) == u"Y"_s && qryYPSelect->Active() && !qryYPSelect->IsEmpty()
        && qryYPSelect->FieldByName(u"YKYPKC"_s).AsFloat() <= 0) {
        ShowMsg(u"["_s + HeaderField(u"YKBMMC"_s) + u"]该药品<"_s + qryYPSelect->FieldByName(u"YPMC00"_s).AsString()
            + u">当前库存为零!不能申领"_s);
        return;
    }
    rpYPXX->hide();
    if (!qryYPSelect->Active() || qryYPSelect->IsEmpty()) {
        ShowMsg(u"没有要操作的数据！"_s);
        return;
    }
    const QString drug = qryYPSelect->FieldByName(u"YPNM00"_s).AsString();
    if (drug.isEmpty()) {
        ShowMsg(u"请选择要操作的数据"_s);
        return;
    }
    int row = -1;
    // A drug may stand on a requisition once. Picking it again leads to the quantity of its
    // existing line and adds nothing.
    if (HasDrug(drug, &row)) {
        FocusLineColumn(row, u"QLSL00"_s);
        pickAppends_ = false;
        return;
    }
    // A line is also added when there is none to replace, whatever pickAppends_ says.
    FillLineFromList(pickAppends_ || qrySLDMC->IsEmpty());
    FocusLineColumn(qrySLDMC->RecNo() - 1, u"QLSL00"_s);
    UpdateStockHint();
    pickAppends_ = false;
}

void TfrmYF_KSQLGL::PickCancelClick()
{
    rpYPXX->hide();
    pickAppends_ = false;
}

void TfrmYF_KSQLGL::UpdateStockHint()
{
    if (!kind_.Materials && GetSysParam(u"YF_QLDSRXSYKKC"_s, u"Y"_s) == u"N"_s)
        return;
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty() || !qrySLDMC->Active() || qrySLDMC->IsEmpty())
        return;
    const QString supplier = HeaderField(u"YKBMBH"_s);
    const QString drug = LineField(u"YPNM00"_s).trimmed();
    // -1 stands for a stock that was not looked up, because supplier or drug is missing. Twelve
    // significant digits hide the rounding of floating-point sums: 0.30000000000000004 is shown as
    // 0.3.
    const QString stock = supplier.isEmpty() || drug.isEmpty()
        ? u"-1"_s
        : QString::number(SupplierStock(drug, supplier.toLongLong(), LineField(u"ZHL000"_s).toDouble()), 'g', 12);
    // All values go into one arg call, so a percent sign with a digit inside a drug name is not
    // taken for a placeholder.
    cxlblFYFKCHint->setText(u"<%1> 当前 【%2】 库存为：%3 %4"_s.arg(
        HeaderField(u"YKBMMC"_s), LineField(u"YPMC00"_s).trimmed(), stock, LineField(u"QLDW00"_s)));
}

// Sets the template field up for the current supplier. The kind is cleared first, so that without
// a supplier UseTemplateClick finds none and refuses. The former choice is dropped in all three
// places, text, ResultValues and templateNumber_, because TemplateChosen would otherwise read the
// old number back.
void TfrmYF_KSQLGL::TemplateKindClick()
{
    templateKind_.clear();
    if (!HasSupplier(true))
        return;
    const QString supplierKind = SupplierKind();
    templateKind_ = TemplateKind(kind_.StoreKind, supplierKind);
    // The kind's templates of this department to the supplier; a materials store's of every department.
    Sql filter = u" MBLB00=:MBMBLB and YKBMBH=:MBYKBMBH"_sql;
    QVariantMap params {{u"MBMBLB"_s, templateKind_}, {u"MBYKBMBH"_s, HeaderField(u"YKBMBH"_s)}};
    if (supplierKind != u"k"_s && supplierKind != u"c"_s) {
        filter += u" and YFBMBH=:MBYFBMBH"_sql;
        params.insert(u"MBYFBMBH"_s, CurDeptNo);
    }
    EditMBXZ->QueryOption.FilterStr = filter;
    EditMBXZ->QueryOption.FilterParams = params;
    EditMBXZ->clear();
    EditMBXZ->ResultValues.clear();
    templateNumber_.clear();
    EditMBXZ->setFocus();
}

// Only a whole number of 0 or more replaces the remembered template; an empty or other value
// leaves it as it is.
void TfrmYF_KSQLGL::TemplateChosen()
{
    bool number = false;
    const int chosen = EditMBXZ->ResultValues.value(1).trimmed().toInt(&number);
    if (number && chosen >= 0)
        templateNumber_ = QString::number(chosen);
}

void TfrmYF_KSQLGL::UseTemplateClick()
{
    if (!newMode_ && !CheckSelected())
        return;
    if (!qrySLDZB->Active() || qrySLDZB->IsEmpty() || HeaderField(u"YKBMBH"_s).isEmpty()) {
        ShowWarning(u"请先选择“发货方”"_s);
        TvSLDZB->SetCol(TvSLDZB->ColumnIndexOfField(u"YKBMMC"_s));
        rpYPXX->hide();
        return;
    }
    TemplateChosen();
    // The text alone is not enough: templateKind_ is set only by Space in the field, through
    // TemplateKindClick, and the template's lines are read by kind and number together.
    if (EditMBXZ->text().trimmed().isEmpty() || templateKind_.isEmpty() || templateNumber_.isEmpty()) {
        ShowWarning(u"请先选择模板名称"_s);
        EditMBXZ->setFocus();
        return;
    }
    if (cxedtFS->text().trimmed().isEmpty()) {
        ShowWarning(u"请领份数不能为空"_s);
        cxedtFS->setFocus();
        return;
    }
    const QList<TTemplateLine> lines = ReadTemplateLines(templateKind_, templateNumber_);
    if (lines.isEmpty()) {
        ShowWarn(u"所选模板无明细资料,不能引用"_s);
        return;
    }
    const int copies = cxedtFS->text().trimmed().toInt();
    pickAppends_ = true;
    TDrugListRequest request;
    request.Dept = CurDeptNo;
    request.StoreKind = kind_.StoreKind;
    request.Supplier = HeaderField(u"YKBMBH"_s);
    request.SupplierKind = SupplierKind();
    // Each template line is looked up in the supplier's drug list, narrowed to that one drug. A
    // drug the supplier does not list is passed over, and at the line limit the loop ends with the
    // lines added so far.
    for (const TTemplateLine& line : lines) {
        request.Drug = line.Drug;
        const TBoundSql list = DrugListSql(request);
        OpenBound(*qryYPSelect, list);
        if (qryYPSelect->IsEmpty())
            continue;
        if (LineLimitReached())
            break;
        FillLineFromList(true);
        loading_ = true;
        qrySLDMC->Edit();
        // The template's quantity is multiplied by the number of copies: 2.5 with 4 copies gives
        // 10.
        qrySLDMC->FieldByName(u"QLSL00"_s).SetAsString(QString::number(line.Quantity * copies, 'g', 15));
        qrySLDMC->Post();
        loading_ = false;
        // FillLineFromList worked out the amounts with a quantity of 0, so they are worked out
        // again for the real one.
        LineChanged();
    }
    pickAppends_ = false;
}

void TfrmYF_KSQLGL::TemplateMaintainClick()
{
    if (!HasSupplier(true))
        return;
    const QString supplier = HeaderField(u"YKBMBH"_s);
    const QString supplierKind = SupplierKind();
    ShowTemplateMaintenance(
        TemplateFilterFor(CurDeptNo, supplier, supplierKind), supplierKind, kind_.StoreKind, supplier);
}

void TfrmYF_KSQLGL::ImportClick()
{
    if (!newMode_ && !CheckSelected())
        return;
    FileDialogRequest request;
    request.save = false;
    request.filters = {u"Excel(*.xlsx)"_s, u"Exce(*.xls)"_s, u"所有文件(*.*)"_s};
    if (!AskFileName(request))
        return;
    ImportFile(request.fileName);
}

void TfrmYF_KSQLGL::ImportFile(const QString& path)
{
    if (!IsRequisitionWorkbookName(path)) {
        ShowMessageBoxEx(WindowHandle(), u"请选择正确的excel文件"_s, 0x30);
        return;
    }
    if (!HasSupplier(true))
        return;
    // The picker is hidden before the list is rebuilt. Neither a leftover search text nor the
    // stock box then narrows it, and the codes of the workbook are looked up in the supplier's
    // whole list.
    rpYPXX->hide();
    RebuildDrugList();
    QList<TImportRow> rows;
    QString error;
    if (!ReadRequisitionWorkbook(path, rows, error)) {
        ShowErrorDetail(u"数据导入失败！"_s, u"错误信息："_s + error);
        return;
    }
    int added = 0;
    for (const TImportRow& row : rows) {
        if (!qryYPSelect->Locate(u"YPBM00"_s, {row.Code}, true))
            continue;
        // A drug already among the lines keeps its quantity. As lines are added one by one, this
        // also covers a code that stands twice in the workbook: the first row counts.
        if (HasDrug(qryYPSelect->FieldByName(u"YPNM00"_s).AsString()))
            continue;
        FillLineFromList(true);
        loading_ = true;
        qrySLDMC->Edit();
        // A row without a quantity is taken in with 0, which SaveClick reports and Send refuses
        // until it is filled in.
        qrySLDMC->FieldByName(u"QLSL00"_s).SetAsString(row.Quantity.isEmpty() ? u"0"_s : row.Quantity);
        qrySLDMC->Post();
        loading_ = false;
        LineChanged();
        ++added;
    }
    if (added > 0)
        ShowMsg(u"数据导入成功！"_s);
    else
        ShowMsg(u"无正确数据导入！"_s);
}

void TfrmYF_KSQLGL::PickupClick()
{
    if (const std::optional<TPlanChoice> plan = ChoosePlan())
        PickUpPlan(plan->Store, plan->Category, plan->PharmacologyClass, plan->DosageForm);
}

// Has a requisition drawn up for the chosen store and drug classes. A store that is not a number
// is refused before the database is asked. The answer "0" means that nothing needs to be ordered;
// otherwise the refresh opens the group of new requisitions, as no number is set for it to select.
void TfrmYF_KSQLGL::PickUpPlan(
    const QString& store, const QString& category, const QString& pharmacologyClass, const QString& form)
{
    bool ok = false;
    const qint64 storeNo = store.trimmed().toLongLong(&ok);
    if (!ok) {
        ShowWarning(u"请选择药库！"_s);
        return;
    }
    QString plan;
    try {
        plan = DrawDeptRequisitionPlan(storeNo, PharmacyDeptNo, CurOperatorNo, category, pharmacologyClass, form);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, ErrorTextOf(e));
        return;
    }
    if (plan == u"0"_s) {
        ShowMsg(u"库存充足,无须申领."_s);
        return;
    }
    RefreshClick();
}

// Reads the consumption in the chosen period for each line and writes it as a value and as a text.
// SYHL00 is passed on by Lines() when saving; SYSYL0 is there for display. The amounts do not
// depend on either, so loading_ skips the recalculation and linesChanged_ is raised once at the
// end.
void TfrmYF_KSQLGL::ConsumptionClick()
{
    if (!qrySLDMC->Active() || qrySLDMC->IsEmpty() || !cxCbox_SYSYL->isChecked())
        return;
    // The loop moves the current record from line to line, so the grid takes no input until it is
    // done.
    TvTmpCGD->setEnabled(false);
    const QString begin = YmdText(cxdtBeginDate);
    const QString end = YmdText(cxdtEndDate);
    for (int r = 0; r < qrySLDMC->RecordCount(); ++r) {
        qrySLDMC->SetRecNo(r + 1);
        const TConsumption use = ReadConsumption(LineField(u"YPNM00"_s), CurDeptNo, begin, end, LineField(u"BZ0000"_s));
        loading_ = true;
        qrySLDMC->Edit();
        qrySLDMC->FieldByName(u"SYHL00"_s).SetAsString(use.Use);
        qrySLDMC->FieldByName(u"SYSYL0"_s).SetAsString(use.Text);
        qrySLDMC->Post();
        loading_ = false;
    }
    linesChanged_ = true;
    TvTmpCGD->setEnabled(true);
    ShowMsg(u"取库房上月消耗量完成！"_s);
}
