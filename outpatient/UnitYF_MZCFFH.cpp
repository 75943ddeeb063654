/*
 * Lets a second person check prescriptions after dispensing: it lists those of this pharmacy that
 * have no checker yet, shows the lines of the current one, and records the logged-in user as its
 * checker. BtnRefreshClick loads the list and then the lines, while BtnConfirmClick reads the
 * prescription again from the database before it writes. OnEnterKey and OpenPrescriptionLines do
 * not depend on the form and can be used by other windows as well.
 */
#include "UnitYF_MZCFFH.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPrescriptionWrites.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_MZCFFH = RegisterForm<TfrmYF_MZCFFH>();

// Turns a status code into its text for display; a code outside the table is shown as it is, so
// "2" gives "已发药" and "9" stays "9".
QString StateName(const QString& code)
{
    static const QHash<QString, QString> names {{u"0"_s, u"未记账"_s}, {u"1"_s, u"已记账"_s}, {u"2"_s, u"已发药"_s},
        {u"3"_s, u"已作废"_s}, {u"4"_s, u"未审核"_s}, {u"5"_s, u"已退药"_s}, {u"6"_s, u"已退费"_s}};
    return names.value(code, code);
}

// Runs a handler when Enter is pressed, on the main keyboard or the number pad. The key press is
// then consumed and the watched widget does not see it; all other events pass through.
class EnterKeyFilter : public QObject
{
public:
    EnterKeyFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , handler_(std::move(handler))
    { }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        RunGuarded(handler_);
        return true;
    }

private:
    std::function<void()> handler_;
};

} // namespace

// The filter is a child of the edit and is deleted with it, so whatever the handler captures must
// live at least as long as the edit. Qt asks the filter installed last first, and this one
// consumes Enter: a second call for the same edit would silence the first handler.
void OnEnterKey(QWidget* edit, std::function<void()> handler)
{
    edit->installEventFilter(new EnterKeyFilter(edit, std::move(handler)));
}

// Opens the lines of one prescription in the given query, ordered by group and then by line.
// Amounts are rounded in the database with the pharmacy's line rounding mode and digits, and
// returned lines are not filtered out.
void OpenPrescriptionLines(Query* query, const QString& prescriptionNo)
{
    // The format drops trailing zeros but can leave a bare point, which rtrim removes: 2 becomes
    // "2." and then "2", while 0.5 stays "0.5". A missing dose gives null, so that the unit does
    // not stand there alone.
    ReopenQuery(query,
        u"select X.CFID00,X.CFLSH0,X.THBZ00,X.YPMC00,X.YPGG00,"
        " case when X.CSL000 is null then null else "
        "rtrim(to_char(X.CSL000,'fm999999990.9999'),'.')::varchar2||X.JLDW00 end "
        "DJL000,"
        " X.PCMC00,X.YYSJ00||X.YYSJDW YYTS00,"
        " concat(trim(X.YFSMMC),trim(X.YPYFMC),trim(X.ZJYFMC),trim(X.XMYFMC)) YYFF00,"
        " X.YPZSL0,X.CFDW00,X.LSDJ00,SF_YF_EXROUND(X.YPZSL0*X.LSDJ00,:CZFS,:SRWS) C_YPJE,"
        " X.ZB0000,X.YBLB00,X.ZFBL00"
        " from YF_MZCFMX X where X.CFLSH0=:CFLSH0 and X.SFZBY0='N'"
        " order by X.ZB0000,X.CFID00"_sql,
        {{u"CFLSH0"_s, prescriptionNo}, {u"CZFS"_s, int(RxLineRoundMode)}, {u"SRWS"_s, int(RxLineAmountDigits)}});
}

