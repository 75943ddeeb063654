// The input window: item lists, what reaches Value, the window's keys and the staff pick.

#include "MessageTestModal.h"

#include "Database.h"
#include "DbSuite.h"
#include "Prompt.h"
#include "uBaseDLLForm.h"
#include "ufrmInputBox.h"
#include "ufrmMessage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

// Qt's entry for a key read from the display: the control with the focus first, then the shortcuts.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(
    QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString& text, bool autorep, ushort count);

namespace {

// A delimiter ends a piece rather than standing between two: "A|B|" gives two pieces and not
// three, "|" gives one empty piece, "||x" gives two empty pieces before x, and an empty text gives
// no piece at all. Empty pieces in the middle stay, because a list's positions are counted with
// them.
TEST(InputBoxItems, SplitAtEachDelimiterKeepingEmptyPieces)
{
    struct Case
    {
        // Held as UTF-8 bytes so that the same text can go to SCOPED_TRACE as it is; the loop
        // decodes it before the call.
        const char* items;
        QStringList pieces;
    };
    const Case cases[] = {
        {"A|B||C", {"A", "B", "", "C"}},
        {"A|B|", {"A", "B"}},
        {" a | b ", {"a", "b"}},
        {"|", {""}},
        {"||x", {"", "", "x"}},
        {"", {}},
        {"单项", {"单项"}},
        // only blanks and control characters are trimmed, not the full-width space
        {"\t\u3000甲\u3000 |乙", {"\u3000甲\u3000", "乙"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        EXPECT_EQ(TfrmInputBox::SplitItems(QString::fromUtf8(c.items), QStringLiteral("|")), c.pieces);
    }
}

// Tests the routines without opening a window: the scripted prompter takes the place of the prompt
// service, hands out the replies pushed beforehand and records each request it was asked.
class InputBoxPromptTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPromptService(&prompter); }
    // The service is registered by address, and the prompter dies with the fixture right after
    // this, so the registration has to end here.
    void TearDown() override { SetPromptService(nullptr); }
    // Looks at the newest request. At least one box must have been asked before the call, since
    // back() on an empty log is undefined.
    const PromptRequest& Last() const { return prompter.Log().back().request; }
    ScriptedPrompter prompter;
};

TEST_F(InputBoxPromptTest, OkGivesTheTrimmedTextAndAnythingElseLeavesValueEmpty)
{
    // Starts from a text that no reply contains, so a routine that left Value untouched would be
    // noticed.
    QString value = QStringLiteral("old");
    // The blanks on both sides show that the reply is trimmed before it reaches Value.
    prompter.PushText(QStringLiteral("  12  "));
    EXPECT_TRUE(InputTextDef(QStringLiteral("数量"), QStringLiteral("输入框"), QStringLiteral("5"), value));
    EXPECT_EQ(value, QStringLiteral("12"));
    EXPECT_EQ(Last().kind, PromptKind::Input);
    EXPECT_EQ(Last().text, QStringLiteral("数量"));
    EXPECT_EQ(Last().caption, QStringLiteral("输入框"));
    EXPECT_EQ(Last().value, QStringLiteral("5"));

    // Value still holds "12" from the step above, so finding it empty afterwards proves that a
    // cancel clears it and does not merely skip the assignment.
    prompter.PushButton(PromptButton::Cancel);
    EXPECT_FALSE(InputTextDef(QStringLiteral("数量"), QStringLiteral("输入框"), QStringLiteral("5"), value));
    EXPECT_TRUE(value.isEmpty());

    value = QStringLiteral("old");
    EXPECT_FALSE(InputText(QStringLiteral("无答复"), QStringLiteral("输入框"), value)); // no answer left
    EXPECT_TRUE(value.isEmpty());

    prompter.PushText(QStringLiteral("备注"));
    // This routine takes no caption from its caller; the box carries the fixed one checked below.
    EXPECT_TRUE(PromptInputText(QStringLiteral("请输入备注"), value));
    EXPECT_EQ(Last().caption, QStringLiteral("输入"));
    EXPECT_EQ(value, QStringLiteral("备注"));
}

TEST_F(InputBoxPromptTest, ListsOfferTheSplitItems)
{
    QString value;
    // The reply carries no text, only the index 3. The empty piece of "A|B||C" counts as entry 2,
    // so index 3 is C; dropping empty pieces would leave just three entries and no entry 3.
    prompter.Push({PromptButton::Ok, {}, 3, {}});
    EXPECT_TRUE(InputPick(
        QStringLiteral("原因"), QStringLiteral("退药"), QStringLiteral("A|B||C"), QStringLiteral("|"), value));
    EXPECT_EQ(Last().kind, PromptKind::Choice);
    EXPECT_EQ(Last().choices, (QStringList {"A", "B", "", "C"}));
    EXPECT_FALSE(Last().fixedList);
    EXPECT_EQ(value, QStringLiteral("C"));

    // The text is in neither entry. A list that is not fixed accepts it all the same, so callers
    // may receive a value they never offered.
    prompter.PushText(QStringLiteral("自填"));
    EXPECT_TRUE(
        InputPick(QStringLiteral("原因"), QStringLiteral("退药"), QStringLiteral("A|B"), QStringLiteral("|"), value));
    EXPECT_EQ(value, QStringLiteral("自填"));

    // Only the request matters here: the list must be marked fixed and must carry the default for
    // the window to preselect.
    prompter.PushButton(PromptButton::Ok);
    EXPECT_TRUE(InputPickFixed(QStringLiteral("机器"), QStringLiteral("包药机"), QStringLiteral("1号|2号"),
        QStringLiteral("|"), QStringLiteral("2号"), value));
    EXPECT_TRUE(Last().fixedList);
    EXPECT_EQ(Last().value, QStringLiteral("2号"));

    // With no items given, the same routine asks for plain input instead of a choice, and passes
    // the default and the length limit on in the request.
    prompter.PushText(QStringLiteral("abc"));
    EXPECT_TRUE(TfrmInputBox::ShowInputBoxEx(
        QStringLiteral("码"), QStringLiteral("输入框"), {}, {}, QStringLiteral("d"), 6, value));
    EXPECT_EQ(Last().kind, PromptKind::Input);
    EXPECT_EQ(Last().value, QStringLiteral("d"));
    EXPECT_EQ(Last().maxLength, 6);
}

TEST_F(InputBoxPromptTest, StaffPickGivesTheBadgeNumber)
{
    QString value;
    // A badge number is text: leading zeros must survive, so it may not pass through a number on
    // the way.
    prompter.PushText(QStringLiteral("0007"));
    EXPECT_TRUE(InputStaffBadgeNo(QStringLiteral("配药人"), QStringLiteral("选择"), value));
    EXPECT_EQ(Last().lookup, QStringLiteral("staff"));
    EXPECT_EQ(value, QStringLiteral("0007"));

    prompter.PushButton(PromptButton::Ok); // confirmed with an empty lookup edit
    // OK with nothing picked is still a confirmation: the result is true while Value is emptied of
    // the earlier "0007". Callers have to look at both the result and the value.
    EXPECT_TRUE(InputStaffBadgeNo(QStringLiteral("配药人"), QStringLiteral("选择"), value));
    EXPECT_TRUE(value.isEmpty());
}

// A service whose staff window fails on the database, as a broken connection would make it.
class FailingStaffWindow : public PromptService
{
public:
    PromptReply Ask(const PromptRequest& request) override
    {
        // Just the staff request fails. The error box that follows comes through this same
        // service, so it has to go on to the recorder, where the test can read it.
        if (request.lookup == QStringLiteral("staff"))
            throw DbError(DbError::Kind::Statement, QStringLiteral("ERROR:  relation \"vw_yf_fhr000\" does not exist"),
                QStringLiteral("42P01"));
        return recorder.Ask(request);
    }
    ScriptedPrompter recorder;
};

// The exception must end inside ShowStaffInputBox: the caller sees false and an empty Value, as
// after a cancel, and the one difference is the error box in the log.
TEST(InputBoxStaffFailure, ADatabaseErrorIsShownNotTakenForACancel)
{
    FailingStaffWindow service;
    SetPromptService(&service);
    QString value = QStringLiteral("old");
    EXPECT_FALSE(TfrmInputBox::ShowStaffInputBox(QStringLiteral("配药人"), QStringLiteral("选择"), value));
    // Done before the ASSERT below, because a failed ASSERT returns at once and would leave the
    // address of this local service registered.
    SetPromptService(nullptr);
    EXPECT_TRUE(value.isEmpty());
    // The staff request threw before it reached the recorder, so the single entry is the error
    // box.
    ASSERT_EQ(service.recorder.Log().size(), 1u);
    const PromptRequest& shown = service.recorder.Log().front().request;
    EXPECT_EQ(shown.kind, PromptKind::Error);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("vw_yf_fhr000")));
    EXPECT_TRUE(shown.detail.contains(QStringLiteral("vw_yf_fhr000"))); // the whole server text behind "详情>>"
}

