/*
 * Lists the departments that still hold open borrowing slips from the current pharmacy and, for
 * the current one, sums the unreturned quantities per drug, unit and price. Moving to another
 * department reopens the summary, whose rows arrive ticked; the ticks live in the cached rows
 * alone. Confirming hands the ticked drug numbers to GiveBackSummary, prints the result and
 * requeries. Converting hands the ids of the borrowing lines behind the ticked rows to
 * ConvertSummary, together with the chosen stock-out type. Both need an open department query with
 * a current row, which TBtnRefreshClick sets up at the end of FormShow.
 */
#include "UnitYF_KSJYGH_HZ.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "ExpandComboBox.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uDeptBorrowing.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uGridLookupHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uSlipReviewParts.h"
#include "uYFPubFunction.h"
#include "ufrmMessage.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Nothing reads this constant; its initialisation is what registers the form class.
const bool registeredTfrmYF_KSJYGH_HZ = RegisterForm<TfrmYF_KSJYGH_HZ>();

// A slip is open for the summary while confirmed, not given back and not settled by a summary.
const Sql kDepartments
    = u"SELECT DISTINCT G.BMMC00,R.CKBMBH,R.YFBMBH,R.KSHYDH FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00"
      u" WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='1' AND R.CKLXBH='08' AND nvl(R.JYSFGH,'N')='N' AND R.KSHYDH IS NULL"
      u" ORDER BY G.BMMC00"_sql;
// Prices are per the line's unit, so the amounts need no factor. YPCKPCS lists the borrowing lines a summary
// line sums, for the conversion.
const Sql kSummary
    = u"SELECT '1' CKECK0,X.YPNM00,X.YPMC00,X.YKRKPC,X.YPGG00,X.CKDW00,sum(X.CKSL00) CKSL00,X.GJDJ00,X.LSDJ00,"
      u"sum(X.JYSYSL) JYSYSL,X.ZHL000,string_agg(to_char(X.YPCKPC),',' order by X.YPCKPC) YPCKPCS,"
      u"round(X.GJDJ00*sum(X.JYSYSL)*100+0.0000499)/100 C_GJJE,"
      u"round(X.LSDJ00*sum(X.JYSYSL)*100+0.0000499)/100 C_CKJE,"
      u"round(X.LSDJ00*sum(X.JYSYSL)*100+0.0000499)/100-round(X.GJDJ00*sum(X.JYSYSL)*100+0.0000499)/100 C_JXCJ"
      u" FROM YF_YPCKMX X JOIN YF_YPCKD0 D ON D.CKDH00=X.CKDH00 WHERE D.YFBMBH=:YFBMBH AND D.CKBMBH=:CKBMBH"
      u" AND D.CKZT00='1' AND D.CKLXBH='08' AND nvl(D.JYSFGH,'N')='N' AND D.KSHYDH IS NULL AND X.JYSYSL>0"
      u" GROUP BY X.YPNM00,X.YPMC00,X.YKRKPC,X.YPGG00,X.CKDW00,X.GJDJ00,X.LSDJ00,X.ZHL000"
      u" ORDER BY X.YPMC00"_sql;

} // namespace

