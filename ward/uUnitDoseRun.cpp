/*
 * Carries chosen request lines through a dispensing run: checks and questions, run record, a
 * stored procedure call per patient, machine hand-over and printing. Run drives it. WriteRunRecord
 * stores the lines under a new LastRunId, and the dispensing reads its groups and patients back
 * from those rows, so nothing after it works without that record. Sheet numbers gathered in
 * SheetNumbers then feed the interfaces, the notices and the prints. Window actions and outside
 * systems are reached through replaceable functions in the host, printer and outside structs. The
 * free functions at the end serve the borrow-return rows, the hand-over of lines to a machine and
 * its candidate list.
 */
#include "uUnitDoseRun.h"

#include "Database.h"
#include "Prompt.h"
#include "UnitYF_UserCheck.h"
#include "UserMessage.h"
#include "uBYJJKManager.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uModuleGlobals.h"
#include "uMyYFTSManager.h"
#include "uOperatorLogin.h"
#include "uPubFunction.h"
#include "uSheetRemake.h"
#include "uWardSheetReports.h"
#include "uWardStatements.h"
#include "uYFPubFunction.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"
#include "ufrmProcessMan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The display name of the choice that stands for no particular set. It is compared with the
// trimmed set name, so it has to match that text exactly.
const QString kAll = u"<全部>"_s;

// Answers the first column of the first row as text, and an empty string when there is no row.
// Callers compare with literals such as "1" or "0", so a missing row counts as neither of them.
QString Value(const Sql& sql, const QVariantMap& params = {})
{
    Query q(sql);
    BindValues(q, params);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Opens and commits nothing itself: inside a caller's Transaction the statement belongs to that
// transaction. ExecCommitted is the variant for a write that has to stand on its own.
int Exec(const Sql& sql, const QVariantMap& params = {})
{
    return HisDatabase()->Execute(sql, params);
}

// One statement committed on its own.
void ExecCommitted(const Sql& sql, const QVariantMap& params = {})
{
    Transaction tx;
    Exec(sql, params);
    tx.Commit();
}

// The report calls take sheet numbers as quoted literals, A1 becoming 'A1', while the bound
// queries take the bare number. Mixing the two forms makes a lookup find nothing.
QString Quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

// Runs the release when it leaves scope, whatever way the run ends.
struct ScopeExit
{
    std::function<void()> act;
    ~ScopeExit()
    {
        // An empty function is allowed and does nothing. The action runs inside a destructor, so
        // it must not let an exception out; ReleaseMarkedLines catches its database errors for
        // that reason.
        if (act)
            act();
    }
};

// Shows the reason and answers Stopped, so that a check in Run can end in a single return
// statement.
TRunOutcome Refused(const QString& message)
{
    ShowInfo(message);
    return TRunOutcome::Stopped;
}

// Limits an update to the lines recorded for one run. The updated table must carry the alias a,
// and :ID0000 must be bound to the run id.
const Sql kLinesOfRun = u" A.YPQLPC in ( select YPQLPC from YF_ZYFYJL where id0000 = :ID0000 )"_sql;

} // namespace