// Drives the real window. Execute returns only once the window has closed, so what to do with the
// window is handed to WhenModal first, and that action has to end by closing it.
class InputBoxWindowTest : public ::testing::Test
{
protected:
    // Sets just the fields these tests share; a test that needs a length limit or a fixed list
    // sets it on the result, and the rest keep the request's own defaults.
    static PromptRequest Request(PromptKind kind, const QString& value, const QStringList& choices = {})
    {
        PromptRequest r;
        r.kind = kind;
        r.caption = QStringLiteral("输入框");
        r.text = QStringLiteral("请输入");
        r.value = value;
        r.choices = choices;
        return r;
    }
    ModalWatchdog watchdog;
};

TEST_F(InputBoxWindowTest, EnterConfirmsTheEditAndEscOrCloseCancels)
{
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        // A failed ASSERT leaves only this lambda, not the test around it, so the checks after
        // Execute still run.
        ASSERT_NE(form, nullptr);
        // The edit must have the focus as soon as the window opens, so that the user can type
        // without clicking first.
        EXPECT_EQ(form->focusWidget(), form->cxedtContent);
        EXPECT_FALSE(form->cxCBContent->isVisible());
        form->cxedtContent->setText(QStringLiteral("甲乙"));
        SendKey(w, Qt::Key_Return);
    });
    PromptReply reply = TfrmInputBox::Execute(Request(PromptKind::Input, QStringLiteral("默认")));
    EXPECT_EQ(reply.button, PromptButton::Ok);
    EXPECT_EQ(reply.text, QStringLiteral("甲乙"));

    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Escape); });
    EXPECT_EQ(TfrmInputBox::Execute(Request(PromptKind::Input, QStringLiteral("默认"))).button, PromptButton::Cancel);

    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(TfrmInputBox::Execute(Request(PromptKind::Input, QStringLiteral("默认"))).button, PromptButton::Cancel);

    // through the class function: a cancelled window leaves Value empty although the edit held a default
    struct WindowService : PromptService
    {
        // Hands the request to the real window, so the test covers the whole way from the routine
        // to the window and back into Value.
        PromptReply Ask(const PromptRequest& r) override { return TfrmInputBox::Execute(r); }
    } windows;
    SetPromptService(&windows);
    QString value = QStringLiteral("x");
    WhenModal([](QWidget* w) { qobject_cast<TfrmInputBox*>(w)->cxbtnCancel->click(); });
    EXPECT_FALSE(InputTextDef(QStringLiteral("数量"), QStringLiteral("输入框"), QStringLiteral("5"), value));
    EXPECT_TRUE(value.isEmpty());
    // The service is a local of this test and must not stay registered once it goes out of scope.
    SetPromptService(nullptr);
}

