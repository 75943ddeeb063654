/*
 * Turns a comma-separated answer list into scripted prompt replies and writes a line of text for
 * each prompt answered. The constructor parses the words in order and pushes them into script_,
 * looking up an identity answer's password in the passwords file. Ask takes the next reply from
 * script_ and, when a log path is set, appends the escaped prompt and the answer word. AnswerText
 * is the way back from a reply to such a word, and leaves the password out.
 */
#include "ListPrompter.h"

#include <QFile>

ListPrompter::ListPrompter(const QString& answers, const QString& logPath, const QString& passwordsPath)
    : logPath_(logPath)
{
    // Splitting an empty text would still give one empty word, which ParseAnswer would turn into a
    // scripted Cancel.
    if (answers.isEmpty())
        return;
    const QHash<QString, QString> passwords = ReadPasswords(passwordsPath);
    for (const QString& word : answers.split(QLatin1Char(','))) {
        PromptReply reply = ParseAnswer(word);
        // ParseAnswer gives Ok for "text:" and "ok" too, so the word itself is checked again
        // before a password is attached.
        if (reply.button == PromptButton::Ok
            && word.trimmed().startsWith(QStringLiteral("identity:"), Qt::CaseInsensitive))
            reply.secret = passwords.value(reply.text.toUpper());
        script_.Push(reply);
    }
}

PromptReply ListPrompter::ParseAnswer(const QString& word)
{
    const QString w = word.trimmed();
    // The value is kept as typed after the colon, inner blanks and capitals included. It cannot
    // hold a comma, since the list is split there first.
    if (w.startsWith(QStringLiteral("text:"), Qt::CaseInsensitive))
        return {PromptButton::Ok, w.mid(5), -1, {}};
    if (w.startsWith(QStringLiteral("identity:"), Qt::CaseInsensitive)) {
        const QString badge = w.mid(9).trimmed();
        // A password in the list itself is never taken: nobody confirms.
        if (badge.isEmpty() || badge.contains(QLatin1Char(':')))
            return {PromptButton::Cancel, {}, -1, {}};
        return {PromptButton::Ok, badge, -1, {}};
    }
    const QString lower = w.toLower();
    if (lower == QStringLiteral("yes"))
        return {PromptButton::Yes, {}, -1, {}};
    if (lower == QStringLiteral("no"))
        return {PromptButton::No, {}, -1, {}};
    if (lower == QStringLiteral("ok"))
        return {PromptButton::Ok, {}, -1, {}};
    return {PromptButton::Cancel, {}, -1, {}};
}

QHash<QString, QString> ListPrompter::ReadPasswords(const QString& path)
{
    QHash<QString, QString> passwords;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return passwords;
    // The password is the rest of the line after the badge, as written: it may hold colons and blanks.
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (line.trimmed().startsWith(QLatin1Char('#')) || colon < 0)
            continue;
        // "zy01: a:b" gives badge "ZY01" and password " a:b". When a badge occurs twice, the first
        // line wins.
        const QString badge = line.left(colon).trimmed().toUpper();
        if (!badge.isEmpty() && !passwords.contains(badge))
            passwords.insert(badge, line.mid(colon + 1));
    }
    return passwords;
}

QString ListPrompter::AnswerText(const PromptReply& reply)
{
    switch (reply.button) {
    case PromptButton::Ok:
        if (!reply.secret.isEmpty())
            return QStringLiteral("identity:") + reply.text;
        return reply.text.isEmpty() ? QStringLiteral("ok") : QStringLiteral("text:") + reply.text;
    case PromptButton::Yes:
        return QStringLiteral("yes");
    case PromptButton::No:
        return QStringLiteral("no");
    default:
        return QStringLiteral("cancel");
    }
}

QString ListPrompter::EscapeLine(const QString& text)
{
    QString out = text;
    // Backslashes are doubled first: done later, this would also double the ones put in for line
    // breaks and tabs.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return out;
}

PromptReply ListPrompter::Ask(const PromptRequest& request)
{
    const PromptReply reply = script_.Ask(request);
    if (!logPath_.isEmpty()) {
        // script_.Ask has just recorded this prompt, so the last entry exists and is the one being
        // answered.
        const bool scripted = script_.Log().back().scripted;
        // The prompt's kind decides here, because AnswerText knows an identity reply only by a
        // password that is not empty.
        const QString answer = request.kind == PromptKind::IdentityCheck && reply.button == PromptButton::Ok
            ? QStringLiteral("identity:") + reply.text
            : AnswerText(reply);
        // Opened for appending at each prompt, so earlier lines stay. If it cannot be opened, the
        // reply is returned all the same.
        QFile file(logPath_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            const QString line = PromptKindName(request.kind) + QLatin1Char('\t') + EscapeLine(request.caption)
                + QLatin1Char('\t') + EscapeLine(request.text) + QLatin1Char('\t')
                + (scripted ? EscapeLine(answer) : QStringLiteral("cancel (no answer left)")) + QLatin1Char('\n');
            file.write(line.toUtf8());
        }
    }
    return reply;
}
