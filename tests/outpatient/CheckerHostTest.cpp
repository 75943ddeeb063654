// The checker's sign-in and walk-in dispensing in the host program itself, on a copy of the demo database.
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

struct HostRun
{
    QStringList commands;
    QStringList prompts;
};

// Runs the action as operator 1001 of pharmacy 401 with the script's acts on its page.
HostRun RunAction(const TestDatabase& db, const QString& action, const QString& script)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(u"../../bin/yf-host"_s);
    EXPECT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir dir;
    const QString scriptFile = dir.filePath(u"acts.txt"_s);
    QFile file(scriptFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"YF_HOST_SETTINGS"_s, dir.filePath(u"yf-host.ini"_s));
    env.insert(u"YF_LOG_DIR"_s, dir.filePath(u"Log"_s));
    host.setProcessEnvironment(env);
    host.start(program,
        {u"--offscreen"_s, u"--db"_s, db.ConnInfo(), u"--prompt-log"_s, dir.filePath(u"prompts.log"_s),
            u"--commands-log"_s, dir.filePath(u"commands.log"_s), u"--quit"_s, u"--operator"_s, u"1001"_s, u"--dept"_s,
            u"401"_s, u"--action"_s, action, u"--script"_s, scriptFile});
    EXPECT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    return {Lines(dir.filePath(u"commands.log"_s)), Lines(dir.filePath(u"prompts.log"_s))};
}

bool AnyHolds(const QStringList& lines, const QString& start, const QString& part)
{
    for (const QString& line : lines)
        if (line.startsWith(start) && line.contains(part))
            return true;
    return false;
}

TEST(CheckerHost, AWrongPasswordKeepsTheCheckerOut)
{
    TestDatabase db;
    const HostRun run
        = RunAction(db, u"ACT_YF_MZCFFH"_s, u"type edtUser yf03\ntype edtPasswd not-his\nclick btnOK\n"_s);
    EXPECT_TRUE(AnyHolds(run.commands, u"NEWDLLCONTAINERFORM@"_s, u",TfrmYF_FYFHQR,"_s))
        << run.commands.join(u'\n').toStdString();
    EXPECT_TRUE(AnyHolds(run.prompts, {}, u"输入的用户名或口令不正确"_s)) << run.prompts.join(u'\n').toStdString();
}

TEST(CheckerHost, TheChargedWalkInPrescriptionIsDispensed)
{
    TestDatabase db;
    const HostRun run
        = RunAction(db, u"ACT_YF_MZLSCFFY"_s, u"type UEdtCFH 0000515001\nkey UEdtCFH Enter\nclick TBtnAdd\n"_s);
    EXPECT_TRUE(AnyHolds(run.commands, u"NEWDLLCONTAINERFORM@"_s, u",TfrmYF_MZLSCFFY,"_s))
        << run.commands.join(u'\n').toStdString();
    EXPECT_TRUE(AnyHolds(run.prompts, {}, u"发药成功!"_s)) << run.prompts.join(u'\n').toStdString();
    EXPECT_EQ(db.Scalar(u"select CFZT00 || '/' || nvl(to_char(FYR000), '-') from YF_MZCF00 where CFLSH0 = '0000515001'"_sql),
        u"2/1001"_s);
}

} // namespace
