/*
 * Lists the departments with charged prescriptions waiting, sums up the drugs of the selected one
 * and collects its ordinary or narcotic drugs as a batch. TBtnRefreshClick fills the department
 * list, and OpenDrugSummaries follows its current row to fill both drug tabs. The date and doctor
 * filters reach the list and the summaries through Conditions, which keeps the two in step.
 * TBtnFYClick collects the tab that is shown, prints the slips and reads everything again through
 * CheckBYSClick. TBtnMXClick opens the prescriptions of the department in TfrmYF_KSCFMX.
 */
#include "UnitYF_KSCFLY.h"

#include "DataGrid.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_KSCFMX.h"
#include "uDLLDM.h"
#include "uDeptCollection.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_KSCFLY = RegisterForm<TfrmYF_KSCFLY>();

// Starts disabled to match the unticked date box; the box's toggled handler enables both edits
// together.
QDateEdit* DateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(u"yyyy-MM-dd"_s);
    edit->setCalendarPopup(true);
    edit->setEnabled(false);
    return edit;
}

// Both tabs get their grid here, so their columns are the same. FormShow looks up FLAG00 and
// JCSL00 in each grid by field name, so neither column may be left out.
TDBGridEh* DrugGrid(QWidget* parent, const QString& name, Query* drugs)
{
    auto* grid = new TDBGridEh(parent, name);
    grid->SetDataSet(drugs);
    grid->SetStripes(true, StripeOddColor, StripeEvenColor);
    grid->SetFooterVisible(true);
    grid->SetEditable(true);
    grid->EnterMovesToNextColumn = false;
    TGridColumn* tick = grid->AddColumn(name + u"FLAG00"_s, u"FLAG00"_s, QString(), 30);
    tick->SetCaption(QString()); // the ticks speak for themselves: no title over them
    // The tick writes the same "1" that CollectedDrugs compares with; change both together.
    tick->SetCheckBox(u"1"_s, u"0"_s);
    const QList<std::tuple<QString, QString, int>> columns {{u"YPMC00"_s, u"药品名称"_s, 180},
        {u"YPGG00"_s, u"规格"_s, 100}, {u"CFDW00"_s, u"单位"_s, 50}, {u"LSDJ00"_s, u"单价"_s, 70},
        {u"LYSL00"_s, u"数量"_s, 70}, {u"LYJE00"_s, u"金额"_s, 80}, {u"JCSL00"_s, u"寄存数量"_s, 70}};
    for (const auto& [field, caption, width] : columns) {
        TGridColumn* column = grid->AddColumn(name + field, field, caption, width);
        // Only the deposit quantity can be typed; the other columns hold drug data and sums that
        // the query worked out.
        column->ReadOnly = field != u"JCSL00"_s;
    }
    grid->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    grid->ColumnByField(u"LYSL00"_s)->DisplayFormat = u"0.00"_s;
    grid->ColumnByField(u"LYJE00"_s)->DisplayFormat = u"0.00"_s;
    grid->ColumnByField(u"YPGG00"_s)->FooterKind = TFooterKind::Count;
    grid->ColumnByField(u"LYJE00"_s)->FooterKind = TFooterKind::Sum;
    grid->ColumnByField(u"LYJE00"_s)->FooterFormat = u"0.00"_s;
    return grid;
}

} // namespace

