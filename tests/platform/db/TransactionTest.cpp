// Oracle transaction semantics on one connection: implicit begin, "COMMIT"/"ROLLBACK" statements,
// a failed statement undoing only itself or, in a WholeTransaction scope, the whole transaction; lock
// waits, a lost connection and a freed database reported as such.

#include "DbSuite.h"
#include "HandlerGuard.h"

#include <QRegularExpression>

namespace {

// Writes go through `connection`, whose transaction handling is under test, and the outcome is
// read back through `testDb`, a separate session that sees only committed rows. A test therefore
// checks two things: whether the server still has a transaction open on `connection`, and which
// ids another session can find in t_tx. Tests that must kill, block or free a database open one of
// their own with testDb->Connect(), so the shared connection stays usable. The table is created
// once for the suite and emptied before each test, which lets ids be reused.
class TransactionTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The static method hides the one in the base class, so the base setup has to be called by
        // hand, before testDb is used to create the table.
        DbSuite::SetUpTestSuite();
        testDb->Exec("create table t_tx (id numeric primary key, name varchar2(20))"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // A transaction left open by an earlier test could still hold row locks in t_tx, and the
        // delete below, coming from another session, would wait for them. So the rollback comes
        // first.
        connection->Rollback();
        testDb->Exec("delete from t_tx"_sql);
    }
    // Returns the committed ids as one comma separated text, in numeric order, such as "1,2".
    // string_agg gives null when no row matches, and coalesce turns that into an empty text, so an
    // empty table compares equal to QString(). The optional condition is appended to the statement
    // as it stands.
    static QString Committed(const Sql& where = "true"_sql)
    {
        return testDb->Scalar(
            "select coalesce(string_agg(id::text, ',' order by id), '') from t_tx where "_sql + where);
    }
};

TEST_F(TransactionTest, FailedStatementUndoesOnlyItselfAndTheEndDecidesTheRest)
{
    // The same steps run under both endings: COMMIT must publish rows 1 and 2, and the rollback
    // must publish none.
    const std::pair<Sql, const char*> endings[] = {{"COMMIT"_sql, "1,2"}, {"RollBack"_sql, ""}};
    for (const auto& [ending, published] : endings) {
        SCOPED_TRACE(ending.Text().toStdString());
        // The COMMIT round leaves rows 1 and 2 behind. Without this delete the second round's
        // first insert would already hit the key.
        testDb->Exec("delete from t_tx"_sql);
        connection->Execute("insert into t_tx values (1, 'a')"_sql);
        // No StartTransaction was called, so the insert itself must have begun the transaction.
        EXPECT_TRUE(connection->InTransaction());
        // A duplicate key fails; the earlier insert stays and the transaction goes on.
        EXPECT_THROW(connection->Execute("insert into t_tx values (1, 'dup')"_sql), DbError);
        EXPECT_TRUE(connection->InTransaction());
        // PostgreSQL refuses further statements in a transaction that has failed. This insert can
        // only succeed because the duplicate was undone on its own.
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
    // The spellings vary letter case, surrounding blanks, a line break, a trailing semicolon and
    // the optional word "work". Each must be recognised as the end of the transaction.
    const Case cases[] = {{"COMMIT"_sql, true}, {"Commit"_sql, true}, {" commit "_sql, true}, {"commit;"_sql, true},
        {"commit work"_sql, true}, {"RollBack"_sql, false}, {"ROLLBACK"_sql, false}, {" rollback\n"_sql, false}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.Text().toStdString());
        // Each case gets an id of its own, 11 to 18, so rows kept by earlier commits neither
        // collide with later inserts nor disturb the count by id.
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
    // The text cannot be converted to numeric, so the statement that would have begun the
    // transaction fails. With no earlier work to protect, the transaction must end with it and not
    // stay open and empty.
    EXPECT_THROW(connection->Execute("insert into t_tx values ('not a number', 'a')"_sql), DbError);
    EXPECT_FALSE(connection->InTransaction());
    // This insert begins a new transaction, and the rollback after it shows that the earlier
    // failure did not leave the connection writing outside one.
    connection->Execute("insert into t_tx values (3, 'c')"_sql);
    connection->Execute("RollBack"_sql);
    EXPECT_EQ(Committed(), QString());
}

TEST_F(TransactionTest, ReadingOutsideATransactionOpensNone)
{
    Query q("select count(*) as n from t_tx"_sql);
    q.Open();
    // The server folds the unquoted alias to lower case, yet the field is found as "N", so field
    // names are matched without regard to case.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 0);
    EXPECT_FALSE(connection->InTransaction());
    // A locking select does begin one.
    Query lock("select * from t_tx for update"_sql);
    lock.Open();
    // Row locks last only as long as their transaction. Without one the locks of a "for update"
    // would be gone as soon as the statement ended, even though here the table is empty.
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("rollback"_sql);
}

TEST_F(TransactionTest, ExplicitTransactionAroundWrites)
{
    connection->StartTransaction();
    // Unlike the implicit begin, an explicit start counts as a transaction before any statement
    // has run.
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("insert into t_tx values (4, 'd')"_sql);
    connection->Rollback();
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Committed(), QString());

    connection->StartTransaction();
    connection->Execute("insert into t_tx values (5, 'e')"_sql);
    // The literal 'x' is not a numeric, so the update fails whatever rows exist. Only the update
    // is undone, and the Commit that follows still publishes row 5, in an explicit transaction as
    // in an implicit one.
    EXPECT_THROW(connection->Execute("update t_tx set id = 'x'"_sql), DbError);
    connection->Commit();
    EXPECT_EQ(Committed(), QStringLiteral("5"));
}