TEST_F(InputBoxWindowTest, ListsShowEveryEntryAndAFixedListPreselectsTheDefault)
{
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->cxedtContent->isVisible());
        ASSERT_TRUE(form->cxCBContent->isVisible());
        // The empty piece takes a row of its own: A, B, the empty one and C make four.
        EXPECT_EQ(form->cxCBContent->count(), 4);
        EXPECT_TRUE(form->cxCBContent->isEditable());
        // The box opens with its list dropped down; the list is closed first so that the edit and
        // the button are used as they are with no popup in front.
        form->cxCBContent->hidePopup();
        form->cxCBContent->setEditText(QStringLiteral("自填"));
        form->cxbtnOK->click();
    });
    EXPECT_EQ(TfrmInputBox::Execute(Request(PromptKind::Choice, {}, {"A", "B", "", "C"})).text, QStringLiteral("自填"));

    // Enter in the list's edit acts as OK
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        form->cxCBContent->hidePopup();
        form->cxCBContent->setFocus();
        form->cxCBContent->setEditText(QStringLiteral("B"));
        SendKey(w, Qt::Key_Return);
    });
    const PromptReply entered = TfrmInputBox::Execute(Request(PromptKind::Choice, {}, {"A", "B"}));
    EXPECT_EQ(entered.button, PromptButton::Ok);
    EXPECT_EQ(entered.text, QStringLiteral("B"));

    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->cxCBContent->isEditable());
        EXPECT_EQ(form->cxCBContent->currentText(), QStringLiteral("B"));
        form->cxCBContent->hidePopup();
        form->cxbtnOK->click();
    });
    PromptRequest fixed = Request(PromptKind::Choice, QStringLiteral("B"), {"A", "B", "C"});
    fixed.fixedList = true;
    const PromptReply reply = TfrmInputBox::Execute(fixed);
    // A fixed list answers with both the text and its position: B is entry 1 of A, B, C, counted
    // from zero.
    EXPECT_EQ(reply.text, QStringLiteral("B"));
    EXPECT_EQ(reply.choiceIndex, 1);
}

