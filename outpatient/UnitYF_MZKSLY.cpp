/*
 * Hands out the drugs of waiting prescriptions to whole outpatient departments. The data runs down
 * a chain: the refresh fills the department list, its current row decides the ordinary and
 * narcotic summaries, and the current narcotic drug decides the patient list. Moving in a list
 * reopens what lies below it. The date range, when ticked, goes into each of these queries and
 * into the collection itself. Collecting works on the kind of the open tab and ends with a refresh
 * from the top.
 */
#include "UnitYF_MZKSLY.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "UnitYF_MZKSLYMX.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uDeptCollection.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTFrmYF_MZKSLY = RegisterForm<TFrmYF_MZKSLY>();

// Builds a grid whose footer sums the fields named in sums. The first column's footer is set after
// the loop and always becomes the label 合计, so naming the first field in sums has no effect.
TcxGridDBTableView* View(QWidget* parent, const QString& name, Query* data,
    const QList<std::tuple<QString, QString, int>>& columns, const QStringList& sums)
{
    auto* view = new TcxGridDBTableView(parent, name);
    view->SetDataSet(data);
    view->SetFooterVisible(true);
    for (const auto& [field, caption, width] : columns) {
        TGridColumn* column = view->AddColumn(name + field, field, caption, width);
        if (sums.contains(field)) {
            column->FooterKind = TFooterKind::Sum;
            column->FooterFormat = u"0.00"_s;
        }
    }
    view->Column(0)->FooterKind = TFooterKind::Text;
    view->Column(0)->FooterText = u"合计"_s;
    return view;
}

// Shared by both summary grids. The field names have to match the aliases in OpenDrugSummaries,
// where CFDW00 becomes YPDW00 and LSDJ00 becomes YPDJ00.
const QList<std::tuple<QString, QString, int>> kDrugColumns {{u"YPMC00"_s, u"药品名称"_s, 180},
    {u"YPGG00"_s, u"规格"_s, 100}, {u"YPDJ00"_s, u"单价"_s, 70}, {u"YPSL00"_s, u"数量"_s, 70},
    {u"YPDW00"_s, u"单位"_s, 50}, {u"YPJE00"_s, u"金额"_s, 80}};

} // namespace

