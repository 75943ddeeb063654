// The doctor certificate login and signing through the common interface library.

#include "GatewaySuite.h"
#include "uCAlogin.h"
#include "uWZTJK.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class DoctorCATest : public GatewaySuite
{
protected:
    void SetUp() override
    {
        GatewaySuite::SetUp();
        DoctorCAState.Reset();
        // The base setup must run first, since it prepares the folder the scenario file is written
        // to.
        Scenario(u"HISBridge"_s, {{u"seal"_s, QString::fromLatin1(QByteArray("seal-bytes").toBase64())}});
        // An empty table gives 0, so the later comparison with a greater number still finds every
        // new row.
        lastSidBefore = testDb->Scalar(u"select coalesce(max(SID000), 0) from JK_WZTJK0"_sql);
    }
    void TearDown() override
    {
        DoctorCAState.Reset();
        // Drops whatever the module's session left uncommitted before the base class takes the
        // connection down.
        connection->Execute(u"ROLLBACK"_sql);
        GatewaySuite::TearDown();
    }
    // Scenes of the rows the library wrote in the module's session in this test, in order.
    QStringList Scenes()
    {
        QStringList scenes;
        // Reads on the module's own connection, which also sees rows that are not committed yet.
        // `CommittedScenes` asks the same through the test's separate connection.
        Query query(u"select SCCJ00 from JK_WZTJK0 where SID000 > :SID order by SID000"_sql, connection);
        query.ParamByName(u"SID"_s).SetAsString(lastSidBefore);
        query.Open();
        for (; !query.Eof(); query.Next())
            scenes << query.Fields(0).AsString();
        return scenes;
    }
    // The same as another workstation sees them: only what was committed.
    QString CommittedScenes() const
    {
        return testDb->Scalar(u"select coalesce(string_agg(SCCJ00, ',' order by SID000), '') from JK_WZTJK0 "
                              "where SID000 > :SID"_sql,
            {{u"SID"_s, lastSidBefore}});
    }
    QString lastSidBefore;
    // The sid the library answered for a scene in this test.
    QString SidOf(const QString& scene) const
    {
        // Takes the latest row if a scene was written more than once. It reads through the test's
        // connection, so the row must be committed to be found.
        return testDb->Scalar(u"select max(SID000) from JK_WZTJK0 where SID000 > :SID and SCCJ00 = :SCENE"_sql,
            {{u"SID"_s, lastSidBefore}, {u"SCENE"_s, scene}});
    }
    QStringList BridgeRequests(const QString& scene)
    {
        QStringList requests;
        for (const QJsonObject& call : Calls(u"HISBridge"_s))
            if (call[u"scene"_s].toString() == scene)
                requests << call[u"request"_s].toString();
        return requests;
    }
};

// After the refused PIN comes scene 0006, which asks for the tries left, in place of scene 0007,
// which a successful login sends.
TEST_F(DoctorCATest, WrongPinLeavesTheLoginOffAndTellsTheTriesLeft)
{
    EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"000000"_s), 0);
    EXPECT_EQ(
        Scenes(), (QStringList {u"YF00_DR00_0001"_s, u"YF00_DR00_0002"_s, u"YF00_DR00_0003"_s, u"YF00_DR00_0006"_s}));
    EXPECT_EQ(Shown(), QStringList {u"CA认证失败，还有2次重试机会！"_s});
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
    EXPECT_TRUE(DoctorCAToken.isEmpty());
    const QString pinRequest = BridgeRequests(u"YF00_DR00_0003"_s).value(0);
    // The PIN travels in Base64: 000000 becomes MDAwMDAw. The comparison stops at the `SID` tag
    // because its number differs from run to run; it is checked on its own below.
    EXPECT_TRUE(
        pinRequest.startsWith(u"<systemCode>2</systemCode><systemNameVer></systemNameVer><DeptCode>401</DeptCode>"
                              "<MZZYBZ>0</MZZYBZ><DataID>CERT-YF01</DataID><DataTable>BM_YGBH00</DataTable>"
                              "<SceneCode>YF00_DR00_0003</SceneCode><HISVer>5</HISVer><Other></Other>"
                              "<OperaterCode>1001</OperaterCode><loginUsage>0</loginUsage>"
                              "<userLoginType>1</userLoginType><userPin>MDAwMDAw</userPin><SID>"_s));
    // Each step names the record of the step before it: the PIN the account's check, the tries left the PIN.
    EXPECT_TRUE(pinRequest.endsWith(u"<SID>"_s + SidOf(u"YF00_DR00_0002"_s) + u"</SID>"_s)) << pinRequest.toStdString();
    const QString triesRequest = BridgeRequests(u"YF00_DR00_0006"_s).value(0);
    EXPECT_TRUE(triesRequest.endsWith(u"<SID>"_s + SidOf(u"YF00_DR00_0003"_s) + u"</SID>"_s))
        << triesRequest.toStdString();
}

