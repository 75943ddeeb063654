// Price-change entry: the rounding of differences and adjustment amounts, the checks, the save of a new
// and of a loaded batch with the department's lines derived again, and deletion while unconfirmed.
#include "DataGrid.h"
#include "FocusKeys.h"
#include "InputEditBDE.h"
#include "PriceChangeFixture.h"
#include "UnitYF_YPTJ.h"
#include "uPriceChanges.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

TEST(PriceChangeRounding, DifferencesAndAdjustmentAmounts)
{
    // The gain is calculated from the rounded difference with the default addend,
    // gainWithoutAddend from the raw price difference with an addend of 0. The addend works
    // upwards only: 0.5 x 0.01 = 0.005 becomes 0.01, while the loss of 0.5 x -0.01 = -0.005
    // becomes 0 and not -0.01.
    struct Case
    {
        double stock, oldPrice, newPrice;
        double difference, gain, gainWithoutAddend;
    } cases[] = {
        {20, 15, 16, 1, 20, 20},
        {10, 15, 14.5, -0.5, -5, -5},
        // Half a cent: the addend lifts it to the next cent; without it the even cent wins.
        {0.5, 15, 15.01, 0.01, 0.01, 0},
        {1.5, 15, 15.01, 0.01, 0.02, 0.02},
        {2.5, 15, 15.01, 0.01, 0.03, 0.02},
        {2.5, 1, 1.001, 0.001, 0, 0},
        // Half of the fourth decimal in the difference itself.
        {3, 1, 1.00005, 0.0001, 0, 0},
        {0.5, 15, 14.99, -0.01, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << " x " << c.oldPrice << " -> " << c.newPrice);
        // 1.00005 - 1 = 0.00005 lies halfway between two values of the fourth decimal and goes up
        // to 0.0001.
        const double difference = PriceChangeDifference(c.newPrice, c.oldPrice);
        // Decimal prices have no exact double, so the results are compared within 1e-9, far below
        // the fourth decimal that is being tested.
        EXPECT_NEAR(difference, c.difference, 1e-9);
        EXPECT_NEAR(PriceChangeGain(c.stock, difference), c.gain, 1e-9);
        EXPECT_NEAR(PriceChangeGain(c.stock, c.newPrice - c.oldPrice, 0), c.gainWithoutAddend, 1e-9);
    }
}

