#include "UnitYF_BYDCZ_MX.h"

#include "DataGrid.h"
#include "Database.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uGridExport.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uSheetRemake.h"
#include "ufrmDBGridFilter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct TChooserNode
{
    QString Caption, WardNo, A, B, Level;
};

const QStringList kCategories {u"全部"_s, u"待入科"_s, u"在院"_s, u"病区登记出科"_s, u"待入科+在院+病区登记出科"_s,
    u"已出院"_s, u"欠费出院"_s, u"已出院+欠费出院"_s, u"挂账结算"_s, u"年度结算"_s, u"已进行年度结算病人"_s,
    u"挂账留院结算"_s, u"在院+已摆药"_s};

} // namespace

TfrmYF_BYDCZ_MX::TfrmYF_BYDCZ_MX(QWidget* parent)
    : TModalDialog(parent)
{
    setObjectName(u"frmYF_BYDCZ_MX"_s);
    setWindowTitle(u"已摆药住院病人选择"_s);
    resize(1000, 600);
    cxTreeViewBQ = new TTreeView(this, u"cxTreeViewBQ"_s);
    cxdeKSRQ = new QDateEdit(this);
    cxdeKSRQ->setObjectName(u"cxdeKSRQ"_s);
    cxdeJSRQ = new QDateEdit(this);
    cxdeJSRQ->setObjectName(u"cxdeJSRQ"_s);
    cxdeKSRQ->hide();
    cxdeJSRQ->hide();
    cxcbbBRZYLB = new QComboBox(this);
    cxcbbBRZYLB->setObjectName(u"cxcbbBRZYLB"_s);
    cxcbbBRZYLB->addItems(kCategories);
    cxedtBRSS = new QLineEdit(this);
    cxedtBRSS->setObjectName(u"cxedtBRSS"_s);
    cxRbXM0000 = new QRadioButton(u"姓名(拼音码)"_s, this);
    cxRbXM0000->setObjectName(u"cxRbXM0000"_s);
    cxRbZYH000 = new QRadioButton(u"住院号"_s, this);
    cxRbZYH000->setObjectName(u"cxRbZYH000"_s);
    cxRbZYH000->setChecked(true);
    cxRbRYCWH0 = new QRadioButton(u"床位号"_s, this);
    cxRbRYCWH0->setObjectName(u"cxRbRYCWH0"_s);
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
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

    qryZYBR = new Query({}, nullptr, this);
    qryZYBR->setObjectName(u"qryZYBR"_s);
    cxGridZYBR = new TcxGridDBTableView(this, u"cxGridZYBR"_s);
    const struct
    {
        const char16_t* field;
        const char16_t* caption;
    } columns[] = {{u"ZYH000", u"住院号"}, {u"BRRYCS", u"次数"}, {u"XM0000", u"姓名"}, {u"XB0000", u"性别"},
        {u"RYCWH0", u"床号"}, {u"FBXX00", u"费别信息"}, {u"CYDJRQ", u"出科日期"}, {u"CYDJSJ", u"出科时间"},
        {u"BRZTMC", u"住院状态"}, {u"DQBQMC", u"当前病区"}, {u"DQKSMC", u"当前科室"}, {u"RYRQ00", u"入院日期"},
        {u"RYSJ00", u"入院时间"}};
    for (const auto& c : columns) {
        const QString field = QString::fromUtf16(c.field);
        cxGridZYBR->AddColumn(u"cxGridZYBR"_s + field, field, QString::fromUtf16(c.caption));
    }
    cxGridZYBR->SetDataSet(qryZYBR);
    ShowIndicatorRowNumbers(cxGridZYBR);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(u"类别"_s, this));
    search->addWidget(cxcbbBRZYLB);
    search->addWidget(new QLabel(u"病人搜索"_s, this));
    search->addWidget(cxedtBRSS);
    for (QWidget* w : std::initializer_list<QWidget*> {cxRbXM0000, cxRbZYH000, cxRbRYCWH0})
        search->addWidget(w);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btnConfirm, btnColumns, btnFilter, btnRestore, btnQuery, btnPrint, btnExport, btnExit})
        tools->addWidget(b);
    tools->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(search);
    right->addLayout(tools);
    right->addWidget(cxGridZYBR, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(cxTreeViewBQ, 1);
    layout->addLayout(right, 3);

    connect(cxTreeViewBQ, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            RunGuarded([this] { RefreshPatientList(); });
    });
    connect(cxcbbBRZYLB, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { CategoryChanged(); }); });
    connect(cxedtBRSS, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { RefreshPatientList(); }); });
    for (QRadioButton* rb : {cxRbXM0000, cxRbZYH000, cxRbRYCWH0})
        connect(rb, &QRadioButton::clicked, this, [this] {
            if (!cxedtBRSS->text().trimmed().isEmpty())
                RunGuarded([this] { RefreshPatientList(); });
        });
    connect(btnQuery, &QPushButton::clicked, this, [this] { RunGuarded([this] { RefreshPatientList(); }); });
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

