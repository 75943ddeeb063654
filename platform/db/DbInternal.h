#pragma once
// Shared by the data layer's units only: the statement runner and the result handle.

#include "Database.h"
#include "SqlText.h"

#include <QHash>
#include <QThread>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <vector>

namespace dbi {

using Result = std::shared_ptr<PGresult>;
using Value = std::optional<QByteArray>; // server text form; nullopt is NULL
using Values = std::vector<Value>;
struct Bound;

// A value as the server reads it: numbers in the C locale, fixed notation, at most 15 significant
// digits; an empty text as NULL. NaN and the infinities are refused (RefuseNumber).
Value ToServerText(const QVariant& v);

// A text the server would read as NaN or an infinity ("nan", "Infinity", "-inf", "1e309" …).
bool IsNonFiniteNumber(const QString& text);
// The refusal of a value that is no number the books can take.
[[noreturn]] void RefuseNumber();

FieldKind KindOfBuiltinType(Oid oid);

// A number as the grid and the program read it: no trailing zeros, at most 15 significant digits
// (integers stay exact).
QString NumberText(const QByteArray& raw);

// A text read once for the thread and kept (512 texts at most): a window runs the same few statements over
// and over, each through a new query object.
std::shared_ptr<const sqltext::ParsedSql> ParseShared(const QString& sql);
// The kept reading of a text, or none when it was not read yet.
std::shared_ptr<const sqltext::ParsedSql> FindParsed(const QString& sql);

// Appends the statement to the file YF_STATEMENT_TRACE names, when it names one (StatementTrace.cpp).
void TraceStatement(const QByteArray& text, const Values& values, const std::vector<Oid>& types);

// Every error of kind ConnectionLost says this; what libpq or the server said is its detail.
QString LostMessage();
[[noreturn]] void ThrowLost(const QString& detail, const QString& sqlState = QStringLiteral("08006"));

// Held weakly by queries and procedures: expired once their Database is freed.
using Liveness = std::shared_ptr<const char>;
using Watch = std::weak_ptr<const char>;

// A declared argument of a stored procedure or function.
struct ProcArg
{
    int param = -1; // index into the parameter list
    Oid type = 0;
    char mode = 'i'; // i in, o out, b in/out, v variadic, t table column
};

// What the catalogue says of a procedure, read once per database.
struct ProcSignature
{
    bool isFunction = false;
    bool singleResult = false; // a function answering one value, read into "Result"
    bool readOnly = false; // a stable or immutable function: the server lets it write nothing
    std::vector<Param> params; // names, directions and kinds; no values
    std::vector<ProcArg> args; // declared arguments in order
    std::vector<char> categories; // type category of each parameter
    sqltext::ParsedSql call;
    std::vector<Oid> callTypes;
};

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
    QThread* thread = QThread::currentThread(); // the one thread the layer runs on
    dbi::Liveness alive = std::make_shared<const char>(0);
    int wholeTransaction = 0; // depth of WholeTransaction scopes
    int transactionDepth = 0; // Transaction scopes alive
    // Grows whenever a server transaction ends or begins: a savepoint taken at one value is still there
    // while the value holds and a transaction is open.
    quint64 epoch = 0;
    std::function<void(const QString&)> observer;
    std::function<void(const QString&, const Database::BoundValues&)> boundObserver;
    void Observe(const QString& sql, const dbi::Values& values = {}) const
    {
        if (observer) {
            observer(sql);
        }
        if (boundObserver) {
            boundObserver(sql, values);
        }
    }
    QHash<Oid, FieldKind> kinds;
    QHash<QString, std::shared_ptr<const dbi::ProcSignature>> procs; // by the name as the program writes it

    std::shared_ptr<const sqltext::ParsedSql> Parse(const QString& sql);

    // Runs one parsed statement with its values ($n order). "COMMIT"/"ROLLBACK" end the transaction and
    // return nullptr. Throws DbError.
    // `types` gives the server type of each value where known (0 lets the server infer it).
    // `oneRow`: an insert, update or delete that changes no row or more than one is undone and raises
    // "Update failed" (the update object's check for a row another workstation changed).
    dbi::Result Run(const sqltext::ParsedSql& sql, const dbi::Values& values, Mode mode = Mode::Auto,
        const std::vector<Oid>& types = {}, bool oneRow = false);

    // The field kind of a result column's type; asks the server once for types it does not know.
    std::vector<FieldKind> KindsOf(const PGresult* r);

    void EndTransaction(bool commit);
    void CheckThread() const;
    void CheckConnection() const;
    bool Lost(const PGresult* r) const;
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

    // What is sent around a statement.
    enum class Frame {
        Alone, // a read outside a transaction: nothing to begin or undo
        Begin, // BEGIN first: a failure rolls back the transaction, which held nothing else
        Savepoint, // inside a savepoint: a failure undoes only the statement
        Whole, // bare, in a WholeTransaction scope: a failure rolls back the whole transaction
        WholeFirstRun // the same for a text not yet run here: a savepoint lets a retry with typed
                      // parameters undo only the statement
    };

    dbi::Result RunOnce(const sqltext::ParsedSql& sql, const dbi::Values& values, const std::vector<Oid>& types,
        Mode mode, bool mayPrepare, bool oneRow);
    dbi::Result Pipeline(Frame frame, Sending& stmt, bool oneRow);
    void SendPipeline(
        const char* before, Sending& stmt, const dbi::Bound& b, const char* after, dbi::Result* results, int queries);
    void UndoStatement(const PGresult* failed);
    [[noreturn]] void AbandonTransaction(const QString& message, const PGresult* cause, const QString& detail);
    void ForgetPrepared(const QByteArray& text, bool exists);
    void DeallocateUnused();

    // Statements run a second time are prepared once per connection; they outlive rollbacks.
    QHash<QByteArray, QByteArray> prepared; // statement text -> name
    QHash<QByteArray, int> seen; // statement text -> runs so far
    QList<QByteArray> unused; // names to deallocate once no transaction is open
    // Texts that ran here, with the parameter types the server accepted.
    QHash<QByteArray, std::vector<Oid>> proven;
};
