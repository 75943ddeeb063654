/*
 * Shows a pharmacy's inpatient prescriptions of a period above the lines of the current one, and
 * starts editing, voiding and printing from the current row. BtnRefreshClick reads the list and
 * then has OpenLines read the lines; afterwards a move in the list reopens the lines through the
 * query's CurrentChanged signal. The Narcotic flag, set at construction, picks the extra columns,
 * the CFXZ00 condition, the order of the lines and what printing requires, while the derived
 * window supplies the state condition, the pricing class and the voiding. LastGrid, kept by the
 * event filter, tells the filter button and its menu which grid they work on.
 */
#include "uInpatientPrescriptionList.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormWidgets.h"
#include "GridDisplay.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uHisPrivate.h"
#include "uHostParams.h"
#include "uInpatientDispensing.h"
#include "uModuleGlobals.h"
#include "uOutpatientLists.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

// The derived part does not exist yet while this runs, so the pure virtuals (StateCondition,
// PricingClass, TBtnRevokeClick) must not be called from here; the buttons reach them through
// lambdas that run on a click.
TInpatientPrescriptionListForm::TInpatientPrescriptionListForm(QWidget* parent, bool narcotic)
    : TInpatientListForm(parent)
    , Narcotic(narcotic)
{
    resize(1100, 600);
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnReadCard = MakeTextButton(ToolBar1, u"TBtnReadCard"_s, u"查找(&L)"_s);
    TBtnAdd = MakeTextButton(ToolBar1, u"TBtnAdd"_s, u"发药(F3)"_s);
    // The narcotic list's edit button keeps the name its layout gives it.
    TBtnEdit = MakeToolButton(ToolBar1, narcotic ? u"ToolButton1"_s : u"TBtnEdit"_s, TToolButtonKind::Edit);
    TBtnRevoke = MakeTextButton(ToolBar1, u"TBtnRevoke"_s, u"作废(&V)"_s);
    BtnRefresh = MakeToolButton(ToolBar1, u"BtnRefresh"_s, TToolButtonKind::Query);
    btnFilter = MakeToolButton(ToolBar1, u"btnFilter"_s, TToolButtonKind::Filter);
    Z1 = AddGridFilterMenu(btnFilter, u"Z1"_s);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {TBtnEdit, TBtnAdd, TBtnRevoke, TBtnReadCard, BtnRefresh, btnFilter, TBtnPrint, TBtnExit})
        tools->addWidget(b);
    tools->addStretch();

    auto* period = new QHBoxLayout;
    StartDate = NewDateEdit(pnlBaseFormContainer, u"StartDate"_s, u"yyyy-MM-dd"_s);
    EndDate = NewDateEdit(pnlBaseFormContainer, u"EndDate"_s, u"yyyy-MM-dd"_s);
    period->addWidget(new QLabel(u"开方日期(&1)"_s, pnlBaseFormContainer));
    period->addWidget(StartDate);
    period->addWidget(new QLabel(u"至(&2)"_s, pnlBaseFormContainer));
    period->addWidget(EndDate);
    period->addStretch();

    // This has to come before anything below that touches the grids or the queries: both grids and
    // both queries are null until it has run.
    QSplitter* grids = BuildListAndLines(pnlBaseFormContainer);

    QList<TInpatientColumn> columns {{u"CFLSH0"_s, u"处方号"_s, 100}, {u"ZYH000"_s, u"住院号"_s, 80},
        {u"BRXM00"_s, u"姓名"_s, 70}, {u"XB0000"_s, u"性别"_s, 40}, {u"CSRQ00"_s, u"年龄"_s, 50},
        {u"YSXM00"_s, u"医生"_s, 70}, {u"SRRQ00"_s, u"开方日期"_s, 80}, {u"JZRQ00"_s, u"记账日期"_s, 80},
        {u"DJH000"_s, u"记账单号"_s, 90}, {u"ZYTS00"_s, u"贴数"_s, 40}, {u"CFZJE0"_s, u"处方金额"_s, 80},
        {u"CFZT00"_s, u"状态"_s, 60}, {u"CH0000"_s, u"床号"_s, 50}, {u"LRY000"_s, u"录入员"_s, 70}};
    if (narcotic)
        columns << std::tuple {u"BZMC00"_s, u"病症"_s, 100} << std::tuple {u"BRDZ00"_s, u"患者地址"_s, 140};
    else
        columns << std::tuple {u"ZYDJS0"_s, u"代煎数"_s, 50};
    // The columns must be added before the footer and sum set-up below, which looks them up by
    // field name and uses the result at once.
    AddNamedColumns(DBGridEh2, columns);
    DBGridEh2->SetMultiSelect(true);
    DBGridEh2->SetStripes(true);
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->ColumnByField(u"CFLSH0"_s)->FooterKind = TFooterKind::Count;
    SumAmount(DBGridEh2->ColumnByField(u"CFZJE0"_s));
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    ShowList([](const QString& field, const QString& text) -> QVariant {
        // The age column is bound to the birth date, so the stored date is turned into age text
        // only for display; an empty date stays empty instead of being handed to GetAgeText.
        if (field == u"CSRQ00"_s)
            return text.isEmpty() ? QVariant() : QVariant(GetAgeText(text));
        // A state other than 0, 1 or 5 shows its raw code, so an unexpected state stays visible in
        // the list.
        if (field == u"CFZT00"_s)
            return text == u"0"_s ? u"未记账"_s : text == u"1"_s ? u"已记账"_s : text == u"5"_s ? u"已退药"_s : text;
        return {};
    });

    QList<TInpatientColumn> lineColumns {{u"YPMC00"_s, u"药品名称"_s, 140}, {u"YPGG00"_s, u"规格"_s, 80},
        {u"DJL000"_s, u"单剂量"_s, 60}, {u"PCMC00"_s, u"频次"_s, 50}, {u"YYTS00"_s, u"天数"_s, 50},
        {u"YYFF00"_s, u"用法"_s, 100}, {u"YPZSL0"_s, u"数量"_s, 50}, {u"CFDW00"_s, u"单位"_s, 40},
        {u"LSDJ00"_s, u"单价"_s, 60}, {u"C_YPJE"_s, u"金额"_s, 70}, {u"ZB0000"_s, u"组别"_s, 40},
        {u"YBLB00"_s, u"医保"_s, 50}, {u"ZFBL00"_s, u"自付"_s, 50}};
    if (narcotic)
        lineColumns << TInpatientColumn {u"YPSCCJ"_s, u"厂家"_s, 100} << TInpatientColumn {u"YPSCPH"_s, u"批号"_s, 70}
                    << TInpatientColumn {u"KPHSS0"_s, u"空瓶数"_s, 50}
                    << TInpatientColumn {u"HSKPPH"_s, u"空瓶批号"_s, 70};
    AddNamedColumns(DBGridEh1, lineColumns);
    DBGridEh1->SetStripes(true);
    DBGridEh1->SetFooterVisible(true);
    SumAmount(DBGridEh1->ColumnByField(u"C_YPJE"_s));
    ShowLines();
    DbGridEhFilter1 = new TDbGridEhFilter(this, u"DbGridEhFilter1"_s);
    DbGridEhFilter1->SetDbGridEh(DBGridEh2);
    // Until a grid has had the focus, the filter button and Z1 work on the prescriptions.
    LastGrid = DBGridEh2;

    auto* layout = new QVBoxLayout(pnlBaseFormContainer);
    layout->addWidget(ToolBar1);
    layout->addLayout(period);
    layout->addWidget(grids, 1);
    // Both grids report their focus to eventFilter; without these two calls LastGrid would stay on
    // the list.
    DBGridEh1->installEventFilter(this);
    DBGridEh2->installEventFilter(this);

    // Whatever its name says, this button reads no card here: it filters the list by its selected
    // column.
    connect(TBtnReadCard, &QToolButton::clicked, this, Guarded([this] { DbGridEhFilter1->FilterSelectedColumn(); }));
    connect(TBtnAdd, &QToolButton::clicked, this, Guarded([this] { TBtnAddClick(); }));
    connect(TBtnEdit, &QToolButton::clicked, this, Guarded([this] { TBtnEditClick(); }));
    connect(TBtnRevoke, &QToolButton::clicked, this, Guarded([this] { TBtnRevokeClick(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { BtnRefreshClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, LastGrid); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(LastGrid); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // The lines follow the list's current row through this signal alone when the user moves, so
    // code that changes the row needs no call of its own.
    connect(QueryZYCF, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] { ApplyGridSortToQuery(DBGridEh2); }));
}

void TInpatientPrescriptionListForm::FormShow()
{
    // Both ends start at today, a period of one day. Nothing is read here; the list fills when
    // BtnRefreshClick runs, from the button or through RunQuery.
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
}

bool TInpatientPrescriptionListForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two grids count, so moving the focus to a date edit or a button leaves LastGrid on
    // the grid the user was last in. The test also makes the cast valid, and the event still goes
    // on to the base.
    if (event->type() == QEvent::FocusIn && (watched == DBGridEh1 || watched == DBGridEh2))
        LastGrid = static_cast<TDBGridEh*>(watched);
    return TInpatientListForm::eventFilter(watched, event);
}

void TInpatientPrescriptionListForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TInpatientListForm::FormKeyDown(key, shift);
    // Alt+1 and Alt+2 go to the two dates, matching the accelerators in their labels. The key is
    // passed by reference, so ListKeys sees what the base handler left in it.
    ListKeys(key, shift, StartDate, EndDate);
}

void TInpatientPrescriptionListForm::BtnRefreshClick()
{
    DBGridEh2->setFocus();
    // Dates entered the wrong way round are swapped in these copies only: 10 March to 1 March is
    // read as 1 to 10 March, while the edits keep what was entered.
    QDate start = StartDate->date(), end = EndDate->date();
    if (end < start)
        std::swap(start, end);
    ClearGridEhFilter(DBGridEh1);
    if (!Narcotic)
        ClearGridEhFilter(DBGridEh2);
    // The number has to be taken before the queries close, because the current row is gone
    // afterwards; it is used below to return to the same prescription.
    const QString keep = Current(u"CFLSH0"_s);
    QueryCFMX->Close();
    QueryZYCF->Close();
    // Both bounds are inclusive, so equal dates give that one day. The join to BM_YGBM00 is an
    // inner one: a prescription whose CZY000 matches no YGBH00 is not listed.
    QueryZYCF->SetSQL(
        u"SELECT C.CFLSH0,C.ZYH000,C.BRXM00,C.XB0000,C.CH0000,C.CSRQ00,C.YSXM00,C.ZYTS00,C.ZYDJS0,"
        " C.SRRQ00,C.JZRQ00,C.CFZJE0,C.CFZT00,C.YPDLBH,C.DJH000,G.ZWXM00 AS LRY000,C.BCCFH0,C.SFKSLY,C.DQBQ00,"
        " C.BZMC00,C.BRDZ00,C.BRID00"
        " FROM YF_ZYCF00 C,BM_YGBM00 G WHERE C.YFBMBH=:YFBMBH AND C.SRRQ00>=:KSRQ00 AND C.SRRQ00<=:JSRQ00"_sql
        + StateCondition() + (Narcotic ? u" AND C.CFXZ00<>'0'"_sql : u" AND C.CFXZ00='0'"_sql)
        + u" AND C.CZY000=G.YGBH00 ORDER BY C.CFLSH0"_sql);
    QueryZYCF->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    // The bounds go in as eight-digit text, 5 January 2024 as 20240105, a form in which text order
    // is also date order.
    QueryZYCF->ParamByName(u"KSRQ00"_s).SetAsString(start.toString(u"yyyyMMdd"_s));
    QueryZYCF->ParamByName(u"JSRQ00"_s).SetAsString(end.toString(u"yyyyMMdd"_s));
    QueryZYCF->Open();
    DbGridEhFilter1->ClearFilter();
    const int number = QueryZYCF->FieldIndex(u"CFLSH0"_s);
    for (int r = 0; !keep.isEmpty() && r < QueryZYCF->RecordCount(); ++r)
        if (QueryZYCF->AsStringAt(r, number) == keep) {
            // Rows are counted from 0 in AsStringAt but records from 1 in SetRecNo, so a match at
            // r = 4 is record 5. If the prescription has left the list, the row stays where
            // opening put it.
            QueryZYCF->SetRecNo(r + 1);
            break;
        }
    // Called outright, so the lines match the list even when the search above moved no row, for
    // example when the list came back empty.
    OpenLines();
}

