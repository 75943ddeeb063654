#include "ReportDatabase.h"

#include "DbInternal.h"
#include "SessionRole.h"

#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace {

struct Cached
{
    std::weak_ptr<const char> module; // the module's database it belongs to
    pg_conn* moduleConn = nullptr;
    std::unique_ptr<Database> report;
    int runs = 0; // ReportRun scopes alive: only the outermost begins and ends the transaction
};

Cached& Cache()
{
    static Cached cached;
    return cached;
}

// A conninfo value in single quotes, so that no value can add a keyword of its own.
QString Quoted(const QString& value)
{
    QString out = value;
    out.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s);
    return u'\'' + out + u'\'';
}

// Where the module's connection goes, as the report role. Its password and client certificate are the
// module's own and are not passed on.
QString ReportConnInfo(pg_conn* module)
{
    static const char* const kept[] = {"host", "hostaddr", "port", "dbname", "sslmode", "sslrootcert", "sslcrl",
        "connect_timeout", "passfile", "target_session_attrs"};
    QStringList parts;
    PQconninfoOption* options = PQconninfo(module);
    for (const PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        for (const char* k : kept) {
            if (qstrcmp(o->keyword, k) == 0)
                parts << QString::fromUtf8(o->keyword) + u'=' + Quoted(QString::fromUtf8(o->val));
        }
    }
    PQconninfoFree(options);
    parts << u"user="_s + Quoted(ReportRoleName()) << u"application_name='yf-report'"_s;
    return parts.join(u' ');
}

Database* ReportDatabaseOf(Database* module)
{
    Cached& c = Cache();
    const auto alive = c.module.lock();
    if (!c.report || !alive || alive != module->Internals().alive || c.moduleConn != module->Handle()
        || !c.report->Connected()) {
        c.report.reset();
        auto db = Database::Open(ReportConnInfo(module->Handle()));
        // A superuser may read any file or secret in a read-only transaction too.
        if (SessionIsSuperuser(db->Handle()))
            throw DbError(DbError::Kind::Statement,
                u"报表连接的数据库用户"_s + SessionUser(db->Handle()) + u"是超级用户，不能执行报表的SQL语句！"_s);
        db->SetDatabaseName(u"Report_DB"_s);
        // Session settings of this connection alone; the role itself is read-only by default too.
        db->Execute(u"select set_config('statement_timeout', :MS, false), "
                    "set_config('default_transaction_read_only', 'on', false)"_sql,
            {{u"MS"_s, QString::number(kReportStatementTimeoutMs)}});
        c.report = std::move(db);
        c.module = module->Internals().alive;
        c.moduleConn = module->Handle();
    }
    return c.report.get();
}

} // namespace

QString ReportRoleName()
{
    const QString role = qEnvironmentVariable("YF_REPORT_ROLE").trimmed();
    return role.isEmpty() ? u"yf_report"_s : role;
}

ReportRun::ReportRun(Database* module)
    : db_(nullptr)
{
    Database* m = module ? module : DefaultDatabase();
    if (!m || !m->Connected())
        dbi::ThrowLost(u"no database"_s, u"08003"_s);
    Cached& c = Cache();
    if (c.runs > 0 && c.report && c.module.lock() == m->Internals().alive && c.report->InTransaction()) {
        db_ = c.report.get();
        ++c.runs;
        return;
    }
    Database* db = ReportDatabaseOf(m);
    if (db->InTransaction())
        db->Rollback();
    db->StartTransaction();
    // A statement of an earlier run may have changed the session's default: the run stops rather than write.
    Query check(u"select current_setting('transaction_read_only')"_sql, db);
    check.Open();
    if (check.Fields(0).AsString() != u"on"_s) {
        db->Rollback();
        throw DbError(DbError::Kind::Statement, u"报表连接不是只读的，不能执行报表的SQL语句！"_s);
    }
    db_ = db;
    c.runs = 1;
}

ReportRun::~ReportRun()
{
    Cached& c = Cache();
    if (!db_ || --c.runs > 0)
        return;
    try {
        if (c.report.get() == db_ && db_->InTransaction())
            db_->Rollback();
    } catch (...) { }
}
