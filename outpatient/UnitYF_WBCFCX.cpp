/*
 * Shows external prescriptions dispensed in a date range and writes off the selected one. Search
 * fills the list, and OpenLines follows the current row by LSH000, the key that joins header,
 * lines and write-off. WriteOff leaves the database work to WriteOffExternalPrescription, reports
 * its outcome and searches again after a success.
 */
#include "UnitYF_WBCFCX.h"

#include "DataGrid.h"
#include "Database.h"
#include "FormQueries.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "UnitYF_Pub_Components.h"
#include "UnitYF_WBCFFY.h"
#include "uDLLDM.h"
#include "uExternalPrescriptions.h"
#include "uFormHosting.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Setting up this constant registers the window; it has to stay even though nothing reads it.
const bool registeredTfrmYF_WBCFCX = RegisterForm<TfrmYF_WBCFCX>();

} // namespace

TfrmYF_WBCFCX::TfrmYF_WBCFCX(QWidget* parent)
    : TBaseDLLForm(parent, u"外部处方冲销"_s, {1000, 600})
{
    btnQuery = MakeToolButton(pnlBaseFormContainer, u"btnQuery"_s, TToolButtonKind::Confirm);
    btnQuery->setText(u"查询(&Q)"_s);
    TBtnCX = MakeTextButton(pnlBaseFormContainer, u"TBtnCX"_s, u"冲销(&B)"_s);
    TBtnExit = MakeToolButton(pnlBaseFormContainer, u"TBtnExit"_s, TToolButtonKind::Exit);
    StartDate = MakeDateEdit(pnlBaseFormContainer, u"StartDate"_s);
    EndDate = MakeDateEdit(pnlBaseFormContainer, u"EndDate"_s);
    QHBoxLayout* toolbar
        = ToolRow(pnlBaseFormContainer, {btnQuery, TBtnCX, TBtnExit, u"发药日期"_s, StartDate, u"--"_s, EndDate});

    qryWBCF00 = NewQuery(this, u"qryWBCF00"_s);
    qryWBCFMX = NewQuery(this, u"qryWBCFMX"_s);
    dbgWBCF00 = NewExternalGrid(pnlBaseFormContainer, u"dbgWBCF00"_s, qryWBCF00, u"col"_s,
        {{u"CFZTMC"_s, u"状态"_s}, {u"CFLSH0"_s, u"处方号"_s}, {u"BRXM00"_s, u"姓名"_s}, {u"BRXB00"_s, u"性别"_s},
            {u"BRNL00"_s, u"年龄"_s}, {u"WBYYMC"_s, u"医院"_s}, {u"KDKSMC"_s, u"开单科室"_s},
            {u"KDYSXM"_s, u"开单医生"_s}, {u"ZYTS00"_s, u"中药贴数"_s}, {u"CFZJE0"_s, u"金额"_s},
            {u"FYRQ00"_s, u"发药日期"_s}, {u"FYSJ00"_s, u"发药时间"_s}},
        80);
    dbgWBCFMX = NewExternalLineGrid(pnlBaseFormContainer, qryWBCFMX);
    LayOutListOverLines(pnlBaseFormContainer, {toolbar}, dbgWBCF00, dbgWBCFMX);

    connect(btnQuery, &QToolButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(TBtnCX, &QToolButton::clicked, this, [this] { RunGuarded([this] { WriteOff(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { CloseForm(); });
    // Moving through the list reloads the lines below it, so the lower grid belongs to the row
    // that WriteOff would take.
    FollowListRows(this, qryWBCF00, [this] { OpenLines(); });
}

void TfrmYF_WBCFCX::FormShow()
{
    // Both ends start at today, so the first search covers one day.
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
}

// A prescription leaves the list once a row in state '5' names it in CXLSH0: if that field holds
// 100, the row with LSH000 100 is no longer shown. The dates are passed as yyyyMMdd text, which
// sorts in date order, and both end days are included.
void TfrmYF_WBCFCX::Search()
{
    // Dispensed prescriptions of the period without a write-off; the state column reads as the state's text.
    ReopenQuery(qryWBCF00,
        u" select '1' flag,A.*, case A.CFZT00 when '0' then '录入' when '1' then '收费' when '2' then '发药'"
        " when '3' then '作废' when '6' then '退费' end CFZTMC"
        " from YF_WBCFB0 A  where FYRQ00 >= :STARTDATE and FYRQ00 <= :ENDDATE"
        " and not exists ( select 1 from YF_WBCFB0 where cfzt00='5' and CXLSH0=A.LSH000 ) "
        " and cfzt00 = '2' order by A.LSH000"_sql,
        {{u"STARTDATE"_s, StartDate->date().toString(u"yyyyMMdd"_s)},
            {u"ENDDATE"_s, EndDate->date().toString(u"yyyyMMdd"_s)}});
    OpenLines();
}

void TfrmYF_WBCFCX::OpenLines()
{
    // With an empty or closed list the query is still reopened, with an empty key, rather than
    // leaving the lines of the last prescription on show.
    const QString lsh
        = qryWBCF00->Active() && !qryWBCF00->IsEmpty() ? qryWBCF00->FieldByName(u"LSH000"_s).AsString() : QString();
    ReopenQueryByParam(
        qryWBCFMX, u" select * from yf_wbcfmx where lsh000= :lsh000 order by CFID00"_sql, u"lsh000"_s, lsh);
}

void TfrmYF_WBCFCX::WriteOff()
{
    if (!qryWBCF00->Active() || qryWBCF00->IsEmpty())
        return;
    // Copied before the call, because the Search at the end replaces the rows.
    const QString lsh = qryWBCF00->FieldByName(u"LSH000"_s).AsString();
    TDispensingOutcome outcome;
    try {
        outcome = WriteOffExternalPrescription(lsh, CurOperatorNo, CurDeptNo);
    } catch (const DbError& e) {
        // A database error ends the method here, with the list left as it was.
        ShowConnectionLost(e);
        return;
    }
    // A refusal is tested before the general failure because its text belongs under a fixed
    // heading; other failures bring their own heading and detail.
    if (outcome.Result == TDispensingOutcome::Refused) {
        ShowErrorDetail(u"出错!"_s, outcome.Message);
        return;
    }
    if (!outcome.Ok()) {
        ShowErrorDetail(outcome.Message, outcome.Detail);
        return;
    }
    ShowTip(u"外部处方已冲销成功！"_s);
    // Searching again takes the prescription just written off out of the list, so it cannot be
    // picked there a second time.
    Search();
}
