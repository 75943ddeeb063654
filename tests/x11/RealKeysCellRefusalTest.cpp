// A cell's text refused while the cell hands it to its line, typed and answered with real keys and clicks on a
// workstation's desktop (a window manager on the display), the module's real boxes shown: the box closes by Enter,
// a click on 确定 or Esc, the page lives on, and the cell keeps the refused text for the pharmacist to mend.

#include "RealKeys.h"

namespace {

class RealKeysCellRefusal : public RealKeys
{
protected:
    // The host started with the action and nobody's answers, its page shown and its window active.
    void OpenWithBoxes(const QString& action, const QString& form, const QString& operatorNo, const QString& dept)
    {
        ASSERT_NO_FATAL_FAILURE(LaunchWithBoxes(action, operatorNo, dept));
        ASSERT_NO_FATAL_FAILURE(WaitForPage(form));
        ASSERT_EQ(host_->state(), QProcess::Running);
        window_ = ShownWindow(u"^药房管理 - "_s);
        ASSERT_FALSE(window_.isEmpty()) << "no window of the host is shown";
        Xdo({u"windowactivate"_s, u"--sync"_s, window_});
    }

    // The box is answered as the case says: Enter, a click on its 确定, or Esc.
    void Answer(const QString& box, const QString& how)
    {
        if (how == u"click"_s)
            Xdo({u"mousemove"_s, u"--window"_s, box, u"272"_s, u"162"_s, u"click"_s, u"1"_s});
        else
            Keys({how});
    }
    bool Gone(const QString& window) const
    {
        return WaitFor(
            [&] {
                return host_->state() != QProcess::Running
                    || !Xdo({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(host_->processId())})
                            .split(u'\n')
                            .contains(window);
            },
            20000);
    }
    // A fresh demo where inpatient numbers may be typed; 黄四's number and Enter, then Alt+A start his prescription.
    void StartThePrescription()
    {
        NextCase();
        db_->Exec(u"insert into XT_XTCS00 (NAME00, VALUE0, BZ0000) values ('XT_ZYXTSFSYZLK', '0', '住院号可输入')"_sql);
        before_ = db_->Scalar(u"select coalesce(string_agg(CFLSH0, ','), '') from YF_ZYCF00"_sql);
        ASSERT_NO_FATAL_FAILURE(OpenWithBoxes(u"ACT_YF_ZYCFGJ"_s, u"TfrmYF_ZYCFGJ"_s, u"1011"_s, u"402"_s));
        Type(u"ZY000002"_s);
        Keys({u"Return"_s, u"alt+a"_s});
    }
    // The prescriptions priced since: "inpatient doctor drug quantity" a line.
    QString PricedNow() const
    {
        return db_->Scalar(u"select string_agg(C.ZYH000 || ' ' || C.YSGZH0 || ' ' || M.YPNM00 || ' ' ||"
                           " M.CSL000::float8, ',' order by M.YPNM00) from YF_ZYCF00 C join YF_ZYCFMX M"
                           " on M.CFLSH0 = C.CFLSH0 where not (C.CFLSH0 = any(string_to_array(:B, ',')))"_sql,
            {{u"B"_s, before_}});
    }
    std::string Ended() const
    {
        return host_->state() == QProcess::Running ? std::string("the host runs")
                                                   : "the host ended with " + std::to_string(host_->exitCode());
    }
    QString before_;
};

// 黄四's inpatient prescription: the capsules' quantity typed as 0 (or 1000000000) and Enter refuse the line's text
// with "数量必须大于0!" (or the range); the box closed by Enter, a click or Esc leaves the page alive and the cell
// open with the text selected: 2 typed over it, Enter and Alt+S save the line with 2.
TEST_F(RealKeysCellRefusal, AQuantityRefusedAsTheCellIsLeftKeepsThePageAndTheCellForTheNextKeys)
{
    WindowManager wm(XDisplay::Get().name);
    ASSERT_TRUE(wm.error.isEmpty()) << wm.error.toStdString();
    const struct
    {
        QString typed;
        QString close;
    } cases[] = {{u"0"_s, u"Return"_s}, {u"0"_s, u"click"_s}, {u"0"_s, u"Escape"_s}, {u"1000000000"_s, u"Return"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " closed by " + c.close.toStdString());
        ASSERT_NO_FATAL_FAILURE(StartThePrescription());
        Type(u"wys"_s); // 吴医生 2001
        Keys({u"Return"_s});
        TypeDrugLine(u"amxljn"_s, c.typed, {u"Return"_s}); // 阿莫西林胶囊
        const QString box = ShownWindow(u"^警告$"_s, 20000);
        ASSERT_FALSE(box.isEmpty()) << "no warning for the quantity " << c.typed.toStdString() << "; " << Ended();
        Answer(box, c.close);
        ASSERT_TRUE(Gone(box)) << Ended();
        QThread::msleep(500);
        ASSERT_EQ(host_->state(), QProcess::Running) << Ended();
        EXPECT_TRUE(ShownWindow(u"^警告$"_s, 1000).isEmpty()) << "the refusal was shown again";
        Type(u"2"_s);
        Keys({u"Return"_s, u"alt+s"_s});
        const QString saved = ShownWindow(u"^提示$"_s, 20000);
        ASSERT_FALSE(saved.isEmpty()) << "nothing was saved; " << Ended();
        EXPECT_EQ(PricedNow(), u"ZY000002 2001 1001 2"_s);
        Keys({u"Return"_s});
    }
}

// The refused quantity typed again over itself and Enter are refused again, as often as the pharmacist does it: the
// cell never closes empty with the next line started under it; 2 then saves the one line.
TEST_F(RealKeysCellRefusal, AQuantityTypedAgainAfterItsRefusalIsRefusedAgain)
{
    WindowManager wm(XDisplay::Get().name);
    ASSERT_TRUE(wm.error.isEmpty()) << wm.error.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartThePrescription());
    Type(u"wys"_s); // 吴医生 2001
    Keys({u"Return"_s});
    TypeDrugLine(u"amxljn"_s, u"0"_s, {u"Return"_s}); // 阿莫西林胶囊
    for (const char* time : {"first", "second", "third"}) {
        SCOPED_TRACE(time);
        const QString box = ShownWindow(u"^警告$"_s, 20000);
        ASSERT_FALSE(box.isEmpty()) << "no warning for the quantity 0; " << Ended();
        Keys({u"Return"_s});
        ASSERT_TRUE(Gone(box)) << Ended();
        QThread::msleep(500);
        Type(u"0"_s);
        Keys({u"Return"_s});
    }
    const QString last = ShownWindow(u"^警告$"_s, 20000);
    ASSERT_FALSE(last.isEmpty()) << "no warning for the quantity 0; " << Ended();
    Keys({u"Return"_s});
    ASSERT_TRUE(Gone(last)) << Ended();
    QThread::msleep(500);
    Type(u"2"_s);
    Keys({u"Return"_s, u"alt+s"_s});
    const QString saved = ShownWindow(u"^提示$"_s, 20000);
    ASSERT_FALSE(saved.isEmpty()) << "nothing was saved; " << Ended();
    EXPECT_EQ(PricedNow(), u"ZY000002 2001 1001 2"_s);
    Keys({u"Return"_s});
}

