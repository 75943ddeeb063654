// The outpatient dispensing window: set-up from the parameters, the card read with the account and the
// list of the patient's prescriptions, its conditions around the clock, the waiting list, the lamps and
// reminders, the amount panel, the TCM fee offer, the certificate manager's life, and the host's road.

#include "MZCFFYFixture.h"
#include "TestPaths.h"

#include "ALed.h"
#include "DataGrid.h"
#include "HostRun.h"
#include "InputEditBDE.h"
#include "TestDatabase.h"
#include "Timer.h"
#include "uBYJJKManager.h"
#include "uModuleLifetime.h"
#include "uOutpatientLists.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// An empty fixture: the window, host, database, prompter and helpers such as Open, ReadCard,
// Listed and Shown come from MZCFFYSuite. Rows a test inserts stay in the suite's database for the
// tests after it, so each test works with patient numbers of its own, and several also pin the
// clock to a date of their own to keep the rows of others out of their lists.
class MZCFFYTest : public MZCFFYSuite
{
};

// Set-up

struct SetupCase
{
    const char* name;
    // Runs before the window opens, after the parameters were cleared, so it may also set globals
    // and dictionary entries the opening reads.
    std::function<void()> arrange;
    // Runs on the opened window. The lambdas capture the fixture and not the window, so form is
    // looked up when the check runs and not while the table is built.
    std::function<void()> check;
};

// Opens a fresh window for each case, because the settings take effect while it opens. A case says
// what differs from a host without parameters; a case with an empty arrange shows the default.
TEST_F(MZCFFYTest, SetUpFollowsTheParameters)
{
    const QList<SetupCase> cases {
        {"all-dispense button", [this] { SysParam(u"YF_CFFYSFYXQBFY"_s, u"Y"_s); },
            [this] { EXPECT_TRUE(form->TbtnAllFY->isVisible()); }},
        {"all-dispense button off", [] {}, [this] { EXPECT_FALSE(form->TbtnAllFY->isVisible()); }},
        {"checker typed in the window", [this] { SysParam(u"YF_CFFYSFSH"_s, u"M"_s); },
            [this] { EXPECT_TRUE(form->IEdt_SHR->isVisible()); }},
        {"checker from the sign-in", [this] { SysParam(u"YF_CFFYSFSH"_s, u"Y"_s); },
            [this] { EXPECT_FALSE(form->IEdt_SHR->isVisible()); }},
        {"end-date timer not a number", [this] { SysParam(u"YF_JZRQGXLXSJ"_s, u"abc"_s); },
            [this] { EXPECT_FALSE(form->tmrUpdate->Enabled()); }},
        {"end-date timer of five seconds", [this] { SysParam(u"YF_JZRQGXLXSJ"_s, u"5"_s); },
            [this] {
                // The parameter is in seconds and the timer counts milliseconds, so "5" becomes
                // 5000. The case before it shows that text which is no number leaves the timer
                // disabled.
                EXPECT_TRUE(form->tmrUpdate->Enabled());
                EXPECT_EQ(form->tmrUpdate->Interval(), 5000);
            }},
        {"grabbing allowed for this pharmacy", [this] { SysParam(u"YF_SFYXYFQY"_s, u"401"_s); },
            [this] {
                // The parameter holds pharmacy numbers separated by commas; the plain "Y" used by
                // GrabbingListsOnlyWhatThisPharmacyMayDispense allows it too. Where it is allowed,
                // the box opens already ticked.
                EXPECT_TRUE(form->CheBSFQY->isVisible());
                EXPECT_TRUE(form->CheBSFQY->isEnabled());
                EXPECT_TRUE(form->CheBSFQY->isChecked());
            }},
        {"grabbing allowed elsewhere only",
            [this] {
                // The pharmacy number is changed to one that the list lacks. The machine cases
                // further down count on 401 again, so this change has to be undone by the restore
                // at the end of the loop.
                SysParam(u"YF_SFYXYFQY"_s, u"401,405"_s);
                PharmacyDeptNo = 403;
            },
            [this] {
                EXPECT_FALSE(form->CheBSFQY->isVisible());
                EXPECT_FALSE(form->CheBSFQY->isChecked());
            }},
        {"entry by prescription number", [] { OralSlipPrintStyle = u"4"_s; },
            [this] {
                // focusWidget() names the child that was given the focus even if the window never
                // became the active one, so this also holds off screen. The cast gives both sides
                // of the comparison the same pointer type.
                EXPECT_EQ(form->focusWidget(), static_cast<QWidget*>(form->UEdtCFH));
                EXPECT_TRUE(form->UEdtCFH->isVisible());
                // AL counts from 0 and the message from 1: the first ten lamps are hidden and the
                // eleventh, AL[10], stays shown.
                for (int i = 0; i < 10; ++i)
                    EXPECT_FALSE(form->AL[i]->isVisible()) << i + 1;
                EXPECT_TRUE(form->AL[10]->isVisible());
            }},
        {"outpatient machine of this pharmacy",
            [this] {
                // The number of this pharmacy stands second in "402,401", so a match on the first
                // entry alone would fail here. Clearing the host's parameters does not take
                // dictionary entries away; the check therefore removes them itself, or the next
                // cases would find them.
                Dict(u"取药队列字典"_s, u"DSFBYJK_MZFY"_s, u"1"_s);
                Dict(u"取药队列字典"_s, u"DSFBYJK_MZFY_YFBMBH"_s, u"402,401"_s);
            },
            [this] {
                // Opening makes the manager but sends nothing through the gateway yet.
                EXPECT_NE(form->OutpatientMachineManager, nullptr);
                EXPECT_TRUE(Calls(u"HisGateway"_s).isEmpty());
                ClearDict(u"取药队列字典"_s);
            }},
        {"outpatient machine of other pharmacies",
            [this] {
                Dict(u"取药队列字典"_s, u"DSFBYJK_MZFY"_s, u"1"_s);
                Dict(u"取药队列字典"_s, u"DSFBYJK_MZFY_YFBMBH"_s, u"402"_s);
            },
            [this] {
                EXPECT_EQ(form->OutpatientMachineManager, nullptr);
                ClearDict(u"取药队列字典"_s);
            }},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before arrange, since a case may change globals such as PharmacyDeptNo or
        // OralSlipPrintStyle. Taken later, it would keep the changed values and hand them to the
        // next case.
        const ModuleGlobalsSnapshot kept;
        // The clearing comes before arrange; the other way round it would drop the very parameters
        // the case has just set.
        host.sysParams.clear();
        HostContext = host.Context();
        c.arrange();
        Open();
        c.check();
        // The window goes before the globals are put back, so its destruction still runs under the
        // values it was opened with.
        delete form.data();
        kept.Restore();
    }
}

// The opening itself asks the certificate service for authorization. The scripted service refuses,
// and the window must still open with its scan button, showing one general message; the text of
// the service's answer is not part of it.
TEST_F(MZCFFYTest, CertificateScanLogsTheOperatorInWhenTheSiteAsksForIt)
{
    Dict(u"CA认证接口地址"_s, u"YYQ"_s, u"http://ca.local/yyq/"_s);
    Dict(u"CA认证接口配置"_s, u"CA_CJBM"_s, u"YYQ"_s);
    Dict(u"CA认证接口配置"_s, u"CA_clientId"_s, u"app-1"_s);
    Dict(u"CA认证接口配置"_s, u"CA_QY"_s, u"1"_s);
    StartServer();
    // The answer has to be scripted before Open, because the request is sent while the window
    // opens: CA_Authorize is already the first event received when Open returns.
    server->Script({{u"CA_Authorize"_s, Answers({u"<status>401</status><msg>应用未授权</msg>"_s})}});

    Open();

    EXPECT_TRUE(form->btnScan->isVisible());
    EXPECT_EQ(server->ReceivedEvents().value(0), u"CA_Authorize"_s);
    EXPECT_EQ(Shown(), QStringList {u"CA认证请求失败!"_s});
    // The dictionary entries outlive the test. Left in place, they would switch the certificate
    // service on for the windows that later tests open.
    ClearDict(u"CA认证接口配置"_s);
    ClearDict(u"CA认证接口地址"_s);
}

