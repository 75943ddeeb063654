// Count entry: the line view each node shows, typed counts and their save in add and replace mode, the
// "every line counted" rule, the pending-edit question, line deletion, the difference colours, the drug
// search, the counts read from the automated cabinets, and two workstations at once.
#include "DataGrid.h"
#include "StockCountFixture.h"
#include "UnitYF_IRONPDMX.h"
#include "UnitYK_ShowPDYP.h"
#include "uCountEntry.h"
#include "uHostParams.h"
#include "uStockCounts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Runs the steps once the dialog the getter names is the modal window, so that they never run while the
// window is still being made (a slow statement lets events through); gives up after ten seconds.
void WhenModal(const std::function<QWidget*()>& dialog, const std::function<void()>& steps)
{
    // The timer has no parent and deletes itself, either after the steps ran or after giving up.
    // WhenModal has to be called before the click that opens the dialog: that click returns only
    // when the dialog closes, and the timer fires inside the dialog's own event loop.
    auto* timer = new QTimer;
    // Shared, because the lambda is copied into the connection and its captures are constant; the
    // counter must live outside it.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, dialog, steps] {
        QWidget* d = dialog();
        // The null check matters: without any dialog both sides would be null, compare equal, and
        // the steps would run on nothing.
        if (!d || QApplication::activeModalWidget() != d) {
            // 500 ticks of 20 ms are the ten seconds.
            if (++*tries > 500)
                timer->deleteLater();
            return;
        }
        // Stopped before the steps run, since they may open event loops of their own in which
        // another tick would start them a second time.
        timer->stop();
        timer->deleteLater();
        steps();
    });
    timer->start(20);
}

TEST(CountViews, EachNodeAndStateShowsItsViewEditableOnlyForOneSubSheetBeingCounted)
{
    using V = TCountView;
    // Three rows are editable: the sheet node with a single counter, a counter's own node, and the
    // pre-confirmation node. A sheet of three counters is not editable at its own node, as that
    // shows the sub-sheets together. After confirmation the method decides: "0" gives the batch
    // view at the sheet node, while "1" and "2" give the snapshot.
    const struct
    {
        const char* name;
        QString state;
        int level, counters, subSheet;
        QString method, confirmed;
        V view;
        int shownSubSheet;
        bool editable, book, preConfirm, entryColumns;
    } cases[] = {
        {"new sheet", u"0"_s, 1, 3, 1, u"1"_s, u"N"_s, V::OneSubSheet, 1, false, false, false, true},
        {"void sheet", u"4"_s, 1, 1, 1, u"1"_s, u"N"_s, V::OneSubSheet, 1, false, false, false, true},
        {"one counter at the sheet node", u"1"_s, 1, 1, 1, u"1"_s, u"N"_s, V::OneSubSheet, 1, true, false, false, true},
        {"counter node 2 of three", u"1"_s, 2, 3, 2, u"1"_s, u"N"_s, V::OneSubSheet, 2, true, false, false, true},
        {"sheet node of three counters", u"1"_s, 1, 3, 1, u"1"_s, u"N"_s, V::AllSubSheets, 1, false, false, false,
            true},
        {"listed under the group of three", u"1"_s, 0, 3, 1, u"1"_s, u"N"_s, V::AllSubSheets, 1, false, false, false,
            true},
        {"confirmed by drug", u"3"_s, 1, 1, 1, u"1"_s, u"Y"_s, V::Snapshot, 1, false, true, false, false},
        {"confirmed by price", u"3"_s, 1, 1, 1, u"2"_s, u"Y"_s, V::Snapshot, 1, false, true, false, false},
        {"confirmed by batch", u"3"_s, 1, 1, 1, u"0"_s, u"Y"_s, V::FinalByBatch, 1, false, true, false, false},
        {"confirmed by batch, its sub-node", u"3"_s, 2, 1, 0, u"0"_s, u"Y"_s, V::Snapshot, 1, false, true, false,
            false},
        {"awaiting confirmation", u"2"_s, 1, 3, 1, u"1"_s, u"N"_s, V::FinalLines, 1, false, false, false, false},
        {"pre-confirmation node", u"2"_s, 2, 1, 1, u"1"_s, u"M"_s, V::Snapshot, 1, true, true, true, true},
    };
    for (const auto& c : cases) {
        const TCountViewChoice v = ChooseCountView(c.state, c.level, c.counters, c.subSheet, c.method, c.confirmed);
        EXPECT_EQ(v.View, c.view) << c.name;
        // The sub-sheet number is compared for the single sub-sheet view alone; in the other rows
        // the table's 1 is just a filler.
        if (c.view == V::OneSubSheet) {
            EXPECT_EQ(v.SubSheet, c.shownSubSheet) << c.name;
        }
        EXPECT_EQ(v.Editable, c.editable) << c.name;
        EXPECT_EQ(v.BookFigures, c.book) << c.name;
        EXPECT_EQ(v.PreConfirm, c.preConfirm) << c.name;
        EXPECT_EQ(v.EntryColumns, c.entryColumns) << c.name;
    }
}

TEST(CountEntryArithmetic, TheTotalAndTheValuesASaveSends)
{
    // With 2 blisters to a box, 2 boxes and 1 blister make 2 * 2 + 1 = 5. An empty field beside a
    // filled one is sent as 0, but when both are empty each is sent as -999999999, which keeps
    // "not counted" apart from a counted 0. A blank counts as empty.
    const struct
    {
        QString whole, rest, total, wholeSent, restSent;
    } cases[] = {
        {u"2"_s, {}, u"4"_s, u"2"_s, u"0"_s},
        {{}, u"1"_s, u"1"_s, u"0"_s, u"1"_s},
        {u"2"_s, u"1"_s, u"5"_s, u"2"_s, u"1"_s},
        {u"0"_s, {}, u"0"_s, u"0"_s, u"0"_s},
        {u" "_s, {}, {}, u"-999999999"_s, u"-999999999"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountEntryTotal(c.whole, c.rest, 2), c.total) << c.whole.toStdString() << '/' << c.rest.toStdString();
        EXPECT_EQ(CountEntryParam(c.whole, c.rest), c.wholeSent);
        // The first argument is the value to send and the second its partner, so swapping them
        // gives the value for the rest.
        EXPECT_EQ(CountEntryParam(c.rest, c.whole), c.restSent);
    }
}

TEST(CabinetTexts, TheCaptionNamesThePlacesAndSubSheetsAlreadyRead)
{
    // The list starts and ends with a comma, so each name has one on both sides, the first and
    // last included.
    EXPECT_EQ(CabinetPlacesText({u"A柜"_s, u"B柜"_s}), u",A柜,B柜,"_s);
    EXPECT_EQ(CabinetCaption(u"77"_s, u"1"_s, {}), u"艾隆盘点明细  盘点单号 77  盘点子单 1"_s);
    // The warning about reading again appears only once some place has been read; without any the
    // caption ends after the sub-sheet.
    EXPECT_EQ(CabinetCaption(u"77"_s, u"1"_s, {{u"A柜"_s, u"2"_s}, {u"B柜"_s, u"3"_s}}),
        u"艾隆盘点明细  盘点单号 77  盘点子单 1  已读取: A柜--子单:2;B柜--子单:3  已读取的只能使用原子单进行再次读取！"_s);
}

