// Borrowing review and receipt confirmation: the two steps, the receiver checks of each workflow, a slip
// already booked, a delete of a booked slip, and two workstations confirming one slip.
#include "BorrowingFixture.h"
#include "DataGrid.h"
#include "StockFixture.h"
#include "UnitYF_KSJYQR.h"
#include "uDeptBorrowing.h"

#include <QLabel>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Drives the review and confirmation form against a test database: slips are inserted by SQL, the
// form is opened in one of two modes, and the prompts it raises are answered from a queue. A test
// fills that queue before it clicks, because the click runs through its prompts without returning.
// Results are then read from three places: the logged prompt texts, the slip's header row and the
// pharmacy's stock. The last test leaves the form out and calls the confirmation routine directly,
// so that two database sessions can meet on one row.
class BorrowingConfirm : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the database, the operator and the host
        // context. Stock of 240 dose units is ten boxes of 24, and the three passwords belong to
        // the staff who identify themselves below.
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1001, 240);
        Password(1011, u"pw1011"_s);
        Password(1012, u"pw1012"_s);
        Password(2002, u"pw2002"_s);
    }
    void TearDown() override
    {
        // The form goes before the base tear-down, which deletes the shared components and clears
        // the host context.
        delete form;
        BorrowingSuite::TearDown();
    }
    void Open(const QString& mode)
    {
        // A test may open the form twice, once per mode, so the former one is deleted first.
        delete form;
        form = CreateForm<TfrmYF_KSJYQR>();
        form->show();
        QCoreApplication::processEvents();
        form->InitMode(mode);
    }
    QStringList Listed() const
    {
        // Rows are read by index, in the order the query holds them.
        QStringList numbers;
        for (int r = 0; r < form->QueryYPCKD0->RecordCount(); ++r)
            numbers << form->QueryYPCKD0->AsStringAt(r, form->QueryYPCKD0->FieldIndex(u"CKDH00"_s));
        return numbers;
    }
    // Makes the slip the current row, which the confirm click then works on. A failed assertion
    // ends only this helper, not the test that called it.
    void Select(const QString& no) { ASSERT_TRUE(form->QueryYPCKD0->Locate(u"CKDH00"_s, QVariantList {no})); }
    void Identity(const QString& badge, const QString& password)
    {
        // Queues one answer for the identity prompt. Answers are used in the order they were
        // pushed, so call this before the click and in the order of the prompts.
        prompter.Push({PromptButton::Ok, badge, -1, password});
    }

    TfrmYF_KSJYQR* form = nullptr;
};

