// Stored procedures and database functions called by name: parameters read from the server,
// outputs, the commit a caller asks for with "Pcommit", and raised errors.

#include "DbSuite.h"

#include <cmath>
#include <limits>

namespace {

// Fixture for calls made through the shared connection and checked through testDb. Scalar on
// testDb sees only committed rows, so a count in t_sp tells whether the work on connection was
// published, while InTransaction tells whether it is still open.
class StoredProcTest : public DbSuite
{
protected:
    // Builds the tables and routines once for the suite. The base setup has to run first, because
    // testDb is used right after it. The tests share these objects, so a routine that one test
    // replaces stays replaced for those after it.
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // None of these bodies reads Pcommit, so a commit seen in the tests comes from the calling
        // side. SP_T_ADD raises before its insert. SP_T_FLAG uses "is distinct from", so a null
        // flag inserts a row too; a plain <> would give null and take the else branch.
        testDb->Exec(uR"(
create table t_sp (id numeric, qty numeric);
create procedure SP_T_ADD(Pid in numeric, Pqty in numeric, Pcommit in varchar2,
                          Pzxcgbz inout varchar2, Ptsxx00 inout varchar2)
language plpgsql as $$
begin
  if Pqty < 0 then
    raise exception 'SP_T_ADD:库存不足!*';
  end if;
  insert into t_sp values (Pid, Pqty);
  Pzxcgbz := '1';
  Ptsxx00 := '成功' || Pid;
end $$;
create procedure SP_T_FLAG(Pid in numeric, Pflag in varchar2, Pcommit in varchar2,
                           Pzxcgbz inout numeric, Ptsxx00 inout varchar2)
language plpgsql as $$
begin
  if Pflag is distinct from '0' then
    insert into t_sp values (Pid, 1);
    Ptsxx00 := '成功';
  else
    Ptsxx00 := '库存不足';
  end if;
  Pzxcgbz := Pflag::numeric;
end $$;
create table t_sp_code (code varchar2(2));
create procedure SP_T_CODE(Pcode in varchar2) language plpgsql as $$ begin insert into t_sp_code values (Pcode); end $$;
create procedure SP_T_CHANGE(Pa in numeric) language plpgsql as $$ begin insert into t_sp values (Pa, 0); end $$;
create function SF_T_DOUBLE(P_VAL numeric) returns numeric language sql as $$ select P_VAL * 2 $$;
create function SF_T_SPLIT(P_TEXT varchar2, P_LEFT out varchar2, P_RIGHT out varchar2)
language sql as $$ select split_part(P_TEXT, ',', 1), split_part(P_TEXT, ',', 2) $$;
)"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        // Ends what an earlier test may have left open. The delete below runs outside that
        // transaction and could not see its uncommitted rows, which a later commit would then
        // publish.
        connection->Rollback();
        testDb->Exec("delete from t_sp"_sql);
    }
    // Runs SP_T_ADD with fresh inputs. Clearing first lets one object be used for several calls
    // without carrying over old values. The two inout parameters are left unset, and the caller
    // reads the answers from sp afterwards.
    static void Add(StoredProc& sp, int id, double qty, const QString& commit)
    {
        sp.ClearParams();
        sp.ParamByName(QStringLiteral("Pid")).SetAsInteger(id);
        sp.ParamByName(QStringLiteral("PQTY")).SetAsFloat(qty);
        sp.ParamByName(QStringLiteral("Pcommit")).SetAsString(commit);
        sp.ExecProc();
    }
};

TEST_F(StoredProcTest, DeclaredParametersInOrderWithDirections)
{
    StoredProc sp(QStringLiteral("SP_T_ADD"));
    // Prepare alone is enough to fill the parameter list; the procedure is not run here.
    sp.Prepare();
    ASSERT_EQ(sp.ParamCount(), 5);
    // Names are compared in upper case, so the test does not depend on the case in which the
    // signature reports them.
    EXPECT_EQ(sp.Params(0).Name().toUpper(), QStringLiteral("PID"));
    EXPECT_EQ(sp.Params(0).Direction(), ParamDirection::Input);
    EXPECT_EQ(sp.Params(4).Name().toUpper(), QStringLiteral("PTSXX00"));
    EXPECT_EQ(sp.Params(4).Direction(), ParamDirection::InputOutput);
    EXPECT_EQ(sp.Params(1).DataType(), FieldKind::Number);
    EXPECT_EQ(sp.Params(2).DataType(), FieldKind::Text);
    // A name outside the signature is an error and does not quietly add a parameter.
    EXPECT_THROW(sp.ParamByName(QStringLiteral("Pnone")), DbError);
    StoredProc missing(QStringLiteral("SP_T_NONE"));
    EXPECT_THROW(missing.Prepare(), DbError);
}

