// Stock-in correction: the selected lines of a confirmed stock-in reversed by one procedure call, the stock
// taken back out of the batch the lines put it into, a sent-back document's lines only marked, refusals
// that change nothing, and two workstations reversing one line at once.
#include "DataGrid.h"
#include "DepartmentReturnFixture.h"
#include "UnitYF_CKCX.h"
#include "UnitYF_RKCX.h"
#include "UserMaskEdit.h"
#include "uDepartmentReturns.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Reverses chosen lines of stock-in documents through the correction window and compares the line
// marks, the reversal document, the stock and the ledger. Documents are entered and confirmed by
// the fixture first, then Load opens one in the window, Select marks rows and the button starts
// the reversal. Listed shows what the window still offers, and Marks what the table holds. The
// last test leaves the window out and calls the procedure on two connections, so that one has to
// wait for the other.
class StockInReversal : public DepartmentReturnSuite
{
protected:
    void TearDown() override
    {
        // A test that opened no window leaves the pointer null, which delete accepts. The window
        // goes before the base fixture that it works on.
        delete form;
        DepartmentReturnSuite::TearDown();
    }
    void Load(const QString& no)
    {
        // The window is created at the first call and kept for later ones, so a test can load
        // several numbers one after the other in the same window.
        if (!form) {
            form = CreateForm<TfrmYF_RKCX>();
            form->show();
            QCoreApplication::processEvents();
        }
        form->UMEdtRKDH->setText(no);
        form->LoadDocument();
    }
    void Select(std::initializer_list<int> rows)
    {
        auto* selection = form->DBGridEh1->selectionModel();
        bool first = true;
        for (int row : rows) {
            // The first row replaces the selection and the others are added to it, whole rows each
            // time. An empty list would leave the old selection as it was.
            selection->setCurrentIndex(form->DBGridEh1->model()->index(row, 0),
                (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                    | QItemSelectionModel::Rows);
            first = false;
        }
    }
    QStringList Listed() const
    {
        // Reads the rows by index, so the cursor of the window's data set stays where it is.
        QStringList keys;
        for (int r = 0; r < form->QueryYPRKMX->RecordCount(); ++r)
            keys << form->QueryYPRKMX->AsStringAt(r, form->QueryYPRKMX->FieldIndex(u"YPRKPC"_s));
        return keys;
    }
    QString Marks(const QString& no) const
    {
        // One character for each line in the order of the keys: "FZF" means that the first and the
        // third line are reversed and the second is not.
        return Scalar(u"select string_agg(CXBZ00, '' order by YPRKPC) from YF_YPRKMX where RKDH00 = :N"_sql, no);
    }

    TfrmYF_RKCX* form = nullptr;
};

// The number field reads as in the stock-out correction: one caption with its key "(1)" before the field, the
// caption and the field of the same size in the same place, the field no wider than a number needs.
TEST_F(StockInReversal, TheNumberFieldIsLaidOutAsInTheStockOutCorrection)
{
    form = CreateForm<TfrmYF_RKCX>();
    // Deleted at the end of the test, while the other window is kept in the fixture's pointer and
    // deleted in TearDown.
    std::unique_ptr<TfrmYF_CKCX> twin(CreateForm<TfrmYF_CKCX>());
    for (QWidget* window : {static_cast<QWidget*>(form), static_cast<QWidget*>(twin.get())}) {
        // Both windows get the same size, otherwise their layouts could not be compared point by
        // point.
        window->resize(1000, 600);
        window->show();
    }
    QCoreApplication::processEvents();
    const auto captionOf = [](QWidget* window, QWidget* field) {
        QList<QLabel*> captions;
        // The buddy ties a caption to its field, and it is also what makes the key in the caption
        // lead there.
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == field)
                captions << label;
        return captions;
    };
    const QList<QLabel*> captions = captionOf(form, form->UMEdtRKDH);
    const QList<QLabel*> twinCaptions = captionOf(twin.get(), twin->UMEdtSLDH);
    EXPECT_EQ(captions.size(), 1);
    ASSERT_FALSE(captions.isEmpty());
    ASSERT_EQ(twinCaptions.size(), 1);
    EXPECT_EQ(captions[0]->text(), u"入库单号(&1)"_s);
    // Positions are taken relative to the window, since the two fields may sit in different parent
    // widgets.
    const auto placed = [](QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
    EXPECT_EQ(placed(captions[0]), placed(twinCaptions[0]));
    EXPECT_EQ(placed(form->UMEdtRKDH), placed(twin->UMEdtSLDH));
    // A number of 20 digits: the field leaves the rest of the row to the document's values.
    EXPECT_LT(form->UMEdtRKDH->width(), form->width() / 3);
}

TEST_F(StockInReversal, TheSelectedLinesAreReversedInOneCallAndTheirStockLeaves)
{
    Entered(u"RKT0006851"_s, {1, 2, 3});
    ConfirmElsewhere(u"RKT0006851"_s);
    const QStringList keys = LineKeys(u"RKT0006851"_s);
    // Taken after the confirmation, so the stock already contains the six boxes and only the
    // reversal changes it.
    const int drug = DrugStock(1001).toInt();
    const int batch = BatchStock(1).toInt();
    Load(u"RKT0006851"_s);
    EXPECT_EQ(form->stRKLX->text(), u"申领入库"_s);
    EXPECT_EQ(form->stGHDW->text(), Scalar(u"select BMMC00 from VW_YF_YPGHDW where BMBH00 = 9001"_sql));
    ASSERT_EQ(Listed(), keys);

    // The key lists the module sends to the reversal procedure.
    QStringList calls;
    // Keeps a reference to the local list, so the observer has to be removed before the test ends.
    // It lets through only statements that name the reversal procedure.
    DefaultDatabase()->SetBoundStatementObserver([&calls](const QString& sql, const Database::BoundValues& values) {
        if (!sql.contains(u"SP_YF_RKPCCX"_s, Qt::CaseInsensitive))
            return;
        QStringList texts;
        for (const auto& v : values)
            texts << (v ? QString::fromUtf8(*v) : u"null"_s);
        calls << texts.join(u'|');
    });
    Select({0, 2});
    form->TBtnCX->click();
    // Removed right after the click, so that the queries of the checks below no longer pass
    // through it.
    DefaultDatabase()->SetBoundStatementObserver(nullptr);

    EXPECT_EQ(Shown(), QStringList {u"冲销成功."_s});
    ASSERT_EQ(calls.size(), 1);
    // The keys of the first and third line come in one value, each followed by an asterisk.
    EXPECT_TRUE(calls[0].contains(u"RKT0006851|"_s + keys[0] + u"*"_s + keys[2] + u"*|0|1001"_s))
        << calls[0].toStdString();
    EXPECT_EQ(Listed(), QStringList {keys[1]});
    // One call for both: one confirmed reversal document with a negative line naming each reversed one.
    const QString reversal = Scalar(u"select RKDH00 from YF_YPRKD0 where BZ0000 = '冲销RKT0006851'"_sql);
    ASSERT_FALSE(reversal.isEmpty());
    EXPECT_EQ(Scalar(u"select RKZT00 || ' ' || RKLXBH || ' ' || QRR000 from YF_YPRKD0 where RKDH00 = :N"_sql, reversal),
        u"1 01 1001"_s);
    EXPECT_EQ(Scalar(u"select string_agg(CXRKPC || ' ' || RKSL00 || ' ' || CXBZ00, ', ' order by CXRKPC)"
                     " from YF_YPRKMX where RKDH00 = :N"_sql,
                  reversal),
        keys[0] + u" -1 -, "_s + keys[2] + u" -3 -"_s);
    // The middle line was not selected and keeps its mark Z.
    EXPECT_EQ(Marks(u"RKT0006851"_s), u"FZF"_s);
    // 4 boxes of 24 out of the batch the stock-in put them into, with the ledger rows.
    EXPECT_EQ(DrugStock(1001).toInt(), drug - 96);
    EXPECT_EQ(BatchStock(1).toInt(), batch - 96);
    // Each reversed line has its own ledger row on batch 1: 1 box is 24 dose units and 3 boxes are
    // 72, together the 96 missing above.
    EXPECT_EQ(Ledger(reversal), u"C 1 -24 RKCX 入库冲销, C 1 -72 RKCX 入库冲销"_s);
}

TEST_F(StockInReversal, WithoutASelectionOrWithAStaleNumberNothingIsReversed)
{
    Entered(u"RKT0006861"_s, {1});
    ConfirmElsewhere(u"RKT0006861"_s);
    Load(u"RKT0006861"_s);
    // Cleared explicitly, so the test does not depend on whether loading leaves a row selected.
    form->DBGridEh1->clearSelection();
    form->TBtnCX->click();
    EXPECT_EQ(Shown(), QStringList {u"请先选择需要冲销的入库批次,再做冲销操作."_s});

    prompter.Reset();
    Select({0});
    // The field now names another number than the lines in the grid, so the button is disabled
    // until a document is loaded again.
    form->UMEdtRKDH->setText(u"RKT0006869"_s);
    EXPECT_FALSE(form->TBtnCX->isEnabled());
    // Called directly, because click() does nothing on a disabled button. The handler has to
    // refuse by itself too.
    form->TBtnCXClick();
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Marks(u"RKT0006861"_s), u"Z"_s);
}

