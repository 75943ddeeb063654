/*
 * Drives the ward dispensing actions, from choosing a waiting ward to showing its dispensing
 * window, and the reset of wards stuck in dispensing. Both dispensing actions share
 * ChooseWardAndOpen, which leads to OpenWardWindow. There the ward is taken in a committed
 * transaction before any window is built, so the later handled failures must hand it back through
 * UpdateWardDispensingState, since no rollback can reach the committed take. The reset action
 * recomputes the states first and then releases one chosen ward. The actions are registered while
 * the module loads, by the constant at the end.
 */
#include "uWardDispensingActions.h"

#include "Actions.h"
#include "Database.h"
#include "ExpandComboBox.h"
#include "HostWindow.h"
#include "UnitDLL_Action_YF_QPNV.h"
#include "UnitYF_UserCheck.h"
#include "UnitYF_XZBQ.h"
#include "uDLLDM.h"
#include "uFormHosting.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uWardDispensingState.h"
#include "ufrmMessage.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The wards of a query (BQBMMC, BQBMBH) as the chooser's items, the first chosen.
void FillWardChooser(TfrmYF_XZBQ& chooser, Query& q)
{
    // Both lists are filled in the same loop, so a name and its number share an index, and
    // CurrentValue later answers the number of the ward shown.
    QStringList names, numbers;
    for (q.First(); !q.Eof(); q.Next()) {
        names << q.FieldByName(u"BQBMMC"_s).AsString();
        numbers << q.FieldByName(u"BQBMBH"_s).AsString();
    }
    chooser.ECmb_FYBQ->addItems(names);
    chooser.ECmb_FYBQ->SetValues(numbers);
    chooser.ECmb_FYBQ->SetItemIndex(0);
}

// One reusable query together with the pharmacy and, optionally, a ward number. Open returns a
// reference to the member query, so its rows last only until the next Exec or Open and no longer
// than this object.
class WardStatements
{
public:
    explicit WardStatements(const QString& ward = {})
        : q_(Sql(), HisDatabase())
    {
        // A statement that names :BQBMBH needs a ward given here; with an empty one the parameter
        // stays unbound.
        params_ = {{u"YFBMBH"_s, PharmacyDeptNo}};
        if (!ward.isEmpty())
            params_.insert(u"BQBMBH"_s, ward);
    }
    int Exec(const Sql& sql)
    {
        Prepare(sql);
        q_.ExecSQL();
        return q_.RowsAffected();
    }
    Query& Open(const Sql& sql)
    {
        Prepare(sql);
        q_.Open();
        return q_;
    }

private:
    void Prepare(const Sql& sql)
    {
        q_.Close();
        q_.SetSQL(sql);
        // Only parameters the text mentions are set, so one object can run statements with
        // different needs: the ward list names just :YFBMBH, while the request updates name
        // :BQBMBH as well.
        for (auto it = params_.begin(); it != params_.end(); ++it)
            if (sql.Text().contains(u':' + it.key()))
                q_.ParamByName(it.key()).SetValue(it.value());
    }
    Query q_;
    QVariantMap params_;
};

// Runs step as one write block (it commits what it keeps); a database error is rolled back ("ROLLBACK")
// before the message shows. False when it failed.
template <class Step> bool Protected(Step step, const QString& message)
{
    try {
        // Declared inside the try, so unwinding destroys the transaction before the handler runs,
        // and no row locks are held while the error box waits for the user.
        Transaction tx(HisDatabase());
        step(tx);
        // True means only that nothing was thrown. A step that rolls back by itself also ends here
        // and has to report that through a captured flag.
        return true;
    } catch (const DbError& e) {
        // A lost connection is not turned into false: it passes through to the caller, without the
        // step's own message.
        if (e.ErrorKind() == DbError::Kind::ConnectionLost)
            throw;
        ShowErr(message);
        return false;
    }
}

