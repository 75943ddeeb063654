#include "DbInternal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <atomic>
#include <cmath>
#include <poll.h>

DbError::DbError(Kind kind, const QString& message, const QString& sqlState, const QString& detail)
    : std::runtime_error(message.toStdString())
    , kind_(kind)
    , message_(message)
    , sqlState_(sqlState)
    , detail_(detail)
{ }

namespace {

Database* defaultDatabase = nullptr;
QList<Database*> liveDatabases;

constexpr Oid kTextOid = 25;
constexpr const char* kSavepoint = "SAVEPOINT yf_stmt";
constexpr const char* kRelease = "RELEASE SAVEPOINT yf_stmt";
constexpr const char* kUndoStatement = "ROLLBACK TO SAVEPOINT yf_stmt; RELEASE SAVEPOINT yf_stmt";
// The module's lock wait, set on its own session when bound (never for the database, which other programs
// share): a session that would wait forever (0) or longer gets 15 s.
constexpr const char* kSiteLockTimeout = "select set_config('lock_timeout', '15s', false) where "
                                         "current_setting('lock_timeout')::interval not between '1 ms' and '15 s'";

// Errors the runner answers by running the statement again, differently: it did nothing.
bool Retryable(const QString& sqlState)
{
    static const QStringList states {QStringLiteral("26000"), QStringLiteral("0A000"), QStringLiteral("42P05"),
        QStringLiteral("42P18"), QStringLiteral("42P08"), QStringLiteral("42725")};
    return states.contains(sqlState);
}

// An insert, update or delete changed exactly one row; other statements pass.
bool ChangedOneRow(const PGresult* r)
{
    const QByteArray status(PQcmdStatus(const_cast<PGresult*>(r)));
    const bool dml = status.startsWith("INSERT ") || status.startsWith("UPDATE ") || status.startsWith("DELETE ")
        || status.startsWith("MERGE ");
    return !dml || qstrcmp(PQcmdTuples(const_cast<PGresult*>(r)), "1") == 0;
}

QString ErrorText(const PGresult* r)
{
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primary ? QString::fromUtf8(primary) : r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
}

// Fixed notation, 15 significant digits, no trailing zeros: 0.00001 and not "1e-05", as the server
// and a varchar2 column should read it.
QByteArray FixedNumber(double d)
{
    if (!std::isfinite(d)) {
        return QByteArray::number(d);
    }
    if (d == 0) {
        return "0";
    }
    const QByteArray e = QByteArray::number(std::fabs(d), 'e', 14); // "d.ddddddddddddddde[+-]xx", C locale
    const qsizetype at = e.indexOf('e');
    QByteArray digits = e.left(at);
    digits.remove(1, 1);
    const int exponent = e.mid(at + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0')) {
        digits.chop(1);
    }
    QByteArray out;
    if (exponent < 0) {
        out = "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        out = digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        out = digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return d < 0 ? '-' + out : out;
}

dbi::Result Wrap(PGresult* r)
{
    return dbi::Result(r, PQclear);
}

bool Succeeded(const PGresult* r)
{
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
}

void QuietNotices(void*, const char*) { }

} // namespace

namespace dbi {

// Pointers into the values for libpq; the values must outlive the call.
struct Bound
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit Bound(const dbi::Values& v)
    {
        values.reserve(v.size());
        lengths.reserve(v.size());
        for (const dbi::Value& x : v) {
            values.push_back(x ? x->constData() : nullptr);
            lengths.push_back(x ? int(x->size()) : 0);
        }
        formats.assign(v.size(), 0);
    }
};

bool IsNonFiniteNumber(const QString& text)
{
    static const QRegularExpression word(
        QStringLiteral(R"(^\s*[+-]?(nan|inf|infinity)\s*$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (word.match(text).hasMatch()) {
        return true;
    }
    // A number beyond a double's range reads as an infinity.
    return number.match(text).hasMatch() && !std::isfinite(text.trimmed().toDouble());
}

void RefuseNumber()
{
    throw DbError(DbError::Kind::Statement, QStringLiteral("输入的数据非有效数字！"), QStringLiteral("22P02"));
}

Value ToServerText(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        return std::nullopt;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            return std::nullopt;
        }
        return s.toUtf8();
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return b.isEmpty() ? Value() : Value(QByteArray("\\x") + b.toHex());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(v.toDouble())) {
            RefuseNumber();
        }
        return FixedNumber(v.toDouble());
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "1" : "0");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            return std::nullopt;
        }
        return s.toUtf8();
    }
    }
}

