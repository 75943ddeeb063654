// Stored procedures and database functions called by name: parameters read from the server,
// outputs, the commit a caller asks for with "Pcommit", and raised errors.

#include "DbSuite.h"

namespace {

class StoredProcTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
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
  Pzxcgbz := 'Y';
  Ptsxx00 := '成功' || Pid;
end $$;
create function SF_T_DOUBLE(P_VAL numeric) returns numeric language sql as $$ select P_VAL * 2 $$;
create function SF_T_SPLIT(P_TEXT varchar2, P_LEFT out varchar2, P_RIGHT out varchar2)
language sql as $$ select split_part(P_TEXT, ',', 1), split_part(P_TEXT, ',', 2) $$;
)"_sql);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        connection->Rollback();
        testDb->Exec("delete from t_sp"_sql);
    }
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
    sp.Prepare();
    ASSERT_EQ(sp.ParamCount(), 5);
    EXPECT_EQ(sp.Params(0).Name().toUpper(), QStringLiteral("PID"));
    EXPECT_EQ(sp.Params(0).Direction(), ParamDirection::Input);
    EXPECT_EQ(sp.Params(4).Name().toUpper(), QStringLiteral("PTSXX00"));
    EXPECT_EQ(sp.Params(4).Direction(), ParamDirection::InputOutput);
    EXPECT_EQ(sp.Params(1).DataType(), FieldKind::Number);
    EXPECT_EQ(sp.Params(2).DataType(), FieldKind::Text);
    EXPECT_THROW(sp.ParamByName(QStringLiteral("Pnone")), DbError);
    StoredProc missing(QStringLiteral("SP_T_NONE"));
    EXPECT_THROW(missing.Prepare(), DbError);
}

TEST_F(StoredProcTest, PcommitYCommitsAndNLeavesTheTransactionOpen)
{
    StoredProc sp(QStringLiteral("sp_t_add"));
    Add(sp, 1, 5, QStringLiteral("Y"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("Pzxcgbz")).AsString(), QStringLiteral("Y"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("PTSXX00")).AsString(), QStringLiteral("成功1"));
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 1"_sql), QStringLiteral("1"));

    Add(sp, 2, 5, QStringLiteral("N"));
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 2"_sql), QStringLiteral("0"));
    connection->Execute("RollBack"_sql);
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 2"_sql), QStringLiteral("0"));

    StoredProc self(QStringLiteral("SP_T_ADD"));
    self.SetCommitsItself(true);
    Add(self, 3, 5, QStringLiteral("N"));
    EXPECT_EQ(testDb->Scalar("select count(*) from t_sp where id = 3"_sql), QStringLiteral("1"));
}

TEST_F(StoredProcTest, RaisedErrorReachesTheCallerAsWrittenAndUndoesOnlyTheCall)
{
    connection->Execute("insert into t_sp values (9, 1)"_sql);
    StoredProc sp(QStringLiteral("SP_T_ADD"));
    try {
        Add(sp, 10, -1, QStringLiteral("Y"));
        FAIL() << "the procedure's error was lost";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SP_T_ADD:库存不足!*"));
        EXPECT_EQ(e.SqlState(), QStringLiteral("P0001"));
    }
    EXPECT_TRUE(connection->InTransaction()) << "a failed call commits nothing";
    connection->Execute("Commit"_sql);
    EXPECT_EQ(testDb->Scalar("select string_agg(id::text, ',') from t_sp"_sql), QStringLiteral("9"));
}

TEST_F(StoredProcTest, FunctionsAnswerThroughResultAndOutputs)
{
    StoredProc dbl(QStringLiteral("SF_T_DOUBLE"));
    dbl.ParamByName(QStringLiteral("P_VAL")).SetAsFloat(2.25);
    dbl.ExecProc();
    EXPECT_EQ(dbl.ParamByName(QStringLiteral("Result")).Direction(), ParamDirection::Result);
    EXPECT_EQ(dbl.ParamByName(QStringLiteral("Result")).AsString(), QStringLiteral("4.5"));
    EXPECT_DOUBLE_EQ(dbl.ParamByName(QStringLiteral("RESULT")).AsFloat(), 4.5);

    StoredProc split(QStringLiteral("SF_T_SPLIT"));
    split.ParamByName(QStringLiteral("P_TEXT")).SetAsString(QStringLiteral("甲,乙"));
    split.ExecProc();
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_LEFT")).AsString(), QStringLiteral("甲"));
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_RIGHT")).AsString(), QStringLiteral("乙"));
    EXPECT_EQ(split.ParamByName(QStringLiteral("P_RIGHT")).Direction(), ParamDirection::Output);
}

} // namespace
