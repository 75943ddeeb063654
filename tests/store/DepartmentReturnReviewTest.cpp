// Department return review: the entered returns by department name, confirmation of the current one into
// the pharmacy's stock, its refusal, and two workstations confirming one return.
#include "DataGrid.h"
#include "DepartmentReturnFixture.h"
#include "UnitYF_YPTYRKQR.h"

#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Runs the review window against returns written straight into the database and checks three sides
// of a confirmation: the state of the document, the stock of drug and batch, and the ledger. Stock
// is compared with a reading taken before the confirmation, so the demo's own quantities do not
// matter. The last test leaves the window out and calls the booking procedure on two connections.
class DepartmentReturnReview : public DepartmentReturnSuite
{
protected:
    void SetUp() override
    {
        DepartmentReturnSuite::SetUp();
        // Documents of the demo are not this test's.
        testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKZT00 = '0'"_sql);
    }
    void TearDown() override
    {
        delete form;
        DepartmentReturnSuite::TearDown();
    }
    void Open()
    {
        form = CreateForm<TfrmYF_YPTYRKQR>();
        form->show();
        QCoreApplication::processEvents();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        // Reads by row index and does not step through the query, so the current return, the one
        // the button confirms, stays current.
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            numbers << form->QueryYPRKD->AsStringAt(r, form->QueryYPRKD->FieldIndex(u"RKDH00"_s));
        return numbers;
    }
    void MakeCurrent(const QString& no) { ASSERT_TRUE(form->QueryYPRKD->Locate(u"RKDH00"_s, {no})); }

    TfrmYF_YPTYRKQR* form = nullptr;
};

TEST_F(DepartmentReturnReview, ReturnsAreListedByDepartmentNameAndOnlyTheCurrentOneIsBooked)
{
    // 外科 (202) sorts after 内科 (201) by name though entered first; a plain stock-in is not listed.
    Return(u"RKT0006821"_s, 202, {1});
    Return(u"RKT0006822"_s, 201, {2, 1});
    Entered(u"RKT0006823"_s, {1});
    const QString first = Scalar(u"select BMMC00 from BM_BMBM00 where BMBH00 = 201"_sql);
    const QString second = Scalar(u"select BMMC00 from BM_BMBM00 where BMBH00 = 202"_sql);
    // Guards the premise of the order test: should the demo's department names change, this fails
    // rather than the list.
    ASSERT_LT(first, second);
    Open();
    ASSERT_EQ(Listed(), (QStringList {u"RKT0006822"_s, u"RKT0006821"_s}));
    EXPECT_EQ(form->QueryYPRKMX->RecordCount(), 2);
    const int drug = DrugStock(1001).toInt();
    const int batch = BatchStock(1).toInt();

    MakeCurrent(u"RKT0006822"_s);
    // Selecting rows must not widen what is confirmed: RKT0006821 keeps state 0 below.
    form->DBGridEh2->selectAll();
    Answer({PromptButton::No});
    form->TBtnConfirm->click();

    EXPECT_EQ(Shown(), (QStringList {u"退药单审核成功!"_s, u"是否打印?"_s}));
    EXPECT_EQ(State(u"RKT0006822"_s), u"1"_s);
    EXPECT_EQ(State(u"RKT0006821"_s), u"0"_s);
    // Three boxes of 24 back into the batch the lines name.
    EXPECT_EQ(DrugStock(1001).toInt(), drug + 72);
    EXPECT_EQ(BatchStock(1).toInt(), batch + 72);
    // One entry per line, in units of the 24 to a box: 2 × 24 = 48 and 1 × 24 = 24.
    EXPECT_EQ(Ledger(u"RKT0006822"_s), u"R 1 48 RK04 科室退药, R 1 24 RK04 科室退药"_s);
    EXPECT_EQ(Listed(), QStringList {u"RKT0006821"_s});
}

TEST_F(DepartmentReturnReview, ARefusalIsShownWithTheProcedureTextAndBooksNothing)
{
    Return(u"RKT0006831"_s, 201, {1});
    Open();
    const int drug = DrugStock(1001).toInt();
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql);
    form->TBtnConfirm->click();
    // Set back before the first assertion, since a failed ASSERT leaves the test at once and would
    // skip it.
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql);

    ASSERT_EQ(Shown().size(), 1);
    // The window's own sentence comes first, then the procedure's text on a new line.
    EXPECT_EQ(Shown()[0], u"退药单审核操作失败！\n药房正在盘点,不能确认入库单!"_s);
    EXPECT_EQ(State(u"RKT0006831"_s), u"0"_s);
    EXPECT_EQ(DrugStock(1001).toInt(), drug);
    EXPECT_TRUE(Ledger(u"RKT0006831"_s).isEmpty());
    EXPECT_EQ(Listed(), QStringList {u"RKT0006831"_s});
}

TEST_F(DepartmentReturnReview, TwoWorkstationsConfirmingOneReturnBookItOnce)
{
    Return(u"RKT0006841"_s, 201, {2});
    const int drug = DrugStock(1001).toInt();
    // The second answers with a flag instead of raising: what it books shows in the stock and the ledger.
    const auto confirm = [](Database* db) {
        db->Execute(u"call SP_YF_YPRKD0_AUDIT('RKT0006841', null, null, 1001, 401, 'N', null, null, null)"_sql);
    };
    std::unique_ptr<Database> first = testDb->Connect();
    // Booked but not committed: the open transaction keeps its locks, and the second confirmation
    // has to wait on them.
    confirm(first.get());

    // Written by the thread and read by the loop below; 0 means the second connection is not up
    // yet.
    std::atomic<int> pid {0};
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        confirm(db.get());
        db->Execute(u"COMMIT"_sql);
    });
    bool waiting = false;
    // Polls for at most 200 × 25 ms, about five seconds, until the server reports the second
    // connection as waiting for a lock.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // EXPECT, not ASSERT: leaving here would destroy a thread not yet joined, which ends the whole
    // program.
    EXPECT_TRUE(waiting) << "the second confirmation did not wait for the first";
    // Must come before join(), as the other thread cannot finish until this commit releases the
    // locks.
    first->Execute(u"COMMIT"_sql);
    other.join();

    EXPECT_EQ(State(u"RKT0006841"_s), u"1"_s);
    // Two boxes of 24 once; booked twice it would be 96.
    EXPECT_EQ(DrugStock(1001).toInt(), drug + 48);
    EXPECT_EQ(Ledger(u"RKT0006841"_s), u"R 1 48 RK04 科室退药"_s);
}

} // namespace