// Drives the count window as a counter would: clicks on the tree's nodes, keys typed into cells,
// and the save button. Cell shows what the window displays, Stored what the database holds, and
// most tests compare the two to tell a pending entry from a saved one.
class CountEntry : public StockCountSuite
{
protected:
    // The line of the drug on a sub-sheet: whole boxes and blisters as stored ("-" for none).
    QString Stored(const QString& no, int subSheet, int drug) const
    {
        // An uncounted field is null and shows as "-", so it can be told from a count of 0: "2/0"
        // is a saved line, "-/-" an untouched one.
        return testDb->Scalar(u"select coalesce(SJSL00::text, '-') || '/' || coalesce(JLSJSL::text, '-') from"
                              " YF_YPPDMX_TEMP where YPPDPC = :N and PDZDH0 = :S and YPNM00 = :D"_sql,
            {{u"N"_s, no}, {u"S"_s, subSheet}, {u"D"_s, drug}});
    }
    // Clicks a node under the sheet ("盘点子单2").
    void SelectNode(const QString& text)
    {
        TTreeNode* node = Node(text);
        ASSERT_NE(node, nullptr) << text.toStdString();
        // Calls the click handler directly. With entries pending it asks whether to save them, so
        // the answers must be queued before this.
        form->cxTVYPPDDClick(node);
    }
    // Gives the first row of the drug, counted from 0, or -1. Where a drug has a row for each
    // batch, RowOfLine is needed to reach the others.
    int Row(int drug) const
    {
        Query* q = form->QueryPDMX;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->ValueAt(r, q->FieldIndex(u"YPNM00"_s)).toInt() == drug)
                return r;
        return -1;
    }
    QString Cell(int drug, const QString& field) const
    {
        // A drug that is not listed gives "?", so it cannot pass for an empty cell.
        const int r = Row(drug);
        return r < 0 ? u"?"_s : form->QueryPDMX->AsStringAt(r, form->QueryPDMX->FieldIndex(field));
    }
    static void Key(QWidget* target, int key, const QString& text = {})
    {
        // sendEvent delivers at once, so the effect of a key, such as an editor opening, is there
        // when the call returns.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Types into the cell of the drug's row and field as a counter does: the keys open the cell's editor,
    // Enter takes the value.
    void TypeCount(int drug, const QString& field, const QString& text) { TypeCountAt(Row(drug), field, text); }
    // The row of the line with the key (LSH000).
    int RowOfLine(int key) const
    {
        Query* q = form->QueryPDMX;
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->ValueAt(r, q->FieldIndex(u"LSH000"_s)).toInt() == key)
                return r;
        return -1;
    }
    void TypeCountAt(int row, const QString& field, const QString& text)
    {
        TDataGrid* grid = form->cxGrid_PDMX;
        grid->setFocus();
        // Records are numbered from 1 and rows from 0. Record and column are both set first,
        // because typing and clearing act on the grid's current cell.
        form->QueryPDMX->SetRecNo(row + 1);
        grid->SetCol(grid->ColumnIndexOfField(field));
        if (text.isEmpty()) {
            // The counter clears the cell.
            grid->model()->setData(grid->currentIndex(), QVariant(), Qt::EditRole);
            QCoreApplication::processEvents();
            return;
        }
        QWidget* target = grid;
        for (const QChar ch : text) {
            Key(target, ch.unicode(), QString(ch));
            // The first key goes to the grid and opens the editor; from then on the keys have to
            // go to the editor, so it is looked up after each one.
            if (QWidget* editor = Editor())
                target = editor;
        }
        // Enter on 余数, the last column taking entry, opens the drug search; the counter closes it.
        searchOpened = false;
        if (field == u"PDYSSL") {
            // Set up before Enter is sent, as the search is modal and Enter would not return until
            // something closes it.
            WhenModal([this]() -> QWidget* { return form->SearchDialog(); },
                [this] {
                    searchOpened = true;
                    form->SearchDialog()->SetModalResult(ModalResult::Cancel);
                });
        }
        Key(Editor() ? Editor() : target, Qt::Key_Return, u"\r"_s);
        QCoreApplication::processEvents();
        // Enter on 计价数量 goes on to 余数 with its editor open; the counter leaves it.
        if (QWidget* editor = Editor())
            Key(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // Tells whether the last typed count brought up the drug search; reset with each typed value
    // and set from inside the open dialog.
    bool searchOpened = false;
    QWidget* Editor() const
    {
        // The grid may hold line edits that are not in use, so only a visible one counts as the
        // open editor; null means no cell is being edited.
        for (auto* edit : form->cxGrid_PDMX->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // "保存(&S)" with the message answered.
    void Save()
    {
        // Queued first, because the message appears while click() is still running.
        prompter.PushButton(PromptButton::Ok);
        form->TBtnNew->click();
    }
};

TEST_F(CountEntry, TheNodesOfAThreeCounterSheetTakeEntryOnlyAtTheCountersAndSumAtTheSheet)
{
    const QString no = u"957001"_s;
    // Sub-sheet 1 stays uncounted, so the sum at the sheet node is 1 box plus 2 boxes and 1
    // blister.
    Sheet(no, u"1"_s, 3);
    Count(no, 2, 9501, 1);
    Count(no, 3, 9501, 2, 1);
    Open();
    Select(no);
    EXPECT_EQ(form->LineView().View, TCountView::AllSubSheets);
    EXPECT_FALSE(form->cxGrid_PDMX->Editable());
    // One row for each of the two drugs, not one for each sub-sheet and drug, which would be six.
    EXPECT_EQ(form->QueryPDMX->RecordCount(), 2);
    EXPECT_EQ(Cell(9501, u"SJSLKC"_s), u"3盒1板"_s) << "the counts of sub-sheets 2 and 3 summed";
    EXPECT_EQ(Cell(9502, u"SJSLKC"_s), QString()) << "counted nowhere";

    for (int k = 1; k <= 3; ++k) {
        SelectNode(u"盘点子单"_s + QString::number(k));
        EXPECT_EQ(form->LineView().View, TCountView::OneSubSheet);
        // This stays "1" at all three counters, so it says that a single sub-sheet is shown and
        // not which one; the number is in PDZDH0.
        EXPECT_EQ(form->SubSheetView(), u"1"_s);
        EXPECT_TRUE(form->cxGrid_PDMX->Editable()) << k;
        EXPECT_EQ(form->QueryPDMX->RecordCount(), 2);
        EXPECT_EQ(Cell(9501, u"PDZDH0"_s), QString::number(k));
    }
    // The loop ended on sub-sheet 3, so this is that counter's own count and not the sum of 3
    // boxes and 1 blister.
    EXPECT_EQ(Cell(9501, u"SJSLKC"_s), u"2盒1板"_s);
    // The blind count: no book figures while counting.
    EXPECT_FALSE(form->cxGrid_PDMX->Bands().at(1)->Visible());
    EXPECT_FALSE(form->cxGrid_PDMX->Bands().at(5)->Visible());
    EXPECT_FALSE(form->LineColumn(u"FCSLXX"_s)->Visible());
}

TEST_F(CountEntry, TheBookFiguresAndConsumptionShowAtThePreConfirmationNodeOnly)
{
    const QString no = u"957002"_s;
    // The merge comes after the stock the fixture booked, even when both would fall into the same second.
    testDb->PinClock(QDateTime::currentDateTime().addSecs(2));
    Sheet(no, u"0"_s, 2);
    // Both drugs have 10 tablets to a box and 5 to a blister, so the 50 tablets booked for 9501
    // appear as 5 boxes and as 10 blisters, and the 40 of 9502 as 4 and 8.
    ASSERT_EQ(SendCountSheet(no, 1001, kPharmacy).Result, TCountStep::Done);
    // Sending gives every sub-sheet the book quantity; the entry fields start empty.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(PDZDH0 || ':' || YPNM00 || ':' || ZMJLSL || ':' || ZMSL00 || ':'"
                             " || JLZMSL || ':' || coalesce(LSLRSL::text, '-'), ',' order by PDZDH0, YPNM00)"
                             " from YF_YPPDMX_TEMP where YPPDPC = :N"_sql,
                  {{u"N"_s, no}}),
        u"1:9501:50:5.000:10.000:-,1:9502:40:4.000:8.000:-,2:9501:50:5.000:10.000:-,2:9502:40:4.000:8.000:-"_s);
    Count(no, 1, 9501, 4);
    Count(no, 1, 9502, 4);
    ASSERT_EQ(RequestCountConfirmation(no, false, 1001, kPharmacy).Result, TCountStep::Done);
    // Puts the sheet into the pre-confirmed state directly. The view depends on this mark, and the
    // confirmation itself is tested further down.
    testDb->Exec(u"update YF_YPPD00 set SFQR00 = 'M' where YPPDPC = :N"_sql, {{u"N"_s, no}});
    // Taken out at the merge: a blister of 9501; the box taken out before it is not consumption since. Both
    // through the stock routine, at a clock pinned to the merge and to a day long before.
    testDb->PinClock(QDateTime::fromString(
        testDb->Scalar(u"select ZDHBRQ || ZDHBSJ from YF_YPPD00 where YPPDPC = :N"_sql, {{u"N"_s, no}}),
        u"yyyyMMddHH:mm:ss"_s));
    // Five tablets are one blister, the "1板" expected below. The ten booked at the year 2000 lie
    // before the merge and must not be added to it.
    testDb->Exec(u"call SP_YF_KCBD00(9501, 9501, -5, null, 'P', 'T1', null, 0, 'test')"_sql);
    testDb->PinClock(QDateTime(QDate(2000, 1, 1), QTime(8, 0)));
    testDb->Exec(u"call SP_YF_KCBD00(9501, 9501, -10, null, 'P', 'T0', null, 0, 'test')"_sql);
    // Released before the window opens, so that it works with the real time again.
    testDb->UnpinClock();
    Open();
    Select(no);
    EXPECT_EQ(form->LineView().View, TCountView::FinalLines);
    EXPECT_FALSE(form->cxGrid_PDMX->Bands().at(5)->Visible());
    EXPECT_FALSE(form->LineColumn(u"FCSLXX"_s)->Visible());
    EXPECT_FALSE(form->cxGrid_PDMX->Editable());

    SelectNode(u"预确认"_s + no);
    EXPECT_EQ(form->LineView().View, TCountView::Snapshot);
    EXPECT_TRUE(form->cxGrid_PDMX->Bands().at(5)->Visible());
    EXPECT_TRUE(form->cxGrid_PDMX->Bands().at(1)->Visible());
    EXPECT_TRUE(form->LineColumn(u"FCSLXX"_s)->Visible());
    EXPECT_TRUE(form->cxGrid_PDMX->Editable()) << "pre-confirmed counts are corrected here";
    // The snapshot has a row for each batch, so a drug's consumption can appear more than once.
    // Duplicates are dropped and the texts are searched for, not compared by position.
    QStringList consumption;
    for (int r = 0; r < form->QueryPDMX->RecordCount(); ++r)
        consumption << form->QueryPDMX->AsStringAt(r, form->QueryPDMX->FieldIndex(u"YPNM00"_s)) + u':'
                + form->QueryPDMX->AsStringAt(r, form->QueryPDMX->FieldIndex(u"FCSLXX"_s));
    consumption.removeDuplicates();
    EXPECT_TRUE(consumption.contains(u"9501:1板"_s)) << consumption.join(u' ').toStdString();
    EXPECT_TRUE(consumption.contains(u"9502:0"_s)) << consumption.join(u' ').toStdString();
}

// A pre-confirmed sheet's batch counted again: the correction is asked about before the view changes, saved
// on that batch and its line of this sheet only, and it is what the confirmation books.
TEST_F(CountEntry, ACorrectedPreConfirmedCountIsWhatTheConfirmationBooks)
{
    // Brings a sheet from new to pre-confirmed through the regular steps: send, count 4 boxes of
    // each drug, merge, and confirm with the pre-confirmation flag set.
    const auto merged = [&](const QString& no) {
        Sheet(no, u"0"_s, 1);
        ASSERT_EQ(SendCountSheet(no, 1001, kPharmacy).Result, TCountStep::Done);
        Count(no, 1, 9501, 4);
        Count(no, 1, 9502, 4);
        ASSERT_EQ(RequestCountConfirmation(no, false, 1001, kPharmacy).Result, TCountStep::Done);
        ASSERT_EQ(ConfirmCountSheet(no, true, 1001, kPharmacy).Result, TCountStep::Done);
    };
    const QString no = u"957101"_s, other = u"957102"_s;
    merged(no);
    merged(other);
    // KCLSH0 is the batch, not the drug, though the numbers look alike: batches 9501 and 9502 both
    // belong to drug 9501, and batch 9503 to drug 9502.
    const auto snapshot = [&](const QString& sheet) {
        return testDb->Scalar(u"select string_agg(KCLSH0 || ':' || YKSL00 || ':' || SJLSJE, ',' order by KCLSH0)"
                              " from YF_PDKCMX where YPPDPC = :N"_sql,
            {{u"N"_s, sheet}});
    };
    const auto lines = [&](const QString& sheet) {
        return testDb->Scalar(u"select string_agg(YPNM00 || ':' || SJSL00 || '/' || coalesce(JLSJSL, 0)::float8"
                              " || ':' || YKSL00, ','"
                              " order by YPNM00) from YF_YPPDMX where YPPDPC = :N"_sql,
            {{u"N"_s, sheet}});
    };
    // 4 boxes of 9501 against 30 + 20 in stock: the loss of 10 is taken from the batch expiring first.
    ASSERT_EQ(snapshot(no), u"9501:-10:24.00,9502:0:24.00,9503:0:24.00"_s);
    // The second sheet covers the same batches, so a correction saved by batch alone would change
    // it too. Its state is kept here for the comparison after the save.
    const QString otherBefore = snapshot(other) + u' ' + lines(other);

    Open();
    Select(no);
    SelectNode(u"预确认"_s + no);
    ASSERT_TRUE(form->cxGrid_PDMX->Editable());
    // The second batch holds only 1 box and 1 blister (15 tablets).
    const int row = RowOfLine(9502);
    // RowOfLine gives -1 for a missing line, which must not reach the typing below.
    ASSERT_GE(row, 0);
    TypeCountAt(row, u"PDJJSL"_s, u"1"_s);
    TypeCountAt(row, u"PDYSSL"_s, u"1"_s);

    // No drops it.
    prompter.PushButton(PromptButton::No);
    Select(no);
    EXPECT_EQ(Shown(), QStringList {u"\"预确认\"数据正在修改中，切换数据之前是否进行保存?"_s});
    EXPECT_EQ(snapshot(no), u"9501:-10:24.00,9502:0:24.00,9503:0:24.00"_s);

    prompter.Reset();
    // The entries were dropped with No, so the node is opened again and the same count typed a
    // second time.
    SelectNode(u"预确认"_s + no);
    TypeCountAt(RowOfLine(9502), u"PDJJSL"_s, u"1"_s);
    TypeCountAt(RowOfLine(9502), u"PDYSSL"_s, u"1"_s);
    // Yes answers the pending question and Ok the message that the save succeeded, which appears
    // before the view changes.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    Select(no);
    EXPECT_EQ(Shown(), (QStringList {u"\"预确认\"数据正在修改中，切换数据之前是否进行保存?"_s, u"保存成功!"_s}));
    // The batch held 20 tablets and 15 were counted, so its difference is -5. Its value falls in
    // step, from 24.00 for 20 tablets to 18.00 for 15.
    EXPECT_EQ(snapshot(no), u"9501:-10:24.00,9502:-5:18.00,9503:0:24.00"_s);
    // Its line: 35 tablets are 3 boxes and 1 blister, 15 short.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || SJSL00 || '/' || coalesce(JLSJSL, 0)::float8 || ':'"
                             " || YKSL00 || ':' || SJLSJE, ',' order by YPNM00) from YF_YPPDMX where YPPDPC = :N"_sql,
                  {{u"N"_s, no}}),
        u"9501:3/1:-15:42.00,9502:4/0:0:24.00"_s);
    // The head carries the sum of its lines, 42.00 and 24.00, so it has to be worked out again
    // when one batch is corrected.
    EXPECT_EQ(Head(no, u"SJLSJE"_sql), u"66.00"_s);
    EXPECT_EQ(snapshot(other) + u' ' + lines(other), otherBefore);

    // With the flag false this is the final confirmation, which books the differences: 30 - 10 =
    // 20 in the first batch and 20 - 5 = 15 in the second, 35 together.
    ASSERT_EQ(ConfirmCountSheet(no, false, 1001, kPharmacy).Result, TCountStep::Done);
    EXPECT_DOUBLE_EQ(Stock(9501), 35);
    EXPECT_EQ(testDb->Scalar(u"select string_agg(KCLSH0 || ':' || YKKCSL, ',' order by KCLSH0) from YF_PCKCMX"
                             " where YFBMBH = 9501 and YPNM00 = 9501"_sql),
        u"9501:20,9502:15"_s);
    EXPECT_DOUBLE_EQ(Stock(9502), 40);
}

