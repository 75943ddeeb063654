// The page viewer (an embedded browser on a page served on 127.0.0.1) and the patient record viewer's
// choice of page: the hospital's record pages, the patient view through the host, the desktop's handler.

#include "Database.h"
#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"
#include "uPatientRecordViewer.h"
#include "ufrmCommonHTMLZSY.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

using namespace Qt::StringLiterals;

// Serves one tall and wide page to every request, on 127.0.0.1 only.
class LoopbackPageServer : public QObject
{
    Q_OBJECT
public:
    LoopbackPageServer()
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // The queue is emptied on each signal, so no socket is left waiting when several have
            // come in.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Far larger than the 400 x 300 viewer of the test, so both scroll bars would
                    // show if nothing hid them.
                    const QByteArray body = "<!DOCTYPE html><html><body style='margin:0'>"
                                            "<div style='width:4000px;height:6000px'>申请单</div></body></html>";
                    // Content-Length counts bytes, not characters: 申请单 alone takes nine in UTF-8.
                    // A wrong count would leave the browser waiting or cut the page short.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the bytes still queued have been written, so the answer is
                    // not cut off.
                    socket->disconnectFromHost();
                });
                // The sockets are children of the server and would otherwise pile up until it is
                // destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one. Url() asks for it and makes sense only
        // after this call.
        server_.listen(QHostAddress::LocalHost);
    }
    QString Url() const { return u"http://127.0.0.1:%1/form"_s.arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

// Takes the place of the desktop while it exists: http, https and file addresses given to
// QDesktopServices::openUrl are noted in opened instead of starting a program. The handlers hold
// for the whole process, so two probes must not overlap. Other schemes, such as smb, are not
// caught.
class DesktopProbe : public QObject
{
    Q_OBJECT
public:
    DesktopProbe()
    {
        // Qt calls the handler by its name, so Open has to remain a slot taking one QUrl; a rename
        // would not be noticed by the compiler.
        for (const QString& scheme : {u"http"_s, u"https"_s, u"file"_s})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~DesktopProbe() override
    {
        for (const QString& scheme : {u"http"_s, u"https"_s, u"file"_s})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QStringList opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened << url.toString(); }
};

namespace {

// Keeps events running while it waits, which the browser needs to get anywhere. It returns what
// done() says at the end, so running out of time shows as false.
bool WaitFor(const std::function<bool()>& done, int ms = 60000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // With the loop as its context the timeout is dropped when the loop is destroyed, so a wait
    // that ends early leaves nothing behind to fire.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(20);
    if (!done())
        loop.exec();
    return done();
}

// The page answers through a callback at some later time, so the call is turned into a blocking
// one here.
QVariant RunScript(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    WaitFor([&] { return answered; });
    return result;
}

// The browser needs its sandbox off as root and no GPU without a display; tests only.
void BrowserForTests()
{
    // A value already set in the environment is kept. The engine reads these when it starts, so
    // each test calls this before it creates a viewer.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

TEST(PageViewer, LoadedPageShowsWithoutScrollBars)
{
    BrowserForTests();
    LoopbackPageServer server;
    TfrmCommonHTMLZSY viewer;
    bool hidden = false;
    // Connected before Navigate, so the signal cannot come before anyone listens.
    QObject::connect(&viewer, &TfrmCommonHTMLZSY::ScrollBarsHidden, [&] { hidden = true; });
    viewer.resize(400, 300);
    viewer.show(); // before the page is there: nothing to do yet, no error
    ASSERT_TRUE(viewer.Navigate(server.Url()));
    ASSERT_TRUE(WaitFor([&] { return hidden; })) << "page not loaded";

    // One script fetches everything, so the five answers describe the same moment. The inner size
    // of the window less the client size is the room a scroll bar takes, and the text shows that
    // the served page was measured, not a blank one.
    const QVariantList state = RunScript(viewer.WebBrowser1,
        u"[getComputedStyle(document.documentElement).overflow,"
        " document.body.getAttribute('scroll'),"
        " window.innerWidth - document.documentElement.clientWidth,"
        " window.innerHeight - document.documentElement.clientHeight,"
        " document.body.innerText]"_s)
                                   .toList();
    // A script that fails or does not answer gives an empty list, and the indexes below need all
    // five entries.
    ASSERT_EQ(state.size(), 5);
    EXPECT_EQ(state[0].toString(), u"hidden"_s);
    EXPECT_EQ(state[1].toString(), u"no"_s);
    EXPECT_EQ(state[2].toInt(), 0); // no vertical bar takes width
    EXPECT_EQ(state[3].toInt(), 0); // no horizontal bar takes height
    EXPECT_EQ(state[4].toString(), u"申请单"_s);
}

TEST(PageViewer, OnlyWebAddressesAreLoaded)
{
    BrowserForTests();
    TfrmCommonHTMLZSY viewer;
    EXPECT_FALSE(viewer.Navigate(u"file:///etc/passwd"_s));
    // A bare path has no scheme at all and is refused like the file address above.
    EXPECT_FALSE(viewer.Navigate(u"/usr/bin/xterm"_s));
    // The false result alone would not show that no load was begun; an empty requested address
    // does.
    EXPECT_TRUE(viewer.WebBrowser1->page()->requestedUrl().isEmpty());
    EXPECT_FALSE(viewer.DocumentLoaded());
}

class RecordViewerTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // 880002 is removed but not put back: it is a patient without a row here. 880001 gets one,
        // whose BRZJBH is what mode 4 sends as identifyId.
        testDb->Exec(
            u"delete from BM_TYZD00 where ZDMC00 in ('电子病历与电子申请单配置','集成平台关联配置');"
            "delete from BM_BRXXB0 where BRID00 in (880001, 880002);"
            "insert into BM_BRXXB0(BRID00, XM0000, BRZJBH) values (880001, '病历甲', '110101199001010011');"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        BrowserForTests();
        host.operatorCode = u"0001"_s;
        host.deptNo = 9402;
        host.systemCode = u"YF"_s;
        // Commands meant for the host are collected in order, so a test can also check that none
        // was sent.
        host.commandReceiver = [this](const QString& command) { commands << command; };
        HostContext = host.Context();
        // The host and the module's globals get the same three values. The operator and the
        // department come back in the patient view's address as staff=0001 and dept=9402.
        CurOperatorCode = u"0001"_s;
        CurDeptNo = 9402;
        CurSystemCode = u"YF"_s;
        // Dict() only inserts, so the rows of the test before are removed here; without this the
        // same code could be there twice with different values.
        testDb->Exec(u"delete from BM_TYZD00 where ZDMC00 in ('电子病历与电子申请单配置','集成平台关联配置')"_sql);
        dataModule = std::make_unique<TDLLDM>(connection);
    }
    void TearDown() override
    {
        dataModule.reset();
        // Done once the data module is gone, so that what runs next finds the suite's connection
        // as the default whatever the module left there.
        SetDefaultDatabase(connection);
        DbSuite::TearDown();
    }
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        // The context in use was taken before this change, so it is taken again.
        HostContext = host.Context();
    }
    void Dict(const QString& dict, const QString& code, const QString& value)
    {
        testDb->Exec(u"insert into BM_TYZD00(ZDMC00, BH0000, MC0000, YXBZ00) values (:D, :C, :V, '1')"_sql,
            {{u"D"_s, dict}, {u"C"_s, code}, {u"V"_s, value}});
    }
    // A one-row record list as the dispensing windows hand it over.
    std::unique_ptr<Query> RecordRow(const QString& flag, const QString& dept)
    {
        // The ampersand in G&7 would split an address unless escaped, so it must arrive as G%267.
        // The list's patient 880001 differs from the 880002 that the page tests pass, which shows
        // whose id was used.
        auto query = std::make_unique<Query>(
            u"select :FLAG as MZZYBZ, 'G&7' as ZYHGHH, 5501 as ZYGHID, :DEPT as KDKSBH, 880001 as BRID00 from dual"_sql);
        query->ParamByName(u"FLAG"_s).SetAsString(flag);
        query->ParamByName(u"DEPT"_s).SetAsString(dept);
        query->Open();
        return query;
    }
    // The url the record window was opened on, or empty when none came up.
    QString ViewerUrl(const std::function<void()>& act)
    {
        // The record window is modal, so act does not return while it is open. The timer runs in
        // the window's own event loop, reads the address and closes the window; if none comes up,
        // act returns by itself and the result stays empty.
        QString url, caption;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* viewer = qobject_cast<TfrmCommonHTMLZSY*>(QApplication::activeModalWidget());
            if (!viewer || !viewer->isVisible())
                return;
            // Stopped before the window is closed, so only the first one is read.
            poll.stop();
            url = viewer->WebBrowser1->page()->requestedUrl().toString(QUrl::FullyDecoded);
            caption = viewer->windowTitle();
            viewer->done(0);
        });
        poll.start();
        act();
        // The caption is checked only when a window came up, so cases that expect none can use
        // this function too.
        if (!url.isEmpty()) {
            EXPECT_EQ(caption, u"电子病历"_s);
        }
        return url;
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& shown : prompter.Log())
            texts << shown.request.text;
        return texts;
    }

    // As the first member it is constructed before SetUp changes the globals, and destroyed after
    // the host and the data module.
    ModuleGlobalsSnapshot savedGlobals;
    HostContextData host;
    QStringList commands;
    std::unique_ptr<TDLLDM> dataModule;
};

