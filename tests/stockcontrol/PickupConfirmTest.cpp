// Pick-up confirmation and settlement: the collecting person's identity, the deposits drawn oldest first,
// a total beyond the deposits refused whole, the recovery slip's settlement at this pharmacy only, delete, and
// two workstations confirming one pick-up slip.
#include "DataGrid.h"
#include "UnitYF_QYDQR.h"
#include "WardDepositFixture.h"
#include "uWardDeposits.h"

#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Runs the pick-up confirmation form against a real database while scripted replies answer its
// prompts. SetUp stores deposits of two drugs, each test adds its own pick-up slips, and Open then
// builds the form, so slips must exist before Open or be followed by a refresh. A click on the
// form is judged three ways: by the texts shown, by the slip's header, and by what is left on the
// deposit lines. The last test leaves the form out and calls the drawing procedure from two
// connections.
class PickupConfirm : public WardDepositSuite
{
protected:
    void SetUp() override
    {
        WardDepositSuite::SetUp();
        NursePassword();
        // Ward 301 deposited 1002 twice at 402 (3 boxes, then 2) and 1001 at 401.
        Slip(991101, u"0"_s, u"1"_s, 301, 402, {}, u"07:00:00"_s);
        // The last quantity is what remains, in single units: 3 boxes of ten vials are 30. Draws
        // are counted in these units, so a pick-up of 4 boxes takes 40.
        Line(991111, 991101, 3, u"30"_s);
        // Type 0 with state 1 is a confirmed deposit; the tests' pick-ups are type 1 with state 0.
        // The later hour makes this the newer of the ward's two deposits of 1002.
        Slip(991102, u"0"_s, u"1"_s, 301, 402, {}, u"08:00:00"_s);
        Line(991112, 991102, 2, u"20"_s);
        Slip(991103, u"0"_s, u"1"_s, 301, 401);
        Line(991113, 991103, 2, u"48"_s, 1001);
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down. A test that never calls Open leaves
        // the pointer null, and deleting null does nothing.
        delete form;
        WardDepositSuite::TearDown();
    }
    void Open()
    {
        form = CreateForm<TfrmYF_QYDQR>();
        form->show();
        QCoreApplication::processEvents();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        // Rows are read by index, not by stepping through the query, so the check doesn't depend
        // on which slip is current.
        for (int r = 0; r < form->QueryQYD->RecordCount(); ++r)
            numbers << form->QueryQYD->AsStringAt(r, form->QueryQYD->FieldIndex(u"JYDH00"_s));
        return numbers;
    }
    // A failed ASSERT in a helper returns from the helper only; the calling test records the
    // failure and goes on with whichever slip was current.
    void Current(const QString& no) { ASSERT_TRUE(form->QueryQYD->Locate(u"JYDH00"_s, {no})); }
    QString Remaining() const
    {
        // Gives one text such as "991111:30 991112:20 991113:48". The range keeps out the tests'
        // own lines, so a deposit added by a test needs its own query.
        return testDb->Scalar(u"select string_agg(JYLSH0 || ':' || SYJCSL, ' ' order by JYLSH0) from YF_KSJYMX"
                              " where JYLSH0 between 991111 and 991113"_sql);
    }

    TfrmYF_QYDQR* form = nullptr;
};

