#pragma once
// The part of a message meant for the user: a database error carries it between the last colon
// before the marker "!*" (or "！*") and the marker's '!'.

#include <QString>

// The whole message when it has no marker or no colon before the marker.
QString ExtractUserMessage(const QString& msg);
