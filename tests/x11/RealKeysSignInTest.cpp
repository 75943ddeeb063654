// A person signs in through the host's dialog with real keys and types at once into the first page: on a display
// without a window manager nobody but the host hands its window the keyboard when the dialog goes.

#include "Database.h"
#include "RealKeys.h"

#include <csignal>

namespace {

class RealKeysSignIn : public RealKeys
{
protected:
    // The host started on the display as a person starts it: no operator, no answers and no prompt log, so the
    // sign-in dialog comes up (the workstation names 1001 and pharmacy 401 as its choice) and every prompt is a
    // window.
    void LaunchForTheDialog(const QString& action, const QStringList& more = {})
    {
        run_.Write(
            u"yf-host.ini"_s, u"[MAIN]\nOperatorNo=1001\nDeptNo=401\n[ICK]\nCOM=1;\nICKJ=M1;\nBRKL=SLE4442;\n"_s);
        qputenv("DISPLAY", XDisplay::Get().name.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // The test program keeps the module from showing windows; here its notices must be real boxes.
        const QByteArray promptMode = qgetenv("YF_PROMPT_MODE");
        qunsetenv("YF_PROMPT_MODE");
        host_ = run_.Start(
            QStringList {u"--db"_s, db_->ConnInfo(), u"--commands-log"_s, run_.CommandsLog(), u"--action"_s, action}
            + more);
        qputenv("YF_PROMPT_MODE", promptMode);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(host_->waitForStarted(10000)) << host_->errorString().toStdString();
    }
    // The stock-out 401 saved after `before`, as "department drug boxes", waited for up to 20 s: "nothing" when
    // none came.
    QString SavedStockOut(const QString& before) const
    {
        QString saved;
        WaitFor(
            [&] {
                saved = db_->Scalar(u"select coalesce(max(D.CKBMBH || ' ' || M.YPNM00 || ' ' || "
                                    "round(M.CKSL00 * M.ZHL000 / 24)), 'nothing') from YF_YPCKD0 D join YF_YPCKMX M "
                                    "on M.CKDH00 = D.CKDH00 where D.YFBMBH = 401 and D.CKDH00 > :BEFORE"_sql,
                    {{u"BEFORE"_s, before}});
                return saved != u"nothing"_s;
            },
            20000);
        return saved;
    }
    // In the sign-in dialog that has the keyboard: a wrong password, Enter on its box, the right one typed again
    // without a click; the stock-out page opens the pages-th time.
    void WrongPasswordThenTheRightOne(int pages)
    {
        Type(u"YF02"_s);
        Keys({u"Return"_s, u"Return"_s});
        ASSERT_FALSE(ShownWindow(u"警告"_s).isEmpty()) << "no box for the wrong password";
        QThread::msleep(300);
        Keys({u"Return"_s});
        const QString pid = QString::number(host_->processId());
        const auto shown = [&](const QString& title) {
            return !Xdo({u"search"_s, u"--all"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s, title}).isEmpty();
        };
        ASSERT_TRUE(WaitFor([&] { return !shown(u"警告"_s) && shown(u"登录"_s); }, 20000))
            << "the box stays or the dialog does not come back";
        QThread::msleep(300);
        Type(u"YF01"_s);
        Keys({u"Return"_s, u"Return"_s});
        EXPECT_TRUE(WaitFor([&] { return Announced(u"TfrmYF_YPCKD"_s, pages); }, 20000))
            << "the password typed again went nowhere";
    }
    // The next case of a table on a fresh copy of the demo, under a window manager when asked: openbox, for as
    // long as the case runs.
    void NextCaseOn(bool windowManager)
    {
        NextCase();
        wm_.reset();
        if (windowManager) {
            wm_ = std::make_unique<WindowManager>(XDisplay::Get().name);
            ASSERT_TRUE(wm_->error.isEmpty()) << wm_->error.toStdString();
        }
    }
    // The case on a bare display, then under a window manager.
    void OnBothDisplays(const std::function<void()>& oneCase)
    {
        for (const bool windowManager : {false, true}) {
            SCOPED_TRACE(windowManager ? "window manager" : "bare display");
            ASSERT_NO_FATAL_FAILURE(NextCaseOn(windowManager));
            oneCase();
            if (HasFatalFailure())
                return;
        }
    }
    bool Announced(const QString& form, int times = 1) const
    {
        int seen = 0;
        for (const QString& line : HostRun::Lines(run_.CommandsLog()))
            if (line.startsWith(u"NEWDLLCONTAINERFORM@"_s) && line.contains(u',' + form + u','))
                ++seen;
        return seen >= times;
    }

    std::unique_ptr<WindowManager> wm_;
};

const Sql kNoPassword = u"update BM_YGBM00 set YHKL00 = null where YGBH00 = 1001;"
                        "delete from yf_password_held where YGBH00 = 1001"_sql;
// A stock-out typed through from Alt+A: to 内科, 阿莫西林胶囊, 2 boxes, saved.
const QStringList kStockOut {u"alt+a"_s, u"Return"_s, u"2"_s, u"0"_s, u"1"_s, u"Return"_s, u"Return"_s, u"Return"_s,
    u"Return"_s, u"Return"_s, u"a"_s, u"m"_s, u"x"_s, u"l"_s, u"j"_s, u"n"_s, u"Return"_s, u"2"_s, u"Return"_s,
    u"alt+s"_s};

// The pharmacist signs in with the password, Enter (on to the OK button) and Enter, and types a stock-out at once,
// as in the stock-out entry's own case: Alt+A needs the window to hold the keyboard. Also when his first sign-in
// (no password yet) tells him his new password in a notice he closes with Enter. Typed after a glance at the
// page, or straight on from the Enter that closes the dialog or the notice, as a badge scanner or a fast hand
// types: the first key comes 10 ms after it, while the host is still signing him in.
TEST_F(RealKeysSignIn, AStockOutTypedStraightAfterTheSignInIsSaved)
{
    const struct
    {
        const char* road;
        Sql before; // what the workstation's database holds for him
        QString password;
        bool notice;
        bool straightOn; // no pause between the closing Enter and the stock-out's keys
    } cases[] = {
        {"the dialog", u"select 1"_sql, u"YF01"_s, false, false},
        {"the first-password notice", kNoPassword, QString(), true, false},
        {"straight on from the dialog", u"select 1"_sql, u"YF01"_s, false, true},
        {"straight on from the first-password notice", kNoPassword, QString(), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        NextCase();
        db_->Exec(c.before);
        const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
        ASSERT_NO_FATAL_FAILURE(LaunchForTheDialog(u"ACT_YF_CKDSR"_s));
        const QString dialog = ShownWindow(u"登录"_s);
        ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
        // The dialog takes the focus as a person's click gives it.
        Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        if (!c.password.isEmpty())
            Type(c.password);
        // The stock-out's first keys, Alt+A to a new one and Enter on to its receiver. Straight on, they follow
        // the closing Enter as a scanner types: 10 ms a key.
        const QStringList first {u"alt+a"_s, u"Return"_s};
        const auto closeWithEnter = [&](const QStringList& closing) {
            if (c.straightOn)
                Xdo(QStringList {u"key"_s, u"--delay"_s, u"10"_s} + closing + first);
            else
                Keys(closing);
        };
        if (c.notice)
            Keys({u"Return"_s, u"Return"_s});
        else
            closeWithEnter({u"Return"_s, u"Return"_s});
        const QString pid = QString::number(host_->processId());
        if (c.notice) {
            ASSERT_FALSE(ShownWindow(u"提示"_s).isEmpty()) << "no notice of the new password";
            // The notice holds the keyboard: Enter closes it.
            QThread::msleep(300);
            closeWithEnter({u"Return"_s});
        }
        ASSERT_TRUE(WaitFor([&] { return Announced(u"TfrmYF_YPCKD"_s) || host_->state() != QProcess::Running; }, 60000))
            << "the host never opened the stock-out page";
        ASSERT_EQ(host_->state(), QProcess::Running);
        ASSERT_TRUE(WaitFor(
            [&] {
                const QStringList shown = Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n');
                return shown.size() == 1 && !shown.first().isEmpty();
            },
            30000))
            << "the host's window alone is not shown";
        // A glance at the page, then the keys: nothing gives the window the keyboard but the host itself.
        if (!c.straightOn) {
            QThread::msleep(300);
            Keys(first);
        }
        Type(u"201"_s); // 内科
        Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
        Type(u"amxljn"_s); // 阿莫西林胶囊
        Keys({u"Return"_s});
        Type(u"2"_s);
        Keys({u"Return"_s, u"alt+s"_s});
        const QString saved = SavedStockOut(before);
        EXPECT_EQ(saved, u"201 1001 2"_s) << "the keys typed after the sign-in went nowhere";
    }
}

// The whole stock-out typed straight on from the sign-in, 10 ms a key, as a pharmacist who knows the window types
// ahead: on a busy server the page is still being built while he types, and the keys reach it once it is shown.
// Signed in by the workstation (the window comes up and opens the page at once), through the dialog's Enter, or
// through the Enter that closes his first sign-in's notice of his new password; on a bare display and under a
// window manager.
TEST_F(RealKeysSignIn, AWholeStockOutTypedAheadOfItsPageIsSaved)
{
    enum class Road { Workstation, Dialog, Notice };
    const struct
    {
        const char* road;
        Road how;
        bool windowManager;
    } cases[] = {
        {"signed in by the workstation, bare display", Road::Workstation, false},
        {"the dialog, bare display", Road::Dialog, false},
        {"the first-password notice, bare display", Road::Notice, false},
        {"signed in by the workstation, window manager", Road::Workstation, true},
        {"the dialog, window manager", Road::Dialog, true},
        {"the first-password notice, window manager", Road::Notice, true},
    };
    const QStringList fast {u"key"_s, u"--delay"_s, u"10"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_NO_FATAL_FAILURE(NextCaseOn(c.windowManager));
        if (c.how == Road::Notice)
            db_->Exec(kNoPassword);
        const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
        // A busy server: the page's first read (the kinds of stock-out) waits until every key is typed.
        auto owner = db_->ConnectAsOwner();
        auto busy = std::make_unique<Transaction>(owner.get());
        owner->Execute(u"lock table BM_YFCKLX in access exclusive mode"_sql);
        const QString pid = [&] {
            if (c.how == Road::Workstation)
                Launch(u"ACT_YF_CKDSR"_s, u"ok,ok,ok"_s);
            else
                LaunchForTheDialog(u"ACT_YF_CKDSR"_s);
            return QString::number(host_->processId());
        }();
        ASSERT_FALSE(HasFatalFailure());
        if (c.how == Road::Workstation) {
            // He types as soon as the window is up.
            ASSERT_TRUE(WaitFor(
                [&] {
                    return !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).isEmpty();
                },
                30000))
                << "the host's window is not shown";
            Xdo(fast + kStockOut);
        } else {
            const QString dialog = ShownWindow(u"登录"_s);
            ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
            Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
            if (c.how == Road::Dialog) {
                Type(u"YF01"_s);
                Xdo(fast + QStringList {u"Return"_s, u"Return"_s} + kStockOut);
            } else {
                Keys({u"Return"_s, u"Return"_s});
                ASSERT_FALSE(ShownWindow(u"提示"_s).isEmpty()) << "no notice of the new password";
                QThread::msleep(300);
                Xdo(fast + QStringList {u"Return"_s} + kStockOut);
            }
        }
        busy->Rollback();
        const QString saved = SavedStockOut(before);
        EXPECT_EQ(saved, u"201 1001 2"_s) << "keys typed ahead of the page went nowhere; " << HostErrors();
    }
}

// A mistyped password: "密码不对!" closed with Enter, the dialog comes back with the keyboard on its password, and
// the password typed again signs him in, without a click, on a bare display and under a window manager.
TEST_F(RealKeysSignIn, AfterAWrongPasswordTheDialogHasTheKeyboardAgain)
{
    OnBothDisplays([&] {
        ASSERT_NO_FATAL_FAILURE(LaunchForTheDialog(u"ACT_YF_CKDSR"_s));
        const QString dialog = ShownWindow(u"登录"_s);
        ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
        Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        WrongPasswordThenTheRightOne(1);
    });
}

// The Enter that closes the sign-in dialog, or his first sign-in's notice of his new password, and the stock-out
// typed straight on while the workstation is too busy to read a key (the host stopped for the moment): the keys
// the host reads together with that Enter, after it, still reach the page, not the dialog or the notice. On a bare
// display and under a window manager.
TEST_F(RealKeysSignIn, KeysReadTogetherWithTheEnterThatClosesTheSignInReachThePage)
{
    const struct
    {
        const char* road;
        bool notice;
        bool windowManager;
    } cases[] = {
        {"the dialog, bare display", false, false},
        {"the first-password notice, bare display", true, false},
        {"the dialog, window manager", false, true},
        {"the first-password notice, window manager", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_NO_FATAL_FAILURE(NextCaseOn(c.windowManager));
        if (c.notice)
            db_->Exec(kNoPassword);
        const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
        ASSERT_NO_FATAL_FAILURE(LaunchForTheDialog(u"ACT_YF_CKDSR"_s));
        const QString dialog = ShownWindow(u"登录"_s);
        ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
        Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        QStringList closing {u"Return"_s};
        if (c.notice) {
            Keys({u"Return"_s, u"Return"_s});
            ASSERT_FALSE(ShownWindow(u"提示"_s).isEmpty()) << "no notice of the new password";
            QThread::msleep(300);
        } else {
            Type(u"YF01"_s);
            closing << u"Return"_s;
        }
        ::kill(pid_t(host_->processId()), SIGSTOP);
        Xdo(QStringList {u"key"_s, u"--delay"_s, u"10"_s} + closing + kStockOut);
        ::kill(pid_t(host_->processId()), SIGCONT);
        const QString saved = SavedStockOut(before);
        EXPECT_EQ(saved, u"201 1001 2"_s) << "the keys read with the closing Enter went nowhere";
    }
}

// The connection lost while he works: the next page he opens asks him to sign in again. A mistyped password there
// ("密码不对!" closed with Enter) leaves the dialog with the keyboard, and the password typed again signs him in on
// the new connection, without a click, on a bare display and under a window manager.
TEST_F(RealKeysSignIn, SigningInAgainAfterAWrongPasswordTheDialogHasTheKeyboard)
{
    OnBothDisplays([&] {
        // The second page is opened a moment after the first, once the connection is gone.
        ASSERT_NO_FATAL_FAILURE(LaunchForTheDialog(
            u"ACT_YF_CKDSR"_s, {u"--pause"_s, u"6"_s, u"--action"_s, u"ACT_YF_CKDSR"_s, u"--pause"_s, u"600"_s}));
        const QString dialog = ShownWindow(u"登录"_s);
        ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
        Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        Type(u"YF01"_s);
        Keys({u"Return"_s, u"Return"_s});
        ASSERT_TRUE(WaitFor([&] { return Announced(u"TfrmYF_YPCKD"_s); }, 20000)) << "the first sign-in failed";
        const Sql hisSessions = u"select count(*) from yf_signed_in s join pg_stat_activity a on a.pid = s.pid and "
                                "a.backend_start = s.backend_start where s.YGBH00 = 1001"_sql;
        ASSERT_EQ(db_->Scalar(hisSessions), u"1"_s);
        // Lost once the first page is built and the host waits.
        ASSERT_TRUE(WaitFor(
            [&] {
                return db_->Scalar(u"select count(*) from yf_signed_in s join pg_stat_activity a on a.pid = s.pid "
                                   "and a.backend_start = s.backend_start where s.YGBH00 = 1001 and a.state = 'idle' "
                                   "and a.state_change < now() - interval '300 milliseconds'"_sql)
                    == u"1"_s;
            },
            20000))
            << "the first page is not built";
        db_->ExecAsAdministrator(u"select pg_terminate_backend(s.pid) from yf_signed_in s join pg_stat_activity a "
                                 "on a.pid = s.pid and a.backend_start = s.backend_start where s.YGBH00 = 1001"_sql);
        const QString again = ShownWindow(u"登录"_s);
        ASSERT_FALSE(again.isEmpty()) << "no dialog to sign in again";
        QThread::msleep(300);
        WrongPasswordThenTheRightOne(2);
        EXPECT_EQ(db_->Scalar(hisSessions), u"1"_s) << "not signed in on the new connection";
    });
}

// His first sign-in's notice of his new password closed with Enter, and the stock-out typed straight on while the
// keyboard moves on from the notice: the workstation too busy to read a key (the host stopped once the notice has
// gone) and the window manager too busy to hand the keyboard on (stopped before the Enter). The mouse rests on the
// desktop. The keys reach the page, not the desktop; on a bare display and under a window manager.
TEST_F(RealKeysSignIn, KeysTypedWhileTheKeyboardMovesOnFromTheNoticeReachThePage)
{
    OnBothDisplays([&] {
        db_->Exec(kNoPassword);
        const QString before = db_->Scalar(u"select coalesce(max(CKDH00), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
        ASSERT_NO_FATAL_FAILURE(LaunchForTheDialog(u"ACT_YF_CKDSR"_s));
        const QString dialog = ShownWindow(u"登录"_s);
        ASSERT_FALSE(dialog.isEmpty()) << "no sign-in dialog";
        Xdo({u"windowfocus"_s, u"--sync"_s, dialog});
        Keys({u"Return"_s, u"Return"_s});
        const QString notice = ShownWindow(u"^提示$"_s);
        ASSERT_FALSE(notice.isEmpty()) << "no notice of the new password";
        QThread::msleep(300);
        Xdo({u"mousemove"_s, u"0"_s, u"0"_s});
        const auto pause = [](qint64 pid, bool stop) { ::kill(pid_t(pid), stop ? SIGSTOP : SIGCONT); };
        if (wm_)
            pause(wm_->Pid(), true);
        Keys({u"Return"_s});
        const QString pid = QString::number(host_->processId());
        const bool gone = WaitFor(
            [&] {
                return !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid}).split(u'\n').contains(notice);
            },
            20000);
        pause(host_->processId(), true);
        Xdo(QStringList {u"key"_s, u"--delay"_s, QString::number(kKeyDelayMs)} + kStockOut);
        pause(host_->processId(), false);
        if (wm_)
            pause(wm_->Pid(), false);
        ASSERT_TRUE(gone) << "Enter did not close the notice";
        EXPECT_EQ(SavedStockOut(before), u"201 1001 2"_s) << "the keys typed as the notice went were lost";
    });
}

} // namespace
