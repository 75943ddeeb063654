// One map (yf_table_map) names every table the module's role may write and what guards it: a table the role may
// write without an entry, an entry that names no table, and a guard that fires otherwise than its entry says are
// each a failure. A view is written with its owner's rights on the tables under it, so the role writes no view
// but those of its session's own work rows.

#include "Database.h"
#include "Refusal.h"
#include "TableSnapshot.h"
#include "TestDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace table_map {

// What is wrong with the map against the catalogue, as "what: tables" lines, "" when nothing.
QString Faults(const TestDatabase& db)
{
    const QVariantMap role {{u"R"_s, TestDatabase::ModuleRole()}};
    const struct
    {
        const char* what;
        Sql sql;
    } checks[] = {
        {"writable without an entry",
            u"select string_agg(c.relname, ',' order by c.relname) from pg_class c"
            " where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'p', 'v', 'm', 'f')"
            " and (has_table_privilege(:R, c.oid, 'INSERT') or has_table_privilege(:R, c.oid, 'UPDATE')"
            "      or has_table_privilege(:R, c.oid, 'DELETE') or has_any_column_privilege(:R, c.oid, 'INSERT')"
            "      or has_any_column_privilege(:R, c.oid, 'UPDATE'))"
            " and not exists (select 1 from yf_table_map() m where m.tab = c.relname)"_sql},
        {"an entry that names no table",
            u"select string_agg(m.tab, ',' order by m.tab) from yf_table_map() m"
            " where to_regclass('public.' || quote_ident(m.tab)) is null"_sql},
        {"more than one entry",
            u"select string_agg(tab, ',' order by tab) from"
            " (select tab from yf_table_map() group by tab having count(*) > 1) t"_sql},
        {"a kind the map does not know",
            u"select string_agg(tab || ' ' || coalesce(kind, ''), ',' order by tab) from yf_table_map()"
            " where kind is null or kind not in ('kept', 'sign-in', 'document', 'lines', 'work', 'register', 'open')"_sql},
        {"no reason", u"select string_agg(tab, ',' order by tab) from yf_table_map() where coalesce(why, '') = ''"_sql},
        {"kept but writable",
            u"select string_agg(m.tab, ',' order by m.tab) from yf_table_map() m"
            " where m.kind in ('kept', 'sign-in') and (has_table_privilege(:R, 'public.' || m.tab, 'INSERT')"
            " or has_table_privilege(:R, 'public.' || m.tab, 'UPDATE')"
            " or has_table_privilege(:R, 'public.' || m.tab, 'DELETE'))"_sql},
        {"a document list's table that is no document, lines or work rows",
            u"select string_agg(x.tab, ',' order by x.tab) from (select tab from yf_held_documents()"
            " union select tab from yf_document_lines() union select tab from yf_document_departments()) x"
            " where not exists (select 1 from yf_table_map() m where m.tab = x.tab"
            " and m.kind in ('document', 'lines', 'work'))"_sql},
        {"a document or its lines on no document list",
            u"select string_agg(m.tab, ',' order by m.tab) from yf_table_map() m"
            " where m.kind in ('document', 'lines') and m.tab not in (select tab from yf_document_departments())"_sql},
        {"work rows that are not their session's alone",
            u"select string_agg(m.tab, ',' order by m.tab) from yf_table_map() m"
            " join pg_class c on c.oid = to_regclass('public.' || quote_ident(m.tab)) where m.kind = 'work'"
            " and case c.relkind when 'v' then not coalesce('security_invoker=true' = any (c.reloptions), false)"
            "   or pg_get_viewdef(c.oid) !~ 'yf_this_session\\(\\)'"
            "   or not exists (select 1 from pg_depend d join pg_rewrite w on w.oid = d.objid"
            "    join yf_table_map() t on to_regclass('public.' || quote_ident(t.tab)) = d.refobjid"
            "    where w.ev_class = c.oid and t.kind = 'work' and d.refobjid <> c.oid)"
            " else not c.relrowsecurity or not exists (select 1 from pg_policy p where p.polrelid = c.oid"
            "   and p.polname = 'yf_own_session' and p.polcmd = '*'"
            "   and pg_get_expr(p.polqual, p.polrelid) ~ '^yf_own_work_row\\(sesspid, sessstart\\)'"
            "   and pg_get_expr(p.polwithcheck, p.polrelid) ~ '^\\(?yf_own_work_row\\(sesspid, sessstart\\)')"
            "  or not exists (select 1 from pg_trigger g join pg_proc f on f.oid = g.tgfoid where g.tgrelid = c.oid"
            "   and f.proname = 'yf_stamp_work_session' and (g.tgtype & 2) <> 0) end"_sql},
        {"guards other than the entry's, or in another order",
            u"select string_agg(m.tab || ' [' || m.guards || '] fires [' || coalesce(g.fired, '') || ']', ','"
            " order by m.tab) from yf_table_map() m left join lateral (select string_agg(t.tgname, ', '"
            "   order by (t.tgtype & 2) = 0, t.tgname collate \"C\") fired from pg_trigger t"
            "   where t.tgrelid = to_regclass('public.' || quote_ident(m.tab)) and not t.tgisinternal"
            "   and t.tgname <> 'yf_empty_as_null' and t.tgname <> 'yf_guard_' || m.tab || '_undrawn') g on true"
            " where to_regclass('public.' || quote_ident(m.tab)) is not null"
            " and m.guards is distinct from coalesce(g.fired, '')"_sql},
        {"a trigger whose function goes by another name",
            u"select string_agg(c.relname || '.' || t.tgname || ' runs ' || p.proname, ','"
            "   order by c.relname, t.tgname) from pg_trigger t join pg_class c on c.oid = t.tgrelid"
            " join pg_proc p on p.oid = t.tgfoid"
            " where c.relnamespace = 'public'::regnamespace and not t.tgisinternal"
            " and t.tgname <> 'yf_empty_as_null' and t.tgname <> p.proname"_sql},
        {"a guard not named after its table",
            u"select string_agg(c.relname || '.' || t.tgname, ',' order by c.relname, t.tgname)"
            " from pg_trigger t join pg_class c on c.oid = t.tgrelid"
            " where c.relnamespace = 'public'::regnamespace and not t.tgisinternal"
            " and starts_with(t.tgname, 'yf_guard') and t.tgname <> 'yf_guard_' || c.relname"
            " and not starts_with(t.tgname, 'yf_guard_' || c.relname || '_')"_sql},
        // Each refusal of a guard (a raise, or a check it calls under its name) names the guard, and a raise
        // carries the code of its kind: the kind whose words it says (yf_refusal_codes), else the routines'. The
        // raises of a check it calls are held to their kind's code as every routine's are.
        {"a guard's refusal without its name or its kind's code",
            u"select string_agg(p.proname || ': ' || left(regexp_replace(r.m[1], '\\s+', ' ', 'g'), 160), ','"
            "   order by p.proname, r.m[1]) from pg_proc p"
            " cross join lateral regexp_matches(p.prosrc,"
            "   '((raise\\s+exception|perform\\s+yf_check_\\w+\\s*\\()[^;]*);', 'gi') r(m)"
            " cross join lateral (select coalesce((select k.code from yf_refusal_codes() k"
            "   where r.m[1] ~ k.words order by k.code limit 1), 'YF005') code) w"
            " where p.pronamespace = 'public'::regnamespace and starts_with(p.proname, 'yf_guard_')"
            " and exists (select 1 from pg_trigger t where t.tgfoid = p.oid)"
            " and (position('''' || p.proname || ':' in r.m[1]) = 0"
            "      and position('''' || p.proname || '''' in r.m[1]) = 0"
            "      or r.m[1] ~* '^raise' and r.m[1] !~* ('errcode\\s*=\\s*''' || w.code || ''''))"_sql},
        // Any other routine's refusal that says a guard's kind, or raises what the kind's worder worded, carries
        // its code, or the code of a kind its callers answer, which only the kind's routine raises, or a routine
        // that answers it itself.
        {"a routine's refusal without its kind's code",
            u"select string_agg(p.proname || ': ' || left(regexp_replace(r.m[1], '\\s+', ' ', 'g'), 160), ','"
            "   order by p.proname, r.m[1]) from pg_proc p"
            " cross join lateral regexp_matches(p.prosrc, '(raise\\s+exception[^;]*);', 'gi') r(m)"
            " join yf_refusal_codes() k on r.m[1] ~ k.words or exists (select 1 from regexp_matches(p.prosrc,"
            "   '(\\w+)(?:[ \\t]+(?:varchar2?|text))?[ \\t]*:=[^;]*' || k.worder || '\\s*\\(|'"
            "   || k.worder || '\\s*\\([^;]*\\minto\\s+(\\w+)', 'gi') v(n)"
            "   where r.m[1] ~* ('\\m' || coalesce(v.n[1], v.n[2]) || '\\M'))"
            " where p.pronamespace = 'public'::regnamespace"
            " and not (starts_with(p.proname, 'yf_guard_')"
            "          and exists (select 1 from pg_trigger t where t.tgfoid = p.oid))"
            " and not exists (select 1 from yf_refusal_codes() c where (c.code = k.code or not c.guard)"
            "   and r.m[1] ~* ('errcode\\s*=\\s*''' || c.code || ''''))"_sql},
        // The refusals of a kind a caller answers carry its code, and a trigger's name its refusals as a guard's.
        {"a routine's kind's refusal without its code or name",
            u"select string_agg(p.proname || ': ' || left(regexp_replace(r.m[1], '\\s+', ' ', 'g'), 160), ','"
            "   order by p.proname, r.m[1]) from yf_refusal_codes() k"
            " join pg_proc p on p.proname = k.raiser and p.pronamespace = 'public'::regnamespace"
            " cross join lateral regexp_matches(p.prosrc, '(raise\\s+exception[^;]*);', 'gi') r(m)"
            " where r.m[1] !~* ('errcode\\s*=\\s*''' || k.code || '''')"
            " or exists (select 1 from pg_trigger t where t.tgfoid = p.oid)"
            "   and position('''' || p.proname || ':' in r.m[1]) = 0"_sql},
        {"a code of another routine's kind",
            u"select string_agg(p.proname || ' ' || k.code, ',' order by p.proname, k.code) from pg_proc p"
            " join yf_refusal_codes() k on k.raiser is not null"
            " where p.pronamespace = 'public'::regnamespace and p.proname <> k.raiser"
            " and p.prosrc ~* ('errcode\\s*=\\s*''' || k.code || '''')"
            " and p.prosrc !~* ('when\\s+sqlstate\\s+''' || k.code || '''')"_sql},
        {"a code of no kind",
            u"select string_agg(distinct p.proname || ' ' || r.m[1], ',') from pg_proc p"
            " cross join lateral regexp_matches(p.prosrc,"
            "   '(?:errcode\\s*=\\s*|sqlstate\\s+)''(YF[0-9A-Z]+)''', 'gi') r(m)"
            " where p.pronamespace = 'public'::regnamespace"
            " and r.m[1] not in (select code from yf_refusal_codes())"_sql},
    };
    QStringList faults;
    for (const auto& c : checks) {
        const QString tables = db.Scalar(c.sql, role);
        if (!tables.isEmpty())
            faults << QString::fromUtf8(c.what) + u": "_s + tables;
    }
    return faults.join(u'\n');
}

