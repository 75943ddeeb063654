// The actions that do more than open one page: cancelling a stock count, the month-end carry-over,
// the outpatient dispensing roads, the ward roads given by another unit, the not-implemented action.

#include "BoundaryTestForms.h"
#include "BoundaryTestHost.h"
#include "SessionSignIn.h"
#include "UnitDLL_Action_YF_QPNV.h"
#include "WriteBlockProbe.h"
#include "uDLLDM.h"
#include "uStockPeriodOperations.h"

using namespace Qt::StringLiterals;

namespace {

// Each test starts signed in as operator 1201 at department 9031, with that department outside a
// count. What the module wrote is read back through testDb, which is not the module's own session,
// so a change it left uncommitted does not show up in the checks.
class ActionsTest : public BoundarySuite
{
protected:
    static void SetUpTestSuite()
    {
        // The base goes first, because the installation below already works on testDb.
        BoundarySuite::SetUpTestSuite();
        // The cancellation's backup of the sheets, made to fail for the canceller 1201.
        InstallHalfWay(*testDb, u"yf_yppd00_bak"_s, u"scrbh0"_s);
    }
    void SetUp() override
    {
        // The base comes before the sign-in, which needs both testDb and connection.
        BoundarySuite::SetUp();
        // The name and the code given here come back in the dispensing tests: the QR sign-in is
        // asked with 0001, the dialog with 张药师 and 0001.
        host.Dept(9031, u"门诊西药房"_s).Operator(1201, u"0001"_s, u"张药师"_s);
        SignInFor(*testDb, *connection, 1201, 9031);
        FreshRows();
    }
    // The suite's database is shared by its tests: each starts from its own rows.
    static void FreshRows()
    {
        // Deleting before inserting lets this run any number of times, also inside a test's loop.
        // Department 9031 starts with FYBZ00 '0', outside a count, while 9032 has '3', the value
        // CountInProgress gives 9031. Lines are removed by sheet number, sheets by department.
        testDb->Exec(u"delete from YF_YPPDMX where YPPDPC between 90001 and 90004;"
                     "delete from YF_YPPDMX_TEMP where YPPDPC between 90001 and 90004;"
                     "delete from YF_YPPDMX_BAK where YPPDPC between 90001 and 90004;"
                     "delete from YF_YPPD00 where YFBMBH in (9031,9032);"
                     "delete from YF_YPPD00_BAK where YFBMBH in (9031,9032);"
                     "delete from BM_BMBM00 where BMBH00 in (9031,9032);"
                     "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,FYBZ00) values (9031,'门诊西药房','2','0'),"_sql
                     "(9032,'住院药房','2','3')"_sql);
    }
    void TearDown() override
    {
        // The sign-in functions and the ward operation registered by tests capture local variables
        // by reference. Both are taken back here, since a later call would reach variables of a
        // test that has ended.
        SetCASignIn({});
        RegisterActionOperation(u"ACT_YF_BQKFFY"_s, {});
        BoundarySuite::TearDown();
    }

    // Department 9031 in count state with two unconfirmed sheets (one line each, the first with its counters'
    // entry lines of two sub-sheets) and a confirmed one; another pharmacy's open sheet, with its entry line,
    // stays untouched.
    void CountInProgress()
    {
        testDb->Exec(u"update BM_BMBM00 set FYBZ00='3' where BMBH00=9031;"
                     "insert into YF_YPPD00(YPPDPC,YFBMBH,JBRBH0,PDRQ00,PDSJ00,PDLB00,SFQR00) values "
                     "(90001,9031,1100,'20240301','08:00:00','0','N'),(90002,9031,1100,'20240301','08:10:00','0','N'),"
                     "(90003,9031,1100,'20240201','08:00:00','0','Y'),(90004,9032,1100,'20240301','08:00:00','0','N');"
                     "insert into YF_YPPDMX(YPPDPC,YPNM00,YPMC00,ZMSL00,SJSL00) values "
                     "(90001,501,'阿莫西林胶囊',10,9),(90002,502,'布洛芬片',5,5),(90003,503,'维生素C片',1,1),"_sql
                     "(90004,504,'葡萄糖注射液',3,3);"
                     "insert into YF_YPPDMX_TEMP(LSH000,YPPDPC,PDZDH0,YFBMBH,YPNM00,YPMC00,SJSL00) values "
                     "(990001,90001,1,9031,501,'阿莫西林胶囊',4),(990002,90001,2,null,501,'阿莫西林胶囊',5),"
                     "(990003,90004,1,9032,504,'葡萄糖注射液',3)"_sql);
    }
    QString Count(const Sql& sql) const { return testDb->Scalar(sql); }

