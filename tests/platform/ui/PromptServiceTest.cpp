// The prompt service in force, the scripted list of a host run, and the handler guard.

#include "Database.h"
#include "HandlerGuard.h"
#include "ListPrompter.h"
#include "Prompt.h"
#include "UserFacingError.h"
#include "UserMessage.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A log that can't be opened gives an empty list, the same as a log with no prompts, so the
// callers' checks on lines and counts also prove that the file was written.
QStringList LogLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Each record ends in a line break, so the split leaves an empty piece after the last one.
    // "a\nb\n" gives "a", "b" and "", and without this step two prompts would count as three.
    lines.removeAll(QString());
    return lines;
}

PromptRequest Question(const QString& text)
{
    PromptRequest r;
    r.kind = PromptKind::Question;
    r.caption = QStringLiteral("提示");
    r.text = text;
    // Offers Yes and No alone, yet the tests below also get Ok and Cancel for it: the answer comes
    // from the list's word, not from the buttons offered.
    r.buttons = int(PromptButton::Yes) | int(PromptButton::No);
    return r;
}

TEST(ListPrompter, AnswersInOrderAndLogsEveryPrompt)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("p.log"));
    // Words are split at commas, trimmed and matched in any case, so " NO" answers No. The space
    // inside "甲 乙" is part of the typed text and stays.
    ListPrompter prompter(QStringLiteral("yes, NO,text:甲 乙,ok,cancel,maybe"), log);
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("一"))).button, PromptButton::Yes);
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("二"))).button, PromptButton::No);
    PromptRequest input;
    input.kind = PromptKind::Input;
    input.caption = QStringLiteral("输入框");
    // The line break and the tab are there on purpose: written raw, they would cut the log record
    // in two and add a field to it.
    input.text = QStringLiteral("数量\n(盒)\t整数");
    const PromptReply typed = prompter.Ask(input);
    EXPECT_EQ(typed.button, PromptButton::Ok);
    EXPECT_EQ(typed.text, QStringLiteral("甲 乙"));
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("四"))).button, PromptButton::Ok);
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("五"))).button, PromptButton::Cancel);
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("六"))).button, PromptButton::Cancel); // an unknown word
    EXPECT_EQ(prompter.Ask(Question(QStringLiteral("七"))).button, PromptButton::Cancel); // none left

    // A record is kind, caption, text and answer, parted by tabs. The answer logged is the one
    // given, not the word in the list: "NO" is logged as "no" and "maybe" as "cancel". Running out
    // of words also cancels, but leaves its own note, so a list that is too short can be told from
    // a deliberate cancel.
    EXPECT_EQ(LogLines(log),
        (QStringList {
            "Question\t提示\t一\tyes",
            "Question\t提示\t二\tno",
            "Input\t输入框\t数量\\n(盒)\\t整数\ttext:甲 乙",
            "Question\t提示\t四\tok",
            "Question\t提示\t五\tcancel",
            "Question\t提示\t六\tcancel",
            "Question\t提示\t七\tcancel (no answer left)",
        }));
}

TEST(ListPrompter, EscapesSoEachPromptStaysOneLine)
{
    // The backslash is doubled too. Otherwise a backslash followed by an n in the prompt's own
    // text would read the same in the log as an escaped line break.
    EXPECT_EQ(ListPrompter::EscapeLine(QStringLiteral("a\r\nb\\c\td")), QStringLiteral("a\\r\\nb\\\\c\\td"));
    // An Ok reply is written by whether it carries text: "x" gives "text:x", and an empty text
    // gives plain "ok".
    EXPECT_EQ(ListPrompter::AnswerText({PromptButton::Ok, QStringLiteral("x"), -1, {}}), QStringLiteral("text:x"));
    EXPECT_EQ(ListPrompter::AnswerText({PromptButton::Ok, {}, -1, {}}), QStringLiteral("ok"));
}

TEST(PromptService, WithoutAServiceTheEnvironmentDecides)
{
    // The service pointer is shared by the whole process, so one left by another test has to go
    // before the environment can decide.
    SetPromptService(nullptr);
    // nothing set: every prompt is cancelled, silently
    ASSERT_FALSE(qEnvironmentVariableIsSet("YF_PROMPT_ANSWERS"));
    EXPECT_EQ(Prompt().Ask(Question(QStringLiteral("无人回答"))).button, PromptButton::Cancel);

    // a scripted host: the list answers and the log records (kept for the rest of the process)
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("p.log"));
    // Set after a prompt has already been cancelled for want of answers, and still obeyed: the
    // silent cancel is not a choice kept from the first call to Prompt().
    qputenv("YF_PROMPT_ANSWERS", "yes");
    qputenv("YF_PROMPT_LOG", QFile::encodeName(log));
    EXPECT_EQ(Prompt().Ask(Question(QStringLiteral("继续?"))).button, PromptButton::Yes);
    // The list held one word and the first question used it up. Were a new list prompter made at
    // each call to Prompt(), this would be answered Yes again.
    EXPECT_EQ(Prompt().Ask(Question(QStringLiteral("再继续?"))).button, PromptButton::Cancel);
    qunsetenv("YF_PROMPT_ANSWERS");
    qunsetenv("YF_PROMPT_LOG");
    // Two records, one for the Yes and one for the cancel that found no answer left. The prompt
    // asked before the variables were set is not among them.
    EXPECT_EQ(LogLines(log).size(), 2);

    // an installed service always wins
    ScriptedPrompter scripted;
    scripted.PushButton(PromptButton::No);
    // Only a pointer to a local object is handed over, so the service is set back to null before
    // the test ends.
    SetPromptService(&scripted);
    EXPECT_EQ(Prompt().Ask(Question(QStringLiteral("安装的"))).button, PromptButton::No);
    SetPromptService(nullptr);
    // Still two: the question answered by the installed service did not reach the list or its log.
    EXPECT_EQ(LogLines(log).size(), 2);
}

