// The return order in the host program itself, on a copy of the demo database: 陈二's prescription of
// today comes back whole, and the one-card part of its charge document is what the return gives back first.
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(ReturnOrderHost, TodaysPrescriptionComesBackWholeWithItsCardPartFirst)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(u"../../bin/yf-host"_s);
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    TestDatabase db;
    QTemporaryDir dir;
    const QString script = dir.filePath(u"road.txt"_s);
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("type UEdtCFH 0000002802\nkey UEdtCFH Enter\ntype edtTHYY YSTY\nclick TbtnBackAll\n");
    }
    const QString prompts = dir.filePath(u"prompts.log"_s);
    const QString commands = dir.filePath(u"commands.log"_s);
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    host.setProcessEnvironment(env);
    host.start(program,
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--prompt-log"_s, prompts, u"--commands-log"_s, commands,
            u"--quit"_s, u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s, u"--action"_s, u"ACT_YF_MZCFTYKD"_s,
            u"--script"_s, script, u"--answers"_s, u"yes,ok,no"_s});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QString shown = Lines(prompts).join(u'\n');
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
