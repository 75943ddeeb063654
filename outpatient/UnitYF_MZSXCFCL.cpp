/*
 * Lists one pharmacy's prescriptions in state '0' or '4' for a date range and voids or deletes the
 * current one. BtnRefreshClick loads the list, and each change of row opens that prescription's
 * lines. Both write actions take CFLSH0 and BCCFH0 from the current row, so they work only with a
 * loaded list, and they reload it when the write succeeded.
 */
#include "UnitYF_MZSXCFCL.h"

#include "DataGrid.h"
#include "Database.h"
#include "DbGridEhFilter.h"
#include "FormWidgets.h"
#include "HandlerGuard.h"
#include "ToolButtons.h"
#include "uDBNavigator.h"
#include "uDLLDM.h"
#include "uFormGridHelpers.h"
#include "uFormHosting.h"
#include "uGridFilterMenu.h"
#include "uGridHelpers.h"
#include "uListWindowLayout.h"
#include "uModuleGlobals.h"
#include "uPrescriptionMaintenance.h"
#include "uPrescriptionTextSlips.h"
#include "uPubFunction.h"
#include "uReviewFormBase.h"
#include "ufrmMessage.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Initialised for its side effect: this is what registers the window, although the constant is not
// read.
const bool registeredTfrmYF_MZSXCFCL = RegisterForm<TfrmYF_MZSXCFCL>();

} // namespace

TfrmYF_MZSXCFCL::TfrmYF_MZSXCFCL(QWidget* parent)
    : TPrescriptionListForm(parent)
{
    setWindowTitle(u"门诊失效处方清理"_s);

    TBtnDelete = MakeToolButton(ToolBar1, u"TBtnDelete"_s, TToolButtonKind::Delete);
    MakeListButtons();
    TBtnPrint->hide();
    LayOutToolBar(
        ToolBar1, {TBtnDelete, TBtnRevoke, TBtnLocate, BtnRefresh, btnFilter, TBtnPrint, TBtnExit, DBNavigator1});

    MakeListGrids(ToolRow(pnlBaseFormContainer, {u"日期"_s, StartDate, u"--"_s, EndDate}));
    BuildPrescriptionListColumns(DBGridEh2, QueryCF00);
    DBGridEh2->SetStripes(true);
    BuildPrescriptionLineColumns(DBGridEh1, QueryCFMX, false);

    connect(TBtnDelete, &QToolButton::clicked, this, Guarded([this] { TBtnDeleteClick(); }));
    connect(btnFilter, &QToolButton::clicked, this, Guarded([this] { ShowGridEhFilterDialog(this, DBGridEh2); }));
    connect(Z1, &QAction::triggered, this, Guarded([this] { ClearGridEhFilter(DBGridEh2); }));
    connect(QueryCF00, &Query::CurrentChanged, this, Guarded([this] { OpenLines(); }));
}

void TfrmYF_MZSXCFCL::FormShow()
{
    StartDate->setDate(QDate::currentDate());
    EndDate->setDate(QDate::currentDate());
}

void TfrmYF_MZSXCFCL::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TBaseDLLForm::FormKeyDown(key, shift);
    FocusOnAltDigit(key, shift, {StartDate, EndDate, DBGridEh2, DBGridEh1});
}

void TfrmYF_MZSXCFCL::BtnRefreshClick()
{
    // Taking the focus from a date box makes it finish the text being typed, so PeriodTexts gets
    // the new date.
    DBGridEh2->setFocus();
    QString start, end;
    PeriodTexts(start, end);
    ClearGridEhFilter(DBGridEh2);
    // Taken before Close, after which there is no current row to read it from.
    const QString keep = Current(u"CFLSH0"_s);
    QueryCF00->DisableControls();
    QueryCF00->Close();
    // The left joins keep prescriptions whose department or operator has no record; the names are
    // then null. The age is null where no birth date is stored.
    QueryCF00->SetSQL(
        u"select C.CFLSH0, C.GHH000, C.BRXM00, C.XB0000, C.BRID00, C.CSRQ00,"
        u" case when C.CSRQ00 is null then null else SF_BQ_CSRQTONL(C.CSRQ00) end NL0000,"
        u" C.YSXM00, C.GHKS00, M.BMMC00 GHKSMC, C.ZYTS00, C.ZYDJS0, C.SRRQ00, C.JZRQ00, C.CFZJE0, C.CFZT00,"
        u" C.YPDLBH, C.DJH000, C.CFXZ00, C.CZY000, G.ZWXM00 LRY000, C.BCCFH0, C.CFSRBZ"
        u" from YF_MZCF00 C left join BM_BMBM00 M on C.GHKS00 = M.BMBH00"
        u" left join BM_YGBM00 G on C.CZY000 = G.YGBH00"
        u" where C.YFBMBH = :YFBMBH and C.SRRQ00 between :KSRQ00 and :JSRQ00 and C.CFZT00 in ('0','4')"_sql);
    QueryCF00->AddSQL(u" order by C.CFLSH0"_sql);
    QueryCF00->ParamByName(u"YFBMBH"_s).SetAsInteger(PharmacyDeptNo);
    QueryCF00->ParamByName(u"KSRQ00"_s).SetAsString(start);
    QueryCF00->ParamByName(u"JSRQ00"_s).SetAsString(end);
    // If Open fails, the controls are switched on again before the error goes on; otherwise the
    // grid would stay cut off from its query.
    try {
        QueryCF00->Open();
    } catch (...) {
        QueryCF00->EnableControls();
        throw;
    }
    // The row is found again while the controls are still off, so the grid does not show the jump.
    ReturnToPrescription(keep);
    QueryCF00->EnableControls();
    ClearGridEhFilter(DBGridEh1);
    // Called directly, so the lines match the row even if its change was not signalled while the
    // controls were off.
    OpenLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_MZSXCFCL::TBtnRevokeClick()
{
    if (ListEmpty())
        return;
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"作废"_s))
        return;
    // Number and source are copied before the write starts, so the callback does not depend on the
    // list's current row.
    const QString number = Current(u"CFLSH0"_s);
    const QString followed = Current(u"BCCFH0"_s).trimmed();
    const TGuardedWrite outcome = RunGuardedWrite([&] {
        // When the voiding is turned down, the callback ends here and no drugs are given back. An
        // empty BCCFH0 means there is no source prescription, and voiding alone is enough.
        if (!VoidUnchargedPrescription(number, false))
            return false;
        if (!followed.isEmpty())
            GiveBackTakenOverLines(number, followed);
        return true;
    });
    if (ShowGuardedWrite(outcome, u"处方已成功作废."_s))
        BtnRefreshClick();
}

void TfrmYF_MZSXCFCL::TBtnDeleteClick()
{
    if (ListEmpty())
        return;
    if (!MayVoidOrDeleteCharged(Current(u"CFZT00"_s).trimmed() == u"1"_s, u"删除"_s))
        return;
    // DeleteGivingBack gets the source number along with the prescription's own, so giving back
    // belongs to the same call as the deletion.
    if (ShowGuardedWrite(DeleteGivingBack(Current(u"CFLSH0"_s), Current(u"BCCFH0"_s).trimmed()), u"处方已成功删除!"_s))
        BtnRefreshClick();
}

void TfrmYF_MZSXCFCL::TBtnPrintClick()
{
    // Without lines there is nothing to print, and the current row is not read.
    if (!QueryCFMX->Active() || QueryCFMX->IsEmpty())
        return;
    PrintOutpatientPrescriptionText(Current(u"CFLSH0"_s), u"0"_s, u"1"_s, u"1"_s);
}
