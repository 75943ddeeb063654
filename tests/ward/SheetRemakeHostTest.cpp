// The sheet re-make window opened by its action in the host program, on a copy of the demo database.
#include "HostRun.h"

namespace {

TEST(SheetRemakeHost, TheActionOpensTheRemakeWindow)
{
    TestDatabase db;
    HostRun run;
    QStringList args = run.Arguments(db, false);
    args << QStringLiteral("--operator") << QStringLiteral("1011") << QStringLiteral("--dept") << QStringLiteral("402")
         << QStringLiteral("--action") << QStringLiteral("ACT_YF_BYDCZ");
    const HostResult result = run.Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(QStringLiteral("TfrmYF_BYDCZ"))) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

} // namespace
