// Oracle transaction semantics on one connection: implicit begin, "COMMIT"_sql/"ROLLBACK"_sql statements,
// a failed statement undoing only itself, and a lost connection reported as such.

#include "DbSuite.h"

#include <QRegularExpression>

namespace {

class TransactionTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec("create table t_tx (id numeric primary key, name varchar2(20))"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        testDb->Exec("delete from t_tx"_sql);
    }
    static QString Committed(const Sql& where = "true"_sql)
    {
        return testDb->Scalar(
            "select coalesce(string_agg(id::text, ',' order by id), '') from t_tx where "_sql + where);
    }
};

TEST_F(TransactionTest, FailedStatementUndoesOnlyItselfAndTheEndDecidesTheRest)
{
    const std::pair<Sql, const char*> endings[] = {{"COMMIT"_sql, "1,2"}, {"RollBack"_sql, ""}};
    for (const auto& [ending, published] : endings) {
        SCOPED_TRACE(ending.Text().toStdString());
        testDb->Exec("delete from t_tx"_sql);
        connection->Execute("insert into t_tx values (1, 'a')"_sql);
        EXPECT_TRUE(connection->InTransaction());
        // A duplicate key fails; the earlier insert stays and the transaction goes on.
        EXPECT_THROW(connection->Execute("insert into t_tx values (1, 'dup')"_sql), DbError);
        EXPECT_TRUE(connection->InTransaction());
        connection->Execute("insert into t_tx values (2, 'b')"_sql);
        EXPECT_EQ(Committed(), QString()) << "nothing is visible to another connection before the end";
        connection->Execute(ending);
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Committed(), QString::fromLatin1(published));
    }
}

TEST_F(TransactionTest, CommitAndRollbackStatementsInAnySpelling)
{
    struct Case
    {
        Sql statement;
        bool commits;
    };
    const Case cases[] = {{"COMMIT"_sql, true}, {"Commit"_sql, true}, {" commit "_sql, true}, {"commit;"_sql, true},
        {"commit work"_sql, true}, {"RollBack"_sql, false}, {"ROLLBACK"_sql, false}, {" rollback\n"_sql, false}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.Text().toStdString());
        ++id;
        connection->Execute("insert into t_tx values (:ID, 'x')"_sql, {{QStringLiteral("ID"), id}});
        connection->Execute(c.statement);
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(testDb->Scalar("select count(*) from t_tx where id = :ID"_sql, {{QStringLiteral("ID"), id}}),
            c.commits ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(TransactionTest, FailedFirstStatementLeavesNoTransactionBehind)
{
    EXPECT_THROW(connection->Execute("insert into t_tx values ('not a number', 'a')"_sql), DbError);
    EXPECT_FALSE(connection->InTransaction());
    connection->Execute("insert into t_tx values (3, 'c')"_sql);
    connection->Execute("RollBack"_sql);
    EXPECT_EQ(Committed(), QString());
}

TEST_F(TransactionTest, ReadingOutsideATransactionOpensNone)
{
    Query q("select count(*) as n from t_tx"_sql);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 0);
    EXPECT_FALSE(connection->InTransaction());
    // A locking select does begin one.
    Query lock("select * from t_tx for update"_sql);
    lock.Open();
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("rollback"_sql);
}

TEST_F(TransactionTest, ExplicitTransactionAroundWrites)
{
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("insert into t_tx values (4, 'd')"_sql);
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Committed(), QString());

    connection->StartTransaction();
    connection->Execute("insert into t_tx values (5, 'e')"_sql);
    EXPECT_THROW(connection->Execute("update t_tx set id = 'x'"_sql), DbError);
    connection->Commit();
    EXPECT_EQ(Committed(), QStringLiteral("5"));
}

TEST_F(TransactionTest, ServerErrorKeepsMessageStateAndDetail)
{
    connection->Execute("insert into t_tx values (6, 'f')"_sql);
    try {
        connection->Execute("insert into t_tx values (6, 'g')"_sql);
        FAIL() << "a duplicate key was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorKind(), DbError::Kind::Statement);
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("duplicate key value violates unique constraint")))
            << e.what();
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("(id)=(6)"))) << e.Detail().toStdString();
    }
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("6"));
}

TEST_F(TransactionTest, RepeatedWriteKeepsWorkingWhenTheHostDropsPreparedStatements)
{
    // A write run again is prepared once per connection; failures and the host's DEALLOCATE ALL on the
    // shared connection must not change what it does.
    Query ins("insert into t_tx values (:ID, :NAME)"_sql);
    const std::pair<int, bool> runs[] = {{21, true}, {22, true}, {21, false}, {23, true}};
    for (const auto& [id, succeeds] : runs) {
        ins.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        ins.ParamByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("n%1").arg(id));
        if (succeeds) {
            ins.ExecSQL();
        } else {
            EXPECT_THROW(ins.ExecSQL(), DbError);
        }
    }
    connection->Execute("DEALLOCATE ALL"_sql);
    ins.ParamByName(QStringLiteral("ID")).SetAsInteger(24);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("21,22,23,24"));
}

TEST_F(TransactionTest, TwoComponentsOnTheHostsConnectionShareOneTransaction)
{
    {
        Database module(connection->Handle()); // borrowed: never closed here
        Query mine("insert into t_tx values (:ID, 'm')"_sql, &module);
        Query host("insert into t_tx values (:ID, 'h')"_sql, connection);
        for (int id = 31; id <= 36; id += 2) {
            mine.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
            mine.ExecSQL();
            host.ParamByName(QStringLiteral("ID")).SetAsInteger(id + 1);
            host.ExecSQL();
        }
        EXPECT_TRUE(connection->InTransaction());
        module.Execute("COMMIT"_sql); // commits the host's pending work too
        EXPECT_FALSE(connection->InTransaction());
    }
    EXPECT_TRUE(connection->Connected());
    connection->Execute("delete from t_tx where id = 31"_sql);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("32,33,34,35,36"));
}

TEST_F(TransactionTest, LostConnectionIsReportedNotACrash)
{
    std::unique_ptr<Database> own = testDb->Connect();
    own->Execute("insert into t_tx values (7, 'h')"_sql);
    testDb->Exec("select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), own->BackendPid()}});

    auto expectLost = [](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "the step succeeded on a lost connection";
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorKind(), DbError::Kind::ConnectionLost) << e.what();
        }
    };
    expectLost([&] { own->Execute("insert into t_tx values (8, 'i')"_sql); });
    expectLost([&] { own->Execute("commit"_sql); });
    expectLost([&] {
        Query q("select * from t_tx"_sql, own.get());
        q.Open();
    });
    expectLost([&] {
        StoredProc p(QStringLiteral("SF_ANY"), own.get());
        p.ExecProc();
    });
    EXPECT_FALSE(own->Connected());
    EXPECT_EQ(Committed(), QString()) << "the lost transaction's insert must not survive";
}

} // namespace
