// The list of saved requisitions and the receipt of the store's deliveries: what each lists, the reprint,
// the entry window opened loaded, the booking of a delivery and its refusals, the batch correction, the
// remote store's copies, and both windows opened by their actions in the host.
#include "DataGrid.h"
#include "HostRun.h"
#include "RequisitionFixture.h"
#include "StockFixture.h"
#include "UnitYF_SLDXG.h"
#include "UnitYF_SLRKQR.h"
#include "UnitYF_YPSRDSR.h"
#include "UserMaskEdit.h"
#include "uFormHosting.h"
#include "uPrintCanvas.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <atomic>
#include <thread>

namespace {

// Passes each call on to a recorder that the test owns. The print target has to return a
// `unique_ptr`, so whoever prints owns and destroys the canvas it gets. Only this thin wrapper
// goes that way, and the recorded rows stay readable on the test's stack afterwards. The recorder
// is held by reference, so it must outlive the wrapper.
struct ForwardCanvas : TPrintCanvas
{
    explicit ForwardCanvas(TRecordingPrintCanvas& c)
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
    TRecordingPrintCanvas& to;
};

// Reads the field by row number instead of stepping through the query, and trims the values so
// that blank-padded character columns compare equal to plain literals. A query without rows gives
// an empty list, which is how a test sees that nothing is listed.
QStringList Column(Query* q, const QString& field)
{
    QStringList values;
    for (int r = 0; r < q->RecordCount(); ++r)
        values << q->AsStringAt(r, q->FieldIndex(field)).trimmed();
    return values;
}

// Holds the two windows as raw pointers that it owns. A test opens just the ones it needs, after
// it has prepared the rows and settings they are to show.
class RequisitionList : public RequisitionSuite
{
protected:
    // The windows go before the base class tears down what they work on. A window the test never
    // opened is still null, and deleting null does nothing.
    void TearDown() override
    {
        delete list;
        delete receipt;
        // The entry windows Edit opened are windows of their own.
        const QList<TBaseDLLForm*> open = ModuleForms();
        // The loop runs over a list of its own, so a form that leaves the module's list while
        // being deleted cannot disturb the iteration.
        for (TBaseDLLForm* f : open)
            if (qobject_cast<TfrmYF_YPSRDSR*>(f))
                delete f;
        // The target a print test installs captures a canvas local to that test, which is gone by
        // now. Leaving it in place would let a later print call into a dead object.
        SetPrintCanvasTarget({});
        RequisitionSuite::TearDown();
    }
    // The pending events are processed after `show()` so that work queued by showing the window is
    // done before the test looks at its queries.
    void OpenList()
    {
        list = CreateForm<TfrmYF_SLDXG>();
        list->show();
        QCoreApplication::processEvents();
    }
    // Overwrites the pointer without deleting the previous window, so a test that opens the
    // receipt repeatedly has to delete the old one first.
    void OpenReceipt()
    {
        receipt = CreateForm<TfrmYF_SLRKQR>();
        receipt->show();
        QCoreApplication::processEvents();
    }
    // Joins the numbers of the stock-ins made from the requisition. Were it booked twice, the
    // result would read "a,b" and no longer equal the single number noted after the first booking.
    QString StockInOf(const QString& requisition) const
    {
        return testDb->Scalar(
            u"select string_agg(RKDH00, ',') from YF_YPRKD0 where YPQLDH = :N"_sql, {{u"N"_s, requisition}});
    }

