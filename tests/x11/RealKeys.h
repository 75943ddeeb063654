#pragma once
// yf-host shown on a virtual X display and typed into with real key events at a person's speed (30 ms a
// key, xdotool), on a fresh copy of the demo database. What the keys did is read from the database, the
// prompt log and the stand-ins' calls.

#include "HostRun.h"
#include "TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

inline constexpr int kKeyDelayMs = 30;

// The X display of the run: the test command's (YF_X11_DISPLAY), else a virtual one started here.
class XDisplay
{
public:
    static XDisplay& Get()
    {
        static XDisplay display;
        return display;
    }
    QString name; // ":N", empty when there is none
    QString noServer; // why there is none

    ~XDisplay()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }

private:
    XDisplay()
    {
        name = qEnvironmentVariable("YF_X11_DISPLAY");
        if (!name.isEmpty())
            return;
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty()) {
            noServer = u"Xvfb is not installed (scripts/setup installs it)"_s;
            return;
        }
        // Xvfb picks a free display and writes its number on standard output. A key repeats only once held for
        // 10 s: on a busy machine xdotool may hold a key longer than a hand does, and a repeat is a key more.
        server_.start(xvfb,
            {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x800x24"_s, u"-nolisten"_s, u"tcp"_s, u"-ardelay"_s,
                u"10000"_s});
        if (!server_.waitForStarted(10000) || !server_.waitForReadyRead(10000)) {
            noServer = u"Xvfb did not start: "_s + QString::fromUtf8(server_.readAllStandardError()).trimmed();
            return;
        }
        name = u":"_s + QString::fromUtf8(server_.readLine()).trimmed();
    }
    QProcess server_;
};

// A window manager (openbox) on a display for as long as it lives: it frames the windows with a title bar and
// gives the keyboard to a window that comes up, as on a workstation's desktop.
class WindowManager
{
public:
    explicit WindowManager(const QString& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        const QString openbox = QStandardPaths::findExecutable(u"openbox"_s);
        if (openbox.isEmpty()) {
            error = u"openbox is not installed (scripts/setup installs it)"_s;
            return;
        }
        wm_.setProcessEnvironment(env);
        // A manager that has just left the display may still hold it for a moment: one that gives up is started
        // again, three times at most.
        for (int attempt = 0; attempt < 3; ++attempt) {
            wm_.start(openbox, {u"--sm-disable"_s});
            if (!wm_.waitForStarted(10000)) {
                error = u"openbox did not start"_s;
                return;
            }
            // Up once it names itself on the root window.
            const bool up = WaitUntil([&] {
                QProcess prop;
                prop.setProcessEnvironment(env);
                prop.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
                prop.waitForFinished(5000);
                return QString::fromUtf8(prop.readAllStandardOutput()).contains(u"window id"_s)
                    || wm_.state() == QProcess::NotRunning;
            });
            if (up && wm_.state() != QProcess::NotRunning) {
                error.clear();
                return;
            }
            error = u"openbox did not take the display: "_s + QString::fromUtf8(wm_.readAllStandardError()).trimmed();
            Stop();
        }
    }
    ~WindowManager() { Stop(); }
    qint64 Pid() const { return wm_.processId(); }
    QString error; // empty when it runs

private:
    void Stop()
    {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            if (!wm_.waitForFinished(5000))
                wm_.kill();
            wm_.waitForFinished(5000);
        }
    }
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 10000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    QProcess wm_;
};

// One run of xdotool on the display; its standard output.
inline QString Xdo(const QStringList& args, int* exitCode = nullptr)
{
    QProcess xdo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, XDisplay::Get().name);
    xdo.setProcessEnvironment(env);
    xdo.start(u"xdotool"_s, args);
    const bool done = xdo.waitForFinished(30000);
    if (exitCode)
        *exitCode = done && xdo.exitStatus() == QProcess::NormalExit ? xdo.exitCode() : -1;
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed();
}

