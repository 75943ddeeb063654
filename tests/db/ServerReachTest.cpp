// What the shared roles reach on the server beyond the schema. Every workstation holds the password of the module's
// role and of the report role, and the workstations share one role: none may end, cancel or watch another's
// session, hold the turn a routine takes, or store large objects; and the settings a role gives itself, which
// would make every workstation's sign-in fail, are named at the sign-in instead.

#include "Database.h"
#include "Refusal.h"
#include "ReportDatabase.h"
#include "SessionSignIn.h"
#include "TestDatabase.h"
#include "uOperatorLogin.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace server_reach {

TestDatabase* reachDb = nullptr;

class ServerReach : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { reachDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete reachDb;
        reachDb = nullptr;
    }

    // Runs the statement on the connection, committed: "" when it ran, else the server's words (the detail too,
    // where the data layer words a refusal itself).
    static QString Tried(Database& db, const Sql& sql, const QVariantMap& params = {})
    {
        try {
            Transaction tx(&db);
            Query q(sql, &db);
            for (auto it = params.begin(); it != params.end(); ++it) {
                if (sql.Text().contains(u':' + it.key()))
                    q.ParamByName(it.key()).SetValue(it.value());
            }
            q.ExecSQL();
            tx.Commit();
            return {};
        } catch (const DbError& e) {
            return e.Message() + u' ' + e.Detail();
        }
    }

    static std::unique_ptr<Database> Report()
    {
        return Database::Open(u"dbname="_s + reachDb->Name() + u" user="_s + TestDatabase::ReportRole());
    }

    // A workstation connecting now and signing in the pharmacist YF01 for pharmacy 401: his staff number, or the
    // words the sign-in refused with.
    static QString SignIn()
    {
        const std::unique_ptr<Database> workstation = reachDb->Connect(TestDatabase::SignIn::Nobody);
        try {
            Query q(Sql(), workstation.get());
            return QString::number(
                LoginOperator(&q, u"2"_s, u"YF01"_s, {}, DemoPassword(u"YF01"_s), LoginRoad::Typed, 401));
        } catch (const DbError& e) {
            return CodedRefusal(e);
        }
    }
};

// Neither role signals another backend or reads what another session runs, waits for or holds; the other
// workstation works on.
TEST_F(ServerReach, AWorkstationNeitherEndsNorWatchesAnother)
{
    const std::unique_ptr<Database> other = reachDb->Connect();
    {
        Query sent(u"select 'yf-reach-4711' M from dual"_sql, other.get());
        sent.Open();
    }
    const QVariantMap pid {{u"PID"_s, other->BackendPid()}};
    const struct
    {
        Sql sql;
        const char* named; // what the refusal names
    } cases[] = {
        {u"select pg_terminate_backend(:PID) from dual"_sql, "pg_terminate_backend"},
        {u"select pg_cancel_backend(:PID) from dual"_sql, "pg_cancel_backend"},
        {u"select query from pg_stat_activity where pid = :PID"_sql, "pg_stat_activity"},
        {u"select query from pg_stat_get_activity(:PID)"_sql, "pg_stat_get_activity"},
        {u"select pg_stat_get_backend_activity(b) from pg_stat_get_backend_idset() b"_sql, "pg_stat_get_backend_"},
        {u"select count(*) from pg_locks"_sql, "pg_locks"},
        {u"select pg_blocking_pids(:PID) from dual"_sql, "pg_blocking_pids"},
        {u"select count(*) from pg_stat_progress_vacuum"_sql, "pg_stat_progress_vacuum"},
    };
    const std::unique_ptr<Database> module = reachDb->Connect();
    const std::unique_ptr<Database> report = Report();
    for (Database* db : {module.get(), report.get()}) {
        for (const auto& c : cases) {
            const QString refusal = Tried(*db, c.sql, pid);
            EXPECT_TRUE(refusal.contains(u"permission denied"_s) && refusal.contains(QString::fromLatin1(c.named)))
                << c.sql.Text().toStdString() << ": " << refusal.toStdString();
            EXPECT_FALSE(refusal.contains(u"yf-reach-4711"_s));
        }
    }
    EXPECT_EQ(reachDb->Scalar(u"select count(*) from pg_stat_get_activity(:PID)"_sql, pid), u"1"_s);
    EXPECT_EQ(Tried(*other, u"select count(*) from YF_MZCF00"_sql), QString());
}