TEST_F(RecordViewerTest, SwitchedOffOnlyShowsTheHint)
{
    // With N the call ends at a hint that closes itself after 1000 ms; neither the host nor the
    // desktop is asked for anything.
    SysParam(u"YJ_Medicalinfo"_s, u"N"_s);
    DesktopProbe desktop;
    ShowPatientRecordViewer(nullptr, u"0"_s, 880001, 0);
    EXPECT_EQ(Messages(), QStringList {u"还未开通查看病历功能"_s});
    EXPECT_EQ(prompter.Log()[0].request.autoCloseMs, 1000);
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// One call and the address it must open. A flag of 1 leads to the zy page and 0 to mz or jz; the
// flag passed goes before the list's, which counts only when the first is empty. With outDirect or
// inDirect at 1 the address simply ends in the patient id passed.
struct HospitalCase
{
    const char* flag; // passed; empty: the record list's MZZYBZ
    const char* listFlag;
    const char* dept;
    const char* outDirect; // MZDZBL_CJ
    const char* inDirect; // ZYDZBL_CJ
    // 0 means that no visit is given; the zy page then takes ZYGHID, 5501, from the list.
    double visitId;
    const char* url;
};

class HospitalRecordTest : public RecordViewerTest, public ::testing::WithParamInterface<HospitalCase>
{
};

TEST_P(HospitalRecordTest, RecordPageOfTheVisitOpensInTheViewer)
{
    const HospitalCase& c = GetParam();
    SysParam(u"YJ_Medicalinfo"_s, u"K"_s);
    const QString dict = u"电子病历与电子申请单配置"_s;
    Dict(dict, u"MZDZBL_CJ"_s, QString::fromUtf8(c.outDirect));
    Dict(dict, u"ZYDZBL_CJ"_s, QString::fromUtf8(c.inDirect));
    // Nothing has to answer at these addresses: only the address requested is compared.
    Dict(dict, u"MZDZBL_URL"_s, u"http://127.0.0.1:9/mz?"_s);
    Dict(dict, u"ZYDZBL_URL"_s, u"http://127.0.0.1:9/zy?"_s);
    Dict(dict, u"JZDZBL_URL"_s, u"http://127.0.0.1:9/jz?"_s);
    // Departments that go to the jz page. Entries are compared whole: 3105 is listed, while 310 is
    // only the start of both and stays with mz.
    Dict(dict, u"KDKSWJZKS"_s, u"3101,3105"_s);
    auto list = RecordRow(QString::fromUtf8(c.listFlag), QString::fromUtf8(c.dept));

    const QString url
        = ViewerUrl([&] { ShowPatientRecordViewer(list.get(), QString::fromUtf8(c.flag), 880002, c.visitId); });
    // The title is compared as readable text, but %26 stays escaped, since a plain & would begin
    // another parameter.
    EXPECT_EQ(url, QString::fromUtf8(c.url));
}

// The fourth row shows the order of the rules: department 3105 is listed for jz, but outDirect is
// 1 and comes first, so the page is mz with 880002 at its end.
INSTANTIATE_TEST_SUITE_P(Pages, HospitalRecordTest,
    ::testing::Values(
        HospitalCase {"0", "1", "3102", "0", "0", 0,
            "http://127.0.0.1:9/mz?isCloseBtn=N&isPrintBtn=Y&printView=1&reportTitle=门诊病历&registerSN=G%267"},
        HospitalCase {"0", "1", "3105", "0", "0", 0, "http://127.0.0.1:9/jz?pid=880001"}, // listed department
        HospitalCase {"0", "1", "310", "0", "0", 0, // not a part of 3101
            "http://127.0.0.1:9/mz?isCloseBtn=N&isPrintBtn=Y&printView=1&reportTitle=门诊病历&registerSN=G%267"},
        HospitalCase {"0", "1", "3105", "1", "0", 0, "http://127.0.0.1:9/mz?880002"},
        HospitalCase {"1", "0", "3105", "0", "0", 7788, "http://127.0.0.1:9/zy?ipid=7788"},
        HospitalCase {"1", "0", "3105", "0", "0", 0, "http://127.0.0.1:9/zy?ipid=5501"}, // visit of the list
        HospitalCase {"1", "0", "3105", "0", "1", 7788, "http://127.0.0.1:9/zy?880002"},
        HospitalCase {"", "1", "3105", "0", "0", 0, "http://127.0.0.1:9/zy?ipid=5501"}, // flag from the list
        HospitalCase {"", "0", "3105", "0", "0", 0, "http://127.0.0.1:9/jz?pid=880001"}));

TEST_F(RecordViewerTest, HospitalRecordNeedsAListWhenTheVisitIsNotGiven)
{
    SysParam(u"YJ_Medicalinfo"_s, u"K"_s);
    Dict(u"电子病历与电子申请单配置"_s, u"MZDZBL_URL"_s, u"http://127.0.0.1:9/mz?"_s);
    // Not opened, so there is no row to take the visit from. MZDZBL_CJ is not stored in this test,
    // so the patient id passed is not enough by itself.
    Query closed(u"select 1 as BRID00 from dual"_sql);
    EXPECT_TRUE(ViewerUrl([&] { ShowPatientRecordViewer(&closed, u"0"_s, 880001, 0); }).isEmpty());
    EXPECT_TRUE(ViewerUrl([&] { ShowPatientRecordViewer(nullptr, QString(), 880001, 0); }).isEmpty());
    EXPECT_TRUE(ViewerUrl([&] { ShowPatientRecordViewer(nullptr, u"1"_s, 880001, 0); }).isEmpty());
    // A missing list or visit ends the call silently, unlike an address that is refused.
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(RecordViewerTest, NonWebRecordPageIsRefused)
{
    SysParam(u"YJ_Medicalinfo"_s, u"K"_s);
    // Puts the direct address in use, which needs no list, so it is the file scheme and not a
    // missing visit that stops this call.
    Dict(u"电子病历与电子申请单配置"_s, u"MZDZBL_CJ"_s, u"1"_s);
    Dict(u"电子病历与电子申请单配置"_s, u"MZDZBL_URL"_s, u"file:///etc/"_s);
    EXPECT_TRUE(ViewerUrl([&] { ShowPatientRecordViewer(nullptr, u"0"_s, 880001, 0); }).isEmpty());
    EXPECT_EQ(Messages(), QStringList {u"查看病历有误"_s});
}

// The setting reads address|mode, with a token as a third part for mode 4. In these cases mode 1
// sends the address to the host, 3 opens it on the desktop, 4 sends the token and the patient's
// BRZJBH to the host, and 9 adds the patient id to the end of the address for the desktop.
struct ViewCase
{
    const char* setting;
    double patientId;
    bool withList;
    const char* command; // to the host; empty: none
    const char* opened; // by the desktop's handler; empty: none
    const char* message;
};

class PatientViewTest : public RecordViewerTest, public ::testing::WithParamInterface<ViewCase>
{
};

TEST_P(PatientViewTest, PatientViewGoesWhereItsModeSays)
{
    const ViewCase& c = GetParam();
    SysParam(u"YJ_Medicalinfo"_s, QString::fromUtf8(c.setting));
    // Appears as readDomainId=D9 in the address of mode 4.
    Dict(u"集成平台关联配置"_s, u"YF_TDY_YID"_s, u"D9"_s);
    DesktopProbe desktop;
    // Made for each case but passed only when withList is set. Its patient then replaces the one
    // given: 5 becomes 880001.
    auto list = RecordRow(u"0"_s, u"3101"_s);
    ShowPatientRecordViewer(c.withList ? list.get() : nullptr, u"0"_s, c.patientId, 0);

    const QString command = QString::fromUtf8(c.command);
    // Host, desktop and messages are compared in each case, so an outlet that must stay quiet is
    // checked as well.
    EXPECT_EQ(commands, command.isEmpty() ? QStringList() : QStringList {command});
    const QString opened = QString::fromUtf8(c.opened);
    EXPECT_EQ(desktop.opened, opened.isEmpty() ? QStringList() : QStringList {opened});
    const QString message = QString::fromUtf8(c.message);
    EXPECT_EQ(Messages(), message.isEmpty() ? QStringList() : QStringList {message});
}

// The smb row rests on its message: the probe does not catch that scheme, so an empty list of
// opened addresses would prove little there.
INSTANTIATE_TEST_SUITE_P(Modes, PatientViewTest,
    ::testing::Values(ViewCase {"http://pv.local/v|1", 880002, false,
                          "OPENCHROMEBROWSER@http://pv.local/v?patient_index_id=880002&patient_index_type=id&staff=0001"
                          "&dept=9402&sys=his,360患者视图",
                          "", ""},
        ViewCase {"http://pv.local/v|1", 5, true, // the list's patient wins
            "OPENCHROMEBROWSER@http://pv.local/v?patient_index_id=880001&patient_index_type=id&staff=0001"
            "&dept=9402&sys=his,360患者视图",
            "", ""},
        ViewCase {"http://pv.local/v|3", 880002, false, "",
            "http://pv.local/v?patient_index_id=880002&patient_index_type=id&staff=0001&dept=9402&sys=his", ""},
        ViewCase {"file:///usr/bin/xterm|3", 880002, false, "", "", "查看病历有误"},
        ViewCase {"/usr/bin/xterm|1", 880002, false, "", "", "查看病历有误"},
        ViewCase {"http://pv.local/v|4|T0K", 880001, false,
            "OPENCHROMEBROWSER@http://pv.local/v?token=T0K&readDomainId=D9&identifyId=110101199001010011,"
            "360患者视图",
            "", ""},
        ViewCase {"http://pv.local/v|4|T0K", 0, false, "", "", ""}, // no patient: nothing
        ViewCase {"ftp://pv.local/v|4|T0K", 880001, false, "", "", "查看病历有误"},
        ViewCase {"http://pv.local/p?id=|9", 880002, false, "", "http://pv.local/p?id=880002", ""},
        ViewCase {"smb://share/x|9", 880002, false, "", "", "查看病历有误"}));

TEST_F(RecordViewerTest, TokenIsNotTakenFromAFileOthersCanRead)
{
    QTemporaryDir folder;
    // LocalSet.ini is looked for in the program folder, so that is moved to a temporary one.
    SetHostProgramFolder(folder.path());
    const QString ini = folder.filePath(u"LocalSet.ini"_s);
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[LocalConfig]\nTDYSSO_TOKEN=SECRET1\n");
    // Closed before the first call, so the text is written out of the buffer by the time the file
    // is read.
    file.close();
    // There is no third part, so the token has to come from TDYSSO_TOKEN in the file.
    SysParam(u"YJ_Medicalinfo"_s, u"http://pv.local/v|4"_s);

    // Being readable by others is enough for the file to be turned down: one message, without the
    // token in it, and no command.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ShowPatientRecordViewer(nullptr, u"0"_s, 880001, 0);
    EXPECT_TRUE(commands.isEmpty());
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_FALSE(prompter.Log()[0].request.text.contains(u"SECRET1"_s));

    // The same file and setting with the owner's rights alone, so the permissions are the only
    // difference between the two calls.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ShowPatientRecordViewer(nullptr, u"0"_s, 880001, 0);
    // YF_TDY_YID is not stored in this test, and readDomainId is then an escaped blank, %20,
    // instead of D9.
    EXPECT_EQ(commands,
        QStringList {u"OPENCHROMEBROWSER@http://pv.local/v?token=SECRET1&readDomainId=%20"
                     "&identifyId=110101199001010011,360患者视图"_s});
    // The temporary folder is deleted when the test ends, so the setting must not go on pointing
    // to it.
    SetHostProgramFolder({});
}

} // namespace

#include "RecordViewerTest.moc"
