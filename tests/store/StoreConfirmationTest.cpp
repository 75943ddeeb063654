// The drug store's confirmation of the requisitions sent to it: the list, each workstation's batch
// allocation, the quantity normalisation, the confirmation into a stock-out and its refusals, the receiver
// check, send-back, acceptance, forwarding and the refresh on the timer.
#include "StoreConfirmationFixture.h"

#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "PasswordForms.h"
#include "uLogFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

// Reads one field of every record by its index, in the query's own order, so a position in the
// result can serve as a grid row number, as the acceptance test uses it. Values are trimmed, so
// padding does not affect the comparisons.
QStringList Column(Query* q, const QString& field)
{
    QStringList values;
    for (int r = 0; r < q->RecordCount(); ++r)
        values << q->AsStringAt(r, q->FieldIndex(field)).trimmed();
    return values;
}

// The listed requisitions of these tests (other demo files send requisitions to the store too), sorted.
QStringList Ours(Query* list)
{
    QStringList ours;
    for (const QString& no : Column(list, u"YPQLDH"_s))
        if (no.startsWith(u"SC77"_s) || no == u"0000009701"_s)
            ours << no;
    // Sorting frees the expected lists from the order in which the window shows its rows.
    ours.sort();
    return ours;
}

// Packs and units are turned into units, then split again by the factor: 2 packs and 5 units at 4
// a pack are 13 units, so 3 packs and 1 unit; 1.5 packs are 6 units, so 1 and 2. Empty text counts
// as zero. Text that is no number comes back unchanged with Valid false.
TEST(StoreQuantity, PacksAndUnitsAreNormalisedByTheDrugsFactor)
{
    const struct
    {
        // Quantities are passed and returned as text, because a cell can hold an empty or
        // non-numeric entry.
        QString packs, units, factor, whole, rest;
        bool valid;
    } cases[] = {
        {u"2"_s, u"5"_s, u"4"_s, u"3"_s, u"1"_s, true},
        {u"1.5"_s, u"0"_s, u"4"_s, u"1"_s, u"2"_s, true},
        {u""_s, u""_s, u"4"_s, u"0"_s, u"0"_s, true},
        // No factor: 999999 units a pack.
        {u"0"_s, u"999999"_s, u""_s, u"1"_s, u"0"_s, true},
        {u"0"_s, u"999999"_s, u"0"_s, u"1"_s, u"0"_s, true},
        // Kept: −1 pack with no units stays −1 (the confirmation refuses it).
        {u"-1"_s, u"0"_s, u"4"_s, u"-1"_s, u"0"_s, true},
        {u"abc"_s, u"1"_s, u"4"_s, u"abc"_s, u"1"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.packs + u'+' + c.units + u'/' + c.factor).toStdString());
        const TPackSplit split = NormalisePack(c.packs, c.units, c.factor);
        EXPECT_EQ(split.Whole, c.whole);
        EXPECT_EQ(split.Rest, c.rest);
        EXPECT_EQ(split.Valid, c.valid);
    }
}

