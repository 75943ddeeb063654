// The routines the module's role may run: those of one list, and nothing around them that reopens the books.

#include "Database.h"
#include "TestDatabase.h"
#include "TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TestDatabase* routinesDb = nullptr;

// The server's message when the statement is refused, "" when it ran (committed).
QString RefusalOf(Database& db, const Sql& sql, const QVariantMap& params = {})
{
    try {
        Transaction tx(&db);
        db.Execute(sql, params);
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return e.Message().isEmpty() ? u"refused"_s : e.Message();
    }
}

QSet<QString> RoutineNames(const QString& commaList)
{
    QSet<QString> out;
    for (const QString& n : commaList.split(u',', Qt::SkipEmptyParts))
        out.insert(n);
    return out;
}

QStringList SortedNames(const QSet<QString>& names)
{
    QStringList out(names.begin(), names.end());
    out.sort();
    return out;
}

// The books a stray routine would move: stock, batches, ledger, balances and the documents named below.
const Sql kRoutineBooks = u"select (select sum(YKKCSL) from YF_YPKCXX) || '/' || (select sum(YKKCSL) from YF_PCKCMX)"
                          " || '/' || (select sum(KCSL00) from YK_PCKCMX) || '/' || (select count(*) from YF_YPMXZ0)"
                          " || '/' || (select count(*) from YK_YPMXZ0) || '/' || (select sum(XJYE00) from SF_BRZHXX)"
                          " || '/' || (select count(*) from YK_YPQLD0) || '/' || (select count(*) from YK_YPQLMX)"
                          " || '/' || (select count(*) from YK_YPRKD0) || '/' || (select count(*) from YF_KCBDLX)"
                          " || '/' || (select string_agg(YPQLDH || QLZT00, ',' order by YPQLDH) from YK_YPQLD0)"_sql;

} // namespace

class EntryRoutinesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { routinesDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete routinesDb;
        routinesDb = nullptr;
    }
};

// Whoever loads it, the schema belongs to an owner that is no superuser and cannot make roles.
TEST_F(EntryRoutinesTest, TheOwnerIsNoSuperuser)
{
    EXPECT_EQ(
        routinesDb->Scalar(u"select string_agg(distinct r.rolname || ':' || r.rolsuper || r.rolcreaterole"
                           " || r.rolcreatedb || r.rolbypassrls, ',') from pg_class c"
                           " join pg_roles r on r.oid = c.relowner where c.relnamespace = 'public'::regnamespace"_sql),
        TestDatabase::OwnerRole() + u":falsefalsefalsefalse"_s);
    EXPECT_EQ(routinesDb->Scalar(u"select string_agg(distinct pg_get_userbyid(p.proowner), ',') from pg_proc p"
                                 " where p.pronamespace = 'public'::regnamespace"_sql),
        TestDatabase::OwnerRole());
}

// What the module's role may execute is the list, no more and no less; the report role runs the list's
// functions that read with the caller's rights; no other role runs any routine of the schema.
TEST_F(EntryRoutinesTest, TheModulesRoleExecutesTheListedRoutinesAndNoOther)
{
    const QVariantMap roles {{u"M"_s, TestDatabase::ModuleRole()}, {u"R"_s, TestDatabase::ReportRole()}};
    const Sql ours = u" from pg_proc p where p.pronamespace = 'public'::regnamespace and not exists (select 1 from"
                     " pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')"_sql;
    const QSet<QString> listed
        = RoutineNames(routinesDb->Scalar(u"select array_to_string(yf_module_routines(), ',')"_sql));
    ASSERT_GT(listed.size(), 50);
    const QSet<QString> module = RoutineNames(routinesDb->Scalar(u"select string_agg(distinct p.proname, ',')"_sql
            + ours + u" and has_function_privilege(:M, p.oid, 'execute')"_sql,
        roles));
    EXPECT_EQ(SortedNames(module), SortedNames(listed));
    // Every overload of a listed name, and none runs for PUBLIC.
    EXPECT_EQ(
        routinesDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ','), '')"_sql + ours
                + u" and (p.proname = any (yf_module_routines())) <> has_function_privilege(:M, p.oid, 'execute')"_sql,
            roles),
        QString());
    EXPECT_EQ(routinesDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ','), '')"_sql + ours
                  + u" and exists (select 1 from aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a"
                    " where a.grantee = 0)"_sql),
        QString());
    EXPECT_EQ(routinesDb->Scalar(u"select coalesce(string_agg(p.oid::regprocedure::text, ','), '')"_sql + ours
                      + u" and has_function_privilege(:R, p.oid, 'execute')"
                        " <> (p.proname = any (yf_module_routines()) and not p.prosecdef)"_sql,
                  roles),
        QString());
}

