#include "RoadCheck.h"

#include <QDir>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

// Only a reference to the database is kept, so it must outlive the road.
RoadCheck::RoadCheck(const TestDatabase& db, const QString& operatorNo, const QString& deptNo)
    : db_(db)
    , login_ {u"--operator"_s, operatorNo, u"--dept"_s, deptNo}
{
    standins_ = host_.File(u"standin"_s);
    QDir().mkpath(standins_);
    host_.SetStandIns(standins_);
}

bool RoadCheck::Fail(const QString& step, const QString& what)
{
    if (failure_.isEmpty())
        failure_ = step + u": "_s + what;
    // Being false in every case, the result lets a check end with "return Fail(...)" and stops a
    // && chain of checks at its first mismatch.
    return false;
}

bool RoadCheck::Expect(const QString& step, const QString& what, const QString& seen, const QString& wanted)
{
    if (seen == wanted)
        return true;
    return Fail(step, u"%1 is \"%2\", expected \"%3\""_s.arg(what, seen, wanted));
}

bool RoadCheck::ExpectShown(const QString& step, const QStringList& shown, const QString& text)
{
    for (const QString& line : shown)
        if (line.contains(text))
            return true;
    return Fail(step, u"\"%1\" was not shown (shown: %2)"_s.arg(text, shown.join(u" | "_s)));
}

bool RoadCheck::ExpectNoError(const QString& step, const QStringList& shown)
{
    for (const QString& line : shown)
        if (line.startsWith(u"Error\t"_s))
            return Fail(step, u"an error was shown: "_s + line);
    return true;
}

bool RoadCheck::ExpectStockAddsUp(const QString& step)
{
    const QStringList breaches = StockInvariantBreaches(db_);
    return breaches.isEmpty() || Fail(step, u"the stock no longer adds up: "_s + breaches.join(u"; "_s));
}

QStringList RoadCheck::Host(
    const QString& step, const QString& action, const QString& form, const QString& script, const QString& answers)
{
    return RunAs(step, login_, action, form, script, answers);
}

QStringList RoadCheck::Host(const QString& step, int operatorNo, int deptNo, const QString& action, const QString& form,
    const QString& script, const QString& answers)
{
    return RunAs(step, {u"--operator"_s, QString::number(operatorNo), u"--dept"_s, QString::number(deptNo)}, action,
        form, script, answers);
}

QStringList RoadCheck::RunAs(const QString& step, const QStringList& login, const QString& action, const QString& form,
    const QString& script, const QString& answers)
{
    // After a difference the later steps would act on a state nobody expected, so the host is not
    // started and the first message stays the telling one.
    if (Failed())
        return {};
    QStringList args = host_.Arguments(db_, false) << login << u"--action"_s << action;
    if (!script.isEmpty())
        args << u"--script"_s << host_.Write(u"script.txt"_s, script);
    if (printLog_)
        args << u"--print-log"_s << host_.File(u"print.log"_s);
    if (!answers.isEmpty())
        args << u"--answers"_s << answers;
    const HostResult run = host_.Run(args);
    if (run.exitCode != 0) {
        // The three texts go into one arg call, so a "%1" inside the host's own output is not
        // taken for a placeholder.
        Fail(step,
            u"the host ended with %1 in %2: %3 (prompts: %4)"_s.arg(run.exitCode)
                .arg(action, run.errors.trimmed().right(400), run.prompts.join(u" | "_s)));
        return {};
    }
    if (!run.Opened(form)) {
        Fail(step, u"the host was never told of %1"_s.arg(form));
        return {};
    }
    return run.prompts;
}

QStringList RoadCheck::Printed() const
{
    return HostRun::Lines(host_.File(u"print.log"_s));
}

QStringList RoadCheck::Keys(const Sql& sql, const QVariantMap& params) const
{
    // Skipping empty parts makes an empty answer no keys at all instead of one empty key.
    return db_.Scalar(sql, params).split(u',', Qt::SkipEmptyParts);
}

QString RoadCheck::NewKey(const QString& step, const QString& what, const QStringList& before, const QStringList& after)
{
    QStringList made;
    for (const QString& key : after)
        if (!before.contains(key))
            made << key;
    // Exactly one new key is accepted: before "1,2" and after "1,2,3" gives "3", while after
    // "1,2,3,4" fails with "2 new ..." and lists both.
    if (made.size() != 1) {
        Fail(step, u"%1 new %2 (%3)"_s.arg(made.size()).arg(what, made.join(u", "_s)));
        return {};
    }
    return made.first();
}

QList<QJsonObject> RoadCheck::Calls(const QString& standin) const
{
    QList<QJsonObject> calls;
    for (const QString& line : HostRun::Lines(QDir(standins_).filePath(standin + u".calls.jsonl"_s)))
        calls << QJsonDocument::fromJson(line.toUtf8()).object();
    return calls;
}

QJsonObject RoadCheck::LastCall(const QString& standin, const QString& function) const
{
    // The log is read oldest first, so overwriting at each match leaves the newest.
    QJsonObject last;
    for (const QJsonObject& call : Calls(standin))
        if (function.isEmpty() || call.value(u"function"_s).toString() == function)
            last = call;
    return last;
}
