#pragma once
// Shared by the data layer's units only: the statement runner and the result handle.

#include "Database.h"
#include "SqlText.h"

#include <QHash>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

namespace dbi {

using Result = std::shared_ptr<PGresult>;
using Value = std::optional<QByteArray>; // server text form; nullopt is NULL
using Values = std::vector<Value>;

// A value as the server reads it: numbers in the C locale, an empty text as NULL.
Value ToServerText(const QVariant& v);

FieldKind KindOfBuiltinType(Oid oid);

// A number as the grid and the program read it: no trailing zeros, at most 15 significant digits
// (integers stay exact).
QString NumberText(const QByteArray& raw);

} // namespace dbi

struct Database::Impl
{
    explicit Impl(pg_conn* c)
        : conn(c)
    { }

    enum class Mode {
        Auto, // by the statement: a plain select outside a transaction runs on its own
        Transactional // always inside the transaction (calls that may write)
    };

    pg_conn* conn;
    std::function<void(const QString&)> observer;
    QHash<QString, std::shared_ptr<const sqltext::ParsedSql>> parsed;
    QHash<Oid, FieldKind> kinds;

    std::shared_ptr<const sqltext::ParsedSql> Parse(const QString& sql);

    // Runs one parsed statement with its values ($n order). "COMMIT"/"ROLLBACK" end the transaction and
    // return nullptr. Throws DbError.
    // `types` gives the server type of each value where known (0 lets the server infer it).
    dbi::Result Run(const sqltext::ParsedSql& sql, const dbi::Values& values, Mode mode = Mode::Auto,
        const std::vector<Oid>& types = {});

    // The field kind of a result column's type; asks the server once for types it does not know.
    std::vector<FieldKind> KindsOf(const PGresult* r);

    void EndTransaction(bool commit);
    void CheckConnection() const;
    [[noreturn]] void ThrowFrom(const PGresult* r) const;
    [[noreturn]] void ThrowConnection() const;

private:
    // A statement as sent: unnamed, or a named prepared statement made now or earlier.
    struct Sending
    {
        const QByteArray& text;
        const dbi::Values& values;
        const std::vector<Oid>& types;
        QByteArray name; // empty: unnamed
        bool prepareNow = false;
    };

    dbi::Result RunOnce(const sqltext::ParsedSql& sql, const dbi::Values& values, const std::vector<Oid>& types,
        Mode mode, bool mayPrepare);
    dbi::Result Pipeline(const char* before, Sending& stmt, const char* after, const char* onFailure);
    void ForgetPrepared(const QByteArray& text, bool exists);
    void DeallocateUnused();

    // Writes run a second time are prepared once per connection; they outlive rollbacks.
    QHash<QByteArray, QByteArray> prepared; // statement text -> name
    QHash<QByteArray, int> seen; // statement text -> runs so far
    QList<QByteArray> unused; // names to deallocate once no transaction is open
};