// Every batch is checked against its own sign and stock, and only if all pass are they summed and
// normalised. With 4 units a pack, 1+3 and 0+2 make 9 units, so the line gets 2 packs and 1 unit.
TEST(StoreAllocationCheck, BatchesWithinSignAndStockGiveTheLinesQuantity)
{
    // The first two members are the same in every case, since no case varies them; only the taken
    // quantity and the stock differ.
    const auto batch = [](const QString& packs, const QString& units, double stockPacks, double stockUnits) {
        return TBatchAllocation {u"1"_s, u"1"_s, packs, units, stockPacks, stockUnits};
    };
    const struct
    {
        const char* name;
        QList<TBatchAllocation> batches;
        // Zero-based index of the batch that is refused, or -1 when all pass; in the case with
        // more packs than the batch, the first batch is fine and the second gives 1.
        int row;
        QString warning, whole, rest;
    } cases[] = {
        {"two batches summed", {batch(u"1"_s, u"3"_s, 2, 0), batch(u"0"_s, u"2"_s, 5, 0)}, -1, {}, u"2"_s, u"1"_s},
        {"all of a batch", {batch(u"2"_s, u"2"_s, 2, 2)}, -1, {}, u"2"_s, u"2"_s},
        {"both negative", {batch(u"-1"_s, u"-1"_s, 2, 0)}, 0, u"领用数量不能为负!"_s, {}, {}},
        {"a negative pack alone passes", {batch(u"-1"_s, u"0"_s, 2, 0)}, -1, {}, u"-1"_s, u"0"_s},
        {"more packs than the batch", {batch(u"1"_s, u"0"_s, 2, 0), batch(u"3"_s, u"0"_s, 2, 0)}, 1,
            u"领用数量不能超过现有库存!"_s, {}, {}},
        {"all packs and more units", {batch(u"2"_s, u"3"_s, 2, 2)}, 0, u"领用数量不能超过现有库存!"_s, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAllocationCheck check = CheckBatchAllocation(c.batches, u"4"_s);
        EXPECT_EQ(check.Row, c.row);
        EXPECT_EQ(check.Warning, c.warning);
        // A refused case has no expected sum, so Issued is compared only after a pass.
        if (check.Passed()) {
            EXPECT_EQ(check.Issued.Whole, c.whole);
            EXPECT_EQ(check.Issued.Rest, c.rest);
        }
    }
}

// Adds to the suite's fixture a finer pack factor, readers of issued and allocated quantities that
// print without trailing zeros, and an editor for one batch row. The changes made here to the drug
// and the demo line are undone by ResetData at the next SetUp.
class StoreConfirmation : public StoreConfirmationSuite
{
protected:
    // 1001 as 4 板 of 6 units a box of 24, the demo line measured alike.
    void FourUnitsABox()
    {
        // The box stays at 24 units (4 × 6 instead of 2 × 12), so the stock and batch quantities
        // of the fixture still mean the same number of boxes, but a rest can now run up to 3 板.
        // Call it before Open, so that the window reads the new factor.
        testDb->Exec(u"update BM_YD0000 set K2ZJJL = 4, ZJJL2J = 6 where YPNM00 = 1001"_sql);
        // The line carries its own units per 板, so it must change together with the drug, or the
        // two would disagree on the size of a 板.
        testDb->Exec(u"update YK_YPQLMX set JLZHL0 = 6 where YPQLPC = 9701"_sql);
    }
    // Issued quantity stored on a requisition line, as "packs+units". The cast through float8
    // drops trailing zeros, so a numeric 3.0000 reads as 3. If either column is null the whole
    // text is null, because || passes null on.
    QString Line(int line) const
    {
        return Scalar(u"select cast(cast(SFSL00 as float8) as text) || '+' || cast(cast(JLSFSL as float8) as text)"
                      " from YK_YPQLMX where YPQLPC = :L"_sql,
            {{u"L"_s, line}});
    }
    // Allocation rows of a line for one station, as "batch:packs+units", sorted by expiry, then
    // batch number, then larger quantity first. Pass another process number to see that a second
    // station's rows were left alone.
    QString Rows(int line, int process = kProcess) const
    {
        return Scalar(u"select string_agg(RKPC00 || ':' || cast(cast(PCLYSL as float8) as text) || '+'"
                      " || cast(cast(JLQLSL as float8) as text), ' ' order by YPSXRQ, SCPH00, PCLYSL desc)"
                      " from YK_YPQLMX_TEMP where SYSPID = :P and YPQLPC = :L"_sql,
            {{u"P"_s, process}, {u"L"_s, line}});
    }
    // Types a quantity into one batch through the window's own edit method, so its normalisation
    // runs as for the user. The row counts from 1, and the cursor stays on it afterwards.
    void Batch(int row, const QString& packs, const QString& units)
    {
        // EditBatchAllocation takes no row number, so the cursor has to stand on the batch before
        // either value is set.
        form->QueryBatches->SetRecNo(row);
        form->EditBatchAllocation(u"QLSL00"_s, packs);
        form->EditBatchAllocation(u"JLQLSL"_s, units);
    }
};

// One requisition that belongs in the list and four that each break a single condition: an old
// date, another store, another type and a status that is no longer sent. A failure therefore
// points at the condition that was lost.
TEST_F(StoreConfirmation, TheListHoldsTheRequisitionsSentToTheStoreInTheDates)
{
    Sent(u"SC770001"_s);
    Sent(u"SC770002"_s, 401, 501, u"05"_s, u"20200101"_s);
    Sent(u"SC770003"_s, 401, 502);
    Sent(u"SC770004"_s, 401, 501, u"25"_s);
    Sent(u"SC770005"_s);
    // Sent writes status '0' in every case, so the status that hides this one has to be set
    // afterwards.
    testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '3' where YPQLDH = 'SC770005'"_sql);
    Open();
    EXPECT_EQ(Ours(form->QueryList), (QStringList {u"0000009701"_s, u"SC770001"_s}));
    EXPECT_EQ(form->CmbSLDW->itemText(0), u"全部"_s);
    // The first entry stands for all receivers and carries the value -1 in place of a department
    // number.
    EXPECT_EQ(form->CmbSLDW->Values.value(0), u"-1"_s);
    EXPECT_NE(form->CmbSLDW->findText(u"门诊药房"_s), -1);
    EXPECT_TRUE(form->DBGridList->ColumnByField(u"CKQXMC"_s)->Visible());

    // One receiver: its requisitions only, without the receiver column.
    form->CmbSLDW->setCurrentIndex(form->CmbSLDW->findText(u"住院药房"_s));
    // Lets events queued by the change of receiver run before the list is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(Ours(form->QueryList), QStringList {u"0000009701"_s});
    // Looks at the whole list, not just the rows of these tests: no requisition of department 401
    // may remain while 402 is chosen.
    EXPECT_EQ(Column(form->QueryList, u"CKQXBH"_s).filter(u"401"_s), QStringList {});
    EXPECT_FALSE(form->DBGridList->ColumnByField(u"CKQXMC"_s)->Visible());
    // Going back to all receivers must restore both the rows and the receiver column, so the
    // filter leaves nothing behind.
    form->CmbSLDW->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Ours(form->QueryList), (QStringList {u"0000009701"_s, u"SC770001"_s}));
    EXPECT_TRUE(form->DBGridList->ColumnByField(u"CKQXMC"_s)->Visible());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
}

// Work rows are keyed by station (SYSPID), so two stations can allocate the same line side by
// side. Opening and closing the window must touch the rows of 7701 alone; the row of 9999 is
// compared both times.
TEST_F(StoreConfirmation, TheCurrentRequisitionGetsThisStationsBatchesByExpiryAndLeavesOthersRows)
{
    // Another workstation's allocation of the same line.
    testDb->Exec(u"insert into YK_YPQLMX_TEMP (SYSPID, YPQLDH, YPQLPC, YPNM00, CKLXBH, RKPC00, PCKCSL, PCLYSL,"
                 " JLQLSL) values (9999, '0000009701', 9701, 1001, '05', 1, 100, 3, 0)"_sql);
    // Opening makes the demo requisition current, and that alone fills this station's work rows;
    // no button is pressed.
    Open();
    // 3 boxes and 1 板 (84 units): the batch expiring first gives its 2 boxes, the next the rest.
    EXPECT_EQ(Rows(9701), u"9701:2+0 1:1+1"_s);
    // The line asks for 2 boxes and the first batch holds 3, so it covers them all; the later
    // batch is still listed, with zero, so the user can shift quantity to it.
    EXPECT_EQ(Rows(9702), u"9702:2+0 4:0+0"_s);
    EXPECT_EQ(Column(form->QueryBatches, u"SCPH00"_s), (QStringList {u"Q9701"_s, u"A2401"_s}));
    EXPECT_EQ(Column(form->QueryBatches, u"QLSL00"_s), (QStringList {u"2"_s, u"1"_s}));
    EXPECT_EQ(Rows(9701, 9999), u"1:3+0"_s);

    // Closing deletes this station's rows only.
    form->CloseForm();
    // Closing only schedules the deletion of the form, and processEvents does not deliver
    // DeferredDelete events at this level, so they are sent explicitly. The QPointer then turns
    // null and TearDown has nothing left to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPQLMX_TEMP where SYSPID = 7701"_sql), u"0"_s);
    EXPECT_EQ(Rows(9701, 9999), u"1:3+0"_s);
}

