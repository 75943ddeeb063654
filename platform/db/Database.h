#pragma once
// The data layer in place of the Windows database engine: one PostgreSQL connection with Oracle
// transaction semantics, queries (data sets) and stored procedures. Only this folder includes libpq.
// It runs on the GUI thread only: a Database, and every query and procedure on it, is used on the
// thread that made the Database (asserted in debug builds).

#include "UserFacingError.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Sql.h"

struct pg_conn;

// A database failure: the server's message as it stands, its SQLSTATE and detail. Two are said in the
// module's words, with the server's or libpq's text as detail: a lost connection (kind ConnectionLost,
// "与数据库的连接已断开") and a row lock another workstation held past lock_timeout (SQLSTATE 55P03,
// "记录正被另一个工作站使用，请稍后再试").
class DbError : public std::runtime_error, public UserFacingError
{
public:
    enum class Kind { Statement, ConnectionLost };
    DbError(Kind kind, const QString& message, const QString& sqlState = {}, const QString& detail = {});
    Kind ErrorKind() const { return kind_; }
    const QString& Message() const { return message_; }
    const QString& SqlState() const { return sqlState_; }
    const QString& Detail() const { return detail_; }

    // The error box: the user text of the message, the whole server text behind "详情>>".
    QString ErrorText() const override { return message_; }
    QString ErrorDetail() const override
    {
        return detail_.isEmpty() ? message_ : message_ + QStringLiteral("\r\n") + detail_;
    }

private:
    Kind kind_;
    QString message_, sqlState_, detail_;
};

// Ends the caller's operation without a further message: the error was already shown.
class SilentAbort : public std::exception, public UserFacingError
{
public:
    const char* what() const noexcept override { return "silent abort"; }
    QString ErrorText() const override { return {}; }
    bool AlreadyShown() const override { return true; }
};

// One connection. A transaction begins with the first statement after a commit or rollback; the
// statements "COMMIT"/"ROLLBACK" (any case, blanks around) end it; a failed statement undoes only itself
// (see WholeTransaction for the other way). A rollback on a lost connection does nothing and raises
// nothing: the server has already rolled the transaction back. Binding a connection whose lock_timeout
// is 0 sets it to 15 s for the session, so no statement waits for a row lock forever.
class Database
{
public:
    explicit Database(pg_conn* borrowed); // the host's connection: never closed here; set to UTF-8
    static std::unique_ptr<Database> Open(const QString& conninfo); // owns the connection; throws DbError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    pg_conn* Handle() const { return conn_; }
    bool Connected() const;
    int BackendPid() const;
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name) { databaseName_ = name; }

    // Explicit transaction around cached updates.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement without result rows (":NAME" parameters from `params`, names in any case);
    // returns rows affected. "COMMIT"/"ROLLBACK" end the transaction.
    int Execute(const Sql& sql, const QVariantMap& params = {});

    // Sees the text of every statement the program runs here, as sent (after the dialect rewrites), and
    // "BEGIN"/"COMMIT"/"ROLLBACK" of the explicit transaction calls; not the layer's own savepoints.
    void SetStatementObserver(std::function<void(const QString& sql)> observer);
    // The same, with the values bound to the statement's $n in order, in the server's text form as libpq
    // got them (nullopt is NULL); the transaction calls come with none. Set beside the one above.
    using BoundValues = std::vector<std::optional<QByteArray>>;
    void SetBoundStatementObserver(std::function<void(const QString& sql, const BoundValues& values)> observer);

    // Told when a statement has waited 300 ms for the server (true) and again when its answer is in
    // (false), on the thread of the wait; one hook for every database (the window's busy cursor).
    static void SetSlowWaitHook(std::function<void(bool waiting)> hook);
    static const std::function<void(bool waiting)>& SlowWaitHook();

    // The statement runner, for the data layer's own units (opaque elsewhere).
    struct Impl;
    Impl& Internals() const { return *d_; }

private:
    pg_conn* conn_ = nullptr;
    bool owned_ = false;
    QString databaseName_ = QStringLiteral("His_DB");
    std::unique_ptr<Impl> d_;
};

// While one of these lives, statements on `db` run without a savepoint each, and a failing statement
// rolls back the WHOLE transaction at once (nothing of it is written, the connection is out of any
// transaction) and raises. For long write loops whose error path rolls back everything anyway:
// PostgreSQL caches 64 subtransactions per session, and past that every other session's snapshots get
// slower. Scopes nest; outside them a failed statement undoes only itself. A text the connection has
// not run before still gets a savepoint, so that a retry with typed parameters can undo only it.
class WholeTransaction
{
public:
    explicit WholeTransaction(Database* db);
    ~WholeTransaction();
    WholeTransaction(const WholeTransaction&) = delete;
    WholeTransaction& operator=(const WholeTransaction&) = delete;

private:
    Database* db_;
    std::weak_ptr<const char> alive_;
};