// The server's advisory locks are no role's: a workstation holding a routine's key would make another
// pharmacy's run wait until its lock wait gives up. The routines take their turns on the owner's rows, which no
// workstation can lock, and still one at a time.
TEST_F(ServerReach, NoWorkstationHoldsARoutinesTurn)
{
    const std::unique_ptr<Database> module = reachDb->Connect();
    for (const Sql sql : {u"select pg_advisory_lock(hashtext('YF_CFDL00'), 401) from dual"_sql,
             u"select pg_advisory_xact_lock(hashtext('SP_YF_BQFY00_CKQR'), 401) from dual"_sql,
             u"select pg_try_advisory_lock(hashtext('YF_CFDL00'), 401) from dual"_sql,
             u"select pg_advisory_lock_shared(hashtext('YF_CFDL00'), 401) from dual"_sql,
             u"select pg_try_advisory_xact_lock(cast(4711 as bigint)) from dual"_sql,
             u"select count(*) from (select 1 from yf_routine_turn for update) t"_sql}) {
        const QString refusal = Tried(*module, sql);
        EXPECT_TRUE(refusal.contains(u"permission denied"_s))
            << sql.Text().toStdString() << ": " << refusal.toStdString();
    }
    EXPECT_EQ(reachDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ','), '') from pg_proc p"
                              " where p.proname like '%advisory%' and (has_function_privilege(:M, p.oid, 'execute')"
                              " or has_function_privilege(:R, p.oid, 'execute'))"_sql,
                  {{u"M"_s, TestDatabase::ModuleRole()}, {u"R"_s, TestDatabase::ReportRole()}}),
        QString());

    // Two workstations queue prescriptions of one pharmacy: the second waits for the first's turn.
    const std::unique_ptr<Database> first = reachDb->Connect();
    const std::unique_ptr<Database> second = reachDb->Connect();
    second->Execute(u"select set_config('lock_timeout', '300ms', false) from dual"_sql);
    const Sql queue = u"call SP_PY_SCPHDL(:NO, 0, 0, 0, null, null)"_sql;
    {
        Transaction holding(first.get());
        first->Execute(queue, {{u"NO"_s, u"0000005301"_s}});
        try {
            Transaction tx(second.get());
            second->Execute(queue, {{u"NO"_s, u"0000005302"_s}});
            ADD_FAILURE() << "queued while the other workstation had the pharmacy's turn";
        } catch (const DbError& e) {
            EXPECT_EQ(e.SqlState(), u"55P03"_s) << e.Message().toStdString();
            EXPECT_TRUE(e.Detail().contains(u"lock timeout"_s)) << e.Detail().toStdString();
        }
        holding.Commit();
    }
    {
        Transaction tx(second.get());
        second->Execute(queue, {{u"NO"_s, u"0000005302"_s}});
        tx.Commit();
    }
    EXPECT_EQ(reachDb->Scalar(u"select (select FYDLXH from YF_CFDL00 where CFLSH0 = '0000005302')"
                              " - (select FYDLXH from YF_CFDL00 where CFLSH0 = '0000005301')"_sql),
        u"1"_s);
}

// Large objects are stored outside every table, where no map line and no guard reaches, and messages written into
// the write-ahead log fill the server's disk outside them: neither role makes either.
TEST_F(ServerReach, ItStoresNothingOutsideTheTables)
{
    const std::unique_ptr<Database> module = reachDb->Connect();
    const std::unique_ptr<Database> report = Report();
    report->Execute(u"select set_config('default_transaction_read_only', 'off', false) from dual"_sql);
    const struct
    {
        Sql sql;
        const char* named; // what the refusal names
    } cases[] = {
        {u"select lo_from_bytea(0, cast('yf' as bytea)) from dual"_sql, "lo_from_bytea"},
        {u"select lo_create(0) from dual"_sql, "lo_create"},
        {u"select lo_creat(-1) from dual"_sql, "lo_creat"},
        {u"select lo_import('/etc/hostname') from dual"_sql, "lo_import"},
        {u"select pg_logical_emit_message(false, 'yf', repeat('x', 1000)) from dual"_sql, "pg_logical_emit_message"},
        {u"select pg_logical_emit_message(true, 'yf', cast('yf' as bytea)) from dual"_sql, "pg_logical_emit_message"},
    };
    for (Database* db : {module.get(), report.get()}) {
        for (const auto& c : cases) {
            const QString refusal = Tried(*db, c.sql);
            EXPECT_TRUE(refusal.contains(u"permission denied for function "_s + QString::fromLatin1(c.named)))
                << c.sql.Text().toStdString() << ": " << refusal.toStdString();
        }
    }
    EXPECT_EQ(reachDb->Scalar(u"select count(*) from pg_largeobject_metadata"_sql), u"0"_s);
}

