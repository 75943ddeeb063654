// yf-host run as the program it is (in scripted mode but for its own sign-in), on a copy of the demo database.

#include "Database.h"
#include "HostRun.h"
#include "HostTestServer.h"
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class HostProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static QStringList Lines(const QString& path) { return HostRun::Lines(path); }

    // Starts the host logged in as the demo pharmacist with the logs in the temporary folder.
    std::unique_ptr<QProcess> Start(const QStringList& extra, bool login = true)
    {
        return host.Start(host.Arguments(*db, login) << extra);
    }
    HostResult Finish(QProcess& process) { return host.Finish(process); }
    HostResult Host(const QStringList& extra, bool login = true) { return Finish(*Start(extra, login)); }

    // Waits (60 s at most) until done() holds.
    static bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QThread::msleep(50);
        return done();
    }
    // Every file the host wrote, for a text none of them may hold.
    QString Written() const
    {
        QString all;
        QDirIterator files(host.Folder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromUtf8(file.readAll());
        }
        return all;
    }
    QString PromptLog() const { return host.PromptLog(); }

    static inline TestDatabase* db = nullptr;
    HostRun host;
};

TEST_F(HostProgramTest, AnUnknownActionIsReportedItsPageClosedAndTheExitCodeSaysSo)
{
    const HostResult run = Host({"--action", "XYZ"});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.commands.contains(QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@libDLL_YF_QPNV.so,None,XYZ")))
        << run.commands.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.contains(
        QStringLiteral("Information\t提示\tlibDLL_YF_QPNV.so找不到菜单对应的功能模块\tcancel (no answer left)")))
        << run.prompts.join('\n').toStdString();
}

