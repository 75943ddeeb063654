// Stock-out review: confirmation through the booking procedure with its slip, the loss right, a workstation not
// signed in for the document, the review of mode 2, a transfer received by the other pharmacy, the workbook
// import, and two workstations confirming one document.
#include "ExpandComboBox.h"
#include "SessionSignIn.h"
#include "StockFixture.h"
#include "StockOutFixture.h"
#include "TestPaths.h"
#include "UnitYF_YPCKQR.h"
#include "UserMessage.h"
#include "uPrintCanvas.h"
#include "uStockOutBooking.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Drives the stock-out review window and the booking routines behind it against the test database.
// A test enters its documents, opens the window in a mode, queues the answers to the coming
// prompts, clicks, and then compares the prompts, document state, stock and ledger rows with what
// the step should have booked. Documents have to exist before the window is opened, and answers
// have to be queued before the click that asks for them. The window pointer and the operator and
// department globals are shared by the helpers and the test bodies.
class StockOutReview : public StockOutSuite
{
protected:
    // The window goes first, while the shared components and host context that the base class
    // takes down still exist. The canvas target is emptied because a test's factory may hold a
    // reference to a canvas local to that test, which is gone by now.
    void TearDown() override
    {
        delete form;
        SetPrintCanvasTarget({});
        StockOutSuite::TearDown();
    }
    // Overwrites the window pointer without freeing the old window, so a test that opens a second
    // one must delete the first and null the pointer. Pending events are run before the test looks
    // at the window.
    void Open(int mode)
    {
        form = CreateForm<TfrmYF_YPCKQR>();
        form->show();
        form->InitMode(mode);
        QCoreApplication::processEvents();
    }
    // Keeps the order of the window's list, so comparisons with it check the sorting as well as
    // the content.
    QStringList Listed() const
    {
        QStringList numbers;
        for (int r = 0; r < form->QueryYPCKD->RecordCount(); ++r)
            numbers << form->QueryYPCKD->AsStringAt(r, form->QueryYPCKD->FieldIndex(u"CKDH00"_s));
        return numbers;
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs
    // on with whatever row is current.
    void Current(const QString& no) { ASSERT_TRUE(form->QueryYPCKD->Locate(u"CKDH00"_s, {no})); }

    TfrmYF_YPCKQR* form = nullptr;
};

// The canvas factory gives away ownership through a unique_ptr, so it hands out this thin wrapper.
// The wrapper can be destroyed after printing while the recorded rows stay in the test's own
// canvas.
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
    // Not owned: the recording canvas must outlive each wrapper made for it.
    TRecordingPrintCanvas& to;
};