TfrmYF_KSCFLY::TfrmYF_KSCFLY(QWidget* parent)
    : TBaseDLLForm(parent, u"科室处方领药"_s, {1000, 600})
{
    TBtnFY = MakeTextButton(pnlBaseFormContainer, u"TBtnFY"_s, u"发药(F3)"_s);
    TBtnRefresh = MakeToolButton(pnlBaseFormContainer, u"TBtnRefresh"_s, TToolButtonKind::Query);
    TBtnMX = MakeTextButton(pnlBaseFormContainer, u"TBtnMX"_s, u"明细(&M)"_s);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    QHBoxLayout* toolbar = ToolRow(pnlBaseFormContainer, {TBtnFY, TBtnRefresh, TBtnMX, TBtnExit});

    CheckBSRRQ = Named<QCheckBox>(u"CheckBSRRQ"_s, u"输入日期"_s, pnlBaseFormContainer);
    StartDate = DateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = DateEdit(pnlBaseFormContainer, u"EndDate"_s);
    CheckBYS = Named<QCheckBox>(u"CheckBYS"_s, u"医生"_s, pnlBaseFormContainer);
    Ecmb_YS = new TExpandComboBox(pnlBaseFormContainer, u"Ecmb_YS"_s);
    QHBoxLayout* top = ToolRow(pnlBaseFormContainer, {CheckBSRRQ, StartDate, u"--"_s, EndDate, CheckBYS, Ecmb_YS});

    qryKS = NewQuery(this, u"qryKS"_s);
    // The ticks and deposits are edited in rows that come from a GROUP BY and match no single
    // table row, so the edits stay in these queries until CollectedDrugs reads them.
    qryPTYP = NewCachedQuery(this, u"qryPTYP"_s);
    qryMZYP = NewCachedQuery(this, u"qryMZYP"_s);

    DBGridEh2 = new TDBGridEh(pnlBaseFormContainer, u"DBGridEh2"_s);
    DBGridEh2->SetDataSet(qryKS);
    DBGridEh2->SetStripes(true, StripeOddColor, StripeEvenColor);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->AddColumn(u"DBGridEh2BMMC00"_s, u"BMMC00"_s, u"部门名称"_s, 140)->FooterKind = TFooterKind::Count;

    PageControl1 = Named<QTabWidget>(u"PageControl1"_s, pnlBaseFormContainer);
    TAB_PT = Named<QWidget>(u"TAB_PT"_s, PageControl1);
    TAB_MZ = Named<QWidget>(u"TAB_MZ"_s, PageControl1);
    DBGridEh1 = DrugGrid(TAB_PT, u"DBGridEh1"_s, qryPTYP);
    DBGridEh3 = DrugGrid(TAB_MZ, u"DBGridEh3"_s, qryMZYP);
    (new QVBoxLayout(TAB_PT))->addWidget(DBGridEh1);
    (new QVBoxLayout(TAB_MZ))->addWidget(DBGridEh3);
    PageControl1->addTab(TAB_PT, u"普通药品(&1)"_s);
    PageControl1->addTab(TAB_MZ, u"麻醉药品(&2)"_s);

    LayOutListBeside(pnlBaseFormContainer, {toolbar, top}, DBGridEh2, PageControl1);

    connect(TBtnFY, &QToolButton::clicked, this, Guarded([this] { TBtnFYClick(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnMX, &QToolButton::clicked, this, Guarded([this] { TBtnMXClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    connect(CheckBSRRQ, &QCheckBox::toggled, this, [this](bool on) {
        StartDate->setEnabled(on);
        EndDate->setEnabled(on);
    });
    connect(CheckBYS, &QCheckBox::clicked, this, Guarded([this] { CheckBYSClick(); }));
    // activated fires only on the user's choice, so CheckBYSClick can fill the box without
    // starting a refresh for each doctor.
    connect(Ecmb_YS, &QComboBox::activated, this, Guarded([this] { TBtnRefreshClick(); }));
    // Moving to another department reads its drugs again, which also puts ticks and deposits back
    // to their starting values.
    FollowListRows(this, qryKS, [this] { OpenDrugSummaries(); });
}

void TfrmYF_KSCFLY::FormShow()
{
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    // The doctor filter appears only for the value "3". While it is hidden its box stays unticked,
    // so DoctorNo gives "" and no doctor condition arises.
    const bool doctors = GetSysParam(u"YF_ZJKFDDDYGS"_s, u"0"_s) == u"3"_s;
    CheckBYS->setVisible(doctors);
    Ecmb_YS->setVisible(doctors);
    // Hiding a column does not change its data: without the tick column each drug keeps the '1'
    // from the query and counts as chosen, and without the deposit column each deposit stays 0.
    const bool partial = GetSysParam(u"YF_KSCFLYSFYXBFFY"_s, u"N"_s) == u"Y"_s;
    const bool deposits = GetSysParam(u"YF_SFZJKSJYGN"_s, u"N"_s) != u"N"_s;
    for (TDBGridEh* grid : {DBGridEh1, DBGridEh3}) {
        grid->ColumnByField(u"FLAG00"_s)->SetVisible(partial);
        grid->ColumnByField(u"JCSL00"_s)->SetVisible(deposits);
    }
}

void TfrmYF_KSCFLY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base form sees the key first and may change it, as it is passed by reference; setting it
    // to 0 below marks F3 as used.
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_F3) {
        key = 0;
        // isVisibleTo(this) asks about the button within this page, whatever the state of the
        // windows around it.
        if (TBtnFY->isVisibleTo(this) && TBtnFY->isEnabled())
            TBtnFYClick();
    }
}

// The bounds are compared as text, which works because yyyyMMdd has a fixed width. The open range
// serves the collection, which is given two bounds even when no date is chosen; Conditions leaves
// the date out in that case.
void TfrmYF_KSCFLY::DateRange(QString& from, QString& to) const
{
    if (!CheckBSRRQ->isChecked()) {
        from = u"00000000"_s;
        to = u"99999999"_s;
        return;
    }
    QDate first = StartDate->date(), last = EndDate->date();
    // BETWEEN finds nothing when its first bound is the larger, so dates entered as the 10th to
    // the 3rd are turned round to the 3rd to the 10th.
    if (last < first)
        std::swap(first, last);
    from = first.toString(u"yyyyMMdd"_s);
    to = last.toString(u"yyyyMMdd"_s);
}

QString TfrmYF_KSCFLY::DoctorNo() const
{
    // The value comes from the list that CheckBYSClick fills alongside the names, so it is a staff
    // number and not the name shown.
    return CheckBYS->isChecked() ? Ecmb_YS->CurrentValue().trimmed() : QString();
}

// Each part starts with AND, so the caller's statement must already have a WHERE. A value goes
// into params only together with its placeholder: with alias V, a doctor chosen and no date, the
// result is " AND V.YSGZH0=:YSGZH0" and one added value. The alias can only be V or empty, the
// latter for statements that read the view without one.
Sql TfrmYF_KSCFLY::Conditions(QVariantMap& params, const QString& alias) const
{
    Sql sql;
    const Sql prefix = alias.isEmpty() ? Sql() : Sql::Identifier(alias, {u"V"_sql}) + u"."_sql;
    if (CheckBSRRQ->isChecked()) {
        QString from, to;
        DateRange(from, to);
        sql += u" AND "_sql + prefix + u"SRRQ00 BETWEEN :QSRQ00 AND :SSRQ00"_sql;
        params.insert(u"QSRQ00"_s, from);
        params.insert(u"SSRQ00"_s, to);
    }
    if (!DoctorNo().isEmpty()) {
        sql += u" AND "_sql + prefix + u"YSGZH0=:YSGZH0"_sql;
        params.insert(u"YSGZH0"_s, DoctorNo());
    }
    return sql;
}

// Gives "" when the list is closed or has no row, so callers need no test of their own before
// asking.
QString TfrmYF_KSCFLY::DeptNo() const
{
    return qryKS->Active() && !qryKS->IsEmpty() ? qryKS->FieldByName(u"BMBH00"_s).AsString() : QString();
}

void TfrmYF_KSCFLY::TBtnRefreshClick()
{
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}};
    const Sql conditions = Conditions(params, u"V"_s);
    // The view can hold many rows for one department, hence the DISTINCT. The conditions must sit
    // between the WHERE and the ORDER BY.
    ReopenQuery(qryKS,
        u"SELECT DISTINCT BMBH00,BMMC00 FROM BM_BMBM00 B,VW_YF_KSCFLY V"
        " WHERE B.BMBH00=V.KDKS00 AND YFBMBH=:YFBMBH AND V.CFZT00='1'"_sql
            + conditions + u" ORDER BY BMBH00"_sql,
        params);
    // Called outright, so that the summaries fit the new list whatever row changes the reopening
    // reports, also when the list has come back empty.
    OpenDrugSummaries();
}

// Builds the doctor list anew from the prescriptions still waiting, then refreshes. It therefore
// serves after a collection too: a doctor with nothing left to collect drops out, and the choice
// goes back to the first one.
void TfrmYF_KSCFLY::CheckBYSClick()
{
    Ecmb_YS->clear();
    Ecmb_YS->Values.clear();
    if (CheckBYS->isChecked()) {
        auto doctors = OpenNewQuery(u"SELECT DISTINCT TRIM(YSXM00) YSXM00,YSGZH0 FROM VW_YF_KSCFLY"
                                    " WHERE YFBMBH=:YFBMBH AND CFZT00='1' ORDER BY YSGZH0"_sql,
            {{u"YFBMBH"_s, PharmacyDeptNo}});
        for (; !doctors->Eof(); doctors->Next()) {
            // Names and staff numbers are added in pairs, since the position in one list is the
            // position in the other.
            Ecmb_YS->addItem(doctors->FieldByName(u"YSXM00"_s).AsString());
            Ecmb_YS->Values << doctors->FieldByName(u"YSGZH0"_s).AsString();
        }
        Ecmb_YS->SetItemIndex(Ecmb_YS->count() > 0 ? 0 : -1);
    }
    TBtnRefreshClick();
}

void TfrmYF_KSCFLY::OpenDrugSummaries()
{
    // With no department selected "0" is bound, so both queries still run and replace the drugs
    // shown before.
    const QString dept = DeptNo().isEmpty() ? u"0"_s : DeptNo();
    // LYJE00 rounds each line before adding, C_YPJE rounds the total: two lines of 1 at 0.125 give
    // 0.13+0.13=0.26 against 0.25. The grid shows the first. Price and unit belong to the
    // grouping, so a drug at two prices takes two rows. Each opening starts with every drug ticked
    // and no deposit.
    const Sql head = u"SELECT KDKS00,YPNM00,ZHL000,YPMC00,YPGG00,CFDW00,LSDJ00,SUM(YPZSL0) LYSL00,"
                     "SUM(ROUND(YPZSL0*LSDJ00,2)) LYJE00,0 JCSL00,'1' FLAG00,"
                     "ROUND(SUM(YPZSL0)*LSDJ00*100+0.0000499)/100 C_YPJE"
                     " FROM VW_YF_KSCFLY WHERE CFZT00='1' AND YFBMBH=:YFBMBH AND KDKS00=:KDKS00"_sql;
    const Sql tail = u" GROUP BY KDKS00,YPNM00,ZHL000,YPMC00,YPGG00,CFDW00,LSDJ00 ORDER BY YPNM00"_sql;
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"KDKS00"_s, dept}};
    const Sql conditions = Conditions(params, {});
    // Kind '0' is ordinary and every other kind goes to the narcotic tab, so the two summaries
    // never share a prescription.
    ReopenQuery(qryPTYP, head + u" AND CFXZ00='0'"_sql + conditions + tail, params);
    ReopenQuery(qryMZYP, head + u" AND CFXZ00<>'0'"_sql + conditions + tail, params);
    // The tab shown decides what TBtnFYClick collects. Ordinary drugs come to the front whenever
    // there are some; otherwise the narcotic tab does, even if it is empty too.
    PageControl1->setCurrentWidget(qryPTYP->Active() && !qryPTYP->IsEmpty() ? TAB_PT : TAB_MZ);
}