// The wards waiting with open requests of one road (HZBZ00 '1' oral, '0' injections).
void ChooseWardAndOpen(bool oral)
{
    WardStatements wards;
    Query& q = wards.Open(oral ? u"SELECT BQBMBH,BQBMMC FROM BM_BQFYZT A"
                                 " WHERE YFBMBH=:YFBMBH"
                                 "   AND FYZT00='1'"
                                 "   AND EXISTS(SELECT 1 FROM YF_YZYPSQ B"
                                 "              WHERE YFBMBH=:YFBMBH"
                                 "                AND QLZT00 IN ('0','1')AND THBZ00='0'"
                                 "                AND A.BQBMBH=B.BQBMBH"
                                 "                AND HZBZ00='1')"
                                 " ORDER BY A.BQBMBH"_sql
                               : u"SELECT BQBMBH,BQBMMC FROM BM_BQFYZT A"
                                 " WHERE YFBMBH=:YFBMBH"
                                 "   AND FYZT00='1'"
                                 "   AND EXISTS(SELECT 1 FROM YF_YZYPSQ B"
                                 "              WHERE B.YFBMBH=:YFBMBH"
                                 "                AND B.QLZT00 IN ('0','1')AND B.THBZ00='0'"
                                 "                AND A.BQBMBH=B.BQBMBH"
                                 "                AND B.HZBZ00='0')"
                                 " ORDER BY A.BQBMBH"_sql);
    if (q.IsEmpty()) {
        ShowTip(oral ? u"无病区发口服药!"_s : u"无病区发针剂药!"_s);
        return;
    }
    // The checker identifies himself before a ward is chosen, so giving up here leaves no ward
    // taken.
    if (oral && OralSlipPrintStyle == u"3"_s) {
        int checkerNo = 0;
        QString checkerName;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"复核人"_s, QString::number(CurDeptNo), checkerNo, checkerName))
            return;
        WardCheckerName = checkerName;
    }
    TfrmYF_XZBQ chooser;
    FillWardChooser(chooser, q);
    if (chooser.ShowModal() != ModalResult::Ok)
        return;
    // Stays empty when neither button is checked, which means both kinds: "0" is long-term orders,
    // "1" short-term ones.
    QString orderKind;
    if (chooser.RadioButCZ->isChecked())
        orderKind = u"0"_s;
    else if (chooser.RadioButLZ->isChecked())
        orderKind = u"1"_s;
    const QString ward = chooser.ECmb_FYBQ->CurrentValue();
    const QString wardName = chooser.ECmb_FYBQ->currentText();
    // The last argument tells the injection window what it shows: "Y" injections, "N" oral drugs.
    // The oral window gets no such flag.
    if (!oral)
        OpenWardInjectionWindow(ward, wardName, orderKind, u"Y"_s);
    else if (GetSysParam(u"YF_KFYZFYSFTZJMS"_s, u"N"_s) != u"Y"_s)
        OpenWardOralWindow(ward, wardName, orderKind);
    else
        OpenWardInjectionWindow(ward, wardName, orderKind, u"N"_s); // oral drugs by drug summary
}

