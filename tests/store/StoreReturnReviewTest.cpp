// The pharmacy's review of its returns to the drug store (the window, the run and the procedure), the
// modification list that opens a return in the entry window, and the three actions in the host.
#include "DataGrid.h"
#include "HostRun.h"
#include "StockFixture.h"
#include "StoreReturnFixture.h"
#include "UnitYF_YPTKCKQR.h"
#include "UnitYF_YPTKCKXG.h"

#include <QItemSelectionModel>
#include <atomic>
#include <thread>

namespace {

// Checks how a pharmacy's returns to the store are booked, listed for change and opened from the
// host. A case writes its returns as rows in chosen states, then opens a window or calls
// ReviewStoreReturn directly, and afterwards reads the state, the linked stock-outs and the
// remaining stock back from the database. Answers to prompts are queued before the click that
// raises them. Rows outlive a case, so OnlyThese moves foreign returns aside before the case
// writes its own, and TearDown puts them back.
class StoreReturnReview : public StoreReturnSuite
{
protected:
    // The windows go first and the base suite last, because the clean-up in between still needs
    // testDb. A window the case did not open is null, and deleting it does nothing.
    void TearDown() override
    {
        delete review;
        delete list;
        testDb->Exec(u"drop trigger if exists RT70_FAIL on YK_YPRKD0"_sql);
        // The table exists just for cases that called OnlyThese. PostgreSQL folds the unquoted
        // name to lower case, so the catalogue has to be asked for 'rt70_hidden'.
        if (testDb->Scalar(u"select count(*) from pg_tables where tablename = 'rt70_hidden'"_sql) == u"1"_s) {
            // A row gets its old state back if it still stands at '9'; one that the case moved on
            // keeps its new state.
            testDb->Exec(u"update YK_YPRKD0 d set RKZT00 = h.RKZT00 from RT70_HIDDEN h "
                         "where d.RKDH00 = h.RKDH00 and d.RKZT00 = '9'"_sql);
            testDb->Exec(u"drop table RT70_HIDDEN"_sql);
        }
        StoreReturnSuite::TearDown();
    }

public:
    void OpenReview()
    {
        review = CreateForm<TfrmYF_YPTKCKQR>();
        review->show();
        QCoreApplication::processEvents();
    }
    // Numbers in the order of the query, read by row index. Callers that do not test the order
    // sort the result.
    QStringList Listed(Query* documents) const
    {
        QStringList numbers;
        for (int r = 0; r < documents->RecordCount(); ++r)
            numbers << documents->AsStringAt(r, documents->FieldIndex(u"RKDH00"_s));
        return numbers;
    }
    // Selects the listed returns of these numbers in the review window.
    void Select(const QStringList& numbers)
    {
        // A position in the query serves as the row of the grid's model, so both must be in the
        // same order.
        const QStringList listed = Listed(review->QueryYPCKD);
        auto* selection = review->DBGridEh2->selectionModel();
        bool first = true;
        for (const QString& no : numbers) {
            const int row = int(listed.indexOf(no));
            // A failed ASSERT leaves this helper but not the calling case, which goes on with the
            // rows selected so far.
            ASSERT_GE(row, 0) << no.toStdString();
            // The first number replaces whatever selection the window opened with; the following
            // ones are added to it. The last number ends up as the current row.
            selection->setCurrentIndex(review->DBGridEh2->model()->index(row, 0),
                (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                    | QItemSelectionModel::Rows);
            first = false;
        }
    }
    // Returns of the demo and of earlier cases out of the lists, until the case ends.
    void OnlyThese()
    {
        // The states are copied before the update below overwrites them. A second call within one
        // case would fail here, as the table already exists.
        testDb->Exec(u"create table RT70_HIDDEN as select RKDH00, RKZT00 from YK_YPRKD0 "
                     "where RKZT00 in ('0', '1', '3', '4', '5')"_sql);
        testDb->Exec(u"update YK_YPRKD0 set RKZT00 = '9' where RKZT00 in ('0', '1', '3', '4', '5')"_sql);
    }
    // An error raised inside the review of RT70X2, after its stock-out was written.
    void FailingReviewOfX2()
    {
        // The booking window shows just the text between the colon and the asterisk, which the
        // error case below relies on. The function stays in the database after the case; TearDown
        // drops the trigger that calls it.
        testDb->Exec(u"create or replace function rt70_fail() returns trigger language plpgsql as $$"
                     " begin raise exception 'rt70_fail:审核中断!*'; end $$"_sql);
        // Fires when an UPDATE names BZ0000, the column that links a return to its stock-out. The
        // condition on the number lets other returns through.
        testDb->Exec(u"create trigger RT70_FAIL before update of BZ0000 on YK_YPRKD0 for each row"
                     " when (new.RKDH00 = 'RT70X2') execute function rt70_fail()"_sql);
    }

    // Both windows belong to the case and are deleted in TearDown, so a case that deletes one
    // early must assign the pointer again.
    TfrmYF_YPTKCKQR* review = nullptr;
    TfrmYF_YPTKCKXG* list = nullptr;
};

TEST_F(StoreReturnReview, TheDemoReturnWaitsForReviewAndTheListsFollowTheSetting)
{
    OpenReview();
    // Has to come before OnlyThese, which would take the demo's return out of the list.
    EXPECT_TRUE(Listed(review->QueryYPCKD).contains(u"0000009401"_s));
    OnlyThese();
    // With "N" the states 5, 3 and 1 wait for review and 0, 4 and 5 can be changed; with "Y" it is
    // 5 and 4 for both. State 2 is in no list.
    const struct
    {
        QString confirmByStore;
        QStringList reviewed, changeable;
    } cases[] = {{u"N"_s, {u"RT70L05"_s, u"RT70L03"_s, u"RT70L01"_s}, {u"RT70L00"_s, u"RT70L04"_s, u"RT70L05"_s}},
        {u"Y"_s, {u"RT70L05"_s, u"RT70L04"_s}, {u"RT70L04"_s, u"RT70L05"_s}}};
    // The last digit of a number is its state, so RT70L03 is the return in state "3" and the
    // expected lists can be read directly.
    for (const QString& state : {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s})
        Return(u"RT70L0"_s + state, state);
    // Entry dates order the review list, newest first.
    testDb->Exec(u"update YK_YPRKD0 set JHRQ00 = '2026120' || RKZT00 where RKDH00 like 'RT70L0%'"_sql);
    // Already linked, or without a normal line: not waiting.
    Return(u"RT70L15"_s, u"5"_s);
    testDb->Exec(u"update YK_YPRKD0 set BZ0000 = 'X' where RKDH00 = 'RT70L15'"_sql);
    Return(u"RT70L25"_s, u"5"_s);
    testDb->Exec(u"update YK_YPRKMX set CXBZ00 = 'F' where RKDH00 = 'RT70L25'"_sql);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmByStore.toStdString());
        SysParam(u"YF_YPDBDQR"_s, c.confirmByStore);
        // The open review window takes up the changed setting on a refresh, while the modification
        // list is built anew for each setting.
        review->TBtnRefreshClick();
        EXPECT_EQ(Listed(review->QueryYPCKD), c.reviewed);
        delete list;
        list = CreateForm<TfrmYF_YPTKCKXG>();
        list->show();
        QCoreApplication::processEvents();
        // The filter also drops RT70L15 and RT70L25, so these two are checked against the review
        // list alone.
        QStringList changeable = Listed(list->QueryYPCKD).filter(u"RT70L0"_s);
        changeable.sort();
        EXPECT_EQ(changeable, c.changeable);
    }
    // The line text of the current return: the priced quantity with its unit.
    SysParam(u"YF_YPDBDQR"_s, u"N"_s);
    review->TBtnRefreshClick();
    EXPECT_EQ(review->QueryYPRKMX->FieldByName(u"RKZSL0"_s).AsString(), u"1盒"_s);
}