// Puts a recording prompter in force around each test. The test framework builds a new fixture
// object per test, so Log() starts empty and the counts below need no reset. TearDown runs before
// the member is destroyed, so the service does not go on pointing at it.
class HandlerGuardTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPromptService(&prompter); }
    void TearDown() override { SetPromptService(nullptr); }
    ScriptedPrompter prompter;
};

TEST_F(HandlerGuardTest, ADatabaseErrorShowsItsUserTextWithTheWholeTextBehindDetails)
{
    // RunGuarded turns the exception into one Error prompt and returns false, which is how a
    // caller learns that the work was not finished.
    EXPECT_FALSE(RunGuarded([] {
        throw DbError(DbError::Kind::Statement, QStringLiteral("ERROR:  P0001: 库存不足!*\nCONTEXT: line 3"),
            QStringLiteral("P0001"), QStringLiteral("drug 1001"));
    }));
    ASSERT_EQ(prompter.Log().size(), 1u);
    const PromptRequest& shown = prompter.Log().front().request;
    EXPECT_EQ(shown.kind, PromptKind::Error);
    EXPECT_EQ(shown.caption, QStringLiteral("错误"));
    // What is left for the user of "ERROR:  P0001: 库存不足!*" and the context line after it: the text
    // behind the code's colon, with its leading space, up to the exclamation mark. The star and
    // what follows it are gone.
    EXPECT_EQ(shown.text, QStringLiteral(" 库存不足!"));
    // The untouched message, a carriage return and line feed, then the last constructor argument,
    // so nothing cut from the short text is lost.
    EXPECT_EQ(shown.detail, QStringLiteral("ERROR:  P0001: 库存不足!*\nCONTEXT: line 3\r\ndrug 1001"));
    EXPECT_FALSE(shown.text.contains(QStringLiteral("P0001")));
}

TEST_F(HandlerGuardTest, ASilentAbortShowsNothingAndOtherFailuresShowTheirText)
{
    // False without a prompt: the caller still learns that the work stopped, but the user is not
    // told.
    EXPECT_FALSE(RunGuarded([] { throw SilentAbort(); }));
    EXPECT_TRUE(prompter.Log().empty());

    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("文件不存在"); }));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().back().request.text, QStringLiteral("文件不存在"));

    // An int has no message to show. It must be caught all the same and still produce a prompt,
    // here the second.
    EXPECT_FALSE(RunGuarded([] { throw 42; }));
    EXPECT_EQ(prompter.Log().size(), 2u);

    bool ran = false;
    // Work that ends normally gives true and leaves the log at two.
    EXPECT_TRUE(RunGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(prompter.Log().size(), 2u);
}

TEST_F(HandlerGuardTest, AnErrorOfAnyLayerIsShownByItsOwnTexts)
{
    // Not a std::exception and not the data layer's: the guard knows it only as a user-facing error.
    struct CardError : UserFacingError
    {
        // Decides whether the guard stays quiet: false in the first throw below, true in the
        // second.
        bool shown = false;
        QString ErrorText() const override { return QStringLiteral("读卡失败:卡片无效!*"); }
        QString ErrorDetail() const override { return QStringLiteral("reader 2: status 0x6A82"); }
        bool AlreadyShown() const override { return shown; }
    };
    EXPECT_FALSE(RunGuarded([] { throw CardError(); }));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.kind, PromptKind::Error);
    // The caller's own words before a colon are no routine's name: they stay.
    EXPECT_EQ(prompter.Log().front().request.text, QStringLiteral("读卡失败:卡片无效!"));
    // The detail comes from ErrorDetail() as it is, while the text above lost the star at its end.
    EXPECT_EQ(prompter.Log().front().request.detail, QStringLiteral("reader 2: status 0x6A82"));

    EXPECT_FALSE(RunGuarded([] {
        CardError error;
        // Set before the throw, because throwing copies the object and the guard sees the copy.
        error.shown = true;
        throw error;
    }));
    // Still the one prompt of the first throw: an error that says it was already shown is not
    // shown twice, though RunGuarded returns false for it too.
    EXPECT_EQ(prompter.Log().size(), 1u);
}

TEST_F(HandlerGuardTest, AGuardedSlotKeepsTheEventLoopSafeAndGetsTheSignalArguments)
{
    QPushButton button;
    button.setCheckable(true);
    bool checkedSeen = false;
    // Guarded wraps a callable into a slot and passes the signal's arguments on. A click on a
    // checkable button emits toggled before clicked, so one click drives both the slot that works
    // and the slot that throws.
    QObject::connect(&button, &QPushButton::toggled, &button, Guarded([&](bool checked) { checkedSeen = checked; }));
    QObject::connect(&button, &QPushButton::clicked, &button,
        Guarded([] { throw DbError(DbError::Kind::ConnectionLost, QStringLiteral("server closed the connection")); }));
    button.click(); // would end the program if the exception escaped
    EXPECT_TRUE(checkedSeen);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().front().request.text, QStringLiteral("server closed the connection"));
}

TEST_F(HandlerGuardTest, AFailingErrorBoxDoesNotEscapeEither)
{
    // A service whose own box fails. The guard asks it from inside its error handling, so this
    // second exception must be stopped there as well.
    struct Broken : PromptService
    {
        PromptReply Ask(const PromptRequest&) override { throw std::runtime_error("no screen"); }
    } broken;
    // Takes the place of the fixture's prompter for this test. TearDown clears the service
    // afterwards, whichever one is set.
    SetPromptService(&broken);
    EXPECT_FALSE(RunGuarded([] { throw std::runtime_error("first"); }));
}

} // namespace
