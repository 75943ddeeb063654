/*
 * Turns the argument list into a HostOptions in one pass from left to right. Actions, operations,
 * pauses and scripts all go into the one list of steps, so they keep the order in which they were
 * given, even when mixed. The other options fill a field each, and the last one wins when
 * repeated. The first argument that does not fit ends the pass with a message and no options at
 * all. Nothing is opened or run here: files, names and handles are checked only for their form.
 */
#include "HostOptions.h"

QString HostUsage()
{
    return QStringLiteral(
        "usage: yf-host [--offscreen] [--db CONNINFO] [--operator NO] [--dept NO]\n"
        "               [--action NAME[:PARAM]]... [--operate HANDLE:OPERATION:PARAM]...\n"
        "               [--pause SECONDS]... [--script FILE]... [--answers LIST] [--passwords FILE]\n"
        "               [--prompt-log FILE] [--commands-log FILE] [--script-log FILE] [--print-log FILE]\n"
        "               [--screenshot FILE] [--window-log FILE] [--text-log FILE] [--quit]\n");
}

std::optional<HostOptions> ParseHostOptions(const QStringList& args, QString* error)
{
    HostOptions options;
    // The empty optional it returns lets every check below set the message and leave the parser in
    // one statement.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. It is taken whatever it looks like: "--db --quit" makes "--quit" the
        // conninfo. At the end of the list it answers false and leaves out untouched.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        if (arg == QStringLiteral("--offscreen")) {
            options.offscreen = true;
        } else if (arg == QStringLiteral("--quit")) {
            options.quit = true;
        } else if (arg == QStringLiteral("--db")) {
            if (!value(&options.db))
                return fail(QStringLiteral("--db needs a conninfo"));
        } else if (arg == QStringLiteral("--operator")) {
            // The trimmed copy serves the test only; the number is stored with any spaces around
            // it.
            if (!value(&options.operatorNo) || options.operatorNo.trimmed().isEmpty())
                return fail(QStringLiteral("--operator needs a staff number"));
        } else if (arg == QStringLiteral("--dept")) {
            if (!value(&options.deptNo) || options.deptNo.trimmed().isEmpty())
                return fail(QStringLiteral("--dept needs a department number"));
        } else if (arg == QStringLiteral("--action")) {
            if (!value(&v) || v.isEmpty())
                return fail(QStringLiteral("--action needs NAME[:PARAM]"));
            HostStep step;
            // Only the first colon divides: "Show:a:b" gives the name "Show" and the parameter
            // "a:b". Without a colon the whole text is the name.
            const qsizetype colon = v.indexOf(QLatin1Char(':'));
            step.actionName = colon < 0 ? v : v.left(colon);
            step.param = colon < 0 ? QString() : v.mid(colon + 1);
            // A text such as ":a" is not empty but has no name before its colon.
            if (step.actionName.isEmpty())
                return fail(QStringLiteral("--action needs NAME[:PARAM]"));
            options.steps.push_back(step);
        } else if (arg == QStringLiteral("--operate")) {
            if (!value(&v))
                return fail(QStringLiteral("--operate needs HANDLE:OPERATION:PARAM"));
            const QStringList parts = v.split(QLatin1Char(':'));
            // Stays false when there are fewer than two parts, so a text without an operation is
            // refused below.
            bool ok = false;
            HostStep step;
            step.kind = HostStep::Kind::Operate;
            if (parts.size() >= 2) {
                step.handle = parts.at(0);
                step.operation = parts.at(1).toInt(&ok);
                // Puts back the colons that belong to the parameter: "last:3:a:b" gives operation
                // 3 and "a:b". With "last:3" the parameter is empty.
                step.param = parts.mid(2).join(QLatin1Char(':'));
            }
            bool handleOk = step.handle == QStringLiteral("last");
            // The conversion only tests the text; the step keeps the handle as written, so "last"
            // and a number travel in the same field.
            if (!handleOk)
                step.handle.toLongLong(&handleOk);
            if (!ok || !handleOk)
                return fail(QStringLiteral("--operate needs HANDLE:OPERATION:PARAM (HANDLE a number or last)"));
            options.steps.push_back(step);
        } else if (arg == QStringLiteral("--pause")) {
            bool ok = false;
            HostStep step;
            step.kind = HostStep::Kind::Pause;
            if (value(&v))
                step.seconds = v.toInt(&ok);
            // A failed conversion leaves 0 seconds, which is in range, so ok is what tells "abc"
            // or a missing value from a real 0.
            if (!ok || step.seconds < 0 || step.seconds > 3600)
                return fail(QStringLiteral("--pause needs a number of seconds (0 to 3600)"));
            options.steps.push_back(step);
        } else if (arg == QStringLiteral("--script")) {
            HostStep step;
            step.kind = HostStep::Kind::Script;
            // A script step carries its file name in param.
            if (!value(&step.param) || step.param.isEmpty())
                return fail(QStringLiteral("--script needs a file"));
            options.steps.push_back(step);
        } else if (arg == QStringLiteral("--answers")) {
            if (!value(&options.answers))
                return fail(QStringLiteral("--answers needs a list"));
            // Every user of the machine can read a command line: the password stays in the file, and the
            // text refused is not repeated.
            for (const QString& word : options.answers.split(QLatin1Char(','))) {
                const QString w = word.trimmed();
                // The prefix is nine characters long: "identity:12" leaves "12" and passes, while
                // "identity:12:x" leaves "12:x", whose colon shows that more than the badge was
                // given.
                if (w.startsWith(QStringLiteral("identity:"), Qt::CaseInsensitive)
                    && w.mid(9).contains(QLatin1Char(':')))
                    return fail(QStringLiteral("--answers: an identity answer names the badge only (identity:BADGE); "
                                               "its password goes in the file of --passwords"));
            }
            // Tells an empty list that was given from no list at all, as answers is empty in both
            // cases.
            options.answersGiven = true;
        } else if (arg == QStringLiteral("--passwords")) {
            if (!value(&options.passwordsFile) || options.passwordsFile.isEmpty())
                return fail(QStringLiteral("--passwords needs a file"));
        } else if (arg == QStringLiteral("--prompt-log")) {
            if (!value(&options.promptLog) || options.promptLog.isEmpty())
                return fail(QStringLiteral("--prompt-log needs a file"));
        } else if (arg == QStringLiteral("--commands-log")) {
            if (!value(&options.commandsLog) || options.commandsLog.isEmpty())
                return fail(QStringLiteral("--commands-log needs a file"));
        } else if (arg == QStringLiteral("--script-log")) {
            if (!value(&options.scriptLog) || options.scriptLog.isEmpty())
                return fail(QStringLiteral("--script-log needs a file"));
        } else if (arg == QStringLiteral("--print-log")) {
            if (!value(&options.printLog) || options.printLog.isEmpty())
                return fail(QStringLiteral("--print-log needs a file"));
        } else if (arg == QStringLiteral("--screenshot")) {
            if (!value(&options.screenshot) || options.screenshot.isEmpty())
                return fail(QStringLiteral("--screenshot needs a file"));
        } else if (arg == QStringLiteral("--window-log")) {
            if (!value(&options.windowLog) || options.windowLog.isEmpty())
                return fail(QStringLiteral("--window-log needs a file"));
        } else if (arg == QStringLiteral("--text-log")) {
            if (!value(&options.textLog) || options.textLog.isEmpty())
                return fail(QStringLiteral("--text-log needs a file"));
        } else {
            // Options match whole and by case, so "--db=x" and a stray word both end here.
            return fail(QStringLiteral("unknown option: ") + arg);
        }
    }
    return options;
}
