// The checker's sign-in and walk-in dispensing in the host program itself, on a copy of the demo database.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CheckerHost, AWrongPasswordKeepsTheCheckerOut)
{
    TestDatabase db;
    const HostResult run
        = HostRun().Action(db, u"ACT_YF_MZCFFH"_s, u"type edtUser yf03\ntype edtPasswd not-his\nclick btnOK\n"_s);
    // A refused sign-in is shown as a prompt and is not a failure of the host, so the run must
    // still end with exit code 0.
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Opened(u"TfrmYF_FYFHQR"_s)) << run.commands.join(u'\n').toStdString();
    EXPECT_TRUE(run.Shown(u"输入的用户名或口令不正确"_s)) << run.prompts.join(u'\n').toStdString();
}

TEST(CheckerHost, TheChargedWalkInPrescriptionIsDispensed)
{
    TestDatabase db;
    const HostResult run
        = HostRun().Action(db, u"ACT_YF_MZLSCFFY"_s, u"type UEdtCFH 0000515001\nkey UEdtCFH Enter\nclick TBtnAdd\n"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Opened(u"TfrmYF_MZLSCFFY"_s)) << run.commands.join(u'\n').toStdString();
    EXPECT_TRUE(run.Shown(u"发药成功!"_s)) << run.prompts.join(u'\n').toStdString();
    // Read from the database once the run is over, so the message alone is not enough to pass.
    // Without a recorded dispenser the nvl would give "2/-", while "2/1001" needs both the new
    // state and the staff number.
    EXPECT_EQ(
        db.Scalar(u"select CFZT00 || '/' || nvl(to_char(FYR000), '-') from YF_MZCF00 where CFLSH0 = '0000515001'"_sql),
        u"2/1001"_s);
}

} // namespace
