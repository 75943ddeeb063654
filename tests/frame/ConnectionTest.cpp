// The module's hold on the host's connection: a connection lost between calls, a host that passes
// another connection without closing the module, and a first-call setup the server cuts short.

#include "BoundaryTestForms.h"
#include "BoundaryTestHost.h"
#include "UnitDLL_Action_YF_QPNV.h"
#include "UnitYF_Pub_Components.h"
#include "uModuleHooks.h"

using namespace Qt::StringLiterals;

namespace {

// A step a test runs at the end of the environment load, between the environment and the settings.
std::function<void()>& AfterEnvironment()
{
    static std::function<void()> step;
    static const bool registered = [] {
        RegisterEnvironmentHook([] {
            if (AfterEnvironment())
                AfterEnvironment()();
        });
        return true;
    }();
    (void)registered;
    return step;
}

// The module on a connection of its own, which a test can end from the suite's.
class ConnectionSuite : public BoundarySuite
{
protected:
    void SetUp() override
    {
        BoundarySuite::SetUp();
        host.connectionHandle = station->Handle();
        host.Dept(9041, u"门诊西药房"_s);
        testDb->Exec(u"delete from BM_BMBM00 where BMBH00 = 9041;"
                     "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,FYBZ00) values (9041,'门诊西药房','2','3')"_sql);
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 = :ZDMC00"_sql, {{u"ZDMC00"_s, u"澄岭预交金统一平台"_s}});
        testDb->Exec(u"insert into BM_TYZD00(ZDMC00,BH0000,MC0000,YXBZ00) values (:ZDMC00,'Open_MZ','Y','1')"_sql,
            {{u"ZDMC00"_s, u"澄岭预交金统一平台"_s}});
    }
    void TearDown() override
    {
        AfterEnvironment() = nullptr;
        BoundarySuite::TearDown();
    }

