#pragma once
// A connection of a program's own (not the module's data layer): made from a conninfo with the password
// asked once when the server wants one, plain reads in autocommit ($1, $2 ... parameters), a liveness check
// and a reconnect. It holds no transaction of its own, so the connection is idle when another layer takes
// the handle over.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Sql.h"

struct pg_conn;

class PlainConnection
{
public:
    // Answers the password the server asks for, nullopt to give up.
    using PasswordSource = std::function<std::optional<QString>()>;

    // conninfo: a libpq conninfo or URI, empty for the PG* variables. The password comes from the libpq
    // password file; askPassword (when set) is asked once when the server wants one that nothing gave.
    // applicationName is the server's fallback_application_name.
    // Throws std::runtime_error with the server's message when the connection fails.
    PlainConnection(const QString& conninfo, const QByteArray& applicationName, PasswordSource askPassword = {});
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    pg_conn* Handle() const { return conn_; }
    // Work open on the connection, whoever began it.
    bool InTransaction() const;
    // Whether the server still answers on the connection (a round trip with an empty statement, which leaves
    // an open transaction as it is).
    bool Alive();
    // A new connection with the same settings in place of the current one, which is closed: whoever used the
    // old handle must have let it go. False with the server's message in error; the old handle stays then.
    bool Reconnect(QString* error);

    // Rows of a query, NULL read as ""; throws std::runtime_error on failure.
    QList<QStringList> Rows(const Sql& sql, const QStringList& params = {}) const;
    QString Value(const Sql& sql, const QStringList& params = {}) const;

    // The conninfo or URI without any password in it, never longer than given; empty when a password
    // could not be taken out on its own.
    static QByteArray WithoutPassword(const QByteArray& conninfo);

private:
    pg_conn* Connect() const;

    QByteArray conninfo_;
    QByteArray applicationName_;
    QByteArray password_; // from askPassword; a password inside the conninfo stays there
    pg_conn* conn_ = nullptr;
};