TEST_F(BorrowingConfirm, AReviewedSlipMovesToTheConfirmationWhichBooksItOut)
{
    Slip(u"9900000011"_s, u"0"_s);
    Line(990011, u"9900000011"_s, 1001, 2);
    Open(u"科室借药审核"_s);
    EXPECT_EQ(form->TBtnConfirm->text(), u"审核(&S)"_s);
    ASSERT_TRUE(Listed().contains(u"9900000011"_s));
    Select(u"9900000011"_s);
    // Three answers for three prompts: the reviewer's identity, the success message and the print
    // question.
    Identity(u"ZY01"_s, u"pw1011"_s);
    prompter.PushButton(PromptButton::Ok);
    prompter.PushButton(PromptButton::No); // no print
    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), (QStringList {u"审核人"_s, u"审核成功!"_s, u"是否打印?"_s}));
    // Reviewed by 1011, receiver -1 for still awaited, and state 0: a review alone books nothing.
    EXPECT_EQ(
        Head(u"9900000011"_s, u"HDR000 || ' ' || LYR000 || ' ' || JYSFYK || ' ' || CKZT00"_sql), u"1011 -1 0 0"_s);
    EXPECT_FALSE(Listed().contains(u"9900000011"_s));

    // Reviewed meanwhile by another workstation: a second review is refused.
    prompter.Reset();
    Slip(u"9900000012"_s, u"0"_s);
    Line(990012, u"9900000012"_s, 1001, 1);
    form->TBtnQueryClick();
    Select(u"9900000012"_s);
    // The change comes after the query and the selection, so the form still holds the row as
    // unreviewed. Made earlier, it would have dropped the slip from the list and the refusal would
    // not be reached.
    testDb->Exec(u"update YF_YPCKD0 set HDR000 = 1012, HDRQ00 = '20260101' where CKDH00 = '9900000012'"_sql);
    Identity(u"ZY01"_s, u"pw1011"_s);
    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), (QStringList {u"审核人"_s, u"单据已经审核过，请重新查询！"_s}));
    EXPECT_EQ(Head(u"9900000012"_s, u"HDR000"_sql), u"1012"_s);

    prompter.Reset();
    Open(u"科室借药确认"_s);
    EXPECT_EQ(form->lbSRRQ00->text(), u"审核日期"_s);
    ASSERT_TRUE(Listed().contains(u"9900000011"_s));
    Select(u"9900000011"_s);
    const double before = Stock(1001);
    // YS02 is staff 2002, the slip's borrower by default; the operator stays 1011.
    Identity(u"YS02"_s, u"pw2002"_s);
    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), (QStringList {u"领药人"_s, u"确认成功!"_s}));
    // State 1, receiver 2002, confirmed by 1011. The 16 is an eight-character date plus an
    // eight-character time, so both were written.
    EXPECT_EQ(Head(u"9900000011"_s, u"CKZT00 || ' ' || LYR000 || ' ' || QRR000 || ' ' || length(LYQRRQ || LYQRSJ)"_sql),
        u"1 2002 1011 16"_s);
    // Two boxes of 24 dose units make 48.
    EXPECT_DOUBLE_EQ(Stock(1001), before - 48);
    EXPECT_FALSE(Listed().contains(u"9900000011"_s));

    // Booked, it can no longer be deleted.
    EXPECT_EQ(DeleteEnteredBorrowSlip(u"9900000011"_s, 402), TBorrowDelete::Effective);
    EXPECT_EQ(Head(u"9900000011"_s, u"count(*)"_sql), u"1"_s);
}

TEST_F(BorrowingConfirm, TheReceiverIsCheckedAsEachWorkflowSays)
{
    // Settings and answers are functions, so each case applies them at its own moment: settings
    // over fresh defaults, answers just before the click.
    const struct
    {
        const char* name;
        std::function<void()> settings;
        int dept, borrower;
        QString state;
        // False for the one-step cases, where an entered slip is confirmed without a review.
        bool reviewed;
        std::function<void()> answers;
        QStringList shown;
        // A receiver not yet set reads as empty text, hence "0 " for an unreviewed slip, against
        // "0 -1" for a reviewed one. Without the receiver check the operator 1011 is recorded as
        // receiver.
        QString head; // CKZT00 LYR000 afterwards
        // One box is 24; a refused slip or one already booked takes 0.
        double taken; // dose units booked out
    } cases[] = {
        {"a personal borrowing confirmed by another", [] {}, kPersonalBorrowing, 1012, u"0"_s, true,
            [this] { Identity(u"ZY01"_s, u"pw1011"_s); }, {u"领药人"_s, u"个人借药时请使用借药人工号进行确认！"_s},
            u"0 -1"_s, 0},
        {"a personal borrowing confirmed by its borrower", [] {}, kPersonalBorrowing, 1012, u"0"_s, true,
            [this] { Identity(u"ZY02"_s, u"pw1012"_s); }, {u"领药人"_s, u"确认成功!"_s}, u"1 1012"_s, 24},
        {"one step confirmed by another than the borrower", [this] { SysParam(u"YF_KSJYSFZJKC"_s, u"1"_s); }, 201, 2002,
            u"0"_s, false, [this] { Identity(u"ZY01"_s, u"pw1011"_s); }, {u"领药人"_s, u"请使用借药人工号进行确认！"_s},
            u"0 "_s, 0},
        {"one step confirmed by the borrower", [this] { SysParam(u"YF_KSJYSFZJKC"_s, u"1"_s); }, 201, 2002, u"0"_s,
            false,
            [this] {
                Identity(u"YS02"_s, u"pw2002"_s);
                prompter.PushButton(PromptButton::No); // no print
            },
            {u"领药人"_s, u"是否打印?"_s, u"确认成功!"_s}, u"1 2002"_s, 24},
        {"no receiver check", [this] { SysParam(u"YF_SFXYLYRSFYZ"_s, u"N"_s); }, 201, 2002, u"0"_s, true, [] {},
            {u"确认成功!"_s}, u"1 1011"_s, 24},
        {"a slip booked before is not booked again", [] {}, 201, 2002, u"1"_s, true,
            [this] { Identity(u"YS02"_s, u"pw2002"_s); }, {u"领药人"_s, u"确认成功!"_s}, u"1 2002"_s, 0},
    };
    int n = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parameters go back to their defaults first, since a case's settings would otherwise
        // carry over into the next one.
        SysParam(u"YF_KSJYSFZJKC"_s, u"0"_s);
        SysParam(u"YF_SFXYLYRSFYZ"_s, u"Y"_s);
        c.settings();
        // The counter must keep two digits for a ten-digit number. It is raised here, so the first
        // case has slip 9900000020 and line key 990021.
        const QString no = u"99000000"_s + QString::number(n++);
        // Inserted as state 0 even for the booked case, because the builder would give a state 1
        // slip its borrower as receiver, while that case needs -1.
        Slip(no, u"0"_s, c.dept, c.borrower, c.reviewed);
        Line(990000 + n, no, 1001, 1);
        // A slip booked but still waiting for its receiver.
        if (c.state == u"1"_s)
            testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '1', LYR000 = -1 where CKDH00 = :N"_sql, {{u"N"_s, no}});
        Open(u"科室借药确认"_s);
        // Clears the earlier case's log and must stand before the answers are queued.
        prompter.Reset();
        Select(no);
        const double before = Stock(1001);
        c.answers();
        form->TBtnConfirmClick();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Head(no, u"CKZT00 || ' ' || LYR000"_sql), c.head);
        EXPECT_DOUBLE_EQ(before - Stock(1001), c.taken);
    }
}