// Takes the ward, marks its requests, optionally voids those of discharged patients, then creates,
// fills and shows the window. These are separate steps with their own commits, and their order
// matters: two workstations must not both get as far as a window for one ward.
bool OpenWardWindow(const QString& wardNo, const QString& wardName, const QString& orderKind, const QString& className,
    const QString& injectionFlag)
{
    // Checked before anything is written. " 12 " is accepted and bound as "12"; an empty or
    // non-numeric value answers false without a message.
    bool wardNoValid = false;
    const int ward = wardNo.trimmed().toInt(&wardNoValid);
    if (!wardNoValid)
        return false;
    WardStatements s(QString::number(ward));
    bool takenElsewhere = false;
    const bool taken = Protected(
        [&](Transaction& tx) {
            // Only a waiting ward is taken: of two workstations choosing it, the second finds it taken.
            if (!SetWardState(ward, TWardState::Taken, TWardState::Waiting)) {
                // Protected still answers true after this rollback, so the flag alone tells "taken
                // by another workstation" from success.
                takenElsewhere = true;
                tx.Rollback();
                return;
            }
            // Runs in the same transaction as the state change, so the ward is never committed as
            // taken without its requests being marked. The optional condition skips rows whose
            // SHRQ00 is '20991231'; the IS NULL part is needed because a comparison with null is
            // not true in SQL and would drop those rows.
            s.Exec(u"UPDATE YF_YZYPSQ SET FYBZ00='1'"
                   " WHERE YFBMBH=:YFBMBH"
                   "   AND BQBMBH=:BQBMBH"
                   "   AND QLZT00 IN ('0','1')"
                   "   AND FYBZ00='0'"
                   "   AND THBZ00='0'"
                   "   AND CXBZ00='Z'"_sql
                + (GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s) == u"Y"_s
                        ? u"  AND (SHRQ00<>'20991231'  OR SHRQ00 IS NULL)"_sql
                        : Sql()));
            tx.Commit();
        },
        u"修改病区发药状态时出错!"_s);
    if (!taken)
        return false;
    if (takenElsewhere) {
        ShowWarn(u"该病区正在其他工作站发药,请选择其他病区!"_s);
        return false;
    }

    // Open requests of discharged patients ('4' and '8' in ZY_BRXXB0) are voided, except discharge medication.
    if (GetSysParam(u"YF_YFSFZDZFCYBRFCYDY"_s, u"N"_s) == u"Y"_s
        && !Protected(
            [&](Transaction& tx) {
                // A null cyrq00 is read as '20991231', which counts as not discharged, so such a
                // patient's requests stay even with brzt00 '4'. Only QLZT00 '0' is voided here,
                // though the marking above also covers '1'.
                s.Exec(
                    u"UPDATE YF_YZYPSQ a SET qlzt00='3' "
                    " WHERE a.YFBMBH=:YFBMBH"
                    "   AND a.BQBMBH=:BQBMBH"
                    "   AND a.QLZT00 IN ('0')"
                    "   AND a.CXBZ00='Z'"
                    "   and exists ("
                    "  select 1 from zy_brxxb0  where  a.zyid00=zyid00 "
                    "   and ((nvl(cyrq00,'20991231')<>'20991231') and (brzt00 in ('4','8')))) "
                    " and not exists(select 1 from bq_ypyzmx where a.yzmxid=yzmxid and trim(yzcllb)='出院带药' )"_sql);
                tx.Commit();
            },
            u"修改病区出院病人申请状态的药作废出错!"_s)) {
        // The rollback covers only the voiding; the take was committed earlier and has to be
        // undone separately.
        UpdateWardDispensingState(ward);
        return false;
    }

    TBaseDLLForm* form = nullptr;
    try {
        // Creation can fail in two ways, an exception or a null form, and the ward is handed back
        // in both.
        form = CreateFormByClassName(className);
    } catch (...) {
        UpdateWardDispensingState(ward);
        throw;
    }
    if (!form) {
        UpdateWardDispensingState(ward);
        ShowErr(u"找不到"_s + className + u"对应的功能模块"_s);
        return false;
    }
    try {
        if (!injectionFlag.isEmpty()) {
            form->setProperty("InjectionFlag", injectionFlag);
            if (injectionFlag == u"N"_s)
                form->setWindowTitle(u"病区口服发药"_s);
        }
        // Properties are set by name, so this code needs no header of the window classes. They
        // must be in place before the refresh below is invoked.
        form->setProperty("WardNo", ward);
        form->setProperty("WardName", wardName);
        form->setProperty("OrderKind", orderKind);
        // For orderKind "0" the title gains "(长嘱)--" and the ward name. An unknown kind gives an
        // empty suffix and leaves the title alone.
        const QString suffix = orderKind.isEmpty() ? u"(全部)"_s
            : orderKind == u"0"_s                  ? u"(长嘱)"_s
            : orderKind == u"1"_s                  ? u"(短嘱)"_s
                                                   : QString();
        if (!suffix.isEmpty())
            form->setWindowTitle(form->windowTitle() + suffix + u"--"_s + wardName);
        // This tells which window was built, not which drugs it shows: oral drugs opened with the
        // flag "N" use the injection window, and so its refresh method and its query.
        const bool oral = injectionFlag.isEmpty();
        // The form lives in this thread, so the call runs at once and the refresh is finished
        // before the line query is reopened.
        QMetaObject::invokeMethod(form, oral ? "RefreshPatientList" : "RefreshDrugSummary");
        if (auto* lines = form->findChild<Query*>(oral ? u"QueryFKYMX"_s : u"QueryZJYMX"_s)) {
            lines->Close();
            lines->Open();
        }
        FitOnScreen(form);
        form->show();
    } catch (...) {
        // The window goes first, so none remains on a ward that has been handed back.
        delete form;
        UpdateWardDispensingState(ward);
        throw;
    }
    return true;
}

} // namespace

