#pragma once
// The part of a message meant for the user: a database error carries it before the marker "!*" (or "！*"),
// up to the marker's '!', after the names of the routine or guard that raised it ("yf_guard_<table>:",
// "SP_YF_X:", "ORA-20001:"). A colon of the user's words themselves ("批号LOT:9") stays.

#include <QString>

// The whole message when it has no marker or no colon before the marker.
QString ExtractUserMessage(const QString& msg);