// Editing either half of the issued quantity normalises both halves and allocates the batches
// anew; an entry that is no number changes neither the line nor the batches.
TEST_F(StoreConfirmation, AnIssuedQuantityIsNormalisedAndItsBatchesRebuilt)
{
    FourUnitsABox();
    // 5 loose 板 are already on the line when 2 boxes are typed: 2 × 4 + 5 = 13 板, which become 3
    // boxes and 1 板.
    testDb->Exec(u"update YK_YPQLMX set JLSFSL = 5 where YPQLPC = 9701"_sql);
    Open();
    form->EditLineIssued(u"SFSL00"_s, u"2"_s);
    EXPECT_EQ(form->QueryLines->FieldByName(u"SFSL00"_s).AsString(), u"3"_s);
    EXPECT_EQ(form->QueryLines->FieldByName(u"JLSFSL"_s).AsString(), u"1"_s);
    // 3 boxes and 1 板 of 6: 78 units, 48 from the first batch.
    EXPECT_EQ(Rows(9701), u"9701:2+0 1:1+1"_s);
    // 3 boxes and 1 of 4 板 are 3.25 boxes; at 12 a box that is 39.
    EXPECT_DOUBLE_EQ(form->QueryLines->FieldByName(u"C_SFJE"_s).AsFloat(), 39.0);

    // Without the loose 板 the line is 72 units: 48 from the first batch and 24, one whole box,
    // from the next.
    form->EditLineIssued(u"JLSFSL"_s, u"0"_s);
    EXPECT_EQ(Rows(9701), u"9701:2+0 1:1+0"_s);
    EXPECT_TRUE(Shown().isEmpty());
    // After the warning the line shows its former quantity again, and the allocation built from it
    // stays as it was.
    form->EditLineIssued(u"SFSL00"_s, u"两盒"_s);
    EXPECT_TRUE(Shown().contains(u"输入的数据非有效数字！"_s));
    EXPECT_EQ(form->QueryLines->FieldByName(u"SFSL00"_s).AsString(), u"3"_s);
    EXPECT_EQ(Rows(9701), u"9701:2+0 1:1+0"_s);
}

// Here the flow runs the other way: the user edits the batches and Select writes their sum to the
// line. One refused batch keeps the line as it was.
TEST_F(StoreConfirmation, SelectSetsTheLineFromItsBatchesWhenEveryBatchPasses)
{
    FourUnitsABox();
    Open();
    // 1+3 and 0+2 at 4 板 a box are 9 板, so the line becomes 2 boxes and 1 板.
    Batch(1, u"1"_s, u"3"_s);
    Batch(2, u"0"_s, u"2"_s);
    EXPECT_TRUE(form->SelectClick());
    EXPECT_EQ(Line(9701), u"2+1"_s);
    // The batches keep the split the user typed; setting the line from them does not allocate by
    // expiry again.
    EXPECT_EQ(Rows(9701), u"9701:1+3 1:0+2"_s);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();

    const struct
    {
        QString packs, units, warning;
    } refused[] = {// all 2 boxes of the batch and 1 板 more
        {u"2"_s, u"1"_s, u"领用数量不能超过现有库存!"_s},
        // −5 板 are normalised to −1 box and −1 板
        {u"0"_s, u"-5"_s, u"领用数量不能为负!"_s}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.warning.toStdString());
        // Clears the log, so that the comparison below sees the warning of this case alone.
        prompter.Reset();
        Batch(1, c.packs, c.units);
        Batch(2, u"0"_s, u"0"_s);
        // SelectClick returns true for a refusal as well, so the result has to be judged by the
        // warning and the stored line.
        EXPECT_TRUE(form->SelectClick());
        EXPECT_EQ(Shown(), QStringList {c.warning});
        EXPECT_EQ(Line(9701), u"2+1"_s);
        // The edit of the second batch left the cursor there; the refusal brings it back to the
        // offending batch, on the pack column, ready for correction.
        EXPECT_EQ(form->QueryBatches->RecNo(), 1);
        EXPECT_EQ(form->DBGridBatches->Col(), form->DBGridBatches->ColumnIndexOfField(u"QLSL00"_s));
    }
}

