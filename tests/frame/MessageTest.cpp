// Message boxes: the user text of a message, the wrappers' boxes and answers, the window's keys.

#include "MessageTestModal.h"

#include "Database.h"
#include "HandlerGuard.h"
#include "Prompt.h"
#include "TestPaths.h"
#include "uDialogPrompter.h"
#include "uLogFile.h"
#include "ufrmMessage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A message as the server sends it and the part of it the user should read. Both are UTF-8 bytes,
// decoded in the test.
struct ExtractCase
{
    const char* message;
    const char* shown;
};

class ExtractUserMessageTest : public ::testing::TestWithParam<ExtractCase>
{
};

// The text ends at the marker "!*" or its full-width form, with the exclamation mark kept and the
// star dropped. So "ORA-20001: 库存不足!*" followed by more lines becomes " 库存不足!": the code and its
// colon go, the blank after the colon stays. Without a marker, or without a colon before it, the
// message comes back as it was.
TEST_P(ExtractUserMessageTest, ShowsTheUserPart)
{
    EXPECT_EQ(ExtractUserMessage(QString::fromUtf8(GetParam().message)), QString::fromUtf8(GetParam().shown));
}

// The later cases fix which colons count. In
// "SP_YF_YPCKQR:yf_guard_yf_yprkd0_steps:由调拨生成的入库单：不能退回!*" the two routine names are cut and the
// third colon stays, as it belongs to the sentence. In "处方LOT:9不存在!*" there is no name in front,
// so nothing but the star is cut.
INSTANTIATE_TEST_SUITE_P(Messages, ExtractUserMessageTest,
    ::testing::Values(ExtractCase {"ORA-20001: 库存不足!*\nORA-06512: at line 5", " 库存不足!"},
        ExtractCase {"SP_A:yf_b:c!*x", "c!"}, ExtractCase {"SP_A：b!*", "b!"}, ExtractCase {"yf_x:甲！*乙", "甲！"},
        ExtractCase {"SP_A：yf_b:c！*", "c！"}, ExtractCase {"no marker: at all", "no marker: at all"},
        ExtractCase {"marker without colon!*tail", "marker without colon!*tail"},
        ExtractCase {"after!*the:colon", "after!*the:colon"}, ExtractCase {"!*:", "!*:"},
        // both markers: the one that starts later counts
        ExtractCase {"SP_P:q！*SP_R:s!*t", "s!"}, ExtractCase {"SP_P:q!*SP_R:s！*t", "s！"}, ExtractCase {"", ""},
        // Only the names before the user text are cut: a colon of the text itself stays.
        ExtractCase {"yf_stock_out_book:阿莫西林批次LOT:9不存在,不能确认!*", "阿莫西林批次LOT:9不存在,不能确认!"},
        ExtractCase {
            "SP_YF_YPCKQR:yf_guard_yf_yprkd0_steps:由调拨生成的入库单：不能退回!*", "由调拨生成的入库单：不能退回!"},
        ExtractCase {"ERROR:  P0001: 批号A:1不足!*\nCONTEXT: line 3", " 批号A:1不足!"},
        ExtractCase {"过程 SP_YF_X 执行失败\nyf_guard_x:单据(CK:1)已确认!*", "单据(CK:1)已确认!"},
        ExtractCase {"错误信息：yf_guard_x:数量:3!*", "数量:3!"}, ExtractCase {"处方LOT:9不存在!*", "处方LOT:9不存在!"},
        ExtractCase {"条件别名不合法: A:1!*", "条件别名不合法: A:1!"},
        ExtractCase {"执行语句错误！错误信息yf_guard_x:单号A:1!*", "单号A:1!"}));

