// The decoction print and compounding confirmation windows opened by their actions in the host program.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DecoctionPrintHost, TheActionsOpenTheirWindows)
{
    TestDatabase db;
    const QList<std::pair<QString, QString>> cases {
        {u"ACT_YF_DJZYCFDY"_s, u"TfrmPY_DJZYCFDY"_s}, {u"ACT_YF_ZYJYCFPFQR"_s, u"TfrmYF_ZYPFQR"_s}};
    for (const auto& [action, form] : cases) {
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << u"--operator"_s << u"1001"_s << u"--dept"_s << u"401"_s << u"--action"_s << action;
        const HostResult road = run.Run(args);
        EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
        EXPECT_TRUE(road.Opened(form)) << road.commands.join(u'\n').toStdString();
    }
}

} // namespace
