// Parameters and rewritten dialect against the server: what is stored and what comes back.

#include "DbSuite.h"

namespace {

class ParamsTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec(QStringLiteral(
            "create table t_param (id numeric, txt varchar2(200), amount numeric(12,4), d date, num numeric)"));
        testDb->Exec(QStringLiteral("create sequence SQ_T_PARAM_ID start with 41"));
        testDb->Exec(QStringLiteral("select yf_attach_empty_string_triggers()"));
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        testDb->Exec(QStringLiteral("delete from t_param"));
    }
};

TEST_F(ParamsTest, HostileTextIsStoredAsTyped)
{
    const QString hostile = QStringLiteral("x'); delete from t_param; --' :ID \\ 库存");
    Query ins(QStringLiteral("insert into t_param (id, txt) values (:ID, :TXT)"));
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    ins.ParamByName(QStringLiteral("TXT")).SetAsString(hostile);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(testDb->Scalar(QStringLiteral("select txt from t_param where id = 1")), hostile);
    EXPECT_EQ(testDb->Scalar(QStringLiteral("select count(*) from t_param")), QStringLiteral("1"));
}

TEST_F(ParamsTest, EmptyTextIsNullAndNumbersAreReadByTheServer)
{
    connection->Execute(QStringLiteral("insert into t_param (id, txt, amount) values (:ID, :TXT, :AMOUNT)"),
        {{QStringLiteral("ID"), QStringLiteral("2")}, {QStringLiteral("txt"), QString()},
            {QStringLiteral("Amount"), 12.3456}});
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(testDb->Scalar(QStringLiteral("select (txt is null)::text || ' ' || amount from t_param where id = 2")),
        QStringLiteral("true 12.3456"));
    // A repeated parameter carries one value.
    Query q(QStringLiteral("select count(*) as n from t_param where id = :ID and (:ID = 2 or :id is null)"));
    q.ParamByName(QStringLiteral("Id")).SetAsString(QStringLiteral("2"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST_F(ParamsTest, UntypedParameterInASelectListReadsAsText)
{
    Query q(QStringLiteral("select :A as a, nvl(:B, ' ') as b from dual"));
    q.ParamByName(QStringLiteral("A")).SetAsString(QStringLiteral("abc"));
    q.ParamByName(QStringLiteral("B")).SetAsString(QStringLiteral("x"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("x"));
}

TEST_F(ParamsTest, SysdateReadsThePinnedClock)
{
    testDb->PinClock(QDateTime(QDate(2024, 3, 5), QTime(13, 4, 7)));
    Query q(QStringLiteral(
        "select to_char(sysdate,'yyyymmdd') as rq, to_char(SYSDATE,'hh24:mi:ss') as sj, sysdate as now from dual"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("RQ")).AsString(), QStringLiteral("20240305"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("SJ")).AsString(), QStringLiteral("13:04:07"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOW")).Kind(), FieldKind::Date);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOW")).AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 4, 7)));
    // Days between dates as a number, the way the module's statements write it here.
    Query days(QStringLiteral("select trunc(sysdate)::date - to_date('20240301','YYYYMMDD')::date as whole,"
                              " sysdate::date - to_date('20240305','YYYYMMDD')::date as part from dual"));
    days.Open();
    EXPECT_EQ(days.FieldByName(QStringLiteral("WHOLE")).Kind(), FieldKind::Number);
    EXPECT_EQ(days.FieldByName(QStringLiteral("WHOLE")).AsString(), QStringLiteral("4"));
    EXPECT_NEAR(days.FieldByName(QStringLiteral("PART")).AsFloat(), (13 * 3600 + 4 * 60 + 7) / 86400.0, 1e-6);
    testDb->UnpinClock();
}

TEST_F(ParamsTest, SequenceValuesThroughNextvalAndCurrval)
{
    Query q(QStringLiteral("select SQ_T_PARAM_ID.nextVal NewId from dual"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NewId")).AsInteger(), 41);
    connection->Execute(QStringLiteral("insert into t_param (id) values (SQ_T_PARAM_ID.NEXTVAL)"));
    Query cur(QStringLiteral("select SQ_T_PARAM_ID.CURRVAL as c from dual"));
    cur.Open();
    EXPECT_EQ(cur.FieldByName(QStringLiteral("C")).AsInteger(), 42);
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(testDb->Scalar(QStringLiteral("select id from t_param")), QStringLiteral("42"));
}

TEST_F(ParamsTest, OnlyIdentifiersFromTheFixedListReachTheText)
{
    const QStringList columns {QStringLiteral("ID"), QStringLiteral("TXT")};
    EXPECT_EQ(ChosenIdentifier(QStringLiteral(" txt "), columns), QStringLiteral("TXT"));
    EXPECT_THROW(ChosenIdentifier(QStringLiteral("txt; delete from t_param"), columns), DbError);
    EXPECT_THROW(ChosenIdentifier(QString(), columns), DbError);
}

TEST_F(ParamsTest, UnknownParameterAndMissingValueAreErrors)
{
    Query q(QStringLiteral("select 1 from dual where 1 = :A"));
    EXPECT_THROW(q.ParamByName(QStringLiteral("B")), DbError);
    EXPECT_THROW(connection->Execute(QStringLiteral("update t_param set txt = :T"), {}), DbError);
}

TEST_F(ParamsTest, NumbersGoAsFixedNotationWithAtMostFifteenDigits)
{
    struct Case
    {
        double value;
        const char* read;
    };
    const Case cases[] = {{0.00001, "0.00001"}, {1e16, "10000000000000000"}, {0.1 + 0.2, "0.3"},
        {-2.5e-7, "-0.00000025"}, {123456.789, "123456.789"}, {-0.0, "0"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // Through a query's parameter and through a value of Execute.
        Query ins(QStringLiteral("insert into t_param (id, txt, num) values (:ID, :T, :N)"));
        ins.ParamByName(QStringLiteral("ID")).SetAsInteger(++id);
        ins.ParamByName(QStringLiteral("T")).SetAsFloat(c.value);
        ins.ParamByName(QStringLiteral("N")).SetAsFloat(c.value);
        ins.ExecSQL();
        connection->Execute(QStringLiteral("insert into t_param (id, txt, num) values (:ID, :T, :N)"),
            {{QStringLiteral("ID"), ++id}, {QStringLiteral("T"), c.value}, {QStringLiteral("N"), c.value}});
        Query read(QStringLiteral("select txt, num from t_param where id in (:A, :B) order by id"));
        read.ParamByName(QStringLiteral("A")).SetAsInteger(id - 1);
        read.ParamByName(QStringLiteral("B")).SetAsInteger(id);
        read.Open();
        ASSERT_EQ(read.RecordCount(), 2);
        for (; !read.Eof(); read.Next()) {
            EXPECT_EQ(read.FieldByName(QStringLiteral("TXT")).AsString(), QString::fromLatin1(c.read));
            EXPECT_EQ(read.FieldByName(QStringLiteral("NUM")).AsString(), QString::fromLatin1(c.read));
        }
    }
    connection->Execute(QStringLiteral("rollback"));
}

} // namespace
