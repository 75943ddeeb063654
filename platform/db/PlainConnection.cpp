#include "PlainConnection.h"

#include <cctype>
#include <libpq-fe.h>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

// Set as the host's session starts, before any statement: a time limit a workstation gave the shared role would
// else end every statement, the sign-in's that names it first. A site's own options come after it (PGOPTIONS) or
// in its place (options in the conninfo).
QByteArray SessionOptions()
{
    return QByteArrayLiteral("-c statement_timeout=0 ") + qgetenv("PGOPTIONS");
}

std::string ErrorOf(pg_conn* conn)
{
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

bool HoldsPassword(const QByteArray& conninfo)
{
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), nullptr);
    if (!options)
        return true; // unreadable: no telling what it holds
    bool found = false;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        found |= qstrcmp(o->keyword, "password") == 0 && o->val;
    PQconninfoFree(options);
    return found;
}

bool Blank(char c)
{
    return std::isspace(static_cast<unsigned char>(c));
}

// "key = value" pairs as libpq reads them: a value is quoted ('...') or runs to the next blank, a
// backslash escaping the next character in both.
QByteArray KeywordsWithoutPassword(const QByteArray& text)
{
    QByteArrayList kept;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && Blank(text[i]))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !Blank(text[i]) && text[i] != '=')
            ++i;
        const QByteArray key = text.mid(start, i - start);
        while (i < n && Blank(text[i]))
            ++i;
        if (i >= n || text[i] != '=')
            return text;
        ++i;
        while (i < n && Blank(text[i]))
            ++i;
        const bool quoted = i < n && text[i] == '\'';
        if (quoted)
            ++i;
        while (i < n) {
            if (text[i] == '\\') {
                i += 2;
            } else if (quoted && text[i] == '\'') {
                ++i;
                break;
            } else if (!quoted && Blank(text[i])) {
                break;
            } else {
                ++i;
            }
        }
        if (key != "password")
            kept << text.mid(start, qMin(i, n) - start);
    }
    return kept.join(' ');
}

// scheme://[user[:password]@][hosts][/dbname][?key=value&...]
QByteArray UriWithoutPassword(const QByteArray& text)
{
    QByteArray out = text;
    qsizetype at = out.indexOf("://") + 3;
    qsizetype end = at;
    while (end < out.size() && out[end] != '@' && out[end] != '/')
        ++end;
    if (end < out.size() && out[end] == '@') {
        const qsizetype colon = out.indexOf(':', at);
        if (colon >= 0 && colon < end) {
            out.remove(colon, end - colon);
            end = colon;
        }
        at = end + 1;
    }
    const qsizetype query = out.indexOf('?', at);
    if (query < 0)
        return out;
    QByteArrayList pairs;
    for (const QByteArray& pair : out.mid(query + 1).split('&'))
        if (pair.left(pair.indexOf('=')) != "password")
            pairs << pair;
    out.truncate(query);
    if (!pairs.isEmpty())
        out += '?' + pairs.join('&');
    return out;
}

} // namespace

QByteArray PlainConnection::WithoutPassword(const QByteArray& conninfo)
{
    const bool uri = conninfo.startsWith("postgresql://") || conninfo.startsWith("postgres://");
    const QByteArray out = uri ? UriWithoutPassword(conninfo) : KeywordsWithoutPassword(conninfo);
    // A password in a form not taken out above (an encoded keyword ...): nothing of the text stays.
    return HoldsPassword(out) ? QByteArray() : out;
}

PlainConnection::PlainConnection(const QString& conninfo, const QByteArray& applicationName, PasswordSource askPassword)
    : conninfo_(conninfo.toUtf8())
    , applicationName_(applicationName)
{
    conn_ = Connect();
    if (PQstatus(conn_) != CONNECTION_OK && PQconnectionNeedsPassword(conn_) && askPassword) {
        if (const std::optional<QString> password = askPassword()) {
            password_ = password->toUtf8();
            PQfinish(conn_);
            conn_ = Connect();
        }
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string message = ErrorOf(conn_);
        if (PQconnectionNeedsPassword(conn_))
            message += " (the password goes in the libpq password file: ~/.pgpass or the file PGPASSFILE names)";
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("cannot connect to the database: " + message);
    }
}

PlainConnection::~PlainConnection()
{
    if (conn_)
        PQfinish(conn_);
}

pg_conn* PlainConnection::Connect() const
{
    // Keywords before dbname are defaults the conninfo (expanded from dbname) may override.
    // A server that is gone must not hold the program for long, neither connecting nor on a check (seconds,
    // milliseconds).
    std::vector<const char*> keys {"fallback_application_name", "tcp_user_timeout"};
    std::vector<const char*> values {applicationName_.constData(), "10000"};
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")) {
        keys.push_back("connect_timeout");
        values.push_back("10");
    }
    const QByteArray options = SessionOptions();
    keys.push_back("options");
    values.push_back(options.constData());
    keys.push_back("dbname");
    values.push_back(conninfo_.constData());
    if (!password_.isEmpty()) {
        keys.push_back("password");
        values.push_back(password_.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(conn) == CONNECTION_OK) {
        PQsetClientEncoding(conn, "UTF8");
        // This session's own lock wait; the database's setting is left to the other programs sharing it.
        PQclear(PQexec(conn, "set lock_timeout = '15s'"));
    }
    return conn;
}

bool PlainConnection::InTransaction() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

bool PlainConnection::Alive()
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return false;
    // The data layer drains a pipeline an earlier failure left behind itself; a statement cannot go in between.
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF || PQtransactionStatus(conn_) == PQTRANS_ACTIVE)
        return true;
    PQclear(PQexec(conn_, ""));
    return PQstatus(conn_) == CONNECTION_OK;
}

bool PlainConnection::Reconnect(QString* error)
{
    pg_conn* conn = Connect();
    if (PQstatus(conn) != CONNECTION_OK) {
        if (error)
            *error = QString::fromStdString(ErrorOf(conn));
        PQfinish(conn);
        return false;
    }
    // Made before the old one goes, so the new handle never equals a handle the module had.
    if (conn_)
        PQfinish(conn_);
    conn_ = conn;
    return true;
}

QList<QStringList> PlainConnection::Rows(const Sql& sql, const QStringList& params) const
{
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(size_t(params.size()));
    for (const QString& p : params)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
    const QByteArray text = sql.Text().toUtf8();
    PGresult* result
        = PQexecParams(conn_, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const std::string message = PQresultErrorMessage(result);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const bool locked = state != nullptr && std::string_view(state) == "55P03";
        PQclear(result);
        // Another session holds what the sign-in reads past the lock timeout: said in words, the server's text after.
        if (locked) {
            throw std::runtime_error("登录所需的系统参数或人员资料正被其他会话锁定,暂时无法登录。请稍后再试;"
                                     "如仍无法登录,请系统管理员结束锁定它们的会话。\n"
                + message);
        }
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

QString PlainConnection::Value(const Sql& sql, const QStringList& params) const
{
    const QList<QStringList> rows = Rows(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}