TEST_F(StockOutReview, ConfirmingBooksTheStockOutWithLedgerRowsAndPrintsTheSlip)
{
    TRecordingPrintCanvas canvas;
    // The factory has to be in place before the confirmation, since the slip is printed within the
    // click.
    SetPrintCanvasTarget([&canvas]() -> std::unique_ptr<TPrintCanvas> { return std::make_unique<Forward>(canvas); });
    // 5 板 and 1 盒, both by variety: they leave the batch that expires first.
    Document(u"CKT6700011"_s, u"01"_s, 201, {{5, u"板"_s, 12, 6}, {1}});
    // Read before the click, so the later check measures only what this confirmation takes,
    // whatever the stock was.
    const int drug = Stock(401, 1001);
    Open(0);
    ASSERT_EQ(Listed(), QStringList {u"CKT6700011"_s});
    EXPECT_EQ(form->QueryYPCKMX->FieldByName(u"CKZSL0"_s).AsString(), u"5板"_s);
    // The first line's amount: 5 板 at 6.00 each is 30.00.
    EXPECT_EQ(form->QueryYPCKMX->FieldByName(u"C_CKJE"_s).AsFloat(), 30.0);

    // Ok closes the success box and Yes accepts the print question, in the order in which they
    // appear.
    Answer({PromptButton::Ok, PromptButton::Yes});
    form->TBtnConfirm->click();

    EXPECT_EQ(Shown(), (QStringList {u"确认成功!"_s, u"是否打印?"_s}));
    // State 1 and confirmer 1001, then two lengths: a date like 20261201 and a time like 08:00:00
    // have eight characters each.
    EXPECT_EQ(Scalar(u"select CKZT00 || ' ' || QRR000 || ' ' || length(QRRQ00) || ' ' || length(QRSJ00)"
                     " from YF_YPCKD0 where CKDH00 = :N"_sql,
                  u"CKT6700011"_s),
        u"1 1001 8 8"_s);
    // CKSL00 x ZHL000 dose units: 5 x 12 + 1 x 24.
    EXPECT_EQ(Stock(401, 1001), drug - 84);
    // Each document line has its own ledger row, in dose units and negative because stock leaves;
    // together they make the 84 taken above.
    EXPECT_EQ(Ledger(u"CKT6700011"_s), u"C -60, C -24"_s);
    EXPECT_TRUE(Listed().isEmpty());
    QStringList texts;
    for (const TCanvasRow& row : canvas.Rows())
        texts << row.texts;
    // The number may stand inside a longer printed text, so the joined texts are searched. The
    // drug name on the next line must match one whole text.
    EXPECT_TRUE(texts.join(u'|').contains(u"CKT6700011"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"阿莫西林胶囊"_s)) << texts.join(u'|').toStdString();
}

// A line in 板 of a drug stocked in boxes shows a 板's prices beside its 板, so quantity times price is the
// amount beside them.
TEST_F(StockOutReview, ALinesPricesAreThoseOfTheUnitOfItsQuantity)
{
    Document(u"CKT6700012"_s, u"01"_s, 201, {{5, u"板"_s, 12, 6}});
    Open(0);
    ASSERT_EQ(Listed(), QStringList {u"CKT6700012"_s});
    Query* lines = form->QueryYPCKMX;
    const double quantity = lines->FieldByName(u"CKSL00"_s).AsFloat();
    EXPECT_EQ(lines->FieldByName(u"CKZSL0"_s).AsString(), u"5板"_s);
    // 6.00 is the price of one 板 of 12; a box of 24 would show 12.00 and make the product below 60
    // instead of 30.
    EXPECT_NEAR(lines->FieldByName(u"LSDJ00"_s).AsFloat(), 6.0, 1e-9);
    EXPECT_NEAR(quantity * lines->FieldByName(u"LSDJ00"_s).AsFloat(), lines->FieldByName(u"C_CKJE"_s).AsFloat(), 0.005);
    // The fixture rounds the purchase price to four decimals, so five times it is off by at most
    // 0.00025, well inside the half-cent tolerance.
    EXPECT_NEAR(quantity * lines->FieldByName(u"GJDJ00"_s).AsFloat(), lines->FieldByName(u"C_GJJE"_s).AsFloat(), 0.005);
}

