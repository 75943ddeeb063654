// The review under certificate signing: the login and the signature picture when the window is made, the
// signature of a pre-checked prescription, and the module's manager freed through its owner on close.

#include "LZCFSHFixture.h"
#include "uCAManager.h"
#include "uHisGateway.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kConfig = u"CA认证接口配置"_s;

QByteArray SmallPicture()
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LZCFSHCertificateTest : public LZCFSHSuite
{
protected:
    void SetUp() override
    {
        LZCFSHSuite::SetUp();
        CALoginState.Reset();
        Dict(kConfig, u"CA_LZCFQY"_s, u"1"_s);
        Dict(kConfig, u"CA_CJBM"_s, u"YYQ"_s);
        Dict(kConfig, u"CA_clientId"_s, u"app-lz"_s);
        Dict(kConfig, u"CA_clientSecret"_s, u"sec-lz"_s);
        Dict(u"CA认证接口地址"_s, u"YYQ"_s, u"http://ca.local/yyq/"_s);
    }
    void TearDown() override
    {
        FreeCAManager();
        CALoginState.Reset();
        ClearDict(kConfig);
        ClearDict(u"CA认证接口地址"_s);
        testDb->Exec(u"delete from JK_WZTJK0; delete from BM_SZZSXX"_sql);
        LZCFSHSuite::TearDown();
    }
};

struct LoginCase
{
    const char* name;
    bool loggedInBefore; // a QR login made earlier in the module's life
    QString sharedManager; // CA_QY: "1" keeps the manager for the module
};

TEST_F(LZCFSHCertificateTest, LoginAtCreationThenThePreCheckIsSigned)
{
    const QString operatorIdNo = testDb->Scalar(u"select SFZBH0 from BM_YGBM00 where YGBH00 = 1001"_sql);
    ASSERT_FALSE(operatorIdNo.isEmpty());
    const QString picture = QString::fromLatin1(SmallPicture().toBase64());
    const QList<LoginCase> cases {
        {"a QR login, the manager freed on close", false, u"0"_s},
        {"logged in before, the manager kept for the module", true, u"1"_s},
    };
    int index = 0;
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        server->Reset();
        QFile::remove(HostFile(u"1001.jpg"_s));
        // Nothing uploaded before: the list asks the platform nothing.
        testDb->Exec(u"delete from JK_WZTJK0; delete from BM_SZZSXX; delete from YF_MZLZCF"_sql);
        Dict(kConfig, u"CA_QY"_s, c.sharedManager);
        if (c.loggedInBefore) {
            CAQrLoggedIn = true;
            CAQrUserIdCardNo = operatorIdNo;
        }
        const QString number = u"T810000"_s + QString::number(++index).rightJustified(3, u'0');
        Prescription(number);
        server->Script(
            {{u"CA_Authorize"_s, One(ServiceAnswer(u"200"_s, {{u"qrCodeImg"_s, picture}, {u"qrCode"_s, u"QR-LZ"_s}}))},
                {u"CA_tokeninfo"_s,
                    One(ServiceAnswer(u"200"_s,
                        {{u"resultCode"_s, u"0"_s}, {u"qrCodeStatus"_s, u"LoginQrCodeBeenScan"_s},
                            {u"userIdCardNum"_s, operatorIdNo}, {u"userName"_s, u"张药师"_s}}))},
                {u"CA_SignPicture"_s, One(ServiceAnswer(u"200"_s, {{u"picData"_s, picture}}))},
                {u"YF_RX_UPLOADCHK"_s, One(Ok())}, {u"YF_RX_FILEUPD"_s, One(Ok())},
                {u"CA_DATAQM"_s, One(ServiceAnswer(u"200"_s, {{u"signValue"_s, u"SV-LZ"_s}}))}});

        // Made: the login (a scan at the window's first poll) and the operator's signature picture.
        form = CreateForm<TfrmYF_LZCFSH>();
        const QPointer<TfrmYF_LZCFSH> watched = form;
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(watched.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(CAQrLoggedIn);
        EXPECT_EQ(server->ReceivedEvents(),
            c.loggedInBefore ? QStringList {u"CA_SignPicture"_s}
                             : (QStringList {u"CA_Authorize"_s, u"CA_tokeninfo"_s, u"CA_SignPicture"_s}));
        EXPECT_EQ(GetTagValue(Received(u"CA_SignPicture"_s).value(0)[u"request"_s].toString(), u"DATA00"_s),
            u"{\"idCardNo\":\""_s + operatorIdNo + u"\"}"_s);
        QFile saved(HostFile(u"1001.jpg"_s));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), SmallPicture());
        EXPECT_EQ(
            testDb->Scalar(u"select count(*) from BM_SZZSXX where YGBH00 = 1001 and DZQM00 is not null"_sql), u"1"_s);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
        auto* manager = dynamic_cast<TgtCAManager*>(CAManager);
        ASSERT_NE(manager, nullptr);

        // The pre-check is signed with the prescription's number once its original is uploaded.
        Select(number);
        form->TBtnAdd->click();
        EXPECT_EQ(server->ReceivedEvents().mid(c.loggedInBefore ? 1 : 3),
            (QStringList {u"YF_RX_UPLOADCHK"_s, u"YF_RX_FILEUPD"_s, u"CA_DATAQM"_s}));
        EXPECT_EQ(Shown(), (QStringList {u"预核验成功！"_s, u"原件上传成功"_s}));
        const QString data = GetTagValue(Received(u"CA_DATAQM"_s).value(0)[u"request"_s].toString(), u"DATA00"_s);
        const QJsonObject signedData = QJsonDocument::fromJson(data.toUtf8()).object();
        EXPECT_EQ(signedData[u"idCardNo"_s].toString(), operatorIdNo);
        EXPECT_EQ(QByteArray::fromBase64(signedData[u"inData"_s].toString().toLatin1()), number.toLatin1());
        // The signature is on record for every workstation.
        EXPECT_EQ(
            testDb->Scalar(u"select PIC640 from JK_WZTJK0 where SCCJ00 = 'CA_DATAQM' and SCCZY0 = 1001"_sql), data);
        EXPECT_EQ(Committed(u"CFZTBZ"_s, number), u"2"_s);

        // Closing: the module's manager goes back through its owner unless the module keeps it.
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull());
        form = nullptr;
        if (c.sharedManager == u"1"_s) {
            EXPECT_EQ(CAManager, manager);
            EXPECT_NE(HisGatewayClient, nullptr);
        } else {
            EXPECT_EQ(CAManager, nullptr);
            // Its service client went with it.
            EXPECT_EQ(HisGatewayClient, nullptr);
        }
        FreeCAManager();
    }
}

} // namespace
