/*
 * Shows one department's prescriptions, inpatient and outpatient on a tab each, with the lines of
 * the selected one, and prints or collects them. Whoever opens the form sets DeptNo,
 * CollectionFilter and, if wanted, both dates, then calls BtnRefreshClick, which reads both lists
 * whichever tab is shown. A change of row in a list opens its lines through OpenLines. The shown
 * tab decides which list the number filter, the printing and the collection work on. A
 * CollectionFilter of "*" means charged prescriptions still waiting; any other value is the number
 * of one collection.
 */
#include "UnitYF_KSCFMX.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uDeptCollection.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_KSCFMX = RegisterForm<TfrmYF_KSCFMX>();

TDBGridEh* Grid(
    QWidget* parent, const QString& name, Query* data, const QList<std::tuple<QString, QString, int>>& columns)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(data);
    grid->SetStripes(true, StripeOddColor, StripeEvenColor);
    grid->SetFooterVisible(true);
    for (const auto& [field, caption, width] : columns)
        grid->AddColumn(name + field, field, caption, width);
    return grid;
}

// Serves both tabs. DJL000, YYTS00, YYFF00 and C_YPJE are names that OpenLines gives to computed
// columns, so a change here needs the same change in its SELECT.
TDBGridEh* LineGrid(QWidget* parent, const QString& name, Query* lines)
{
    TDBGridEh* grid = Grid(parent, name, lines,
        {{u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90}, {u"DJL000"_s, u"单剂量"_s, 60},
            {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50}, {u"YYFF00"_s, u"用药方法"_s, 100},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 70},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40}});
    grid->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    grid->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    grid->ColumnByField(u"C_YPJE"_s)->DisplayFormat = u"0.00"_s;
    grid->ColumnByField(u"C_YPJE"_s)->FooterKind = TFooterKind::Sum;
    grid->ColumnByField(u"C_YPJE"_s)->FooterFormat = u"0.00"_s;
    return grid;
}

// The state and kind columns read as their names.
void ShowCodes(TDBGridEh* grid)
{
    // Returns an invalid QVariant wherever it has no text of its own to give. The handler is
    // stored in the grid it captures, so the pointer lasts as long as the handler.
    grid->OnGetContentStyle = [grid](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole || !grid->DataSet() || column < 0 || column >= grid->ColumnCount())
            return {};
        const QString field = grid->Column(column)->FieldName();
        const int index = grid->DataSet()->FieldIndex(field);
        if (index < 0)
            return {};
        // Trimmed so that a code padded with blanks still matches the tables below.
        const QString code = grid->DataSet()->AsStringAt(record, index).trimmed();
        if (field == u"CFZT00"_s) {
            static const QHash<QString, QString> states {{u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s},
                {u"4"_s, u"未审核"_s}, {u"2"_s, u"已发药"_s}, {u"3"_s, u"已作废"_s}};
            // An unlisted state shows its own code: "2" reads 已发药, while "7" stays "7".
            return states.value(code, code);
        }
        if (field == u"CFXZ00"_s) {
            static const QHash<QString, QString> kinds {{u"0"_s, u"普通"_s}, {u"1"_s, u"麻醉"_s}};
            // An unlisted kind shows as blank, unlike an unlisted state.
            return kinds.value(code, QString());
        }
        return {};
    };
}

QChar FirstCharacter(const QString& text)
{
    // front() must not be called on an empty text, so '0' takes its place; "12" gives '1'.
    return text.isEmpty() ? u'0' : text.front();
}

} // namespace

