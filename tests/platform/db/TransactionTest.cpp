// Oracle transaction semantics on one connection: implicit begin, "COMMIT"/"ROLLBACK" statements,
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
        testDb->Exec(QStringLiteral("create table t_tx (id numeric primary key, name varchar2(20))"));
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        testDb->Exec(QStringLiteral("delete from t_tx"));
    }
    static QString Committed(const QString& where = QStringLiteral("true"))
    {
        return testDb->Scalar(
            QStringLiteral("select coalesce(string_agg(id::text, ',' order by id), '') from t_tx where ") + where);
    }
};

TEST_F(TransactionTest, FailedStatementUndoesOnlyItselfAndTheEndDecidesTheRest)
{
    const std::pair<const char*, const char*> endings[] = {{"COMMIT", "1,2"}, {"RollBack", ""}};
    for (const auto& [ending, published] : endings) {
        SCOPED_TRACE(ending);
        testDb->Exec(QStringLiteral("delete from t_tx"));
        connection->Execute(QStringLiteral("insert into t_tx values (1, 'a')"));
        EXPECT_TRUE(connection->InTransaction());
        // A duplicate key fails; the earlier insert stays and the transaction goes on.
        EXPECT_THROW(connection->Execute(QStringLiteral("insert into t_tx values (1, 'dup')")), DbError);
        EXPECT_TRUE(connection->InTransaction());
        connection->Execute(QStringLiteral("insert into t_tx values (2, 'b')"));
        EXPECT_EQ(Committed(), QString()) << "nothing is visible to another connection before the end";
        connection->Execute(QString::fromLatin1(ending));
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Committed(), QString::fromLatin1(published));
    }
}

TEST_F(TransactionTest, CommitAndRollbackStatementsInAnySpelling)
{
    struct Case
    {
        const char* statement;
        bool commits;
    };
    const Case cases[] = {{"COMMIT", true}, {"Commit", true}, {" commit ", true}, {"commit;", true},
        {"commit work", true}, {"RollBack", false}, {"ROLLBACK", false}, {" rollback\n", false}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ++id;
        connection->Execute(QStringLiteral("insert into t_tx values (:ID, 'x')"), {{QStringLiteral("ID"), id}});
        connection->Execute(QString::fromLatin1(c.statement));
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(testDb->Scalar(QStringLiteral("select count(*) from t_tx where id = %1").arg(id)),
            c.commits ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST_F(TransactionTest, FailedFirstStatementLeavesNoTransactionBehind)
{
    EXPECT_THROW(connection->Execute(QStringLiteral("insert into t_tx values ('not a number', 'a')")), DbError);
    EXPECT_FALSE(connection->InTransaction());
    connection->Execute(QStringLiteral("insert into t_tx values (3, 'c')"));
    connection->Execute(QStringLiteral("RollBack"));
    EXPECT_EQ(Committed(), QString());
}

TEST_F(TransactionTest, ReadingOutsideATransactionOpensNone)
{
    Query q(QStringLiteral("select count(*) as n from t_tx"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 0);
    EXPECT_FALSE(connection->InTransaction());
    // A locking select does begin one.
    Query lock(QStringLiteral("select * from t_tx for update"));
    lock.Open();
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute(QStringLiteral("rollback"));
}

TEST_F(TransactionTest, ExplicitTransactionAroundWrites)
{
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute(QStringLiteral("insert into t_tx values (4, 'd')"));
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Committed(), QString());

    connection->StartTransaction();
    connection->Execute(QStringLiteral("insert into t_tx values (5, 'e')"));
    EXPECT_THROW(connection->Execute(QStringLiteral("update t_tx set id = 'x'")), DbError);
    connection->Commit();
    EXPECT_EQ(Committed(), QStringLiteral("5"));
}

TEST_F(TransactionTest, ServerErrorKeepsMessageStateAndDetail)
{
    connection->Execute(QStringLiteral("insert into t_tx values (6, 'f')"));
    try {
        connection->Execute(QStringLiteral("insert into t_tx values (6, 'g')"));
        FAIL() << "a duplicate key was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorKind(), DbError::Kind::Statement);
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("duplicate key value violates unique constraint")))
            << e.what();
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("(id)=(6)"))) << e.Detail().toStdString();
    }
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(Committed(), QStringLiteral("6"));
}

TEST_F(TransactionTest, RepeatedWriteKeepsWorkingWhenTheHostDropsPreparedStatements)
{
    // A write run again is prepared once per connection; failures and the host's DEALLOCATE ALL on the
    // shared connection must not change what it does.
    Query ins(QStringLiteral("insert into t_tx values (:ID, :NAME)"));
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
    connection->Execute(QStringLiteral("DEALLOCATE ALL"));
    ins.ParamByName(QStringLiteral("ID")).SetAsInteger(24);
    ins.ExecSQL();
    EXPECT_EQ(ins.RowsAffected(), 1);
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(Committed(), QStringLiteral("21,22,23,24"));
}

TEST_F(TransactionTest, TwoComponentsOnTheHostsConnectionShareOneTransaction)
{
    {
        Database module(connection->Handle()); // borrowed: never closed here
        Query mine(QStringLiteral("insert into t_tx values (:ID, 'm')"), &module);
        Query host(QStringLiteral("insert into t_tx values (:ID, 'h')"), connection);
        for (int id = 31; id <= 36; id += 2) {
            mine.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
            mine.ExecSQL();
            host.ParamByName(QStringLiteral("ID")).SetAsInteger(id + 1);
            host.ExecSQL();
        }
        EXPECT_TRUE(connection->InTransaction());
        module.Execute(QStringLiteral("COMMIT")); // commits the host's pending work too
        EXPECT_FALSE(connection->InTransaction());
    }
    EXPECT_TRUE(connection->Connected());
    connection->Execute(QStringLiteral("delete from t_tx where id = 31"));
    connection->Execute(QStringLiteral("commit"));
    EXPECT_EQ(Committed(), QStringLiteral("32,33,34,35,36"));
}

TEST_F(TransactionTest, LostConnectionIsReportedNotACrash)
{
    std::unique_ptr<Database> own = testDb->Connect();
    own->Execute(QStringLiteral("insert into t_tx values (7, 'h')"));
    testDb->Exec(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(own->BackendPid()));

    auto expectLost = [](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "the step succeeded on a lost connection";
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorKind(), DbError::Kind::ConnectionLost) << e.what();
        }
    };
    expectLost([&] { own->Execute(QStringLiteral("insert into t_tx values (8, 'i')")); });
    expectLost([&] { own->Execute(QStringLiteral("commit")); });
    expectLost([&] {
        Query q(QStringLiteral("select * from t_tx"), own.get());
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