TFrmYF_MZKSLY::TFrmYF_MZKSLY(QWidget* parent)
    : TBaseDLLForm(parent, u"门诊科室领药"_s, {1000, 600})
{
    btnFY = Named<QPushButton>(u"btnFY"_s, u" 发　药 "_s, pnlBaseFormContainer);
    btnSX = Named<QPushButton>(u"btnSX"_s, u" 刷　新 "_s, pnlBaseFormContainer);
    btnMX = Named<QPushButton>(u"btnMX"_s, u" 明　细 "_s, pnlBaseFormContainer);
    btnTC = Named<QPushButton>(u"btnTC"_s, u" 退　出 "_s, pnlBaseFormContainer);
    CheckBoxSRRQ = Named<QCheckBox>(u"CheckBoxSRRQ"_s, u"输入日期"_s, pnlBaseFormContainer);
    CheckBoxSRRQ->setChecked(true);
    CxDateStartDate = Named<QDateEdit>(u"CxDateStartDate"_s, QDate::currentDate(), pnlBaseFormContainer);
    CxDateEndDate = Named<QDateEdit>(u"CxDateEndDate"_s, QDate::currentDate(), pnlBaseFormContainer);
    QHBoxLayout* toolbar = ToolRow(
        pnlBaseFormContainer, {btnFY, btnSX, btnMX, btnTC, CheckBoxSRRQ, CxDateStartDate, u"~"_s, CxDateEndDate});

    qryLYBM = NewQuery(this, u"qryLYBM"_s);
    qryPTYP = NewQuery(this, u"qryPTYP"_s);
    qryMZYP = NewQuery(this, u"qryMZYP"_s);
    qryMZYPMX = NewQuery(this, u"qryMZYPMX"_s);

    cxGridLYBM = new TcxGridDBTableView(pnlBaseFormContainer, u"cxGridLYBM"_s);
    cxGridLYBM->SetDataSet(qryLYBM);
    cxGridLYBM->SetFooterVisible(true);
    cxGridLYBM->AddColumn(u"cxGridLYBMBMMC00"_s, u"BMMC00"_s, u"部门名称"_s, 140)->FooterKind = TFooterKind::Count;

    cxpgcntrlYPHZ = Named<QTabWidget>(u"cxpgcntrlYPHZ"_s, pnlBaseFormContainer);
    cxtbshtPTYP = Named<QWidget>(u"cxtbshtPTYP"_s, cxpgcntrlYPHZ);
    cxtbshtMZYP = Named<QWidget>(u"cxtbshtMZYP"_s, cxpgcntrlYPHZ);
    cxGridPTYP = View(cxtbshtPTYP, u"cxGridPTYP"_s, qryPTYP, kDrugColumns, {u"YPSL00"_s, u"YPJE00"_s});
    cxGridPTYP->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    cxGridMZYP = View(cxtbshtMZYP, u"cxGridMZYP"_s, qryMZYP, kDrugColumns, {u"YPSL00"_s, u"YPJE00"_s});
    cxGridMZYP->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    cxGridMZYPMX = View(cxtbshtMZYP, u"cxGridMZYPMX"_s, qryMZYPMX,
        {{u"BRXM00"_s, u"病人姓名"_s, 70}, {u"YPDJL0"_s, u"单剂量"_s, 60}, {u"YPPC00"_s, u"频次"_s, 50},
            {u"YPYF00"_s, u"药品用法"_s, 90}, {u"YPSL00"_s, u"数量"_s, 60}, {u"YPDW00"_s, u"单位"_s, 40},
            {u"YPDJ00"_s, u"零售单价"_s, 70}, {u"YPJE00"_s, u"金额"_s, 70}},
        {u"YPSL00"_s, u"YPJE00"_s});
    (new QVBoxLayout(cxtbshtPTYP))->addWidget(cxGridPTYP);
    auto* narcotic = new QSplitter(Qt::Vertical, cxtbshtMZYP);
    narcotic->addWidget(cxGridMZYP);
    narcotic->addWidget(cxGridMZYPMX);
    (new QVBoxLayout(cxtbshtMZYP))->addWidget(narcotic);
    cxpgcntrlYPHZ->addTab(cxtbshtPTYP, u"普通药品"_s);
    cxpgcntrlYPHZ->addTab(cxtbshtMZYP, u"麻醉药品"_s);

    LayOutListBeside(pnlBaseFormContainer, {toolbar}, cxGridLYBM, cxpgcntrlYPHZ);

    connect(btnFY, &QPushButton::clicked, this, Guarded([this] { btnFYClick(); }));
    connect(btnSX, &QPushButton::clicked, this, Guarded([this] { btnSXClick(); }));
    connect(btnMX, &QPushButton::clicked, this, Guarded([this] { btnMXClick(); }));
    connect(btnTC, &QPushButton::clicked, this, [this] { CloseForm(); });
    // An unticked box greys out both dates, as DateCondition then ignores them.
    connect(CheckBoxSRRQ, &QCheckBox::toggled, this, [this](bool on) {
        CxDateStartDate->setEnabled(on);
        CxDateEndDate->setEnabled(on);
    });
    // These two links keep the lower lists in step with the current row; without them they would
    // still show the department or drug chosen before.
    FollowListRows(this, qryLYBM, [this] { OpenDrugSummaries(); });
    FollowListRows(this, qryMZYP, [this] { OpenNarcoticPatients(); });
}

void TFrmYF_MZKSLY::FormShow()
{
    bool ok = false;
    const int days = GetSysParam(u"YF_MZCFBLTS"_s, u"1"_s).trimmed().toInt(&ok);
    CxDateEndDate->setDate(QDate::currentDate());
    // The range starts the set number of days back and includes today: with 3 on the 10th it runs
    // from the 7th to the 10th, four days. A setting that is no number counts as 1.
    CxDateStartDate->setDate(QDate::currentDate().addDays(ok ? -days : -1));
    cxpgcntrlYPHZ->setCurrentWidget(cxtbshtPTYP);
}