TfrmYF_KSCFMX::TfrmYF_KSCFMX(QWidget* parent)
    : TBaseDLLForm(parent, u"科室处方明细"_s, {1000, 600})
{
    TBtnReadCard = MakeTextButton(pnlBaseFormContainer, u"TBtnReadCard"_s, u"查找(&L)"_s);
    BtnRefresh = MakeTextButton(pnlBaseFormContainer, u"BtnRefresh"_s, u"刷新(&R)"_s);
    TBtnPrint = MakeToolButton(pnlBaseFormContainer, u"TBtnPrint"_s, TToolButtonKind::Print);
    TbtnFY = MakeTextButton(pnlBaseFormContainer, u"TbtnFY"_s, u"发药"_s);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    QHBoxLayout* toolbar = ToolRow(pnlBaseFormContainer, {TBtnReadCard, BtnRefresh, TBtnPrint, TbtnFY, TBtnExit});

    Panel1 = Named<QWidget>(u"Panel1"_s, pnlBaseFormContainer);
    EditZYGHH = Named<QLineEdit>(u"EditZYGHH"_s, Panel1);
    ExpComCFXZ = new TExpandComboBox(Panel1, u"ExpComCFXZ"_s);
    ExpComCFXZ->addItems({u"全部"_s, u"普通"_s, u"特殊"_s});
    // These values are positions in the choice and not the codes stored in CFXZ00: "1" (普通) leads
    // to CFXZ00='0' in BtnRefreshClick, "2" to every other kind.
    ExpComCFXZ->SetValues({u"0"_s, u"1"_s, u"2"_s});
    auto* panel = new QHBoxLayout(Panel1);
    panel->addWidget(new QLabel(u"住院(挂号)号"_s, Panel1));
    panel->addWidget(EditZYGHH);
    panel->addWidget(new QLabel(u"处方性质"_s, Panel1));
    panel->addWidget(ExpComCFXZ);
    panel->addStretch();

    qryZYCF = NewQuery(this, u"qryZYCF"_s);
    qryZYCFMX = NewQuery(this, u"qryZYCFMX"_s);
    qryMZCF = NewQuery(this, u"qryMZCF"_s);
    qryMZCFMX = NewQuery(this, u"qryMZCFMX"_s);

    PageControl1 = Named<QTabWidget>(u"PageControl1"_s, pnlBaseFormContainer);
    TAB_ZYCF = Named<QWidget>(u"TAB_ZYCF"_s, PageControl1);
    TAB_MZCF = Named<QWidget>(u"TAB_MZCF"_s, PageControl1);
    DBGridEh2 = Grid(TAB_ZYCF, u"DBGridEh2"_s, qryZYCF,
        {{u"CFLSH0"_s, u"处方号"_s, 100}, {u"ZYH000"_s, u"住院号"_s, 80}, {u"CH0000"_s, u"床号"_s, 50},
            {u"BRXM00"_s, u"姓名"_s, 60}, {u"XB0000"_s, u"性别"_s, 40}, {u"CSRQ00"_s, u"年龄"_s, 50},
            {u"YSXM00"_s, u"医生"_s, 60}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"BZ0000"_s, u"备注"_s, 100},
            {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"金额"_s, 70},
            {u"CFZT00"_s, u"处方状态"_s, 60}, {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"LRY000"_s, u"录入员"_s, 60},
            {u"CFXZ00"_s, u"性质"_s, 50}});
    DBGridEh1 = LineGrid(TAB_ZYCF, u"DBGridEh1"_s, qryZYCFMX);
    DBGridEh3 = Grid(TAB_MZCF, u"DBGridEh3"_s, qryMZCF,
        {{u"CFLSH0"_s, u"处方号"_s, 100}, {u"GHH000"_s, u"挂号号"_s, 100}, {u"BRXM00"_s, u"姓名"_s, 60},
            {u"XB0000"_s, u"性别"_s, 40}, {u"CSRQ00"_s, u"年龄"_s, 50}, {u"YSXM00"_s, u"医生"_s, 60},
            {u"GHKS00"_s, u"挂号科室"_s, 80}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"SRRQ00"_s, u"开方日期"_s, 80},
            {u"JZRQ00"_s, u"记账日期"_s, 80}, {u"CFZJE0"_s, u"金额"_s, 70}, {u"CFZT00"_s, u"状态"_s, 60},
            {u"LRY000"_s, u"录入员"_s, 60}, {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"BZ0000"_s, u"备注"_s, 100},
            {u"CFXZ00"_s, u"性质"_s, 50}});
    DBGridEh4 = LineGrid(TAB_MZCF, u"DBGridEh4"_s, qryMZCFMX);
    for (TDBGridEh* list : {DBGridEh2, DBGridEh3}) {
        list->ColumnByField(u"CFZJE0"_s)->DisplayFormat = u"0.00"_s;
        list->ColumnByField(u"CFZJE0"_s)->FooterKind = TFooterKind::Sum;
        list->ColumnByField(u"CFZJE0"_s)->FooterFormat = u"0.00"_s;
        list->SetTitleSort(TTitleSort::Markers);
        ShowCodes(list);
        // A click on a title only changes the sort markers; the rows are put in order when this
        // handler applies them to the query.
        connect(list, &TDataGrid::SortMarkingChanged, this, Guarded([list] { ApplyGridSortToQuery(list); }));
    }
    for (auto [tab, list, lines] :
        {std::tuple {TAB_ZYCF, DBGridEh2, DBGridEh1}, std::tuple {TAB_MZCF, DBGridEh3, DBGridEh4}}) {
        auto* split = new QSplitter(Qt::Vertical, tab);
        split->addWidget(list);
        split->addWidget(lines);
        (new QVBoxLayout(tab))->addWidget(split);
    }
    PageControl1->addTab(TAB_ZYCF, u"住院处方(&1)"_s);
    PageControl1->addTab(TAB_MZCF, u"门诊处方(&2)"_s);
    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    // The tabs were added before currentChanged is connected, so the grid of the first tab has to
    // be set by hand; later changes of tab are followed below.
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    StackRows(pnlBaseFormContainer, {toolbar, Panel1}, PageControl1);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TbtnFY, &QToolButton::clicked, this, Guarded([this] { TbtnFYClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(EditZYGHH, &QLineEdit::returnPressed, this, Guarded([this] { BtnRefreshClick(); }));
    connect(ExpComCFXZ, &QComboBox::activated, this, Guarded([this] { BtnRefreshClick(); }));
    connect(PageControl1, &QTabWidget::currentChanged, this,
        [this] { DbGridEhFilter1->SetDbGridEh(OutpatientShown() ? DBGridEh3 : DBGridEh2); });
    // Each list passes its own line table; the names must be among those that OpenLines accepts.
    FollowListRows(this, qryZYCF, [this] { OpenLines(qryZYCF, qryZYCFMX, u"YF_ZYCFMX"_s); });
    FollowListRows(this, qryMZCF, [this] { OpenLines(qryMZCF, qryMZCFMX, u"YF_MZCFMX"_s); });
}

void TfrmYF_KSCFMX::FormShow()
{
    // One parameter governs both collecting from this form and its filter panel. BtnRefreshClick
    // ignores the panel's fields while it is hidden, so nothing left in them narrows the lists.
    const bool dispensing = GetSysParam(u"YF_KSCFLYMXFY"_s, u"N"_s) == u"Y"_s;
    TbtnFY->setVisible(dispensing);
    Panel1->setVisible(dispensing);
    ExpComCFXZ->SetItemIndex(0);
}

void TfrmYF_KSCFMX::FormClose(TCloseAction& action)
{
    // The lines close before the list whose current row they follow.
    for (Query* q : {qryZYCFMX, qryZYCF, qryMZCFMX, qryMZCF})
        q->Close();
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_KSCFMX::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    // Only Alt combinations are handled here: Alt+4 goes to the inpatient lines and Alt+5 to the
    // inpatient list. Setting key to 0 marks the key as used.
    if (!(shift & Qt::AltModifier))
        return;
    if (key == Qt::Key_4) {
        DBGridEh1->setFocus();
        key = 0;
    } else if (key == Qt::Key_5) {
        DBGridEh2->setFocus();
        key = 0;
    }
}

bool TfrmYF_KSCFMX::OutpatientShown() const
{
    return PageControl1->currentWidget() == TAB_MZCF;
}

void TfrmYF_KSCFMX::BtnRefreshClick()
{
    DeptName = QueryFirstValueByParam(u"SELECT BMMC00 FROM BM_BMBM00 WHERE BMBH00=:BMBH00"_sql, u"BMBH00"_s, DeptNo);
    // isHidden() reports the panel's own state as FormShow set it; isVisible() would also be false
    // while a window around it is not shown, and the filters would then be dropped.
    const QString number = !Panel1->isHidden() ? EditZYGHH->text().trimmed() : QString();
    // Both lists name the kind the same way: "普通" ordinary only, "特殊" every other kind.
    const QString kind = !Panel1->isHidden() ? ExpComCFXZ->CurrentValue() : u"0"_s;
    const Sql kindCondition = kind == u"1"_s ? u" AND C.CFXZ00='0'"_sql
        : kind == u"2"_s                     ? u" AND C.CFXZ00<>'0'"_sql
                                             : Sql();
    // These values are common to both lists. Each list later takes its own copy, because GHH000 is
    // bound in one statement only and ZYH000 in the other.
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"LYKS00"_s, DeptNo}};
    Sql common;
    if (CollectionFilter == u"*"_s) {
        // Waiting prescriptions are found by their charged state; those of a finished collection
        // by its number alone, whatever their state is by now.
        common += u" AND C.CFZT00='1'"_sql;
    } else {
        common += u" AND C.LYDH00=:LYDH00"_sql;
        params.insert(u"LYDH00"_s, CollectionFilter);
    }
    // DateFrom alone decides whether dates count, so the two must be set together.
    if (!DateFrom.isEmpty()) {
        common += u" AND C.SRRQ00 BETWEEN :QSRQ00 AND :SSRQ00"_sql;
        params.insert(u"QSRQ00"_s, DateFrom);
        params.insert(u"SSRQ00"_s, DateTo);
    }
    common += kindCondition;

    QVariantMap outpatientParams = params;
    // COALESCE takes the collecting department when one is recorded and otherwise the department
    // of registration; the inpatient list falls back on DQKS00 instead. The left joins keep
    // prescriptions whose department or clerk has no matching row.
    Sql outpatient
        = u"SELECT C.CFLSH0,C.GHH000,C.BRXM00,C.XB0000,SF_BQ_CSRQTONL(C.CSRQ00) CSRQ00,C.YSXM00,"
          "M.BMMC00 GHKS00,C.ZYTS00,C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.DJH000,"
          "G.ZWXM00 LRY000,C.ZYDJS0,C.BCCFH0||TRIM(C.BZ0000)::VARCHAR2 BZ0000,C.CFXZ00,C.SFKSLY,C.LYKS00,C.LYDH00"
          " FROM YF_MZCF00 C LEFT JOIN BM_BMBM00 M ON C.GHKS00=M.BMBH00"
          " LEFT JOIN BM_YGBM00 G ON C.CZY000=G.YGBH00"
          " WHERE C.YFBMBH=:YFBMBH AND C.SFKSLY='Y' AND COALESCE(C.LYKS00,C.GHKS00)=:LYKS00"_sql
        + common;
    // A waiting prescription must still have a line marked 'Z', the mark OpenLines also asks for.
    // A finished collection is listed without this test.
    if (CollectionFilter == u"*"_s)
        outpatient += u" AND EXISTS(SELECT 1 FROM YF_MZCFMX WHERE CFLSH0=C.CFLSH0 AND CXBZ00='Z')"_sql;
    // The number narrows only the list on the shown tab, as it is a registration number there and
    // an inpatient number on the other; the hidden list is read without it.
    if (OutpatientShown() && !number.isEmpty()) {
        outpatient += u" AND C.GHH000=:GHH000"_sql;
        outpatientParams.insert(u"GHH000"_s, number);
    }
    ReopenQuery(qryMZCF, outpatient + u"\n ORDER BY C.CFLSH0"_sql, outpatientParams);

    QVariantMap inpatientParams = params;
    Sql inpatient = u"SELECT C.CFLSH0,C.ZYH000,C.CH0000,C.BRXM00,C.XB0000,SF_BQ_CSRQTONL(C.CSRQ00) CSRQ00,"
                    "C.YSXM00,C.ZYTS00,C.BCCFH0||TRIM(C.BZ0000)::VARCHAR2 BZ0000,C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,"
                    "C.YPDLBH,C.ZYDJS0,C.DJH000,G.ZWXM00 LRY000,C.CFXZ00,C.SFKSLY,C.LYKS00,C.LYDH00"
                    " FROM YF_ZYCF00 C LEFT JOIN BM_YGBM00 G ON C.CZY000=G.YGBH00"
                    " WHERE C.YFBMBH=:YFBMBH AND C.SFKSLY='Y' AND COALESCE(C.LYKS00,C.DQKS00)=:LYKS00"_sql
        + common;
    if (CollectionFilter == u"*"_s)
        inpatient += u" AND EXISTS (SELECT 1 FROM YF_ZYCFMX WHERE CFLSH0=C.CFLSH0 AND CXBZ00='Z')"_sql;
    if (!OutpatientShown() && !number.isEmpty()) {
        inpatient += u" AND C.ZYH000=:ZYH000"_sql;
        inpatientParams.insert(u"ZYH000"_s, number);
    }
    ReopenQuery(qryZYCF, inpatient + u"\n ORDER BY C.CFLSH0"_sql, inpatientParams);
    // Comes last, when both lists hold their new rows, so that a filter picked for the earlier
    // rows does not carry over to them.
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_KSCFMX::OpenLines(Query* list, Query* lines, const QString& table)
{
    // An empty list still runs the query, with an empty number, so that the lines of the row shown
    // before do not stay on screen.
    const QString number = list->Active() && !list->IsEmpty() ? list->FieldByName(u"CFLSH0"_s).AsString() : QString();
    // The cast can write a dose below one without its leading zero, so ".5" with the unit g is
    // completed to "0.5g". The amount is rounded line by line: 3 at 0.3333 is 0.9999 and shows as
    // 1.00. A table name cannot be a bound value, so it is picked from the two names listed.
    ReopenQueryByParam(lines,
        u"SELECT YPMC00,YPGG00,CASE WHEN SUBSTR(CAST(CSL000 AS VARCHAR2(20)),1,1)='.' THEN '0' END::VARCHAR2"
        "||CAST(CSL000 AS VARCHAR2(20))||JLDW00 DJL000,PCMC00,CAST(YYSJ00 AS VARCHAR2(20))||YYSJDW YYTS00,"
        "YFSMMC||YPYFMC||ZJYFMC||XMYFMC YYFF00,YPZSL0,CFDW00,LSDJ00,ROUND(YPZSL0*LSDJ00,2) C_YPJE,ZB0000 FROM "_sql
            + Sql::Identifier(table, {u"YF_MZCFMX"_sql, u"YF_ZYCFMX"_sql})
            + u" WHERE CFLSH0=:CFLSH0 AND SFZBY0='N' AND CXBZ00='Z' ORDER BY CFID00"_sql,
        u"CFLSH0"_s, number);
}