TEST_F(StoredProcTest, PcommitYCommitsAndNLeavesTheTransactionOpen)
{
    StoredProc sp(QStringLiteral("sp_t_add"));
    Add(sp, 1, 5, QStringLiteral("Y"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("Pzxcgbz")).AsString(), QStringLiteral("1"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("PTSXX00")).AsString(), QStringLiteral("成功1"));
    // The commit belongs to the call: when ExecProc returns, no transaction is left for the caller
    // to end.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 1"_sql), QStringLiteral("1"));

    Add(sp, 2, 5, QStringLiteral("N"));
    EXPECT_TRUE(connection->InTransaction());
    // The procedure did insert row 2, but it lives only in the open transaction, so testDb cannot
    // see it yet.
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 2"_sql), QStringLiteral("0"));
    connection->Execute("RollBack"_sql);
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 2"_sql), QStringLiteral("0"));

    StoredProc self(QStringLiteral("SP_T_ADD"));
    // The second way to ask for a commit: the call commits although Pcommit says N.
    self.SetCommitsItself(true);
    Add(self, 3, 5, QStringLiteral("N"));
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 3"_sql), QStringLiteral("1"));
}

TEST_F(StoredProcTest, RaisedErrorReachesTheCallerAsWrittenAndUndoesOnlyTheCall)
{
    // Work of the caller that has to survive. An error inside a PostgreSQL transaction blocks it
    // until a rollback, at least to a savepoint, so this row can be committed later only if the
    // failed call was undone on its own.
    connection->Execute("insert into t_sp values (9, 1)"_sql);
    StoredProc sp(QStringLiteral("SP_T_ADD"));
    try {
        Add(sp, 10, -1, QStringLiteral("Y"));
        FAIL() << "the procedure's error was lost";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SP_T_ADD:库存不足!*"));
        // P0001 is the state PostgreSQL gives a plain "raise exception".
        EXPECT_EQ(e.SqlState(), QStringLiteral("P0001"));
    }
    EXPECT_TRUE(connection->InTransaction()) << "a failed call commits nothing";
    connection->Execute("Commit"_sql);
    // Row 9 alone means that the caller's insert was kept and that the failed call left no row 10.
    EXPECT_EQ(testDb->Scalar("select string_agg(id::text, ',') from t_sp"_sql), QStringLiteral("9"));
}

