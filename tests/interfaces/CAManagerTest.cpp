// The certificate-authority signature manager against the loopback test server: QR login with its
// window, signing, signature pictures and the logged-in users.

#include "GatewaySuite.h"
#include "uCAManager.h"
#include "uCAloginEWM.h"
#include "uHisGateway.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Runs the certificate manager against a scripted local server and checks what it returned, what
// the server received, and what reached the database, the picture files and the prompt log. A test
// picks a vendor through `Manager`, scripts the answers for each event, then calls the manager.
// Manager and login state are globals shared by the whole program, so the fixture resets them
// around each test. Rows written to the database are deleted at the end of the test that made
// them.
const QString kConfig = u"CA认证接口配置"_s;
const QString kOperatorIdNo = u"110101198001010011"_s;

// Builds an 8 by 8 black PNG in memory. The tests send it as Base64 and later compare a written
// file or a database column with a second call, so two calls have to give the same bytes.
QByteArray SmallPicture()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class CAManagerTest : public GatewaySuite
{
protected:
    // Both vendors get a base address ending in a slash, because the expected request addresses
    // are that base followed directly by a step such as 01 or 07. Client id and secret are set for
    // both vendors too, which is what lets a test show that one of them does not send the secret.
    void SetUp() override
    {
        GatewaySuite::SetUp();
        CALoginState.Reset();
        Dict(u"CA认证接口地址"_s, u"YYQ"_s, u"http://ca.local/yyq/"_s);
        Dict(u"CA认证接口地址"_s, u"YWX"_s, u"http://ca.local/ywx/"_s);
        Dict(kConfig, u"CA_clientId"_s, u"app-1"_s);
        Dict(kConfig, u"CA_clientSecret"_s, u"sec-XYZ"_s);
        StartServer();
    }
    void TearDown() override
    {
        // The global owns the manager. Setting it to null after the delete keeps the next
        // `Manager` call, which deletes it again, from freeing it twice.
        delete CAManager;
        CAManager = nullptr;
        CALoginState.Reset();
        ClearDict(kConfig);
        ClearDict(u"CA认证接口地址"_s);
        GatewaySuite::TearDown();
    }
    // The vendor code is stored first and the old manager dropped, because `TheCAManager` hands
    // back the existing object while there is one. The result still belongs to the global: a
    // second call here leaves earlier pointers dangling.
    TgtCAManager* Manager(const QString& vendor)
    {
        Dict(kConfig, u"CA_CJBM"_s, vendor);
        delete CAManager;
        CAManager = nullptr;
        return TheCAManager();
    }
    QString Picture() const { return QString::fromLatin1(SmallPicture().toBase64()); }
    // Reads one tag from the request with the given zero-based index. An index past the last
    // request yields an empty text instead of an invalid access, so the comparison in the test
    // fails with a readable message.
    QString ReceivedTag(int index, const QString& tag) const
    {
        return GetTagValue(server->Received().value(index)[u"request"_s].toString(), tag);
    }
};

