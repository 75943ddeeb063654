// The command line of yf-host: what each option means and what is refused.

#include "HostOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(HostOptions, StepsKeepTheirOrderAndParameters)
{
    QString error;
    // The list mixes step options with plain settings on purpose: a step joins a queue in the
    // order given, while a setting such as --answers fills one field wherever it stands.
    const auto options = ParseHostOptions(
        {"--offscreen", "--db", "dbname=x host=/tmp", "--operator", "1001", "--dept", "401", "--action",
            "ACT_YF_MZCFFY", "--operate", "last:8:abc", "--action",
            "ACT_GGMK_WEBBROWSER:<URLSTR>http://a:80/b</URLSTR>", "--operate", "123:2:", "--pause", "7", "--script",
            "road.txt", "--answers", "yes,text:甲,cancel", "--prompt-log", "p.log", "--commands-log", "c.log",
            "--print-log", "print.log", "--text-log", "t.log", "--screenshot", "s.png", "--quit"},
        &error);
    // Stops the test here on a refusal, since the checks below dereference the optional.
    ASSERT_TRUE(options) << error.toStdString();
    EXPECT_TRUE(options->offscreen);
    EXPECT_TRUE(options->quit);
    EXPECT_EQ(options->db, QStringLiteral("dbname=x host=/tmp"));
    EXPECT_EQ(options->operatorNo, QStringLiteral("1001"));
    EXPECT_EQ(options->deptNo, QStringLiteral("401"));
    EXPECT_EQ(options->printLog, QStringLiteral("print.log"));
    EXPECT_EQ(options->textLog, QStringLiteral("t.log"));
    // Two --action, two --operate, one --pause and one --script make six; the answers, logs,
    // screenshot and --quit add no step. A wrong size must end the test before the steps are
    // indexed.
    ASSERT_EQ(options->steps.size(), 6u);
    EXPECT_EQ(options->steps[0].kind, HostStep::Kind::Action);
    EXPECT_EQ(options->steps[0].actionName, QStringLiteral("ACT_YF_MZCFFY"));
    EXPECT_TRUE(options->steps[0].param.isEmpty());
    EXPECT_EQ(options->steps[1].kind, HostStep::Kind::Operate);
    // "last:8:abc" splits into handle "last", operation 8 and parameter "abc".
    EXPECT_EQ(options->steps[1].handle, QStringLiteral("last"));
    EXPECT_EQ(options->steps[1].operation, 8);
    EXPECT_EQ(options->steps[1].param, QStringLiteral("abc"));
    // only the first colon separates the name from the parameter
    EXPECT_EQ(options->steps[2].actionName, QStringLiteral("ACT_GGMK_WEBBROWSER"));
    EXPECT_EQ(options->steps[2].param, QStringLiteral("<URLSTR>http://a:80/b</URLSTR>"));
    EXPECT_EQ(options->steps[3].handle, QStringLiteral("123"));
    EXPECT_EQ(options->steps[3].operation, 2);
    // "123:2:" ends in a colon with nothing after it, which is a valid empty parameter; "last"
    // without any colons is refused further down.
    EXPECT_TRUE(options->steps[3].param.isEmpty());
    EXPECT_EQ(options->steps[4].kind, HostStep::Kind::Pause);
    EXPECT_EQ(options->steps[4].seconds, 7);
    EXPECT_EQ(options->steps[5].kind, HostStep::Kind::Script);
    EXPECT_EQ(options->steps[5].param, QStringLiteral("road.txt"));
    EXPECT_EQ(options->answers, QStringLiteral("yes,text:甲,cancel"));
    EXPECT_TRUE(options->Scripted());
    EXPECT_EQ(options->promptLog, QStringLiteral("p.log"));
    EXPECT_EQ(options->commandsLog, QStringLiteral("c.log"));
    EXPECT_EQ(options->screenshot, QStringLiteral("s.png"));
}

TEST(HostOptions, NothingGivenMeansAnInteractiveHost)
{
    // With nothing to refuse, a caller may pass no place for the error text.
    const auto options = ParseHostOptions({}, nullptr);
    ASSERT_TRUE(options);
    EXPECT_FALSE(options->Scripted());
    EXPECT_FALSE(options->offscreen);
    EXPECT_TRUE(options->steps.empty());
}

TEST(HostOptions, MalformedOptionsAreRefused)
{
    // The cases cover unknown options, values left out or empty, an action without a name, and
    // operations whose handle is neither "last" nor a number or whose code is not a number. For
    // --pause, text, -1 and 3601 are refused, while 7 is accepted above.
    const QStringList bad[] = {
        {"--verbose"},
        {"--db"},
        {"--operator"},
        {"--action", ""},
        {"--action", ":param"},
        {"--operate", "last"},
        {"--operate", "x:2:p"},
        {"--operate", "5:two:p"},
        {"--pause"},
        {"--pause", "soon"},
        {"--pause", "-1"},
        {"--pause", "3601"},
        {"--answers"},
        {"--script"},
        {"--screenshot"},
        {"--prompt-log", ""},
        {"--print-log"},
        {"--text-log"},
        {"--passwords"},
        {"--passwords", ""},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Declared anew for each case, so a text found in it was written by this very call.
        QString error;
        EXPECT_FALSE(ParseHostOptions(args, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// Every local user can read a program's command line: an identity answer names the badge only, and the
// password comes from a file of the user's own.
TEST(HostOptions, IdentityPasswordsComeFromAFileNeverFromTheCommandLine)
{
    QString error;
    const auto options
        = ParseHostOptions({"--answers", "identity:ZY01,yes,Identity:hs01", "--passwords", "answers.pw"}, &error);
    ASSERT_TRUE(options) << error.toStdString();
    // The answers are kept exactly as typed, including the capital in "Identity".
    EXPECT_EQ(options->answers, QStringLiteral("identity:ZY01,yes,Identity:hs01"));
    EXPECT_EQ(options->passwordsFile, QStringLiteral("answers.pw"));

    // What follows a second colon in an identity answer counts as a password. Capitals and
    // surrounding spaces don't hide it, giving --passwords as well doesn't excuse it, and
    // "identity:ZY01:" is refused though nothing follows the colon.
    const QStringList refused[] = {
        {"--answers", "yes,identity:ZY01:Ward1011"},
        {"--answers", " IDENTITY:ZY01:Ward1011 ", "--passwords", "answers.pw"},
        {"--answers", "identity:ZY01:"},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_FALSE(ParseHostOptions(args, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("--passwords"))) << error.toStdString();
        // The refusal must point to --passwords without repeating the password, because error text
        // can end up on a terminal or in a log.
        EXPECT_FALSE(error.contains(QStringLiteral("Ward1011"))) << error.toStdString();
    }
}

} // namespace