QString LostMessage()
{
    return QStringLiteral("与数据库的连接已断开");
}

void ThrowLost(const QString& detail, const QString& sqlState)
{
    throw DbError(DbError::Kind::ConnectionLost, LostMessage(), sqlState, detail);
}

FieldKind KindOfBuiltinType(Oid oid)
{
    switch (oid) {
    case 20:
    case 21:
    case 23:
    case 26:
    case 700:
    case 701:
    case 1700:
        return FieldKind::Number;
    case 1082:
    case 1083:
    case 1114:
    case 1184:
        return FieldKind::Date;
    case 17:
        return FieldKind::Blob;
    case 16:
    case 18:
    case 19:
    case 25:
    case 1042:
    case 1043:
        return FieldKind::Text;
    default:
        return FieldKind::Unknown;
    }
}

} // namespace dbi

// statement runner

namespace {

using ParsedCache = QHash<QString, std::shared_ptr<const sqltext::ParsedSql>>;

ParsedCache& ParsedTexts()
{
    thread_local ParsedCache texts;
    return texts;
}

} // namespace

std::shared_ptr<const sqltext::ParsedSql> dbi::FindParsed(const QString& sql)
{
    return ParsedTexts().value(sql);
}

std::shared_ptr<const sqltext::ParsedSql> dbi::ParseShared(const QString& sql)
{
    ParsedCache& texts = ParsedTexts();
    auto it = texts.constFind(sql);
    if (it != texts.constEnd()) {
        return it.value();
    }
    if (texts.size() >= 512) {
        texts.clear();
    }
    auto p = std::make_shared<const sqltext::ParsedSql>(sqltext::Parse(sql));
    texts.insert(sql, p);
    return p;
}

std::shared_ptr<const sqltext::ParsedSql> Database::Impl::Parse(const QString& sql)
{
    return dbi::ParseShared(sql);
}

namespace {

std::function<void(bool)>& SlowWaitHookRef()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Waits for the answer to what was sent; past 300 ms the slow-wait hook hears of it until the scope ends.
class SlowWait
{
public:
    explicit SlowWait(PGconn* conn)
    {
        const auto& hook = SlowWaitHookRef();
        if (!hook || !conn || PQconsumeInput(conn) == 0 || !PQisBusy(conn))
            return;
        pollfd fd {PQsocket(conn), POLLIN, 0};
        if (fd.fd < 0 || poll(&fd, 1, 300) != 0)
            return;
        told_ = true;
        hook(true);
    }
    ~SlowWait()
    {
        if (told_ && SlowWaitHookRef())
            SlowWaitHookRef()(false);
    }
    SlowWait(const SlowWait&) = delete;
    SlowWait& operator=(const SlowWait&) = delete;

private:
    bool told_ = false;
};

// PQexecParams / PQexecPrepared with the wait above; the last result, as they answer.
PGresult* ExecWaiting(PGconn* conn, const char* name, const char* text, int n, const Oid* types,
    const char* const* values, const int* lengths, const int* formats)
{
    if (!SlowWaitHookRef()) {
        return name ? PQexecPrepared(conn, name, n, values, lengths, formats, 0)
                    : PQexecParams(conn, text, n, types, values, lengths, formats, 0);
    }
    const int sent = name ? PQsendQueryPrepared(conn, name, n, values, lengths, formats, 0)
                          : PQsendQueryParams(conn, text, n, types, values, lengths, formats, 0);
    if (sent != 1)
        return nullptr;
    SlowWait wait(conn);
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(conn)) {
        PQclear(last);
        last = r;
    }
    return last;
}

} // namespace

void Database::SetSlowWaitHook(std::function<void(bool waiting)> hook)
{
    SlowWaitHookRef() = std::move(hook);
}

const std::function<void(bool waiting)>& Database::SlowWaitHook()
{
    return SlowWaitHookRef();
}

void Database::Impl::CheckThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread, "Database",
        "the data layer runs on the thread that made the Database (the GUI thread)");
}

void Database::Impl::CheckConnection() const
{
    CheckThread();
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        ThrowConnection();
    }
    // A pipeline left half read by an earlier failure is drained before anything else is sent.
    for (int i = 0; i < 64 && PQpipelineStatus(conn) != PQ_PIPELINE_OFF && PQexitPipelineMode(conn) != 1; ++i) {
        PGresult* r = PQgetResult(conn);
        if (r) {
            PQclear(r);
        } else if (PQstatus(conn) != CONNECTION_OK) {
            ThrowConnection();
        }
    }
}