void ACT_YF_BQKFFYExecute(TAction&)
{
    ChooseWardAndOpen(true);
}

void ACT_YF_BQZJFYExecute(TAction&)
{
    ChooseWardAndOpen(false);
}

bool OpenWardOralWindow(const QString& wardNo, const QString& wardName, const QString& orderKind)
{
    return OpenWardWindow(wardNo, wardName, orderKind, u"TfrmYF_BQKFFY"_s, {});
}

bool OpenWardInjectionWindow(
    const QString& wardNo, const QString& wardName, const QString& orderKind, const QString& injectionFlag)
{
    return OpenWardWindow(wardNo, wardName, orderKind, u"TfrmYF_BQZJFY"_s, injectionFlag);
}

// Works in two stages: an unconditional clean-up for the pharmacy, then the release of one ward
// the user picks. Cancelling the second stage does not undo the first, which is already committed.
void ACT_YF_BQFYZTFWExecute(TAction&)
{
    // The states of all wards are recomputed and unfinished reviews reset without a box of their own: an error
    // reaches the caller, after the block it broke was rolled back.
    WardStatements all;
    {
        // The block ends this transaction before the next one starts, so an error while resetting
        // reviews leaves the recomputed states in place.
        Transaction tx(HisDatabase());
        RecomputeWardStates();
        tx.Commit();
    }
    if (GetSysParam(u"YF_YFSFSHGNXZ"_s, u"N"_s) != u"N"_s) {
        Transaction tx(HisDatabase());
        all.Exec(u"Update YF_YZYPSQ set SHSJ00=null "
                 " where YFBMBH=:YFBMBH"
                 " and QLZT00 IN('0','1')"
                 " and CXBZ00='Z' "
                 " and THBZ00='0' "
                 " and SHRQ00='20991231' and SHSJ00 is not null"_sql);
        tx.Commit();
    }

    TfrmYF_XZBQ chooser;
    // A reset concerns the whole ward, so the order kind buttons have no meaning here.
    chooser.RadioButQB->hide();
    chooser.RadioButCZ->hide();
    chooser.RadioButLZ->hide();
    // The department name is aliased to BQBMMC because FillWardChooser reads the column under that
    // name.
    Query& q = all.Open(u"SELECT Q.BQBMBH,B.BMMC00 BQBMMC FROM BM_BQFYZT Q,BM_BMBM00 B"
                        " WHERE Q.YFBMBH=:YFBMBH"
                        "   AND Q.FYZT00='2' AND Q.BQBMBH=B.BMBH00"
                        " ORDER BY Q.BQBMBH"_sql);
    if (q.IsEmpty())
        return;
    FillWardChooser(chooser, q);
    if (chooser.ShowModal() != ModalResult::Ok)
        return;
    if (!AskConfirm(u"确保其他工作站退出对该病区的发药,否则发药过程将被取消.\r是否继续?"_s, u"询问"_s))
        return;
    const QString ward = chooser.ECmb_FYBQ->CurrentValue();
    // Decides the target state: a ward with open requests must wait again to be offered for
    // dispensing, and one without them becomes idle.
    const bool open = WardHasOpenRequests(ward);
    Protected(
        [&](Transaction& tx) {
            if (open)
                SetWardWaiting(ward);
            else
                SetWardState(ward, TWardState::Idle);
            tx.Commit();
            // Reached only when the commit did not throw, so success is not announced for a failed
            // reset.
            ShowTip(u"状态复位成功!"_s);
        },
        u"修改病区发药状态时出错!"_s);
}

void RegisterWardDispensingActions()
{
    RegisterActionOperation(u"ACT_YF_BQKFFY"_s, &ACT_YF_BQKFFYExecute);
    RegisterActionOperation(u"ACT_YF_BQZJFY"_s, &ACT_YF_BQZJFYExecute);
    RegisterActionOperation(u"ACT_YF_BQFYZTFW"_s, &ACT_YF_BQFYZTFWExecute);
}

namespace {
// The comma expression runs the registration during static initialisation, and the bool only
// carries it. The order of such initialisation across source files is not fixed, so the
// registration must not rely on another file's global objects.
const bool wardActionsRegistered = (RegisterWardDispensingActions(), true);
}
