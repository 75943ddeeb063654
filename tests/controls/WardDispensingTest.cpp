// The ward dispensing roads: choosing and taking a ward, opening its window, and the state reset.

#include "Actions.h"
#include "ExpandComboBox.h"
#include "UnitYF_XZBQ.h"
#include "WardFixture.h"
#include "uWardDispensingActions.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Run calls an action handler with a throwaway TAction. Shown takes the texts from the prompter's
// log, so tests can compare what the user was told, in order.
class WardDispensing : public WardSuite
{
protected:
    void Run(void (*handler)(TAction&))
    {
        TAction action(u"ACT"_s, u"ACT"_s, {}, nullptr);
        handler(action);
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : prompter.Log())
            texts << s.request.text;
        return texts;
    }
};

// In FYZT00 a ward is idle at 0, waiting at 1 and taken at 2. With the pharmacy's wards all at 2
// neither handler has one to offer, so each leaves one message.
TEST_F(WardDispensing, NoWaitingWardOnlySaysSo)
{
    testDb->Exec(u"update BM_BQFYZT set FYZT00='2' where YFBMBH=9402"_sql);
    Run(&ACT_YF_BQKFFYExecute);
    Run(&ACT_YF_BQZJFYExecute);
    EXPECT_EQ(Shown(), (QStringList {u"无病区发口服药!"_s, u"无病区发针剂药!"_s}));
    EXPECT_TRUE(OpenWindows<TfrmYF_BQKFFY>().isEmpty());
}

TEST_F(WardDispensing, TheChosenWardIsTakenAndItsWindowOpens)
{
    QStringList offered;
    // Registered before the handler runs, because the handler waits in the chooser until something
    // closes it.
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [&](TfrmYF_XZBQ* chooser) {
        for (int i = 0; i < chooser->ECmb_FYBQ->count(); ++i)
            offered << chooser->ECmb_FYBQ->itemText(i);
        chooser->RadioButCZ->setChecked(true);
        chooser->BtnConfirm->click();
    });
    Run(&ACT_YF_BQKFFYExecute);

    EXPECT_EQ(offered, QStringList {u"内科九病区"_s}); // the injection ward has no oral request
    EXPECT_EQ(WardState(9301), u"2"_s);
    EXPECT_EQ(WardState(9302), u"1"_s);
    EXPECT_EQ(Marks(), u"1:1,2:1,3:0,4:0,5:0"_s); // refused lines and another pharmacy's stay free
    const auto windows = OpenWindows<TfrmYF_BQKFFY>();
    ASSERT_EQ(windows.size(), 1);
    TfrmYF_BQKFFY* w = windows.first();
    EXPECT_EQ(w->WardNo, 9301);
    EXPECT_EQ(w->WardName, u"内科九病区"_s);
    // The button RadioButCZ gives kind 0 and 长嘱 in the title. Kind 1 gives 短嘱, and a chooser
    // confirmed with its default button gives 全部.
    EXPECT_EQ(w->OrderKind, u"0"_s);
    EXPECT_EQ(w->windowTitle(), u"病区口服发药(长嘱)--内科九病区"_s);
    EXPECT_EQ(w->refreshed, 1);
    EXPECT_TRUE(w->QueryFKYMX->Active());
    EXPECT_TRUE(Shown().isEmpty());
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->width() << "x" << w->height();

    // A second workstation that listed the ward before it was taken is refused.
    EXPECT_FALSE(OpenWardOralWindow(u"9301"_s, u"内科九病区"_s, {}));
    EXPECT_EQ(Shown(), QStringList {u"该病区正在其他工作站发药,请选择其他病区!"_s});
    EXPECT_EQ(OpenWindows<TfrmYF_BQKFFY>().size(), 1);
    EXPECT_EQ(WardState(9301), u"2"_s);
}

// The parameter is set before the ward is opened and narrows what is taken: request 2, held in the
// test above, stays free here and only request 1 is marked.
TEST_F(WardDispensing, OnlyReviewedRequestsAreTakenWhenReviewIsRequired)
{
    SysParam(u"YF_YFSFSHGNXZ"_s, u"Y"_s);
    ASSERT_TRUE(OpenWardOralWindow(u"9301"_s, u"内科九病区"_s, u"1"_s));
    EXPECT_EQ(Marks(), u"1:1,2:0,3:0,4:0,5:0"_s);
    EXPECT_EQ(OpenWindows<TfrmYF_BQKFFY>().first()->windowTitle(), u"病区口服发药(短嘱)--内科九病区"_s);
}

