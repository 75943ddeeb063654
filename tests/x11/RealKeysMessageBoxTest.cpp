// Real message boxes and windows of their own on the display without a window manager, answered and left by
// keys: the keys typed straight after one closes go on to the window that had them. The host runs with no
// answers given, so every prompt is the module's real box; what the keys did is read from the database.

#include "RealKeys.h"

#include <QCoreApplication>

namespace {

class RealKeysMessageBox : public RealKeys
{
protected:
    // As Open, with real boxes: returns once the page of the form is shown and its window has the X input focus.
    void OpenWithBoxes(const QString& action, const QString& form)
    {
        ASSERT_NO_FATAL_FAILURE(LaunchWithBoxes(action));
        ASSERT_NO_FATAL_FAILURE(WaitForPage(form));
        ASSERT_EQ(host_->state(), QProcess::Running) << Screen();
        window_ = ShownWindow(u"."_s);
        ASSERT_FALSE(window_.isEmpty()) << "no window of the host is shown";
        int code = -1;
        Xdo({u"windowfocus"_s, u"--sync"_s, window_}, &code);
        ASSERT_EQ(code, 0) << "the host's window cannot take the focus";
    }

    // The module's box with the caption ("提示", "警告", "错误") shown; its window, empty when none shows.
    QString Box(const QString& caption = u"提示"_s) const { return ShownWindow(u"^"_s + caption + u"$"_s, 20000); }
    bool Gone(const QString& window) const
    {
        return WaitFor(
            [&] {
                return !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(host_->processId())})
                            .split(u'\n')
                            .contains(window);
            },
            20000);
    }

    // The host's shown windows by title and the title of the window with the X input focus, for a failure.
    std::string Screen() const
    {
        QStringList shown;
        if (host_ && host_->state() == QProcess::Running)
            for (const QString& w :
                Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(host_->processId())})
                    .split(u'\n', Qt::SkipEmptyParts))
                shown << Xdo({u"getwindowname"_s, w});
        const QString focus = Xdo({u"getwindowfocus"_s});
        const QString focused = focus.isEmpty() ? QString() : Xdo({u"getwindowname"_s, focus});
        return QString(u"shown: "_s + shown.join(u" | "_s) + u"; the keyboard's window: "_s
            + (focused.isEmpty() ? u"none of the host's"_s : focused))
            .toStdString();
    }

    // Pharmacy 401's stock-outs saved in this test to its departments: "receiver drug boxes", in line order.
    QString StockOutsNow() const
    {
        return db_->Scalar(u"select string_agg(H.CKBMBH || ' ' || M.YPNM00 || ' ' || round(M.CKSL00 * M.ZHL000 /"
                           " D.K2J000), ',' order by H.CKDH00, M.YPCKPC) from YF_YPCKD0 H"
                           " join YF_YPCKMX M on M.CKDH00 = H.CKDH00 join BM_YD0000 D on D.YPNM00 = M.YPNM00"
                           " where H.YFBMBH = 401 and not (H.CKDH00 = any(string_to_array(:B, ',')))"_sql,
            {{u"B"_s, before_}});
    }
    // A stock-out to 内科 typed through from Alt+A: the receiver, on to the drug, its initials and the quantity,
    // Alt+S.
    void TypeStockOut(const QString& drug, const QString& boxes)
    {
        Keys({u"alt+a"_s, u"Return"_s});
        Type(u"201"_s); // 内科
        Keys({u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s, u"Return"_s});
        Type(drug);
        Keys({u"Return"_s});
        Type(boxes);
        Keys({u"Return"_s, u"alt+s"_s});
    }

    // The oral run's ward chooser answered with Enter: returns once the window of 内科病区 it opens has the X
    // input focus. The statements run on the database first.
    void OpenTheWardsWindow(const Sql& setUp = u"select 1"_sql)
    {
        db_->Exec(setUp);
        ASSERT_NO_FATAL_FAILURE(LaunchWithBoxes(u"ACT_YF_BQKFFY"_s, u"1011"_s, u"402"_s));
        const QString chooser = ShownWindow(u"选择病区"_s);
        ASSERT_FALSE(chooser.isEmpty()) << "the ward chooser did not open; " << Screen();
        Xdo({u"windowfocus"_s, u"--sync"_s, chooser});
        Keys({u"Return"_s});
        ward_ = ShownWindow(u"病区口服发药.*--内科病区"_s);
        ASSERT_FALSE(ward_.isEmpty()) << "the ward's window did not open; " << Screen();
        ASSERT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == ward_; }, 10000))
            << "the ward's window did not take the keyboard; " << Screen();
    }

    QString before_;
    QString ward_;
};

