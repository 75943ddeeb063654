// Entry of returns to the drug store: the states a save writes, the quantity split and the line limit, the
// checks with the pharmacy's stock, the session's own work rows, the review after saving, and the refusals
// of a return the store confirmed or the pharmacy reviewed.
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "PreviewPages.h"
#include "StockFixture.h"
#include "StoreReturnFixture.h"
#include "uModuleGlobals.h"
#include "uPubFunction.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// The cases share the entry window, the prompter and the test database of StoreReturnSuite.
// Through them Mode() reads 0 once a return is saved or loaded, 1 while a new one is being entered
// and 2 while a loaded one is being changed.
class StoreReturnEntry : public StoreReturnSuite
{
};

TEST_F(StoreReturnEntry, ASaveIsAStoreReceiptOfType06FromThePharmacyInTheStateTheSettingsGive)
{
    // YF_YPDBDQR decides first: with Y the state is 4 whatever YF_TKDSFYFXSH says. Only with N
    // does the second setting count, giving 5 for 1 and 0 for 0. The fourth row, Y with 1, pins
    // this precedence.
    const struct
    {
        QString confirmByStore, reviewFirst, state;
    } cases[]
        = {{u"N"_s, u"0"_s, u"0"_s}, {u"Y"_s, u"0"_s, u"4"_s}, {u"N"_s, u"1"_s, u"5"_s}, {u"Y"_s, u"1"_s, u"4"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.confirmByStore + u' ' + c.reviewFirst).toStdString());
        SysParam(u"YF_YPDBDQR"_s, c.confirmByStore);
        SysParam(u"YF_TKDSFYFXSH"_s, c.reviewFirst);
        // Shown() is compared as a whole list, so messages of the previous round must be gone
        // before this one starts.
        prompter.Reset();
        OpenEntry();
        const QString no = SaveNewReturn(u"2"_s);
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        ASSERT_FALSE(no.isEmpty());
        // Reading last_value draws no number, so the check leaves the sequence as it was. It holds
        // only while nothing else draws from the sequence between the save and this query.
        EXPECT_EQ(no, Scalar(u"select lpad(last_value::text, 10, '0') from SQ_YK_YPRKD0_RKDH00"_sql))
            << "the number is the store receipts' last drawn";
        // In SQL a null operand makes the whole || chain null, so a column left unset by the save
        // fails the comparison as a wrong value would. BZ0000 is expected to be null and therefore
        // goes through coalesce.
        EXPECT_EQ(Scalar(u"select RKLXBH || ' ' || GHDWNM || ' ' || YKBMBH || ' ' || RKZT00 || ' ' || CZYBH0 || ' ' ||"
                         " ZDFCF0 || ' ' || coalesce(BZ0000, '-') from YK_YPRKD0 where RKDH00 = :N"_sql,
                      no),
            u"06 401 501 "_s + c.state + u" 1001 0 -"_s);
        // Two boxes at 12.00 make the amount 24.00, and at 20 bags a box the PCKCSL is 40. YPTHPC
        // 4 is the store batch that the line was taken from, with the batch number B2401.
        EXPECT_EQ(Scalar(u"select YPNM00 || ' ' || RKSL00 || ' ' || RKDW00 || ' ' || PCKCSL || ' ' || YPTHPC || ' ' ||"
                         " SCPH00 || ' ' || FPGJDJ || ' ' || GJDJ00 || ' ' || GJJE00 || ' ' || LSDJ00 || ' ' || CXBZ00"
                         " from YK_YPRKMX where RKDH00 = :N"_sql,
                      no),
            u"1101 2 盒 40 4 B2401 12.00 12.00 24.00 15.00 Z"_s);
        // The window is deleted by hand so that the next round opens a fresh one under its own
        // settings. The null keeps entry from pointing at the freed window.
        delete entry;
        entry = nullptr;
    }
}

