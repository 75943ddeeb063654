// The ward roads' write blocks made to fail half-way (the database refuses the request lines after the
// ward was written, a check refuses them, or the program stops before them): another workstation finds
// no transaction open, the ward row free and as it was, and no box showed while it was held.

#include "../frame/WriteBlockProbe.h"
#include "Actions.h"
#include "ExpandComboBox.h"
#include "UnitYF_XZBQ.h"
#include "WardFixture.h"
#include "uWardDispensingActions.h"

using namespace Qt::StringLiterals;

namespace {

struct WardCase
{
    const char* name;
    QString ward; // the request lines of this ward are the write that fails
    QString exceptionBefore; // the statement the exception stops
    std::function<void(const TestDatabase&)> arrange;
    std::function<void(QObject*, BoxWatch&)> act;
    int firstWard; // the BM_BQFYZT row the block wrote first
    QString wardState; // that ward's state afterwards, as before the block
    QString marks; // the request lines' marks afterwards, as before the block
    QString box; // the box of a refused write, shown after the rollback ("" when none)
    QString askedBefore; // a question the road asks before the block (so the block was reached)
};

void RunAction(void (*handler)(TAction&))
{
    TAction action(u"ACT"_s, u"ACT"_s, {}, nullptr);
    handler(action);
}

const WardCase kCases[] = {
    {"TakingAWard", u"9301"_s, u"UPDATE YF_YZYPSQ SET FYBZ00='1'"_s, [](const TestDatabase&) {},
        [](QObject*, BoxWatch&) { OpenWardOralWindow(u"9301"_s, u"内科九病区"_s, {}); }, 9301, u"1"_s,
        u"1:0,2:0,3:0,4:0,5:0"_s, u"修改病区发药状态时出错!"_s, QString()},
    {"RecomputingStates", u"9302"_s, u"UPDATE YF_YZYPSQ A SET FYBZ00='0'"_s,
        [](const TestDatabase& db) {
            // 9302 idle with an open request becomes waiting; its taken line is then released.
            db.Exec(u"update BM_BQFYZT set FYZT00='0' where YFBMBH=9402 and BQBMBH=9302;"
                    "update YF_YZYPSQ set FYBZ00='1' where YPQLPC=990003"_sql);
        },
        [](QObject*, BoxWatch&) { RunAction(&ACT_YF_BQFYZTFWExecute); }, 9302, u"0"_s, u"1:0,2:0,3:1,4:0,5:0"_s,
        QString(), QString()},
    {"GivingAStoppedWardBack", u"9301"_s, u"UPDATE YF_YZYPSQ SET FYBZ00='0'"_s,
        [](const TestDatabase& db) {
            db.Exec(u"update BM_BQFYZT set FYZT00='2' where YFBMBH=9402 and BQBMBH=9301;"
                    "update YF_YZYPSQ set FYBZ00='1' where YPQLPC in (990001,990002)"_sql);
        },
        [](QObject* polls, BoxWatch& watch) {
            WhenDialogUp<TfrmYF_XZBQ>(polls, [](TfrmYF_XZBQ* chooser) { chooser->BtnConfirm->click(); });
            watch.PushButton(PromptButton::Yes);
            RunAction(&ACT_YF_BQFYZTFWExecute);
        },
        9301, u"2"_s, u"1:1,2:1,3:0,4:0,5:0"_s, u"修改病区发药状态时出错!"_s,
        u"确保其他工作站退出对该病区的发药,否则发药过程将被取消.\r是否继续?"_s},
};

class WardWriteBlocks : public WardSuite, public ::testing::WithParamInterface<std::tuple<int, HalfWay>>
{
protected:
    static void SetUpTestSuite()
    {
        WardSuite::SetUpTestSuite();
        InstallHalfWay(*testDb, u"yf_yzypsq"_s, u"bqbmbh"_s);
    }
    void SetUp() override
    {
        WardSuite::SetUp();
        SetPromptService(&watch);
    }

    BoxWatch watch {connection};
};

TEST_P(WardWriteBlocks, AFailureHalfWayLeavesNoOpenTransactionAndNoLockedWard)
{
    const WardCase& c = kCases[std::get<0>(GetParam())];
    const HalfWay how = std::get<1>(GetParam());
    c.arrange(*testDb);
    {
        HalfWayFailure failure(*testDb, connection, how, u"yf_yzypsq"_s, c.ward, c.exceptionBefore);
        RunToTheEnd([&] { c.act(&polls, watch); });
    }
    const LeftBehind seen = SeenFromAnotherWorkstation(*testDb, connection->BackendPid(),
        u"select FYZT00 from BM_BQFYZT where YFBMBH=9402 and BQBMBH=:W for update nowait"_sql, {{u"W"_s, c.firstWard}});
    EXPECT_EQ(seen.sessionState, u"idle"_s);
    EXPECT_TRUE(seen.rowFree);
    EXPECT_EQ(WardState(c.firstWard), c.wardState);
    EXPECT_EQ(Marks(), c.marks);
    EXPECT_FALSE(watch.AnyShownWhileOpen()) << "a box showed while the ward was held";
    if (how != HalfWay::Exception && !c.box.isEmpty()) {
        ASSERT_FALSE(watch.Log().empty());
        EXPECT_EQ(watch.Log().back().request.text, c.box);
    }
    if (!c.askedBefore.isEmpty()) {
        ASSERT_FALSE(watch.Log().empty());
        EXPECT_EQ(watch.Log().front().request.text, c.askedBefore);
    }
    EXPECT_TRUE(OpenWindows<TfrmYF_BQKFFY>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(WardRoads, WardWriteBlocks,
    ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::ValuesIn(kEveryHalfWay)),
    [](const ::testing::TestParamInfo<std::tuple<int, HalfWay>>& param) {
        return std::string(kCases[std::get<0>(param.param)].name) + "_" + HalfWayId(std::get<1>(param.param));
    });

} // namespace