// Every document here pairs a bookable line of one box with a second line that must fail. The
// empty ledger and unchanged stock therefore also show that the good line is not booked on its
// own.
TEST_F(StockOutReview, TheBookingRefusesShortStockAndQuantitiesNotAboveNothing)
{
    const struct
    {
        QString no;
        double quantity;
        QString message;
    } cases[] = {
        // The box shows the procedure's own words about the drug.
        {u"CKT6700021"_s, 999, u"阿莫西林胶囊库存不足!"_s},
        {u"CKT6700022"_s, 0, u"出库单确认操作失败！\n阿莫西林胶囊的出库数量必须大于0!"_s},
        {u"CKT6700023"_s, -1, u"出库单确认操作失败！\n阿莫西林胶囊的出库数量必须大于0!"_s},
        // A colon of the words (here in the line's drug name) stays: only the routine's name is cut.
        {u"CKT6700024"_s, 0, u"出库单确认操作失败！\n阿莫西林胶囊LOT:9的出库数量必须大于0!"_s},
    };
    for (const auto& c : cases)
        Document(c.no, u"01"_s, 201, {{1}, {c.quantity}});
    // Only the name stored in the document's lines changes; the drug's master record keeps its
    // name, so later tests are not affected.
    testDb->Exec(u"update YF_YPCKMX set YPMC00 = '阿莫西林胶囊LOT:9' where CKDH00 = 'CKT6700024'"_sql);
    const int drug = Stock(401, 1001);
    Open(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.no.toStdString());
        // Clears the log, so the first prompt read below belongs to this case. The refused
        // documents stay entered, which lets one window serve all four cases.
        prompter.Reset();
        Current(c.no);
        form->TBtnConfirm->click();
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_TRUE(Shown().first().startsWith(c.message)) << Shown().first().toStdString();
        EXPECT_EQ(State(c.no), u"0"_s);
        EXPECT_EQ(Ledger(c.no), u""_s);
    }
    EXPECT_EQ(Stock(401, 1001), drug);
}

TEST_F(StockOutReview, ALossNeedsTheOperatorInTheRightsListAndARefusalKeepsThePrices)
{
    SysParam(u"YF_BSCKSHQXWH"_s, u"Y,YF01"_s);
    // Stored at 5.00 a 盒 while the drug sells at 12.00: a refresh would show.
    Document(u"CKT6700031"_s, u"04"_s, 88888, {{1, u"盒"_s, 24, 5}});
    Open(0);
    // The operator changes after the window is open, so the refusal shows that the right is judged
    // by who is current at the click.
    CurOperatorNo = 1002;
    CurOperatorCode = u"YF02"_s;
    Current(u"CKT6700031"_s);
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), QStringList {u"用户没有权限，确认失败！"_s});
    EXPECT_EQ(State(u"CKT6700031"_s), u"0"_s);
    // Still 5.00: the refusal comes before the price refresh writes anything.
    EXPECT_EQ(Scalar(u"select round(LSDJ00, 2) from YF_YPCKMX where CKDH00 = :N"_sql, u"CKT6700031"_s), u"5.00"_s);

    prompter.Reset();
    CurOperatorNo = 1001;
    CurOperatorCode = u"YF01"_s;
    Answer({PromptButton::Ok, PromptButton::No});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"确认成功!"_s, u"是否打印?"_s}));
    EXPECT_EQ(State(u"CKT6700031"_s), u"1"_s);
    // Confirmed with the drug's retail price, per the line's unit.
    EXPECT_EQ(Scalar(u"select round(LSDJ00, 2) from YF_YPCKMX where CKDH00 = :N"_sql, u"CKT6700031"_s), u"12.00"_s);
}