void Database::Impl::ThrowConnection() const
{
    QString detail = conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
    if (detail.isEmpty()) {
        detail = QStringLiteral("no connection to the database");
    }
    dbi::ThrowLost(detail);
}

bool Database::Impl::Lost(const PGresult* r) const
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QLatin1StringView s(state ? state : "");
    return conn == nullptr || PQstatus(conn) != CONNECTION_OK || s.startsWith(QLatin1StringView("08"))
        || s == QLatin1StringView("57P01") || s == QLatin1StringView("57P02") || s == QLatin1StringView("57P03");
}

void Database::Impl::ThrowFrom(const PGresult* r) const
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* detail = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    QString message = ErrorText(r);
    if (message.isEmpty() && conn) {
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    const QString sqlState = QString::fromLatin1(state ? state : "");
    if (Lost(r)) {
        if (message.isEmpty()) {
            ThrowConnection();
        }
        dbi::ThrowLost(message, sqlState.isEmpty() ? QStringLiteral("08006") : sqlState);
    }
    // A lock another workstation holds past lock_timeout, or two workstations waiting on each other (the
    // server gave up one of them): said in the module's words.
    if (sqlState == QLatin1StringView("55P03") || sqlState == QLatin1StringView("40P01")) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("记录正被另一个工作站使用，请稍后再试"), sqlState,
            detail ? message + u'\n' + QString::fromUtf8(detail) : message);
    }
    // A key another workstation (or another program on the same tables) has written meanwhile.
    if (sqlState == QLatin1StringView("23505")) {
        throw DbError(DbError::Kind::Statement, QStringLiteral("该记录已存在,请刷新后再试!"), sqlState,
            detail ? message + u'\n' + QString::fromUtf8(detail) : message);
    }
    throw DbError(DbError::Kind::Statement, message, sqlState, QString::fromUtf8(detail ? detail : ""));
}

void Database::Impl::EndTransaction(bool commit)
{
    CheckThread();
    // The server rolled back the transaction of a lost connection itself: a rollback has nothing
    // left to do, and an error path that sends one must not fail a second time.
    if (!commit && (conn == nullptr || PQstatus(conn) != CONNECTION_OK)) {
        return;
    }
    try {
        CheckConnection();
    } catch (const DbError&) {
        if (commit) {
            throw;
        }
        return;
    }
    const PGTransactionStatusType ts = PQtransactionStatus(conn);
    if (ts == PQTRANS_IDLE) {
        return;
    }
    const dbi::Result r = Wrap(PQexec(conn, commit ? "COMMIT" : "ROLLBACK"));
    ++epoch;
    if (!Succeeded(r.get())) {
        if (!commit && Lost(r.get())) {
            return;
        }
        ThrowFrom(r.get());
    }
    // The server answers a commit of a failed transaction with a rollback: that is no success.
    if (commit && qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0) {
        throw DbError(DbError::Kind::Statement,
            QStringLiteral("the transaction was rolled back: a statement in it had failed"), QStringLiteral("40000"));
    }
}

