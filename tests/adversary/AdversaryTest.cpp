// The adversary over each routine that moves stock or money: RapidCheck's RC_PARAMS (seed, max_success) set
// the run; ctest runs a short one with a fixed seed, scripts/adversary (YF_ADVERSARY_PARAMS) as long as one likes.

#include "Adversary.h"
#include "TestDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace adversary {

// A routine shown by its name in the test's output.
void PrintTo(const Routine& routine, std::ostream* os)
{
    *os << routine.name.toStdString();
}

} // namespace adversary

namespace {

class Adversary : public ::testing::TestWithParam<adversary::Routine>
{
protected:
    static void SetUpTestSuite() { adversary::TakeLongRunSettings(); }
};

TEST_P(Adversary, TamperedRowsBookNothingTheHonestRoadDoesNot)
{
    // Each routine books from its own fixture: a copy of its own, so one routine's fixture is not another's.
    TestDatabase own;
    const QStringList failures = adversary::Attack(own, GetParam());
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u"\n\n"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routines, Adversary, ::testing::ValuesIn(adversary::Routines()),
    [](const ::testing::TestParamInfo<adversary::Routine>& p) { return p.param.name.toStdString(); });

} // namespace

namespace {

// Each entry routine of the module that writes a table of the books (the ledgers, the accounts, the fees and
// charges, the refunds, the drugs' prices), itself or through the routines it calls and the triggers on the tables
// it writes, read from the routines' text: the table named with its schema or without, or given to format() for an
// execute, alone or after its schema. more: routines read as entry routines besides the module's.
QStringList RoutinesThatBook(const TestDatabase& db, const QStringList& more = {})
{
    const Sql writes = uR"sql(lateral (
  select m from regexp_matches(f.src,
    '(insert\s+into|update|delete\s+from)\s+(?:"?[a-z_0-9%]+"?\.)?"?([a-z_0-9]+)', 'gi') m
  union all
  select m from regexp_matches(f.src, 'format\s*\(\s*''\s*(insert\s+into|update|delete\s+from)\s+(?:[a-z_0-9]+\.)?%[is][^'']*''\s*,\s*''(?:[a-z_0-9]+\.)?([a-z_0-9]+)''', 'gi') m
  union all
  select m from regexp_matches(f.src, 'format\s*\(\s*''\s*(insert\s+into|update|delete\s+from)\s+%[is]\.%[is][^'']*''\s*,\s*''[a-z_0-9]+''\s*,\s*''([a-z_0-9]+)''', 'gi') m
) w (m))sql"_sql;
    const Sql query = u"with recursive"
                      " fns as (select lower(p.proname)::text collate \"C\" nm, string_agg(p.prosrc, ' ') src"
                      "  from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                      "  where n.nspname = current_schema() group by 1),"
                      " edges as (select distinct f.nm a, lower(m[1])::text collate \"C\" b"
                      "  from fns f, regexp_matches(f.src, '([a-z_][a-z_0-9]*)\\s*\\(', 'gi') m"
                      "  where lower(m[1]) in (select nm from fns) and lower(m[1]) <> f.nm"
                      " union"
                      " select w.nm, lower(p.proname)::text collate \"C\""
                      "  from (select distinct f.nm, lower(w.m[2]) tab from fns f, "_sql
        + writes
        + u") w join pg_class c on c.relname = w.tab join pg_trigger t on t.tgrelid = c.oid and not t.tgisinternal"
          "  join pg_proc p on p.oid = t.tgfoid),"
          " reach(root, fn) as (select r::text collate \"C\", r::text collate \"C\""
          "  from unnest(yf_module_routines() || string_to_array(:MORE, ',')) r"
          "  union select reach.root, edges.b from reach join edges on edges.a = reach.fn)"
          " select string_agg(distinct r.root, ',' order by r.root) from reach r join fns f on f.nm = r.fn, "_sql
        + writes
        + u" where lower(w.m[2]) in ('yf_ypmxz0', 'yk_ypmxz0', 'sf_brzhxx', 'zy_brzhxx', 'sf_yktzf0', 'sf_brfy00',"
          " 'sf_djzffs', 'sf_fymx00', 'zy_fymx00', 'yf_mztytf', 'sf_ybjsfhmst', 'bm_yd0000')"_sql;
    return db.Scalar(query, {{u"MORE"_s, more.join(u',')}}).split(u',', Qt::SkipEmptyParts);
}

// Whether one of the adversary's roads runs the routine: as its booking, or as what may follow it.
bool HasRoad(const QString& routine)
{
    const QRegularExpression called(u"\\b%1\\s*\\("_s.arg(routine), QRegularExpression::CaseInsensitiveOption);
    for (const auto& r : adversary::Routines()) {
        QStringList calls = r.after + r.nothingMore;
        calls << r.call;
        for (const QString& call : calls) {
            if (called.match(call).hasMatch())
                return true;
        }
    }
    return false;
}