// Builds the printer that really prints. Reports 4, 17 and 29 have routines of their own with
// positional arguments; other numbers go to the ward sheet report with the whole list.
TUnitDosePrinter TUnitDosePrinter::Default()
{
    TUnitDosePrinter p;
    // QStringList::value answers an empty string for a missing position, so a caller may pass
    // fewer arguments than the routine takes.
    p.Report = [](int reportNo, const QStringList& a) {
        switch (reportNo) {
        case 4:
            PrintDecoctionVoucherReport(a.value(0), a.value(1), a.value(2));
            break;
        case 17:
            PrintDecoctionLabelsForSheet(a.value(0));
            break;
        case 29:
            PrintDispensingBarcodeReport(a.value(0), a.value(1), a.value(2));
            break;
        default:
            PrintWardSheetReport(reportNo, a);
            break;
        }
    };
    p.Pause = [](int ms) {
        // The window keeps painting and answering while it waits.
        const QDeadlineTimer until(ms);
        // Each turn handles events for up to 20 ms and then sleeps 5 ms, which keeps the processor
        // idle but can overrun the requested time slightly. AllEvents includes user input, so
        // handlers of the window can run during a pause.
        while (!until.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    };
    return p;
}

TUnitDoseOutside TUnitDoseOutside::Default()
{
    TUnitDoseOutside o;
    // True only when a manager exists, its inpatient part is enabled, and both the set name and
    // the current department stand in its lists. It is asked twice in a run: before offering a
    // machine and before sending the sheets.
    o.MachineTakesRun = [](const QString& setName) {
        TgtBYJJKManager* manager = FrameMachineManager();
        return manager && manager->IsInpatientEnabled() && InCommaList(manager->DSFBYJK_ZYBYTJ, setName)
            && InCommaList(manager->DSFBYJK_YFBMBH, QString::number(CurDeptNo));
    };
    o.SendWardPackingEvent = [](const QString& sheet) {
        TgtBYJJKManager* manager = FrameMachineManager();
        // Without a manager the answer is -1. DispensePatients takes zero or more as sent, so the
        // sheet's lines are then not marked as taken by the machine.
        return manager ? manager->SendWardPackingEvent(sheet, false) : -1;
    };
    o.PushPatientInfo = [](const QString& stays) {
        TgtYFTSManager push;
        return push.PushPatientInfo(stays);
    };
    // The leading :: picks the free function. Without it the name would resolve to the member of
    // the same name in this struct.
    o.WriteFullIngredientInterface = [](const QString& sheet) { ::WriteFullIngredientInterface(sheet); };
    o.WriteDecoctionInterface = [](const QString& sheet) { ::WriteDecoctionInterface(sheet); };
    return o;
}

// The input is kept as an own copy. WriteRunRecord resets the work list flag in that copy, and the
// caller's input does not change.
TUnitDoseRun::TUnitDoseRun(const TUnitDoseRunInput& input, const TUnitDoseRunHost& host)
    : in_(input)
    , host_(host)
{ }

// Answers false so that a step with a bool result can show its message and fail in one statement.
bool TUnitDoseRun::Stop(const QString& message)
{
    ShowInfo(message);
    return false;
}

// Reads the database clock, not the workstation's, so the times kept here can be compared with the
// sysdate stamps written by the statements.
QString TUnitDoseRun::ServerNow(const char* format) const
{
    return Value(u"select to_char(sysdate,:FMT) from DUAL "_sql, {{u"FMT"_s, QString::fromLatin1(format)}});
}

// SheetNumbers has a comma after every number, so "A1,A2," would yield an empty last part;
// SkipEmptyParts drops it.
QStringList TUnitDoseRun::Sheets() const
{
    return SheetNumbers.split(u',', Qt::SkipEmptyParts);
}

// Tells whether a set limited to a single order was given more than that. It counts distinct pairs
// of order and medication date, so one order chosen for two dates counts 2 and violates the rule.
// Sets without SFDTBY '1' pass at once.
bool TUnitDoseRun::ViolatesSingleOrderRule(const QString& setId, const QStringList& lines)
{
    try {
        if (Value(u"select SFDTBY from YF_BYTJ00 where ID0000 =:ID0000"_sql, {{u"ID0000"_s, setId}}) != u"1"_s)
            return false;
        return Value(u"select count(distinct YZID00||YYRQ00) PC_COUNT from YF_yzypsq where ypqlpc = "
                     "any(string_to_array(:LINES, ',')::numeric[])"_sql,
                   {{u"LINES"_s, lines.join(u',')}})
            != u"1"_s;
    } catch (const DbError&) {
        // A failing query counts as no violation, and the run goes on to its next check.
        return false;
    }
}

// Order matters here: refusals and confirmations first, then the run record, then the questions
// about preparer, checker and machine, then dispensing and printing. Stopped means a check, a
// refused question or a database error ended the run. NoneDispensed means the patient loop ran
// without reporting success.
TRunOutcome TUnitDoseRun::Run()
{
    // Clears what an earlier run on the same object may have left. -1 stands for no collector, and
    // the patient loop then passes an empty collector number.
    CollectorNo = -1;
    PackingDialogDone = false;
    const QString deptNo = QString::number(CurDeptNo);
    const QString setName = in_.SetName.trimmed();
    // The line numbers travel as one comma-separated text parameter, which the database splits
    // into an array. The statement therefore stays the same for any number of lines.
    const QString lines = in_.Lines.join(u',');
    const QVariantMap lineParams {{u"LINES"_s, lines}};

    // The choice of all sets is refused unless YF_ZYBYQBFY is "Y".
    if (setName == kAll && GetSysParam(u"YF_ZYBYQBFY"_s, u"N"_s) != u"Y"_s)
        return Refused(u"摆药条件不能选择全部！请选择其它摆药条件！"_s);
    if (in_.Orders.isEmpty() || in_.Lines.isEmpty())
        return Refused(u"对不起,您未选择任何摆药单据，不能摆药!"_s);
    if (ViolatesSingleOrderRule(in_.SetId, in_.Lines))
        return Refused(u"该摆药条件只允许单条医嘱摆药!"_s);
    // Counts the lines that are not own-supplied, a null ZBYBZ0 counting as '0'. WriteRunRecord
    // leaves own-supplied lines out, so with a count of 0 the run would have no rows to work on.
    if (Value(u"select count(*) from YF_YZYPSQ where YPQLPC = any(string_to_array(:LINES, ',')::numeric[]) and "
              "nvl(ZBYBZ0,'0')='0'"_sql,
            lineParams)
        == u"0"_s)
        return Refused(u"您选择的摆药单据中只有自备药，不能摆药"_s);

    // The dispenser is either the person who passes the identity check or the logged-in operator.
    // The run record and the procedures carry this number, and later lookups by CZY000 must use
    // the same one.
    if (GetSysParam(u"YF_BYTCXZBYR"_s, u"0"_s) == u"1"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"摆药人身份验证"_s, u"摆药人"_s, deptNo, DispenserNo, name))
            return TRunOutcome::Stopped;
    } else {
        DispenserNo = CurOperatorNo;
    }
    const QString nodeName = in_.Node.Name;
    // "1" makes the run group its rows by the patient's department instead of the ward. It is set
    // by the set's name, or by the setting together with the window's check box. It also goes to
    // the procedures as PSFKSFY and to the reports as a flag.
    DepartmentDispensing = setName == u"科室摆药"_s
            || (GetSysParam(u"YF_WBYKSZYBYDY"_s, u"N"_s) == u"Y"_s && in_.UnbookedDepartmentsChecked)
        ? u"1"_s
        : u"0"_s;

    // Every question of the run is answered before anything is written, so no row stays locked while a
    // box waits; the review, its fee and the run record are then written in one block, and the review's
    // updates look again at each order as it is by then.
    bool reviewing = false;
    // The first field is "Y" or a list of departments, and a second field "N" silences questions.
    // With "12,15|N", department 12 reviews without being asked, and the general confirmation
    // further down is skipped too.
    const QString autoReview = ParamField(in_.AutoReviewSetting, 0);
    if (autoReview == u"Y"_s || InCommaList(autoReview, deptNo)) {
        // This only asks. The review itself is written by WriteRunRecord, in the same transaction
        // as the run's rows.
        if (!AskReview())
            return TRunOutcome::Stopped;
        reviewing = true;
    }

    bool collectorConfirmed = false;
    // The list has to contain both "Y" and the set's name. A list naming the set but lacking "Y"
    // asks for no collector.
    const QString narcoticSets = GetSysParam(u"YF_DMYPBYSFQR"_s, u"N"_s);
    if (InCommaList(narcoticSets, u"Y"_s) && InCommaList(narcoticSets, setName)) {
        if (!ConfirmCollector())
            return TRunOutcome::Stopped;
        collectorConfirmed = true;
    }
    // The general confirmation is left out when a collector has identified himself, when a site
    // code is set and equals the department's hospital id, or when either setting says "N". An
    // empty site code exempts nobody.
    const QString siteCode = GetSysParam(u"YF_ZYBYTSYYDM"_s);
    if (!collectorConfirmed && (siteCode.isEmpty() || CurDeptHospitalId != siteCode)
        && ParamField(GetSysParam(u"YF_BYSFTCBYXX"_s, u"Y"_s), 0) != u"N"_s
        && ParamField(in_.AutoReviewSetting, 1) != u"N"_s) {
        if (!ConfirmYesNo(u"确认进行摆药?"_s, 1)) {
            if (reviewing && host_.Refresh)
                host_.Refresh();
            return TRunOutcome::Stopped;
        }
    }

    // These two values are the zero point for ShiftStepTime, so they have to be read before the
    // preparer and checker times.
    RunDate = ServerNow("YYYYMMDD");
    RunTime = ServerNow("HH24:MI:SS");
    // Sets LastRunId and commits the rows. A stop after this point leaves the run record in place.
    if (!WriteRunRecord(reviewing))
        return TRunOutcome::Stopped;

    // From here on lines marked for the outside machine go back to normal whatever way the run ends.
    ScopeExit release {[this] { ReleaseMarkedLines(); }};

    // A missing handler stops the run just as a false answer does. When lines were handed over,
    // the mark stays set until the sheets are printed, because it also decides whether the
    // delivery label is offered.
    if (GetSysParam(u"YF_SFQYZYBYJ"_s, u"N"_s) == u"Y"_s && in_.PharmacyKind == u"3"_s) {
        bool handed = false;
        if (!host_.HandOffToPackingMachine || !host_.HandOffToPackingMachine(u"0"_s, handed))
            return TRunOutcome::Stopped;
        PackingDialogDone = handed;
    }

    PreparerNo.clear();
    // Only a set whose SFBZLC is '5' has a preparer choice. The max() yields a row even when
    // nothing matches, so other sets get "0" and not an empty text, which would wrongly count as a
    // choice below.
    PreparerChoice = Value(u"select nvl(max(TJRXX0),'0') from YF_BYTJ00 where SFBZLC = '5' and ID0000=:ID0000"_sql,
        {{u"ID0000"_s, in_.SetId}});
    const QString preparerSetting = GetSysParam(u"YF_MZYFBQFYTJRQR"_s, u"N"_s);
    // Three ways lead to a preparer and the first that fits wins: a plain "Y" setting without "|"
    // in a kind 2 department with 西 in its name, then the set's own choice, then the window's
    // lookup field for the departments named in the setting.
    if (ParamField(preparerSetting, 0) == u"Y"_s && in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"西"_s)
        && !preparerSetting.contains(u'|')) {
        PreparerNo = ChoosePreparer();
    } else if (PreparerChoice != u"0"_s) {
        PreparerNo = ChoosePreparer();
    } else if (ParamField(preparerSetting, 0) == u"Y"_s) {
        const bool herbal
            = in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"中"_s) && !preparerSetting.contains(u'|');
        // With "Y|12,15" the second field is "12,15", so departments 12 and 15 must fill the
        // lookup. A department with 中 in its name needs no list when the setting has no "|".
        const QString depts = ParamField(GetSysParam(u"YF_MZYFBQFYTJRQR"_s, u"N|0"_s), 1);
        if (herbal || InCommaList(depts, deptNo)) {
            const QString staff = host_.PreparerLookup ? host_.PreparerLookup().trimmed() : QString();
            if (staff.isEmpty()) {
                ShowInfo(u"请选择调剂人"_s);
                if (host_.FocusPreparerLookup)
                    host_.FocusPreparerLookup();
                // "-1" means a preparer was required but not given and stops the run. An empty
                // number means none is needed, and FinishSheet then leaves the parameter unset.
                PreparerNo = u"-1"_s;
            } else {
                PreparerNo = staff;
            }
        }
    }
    if (PreparerNo == u"-1"_s)
        return TRunOutcome::Stopped;
    PreparerDate = ServerNow("YYYYMMDD");
    PreparerTime = ServerNow("HH24:MI:SS");
    if (!ChooseChecker())
        return TRunOutcome::Stopped;

    // Comes after the last step that can refuse, because choosing machine 9 already commits a mark
    // on the lines.
    ChoosePackingMachine();

    bool dispensed = false;
    try {
        dispensed = DispensePatients();
        if (dispensed) {
            PrintDecoctionVouchers();
            // When the handler answers true, the sheets are not printed here and the list is not
            // reloaded here.
            const bool returnsShown = host_.ShowBorrowReturns && host_.ShowBorrowReturns();
            if (!returnsShown) {
                PrintDispensingSheets();
                if (host_.ReloadList)
                    host_.ReloadList();
            }
            // The patient's lines still open after the run are those of other sets; the usage category is
            // oral ('0') or other ('1') as the report bridges read it.
            if (in_.Node.Level == u"3"_s) {
                Query rest(u" SELECT  1 FROM VW_YF_ZYBYXX B WHERE B.YFBMBH = :YFBMBH and B.ZYID00 = :ZYID00 "
                           "and exists (  SELECT 1 FROM BM_TYZD00 where ZDMC00='未摆药药品提示' and YXBZ00='1' and "
                           "BH0000 = case when B.HZBZ00 = 1 then '0' else '1' end ) "_sql);
                rest.ParamByName(u"YFBMBH"_s).SetValue(CurDeptNo);
                rest.ParamByName(u"ZYID00"_s).SetAsString(in_.Node.StayId);
                rest.Open();
                if (!rest.IsEmpty())
                    ShowInfo(u"该病人还有其它摆药条件的药品未进行摆药"_s);
            }
            // The first field lists departments and the second set ids. Both must match before the
            // window is refreshed and sent back to the same node.
            if (InCommaList(ParamField(in_.IssueSetting, 0), deptNo)
                && InCommaList(ParamField(in_.IssueSetting, 1), in_.SetId) && host_.RefreshAndChoose)
                host_.RefreshAndChoose(nodeName);
        } else if (host_.ReloadList) {
            host_.ReloadList();
        }
    } catch (const DbError& e) {
        // Patients already dispensed are not undone by an error here, since each was committed
        // separately. An error while printing ends up in this branch too.
        ShowErrorDetail(u"执行语句错误！错误信息"_s + e.Message(), e.ErrorDetail());
        if (host_.ReloadList)
            host_.ReloadList();
        return TRunOutcome::Stopped;
    }
    return dispensed ? TRunOutcome::Dispensed : TRunOutcome::NoneDispensed;
}

