// Stock-out correction: the selected lines of a confirmed document reversed by one procedure call, the
// stock back in the batches it left, prescription stock-outs refused, two workstations reversing one
// line at once, and a transfer's receiving stock-in that follows its reversal.
#include "DataGrid.h"
#include "Refusal.h"
#include "StockOutFixture.h"
#include "UnitYF_CKCX.h"
#include "UserMaskEdit.h"
#include "uStockInBooking.h"
#include "uStockOutBooking.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Exercises the reversal of confirmed stock-out lines, partly through the correction window and
// partly by calling the booking functions and procedures directly. A test confirms a document of
// pharmacy 401, takes its line ids in order, reverses some of them and then reads the line flags,
// the stock and the messages back from the database. Stock is compared with figures read earlier
// in the same test, so the order of reading, confirming and reversing matters. The race tests keep
// one step uncommitted on a connection of its own while a thread tries the other, and commit once
// the thread is seen waiting.
class StockOutCorrection : public StockOutSuite
{
protected:
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so tests that never open the window need no
        // special case. The window goes before the suite tears down what it was opened on.
        delete form;
        StockOutSuite::TearDown();
    }
    // A confirmed document booked through the confirmation.
    void Confirmed(const QString& no, const QString& type, const QList<LineRow>& lines)
    {
        Document(no, type, 201, lines);
        TStockOutConfirmSettings settings;
        settings.OperatorNo = 1001;
        settings.DeptNo = 401;
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an unconfirmed document.
        ASSERT_EQ(ConfirmStockOut(no, settings).Result, TStockOutOutcome::Done);
    }
    void Load(const QString& no)
    {
        form = CreateForm<TfrmYF_CKCX>();
        form->show();
        QCoreApplication::processEvents();
        form->UMEdtSLDH->setText(no);
        // Called directly because setting the text is not the same as typing the number and
        // pressing Enter.
        form->LoadDocument();
    }
    void Select(std::initializer_list<int> rows)
    {
        auto* selection = form->DBGridEh1->selectionModel();
        bool first = true;
        for (int row : rows) {
            // The first row replaces whatever was selected and the later ones are added to it, so
            // {0, 2} ends with exactly these two rows selected and row 1 left out.
            selection->setCurrentIndex(form->DBGridEh1->model()->index(row, 0),
                (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                    | QItemSelectionModel::Rows);
            first = false;
        }
    }
    QStringList Listed() const
    {
        // Read from the window's dataset and not from the database, so it tells which lines the
        // window still offers for reversal.
        QStringList ids;
        for (int r = 0; r < form->QuerySLMX->RecordCount(); ++r)
            ids << form->QuerySLMX->AsStringAt(r, form->QuerySLMX->FieldIndex(u"YPCKPC"_s));
        return ids;
    }
    int Batch(int batch) const
    {
        return testDb->Scalar(u"select YKKCSL from YF_PCKCMX where KCLSH0 = :B"_sql, {{u"B"_s, batch}}).toInt();
    }

    // A transfer of 401 to 402 confirmed; the number of the stock-in it left entered at 402.
    QString Transferred(const QString& no, const QList<LineRow>& lines)
    {
        Document(no, u"11"_s, 402, lines);
        TStockOutConfirmSettings settings;
        settings.OperatorNo = 1001;
        settings.DeptNo = 401;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a QString.
        EXPECT_EQ(ConfirmStockOut(no, settings).Result, TStockOutOutcome::Done);
        return Scalar(u"select RKDH00 from YF_YPRKD0 where YPQLDH = :N and RKLXBH = '08'"_sql, no);
    }
    // What both pharmacies hold of the drug.
    int Both(int drug) const { return Stock(401, drug) + Stock(402, drug); }
    // Drug and quantity of each line of the stock-in.
    QString StockInLines(const QString& no) const
    {
        // Without any line string_agg gives null, which reads as an empty string; tests use that
        // to see that the lines are gone.
        return Scalar(
            u"select string_agg(YPNM00 || ' ' || RKSL00, ', ' order by YPNM00) from YF_YPRKMX where RKDH00 = :N"_sql,
            no);
    }
    TStockInOutcome ConfirmAt402(const QString& stockIn) const
    {
        TStockInConfirmRun run({402, 1011, 402, false});
        return run.Run({stockIn}).value(0);
    }

    TfrmYF_CKCX* form = nullptr;
};

// One workstation's step on its own connection: "" when it went through, else the message its flag answered
// with, or what it raised with its code (CodedRefusal).
using Step = std::function<QString(Database*)>;

