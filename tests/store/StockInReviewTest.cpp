// Stock-in review: confirmation of the selected documents through the booking procedure, its refusals, the
// voucher, the send-back of a materials department, and two workstations confirming one document.
#include "DataGrid.h"
#include "StockInFixture.h"
#include "UnitYF_YPRKQR.h"
#include "uPrintCanvas.h"
#include "uStockInBooking.h"

#include <QLabel>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Each test enters its documents in the database first, then opens the form, queues the answers to
// the coming questions and clicks. The outcome is read twice: from the prompter's log and from the
// tables themselves.
class StockInReview : public StockInSuite
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the update below already needs testDb.
        StockInSuite::SetUp();
        // Documents of the demo are not this test's.
        testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKZT00 = '0'"_sql);
    }
    void TearDown() override
    {
        // The form goes before the base class tears down what it was created on. Deleting is
        // harmless when a test never opened one, as the pointer is then null.
        delete form;
        // The voucher test installs a target that refers to a canvas on its own stack, so the
        // target must not outlive that test.
        SetPrintCanvasTarget({});
        StockInSuite::TearDown();
    }
    void Open()
    {
        // Documents have to be entered before this call for the list to show them; a change made
        // to the database afterwards stays unseen by the open form, which some tests rely on.
        form = CreateForm<TfrmYF_YPRKQR>();
        form->show();
        QCoreApplication::processEvents();
    }
    QStringList Listed() const
    {
        QStringList numbers;
        for (int r = 0; r < form->QueryYPRKD->RecordCount(); ++r)
            numbers << form->QueryYPRKD->AsStringAt(r, form->QueryYPRKD->FieldIndex(u"RKDH00"_s));
        return numbers;
    }
    // Answers are used up in the order given. For a confirmation the first is for "是否继续?" and the
    // second for the question whether to print.
    void Answer(std::initializer_list<PromptButton> buttons)
    {
        for (PromptButton b : buttons)
            prompter.PushButton(b);
    }

    TfrmYF_YPRKQR* form = nullptr;
};

TEST_F(StockInReview, AllSelectedDocumentsAreBookedIntoTheirBatchesWithLedgerRows)
{
    Entered(u"RKT0000011"_s, {2});
    Entered(u"RKT0000012"_s, {1, 3});
    Open();
    ASSERT_EQ(Listed(), (QStringList {u"RKT0000011"_s, u"RKT0000012"_s}));
    // Stock is compared with what it was before the click, so the test does not depend on the
    // quantities the demo data starts with.
    const int drug = DrugStock(1001).toInt();
    const int batch = BatchStock(1).toInt();

    Answer({PromptButton::Yes, PromptButton::No});
    form->btnSelectAll->click();
    form->TBtnConfirm->click();

    EXPECT_EQ(Shown(),
        (QStringList {
            u"以下单据号将被审核确认:RKT0000011,RKT0000012,是否继续?"_s, u"确认成功后是否打印?"_s, u"确认成功!"_s}));
    for (const QString& no : {u"RKT0000011"_s, u"RKT0000012"_s}) {
        // Only the lengths of the confirmation date and time are compared, since their values
        // change with every run.
        EXPECT_EQ(Scalar(u"select RKZT00 || ' ' || QRR000 || ' ' || length(QRRQ00) || ' ' || length(QRSJ00)"
                         " from YF_YPRKD0 where RKDH00 = :N"_sql,
                      no),
            u"1 1001 8 8"_s);
    }
    // 6 boxes of 24: raised by RKSL00 x ZHL000 in dose units, drug and batch alike.
    EXPECT_EQ(DrugStock(1001).toInt(), drug + 144);
    EXPECT_EQ(BatchStock(1).toInt(), batch + 144);
    // One ledger row per line, in dose units: 2 boxes give 48, and the other document's 1 and 3
    // boxes give 24 and 72. Together they make the 144 above.
    EXPECT_EQ(Ledger(u"RKT0000011"_s), u"R 1 48 RK01 申领入库"_s);
    EXPECT_EQ(Ledger(u"RKT0000012"_s), u"R 1 24 RK01 申领入库, R 1 72 RK01 申领入库"_s);
    // Confirmed documents leave the list without the test asking for a refresh.
    EXPECT_TRUE(Listed().isEmpty());
}