// Alt+D on the stock-out shown asks "您真的要删除当前单据吗？"; "N" keeps it, and the stock-out typed at once
// after it is saved (the keys went on to the page, not to nobody).
TEST_F(RealKeysMessageBox, NoToTheDeleteQuestionThenAStockOutTypedAtOnceIsSaved)
{
    before_ = db_->Scalar(u"select coalesce(string_agg(CKDH00, ','), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
    ASSERT_FALSE(before_.isEmpty()) << "the demo has no stock-out of pharmacy 401 to delete";
    ASSERT_NO_FATAL_FAILURE(OpenWithBoxes(u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s));
    Keys({u"alt+d"_s});
    const QString question = Box();
    ASSERT_FALSE(question.isEmpty()) << "Alt+D asked nothing; " << Screen();
    Type(u"n"_s);
    TypeStockOut(u"amxljn"_s, u"2"_s); // 阿莫西林胶囊
    EXPECT_TRUE(Gone(question)) << Screen();
    EXPECT_TRUE(WaitFor([&] { return StockOutsNow() == u"201 1001 2"_s; }, 20000))
        << StockOutsNow().toStdString() << "; " << Screen();
    EXPECT_EQ(db_->Scalar(u"select count(*) from YF_YPCKD0 where CKDH00 = any(string_to_array(:B, ','))"_sql,
                  {{u"B"_s, before_}}),
        QString::number(before_.count(u',') + 1))
        << "a stock-out was deleted";
}

// A stock-out saved shows "保存成功!"; Enter closes it and the second stock-out typed at once after it is saved
// too.
TEST_F(RealKeysMessageBox, EnterOnTheSavedMessageThenASecondStockOutTypedAtOnceIsSaved)
{
    before_ = db_->Scalar(u"select coalesce(string_agg(CKDH00, ','), '') from YF_YPCKD0 where YFBMBH = 401"_sql);
    ASSERT_NO_FATAL_FAILURE(OpenWithBoxes(u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s));
    TypeStockOut(u"amxljn"_s, u"2"_s); // 阿莫西林胶囊
    const QString saved = Box();
    ASSERT_FALSE(saved.isEmpty()) << "the first stock-out showed no box; " << Screen();
    ASSERT_EQ(StockOutsNow(), u"201 1001 2"_s) << Screen();
    Keys({u"Return"_s});
    TypeStockOut(u"blgkl"_s, u"1"_s); // 板蓝根颗粒
    EXPECT_TRUE(WaitFor([&] { return StockOutsNow() == u"201 1001 2,201 1101 1"_s; }, 20000))
        << StockOutsNow().toStdString() << "; " << Screen();
}

// 刘一's card read with F2 asks "该挂号号已经存在处方,是否将原处方调出修改?"; "N" starts a new prescription, and the
// doctor and lines typed at once after it are priced with it.
TEST_F(RealKeysMessageBox, NoToOpeningTheEarlierPrescriptionThenALineTypedAtOnceIsPriced)
{
    before_ = db_->Scalar(u"select coalesce(string_agg(CFLSH0, ','), '') from YF_MZCF00 where BRID00 = 50001"_sql);
    ASSERT_NO_FATAL_FAILURE(OpenWithBoxes(u"ACT_YF_MZCFGJ"_s, u"TfrmYF_MZCFGJ"_s));
    Keys({u"F2"_s});
    const QString question = Box();
    ASSERT_FALSE(question.isEmpty()) << "F2 asked nothing; " << Screen();
    Type(u"n"_s);
    Keys({u"alt+a"_s});
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+s"_s}, 5); // 阿莫西林胶囊
    const Sql priced = u"select string_agg(h.GHH000 || ' ' || h.YSGZH0 || ' ' || m.YPNM00 || ' ' || m.YPZSL0::float8,"
                       " ',' order by m.CFID00) from YF_MZCF00 h join YF_MZCFMX m on m.CFLSH0 = h.CFLSH0"
                       " where h.BRID00 = 50001 and not (h.CFLSH0 = any(string_to_array(:B, ',')))"_sql;
    EXPECT_TRUE(WaitFor(
        [&] {
            return db_->Scalar(priced, {{u"B"_s, before_}}) == u"MZ0000060001 2001 1001 2"_s;
        },
        20000))
        << db_->Scalar(priced, {{u"B"_s, before_}}).toStdString() << "; " << Screen();
}

// The ward chooser of the oral run answered with Enter opens the window of 内科病区 over the page, and the window
// takes the keyboard as it comes up: Alt+F typed into it dispenses its first patient's requests.
TEST_F(RealKeysMessageBox, TheWardsWindowOpenedByTheChooserTakesTheKeyboardAndAltFDispenses)
{
    const Sql dispensed = u"select count(*) from YF_YZYPSQ where YFBMBH = 402 and BQBMBH = 301 and QLZT00 = '2'"_sql;
    const QString before = db_->Scalar(dispensed);
    ASSERT_NO_FATAL_FAILURE(OpenTheWardsWindow());
    Keys({u"alt+f"_s});
    EXPECT_TRUE(WaitFor([&] { return db_->Scalar(dispensed) != before; }, 20000)) << Screen();
}

// Alt+X leaves the ward's window: the host's window has the keyboard again, and the ward waits for the next run.
TEST_F(RealKeysMessageBox, LeavingTheWardsWindowGivesTheKeyboardBackToTheHostsWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheWardsWindow());
    const QString host = ShownWindow(u"^药房管理 - "_s);
    Keys({u"alt+x"_s});
    ASSERT_TRUE(Gone(ward_)) << Screen();
    EXPECT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == host; }, 10000)) << Screen();
    EXPECT_EQ(db_->Scalar(u"select FYZT00 from BM_BQFYZT where YFBMBH = 402 and BQBMBH = 301"_sql), u"1"_s);
}