TEST_F(PickupConfirm, TheCollectorConfirmsAndTheOldestDepositsAreDrawnFirst)
{
    Slip(991201, u"1"_s, u"0"_s);
    Line(991211, 991201, 4); // 40 vials: all of the first deposit, 10 of the second
    Open();
    ASSERT_EQ(Listed(), QStringList {u"991201"_s});
    EXPECT_TRUE(form->TBtnConfirm->isEnabled());
    EXPECT_FALSE(form->TBtnSettle->isEnabled());

    Nurse();
    // No answers the print question that follows a successful confirmation.
    prompter.PushButton(PromptButton::No);
    form->TBtnConfirmClick();

    ASSERT_GE(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(prompter.Log()[0].request.caption, u"身份验证"_s);
    EXPECT_EQ(Shown(), (QStringList {u"取药人"_s, u"确认成功!"_s, u"是否打印?"_s}));
    // State 1, the operator 1011 as confirmer and the collector 3001. Date and time follow the
    // clock, so only their joined length of 16 is compared.
    EXPECT_EQ(Head(991201, u"JYZT00 || ' ' || QRR000 || ' ' || QYR000 || ' ' || length(QRRQ00 || QRSJ00)"_sql),
        u"1 1011 3001 16"_s);
    EXPECT_EQ(Remaining(), u"991111:0 991112:10 991113:48"_s);
    // The balance counts boxes: the 10 vials left on the second deposit make 1.0.
    EXPECT_DOUBLE_EQ(Balance(402).toDouble(), 1.0);
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(PickupConfirm, ACancelledOrRefusedIdentityChangesNothing)
{
    Slip(991301, u"1"_s, u"0"_s);
    Line(991311, 991301, 1);
    Open();
    const struct
    {
        const char* name;
        PromptReply reply;
    } cases[] = {{"cancelled", {PromptButton::Cancel, {}, -1, {}}},
        {"wrong password", {PromptButton::Ok, u"HS01"_s, -1, u"nope"_s}},
        // Staff of another department may not collect for ward 301.
        {"another department", {PromptButton::Ok, u"ZY02"_s, -1, {}}}};
    // One slip serves all the rounds, because a refused identity has to leave it new and the
    // deposits full; a round that changed something would also fail the later ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        prompter.Push(c.reply);
        form->TBtnConfirmClick();
        EXPECT_FALSE(Shown().contains(u"确认成功!"_s));
        EXPECT_EQ(Head(991301, u"JYZT00"_sql), u"0"_s);
        EXPECT_EQ(Remaining(), u"991111:30 991112:20 991113:48"_s);
    }
}

TEST_F(PickupConfirm, TwoLinesOfOneDrugBeyondTheDepositsAreRefusedWhole)
{
    Slip(991401, u"1"_s, u"0"_s);
    Line(991411, 991401, 3);
    // Either line alone, 30 vials, would fit the 50 on deposit. Only the sum fails, and the first
    // line's draw must not remain either.
    Line(991412, 991401, 3); // 60 vials against 50
    Open();
    Nurse();
    form->TBtnConfirmClick();
    // Just the identity check and the error. This is an ASSERT because the next checks index the
    // second entry.
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log()[1].request.kind, PromptKind::Error);
    EXPECT_EQ(Shown()[1], u"病区寄存的注射用头孢呋辛钠不足,不能取药!"_s);
    // Joining a null would make the whole text null, so coalesce turns the missing confirmer into
    // a visible dash.
    EXPECT_EQ(Head(991401, u"JYZT00 || ' ' || coalesce(to_char(QRR000), '-')"_sql), u"0 -"_s);
    EXPECT_EQ(Remaining(), u"991111:30 991112:20 991113:48"_s);
    EXPECT_EQ(Listed(), QStringList {u"991401"_s});
}

TEST_F(PickupConfirm, TheConfirmationEndsWithItsOwnTextsAndPrintsWhenAsked)
{
    Slip(991501, u"1"_s, u"0"_s);
    Line(991511, 991501, 1);
    Slip(991502, u"1"_s, u"0"_s);
    // 90 vials, against the 40 left once the first slip has taken its 10.
    Line(991512, 991502, 9);
    Open();
    QStringList sent;
    // Reduces the traffic to the draw and the end of each transaction, so the order can be
    // compared as a short list. The end texts are matched exactly, including case.
    connection->SetStatementObserver([&sent](const QString& sql) {
        if (sql.contains(u"SP_YF_JSKSJY"_s, Qt::CaseInsensitive))
            sent << u"draw"_s;
        else if (sql == u"Commit"_s || sql == u"RollBack"_s)
            sent << sql;
    });
    Current(u"991501"_s);
    Nurse();
    prompter.PushButton(PromptButton::No);
    form->TBtnConfirmClick();
    Current(u"991502"_s);
    Nurse();
    form->TBtnConfirmClick();
    // The observer holds a reference to the local list, so it is removed before the list goes out
    // of scope and before further statements run.
    connection->SetStatementObserver({});
    EXPECT_EQ(sent, (QStringList {u"draw"_s, u"Commit"_s, u"draw"_s, u"RollBack"_s}));
    EXPECT_EQ(Head(991501, u"JYZT00"_sql), u"1"_s);
    EXPECT_EQ(Head(991502, u"JYZT00"_sql), u"0"_s);
}