TEST_F(StoreReturnEntry, QuantitiesSplitIntoWholePricedUnitsAndAMeteredRest)
{
    // Full units in the metered part are carried into the priced part: 3 and 25 at 10 a unit give
    // 3 + 2 = 5 with 5 left over, and 1 and 20 at 20 give 2 with 0 left. An empty priced quantity
    // counts as 0. With an empty or zero unit size nothing is carried, so 2 and 5 stay 2 and 5.
    const struct
    {
        QString priced, metered, perPriced, whole, rest;
    } cases[] = {{u"3"_s, u"25"_s, u"10"_s, u"5"_s, u"5"_s}, {u"1"_s, u"20"_s, u"20"_s, u"2"_s, u"0"_s},
        {u""_s, u"7"_s, u"10"_s, u"0"_s, u"7"_s}, {u"2"_s, u"5"_s, u""_s, u"2"_s, u"5"_s},
        {u"2"_s, u"5"_s, u"0"_s, u"2"_s, u"5"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.priced + u'+' + c.metered + u'/' + c.perPriced).toStdString());
        QString whole, rest;
        ASSERT_TRUE(SplitReturnQuantity(c.priced, c.metered, c.perPriced, whole, rest));
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(rest, c.rest);
    }
    QString whole = u"x"_s, rest = u"y"_s;
    // Text that is no number as a whole, such as 3a, makes the split return false, even though it
    // starts with a digit.
    EXPECT_FALSE(SplitReturnQuantity(u"3a"_s, u"1"_s, u"10"_s, whole, rest));

    // On a line: 25 metered typed on 3 priced of a drug with 10 metered units a priced unit.
    OpenEntry();
    entry->TBtnAddClick();
    ChooseGranules();
    // The unit size must be on the line before the quantities are entered, since the carry divides
    // by it.
    SetLine(u"K2ZJJL"_s, u"10"_s);
    ASSERT_TRUE(entry->EnterPricedQuantity(u"3"_s));
    ASSERT_TRUE(entry->EnterMeteredQuantity(u"25"_s));
    EXPECT_EQ(Line(u"RKSL00"_s).toDouble(), 5);
    EXPECT_EQ(Line(u"JLRKSL"_s).toDouble(), 5);
    // 12.00 x (5/10 + 5) = 66.00
    EXPECT_EQ(Line(u"GJJE00"_s).toDouble(), 66);
    // The refusal has to leave the line as it was, so the 5 reached by the carry above must still
    // be there afterwards.
    EXPECT_FALSE(entry->EnterPricedQuantity(u"abc"_s));
    EXPECT_EQ(Shown(), QStringList {u"输入的非有效数字！"_s});
    EXPECT_EQ(Line(u"RKSL00"_s).toDouble(), 5) << "a refused text keeps the old value";
    entry->TBtnCancelClick();
}

// A quantity typed over and left by the mouse or Tab, not Enter, is saved at its own purchase amount.
TEST_F(StoreReturnEntry, AQuantityLeftWithoutEnterIsSavedAtItsPurchaseAmount)
{
    OpenEntry();
    entry->TBtnAddClick();
    ChooseGranules();
    ChooseStoreBatch();
    // This entry works out the amount for one box, 12.00. It gives the save a stale amount to
    // replace: were the save to keep it, the row would read 12.00 beside a quantity of 3.
    ASSERT_TRUE(entry->EnterPricedQuantity(u"1"_s));
    // SetLine changes the quantity without going through EnterPricedQuantity, so the amount is not
    // worked out at this point and the save has to do it.
    SetLine(u"RKSL00"_s, u"3"_s);
    entry->TBtnSaveClick();
    ASSERT_EQ(entry->Mode(), 0) << Shown().join(u'|').toStdString();
    const QString no = entry->LoadedNumber();
    // 12.00 x 3 boxes; 60 bags.
    EXPECT_EQ(Scalar(u"select RKSL00 || ' ' || GJJE00 || ' ' || PCKCSL from YK_YPRKMX where RKDH00 = :N"_sql, no),
        u"3 36.00 60"_s);
}

TEST_F(StoreReturnEntry, TheEleventhLineIsRefusedAndNotInserted)
{
    OpenEntry();
    entry->TBtnAddClick();
    // Add mode already starts with one line, so nine more appends reach the limit of ten. The loop
    // counts from 1 for that reason.
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(entry->AppendLine()) << i;
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 10);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(entry->AppendLine());
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 10);
    EXPECT_EQ(Shown(), QStringList {u"一张单据最多允许输入10条药品!"_s});
    entry->TBtnCancelClick();
}

