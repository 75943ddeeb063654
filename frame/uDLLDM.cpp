#include "uDLLDM.h"

#include "WinColor.h"
#include "uLogFile.h"
#include "uPubFunction.h"
#include "ufrmMessage.h"

#include <QColor>
#include <optional>

TDLLDM* DLLDM = nullptr;
QString HisDatabaseName;
QueryModel::RoleHook GridContentStyleHandler;
std::function<bool()> TreeViewEditingHandler;

namespace {

bool lastReadFailed = false;
std::optional<DbError> lastReadError;
bool connectionLostShown = false;

void ReadFailed(const DbError* e)
{
    lastReadFailed = true;
    if (e)
        lastReadError = *e;
}

void ReadStarts()
{
    lastReadFailed = false;
    lastReadError.reset();
}

// The server's message up to its first zero character.
QString MessageOf(const DbError& e)
{
    const qsizetype zero = e.Message().indexOf(QChar(0));
    return zero < 0 ? e.Message() : e.Message().left(zero);
}

// Close it, bind it to DBHis by name (resolved when it runs), make the statement its one line, set the values.
void Bind(Query* query, const Sql& sql, const QVariantMap& params = {})
{
    query->Close();
    query->SetDatabase(nullptr);
    query->SetDatabaseName(DLLDM && DLLDM->DBHis ? HisDatabaseName : QString());
    query->SetSQL(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        query->ParamByName(it.key()).SetValue(it.value());
    }
}

QString FirstValue(Query* q, bool asBlob)
{
    if (q->IsEmpty() || q->FieldCount() == 0) {
        return {};
    }
    if (asBlob) {
        try {
            return QString::fromUtf8(q->Fields(0).AsBytes());
        } catch (...) {
            return {};
        }
    }
    return q->Fields(0).AsString();
}

// Executes on a new query with named parameters; the server's error comes back as it is.
void Run(const Sql& sql, const QVariantMap& params)
{
    Query q;
    Bind(&q, sql, params);
    q.ExecSQL();
}

// The box of a failed statement; the caller's step ends without a further message.
[[noreturn]] void StatementFailed(const DbError& e)
{
    ShowError(QStringLiteral("执行语句错误！错误信息") + MessageOf(e));
    throw SilentAbort();
}

// Executes on a new query with named parameters; no commit. A failure ends the caller's step: the work
// open on the connection is rolled back first, so no row stays locked while the box waits, then the box
// shows and the caller is aborted.
void ExecWithParams(const Sql& sql, const QVariantMap& params)
{
    try {
        Run(sql, params);
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        if (Database* db = HisDatabase())
            db->Rollback();
        StatementFailed(e);
    }
}

void Reopen(Query* query, const Sql& sql, const QVariantMap& params)
{
    try {
        query->Close();
        query->SetSQL(sql);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            query->ParamByName(it.key()).SetValue(it.value());
        }
        query->Open();
    } catch (const std::exception& e) {
        WriteLog(
            QStringLiteral("ReopenQuery: ") + QString::fromUtf8(e.what()) + QStringLiteral(" [") + sql.Text() + u']');
    }
}

} // namespace

// TDLLDM

TDLLDM::TDLLDM(pg_conn* hostConnection, QObject* parent)
    : QObject(parent)
    , ownDatabase_(std::make_unique<Database>(hostConnection))
{
    DBHis = ownDatabase_.get();
    BoundBackendPid = DBHis->BackendPid();
    DataModuleCreate();
}

TDLLDM::TDLLDM(Database* database, QObject* parent)
    : QObject(parent)
{
    DBHis = database;
    BoundBackendPid = DBHis ? DBHis->BackendPid() : 0;
    DataModuleCreate();
}

TDLLDM::~TDLLDM()
{
    DataModuleDestroy();
    if (DLLDM == this) {
        DLLDM = nullptr;
        GridContentStyleHandler = nullptr;
        TreeViewEditingHandler = nullptr;
    }
    if (ownDatabase_ && DefaultDatabase() == ownDatabase_.get()) {
        SetDefaultDatabase(nullptr);
    }
    // The queries are children of this object and go before the database they run on.
    const auto children = findChildren<Query*>(Qt::FindDirectChildrenOnly);
    for (Query* q : children) {
        delete q;
    }
}

