// The decoction window opened by its action in the host program, as the decoction room's pharmacist.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(DecoctionHost, TheActionOpensTheDecoctionWindow)
{
    TestDatabase db;
    HostRun run;
    QStringList args = run.Arguments(db, false);
    args << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--action"_s << u"ACT_YF_ZYDJDJ"_s;
    const HostResult road = run.Run(args);
    EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
    EXPECT_TRUE(road.Opened(u"TfrmYF_ZYDJDJ"_s)) << road.commands.join(u'\n').toStdString();
}

} // namespace
