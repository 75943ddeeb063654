#pragma once
// The host's own connection and its reads on it (login, parameters), in autocommit so the connection is
// idle when the module takes it over. Values travel as parameters ($1, $2 ...).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "Sql.h"

struct pg_conn;

class HostDatabase
{
public:
    // Answers the password the server asks for, nullopt to give up.
    using PasswordSource = std::function<std::optional<QString>()>;

    // conninfo: a libpq conninfo or URI, empty for the PG* variables. The password comes from the libpq
    // password file; askPassword (when set) is asked once when the server wants one that nothing gave.
    // Throws std::runtime_error with the server's message when the connection fails.
    explicit HostDatabase(const QString& conninfo, PasswordSource askPassword = {});
    ~HostDatabase();
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    pg_conn* Handle() const { return conn_; }
    // Work open on the connection, the module's or the host's own.
    bool InTransaction() const;
    // Whether the server still answers on the connection (a round trip with an empty statement, which leaves
    // an open transaction of the module as it is).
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
    QByteArray password_; // from askPassword; a password inside the conninfo stays there
    pg_conn* conn_ = nullptr;
};