// Runs the reversal and leaves its transaction open: the locks it took stay until the caller
// commits or rolls back on the same connection.
QString ReverseOn(Database* db, const QString& no, const QString& lines)
{
    try {
        StoredProc proc(u"SP_YF_CKPCCX"_s, db);
        proc.ParamByName(u"P_BCCKDH"_s).SetAsString(no);
        // The ids go in as one text in which each id is followed by "*"; the caller adds it.
        proc.ParamByName(u"PS_YPCKPC"_s).SetAsString(lines);
        proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(1001);
        proc.ParamByName(u"P_OUT_CKDH"_s).SetAsString({});
        proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
        proc.ExecProc();
        return {};
    } catch (const DbError& e) {
        return CodedRefusal(e);
    }
}

// Refusals come by two ways: the procedure sets its flag to something other than 1 and explains
// itself in PTSXX00, or it raises an error. Both become a non-empty text here, so an empty answer
// means success.
QString ConfirmStockInOn(Database* db, const QString& no)
{
    try {
        StoredProc proc(u"SP_YF_YPRKD0_AUDIT"_s, db);
        proc.ParamByName(u"PRKDH00"_s).SetAsString(no);
        proc.ParamByName(u"PQRRQ00"_s).SetAsString({});
        proc.ParamByName(u"PQRSJ00"_s).SetAsString({});
        proc.ParamByName(u"PCZY000"_s).SetAsInteger(1011);
        proc.ParamByName(u"PCZYKS0"_s).SetAsInteger(402);
        // With N the commit is left to the caller; the race test needs this to hold the
        // confirmation open while the other workstation waits.
        proc.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        // Goes in as 0 and is read again after the call, when 1 stands for success.
        proc.ParamByName(u"PZXCGBZ"_s).SetAsInteger(0);
        proc.ParamByName(u"PTSXX00"_s).SetAsString({});
        proc.ParamByName(u"PXXXX00"_s).SetAsString({});
        proc.ExecProc();
        return proc.ParamByName(u"PZXCGBZ"_s).AsString() == u"1"_s ? QString()
                                                                   : proc.ParamByName(u"PTSXX00"_s).AsString();
    } catch (const DbError& e) {
        return CodedRefusal(e);
    }
}

// The lines show under the titles of the window, the line id as "出库批次"; where purchase prices are not shown
// the purchase columns and the price difference are hidden, the retail ones stay.
TEST_F(StockOutCorrection, TheLinesShowUnderTheirTitlesAndHidePurchasePricesWhenAsked)
{
    Confirmed(u"6700000102"_s, u"01"_s, {{1}});
    for (const QString& setting : {u"Y"_s, u"N"_s}) {
        SCOPED_TRACE(setting.toStdString());
        Setting_YF_SFXSGJJ = setting;
        // A new window is opened for each value of the setting, after the setting was changed.
        delete form;
        Load(u"6700000102"_s);
        QStringList shown;
        for (const TGridColumn* c : form->DBGridEh1->Columns())
            if (c->Visible())
                shown << c->Caption().trimmed();
        // The order counts as well: retail columns, then the purchase ones with the price
        // difference if shown, and the line id last.
        QStringList expected {u"药品名称"_s, u"规格"_s, u"单位"_s, u"数量"_s, u"零售价|单价"_s, u"零售价|金额"_s};
        if (setting == u"Y"_s)
            expected << u"购进价|单价"_s << u"购进价|金额"_s << u"进销差价"_s;
        expected << u"出库批次"_s;
        EXPECT_EQ(shown, expected) << shown.join(u", "_s).toStdString();
        // Hidden from this pharmacist for good: no column chooser shows them again.
        for (TGridColumn* c : form->DBGridEh1->Columns()) {
            if (!c->Caption().contains(u"购进价"_s) && !c->Caption().contains(u"进销差价"_s))
                continue;
            // Asks for the column to be shown, as a column chooser would. With N the request must
            // have no effect, so Visible still answers false.
            c->SetVisible(true);
            EXPECT_EQ(c->Visible(), setting == u"Y"_s) << c->Caption().toStdString();
        }
    }
    // The setting is a global and outlives the test; the tests that follow find N.
    Setting_YF_SFXSGJJ = u"N"_s;
}

