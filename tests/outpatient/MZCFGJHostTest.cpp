// The pricing action in the host program itself, on a copy of the demo database.
#include "TestDatabase.h"

#include <QCoreApplication>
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

TEST(PricingHost, TheActionOpensThePricingPageInBrowseMode)
{
    // The test program is built under tests/outpatient, the host and the module under bin.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../bin/yf-host"));
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    TestDatabase db;
    QTemporaryDir dir;
    const QString prompts = dir.filePath(QStringLiteral("prompts.log"));
    const QString commands = dir.filePath(QStringLiteral("commands.log"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YF_HOST_SETTINGS"), dir.filePath(QStringLiteral("yf-host.ini")));
    env.insert(QStringLiteral("YF_LOG_DIR"), dir.filePath(QStringLiteral("Log")));
    host.setProcessEnvironment(env);
    host.start(program,
        {QStringLiteral("--offscreen"), QStringLiteral("--db"), db.ConnInfo(), QStringLiteral("--prompt-log"), prompts,
            QStringLiteral("--commands-log"), commands, QStringLiteral("--quit"), QStringLiteral("--operator"),
            QStringLiteral("1001"), QStringLiteral("--dept"), QStringLiteral("401"), QStringLiteral("--action"),
            QStringLiteral("ACT_YF_MZCFGJ")});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList sent = Lines(commands);
    const auto has = [&](const QString& start, const QString& part) {
        for (const QString& line : sent)
            if (line.startsWith(start) && line.contains(part))
                return true;
        return false;
    };
    EXPECT_TRUE(has(QStringLiteral("NEWDLLCONTAINERFORM@"), QStringLiteral(",TfrmYF_MZCFGJ,")))
        << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(has(QStringLiteral("SHOWMODULEHINT@"), QStringLiteral("浏览")))
        << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Lines(prompts).isEmpty()) << Lines(prompts).join(QLatin1Char('\n')).toStdString();
}

TEST(PricingHost, AScriptedEndWithUnsavedWorkLeavesTheHostCleanly)
{
    // The form asks "还未保存" at the end and no answer is left: it stays, and goes down with the host.
    TestDatabase db;
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("add.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // 刘一's registration holds a priced prescription: not taken up, a new one starts.
    script.write("type UEdtGHH MZ0000060001\nkey UEdtGHH Enter\n");
    script.close();
    const QString prompts = dir.filePath(QStringLiteral("prompts.log"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YF_HOST_SETTINGS"), dir.filePath(QStringLiteral("yf-host.ini")));
    env.insert(QStringLiteral("YF_LOG_DIR"), dir.filePath(QStringLiteral("Log")));
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(YF_HOST_PROGRAM),
        {QStringLiteral("--offscreen"), QStringLiteral("--db"), db.ConnInfo(), QStringLiteral("--prompt-log"), prompts,
            QStringLiteral("--operator"), QStringLiteral("1001"), QStringLiteral("--dept"), QStringLiteral("401"),
            QStringLiteral("--action"), QStringLiteral("ACT_YF_MZCFGJ"), QStringLiteral("--script"), script.fileName(),
            QStringLiteral("--answers"), QStringLiteral("no"), QStringLiteral("--quit")});
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(Lines(prompts).join(QLatin1Char('\n')).contains(QStringLiteral("还未保存,您真的要退出吗？")))
        << Lines(prompts).join(QLatin1Char('\n')).toStdString();
}

} // namespace