// Every refusal the schema raises, with a value that holds a colon in each place a value goes, shows in the
// module's words in every box a server's text is handed to: the handler guard's, a window's "错误" box that has the
// text as detail, and the box that cuts the text itself; raised by the guard or by a routine that names itself
// before the guard's text (a routine that is not open raises only its own name before the words).
TEST(RefusalTexts, EveryRefusalOfTheSchemaShowsWithoutItsNameOrMarker)
{
    // Finds the quoted text of a raise statement or of a message option, provided it ends in an
    // exclamation mark of either width and a star. A doubled quote counts as part of the text, so
    // the match does not stop in the middle of a literal.
    static const QRegularExpression raised(
        QStringLiteral("(?:raise exception|message\\s*=)\\s*'((?:[^']|'')*[!！]\\*)'"),
        QRegularExpression::CaseInsensitiveOption);
    // A leading name is a lone %, the placeholder @guard@ or an identifier with an underscore,
    // followed by a colon of either width. The underscore matters: "LOT:" at the start would be
    // taken as part of the words.
    static const QRegularExpression named(QStringLiteral("^(%|@guard@|[A-Za-z][A-Za-z0-9_]*_[A-Za-z0-9_]*)[:：]"));
    ScriptedPrompter prompter;
    SetPromptService(&prompter);
    // Without this count the test would pass when no file or no refusal was found.
    int seen = 0;
    QDirIterator files(yftest::SourceDir() + QStringLiteral("/db"), {QStringLiteral("*.sql")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto it = raised.globalMatch(source); it.hasNext();) {
            // The SQL source writes a quote inside a literal twice; the server would send it once.
            const QString format = it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
            SCOPED_TRACE(file.fileName().toStdString() + ": " + format.toStdString());
            const QRegularExpressionMatch name = named.match(format);
            // Cuts the name together with its colon. Without a name the whole text counts as the
            // words.
            QString text = format.mid(name.hasMatch() ? name.capturedEnd() : 0);
            text.chop(1); // the marker's '*'
            // Each place for a value gets one with a colon in it. A source text "%:数量%不足!*" loses
            // its leading "%:" as the name, gives the words "数量LOT:9不足!", and is sent as
            // "yf_guard_yf_yprkd0_steps:数量LOT:9不足!*".
            const QString words = QString(text).replace(u'%', QStringLiteral("LOT:9"));
            const QString raw = (name.hasMatch() ? QStringLiteral("yf_guard_yf_yprkd0_steps:") : QString()) + words
                + QStringLiteral("*");
            // Each refusal is sent twice: as the guard raises it, and with a routine's own name in
            // front, so two names have to be cut.
            for (const QString& sent : QStringList {raw, QStringLiteral("SP_YF_YPKCJZ:") + raw}) {
                SCOPED_TRACE(sent.toStdString());
                const QString context = QStringLiteral("CONTEXT: PL/pgSQL function");
                // Empties the log, so the positions 0 to 2 below belong to this text alone.
                prompter.Reset();
                // The message is a bare title here, and the words come out of the detail: the box
                // shows the title, a line break and then the words, which is why entry 0 is
                // compared on its own.
                ShowErrorDetail(QStringLiteral("错误"), sent + QStringLiteral("\r\n") + context);
                // The guard catches the database error, shows it and answers false, so nothing is
                // thrown out of the loop.
                EXPECT_FALSE(
                    RunGuarded([&] { throw DbError(DbError::Kind::Statement, sent, QStringLiteral("P0001")); }));
                ShowErrorWithDetail(QStringLiteral("错误"), sent, context);
                ASSERT_EQ(prompter.Log().size(), 3u);
                EXPECT_EQ(prompter.Log()[0].request.text, QStringLiteral("错误\n") + words);
                for (size_t at = 1; at < prompter.Log().size(); ++at)
                    EXPECT_EQ(prompter.Log()[at].request.text, words) << "box " << at;
            }
            ++seen;
        }
    }
    SetPromptService(nullptr);
    EXPECT_GT(seen, 0) << "the schema's refusals were not found";
}

// Checks what the wrappers ask for and how they translate the answer; the requests are recorded
// and no window opens.
class MessageWrappersTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPromptService(&prompter); }
    void TearDown() override { SetPromptService(nullptr); }
    const PromptRequest& Last() const { return prompter.Log().back().request; }
    ScriptedPrompter prompter;
};

