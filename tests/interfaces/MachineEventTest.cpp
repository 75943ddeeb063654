// Dispensing-machine events and the patient push through the general service library.

#include "GatewaySuite.h"
#include "uBYJJKManager.h"
#include "uMyYFTSManager.h"

using namespace Qt::StringLiterals;

namespace {

// The tests of this fixture write their dictionary entries under this one name, so clearing it
// before and after a test keeps one test's switches away from the next.
const QString kQueue = u"取药队列字典"_s;

// Starts each test with outpatient events on, a manufacturer code and a loopback server. A test
// scripts the server's answers by event id, sends an event through the manager, then compares four
// traces: the request the server received, the library calls from Calls, the log text and the
// dialogs from Shown.
class MachineEventTest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // Entries already in the dictionary go first, so a test sees just those written below and
        // its own.
        ClearDict(kQueue);
        Dict(kQueue, u"DSFBYJK_MZ"_s, u"1"_s);
        // The blanks around M01 are deliberate: the requests below expect <CJBM00>M01</CJBM00>, so
        // the value has to be trimmed on its way.
        Dict(kQueue, u"DSFBYJK_CJBM00"_s, u" M01 "_s);
        StartServer();
    }
    void TearDown() override
    {
        ClearDict(kQueue);
        GatewaySuite::TearDown();
    }
};

TEST_F(MachineEventTest, OutpatientEventReachesTheServerAndIsLogged)
{
    // The token is in the answer for the log checks: LastAnswer must keep tk-5 while the log shows
    // ***.
    server->Script({{u"YF00_MZFY_0001"_s, Answers({u"<code>0</code><userToken>tk-5</userToken>"_s})}});
    TgtBYJJKManager manager(u"0"_s);
    EXPECT_EQ(manager.SendOutpatientDispenseEvent(u"CF20260001"_s, false), 0);
    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][u"eventid"_s].toString(), u"YF00_MZFY_0001"_s);
    // Compared as one string, so the order of the elements counts as well as their values.
    const QString request = u"<eventid>YF00_MZFY_0001</eventid><CJBM00>M01</CJBM00><JKCJBM>01</JKCJBM>"
                            "<CFLSH0>CF20260001</CFLSH0><CZYXM0>张药师</CZYXM0><CZY000>1001</CZY000>"
                            "<YFBMBH>401</YFBMBH>"_s;
    EXPECT_EQ(received[0][u"request"_s].toString(), request);
    EXPECT_EQ(manager.LastAnswer, u"<code>0</code><userToken>tk-5</userToken>"_s);
    // There is no outparaspace entry here, so this is the default size of the answer buffer.
    EXPECT_EQ(Calls(u"HisGateway"_s).constLast()[u"size"_s].toInt(), 1024000);

    const QString log = Logged();
    EXPECT_TRUE(log.contains(u"Input："_s + request));
    EXPECT_TRUE(log.contains(u"Output：<code>0</code><userToken>***</userToken>"_s));
    EXPECT_FALSE(log.contains(u"tk-5"_s));
    EXPECT_TRUE(QDir(folder.filePath(u"Log/BYJJK"_s)).exists());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MachineEventTest, NegativeAnswerIsShownOnlyWhenAsked)
{
    // This single scripted answer serves all three calls of the test; its -3 comes back as the
    // manager's result.
    server->Script({{u"YF00_MZFY_0001"_s, Answers({u"药机离线"_s}, -3)}});
    {
        TgtBYJJKManager manager(u"0"_s);
        EXPECT_EQ(manager.SendOutpatientDispenseEvent(u"CF1"_s, false), -3);
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_EQ(manager.SendOutpatientDispenseEvent(u"CF1"_s, true), -3);
        EXPECT_EQ(Shown(), QStringList {u"药机离线"_s});
        EXPECT_EQ(prompter.Log().back().request.detail, u"药机离线"_s);
    }
    prompter.Reset();
    // With this entry at 1 the text is shown although the call passes false. It is written before
    // the second manager is built.
    Dict(kQueue, u"DSBBYJK_SFXSCWXX"_s, u"1"_s);
    TgtBYJJKManager showing(u"0"_s);
    EXPECT_EQ(showing.SendOutpatientDispenseEvent(u"CF1"_s, false), -3);
    EXPECT_EQ(Shown(), QStringList {u"药机离线"_s});
}