    TfrmYF_SLDXG* list = nullptr;
    TfrmYF_SLRKQR* receipt = nullptr;
};

TEST_F(RequisitionList, OnlyTodaysSavedRequisitionsOfThePharmacyAreListedAtFirst)
{
    // Four requisitions, of which only the first fits: the second is dated 2020, the third has
    // state '0' instead of '3', and the fourth is moved to pharmacy 402 below.
    Saved(u"QL66000101"_s, 2);
    Saved(u"QL66000102"_s, 1, u"20200101"_s);
    Saved(u"QL66000103"_s, 1, {}, u"0"_s);
    Saved(u"QL66000104"_s, 1);
    testDb->Exec(u"update YK_YPQLD0 set CKQXBH = 402 where YPQLDH = 'QL66000104'"_sql);
    OpenList();
    EXPECT_EQ(Column(list->QuerySLDH, u"YPQLDH"_s), QStringList {u"QL66000101"_s});
    EXPECT_EQ(Column(list->QuerySLDH, u"BMMC00"_s), QStringList {u"药库"_s});
    EXPECT_EQ(list->QuerySLMX->RecordCount(), 2);

    // The end before the start covers the same period swapped.
    list->DTPStart->setDate(QDate::currentDate());
    // With the start at today and the end at 2020-01-01, the swapped period runs from 2020-01-01
    // to today. QL66000102 is dated exactly 20200101, so this also shows that the first day
    // counts. The other two stay out because of their state and pharmacy.
    list->DTPEnd->setDate(QDate(2020, 1, 1));
    list->BtnRefreshClick();
    EXPECT_EQ(Column(list->QuerySLDH, u"YPQLDH"_s), (QStringList {u"QL66000101"_s, u"QL66000102"_s}));
}

// The unit prices of the list and of the receipt read to four places, as the entry window shows them.
TEST_F(RequisitionList, PricesReadToFourPlacesInTheListAndTheReceipt)
{
    Saved(u"QL66000121"_s, 1);
    // Whole prices are the telling case: without a fixed format 12 could read "12", while the
    // pattern below demands exactly four decimals.
    testDb->Exec(u"update YK_YPQLMX set QLDJ00 = 12, GJDJ00 = 10 where YPQLDH = 'QL66000121'"_sql);
    OpenList();
    OpenReceipt();
    ASSERT_GT(receipt->QuerySLMX->RecordCount(), 0); // the demo's issued requisition
    for (TDBGridEh* grid : {list->DBGridEh1, receipt->DBGridEh1}) {
        SCOPED_TRACE(grid->window()->objectName().toStdString());
        for (const QString& field : {u"QLDJ00"_s, u"GJDJ00"_s}) {
            SCOPED_TRACE(field.toStdString());
            const int column = grid->ColumnIndexOfField(field);
            // Stops here if the grid has no column for the field, before a cell is read with an
            // index that is not valid.
            ASSERT_GE(column, 0);
            EXPECT_TRUE(QRegularExpression(u"^[0-9]+\\.[0-9]{4}$"_s).match(grid->CellText(0, column)).hasMatch())
                << grid->CellText(0, column).toStdString();
        }
    }
    // The pattern above accepts any number with four decimals; this pins the value as well, 12
    // becoming 12.0000.
    EXPECT_EQ(list->DBGridEh1->CellText(0, list->DBGridEh1->ColumnIndexOfField(u"QLDJ00"_s)), u"12.0000"_s);
}

TEST_F(RequisitionList, PrintIsAReprintAndEditOpensTheEntryWindowLoaded)
{
    TRecordingPrintCanvas canvas;
    // The factory makes a new wrapper whenever it is called, and they all write into the one
    // `canvas` above. Both must be in place before the print button is clicked.
    SetPrintCanvasTarget(
        [&canvas]() -> std::unique_ptr<TPrintCanvas> { return std::make_unique<ForwardCanvas>(canvas); });
    Saved(u"QL66000111"_s, 3);
    Saved(u"QL66000112"_s, 1);
    OpenList();
    list->TBtnPrintClick();
    QStringList texts;
    // The rows are flattened to single texts and joined with '|', so the checks do not depend on
    // which row or cell holds the title and the number.
    for (const TCanvasRow& row : canvas.Rows())
        texts << row.texts;
    EXPECT_TRUE(texts.join(u'|').contains(u"药品领用单(补打)"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.join(u'|').contains(u"QL66000111"_s)) << texts.join(u'|').toStdString();

    // Two Edits open two windows, each with the requisition current when it was opened.
    TfrmYF_YPSRDSR* first = list->TBtnEditClick();
    // Moves the list from QL66000111 to QL66000112. The first window must keep the number it was
    // opened with although the list's current row changes under it.
    list->QuerySLDH->Last();
    TfrmYF_YPSRDSR* second = list->TBtnEditClick();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->LoadedNumber(), u"QL66000111"_s);
    EXPECT_EQ(first->QuerySLMX->RecordCount(), 3);
    // A loaded requisition is only shown at first, mode 0; the window's own edit button takes it
    // to mode 2 further down.
    EXPECT_EQ(first->Mode(), 0);
    EXPECT_EQ(second->LoadedNumber(), u"QL66000112"_s);
    EXPECT_EQ(second->StoreNo(), 501);
    // Each edits its own.
    first->TBtnEditClick();
    EXPECT_EQ(first->Mode(), 2);
}

TEST_F(RequisitionList, ReceiptListsIssuedRequisitionsButNotReturnsPickUpsOrReversedOnes)
{
    const QString demo = u"0000006601"_s;
    // Three requisitions kept out by one change apiece, in the order of the test's name: kind '25'
    // for a return, '4' in LYFS00 for a pick-up, and 'F' on the lines for a reversal.
    for (const auto& [no, change] : {std::pair {u"QL66000121"_s, u"update YK_YPQLD0 set CKLXBH = '25'"_sql},
             std::pair {u"QL66000122"_s, u"update YK_YPQLD0 set LYFS00 = '4'"_sql},
             std::pair {u"QL66000123"_s, u"update YK_YPQLMX set CXBZ00 = 'F'"_sql}}) {
        Saved(no, 1, {}, u"1"_s);
        // Gives them today's date in QRRQ00 besides the issued state '1', so that the one change
        // applied next is what keeps them off the list and not a missing date.
        testDb->Exec(
            u"update YK_YPQLD0 set QRRQ00 = to_char(sysdate(), 'YYYYMMDD') where YPQLDH = :N"_sql, {{u"N"_s, no}});
        // The changes are written without a condition; it is appended here, so the demo's
        // requisition stays as it was.
        testDb->Exec(change + u" where YPQLDH = :N"_sql, {{u"N"_s, no}});
    }
    OpenReceipt();
    EXPECT_EQ(Column(receipt->QuerySLDH, u"YPQLDH"_s), QStringList {demo});
    EXPECT_EQ(Column(receipt->QuerySLDH, u"ZWXM00"_s), QStringList {u"张药师"_s});
    // The issued lines with the store's batches, amounts by the issued quantity.
    EXPECT_EQ(Column(receipt->QuerySLMX, u"QLZSL0"_s), (QStringList {u"10盒"_s, u"5盒"_s}));
    EXPECT_EQ(Column(receipt->QuerySLMX, u"SFZSL0"_s), (QStringList {u"10盒"_s, u"5盒"_s}));
    EXPECT_EQ(Column(receipt->QuerySLMX, u"PH0000"_s), (QStringList {u"T2401"_s, u"B2401"_s}));
    // Quantity times the store's retail price: 10 × 85 = 850 and 5 × 15 = 75.
    EXPECT_EQ(Column(receipt->QuerySLMX, u"C_QLJE"_s), (QStringList {u"850"_s, u"75"_s}));
}

TEST_F(RequisitionList, AmountsFollowTheRequestedQuantityWhenTheSettingSaysSo)
{
    // Makes the requested quantity differ from the issued one, 12 against 10, since with equal
    // quantities both settings would give the same amount.
    testDb->Exec(u"update YK_YPQLMX set QLSL00 = 12 where YPQLPC = 6601"_sql);
    const struct
    {
        // With "Y" the first line counts the issued boxes, 10 × 85 = 850; with "N" the requested
        // ones, 12 × 85 = 1020. The second line has 5 either way and stays at 75.
        QString setting;
        QStringList amounts;
    } cases[] = {{u"Y"_s, {u"850"_s, u"75"_s}}, {u"N"_s, {u"1020"_s, u"75"_s}}};
    for (const auto& c : cases) {
        // Set before the window is opened, and a new window is opened per setting, so the test
        // does not rely on an open window noticing the change.
        SysParam(u"YF_HJLSFXSSFJE"_s, c.setting);
        OpenReceipt();
        EXPECT_EQ(Column(receipt->QuerySLMX, u"C_QLJE"_s), c.amounts) << c.setting.toStdString();
        delete receipt;
        // Set back to null so that `TearDown` does not delete the window a second time.
        receipt = nullptr;
    }
}

TEST_F(RequisitionList, ConfirmWritesTheStockInOfTheIssuedBatchesAfterTheSuspendedDrugNotice)
{
    // Suspends 1101, the drug of the second line, in the pharmacy. It leads to a notice only: the
    // line is still booked, as the stock-in below shows.
    testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = '1' where YFBMBH = 401 and YPNM00 = 1101"_sql);
    const int stock = DrugStock(1002).toInt();
    OpenReceipt();
    // Queued before the click, as the prompts come up while it runs. Yes answers the question
    // about booking and No the one about printing; the two messages between them are given no
    // button.
    Answer({PromptButton::Yes, PromptButton::No});
    receipt->TBtnConfirmClick();
    EXPECT_EQ(Shown(),
        (QStringList {u"确定要对申领单：0000006601 进行入库？"_s, u"[板蓝根]药品在本药房已被停用，请及时启用"_s,
            u"确认成功!"_s, u"是否打印?"_s}));
    const QString stockIn = StockInOf(u"0000006601"_s);
    ASSERT_FALSE(stockIn.isEmpty());
    EXPECT_EQ(testDb->Scalar(u"select RKLXBH || ' ' || RKZT00 || ' ' || RKBMBH || ' ' || YFBMBH from YF_YPRKD0"
                             " where RKDH00 = :N"_sql,
                  {{u"N"_s, stockIn}}),
        u"01 0 501 401"_s);
    // One string per booked line: drug, quantity with unit, pack factor, retail price, batch
    // number, expiry and, last, the store's batch it came from. For 1002 that is 10 boxes of batch
    // 2, with the number and expiry set up for that batch.
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(YPNM00 || ' ' || round(RKSL00, 4) || trim(RKDW00) || ' ' || ZHL000 || ' '"
                       " || LSDJ00 || ' ' || SCPH00 || ' ' || YPSXRQ || ' ' || YKRKPC, ',' order by YPRKPC)"
                       " from YF_YPRKMX where RKDH00 = :N"_sql,
            {{u"N"_s, stockIn}}),
        u"1002 10.0000盒 10 85.00 T2401 20270228 2,1101 5.0000盒 20 15.00 B2401 20270228 4"_s);
    EXPECT_EQ(State(u"0000006601"_s), u"2"_s);
    // Entered only: the stock rises when the stock-in is confirmed.
    EXPECT_EQ(DrugStock(1002).toInt(), stock);
    // The requisition is now in state '2', so it leaves the list without the test refreshing it.
    EXPECT_TRUE(Column(receipt->QuerySLDH, u"YPQLDH"_s).isEmpty());