// Two polls are scripted: the first says the code is not scanned, the second brings the user. The
// window has to stay open after the first and close itself with success after the second.
TEST_F(CAManagerTest, QrLoginShowsTheCountdownAndClosesOkAfterTheScan)
{
    TgtCAManager* manager = Manager(u"YYQ"_s);
    server->Script({{u"CA_Authorize"_s,
                        Answers({ServiceAnswer(u"200"_s, {{u"qrCodeImg"_s, Picture()}, {u"qrCode"_s, u"QR-77"_s}})})},
        {u"CA_tokeninfo"_s,
            Answers({ServiceAnswer(u"200"_s, {{u"resultCode"_s, u"0"_s}, {u"qrCodeStatus"_s, u"LoginQrCodeNotScan"_s}}),
                ServiceAnswer(u"200"_s,
                    {{u"resultCode"_s, 0}, {u"qrCodeStatus"_s, u"LoginQrCodeBeenScan"_s},
                        {u"userIdCardNum"_s, kOperatorIdNo}, {u"userName"_s, u"张药师"_s}})})}});
    QString countdown;
    bool pictureShown = false;
    // `ShowQrLoginWindow` blocks until the window closes, so its content can only be read from a
    // timer that fires inside its event loop. If no such window is active then, both variables
    // keep their starting values and the checks below fail.
    QTimer::singleShot(1500, [&] {
        if (auto* window = qobject_cast<TfrmCAloginEWM*>(QApplication::activeModalWidget())) {
            countdown = window->lbl_time->text();
            pictureShown = !window->img1->pixmap().isNull();
        }
    });
    EXPECT_TRUE(manager->ShowQrLoginWindow());
    EXPECT_EQ(countdown, u"登录二维码有效时间还剩:599 秒"_s);
    EXPECT_TRUE(pictureShown);
    EXPECT_TRUE(CAQrLoggedIn);
    EXPECT_EQ(CAQrUserIdCardNo, kOperatorIdNo);
    EXPECT_EQ(CAQrUserName, u"张药师"_s);
    EXPECT_EQ(server->ReceivedEvents(), (QStringList {u"CA_Authorize"_s, u"CA_tokeninfo"_s, u"CA_tokeninfo"_s}));
    // Compares the complete request, so the order of the tags is fixed as well as their values.
    // The operator and department come from the workstation the suite set up.
    EXPECT_EQ(server->Received()[0][u"request"_s].toString(),
        u"<URL000>http://ca.local/yyq/01</URL000><DATA00>{\"sys\":\"his\"}</DATA00><SECRET>sec-XYZ</SECRET>"
        "<APPID0>app-1</APPID0><eventid>CA_Authorize</eventid><UserId>1001</UserId><DeptId>401</DeptId>"_s);
    // The code from the authorisation answer must come back in the poll, otherwise the service
    // could not tell which login is asked about.
    EXPECT_EQ(ReceivedTag(1, u"DATA00"_s), u"{\"qrCode\":\"QR-77\"}"_s);
    // The size is that of the decoded PNG. Writing the Base64 text itself would give a file about
    // a third larger.
    EXPECT_EQ(QFile(HostFile(u"CAQM.jpg"_s)).size(), SmallPicture().size());
    EXPECT_TRUE(Shown().isEmpty());
}

// The answer limits the code to a `time` of 2, so the window ends by itself without a scan. It
// ends before any poll is sent: the event list holds the authorisation alone, although an answer
// for `CA_tokeninfo` is scripted.
TEST_F(CAManagerTest, QrLoginWindowCancelsWhenNobodyScans)
{
    TgtCAManager* manager = Manager(u"YWX"_s);
    server->Script({{u"CA_Authorize"_s,
                        Answers({ServiceAnswer(
                            u"200"_s, {{u"imgBase64"_s, Picture()}, {u"requestId"_s, u"R-1"_s}, {u"time"_s, 2}})})},
        {u"CA_tokeninfo"_s, Answers({u"<status>500</status>"_s})}});
    EXPECT_FALSE(manager->ShowQrLoginWindow());
    EXPECT_FALSE(CAQrLoggedIn);
    EXPECT_EQ(manager->RequestId, u"R-1"_s);
    EXPECT_EQ(server->ReceivedEvents(), QStringList {u"CA_Authorize"_s});
    EXPECT_EQ(ReceivedTag(0, u"URL000"_s), u"http://ca.local/ywx/01"_s);
    // The secret is configured for this vendor as well, yet its requests must not carry the tag.
    EXPECT_FALSE(server->Received()[0][u"request"_s].toString().contains(u"SECRET"_s));
}

// The prompt shows a fixed text, and the raw answer of the service goes into its detail. The
// assertion on `Shown` stops the test before the first log entry is read if nothing was shown.
TEST_F(CAManagerTest, RefusedLoginRequestIsShownWithTheServicesAnswer)
{
    TgtCAManager* manager = Manager(u"YYQ"_s);
    server->Script({{u"CA_Authorize"_s, Answers({u"<status>401</status><msg>应用未授权</msg>"_s})}});
    EXPECT_FALSE(manager->ShowQrLoginWindow());
    ASSERT_EQ(Shown(), QStringList {u"CA认证请求失败!"_s});
    EXPECT_TRUE(prompter.Log()[0].request.detail.startsWith(u"通用接口平台接口返回信息:<status>401</status>"_s));
}

