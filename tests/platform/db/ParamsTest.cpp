// Parameters and rewritten dialect against the server: what is stored and what comes back.

#include "DbSuite.h"

namespace {

// Sends text, numbers, NULLs, clock reads and sequence calls to the server through Query
// parameters and through Execute, then checks what was stored and what is read back. The table and
// the sequence are made once for the suite, and SetUp empties the table before each test. The
// tests write on the shared connection and read the stored rows through testDb, which is another
// session, so a commit has to come between the two.
class ParamsTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec(
            "create table t_param (id numeric, txt varchar2(200), amount numeric(12,4), d date, num numeric)"_sql);
        // The sequence is not reset between tests; the expected 41 and 42 hold because only one
        // test here draws from it.
        testDb->Exec("create sequence SQ_T_PARAM_ID start with 41"_sql);
        testDb->Exec("select yf_attach_empty_string_triggers()"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // A test that stopped halfway may have left rows locked in an open transaction, and the
        // delete from the other session would then wait for them.
        connection->Rollback();
        testDb->Exec("delete from t_param"_sql);
    }
};

TEST_F(ParamsTest, HostileTextIsStoredAsTyped)
{
    // Holds a closing quote, a second statement, a comment mark, a parameter marker, a backslash
    // and Chinese text. Pasted into the statement it would end the literal and empty the table,
    // which the count of 1 below rules out.
    const QString hostile = QStringLiteral("x'); delete from t_param; --' :ID \\ 库存");
    Query ins("insert into t_param (id, txt) values (:ID, :TXT)"_sql);
    // The text says :ID and the call says id: parameter names match in any case.
    ins.ParamByName(QStringLiteral("id")).SetAsInteger(1);
    ins.ParamByName(QStringLiteral("TXT")).SetAsString(hostile);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    connection->Execute("commit"_sql);
    EXPECT_EQ(testDb->Scalar("select txt from t_param where id = 1"_sql), hostile);
    EXPECT_EQ(testDb->Scalar("select count(*) from t_param"_sql), QStringLiteral("1"));
}

TEST_F(ParamsTest, EmptyTextIsNullAndNumbersAreReadByTheServer)
{
    // The names are again given in other cases than in the text, and the empty QString is expected
    // to be stored as NULL, as Oracle treats empty text.
    connection->Execute("insert into t_param (id, txt, amount) values (:ID, :TXT, :AMOUNT)"_sql,
        {{QStringLiteral("ID"), QStringLiteral("2")}, {QStringLiteral("txt"), QString()},
            {QStringLiteral("Amount"), 12.3456}});
    connection->Execute("commit"_sql);
    EXPECT_EQ(testDb->Scalar("select (txt is null)::text || ' ' || amount from t_param where id = 2"_sql),
        QStringLiteral("true 12.3456"));
    // A repeated parameter carries one value.
    Query q("select count(*) as n from t_param where id = :ID and (:ID = 2 or :id is null)"_sql);
    // The value goes as text and the server reads it as a number, because it is compared with a
    // numeric column.
    q.ParamByName(QStringLiteral("Id")).SetAsString(QStringLiteral("2"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("n")).AsInteger(), 1);
    // :ID, :ID and :id are one parameter, so setting it once fills all three places.
    EXPECT_EQ(q.ParamCount(), 1);
}

TEST_F(ParamsTest, UntypedParameterInASelectListReadsAsText)
{
    // A parameter standing alone in a select list gives the server no column to take a type from;
    // it has to come back as the text that was set.
    Query q("select :A as a, nvl(:B, ' ') as b from dual"_sql);
    q.ParamByName(QStringLiteral("A")).SetAsString(QStringLiteral("abc"));
    q.ParamByName(QStringLiteral("B")).SetAsString(QStringLiteral("x"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("B")).AsString(), QStringLiteral("x"));
}