TEST_F(StockInReversal, OnlyDocumentsThatLeftEntryWithLinesToReverseLoad)
{
    Entered(u"RKT0006871"_s, {1}); // entered
    Entered(u"RKT0006872"_s, {1}, u"01"_s, 402); // another pharmacy's
    Entered(u"RKT0006873"_s, {1});
    ConfirmElsewhere(u"RKT0006873"_s);
    testDb->Exec(u"update YF_YPRKMX set CXBZ00 = 'F' where RKDH00 = 'RKT0006873'"_sql); // all reversed
    // One window goes through all the numbers. Each has to end with an empty list and a disabled
    // button, whatever the reason it cannot be loaded.
    for (const QString& no : {u"RKT0006871"_s, u"RKT0006872"_s, u"RKT0006873"_s, u"RKT0009999"_s}) {
        SCOPED_TRACE(no.toStdString());
        prompter.Reset();
        Load(no);
        EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
        EXPECT_TRUE(Listed().isEmpty());
        EXPECT_FALSE(form->TBtnCX->isEnabled());
    }
}

TEST_F(StockInReversal, ASentBackDocumentLoadsAndItsLinesAreOnlyMarked)
{
    Entered(u"RKT0006881"_s, {1, 2});
    // Set in the table directly, without a confirmation, so nothing of this document has reached
    // the stock.
    testDb->Exec(u"update YF_YPRKD0 set RKZT00 = '4' where RKDH00 = 'RKT0006881'"_sql);
    const int drug = DrugStock(1001).toInt();
    const int documents = Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt();
    Load(u"RKT0006881"_s);
    ASSERT_EQ(Listed().size(), 2);
    Select({1});
    form->TBtnCX->click();
    EXPECT_EQ(Shown(), QStringList {u"冲销成功."_s});
    // Only the second line was selected: the first keeps Z and the second turns to F.
    EXPECT_EQ(Marks(u"RKT0006881"_s), u"ZF"_s);
    // It never booked: no reversal document, no stock change.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt(), documents);
    EXPECT_EQ(DrugStock(1001).toInt(), drug);
}