TEST_F(StockOutCorrection, TheSelectedLinesAreReversedAndTheirStockComesBack)
{
    // Read before the confirmation, so the checks below measure stock-out and reversal together.
    const int drug = Stock(401, 1001), other = Stock(401, 1101);
    const int batch1 = Batch(1), batch11 = Batch(11);
    // In the smallest unit the lines take 1 x 24 and 2 x 12 of drug 1001, and 1 x 20 of drug 1101.
    Confirmed(u"6700000101"_s, u"01"_s, {{1}, {2, u"板"_s, 12, 6}, {1, u"盒"_s, 20, 15, 0, 1101}});
    const QStringList ids = LineIds(u"6700000101"_s);
    Load(u"6700000101"_s);
    EXPECT_EQ(form->stLYBM->text(), u"内科"_s);
    EXPECT_EQ(form->stCKLX->text(), u"科室领药"_s);
    ASSERT_EQ(Listed(), ids);

    // The middle line is left out, which shows that the reversal follows the selection and not the
    // whole document.
    Select({0, 2});
    form->TBtnReverse->click();

    EXPECT_EQ(Shown(), QStringList {u"冲销成功."_s});
    EXPECT_EQ(Listed(), QStringList {ids[1]});
    // The reversal is a stock-out document of its own, found by its remark: the word 冲销 followed
    // by the number of the document it reverses.
    const QString reversal = Scalar(u"select CKDH00 from YF_YPCKD0 where BZ0000 = '冲销6700000101'"_sql);
    ASSERT_FALSE(reversal.isEmpty());
    // One call for both: one reversal document with a negative line for each.
    EXPECT_EQ(Scalar(u"select string_agg(CXCKPC || ' ' || CKSL00 || ' ' || CXBZ00, ', ' order by CXCKPC)"
                     " from YF_YPCKMX where CKDH00 = :N"_sql,
                  reversal),
        ids[0] + u" -1 -, "_s + ids[2] + u" -1 -"_s);
    // Flags in line order: the two reversed lines turn to F, the one left alone keeps Z. The
    // negative lines of the reversal carry "-".
    EXPECT_EQ(
        Scalar(u"select string_agg(CXBZ00, '' order by YPCKPC) from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000101"_s),
        u"FZF"_s);
    // 48 went out and the box of 24 came back, so the two strips of 12 are still missing.
    EXPECT_EQ(Stock(401, 1001), drug - 24);
    EXPECT_EQ(Stock(401, 1101), other);
    // Back into the batch the box left: the one that expires first.
    EXPECT_EQ(Batch(1), batch1);
    // The strips had been taken from this batch and were not reversed, so it stays 24 short while
    // batch 1 is full again.
    EXPECT_EQ(Batch(11), batch11 - 24);
}

