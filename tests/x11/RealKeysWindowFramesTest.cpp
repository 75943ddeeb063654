// The module's boxes and dialogs under a window manager (openbox), as at a workstation: each shows the close button
// only, stands over the window it was opened from, and that window stays in front of the host's window meanwhile.

#include "RealKeys.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QRegularExpression>

namespace {

// What a program of its own printed on the display.
QString FramesProbe(const XDisplay& display, const QString& program)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display.name);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + u"/"_s + program);
    EXPECT_TRUE(probe.waitForFinished(120000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// One line of xprop's answer about a window of the display.
QString WindowProp(const QString& window, const QString& property)
{
    QProcess prop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, XDisplay::Get().name);
    prop.setProcessEnvironment(env);
    prop.start(
        u"xprop"_s, window.isEmpty() ? QStringList {u"-root"_s, property} : QStringList {u"-id"_s, window, property});
    prop.waitForFinished(10000);
    return QString::fromUtf8(prop.readAllStandardOutput()).trimmed();
}

QString Hex(const QString& window)
{
    return u"0x"_s + QString::number(window.toULongLong(), 16);
}

// The module's sources (no tests, builds or benchmarks), by their path under the source folder.
QMap<QString, QString> ModuleSources(const QString& pattern)
{
    QMap<QString, QString> sources;
    QDirIterator files(yftest::SourceDir(), {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(yftest::SourceDir()).relativeFilePath(path);
        if (relative.startsWith(u"tests/"_s) || relative.startsWith(u"build"_s) || relative.startsWith(u"bench/"_s))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            sources.insert(relative, QString::fromUtf8(file.readAll()));
    }
    return sources;
}

// The dialogs of the sources that take text and have buttons with a letter: each class of QDialog or TModalDialog
// whose files make a button text with "(&X)" and an edit that takes text.
QStringList DialogsThatTakeTextAndLetters()
{
    static const QRegularExpression dialogClass(u"class (\\w+)(?: final)? : public (?:TModalDialog|QDialog)\\b"_s);
    static const QRegularExpression letter(u"\\(&[A-Za-z]\\)"_s);
    static const QRegularExpression edit(u"QLineEdit|setEditable\\(true\\)|MaskEdit|LookupEdit"_s);
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QStringList found;
    const QMap<QString, QString> headers = ModuleSources(u"*.h"_s);
    for (auto header = headers.begin(); header != headers.end(); ++header) {
        const QString& declared = header.value();
        const QString made = declared + read(yftest::SourceDir() + u"/"_s + header.key().chopped(2) + u".cpp"_s);
        for (auto it = dialogClass.globalMatch(declared); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (made.contains(letter) && made.contains(edit))
                found << name;
        }
    }
    found.sort();
    return found;
}

} // namespace

// The message box, the input box, a modal dialog and a form shown as a dialog (one its show step makes larger), over
// the host's window, over a form of its own and over a dialog. Boxes and dialogs stand centred over the host's
// window, a form shown as a dialog over the window it was opened from, frame over frame.
TEST(RealKeysWindowFrames, BoxesAndDialogsShowTheCloseButtonOnlyAndStandOverTheWindowTheyWereOpenedFrom)
{
    const XDisplay& display = XDisplay::Get();
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
    WindowManager wm(display.name);
    ASSERT_TRUE(wm.error.isEmpty()) << wm.error.toStdString();
    EXPECT_EQ(FramesProbe(display, u"x11_dialog_frames"_s),
        u"box: owner=药房管理 close=yes minimise=no maximise=no centred=yes\n"
        "box over a form: owner=病区口服发药 close=yes minimise=no maximise=no form in front=yes\n"
        "form as a dialog: owner=病区口服发药 centred=yes\n"
        "dialog: owner=药房管理 close=yes minimise=no maximise=no centred=yes\n"
        "box over a dialog: owner=选择病区 close=yes minimise=no maximise=no dialog in front=yes\n"
        "input box: owner=药房管理 close=yes minimise=no maximise=no centred=yes"_s);
}

// The places the boxes and dialogs test above stands for are every place the module shows a window modally: a
// module form is made modal only by RunModalForm (centred over the window it is opened from, owned by it, Enter and
// Esc), and each form's own ShowModal goes through it; a dialog is a TModalDialog (centred by ShowModal) or a QDialog
// that Qt places over its window. A form made modal in a loop of its own is named.
TEST(RealKeysWindowFrames, EveryFormShownModallyGoesThroughTheOnePlaceThatCentresIt)
{
    static const QRegularExpression modal(u"setWindowModality\\s*\\(\\s*Qt::(?:Application|Window)Modal"_s);
    static const QRegularExpression ownShowModal(u"\\b(\\w+)::ShowModal\\s*\\(\\s*\\)\\s*\\{"_s);
    // The one place, and a progress dialog (a QDialog, placed by Qt over the window it belongs to).
    const QStringList allowed {u"controls/uModalForm.cpp"_s, u"outpatient/uRunProgress.cpp"_s};
    int forms = 0;
    const QMap<QString, QString> sources = ModuleSources(u"*.cpp"_s);
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        if (it.value().contains(modal)) {
            EXPECT_TRUE(allowed.contains(it.key())) << it.key().toStdString() << " makes a window modal itself";
        }
        for (auto found = ownShowModal.globalMatch(it.value()); found.hasNext();) {
            const QRegularExpressionMatch m = found.next();
            if (m.captured(1) == u"TModalDialog"_s)
                continue;
            const qsizetype end = it.value().indexOf(u"\n}"_s, m.capturedEnd());
            EXPECT_TRUE(it.value().mid(m.capturedEnd(), end - m.capturedEnd()).contains(u"RunModalForm("_s))
                << it.key().toStdString() << ": " << m.captured(1).toStdString()
                << "::ShowModal shows the form modally without RunModalForm";
            ++forms;
        }
    }
    EXPECT_GT(forms, 0) << "no form's ShowModal found in the sources";
}