// Builds widgets, queries and connections. The queries get their parameters later, in
// TBtnRefreshClick and OpenSummary, and the settings that hide columns or buttons are read in
// FormShow.
TfrmYF_KSJYGH_HZ::TfrmYF_KSJYGH_HZ(QWidget* parent)
    : TBaseDLLForm(parent, u"科室借药归还(汇总)"_s, {1000, 600})
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnFind = MakeTextButton(ToolBar1, u"TBtnFind"_s, u"查找(&L)"_s);
    TBtnRefresh = MakeTextButton(ToolBar1, u"TBtnRefresh"_s, u"刷新(&R)"_s);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"确认(&Q)"_s);
    TBtnSelect = MakeToolButton(ToolBar1, u"TBtnSelect"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    // The caption doubles as the state that TBtnAllClick tests. It starts with the untick text
    // because kSummary delivers its rows with CKECK0 at '1'.
    TBtnAll = MakeTextButton(ToolBar1, u"TBtnAll"_s, u"全弃(&X)"_s);
    TBtnConvert = MakeTextButton(ToolBar1, u"TBtnConvert"_s, u"转出库"_s);
    TBtnExit = MakeTextButton(ToolBar1, u"TBtnExit"_s, u"退出(&E)"_s);
    QHBoxLayout* tools = LayOutToolBar(
        ToolBar1, {TBtnFind, TBtnRefresh, TBtnConfirm, TBtnSelect, TBtnPrint, TBtnAll, TBtnConvert, TBtnExit});

    auto* panel = new QGroupBox(u"借药单(汇总)"_s, pnlBaseFormContainer);
    LbCKLX = Named<QLabel>(u"LbCKLX"_s, u"出库类型"_s, panel);
    ECmbCKLX = new TExpandComboBox(panel, u"ECmbCKLX"_s);
    auto* typeRow = new QHBoxLayout(panel);
    typeRow->addWidget(LbCKLX);
    typeRow->addWidget(ECmbCKLX);
    typeRow->addStretch();

    // The slip conditions in kDepartments and kSummary have to stay alike, or a listed department
    // would not match its lines. kSummary also asks for JYSYSL>0, so a department whose open slips
    // have no remaining quantity is listed with an empty summary.
    QueryDept = NewQuery(this, u"QueryDept"_s, kDepartments);
    DBNavigator1 = new TDBNavigator(ToolBar1, u"DBNavigator1"_s, QueryDept);
    // Index count() - 1 puts the navigator in front of the layout's last item, not behind it.
    tools->insertWidget(tools->count() - 1, DBNavigator1);
    // The ticks are the client's own.
    QuerySummary = NewCachedQuery(this, u"QuerySummary"_s, kSummary);

    auto* grids = new QSplitter(Qt::Horizontal, pnlBaseFormContainer);
    DBGridEh2 = NewReviewGrid(grids, u"DBGridEh2"_s, QueryDept, true);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    TGridColumn* dept = DBGridEh2->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"借药部门"_s, 140);
    dept->ReadOnly = true;
    dept->FooterKind = TFooterKind::Count;
    // The amounts arrive rounded to two decimals by kSummary. A price of 0.125 times 1 becomes
    // 12.5000499, then 13, then 0.13: the small addend lifts an exact half upwards. C_JXCJ
    // subtracts two amounts that are already rounded, so it agrees with the columns it is compared
    // with.
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QuerySummary, true);
    DBGridEh1->SetTitleSort(TTitleSort::Markers);
    // The values '1' and '0' are shared with kSummary, TBtnAllClick and the loops that collect
    // ticked rows; change them together.
    DBGridEh1->AddColumn(u"colCKECK0"_s, u"CKECK0"_s, u"选择"_s, 40)->SetCheckBox(u"1"_s, u"0"_s);
    AddBorrowedLineColumns(DBGridEh1, u"GJDJ00"_s, u"LSDJ00"_s);
    grids->addWidget(DBGridEh2);
    grids->addWidget(DBGridEh1);
    grids->setStretchFactor(1, 1);

    DBgridEhAgent1 = new TDBgridEhAgent(this, u"DBgridEhAgent1"_s);
    DBgridEhAgent1->SetSource(DBGridEh1);
    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    // The filter works on the departments, while the column chooser above serves the summary
    // lines.
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addWidget(panel);
    layout->addWidget(grids, 1);

    connect(TBtnFind, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnRefresh, &QToolButton::clicked, this, Guarded([this] { TBtnRefreshClick(); }));
    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] {
        DBgridEhAgent1->ShowColumnChooser();
        // The chooser can bring columns back, so the purchase columns are hidden again after it.
        HidePurchaseColumns();
    }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnAll, &QToolButton::clicked, this, Guarded([this] { TBtnAllClick(); }));
    connect(TBtnConvert, &QToolButton::clicked, this, Guarded([this] { TBtnConvertClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // Reopening discards ticks changed by hand: the rows of the next department, or of the same
    // one on return, start at '1' again.
    connect(QueryDept, &Query::CurrentChanged, this, Guarded([this] { OpenSummary(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
    connect(DBGridEh1, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh1); }));
}

void TfrmYF_KSJYGH_HZ::FormCreate()
{
    TBaseDLLForm::FormCreate();
    DBgridEhAgent1->AgentCreate();
}

// The order matters. Titles are replaced first because HidePurchaseColumns finds its columns by
// title, and the data is loaded last, once columns and conversion controls are settled.
void TfrmYF_KSJYGH_HZ::FormShow()
{
    TBaseDLLForm::FormShow();
    try {
        Query titles(u"select MC0000 from BM_TYZD00 where ZDMC00='替换列表字段' order by BH0000"_sql);
        titles.Open();
        for (; !titles.Eof(); titles.Next()) {
            const QStringList parts = titles.FieldByName(u"MC0000"_s).AsString().split(u'@');
            // A row is used if it splits at '@' into exactly two parts: "A@B" is applied, while
            // "A" and "A@B@C" are passed over.
            if (parts.size() == 2)
                ReplaceGridEhTitlesAndWidths(DBGridEh1, parts[0], parts[1]);
        }
    } catch (const DbError& e) {
        // The titles stay as designed.
        if (IsConnectionLost(e))
            throw;
    }
    // These columns are looked up by field name, which the title replacement above does not touch.
    // The three fields have to stay among the columns that AddBorrowedLineColumns adds.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"GJDJ00"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->Withhold();
    }
    HidePurchaseColumns();
    const bool convertible = GetSysParam(u"YF_SFQYJYZCK"_s, u"N"_s) == u"Y"_s;
    for (QWidget* w : QList<QWidget*> {LbCKLX, ECmbCKLX, TBtnConvert})
        w->setVisible(convertible);
    // The type list is filled only where conversion is switched on; elsewhere it stays hidden
    // together with its label and button.
    if (convertible) {
        Query types(u"SELECT CKLXMC,CKLXBH FROM BM_YFCKLX WHERE CKDLX0='Y' ORDER BY SXH000,CKLXBH"_sql);
        FillComboFromRows(ECmbCKLX, types, u"CKLXMC"_s, u"CKLXBH"_s);
    }
    TBtnRefreshClick();
}

// Runs in FormShow and after the column chooser, and acts only when the parameter is Y. The match
// is by title text, so renaming a column can change whether it is hidden.
void TfrmYF_KSJYGH_HZ::HidePurchaseColumns()
{
    if (GetSysParam(u"YF_SFJZXSDLCGJ"_s, u"N"_s) != u"Y"_s)
        return;
    HideGridEhColumnsByTitle(DBGridEh1, u"带量采购"_s);
    HideGridEhColumnsByTitle(DBGridEh1, u"进销差价"_s);
}

// Alt+1 moves to the departments and Alt+2 to the summary lines. The base class sees the key
// first; setting it to 0 afterwards tells the caller that it is used up.
void TfrmYF_KSJYGH_HZ::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && (key == Qt::Key_1 || key == Qt::Key_2)) {
        (key == Qt::Key_1 ? DBGridEh2 : DBGridEh1)->setFocus();
        key = 0;
    }
}

