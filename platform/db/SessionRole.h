#pragma once
// Who a connection works as, from what the server reported when it was made (no round trip).

#include <QString>

struct pg_conn;

// The session's user, "" without a connection.
QString SessionUser(pg_conn* conn);
// Whether that user is a superuser, who may do anything any statement asks.
bool SessionIsSuperuser(pg_conn* conn);
