// The frame's write blocks made to fail half-way (the database refuses a later write, a check refuses
// it, or the program stops with an exception before it): whatever the way, another workstation finds
// the module's session out of any transaction, the first row written free and as it was, and no box was
// shown while rows were still held.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "WriteBlockProbe.h"
#include "uDLLDM.h"
#include "uGridHelpers.h"
#include "uHisPubClass.h"
#include "uModuleGlobals.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The value that makes a write fail. It serves as a name, a column and a filter value, so that
// each block carries it into its later write in its own way.
const QString kHalfWay = u"HALFWAY"_s;

// Gives each test fresh rows, a data module on the shared connection and a prompter that notes
// open transactions. The failures are armed once for the suite and triggered later by value.
class WriteBlocksTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        testDb->Exec("create table t_wb (id numeric primary key, name varchar2(40))"_sql);
        // Pairs of table and column: the column is the one in which the later write of a block
        // carries the value to be refused.
        const std::pair<QString, QString> armed[] = {{u"t_wb"_s, u"name"_s}, {u"xt_bgszmx"_s, u"clfdnm"_s},
            {u"xt_glmbmx"_s, u"zdz000"_s}, {u"xt_xsdbsx"_s, u"lzd000"_s}, {u"xt_cdjcrz"_s, u"lsh000"_s}};
        // Done once per suite because the trigger and the constraint have fixed names, and adding
        // them to the same table twice would fail.
        for (const auto& [table, column] : armed)
            InstallHalfWay(*testDb, table, column);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        dm = std::make_unique<TDLLDM>(connection);
        // From here on boxes are answered by watch, which records whether the connection was
        // inside a transaction when they appeared.
        SetPromptService(&watch);
        // These globals match the MKDLL0 and YGBH00 values of the rows inserted below, so the rows
        // belong to the current module and operator.
        ModuleFileName = u"libDLL_YF_QPNV.so"_s;
        CurSystemCode = u"YF"_s;
        CurOperatorNo = 7;
        // The rows are set up once per test, not once per case. The cases can share them because a
        // block that fails properly leaves them as they were.
        testDb->Exec(
            "delete from t_wb; insert into t_wb values (1, 'one'), (2, 'two');"_sql
            "delete from XT_BGSZMX; delete from XT_BGSZJY; delete from XT_GLMBMX; delete from XT_GLMB00;"_sql
            "delete from XT_XSDBSX; delete from XT_CDJCRZ;"_sql
            "insert into XT_BGSZJY (BGSZID, MKDLL0, CTNAME, GDNAME, GDTYPE, YGBH00, BZ0000) "_sql
            "values (7001, 'libDLL_YF_QPNV.so', 'frmHalf', 'dbgHalf', 1, 7, '原来');"_sql
            "insert into XT_BGSZMX (MXID00, BGSZID, CLFDNM, SFXS00, CLINDX, CLWDTH) "_sql
            "values (7101, 7001, 'YPMC00', '1', 0, 80);"_sql
            "insert into XT_GLMB00 (MBID00, MBMC00, MBLB00, MKDLL0, CTNAME, GDNAME, BMBH00) "_sql
            "values (8001, '原来', 1, 'libDLL_YF_QPNV.so', 'frmHalf', 'dbgHalf', 0);"_sql
            "insert into XT_GLMBMX (MXID00, MBID00, MXXH00, MXZDID, ZDZ000) values (8101, 8001, 1, 'A', 'a');"_sql
            "insert into XT_XSDBSX (CKMC00, DBMC00, YGBH00, LXH000, LZD000, LKD000) "_sql
            "values ('frmHalf', 'dbgHalf', 7, 0, 'CODE', '64'), ('frmHalf', 'dbgHalf', 7, 1, 'N', '64');"_sql
            "insert into XT_CDJCRZ (LSH000, YGBH00, DLRQ00) values (9101, 7, '20240301')"_sql);
    }
    void TearDown() override
    {
        // The data module was built on the shared connection, so it goes before the base class
        // tears down.
        dm.reset();
        DbSuite::TearDown();
    }
    // Work the host left pending on the shared connection before the routine ran.
    static void HostPendingWrite() { connection->Execute("update t_wb set name = 'pending' where id = 1"_sql); }

    // Declared first, so it is taken before the other members exist and destroyed after them.
    ModuleGlobalsSnapshot saved;
    std::unique_ptr<TDLLDM> dm;
    // Takes the connection pointer when the fixture object is built, which is after SetUpTestSuite
    // but before SetUp, so the pointer must already be valid then.
    BoxWatch watch {connection};
};

// One write block with its checks. The block is expected to write a first row successfully and
// then fail on a later write to the armed table.
struct BlockCase
{
    const char* name;
    QString table; // the write that fails holds kHalfWay in the installed column of this table
    std::function<void()> act;
    // The nowait matters: a row still locked raises an error at once, where a plain lock request
    // would wait for a transaction that nobody ends.
    Sql firstRow; // "select … for update nowait" of the row the block wrote first
    Sql asBefore; // what must read as it was before the block
    QString before;
};