TfrmYF_BYDCZ_MX::~TfrmYF_BYDCZ_MX() { }

double TfrmYF_BYDCZ_MX::ChoosePatient(
    int category, int, int, const QString& hospitalFilter, const QString& fromDate, const QString& toDate)
{
    TfrmYF_BYDCZ_MX dialog;
    dialog.HospitalFilter = hospitalFilter;
    dialog.FromDate = fromDate;
    dialog.ToDate = toDate;
    dialog.cxdeKSRQ->setDate(QDate::fromString(fromDate, u"yyyyMMdd"_s));
    dialog.cxdeJSRQ->setDate(QDate::fromString(toDate, u"yyyyMMdd"_s));
    dialog.Prepare(category);
    if (dialog.ShowModal() != ModalResult::Ok)
        return -1;
    return dialog.Answer;
}

void TfrmYF_BYDCZ_MX::Prepare(int category)
{
    filling_ = true;
    BuildWardTree();
    {
        const QSignalBlocker quiet(cxcbbBRZYLB);
        if (category >= 0 && category < cxcbbBRZYLB->count())
            cxcbbBRZYLB->setCurrentIndex(category);
    }
    cxcbbBRZYLB->setEnabled(category == 0);
    filling_ = false;
    CategoryChanged();
}

void TfrmYF_BYDCZ_MX::BuildWardTree()
{
    const QSignalBlocker quiet(cxTreeViewBQ);
    cxTreeViewBQ->Clear();
    TTreeNode* root
        = cxTreeViewBQ->AddChild(nullptr, CurDeptName, TChooserNode {CurDeptName, u"0"_s, u"0"_s, u"0"_s, u"1"_s});
    TRemakeFilter filter;
    filter.PharmacyNo = CurDeptNo;
    filter.From = FromDate;
    filter.To = ToDate;
    filter.ShowReturns = GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) == u"1"_s;
    TTreeNode* first = nullptr;
    for (const TRemakeWard& ward : RemakeWards(filter)) {
        const QString caption = ward.Name + u" ("_s + ward.Count + u")"_s;
        TTreeNode* node
            = cxTreeViewBQ->AddSibling(root, caption, TChooserNode {caption, ward.WardNo, u"0"_s, u"0"_s, u"2"_s});
        if (!first)
            first = node;
    }
    cxTreeViewBQ->SetSelected(first ? first : root);
}

bool TfrmYF_BYDCZ_MX::HasRows() const
{
    return qryZYBR->Active() && !qryZYBR->IsEmpty();
}

void TfrmYF_BYDCZ_MX::CategoryChanged()
{
    const int c = cxcbbBRZYLB->currentIndex();
    for (const QString& field : {u"CYDJRQ"_s, u"CYDJSJ"_s})
        cxGridZYBR->ColumnByField(field)->SetVisible(c == 3 || c == 8);
    cxGridZYBR->ColumnByField(u"BRZTMC"_s)->SetVisible(c == 0);
    RefreshPatientList();
}