// 黄四's inpatient prescription left without a line, by Ctrl+Del of its only one or by a save refused for the
// missing doctor (which drops the blank line): the capsules' initials typed into the empty grid start a line again,
// and Enter, 2, Enter and Alt+S save it.
TEST_F(RealKeysCellRefusal, ALineTypedAfterTheLastWasDeletedOrASaveRefusedIsSaved)
{
    WindowManager wm(XDisplay::Get().name);
    ASSERT_TRUE(wm.error.isEmpty()) << wm.error.toStdString();
    const char* roads[] = {"Ctrl+Del of the only line", "a save refused for the doctor"};
    for (const char* road : roads) {
        SCOPED_TRACE(road);
        ASSERT_NO_FATAL_FAILURE(StartThePrescription());
        if (road == roads[0]) {
            Type(u"wys"_s); // 吴医生 2001
            Keys({u"Return"_s, u"ctrl+Delete"_s});
        } else {
            Keys({u"alt+s"_s});
            const QString box = ShownWindow(u"^警告$"_s, 20000);
            ASSERT_FALSE(box.isEmpty()) << "the save was not refused; " << Ended();
            Keys({u"Return"_s});
            ASSERT_TRUE(Gone(box)) << Ended();
            Type(u"wys"_s);
            Keys({u"Return"_s});
        }
        TypeDrugLine(u"amxljn"_s, u"2"_s, {u"Return"_s, u"alt+s"_s}); // 阿莫西林胶囊
        const QString saved = ShownWindow(u"^提示$"_s, 20000);
        ASSERT_FALSE(saved.isEmpty()) << "nothing was saved; " << Ended();
        EXPECT_EQ(PricedNow(), u"ZY000002 2001 1001 2"_s);
        Keys({u"Return"_s});
    }
}

} // namespace
