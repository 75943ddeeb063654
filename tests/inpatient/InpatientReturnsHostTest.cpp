// The return order, the return review and the card window opened in the host program itself.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each action runs in a fresh host process run but on the same database, so the windows must open
// one after another without depending on an earlier one. The expected form name is checked as well
// as the exit code, and no prompt may appear.
TEST(InpatientReturnsHost, EachActionOpensItsWindow)
{
    const std::pair<QString, QString> actions[] = {{u"ACT_YF_ZYCFTYKD"_s, u"TfrmYF_ZYCFTYKD"_s},
        {u"ACT_YF_ZYCFTYSH"_s, u"TfrmYF_ZYCFTYSH"_s}, {u"ACT_YF_MZYPGL"_s, u"TFrmYF_BRYPGL"_s}};
    TestDatabase db;
    for (const auto& [action, form] : actions) {
        // Tells which of the three actions failed.
        SCOPED_TRACE(action.toStdString());
        HostRun run;
        QStringList args = run.Arguments(db, false);
        args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << action;
        const HostResult road = run.Run(args);
        EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
        EXPECT_TRUE(road.Opened(form)) << road.commands.join(u'\n').toStdString();
        EXPECT_TRUE(road.prompts.isEmpty()) << road.prompts.join(u'\n').toStdString();
    }
}

} // namespace