TEST_F(CountEntry, TypedBoxesMakeTheTotalAndSaveAddOrReplaceByTheSetting)
{
    const struct
    {
        const char* name;
        QString mode;
        QString afterTwoSaves;
    } cases[] = {{"add", u"0"_s, u"4/0"_s}, {"replace", u"1"_s, u"2/0"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes run on one database, so each has its own sheet and starts from uncounted
        // lines.
        const QString no = c.mode == u"0" ? u"957010"_s : u"957011"_s;
        Sheet(no, u"1"_s, 1);
        // Set before the window is opened, so the mode is in force by the time it loads.
        SysParam(u"YF_YPPDGXH"_s, c.mode);
        Open();
        Select(no);
        ASSERT_TRUE(form->cxGrid_PDMX->Editable());
        TypeCount(9501, u"PDJJSL"_s, u"2"_s);
        EXPECT_EQ(Cell(9501, u"PDSLKC"_s), u"4"_s) << "2 boxes of 2 blisters";
        EXPECT_TRUE(form->CountEditing());
        Save();
        EXPECT_EQ(Stored(no, 1, 9501), u"2/0"_s) << "the empty rest is sent as 0";
        EXPECT_EQ(Stored(no, 1, 9502), u"-/-"_s) << "a line without entry is skipped";
        EXPECT_FALSE(form->CountEditing());
        // The same 2 boxes saved again tell the modes apart: adding gives 4, replacing leaves 2.
        TypeCount(9501, u"PDJJSL"_s, u"2"_s);
        Save();
        EXPECT_EQ(Stored(no, 1, 9501), c.afterTwoSaves);
        EXPECT_TRUE(Shown().contains(u"保存成功!"_s));
        // Clears the messages, so that the second round cannot pass on the success message of the
        // first.
        prompter.Reset();
    }
}

TEST_F(CountEntry, BothFieldsEmptiedLeaveTheLineOutOfTheSave)
{
    const QString no = u"957012"_s;
    Sheet(no, u"1"_s, 1);
    // An earlier count of 5 is stored first, so a cleared line that was saved as 0, or as the 2
    // typed before, would show.
    Count(no, 1, 9501, 5);
    Open();
    Select(no);
    TypeCount(9501, u"PDJJSL"_s, u"2"_s);
    ASSERT_EQ(Cell(9501, u"PDSLKC"_s), u"4"_s);
    // An empty text takes the clearing branch of TypeCountAt. The total has to become empty as
    // well, not 0, since 0 would be a count.
    TypeCount(9501, u"PDJJSL"_s, {});
    EXPECT_EQ(Cell(9501, u"PDSLKC"_s), QString());
    Save();
    EXPECT_EQ(Stored(no, 1, 9501), u"5/-"_s);
}

TEST_F(CountEntry, EveryLineCountedRefusesTheWholeSaveAndARetryCountsEachLineOnce)
{
    const QString no = u"957020"_s;
    Sheet(no, u"1"_s, 1);
    // With this value a save is refused as long as a line of the sub-sheet has no count.
    SysParam(u"YF_YPPDWLR"_s, u"K"_s);
    Open();
    Select(no);
    TypeCount(9501, u"PDJJSL"_s, u"3"_s);
    Save();
    EXPECT_EQ(Shown().last(), u"存在没有录入实盘数量的药品，保存失败！"_s);
    EXPECT_EQ(Stored(no, 1, 9501), u"-/-"_s) << "nothing written";
    // The refusal must end the transaction the save began, or its locks would stay while the
    // counter types on.
    EXPECT_FALSE(connection->InTransaction());
    // The entry for 9501 survives the refusal, so the counter adds just the missing line. The
    // retry then sends both; had the first attempt left anything behind, 9501 would not stand at
    // 3.
    EXPECT_TRUE(form->CountEditing());

    TypeCount(9502, u"PDYSSL"_s, u"1"_s);
    EXPECT_TRUE(searchOpened) << "Enter on the last column taking entry opens the drug search";
    Save();
    EXPECT_EQ(Shown().last(), u"保存成功!"_s);
    EXPECT_EQ(Stored(no, 1, 9501), u"3/0"_s) << "counted once, not twice";
    EXPECT_EQ(Stored(no, 1, 9502), u"0/1"_s);
}

TEST_F(CountEntry, NoToThePendingQuestionDropsTheEntries)
{
    const QString no = u"957030"_s;
    Sheet(no, u"1"_s, 2);
    Open();
    Select(no);
    SelectNode(u"盘点子单1"_s);
    TypeCount(9501, u"PDJJSL"_s, u"2"_s);
    prompter.PushButton(PromptButton::No);
    SelectNode(u"盘点子单2"_s);
    EXPECT_EQ(Shown().last(), u"盘点数据正在录入中，切换数据之前是否进行保存?"_s);
    EXPECT_FALSE(form->CountEditing());
    // Nothing is pending any more, so coming back raises no question and no answer is queued for
    // it.
    SelectNode(u"盘点子单1"_s);
    EXPECT_EQ(Cell(9501, u"PDSLKC"_s), QString());
    EXPECT_EQ(Stored(no, 1, 9501), u"-/-"_s);

    TypeCount(9501, u"PDJJSL"_s, u"2"_s);
    // Two answers are needed this time: Yes to save, and Ok for the message the save shows before
    // the node changes.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    SelectNode(u"盘点子单2"_s);
    EXPECT_EQ(Stored(no, 1, 9501), u"2/0"_s) << "Yes saves before moving on";
}

TEST_F(CountEntry, DeletingADrugRemovesOnlyThatSubSheetsRow)
{
    const QString no = u"957040"_s;
    Sheet(no, u"0"_s, 3);
    Open();
    Select(no);
    // Makes sure the first record, selected next, is the drug whose deletion the question must
    // name.
    ASSERT_EQ(Row(9501), 0);
    form->QueryPDMX->SetRecNo(1);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDel->click();
    EXPECT_EQ(Shown().last(), u"确定要删除药品“盘点甲片”记录吗?"_s);
    // Three sub-sheets of two drugs make six rows. Five must remain, with 9501 still on sub-sheets
    // 2 and 3.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(PDZDH0 || ':' || YPNM00, ',' order by PDZDH0, YPNM00) from"
                             " YF_YPPDMX_TEMP where YPPDPC = :N"_sql,
                  {{u"N"_s, no}}),
        u"1:9502,2:9501,2:9502,3:9501,3:9502"_s);
    EXPECT_EQ(form->QueryPDMX->RecordCount(), 1);
}

