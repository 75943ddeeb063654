#include "UnitYF_BQZYBY.h"

#include "uAmountColumns.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "InputEditBDE.h"
#include "ModalDialog.h"
#include "ToolButtons.h"
#include "TreeView.h"
#include "UnitHLYYService.h"
#include "UnitYF_BQZYBRYYJL.h"
#include "UnitYF_FDPLSPJ.h"
#include "UnitYF_ZYBYTJWH.h"
#include "WinColor.h"
#include "WrapLayout.h"
#include "uCardReading.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridLookupHelpers.h"
#include "uHisPubClass.h"
#include "uHostBrowser.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPatientIssue.h"
#include "uPharmacySettings.h"
#include "uPrescriptionReview.h"
#include "uPubFunction.h"
#include "uWardWidgets.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_BQZYBY = RegisterForm<TfrmYF_BQZYBY>();

const QString kAll = u"<全部>"_s;
const QString kSelectAll = u"全选(&A)"_s;
const QString kSelectNone = u"全不选(&N)"_s;
const QString kReview = u"审方(&C)"_s;
const QString kUndoReview = u"取消审方(&C)"_s;
constexpr quint32 kSelectedColour = 0x00B98310;
constexpr quint32 kCheckedColour = 0x0056FB1D;
constexpr quint32 kSearchKeyColour = 0x00A3FFFC;

} // namespace

TfrmYF_BQZYBY::TfrmYF_BQZYBY(QWidget* parent)
    : TBaseDLLForm(parent)
    , DrugUseChecker([](const QString& p0, const QString& mzzybz, const QString& mode, const QString& hospitalId,
                         const QString& stayId) {
        QString answer;
        THlyyService::CheckDrugUseByService(p0, mzzybz, mode, hospitalId, stayId, answer);
        return answer;
    })
{
    setWindowTitle(u"住院摆药"_s);
    resize(1280, 760);

    QWidget* left = BuildTreePanel();
    BuildTopPanel();
    BuildSideControls();
    BuildRequestList();
    BuildListButtons();
    BuildIssueTab();
    BuildReturnsTab();
    BuildConditionPanel();
    auto* side = new QHBoxLayout;
    side->addWidget(cxCbb_YYRQ);
    side->addWidget(lb_HJJE00);
    side->addWidget(lb_ZFJE00);
    side->addWidget(cxCB_ZDSXJG);
    side->addWidget(EditZDSXJG);
    side->addWidget(cxCB_YJZ);
    side->addStretch();
    auto* right = new QWidget(pnlBaseFormContainer);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(Panel6);
    rightLayout->addWidget(pnlBYTJMX);
    rightLayout->addLayout(side);
    rightLayout->addWidget(pgcYW, 1);
    LayOutListBeside(pnlBaseFormContainer, {}, left, right);

    ConnectHandlers();
}

QWidget* TfrmYF_BQZYBY::BuildTreePanel()
{
    // Left: the tree and its modes.
    auto* left = new QWidget(pnlBaseFormContainer);
    cxtwBYD = new TTreeView(left, u"cxtwBYD"_s);
    RadioBtnBR = NamedRadio(left, u"RadioBtnBR"_s, u"按病人"_s);
    RadioBtnSSKS = NamedRadio(left, u"RadioBtnSSKS"_s, u"所有科室"_s);
    RadioBtnWBYKS = NamedRadio(left, u"RadioBtnWBYKS"_s, u"未摆药科室"_s);
    RadioBtnSSBQ = NamedRadio(left, u"RadioBtnSSBQ"_s, u"所有病区"_s);
    RadioBtnWBYBQ = NamedRadio(left, u"RadioBtnWBYBQ"_s, u"未摆药病区"_s);
    RadioBtnWBYBQ->setChecked(true);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(cxtwBYD, 1);
    for (QRadioButton* b : {RadioBtnBR, RadioBtnSSKS, RadioBtnWBYKS, RadioBtnSSBQ, RadioBtnWBYBQ})
        leftLayout->addWidget(b);
    return left;
}

void TfrmYF_BQZYBY::BuildTopPanel()
{
    // Top panel.
    Panel6 = Named<QWidget>(u"Panel6"_s, pnlBaseFormContainer);
    Label1 = Named<QLabel>(u"Label1"_s, u"就诊卡号"_s, Panel6);
    EditKH = NamedEdit(Panel6, u"EditKH"_s, true);
    EditSFZH = NamedEdit(Panel6, u"EditSFZH"_s, true);
    EditXM = NamedEdit(Panel6, u"EditXM"_s, true);
    cbbBYTJ = new TExpandComboBox(Panel6, u"cbbBYTJ"_s);
    btnTJMX = NewPushButton(Panel6, u"btnTJMX"_s, u"<<"_s);
    btnSZ = NewPushButton(Panel6, u"btnSZ"_s, u"设置"_s);
    cxCB_BYTJMR = NamedCheck(Panel6, u"cxCB_BYTJMR"_s, u"默认"_s);
    btnRefresh1 = NewPushButton(Panel6, u"btnRefresh1"_s, u"刷新"_s);
    cxButtonSearch = NewPushButton(Panel6, u"cxButtonSearch"_s, u"+"_s);
    cxButtonClear = NewPushButton(Panel6, u"cxButtonClear"_s, u"---"_s);
    cxbtnKHZYH = NewPushButton(Panel6, u"cxbtnKHZYH"_s, u"&z"_s);
    cxbtnKHZYH->setVisible(false);
    labTJR = Named<QLabel>(u"labTJR"_s, u"调剂人"_s, Panel6);
    IEdt_tjr = new TInputEditBDE(Panel6, u"IEdt_tjr"_s);
    SetLookupTable(IEdt_tjr, u"BM_YGBM00"_s,
        {u"ZWXM00"_s, u"姓名"_s, u"80"_s, u"是"_s, u"XKH000"_s, u"工号"_s, u"60"_s, u"是"_s, u"YGBH00"_s, u"编号"_s,
            u"0"_s, u"否"_s},
        u"XKH000"_s, u"ZWXM00"_s);

    Panel7 = Named<QWidget>(u"Panel7"_s, Panel6);
    EditXB = NamedEdit(Panel7, u"EditXB"_s, true);
    EditNL = NamedEdit(Panel7, u"EditNL"_s, true);
    EditFB = NamedEdit(Panel7, u"EditFB"_s, true);
    EditYE = NamedEdit(Panel7, u"EditYE"_s, true);
    EditZYH = NamedEdit(Panel7, u"EditZYH"_s, true);
    EditYS = NamedEdit(Panel7, u"EditYS"_s, true);
    EditZZ = NamedEdit(Panel7, u"EditZZ"_s, true);
    EditCH = NamedEdit(Panel7, u"EditCH"_s, true);
    lbl_GMS = Named<QLabel>(u"lbl_GMS"_s, u"过敏史"_s, Panel7);
    edtGMS = NamedEdit(Panel7, u"edtGMS"_s, true);
    lbl_GMS->setVisible(false);
    edtGMS->setVisible(false);
    cbbZYH = Named<QComboBox>(u"cbbZYH"_s, Panel7);
    cbbZYH->setEditable(true);
    btnCX = NewPushButton(Panel7, u"btnCX"_s, u"查询"_s);
    btnZYBR = NewPushButton(Panel7, u"btnZYBR"_s, u"在院.."_s);

    auto* top = new QGridLayout(Panel6);
    top->addWidget(Label1, 0, 0);
    top->addWidget(EditKH, 0, 1);
    top->addWidget(cxbtnKHZYH, 0, 2);
    top->addWidget(cxButtonSearch, 0, 3);
    top->addWidget(cxButtonClear, 0, 4);
    top->addWidget(new QLabel(u"身份证号"_s, Panel6), 0, 5);
    top->addWidget(EditSFZH, 0, 6);
    top->addWidget(new QLabel(u"姓名"_s, Panel6), 0, 7);
    top->addWidget(EditXM, 0, 8);
    top->addWidget(new QLabel(u"摆药条件"_s, Panel6), 1, 0);
    top->addWidget(cbbBYTJ, 1, 1);
    top->addWidget(btnTJMX, 1, 2);
    top->addWidget(btnSZ, 1, 3);
    top->addWidget(cxCB_BYTJMR, 1, 4);
    top->addWidget(btnRefresh1, 1, 5);
    top->addWidget(labTJR, 1, 7);
    top->addWidget(IEdt_tjr, 1, 8);
    auto* panel = new QGridLayout(Panel7);
    const QList<std::pair<QString, QWidget*>> fields {{u"性别"_s, EditXB}, {u"年龄"_s, EditNL}, {u"费别"_s, EditFB},
        {u"可用"_s, EditYE}, {u"住院号"_s, EditZYH}, {u"医生"_s, EditYS}, {u"诊断"_s, EditZZ}, {u"床号"_s, EditCH}};
    for (int i = 0; i < fields.size(); ++i) {
        panel->addWidget(new QLabel(fields[i].first, Panel7), 0, 2 * i);
        panel->addWidget(fields[i].second, 0, 2 * i + 1);
    }
    panel->addWidget(lbl_GMS, 1, 0);
    panel->addWidget(edtGMS, 1, 1, 1, 5);
    panel->addWidget(cbbZYH, 1, 6, 1, 3);
    panel->addWidget(btnCX, 1, 9);
    panel->addWidget(btnZYBR, 1, 10);
    top->addWidget(Panel7, 2, 0, 1, 9);
}

void TfrmYF_BQZYBY::BuildSideControls()
{
    // Beside the list.
    cxCbb_YYRQ = Named<QComboBox>(u"cxCbb_YYRQ"_s, pnlBaseFormContainer);
    cxCbb_YYRQ->addItems({u"用药日期"_s, u"今日"_s, u"明日"_s, u"超24小时未摆药医嘱"_s});
    lb_HJJE00 = Named<QLabel>(u"lb_HJJE00"_s, u"药品费用:0.00"_s, pnlBaseFormContainer);
    lb_ZFJE00 = Named<QLabel>(u"lb_ZFJE00"_s, u"自付:0.00"_s, pnlBaseFormContainer);
    cxCB_ZDSXJG = NamedCheck(pnlBaseFormContainer, u"cxCB_ZDSXJG"_s, u"刷新间隔秒数"_s);
    EditZDSXJG = NamedEdit(pnlBaseFormContainer, u"EditZDSXJG"_s);
    EditZDSXJG->setText(u"60"_s);
    cxCB_YJZ = NamedCheck(pnlBaseFormContainer, u"cxCB_YJZ"_s, u"已扣费"_s);
    TimerZDSXJG = Named<QTimer>(u"TimerZDSXJG"_s, this);
    TimerZDSXJG->setInterval(60000);
}