TEST_F(StoreReturnEntry, ALineIsRefusedByItsFirstFaultAndNothingIsWritten)
{
    // Each change spoils a line that would otherwise be saved. A batch number may be blank while
    // YPTHPC still names a store batch; without one it is required, except with YF_ZJKFDDDYGS at
    // 8, where the expiry may be missing too. The date 20261340 has the form of a date but month
    // 13 and day 40.
    const struct
    {
        const char* name;
        std::function<void(StoreReturnEntry&)> change;
        QString site;
        QString message; // empty: saved
    } cases[] = {
        // A blank trailing line is dropped by the save, so the nameless line is followed by another.
        {"no drug",
            [](StoreReturnEntry& t) {
                // A name made of spaces only counts as empty.
                t.SetLine(u"YPMC00"_s, u"  "_s);
                t.entry->QueryYPRKMX->Post();
                ASSERT_TRUE(t.entry->AppendLine());
                t.GranulesLine(u"1"_s);
            },
            u"0"_s, u"药品名称不能为空!"_s},
        {"no quantity",
            [](StoreReturnEntry& t) {
                // One of the two quantities is zero and the other null, so the line returns
                // nothing at all. The message names the priced quantity.
                t.SetLine(u"RKSL00"_s, u"0"_s);
                t.SetLine(u"JLRKSL"_s, {});
            },
            u"0"_s, u"计价数量不能为空!"_s},
        {"typed batch missing",
            [](StoreReturnEntry& t) {
                t.SetLine(u"SCPH00"_s, u" "_s);
                t.SetLine(u"YPTHPC"_s, {});
            },
            u"0"_s, u"批号不能为空!"_s},
        {"no batch number with a store batch", [](StoreReturnEntry& t) { t.SetLine(u"SCPH00"_s, u" "_s); }, u"0"_s, {}},
        {"no batch at site 8",
            [](StoreReturnEntry& t) {
                t.SetLine(u"SCPH00"_s, u" "_s);
                t.SetLine(u"YPTHPC"_s, {});
                t.SetLine(u"YPSXRQ"_s, {});
            },
            u"8"_s, {}},
        {"expiry missing",
            [](StoreReturnEntry& t) {
                t.SetLine(u"YPSXRQ"_s, {});
                t.SetLine(u"YPTHPC"_s, {});
            },
            u"0"_s, u"失效日期不能为空!"_s},
        {"expiry no date", [](StoreReturnEntry& t) { t.SetLine(u"YPSXRQ"_s, u"20261340"_s); }, u"0"_s,
            u"失效日期错误!"_s},
        {"priced quantity too large", [](StoreReturnEntry& t) { t.SetLine(u"RKSL00"_s, u"1000000000"_s); }, u"0"_s,
            u"计价数量超过有效范围!"_s},
        {"metered quantity negative", [](StoreReturnEntry& t) { t.SetLine(u"JLRKSL"_s, u"-1"_s); }, u"0"_s,
            u"计量数量超过有效范围!"_s},
        {"more than the pharmacy holds", [](StoreReturnEntry& t) { t.SetLine(u"RKSL00"_s, u"100"_s); }, u"0"_s,
            u"板蓝根颗粒库存不足无法出库"_s},
    };
    // The 400 bags cover the one box of 20 that the line starts with. The last case asks for 100
    // boxes, 2000 bags, and is the one meant to fail on stock. The billion boxes exceed the stock
    // as well but are refused for their range, so the range check comes first.
    SetPharmacyStock(*testDb, 401, 1101, 400);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysParam(u"YF_ZJKFDDDYGS"_s, c.site);
        prompter.Reset();
        OpenEntry();
        const int before = Scalar(u"select count(*) from YK_YPRKD0"_sql).toInt();
        entry->TBtnAddClick();
        GranulesLine(u"1"_s);
        c.change(*this);
        // Some changes leave the line in an edit state, and the save is to meet a posted line.
        // Post is skipped when the dataset is already browsing and has nothing pending.
        if (entry->QueryYPRKMX->GetState() != Query::State::Browse)
            entry->QueryYPRKMX->Post();
        entry->TBtnSaveClick();
        if (c.message.isEmpty()) {
            EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
            EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0"_sql).toInt(), before + 1);
        } else {
            // Comparing the whole list also proves that the save stopped at the first fault and
            // added no second message.
            EXPECT_EQ(Shown(), QStringList {c.message});
            EXPECT_EQ(entry->Mode(), 1) << "the window stays in add mode with the line as typed";
            EXPECT_GE(entry->QueryYPRKMX->RecordCount(), 1);
            EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0"_sql).toInt(), before);
            entry->TBtnCancelClick();
        }
        delete entry;
        entry = nullptr;
    }
}