TEST_F(CountEntry, TheDifferenceIsRedWhenShortBlueWhenOverElseNormal)
{
    const QString no = u"957050"_s;
    Sheet(no, u"1"_s, 1);
    // Book 5 boxes of each; 9501 counted short, 9502 over, 9503 exact.
    testDb->Exec(u"insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, PDDW00, ZHL000,"
                 " JLPDDW, JLZHL0, PDDJ00, GJJ000) values (nextval('SQ_YF_YPPDMX_TEMP_LSH000'), :N, 1, 9501, 9503,"
                 " 'PD03', '盘点丙片', '盒', 10, '板', 5, 3, 2)"_sql,
        {{u"N"_s, no}});
    // Fifty tablets are 5 boxes, as all three drugs have 10 to a box. Counts of 4, 6 and 5 boxes
    // then give one box short, one over and no difference.
    testDb->Exec(u"update YF_YPPDMX_TEMP set ZMJLSL = 50 where YPPDPC = :N"_sql, {{u"N"_s, no}});
    Count(no, 1, 9501, 4);
    Count(no, 1, 9502, 6);
    Count(no, 1, 9503, 5);
    Open();
    Select(no);
    TDataGrid* grid = form->cxGrid_PDMX;
    const int column = grid->ColumnIndexOfField(u"YKZSL0"_s);
    // The normal colour is taken from the name cell of the same row, so the test does not rely on
    // a fixed colour of the grid's style.
    const QColor normal = grid->CellTextColor(Row(9503), grid->ColumnIndexOfField(u"YPMC00"_s));
    EXPECT_EQ(Cell(9501, u"YKZSL0"_s), u"-1盒"_s);
    EXPECT_EQ(grid->CellTextColor(Row(9501), column), QColor(Qt::red));
    EXPECT_EQ(Cell(9502, u"YKZSL0"_s), u"1盒"_s);
    EXPECT_EQ(grid->CellTextColor(Row(9502), column), QColor(Qt::blue));
    EXPECT_EQ(Cell(9503, u"YKZSL0"_s), u"0"_s);
    EXPECT_EQ(grid->CellTextColor(Row(9503), column), normal);
}