// Runs one statement as the module's role and commits it: "" when it ran, else its refusal (CodedRefusal). What
// went through is kept, so that the tables read after it show it.
QString Committed(Database& module, const Sql& sql)
{
    try {
        Transaction tx(&module);
        module.Execute(sql);
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return CodedRefusal(e);
    }
}

TEST(TableMap, NamesEveryWritableTableAndTheGuardsAsTheyFire)
{
    TestDatabase db;
    EXPECT_EQ(Faults(db), QString());

    // A table made later is writable by the module's role (the owner's default rights) and on no entry; an
    // entry for a table that is not there names none.
    db.Exec(u"create table yf_planted (ID numeric)"_sql);
    db.Exec(u"alter function yf_table_map() rename to yf_table_map_as_loaded;"
            " create function yf_table_map() returns table (tab text, kind text, guards text, why text)"
            " language sql immutable as $$ select * from yf_table_map_as_loaded()"
            " union all values ('yf_not_there', 'open', '', 'planted') $$"_sql);
    const QString planted = Faults(db);
    EXPECT_TRUE(planted.contains(u"writable without an entry: yf_planted"_s)) << planted.toStdString();
    EXPECT_TRUE(planted.contains(u"an entry that names no table: yf_not_there"_s)) << planted.toStdString();

    // A guard the entry does not name, or named in another order than it fires; its function of another name.
    db.Exec(u"create trigger yf_aaa_planted before update on YF_YPRKD0 for each row"
            " execute function oracle.replace_empty_strings()"_sql);
    const QString fired = Faults(db);
    EXPECT_TRUE(fired.contains(u"yf_yprkd0 [yf_guard_yf_yprkd0, yf_guard_yf_yprkd0_giveback, yf_guard_yf_yprkd0_kind, "
                               u"yf_guard_yf_yprkd0_source, yf_guard_yf_yprkd0_steps, yf_guard_yf_yprkd0_unaudited] "
                               u"fires [yf_aaa_planted, yf_guard_yf_yprkd0, yf_guard_yf_yprkd0_giveback, "
                               u"yf_guard_yf_yprkd0_kind, yf_guard_yf_yprkd0_source, yf_guard_yf_yprkd0_steps, "
                               u"yf_guard_yf_yprkd0_unaudited]"_s))
        << fired.toStdString();
    EXPECT_TRUE(fired.contains(
        u"a trigger whose function goes by another name: yf_yprkd0.yf_aaa_planted runs replace_empty_strings"_s))
        << fired.toStdString();

    // Refusals planted in a guard named after another table (on YF_YPRKD0) and in a routine, each with the fault
    // the test names, none for one that is right: a refusal under another name or without its kind's code, the
    // code of another kind of the right shape, of a routine's kind, of no kind, or none of the module's.
    const struct
    {
        bool guard;
        Sql raise;
        const char* fault; // nullptr: none
    } refusals[] = {
        {true, u"raise exception using message = 'yf_guard_yf_ypckd0:x!*', errcode = 'YF005'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true, u"raise exception 'yf_guard_yf_ypckd0_planted:x!*'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true, u"raise exception using message = 'yf_guard_yf_ypckd0_planted:y!*', errcode = 'YF001'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true, u"raise exception using message = 'yf_guard_yf_ypckd0_planted:z!*', errcode = 'YF009'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true,
            u"raise exception using message = 'yf_guard_yf_ypckd0_planted:单据不属于本科室,不能修改!*', errcode = 'YF005'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true,
            u"raise exception using message = 'yf_guard_yf_ypckd0_planted:单据已经确认,不能修改!*', errcode = 'YF005'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true,
            u"raise exception using message = 'yf_guard_yf_ypckd0_planted:入库单只能通过入库审核确认!*', errcode = 'YF003'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true,
            u"raise exception using message = 'yf_guard_yf_ypckd0_planted:零售价为无效数据!*', errcode = 'YF004'"_sql,
            "a guard's refusal without its name or its kind's code"},
        {true,
            u"raise exception using message = 'yf_guard_yf_ypckd0_planted:单据已经确认,不能删除!*', errcode = 'YF003'"_sql,
            nullptr},
        {true, u"raise exception using message = 'yf_guard_yf_ypckd0_planted:只能由系统修改!*', errcode = 'YF005'"_sql,
            nullptr},
        {false, u"raise exception 'yf_planted_refusal:操作员%不属于本药房,不能发药!*', 1"_sql,
            "a routine's refusal without its kind's code"},
        {false, u"raise exception 'yf_planted_refusal:%的零售价为无效数据!*', 1 using errcode = 'P0001'"_sql,
            "a routine's refusal without its kind's code"},
        {false, u"raise exception using message = 'yf_planted_refusal:单据已经确认,不能修改!*', errcode = 'YF005'"_sql,
            "a routine's refusal without its kind's code"},
        {false, u"raise exception using message = 'yf_planted_refusal:药品的数量无效!*', errcode = 'XX000'"_sql,
            "a routine's refusal without its kind's code"},
        {false, u"raise exception using message = 'yf_planted_refusal:单据不属于本药房!*', errcode = 'YF004'"_sql,
            nullptr},
        {false, u"raise exception 'yf_planted_refusal:%,不能确认!*', v_why"_sql,
            "a routine's refusal without its kind's code"},
        {false, u"raise exception 'yf_planted_refusal:%,不能删除!*', v_why using errcode = 'YF004'"_sql, nullptr},
        {false, u"raise exception 'yf_planted_refusal:%!*', v_into"_sql, "a routine's refusal without its kind's code"},
    };
    Sql guard = u"create function yf_guard_yf_ypckd0_planted() returns trigger language plpgsql as $$ begin"_sql;
    Sql routine = u"create function yf_planted_refusal() returns void language plpgsql as $$"
                  " declare v_why varchar := yf_department_refusal('单据', 1, 2, 3); v_into varchar;"
                  " begin select yf_department_refusal('单据', 1, 2, 3) into v_into;"_sql;
    for (const auto& r : refusals) {
        Sql& body = r.guard ? guard : routine;
        body += u" if false then "_sql;
        body += r.raise;
        body += u"; end if;"_sql;
    }
    guard += u" return new; end $$"_sql;
    routine += u" end $$"_sql;
    db.Exec(guard);
    db.Exec(u"create trigger yf_guard_yf_ypckd0_planted before update on YF_YPRKD0 for each row"
            " execute function yf_guard_yf_ypckd0_planted()"_sql);
    db.Exec(routine);
    // The stock-out booking's refusals without its code, with another, or under no name.
    db.Exec(u"create or replace function yf_stock_out_book() returns trigger language plpgsql as $$ begin"
            " if new.CKZT00 = 'a' then raise exception 'yf_stock_out_book:药房正在盘点,不能确认出库单!*';"
            " elsif new.CKZT00 = 'b' then"
            " raise exception 'yf_stock_out_book:药房正在调价,不能确认出库单!*' using errcode = 'P0001';"
            " elsif new.CKZT00 = 'c' then raise exception '%的出库数量无效!', 'x' using errcode = 'YF002';"
            " elsif new.CKZT00 = 'd' then raise exception 'yf_stock_out_book:%的出库数量无效!*', 'x'"
            " using errcode = 'YF002'; end if; return null; end $$"_sql);
    // A code only one routine raises, raised by another that does not answer it; and by one that does.
    db.Exec(u"create function yf_planted_short() returns void language plpgsql as $$ begin"
            " raise exception using message = 'yf_planted_short:药品库存不足!*', errcode = 'YF001'; end $$;"
            " create function yf_planted_answered() returns void language plpgsql as $$ begin"
            " raise exception using message = 'yf_planted_answered:x!*', errcode = 'YF002';"
            " exception when sqlstate 'YF002' then null; end $$"_sql);
    const QString named = Faults(db);
    EXPECT_TRUE(named.contains(u"a guard not named after its table: yf_yprkd0.yf_guard_yf_ypckd0_planted"_s))
        << named.toStdString();
    const QStringList lines = named.split(u'\n');
    for (const auto& r : refusals) {
        const QString raised
            = (r.guard ? u"yf_guard_yf_ypckd0_planted: "_s : u"yf_planted_refusal: "_s) + r.raise.Text().left(160);
        QStringList found;
        for (const QString& line : lines) {
            if (line.contains(raised))
                found << line.section(u": "_s, 0, 0);
        }
        EXPECT_EQ(found.join(u'\n'), r.fault ? QString::fromUtf8(r.fault) : QString()) << raised.toStdString() << "\n"
                                                                                       << named.toStdString();
    }
    EXPECT_TRUE(named.contains(u"a code of no kind: yf_guard_yf_ypckd0_planted YF009"_s)) << named.toStdString();
    EXPECT_TRUE(
        named.contains(QRegularExpression(u"(^|\n)a code of another routine's kind: [^\n]*yf_planted_short YF001"_s)))
        << named.toStdString();
    EXPECT_FALSE(named.contains(u"yf_planted_answered"_s)) << named.toStdString();
    const QString booking
        = lines.filter(QRegularExpression(u"^a routine's kind's refusal without its code or name: "_s)).join(u'\n');
    for (const QString& refusal :
        {u"yf_stock_out_book: raise exception 'yf_stock_out_book:药房正在盘点,不能确认出库单!*'"_s,
            u"yf_stock_out_book: raise exception 'yf_stock_out_book:药房正在调价,不能确认出库单!*' using errcode = "
            u"'P0001'"_s,
            u"yf_stock_out_book: raise exception '%的出库数量无效!', 'x' using errcode = 'YF002'"_s})
        EXPECT_TRUE(booking.contains(refusal)) << refusal.toStdString() << "\n" << named.toStdString();
    EXPECT_FALSE(booking.contains(u"yf_stock_out_book:%的出库数量无效"_s)) << named.toStdString();
}