void TfrmYF_BQZYBY::BuildRequestList()
{
    // The request list and its buttons.
    pgcYW = Named<QTabWidget>(u"pgcYW"_s, pnlBaseFormContainer);
    cxtsBYMX = NamedPage(u"cxtsBYMX"_s);
    cxtsYZMX = NamedPage(u"cxtsYZMX"_s);
    cxtsJYGH = NamedPage(u"cxtsJYGH"_s);
    cxtsLYMX = NamedPage(u"cxtsLYMX"_s);
    pgcYW->addTab(cxtsBYMX, u"摆药明细"_s);
    pgcYW->addTab(cxtsYZMX, u"医嘱明细"_s);
    pgcYW->addTab(cxtsJYGH, u"寄存归还"_s);
    pgcYW->addTab(cxtsLYMX, u"发药明细"_s);

    QueryBYMX = NamedQuery(this, u"QueryBYMX"_s);
    QueryBRXX = NamedQuery(this, u"QueryBRXX"_s);
    cxGridDB_BYMX = NewSheetGrid(cxtsBYMX, u"cxGridDB_BYMX"_s, QueryBYMX);
    cxGridDB_BYMX->SetEditable(true);
    AddRequestColumns();
    cxGridDB_BYMX->ColumnsChanged();
    for (TGridColumn* column : cxGridDB_BYMX->Columns())
        column->ReadOnly = column->FieldName() != u"NEWPC0"_s;
    cxGridDB_BYMX->AddRowColorRule([this](Query& q, int record) -> std::optional<quint32> {
        if (Selection.HasLine(q.AsStringAt(record, q.FieldIndex(u"YPQLPC"_s))))
            return kSelectedColour;
        if (q.AsStringAt(record, q.FieldIndex(u"JCBZ00"_s)) == u"TRUE"_s
            && (!InCommaList(ParamField(AutoReviewSetting, 0), QString::number(CurDeptNo))
                || q.AsStringAt(record, q.FieldIndex(u"SHBZ00"_s)) == u"1"_s))
            return kCheckedColour;
        return std::nullopt;
    });
    cxGridDB_BYMX->OnGetCellColors = [this](int record, TGridColumn* column, QColor&, QColor& text) {
        Query* q = QueryBYMX;
        if (Selection.HasLine(q->AsStringAt(record, q->FieldIndex(u"YPQLPC"_s))))
            text = Qt::white;
        if (column && column->FieldName() == u"SFGW00"_s
            && q->AsStringAt(record, q->FieldIndex(u"SFGW00"_s)) == u"高危"_s)
            text = Qt::red;
        if (column && column->FieldName() == u"PSPC00"_s
            && q->AsStringAt(record, q->FieldIndex(u"BZ0000"_s)).contains(u"旧"_s))
            text = Qt::red;
    };
    DBGridEhYZMX = new TDBGridEh(cxtsYZMX, u"DBGridEhYZMX"_s);
    DBGridEhYZMX->SetDataSet(QueryBYMX);
    DBGridEhYZMX->AddColumn(u"colYZYZID00"_s, u"YZID00"_s, u"医嘱号"_s, 60);
    DBGridEhYZMX->AddColumn(u"colYZBRXM00"_s, u"BRXM00"_s, u"姓名"_s, 60);
    DBGridEhYZMX->AddColumn(u"colYZYPMC00"_s, u"YPMC00"_s, u"药品名称"_s, 150);
    DBGridEhYZMX->AddColumn(u"colYZYYRQ00"_s, u"YYRQ00"_s, u"用药日期"_s, 70);
    DBGridEhYZMX->ColumnsChanged();
}

void TfrmYF_BQZYBY::BuildListButtons()
{
    btnBY = MakeTextButton(cxtsBYMX, u"btnBY"_s, u"摆药(&L)"_s);
    btnXZ = MakeTextButton(cxtsBYMX, u"btnXZ"_s, kSelectAll);
    btnCFJC = MakeTextButton(cxtsBYMX, u"btnCFJC"_s, kReview);
    btnSFBBS = MakeTextButton(cxtsBYMX, u"btnSFBBS"_s, u"审方并标识"_s);
    btnSFBBS->setVisible(false);
    btnTH = MakeTextButton(cxtsBYMX, u"btnTH"_s, u"退回(&T)"_s);
    btnPCXG = MakeTextButton(cxtsBYMX, u"btnPCXG"_s, u"批次调整"_s);
    btnHLYYJC = MakeTextButton(cxtsBYMX, u"btnHLYYJC"_s, u"合理用药检查"_s);
    btnZBY = MakeTextButton(cxtsBYMX, u"btnZBY"_s, u"转包药"_s);
    btnZSG = MakeTextButton(cxtsBYMX, u"btnZSG"_s, u"转手工"_s);
    btnSX = MakeTextButton(cxtsBYMX, u"btnSX"_s, u"刷新(&F)"_s);
    btnGL = MakeTextButton(cxtsBYMX, u"btnGL"_s, u"过滤"_s);
    menuHY = AddGridFilterMenu(btnGL, u"menuHY"_s);
    pmGL = btnGL->menu();
    btnLXZ = MakeTextButton(cxtsBYMX, u"btnLXZ"_s, u"列选择"_s);
    btnZLJL = MakeTextButton(cxtsBYMX, u"btnZLJL"_s, u"诊疗记录"_s);
    btn_LIS = MakeTextButton(cxtsBYMX, u"btn_LIS"_s, u"检验结果"_s);
    btnDZSQD = MakeTextButton(cxtsBYMX, u"btnDZSQD"_s, u"电子申请单"_s);
    btnTC = MakeTextButton(cxtsBYMX, u"btnTC"_s, u"退出"_s);
    pmBYMX = new QMenu(cxGridDB_BYMX);
    menuHLYY = pmBYMX->addAction(u"查看合理用药警示信息"_s);
    menuHLYY->setObjectName(u"menuHLYY"_s);
    N3601 = pmBYMX->addAction(u"查看患者360视图"_s);
    N3601->setObjectName(u"N3601"_s);
    menuYYJL = pmBYMX->addAction(u"用药记录"_s);
    menuYYJL->setObjectName(u"menuYYJL"_s);
    menuYZXX = pmBYMX->addAction(u"医嘱信息"_s);
    menuYZXX->setObjectName(u"menuYZXX"_s);
    cxGridDB_BYMX->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridDB_BYMX, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmBYMX->popup(cxGridDB_BYMX->viewport()->mapToGlobal(at)); });

    // The settings may show up to sixteen buttons: more than a row of a 1024 screen holds.
    auto* buttons = new TWrapLayout;
    for (QToolButton* b : {btnBY, btnXZ, btnCFJC, btnSFBBS, btnTH, btnPCXG, btnHLYYJC, btnZBY, btnZSG, btnSX, btnGL,
             btnLXZ, btnZLJL, btn_LIS, btnDZSQD, btnTC})
        buttons->addWidget(b);
    auto* listLayout = new QVBoxLayout(cxtsBYMX);
    listLayout->addLayout(buttons);
    listLayout->addWidget(cxGridDB_BYMX, 1);
    (new QVBoxLayout(cxtsYZMX))->addWidget(DBGridEhYZMX);
}

void TfrmYF_BQZYBY::BuildIssueTab()
{
    // The borrowed-stock returns of a run.
    // The hand-out tab.
    qyLYMX = NamedQuery(this, u"qyLYMX"_s);
    cxGridDBBandedTableView1 = new TcxGridDBBandedTableView(cxtsLYMX, u"cxGridDBBandedTableView1"_s);
    cxGridDBBandedTableView1->SetDataSet(qyLYMX);
    cxGridDBBandedTableView1->SetShowRowNumbers(true);
    const QList<std::pair<QString, QString>> issueColumns {{u"JCBZ00"_s, u"检查"_s}, {u"SQKS00"_s, u"申请科室"_s},
        {u"YZXZMC"_s, u"长短"_s}, {u"CH0000"_s, u"床号"_s}, {u"BRXM00"_s, u"姓名"_s}, {u"SFDJ00"_s, u"是否代煎"_s},
        {u"YPMC00"_s, u"药品名称"_s}, {u"YPGG00"_s, u"规格"_s}, {u"CSL000"_s, u"剂量"_s}, {u"JLDW00"_s, u"剂单"_s},
        {u"YZNR01"_s, u"频次用法"_s}, {u"YPZSL0"_s, u"数量"_s}, {u"QLDW00"_s, u"单位"_s}, {u"SFRXM0"_s, u"审方人"_s},
        {u"YYRQ00"_s, u"用药时间"_s}, {u"YYTS00"_s, u"用药天数"_s}, {u"NEWPC0"_s, u"新批次"_s},
        {u"YPJE00"_s, u"药品费用"_s}, {u"YYLC00"_s, u"疗程"_s}, {u"YSXM00"_s, u"开单医生"_s},
        {u"TQDJH0"_s, u"提取单号"_s}, {u"ZYH000"_s, u"住院号"_s}, {u"BQMC00"_s, u"病区名称"_s},
        {u"RKSJ00"_s, u"入科时间"_s}, {u"BZ0000"_s, u"备注"_s}, {u"ZT0000"_s, u"状态"_s}};
    for (const auto& [field, caption] : issueColumns)
        cxGridDBBandedTableView1->AddColumn(u"colLY"_s + field, field, caption, 70)->ReadOnly = true;
    ShowCheckAndAdmission(cxGridDBBandedTableView1);
    btnLYSX = Named<QPushButton>(u"btnLYSX"_s, u"刷新(&F)"_s, cxtsLYMX);
    btnLYQR = Named<QPushButton>(u"btnLYQR"_s, u"发药(&L)"_s, cxtsLYMX);
    {
        auto* issueButtons = new QHBoxLayout;
        issueButtons->addWidget(btnLYSX);
        issueButtons->addWidget(btnLYQR);
        issueButtons->addStretch();
        auto* issueLayout = new QVBoxLayout(cxtsLYMX);
        issueLayout->addLayout(issueButtons);
        issueLayout->addWidget(cxGridDBBandedTableView1, 1);
    }
    N3 = pmBYMX->addAction(u"药品说明书"_s);
    N3->setObjectName(u"N3"_s);
}