// A kind whose events are off still calls the library, with no room for an answer, and logs the request.
TEST_F(MachineEventTest, KindWhoseEventsAreOffCallsTheLibraryWithSizeNothing)
{
    Dict(kQueue, u"DSFBYJK_MZ"_s, u"0"_s);
    server->Script(
        {{u"YF00_MZFY_0001"_s, Answers({u"<code>0</code>"_s})}, {u"YF00_BQBY_0001"_s, Answers({u"<code>0</code>"_s})}});
    TgtBYJJKManager outpatient(u"0"_s);
    EXPECT_EQ(outpatient.SendOutpatientDispenseEvent(u"CF20260002"_s, true), 0);
    EXPECT_EQ(outpatient.BufferSize, 0);
    // DSFBYJK_ZY has no entry in this test, and a missing entry counts as off, just as the 0
    // written for outpatients does.
    TgtBYJJKManager ward(u"1"_s);
    EXPECT_EQ(ward.SendWardPackingEvent(u"CK01"_s, true), 0);
    EXPECT_FALSE(ward.IsInpatientEnabled());
    EXPECT_EQ(ward.BufferSize, 0);

    const QList<QJsonObject> calls = Calls(u"HisGateway"_s);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0][u"eventid"_s].toString(), u"YF00_MZFY_0001"_s);
    EXPECT_EQ(calls[1][u"eventid"_s].toString(), u"YF00_BQBY_0001"_s);
    for (const QJsonObject& call : calls)
        EXPECT_EQ(call[u"size"_s].toInt(), 0);
    EXPECT_EQ(server->Received().size(), 2);
    // The server did answer <code>0</code>, but with a size of 0 none of it comes back to the
    // caller.
    EXPECT_TRUE(outpatient.LastAnswer.isEmpty());
    const QString log = Logged();
    EXPECT_TRUE(log.contains(u"<CFLSH0>CF20260002</CFLSH0>"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"<CKDH00>CK01</CKDH00>"_s)) << log.toStdString();
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(MachineEventTest, WardPackingEventCarriesTheTimeoutsAndTheBufferSize)
{
    Dict(kQueue, u"DSFBYJK_ZY"_s, u"1"_s);
    Dict(kQueue, u"recvTimeout"_s, u"30"_s);
    Dict(kQueue, u"connTimeout"_s, u"5"_s);
    server->Script({{u"YF00_BQBY_0001"_s, Answers({u"OK"_s})}});
    // "2048" is taken as the number; "x12" is not a number and falls back to the default 1024000.
    for (const auto& [space, size] : {std::pair {u"2048"_s, 2048}, std::pair {u"x12"_s, 1024000}}) {
        Dict(kQueue, u"outparaspace"_s, space);
        // Built anew in each pass, so no size kept from the pass before can satisfy the check.
        TgtBYJJKManager ward(u"1"_s);
        EXPECT_TRUE(ward.IsInpatientEnabled());
        EXPECT_EQ(ward.SendWardPackingEvent(u"CK01"_s, false), 0);
        EXPECT_EQ(Calls(u"HisGateway"_s).constLast()[u"size"_s].toInt(), size);
    }
    // sendTimeout has no entry and still travels, as an empty element.
    EXPECT_EQ(server->Received().constLast()[u"request"_s].toString(),
        u"<eventid>YF00_BQBY_0001</eventid><CJBM00>M01</CJBM00><CKDH00>CK01</CKDH00><CZYXM0>张药师</CZYXM0>"
        "<CZY000>1001</CZY000><CZYXM0>张药师</CZYXM0><recvTimeout>30</recvTimeout><sendTimeout></sendTimeout>"
        "<connTimeout>5</connTimeout>"_s);
}

TEST_F(MachineEventTest, MissingLibraryIsAnErrorThatNeverStopsTheCaller)
{
    // The mapping points the DLL name at a library that does not exist; the message still names
    // the DLL, not the mapped file.
    Setting(u"DLLMAP"_s, u"HisGateway.dll"_s, u"libNoGateway.so"_s);
    LoadSettings();
    TgtBYJJKManager manager(u"0"_s);
    EXPECT_EQ(manager.SendOutpatientDispenseEvent(u"CF1"_s, true), -1);
    EXPECT_EQ(Shown(), QStringList {u"未找到HisGateway.dll，请拷贝该文件到应用程序目录下!"_s});
    // A library without the export.
    prompter.Reset();
    Setting(u"DLLMAP"_s, u"HisGateway.dll"_s, u"libICK_IO.so"_s);
    LoadSettings();
    // The same manager now fails differently, so the mapping is looked up again after LoadSettings
    // and not kept from the first call.
    EXPECT_EQ(manager.SendOutpatientDispenseEvent(u"CF1"_s, true), -1);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(u"执行HisGateway.dll异常,原因:"_s));
}

TEST_F(MachineEventTest, FrameMakesTheWardManager)
{
    std::unique_ptr<TNeighbourService> made(NewNeighbourService(u"TgtBYJJKManager"_s, u"1"_s));
    // The factory hands over a base pointer that made owns; the cast just looks at it, so machine
    // must not be deleted.
    auto* machine = dynamic_cast<TgtBYJJKManager*>(made.get());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->Kind, u"1"_s);
}

TEST_F(MachineEventTest, PatientPushSendsTheFirstInpatientOfTheList)
{
    // The answers are used in order: the first push gets status 200 and returns 1, the second gets
    // 500 and returns 0.
    server->Script(
        {{u"YF00_FYH0_0010"_s, Answers({u"<status>200</status>"_s, u"<status>500</status><msg>无此病人</msg>"_s})}});
    TgtYFTSManager push;
    EXPECT_EQ(push.PushPatientInfo(u"70001,70002,"_s), 1);
    EXPECT_EQ(server->Received().constLast()[u"request"_s].toString(),
        u"<ZYID00>70001</ZYID00><eventid>YF00_FYH0_0010</eventid><UserId>1001</UserId><DeptId>401</DeptId>"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(push.PushPatientInfo(u"70002"_s), 0);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].startsWith(u"病人信息推送失败:<status>500</status><msg>无此病人</msg>"_s));
}

} // namespace