TEST(PriceChangeChecks, TheFirstFailureInLineOrderRepeatsLast)
{
    // Passes the checks by itself: 16 differs from 15 and stays below the ceiling of 18, and there
    // is a stock of 20. The cases below each spoil a copy of it.
    const TPriceChangeLine good {u"板蓝根"_s, u"1101"_s, u"15"_s, u"16"_s, u"20"_s, 18};
    // Works on a copy, so one case cannot affect the next.
    const auto with = [&good](auto change) {
        TPriceChangeLine l = good;
        change(l);
        return l;
    };
    // A valid line of another drug. Put in front of the bad line, it proves that the reported
    // index is that of the bad line and not simply 0.
    const TPriceChangeLine other {u"阿莫仙"_s, u"1001"_s, u"12"_s, u"13"_s, u"100"_s, 0};
    // The prices are compared as numbers: "15.00" counts as the same price as "15". A new price of
    // one blank counts as missing, not as invalid.
    struct Case
    {
        const char* name;
        QList<TPriceChangeLine> lines;
        QString message;
        // Index of the refused line, from 0. For a repeated drug it is the first of the two, 0 in
        // good, other, good. In the last case the drug repeats as well, but the zero price at
        // index 2 is reported, because repeats are looked for only after the lines have passed.
        int line;
    } cases[] = {
        {"no new price", {other, with([](auto& l) { l.NewRetail = u" "_s; })}, u"零售价|现价不能为空!"_s, 1},
        {"same price", {with([](auto& l) { l.NewRetail = u"15.00"_s; })}, u"药品:板蓝根现零售价与原零售价相同!"_s, 0},
        {"zero", {with([](auto& l) { l.NewRetail = u"0"_s; })}, u"零售价|现价为无效数据!"_s, 0},
        {"not a number", {with([](auto& l) { l.NewRetail = u"abc"_s; })}, u"零售价|现价为无效数据!"_s, 0},
        {"too high", {with([](auto& l) {
             l.NewRetail = u"1000000000"_s;
             // Without a ceiling the price cannot fail for being above it, so the refusal comes
             // from the limit on the number itself.
             l.Ceiling = 0;
         })},
            u"零售价|现价为无效数据!"_s, 0},
        {"above the ceiling", {with([](auto& l) { l.NewRetail = u"18.01"_s; })}, u"零售价|现价不能高于政府最高定价!"_s,
            0},
        {"no stock", {with([](auto& l) { l.ActualStock = {}; })}, u"实际库存不能为空!"_s, 0},
        {"negative stock", {with([](auto& l) { l.ActualStock = u"-1"_s; })}, u"实际库存为无效数据!"_s, 0},
        {"no batch", {other, with([](auto& l) { l.NoBatch = true; })}, u"板蓝根在本药房无批次库存!"_s, 1},
        {"repeated", {good, other, good}, u"药品\"板蓝根\"重复输入!"_s, 0},
        {"repeated after a later failure", {good, other, with([](auto& l) { l.NewRetail = u"0"_s; })},
            u"零售价|现价为无效数据!"_s, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = CheckPriceChangeLines(c.lines);
        // Has to stop the test: reading an empty optional below would be undefined.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->Message, c.message);
        EXPECT_EQ(refusal->Line, c.line);
    }
    // A ceiling of 0 is none.
    EXPECT_FALSE(CheckPriceChangeLines({with([](auto& l) {
                                            // 25 would be refused under the ceiling of 18 that the
                                            // copied line starts with.
                                            l.NewRetail = u"25"_s;
                                            l.Ceiling = 0;
                                        }),
        other}));
}

// Drives the entry window as the storekeeper of 501. NewBatch or Load fills the lines query, Set
// and Get work on its current line, the button handlers are called directly, and the result is
// read back through testDb. Mode 0 is the idle window, 1 a new batch, 2 a loaded batch being
// edited.
class PriceChangeEntry : public PriceChangeSuite
{
protected:
    void SetUp() override
    {
        PriceChangeSuite::SetUp();
        form = CreateForm<TfrmYF_YPTJ>();
        form->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // A test may end in the middle of an entry, by plan or through a failed assertion; the
        // entry is cancelled before the window is deleted. The null check covers a SetUp that did
        // not get as far as the window.
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        PriceChangeSuite::TearDown();
    }

    Query& Lines() { return *form->QueryTJMX; }
    // Starts an edit only from Browse, so a line just appended or already being edited goes on as
    // it is. The change stays unposted; the caller posts it.
    void Set(const QString& field, const QString& value)
    {
        if (Lines().GetState() == Query::State::Browse)
            Lines().Edit();
        Lines().FieldByName(field).SetAsString(value);
    }
    QString Get(const QString& field) { return Lines().FieldByName(field).AsString(); }
    // The drug lookup's row of the department's drug, as the lookup hands it over.
    void ChooseDrug(int drug)
    {
        Query row(u"select YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, YPNM00, KCDW00, K2J000, LSJ000, Z2J000, M2J000,"
                  " GJJ000, SJKCSL, SPM000, ZHL000, YPJCL0, YKKCSL, SJKC00, YPMLBZ from VW_YF_YPTJSRTS"
                  " where YFBMBH = :P and YPNM00 = :D"_sql);
        row.ParamByName(u"P"_s).SetAsInteger(PharmacyDeptNo);
        row.ParamByName(u"D"_s).SetAsInteger(drug);
        row.Open();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        // The values are handed over by position and without names, so the order of the columns in
        // the select above must be kept.
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        form->ApplyChosenDrug();
    }
    // A new batch with one line per drug at the new retail price.
    void NewBatch(const QList<std::pair<int, QString>>& lines, const QString& basis = u" 物价局文件 "_s)
    {
        form->TBtnAddClick();
        // The default basis has blanks around it on purpose: the test of a saved batch expects it
        // stored without them.
        form->EdtBZ->setText(basis);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The Add button already provides the first line, so only the later ones are appended.
            if (i > 0)
                Lines().Append();
            ChooseDrug(lines[i].first);
            Set(u"XLSDJ0"_s, lines[i].second);
            // The price was set in the field and not typed into its cell, so the line is
            // calculated by an explicit call before it is posted.
            form->CalcLine();
            Lines().Post();
        }
    }
    void Load(const QString& no)
    {
        form->UMEdtTJDH->setText(no);
        form->LoadBatch();
    }
    // Counts the batches of all departments. Tests compare it before and after a save to see
    // whether a batch was written.
    int Batches() const { return testDb->Scalar(u"select count(*) from YK_YPTJ00"_sql).toInt(); }

    TfrmYF_YPTJ* form = nullptr;
};

