#pragma once
// What a message box shows of a text and its detail (ExtractUserMessage of UserMessage.h for each).

#include <QString>

// The user part of the text and, when only the detail carries a refusal (a caller that shows "错误" with the
// server's text as detail), the refusal's user part on a line of its own.
QString ShownMessageText(const QString& text, const QString& detail);