// Values the server cannot take reach a procedure only from what was typed or chosen: the caller hears of them in
// the module's words, the server's own text stays behind the details, and the call undoes only itself.
TEST_F(StoredProcTest, AValueTheServerCannotTakeIsSaidInTheModulesWords)
{
    // One bad input and the answer expected for it. In the first row the limit is on the column:
    // t_sp_code.code takes two characters while Pcode declares no length, so the five characters
    // of "12345" fail at the insert inside the procedure.
    struct Case
    {
        const char* what;
        QString procedure;
        QList<std::pair<QString, QString>> params;
        QString message;
        // Tells apart what the message does not. The two date rows share their wording, but
        // 2026-02-30 has the form of a date and is out of range (22008), while a word is no date
        // at all (22007).
        QString state;
    } cases[] = {
        {"a five-character text for a two-character code", QStringLiteral("SP_T_CODE"),
            {{QStringLiteral("Pcode"), QStringLiteral("12345")}}, QStringLiteral("输入的内容过长,请检查后重新输入!"),
            QStringLiteral("22023")},
        {"a word for a number", QStringLiteral("SP_YF_PDYQRXZ"),
            {{QStringLiteral("PYPPDPC"), QStringLiteral("1")}, {QStringLiteral("PKCLSH0"), QStringLiteral("1")},
                {QStringLiteral("PSJSL00"), QStringLiteral("三盒")}, {QStringLiteral("PJLSJSL"), QStringLiteral("0")},
                {QStringLiteral("PYFBMBH"), QStringLiteral("401")}},
            QStringLiteral("输入的数据格式不正确,请检查后重新输入!"), QStringLiteral("22P02")},
        {"a day that does not exist", QStringLiteral("SP_BQ_YPYZTQ_DBRYTQ"),
            {{QStringLiteral("PCZY000"), QStringLiteral("3001")}, {QStringLiteral("PZYID00"), QStringLiteral("70001")},
                {QStringLiteral("PBQH000"), QStringLiteral("301")},
                {QStringLiteral("PTQRQ00"), QStringLiteral("2026-02-30")}},
            QStringLiteral("输入的日期不正确,请检查后重新输入!"), QStringLiteral("22008")},
        {"a date that is no date", QStringLiteral("SP_BQ_YPYZTQ_DBRYTQ"),
            {{QStringLiteral("PCZY000"), QStringLiteral("3001")}, {QStringLiteral("PZYID00"), QStringLiteral("70001")},
                {QStringLiteral("PBQH000"), QStringLiteral("301")},
                {QStringLiteral("PTQRQ00"), QStringLiteral("明天")}},
            QStringLiteral("输入的日期不正确,请检查后重新输入!"), QStringLiteral("22007")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The caller's own row, written before the call, so that the checks below can tell whether
        // the failure took it along.
        connection->Execute("insert into t_sp values (7, 1)"_sql);
        StoredProc sp(c.procedure);
        for (const auto& [name, value] : c.params)
            sp.ParamByName(name).SetAsString(value);
        try {
            sp.ExecProc();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "the value was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.ErrorText(), c.message);
            EXPECT_EQ(e.SqlState(), c.state);
            EXPECT_FALSE(e.Detail().isEmpty()) << "the server's text is kept for the details";
            EXPECT_FALSE(e.Detail().contains(c.message));
        }
        EXPECT_TRUE(connection->InTransaction()) << "the caller's work stays open";
        // The commit must still work after the error, and it publishes exactly the caller's row.
        connection->Execute("Commit"_sql);
        EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 7"_sql), QStringLiteral("1"));
        // Each case inserts id 7 again and expects a count of 1, so the committed row has to go
        // first.
        testDb->Exec("delete from t_sp"_sql);
    }
}

TEST_F(StoredProcTest, ANumberArgumentNeverCarriesNaNOrAnInfinity)
{
    // However the program spells them, as text or as a double, the call is refused before the server reads
    // them (the server would take each as a number) and nothing is written.
    StoredProc sp(QStringLiteral("SP_T_ADD"));
    // " nan " shows that blanks around the word do not hide it. "1e309" is made of digits only,
    // yet it is beyond the largest double, about 1.8e308, and is refused like a spelled infinity.
    const QVariant values[] = {QVariant(QStringLiteral("NaN")), QVariant(QStringLiteral(" nan ")),
        QVariant(QStringLiteral("Infinity")), QVariant(QStringLiteral("-Infinity")), QVariant(QStringLiteral("inf")),
        QVariant(QStringLiteral("-inf")), QVariant(QStringLiteral("1e309")), QVariant(std::nan("")),
        QVariant(std::numeric_limits<double>::infinity()), QVariant(-std::numeric_limits<double>::infinity())};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        sp.ClearParams();
        sp.ParamByName(QStringLiteral("Pid")).SetAsInteger(1);
        // SetValue keeps the variant's own type, so the text spellings and the real doubles both
        // reach the check.
        sp.ParamByName(QStringLiteral("PQTY")).SetValue(value);
        sp.ParamByName(QStringLiteral("Pcommit")).SetAsString(QStringLiteral("Y"));
        try {
            sp.ExecProc();
            ADD_FAILURE() << "took it";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("输入的数据非有效数字！"));
        }
        // Pcommit is Y, so a value that slipped through would have been committed and counted
        // here.
        EXPECT_EQ(testDb->Scalar("select count(*) from t_sp"_sql), QStringLiteral("0"));
    }
    // A text argument may still say so.
    StoredProc split(QStringLiteral("SF_T_SPLIT"));
    // The refusal depends on the declared type of the parameter: P_TEXT is text, so the same word
    // passes through unchanged.
    split.ParamByName(QStringLiteral("P_TEXT")).SetAsString(QStringLiteral("nan"));
    split.ExecProc();
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_LEFT")).AsString(), QStringLiteral("nan"));
    // The counterpart to 1e309: huge but finite, so it is accepted and committed. It also shows
    // that sp still works after its refused calls.
    Add(sp, 2, 1e300, QStringLiteral("Y"));
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp"_sql), QStringLiteral("1"));
}