// Unticked drugs are passed on as well, with Chosen false, so the collection sees the whole
// summary. The loop moves the query's current row and leaves it at the end.
QList<TCollectedDrug> TfrmYF_KSCFLY::CollectedDrugs(Query* drugs)
{
    QList<TCollectedDrug> rows;
    for (drugs->First(); !drugs->Eof(); drugs->Next()) {
        rows.append({.DrugId = drugs->FieldByName(u"YPNM00"_s).AsString(),
            .Name = drugs->FieldByName(u"YPMC00"_s).AsString(),
            .Strength = drugs->FieldByName(u"YPGG00"_s).AsString(),
            .Unit = drugs->FieldByName(u"CFDW00"_s).AsString(),
            .Factor = drugs->FieldByName(u"ZHL000"_s).AsString(),
            .Price = drugs->FieldByName(u"LSDJ00"_s).AsString(),
            .Deposit = drugs->FieldByName(u"JCSL00"_s).AsFloat(),
            .Chosen = drugs->FieldByName(u"FLAG00"_s).AsString() == u"1"_s});
    }
    return rows;
}

void TfrmYF_KSCFLY::TBtnFYClick()
{
    if (!qryKS->Active() || qryKS->IsEmpty())
        return;
    // The current cell leaves the deposit column in both grids before CollectedDrugs reads what
    // was typed there.
    DBGridEh1->SetCol(0);
    DBGridEh3->SetCol(0);
    QString from, to;
    DateRange(from, to);
    const bool narcotic = PageControl1->currentWidget() == TAB_MZ;
    Query* drugs = narcotic ? qryMZYP : qryPTYP;
    if (!drugs->Active() || drugs->IsEmpty()) {
        ShowMsg(u"请选择药品类别!"_s);
        return;
    }
    const QString dept = DeptNo();
    int collector = -1;
    QString collectorName;
    // The collector is identified before anything is written, so giving up here leaves the batch
    // as it was.
    if (!IdentifyDeptCollector(dept, collector, collectorName))
        return;

    // Declared outside the try block because the slips printed after it need the number.
    QString collectionNo;
    try {
        collectionNo = CollectDeptPrescriptions({.DeptNo = dept,
            .Narcotic = narcotic,
            .From = from,
            .To = to,
            .Collector = collector,
            .DoctorNo = DoctorNo(),
            .Drugs = CollectedDrugs(drugs)});
    } catch (const std::exception& e) {
        // After a failure nothing is printed and the lists are not read again, so the user still
        // sees the rows as they were.
        RollBackCollection(u"错误:"_s, e);
        return;
    }
    ShowMsg(u"发药成功!"_s);
    // The collection stands: a failed print is shown and the lists are still read again.
    RunGuarded([&] { PrintDeptCollectionSlips(collectionNo, dept, narcotic ? 1 : 0, collectorName); });
    // Used instead of TBtnRefreshClick because the doctor list has to be rebuilt as well; it
    // refreshes at its end.
    CheckBYSClick();
}

void TfrmYF_KSCFLY::TBtnMXClick()
{
    if (!qryKS->Active() || qryKS->IsEmpty())
        return;
    auto* detail = ShowFormUnderWindow<TfrmYF_KSCFMX>(WindowHandle(), false);
    if (!detail)
        return;
    // BtnRefreshClick below builds its queries from these fields, so all of them must be set
    // before it runs. The "*" asks for charged prescriptions still waiting instead of one
    // collection's number.
    detail->DeptNo = DeptNo();
    detail->CollectionFilter = u"*"_s;
    detail->setWindowTitle(u"科室处方明细--"_s + qryKS->FieldByName(u"BMMC00"_s).AsString());
    // Empty dates mean no date condition in the detail form, so the range is filled in only when
    // the box is ticked.
    detail->DateFrom.clear();
    detail->DateTo.clear();
    if (CheckBSRRQ->isChecked())
        DateRange(detail->DateFrom, detail->DateTo);
    detail->resize(size());
    detail->show();
    detail->raise();
    detail->BtnRefreshClick();
}