void TDLLDM::DataModuleCreate()
{
    DLLDM = this;
    if (DBHis) {
        DBHis->SetDatabaseName(QStringLiteral("His_DB"));
        SetDefaultDatabase(DBHis);
    }
    const std::pair<Query**, const char*> queries[] = {{&qryGeneral, "qryGeneral"}, {&qryCmd, "qryCmd"},
        {&QryTemp, "QryTemp"}, {&QryCmd2, "QryCmd2"}, {&qryGeneral2, "qryGeneral2"}, {&qryGeneral3, "qryGeneral3"}};
    for (const auto& [slot, name] : queries) {
        *slot = new Query({}, nullptr, this);
        (*slot)->setObjectName(QLatin1StringView(name));
    }
    SetDataModuleDatabase(this, DBHis);
    GridContentStyleHandler = [](int row, int, int role) -> QVariant {
        if (role != Qt::BackgroundRole || !DLLDM) {
            return {};
        }
        return QColor(ColorFromWin(DLLDM->cxGridDBTableViewStylesGetContentStyle(row).Color));
    };
    TreeViewEditingHandler = [] { return false; };
    HisDatabaseName = DBHis ? DBHis->DatabaseName() : QStringLiteral("His_DB");
}

const TcxStyle& TDLLDM::cxGridDBTableViewStylesGetContentStyle(int recordIndex) const
{
    return recordIndex % 2 != 0 ? cxSingle : cxDouble;
}

// routines

Database* HisDatabase()
{
    if (DLLDM && DLLDM->DBHis) {
        return DLLDM->DBHis;
    }
    return DefaultDatabase();
}

bool IsConnectionLost(const DbError& e)
{
    return e.ErrorKind() == DbError::Kind::ConnectionLost;
}

void ShowConnectionLost(const DbError& e)
{
    if (connectionLostShown)
        return;
    connectionLostShown = true;
    const QString text = QStringLiteral("与数据库的连接已断开");
    // The data layer names the loss itself and keeps the server's words as the detail.
    QStringList detail;
    for (const QString& part : {e.Message(), e.Detail()}) {
        if (!part.isEmpty() && part != text)
            detail << part;
    }
    ShowErrorDetail(text, detail.join(QStringLiteral("\r\n")));
}

void ResetConnectionLostShown()
{
    connectionLostShown = false;
}

std::unique_ptr<Query> OpenNewQuery(const Sql& sql, const QVariantMap& params)
{
    auto q = std::make_unique<Query>();
    OpenQuerySQL(q.get(), sql, params);
    return q;
}

bool OpenQuerySQL(Query* query, const Sql& sql, const QVariantMap& params)
{
    try {
        Bind(query, sql, params);
        query->Open();
    } catch (const DbError& e) {
        if (IsConnectionLost(e))
            throw;
        ShowError(QStringLiteral("查询语句错误！错误信息") + MessageOf(e));
        throw SilentAbort();
    }
    return true;
}

bool ExecSQLText(const Sql& sql, bool commit, const QVariantMap& params)
{
    if (!commit) {
        ExecWithParams(sql, params);
        return true;
    }
    // The statement and its "Commit" are one write block: a failure undoes it before the box shows, so
    // no row stays locked behind the box.
    std::optional<DbError> failed;
    {
        Transaction block(HisDatabase());
        try {
            Run(sql, params);
            block.Commit(u"Commit"_sql);
        } catch (const DbError& e) {
            if (IsConnectionLost(e))
                throw;
            failed = e;
        }
    }
    if (failed)
        StatementFailed(*failed);
    return true;
}

void ExecSQLTextSafe(const Sql& sql, bool commit, const QVariantMap& params)
{
    std::optional<DbError> failed;
    {
        // With "Commit" the statement is a write block of its own; without, it joins the work already
        // open, and its failure undoes all of that.
        std::optional<Transaction> block;
        if (commit)
            block.emplace(HisDatabase());
        try {
            Run(sql, params);
            if (block)
                block->Commit(u"Commit"_sql);
            return;
        } catch (const DbError& e) {
            // A lost connection comes out as the error itself: the server ended the transaction with it.
            if (IsConnectionLost(e))
                throw;
            failed = e;
        } catch (...) { }
        if (!block)
            block.emplace(HisDatabase());
        block->Rollback(u"RollBack"_sql);
    }
    // "Commit" follows the "RollBack" as it always has; inside a caller's transaction it keeps nothing of
    // the caller's, whose scope ends with the abort below.
    Transaction after(HisDatabase());
    after.Commit(u"Commit"_sql);
    if (failed)
        StatementFailed(*failed);
    throw SilentAbort();
}

