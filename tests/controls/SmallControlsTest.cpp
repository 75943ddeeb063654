// The masked edit, the code-value combo, the print-copies dialog, the choosers and the lamp.

#include "ALed.h"
#include "ExpandComboBox.h"
#include "UnitYF_XZBQ.h"
#include "UnitYF_XZGHKS.h"
#include "UnitYK_DYFS00.h"
#include "UserMaskEdit.h"
#include "uModuleGlobals.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using enum TUserMaskValue;

// sendEvent runs the handlers before it returns and leaves the event with the caller, so e can
// live on the stack and the result can be checked on the next line.
void Press(QWidget* target, int key, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &e);
}

// Each character as one key press.
void TypeChars(QWidget* target, const QString& text)
{
    // A letter gets the Qt key of its upper case: 'b' gives Key_A + 1, which is Key_B. Digits and
    // signs go out as Key_unknown, so the widget has to judge them by the event's text.
    for (QChar c : text)
        Press(target, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : Qt::Key_unknown, QString(c));
}

// Sends the focus-out event directly, so a widget that was never shown or focused still runs what
// it does on leaving.
void LoseFocus(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Where the second set repeats the first and adds a clashing kind, the newcomer stays and the old
// kind goes. Lower-case letters and whole numbers do not clash, so the last row keeps both.
TEST(UserMaskEdit, KindsResolveTheirConflicts)
{
    struct Case
    {
        TUserMaskValues start;
        TUserMaskValues set;
        TUserMaskValues result;
    };
    const Case cases[] = {
        {{}, {uvFloat, uvMinusFloat}, {uvFloat, uvMinusFloat}},
        {{uvInt}, {uvInt, uvDate}, {uvDate}},
        {{uvDate}, {uvDate, uvInt}, {uvInt}},
        {{uvLetter}, {uvLetter, uvUperLetter}, {uvUperLetter}},
        {{uvUperLetter}, {uvUperLetter, uvLowerLetter}, {uvLowerLetter}},
        {{}, {uvDate, uvLetter}, {}}, // the date alone, then the letter drops it and itself stays out
        {{uvLowerLetter}, {uvLowerLetter, uvInt}, {uvLowerLetter, uvInt}},
    };
    for (const Case& c : cases) {
        TUserMaskEdit edit;
        edit.SetUserMaskType(c.start);
        edit.SetUserMaskType(c.set);
        EXPECT_EQ(edit.UserMaskType(), c.result);
        // The input mask comes and goes with the date kind. Row three starts with the date and
        // ends without it, so the mask must be taken away again.
        EXPECT_EQ(edit.inputMask().isEmpty(), !c.result.contains(uvDate));
    }
}

TEST(UserMaskEdit, OnlyTheCharactersOfTheKindsGetIn)
{
    struct Case
    {
        TUserMaskValues kinds;
        const char16_t* typed;
        const char16_t* text;
    };
    // The filter judges single characters, not the shape of a number: 1-2.3.4x loses only the x.
    // The minus kind lets digits in too, so -12.3 becomes -123. The upper and lower kinds change a
    // letter's case instead of refusing it, and 西 is refused although QChar calls it a letter.
    const Case cases[] = {
        {{uvInt}, u"12-3.a", u"123"}, {{uvMinusInt}, u"-12.3", u"-123"},
        {{uvFloat, uvMinusFloat}, u"1-2.3.4x", u"1-2.3.4"}, {{uvLetter}, u"aB1-", u"aB"},
        {{uvUperLetter}, u"abc", u"ABC"}, {{uvLowerLetter}, u"AbC", u"abc"}, {{uvInt, uvLetter}, u"a1西", u"a1"},
        {{}, u"a-1'", u"a-1'"}, // no kind: a plain edit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        TUserMaskEdit edit;
        edit.SetUserMaskType(c.kinds);
        TypeChars(&edit, QString::fromUtf16(c.typed));
        EXPECT_EQ(edit.text(), QString::fromUtf16(c.text));
    }
}

// With room for three, 12345 stops at 123. Backspace carries a text that is no digit, so it has to
// pass both the length limit and the character filter to leave 12.
TEST(UserMaskEdit, FullEditTakesOnlyBackspace)
{
    TUserMaskEdit edit;
    edit.SetUserMaskType({uvInt});
    edit.MaxLength = 3;
    TypeChars(&edit, u"12345"_s);
    EXPECT_EQ(edit.text(), u"123"_s);
    Press(&edit, Qt::Key_Backspace, u"\b"_s);
    EXPECT_EQ(edit.text(), u"12"_s);
}

// The event is kept in a variable because its accepted flag is checked afterwards. Qt hands an
// unaccepted key event on to the parent widget, which is how Enter can reach a dialog's default
// button.
TEST(UserMaskEdit, EnterIsNotTypedButReachesTheDialog)
{
    TUserMaskEdit edit;
    edit.SetUserMaskType({uvInt});
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(&edit, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(edit.text(), QString());
}

// CheckState is read after the focus loss: 0 for text in order, 1 for text longer than MaxLength,
// 2 for text that is not a full, real date. setText can put in what the keys would refuse.
TEST(UserMaskEdit, CheckStateOnLeaving)
{
    struct Case
    {
        TUserMaskValues kinds;
        int maxLength;
        const char16_t* text;
        int state;
    };
    // 2024 is a leap year, so 29 February gives 0 and the 30th gives 2. Three characters with a
    // MaxLength of 3 still pass and the fourth gives 1. A MaxLength of 0 does not make the
    // ten-character date too long.
    const Case cases[] = {
        {{uvDate}, 0, u"2024-02-29", 0},
        {{uvDate}, 0, u"2024-02-30", 2},
        {{uvDate}, 0, u"2023-13-01", 2},
        {{uvDate}, 0, u"2024-02-", 2},
        {{uvInt}, 3, u"1234", 1},
        {{uvInt}, 3, u"123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        TUserMaskEdit edit;
        edit.SetUserMaskType(c.kinds);
        edit.MaxLength = c.maxLength;
        edit.setText(QString::fromUtf16(c.text));
        LoseFocus(&edit);
        EXPECT_EQ(edit.CheckState, c.state);
    }
    EXPECT_EQ(TUserMaskEdit::TextAsDate(u"2024/02/29"_s), QDate(2024, 2, 29));
}

// A double click opens the calendar on the date in the text; a picked day closes it and is written
// back. The frame is off only while the calendar is open.
TEST(UserMaskEdit, CalendarPickWritesTheDate)
{
    QWidget host;
    auto* edit = new TUserMaskEdit(&host, u"edtRQ"_s);
    edit->SetUserMaskType({uvDate});
    host.show();
    edit->setText(u"2024-03-05"_s);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &dbl);
    ASSERT_TRUE(edit->DatePicker()->isVisible());
    EXPECT_EQ(edit->DatePicker()->selectedDate(), QDate(2024, 3, 5));
    EXPECT_FALSE(edit->hasFrame());

    // Selecting a date from code does not emit clicked, so the signal is raised by hand as a mouse
    // pick would raise it. Month and day come back with leading zeros.
    edit->DatePicker()->setSelectedDate(QDate(2025, 1, 9));
    Q_EMIT edit->DatePicker()->clicked(QDate(2025, 1, 9));
    EXPECT_FALSE(edit->DatePicker()->isVisible());
    EXPECT_EQ(edit->text(), u"2025-01-09"_s);
    EXPECT_TRUE(edit->hasFrame());
}

// Texts and codes are two lists matched by position: index 1 shows 正常 and answers 1. With nothing
// chosen the index is -1 and the answer must be empty, not the last code.
TEST(ExpandComboBox, AnswersTheCodeOfTheChosenItem)
{
    TExpandComboBox combo(nullptr, u"ECmb_ZT"_s);
    combo.addItems({u"全部"_s, u"正常"_s, u"退药"_s});
    combo.SetValues({u"0"_s, u"1"_s, u"2"_s});
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.currentText(), u"正常"_s);
    EXPECT_EQ(combo.CurrentValue(), u"1"_s);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.CurrentValue(), QString());
}