// The refresh of the prices is the first write of a confirmation: a workstation whose sign-in does not cover the
// document's departments meets its refusal there, in the module's words, and the document stays as it was.
TEST_F(StockOutReview, AWorkstationNotSignedInForTheDocumentIsRefusedAtThePrices)
{
    Document(u"CKT6700035"_s, u"01"_s, 201, {{1, u"盒"_s, 24, 5}});
    Open(0);
    const struct
    {
        const char* who;
        int dept; // the one department the workstation is signed in for, 0 none
        QString words;
    } cases[] = {{"never signed in", 0, u"没有登录科室,不能修改单据!"_s},
        {"signed in for another pharmacy", 402, u"单据不属于本科室,不能修改!"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        prompter.Reset();
        // Sign-ins are kept by the backend process of a connection, so deleting that row signs out
        // only the window's connection.
        testDb->Exec(u"delete from yf_signed_in where pid = :P"_sql, {{u"P"_s, connection->BackendPid()}});
        // The document involves departments 401 and 201, so a sign-in for 402 covers neither of
        // them; 0 leaves the connection with no sign-in.
        if (c.dept != 0)
            SignInFor(*testDb, *connection, 1001, c.dept);
        Current(u"CKT6700035"_s);
        form->TBtnConfirm->click();
        // Restored before the first ASSERT, which could end the test and leave the connection
        // without its sign-in.
        SignInEveryone(*testDb, *connection);
        ASSERT_EQ(prompter.Log().size(), 1u);
        const PromptRequest& box = prompter.Log().front().request;
        EXPECT_EQ(box.kind, PromptKind::Error);
        EXPECT_EQ(box.text, u"错误\n"_s + c.words);
        // The first line of the detail holds the database's message; the user's words have to be
        // extractable from it and equal those in the box.
        EXPECT_EQ(ExtractUserMessage(box.detail.section(u'\n', 0, 0)), c.words) << box.detail.toStdString();
        // PostgreSQL refuses further statements in a transaction that has failed, so the refusal
        // must have ended it for the connection to stay usable.
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(State(u"CKT6700035"_s), u"0"_s);
        EXPECT_EQ(Scalar(u"select round(LSDJ00, 2) from YF_YPCKMX where CKDH00 = :N"_sql, u"CKT6700035"_s), u"5.00"_s);
    }
}

TEST_F(StockOutReview, LossesAreReviewedApartWhenTheSiteRunsTheLossAction)
{
    Document(u"CKT6700041"_s, u"04"_s, 88888, {{1}});
    Document(u"CKT6700042"_s, u"01"_s, 201, {{1}});
    Open(0);
    // Without the loss action, mode 0 lists both kinds together, and the loss comes second
    // although its number is lower.
    EXPECT_EQ(Listed(), (QStringList {u"CKT6700042"_s, u"CKT6700041"_s}));
    delete form;
    form = nullptr;

    // The presence of this row is what separates the losses: the same two documents then split
    // between mode 0 and mode 1.
    testDb->Exec(u"insert into XT_MKJG00 (XTDM00, MKNBMC) values ('2', 'ACT_YF_BSCKDSH') on conflict do nothing"_sql);
    const struct
    {
        int mode;
        QStringList listed;
        QString title;
    } cases[] = {{0, {u"CKT6700042"_s}, u"药品出库单"_s}, {1, {u"CKT6700041"_s}, u"药品报损出库单"_s}};
    for (const auto& c : cases) {
        Open(c.mode);
        EXPECT_TRUE(form->LossesApart());
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(form->Panel1->text(), c.title);
        delete form;
        form = nullptr;
    }
    // The database carries over between tests, and a row left behind would hide losses from mode 0
    // in a later one.
    testDb->Exec(u"delete from XT_MKJG00 where MKNBMC = 'ACT_YF_BSCKDSH'"_sql);
}

TEST_F(StockOutReview, ModeTwoListsUnreviewedDocumentsOfThePeriodAndStampsTheReviewer)
{
    Document(u"CKT6700051"_s, u"01"_s, 201, {{1}});
    Document(u"CKT6700052"_s, u"01"_s, 202, {{1}});
    Document(u"CKT6700053"_s, u"01"_s, 201, {{1}});
    Document(u"CKT6700054"_s, u"01"_s, 201, {{1}});
    // Mode 2 works on confirmed documents, so all four are confirmed directly through the booking
    // routine, without a window.
    for (const QString& no : {u"CKT6700051"_s, u"CKT6700052"_s, u"CKT6700053"_s, u"CKT6700054"_s}) {
        TStockOutConfirmSettings settings;
        settings.OperatorNo = 1001;
        settings.DeptNo = 401;
        ASSERT_EQ(ConfirmStockOut(no, settings).Result, TStockOutOutcome::Done) << no.toStdString();
    }
    // One document is moved out of the period and the next is given a reviewer, which leaves 51
    // and 52 as the only ones to list.
    testDb->Exec(u"update YF_YPCKD0 set QRRQ00 = '20261110' where CKDH00 = 'CKT6700053'"_sql);
    testDb->Exec(u"update YF_YPCKD0 set SFR000 = 1002 where CKDH00 = 'CKT6700054'"_sql);
    // With the ledger stamps cleared, a stamp found later can only come from the review.
    testDb->Exec(u"update YF_YPMXZ0 set SHRQ00 = null, SHSJ00 = null where DJH000 like 'CKT67000%'"_sql);
    const QString today = Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql);

    Open(2);
    // The date is the database's, not the workstation's. Starting a day earlier keeps the
    // documents in the period even if midnight passes after their confirmation.
    form->dtpStart->setDate(QDate::fromString(today, u"yyyyMMdd"_s).addDays(-1));
    form->TBtnQuery->click();
    EXPECT_EQ(Listed(), (QStringList {u"CKT6700051"_s, u"CKT6700052"_s}));
    // Index 0 stands for no filter, as its use below shows, and the other two entries are the
    // receivers of the listed documents.
    EXPECT_EQ(form->CmbSLDW->count(), 3);
    form->CmbSLDW->SetItemIndex(form->CmbSLDW->findText(u"外科"_s));
    form->CmbSLDWChange();
    EXPECT_EQ(Listed(), QStringList {u"CKT6700052"_s});
    form->CmbSLDW->SetItemIndex(0);
    form->CmbSLDWChange();
    EXPECT_EQ(Listed(), (QStringList {u"CKT6700051"_s, u"CKT6700052"_s}));

    Current(u"CKT6700051"_s);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"单据号:CKT6700051将被审核,是否继续?"_s, u"确认成功!"_s}));
    EXPECT_EQ(Scalar(u"select SFR000 || ' ' || SHRQ00 || ' ' || length(SHSJ00) from YF_YPCKD0 where CKDH00 = :N"_sql,
                  u"CKT6700051"_s),
        u"1001 "_s + today + u" 8"_s);
    // count(*) counts the ledger rows and count(SHRQ00) only the stamped ones, so "1 1" means one
    // row, and that one stamped.
    EXPECT_EQ(Scalar(u"select count(*) || ' ' || count(SHRQ00) from YF_YPMXZ0 where DJH000 = :N"_sql, u"CKT6700051"_s),
        u"1 1"_s);
    EXPECT_EQ(Scalar(u"select count(SHRQ00) from YF_YPMXZ0 where DJH000 = :N"_sql, u"CKT6700052"_s), u"0"_s);
    EXPECT_EQ(Listed(), QStringList {u"CKT6700052"_s});

    // A second review of the same document (another workstation's stale list) changes nothing.
    EXPECT_EQ(ReviewStockOut(u"CKT6700051"_s, 401, 1003).Result, TStockOutOutcome::NotEntered);
    EXPECT_EQ(Scalar(u"select SFR000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6700051"_s), u"1001"_s);
}