// Counts chosen lines without a review date whose order is not reviewed in BQ_YPYZ00 either, and
// asks only if there are some. It answers true without a question when nothing is open or the
// setting's second field is "N". Nothing is written here.
bool TUnitDoseRun::AskReview()
{
    const QVariantMap params {{u"LINES"_s, in_.Lines.join(u',')}, {u"ORDERS"_s, in_.Orders.join(u',')}};
    // An order counts as reviewed once its review date is set ('20991231' stands for none).
    const QString open
        = Value(u" select count(1) as CountNum from YF_YZYPSQ A  where A.YPQLPC = "
                "any(string_to_array(:LINES, ',')::numeric[]) and nvl(SHRQ00,'20991231')='20991231' and A.YZID00 "
                "not in ( select B.YZID00 from BQ_YPYZ00 B where B.YZID00 = "
                "any(string_to_array(:ORDERS, ',')::numeric[]) and nvl(B.SFRQ00,'20991231')<>'20991231' )"_sql,
            params);
    if (open.toInt() > 0 && ParamField(in_.AutoReviewSetting, 1) != u"N"_s) {
        PromptRequest ask;
        ask.kind = PromptKind::Question;
        ask.caption = u"审方"_s;
        ask.text = u"有未审方的药品，是否确认审核医嘱"_s;
        ask.buttons = int(PromptButton::Yes) | int(PromptButton::No);
        ask.defaultButton = PromptButton::Yes;
        // Any answer other than Yes stops the run, including closing the box.
        if (Prompt().Ask(ask).button != PromptButton::Yes) {
            if (host_.Refresh)
                host_.Refresh();
            return false;
        }
    }
    return true;
}

// Stamps the orders and their lines and then charges the fee, in the transaction opened by
// WriteRunRecord. It does not commit, so the caller has to roll back when the result is not Ok.
TActionResult TUnitDoseRun::WriteReview()
{
    // 10 to 15 whole seconds before the server's clock: the site's stamp. Orders reviewed meanwhile
    // elsewhere keep their own stamps.
    const QString seconds = Value(u"select trunc(dbms_random.value(10,16)) from dual "_sql);
    // One drawn offset serves both updates, so an order and its lines are set back by the same
    // number of seconds.
    const QVariantMap stamp {{u"CZY"_s, DispenserNo}, {u"SECS"_s, seconds}, {u"ORDERS"_s, in_.Orders.join(u',')}};
    Exec(u" Update BQ_YPYZ00 set SFR000=:CZY,SFRQ00=to_char(sysdate - cast(:SECS as integer) * interval '1 "
         u"second','YYYYMMDD'),"
         "SFSJ00=to_char(sysdate - cast(:SECS as integer) * interval '1 second','HH24:MI:SS')  where "
         "nvl(SFRQ00,'20991231')='20991231'"
         " and YZID00 = any(string_to_array(:ORDERS, ',')::numeric[])"_sql,
        stamp);
    // Lines that already have a review date or a dispensing date are left alone, so running this
    // again does not overwrite an earlier reviewer.
    Exec(u" Update YF_YZYPSQ set SHR000=:CZY,SHRQ00=to_char(sysdate - cast(:SECS as integer) * interval '1 "
         u"second','YYYYMMDD'),"
         "SHSJ00=to_char(sysdate - cast(:SECS as integer) * interval '1 second','HH24:MI:SS'),SHBZ00='1'  where ( "
         "nvl(SHRQ00,'20991231')='20991231' and nvl(FYRQ00,'20991231')='20991231')  and YZID00 = "
         "any(string_to_array(:ORDERS, ',')::numeric[])"_sql,
        stamp);
    return TUnitDoseActions(DispenserNo, CurDeptNo).ChargeServiceFee(in_.Orders);
}

// Asks for the collector's staff number and password and keeps the number for the patient loop.
// False stops the run; at this point nothing has been written.
bool TUnitDoseRun::ConfirmCollector()
{
    PromptRequest ask;
    ask.kind = PromptKind::IdentityCheck;
    ask.caption = u"领药人身份验证"_s;
    ask.text = u"领药人"_s;
    ask.buttons = int(PromptButton::Ok) | int(PromptButton::Cancel);
    const PromptReply reply = Prompt().Ask(ask);
    if (reply.button != PromptButton::Ok)
        return false;
    // The staff number is trimmed and put in upper case before the check, the password is only
    // trimmed. An answer of -1 ends the step.
    const int staff = VerifyOperatorPassword(reply.text.trimmed().toUpper(), reply.secret.trimmed());
    if (staff == -1)
        return false;
    CollectorNo = staff;
    // Site configuration: a department named with "麻醉" lists the narcotic collectors.
    if (Value(u"select count(*) from BM_YGBM00 where  BMBH00 in (select BMBH00 from BM_BMBM00 where BMMC00 like "
              "'%麻醉%') and YGBH00=:YGBH00"_sql,
            {{u"YGBH00"_s, staff}})
        == u"0"_s)
        return Stop(u"请使用隶属麻醉科的员工工号进行确认！"_s);
    return true;
}

// Writes one row per chosen line that is not own-supplied, together with the review when asked
// for, in one commit. False means the run must not go on; the message has been shown by then.
bool TUnitDoseRun::WriteRunRecord(bool withReview)
{
    try {
        Transaction tx;
        if (withReview) {
            // A fee that fails stops the run: the review goes with it and nothing of the run is written.
            const TActionResult fee = WriteReview();
            if (!fee.Ok) {
                // The rollback comes before the message box, so no row stays locked while the box
                // waits for an answer.
                tx.Rollback();
                ShowErrorDetail(fee.Message, fee.Detail);
                return false;
            }
        }
        // Date and time come from one statement. Two separate reads could fall on either side of
        // midnight and give a pair that is a day off.
        Query now(u"select to_char(sysdate,'yyyymmdd') RQ0000,to_char(sysdate,'hh24:mi:ss') SJ0000 from dual"_sql);
        now.Open();
        const QString day = now.FieldByName(u"RQ0000"_s).AsString();
        const QString time = now.FieldByName(u"SJ0000"_s).AsString();
        // The id is drawn anew for each run and ties together the rows, the patient loop, the
        // machine mark and the candidate list.
        LastRunId = QString::number(GetSequenceNextVal(u"SQ_YF_ZYFYJL_ID0000"_s));
        const QVariantMap params {{u"ID0000"_s, LastRunId}, {u"CZY000"_s, DispenserNo}, {u"CZRQ00"_s, day},
            {u"CZSJ00"_s, time}, {u"LINES"_s, in_.Lines.join(u',')}, {u"LISTID"_s, in_.WorkListId}};
        // CKDH00 starts as '0' and gets its real number in DispensePatients. BZ0000 joins bed and
        // name, for example "12床 " followed by the name, and is the text shown for a patient who
        // fails.
        const Sql insert = u" INSERT INTO YF_ZYFYJL(ID0000,CKDH00,YZID00,YYRQ00,BQBMBH,CZY000,CZRQ00,CZSJ00,ZYID00,"
                           "BZ0000,YPQLPC,DQKS00)  SELECT :ID0000,'0',a.YZID00,a.YYRQ00,a.BQBMBH,:CZY000,:CZRQ00,"
                           ":CZSJ00,a.ZYID00,b.RYCWH0||'床 '||b.XM0000 BZ0000,a.YPQLPC,a.DQKS00 "_sql;
        // The stored work list is used only when the selection was put there, the setting allows
        // it and it was stored for the same set. Otherwise the chosen lines are passed as a
        // parameter.
        if (in_.SelectionStoredInWorkList == u"1"_s && GetSysParam(u"YF_QXSFLSBCLFS"_s, u"N"_s) == u"Y"_s
            && in_.WorkListCondition == in_.SetName)
            Exec(insert
                    + u" FROM  YF_YZYPSQ a,ZY_BRXXB0 b where a.YPQLPC IN(SELECT YPQLPC FROM TMP_YPQLPC WHERE "
                      "ID0000=:LISTID) and a.ZYID00=b.ZYID00 and nvl(a.ZBYBZ0,'0')='0'"_sql,
                params);
        else
            Exec(insert
                    + u" FROM  YF_YZYPSQ a,ZY_BRXXB0 b where a.YPQLPC = any(string_to_array(:LINES, ',')::numeric[]) "
                      "and a.ZYID00=b.ZYID00 and nvl(a.ZBYBZ0,'0')='0'"_sql,
                params);
        tx.Commit(u" commit "_sql);
        // Reset only after the commit, so a further run on this object takes the bound lines and
        // not the old work list.
        in_.SelectionStoredInWorkList = u"0"_s;
        return true;
    } catch (const DbError& e) {
        ShowErrorDetail(u"执行语句错误！错误信息"_s + e.Message(), e.ErrorDetail());
        if (host_.ReloadList)
            host_.ReloadList();
        return false;
    }
}

// Answers a staff number, "-1" when one was asked for and not obtained, or an empty text when no
// case applies. Choice "1" takes the logged-in operator and wins over the cases by department.
QString TUnitDoseRun::ChoosePreparer()
{
    if (PreparerChoice == u"1"_s)
        return QString::number(CurOperatorNo);
    // Turns a badge number typed by the user into a staff number with the given query. A cancelled
    // or blank input and an unknown badge both give "-1", each with its own warning.
    auto byBadge = [](const Sql& sql) -> QString {
        QString badge;
        if (!InputStaffBadgeNo(u"请输入调剂人工号:"_s, u"输入"_s, badge) || badge.trimmed().isEmpty()) {
            ShowWarning(u"未选择调剂人,请重新选择调剂人！"_s);
            return u"-1"_s;
        }
        const QString staff = Value(sql, {{u"XKH000"_s, badge.trimmed()}});
        if (staff.isEmpty()) {
            ShowWarning(u"输入工号"_s + badge + u"不存在，请重新输入！"_s);
            return u"-1"_s;
        }
        return staff;
    };
    // This lookup accepts only staff with CZBZ00 '1'. The one for departments with 西 in their name
    // has no such condition.
    if ((in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"中"_s)) || PreparerChoice == u"2"_s)
        return byBadge(u"select YGBH00 from BM_YGBM00 where XKH000 = :XKH000 and CZBZ00='1'"_sql);
    if (in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"西"_s)) {
        // The person with state '1' at the configured preparation window is taken without a
        // question. The badge is asked for only when no window is set or nobody is found there.
        if (!MzpyPrepWindowNo.trimmed().isEmpty()) {
            const QString staff = Value(u"select YGBH00 from YF_PYCKRY where PYCKBH = :PYCKBH AND RYZT00='1' "_sql,
                {{u"PYCKBH"_s, MzpyPrepWindowNo.trimmed()}});
            if (!staff.isEmpty())
                return staff;
        }
        return byBadge(u"select YGBH00 from BM_YGBM00 where XKH000 = :XKH000"_sql);
    }
    return {};
}