// Runs act on the dialog once it is up; the dialog is closed if act leaves it open.
void WhenShown(QDialog* dialog, std::function<void()> act)
{
    // A zero timer fires only once an event loop runs, so WhenShown is called before Execute or
    // ShowModal and act then runs inside the dialog's own loop. Locals that act holds by reference
    // must live until that loop ends.
    QTimer::singleShot(0, dialog, [dialog, act] {
        QApplication::setActiveWindow(dialog);
        act();
        // Without this the modal loop would go on waiting and the run would hang. The code -1 is
        // neither QDialog::Accepted nor QDialog::Rejected.
        if (dialog->isVisible())
            dialog->done(-1);
    });
}

// Count and text go together: one copy or more answers Y, none answers N. A box left blank counts
// as one copy.
TEST(PrintCopiesDialog, AnswersCopiesAndTheYesNoText)
{
    struct Case
    {
        bool allowZero;
        const char16_t* typed; // after clearing the box
        int count;
        const char16_t* answer;
    };
    // When allowZero is false the key 0 itself is barred, not just the number: 10 loses its 0 and
    // gives 1 copy. When it is true the same keys give 10.
    const Case cases[] = {
        {false, u"", 1, u"Y"},
        {false, u"3", 3, u"Y"},
        {true, u"0", 0, u"N"},
        {false, u"0", 1, u"Y"}, // 0 cannot be typed: the box stays blank
        {false, u"10", 1, u"Y"}, // and so 10 cannot be entered either
        {true, u"10", 10, u"Y"},
        {false, u"2a-", 2, u"Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.allowZero) + " " + QString::fromUtf16(c.typed).toStdString());
        TfrmYK_DYFS00 dialog(c.allowZero);
        WhenShown(&dialog, [&] {
            // The box starts with 1, so it is emptied to leave the row's keys as its whole
            // content.
            dialog.edt_DYFS->clear();
            for (QChar ch : QString::fromUtf16(c.typed))
                Press(dialog.edt_DYFS, ch.isDigit() ? Qt::Key_0 + (ch.unicode() - u'0') : Qt::Key_unknown, QString(ch));
            dialog.btn_QR->click();
        });
        const TPrintCopiesAnswer answer = dialog.Execute();
        EXPECT_EQ(dialog.ModalResult(), ModalResult::Ok);
        EXPECT_EQ(answer.Count, c.count);
        EXPECT_EQ(answer.Answer, QString::fromUtf16(c.answer));
    }
}

// One dialog runs three times, so the answer must be made anew by each Execute: a cancel gives 0
// and N even straight after a confirmed 1.
TEST(PrintCopiesDialog, StartsAtOneAndEveryOtherWayOutGivesNoCopies)
{
    TfrmYK_DYFS00 dialog;
    EXPECT_EQ(dialog.edt_DYFS->text(), u"1"_s);
    EXPECT_TRUE(dialog.btn_QX->isHidden());
    WhenShown(&dialog, [&] { dialog.btn_QX->click(); });
    TPrintCopiesAnswer answer = dialog.Execute();
    EXPECT_EQ(answer.Count, 0);
    EXPECT_EQ(answer.Answer, u"N"_s);

    // Confirmed once, then closed with Esc: nothing of the first answer is left.
    WhenShown(&dialog, [&] { dialog.btn_QR->click(); });
    ASSERT_EQ(dialog.Execute().Count, 1);
    WhenShown(&dialog, [&] { Press(dialog.edt_DYFS, Qt::Key_Escape, u"\x1b"_s); });
    answer = dialog.Execute();
    EXPECT_EQ(dialog.ModalResult(), ModalResult::Cancel);
    EXPECT_EQ(answer.Count, 0);
    EXPECT_EQ(answer.Answer, u"N"_s);
}

TEST(WardChooser, ReturnsTheChosenWardAndOrderKind)
{
    TfrmYF_XZBQ dialog;
    dialog.ECmb_FYBQ->addItems({u"内科病区"_s, u"外科病区"_s});
    dialog.ECmb_FYBQ->SetValues({u"501"_s, u"502"_s});
    dialog.ECmb_FYBQ->SetItemIndex(0);
    EXPECT_TRUE(dialog.RadioButQB->isChecked());
    WhenShown(&dialog, [&] {
        dialog.ECmb_FYBQ->setCurrentIndex(1);
        dialog.RadioButLZ->setChecked(true);
        dialog.BtnConfirm->click();
    });
    ASSERT_EQ(dialog.ShowModal(), ModalResult::Ok);
    EXPECT_EQ(dialog.ECmb_FYBQ->CurrentValue(), u"502"_s);
    EXPECT_TRUE(dialog.RadioButLZ->isChecked());

    WhenShown(&dialog, [&] { dialog.BtnCancel->click(); });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Cancel);
}

