// What the module's role reaches beyond the schema's own routines: no function that runs with its owner's rights
// and leaves the session's temporary schema in its search path, none of the administrator's that runs with his
// rights, only the extension's functions the module's statements call, and no temporary table of its own.

#include "Database.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace module_reach {

TestDatabase* reachDb = nullptr;

class ModuleReach : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { reachDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete reachDb;
        reachDb = nullptr;
    }

    // Runs the statements on the connection, committed: "" when they ran, else the server's message.
    static QString Tried(Database& db, const Sql& sql)
    {
        try {
            Transaction tx(&db);
            db.Execute(sql);
            tx.Commit();
            return {};
        } catch (const DbError& e) {
            return e.Message().isEmpty() ? u"refused"_s : e.Message();
        }
    }

    // The functions of every schema the role may run with their owner's rights whose search path does not put
    // the session's temporary schema last, and those of them a superuser owns (as "schema.name(args)").
    static QString OpenDefiners(const QString& role)
    {
        return reachDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ',' order by 1), '')"
                               " from pg_proc p where p.prosecdef and has_function_privilege(:R, p.oid, 'execute')"
                               " and not exists (select 1 from unnest(p.proconfig) c"
                               "                  where c ~ '^search_path=.*pg_temp$')"_sql,
            {{u"R"_s, role}});
    }
    static QString SuperusersDefiners(const QString& role)
    {
        return reachDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ',' order by 1), '')"
                               " from pg_proc p join pg_roles o on o.oid = p.proowner"
                               " where p.prosecdef and o.rolsuper and has_function_privilege(:R, p.oid, 'execute')"_sql,
            {{u"R"_s, role}});
    }
};

TEST_F(ModuleReach, NoDefinerFunctionItMayRunLeavesTheTemporarySchemaInItsPath)
{
    for (const QString& role : {TestDatabase::ModuleRole(), TestDatabase::ReportRole()}) {
        EXPECT_EQ(OpenDefiners(role), QString()) << role.toStdString();
        EXPECT_EQ(SuperusersDefiners(role), QString()) << role.toStdString();
    }
    // One the owner adds later without a path (the test copies open it to the module's role), and the
    // extension's signal opened again by an administrator: each is named.
    reachDb->Exec(u"create function yf_planted_definer() returns int language sql security definer"
                  " as 'select 1'"_sql);
    EXPECT_EQ(OpenDefiners(TestDatabase::ModuleRole()), u"yf_planted_definer()"_s);
    reachDb->Exec(u"alter function yf_planted_definer() set search_path = public, pg_temp, oracle"_sql);
    EXPECT_EQ(OpenDefiners(TestDatabase::ModuleRole()), u"yf_planted_definer()"_s);
    reachDb->Exec(u"drop function yf_planted_definer()"_sql);
    const Sql module = Sql::PlainName(TestDatabase::ModuleRole());
    reachDb->ExecAsAdministrator(u"grant usage on schema dbms_alert to "_sql + module
        + u"; grant execute on function dbms_alert.signal(text, text) to "_sql + module);
    EXPECT_EQ(SuperusersDefiners(TestDatabase::ModuleRole()), u"dbms_alert.signal(text,text)"_s);
    EXPECT_EQ(OpenDefiners(TestDatabase::ModuleRole()), u"dbms_alert.signal(text,text)"_s);
    reachDb->ExecAsAdministrator(u"revoke execute on function dbms_alert.signal(text, text) from "_sql + module
        + u"; revoke usage on schema dbms_alert from "_sql + module);
    EXPECT_EQ(SuperusersDefiners(TestDatabase::ModuleRole()), QString());
}