// A set of buttons travels as one number, the PromptButton values joined with a bitwise or.
constexpr int okOnly = int(PromptButton::Ok);
constexpr int okCancel = int(PromptButton::Ok) | int(PromptButton::Cancel);
constexpr int yesNo = int(PromptButton::Yes) | int(PromptButton::No);
constexpr int yesNoCancel = yesNo | int(PromptButton::Cancel);

// One call and the request it must produce; focus is the button expected as the default.
struct BoxCase
{
    const char* name;
    std::function<void()> call;
    PromptKind kind;
    const char* caption;
    int buttons;
    PromptButton focus;
};

// The number given to the Ask routines names the default button: 1 is OK, 2 Cancel, 3 Yes and 4
// No. AskYesNo with 4 therefore starts on No.
TEST_F(MessageWrappersTest, EachRoutineShowsItsBox)
{
    const QString m = QStringLiteral("消息");
    // For ShowMessageBoxEx the low digit picks the buttons: 0 OK, 1 OK and Cancel, 3 Yes, No and
    // Cancel, 4 Yes and No. The high digit 3 makes a warning; 4 makes an information box with OK
    // alone and a question with more buttons. $24 fits neither and ends as a plain information box
    // with just OK, although its low digit asks for Yes and No. AskConfirm shows "提示" even when
    // handed another caption.
    const BoxCase cases[] = {
        {"ShowMsg", [&] { ShowMsg(m); }, PromptKind::Information, "提示", okOnly, PromptButton::Ok},
        {"ShowWarning", [&] { ShowWarning(m); }, PromptKind::Warning, "警告", okOnly, PromptButton::Ok},
        {"ShowError", [&] { ShowError(m); }, PromptKind::Error, "错误", okOnly, PromptButton::Ok},
        {"AskOkCancel", [&] { AskOkCancel(m, 2); }, PromptKind::Question, "提示", okCancel, PromptButton::Cancel},
        {"AskYesNo", [&] { AskYesNo(m, 4); }, PromptKind::Question, "提示", yesNo, PromptButton::No},
        {"AskYesNoCancel", [&] { AskYesNoCancel(m, 3); }, PromptKind::Question, "提示", yesNoCancel, PromptButton::Yes},
        {"AskOkCancelWarning", [&] { AskOkCancelWarning(m, 1); }, PromptKind::Warning, "警告", okCancel,
            PromptButton::Ok},
        {"AskYesNoWarning", [&] { AskYesNoWarning(m, 3); }, PromptKind::Warning, "警告", yesNo, PromptButton::Yes},
        {"AskYesNoCancelWarning", [&] { AskYesNoCancelWarning(m, 2); }, PromptKind::Warning, "警告", yesNoCancel,
            PromptButton::Cancel},
        {"ShowInfo", [&] { ShowInfo(m); }, PromptKind::Information, "提示", okOnly, PromptButton::Ok},
        {"ShowWarn", [&] { ShowWarn(m); }, PromptKind::Warning, "警告", okOnly, PromptButton::Ok},
        {"ShowErr", [&] { ShowErr(m); }, PromptKind::Error, "错误", okOnly, PromptButton::Ok},
        {"ShowMessageByKind 0", [&] { ShowMessageByKind(m, 0); }, PromptKind::Warning, "警告", okOnly,
            PromptButton::Ok},
        {"ShowMessageByKind 1", [&] { ShowMessageByKind(m, 1); }, PromptKind::Error, "错误", okOnly, PromptButton::Ok},
        {"ShowMessageByKind 7", [&] { ShowMessageByKind(m, 7); }, PromptKind::Information, "提示", okOnly,
            PromptButton::Ok},
        {"AskConfirm", [&] { AskConfirm(m, QStringLiteral("警告")); }, PromptKind::Question, "提示", yesNo,
            PromptButton::Yes},
        {"ShowMessageBoxEx $30", [&] { ShowMessageBoxEx(0, m, 0x30); }, PromptKind::Warning, "警告", okOnly,
            PromptButton::Ok},
        {"ShowMessageBoxEx $31", [&] { ShowMessageBoxEx(0, m, 0x31); }, PromptKind::Warning, "警告", okCancel,
            PromptButton::Ok},
        {"ShowMessageBoxEx $33", [&] { ShowMessageBoxEx(0, m, 0x33); }, PromptKind::Warning, "警告", yesNoCancel,
            PromptButton::Yes},
        {"ShowMessageBoxEx $34", [&] { ShowMessageBoxEx(0, m, 0x34); }, PromptKind::Warning, "警告", yesNo,
            PromptButton::Yes},
        {"ShowMessageBoxEx $40", [&] { ShowMessageBoxEx(0, m, 0x40); }, PromptKind::Information, "提示", okOnly,
            PromptButton::Ok},
        {"ShowMessageBoxEx $41", [&] { ShowMessageBoxEx(0, m, 0x41); }, PromptKind::Question, "提示", okCancel,
            PromptButton::Ok},
        {"ShowMessageBoxEx $43", [&] { ShowMessageBoxEx(0, m, 0x43); }, PromptKind::Question, "提示", yesNoCancel,
            PromptButton::Yes},
        {"ShowMessageBoxEx $44", [&] { ShowMessageBoxEx(0, m, 0x44); }, PromptKind::Question, "提示", yesNo,
            PromptButton::Yes},
        {"ShowMessageBoxEx $24", [&] { ShowMessageBoxEx(0, m, 0x24); }, PromptKind::Information, "提示", okOnly,
            PromptButton::Ok},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No reply is pushed, because only the request is compared; the answers have their own
        // test.
        c.call();
        EXPECT_EQ(Last().kind, c.kind);
        EXPECT_EQ(Last().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(Last().text, m);
        EXPECT_EQ(Last().buttons, c.buttons);
        EXPECT_EQ(Last().defaultButton, c.focus);
        EXPECT_TRUE(Last().detail.isEmpty());
    }
}

TEST_F(MessageWrappersTest, AnswersMapToModalResults)
{
    // The routines answer partly with bool and partly with a modal result; int() brings both into
    // one table, true as 1 and false as 0.
    struct AnswerCase
    {
        const char* name;
        std::function<int()> call;
        PromptButton reply;
        int result;
    };
    const QString m = QStringLiteral("继续?");
    const AnswerCase cases[] = {
        {"ConfirmYesNo yes", [&] { return int(ConfirmYesNo(m, 3)); }, PromptButton::Yes, 1},
        {"ConfirmYesNo no", [&] { return int(ConfirmYesNo(m, 3)); }, PromptButton::No, 0},
        // a Yes/No box closed without a button answers No
        {"AskYesNo closed", [&] { return AskYesNo(m, 3); }, PromptButton::Cancel, MsgResult::No},
        {"ConfirmYesNo closed", [&] { return int(ConfirmYesNo(m, 3)); }, PromptButton::Cancel, 0},
        {"AskYesNoCancel closed", [&] { return AskYesNoCancel(m, 3); }, PromptButton::Cancel, MsgResult::Cancel},
        {"AskOkCancel ok", [&] { return AskOkCancel(m, 1); }, PromptButton::Ok, MsgResult::Ok},
        {"ConfirmOkCancel cancel", [&] { return int(ConfirmOkCancel(m, 1)); }, PromptButton::Cancel, 0},
        {"ConfirmOkCancelWarning ok", [&] { return int(ConfirmOkCancelWarning(m, 1)); }, PromptButton::Ok, 1},
        {"ConfirmYesNoWarning yes", [&] { return int(ConfirmYesNoWarning(m, 3)); }, PromptButton::Yes, 1},
        {"AskConfirm no", [&] { return int(AskConfirm(m, {})); }, PromptButton::No, 0},
        {"ShowMessageBoxEx $44 no", [&] { return ShowMessageBoxEx(0, m, 0x44); }, PromptButton::No, MsgResult::No},
        {"ShowMessageBoxEx $33 cancel", [&] { return ShowMessageBoxEx(0, m, 0x33); }, PromptButton::Cancel,
            MsgResult::Cancel},
        // an OK box closed with Esc answers Cancel, but the flag road still answers 1
        {"ShowMessageBoxEx $30 esc", [&] { return ShowMessageBoxEx(0, m, 0x30); }, PromptButton::Cancel, MsgResult::Ok},
        {"ShowMessageBoxEx $40 esc", [&] { return ShowMessageBoxEx(0, m, 0x40); }, PromptButton::Cancel, MsgResult::Ok},
        {"ShowMessageForm ok-only esc", [&] { return TfrmMessage::ShowMessageForm(m, 0, 0, {}, 0, 0); },
            PromptButton::Cancel, MsgResult::Cancel},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly one reply for each call. A routine that asked twice or not at all would shift
        // the replies of the cases after it.
        prompter.PushButton(c.reply);
        EXPECT_EQ(c.call(), c.result);
    }
    // Each pushed reply was used, so no case passed without asking its box.
    EXPECT_EQ(prompter.AnswersLeft(), 0u);
}

TEST_F(MessageWrappersTest, DetailsTravelUnchanged)
{
    // Only the shown text is cut; the detail goes to the box as it was given.
    ShowErrorDetail(QStringLiteral("ORA-20001: 库存不足!*x"), QStringLiteral("whole text"));
    EXPECT_EQ(Last().text, QStringLiteral(" 库存不足!"));
    EXPECT_EQ(Last().detail, QStringLiteral("whole text"));

    ShowWarningDetail(QStringLiteral("w"), QStringLiteral("d1"));
    EXPECT_EQ(Last().kind, PromptKind::Warning);
    EXPECT_EQ(Last().detail, QStringLiteral("d1"));

    ShowMsgDetail(QStringLiteral("i"), QStringLiteral("d2"));
    EXPECT_EQ(Last().kind, PromptKind::Information);
    EXPECT_EQ(Last().detail, QStringLiteral("d2"));

    // The two parts are joined with nothing between them, so the caller's first part has to bring
    // its own colon. That colon stays, as there is no marker to start a cut.
    ShowErrorJoined(QStringLiteral("保存失败："), QStringLiteral("原因"), QStringLiteral("d3"));
    EXPECT_EQ(Last().kind, PromptKind::Error);
    EXPECT_EQ(Last().text, QStringLiteral("保存失败：原因"));
    EXPECT_EQ(Last().detail, QStringLiteral("d3"));
}

// These texts lack the "!*" marker, and the box cuts them more simply: from behind the first colon
// up to the first star. "a:b:c*d" gives "b:c", so a second colon stays. In "a*b:c" the star comes
// before the colon and nothing is left. A missing colon or star leaves that end uncut.
TEST_F(MessageWrappersTest, ShowErrorWithDetailCutsAtTheFirstColonAndStar)
{
    struct Case
    {
        const char* msg;
        const char* shown;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"ORA-1: 缺货*rest", " 缺货"},
        {"no colon*rest", "no colon"},
        {"a*b:c", ""},
        {"a:b:c*d", "b:c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(ShowErrorWithDetail(QStringLiteral("标题"), QString::fromUtf8(c.msg), QStringLiteral("more")), 0);
        EXPECT_EQ(Last().kind, PromptKind::Error);
        EXPECT_EQ(Last().caption, QStringLiteral("错误"));
        EXPECT_EQ(Last().text, QString::fromUtf8(c.shown));
        // The detail keeps the whole message, with the caller's detail on a new line below it, so
        // nothing cut from the box is lost.
        EXPECT_EQ(Last().detail, QString::fromUtf8(c.msg) + QStringLiteral("\r\nmore"));
    }
}

TEST_F(MessageWrappersTest, ShowErrorAbortShowsThenEndsTheStepSilently)
{
    // The box comes first and the exception after it. Callers use this to leave a step, so no line
    // behind the call runs.
    EXPECT_THROW(ShowErrorAbort(QStringLiteral("库存不足")), SilentAbort);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(Last().kind, PromptKind::Error);
    EXPECT_EQ(Last().text, QStringLiteral("库存不足"));

    // at the handler boundary the abort ends the step without a second box
    EXPECT_FALSE(RunGuarded([] { ShowErrorAbort(QStringLiteral("再次")); }));
    EXPECT_EQ(prompter.Log().size(), 2u);
}

TEST_F(MessageWrappersTest, ShowOrLogMsgShowsLogsOrIgnores)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sends the log into a temporary folder, which keeps the test out of the real one and leaves a
    // single file to look for.
    SetLogFolder(dir.path() + QLatin1Char('/'));

    ShowOrLogMsg(QStringLiteral("给用户看"), QStringLiteral("0"));
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(Last().kind, PromptKind::Warning);
    EXPECT_EQ(Last().text, QStringLiteral("给用户看"));

    ShowOrLogMsg(QStringLiteral("写入日志的消息"), QStringLiteral("1"));
    ShowOrLogMsg(QStringLiteral("什么也不做"), QStringLiteral("2"));
    // The code is compared as it stands, without trimming: " 0" is not "0" and does nothing.
    ShowOrLogMsg(QStringLiteral("什么也不做"), QStringLiteral(" 0"));
    EXPECT_EQ(prompter.Log().size(), 1u);

    // The file is found by its ending, because its name depends on the day the test runs.
    const QStringList logs = QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile file(dir.filePath(logs.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("写入日志的消息")));
    EXPECT_FALSE(content.contains(QStringLiteral("什么也不做")));
    // Back to the default folder, since the temporary one is deleted at the end of this test.
    SetLogFolder({});
}