// The oral handler is run, yet the injection form opens. InjectionFlag N and the title mark its
// work as oral dispensing. The chooser is confirmed untouched, so the kind is 全部.
TEST_F(WardDispensing, OralDrugsOnTheInjectionWindowWhenSoConfigured)
{
    SysParam(u"YF_KFYZFYSFTZJMS"_s, u"Y"_s);
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [](TfrmYF_XZBQ* chooser) { chooser->BtnConfirm->click(); });
    Run(&ACT_YF_BQKFFYExecute);
    const auto windows = OpenWindows<TfrmYF_BQZJFY>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->InjectionFlag, u"N"_s);
    EXPECT_EQ(windows.first()->windowTitle(), u"病区口服发药(全部)--内科九病区"_s);
    EXPECT_EQ(windows.first()->refreshed, 1);
    EXPECT_TRUE(OpenWindows<TfrmYF_BQKFFY>().isEmpty());
}

// Both ways out come before a ward is taken, so states and marks must stay as they were.
TEST_F(WardDispensing, CancelledChooserOrCheckChangesNothing)
{
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [](TfrmYF_XZBQ* chooser) { chooser->BtnCancel->click(); });
    Run(&ACT_YF_BQZJFYExecute);
    EXPECT_EQ(WardState(9302), u"1"_s);
    EXPECT_EQ(Marks(), u"1:0,2:0,3:0,4:0,5:0"_s);

    // With the checker's slip style the identity check comes first; cancelled, no chooser is shown.
    OralSlipPrintStyle = u"3"_s;
    prompter.PushButton(PromptButton::Cancel);
    bool chooserShown = false;
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [&](TfrmYF_XZBQ*) { chooserShown = true; });
    Run(&ACT_YF_BQKFFYExecute);
    EXPECT_FALSE(chooserShown);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(prompter.Log().front().request.text, u"复核人"_s);
    EXPECT_EQ(WardState(9301), u"1"_s);
}

// Without its form class the window cannot be made. A ward left at 2 would be refused to other
// workstations, so state and marks must both go back, with one message for the user.
TEST_F(WardDispensing, AWindowThatCannotOpenGivesTheWardBack)
{
    UnregisterFormClass(u"TfrmYF_BQZJFY"_s);
    EXPECT_FALSE(OpenWardInjectionWindow(u"9301"_s, u"内科九病区"_s, {}, u"Y"_s));
    EXPECT_EQ(WardState(9301), u"1"_s);
    EXPECT_EQ(Marks(), u"1:0,2:0,3:0,4:0,5:0"_s);
    EXPECT_EQ(Shown().size(), 1);
}

TEST_F(WardDispensing, DischargedPatientsRequestsAreVoided)
{
    SysParam(u"YF_YFSFZDZFCYBRFCYDY"_s, u"Y"_s);
    // Patients 99001 and 99002 have a discharge date with states 4 and 8, 99003 has one with state
    // 5, and 99004 has none. Request 990015 is also for 99001 but points to an order line of
    // take-home drugs.
    testDb->Exec(u"insert into ZY_BRXXB0(ZYID00,ZYH000,CYRQ00,BRZT00) values "
                 "(99001,'Z99001','20240301','4'),(99002,'Z99002','20240301','8'),(99003,'Z99003','20240301','5'),"
                 "(99004,'Z99004',null,'1');"
                 "insert into BQ_YPYZMX(YZMXID,YZID00,YZCLLB) values (99001,1,'出院带药');"
                 "insert into YF_YZYPSQ(YPQLPC,BQBMBH,YFBMBH,QLZT00,HZBZ00,THBZ00,CXBZ00,FYBZ00,ZYID00,YZMXID) values "
                 "(990011,9301,9402,'0',1,'0','Z','0',99001,null),(990012,9301,9402,'0',1,'0','Z','0',99002,null),"
                 "(990013,9301,9402,'0',1,'0','Z','0',99003,null),(990014,9301,9402,'0',1,'0','Z','0',99004,null),"
                 "(990015,9301,9402,'0',1,'0','Z','0',99001,99001)"_sql);
    ASSERT_TRUE(OpenWardOralWindow(u"9301"_s, u"内科九病区"_s, {}));
    // Subtracting 990000 shortens 990011 to 11. Requests 11 and 12 are voided to 3; 13 stays
    // because of state 5, 14 because there is no discharge, and 15 because it is for take-home
    // drugs.
    EXPECT_EQ(Scalar(u"select string_agg((YPQLPC-990000)::text||':'||QLZT00, ',' order by YPQLPC) from YF_YZYPSQ "
                     "where YPQLPC between 990011 and 990015"_sql),
        u"11:3,12:3,13:0,14:0,15:0"_s);
}

