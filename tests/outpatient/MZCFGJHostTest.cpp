// The pricing action in the host program itself, on a copy of the demo database.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(PricingHost, TheActionOpensThePricingPageInBrowseMode)
{
    TestDatabase db;
    const HostResult run = HostRun().Action(db, QStringLiteral("ACT_YF_MZCFGJ"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Opened(QStringLiteral("TfrmYF_MZCFGJ"))) << run.commands.join(QLatin1Char('\n')).toStdString();
    bool browsing = false;
    for (const QString& line : run.commands)
        browsing
            = browsing || (line.startsWith(QStringLiteral("SHOWMODULEHINT@")) && line.contains(QStringLiteral("浏览")));
    EXPECT_TRUE(browsing) << run.commands.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join(QLatin1Char('\n')).toStdString();
}

TEST(PricingHost, AScriptedEndWithUnsavedWorkLeavesTheHostCleanly)
{
    // The form asks "还未保存" at the end and no answer is left: it stays, and goes down with the host.
    TestDatabase db;
    // 刘一's registration holds a priced prescription: not taken up, a new one starts.
    const HostResult run = HostRun().Action(db, QStringLiteral("ACT_YF_MZCFGJ"),
        QStringLiteral("type UEdtGHH MZ0000060001\nkey UEdtGHH Enter\n"), QStringLiteral("no"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Shown(QStringLiteral("还未保存,您真的要退出吗？")))
        << run.prompts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