TEST_F(StoredProcTest, FunctionsAnswerThroughResultAndOutputs)
{
    StoredProc dbl(QStringLiteral("SF_T_DOUBLE"));
    dbl.ParamByName(QStringLiteral("P_VAL")).SetAsFloat(2.25);
    dbl.ExecProc();
    // A function's return value appears as one more parameter, named Result and found in any case.
    EXPECT_EQ(dbl.ParamByName(QStringLiteral("Result")).Direction(), ParamDirection::Result);
    // The numeric product 2.25 * 2 has two decimals on the server, 4.50; the text read here has no
    // trailing zero.
    EXPECT_EQ(dbl.ParamByName(QStringLiteral("Result")).AsString(), QStringLiteral("4.5"));
    EXPECT_DOUBLE_EQ(dbl.ParamByName(QStringLiteral("RESULT")).AsFloat(), 4.5);

    StoredProc split(QStringLiteral("SF_T_SPLIT"));
    split.ParamByName(QStringLiteral("P_TEXT")).SetAsString(QStringLiteral("甲,乙"));
    split.ExecProc();
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_LEFT")).AsString(), QStringLiteral("甲"));
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_RIGHT")).AsString(), QStringLiteral("乙"));
    // The function's out parameters are pure outputs, unlike the inout ones of SP_T_ADD, which
    // report InputOutput.
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_RIGHT")).Direction(), ParamDirection::Output);
    connection->Rollback(); // a call may write: it runs in the transaction its caller ends
}

TEST_F(StoredProcTest, ReferenceProceduresThatFailCommitNothingThoughPcommitIsY)
{
    // A procedure and the text inputs that make it raise. Pcommit is among them as Y, so only the
    // failure can hold the commit back.
    struct Case
    {
        const char* procedure;
        std::vector<std::pair<const char*, const char*>> inputs;
    };
    const Case cases[] = {
        {"SP_YF_PCKCMX_DISABLE_AYPLB",
            {{"Pyfbmbh", "401"}, {"Pczflmc", "西药"}, {"Pgylx00", "0"}, {"Pczy000", "1201"}, {"Pczyks0", "9031"},
                {"Pcommit", "Y"}}},
    };
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedure);
        // The caller's work before the call: a commit after a failed call would publish it.
        connection->Execute("insert into t_sp values (:ID, 1)"_sql, {{QStringLiteral("ID"), ++id}});
        StoredProc sp(QString::fromLatin1(c.procedure));
        for (const auto& [name, value] : c.inputs) {
            sp.ParamByName(QString::fromLatin1(name)).SetAsString(QString::fromLatin1(value));
        }
        EXPECT_THROW(sp.ExecProc(), DbError);
        EXPECT_TRUE(connection->InTransaction());
        // Counts the whole table, so neither the caller's row nor anything else in t_sp may have
        // been published.
        EXPECT_EQ(testDb->Scalar("select count(*) from t_sp"_sql), QStringLiteral("0"))
            << "a second connection sees nothing";
        connection->Execute("RollBack"_sql);
    }
    // One that refuses with its flag instead of raising commits nothing either.
    connection->Execute("insert into t_sp values (:ID, 1)"_sql, {{QStringLiteral("ID"), ++id}});
    StoredProc copy(QStringLiteral("SP_YF_YKQLD0_COPY"));
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>> {
             {"PYPQLDH", "0000000002"}, {"PCZY000", "1201"}, {"PCZYKS0", "9031"}, {"Pcommit", "Y"}})
        copy.ParamByName(QString::fromLatin1(name)).SetAsString(QString::fromLatin1(value));
    // Returns normally, unlike the calls above. The refusal shows only in the output flag, so the
    // commit has to be decided after the outputs are read.
    copy.ExecProc();
    EXPECT_EQ(copy.ParamByName(QStringLiteral("PZXCGBZ")).AsString(), QStringLiteral("0"));
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp"_sql), QStringLiteral("0"));
    connection->Execute("RollBack"_sql);
}

