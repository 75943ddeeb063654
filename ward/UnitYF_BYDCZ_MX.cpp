/*
 * Lets the user pick one inpatient who has doses from this pharmacy in a given date range.
 * ChoosePatient copies the range and the hospital filter into a dialog, has Prepare fill the ward
 * tree and set the category, and returns the Answer held by the dialog. A change of ward, category
 * or search option ends in RefreshPatientList, which builds its statement anew from the current
 * state. The flag filling_ holds that query back while the tree and the combo are being set up.
 */
#include "UnitYF_BYDCZ_MX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "TreeView.h"
#include "UnitYF_BYDCZ.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uGridExport.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uSheetRemake.h"
#include "uWardWidgets.h"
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

TfrmYF_BYDCZ_MX::TfrmYF_BYDCZ_MX(QWidget* parent)
    : TInpatientChooser(parent)
{
    setObjectName(u"frmYF_BYDCZ_MX"_s);
    setWindowTitle(u"已摆药住院病人选择"_s);
    resize(1000, 600);
    cxTreeViewBQ = new TTreeView(this, u"cxTreeViewBQ"_s);
    cxdeKSRQ = Named<QDateEdit>(u"cxdeKSRQ"_s, this);
    cxdeJSRQ = Named<QDateEdit>(u"cxdeJSRQ"_s, this);
    // The range is fixed by the caller, so the pickers stay hidden; the statements bind FromDate
    // and ToDate instead.
    cxdeKSRQ->hide();
    cxdeJSRQ->hide();
    cxcbbBRZYLB = Named<QComboBox>(u"cxcbbBRZYLB"_s, this);
    // The last category of the common chooser is not offered here.
    cxcbbBRZYLB->addItems(InpatientCategoryNames().mid(0, 13));
    cxedtBRSS = NamedEdit(this, u"cxedtBRSS"_s);
    cxRbXM0000 = NamedRadio(this, u"cxRbXM0000"_s, u"姓名(拼音码)"_s);
    cxRbZYH000 = NamedRadio(this, u"cxRbZYH000"_s, u"住院号"_s);
    cxRbZYH000->setChecked(true);
    cxRbRYCWH0 = NamedRadio(this, u"cxRbRYCWH0"_s, u"床位号"_s);
    MakeToolButtons();

    qryZYBR = NamedQuery(this, u"qryZYBR"_s);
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
    AddCaptioned(search, this, {{u"类别"_s, cxcbbBRZYLB}, {u"病人搜索"_s, cxedtBRSS}});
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

    // Filling the tree also changes its current item, so filling_ keeps those changes from
    // starting a query each.
    connect(cxTreeViewBQ, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            RunGuarded([this] { RefreshPatientList(); });
    });
    connect(cxcbbBRZYLB, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { CategoryChanged(); }); });
    ConnectChooser({cxRbXM0000, cxRbZYH000, cxRbRYCWH0}, [this] { RefreshPatientList(); });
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
    // Must follow the assignments above, since Prepare already runs the first queries with these
    // dates and this filter.
    dialog.Prepare(category);
    if (dialog.ShowModal() != ModalResult::Ok)
        return -1;
    return dialog.Answer;
}

// Fills the tree and the category quietly, then calls CategoryChanged once, so opening the dialog
// costs a single patient query.
void TfrmYF_BYDCZ_MX::Prepare(int category)
{
    filling_ = true;
    BuildWardTree();
    {
        // Without the blocker the index change would run CategoryChanged here and again at the
        // end.
        const QSignalBlocker quiet(cxcbbBRZYLB);
        // An index outside the combo leaves its first entry chosen.
        if (category >= 0 && category < cxcbbBRZYLB->count())
            cxcbbBRZYLB->setCurrentIndex(category);
    }
    // Category 0 leaves the choice to the user; with another value the combo is locked.
    cxcbbBRZYLB->setEnabled(category == 0);
    filling_ = false;
    CategoryChanged();
}

