#pragma once
// The prompt service of a scripted run: answers from a comma-separated list in the order asked
// ("yes", "no", "ok", "cancel", "text:VALUE", "identity:BADGE:PASSWORD") and appends one line per prompt to a
// log file: kind TAB caption TAB text TAB answer, with line breaks and tabs written as \n, \r and \t. An
// identity answer fills in the badge and the password and confirms, as the person at the check would; the
// log names the badge, never the password.

#include "Prompt.h"

#include <QString>

class ListPrompter : public PromptService
{
public:
    // An empty log path keeps no log. Entries that are none of the words above count as "cancel".
    ListPrompter(const QString& answers, const QString& logPath);
    PromptReply Ask(const PromptRequest& request) override;

    // The script's answer word for a reply ("yes", "text:abc", "identity:ZY01" ...), without a password.
    static QString AnswerText(const PromptReply& reply);
    static PromptReply ParseAnswer(const QString& word);
    static QString EscapeLine(const QString& text);

private:
    ScriptedPrompter script_;
    QString logPath_;
};
