// The stock alarm opened by its action in the host program.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(StockAlarmHost, TheAlarmActionOpensTheAlarmWindow)
{
    TestDatabase db;
    HostRun run;
    const HostResult result = run.Run(run.Arguments(db, false)
        << u"--operator"_s << u"1001"_s << u"--dept"_s << u"401"_s << u"--action"_s << u"ACT_YF_KCYJ"_s);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYF_YPKCYJ"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

} // namespace