// The oral run of 内科病区 dispenses the ward by Alt+Y, or its one patient by Alt+F; Enter on "发药成功!" and the
// window, left with nobody, closes. The host's window has the keyboard again: Alt+J opens its menu, whose 退出(&X)
// ends the host.
TEST_F(RealKeysMessageBox, AfterTheOralRunClosesItsWindowTheHostsMenuTakesTheKeys)
{
    const struct
    {
        const char* road;
        Sql setUp;
        QString key;
    } cases[] = {
        // 周五 left hospital and his stay has no account: his unbilled line, which no run can charge, was voided.
        {"the whole ward", u"update YF_YZYPSQ set QLZT00 = '3' where ZYID00 = 70003 and QLZT00 = '0'"_sql, u"alt+y"_s},
        {"its one patient",
            u"update YF_YZYPSQ set BQBMBH = 302 where YFBMBH = 402 and BQBMBH = 301 and ZYID00 <> 70001"_sql,
            u"alt+f"_s},
    };
    const Sql waiting = u"select count(*) from YF_YZYPSQ where YFBMBH = 402 and BQBMBH = 301"
                        " and QLZT00 in ('0', '1') and CXBZ00 = 'Z'"_sql;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        NextCase();
        ASSERT_NO_FATAL_FAILURE(OpenTheWardsWindow(c.setUp));
        const int before = db_->Scalar(waiting).toInt();
        const QString host = ShownWindow(u"^药房管理 - "_s);
        Keys({c.key});
        const QString done = Box();
        ASSERT_FALSE(done.isEmpty()) << c.key.toStdString() << " showed nothing; " << Screen();
        Keys({u"Return"_s});
        ASSERT_TRUE(Gone(ward_)) << Screen();
        EXPECT_LT(db_->Scalar(waiting).toInt(), before) << "nothing was dispensed";
        EXPECT_TRUE(WaitFor([&] { return Xdo({u"getwindowfocus"_s}) == host; }, 10000)) << Screen();
        Keys({u"alt+j"_s});
        QThread::msleep(300);
        Keys({u"x"_s});
        EXPECT_TRUE(host_->waitForFinished(20000)) << "Alt+J and X did not end the host; " << Screen();
    }
}

// What the closed-box program (a program of its own that reads nothing while keys are typed) printed on the
// display, run with the arguments; it must end, and end well.
QString ClosedBoxProbe(const XDisplay& display, const QStringList& args)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display.name);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationDirPath() + u"/x11_closed_box_keys"_s, args);
    EXPECT_TRUE(probe.waitForFinished(30000)) << probe.errorString().toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// The keys X gave a box that the program destroyed before it read them (the race behind the typed-ahead cases
// above, made certain by a program of its own that reads nothing while they are typed) reach the window that has
// the keyboard next.
TEST(RealKeysClosedBox, KeysGivenToABoxDestroyedBeforeTheyWereReadReachTheNextWindow)
{
    const XDisplay& display = XDisplay::Get();
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
    EXPECT_EQ(ClosedBoxProbe(display, {u"yf401"_s}), u"yf401"_s);
}

// Keys kept for the next window that no window takes within two seconds (the page went too) are dropped, and the
// log says how many, not which: they may be a password.
TEST(RealKeysClosedBox, KeysNoWindowTakesAreDroppedWithALineInTheLog)
{
    const XDisplay& display = XDisplay::Get();
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server can start here: " << display.noServer.toStdString();
    EXPECT_EQ(ClosedBoxProbe(display, {u"yf401"_s, u"nobody"_s}), u"预先输入的5个按键等待约2秒仍无窗口接收，已丢弃"_s);
}

} // namespace