// A routine the owner adds later runs for the owner alone until the list names it and the load grants it.
TEST_F(EntryRoutinesTest, ARoutineAddedLaterIsClosed)
{
    // The test copies open the routines their fixtures add; a site's database does not.
    routinesDb->Exec("alter default privileges for role "_sql + Sql::PlainName(TestDatabase::OwnerRole())
        + " revoke execute on routines from "_sql + Sql::PlainName(TestDatabase::ModuleRole()));
    routinesDb->Exec(u"create function yf_added_later() returns int language sql as 'select 1'"_sql);
    const std::unique_ptr<Database> module = routinesDb->Connect();
    EXPECT_TRUE(RefusalOf(*module, u"select yf_added_later()"_sql).contains(u"permission denied"_s));
    EXPECT_EQ(routinesDb->Scalar(u"select has_function_privilege(:R, 'yf_added_later()', 'execute')"_sql,
                  {{u"R"_s, TestDatabase::ReportRole()}}),
        u"f"_s);
    routinesDb->Exec(u"drop function yf_added_later()"_sql);
}

// A CALL inside a routine is made ready anew at every call (its tree copied, each argument prepared again), which
// costs the bookings that make one a line: the routines' inner steps are functions, called by PERFORM, and the
// stock routine is called by its own name rather than through the procedures that wrap it for callers outside.
TEST_F(EntryRoutinesTest, TheRoutinesCallTheirInnerStepsAsFunctions)
{
    EXPECT_EQ(
        routinesDb->Scalar(u"select string_agg(p.proname, ',' order by p.proname) from pg_proc p"
                           " join pg_namespace n on n.oid = p.pronamespace"
                           " where n.nspname = 'public' and p.prosrc ~* '\\mcall\\s+(yf_|sp_y[fk]_kcbd00\\M)'"_sql),
        QString());
}

// What the module's statements, views, column defaults and report templates call must be on the list, and so
// must what a listed function that reads with the caller's rights calls in turn.
TEST_F(EntryRoutinesTest, EveryRoutineTheModuleNamesIsListed)
{
    const QSet<QString> listed
        = RoutineNames(routinesDb->Scalar(u"select array_to_string(yf_module_routines(), ',')"_sql));
    const QStringList routines
        = routinesDb
              ->Scalar(u"select string_agg(distinct p.proname, ',') from pg_proc p"
                       " where p.pronamespace = 'public'::regnamespace and not exists (select 1 from pg_depend d"
                       " where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')"_sql)
              .split(u',');

    // The module's own sources, the stand-ins' and the host's.
    QString source;
    const QStringList folders {u"frame"_s, u"controls"_s, u"printing"_s, u"interfaces"_s, u"dispensing"_s,
        u"outpatient"_s, u"ward"_s, u"inpatient"_s, u"store"_s, u"stockcontrol"_s, u"platform"_s, u"host"_s,
        u"standins"_s};
    for (const QString& folder : folders) {
        QDirIterator it(yftest::SourceDir() + u'/' + folder, {u"*.cpp"_s, u"*.h"_s, u"*.c"_s}, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                source += QString::fromUtf8(f.readAll()).toLower() + u'\n';
        }
    }
    ASSERT_GT(source.size(), 100000);
    QStringList unlisted;
    for (const QString& name : routines) {
        if (listed.contains(name))
            continue;
        const QRegularExpression word(u"(^|[^a-z0-9_.])"_s + QRegularExpression::escape(name) + u"([^a-z0-9_]|$)"_s);
        if (source.contains(word))
            unlisted << name;
    }
    EXPECT_EQ(unlisted, QStringList()) << "named by the module's sources but not on yf_module_routines";

    EXPECT_EQ(routinesDb->Scalar(
                  u"with texts (t) as (select f_sql from t_ctlgrid union all select f_sql from t_ctltemp"
                  " union all select f_sql from t_sqllist union all select p.prosrc from pg_proc p"
                  " where p.pronamespace = 'public'::regnamespace and not p.prosecdef"
                  " and p.proname = any (yf_module_routines()))"
                  " select coalesce(string_agg(distinct name, ','), '') from ("
                  " select p.proname name from pg_depend d join pg_proc p on p.oid = d.refobjid"
                  " where d.refclassid = 'pg_proc'::regclass and p.pronamespace = 'public'::regnamespace"
                  " and d.classid in ('pg_rewrite'::regclass, 'pg_attrdef'::regclass, 'pg_constraint'::regclass,"
                  " 'pg_policy'::regclass, 'pg_class'::regclass)"
                  " union select p.proname from pg_proc p join texts on lower(texts.t) ~ ('(^|[^.[:alnum:]_])'"
                  " || p.proname || '\\s*\\(') where p.pronamespace = 'public'::regnamespace) s"
                  " where name <> all (yf_module_routines())"_sql),
        QString());
}