    // Booked once: a second booking is refused and rolled back.
    const TReceiptOutcome again = ConfirmRequisitionReceipt(u"0000006601"_s, 401, 1001, {});
    EXPECT_FALSE(again.Ok());
    EXPECT_TRUE(again.Error.contains(u"申领单0000006601不是已出库状态,不能入库!"_s)) << again.Error.toStdString();
    // Still the one number from the first booking, so the refused attempt left no second stock-in
    // behind.
    EXPECT_EQ(StockInOf(u"0000006601"_s), stockIn);
}

TEST_F(RequisitionList, ABatchNewToThePharmacyIsMarked)
{
    // The pharmacy has never had the store's batch 2 (its own batch of it is set apart for the test).
    testDb->Exec(u"update YF_PCKCMX set YKRKPC = -1 where YFBMBH = 401 and YKRKPC = 2"_sql);
    const TReceiptOutcome outcome = ConfirmRequisitionReceipt(u"0000006601"_s, 401, 1001, {});
    // Undone right after the booking and before the first assertion: a failing `ASSERT` ends the
    // test at once, and the tests share this database.
    testDb->Exec(u"update YF_PCKCMX set YKRKPC = 2 where YFBMBH = 401 and YKRKPC = -1"_sql);
    ASSERT_TRUE(outcome.Ok()) << outcome.Error.toStdString();
    // The `coalesce` is needed because joining text with null gives null, which `string_agg`
    // skips; the unmarked line of 1101 would then vanish from the result instead of showing as
    // "-".
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || coalesce(BZ0000, '-'), ',' order by YPNM00)"
                             " from YF_YPRKMX where RKDH00 = :N"_sql,
                  {{u"N"_s, outcome.StockIn}}),
        u"1002:新批次,1101:-"_s);
    // Puts the requisition back to issued and removes its stock-in. In state '2' the next attempt
    // would be refused for its state, and the refusal for having no issued drugs would not be
    // reached.
    testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '1' where YPQLDH = '0000006601'"_sql);
    testDb->Exec(u"delete from YF_YPRKMX where RKDH00 = :N"_sql, {{u"N"_s, outcome.StockIn}});
    testDb->Exec(u"delete from YF_YPRKD0 where RKDH00 = :N"_sql, {{u"N"_s, outcome.StockIn}});
    // A requisition nobody issued anything of books nothing.
    testDb->Exec(u"update YK_YPQLMX set CXBZ00 = 'F' where YPQLDH = '0000006601'"_sql);
    const TReceiptOutcome nothing = ConfirmRequisitionReceipt(u"0000006601"_s, 401, 1001, {});
    EXPECT_TRUE(nothing.Error.contains(u"申领单0000006601没有实发药品,不能入库!"_s)) << nothing.Error.toStdString();
    // The refusal leaves the state at '1', so the requisition has not been marked as received.
    EXPECT_EQ(State(u"0000006601"_s), u"1"_s);
}