TEST_F(TransactionTest, ADuplicateKeyIsSaidInTheModulesWordsWithTheServersTextBehindIt)
{
    connection->Execute("insert into t_tx values (6, 'f')"_sql);
    try {
        connection->Execute("insert into t_tx values (6, 'g')"_sql);
        FAIL() << "a duplicate key was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorKind(), DbError::Kind::Statement);
        // 23505 is the SQLSTATE for a unique violation. It stays the same whatever language the
        // server writes its messages in, unlike the texts checked below.
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_EQ(e.Message(), QStringLiteral("该记录已存在,请刷新后再试!"));
        EXPECT_TRUE(e.Detail().startsWith(QStringLiteral("duplicate key value violates unique constraint")))
            << e.Detail().toStdString();
        // The key and its value come from the server's separate DETAIL line, so Detail() has to
        // carry that line as well as the primary message.
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("(id)=(6)"))) << e.Detail().toStdString();
    }
    // The commit also proves that the duplicate cost only itself: the first row 6 is still there
    // to be published.
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("6"));
}

TEST_F(TransactionTest, RepeatedWriteKeepsWorkingWhenTheHostDropsPreparedStatements)
{
    // A write run again is prepared once per connection; failures and the host's DEALLOCATE ALL on the
    // shared connection must not change what it does.
    Query ins("insert into t_tx values (:ID, :NAME)"_sql);
    // The third run repeats id 21 and fails on the key, by which time the text has already run
    // twice. Id 23 then checks that the same query object still works after a failure.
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
    // This drops the session's prepared statements on the server without the query object being
    // told. The next run must cope with that inside the open transaction, without losing rows 21
    // to 23.
    connection->Execute("DEALLOCATE ALL"_sql);
    ins.ParamByName(QStringLiteral("ID")).SetAsInteger(24);
    ins.ExecSQL();
    // One affected row shows that recovering from the dropped statement did not insert twice or
    // report the count of some other statement.
    EXPECT_EQ(ins.RowsAffected(), 1);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("21,22,23,24"));
}

// A read run again is prepared too: outside a transaction it still begins none, it reads what was committed
// since, a failing value fails only that read, and the host's DEALLOCATE ALL or a changed table shape does
// not change what it answers.
TEST_F(TransactionTest, RepeatedReadAnswersAsBeforeAndLeavesNoTransaction)
{
    testDb->Exec("insert into t_tx values (41, 'a'), (42, 'b'), (43, 'c')"_sql);
    Query read("select name from t_tx where id = :ID"_sql);
    // Runs the one query object again with a new id and returns the name found, or "-" when there
    // is no row, so that a missing row cannot be mistaken for an empty name. The result is closed
    // first because the same object is opened again.
    const auto name = [&read](const QVariant& id) {
        read.Close();
        read.ParamByName(QStringLiteral("ID")).SetValue(id);
        read.Open();
        return read.IsEmpty() ? QStringLiteral("-") : read.FieldByName(QStringLiteral("NAME")).AsString();
    };
    // A null expectation marks the value that must fail: 'x' is no numeric. Id 44 does not exist
    // and gives "-". Ids 41 and 42 come back at the end to show that neither the failure nor the
    // empty result spoiled later reads.
    const std::pair<QVariant, const char*> runs[]
        = {{41, "a"}, {42, "b"}, {QStringLiteral("x"), nullptr}, {43, "c"}, {44, "-"}, {41, "a"}, {42, "b"}};
    for (const auto& [id, expected] : runs) {
        if (expected) {
            EXPECT_EQ(name(id), QString::fromUtf8(expected)) << id.toString().toStdString();
        } else {
            EXPECT_THROW(name(id), DbError);
        }
        EXPECT_FALSE(connection->InTransaction()) << id.toString().toStdString();
    }
    testDb->Exec("update t_tx set name = 'changed' where id = 42"_sql);
    EXPECT_EQ(name(42), QStringLiteral("changed")) << "what was committed since";
    connection->Execute("DEALLOCATE ALL"_sql);
    // Ends whatever the previous statement may have opened, so that the read of row 43 again
    // starts outside a transaction.
    connection->Execute("commit"_sql);
    EXPECT_EQ(name(43), QStringLiteral("c"));
    // Altering the table needs an exclusive lock on it. If one of the reads before had left a
    // transaction open on the connection, this statement from the other session would wait.
    testDb->Exec("alter table t_tx add column extra numeric default 7"_sql);
    Query wide("select * from t_tx where id = :ID"_sql);
    // Passes 0 and 1 read three columns. The column is dropped after pass 1, so pass 2 runs a
    // statement that was used before with a different result shape, which PostgreSQL rejects for a
    // prepared one. The read must still succeed and give only id and name.
    for (int pass = 0; pass < 3; ++pass) {
        wide.Close();
        wide.ParamByName(QStringLiteral("ID")).SetAsInteger(41);
        wide.Open();
        if (pass == 1) {
            testDb->Exec("alter table t_tx drop column extra"_sql);
        }
    }
    EXPECT_EQ(wide.FieldCount(), 2) << "a prepared read follows the table's new shape";
    EXPECT_FALSE(connection->InTransaction());
}