void TfrmYF_BQZYBY::BuildReturnsTab()
{
    QueryJYGH = NamedQuery(this, u"QueryJYGH"_s);
    cxGrid_JYGH = NewSheetGrid(cxtsJYGH, u"cxGrid_JYGH"_s, QueryJYGH);
    cxGrid_JYGH->SetEditable(true);
    const QList<std::pair<QString, QString>> returnColumns {{u"BQMC00"_s, u"病区"_s}, {u"YPMC00"_s, u"药品"_s},
        {u"YPGG00"_s, u"规格"_s}, {u"QLDW00"_s, u"单位"_s}, {u"ZHL000"_s, u"系数"_s}, {u"QLSL00"_s, u"请领数量"_s},
        {u"JYSL00"_s, u"借药数量"_s}, {u"SFSL00"_s, u"实发数量"_s}, {u"GHSL00"_s, u"归还数量"_s},
        {u"JCSL00"_s, u"寄存数量"_s}};
    for (const auto& [field, caption] : returnColumns) {
        TGridColumn* column = cxGrid_JYGH->AddColumn(u"colJY"_s + field, field, caption, 70);
        column->ReadOnly = field != u"SFSL00"_s;
    }
    cxGrid_JYGH->Column(0)->FooterKind = TFooterKind::Text;
    cxGrid_JYGH->Column(0)->FooterText = u"合计:"_s;
    cxGrid_JYGH->ColumnsChanged();
    cxGrid_JYGH->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        if (QueryJYGH->AsStringAt(record, QueryJYGH->FieldIndex(u"JYSL00"_s)).toDouble() != 0)
            text = Qt::red;
    };
    BtnSave = NewPushButton(cxtsJYGH, u"BtnSave"_s, u"确认"_s);
    BtnCanCel = NewPushButton(cxtsJYGH, u"BtnCanCel"_s, u"取消"_s);
    auto* returnButtons = new QHBoxLayout;
    returnButtons->addStretch();
    returnButtons->addWidget(BtnSave);
    returnButtons->addWidget(BtnCanCel);
    auto* returnsLayout = new QVBoxLayout(cxtsJYGH);
    returnsLayout->addWidget(cxGrid_JYGH, 1);
    returnsLayout->addLayout(returnButtons);
}

void TfrmYF_BQZYBY::BuildConditionPanel()
{
    // The set's detail panel.
    pnlBYTJMX = Named<QWidget>(u"pnlBYTJMX"_s, pnlBaseFormContainer);
    pnlBYTJMX->setVisible(false);
    cxTextEditLB = NamedEdit(pnlBYTJMX, u"cxTextEditLB"_s, true);
    cxTextEditKS = NamedEdit(pnlBYTJMX, u"cxTextEditKS"_s, true);
    cxTextEditPXXH = NamedEdit(pnlBYTJMX, u"cxTextEditPXXH"_s, true);
    cxCB_DYHZ = NamedCheck(pnlBYTJMX, u"cxCB_DYHZ"_s, u"打印汇总"_s);
    cxCB_DYMX = NamedCheck(pnlBYTJMX, u"cxCB_DYMX"_s, u"打印明细"_s);
    cxCB_YX = NamedCheck(pnlBYTJMX, u"cxCB_YX"_s, u"有效"_s);
    cxCB_LSBQ = NamedCheck(pnlBYTJMX, u"cxCB_LSBQ"_s, u"流水标签"_s);
    QueryBYTJMX = NamedQuery(this, u"QueryBYTJMX"_s);
    DBGridBYTJMX = new TDBGridEh(pnlBYTJMX, u"DBGridBYTJMX"_s);
    DBGridBYTJMX->SetDataSet(QueryBYTJMX);
    AddReviewColumns(DBGridBYTJMX,
        {{u"ZB0000"_s, u"组"_s, 30}, {u"GLMC00"_s, u"过滤条件"_s, 90}, {u"SFFZ00"_s, u"非"_s, 30},
            {u"TJMC00"_s, u"条件值"_s, 90}, {u"GXF000"_s, u"关系符"_s, 50}, {u"TJFJYF"_s, u"条件附加语法"_s, 120}});
    DBGridBYTJMX->ColumnsChanged();
    auto* detail = new QGridLayout(pnlBYTJMX);
    detail->addWidget(cxTextEditLB, 0, 0);
    detail->addWidget(cxTextEditKS, 0, 1);
    detail->addWidget(cxTextEditPXXH, 0, 2);
    detail->addWidget(cxCB_DYHZ, 1, 0);
    detail->addWidget(cxCB_DYMX, 1, 1);
    detail->addWidget(cxCB_YX, 1, 2);
    detail->addWidget(cxCB_LSBQ, 1, 3);
    detail->addWidget(DBGridBYTJMX, 2, 0, 1, 4);
}

void TfrmYF_BQZYBY::ConnectHandlers()
{
    cxtwBYD->OnClick = [this](TTreeNode*) { cxtwBYDClick(); };
    cxtwBYD->installEventFilter(this);
    EditZZ->installEventFilter(this);
    edtGMS->installEventFilter(this);
    connect(cxGridDB_BYMX, &QAbstractItemView::clicked, this,
        Guarded([this](const QModelIndex& index) { cxGridDB_BYMXCellClick(cxGridDB_BYMX->RecordOfRow(index.row())); }));
    for (QRadioButton* b : {RadioBtnBR, RadioBtnSSKS, RadioBtnWBYKS, RadioBtnSSBQ, RadioBtnWBYBQ})
        connect(b, &QRadioButton::clicked, this, Guarded([this] { ModeButtonClick(); }));
    connect(btnXZ, &QToolButton::clicked, this, Guarded([this] { btnXZClick(); }));
    connect(btnZYBR, &QPushButton::clicked, this, Guarded([this] { btnZYBRClick(); }));
    connect(btnCX, &QPushButton::clicked, this, Guarded([this] { btnCXClick(); }));
    connect(cxbtnKHZYH, &QPushButton::clicked, this, Guarded([this] { cxbtnKHZYHClick(); }));
    connect(cxButtonSearch, &QPushButton::clicked, this, Guarded([this] { cxButtonSearchClick(); }));
    connect(cxButtonClear, &QPushButton::clicked, this, Guarded([this] { cxButtonClearClick(); }));
    connect(EditKH, &QLineEdit::returnPressed, this, Guarded([this] {
        if (!cardMode_ && InCommaList(ParamField(IssueSetting, 1), SetId()))
            cxButtonSearchClick();
    }));
    connect(btnRefresh1, &QPushButton::clicked, this, Guarded([this] { RefreshClick(); }));
    connect(btnSX, &QToolButton::clicked, this, Guarded([this] { RefreshClick(); }));
    connect(cbbBYTJ, &QComboBox::currentIndexChanged, this, Guarded([this] { ConditionChanged(); }));
    connect(cxCbb_YYRQ, &QComboBox::currentIndexChanged, this, Guarded([this] { ConditionChanged(); }));
    connect(cxCB_BYTJMR, &QCheckBox::clicked, this, Guarded([this] { cxCB_BYTJMRClick(); }));
    connect(btnSZ, &QPushButton::clicked, this, Guarded([this] { btnSZClick(); }));
    connect(btnTJMX, &QPushButton::clicked, this, Guarded([this] { btnTJMXClick(); }));
    connect(cxCB_ZDSXJG, &QCheckBox::clicked, this, Guarded([this] { cxCB_ZDSXJGClick(); }));
    connect(EditZDSXJG, &QLineEdit::editingFinished, this, Guarded([this] { EditZDSXJGExit(); }));
    connect(TimerZDSXJG, &QTimer::timeout, this, Guarded([this] { TimerZDSXJGTimer(); }));
    connect(btnBY, &QToolButton::clicked, this, Guarded([this] { btnBYClick(); }));
    connect(menuYYJL, &QAction::triggered, this, Guarded([this] {
        if (ListOpen())
            TfrmYF_BQZYBRYYJL::ShowForDrug(QueryBYMX->FieldByName(u"ZYID00"_s).AsString(),
                QueryBYMX->FieldByName(u"YPNM00"_s).AsString(), QueryBYMX->FieldByName(u"YPMC00"_s).AsString());
    }));
    connect(menuYZXX, &QAction::triggered, this, Guarded([this] {
        if (ListOpen())
            TfrmYF_BQYZXX::ShowForOrder(QueryBYMX->FieldByName(u"YZID00"_s).AsString(),
                QueryBYMX->FieldByName(u"CH0000"_s).AsString(), QueryBYMX->FieldByName(u"BRXM00"_s).AsString());
    }));
    connect(btnZBY, &QToolButton::clicked, this, Guarded([this] { btnZBYClick(); }));
    connect(btnLYSX, &QPushButton::clicked, this, Guarded([this] { LoadIssueList(); }));
    connect(btnLYQR, &QPushButton::clicked, this, Guarded([this] { btnLYQRClick(); }));
    connect(btnZLJL, &QToolButton::clicked, this, Guarded([this] { btnZLJLClick(); }));
    connect(N3601, &QAction::triggered, this, Guarded([this] { N3601Click(); }));
    connect(N3, &QAction::triggered, this, Guarded([this] { N3Click(); }));
    connect(btn_LIS, &QToolButton::clicked, this, Guarded([this] { btn_LISClick(); }));
    connect(btnDZSQD, &QToolButton::clicked, this, Guarded([this] { ShowElectronicApplication(); }));
    connect(btnZSG, &QToolButton::clicked, this, Guarded([this] { btnZSGClick(); }));
    connect(BtnSave, &QPushButton::clicked, this, Guarded([this] { BtnSaveClick(); }));
    connect(BtnCanCel, &QPushButton::clicked, this, Guarded([this] { BtnCanCelClick(); }));
    connect(QueryJYGH, &Query::RecordChanged, this, [this](int row) {
        if (editingReturns_ || !QueryJYGH->Active())
            return;
        const double typed = QueryJYGH->AsStringAt(row, QueryJYGH->FieldIndex(u"SFSL00"_s)).toDouble();
        RunGuarded([&] { EditIssuedQuantity(row, typed); });
    });
    connect(btnCFJC, &QToolButton::clicked, this, Guarded([this] { btnCFJCClick(); }));
    connect(btnSFBBS, &QToolButton::clicked, this, Guarded([this] { btnSFBBSClick(); }));
    connect(btnTH, &QToolButton::clicked, this, Guarded([this] { btnTHClick(); }));
    connect(btnPCXG, &QToolButton::clicked, this, Guarded([this] { btnPCXGClick(); }));
    connect(btnHLYYJC, &QToolButton::clicked, this, Guarded([this] { btnHLYYJCClick(); }));
    connect(menuHLYY, &QAction::triggered, this, Guarded([this] { menuHLYYClick(); }));
    connect(btnGL, &QToolButton::clicked, this, Guarded([this] {
        ShowCxBandedFilterDialog(this, cxGridDB_BYMX);
        ClearSelection();
    }));
    connect(menuHY, &QAction::triggered, this, Guarded([this] { ClearCxBandedFilter(cxGridDB_BYMX); }));
    connect(btnLXZ, &QToolButton::clicked, this, Guarded([this] { ShowCxColumnChooser(cxGridDB_BYMX, this); }));
    connect(pgcYW, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgcYW->widget(index) == cxtsYZMX)
            DBGridEhYZMX->viewport()->update();
    });
    connect(btnTC, &QToolButton::clicked, this, [this] { CloseForm(); });
}

