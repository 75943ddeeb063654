// The ward windows opened by their actions in the host program itself, on a copy of the demo database.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(WardHost, TheActionsOpenTheConditionSetsAndTheOrderReview)
{
    TestDatabase db;
    const struct
    {
        const char* action;
        const char* form;
    } cases[] = {{"ACT_YF_ZYBYTJWH", "TfrmYF_ZYBYTJWH"}, {"ACT_YF_YZSH", "TfrmYF_YZSH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << QStringLiteral("--operator") << QStringLiteral("1011") << QStringLiteral("--dept")
             << QStringLiteral("402") << QStringLiteral("--action") << QString::fromLatin1(c.action);
        const HostResult result = run.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(QString::fromLatin1(c.form))) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
    // The review window gave its claim back when the host closed it.
    EXPECT_EQ(db.Scalar(u"select count(*) from YF_YZYPSQ where SHRQ00 = '20991231' and SHSJ00 is not null"_sql),
        QStringLiteral("0"));
}

// The oral and injection windows from their menu actions: the ward chooser the action opens before its window
// takes the script's first acts, the window it then opens the rest, and what they dispensed reaches the database.
TEST(WardHost, TheChooserAndTheWardWindowTakeTheScriptFromTheMenuAction)
{
    const struct
    {
        const char* action;
        QString ward;
        QString acts; // in the window the chooser opened
        int line; // the request line the window dispensed
    } cases[] = {
        {"ACT_YF_BQKFFY", u"外科病区"_s, u"locate DBGridEh2 BRXM00 黄四\nclick TBtnFY\n"_s, 3},
        {"ACT_YF_BQZJFY", u"内科病区"_s, u"click TBtnFY\n"_s, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        TestDatabase db;
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s
             << QString::fromLatin1(c.action) << u"--script"_s
             << run.Write(u"script.txt"_s, u"choose ECmb_FYBQ "_s + c.ward + u"\nkey ECmb_FYBQ Enter\n"_s + c.acts);
        const HostResult result = run.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Shown(u"发药成功!"_s)) << result.prompts.join(u'\n').toStdString();
        EXPECT_EQ(
            db.Scalar(u"select QLZT00 from YF_YZYPSQ where YPQLPC = :YPQLPC"_sql, {{u"YPQLPC"_s, c.line}}), u"2"_s);
    }
}

} // namespace