void TFrmYF_MZKSLY::DateRange(QString& from, QString& to) const
{
    // Dates entered the wrong way round are swapped, since a between with the larger bound first
    // finds nothing. The yyyyMMdd text sorts in date order, so comparing it as text works.
    QDate first = CxDateStartDate->date(), last = CxDateEndDate->date();
    if (last < first)
        std::swap(first, last);
    from = first.toString(u"yyyyMMdd"_s);
    to = last.toString(u"yyyyMMdd"_s);
}

Sql TFrmYF_MZKSLY::DateCondition(QVariantMap& params, const Sql& column) const
{
    // Condition and parameters go together: unticked, the text is empty and params stays
    // untouched. The caller passes the column because the queries name the view differently, as V,
    // as A or not at all.
    if (!CheckBoxSRRQ->isChecked())
        return {};
    QString from, to;
    DateRange(from, to);
    params.insert(u"QSRQ00"_s, from);
    params.insert(u"SSRQ00"_s, to);
    return u" and "_sql + column + u" between :QSRQ00 and :SSRQ00 "_sql;
}

QString TFrmYF_MZKSLY::DeptNo() const
{
    // Empty when there is no current department; callers have to allow for that.
    return qryLYBM->Active() && !qryLYBM->IsEmpty() ? qryLYBM->FieldByName(u"BMBH00"_s).AsString() : QString();
}

void TFrmYF_MZKSLY::btnSXClick()
{
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}};
    const Sql dates = DateCondition(params, u"V.SRRQ00"_sql);
    ReopenQuery(qryLYBM,
        u"select distinct BMBH00,BMMC00 from BM_BMBM00 B,VW_YF_MZKSLY V "
        " where B.BMBH00=V.KDKS00 and YFBMBH=:YFBMBH and V.CFZT00='1' "_sql
            + dates + u" order by BMBH00"_sql,
        params);
    // Called directly as well, so that an empty department list also empties the drug grids.
    OpenDrugSummaries();
}

void TFrmYF_MZKSLY::OpenDrugSummaries()
{
    // Without a department the number -1 is bound, so the queries still run and clear the grids
    // instead of keeping old rows.
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KDKS00"_s, DeptNo().isEmpty() ? u"-1"_s : DeptNo()}};
    const Sql dates = DateCondition(params, u"A.SRRQ00"_sql);
    // Each line is rounded before the sum: two lines of 0.5 at 0.33 give 0.17 each and 0.34
    // together, where rounding the total would give 0.33. The amounts so agree with those in the
    // patient list, which rounds by line as well.
    const Sql head = u"select YPNM00,ZHL000,KDKS00,YPMC00,YPGG00,CFDW00 YPDW00,LSDJ00 YPDJ00,sum(YPZSL0) as YPSL00, "
                     "sum(round(YPZSL0*LSDJ00,2)) YPJE00,0 JCSL00 "
                     "from VW_YF_MZKSLY A where FYRQ00='20991231' and CFZT00='1' "_sql;
    // The price is part of the grouping, so one drug at two prices makes two rows.
    const Sql tail = u" and YFBMBH=:YFBMBH and KDKS00=:KDKS00"_sql + dates
        + u" group by KDKS00,YPNM00,ZHL000,YPMC00,YPGG00,CFDW00,LSDJ00 order by YPNM00"_sql;
    // Both summaries share one text and one set of parameters and differ only in CFXZ00, so a
    // prescription falls into one of them and never both.
    ReopenQuery(qryPTYP, head + u"and CFXZ00='0' "_sql + tail, params);
    ReopenQuery(qryMZYP, head + u"and CFXZ00<>'0' "_sql + tail, params);
    OpenNarcoticPatients();
}