TEST_F(StoredProcTest, PcommitYCommitsUnlessTheFlagAnswersFailure)
{
    // The flag that SP_T_FLAG is given and hands back, and whether the transaction should be
    // committed after the call.
    struct Case
    {
        const char* flag;
        bool committed;
    };
    // "0" is the flag's one failure answer; what else a caller accepts is its own check.
    const Case cases[] = {{"1", true}, {"0", false}, {"", true}, {"2", true}};
    // Raised twice a round, once for the caller's row and once for the procedure's: 81 and 82 in
    // the first round, 83 and 84 in the second.
    int id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        testDb->Exec("delete from t_sp"_sql);
        connection->Execute("insert into t_sp values (:ID, 1)"_sql, {{QStringLiteral("ID"), ++id}});
        StoredProc sp(QStringLiteral("SP_T_FLAG"));
        sp.ParamByName(QStringLiteral("Pid")).SetAsInteger(++id);
        sp.ParamByName(QStringLiteral("Pflag")).SetAsString(QString::fromLatin1(c.flag));
        sp.ParamByName(QStringLiteral("Pcommit")).SetAsString(QStringLiteral("Y"));
        sp.ExecProc();
        EXPECT_EQ(sp.ParamByName(QStringLiteral("PZXCGBZ")).AsString(), QString::fromLatin1(c.flag));
        EXPECT_EQ(connection->InTransaction(), !c.committed);
        // A commit publishes two rows, the caller's and the procedure's. With "0" the procedure
        // inserts nothing and the caller's row stays uncommitted, so testDb counts none.
        EXPECT_EQ(
            testDb->Scalar("select count(*) from t_sp"_sql), c.committed ? QStringLiteral("2") : QStringLiteral("0"));
        // Needed after the "0" round, where the caller's row is still pending; it must not leak
        // into the next round's count.
        connection->Execute("RollBack"_sql);
    }
}

TEST_F(StoredProcTest, ACommittingCallInsideAWriteBlockIsRefusedAndCommitsNothing)
{
    // Both ways of asking for the commit; the write block's own work must stay its own to keep or undo.
    for (const bool byParameter : {true, false}) {
        SCOPED_TRACE(byParameter ? "Pcommit Y" : "commits itself");
        Transaction tx(connection);
        connection->Execute("insert into t_sp values (40, 1)"_sql);
        StoredProc sp(QStringLiteral("SP_T_ADD"));
        // Exactly one of the two requests is active in a round: Pcommit is Y with this off, or N
        // with this on.
        sp.SetCommitsItself(!byParameter);
        try {
            Add(sp, 41, 5, byParameter ? QStringLiteral("Y") : QStringLiteral("N"));
            FAIL() << "the call committed the write block's work";
        } catch (const DbError& e) {
            // 25001 is the standard state for an active transaction, which is what the write block
            // holds open here. It is also unlike the state of an error raised by the procedure.
            EXPECT_EQ(e.SqlState(), QStringLiteral("25001"));
            EXPECT_TRUE(e.Message().contains(QStringLiteral("SP_T_ADD"))) << e.Message().toStdString();
        }
        EXPECT_TRUE(connection->InTransaction());
        EXPECT_EQ(testDb->Scalar("select count(*) from t_sp"_sql), QStringLiteral("0"));
        // Only the block itself ends its transaction. The refused call has neither committed nor
        // rolled it back.
        tx.Rollback();
        EXPECT_FALSE(connection->InTransaction());
    }
}

TEST_F(StoredProcTest, SignatureIsReadOncePerDatabase)
{
    // Filled by the observers of both connections through a reference. It is declared before them,
    // so it is destroyed after them.
    QStringList catalogue;
    // Opens a new connection that notes each statement naming pg_proc, the PostgreSQL catalogue of
    // functions and procedures.
    const auto watched = [&catalogue] {
        std::unique_ptr<Database> db = testDb->Connect();
        db->SetStatementObserver([&catalogue](const QString& sql) {
            if (sql.contains(QStringLiteral("pg_proc"))) {
                catalogue << sql;
            }
        });
        return db;
    };
    std::unique_ptr<Database> one = watched();
    StoredProc first(QStringLiteral("SF_T_DOUBLE"), one.get());
    first.Prepare();
    // The number of statements one lookup takes is measured, not fixed; the later checks compare
    // against it.
    const qsizetype reads = catalogue.size();
    EXPECT_GT(reads, 0);
    StoredProc second(QStringLiteral("SF_T_DOUBLE"), one.get());
    second.ParamByName(QStringLiteral("P_VAL")).SetAsFloat(1.5);
    second.ExecProc();
    EXPECT_EQ(second.ParamByName(QStringLiteral("Result")).AsString(), QStringLiteral("3"));
    // Setting a parameter and running the call on the same Database added no catalogue read.
    EXPECT_EQ(catalogue.size(), reads) << "the second object takes the signature already read";

    std::unique_ptr<Database> two = watched();
    StoredProc elsewhere(QStringLiteral("SF_T_DOUBLE"), two.get());
    elsewhere.Prepare();
    // Both connections come from the same testDb, so the signature is kept per Database object:
    // the second one repeats the full lookup, doubling the count.
    EXPECT_EQ(catalogue.size(), 2 * reads) << "another database reads its own";
}

