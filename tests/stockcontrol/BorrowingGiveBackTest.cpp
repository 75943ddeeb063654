// Borrowing give-back: a line within its rest, restocked at once or turned into one stock-out per slip,
// whole slips, the conversion of the rest, a round trip that leaves the stock as it was, and two
// workstations giving back one line.
#include "Books.h"
#include "BorrowingFixture.h"
#include "DataGrid.h"
#include "HostRun.h"
#include "StockFixture.h"
#include "UnitYF_KSJYGH.h"
#include "UnitYF_YPRKQR.h"
#include "uDeptBorrowing.h"

#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Checks the give-back of borrowed drugs against a real test database, partly through the calls
// GiveBackLine, ConvertBorrowing and TSlipGiveBackRun and partly through the give-back window.
// SetUp stocks pharmacy 402 with drugs 1001 and 1002; a test then books a slip out with Borrowed
// and gives it back. What happened is read back from the database as stock, rests, slip heads and
// stock-in or stock-out lines, not taken from the outcome alone. Tests that use the window write
// their slips first and call Open afterwards, then queue the answers to its prompts before the
// click that raises them.
class BorrowingGiveBack : public BorrowingSuite
{
protected:
    void SetUp() override
    {
        BorrowingSuite::SetUp();
        SetPharmacyStock(*testDb, 402, 1001, 240);
        SetPharmacyStock(*testDb, 402, 1002, 200);
        Password(1011, u"pw1011"_s);
    }
    void TearDown() override
    {
        // The window goes before the base class takes its part down. In tests that never call Open
        // the pointer is still null, and deleting null does nothing.
        delete form;
        BorrowingSuite::TearDown();
    }
    void Open()
    {
        form = CreateForm<TfrmYF_KSJYGH>();
        form->show();
        QCoreApplication::processEvents();
    }
    // Moves the window's current record, which the click handlers then act on. A failed ASSERT
    // here leaves only this helper, so the test itself runs on with the old record.
    void SelectSlip(const QString& no) { ASSERT_TRUE(form->QueryYPCKD0->Locate(u"CKDH00"_s, QVariantList {no})); }
    void SelectLine(int key) { ASSERT_TRUE(form->QueryYPCKMX->Locate(u"YPCKPC"_s, QVariantList {key})); }
    // A confirmed slip of 内科, its stock booked out, with 阿莫西林胶囊 (rest 5 of 5 boxes) and 注射用头孢呋辛钠.
    void Borrowed(const QString& no, int first, double boxes = 5, int dept = 201)
    {
        // Two line keys are used, first and first + 1, so slips of one test need keys at least two
        // apart. The second line is one box whatever boxes says.
        Slip(no, u"0"_s, dept, dept == kPersonalBorrowing ? 1012 : 2002, true);
        Line(first, no, 1001, boxes);
        Line(first + 1, no, 1002, 1);
        ASSERT_EQ(ConfirmBorrowSlip({no, 2002, false, 1011, 402}).Result, TBorrowOutcome::Done);
    }
    // Operator 1011 and pharmacy 402 are fixed; restock decides whether the quantity goes straight
    // back into stock or is only counted off the line's rest.
    TBorrowOutcome Give(const QString& slip, int line, double qty, bool restock)
    {
        return GiveBackLine({slip, QString::number(line), qty, restock, 1011, 402});
    }
    QString StockOutLines(const QString& no) const
    {
        // Each stock-out line is shown by the borrowing line it came from and its quantity, as in
        // "990105:2". The order by makes the text comparable when there are several lines.
        return testDb->Scalar(u"select string_agg(JYCKPC || ':' || CKSL00, ' ' order by JYCKPC) from YF_YPCKMX"
                              " where CKDH00 = :N"_sql,
            {{u"N"_s, no}});
    }

    // Null until Open creates the window; owned by the fixture, which deletes it in TearDown.
    TfrmYF_KSJYGH* form = nullptr;
};

