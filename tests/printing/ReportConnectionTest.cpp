#include "TemplateFixture.h"

#include "ReportDatabase.h"

// The template's own SQL runs as the report role: whatever it calls, nothing is written, and the module's
// next commit saves nothing of it.
class ReportConnectionTest : public TemplateSuite
{
protected:
    void SetUp() override
    {
        TemplateSuite::SetUp();
        // A function that writes, as a template's SQL might call one: it charges a prescription.
        rx = testDb->Scalar(u"select CFLSH0 from YF_MZCF00 where CFZT00 = '0' order by CFLSH0 limit 1"_sql);
        testDb->Exec(u"create or replace function t_report_charges() returns varchar language plpgsql as $$"
                     " declare no varchar; begin select min(CFLSH0) into no from YF_MZCF00 where CFZT00 = '0';"
                     " update YF_MZCF00 set CFZT00 = '1' where CFLSH0 = no; return no; end $$"_sql);
        // Opened to the report role as well: even then the read-only run stops it.
        testDb->Exec(
            u"grant execute on function t_report_charges() to "_sql + Sql::PlainName(TestDatabase::ReportRole()));
        ASSERT_FALSE(rx.isEmpty());
    }
    QString Sequence() const { return testDb->Scalar(u"select last_value from SQ_YJ_YW0000_SFDJH0"_sql); }
    QString State() const
    {
        return testDb->Scalar(u"select CFZT00 from YF_MZCF00 where CFLSH0 = :NO"_sql, {{u"NO"_s, rx}});
    }
    QString rx;
};

TEST_F(ReportConnectionTest, TemplateSqlThatWritesOrReadsFilesFailsAndChangesNothing)
{
    struct Case
    {
        const char* what;
        QString sql;
        QString message;
        QString detail; // in LastErrorDetail
    };
    const QString refused
        = u"自定义报表模板“测试模板”（模板ID 901）的SQL语句要修改数据或使用报表不能用的功能，不能执行！"_s;
    const Case cases[] = {
        {"moves a sequence", u"select setval('SQ_YJ_YW0000_SFDJH0', 424242) A from dual"_s, refused,
            u"permission denied"_s},
        {"charges a prescription", u"select x.* from (select t_report_charges() A) x"_s, refused,
            u"read-only transaction"_s},
        {"reads a server file", u"select pg_read_file('/etc/hostname') A from dual"_s, refused, u"permission denied"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Header(c.sql);
        Label(1, {}, u"A"_s);
        const QString sequence = Sequence();
        {
            // The module has work of its own open: its commit must save nothing the template did.
            Transaction tx;
            connection->Execute(u"update YF_MZCF00 set BZ0000 = BZ0000 where CFLSH0 = :NO"_sql, {{u"NO"_s, rx}});
            TPrintTemplate tpl;
            EXPECT_FALSE(tpl.Load(u"T"_s, kId));
            EXPECT_EQ(tpl.LastError, c.message);
            EXPECT_TRUE(tpl.LastErrorDetail.contains(c.detail)) << tpl.LastErrorDetail.toStdString();
            tx.Commit();
        }
        EXPECT_EQ(Sequence(), sequence);
        EXPECT_EQ(State(), u"0"_s);
    }
}

TEST_F(ReportConnectionTest, TemplateSqlReadsAsTheReportRoleAndLeavesNoTransactionOpen)
{
    Header(u"select current_user A, current_setting('transaction_read_only') B from dual"_s);
    TPrintTemplate tpl;
    ASSERT_TRUE(tpl.Load(u"T"_s, kId)) << tpl.LastError.toStdString();
    ASSERT_NE(tpl.MainData, nullptr);
    EXPECT_EQ(tpl.MainData->FieldByName(u"A"_s).AsString(), TestDatabase::ReportRole());
    EXPECT_EQ(tpl.MainData->FieldByName(u"B"_s).AsString(), u"on"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from pg_stat_activity where datname = :DB"
                             " and usename = :ROLE and state <> 'idle'"_sql,
                  {{u"DB"_s, testDb->Name()}, {u"ROLE"_s, TestDatabase::ReportRole()}}),
        u"0"_s);
}

TEST_F(ReportConnectionTest, AnEarlierRunCannotTurnTheNextOneWritable)
{
    // A statement may change the session's default; the run it belongs to is rolled back, and with it the change.
    Header(u"select set_config('default_transaction_read_only', 'off', false) A from dual"_s);
    {
        TPrintTemplate tpl;
        ASSERT_TRUE(tpl.Load(u"T"_s, kId)) << tpl.LastError.toStdString();
    }
    SetUp();
    Header(u"select x.* from (select t_report_charges() A) x"_s);
    TPrintTemplate tpl;
    EXPECT_FALSE(tpl.Load(u"T"_s, kId));
    EXPECT_EQ(State(), u"0"_s);
}