dbi::Result Database::Impl::Run(
    const sqltext::ParsedSql& sql, const dbi::Values& values, Mode mode, const std::vector<Oid>& declared, bool oneRow)
{
    if (observer || boundObserver) {
        Observe(QString::fromUtf8(sql.text), values);
    }
    switch (sql.kind) {
    case sqltext::StatementKind::Commit:
        EndTransaction(true);
        return nullptr;
    case sqltext::StatementKind::Rollback:
        EndTransaction(false);
        return nullptr;
    case sqltext::StatementKind::Empty:
        throw DbError(DbError::Kind::Statement, QStringLiteral("empty SQL statement"), QStringLiteral("42601"));
    default:
        break;
    }
    CheckConnection();
    if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        ++epoch;
    }
    std::vector<Oid> types(values.size(), 0);
    // Types the server asked for when this text ran before: no failing first try again.
    const auto known = proven.constFind(sql.text);
    if (known != proven.constEnd() && known->size() == types.size()) {
        types = *known;
    }
    for (size_t i = 0; i < declared.size() && i < types.size(); ++i) {
        types[i] = declared[i];
    }
    dbi::TraceStatement(sql.text, values, types);
    std::optional<DbError> ambiguous; // thrown when reading everything as text does not help either
    bool allText = false;
    bool mayPrepare = true;
    for (;;) {
        const bool inTransaction = PQtransactionStatus(conn) != PQTRANS_IDLE;
        try {
            return RunOnce(sql, values, types, mode, mayPrepare, oneRow);
        } catch (const DbError& e) {
            if (e.ErrorKind() != DbError::Kind::Statement) {
                throw;
            }
            // The failure took the whole transaction with it: running the statement again would
            // begin a new one without the work before it.
            if (inTransaction && PQtransactionStatus(conn) == PQTRANS_IDLE) {
                throw;
            }
            // A prepared statement that is gone (DEALLOCATE/DISCARD on the shared connection) or whose
            // result changed shape: run it unnamed.
            if (mayPrepare && prepared.contains(sql.text)
                && (e.SqlState() == QLatin1StringView("26000") || e.SqlState() == QLatin1StringView("0A000"))) {
                ForgetPrepared(sql.text, e.SqlState() != QLatin1StringView("26000"));
                mayPrepare = false;
                continue;
            }
            // A name taken by someone else on the shared connection: run it unnamed.
            if (mayPrepare && e.SqlState() == QLatin1StringView("42P05")) {
                mayPrepare = false;
                continue;
            }
            // An untyped parameter the server cannot place ("select :A from dual", ":A is null") or
            // places two ways is read as text.
            if (e.SqlState() == QLatin1StringView("42P18") || e.SqlState() == QLatin1StringView("42P08")) {
                static const QRegularExpression number(QStringLiteral("\\$(\\d+)"));
                const auto m = number.match(e.Message());
                const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
                if (n >= 1 && n <= int(types.size()) && types[n - 1] == 0) {
                    types[n - 1] = kTextOid;
                    continue;
                }
            }
            // An ambiguous function of untyped parameters (nvl(:A, ' ')): all of them as text, once.
            if (e.SqlState() == QLatin1StringView("42725") && !allText && !values.empty()) {
                allText = true;
                ambiguous = e;
                for (Oid& t : types) {
                    if (t == 0) {
                        t = kTextOid;
                    }
                }
                continue;
            }
            if (ambiguous) {
                throw *ambiguous;
            }
            throw;
        }
    }
}

void Database::Impl::ForgetPrepared(const QByteArray& text, bool exists)
{
    const QByteArray name = prepared.take(text);
    seen.remove(text);
    if (!name.isEmpty() && exists) {
        unused.append(name);
    }
}

// Outside a transaction only: a failing DEALLOCATE inside one would abort the caller's work.
void Database::Impl::DeallocateUnused()
{
    if (unused.isEmpty() || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) {
        return;
    }
    for (const QByteArray& name : std::as_const(unused)) {
        const QByteArray sql = QByteArray("DEALLOCATE ") + name;
        PQclear(PQexec(conn, sql.constData()));
    }
    unused.clear();
}

dbi::Result Database::Impl::RunOnce(const sqltext::ParsedSql& sql, const dbi::Values& values,
    const std::vector<Oid>& types, Mode mode, bool mayPrepare, bool oneRow)
{
    DeallocateUnused();
    const PGTransactionStatusType ts = PQtransactionStatus(conn);
    const bool alone = ts == PQTRANS_IDLE && mode == Mode::Auto && sql.kind == sqltext::StatementKind::Read;
    if (!alone && ts != PQTRANS_IDLE && ts != PQTRANS_INTRANS && ts != PQTRANS_INERROR) {
        ThrowConnection();
    }
    Sending stmt {sql.text, values, types, {}, false};
    if (mayPrepare) {
        stmt.name = prepared.value(sql.text);
        if (stmt.name.isEmpty() && ++seen[sql.text] >= 2) {
            if (prepared.size() >= 64) {
                const auto texts = prepared.keys();
                for (const QByteArray& t : texts) {
                    ForgetPrepared(t, true);
                }
            }
            if (seen.size() > 4096) {
                seen.clear();
            }
            // Unique in the process: the host may wrap the same connection in a Database of its own.
            static std::atomic<int> serial {0};
            stmt.name = "yf_p" + QByteArray::number(++serial);
            stmt.prepareNow = true;
        }
    }
    if (alone) {
        // A plain select outside a transaction runs on its own and leaves none open.
        return Pipeline(Frame::Alone, stmt, false);
    }
    if (ts == PQTRANS_IDLE) {
        // The first statement after a commit or rollback begins the transaction; when it fails,
        // nothing else is in the transaction, so the whole of it goes.
        return Pipeline(Frame::Begin, stmt, oneRow);
    }
    if (wholeTransaction > 0) {
        return Pipeline(proven.contains(sql.text) ? Frame::Whole : Frame::WholeFirstRun, stmt, oneRow);
    }
    return Pipeline(Frame::Savepoint, stmt, oneRow);
}