// A title clicked in either grid sorts its rows, descending on the second click, and both grids keep them.
TEST_F(BorrowingGiveBack, SortingEitherGridByATitleSortsItsRows)
{
    Borrowed(u"9900000181"_s, 990181);
    Borrowed(u"9900000182"_s, 990185);
    Open();
    // Reads the rows by index in the order the query holds them, so the current record stays where
    // it is. A closed query gives an empty list instead of an error.
    const auto column = [](Query* q, const QString& field) {
        QStringList values;
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            values << q->AsStringAt(r, q->FieldIndex(field));
        return values;
    };
    // Raises the header's signal directly, which takes the same path as a mouse click without
    // depending on where the column is drawn.
    const auto clickTitle = [](TDataGrid* grid, const QString& field) {
        grid->horizontalHeader()->sectionClicked(grid->ColumnIndexOfField(field));
    };
    SelectSlip(u"9900000182"_s);
    clickTitle(form->DBGridEh2, u"CKDH00"_s);
    const QStringList ascending = column(form->QueryYPCKD0, u"CKDH00"_s);
    // With fewer than two rows ascending and descending order would look the same and the checks
    // below would prove nothing.
    ASSERT_GE(ascending.size(), 2);
    QStringList sorted = ascending;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(ascending, sorted);
    clickTitle(form->DBGridEh2, u"CKDH00"_s);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(column(form->QueryYPCKD0, u"CKDH00"_s), sorted);

    // The line grid follows the current slip, so the slip is chosen again after the sorts above
    // before its two lines, 5 boxes and 1 box, are compared.
    SelectSlip(u"9900000181"_s);
    clickTitle(form->DBGridEh1, u"CKSL00"_s);
    EXPECT_EQ(column(form->QueryYPCKMX, u"CKSL00"_s), (QStringList {u"1"_s, u"5"_s}));
    clickTitle(form->DBGridEh1, u"CKSL00"_s);
    EXPECT_EQ(column(form->QueryYPCKMX, u"CKSL00"_s), (QStringList {u"5"_s, u"1"_s}));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(prompter.Log().empty()) << prompter.Log().front().request.text.toStdString();
}

