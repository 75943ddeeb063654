// Giving a ward free when its dispensing window closes.

#include "../frame/WriteBlockProbe.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "SessionSignIn.h"
#include "uWardDispensingState.h"

using namespace Qt::StringLiterals;

namespace {

// Puts pharmacy 9402 into a run with two wards, both in state '2', and five request lines whose
// FYBZ00 is '1'. A test calls UpdateWardDispensingState for a ward and then reads the ward row
// with State and the lines with Marks.
class WardDispensingState : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        ResetLoadedModuleGlobals();
        HostContext = host.Context();
        PharmacyDeptNo = 9402;
        SignInFor(*testDb, *connection, 1011, 9402);
        testDb->Exec(u"delete from YF_YZYPSQ where YPQLPC between 990001 and 990099;"
                     "delete from BM_BQFYZT where YFBMBH=9402;"
                     "insert into BM_BQFYZT(YFBMBH,BQBMBH,BQBMMC,FYZT00) values (9402,9301,'内科九病区','2'),"
                     "(9402,9302,'外科九病区','2');"
                     "insert into YF_YZYPSQ(YPQLPC,BQBMBH,YFBMBH,QLZT00,HZBZ00,THBZ00,CXBZ00,FYBZ00) values "
                     "(990001,9301,9402,'0',1,'0','Z','1'),"
                     "(990002,9301,9402,'1',1,'4','-','1')," // open but refused and a return: still freed
                     "(990003,9301,9402,'2',1,'0','Z','1')," // dispensed: keeps its mark
                     "(990004,9302,9402,'0',1,'4','Z','1')," // only refused ...
                     "(990005,9302,9402,'1',1,'0','-','1')"_sql); // ... and return requests
    }
    QString State(int ward) const
    {
        return testDb->Scalar(u"select FYZT00 from BM_BQFYZT where YFBMBH=9402 and BQBMBH=:W"_sql, {{u"W"_s, ward}});
    }
    QString Marks() const
    {
        return testDb->Scalar(u"select string_agg((YPQLPC-990000)::text||':'||FYBZ00, ',' order by YPQLPC) "
                              "from YF_YZYPSQ where YPQLPC between 990001 and 990099"_sql);
    }

    ModuleGlobalsSnapshot savedGlobals;
    HostContextData host;
};

TEST_F(WardDispensingState, OpenRequestsLeftMakeTheWardWaitAgain)
{
    UpdateWardDispensingState(9301);
    EXPECT_EQ(State(9301), u"1"_s);
    EXPECT_EQ(Marks(), u"1:0,2:0,3:1,4:1,5:1"_s);
    EXPECT_TRUE(prompter.Log().empty());
}

TEST_F(WardDispensingState, NoNormalOpenRequestEndsTheRun)
{
    UpdateWardDispensingState(9302);
    EXPECT_EQ(State(9302), u"3"_s);
    // Neither a refused line nor a return counts as waiting, so ward 9302 goes to '3' and no line
    // is touched.
    EXPECT_EQ(Marks(), u"1:1,2:1,3:1,4:1,5:1"_s);
    UpdateWardDispensingState(9309); // a ward without a state row
    EXPECT_TRUE(prompter.Log().empty());
}

// The request lines refused after the ward was written (by the database, a check, or an exception of
// the program before the update): rolled back before the box, nothing held.
class WardStateHalfWay : public WardDispensingState, public ::testing::WithParamInterface<HalfWay>
{
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base one, so the base has to be called, and first: testDb is
        // used right after.
        WardDispensingState::SetUpTestSuite();
        InstallHalfWay(*testDb, u"yf_yzypsq"_s, u"ypqlpc"_s);
    }
};

TEST_P(WardStateHalfWay, IsRolledBackBeforeItsBoxAndHoldsNoRow)
{
    // Takes the prompter's place and watches the connection, so it can tell whether a box came up
    // while a transaction was open.
    BoxWatch watch(connection);
    SetPromptService(&watch);
    {
        HalfWayFailure failure(
            *testDb, connection, GetParam(), u"yf_yzypsq"_s, u"990001"_s, u"UPDATE YF_YZYPSQ SET FYBZ00='0'"_s);
        RunToTheEnd([] { UpdateWardDispensingState(9301); });
    }
    // A second session tries to lock the ward row. With nowait a lock still held fails at once
    // instead of blocking the test, and a session state of idle means no transaction was left
    // open.
    const LeftBehind seen = SeenFromAnotherWorkstation(*testDb, connection->BackendPid(),
        u"select FYZT00 from BM_BQFYZT where YFBMBH=9402 and BQBMBH=9301 for update nowait"_sql);
    EXPECT_EQ(seen.sessionState, u"idle"_s);
    EXPECT_TRUE(seen.rowFree);
    EXPECT_EQ(State(9301), u"2"_s);
    EXPECT_EQ(Marks(), u"1:1,2:1,3:1,4:1,5:1"_s);
    EXPECT_FALSE(watch.AnyShownWhileOpen());
    if (GetParam() != HalfWay::Exception) {
        ASSERT_EQ(watch.Log().size(), 1u);
        EXPECT_EQ(watch.Log().front().request.kind, PromptKind::Error);
        EXPECT_EQ(watch.Log().front().request.text, u"修改病区发药状态时出错!"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, WardStateHalfWay, ::testing::ValuesIn(kEveryHalfWay),
    [](const ::testing::TestParamInfo<HalfWay>& param) { return HalfWayId(param.param); });

} // namespace