// Rolls the whole transaction back and raises: the transaction could not be kept consistent.
void Database::Impl::AbandonTransaction(const QString& message, const PGresult* cause, const QString& detail)
{
    if (Lost(cause)) {
        ThrowFrom(cause);
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    const char* state = cause ? PQresultErrorField(cause, PG_DIAG_SQLSTATE) : nullptr;
    throw DbError(DbError::Kind::Statement, message, QString::fromLatin1(state ? state : ""), detail);
}

// Undoes the statement of a savepoint frame; when that fails too, the transaction cannot go on as it
// was, and the caller is told so now rather than by the next statement.
void Database::Impl::UndoStatement(const PGresult* failed)
{
    const dbi::Result undo = Wrap(PQexec(conn, kUndoStatement));
    if (Succeeded(undo.get())) {
        return;
    }
    QString detail = ErrorText(undo.get());
    if (failed) {
        detail = ErrorText(failed) + u'\n' + detail;
    }
    AbandonTransaction(
        QStringLiteral("The failed statement could not be undone; the whole transaction was rolled back"), undo.get(),
        detail);
}

// Sends before; the statement; after in one round trip (libpq pipeline mode) and reads their results.
void Database::Impl::SendPipeline(
    const char* before, Sending& stmt, const dbi::Bound& b, const char* after, dbi::Result* results, int queries)
{
    if (PQenterPipelineMode(conn) != 1) {
        ThrowConnection();
    }
    const int n = int(stmt.values.size());
    bool sent = true;
    if (before) {
        sent = PQsendQueryParams(conn, before, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    }
    if (stmt.prepareNow) {
        sent = sent && PQsendPrepare(conn, stmt.name.constData(), stmt.text.constData(), n, stmt.types.data()) == 1;
    }
    if (stmt.name.isEmpty()) {
        sent = sent
            && PQsendQueryParams(conn, stmt.text.constData(), n, stmt.types.data(), b.values.data(), b.lengths.data(),
                   b.formats.data(), 0)
                == 1;
    } else {
        sent = sent
            && PQsendQueryPrepared(
                   conn, stmt.name.constData(), n, b.values.data(), b.lengths.data(), b.formats.data(), 0)
                == 1;
    }
    if (after) {
        sent = sent && PQsendQueryParams(conn, after, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn) == 1;
    if (!sent) {
        ThrowConnection();
    }
    SlowWait wait(conn);
    for (int q = 0; q < queries; ++q) {
        PGresult* r = PQgetResult(conn);
        if (!r) {
            ThrowConnection();
        }
        results[q] = Wrap(r);
        while ((r = PQgetResult(conn)) != nullptr) {
            PQclear(r);
        }
    }
    const dbi::Result sync = Wrap(PQgetResult(conn));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
        if (PQstatus(conn) != CONNECTION_OK) {
            for (int q = 0; q < queries; ++q) {
                if (results[q] && PQresultStatus(results[q].get()) == PGRES_FATAL_ERROR) {
                    ThrowFrom(results[q].get());
                }
            }
        }
        ThrowConnection();
    }
    PQexitPipelineMode(conn);
}

// Sends the statement with its frame in one round trip. When a part fails, undoes what the frame says
// and throws the first failure.
dbi::Result Database::Impl::Pipeline(Frame frame, Sending& stmt, bool oneRow)
{
    const bool savepoint = frame == Frame::Savepoint || frame == Frame::WholeFirstRun;
    const char* before = frame == Frame::Begin ? "BEGIN" : savepoint ? kSavepoint : nullptr;
    // Checking one row changed keeps the savepoint until the count is known.
    const char* after = (frame == Frame::Savepoint && !oneRow) || frame == Frame::WholeFirstRun ? kRelease : nullptr;
    const dbi::Bound b(stmt.values);
    const int n = int(stmt.values.size());
    const int statement = (before ? 1 : 0) + (stmt.prepareNow ? 1 : 0);
    const int queries = statement + 1 + (after ? 1 : 0);
    dbi::Result results[4];
    if (queries == 1) {
        // A bare statement needs no pipeline: sent as a plain call, it costs what raw libpq costs.
        results[0] = Wrap(ExecWaiting(conn, stmt.name.isEmpty() ? nullptr : stmt.name.constData(),
            stmt.text.constData(), n, stmt.types.data(), b.values.data(), b.lengths.data(), b.formats.data()));
        if (!results[0]) {
            ThrowConnection();
        }
    } else {
        SendPipeline(before, stmt, b, after, results, queries);
    }

    if (stmt.prepareNow && PQresultStatus(results[statement - 1].get()) == PGRES_COMMAND_OK) {
        prepared.insert(stmt.text, stmt.name);
    }
    const PGresult* failed = nullptr;
    for (int q = 0; q < queries && !failed; ++q) {
        if (PQresultStatus(results[q].get()) == PGRES_FATAL_ERROR) {
            failed = results[q].get();
        }
    }
    if (failed) {
        if (Lost(failed)) {
            ThrowFrom(failed);
        }
        const char* state = PQresultErrorField(failed, PG_DIAG_SQLSTATE);
        const bool retryable = Retryable(QString::fromLatin1(state ? state : ""));
        if (frame == Frame::Alone) {
            // Nothing was begun: the failed read left no transaction behind.
        } else if (frame == Frame::Begin || frame == Frame::Whole || (frame == Frame::WholeFirstRun && !retryable)) {
            PQclear(PQexec(conn, "ROLLBACK"));
        } else if (PQresultStatus(results[0].get()) == PGRES_COMMAND_OK) {
            UndoStatement(failed);
        }
        // Without its savepoint the statement never ran: nothing to undo.
        ThrowFrom(failed);
    }
    const auto known = proven.find(stmt.text);
    if (known == proven.end()) {
        if (proven.size() > 4096) {
            proven.clear();
        }
        proven.insert(stmt.text, stmt.types);
    } else if (*known != stmt.types) {
        *known = stmt.types;
    }
    const dbi::Result& result = results[statement];
    if (oneRow && !ChangedOneRow(result.get())) {
        const QString detail = QStringLiteral("%1 rows changed where one was expected")
                                   .arg(QString::fromLatin1(PQcmdTuples(result.get())));
        if (frame == Frame::Savepoint) {
            UndoStatement(nullptr);
        } else {
            PQclear(PQexec(conn, "ROLLBACK"));
        }
        throw DbError(DbError::Kind::Statement, QStringLiteral("Update failed"), QString(), detail);
    }
    if (frame == Frame::Savepoint && !after) {
        const dbi::Result release = Wrap(PQexec(conn, kRelease));
        if (!Succeeded(release.get())) {
            AbandonTransaction(ErrorText(release.get()), release.get(), QString());
        }
    }
    return result;
}

std::vector<FieldKind> Database::Impl::KindsOf(const PGresult* r)
{
    const int n = PQnfields(r);
    std::vector<FieldKind> out(n, FieldKind::Text);
    QStringList unknown;
    for (int i = 0; i < n; ++i) {
        const Oid oid = PQftype(r, i);
        FieldKind k = dbi::KindOfBuiltinType(oid);
        if (k == FieldKind::Unknown) {
            auto it = kinds.constFind(oid);
            if (it != kinds.constEnd()) {
                k = it.value();
            } else {
                unknown.append(QString::number(oid));
            }
        }
        out[i] = k;
    }
    if (!unknown.isEmpty() && PQstatus(conn) == CONNECTION_OK) {
        // Types of extensions and domains (varchar2, oracle.date ...) by their category.
        const QByteArray list = ("{" + unknown.join(u',') + "}").toLatin1();
        const char* values[1] = {list.constData()};
        const dbi::Result t
            = Wrap(PQexecParams(conn, "select oid::int8, typcategory from pg_type where oid = any($1::oid[])", 1,
                nullptr, values, nullptr, nullptr, 0));
        if (t && PQresultStatus(t.get()) == PGRES_TUPLES_OK) {
            for (int row = 0; row < PQntuples(t.get()); ++row) {
                const Oid oid = Oid(QByteArray(PQgetvalue(t.get(), row, 0)).toULongLong());
                const char cat = PQgetvalue(t.get(), row, 1)[0];
                kinds.insert(oid, cat == 'N' ? FieldKind::Number : cat == 'D' ? FieldKind::Date : FieldKind::Text);
            }
        }
        for (int i = 0; i < n; ++i) {
            if (out[i] == FieldKind::Unknown) {
                out[i] = kinds.value(PQftype(r, i), FieldKind::Text);
                kinds.insert(PQftype(r, i), out[i]);
            }
        }
    }
    for (FieldKind& k : out) {
        if (k == FieldKind::Unknown) {
            k = FieldKind::Text;
        }
    }
    return out;
}

// Database

Database::Database(pg_conn* borrowed)
    : conn_(borrowed)
    , d_(std::make_unique<Impl>(borrowed))
{
    liveDatabases.append(this);
    // Every text crosses the wire as UTF-8.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQclientEncoding(conn_) != pg_char_to_encoding("UTF8")) {
        PQsetClientEncoding(conn_, "UTF8");
    }
    // No statement waits for a row lock forever, also on a server whose database lacks the setting.
    if (conn_ && PQstatus(conn_) == CONNECTION_OK
        && (PQtransactionStatus(conn_) == PQTRANS_IDLE || PQtransactionStatus(conn_) == PQTRANS_INTRANS)) {
        PQclear(PQexec(conn_, kSiteLockTimeout));
    }
}

std::unique_ptr<Database> Database::Open(const QString& conninfo)
{
    pg_conn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
        const QString message = c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("out of memory");
        PQfinish(c);
        dbi::ThrowLost(message, QStringLiteral("08001"));
    }
    PQsetClientEncoding(c, "UTF8");
    PQsetNoticeProcessor(c, QuietNotices, nullptr);
    std::unique_ptr<Database> db(new Database(c));
    db->owned_ = true;
    return db;
}