// Every listed routine that runs with the owner's rights checks who the session signed in: in its own text, or
// in a routine of the schema it calls (by name, a few calls deep). A routine that writes only tables the map
// (yf_table_map) calls work rows, registers or open tables needs none: the map says why those book nothing.
// The others are here, each with why it needs no sign-in; a routine listed later without a check fails until
// it has one or is named here.
TEST_F(EntryRoutinesTest, EveryOwnerRightsRoutineOfTheListChecksTheSessionsSignIn)
{
    struct Exempt
    {
        const char* routine;
        const char* why;
    };
    const Exempt exempt[] = {
        {"sf_yk_getlsh", "draws a document number"},
        {"yf_sign_in", "the sign-in itself"},
        {"yf_department_refusal", "the check itself, which the guards of drafts call as the workstation"},
        {"yf_session_departments", "the check itself: the departments the guards of drafts ask once a row"},
        {"yf_check_checker_password", "the sign-in of a second person"},
        {"yf_verify_operator_password", "the operator's own password check, a sign-in"},
        {"yf_this_backend_start", "writes nothing: the start of the caller's own session"},
        {"sp_xt_tsxz00", "reads the rule of a registration"},
        {"sp_yf_cfgjtsxz", "reads the prescribing limit of a patient"},
        {"sp_yf_fyyklstb", "writes nothing: one department numbering"},
        {"sp_yf_ypcfzdcl", "writes nothing: split groups are not delivered this way"},
        {"sp_yf_kcykmx", "writes nothing: no stock is held in advance"},
        {"sp_yf_ksjymx", "writes nothing: the slips are the borrowing account"},
        {"sp_yf_jcdxjy", "not open: refuses every call"},
        {"sp_yf_jppsd", "not open: refuses every call"},
        {"sp_yf_jpschzbq", "not open: refuses every call"},
        {"sp_yf_ksjczrkd", "not open: refuses every call"},
        {"sp_yf_ksjyzckd", "not open: refuses every call"},
        {"sp_yf_mzcfzrkd", "not open: refuses every call"},
        {"sp_yf_pckcmx_disable_ayplb", "not open: refuses every call"},
        {"sp_yf_ypkcjz", "not open: refuses every call"},
        {"sp_yf_zlkcypckc", "not open: refuses every call"},
        {"yf_stock_out_retail_prices",
            "the lines' guard's check: the session signed in for a department the draft names (yf_signed_by_session)"},
    };
    QSet<QString> exempted;
    for (const Exempt& e : exempt)
        exempted.insert(QString::fromLatin1(e.routine));

    // What each routine calls by name (its text without comments, every overload of a name together).
    const std::unique_ptr<Database> owner = routinesDb->ConnectAsOwner();
    Query q(u"select p.proname, p.prosrc from pg_proc p where p.pronamespace = 'public'::regnamespace"
            " and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass"
            " and d.objid = p.oid and d.deptype = 'e')"_sql,
        owner.get());
    q.Open();
    const QRegularExpression comment(u"--[^\\n]*"_s);
    const QRegularExpression call(u"(?<![a-z0-9_.])([a-z_][a-z0-9_]*)\\s*\\("_s);
    const QRegularExpression write(u"(?:insert\\s+into|update|delete\\s+from)\\s+([a-z_][a-z0-9_]*)"_s);
    QHash<QString, QSet<QString>> named;
    QHash<QString, QSet<QString>> writes;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString text = q.Fields(1).AsString().toLower().remove(comment);
        QSet<QString>& names = named[q.Fields(0).AsString()];
        for (auto it = call.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1));
        QSet<QString>& tables = writes[q.Fields(0).AsString()];
        for (auto it = write.globalMatch(text); it.hasNext();)
            tables.insert(it.next().captured(1));
    }
    q.Close();
    ASSERT_GT(named.size(), 100);

    const QStringList checks {u"yf_department_refusal"_s};
    // The routine and those of the schema it calls, up to four calls deep.
    const auto reached = [&named](const QString& routine) {
        QSet<QString> seen {routine};
        QStringList level {routine};
        for (int depth = 0; depth <= 4 && !level.isEmpty(); ++depth) {
            QStringList next;
            for (const QString& name : level)
                for (const QString& callee : named.value(name))
                    if (named.contains(callee) && !seen.contains(callee)) {
                        seen.insert(callee);
                        next << callee;
                    }
            level = next;
        }
        return seen;
    };
    // Whether one of them names a check.
    const auto reachesCheck = [&named, &checks, &reached](const QString& routine) {
        for (const QString& name : reached(routine))
            for (const QString& check : checks)
                if (named.value(name).contains(check))
                    return true;
        return false;
    };
    // Whether all they write is the map's work rows, registers or open tables (and they write something), and
    // the turns routines take (yf_take_turn), which hold nothing.
    QSet<QString> bookingNothing = RoutineNames(routinesDb->Scalar(
        u"select string_agg(tab, ',') from yf_table_map() where kind in ('work', 'register', 'open')"_sql));
    bookingNothing.insert(u"yf_routine_turn"_s);
    const auto writesOnlyWhatBooksNothing = [&writes, &reached, &bookingNothing](const QString& routine) {
        QSet<QString> written;
        for (const QString& name : reached(routine))
            written.unite(writes.value(name));
        return !written.isEmpty() && bookingNothing.contains(written);
    };

    const QStringList entries
        = routinesDb
              ->Scalar(u"select string_agg(distinct p.proname, ',' order by p.proname) from pg_proc p"
                       " where p.pronamespace = 'public'::regnamespace and p.prosecdef"
                       " and p.proname = any (yf_module_routines())"_sql)
              .split(u',', Qt::SkipEmptyParts);
    ASSERT_GT(entries.size(), 50);
    QStringList unchecked;
    QStringList exemptButChecked;
    for (const QString& routine : entries) {
        const bool checked = reachesCheck(routine);
        if (!checked && !exempted.contains(routine) && !writesOnlyWhatBooksNothing(routine))
            unchecked << routine;
        if (checked && exempted.contains(routine))
            exemptButChecked << routine;
    }
    EXPECT_EQ(unchecked, QStringList()) << "owner-rights entry routines that check no sign-in";
    EXPECT_EQ(exemptButChecked, QStringList()) << "exempt, yet they check: take them off the exempt list";
    QStringList strays;
    for (const QString& name : exempted)
        if (!entries.contains(name))
            strays << name;
    EXPECT_EQ(strays, QStringList()) << "exempt, but no owner-rights routine of the list";
}