TEST_F(StoreReturnEntry, ABlankTrailingLineIsDroppedBySavingWithoutAWord)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    OpenEntry();
    entry->TBtnAddClick();
    GranulesLine(u"1"_s);
    // Nothing is filled in on this second line, which is what the user leaves behind after moving
    // on from the last drug.
    ASSERT_TRUE(entry->AppendLine());
    entry->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKMX where RKDH00 = :N"_sql, entry->LoadedNumber()), u"1"_s);
}

// The save button while the next line's drug is still being looked up (its initials typed, nothing chosen):
// that line is no blank line to drop. The save stops with the empty name's warning and writes nothing.
TEST_F(StoreReturnEntry, ASaveWhileALinesDrugIsStillLookedUpStopsAndKeepsTheLine)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    const QString before = Scalar(u"select count(*) from YK_YPRKD0"_sql);
    OpenEntry();
    // Qt reports a focus widget only inside the active window, so without this the focus check at
    // the end could not succeed.
    QApplication::setActiveWindow(entry);
    entry->TBtnAddClick();
    GranulesLine(u"1"_s);
    ASSERT_TRUE(entry->AppendLine());
    entry->DBGridEh1->setFocus();
    entry->DBGridEh1->SetCol(0);
    // The key goes to the grid rather than to the lookup, because it is the grid that opens the
    // lookup when typing starts on the name column.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QApplication::sendEvent(entry->DBGridEh1, &a);
    ASSERT_TRUE(entry->IEdtYPMC1->isVisible()) << "typing on the name opens the drug lookup";

    // A real click on the button is used here instead of calling the handler. click() does not
    // move the focus by itself, so the lookup is still open when the save begins.
    entry->TBtnSave->click();
    EXPECT_EQ(Shown(), QStringList {u"药品名称不能为空!"_s});
    EXPECT_EQ(entry->Mode(), 1);
    // The unfinished line must survive next to the granules line; dropping it as blank would leave
    // one line and let the save go through.
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 2);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0"_sql), before);
    EXPECT_EQ(QApplication::focusWidget(), entry->IEdtYPMC1);
}

TEST_F(StoreReturnEntry, TwoLinesOfOneBatchAndPriceAreCheckedByTheirSumAgainstTheBatch)
{
    // With Y the stock is checked by batch, and the refusal names the batch number in brackets
    // after the drug.
    SysParam(u"YF_SFDLSJGL"_s, u"Y"_s);
    // 30 袋 in batch B2401: one box of 20 passes, two do not.
    SetPharmacyStock(*testDb, 401, 1101, 30);
    OpenEntry();
    entry->TBtnAddClick();
    GranulesLine(u"1"_s);
    ASSERT_TRUE(entry->AppendLine());
    GranulesLine(u"1"_s);
    entry->TBtnSaveClick();
    // Each line alone needs 20 of the 30 bags and would pass. Added up they need 40, so the
    // refusal appears only if lines of the same batch and price are summed before the comparison.
    EXPECT_EQ(Shown(), QStringList {u"板蓝根颗粒 [B2401] 批次库存不足无法出库"_s});
    EXPECT_EQ(entry->Mode(), 1);

    prompter.Reset();
    // The window is still in add mode after the refusal, so the same return can be corrected and
    // saved again. Without the second line it needs 20 bags, which the batch covers.
    entry->QueryYPRKMX->Last();
    entry->QueryYPRKMX->Delete();
    entry->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(Scalar(u"select PCKCSL from YK_YPRKMX where RKDH00 = :N"_sql, entry->LoadedNumber()), u"20"_s);
}