Database::~Database()
{
    liveDatabases.removeAll(this);
    if (defaultDatabase == this) {
        defaultDatabase = nullptr;
    }
    if (owned_ && conn_) {
        PQfinish(conn_);
    }
}

WholeTransaction::WholeTransaction(Database* db)
    : db_(db)
    , alive_(db ? std::weak_ptr<const char>(db->Internals().alive) : std::weak_ptr<const char>())
{
    if (db_) {
        db_->Internals().CheckThread();
        ++db_->Internals().wholeTransaction;
    }
}

WholeTransaction::~WholeTransaction()
{
    if (db_ && !alive_.expired()) {
        --db_->Internals().wholeTransaction;
    }
}

Transaction::Transaction(Database* db, Kind kind)
    : db_(db ? db : DefaultDatabase())
{
    if (!db_) {
        throw DbError(DbError::Kind::ConnectionLost, QStringLiteral("与数据库的连接已断开"), QStringLiteral("08003"),
            QStringLiteral("no database for the transaction"));
    }
    Database::Impl& d = db_->Internals();
    d.CheckThread();
    alive_ = d.alive;
    depth_ = ++d.transactionDepth;
    if (depth_ > 1 && db_->Connected() && db_->InTransaction()) {
        // Nested in work already begun: a savepoint marks where this scope's own work starts.
        const QByteArray sql = "SAVEPOINT yf_tx" + QByteArray::number(depth_);
        const dbi::Result r = Wrap(PQexec(db_->Handle(), sql.constData()));
        if (!Succeeded(r.get())) {
            --d.transactionDepth;
            d.ThrowFrom(r.get());
        }
        savepoint_ = true;
    }
    epoch_ = d.epoch;
    // Nested, a failing statement must not take the outer scope's work with it: only the outermost scope
    // may run without a savepoint per statement.
    if (kind == Kind::Whole && depth_ == 1) {
        whole_ = std::make_unique<WholeTransaction>(db_);
    }
}

