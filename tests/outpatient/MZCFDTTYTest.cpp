// The same-day return: only today's prescriptions, the typed registration number, the order completed at
// once and committed, the print of the return by the print mode, and F3 with the order button hidden.

#include "ReturnsSuite.h"
#include "UnitYF_MZCFDTTY.h"

#include "uTextPortPrinter.h"

#include <QFile>

namespace {

// Points the printer port at a file in the test's folder, so that a printed return can be read
// back as bytes. The setting goes into host before HostContext is taken again, as the module works
// from the context. A test stores a prescription, opens the window, finds it, enters a quantity
// and orders the return, then compares prompts, committed values and the port file.
class MZCFDTTYTest : public ReturnsSuite
{
protected:
    void SetUp() override
    {
        ReturnsSuite::SetUp();
        host.SetSetting(u"打印参数"_s, u"打印端口"_s, PortPath());
        HostContext = host.Context();
    }
    void TearDown() override
    {
        FreePortPrinterLibrary();
        ReturnsSuite::TearDown();
    }
    TfrmYF_MZCFDTTY* Window() const { return static_cast<TfrmYF_MZCFDTTY*>(form.data()); }
    void Find(const QString& no)
    {
        Enter(Window()->UEdtCFH, no);
        ASSERT_TRUE(Window()->QueryMZCF->Locate(u"CFLSH0"_s, {no}))
            << no.toStdString() << ' ' << Listed().join(u',').toStdString();
    }
    QString PortPath() const { return folder.filePath(u"port.prn"_s); }
    // Removes the file after reading it, so a call gives only what was printed since the last one.
    // No file means nothing was printed and gives empty bytes.
    QByteArray TakePortBytes()
    {
        QFile file(PortPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        file.close();
        file.remove();
        return bytes;
    }
};

TEST_F(MZCFDTTYTest, ATypedRegistrationListsTodaysPrescriptionsOnly)
{
    Prescription({.no = u"0000008101"_s});
    // The same registration one day earlier, so only the date can keep it off the list.
    Prescription({.no = u"0000008102"_s, .prescribedDaysAgo = 1});
    Open<TfrmYF_MZCFDTTY>();
    Enter(Window()->EdtGHH, u"MZ0000060002"_s);

    EXPECT_TRUE(Listed().contains(u"0000008101"_s)) << Listed().join(u',').toStdString();
    EXPECT_FALSE(Listed().contains(u"0000008102"_s)) << Listed().join(u',').toStdString();
    EXPECT_EQ(Window()->EdtGHH->text(), u"MZ0000060002"_s);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
}

// One print mode with what it should do: whether bytes reach the port, and the prompt that follows
// the question, empty where none does.
struct PrintCase
{
    const char* name;
    QString style; // YF_MZCFSFTD
    bool printsToPort;
    QString message;
};

class MZCFDTTYPrintTest : public MZCFDTTYTest, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(MZCFDTTYPrintTest, TheOrderCompletesAtOnceAndPrintsByTheMode)
{
    const PrintCase& c = GetParam();
    // Static, so the count goes on from one mode to the next: the first gets 0000008201, the
    // second 0000008202. No mode meets the return another one left.
    static int next = 200;
    const QString no = u"000000"_s + QString::number(8000 + ++next);
    Setting_YF_MZCFSFTD = c.style;
    Prescription({.no = no, .quantity = 2});
    Open<TfrmYF_MZCFDTTY>();
    Find(no);
    ReturnQuantity(LineOf(no), 1);
    prompter.PushButton(PromptButton::Yes); // print the return
    Window()->TBtnAdd->click();

    const QString back = ReturnOf(no);
    ASSERT_FALSE(back.isEmpty()) << Shown().join(u'|').toStdString();
    // Checked for each mode alike: a mode that prints nothing must still leave the return complete
    // and committed.
    EXPECT_EQ(Committed(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, back), u"5"_s);
    EXPECT_EQ(Committed(u"select ZCXSL0 from YF_MZCFMX where CFLSH0 = :NO"_sql, no), u"1"_s);
    EXPECT_EQ(Shown().value(0), u"退药开单成功,是否打印退药单?"_s);
    const QByteArray printed = TakePortBytes();
    EXPECT_EQ(!printed.isEmpty(), c.printsToPort);
    if (c.printsToPort) {
        EXPECT_TRUE(printed.contains(back.toLatin1()));
    }
    // The first prompt is the question itself, so the rest is either the mode's message or
    // nothing.
    EXPECT_EQ(Shown().mid(1), c.message.isEmpty() ? QStringList() : QStringList {c.message});
}

INSTANTIATE_TEST_SUITE_P(Modes, MZCFDTTYPrintTest,
    ::testing::Values(PrintCase {"Text", u"N"_s, true, {}},
        PrintCase {"Removed", u"5"_s, false, u"该打印模式代码已经拿掉，请切换打印模式！"_s},
        PrintCase {"Mode3", u"3"_s, false, u"处方没有打印：打印模式“3”不打印处方，请切换打印模式！"_s},
        PrintCase {"Mode4", u"4"_s, false, u"处方没有打印：打印模式“4”不打印处方，请切换打印模式！"_s},
        PrintCase {"Mode7", u"7"_s, false, u"处方没有打印：打印模式“7”不打印处方，请切换打印模式！"_s}),
    [](const ::testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });

TEST_F(MZCFDTTYTest, MoreThanRemainsIsRefusedBeforeAnythingIsWritten)
{
    // Of 4 dispensed 1 is already back, so 3 remain and a return of 4 is one too many.
    Prescription({.no = u"0000008301"_s, .quantity = 4, .returned = 1});
    Open<TfrmYF_MZCFDTTY>();
    Find(u"0000008301"_s);
    ReturnQuantity(LineOf(u"0000008301"_s), 4);
    Window()->TBtnAdd->click();

    EXPECT_EQ(Shown(), QStringList {u"冲销数量大于剩余数量,请重新输入!"_s});
    EXPECT_EQ(Committed(u"select BCCXSL from YF_MZCFMX where CFLSH0 = :NO"_sql, u"0000008301"_s), u"0"_s);
    EXPECT_EQ(ReturnOf(u"0000008301"_s), QString());
}

// Hiding the button must switch off its shortcut too: with a quantity entered, F3 asks nothing and
// creates no return.
TEST_F(MZCFDTTYTest, F3OrdersNothingWhileTheOrderButtonIsHidden)
{
    SysParam(u"YF_MZTYSFXSKDAN"_s, u"N"_s);
    Prescription({.no = u"0000008401"_s});
    Open<TfrmYF_MZCFDTTY>();
    EXPECT_FALSE(Window()->TBtnAdd->isVisible());
    Find(u"0000008401"_s);
    ReturnQuantity(LineOf(u"0000008401"_s), 1);
    Key(Window()->DBGridEh2, Qt::Key_F3);

    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(ReturnOf(u"0000008401"_s), QString());
}

} // namespace