// Card, account and list

TEST_F(MZCFFYTest, CardReadListsThePendingPrescriptionsOfThisPharmacyWithBothBalances)
{
    // With this parameter the card's balance is also asked of the HisQrnYkt service. The service
    // answers 2.34 and the window shows 12.34, so 10.00 of the sum is the patient's own account.
    SysParam(u"SF_SFQYMST"_s, u"Y"_s);
    Scenario(u"HisQrnYkt"_s, {{u"balances"_s, QJsonObject {{u"50001"_s, 2.34}}}});
    Open();

    ReadCard(u"C50001"_s, u"0000050001"_s);

    // 0000000007 is a narcotic one and 0000000008 waits in the herbal pharmacy; the circulated one and
    // those waiting to be called are his too.
    EXPECT_EQ(Listed(),
        (QStringList {
            u"LZ00000002"_s, u"0000001233"_s, u"0000001231"_s, u"0000000005"_s, u"0000000002"_s, u"0000000001"_s}));
    EXPECT_TRUE(form->EdtBRXX->text().startsWith(u"刘一 BL50001 男 "_s)) << form->EdtBRXX->text().toStdString();
    EXPECT_TRUE(form->EdtBRXX->text().contains(u" 可用余额:12.34 "_s)) << form->EdtBRXX->text().toStdString();
    EXPECT_EQ(form->CurrentPatientId, u"50001"_s);
    EXPECT_TRUE(form->CardWasRead);
    // A card sets the source to 1 and CardWasRead to true. A patient taken from the waiting list
    // gives 2 and false, as WaitingListTakesItsFirstPatientAndAnEmptyRefreshClearsTheDisplay
    // checks.
    EXPECT_EQ(form->AccountSource, 1);
    EXPECT_EQ(form->EdtGMS->text(), u"药物过敏史：青霉素非药物过敏史：花粉"_s);
    // The lines belong to the current prescription, not to the whole list: six prescriptions are
    // listed and one line is loaded.
    EXPECT_EQ(form->QueryCFMX->RecordCount(), 1);
    EXPECT_EQ(form->QueryCFMX->FieldByName(u"C_YPJE"_s).AsFloat(), 15.0);
    EXPECT_EQ(Calls(u"HisQrnYkt"_s).size(), 1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();

    ReadCard(u"C50001"_s, u"0000050001"_s);

    // Reading the same card again sends no second request: the count stays at 1 while the sum
    // still shows 12.34, so the service's part is kept from the first reading.
    EXPECT_EQ(Calls(u"HisQrnYkt"_s).size(), 1);
    EXPECT_TRUE(form->EdtBRXX->text().contains(u" 可用余额:12.34 "_s)) << form->EdtBRXX->text().toStdString();
}

// Two reasons are told apart. A patient whose prescription was dispensed here today is told so and
// sees that prescription listed; one without prescriptions gets the general message and an empty
// list.
TEST_F(MZCFFYTest, CardOfAPatientWithNothingWaitingSaysWhy)
{
    Patient(91001, u"王五"_s);
    Patient(91002, u"赵六"_s);
    // Today is asked of the database, whose clock the statements go by. A date from the test
    // machine could be another day around midnight or in another time zone, and the prescription
    // would then miss the list.
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9100100001"_s,
        .patient = 91001,
        .state = u"2"_s,
        .entered = today,
        .charged = today,
        .dispensed = today});
    Open();

    ReadCard(u"C91001"_s);
    EXPECT_EQ(Shown(), QStringList {u"患者:王五  在本药房已发药！"_s});
    EXPECT_EQ(Listed(), QStringList {u"9100100001"_s});

    // Empties the record of prompts, so that Shown() gives the second card's messages without
    // those of the first.
    prompter.Reset();
    ReadCard(u"C91002"_s);
    EXPECT_EQ(Shown(), QStringList {u"当前病人无待发药的处方!"_s});
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(MZCFFYTest, PrescriptionOfAnUnknownRegistrationClearsTheDisplay)
{
    // The pinned day is the day the prescription was entered, so it falls within the window's
    // dates whenever the test runs.
    testDb->PinClock(QDateTime(QDate(2031, 5, 20), QTime(10, 0)));
    // A card of a patient who has no registration, and a priced prescription naming an unknown one.
    Patient(91011, u"钱七"_s, false);
    Prescription({.no = u"9101100001"_s,
        .patient = 91011,
        .state = u"0"_s,
        .entered = u"20310520"_s,
        .registration = u"GH-NONE"_s});
    Open();

    ReadCard(u"C91011"_s);

    // An assertion, since the next line takes the first element and must not run on an empty list.
    // Messages after the first are left open.
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_EQ(Shown()[0], u"该挂号号不存在！"_s);
    EXPECT_TRUE(form->EdtBRXX->text().isEmpty());
    EXPECT_TRUE(form->UEdtGHH->text().isEmpty());
    EXPECT_TRUE(form->PanelGHH->text().isEmpty());
    EXPECT_TRUE(Listed().isEmpty());
}

struct ListCase
{
    // The time of day on 2031-03-10 to which the database clock is pinned before the window opens.
    QTime clock;
    QStringList listed;
};

// Rows A to M differ from a listed one in a single respect or a few, so a wrong list names the
// condition that failed. The same rows are read at 09:00 and at 07:00, on either side of the
// eight-hour shift, and only B may differ between the two.
TEST_F(MZCFFYTest, PendingListTakesOnlyWhatMayBeDispensedHereAroundTheEightHourShift)
{
    SysParam(u"YF_CFFYYJZYGYSFXS"_s, u"N"_s);
    SysParam(u"YF_MZCFYJZBLTS"_s, u"1"_s);
    SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
    Patient(91021, u"孙八"_s);
    const QString d10 = u"20310310"_s, d09 = u"20310309"_s, d08 = u"20310308"_s;
    const int p = 91021;
    // Eight hours and a day before 09:00 falls on the 9th, before 07:00 on the 8th, and the charge
    // date must be later than that day. B, charged on the 9th, therefore passes at 07:00 alone,
    // and L, charged on the 8th, at neither. Listed rows come latest first by time: F 09:06, E
    // 09:05, B 09:02, A 09:01.
    QList<Rx> rows {
        {.no = u"A"_s, .patient = p, .entered = d10, .charged = d10, .time = u"09:01:00"_s},
        // charged yesterday: within "eight hours before the clock, one day earlier" only before 08:00
        {.no = u"B"_s, .patient = p, .entered = d10, .charged = d09, .time = u"09:02:00"_s},
        // charged, with a return of it not yet charged: neither is listed
        {.no = u"C"_s, .patient = p, .entered = d10, .charged = d10, .time = u"09:03:00"_s},
        {.no = u"D"_s, .patient = p, .state = u"0"_s, .entered = d10, .source = u"C"_s, .time = u"09:04:00"_s},
        {.no = u"E"_s, .patient = p, .state = u"0"_s, .entered = d10, .time = u"09:05:00"_s},
        {.no = u"F"_s, .patient = p, .state = u"4"_s, .entered = d10, .reviewed = {}, .time = u"09:06:00"_s},
        {.no = u"G"_s, .patient = p, .state = u"2"_s, .entered = d10, .charged = d10, .dispensed = d10},
        {.no = u"H"_s, .patient = p, .entered = d10, .charged = d10, .reviewed = u"M"_s},
        {.no = u"I"_s, .patient = p, .entered = d10, .charged = d10, .narcotic = u"1"_s},
        {.no = u"J"_s, .patient = p, .entered = d10, .charged = d10, .collected = u"Y"_s},
        {.no = u"K"_s, .patient = p, .entered = d10, .charged = d10, .pharmacy = 403},
        {.no = u"L"_s, .patient = p, .entered = d08, .charged = d08},
        // charged, then returned in full before it was handed out: nothing is left to dispense
        {.no = u"M"_s, .patient = p, .entered = d10, .charged = d10, .time = u"09:07:00"_s},
    };
    for (Rx& rx : rows) {
        // Number and source get the same prefix, so D still points at C after the renaming. An
        // empty source stays empty, or every row would look like a return of some prescription.
        rx.no = u"91021000"_s + rx.no;
        if (!rx.source.isEmpty())
            rx.source = u"91021000"_s + rx.source;
        Prescription(rx);
    }
    testDb->Exec(u"update YF_MZCFMX set ZCXSL0 = YPZSL0 where CFLSH0 = '91021000M'"_sql);
    const QList<ListCase> cases {
        {QTime(9, 0), {u"91021000F"_s, u"91021000E"_s, u"91021000A"_s}},
        {QTime(7, 0), {u"91021000F"_s, u"91021000E"_s, u"91021000B"_s, u"91021000A"_s}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.clock.toString().toStdString());
        // The clock is pinned before Open and the window deleted after each case, so that nothing
        // worked out at 09:00 is carried over to 07:00.
        testDb->PinClock(QDateTime(QDate(2031, 3, 10), c.clock));
        Open();
        ReadCard(u"C91021"_s);
        EXPECT_EQ(Listed(), c.listed);
        delete form.data();
    }
}

