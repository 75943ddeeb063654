// The department-return and stock-in correction windows opened by their actions in the host program.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

// Starts the host program once per action and checks that the expected window opened, that the run
// ended with exit code 0 and that no prompt appeared. Each action gets a HostRun of its own, while
// the database is shared by all four.
TEST(DepartmentReturnHost, EachActionOpensItsWindowInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_TYRK"_s, u"TfrmYF_YPTYRK"_s}, {u"ACT_YF_TYDSH"_s, u"TfrmYF_YPTYRKQR"_s},
        {u"ACT_YF_RKCWGZ"_s, u"TfrmYF_RKCX"_s}, {u"ACT_YF_YPRKDXG"_s, u"TfrmYF_YPRKQR_XG"_s}};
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