TEST_F(PriceChangeEntry, ASavedBatchHasItsEnteredAndItsDepartmentsLines)
{
    NewBatch({{1101, u"17"_s}, {1001, u"11.5"_s}});
    // The current line is still the last one entered, 1001.
    EXPECT_EQ(Get(u"YPMC00"_s), u"阿莫仙"_s); // the trade name
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    // The number is given out by the save, so it is read from the window and used for the queries
    // below.
    const QString no = form->UMEdtTJDH->text();
    ASSERT_EQ(no.size(), 10);
    // Read by another connection: what another workstation sees once it is committed.
    EXPECT_EQ(Scalar(u"select YKBMBH || ' ' || CZYBH0 || ' ' || BZ0000 || ' ' || SFQR00 from YK_YPTJ00"
                     " where YPTJPC = :N"_sql,
                  no),
        u"501 1021 物价局文件 N"_s);
    // The store holds 95 boxes of 板蓝根颗粒: the demo requisition took 5 of its 100.
    EXPECT_EQ(BatchLines(no, 0), u"1001:100.00:11.50 1101:95.00:17.00"_s);
    // Department 0 marks the lines as entered, 501 those derived from them for the store. In a new
    // batch both show the same stocks and prices.
    EXPECT_EQ(BatchLines(no, 501), u"1001:100.00:11.50 1101:95.00:17.00"_s);
    // The window shows the department's lines with their amounts; the cheaper drug loses, in red.
    ASSERT_EQ(Lines().RecordCount(), 2);
    // 95 boxes x (17 - 15) = 190 for 1101, and 100 x (11.5 - 12) = -50 for 1001.
    Lines().Locate(u"YPNM00"_s, {1101});
    EXPECT_EQ(Get(u"C_TJSY"_s), u"190"_s);
    Lines().Locate(u"YPNM00"_s, {1001});
    EXPECT_EQ(Get(u"C_TJSY"_s), u"-50"_s);
    // Row of the losing drug, from 0. With exactly two lines, as asserted above, 1 - red is the
    // other row.
    const int red = Lines().RecNo() - 1;
    EXPECT_EQ(form->DBGridEh1->CellTextColor(red, pcRetailGain), QColor(Qt::red));
    EXPECT_NE(form->DBGridEh1->CellTextColor(1 - red, pcRetailGain), QColor(Qt::red));
}

TEST_F(PriceChangeEntry, RefusedLinesWriteNothingAndKeepTheMode)
{
    // Set before the entry, as the ceiling reaches the line with the drug. 18.5 lies above it,
    // while the 16.5 and 17 of the repeated drug lie below, so that case fails for the repetition
    // alone.
    testDb->Exec(u"update BM_YD0000 set ZFZGDJ = 18 where YPNM00 = 1101"_sql);
    // Read from the drug table, so that "unchanged" stays true whatever price the demo data has.
    const QString current = RetailPrice(1101);
    struct Case
    {
        const char* name;
        QList<std::pair<int, QString>> lines;
        QString batchRule;
        QString message;
    } cases[] = {
        {"unchanged", {{1101, current}}, u"N"_s, u"药品:板蓝根现零售价与原零售价相同!"_s},
        {"zero", {{1101, u"0"_s}}, u"N"_s, u"零售价|现价为无效数据!"_s},
        {"above the ceiling", {{1101, u"18.5"_s}}, u"N"_s, u"零售价|现价不能高于政府最高定价!"_s},
        {"repeated", {{1101, u"16.5"_s}, {1001, u"13"_s}, {1101, u"17"_s}}, u"N"_s, u"药品\"板蓝根\"重复输入!"_s},
    };
    const int before = Batches();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        Setting_YF_SFDLSJGL = c.batchRule;
        NewBatch(c.lines);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        // The window stays in the new entry with its lines, so the case has to be cancelled before
        // the next one can add a batch.
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Batches(), before);
        form->TBtnCancelClick();
    }

    // With batches kept at their prices, a drug without a batch at its old price is refused.
    prompter.Reset();
    Setting_YF_SFDLSJGL = u"Y"_s;
    NewBatch({{1101, u"17"_s}});
    // The old price is moved from the drug's own to 14, a price at which the store holds no batch.
    // The new price of 17 is valid, so only the batch rule can refuse the line.
    Set(u"YLSDJ0"_s, u"14"_s);
    Lines().Post();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"板蓝根在本药房无批次库存!"_s});
    EXPECT_EQ(Batches(), before);
    form->TBtnCancelClick();

    // A ceiling of 0 is none.
    prompter.Reset();
    testDb->Exec(u"update BM_YD0000 set ZFZGDJ = 0 where YPNM00 = 1101"_sql);
    NewBatch({{1101, u"30"_s}});
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Only this last save got through; the refused ones above left the count at its start.
    EXPECT_EQ(Batches(), before + 1);
}

