/*
 * Lists a date range of borrowing slips above the lines of the current one, and reviews, confirms,
 * deletes or prints the slip the list stands on. InitMode has to run before anything is listed: it
 * reads the two settings, picks the list statement and loads it, and until then a query request
 * returns at once. The mode and the settings together decide which slips appear, who may act as
 * receiver and how the slip is printed. Review, confirmation and deletion hand the work to
 * functions keyed by the slip number and then reload the list.
 */
#include "UnitYF_KSJYQR.h"

#include "DBgridEhAgentUnit.h"
#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "Prompt.h"
#include "ToolButtons.h"
#include "UnitYF_UserCheck.h"
#include "uDLLDM.h"
#include "uDeptBorrowing.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uOperatorLogin.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uSlipReviewParts.h"
#include "uWardTemplateSlips.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_KSJYQR = RegisterForm<TfrmYF_KSJYQR>();

// InitMode's text is compared with this as a whole; any other text is treated as the confirmation
// mode.
const QString kReviewMode = u"科室借药审核"_s;

// Unreviewed entered slips (entry date and operator), or reviewed ones waiting for their receiver
// (review date and reviewer); RQ/SJ/ZWXM00 carry whichever the mode shows.
const Sql kUnreviewed
    = u"SELECT R.CKDH00,G.BMMC00,Y.ZWXM00,R.SRRQ00 RQ,R.SRSJ00 SJ,J.ZWXM00 JYR000,R.JYR000 JYRBH0,R.CKBMBH,"
      u"R.CKZT00 FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00 LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.CZY000"
      u" LEFT JOIN BM_YGBM00 J ON J.YGBH00=R.JYR000 WHERE R.YFBMBH=:YFBMBH AND R.CKZT00='0' AND R.CKLXBH='08'"
      u" AND R.SRRQ00 BETWEEN :KSRQ AND :JSRQ AND nvl(R.HDRQ00,'20991231')='20991231'"
      u" ORDER BY R.HDRQ00 DESC,R.HDSJ00 DESC,R.CKDH00 DESC"_sql;
// A slip belongs here by its review date and by LYR000=-1, not by CKZT00 alone, as that may be '0'
// or '1'. The columns have the same names as those of kUnreviewed, so the grid and Confirm work
// with either statement. The staff tables are outer joined, so a slip whose operator number is not
// found stays in the list without a name.
const Sql kReviewed
    = u"SELECT R.CKDH00,G.BMMC00,Y.ZWXM00,R.HDRQ00 RQ,R.HDSJ00 SJ,J.ZWXM00 JYR000,R.JYR000 JYRBH0,R.CKBMBH,"
      u"R.CKZT00 FROM YF_YPCKD0 R JOIN VW_YF_YPCKFX G ON R.CKBMBH=G.BMBH00 LEFT JOIN BM_YGBM00 Y ON Y.YGBH00=R.HDR000"
      u" LEFT JOIN BM_YGBM00 J ON J.YGBH00=R.JYR000 WHERE R.YFBMBH=:YFBMBH AND R.CKZT00 IN ('1','0')"
      u" AND R.CKLXBH='08' AND R.HDRQ00 BETWEEN :KSRQ AND :JSRQ AND R.LYR000=-1"
      u" ORDER BY R.HDRQ00 DESC,R.HDSJ00 DESC,R.CKDH00 DESC"_sql;

} // namespace