// A name is found as the server folds it, with or without its schema, on a connection that has read nothing
// yet and inside the work of a transaction, which it leaves as it was.
TEST_F(StoredProcTest, NamesAreFoundInAnyCaseWithOrWithoutTheirSchema)
{
    struct Case
    {
        const char* name;
        bool found;
    };
    // A schema in the name binds the search to it: oracle.SF_T_DOUBLE is not found although the
    // bare name is. Blanks around a name are ignored.
    const Case cases[] = {{"SF_T_DOUBLE", true}, {"sf_t_double", true}, {"public.SF_T_DOUBLE", true},
        {"PUBLIC.Sf_T_Double", true}, {" SF_T_DOUBLE ", true}, {"oracle.SF_T_DOUBLE", false}, {"SF_T_NONE", false}};
    for (const Case& c : cases) {
        // A new connection for each case, so no spelling can profit from a signature read for an
        // earlier one. tx is declared after db and so ends before the connection goes.
        std::unique_ptr<Database> db = testDb->Connect();
        Transaction tx(db.get(), Transaction::Kind::Whole);
        db->Execute("insert into t_sp values (9, 9)"_sql);
        StoredProc sp(QString::fromUtf8(c.name), db.get());
        if (!c.found) {
            try {
                sp.Prepare();
                ADD_FAILURE() << c.name << " was found";
            } catch (const DbError& e) {
                // 42883 is PostgreSQL's state for an undefined function.
                EXPECT_EQ(e.SqlState(), QStringLiteral("42883")) << c.name;
            }
            EXPECT_EQ(db->InTransaction(), true) << c.name << ": the work before it stays";
            continue;
        }
        sp.ParamByName(QStringLiteral("p_val")).SetAsFloat(1.5);
        sp.ExecProc();
        EXPECT_EQ(sp.ParamByName(QStringLiteral("Result")).AsString(), QStringLiteral("3")) << c.name;
        EXPECT_EQ(sp.ParamByName(QStringLiteral("Result")).DataType(), FieldKind::Number) << c.name;
        tx.Commit();
        // The row written before the lookup is committed with the block, so finding the name
        // neither ended nor spoiled the transaction.
        EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 9"_sql), QStringLiteral("1")) << c.name;
        testDb->Exec("delete from t_sp"_sql);
    }
}

TEST_F(StoredProcTest, AProcedureMadeAgainWithOtherArgumentsIsReadAgain)
{
    StoredProc before(QStringLiteral("SP_T_CHANGE"));
    before.ParamByName(QStringLiteral("Pa")).SetAsInteger(1);
    before.ExecProc();
    // The call asked for no commit, so its row is published here; otherwise testDb would not see
    // it in the final check.
    connection->Execute("commit"_sql);
    // The change is made through testDb, so connection gets no notice that the one-argument
    // signature it has read no longer fits.
    testDb->Exec("drop procedure SP_T_CHANGE(numeric);"
                 "create procedure SP_T_CHANGE(Pa in numeric, Pb in varchar2) language plpgsql as"
                 " $$ begin insert into t_sp values (Pa, length(Pb)); end $$"_sql);

    StoredProc after(QStringLiteral("SP_T_CHANGE"));
    after.ParamByName(QStringLiteral("Pa")).SetAsInteger(2);
    // Runs with Pb never set. The call has to reach the new two-argument procedure, and the
    // parameter list has two entries afterwards. Pb arrives as null, so length(Pb) stores a null
    // quantity.
    after.ExecProc();
    EXPECT_EQ(after.ParamCount(), 2);
    after.ParamByName(QStringLiteral("Pb")).SetAsString(QStringLiteral("abc"));
    after.ParamByName(QStringLiteral("Pa")).SetAsInteger(3);
    after.ExecProc();
    connection->Execute("commit"_sql);
    // Without coalesce the null quantity would make the whole text of row 2 null, and string_agg
    // skips nulls. Row 1 has 0 from the old body, row 2 shows "-", and row 3 has 3, the length of
    // "abc".
    EXPECT_EQ(testDb->Scalar("select string_agg(id || ':' || coalesce(qty::text, '-'), ',' order by id)"
                             " from t_sp"_sql),
        QStringLiteral("1:0,2:-,3:3"));
}

} // namespace