TEST_F(TransactionTest, TwoComponentsOnTheHostsConnectionShareOneTransaction)
{
    {
        Database module(connection->Handle()); // borrowed: never closed here
        Query mine("insert into t_tx values (:ID, 'm')"_sql, &module);
        Query host("insert into t_tx values (:ID, 'h')"_sql, connection);
        // The two components take turns on one server session: the module writes 31, 33 and 35,
        // the host 32, 34 and 36. Each text runs three times, so statements prepared by one object
        // must not get in the way of the other's.
        for (int id = 31; id <= 36; id += 2) {
            mine.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
            mine.ExecSQL();
            host.ParamByName(QStringLiteral("ID")).SetAsInteger(id + 1);
            host.ExecSQL();
        }
        EXPECT_TRUE(connection->InTransaction());
        module.Execute("COMMIT"_sql); // commits the host's pending work too
        // The host's object did not send the commit itself. It can answer correctly only if the
        // state comes from the shared connection and not from a flag in each Database.
        EXPECT_FALSE(connection->InTransaction());
    }
    // The borrowing Database has been destroyed at the end of the block, and the host's connection
    // must have outlived it.
    EXPECT_TRUE(connection->Connected());
    // The host removes a row that the module wrote, which shows both that the module's work was
    // committed and that the connection still takes writes.
    connection->Execute("delete from t_tx where id = 31"_sql);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("32,33,34,35,36"));
}

TEST_F(TransactionTest, LostConnectionIsReportedAndARollbackOnItIsQuiet)
{
    // The test kills the server process behind this connection, so it uses its own and leaves the
    // suite's alone.
    std::unique_ptr<Database> own = testDb->Connect();
    own->Execute("insert into t_tx values (7, 'h')"_sql);
    // The second argument lets the server wait up to 5000 ms for the process to be gone. Without
    // the wait the next statement might still reach a living session.
    testDb->Exec("select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), own->BackendPid()}});

    // Runs one step and demands a DbError of the ConnectionLost kind with the fixed message and a
    // detail that is not empty. An exception of another type is not caught here and fails the
    // test.
    auto expectLost = [](const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << "the step succeeded on a lost connection";
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorKind(), DbError::Kind::ConnectionLost) << e.what();
            EXPECT_EQ(e.Message(), QStringLiteral("与数据库的连接已断开"));
            EXPECT_FALSE(e.Detail().isEmpty()) << "libpq's own text is the detail";
        }
    };
    // This step is the first to meet the broken connection. The ones after it start on a
    // connection already known to be lost, and must report it in the same way, through a
    // statement, a query and a procedure.
    expectLost([&] { own->Execute("insert into t_tx values (8, 'i')"_sql); });
    expectLost([&] { own->Execute("commit"_sql); });
    expectLost([&] {
        Query q("select * from t_tx"_sql, own.get());
        q.Open();
    });
    expectLost([&] {
        // The procedure's name does not matter, because no server is left to look it up.
        StoredProc p(QStringLiteral("SF_ANY"), own.get());
        p.ExecProc();
    });
    EXPECT_FALSE(own->Connected());
    // The server rolled the transaction back already: an error path's rollback adds no second failure.
    EXPECT_NO_THROW(own->Execute("ROLLBACK"_sql));
    // The second rollback shows that being quiet does not depend on something still being open.
    EXPECT_NO_THROW(own->Rollback());
    EXPECT_EQ(Committed(), QString()) << "the lost transaction's insert must not survive";
}

