// The return review, department review and cancel actions from the host program on a copy of the demo
// database.

#include "TestDatabase.h"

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
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

struct HostRun
{
    QStringList commands;
    QStringList prompts;
    int exitCode = -1;
    QString errors;
};

HostRun RunHost(const TestDatabase& db, const QString& action, const QStringList& script, const QString& answers)
{
    QTemporaryDir dir;
    const QString commands = dir.filePath(u"commands.log"_s);
    const QString prompts = dir.filePath(u"prompts.log"_s);
    const QString scriptFile = dir.filePath(u"script.txt"_s);
    QFile file(scriptFile);
    if (file.open(QIODevice::WriteOnly))
        file.write(script.join(u'\n').toUtf8());
    file.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    env.insert(u"YF_STANDIN_DIR"_s, dir.path());
    host.setProcessEnvironment(env);
    QStringList args {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--prompt-log"_s, prompts, u"--commands-log"_s,
        commands, u"--quit"_s, u"--operator"_s, u"1001"_s, u"--dept"_s, u"401"_s, u"--action"_s, action};
    if (!script.isEmpty())
        args << u"--script"_s << scriptFile;
    if (!answers.isEmpty())
        args << u"--answers"_s << answers;
    host.start(QStringLiteral(YF_HOST_PROGRAM), args);
    HostRun run;
    if (!host.waitForFinished(120000))
        return run;
    run.exitCode = host.exitCode();
    run.errors = QString::fromUtf8(host.readAllStandardError());
    run.commands = Lines(commands);
    run.prompts = Lines(prompts);
    return run;
}

TEST(ReturnReviewHostTest, EachActionOpensItsPage)
{
    TestDatabase db;
    for (const QString& form : {u"TfrmYF_MZCFTYSH"_s, u"TfrmYF_KSCFSHTY"_s, u"TfrmYF_MZCFTYCX"_s}) {
        SCOPED_TRACE(form.toStdString());
        const HostRun run = RunHost(db, u"ACT_YF_"_s + form.mid(7), {}, {});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.commands.filter(QString(u"NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,"_s + form + u","_s)).isEmpty())
            << run.commands.join(u'\n').toStdString();
        EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join(u'\n').toStdString();
    }
}

TEST(ReturnReviewHostTest, DemoReturnIsReviewedByItsNumber)
{
    TestDatabase db;
    // 陈二 has no prepaid card in the demo: both card parts go to the charge desk's record.
    const HostRun run = RunHost(db, u"ACT_YF_MZCFTYSH"_s,
        {u"type UEdtCFH 0000005552"_s, u"key UEdtCFH Enter"_s, u"key DBGridEh2 F3"_s}, u"no"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.prompts.size(), 2) << run.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(run.prompts[0].contains(u"退药审核成功,是否打印退药明细单?"_s));
    EXPECT_TRUE(run.prompts[1].contains(u"请提醒病人到收费处领取退费。"_s));
    EXPECT_EQ(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = '0000005552'"_sql), u"5"_s);
    EXPECT_EQ(db.Scalar(u"select string_agg(JZDH00 || '=' || to_char(JE0000, 'fm990.00'), ',' order by JZDH00) "
                        "from SF_YBJSFHMST"_sql),
        u"SF0000555201=20.00,SF0000555202=5.00"_s);
}

TEST(ReturnReviewHostTest, DemoCompletedReturnIsCancelled)
{
    TestDatabase db;
    const HostRun run = RunHost(db, u"ACT_YF_MZCFTYCX"_s,
        {u"type UEdtCFH 0000005554"_s, u"key UEdtCFH Enter"_s, u"key DBGridEh2 F3"_s}, u"no"_s);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.prompts.size(), 1) << run.prompts.join(u'\n').toStdString();
    EXPECT_TRUE(run.prompts[0].contains(u"退药撤消成功,是否打印退药撤消明细单?"_s));
    EXPECT_EQ(db.Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = '0000005554'"_sql), u"3"_s);
    EXPECT_EQ(db.Scalar(u"select to_char(ZCXSL0, 'fm990') from YF_MZCFMX where CFID00 = 5555"_sql), u"0"_s);
}

} // namespace