// An empty string stands for no current department, be the query closed or without rows. Confirm
// and convert stop on it; OpenSummary passes it on as the parameter.
QString TfrmYF_KSJYGH_HZ::CurrentDept() const
{
    if (!QueryDept->Active() || QueryDept->IsEmpty())
        return {};
    return QueryDept->FieldByName(u"CKBMBH"_s).AsString();
}

// Both parameters are bound on each call, because the department differs from one opening to the
// next.
void TfrmYF_KSJYGH_HZ::OpenSummary()
{
    QuerySummary->Close();
    QuerySummary->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QuerySummary->ParamByName(u"CKBMBH"_s).SetAsString(CurrentDept());
    QuerySummary->Open();
}

void TfrmYF_KSJYGH_HZ::TBtnRefreshClick()
{
    DBGridEh1->setFocus();
    // Read before Close, since CurrentDept returns an empty string once the query is inactive.
    const QString remembered = CurrentDept();
    QueryDept->Close();
    QueryDept->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryDept->Open();
    // Called directly as well as through CurrentChanged, so the summary is also renewed when the
    // department list comes back empty.
    OpenSummary();
    // The filter has to go before Locate, so that the remembered department is searched for in the
    // whole list.
    DbGridEhFilter1->ClearFilter();
    if (!remembered.isEmpty())
        QueryDept->Locate(u"CKBMBH"_s, QVariantList {remembered});
}

// Unticks or ticks all summary rows, depending on the button's caption, then flips the caption for
// the next click. The texts compared and set here must equal the one given in the constructor.
void TfrmYF_KSJYGH_HZ::TBtnAllClick()
{
    if (!QuerySummary->Active())
        return;
    const bool untick = TBtnAll->text() == u"全弃(&X)"_s;
    // The loop moves the current record, so the position is kept here and restored after it.
    const int at = QuerySummary->RecNo();
    for (QuerySummary->First(); !QuerySummary->Eof(); QuerySummary->Next()) {
        QuerySummary->Edit();
        QuerySummary->FieldByName(u"CKECK0"_s).SetAsString(untick ? u"0"_s : u"1"_s);
        QuerySummary->Post();
    }
    QuerySummary->SetRecNo(at);
    TBtnAll->setText(untick ? u"全选(&X)"_s : u"全弃(&X)"_s);
}