// A write block. Its scope begins the work (the server transaction itself begins with the first statement
// that may write); Commit() keeps it, and leaving the scope uncommitted (an exception, an early return)
// rolls it back, silently when the connection is lost. So no error path leaves rows locked or half-written
// work for the next window's "COMMIT". Inside another Transaction on the same database it is nested: its
// Commit() keeps its work for the outer one to commit, leaving it uncommitted undoes only its own work.
// Whole: no savepoint per statement for long write loops (see WholeTransaction); a failing statement then
// rolls back everything at once. Nested in another scope, Whole is ignored: the outer scope's work stays
// safe from the inner loop's failure.
class Transaction
{
public:
    enum class Kind { PerStatement, Whole };
    explicit Transaction(Database* db = nullptr, Kind kind = Kind::PerStatement); // nullptr: DefaultDatabase()
    explicit Transaction(Kind kind)
        : Transaction(nullptr, kind)
    { }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Ends the work with the statement as it is sent ("COMMIT", or "Commit" where that text is the contract);
    // nested, it only keeps the work for the outer scope. Throws when the server refuses the commit.
    void Commit(const Sql& text = u"COMMIT"_sql);
    // Undoes the work now ("ROLLBACK", "RollBack"); never throws for a lost connection.
    void Rollback(const Sql& text = u"ROLLBACK"_sql);
    bool Ended() const { return ended_; }
    bool Nested() const { return depth_ > 1; }
    Database* GetDatabase() const;

private:
    void Undo(const Sql& text) noexcept(false);
    Database* db_;
    std::weak_ptr<const char> alive_;
    std::unique_ptr<WholeTransaction> whole_;
    int depth_ = 0; // 1 outermost
    quint64 epoch_ = 0; // the server transaction this scope began in (nested: its savepoint's)
    bool savepoint_ = false;
    bool ended_ = false;
};

// The database a query binds to when none is named: the data module's DBHis.
Database* DefaultDatabase();
void SetDefaultDatabase(Database* db);
// A live database by its name ("His_DB", the granule device's "QCF_DB"), case-insensitive; nullptr when none.
// The default database wins over another of the same name.
Database* DatabaseByName(const QString& name);

enum class FieldKind { Text, Number, Date, Blob, Unknown };

class Query;

// A column of the current record of a data set.
class Field
{
public:
    QString FieldName() const;
    FieldKind Kind() const;
    bool IsNull() const;
    QString AsString() const; // NULL reads as ""
    double AsFloat() const; // NULL or not a number reads as 0
    int AsInteger() const;
    qint64 AsLargeInt() const;
    QByteArray AsBytes() const;
    QVariant Value() const; // null QVariant for NULL
    QString DisplayText() const;
    QDateTime AsDateTime() const; // invalid for NULL or text that is no date
    void SetAsString(const QString& value); // only in Edit/Insert state
    void SetAsFloat(double value);
    void SetAsInteger(qint64 value);
    void SetValue(const QVariant& value);
    void Clear();

private:
    friend class Query;
    Field(Query* owner, int index)
        : owner_(owner)
        , index_(index)
    { }
    Query* owner_;
    int index_;
};

enum class ParamDirection { Input, Output, InputOutput, Result };

// A named parameter; an empty text is bound as NULL.
class Param
{
public:
    explicit Param(const QString& name = {}, ParamDirection direction = ParamDirection::Input)
        : name_(name)
        , direction_(direction)
    { }
    const QString& Name() const { return name_; }
    ParamDirection Direction() const { return direction_; }
    void SetDirection(ParamDirection d) { direction_ = d; }
    // As declared by a stored procedure; Unknown for a query's parameters (the server infers them).
    FieldKind DataType() const { return type_; }
    void SetDataType(FieldKind t) { type_ = t; }
    void SetAsString(const QString& v) { value_ = v; }
    void SetAsInteger(qint64 v) { value_ = v; }
    void SetAsFloat(double v) { value_ = v; }
    void SetValue(const QVariant& v) { value_ = v; }
    void Clear() { value_ = QVariant(); }
    bool IsNull() const
    {
        return value_.isNull() || (value_.typeId() == QMetaType::QString && value_.toString().isEmpty());
    }
    QString AsString() const { return value_.toString(); }
    double AsFloat() const { return value_.toDouble(); }
    qint64 AsInteger() const { return value_.toLongLong(); }
    const QVariant& Value() const { return value_; }

private:
    QString name_;
    ParamDirection direction_;
    FieldKind type_ = FieldKind::Unknown;
    QVariant value_;
};

// Modify, insert and delete SQL applied to cached updates; ":OLD_NAME" reads the value as loaded.
// An insert, update or delete that changes no row or more than one is undone and raises "Update failed"
// (`where ID=:OLD_ID and COL=:OLD_COL` so finds a row another workstation changed); the data set keeps
// its changes.
struct UpdateSQL
{
    Sql ModifySQL;
    Sql InsertSQL;
    Sql DeleteSQL;
};