TEST_F(InputBoxWindowTest, AClearedListEditGivesAnEmptyValue)
{
    struct WindowService : PromptService
    {
        PromptReply Ask(const PromptRequest& r) override { return TfrmInputBox::Execute(r); }
    } windows;
    SetPromptService(&windows);
    QString value = QStringLiteral("x");
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        form->cxCBContent->hidePopup();
        // Entry 1 is B, and clearing the edit text does not change the combo box's current index.
        // A value taken from the index would therefore be "B", while the test demands an empty
        // one.
        form->cxCBContent->setCurrentIndex(1);
        form->cxCBContent->clearEditText(); // the text of the visible control is what counts
        form->cxbtnOK->click();
    });
    EXPECT_TRUE(
        InputPick(QStringLiteral("原因"), QStringLiteral("退药"), QStringLiteral("A|B"), QStringLiteral("|"), value));
    SetPromptService(nullptr);
    EXPECT_TRUE(value.isEmpty()) << value.toStdString();
}

// The box a window opens never types Alt with a letter into its edit, whichever key goes up first, and its own
// Alt keys answer in either order: the reason typed stays as it was.
TEST_F(InputBoxWindowTest, AnAltLetterTypesNothingAndTheBoxsKeysAnswerInEitherOrder)
{
    const auto owner = std::make_unique<TBaseDLLForm>(); // the window that opens the box watches the keys
    // The two orders deliver different release events, so a filter that handles one may still miss
    // the other; both run against a freshly opened box.
    for (const bool altFirst : {false, true}) {
        SCOPED_TRACE(altFirst ? "Alt let go first" : "the letter let go first");
        // Replays a key as it comes from the display: Alt goes down, the shortcuts get the letter
        // first, and only a letter that no shortcut took is sent as a key press with its text.
        // That last press is the one that could type into the edit.
        const auto altKey = [altFirst](int key, const QString& text) {
            const auto send = [](QEvent::Type type, int k, Qt::KeyboardModifiers held, const QString& t = {}) {
                QKeyEvent event(type, k, held, t);
                QApplication::sendEvent(QApplication::focusWidget(), &event);
            };
            send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
            if (!qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, key, Qt::AltModifier, text, false, 1))
                send(QEvent::KeyPress, key, Qt::AltModifier, text);
            // The letter may have closed the box, as Alt+Q does, and then no control may have the
            // focus. The releases would have no receiver.
            if (QApplication::focusWidget() == nullptr)
                return;
            // With Alt let go first, the letter's release no longer carries the Alt modifier; in
            // the other order it still does.
            if (altFirst) {
                send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
                send(QEvent::KeyRelease, key, Qt::NoModifier, text);
            } else {
                send(QEvent::KeyRelease, key, Qt::AltModifier, text);
                send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
            }
        };
        QString typed;
        WhenModal([&](QWidget* w) {
            auto* form = qobject_cast<TfrmInputBox*>(w);
            ASSERT_NE(form, nullptr);
            form->cxCBContent->hidePopup();
            form->cxCBContent->setEditText(QStringLiteral("药物过敏"));
            form->cxCBContent->setFocus();
            // The keys are sent to whatever has the focus, so without this check a wrong target
            // could make the test pass for nothing.
            ASSERT_EQ(QApplication::focusWidget(), form->cxCBContent);
            // Z and X do not answer this box, so they run the full way to the edit and must be
            // dropped there.
            for (const auto& [key, text] :
                {std::pair {int(Qt::Key_Z), QStringLiteral("z")}, std::pair {int(Qt::Key_X), QStringLiteral("x")}})
                altKey(key, text);
            // Read before Alt+Q, because that key ends the box. The text is kept outside the
            // lambda and compared after Execute.
            typed = form->cxCBContent->currentText();
            altKey(Qt::Key_Q, QStringLiteral("q"));
        });
        const PromptReply reply = TfrmInputBox::Execute(Request(PromptKind::Choice, {}, {"药物过敏", "医嘱停止"}));
        EXPECT_EQ(typed, QStringLiteral("药物过敏"));
        EXPECT_EQ(reply.button, PromptButton::Ok);
        EXPECT_EQ(reply.text, QStringLiteral("药物过敏"));
    }
}

