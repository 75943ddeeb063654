// The store's confirmation window opened by its action in the host program, as the store keeper does.
#include "HostRun.h"

using namespace Qt::StringLiterals;

namespace {

TEST(StoreConfirmationHost, TheActionOpensTheWindowInTheStoreKeepersHost)
{
    TestDatabase db;
    HostRun run;
    QStringList args = run.Arguments(db, false);
    args << u"--operator"_s << u"1021"_s << u"--dept"_s << u"501"_s << u"--action"_s << u"ACT_YF_QLDCKQR"_s;
    const HostResult result = run.Run(args);
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYK_SLDCL"_s)) << result.commands.join(u'\n').toStdString();
    EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
}

} // namespace