TEST_F(StockOutCorrection, NothingIsReversedWithoutASelectionAStaleNumberOrForAPrescriptionStockOut)
{
    // Type 03 is the prescription stock-out. The line is selected before the click, so the type is
    // the one reason left for the refusal.
    Confirmed(u"6700000111"_s, u"03"_s, {{1}});
    Load(u"6700000111"_s);
    Select({0});
    form->TBtnReverse->click();
    EXPECT_EQ(Shown(), QStringList {u"处方出库不允许出库错误更正，请到退药菜单进行退药操作！"_s});
    EXPECT_EQ(Scalar(u"select CXBZ00 from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000111"_s), u"Z"_s);
    delete form;
    // Set to null because the test goes on without a window; TearDown would otherwise delete the
    // old one again if nothing replaced it.
    form = nullptr;

    prompter.Reset();
    Confirmed(u"6700000112"_s, u"01"_s, {{1}});
    Load(u"6700000112"_s);
    // Makes sure no row is selected, whatever loading the document left selected.
    form->DBGridEh1->clearSelection();
    form->TBtnReverse->click();
    EXPECT_EQ(Shown(), QStringList {u"请先选择需要冲销的出库批次,再做冲销操作."_s});

    // A number typed over the loaded one, without Enter: the button does nothing.
    prompter.Reset();
    // A line is selected first, so that only the changed number can keep the button from working.
    Select({0});
    form->UMEdtSLDH->setText(u"6700000111"_s);
    EXPECT_FALSE(form->TBtnReverse->isEnabled());
    // The handler is called past the disabled button: it has to do nothing by itself and not rely
    // on the button's state.
    form->TBtnReverseClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Scalar(u"select CXBZ00 from YF_YPCKMX where CKDH00 = :N"_sql, u"6700000112"_s), u"Z"_s);

    // An entered document is no document to correct.
    Document(u"6700000113"_s, u"01"_s, 201, {{1}});
    // This document was only entered, never confirmed. To the window it does not exist, and the
    // lines of the document loaded before have to disappear.
    form->UMEdtSLDH->setText(u"6700000113"_s);
    form->LoadDocument();
    EXPECT_EQ(Shown(), QStringList {u"该出库单不存在！"_s});
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(StockOutCorrection, TwoWorkstationsReversingOneLineBookItOnce)
{
    Confirmed(u"6700000121"_s, u"01"_s, {{2}});
    const QString line = LineIds(u"6700000121"_s).value(0) + u"*"_s;
    // Read after the confirmation, when the two boxes are already out.
    const int drug = Stock(401, 1001);
    // Unlike ReverseOn it lets the error through, so the test can look at the error text itself.
    // It does not commit either.
    const auto reverse = [&line](Database* db) {
        StoredProc proc(u"SP_YF_CKPCCX"_s, db);
        proc.ParamByName(u"P_BCCKDH"_s).SetAsString(u"6700000121"_s);
        proc.ParamByName(u"PS_YPCKPC"_s).SetAsString(line);
        proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(1001);
        proc.ParamByName(u"P_OUT_CKDH"_s).SetAsString({});
        proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
        proc.ExecProc();
    };
    std::unique_ptr<Database> first = testDb->Connect();
    // The first reversal is done but not committed, and its locks are what the second one has to
    // run into.
    reverse(first.get());

    // Zero until the thread has its connection; atomic because the main thread polls it meanwhile.
    std::atomic<int> pid {0};
    QString secondError;
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        try {
            reverse(db.get());
        } catch (const DbError& e) {
            secondError = e.ErrorText();
        }
        // After the refusal the transaction on this connection is still open in a failed state and
        // has to be ended.
        db->Execute(u"ROLLBACK"_sql);
    });
    bool waiting = false;
    // Polls every 25 ms for at most 200 rounds, about 5 seconds, until PostgreSQL reports the
    // second connection waiting for a lock.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // EXPECT and not ASSERT: returning here would destroy a thread that was not joined, which ends
    // the whole program.
    EXPECT_TRUE(waiting) << "the second reversal did not wait for the first";
    first->Execute(u"COMMIT"_sql);
    // secondError is written by the thread without a lock, so it may be read only after the join.
    other.join();

    EXPECT_TRUE(secondError.contains(u"已经冲销"_s)) << secondError.toStdString();
    // Two boxes of 24 come back once. Had both reversals been booked it would be 96.
    EXPECT_EQ(Stock(401, 1001), drug + 48);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKMX where CXCKPC is not null and CXCKPC = :N"_sql,
                  LineIds(u"6700000121"_s).value(0)),
        u"1"_s);
}

TEST_F(StockOutCorrection, AReversedTransferVoidsTheStockInItLeftEntered)
{
    const int before = Both(1001);
    const QString stockIn = Transferred(u"6700000131"_s, {{1}});
    ASSERT_FALSE(stockIn.isEmpty());
    // The box has left 401 and is not yet received at 402.
    EXPECT_EQ(Both(1001), before - 24);

    ReverseStockOutLines(u"6700000131"_s, LineIds(u"6700000131"_s).value(0) + u"*"_s, 1001);
    // The stock-in is deleted together with its lines, not just marked.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0 where YPQLDH = :N"_sql, u"6700000131"_s), u"0"_s);
    EXPECT_EQ(StockInLines(stockIn), QString());
    EXPECT_EQ(Both(1001), before);

    // The receiving pharmacy has nothing left to confirm: the box comes into being nowhere.
    const TStockInOutcome late = ConfirmAt402(stockIn);
    EXPECT_EQ(late.Result, TStockInOutcome::Refused);
    // The confirmation meets a missing document and answers with an ordinary refusal.
    EXPECT_EQ(late.Message, u"入库单"_s + stockIn + u"不存在!"_s);
    EXPECT_EQ(Both(1001), before);
}

TEST_F(StockOutCorrection, APartlyReversedTransferStillDeliversItsOtherLines)
{
    const int amoxicillin = Both(1001), granules = Both(1101), granulesAt402 = Stock(402, 1101);
    const QString stockIn = Transferred(u"6700000141"_s, {{1}, {1, u"盒"_s, 20, 15, 0, 1101}});
    ASSERT_EQ(StockInLines(stockIn), u"1001 1, 1101 1"_s);

    ReverseStockOutLines(u"6700000141"_s, LineIds(u"6700000141"_s).value(0) + u"*"_s, 1001);
    // Only the reversed line has left the stock-in; the document stays open for the other one.
    EXPECT_EQ(StockInLines(stockIn), u"1101 1"_s);
    EXPECT_EQ(ConfirmAt402(stockIn).Result, TStockInOutcome::Confirmed);
    // The amoxicillin box is back at 401 and the granules have arrived at 402, so both sums are
    // what they were at the start.
    EXPECT_EQ(Both(1001), amoxicillin);
    EXPECT_EQ(Both(1101), granules);
    EXPECT_EQ(Stock(402, 1101), granulesAt402 + 20);
}