TEST_F(StockInReversal, AReversalBeyondTheStockLeftShowsTheProcedureTextAndChangesNothing)
{
    Entered(u"RKT0006891"_s, {2}, u"01"_s);
    // Into a batch of its own, then all but one box of it dispensed.
    testDb->Exec(u"update YF_YPRKMX set SCPH00 = 'R6891' where RKDH00 = 'RKT0006891'"_sql);
    ConfirmElsewhere(u"RKT0006891"_s);
    const QString batch = Scalar(u"select KCLSH0 from YF_PCKCMX where YFBMBH = 401 and SCPH00 = 'R6891'"_sql);
    ASSERT_FALSE(batch.isEmpty());
    // Takes 24 of the 48 dose units out. The reversal needs all 48 back and finds 24.
    testDb->Exec(u"call SP_YF_KCBD00(401, 1001, -24, :B, 'MZFY', 'T', 1, 1001, 'T')"_sql, {{u"B"_s, batch}});
    const int drug = DrugStock(1001).toInt();
    const int documents = Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt();

    Load(u"RKT0006891"_s);
    Select({0});
    form->TBtnCX->click();
    ASSERT_EQ(Shown().size(), 1);
    // Only a part is compared, since the message may carry more text around it.
    EXPECT_TRUE(Shown()[0].contains(u"库存已不足冲销数量"_s)) << Shown()[0].toStdString();
    EXPECT_EQ(Marks(u"RKT0006891"_s), u"Z"_s);
    EXPECT_EQ(Listed().size(), 1);
    EXPECT_EQ(DrugStock(1001).toInt(), drug);
    // Still the 24 left after dispensing; a reversal that failed halfway would show here or in the
    // counts around it.
    EXPECT_EQ(BatchStock(batch.toInt()).toInt(), 24);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt(), documents);
}