TEST_F(BorrowingGiveBack, ALineIsGivenBackOnlyWithinItsRest)
{
    Borrowed(u"9900000101"_s, 990101);
    // The cases run in this order on one line and build on each other: three refusals leave the
    // rest at 5, the exact 5 brings it to 0, and then even 0.5 is too much.
    const struct
    {
        double qty;
        TBorrowOutcome::Kind result;
        QString rest;
    } cases[] = {{5.01, TBorrowOutcome::Refused, u"5"_s}, {0, TBorrowOutcome::Refused, u"5"_s},
        {-1, TBorrowOutcome::Refused, u"5"_s}, {5, TBorrowOutcome::Done, u"0"_s},
        {0.5, TBorrowOutcome::Refused, u"0"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        const TBorrowOutcome outcome = Give(u"9900000101"_s, 990101, c.qty, false);
        EXPECT_EQ(outcome.Result, c.result);
        if (c.result == TBorrowOutcome::Refused) {
            EXPECT_EQ(outcome.Message, u"输入的数量超出有效范围!"_s);
        }
        EXPECT_EQ(Rest(990101), c.rest);
    }
    // Without restocking the give-back moves no stock and the slip stays open.
    EXPECT_TRUE(StockIns(u"9900000101"_s).isEmpty());
    EXPECT_EQ(Head(u"9900000101"_s, u"JYSFGH || ' ' || HYR000"_sql), u"N -1"_s);
}

TEST_F(BorrowingGiveBack, RestockedLineGiveBacksConfirmAStockInAndSettleTheSlipAtRestZero)
{
    Borrowed(u"9900000102"_s, 990103, 2);
    const double before1001 = Stock(1001);
    // A box of 1001 is 24 units of stock, so two boxes restocked add 48. The stock-in shows as
    // "1:2", while one still waiting for confirmation starts with "0:", as in the round trip test.
    ASSERT_EQ(Give(u"9900000102"_s, 990103, 2, true).Result, TBorrowOutcome::Done);
    EXPECT_EQ(StockIns(u"9900000102"_s), QStringList {u"1:2"_s});
    EXPECT_DOUBLE_EQ(Stock(1001), before1001 + 48);
    EXPECT_EQ(Head(u"9900000102"_s, u"JYSFGH"_sql), u"N"_s); // 注射用头孢呋辛钠 is still out

    // Refused by the stock-in confirmation (the pharmacy is counting): nothing of it stays.
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 402"_sql);
    const TBorrowOutcome refused = Give(u"9900000102"_s, 990104, 1, true);
    EXPECT_EQ(refused.Result, TBorrowOutcome::Refused);
    EXPECT_EQ(refused.Message, u"药房正在盘点,不能确认入库单!"_s);
    EXPECT_EQ(StockIns(u"9900000102"_s), QStringList {u"1:2"_s});
    EXPECT_EQ(Rest(990104), u"1"_s);

    // The same give-back that was just refused now succeeds, which also shows that the refusal
    // left the line's rest untouched. It empties the last line, so the slip turns to Y.
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 402"_sql);
    ASSERT_EQ(Give(u"9900000102"_s, 990104, 1, true).Result, TBorrowOutcome::Done);
    EXPECT_EQ(Head(u"9900000102"_s, u"JYSFGH"_sql), u"Y"_s);
}

TEST_F(BorrowingGiveBack, ConversionsOfOneSlipMakeOneStockOutAndAQuantityIsConvertedOnce)
{
    Borrowed(u"9900000103"_s, 990105);
    Borrowed(u"9900000104"_s, 990107);
    testDb->Exec(u"update YF_YPCKD0 set QRRQ00 = to_char(sysdate(), 'YYYYMMDD') where CKDH00 like '99000001%'"_sql);
    Open();
    const double before = Stock(1001);
    // Replaces the window's question for a quantity, so no input dialog opens and each double
    // click below takes 2 until the function is changed.
    form->AskQuantity = [](const QString&, const QString&) { return u"2"_s; };
    SelectSlip(u"9900000103"_s);
    SelectLine(990105);
    // Answers are used up in the order they are queued: Yes for the question before the
    // conversion, Ok for the message after it. The refused line further down queues just the Ok,
    // as it gets no question.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    form->LineDoubleClick();
    // Slip and line are selected afresh before each double click, so the test does not depend on
    // where the window leaves its current record.
    SelectSlip(u"9900000103"_s);
    SelectLine(990106);
    prompter.PushButton(PromptButton::Ok);
    form->LineDoubleClick();
    const QString first = form->RememberedStockOut();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(Shown().contains(u"借药单:9900000103,转出库单:【"_s + first + u"】成功!"_s));
    // The line of 1002 had one box out: two was refused before anything was written.
    EXPECT_TRUE(Shown().contains(u"输入的数量超出有效范围!"_s));
    EXPECT_EQ(StockOutLines(first), u"990105:2"_s);
    EXPECT_EQ(Head(first, u"CKZT00 || ' ' || CKBMBH || ' ' || CKLXBH"_sql), u"0 201 01"_s);
    // Back in stock until the stock-out is confirmed.
    EXPECT_DOUBLE_EQ(Stock(1001), before + 48);

    // One more box of the same line joins the remembered stock-out: its line grows from 2 to 3 and
    // no second line or document appears.
    form->AskQuantity = [](const QString&, const QString&) { return u"1"_s; };
    SelectSlip(u"9900000103"_s);
    SelectLine(990105);
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    form->LineDoubleClick();
    EXPECT_EQ(form->RememberedStockOut(), first);
    EXPECT_EQ(StockOutLines(first), u"990105:3"_s);

    // A line of another slip starts a new stock-out.
    SelectSlip(u"9900000104"_s);
    SelectLine(990107);
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    form->LineDoubleClick();
    EXPECT_NE(form->RememberedStockOut(), first);

    // What was given back and converted is not converted a second time.
    const TBorrowOutcome again = ConvertBorrowing(u"9900000103"_s, u"990105,1"_s, first, 1011, 402);
    // Three boxes of the line were given back and all three are already in the stock-out. The two
    // boxes still borrowed do not count as convertible, so asking for one more is refused.
    EXPECT_EQ(again.Result, TBorrowOutcome::Refused);
    EXPECT_EQ(StockOutLines(first), u"990105:3"_s);
}

TEST_F(BorrowingGiveBack, WholeSlipsNeedATickAndAPersonalBorrowingBooksNoDepartment)
{
    Borrowed(u"9900000105"_s, 990109);
    testDb->Exec(u"update YF_YPCKD0 set QRRQ00 = to_char(sysdate(), 'YYYYMMDD') where CKDH00 = '9900000105'"_sql);
    Open();
    ASSERT_TRUE(form->SelectionShown());
    SelectSlip(u"9900000105"_s);
    prompter.PushButton(PromptButton::Yes);
    // The second prompt is the sign-in of the pharmacist and needs a user and password besides the
    // button. The three messages checked below show that the missing tick is noticed only after
    // it.
    prompter.Push({PromptButton::Ok, u"ZY01"_s, -1, u"pw1011"_s});
    form->TBtnConfirmClick();
    EXPECT_EQ(Shown(), (QStringList {u"该借药单将被全部归还,是否继续?"_s, u"药房人员"_s, u"请先勾选要归还的借药单"_s}));
    EXPECT_EQ(Head(u"9900000105"_s, u"JYSFGH"_sql), u"N"_s);

    Borrowed(u"9900000106"_s, 990111, 5, kPersonalBorrowing);
    QStringList calls;
    // Counts the statements that name the department booking procedure. The count is noted between
    // the two runs, which separates the personal slip's share (0) from the department slip's (2).
    connection->SetStatementObserver([&](const QString& sql) {
        if (sql.contains(u"SP_YF_KSJYMX"_s, Qt::CaseInsensitive))
            calls << sql;
    });
    const TBorrowOutcome personal = TSlipGiveBackRun({402, true, 1011, 402}).Run({u"9900000106"_s});
    const int afterPersonal = int(calls.size());
    const TBorrowOutcome department = TSlipGiveBackRun({402, true, 1011, 402}).Run({u"9900000105"_s});
    // The observer holds a reference to the local list calls, so it must be taken off the
    // connection before the test returns.
    connection->SetStatementObserver(nullptr);
    EXPECT_EQ(personal.Result, TBorrowOutcome::Done);
    EXPECT_EQ(department.Result, TBorrowOutcome::Done);
    EXPECT_EQ(afterPersonal, 0);
    EXPECT_EQ(calls.size(), 2); // one a line
    EXPECT_EQ(Head(u"9900000106"_s, u"JYSFGH || ' ' || HYR000"_sql), u"Y 0"_s);
}

TEST_F(BorrowingGiveBack, TheRestTurnedIntoAStockOutOpensTheStockOutEntry)
{
    Borrowed(u"9900000107"_s, 990113);
    testDb->Exec(u"update YF_YPCKD0 set QRRQ00 = to_char(sysdate(), 'YYYYMMDD') where CKDH00 = '9900000107'"_sql);
    Open();
    SelectSlip(u"9900000107"_s);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnConvertClick();
    // Stops the test here when there was no prompt, since Shown()[0] below needs one.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_TRUE(Shown()[0].startsWith(u"借药单:9900000107 转出库单:【"_s));
    EXPECT_TRUE(host.Commands().contains(u"OPENDLLFORMBYACTION@ACT_YF_CKDSR,"_s))
        << host.Commands().join(u'\n').toStdString();
    EXPECT_EQ(Head(u"9900000107"_s, u"JYSFGH"_sql), u"Y"_s);
    // Rest returns text, so the plus joins two strings: two rests of 0 give "00", not a sum.
    EXPECT_EQ(Rest(990113) + Rest(990114), u"00"_s);
}

// In the host the stock-out entry that the conversion asks for opens in front of the active window: it is
// activated, its hint the last on the status line.
TEST_F(BorrowingGiveBack, TheStockOutEntryTheConversionOpensInTheHostIsActivated)
{
    Borrowed(u"9900000121"_s, 990141);
    testDb->Exec(u"update YF_YPCKD0 set QRRQ00 = to_char(sysdate(), 'YYYYMMDD') where CKDH00 = '9900000121'"_sql);
    HostRun run;
    run.SetPasswords(u"ZY01:pw1011"_s); // the suite's own password of 1011
    // The script does in the host what the test above does by hand: it finds the slip in the upper
    // grid and clicks the convert button, with yes answering the question. The host runs on this
    // test's database, so the slip can be checked afterwards.
    const HostResult result = run.Run(run.Arguments(*testDb, false)
        << u"--operator"_s << u"1011"_s << u"--dept"_s << u"402"_s << u"--answers"_s << u"yes"_s << u"--action"_s
        << u"ACT_YF_JYGH"_s << u"--script"_s
        << run.Write(u"script.txt"_s, u"locate DBGridEh2 CKDH00 9900000121\nclick TBtnConvert\n"_s));
    const std::string log = result.commands.join(u'\n').toStdString();
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(result.Opened(u"TfrmYF_YPCKD"_s)) << log;
    const QStringList hints = result.commands.filter(QRegularExpression(u"^SHOWMODULEHINT@"_s));
    // last() below must not be called on an empty list.
    ASSERT_FALSE(hints.isEmpty()) << log;
    EXPECT_EQ(hints.last(), u"SHOWMODULEHINT@  Ctrl+Del删除一行   Ins 插入一行"_s) << log;
    EXPECT_EQ(Head(u"9900000121"_s, u"JYSFGH"_sql), u"Y"_s);
}

TEST_F(BorrowingGiveBack, BorrowedAndGivenBackTheStockIsAsBefore)
{
    const double before = Stock(1001);
    // Restocked at once, line by line.
    Borrowed(u"9900000108"_s, 990115, 3);
    EXPECT_DOUBLE_EQ(Stock(1001), before - 72);
    // Of the three boxes one comes back here and the slip's run brings the other two: 72 units
    // out, then 24 and 48 in.
    ASSERT_EQ(Give(u"9900000108"_s, 990115, 1, true).Result, TBorrowOutcome::Done);
    ASSERT_EQ(TSlipGiveBackRun({402, true, 1011, 402}).Run({u"9900000108"_s}).Result, TBorrowOutcome::Done);
    EXPECT_DOUBLE_EQ(Stock(1001), before);

    // Without restocking, one box converted into a stock-out: the whole give-back's stock-in leaves it out,
    // and once both documents are confirmed the department has kept that one box.
    Borrowed(u"9900000109"_s, 990117, 3);
    ASSERT_EQ(Give(u"9900000109"_s, 990117, 1, false).Result, TBorrowOutcome::Done);
    // The box given back without restocking is what makes this conversion possible. The empty
    // third argument names no earlier stock-out, so a new one is made.
    const TBorrowOutcome converted = ConvertBorrowing(u"9900000109"_s, u"990117,1"_s, {}, 1011, 402);
    ASSERT_EQ(converted.Result, TBorrowOutcome::Done);
    const TBorrowOutcome whole = TSlipGiveBackRun({402, false, 1011, 402}).Run({u"9900000109"_s});
    ASSERT_EQ(whole.Result, TBorrowOutcome::Done);
    EXPECT_EQ(StockIns(u"9900000109"_s), QStringList {u"0:2,1"_s});
    // The sum for 1001 is 72 out with the borrowing, 24 back with the conversion, 48 in with the
    // stock-in and 24 out with the stock-out, which leaves the stock 24 short of the start.
    for (const TSpResult& r : {AuditStockInDoc(whole.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s),
             AuditStockOutDoc(converted.Number, {}, {}, u"1011"_s, u"402"_s, u"N"_s)})
        EXPECT_EQ(r.Flag, u"1"_s) << r.Message.toStdString();
    // No Transaction object surrounds the two confirmations, so they are committed by hand before
    // the stock is compared.
    connection->Execute(u"COMMIT"_sql);
    EXPECT_DOUBLE_EQ(Stock(1001), before - 24);
    // Stored as the lines hold their quantities, without a tail of zeros.
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(RKSL00::text, ',' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql,
            {{u"N"_s, whole.Number}}),
        u"2,1"_s);
    EXPECT_EQ(testDb->Scalar(u"select YKKCSL::text from YF_YPKCXX where YFBMBH = 402 and YPNM00 = 1001"_sql),
        QString::number(before - 24));
}