// The window itself, as the host shows it.
class MessageWindowTest : public ::testing::Test
{
protected:
    ModalWatchdog watchdog;
};

// Reading the Execute calls: the second argument picks the buttons, 0 OK, 1 OK and Cancel, 2 Yes,
// No and Cancel, 3 Yes and No. The third picks the look, 0 information, 1 warning, 2 error. The
// fourth is the detail and the fifth the default button, numbered as in the Ask routines.
TEST_F(MessageWindowTest, EscClosesOnlyAnOkBox)
{
    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Escape); });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("好"), 0, 0, {}, 0, 0), MsgResult::Cancel);

    // Esc does nothing on a Yes/No box; its close box answers No
    WhenModal([](QWidget* w) {
        SendKey(w, Qt::Key_Escape);
        // The box must still be open after Esc; otherwise the No below could have come from the
        // key and not from closing.
        EXPECT_TRUE(w->isVisible());
        w->close();
    });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("是否继续?"), 3, 0, {}, 3, 0), MsgResult::No);

    // a button's underlined letter answers for it
    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_N); });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("是否继续?"), 3, 0, {}, 3, 0), MsgResult::No);
    // Q answers OK even though the focus, set by 2, is on Cancel.
    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Q); });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("好"), 1, 0, {}, 2, 0), MsgResult::Ok);
    WhenModal([](QWidget* w) {
        SendKey(w, Qt::Key_Y); // no Yes button on an OK box: nothing happens
        EXPECT_TRUE(w->isVisible());
        // The Y changed nothing, so the box has to be ended by a click for Execute to return.
        qobject_cast<TfrmMessage*>(w)->cxbtnOK->click();
    });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("好"), 0, 0, {}, 0, 0), MsgResult::Ok);

    // with Cancel shown, the close box answers Cancel
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("是否继续?"), 2, 1, {}, 3, 0), MsgResult::Cancel);
}

