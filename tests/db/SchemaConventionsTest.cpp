#include "Database.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

class SchemaConventions : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite() { delete db; }
    static TestDatabase* db;
};
TestDatabase* SchemaConventions::db = nullptr;

TEST_F(SchemaConventions, EmptyTextIsStoredAsNullAndConcatenationSkipsNull)
{
    db->Exec("create table yf_probe (id numeric, txt varchar2(10)); select yf_attach_empty_string_triggers();"_sql);
    db->Exec("insert into yf_probe values (1, '')"_sql);
    EXPECT_EQ(db->Scalar("select count(*) from yf_probe where txt is null"_sql), "1");
    db->Exec("update yf_probe set txt = 'x'; update yf_probe set txt = ''"_sql);
    EXPECT_EQ(db->Scalar("select count(*) from yf_probe where txt is null"_sql), "1");
    EXPECT_EQ(db->Scalar("select 'a' || txt from yf_probe"_sql), "a");
}

TEST_F(SchemaConventions, EveryTableStoresEmptyTextAsNull)
{
    // No table of the reference schema may miss the trigger, not even one without a text column yet.
    EXPECT_EQ(
        db->Scalar(
            "select coalesce(string_agg(c.relname, ','), '') from pg_class c "
            "join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind = 'r' and c.relname not in ('yf_clock', 'yf_probe') "_sql
            "and not exists (select 1 from pg_trigger g where g.tgrelid = c.oid and g.tgname = 'yf_empty_as_null')"_sql),
        "");
    db->Exec("alter table XT_YHBMQX add column BZ0000 varchar2(20)"_sql);
    db->Exec("insert into XT_YHBMQX (YGBH00, BMBH00, BZ0000) values (-1, -1, '')"_sql);
    EXPECT_EQ(db->Scalar("select count(*) from XT_YHBMQX where YGBH00 = -1 and BZ0000 is null"_sql), "1");
}

TEST_F(SchemaConventions, ColumnsOfTablesAndViewsAreVarchar2OrNumeric)
{
    // A text-typed column would concatenate NULL to NULL, unlike every varchar2 column. Pictures are bytes.
    EXPECT_EQ(
        db->Scalar(
            "select coalesce(string_agg(table_name || '.' || column_name || ':' || udt_name, ','), '') "
            "from information_schema.columns where table_schema = 'public' "_sql
            "and table_name not in ('yf_clock', 'yf_probe', 'yf_signed_in') and udt_name not in ('varchar2', 'numeric', 'bytea')"_sql),
        "");
    EXPECT_EQ(
        db->Scalar("select YBLBMC || YBZXLB || SFKYYY from VW_YF_DMYPSRTS where YFBMBH = 401 and YPNM00 = 1003"_sql),
        "非医保N");
}

TEST_F(SchemaConventions, ViewsComposeTextsOnlyWithTheConcatenationThatSkipsNull)
{
    // A trim, substr, to_char or case part is text, and text || NULL is NULL: every view composes with
    // varchar2 parts, so an empty part adds nothing. The views whose rules hold a text concatenation:
    const Sql textConcatenations
        = "select coalesce(string_agg(c.relname, ',' order by c.relname), '') from pg_rewrite r"
          " join pg_class c on c.oid = r.ev_class join pg_namespace n on n.oid = c.relnamespace"
          " where n.nspname = 'public' and r.ev_action::text ~ (':opfuncid ('"
          " || 'textcat'::regproc::oid || '|' || 'textanycat'::regproc::oid || '|' || 'anytextcat'::regproc::oid"
          " || ') ')"_sql;
    EXPECT_EQ(db->Scalar(textConcatenations), "");

    db->Exec("create view yf_concat_probe as select trim(' a ') || cast(null as varchar2) t,"
             " cast(' b ' as varchar2) || cast(null as varchar2) v"_sql);
    EXPECT_EQ(db->Scalar(textConcatenations), "yf_concat_probe");
    EXPECT_EQ(db->Scalar("select coalesce(t, '<null>') || '/' || v from yf_concat_probe"_sql), "<null>/ b ");
    db->Exec("drop view yf_concat_probe"_sql);
}

TEST_F(SchemaConventions, RoutinesComposeTextsWholeWhenAPartIsEmpty)
{
    const struct
    {
        const char* what;
        Sql sql;
        const char* text;
    } cases[] {
        {"stock without its stock unit", "select SF_YF_GETYPKCZLXX(25, 2, 10, 5, null, '片', '粒')"_sql, "21片"},
        {"stock without its measure unit", "select SF_YF_GETYPKCZLXX(25, 2, 10, 5, '盒', null, '粒')"_sql, "2盒1"},
        {"a signature's extra information", "select SF_YF_CAJHJK('a', null, null, 'd', null)"_sql, "|d||"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db->Scalar(c.sql), QString::fromUtf8(c.text)) << c.what;

    // A count that names no sheet is refused in words, not with an empty message.
    db->Exec("do $$ declare done numeric; message varchar; detail varchar; begin"
             " call SP_YF_BGPDZT(null, '1', 1021, 401, 'N', done, message, detail);"
             " if message is distinct from '盘点单不存在！' then"
             " raise exception 'the refusal reads [%]', coalesce(message, '<null>'); end if; end $$"_sql);
}

TEST_F(SchemaConventions, PinnedClockIsWhatSysdateReads)
{
    db->PinClock(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)));
    EXPECT_EQ(db->Scalar("select to_char(sysdate(), 'yyyymmdd') || ' ' || to_char(sysdate(), 'hh24:mi:ss')"_sql),
        "20260301 08:05:09");
    // Date arithmetic counts days, as the return and expiry checks do it.
    EXPECT_EQ(db->Scalar("select trunc(sysdate() - to_date('20260220', 'YYYYMMDD'))"_sql), "9");
    EXPECT_EQ(db->Scalar("select to_char(sysdate() - 1, 'yyyymmdd') || to_char(sysdate() + 1, 'yyyymmdd')"_sql),
        "2026022820260302");
    db->UnpinClock();
    EXPECT_NE(db->Scalar("select to_char(sysdate(), 'yyyymmdd')"_sql), "20260301");
}

TEST_F(SchemaConventions, DateTextsFollowTheSiteZone)
{
    // A new connection takes the database's settings: the server clock reads eight hours ahead of UTC.
    const auto hoursAheadOfUtc = [] {
        const std::unique_ptr<Database> fresh = db->Connect();
        Query q("select round(extract(epoch from (sysdate() - (now() at time zone 'UTC'))) / 3600) H"_sql, fresh.get());
        q.Open();
        return q.FieldByName(QStringLiteral("H")).AsString();
    };
    db->Exec("select yf_configure_database('Asia/Shanghai')"_sql);
    EXPECT_EQ(hoursAheadOfUtc(), "8");
    db->Exec("select yf_configure_database('UTC')"_sql);
    EXPECT_EQ(hoursAheadOfUtc(), "0");
}