// One workstation's session stops no other: a transaction it leaves open ends after ten minutes, taking its locks
// with it, and it writes at most 1 GB of temporary files, a limit it cannot lift. The sign-in takes these two.
TEST_F(ServerReach, AWorkstationsSessionHasLimitsTheSignInTakes)
{
    const std::unique_ptr<Database> module = reachDb->Connect(TestDatabase::SignIn::Nobody);
    Query q(u"select current_setting('idle_in_transaction_session_timeout') I, current_setting('temp_file_limit') F"
            " from dual"_sql,
        module.get());
    q.Open();
    EXPECT_EQ(q.FieldByName(u"I"_s).AsString() + u' ' + q.FieldByName(u"F"_s).AsString(), u"10min 1GB"_s);
    q.Close();
    EXPECT_TRUE(Tried(*module, u"select set_config('temp_file_limit', '-1', false) from dual"_sql)
                    .contains(u"permission denied"_s));
    EXPECT_TRUE(Tried(
        *module, u"alter role "_sql + Sql::PlainName(TestDatabase::ModuleRole()) + u" set temp_file_limit = -1"_sql)
                    .contains(u"permission denied"_s));
    const QString staff = reachDb->Scalar(u"select YGBH00 from BM_YGBM00 where XKH000 = 'YF01'"_sql);
    EXPECT_EQ(SignIn(), staff);
}