// The queries are made before the navigator and the grids, which are bound to them on creation.
TfrmYF_MZCFFH::TfrmYF_MZCFFH(QWidget* parent)
    : TBaseDLLForm(parent, u"门诊处方复核"_s, {1100, 650})
{
    BtnConfirm = MakeTextButton(pnlBaseFormContainer, u"BtnConfirm"_s, u"复核(&Q)"_s);
    TBtnLocate = MakeTextButton(pnlBaseFormContainer, u"TBtnLocate"_s, u"查找(&L)"_s);
    BtnRefresh = MakeTextButton(pnlBaseFormContainer, u"BtnRefresh"_s, u"刷新(&R)"_s);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    UEdtCFH = new TUserMaskEdit(pnlBaseFormContainer, u"UEdtCFH"_s);
    UEdtCFH->SetUserMaskType({TUserMaskValue::uvInt});

    QueryMZCF = NewQuery(this, u"QueryMZCF"_s);
    QueryCFMX = NewQuery(this, u"QueryCFMX"_s);
    DBNavigator1 = new TDBNavigator(pnlBaseFormContainer, u"DBNavigator1"_s, QueryMZCF);

    DBGridEh2 = NewListGrid(pnlBaseFormContainer, u"DBGridEh2"_s, QueryMZCF,
        {{u"CFLSH0"_s, u"处方号"_s, 110}, {u"GHH000"_s, u"挂号号"_s, 100}, {u"BRXM00"_s, u"姓名"_s, 70},
            {u"XB0000"_s, u"性别"_s, 40}, {u"BRNL00"_s, u"年龄"_s, 50}, {u"YSXM00"_s, u"医生"_s, 60},
            {u"GHKSMC"_s, u"科室"_s, 80}, {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80},
            {u"CFZT00"_s, u"状态"_s, 60}, {u"DJH000"_s, u"单据号"_s, 100}, {u"ZYTS00"_s, u"贴数"_s, 40},
            {u"ZYDJS0"_s, u"代煎数"_s, 50}, {u"CFZJE0"_s, u"处方金额"_s, 70}, {u"LRY000"_s, u"录入员"_s, 60}},
        u"CFZJE0"_s);
    DBGridEh2->ColumnByField(u"GHH000"_s)->FooterKind = TFooterKind::Count;
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    ShowAsDate(DBGridEh2, {u"SRRQ00"_s, u"JZRQ00"_s});
    // Looked up once, after NewListGrid has made the columns; the handler below compares each
    // painted cell with this index.
    const int stateColumn = DBGridEh2->ColumnIndexOfField(u"CFZT00"_s);
    // Replaces only the displayed text of the status column; the dataset keeps the code. The value
    // is read by record number because the grid paints many rows while the query stands on just
    // one.
    DBGridEh2->OnGetContentStyle = [this, stateColumn](int record, int column, int role) -> QVariant {
        if (role != Qt::DisplayRole || column != stateColumn)
            return {};
        return StateName(QueryMZCF->AsStringAt(record, QueryMZCF->FieldIndex(DBGridEh2->Column(column)->FieldName())));
    };

    DBGridEh1 = NewListGrid(pnlBaseFormContainer, u"DBGridEh1"_s, QueryCFMX,
        {{u"THBZ00"_s, u"标志"_s, 50}, {u"YPMC00"_s, u"药品名称"_s, 160}, {u"YPGG00"_s, u"规格"_s, 90},
            {u"DJL000"_s, u"单剂量"_s, 70}, {u"PCMC00"_s, u"频次"_s, 60}, {u"YYFF00"_s, u"用法"_s, 100},
            {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40}, {u"LSDJ00"_s, u"单价"_s, 70},
            {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40}, {u"YBLB00"_s, u"医保类别"_s, 60},
            {u"ZFBL00"_s, u"自付比例"_s, 60}},
        u"C_YPJE"_s);
    // PickList and KeyList belong together by position: the stored "2" is shown as "缺药". An entry
    // added to one needs its partner at the same place in the other.
    DBGridEh1->ColumnByField(u"THBZ00"_s)->PickList = {u"正常"_s, u"错误"_s, u"缺药"_s, u"缺钱"_s, u"其他"_s};
    DBGridEh1->ColumnByField(u"THBZ00"_s)->KeyList = {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    DBGridEh1->ColumnByField(u"YBLB00"_s)->PickList = {u"甲类"_s, u"乙类"_s, u"民族"_s, u"非医保"_s};
    DBGridEh1->ColumnByField(u"YBLB00"_s)->KeyList = {u"4"_s, u"5"_s, u"6"_s, u"7"_s};
    DBGridEh1->ColumnByField(u"LSDJ00"_s)->DisplayFormat = u"0.0000"_s;
    // Insured lines in green.
    DBGridEh1->OnGetCellColors = [this](int record, TGridColumn*, QColor&, QColor& text) {
        // "7" is the key listed above as "非医保"; lines with that code keep the normal text colour.
        // The code is read for the painted record, not for the current row.
        if (QueryCFMX->AsStringAt(record, QueryCFMX->FieldIndex(u"YBLB00"_s)) != u"7"_s)
            text = Qt::darkGreen;
    };

    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);

    LayOutListOverLines(pnlBaseFormContainer,
        {ToolRow(pnlBaseFormContainer,
            {BtnConfirm, TBtnLocate, BtnRefresh, TBtnExit, DBNavigator1, u"开方日期"_s, StartDate, u"--"_s, EndDate,
                u"处方号"_s, UEdtCFH})},
        DBGridEh2, DBGridEh1);

    connect(BtnConfirm, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtnConfirmClick(); }); });
    connect(BtnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { BtnRefreshClick(); }); });
    connect(TBtnLocate, &QToolButton::clicked, this,
        [this] { RunGuarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    OnEnterKey(UEdtCFH, [this] { BtnRefreshClick(); });
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this,
        [this] { RunGuarded([this] { ApplyGridSortToQuery(DBGridEh2); }); });
    FollowListRows(this, QueryMZCF, [this] { OpenLines(); });
}

// Sets both dates to today and puts the cursor in the number field. Nothing is queried here; the
// list is loaded by the refresh button or by Enter in that field.
void TfrmYF_MZCFFH::FormShow()
{
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
    UEdtCFH->setFocus();
}

void TfrmYF_MZCFFH::FormClose(TCloseAction& action)
{
    QueryMZCF->Close();
    QueryCFMX->Close();
    TBaseDLLForm::FormClose(action);
}

