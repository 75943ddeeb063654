// The walk-in pricing and reprint actions in the host program itself, on a copy of the demo database.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(WalkInHost, TheDemoWalkInPrescriptionIsTypedOpenedAndDeleted)
{
    TestDatabase db;
    const HostResult run = HostRun().Action(db, QStringLiteral("ACT_YF_LSCFGJ"),
        QStringLiteral("type UEdtCFH 525001\nkey UEdtCFH Enter\nclick TBtnDelete\n"), QStringLiteral("yes"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.commands.filter(QStringLiteral(",TfrmYF_MZLSCFGJ,")).isEmpty())
        << run.commands.join('\n').toStdString();
    // The short number was completed and found, the question asked once, nothing else shown.
    EXPECT_EQ(run.prompts.size(), 1) << run.prompts.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.value(0).contains(QStringLiteral("您真的要删除当前处方单吗？")));
    EXPECT_EQ(db.Scalar("select (select count(*) from YF_MZCF00 where CFLSH0 = '0000525001') + "
                        "(select count(*) from YF_MZCFMX where CFLSH0 = '0000525001')"_sql),
        QStringLiteral("0"));
}

TEST(ReprintHost, TheReprintActionOpensWithTheDemoSetting)
{
    TestDatabase db;
    const HostResult run = HostRun().Action(
        db, QStringLiteral("ACT_YF_MZCFDY"), QStringLiteral("type UEdtGHH MZ0000060001\nkey UEdtGHH Enter\n"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_FALSE(run.commands.filter(QStringLiteral(",TfrmYF_MZCFDY,")).isEmpty())
        << run.commands.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join('\n').toStdString();
}

} // namespace