TEST_F(StockInReversal, TwoWorkstationsReversingOneLineBookItOnce)
{
    Entered(u"RKT0006901"_s, {2});
    ConfirmElsewhere(u"RKT0006901"_s);
    const QString line = LineKeys(u"RKT0006901"_s).value(0) + u"*"_s;
    const int drug = DrugStock(1001).toInt();
    // Calls the procedure on the given connection and does not commit, so the caller decides how
    // long its locks are held.
    const auto reverse = [&line](Database* db) {
        StoredProc proc(u"SP_YF_RKPCCX"_s, db);
        proc.ParamByName(u"P_BCRKDH"_s).SetAsString(u"RKT0006901"_s);
        proc.ParamByName(u"PS_YPRKPC"_s).SetAsString(line);
        proc.ParamByName(u"P_SFCP"_s).SetAsInteger(0);
        proc.ParamByName(u"P_CZYBH0"_s).SetAsInteger(1001);
        proc.ParamByName(u"P_OUT_RKDH"_s).SetAsString({});
        proc.ParamByName(u"P_YFBMBH"_s).SetAsInteger(401);
        proc.ExecProc();
    };
    std::unique_ptr<Database> first = testDb->Connect();
    // Left uncommitted on purpose: the line stays locked, and the second call has to wait for it.
    reverse(first.get());

    // Written by the other thread and read by this one, hence atomic. 0 means that the second
    // connection is not open yet.
    std::atomic<int> pid {0};
    QString secondError;
    std::thread other([&] {
        std::unique_ptr<Database> db = testDb->Connect();
        pid = db->BackendPid();
        // An exception that left the thread function would end the whole program, so the error
        // text is kept for the checks after the join.
        try {
            reverse(db.get());
        } catch (const DbError& e) {
            secondError = e.ErrorText();
        }
        db->Execute(u"ROLLBACK"_sql);
    });
    bool waiting = false;
    // Waits up to 200 times 25 ms, about 5 seconds, until the server reports that the second
    // connection is waiting for a lock. Without this the first could commit before the second call
    // had begun.
    for (int i = 0; i < 200 && !waiting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        waiting = pid != 0
            && testDb->Scalar(u"select count(*) from pg_stat_activity where pid = :P and wait_event_type = 'Lock'"_sql,
                   {{u"P"_s, int(pid)}})
                == u"1"_s;
    }
    // An EXPECT and not an ASSERT: returning here would destroy a thread that has not been joined,
    // which ends the program.
    EXPECT_TRUE(waiting) << "the second reversal did not wait for the first";
    // Must come before the join, since the other thread waits for this very transaction.
    first->Execute(u"COMMIT"_sql);
    other.join();

    // Once released, the second call sees the line as reversed and fails with the procedure's
    // text.
    EXPECT_TRUE(secondError.contains(u"已经冲销"_s)) << secondError.toStdString();
    // 2 boxes of 24 are taken out once; booked twice it would be 96.
    EXPECT_EQ(DrugStock(1001).toInt(), drug - 48);
    EXPECT_EQ(
        Scalar(u"select count(*) from YF_YPRKMX where CXRKPC = :N"_sql, LineKeys(u"RKT0006901"_s).value(0)), u"1"_s);
}

} // namespace