TEST_F(TransactionTest, RollbackIsTheFirstToMeetTheLostConnection)
{
    // Both ways of rolling back are tried as the very first call after the server process has
    // gone. In the previous test other steps had already discovered the loss.
    const std::pair<const char*, std::function<void(Database&)>> rollbacks[] = {
        {"statement", [](Database& db) { db.Execute("rollback"_sql); }},
        {"Rollback()", [](Database& db) { db.Rollback(); }},
    };
    for (const auto& [name, rollback] : rollbacks) {
        SCOPED_TRACE(name);
        // Each way needs a connection of its own, since the round before has lost its one.
        std::unique_ptr<Database> own = testDb->Connect();
        own->Execute("insert into t_tx values (9, 'j')"_sql);
        testDb->Exec("select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), own->BackendPid()}});
        EXPECT_TRUE(own->Connected()) << "libpq has not noticed yet";
        EXPECT_NO_THROW(rollback(*own));
        // The rollback raised nothing, but it must still have noticed the loss, so that the caller
        // can find out by asking.
        EXPECT_FALSE(own->Connected());
    }
    EXPECT_EQ(Committed(), QString());
}

TEST_F(TransactionTest, WholeTransactionScopeRunsWithoutSavepointsAndAFailureTakesEverything)
{
    // Each statement of a transaction in its own subtransaction shows as a row version of its own.
    Query ins("insert into t_tx values (:ID, 'w')"_sql);
    const auto insertRows = [&](int from, int count) {
        for (int id = from; id < from + count; ++id) {
            ins.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
            ins.ExecSQL();
        }
    };
    // A row's xmin is the id of the transaction or subtransaction that inserted it, so the number
    // of distinct values tells how many of them did the writing. It is read on the same connection
    // because the rows are not committed yet.
    const auto versions = [] {
        Query q("select count(distinct xmin::text) as n from t_tx"_sql);
        q.Open();
        return q.FieldByName(QStringLiteral("N")).AsInteger();
    };
    // Runs the text once beforehand so that the counts below are not affected by whatever its
    // first run does differently. The rollback frees id 100 for the next batch.
    insertRows(100, 1);
    connection->Rollback();

    insertRows(100, 70);
    EXPECT_EQ(versions(), 70) << "by default a savepoint around each statement";
    connection->Rollback();
    {
        WholeTransaction whole(connection);
        insertRows(200, 70);
        EXPECT_EQ(versions(), 1) << "in the scope no subtransaction at all";
        // Row 200 is already in the open transaction, so the duplicate takes all 70 rows with it,
        // not just itself.
        EXPECT_THROW(connection->Execute("insert into t_tx values (200, 'dup')"_sql), DbError);
        EXPECT_FALSE(connection->InTransaction()) << "the failure rolled back the whole transaction";
        EXPECT_EQ(Committed(), QString());
        connection->Execute("commit"_sql);
        EXPECT_EQ(Committed(), QString()) << "nothing of the rolled back transaction is left to commit";
    }
    // Out of the scope a failed statement undoes only itself again.
    insertRows(300, 1);
    EXPECT_THROW(connection->Execute("insert into t_tx values (300, 'dup')"_sql), DbError);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("300"));
}

TEST_F(TransactionTest, WholeTransactionScopesNest)
{
    // Provokes a duplicate key and returns true if the failure ended the whole transaction, false
    // if only the statement was undone. The Rollback clears row 1 in the second case and does
    // nothing harmful in the first, so each call starts from the same state.
    const auto failureTakesTheTransaction = [] {
        connection->Execute("insert into t_tx values (1, 'a')"_sql);
        EXPECT_THROW(connection->Execute("insert into t_tx values (1, 'dup')"_sql), DbError);
        const bool whole = !connection->InTransaction();
        connection->Rollback();
        return whole;
    };
    {
        WholeTransaction outer(connection);
        {
            WholeTransaction inner(connection);
            EXPECT_TRUE(failureTakesTheTransaction());
        }
        // A scope that simply switched the mode off on leaving would make this call return false.
        // The end of the inner scope has to restore what was in force before it.
        EXPECT_TRUE(failureTakesTheTransaction()) << "the outer scope still holds";
    }
    // With both scopes gone the default is back: the duplicate is undone alone and the first
    // insert stays open until the helper's own Rollback.
    EXPECT_FALSE(failureTakesTheTransaction());
}