void TFrmYF_MZKSLY::OpenNarcoticPatients()
{
    // With no narcotic row both keys become 0, which empties the patient list in the same way. The
    // list goes by department and drug only, so two summary rows differing just in price lead to
    // the same patients.
    const bool any = qryMZYP->Active() && !qryMZYP->IsEmpty();
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo},
        {u"KDKS00"_s, any ? qryMZYP->FieldByName(u"KDKS00"_s).AsString() : u"0"_s},
        {u"YPNM00"_s, any ? qryMZYP->FieldByName(u"YPNM00"_s).AsString() : u"0"_s}};
    const Sql dates = DateCondition(params, u"SRRQ00"_sql);
    ReopenQuery(qryMZYPMX,
        u" select BRXM00,DJL000 as YPDJL0,PCMC00 as YPPC00,YPYF00,YPZSL0 YPSL00,CFDW00 YPDW00,LSDJ00 YPDJ00,"
        "round(YPZSL0*LSDJ00,2) YPJE00 "
        " from VW_YF_MZKSLY "
        " where YFBMBH=:YFBMBH and KDKS00=:KDKS00 and YPNM00=:YPNM00 and CFZT00='1' and CFXZ00<>'0' "_sql
            + dates + u" order by CFLSH0"_sql,
        params);
}

void TFrmYF_MZKSLY::btnFYClick()
{
    // The open tab alone decides which kind is collected; the other kind stays waiting. An empty
    // summary ends here, before anyone is asked to identify themselves.
    const bool narcotic = cxpgcntrlYPHZ->currentWidget() == cxtbshtMZYP;
    Query* drugs = narcotic ? qryMZYP : qryPTYP;
    if (!drugs->Active() || drugs->IsEmpty()) {
        ShowTip(u"请选择药品类别!"_s);
        return;
    }
    const QString dept = DeptNo();
    // Stays -1 when the setting asks for no identity check. With the check on, a failed one
    // returns before anything is written.
    int collector = -1;
    QString collectorName;
    if (GetSysParam(u"YF_MZCFSFZQR"_s, u"N"_s) == u"Y"_s
        && !VerifyStaffIdentity(u"身份验证"_s, u"领药人"_s, dept, collector, collectorName))
        return;

    TOutpatientCollection collection;
    collection.DeptNo = dept;
    collection.Narcotic = narcotic;
    collection.Collector = collector;
    // From and To stay unset when the date is not ticked, the same rule the lists follow, so the
    // collection covers the range on screen.
    if (CheckBoxSRRQ->isChecked())
        DateRange(collection.From, collection.To);
    TCollectionDone done;
    try {
        done = CollectOutpatientPrescriptions(collection);
    } catch (const std::exception& e) {
        // A failure ends here, without a success message, slip or refresh.
        RollBackCollection(u"错误:"_s, e);
        return;
    }
    const QString& collectionNo = done.Number;
    const int collected = done.Collected;
    if (collected == 0) {
        ShowTip(u"没有需要领药的处方!"_s);
    } else {
        ShowTip(u"发药成功!"_s);
        // The collection is already complete at this point, so declining the slip undoes nothing.
        if (ConfirmYesNo(u"是否打印领药单?"_s, 3))
            RunGuarded([&] { PrintDeptCollectionSlipReport(PrintMode, collectionNo); });
    }
    // Runs even when nothing was collected, since the lists on screen were then out of date.
    btnSXClick();
}

void TFrmYF_MZKSLY::btnMXClick()
{
    if (!qryLYBM->Active() || qryLYBM->IsEmpty())
        return;
    auto* detail = CreateForm<TFrmYF_MZKSLYMX>();
    // The new parent owns the detail window and deletes it along with itself, while Qt::Window
    // keeps it a window of its own. setParent also hides a widget, so show() has to come later.
    detail->setParent(window(), Qt::Window);
    detail->DeptNo = DeptNo();
    detail->Mode = u"*"_s;
    detail->setWindowTitle(u"门诊科室领药明细--"_s + qryLYBM->FieldByName(u"BMMC00"_s).AsString());
    if (CheckBoxSRRQ->isChecked())
        DateRange(detail->DateFrom, detail->DateTo);
    // Department, mode and dates are set before this refresh, because it loads the detail from
    // them.
    detail->btnRefreshClick();
    detail->show();
}