// The request list's columns, by caption; the second dose and quantity columns and the stay are chosen in.
void TfrmYF_BQZYBY::AddRequestColumns()
{
    struct Column
    {
        const char16_t* caption;
        const char16_t* field;
        int width;
    };
    const Column columns[] = {{u"检查", u"JCBZ00", 40}, {u"申请科室", u"SQKS00", 80}, {u"长短", u"YZXZMC", 40},
        {u"床号", u"CH0000", 50}, {u"姓名", u"BRXM00", 60}, {u"是否代煎", u"SFDJ00", 40}, {u"等级", u"SFGW00", 40},
        {u"药品名称", u"YPMC00", 150}, {u"规格", u"YPGG00", 80}, {u"剂量", u"CSL000", 40}, {u"剂量", u"YPCSL0", 60},
        {u"剂单", u"JLDW00", 40}, {u"频次用法", u"YZNR01", 120}, {u"频次", u"PCMC00", 40}, {u"数量", u"YPZSL0", 40},
        {u"数量", u"YPZSL1", 60}, {u"单位", u"QLDW00", 40}, {u"错误等级", u"TSYS00", 50}, {u"审方人", u"SFRXM0", 60},
        {u"用药时间", u"YYRQ00", 70}, {u"用药天数", u"YYTS00", 50}, {u"批次", u"PSPC00", 50},
        {u"新批次", u"NEWPC0", 50}, {u"提取时间", u"SRRQSJ", 120}, {u"药品费用", u"YPJE00", 60},
        {u"自付费用", u"ZFJE00", 60}, {u"疗程", u"YYLC00", 40}, {u"年龄", u"NL0000", 40}, {u"开单医生", u"YSXM00", 60},
        {u"双签理由", u"SQLY00", 100}, {u"双签医生", u"SQYSXM", 60}, {u"提取单号", u"TQDJH0", 70},
        {u"医嘱号", u"YZID00", 60}, {u"住院号", u"ZYH000", 80}, {u"医嘱明细ID", u"YZMXID", 70},
        {u"病区名称", u"BQMC00", 80}, {u"药品科目", u"YPKM00", 60}, {u"入科时间", u"RKSJ00", 120},
        {u"请领批次", u"YPQLPC", 70}, {u"发药失败原因", u"FYSBYY", 120}, {u"备注", u"BZ0000", 100}, {u"", u"ZYID00", 0},
        {u"状态", u"ZT0000", 50}, {u"审核结果", u"SHBZ00", 50}, {u"皮试结果", u"PSJG00", 60}};
    for (const Column& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        cxGridDB_BYMX->AddColumn(u"col"_s + field, field, QString::fromUtf16(c.caption), c.width);
    }
    cxGridDB_BYMX->Column(0)->FooterKind = TFooterKind::Text;
    cxGridDB_BYMX->ColumnByField(u"YPMC00"_s)->FooterKind = TFooterKind::Text;
    cxGridDB_BYMX->ColumnByField(u"YPMC00"_s)->FooterText = u"合计"_s;
    cxGridDB_BYMX->ColumnByField(u"YPJE00"_s)->FooterKind = TFooterKind::Sum;
    cxGridDB_BYMX->ColumnByField(u"ZFJE00"_s)->FooterKind = TFooterKind::Sum;
    for (const char16_t* field : {u"YPCSL0", u"YPZSL1", u"ZYID00"})
        cxGridDB_BYMX->ColumnByField(QString::fromUtf16(field))->SetVisible(false);
    // The review mark in words: '1' reviewed, '0' taken back.
    TGridColumn* review = cxGridDB_BYMX->ColumnByField(u"SHBZ00"_s);
    review->KeyList = {u"0"_s, u"1"_s};
    review->PickList = {u"未审核"_s, u"已审核"_s};
    ShowCheckAndAdmission(cxGridDB_BYMX);
}

// The check mark as a box, the admission as a date and time.
void TfrmYF_BQZYBY::ShowCheckAndAdmission(TDataGrid* grid)
{
    grid->ColumnByField(u"JCBZ00"_s)->SetCheckBox(u"TRUE"_s, u"FALSE"_s);
    grid->ColumnByField(u"RKSJ00"_s)->OnGetDisplayText = &DateDisplayText;
}

// A key let go in the tree loads the list of the node it leaves chosen; not a key of the window (a button's
// Alt+letter, whose release the tree gets after the button acted: 全选(&A) would be undone at once), nor Alt, Ctrl or
// Shift let go alone.
bool TfrmYF_BQZYBY::MovesInTheTree(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Alt:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    }
}

bool TfrmYF_BQZYBY::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxtwBYD && event->type() == QEvent::KeyRelease && MovesInTheTree(*static_cast<QKeyEvent*>(event)))
        RunGuarded([this] { cxtwBYDClick(); });
    else if ((watched == EditZZ || watched == edtGMS) && event->type() == QEvent::MouseButtonRelease) {
        const QString text = static_cast<QLineEdit*>(watched)->text();
        if (watched == EditZZ || !text.trimmed().isEmpty())
            RunGuarded([&] { ShowInfo(text); });
    }
    return TBaseDLLForm::eventFilter(watched, event);
}

// Creation and show

void TfrmYF_BQZYBY::FormCreate()
{
    TBaseDLLForm::FormCreate();
    building_ = true;
    const QString deptNo = QString::number(CurDeptNo);
    PerPatientSheets = InCommaList(GetSysParam(u"YF_BRBYYFBH"_s, u"N"_s), deptNo);
    {
        Query q(u"select * from bm_bmbm00 where bmbh00=:BMBH00"_sql);
        q.ParamByName(u"BMBH00"_s).SetAsInteger(PharmacyDeptNo);
        q.Open();
        PharmacyKind = q.IsEmpty() ? QString() : q.FieldByName(u"BMXZ00"_s).AsString();
    }
    MzpyPrepWindowNo = ReadIniValue({}, u"MZPY"_s, u"CKBH_PY"_s, MzpyPrepWindowNo);
    DefaultConditionName = ReadIniValue({}, u"YF"_s, u"默认摆药条件"_s, {});
    PrintLog = ReadIniValue({}, u"YF"_s, u"BYDYRZ"_s, u"N"_s) == u"Y"_s;
    LoadConditionSets();
    if (PharmacyKind == u"3"_s) {
        const int packing = cbbBYTJ->findText(u"非配针剂[长期/临时]"_s);
        if (packing >= 0) {
            RadioBtnSSBQ->setChecked(true);
            cbbBYTJ->setCurrentIndex(packing);
        }
    }
    if (!DefaultConditionName.isEmpty()) {
        const int chosen = cbbBYTJ->findText(DefaultConditionName);
        cbbBYTJ->setCurrentIndex(chosen >= 0 ? chosen : cbbBYTJ->findText(kAll));
    }
    BuildConditionFilter();
    IssueSetting = GetSysParam(u"YF_SFQYLYQR"_s, u"0"_s);
    building_ = false;
    BuildTree();
    const QString service = GetSysParam(u"ZYJP_ZYBYSFKFHZYY"_s, u"N"_s);
    btnHLYYJC->setVisible(InCommaList(service, u"Y"_s) && InCommaList(service, deptNo));
    const QString view360 = GetSysParam(u"YF_HZ360STDZ"_s);
    N3601->setVisible(view360.contains(u"Y,"_s) || view360.contains(u"M,"_s));
}

void TfrmYF_BQZYBY::LoadConditionSets()
{
    const bool was = building_;
    building_ = true;
    cbbBYTJ->clear();
    QStringList values;
    Query q(u"select * from YF_BYTJ00 where SFYX00='Y' and (LB0000='0' or LB0000='1' and BYBMBH=:BYBMBH ) order by "
            "PXXH00,ID0000 "_sql);
    q.ParamByName(u"BYBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        cbbBYTJ->addItem(q.FieldByName(u"MC0000"_s).AsString().trimmed());
        values << q.FieldByName(u"ID0000"_s).AsString().trimmed();
    }
    cbbBYTJ->addItem(kAll);
    values << u"0"_s;
    cbbBYTJ->SetValues(values);
    cbbBYTJ->setCurrentIndex(cbbBYTJ->count() - 1);
    building_ = was;
}

void TfrmYF_BQZYBY::FormShow()
{
    building_ = true;
    const bool charged = GetSysParam(u"YF_ZYBYSFXSWKFD"_s, u"Y"_s) == u"M"_s;
    cxCB_YJZ->setVisible(charged);
    cxCB_YJZ->setChecked(charged);
    ClearSelection();
    pgcYW->setCurrentIndex(0);
    pgcYW->setTabVisible(pgcYW->indexOf(cxtsJYGH), false);
    DepartmentDispensing = u"0"_s;
    SelectionStoredInWorkList = u"0"_s;
    AutoReviewSetting = GetSysParam(u"YF_ZYBYSFXYSFZBY"_s, u"N|Y"_s);

    if (ParamField(GetSysParam(u"YF_ZYBYSFZDGXSX"_s, u"N|30"_s), 0) == u"Y"_s) {
        const QString seconds = ParamField(GetSysParam(u"YF_ZYBYSFZDGXSX"_s, u"N|60"_s), 1).trimmed();
        bool whole = false;
        seconds.toInt(&whole);
        EditZDSXJG->setText(whole ? seconds : u"30"_s);
        cxCB_ZDSXJG->setChecked(true);
        ApplyRefreshInterval();
    }

    if (AtConfiguredSite()) {
        RadioBtnWBYBQ->setChecked(true);
        cxCB_ZDSXJG->setChecked(true);
        ApplyRefreshInterval();
    } else {
        const QString mode = GetSysParam(u"YF_BQBYMRXX"_s, u"0"_s);
        QRadioButton* button = mode == u"1"_s ? RadioBtnBR
            : mode == u"2"_s                  ? RadioBtnSSKS
            : mode == u"3"_s                  ? RadioBtnWBYKS
            : mode == u"4"_s                  ? RadioBtnSSBQ
                                              : RadioBtnWBYBQ;
        button->setChecked(true);
    }

    const QString tjr = GetSysParam(u"YF_MZYFBQFYTJRQR"_s, u"N"_s);
    bool showTjr = false;
    if (ParamField(tjr, 0) == u"Y"_s) {
        if (PharmacyKind == u"2"_s && CurDeptName.contains(u"中"_s) && !tjr.contains(u'|'))
            showTjr = true;
        else
            showTjr
                = InCommaList(ParamField(GetSysParam(u"YF_MZYFBQFYTJRQR"_s, u"N|0"_s), 1), QString::number(CurDeptNo));
    }
    labTJR->setVisible(showTjr);
    IEdt_tjr->setVisible(showTjr);
    if (showTjr) {
        IEdt_tjr->QueryOption.FilterStr = u" 1=1 and CZBZ00='1' and  BMBH00 = :TJRBMBH"_sql;
        IEdt_tjr->QueryOption.FilterParams = {{u"TJRBMBH"_s, CurDeptNo}};
    }

    const QString medicalInfo = GetSysParam(u"YJ_Medicalinfo"_s);
    const QString infoKind = ParamField(medicalInfo, 1);
    btnZLJL->setText(
        QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s}.contains(infoKind) ? u"360患者视图"_s : u"诊疗记录"_s);
    btnZLJL->setVisible(medicalInfo != u"N"_s);

    const QString deptNo = QString::number(CurDeptNo);
    if (InCommaList(ParamField(AutoReviewSetting, 0), deptNo)) {
        btnSFBBS->setVisible(true);
        btnCFJC->setText(kUndoReview);
    }
    if (InCommaList(ParamField(IssueSetting, 0), deptNo)) {
        cxbtnKHZYH->setVisible(true);
        PatientSearchZyid = u"0"_s;
    } else {
        pgcYW->setTabVisible(pgcYW->indexOf(cxtsLYMX), false);
    }
    // The chosen second dose or quantity column stands in for the first one.
    for (const auto& [second, first] : {std::pair {u"YPCSL0"_s, u"CSL000"_s}, std::pair {u"YPZSL1"_s, u"YPZSL0"_s}})
        if (cxGridDB_BYMX->ColumnByField(second)->Visible())
            cxGridDB_BYMX->ColumnByField(first)->SetVisible(false);
    const bool allergies = ShowsAllergies();
    lbl_GMS->setVisible(allergies);
    edtGMS->setVisible(allergies);
    {
        Query q(u"select 1 from xt_yyxt00 where  xtdm00='J'"_sql);
        q.Open();
        btn_LIS->setVisible(!q.IsEmpty() && q.Fields(0).AsString() == u"1"_s);
    }
    SelectAllAfterLoad = GetSysParam(u"YF_ZYBYSFQX"_s, u"0"_s);
    btnDZSQD->setVisible(GetSysParam(u"YJ_DZSQDDYDZ"_s, u"N"_s).left(1) == u"K"_s);
    const QString selfSupplied = GetSysParam(u"YF_ZYBYSFXSZBY"_s, u"0"_s);
    if (ParamField(selfSupplied, 0) != u"1"_s)
        ShowSelfSupplied = false;
    else
        ShowSelfSupplied = !selfSupplied.contains(u'|') || InCommaList(ParamField(selfSupplied, 1), deptNo);
    building_ = false;
    ModeButtonClick();
    if (SelectAllAfterLoad == u"1"_s)
        btnXZClick();
    cxtwBYD->setFocus();
}