inline bool WaitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class RealKeys : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const XDisplay& display = XDisplay::Get();
        if (display.name.isEmpty())
            std::printf("no X server can start here: %s\n", qPrintable(display.noServer));
    }

    void SetUp() override
    {
        const XDisplay& display = XDisplay::Get();
        if (display.name.isEmpty())
            GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            << "xdotool is not installed (scripts/setup installs it)";
        db_ = std::make_unique<TestDatabase>();
        // 刘一's card in the reader, and the reader's settings of the workstation.
        QDir().mkpath(run_.File(u"standin"_s));
        run_.SetStandIns(run_.File(u"standin"_s));
        run_.Write(u"standin/ICK_IO.json"_s,
            uR"({"cards":[{"port":1,"kind":"SLE4442","code":0,"number":"C50001","second":"0000050001"}]})"_s);
        run_.Write(u"yf-host.ini"_s, u"[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s);
        // Enough in 刘一's account for the prescriptions charged to it at dispensing.
        db_->Exec(u"update SF_BRZHXX set XJYE00 = 1000 where BRID00 = 50001 and JFLBID = '1'"_sql);
    }

    void TearDown() override
    {
        if (host_ && HasFailure())
            DescribeTheHost();
        if (host_) {
            host_->kill();
            host_->waitForFinished(10000);
        }
    }

    // What a failed case leaves for whoever reads the log: the host's end, or its windows, the copy's sessions that
    // wait on a lock and where its interface thread stands.
    void DescribeTheHost()
    {
        if (host_->state() != QProcess::Running) {
            std::printf("the host ended (status %d, code %d); its errors:\n%s\n", int(host_->exitStatus()),
                host_->exitCode(), host_->readAllStandardError().constData());
            return;
        }
        const QString pid = QString::number(host_->processId());
        const QString visible = Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid});
        for (const QString& w : Xdo({u"search"_s, u"--pid"_s, pid}).split(u'\n', Qt::SkipEmptyParts))
            std::printf("the host's window %s \"%s\"%s\n", qPrintable(w), qPrintable(Xdo({u"getwindowname"_s, w})),
                visible.contains(w) ? " shown" : "");
        try {
            std::printf("sessions of the copy that wait: %s\n",
                qPrintable(db_->Scalar(u"select coalesce(string_agg(wait_event_type || ' ' || wait_event || ': ' || "
                                       "left(query, 160), '; '), 'none') from pg_stat_activity "
                                       "where datname = current_database() and wait_event_type = 'Lock'"_sql)));
        } catch (const std::exception& e) {
            std::printf("the copy's sessions cannot be read: %s\n", e.what());
        }
        if (QStandardPaths::findExecutable(u"gdb"_s).isEmpty())
            return;
        QProcess gdb;
        gdb.start(u"gdb"_s, {u"-p"_s, pid, u"-batch"_s, u"-ex"_s, u"bt 30"_s});
        gdb.waitForFinished(60000);
        std::printf("where the host's interface thread stands:\n");
        for (const QByteArray& line : gdb.readAllStandardOutput().split('\n'))
            if (line.startsWith('#'))
                std::printf("%s\n", line.left(200).constData());
    }

    // The host started on the display with the action, its prompts answered in turn from the list.
    void Launch(const QString& action, const QString& answers, const QString& operatorNo = u"1001"_s,
        const QString& dept = u"401"_s)
    {
        qputenv("DISPLAY", XDisplay::Get().name.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        const QStringList args {u"--db"_s, db_->ConnInfo(), u"--operator"_s, operatorNo, u"--dept"_s, dept,
            u"--passwords"_s, WritePasswords(*db_, run_.File(u"answers.pw"_s)), u"--prompt-log"_s, run_.PromptLog(),
            u"--commands-log"_s, run_.CommandsLog(), u"--answers"_s, answers, u"--action"_s, action};
        host_ = run_.Start(args + extraArgs_);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(host_->waitForStarted(10000)) << host_->errorString().toStdString();
    }

    // The host started on the display with the action and nobody's answers: each prompt is the module's real box.
    void LaunchWithBoxes(const QString& action, const QString& operatorNo = u"1001"_s, const QString& dept = u"401"_s)
    {
        qputenv("DISPLAY", XDisplay::Get().name.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The test program keeps the module from showing windows; the host here must show them.
        const QByteArray promptMode = qgetenv("YF_PROMPT_MODE");
        qunsetenv("YF_PROMPT_MODE");
        host_ = run_.Start({u"--db"_s, db_->ConnInfo(), u"--operator"_s, operatorNo, u"--dept"_s, dept,
            u"--passwords"_s, WritePasswords(*db_, run_.File(u"answers.pw"_s)), u"--commands-log"_s, run_.CommandsLog(),
            u"--action"_s, action});
        qputenv("YF_PROMPT_MODE", promptMode);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(host_->waitForStarted(10000)) << host_->errorString().toStdString();
    }

    // Returns once the host has opened the form's page (or ended).
    void WaitForPage(const QString& form)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const QString& line : HostRun::Lines(run_.CommandsLog()))
                    if (line.startsWith(u"NEWDLLCONTAINERFORM@"_s) && line.contains(u',' + form + u','))
                        return true;
                return host_->state() == QProcess::NotRunning;
            },
            60000))
            << "the host never opened " << form.toStdString();
    }

    // A shown window of the host whose title holds the text; empty when none is shown within the time.
    QString ShownWindow(const QString& title, int ms = 30000) const
    {
        const QString pid = QString::number(host_->processId());
        QString found;
        WaitFor(
            [&] {
                found = Xdo({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s, title})
                            .section(u'\n', 0, 0);
                return !found.isEmpty();
            },
            ms);
        return found;
    }

    // The pharmacist (1001 of pharmacy 401 unless named) opens the action on the display; the prompts are answered in
    // turn from the list. Returns once the window is shown and holds the X input focus.
    void Open(const QString& action, const QString& form, const QString& answers, const QString& operatorNo = u"1001"_s,
        const QString& dept = u"401"_s)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(action, answers, operatorNo, dept));
        const QString pid = QString::number(host_->processId());
        ASSERT_NO_FATAL_FAILURE(WaitForPage(form));
        ASSERT_EQ(host_->state(), QProcess::Running) << HostErrors();
        ASSERT_TRUE(WaitFor(
            [&] {
                window_ = Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).section(u'\n', 0, 0);
                return !window_.isEmpty();
            },
            30000))
            << "no window of the host is shown";
        int code = -1;
        Xdo({u"windowfocus"_s, u"--sync"_s, window_}, &code);
        ASSERT_EQ(code, 0) << "the host's window cannot take the focus";
    }

    void Keys(const QStringList& keys)
    {
        Xdo(QStringList {u"key"_s, u"--delay"_s, QString::number(kKeyDelayMs)} + keys);
    }
    void Type(const QString& text) { Xdo({u"type"_s, u"--delay"_s, QString::number(kKeyDelayMs), text}); }
    // A drug chosen by its initials from the lookup list, Enter on through the fields before its quantity (one
    // by default), the quantity typed, and the keys that follow it, as a pharmacist types them: no pause between
    // the keys.
    void TypeDrugLine(const QString& initials, const QString& quantity, const QStringList& after, int enters = 1)
    {
        Type(initials);
        QStringList returns;
        for (int i = 0; i < enters; ++i)
            returns << u"Return"_s;
        Keys(returns);
        Type(quantity);
        Keys(after);
    }
    // A click at a point of the window, as a person gives a window the focus.
    void Click(int x, int y)
    {
        Xdo({u"mousemove"_s, u"--window"_s, window_, QString::number(x), QString::number(y), u"click"_s, u"1"_s});
    }

    QStringList Prompts() const { return HostRun::Lines(run_.PromptLog()); }
    bool Shown(const QString& text, int times = 1) const
    {
        int seen = 0;
        for (const QString& line : Prompts())
            seen += line.contains(text) ? 1 : 0;
        return seen >= times;
    }
    bool WaitShown(const QString& text, int times = 1, int ms = 20000) const
    {
        return WaitFor([&] { return Shown(text, times); }, ms);
    }
    bool CardRead() const
    {
        for (const QString& line : HostRun::Lines(QDir(run_.StandIns()).filePath(u"ICK_IO.calls.jsonl"_s)))
            if (line.contains(u"\"ICK_DKH\""_s))
                return true;
        return false;
    }
    std::string HostErrors() const { return QString(u"prompts: "_s + Prompts().join(u" | "_s)).toStdString(); }
    // 刘一's prescriptions dispensed in this test: "CFLSH0:PFR000:FHR000", one a line.
    QString DispensedNow() const
    {
        return db_->Scalar(
            u"select string_agg(CFLSH0 || ':' || coalesce(PFR000::text, '') || ':' || "
            "coalesce(FHR000::text, ''), chr(10) order by CFLSH0) from YF_MZCF00 "
            "where BRID00 = 50001 and CFZT00 = '2' and not (CFLSH0 = any(string_to_array(:BEFORE, ',')))"_sql,
            {{u"BEFORE"_s, dispensedBefore_}});
    }
    void NoteDispensed()
    {
        dispensedBefore_ = db_->Scalar(
            u"select coalesce(string_agg(CFLSH0, ','), '') from YF_MZCF00 where BRID00 = 50001 and CFZT00 = '2'"_sql);
    }
    // The window's focus is somewhere in the form and its patient is read: F2, 刘一's list shown.
    void ReadTheCard()
    {
        // A click on the line grid gives the page the focus.
        Click(640, 520);
        Keys({u"F2"_s});
        ASSERT_TRUE(WaitFor([&] { return CardRead(); }, 20000)) << "F2 read no card; " << HostErrors();
    }

    // A case of a table after the first: the host of the last one ended, a fresh copy of the demo.
    void NextCase()
    {
        if (!host_)
            return;
        TearDown();
        host_.reset();
        extraArgs_.clear();
        db_ = std::make_unique<TestDatabase>();
    }

    // The acts of a host script run once the window is open (--script); it should end with a long wait so
    // that the window stays live for the keys.
    void Script(const QString& acts)
    {
        QFile::remove(run_.File(u"script.log"_s));
        scriptActs_ = 0;
        for (const QString& line : acts.split(u'\n'))
            scriptActs_ += line.trimmed().isEmpty() || line.trimmed().startsWith(u'#') ? 0 : 1;
        extraArgs_ = {u"--script"_s, run_.Write(u"acts.txt"_s, acts), u"--script-log"_s, run_.File(u"script.log"_s)};
    }
    // Returns once the script's last act (its long wait) has begun, every act before it run; a moment more
    // for what those acts left in the event queue.
    void WaitForScript()
    {
        ASSERT_TRUE(WaitFor([&] { return HostRun::Lines(run_.File(u"script.log"_s)).size() >= scriptActs_; }, 60000))
            << "the host's script did not reach its last act; " << HostErrors();
        QThread::msleep(300);
    }

    // A window of the host over its page (a modal dialog), given the X input focus as a person's click
    // would; empty when none is shown within the time.
    QString FocusDialog(int ms = 20000)
    {
        const QString pid = QString::number(host_->processId());
        QString dialog;
        WaitFor(
            [&] {
                const QStringList shown = Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n');
                dialog = shown.size() > 1 ? shown.last() : QString();
                return !dialog.isEmpty();
            },
            ms);
        if (!dialog.isEmpty())
            Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        return dialog;
    }

    // Once the dialog over the page has closed, the host's window takes the X input focus again (the virtual
    // display has no window manager to give it back).
    void BackToTheWindow()
    {
        const QString pid = QString::number(host_->processId());
        ASSERT_TRUE(WaitFor(
            [&] {
                return Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n').size() == 1;
            },
            20000))
            << "the dialog is still open; " << HostErrors();
        Xdo({u"windowfocus"_s, u"--sync"_s, window_});
    }

    // What the statement reads once it reads the expected text, or after the time what it read last.
    QString WaitValue(const Sql& sql, const QString& expected, int ms = 20000) const
    {
        QString value;
        WaitFor(
            [&] {
                value = db_->Scalar(sql);
                return value == expected;
            },
            ms);
        return value;
    }

    std::unique_ptr<TestDatabase> db_;
    HostRun run_;
    std::unique_ptr<QProcess> host_;
    QString window_;
    QString dispensedBefore_;
    QStringList extraArgs_; // after the action
    qsizetype scriptActs_ = 0;
};