TEST_F(RequisitionList, TwoWorkstationsConfirmingOneRequisitionBookItOnce)
{
    // Two connections stand for the two workstations. This one runs the booking without
    // committing, so its locks are held until the COMMIT further down.
    std::unique_ptr<Database> first = testDb->Connect();
    StoredProc booking(u"SP_YF_YPSLRKQR"_s, first.get());
    booking.ParamByName(u"p_YPQLDH"_s).SetAsString(u"0000006601"_s);
    booking.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
    booking.ParamByName(u"P_QRRBH0"_s).SetAsInteger(1001);
    booking.ExecProc();
    // A fatal assertion is possible only up to here. Once the thread runs, returning before
    // `join()` would destroy a joinable thread and terminate the program, which is why the later
    // checks are `EXPECT`.
    ASSERT_FALSE(booking.ParamByName(u"p_YPRKDH"_s).AsString().isEmpty());

    // Written by the thread and polled by the test, hence atomic. Zero means the second connection
    // is not up yet.
    std::atomic<int> pid {0};
    QString secondError;
    std::thread second([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        try {
            StoredProc other(u"SP_YF_YPSLRKQR"_s, db.get());
            other.ParamByName(u"p_YPQLDH"_s).SetAsString(u"0000006601"_s);
            other.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
            other.ParamByName(u"P_QRRBH0"_s).SetAsInteger(1002);
            other.ExecProc();
            db->Execute(u"COMMIT"_sql);
        } catch (const DbError& e) {
            // Caught inside the thread, since an exception leaving it would terminate the program.
            // The text is read only after `join()`, so it needs no lock.
            secondError = e.ErrorText();
            db->Execute(u"ROLLBACK"_sql);
        }
    });
    bool waiting = false;
    // Waits at most 200 × 25 ms, about 5 seconds, and ends as soon as the second booking is seen
    // waiting.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        // Asks the server whether the second backend is waiting for a lock. This shows that the
        // two bookings really overlap; without it the second might simply have started after the
        // first had finished.
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    EXPECT_TRUE(waiting) << "the second booking did not wait for the first";
    // Releases the lock. The second booking then goes on, finds the requisition no longer issued
    // and is refused.
    first->Execute(u"COMMIT"_sql);
    second.join();
    EXPECT_TRUE(secondError.contains(u"不是已出库状态"_s)) << secondError.toStdString();
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = '0000006601'"_sql), u"1"_s);
    // The booking that remains is that of 1001, who came first, and not that of 1002.
    EXPECT_EQ(testDb->Scalar(u"select CZY000 from YF_YPRKD0 where YPQLDH = '0000006601'"_sql), u"1001"_s);
}