TEST_F(StockOutCorrection, ATransferConfirmedByItsReceiverIsNotReversed)
{
    const QString stockIn = Transferred(u"6700000151"_s, {{1}});
    ASSERT_EQ(ConfirmAt402(stockIn).Result, TStockInOutcome::Confirmed);
    // Read after the receiver confirmed, so any movement from here on would be the work of the
    // refused reversal.
    const int before = Both(1001), at401 = Stock(401, 1001);
    const QString line = LineIds(u"6700000151"_s).value(0);

    // Stays empty if nothing is raised, and then the comparison below fails.
    QString refused;
    try {
        ReverseStockOutLines(u"6700000151"_s, line + u"*"_s, 1001);
    } catch (const DbError& e) {
        refused = CodedRefusal(e);
    }
    // P0001 is the code PostgreSQL gives to an exception raised by a procedure.
    EXPECT_EQ(refused, u"P0001 调拨入库单"_s + stockIn + u"已被接收药房确认,不能冲销!"_s);
    EXPECT_EQ(Both(1001), before);
    EXPECT_EQ(Stock(401, 1001), at401);
    // The refusal leaves no trace: the line is still open to reversal by its flag, and no reversal
    // document was written.
    EXPECT_EQ(Scalar(u"select CXBZ00 from YF_YPCKMX where YPCKPC = :N"_sql, line), u"Z"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where BZ0000 = '冲销6700000151'"_sql), u"0"_s);
}

// One workstation reverses the transfer while the receiving one confirms its stock-in, either first: the
// second waits for the first and is refused, and the box is in one of the two pharmacies, once.
TEST_F(StockOutCorrection, AReversalAndTheReceiversConfirmationAtOnceMoveTheBoxOnce)
{
    struct Case
    {
        const char* name;
        bool reversalFirst;
    };
    int serial = 0;
    for (const Case c : {Case {"reversal first", true}, Case {"confirmation first", false}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a document of its own: 6700000161 for the first, 6700000162 for the
        // second.
        const QString no = u"67000001%1"_s.arg(61 + serial++);
        const int before = Both(1001);
        const QString stockIn = Transferred(no, {{1}});
        ASSERT_FALSE(stockIn.isEmpty());
        const QString lines = LineIds(no).value(0) + u"*"_s;
        // Both steps hold references to locals of this round; that holds because the thread is
        // joined before the round ends.
        const Step reverse = [&](Database* db) { return ReverseOn(db, no, lines); };
        const Step confirm = [&](Database* db) { return ConfirmStockInOn(db, stockIn); };
        const Step& firstStep = c.reversalFirst ? reverse : confirm;
        const Step& secondStep = c.reversalFirst ? confirm : reverse;

        std::unique_ptr<Database> first = testDb->Connect();
        // ASSERT is possible here because the thread has not been started yet. An empty answer
        // means the step went through.
        ASSERT_EQ(firstStep(first.get()), QString());
        std::atomic<int> pid {0};
        // Starts as "-", since an empty text would look like a step that succeeded.
        QString secondAnswer = u"-"_s;
        std::thread other([&] {
            std::unique_ptr<Database> db = testDb->Connect();
            pid = db->BackendPid();
            secondAnswer = secondStep(db.get());
            // Ends the transaction whichever way the step answered. If the procedure raised an
            // error, PostgreSQL turns this commit into a rollback.
            db->Execute(u"COMMIT"_sql);
        });
        bool waiting = false;
        for (int i = 0; i < 200 && !waiting; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            waiting = pid != 0
                && testDb->Scalar(
                       u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                       {{u"P"_s, int(pid)}})
                    == u"1"_s;
        }
        // Must not leave the test before the join, hence EXPECT.
        EXPECT_TRUE(waiting) << "the second workstation did not wait for the first";
        first->Execute(u"COMMIT"_sql);
        other.join();

        // A confirmation that comes second finds its stock-in deleted and answers through its
        // flag, without a code. A reversal that comes second raises its refusal, so the code
        // stands in front.
        EXPECT_EQ(secondAnswer,
            c.reversalFirst ? u"入库单"_s + stockIn + u"不存在!"_s
                            : u"P0001 调拨入库单"_s + stockIn + u"已被接收药房确认,不能冲销!"_s);
        // The sum is the same whether the box returned to 401 or arrived at 402. If both steps had
        // been booked it would be 24 too high.
        EXPECT_EQ(Both(1001), before);
    }
}

} // namespace