void TInpatientPrescriptionListForm::OpenLines()
{
    // Dose and days are joined to their units after trim_scale drops trailing zeros, so 2.500 with
    // mg reads 2.5mg. C_YPJE is selected as a null numeric only to give the result a column for
    // the amount. Ordinary lines are ordered by ZB0000 first, which keeps lines of one group
    // together; narcotic lines follow CFID00 alone.
    OpenLinesOf(u"select M.CFID00, M.CFLSH0, M.YPMC00, M.YPGG00, M.LSDJ00, M.YPZSL0, M.CFDW00,"
                u" concat(trim_scale(M.CSL000), M.JLDW00) DJL000, M.PCMC00,"
                u" trim(concat(trim(M.YFSMMC), trim(M.YPYFMC), trim(M.ZJYFMC), trim(M.XMYFMC))) YYFF00,"
                u" concat(trim_scale(M.YYSJ00), M.YYSJDW) YYTS00, M.ZB0000, M.ZFBL00, M.YBLB00,"
                u" M.YPSCCJ, M.YPSCPH, M.KPHSS0, M.HSKPPH, cast(null as numeric) C_YPJE"
                u" from YF_ZYCFMX M where M.CFLSH0 = :CFLSH0 and M.SFZBY0 = 'N'"_sql
        + (Narcotic ? u" order by M.CFID00"_sql : u" order by M.ZB0000, M.CFID00"_sql));
}