// Stock-in, stock-out and price-change numbers come from sequences of their own: the demo holds all three as
// 0000000001 at 401. Reviewing the stock-out stamps its own ledger rows and no row of the other two.
TEST_F(StockOutReview, ModeTwoStampsOnlyTheStockOutsOwnLedgerRows)
{
    const QString no = u"0000000001"_s;
    // The fixture's SetUp takes older documents out of the lists, so this demo document is set
    // back to entered and unreviewed before it is confirmed.
    testDb->Exec(u"update YF_YPCKD0 set CKZT00 = '0', SFR000 = null where CKDH00 = :N"_sql, {{u"N"_s, no}});
    // The stock-in of the same number, from the supplier: typed by hand from the store it would book nothing.
    testDb->Exec(u"update YF_YPRKD0 set RKBMBH = 9001 where RKDH00 = :N"_sql, {{u"N"_s, no}});
    testDb->Exec(u"call SP_YF_YPRKD0_AUDIT(:N, null, null, 1001, 401, 'N', null, null, null)"_sql, {{u"N"_s, no}});
    TStockOutConfirmSettings settings;
    settings.OperatorNo = 1001;
    settings.DeptNo = 401;
    ASSERT_EQ(ConfirmStockOut(no, settings).Result, TStockOutOutcome::Done);
    // Clears the stamps of all rows with this number, the other documents' included, so a stamp
    // put on a wrong row would show.
    testDb->Exec(u"update YF_YPMXZ0 set SHRQ00 = null, SHSJ00 = null where DJH000 = :N"_sql, {{u"N"_s, no}});
    // The other documents' rows of the number: id, direction, kind and review stamp.
    const auto others = [this, &no] {
        return Scalar(u"select string_agg(MXZID0 || ' ' || JZXZ00 || ' ' || RCLXBH || ' ' || coalesce(SHRQ00, '-')"
                      " || ' ' || coalesce(SHSJ00, '-'), ', ' order by MXZID0) from YF_YPMXZ0"
                      " where DJH000 = :N and YFBMBH = 401 and RCLXBH <> 'CK04'"_sql,
            no);
    };
    const QString before = others();
    // Requires an unstamped stock-in row and an unstamped price-change row to exist; without them
    // the unchanged text at the end would prove nothing.
    ASSERT_TRUE(before.contains(u" R RK01 - -"_s) && before.contains(u" T 07 - -"_s)) << before.toStdString();
    const QString today = Scalar(u"select to_char(sysdate(), 'YYYYMMDD')"_sql);

    Open(2);
    form->dtpStart->setDate(QDate::fromString(today, u"yyyyMMdd"_s).addDays(-1));
    form->TBtnQuery->click();
    Current(no);
    Answer({PromptButton::Yes});
    form->TBtnConfirm->click();
    EXPECT_EQ(Shown(), (QStringList {u"单据号:0000000001将被审核,是否继续?"_s, u"确认成功!"_s}));
    // One stock-out row, one row with a review time, and a single review date, which is today's.
    EXPECT_EQ(Scalar(u"select count(*) || ' ' || count(*) filter (where SHSJ00 is not null) || ' '"
                     " || string_agg(distinct SHRQ00, ',') from YF_YPMXZ0"
                     " where DJH000 = :N and YFBMBH = 401 and RCLXBH = 'CK04'"_sql,
                  no),
        u"1 1 "_s + today);
    EXPECT_EQ(others(), before);
}