    TestFormClasses forms;
};

// FreshRows leaves 9031 at FYBZ00 '0' and no sheets are added, so the action has nothing to
// cancel.
TEST_F(ActionsTest, CancelCountOutsideCountStateSaysSoAndWritesNothing)
{
    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));

    // A single box, and no answer was queued for it: the state is checked before the user is asked
    // anything.
    EXPECT_EQ(Shown(), QStringList {u"现在不是盘点状态,不必进行该操作."_s});
    // The page is closed although nothing was done.
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_QXPDZT"_s});
    EXPECT_EQ(Count(u"select count(*) from YF_YPPD00_BAK where YFBMBH in (9031,9032)"_sql), u"0"_s);
}

TEST_F(ActionsTest, CancelCountAnsweredNoChangesNothingAndKeepsThePage)
{
    CountInProgress();
    // The answer is queued beforehand, because the question is opened and answered inside Show.
    prompter.PushButton(PromptButton::No);

    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));

    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"您将取消本次的盘点过程,已经输入的盘点数据将会被删除.\r是否继续?"_s);
    EXPECT_EQ(Count(u"select FYBZ00 from BM_BMBM00 where BMBH00=9031"_sql), u"3"_s);
    EXPECT_EQ(Count(u"select count(*) from YF_YPPD00 where YPPDPC between 90001 and 90004"_sql), u"4"_s);
    // No close command was sent, so the page stays. The carry-over differs here: it closes its
    // page on No as well.
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(ActionsTest, CancelCountMovesTheOpenSheetsAsideAndRecordsWhoAndWhen)
{
    CountInProgress();
    // The pinned clock makes the backup's date and time predictable: 20240305 and 14:07:09 are
    // expected below.
    testDb->PinClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    prompter.PushButton(PromptButton::Yes);

    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));

    EXPECT_EQ(Shown(),
        (QStringList {u"您将取消本次的盘点过程,已经输入的盘点数据将会被删除.\r是否继续?"_s, u"取消盘点状态成功."_s}));
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_QXPDZT"_s});
    EXPECT_EQ(Count(u"select FYBZ00 from BM_BMBM00 where BMBH00=9031"_sql), u"0"_s);
    // 90001 and 90002 were unconfirmed sheets of 9031 and are gone. 90003 stays because it is
    // confirmed (SFQR00 'Y'), 90004 because it belongs to 9032.
    EXPECT_EQ(Count(u"select string_agg(YPPDPC::text, ',' order by YPPDPC) from YF_YPPD00 where YPPDPC > 90000"_sql),
        u"90003,90004"_s);
    // The lines must follow their sheets exactly, so the same two numbers remain.
    EXPECT_EQ(Count(u"select string_agg(YPPDPC::text, ',' order by YPPDPC) from YF_YPPDMX where YPPDPC > 90000"_sql),
        u"90003,90004"_s);
    // The counters' entries of a cancelled sheet go with it: no line is left without its sheet.
    EXPECT_EQ(Count(u"select string_agg(LSH000::text, ',' order by LSH000) from YF_YPPDMX_TEMP "
                    "where YPPDPC between 90001 and 90004"_sql),
        u"990003"_s);
    // The removed lines are found again in the backup, one for each cancelled sheet, with their
    // drug names.
    EXPECT_EQ(
        Count(
            u"select string_agg(YPPDPC||':'||YPMC00, ',' order by YPPDPC) from YF_YPPDMX_BAK where YPPDPC > 90000"_sql),
        u"90001:阿莫西林胶囊,90002:布洛芬片"_s);
    // Both backed-up sheets carry the signed-in operator 1201 and the same pinned moment.
    EXPECT_EQ(Count(u"select string_agg(YPPDPC||' '||SCRBH0||' '||SCRQ00||' '||SCSJ00, ',' order by YPPDPC) "
                    "from YF_YPPD00_BAK where YPPDPC > 90000"_sql),
        u"90001 1201 20240305 14:07:09,90002 1201 20240305 14:07:09"_s);
}