TEST_F(TransactionTest, WholeTransactionScopeStillRetriesATextWithUntypedParameters)
{
    // The server cannot type :NOTE on the first run; the retry with text must not cost the earlier work.
    WholeTransaction whole(connection);
    // This row is what is at stake. In this scope a failed statement normally takes the whole
    // transaction, so an unprotected first attempt at the next insert would lose row 41.
    connection->Execute("insert into t_tx values (41, 'a')"_sql);
    // :NOTE is used only in an "is null" test, which gives the server nothing to infer a type
    // from. The caller should see one successful insert, although the first attempt is refused.
    connection->Execute("insert into t_tx values (:ID, case when :NOTE is null then 'b' end)"_sql,
        {{QStringLiteral("ID"), 42}, {QStringLiteral("NOTE"), QString()}});
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("41,42"));
}

TEST_F(TransactionTest, AStatementThatCannotBeUndoneSaysSoAndLeavesNoBrokenTransaction)
{
    connection->Execute("insert into t_tx values (51, 'a')"_sql);
    // Releasing the layer's own savepoint leaves nothing to roll back to when the frame fails.
    try {
        // yf_stmt is the savepoint placed around this very statement. The release itself succeeds,
        // but closing the frame afterwards fails, as does going back to a savepoint that no longer
        // exists. The only way out is to roll back everything, row 51 included.
        connection->Execute("release savepoint yf_stmt"_sql);
        ADD_FAILURE() << "the broken frame went unnoticed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Message(),
            QStringLiteral("The failed statement could not be undone; the whole transaction was rolled back"));
    }
    EXPECT_FALSE(connection->InTransaction());
    // The connection must be usable straight away: this insert begins a fresh transaction, so only
    // row 52 is published.
    connection->Execute("insert into t_tx values (52, 'b')"_sql);
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("52"));
}

TEST_F(TransactionTest, ALockWaitEndsInTheModulesWordsAndUndoesOnlyTheStatement)
{
    testDb->Exec("insert into t_tx values (61, 'a')"_sql);
    std::unique_ptr<Database> other = testDb->Connect();
    Query hold("select * from t_tx where id = 61 for update"_sql, other.get());
    // Opening the query begins a transaction on the second connection and locks row 61 until that
    // connection rolls back.
    hold.Open();
    // The last argument, false, makes the setting last for the session and not just for the
    // transaction. 200 ms keeps the wait for the held row short.
    connection->Execute("select set_config('lock_timeout', '200ms', false)"_sql);

    // Work already pending before the wait, to show that the timeout undoes the update and not the
    // insert.
    connection->Execute("insert into t_tx values (62, 'b')"_sql);
    try {
        connection->Execute("update t_tx set name = 'c' where id = 61"_sql);
        ADD_FAILURE() << "the update did not wait for the held row";
    } catch (const DbError& e) {
        EXPECT_EQ(e.ErrorKind(), DbError::Kind::Statement);
        EXPECT_EQ(e.Message(), QStringLiteral("记录正被另一个工作站使用，请稍后再试"));
        // 55P03 is the SQLSTATE for a lock that could not be obtained, and it is what tells a lock
        // wait apart from other failed statements.
        EXPECT_EQ(e.SqlState(), QStringLiteral("55P03"));
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("lock timeout"))) << e.Detail().toStdString();
    }
    other->Rollback();
    connection->Execute("commit"_sql);
    // The short timeout was set for the whole session and would outlive the test, so the longer
    // bound is put back.
    connection->Execute("select set_config('lock_timeout', '15s', false)"_sql);
    // Row 61 must still be called 'a', because the update to 'c' was undone. Row 62 is named 'b'
    // and is therefore not matched by this condition.
    EXPECT_EQ(Committed("name = 'a'"_sql), QStringLiteral("61"));
    EXPECT_EQ(Committed(), QStringLiteral("61,62"));
}

TEST_F(TransactionTest, NoSessionWaitsForALockForever)
{
    EXPECT_EQ(testDb->Scalar("select current_setting('lock_timeout')"_sql), QStringLiteral("0"))
        << "another client of the database keeps the server's default";
    // Pairs of the session's own lock_timeout and the value in force after a Database has been
    // bound to it. 0 means waiting without limit and becomes 15s, 2s is stricter and is kept, and
    // 1min is longer than the bound and is cut to 15s.
    const std::pair<const char*, const char*> sessions[] = {{"0", "15s"}, {"2s", "2s"}, {"1min", "15s"}};
    for (const auto& [session, bound] : sessions) {
        SCOPED_TRACE(session);
        std::unique_ptr<Database> own = testDb->Connect();
        // The value is set before the second Database is created, since binding to the handle is
        // the moment at which the bound has to be applied.
        own->Execute(
            "select set_config('lock_timeout', :V, false)"_sql, {{QStringLiteral("V"), QString::fromLatin1(session)}});
        Database module(own->Handle()); // the module binding the host's connection
        Query q("select current_setting('lock_timeout') as t"_sql, &module);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("T")).AsString(), QString::fromLatin1(bound));
    }
}