// Finds who checks the sheets. False comes only from a failed identity check and stops the run; a
// set that needs no checker passes with number 0.
bool TUnitDoseRun::ChooseChecker()
{
    CheckerNo = 0;
    // The choice counts only for sets whose SFBZLC is '4'. Without such a row the text is empty
    // and matches neither choice.
    const QString choice = Value(
        u"select nvl(HFRXX0,'0') from YF_BYTJ00 where SFBZLC = '4' and ID0000=:ID0000"_sql, {{u"ID0000"_s, in_.SetId}});
    // The identity check wins: with CheckerRequired "1", a choice of "1" does not let the operator
    // stand in for the checker.
    if (in_.CheckerRequired == u"1"_s || choice == u"2"_s) {
        QString name;
        if (!VerifyStaffIdentity(u"身份验证"_s, u"复核人"_s, QString::number(PharmacyDeptNo), CheckerNo, name))
            return false;
    } else if (choice == u"1"_s) {
        CheckerNo = CurOperatorNo;
    }
    // Read even without a checker, because FinishSheet uses these times for variant '4' whoever is
    // entered.
    CheckerDate = ServerNow("YYYYMMDD");
    CheckerTime = ServerNow("HH24:MI:SS");
    return true;
}

// Asks for the packing machine when one may take this set. Otherwise the number stays "0" and no
// line is touched.
void TUnitDoseRun::ChoosePackingMachine()
{
    PackingMachineNo = u"0"_s;
    if (!Outside.MachineTakesRun || !Outside.MachineTakesRun(in_.SetName.trimmed()))
        return;
    QString chosen;
    InputPickFixed(
        u"请输入或选择包药机"_s, u"包药机"_s, WardPackerNames, u"|"_s, WardPackerNames.section(u'|', 0, 0), chosen);
    // The entries have the form number, dot, name, and only the part before the dot is kept:
    // "9.Name" gives "9". An empty choice becomes "0", meaning no machine.
    PackingMachineNo = chosen.section(u'.', 0, 0).trimmed();
    if (PackingMachineNo.isEmpty())
        PackingMachineNo = u"0"_s;
    if (PackingMachineNo == u"9"_s) {
        // The lines carry 'a' only while the run lasts. The commit makes the mark visible to other
        // sessions, which is why it has to be taken back however the run ends.
        ExecCommitted(u" update YF_YZYPSQ a set BYTJ00 = 'a' where"_sql + kLinesOfRun, {{u"ID0000"_s, LastRunId}});
        // Set only after the commit succeeded, so ReleaseMarkedLines has nothing to do when no
        // mark was written.
        marked_ = true;
    }
}

// Called after the sheets were sent and again when Run leaves its scope. The flag turns the second
// call into a no-op after a success, and after a failure it lets that call try again.
void TUnitDoseRun::ReleaseMarkedLines()
{
    if (!marked_)
        return;
    try {
        // The test for 'a' keeps lines that were sent meanwhile and now hold '9'. Without it they
        // would fall back to normal.
        ExecCommitted(u" update YF_YZYPSQ a set BYTJ00 = '0' where A.BYTJ00 = 'a' and"_sql + kLinesOfRun,
            {{u"ID0000"_s, LastRunId}});
        marked_ = false;
    } catch (const DbError& e) {
        // The error is logged and goes no further, because this can run from the destructor of the
        // scope guard, where an escaping exception would end the program.
        WriteLogEx(u"住院摆药"_s, u"包药机标记未能恢复:"_s + e.Message());
    }
}

// Moves a step's time to the moment of writing while keeping its distance from the start of the
// run. With a start at 10:00:00, a check at 10:00:40 and a sheet finished at 10:02:00, the answer
// is 10:02:40.
QString TUnitDoseRun::ShiftStepTime(const QString& stepDate, const QString& stepTime, const QString& format) const
{
    return Value(u"select to_char(sysdate + (to_timestamp(:RQSJ00,'yyyymmdd hh24:mi:ss') - "
                 "to_timestamp(:BYSJ00,'yyyymmdd hh24:mi:ss')),:FLAG00 ) from dual"_sql,
        {{u"RQSJ00"_s, QString(stepDate + u' ' + stepTime)}, {u"BYSJ00"_s, QString(RunDate + u' ' + RunTime)},
            {u"FLAG00"_s, format}});
}

// Sets the parameters shared by the patient procedure and the finishing procedure, which must
// already be prepared. The group goes into PBQBMBH even when it is a department. PCOMMIT 'N'
// leaves the commit to the caller.
void TUnitDoseRun::SetGroupParams(StoredProc& proc, const QString& group) const
{
    proc.ParamByName(u"PBCFYID"_s).SetAsString(LastRunId);
    proc.ParamByName(u"PYFBMBH"_s).SetValue(PharmacyDeptNo);
    proc.ParamByName(u"PBQBMBH"_s).SetAsString(group);
    proc.ParamByName(u"PCZY000"_s).SetValue(DispenserNo);
    proc.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
    proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    proc.ParamByName(u"PSFKSFY"_s).SetAsString(DepartmentDispensing == u"1"_s ? u"1"_s : u"0"_s);
}

// Completes a sheet in the transaction of the first patient dispensed on it, then sets its state
// by the set's variant: '3' gives state 3, '4' gives state 2, '5' gives state 1. Other variants
// get no update beyond the procedure.
void TUnitDoseRun::FinishSheet(const QString& group, const QString& sheet, const QString& variant)
{
    StoredProc finish(u"SP_YF_BQFY00_CKQR"_s);
    finish.Prepare();
    SetGroupParams(finish, group); // the caller commits it with the patient
    // The window number and the preparer are passed only when known. The checker is always passed,
    // with 0 for none.
    if (!MzpyDispenseWindowNo.trimmed().isEmpty())
        finish.ParamByName(u"Pfyckbh"_s).SetAsString(MzpyDispenseWindowNo.trimmed());
    if (!PreparerNo.isEmpty())
        finish.ParamByName(u"Ptjr000"_s).SetAsString(PreparerNo);
    finish.ParamByName(u"Pfhr000"_s).SetValue(CheckerNo);
    finish.ExecProc();

    const QVariantMap p {{u"CKDH00"_s, sheet}, {u"CZY"_s, CurOperatorNo}};
    if (variant == u"3"_s) {
        Exec(u" update YF_YPCKD0 set DJZT00 = '3'  where CKDH00 = :CKDH00 "_sql, {{u"CKDH00"_s, sheet}});
    } else if (variant == u"4"_s) {
        QVariantMap q = p;
        q.insert(u"HDRQ"_s, ShiftStepTime(CheckerDate, CheckerTime, u"YYYYMMDD"_s));
        q.insert(u"HDSJ"_s, ShiftStepTime(CheckerDate, CheckerTime, u"HH24:MI:SS"_s));
        q.insert(u"TJRQ"_s, ShiftStepTime(PreparerDate, PreparerTime, u"YYYYMMDD"_s));
        q.insert(u"TJSJ"_s, ShiftStepTime(PreparerDate, PreparerTime, u"HH24:MI:SS"_s));
        // nvl keeps persons already on the sheet and fills only the gaps with the logged-in
        // operator, who need not be the dispenser. The dates and times are overwritten in any
        // case.
        Exec(u"update YF_YPCKD0 SET FYR000 = nvl(FYR000,:CZY),HDR000 = nvl(HDR000,:CZY),HDRQ00 = :HDRQ,"
             "HDSJ00 = :HDSJ,DJZT00 = '2',LYQRRQ = :HDRQ,LYQRSJ = :HDSJ,TJR000 = nvl(TJR000,:CZY),"
             "TJRQ00 = :TJRQ,TJSJ00 = :TJSJ where CKDH00 = :CKDH00 "_sql,
            q);
    } else if (variant == u"5"_s) {
        QVariantMap q = p;
        q.insert(u"TJRQ"_s, ShiftStepTime(PreparerDate, PreparerTime, u"YYYYMMDD"_s));
        q.insert(u"TJSJ"_s, ShiftStepTime(PreparerDate, PreparerTime, u"HH24:MI:SS"_s));
        // This variant ends with the preparer entered and the checker's columns emptied.
        Exec(u"update YF_YPCKD0 SET TJR000 = nvl(TJR000,:CZY),TJRQ00 = :TJRQ, TJSJ00 = :TJSJ,"
             "DJZT00 = '1',HDR000 = NULL,HDRQ00 = NULL,HDSJ00 = NULL where CKDH00 = :CKDH00 "_sql,
            q);
    }
}