TEST_F(DoctorCATest, RightPinLogsInWithTheSeal)
{
    EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 1);
    EXPECT_EQ(Shown(), QStringList {u"医师CA认证成功！"_s});
    EXPECT_EQ(DoctorCALoggedIn, u"1"_s);
    EXPECT_EQ(DoctorCAToken, u"TOKEN-1"_s);
    // The stored path has backslashes and no extension, while the file on disk ends in .jpg.
    EXPECT_EQ(DoctorCASealPath, u"\\CA\\YF01"_s);
    QFile seal(HostFile(u"CA/YF01.jpg"_s));
    ASSERT_TRUE(seal.open(QIODevice::ReadOnly));
    EXPECT_EQ(seal.readAll(), QByteArray("seal-bytes"));
    EXPECT_TRUE(BridgeRequests(u"YF00_DR00_0007"_s).value(0).contains(u"<userToken>TOKEN-1</userToken>"_s));
    EXPECT_TRUE(Logged().contains(u"CA/YF01"_s));

    // Each dispensing is signed with the login's token; a signature that comes back empty logs off.
    SignWithDoctorCA(u"CF0001"_s);
    EXPECT_EQ(DoctorCALoggedIn, u"1"_s);
    EXPECT_TRUE(BridgeRequests(u"YF00_DR00_0008"_s).value(0).endsWith(u"<userToken>TOKEN-1</userToken>"_s));
    // Writing a scenario replaces the whole file, so the seal set in `SetUp` is gone from here on.
    // Signing does not need it.
    Scenario(u"HISBridge"_s, {{u"sign"_s, u"NULL"_s}});
    SignWithDoctorCA(u"CF0002"_s);
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
    // The login's success message is still first in the list, so the last entry is the one to
    // check.
    EXPECT_EQ(Shown().constLast(), u"签名失败！"_s);
}

// Each case stops the chain at a different point before scene 0003: no certificate id, an id of
// -1, a missing authorisation, and a failing second scene.
TEST_F(DoctorCATest, EveryRefusalBeforeThePinLeavesTheLoginOff)
{
    struct Case
    {
        QJsonObject scenario;
        QString shown;
    };
    const Case cases[] = {
        {{{u"certId"_s, QString()}}, u"未收到CA服务a,请重试操作"_s},
        {{{u"certId"_s, u"-1"_s}, {u"message"_s, u"无此账户"_s}}, u"查询CA账户失败：无此账户"_s},
        {{{u"authorised"_s, -1}, {u"message"_s, u"未授权"_s}}, u"CA账户未授权：未授权"_s},
        {{{u"fail"_s, QJsonArray {u"YF00_DR00_0002"_s}}}, u"未收到CA服务b,请重试操作"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        prompter.Reset();
        // Starts from a logged-in state, so the check below proves that the refusal itself
        // switches the login off.
        DoctorCALoggedIn = u"1"_s;
        Scenario(u"HISBridge"_s, c.scenario);
        EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 0);
        EXPECT_EQ(Shown(), QStringList {c.shown});
        EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
        // The call log is not cleared between cases, so an empty result covers the earlier cases
        // as well.
        EXPECT_TRUE(BridgeRequests(u"YF00_DR00_0003"_s).isEmpty());
    }
}