TEST_F(ParamsTest, SysdateReadsThePinnedClock)
{
    testDb->PinClock(QDateTime(QDate(2024, 3, 5), QTime(13, 4, 7)));
    Query q(
        "select to_char(sysdate,'yyyymmdd') as rq, to_char(SYSDATE,'hh24:mi:ss') as sj, sysdate as now from dual"_sql);
    q.Open();
    // The time zone plays no part in the check: date and time must be exactly those pinned above.
    EXPECT_EQ(q.FieldByName(QStringLiteral("RQ")).AsString(), QStringLiteral("20240305"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("SJ")).AsString(), QStringLiteral("13:04:07"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOW")).Kind(), FieldKind::Date);
    EXPECT_EQ(q.FieldByName(QStringLiteral("NOW")).AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 4, 7)));
    // Days between dates as a number, the way the module's statements write it here.
    Query days("select trunc(sysdate)::date - to_date('20240301','YYYYMMDD')::date as whole,"_sql
               " sysdate::date - to_date('20240305','YYYYMMDD')::date as part from dual"_sql);
    days.Open();
    EXPECT_EQ(days.FieldByName(QStringLiteral("WHOLE")).Kind(), FieldKind::Number);
    // From 1 March to 5 March is 4, read as a number and not as an interval or a date.
    EXPECT_EQ(days.FieldByName(QStringLiteral("WHOLE")).AsString(), QStringLiteral("4"));
    // The ::date cast keeps the time of day here: 13:04:07 is 47047 seconds, and divided by 86400
    // that is about 0.5445 of a day.
    EXPECT_NEAR(days.FieldByName(QStringLiteral("PART")).AsFloat(), (13 * 3600 + 4 * 60 + 7) / 86400.0, 1e-6);
    // The pinned clock would otherwise carry over into later tests on the same database. The
    // checks above are not fatal, so a failed one still reaches this line.
    testDb->UnpinClock();
}

TEST_F(ParamsTest, SequenceValuesThroughNextvalAndCurrval)
{
    Query q("select SQ_T_PARAM_ID.nextVal NewId from dual"_sql);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NewId")).AsInteger(), 41);
    // Draws the second value, 42, after the select above took 41.
    connection->Execute("insert into t_param (id) values (SQ_T_PARAM_ID.NEXTVAL)"_sql);
    // CURRVAL is known only in a session that has already called NEXTVAL, so this must run on the
    // same connection as the insert.
    Query cur("select SQ_T_PARAM_ID.CURRVAL as c from dual"_sql);
    cur.Open();
    EXPECT_EQ(cur.FieldByName(QStringLiteral("C")).AsInteger(), 42);
    connection->Execute("commit"_sql);
    EXPECT_EQ(testDb->Scalar("select id from t_param"_sql), QStringLiteral("42"));
}

TEST_F(ParamsTest, OnlyIdentifiersFromTheFixedListReachTheText)
{
    const QList<Sql> columns {"ID"_sql, "TXT"_sql};
    // The input is trimmed and compared without regard to case, but the text returned is the
    // list's own entry, so nothing typed by a user gets into the statement.
    EXPECT_EQ(Sql::Identifier(QStringLiteral(" txt "), columns).Text(), QStringLiteral("TXT"));
    EXPECT_THROW(Sql::Identifier(QStringLiteral("txt; delete from t_param"), columns), DbError);
    EXPECT_THROW(Sql::Identifier(QString(), columns), DbError);
}

TEST_F(ParamsTest, UnknownParameterAndMissingValueAreErrors)
{
    Query q("select 1 from dual where 1 = :A"_sql);
    EXPECT_THROW(q.ParamByName(QStringLiteral("B")), DbError);
    // A parameter without a value is refused rather than sent as NULL, which here would have
    // cleared txt in every row.
    EXPECT_THROW(connection->Execute("update t_param set txt = :T"_sql, {}), DbError);
}