void ExecStatement(const Sql& sql, const QVariantMap& params)
{
    ExecSQLText(sql, false, params);
}

void ExecSQLNoCommit(const Sql& sql, const QVariantMap& params)
{
    ExecSQLText(sql, false, params);
}

void ExecSQLWithParam(const Sql& sql, const QString& paramName, const QString& value)
{
    ExecWithParams(sql, {{paramName, value}});
}

void ExecSQLWith2Params(
    const Sql& sql, const QString& name1, const QString& value1, const QString& name2, const QString& value2)
{
    ExecWithParams(sql, {{name1, value1}, {name2, value2}});
}

bool ExecSQLOnNewQuery(const Sql& sql, const QVariantMap& params)
{
    Query q;
    q.SetDatabaseName(HisDatabaseName.isEmpty() ? QStringLiteral("His_DB") : HisDatabaseName);
    if (!q.GetDatabase()) {
        q.SetDatabase(HisDatabase());
    }
    q.SetSQL(sql);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        q.ParamByName(it.key()).SetValue(it.value());
    }
    q.ExecSQL();
    return true;
}

QString QueryFirstValue(const Sql& sql, bool asBlob)
{
    return QueryFirstValue(sql, {}, asBlob);
}

QString QueryFirstValue(const Sql& sql, const QVariantMap& params, bool asBlob)
{
    ReadStarts();
    Query* q = DLLDM ? DLLDM->qryGeneral : nullptr;
    if (!q) {
        ReadFailed(nullptr);
        return QStringLiteral("-1");
    }
    try {
        Bind(q, sql, params);
        q->Open();
        return FirstValue(q, asBlob);
    } catch (const DbError& e) {
        ReadFailed(&e);
        return QStringLiteral("-1");
    } catch (...) {
        ReadFailed(nullptr);
        return QStringLiteral("-1");
    }
}

QString QueryFirstValueByParams(const Sql& sql, const QVariantMap& params, bool asBlob)
{
    ReadStarts();
    Query* q = DLLDM ? DLLDM->qryGeneral : nullptr;
    if (!q) {
        ReadFailed(nullptr);
        return {};
    }
    QString result;
    try {
        Bind(q, sql, params);
        q->Open();
        result = FirstValue(q, asBlob);
    } catch (const DbError& e) {
        ReadFailed(&e);
        result.clear();
    } catch (...) {
        ReadFailed(nullptr);
        result.clear();
    }
    q->Close();
    return result;
}

QString QueryFirstValueByParam(const Sql& sql, const QString& paramName, const QString& paramValue, bool asBlob)
{
    return QueryFirstValueByParams(sql, {{paramName, paramValue}}, asBlob);
}

QString QueryFirstValueBy2Params(const Sql& sql, const QString& name1, const QString& value1, const QString& name2,
    const QString& value2, bool asBlob)
{
    return QueryFirstValueByParams(sql, {{name1, value1}, {name2, value2}}, asBlob);
}

QString QueryFirstValueBy3Params(const Sql& sql, const QString& name1, const QString& value1, const QString& name2,
    const QString& value2, const QString& name3, const QString& value3)
{
    return QueryFirstValueByParams(sql, {{name1, value1}, {name2, value2}, {name3, value3}}, false);
}

bool QueryFirstValueFailed()
{
    return lastReadFailed;
}

const DbError* QueryFirstValueError()
{
    return lastReadError ? &*lastReadError : nullptr;
}

void ReopenQuery(Query* query, const Sql& sql, const QVariantMap& params)
{
    Reopen(query, sql, params);
}

void ReopenQueryByParam(Query* query, const Sql& sql, const QString& paramName, const QString& value)
{
    Reopen(query, sql, {{paramName, value}});
}

void ReopenQueryBy2Params(Query* query, const Sql& sql, const QString& name1, const QString& value1,
    const QString& name2, const QString& value2)
{
    Reopen(query, sql, {{name1, value1}, {name2, value2}});
}

void RefreshQuery(Query* query)
{
    if (!query->SQLText().trimmed().isEmpty()) {
        query->Close();
        query->Open();
    }
}