// Dispenses group by group and patient by patient, each patient in his own transaction, so one
// refusal does not touch the others. Afterwards it informs the interfaces and the machine and
// shows the totals. True means at least one patient was dispensed; false also comes back when a
// sheet could not be finished.
bool TUnitDoseRun::DispensePatients()
{
    const QString variant = Value(u"select SFBZLC from YF_BYTJ00 where ID0000=:ID0000"_sql, {{u"ID0000"_s, in_.SetId}});
    // "Y;3,7" splits into the flag "Y" and the sets "3,7": for set 7 equal failure reasons are
    // then listed once. Without ";" both parts hold the whole text, so "N" lists every patient
    // with his reason.
    const QString grouping = GetSysParam(u"YF_SFBTSZYBRXX"_s, u"N"_s).trimmed();
    const QString groupFlag = grouping.contains(u';') ? grouping.section(u';', 0, 0) : grouping;
    const QString groupSets = grouping.contains(u';') ? grouping.section(u';', 1) : grouping;
    const bool byDepartment = DepartmentDispensing == u"1"_s;
    SheetNumbers.clear();
    QuotedSheetList.clear();
    DispensedPatients.clear();
    QString failures;
    int succeeded = 0, failed = 0;
    const QString deptNo = QString::number(CurDeptNo);

    // A database function answers the wards or departments of the run as a comma list. It gets the
    // same run id and dispenser that WriteRunRecord stored.
    const QString groups = Value(byDepartment ? u"select SF_YF_GETYZKS(:ID0000,:CZY000)  BQBMBH from dual"_sql
                                              : u"select SF_YF_GETYZBQ(:ID0000,:CZY000)  BQBMBH from dual"_sql,
        {{u"ID0000"_s, LastRunId}, {u"CZY000"_s, DispenserNo}});
    // A department run matches its rows by the patient's department.
    const Sql groupColumn = byDepartment ? u" and DQKS00=:GRP"_sql : u" and BQBMBH=:GRP"_sql;
    // Keeps both forms in step: after A1 and A2, SheetNumbers is "A1,A2," and QuotedSheetList is
    // "'A1','A2'".
    auto addSheet = [this](const QString& number) {
        SheetNumbers += number + u',';
        QuotedSheetList += (QuotedSheetList.isEmpty() ? QString() : u","_s) + Quoted(number);
    };
    auto newSheetNumber = [] { return Value(u"select SF_YK_GETLSH('YF_CKDH00') CKDH00 from dual"_sql); };
    // The counter rises for every failed patient, even when his reason is merged. Merging is a
    // substring test, so a reason already contained in the collected text is not added again.
    auto countFailure = [&](const QString& note, const QString& message) {
        ++failed;
        if (groupFlag == u"Y"_s && InCommaList(groupSets, in_.SetId)) {
            if (failures.isEmpty() || !failures.contains(message))
                failures += message + u'\r';
        } else {
            failures += note + u',' + message + u'\r';
        }
    };

    // A sheet is finished (serial, preparer, checker, the set's step) in the commit of the first patient
    // put on it, so a run cut off later never leaves a dispensed patient on an unfinished sheet.
    QSet<QString> finished;
    for (const QString& group : groups.split(u',', Qt::SkipEmptyParts)) {
        const QVariantMap groupParams {{u"ID0000"_s, LastRunId}, {u"CZY000"_s, DispenserNo}, {u"GRP"_s, group}};
        QString sheet;
        // One number is shared by the whole group. It is written to the run's rows and committed
        // before the first patient, because the procedures are not passed a sheet number.
        if (!in_.PerPatientSheets) {
            sheet = newSheetNumber();
            QVariantMap p = groupParams;
            p.insert(u"CKDH00"_s, sheet);
            ExecCommitted(
                u"update YF_ZYFYJL set CKDH00=:CKDH00 where ID0000=:ID0000 and CZY000=:CZY000"_sql + groupColumn, p);
            addSheet(sheet);
        }
        Query patients(u"select distinct ZYID00,BZ0000 from YF_ZYFYJL a where a.ID0000=:ID0000 and "
                       "a.CZY000=:CZY000"_sql
            + (byDepartment ? u" and a.DQKS00=:GRP order by ZYID00"_sql : u" and a.BQBMBH=:GRP order by ZYID00"_sql));
        BindValues(patients, groupParams);
        patients.Open();
        for (patients.First(); !patients.Eof(); patients.Next()) {
            const QString stay = patients.FieldByName(u"ZYID00"_s).AsString();
            const QString note = patients.FieldByName(u"BZ0000"_s).AsString();
            QVariantMap patientParams = groupParams;
            patientParams.insert(u"ZYID00"_s, stay);
            // Here each patient gets his own number, so nearly every dispensed patient is also the
            // first on his sheet and finishes it himself.
            if (in_.PerPatientSheets) {
                sheet = newSheetNumber();
                QVariantMap p = patientParams;
                p.insert(u"CKDH00"_s, sheet);
                ExecCommitted(u"Update YF_ZYFYJL set CKDH00=:CKDH00 where ID0000=:ID0000 and CZY000=:CZY000 and "
                              "ZYID00=:ZYID00"_sql
                        + groupColumn,
                    p);
                addSheet(sheet);
            }
            // The call's own work ends in its scope; the refusal's reason is written after it.
            QString refusal;
            bool refused = false;
            bool finishing = false;
            try {
                Transaction tx(Transaction::Kind::Whole);
                StoredProc proc(u"SP_YF_BQFY00"_s);
                proc.Prepare();
                // Committed below, with the sheet finished when he is the first on it.
                SetGroupParams(proc, group);
                proc.ParamByName(u"PZYID00"_s).SetAsString(stay);
                proc.ParamByName(u"PLYRBH0"_s)
                    .SetAsString(CollectorNo == -1 ? QString() : QString::number(CollectorNo));
                proc.ParamByName(u"PBYTJID"_s).SetAsString(in_.SetId);
                proc.ExecProc();
                // '0' is the procedure's refusal. Its reason has to be read out before the
                // rollback and is stored later in a separate commit.
                if (proc.ParamByName(u"PZXCGBZ"_s).AsString() == u"0"_s) {
                    refused = true;
                    refusal = proc.ParamByName(u"PTSXX00"_s).AsString();
                    tx.Rollback(u" rollback "_sql);
                } else {
                    // Suppose three patients share a sheet and the first is refused: the second
                    // then finishes the sheet within his own commit, and the third finds it
                    // finished.
                    finishing = !finished.contains(sheet);
                    if (finishing)
                        FinishSheet(group, sheet, variant);
                    tx.Commit();
                    // Recorded only after the commit. If the commit fails, the sheet still counts
                    // as unfinished.
                    finished.insert(sheet);
                }
            } catch (const DbError& e) {
                ShowErrorDetail(e.Message(), e.ErrorDetail());
                if (finishing) {
                    // A sheet that cannot be finished ends the run; the patient went with it.
                    if (host_.ReloadList)
                        host_.ReloadList();
                    return false;
                }
                refused = true;
                refusal = ExtractUserMessage(e.Message());
            }
            if (refused) {
                QVariantMap p = patientParams;
                p.insert(u"FYSBYY"_s, refusal);
                // The patient's transaction is already undone here, so the reason needs its own
                // commit. The group condition keeps it off rows the same stay has in another ward
                // or department.
                ExecCommitted(u" Update YF_ZYFYJL set FYSBYY=:FYSBYY where ID0000=:ID0000 and CZY000=:CZY000 and "
                              "ZYID00=:ZYID00"_sql
                        + groupColumn,
                    p);
                countFailure(note, refusal);
            } else {
                ++succeeded;
                // A stay with rows in two groups counts twice in the total but enters this list
                // once, so it is pushed only once.
                if (!InCommaList(DispensedPatients, stay))
                    DispensedPatients += stay + u',';
            }
        }
    }

    if (!MzpyPharmacyDeptNo.isEmpty() && MzpyPharmacyDeptNo == deptNo && Outside.WriteFullIngredientInterface)
        for (const QString& sheet : Sheets())
            Outside.WriteFullIngredientInterface(sheet);
    if (InCommaList(GetSysParam(u"YF_QYJYSJKYF"_s, u"0"_s), deptNo) && Outside.WriteDecoctionInterface)
        for (const QString& sheet : Sheets())
            Outside.WriteDecoctionInterface(sheet);
    // Lines on a sheet the machine accepted change from 'a' to '9'. Lines on a sheet it did not
    // accept keep 'a' and return to '0' in the release that follows.
    if (PackingMachineNo == u"9"_s && Outside.MachineTakesRun && Outside.MachineTakesRun(in_.SetName.trimmed())) {
        for (const QString& sheet : Sheets())
            if (Outside.SendWardPackingEvent && Outside.SendWardPackingEvent(sheet) >= 0)
                ExecCommitted(u" update YF_YZYPSQ set BYTJ00 = '9' where CKDH00 = :CKDH00"_sql, {{u"CKDH00"_s, sheet}});
    }
    // Must stay behind the sending: released earlier, the lines would no longer carry the mark
    // while their sheets are being sent.
    ReleaseMarkedLines();

    if (succeeded > 0 && !failures.isEmpty()) {
        ShowInfo(u"成功发药"_s + QString::number(succeeded) + u"个病人;"_s + u'\r' + u"发药失败"_s
            + QString::number(failed) + u"个病人,如下:"_s + failures);
    } else if (succeeded > 0) {
        // A second field "N" silences only the message of full success. The default "Y" has no
        // second field, so the message appears; failures are reported in either case.
        if (ParamField(GetSysParam(u"YF_BYSFTCBYXX"_s, u"Y"_s), 1) != u"N"_s)
            ShowInfo(u"发药全部成功!共"_s + QString::number(succeeded) + u"个病人"_s);
    } else {
        ShowWarning(u"发药全部失败!共"_s + QString::number(failed) + u"个病人:"_s + u'\r' + failures);
    }
    if (succeeded > 0 && GetSysParam(u"YF_ZYBYSCYDYSFTS"_s, u"0"_s) == u"1"_s && IsDischargeConditionSet(in_.SetId)
        && !SheetNumbers.isEmpty())
        ShowDischargeNotices();
    if (succeeded > 0)
        PushSettledPatients(DispensedPatients);
    return succeeded > 0;
}

