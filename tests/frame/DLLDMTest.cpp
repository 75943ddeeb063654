// The data module and its SQL routines: what they answer, which box they show, what they send.

#include "DbSuite.h"
#include "uDLLDM.h"
#include "uLogFile.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the data module against a real server through two sessions: connection, which the module
// under test uses, and testDb, which sets up rows and looks on from outside. Each test starts with
// a new TDLLDM and the two seeded rows of t_dm. Statements sent on connection are recorded, so
// tests can check both the order of commits and rollbacks and what another session sees. The base
// class's prompter logs the boxes. Tests that replace the default database, log folder or prompt
// service put them back themselves.
class DLLDMTest : public DbSuite
{
protected:
    // Runs once for the suite, so the table and its two rows are shared by the tests. Row 2 holds
    // the text -1 on purpose: QueryFirstValue also answers -1 on failure, and the tests must tell
    // the two apart.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec("create table t_dm (id numeric primary key, name varchar2(40), pic bytea);"_sql
                     "insert into t_dm values (1, '甲', '\\xe4b999'), (2, '-1', null)"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // Ends whatever the previous test left open on this session before testDb deletes.
        // Uncommitted rows or locks held here could make that delete wait. Only ids above 2 are
        // removed, so a test that changes rows 1 or 2 must restore them itself.
        connection->Rollback();
        testDb->Exec("delete from t_dm where id > 2"_sql);
        dm = std::make_unique<TDLLDM>(connection);
        // Set after the module is built, so statements sent during construction do not appear in
        // sent. The lambda captures this fixture, which is why TearDown clears the observer first.
        connection->SetStatementObserver([this](const QString& sql) { sent << sql; });
    }
    void TearDown() override
    {
        connection->SetStatementObserver(nullptr);
        // The module works on connection, so it goes before the base class tears down.
        dm.reset();
        DbSuite::TearDown();
    }
    // Counts through testDb, a different session, so it sees committed rows only. A 0 here can
    // mean that the row exists but is still uncommitted on connection.
    static QString Count(const Sql& where) { return testDb->Scalar("select count(*) from t_dm where "_sql + where); }

    std::unique_ptr<TDLLDM> dm;
    QStringList sent;
};

TEST_F(DLLDMTest, ModuleBindsItsQueriesToDBHis)
{
    EXPECT_EQ(DLLDM, dm.get());
    EXPECT_EQ(HisDatabaseName, QStringLiteral("His_DB"));
    for (Query* q : {dm->qryGeneral, dm->qryCmd, dm->QryTemp, dm->QryCmd2, dm->qryGeneral2, dm->qryGeneral3}) {
        EXPECT_EQ(q->GetDatabase(), connection) << q->objectName().toStdString();
    }
    EXPECT_FALSE(TreeViewEditingHandler());
}

// Given a raw handle, the module wraps it in a Database object of its own. Both objects then share
// one native connection, and destroying the module must not close it.
TEST_F(DLLDMTest, DBHisBorrowsTheHostsConnection)
{
    {
        TDLLDM hosted(connection->Handle());
        EXPECT_EQ(DLLDM, &hosted);
        EXPECT_NE(hosted.DBHis, connection);
        EXPECT_EQ(hosted.DBHis->Handle(), connection->Handle());
        EXPECT_EQ(QueryFirstValue("select name from t_dm where id = 1"_sql), QStringLiteral("甲"));
    }
    // The fixture's dm is still alive here, but destroying the newer module clears the global
    // pointer and does not hand it back to the older one.
    EXPECT_EQ(DLLDM, nullptr);
    EXPECT_TRUE(connection->Connected()) << "the host's connection stays open";
    SetDefaultDatabase(connection);
}