// A missing picture library is tolerated and the login stays. A library that is present but
// reports 0 undoes the login, token included.
TEST_F(DoctorCATest, SealPictureLibraryDecidesWhetherTheLoginStays)
{
    // No picture library: logged in without a picture.
    Setting(u"DLLMAP"_s, u"HIS_CAIMG.dll"_s, u"libNoImg.so"_s);
    LoadSettings();
    EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 1);
    EXPECT_FALSE(QFile::exists(HostFile(u"CA/YF01.jpg"_s)));

    // A picture call that writes nothing logs off.
    prompter.Reset();
    Setting(u"DLLMAP"_s, u"HIS_CAIMG.dll"_s, u"libHIS_CAIMG.so"_s);
    LoadSettings();
    Scenario(u"HIS_CAIMG"_s, {{u"result"_s, 0}});
    EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 0);
    EXPECT_EQ(Shown(), QStringList {u"医师CA认证失败，请重试！"_s});
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
    EXPECT_TRUE(DoctorCAToken.isEmpty());
}

// A user code containing path parts is not used as a file name; the fixed name QRYSCAQM takes its
// place and the login still succeeds.
TEST_F(DoctorCATest, UserCodeNeverLeavesTheSealFolder)
{
    EXPECT_EQ(LoginDoctorCAWithPin(u"../../etc/x"_s, u"123456"_s), 1);
    EXPECT_EQ(DoctorCASealPath, u"\\CA\\QRYSCAQM"_s);
    EXPECT_TRUE(QFile::exists(HostFile(u"CA/QRYSCAQM.jpg"_s)));
}

TEST_F(DoctorCATest, QrCodeLogin)
{
    EXPECT_TRUE(LoginDoctorCAByQrCode(u"YF01"_s));
    EXPECT_EQ(Shown(), QStringList {u"医师CA扫码认证成功！"_s});
    EXPECT_EQ(DoctorCALoggedIn, u"1"_s);
    EXPECT_EQ(DoctorCAToken, u"QR-TOKEN"_s);
    QJsonObject create;
    // Keeps the last matching call, as the library's log may hold calls of other functions too.
    for (const QJsonObject& call : Calls(u"HIS_CAIMG"_s))
        if (call[u"function"_s].toString() == u"FHIS_PNG_CREATE"_s)
            create = call;
    EXPECT_EQ(create[u"qrId"_s].toString(), u"QR-1"_s);
    EXPECT_EQ(create[u"qrExt"_s].toString(), u"EXT-1"_s);
    EXPECT_EQ(create[u"version"_s].toString(), u"1.0"_s);
    EXPECT_EQ(create[u"userCode"_s].toString(), u"YF01"_s);
    EXPECT_EQ(create[u"deptNo"_s].toString(), u"401"_s);
    EXPECT_TRUE(create[u"path"_s].toString().endsWith(u"/QRYSCARZ"_s));
    // The code's picture is temporary and must be gone once the login is over.
    EXPECT_FALSE(QFile::exists(HostFile(u"QRYSCARZ.jpg"_s)));
    const QString qrRequest = BridgeRequests(u"YF00_DR00_0004"_s).value(0);
    EXPECT_TRUE(qrRequest.endsWith(u"<SID>"_s + SidOf(u"YF00_DR00_0002"_s) + u"</SID>"_s)) << qrRequest.toStdString();

    prompter.Reset();
    Scenario(u"HIS_CAIMG"_s, {{u"login"_s, 0}});
    EXPECT_FALSE(LoginDoctorCAByQrCode(u"YF01"_s));
    // The message ends at the colon because no reason follows it in this scenario.
    EXPECT_EQ(Shown(), QStringList {u"CA扫码认证失败！:"_s});
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
}