TEST_F(TransactionTest, QueryAndProcedureOfAFreedDatabaseRaiseInsteadOfTouchingIt)
{
    std::unique_ptr<Database> own = testDb->Connect();
    Query q("select count(*) as n from t_tx"_sql, own.get());
    StoredProc sp(QStringLiteral("SF_XT_GETPYSM"), own.get());
    // Prepared while the database is still alive, so the procedure holds more than a name by the
    // time its database is freed.
    sp.Prepare();
    // Held by pointer so that the scope can be ended after the database, the reverse of the usual
    // order on the stack.
    auto whole = std::make_unique<WholeTransaction>(own.get());
    own.reset();

    // The query must learn of the destruction by itself, since nobody has told it. A stored raw
    // pointer would still look valid here.
    EXPECT_EQ(q.GetDatabase(), nullptr);
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"open", [&] { q.Open(); }},
        {"exec", [&] { q.ExecSQL(); }},
        {"procedure", [&] { sp.ExecProc(); }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        try {
            use();
            ADD_FAILURE() << "a freed database was used";
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorKind(), DbError::Kind::ConnectionLost);
            // The kind is the same as for a dropped connection, so the detail is what tells the
            // two causes apart.
            EXPECT_TRUE(e.Detail().contains(QStringLiteral("freed"))) << e.Detail().toStdString();
        }
    }
    whole.reset(); // a scope that outlives its database ends quietly
    // Bound again to a live one, the query works.
    q.SetDatabase(connection);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 0);
}