// Every dialog that takes text in an edit and has buttons with a letter (the list read from the sources), under
// openbox: after "12" typed in each of its edits, Alt with each button's letter runs that button and types nothing.
TEST(RealKeysWindowFrames, EveryDialogThatTakesTextRunsEachButtonsLetterAndTypesNoneOfThem)
{
    const XDisplay& display = XDisplay::Get();
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
    WindowManager wm(display.name);
    ASSERT_TRUE(wm.error.isEmpty()) << wm.error.toStdString();
    // Shown only with a database behind them: the patient chooser reads the wards as it is made, the signature's
    // sign-in its signers as it shows.
    const QStringList elsewhere {u"TInpatientChooser"_s, u"TfrmCAlogin"_s};
    QStringList walked, faults;
    for (const QString& line : FramesProbe(display, u"x11_dialog_keys"_s).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"walked "_s))
            walked << line.mid(7).section(u':', 0, 0).section(u' ', 0, 0);
        else if (!line.startsWith(u"not walked "_s))
            faults << line;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    const QStringList dialogs = DialogsThatTakeTextAndLetters();
    EXPECT_FALSE(dialogs.isEmpty()) << "no dialog found in the sources";
    for (const QString& dialog : dialogs)
        EXPECT_TRUE(walked.contains(dialog) || elsewhere.contains(dialog))
            << dialog.toStdString() << " takes text and has buttons with a letter, and is not walked";
}

// A row added to the progress window while a batch print holds the interface thread: the window is on the screen,
// painted, before the print goes on, and the timers of the window under it wait.
TEST(RealKeysWindowFrames, TheProgressWindowIsPaintedWhenARowIsAddedAndNoTimerRunsMeanwhile)
{
    const XDisplay& display = XDisplay::Get();
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
    for (const bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "openbox" : "bare display");
        std::unique_ptr<WindowManager> wm;
        if (withManager) {
            wm = std::make_unique<WindowManager>(display.name);
            ASSERT_TRUE(wm->error.isEmpty()) << wm->error.toStdString();
        }
        EXPECT_EQ(FramesProbe(display, u"x11_progress_window"_s), u"painted=yes timer ticks during the call=0"_s);
    }
}

class RealKeysUnderAWindowManager : public RealKeys
{
protected:
    void SetUp() override
    {
        RealKeys::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        wm_ = std::make_unique<WindowManager>(XDisplay::Get().name);
        ASSERT_TRUE(wm_->error.isEmpty()) << wm_->error.toStdString();
    }
    void TearDown() override
    {
        RealKeys::TearDown();
        wm_.reset();
    }
    std::unique_ptr<WindowManager> wm_;
};