// The library writes each answer in the module's session: every login road and the signature keep them, and
// none leaves a transaction open on the connection (it would hold the rows and wait for another window's end).
TEST_F(DoctorCATest, TheLibrarysAnswersAreCommittedAndNoTransactionIsLeftOpen)
{
    struct Case
    {
        const char* road;
        std::function<void()> act;
        QString scenes;
    };
    const Case cases[] = {
        {"QR code", [] { EXPECT_TRUE(LoginDoctorCAByQrCode(u"YF01"_s)); },
            u"YF00_DR00_0001,YF00_DR00_0002,YF00_DR00_0004,YF00_DR00_0007"_s},
        {"PIN", [] { EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 1); },
            u"YF00_DR00_0001,YF00_DR00_0002,YF00_DR00_0003,YF00_DR00_0007"_s},
        {"wrong PIN", [] { EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"000000"_s), 0); },
            u"YF00_DR00_0001,YF00_DR00_0002,YF00_DR00_0003,YF00_DR00_0006"_s},
        {"signature",
            [] {
                // Sets the login by hand, so that scene 0008 is the one row this case writes.
                DoctorCALoggedIn = u"1"_s;
                DoctorCAToken = u"TOKEN-1"_s;
                SignWithDoctorCA(u"CF0001"_s);
                EXPECT_EQ(DoctorCALoggedIn, u"1"_s);
            },
            u"YF00_DR00_0008"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        DoctorCAState.Reset();
        // Moves the mark forward, otherwise the scenes of the previous cases would be joined into
        // this one's list.
        lastSidBefore = testDb->Scalar(u"select coalesce(max(SID000), 0) from JK_WZTJK0"_sql);
        c.act();
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(CommittedScenes(), c.scenes);
    }
}

TEST_F(DoctorCATest, MissingBridgeLibrary)
{
    Setting(u"DLLMAP"_s, u"HISBridge.dll"_s, u"libNoBridge.so"_s);
    LoadSettings();
    EXPECT_EQ(LoginDoctorCAWithPin(u"YF01"_s, u"123456"_s), 0);
    ASSERT_FALSE(Shown().isEmpty());
    // Checks the first message alone, since others may follow it.
    EXPECT_EQ(Shown()[0], u"无法载入文件HISBridge.dll, 缺少文件HISBridge.dll,请与系统管理员联系."_s);
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
}

TEST_F(DoctorCATest, LoginDialogClosesOkAndTheCallerReadsTheLogin)
{
    auto run = [&](const QString& pin, bool cancel) {
        TfrmCAlogin dialog;
        dialog.SetUserCode(u"YF01"_s);
        EXPECT_EQ(dialog.IEdt_SHR->currentText(), u"张药师"_s);
        // `ShowModal` blocks, so the input is queued beforehand and runs once the dialog's event
        // loop starts. The captured references stay valid because the dialog outlives that loop.
        QTimer::singleShot(0, [&] {
            dialog.edt1->setText(pin);
            (cancel ? dialog.btn_Cancel : dialog.cxbtnOK)->click();
        });
        return dialog.ShowModal();
    };
    // A wrong PIN closes the dialog with Ok too. A caller must read `DoctorCALoggedIn` and not
    // rely on the modal result.
    EXPECT_EQ(run(u"000000"_s, false), ModalResult::Ok);
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
    EXPECT_EQ(run(u"123456"_s, false), ModalResult::Ok);
    EXPECT_EQ(DoctorCALoggedIn, u"1"_s);
    // The run before left the doctor logged in, so this shows that cancelling also ends an
    // existing login.
    EXPECT_EQ(run(u"123456"_s, true), ModalResult::Cancel);
    EXPECT_EQ(DoctorCALoggedIn, u"0"_s);
    EXPECT_TRUE(DoctorCAToken.isEmpty());
}

} // namespace