void TfrmYF_MZCFFH::FormActivate()
{
    ShowModuleHint(QString());
}

void TfrmYF_MZCFFH::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {StartDate, EndDate, DBGridEh2, DBGridEh1});
}

// Loads the prescriptions written in the date range with status 2 or 6, of kind '0' and without a
// checker. A typed prescription number narrows this further but does not replace the dates, so a
// number from outside the range finds nothing.
void TfrmYF_MZCFFH::BtnRefreshClick()
{
    UEdtCFH->setFocus();
    QString from = StartDate->date().toString(u"yyyyMMdd"_s);
    QString to = EndDate->date().toString(u"yyyyMMdd"_s);
    // Text in the form yyyyMMdd sorts like the dates themselves, so a reversed range such as
    // 20240310 to 20240305 is recognised and turned round; "between" would find nothing with the
    // larger value first.
    if (to < from)
        std::swap(from, to);
    // Remembered before the query is reopened, so that the same prescription can be looked up
    // afterwards. It may be missing from the new result, for instance once it has been checked.
    const QString current
        = QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString();
    const QString typed = UEdtCFH->text().trimmed();
    // Prescriptions without a registration (walk-in) are checked too: the joins keep them.
    Sql sql = u"select C.CFLSH0,C.GHH000,C.BRXM00,C.XB0000,C.BRID00,C.CSRQ00,"
              " case when C.CSRQ00 is null then null else cast(SF_BQ_CSRQTONL(C.CSRQ00) as varchar2(20)) end BRNL00,"
              " C.YSXM00,C.GHKS00,M.BMMC00 GHKSMC,C.ZYTS00,C.ZYDJS0,C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,"
              " C.DJH000,C.CFXZ00,G.ZWXM00 LRY000,C.BCCFH0,C.CFSRBZ,C.FYR000,B.FBBH00"
              " from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00=M.BMBH00"
              " left join BM_YGBM00 G on C.CZY000=G.YGBH00 left join SF_BRXXB0 B on C.GHID00=B.GHID00"
              " where C.YFBMBH=:YFBMBH and C.SRRQ00 between :FROM and :TO and C.CFZT00 in ('2','6')"
              " and C.FHR000 is null and C.CFXZ00='0'"_sql;
    QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"FROM"_s, from}, {u"TO"_s, to}};
    if (!typed.isEmpty()) {
        sql += u" and C.CFLSH0=:CFLSH0"_sql;
        params.insert(u"CFLSH0"_s, typed);
    }
    sql += u"\n order by C.CFLSH0"_sql;
    ReopenQuery(QueryMZCF, sql, params);
    ClearGridEhFilter(DBGridEh2);
    if (!current.isEmpty())
        QueryMZCF->Locate(u"CFLSH0"_s, {current});
    // Called after the cursor has been placed, so that the lines belong to the row finally
    // reached.
    OpenLines();
}

// Reopens the query even without a current prescription, then with an empty number, so that the
// lines of the previous one do not stay on screen.
void TfrmYF_MZCFFH::OpenLines()
{
    OpenPrescriptionLines(QueryCFMX,
        QueryMZCF->Active() && !QueryMZCF->IsEmpty() ? QueryMZCF->FieldByName(u"CFLSH0"_s).AsString() : QString());
}

// Records the current user as checker of the current prescription. The list is not reloaded
// afterwards: the row stays until the next refresh, and confirming it again ends at the first
// check below.
void TfrmYF_MZCFFH::BtnConfirmClick()
{
    if (!QueryMZCF->Active() || QueryMZCF->IsEmpty())
        return;
    const QString no = QueryMZCF->FieldByName(u"CFLSH0"_s).AsString();
    // Checker and dispenser are read afresh, because the list may be older than a check made at
    // another workstation.
    auto now = OpenNewQuery(u"select FHR000,FYR000 from YF_MZCF00 where CFLSH0=:CFLSH0"_sql, {{u"CFLSH0"_s, no}});
    if (!now->FieldByName(u"FHR000"_s).AsString().isEmpty()) {
        ShowMsg(u"该处方已复核！"_s);
        return;
    }
    // Keeps the check with a second person: whoever dispensed the prescription cannot confirm it.
    if (now->FieldByName(u"FYR000"_s).AsString() == CheckerNo) {
        ShowError(u"复核人不能是发药人本人!"_s);
        return;
    }
    // Another user may still get in between the reading above and this write, so the outcome has
    // to be evaluated too. Failed shows the error with its detail.
    const TDispensingOutcome outcome = RecordPrescriptionChecker(no, CheckerNo);
    if (outcome.Result == TDispensingOutcome::Failed) {
        ShowErrorDetail(u"错误\n操作失败,可能该处方已被处理了."_s, outcome.Detail);
        return;
    }
    // An outcome that is neither Failed nor Ok is reported as already checked, the same message as
    // in the check before the write.
    ShowMsg(outcome.Ok() ? u"处方已成功审核."_s : u"该处方已复核！"_s);
}