// PostgreSQL lets a role change its own settings. A workstation giving the shared role settings of its own (for
// every session of it, or in this database) would make every other workstation's sign-in fail with the server's
// words; the sign-in names the role and the setting instead, and signs in again once the administrator took it
// away. The report role lifting its own limits is named too, and the module's reports keep theirs.
TEST_F(ServerReach, ARoleThatGaveItselfSettingsIsNamedAtTheSignIn)
{
    const QString staff = reachDb->Scalar(u"select YGBH00 from BM_YGBM00 where XKH000 = 'YF01'"_sql);
    ASSERT_FALSE(staff.isEmpty());
    ASSERT_EQ(SignIn(), staff);

    const Sql module = Sql::PlainName(TestDatabase::ModuleRole());
    const Sql report = Sql::PlainName(TestDatabase::ReportRole());
    const Sql here = u" in database "_sql + Sql::PlainName(reachDb->Name());
    const struct
    {
        bool byReport;
        Sql set;
        const char* setting;
    } cases[] = {
        {false, u" set default_transaction_read_only = on"_sql, "default_transaction_read_only"},
        {false, u" set statement_timeout = '1ms'"_sql, "statement_timeout"},
        {false, u" set lock_timeout = '1ms'"_sql, "lock_timeout"},
        {false, u" set search_path = pg_catalog"_sql, "search_path"},
        {true, u" set default_transaction_read_only = off"_sql, "default_transaction_read_only"},
        {true, u" set statement_timeout = 0"_sql, "statement_timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.Text().toStdString());
        const QString role = c.byReport ? TestDatabase::ReportRole() : TestDatabase::ModuleRole();
        const Sql alter = u"alter role "_sql + (c.byReport ? report : module) + here + c.set;
        const auto reset = qScopeGuard([&] {
            reachDb->ExecAsAdministrator(u"alter role "_sql + Sql::PlainName(role) + here + u" reset all"_sql);
        });
        // The role changes itself, as anyone holding its password can.
        const std::unique_ptr<Database> self = c.byReport ? Report() : reachDb->Connect();
        if (c.byReport)
            self->Execute(u"select set_config('default_transaction_read_only', 'off', false) from dual"_sql);
        ASSERT_EQ(Tried(*self, alter), QString());

        const QString refusal = SignIn();
        EXPECT_TRUE(refusal.contains(role) && refusal.contains(QString::fromLatin1(c.setting)))
            << refusal.toStdString();
        if (!c.byReport) {
            // A workstation's session starts without the role's time limit: no statement of it ends for that.
            const std::unique_ptr<Database> workstation = reachDb->Connect(TestDatabase::SignIn::Nobody);
            Query q(u"select current_setting('statement_timeout') T"_sql, workstation.get());
            q.Open();
            EXPECT_EQ(q.FieldByName(u"T"_s).AsString(), u"0"_s);
        }
        if (c.byReport) {
            // The module's reports keep their own limits.
            const std::unique_ptr<Database> workstation = reachDb->Connect();
            ReportRun run(workstation.get());
            Query q(u"select current_setting('transaction_read_only') R, current_setting('statement_timeout') T"
                    " from dual"_sql,
                run.Db());
            q.Open();
            EXPECT_EQ(q.FieldByName(u"R"_s).AsString() + u' ' + q.FieldByName(u"T"_s).AsString(), u"on 1min"_s);
        }
    }
    EXPECT_EQ(SignIn(), staff);
}

// The settings a role carries for every database of the server are named alike: those of a role of its own
// here, which the database takes for the module's and then for the report role, which lacks the report role's
// limits besides.
TEST_F(ServerReach, SettingsARoleCarriesOnEveryDatabaseAreNamedToo)
{
    const QString staff = reachDb->Scalar(u"select YGBH00 from BM_YGBM00 where XKH000 = 'YF01'"_sql);
    const QString probe = u"yf_reach_probe_"_s + QString::number(getpid());
    const Sql role = Sql::PlainName(probe);
    reachDb->ExecAsAdministrator(u"drop role if exists "_sql + role + u"; create role "_sql + role
        + u" nologin; alter role "_sql + role + u" set statement_timeout = '1ms'"_sql);
    const Sql noted = u"update yf_connecting_roles set rolname = case kind when 'module' then :M else :R end"_sql;
    const QVariantMap roles {{u"M"_s, TestDatabase::ModuleRole()}, {u"R"_s, TestDatabase::ReportRole()}};
    const auto restore = qScopeGuard([&] {
        try {
            reachDb->Exec(noted, roles);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        reachDb->ExecAsAdministrator(u"drop role if exists "_sql + role);
    });
    for (const char* kind : {"module", "report"}) {
        SCOPED_TRACE(kind);
        reachDb->Exec(u"update yf_connecting_roles set rolname = case kind when :K then :P else rolname end"_sql,
            {{u"K"_s, QString::fromLatin1(kind)}, {u"P"_s, probe}});
        const QString refusal = SignIn();
        EXPECT_TRUE(refusal.contains(probe) && refusal.contains(u"statement_timeout"_s)) << refusal.toStdString();
        if (qstrcmp(kind, "report") == 0) {
            EXPECT_TRUE(refusal.contains(u"default_transaction_read_only"_s)) << refusal.toStdString();
        }
        reachDb->Exec(noted, roles);
    }
    EXPECT_EQ(SignIn(), staff);
}

// Any workstation writes the setting that names the remote store's schema: only a schema the owner made for a store
// is taken, and another one (another program's of the server with tables of the same names, an empty one) is
// refused in the module's words rather than failing every pharmacy's copy with the server's.
TEST_F(ServerReach, OnlyASchemaMadeForTheStoreIsTakenAsTheStoresLink)
{
    reachDb->ExecAsAdministrator(u"create schema yf_reach_other;"
                                 " create table yf_reach_other.YK_YPQLD0 (like public.YK_YPQLD0);"
                                 " create table yf_reach_other.YK_YPQLMX (like public.YK_YPQLMX);"
                                 " create table yf_reach_other.YK_YPRKD0 (like public.YK_YPRKD0)"_sql);
    reachDb->Exec(u"create schema yf_reach_empty; call yf_store_link_create('yf_reach_store')"_sql);
    const auto forget = qScopeGuard([] { reachDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'YF_DBLINK'"_sql); });
    const std::unique_ptr<Database> workstation = reachDb->Connect(TestDatabase::SignIn::Nobody);
    ASSERT_GT(SignInAs(*workstation, u"YF01"_s, DemoPassword(u"YF01"_s), 401), 0);
    const struct
    {
        const char* link;
        QString refusal;
    } cases[] = {
        {"yf_reach_other", u"P0001 药库连接yf_reach_other不存在!"_s},
        {"yf_reach_empty", u"P0001 药库连接yf_reach_empty不存在!"_s},
        {"yf_reach_missing", u"P0001 药库连接yf_reach_missing不存在!"_s},
        {"yf_reach_store", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        QString answer;
        try {
            Transaction tx(workstation.get());
            workstation->Execute(u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_DBLINK', :L)"
                                 " on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql,
                {{u"L"_s, QString::fromLatin1(c.link)}});
            tx.Commit();
        } catch (const DbError& e) {
            FAIL() << CodedRefusal(e).toStdString();
        }
        try {
            Transaction tx(workstation.get());
            workstation->Execute(u"call SP_YF_GXSFSL(401, '20260101', '20271231')"_sql);
            tx.Commit();
        } catch (const DbError& e) {
            answer = CodedRefusal(e);
        }
        EXPECT_EQ(answer, c.refusal);
    }
}

} // namespace server_reach