// Runs the complete way from the wrapper through the dialog service to the window and back. A
// delete question that is closed unanswered must count as a refusal.
TEST_F(MessageWindowTest, ConfirmYesNoThroughTheRealWindowClosedByCloseBoxIsNo)
{
    DialogPrompter dialogs;
    SetPromptService(&dialogs);
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(ConfirmYesNo(QStringLiteral("确定删除?"), 3));
    WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Return); }); // Yes has the focus
    EXPECT_TRUE(ConfirmYesNo(QStringLiteral("确定删除?"), 3));
    // The dialog service is a local object, so its registration ends with the test.
    SetPromptService(nullptr);
}

TEST_F(MessageWindowTest, DefaultButtonTakesTheFocusAndEnterPressesIt)
{
    struct Case
    {
        int buttons;
        int focus;
        int result;
    };
    // Enter is the only key sent, so the result names the button that had the focus: {3, 4} starts
    // on No and gives No. A focus of 0 names no button and falls to the first one, as {1, 0} gives
    // OK.
    const Case cases[] = {
        {3, 4, MsgResult::No}, {3, 3, MsgResult::Yes}, {1, 2, MsgResult::Cancel}, {1, 0, MsgResult::Ok},
        {2, 4, MsgResult::No}, {3, 2, MsgResult::Yes}, // Cancel is hidden: the focus stays on the first button, Yes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << "/" << c.focus);
        WhenModal([](QWidget* w) { SendKey(w, Qt::Key_Return); });
        EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("问"), c.buttons, 0, {}, c.focus, 0), c.result);
    }
}