// Each call of the attacker's at a workstation, with the module role's password: refused, the books unchanged.
TEST_F(EntryRoutinesTest, RoutinesOffTheListAreRefused)
{
    const std::unique_ptr<Database> module = routinesDb->Connect();
    const QString before = routinesDb->Scalar(kRoutineBooks);
    const Sql calls[] = {
        u"call yf_store_link_create('public')"_sql,
        u"call SP_YF_KCBD00(401, 1003, 500, null, 'RK01', 'FORGED', 1, 1001, 'x')"_sql,
        u"call SP_YK_KCBD00(501, 1002, 700, null, 'RK01', 'FORGED', 1, 1021, 'x')"_sql,
        u"call SP_YF_KCBD00(402, 1001, 500, null, 'ZYTY', 'FORGED', 1, 1011, 'x')"_sql,
        u"select yf_stock_move('YF', 401, 1001, 1000, null, 'MZTY', 'FORGED', 1, 1001, 'x', null, null)"_sql,
        u"select yf_stock_out_kind(null)"_sql,
        u"select yf_stock_out_kind('')"_sql,
        u"select yf_configure_database('UTC')"_sql,
        u"select yf_secure_routines()"_sql,
        u"select yf_fix_search_paths()"_sql,
        u"select yf_attach_empty_string_triggers()"_sql,
        u"select yf_grant_roles('yf_module', 'yf_report', '')"_sql,
    };
    for (const Sql& sql : calls) {
        EXPECT_TRUE(RefusalOf(*module, sql).contains(u"permission denied"_s)) << sql.Text().toStdString();
    }
    EXPECT_EQ(routinesDb->Scalar(kRoutineBooks), before);
    // ... and the role has gained no right on the way.
    EXPECT_EQ(
        RefusalOf(*module, u"update YF_YPKCXX set YKKCSL = YKKCSL + 1"_sql).contains(u"permission denied"_s), true);
    EXPECT_EQ(routinesDb->Scalar(u"select count(*) from pg_namespace where nspname = 'public'"
                                 " and has_schema_privilege(:M, oid, 'create')"_sql,
                  {{u"M"_s, TestDatabase::ModuleRole()}}),
        u"0"_s);
}