// QueryYPCKD0 gets no statement here, so the list stays empty until InitMode sets one. The queries
// are made before the grids that show them, and both grids before SetReviewGrids ties them
// together.
TfrmYF_KSJYQR::TfrmYF_KSJYQR(QWidget* parent)
    : TReviewFormBase(parent, u"科室借药确认"_s)
{
    ToolBar1 = Named<QWidget>(u"ToolBar1"_s, pnlBaseFormContainer);
    TBtnConfirm = MakeTextButton(ToolBar1, u"TBtnConfirm"_s, u"确认(&Q)"_s);
    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    TBtnQuery = MakeToolButton(ToolBar1, u"TBtnQuery"_s, TToolButtonKind::Query);
    TBtnFilter = MakeFilterButton(ToolBar1, u"TBtnFilter"_s, Z1);
    TBtnSelect = MakeToolButton(ToolBar1, u"TBtnSelect"_s, TToolButtonKind::Options);
    TBtnPrint = MakeToolButton(ToolBar1, u"TBtnPrint"_s, TToolButtonKind::Print);
    TBtnExit = MakeToolButton(ToolBar1, u"TBtnExit"_s, TToolButtonKind::Exit);
    LayOutToolBar(ToolBar1, {TBtnConfirm, TBtnDelete, TBtnQuery, TBtnFilter, TBtnSelect, TBtnPrint, TBtnExit});

    auto* top = new QWidget(pnlBaseFormContainer);
    lbSRRQ00 = Named<QLabel>(u"lbSRRQ00"_s, u"输入日期"_s, top);
    DateEdit1 = NewDateEdit(top, u"DateEdit1"_s, u"yyyy-MM-dd"_s);
    DateEdit2 = NewDateEdit(top, u"DateEdit2"_s, u"yyyy-MM-dd"_s);
    DateRangeRow(top, lbSRRQ00, DateEdit1, DateEdit2)->addStretch();

    QueryYPCKD0 = NewQuery(this, u"QueryYPCKD0"_s);
    // Prices in the line's own unit, that of its quantity: 5 支 show a 支's price, not a box's.
    QueryYPCKMX = NewCachedQuery(this, u"QueryYPCKMX"_s, BorrowedLinesSql(u"A.CKSL00"_sql));

    auto* grids = Named<QSplitter>(u"pnlGrids"_s, Qt::Vertical, pnlBaseFormContainer);
    // A personal borrowing stands out.
    DBGridEh2 = NewSlipListGrid(grids, QueryYPCKD0,
        {{u"CKDH00"_s, u"借药单号"_s, 90, {}, TFooterKind::Text, u"合计"_s},
            {u"BMMC00"_s, u"借药部门"_s, 120, {}, TFooterKind::Count}, {u"ZWXM00"_s, u"操作员"_s, 70},
            {u"RQ"_s, u"输入日期"_s, 80}, {u"SJ"_s, u"输入时间"_s, 70}, {u"JYR000"_s, u"借药人"_s, 70}});
    DBGridEh2->SetFooterVisible(true);
    DBGridEh2->SetTitleSort(TTitleSort::Markers);
    MarkPersonalBorrowing(DBGridEh2, QueryYPCKD0);
    DBGridEh1 = NewReviewGrid(grids, u"DBGridEh1"_s, QueryYPCKMX, true);
    AddReviewColumns(DBGridEh1,
        {{u"YPMC00"_s, u"药品名称"_s, 140, {}, TFooterKind::Text, u"合计"_s},
            {u"YPGG00"_s, u"规格"_s, 90, {}, TFooterKind::Count}, {u"CKDW00"_s, u"单位"_s, 40},
            {u"CKSL00"_s, u"数量"_s, 60}, {u"C_GJDJ"_s, u"购进价|单价"_s, 70, u"0.0000"_s},
            {u"C_GJJE"_s, u"购进价|金额"_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"C_LSDJ"_s, u"零售价|单价"_s, 70, u"0.0000"_s},
            {u"C_CKJE"_s, u"零售价|金额 "_s, 70, u"0.00"_s, TFooterKind::Sum},
            {u"C_JXCJ"_s, u"进销差价"_s, 70, u"0.00"_s, TFooterKind::Sum}, {u"SCPH00"_s, u"生产批号"_s, 80}},
        true);
    LayOutReview({ToolBar1, top}, grids, {DBGridEh2, DBGridEh1});

    TReviewGrids review {DBGridEh2, DBGridEh1, QueryYPCKD0, QueryYPCKMX, u"CKDH00"_s};
    review.ColumnFilter = false;
    SetReviewGrids(review);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(TBtnQuery, &QToolButton::clicked, this, Guarded([this] { TBtnQueryClick(); }));
    connect(TBtnSelect, &QToolButton::clicked, this, Guarded([this] { DBgridEhAgent1->ShowColumnChooser(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // Only the first four columns, up to RQ at index 3, are sorted through the query; SJ at 4 and
    // JYR000 at 5 leave it as it is. With no marked column value(0) is null and indexOf gives -1,
    // so clearing the marking also goes through ApplyGridSortToQuery.
    connect(DBGridEh2, &TDataGrid::SortMarkingChanged, this, Guarded([this] {
        if (DBGridEh2->Columns().indexOf(DBGridEh2->SortMarkedColumns().value(0)) < 4)
            ApplyGridSortToQuery(DBGridEh2);
    }));
}

void TfrmYF_KSJYQR::FormShow()
{
    TReviewFormBase::FormShow();
    DateEdit1->setDate(QDate::currentDate());
    DateEdit2->setDate(QDate::currentDate());
    // The margin column is withheld along with the purchase price and amount, because it would
    // give them away: a retail amount of 50.00 with a margin of 12.00 means a purchase amount of
    // 38.00.
    if (Setting_YF_SFXSGJJ == u"N"_s) {
        for (const QString& field : {u"C_GJDJ"_s, u"C_GJJE"_s, u"C_JXCJ"_s})
            DBGridEh1->ColumnByField(field)->Withhold();
    }
    DBGridEh1->ColumnByField(u"SCPH00"_s)->SetVisible(Setting_YF_SFDLSJGL != u"N"_s);
}

// One of the two settings is enough. With their defaults, "0" and "N", this is false and the
// confirmation lists only slips that carry a review date.
bool TfrmYF_KSJYQR::OneStep() const
{
    return restock_ == u"1"_s || convertible_ == u"Y"_s;
}

bool TfrmYF_KSJYQR::ListsUnreviewed() const
{
    return mode_ == kReviewMode || OneStep();
}

// The settings are read before ListsUnreviewed, which depends on them through OneStep. The
// captions have to change together with the statement, since the same three columns hold entry
// data in one and review data in the other.
void TfrmYF_KSJYQR::InitMode(const QString& mode)
{
    mode_ = mode;
    restock_ = GetSysParam(u"YF_KSJYSFZJKC"_s, u"0"_s);
    convertible_ = GetSysParam(u"YF_SFQYJYZCK"_s, u"N"_s);
    const bool unreviewed = ListsUnreviewed();
    TBtnConfirm->setText(mode_ == kReviewMode ? u"审核(&S)"_s : u"确认(&Q)"_s);
    lbSRRQ00->setText(unreviewed ? u"输入日期"_s : u"审核日期"_s);
    DBGridEh2->ColumnByField(u"ZWXM00"_s)->SetCaption(unreviewed ? u"操作员"_s : u"审核员"_s);
    DBGridEh2->ColumnByField(u"RQ"_s)->SetCaption(unreviewed ? u"输入日期"_s : u"审核日期"_s);
    DBGridEh2->ColumnByField(u"SJ"_s)->SetCaption(unreviewed ? u"输入时间"_s : u"审核时间"_s);
    QueryYPCKD0->Close();
    QueryYPCKD0->SetSQL(unreviewed ? kUnreviewed : kReviewed);
    TBtnQueryClick();
}

// The lines get half of the height and the slips the rest, so an odd height loses no pixel: 601
// becomes 301 and 300. A position the user dragged lasts until the next resize.
void TfrmYF_KSJYQR::resizeEvent(QResizeEvent* event)
{
    TReviewFormBase::resizeEvent(event);
    if (auto* grids = qobject_cast<QSplitter*>(DBGridEh1->parentWidget())) {
        const int half = grids->height() / 2;
        grids->setSizes({grids->height() - half, half});
    }
}

void TfrmYF_KSJYQR::TBtnQueryClick()
{
    if (QueryYPCKD0->SQL().isEmpty())
        return;
    const auto days = OrderedDayRange(DateEdit1->date(), DateEdit2->date());
    ReloadList([&] {
        QueryYPCKD0->Close();
        QueryYPCKD0->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
        QueryYPCKD0->ParamByName(u"KSRQ"_s).SetAsString(days.first);
        QueryYPCKD0->ParamByName(u"JSRQ"_s).SetAsString(days.second);
        QueryYPCKD0->Open();
    });
}

// A slip without loaded lines can be neither reviewed nor confirmed.
void TfrmYF_KSJYQR::TBtnConfirmClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return;
    if (mode_ == kReviewMode)
        Review(number);
    else
        Confirm(number);
}

// With "0", the default, the text slip is printed and source plays no part; with another value the
// template is printed and reprint plays no part.
void TfrmYF_KSJYQR::PrintSlip(const QString& number, QChar source, bool reprint)
{
    if (GetSysParam(u"YF_KSJYDMBID"_s, u"0"_s) == u"0"_s)
        PrintDeptBorrowingSlip(number.trimmed(), reprint);
    else
        PrintBorrowSlipByTemplate(number.trimmed(), source);
}

void TfrmYF_KSJYQR::Review(const QString& number)
{
    int reviewer = 0;
    QString name;
    if (!VerifyStaffIdentity(u"审核人身份验证"_s, u"审核人"_s, QString::number(CurDeptNo), reviewer, name))
        return;
    // A review refused has no detail: it is told as a warning.
    if (!BorrowStepDone(ReviewBorrowSlip(number, reviewer)))
        return;
    ShowMsg(u"审核成功!"_s);
    if (ConfirmYesNo(u"是否打印?"_s, 3))
        PrintSlip(number, u'1', false);
    TBtnQueryClick();
}

// The receiver is found in one of three ways. Without the check it is the current operator; with
// it, and restock_ not "1", a person verified against a department; with restock_ "1", a person
// who gives number and password and has to be the borrower. A cancelled or failed check returns
// before anything is booked.
void TfrmYF_KSJYQR::Confirm(const QString& number)
{
    const bool checkReceiver = GetSysParam(u"YF_SFXYLYRSFYZ"_s, u"Y"_s) != u"N"_s;
    // JYRBH0 is the borrower's number; JYR000 in the list is already the name.
    const QString borrower = CurrentValue(u"JYRBH0"_s);
    const bool personal = CurrentValue(u"CKBMBH"_s) == QString::number(kPersonalBorrowing);
    int staff = checkReceiver ? -1 : CurOperatorNo;
    if (checkReceiver && restock_ != u"1"_s) {
        // A personal borrowing is taken by the borrower, checked against his own department.
        QString dept = CurrentValue(u"CKBMBH"_s);
        if (personal) {
            // Where the permission view is used, the first row in BMBH00 order counts, so of
            // departments 12 and 40 it is 12. With no row, or an empty value, the slip's own
            // CKBMBH stays in use.
            Query own(GetSysParam(u"YF_SFYZQXSZFS"_s, u"0"_s) == u"1"_s
                    ? u"select BMBH00 from VW_XT_YHBMQX where YGBH00=:YGBH00 order by BMBH00"_sql
                    : u"select BMBH00 from BM_YGBM00 where YGBH00=:YGBH00"_sql);
            own.ParamByName(u"YGBH00"_s).SetAsString(borrower);
            own.Open();
            if (!own.IsEmpty() && !own.Fields(0).AsString().isEmpty())
                dept = own.Fields(0).AsString();
        }
        QString name;
        if (!VerifyStaffIdentity(u"领药人身份验证"_s, u"领药人"_s, dept, staff, name))
            return;
        if (personal && QString::number(staff) != borrower) {
            ShowWarning(u"个人借药时请使用借药人工号进行确认！"_s);
            return;
        }
    } else if (checkReceiver) {
        PromptRequest request;
        request.kind = PromptKind::IdentityCheck;
        request.caption = u"领药人身份验证"_s;
        request.text = u"领药人"_s;
        request.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
        const PromptReply reply = Prompt().Ask(request);
        if (reply.button != PromptButton::Ok)
            return;
        // -1 is the answer for a failed password check, so it must not go on as a staff number.
        staff = VerifyOperatorPassword(reply.text.trimmed().toUpper(), reply.secret.trimmed());
        if (staff == -1)
            return;
        if (QString::number(staff) != borrower) {
            ShowWarning(u"请使用借药人工号进行确认！"_s);
            return;
        }
    }

    const TBorrowOutcome outcome = ConfirmBorrowSlip({number, staff, OneStep(), CurOperatorNo, CurDeptNo});
    if (!BorrowStepDone(outcome))
        return;
    // Printed after the commit: the slips read what is committed.
    if (convertible_ == u"Y"_s)
        PrintBorrowSlipByTemplate(number.trimmed(), u'0');
    else if (restock_ == u"1"_s && ConfirmYesNo(u"是否打印?"_s, 3))
        PrintSlip(number, u'1', false);
    ShowMsg(u"确认成功!"_s);
    TBtnQueryClick();
}

void TfrmYF_KSJYQR::TBtnPrintClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    // The same choice as after a confirmation: "Y" prints the template with source '0', and here
    // without asking.
    if (convertible_ == u"Y"_s) {
        PrintBorrowSlipByTemplate(number.trimmed(), u'0');
        return;
    }
    if (AskConfirm(u"是否打印"_s, u"询问"_s))
        PrintSlip(number, u'1', false);
}

void TfrmYF_KSJYQR::TBtnDeleteClick()
{
    const QString number = CurrentNumber();
    if (number.isEmpty())
        return;
    if (!ConfirmYesNo(u"您真的要删除当前单据吗？"_s + u"\r"_s + u"借药部门:"_s + CurrentValue(u"BMMC00"_s)
                + u",借药单号:"_s + number,
            3))
        return;
    TBorrowDelete deleted = TBorrowDelete::Gone;
    try {
        deleted = DeleteEnteredBorrowSlip(number, PharmacyDeptNo);
    } catch (const DbError& e) {
        // A lost connection goes on to the Guarded handler of the button; other database errors
        // are told here and leave the list as it is.
        if (IsConnectionLost(e))
            throw;
        ShowErrorDetail(u"错误"_s, e.ErrorText());
        return;
    }
    // Only Effective is told in words. Each outcome leads to the reload, as the list may no longer
    // match the database.
    if (deleted == TBorrowDelete::Effective)
        ShowWarning(QString::fromUtf16(kBorrowSlipEffective));
    TBtnQueryClick();
}