TEST_F(BorrowingConfirm, TwoWorkstationsConfirmingOneSlipBookItOnce)
{
    Slip(u"9900000031"_s, u"0"_s, 201, 2002, true);
    Line(990031, u"9900000031"_s, 1001, 2);
    const double before = Stock(1001);

    // The other workstation confirms and holds the slip a moment before it commits.
    std::atomic<bool> holding {false};
    // Written by the thread and read only after the join, so it needs no lock.
    QString otherFlag;
    std::thread other([&] {
        // A connection of its own makes this a separate session, whose uncommitted change locks
        // the header row against the other one.
        std::unique_ptr<Database> db = testDb->Connect();
        db->Execute(u"update YF_YPCKD0 set LYR000 = 2002 where CKDH00 = '9900000031' and LYR000 = -1"_sql);
        StoredProc audit(u"SP_YF_YPCKD0_AUDIT"_s, db.get());
        audit.ParamByName(u"PCKDH00"_s).SetAsString(u"9900000031"_s);
        audit.ParamByName(u"PCZY000"_s).SetAsInteger(1012);
        audit.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        // No commit inside the procedure: the transaction stays open until the COMMIT below.
        audit.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        audit.ExecProc();
        otherFlag = audit.ParamByName(u"PZXCGBZ"_s).AsString();
        // Raised only once the row is changed, so the confirmation in the main thread starts
        // against a held slip.
        holding = true;
        // Leaves the main thread time to run into the lock before the commit releases it.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        db->Execute(u"COMMIT"_sql);
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TBorrowOutcome outcome = ConfirmBorrowSlip({u"9900000031"_s, 2002, false, 1011, 402});
    other.join();

    EXPECT_EQ(otherFlag, u"1"_s);
    EXPECT_EQ(outcome.Result, TBorrowOutcome::Refused);
    // The first confirmation stands: 1012 is recorded, not the 1011 of the refused call.
    EXPECT_EQ(Head(u"9900000031"_s, u"CKZT00 || ' ' || QRR000"_sql), u"1 1012"_s);
    // 48 units for two boxes, where a double booking would have taken 96.
    EXPECT_DOUBLE_EQ(Stock(1001), before - 48);
}

} // namespace