// Tells the user about discharge medication issued earlier on other sheets or still open. Both
// queries take the stay from a single line of the run's sheets, so they speak of one patient only.
void TUnitDoseRun::ShowDischargeNotices()
{
    const QVariantMap params {{u"YFBMBH"_s, PharmacyDeptNo}, {u"SHEETS"_s, Sheets().join(u',')}};
    auto notice = [&](const Sql& sql, const QString& ending) {
        Query q(sql);
        // Binds just the parameters that occur in the statement. The second query has no :YFBMBH,
        // and a parameter it does not contain is not touched.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            if (q.SQLText().contains(u':' + it.key()))
                q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        QStringList lines;
        for (q.First(); !q.Eof(); q.Next())
            lines << u"所属科室：【"_s + q.FieldByName(u"BMMC00"_s).AsString() + u"】\n病人:"_s
                    + q.FieldByName(u"BRXM00"_s).AsString() + ending;
        if (!lines.isEmpty())
            ShowInfo(lines.join(u'\n'));
    };
    notice(u"select DISTINCT A.BRXM00,B.BMMC00 from YF_YZYPSQ A,BM_BMBM00 B where A.DQKS00 =B.BMBH00 and "
           "A.YFBMBH=:YFBMBH and A.ZYID00=(select C.ZYID00 from YF_YZYPSQ C where C.CKDH00 = "
           "any(string_to_array(:SHEETS, ',')) limit 1) and A.YZXZ00='3' and A.CXBZ00='Z' and A.CKDH00 is not null "
           "and A.CKDH00 <> all(string_to_array(:SHEETS, ','))"_sql,
        u" 之前已经有发过出院带药."_s);
    notice(u"select distinct b.BMMC00,A.BRXM00 from YF_YZYPSQ a ,BM_BMBM00 b where ZYID00=(select ZYID00 from "
           "YF_YZYPSQ where CKDH00 = any(string_to_array(:SHEETS, ',')) limit 1) and a.YFBMBH = b.BMBH00 and "
           "a.QLZT00 = '1' and YZXZ00='3' "_sql,
        u" 还有出院带药未发."_s);
}

// After the run

bool TUnitDoseRun::IsDischargeConditionSet(const QString& setId)
{
    // Decided by a condition line named 出院带药 inside the set, whatever the set itself is called.
    // The print step, by contrast, compares the set's name.
    return !Value(u"select 1 from YF_BYTJ00 A,YF_BYTJMX B where a.ID0000=b.BYTJID and a.ID0000=:ID0000 and "
                  "b.TJMC00='出院带药' "_sql,
        {{u"ID0000"_s, setId}})
                .isEmpty();
}

// Pushes each dispensed stay that passes all the tests in turn: a discharge date is entered, the
// settlement function answers '1', the set is one for discharge, and no line is left in state '0'
// or '1'. Failing one skips that stay, not the rest.
void TUnitDoseRun::PushSettledPatients(const QString& stays)
{
    if (GetDictValue(u"床边结算参数设置"_s, u"open_yf"_s, u"0"_s) == u"0"_s)
        return;
    for (const QString& stay : stays.split(u',', Qt::SkipEmptyParts)) {
        // The empty answer covers both an unknown stay and one without a discharge date.
        const QString ward = Value(
            u"select dqbq00 from zy_brxxb0 where zyid00 = :ZYID00 and cydjrq is not null"_sql, {{u"ZYID00"_s, stay}});
        if (ward.isEmpty())
            continue;
        if (Value(u"select SF_ZY_CHCEK_CBJS(:CZY,:KS,:ZYID00,:BQ) from dual"_sql,
                {{u"CZY"_s, CurOperatorNo}, {u"KS"_s, CurDeptNo}, {u"ZYID00"_s, stay}, {u"BQ"_s, ward}})
            != u"1"_s)
            continue;
        if (!IsDischargeConditionSet(in_.SetId))
            continue;
        if (Value(u"select count(1) from YF_YZYPSQ where zyid00 = :ZYID00 and QLZT00 in ('0','1') "_sql,
                {{u"ZYID00"_s, stay}})
            != u"0"_s)
            continue;
        if (Outside.PushPatientInfo)
            Outside.PushPatientInfo(stay);
    }
}

// Prints a voucher for each decoction charge found on the run's sheets, after one question for all
// of them. False means switched off, no sheets, or declined; true also covers the case that there
// was nothing to print.
bool TUnitDoseRun::PrintDecoctionVouchers()
{
    if (GetSysParam(u"YF_ZYBYSFDYDJPZ"_s, u"0"_s) != u"1"_s || SheetNumbers.isEmpty())
        return false;
    Query vouchers(u"select c.YJDJH0 YJDJH0  from YF_YZYPSQ a, ZY_FYMX00 b, YJ_YW0000 c  where a.CKDH00 = "
                   "any(string_to_array(:SHEETS, ',')) and a.FJFDJH = b.DJH000  and b.DJID00 = c.YJDJH0 and a.FJFDJH "
                   "is not null and YPDLBH = '2' and c.ZLXMID in ( select to_number(nvl(VALUE0,'0')) DJXM00 FROM "
                   "XT_XTCS00  where name00 in ('YF_ZYJYFDM','YF_SFDYDJPZ','YF_ZYJYFDM_FIRST') and VALUE0 is not "
                   "null) group by  a.CKDH00, c.YJDJH0, a.BRXM00"_sql);
    vouchers.ParamByName(u"SHEETS"_s).SetAsString(Sheets().join(u','));
    vouchers.Open();
    if (vouchers.IsEmpty())
        return true;
    if (!ConfirmYesNo(u"是否需要打印代煎凭证?"_s, 1))
        return false;
    // A text that is no number becomes 0 and means no waiting between two prints. The same setting
    // paces the sheets in PrintDispensingSheets.
    const int pause = GetSysParam(u"YF_BYDJDYTDSJ"_s, u"0"_s).toInt();
    for (vouchers.First(); !vouchers.Eof(); vouchers.Next()) {
        Printer.Report(4, {vouchers.FieldByName(u"YJDJH0"_s).AsString(), PrintMode, in_.PharmacyKind});
        if (pause > 0)
            Printer.Pause(pause);
    }
    return true;
}