// An open table is one any workstation writes: its line names every routine of the schema that reads it, by
// name or through a view made of it, and says why nothing they book comes from it, or says that no routine
// reads it. A routine that starts reading one fails here until its line says so.
QString OpenLinesAgainstTheRoutines(const TestDatabase& db)
{
    return db.Scalar(
        u"with recursive reads (tab, rel) as ("
        "   select m.tab, m.tab from yf_table_map() m where m.kind = 'open'"
        "   union select r.tab, v.relname::text collate \"default\" from reads r"
        "   join pg_depend d on d.refobjid = to_regclass('public.' || quote_ident(r.rel))"
        "    and d.classid = 'pg_rewrite'::regclass"
        "   join pg_rewrite w on w.oid = d.objid join pg_class v on v.oid = w.ev_class and v.oid <> d.refobjid),"
        " routines as (select distinct lower(p.proname) name, lower(p.prosrc) src from pg_proc p"
        "   where p.pronamespace = 'public'::regnamespace and p.proname <> 'yf_table_map'),"
        " found as (select m.tab, m.why, (select coalesce(string_agg(distinct r.name, ' ' order by r.name), '')"
        "     from routines r join reads x on x.tab = m.tab and r.src ~ ('(^|[^.[:alnum:]_])' || lower(x.rel) || "
        "'\\M'))"
        "     readers,"
        "   (select coalesce(string_agg(distinct r.name, ' ' order by r.name), '') from routines r"
        "     where lower(m.why) ~ ('(^|[^[:alnum:]_])' || r.name || '($|[^[:alnum:]_])')) named"
        "   from yf_table_map() m where m.kind = 'open')"
        " select coalesce(string_agg(tab || ' read by [' || readers || '], its line names [' || named || ']'"
        "   || case when (readers = '') <> (why like '%no routine reads it%')"
        "      then case when readers = '' then ', not that no routine reads it' else ', that none reads it' end"
        "      else '' end, E'\\n' order by tab), '')"
        " from found where readers <> named or (readers = '') <> (why like '%no routine reads it%')"_sql);
}

