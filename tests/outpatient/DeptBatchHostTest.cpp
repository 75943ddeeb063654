// Both department collection actions in the host program on a copy of the demo database: the pages open,
// and F3 on the drug summary collects the demo department's ordinary prescriptions.

#include "HostRun.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DeptBatchHost, TheCollectionPagesOpenAndF3CollectsTheDemoDepartment)
{
    TestDatabase db;
    // The demo collector signs in with a password a scripted run cannot type: no collector is asked here.
    db.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_SFXYLYRQR', 'N')"_sql);
    HostRun host;
    const QString script = host.Write(u"script.txt"_s, u"click TBtnRefresh\nkey DBGridEh1 F3\n"_s);
    ASSERT_FALSE(script.isEmpty());
    const HostResult run
        = host.Run(host.Arguments(db) << u"--answers"_s << u"ok"_s << u"--action"_s << u"ACT_YF_MZKSLY"_s
                                      << u"--action"_s << u"ACT_YF_KSCFLY"_s << u"--script"_s << script);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString sent = run.commands.join(u'\n');
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TFrmYF_MZKSLY"_s)) << sent.toStdString();
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_KSCFLY"_s)) << sent.toStdString();
    EXPECT_TRUE(run.Shown(u"发药成功!"_s)) << run.prompts.join(u'\n').toStdString();
    EXPECT_EQ(db.Scalar(u"select string_agg(CFLSH0 || ':' || CFZT00, ',' order by CFLSH0) from YF_MZCF00"
                        " where CFLSH0 in ('0000005401', '0000005402', '0000005403')"_sql),
        u"0000005401:2,0000005402:2,0000005403:1"_s);
    EXPECT_EQ(
        db.Scalar(u"select count(distinct LYDH00) from YF_MZCF00 where CFLSH0 in ('0000005401', '0000005402')"_sql),
        u"1"_s);
}