// Runs the same cancellation once for each way of failing and expects the same end each time: the
// count still in progress, nothing in the backup, no transaction open and no row locked.
TEST_F(ActionsTest, CancelCountFailingHalfWayIsRolledBackBeforeItsBoxAndHoldsNoRow)
{
    // A first call makes the module's data module, whose statements the exception stops.
    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));
    // The watch and the failure below both use DLLDM->DBHis, so going on without the data module
    // would make no sense.
    ASSERT_NE(DLLDM, nullptr);
    for (HalfWay how : kEveryHalfWay) {
        SCOPED_TRACE(HalfWayName(how));
        // Each pass needs its own rows: CountInProgress inserts fixed sheet numbers, which would
        // collide with those kept by the rollback of the pass before.
        FreshRows();
        CountInProgress();
        host.commands.clear();
        // Watches the module's own database object, so that each box can be matched with whether a
        // transaction was open when it appeared.
        BoxWatch watch(DLLDM->DBHis);
        SetPromptService(&watch);
        watch.PushButton(PromptButton::Yes);
        {
            // The backup of the sheets comes after the department and the lines were changed.
            HalfWayFailure failure(*testDb, DLLDM->DBHis, how, u"yf_yppd00_bak"_s, u"1201"_s);
            // The failure is armed for this block only; it is over before the checks below read
            // the data.
            RunToTheEnd([&] { host.Show(u"ACT_YF_QXPDZT"_s); });
        }
        // The watch ends with this pass, so the prompter has to be put back before it goes out of
        // scope.
        SetPromptService(&prompter);

        // With an exception no message box and no close command are expected here; that case is
        // held only to the rollback and the freed row below.
        if (how != HalfWay::Exception) {
            ASSERT_EQ(watch.Log().size(), 2u);
            EXPECT_EQ(watch.Log()[1].request.kind, PromptKind::Error);
            // A refusal's words follow the window's own; a broken check has none.
            EXPECT_EQ(watch.Log()[1].request.text,
                how == HalfWay::RefusedCheck ? u"系统出错.*"_s : u"系统出错.*\n写入中途失败!"_s);
            // The detail has to name the cause even where the text does not: for a broken check it
            // holds the constraint's name t_half_way.
            EXPECT_TRUE(watch.Log()[1].request.detail.contains(
                how == HalfWay::RefusedCheck ? u"t_half_way"_s : u"写入中途失败"_s));
            EXPECT_EQ(host.commands,
                QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_QXPDZT"_s});
        }
        // A box stays until somebody answers it, so a transaction still open behind it would keep
        // other workstations off the department row for just as long.
        EXPECT_FALSE(watch.AnyShownWhileOpen()) << "a box showed while the department row was held";
        // With nowait the select fails at once instead of waiting if the module's session still
        // holds the row, so a leftover lock shows up as a result and not as a hanging test.
        const LeftBehind seen = SeenFromAnotherWorkstation(
            *testDb, connection->BackendPid(), u"select FYBZ00 from BM_BMBM00 where BMBH00=9031 for update nowait"_sql);
        // PostgreSQL reports a session with an unfinished transaction as "idle in transaction", so
        // plain "idle" means it was really ended.
        EXPECT_EQ(seen.sessionState, u"idle"_s);
        EXPECT_TRUE(seen.rowFree);
        EXPECT_EQ(Count(u"select FYBZ00 from BM_BMBM00 where BMBH00=9031"_sql), u"3"_s);
        // All four lines are back, one for each of the sheets 90001 to 90004, although the lines
        // of two had been removed before the failure.
        EXPECT_EQ(Count(u"select count(*) from YF_YPPDMX where YPPDPC > 90000"_sql), u"4"_s);
        EXPECT_EQ(Count(u"select count(*) from YF_YPPDMX_BAK where YPPDPC > 90000"_sql), u"0"_s);
    }
}

