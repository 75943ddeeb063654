#pragma once
// The host's own reads on its connection (login, parameters), in autocommit so the connection is idle
// when the module takes it over. Values travel as parameters ($1, $2 ...).

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

struct pg_conn;

class HostDatabase
{
public:
    // Throws std::runtime_error with the server's message when the connection fails.
    explicit HostDatabase(const QString& conninfo);
    ~HostDatabase();
    HostDatabase(const HostDatabase&) = delete;
    HostDatabase& operator=(const HostDatabase&) = delete;

    pg_conn* Handle() const { return conn_; }
    // Rows of a query, NULL read as ""; throws std::runtime_error on failure.
    QList<QStringList> Rows(const QString& sql, const QStringList& params = {}) const;
    QString Value(const QString& sql, const QStringList& params = {}) const;

private:
    pg_conn* conn_ = nullptr;
};