TEST_F(RequisitionList, BatchCorrectionsAreCheckedBeforeAnythingIsWritten)
{
    // The batch, drug and number are fixed because only the two dates matter to these cases.
    const auto line = [](const QString& sterilised, const QString& expiry) {
        return TBatchCorrection {u"1"_s, u"1001"_s, u"A2401"_s, sterilised, expiry, {}, {}};
    };
    // A missing expiry beside a sterilisation date is refused like an earlier one, and both
    // complaints point to SCRQ00. Only an unreadable expiry points to YPSXRQ. Two empty dates are
    // accepted.
    const struct
    {
        QString sterilised, expiry, message, field;
    } cases[] = {
        {u"20250301"_s, u""_s, u"失效日期不能小于灭菌日期!"_s, u"SCRQ00"_s},
        {u"20250301"_s, u"20240101"_s, u"失效日期不能小于灭菌日期!"_s, u"SCRQ00"_s},
        {u"2025-13-45"_s, u"20270101"_s, u"输入的灭菌日期非有效日期格式！"_s, u"SCRQ00"_s},
        {u"20250301"_s, u"明年"_s, u"输入的失效日期非有效日期格式！"_s, u"YPSXRQ"_s},
        {u"20250301"_s, u"20270101"_s, u""_s, u""_s},
        {u""_s, u""_s, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.sterilised + u"/"_s + c.expiry).toStdString());
        // A correct line goes in front, so a refusal has to name row 1, counted from 0, and not
        // just the first row it looks at. Without a refusal the row is -1.
        const TBatchRefusal r
            = CheckBatchCorrections({line(u"20250101"_s, u"20260101"_s), line(c.sterilised, c.expiry)});
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.Field, c.field);
        EXPECT_EQ(r.Row, c.message.isEmpty() ? -1 : 1);
    }
}