// Calls the service without the action around it: a failure reaches the caller as DbError, and the
// transaction is already closed by then.
TEST_F(ActionsTest, TheCountCancellationServiceKeepsAllOfItOrNothing)
{
    // A first call makes the module's data module, whose command query the service uses.
    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));
    ASSERT_NE(DLLDM, nullptr);
    // Comes after the first Show on purpose: that call must find no count in progress, since no
    // answer is queued for a question.
    CountInProgress();
    {
        // The failure is tied to canceller 1201 and to this block. The second call below runs
        // after it has ended and with another operator.
        HalfWayFailure failure(*testDb, DLLDM->DBHis, HalfWay::DatabaseError, u"yf_yppd00_bak"_s, u"1201"_s);
        EXPECT_THROW(CancelStockCount(9031, 1201), DbError);
    }
    EXPECT_FALSE(DLLDM->DBHis->InTransaction());
    EXPECT_EQ(Count(u"select FYBZ00 from BM_BMBM00 where BMBH00=9031"_sql), u"3"_s);
    EXPECT_EQ(Count(u"select count(*) from YF_YPPDMX_BAK where YPPDPC > 90000"_sql), u"0"_s);
    // All three entry lines are still there, those of the sheets being cancelled included.
    EXPECT_EQ(Count(u"select count(*) from YF_YPPDMX_TEMP where YPPDPC between 90001 and 90004"_sql), u"3"_s);

    // 1202 is not the signed-in operator. Finding 1202 in the backup shows that the service
    // records the operator it was given and not the one of the session.
    CancelStockCount(9031, 1202);
    EXPECT_FALSE(DLLDM->DBHis->InTransaction());
    EXPECT_EQ(Count(u"select FYBZ00 from BM_BMBM00 where BMBH00=9031"_sql), u"0"_s);
    EXPECT_EQ(Count(u"select string_agg(YPPDPC || ' ' || SCRBH0, ',' order by YPPDPC) from YF_YPPD00_BAK "
                    "where YPPDPC > 90000"_sql),
        u"90001 1202,90002 1202"_s);
    EXPECT_EQ(Count(u"select string_agg(YPPDPC::text, ',' order by YPPDPC) from YF_YPPD00 where YPPDPC > 90000"_sql),
        u"90003,90004"_s);
}

// Puts a procedure in place of SP_YF_YPKCJZ that only writes its arguments to kcjz_calls, so the
// tests can see whether it was called, with what, and whether the call was committed.
class CarryOverTest : public ActionsTest
{
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        // Done for each test: the new table forgets earlier calls, and "create or replace" undoes
        // the raising version that some tests put in.
        testDb->Exec(u"drop table if exists kcjz_calls;"
                     "create table kcjz_calls (yfbmbh numeric, czybh0 numeric, dqrq00 varchar, dqsj00 varchar);"
                     "create or replace procedure SP_YF_YPKCJZ(P_YFBMBH numeric, P_CZYBH0 numeric, "
                     "P_DQRQ00 varchar, P_DQSJ00 varchar) language plpgsql as $$ begin "_sql
                     "insert into kcjz_calls values (P_YFBMBH, P_CZYBH0, P_DQRQ00, P_DQSJ00); end $$"_sql);
    }
};

TEST_F(CarryOverTest, AnsweredYesRunsTheProcedureWithDepartmentOperatorAndServerClock)
{
    // The two time arguments are checked against this moment: 20240331 for P_DQRQ00 and 23:50:01
    // for P_DQSJ00.
    testDb->PinClock(QDateTime(QDate(2024, 3, 31), QTime(23, 50, 1)));
    prompter.PushButton(PromptButton::Yes);

    EXPECT_TRUE(host.Show(u"ACT_YF_KCJZ"_s));

    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"是否现在结转本月库存?"_s);
    // Yes is the preselected button, so pressing Enter on the question starts the carry-over.
    EXPECT_EQ(prompter.Log()[0].request.defaultButton, PromptButton::Yes);
    EXPECT_EQ(prompter.Log()[1].request.text, u"结转成功!"_s);
    // Read from another connection: the carry-over is committed.
    EXPECT_EQ(Count(u"select yfbmbh||' '||czybh0||' '||dqrq00||' '||dqsj00 from kcjz_calls"_sql),
        u"9031 1201 20240331 23:50:01"_s);
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_KCJZ"_s});
}

TEST_F(CarryOverTest, AnsweredNoClosesThePageAndRunsNothing)
{
    prompter.PushButton(PromptButton::No);

    EXPECT_TRUE(host.Show(u"ACT_YF_KCJZ"_s));

    EXPECT_EQ(Shown(), QStringList {u"是否现在结转本月库存?"_s});
    EXPECT_EQ(Count(u"select count(*) from kcjz_calls"_sql), u"0"_s);
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_KCJZ"_s});
}