// The transaction object: what a write block leaves behind on each way out.
TEST_F(TransactionTest, ATransactionKeepsItsWorkOnlyWhenCommitted)
{
    // `leave` is the way the block is left after one insert, and `kept` lists the ids that must be
    // committed afterwards. Only the two commits keep row 1. Rolling back, falling out of the
    // scope and throwing all end with an empty table.
    struct Case
    {
        const char* way;
        std::function<void(Transaction&)> leave;
        const char* kept;
    };
    const Case cases[] = {
        {"commit", [](Transaction& tx) { tx.Commit(); }, "1"},
        {"commit with the text a caller sends", [](Transaction& tx) { tx.Commit("Commit"_sql); }, "1"},
        {"rollback now", [](Transaction& tx) { tx.Rollback("RollBack"_sql); }, ""},
        {"leaving the scope", [](Transaction&) {}, ""},
        {"an exception", [](Transaction&) { throw std::runtime_error("refused"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        testDb->Exec("delete from t_tx"_sql);
        try {
            // The object is declared inside the try block, so an exception destroys it, and
            // thereby rolls back, before the handler runs. The checks after the handler then see
            // the final state.
            Transaction tx;
            connection->Execute("insert into t_tx values (1, 'a')"_sql);
            c.leave(tx);
        } catch (const std::runtime_error&) { }
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Committed(), QString::fromLatin1(c.kept));
    }
}

TEST_F(TransactionTest, ANestedTransactionUndoesOnlyItsOwnWork)
{
    {
        Transaction outer;
        connection->Execute("insert into t_tx values (1, 'outer')"_sql);
        {
            Transaction inner;
            // The outer scope already has a write open, so the inner one can only mark a point
            // within that transaction and cannot own it.
            EXPECT_TRUE(inner.Nested());
            connection->Execute("insert into t_tx values (2, 'kept')"_sql);
            inner.Commit();
        }
        EXPECT_TRUE(connection->InTransaction()) << "a nested commit leaves the outer work open";
        EXPECT_EQ(Committed(), QString());
        // The exception leaves the inner scope without a commit, which undoes row 3 alone. Rows 1
        // and 2 stay open for the outer commit.
        try {
            Transaction inner;
            connection->Execute("insert into t_tx values (3, 'undone')"_sql);
            throw std::runtime_error("refused");
        } catch (const std::runtime_error&) { }
        outer.Commit();
    }
    EXPECT_EQ(Committed(), QStringLiteral("1,2"));

    // Nested before any write, it owns the whole server transaction it began.
    testDb->Exec("delete from t_tx"_sql);
    {
        Transaction outer;
        {
            Transaction inner;
            connection->Execute("insert into t_tx values (4, 'inner')"_sql);
        }
        // Creating the outer object did not begin anything on the server; the insert of row 4 did.
        // Leaving the inner scope therefore rolls back that whole transaction, and the next insert
        // begins another, which the outer object can still commit.
        EXPECT_FALSE(connection->InTransaction());
        connection->Execute("insert into t_tx values (5, 'outer')"_sql);
        outer.Commit();
    }
    EXPECT_EQ(Committed(), QStringLiteral("5"));

    // A loop nested as Whole cannot take the outer work with it when one of its statements fails.
    testDb->Exec("delete from t_tx"_sql);
    {
        Transaction outer;
        connection->Execute("insert into t_tx values (8, 'outer')"_sql);
        try {
            // Outside a transaction, a failure in this kind ends everything. Nested in open work
            // it may go back only to where the inner scope began: the second 8 fails, row 9 goes
            // with it, and the outer row 8 survives.
            Transaction inner(Transaction::Kind::Whole);
            connection->Execute("insert into t_tx values (9, 'inner')"_sql);
            connection->Execute("insert into t_tx values (8, 'dup')"_sql);
        } catch (const DbError&) { }
        EXPECT_TRUE(connection->InTransaction());
        outer.Commit();
    }
    EXPECT_EQ(Committed(), QStringLiteral("8"));

    // A procedure that committed inside the nested scope took the savepoint with it; what came after is
    // the nested scope's own and goes on leaving it.
    testDb->Exec("delete from t_tx"_sql);
    {
        Transaction outer;
        connection->Execute("insert into t_tx values (6, 'outer')"_sql);
        {
            Transaction inner;
            // The commit publishes row 6 and ends the transaction that held the inner scope's
            // savepoint. Row 7 then begins a new transaction, which the inner scope must roll back
            // completely, as there is no savepoint to return to.
            connection->Execute("commit"_sql);
            connection->Execute("insert into t_tx values (7, 'inner')"_sql);
        }
        EXPECT_FALSE(connection->InTransaction());
    }
    // Row 6 stays although the outer scope never committed: the explicit commit had made it
    // permanent before either scope ended.
    EXPECT_EQ(Committed(), QStringLiteral("6"));
}

TEST_F(TransactionTest, AWholeTransactionWritesWithoutSavepointsAndAFailureLeavesNothingOpen)
{
    Query ins("insert into t_tx values (:ID, 'w')"_sql);
    ins.ParamByName(QStringLiteral("ID")).SetAsInteger(1);
    ins.ExecSQL(); // a text run once already needs no savepoint for a retry
    connection->Rollback();
    {
        Transaction tx(Transaction::Kind::Whole);
        for (int id = 1; id <= 70; ++id) {
            ins.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
            ins.ExecSQL();
        }
        // Read from the other session, so the 70 rows are still invisible until tx.Commit().
        EXPECT_EQ(testDb->Scalar("select count(*) from t_tx"_sql), QStringLiteral("0"));
        Query q("select count(distinct xmin::text) as n from t_tx"_sql);
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 1) << "no subtransaction per statement";
        tx.Commit();
    }
    EXPECT_EQ(testDb->Scalar("select count(*) from t_tx"_sql), QStringLiteral("70"));
    try {
        Transaction tx(Transaction::Kind::Whole);
        connection->Execute("insert into t_tx values (71, 'x')"_sql);
        // Id 1 is already committed, so this fails and takes the pending row 71 with it. The total
        // remains 70.
        connection->Execute("insert into t_tx values (1, 'dup')"_sql);
        ADD_FAILURE() << "a duplicate key was accepted";
    } catch (const DbError&) { }
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar("select count(*) from t_tx"_sql), QStringLiteral("70"));
    // Out of the scope a failed statement undoes only itself again.
    connection->Execute("insert into t_tx values (72, 'y')"_sql);
    EXPECT_THROW(connection->Execute("insert into t_tx values (72, 'dup')"_sql), DbError);
    connection->Execute("commit"_sql);
    // This is a count and not an id: the 70 rows from the first block plus row 72.
    EXPECT_EQ(testDb->Scalar("select count(*) from t_tx"_sql), QStringLiteral("71"));
}

