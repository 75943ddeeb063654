#include "TestDatabase.h"

#include <gtest/gtest.h>

class SchemaConventions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TestDatabase; }
    static void TearDownTestSuite() { delete db; }
    static TestDatabase* db;
};
TestDatabase* SchemaConventions::db = nullptr;

TEST_F(SchemaConventions, EmptyTextIsStoredAsNullAndConcatenationSkipsNull)
{
    db->Exec("create table yf_probe (id numeric, txt varchar2(10)); select yf_attach_empty_string_triggers();");
    db->Exec("insert into yf_probe values (1, '')");
    EXPECT_EQ(db->Scalar("select count(*) from yf_probe where txt is null"), "1");
    db->Exec("update yf_probe set txt = 'x'; update yf_probe set txt = ''");
    EXPECT_EQ(db->Scalar("select count(*) from yf_probe where txt is null"), "1");
    EXPECT_EQ(db->Scalar("select 'a' || txt from yf_probe"), "a");
}

TEST_F(SchemaConventions, EveryTableStoresEmptyTextAsNull)
{
    // No table of the reference schema may miss the trigger.
    EXPECT_EQ(db->Scalar("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname = 'public' and c.relkind = 'r' and c.relname not in ('yf_clock', 'yf_probe') "
                         "and exists (select 1 from information_schema.columns k where k.table_name = c.relname "
                         "            and k.table_schema = 'public' and k.udt_name in ('varchar2', 'varchar', 'text', 'bpchar')) "
                         "and not exists (select 1 from pg_trigger g where g.tgrelid = c.oid and g.tgname = 'yf_empty_as_null')"),
              "0");
}

TEST_F(SchemaConventions, PinnedClockIsWhatSysdateReads)
{
    db->PinClock(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)));
    EXPECT_EQ(db->Scalar("select to_char(sysdate(), 'yyyymmdd') || ' ' || to_char(sysdate(), 'hh24:mi:ss')"),
              "20260301 08:05:09");
    db->UnpinClock();
    EXPECT_NE(db->Scalar("select to_char(sysdate(), 'yyyymmdd')"), "20260301");
}

TEST_F(SchemaConventions, DateTextsFollowTheSiteZone)
{
    db->Exec("select yf_configure_database('Asia/Shanghai')");
    // A new connection takes the database's settings: the server clock reads eight hours ahead of UTC.
    EXPECT_EQ(db->Scalar("select round(extract(epoch from (sysdate() - (now() at time zone 'UTC'))) / 3600)"), "8");
    db->Exec("select yf_configure_database('UTC')");
    EXPECT_EQ(db->Scalar("select round(extract(epoch from (sysdate() - (now() at time zone 'UTC'))) / 3600)"), "0");
}