TEST_F(StockOutReview, ATransferConfirmedHereIsReceivedThereWithTheSameBatches)
{
    // Leaves as 3 x 12 = 36 dose units of drug 1001 and 1 x 20 = 20 of drug 1101; the same figures
    // must arrive at 402.
    Document(u"CKT6700061"_s, u"11"_s, 402, {{3, u"板"_s, 12, 6}, {1, u"盒"_s, 20, 15, 0, 1101}});
    const int out1001 = Stock(401, 1001), out1101 = Stock(401, 1101);
    const int in1001 = Stock(402, 1001), in1101 = Stock(402, 1101);
    TStockOutConfirmSettings settings;
    settings.OperatorNo = 1001;
    settings.DeptNo = 401;
    ASSERT_EQ(ConfirmStockOut(u"CKT6700061"_s, settings).Result, TStockOutOutcome::Done);
    // Confirming a transfer creates the stock-in for the other side. It is found by the
    // stock-out's number and reads as owner 402, source 401, state 0, so nothing is received yet.
    const QString stockIn = Scalar(
        u"select RKDH00 || ' ' || YFBMBH || ' ' || RKBMBH || ' ' || RKZT00 from YF_YPRKD0 where YPQLDH = :N and RKLXBH = '08'"_sql,
        u"CKT6700061"_s);
    ASSERT_TRUE(stockIn.endsWith(u" 402 401 0"_s)) << stockIn.toStdString();

    // From here on the test acts as the receiving pharmacy, which audits the stock-in under its
    // own department.
    PharmacyDeptNo = 402;
    CurDeptNo = 402;
    const TSpResult received
        = AuditStockInDoc(stockIn.section(u' ', 0, 0), u"20261213"_s, u"10:00:00"_s, u"1011"_s, u"402"_s, u"N"_s);
    ASSERT_EQ(received.Flag, u"1"_s) << received.Message.toStdString();
    // The audit's booking is committed here, before the stock of both pharmacies is read through
    // testDb.
    connection->Execute(u"COMMIT"_sql);

    EXPECT_EQ(out1001 - Stock(401, 1001), 36);
    EXPECT_EQ(out1101 - Stock(401, 1101), 20);
    EXPECT_EQ(Stock(402, 1001) - in1001, 36);
    EXPECT_EQ(Stock(402, 1101) - in1101, 20);
    // The receiving batches carry the numbers of the batches the stock left.
    EXPECT_EQ(Scalar(u"select string_agg(distinct M.SCPH00, ',' order by M.SCPH00) from YF_YPRKMX M join YF_YPRKD0 R"
                     " on R.RKDH00 = M.RKDH00 where R.YPQLDH = :N"_sql,
                  u"CKT6700061"_s),
        Scalar(u"select string_agg(distinct P.SCPH00, ',' order by P.SCPH00) from YF_DJPCMX D join YF_PCKCMX P"
               " on P.KCLSH0 = D.KCLSH0 where D.DJH000 = :N"_sql,
            u"CKT6700061"_s));
}