TEST_F(PriceChangeEntry, AnEditedBatchIsDerivedAgainAndDeletedWhenEmptied)
{
    // Batch writes the entered lines with a stock of 0. After the save the untouched line of 1001
    // has 100.00 there, the stock of the department.
    const QString no = Batch({{1101, 15, 16}, {1001, 12, 13}});
    Load(no);
    ASSERT_EQ(form->LoadedNumber(), no);
    ASSERT_EQ(Lines().RecordCount(), 2);
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    Lines().Post();
    Lines().Locate(u"YPNM00"_s, {1101});
    Set(u"XLSDJ0"_s, u"17.5"_s);
    // The typed 7 ends up in the entered line only. The department's line is derived anew and gets
    // the 95 the store holds, but takes over the new price of 17.5.
    Set(u"SJKC00"_s, u"7"_s);
    Lines().Post();
    form->EdtBZ->setText(u"新文件"_s);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Entered once each, as edited; the department's stock read again.
    EXPECT_EQ(BatchLines(no, 0), u"1001:100.00:13.00 1101:7.00:17.50"_s);
    EXPECT_EQ(BatchLines(no, 501), u"1001:100.00:13.00 1101:95.00:17.50"_s);
    EXPECT_EQ(Scalar(u"select BZ0000 from YK_YPTJ00 where YPTJPC = :N"_sql, no), u"新文件"_s);

    prompter.Reset();
    form->TBtnEditClick();
    // Saving a loaded batch with no lines left removes its head and its lines, those of the
    // department included.
    while (!Lines().IsEmpty())
        Lines().Delete();
    form->TBtnSaveClick();
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPTJ00 where YPTJPC = :N"_sql, no), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPTJMX where YPTJPC = :N"_sql, no), u"0"_s);
    EXPECT_EQ(form->Mode(), 0);
}