void TfrmYF_BYDCZ_MX::BuildWardTree()
{
    TRemakeFilter filter;
    filter.PharmacyNo = CurDeptNo;
    filter.From = FromDate;
    filter.To = ToDate;
    // RefreshPatientList reads the same parameter for its cxbz00 condition; keep the two in step,
    // or the wards and the patients shown will disagree.
    filter.ShowReturns = GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) == u"1"_s;
    TfrmYF_BYDCZ::FillWardTree(cxTreeViewBQ, filter);
}

void TfrmYF_BYDCZ_MX::CategoryChanged()
{
    const int c = cxcbbBRZYLB->currentIndex();
    // The two discharge columns show only for categories 3 and 8, the status column only for
    // category 0.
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
    // A missing node or the root leaves ward false, and the patients of the whole pharmacy are
    // listed.
    const auto* info = node ? node->DataAs<TfrmYF_BYDCZ::TNodeBYDHInfo>() : nullptr;
    const bool ward = info && info->Level == u"2"_s;
    QVariantMap params {{u"YFBMBH"_s, CurDeptNo}, {u"KSRQ00"_s, FromDate}, {u"JSRQ00"_s, ToDate}};
    // The EXISTS on M stays open here. The conditions added below rely on that, and the two
    // closing brackets after the QRRQ00 range end both subqueries.
    Sql sql = u" SELECT * FROM VW_ZY_BRXXB0_PUB a where a.BRZT00 >= '1' and a.BRZT00 <= '3' "
              " AND EXISTS ( SELECT M.ZYID00 FROM YF_YZYPSQ M WHERE M.ZYID00=a.ZYID00 AND M.QLZT00 in "
              "('2','4','5','6') AND M.THBZ00='0' AND M.YFBMBH = :YFBMBH "_sql;
    // The ward may match either column; its number is bound under two names, one for each place.
    if (ward) {
        sql += u" AND (m.BQBMBH = :BQBMBH or m.SSKS00 = :BQBMBH2) "_sql;
        params[u"BQBMBH"_s] = info->BMBH00.toLongLong();
        params[u"BQBMBH2"_s] = info->BMBH00.toLongLong();
    }
    if (GetSysParam(u"YF_BYDCZSFXSTYD"_s, u"0"_s) != u"1"_s)
        sql += u" AND M.cxbz00<>'-' "_sql;
    sql += u" AND EXISTS ( SELECT N.ckdh00 FROM YF_YPCKD0 N where N.ckdh00=M.ckdh00 "_sql;
    if (ward) {
        sql += u" AND N.CKBMBH = :CKBMBH "_sql;
        params[u"CKBMBH"_s] = info->BMBH00.toLongLong();
    }
    sql += u" AND N.QRRQ00 >= :KSRQ00 and N.QRRQ00 <= :JSRQ00 ) )"_sql;
    // Comes after the closing brackets, so what it adds applies to the patient row a and not to
    // the subqueries.
    AppendSearch(sql, params, nullptr);
    if (GetSysParam(u"XT_SFQYBRAFYFKCZMS"_s, u"0"_s) == u"1"_s) {
        sql += u" and a.BQYYID = :BQYYID "_sql;
        // Filter "0" and the department's own hospital both give CurDeptHospitalId. With own
        // hospital "2", filter "0" binds "2" and filter "5" binds "5".
        params[u"BQYYID"_s]
            = HospitalFilter == u"0"_s || HospitalFilter == CurDeptHospitalId ? CurDeptHospitalId : HospitalFilter;
    }
    // The row limit comes after the ordering: the first patients by ward and bed are kept.
    sql += u" order by DQBQ00,PXCWH0,ZYH000 limit :RTNRUM"_sql;
    params[u"RTNRUM"_s] = LookupRowLimit;
    // A filter set on the previous list must not carry over to the new rows.
    ClearDataSetFilter(qryZYBR);
    OpenQuerySQL(qryZYBR, sql, params);
}

bool TfrmYF_BYDCZ_MX::FormKeyDown(QKeyEvent* event)
{
    // The dialog's own key handling gets only the keys that the chooser did not take.
    return ChooserKeyDown(event, nullptr) || TModalDialog::FormKeyDown(event);
}