TEST_F(MessageWindowTest, ButtonsCaptionAndDetailFollowTheSettings)
{
    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmMessage*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("警告"));
        EXPECT_TRUE(form->cxbtnYes->isVisible());
        EXPECT_TRUE(form->cxbtnNo->isVisible());
        EXPECT_TRUE(form->cxbtnCancel->isVisible());
        EXPECT_FALSE(form->cxbtnOK->isVisible());
        EXPECT_TRUE(form->imgWarnning->isVisible());
        EXPECT_FALSE(form->imgError->isVisible());
        // The message goes through the same cut as the wrappers' texts, while the detail further
        // down keeps the raw text.
        EXPECT_EQ(form->cxmMsgContent->toPlainText(), QStringLiteral(" 库存不足!"));
        ASSERT_TRUE(form->cxbtnDetail->isVisible());
        // Taken before the detail opens, to check that the window grows and later returns to
        // exactly this height.
        const int closedHeight = form->height();
        form->cxbtnDetail->click();
        EXPECT_EQ(form->cxbtnDetail->text(), QStringLiteral("详情<<"));
        EXPECT_TRUE(form->pnlDetail->isVisible());
        EXPECT_EQ(form->cxmMsgDetail->toPlainText(), QStringLiteral("ORA-20001: 库存不足!*x"));
        EXPECT_GT(form->height(), closedHeight);
        form->cxbtnDetail->click();
        EXPECT_EQ(form->cxbtnDetail->text(), QStringLiteral("详情>>"));
        EXPECT_EQ(form->height(), closedHeight);
        form->cxbtnNo->click();
    });
    EXPECT_EQ(TfrmMessage::Execute(
                  QStringLiteral("ORA-20001: 库存不足!*x"), 2, 1, QStringLiteral("ORA-20001: 库存不足!*x"), 3, 0),
        MsgResult::No);

    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmMessage*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("错误"));
        // Blanks and line breaks alone do not count as a detail, so there is no button that would
        // open an empty panel.
        EXPECT_FALSE(form->cxbtnDetail->isVisible()); // a detail of blanks only
        EXPECT_TRUE(form->cxbtnOK->isVisible());
        EXPECT_FALSE(form->cxbtnCancel->isVisible());
        EXPECT_TRUE(form->imgError->isVisible());
        // With a picture shown, the message begins where the picture column ends.
        EXPECT_EQ(form->cxmMsgContent->x(), form->pnlIcon->width());
        form->cxbtnOK->click();
    });
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("错"), 0, 2, QStringLiteral("  \r\n "), 0, 0), MsgResult::Ok);

    WhenModal([](QWidget* w) {
        auto* form = qobject_cast<TfrmMessage*>(w);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("提示"));
        EXPECT_FALSE(form->pnlIcon->isVisible());
        // Without a picture column the message takes the whole width.
        EXPECT_EQ(form->cxmMsgContent->geometry(), QRect(0, 0, form->width(), form->pnlIcon->height()));
        form->cxbtnCancel->click();
    });
    // The default button is OK here, so the Cancel result comes from the click.
    EXPECT_EQ(TfrmMessage::Execute(QStringLiteral("信息"), 1, 0, {}, 0, 0), MsgResult::Cancel);
}

} // namespace