TEST(WardChooser, EnterAcceptsTheWardChosen)
{
    struct Case
    {
        const char* where;
        std::function<QWidget*(TfrmYF_XZBQ&)> focus;
    };
    const QList<Case> cases {
        {"ward list", [](TfrmYF_XZBQ& d) -> QWidget* { return d.ECmb_FYBQ; }},
        {"order kind", [](TfrmYF_XZBQ& d) -> QWidget* { return d.RadioButCZ; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TfrmYF_XZBQ dialog;
        dialog.ECmb_FYBQ->addItems({u"内科病区"_s, u"外科病区"_s});
        dialog.ECmb_FYBQ->SetValues({u"501"_s, u"502"_s});
        dialog.ECmb_FYBQ->SetItemIndex(0);
        WhenShown(&dialog, [&] {
            // Moves off the first ward set above, so the 502 checked at the end can only come from
            // this choice.
            dialog.ECmb_FYBQ->setCurrentIndex(1);
            dialog.RadioButCZ->setChecked(true);
            QWidget* target = c.focus(dialog);
            target->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
            QApplication::sendEvent(target, &enter);
            // Not taken by Enter: closed here, so the check below fails instead of the test hanging.
            if (dialog.isVisible())
                dialog.BtnCancel->click();
        });
        EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
        EXPECT_EQ(dialog.ECmb_FYBQ->CurrentValue(), u"502"_s);
        EXPECT_TRUE(dialog.RadioButCZ->isChecked());
    }
}

// The line joins name, number and department with five spaces, after cutting the blanks around 张三
// and 内科. Enter in the list must confirm the line that is current at that moment.
TEST(RegistrationChooser, EnterInTheListTakesTheChosenLine)
{
    TfrmYF_XZGHKS dialog;
    dialog.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(u" 张三 "_s, u"G001"_s, u"内科 "_s));
    dialog.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(u"张三"_s, u"G002"_s, u"外科"_s));
    dialog.LBox->addItem(TfrmYF_XZGHKS::RegistrationLine(u"张三"_s, u"G003"_s, u"儿科"_s));
    EXPECT_EQ(dialog.LBox->item(0)->text(), u"张三     G001     内科"_s);
    // currentRow also gives -1 when no line is current, so the 0 expected below proves that
    // opening the dialog chose the first line.
    int rowOnShow = -1;
    WhenShown(&dialog, [&] {
        rowOnShow = dialog.LBox->currentRow();
        dialog.LBox->setCurrentRow(1);
        dialog.LBox->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(dialog.LBox, &enter);
    });
    EXPECT_EQ(dialog.ShowModal(), ModalResult::Ok);
    EXPECT_EQ(rowOnShow, 0);
    EXPECT_EQ(dialog.LBox->currentRow(), 1);
}

