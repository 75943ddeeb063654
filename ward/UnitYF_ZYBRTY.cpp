/*
 * Finds the slips dispensed to one inpatient by this pharmacy, shows what is left on the current
 * slip, and sends the quantities typed there as a return request. QuerySlips fills QueryYPXX,
 * LoadLines fills QueryPrint_KF for its current row, and MakeRequest gathers the changed rows and
 * hands them to TWardReturnRequest. All three read the inpatient number from UMEdtZYH. Once a
 * request is made both queries are closed, and the next one starts again with QuerySlips.
 */
#include "UnitYF_ZYBRTY.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UserMaskEdit.h"
#include "uChangedRows.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uWardReturnRequests.h"
#include "uWardWidgets.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_ZYBRTY = RegisterForm<TfrmYF_ZYBRTY>();

} // namespace

TfrmYF_ZYBRTY::TfrmYF_ZYBRTY(QWidget* parent)
    : TWardRequestForm(parent, u"住院病人退药"_s)
{
    QWidget* c = pnlBaseFormContainer;
    TBtnCX = MakeTextButton(c, u"TBtnCX"_s, u"开单(&B)"_s);
    MakeTools(TBtnCX);
    MakeQueries();
    // Typed quantities stay in the query as pending changes; MakeRequest reads them with
    // ModifiedRows, and CancelUpdates can drop them.
    QueryPrint_KF->SetCachedUpdates(true);

    UMEdtZYH = new TUserMaskEdit(c, u"UMEdtZYH"_s);
    UMEdtZYH->MaxLength = 12;
    UMEdtZYH->setMaxLength(12);
    EdtXM = NamedEdit(c, u"EdtXM"_s);
    EdtXM->setReadOnly(true);
    StartDate = DateEdit(c, u"StartDate"_s);
    EndDate = DateEdit(c, u"EndDate"_s);
    MakeGrids();

    TotalCaption(DBGridEh1->AddColumn(u"colCKDH00"_s, u"CKDH00"_s, u"领药单号"_s, 100));
    DBGridEh1->AddColumn(u"colBMMC00"_s, u"BMMC00"_s, u"病区"_s, 90);
    DBGridEh1->AddColumn(u"colFYRQ00"_s, u"FYRQ00"_s, u"发药日期"_s, 80)->FooterKind = TFooterKind::Count;
    AddReviewColumns(DBGridEh1,
        {{u"FYSJ00"_s, u"发药时间"_s, 70}, {u"LYRQ00"_s, u"领药日期"_s, 80}, {u"LYSJ00"_s, u"领药时间"_s, 70}});
    DBGridEh1->ColumnsChanged();

    DBGridEh2->SetEditable(true);
    DBGridEh2->AddColumn(u"colZYH000"_s, u"ZYH000"_s, u"住院号"_s, 80)->SetVisible(false);
    DBGridEh2->AddColumn(u"colCH0000"_s, u"CH0000"_s, u"床号"_s, 50)->SetVisible(false);
    DBGridEh2->AddColumn(u"colBRXM00"_s, u"BRXM00"_s, u"病人"_s, 60)->SetVisible(false);
    AddReviewColumns(DBGridEh2,
        {{u"YPMC00"_s, u"药品名称"_s, 200}, {u"DJL000"_s, u"单剂量"_s, 60}, {u"PCMC00"_s, u"频次"_s, 50},
            {u"YYFF00"_s, u"用药方法"_s, 90}, {u"LSDJ00"_s, u"单价"_s, 60}, {u"LYSL00"_s, u"数量"_s, 60},
            {u"SYSL00"_s, u"剩余数量"_s, 60}, {u"BCCXSL"_s, u"冲销数量"_s, 60}});
    SumFooter(DBGridEh2->AddColumn(u"colC_YPJE"_s, u"C_YPJE"_s, u"金额(元)"_s, 70))->DisplayFormat = u"0.00"_s;
    DBGridEh2->ColumnsChanged();
    // Runs after the last AddColumn, since it locks just the columns that exist by then: BCCXSL
    // alone stays open for typing.
    for (TGridColumn* column : DBGridEh2->Columns())
        column->ReadOnly = column->FieldName() != u"BCCXSL"_s;

    auto* criteria = new QHBoxLayout;
    AddCaptioned(criteria, c,
        {{u"住院号(&1)"_s, UMEdtZYH}, {u"姓名"_s, EdtXM}, {u"发药日期(&2)"_s, StartDate}, {u"至(&3)"_s, EndDate}});
    LayOut(criteria, Qt::Vertical);

    connect(TBtnCX, &QToolButton::clicked, this, Guarded([this] { MakeRequest(); }));
    connect(BtnRefresh, &QToolButton::clicked, this, Guarded([this] { QuerySlips(); }));
    connect(UMEdtZYH, &QLineEdit::returnPressed, this, Guarded([this] { QuerySlips(); }));
    connect(DBGridEh1, &QAbstractItemView::clicked, this, Guarded([this] { FocusQuantity(); }));
    FollowEnteredGrid();
}