Transaction::~Transaction()
{
    if (alive_.expired()) {
        return;
    }
    whole_.reset();
    if (!ended_) {
        try {
            Undo(u"ROLLBACK"_sql);
        } catch (...) {
            // A rollback that fails leaves nothing to keep: the server ends the session's transaction when
            // the connection goes, and the next statement reports the connection's state itself.
        }
    }
    --db_->Internals().transactionDepth;
}

Database* Transaction::GetDatabase() const
{
    return alive_.expired() ? nullptr : db_;
}

void Transaction::Commit(const Sql& text)
{
    if (alive_.expired()) {
        dbi::ThrowLost(QStringLiteral("the database was closed"), QStringLiteral("08003"));
    }
    if (ended_) {
        return;
    }
    Database::Impl& d = db_->Internals();
    if (depth_ > 1) {
        // Kept for the outer scope: only the savepoint goes, while the transaction that holds it is open.
        if (savepoint_ && d.epoch == epoch_ && db_->InTransaction()) {
            const QByteArray sql = "RELEASE SAVEPOINT yf_tx" + QByteArray::number(depth_);
            const dbi::Result r = Wrap(PQexec(db_->Handle(), sql.constData()));
            if (!Succeeded(r.get())) {
                d.ThrowFrom(r.get());
            }
        }
        ended_ = true;
        return;
    }
    const auto parsed = d.Parse(text.Text());
    Q_ASSERT(parsed->kind == sqltext::StatementKind::Commit);
    db_->Execute(text);
    ended_ = true;
}

