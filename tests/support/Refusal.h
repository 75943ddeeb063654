#pragma once
// A refusal as every test compares it: its code and the words the user reads ("YF003 单据已经确认,不能修改!"),
// so that a refusal of another kind with the same words, or an error of the statement itself, is told apart.

#include "Database.h"
#include "UserMessage.h"

#include <QString>

inline QString CodedRefusal(const DbError& e)
{
    const QString text = ExtractUserMessage(e.ErrorText());
    return e.SqlState() + u' ' + (text.isEmpty() ? e.Message() : text);
}