QStringList TfrmYF_KSJYGH_HZ::TickedDrugs()
{
    QStringList drugs;
    if (!QuerySummary->Active())
        return drugs;
    // A tick just clicked may still be in an unposted edit; Post puts it into the row before the
    // loop reads it.
    if (QuerySummary->GetState() != Query::State::Browse)
        QuerySummary->Post();
    const int at = QuerySummary->RecNo();
    for (QuerySummary->First(); !QuerySummary->Eof(); QuerySummary->Next())
        if (QuerySummary->FieldByName(u"CKECK0"_s).AsString() == u"1"_s)
            drugs << QuerySummary->FieldByName(u"YPNM00"_s).AsString();
    QuerySummary->SetRecNo(at);
    return drugs;
}

void TfrmYF_KSJYGH_HZ::TBtnConfirmClick()
{
    const QString dept = CurrentDept();
    if (dept.isEmpty() || !QuerySummary->Active() || QuerySummary->IsEmpty())
        return;
    const QStringList drugs = TickedDrugs();
    if (drugs.isEmpty()) {
        ShowWarning(u"请先选择要归还的药品！"_s);
        return;
    }
    if (!AskConfirm(u"选择的药品将被全部归还,是否继续?"_s, u"询问"_s))
        return;
    // Refused and Failed both return without printing or requerying, so the ticks stay as they
    // were for another try.
    const TBorrowOutcome outcome = GiveBackSummary(PharmacyDeptNo, dept, drugs, CurOperatorNo, CurDeptNo);
    if (outcome.Result == TBorrowOutcome::Refused) {
        ShowErrorDetail(outcome.Message + u"\r\n"_s + outcome.Detail, outcome.Detail);
        return;
    }
    if (outcome.Result == TBorrowOutcome::Failed) {
        ShowErrorWithDetail(u"错误"_s, outcome.Message, outcome.Detail);
        return;
    }
    ShowTip(u"确认成功!"_s);
    // Uses the department read at the start and the number GiveBackSummary returned. The refresh
    // follows the printing and drops what is no longer open.
    PrintBorrowReturnSummaryReport(outcome.Number.trimmed(), PrintMode, dept, u"0"_s);
    TBtnRefreshClick();
}

// Works on borrowing lines, not on drug numbers, so it reads YPCKPCS where TickedDrugs reads
// YPNM00. The stock-out type is checked before the ticks are collected.
void TfrmYF_KSJYGH_HZ::TBtnConvertClick()
{
    const QString dept = CurrentDept();
    if (dept.isEmpty())
        return;
    if (ECmbCKLX->currentIndex() < 0 || ECmbCKLX->CurrentValue().isEmpty()) {
        ShowWarning(u"请先选择转出库类型！"_s);
        return;
    }
    QStringList lines;
    if (QuerySummary->Active()) {
        if (QuerySummary->GetState() != Query::State::Browse)
            QuerySummary->Post();
        const int at = QuerySummary->RecNo();
        // Two ticked rows holding "101,102" and "205" give the three entries 101, 102 and 205.
        // Empty parts are skipped, so a row without ids adds nothing.
        for (QuerySummary->First(); !QuerySummary->Eof(); QuerySummary->Next())
            if (QuerySummary->FieldByName(u"CKECK0"_s).AsString() == u"1"_s)
                lines += QuerySummary->FieldByName(u"YPCKPCS"_s).AsString().split(u',', Qt::SkipEmptyParts);
        QuerySummary->SetRecNo(at);
    }
    if (lines.isEmpty()) {
        ShowWarning(u"请选择要转出库的药品!"_s);
        return;
    }
    const TBorrowOutcome outcome = ConvertSummary(PharmacyDeptNo, dept, ECmbCKLX->CurrentValue(), lines, CurOperatorNo);
    if (outcome.Result == TBorrowOutcome::Refused) {
        ShowErrorDetail(u"转出库单操作失败！\r\n"_s + outcome.Message, outcome.Detail);
        return;
    }
    if (outcome.Result == TBorrowOutcome::Failed) {
        ShowErrorWithDetail(u"错误"_s, outcome.Message, outcome.Detail);
        return;
    }
    ShowTip(u"转出库成功。生成出库单号："_s + outcome.Number + u"。"_s);
}

// Prints for the current department without giving anything back: number "0" and a last argument
// of "1", where the print after a confirmed give-back passes the new number and "0".
void TfrmYF_KSJYGH_HZ::TBtnPrintClick()
{
    PrintBorrowReturnSummaryReport(u"0"_s, PrintMode, CurrentDept(), u"1"_s);
}