// Settings, filter, tree and list

QString TfrmYF_BQZYBY::SetId() const
{
    return cbbBYTJ->CurrentValue().isEmpty() ? u"0"_s : cbbBYTJ->CurrentValue();
}

QString TfrmYF_BQZYBY::SetName() const
{
    return cbbBYTJ->currentText();
}

TUnitDoseContext TfrmYF_BQZYBY::Context() const
{
    TUnitDoseContext context;
    context.PharmacyNo = PharmacyDeptNo;
    context.LoginDeptNo = QString::number(CurDeptNo);
    context.LoginDeptName = CurDeptName;
    context.PharmacyKind = PharmacyKind;
    context.HospitalId = CurDeptHospitalId;
    context.ShowSelfSupplied = ShowSelfSupplied;
    context.HospitalClauseSetting = GetSysParam(u"XT_SFQYBRAFYFKCZMS"_s, u"0"_s);
    context.RootListSetting = GetSysParam(u"YF_ZYBYZYLYFSFSX"_s, u"N"_s);
    // The run reloads the list before it hands its id back to the window.
    context.LastRunId = LastRun && !LastRun->LastRunId.isEmpty() ? LastRun->LastRunId : LastRunId;
    return context;
}

void TfrmYF_BQZYBY::BuildConditionFilter()
{
    TFilterChoice choice;
    choice.SetId = SetId();
    choice.SetName = SetName();
    choice.AllSetting = GetSysParam(u"YF_ZYBYTJQB"_s, u"0"_s);
    choice.PharmacyKind = PharmacyKind;
    choice.LoginDeptName = CurDeptName;
    choice.Date = TMedicationDate(qMax(0, cxCbb_YYRQ->currentIndex()));
    ConditionFilter = TUnitDoseFilter(choice);
    CheckerRequired = CheckerRequiredOf(choice.SetId);
}

TTreeButton TfrmYF_BQZYBY::CheckedButton() const
{
    if (RadioBtnBR->isChecked())
        return TTreeButton::Patients;
    if (RadioBtnSSKS->isChecked())
        return TTreeButton::AllDepartments;
    if (RadioBtnWBYKS->isChecked())
        return TTreeButton::OpenDepartments;
    if (RadioBtnSSBQ->isChecked())
        return TTreeButton::AllWards;
    return TTreeButton::OpenWards;
}

void TfrmYF_BQZYBY::BuildTree(TTreeKey keyMode, const QString& key)
{
    TTreeNode* before = cxtwBYD->Selected();
    const QString remembered
        = before && before->DataAs<TNodeBYDHInfo>() ? before->DataAs<TNodeBYDHInfo>()->DeptNo : QString();
    treeKey_ = keyMode;
    const TTreeContent content = BuildTreeContent(Context(), ConditionFilter, CheckedButton(), keyMode, key);
    building_ = true;
    cxtwBYD->BeginUpdate();
    cxtwBYD->Clear();
    TTreeNode* root = cxtwBYD->AddChild(nullptr, content.Root.Name, content.Root);
    for (const TTreeDepartment& dept : content.Departments) {
        TTreeNode* node = cxtwBYD->AddChild(root, dept.Node.Name, dept.Node);
        for (const TNodeBYDHInfo& patient : dept.Patients)
            cxtwBYD->AddChild(
                node, patient.Name, TNodeBYDHInfo {dept.Node.Name, patient.DeptNo, patient.StayId, u"3"_s});
    }
    cxtwBYD->EndUpdate();
    building_ = false;
    ChooseNodeAfterBuild(keyMode, remembered);
    LoadRequestList();
}

void TfrmYF_BQZYBY::ChooseNodeAfterBuild(TTreeKey keyMode, const QString& remembered)
{
    const QList<TTreeNode*> nodes = cxtwBYD->Nodes();
    TTreeNode* root = nodes.value(0);
    const QString deptNo = QString::number(CurDeptNo);
    const bool issueDept = InCommaList(ParamField(IssueSetting, 0), deptNo);
    if (!root || root->Count() == 0) {
        cxtwBYD->SetSelected(root);
        return;
    }
    if (PerPatientSheets && !issueDept) {
        cxtwBYD->SetSelected(root);
        root->Expand(false);
        return;
    }
    nodes.value(1)->Expand(false);
    if (nodes.size() < 3)
        cxtwBYD->SetSelected(nodes.value(nodes.size() - 1));
    else if (keyMode == TTreeKey::None && CheckedButton() != TTreeButton::Patients)
        cxtwBYD->SetSelected(nodes.value(1));
    else
        cxtwBYD->SetSelected(nodes.value(2));
    if (!remembered.isEmpty() && !issueDept) {
        TTreeNode* again = cxtwBYD->FindNode([&](TTreeNode* n) {
            const TNodeBYDHInfo* info = n->DataAs<TNodeBYDHInfo>();
            return info && info->DeptNo == remembered;
        });
        if (again)
            cxtwBYD->SetSelected(again);
    }
}

void TfrmYF_BQZYBY::LoadRequestList()
{
    SelectionStoredInWorkList = u"0"_s;
    btnXZ->setText(kSelectAll);
    ClearSelection();
    TTreeNode* node = cxtwBYD->Selected();
    CurrentNode = node && node->DataAs<TNodeBYDHInfo>() ? *node->DataAs<TNodeBYDHInfo>() : TNodeBYDHInfo {};
    ShowPatientPanel(CurrentNode.StayId);
    cache_.clear();

    const QString setId = SetId();
    const QString name = SetName();
    btnPCXG->setEnabled(setId == u"0"_s || (name.contains(u"配"_s) && !name.contains(u"非"_s)));
    btnZBY->setEnabled(setId == u"0"_s || IsPackingConditionSet(setId, u"0"_s));
    btnZSG->setEnabled(setId == u"0"_s || IsPackingConditionSet(setId, u"1"_s));

    if (CurrentNode.Level.isEmpty()) {
        QueryBYMX->Close();
        patientCount_ = u"0"_s;
        cxGridDB_BYMX->Column(0)->FooterText = patientCount_;
        return;
    }
    const bool wards = treeKey_ == TTreeKey::None
        && (CheckedButton() == TTreeButton::AllWards || CheckedButton() == TTreeButton::OpenWards);
    const TUnitDoseContext context = Context();
    patientCount_ = RequestListPatientCount(context, ConditionFilter, CurrentNode, wards);
    cxGridDB_BYMX->Column(0)->FooterText = patientCount_;
    QVariantMap params;
    const Sql sql = RequestListSql(context, ConditionFilter, CurrentNode, wards, params);
    ReopenQuery(QueryBYMX, sql, params);
    cache_ = ReadRequestRows(*QueryBYMX);
    if (!QueryBYMX->IsEmpty())
        QueryBYMX->First();
    ShowAmounts();
}

void TfrmYF_BQZYBY::ClearPatientPanel()
{
    for (QLineEdit* e :
        {EditKH, EditSFZH, EditXM, EditXB, EditNL, EditFB, EditYE, EditZYH, EditYS, EditZZ, EditCH, edtGMS}) {
        if (e == EditKH && !cardMode_)
            continue;
        e->clear();
        e->setToolTip({});
    }
}

void TfrmYF_BQZYBY::ShowPatientPanel(const QString& stayId)
{
    ClearPatientPanel();
    if (stayId.toDouble() <= 0)
        return;
    ReopenQuery(QueryBRXX,
        u"SELECT X.ZYH000,X.XM0000,X.XB0000,X.RYCWH0,X.KYJE00,X.ZDMC00,X.SXYSXM,X.NL0000,X.BRZJBH,X.ICKH00,X.FBXX00,"
        "X.BRID00,  SF_YF_GETZYBRZDXX(X.ZYID00,'1') SYZDMC,(select max(ZDMC00) from BQ_YPYZ00 where YZID00=:YZID00) "
        "DMZD00, (select YSXM00 from VW_YF_ZYBYXX where YZID00=:YZID00 limit 1) KDYSXM,  '1' MZZYBZ,'N' JZBZ00,"
        "X.ZYH000 ZYHGHH,X.ZYID00 ZYGHID,(select DQKS00 from YF_YZYPSQ where YZID00=:YZID00 limit 1) KDKSBH FROM  "
        "VW_YF_ZYBRXX X where X.ZYID00=:ZYID00"_sql,
        {{u"YZID00"_s, clickedOrder_}, {u"ZYID00"_s, stayId}});
    if (QueryBRXX->IsEmpty())
        return;
    auto field = [this](const QString& name) { return QueryBRXX->FieldByName(name).AsString(); };
    EditXM->setText(field(u"XM0000"_s));
    EditXB->setText(field(u"XB0000"_s) == u"1"_s ? u"男"_s
            : field(u"XB0000"_s) == u"2"_s       ? u"女"_s
                                                 : field(u"XB0000"_s));
    EditNL->setText(field(u"NL0000"_s));
    EditFB->setText(field(u"FBXX00"_s));
    EditYE->setText(CentsText(field(u"KYJE00"_s)));
    EditZYH->setText(field(u"ZYH000"_s));
    EditCH->setText(field(u"RYCWH0"_s));
    EditSFZH->setText(field(u"BRZJBH"_s));
    if (cardMode_)
        EditKH->setText(field(u"ICKH00"_s));
    EditYS->setText(field(AtConfiguredSite() ? u"KDYSXM"_s : u"SXYSXM"_s));
    QString diagnosis;
    if (QueryBYMX->Active() && !QueryBYMX->IsEmpty())
        diagnosis = QueryBYMX->FieldByName(u"ZDMC00"_s).AsString().trimmed();
    if (diagnosis.isEmpty())
        diagnosis = field(u"DMZD00"_s).trimmed();
    if (diagnosis.isEmpty())
        diagnosis = field(u"SYZDMC"_s);
    EditZZ->setText(diagnosis);
    EditZZ->setToolTip(diagnosis);
    if (ShowsAllergies()) {
        const QString allergies = TgtBaseBM_BRXXB0::GetAllergyHistory({}, field(u"BRID00"_s).toDouble());
        edtGMS->setText(allergies);
        edtGMS->setToolTip(allergies);
    }
}