TEST_F(DLLDMTest, LostConnectionGivesTheRoutinesAnswersAndBoxesNotACrash)
{
    QTemporaryDir logs;
    SetLogFolder(logs.path() + u'/');
    const Sql byId = "select name from t_dm where id = :ID"_sql;
    // Declared outside the table so that it outlives the module built on it in the first case.
    std::unique_ptr<Database> own = testDb->Connect();
    // Each entry is a factory, not a ready module, because constructing a TDLLDM makes it the
    // current one. The loop builds each module just before using it.
    const std::pair<const char*, std::function<std::unique_ptr<TDLLDM>()>> dead[] = {
        {"the server ended the session",
            [&] {
                auto module = std::make_unique<TDLLDM>(own.get());
                // Proves the session works before it is ended, so the failures that follow come
                // from the loss and not from a bad setup.
                EXPECT_EQ(
                    QueryFirstValueByParam(byId, QStringLiteral("ID"), QStringLiteral("1")), QStringLiteral("甲"));
                // The second argument makes the server wait up to 5000 ms for the backend to exit,
                // so the connection is really gone when the factory returns.
                testDb->Exec(
                    "select pg_terminate_backend(:PID, 5000)"_sql, {{QStringLiteral("PID"), own->BackendPid()}});
                return module;
            }},
        {"the host handed no connection", [] { return std::make_unique<TDLLDM>(static_cast<pg_conn*>(nullptr)); }},
    };
    for (const auto& [name, make] : dead) {
        SCOPED_TRACE(name);
        prompter.Reset();
        const std::unique_ptr<TDLLDM> module = make();

        // The two readers answer differently on failure: the plain one gives -1, the by-parameter
        // one an empty string. Since both can also be real results, callers need
        // QueryFirstValueFailed to be sure.
        EXPECT_EQ(QueryFirstValue("select name from t_dm where id = 1"_sql), QStringLiteral("-1"));
        EXPECT_TRUE(QueryFirstValueFailed());
        EXPECT_EQ(QueryFirstValueByParam(byId, QStringLiteral("ID"), QStringLiteral("1")), QString());
        EXPECT_TRUE(QueryFirstValueFailed());
        Query reopened;
        ReopenQuery(&reopened, "select * from t_dm"_sql);
        EXPECT_FALSE(reopened.Active());
        EXPECT_TRUE(prompter.Log().empty()) << "readers and the ReopenQuery family show nothing";

        // The routines that show a statement's error box let a lost connection pass as it is, for
        // the place where the operation ends to show it once.
        const std::pair<const char*, std::function<void()>> routines[] = {
            {"ExecSQLText", [] { ExecSQLText("update t_dm set name = name"_sql, true); }},
            {"ExecSQLTextSafe", [] { ExecSQLTextSafe("update t_dm set name = name"_sql, true); }},
            {"ExecSQLWithParam",
                [] { ExecSQLWithParam("update t_dm set name = :N"_sql, QStringLiteral("N"), QStringLiteral("x")); }},
            {"OpenNewQuery", [] { OpenNewQuery("select * from t_dm"_sql); }},
            {"ExecSQLOnNewQuery", [] { ExecSQLOnNewQuery("commit"_sql); }},
        };
        for (const auto& [routine, run] : routines) {
            SCOPED_TRACE(routine);
            // Caught by hand instead of with EXPECT_THROW because the kind and message of the
            // error are checked too.
            try {
                run();
                ADD_FAILURE() << "it succeeded on a lost connection";
            } catch (const DbError& e) {
                EXPECT_EQ(e.ErrorKind(), DbError::Kind::ConnectionLost);
                EXPECT_FALSE(e.Message().isEmpty());
            }
        }
        EXPECT_TRUE(prompter.Log().empty());
        // Only the error the reader stores matters here, so the answer is dropped. The pointer is
        // asserted before it is used, since the next line dereferences it.
        QueryFirstValue("select name from t_dm where id = 1"_sql);
        ASSERT_NE(QueryFirstValueError(), nullptr);
        EXPECT_EQ(QueryFirstValueError()->ErrorKind(), DbError::Kind::ConnectionLost);
    }
    // The modules built above are gone, so the default goes back to the suite's connection. The
    // log folder is reset before the temporary directory is deleted at the end of the test.
    SetDefaultDatabase(connection);
    SetLogFolder(QString());
}

