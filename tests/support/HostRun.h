#pragma once
// yf-host run as the program it is, offscreen and scripted: its settings, logs, script and stand-ins in a
// folder of the run's own. Header only.

#include "SessionSignIn.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A passwords file for --passwords at path, its owner's alone: the lines given ("BADGE:PASSWORD"), then every
// staff member's demo password (SessionSignIn.h). Answers the path, "" when it cannot be written.
inline QString WritePasswords(const TestDatabase& db, const QString& path, const QString& lines = {})
{
    QString text = lines + u'\n';
    for (const QString& badge : db.Scalar(u"select string_agg(XKH000, ',') from BM_YGBM00"_sql).split(u','))
        text += badge + u':' + DemoPassword(badge) + u'\n';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(text.toUtf8()) < 0)
        return {};
    return path;
}

// What one run of the host left: -1 as exit code when it crashed, did not start or did not end.
struct HostResult
{
    int exitCode = -1;
    QString errors; // standard error
    QStringList prompts; // the prompt log, a line a message
    QStringList commands; // the commands log, a line a command to the host

    // The host was told to open a page of this form class.
    bool Opened(const QString& form) const
    {
        for (const QString& line : commands)
            if (line.startsWith(QStringLiteral("NEWDLLCONTAINERFORM@")) && line.contains(u',' + form + u','))
                return true;
        return false;
    }
    // Some message shown held this text.
    bool Shown(const QString& text) const
    {
        for (const QString& line : prompts)
            if (line.contains(text))
                return true;
        return false;
    }
};

class HostRun
{
public:
    // Stand-ins read their scenarios from, and record their calls in, the run's folder unless told otherwise.
    HostRun()
        : standIns_(dir_.path())
    { }

    QString Folder() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }
    QString PromptLog() const { return File(QStringLiteral("prompts.log")); }
    QString CommandsLog() const { return File(QStringLiteral("commands.log")); }
    void SetStandIns(const QString& folder) { standIns_ = folder; }
    const QString& StandIns() const { return standIns_; }

    // Writes text (UTF-8) to a file in the run's folder and answers its path ("" when it cannot be written).
    QString Write(const QString& name, const QString& text) const
    {
        QFile file(File(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
            return {};
        return file.fileName();
    }

    // Passwords of the identity answers and of the operator, "BADGE:PASSWORD" a line, given to every later run
    // ahead of the demo staff's own (--passwords).
    void SetPasswords(const QString& lines) { passwords_ = lines; }

    // The arguments of every run: the database, both logs and --quit, the passwords file (in the run's folder,
    // its owner's alone: the passwords set, then the demo staff's), and unless login is false the demo
    // pharmacist 1001 of pharmacy 401, who signs in with his password from that file.
    QStringList Arguments(const TestDatabase& db, bool login = true) const
    {
        QStringList args {QStringLiteral("--offscreen"), QStringLiteral("--db"), db.ConnInfo(),
            QStringLiteral("--prompt-log"), PromptLog(), QStringLiteral("--commands-log"), CommandsLog(),
            QStringLiteral("--quit")};
        args << QStringLiteral("--passwords") << WritePasswords(db, File(QStringLiteral("answers.pw")), passwords_);
        if (login)
            args << QStringLiteral("--operator") << QStringLiteral("1001") << QStringLiteral("--dept")
                 << QStringLiteral("401");
        return args;
    }

    // Starts the host with these arguments; the logs of an earlier run in the folder are removed first.
    std::unique_ptr<QProcess> Start(const QStringList& args) const
    {
        QFile::remove(PromptLog());
        QFile::remove(CommandsLog());
        auto host = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("YF_HOST_SETTINGS"), File(QStringLiteral("yf-host.ini")));
        env.insert(QStringLiteral("YF_LOG_DIR"), File(QStringLiteral("Log")));
        env.insert(QStringLiteral("YF_STANDIN_DIR"), standIns_);
        // A conninfo that names no user connects as the module's role, as a workstation does.
        env.insert(QStringLiteral("PGUSER"), TestDatabase::ModuleRole());
        host->setProcessEnvironment(env);
        host->start(yftest::HostProgram(), args);
        return host;
    }

    // Waits two minutes at most for the host to end (then kills it) and reads what it left.
    HostResult Finish(QProcess& host) const
    {
        HostResult result;
        if (!host.waitForFinished(120000)) {
            const QString why = host.state() == QProcess::NotRunning
                ? QStringLiteral("yf-host did not start: ") + host.errorString()
                : QStringLiteral("yf-host did not end within two minutes");
            host.kill();
            host.waitForFinished();
            ADD_FAILURE() << why.toStdString();
            result.errors = why + u'\n';
        } else if (host.exitStatus() == QProcess::NormalExit)
            result.exitCode = host.exitCode();
        result.errors += QString::fromUtf8(host.readAllStandardError());
        result.prompts = Lines(PromptLog());
        result.commands = Lines(CommandsLog());
        return result;
    }

    HostResult Run(const QStringList& args) const { return Finish(*Start(args)); }

    // The usual run: the pharmacist opens the action, then the script's acts (if any) with the answers given
    // to the questions in turn (if any).
    HostResult Action(
        const TestDatabase& db, const QString& action, const QString& script = {}, const QString& answers = {}) const
    {
        QStringList args = Arguments(db);
        args << QStringLiteral("--action") << action;
        if (!script.isEmpty())
            args << QStringLiteral("--script") << Write(QStringLiteral("script.txt"), script);
        if (!answers.isEmpty())
            args << QStringLiteral("--answers") << answers;
        return Run(args);
    }

    // The non-empty lines of a file (none for a missing file).
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir dir_;
    QString standIns_;
    QString passwords_;
};