// Tests the drug search dialog by itself, without the count window except in the last test. It
// gives three drugs known pinyin codes and sets the lookup defaults, which are globals shared by
// the whole program and are therefore put back in TearDown.
class CountSearch : public CountEntry
{
protected:
    void SetUp() override
    {
        CountEntry::SetUp();
        // Clearing the stop date makes none of the drugs stopped at the start, and removing the
        // pharmacy's default lets the operator's lookup setting take effect.
        testDb->Exec(u"update BM_YD0000 set PYSM00 = case YPNM00 when 9501 then 'ABJP' when 9502 then 'ABYP'"
                     " else 'BBP' end, TZRQ00 = null where YPNM00 in (9501, 9502, 9503);"
                     "delete from BM_TYZD00 where ZDMC00 = '选择盘点药品默认查询方式'"_sql);
        // The order of the three values must match the std::tie in TearDown.
        saved = {LookupRowLimit, LookupDirectFlag, LookupFieldIndex};
        LookupFieldIndex = 2;
        LookupDirectFlag = false;
        LookupRowLimit = 100;
    }
    void TearDown() override
    {
        delete dialog;
        dialog = nullptr;
        std::tie(LookupRowLimit, LookupDirectFlag, LookupFieldIndex) = saved;
        CountEntry::TearDown();
    }
    // The search over a sub-sheet, with the text typed.
    QStringList Search(const QString& no, const QString& subSheet, const QString& text, bool stopped = false)
    {
        // Each search builds a new dialog and destroys the last one, so a grid or query pointer
        // taken from it earlier is no longer valid.
        delete dialog;
        dialog = new TfrmYK_ShowPDYP;
        // Sheet and stopped filter are set before the text, as the rows are read right after
        // SetSearchText and must already be filtered by both.
        dialog->SetSheetFilter(no, subSheet);
        dialog->chkSFXSTY->setChecked(stopped);
        dialog->SetSearchText(text);
        QStringList found;
        Query* q = dialog->qryGetBMBM;
        for (int r = 0; r < q->RecordCount(); ++r)
            found << q->AsStringAt(r, q->FieldIndex(u"PYSM00"_s));
        return found;
    }
    std::tuple<int32_t, bool, quint8> saved;
    // Null until the first Search; belongs to the fixture, which deletes it before the next search
    // and in TearDown.
    TfrmYK_ShowPDYP* dialog = nullptr;
};

TEST_F(CountSearch, APinyinPrefixFindsTheLinesOfTheSubSheetUpToTheLimit)
{
    const QString no = u"957060"_s;
    // Both sub-sheets have 9501 and 9502, and 9503 is added to sub-sheet 1 alone. A search that
    // ignored the sub-sheet would find the first two twice.
    Sheet(no, u"1"_s, 2);
    testDb->Exec(u"insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YPNM00, YPBM00, YPMC00) values"
                 " (nextval('SQ_YF_YPPDMX_TEMP_LSH000'), :N, 1, 9503, 'PD03', '盘点丙片')"_sql,
        {{u"N"_s, no}});
    EXPECT_EQ(Search(no, u"1"_s, u"ab"_s), (QStringList {u"ABJP"_s, u"ABYP"_s}));
    EXPECT_TRUE(dialog->rbPYSM00->isChecked()) << "the operator's lookup default";
    QStringList keys;
    // The codes are the same on both sub-sheets, so the line keys found are looked up in the table
    // to prove that they come from sub-sheet 1.
    for (int r = 0; r < dialog->qryGetBMBM->RecordCount(); ++r)
        keys << dialog->qryGetBMBM->AsStringAt(r, dialog->qryGetBMBM->FieldIndex(u"LSH000"_s));
    EXPECT_EQ(testDb->Scalar(u"select string_agg(distinct PDZDH0::text, ',') from YF_YPPDMX_TEMP"
                             " where LSH000::text = any (string_to_array(:K, ','))"_sql,
                  {{u"K"_s, keys.join(u',')}}),
        u"1"_s);
    EXPECT_EQ(Search(no, u"1"_s, u"b"_s), (QStringList {u"BBP"_s})) << "a prefix, not a contained text";
    // With this flag the text may stand anywhere in the code, so "b" now finds ABJP and ABYP as
    // well as BBP.
    LookupDirectFlag = true;
    EXPECT_EQ(Search(no, u"1"_s, u"b"_s).size(), 3) << "contained";
    LookupRowLimit = 1;
    // Two lines match "ab" on sub-sheet 2, so a single row shows that the limit was applied.
    EXPECT_EQ(Search(no, u"2"_s, u"ab"_s).size(), 1);
    // Text that would end a quoted literal is only a value.
    LookupRowLimit = 100;
    EXPECT_EQ(Search(no, u"1"_s, u"a' or '1'='1"_s), QStringList());
    // The pharmacy's default overrides the operator's.
    testDb->Exec(u"insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) values ('选择盘点药品默认查询方式',"
                 " '9501', '01', '1')"_sql);
    Search(no, u"1"_s, {});
    EXPECT_TRUE(dialog->rbYPBM00->isChecked());
}