// Sets the import parameters before a test opens the window, where the import and delete buttons
// are then expected to be visible. The 201 given here is the receiver that the imported document
// must carry.
class StockOutImport : public StockOutReview
{
protected:
    void SetUp() override
    {
        StockOutReview::SetUp();
        SysParam(u"YF_ZJKFDDDYGS"_s, u"8"_s);
        SysParam(u"YF_CKDDRSHBM"_s, u"201"_s);
    }
    static QString Book(const char* name)
    {
        return QString(yftest::SourceDir() + QStringLiteral("/tests/store/data")) + u'/' + QString::fromUtf8(name);
    }
    // Counts documents of every state and pharmacy, so a document created anywhere by a refused
    // import would show.
    int Documents() const { return Scalar(u"select count(*) from YF_YPCKD0"_sql).toInt(); }
};

TEST_F(StockOutImport, AWorkbookBecomesOneEnteredDocumentUnlessItNamesADrugNotStockedHere)
{
    Open(0);
    ASSERT_TRUE(form->TBtnImport->isVisibleTo(form));
    ASSERT_TRUE(form->TBtnDelete->isVisibleTo(form));
    const int before = Documents();
    const QString lines = Scalar(u"select count(*) from YF_YPCKMX"_sql);

    // One unknown drug refuses the whole workbook: neither a document nor a single line may
    // remain.
    form->ImportFile(Book("stock_out_import_unknown.xls"));
    EXPECT_EQ(Shown(), QStringList {u"药品：未登记药品未隶属于本药房！"_s});
    EXPECT_EQ(Documents(), before);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX"_sql), lines);

    prompter.Reset();
    form->ImportFile(Book("stock_out_import.xls"));
    EXPECT_EQ(Shown(), QStringList {u"导入成功!"_s});
    ASSERT_EQ(Documents(), before + 1);
    // SetUp moved earlier entered documents to state 9, so the highest number of type 03 in state
    // 0 is the document just imported.
    const QString no = Scalar(u"select max(CKDH00) from YF_YPCKD0 where CKLXBH = '03' and CKZT00 = '0'"_sql);
    EXPECT_EQ(Scalar(u"select CKBMBH || ' ' || YFBMBH || ' ' || CZY000 from YF_YPCKD0 where CKDH00 = :N"_sql, no),
        u"201 401 1001"_s);
    EXPECT_EQ(Scalar(u"select string_agg(YPNM00 || ' ' || CKSL00 || CKDW00 || ' ' || ZHL000 || ' ' || round(LSDJ00, 2),"
                     " ', ' order by YPNM00) from YF_YPCKMX where CKDH00 = :N"_sql,
                  no),
        u"1001 2盒 24 12.00, 1101 1盒 20 15.00"_s);
}