// Follows one confirmation through all it writes: the requisition's status and stock-out number,
// the stock-out with one line per batch used, the stock of drug and batch, the issued quantities,
// and the removal of the work rows.
TEST_F(StoreConfirmation, ConfirmingBooksTheStoresStockOutBatchByBatch)
{
    // Stock is compared as a difference from here, so the test does not depend on how much the
    // other batches hold.
    const double drug = StoreStock(1001);
    const double other = StoreStock(1101);
    // The window fills the issued quantity of the line it stands on, but this second line is still
    // null after ResetData, and a line without one is refused. It is set before Open so the window
    // loads it.
    testDb->Exec(u"update YK_YPQLMX set SFSL00 = 2, JLSFSL = 0 where YPQLPC = 9702"_sql);
    Open();
    // Answers are used in the order of the prompts: the question, two messages, and No to
    // printing.
    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::Ok, PromptButton::No});
    form->ConfirmClick();
    EXPECT_EQ(
        Shown(), (QStringList {u"该申领单将确认出库,是否继续?"_s, u"确认成功!"_s, u"确认成功!"_s, u"是否打印?"_s}));

    EXPECT_EQ(Header(u"QLZT00"_s), u"1"_s);
    const QString out = Header(u"CKDH00"_s);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(Scalar(u"select CKZT00 || ':' || YFBMBH || ':' || CKBMBH from YF_YPCKD0 where CKDH00 = :N"_sql,
                  {{u"N"_s, out}}),
        u"1:501:402"_s);
    // Quantities are booked in boxes: the second batch gives 1 box and 1 板 of 12, which is 36 of
    // 24 units, or 1.5. The batch of 1101 that was allocated zero gets no line. Descending batch
    // number puts Q9701 before A2401.
    EXPECT_EQ(Scalar(u"select string_agg(YPQLPC || ':' || SCPH00 || ':' || cast(cast(CKSL00 as float8) as text), ' '"
                     " order by YPQLPC, SCPH00 desc) from YF_YPCKMX where CKDH00 = :N"_sql,
                  {{u"N"_s, out}}),
        u"9701:Q9701:2 9701:A2401:1.5 9702:Q9702:2"_s);
    // What the pharmacy's receipt reads of the issue.
    EXPECT_EQ(Scalar(u"select count(*) from yk_ypckmx where CKDH00 = :N"_sql, {{u"N"_s, out}}), u"3"_s);
    // 3 × 24 + 12 = 84 units of 1001 leave the store, and 2 × 20 = 40 of 1101.
    EXPECT_DOUBLE_EQ(StoreStock(1001), drug - 84);
    EXPECT_DOUBLE_EQ(StoreStock(1101), other - 40);
    // The 2 boxes of this batch were its whole 48 units; batch 9702 had 60 and keeps 20.
    EXPECT_DOUBLE_EQ(BatchStock(9701), 0);
    EXPECT_DOUBLE_EQ(BatchStock(9702), 20);
    EXPECT_EQ(Line(9701), u"3+1"_s);
    EXPECT_EQ(Line(9702), u"2+0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPQLMX_TEMP where SYSPID = 7701 and YPQLDH = '0000009701'"_sql), u"0"_s);
    // The list is read again after the confirmation, and the requisition is no longer among those
    // waiting.
    EXPECT_EQ(Ours(form->QueryList), QStringList {});
}

// Quantities typed into the issued column down the lines: each reaches its own line even when the cursor is
// on the next line by the time the quantity is taken, and the first line keeps its quantity through the
// allocation of the line the cursor stands on at the confirmation.
TEST_F(StoreConfirmation, QuantitiesTypedDownTheLinesAreConfirmedOnTheirLines)
{
    Open();
    QAbstractItemModel* cells = form->DBGridLines->model();
    const int issued = form->DBGridLines->ColumnIndexOfField(u"SFSL00"_s);
    // Written through the grid's model by row, as its cell editor does, not through
    // EditLineIssued, so the path from the cell to the right line is tested too.
    cells->setData(cells->index(0, issued), u"2"_s, Qt::EditRole);
    form->QueryLines->Next(); // Enter goes down before the typed quantity is taken
    QCoreApplication::processEvents();
    EXPECT_EQ(form->QueryLines->FieldByName(u"YPQLPC"_s).AsString(), u"9702"_s);
    // Two boxes are exactly the 48 units of the first batch, so the second falls to zero although
    // the cursor has already left this line.
    EXPECT_EQ(Rows(9701), u"9701:2+0 1:0+0"_s);
    cells->setData(cells->index(1, issued), u"1"_s, Qt::EditRole);
    QCoreApplication::processEvents();

    Answer({PromptButton::Yes, PromptButton::Ok, PromptButton::Ok, PromptButton::No});
    form->ConfirmClick();
    EXPECT_EQ(
        Shown(), (QStringList {u"该申领单将确认出库,是否继续?"_s, u"确认成功!"_s, u"确认成功!"_s, u"是否打印?"_s}));
    EXPECT_EQ(Header(u"QLZT00"_s), u"1"_s);
    EXPECT_EQ(Line(9701), u"2+0"_s);
    EXPECT_EQ(Line(9702), u"1+0"_s);
}

