// A row another workstation holds: cancelling the stock count gives up after the lock wait, says so in
// the module's words and writes nothing.

#include "BoundaryTestHost.h"
#include "SessionSignIn.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// The module works on connection, while testDb prepares the rows and reads them back over a
// separate one, so it sees only what the module committed.
class LockWaitTest : public BoundarySuite
{
protected:
    void SetUp() override
    {
        BoundarySuite::SetUp();
        host.Dept(9041, u"门诊西药房"_s).Operator(1201, u"0001"_s, u"张药师"_s);
        SignInFor(*testDb, *connection, 1201, 9041);
        // A short wait for the test; the site waits 15 s.
        connection->Rollback();
        // The last argument false sets the value for the whole session, so it also holds in the
        // transactions the module opens itself. A setting made inside a transaction is undone if
        // that rolls back, hence the rollback first.
        connection->Execute(u"select set_config('lock_timeout', '300ms', false)"_sql);
    }
    void TearDown() override
    {
        // After a failed statement the transaction refuses everything but its end, so it is rolled
        // back before the normal wait is restored.
        connection->Rollback();
        connection->Execute(u"select set_config('lock_timeout', '15s', false)"_sql);
        BoundarySuite::TearDown();
    }

    // Department 9041 in count state with two unconfirmed sheets of one line each.
    static void CountInProgress()
    {
        // Deletes before inserting, so both cases start from the same rows whatever the one before
        // left behind.
        testDb->Exec(u"delete from YF_YPPDMX where YPPDPC in (90011,90012);"
                     "delete from YF_YPPDMX_BAK where YPPDPC in (90011,90012);"
                     "delete from YF_YPPD00 where YFBMBH = 9041;"
                     "delete from YF_YPPD00_BAK where YFBMBH = 9041;"
                     "delete from BM_BMBM00 where BMBH00 = 9041;"
                     "insert into BM_BMBM00(BMBH00,BMMC00,BMXZ00,FYBZ00) values (9041,'门诊西药房','2','3');"
                     "insert into YF_YPPD00(YPPDPC,YFBMBH,JBRBH0,PDRQ00,PDSJ00,PDLB00,SFQR00) values "
                     "(90011,9041,1100,'20240301','08:00:00','0','N'),(90012,9041,1100,'20240301','08:10:00','0','N');"
                     "insert into YF_YPPDMX(YPPDPC,YPNM00,YPMC00,ZMSL00,SJSL00) values "
                     "(90011,501,'阿莫西林胶囊',10,9),(90012,502,'布洛芬片',5,5)"_sql);
    }
};

// The two cases block at opposite ends: at the first update nothing has been written yet, at the
// last delete four writes must be undone.
TEST_F(LockWaitTest, CancellingTheCountGivesUpOnAHeldRowAndWritesNothing)
{
    struct Case
    {
        const char* name;
        Sql held;
    };
    const Case cases[] = {
        {"the department row it updates first", "select * from BM_BMBM00 where BMBH00 = 9041 for update"_sql},
        {"a count sheet it deletes last, after four writes",
            "select * from YF_YPPD00 where YPPDPC = 90012 for update"_sql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountInProgress();
        prompter.Reset();
        host.commands.clear();
        const std::unique_ptr<Database> otherWorkstation = testDb->Connect();
        Query hold(c.held, otherWorkstation.get());
        // Takes the row lock, which lasts until that connection's transaction ends.
        hold.Open();
        // Answers the confirming question, which is entry 0 of the log; the error is entry 1.
        prompter.PushButton(PromptButton::Yes);

        QElapsedTimer waited;
        waited.start();
        EXPECT_TRUE(host.Show(u"ACT_YF_QXPDZT"_s));
        // Well above the 300 ms set for the test and below the site's 15 s, so passing shows that
        // the short wait ended it.
        EXPECT_LT(waited.elapsed(), 10000) << "ended by the session's lock wait";
        // Lets the row go before the next round, whose deletes would otherwise wait for it.
        otherWorkstation->Rollback();

        ASSERT_EQ(prompter.Log().size(), 2u);
        EXPECT_EQ(prompter.Log()[1].request.kind, PromptKind::Error);
        EXPECT_EQ(prompter.Log()[1].request.text, u"系统出错.*"_s);
        EXPECT_TRUE(prompter.Log()[1].request.detail.contains(u"记录正被另一个工作站使用，请稍后再试"_s))
            << prompter.Log()[1].request.detail.toStdString();
        // The page is closed even though the cancelling failed.
        EXPECT_EQ(
            host.commands, QStringList {u"CLOSEMAINFORMACTIVEPAGEEX@"_s + ModuleFileName + u",None,ACT_YF_QXPDZT"_s});
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(testDb->Scalar(u"select FYBZ00 from BM_BMBM00 where BMBH00 = 9041"_sql), u"3"_s);
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPD00 where YFBMBH = 9041"_sql), u"2"_s);
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPDMX where YPPDPC in (90011,90012)"_sql), u"2"_s);
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPDMX_BAK where YPPDPC in (90011,90012)"_sql), u"0"_s);
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPD00_BAK where YFBMBH = 9041"_sql), u"0"_s);
    }
}

} // namespace