TEST_F(WardDispensing, TheResetRecomputesStatesAndFreesAStoppedWard)
{
    // Sets up one ward for each outcome: 9301 taken with marked requests, 9302 idle though
    // requests wait, 9303 waiting with none, and 9304 taken with nothing open for this pharmacy.
    testDb->Exec(u"insert into BM_BQFYZT(YFBMBH,BQBMBH,BQBMMC,FYZT00) values (9402,9303,'儿科九病区','1'),"
                 "(9402,9304,'骨科九病区','2');"
                 "update BM_BQFYZT set FYZT00='0' where YFBMBH=9402 and BQBMBH=9302;"
                 "update BM_BQFYZT set FYZT00='2' where YFBMBH=9402 and BQBMBH=9301;"
                 "update YF_YZYPSQ set FYBZ00='1' where YPQLPC in (990001,990002,990003);"
                 // 9304: only another pharmacy's and refused requests
                 "insert into YF_YZYPSQ(YPQLPC,BQBMBH,YFBMBH,QLZT00,HZBZ00,THBZ00,CXBZ00,FYBZ00) values "
                 "(990021,9304,9403,'0',1,'0','Z','0'),(990022,9304,9402,'0',1,'4','Z','1')"_sql);
    QStringList offered;
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [&](TfrmYF_XZBQ* chooser) {
        for (int i = 0; i < chooser->ECmb_FYBQ->count(); ++i)
            offered << chooser->ECmb_FYBQ->itemText(i);
        EXPECT_FALSE(chooser->RadioButQB->isVisible());
        // Only the taken wards are offered, so index 1 is 9304 and 9301 must stay at 2.
        chooser->ECmb_FYBQ->setCurrentIndex(1);
        chooser->BtnConfirm->click();
    });
    prompter.PushButton(PromptButton::Yes);
    Run(&ACT_YF_BQFYZTFWExecute);

    EXPECT_EQ(offered, (QStringList {u"内科九病区"_s, u"骨科九病区"_s}));
    EXPECT_EQ(WardState(9302), u"1"_s); // idle with open requests: waiting
    EXPECT_EQ(WardState(9303), u"0"_s); // waiting without requests: idle
    EXPECT_EQ(WardState(9301), u"2"_s); // still taken: not chosen
    EXPECT_EQ(WardState(9304), u"0"_s); // no open request of this pharmacy that is not refused
    EXPECT_EQ(Shown(),
        (QStringList {u"确保其他工作站退出对该病区的发药,否则发药过程将被取消.\r是否继续?"_s, u"状态复位成功!"_s}));
    EXPECT_EQ(Scalar(u"select FYBZ00 from YF_YZYPSQ where YPQLPC=990003"_sql), u"0"_s); // its ward is not taken
    EXPECT_EQ(Scalar(u"select FYBZ00 from YF_YZYPSQ where YPQLPC=990001"_sql), u"1"_s);

    // The chosen ward with open requests goes back to waiting and its lines are freed; the refused
    // line of the ward set idle above is released by the recomputation.
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [](TfrmYF_XZBQ* chooser) { chooser->BtnConfirm->click(); });
    prompter.Reset();
    // The question comes again in the second run and needs its own answer. Only 9301 is still at
    // 2, so the untouched chooser confirms that ward.
    prompter.PushButton(PromptButton::Yes);
    Run(&ACT_YF_BQFYZTFWExecute);
    EXPECT_EQ(WardState(9301), u"1"_s);
    EXPECT_EQ(Marks(), u"1:0,2:0,3:0,4:0,5:0,21:0,22:0"_s);
    EXPECT_EQ(Shown().last(), u"状态复位成功!"_s);
}

// With no ward at 2 there is nothing to choose or confirm, but the states are still worked out
// anew: 9301 and 9302 go from idle back to waiting.
TEST_F(WardDispensing, TheResetWithoutATakenWardShowsNoDialog)
{
    testDb->Exec(u"update BM_BQFYZT set FYZT00='0' where YFBMBH=9402"_sql);
    bool chooserShown = false;
    WhenDialogUp<TfrmYF_XZBQ>(&polls, [&](TfrmYF_XZBQ*) { chooserShown = true; });
    Run(&ACT_YF_BQFYZTFWExecute);
    EXPECT_FALSE(chooserShown);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(WardState(9301), u"1"_s);
    EXPECT_EQ(WardState(9302), u"1"_s);
}

} // namespace