// Each case stops the confirmation at a different point, the last one after the window's
// allocation was made. The same checks follow each time: status, stock-out number, stock and
// transaction must be as before.
TEST_F(StoreConfirmation, ARefusedConfirmationBooksNothing)
{
    const struct
    {
        const char* name;
        bool lineIssued;
        QString flag;
        bool stockTaken; // another document takes most of the first batch after the allocation
        QString message, detail;
    } cases[] = {
        {"no issued quantity", false, u"0"_s, false, u"实发数不能为空,请输入领用数量,再确认."_s, {}},
        {"counting", true, u"3"_s, false, u"药库正在盘点状态,不能进行任何出入库操作."_s, {}},
        {"repricing", true, u"5"_s, false, u"药库正在调价状态,不能进行任何出入库操作."_s, {}},
        {"allocation above stock", true, u"0"_s, true, u"阿莫西林胶囊(批号Q9701)的领用数量超过批次库存!"_s,
            u"对申领单确认操作失败！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change the same requisition and stock, so each starts from fresh data; the
        // window is rebuilt as well, because the old one still holds what it read earlier.
        ResetData();
        if (c.lineIssued)
            testDb->Exec(u"update YK_YPQLMX set SFSL00 = 2, JLSFSL = 0 where YPQLPC = 9702"_sql);
        // The flag sits on the store's own department row; ResetData sets it back to '0'.
        testDb->Exec(u"update BM_BMBM00 set FYBZ00 = :F where BMBH00 = 501"_sql, {{u"F"_s, c.flag}});
        delete form;
        Open();
        // Takes 40 of the batch's 48 units after Open has allocated all of them, so the 8 left no
        // longer cover the work row.
        if (c.stockTaken)
            testDb->Exec(u"call SP_YK_KCBD00(501, 1001, -40, 9701, 'YKQL', 'T7701', -7701, 1021, 'test')"_sql);
        // Read after the movement above, which is genuine and must not count as something the
        // confirmation booked.
        const double drug = StoreStock(1001);
        Answer({PromptButton::Yes, PromptButton::Ok});
        form->ConfirmClick();
        ASSERT_GE(prompter.Log().size(), 2u);
        const auto& last = prompter.Log().back().request;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(last.text, c.message);
        }
        if (!c.detail.isEmpty()) {
            // Only the start is compared, since the text of the failure follows it.
            EXPECT_TRUE(last.detail.startsWith(c.detail)) << last.detail.toStdString();
        }
        EXPECT_EQ(Header(u"QLZT00"_s), u"0"_s);
        EXPECT_EQ(Header(u"CKDH00"_s), u""_s);
        EXPECT_EQ(StockOutCount(), 0);
        EXPECT_DOUBLE_EQ(StoreStock(1001), drug);
        // A failed step must roll back; a transaction left open would hold its locks and draw
        // later statements into it.
        EXPECT_FALSE(connection->InTransaction());
        prompter.Reset();
    }
}

// The routine refuses a requisition with nothing issued: its reason is the text of the error box, the step's
// words with the routine's answer stand behind it. The demo's requisition of the inpatient pharmacy and a
// department requisition of the outpatient pharmacy 401.
TEST_F(StoreConfirmation, ARequisitionWithNothingIssuedShowsTheRoutinesReason)
{
    for (const QString& number : {QString::fromUtf16(kDemo), u"0000008601"_s}) {
        SCOPED_TRACE(number.toStdString());
        ResetData();
        delete form;
        Open();
        Current(number);
        // Zero is not the same as empty here: a null quantity is stopped with a request to enter
        // one, while zeros pass that check and reach the routine, whose reason is the subject of
        // this test.
        for (form->QueryLines->First(); !form->QueryLines->Eof(); form->QueryLines->Next())
            form->EditLineIssued(u"SFSL00"_s, u"0"_s);
        // Drops whatever the edits showed, so that exactly two prompts are expected: the question
        // and the error box.
        prompter.Reset();
        Answer({PromptButton::Yes, PromptButton::Ok});
        form->ConfirmClick();
        ASSERT_EQ(prompter.Log().size(), 2u) << Shown().join(u'\n').toStdString();
        const PromptRequest& box = prompter.Log().back().request;
        const QString reason = u"申领单"_s + number + u"没有领用数量,不能确认出库!"_s;
        EXPECT_EQ(box.kind, PromptKind::Error);
        EXPECT_EQ(box.text, reason);
        EXPECT_EQ(box.detail, u"对申领单确认操作失败！\n"_s + reason);
        EXPECT_EQ(Header(u"QLZT00"_s, number), u"0"_s);
        EXPECT_FALSE(connection->InTransaction());
    }
}

