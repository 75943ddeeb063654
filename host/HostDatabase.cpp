/*
 * Opens a libpq connection and runs parameterised statements on it, giving all results back as
 * text. Value is a shortcut over Rows, and failures surface as std::runtime_error.
 */
#include "HostDatabase.h"

#include <libpq-fe.h>
#include <vector>

HostDatabase::HostDatabase(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    conn_ = PQconnectdb(info.constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish. A constructor
        // that throws gets no destructor call, hence the clean-up here.
        const std::string message = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect to the database: " + message);
    }
    PQsetClientEncoding(conn_, "UTF8");
}

HostDatabase::~HostDatabase()
{
    if (conn_)
        PQfinish(conn_);
}

QList<QStringList> HostDatabase::Rows(const QString& sql, const QStringList& params) const
{
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(size_t(params.size()));
    for (const QString& p : params)
        values.push_back(p.toUtf8());
    // Pointers are collected in a second pass, once values no longer changes.
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    const QByteArray text = sql.toUtf8();
    // No parameter types are given, so the server infers them; statements cast where it matters,
    // as in $1::numeric. A database null arrives as an empty string.
    PGresult* result
        = PQexecParams(conn_, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message);
    }
    QList<QStringList> rows;
    for (int r = 0; r < PQntuples(result); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(result); ++c)
            row << QString::fromUtf8(PQgetvalue(result, r, c));
        rows << row;
    }
    PQclear(result);
    return rows;
}

// No row, a null and an empty text all give an empty string.
QString HostDatabase::Value(const QString& sql, const QStringList& params) const
{
    const QList<QStringList> rows = Rows(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}