// The remote store is a schema the owner set up: neither the database's own schemas, nor a copy that would
// move a delivered requisition back to be delivered again.
TEST_F(EntryRoutinesTest, TheRemoteStoreIsNeverTheDatabasesOwnSchema)
{
    const std::unique_ptr<Database> module = routinesDb->Connect();
    const QString before = routinesDb->Scalar(kRoutineBooks);
    ASSERT_EQ(routinesDb->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = '0000006601'"_sql), u"1"_s);
    ASSERT_EQ(routinesDb->Scalar(u"select RKZT00 from YK_YPRKD0 where RKDH00 = '0000009401'"_sql), u"5"_s);
    const auto link = [&module](const QString& name) {
        return RefusalOf(*module,
            u"insert into XT_XTCS00 (NAME00, VALUE0) values ('YF_DBLINK', :L)"
            " on conflict (NAME00) do update set VALUE0 = excluded.VALUE0"_sql,
            {{u"L"_s, name}});
    };
    const Sql copies[] = {u"call SP_YF_FSQLD0('0000006601')"_sql, u"call SP_YF_FSTKD0('0000009401')"_sql,
        u"call SP_YF_GXSFSL(401, '20260101', '20271231')"_sql};
    for (const QString& own : {u"public"_s, u"PUBLIC"_s, u"oracle"_s, u"pg_catalog"_s, u"information_schema"_s}) {
        ASSERT_EQ(link(own), QString());
        for (const Sql& call : copies) {
            EXPECT_TRUE(RefusalOf(*module, call).contains(u"药库连接名"_s + own + u"无效!"_s))
                << own.toStdString() << ": " << call.Text().toStdString();
        }
    }
    // The store's own stock-in is no return of a pharmacy the session signed in at.
    EXPECT_TRUE(RefusalOf(*module, u"call SP_YF_FSTKD0('0000000001')"_sql).contains(u"不能发送退库单!"_s));
    EXPECT_EQ(routinesDb->Scalar(kRoutineBooks), before);

    // A real link, whose copy the workstation can write: the delivered requisition stays delivered.
    routinesDb->Exec(u"call yf_store_link_create('yklink')"_sql);
    ASSERT_EQ(link(u"yklink"_s), QString());
    ASSERT_EQ(RefusalOf(*module, u"call SP_YF_FSQLD0('0000006601')"_sql), QString());
    ASSERT_EQ(
        RefusalOf(*module, u"update yklink.YK_YPQLD0 set QLZT00 = '0' where YPQLDH = '0000006601'"_sql), QString());
    ASSERT_EQ(RefusalOf(*module, u"update yklink.YK_YPQLMX set SFSL00 = SFSL00 * 100 where YPQLDH = '0000006601'"_sql),
        QString());
    const Sql lines = u"select string_agg(YPQLPC || ':' || coalesce(SFSL00, 0), ',' order by YPQLPC) from YK_YPQLMX"
                      " where YPQLDH = '0000006601'"_sql;
    const QString issued = routinesDb->Scalar(lines);
    EXPECT_EQ(RefusalOf(*module, u"call SP_YF_GXSFSL(401, '20260101', '20271231')"_sql), QString());
    EXPECT_EQ(routinesDb->Scalar(u"select QLZT00 from YK_YPQLD0 where YPQLDH = '0000006601'"_sql), u"1"_s);
    EXPECT_EQ(routinesDb->Scalar(lines), issued);
    // An owner cannot be tricked into making the database's own schema a link either.
    for (const QString& own : {u"public"_s, u"Public"_s, u"oracle"_s, u"pg_toast"_s}) {
        EXPECT_THROW(routinesDb->Exec(u"call yf_store_link_create(:L)"_sql, {{u"L"_s, own}}), std::runtime_error)
            << own.toStdString();
    }
    routinesDb->Exec(u"delete from XT_XTCS00 where NAME00 = 'YF_DBLINK'"_sql);
}
