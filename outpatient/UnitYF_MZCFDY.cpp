/*
 * Lists the pharmacy's charged or dispensed outpatient prescriptions that still hold a line not
 * wholly returned, and prints their slips again. A registration number, a patient card or a day
 * picked in the combo sets the selection; the first two leave their result in the module-wide
 * MZCFDYSearchState, which BtnRefreshClick reads to build the list query. Moving through the list
 * reopens the line query, and the print methods rely on those lines being those of the current
 * row. FormShow has to read the configuration and fill the combos before a refresh can do
 * anything, because without configured days the refresh ends early.
 */
#include "UnitYF_MZCFDY.h"

#include "DataGrid.h"
#include "DbGridEhFilter.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uCardPatient.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPrescriptionTextSlips.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// One object for the whole module: two windows of this form would read and overwrite the same
// search. Its flags decide which condition the next refresh uses.
TMZCFDYSearchState MZCFDYSearchState;

namespace {

// Registers the form while the module's static objects are initialised; the constant exists for
// that side effect, so it has to stay although nothing reads it.
const bool registeredTfrmYF_MZCFDY = RegisterForm<TfrmYF_MZCFDY>();

// The configured departments as an array value: numbers, and a null for an entry that is none (so that
// "not among them" finds nothing, as a list holding an empty entry does).
// The first character of a code, '0' for none.
QChar FirstChar(const QString& code)
{
    return code.isEmpty() ? u'0' : code.at(0);
}

// Builds the text of a database array, bound as a parameter and cast to numeric[]. Departments 101
// and 103 give {101,103}; with valid false they give {101,103,NULL}. Department 105 compared by
// "<> all" with the second array yields null, not true, so its row is dropped. An empty, valid
// list gives {}, which "<> all" lets every department pass and "= any" lets none.
QString DeptArray(const QList<qint64>& depts, bool valid)
{
    QStringList items;
    for (qint64 d : depts)
        items << QString::number(d);
    if (!valid)
        items << u"NULL"_s;
    return u"{"_s + items.join(u',') + u"}"_s;
}

} // namespace