// A personal borrowing given back whole without restocking leaves a stock-in from the personal borrowing, which the
// stock-in review lists by its source and books: the goods lent come back.
TEST_F(BorrowingGiveBack, APersonalBorrowingGivenBackIsFoundByTheStockInReviewAndComesBack)
{
    const double before = Stock(1001);
    Borrowed(u"9900000130"_s, 990151, 1, kPersonalBorrowing);
    EXPECT_DOUBLE_EQ(Stock(1001), before - 24);
    // Taken after the lending and before the give-back, so the report at the end covers the
    // give-back and its confirmation only.
    const Books books(*testDb);
    const TBorrowOutcome whole = TSlipGiveBackRun({402, false, 1011, 402}).Run({u"9900000130"_s});
    ASSERT_EQ(whole.Result, TBorrowOutcome::Done);
    EXPECT_EQ(testDb->Scalar(u"select RKBMBH || ' ' || RKLXBH || ' ' || RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql,
                  {{u"N"_s, whole.Number}}),
        u"55555 11 0"_s);

    // The smart pointer destroys the review window at the end of the test, before TearDown runs.
    const std::unique_ptr<TfrmYF_YPRKQR> review(CreateForm<TfrmYF_YPRKQR>());
    review->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(review->QueryYPRKD->Locate(u"RKDH00"_s, QVariantList {whole.Number}));
    EXPECT_EQ(review->QueryYPRKD->FieldByName(u"BMMC00"_s).AsString(), u"个人借药"_s);
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::No);
    review->TBtnConfirm->click();
    // Looks at the last message only; the questions answered above come before it in the log.
    EXPECT_EQ(Shown().mid(Shown().size() - 1), QStringList {u"确认成功!"_s});
    EXPECT_EQ(testDb->Scalar(u"select RKZT00 from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, whole.Number}}), u"1"_s);
    EXPECT_DOUBLE_EQ(Stock(1001), before);
    EXPECT_EQ(BooksReport(books), QString());
}

// The second connection locks the slip's head, takes all 5 off the line and keeps its transaction
// open for 700 ms. The give-back on the main thread starts meanwhile, has to wait for that lock,
// and must then see a rest of 0. If it judged the rest before waiting, it would still see 5 and
// count the line down to -5.
TEST_F(BorrowingGiveBack, TwoWorkstationsGivingBackOneLineCountItDownOnce)
{
    Borrowed(u"9900000110"_s, 990119);
    std::atomic<bool> holding {false};
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        db->Execute(u"select CKZT00 from YF_YPCKD0 where CKDH00 = '9900000110' for update"_sql);
        db->Execute(u"update YF_YPCKMX set JYSYSL = JYSYSL - 5 where YPCKPC = 990119"_sql);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        db->Execute(u"COMMIT"_sql);
    });
    // The give-back must not start before the other connection holds its lock, or there would be
    // nothing to wait for.
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TBorrowOutcome outcome = Give(u"9900000110"_s, 990119, 5, false);
    // Joined before any check, as the thread works with references to this test's locals.
    other.join();
    EXPECT_EQ(outcome.Result, TBorrowOutcome::Refused);
    EXPECT_EQ(outcome.Message, u"输入的数量超出有效范围!"_s);
    EXPECT_EQ(Rest(990119), u"0"_s);
}

} // namespace
