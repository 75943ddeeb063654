#include "UserMessage.h"

#include <algorithm>

QString ExtractUserMessage(const QString& msg)
{
    const qsizetype half = msg.indexOf(QStringLiteral("!*"));
    const qsizetype full = msg.indexOf(QStringLiteral("！*"));
    const qsizetype marker = std::max(half, full); // when both stand, the later one counts
    if (marker <= 0)
        return msg;
    const qsizetype colon
        = std::max(msg.lastIndexOf(QLatin1Char(':'), marker - 1), msg.lastIndexOf(QChar(0xFF1A), marker - 1));
    if (colon < 0)
        return msg;
    return msg.mid(colon + 1, marker - colon);
}