TEST_F(WriteBlocksTest, AFailureHalfWayLeavesNoOpenTransactionAndNoLockedRow)
{
    QWidget form;
    TDBGridEh grid(&form, u"dbgHalf"_s);
    grid.AddColumn(u"colCODE"_s, u"CODE"_s, u"编码"_s);
    // The second column carries the armed value as its field name, so saving this layout fails on
    // it while CODE is an ordinary column.
    grid.AddColumn(u"colHALF"_s, kHalfWay, u"中途"_s);

    const BlockCase cases[] = {
        {"a statement with its commit, after the caller's own write", u"t_wb"_s,
            [] {
                // Left uncommitted on purpose. The expected "one,two" shows that the failure of
                // the second statement must undo this one as well.
                ExecSQLText("update t_wb set name = 'pending' where id = 1"_sql, false);
                ExecSQLText("update t_wb set name = :N where id = 2"_sql, true, {{u"N"_s, kHalfWay}});
            },
            "select id from t_wb where id = 1 for update nowait"_sql,
            "select string_agg(name, ',' order by id) from t_wb"_sql, u"one,two"_s},
        {"the safe statement without commit", u"t_wb"_s,
            [] {
                ExecSQLText("update t_wb set name = 'pending' where id = 1"_sql, false);
                // No commit is requested here, yet the failure must still end the transaction and
                // take the earlier pending write with it.
                ExecSQLTextSafe("update t_wb set name = :N where id = 2"_sql, false, {{u"N"_s, kHalfWay}});
            },
            "select id from t_wb where id = 1 for update nowait"_sql,
            "select string_agg(name, ',' order by id) from t_wb"_sql, u"one,two"_s},
        {"a grid layout saved again", u"xt_bgszmx"_s,
            [] {
                TgtBGSZMasterItem item;
                item.SetLayoutId(7001);
                item.BZ0000 = u"改过"_s;
                // The field name lands in CLFDNM, so the detail row is refused after the master.
                // Reading back 原来:YPMC00 proves that both the old remark and the old column
                // survive.
                item.Columns.SetColumn(kHalfWay, u"1"_s, u"中途"_s, 1, 60, 0, 1);
                item.EditState = esChanged;
                item.Save();
            },
            "select BGSZID from XT_BGSZJY where BGSZID = 7001 for update nowait"_sql,
            "select (select BZ0000 from XT_BGSZJY where BGSZID = 7001) || ':' || "_sql
            "(select string_agg(CLFDNM, ',') from XT_BGSZMX where BGSZID = 7001)"_sql,
            u"原来:YPMC00"_s},
        {"a filter template saved again", u"xt_glmbmx"_s,
            [] {
                TFilterTpMasterItem item;
                item.SetTemplateId(8001);
                item.MBMC00 = u"改过"_s;
                TFilterTpDetailItem* row = item.Rows.Add();
                row->MBID00 = 8001;
                row->MXXH00 = 2;
                row->MXZDID = u"B"_s;
                row->ZDZ000 = kHalfWay;
                item.EditState = tpsChanged;
                item.Save();
            },
            "select MBID00 from XT_GLMB00 where MBID00 = 8001 for update nowait"_sql,
            "select (select MBMC00 from XT_GLMB00 where MBID00 = 8001) || ':' || "_sql
            "(select string_agg(ZDZ000, ',') from XT_GLMBMX where MBID00 = 8001)"_sql,
            u"原来:a"_s},
        {"a stored column layout replaced", u"xt_xsdbsx"_s, [&] { SaveGridEhLayout(u"frmHalf"_s, u"7"_s, &grid); },
            "select LXH000 from XT_XSDBSX where CKMC00 = 'frmHalf' and LXH000 = 0 for update nowait"_sql,
            "select string_agg(LZD000, ',' order by LXH000) from XT_XSDBSX"_sql, u"CODE,N"_s},
        {"the usage log closed over the host's pending work", u"xt_cdjcrz"_s,
            [&] {
                // This write and the log update share one connection. The expected "one:-" means
                // that the pending name is undone and the log row still has no closing date.
                HostPendingWrite();
                WriteModuleUsageLog(u"1"_s, &form, u"9101"_s);
            },
            "select id from t_wb where id = 1 for update nowait"_sql,
            "select (select name from t_wb where id = 1) || ':' || "_sql
            "(select coalesce(TCRQ00, '-') from XT_CDJCRZ where LSH000 = 9101)"_sql,
            u"one:-"_s},
    };
    for (const BlockCase& c : cases) {
        // Six blocks times three ways make 18 runs on the same rows, so damage left by one run can
        // also show in the next.
        for (HalfWay how : kEveryHalfWay) {
            SCOPED_TRACE(std::string(c.name) + ", " + HalfWayName(how));
            // The usage log fails on its own row number, the other blocks on the value they write.
            const QString value = c.table == u"xt_cdjcrz"_s ? u"9101"_s : kHalfWay;
            {
                // The inner scope removes the observer and the armed value before the checks,
                // which would otherwise run with the failure still in place.
                HalfWayFailure failure(*testDb, connection, how, c.table, value);
                RunToTheEnd(c.act);
            }
            // The process id picks the module's own session out of the server's list, while the
            // row lock is tried from a second connection.
            const LeftBehind seen = SeenFromAnotherWorkstation(*testDb, connection->BackendPid(), c.firstRow);
            EXPECT_EQ(seen.sessionState, u"idle"_s);
            // False if the row is still locked, but also if it no longer exists.
            EXPECT_TRUE(seen.rowFree);
            EXPECT_EQ(testDb->Scalar(c.asBefore), c.before);
            EXPECT_FALSE(watch.AnyShownWhileOpen()) << "a box showed while rows were held";
            // Whatever went wrong, the next block starts clean.
            if (connection->InTransaction())
                connection->Rollback();
            // The watch lives for the whole test, so a box noted in one run would otherwise be
            // blamed on the following ones.
            watch.openWhileShown.clear();
        }
    }
}

} // namespace
