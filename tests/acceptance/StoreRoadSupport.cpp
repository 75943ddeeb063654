/*
 * Runs the host for one step under a given operator and department, and compares what it showed or
 * stored with what was wanted. Fail keeps the first difference and returns false, which ends a &&
 * chain of checks; from then on Host returns no prompts without starting the host, until Clear is
 * called. A step takes its keys before and after a run with Keys and lets NewKey find the document
 * made in between.
 */
#include "StoreRoadSupport.h"

using namespace Qt::StringLiterals;

bool StoreRoadLog::Fail(const QString& step, const QString& what)
{
    if (failure_.isEmpty())
        failure_ = step + u": "_s + what;
    return false;
}

bool StoreRoadLog::Expect(const QString& step, const QString& what, const QString& seen, const QString& wanted)
{
    if (seen == wanted)
        return true;
    return Fail(step, u"%1 is \"%2\", expected \"%3\""_s.arg(what, seen, wanted));
}

bool StoreRoadLog::ExpectShown(const QString& step, const QStringList& shown, const QString& text)
{
    for (const QString& line : shown)
        if (line.contains(text))
            return true;
    return Fail(step, u"\"%1\" was not shown (shown: %2)"_s.arg(text, shown.join(u" | "_s)));
}

QStringList StoreRoadLog::Host(const QString& step, int operatorNo, int deptNo, const QString& action,
    const QString& form, const QString& script, const QString& answers)
{
    // An empty list can also come from a run without prompts, so callers have to ask Failed to
    // tell the two apart.
    if (Failed())
        return {};
    QStringList args = host_.Arguments(db_, false);
    args << u"--operator"_s << QString::number(operatorNo) << u"--dept"_s << QString::number(deptNo) << u"--action"_s
         << action << u"--script"_s << host_.Write(u"road.txt"_s, script) << u"--print-log"_s
         << host_.File(u"print.log"_s);
    if (!answers.isEmpty())
        args << u"--answers"_s << answers;
    const HostResult run = host_.Run(args);
    if (run.exitCode != 0) {
        Fail(step,
            u"%1 ended with %2: %3 (prompts: %4)"_s.arg(action)
                .arg(run.exitCode)
                .arg(run.errors.trimmed().right(400), run.prompts.join(u" | "_s)));
        return {};
    }
    if (!run.Opened(form)) {
        Fail(step, u"the host was never told of %1"_s.arg(form));
        return {};
    }
    return run.prompts;
}

QStringList StoreRoadLog::Printed() const
{
    return HostRun::Lines(host_.File(u"print.log"_s));
}

QStringList StoreRoadLog::Keys(const Sql& sql, const QVariantMap& params) const
{
    // No rows give an empty text, which must become an empty list and not a list holding one empty
    // key.
    return db_.Scalar(sql, params).split(u',', Qt::SkipEmptyParts);
}

QString StoreRoadLog::NewKey(
    const QString& step, const QString& what, const QStringList& before, const QStringList& after)
{
    QStringList made;
    for (const QString& key : after)
        if (!before.contains(key))
            made << key;
    // None or several new keys both fail, since the step could not tell which document is its own.
    if (made.size() != 1) {
        Fail(step, u"%1 new %2 (%3)"_s.arg(made.size()).arg(what, made.join(u", "_s)));
        return {};
    }
    return made.first();
}