// A refusal ends the run without a message: RT70R1 is booked, RT70R2 has no stock, and RT70R3 is
// not reached although 380 dose units would cover it.
TEST_F(StoreReturnReview, ARunStopsSilentlyAtARefusalKeepingWhatWentBeforeAndUndoingTheRefusedOne)
{
    OnlyThese();
    SetPharmacyStock(*testDb, 401, 1101, 400);
    SetPharmacyStock(*testDb, 401, 1002, 0);
    Return(u"RT70R1"_s, u"5"_s);
    Return(u"RT70R2"_s, u"5"_s, {{1, 2, 1002}}); // nothing in stock
    Return(u"RT70R3"_s, u"5"_s);
    OpenReview();
    Select({u"RT70R1"_s, u"RT70R2"_s, u"RT70R3"_s});
    // Yes starts the run over the listed numbers, No declines printing. Both questions come before
    // the first booking.
    Answer({PromptButton::Yes, PromptButton::No});
    review->TBtnConfirmClick();

    const QStringList shown = Shown();
    // Two prompts in all, so neither the refusal nor a success was reported.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(u"以下单据号将被审核:"_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"RT70R1"_s) && shown[0].contains(u"RT70R3"_s));
    EXPECT_EQ(shown[1], u"确认成功后是否打印?"_s);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(ReturnState(u"RT70R1"_s), u"3"_s);
    EXPECT_FALSE(StockOutsOf(u"RT70R1"_s).isEmpty());
    EXPECT_EQ(LinkOf(u"RT70R2"_s), QString());
    EXPECT_EQ(StockOutsOf(u"RT70R2"_s), QString());
    // Counts stock-outs of any type, whereas StockOutsOf looks at type '05' alone; a leftover of
    // another type would show here.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where trim(BZ0000) = 'RT70R2'"_sql), u"0"_s);
    EXPECT_EQ(ReturnState(u"RT70R3"_s), u"5"_s);
    EXPECT_EQ(LinkOf(u"RT70R3"_s), QString());
    // One box of 20 dose units left for RT70R1: 400 - 20 = 380.
    EXPECT_EQ(Granules(), 380);
    QStringList left = Listed(review->QueryYPCKD);
    left.sort();
    EXPECT_EQ(left, (QStringList {u"RT70R2"_s, u"RT70R3"_s}));
}