TEST_F(StockOutImport, OnlyARegularWorkbookIsRead)
{
    QList<TStockOutImportRow> rows;
    QString error;
    QTemporaryDir dir;
    QFile text(dir.filePath(u"notes.xls"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a workbook");
    text.close();
    // A missing path, a directory, a source file and plain text under a workbook's extension must
    // each be refused with a reason.
    for (const QString& path : {Book("missing.xls"), QString(yftest::SourceDir() + QStringLiteral("/tests/store/data")),
             Book("../StockOutFixture.h"), text.fileName()}) {
        EXPECT_FALSE(ReadStockOutWorkbook(path, rows, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Reuses the list and error text of the four failed reads, so rows left over from them would
    // make the count differ from 2.
    ASSERT_TRUE(ReadStockOutWorkbook(Book("stock_out_import.xls"), rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Code, u"X0001"_s);
    EXPECT_EQ(rows[0].Name, u"阿莫西林胶囊"_s);
    EXPECT_EQ(rows[1].Quantity, u"1"_s);
}

TEST_F(StockOutReview, TwoWorkstationsConfirmingOneDocumentBookItOnce)
{
    // One batch holds it all, whatever the cases before took from which.
    SetPharmacyStock(*testDb, 401, 1001, 480);
    Document(u"CKT6700071"_s, u"01"_s, 201, {{2}});
    const int drug = Stock(401, 1001);

    std::unique_ptr<Database> first = testDb->Connect();
    // Runs the booking procedure on the given connection with its own commit switched off. The
    // transaction and its locks last until the caller commits. Returns the procedure's result flag
    // and its message.
    const auto audit = [](Database* db, int who) {
        StoredProc proc(u"SP_YF_YPCKD0_AUDIT"_s, db);
        proc.ParamByName(u"PCKDH00"_s).SetAsString(u"CKT6700071"_s);
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(who);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(401);
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        proc.ExecProc();
        return std::pair {proc.ParamByName(u"PZXCGBZ"_s).AsString(), proc.ParamByName(u"PTSXX00"_s).AsString()};
    };
    ASSERT_EQ(audit(first.get(), 1001).first, u"1"_s);

    // Written by the thread and polled by the test, hence atomic. The result pair needs no such
    // care because it is read only after the join.
    std::atomic<int> pid {0};
    std::pair<QString, QString> second;
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        second = audit(db.get(), 1002);
        db->Execute(u"COMMIT"_sql);
    });
    bool waiting = false;
    // Polls for at most 200 x 25 ms, about 5 seconds, until PostgreSQL reports the second
    // connection as waiting for a lock; a pid of 0 means it has not connected yet.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // EXPECT and not ASSERT: returning here would destroy a thread that has not been joined, which
    // terminates the program.
    EXPECT_TRUE(waiting) << "the second confirmation did not wait for the first";
    // Must come before the join, because the thread waits for the lock that this commit releases
    // and would otherwise never finish.
    first->Execute(u"COMMIT"_sql);
    other.join();

    EXPECT_EQ(second.first, u"0"_s);
    EXPECT_EQ(second.second, u"所操作的出库单已经被确认,不能再次进行操作！"_s);
    EXPECT_EQ(Scalar(u"select QRR000 from YF_YPCKD0 where CKDH00 = :N"_sql, u"CKT6700071"_s), u"1001"_s);
    // Two boxes of 24 leave once, 48 dose units; a double booking would take 96 and write a second
    // ledger row.
    EXPECT_EQ(Stock(401, 1001), drug - 48);
    EXPECT_EQ(Ledger(u"CKT6700071"_s), u"C -48"_s);
}

} // namespace