// A data set over SQL text. Rows are held client-side after Open; edits go through Post
// (direct SQL when an update object is set and updates are not cached) or ApplyUpdates.
// Used after its database was freed, it raises DbError (ConnectionLost).
class Query : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64;
    enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

    explicit Query(const Sql& sql = {}, Database* db = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void SetDatabase(Database* db);
    Database* GetDatabase() const;
    // Binds by name instead, resolved when the query runs (an explicit database wins).
    void SetDatabaseName(const QString& name);
    QString DatabaseName() const;

    // SQL text as lines; changing it closes the query and re-reads the parameter names.
    QStringList SQL() const;
    void SetSQL(const Sql& text);
    void AddSQL(const Sql& line);
    void ClearSQL();
    // Replaces the last line of the text (lines split at line breaks); adds it to an empty text.
    void SetLastSQLLine(const Sql& line);
    QString SQLText() const;

    Param& ParamByName(const QString& name); // case-insensitive; throws DbError for an unknown name
    int ParamCount() const;
    Param& Params(int index);

    void Open();
    void Close();
    void ExecSQL();
    bool Active() const;
    int RowsAffected() const;

    int FieldCount() const;
    Field& Fields(int index);
    Field& FieldByName(const QString& name); // case-insensitive; throws DbError when missing
    Field* FindField(const QString& name);

    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecNo() const; // 1-based, 0 when empty
    void SetRecNo(int recNo);
    int RecordCount() const; // rows passing the filter

    State GetState() const;
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    void SetUpdateObject(const UpdateSQL* updateSql);
    void SetCachedUpdates(bool on);
    bool CachedUpdates() const;
    bool UpdatesPending() const;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();

    // Filter text: FIELD='v' or FIELD=n joined by and/or; plus an optional callback on the record.
    void SetFilter(const QString& text);
    QString Filter() const;
    void SetFiltered(bool on);
    bool Filtered() const;
    void SetFilterCallback(std::function<bool(Query&)> accept);

    // Fields separated by ';'.
    bool Locate(
        const QString& fields, const QVariantList& values, bool caseInsensitive = false, bool partialKey = false);

    Bookmark GetBookmark() const;
    void GotoBookmark(Bookmark bookmark);
    bool BookmarkValid(Bookmark bookmark) const;
    // Ordered multi-selection of a grid over this data set.
    QList<Bookmark>& SelectedRows();

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // The value of a field of the current record as loaded (before edits), for ":OLD_" parameters.
    QVariant OldValue(int fieldIndex) const;
    UpdateStatus RecordUpdateStatus() const; // of the current record under cached updates

    // Reading a record by its 0-based index among the records passing the filter, without moving
    // the cursor (grids).
    QVariant ValueAt(int record, int fieldIndex) const;
    QString DisplayTextAt(int record, int fieldIndex) const;
    QString AsStringAt(int record, int fieldIndex) const;
    bool IsNullAt(int record, int fieldIndex) const;
    int FieldIndex(const QString& name) const; // case-insensitive; -1 when missing

    // Runs before every Open; throwing from it stops the open.
    void SetBeforeOpen(std::function<void(Query&)> check);

    struct Impl; // opaque outside the data layer

Q_SIGNALS:
    void DataChanged(); // rows replaced, inserted, deleted, or the filter changed
    void RecordChanged(int row); // values of one record changed
    void CurrentChanged(); // the cursor moved
    void StateChanged();

private:
    friend class Field;
    std::unique_ptr<Impl> d_;
};

// A stored procedure ("SP_…") or database function ("SF_…") called by name with parameters by name.
// Used after its database was freed, it raises DbError (ConnectionLost).
class StoredProc
{
public:
    explicit StoredProc(const QString& name = {}, Database* db = nullptr);
    ~StoredProc();
    void SetDatabase(Database* db);
    void SetStoredProcName(const QString& name);
    QString StoredProcName() const;

    // Parameters as the procedure declares them (read from the server on first use), in order.
    void Prepare();
    int ParamCount() const;
    Param& Params(int index);
    Param& ParamByName(const QString& name); // case-insensitive
    void ClearParams(); // clears values, keeps the list

    // Runs it; when the parameter "Pcommit" is "Y" (or SetCommitsItself(true)), sends "COMMIT" after a call
    // that answered no failure: it raised nothing and, when it has the output flag "PZXCGBZ", did not answer
    // "0".
    // Signatures are read from the catalogue once per database.
    void ExecProc();
    void SetCommitsItself(bool on);
    // For a call that holds nothing a rollback could undo (a number drawn from a sequence): outside a
    // transaction it runs on its own instead of beginning one that would stay open until the next end.
    void SetRunsOnItsOwn(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
