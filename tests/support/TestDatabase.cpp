#include "TestDatabase.h"

#include "Database.h"
#include "SessionRole.h"
#include "SessionSignIn.h"
#include "SqlText.h"
#include "StockFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct ConnCloser
{
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;

QString RoleFrom(const char* variable, const QString& fallback)
{
    const QString role = qEnvironmentVariable(variable).trimmed();
    return role.isEmpty() ? fallback : role;
}

// Role names go into a conninfo quoted, so a blank or a quote in one cannot add a keyword.
QString Quoted(const QString& value)
{
    QString out = value;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

// As the administrator (PGUSER) unless a role is named.
Conn ConnectTo(const QString& dbname, const QString& role = {})
{
    const QByteArray info
        = (u"dbname="_s + Quoted(dbname) + (role.isEmpty() ? QString() : u" user="_s + Quoted(role))).toUtf8();
    Conn c(PQconnectdb(info.constData()));
    if (PQstatus(c.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to the test server (run the tests through scripts/test): "
            + std::string(PQerrorMessage(c.get())));
    }
    return c;
}

// Without values the text may hold several statements; with them it is one statement, the values bound.
QString Run(PGconn* c, const Sql& sql, const QVariantMap& params = {})
{
    PGresult* r = nullptr;
    if (params.isEmpty()) {
        r = PQexec(c, sql.Text().toUtf8().constData());
    } else {
        const sqltext::ParsedSql parsed = sqltext::Parse(sql.Text());
        std::vector<QByteArray> values;
        std::vector<const char*> pointers;
        for (const QString& name : parsed.paramNames) {
            QVariant v;
            for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    v = it.value();
            }
            values.push_back(v.toString().toUtf8());
        }
        for (const QByteArray& v : values)
            pointers.push_back(v.constData());
        r = PQexecParams(
            c, parsed.text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    }
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string msg = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("test SQL failed: " + msg + "\n" + sql.Text().toStdString());
    }
    QString value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0)) {
        value = QString::fromUtf8(PQgetvalue(r, 0, 0));
    }
    PQclear(r);
    return value;
}

// A connection per statement cost more than most statements (a server process started each time): the
// owner's connections are kept for the next statement. One is lent to one caller at a time, so threads and
// a statement waiting on a lock still get a connection of their own.
std::mutex poolMutex;
std::map<QString, std::vector<PGconn*>> idleByDatabase; // the owner's idle connections, by copy

void CloseIdle(const QString& dbname)
{
    std::vector<PGconn*> idle;
    {
        std::lock_guard lock(poolMutex);
        auto node = idleByDatabase.extract(dbname);
        if (!node.empty())
            idle = std::move(node.mapped());
    }
    for (PGconn* c : idle)
        PQfinish(c);
}

QString RunAsOwner(const QString& dbname, const Sql& sql, const QVariantMap& params)
{
    Conn c;
    {
        std::lock_guard lock(poolMutex);
        std::vector<PGconn*>& idle = idleByDatabase[dbname];
        if (!idle.empty()) {
            c.reset(idle.back());
            idle.pop_back();
        }
    }
    // Back to the pool only as a fresh session would be: no open transaction, no setting, lock or
    // temporary table left from this text.
    const auto giveBack = [&dbname](Conn& used) {
        if (PQstatus(used.get()) != CONNECTION_OK || PQtransactionStatus(used.get()) != PQTRANS_IDLE)
            return;
        PGresult* r = PQexec(used.get(), "discard all");
        const bool clean = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!clean)
            return;
        std::lock_guard lock(poolMutex);
        idleByDatabase[dbname].push_back(used.release());
    };
    const bool pooled = bool(c);
    if (!c)
        c = ConnectTo(dbname, TestDatabase::OwnerRole());
    try {
        QString value = Run(c.get(), sql, params);
        giveBack(c);
        return value;
    } catch (...) {
        // A kept connection a test ended from the server side: the text never ran, so run it on a new one.
        if (pooled && PQstatus(c.get()) == CONNECTION_BAD)
            return RunAsOwner(dbname, sql, params);
        giveBack(c);
        throw;
    }
}

QString Zone()
{
    return QString::fromUtf8(qgetenv("YF_TIMEZONE"));
}

} // namespace

TestDatabase::TestDatabase()
{
    static int counter = 0;
    const QByteArray tmpl = qgetenv("YF_TEMPLATE_DB");
    if (tmpl.isEmpty()) {
        throw std::runtime_error("YF_TEMPLATE_DB is not set: run the tests through scripts/test");
    }
    name_ = QStringLiteral("yf_t_%1_%2").arg(getpid()).arg(++counter);
    Conn admin = ConnectTo(QStringLiteral("postgres"));
    // Names the test run made itself.
    const Sql copy = Sql::PlainName(name_);
    const Sql from = Sql::PlainName(QString::fromUtf8(tmpl));
    // A copy a crashed run of an earlier process of this number left; its absence is no news for the log.
    Run(admin.get(), "set client_min_messages = warning"_sql);
    Run(admin.get(), "drop database if exists "_sql + copy);
    // A file copy of the small template is quicker than logging every page of it.
    Run(admin.get(),
        "create database "_sql + copy + " owner "_sql + Sql::PlainName(OwnerRole()) + " template "_sql + from
            + " strategy file_copy"_sql);
    // Settings of a database are not copied with it; only the administrator may name its preloaded libraries.
    Conn settings = ConnectTo(name_);
    Run(settings.get(), "select yf_configure_database(:ZONE)"_sql,
        {{QStringLiteral("ZONE"), Zone().isEmpty() ? QStringLiteral("UTC") : Zone()}});
    // Routines a suite makes later stand in for a site's own (test doubles the module calls): the module's to
    // run, as a routine of the list would be. A routine the load made stays as the list says.
    Exec("alter default privileges for role "_sql + Sql::PlainName(OwnerRole()) + " grant execute on routines to "_sql
        + Sql::PlainName(ModuleRole()));
    stockBaseline_ = StockLedgerBaseline(*this);
}