// Chooses the reports for every sheet from the set's print columns, the site's codes and the kind
// of department. The order within a sheet matters, because report 20 depends on whether a label
// was printed before it.
void TUnitDoseRun::PrintDispensingSheets()
{
    // Codes and departments are separated by "|". With "1,7|12", code 1 turns report 12 off, and
    // code 7 gives the set 出院带药 report 14 in departments other than 12. Codes 2 and 5 hold a print
    // back, while 6 allows one.
    const QString kinds = GetSysParam(u"YF_BYDBYDSZLX"_s, u"0"_s);
    const QString codes = ParamField(kinds, 0);
    const QString codeDepts = ParamField(kinds, 1);
    const int pause = GetSysParam(u"YF_BYDJDYTDSJ"_s, u"0"_s).toInt();
    const bool all = in_.SetName.trimmed() == kAll;
    const QString deptNo = QString::number(CurDeptNo);
    const QString runFlag = DepartmentDispensing == u"1"_s ? u"1"_s : u"0"_s;
    // These values apply to the choice of all sets and to a set that is not found: detail list
    // after a question, labels on, summary and serial list off.
    QString DYHZ00 = u"N"_s, DYMX00 = u"Y"_s, DYLSH0 = u"N"_s, MXDYHZ, TSDYHZ, TSDYMX = u"1"_s, DYYPBQ = u"Y"_s;
    if (!all) {
        Query set(u"select * from YF_BYTJ00 where ID0000=:ID0000"_sql);
        set.ParamByName(u"ID0000"_s).SetAsString(in_.SetId);
        set.Open();
        if (!set.IsEmpty()) {
            DYHZ00 = set.FieldByName(u"DYHZ00"_s).AsString();
            DYMX00 = set.FieldByName(u"DYMX00"_s).AsString();
            DYLSH0 = set.FieldByName(u"DYLSH0"_s).AsString();
            MXDYHZ = set.FieldByName(u"MXDYHZ"_s).AsString();
            TSDYHZ = set.FieldByName(u"TSDYHZ"_s).AsString();
            TSDYMX = set.FieldByName(u"TSDYMX"_s).AsString();
            DYYPBQ = set.FieldByName(u"DYYPBQ"_s).AsString();
        }
    }
    auto pauseAfter = [&] {
        if (pause > 0 && Printer.Pause)
            Printer.Pause(pause);
    };
    const bool western = in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"西"_s);

    // Labels configured for certain sets, or a finished packing dialog, are enough to enter the
    // loop even when the set's own print columns are all off.
    if (DYHZ00 == u"Y"_s || DYMX00 == u"Y"_s || DYLSH0 == u"Y"_s || PackingDialogDone
        || in_.LabelConditions != u"0"_s) {
        // The progress row goes and the packing mark is cleared however the loop ends.
        struct EndOfPrints
        {
            bool& flag;
            int row;
            ~EndOfPrints()
            {
                FrmProcessMan()->RemoveProcessRow(row);
                flag = false;
            }
        } clear {PackingDialogDone,
            FrmProcessMan()->AddProcessRow(u"摆药单打印"_s, 0, u"正在批量打印相关单据,请耐心等待......"_s)};
        for (const QString& number : Sheets()) {
            const QString sheet = Quoted(number);
            if (in_.PrintLog)
                WriteLogEx(u"住院摆药打印日志"_s, u"进入住院摆药单打印:"_s + sheet);
            const QVariantMap p {{u"CKDH00"_s, number}};
            // The inner limit 1 makes the count 0 or 1, so it only tells whether some line is
            // still at a value other than '1'. A skipped sheet is not counted by CountSheet
            // either.
            if (!all && in_.PackingButtonsEnabled
                && Value(u"select count(1) from (select 1 from yf_yzypsq where CKDH00=:CKDH00 and BYTJ00<>'1' "
                         "limit 1) x"_sql,
                       p)
                    != u"1"_s)
                continue; // every line went to the packing machine
            QString sheetDept;
            // Takes the department of one line that was not packed. It is compared with
            // LabelDepartments below and stays empty when labels are not configured.
            if (in_.LabelConditions != u"0"_s)
                sheetDept = Value(u"select DQKS00 from yf_yzypsq where CKDH00=:CKDH00 and BYTJ00<>'1' limit 1"_sql, p);
            if (all && western)
                DYLSH0 = u"Y"_s;
            bool decoction = false;
            // Only the dictionary value "0" starts this check. A sheet with a line whose ZYDJS0 is
            // above 0 then gets no report 12; with the default "1" such a sheet is treated like
            // the others.
            if (GetDictValue(u"药房报表个性化配置"_s, u"DJCFSFDYLSHBQ"_s, u"1"_s) == u"0"_s)
                decoction = Value(u"select count(1) from (select 1 from yf_yzypsq where CKDH00=:CKDH00 and "
                                  "nvl(ZYDJS0, 0) > 0 and BYTJ00<>'1' limit 1) x"_sql,
                                p)
                    == u"1"_s;
            if (DYLSH0 == u"Y"_s && !InCommaList(codes, u"1"_s) && !decoction) {
                Printer.Report(12, {sheet, PrintMode, in_.PharmacyKind + u'|' + runFlag});
                pauseAfter();
            }
            bool labelled = false;
            const QString setName = in_.SetName.trimmed();
            bool alt = false;
            // Two exceptions give this set report 14: code 7 in a department outside the code's
            // list, or a kind 2 department with 西 in its name as long as code 5 is absent.
            if (setName == u"出院带药"_s) {
                if (InCommaList(codes, u"7"_s) && !InCommaList(codeDepts, deptNo))
                    alt = true;
                else if (western && !InCommaList(codes, u"5"_s))
                    alt = true;
            }
            if (alt || GetSysParam(u"YF_ZYBYDYYPBQ"_s, u"0"_s) == u"1"_s) {
                Printer.Report(14, {sheet, PrintMode, in_.PharmacyKind, u"1"_s});
                pauseAfter();
                labelled = true;
            } else if (!setName.contains(u"针剂"_s) && !setName.contains(u"注射剂"_s)
                && !CurDeptName.contains(u"中药"_s) && !CurDeptName.contains(u"颗粒"_s)) {
                // Report 16 has two independent reasons: the set's own label column unless code 2
                // holds it back, or a set and department listed for labels. The second works even
                // when code 2 is present.
                if ((!InCommaList(codes, u"2"_s) && DYYPBQ == u"Y"_s)
                    || (InCommaList(in_.LabelConditions, in_.SetId) && InCommaList(in_.LabelDepartments, sheetDept))) {
                    Printer.Report(16, {sheet, PrintMode, in_.PharmacyKind, u"1"_s});
                    pauseAfter();
                    labelled = true;
                }
            }
            // Meant for sheets that got neither report 14 nor 16. It needs code 6 and at least one
            // drug on the sheet with YPCZFL '1' or '2'.
            if (!labelled && InCommaList(codes, u"6"_s)
                && Value(u"select count(*) from (select 1 from YF_YZYPSQ a where a.CKDH00 = :CKDH00 and exists "
                         "(select 1 from BM_YD0000 where YPNM00 = a.YPNM00 and (YPCZFL = '2' or YPCZFL = '1')) "
                         "limit 1) x"_sql,
                       p)
                    == u"1"_s) {
                Printer.Report(20, {sheet, PrintMode});
                pauseAfter();
            }
            if (DYMX00 == u"Y"_s && GetSysParam(u"MZPY_ZYDJCFDYEWMBQ"_s, u"N"_s) != u"N"_s
                && in_.PharmacyKind == u"2"_s)
                Printer.Report(17, {sheet});
            bool summary = false;
            // Without the set's summary column only the choice of all sets can get a summary, in a
            // kind 2 department without 中 in its name, and after a question. With the column,
            // TSDYHZ "0" prints at once, "1" asks first, and other values print none.
            if (DYHZ00 != u"Y"_s) {
                summary = all && in_.PharmacyKind == u"2"_s && !CurDeptName.contains(u"中"_s)
                    && ConfirmYesNo(u"是否打印汇总摆药单？"_s, 1);
            } else {
                summary = TSDYHZ == u"0"_s || (TSDYHZ == u"1"_s && ConfirmYesNo(u"是否打印汇总摆药单？"_s, 1));
            }
            if (summary) {
                Printer.Report(7, {u"0"_s, u"0"_s, sheet, PrintMode, in_.PharmacyKind + u'|' + runFlag});
                pauseAfter();
            }
            if (DYMX00 == u"Y"_s
                && (TSDYMX == u"0"_s || (TSDYMX == u"1"_s && ConfirmYesNo(u"是否打印明细摆药单？"_s, 1)))) {
                // Only "1" and "2" pass through as layouts; other values, an empty one included,
                // become "0".
                const QString layout = MXDYHZ == u"1"_s ? u"1"_s : MXDYHZ == u"2"_s ? u"2"_s : u"0"_s;
                Printer.Report(6, {u"0"_s, layout, sheet, PrintMode, u"0"_s, QString(), QString()});
                pauseAfter();
            }
            // The mark is still set here for every sheet, since EndOfPrints clears it only when
            // the whole loop is over.
            if (PackingDialogDone && ConfirmYesNo(u"是否打印药房_配送标签？"_s, 1))
                Printer.Report(27, {sheet, PrintMode, in_.PharmacyKind});
            TSheetReprint::CountSheet(number);
        }
    }
    // Stands outside the block above, so the bar codes are printed even when the set prints
    // nothing else.
    if (InCommaList(GetDictValue(u"药房报表个性化配置"_s, u"ZYBYDYTXM"_s, u"0"_s), QString::number(PharmacyDeptNo)))
        for (const QString& number : Sheets()) {
            Printer.Report(29, {Quoted(number), PrintMode, QString()});
            pauseAfter();
        }
}