bool TfrmYF_BQZYBY::ShowsAllergies() const
{
    return GetSysParam(u"YJ_SFXSYWGMSHFYWGMS"_s, u"0"_s) == u"1"_s;
}

// The site whose code is configured opens on the wards without dispensing and names the ordering doctor.
bool TfrmYF_BQZYBY::AtConfiguredSite() const
{
    return !CurDeptHospitalId.isEmpty() && CurDeptHospitalId == GetSysParam(u"YF_ZYBYTSYYDM"_s);
}

// Selection

void TfrmYF_BQZYBY::ClearSelection()
{
    Selection.Clear();
    ShowAmounts();
}

void TfrmYF_BQZYBY::ShowAmounts()
{
    lb_HJJE00->setText(u"药品费用:"_s + Selection.AmountText());
    lb_ZFJE00->setText(u"自付:"_s + Selection.SelfPaidText());
    cxGridDB_BYMX->viewport()->update();
}

bool TfrmYF_BQZYBY::ListOpen() const
{
    return QueryBYMX->Active() && !QueryBYMX->IsEmpty();
}

void TfrmYF_BQZYBY::cxGridDB_BYMXCellClick(int record)
{
    if (!ListOpen() || record < 0 || record >= QueryBYMX->RecordCount())
        return;
    QueryBYMX->SetRecNo(record + 1);
    auto field = [this](const QString& name) { return QueryBYMX->FieldByName(name).AsString(); };
    clickedOrder_ = field(u"YZID00"_s);
    clickedLine_ = field(u"YZMXID"_s);
    Selection.ToggleOrderLines(cache_, clickedOrder_, field(u"YYRQ00"_s));
    ShowAmounts();
    ShowPatientPanel(field(u"ZYID00"_s));
    if (!InCommaList(ParamField(AutoReviewSetting, 0), QString::number(CurDeptNo)))
        btnCFJC->setText(field(u"SFRXM0"_s).trimmed().isEmpty() ? kReview : kUndoReview);
}

void TfrmYF_BQZYBY::btnXZClick()
{
    if (!ListOpen())
        return;
    if (btnXZ->text() == kSelectNone) {
        btnXZ->setText(kSelectAll);
        ClearSelection();
        SelectionStoredInWorkList = u"0"_s;
        cxGridDB_BYMX->clearSelection();
        return;
    }
    btnXZ->setText(kSelectNone);
    ClearSelection();
    SelectAllLines();
}

void TfrmYF_BQZYBY::SelectAllLines()
{
    const QStringList added = Selection.SelectAllLines(cache_, cxCB_YJZ->isChecked());
    ShowAmounts();
    if (GetSysParam(u"YF_QXSFLSBCLFS"_s, u"N"_s) == u"Y"_s) {
        try {
            WorkListId = StoreWorkList(added);
            SelectionStoredInWorkList = u"1"_s;
            WorkListCondition = SetName();
        } catch (const DbError& e) {
            ShowError(u"执行语句错误！错误信息"_s + e.Message());
        }
    }
    cxGridDB_BYMX->clearSelection();
}

// Patient search

void TfrmYF_BQZYBY::btnZYBRClick()
{
    const double stay = SelectInpatientByDialog(2, -1, -1, u"0"_s, {}, {}, {});
    const QString id = QString::number(qint64(stay));
    ShowPatientPanel(id);
    BuildTree(TTreeKey::StayId, id);
    if (SelectAllAfterLoad == u"1"_s)
        btnXZClick();
}

void TfrmYF_BQZYBY::btnCXClick()
{
    const QString number = cbbZYH->currentText().trimmed();
    if (!number.isEmpty() && cbbZYH->findText(number) < 0)
        cbbZYH->addItem(number);
    BuildTree(TTreeKey::InpatientNo, number);
    if (SelectAllAfterLoad == u"1"_s)
        btnXZClick();
}

void TfrmYF_BQZYBY::SetSearchKeyMode(bool inpatientNo)
{
    cardMode_ = !inpatientNo;
    Label1->setText(inpatientNo ? u"住院号"_s : u"就诊卡号"_s);
    EditKH->setReadOnly(!inpatientNo);
    SetWidgetColor(EditKH, inpatientNo ? kSearchKeyColour : 0x00FFFFFF);
    cxbtnKHZYH->setText(inpatientNo ? u"&Z"_s : u"&z"_s);
    EditKH->clear();
    if (EditKH->isVisible() && EditKH->isEnabled())
        EditKH->setFocus();
}

void TfrmYF_BQZYBY::cxbtnKHZYHClick()
{
    SetSearchKeyMode(cardMode_);
}

void TfrmYF_BQZYBY::cxButtonSearchClick()
{
    PatientSearchZyid = u"0"_s;
    QString patientId = u"0"_s;
    if (cardMode_) {
        const QString card = ReadPatientCardNo(u"1"_s, 0, {});
        EditKH->setText(card);
        if (card.trimmed().isEmpty())
            return;
        Query q(u"SELECT BRID00 FROM IC_YHXX00 WHERE ICKH00=:ICKH00 "_sql);
        q.ParamByName(u"ICKH00"_s).SetAsString(card);
        q.Open();
        if (!q.IsEmpty())
            patientId = q.FieldByName(u"BRID00"_s).AsString();
    } else {
        if (!InCommaList(ParamField(IssueSetting, 1), SetId()))
            return;
        const QString number = EditKH->text().trimmed();
        cxButtonClearClick();
        EditKH->setText(number);
        Query q(u"select * from zy_brxxb0 where ZYH000 =:ZYH000  order by ZYID00 desc"_sql);
        q.ParamByName(u"ZYH000"_s).SetAsString(number);
        q.Open();
        if (q.IsEmpty())
            return;
        patientId = q.FieldByName(u"BRID00"_s).AsString();
        PatientSearchZyid = q.FieldByName(u"ZYID00"_s).AsString();
    }
    SetTreeModesEnabled(false);
    BuildTree(TTreeKey::PatientId, patientId.isEmpty() ? u"0"_s : patientId);
    if (!cardMode_)
        CheckPatientIssueState();
}

void TfrmYF_BQZYBY::SetTreeModesEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             btnZYBR, btnCX, cbbZYH, RadioBtnBR, RadioBtnSSKS, RadioBtnWBYKS, RadioBtnSSBQ, RadioBtnWBYBQ})
        w->setEnabled(enabled);
}

void TfrmYF_BQZYBY::cxButtonClearClick()
{
    cbbZYH->setCurrentText({});
    ClearPatientPanel();
    SetTreeModesEnabled(true);
    BuildTree();
}

// Other controls

void TfrmYF_BQZYBY::cxtwBYDClick()
{
    if (building_)
        return;
    LoadRequestList();
    if (SetName().contains(u"出院带药"_s) && AtConfiguredSite())
        btnXZClick();
    if (SelectAllAfterLoad == u"1"_s && btnXZ->text() == kSelectAll)
        btnXZClick();
}

void TfrmYF_BQZYBY::ModeButtonClick()
{
    if (building_)
        return;
    ClearCxBandedFilter(cxGridDB_BYMX);
    ClearPatientPanel();
    BuildTree();
}

void TfrmYF_BQZYBY::RefreshClick()
{
    if (building_)
        return;
    if (RadioBtnSSBQ->isChecked() && treeKey_ == TTreeKey::None)
        LoadRequestList();
    else
        BuildTree();
    if (SelectAllAfterLoad == u"1"_s)
        btnXZClick();
}

void TfrmYF_BQZYBY::ConditionChanged()
{
    if (building_)
        return;
    ClearCxBandedFilter(cxGridDB_BYMX);
    BuildConditionFilter();
    {
        const QSignalBlocker block(cxCB_BYTJMR);
        cxCB_BYTJMR->setChecked(SetName() == DefaultConditionName);
    }
    btnRefresh1->click();
    if (InCommaList(ParamField(IssueSetting, 0), QString::number(CurDeptNo)))
        SetSearchKeyMode(InCommaList(ParamField(IssueSetting, 1), SetId()));
}

void TfrmYF_BQZYBY::cxCB_BYTJMRClick()
{
    if (!cxCB_BYTJMR->isChecked())
        return;
    DefaultConditionName = SetName();
    WriteLoginIniValue({}, u"YF"_s, u"默认摆药条件"_s, DefaultConditionName);
}