// The checks the dispensing run asks of the window

TEST_F(MZCFFYTest, QueuedPrescriptionsAreToldOrAskedAbout)
{
    // The first of the two prescriptions is put in the queue and the second is not. The parameter
    // decides whether the queue is looked at, and the last argument whether the pharmacist is told
    // ("0", the answer is true) or asked ("1", his button decides).
    Patient(91061, u"褚十三"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9106100001"_s, .patient = 91061, .entered = today, .charged = today});
    Prescription({.no = u"9106100002"_s, .patient = 91061, .entered = today, .charged = today});
    testDb->Exec(u"insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, ZT0000) "
                 "values ('9106100001', 401, 91061, 5, '1', '1')"_sql);
    Open();
    // The text is made from the queue row above: window '1' from FYCKBH and number 5 from FYDLXH.
    const QString queued = u"该病人已有处方在配药/发药队列中:\r【1号窗口，5】"_s;

    EXPECT_TRUE(form->CheckQueuedPrescriptions(u"91061"_s, {}, u"0"_s));
    EXPECT_TRUE(Shown().isEmpty());

    SysParam(u"YF_YFSGFYCFFYTS"_s, u"1"_s);
    EXPECT_TRUE(form->CheckQueuedPrescriptions(u"91061"_s, {}, u"0"_s));
    EXPECT_EQ(Shown(), QStringList {queued});

    prompter.Reset();
    // The button is laid ready before the call, because the question is put and answered inside
    // it.
    prompter.PushButton(PromptButton::No);
    EXPECT_FALSE(form->CheckQueuedPrescriptions(u"91061"_s, {}, u"1"_s));
    EXPECT_EQ(Shown(), QStringList {queued + u"\r是否继续发药?"_s});
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().back().request.defaultButton, PromptButton::Yes);

    prompter.Reset();
    // Naming a prescription narrows the check to that one. 9106100002 is not in the queue, so the
    // answer is true without a prompt, although the patient's other prescription is still waiting
    // there.
    EXPECT_TRUE(form->CheckQueuedPrescriptions(u"91061"_s, u"9106100002"_s, u"1"_s));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MZCFFYTest, PreReviewStateOfThePatient)
{
    Patient(91071, u"卫十四"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9107100001"_s, .patient = 91071, .entered = today, .charged = today});
    Prescription({.no = u"9107100002"_s, .patient = 91071, .entered = today, .charged = today, .pharmacy = 403});
    Open();
    // Replaces the review states of both prescriptions together, the first for 401 and the second
    // for 403. The delete comes first so that a repeated call leaves one row for each
    // prescription.
    const auto review = [this](const char* state401, const char* state403) {
        testDb->Exec(u"delete from SQSF_CFSHJG where CFLSH0 like '91071%'"_sql);
        testDb->Exec(u"insert into SQSF_CFSHJG (CFLSH0, SQSFZT) values ('9107100001', :A), ('9107100002', :B)"_sql,
            {{u"A"_s, QString::fromUtf8(state401)}, {u"B"_s, QString::fromUtf8(state403)}});
    };

    review("3", "1");
    EXPECT_EQ(form->GetPreReviewState(1, u"91071"_s), 0); // the system is off

    // The same window sees the system switched on without being reopened, so the setting is read
    // at each call and not kept from the opening.
    testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000, YXBZ00) "
                 "values ('事前审方-事前审方系统', '1', '1', '是否启用审方系统', '1')"_sql);
    EXPECT_EQ(form->GetPreReviewState(1, u"91071"_s), 2);
    // Together with the next pair this shows that mode 1 looks beyond this pharmacy: 401 has state
    // 2 both times, yet 4 at pharmacy 403 gives 1 and 0 there gives 0.
    review("2", "4");
    EXPECT_EQ(form->GetPreReviewState(1, u"91071"_s), 1);
    review("2", "0");
    EXPECT_EQ(form->GetPreReviewState(1, u"91071"_s), 0);
    EXPECT_TRUE(Shown().isEmpty());

    // Mode 2 also speaks up: 401 has state 1 and 403 has state 3, and the message names the
    // pharmacy of the latter.
    review("1", "3");
    EXPECT_EQ(form->GetPreReviewState(2, u"91071"_s), 0);
    EXPECT_EQ(Shown(), QStringList {u"卫十四病人在门诊中药房尚有处方未审核通过"_s});
    // Switches the system off again for the tests that follow on the same database.
    testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = '事前审方-事前审方系统'"_sql);
}

// Waiting list and amounts

TEST_F(MZCFFYTest, WaitingListTakesItsFirstPatientAndAnEmptyRefreshClearsTheDisplay)
{
    // A date no other test uses, so the list holds the two prescriptions made here and the count
    // of 2 below can be exact.
    testDb->PinClock(QDateTime(QDate(2032, 1, 10), QTime(10, 0)));
    Patient(91031, u"周九"_s);
    Patient(91032, u"吴十"_s);
    Prescription({.no = u"9103100001"_s,
        .patient = 91031,
        .entered = u"20320110"_s,
        .charged = u"20320110"_s,
        .time = u"09:00:00"_s});
    Prescription({.no = u"9103200001"_s,
        .patient = 91032,
        .entered = u"20320110"_s,
        .charged = u"20320110"_s,
        .time = u"09:30:00"_s});
    SysParam(u"YF_MZSGFYSFXSDFCFDL"_s, u"1"_s);

    Open();

    EXPECT_TRUE(form->cxgbDFYList->isVisible());
    EXPECT_EQ(form->qryDFCFDL->RecordCount(), 2);
    // The latest prescription stands first: the one of 09:30 is chosen before the one of 09:00.
    // The window takes over its patient without a card and lists that patient's prescriptions, not
    // the whole queue.
    EXPECT_EQ(form->CurrentPatientId, u"91032"_s);
    EXPECT_EQ(form->AccountSource, 2);
    EXPECT_FALSE(form->CardWasRead);
    EXPECT_EQ(Listed(), QStringList {u"9103200001"_s});
    EXPECT_TRUE(form->EdtBRXX->text().startsWith(u"吴十"_s));

    // Nothing dispensed today: the refreshed list is empty.
    form->CheBYFY->click();

    EXPECT_EQ(form->qryDFCFDL->RecordCount(), 0);
    EXPECT_TRUE(form->EdtBRXX->text().isEmpty());
    EXPECT_TRUE(Listed().isEmpty());
}

