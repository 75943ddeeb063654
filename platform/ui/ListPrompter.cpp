#include "ListPrompter.h"

#include <QFile>

ListPrompter::ListPrompter(const QString& answers, const QString& logPath)
    : logPath_(logPath)
{
    if (answers.isEmpty())
        return;
    for (const QString& word : answers.split(QLatin1Char(',')))
        script_.Push(ParseAnswer(word));
}

PromptReply ListPrompter::ParseAnswer(const QString& word)
{
    const QString w = word.trimmed();
    if (w.startsWith(QStringLiteral("text:"), Qt::CaseInsensitive))
        return {PromptButton::Ok, w.mid(5), -1, {}};
    // The password is the rest after the badge: it may hold colons itself.
    if (w.startsWith(QStringLiteral("identity:"), Qt::CaseInsensitive)) {
        const QString rest = w.mid(9);
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const QString badge = (colon < 0 ? rest : rest.left(colon)).trimmed();
        if (badge.isEmpty())
            return {PromptButton::Cancel, {}, -1, {}};
        return {PromptButton::Ok, badge, -1, colon < 0 ? QString() : rest.mid(colon + 1)};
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
        const bool scripted = script_.Log().back().scripted;
        const QString answer = request.kind == PromptKind::IdentityCheck && reply.button == PromptButton::Ok
            ? QStringLiteral("identity:") + reply.text
            : AnswerText(reply);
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