TEST_F(PickupConfirm, ARecoverySlipIsOnlySettledAndEmptiesTheWardsDepositsHereOnly)
{
    Slip(991601, u"1"_s, u"0"_s, 301, 402, QString::fromUtf16(kRecoveryRemark), u"09:00:00"_s);
    Line(991611, 991601, 1);
    // This remark ends in a blank, and the slip is expected to count as an ordinary one: Confirm
    // enabled, Settle not.
    Slip(991602, u"1"_s, u"0"_s, 301, 402, u"寄存药品回收 "_s, u"10:00:00"_s);
    Line(991612, 991602, 1);
    // Another ward's deposit here stays too.
    Slip(991603, u"0"_s, u"1"_s, 302, 402);
    Line(991613, 991603, 1, u"10"_s);
    Open();
    const struct
    {
        QString number;
        bool settle;
    } cases[] = {{u"991601"_s, true}, {u"991602"_s, false}};
    for (const auto& c : cases) {
        Current(c.number);
        EXPECT_EQ(form->TBtnSettle->isEnabled(), c.settle) << c.number.toStdString();
        EXPECT_EQ(form->TBtnConfirm->isEnabled(), !c.settle) << c.number.toStdString();
    }

    // A settle of an ordinary slip does nothing.
    form->TBtnSettleClick();
    // The loop left 991602 current, so the click met an ordinary slip. An empty log shows that not
    // even the identity check was opened.
    EXPECT_TRUE(Shown().isEmpty());

    Current(u"991601"_s);
    // Confirm does nothing on a recovery slip.
    form->TBtnConfirmClick();
    EXPECT_TRUE(Shown().isEmpty());
    Nurse();
    form->TBtnSettleClick();
    EXPECT_EQ(Shown(), (QStringList {u"结算人"_s, u"结算成功!"_s}));
    EXPECT_EQ(Head(991601, u"JYZT00 || ' ' || QRR000 || ' ' || QYR000"_sql), u"2 1011 3001"_s);
    // The slip's line names one box, yet both deposits at 402 drop to 0: settlement isn't limited
    // by the line's quantity. 991113 lies at pharmacy 401 and keeps its 48.
    EXPECT_EQ(Remaining(), u"991111:0 991112:0 991113:48"_s);
    EXPECT_EQ(testDb->Scalar(u"select SYJCSL from YF_KSJYMX where JYLSH0 = 991613"_sql), u"10"_s);
    EXPECT_DOUBLE_EQ(Balance(402).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(Balance(401, 1001).toDouble(), 2.0);
    EXPECT_EQ(Listed(), QStringList {u"991602"_s});
}

TEST_F(PickupConfirm, DeleteAsksWithTheNumberAndRemovesOnlyANewSlip)
{
    Slip(991701, u"1"_s, u"0"_s);
    Line(991711, 991701, 1);
    Open();
    prompter.PushButton(PromptButton::No);
    form->TBtnDeleteClick();
    EXPECT_EQ(Head(991701, u"count(*)"_sql), u"1"_s);

    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"是否确定删除取药单 [991701] ?"_s, u"删除成功!"_s}));
    EXPECT_EQ(Head(991701, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJYMX where JYDH00 = 991701"_sql), u"0"_s);

    // Confirmed by another workstation after the list was read: nothing is deleted.
    Slip(991702, u"1"_s, u"0"_s);
    Line(991712, 991702, 1);
    // The refresh reads 991702 while it is still new; the update that follows goes past the form,
    // so its list is out of date when Delete is clicked.
    form->BtnRefreshClick();
    testDb->Exec(u"update YF_KSJY00 set JYZT00 = '1' where JYDH00 = 991702"_sql);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), (QStringList {u"是否确定删除取药单 [991702] ?"_s, u"该出库单不存在！"_s}));
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_KSJYMX where JYDH00 = 991702"_sql), u"1"_s);
}

TEST_F(PickupConfirm, TwoWorkstationsConfirmingOnePickupDrawTheDepositsOnce)
{
    Slip(991801, u"1"_s, u"0"_s);
    Line(991811, 991801, 2);

    // The first holds the slip, drawn and marked but not yet committed.
    std::unique_ptr<Database> first = testDb->Connect();
    first->Execute(u"call SP_YF_JSKSJY('991801', 402, 1011)"_sql);
    first->Execute(u"update YF_KSJY00 set JYZT00 = '1', QRR000 = 1011 where JYDH00 = 991801"_sql);

    // Zero means the second connection isn't open yet; the polling loop below skips its query
    // until then.
    std::atomic<int> pid {0};
    QString secondError;
    std::thread second([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        // An exception leaving a thread function would end the whole program, so the refusal is
        // caught here and kept as text, which is read only after the join.
        try {
            db->Execute(u"call SP_YF_JSKSJY('991801', 402, 1011)"_sql);
        } catch (const DbError& e) {
            secondError = e.Message();
        }
        db->Execute(u"ROLLBACK"_sql);
    });
    bool waiting = false;
    // Polls for at most 200 times 25 ms, about 5 seconds, until the server reports the second
    // session waiting on a lock.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // An EXPECT, since returning here would destroy a thread that is still joinable and end the
    // program; the commit and the join must still run.
    EXPECT_TRUE(waiting) << "the second confirmation did not wait for the first";
    first->Execute(u"COMMIT"_sql);
    second.join();

    EXPECT_TRUE(secondError.contains(u"取药单991801已经确认,不能再次确认!*"_s)) << secondError.toStdString();
    // Two boxes are 20 vials, taken once from the first deposit: 30 becomes 10. A second draw
    // would have emptied it and taken 10 from the next.
    EXPECT_EQ(Remaining(), u"991111:10 991112:20 991113:48"_s);
}

} // namespace