void TfrmYF_BQZYBY::btnSZClick()
{
    const QString name = SetName();
    {
        TModalDialog dialog(this);
        dialog.setWindowTitle(u"摆药条件维护"_s);
        auto* maintenance = CreateForm<TfrmYF_ZYBYTJWH>();
        maintenance->setParent(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(maintenance);
        maintenance->show();
        dialog.ShowModal();
    }
    LoadConditionSets();
    const int chosen = cbbBYTJ->findText(name);
    {
        const QSignalBlocker block(cbbBYTJ);
        cbbBYTJ->setCurrentIndex(chosen >= 0 ? chosen : cbbBYTJ->count() - 1);
    }
    ConditionChanged();
}

void TfrmYF_BQZYBY::btnTJMXClick()
{
    if (pnlBYTJMX->isVisible()) {
        pnlBYTJMX->setVisible(false);
        return;
    }
    for (QLineEdit* e : {cxTextEditLB, cxTextEditKS, cxTextEditPXXH})
        e->clear();
    for (QCheckBox* b : {cxCB_DYHZ, cxCB_DYMX, cxCB_YX, cxCB_LSBQ})
        b->setChecked(false);
    Query q(
        u"select a.*,(select bmmc00 from bm_bmbm00 where bmbh00=a.BYBMBH) BYBMMC,decode(a.LB0000,'0','全院','1',"
        "'科室') LBMC00 from YF_BYTJ00 a  where (LB0000='0' or LB0000='1' and BYBMBH=:BYBMBH ) and ID0000=:ID0000 "_sql);
    q.ParamByName(u"BYBMBH"_s).SetAsInteger(PharmacyDeptNo);
    q.ParamByName(u"ID0000"_s).SetAsString(SetId());
    q.Open();
    if (!q.IsEmpty()) {
        cxTextEditLB->setText(q.FieldByName(u"LBMC00"_s).AsString());
        cxTextEditKS->setText(q.FieldByName(u"BYBMMC"_s).AsString());
        cxTextEditPXXH->setText(q.FieldByName(u"PXXH00"_s).AsString());
        cxCB_DYHZ->setChecked(q.FieldByName(u"DYHZ00"_s).AsString() == u"Y"_s);
        cxCB_DYMX->setChecked(q.FieldByName(u"DYMX00"_s).AsString() == u"Y"_s);
        cxCB_LSBQ->setChecked(q.FieldByName(u"DYLSH0"_s).AsString() == u"Y"_s);
        cxCB_YX->setChecked(q.FieldByName(u"SFYX00"_s).AsString() == u"Y"_s);
    }
    ReopenQuery(QueryBYTJMX, u"select a.* from YF_BYTJMX a where a.BYTJID=:BYTJID order by ZB0000,LSH000 "_sql,
        {{u"BYTJID"_s, SetId()}});
    pnlBYTJMX->setVisible(true);
}

bool TfrmYF_BQZYBY::ApplyRefreshInterval()
{
    bool whole = false;
    const int seconds = EditZDSXJG->text().trimmed().toInt(&whole);
    if (!whole) {
        // The timer keeps the interval and state it had.
        ShowWarning(u"“"_s + EditZDSXJG->text() + u"”不是有效的整数，请重新输入刷新间隔秒数"_s);
        const QSignalBlocker block(cxCB_ZDSXJG);
        cxCB_ZDSXJG->setChecked(TimerZDSXJG->isActive());
        return false;
    }
    TimerZDSXJG->setInterval(seconds * 1000);
    if (cxCB_ZDSXJG->isChecked())
        TimerZDSXJG->start();
    return true;
}

void TfrmYF_BQZYBY::cxCB_ZDSXJGClick()
{
    if (!cxCB_ZDSXJG->isChecked()) {
        TimerZDSXJG->stop();
        return;
    }
    ApplyRefreshInterval();
}

void TfrmYF_BQZYBY::EditZDSXJGExit()
{
    ApplyRefreshInterval();
}

void TfrmYF_BQZYBY::TimerZDSXJGTimer()
{
    if (Selection.Orders().isEmpty() && Selection.Lines().isEmpty())
        btnSX->click();
}

// Review, return, batch change, checks

void TfrmYF_BQZYBY::ShowActionResult(const TActionResult& result)
{
    if (result.Message.isEmpty())
        return;
    if (result.Ok)
        ShowInfo(result.Message);
    else
        ShowErrorDetail(result.Message, result.Detail);
}

bool TfrmYF_BQZYBY::ChosenFromList(const QStringList& chosen, const QString& refusal)
{
    if (!ListOpen())
        return false;
    if (chosen.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    return true;
}

void TfrmYF_BQZYBY::btnCFJCClick()
{
    if (!ChosenFromList(Selection.Orders(), u"您未选择摆药单据!"_s))
        return;
    const bool review = btnCFJC->text() == kReview;
    const QString action = review ? u"审方"_s : u"取消审方"_s;
    const QString question = review ? u"在选中的所有摆药单据,是否对未检查的记录进行【"_s + action + u"】?"_s
                                    : u"在选中的所有摆药单据,是否对已检查的记录进行【"_s + action + u"】?"_s;
    TActionResult result;
    if (ConfirmYesNo(question, 1))
        result = review ? TUnitDoseActions(CurOperatorNo, CurDeptNo).Review(Selection.Orders())
                        : TUnitDoseActions(CurOperatorNo, CurDeptNo).UndoReview(Selection.Orders());
    ClearSelection();
    btnXZ->setText(kSelectAll);
    if (!InCommaList(ParamField(AutoReviewSetting, 0), QString::number(CurDeptNo)))
        btnCFJC->setText(kReview);
    ShowActionResult(result);
    LoadRequestList();
}

void TfrmYF_BQZYBY::btnSFBBSClick()
{
    if (!ChosenFromList(Selection.Orders(), u"您未选择单据!"_s))
        return;
    const TActionResult result
        = TUnitDoseActions(CurOperatorNo, CurDeptNo).ReviewAndMark(Selection.Orders(), Selection.Lines());
    ClearSelection();
    ShowActionResult(result);
    LoadRequestList();
}

void TfrmYF_BQZYBY::btnTHClick()
{
    if (!ChosenFromList(Selection.Lines(), u"您未选择摆药单据!"_s))
        return;
    QString reason;
    InputPick(u"请输入或选择退回原因"_s, u"退回原因"_s, ReviewReturnReasons, u"|"_s, reason);
    if (reason.trimmed().isEmpty()) {
        ShowWarning(u"请先输入或选择退回原因！"_s);
        return;
    }
    if (!ConfirmYesNo(u"是否对选中的摆药单据,进行【退回】病区操作?"_s, 1)) {
        LoadRequestList();
        return;
    }
    const TActionResult result = TUnitDoseActions(CurOperatorNo, CurDeptNo).ReturnToWard(Selection.Lines(), reason);
    if (!result.Ok) {
        ShowErrorDetail(result.Message, result.Detail);
        return;
    }
    ClearSelection();
    LoadRequestList();
}

void TfrmYF_BQZYBY::btnPCXGClick()
{
    if (pgcYW->currentWidget() != cxtsBYMX || !QueryBYMX->Active())
        return;
    const QString current = QueryBYMX->IsEmpty() ? QString() : QueryBYMX->FieldByName(u"YPQLPC"_s).AsString();
    QList<std::pair<QString, QString>> changes;
    const int line = QueryBYMX->FieldIndex(u"YPQLPC"_s), batch = QueryBYMX->FieldIndex(u"NEWPC0"_s);
    for (int r = 0; r < QueryBYMX->RecordCount(); ++r) {
        const QString typed = QueryBYMX->AsStringAt(r, batch).trimmed();
        if (!typed.isEmpty())
            changes.append({QueryBYMX->AsStringAt(r, line), typed});
    }
    const TActionResult result = TUnitDoseActions(CurOperatorNo, CurDeptNo).SaveBatchChanges(changes);
    ShowActionResult(result);
    if (!result.Ok)
        return;
    for (int r = 0; r < QueryBYMX->RecordCount(); ++r)
        if (QueryBYMX->AsStringAt(r, line) == current) {
            QueryBYMX->SetRecNo(r + 1);
            break;
        }
}

void TfrmYF_BQZYBY::btnHLYYJCClick()
{
    if (!ListOpen())
        return;
    const QString found = CheckDrugUseOfLines(Selection.Lines(), CurDeptHospitalId, DrugUseChecker);
    if (!found.isEmpty())
        ShowInfo(found);
}

void TfrmYF_BQZYBY::menuHLYYClick()
{
    if (!ListOpen() || QueryBYMX->FieldByName(u"TSYS00"_s).AsString().trimmed().isEmpty())
        return;
    ShowInfo(u"医嘱号【"_s + QueryBYMX->FieldByName(u"YZID00"_s).AsString() + u"】的合理用药警示信息为【"_s
        + QueryBYMX->FieldByName(u"CWTSXX"_s).AsString() + u"】"_s);
}

// The run and what follows it

void TfrmYF_BQZYBY::btnBYClick()
{
    if (!ListOpen())
        return;
    TTreeNode* node = cxtwBYD->Selected();
    if (node && node->DataAs<TNodeBYDHInfo>())
        CurrentNode = *node->DataAs<TNodeBYDHInfo>();
    TUnitDoseRunInput in;
    in.SetId = SetId();
    in.SetName = SetName();
    in.Orders = Selection.Orders();
    in.Lines = Selection.Lines();
    in.Node = CurrentNode;
    in.UnbookedDepartmentsChecked = RadioBtnWBYKS->isChecked();
    in.PerPatientSheets = PerPatientSheets;
    in.PharmacyKind = PharmacyKind;
    in.AutoReviewSetting = AutoReviewSetting;
    in.CheckerRequired = CheckerRequired;
    in.IssueSetting = IssueSetting;
    in.SelectionStoredInWorkList = SelectionStoredInWorkList;
    in.WorkListId = WorkListId;
    in.WorkListCondition = WorkListCondition;
    in.PackingButtonsEnabled = btnZBY->isEnabled() || btnZSG->isEnabled();
    in.LabelConditions = LabelConditions;
    in.LabelDepartments = LabelDepartments;
    in.PrintLog = PrintLog;

    TUnitDoseRunHost host;
    host.ReloadList = [this] { LoadRequestList(); };
    host.Refresh = [this] { RefreshClick(); };
    host.HandOffToPackingMachine
        = [this](const QString& mode, bool& handed) { return HandOffToPackingMachine(mode, handed); };
    host.PreparerLookup
        = [this] { return IEdt_tjr->text().trimmed().isEmpty() ? QString() : IEdt_tjr->ResultValues.value(2); };
    host.FocusPreparerLookup = [this] { IEdt_tjr->setFocus(); };
    host.ShowBorrowReturns = [this] { return ShowBorrowReturns(); };
    host.RefreshAndChoose = [this](const QString& name) {
        RefreshClick();
        TTreeNode* again = cxtwBYD->FindNode([&](TTreeNode* n) { return n->Text() == name; });
        if (again) {
            cxtwBYD->SetSelected(again);
            cxtwBYDClick();
        }
    };
    LastRun = std::make_unique<TUnitDoseRun>(in, host);
    LastRun->Printer = RunPrinter;
    LastRun->Outside = RunOutside;
    LastRun->Run();
    if (!LastRun->LastRunId.isEmpty()) {
        LastRunId = LastRun->LastRunId;
        SelectionStoredInWorkList = u"0"_s;
    }
    DepartmentDispensing = LastRun->DepartmentDispensing;
}

bool TfrmYF_BQZYBY::HandOffToPackingMachine(const QString& mode, bool& handedOver)
{
    handedOver = false;
    if (!ChosenFromList(Selection.Lines(), u"对不起,您未选择任何摆药单据!"_s))
        return false;
    const QString name = SetName();
    if (name == u"其他"_s || name.contains(u"针剂"_s) || name.contains(u"注射剂"_s))
        return true;
    auto dialog = std::make_unique<TfrmYF_FDPLSPJ>(mode, this);
    ReopenQuery(dialog->QueryFDPLSPJ, PackingCandidatesSql(mode),
        {{u"ID0000"_s, LastRun && !LastRun->LastRunId.isEmpty() ? LastRun->LastRunId : LastRunId}});
    if (dialog->QueryFDPLSPJ->IsEmpty())
        return true;
    dialog->ShowModal();
    handedOver = dialog->HandOffDone;
    return true;
}

void TfrmYF_BQZYBY::btnZBYClick()
{
    bool handed = false;
    try {
        HandOffToPackingMachine(u"1"_s, handed);
    } catch (const DbError&) {
        // The button's errors stay quiet: the list shows what happened.
    }
    LoadRequestList();
}

void TfrmYF_BQZYBY::btnZSGClick()
{
    bool handed = false;
    try {
        HandOffToPackingMachine(u"2"_s, handed);
    } catch (const DbError&) { }
    LoadRequestList();
}

void TfrmYF_BQZYBY::ShowTabSheet(const QString& tabName, const QString& otherTabName, bool hide)
{
    for (int i = 0; i < pgcYW->count(); ++i) {
        QWidget* tab = pgcYW->widget(i);
        if (tab->objectName().compare(tabName, Qt::CaseInsensitive) != 0)
            continue;
        pgcYW->setTabVisible(i, !hide);
        if (!hide)
            pgcYW->setCurrentIndex(i);
    }
    if (hide)
        for (int i = 0; i < pgcYW->count(); ++i)
            if (pgcYW->widget(i)->objectName().compare(otherTabName, Qt::CaseInsensitive) == 0)
                pgcYW->setCurrentIndex(i);
}

bool TfrmYF_BQZYBY::ShowBorrowReturns()
{
    Sql sql;
    QVariantMap params;
    if (!LastRun || !LastRun->BorrowReturnsSql(sql, params))
        return false;
    editingReturns_ = true;
    ReopenQuery(QueryJYGH, sql, params);
    editingReturns_ = false;
    if (QueryJYGH->IsEmpty())
        return false;
    ShowTabSheet(u"cxtsJYGH"_s, {}, false);
    cxGrid_JYGH->setFocus();
    cxGrid_JYGH->SetCol(cxGrid_JYGH->ColumnIndexOfField(u"SFSL00"_s));
    return true;
}

namespace {

TBorrowReturnRow ReturnRowAt(Query* q, int record)
{
    auto at = [&](const char* field) { return q->AsStringAt(record, q->FieldIndex(QString::fromLatin1(field))); };
    TBorrowReturnRow row;
    row.Ward = at("BQBMBH");
    row.Drug = at("YPNM00");
    row.Unit = at("QLDW00");
    row.Factor = at("ZHL000");
    row.Requested = at("QLSL00").toDouble();
    row.Borrowed = at("JYSL00").toDouble();
    row.Issued = at("SFSL00").toDouble();
    row.GivenBack = at("GHSL00").toDouble();
    row.Deposited = at("JCSL00").toDouble();
    row.Changed = at("SFSGTZ");
    return row;
}

} // namespace

void TfrmYF_BQZYBY::EditIssuedQuantity(int record, double value)
{
    if (!QueryJYGH->Active() || record < 0 || record >= QueryJYGH->RecordCount())
        return;
    TBorrowReturnRow row = ReturnRowAt(QueryJYGH, record);
    const QString refused = ApplyIssuedQuantity(row, value);
    editingReturns_ = true;
    QueryJYGH->SetRecNo(record + 1);
    QueryJYGH->Edit();
    QueryJYGH->FieldByName(u"SFSL00"_s).SetAsFloat(row.Issued);
    QueryJYGH->FieldByName(u"GHSL00"_s).SetAsFloat(row.GivenBack);
    QueryJYGH->FieldByName(u"JCSL00"_s).SetAsFloat(row.Deposited);
    QueryJYGH->FieldByName(u"SFSGTZ"_s).SetAsString(row.Changed);
    QueryJYGH->Post();
    editingReturns_ = false;
    if (!refused.isEmpty())
        ShowError(refused);
}

void TfrmYF_BQZYBY::BtnSaveClick()
{
    if (!LastRun || !QueryJYGH->Active())
        return;
    QList<TBorrowReturnRow> rows;
    for (int r = 0; r < QueryJYGH->RecordCount(); ++r)
        rows << ReturnRowAt(QueryJYGH, r);
    QString message, detail;
    const int failed = SaveBorrowReturns(rows, LastRun->QuotedSheetList, message, detail);
    if (failed >= 0) {
        ShowErrorDetail(message, detail);
        QueryJYGH->SetRecNo(failed + 1);
        return;
    }
    ShowTabSheet(u"cxtsJYGH"_s, u"cxtsBYMX"_s, true);
    LastRun->PrintDispensingSheets();
    LoadRequestList();
}

void TfrmYF_BQZYBY::BtnCanCelClick()
{
    ShowTabSheet(u"cxtsJYGH"_s, u"cxtsBYMX"_s, true);
    if (LastRun)
        LastRun->PrintDispensingSheets();
    LoadRequestList();
}

// The hand-out to the patient

void TfrmYF_BQZYBY::CheckPatientIssueState()
{
    const QString deptNo = QString::number(CurDeptNo);
    if (cardMode_ || !InCommaList(ParamField(IssueSetting, 0), deptNo)
        || !InCommaList(ParamField(IssueSetting, 1), SetId()) || PatientSearchZyid == u"0"_s
        || PatientSearchZyid.isEmpty())
        return;
    const TIssueCounts counts = TPatientIssue(PharmacyDeptNo, SetId(), PatientSearchZyid).Counts(ConditionFilter);
    if (counts.OpenOrders != 0) {
        if (counts.DispensedSheets != 0)
            ShowMsg(u"该患者有已摆药医嘱共有【"_s + QString::number(counts.DispensedSheets)
                + u"】份，未摆药医嘱共有【"_s + QString::number(counts.OpenOrders) + u"】份，请先予以确认！"_s);
        else
            ShowMsg(u"该患者还未摆药，请先处理!"_s);
        return;
    }
    if (counts.DispensedSheets != 0) {
        LoadIssueList();
        if (ConfirmYesNo(
                u"该患者已摆药完成，共有【"_s + QString::number(counts.DispensedSheets) + u"】份，是否确认发药？"_s, 1))
            IssueToPatient();
        RefreshClick();
        return;
    }
    if (counts.CollectedSheets != 0)
        ShowMsg(u"该患者在该药房的"_s + SetName() + u"的药品已发药完成！"_s);
    else
        ShowMsg(u"该患者在该药房没有"_s + SetName() + u"的药品!"_s);
    RefreshClick();
}

void TfrmYF_BQZYBY::LoadIssueList()
{
    if (PatientSearchZyid.isEmpty())
        return;
    ReopenQuery(qyLYMX,
        u" select a.*,'     ' as NEWPC0 from VW_YF_ZYBYXX1 a  where a.YFBMBH=:YFBMBH  and a.ZYID00=:ZYID00 "
        " and BYTJID =:BYTJID Order by a.CH0000,a.YYRQ00,a.yzid00,a.YZMXID "_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"ZYID00"_s, PatientSearchZyid.toLongLong()},
            {u"BYTJID"_s, SetId().toLongLong()}});
}