TEST_F(DLLDMTest, FirstValueReaders)
{
    // One read with its expected answer and failure flag. The pair matters: the syntax error gives
    // -1 with failed true, row 2 gives -1 with failed false, and a missing row gives an empty
    // string with failed false.
    struct Case
    {
        const char* name;
        std::function<QString()> read;
        QString value;
        bool failed;
    };
    const Sql byId = "select name from t_dm where id = :ID"_sql;
    const Case cases[] = {
        {"a value", [] { return QueryFirstValue("select name from t_dm where id = 1"_sql); }, QStringLiteral("甲"),
            false},
        {"no row", [] { return QueryFirstValue("select name from t_dm where id = 0"_sql); }, QString(), false},
        {"syntax error", [] { return QueryFirstValue("select from where"_sql); }, QStringLiteral("-1"), true},
        {"a real -1", [] { return QueryFirstValue("select name from t_dm where id = 2"_sql); }, QStringLiteral("-1"),
            false},
        {"blob bytes", [] { return QueryFirstValue("select pic from t_dm where id = 1"_sql, true); },
            QStringLiteral("乙"), false},
        {"by param", [&] { return QueryFirstValueByParam(byId, QStringLiteral("ID"), QStringLiteral("1")); },
            QStringLiteral("甲"), false},
        {"by param, error",
            [] {
                return QueryFirstValueByParam("select from where :ID"_sql, QStringLiteral("ID"), QStringLiteral("1"));
            },
            QString(), true},
        {"by param, unknown name",
            [&] { return QueryFirstValueByParam(byId, QStringLiteral("X"), QStringLiteral("1")); }, QString(), true},
        {"by 2 params",
            [] {
                return QueryFirstValueBy2Params("select name from t_dm where id = :A and name = :B"_sql,
                    QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("甲"));
            },
            QStringLiteral("甲"), false},
        {"by 3 params",
            [] {
                // The middle value is a lone quote, which would break the statement if it were
                // pasted into the text. Bound as a parameter it comes back unchanged, giving x'y.
                return QueryFirstValueBy3Params("select :A || :B || :C from dual"_sql, QStringLiteral("A"),
                    QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("'"), QStringLiteral("C"),
                    QStringLiteral("y"));
            },
            QStringLiteral("x'y"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read().toStdString(), c.value.toStdString());
        // The flag describes the latest read, so it must be checked after c.read() and before
        // another reader runs.
        EXPECT_EQ(QueryFirstValueFailed(), c.failed);
    }
    EXPECT_TRUE(prompter.Log().empty()) << "the readers never show a box";
    EXPECT_FALSE(dm->qryGeneral->Active()) << "the by-parameter readers close the query";
    QueryFirstValue("select 1 from dual"_sql);
    EXPECT_TRUE(dm->qryGeneral->Active()) << "the plain reader leaves it open";
}

TEST_F(DLLDMTest, ExecSQLTextFailingWithCommitShowsOneBoxAndRollsBackWhatItWouldHaveCommitted)
{
    // Passing false leaves row 3 uncommitted, so the failing update below has earlier work to roll
    // back.
    ExecSQLText("insert into t_dm (id, name) values (3, 'c')"_sql, false);
    sent.clear();
    EXPECT_THROW(ExecSQLText("update t_dm set id = 'x' where id = 3"_sql, true), SilentAbort);
    ASSERT_EQ(prompter.Log().size(), 1u);
    const PromptRequest& box = prompter.Log().front().request;
    EXPECT_EQ(box.kind, PromptKind::Error);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("执行语句错误！错误信息invalid input syntax")))
        << box.text.toStdString();
    EXPECT_EQ(sent, (QStringList {u"update t_dm set id = 'x' where id = 3"_s, u"ROLLBACK"_s}))
        << "no Commit after the failure";
    EXPECT_FALSE(connection->InTransaction()) << "the failed block holds no row";
    EXPECT_EQ(Count("id = 3"_sql), QStringLiteral("0"));

    // Reusing id 3 succeeds only because the first insert was undone; otherwise the primary key
    // would reject it.
    ExecSQLText("insert into t_dm (id, name) values (3, 'd')"_sql, true);
    EXPECT_EQ(sent.last(), u"Commit"_s);
    EXPECT_EQ(Count("id = 3 and name = 'd'"_sql), QStringLiteral("1"));
}