struct GrabbingCase
{
    const char* way;
    std::function<void()> arrange; // before the window opens
    std::function<QStringList()> listed; // after it opened
};

// With "是否抢药" shown and ticked, each way of finding prescriptions still lists only this pharmacy's:
// the dispensing refuses another pharmacy's prescription. The queue check names only this pharmacy's queue.
TEST_F(MZCFFYTest, GrabbingListsOnlyWhatThisPharmacyMayDispense)
{
    testDb->PinClock(QDateTime(QDate(2032, 2, 10), QTime(10, 0)));
    Patient(91081, u"冯十五"_s);
    const QString day = u"20320210"_s;
    Prescription({.no = u"9108100001"_s, .patient = 91081, .entered = day, .charged = day, .time = u"09:00:00"_s});
    Prescription({.no = u"9108100002"_s,
        .patient = 91081,
        .entered = day,
        .charged = day,
        .pharmacy = 403,
        .time = u"09:10:00"_s});
    // Each pharmacy has an entry in its own queue, number 5 here and number 6 at 403. The message
    // at the end names 5 alone, which shows that the other pharmacy's entry was left out.
    testDb->Exec(u"insert into YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH, ZT0000) "
                 "values ('9108100001', 401, 91081, 5, '1', '1'), ('9108100002', 403, 91081, 6, '1', '1')"_sql);
    SysParam(u"YF_SFYXYFQY"_s, u"Y"_s);
    // Reads the prescription numbers by row index. An inactive query gives an empty list, as
    // Active() is tested before the record count.
    const auto rows = [](Query* q) {
        QStringList numbers;
        const int field = q->FieldIndex(u"CFLSH0"_s);
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, field);
        return numbers;
    };
    // The waiting list case comes last because its parameter is not taken back between cases; it
    // would otherwise also be on for the card and the charge dates.
    const QList<GrabbingCase> cases {
        {"card read", [] {},
            [this] {
                ReadCard(u"C91081"_s);
                return Listed();
            }},
        {"charge dates", [] {},
            [this] {
                form->TBtRefreshClick();
                return Listed();
            }},
        {"waiting list", [this] { SysParam(u"YF_MZSGFYSFXSDFCFDL"_s, u"1"_s); },
            [this, rows] { return rows(form->qryDFCFDL); }},
    };
    for (const GrabbingCase& c : cases) {
        SCOPED_TRACE(c.way);
        c.arrange();
        Open();
        // Without the box shown and ticked the list would hold this pharmacy's prescription
        // anyway, and the case would prove nothing.
        ASSERT_TRUE(form->CheBSFQY->isVisible());
        ASSERT_TRUE(form->CheBSFQY->isChecked());
        EXPECT_EQ(c.listed(), QStringList {u"9108100001"_s});
        delete form.data();
    }

    SysParam(u"YF_YFSGFYCFFYTS"_s, u"1"_s);
    Open();
    // Drops whatever the opening may have shown, so that what follows is the message of the queue
    // check alone.
    prompter.Reset();
    EXPECT_TRUE(form->CheckQueuedPrescriptions(u"91081"_s, {}, u"0"_s));
    EXPECT_EQ(Shown(), QStringList {u"该病人已有处方在配药/发药队列中:\r【1号窗口，5】"_s});
}

// The prescription list at a busy pharmacy: a day's dispensed list holds hundreds of rows

struct ListWay
{
    const char* name;
    // To be called on an opened window; it brings the list into the state the case names.
    std::function<void()> fill;
    // The expected numbers in the order of the rows, not just as a set.
    QStringList listed;
};

// Shared rows for the tests on the columns of the lists. The tests open the window themselves,
// since each filling of a list is to start from a newly opened one.
class MZCFFYListColumnsTest : public MZCFFYTest
{
protected:
    // Today is 2032-03-10. Three prescriptions dispensed today here (one of a registration without a case
    // number, one herbal with decoctions of another department, sent back), one charged and waiting, and
    // what no list of today shows: dispensed yesterday, dispensed by the herbal pharmacy.
    void SetUp() override
    {
        MZCFFYTest::SetUp();
        // Clock and parameter are set ahead of the early return below, because each test needs
        // them anew, while the rows are made once.
        testDb->PinClock(QDateTime(QDate(2032, 3, 10), QTime(10, 0)));
        SysParam(u"YF_SFARQXZCFFY"_s, u"Y"_s);
        // The rows are committed and the suite's database serves all its tests: made by the first.
        if (testDb->Scalar(u"select count(*) from BM_BRXXB0 where BRID00 = 91201"_sql) != u"0"_s)
            return;
        Patient(91201, u"褚甲"_s);
        Patient(91202, u"卫乙"_s);
        Patient(91203, u"蒋丙"_s);
        testDb->Exec(u"update SF_BRXXB0 set BRBLH0 = null where BRID00 = 91203"_sql);
        const QString day = u"20320310"_s;
        Prescription({.no = u"9120100001"_s,
            .patient = 91201,
            .state = u"2"_s,
            .entered = day,
            .charged = day,
            .dispensed = day,
            .time = u"08:10:00"_s});
        Prescription({.no = u"9120200001"_s,
            .patient = 91202,
            .state = u"2"_s,
            .entered = day,
            .charged = day,
            .dispensed = day,
            .reviewed = u"M"_s,
            .time = u"08:20:00"_s,
            .total = 35.5});
        Prescription({.no = u"9120300001"_s,
            .patient = 91203,
            .state = u"2"_s,
            .entered = day,
            .charged = day,
            .dispensed = day,
            .reviewed = {},
            .narcoticClass = u"2"_s,
            .time = u"08:30:00"_s});
        Prescription({.no = u"9120100002"_s,
            .patient = 91201,
            .state = u"2"_s,
            .entered = u"20320309"_s,
            .charged = u"20320309"_s,
            .dispensed = u"20320309"_s});
        Prescription({.no = u"9120200002"_s,
            .patient = 91202,
            .state = u"2"_s,
            .entered = day,
            .charged = day,
            .dispensed = day,
            .pharmacy = 403,
            .time = u"08:40:00"_s});
        Prescription({.no = u"9120100003"_s, .patient = 91201, .entered = day, .charged = day, .time = u"09:10:00"_s});
        // Gives the herbal prescription values in columns that the others leave as they were
        // inserted, so the comparison with the view also covers rows that differ there.
        testDb->Exec(u"update YF_MZCF00 set YPDLBH = '2', ZYTS00 = 7, ZYDJS0 = 3, GHKS00 = 102, DYCS00 = 1, "
                     "CZY000 = 1001 where CFLSH0 = '9120200001'"_sql);
        // One registration gets three diagnoses, one of them with its text in ZDMSMC instead of
        // ZDMC00. Were the list to yield a row per diagnosis, its prescription would appear more
        // than once and the expected numbers would not match.
        testDb->Exec(
            u"insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, ZDMSMC) values "
            "(9120101, 91201, 'GH91201', '1', '咳嗽', null), (9120102, 91201, 'GH91201', '3', '上呼吸道感染', null), "
            "(9120103, 91201, 'GH91201', '1', null, '发热待查'), (9120201, 91202, 'GH91202', '3', '胃炎', null)"_sql);
        // Two prescriptions have a review row and the others none, so a list that drops rows
        // without a review, or shows them otherwise than the view, is noticed.
        testDb->Exec(u"insert into SQSF_CFSHJG (CFLSH0, SQSFZT, HLYYZT) values ('9120100001', '2', '审核通过'), "
                     "('9120100003', '0', '未审核')"_sql);
    }