void Transaction::Rollback(const Sql& text)
{
    if (alive_.expired() || ended_) {
        return;
    }
    Undo(text);
}

void Transaction::Undo(const Sql& text)
{
    ended_ = true;
    whole_.reset();
    Database::Impl& d = db_->Internals();
    if (!db_->Connected() || !db_->InTransaction()) {
        return;
    }
    if (depth_ > 1 && savepoint_ && d.epoch == epoch_) {
        const QByteArray sql = "ROLLBACK TO SAVEPOINT yf_tx" + QByteArray::number(depth_) + "; RELEASE SAVEPOINT yf_tx"
            + QByteArray::number(depth_);
        const dbi::Result r = Wrap(PQexec(db_->Handle(), sql.constData()));
        if (Succeeded(r.get()) || d.Lost(r.get())) {
            return;
        }
        // The savepoint could not be used: nothing of the transaction can be trusted, so all of it goes.
        d.EndTransaction(false);
        d.ThrowFrom(r.get());
    }
    // Outermost, or nested in a transaction that began inside this scope: all of it is this scope's work.
    const auto parsed = d.Parse(text.Text());
    Q_ASSERT(parsed->kind == sqltext::StatementKind::Rollback);
    db_->Execute(text);
}

void Database::SetStatementObserver(std::function<void(const QString& sql)> observer)
{
    d_->observer = std::move(observer);
}

void Database::SetBoundStatementObserver(std::function<void(const QString& sql, const BoundValues& values)> observer)
{
    d_->boundObserver = std::move(observer);
}

void Database::StartTransaction()
{
    d_->Observe(QStringLiteral("BEGIN"));
    d_->CheckConnection();
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        return;
    }
    const dbi::Result r = Wrap(PQexec(conn_, "BEGIN"));
    if (!Succeeded(r.get())) {
        d_->ThrowFrom(r.get());
    }
}

void Database::Commit()
{
    d_->Observe(QStringLiteral("COMMIT"));
    d_->EndTransaction(true);
}

void Database::Rollback()
{
    d_->Observe(QStringLiteral("ROLLBACK"));
    d_->EndTransaction(false);
}

bool Database::InTransaction() const
{
    const PGTransactionStatusType ts = PQtransactionStatus(conn_);
    return ts == PQTRANS_INTRANS || ts == PQTRANS_INERROR || ts == PQTRANS_ACTIVE;
}

bool Database::Connected() const
{
    return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

int Database::BackendPid() const
{
    return conn_ ? PQbackendPID(conn_) : 0;
}

int Database::Execute(const Sql& sql, const QVariantMap& params)
{
    const auto parsed = d_->Parse(sql.Text());
    dbi::Values values;
    values.reserve(parsed->paramNames.size());
    for (const QString& name : parsed->paramNames) {
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
                if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                    it = p;
                    break;
                }
            }
        }
        if (it == params.constEnd()) {
            throw DbError(DbError::Kind::Statement, QStringLiteral("No value for parameter '%1'").arg(name));
        }
        values.push_back(dbi::ToServerText(it.value()));
    }
    const dbi::Result r = d_->Run(*parsed, values);
    return r ? QByteArray(PQcmdTuples(r.get())).toInt() : 0;
}

Database* DefaultDatabase()
{
    return defaultDatabase;
}

void SetDefaultDatabase(Database* db)
{
    defaultDatabase = db;
}

Database* DatabaseByName(const QString& name)
{
    if (defaultDatabase && defaultDatabase->DatabaseName().compare(name, Qt::CaseInsensitive) == 0) {
        return defaultDatabase;
    }
    for (Database* db : liveDatabases) {
        if (db->DatabaseName().compare(name, Qt::CaseInsensitive) == 0) {
            return db;
        }
    }
    return nullptr;
}