// With a Transaction open, the helpers' own commit and rollback must not end it. Row 3 stays
// invisible to testDb after a helper was asked to commit, survives a later failing statement, and
// is committed by outer alone.
TEST_F(DLLDMTest, InsideACallersTransactionTheHelpersLeaveTheEndToItsScope)
{
    {
        Transaction outer;
        ExecSQLText("insert into t_dm (id, name) values (3, 'c')"_sql, true);
        EXPECT_TRUE(connection->InTransaction()) << "the helper's Commit keeps the work for the outer scope";
        EXPECT_EQ(Count("id = 3"_sql), QStringLiteral("0"));
        // Id 1 is already taken, so this breaks the primary key while row 3 is still pending.
        EXPECT_THROW(ExecSQLTextSafe("update t_dm set id = 1 where id = 3"_sql, true), SilentAbort);
        EXPECT_TRUE(connection->InTransaction()) << "the failure undid only its own statement";
        outer.Commit();
    }
    EXPECT_FALSE(sent.contains(u"Commit"_s));
    EXPECT_FALSE(sent.contains(u"RollBack"_s));
    EXPECT_EQ(Count("id = 3 and name = 'c'"_sql), QStringLiteral("1"));
}

// The failure path here differs from ExecSQLText: RollBack and then Commit are sent even though
// the commit argument is false. The pending row 4 is lost with the failed update.
TEST_F(DLLDMTest, ExecSQLTextSafeRollsBackAndCommitsAfterAFailure)
{
    ExecStatement("insert into t_dm (id, name) values (4, 'e')"_sql);
    sent.clear();
    EXPECT_THROW(ExecSQLTextSafe("update t_dm set id = 1 where id = 4"_sql, false), SilentAbort);
    ASSERT_EQ(prompter.Log().size(), 1u);
    // The duplicate key in the module's words; the server's text stays out of the box.
    EXPECT_EQ(prompter.Log().front().request.text, QStringLiteral("执行语句错误！错误信息该记录已存在,请刷新后再试!"));
    EXPECT_EQ(sent, (QStringList {u"update t_dm set id = 1 where id = 4"_s, u"RollBack"_s, u"Commit"_s}));
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Count("id = 4"_sql), QStringLiteral("0"));
}

