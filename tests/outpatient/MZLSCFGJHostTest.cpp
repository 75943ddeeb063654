// The walk-in pricing and reprint actions in the host program itself, on a copy of the demo database.
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

struct HostRun {
    QStringList commands, prompts;
};

HostRun RunHost(TestDatabase& db, QTemporaryDir& dir, const QStringList& extra)
{
    const QString commands = dir.filePath(QStringLiteral("commands.log"));
    const QString prompts = dir.filePath(QStringLiteral("prompts.log"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YF_HOST_SETTINGS"), dir.filePath(QStringLiteral("yf-host.ini")));
    env.insert(QStringLiteral("YF_LOG_DIR"), dir.filePath(QStringLiteral("Log")));
    env.insert(QStringLiteral("YF_STANDIN_DIR"), dir.path());
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(YF_HOST_PROGRAM),
        QStringList {"--offscreen", "--db", db.ConnInfo(), "--prompt-log", prompts, "--commands-log", commands,
            "--quit", "--operator", "1001", "--dept", "401"}
            + extra);
    EXPECT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    return {Lines(commands), Lines(prompts)};
}

TEST(WalkInHost, TheDemoWalkInPrescriptionIsTypedOpenedAndDeleted)
{
    TestDatabase db;
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("walkin.script"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("type UEdtCFH 525001\nkey UEdtCFH Enter\nclick TBtnDelete\n");
    }
    const HostRun run = RunHost(db, dir, {"--action", "ACT_YF_LSCFGJ", "--script", script, "--answers", "yes"});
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
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("reprint.script"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("type UEdtGHH MZ0000060001\nkey UEdtGHH Enter\n");
    }
    const HostRun run = RunHost(db, dir, {"--action", "ACT_YF_MZCFDY", "--script", script});
    EXPECT_FALSE(run.commands.filter(QStringLiteral(",TfrmYF_MZCFDY,")).isEmpty())
        << run.commands.join('\n').toStdString();
    EXPECT_TRUE(run.prompts.isEmpty()) << run.prompts.join('\n').toStdString();
}

} // namespace