// The box opens with its list dropped down: its Alt keys answer from there too, and type nothing into the edit.
TEST_F(InputBoxWindowTest, TheBoxsAltKeysAnswerWhileItsListIsDroppedDown)
{
    const auto owner = std::make_unique<TBaseDLLForm>(); // the window that opens the box watches the keys
    const auto altKey = [](int key, const QString& text) {
        const auto send = [](QEvent::Type type, int k, Qt::KeyboardModifiers held, const QString& t = {}) {
            // The focus is looked up anew for each event: a key that closes the box may leave no
            // focus, and the releases after it are then skipped.
            if (QWidget* focus = QApplication::focusWidget()) {
                QKeyEvent event(type, k, held, t);
                QApplication::sendEvent(focus, &event);
            }
        };
        send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        if (!qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, key, Qt::AltModifier, text, false, 1))
            send(QEvent::KeyPress, key, Qt::AltModifier, text);
        send(QEvent::KeyRelease, key, Qt::AltModifier, text);
        send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    };
    const struct
    {
        int key;
        const char* text;
        PromptButton answer;
    } cases[] = {{Qt::Key_Q, "q", PromptButton::Ok}, {Qt::Key_C, "c", PromptButton::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString typed;
        bool dropped = false;
        WhenModal([&](QWidget* w) {
            auto* form = qobject_cast<TfrmInputBox*>(w);
            ASSERT_NE(form, nullptr);
            // The list may drop down only after some events have run. The wait is bounded at 50
            // rounds of up to 20 ms each, about one second, so a list that never opens fails the
            // test instead of hanging it.
            for (int i = 0; i < 50 && !form->cxCBContent->view()->isVisible(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            dropped = form->cxCBContent->view()->isVisible();
            altKey(c.key, QString::fromLatin1(c.text));
            // Still visible means the key was not answered. The edit holds at least the default
            // then, so a text in typed marks the failure, and done() ends the box so that Execute
            // can return.
            if (form->isVisible()) {
                typed = form->cxCBContent->currentText();
                form->done(MsgResult::Cancel);
            }
        });
        const PromptReply reply
            = TfrmInputBox::Execute(Request(PromptKind::Choice, QStringLiteral("剂量不符"), {"剂量不符", "用法不符"}));
        EXPECT_TRUE(dropped);
        EXPECT_TRUE(typed.isEmpty()) << typed.toStdString(); // the box answered the key
        EXPECT_EQ(reply.button, c.answer);
        if (c.answer == PromptButton::Ok) {
            EXPECT_EQ(reply.text, QStringLiteral("剂量不符"));
        }
    }
}

TEST_F(InputBoxWindowTest, MaxLengthLimitsTheEdit)
{
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cxedtContent->maxLength(), 3);
        // The edit is emptied first, so of the six characters inserted exactly the first three fit
        // under the limit of 3.
        form->cxedtContent->clear();
        form->cxedtContent->insert(QStringLiteral("123456"));
        form->cxbtnOK->click();
    });
    PromptRequest r = Request(PromptKind::Input, {});
    r.maxLength = 3;
    EXPECT_EQ(TfrmInputBox::Execute(r).text, QStringLiteral("123"));

    WhenModal([](QWidget* w) {
        // A request that sets no limit gets 400 characters, not an unlimited edit.
        EXPECT_EQ(qobject_cast<TfrmInputBox*>(w)->cxedtContent->maxLength(), 400);
        qobject_cast<TfrmInputBox*>(w)->cxbtnCancel->click();
    });
    TfrmInputBox::Execute(Request(PromptKind::Input, {}));
}