// A line in 板 of a drug stocked in boxes shows a 板's prices beside its 板, so quantity times price is the
// amount beside them.
TEST_F(StockInReview, ALinesPricesAreThoseOfTheUnitOfItsQuantity)
{
    // The 5 becomes 5 板 of 12 through the update below, at 5 purchase and 6 retail a 板. The
    // amounts beside the line should then be 5 x 5 = 25 and 5 x 6 = 30. The update must precede
    // Open, which reads the lines.
    Entered(u"RKT0000013"_s, {5});
    testDb->Exec(
        u"update YF_YPRKMX set RKDW00 = '板', ZHL000 = 12, GJDJ00 = 5, LSDJ00 = 6 where RKDH00 = 'RKT0000013'"_sql);
    Open();
    ASSERT_EQ(Listed(), QStringList {u"RKT0000013"_s});
    Query* lines = form->QueryYPRKMX;
    const double quantity = lines->FieldByName(u"RKSL00"_s).AsFloat();
    EXPECT_EQ(lines->FieldByName(u"RKZSL0"_s).AsString(), u"5板"_s);
    EXPECT_NEAR(lines->FieldByName(u"LSDJ00"_s).AsFloat(), 6.0, 1e-9);
    EXPECT_NEAR(quantity * lines->FieldByName(u"LSDJ00"_s).AsFloat(), lines->FieldByName(u"C_RKJE"_s).AsFloat(), 0.005);
    EXPECT_NEAR(quantity * lines->FieldByName(u"GJDJ00"_s).AsFloat(), lines->FieldByName(u"C_GJJE"_s).AsFloat(), 0.005);
}

TEST_F(StockInReview, NoSelectionConfirmsTheCurrentDocumentOnly)
{
    Entered(u"RKT0000021"_s, {1});
    Entered(u"RKT0000022"_s, {1});
    Open();
    // The second document is made current, so a run that simply took the first row, or all rows,
    // would fail the two checks below.
    form->QueryYPRKD->Last();
    Answer({PromptButton::Yes, PromptButton::No});
    form->TBtnConfirm->click();
    EXPECT_EQ(State(u"RKT0000021"_s), u"0"_s);
    EXPECT_EQ(State(u"RKT0000022"_s), u"1"_s);
}

TEST_F(StockInReview, ARefusalStopsTheRunAndBooksNothing)
{
    Entered(u"RKT0000031"_s, {1});
    Entered(u"RKT0000032"_s, {1});
    Open();
    // The department is put into stocktaking only after the form is open, so the refusal has to
    // come from the state at the moment of booking.
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '3' where BMBH00 = 401"_sql);
    const QString drug = DrugStock(1001);
    Answer({PromptButton::Yes, PromptButton::No});
    form->btnSelectAll->click();
    form->TBtnConfirm->click();
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip it.
    testDb->Exec(u"update BM_BMBM00 set FYBZ00 = '0' where BMBH00 = 401"_sql);

    // Two questions and one error. Had the run gone on to the second document, its refusal would
    // have added a fourth entry.
    ASSERT_EQ(prompter.Log().size(), 3u);
    EXPECT_EQ(prompter.Log()[2].request.kind, PromptKind::Error);
    EXPECT_EQ(Shown()[2], u"入库单确认操作失败！\n药房正在盘点,不能确认入库单!"_s);
    EXPECT_EQ(State(u"RKT0000031"_s), u"0"_s);
    EXPECT_EQ(State(u"RKT0000032"_s), u"0"_s);
    EXPECT_EQ(DrugStock(1001), drug);
    EXPECT_EQ(Ledger(u"RKT0000031"_s), u""_s);
}