void TfrmYF_BYDCZ_MX::RefreshPatientList()
{
    if (filling_)
        return;
    TTreeNode* node = cxTreeViewBQ->Selected();
    const TChooserNode* info = node ? node->DataAs<TChooserNode>() : nullptr;
    const bool ward = info && info->Level == u"2"_s;
    QVariantMap params {{u"YFBMBH"_s, CurDeptNo}, {u"KSRQ00"_s, FromDate}, {u"JSRQ00"_s, ToDate}};
    Sql sql = u" SELECT * FROM VW_ZY_BRXXB0_PUB a where a.BRZT00 >= '1' and a.BRZT00 <= '3' "
              " AND EXISTS ( SELECT M.ZYID00 FROM YF_YZYPSQ M WHERE M.ZYID00=a.ZYID00 AND M.QLZT00 in "
              "('2','4','5','6') AND M.THBZ00='0' AND M.YFBMBH = :YFBMBH "_sql;
    if (ward) {
        sql += u" AND (m.BQBMBH = :BQBMBH or m.SSKS00 = :BQBMBH2) "_sql;
        params[u"BQBMBH"_s] = info->WardNo.toLongLong();
        params[u"BQBMBH2"_s] = info->WardNo.toLongLong();
    }
    if (GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) != u"1"_s)
        sql += u" AND M.cxbz00<>'-' "_sql;
    sql += u" AND EXISTS ( SELECT N.ckdh00 FROM YF_YPCKD0 N where N.ckdh00=M.ckdh00 "_sql;
    if (ward) {
        sql += u" AND N.CKBMBH = :CKBMBH "_sql;
        params[u"CKBMBH"_s] = info->WardNo.toLongLong();
    }
    sql += u" AND N.QRRQ00 >= :KSRQ00 and N.QRRQ00 <= :JSRQ00 ) )"_sql;
    // The typed text is a bound pattern.
    const QString text = cxedtBRSS->text().trimmed();
    if (!text.isEmpty()) {
        const QString pattern = u"%"_s + text + u"%"_s;
        params[u"SEARCH"_s] = pattern;
        if (cxRbXM0000->isChecked()) {
            sql += u" and (a.XM0000 like :SEARCH or a.PYSM00 like :SEARCH2)"_sql;
            params[u"SEARCH2"_s] = pattern;
        } else if (cxRbZYH000->isChecked()) {
            sql += u" and a.ZYH000 like :SEARCH"_sql;
        } else {
            sql += u" and a.RYCWH0 like :SEARCH"_sql;
        }
    }
    if (GetSysParam(u"XT_SFQYBRAFYFKCZMS"_s, u"0"_s) == u"1"_s) {
        sql += u" and a.BQYYID = :BQYYID "_sql;
        params[u"BQYYID"_s]
            = HospitalFilter == u"0"_s || HospitalFilter == CurDeptHospitalId ? CurDeptHospitalId : HospitalFilter;
    }
    // The row limit comes after the ordering: the first patients by ward and bed are kept.
    sql += u" order by DQBQ00,PXCWH0,ZYH000 limit :RTNRUM"_sql;
    params[u"RTNRUM"_s] = LookupRowLimit;
    ClearDataSetFilter(qryZYBR);
    OpenQuerySQL(qryZYBR, sql, params);
}

void TfrmYF_BYDCZ_MX::ChooseCurrent()
{
    if (!HasRows())
        return;
    Answer = qryZYBR->FieldByName(u"ZYID00"_s).AsFloat();
    SetModalResult(ModalResult::Ok);
}

void TfrmYF_BYDCZ_MX::showEvent(QShowEvent* event)
{
    TModalDialog::showEvent(event);
    cxedtBRSS->setFocus();
}

bool TfrmYF_BYDCZ_MX::FormKeyDown(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Down && focus == cxedtBRSS) {
        if (HasRows())
            cxGridZYBR->setFocus();
        return true;
    }
    if (enter && (focus == cxedtBRSS || focus == cxGridZYBR)) {
        ChooseCurrent();
        return true;
    }
    return TModalDialog::FormKeyDown(event);
}