TEST_F(PriceChangeEntry, DeleteActsOnlyWhileTheBatchIsUnconfirmed)
{
    const QString open = Batch({{1101, 15, 16}});
    // A line of another pharmacy, 402, is added by hand, because deletion has to clear the lines
    // of all departments and not just the entered ones and those of 501.
    testDb->Exec(
        u"insert into YK_YPTJMX (TJMXPC, YPTJPC, YXBMBH, YPNM00, SFQR00) values (7299, :N, 402, 1101, 'N')"_sql,
        {{u"N"_s, open}});
    Load(open);
    // The answer is laid ready before the click, since the question is asked and answered within
    // it.
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Shown(), QStringList {u"真的要删除吗?"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPTJ00 where YPTJPC = :N"_sql, open), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YK_YPTJMX where YPTJPC = :N"_sql, open), u"0"_s);

    // Confirmed by another workstation after it was loaded: neither deleted nor saved.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "delete");
        prompter.Reset();
        const QString no = Batch({{1101, 15, 16}});
        Load(no);
        // Changes the flag behind the window's back: it has loaded the batch as unconfirmed, so
        // only a check made at the time of the save or deletion can notice.
        testDb->Exec(u"update YK_YPTJ00 set SFQR00 = 'Y' where YPTJPC = :N"_sql, {{u"N"_s, no}});
        if (save) {
            form->TBtnEditClick();
            Set(u"XLSDJ0"_s, u"17"_s);
            Lines().Post();
            form->TBtnSaveClick();
            EXPECT_EQ(Shown(), QStringList {u"该调价单不存在！"_s});
        } else {
            prompter.PushButton(PromptButton::Yes);
            form->TBtnDeleteClick();
            EXPECT_EQ(Shown(), (QStringList {u"真的要删除吗?"_s, u"该调价单不存在！"_s}));
        }
        // Both kinds of line keep the price of 16, so neither the deletion nor the typed 17 got
        // through. The 0.00 is the entered stock as Batch wrote it.
        EXPECT_EQ(BatchLines(no, 501), u"1101:95.00:16.00"_s);
        EXPECT_EQ(BatchLines(no, 0), u"1101:0.00:16.00"_s);
        // Unlike a line refused by the checks, a batch that is gone ends the entry, as there is
        // nothing left to save it to.
        EXPECT_EQ(form->Mode(), 0);
    }

    // A confirmed batch no longer loads.
    prompter.Reset();
    Load(u"0000000001"_s);
    testDb->Exec(u"update YK_YPTJ00 set SFQR00 = 'Y' where YPTJPC = '0000000001'"_sql);
    // The same batch was loaded a moment ago without a message, so the single refusal in the log
    // comes from the flag alone.
    Load(u"0000000001"_s);
    EXPECT_EQ(Shown(), QStringList {u"该调价单不存在！"_s});
    EXPECT_FALSE(Lines().Active());
}

} // namespace

namespace {

TEST_F(PriceChangeEntry, EnterMovesByPositionAndAppendsAfterTheRemark)
{
    NewBatch({{1101, u"17"_s}});
    const struct
    {
        // Columns before and after Enter. From the name it goes on to the new purchase price, the
        // new retail price and the remark; in the old retail price it stays where it is.
        int from, to;
    } steps[] = {{pcName, pcNewBuy}, {pcNewBuy, pcNewRetail}, {pcNewRetail, pcRemark}, {pcOldRetail, pcOldRetail}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        form->DBGridEh1->SetCol(s.from);
        form->GridEnter();
        EXPECT_EQ(form->DBGridEh1->Col(), s.to);
    }
    form->DBGridEh1->SetCol(pcRemark);
    // In the remark Enter appends a second line and returns to the name, ready for the next drug.
    form->GridEnter();
    EXPECT_EQ(Lines().RecordCount(), 2);
    EXPECT_EQ(form->DBGridEh1->Col(), pcName);
}

TEST_F(PriceChangeEntry, AFailedSaveRollsBackAndKeepsTheLines)
{
    const int before = Batches();
    NewBatch({{1101, u"17"_s}});
    Set(u"BZ0000"_s, QString(401, u'备')); // longer than the column holds
    Lines().Post();
    form->TBtnSaveClick();
    // Stops the test before the log is indexed below.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.text, u"错误\n保存出错,可能是输入药品重复."_s);
    EXPECT_FALSE(prompter.Log()[0].request.detail.isEmpty());
    // The head of the batch must not remain when one of its lines fails, so the number of batches
    // is the proof of the rollback.
    EXPECT_EQ(Batches(), before);
    EXPECT_EQ(form->Mode(), 1);
    EXPECT_EQ(Lines().RecordCount(), 1);
}

} // namespace