// The script holds two answers for the same event, used in order: the first call is signed, the
// second refused. Each call must leave its own row.
TEST_F(CAManagerTest, SignatureOfYYQIsRecordedAlsoWhenRefused)
{
    TgtCAManager* manager = Manager(u"YYQ"_s);
    // Stands in for a QR login: the signing body takes the identity number from this global.
    CAQrUserIdCardNo = kOperatorIdNo;
    server->Script({{u"CA_DATAQM"_s,
        Answers(
            {ServiceAnswer(u"200"_s, {{u"signValue"_s, u"SV-1"_s}}), u"<status>500</status><msg>证书过期</msg>"_s})}});
    EXPECT_EQ(manager->SignData(u"0000000001"_s, u"1"_s), 1);
    const QString data = ReceivedTag(0, u"DATA00"_s);
    // `inData` is the prescription number in Base64: 0000000001 becomes MDAwMDAwMDAwMQ==. The
    // content of `extInfo` is left out of the comparison by checking the start and the end
    // separately.
    EXPECT_TRUE(
        data.startsWith(u"{\"idCardNo\":\"110101198001010011\",\"inData\":\"MDAwMDAwMDAwMQ==\",\"extInfo\":\""_s));
    EXPECT_TRUE(data.endsWith(u"\",\"type\":\"1\"}"_s));
    EXPECT_EQ(ReceivedTag(0, u"SECRET"_s), u"sec-XYZ"_s);
    // Committed: another workstation sees it.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM'"_sql), u"1"_s);
    // `PIC640` keeps the body exactly as it was sent, while `SIGN64` keeps the answer, including
    // the text of a refusal.
    EXPECT_EQ(testDb->Scalar(u"select PIC640 from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM'"_sql), data);
    EXPECT_TRUE(testDb->Scalar(u"select SIGN64 from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM'"_sql).contains(u"SV-1"_s));
    EXPECT_EQ(testDb->Scalar(u"select SCCZY0 from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM'"_sql), u"1001"_s);
    EXPECT_TRUE(Shown().isEmpty());

    EXPECT_EQ(manager->SignData(u"0000000001"_s, u"1"_s), 0);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM'"_sql), u"2"_s);
    // The highest `SID000` picks the row of the second call, as two rows now share the scene.
    EXPECT_TRUE(testDb
                    ->Scalar(u"select SIGN64 from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM' "
                             "and SID000 = (select max(SID000) from JK_WZTJK0)"_sql)
                    .contains(u"证书过期"_s));
    ASSERT_EQ(Shown(), QStringList {u"CA签名认证请求失败!"_s});
    EXPECT_EQ(
        prompter.Log()[0].request.detail, u"通用接口平台接口返回信息:<status>500</status><msg>证书过期</msg>\r\n"_s);
    // The rows are committed, so a rollback on the module's connection would not remove them.
    testDb->Exec(u"delete from JK_WZTJK0"_sql);
}

