// Magnetic cards typed into an edit by a swipe reader.

#include "CardSuite.h"
#include "uCardReading.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The edit as a form wires it: every key press goes to the swipe read before the edit takes it.
class SwipeEdit : public QLineEdit
{
public:
    SwipeEdit(QString mode, QString outputKind)
        : mode_(std::move(mode))
        , outputKind_(std::move(outputKind))
    { }
    // Overwritten on each key press, so after Enter it holds the outcome of the whole swipe.
    bool lastAnswer = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter is passed on as '\r', a key without text as a null character, and other keys as
        // the first character of their text.
        QChar key
            = event->key() == Qt::Key_Return ? QChar(u'\r') : (event->text().isEmpty() ? QChar() : event->text().at(0));
        // Runs before the base class inserts the character, so the read sees the edit without the
        // key being pressed. On Enter the edit already holds the complete number, which the read
        // may replace or clear.
        lastAnswer = ReadSwipedCard(mode_, outputKind_, this, key);
        // Enter ends here: QLineEdit does not get it, so returnPressed is not emitted.
        if (event->key() != Qt::Key_Return)
            QLineEdit::keyPressEvent(event);
    }

private:
    QString mode_, outputKind_;
};

// Types the text a key at a time, pauseMs between keys, then Enter; answers the read's answer.
bool Type(SwipeEdit& edit, const QString& text, int pauseMs)
{
    for (QChar c : text) {
        // Key code 0 is enough because the edit goes by the text for anything but Enter.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the event may live on the stack and the key is handled
        // before the pause begins.
        QCoreApplication::sendEvent(&edit, &press);
        if (pauseMs)
            QThread::msleep(pauseMs);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QCoreApplication::sendEvent(&edit, &enter);
    return edit.lastAnswer;
}

class MagneticCardTest : public CardSuite
{
protected:
    // A static function hides the one in the base class instead of overriding it, so the base
    // set-up has to be called by name. The two cards are added once for the suite: M6000003 has
    // state 1, and M6000004 has state 0, which the cases treat as blank.
    static void SetUpTestSuite()
    {
        CardSuite::SetUpTestSuite();
        testDb->Exec(u"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) values "
                     "('M6000003', 'M6000003', 'KM60003', 50003, '1'), "
                     "('M6000004', 'M6000004', 'KM60004', 50004, '0')"_sql);
    }
};

// One row of the table below: what is typed, how fast, under which mode and output kind, and what
// must come of it. A pause of 0 stands for the reader, 60 ms for a hand.
struct SwipeCase
{
    const char* name;
    QString mode, outputKind, typed;
    int pauseMs;
    QString manualEntry; // XT_SGLRKH, "" without a row
    bool answer;
    QString editText;
    QStringList shown;
};

TEST_F(MagneticCardTest, SwipeAnswersByModeSpeedAndCard)
{
    // A refused card leaves the edit empty, with one exception: in mode 2 seven characters are not
    // taken as a card at all, so M600000 stays as typed. The two mode 9 numbers differ in a single
    // digit, 350100 against 350200, and that decides whether the card is accepted.
    const QList<SwipeCase> cases {
        {"swipe leaves the case number", u"2"_s, u"2"_s, u"M6000003"_s, 0, u""_s, true, u"BL50003"_s, {}},
        {"card-face number", u"2"_s, u"0"_s, u"M6000003"_s, 0, u""_s, true, u"KM60003"_s, {}},
        {"card number", u"2"_s, u"1"_s, u"M6000003"_s, 0, u""_s, true, u"M6000003"_s, {}},
        {"typed by hand is refused silently", u"2"_s, u"2"_s, u"M6000003"_s, 60, u"N"_s, false, u""_s, {}},
        {"typed by hand without the parameter", u"2"_s, u"2"_s, u"M6000003"_s, 60, u""_s, false, u""_s, {}},
        {"typed by hand where allowed", u"2"_s, u"2"_s, u"M6000003"_s, 60, u"Y"_s, true, u"BL50003"_s, {}},
        {"mode 2 ignores seven characters", u"2"_s, u"2"_s, u"M600000"_s, 0, u""_s, false, u"M600000"_s, {}},
        {"mode 1 warns of an unknown card", u"1"_s, u"2"_s, u"M600000"_s, 0, u""_s, false, u""_s,
            {u"该卡为非法卡或不是有效卡！"_s}},
        {"a blank card is not a valid one", u"2"_s, u"2"_s, u"M6000004"_s, 0, u""_s, false, u""_s,
            {u"该卡为非法卡或不是有效卡！"_s}},
        {"mode 0 looks for a blank card", u"0"_s, u"0"_s, u"M6000004"_s, 0, u""_s, true, u"KM60004"_s, {}},
        {"mode 0 without a blank card", u"0"_s, u"0"_s, u"M6000003"_s, 0, u""_s, false, u""_s,
            {u"该卡为非法卡或不是空白卡！"_s}},
        {"mode 9 takes a hospital card by its number", u"9"_s, u"1"_s, u"X350100777"_s, 0, u""_s, true, u"X350100777"_s,
            {}},
        {"mode 9 refuses another hospital's card", u"9"_s, u"1"_s, u"X350200777"_s, 0, u""_s, false, u""_s,
            {u"该卡为非法卡或者不是本院卡！"_s}},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        // Removed for each case, so that an N or Y from an earlier case cannot decide this one and
        // an empty manualEntry really means no row.
        testDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'XT_SGLRKH'"_sql);
        if (!c.manualEntry.isEmpty())
            testDb->Exec(
                u"insert into XT_XTCS00 (NAME00, VALUE0) values ('XT_SGLRKH', :V)"_sql, {{u"V"_s, c.manualEntry}});
        // Has to follow the change of the parameter row, so that the case runs with its own value.
        LoadSettings();
        SwipeEdit edit(c.mode, c.outputKind);
        EXPECT_EQ(Type(edit, c.typed, c.pauseMs), c.answer);
        EXPECT_EQ(edit.text(), c.editText);
        EXPECT_EQ(Shown(), c.shown);
        // ICKParam is shared by the cases, so this also shows that a refusal clears what an
        // accepted card left there, as when the hand-typed case follows the card-number case.
        if (!c.answer) {
            EXPECT_TRUE(ICKParam->CardNo.isEmpty());
            EXPECT_TRUE(ICKParam->PatientId.isEmpty());
        }
    }
}

TEST_F(MagneticCardTest, DriverRefusingTheNumberWarns)
{
    // The driver accepts just M6000009, so M6000003 is refused although it is in the database and
    // passes in the table above.
    Scenario(u"ICK_IO"_s, {{u"valid"_s, QJsonArray {u"M6000009"_s}}});
    LoadSettings();
    SwipeEdit edit(u"2"_s, u"2"_s);
    EXPECT_FALSE(Type(edit, u"M6000003"_s, 0));
    EXPECT_EQ(Shown(), QStringList {u"该卡为非法卡！"_s});
    const auto calls = Calls(u"ICK_IO"_s);
    // Eight characters and Enter make nine key presses but one driver call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0][u"function"_s].toString(), u"CK_DKH"_s);
    EXPECT_EQ(calls[0][u"kind"_s].toString(), u"CK"_s);
    EXPECT_EQ(calls[0][u"typed"_s].toString(), u"M6000003"_s);
}

TEST_F(MagneticCardTest, WithoutTheReaderNoCardIsRead)
{
    LoadSettings();
    // The global is kept and put back below. No ASSERT may stand in between: its early return
    // would leave the pointer null for the tests that follow.
    TgtICKParam* reader = ICKParam;
    ICKParam = nullptr;
    SwipeEdit edit(u"2"_s, u"2"_s);
    EXPECT_FALSE(Type(edit, u"M6000003"_s, 0));
    QString card, patient, face;
    int staff = 0;
    EXPECT_FALSE(ReadICCardInfo(u"1"_s, card, staff, patient, face, false, QString()));
    EXPECT_EQ(ReadPatientCardNo(u"1"_s, 0, QString()), QString());
    ICKParam = reader;
    // Without a reader the typed text is left alone, unlike the refusals above that empty the
    // edit.
    EXPECT_EQ(edit.text(), u"M6000003"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(Calls(u"ICK_IO"_s).isEmpty());
}

} // namespace