// Returns null when no window could be made for the class, and the window without a number loaded
// when it has no edit of that name; callers must allow for both.
TBaseDLLForm* TInpatientPrescriptionListForm::OpenInOwnWindow(
    const QString& className, const QString& editName, const QString& text)
{
    TBaseDLLForm* form = CreateFormByClassName(className);
    if (!form)
        return nullptr;
    form->show();
    form->raise();
    form->activateWindow();
    auto* edit = form->findChild<QLineEdit*>(editName);
    if (!edit)
        return form;
    edit->setText(text);
    edit->setFocus();
    // Enter in the field: the pricing windows answer it through their key preview.
    int key = Qt::Key_Return;
    // The handler is called directly, without a key event passing through the queue, so the number
    // has been handled before this returns. It takes the key by reference, hence the variable.
    form->FormKeyDown(key, Qt::NoModifier);
    return form;
}

void TInpatientPrescriptionListForm::TBtnEditClick()
{
    if (ListEmpty())
        return;
    // The state is the one read with the list, which may have changed since, so the pricing window
    // has to check again before it saves. Only state 1 is refused here; other states are opened.
    if (Current(u"CFZT00"_s).trimmed() == u"1"_s) {
        ShowWarning(u"该处方已记账，不能再修改!"_s);
        return;
    }
    OpenInOwnWindow(PricingClass(), u"UEdtCFH"_s, Current(u"CFLSH0"_s).trimmed());
}

void TInpatientPrescriptionListForm::VoidCurrent(const QString& failureMessage)
{
    QString detail;
    // Done and Moved both reread the list, because the row's state on screen no longer holds.
    // Failed leaves the list as it is, so the user stays on the same row and can try again.
    switch (VoidInpatientPrescription(Current(u"CFLSH0"_s), detail)) {
    case TInpatientVoid::Done:
        ShowMsg(u"处方已成功作废."_s);
        BtnRefreshClick();
        return;
    case TInpatientVoid::Moved:
        ShowErrorDetail(failureMessage, detail);
        BtnRefreshClick();
        return;
    case TInpatientVoid::Failed:
        ShowErrorDetail(failureMessage, detail);
        return;
    }
}

void TInpatientPrescriptionListForm::TBtnPrintClick()
{
    // The ordinary list prints only when the lines are open and there is at least one; the
    // narcotic list needs just a current prescription.
    if (!Narcotic && (!QueryCFMX->Active() || QueryCFMX->IsEmpty()))
        return;
    if (ListEmpty())
        return;
    PrintInpatientPrescriptionText(Current(u"CFLSH0"_s), Narcotic ? u"1"_s : u"0"_s, u"0"_s, u"1"_s, QString());
}