// A vendor code the manager does not know ends in 0 with no request and no prompt, so the return
// value is the one sign a caller gets.
TEST_F(CAManagerTest, UnknownVendorSignsNothing)
{
    TgtCAManager* manager = Manager(u"ABC"_s);
    EXPECT_EQ(manager->SignPrescription(u"0000000001"_s, u"1"_s), 0);
    EXPECT_TRUE(server->Received().isEmpty());
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(CAManagerTest, SecondScanOfTheSameUserIsRecognised)
{
    TgtCAManager* manager = Manager(u"YWX"_s);
    // No login window ran in this test, so the request id it would have stored is set by hand. It
    // must reappear at the end of the poll address.
    manager->RequestId = u"R-9"_s;
    server->Script({{u"CA_tokeninfo"_s,
        Answers({ServiceAnswer(
            u"200"_s, {{u"uniqueid"_s, u"U-1"_s}, {u"userName"_s, u"李调剂"_s}, {u"userIdcardNum"_s, u"X1"_s}})})}});
    EXPECT_TRUE(manager->PollLoginToken());
    EXPECT_TRUE(manager->PollLoginToken());
    // Both polls return the same `uniqueid`, so the second must find the existing entry instead of
    // adding another. `CurrentUser` is an index into this list.
    ASSERT_EQ(CAUserList.size(), 1);
    EXPECT_EQ(manager->CurrentUser, 0);
    // Neither value is in the answer: the scanned person has to be matched to a staff record to
    // obtain them.
    EXPECT_EQ(CAUserList[0].StaffNo, u"1002"_s);
    EXPECT_EQ(CAUserList[0].StaffCardNo, u"YF02"_s);
    EXPECT_EQ(ReceivedTag(0, u"URL000"_s), u"http://ca.local/ywx/02&requestId=R-9"_s);
}

// The path is passed without an extension and the file appears with .jpg added. Three outcomes are
// told apart: the library reports 0, the library reports 1, and the library cannot be loaded.
TEST_F(CAManagerTest, SignaturePictureThatWasNotWrittenIsReported)
{
    TgtCAManager* manager = Manager(u"YWX"_s);
    const QString path = HostFile(u"1001"_s);
    Scenario(u"HIS_CAIMG"_s, {{u"result"_s, 0}});
    EXPECT_FALSE(manager->SaveSignatureImage(Picture(), path));
    EXPECT_EQ(Shown(), QStringList {u"调用文件HIS_CAIMG.dll出错:未生成签名图片"_s});

    prompter.Reset();
    Scenario(u"HIS_CAIMG"_s, {{u"result"_s, 1}});
    EXPECT_TRUE(manager->SaveSignatureImage(Picture(), path));
    EXPECT_TRUE(QFile::exists(path + u".jpg"_s));

    Setting(u"DLLMAP"_s, u"HIS_CAIMG.dll"_s, u"libNoImg.so"_s);
    LoadSettings();
    EXPECT_FALSE(manager->SaveSignatureImage(Picture(), path));
    EXPECT_EQ(Shown(), QStringList {u"缺少文件HIS_CAIMG.dll,请与系统管理员联系."_s});
}

TEST_F(CAManagerTest, SignPictureOfYYQIsSavedAndBoundToTheOperator)
{
    TgtCAManager* manager = Manager(u"YYQ"_s);
    CAQrUserIdCardNo = kOperatorIdNo;
    server->Script({{u"CA_SignPicture"_s,
        Answers({ServiceAnswer(u"200"_s, {{u"picData"_s, Picture()}}),
            ServiceAnswer(u"200"_s, {{u"picData"_s, QString()}})})}});
    EXPECT_TRUE(manager->GetSignPicture());
    EXPECT_EQ(ReceivedTag(0, u"DATA00"_s), u"{\"idCardNo\":\"110101198001010011\"}"_s);
    QFile picture(HostFile(u"1001.jpg"_s));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), SmallPicture());
    // PostgreSQL breaks long Base64 output into lines, so the line feeds are removed before
    // comparing with Qt's unbroken text.
    EXPECT_EQ(testDb->Scalar(u"select YGXM00 || '/' || encode(DZQM00, 'base64') from BM_SZZSXX where YGBH00 = 1001"_sql)
                  .remove(u'\n'),
        u"张药师/"_s + Picture());

    // An empty picture is not bound over the one on record.
    EXPECT_FALSE(manager->GetSignPicture());
    EXPECT_EQ(Shown(), QStringList {u"转JPG图像出错:图片数据为空"_s});
    EXPECT_EQ(testDb->Scalar(u"select count(*) from BM_SZZSXX where DZQM00 is not null"_sql), u"1"_s);
    testDb->Exec(u"delete from BM_SZZSXX"_sql);
}