    // The dispensed-today list, the waiting list by charge date and the patient's list of his card.
    QList<ListWay> Ways()
    {
        return {
            {"dispensed today",
                [this] {
                    // The tick is set first and the list then filled by the refresh. Expected are
                    // the three dispensed here today, latest first: 08:30, 08:20, 08:10.
                    form->CheBYFY->setChecked(true);
                    form->TBtRefreshClick();
                },
                {u"9120300001"_s, u"9120200001"_s, u"9120100001"_s}},
            {"charged, by charge date",
                [this] {
                    form->CheBYFY->setChecked(false);
                    form->TBtRefreshClick();
                },
                {u"9120100003"_s}},
            {"the patient's card", [this] { ReadCard(u"C91201"_s); }, {u"9120100003"_s}},
        };
    }
};

// Each way of filling the list gives, for every column it carries, the text of the dispensing view's own row.
TEST_F(MZCFFYListColumnsTest, EachRowShowsTheViewsValues)
{
    for (const ListWay& way : Ways()) {
        SCOPED_TRACE(way.name);
        Open();
        way.fill();
        ASSERT_EQ(Listed(), way.listed);
        Query* list = form->QueryMZCF;
        for (int r = 0; r < list->RecordCount(); ++r) {
            const QString no = list->AsStringAt(r, list->FieldIndex(u"CFLSH0"_s));
            // The reference is the view's complete row, fetched by number in a query of its own,
            // so it does not depend on how the list limits its columns.
            auto whole = OpenNewQuery(u"select * from VW_YF_MZCFFY where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}});
            ASSERT_EQ(whole->RecordCount(), 1);
            for (int f = 0; f < list->FieldCount(); ++f) {
                const QString name = list->Fields(f).FieldName();
                SCOPED_TRACE(QString(no + u' ' + name).toStdString());
                // Looked up by name, as the list carries fewer columns than the view and their
                // positions differ. A column unknown to the view ends the test here instead of
                // being read at index -1.
                const int at = whole->FieldIndex(name);
                ASSERT_GE(at, 0);
                EXPECT_EQ(list->AsStringAt(r, f), whole->AsStringAt(0, at));
                // Text alone does not settle it: a null and an empty string can read the same, and
                // a number and a text can look alike. Hence the null state and the field kind are
                // compared as well.
                EXPECT_EQ(list->IsNullAt(r, f), whole->IsNullAt(0, at));
                EXPECT_EQ(list->Fields(f).Kind(), whole->Fields(at).Kind());
            }
        }
        delete form.data();
    }
}

// The skin-test state of a prescription reads in the list's column 皮试 in the words of the collection window.
TEST_F(MZCFFYListColumnsTest, TheSkinTestStateReadsAsItsWords)
{
    // The state stored with the prescription and the words expected for it. The last pair stands
    // for a prescription without a state, whose cell stays empty.
    const std::pair<QString, QString> states[] = {{u"1"_s, u"需皮试"_s}, {u"2"_s, u"皮试未通过不能发药"_s},
        {u"3"_s, u"皮试通过可发药"_s}, {u"0"_s, u"非皮试"_s}, {QString(), QString()}};
    for (const auto& [state, words] : states) {
        SCOPED_TRACE(state.toStdString());
        testDb->Exec(u"update YF_MZCF00 set PSZT00 = :S where CFLSH0 = '9120100003'"_sql, {{u"S"_s, state}});
        Open();
        // The second way, by charge date, lists 9120100003 alone, so row 0 of the grid is the
        // prescription just changed.
        Ways()[1].fill();
        ASSERT_EQ(Listed(), QStringList {u"9120100003"_s});
        EXPECT_EQ(form->dbgMZCF->CellText(0, form->dbgMZCF->ColumnIndexOfField(u"PSJG00"_s)), words);
        delete form.data();
    }
}

// The list carries the columns of its grid and the few the window reads of a row (state, patient,
// department, colours, pre-review, the record viewer's keys), not the view's others: every column is
// worked out on every row of a day's list.
TEST_F(MZCFFYListColumnsTest, CarriesWhatTheGridShowsAndTheWindowReads)
{
    const QStringList readOfARow {u"CFZT00"_s, u"BRID00"_s, u"GHKSBM"_s, u"TSYS00"_s, u"CFDGS0"_s, u"SQSFZT"_s,
        u"MZZYBZ"_s, u"KDKSBH"_s, u"ZYHGHH"_s, u"ZYGHID"_s};
    for (const ListWay& way : Ways()) {
        SCOPED_TRACE(way.name);
        Open();
        way.fill();
        ASSERT_EQ(Listed(), way.listed);
        // A set, because a column may be both shown in the grid and read by the window, and is
        // then still wanted once.
        QSet<QString> wanted(readOfARow.cbegin(), readOfARow.cend());
        for (int c = 0; c < form->dbgMZCF->ColumnCount(); ++c)
            wanted.insert(form->dbgMZCF->Column(c)->FieldName().toUpper());
        QSet<QString> carried;
        for (int f = 0; f < form->QueryMZCF->FieldCount(); ++f)
            carried.insert(form->QueryMZCF->Fields(f).FieldName().toUpper());
        // Both sides become one sorted line of names, so the order of the columns does not matter
        // and a failure prints the two lists readably.
        const auto sorted = [](const QSet<QString>& names) {
            QStringList list(names.cbegin(), names.cend());
            list.sort();
            return list.join(u' ').toStdString();
        };
        EXPECT_EQ(sorted(carried), sorted(wanted));
        delete form.data();
    }
}

// The waiting list beside the prescriptions, on the same rows.
class MZCFFYQueueTest : public MZCFFYListColumnsTest
{
protected:
    void SetUp() override
    {
        MZCFFYListColumnsTest::SetUp();
        SysParam(u"YF_MZSGFYSFXSDFCFDL"_s, u"1"_s);
    }
    // The waiting list's counterpart of Listed(): the numbers in row order, or nothing while the
    // query is closed.
    QStringList Queued() const
    {
        QStringList numbers;
        Query* q = form->qryDFCFDL;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            numbers << q->AsStringAt(r, q->FieldIndex(u"CFLSH0"_s));
        return numbers;
    }
    // The waiting ones as the window opens with them, those whose charge has run out shown too, and
    // today's dispensed ones once "已发药" is ticked.
    QList<ListWay> QueueWays()
    {
        return {
            {"waiting", [] {}, {u"9120100003"_s}},
            {"waiting, run-out ones shown",
                [this] {
                    // The box is reached by its object name, so renaming it in the window needs
                    // the same change here. The rows have no waiting prescription with a charge
                    // that ran out, hence the same single number as in the first case.
                    form->findChild<QCheckBox*>(u"chk_SXCF"_s)->setChecked(false);
                    form->RefreshDispensingQueue();
                },
                {u"9120100003"_s}},
            {"dispensed today", [this] { form->CheBYFY->click(); },
                {u"9120300001"_s, u"9120200001"_s, u"9120100001"_s}},
        };
    }
};

// Each way of filling the waiting list gives, for every column it carries, the text of the view's own row.
TEST_F(MZCFFYQueueTest, EachQueuedRowShowsTheViewsValues)
{
    for (const ListWay& way : QueueWays()) {
        SCOPED_TRACE(way.name);
        Open();
        way.fill();
        ASSERT_EQ(Queued(), way.listed);
        Query* queue = form->qryDFCFDL;
        for (int r = 0; r < queue->RecordCount(); ++r) {
            const QString no = queue->AsStringAt(r, queue->FieldIndex(u"CFLSH0"_s));
            auto whole = OpenNewQuery(u"select * from VW_YF_MZCFFY where CFLSH0 = :CFLSH0"_sql, {{u"CFLSH0"_s, no}});
            ASSERT_EQ(whole->RecordCount(), 1);
            for (int f = 0; f < queue->FieldCount(); ++f) {
                const QString name = queue->Fields(f).FieldName();
                SCOPED_TRACE(QString(no + u' ' + name).toStdString());
                const int at = whole->FieldIndex(name);
                ASSERT_GE(at, 0);
                EXPECT_EQ(queue->AsStringAt(r, f), whole->AsStringAt(0, at));
                EXPECT_EQ(queue->IsNullAt(r, f), whole->IsNullAt(0, at));
                EXPECT_EQ(queue->Fields(f).Kind(), whole->Fields(at).Kind());
            }
        }
        delete form.data();
    }
}

// The waiting list carries the columns of its grid and the patient the window takes from its row, not the
// view's other forty: it is read at every opening, tick and refresh.
TEST_F(MZCFFYQueueTest, CarriesWhatItsGridShowsAndThePatient)
{
    for (const ListWay& way : QueueWays()) {
        SCOPED_TRACE(way.name);
        Open();
        way.fill();
        ASSERT_EQ(Queued(), way.listed);
        TDataGrid* grid = form->findChild<TDataGrid*>(u"cxGridDFYCFDL"_s);
        ASSERT_NE(grid, nullptr);
        // Lists instead of sets: a column carried twice by the query makes the comparison fail
        // here, which a set would hide.
        QStringList wanted {u"BRID00"_s};
        for (int c = 0; c < grid->ColumnCount(); ++c)
            wanted << grid->Column(c)->FieldName().toUpper();
        QStringList carried;
        for (int f = 0; f < form->qryDFCFDL->FieldCount(); ++f)
            carried << form->qryDFCFDL->Fields(f).FieldName().toUpper();
        wanted.sort();
        carried.sort();
        EXPECT_EQ(carried, wanted);
        delete form.data();
    }
}

// One act of the pharmacist (a refresh of the waiting list, a tick, a query, a card) reads the patient's
// account with its age, balance and visit count, the registration, the allergies and the current
// prescription's lines once, however often the list reopens during it; and shows them.
TEST_F(MZCFFYQueueTest, EachActReadsThePatientAndTheLinesOnce)
{
    struct Read
    {
        const char* what;
        // A piece of SQL that marks the statement doing this read, compared without regard to
        // case. Whoever rewords such a statement has to adjust its mark, or the count drops to 0
        // and the test fails.
        QString mark; // in the statement's text
    };
    const QList<Read> reads {{"account", u"VW_YF_MZBRZH"_s}, {"age", u"SF_BQ_CSRQTONL"_s},
        {"balance", u"SF_SF_GETKYJE"_s}, {"visit count", u"GHCS00"_s},
        {"registration", u"SELECT BRID00,FBBH00 FROM SF_BRXXB0"_s}, {"allergies", u"YS_MZBLWS"_s},
        {"lines", u"YF_MZCFMX X"_s}};
    struct Act
    {
        const char* name;
        std::function<void()> run;
        QString patient; // shown afterwards
        QString prescription; // current afterwards
    };
    // All acts run in one window and build on each other: the first click ticks the box, the query
    // then runs with it ticked, and the second click unticks it. The order therefore decides which
    // patient and prescription are expected.
    const QList<Act> acts {
        {"waiting list refreshed", [this] { form->RefreshDispensingQueue(); }, u"褚甲"_s, u"9120100003"_s},
        {"已发药 ticked", [this] { form->CheBYFY->click(); }, u"蒋丙"_s, u"9120300001"_s},
        {"查询", [this] { form->TBtRefreshClick(); }, u"蒋丙"_s, u"9120300001"_s},
        {"已发药 unticked", [this] { form->CheBYFY->click(); }, u"褚甲"_s, u"9120100003"_s},
        {"card read", [this] { ReadCard(u"C91201"_s); }, u"褚甲"_s, u"9120100003"_s},
    };
    Open();
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        QStringList sent;
        // Attached after Open, so the reads of the opening are not counted. It writes into the
        // local list sent and must be detached before the end of this pass; a statement sent later
        // would otherwise write into a list that no longer exists.
        connection->SetStatementObserver([&sent](const QString& sql) { sent << sql; });
        act.run();
        connection->SetStatementObserver(nullptr);
        ASSERT_TRUE(form->QueryMZCF->Active());
        EXPECT_EQ(form->QueryMZCF->FieldByName(u"CFLSH0"_s).AsString(), act.prescription);
        for (const Read& read : reads) {
            // Counts statements that contain the mark, not its occurrences within one. Both a read
            // left out (0) and a repeated one (2) fail.
            const auto times = std::count_if(sent.cbegin(), sent.cend(),
                [&read](const QString& sql) { return sql.contains(read.mark, Qt::CaseInsensitive); });
            EXPECT_EQ(times, 1) << read.what;
        }
        EXPECT_TRUE(form->EdtBRXX->text().startsWith(act.patient + u' ')) << form->EdtBRXX->text().toStdString();
        EXPECT_EQ(form->PanelGHH->text(), u" 挂号次数:0"_s);
        ASSERT_TRUE(form->QueryCFMX->Active());
        EXPECT_EQ(form->QueryCFMX->FieldByName(u"CFLSH0"_s).AsString(), act.prescription);
    }
}