// Builds the window from top to bottom, then connects it. No query is opened here; that waits for
// FormShow and a refresh.
TfrmYF_MZCFDY::TfrmYF_MZCFDY(QWidget* parent)
    : TBaseDLLForm(parent)
{
    setWindowTitle(u"门诊处方打印"_s);
    auto* root = new QVBoxLayout(pnlBaseFormContainer);
    root->setContentsMargins(0, 0, 0, 0);

    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"读卡(F2)"_s);
    TBtnSearch = MakeTextButton(ToolBar1, u"TBtnSearch"_s, u"查找(&L)"_s);
    TBtnSearch->hide();
    BtnRefresh = MakeTextButton(ToolBar1, u"BtnRefresh"_s, u"查询(&R)"_s);
    btnFilter = MakeTextButton(ToolBar1, u"btnFilter"_s, u"过滤(&F)"_s);
    // AddGridFilterMenu gives the button its menu, so pmFilter can only be fetched from the button
    // after this call.
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s, u"pmFilter"_s);
    pmFilter = btnFilter->menu();
    btnShow = MakeTextButton(ToolBar1, u"btnShow"_s, u"选项(&O)"_s);
    TBtnPrint = MakeTextButton(ToolBar1, u"TBtnPrint"_s, u"打印(&P)"_s);
    TBtnPrint1 = MakeTextButton(ToolBar1, u"TBtnPrint1"_s, u"连续打印"_s);
    ToolButton1 = MakeTextButton(ToolBar1, u"ToolButton1"_s, u"不干胶打印(&BP)"_s);
    ToolButton1->hide();
    TBtnExit = MakeTextButton(ToolBar1, u"TBtnExit"_s, u"退出(&X)"_s);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(2, 2, 2, 2);
    for (QToolButton* b :
        {TBtnReadCard, TBtnSearch, BtnRefresh, btnFilter, btnShow, TBtnPrint, TBtnPrint1, ToolButton1, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    root->addWidget(ToolBar1);

    Panel1 = Named<QWidget>(u"Panel1"_s, pnlBaseFormContainer);
    ECmbCFKS = new TExpandComboBox(Panel1, u"ECmbCFKS"_s);
    ECmb_YPLB = new TExpandComboBox(Panel1, u"ECmb_YPLB"_s);
    ECmbRQ = new TExpandComboBox(Panel1, u"ECmbRQ"_s);
    RBtnFY = Named<QRadioButton>(u"RBtnFY"_s, u"发药日期"_s, Panel1);
    RBtnFY->setChecked(true);
    RBtnJZ = Named<QRadioButton>(u"RBtnJZ"_s, u"记账日期"_s, Panel1);
    // Registration numbers of this hospital carry a letter prefix ("MZ..."): no digits-only mask.
    UEdtGHH = new TUserMaskEdit(Panel1, u"UEdtGHH"_s);
    auto* inputs = new QHBoxLayout(Panel1);
    inputs->addWidget(new QLabel(u"科别"_s, Panel1));
    inputs->addWidget(ECmbCFKS);
    inputs->addWidget(new QLabel(u"类别"_s, Panel1));
    inputs->addWidget(ECmb_YPLB);
    inputs->addWidget(ECmbRQ);
    inputs->addWidget(RBtnFY);
    inputs->addWidget(RBtnJZ);
    inputs->addWidget(new QLabel(u"挂号号"_s, Panel1));
    inputs->addWidget(UEdtGHH);
    inputs->addStretch(1);
    root->addWidget(Panel1);

    // The queries and both grids must exist before BuildGrids, which adds the columns and binds
    // each grid to its query.
    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    auto* split = new QSplitter(Qt::Vertical, pnlBaseFormContainer);
    DBGridEh2 = new TDBGridEh(split, u"DBGridEh2"_s);
    DBGridEh1 = new TDBGridEh(split, u"DBGridEh1"_s);
    BuildGrids();
    root->addWidget(split, 1);
    // The focus events of both grids pass through eventFilter, which notes the grid that the
    // filter, clear and column buttons then work on.
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { TBtnReadCardClick(); }));
    connect(TBtnSearch, &QToolButton::clicked, this, Guarded([this] {
        TDbGridEhFilter finder(this);
        finder.SetDbGridEh(DBGridEh2);
        finder.FilterSelectedColumn();
    }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this,
        Guarded([this] { ShowGridEhFilterDialog(this, LastFocusedGrid == 2 ? DBGridEh1 : DBGridEh2); }));
    connect(Z1, &QAction::triggered, this,
        Guarded([this] { ClearGridEhFilter(LastFocusedGrid == 2 ? DBGridEh1 : DBGridEh2); }));
    connect(btnShow, &QToolButton::clicked, this,
        Guarded([this] { ShowGridEhColumnChooser(LastFocusedGrid == 2 ? DBGridEh1 : DBGridEh2, this); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnPrint1, &QToolButton::clicked, this, Guarded([this] { TBtnPrint1Click(); }));
    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { ToolButton1Click(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // A change of department refreshes at once, but only after FormShow has finished: shown_ keeps
    // the handler quiet while the window is still being set up.
    connect(ECmbCFKS, &QComboBox::currentIndexChanged, this, Guarded([this] {
        if (shown_)
            BtnRefreshClick();
    }));
    // Both a move to another row and a change of the data reopen the lines, so QueryCFMX keeps to
    // the current prescription. TBtnPrint1Click depends on this while it walks through the list.
    connect(QueryMZCF, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
    connect(QueryMZCF, &Query::DataChanged, this, Guarded([this] { OpenLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

TfrmYF_MZCFDY::~TfrmYF_MZCFDY() = default;

// The field names must match the columns selected in BtnRefreshClick (upper grid) and OpenLines
// (lower grid); a column renamed in the SQL has to be renamed here too. YPDLBH is selected without
// being shown, because printing needs it.
void TfrmYF_MZCFDY::BuildGrids()
{
    // The column's object name is made of the grid's name, "Column_" and the field, for example
    // DBGridEh2Column_CFLSH0, which keeps the same field apart in the two grids. All columns made
    // here are read-only.
    const auto column = [](TDBGridEh* g, const QString& field, const QString& caption, int width) {
        TGridColumn* c = g->AddColumn(g->objectName() + u"Column_"_s + field, field, caption, width);
        c->ReadOnly = true;
        return c;
    };
    auto* list = DBGridEh2;
    column(list, u"CFZTMC"_s, u"状态"_s, 50);
    column(list, u"CFLSH0"_s, u"处方号"_s, 90);
    column(list, u"GHH000"_s, u"挂号号"_s, 100)->FooterKind = TFooterKind::Count;
    column(list, u"BRXM00"_s, u"姓名"_s, 60);
    column(list, u"BRBLH0"_s, u"病历号"_s, 80);
    column(list, u"XB0000"_s, u"性别"_s, 40);
    column(list, u"NL0000"_s, u"年龄"_s, 50);
    column(list, u"GHKSMC"_s, u"科室"_s, 80);
    column(list, u"DJH000"_s, u"单据号"_s, 90);
    column(list, u"SRRQ00"_s, u"开方日期"_s, 70);
    column(list, u"JZRQ00"_s, u"记账日期"_s, 70);
    column(list, u"FYRQ00"_s, u"发药日期"_s, 70);
    column(list, u"FYSJ00"_s, u"发药时间"_s, 60);
    for (const auto& [field, caption] : {std::pair {u"ZYTS00"_s, u"贴数"_s}, std::pair {u"ZYDJS0"_s, u"代煎数"_s},
             std::pair {u"CFZJE0"_s, u"金额"_s}}) {
        TGridColumn* c = column(list, field, caption, 60);
        c->FooterKind = TFooterKind::Sum;
    }
    list->ColumnByField(u"CFZJE0"_s)->FooterFormat = u"0.00"_s;
    list->ColumnByField(u"CFZJE0"_s)->DisplayFormat = u"0.00"_s;
    column(list, u"FYR000"_s, u"发药人"_s, 60);
    column(list, u"LRY000"_s, u"录入员"_s, 60);
    column(list, u"BZ0000"_s, u"备注"_s, 120);
    list->SetFooterVisible(true);
    list->SetMultiSelect(true);
    list->SetTitleSort(TTitleSort::Markers);
    list->SetDataSet(QueryMZCF);

    auto* lines = DBGridEh1;
    column(lines, u"YPMC00"_s, u"药品名称"_s, 140);
    column(lines, u"YPGG00"_s, u"规格"_s, 80)->FooterKind = TFooterKind::Count;
    column(lines, u"DJL000"_s, u"单剂量"_s, 60);
    column(lines, u"PCMC00"_s, u"频次"_s, 50);
    column(lines, u"YYTS00"_s, u"天数"_s, 40);
    column(lines, u"YYFF00"_s, u"用法"_s, 80);
    column(lines, u"YPZSL0"_s, u"数量"_s, 50);
    column(lines, u"ZCXSL0"_s, u"退药数量"_s, 60);
    column(lines, u"CFDW00"_s, u"单位"_s, 40);
    column(lines, u"LSDJ00"_s, u"单价"_s, 60)->DisplayFormat = u"0.0000"_s;
    TGridColumn* amount = column(lines, u"C_YPJE"_s, u"金额"_s, 70);
    amount->DisplayFormat = u"0.00"_s;
    amount->FooterKind = TFooterKind::Sum;
    amount->FooterFormat = u"0.00"_s;
    column(lines, u"ZB0000"_s, u"组别"_s, 40);
    lines->SetFooterVisible(true);
    lines->SetDataSet(QueryCFMX);
}

// Splits the setting at ';' into departments and days: "101,102;3" gives the departments 101 and
// 102 and a DayCount of 3. The value "N", also the default, leaves no departments and no days. A
// days part that is missing or no number gives 0, which stops BtnRefreshClick from searching.
void TfrmYF_MZCFDY::ReadConfiguration()
{
    ConfiguredDepts.clear();
    ConfiguredDeptsValid = true;
    DayCount = 0;
    const QString setting = GetSysParam(u"YF_MZCFDYMRSJFW"_s, u"N"_s).trimmed();
    if (setting == u"N"_s)
        return;
    const QStringList parts = setting.split(u';');
    // Splitting an empty text still yields one empty entry, so ";3" also clears
    // ConfiguredDeptsValid, just as a non-numeric entry does.
    for (const QString& item : parts.value(0).split(u',')) {
        bool ok = false;
        const qint64 dept = item.trimmed().toLongLong(&ok);
        if (ok)
            ConfiguredDepts << dept;
        else
            ConfiguredDeptsValid = false;
    }
    DayCount = parts.value(1).trimmed().toInt();
}

// Fills the three combos. Each addItem is paired with one entry in Values, in the same order, so
// that the value at an index belongs to the item shown there; a new item needs both.
void TfrmYF_MZCFDY::FillCombos()
{
    // Signals are blocked because clearing and filling change the current index, which would start
    // a refresh for each change when the window is shown again and shown_ is already true.
    ECmbCFKS->blockSignals(true);
    ECmbCFKS->clear();
    ECmbCFKS->Values.clear();
    ECmbCFKS->addItem(u"<其他>"_s);
    ECmbCFKS->Values << QString();
    {
        // Always passes true for validity: here the null entry is of no use, since "= any" can
        // only find departments that are really listed.
        Query q(u"select BMMC00, BMBH00 from BM_BMBM00 where BMXZ00 = '1' "
                u"and BMBH00 = any(cast(:KSLB as numeric[])) order by BMBH00"_sql);
        q.ParamByName(u"KSLB"_s).SetAsString(DeptArray(ConfiguredDepts, true));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ECmbCFKS->addItem(q.Fields(0).AsString());
            ECmbCFKS->Values << q.Fields(1).AsString();
        }
    }
    ECmbCFKS->setCurrentIndex(0);
    ECmbCFKS->blockSignals(false);

    ECmb_YPLB->clear();
    ECmb_YPLB->Values.clear();
    {
        Query q(u"select LBMC00, LBBH00 from BM_YPLB00 order by LBBH00"_sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            ECmb_YPLB->addItem(q.Fields(0).AsString());
            ECmb_YPLB->Values << q.Fields(1).AsString();
        }
    }
    ECmb_YPLB->addItem(u"<全部>"_s);
    ECmb_YPLB->Values << QString();
    // Without a choice of the operator's: "<全部>" (the item after the three drug classes, also when the
    // database keeps further categories such as materials).
    bool ok = false;
    // The parameter is a position in the combo, not a category code. With three categories the
    // items run from 0 to 3: "1" selects the second category, while 7, a negative number or plain
    // text falls back to item 3, "<全部>".
    const int category = GetUserParam(u"YF_TJCXYPLB"_s, QString()).trimmed().toInt(&ok);
    ECmb_YPLB->setCurrentIndex(
        ok && category >= 0 && category < ECmb_YPLB->count() ? category : ECmb_YPLB->count() - 1);

    ECmbRQ->clear();
    ECmbRQ->Values.clear();
    // Offers single days back from today, starting with yesterday; the value is the number of days
    // that the refresh subtracts from the current date. Without days the combo stays empty with
    // index -1.
    for (int i = 1; i <= DayCount; ++i) {
        ECmbRQ->addItem(u"前"_s + QString::number(i) + u"天"_s);
        ECmbRQ->Values << QString::number(i);
    }
    ECmbRQ->setCurrentIndex(DayCount > 0 ? 0 : -1);
}

// The configuration comes first, since FillCombos uses its departments and day count. shown_ is
// set last, so that filling the combos does not set off a search.
void TfrmYF_MZCFDY::FormShow()
{
    ReadConfiguration();
    FillCombos();
    ToolButton1->setVisible(GetSysParam(u"YF_CFSFDYBGJ"_s, u"N"_s) == u"Y"_s);
    // With this parameter on, the refresh also filters by the remembered patient and registration
    // number, so those of an earlier use of the window are dropped here.
    if (GetSysParam(u"YF_CFCXSFXZZNYGHH"_s, u"N"_s) == u"Y"_s) {
        MZCFDYSearchState.PatientId.clear();
        MZCFDYSearchState.RegistrationNo.clear();
    }
    shown_ = true;
    UEdtGHH->setFocus();
}

void TfrmYF_MZCFDY::FormClose(TCloseAction& action)
{
    QueryCFMX->Close();
    QueryMZCF->Close();
    TBaseDLLForm::FormClose(action);
}

// Builds and opens the list query from the search state and the combos, then brings the lines up
// to date. The selection is tried in a fixed order: a card just read, then the chosen day if
// RegistrationLookup is set, otherwise the typed registration number.
void TfrmYF_MZCFDY::BtnRefreshClick()
{
    DBGridEh2->setFocus();
    // Without configured days the list stays as it is.
    if (DayCount <= 0)
        return;
    TMZCFDYSearchState& s = MZCFDYSearchState;
    // Taken before the query is closed, so that the cursor can go back to its row after reopening,
    // provided the bookmark is still valid then.
    const Query::Bookmark mark = QueryMZCF->Active() ? QueryMZCF->GetBookmark() : Query::Bookmark(0);
    const QString dateColumn = RBtnJZ->isChecked() ? u"JZRQ00"_s : u"FYRQ00"_s;
    const QList<Sql> dateColumns {u"JZRQ00"_sql, u"FYRQ00"_sql};
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}};
    // The selection, written for the list (C) and for its sub-query (A).
    const auto selection = [&](const Sql& alias) {
        if (s.CardRead)
            return alias + u".BRID00 = :BRID00"_sql;
        if (s.RegistrationLookup)
            return alias + u"."_sql + Sql::Identifier(dateColumn, dateColumns)
                + u" = to_char(trunc(sysdate()) - cast(:DAYS as integer), 'YYYYMMDD')"_sql;
        return alias + u".GHH000 = :GHH000"_sql;
    };
    // These branches must follow the same order as those in selection, or a parameter would be set
    // that the SQL does not contain. The two uses of selection share one value.
    if (s.CardRead)
        params.insert(u"BRID00"_s, s.PatientId);
    else if (s.RegistrationLookup)
        params.insert(u"DAYS"_s, ECmbRQ->CurrentValue().toInt());
    else
        params.insert(u"GHH000"_s, UEdtGHH->text().trimmed());

    // The dispenser is a left join because a charged prescription may have none yet. Patient,
    // department and entering clerk are inner joins, so a prescription without a match there is
    // left out.
    Sql sql = u"select C.CFZT00, case C.CFZT00 when '0' then '未记账' "
              u"when '1' then '已记账' when '4' then '未审核' when '2' then '已发药' when '3' then '已作废' "
              u"when '5' then '已退药' when '6' then '已退费' else C.CFZT00 end CFZTMC, C.CFLSH0, C.GHH000, C.BRXM00, "
              u"B.BRBLH0, C.XB0000, C.CSRQ00, SF_BQ_CSRQTONL(C.CSRQ00) NL0000, C.GHKS00, M.BMMC00 GHKSMC, "
              u"C.DJH000, C.SRRQ00, C.JZRQ00, C.FYRQ00, C.FYSJ00, C.ZYTS00, C.ZYDJS0, C.CFZJE0, H.ZWXM00 FYR000, "
              u"G.ZWXM00 LRY000, concat(C.BCCFH0, trim(C.BZ0000)) BZ0000, C.YPDLBH, C.YSGZH0 "
              u"from YF_MZCF00 C join BM_BRXXB0 B on C.BRID00 = B.BRID00 join BM_BMBM00 M on C.GHKS00 = M.BMBH00 "
              u"join BM_YGBM00 G on C.CZY000 = G.YGBH00 left join BM_YGBM00 H on C.FYR000 = H.YGBH00 "
              u"where C.YFBMBH = :YFBMBH"_sql;
    if (!ECmb_YPLB->CurrentValue().isEmpty()) {
        sql += u" and C.YPDLBH = :YPDLBH"_sql;
        params.insert(u"YPDLBH"_s, ECmb_YPLB->CurrentValue());
    }
    sql += u" and "_sql + selection(u"C"_sql);
    // A chosen department is matched exactly. The empty value belongs to "<其他>" and means every
    // department outside the configured ones.
    if (!ECmbCFKS->CurrentValue().isEmpty()) {
        sql += u" and C.GHKS00 = :GHKS00"_sql;
        params.insert(u"GHKS00"_s, ECmbCFKS->CurrentValue().toLongLong());
    } else {
        sql += u" and C.GHKS00 <> all(cast(:KSLB as numeric[]))"_sql;
        params.insert(u"KSLB"_s, DeptArray(ConfiguredDepts, ConfiguredDeptsValid));
    }
    // Only prescriptions with a line not wholly returned.
    sql += u" and C.CFZT00 in ('1', '2') and C.CFXZ00 = '0' and C.CFLSH0 in (select A.CFLSH0 from YF_MZCF00 A "
           u"join YF_MZCFMX D on D.CFLSH0 = A.CFLSH0 where A.CFXZ00 = '0' "
           u"and D.YPZSL0 - nvl(D.ZCXSL0, 0) > 0 and "_sql;
    // Without the parameter the sub-query repeats the selection of the outer query. With it, the
    // sub-query is tied to the remembered patient, and to the registration number if there is one;
    // with no patient remembered it asks for prescriptions that have none.
    if (GetSysParam(u"YF_CFCXSFXZZNYGHH"_s, u"N"_s) != u"Y"_s) {
        sql += selection(u"A"_sql);
    } else if (s.PatientId.isEmpty()) {
        sql += u"A.BRID00 is null"_sql;
    } else if (!s.RegistrationNo.isEmpty()) {
        sql += u"A.GHH000 = :SUB_GHH000 and A.BRID00 = :SUB_BRID00"_sql;
        params.insert(u"SUB_GHH000"_s, s.RegistrationNo);
        params.insert(u"SUB_BRID00"_s, s.PatientId);
    } else {
        sql += u"A.BRID00 = :SUB_BRID00"_sql;
        params.insert(u"SUB_BRID00"_s, s.PatientId);
    }
    sql += u")\n order by C.YSGZH0, C.CFLSH0"_sql;

    // The grid's filter is cleared before the new data arrives, so that a condition from the
    // previous search does not hide rows of this one.
    ClearGridEhFilter(DBGridEh2);
    QueryMZCF->Close();
    QueryMZCF->SetSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        QueryMZCF->ParamByName(it.key()).SetValue(it.value());
    QueryMZCF->Open();
    OpenLines();
    ClearGridEhFilter(DBGridEh1);
    ClearGridFilter(DBGridEh2);
    // A card read counts for one refresh only; the next one goes by day or registration number
    // again, unless a card is read anew.
    s.CardRead = false;
    if (QueryMZCF->BookmarkValid(mark))
        QueryMZCF->GotoBookmark(mark);
}

// Closes the lines first, so that an empty or closed list leaves none of the previous
// prescription. Only lines with a quantity left after returns are shown: 10 prescribed and 10
// returned drops out, 10 and 4 stays.
void TfrmYF_MZCFDY::OpenLines()
{
    QueryCFMX->Close();
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    // The dose gets its leading zero back, since to_char writes 0.5 as ".5". Mode 1 rounds the
    // amount away from zero, other modes round normally: 3 * 1.2345 = 3.7035 with 2 digits becomes
    // 3.71 in mode 1 (370.35 is raised to 371) and 3.70 otherwise. Taking the sign out first makes
    // negative amounts round the same way.
    QueryCFMX->SetSQL(
        u"select YPMC00, YPGG00, case when to_char(CSL000) like '.%' then '0' || to_char(CSL000)::varchar2 "
        u"else to_char(CSL000) end::varchar2 || JLDW00 DJL000, PCMC00, YYTS00, "
        u"concat(trim(YFSMMC), trim(YPYFMC), trim(XMYFMC)) YYFF00, YPZSL0, ZCXSL0, CFDW00, LSDJ00, "
        u"case when cast(:MODE as integer) = 1 then sign(YPZSL0 * LSDJ00) * ceil(abs(YPZSL0 * LSDJ00) "
        u"* cast(10 as numeric) ^ cast(:DIGITS as integer)) / cast(10 as numeric) ^ cast(:DIGITS as integer) "
        u"else round(YPZSL0 * LSDJ00, cast(:DIGITS as integer)) end C_YPJE, ZB0000 "
        u"from YF_MZCFMX where CFLSH0 = :CFLSH0 and SFZBY0 = 'N' and YPZSL0 - nvl(ZCXSL0, 0) > 0 "
        u"order by ZB0000"_sql);
    QueryCFMX->ParamByName(u"CFLSH0"_s).SetAsString(QueryMZCF->FieldByName(u"CFLSH0"_s).AsString());
    QueryCFMX->ParamByName(u"MODE"_s).SetAsInteger(RxLineRoundMode);
    QueryCFMX->ParamByName(u"DIGITS"_s).SetAsInteger(RxLineAmountDigits);
    QueryCFMX->Open();
}

// Handles Enter in the registration number field. Both flags are cleared first, so that the
// refresh below searches by the typed number; "0" stops after this reset. An unknown number leaves
// the remembered patient as it was and selects the text for retyping.
void TfrmYF_MZCFDY::UEdtGHHKeyDown()
{
    TMZCFDYSearchState& s = MZCFDYSearchState;
    s.CardRead = false;
    s.RegistrationLookup = false;
    const QString typed = UEdtGHH->text().trimmed();
    if (typed == u"0"_s)
        return;
    Query q(u"select BRID00 from SF_BRXXB0 where GHH000 = :GHH000"_sql);
    q.ParamByName(u"GHH000"_s).SetAsString(typed);
    q.Open();
    if (q.IsEmpty()) {
        ShowMsg(u"该挂号号不存在！"_s);
        UEdtGHH->setFocus();
        UEdtGHH->selectAll();
        return;
    }
    s.PatientId = q.FieldByName(u"BRID00"_s).AsString();
    s.RegistrationNo = UEdtGHH->text();
    BtnRefreshClick();
    // Set only after the refresh: set before it, the flag would make that same search go by day
    // and ignore the number. Later refreshes do go by day.
    s.RegistrationLookup = true;
}

// A card that yields no patient leaves the search state untouched. The registration number is
// cleared so that the refresh filters by the patient alone, across all of the patient's
// registrations.
void TfrmYF_MZCFDY::TBtnReadCardClick()
{
    QString patientId;
    if (!ReadCardPatientId(patientId))
        return;
    MZCFDYSearchState.PatientId = patientId;
    MZCFDYSearchState.CardRead = true;
    MZCFDYSearchState.RegistrationNo.clear();
    BtnRefreshClick();
}

// The check is made on the lines, not on the list: a prescription whose lines OpenLines filtered
// out is skipped. The drug class comes from the list row, so both queries must stand on the same
// prescription.
bool TfrmYF_MZCFDY::PrintCurrent()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return false;
    TPrescriptionPrint job;
    job.CFLSH0 = QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
    job.Reprint = u'1';
    job.DrugClass = FirstChar(QueryMZCF->FieldByName(u"YPDLBH"_s).AsString());
    job.DecoctionCount = QueryMZCF->FieldByName(u"ZYDJS0"_s).AsInteger();
    PrintOutpatientPrescriptionByMode(job);
    return true;
}

void TfrmYF_MZCFDY::TBtnPrintClick()
{
    PrintCurrent();
}

// Prints each prescription of the list in turn, not only selected rows. Every step of the cursor
// reopens the lines through CurrentChanged before PrintCurrent looks at them; ones without lines
// are passed over.
void TfrmYF_MZCFDY::TBtnPrint1Click()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const Query::Bookmark mark = QueryMZCF->GetBookmark();
    for (QueryMZCF->First(); !QueryMZCF->Eof(); QueryMZCF->Next())
        PrintCurrent();
    // The loop ends behind the last row, so the cursor is put back on the prescription where the
    // user started.
    if (QueryMZCF->BookmarkValid(mark))
        QueryMZCF->GotoBookmark(mark);
}

// Needs open lines just as PrintCurrent does, but calls the FR3 print directly instead of choosing
// by print mode.
void TfrmYF_MZCFDY::ToolButton1Click()
{
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    PrintOutpatientPrescriptionFR3(QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), u'1',
        FirstChar(QueryMZCF->FieldByName(u"YPDLBH"_s).AsString()));
}

// The base class handles the key first and may change it, as key is passed by reference. Setting
// key to 0 marks it as used up; F2 is used up even when the card button is hidden or disabled.
void TfrmYF_MZCFDY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if (key == Qt::Key_F2) {
        if (TBtnReadCard->isVisible() && TBtnReadCard->isEnabled())
            RunGuarded([this] { TBtnReadCardClick(); });
        key = 0;
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == UEdtGHH) {
        RunGuarded([this] { UEdtGHHKeyDown(); });
        key = 0;
    }
}

// Only takes note of the focus and consumes nothing itself: every event goes on to the base class.
// The value stays when the focus leaves the grids, so a toolbar button still knows which grid was
// in use.
bool TfrmYF_MZCFDY::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGridEh2)
            LastFocusedGrid = 1;
        else if (watched == DBGridEh1)
            LastFocusedGrid = 2;
    }
    return TBaseDLLForm::eventFilter(watched, event);
}