// The lines a chooser lists are what the pharmacist picks by: each shows whole, without scrolling, the
// department at the end of a registration's line included.
TEST(RegistrationChooser, ShowsEveryLineWhole)
{
    const QStringList departments = {u"门诊内科"_s, u"门诊外科"_s, u"门诊中医妇科专家门诊"_s, u"急诊科"_s};
    // The room needed changes with the count: the height grows line by line, and from the third
    // line on the longest department sets the width.
    for (int count = 1; count <= departments.size(); ++count) {
        SCOPED_TRACE(count);
        // Opened over the pricing page, as the page opens it.
        QWidget page;
        page.resize(1000, 660);
        page.show();
        TfrmYF_XZGHKS dialog(&page);
        for (int i = 0; i < count; ++i)
            dialog.LBox->addItem(
                TfrmYF_XZGHKS::RegistrationLine(u"孙六"_s, u"MZ00000606%1"_s.arg(74 + i), departments[i]));
        // Shows that the checks inside the dialog's loop were run at all.
        bool checked = false;
        WhenShown(&dialog, [&] {
            checked = true;
            QListWidget* list = dialog.LBox;
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(list->verticalScrollBar()->isVisible());
            for (int i = 0; i < list->count(); ++i) {
                const QRect line = list->visualItemRect(list->item(i));
                EXPECT_GE(line.width(), list->fontMetrics().horizontalAdvance(list->item(i)->text())) << i;
                EXPECT_TRUE(list->viewport()->rect().contains(line)) << i;
            }
        });
        dialog.ShowModal();
        EXPECT_TRUE(checked);
    }
}