TEST(TableMap, AnOpenLineNamesTheRoutinesThatReadItsTable)
{
    TestDatabase db;
    EXPECT_EQ(OpenLinesAgainstTheRoutines(db), QString());
    // A routine that starts reading an open table, directly or through a view of it.
    db.Exec(u"create view yf_planted_view as select * from YF_MZLZCF;"
            " create function yf_planted_reader() returns bigint language sql as"
            " 'select count(*) from yf_planted_view';"
            " create function yf_planted_direct() returns bigint language sql as 'select count(*) from bm_zj0000'"_sql);
    const QString planted = OpenLinesAgainstTheRoutines(db);
    EXPECT_TRUE(planted.contains(u"yf_mzlzcf read by [yf_planted_reader], its line names []"_s))
        << planted.toStdString();
    EXPECT_TRUE(planted.contains(u"bm_zj0000 read by [yf_planted_direct], its line names []"_s))
        << planted.toStdString();
}

// Through a view, the module's role would write with the owner's rights: the stock ledger's batches, the staff
// table the department check reads. It writes only the views of its own work rows.
TEST(TableMap, NoViewWritesATableForTheModule)
{
    TestDatabase db;
    auto module = db.Connect();
    const struct
    {
        const char* what;
        Sql sql;
    } writes[] = {
        {"the batches a document moved", u"update VW_YF_YPXHL0 set JZRQ00 = '20000101'"_sql},
        {"the stock ledger", u"update VW_YF_YPPDXHL set JZSJ00 = '00:00:00'"_sql},
        {"a staff member",
            u"insert into VW_YF_CFYS (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00)"
            " values (99999, '冒名', 'X99', 401, '1')"_sql},
        {"a staff member's badge", u"update VW_YF_FHR000 set XKH000 = 'X' || XKH000"_sql},
        {"a prescription's line", u"delete from VW_SF_CFMX00"_sql},
    };
    const QList<SnapshotTable> tables {{u"YF_DJPCMX"_sql}, {u"BM_YGBM00"_sql}, {u"YF_MZCFMX"_sql}};
    const QString books = Snapshot(db, tables);
    for (const auto& w : writes)
        EXPECT_TRUE(Committed(*module, w.sql).startsWith(u"42501 permission denied for view "_s)) << w.what;
    EXPECT_EQ(Snapshot(db, tables), books);

    // The session's own lists are still written through their views.
    const Sql own[]
        = {u"insert into YF_CFLSH0 values ('M0001')"_sql, u"insert into YF_BQTYKD_TEMP (YPQLPC) values (1)"_sql,
            u"insert into YF_YPCKMX_TEMP (YPNM00, CKSL00) values (1001, 1)"_sql};
    for (const Sql& sql : own)
        EXPECT_EQ(Committed(*module, sql), QString()) << sql.Text().toStdString();
}

} // namespace table_map