void TfrmYF_KSCFMX::TbtnFYClick()
{
    // Stops only when both lists are empty; the shown one may still be empty while the other has
    // rows.
    if ((!qryZYCF->Active() || qryZYCF->IsEmpty()) && (!qryMZCF->Active() || qryMZCF->IsEmpty()))
        return;
    int collector = -1;
    QString collectorName;
    if (!IdentifyDeptCollector(DeptNo, collector, collectorName))
        return;
    // Settled once, after the collector is known, so that the rows gathered and the kind passed to
    // the collection belong to the same tab.
    const bool outpatient = OutpatientShown();
    Query* list = outpatient ? qryMZCF : qryZYCF;
    // Only the rows listed here are collected.
    QStringList numbers;
    if (list->Active()) {
        // Reading by record number leaves the list's current row where it is, so the lines need
        // not be opened again for each prescription.
        const int field = list->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; r < list->RecordCount(); ++r)
            numbers << list->AsStringAt(r, field);
    }
    QString collectionNo;
    try {
        collectionNo = CollectListedPrescriptions(numbers, outpatient, DeptNo, collector);
    } catch (const std::exception& e) {
        // The collection was rolled back as its block was left; this shows why.
        RollBackCollection({}, e);
        return;
    }
    // Without a collection number there is neither a message nor a slip, but the lists are read
    // again in both cases.
    if (!collectionNo.isEmpty()) {
        ShowMsg(u"发药成功!"_s);
        // The collection stands: a failed print is shown and the lists are still read again.
        RunGuarded(
            [&] { PrintDeptCollectionSlips(collectionNo, DeptNo, PageControl1->currentIndex(), collectorName); });
    }
    // With "*" as the filter, the prescriptions just collected are no longer in the charged state
    // and drop out of the list.
    BtnRefreshClick();
}