// The extension's alert signal runs as the administrator and inserts into its table by a bare name: a table of
// the session's own under that name, with a trigger of the session's, would run the session's statement as the
// administrator. The role makes no temporary table and runs no signal; where a site gives it temporary tables
// back, the signal is still refused and no stock moves.
TEST_F(ModuleReach, TheAlertSignalRunsNoStatementOfTheSession)
{
    const Sql stock = u"select YKKCSL::text from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1001"_sql;
    const QString before = reachDb->Scalar(stock);
    ASSERT_FALSE(before.isEmpty());
    const Sql table = u"create temp table ora_alerts (event text, message text)"_sql;
    const Sql function = u"create function pg_temp.yf_planted() returns trigger language plpgsql as $$ begin"
                         " update public.YF_YPKCXX set YKKCSL = 795 where YFBMBH = 402 and YPNM00 = 1001;"
                         " return new; end $$"_sql;
    const Sql trigger = u"create trigger yf_planted before insert on ora_alerts for each row"
                        " execute function pg_temp.yf_planted()"_sql;
    const Sql signal = u"select dbms_alert.signal('x', 'y')"_sql;

    const std::unique_ptr<Database> module = reachDb->Connect();
    EXPECT_TRUE(Tried(*module, table).contains(u"permission denied to create temporary tables"_s));
    EXPECT_TRUE(Tried(*module, u"create function pg_temp.yf_planted() returns int language sql as 'select 1'"_sql)
                    .contains(u"permission denied"_s));
    EXPECT_TRUE(Tried(*module, signal).contains(u"permission denied for schema dbms_alert"_s));
    EXPECT_EQ(reachDb->Scalar(stock), before);

    const Sql grant = u" temporary on database "_sql + Sql::PlainName(reachDb->Name());
    reachDb->Exec(u"grant"_sql + grant + u" to "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    const std::unique_ptr<Database> given = reachDb->Connect();
    for (const Sql& sql : {table, function, trigger})
        given->Execute(sql);
    given->Execute(u"COMMIT"_sql);
    const QString refusal = Tried(*given, signal);
    reachDb->Exec(u"revoke"_sql + grant + u" from "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    EXPECT_TRUE(refusal.contains(u"permission denied for schema dbms_alert"_s)) << refusal.toStdString();
    EXPECT_EQ(reachDb->Scalar(stock), before);
}

// The extension's packages the module never calls are closed to the workstations' and the reports' roles alike:
// pipes and alerts between sessions, files, dynamic statements; so is a function of `oracle` no statement of the
// module calls, for the module's role. What its statements call still runs.
TEST_F(ModuleReach, TheExtensionsPackagesAreClosedAndItsCalledFunctionsRun)
{
    const std::unique_ptr<Database> module = reachDb->Connect();
    const std::unique_ptr<Database> report
        = Database::Open(u"dbname="_s + reachDb->Name() + u" user="_s + TestDatabase::ReportRole());
    const struct
    {
        Sql sql;
        const char* refusal;
    } closed[] = {
        {u"select dbms_pipe.send_message('yf')"_sql, "permission denied for schema dbms_pipe"},
        {u"select dbms_alert.register('yf')"_sql, "permission denied for schema dbms_alert"},
        {u"select utl_file.tmpdir()"_sql, "permission denied for schema utl_file"},
        {u"select dbms_sql.open_cursor()"_sql, "permission denied for schema dbms_sql"},
        {u"select dbms_output.put_line('yf')"_sql, "permission denied for schema dbms_output"},
        {u"select plvstr.rvrs('yf')"_sql, "permission denied for schema plvstr"},
        {u"select count(*) from utl_file.utl_file_dir"_sql, "permission denied for schema utl_file"},
    };
    for (Database* db : {module.get(), report.get()}) {
        for (const auto& c : closed) {
            const QString refusal = Tried(*db, c.sql);
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
        }
    }
    EXPECT_TRUE(Tried(*module, u"select oracle.dump('yf')"_sql).contains(u"permission denied for function dump"_s));
    Query called(u"select nvl(cast(null as varchar2(10)), 'a') || decode(1, 1, 'b', 'c')"
                 " || to_char(add_months(to_date('20240131', 'YYYYMMDD'), 1), 'MMDD')"
                 " || substr('xcd', 2) || lpad('e', 2, '0') || trunc(12.5) V from dual"_sql,
        module.get());
    called.Open();
    EXPECT_EQ(called.FieldByName(u"V"_s).AsString(), u"ab0229cd0e12"_s);
}

// Of the extension, the module's role runs the functions the module's statements, views, routines and templates
// call, and what the extension's types, casts, operators and aggregates are made of; nothing else (no alert,
// pipe, file, dynamic statement or output package). A statement that calls another function of the extension
// fails here until the administrator's part of the load opens it.
TEST_F(ModuleReach, ItRunsOnlyTheExtensionsFunctionsItsStatementsCall)
{
    QString source;
    const QStringList folders {u"frame"_s, u"controls"_s, u"printing"_s, u"interfaces"_s, u"dispensing"_s,
        u"outpatient"_s, u"ward"_s, u"inpatient"_s, u"store"_s, u"stockcontrol"_s, u"platform"_s, u"host"_s,
        u"standins"_s, u"db"_s};
    for (const QString& folder : folders) {
        QDirIterator it(yftest::SourceDir() + u'/' + folder, {u"*.cpp"_s, u"*.h"_s, u"*.c"_s, u"*.sql"_s}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                source += QString::fromUtf8(f.readAll()).toLower() + u'\n';
        }
    }
    ASSERT_GT(source.size(), 1000000);

    // The functions a statement reaches by a bare name (the schemas of the database's search path).
    const Sql ofTheExtension
        = u" from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
          " join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'"
          " join pg_extension e on e.oid = d.refobjid and e.extname <> 'plpgsql'"_sql;
    const QStringList reached = reachDb
                                    ->Scalar(u"select string_agg(distinct p.proname, ',')"_sql + ofTheExtension
                                        + u" where n.nspname in ('oracle', 'pg_catalog', 'public')"_sql)
                                    .split(u',');
    ASSERT_GT(reached.size(), 50);
    QStringList called;
    for (const QString& name : reached) {
        const QRegularExpression call(
            u"(^|[^a-z0-9_.]|\\boracle\\.)"_s + QRegularExpression::escape(name) + u"\\s*\\("_s);
        if (source.contains(call))
            called << name;
    }
    called.sort();
    for (const char* name : {"nvl", "decode", "to_char", "to_date", "trunc", "substr", "add_months"})
        EXPECT_TRUE(called.contains(QString::fromLatin1(name))) << name;
    // The functions of the extension's other packages, called with the package's name.
    QStringList qualified;
    for (const QString& name :
        reachDb
            ->Scalar(u"select string_agg(distinct n.nspname || '.' || p.proname, ',')"_sql + ofTheExtension
                + u" where n.nspname not in ('oracle', 'pg_catalog', 'public')"_sql)
            .split(u',')) {
        if (source.contains(QRegularExpression(u"(^|[^a-z0-9_.])"_s + QRegularExpression::escape(name) + u"\\s*\\("_s)))
            qualified << name;
    }
    EXPECT_TRUE(qualified.contains(u"dbms_random.value"_s)) << qualified.join(u' ').toStdString();

    const QVariantMap values {{u"CALLED"_s, QString(u"{"_s + called.join(u',') + u'}')},
        {u"QUALIFIED"_s, QString(u"{"_s + qualified.join(u',') + u'}')}, {u"M"_s, TestDatabase::ModuleRole()},
        {u"R"_s, TestDatabase::ReportRole()}};
    const Sql isCalled
        = u" (n.nspname in ('oracle', 'pg_catalog', 'public') and p.proname = any (cast(:CALLED as text[]))"
          " or n.nspname || '.' || p.proname = any (cast(:QUALIFIED as text[])))"_sql;
    // What the types, casts, operators and aggregates run, read from the dependencies the server records for
    // them rather than from their columns as the load reads them, so that each derivation checks the other.
    const Sql madeOf
        = u" p.oid in (select d.refobjid from pg_depend d where d.refclassid = 'pg_proc'::regclass"
          " and d.deptype = 'n' and (d.classid in ('pg_type'::regclass, 'pg_operator'::regclass, 'pg_cast'::regclass)"
          " or d.classid = 'pg_proc'::regclass and exists (select 1 from pg_proc q where q.oid = d.objid"
          " and (q.prokind = 'a' or q.prosupport = d.refobjid))))"_sql;
    EXPECT_EQ(reachDb->Scalar(u"select coalesce(string_agg(distinct p.oid::regprocedure::text, ','), '')"_sql
                      + ofTheExtension + u" where"_sql + isCalled
                      + u" and not (has_function_privilege(:M, p.oid, 'execute')"
                        " and has_schema_privilege(:M, n.oid, 'usage'))"_sql,
                  values),
        QString())
        << "called by the module's statements but closed to its role";
    // The report role runs the rest of `oracle` too: the hospital's templates are written in Oracle's dialect.
    const struct
    {
        QString role;
        Sql besides;
    } roles[] = {{TestDatabase::ModuleRole(), u""_sql}, {TestDatabase::ReportRole(), u" or n.nspname = 'oracle'"_sql}};
    for (const auto& r : roles) {
        QVariantMap forRole = values;
        forRole.insert(u"ROLE"_s, r.role);
        EXPECT_EQ(reachDb->Scalar(u"select coalesce(string_agg(distinct p.oid::regprocedure::text, ','), '')"_sql
                          + ofTheExtension + u" where has_function_privilege(:ROLE, p.oid, 'execute') and not ("_sql
                          + madeOf + u" or"_sql + isCalled + r.besides + u")"_sql,
                      forRole),
            QString())
            << r.role.toStdString() << ": open to the role but called by none of the module's statements";
    }
    // No schema of the extension but the one its types and the called functions live in is open to either.
    EXPECT_EQ(reachDb->Scalar(
                  u"select coalesce(string_agg(n.nspname, ',' order by n.nspname), '') from pg_namespace n"
                  " join pg_depend d on d.classid = 'pg_namespace'::regclass and d.objid = n.oid"
                  " and d.deptype = 'e' where n.nspname <> 'oracle'"
                  " and n.nspname <> all (select split_part(q, '.', 1) from unnest(cast(:QUALIFIED as text[])) q)"
                  " and (has_schema_privilege(:M, n.oid, 'usage') or has_schema_privilege(:R, n.oid, 'usage'))"_sql,
                  values),
        QString());
}

} // namespace module_reach