TEST(ALed, StylesGiveTheirSizes)
{
    struct Case
    {
        TALed::TLEDStyle style;
        QSize size;
    };
    const Case cases[] = {
        {TALed::LEDSmall, {16, 16}},
        {TALed::LEDLarge, {22, 22}},
        {TALed::LEDSqSmall, {16, 16}},
        {TALed::LEDSqLarge, {22, 22}},
        {TALed::LEDVertical, {14, 22}},
        {TALed::LEDHorizontal, {22, 14}},
    };
    TALed led;
    EXPECT_EQ(led.size(), QSize(16, 16));
    for (const Case& c : cases) {
        led.SetLEDStyle(c.style);
        EXPECT_EQ(led.size(), c.size);
        // The face in the centre carries the lamp's colours; the frame keeps its own.
        const QPoint centre(c.size.width() / 2, c.size.height() / 2);
        EXPECT_EQ(QColor(led.LitPicture().pixel(centre)), QColor(0, 255, 0));
        EXPECT_EQ(QColor(led.DarkPicture().pixel(centre)), QColor(192, 192, 192));
        EXPECT_EQ(QColor(led.LitPicture().pixel(0, 0)), QColor(Qt::white));
    }
}

// The colour number holds red in its lowest byte, so 0x0000FF gives (255, 0, 0) and not blue.
// Point (8, 8) is the middle of the starting size of 16 by 16.
TEST(ALed, ColourChangeRecoloursTheFace)
{
    TALed led;
    led.SetTrueColor(0x0000FF); // red in the workstation's order
    EXPECT_EQ(QColor(led.LitPicture().pixel(8, 8)), QColor(255, 0, 0));
    led.SetFalseColor(0x808080);
    EXPECT_EQ(QColor(led.DarkPicture().pixel(8, 8)), QColor(128, 128, 128));
}

// Waits until the lamp has ticked the given number of times (or a generous time has passed).
void WaitTicks(const int& ticks, int wanted)
{
    QElapsedTimer clock;
    clock.start();
    // ticks is a reference because the lamp's callback raises it while events are processed here;
    // a copy would keep its old value until the ten seconds were up.
    while (ticks < wanted && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The lamp is lit as soon as its value is set and the callback runs after the step, so the first
// tick already reports dark. A colour change must not stop the timer; a false value must.
TEST(ALed, BlinkingAlternatesFromLitAndRaisesItsTimerEvent)
{
    TALed led;
    led.SetInterval(60);
    QList<bool> shown;
    QList<qint64> at;
    QElapsedTimer clock;
    int ticks = 0;
    led.OnTimer = [&] {
        ++ticks;
        shown << led.ShowsLit();
        at << clock.elapsed();
    };
    clock.start();
    led.SetValue(true);
    EXPECT_TRUE(led.ShowsLit());
    EXPECT_TRUE(led.Blinking());
    WaitTicks(ticks, 4);
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown.mid(0, 4), QList<bool>({false, true, false, true}));
    // No step comes before its interval is up.
    for (int i = 0; i < 4; ++i)
        EXPECT_GE(at[i], qint64(60) * (i + 1) - 5) << i;

    // A colour change keeps it blinking.
    led.SetTrueColor(0x0000FF);
    EXPECT_TRUE(led.Blinking());
    const int before = ticks;
    WaitTicks(ticks, before + 1);
    EXPECT_GT(ticks, before);

    led.SetValue(false);
    EXPECT_FALSE(led.Blinking());
    EXPECT_FALSE(led.ShowsLit());
    const int stopped = ticks;
    QElapsedTimer wait;
    wait.start();
    // 200 ms is more than three intervals of 60 ms, so a timer still running would show up in
    // ticks.
    while (wait.elapsed() < 200)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ticks, stopped);
}

// A true value without blinking gives a steady light. Turning blinking on while the lamp is lit
// starts it at once, with no new SetValue, and turning it off leaves the lamp lit.
TEST(ALed, WithoutBlinkALitLampStaysLit)
{
    TALed led;
    led.SetBlink(false);
    led.SetValue(true);
    EXPECT_TRUE(led.ShowsLit());
    EXPECT_FALSE(led.Blinking());
    led.SetBlink(true);
    EXPECT_TRUE(led.Blinking());
    led.SetBlink(false);
    EXPECT_FALSE(led.Blinking());
    EXPECT_TRUE(led.ShowsLit());
}

} // namespace