TEST_F(StockInReview, ANegativeQuantityBelowTheBatchIsRefusedByTheBooking)
{
    // 100 boxes of 24 would take 2400 capsules out of the batch, more than it holds. Only the
    // start of the message is compared; the reason after it is left open.
    Entered(u"RKT0000041"_s, {-100});
    Open();
    Answer({PromptButton::Yes, PromptButton::No});
    form->TBtnConfirm->click();
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_TRUE(Shown()[2].startsWith(u"入库单确认操作失败！"_s));
    EXPECT_EQ(State(u"RKT0000041"_s), u"0"_s);
}

TEST_F(StockInReview, ASplitGroupDocumentIsSplitBeforeItIsBookedEachEndedByItsOwnText)
{
    // Type 03 is the split group, and the number is all digits because the split needs an integer.
    Entered(u"0000777001"_s, {2}, u"03"_s);
    Open();
    QStringList sent;
    // The observer keeps the order of the statements that matter and drops the rest. Commit and
    // RollBack are matched exactly, including case, so the expected list also shows that nothing
    // is committed between split and audit and that one Commit ends both.
    connection->SetStatementObserver([&sent](const QString& sql) {
        if (sql.contains(u"SP_YF_YPCFCL"_s, Qt::CaseInsensitive))
            sent << u"split"_s;
        else if (sql.contains(u"SP_YF_YPRKD0_AUDIT"_s, Qt::CaseInsensitive))
            sent << u"audit"_s;
        else if (sql == u"Commit"_s || sql == u"RollBack"_s)
            sent << sql;
    });
    Answer({PromptButton::Yes, PromptButton::No});
    form->TBtnConfirm->click();
    // Removed while the list it captures by reference still exists.
    connection->SetStatementObserver({});
    EXPECT_EQ(sent, (QStringList {u"split"_s, u"audit"_s, u"Commit"_s}));
    EXPECT_EQ(State(u"0000777001"_s), u"1"_s);
}

TEST_F(StockInReview, ADocumentThatRaisesIsSkippedAndTheRunGoesOn)
{
    // A split-group number that is no integer cannot be split: that document alone fails.
    Entered(u"RKT0000051"_s, {1}, u"03"_s);
    Entered(u"RKT0000052"_s, {1});
    Open();
    Answer({PromptButton::Yes, PromptButton::No});
    form->btnSelectAll->click();
    form->TBtnConfirm->click();
    // Two questions, the error of the first document, then the success of the second. Unlike a
    // refusal reported by the booking, a raised error does not end the run.
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[2], u"错误"_s);
    EXPECT_EQ(Shown()[3], u"确认成功!"_s);
    EXPECT_EQ(State(u"RKT0000051"_s), u"0"_s);
    EXPECT_EQ(State(u"RKT0000052"_s), u"1"_s);
}