TestDatabase::~TestDatabase()
{
    // The end of every database suite: whatever its tests did, the stock still adds up.
    try {
        const QStringList breaches = StockInvariantBreaches(*this);
        if (!breaches.isEmpty()) {
            ADD_FAILURE() << "the stock of database " << name_.toStdString()
                          << " no longer adds up (drug rows against their batch rows and their ledger):\n"
                          << breaches.join(u'\n').toStdString();
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the stock of database " << name_.toStdString() << " could not be checked: " << e.what();
    }
    CloseIdle(name_);
    try {
        Conn admin = ConnectTo(QStringLiteral("postgres"));
        Run(admin.get(), "drop database if exists "_sql + Sql::PlainName(name_) + " with (force)"_sql);
    } catch (...) { }
}

QString TestDatabase::ModuleRole()
{
    return RoleFrom("YF_MODULE_ROLE", QStringLiteral("yf_module"));
}

QString TestDatabase::OwnerRole()
{
    return RoleFrom("YF_OWNER_ROLE", QStringLiteral("yf_owner"));
}

QString TestDatabase::ReportRole()
{
    return RoleFrom("YF_REPORT_ROLE", QStringLiteral("yf_report"));
}

QString TestDatabase::ConnInfo() const
{
    return u"dbname="_s + Quoted(name_) + u" user="_s + Quoted(ModuleRole());
}

std::unique_ptr<Database> TestDatabase::Connect(SignIn signIn) const
{
    // As the host connects a workstation: its session starts without a statement time limit of the role's.
    std::unique_ptr<Database> db = Database::Open(ConnInfo() + u" options='-c statement_timeout=0'"_s);
    // A superuser would pass where the module's role is refused, and hide the refusal from every suite.
    if (SessionIsSuperuser(db->Handle()))
        throw std::runtime_error("the module's role " + ModuleRole().toStdString()
            + " is a superuser: the tests work as an ordinary role (YF_MODULE_ROLE)");
    if (signIn == SignIn::Everyone)
        SignInEveryone(*this, *db);
    return db;
}

std::unique_ptr<Database> TestDatabase::ConnectAsOwner() const
{
    return Database::Open(u"dbname="_s + Quoted(name_) + u" user="_s + Quoted(OwnerRole()));
}

void TestDatabase::Exec(const Sql& sql, const QVariantMap& params) const
{
    RunAsOwner(name_, sql, params);
}

QString TestDatabase::Scalar(const Sql& sql, const QVariantMap& params) const
{
    return RunAsOwner(name_, sql, params);
}

void TestDatabase::ExecAsAdministrator(const Sql& sql) const
{
    Conn admin = ConnectTo(name_);
    Run(admin.get(), sql);
}

void TestDatabase::LetModuleWriteForFixtures() const
{
    const QStringList kept
        = Scalar(u"select array_to_string(yf_kept_tables() || yf_sign_in_tables(), ',')"_sql).split(u',');
    for (const QString& table : kept)
        Exec(u"grant insert, update, delete on "_sql + Sql::PlainName(table) + u" to "_sql
            + Sql::PlainName(ModuleRole()));
    Exec(u"grant execute on procedure SP_YF_KCBD00, SP_YK_KCBD00 to "_sql + Sql::PlainName(ModuleRole()));
    // The right to change a table's triggers is what lets a routine past the guards the map names: the
    // fixtures insert documents already booked, patients and departments.
    const QStringList documents = Scalar(u"select string_agg(distinct tab, ',') from yf_table_map() where guards <> ''"
                                         " and to_regclass('public.' || tab) is not null"_sql)
                                      .split(u',');
    for (const QString& table : documents)
        Exec(u"grant trigger on "_sql + Sql::PlainName(table) + u" to "_sql + Sql::PlainName(ModuleRole()));
}

namespace {

QString TestRole()
{
    const QString role = qEnvironmentVariable("YF_TEST_ROLE").trimmed();
    if (role.isEmpty())
        throw std::runtime_error("YF_TEST_ROLE is not set: run the tests through scripts/test");
    return role;
}

} // namespace

void TestDatabase::PinClock(const QDateTime& at) const
{
    Conn c = ConnectTo(name_, TestRole());
    Run(c.get(), "select yf_pin_clock(:AT)"_sql,
        {{QStringLiteral("AT"), at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
}

void TestDatabase::UnpinClock() const
{
    Conn c = ConnectTo(name_, TestRole());
    Run(c.get(), "select yf_unpin_clock()"_sql);
}