// Unlike a refusal, a database error does not end the run. The trigger breaks the booking of
// RT70X2, and RT70X3 after it is still booked.
TEST_F(StoreReturnReview, AnErrorOnOneReturnIsShownAndTheOthersAreReviewed)
{
    OnlyThese();
    SetPharmacyStock(*testDb, 401, 1101, 400);
    Return(u"RT70X1"_s, u"5"_s);
    Return(u"RT70X2"_s, u"5"_s);
    Return(u"RT70X3"_s, u"5"_s);
    FailingReviewOfX2();
    OpenReview();
    Select({u"RT70X1"_s, u"RT70X2"_s, u"RT70X3"_s});
    // In order: start the run, do not print, close the error of RT70X2, close the success message
    // at the end.
    Answer({PromptButton::Yes, PromptButton::No, PromptButton::Ok, PromptButton::Ok});
    review->TBtnConfirmClick();

    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[2], u"错误\n审核中断!"_s);
    EXPECT_TRUE(prompter.Log()[2].request.detail.contains(u"审核中断"_s))
        << prompter.Log()[2].request.detail.toStdString();
    EXPECT_EQ(shown[3], u"确认成功!"_s);
    EXPECT_EQ(ReturnState(u"RT70X1"_s), u"3"_s);
    EXPECT_EQ(ReturnState(u"RT70X2"_s), u"5"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where trim(BZ0000) = 'RT70X2'"_sql), u"0"_s)
        << "the failed review's stock-out stayed";
    EXPECT_EQ(ReturnState(u"RT70X3"_s), u"3"_s);
    // Two of the three boxes left: 400 - 2 * 20 = 360. What RT70X2 had taken was undone together
    // with its stock-out.
    EXPECT_EQ(Granules(), 360);
}

