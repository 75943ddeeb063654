/*
 * Reads the session parameters libpq keeps for a connection; a null connection or an unreported
 * parameter gives "" or false.
 */
#include "SessionRole.h"

#include <libpq-fe.h>

QString SessionUser(pg_conn* conn)
{
    const char* user = conn ? PQparameterStatus(conn, "session_authorization") : nullptr;
    return user ? QString::fromUtf8(user) : QString();
}

bool SessionIsSuperuser(pg_conn* conn)
{
    const char* super = conn ? PQparameterStatus(conn, "is_superuser") : nullptr;
    return super && qstrcmp(super, "on") == 0;
}
