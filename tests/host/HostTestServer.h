#pragma once
// What a test of the host's connection does from outside its database: terminating the host's server
// process and refusing new connections, as a server that goes away and comes back looks to the host.

#include "Database.h"

#include <QString>
#include <gtest/gtest.h>

// Runs a select on the server's maintenance database and commits; the first column of the first row.
inline QString ServerScalar(const Sql& sql, const QVariantMap& params = {})
{
    try {
        const std::unique_ptr<Database> db = Database::Open(QStringLiteral("dbname=postgres"));
        Query q(sql, db.get());
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        const QString value = q.IsEmpty() || q.FieldCount() == 0 ? QString() : q.Fields(0).AsString();
        db->Execute("COMMIT"_sql);
        return value;
    } catch (const DbError& e) {
        ADD_FAILURE() << e.Message().toStdString() << " " << e.Detail().toStdString();
        return {};
    }
}

// Ends every connection of the host program to the database ("yf-host" is its application name); how many.
inline int TerminateHostConnections(const QString& database)
{
    return ServerScalar("select count(pg_terminate_backend(pid)) from pg_stat_activity"
                        " where datname = :DB and application_name = 'yf-host'"_sql,
        {{QStringLiteral("DB"), database}})
        .toInt();
}

// Ends one server process; whether it was there.
inline bool TerminateBackend(int pid)
{
    return ServerScalar("select pg_terminate_backend(:PID)"_sql, {{QStringLiteral("PID"), pid}}) == QStringLiteral("t");
}

inline void AllowConnections(const QString& database, bool allow)
{
    const Sql name = Sql::PlainName(database); // a test database's own name
    try {
        const std::unique_ptr<Database> db = Database::Open(QStringLiteral("dbname=postgres"));
        db->Execute(
            "alter database "_sql + name + (allow ? " allow_connections true"_sql : " allow_connections false"_sql));
        db->Execute("COMMIT"_sql);
    } catch (const DbError& e) {
        ADD_FAILURE() << e.Message().toStdString() << " " << e.Detail().toStdString();
    }
}
