// Parameters and dialect rewrites of SQL text: what the server receives.

#include "SqlText.h"

#include <gtest/gtest.h>

namespace {

// One row of the rewrite tables. Each row checks both results of a single Parse call: the text
// with its numbered placeholders and the list of parameter names.
struct RewriteCase
{
    const char* sql;
    const char* sent;
    // Names in the order of their $ numbers, spelled as first written: ":A, :b ... :a ... :B"
    // gives {"A", "b"}, so $1 is A and $2 is b.
    QStringList params;
};

class SqlTextRewrite : public ::testing::TestWithParam<RewriteCase>
{
};

// Runs for the rows of both suites below, so a dialect row also proves that its rewrite adds or
// loses no parameter. Neither check stops the other, so a failing row shows the text and the names
// together.
TEST_P(SqlTextRewrite, SendsTheServerText)
{
    const RewriteCase& c = GetParam();
    const sqltext::ParsedSql p = sqltext::Parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(QString::fromUtf8(p.text), QString::fromUtf8(c.sent));
    EXPECT_EQ(p.paramNames, c.params);
}

// A line comment ends at its newline: in the "a:b" row :C is skipped, and :D on the next line
// becomes $1. A doubled quote does not end a string, so 'it''s :X' stays whole.
INSTANTIATE_TEST_SUITE_P(Params, SqlTextRewrite,
    ::testing::Values(RewriteCase {"select * from t where a = :CFLSH0", "select * from t where a = $1", {"CFLSH0"}},
        // One name used twice (in any case) is one parameter.
        RewriteCase {
            "select :A, :b from t where x = :a or y = :B", "select $1, $2 from t where x = $1 or y = $2", {"A", "b"}},
        // Casts, quoted text, quoted names and comments hold no parameters.
        RewriteCase {"select x::text, ':NOT' from t where y = :Y", "select x::text, ':NOT' from t where y = $1", {"Y"}},
        RewriteCase {"select \"a:b\" from t -- :C\nwhere d = :D /* :E */",
            "select \"a:b\" from t -- :C\nwhere d = $1 /* :E */", {"D"}},
        RewriteCase {"select 'it''s :X' from t where a=:A", "select 'it''s :X' from t where a=$1", {"A"}},
        RewriteCase {"select $$ :X $$ from dual", "select $$ :X $$ from dual", {}},
        RewriteCase {
            "select to_char(sysdate,'hh24:mi:ss') from dual", "select to_char(sysdate(),'hh24:mi:ss') from dual", {}}));

INSTANTIATE_TEST_SUITE_P(Dialect, SqlTextRewrite,
    ::testing::Values(RewriteCase {"select sysdate from dual", "select sysdate() from dual", {}},
        RewriteCase {"select SYSDATE-1 from dual", "select sysdate()-1 from dual", {}},
        RewriteCase {
            "update t set d = to_char(SysDate,'yyyymmdd')", "update t set d = to_char(sysdate(),'yyyymmdd')", {}},
        // Already a call, qualified, quoted, or commented: left alone.
        RewriteCase {"select sysdate() from dual", "select sysdate() from dual", {}},
        RewriteCase {"select oracle.sysdate from dual", "select oracle.sysdate from dual", {}},
        RewriteCase {"select 'sysdate' -- sysdate\nfrom dual", "select 'sysdate' -- sysdate\nfrom dual", {}},
        RewriteCase {"select sysdate_x from dual", "select sysdate_x from dual", {}},
        RewriteCase {"select SQ_XT_BGSZJY_BGSZID.nextVal NewId from dual",
            "select nextval('SQ_XT_BGSZJY_BGSZID') NewId from dual", {}},
        RewriteCase {"insert into t values (SQ_X.NEXTVAL, :A)", "insert into t values (nextval('SQ_X'), $1)", {"A"}},
        RewriteCase {"select sq_x.currval from dual", "select currval('sq_x') from dual", {}},
        RewriteCase {"select his.SQ_X.NextVal from dual", "select nextval('his.SQ_X') from dual", {}},
        RewriteCase {
            "select 'SQ_X.NEXTVAL', t.nextval_col from t", "select 'SQ_X.NEXTVAL', t.nextval_col from t", {}}));

// Read is the narrow answer: a select that locks rows or writes into a target is Other, and so is
// a with query that hides a delete.
TEST(SqlTextKind, TellsCommitRollbackAndPlainReads)
{
    using K = sqltext::StatementKind;
    const std::pair<const char*, K> cases[] = {
        {"COMMIT", K::Commit},
        {" Commit ;", K::Commit},
        {"commit work", K::Commit},
        {"RollBack", K::Rollback},
        {"rollback\n", K::Rollback},
        {"commit_log", K::Other},
        {"  ", K::Empty},
        {"-- nothing", K::Empty},
        {"select * from t", K::Read},
        {"SELECT 1 FROM t FOR UPDATE", K::Other},
        {"with a as (delete from t returning *) select * from a", K::Other},
        {"select x into y from t", K::Other},
        {"update t set a = 1", K::Other},
    };
    for (const auto& [sql, kind] : cases) {
        // Compared as plain integers; the streamed SQL tells which row failed.
        EXPECT_EQ(int(sqltext::Parse(QString::fromLatin1(sql)).kind), int(kind)) << sql;
    }
}

} // namespace
