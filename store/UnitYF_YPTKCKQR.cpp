/*
 * Lets the pharmacy review its returns to a drug store, several in one run. The inherited list
 * form shows what DocumentSql selects, with the current return's lines in a second query.
 * Confirming turns the selected rows into a list of numbers, puts two questions to the user and
 * hands the numbers to TStoreReturnReviewRun, which reports outcomes through a callback that
 * prints and refreshes.
 */
#include "UnitYF_YPTKCKQR.h"

#include "DataGrid.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uFormHosting.h"
#include "uGridHelpers.h"
#include "uModuleGlobals.h"
#include "uStoreDocPrint.h"
#include "uStoreReturns.h"
#include "uStoreReviewParts.h"
#include "ufrmMessage.h"

#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const bool registeredTfrmYF_YPTKCKQR = RegisterForm<TfrmYF_YPTKCKQR>();

} // namespace

TfrmYF_YPTKCKQR::TfrmYF_YPTKCKQR(QWidget* parent)
    : TStoreReturnListForm(parent)
{
    setWindowTitle(u"退库单审核"_s);
    MakeToolBarButtons(ToolBar1,
        {{&TBtnConfirm, u"TBtnConfirm"_s, TToolButtonKind::Confirm}, {&TBtnSelectAll, u"TBtnSelectAll"_s, u"全选"_s}});
    tools_->insertWidget(0, TBtnConfirm);
    tools_->insertWidget(1, TBtnSelectAll);
    DBGridEh2->SetMultiSelect(true);

    connect(TBtnConfirm, &QToolButton::clicked, this, Guarded([this] { TBtnConfirmClick(); }));
    connect(TBtnSelectAll, &QToolButton::clicked, this, Guarded([this] { TBtnSelectAllClick(); }));
    connect(TBtnPrint, &QToolButton::clicked, this, Guarded([this] { TBtnPrintClick(); }));
}

// With confirmByStore the list takes states 4 and 5, otherwise 1, 3 and 5. A stock-out hides a
// return only when its QRRQ00 is not before the return's JHRQ00; a null QRRQ00 fails that
// comparison and leaves the return listed. RKDH00 must stay selected, as TBtnConfirmClick joins
// that column.
Sql TfrmYF_YPTKCKQR::DocumentSql(bool confirmByStore) const
{
    // Listed while no stock-out of the pharmacy names the return and it has a normal line.
    return u"SELECT R.RKDH00,G.BMMC00,Y.ZWXM00,R.JHRQ00 FROM YK_YPRKD0 R,BM_BMBM00 G,BM_YGBM00 Y "
           u"WHERE R.GHDWNM=:YFBMBH AND R.BZ0000 IS NULL "_sql
        + (confirmByStore ? u"AND (R.RKZT00 in ('4','5')) "_sql : u"AND (R.RKZT00 in ('3','1','5')) "_sql)
        + u"AND R.YKBMBH=G.BMBH00 AND R.RKLXBH='06' "
          u"AND NOT EXISTS(SELECT 1 FROM YF_YPCKD0 C WHERE C.CKLXBH='05' AND C.QRRQ00>=R.JHRQ00 AND C.YFBMBH=:YFBMBH"
          u" AND C.BZ0000=R.RKDH00) "
          u"AND EXISTS(SELECT 1 FROM YK_YPRKMX X WHERE R.RKDH00=X.RKDH00 AND CXBZ00='Z') "
          u"AND R.CZYBH0=Y.YGBH00 ORDER BY R.JHRQ00 DESC"_sql;
}

void TfrmYF_YPTKCKQR::TBtnSelectAllClick()
{
    DBGridEh2->setFocus();
    DBGridEh2->selectAll();
}

void TfrmYF_YPTKCKQR::TBtnPrintClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    PrintReturnToStoreSlip(CurrentNumber(), false);
}

void TfrmYF_YPTKCKQR::TBtnConfirmClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || !QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    QString joined;
    JoinSelectedRowValues(DBGridEh2, u"RKDH00"_s, u","_s, joined);
    // With no row selected the current return is used. The comma is added because the last
    // character is cut from the shown text below: 1001 becomes "1001," here and is shown as 1001
    // again.
    if (joined.isEmpty())
        joined = CurrentNumber() + u","_s;
    const QStringList numbers = SplitReturnNumbers(joined);
    if (numbers.isEmpty()) {
        ShowMsg(u"请选择单据后再审核."_s);
        return;
    }
    QString shown = joined;
    shown.chop(1);
    if (!ConfirmYesNo(u"以下单据号将被审核:"_s + shown + u",是否继续?"_s, 3))
        return;
    // Asked once, before the run, for all its returns; answering no skips only the printing.
    const bool print = ConfirmYesNo(u"确认成功后是否打印?"_s, 3);
    TStoreReturnReviewRun::Settings settings;
    settings.OperatorNo = CurOperatorNo;
    settings.DeptNo = CurDeptNo;
    settings.RemoteLink = RemoteLink();
    TStoreReturnReviewRun run(settings);
    run.OnDocument = [this, print](const TStoreReturnOutcome& outcome) {
        if (outcome.Result == TStoreReturnOutcome::Failed) {
            ShowErrorDetail(
                u"错误"_s, outcome.Message + (outcome.Detail.isEmpty() ? QString() : u"\n"_s + outcome.Detail));
            return;
        }
        if (outcome.Result != TStoreReturnOutcome::Done)
            return;
        // Prints by the outcome's own number, since the list's current row need not be the return
        // just reviewed.
        if (print)
            PrintReturnToStoreSlip(outcome.Number, false);
        // The run works on numbers collected before it started, so reloading the list here does
        // not change what is reviewed.
        TBtnRefreshClick();
    };
    const QList<TStoreReturnOutcome> outcomes = run.Run(numbers);
    // A refusal ends the run without a word, as it always has.
    if (!outcomes.isEmpty() && outcomes.last().Result == TStoreReturnOutcome::Refused)
        return;
    ShowMsg(u"确认成功!"_s);
}
