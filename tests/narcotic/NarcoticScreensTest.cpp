// The narcotic dispensing window under the keyboard: the focus it opens with, a registration number typed
// while the window was busy, a real swipe, and the print question's default answer.

#include "MZDMCFFYFixture.h"

using namespace Qt::StringLiterals;

namespace {

class NarcoticScreensTest : public MZDMCFFYSuite
{
protected:
    // Types the text into the edit as keys pressed paceMs apart by the window system's clock, all handled
    // at once (the window was busy meanwhile), then Enter.
    void TypeInBurst(QWidget* edit, const QString& text, int paceMs)
    {
        quint64 stamp = 5000000;
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            press.setTimestamp(stamp);
            QApplication::sendEvent(edit, &press);
            stamp += quint64(paceMs);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        enter.setTimestamp(stamp);
        QApplication::sendEvent(edit, &enter);
    }
    int SwipeChecks() const
    {
        int n = 0;
        for (const QJsonObject& call : Calls(u"ICK_IO"_s))
            n += call.value(u"function"_s).toString() == u"CK_DKH"_s ? 1 : 0;
        return n;
    }
};

TEST_F(NarcoticScreensTest, OpensOnTheRegistrationNumberAndF2ReadsTheCardWithoutAClick)
{
    Patient(9720101, u"焦点甲"_s);
    ChargedNarcotic(u"972010101"_s, 9720101);
    OpenNarcotic();
    ASSERT_EQ(dmForm->focusWidget(), dmForm->UEdtGHH);

    CardInReader(u"C9720101"_s);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(dmForm->focusWidget(), &f2);
    EXPECT_EQ(NarcoticListed(), QStringList {u"972010101"_s});
}

TEST_F(NarcoticScreensTest, ARegistrationNumberTypedWhileBusyIsNoSwipeButASwipeStillReadsTheCard)
{
    Patient(9720201, u"刷卡乙"_s);
    ChargedNarcotic(u"972020101"_s, 9720201);
    OpenNarcotic();

    // Typed at 40 ms a key, handled in one go.
    prompter.Reset();
    TypeInBurst(dmForm->UEdtGHH, u"GH9720201"_s, 40);
    EXPECT_EQ(SwipeChecks(), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'|').toStdString();
    EXPECT_EQ(NarcoticListed(), QStringList {u"972020101"_s});

    // The reader types the card number at 2 ms a key.
    dmForm->UEdtGHH->clear();
    prompter.Reset();
    TypeInBurst(dmForm->UEdtGHH, u"C9720201"_s, 2);
    EXPECT_EQ(SwipeChecks(), 1);
    EXPECT_EQ(dmForm->ReadMode, 3);
    EXPECT_EQ(NarcoticListed(), QStringList {u"972020101"_s});
}

TEST_F(NarcoticScreensTest, PrintingTheTickedOnesAsksWithYesAsTheDefault)
{
    Patient(9720301, u"打印丙"_s);
    ChargedNarcotic(u"972030101"_s, 9720301);
    OpenNarcotic();
    ReadNarcoticCard(u"C9720301"_s);
    ASSERT_EQ(NarcoticListed().size(), 1);

    prompter.Reset();
    prompter.PushButton(PromptButton::No);
    dmForm->PrintCheckedPrescriptions(u"P"_s, true);
    ASSERT_EQ(Shown(), QStringList {u"是否打印勾选？"_s});
    EXPECT_EQ(prompter.Log().back().request.defaultButton, PromptButton::Yes);
}

} // namespace