TEST_F(StockInReview, TheVoucherOfAConfirmedDocumentIsPrinted)
{
    TRecordingPrintCanvas canvas;
    // The target must hand over a canvas that the printing side owns and destroys. This one only
    // passes calls on to the recording canvas, which stays with the test and can still be read
    // after the print.
    struct Forward : TPrintCanvas
    {
        explicit Forward(TRecordingPrintCanvas& c)
            : to(c)
        { }
        bool BeginDoc() override { return to.BeginDoc(); }
        void NewPage() override { to.NewPage(); }
        void EndDoc() override { to.EndDoc(); }
        bool Aborted() const override { return to.Aborted(); }
        int Resolution() const override { return to.Resolution(); }
        int PageHeight() const override { return to.PageHeight(); }
        TCanvasFont Font() const override { return to.Font(); }
        void SetFont(const TCanvasFont& font) override { to.SetFont(font); }
        int TextHeight(const QString& text) const override { return to.TextHeight(text); }
        void TextRect(const QRect& clip, int x, int y, const QString& text) override { to.TextRect(clip, x, y, text); }
        void FrameRect(const QRect& rect) override { to.FrameRect(rect); }
        // A reference, not a copy: the recording canvas has to outlive every Forward made for it.
        TRecordingPrintCanvas& to;
    };
    SetPrintCanvasTarget([&canvas]() -> std::unique_ptr<TPrintCanvas> { return std::make_unique<Forward>(canvas); });
    Entered(u"RKT0000061"_s, {2});
    Open();
    // The second Yes is what asks for the voucher.
    Answer({PromptButton::Yes, PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(State(u"RKT0000061"_s), u"1"_s);
    QStringList texts;
    for (const TCanvasRow& row : canvas.Rows())
        texts << row.texts;
    EXPECT_TRUE(texts.contains(u"№RKT0000061"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"阿莫西林胶囊"_s)) << texts.join(u'|').toStdString();
}

TEST_F(StockInReview, SendBackIsForMaterialsDepartmentsAndSaysWhenNothingChanged)
{
    Entered(u"RKT0000071"_s, {1});
    Entered(u"RKT0000072"_s, {1});
    Open();
    // isVisibleTo asks whether the button would show if the form did, so the answer does not hinge
    // on the window itself being on screen.
    EXPECT_FALSE(form->btnBack->isVisibleTo(form));
    delete form;
    // Cleared so that TearDown cannot delete the same form again should the next Open fail to
    // create one.
    form = nullptr;

    // Set before the form is opened anew: the send-back button and the caption are checked on a
    // form created under this department kind.
    CurDeptKind = u"k"_s;
    Open();
    ASSERT_TRUE(form->btnBack->isVisibleTo(form));
    EXPECT_EQ(form->Panel2->text(), u"物资入库单"_s);
    form->QueryYPRKD->First();
    Answer({PromptButton::Yes});
    form->btnBack->click();
    EXPECT_EQ(Shown(), (QStringList {u"单号:[RKT0000071]是否要退回？"_s, u"单号:[RKT0000071]退回成功!"_s}));
    EXPECT_EQ(State(u"RKT0000071"_s), u"4"_s);

    // Confirmed by another workstation after the list was read: nothing changes, and the user is told so.
    prompter.Reset();
    // The document sent back has left the list, so the first row is now RKT0000072.
    form->QueryYPRKD->First();
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '1' where RKDH00 = 'RKT0000072'"_sql);
    Answer({PromptButton::Yes});
    form->btnBack->click();
    EXPECT_EQ(
        Shown(), (QStringList {u"单号:[RKT0000072]是否要退回？"_s, u"所操作的入库单已经被确认,不能再次进行操作！"_s}));
    EXPECT_EQ(State(u"RKT0000072"_s), u"1"_s);
}

// A delivery's receipt is the store's stock on its way in: sent back it would book nothing and the store's stock
// would be taken in nowhere. The send-back is refused in the database's words and the receipt waits to be confirmed.
TEST_F(StockInReview, ADeliverysReceiptIsNotSentBack)
{
    testDb->Exec(u"call SP_YF_YPSLRKQR('0000006601', 401, 1001, null)"_sql);
    // The procedure chooses the receipt's number itself, so it is looked up by the delivery it
    // came from.
    const QString receipt = Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = '0000006601'"_sql);
    ASSERT_FALSE(receipt.isEmpty());
    CurDeptKind = u"k"_s;
    Open();
    ASSERT_EQ(Listed(), QStringList {receipt});
    form->QueryYPRKD->First();
    Answer({PromptButton::Yes});
    form->btnBack->click();
    // The box says the refusal in the module's words; the guard's name stays behind "详情>>".
    ASSERT_EQ(Shown(),
        (QStringList {u"单号:["_s + receipt + u"]是否要退回？"_s,
            u"错误\n由调拨或申领生成的入库单只能通过入库审核确认,不能退回,也不能修改状态或单号!"_s}));
    EXPECT_TRUE(prompter.Log().back().request.detail.contains(
        u"由调拨或申领生成的入库单只能通过入库审核确认,不能退回,也不能修改状态或单号!"_s))
        << prompter.Log().back().request.detail.toStdString();
    EXPECT_EQ(State(receipt), u"0"_s);
    EXPECT_EQ(Listed(), QStringList {receipt});
}

TEST_F(StockInReview, TwoWorkstationsConfirmingOneDocumentBookItOnce)
{
    Entered(u"RKT0000081"_s, {2});
    const int drug = DrugStock(1001).toInt();

    // The first holds the document, booked but not yet committed.
    std::unique_ptr<Database> first = testDb->Connect();
    StoredProc audit(u"SP_YF_YPRKD0_AUDIT"_s, first.get());
    audit.ParamByName(u"PRKDH00"_s).SetAsString(u"RKT0000081"_s);
    audit.ParamByName(u"PCZY000"_s).SetAsInteger(1001);
    audit.ParamByName(u"PCZYKS0"_s).SetAsInteger(401);
    // With N the procedure leaves the transaction open, so the document stays locked until the
    // COMMIT further down.
    audit.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
    audit.ExecProc();
    ASSERT_EQ(audit.ParamByName(u"PZXCGBZ"_s).AsString(), u"1"_s);

    // The second asks at the same moment and waits for the document's lock.
    std::atomic<int> pid {0};
    // Written by the second thread and read here only after join, so they need no lock of their
    // own.
    QString secondFlag, secondMessage;
    std::thread second([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        StoredProc other(u"SP_YF_YPRKD0_AUDIT"_s, db.get());
        other.ParamByName(u"PRKDH00"_s).SetAsString(u"RKT0000081"_s);
        other.ParamByName(u"PCZY000"_s).SetAsInteger(1002);
        other.ParamByName(u"PCZYKS0"_s).SetAsInteger(401);
        other.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        other.ExecProc();
        secondFlag = other.ParamByName(u"PZXCGBZ"_s).AsString();
        secondMessage = other.ParamByName(u"PTSXX00"_s).AsString();
        // The procedure was told not to commit, so the thread ends its own transaction, even after
        // a refusal.
        db->Execute(u"COMMIT"_sql);
    });
    bool waiting = false;
    // Polls for up to 200 x 25 ms = 5 s until the server reports the second session as waiting for
    // a lock. Without this the first could commit before the second had asked, and the test would
    // pass without any contention.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // EXPECT rather than ASSERT: returning here would destroy a thread not yet joined, which ends
    // the program. The commit must also come before the join, or both sides would wait for each
    // other.
    EXPECT_TRUE(waiting) << "the second confirmation did not wait for the first";
    first->Execute(u"COMMIT"_sql);
    second.join();

    EXPECT_EQ(secondFlag, u"0"_s);
    EXPECT_EQ(secondMessage, u"所操作的入库单已经被确认,不能再次进行操作！"_s);
    EXPECT_EQ(Scalar(u"select QRR000 from YF_YPRKD0 where RKDH00 = :N"_sql, u"RKT0000081"_s), u"1001"_s);
    // 2 boxes of 24, added once; a second booking would make it 96. The confirmer above is
    // likewise still the first operator.
    EXPECT_EQ(DrugStock(1001).toInt(), drug + 48);
    EXPECT_EQ(Ledger(u"RKT0000081"_s), u"R 1 48 RK01 申领入库"_s);
}

TEST_F(StockInReview, FilterButtonsActOnTheGridFocusedLast)
{
    Entered(u"RKT0000091"_s, {1});
    Open();
    const struct
    {
        int key;
        TDBGridEh* grid;
    } cases[] = {{Qt::Key_2, form->DBGridEh1}, {Qt::Key_1, form->DBGridEh2}};
    for (const auto& c : cases) {
        // The handler takes the key by reference and sets it to 0 once it is used, hence a copy
        // that can be changed.
        int key = c.key;
        form->FormKeyDown(key, Qt::AltModifier);
        EXPECT_EQ(key, 0);
        // Both cases run on the same form, so the second also shows that the filter's target moves
        // away from the grid chosen before.
        EXPECT_EQ(form->FilterGrid(), c.grid);
    }
}

} // namespace
