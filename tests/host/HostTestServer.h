#pragma once
// What a test of the host's connection does from outside its database: terminating the host's server
// process and refusing new connections, as a server that goes away and comes back looks to the host.

#include <QString>
#include <gtest/gtest.h>
#include <libpq-fe.h>

// Runs SQL on the server's maintenance database; the first column of the first row.
inline QString ServerScalar(const QString& sql)
{
    PGconn* conn = PQconnectdb("dbname=postgres");
    QString value;
    if (PQstatus(conn) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK && PQresultStatus(result) != PGRES_COMMAND_OK)
            ADD_FAILURE() << PQresultErrorMessage(result) << sql.toStdString();
        else if (PQntuples(result) > 0)
            value = QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(conn);
    return value;
}

// Ends every connection of the host program to the database ("yf-host" is its application name); how many.
inline int TerminateHostConnections(const QString& database)
{
    return ServerScalar(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity"
                                       " where datname = '%1' and application_name = 'yf-host'")
                            .arg(database))
        .toInt();
}

// Ends one server process; whether it was there.
inline bool TerminateBackend(int pid)
{
    return ServerScalar(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)) == QStringLiteral("t");
}

inline void AllowConnections(const QString& database, bool allow)
{
    ServerScalar(QStringLiteral("alter database %1 allow_connections %2").arg(database, allow ? "true" : "false"));
}