// The box of a failed statement waits for the person at the window: the work the failure ended is rolled
// back before the box shows, so another workstation is not kept waiting on the rows it had written.
TEST_F(DLLDMTest, AFailedStatementRollsBackBeforeItsBoxShows)
{
    // Stands in front of another prompt service and runs a step at the moment a box would appear,
    // then passes the request on. Both the wrapped service and whatever the step captures must
    // outlive it.
    class WhileShown : public PromptService
    {
    public:
        WhileShown(PromptService& answers, std::function<void()> step)
            : answers_(answers)
            , step_(std::move(step))
        { }
        PromptReply Ask(const PromptRequest& request) override
        {
            step_();
            return answers_.Ask(request);
        }

    private:
        PromptService& answers_;
        std::function<void()> step_;
    };
    // Each routine fails the same way, by putting the text x into a numeric column, so one
    // expected box text fits them all.
    const std::pair<const char*, std::function<void()>> routines[] = {
        {"ExecStatement", [] { ExecStatement("update t_dm set id = 'x' where id = 2"_sql); }},
        {"ExecSQLNoCommit", [] { ExecSQLNoCommit("update t_dm set id = 'x' where id = 2"_sql); }},
        {"ExecSQLText without commit", [] { ExecSQLText("update t_dm set id = 'x' where id = 2"_sql, false); }},
        {"ExecSQLWithParam",
            [] { ExecSQLWithParam("update t_dm set id = :ID where id = 2"_sql, QStringLiteral("ID"), u"x"_s); }},
        {"ExecSQLWith2Params",
            [] {
                ExecSQLWith2Params("update t_dm set id = :ID where id = :OLD"_sql, QStringLiteral("ID"), u"x"_s,
                    QStringLiteral("OLD"), u"2"_s);
            }},
    };
    const std::unique_ptr<Database> other = testDb->Connect();
    // The step runs inside the failing call on the same thread, so waiting for a lock that call
    // still holds would never end. After 2000 ms the server raises an error instead, and the test
    // reports it. The false makes the setting last for the session, not just one transaction.
    other->Execute("select set_config('lock_timeout', '2000', false) from dual"_sql);
    for (const auto& [routine, run] : routines) {
        SCOPED_TRACE(routine);
        prompter.Reset();
        // The window's work so far holds row 1.
        ExecStatement("update t_dm set name = '乙' where id = 1"_sql);
        // Starts as true so that the check below fails if the box never shows and the step never
        // runs.
        bool openWhileShown = true;
        QString otherWorkstation;
        WhileShown shown(prompter, [&] {
            openWhileShown = connection->InTransaction();
            try {
                other->Execute("update t_dm set name = '丙' where id = 1"_sql);
                other->Execute("COMMIT"_sql);
                otherWorkstation = u"written"_s;
            } catch (const DbError& e) {
                otherWorkstation = e.Message();
                other->Rollback();
            }
        });
        SetPromptService(&shown);
        EXPECT_THROW(run(), SilentAbort);
        // Put back before shown goes out of scope, or the global service would point at a
        // destroyed object.
        SetPromptService(&prompter);
        EXPECT_FALSE(openWhileShown) << "the work was still open while the box showed";
        EXPECT_EQ(otherWorkstation, u"written"_s);
        ASSERT_EQ(prompter.Log().size(), 1u);
        EXPECT_TRUE(
            prompter.Log().front().request.text.startsWith(QStringLiteral("执行语句错误！错误信息invalid input")))
            << prompter.Log().front().request.text.toStdString();
        EXPECT_FALSE(connection->InTransaction());
        connection->Rollback();
        // The other session's value remaining shows that the window's own change to row 1 was
        // undone and did not overwrite it.
        EXPECT_EQ(Count("id = 1 and name = '丙'"_sql), QStringLiteral("1"));
        // SetUp does not restore row 1, and both the next pass and other tests expect its seeded
        // name.
        testDb->Exec("update t_dm set name = '甲' where id = 1"_sql);
    }
}

TEST_F(DLLDMTest, ParameterRoutinesStoreValuesAsTyped)
{
    const QString hostile = QStringLiteral("a'); drop table t_dm; --");
    ExecSQLWithParam("insert into t_dm (id, name) values (5, :NAME)"_sql, QStringLiteral("NAME"), hostile);
    // The parameter is given as name while the statement says :NAME, so names match regardless of
    // case. A null QString is stored as SQL null, not as empty text.
    ExecSQLWith2Params("insert into t_dm (id, name) values (:ID, :NAME)"_sql, QStringLiteral("ID"), QStringLiteral("6"),
        QStringLiteral("name"), QString());
    // Neither insert above commits by itself; without this, testDb would not see the rows.
    ExecStatement("COMMIT"_sql);
    EXPECT_EQ(testDb->Scalar("select name from t_dm where id = 5"_sql), hostile);
    EXPECT_EQ(Count("id = 6 and name is null"_sql), QStringLiteral("1"));

    EXPECT_THROW(ExecSQLWithParam("insert into t_dm (id) values (:ID)"_sql, QStringLiteral("ID"), QStringLiteral("5")),
        SilentAbort);
    EXPECT_EQ(prompter.Log().size(), 1u);
    connection->Rollback();
}