TEST_F(TransactionTest, ATransactionOnALostConnectionEndsQuietlyAndItsCommitFails)
{
    std::unique_ptr<Database> own = testDb->Connect();
    {
        Transaction tx(own.get());
        own->Execute("insert into t_tx values (1, 'a')"_sql);
        testDb->Exec("select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), own->BackendPid()}});
        // A commit must not be quiet on a lost connection, unlike a rollback, because the caller
        // would believe that the work had been saved.
        EXPECT_THROW(tx.Commit(), DbError);
    } // the destructor's rollback meets the lost connection and says nothing
    EXPECT_EQ(Committed(), QString());
    std::unique_ptr<Database> other = testDb->Connect();
    {
        Transaction tx(other.get());
        other->Execute("insert into t_tx values (2, 'b')"_sql);
        other.reset(); // the database goes first: the scope must not touch freed memory
        EXPECT_EQ(tx.GetDatabase(), nullptr);
    }
    // Row 2 was never committed, and the server discards the open work of a session that ends.
    EXPECT_EQ(Committed(), QString());
}

// A failing handler's open work is rolled back before its box shows; nothing is left locked.
TEST_F(TransactionTest, TheHandlerGuardRollsBackWhatAFailedHandlerLeftOpen)
{
    testDb->Exec("insert into t_tx values (1, 'a')"_sql);
    struct Case
    {
        const char* failure;
        std::function<void()> fail;
    };
    // Three kinds of failure, of which only the first comes from the database. The other two leave
    // a healthy transaction with a changed row, which nothing but the guard would end.
    const Case cases[] = {
        {"database error", [] { connection->Execute("insert into t_tx values (1, 'dup')"_sql); }},
        {"refused check", [] { throw SilentAbort(); }},
        {"exception", [] { throw std::runtime_error("boom"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        // The guard catches the exception itself and reports the failure as false, so nothing
        // escapes into the test.
        const bool ok = RunGuarded([&] {
            connection->Execute("update t_tx set name = 'changed' where id = 1"_sql);
            connection->Execute("insert into t_tx values (2, 'b')"_sql);
            c.fail();
        });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(connection->InTransaction());
        std::unique_ptr<Database> other = testDb->Connect();
        // With "nowait" the select fails at once if row 1 is still locked by the handler's update.
        // A plain "for update" would wait instead of giving a clear answer.
        Query lock("select name from t_tx where id = 1 for update nowait"_sql, other.get());
        EXPECT_NO_THROW(lock.Open()) << "the row is not held";
        // The probe now holds the row itself and has to let go of it, since the next round updates
        // the same row from the shared connection.
        other->Rollback();
        EXPECT_EQ(Committed(), QStringLiteral("1"));
    }
    // Work open before the handler is not the guard's to end.
    connection->Execute("insert into t_tx values (3, 'c')"_sql);
    RunGuarded([] { throw std::runtime_error("boom"); });
    // Row 3 was inserted before the handler started, so the guard must tell a transaction it found
    // open from one the handler began. The commit can then still publish the row.
    EXPECT_TRUE(connection->InTransaction());
    connection->Execute("commit"_sql);
    EXPECT_EQ(Committed(), QStringLiteral("1,3"));
}

// What a user is told of a refused write in a handler: the module's words, the server's text only behind "详情>>".
TEST_F(TransactionTest, TheHandlerGuardShowsNoServerText)
{
    testDb->Exec("insert into t_tx values (1, 'a')"_sql);
    // `shown` must equal the text of the prompt exactly, while `behind` need only occur in its
    // detail. In the last case the refusal loses its "SP_X:" prefix and its closing "*" in the
    // text, but the detail keeps both.
    const struct
    {
        const char* failure;
        Sql statement;
        QString shown;
        QString behind;
    } cases[] = {
        {"a duplicate key", "insert into t_tx values (1, 'dup')"_sql, QStringLiteral("该记录已存在,请刷新后再试!"),
            QStringLiteral("duplicate key value")},
        {"a duplicate key written by a procedure", "do $$ begin insert into t_tx values (1, 'dup'); end $$"_sql,
            QStringLiteral("该记录已存在,请刷新后再试!"), QStringLiteral("(id)=(1)")},
        {"a procedure's refusal", "do $$ begin raise exception 'SP_X:库存不足!*'; end $$"_sql,
            QStringLiteral("库存不足!"), QStringLiteral("SP_X:库存不足!*")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        // The log is cleared for each case, so that the single entry expected below belongs to
        // this failure.
        prompter.Reset();
        EXPECT_FALSE(RunGuarded([&] { connection->Execute(c.statement); }));
        // ASSERT and not EXPECT, because front() on an empty log would be undefined behaviour.
        ASSERT_EQ(prompter.Log().size(), 1u);
        const PromptRequest& shown = prompter.Log().front().request;
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_TRUE(shown.detail.contains(c.behind)) << shown.detail.toStdString();
    }
    EXPECT_EQ(Committed(), QStringLiteral("1"));
}

} // namespace