// At 1280×800 the window's three lists (waiting, prescriptions, lines) open every shown column wide enough for
// its title and for the text of each row, whichever way the list was filled; only a text past the widest a
// column opens is cut.
TEST_F(MZCFFYQueueTest, TheThreeListsShowTheirTitlesAndTextsWhole)
{
    // The greatest width a column opens with, in pixels. The check below takes 12 off it for the
    // room around the text: a text of 500 needs a column of at least 348, a text of 100 one of at
    // least 100.
    constexpr int widest = 360;
    for (const ListWay& way : Ways()) {
        SCOPED_TRACE(way.name);
        Open();
        // The size is set before the lists are filled, so the columns are laid out for it.
        form->resize(1280, 800);
        way.fill();
        ASSERT_EQ(Listed(), way.listed);
        for (auto* grid : {form->findChild<TDataGrid*>(u"cxGridDFYCFDL"_s), static_cast<TDataGrid*>(form->dbgMZCF),
                 static_cast<TDataGrid*>(form->dbgCFMX)}) {
            SCOPED_TRACE(grid->objectName().toStdString());
            ASSERT_GT(grid->model()->rowCount(), 0);
            const QFontMetrics cells(grid->font());
            // Titles and cells may use different fonts, so each is measured with its own.
            const QFontMetrics titles(grid->horizontalHeader()->font());
            for (int c = 0; c < grid->ColumnCount(); ++c) {
                TGridColumn* column = grid->Column(c);
                if (!column->Visible() || column->IsCheckBox())
                    continue;
                SCOPED_TRACE(column->FieldName().toStdString());
                EXPECT_LE(titles.horizontalAdvance(column->Caption()), column->Width());
                for (int r = 0; r < grid->model()->rowCount(); ++r) {
                    // The text comes from the model as it is displayed, not from the query, since
                    // a column may show other words than the field holds, as 皮试 does.
                    const QString text = grid->model()->index(r, c).data(Qt::DisplayRole).toString();
                    EXPECT_LE(std::min(cells.horizontalAdvance(text), widest - 12), column->Width())
                        << text.toStdString();
                }
            }
        }
        delete form.data();
    }
}