// A requisition sent back by another station after it was listed: confirming, sending back and accepting it
// are refused by the routines, each box showing the routine's reason.
TEST_F(StoreConfirmation, EachStepOnARequisitionChangedMeanwhileShowsTheRoutinesReason)
{
    const QString number = QString::fromUtf16(kDemo);
    const struct
    {
        const char* name;
        // The step is a member pointer, so one loop runs all three buttons through the same
        // checks. Accepting asks no question first, hence its single answer.
        void (TfrmYK_SLDCL::*step)();
        QList<PromptButton> answers;
        QString reason, detail;
    } cases[] = {
        {"confirm", &TfrmYK_SLDCL::ConfirmClick, {PromptButton::Yes, PromptButton::Ok},
            u"申领单0000009701状态已发生变化,不能确认出库!"_s, u"对申领单确认操作失败！\n"_s},
        {"send back", &TfrmYK_SLDCL::SendBackClick, {PromptButton::Yes, PromptButton::Ok},
            u"请领单0000009701状态已发生变化!"_s, u"对申领单退回操作失败！\n"_s},
        {"accept", &TfrmYK_SLDCL::AcceptClick, {PromptButton::Ok}, u"请领单0000009701状态已发生变化!"_s,
            u"对申领单 0000009701 接单操作失败！\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetData();
        // Without this the confirmation would stop at the missing quantity and never get to the
        // changed status.
        testDb->Exec(u"update YK_YPQLMX set SFSL00 = 2, JLSFSL = 0 where YPQLPC = 9702"_sql);
        delete form;
        Open();
        // Changed behind the open window, which still lists the requisition as sent; only the
        // routine can notice.
        testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '3' where YPQLDH = :N"_sql, {{u"N"_s, number}});
        prompter.Reset();
        for (PromptButton b : c.answers)
            prompter.PushButton(b);
        (form->*c.step)();
        ASSERT_FALSE(prompter.Log().empty());
        const PromptRequest& box = prompter.Log().back().request;
        EXPECT_EQ(box.kind, PromptKind::Error);
        EXPECT_EQ(box.text, c.reason);
        EXPECT_EQ(box.detail, c.detail + c.reason);
        EXPECT_EQ(Header(u"QLZT00"_s), u"3"_s);
        // Shows that the refused acceptance did not mark the requisition.
        EXPECT_EQ(Header(u"SFYJD0"_s), u"N"_s);
        EXPECT_EQ(StockOutCount(), 0);
        EXPECT_FALSE(connection->InTransaction());
    }
}

TEST_F(StoreConfirmation, AReceiverWhoIsNotConfirmedWritesNothing)
{
    // With this parameter on, a confirmation needs the receiver's identity before anything is
    // written; the fixture switches it off for the other tests.
    SysParam(u"YK_LYSFXYLYQR"_s, u"Y"_s);
    testDb->Exec(u"update YK_YPQLMX set SFSL00 = 2, JLSFSL = 0 where YPQLPC = 9702"_sql);
    Open();
    // Elsewhere: the identity check of "领药人", here cancelled.
    Answer({PromptButton::Yes, PromptButton::Cancel});
    form->ConfirmClick();
    ASSERT_EQ(prompter.Log().size(), 2u);
    EXPECT_EQ(prompter.Log().back().request.kind, PromptKind::IdentityCheck);
    EXPECT_EQ(prompter.Log().back().request.text, u"领药人"_s);
    // The receiver stays the one set by ResetData: a cancelled check must not write a new one
    // either.
    EXPECT_EQ(Header(u"LYRBH0"_s), u"1011"_s);
    EXPECT_EQ(Header(u"QLZT00"_s), u"0"_s);
    EXPECT_EQ(StockOutCount(), 0);
}

// Covers both ways a password could leak: the statements sent to the server, caught by an
// observer, and the log files, written to a temporary folder and read back. Wrong and right
// passwords are distinctive strings, so a plain search finds them anywhere.
TEST_F(StoreConfirmation, AtThePasswordSiteAWrongPasswordIsRefusedAndNeverLogged)
{
    QTemporaryDir logs;
    SetLogFolder(logs.path() + u'/');
    HostContext = host.Context();
    // 1011 is the receiver ResetData puts on the demo requisition, so this is the password the
    // prompt is checked against.
    testDb->Exec(u"update BM_YGBM00 set YHKL00 = :H where YGBH00 = 1011"_sql,
        {{u"H"_s, StaffPasswordHash(*testDb, 1011, u"right-7741"_s)}});
    SysParam(u"YK_LYSFXYLYQR"_s, u"Y"_s);
    // With this value the receiver is confirmed by a typed password; under the fixture's "0" the
    // identity check appears instead.
    SysParam(u"YK_YYGXH"_s, u"77"_s);
    testDb->Exec(u"update YK_YPQLMX set SFSL00 = 2, JLSFSL = 0 where YPQLPC = 9702"_sql);
    // The typed password goes to the server only as the bound argument of the sign-in routine that checks it.
    QStringList sent;
    connection->SetBoundStatementObserver([&sent](const QString& sql, const Database::BoundValues& values) {
        // The statement text is recorded even for the sign-in routine; only its bound values are
        // left out. A password pasted into the SQL itself would therefore still be found.
        sent << sql;
        if (!sql.contains(u"yf_sign_in("_s))
            for (const auto& v : values)
                sent << QString::fromUtf8(v.value_or(QByteArray()));
    });
    Open();
    prompter.PushButton(PromptButton::Yes);
    prompter.Push({PromptButton::Ok, {}, -1, u"wrong-pass-7741"_s});
    form->ConfirmClick();
    // The question, the password prompt and the refusal; nothing more is asked after a wrong
    // password.
    ASSERT_EQ(prompter.Log().size(), 3u);
    EXPECT_EQ(prompter.Log()[1].request.caption, u"经领人确认"_s);
    EXPECT_EQ(prompter.Log().back().request.text, u"密码不对!"_s);
    EXPECT_EQ(Header(u"QLZT00"_s), u"0"_s);
    EXPECT_EQ(StockOutCount(), 0);

    // The right one lets the confirmation go on.
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    prompter.Push({PromptButton::Ok, {}, -1, u"right-7741"_s});
    Answer({PromptButton::Ok, PromptButton::Ok, PromptButton::No});
    form->ConfirmClick();
    EXPECT_TRUE(Shown().contains(u"确认成功!"_s)) << Shown().join(u'\n').toStdString();
    EXPECT_EQ(Header(u"QLZT00"_s), u"1"_s);
    // The observer refers to the local list, so it has to be removed before that list goes out of
    // scope.
    connection->SetBoundStatementObserver({});

    // An empty list would let the loop below pass without having checked a single statement.
    ASSERT_FALSE(sent.isEmpty());
    for (const QString& s : sent)
        EXPECT_FALSE(s.contains(u"wrong-pass-7741"_s) || s.contains(u"right-7741"_s)) << s.toStdString();
    for (QDirIterator it(logs.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_FALSE(text.contains(u"wrong-pass-7741"_s) || text.contains(u"right-7741"_s))
            << file.fileName().toStdString();
    }
    // Logging is taken off the temporary folder before the folder is deleted at the end of the
    // test.
    SetLogFolder({});
}

// Accepting only sets a mark: the requisition keeps its sent status and stays listed, in blue.
// Sending back then changes the status to '3', clears the mark and takes it off the list.
TEST_F(StoreConfirmation, AcceptingMarksTheRowBlueAndSendingBackReturnsIt)
{
    Open();
    Current(u"0000009701"_s);
    form->AcceptClick();
    EXPECT_EQ(Shown(), QStringList {u"申领单 0000009701 接单成功!"_s});
    EXPECT_EQ(Header(u"SFYJD0"_s), u"Y"_s);
    EXPECT_EQ(Header(u"QLZT00"_s), u"0"_s);
    const int row = int(Column(form->QueryList, u"YPQLDH"_s).indexOf(u"0000009701"_s));
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->DBGridList->CellTextColor(row, 0), QColor(Qt::blue));
    // Accepting must leave the same requisition current, and its button is disabled so it cannot
    // be accepted twice.
    EXPECT_EQ(form->CurrentNumber(), u"0000009701"_s);
    EXPECT_FALSE(form->TBtnAccept->isEnabled());

    prompter.Reset();
    Answer({PromptButton::Yes, PromptButton::Ok});
    form->SendBackClick();
    EXPECT_EQ(Shown(), (QStringList {u"该申领单将退回,是否继续?"_s, u"退回成功!"_s}));
    EXPECT_EQ(Header(u"QLZT00"_s), u"3"_s);
    EXPECT_EQ(Header(u"SFYJD0"_s), u"N"_s);
    EXPECT_EQ(Ours(form->QueryList), QStringList {});
}

// Forwards once through the window, to check prompts and texts, then calls ForwardRequisitions
// directly with two numbers to check merging and refusal.
TEST_F(StoreConfirmation, ForwardingMakesOneRequisitionWithTheLinesMergedByDrug)
{
    Sent(u"SC770001"_s);
    Open();
    Current(u"0000009701"_s);
    prompter.PushButton(PromptButton::Yes);
    // Answers the choice of store with the entry's text and its index 0.
    prompter.Push({PromptButton::Ok, u"药库_501"_s, 0, {}});
    form->ForwardClick();
    ASSERT_EQ(prompter.Log().size(), 3u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"以下请领单据号将被 转申领单:0000009701,是否继续?"_s);
    EXPECT_TRUE(prompter.Log()[1].request.choices.contains(u"药库_501"_s));
    EXPECT_EQ(prompter.Log()[1].request.caption, u"药库"_s);
    // The new number is not known beforehand, so the requisition is found by its remark; ResetData
    // uses the same remark to clean up.
    const QString made = Scalar(u"select YPQLDH from YK_YPQLD0 where BZ0000 like '转自申领单%'"_sql);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(prompter.Log()[2].request.text, u"转申领单操作成功!(新申领单号："_s + made + u")"_s);

    // Two requisitions at once: their lines of one drug become one.
    testDb->Exec(u"delete from YK_YPQLMX where YPQLDH = :N"_sql, {{u"N"_s, made}});
    // The first forwarded requisition is removed so that the count at the end can prove that the
    // refused call added none.
    testDb->Exec(u"delete from YK_YPQLD0 where YPQLDH = :N"_sql, {{u"N"_s, made}});
    const TForwardOutcome both = ForwardRequisitions({u"0000009701"_s, u"SC770001"_s}, 501, 1021, 501);
    ASSERT_EQ(both.Flag, u"1"_s) << both.Message.toStdString();
    // 1101 is 2 boxes on the demo requisition and 1 on the other, together 3; 1001 occurs on one
    // of them only and keeps its 3 boxes and 1 板.
    EXPECT_EQ(
        Scalar(u"select string_agg(YPNM00 || ':' || cast(cast(QLSL00 as float8) as text) || '+'"
               " || cast(cast(JLQLSL as float8) as text), ' ' order by YPNM00) from YK_YPQLMX where YPQLDH = :N"_sql,
            {{u"N"_s, both.NewNumber}}),
        u"1001:3+1 1101:3+0"_s);
    EXPECT_EQ(Header(u"QLZT00"_s, both.NewNumber), u"3"_s);

    // One no longer sent: nothing is made.
    testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '3' where YPQLDH = 'SC770001'"_sql);
    // One number that is no longer sent stops the whole call, although the other could still be
    // forwarded.
    const TForwardOutcome refused = ForwardRequisitions({u"0000009701"_s, u"SC770001"_s}, 501, 1021, 501);
    EXPECT_EQ(refused.Flag, u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPQLD0 where BZ0000 like '转自申领单%'"_sql), u"1"_s);
    EXPECT_FALSE(connection->InTransaction());
}

// A tick has no user waiting for it, so its failure goes to the log and not to a message box, and
// the next tick can still succeed.
TEST_F(StoreConfirmation, TheTimerRefreshesTheListAndAnErrorOnItChangesNothing)
{
    QTemporaryDir logs;
    SetLogFolder(logs.path() + u'/');
    SysParam(u"YK_YYGXH"_s, u"78"_s);
    Open();
    // isHidden asks whether the box itself was hidden, whatever the state of its parent windows.
    EXPECT_FALSE(form->ChkAutoRefresh->isHidden());
    EXPECT_FALSE(form->Timer1->isActive());
    form->ChkAutoRefresh->setChecked(true);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 60000);

    Sent(u"SC770001"_s);
    // The tick is called directly, so the test does not wait for the 60-second interval.
    form->TimerTick();
    EXPECT_EQ(Ours(form->QueryList), (QStringList {u"0000009701"_s, u"SC770001"_s}));

    // The receivers cannot be read: the tick shows nothing and keeps the list, the timer and the connection.
    testDb->Exec(u"alter view VW_YK_YPCKFX rename to VW_YK_YPCKFX_GONE"_sql);
    // Sent while the view is missing: its absence after the tick shows that the old list was kept,
    // and its arrival after the later Refresh shows that reading works again.
    Sent(u"SC770002"_s);
    form->TimerTick();
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
    EXPECT_EQ(Ours(form->QueryList), (QStringList {u"0000009701"_s, u"SC770001"_s}));
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(connection->Connected());
    EXPECT_FALSE(connection->InTransaction());
    QStringList logged;
    for (QDirIterator it(logs.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            logged << QString::fromUtf8(file.readAll());
    }
    // The failure has to be traceable, so the log must name the window it came from.
    EXPECT_TRUE(logged.join(u'\n').contains(u"TfrmYK_SLDCL"_s)) << logged.join(u'\n').toStdString();
    SetLogFolder({});
    // The tests share one database, so the view must have its name back before anything else reads
    // the receivers.
    testDb->Exec(u"alter view VW_YK_YPCKFX_GONE rename to VW_YK_YPCKFX"_sql);
    form->Refresh();
    EXPECT_EQ(Ours(form->QueryList), (QStringList {u"0000009701"_s, u"SC770001"_s, u"SC770002"_s}));
    form->ChkAutoRefresh->setChecked(false);
    EXPECT_FALSE(form->Timer1->isActive());
}

// A second station confirms in a separate psql process and holds its transaction open. This
// station's call meets it midway and must then see the changed status, so the stock leaves only
// once.
TEST_F(StoreConfirmation, TwoStationsConfirmingOneRequisitionMakeOneStockOut)
{
    const double drug = StoreStock(1001);
    // Opening gives station 7701 its own allocation, so its confirmation below fails on the status
    // and not for want of work rows.
    Open();
    // The other station allocates the same requisition and confirms it, holding it while it sleeps.
    QProcess other;
    // The sleep stands between the confirmation and the commit, which keeps the other station's
    // changes uncommitted for one second while this one tries.
    other.start(u"psql"_s,
        {u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-d"_s, testDb->ConnInfo(), u"-c"_s,
            u"select p_result from yf_sign_in('2', 'YK01', 'YK01', null, 'N', 501);"
            " begin; call SP_YF_YPCKLSSJSC(7702, 501, '0000009701', '05');"
            " call SP_YF_YPSLCKQR('0000009701', 7702, 1021, 1021, 501, 'N', null, null, null);"
            " select pg_sleep(1); commit;"_s});
    ASSERT_TRUE(other.waitForStarted(10000));
    // Waits up to 400 × 25 ms, 10 seconds, until the other session is seen sleeping; by then its
    // confirmation has run and is not yet committed. Starting earlier would let this station win.
    for (int i = 0; i < 400; ++i) {
        if (Scalar(u"select count(*) from pg_stat_activity where wait_event = 'PgSleep'"
                   " and query like '%SP_YF_YPSLCKQR%'"_sql)
            == u"1"_s)
            break;
        QThread::msleep(25);
    }
    // Called without the window, so no prompt stands between the two confirmations.
    const TStoreOutcome mine = ConfirmStoreRequisition(u"0000009701"_s, kProcess, 1021, 501);
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    EXPECT_FALSE(mine.Ok);
    EXPECT_TRUE(mine.Detail.contains(u"状态已发生变化"_s)) << mine.Detail.toStdString();
    EXPECT_EQ(StockOutCount(), 1);
    // 84 units are one confirmation's worth; a double booking would show twice that.
    EXPECT_DOUBLE_EQ(StoreStock(1001), drug - 84);
    EXPECT_EQ(Header(u"QLZT00"_s), u"1"_s);
    // This station's rows stay with its failed confirmation.
    EXPECT_NE(Scalar(u"select count(*) from YK_YPQLMX_TEMP where SYSPID = 7701"_sql), u"0"_s);
}

// Tab and Shift+Tab walk the three grids (back from the list to the receiver box); Enter in the lines goes to
// the issued quantity and then down it; the batch grid opens no editor for "e" while the lines stand on their
// first column, nor for anything while it is empty.
TEST_F(StoreConfirmation, TheKeysWalkTheGridsAndTheIssuedQuantity)
{
    Open();
    form->activateWindow();
    // Keyboard focus is reported only for the active window, and the focus checks below depend on
    // it.
    QApplication::setActiveWindow(form);
    // Sends the key straight to the widget, then runs the events it queued, so that focus and
    // cursor have settled before the next check.
    const auto press = [](QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers m = {}) {
        QKeyEvent e(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    };
    const struct
    {
        TDBGridEh* from;
        int key;
        QWidget* to;
    } walks[] = {{form->DBGridList, Qt::Key_Tab, form->DBGridLines},
        {form->DBGridLines, Qt::Key_Tab, form->DBGridBatches}, {form->DBGridBatches, Qt::Key_Tab, form->DBGridList},
        {form->DBGridBatches, Qt::Key_Backtab, form->DBGridLines},
        {form->DBGridLines, Qt::Key_Backtab, form->DBGridList}, {form->DBGridList, Qt::Key_Backtab, form->CmbSLDW}};
    for (const auto& w : walks) {
        w.from->setFocus();
        press(w.from, w.key);
        EXPECT_EQ(QApplication::focusWidget(), w.to) << w.from->objectName().toStdString() << ' ' << w.key;
    }

    TDBGridEh* lines = form->DBGridLines;
    const int issued = lines->ColumnIndexOfField(u"SFSL00"_s);
    lines->setFocus();
    lines->SetCol(0);
    press(lines, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(lines->Col(), issued);
    EXPECT_EQ(form->QueryLines->FieldByName(u"YPQLPC"_s).AsString(), u"9701"_s);
    press(lines, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(lines->Col(), issued);
    EXPECT_EQ(form->QueryLines->FieldByName(u"YPQLPC"_s).AsString(), u"9702"_s);

    // Back on the first line and its first column: "e" opens nothing in the batches, "1" does.
    form->QueryLines->First();
    // The batches follow the current line, so they must be loaded for the first line before the
    // grid is tested.
    QCoreApplication::processEvents();
    lines->SetCol(0);
    TDBGridEh* batches = form->DBGridBatches;
    // An empty batch grid opens no editor for any key, which would make the check of "e" pass for
    // the wrong reason.
    ASSERT_FALSE(form->QueryBatches->IsEmpty());
    batches->setFocus();
    batches->SetCol(batches->ColumnIndexOfField(u"QLSL00"_s));
    press(batches, Qt::Key_E, u"e"_s);
    EXPECT_EQ(QApplication::focusWidget(), batches);
    press(batches, Qt::Key_1, u"1"_s);
    // An opened editor takes the focus from the grid, and that is how the test recognises it.
    EXPECT_NE(QApplication::focusWidget(), batches);
}

} // namespace