TEST_F(RequisitionList, AMaterialsDepartmentCorrectsADeliveredBatch)
{
    // Set before the window opens: for this kind of department the edit button is visible, while
    // the drug department's test below finds it hidden.
    CurDeptKind = u"k"_s;
    OpenReceipt();
    ASSERT_TRUE(receipt->TBtnEdit->isVisibleTo(receipt));
    receipt->TBtnEditClick();
    ASSERT_EQ(receipt->Mode(), 2);
    Query* q = receipt->QuerySLMX;
    // The query may already be editing once the button has been pressed. Posting first gives a
    // settled state from which to move to the first line, batch 2, and edit it.
    if (q->GetState() != Query::State::Browse)
        q->Post();
    q->First();
    q->Edit();
    q->FieldByName(u"PH0000"_s).SetAsString(u"T2401X"_s);
    q->FieldByName(u"YPSXRQ"_s).SetAsString(u"20280101"_s);
    q->FieldByName(u"SCCJBH"_s).SetAsString(u"SC003"_s);
    q->FieldByName(u"SCCJZW"_s).SetAsString(u"中药饮片厂"_s);
    q->Post();

    // No to the question: nothing written, still editing.
    Answer({PromptButton::No});
    receipt->TBtnSaveClick();
    EXPECT_EQ(receipt->Mode(), 2);
    // Batch 2 still has the number that `SetUp` gave it, so the edit so far lives in the window's
    // query only.
    EXPECT_EQ(testDb->Scalar(u"select SCPH00 from YK_YPRKMX where YPRKPC = 2"_sql), u"T2401"_s);

    Answer({PromptButton::Yes});
    receipt->TBtnSaveClick();
    EXPECT_EQ(receipt->Mode(), 0);
    EXPECT_EQ(testDb->Scalar(u"select SCPH00 || ' ' || YPSXRQ || ' ' || SCCJBH || ' ' || SCCJZW from YK_YPRKMX"
                             " where YPRKPC = 2"_sql),
        u"T2401X 20280101 SC003 中药饮片厂"_s);
    // The correction has to reach the batch's ledger rows as well. `distinct` folds them into one
    // pair only if they agree; a row left with the old data would add a second pair.
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(distinct SCPH00 || ' ' || YPSXRQ, ',') from YK_YPMXZ0 where YPRKPC = 2"_sql),
        u"T2401X 20280101"_s);
    // The other line was not changed; a drug (not a material) keeps its maker.
    EXPECT_EQ(testDb->Scalar(u"select SCPH00 from YK_YPRKMX where YPRKPC = 4"_sql), u"B2401"_s);
    EXPECT_EQ(testDb->Scalar(u"select SCCJBH from BM_YD0000 where YPNM00 = 1002"_sql), u"SC002"_s);
}

TEST_F(RequisitionList, AMaterialsMakerFollowsItsCorrectedBatch)
{
    // Saves directly, without the window. `SetUp` put both drug 1901 and batch 7 on maker SC004,
    // so SC001 can only come from this call. Here the catalogue follows the batch, unlike for drug
    // 1002 in the test above.
    SaveBatchCorrections(
        {TBatchCorrection {u"7"_s, u"1901"_s, u"S2401"_s, u"20250301"_s, u"20300228"_s, u"SC001"_s, u"华北制药"_s}});
    EXPECT_EQ(testDb->Scalar(u"select SCCJBH from BM_YD0000 where YPNM00 = 1901"_sql), u"SC001"_s);
    EXPECT_EQ(testDb->Scalar(u"select SCCJZW from YK_YPRKMX where YPRKPC = 7"_sql), u"华北制药"_s);
}