TEST_F(StoreReturnEntry, TwoConnectionsCheckingAtOnceNeverSeeEachOthersWorkRows)
{
    SysParam(u"YF_SFDLSJGL"_s, u"Y"_s);
    SetPharmacyStock(*testDb, 401, 1101, 30);
    // Another workstation's check holds a large quantity of the same batch in its work rows.
    std::unique_ptr<Database> other = testDb->Connect();
    other->Execute(u"delete from YF_YPCKMX_TEMP"_sql);
    // The rows match this test's line in drug, batch and both prices, so they would be summed with
    // it if they were visible: 1000 + 20 against 30 bags would refuse the save.
    other->Execute(u"insert into YF_YPCKMX_TEMP (YPNM00, LSDJ00, CKSL00, ZHL000, SCPH00, GJDJ00)"
                   " values (1101, 15, 1000, 1, 'B2401', 12)"_sql);

    OpenEntry();
    entry->TBtnAddClick();
    GranulesLine(u"1"_s);
    entry->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s}) << "the other's rows were counted";

    // This query runs on the default connection, the one the window uses, and finds the single row
    // of its own check. The next one is bound to the other connection and must find that side's
    // row unchanged.
    Query mine(u"select count(*) from YF_YPCKMX_TEMP"_sql);
    mine.Open();
    EXPECT_EQ(mine.Fields(0).AsString(), u"1"_s);
    Query theirs(u"select YPNM00 || ' ' || CKSL00 from YF_YPCKMX_TEMP"_sql, other.get());
    theirs.Open();
    ASSERT_EQ(theirs.RecordCount(), 1) << "this check removed the other's rows";
    EXPECT_EQ(theirs.Fields(0).AsString(), u"1101 1000"_s);
}

TEST_F(StoreReturnEntry, AReviewAfterSavingBooksTheStockOutAndLinksBothWays)
{
    SysParam(u"YF_TKDSRHTSSH"_s, u"1"_s);
    SetPharmacyStock(*testDb, 401, 1101, 400);
    OpenEntry();
    // The answers are used up in the order of the questions: the saved notice, the question
    // whether to review, the notice of the review's success and the question whether to print.
    Answer({PromptButton::Ok, PromptButton::Yes, PromptButton::Ok, PromptButton::No});
    const QString no = SaveNewReturn(u"2"_s);
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Shown(), (QStringList {u"保存成功!"_s, u"是否审核？"_s, u"审核成功!"_s, u"是否打印?"_s}));
    const QString out = LinkOf(no);
    ASSERT_FALSE(out.isEmpty());
    // The link is read from both ends. LinkOf takes the stock-out's number from the return, and
    // StockOutsOf finds the stock-out by the return's number; both must name the same document.
    EXPECT_EQ(StockOutsOf(no), out + u" 1 501"_s);
    EXPECT_EQ(ReturnState(no), u"3"_s);
    // Two boxes of 20 bags take 40 from the 400. The ledger line and the batch stock below must
    // show the same movement, since the review changes the three together.
    EXPECT_EQ(Granules(), 360);
    EXPECT_EQ(Ledger(out), u"C -40"_s);
    EXPECT_EQ(Scalar(u"select YKKCSL from YF_PCKCMX where KCLSH0 = 4"_sql).toDouble(), 360)
        << "the pharmacy batch of store batch 4 gave the drugs back";
}

TEST_F(StoreReturnEntry, ARefusedReviewAfterSavingKeepsNothingOfTheReview)
{
    SysParam(u"YF_TKDSRHTSSH"_s, u"1"_s);
    // No stock check at saving; the pharmacy holds 10 袋 of the 40 returned.
    SysParam(u"YF_SFDLSJGL"_s, u"-"_s);
    SetPharmacyStock(*testDb, 401, 1101, 10);
    OpenEntry();
    Answer({PromptButton::Ok, PromptButton::Yes});
    const QString no = SaveNewReturn(u"2"_s);
    ASSERT_FALSE(no.isEmpty());
    // The third message is the failure and the last one, so no question about printing follows a
    // refused review.
    ASSERT_EQ(Shown().size(), 3);
    EXPECT_EQ(Shown().value(2), u"审核失败!\n板蓝根颗粒库存不足!"_s);
    EXPECT_FALSE(connection->InTransaction()) << "the refused review left its work for a later commit";
    EXPECT_EQ(StockOutsOf(no), QString());
    // This looks for the return's number in the remark of the pharmacy's stock-outs, so a header
    // left behind by the refused review would be found without any lines or link.
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPCKD0 where trim(BZ0000) = :N"_sql, no), u"0"_s);
    EXPECT_EQ(LinkOf(no), QString());
    EXPECT_EQ(ReturnState(no), u"0"_s) << "the saved return stays as saved";
    EXPECT_EQ(Granules(), 10);
}