void TfrmYF_BQZYBY::btnLYQRClick()
{
    const int sheets = TPatientIssue(PharmacyDeptNo, SetId(), PatientSearchZyid).SheetsWithLinesIn(u"2"_s);
    if (sheets != 0 && ConfirmYesNo(u"该患者已摆药共有【"_s + QString::number(sheets) + u"】份 ，是否确认发药"_s, 1))
        IssueToPatient();
}

void TfrmYF_BQZYBY::IssueToPatient()
{
    const TActionResult result
        = TPatientIssue(PharmacyDeptNo, SetId(), PatientSearchZyid).Issue(CurDeptNo, CurOperatorNo, CurOperatorName);
    if (!result.Ok) {
        if (result.Detail.isEmpty())
            ShowWarning(result.Message);
        else
            ShowErrorDetail(result.Message, result.Detail);
    }
    LoadIssueList();
}

// Links

void TfrmYF_BQZYBY::btnZLJLClick()
{
    if (!QueryBRXX->Active() || QueryBRXX->IsEmpty() || QueryBRXX->FieldIndex(u"BRID00"_s) < 0)
        return;
    // The panel names its stay ZYGHID; the list's current line names the stay it belongs to.
    const QString stay
        = ListOpen() ? QueryBYMX->FieldByName(u"ZYID00"_s).AsString() : QueryBRXX->FieldByName(u"ZYGHID"_s).AsString();
    ShowInpatientTreatmentRecords(QueryBRXX->FieldByName(u"BRID00"_s).AsString(), stay);
}

void TfrmYF_BQZYBY::N3601Click()
{
    if (!ListOpen())
        return;
    const QString setting = GetSysParam(u"YF_HZ360STDZ"_s, u"N"_s);
    if (!setting.contains(u"Y,"_s) && !setting.contains(u"M,"_s))
        return;
    if (!setting.contains(u"M,"_s)) {
        const QString url = QString(setting).remove(u"Y,"_s) + u"?id_type=inpatient_id&sys_id=his&id="_s
            + QString::fromLatin1(QUrl::toPercentEncoding(QueryBYMX->FieldByName(u"ZYID00"_s).AsString()))
            + u"&patient_id="_s
            + QString::fromLatin1(QUrl::toPercentEncoding(QueryBYMX->FieldByName(u"BRID00"_s).AsString()))
            + u"&operator_id="_s + QString::number(CurOperatorNo) + u"&dept_id="_s + QString::number(CurDeptNo);
        if (!OpenUrlWithDefaultHandler(url))
            ShowMsg(u"调用患者360视图发生错误"_s);
        return;
    }
    const QString patient = QueryBRXX->Active() && !QueryBRXX->IsEmpty()
        ? QueryBRXX->FieldByName(u"BRID00"_s).AsString()
        : QueryBYMX->FieldByName(u"BRID00"_s).AsString();
    const QString url = QString(setting).remove(u"M,"_s) + u"?patient_index_id="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(patient)) + u"&patient_index_type=id&staff="_s
        + QString::fromLatin1(QUrl::toPercentEncoding(CurOperatorCode)) + u"&dept="_s + QString::number(CurDeptNo)
        + u"&sys=his"_s;
    if (IsWebUrl(url))
        OpenUrlInHostBrowser(url, QString());
}

void TfrmYF_BQZYBY::N3Click()
{
    const QString address = GetSysParam(u"YS_HZYYJKYWSMS"_s, u"N"_s);
    if (address == u"N"_s || !ListOpen())
        return;
    OpenUrlWithDefaultHandler(
        address + QString::fromLatin1(QUrl::toPercentEncoding(QueryBYMX->FieldByName(u"YPNM00"_s).AsString())));
}

void TfrmYF_BQZYBY::btn_LISClick()
{
    if (ListOpen())
        ShowInpatientLisResults(QueryBYMX->FieldByName(u"ZYH000"_s).AsString());
}

void TfrmYF_BQZYBY::ShowElectronicApplication()
{
    if (!QueryBRXX->Active() || QueryBRXX->IsEmpty() || !ListOpen())
        return;
    ShowInpatientApplicationForm(
        QueryBYMX->FieldByName(u"YZMXID"_s).AsString(), QueryBRXX->FieldByName(u"ZYGHID"_s).AsString(), this);
}