TEST_F(CountSearch, ASuspendedDrugIsFoundOnlyWithStoppedShownAndThenInFuchsia)
{
    const QString no = u"957061"_s;
    Sheet(no, u"1"_s, 1);
    // Suspends the drug in this pharmacy's stock only; the stop date in the drug's master record
    // is a separate mark and is set later in the test.
    testDb->Exec(u"update YF_YPKCXX set ZTBZ00 = '1' where YFBMBH = 9501 and YPNM00 = 9502"_sql);
    EXPECT_EQ(Search(no, u"1"_s, u"ab"_s), QStringList {u"ABJP"_s});
    EXPECT_EQ(Search(no, u"1"_s, u"ab"_s, true), (QStringList {u"ABJP"_s, u"ABYP"_s}));
    TDataGrid* grid = dialog->cxGrid_PDYP;
    // The earlier searches show ABJP first and ABYP second, so row 1 is the suspended drug and row
    // 0 the one that must keep its colour.
    EXPECT_EQ(grid->CellTextColor(1, grid->ColumnIndexOfField(u"YPMC00"_s)), QColor(Qt::magenta));
    EXPECT_NE(grid->CellTextColor(0, grid->ColumnIndexOfField(u"YPMC00"_s)), QColor(Qt::magenta));
    testDb->Exec(u"update BM_YD0000 set TZRQ00 = '20250101' where YPNM00 = 9502"_sql);
    Search(no, u"1"_s, u"ab"_s, true);
    // Fetched again, because the last search replaced the dialog that the old pointer belonged to.
    grid = dialog->cxGrid_PDYP;
    EXPECT_EQ(grid->CellTextColor(1, grid->ColumnIndexOfField(u"YPMC00"_s)), QColor(Qt::red)) << "red wins";
}

TEST_F(CountSearch, LocateMovesTheGridToTheChosenDrug)
{
    const QString no = u"957062"_s;
    Sheet(no, u"1"_s, 1);
    Open();
    Select(no);
    // Starts on the first record, so that ending on 9502 proves a move.
    form->QueryPDMX->First();
    WhenModal([this]() -> QWidget* { return form->SearchDialog(); },
        [this] {
            TfrmYK_ShowPDYP* d = form->SearchDialog();
            // The steps set no result themselves: Enter has to take the single match for "aby" and
            // close the dialog, or the click below would not return.
            d->edSRM->setText(u"aby"_s);
            Key(d->edSRM, Qt::Key_Return, u"\r"_s);
        });
    form->TBtnLocate->click();
    EXPECT_EQ(form->QueryPDMX->FieldByName(u"YPNM00"_s).AsString(), u"9502"_s);
    EXPECT_EQ(form->cxGrid_PDMX->Col(), form->cxGrid_PDMX->ColumnIndexOfField(u"PDJJSL"_s));
}

// Counts the cabinets wrote for the pharmacy.
class CabinetRow
{
public:
    // A row starts as unread and belongs to pharmacy 9501; the chained calls change that before
    // WriteTo stores it.
    CabinetRow(int drug, const QString& place, double quantity, const QString& unit)
        : drug_(drug)
        , place_(place)
        , quantity_(quantity)
        , unit_(unit)
    { }
    // Marks the row as already read into that sub-sheet. It returns the object itself, so WriteTo
    // can follow in the same expression.
    CabinetRow& ReadBy(const QString& sheet, int subSheet)
    {
        sheet_ = sheet;
        subSheet_ = subSheet;
        return *this;
    }
    CabinetRow& Of(int pharmacy)
    {
        pharmacy_ = pharmacy;
        return *this;
    }
    // The row's key.
    QString WriteTo(const TestDatabase& db) const
    {
        // Code, name and size are copied from the drug's master record, so the drug must exist
        // there or no row is written. A sheet of "0" stands for unread: it gives the mark N and
        // leaves sheet, sub-sheet and reading time null. Each call writes another row.
        return db.Scalar(u"insert into IRON_YPPDXX (MXID00, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, YPCFWZ, YPPDSL,"
                         " YPPDDW, CZRQSJ, SFDQ00, YPPDPC, PDZDH0, DQRQSJ) select nextval('SQ_IRON_YPPDXX_MXID00'), :F,"
                         " d.YPNM00, d.YPBM00, d.YPMC00, d.YPGG00, :P, :Q, :U, '2026010108:00:00',"
                         " case when :S = '0' then 'N' else 'Y' end, cast(nullif(:S, '0') as numeric),"
                         " cast(nullif(:K, '0') as numeric), case when :S = '0' then null else '2026010109:00:00' end"
                         " from BM_YD0000 d where d.YPNM00 = :D returning MXID00"_sql,
            {{u"F"_s, pharmacy_}, {u"P"_s, place_}, {u"Q"_s, quantity_}, {u"U"_s, unit_}, {u"S"_s, sheet_},
                {u"K"_s, QString::number(subSheet_)}, {u"D"_s, drug_}});
    }

private:
    int drug_;
    QString place_;
    double quantity_;
    QString unit_;
    QString sheet_ = QStringLiteral("0");
    int subSheet_ = 0;
    int pharmacy_ = 9501;
};

