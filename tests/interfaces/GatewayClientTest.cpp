// The general service library client: the envelope, the answer's status, the library's failures, the
// log, and the shared pharmacy's dispenser push through the loopback test server.

#include "GatewaySuite.h"
#include "uHisGateway.h"

using namespace Qt::StringLiterals;

namespace {

class GatewayClientTest : public GatewaySuite
{
protected:
    // The stand-in answers the scene from its scenario, without a server.
    void Answer(const QString& scene, const QString& answer, int result = 0)
    {
        // The answer is filed under the scene code, so a test has to give the client the same code
        // through SetSceneCode before it calls.
        Scenario(u"HisGateway"_s,
            {{u"scenes"_s, QJsonObject {{scene, QJsonObject {{u"answer"_s, answer}, {u"result"_s, result}}}}}});
    }
};

// The client is built without SetSceneCode. The message must appear although showError is false,
// and the empty call list proves that the request stopped before the library.
TEST_F(GatewayClientTest, NoSceneIsToldEvenWhenErrorsAreNotShownAndLoadsNothing)
{
    TBaseHisGatewayInteface client(u"0"_s, u"T\\"_s);
    EXPECT_FALSE(client.CallService(u"<A>1</A>"_s, false));
    EXPECT_EQ(Shown(), QStringList {u"未定义场景代码"_s});
    EXPECT_TRUE(Calls(u"HisGateway"_s).isEmpty());
}

TEST_F(GatewayClientTest, EnvelopeAddsSceneOperatorAndDepartmentAfterTheCallersTags)
{
    Answer(u"S1"_s, u"<status>200</status><msg>null</msg><x>7</x>"_s);
    TBaseHisGatewayInteface client(u"0"_s, u"T\\"_s);
    client.SetSceneCode(u"S1"_s);
    // The first pass has blanks inside a tag, which must arrive untouched; the second has no
    // caller tags, so the request consists of the three added ones alone.
    for (const QString& tags : {u"<A>1</A><B> b </B>"_s, QString()}) {
        ASSERT_TRUE(client.CallService(tags, true));
        // Calls gathers the requests of both passes, so the last entry belongs to this one. 1001
        // and 401 are the operator and department numbers set by GatewaySuite::SetUp.
        EXPECT_EQ(Calls(u"HisGateway"_s).constLast()[u"request"_s].toString(),
            tags + u"<eventid>S1</eventid><UserId>1001</UserId><DeptId>401</DeptId>"_s);
        EXPECT_EQ(client.Status, u"200"_s);
        // The answer carries the word null as its message, and the client must turn that into an
        // empty text.
        EXPECT_EQ(client.Msg, u""_s);
        EXPECT_EQ(GetTagValue(client.AnswerBufferText(), u"x"_s), u"7"_s);
    }
    EXPECT_EQ(Calls(u"HisGateway"_s).constLast()[u"size"_s].toInt(), 40960);
    EXPECT_TRUE(Shown().isEmpty());
}

// Two kinds of failure have different texts. A result of 0 with a status other than 200 shows the
// answer's msg tag, while a result of -2 shows the whole answer, which has no tags then. An answer
// without a status counts as a failure too, and showError false silences both kinds.
TEST_F(GatewayClientTest, AnswersThatAreNotSuccess)
{
    struct Case
    {
        QString answer;
        int result;
        bool showError;
        QStringList shown;
    };
    const Case cases[] = {
        {u"<status>500</status><msg>没有权限</msg>"_s, 0, true, {u"接口dll返回错误，错误信息：没有权限"_s}},
        {u"<status>500</status><msg>没有权限</msg>"_s, 0, false, {}},
        {u"<msg>无状态</msg>"_s, 0, false, {}},
        {u"服务不可用"_s, -2, true, {u"通用接口返回错误，错误信息：服务不可用"_s}},
        {u"服务不可用"_s, -2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        prompter.Reset();
        Answer(u"S2"_s, c.answer, c.result);
        TBaseHisGatewayInteface client(u"0"_s, u"T\\"_s);
        client.SetSceneCode(u"S2"_s);
        EXPECT_FALSE(client.CallService(QString(), c.showError));
        EXPECT_EQ(Shown(), c.shown);
        // The library's own result is kept as it came: it stays 0 when only the status reports the
        // failure.
        EXPECT_EQ(client.ResultCode, c.result);
        // The answer stays readable after a failure.
        EXPECT_TRUE(client.AnswerText.contains(c.result < 0 ? c.answer : GetTagValue(c.answer, u"msg"_s)));
    }
}

TEST_F(GatewayClientTest, LibraryMissingOrNotLoadable)
{
    // The file exists under a library's name but cannot be loaded, which separates the second case
    // from the first, where no file is there at all.
    QFile junk(HostFile(u"libJunkGateway.so"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const std::pair<QString, QString> cases[] = {
        {u"libNoGateway.so"_s, u"未找到HisGateway.dll，请拷贝该文件到应用程序目录下!"_s},
        {u"libJunkGateway.so"_s, u"不能加载HisGateway.dll!"_s},
    };
    // The expected texts name HisGateway.dll in both cases, so the mapped file name does not reach
    // the operator. The same text is kept in ErrorText and shown behind the general prefix.
    for (const auto& [mapped, text] : cases) {
        prompter.Reset();
        Setting(u"DLLMAP"_s, u"HisGateway.dll"_s, mapped);
        LoadSettings();
        TBaseHisGatewayInteface client(u"0"_s, u"T\\"_s);
        client.SetSceneCode(u"S3"_s);
        EXPECT_FALSE(client.CallService(QString(), true));
        EXPECT_EQ(client.ErrorText, text);
        EXPECT_EQ(Shown(), QStringList {u"通用接口返回错误，错误信息："_s + text});
    }
}

TEST_F(GatewayClientTest, AnswerIsCutAtTheBufferAndEndsThere)
{
    // The status tag takes 20 characters, so the answer has 50020 and must be cut to the 40960 of
    // the buffer. The status stands in front of the cut, which is why the call still succeeds.
    Answer(u"S4"_s, u"<status>200</status>"_s + QString(50000, u'x'));
    TBaseHisGatewayInteface client(u"0"_s, u"T\\"_s);
    client.SetSceneCode(u"S4"_s);
    EXPECT_TRUE(client.CallService(QString(), false));
    EXPECT_EQ(client.AnswerBufferText().size(), 40960);
    EXPECT_EQ(client.Answers.size(), 1);
}

TEST_F(GatewayClientTest, LogHasRequestAndAnswerWithSecretsMasked)
{
    Answer(u"S5"_s, u"<status>200</status><msg>ok</msg><userToken>tok-9</userToken>"_s);
    // The second constructor argument becomes the folder below Log: "Loud\" leads to Log/Loud,
    // checked at the end. This first client leaves logging off and has to run before the other one
    // writes, or the empty log would prove nothing.
    TBaseHisGatewayInteface quiet(u"0"_s, u"Quiet\\"_s);
    quiet.SetSceneCode(u"S5"_s);
    EXPECT_TRUE(quiet.CallService(u"<SECRET>s3cr3t</SECRET>"_s, false));
    EXPECT_TRUE(Logged().isEmpty());

    TBaseHisGatewayInteface client(u"0"_s, u"Loud\\"_s);
    client.SetSceneCode(u"S5"_s);
    client.SetLogEnabled(true);
    // Secrets sit in three places: a tag of the request, a JSON member inside the DATA00 tag, and
    // the userToken tag of the answer. Each has its own value, so a failure tells which one got
    // through.
    EXPECT_TRUE(client.CallService(u"<URL000>u</URL000><DATA00>{\"clientSecret\":\"cs-1\"}</DATA00>"
                                   "<SECRET>s3cr3t</SECRET>"_s,
        false));
    const QString log = Logged();
    EXPECT_TRUE(log.contains(u"Input：<URL000>u</URL000>"_s));
    EXPECT_TRUE(log.contains(u"Output：<status>200</status>"_s));
    EXPECT_TRUE(log.contains(u"接口dll返回应答信息:"_s));
    for (const QString& secret : {u"s3cr3t"_s, u"cs-1"_s, u"tok-9"_s})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
    EXPECT_TRUE(QDir(folder.filePath(u"Log/Loud"_s)).exists());
}

// The JSON case has an escaped quote inside the secret, so masking must run on to the real closing
// quote and leave nothing of the value behind. Tag names match in lower case as well, and
// neighbours such as APPID0 and clientId keep their values.
TEST(GatewayLogMasking, SecretTagsAndMembersAreMasked)
{
    const std::pair<QString, QString> cases[] = {
        {u"<SECRET>abc</SECRET><APPID0>id</APPID0>"_s, u"<SECRET>***</SECRET><APPID0>id</APPID0>"_s},
        {u"<userPin>MTIz</userPin><userToken>t</userToken>"_s, u"<userPin>***</userPin><userToken>***</userToken>"_s},
        {u"{\"clientId\":\"a\",\"clientSecret\":\"b\\\"c\"}"_s, u"{\"clientId\":\"a\",\"clientSecret\":\"***\"}"_s},
        {u"<secret>x</secret>"_s, u"<secret>***</secret>"_s},
        {u"<CFLSH0>1</CFLSH0>"_s, u"<CFLSH0>1</CFLSH0>"_s},
    };
    for (const auto& [text, masked] : cases)
        EXPECT_EQ(MaskSecretsForLog(text), masked);
}

class SharedPharmacyPushTest : public GatewaySuite
{
protected:
    static void SetUpTestSuite()
    {
        // The base class goes first because the inserts need its database. The first row links
        // prescription GX0001 to BASE-77 and H350, the second gives the service address; all three
        // values come back in the request.
        GatewaySuite::SetUpTestSuite();
        testDb->Exec(u"insert into YF_GXMZCF (CFLSH0, BASEPSCRIPTID, DrHospitalCode) values "
                     "('GX0001', 'BASE-77', 'H350')"_sql);
        testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values "
                     "('共享药房参数设置', 'service_address', 'http://share.example/api', '1')"_sql);
    }
    void SetUp() override
    {
        GatewaySuite::SetUp();
        // Comes after the base set-up, since it writes a scenario. The server process outlives the
        // test, but its script and record are cleared here, so Received starts empty.
        StartServer();
    }
    // The data travels as JSON text inside the payload's own JSON. One answer is enough for
    // several pushes, because the last one repeats.
    void Reply(const QJsonObject& data)
    {
        server->Script({{u"SAVESJFYR"_s, Answers({ServiceAnswer(u"200"_s, data)})}});
    }
};

TEST_F(SharedPharmacyPushTest, ServerReceivesThePlatformsPrescriptionAndTheDispenser)
{
    Reply({{u"code"_s, u"1"_s}});
    EXPECT_TRUE(PushSharedPharmacyDispenser(u"GX0001"_s));
    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][u"eventid"_s].toString(), u"SAVESJFYR"_s);
    // The caller gives GX0001, but the request must carry the number and hospital code from its
    // shared row. The dispenser is the current operator's name from the fixture, and the client
    // adds its three tags at the end.
    EXPECT_EQ(received[0][u"request"_s].toString(),
        u"<CFLSH0>BASE-77</CFLSH0><YYID00>H350</YYID00><SJFYR>张药师</SJFYR>"
        "<URL000>http://share.example/api</URL000><eventid>SAVESJFYR</eventid><UserId>1001</UserId>"
        "<DeptId>401</DeptId>"_s);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(SharedPharmacyPushTest, AnythingButCodeOneIsFalseAndShowsNothing)
{
    // The expectation follows the data: the string "0" and a missing code both give toInt() 0 and
    // so false, while the number 1 gives true. Together with the test above, code 1 is accepted
    // both as a string and as a number.
    for (const QJsonObject& data : {QJsonObject {{u"code"_s, u"0"_s}}, QJsonObject {}, QJsonObject {{u"code"_s, 1}}}) {
        Reply(data);
        EXPECT_EQ(PushSharedPharmacyDispenser(u"GX0001"_s), data.value(u"code"_s).toInt() == 1);
    }
    // Status 200 is not enough when the payload cannot be parsed, and below, a status of 500 fails
    // without any payload. Neither may show a message.
    server->Script({{u"SAVESJFYR"_s, Answers({u"<status>200</status><payload>not json</payload>"_s})}});
    EXPECT_FALSE(PushSharedPharmacyDispenser(u"GX0001"_s));
    server->Script({{u"SAVESJFYR"_s, Answers({u"<status>500</status>"_s})}});
    EXPECT_FALSE(PushSharedPharmacyDispenser(u"GX0001"_s));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(SharedPharmacyPushTest, PrescriptionWithoutSharedRowStillCallsWithEmptyTags)
{
    Reply({{u"code"_s, u"1"_s}});
    // Pasted into a query as it stands, this number would match the row of GX0001. The empty tags
    // show that it is compared as one plain value and finds nothing, and the push still goes out.
    EXPECT_TRUE(PushSharedPharmacyDispenser(u"NOSUCH' or '1'='1"_s));
    ASSERT_EQ(server->Received().size(), 1);
    EXPECT_TRUE(server->Received()[0][u"request"_s].toString().startsWith(u"<CFLSH0></CFLSH0><YYID00></YYID00>"_s));
}

} // namespace