void TfrmYF_ZYBRTY::FormShow()
{
    const QDate today = QDate::currentDate();
    StartDate->setDate(today);
    EndDate->setDate(today);
    UMEdtZYH->clear();
    UMEdtZYH->setFocus();
}

void TfrmYF_ZYBRTY::QuerySlips()
{
    DBGridEh1->setFocus();
    ClearGridEhFilter(DBGridEh1);
    const QString current
        = QueryYPXX->Active() && !QueryYPXX->IsEmpty() ? QueryYPXX->FieldByName(u"CKDH00"_s).AsString() : QString();
    // A reversed range would match nothing, so the ends are exchanged: the 10th to the 5th is
    // searched as the 5th to the 10th, while the edits keep what was typed.
    QDate from = StartDate->date(), to = EndDate->date();
    if (to < from)
        std::swap(from, to);
    // DISTINCT folds the rows of one slip that agree in the selected columns. A slip is listed
    // while at least one row has YPZSL0 above ZCXSL0: with one row at 10 and 10 and another at 10
    // and 4, it still shows. The dates are compared as yyyyMMdd text, which sorts in date order.
    ReopenQuery(QueryYPXX,
        u"SELECT DISTINCT Q.CKDH00,Q.FYRQ00,Q.FYSJ00,Q.ZYH000,Q.LYRQ00,"
        "Q.LYSJ00,Q.BRXM00,Q.BQBMBH,B.BMMC00"
        " FROM YF_YZYPSQ Q,BM_BMBM00 B"
        " WHERE Q.YFBMBH=:YFBMBH"
        " AND  Q.ZYH000=:ZYH000"
        " AND  Q.FYRQ00>=:KSRQ00"
        " AND  Q.FYRQ00<=:JSRQ00"
        " AND  Q.BQBMBH=B.BMBH00"
        " AND  Q.QLZT00 IN ('2','4')"
        " AND  Q.YPZSL0>Q.ZCXSL0 "
        " ORDER BY Q.CKDH00"_sql,
        {{u"YFBMBH"_s, PharmacyDeptNo}, {u"ZYH000"_s, UMEdtZYH->text().trimmed()},
            {u"KSRQ00"_s, from.toString(u"yyyyMMdd"_s)}, {u"JSRQ00"_s, to.toString(u"yyyyMMdd"_s)}});
    QueryYPXX->First();
    EdtXM->setText(QueryYPXX->IsEmpty() ? QString() : QueryYPXX->FieldByName(u"BRXM00"_s).AsString());
    if (!current.isEmpty())
        QueryYPXX->Locate(u"CKDH00"_s, {current});
    LoadLines();
}