// Builds the query for the borrow-return rows of the run's sheets together with its parameters.
// False means there is nothing to show, and the two output arguments are then untouched.
bool TUnitDoseRun::BorrowReturnsSql(Sql& sql, QVariantMap& params) const
{
    const QString setting = GetSysParam(u"YF_ZYBYZDJCGH"_s, u"N"_s);
    if (setting == u"N"_s || in_.SetName.trimmed() == u"片剂拆分药[长期]"_s || SheetNumbers.isEmpty())
        return false;
    // The requested amount is split into what repays the ward's borrowing, what is deposited and
    // what is issued. With 10 requested, 4 borrowed and a deposit limit of 3, 4 are given back, 3
    // deposited and 3 issued, which adds up to 10. A negative inner JCSL00 means the limit is
    // worked out from MAXJCL.
    sql = u" select 'N' SFSGTZ,greatest(greatest(QLSL00-JYSL00,0)-JCSL01,0) SFSL00,least(QLSL00,JYSL00) GHSL00,"
          "least(greatest(QLSL00-JYSL00,0),JCSL01) JCSL00, bb.* from  (select aa.*,case when cc.jymrgh = '0' then "
          "GREATEST(ROUND((cc.jyzsl0 - cc.jczsl0)/aa.zhl000,3),0) else 0 end AS jysl00,  case when aa.JCSL00 < 0 "
          "then (select LEAST(ROUND((MAXJCL-GREATEST(coalesce(cc.JCZSL0,0)-coalesce(cc.jyzsl0,0),0))/aa.zhl000, 3),"
          "aa.qlsl00) from yf_ksjyml  where yfbmbh=:YFBMBH and jyksbh = aa.bqbmbh AND ypnm00 = aa.ypnm00) else "
          "aa.JCSL00 end as JCSL01  from (select c.BQBMBH,e.BMMC00 BQMC00,d.YPNM00,d.YPMC00,d.YPGG00,max(C.QLDW00) "
          "QLDW00,min(coalesce(nullif(C.ZHL000,0),1)) ZHL000, sum(C.YPZSL0) as QLSL00,sum(case when d.FYLB00 in "
          "('2','3') then C.YPZSL0 else case (select sign(nvl(MAXJCL,0)) from YF_KSJYML where YFBMBH=c.YFBMBH and "
          "JYKSBH=C.BQBMBH and YPNM00=C.YPNM00) when 0 then C.YPZSL0 when 1 then -1 else 0 end end) as JCSL00   "
          "from YF_YZYPSQ C,BM_YD0000 D,BM_BMBM00 E where C.ypnm00=d.ypnm00 and c.bqbmbh=e.bmbh00  and C.PSPC00 IS "
          "NULL and C.YZXZ00 NOT IN ('1','2','3') and C.QLZT00 in ('2')  and C.BYTJ00<>'1' "_sql;
    params.insert(u"YFBMBH"_s, PharmacyDeptNo);
    // In such a department only drugs listed for the ward in yf_ksjyml are taken into account.
    if (in_.PharmacyKind == u"2"_s && CurDeptName.contains(u"中"_s))
        sql = sql
            + u" and exists (select 1 from yf_ksjyml where YFBMBH=c.YFBMBH and JYKSBH=c.bqbmbh and ypnm00=c.YPNM00) "_sql;
    sql = sql + u" and CKDH00 = any(string_to_array(:SHEETS, ',')) "_sql;
    params.insert(u"SHEETS"_s, Sheets().join(u','));
    // The second field lists wards to leave out: "Y|12,15" skips wards 12 and 15. With a blank
    // field the condition is not added and its parameter is not bound.
    const QString excluded = ParamField(setting, 1);
    if (!excluded.trimmed().isEmpty()) {
        sql = sql + u" and c.bqbmbh <> all(string_to_array(:EXCLUDED, ',')::numeric[])"_sql;
        params.insert(u"EXCLUDED"_s, excluded);
    }
    // Closes the inner select opened in the head. Further conditions on the lines have to be
    // appended before this point.
    sql = sql
        + u" Group by c.BQBMBH,e.BMMC00,d.YPNM00,d.YPMC00,d.YPGG00) aa left join yf_ksjyhz cc on "
          "aa.bqbmbh=cc.ksbmbh and aa.ypnm00=cc.ypnm00 and cc.YFBMBH=:YFBMBH ) bb  "_sql;
    return true;
}

// Takes the typed issue quantity into the row and recomputes the split. With 10 requested and 4
// borrowed, typing 3 gives back 4 and deposits 3; typing 8 gives back 2 and deposits nothing. The
// answer is the message to show, empty when the input was accepted.
QString ApplyIssuedQuantity(TBorrowReturnRow& row, double typed)
{
    QString message;
    if (typed < 0) {
        message = u"\"实发数量\"不允许为负数！"_s;
        typed = row.Requested;
    } else if (typed > row.Requested + 0.0001) {
        message = u"\"实发数量\"不允许超过\"请领数量\""_s;
        typed = row.Requested;
    }
    row.Issued = typed;
    row.Changed = u"Y"_s;
    row.GivenBack = std::min(row.Borrowed, row.Requested - row.Issued);
    row.Deposited = std::max(0.0, row.Requested - row.Issued - row.Borrowed);
    return message;
}

// Saves all rows or none. The answer is -1 on success, otherwise the index of the first row that
// failed, with message and detail filled from its error.
int SaveBorrowReturns(
    const QList<TBorrowReturnRow>& rows, const QString& quotedSheets, QString& message, QString& detail)
{
    Transaction tx(Transaction::Kind::Whole);
    for (int i = 0; i < rows.size(); ++i) {
        const TBorrowReturnRow& r = rows[i];
        try {
            StoredProc proc(u"SP_YF_BQFYJYGH_EDIT"_s);
            proc.Prepare();
            proc.ParamByName(u"PYFBMBH"_s).SetValue(PharmacyDeptNo);
            proc.ParamByName(u"PBQBMBH"_s).SetAsString(r.Ward);
            proc.ParamByName(u"PYPNM00"_s).SetAsString(r.Drug);
            proc.ParamByName(u"PQLSL00"_s).SetAsString(QString::number(r.Requested));
            proc.ParamByName(u"PSFSL00"_s).SetAsString(QString::number(r.Issued));
            proc.ParamByName(u"PGHSL00"_s).SetAsString(QString::number(r.GivenBack));
            proc.ParamByName(u"PJCSL00"_s).SetAsString(QString::number(r.Deposited));
            proc.ParamByName(u"PCFDW00"_s).SetAsString(r.Unit);
            proc.ParamByName(u"PZHL000"_s).SetAsString(r.Factor);
            proc.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
            proc.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
            // Keeps the procedure from committing row by row; otherwise the rollback for a later
            // row could not take back the earlier ones.
            proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
            proc.ParamByName(u"PJYZSL0"_s).SetAsString(QString::number(r.Borrowed));
            proc.ParamByName(u"Pckdh00"_s).SetAsString(quotedSheets);
            proc.ParamByName(u"Psfsgtz"_s).SetAsString(r.Changed);
            proc.ExecProc();
        } catch (const DbError& e) {
            message = e.Message();
            detail = e.ErrorDetail();
            tx.Rollback(u" rollback "_sql);
            return i;
        }
    }
    tx.Commit();
    return -1;
}

// Puts the lines into a temporary table under a new id and lets a procedure hand them over, in one
// transaction. Refused means no id was obtained or the procedure said no, Failed means a database
// error; message and detail are set by the last two cases.
THandOff HandLinesToMachine(const QStringList& lines, const QString& machine, QString& message, QString& detail)
{
    try {
        Transaction tx;
        const qint64 id = GetSequenceNextVal(u"SQ_YF_YZYPSQ_TEMP_ID0000"_s);
        if (id <= 0)
            return THandOff::Refused;
        // The column YZID00 of the temporary table receives the line number YPQLPC here, not the
        // order id.
        Exec(u" INSERT INTO YF_YZYPSQ_TEMP(ID0000,YZID00)  select :ID0000,YPQLPC from YF_YZYPSQ where YPQLPC = "
             "any(string_to_array(:LINES, ',')::numeric[]) "_sql,
            {{u"ID0000"_s, id}, {u"LINES"_s, lines.join(u',')}});
        StoredProc proc(u"SP_YF_YZZDBY"_s);
        proc.Prepare();
        proc.ParamByName(u"PID0000"_s).SetValue(id);
        proc.ParamByName(u"PFLAG00"_s).SetAsString(machine);
        proc.ParamByName(u"PCZY000"_s).SetValue(CurOperatorNo);
        proc.ParamByName(u"PCZYKS0"_s).SetValue(CurDeptNo);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        // Only "1" counts as success here, so an empty answer is a refusal. The patient procedure
        // is read the other way round, where only "0" refuses.
        if (proc.ParamByName(u"PZXCGBZ"_s).AsString() != u"1"_s) {
            message = proc.ParamByName(u"PTSXX00"_s).AsString();
            detail = proc.ParamByName(u"PXXXX00"_s).AsString();
            tx.Rollback(u" rollback "_sql);
            return THandOff::Refused;
        }
        tx.Commit();
        return THandOff::Done;
    } catch (const DbError& e) {
        message = u"执行过程错误！错误信息"_s + e.Message();
        detail = e.ErrorDetail();
        return THandOff::Failed;
    }
}

// A set qualifies when exactly three of its condition lines match: the one for non-injections, the
// delivery batch line with SFFZ00 'N', and the order attribute that suits the kind. The count is
// of rows, so a fourth match disqualifies the set just as a missing one does.
bool IsPackingConditionSet(const QString& setId, const QString& kind)
{
    if (setId.trimmed().isEmpty())
        return false;
    // The bracket stays open on purpose and is closed by either ending below. Within it AND binds
    // tighter than OR, so each pair of conditions forms one alternative.
    const Sql head = u"select count(1) NUM from YF_BYTJMX where bytjid=:BYTJID and (tjmc00='非注射剂' or "
                     "GLMC00='配送批次' and SFFZ00='N' "_sql;
    return Value(head
                   + (kind == u"0"_s ? u" or GLMC00 = '医嘱属性' and tjmc00='长期医嘱' ) "_sql
                                     : u" or GLMC00 = '医嘱属性' and tjmc00<>'长期医嘱' ) "_sql),
               {{u"BYTJID"_s, setId}})
        == u"3"_s;
}

// Builds the numbered list of lines that may go to the machine; the caller binds :ID0000 to the
// run id. Mode "0" adds the split-tablet conditions. Lines are matched by order and date, so
// another line of the same pair is listed too if it is still in the view.
Sql PackingCandidatesSql(const QString& mode)
{
    return u"select row_number() over () PXXH00,a.* from (select * from VW_YF_ZYBYXX b where pspc00 is null and "
           "nvl(MZDJ00,'0')='0' and nvl(DPDJ00,'0')='0' and nvl(SJDJ00,'0')='0' and LBBH00 in ('0','1') and "
           "YZXZ00='0' "_sql
        + (mode == u"0"_s ? u" and nvl(byfl00,'1')='1' and Exists (select 1 from VW_YK_YDYZSX where NBBH00=b.YPYZSX "
                            "and MC0000='西药拆分药') "_sql
                          : Sql())
        + u" and (YZID00,yyrq00) in (select yzid00,yyrq00 from YF_ZYFYJL where ID0000=:ID0000 )   order by "
          "BYTJ00,YYRQ00,CH0000,YZID00,YPQLPC ) a "_sql;
}