TEST_F(StoreReturnEntry, AConfirmedOrReviewedReturnIsNeitherModifiedNorDeleted)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    Return(u"RT70E01"_s, u"0"_s);
    Return(u"RT70E02"_s, u"5"_s);
    OpenEntry();

    // Confirmed by the store after it was loaded.
    Load(u"RT70E01"_s);
    // The update goes past the window, which still holds the return as loaded in state 0. The
    // refusal therefore depends on the edit reading the state from the database again.
    testDb->Exec(u"update YK_YPRKD0 set RKZT00 = '2' where RKDH00 = 'RT70E01'"_sql);
    entry->TBtnEditClick();
    EXPECT_EQ(Shown(), QStringList {u"退库单已确认，不允许修改！"_s});
    EXPECT_EQ(entry->Mode(), 0);

    // Reviewed by the pharmacy after it was loaded.
    prompter.Reset();
    Load(u"RT70E02"_s);
    // The review succeeds on the return in state 5, so the window is once more behind the database
    // when edit and delete are pressed.
    ASSERT_EQ(ReviewStoreReturn(u"RT70E02"_s, 1001, 401).Result, TStoreReturnOutcome::Done);
    entry->TBtnEditClick();
    EXPECT_EQ(Shown(), QStringList {u"退库单已审核，不允许修改！"_s});
    EXPECT_EQ(entry->Mode(), 0);
    prompter.Reset();
    entry->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"退库单已审核，药房已扣库存，不允许删除！"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKMX where RKDH00 = 'RT70E02'"_sql), u"1"_s);
}

TEST_F(StoreReturnEntry, ASaveOfAReturnReviewedWhileItWasBeingChangedWritesNothing)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    Return(u"RT70E03"_s, u"5"_s);
    OpenEntry();
    Load(u"RT70E03"_s);
    // The order matters: the edit begins while the state is still 5 and is allowed. The review
    // comes after it, so only a second check of the state inside the save can stop the change.
    entry->TBtnEditClick();
    ASSERT_EQ(entry->Mode(), 2);
    ASSERT_TRUE(entry->EnterPricedQuantity(u"3"_s));
    entry->QueryYPRKMX->Post();

    // Another workstation reviews it meanwhile.
    std::unique_ptr<Database> other = testDb->Connect();
    StoredProc review(u"SP_YF_YPTKCKQR"_s, other.get());
    review.ParamByName(u"p_RKDH00"_s).SetAsString(u"RT70E03"_s);
    review.ParamByName(u"P_QRRBH0"_s).SetAsInteger(1002);
    review.ParamByName(u"Pczyks0"_s).SetAsInteger(401);
    review.ExecProc();
    ASSERT_EQ(review.ParamByName(u"PZXCGBZ"_s).AsString(), u"1"_s);
    // The other session's review must be committed, or this connection would still read the return
    // as unreviewed.
    other->Execute(u"COMMIT"_sql);

    entry->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"退库单已审核，不允许修改！"_s});
    // The quantity is still 1 and not the 3 typed in the window, the state is the review's 3, and
    // the operator is unchanged.
    EXPECT_EQ(Scalar(u"select RKSL00 || ' ' || RKZT00 || ' ' || CZYBH0 from YK_YPRKMX X join YK_YPRKD0 R"
                     " on R.RKDH00 = X.RKDH00 where X.RKDH00 = 'RT70E03'"_sql),
        u"1 3 1001"_s);
    // One box of 20 bags left the 400. Had the typed quantity of 3 been booked, 340 would remain.
    EXPECT_EQ(Granules(), 380) << "booked once, by the review";
    entry->TBtnCancelClick();
}