TEST_F(CarryOverTest, ProcedureFailureIsShownWithItsMessageAndThePageCloses)
{
    // The procedure writes its row before it raises. An empty kcjz_calls afterwards therefore
    // proves that the call was rolled back, not merely that nothing was written.
    testDb->Exec(u"create or replace procedure SP_YF_YPKCJZ(P_YFBMBH numeric, P_CZYBH0 numeric, "
                 "P_DQRQ00 varchar, P_DQSJ00 varchar) language plpgsql as $$ begin "
                 "insert into kcjz_calls values (P_YFBMBH, P_CZYBH0, P_DQRQ00, P_DQSJ00); "
                 "raise exception 'P0001: 本月已结转!*'; end $$"_sql);
    prompter.PushButton(PromptButton::Yes);

    EXPECT_TRUE(host.Show(u"ACT_YF_KCJZ"_s));

    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[1].request.kind, PromptKind::Error);
    // Of 'P0001: 本月已结转!*' the user sees only the words: the code in front and the closing '*' are
    // cut off.
    EXPECT_EQ(prompter.Log()[1].request.text, u"错误\n本月已结转!"_s);
    EXPECT_TRUE(prompter.Log()[1].request.detail.contains(u"本月已结转"_s));
    EXPECT_EQ(Count(u"select count(*) from kcjz_calls"_sql), u"0"_s);
    EXPECT_EQ(host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_KCJZ"_s});
}

TEST_F(CarryOverTest, TheCarryOverServiceCommitsTheCallOrKeepsNothing)
{
    EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s)); // makes the module's data module and shared components
    testDb->PinClock(QDateTime(QDate(2024, 4, 30), QTime(22, 0, 5)));
    // Operator 1202 differs from the signed-in 1201, so the recorded row shows that the arguments
    // are passed on as given.
    CarryStockOver(9031, 1202);
    EXPECT_FALSE(DLLDM->DBHis->InTransaction());
    EXPECT_EQ(Count(u"select string_agg(yfbmbh||' '||czybh0||' '||dqrq00||' '||dqsj00, ',') from kcjz_calls"_sql),
        u"9031 1202 20240430 22:00:05"_s);

    // The first call's row is deleted, so the count of 0 at the end speaks for the second call
    // alone. Again the row is written before the exception is raised.
    testDb->Exec(u"delete from kcjz_calls;"
                 "create or replace procedure SP_YF_YPKCJZ(P_YFBMBH numeric, P_CZYBH0 numeric, "
                 "P_DQRQ00 varchar, P_DQSJ00 varchar) language plpgsql as $$ begin "
                 "insert into kcjz_calls values (P_YFBMBH, P_CZYBH0, P_DQRQ00, P_DQSJ00); "
                 "raise exception 'P0001: 本月已结转!*'; end $$"_sql);
    // Caught by hand and not with EXPECT_THROW, because the message is checked too; the
    // ADD_FAILURE reports a call that returns normally.
    try {
        CarryStockOver(9031, 1202);
        ADD_FAILURE() << "the refusal was not raised";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.Message().contains(u"本月已结转"_s)) << e.Message().toStdString();
    }
    EXPECT_FALSE(DLLDM->DBHis->InTransaction());
    EXPECT_EQ(Count(u"select count(*) from kcjz_calls"_sql), u"0"_s);
}

// One action whose connection ends during its question, with a query on the data it would have
// changed and the value that query must still give.
struct StoppedServerCase
{
    const char* action;
    Sql state; // what the data says afterwards, read from another connection
    const char* unchanged;
};

// The module on a connection of its own, which ends (as when the server stops) while the user answers
// the action's question.
class ServerStopsDuringActionTest : public CarryOverTest, public ::testing::WithParamInterface<StoppedServerCase>
{
protected:
    void SetUp() override
    {
        CarryOverTest::SetUp();
        // The module works on station and not on the suite's connection, so ending that session
        // leaves testDb able to read the data afterwards.
        host.connectionHandle = station->Handle();
        // Only the question ends the session. The error box that follows passes through here too
        // and must not try to end it a second time.
        stopping.onPrompt = [this](const PromptRequest& request) {
            if (request.kind == PromptKind::Question)
                EndSession(*testDb, *station);
        };
        SetPromptService(&stopping);
    }

