// The unit-dose sheet windows opened by their actions in the host program, on a copy of the demo database.
#include "HostRun.h"

namespace {

TEST(SheetHost, TheActionsOpenThePreparationWindowAndTheSheetChooser)
{
    TestDatabase db;
    const struct
    {
        const char* action;
        const char* form;
    } cases[] = {{"ACT_YF_BYDPY", "TfrmYF_BYDPY"}, {"ACT_YF_BYDXZ", "TfrmYF_BYDXZ"}};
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
}

} // namespace