TEST_F(ParamsTest, NumbersGoAsFixedNotationWithAtMostFifteenDigits)
{
    struct Case
    {
        double value;
        const char* read;
    };
    // Fifteen significant digits turn 0.1 + 0.2, which is 0.30000000000000004 as a double, into
    // 0.3. Very large and very small values must come without an exponent, and minus zero loses
    // its sign.
    const Case cases[] = {{0.00001, "0.00001"}, {1e16, "10000000000000000"}, {0.1 + 0.2, "0.3"},
        {-2.5e-7, "-0.00000025"}, {123456.789, "123456.789"}, {-0.0, "0"}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // Through a query's parameter and through a value of Execute.
        Query ins("insert into t_param (id, txt, num) values (:ID, :T, :N)"_sql);
        // Each case takes two ids, one for each way of sending: 1 and 2 for the first case, 3 and
        // 4 for the second. The read below finds them as id - 1 and id.
        ins.ParamByName(QStringLiteral("ID")).SetAsInteger(++id);
        ins.ParamByName(QStringLiteral("T")).SetAsFloat(c.value);
        ins.ParamByName(QStringLiteral("N")).SetAsFloat(c.value);
        ins.ExecSQL();
        connection->Execute("insert into t_param (id, txt, num) values (:ID, :T, :N)"_sql,
            {{QStringLiteral("ID"), ++id}, {QStringLiteral("T"), c.value}, {QStringLiteral("N"), c.value}});
        Query read("select txt, num from t_param where id in (:A, :B) order by id"_sql);
        read.ParamByName(QStringLiteral("A")).SetAsInteger(id - 1);
        read.ParamByName(QStringLiteral("B")).SetAsInteger(id);
        read.Open();
        ASSERT_EQ(read.RecordCount(), 2);
        for (; !read.Eof(); read.Next()) {
            // The text column shows the characters that were sent, the numeric column what the
            // server made of them.
            EXPECT_EQ(read.FieldByName(QStringLiteral("TXT")).AsString(), QString::fromLatin1(c.read));
            EXPECT_EQ(read.FieldByName(QStringLiteral("NUM")).AsString(), QString::fromLatin1(c.read));
        }
    }
    // The rows were read on the connection that wrote them, so they never needed a commit.
    connection->Execute("rollback"_sql);
}

TEST_F(ParamsTest, BoundObserverGetsTheTextAndTheValuesInOrder)
{
    QStringList plain;
    QList<std::pair<QString, Database::BoundValues>> bound;
    connection->SetStatementObserver([&plain](const QString& sql) { plain << sql; });
    connection->SetBoundStatementObserver([&bound](const QString& sql, const Database::BoundValues& values) {
        bound.append({sql, values});
    });
    // The values are given in the order amount, TXT, id, while the observer must see them in the
    // order of the text: 7, NULL, 2.5.
    connection->Execute("insert into t_param (id, txt, amount) values (:ID, :TXT, :AMOUNT)"_sql,
        {{QStringLiteral("amount"), 2.5}, {QStringLiteral("TXT"), QString()}, {QStringLiteral("id"), 7}});
    connection->Commit();
    // Both observers hold references to local variables, while the connection lives on for later
    // tests, so they must be removed before this test returns.
    connection->SetStatementObserver(nullptr);
    connection->SetBoundStatementObserver(nullptr);

    // The insert and the COMMIT are the only two reports; no statement opening the transaction is
    // among them.
    ASSERT_EQ(bound.size(), 2);
    EXPECT_EQ(plain, (QStringList {bound[0].first, QStringLiteral("COMMIT")}));
    EXPECT_TRUE(bound[0].first.contains(QStringLiteral("$3"))) << bound[0].first.toStdString();
    EXPECT_EQ(bound[0].second, (Database::BoundValues {QByteArray("7"), std::nullopt, QByteArray("2.5")}));
    EXPECT_EQ(bound[1].first, QStringLiteral("COMMIT"));
    EXPECT_TRUE(bound[1].second.empty());
    // The column has four decimals, so 2.5 reads as 2.5000, and the dash stands for the NULL text.
    EXPECT_EQ(testDb->Scalar("select id || '/' || coalesce(txt, '-') || '/' || amount from t_param"_sql),
        QStringLiteral("7/-/2.5000"));
}

} // namespace
