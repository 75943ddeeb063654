// The return order in the host program itself, on a copy of the demo database: 陈二's prescription of
// today comes back whole, and the one-card part of its charge document is what the return gives back first.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ReturnOrderHost, TodaysPrescriptionComesBackWholeWithItsCardPartFirst)
{
    TestDatabase db;
    const HostResult run = HostRun().Action(db, u"ACT_YF_MZCFTYKD"_s,
        u"type UEdtCFH 0000002802\nkey UEdtCFH Enter\ntype edtTHYY YSTY\nclick TbtnBackAll\n"_s, u"yes,ok,no"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString shown = run.prompts.join(u'\n');
    EXPECT_TRUE(shown.contains(u"是否全部退药，请确认！"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"退药完成，无需审核！"_s)) << shown.toStdString();

    const QString back = db.Scalar(u"select CFLSH0 from YF_MZCF00 where BCCFH0 = '0000002802'"_sql);
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(db.Scalar(u"select C.CFZT00 || ' ' || C.CFZJE0 || ' ' || S.THYY00 from YF_MZCF00 C "
                        "join YF_MZCF00 S on S.CFLSH0 = C.BCCFH0 where C.CFLSH0 = :NO"_sql,
                  {{u"NO"_s, back}}),
        u"5 -30.00 YSTY"_s);
    EXPECT_EQ(db.Scalar(u"select string_agg(DJLX00 || ':' || round(ZFJE00, 2), ',' order by DJLX00) from SF_DJZFFS "
                        "where DJH000 = (select DJH000 from YF_MZCF00 where CFLSH0 = :NO)"_sql,
                  {{u"NO"_s, back}}),
        u"1:-10.00,2:-20.00"_s);
}

} // namespace
