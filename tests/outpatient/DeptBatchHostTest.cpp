// Both department collection actions in the host program on a copy of the demo database: the pages open,
// and F3 on the drug summary collects the demo department's ordinary prescriptions.

#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DeptBatchHost, TheCollectionPagesOpenAndF3CollectsTheDemoDepartment)
{
    TestDatabase db;
    // The demo collector signs in with a password a scripted run cannot type: no collector is asked here.
    db.Exec(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_SFXYLYRQR', 'N')"_sql);
    QTemporaryDir dir;
    const QString script = dir.filePath(u"script.txt"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("click TBtnRefresh\nkey DBGridEh1 F3\n");
    }
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    env.insert(u"YF_STANDIN_DIR"_s, dir.path());
    host.setProcessEnvironment(env);
    const QString commands = dir.filePath(u"commands.log"_s), prompts = dir.filePath(u"prompts.log"_s);
    host.start(QString::fromUtf8(YF_HOST_PROGRAM),
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s,
            u"--prompt-log"_s, prompts, u"--commands-log"_s, commands, u"--answers"_s, u"ok"_s, u"--action"_s,
            u"ACT_YF_MZKSLY"_s, u"--action"_s, u"ACT_YF_KSCFLY"_s, u"--script"_s, script, u"--quit"_s});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    QFile commandFile(commands);
    ASSERT_TRUE(commandFile.open(QIODevice::ReadOnly));
    const QString sent = QString::fromUtf8(commandFile.readAll());
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TFrmYF_MZKSLY"_s)) << sent.toStdString();
    EXPECT_TRUE(sent.contains(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_KSCFLY"_s)) << sent.toStdString();
    QFile promptFile(prompts);
    ASSERT_TRUE(promptFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(promptFile.readAll()).contains(u"发药成功!"_s));
    EXPECT_EQ(db.Scalar(u"select string_agg(CFLSH0 || ':' || CFZT00, ',' order by CFLSH0) from YF_MZCF00"
                        " where CFLSH0 in ('0000005401', '0000005402', '0000005403')"_sql),
        u"0000005401:2,0000005402:2,0000005403:1"_s);
    EXPECT_EQ(db.Scalar(u"select count(distinct LYDH00) from YF_MZCF00 where CFLSH0 in ('0000005401', '0000005402')"_sql),
        u"1"_s);
}