// Walks one prescription through the conditions for signing: staff member 1001 must be bound in
// `BM_SZZSXX`, then have scanned, and only then does the call return 1. Each missing condition
// gives 0 and its own prompt.
TEST_F(CAManagerTest, DispenserSignsWithHisScannedCertificate)
{
    TgtCAManager* manager = Manager(u"YWX"_s);
    testDb->Exec(u"update YF_MZCF00 set FYR000 = 1001, PFR000 = 1002 where CFLSH0 = '0000000001'"_sql);
    server->Script({{u"CA_HASHJS"_s, Answers({ServiceAnswer(u"200"_s, {{u"hashValue"_s, u"H-1"_s}})})},
        {u"CA_GetResult"_s, Answers({ServiceAnswer(u"200"_s, {{u"grantStep"_s, 2}})})},
        {u"CA_DATAQM"_s, Answers({ServiceAnswer(u"200"_s, {{u"signed"_s, u"S-1"_s}})})}});

    // Not bound, then bound but not scanned.
    EXPECT_EQ(manager->SignPrescription(u"0000000001"_s, u"1"_s), 0);
    EXPECT_EQ(Shown(), QStringList {u"请配药人:张药师\n先在\"数字证书绑定(软网关)\"进行账户绑定后,再进行扫码登录！"_s});
    testDb->Exec(u"insert into BM_SZZSXX (YGBH00, YGXM00, OPENID) values (1001, '张药师', 'U-1')"_sql);
    prompter.Reset();
    EXPECT_EQ(manager->SignPrescription(u"0000000001"_s, u"1"_s), 0);
    EXPECT_EQ(Shown(), QStringList {u"请员工:张药师\n先进行【CA扫码】后,再进行CA签名数据的推送！"_s});

    prompter.Reset();
    CaUserInfo user;
    user.OpenId = u"U-1"_s;
    user.StaffNo = u"1001"_s;
    // Takes the place of a scan. `OpenId` equals the `OPENID` of the binding inserted above, which
    // links the scanned user to the staff member.
    CAUserList << user;
    EXPECT_EQ(manager->SignPrescription(u"0000000001"_s, u"1"_s), 1);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(CAUserList[0].GrantStep, 2);
    // Skips the two requests that precede this sequence. With three more the list has five
    // entries, which is why the signing request is read at index 4 below.
    EXPECT_EQ(server->ReceivedEvents().mid(2), (QStringList {u"CA_HASHJS"_s, u"CA_GetResult"_s, u"CA_DATAQM"_s}));
    const QString sid
        = testDb->Scalar(u"select SID000 from JK_WZTJK0 where QRCID0 = '0000000001' and SCCZY0 = 1001"_sql);
    ASSERT_FALSE(sid.isEmpty());
    const QString data = testDb->Scalar(u"select PIC640 from JK_WZTJK0 where SID000 = :S"_sql, {{u"S"_s, sid}});
    // The signed text joins the row's own number and the hash, for example 57|H-1 for row 57. The
    // number must therefore be known before the body can be built and sent.
    EXPECT_EQ(QJsonDocument::fromJson(data.toUtf8()).object().value(u"extra"_s).toString(), sid + u"|H-1"_s);
    EXPECT_EQ(ReceivedTag(4, u"DATA00"_s), data);
    EXPECT_TRUE(
        testDb->Scalar(u"select SIGN64 from JK_WZTJK0 where SID000 = :S"_sql, {{u"S"_s, sid}}).contains(u"S-1"_s));
    testDb->Exec(u"delete from JK_WZTJK0; delete from BM_SZZSXX; "
                 "update YF_MZCF00 set FYR000 = null, PFR000 = null where CFLSH0 = '0000000001'"_sql);
}

// The body is parsed before it is checked, so the order of its members does not matter here.
// `grantStep` arrives as the number 2 and is kept as text.
TEST_F(CAManagerTest, GrantAndQuitRequestsCarryTheOperatorsBody)
{
    TgtCAManager* manager = Manager(u"YWX"_s);
    server->Script({{u"CA_GetResult"_s, Answers({ServiceAnswer(u"200"_s, {{u"grantStep"_s, 2}})})},
        {u"CA_SignQuit"_s, Answers({u"<status>500</status><msg>未授权</msg>"_s})},
        {u"CA_HASHJS"_s, Answers({u"<status>500</status>"_s})}});
    EXPECT_TRUE(manager->GetGrantResult());
    EXPECT_EQ(CAGrantStep, u"2"_s);
    const QJsonObject body = QJsonDocument::fromJson(ReceivedTag(0, u"DATA00"_s).toUtf8()).object();
    EXPECT_EQ(body.value(u"userId"_s).toString(), u"1001"_s);
    EXPECT_EQ(body.value(u"vendor"_s).toString(), u"YWX"_s);
    EXPECT_EQ(ReceivedTag(0, u"URL000"_s), u"http://ca.local/ywx/07"_s);

    EXPECT_FALSE(manager->QuitAutoSign());
    EXPECT_FALSE(manager->HashSignData(u"0000000001"_s, u"1"_s));
    EXPECT_EQ(Shown(), (QStringList {u"CA退出自动签名授权请求失败!"_s, u"CA认证请求失败!"_s}));
    // The hash step failed: nothing is signed.
    EXPECT_EQ(manager->SignData(u"0000000001"_s, u"1"_s), 0);
    // The second `CA_HASHJS` comes from `SignData`. No `CA_DATAQM` follows it, which shows that
    // signing stopped at the failed hash.
    EXPECT_EQ(
        server->ReceivedEvents(), (QStringList {u"CA_GetResult"_s, u"CA_SignQuit"_s, u"CA_HASHJS"_s, u"CA_HASHJS"_s}));
}

TEST_F(CAManagerTest, OneManagerForTheModule)
{
    delete CAManager;
    // The global starts with an object that `TheCAManager` did not make. After the first call the
    // global and the returned pointer must agree, and a second call must not create another
    // manager.
    CAManager = NewNeighbourService(u"TgtCAManager"_s, QString());
    TgtCAManager* first = TheCAManager();
    EXPECT_EQ(TheCAManager(), first);
    EXPECT_EQ(CAManager, first);
    EXPECT_NE(HisGatewayClient, nullptr);
}

} // namespace