// The store's batch 66201 of 1002 expires after batch 2 until its correction says it expires first: the store
// then allocates and takes it first, and books it with the corrected data.
TEST_F(RequisitionList, ACorrectedExpiryIsTheOneTheStoreTakesTheEarliestBatchBy)
{
    // The batch needs its receipt line and a stock row, which starts at 0.
    testDb->Exec(u"insert into YK_YPRKMX (YPRKPC, RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, LSDJ00,"
                 " PFDJ00, GJDJ00, SCPH00, SCRQ00, YPSXRQ, SCCJBH, SCCJZW, CXBZ00) values (66201, '0000000001', 1002,"
                 " '注射用头孢呋辛钠', '0.75g', '盒', 10, 10, 85, 78, 70, 'T2501', '20250101', '20290101', 'SC002',"
                 " '东北制药', 'Z');"
                 "insert into YK_PCKCMX (KCLSH0, YKBMBH, YPNM00, YPRKPC, SCPH00, YPSXRQ, LSDJ00, GJDJ00, PFDJ00,"
                 " KCSL00) values (66201, 501, 1002, 66201, 'T2501', '20290101', 85, 70, 78, 0)"_sql);
    // Raises the new batch's stock from 0 to 100, from which the take of 10 further down leaves
    // 90.
    MoveStoreStock(*testDb, 501, 1002, 100, 66201);

    // Moves the expiry from 20290101 to 20260630, ahead of batch 2 with 20270228, which reverses
    // the order of the two batches.
    SaveBatchCorrections({TBatchCorrection {
        u"66201"_s, u"1002"_s, u"T2501A"_s, u"20250101"_s, u"20260630"_s, u"SC002"_s, u"东北制药"_s}});
    EXPECT_EQ(testDb->Scalar(u"select SCPH00 || ' ' || YPSXRQ from YK_PCKCMX where KCLSH0 = 66201"_sql),
        u"T2501A 20260630"_s);

    // The allocation of one box of the requisition line: the corrected batch first.
    testDb->Exec(u"call SP_YF_YPCKLSSJDSC(66201, 501, 1002, 1, 6601, '0000006601', '05', 0)"_sql);
    // Batch 2 is listed with 0 and the corrected batch with the one box. The rows are sorted by
    // batch number here, so it is the quantities that show which batch was chosen.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(RKPC00 || ':' || PCLYSL, ' ' order by RKPC00) from YK_YPQLMX_TEMP"
                             " where SYSPID = 66201"_sql),
        u"2:0 66201:1"_s);
    testDb->Exec(u"delete from YK_YPQLMX_TEMP where SYSPID = 66201"_sql);

    // A take without a named batch empties the corrected batch first.
    const QString batch2 = testDb->Scalar(u"select KCSL00 from YK_PCKCMX where KCLSH0 = 2"_sql);
    testDb->Exec(u"call SP_YK_KCBD00(501, 1002, -10, null, 'YKQL', 'T66201', -66201, 1021, 'test')"_sql);
    EXPECT_EQ(testDb->Scalar(u"select KCSL00 from YK_PCKCMX where KCLSH0 = 66201"_sql), u"90"_s);
    EXPECT_EQ(testDb->Scalar(u"select KCSL00 from YK_PCKCMX where KCLSH0 = 2"_sql), batch2);
    // The ledger row written by the take carries the corrected number and expiry, not those the
    // batch came in with.
    EXPECT_EQ(testDb->Scalar(u"select SCPH00 || ' ' || YPSXRQ from YK_YPMXZ0 where DJH000 = 'T66201'"_sql),
        u"T2501A 20260630"_s);
}

TEST_F(RequisitionList, InADrugDepartmentBatchDataCannotBeEdited)
{
    // Opened without changing the department kind. The same field SCRQ00 is headed as production
    // date here, while the refusals above call it the sterilisation date.
    OpenReceipt();
    EXPECT_FALSE(receipt->TBtnEdit->isVisibleTo(receipt));
    const int col = receipt->DBGridEh1->ColumnIndexOfField(u"SCRQ00"_s);
    EXPECT_EQ(receipt->DBGridEh1->Column(col)->Caption(), u"生产日期"_s);
    EXPECT_TRUE(receipt->DBGridEh1->Column(col)->ReadOnly);
}