// Without a current slip the line query is closed, so the lines of an earlier slip cannot stay on
// screen. The test comes first because the parameters below read the current row.
void TfrmYF_ZYBRTY::LoadLines()
{
    ClearGridEhFilter(DBGridEh2);
    if (!QueryYPXX->Active() || QueryYPXX->IsEmpty()) {
        QueryPrint_KF->Close();
        return;
    }
    // A CSL000 whose text starts with a point gets a leading zero, so .5 reads 0.5 before its
    // unit. SYSL00 is what is left, 10 less 4 giving 6, whereas C_YPJE prices the whole YPZSL0,
    // here 10.
    ReopenQuery(QueryPrint_KF,
        u"SELECT ZYH000,trim(YPMC00)::varchar2||'/'||trim(YPGG00)::varchar2 as YPMC00,"
        " case when substr(cast(CSL000 as varchar2(20)),1,1)='.' then '0' end::varchar2"
        "||cast(CSL000 as varchar2(20))||JLDW00"
        " AS DJL000,"
        " PCMC00,CH0000,"
        " rtrim(YFSMMC)::varchar2||trim(YPYFMC)::varchar2||rtrim(ZJYFMC)::varchar2||trim(XMYFMC)::varchar2 as YYFF00,"
        " LSDJ00,YPZSL0,YPZSL0::varchar2||'('||rtrim(QLDW00)::varchar2||')' AS LYSL00,"
        " BRXM00,ZYID00,ZYTS00,YPDLBH,YZID00,YPQLPC,"
        " YPZSL0-ZCXSL0 SYSL00,BCCXSL,"
        " SF_YF_EXROUND(LSDJ00*YPZSL0, :CZFS, :SRWS) C_YPJE"
        " FROM YF_YZYPSQ B"
        " WHERE CKDH00=:CKDH00"
        "  AND  ZYH000=:ZYH000"
        " AND YPZSL0>ZCXSL0 "
        " ORDER BY YZID00"_sql,
        {{u"CKDH00"_s, QueryYPXX->FieldByName(u"CKDH00"_s).AsString()}, {u"ZYH000"_s, UMEdtZYH->text().trimmed()},
            {u"CZFS"_s, int(OrderLineRoundMode)}, {u"SRWS"_s, int(OrderLineAmountDigits)}});
}

void TfrmYF_ZYBRTY::FocusQuantity()
{
    DBGridEh2->setFocus();
    DBGridEh2->SetCol(DBGridEh2->ColumnIndexOfField(u"BCCXSL"_s));
}

// A DbError leaves the grid as typed, so the user can try again; a false result asks for a
// quantity and returns to its column; success closes both queries, so the lines just requested
// cannot be sent again from stale rows.
void TfrmYF_ZYBRTY::MakeRequest()
{
    if (!QueryYPXX->Active() || QueryYPXX->IsEmpty())
        return;
    const QString slip = QueryYPXX->FieldByName(u"CKDH00"_s).AsString();
    QList<std::pair<qint64, double>> quantities;
    // Rows the user did not change are not sent. An emptied cell arrives as 0.
    for (const TChangedRow& row : ModifiedRows(*QueryPrint_KF, u"YPQLPC"_s, {u"BCCXSL"_s}))
        quantities.append({row.Key.toLongLong(), row.Values.value(u"BCCXSL"_s).toDouble()});
    bool made = false;
    try {
        // The quantities written go with the request, or with its refusal.
        made = TWardReturnRequest().Make(UMEdtZYH->text(), slip, quantities);
    } catch (const DbError& e) {
        ShowWriteError(e);
        return;
    }
    if (!made) {
        // Asked once the written zeros are rolled back: the slip's lines are not held while the box waits.
        QueryPrint_KF->CancelUpdates();
        ShowMsg(u"请输入冲销数量!"_s);
        FocusQuantity();
        return;
    }
    ShowMsg(u"开单成功！"_s);
    QueryPrint_KF->Close();
    QueryYPXX->Close();
}

void TfrmYF_ZYBRTY::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TWardRequestForm::FormKeyDown(key, shift);
    // The position in the list is the digit, as the captions (&1) to (&3) show; the two nullptr
    // keep 4 and 5 free, so the grids answer to 6 and 7.
    FocusOnAltDigit(key, shift, {UMEdtZYH, StartDate, EndDate, nullptr, nullptr, DBGridEh1, DBGridEh2});
}
