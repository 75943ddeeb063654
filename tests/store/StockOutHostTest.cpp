// The stock-out windows opened by their actions in the host program, as a pharmacist does.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the host program once for each of five actions against a single test database and requires
// exit code 0, the expected window class among those opened, and no prompt. Three actions share
// one window class, so the trace names the action that failed.
TEST(StockOutHost, EachActionOpensItsWindowInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_CKDSR"_s, u"TfrmYF_YPCKD"_s}, {u"ACT_YF_CKDSH"_s, u"TfrmYF_YPCKQR"_s},
        {u"ACT_YF_BSCKDSH"_s, u"TfrmYF_YPCKQR"_s}, {u"ACT_YF_SLDCKSH"_s, u"TfrmYF_YPCKQR"_s},
        {u"ACT_YF_CKCWGZ"_s, u"TfrmYF_CKCX"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        HostRun run;
        const HostResult result = run.Action(db, c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