TEST_F(RequisitionList, TheRemoteStoreGetsSentRequisitionsAndGivesTakenBackOnesBack)
{
    RemoteStore();
    Saved(u"QL66000131"_s, 2);
    SendRequisitions({u"QL66000131"_s}, RemoteStoreLink(u"8"_s));
    // Sending takes the requisition from '3' to '0' here, and the store's copy arrives with the
    // same state and both lines.
    EXPECT_EQ(State(u"QL66000131"_s), u"0"_s);
    EXPECT_EQ(RemoteState(u"QL66000131"_s), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from yklink.YK_YPQLMX where YPQLDH = 'QL66000131'"_sql), u"2"_s);

    // Taken back at the store: saved again here, and listed after Refresh.
    testDb->Exec(u"update yklink.YK_YPQLD0 set QLZT00 = '3' where YPQLDH = 'QL66000131'"_sql);
    // Opening the window is enough to fetch the store's change: the test never presses refresh,
    // yet the local state goes from '0' back to '3'.
    OpenList();
    EXPECT_EQ(State(u"QL66000131"_s), u"3"_s);
    EXPECT_EQ(Column(list->QuerySLDH, u"YPQLDH"_s), QStringList {u"QL66000131"_s});
}

TEST_F(RequisitionList, AConfirmedDeliveryIsReceivedAtTheRemoteStoreToo)
{
    RemoteStore();
    // The store must have its own copy for the receipt to change. It is taken over in state '1',
    // so the '2' found afterwards comes from the booking.
    testDb->Exec(u"insert into yklink.YK_YPQLD0 select * from YK_YPQLD0 where YPQLDH = '0000006601'"_sql);
    const TReceiptOutcome outcome = ConfirmRequisitionReceipt(u"0000006601"_s, 401, 1001, RemoteStoreLink(u"8"_s));
    ASSERT_TRUE(outcome.Ok()) << outcome.Error.toStdString();
    EXPECT_EQ(RemoteState(u"0000006601"_s), u"2"_s);
    EXPECT_EQ(State(u"0000006601"_s), u"2"_s);
}

TEST_F(RequisitionList, ALinkNameThatIsNoIdentifierRunsNothing)
{
    RemoteStore();
    Saved(u"QL66000141"_s, 1, {}, u"0"_s);
    testDb->Exec(u"update yklink.YK_YPQLD0 set QLZT00 = '3'"_sql);
    QStringList sent;
    // Records what the default database is asked to run while the names are tried. An empty list
    // shows that they are refused before a statement is sent, not by the server's answer.
    DefaultDatabase()->SetStatementObserver([&sent](const QString& sql) { sent << sql; });
    // The second name begins with the real schema's name, so checking only the start would let it
    // through; the third fails on nothing but a blank.
    for (const QString& link : {u"x;drop"_s, u"yklink.YK_YPQLD0 where 1=1) or (1=1"_s, u"a b"_s}) {
        SCOPED_TRACE(link.toStdString());
        SysParam(u"YF_DBLINK"_s, link);
        EXPECT_THROW(RemoteStoreLink(u"8"_s), DbError);
        EXPECT_THROW(TakeBackSync(link, 401), DbError);
    }
    // Removed as soon as it has served, because it holds a reference to the local `sent` and the
    // calls below would still be recorded.
    DefaultDatabase()->SetStatementObserver({});
    EXPECT_TRUE(sent.isEmpty()) << sent.join(u'\n').toStdString();
    // The store procedures refuse it in the database as well.
    EXPECT_THROW(SendRequisitions({u"QL66000141"_s}, u"x;drop"_s), DbError);
    EXPECT_EQ(State(u"QL66000141"_s), u"0"_s);
}

TEST_F(RequisitionList, TheRemoteStoresDeliveriesOfThePeriodComeOverAndWithoutALinkNothingDoes)
{
    Saved(u"QL66000151"_s, 1, u"20261101"_s, u"0"_s);
    Saved(u"QL66000152"_s, 1, u"20261001"_s, u"0"_s);
    // Written out instead of using `EXPECT_THROW` because the message matters too. `SetUp` leaves
    // the link setting at "N", so no store is connected at this point.
    try {
        SyncRemoteDeliveries(401, u"20261101"_s, u"20261130"_s);
        ADD_FAILURE() << "synchronised without a link";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.ErrorText().contains(u"没有设置药库连接"_s)) << e.ErrorText().toStdString();
    }

    RemoteStore();
    testDb->Exec(
        u"insert into yklink.YK_YPQLD0 select * from YK_YPQLD0 where YPQLDH in ('QL66000151', 'QL66000152')"_sql);
    // Both of the store's copies are marked as issued with the same delivery number, so the date
    // alone decides which one comes over.
    testDb->Exec(u"update yklink.YK_YPQLD0 set QLZT00 = '1', CKDH00 = 'CK6601'"_sql);
    SyncRemoteDeliveries(401, u"20261101"_s, u"20261130"_s);
    // QL66000151 is dated 20261101, the first day of the period, so that day is included. Its
    // state goes from '0' to '1' and the delivery number comes along.
    EXPECT_EQ(State(u"QL66000151"_s), u"1"_s);
    EXPECT_EQ(testDb->Scalar(u"select CKDH00 from YK_YPQLD0 where YPQLDH = 'QL66000151'"_sql), u"CK6601"_s);
    EXPECT_EQ(State(u"QL66000152"_s), u"0"_s); // outside the period
}

TEST(RequisitionHost, EachActionOpensItsWindowInThePharmacistsHost)
{
    // Uses a database of its own and none of the suite's setup, so the windows have to open on the
    // data that a new `TestDatabase` provides.
    TestDatabase db;
    const struct
    {
        QString action, form;
    } cases[] = {{u"ACT_YF_SLDXG"_s, u"TfrmYF_SLDXG"_s}, {u"ACT_YF_SLRKQR"_s, u"TfrmYF_SLRKQR"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // A new run per action, so the second result cannot contain a window opened by the first.
        HostRun run;
        const HostResult result = run.Action(db, c.action);
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.Opened(c.form)) << result.commands.join(u'\n').toStdString();
        // A window that opens but puts up a message on the way fails here, even with exit code 0.
        EXPECT_TRUE(result.prompts.isEmpty()) << result.prompts.join(u'\n').toStdString();
    }
}

} // namespace