void TfrmYF_KSCFMX::TBtnPrintClick()
{
    // Only the list's current row is printed, not all rows. The inpatient print needs nothing but
    // that row, while the outpatient one below also requires its lines to be open and not empty.
    if (!OutpatientShown()) {
        if (!qryZYCF->Active() || qryZYCF->IsEmpty())
            return;
        TPrescriptionPrint job;
        job.CFLSH0 = qryZYCF->FieldByName(u"CFLSH0"_s).AsString();
        job.Reprint = u'1';
        // The class is handed over as a single character, '0' when the field is empty.
        job.DrugClass = FirstCharacter(qryZYCF->FieldByName(u"YPDLBH"_s).AsString());
        job.DecoctionCount = qryZYCF->FieldByName(u"ZYDJS0"_s).AsInteger();
        job.FeedFlag = u"0"_s;
        PrintInpatientPrescriptionByMode(job, true);
        return;
    }
    if (!qryMZCF->Active() || qryMZCF->IsEmpty() || !qryMZCFMX->Active() || qryMZCFMX->IsEmpty())
        return;
    TPrescriptionPrint job;
    job.CFLSH0 = qryMZCF->FieldByName(u"CFLSH0"_s).AsString();
    job.Reprint = u'1';
    job.DrugClass = FirstCharacter(qryMZCF->FieldByName(u"YPDLBH"_s).AsString());
    job.DecoctionCount = qryMZCF->FieldByName(u"ZYDJS0"_s).AsInteger();
    PrintOutpatientPrescriptionByMode(job);
    const QStringList layout = GetSysParam(u"YF_CFDYGSCS2"_s).split(u',');
    // value(9) is the tenth entry and gives an empty text when the setting has fewer, so a short
    // list prints one copy only. With "Y" in tenth place and the print mode at "6", the same job
    // goes out again as copy 2.
    if (layout.value(9).trimmed() == u"Y"_s && Setting_YF_MZCFSFTD == u"6"_s) {
        job.CopyNo = 2;
        PrintOutpatientPrescriptionByMode(job);
    }
}
