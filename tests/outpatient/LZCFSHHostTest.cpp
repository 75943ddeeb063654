// The review's road from the host: yf-host opens the action on a copy of the demo database, the general
// service library answering from the demo scenario.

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

TEST(LZCFSHHostTest, TheActionOpensTheReviewOnTheDemoDatabase)
{
    TestDatabase db;
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(YF_DEMO_GATEWAY_SCENARIO), dir.filePath(QStringLiteral("HisGateway.json"))));
    // An uploaded prescription makes the list ask the platform for its state.
    db.Exec("insert into YF_MZLZCF (CFLSH0, CFZTBZ) values ('LZ00000001', '2')"_sql);
    const QString commands = dir.filePath(QStringLiteral("commands.log"));
    const QString prompts = dir.filePath(QStringLiteral("prompts.log"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YF_HOST_SETTINGS"), dir.filePath(QStringLiteral("yf-host.ini")));
    env.insert(QStringLiteral("YF_LOG_DIR"), dir.filePath(QStringLiteral("Log")));
    env.insert(QStringLiteral("YF_STANDIN_DIR"), dir.path());
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(YF_HOST_PROGRAM),
        {"--offscreen", "--db", db.ConnInfo(), "--prompt-log", prompts, "--commands-log", commands, "--quit",
            "--operator", "1001", "--dept", "401", "--action", "ACT_YF_LZCFSH"});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList sent = Lines(commands);
    EXPECT_FALSE(sent.filter(QStringLiteral("NEWDLLCONTAINERFORM@libDLL_YF_QPNV.so,TfrmYF_LZCFSH,")).isEmpty())
        << sent.join('\n').toStdString();
    EXPECT_TRUE(Lines(prompts).isEmpty()) << Lines(prompts).join('\n').toStdString();
    // The demo scenario answered the state question of the uploaded one.
    QFile calls(dir.filePath(QStringLiteral("HisGateway.calls.jsonl")));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    const QString called = QString::fromUtf8(calls.readAll());
    EXPECT_TRUE(called.contains(QStringLiteral("<cflsh0>LZ00000001</cflsh0><eventid>YF_RX_QUERY</eventid>")))
        << called.toStdString();
}

} // namespace