// The staff pick over the database.
class InputBoxStaffTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base's one of the same name, so the base must be called here,
        // and first: the insert needs the testDb it prepares.
        DbSuite::SetUpTestSuite();
        testDb->Exec("insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000, CZBZ00, PYSM00, WBSM00) values"
                     " (990001, '张药师', 'T0901', 1, 'ZYS', 'XAJ'),"_sql
                     " (990002, '李停用', 'T0902', 2, 'LTY', 'SWE')"_sql);
    }

    static PromptRequest StaffRequest()
    {
        PromptRequest r;
        r.kind = PromptKind::Input;
        // The kind stays Input; it is the lookup name that makes the window show the staff edit in
        // place of the plain one.
        r.lookup = QStringLiteral("staff");
        r.text = QStringLiteral("配药人");
        return r;
    }
    // Types into the lookup edit and picks the first row offered.
    static void TypeAndPick(TfrmInputBox* form, const QString& typed)
    {
        form->IEdt_tjr->setFocus();
        form->IEdt_tjr->setText(typed);
        // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand to start the lookup.
        Q_EMIT form->IEdt_tjr->textEdited(typed);
        QCompleter* completer = form->IEdt_tjr->completer();
        ASSERT_GT(completer->completionModel()->rowCount(), 0) << "no staff offered for " << typed.toStdString();
        // Stands for the user choosing the first row; the events are then run so that anything
        // queued by the choice is done before the caller goes on.
        Q_EMIT completer->activated(completer->completionModel()->index(0, 0));
        QApplication::processEvents();
    }
    ModalWatchdog watchdog;
};

TEST_F(InputBoxStaffTest, PickingAStaffMemberGivesTheBadgeAndAnEmptyEditGivesNothing)
{
    const QString badge = QStringLiteral("T0901");
    const QString pinyin = QStringLiteral("ZYS");

    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->IEdt_tjr->isVisible());
        EXPECT_FALSE(form->cxedtContent->isVisible());
        TypeAndPick(form, badge);
        form->cxbtnOK->setFocus(); // leaving the edit stores the pick
        form->cxbtnOK->click();
    });
    EXPECT_EQ(TfrmInputBox::Execute(StaffRequest()).text, badge);

    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        // One letter of the pinyin code, "Z", must be enough to offer a row.
        TypeAndPick(form, pinyin.left(1));
        form->cxbtnOK->setFocus();
        // Proves that there was a pick to forget, otherwise the empty result below would say
        // nothing.
        EXPECT_FALSE(form->PickedBadgeNo.isEmpty());
        form->IEdt_tjr->clear(); // an earlier pick does not count once the edit is empty
        form->cxbtnOK->click();
    });
    EXPECT_TRUE(TfrmInputBox::Execute(StaffRequest()).text.isEmpty());
}

TEST_F(InputBoxStaffTest, ALookupFailureIsShown)
{
    // the window's lookups and the error box share one service: windows for input, the script for boxes
    struct Mixed : PromptService
    {
        PromptReply Ask(const PromptRequest& r) override
        {
            // The staff window asks as Input and opens for real; the error raised inside it is of
            // another kind and lands in the script, so no second window blocks the test.
            return r.kind == PromptKind::Input ? TfrmInputBox::Execute(r) : boxes.Ask(r);
        }
        ScriptedPrompter boxes;
    } service;
    SetPromptService(&service);
    connection->Execute("ROLLBACK"_sql); // our reads of the view hold a lock until then
    testDb->Exec("alter view VW_YF_FHR000 rename to VW_YF_FHR000_GONE"_sql);
    WhenModal([&](QWidget* w) {
        auto* form = qobject_cast<TfrmInputBox*>(w);
        form->IEdt_tjr->setText(QStringLiteral("A"));
        Q_EMIT form->IEdt_tjr->textEdited(QStringLiteral("A"));
        form->cxbtnCancel->click();
    });
    QString value;
    EXPECT_FALSE(TfrmInputBox::ShowStaffInputBox(QStringLiteral("配药人"), QStringLiteral("选择"), value));
    // PostgreSQL refuses further statements in a transaction after an error; the rollback ends it
    // and lets go of its locks before the view is renamed back for the tests that follow.
    connection->Execute("ROLLBACK"_sql);
    testDb->Exec("alter view VW_YF_FHR000_GONE rename to VW_YF_FHR000"_sql);
    // Replaces the local service before the ASSERT below, which may leave the test early.
    SetPromptService(&prompter);
    ASSERT_EQ(service.boxes.Log().size(), 1u);
    EXPECT_EQ(service.boxes.Log().front().request.kind, PromptKind::Error);
    EXPECT_TRUE(value.isEmpty());
}

} // namespace