TEST_F(StoreReturnEntry, AChangedReturnIsWrittenInTheStateTheSettingsGive)
{
    SetPharmacyStock(*testDb, 401, 1101, 400);
    // The state after a change comes from the setting and not from the state before it: a return
    // in state 5 goes to 0 with N and to 4 with Y. The rows that start in the target state show
    // that it is kept.
    const struct
    {
        QString confirmByStore, before, after;
    } cases[]
        = {{u"N"_s, u"5"_s, u"0"_s}, {u"N"_s, u"0"_s, u"0"_s}, {u"Y"_s, u"5"_s, u"4"_s}, {u"Y"_s, u"4"_s, u"4"_s}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.confirmByStore + u' ' + c.before).toStdString());
        SysParam(u"YF_YPDBDQR"_s, c.confirmByStore);
        // Each round has its own return, RT70M01 to RT70M04, since the earlier ones stay in the
        // table.
        const QString no = u"RT70M0"_s + QString::number(++n);
        Return(no, c.before);
        prompter.Reset();
        OpenEntry();
        Load(no);
        ASSERT_EQ(entry->LoadedNumber(), no);
        entry->TBtnEditClick();
        ASSERT_EQ(entry->Mode(), 2);
        ASSERT_TRUE(entry->EnterPricedQuantity(u"2"_s));
        entry->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
        EXPECT_EQ(ReturnState(no), c.after);
        // The bag count must follow the changed quantity: 2 boxes of 20 give 40.
        EXPECT_EQ(Scalar(u"select RKSL00 || ' ' || PCKCSL from YK_YPRKMX where RKDH00 = :N"_sql, no), u"2 40"_s);
        delete entry;
        entry = nullptr;
    }
}

TEST_F(StoreReturnEntry, ANumberIsOnlyEverAValueAndAnUnknownOneClearsTheLines)
{
    Return(u"RT70E04"_s, u"0"_s);
    OpenEntry();
    // Pasted into the SQL text, the quotes would make the condition true for any row and RT70E04
    // would load. Passed as a value, the text is just a number that no return has.
    Load(u"x' or '1'='1"_s);
    EXPECT_EQ(Shown(), QStringList {u"该退库单不存在！"_s});
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 0);
    // The store box must be emptied along with the lines, so that nothing of an earlier return
    // stays beside an unknown number.
    EXPECT_EQ(entry->CmbYK->currentIndex(), -1);
    prompter.Reset();
    Load(u"RT70E04"_s);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(entry->QueryYPRKMX->RecordCount(), 1);
    EXPECT_EQ(entry->CmbYK->CurrentValue(), u"501"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0 where RKDH00 = 'RT70E04'"_sql), u"1"_s);
}

TEST_F(StoreReturnEntry, ThePrintHeadsThePageWithTheReturnAndThePageNumber)
{
    Return(u"RT70E09"_s, u"0"_s);
    OpenEntry();
    Load(u"RT70E09"_s);
    ASSERT_EQ(entry->LoadedNumber(), u"RT70E09"_s);
    const QStringList pages = PreviewPages([this] { entry->TBtnPrintClick(); });
    ASSERT_EQ(pages.size(), 1);
    // The expected parts go through PreviewText so that they are compared in the same form as the
    // text taken from the preview pages.
    for (const QString& part : QStringList {CurHospitalName + u"药品退库单"_s, u"№RT70E09 第: 1 页"_s, u"药品会计："_s,
             u"仓管员：           经办人:"_s, u"打印日期："_s + GetServerDateDashed()})
        EXPECT_TRUE(pages[0].contains(PreviewText(part))) << part.toStdString() << "\n" << pages[0].toStdString();
}

TEST_F(StoreReturnEntry, DeletingRemovesTheLinesAndTheHeaderAfterTheQuestion)
{
    Return(u"RT70E05"_s, u"0"_s);
    OpenEntry();
    Load(u"RT70E05"_s);
    // The answer No comes first and must leave the header in place. The same loaded return is then
    // deleted with Yes, which also shows that declining keeps it loaded.
    Answer({PromptButton::No});
    entry->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0 where RKDH00 = 'RT70E05'"_sql), u"1"_s);
    prompter.Reset();
    Answer({PromptButton::Yes});
    entry->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKD0 where RKDH00 = 'RT70E05'"_sql), u"0"_s);
    // The lines are counted separately, because lines left without their header would not show in
    // the count above.
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPRKMX where RKDH00 = 'RT70E05'"_sql), u"0"_s);
    EXPECT_TRUE(entry->UMEdtRKDH->text().isEmpty());
}

} // namespace