    // A member, so each test gets a new session; the one ended in a test is not used by the next.
    std::unique_ptr<Database> station = testDb->Connect();
    // Wraps the prompter: the queued answers and the log stay there, which is why the test below
    // reads prompter.Log().
    PromptWithStep stopping {prompter};
};

TEST_P(ServerStopsDuringActionTest, OneMessageSaysSoAndTheActionEndsAsUsual)
{
    const StoppedServerCase stopped = GetParam();
    // The cancellation asks its question only while a count is in progress; the carry-over asks in
    // any case.
    CountInProgress();
    prompter.PushButton(PromptButton::Yes);

    EXPECT_TRUE(host.Show(QString::fromUtf8(stopped.action)));

    // One question and one message: a second error box for the same lost connection would fail
    // here.
    ASSERT_EQ(prompter.Log().size(), 2u) << Shown().join(u'|').toStdString();
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Question);
    ExpectConnectionLostBox(prompter.Log()[1].request);
    EXPECT_EQ(host.commands,
        QStringList {
            u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,"_s + QString::fromUtf8(stopped.action)});
    EXPECT_EQ(Count(stopped.state), QString::fromUtf8(stopped.unchanged));
}

// "3/0" reads as FYBZ00 still '3' and no sheet of 9031 in the backup; "0" means that no carry-over
// call was kept. The action's name serves as the test's name, which works because it holds only
// letters and underscores.
INSTANTIATE_TEST_SUITE_P(Actions, ServerStopsDuringActionTest,
    ::testing::Values(StoppedServerCase {"ACT_YF_QXPDZT",
                          "select FYBZ00 || '/' || (select count(*) from YF_YPPD00_BAK where YFBMBH=9031) "
                          "from BM_BMBM00 where BMBH00=9031"_sql,
                          "3/0"},
        StoppedServerCase {"ACT_YF_KCJZ", "select count(*) from kcjz_calls"_sql, "0"}),
    [](const ::testing::TestParamInfo<StoppedServerCase>& param) { return std::string(param.param.action); });

TEST_F(ActionsTest, InputCountActionIsNotImplemented)
{
    EXPECT_TRUE(host.Show(u"ACT_YF_SRSYPPD"_s));

    EXPECT_EQ(Shown(), QStringList {ModuleFileName + u"中<输入式药品盘点--ACT_YF_SRSYPPD>模块功能未实现"_s});
    // An action that is not implemented still closes the page that was opened for it.
    EXPECT_EQ(
        host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_SRSYPPD"_s});
}

// One combination of parameters and sign-in results, with the page it leads to. An empty parameter
// text means that the parameter is not set at all.
struct DispensingRoad
{
    const char* checkerParam; // YF_CFFYSFSH
    const char* caParam; // YF_WZTCAJK
    int qrResult; // -1: no CA service; 0 fails, 1 signs in
    bool dialogOk;
    const char* expectedClass; // "" when no page opens
    const char* expectedKey;
    const char* signIns; // the sign-ins asked for, joined by ','
};

class DispensingRoadTest : public ActionsTest, public ::testing::WithParamInterface<DispensingRoad>
{
};

TEST_P(DispensingRoadTest, OpensThePageTheRoadLeadsTo)
{
    const DispensingRoad road = GetParam();
    // An empty text skips the call, so the row tests a missing parameter and not one that is set
    // to an empty value.
    if (*road.checkerParam)
        host.SysParam(u"YF_CFFYSFSH"_s, QString::fromUtf8(road.checkerParam));
    if (*road.caParam)
        host.SysParam(u"YF_WZTCAJK"_s, QString::fromUtf8(road.caParam));
    QStringList signIns;
    // With -1 nothing is registered, and the road runs without any sign-in service.
    if (road.qrResult >= 0) {
        // Both functions note that they were asked before they answer, so signIns shows the order
        // and also which of them was never reached.
        SetCASignIn({[&](const QString& code) {
                         signIns << u"qr:"_s + code;
                         return road.qrResult == 1;
                     },
            [&](const QString& name, const QString& code) {
                signIns << u"dialog:"_s + name + u'/' + code;
                return road.dialogOk;
            }});
    }

    EXPECT_TRUE(host.Show(u"ACT_YF_MZCFFY"_s));

    if (!*road.expectedClass) {
        EXPECT_TRUE(ModuleForms().isEmpty());
    } else {
        ASSERT_EQ(ModuleForms().size(), 1);
        EXPECT_EQ(ModuleForms()[0]->ClassName(), QString::fromUtf8(road.expectedClass));
        // The key tells two roads to the same form apart: it is empty after a successful QR
        // sign-in and holds the action's name after the dialog or without a signature.
        EXPECT_EQ(ModuleForms()[0]->KeyText, QString::fromUtf8(road.expectedKey));
    }
    EXPECT_EQ(signIns.join(u','), QString::fromUtf8(road.signIns));
}

// In the second row "Y" leads to the checker's form with no sign-in asked, although "N;Y" would
// ask for one: the checker goes first. In the last three rows the QR code is tried first. If it
// succeeds, the dialog is not asked; if it fails, the dialog decides between the page and none at
// all.
INSTANTIATE_TEST_SUITE_P(Roads, DispensingRoadTest,
    ::testing::Values(DispensingRoad {"", "", -1, false, "TfrmYF_MZCFFY", "ACT_YF_MZCFFY", ""},
        DispensingRoad {"Y", "N;Y", 1, true, "TfrmYF_FYFHQR", "", ""},
        DispensingRoad {"N", "N;N", 1, true, "TfrmYF_MZCFFY", "ACT_YF_MZCFFY", ""},
        // A value without a second field does not ask for the signature.
        DispensingRoad {"", "Y", 1, true, "TfrmYF_MZCFFY", "ACT_YF_MZCFFY", ""},
        DispensingRoad {"", "N;Y", 1, false, "TfrmYF_MZCFFY", "", "qr:0001"},
        DispensingRoad {"", "N;Y", 0, true, "TfrmYF_MZCFFY", "ACT_YF_MZCFFY", "qr:0001,dialog:张药师/0001"},
        DispensingRoad {"", "N;Y", 0, false, "", "", "qr:0001,dialog:张药师/0001"}));

// Unlike the -1 row above, the parameter does ask for a signature here. With nobody to give it,
// the page is refused and not opened unsigned.
TEST_F(ActionsTest, DispensingWithSignatureButNoSignatureServiceIsNotImplemented)
{
    host.SysParam(u"YF_WZTCAJK"_s, u"N;Y"_s);

    EXPECT_TRUE(host.Show(u"ACT_YF_MZCFFY"_s));

    EXPECT_EQ(Shown(), QStringList {ModuleFileName + u"中<门诊处方发药--ACT_YF_MZCFFY>模块功能未实现"_s});
    EXPECT_TRUE(ModuleForms().isEmpty());
}

TEST_F(ActionsTest, CheckerSignInSetsTheCheckModeOfItsRoad)
{
    host.SysParam(u"YF_CFFYSFSH"_s, u"Y"_s);
    host.Show(u"ACT_YF_MZCFFY"_s);
    ASSERT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(qobject_cast<TfrmYF_FYFHQR*>(ModuleForms()[0])->CheckMode, 0);

    // The first sign-in form must be gone before the second action runs, since ModuleForms is
    // expected to hold just one form and its first entry is the one examined.
    host.Operate(0, 2);
    FlushClosedForms();
    host.Show(u"ACT_YF_MZCFFH"_s);
    ASSERT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(qobject_cast<TfrmYF_FYFHQR*>(ModuleForms()[0])->CheckMode, 1);
}

TEST_F(ActionsTest, WardRoadRunsTheOperationItsUnitGaveOrSaysItIsNotThere)
{
    // Nothing is registered for the action yet, so it ends in the same message as an action that
    // is not implemented.
    EXPECT_TRUE(host.Show(u"ACT_YF_BQKFFY"_s));
    EXPECT_EQ(Shown(), QStringList {ModuleFileName + u"中<病区口服发药--ACT_YF_BQKFFY>模块功能未实现"_s});

    QStringList ran;
    RegisterActionOperation(
        u"ACT_YF_BQKFFY"_s, [&](TAction& action) { ran << action.objectName() + u'/' + action.Hint; });
    // The second argument of Show arrives in the operation as the action's Hint, hence "w" after
    // the slash.
    EXPECT_TRUE(host.Show(u"ACT_YF_BQKFFY"_s, u"w"_s));
    EXPECT_EQ(ran, QStringList {u"ACT_YF_BQKFFY/w"_s});
}

} // namespace
