#pragma once
// The prompt service of a scripted run: answers from a comma-separated list in the order asked
// ("yes", "no", "ok", "cancel", "text:VALUE", "identity:BADGE") and appends one line per prompt to a log
// file: kind TAB caption TAB text TAB answer, with line breaks and tabs written as \n, \r and \t. An identity
// answer fills in the badge and its password and confirms, as the person at the check would. The password
// comes from a passwords file, one "BADGE:PASSWORD" a line ("#" starts a comment line, badges in any case),
// never from the list, which any user of the machine may read on a command line; the log names the badge,
// never the password.

#include "Prompt.h"

#include <QHash>
#include <QString>

class ListPrompter : public PromptService
{
public:
    // An empty log path keeps no log; an empty passwords path gives every badge an empty password.
    // Entries that are none of the words above count as "cancel", and so does an identity answer that
    // carries a password itself.
    ListPrompter(const QString& answers, const QString& logPath, const QString& passwordsPath = {});
    PromptReply Ask(const PromptRequest& request) override;

    // The script's answer word for a reply ("yes", "text:abc", "identity:ZY01" ...), without a password.
    static QString AnswerText(const PromptReply& reply);
    // The reply of one answer word, without a password.
    static PromptReply ParseAnswer(const QString& word);
    // The passwords of a passwords file by upper-cased badge (none for a file that cannot be read).
    static QHash<QString, QString> ReadPasswords(const QString& path);
    static QString EscapeLine(const QString& text);

private:
    ScriptedPrompter script_;
    QString logPath_;
};
