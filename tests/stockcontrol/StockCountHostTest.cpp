// The stock-count window opened by its action in the host program, as a pharmacist of the outpatient
// pharmacy does.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(StockCountHost, TheActionOpensTheCountWindowInThePharmacistsHost)
{
    TestDatabase db;
    HostRun run;
    const HostResult result = run.Run(run.Arguments(db, false)
        << u"--operator"_s << u"1001"_s << u"--dept"_s << u"401"_s << u"--action"_s << u"ACT_YF_YPZLPD"_s);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYK_YPPDGL"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

} // namespace