// The oral run of 内科病区 under openbox: Alt+F dispenses its first patient and "发药成功!" shows over the ward's
// window, which stays in front of the host's window; the box offers the close button only.
TEST_F(RealKeysUnderAWindowManager, TheWardsWindowStaysInFrontWhileItsBoxShows)
{
    qputenv("DISPLAY", XDisplay::Get().name.toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    const QByteArray promptMode = qgetenv("YF_PROMPT_MODE");
    qunsetenv("YF_PROMPT_MODE");
    host_ = run_.Start({u"--db"_s, db_->ConnInfo(), u"--operator"_s, u"1011"_s, u"--dept"_s, u"402"_s, u"--passwords"_s,
        WritePasswords(*db_, run_.File(u"answers.pw"_s)), u"--commands-log"_s, run_.CommandsLog(), u"--action"_s,
        u"ACT_YF_BQKFFY"_s});
    qputenv("YF_PROMPT_MODE", promptMode);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(host_->waitForStarted(10000)) << host_->errorString().toStdString();
    const QString chooser = ShownWindow(u"选择病区"_s);
    ASSERT_FALSE(chooser.isEmpty()) << "the ward chooser did not open";
    Xdo({u"windowactivate"_s, u"--sync"_s, chooser});
    Keys({u"Return"_s});
    const QString ward = ShownWindow(u"病区口服发药.*--内科病区"_s);
    ASSERT_FALSE(ward.isEmpty()) << "the ward's window did not open";
    const QString host = ShownWindow(u"^药房管理 - "_s);
    ASSERT_FALSE(host.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == ward; }, 10000))
        << "the ward's window did not take the keyboard";
    Keys({u"alt+f"_s});
    const QString box = ShownWindow(u"^提示$"_s);
    ASSERT_FALSE(box.isEmpty()) << "Alt+F showed nothing";
    QString actions;
    ASSERT_TRUE(WaitFor(
        [&] {
            actions = WindowProp(box, u"_NET_WM_ALLOWED_ACTIONS"_s);
            return actions.contains(u"_NET_WM_ACTION_CLOSE"_s);
        },
        10000))
        << actions.toStdString();
    QThread::msleep(300); // the manager restacks once it has framed the box
    EXPECT_FALSE(actions.contains(u"_NET_WM_ACTION_MINIMIZE"_s)) << actions.toStdString();
    EXPECT_FALSE(actions.contains(u"_NET_WM_ACTION_MAXIMIZE"_s)) << actions.toStdString();
    EXPECT_TRUE(WindowProp(box, u"WM_TRANSIENT_FOR"_s).endsWith(Hex(ward)))
        << WindowProp(box, u"WM_TRANSIENT_FOR"_s).toStdString() << " is not the ward's window "
        << Hex(ward).toStdString();
    const QString stacking = WindowProp({}, u"_NET_CLIENT_LIST_STACKING"_s);
    EXPECT_GT(stacking.indexOf(Hex(ward)), stacking.indexOf(Hex(host)))
        << "the ward's window went behind the host's: " << stacking.toStdString();
    // The box has the keyboard under the manager: Enter answers it, and the ward's window takes the keys again.
    ASSERT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == box; }, 10000)) << "the box has not the keyboard";
    Keys({u"Return"_s});
    EXPECT_TRUE(WaitFor(
        [&] {
            return !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(host_->processId())})
                        .split(u'\n')
                        .contains(box);
        },
        20000))
        << "Enter did not answer the box";
    EXPECT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == ward; }, 10000))
        << "the ward's window did not take the keyboard back";
}

// The packing machine's box of the remake window under openbox, its list dropped down as it opens: once a machine is
// picked from the list (Down, Enter) or a name typed after Esc, Alt+Q confirms the box and Alt+C cancels it; neither
// letter goes into the name: the box is gone.
TEST_F(RealKeysUnderAWindowManager, AltQAndAltCAnswerThePackerBoxOnceAMachineIsPickedOrTyped)
{
    const struct
    {
        const char* name;
        QStringList keys;
    } cases[] = {
        {"picked, Alt+Q", {u"Down"_s, u"Return"_s, u"alt+q"_s}},
        {"picked, Alt+C", {u"Down"_s, u"Return"_s, u"alt+c"_s}},
        {"typed, Alt+Q", {u"Escape"_s, u"x"_s, u"alt+q"_s}},
        {"typed, Alt+C", {u"Escape"_s, u"x"_s, u"alt+c"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        db_->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00, LBBZ00, XSXH00) values"
                  " ('住院片剂包药机编号名称', '1', '1号包药机', '1', '0', 1),"
                  " ('住院片剂包药机编号名称', '2', '2号包药机', '1', '0', 2)"
                  " on conflict (ZDMC00, BH0000) do update set MC0000 = excluded.MC0000"_sql);
        qputenv("DISPLAY", XDisplay::Get().name.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        const QByteArray promptMode = qgetenv("YF_PROMPT_MODE");
        qunsetenv("YF_PROMPT_MODE");
        host_ = run_.Start({u"--db"_s, db_->ConnInfo(), u"--operator"_s, u"1011"_s, u"--dept"_s, u"402"_s,
            u"--passwords"_s, WritePasswords(*db_, run_.File(u"answers.pw"_s)), u"--commands-log"_s, run_.CommandsLog(),
            u"--action"_s, u"ACT_YF_BYDCZ"_s, u"--script"_s,
            run_.Write(u"acts.txt"_s, u"click btnGBYJ\nwait 60000\n"_s)});
        qputenv("YF_PROMPT_MODE", promptMode);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_TRUE(host_->waitForStarted(10000)) << host_->errorString().toStdString();
        const QString box = ShownWindow(u"^包药机$"_s, 60000);
        ASSERT_FALSE(box.isEmpty()) << "the packer box did not open";
        Xdo({u"windowactivate"_s, u"--sync"_s, box});
        QThread::msleep(500); // its list drops down once it shows
        Keys(c.keys);
        EXPECT_TRUE(WaitFor(
            [&] {
                return !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(host_->processId())})
                            .split(u'\n')
                            .contains(box);
            },
            10000))
            << "the box is still open";
    }
}