// Tests the reading of cabinet counts into a sub-sheet. A read marks the cabinet rows and fills
// the lines in a transaction that stays open until the counter saves or drops the entries, so the
// tests check marks and stored counts from outside it.
class CabinetRead : public CountEntry
{
protected:
    void SetUp() override
    {
        CountEntry::SetUp();
        // Leaves just the rows the test writes itself, as other rows of this pharmacy would show
        // up in the lists and captions compared.
        testDb->Exec(u"delete from IRON_YPPDXX where YFBMBH = 9501"_sql);
    }
    QString Stamp(const QString& key) const
    {
        // Gives mark, sheet and sub-sheet in one text: "N - -" for an unread row, "Y 957080 1" for
        // one read into sub-sheet 1 of that sheet.
        return testDb->Scalar(u"select coalesce(SFDQ00, '-') || ' ' || coalesce(YPPDPC::text, '-') || ' ' ||"
                              " coalesce(PDZDH0::text, '-') from IRON_YPPDXX where MXID00 = :K"_sql,
            {{u"K"_s, key}});
    }
    // Opens the read dialog from the window and runs the steps in it while it is shown.
    void WithDialog(const std::function<void(TFrmYF_IRONPDMX*)>& steps)
    {
        // The steps are armed before the click, which returns only when the dialog has closed.
        WhenModal([this]() -> QWidget* { return form->CabinetDialog(); },
            [this, steps] {
                TFrmYF_IRONPDMX* d = form->CabinetDialog();
                steps(d);
                // A confirmed read closes the dialog itself. If the steps left it open, it is
                // cancelled here, as the test would otherwise hang in the click.
                if (d->isVisible())
                    d->SetModalResult(ModalResult::Cancel);
            });
        form->TBtn_DQALPD->click();
    }
    static void Check(TFrmYF_IRONPDMX* d, const QString& place)
    {
        // Ticks the place by its text. A name that is not in the list ticks nothing, which then
        // shows as missing rows.
        for (int i = 0; i < d->cxCCBox_Iron->count(); ++i)
            if (d->cxCCBox_Iron->item(i)->text() == place)
                d->cxCCBox_Iron->item(i)->setCheckState(Qt::Checked);
    }
    static QStringList Listed(TFrmYF_IRONPDMX* d)
    {
        QStringList rows;
        Query* q = d->qryIron;
        // Before a place is ticked the query may still be closed, which counts as no rows.
        for (int r = 0; q->Active() && r < q->RecordCount(); ++r)
            rows << q->AsStringAt(r, q->FieldIndex(u"MXID00"_s)) + u':' + q->AsStringAt(r, q->FieldIndex(u"XZ0000"_s));
        return rows;
    }
};

TEST_F(CabinetRead, TheListShowsUnreadRowsAndThoseOfThisSubSheetOfTheCheckedPlaces)
{
    const QString no = u"957070"_s;
    Sheet(no, u"1"_s, 2);
    const QString unread = CabinetRow(9501, u"A柜"_s, 2, u"盒"_s).WriteTo(*testDb);
    const QString mine = CabinetRow(9502, u"A柜"_s, 1, u"盒"_s).ReadBy(no, 1).WriteTo(*testDb);
    const QString other = CabinetRow(9502, u"B柜"_s, 1, u"盒"_s).ReadBy(no, 2).WriteTo(*testDb);
    Open();
    Select(no);
    SelectNode(u"盘点子单1"_s);
    // Filled while the dialog is open and checked after it has closed, when its query can no
    // longer be relied on.
    QStringList before, after;
    QString caption;
    WithDialog([&](TFrmYF_IRONPDMX* d) {
        caption = d->windowTitle();
        before = Listed(d);
        Check(d, u"A柜"_s);
        Check(d, u"B柜"_s);
        after = Listed(d);
    });
    EXPECT_EQ(before, QStringList()) << "no place checked, no rows";
    // The unread row comes marked for reading and the one this sub-sheet has read comes unmarked.
    // The row read by sub-sheet 2 is left out although its place is ticked.
    EXPECT_EQ(after, (QStringList {unread + u":Y"_s, mine + u":N"_s}));
    EXPECT_EQ(caption,
        u"艾隆盘点明细  盘点单号 957070  盘点子单 1  已读取: A柜--子单:1;B柜--子单:2"
        "  已读取的只能使用原子单进行再次读取！"_s);
    EXPECT_FALSE(connection->InTransaction()) << "a cancelled dialog leaves nothing open";
}

TEST_F(CabinetRead, TheDemoCabinetsFillBoxesAndBlistersAndNameWhatNoLineTakes)
{
    // The outpatient pharmacy's cabinets in the demo; a sheet of amoxicillin and the granules.
    CurDeptNo = 401;
    const QString no = u"957080"_s;
    // Written by hand because this sheet belongs to pharmacy 401, where the other tests work with
    // 9501. It starts in state 1, counting, with a single counter.
    testDb->Exec(
        u"insert into YF_YPPD00 (YPPDPC, YFBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00, PDRQ00, PDSJ00, PDFS00,"
        " PDRS00, PDZT00, SFQR00, SFTZYW, SFQCJZ) values (:N, 401, 1001, '0', '0', '0', '0',"
        " to_char(now(), 'YYYYMMDD'), '08:00:00', '1', 1, '1', 'N', 'N', '0')"_sql,
        {{u"N"_s, no}});
    // Pack sizes and units come from the drug master, as the read has to turn the cabinets'
    // quantities into boxes and blisters of these very drugs.
    testDb->Exec(u"insert into YF_YPPDMX_TEMP (LSH000, YPPDPC, PDZDH0, YFBMBH, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
                 " ZHL000, JLPDDW, JLZHL0, PDDJ00, GJJ000) select nextval('SQ_YF_YPPDMX_TEMP_LSH000'), :N, 1, 401,"
                 " YPNM00, YPBM00, YPMC00, YPGG00, KCDW00, K2J000, ZJJLDW, ZJJL2J, LSJ000, GJJ000 from BM_YD0000"
                 " where YPNM00 in (1001, 1101) order by YPNM00"_sql,
        {{u"N"_s, no}});
    // The host hands over the system parameters the demo database holds.
    SysParam(u"MZPY_SYBYJYF"_s, testDb->Scalar(u"select VALUE0 from XT_XTCS00 where NAME00 = 'MZPY_SYBYJYF'"_sql));
    Open();
    Select(no);
    ASSERT_TRUE(form->TBtn_DQALPD->isVisible()) << "the demo's cabinets are 401's";
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    WithDialog([&](TFrmYF_IRONPDMX* d) {
        Check(d, u"A柜"_s);
        Check(d, u"B柜"_s);
        d->TBtnYQR->click();
    });
    EXPECT_EQ(Shown().at(0), u"是否读取艾隆: A柜,B柜 选中的盘点药品？"_s);
    // The syringe has no line on this sheet, so its count cannot be filled in; the message names
    // it for the counter to deal with by hand.
    EXPECT_EQ(Shown().at(1),
        u"艾隆盘点信息读取成功,请及时核对并手动保存盘点子单,以下信息请手动核对：\n"
        "W0001 一次性注射器 3盒"_s);
    EXPECT_TRUE(form->CountEditing());
    EXPECT_EQ(Cell(1001, u"SJSLKC"_s), u"19盒1板"_s);
    EXPECT_EQ(Cell(1101, u"SJSLKC"_s), u"20盒"_s);
    // Nothing is committed until the save.
    EXPECT_EQ(Stored(no, 1, 1001), u"-/-"_s);
    // The window has already read the rows, but its transaction is still open, so from outside
    // they look unread.
    EXPECT_EQ(Stamp(u"7301"_s), u"N - -"_s);
    Save();
    EXPECT_EQ(Stored(no, 1, 1001), u"19/1"_s);
    // The granules came out in whole boxes, so their rest stays null, while 1001 has a blister
    // besides its 19 boxes.
    EXPECT_EQ(Stored(no, 1, 1101), u"20/-"_s);
    // The marks become visible together with the counts: the save commits both, so a row cannot be
    // marked as read without its count being stored.
    for (const char16_t* key : {u"7301", u"7302", u"7303", u"7304"})
        EXPECT_EQ(Stamp(QString::fromUtf16(key)), u"Y 957080 1"_s);
}

