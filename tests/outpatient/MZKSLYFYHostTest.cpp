// The department collection dispensing action in the host program itself, on a copy of the demo database.
#include "HostRun.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty list, so a prompt log that was not written counts as
// no prompts.
QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(DeptCollectionHost, TheActionOpensTheDepartmentCollectionPage)
{
    const QString program = yftest::HostProgram();
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    // The database and the folder are declared before the process and are therefore destroyed
    // after it, so the host does not lose them while it runs.
    TestDatabase db;
    QTemporaryDir dir;
    const QString prompts = dir.filePath(QStringLiteral("prompts.log"));
    const QString commands = dir.filePath(QStringLiteral("commands.log"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings and logs go into the temporary folder, which keeps the run independent of the
    // machine's own configuration.
    env.insert(QStringLiteral("YF_HOST_SETTINGS"), dir.filePath(QStringLiteral("yf-host.ini")));
    env.insert(QStringLiteral("YF_LOG_DIR"), dir.filePath(QStringLiteral("Log")));
    host.setProcessEnvironment(env);
    host.start(program,
        {QStringLiteral("--offscreen"), QStringLiteral("--db"), db.ConnInfo(), QStringLiteral("--prompt-log"), prompts,
            QStringLiteral("--commands-log"), commands, QStringLiteral("--quit"), QStringLiteral("--operator"),
            QStringLiteral("1001"), QStringLiteral("--dept"), QStringLiteral("401"), QStringLiteral("--action"),
            QStringLiteral("ACT_YF_MZKSLYFY"), QStringLiteral("--passwords"),
            WritePasswords(db, dir.filePath(QStringLiteral("answers.pw")))});
    // False after two minutes, so a host that does not quit by itself fails here.
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QStringList sent = Lines(commands);
    bool announced = false;
    for (const QString& line : sent)
        announced = announced
            || (line.startsWith(QStringLiteral("NEWDLLCONTAINERFORM@"))
                && line.contains(QStringLiteral(",TfrmYF_MZKSLYFY,")));
    EXPECT_TRUE(announced) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Lines(prompts).isEmpty()) << Lines(prompts).join(QLatin1Char('\n')).toStdString();
}

} // namespace