    std::unique_ptr<Database> station = testDb->Connect();
    TestFormClasses forms;
};

struct LostBetweenCalls
{
    const char* action;
    bool answer;
    const char* shownBefore; // the action's own message before the loss is noticed, "" for none
};

class ConnectionLostBetweenCallsTest : public ConnectionSuite, public ::testing::WithParamInterface<LostBetweenCalls>
{
};

TEST_P(ConnectionLostBetweenCallsTest, TheNextCallSaysSoOnceInTheModulesWords)
{
    const LostBetweenCalls lost = GetParam();
    ASSERT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    prompter.Reset();
    host.commands.clear();

    EndSession(*testDb, *station);
    EXPECT_EQ(host.Show(QString::fromUtf8(lost.action)), lost.answer);

    const QString before = QString::fromUtf8(lost.shownBefore).replace(u"<module>"_s, ModuleFileName);
    ASSERT_EQ(prompter.Log().size(), before.isEmpty() ? 1u : 2u) << Shown().join(u'|').toStdString();
    if (!before.isEmpty()) {
        EXPECT_EQ(prompter.Log()[0].request.text, before);
    }
    ExpectConnectionLostBox(prompter.Log().back().request);
}

INSTANTIATE_TEST_SUITE_P(Calls, ConnectionLostBetweenCallsTest,
    ::testing::Values(LostBetweenCalls {"ACT_YF_KCYJ", true, ""}, // the open page comes up, the check after it fails
        LostBetweenCalls {"XYZ", false, "<module>找不到菜单对应的功能模块"},
        LostBetweenCalls {"ACT_YF_QXPDZT", false, ""}), // its first read fails
    [](const ::testing::TestParamInfo<LostBetweenCalls>& param) { return std::string(param.param.action); });

struct SecondConnection
{
    const char* name;
    bool connectedBeforeTheFirstEnds; // otherwise the new one may take the freed one's memory
};

class HostPassesAnotherConnectionTest : public ConnectionSuite, public ::testing::WithParamInterface<SecondConnection>
{
};

TEST_P(HostPassesAnotherConnectionTest, PagesCloseAndTheModuleStartsAgainOnTheNewOne)
{
    host.Dept(7, u"住院药房"_s);
    ASSERT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    ASSERT_EQ(ModuleForms().size(), 1);
    host.commands.clear();

    std::unique_ptr<Database> second;
    if (GetParam().connectedBeforeTheFirstEnds)
        second = testDb->Connect();
    station.reset(); // the host finishes the first connection
    if (!second)
        second = testDb->Connect();
    host.Dept(9041, u"门诊西药房"_s);
    prompter.PushButton(PromptButton::No);
    EXPECT_TRUE(host.ShowOn(second->Handle(), u"ACT_YF_QXPDZT"_s));

    // The count state was read on the new connection: the question comes.
    EXPECT_EQ(Shown(), QStringList {u"您将取消本次的盘点过程,已经输入的盘点数据将会被删除.\r是否继续?"_s});
    ASSERT_NE(DLLDM, nullptr);
    EXPECT_EQ(DLLDM->DBHis->BackendPid(), second->BackendPid());
    EXPECT_EQ(DefaultDatabase(), DLLDM->DBHis);
    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_TRUE(host.commands.contains(u"CLOSEMAINFORMACTIVEPAGE@"_s + ModuleFileName + u",TfrmYF_YPKCYJ,"_s
        + QString::number(WindowHandleOf(&host.parent))))
        << host.commands.join(u'|').toStdString();
    // Environment and settings are loaded again.
    EXPECT_EQ(CurDeptNo, 9041);
    EXPECT_EQ(PharmacyDeptNo, 9041);

    host.Operate(0, 2);
}

INSTANTIATE_TEST_SUITE_P(Order, HostPassesAnotherConnectionTest,
    ::testing::Values(SecondConnection {"ConnectedFirst", true}, SecondConnection {"ConnectedAfter", false}),
    [](const ::testing::TestParamInfo<SecondConnection>& param) { return std::string(param.param.name); });

TEST_F(ConnectionSuite, TheSameConnectionAgainOrNoneKeepsThePages)
{
    ASSERT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    TBaseDLLForm* page = ModuleForms().value(0);
    Tfrm_Action_YF_QPNV* actionForm = frm_Action_YF_QPNV;

    EXPECT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    EXPECT_TRUE(host.ShowOn(nullptr, u"ACT_YF_KCYJ"_s));

    EXPECT_EQ(ModuleForms(), QList<TBaseDLLForm*> {page});
    EXPECT_EQ(frm_Action_YF_QPNV, actionForm);
    EXPECT_TRUE(Shown().isEmpty());
}

// A host that connects as a superuser gets no page: the module says why in one line, unless the workstation's
// settings allow it.
TEST_F(ConnectionSuite, ASuperuserConnectionIsRefusedUnlessTheSettingsAllowIt)
{
    const QString superuser
        = testDb->Scalar(u"select rolname from pg_roles where rolsuper and rolcanlogin order by oid limit 1"_sql);
    ASSERT_FALSE(superuser.isEmpty());
    const std::unique_ptr<Database> super = Database::Open(u"dbname="_s + testDb->Name() + u" user="_s + superuser);
    host.connectionHandle = super->Handle();

    EXPECT_FALSE(host.Show(u"ACT_YF_KCYJ"_s));
    EXPECT_TRUE(ModuleForms().isEmpty());
    EXPECT_EQ(DLLDM, nullptr) << "nothing of the module runs on that connection";
    ASSERT_EQ(Shown().size(), 1u) << Shown().join(u'|').toStdString();
    const QString said = Shown().front();
    EXPECT_TRUE(said.contains(superuser) && said.contains(u"超级用户"_s)) << said.toStdString();
    EXPECT_FALSE(said.contains(u'\n') || said.contains(u'\r')) << said.toStdString();

    prompter.Reset();
    host.Setting(u"MAIN"_s, u"AllowSuperuser"_s, u"Y"_s);
    EXPECT_TRUE(host.Show(u"ACT_YF_KCYJ"_s));
    EXPECT_EQ(ModuleForms().size(), 1);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    host.Operate(0, 2);
}

enum class CutShort { ServerStopsAfterEnvironment, ServerStoppedBeforeTheCall, SettingsTableMissing };

struct SetupCase
{
    const char* name;
    CutShort how;
    const char* message; // the box's text
    const char* statement; // in its detail
};

class SetupCutShortTest : public ConnectionSuite, public ::testing::WithParamInterface<SetupCase>
{
protected:
    void TearDown() override
    {
        testDb->Exec(u"alter table if exists BM_YPLB00_AWAY rename to BM_YPLB00"_sql);
        ConnectionSuite::TearDown();
    }
};

TEST_P(SetupCutShortTest, SaysWhatFailedAndTheNextCallSetsUpAgain)
{
    const SetupCase setup = GetParam();
    PrepayPlatformOpenMZ = u"N"_s;
    switch (setup.how) {
    case CutShort::ServerStopsAfterEnvironment:
        AfterEnvironment() = [this] { EndSession(*testDb, *station); };
        break;
    case CutShort::ServerStoppedBeforeTheCall:
        EndSession(*testDb, *station);
        break;
    case CutShort::SettingsTableMissing:
        testDb->Exec(u"alter table BM_YPLB00 rename to BM_YPLB00_AWAY"_sql);
        break;
    }

    EXPECT_FALSE(host.Show(u"ACT_YF_KCYJ"_s));

    ASSERT_EQ(prompter.Log().size(), 1u) << Shown().join(u'|').toStdString();
    const PromptRequest& shown = prompter.Log()[0].request;
    EXPECT_EQ(shown.kind, PromptKind::Error);
    EXPECT_EQ(shown.text, QString::fromUtf8(setup.message));
    EXPECT_TRUE(shown.detail.startsWith(QString::fromUtf8(setup.statement), Qt::CaseInsensitive))
        << shown.detail.toStdString();
    // As before the first call: nothing kept, no page, the host told nothing.
    EXPECT_EQ(DLLDM, nullptr);
    EXPECT_EQ(frm_Action_YF_QPNV, nullptr);
    EXPECT_EQ(FrmYF_Pub_Components, nullptr);
    EXPECT_TRUE(ModuleForms().isEmpty());
    for (const QString& command : std::as_const(host.commands))
        EXPECT_FALSE(
            command.startsWith(u"CLOSEMAINFORMACTIVEPAGEEX@"_s) || command.startsWith(u"NEWDLLCONTAINERFORM@"_s))
            << command.toStdString();
    EXPECT_EQ(PrepayPlatformOpenMZ, u"N"_s);

    // The next call, on a working connection, sets everything up and runs the action.
    AfterEnvironment() = nullptr;
    testDb->Exec(u"alter table if exists BM_YPLB00_AWAY rename to BM_YPLB00"_sql);
    prompter.Reset();
    const std::unique_ptr<Database> second = testDb->Connect();
    EXPECT_TRUE(host.ShowOn(second->Handle(), u"ACT_YF_KCYJ"_s));
    EXPECT_TRUE(Shown().isEmpty());
    ASSERT_EQ(ModuleForms().size(), 1);
    EXPECT_EQ(CurDeptKind, u"2"_s);
    EXPECT_EQ(PrepayPlatformOpenMZ, u"Y"_s);
    host.Operate(0, 2);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupCutShortTest,
    ::testing::Values(SetupCase {"ServerStopsAfterEnvironment", CutShort::ServerStopsAfterEnvironment,
                          "◆ 装载DLL的药房参数设置出错!\r\n与数据库的连接已断开", "select * from BM_YPLB00"},
        SetupCase {"ServerStoppedBeforeTheCall", CutShort::ServerStoppedBeforeTheCall,
            "◆ 装载DLL的运行环境出错!\r\n与数据库的连接已断开", "select BMXZ00 from BM_BMBM00"},
        SetupCase {"SettingsTableMissing", CutShort::SettingsTableMissing,
            "◆ 装载DLL的药房参数设置出错!\r\nrelation \"bm_yplb00\" does not exist", "select * from BM_YPLB00"}),
    [](const ::testing::TestParamInfo<SetupCase>& param) { return std::string(param.param.name); });

} // namespace
