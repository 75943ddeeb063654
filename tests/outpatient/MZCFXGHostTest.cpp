// The maintenance and clean-up actions in the host program itself, on a copy of the demo database: the
// demo's follow-up of 刘一 deleted in the one and voided in the other, its drug given back to the source.
#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The list's cursor from its first row down to Row (from 1), by the keyboard.
QString DownTo(const QString& row)
{
    QString keys;
    for (int i = 1; i < row.toInt(); ++i)
        keys += u"key DBGridEh2 Down\n"_s;
    return keys;
}

TEST(MaintenanceHost, TheFollowUpTypedByRegistrationIsDeletedAndItsDrugGivenBack)
{
    TestDatabase db;
    // The start date a year back (Down on its year), the number typed by hand (slower than a card swipe),
    // then the follow-up's row in the registration's list (by number).
    const QString row = db.Scalar(
        u"select count(*) from YF_MZCF00 where YFBMBH = 401 and GHH000 = 'MZ0000060001' and CFZT00 in ('5','0','4')"
        " and CFXZ00 = '0' and coalesce(CFZJE0, 0) >= 0 and SRRQ00 > to_char(sysdate() - 366, 'yyyymmdd')"
        " and SRRQ00 <= to_char(sysdate(), 'yyyymmdd') and CFLSH0 <= 'XG00000002'"_sql);
    const HostResult road = HostRun().Action(db, u"ACT_YF_MZCFXG"_s,
        u"key StartDate Down\ntype UEdtGHH MZ0000060001\nwait 400\nkey UEdtGHH Enter\n"_s + DownTo(row)
            + u"click TBtnDelete\n"_s);
    EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
    EXPECT_TRUE(road.Opened(u"TfrmYF_MZCFXG"_s)) << road.commands.join(u'\n').toStdString();
    EXPECT_TRUE(road.Shown(u"处方已成功删除!"_s)) << road.prompts.join(u'\n').toStdString();
    EXPECT_EQ(db.Scalar(u"select count(*) from YF_MZCF00 where CFLSH0 = 'XG00000002'"_sql), u"0"_s);
    EXPECT_EQ(db.Scalar(u"select string_agg(YPNM00 || CXBZ00, ',' order by YPNM00) from YF_MZCFMX"
                        " where CFLSH0 = 'XG00000001'"_sql),
        u"1001Z,1101+"_s);
}

TEST(MaintenanceHost, TheCleanUpVoidsTheFollowUpAndGivesItsDrugBack)
{
    TestDatabase db;
    const QString row = db.Scalar(u"select count(*) from YF_MZCF00 where YFBMBH = 401 and CFZT00 in ('0','4')"
                                  " and SRRQ00 > to_char(sysdate() - 366, 'yyyymmdd')"
                                  " and SRRQ00 <= to_char(sysdate(), 'yyyymmdd') and CFLSH0 <= 'XG00000002'"_sql);
    const HostResult road = HostRun().Action(
        db, u"ACT_YF_MZSXCFQL"_s, u"key StartDate Down\nclick BtnRefresh\n"_s + DownTo(row) + u"click TBtnRevoke\n"_s);
    EXPECT_EQ(road.exitCode, 0) << road.errors.toStdString();
    EXPECT_TRUE(road.Opened(u"TfrmYF_MZSXCFCL"_s)) << road.commands.join(u'\n').toStdString();
    EXPECT_TRUE(road.Shown(u"处方已成功作废."_s)) << road.prompts.join(u'\n').toStdString();
    EXPECT_EQ(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = 'XG00000002'"_sql), u"3"_s);
    EXPECT_EQ(db.Scalar(u"select string_agg(YPNM00 || CXBZ00, ',' order by YPNM00) from YF_MZCFMX"
                        " where CFLSH0 = 'XG00000001'"_sql),
        u"1001Z,1101+"_s);
}

} // namespace