TEST_F(HostProgramTest, AQuestionTakesTheScriptedAnswer)
{
    const QString before = db->Scalar("select count(*) from YF_YPKCXX"_sql);
    const HostResult run = Host({"--action", "ACT_YF_KCJZ", "--answers", "no"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.prompts.contains(QStringLiteral("Question\t提示\t是否现在结转本月库存?\tno")))
        << run.prompts.join('\n').toStdString();
    EXPECT_TRUE(run.commands.contains(QStringLiteral("CLOSEMAINFORMACTIVEPAGEEX@libDLL_YF_QPNV.so,None,ACT_YF_KCJZ")));
    EXPECT_EQ(db->Scalar("select count(*) from YF_YPKCXX"_sql), before);
}

TEST_F(HostProgramTest, AScriptActWithoutItsTargetEndsTheHostNamingTheLine)
{
    const QString script = host.File(QStringLiteral("road.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# nothing is open yet\nwait 10\nclick TBtnAdd\n");
    file.close();
    const HostResult run = Host({"--script", script});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(script + QStringLiteral(":3: no component named TBtnAdd")))
        << run.errors.toStdString();
}

TEST_F(HostProgramTest, OperationsReachTheModuleInOrder)
{
    // the module learns of the host's command callback at the first call
    const HostResult run = Host({"--action", "XYZ", "--operate", "last:8:abc", "--operate", "0:264:x"});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    const QStringList versions = run.commands.filter(QStringLiteral("GETDLLFILEVERSION@"));
    const QStringList expected {
        "GETDLLFILEVERSION@<DllDBVerNo>TYBB</DllDBVerNo><DllFileVerNo></DllFileVerNo><DllFileSysId>2</DllFileSysId>"
        "<DllOperateParm>abc</DllOperateParm>",
        "GETDLLFILEVERSION@<DllDBVerNo>TYBB</DllDBVerNo><DllFileVerNo></DllFileVerNo><DllFileSysId>2</DllFileSysId>"
        "<DllOperateParm>x</DllOperateParm>"};
    EXPECT_EQ(versions, expected) << run.commands.join('\n').toStdString();
}

// A window's page brought to the front again among the host's tabs, here by its action run once more: the last
// hint on the status line is that window's own, not the browse mode of a window shown anew.
TEST_F(HostProgramTest, APageBroughtBackAmongTheTabsShowsItsOwnHint)
{
    const struct
    {
        const char* window;
        QString operatorNo, dept, action, other, hint;
    } cases[] = {
        {"stock-out entry", u"1001"_s, u"401"_s, u"ACT_YF_CKDSR"_s, u"ACT_YF_RKDSR"_s,
            u"SHOWMODULEHINT@  Ctrl+Del删除一行   Ins 插入一行"_s},
        {"inpatient narcotic dispensing", u"1011"_s, u"402"_s, u"ACT_YF_ZYDMCFFY"_s, u"ACT_YF_ZYCFFY"_s,
            u"SHOWMODULEHINT@请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const HostResult run
            = Host({u"--operator"_s, c.operatorNo, u"--dept"_s, c.dept, u"--answers"_s, u"ok,ok,ok,ok,ok,ok"_s,
                       u"--action"_s, c.action, u"--action"_s, c.other, u"--action"_s, c.action},
                false);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList hints = run.commands.filter(QRegularExpression(u"^SHOWMODULEHINT@"_s));
        ASSERT_FALSE(hints.isEmpty()) << run.commands.join(u'\n').toStdString();
        EXPECT_EQ(hints.last(), c.hint) << run.commands.join(u'\n').toStdString();
    }
}

// A window opened beside another, while the host window is already active, is activated once it is shown: its
// own hint follows its announcement, once, and is the last hint before the next page comes. So is the first
// window, activated when the host window comes forward.
TEST_F(HostProgramTest, AWindowOpenedBesideAnotherShowsItsActivationHintOnce)
{
    const QString stockOut = u"  Ctrl+Del删除一行   Ins 插入一行"_s;
    const QString narcotic = u"请输入复核人，厂家、批号、空瓶信息  Alt+2,Alt+3可切换输入位置"_s;
    const QString reversal = u"Ctrl+鼠标或Shift+上下方向键---多行选择"_s;
    const QString hintCommand = u"SHOWMODULEHINT@"_s;
    const struct
    {
        const char* windows;
        QString operatorNo, dept;
        QStringList actions;
        QList<QPair<QString, QString>> hints; // form, its activation hint ("" clears the status line)
    } cases[] = {
        {"stock-in entry, then stock-out entry", u"1001"_s, u"401"_s, {u"ACT_YF_RKDSR"_s, u"ACT_YF_CKDSR"_s},
            {{u"TfrmYF_YPCKD"_s, stockOut}}},
        {"stock-out entry, then stock-in correction", u"1001"_s, u"401"_s, {u"ACT_YF_CKDSR"_s, u"ACT_YF_RKCWGZ"_s},
            {{u"TfrmYF_YPCKD"_s, stockOut}, {u"TfrmYF_RKCX"_s, reversal}}},
        {"stock-in entry, then narcotic prescription maintenance", u"1001"_s, u"401"_s,
            {u"ACT_YF_RKDSR"_s, u"ACT_YF_MZDMCFXG"_s}, {{u"TfrmYF_MZDMCFXG"_s, QString()}}},
        {"inpatient dispensing, then inpatient narcotic dispensing", u"1011"_s, u"402"_s,
            {u"ACT_YF_ZYCFFY"_s, u"ACT_YF_ZYDMCFFY"_s}, {{u"TfrmYF_ZYDMCFFY"_s, narcotic}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows);
        QStringList args {u"--operator"_s, c.operatorNo, u"--dept"_s, c.dept, u"--answers"_s, u"ok,ok,ok,ok"_s};
        for (const QString& action : c.actions)
            args << u"--action"_s << action;
        const HostResult run = Host(args, false);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const std::string log = run.commands.join(u'\n').toStdString();
        for (const auto& [form, hint] : c.hints) {
            SCOPED_TRACE(form.toStdString());
            // The hints from the window's announcement to the next announcement or the first page closed.
            QStringList hints;
            bool inside = false;
            for (const QString& line : run.commands) {
                const bool announced = line.startsWith(u"NEWDLLCONTAINERFORM@"_s);
                if (inside && (announced || line.startsWith(u"CLOSEMAINFORMACTIVEPAGE@"_s)))
                    break;
                if (announced && line.contains(u',' + form + u','))
                    inside = true;
                else if (inside && line.startsWith(hintCommand))
                    hints << line.sliced(hintCommand.size());
            }
            EXPECT_TRUE(inside) << log;
            EXPECT_EQ(hints.count(hint), 1) << log;
            EXPECT_TRUE(!hints.isEmpty() && hints.last() == hint) << log;
        }
    }
}

TEST_F(HostProgramTest, TheScreenshotShowsTheHostWindow)
{
    const QString shot = host.File(QStringLiteral("host.png"));
    const HostResult run = Host({"--screenshot", shot});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
}

TEST_F(HostProgramTest, ALoginThatCannotBeMadeEndsTheHost)
{
    const HostResult noStaff = Host({"--operator", "987654", "--dept", "401"}, false);
    EXPECT_EQ(noStaff.exitCode, 2);
    EXPECT_TRUE(noStaff.errors.contains(QStringLiteral("987654")));

    // Only an active staff member, for a department he may act for.
    const struct
    {
        const char* operatorNo;
        const char* reason;
    } refused[] = {{"1099", "no longer active"}, {"2001", "may not act for department 401"},
        {"1011", "may not act for department 401"}};
    for (const auto& c : refused) {
        const HostResult r = Host({"--operator", c.operatorNo, "--dept", "401"}, false);
        EXPECT_EQ(r.exitCode, 2) << c.operatorNo;
        EXPECT_TRUE(r.errors.contains(QString::fromUtf8(c.reason))) << c.operatorNo << ": " << r.errors.toStdString();
    }

    const HostResult badOption = Host({"--bogus"});
    EXPECT_EQ(badOption.exitCode, 2);
    EXPECT_TRUE(badOption.errors.contains(QStringLiteral("usage")));

    const HostResult noServer
        = Host({"--db", "host=/nonexistent-socket-folder dbname=none password=secret123 connect_timeout=2"});
    EXPECT_EQ(noServer.exitCode, 2);
    EXPECT_TRUE(noServer.prompts.value(0).startsWith(QStringLiteral("Error\t错误\tcannot connect")))
        << noServer.prompts.join('\n').toStdString();
    EXPECT_FALSE(noServer.errors.contains(QStringLiteral("secret123")));
    EXPECT_FALSE(Written().contains(QStringLiteral("secret123")));
}

// A session holding the system's settings locked: the host's start says in words, within its lock wait, why it
// cannot sign in and what to do, rather than the server's lock timeout.
TEST_F(HostProgramTest, ALockedSignInEndsTheHostSayingWhyAndWhatToDo)
{
    std::unique_ptr<Database> other = db->Connect(TestDatabase::SignIn::Nobody);
    Transaction held(other.get());
    other->Execute(u"lock table XT_XTCS00 in access exclusive mode"_sql);
    const HostResult run = Host({"--operator", "1001", "--dept", "401"}, false);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.prompts.join('\n').contains(u"正被其他会话锁定,暂时无法登录"_s))
        << run.prompts.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.join('\n').contains(u"请系统管理员结束锁定它们的会话"_s));
}

TEST_F(HostProgramTest, TheWorkstationsAutomaticLoginSignsInThroughTheModule)
{
    // The demo pharmacist's password in the current form, whose hash the workstation keeps; the system's
    // passwords are all in that form.
    TestDatabase own;
    const QString hash = own.Scalar(u"select YHKL00 from BM_YGBM00 where YGBH00=1001"_sql);
    ASSERT_EQ(hash.size(), 32);
    own.Exec("update XT_YYXT00 set DLFS00='Z', MMXSF0='1' where XTDM00='2'"_sql);
    // No operator given and no script: the program signs in on its own, in the module, and opens its window.
    const QString settings = u"[MAIN]\nDeptNo=401\n[LOGIN]\nAUTOLOGIN=Y\nAUTOUSER=YF01\nAUTOPASS="_s + hash + u"\n"_s;
    ASSERT_FALSE(host.Write(QStringLiteral("yf-host.ini"), settings).isEmpty());
    const QString shot = host.File(QStringLiteral("signed-in.png"));
    const HostResult run = host.Run({"--db", own.ConnInfo(), "--screenshot", shot, "--quit"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(QImage(shot).isNull()) << "the window opened after the sign-in";
}

TEST_F(HostProgramTest, APasswordGivenWithTheConnectionLeavesTheCommandLineAndIsNeverWritten)
{
    const QString cases[] = {
        QStringLiteral("dbname=%1 password=secret123"),
        QStringLiteral("password = 'secret123' dbname=%1"),
        QStringLiteral("postgresql://%2:secret123@/%1"),
        QStringLiteral("postgresql:///%1?password=secret123&connect_timeout=20"),
    };
    for (const QString& conninfo : cases) {
        SCOPED_TRACE(conninfo.toStdString());
        QFile::remove(PromptLog());
        std::unique_ptr<QProcess> process = Start(
            {"--db", QString(conninfo).replace(QStringLiteral("%2"), TestDatabase::ModuleRole()).arg(db->Name()),
                "--action", "ACT_YF_KCJZ", "--answers", "no", "--pause", "60"});
        // connected and at work: the question of the action is asked
        const bool working = WaitFor([&] { return !Lines(PromptLog()).isEmpty(); });
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(process->processId()));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        const QByteArray shown = cmdline.readAll();
        process->kill();
        const HostResult run = Finish(*process);
        ASSERT_TRUE(working) << run.errors.toStdString();
        EXPECT_EQ(run.prompts.value(0), QStringLiteral("Question\t提示\t是否现在结转本月库存?\tno"));
        EXPECT_TRUE(shown.contains("--pause")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(db->Name().toUtf8())) << "the rest of the connection stays";
        EXPECT_FALSE(shown.contains("secret123")) << shown.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("secret123")));
        EXPECT_FALSE(Written().contains(QStringLiteral("secret123")));
    }
}