namespace {

// A line of the drug as the entry holds it: new retail price and actual stock typed, the rest from the drug.
TDocumentLine PriceLine(int drug, const QString& oldRetail, const QString& newRetail, const QString& stock)
{
    // Both purchase prices are 12, so the line changes the retail price only.
    TDocumentLine line;
    line.State = TDocumentLine::Added;
    line.Values = {{u"YPNM00"_s, QString::number(drug)}, {u"YPMC00"_s, u"药"_s}, {u"YPGG00"_s, u"规格"_s},
        {u"TJDW00"_s, u"盒"_s}, {u"ZHL000"_s, u"1"_s}, {u"ZMKC00"_s, u"0"_s}, {u"SJKC00"_s, stock},
        {u"KL0000"_s, u"1"_s}, {u"YPFDJ0"_s, u"12"_s}, {u"XPFDJ0"_s, u"12"_s}, {u"GJPJDJ"_s, u"12"_s},
        {u"YLSDJ0"_s, oldRetail}, {u"XLSDJ0"_s, newRetail}, {u"BZ0000"_s, u""_s}};
    return line;
}

TEST_F(PriceChangeSuite, TheSaveOfABatchWritesOnlyAnOpenBatchOfTheDepartment)
{
    // Calls the save without a window. Number is left unset for a new batch, and the number given
    // out comes back in the outcome.
    TPriceChangeSave batch;
    batch.Dept = 501;
    batch.OperatorNo = 1021;
    batch.Remark = u"新文件"_s;
    batch.Lines = {PriceLine(1101, u"15"_s, u"16"_s, u"3"_s)};
    const TPriceChangeSaveOutcome outcome = SavePriceChange(batch);
    ASSERT_EQ(outcome.Result, TPriceChangeSaved::Saved);
    EXPECT_EQ(Scalar(u"select YKBMBH || ' ' || CZYBH0 || ' ' || BZ0000 || ' ' || SFQR00 from YK_YPTJ00"
                     " where YPTJPC = :N"_sql,
                  outcome.Number),
        u"501 1021 新文件 N"_s);
    EXPECT_EQ(BatchLines(outcome.Number, 0), u"1101:3.00:16.00"_s);
    EXPECT_FALSE(BatchLines(outcome.Number, 501).isEmpty()); // derived from the entered line

    // Confirmed meanwhile, or another department's: nothing of the save is written.
    const QString confirmed = Batch({{1101, 15, 16}});
    testDb->Exec(u"call SP_YF_YPTJ(:N, 501, 1021)"_sql, {{u"N"_s, confirmed}});
    // Entered for department 502, while the save below still speaks for 501.
    const QString others = Batch({{1101, 15, 16}}, 502);
    for (const QString& no : {confirmed, others}) {
        SCOPED_TRACE(no.toStdString());
        // Entered and department's lines are joined into one text, so a change in either shows.
        const QString before = BatchLines(no, 0) + u" / "_s + BatchLines(no, 501);
        // The object from the first save is used again with its new remark and its line at stock
        // 3. Had the save touched the batch, its remark or its lines would differ from what Batch
        // wrote.
        batch.Number = no;
        EXPECT_EQ(SavePriceChange(batch).Result, TPriceChangeSaved::Gone);
        EXPECT_EQ(BatchLines(no, 0) + u" / "_s + BatchLines(no, 501), before);
        EXPECT_EQ(Scalar(u"select BZ0000 from YK_YPTJ00 where YPTJPC = :N"_sql, no), u"物价文件"_s); // as built
    }
}

} // namespace

namespace {

// "17" typed into the new retail price of 板蓝根颗粒 (15.00) and Enter: the difference and the gain of the line
// show at once, before the batch is saved.
TEST_F(PriceChangeEntry, ANewPriceTypedIntoItsCellShowsTheLinesGainAtOnce)
{
    form->TBtnAddClick();
    ChooseDrug(1101);
    // Taken from the line itself. With 95 boxes and an old price of 15 the difference is 2 and the
    // gain 190.
    const double stock = Get(u"SJKC00"_s).toDouble();
    form->DBGridEh1->setFocus();
    form->DBGridEh1->SetCol(pcNewRetail);
    // The keys go to whatever has the focus, so the change of focus must be handled before typing.
    QCoreApplication::processEvents();
    // The closing carriage return is the Enter that ends the input in the cell.
    TypeWhereFocused(u"17\r"_s);
    EXPECT_DOUBLE_EQ(Get(u"XLSDJ0"_s).toDouble(), 17.0);
    EXPECT_DOUBLE_EQ(Get(u"C_LSCJ"_s).toDouble(), 17.0 - RetailPrice(1101).toDouble());
    EXPECT_DOUBLE_EQ(Get(u"C_TJSY"_s).toDouble(), stock * (17.0 - RetailPrice(1101).toDouble()));
}

} // namespace