// A routine that credits an account through its table named with its schema, or through execute format() with the
// table as an argument, writes the books as much as one that names the table plainly; one that only reads does not.
TEST(AdversaryRoads, TheReaderFindsEveryWriteOfARoutine)
{
    TestDatabase db;
    db.Exec(uR"sql(
create function yf_planted_plain() returns void language plpgsql as $$ begin
  update SF_BRZHXX set XJYE00 = XJYE00 + 1 where BRID00 = 50001; end $$;
create function yf_planted_schema() returns void language plpgsql as $$ begin
  update public.SF_BRZHXX set XJYE00 = XJYE00 + 1 where BRID00 = 50001; end $$;
create function yf_planted_format() returns void language plpgsql as $$ begin
  execute format('update %I set XJYE00 = XJYE00 + 1 where BRID00 = $1', 'sf_brzhxx') using 50001; end $$;
create function yf_planted_format_schema() returns void language plpgsql as $$ begin
  execute format('insert into %I.%I (BRID00, JE0000) values ($1, 1)', 'public', 'sf_brfy00') using 50001; end $$;
create function yf_planted_reader() returns void language plpgsql as $$ begin
  perform 1 from SF_BRZHXX; execute format('select 1 from %I', 'sf_brzhxx'); end $$)sql"_sql);
    const QStringList planted {u"yf_planted_format"_s, u"yf_planted_format_schema"_s, u"yf_planted_plain"_s,
        u"yf_planted_reader"_s, u"yf_planted_schema"_s};
    const QStringList found = RoutinesThatBook(db, planted);
    QStringList booking;
    for (const QString& routine : planted) {
        if (found.contains(routine))
            booking << routine;
    }
    EXPECT_EQ(booking,
        (QStringList {
            u"yf_planted_format"_s, u"yf_planted_format_schema"_s, u"yf_planted_plain"_s, u"yf_planted_schema"_s}));
}

// Each routine a workstation calls to write a document (an edit routine, a retyping, a reversal), with the owner's
// rights or its own, is tried by every road that reads a table it writes: the catalogue's list, not the roads',
// decides.
TEST(AdversaryRoads, EveryEditRoutineOfARoadsRowsIsOneOfItsWrites)
{
    TestDatabase db;
    QStringList missing;
    for (const auto& r : adversary::Routines()) {
        QStringList calls = r.edits + r.after + r.nothingMore;
        calls << r.call;
        for (const auto& target : r.targets) {
            const QStringList editors
                = db.Scalar(uR"sql(select string_agg(distinct lower(p.proname), ',') from pg_proc p,
  regexp_matches(p.prosrc, '(insert\s+into|update|delete\s+from)\s+(?:[a-z_0-9%]+\.)?([a-z_0-9]+)', 'gi') m
 where lower(p.proname) = any (yf_module_routines()) and p.proname ~* '(_edit$|rekind|pccx$)'
   and lower(m[2]) = lower(:T))sql"_sql,
                        {{u"T"_s, target.table}})
                      .split(u',', Qt::SkipEmptyParts);
            for (const QString& editor : editors) {
                const QRegularExpression called(
                    u"\\b%1\\s*\\("_s.arg(editor), QRegularExpression::CaseInsensitiveOption);
                if (std::none_of(
                        calls.begin(), calls.end(), [&](const QString& c) { return called.match(c).hasMatch(); }))
                    missing << r.name + u": "_s + editor + u" of "_s + target.table;
            }
        }
    }
    EXPECT_EQ(missing, QStringList()) << "write rows a road reads, but the road never calls them";
}

TEST(AdversaryRoads, EveryRoutineThatWritesTheBooksHasARoadOrTheMapSaysWhyNot)
{
    TestDatabase db;
    const QStringList booking = RoutinesThatBook(db);
    // The reader of the routines' text finds the routines it must: a booking, a money routine, a price.
    for (const char* known : {"sp_yf_ypckd0_audit", "sp_yf_mzcfcl", "yf_credit_prepaid_payment", "sp_yf_yptj"})
        EXPECT_TRUE(booking.contains(QString::fromLatin1(known))) << known;
    const QStringList excused = db.Scalar(u"select string_agg(routine, ',') from yf_routines_without_road()"_sql)
                                    .split(u',', Qt::SkipEmptyParts);
    QStringList missing;
    for (const QString& routine : booking) {
        if (!HasRoad(routine) && !excused.contains(routine))
            missing << routine;
    }
    EXPECT_EQ(missing, QStringList()) << "write the books, but the adversary has no road for them";
    // A reason stands only for a routine that writes the books and has no road.
    QStringList stale;
    for (const QString& routine : excused) {
        if (!booking.contains(routine) || HasRoad(routine))
            stale << routine;
    }
    EXPECT_EQ(stale, QStringList()) << "excused in yf_routines_without_road, but booking nothing or with a road";
}

} // namespace
