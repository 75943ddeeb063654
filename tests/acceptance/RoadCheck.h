#pragma once
// What every acceptance road shares: one host run per step as a person at a workstation, the checks made
// from a second connection and from the stand-ins' logs, and the first difference kept with its step.

#include "HostRun.h"
#include "StockFixture.h"
#include "TestDatabase.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

class RoadCheck
{
public:
    // The host signs in as this staff member of this department; the stand-ins keep their scenarios and
    // logs in a folder of the run.
    RoadCheck(const TestDatabase& db, const QString& operatorNo, const QString& deptNo)
        : db_(db)
        , login_ {QStringLiteral("--operator"), operatorNo, QStringLiteral("--dept"), deptNo}
    {
        standins_ = host_.File(QStringLiteral("standin"));
        QDir().mkpath(standins_);
        host_.SetStandIns(standins_);
    }

    // The first difference ("step N (name): what"), empty while everything matched.
    const QString& Failure() const { return failure_; }

protected:
    // One host run of the action with the script's acts and the answers in turn; the prompts it showed, or
    // none after a failure. The host must end with 0 and must have been told of the form's page.
    QStringList Host(
        const QString& step, const QString& action, const QString& form, const QString& script, const QString& answers)
    {
        QStringList args = host_.Arguments(db_, false) << login_ << QStringLiteral("--action") << action;
        if (!script.isEmpty())
            args << QStringLiteral("--script") << host_.Write(QStringLiteral("script.txt"), script);
        if (!answers.isEmpty())
            args << QStringLiteral("--answers") << answers;
        const HostResult run = host_.Run(args);
        if (run.exitCode != 0) {
            Fail(step,
                QStringLiteral("the host ended with %1: %2 (prompts: %3)")
                    .arg(run.exitCode)
                    .arg(run.errors.trimmed().right(400), run.prompts.join(QStringLiteral(" | "))));
            return {};
        }
        if (!run.Opened(form))
            Fail(step, QStringLiteral("the host was never told of %1").arg(form));
        return run.prompts;
    }

    bool Fail(const QString& step, const QString& what)
    {
        if (failure_.isEmpty())
            failure_ = step + QStringLiteral(": ") + what;
        return false;
    }
    bool Expect(const QString& step, const QString& what, const QString& seen, const QString& wanted)
    {
        if (seen == wanted)
            return true;
        return Fail(step, QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(what, seen, wanted));
    }
    bool ExpectShown(const QString& step, const QStringList& shown, const QString& text)
    {
        for (const QString& line : shown)
            if (line.contains(text))
                return true;
        return Fail(
            step, QStringLiteral("\"%1\" was not shown (shown: %2)").arg(text, shown.join(QStringLiteral(" | "))));
    }
    // No error box among the prompts a step showed.
    bool ExpectNoError(const QString& step, const QStringList& shown)
    {
        for (const QString& line : shown)
            if (line.startsWith(QStringLiteral("Error\t")))
                return Fail(step, QStringLiteral("an error was shown: ") + line);
        return true;
    }
    // After each step the stock still adds up: every drug row equals its batches.
    bool ExpectStockAddsUp(const QString& step)
    {
        const QStringList breaches = StockInvariantBreaches(db_);
        return breaches.isEmpty()
            || Fail(step, QStringLiteral("the stock no longer adds up: ") + breaches.join(QStringLiteral("; ")));
    }

    QString Scalar(const Sql& sql, const QVariantMap& params = {}) const { return db_.Scalar(sql, params); }

    // Every call a stand-in logged, oldest first.
    QList<QJsonObject> Calls(const QString& standin) const
    {
        QList<QJsonObject> calls;
        for (const QString& line : HostRun::Lines(QDir(standins_).filePath(standin + QStringLiteral(".calls.jsonl"))))
            calls << QJsonDocument::fromJson(line.toUtf8()).object();
        return calls;
    }
    // The last call of that function (any function when empty); an empty object when there is none.
    QJsonObject LastCall(const QString& standin, const QString& function) const
    {
        QJsonObject last;
        for (const QJsonObject& call : Calls(standin))
            if (function.isEmpty() || call.value(QStringLiteral("function")).toString() == function)
                last = call;
        return last;
    }

    const TestDatabase& db_;
    HostRun host_;
    QString standins_;
    QStringList login_;
    QString failure_;
};
