// What the module's role and the report role may do in a database db/load built.

#include "Database.h"
#include "ReportDatabase.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

TestDatabase* rightsDb = nullptr;

// Runs one statement on `db` (committed, unless inside a transaction of someone else's); the server's
// message when it is refused, "" when it ran.
QString Refusal(Database& db, const Sql& sql)
{
    try {
        if (db.InTransaction()) {
            Query q(sql, &db);
            q.Open();
            return {};
        }
        Transaction tx(&db);
        Query q(sql, &db);
        q.Open();
        tx.Commit();
        return {};
    } catch (const DbError& e) {
        return e.Message().isEmpty() ? u"refused"_s : e.Message();
    }
}

} // namespace

class RoleRightsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { rightsDb = new TestDatabase; }
    static void TearDownTestSuite()
    {
        delete rightsDb;
        rightsDb = nullptr;
    }
    QString Clock() const
    {
        return rightsDb->Scalar(u"select count(*) || '/' || coalesce(max(pinned)::text, '') from yf_clock"_sql);
    }
};

TEST_F(RoleRightsTest, TheModulesRoleWritesItsTablesButNeitherTheClockNorFiles)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    EXPECT_EQ(Refusal(*module, u"select current_user from dual"_sql), QString());
    Query who(u"select current_user U, r.rolsuper S from pg_roles r where r.rolname = current_user"_sql, module.get());
    who.Open();
    EXPECT_EQ(who.FieldByName(u"U"_s).AsString(), TestDatabase::ModuleRole());
    EXPECT_EQ(who.FieldByName(u"S"_s).AsString(), u"f"_s);

    // Its daily work: a row written, a number drawn.
    EXPECT_EQ(Refusal(*module,
                  u"with d as (update YF_MZCF00 set BZ0000 = BZ0000 where CFLSH0 = (select min(CFLSH0) from YF_MZCF00)"
                  " returning 1) select count(*) from d"_sql),
        QString());
    EXPECT_EQ(Refusal(*module, u"select nextval('SQ_YJ_YW0000_SFDJH0') from dual"_sql), QString());

    rightsDb->PinClock(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    const QString pinned = Clock();
    ASSERT_EQ(pinned, u"1/2024-03-01 08:00:00"_s);
    const Sql refused[] = {
        u"with d as (delete from yf_clock returning 1) select count(*) from d"_sql,
        u"with d as (update yf_clock set pinned = pinned + interval '1 day' returning 1) select count(*) from d"_sql,
        u"with d as (insert into yf_clock values (now()) returning 1) select count(*) from d"_sql,
        u"select yf_pin_clock('2030-01-01') from dual"_sql,
        u"select yf_unpin_clock() from dual"_sql,
        u"select setval('SQ_YJ_YW0000_SFDJH0', 424242) from dual"_sql,
        u"select pg_read_file('/etc/hostname') from dual"_sql,
        u"select pg_ls_dir('.') from dual"_sql,
    };
    for (const Sql& sql : refused) {
        EXPECT_NE(Refusal(*module, sql), QString()) << sql.Text().toStdString();
    }
    EXPECT_EQ(Clock(), pinned);
    // ... and it still reads the pinned clock.
    Query now(u"select to_char(sysdate, 'YYYY-MM-DD') D from dual"_sql, module.get());
    now.Open();
    EXPECT_EQ(now.FieldByName(u"D"_s).AsString(), u"2024-03-01"_s);
    rightsDb->UnpinClock();
    EXPECT_EQ(Clock(), u"0/"_s);
}

TEST_F(RoleRightsTest, TheReportRoleOnlyReads)
{
    const std::unique_ptr<Database> module = rightsDb->Connect();
    ReportRun run(module.get());
    Query who(
        u"select current_user U, current_setting('transaction_read_only') R, count(*) N from YF_MZCF00"_sql, run.Db());
    who.Open();
    EXPECT_EQ(who.FieldByName(u"U"_s).AsString(), TestDatabase::ReportRole());
    EXPECT_EQ(who.FieldByName(u"R"_s).AsString(), u"on"_s);
    EXPECT_GT(who.FieldByName(u"N"_s).AsInteger(), 0);
    const QString before = rightsDb->Scalar(u"select last_value from SQ_YJ_YW0000_SFDJH0"_sql);
    // Outside the run's transaction too, by its rights alone.
    const std::unique_ptr<Database> bare
        = Database::Open(u"dbname="_s + rightsDb->Name() + u" user="_s + TestDatabase::ReportRole());
    for (Database* db : {run.Db(), bare.get()}) {
        for (const Sql sql : {u"select nextval('SQ_YJ_YW0000_SFDJH0') from dual"_sql,
                 u"with d as (update YF_MZCF00 set BZ0000 = 'x' returning 1) select count(*) from d"_sql,
                 u"select yf_pin_clock('2030-01-01') from dual"_sql}) {
            EXPECT_NE(Refusal(*db, sql), QString()) << sql.Text().toStdString();
        }
    }
    EXPECT_EQ(rightsDb->Scalar(u"select last_value from SQ_YJ_YW0000_SFDJH0"_sql), before);
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from YF_MZCF00 where BZ0000 = 'x'"_sql), u"0"_s);
}

// Tables the owner makes later (a fixture, a site's own table) are the module's to use at once.
TEST_F(RoleRightsTest, TablesMadeLaterByTheOwnerAreTheModulesToo)
{
    rightsDb->Exec(u"create table t_rights_later (id serial, txt varchar2(10))"_sql);
    const std::unique_ptr<Database> module = rightsDb->Connect();
    EXPECT_EQ(Refusal(*module,
                  u"with d as (insert into t_rights_later (txt) values ('a') returning id) select id from d"_sql),
        QString());
    EXPECT_EQ(rightsDb->Scalar(u"select count(*) from t_rights_later"_sql), u"1"_s);
}