// An identity answer's password never shows in the process list or the environment: the command line names the
// badge, the password waits in a file its owner alone may read.
TEST_F(HostProgramTest, IdentityPasswordsStayOffTheProcessList)
{
    QTemporaryDir own; // outside the run's folder, whose files may hold no password
    const QString passwords = own.filePath(QStringLiteral("answers.pw"));
    {
        QFile file(passwords);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ZY01:Secret77\nYF01:YF01\n");
    }
    QFile::setPermissions(passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::unique_ptr<QProcess> process = Start(
        {"--action", "ACT_YF_KCJZ", "--answers", "no,identity:ZY01", "--passwords", passwords, "--pause", "60"});
    const bool working = WaitFor([&] { return !Lines(PromptLog()).isEmpty(); });
    QByteArray shown;
    for (const char* what : {"cmdline", "environ"}) {
        QFile file(QStringLiteral("/proc/%1/%2").arg(process->processId()).arg(QLatin1StringView(what)));
        if (file.open(QIODevice::ReadOnly))
            shown += file.readAll();
    }
    process->kill();
    const HostResult run = Finish(*process);
    ASSERT_TRUE(working) << run.errors.toStdString();
    EXPECT_TRUE(shown.contains("identity:ZY01")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Secret77"));
    EXPECT_FALSE(Written().contains(QStringLiteral("Secret77")));

    // A file others may read is refused, and so is a password on the command line; neither is echoed.
    QFile::setPermissions(
        passwords, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const HostResult open = Host({"--answers", "identity:ZY01", "--passwords", passwords});
    EXPECT_EQ(open.exitCode, 2);
    EXPECT_TRUE(open.errors.contains(QStringLiteral("chmod 600"))) << open.errors.toStdString();
    const HostResult onTheLine = Host({"--answers", "identity:ZY01:Secret77"});
    EXPECT_EQ(onTheLine.exitCode, 2);
    EXPECT_TRUE(onTheLine.errors.contains(QStringLiteral("--passwords"))) << onTheLine.errors.toStdString();
    for (const HostResult* r : {&open, &onTheLine})
        EXPECT_FALSE(r->errors.contains(QStringLiteral("Secret77")));
}

// Connected as a superuser the host does not start, and says why in one line, unless the workstation's
// settings allow it.
TEST_F(HostProgramTest, ASuperuserConnectionIsRefusedUnlessTheSettingsAllowIt)
{
    const QString superuser
        = db->Scalar("select rolname from pg_roles where rolsuper and rolcanlogin order by oid limit 1"_sql);
    ASSERT_FALSE(superuser.isEmpty());
    const QString conninfo = u"dbname="_s + db->Name() + u" user="_s + superuser;
    const HostResult refused = Host({"--db", conninfo, "--action", "ACT_YF_KCJZ", "--answers", "no"});
    EXPECT_EQ(refused.exitCode, 2);
    QStringList said;
    for (const QString& line : refused.errors.split(u'\n'))
        if (line.contains(QStringLiteral("superuser")))
            said << line;
    ASSERT_EQ(said.size(), 1) << refused.errors.toStdString();
    EXPECT_TRUE(said.front().startsWith(QStringLiteral("yf-host: ")) && said.front().contains(superuser))
        << said.front().toStdString();
    EXPECT_FALSE(refused.Shown(QStringLiteral("是否现在结转本月库存?"))) << "no action ran";
    // The box a person at the window reads speaks the system's words and names the user too.
    ASSERT_EQ(refused.prompts.size(), 1) << refused.prompts.join('\n').toStdString();
    const QStringList box = refused.prompts.front().split(u'\t');
    ASSERT_GE(box.size(), 3) << refused.prompts.front().toStdString();
    EXPECT_EQ(box.at(0), QStringLiteral("Error"));
    EXPECT_EQ(box.at(1), QStringLiteral("错误"));
    EXPECT_TRUE(box.at(2).contains(superuser) && box.at(2).contains(QStringLiteral("超级用户")))
        << box.at(2).toStdString();
    QString words = box.at(2);
    words.remove(superuser);
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << box.at(2).toStdString();

    ASSERT_FALSE(host.Write(QStringLiteral("yf-host.ini"), QStringLiteral("[MAIN]\nAllowSuperuser=Y\n")).isEmpty());
    const HostResult allowed = Host({"--db", conninfo, "--action", "ACT_YF_KCJZ", "--answers", "no"});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.errors.toStdString();
    EXPECT_TRUE(allowed.Shown(QStringLiteral("是否现在结转本月库存?"))) << allowed.prompts.join('\n').toStdString();
    QFile::remove(host.File(QStringLiteral("yf-host.ini")));
}

TEST_F(HostProgramTest, TheNextActionRunsOnANewConnectionOnceTheServerIsBack)
{
    // Each run of the carry-over procedure notes the server process it ran in.
    TestDatabase own;
    own.Exec(
        "create table HOST_TEST_CALLS (PID integer, AT timestamp default clock_timestamp());"
        "create or replace procedure SP_YF_YPKCJZ(P_YFBMBH numeric, P_CZYBH0 numeric, P_DQRQ00 varchar,"
        " P_DQSJ00 varchar) language plpgsql as $$ begin insert into HOST_TEST_CALLS (PID) values (pg_backend_pid());"_sql
        " end $$"_sql);
    auto calls = [&] { return own.Scalar("select count(*) from HOST_TEST_CALLS"_sql).toInt(); };
    std::unique_ptr<QProcess> process = Start({"--db", own.ConnInfo(), "--action", "ACT_YF_KCJZ", "--pause", "5",
        "--action", "ACT_YF_KCJZ", "--answers", "yes,ok,yes,ok"});
    ASSERT_TRUE(WaitFor([&] { return calls() == 1; }));
    const QString firstPid = own.Scalar("select PID from HOST_TEST_CALLS"_sql);

    // the server goes away under the host, and takes no connection until it is back
    AllowConnections(own.Name(), false);
    ASSERT_EQ(TerminateHostConnections(own.Name()), 1);
    QString errors;
    const bool noticed = WaitFor([&] {
        process->waitForReadyRead(50);
        errors += QString::fromLocal8Bit(process->readAllStandardError());
        return errors.contains(QStringLiteral("connection was lost"));
    });
    QThread::msleep(1500);
    AllowConnections(own.Name(), true);
    const HostResult run = Finish(*process);
    errors += run.errors;
    ASSERT_TRUE(noticed) << errors.toStdString();

    EXPECT_EQ(run.exitCode, 0) << errors.toStdString();
    const qsizetype lostAt
        = errors.indexOf(QStringLiteral("the database connection was lost: closing every module form"));
    const qsizetype backAt = errors.indexOf(QStringLiteral("connected to the database again"));
    EXPECT_GE(lostAt, 0) << errors.toStdString();
    EXPECT_GT(backAt, lostAt) << errors.toStdString();
    ASSERT_EQ(calls(), 2) << run.prompts.join('\n').toStdString();
    EXPECT_EQ(own.Scalar("select PID from HOST_TEST_CALLS order by AT limit 1"_sql), firstPid);
    EXPECT_NE(own.Scalar("select PID from HOST_TEST_CALLS order by AT desc limit 1"_sql), firstPid)
        << "the second action ran on a new connection";
}

} // namespace