// Calls ReviewStoreReturn without a window, so the reason for a refusal can be read from the
// outcome's message.
TEST_F(StoreReturnReview, TheProcedureRefusesAnotherPharmacysOrALinkedReturnAndOneShortOfStock)
{
    OnlyThese();
    // Ten dose units are half a box: too few for the full box of RT70P2, enough for the quarter
    // box of RT70P3 (0.25 * 20 = 5).
    SetPharmacyStock(*testDb, 401, 1101, 10);
    // One default line, but made by pharmacy 402, while the call below passes 401.
    Return(u"RT70P1"_s, u"5"_s, {{}}, 402);
    Return(u"RT70P2"_s, u"5"_s);
    Return(u"RT70P3"_s, u"5"_s, {{0.25}});
    const struct
    {
        QString no;
        QString message;
    } cases[] = {{u"RT70P1"_s, u"不是本药房"_s}, {u"RT70P2"_s, u"库存不足"_s}, {u"RT70P9"_s, u"不存在"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        const TStoreReturnOutcome out = ReviewStoreReturn(c.no, 1001, 401);
        EXPECT_EQ(out.Result, TStoreReturnOutcome::Refused);
        EXPECT_TRUE(out.Message.contains(c.message)) << out.Message.toStdString();
        EXPECT_EQ(StockOutsOf(c.no), QString());
        // A transaction left open by one refusal would take in the calls of the next round.
        EXPECT_FALSE(connection->InTransaction());
    }
    EXPECT_EQ(Granules(), 10);
    // 5 袋 of the 10, then a second review of the same return.
    EXPECT_EQ(ReviewStoreReturn(u"RT70P3"_s, 1001, 401).Result, TStoreReturnOutcome::Done);
    EXPECT_EQ(Granules(), 5);
    const TStoreReturnOutcome again = ReviewStoreReturn(u"RT70P3"_s, 1001, 401);
    EXPECT_EQ(again.Result, TStoreReturnOutcome::Refused);
    EXPECT_TRUE(again.Message.contains(u"已审核"_s)) << again.Message.toStdString();
    EXPECT_EQ(Granules(), 5);
}

// The other thread books the return but holds its transaction open until this connection is seen
// waiting for a lock, and then commits. This call must then find the return already booked,
// instead of both passing the check.
TEST_F(StoreReturnReview, TwoWorkstationsReviewingOneReturnAtOnceBookItOnce)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    Return(u"RT70C1"_s, u"5"_s);
    // Taken before the thread starts, so that it can look for this very backend among the waiting
    // ones.
    const int modulePid = connection->BackendPid();

    // Both flags are shared while the threads run. The plain string flag is read after join, which
    // orders it behind the write.
    std::atomic<bool> booked {false};
    std::atomic<bool> waited {false};
    QString flag;
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        StoredProc proc(u"SP_YF_YPTKCKQR"_s, db.get());
        proc.ParamByName(u"p_RKDH00"_s).SetAsString(u"RT70C1"_s);
        proc.ParamByName(u"P_QRRBH0"_s).SetAsInteger(1002);
        proc.ParamByName(u"Pczyks0"_s).SetAsInteger(401);
        proc.ExecProc();
        flag = proc.ParamByName(u"PZXCGBZ"_s).AsString();
        booked = true;
        // At most 200 rounds of 25 ms, about 5 seconds. The commit follows in either case, so a
        // call that waits is released even if the waiting was not noticed.
        for (int i = 0; i < 200 && !waited; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            // Seen by the owner: no workstation reads another's activity.
            waited = testDb->Scalar(
                         u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                         {{u"P"_s, modulePid}})
                == u"1"_s;
        }
        db->Execute(u"COMMIT"_sql);
    });
    // Up to about 10 seconds for the other connection to hold its uncommitted booking; starting
    // earlier could let this call win.
    for (int i = 0; i < 400 && !booked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!booked) {
        // FAIL returns from the case, and destroying a thread that was not joined would terminate
        // the program.
        other.join();
        FAIL() << "the other workstation did not review";
    }
    const TStoreReturnOutcome mine = ReviewStoreReturn(u"RT70C1"_s, 1001, 401);
    other.join();

    EXPECT_TRUE(waited) << "this review did not wait for the other";
    EXPECT_EQ(flag, u"1"_s);
    EXPECT_EQ(mine.Result, TStoreReturnOutcome::Refused);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where CKLXBH = '05' and trim(BZ0000) = 'RT70C1'"_sql), u"1"_s);
    EXPECT_EQ(Granules(), 380);
}

// The modification list hands its current return to an entry window in mode 2, and the entry
// checks the state again when it loads.
TEST_F(StoreReturnReview, TheListOpensTheEntryInModifyModeAndAReturnReviewedMeanwhileIsRefusedThere)
{
    OnlyThese();
    SetPharmacyStock(*testDb, 401, 1101, 400);
    Return(u"RT70G1"_s, u"5"_s);
    Return(u"RT70G2"_s, u"0"_s);
    list = CreateForm<TfrmYF_YPTKCKXG>();
    list->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->QueryYPCKD->Locate(u"RKDH00"_s, {u"RT70G1"_s}));

    // The caller owns the window that is returned and deletes it.
    TfrmYF_YPTKCK* opened = list->TBtnEditClick();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Mode(), 2);
    EXPECT_EQ(opened->LoadedNumber(), u"RT70G1"_s);
    EXPECT_EQ(opened->QueryYPRKMX->RecordCount(), 1);
    EXPECT_TRUE(opened->isWindow());
    opened->TBtnCancelClick();
    delete opened;

    ASSERT_TRUE(list->QueryYPCKD->Locate(u"RKDH00"_s, {u"RT70G2"_s}));
    // Booked behind the open list, which is not refreshed and still offers RT70G2. The call
    // accepts state '0' here, although the review window does not list that state.
    ASSERT_EQ(ReviewStoreReturn(u"RT70G2"_s, 1002, 401).Result, TStoreReturnOutcome::Done);
    // The review put it in "3", which the entry no longer loads, so its modification never starts.
    prompter.Reset();
    opened = list->TBtnEditClick();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Shown(), QStringList {u"该退库单不存在！"_s});
    EXPECT_EQ(opened->Mode(), 0);
    EXPECT_EQ(opened->QueryYPRKMX->RecordCount(), 0);
    delete opened;
}

// Runs without the suite: the case has a database of its own, and a new host run for each action
// keeps one window's prompts out of the next result.
TEST(StoreReturnHost, EachReturnActionOpensItsWindowInThePharmacistsHost)
{
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_THDSR"_s, u"TfrmYF_YPTKCK"_s}, {u"ACT_YF_THDSH"_s, u"TfrmYF_YPTKCKQR"_s},
        {u"ACT_YF_THDXG"_s, u"TfrmYF_YPTKCKXG"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        HostRun run;
        const HostResult result = run.Action(db, c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