// Over the dispensing list, the waiting condition need not test the returns itself: the list leaves out a
// waiting prescription returned in full. Both give the same rows, in either setting of the charge window.
TEST_F(MZCFFYTest, WaitingConditionOnTheListGivesTheRowsOfTheWholeCondition)
{
    Patient(91301, u"韩丁"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    struct Made
    {
        QString no;
        const char* returned; // "", "part", "all"
    };
    QList<Made> made;
    int n = 0;
    // Three states by three degrees of return make nine prescriptions, 9130100001 to 9130100009.
    // Of a quantity of 2 a part return takes 1 and a full one 2; an empty entry leaves the lines
    // as inserted.
    for (const char* state : {"0", "1", "4"})
        for (const char* returned : {"", "part", "all"}) {
            const QString no = u"91301000"_s + QString::number(++n).rightJustified(2, u'0');
            Prescription(
                {.no = no, .patient = 91301, .state = QString::fromUtf8(state), .entered = today, .charged = today});
            if (*returned)
                testDb->Exec(u"update YF_MZCFMX set YPZSL0 = 2, ZCXSL0 = :R where CFLSH0 = :NO"_sql,
                    {{u"NO"_s, no}, {u"R"_s, QString::fromUtf8(returned) == u"all"_s ? 2 : 1}});
            made << Made {no, returned};
        }
    // Puts a condition behind the view's select. Sorting by number makes two results comparable as
    // lists. Nothing here limits the patient, so the comparison covers the rows other tests left
    // behind as well.
    const auto rows = [](const Sql& condition, const QVariantMap& params) {
        QStringList numbers;
        auto q = OpenNewQuery(
            u"select C.CFLSH0 from VW_YF_MZCFFY C where 1=1 "_sql + condition + u" order by 1"_sql, params);
        for (q->First(); !q->Eof(); q->Next())
            numbers << q->FieldByName(u"CFLSH0"_s).AsString();
        return numbers;
    };
    for (const bool chargeWindow : {false, true}) {
        SCOPED_TRACE(chargeWindow ? "charge window" : "no charge window");
        QVariantMap params;
        AddPendingParams(params, chargeWindow);
        const QStringList whole = rows(PendingCondition(chargeWindow, u"C.BRID00"_sql), params);
        EXPECT_EQ(rows(PendingListCondition(chargeWindow, u"C.BRID00"_sql), params), whole);
        // Equal results could both be wrong, or both empty. This pins the content: each
        // prescription made above is found unless it was returned in full.
        for (const Made& m : made)
            EXPECT_EQ(whole.contains(m.no), QString::fromUtf8(m.returned) != u"all"_s) << m.no.toStdString();
    }
}

struct AmountCase
{
    const char* cash; // "" for no cash account
    // What the cash does not cover, never below zero. The shares of 5.00 and 3.00 make 8.00: cash
    // of 20 leaves 0.00, cash of 6 leaves 2.00, and without an account the whole 8.00 remains.
    QString difference;
};

TEST_F(MZCFFYTest, AmountPanelShowsWhatIsStillToChargeAgainstTheCash)
{
    SysParam(u"YF_MZCFFYSFXSDJZJE"_s, u"Y"_s);
    Patient(91041, u"郑十一"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    // Insured: of the 10.00 priced the patient's own share is 5.00, of the order's 6.00 it is 3.00.
    Prescription({.no = u"9104100001"_s, .patient = 91041, .state = u"0"_s, .entered = today, .total = 10});
    testDb->Exec(u"update YF_MZCFMX set LSDJ00 = 10, ZFBL00 = 0.5 where CFLSH0 = '9104100001'"_sql);
    testDb->Exec(
        u"insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, ZYGHID, MZZYBZ, SFDJH0) values (9104101, 91041, 1, 91041, '0', 0)"_sql);
    testDb->Exec(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, JE0000, ZFJE00) values (9104101, 1, 6, 3)"_sql);
    const QList<AmountCase> cases {{"20", u"0.00"_s}, {"6", u"2.00"_s}, {"", u"8.00"_s}};
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.cash);
        // The account is made anew for each case, and the case without one needs the row of the
        // case before it gone.
        testDb->Exec(u"delete from SF_BRZHXX where BRID00 = 91041"_sql);
        if (*c.cash)
            testDb->Exec(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (91041, '1', :XJ)"_sql,
                {{u"XJ"_s, QString::fromUtf8(c.cash)}});
        Open();
        ReadCard(u"C91041"_s);
        // A real click, so that the box's handler runs and brings up the panel with the amounts.
        form->ckWJZ->click();
        EXPECT_TRUE(form->plWJZ->isVisible());
        EXPECT_EQ(form->edCFJE00->text(), u"5.00"_s);
        EXPECT_EQ(form->edYJDJE0->text(), u"3.00"_s);
        EXPECT_EQ(form->E_CY->text(), c.difference);
        delete form.data();
    }
}

// TCM fee offer

struct TcmCase
{
    const char* name;
    const char* cash;
    int state; // of the order afterwards (1 ordered, 2 executed), read by another workstation
    // The prompts in order: the offer, and where the account cannot pay, the refusal after it.
    QStringList shown;
};

TEST_F(MZCFFYTest, TcmFeeOfferAnsweredYesExecutesTheOrderCommitted)
{
    SysParam(u"YS_XZZYBZLZ"_s, u"Y"_s);
    CurDeptName = u"门诊中药房"_s;
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    const QString offer = u"是否执行药房代录中药处方的中医辩证论治费:\n\n  开具日期:        "_s + today
        + u"\n  录入人:          吴医生\n  中医辨证论治"_s;
    const QList<TcmCase> cases {
        {"paid from the account", "50", 2, {offer}},
        {"account too low", "0", 1, {offer, u"是否执行药房代录中药处方的中医辩证论治费:病人账户余额不足,无法扣费!"_s}},
    };
    int n = 0;
    for (const TcmCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a patient of its own, 91051 and 91052, because order, prescription and
        // account of the first remain in the database.
        const int patient = 91051 + n++;
        Patient(patient, u"冯十二"_s);
        Prescription(
            {.no = QString::number(patient) + u"01"_s, .patient = patient, .entered = today, .charged = today});
        // One map serves the inserts and the queries below, each of which names just some of its
        // entries. The order number is derived from the patient: 91051 gives 910510.
        const QVariantMap p {
            {u"ID"_s, patient}, {u"DJ"_s, patient * 10}, {u"DAY"_s, today}, {u"CASH"_s, QString::fromUtf8(c.cash)}};
        // 9101 is the demo's TCM syndrome-differentiation item.
        testDb->Exec(
            u"insert into YJ_YW0000 (YJDJH0, ZLXMID, BRID00, XMZT00, ZYGHID, MZZYBZ, SFDJH0, KDYS00, YJKSBH, "
            "KDRQ00, LRXM00, ZLXMJC) values (:DJ, 9101, :ID, 1, :ID, '0', 0, 2001, 401, :DAY, '吴医生', '中医辨证论治')"_sql,
            p);
        testDb->Exec(u"insert into YJ_YWJJ00 (YJDJH0, XH0000, JE0000, ZFJE00) values (:DJ, 1, 12, 12)"_sql, p);
        testDb->Exec(u"insert into SF_BRZHXX (BRID00, JFLBID, XJYE00) values (:ID, '1', :CASH)"_sql, p);
        prompter.Reset();
        // The Yes is laid ready before the card is read, since the offer comes up and is answered
        // during the reading.
        prompter.PushButton(PromptButton::Yes);
        Open();

        ReadCard(u"C"_s + QString::number(patient));

        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(testDb->Scalar(u"select XMZT00 from YJ_YW0000 where YJDJH0 = :DJ"_sql, p), QString::number(c.state));
        // The fee is 12: from 50 it leaves 38. An account of 0 stays untouched and its order
        // remains in state 1, so a refused charge leaves neither half done.
        EXPECT_EQ(testDb->Scalar(u"select XJYE00 from SF_BRZHXX where BRID00 = :ID"_sql, p),
            c.state == 2 ? u"38"_s : QString::fromUtf8(c.cash));
        delete form.data();
    }
}

// The certificate manager's life