TEST_F(DLLDMTest, OpeningRoutines)
{
    std::unique_ptr<Query> q = OpenNewQuery("select id from t_dm order by id"_sql);
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->GetDatabase(), connection);

    Query own;
    EXPECT_TRUE(OpenQuerySQL(&own, "select name from t_dm where id = 1"_sql));
    EXPECT_EQ(own.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("甲"));

    // Both opening routines show their box and then throw SilentAbort, so callers must not report
    // the error again. ExecSQLOnNewQuery, further down, throws DbError and leaves reporting to its
    // caller.
    EXPECT_THROW(OpenNewQuery("select nothing from t_dm"_sql), SilentAbort);
    EXPECT_THROW(OpenQuerySQL(&own, "select nothing from t_dm"_sql), SilentAbort);
    ASSERT_EQ(prompter.Log().size(), 2u);
    for (const auto& shown : prompter.Log()) {
        EXPECT_TRUE(
            shown.request.text.startsWith(QStringLiteral("查询语句错误！错误信息column \"nothing\" does not exist")))
            << shown.request.text.toStdString();
    }

    EXPECT_THROW(ExecSQLOnNewQuery("update t_dm set id = 'x'"_sql), DbError);
    EXPECT_EQ(prompter.Log().size(), 2u) << "no box: the caller gets the error";
}

TEST_F(DLLDMTest, ReopenFamilySwallowsErrorsIntoTheLog)
{
    QTemporaryDir logs;
    // The folder is passed with its trailing slash.
    SetLogFolder(logs.path() + u'/');
    Query q;
    ReopenQueryByParam(&q, "select name from t_dm where id = :ID"_sql, QStringLiteral("ID"), QStringLiteral("1"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("甲"));
    ReopenQueryBy2Params(&q, "select name from t_dm where id = :A or id = :B order by id"_sql, QStringLiteral("A"),
        QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(q.RecordCount(), 2);

    // The query was open with two rows. A failed reopen leaves it closed, so a caller learns of
    // the failure from Active() or the log, not from an exception.
    ReopenQuery(&q, "select nothing from t_dm"_sql);
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(prompter.Log().empty());
    const QStringList files = QDir(logs.path()).entryList({QStringLiteral("*.log")});
    ASSERT_EQ(files.size(), 1);
    QFile f(logs.filePath(files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("column \"nothing\" does not exist"))) << text.toStdString();
    SetLogFolder(QString());
}

// A query whose text is only blanks is left closed and nothing is sent. One with text runs again
// and picks up rows committed since it was opened.
TEST_F(DLLDMTest, RefreshQueryReopensOnlyWithText)
{
    Query blank;
    blank.SetSQL("   "_sql);
    blank.AddSQL(Sql());
    RefreshQuery(&blank);
    EXPECT_FALSE(blank.Active());
    EXPECT_TRUE(sent.isEmpty());

    Query q("select count(*) as n from t_dm"_sql);
    q.Open();
    testDb->Exec("insert into t_dm (id) values (7)"_sql);
    RefreshQuery(&q);
    // Two seeded rows plus row 7 make 3; the open result had counted 2.
    EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 3);
}

TEST_F(DLLDMTest, RowStripesByRecordIndex)
{
    // The colour value keeps red in its lowest byte, so 0x0000FF must come out as QColor(255, 0,
    // 0). It is changed after construction, which shows that the handler reads the style when
    // asked.
    dm->cxSingle.Color = 0x0000FF; // red, the way CxOddRowColor replaces it
    for (int row : {0, 1, 2}) {
        const TcxStyle& style = dm->cxGridDBTableViewStylesGetContentStyle(row);
        EXPECT_EQ(&style, row == 1 ? &dm->cxSingle : &dm->cxDouble) << row;
    }
    EXPECT_EQ(GridContentStyleHandler(1, 0, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(GridContentStyleHandler(2, 0, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
    // Roles the handler does not style get an invalid QVariant.
    EXPECT_FALSE(GridContentStyleHandler(1, 0, Qt::DisplayRole).isValid());
}

} // namespace