TEST_F(CabinetRead, NothingMarkedNoAndARefusalLeaveNoStamp)
{
    const QString no = u"957090"_s;
    Sheet(no, u"1"_s, 1);
    const QString key = CabinetRow(9501, u"A柜"_s, 2, u"盒"_s).WriteTo(*testDb);
    Open();
    Select(no);
    // All three cases use the same sheet and cabinet row. That works because each must leave the
    // row unread, which is checked at the end of every round.
    const struct
    {
        const char* name;
        std::function<void(TFrmYF_IRONPDMX*)> steps;
        QList<PromptButton> answers;
        QString shown;
    } cases[] = {
        {"nothing marked",
            [](TFrmYF_IRONPDMX* d) {
                Check(d, u"A柜"_s);
                // Ticking the place lists its row already marked, so the marks have to be taken
                // off to reach the refusal.
                d->Tbtn_UnSelectAll->click();
                d->TBtnYQR->click();
            },
            {PromptButton::Ok}, u"没有选择要读取的药品盘点记录！"_s},
        {"No at the question",
            [](TFrmYF_IRONPDMX* d) {
                Check(d, u"A柜"_s);
                d->TBtnYQR->click();
            },
            {PromptButton::No}, u"是否读取艾隆: A柜 选中的盘点药品？"_s},
        {"the sheet left counting meanwhile",
            [this, no](TFrmYF_IRONPDMX* d) {
                // Changes the sheet's state behind the open dialog, as another workstation would.
                // The read must therefore look at the state again and not trust what the window
                // loaded. The state is put back afterwards for the count checks that follow.
                testDb->Exec(u"update YF_YPPD00 set PDZT00 = '2' where YPPDPC = :N"_sql, {{u"N"_s, no}});
                Check(d, u"A柜"_s);
                d->TBtnYQR->click();
                testDb->Exec(u"update YF_YPPD00 set PDZT00 = '1' where YPPDPC = :N"_sql, {{u"N"_s, no}});
            },
            {PromptButton::Yes, PromptButton::Ok}, u"盘点单957090不在录入状态,不能读取艾隆盘点信息!"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        for (const PromptButton b : c.answers)
            prompter.PushButton(b);
        WithDialog(c.steps);
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().last(), c.shown);
        EXPECT_FALSE(form->CountEditing());
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Stamp(key), u"N - -"_s);
        EXPECT_EQ(Stored(no, 1, 9501), u"-/-"_s);
    }
}

TEST_F(CabinetRead, NoToThePendingQuestionUndoesARead)
{
    const QString no = u"957091"_s;
    Sheet(no, u"1"_s, 2);
    const QString key = CabinetRow(9501, u"A柜"_s, 1, u"片"_s).WriteTo(*testDb);
    // A second row of the same drug and place: 1 and 14 tablets must be added before they are
    // split, as 15 tablets make one box of 10 and one blister of 5.
    CabinetRow(9501, u"A柜"_s, 14, u"片"_s).WriteTo(*testDb);
    Open();
    Select(no);
    SelectNode(u"盘点子单2"_s);
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Ok);
    WithDialog([](TFrmYF_IRONPDMX* d) {
        Check(d, u"A柜"_s);
        d->TBtnYQR->click();
    });
    EXPECT_EQ(Cell(9501, u"SJSLKC"_s), u"1盒1板"_s) << "15 tablets: a box and the rest in blisters";
    prompter.PushButton(PromptButton::No);
    // Leaving the node with No rolls the read back, so the row is free to be read again and
    // sub-sheet 2 has no counts.
    SelectNode(u"盘点子单1"_s);
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Stamp(key), u"N - -"_s);
    EXPECT_EQ(Stored(no, 2, 9501), u"-/-"_s);
}

TEST_F(CountEntry, TwoCountersSavingTheirSubSheetsAtOnceKeepBothCounts)
{
    const QString no = u"957100"_s;
    Sheet(no, u"1"_s, 2);
    // Builds the entry one counter would save for 9501, looking up the key of that sub-sheet's own
    // line. The two savers therefore touch different rows.
    auto line = [&](int subSheet, const QString& whole) {
        return TCountEntry {testDb->Scalar(u"select LSH000 from YF_YPPDMX_TEMP where YPPDPC = :N and PDZDH0 = :S"
                                           " and YPNM00 = 9501"_sql,
                                {{u"N"_s, no}, {u"S"_s, subSheet}}),
            no, whole, {}, whole, {}, u"1"_s};
    };
    // Starts at -1, so a thread that never got to its save cannot be taken for one that succeeded.
    std::atomic<int> otherResult {-1};
    {
        Transaction mine;
        ASSERT_EQ(SaveCountEntries({line(1, u"2"_s)}, kPharmacy, false, false).Result, TCountSave::Saved);
        std::thread other([&] {
            std::unique_ptr<Database> db = testDb->Connect();
            otherResult = SaveCountEntries({line(2, u"3"_s)}, kPharmacy, false, false, db.get()).Result;
        });
        // Joined while the first save is still uncommitted. This is the point of the test: if a
        // save locked the whole sheet, the second would wait for a commit that comes only after
        // this join, and the test would hang.
        other.join();
        mine.Commit();
    }
    EXPECT_EQ(otherResult.load(), int(TCountSave::Saved)) << "the other counter was not held up";
    EXPECT_EQ(Stored(no, 1, 9501), u"2/0"_s);
    EXPECT_EQ(Stored(no, 2, 9501), u"3/0"_s);
}

TEST_F(CabinetRead, TwoSubSheetsReadingTheSameRowsAtOnceReadEachRowOnce)
{
    const QString no = u"957110"_s;
    Sheet(no, u"1"_s, 2);
    const QString key = CabinetRow(9501, u"A柜"_s, 2, u"盒"_s).WriteTo(*testDb);
    // Stands in for the counter's Yes to the read question, since no window is involved here.
    auto yes = [](const QString&) { return true; };
    std::atomic<bool> started {false};
    std::atomic<int> otherStamped {-1};
    {
        Transaction mine;
        StoredProc proc(u"SP_YF_DQALPDXX"_s);
        // Marks the row and fills sub-sheet 1 in a transaction that is still open, so the second
        // reader meets a locked row and not a finished read.
        const TCabinetRead read
            = ReadCabinetCounts(proc, kPharmacy, no, u"1"_s, {key.toLongLong()}, u"A柜"_s, 1001, yes);
        ASSERT_EQ(read.Result, TCabinetRead::Read) << read.Message.toStdString();
        std::thread other([&] {
            std::unique_ptr<Database> db = testDb->Connect();
            Transaction theirs(db.get());
            StoredProc otherProc(u"SP_YF_DQALPDXX"_s, db.get());
            started = true;
            const TCabinetRead r = ReadCabinetCounts(
                otherProc, kPharmacy, no, u"2"_s, {key.toLongLong()}, u"A柜"_s, 1002, yes, db.get());
            otherStamped = r.Stamped;
            theirs.Commit();
        });
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // started only says that the thread is about to call. The pause gives the call time to
        // reach the locked row before the commit releases it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        mine.Commit();
        // Joined after the commit, unlike in the test above: the second reader waits for this
        // transaction, so joining first would block for good.
        other.join();
    }
    EXPECT_EQ(otherStamped.load(), 0) << "the row was taken by sub-sheet 1 meanwhile";
    EXPECT_EQ(Stamp(key), u"Y 957110 1"_s);
    EXPECT_EQ(Stored(no, 1, 9501), u"2/-"_s);
    // The second reader found the row already marked when its wait ended, so the 2 boxes stand on
    // sub-sheet 1 alone and are not counted twice.
    EXPECT_EQ(Stored(no, 2, 9501), u"-/-"_s);
}

} // namespace
