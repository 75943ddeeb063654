// The return review, department review and cancel actions from the host program on a copy of the demo
// database.

#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The action with the script's acts, a line each.
HostResult RunHost(const TestDatabase& db, const QString& action, const QStringList& script, const QString& answers)
{
    return HostRun().Action(db, action, script.join(u'\n'), answers);
}

TEST(ReturnReviewHostTest, EachActionOpensItsPage)
{
    TestDatabase db;
    for (const QString& form : {u"TfrmYF_MZCFTYSH"_s, u"TfrmYF_KSCFSHTY"_s, u"TfrmYF_MZCFTYCX"_s}) {
        SCOPED_TRACE(form.toStdString());
        const HostResult run = RunHost(db, u"ACT_YF_"_s + form.mid(7), {}, {});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(
            run.commands.filter(QString(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,"_s + form + u","_s)).isEmpty())
            << run.commands.join(u'\n').toStdString();
        EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join(u'\n').toStdString();
    }
}

TEST(ReturnReviewHostTest, DemoReturnIsReviewedByItsNumber)
{
    TestDatabase db;
    // 陈二 has no prepaid card in the demo: the card part of the return's own document goes to the charge
    // desk's record; its extra-fee document is no drug's money and is left alone.
    const HostResult run = RunHost(db, u"ACT_YF_MZCFTYSH"_s,
        {u"type UEdtCFH 0000005552"_s, u"key UEdtCFH Enter"_s, u"key DBGridEh2 F3"_s}, u"no"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.prompts.size(), 2) << run.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(run.prompts[0].contains(u"退药审核成功,是否打印退药明细单?"_s));
    EXPECT_TRUE(run.prompts[1].contains(u"请提醒病人到收费处领取退费。"_s));
    EXPECT_EQ(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = '0000005552'"_sql), u"5"_s);
    EXPECT_EQ(db.Scalar(u"select string_agg(JZDH00 || '=' || to_char(JE0000, 'fm990.00'), ',' order by JZDH00) "
                        "from SF_YBJSFHMST"_sql),
        u"SF0000555201=20.00"_s);
}

TEST(ReturnReviewHostTest, DemoCompletedReturnIsCancelled)
{
    TestDatabase db;
    const HostResult run = RunHost(db, u"ACT_YF_MZCFTYCX"_s,
        {u"type UEdtCFH 0000005554"_s, u"key UEdtCFH Enter"_s, u"key DBGridEh2 F3"_s}, u"no"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.prompts.size(), 1) << run.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(run.prompts[0].contains(u"退药撤消成功,是否打印退药撤消明细单?"_s));
    EXPECT_EQ(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = '0000005554'"_sql), u"3"_s);
    EXPECT_EQ(db.Scalar(u"select to_char(ZCXSL0, 'fm990') from YF_MZCFMX where CFID00 = 5555"_sql), u"0"_s);
}

} // namespace