TEST_F(MZCFFYTest, ClosingThePageFreesTheCertificateManagerThroughItsOwner)
{
    Dict(u"CA认证接口地址"_s, u"YYQ"_s, u"http://ca.local/yyq/"_s);
    Dict(u"CA认证接口配置"_s, u"CA_CJBM"_s, u"YYQ"_s);
    Dict(u"CA认证接口配置"_s, u"CA_clientId"_s, u"app-1"_s);
    Dict(u"CA认证接口配置"_s, u"CA_QY"_s, u"1"_s);
    StartServer();
    server->Script({{u"CA_Authorize"_s, Answers({u"<status>401</status><msg>应用未授权</msg>"_s})},
        {u"CA_DATAQM"_s, Answers({ServiceAnswer(u"200"_s, {{u"signValue"_s, u"SV-1"_s}})})}});
    Open();
    // The manager exists even though the service has just refused the authorization.
    ASSERT_NE(CAManager, nullptr);

    form->CloseForm();
    // A deletion put off by deleteLater waits for an event loop, and none runs here. Sending these
    // events by hand carries it out before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The global has to become null together with the object, or the next page would use a manager
    // that is already gone.
    EXPECT_EQ(CAManager, nullptr);
    // Another page signs with a manager of its own making.
    CAQrUserIdCardNo = u"110101198001010011"_s;
    EXPECT_EQ(TheCAManager()->SignData(u"0000000002"_s, u"1"_s), 1);
    EXPECT_TRUE(server->ReceivedEvents().contains(u"CA_DATAQM"_s));
    // The teardown of the module frees it once.
    FreeModuleObjects();
    EXPECT_EQ(CAManager, nullptr);
    testDb->Exec(u"delete from JK_WZTJK0"_sql);
    ClearDict(u"CA认证接口配置"_s);
    ClearDict(u"CA认证接口地址"_s);
}

// Lamps and reminders: a hospital of eight outpatient pharmacies

class MZCFFYLampTest : public MZCFFYSuite
{
protected:
    // Hides the base's function of the same name, so it must call it; that call comes first
    // because the inserts need the database. The added pharmacies belong to this suite's set-up
    // and are there before its first test.
    static void SetUpTestSuite()
    {
        MZCFFYSuite::SetUpTestSuite();
        // With 401 and 403 of the demo: eight pharmacies, 403 second and 413 fifth.
        for (int no : {411, 412, 413, 414, 415, 416})
            testDb->Exec(u"insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, YYID00, BMXZ00, FLAG00, CZBZ00) "
                         "values (:NO, :MC, :BH, 1, '2', '1', 1)"_sql,
                {{u"NO"_s, no}, {u"MC"_s, QString(u"药房"_s + QString::number(no))}, {u"BH"_s, QString::number(no)}});
    }
};

// The order of the pharmacies gives the lamp: 401, 403, 411, 412, 413 put 403 at AL[1] and 413 at
// AL[4]. Those two light up, while 414 (already dispensed) and 415 (returned in full) stay dark.
TEST_F(MZCFFYLampTest, LampsShowThePharmaciesWhereThePatientStillHasPrescriptions)
{
    SysParam(u"YF_WFYCFTSXS"_s, u"1"_s);
    Patient(92001, u"陈甲"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9200100001"_s, .patient = 92001, .entered = today, .charged = today, .pharmacy = 403});
    Prescription({.no = u"9200100002"_s, .patient = 92001, .entered = today, .charged = today, .pharmacy = 413});
    Prescription({.no = u"9200100003"_s,
        .patient = 92001,
        .state = u"2"_s,
        .entered = today,
        .charged = today,
        .dispensed = today,
        .pharmacy = 414});
    // Charged at 415 and returned in full before it was handed out: nothing waits there.
    Prescription({.no = u"9200100004"_s, .patient = 92001, .entered = today, .charged = today, .pharmacy = 415});
    testDb->Exec(u"update YF_MZCFMX set ZCXSL0 = YPZSL0 where CFLSH0 = '9200100004'"_sql);
    Open();

    ReadCard(u"C92001"_s);

    EXPECT_EQ(Shown(), QStringList {u"当前病人无待发药的处方!"_s});
    // Looks at all eighteen lamps, not just the lit ones. The eight that stand for a pharmacy sit
    // on PanelFYXX and the remaining ten do not.
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(form->AL[i]->Value(), i == 1 || i == 4);
        EXPECT_EQ(form->AL[i]->parentWidget() == form->PanelFYXX, i < 8);
    }
    EXPECT_EQ(form->AL[1]->TrueColor(), 0x00FFFFu);
    EXPECT_EQ(form->AL[0]->FalseColor(), 0xC0C0C0u);
    EXPECT_EQ(form->LB[1]->text(), u"门诊中药房"_s);
    EXPECT_EQ(form->LB[4]->text(), u"药房413"_s);
    EXPECT_FALSE(form->LB[8]->isVisible());
}

TEST_F(MZCFFYLampTest, WithoutLampsTheReminderNamesThePharmaciesOncePerPatient)
{
    Patient(92011, u"陈乙"_s);
    const QString today = testDb->Scalar(u"select to_char(sysdate(), 'yyyymmdd')"_sql);
    Prescription({.no = u"9201100001"_s, .patient = 92011, .entered = today, .charged = today, .pharmacy = 403});
    // A narcotic one of this pharmacy: not in this window's list, but still to collect.
    Prescription({.no = u"9201100002"_s,
        .patient = 92011,
        .entered = today,
        .charged = today,
        .narcotic = u"1"_s,
        .narcoticClass = u"0"_s});
    Open();

    ReadCard(u"C92011"_s);
    // Asks for the reminder a second time for the same patient. The expected prompts hold it once,
    // so the repeat must stay silent.
    form->ShowPendingPharmacyLamps();

    EXPECT_EQ(Shown(),
        (QStringList {u"当前病人无待发药的处方!"_s,
            u"该病人在:\r门诊中药房 \r门诊药房【麻精处方】 \r还有处方未领，请提醒病人及时领药."_s}));
}

TEST_F(MZCFFYLampTest, ExaminationReminderNamesTheListedDepartmentsAndLeavesOutWhatIsNoNumber)
{
    // After "Y|" comes the list of departments. Split at the comma it gives 401 and a piece that
    // is no number; that piece is left out of the query and written to the log. Were it to reach
    // the statement, the order at 403 would be named as well.
    SysParam(u"YF_YWKFYJDSFYXFY"_s, u"Y|401,x) or 1=1 --"_s);
    Patient(92021, u"陈丙"_s);
    testDb->Exec(u"insert into YJ_YW0000 (YJDJH0, BRID00, XMZT00, MZZYBZ, YJKSBH) values "
                 "(9202101, 92021, 1, '0', 401), (9202102, 92021, 1, '0', 403)"_sql);
    Open();

    ReadCard(u"C92021"_s);

    EXPECT_EQ(Shown(),
        (QStringList {
            u"该病人在:\r门诊药房 \r还有项目未执行，请及时到医技系统确认。"_s, u"当前病人无待发药的处方!"_s}));
    EXPECT_TRUE(Logged().contains(u"x) or 1=1 --"_s));
}

// The host's road

TEST(MZCFFYHostTest, TheHostOpensTheWindowByItsAction)
{
    TestDatabase db;
    QTemporaryDir dir;
    const QString commands = dir.filePath(u"commands.log"_s);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings and log go to the temporary directory, so the run neither depends on nor changes
    // those of the machine.
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    host.setProcessEnvironment(env);
    host.start(yftest::HostProgram(),
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s, u"--action"_s,
            u"ACT_YF_MZCFFY"_s, u"--commands-log"_s, commands, u"--quit"_s, u"--passwords"_s,
            WritePasswords(db, dir.filePath(u"answers.pw"_s))});
    // Waits up to two minutes. It is an assertion because a host still running has no exit code or
    // complete log to check.
    ASSERT_TRUE(host.waitForFinished(120000));
    // Checked apart from the exit code, which means nothing if the process crashed.
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    QFile file(commands);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // The log must name both the container form and the window's class; an exit code of 0 alone
    // would not show that the window was opened.
    EXPECT_TRUE(log.contains(u"NEWDLLCONTAINERFORM@"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"TfrmYF_MZCFFY"_s)) << log.toStdString();
}

} // namespace
