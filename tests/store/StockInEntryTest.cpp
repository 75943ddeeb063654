// Stock-in entry: lines from a batch, a split group or another unit, the checks, save, edit and delete while
// the document stays entered.
#include "DataGrid.h"
#include "ExpandComboBox.h"
#include "FocusKeys.h"
#include "InputEditBDE.h"
#include "PreviewPages.h"
#include "StockInFixture.h"
#include "UnitYF_YPRK.h"
#include "UserMaskEdit.h"
#include "uPubFunction.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Drives the stock-in entry window as an operator would and compares the prompts, the form's mode
// and the stored rows. NewDocument builds unsaved lines in the form through Source, ChooseBatch
// and Set, while Load brings in a document that Entered wrote straight to the tables. The mode
// tells the state: 0 is browsing, 1 a new document, 2 an edited one. ConfirmedElsewhere plays the
// second workstation on a connection of its own. Counts and stored values are read through testDb,
// so they show what reached the database and not what the grid holds.
class StockInEntry : public StockInSuite
{
protected:
    // The base comes first, since it sets the operator, the pharmacy, the host context and the
    // shared components that the window is created under.
    void SetUp() override
    {
        StockInSuite::SetUp();
        form = CreateForm<TfrmYF_YPRK>();
        form->show();
        QCoreApplication::processEvents();
    }
    // Unsaved work is cancelled before the window is deleted, and the window is deleted before the
    // base removes the shared components and the host context.
    void TearDown() override
    {
        if (form && form->Mode() != 0)
            form->TBtnCancelClick();
        delete form;
        StockInSuite::TearDown();
    }

    Query& Lines() { return *form->QueryYPRKMX; }
    // Opens the current row for editing when it is only being browsed; a row just appended is
    // already open and is left as it is. The row stays unposted, so the caller posts it.
    void Set(const QString& field, const QString& value)
    {
        if (Lines().GetState() == Query::State::Browse)
            Lines().Edit();
        Lines().FieldByName(field).SetAsString(value);
    }
    QString Get(const QString& field) { return Lines().FieldByName(field).AsString(); }

    void Source()
    {
        // The fifth value is the department number: a document saved after this carries 9001 as
        // its RKBMBH. The first value is the name that the field also shows.
        form->IEdtGHDW->ResultValues = {u"示范医药公司"_s, {}, {}, {}, u"9001"_s};
        form->IEdtGHDW->setText(u"示范医药公司"_s);
    }
    // The drug lookup's row of a batch of the pharmacy, as the lookup hands it over.
    void ChooseBatch(int batch)
    {
        // The column order matters, because the values are handed over by position and not by
        // name. A column added or moved here shifts all the ones behind it.
        Query row(u"select CZFLMC, YPMC00, YPGG00, GJBZBM, GJBZMC, YPBM00, PYSM00, WBSM00, YPNM00, KCDW00, K2J000,"
                  " LSJ000, Z2J000, M2J000, GJJ000, YKBMBH, YKKC00, sjkcsl, SPM000, YPMLBZ, SCPH00, YPSXRQ, YKRKPC,"
                  " SCCJZW from VW_YF_YPPCKCTS where KCLSH0 = :B"_sql);
        row.ParamByName(u"B"_s).SetAsInteger(batch);
        row.Open();
        // A failed ASSERT leaves only this helper, so the test that called it runs on with a line
        // that has no drug.
        ASSERT_FALSE(row.IsEmpty());
        QStringList values;
        for (int i = 0; i < row.FieldCount(); ++i)
            values << row.Fields(i).AsString();
        form->IEdtYPMC->ResultValues = values;
        form->ApplyChosenDrug();
    }
    // A new document with lines of batch A2401 of 1001 (kclsh 1), boxes each.
    void NewDocument(const QList<QString>& boxes, const QString& expiry = u"20270228"_s)
    {
        form->TBtnAddClick();
        Source();
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            // Adding a document already opens its first line, so a line is appended only from the
            // second quantity on.
            if (i > 0)
                Lines().Append();
            ChooseBatch(1);
            Set(u"RKSL00"_s, boxes[i]);
            Set(u"YPSXRQ"_s, expiry);
            // Calculated while the row is still open, so that the amounts are posted with it.
            // After the loop the last line is the current one.
            form->CalcLine();
            Lines().Post();
        }
    }
    // Counts the documents of all pharmacies, so tests compare it with a count taken before and
    // not with a fixed number.
    int Documents() const { return testDb->Scalar(u"select count(*) from YF_YPRKD0"_sql).toInt(); }
    void Load(const QString& no)
    {
        form->UMEdtRKDH->setText(no);
        form->LoadDocument();
    }
    // Another workstation confirms the document and commits.
    void ConfirmedElsewhere(const QString& no)
    {
        // A separate connection, so its work is a transaction of its own. Without the COMMIT the
        // form's connection would still see the document as entered.
        std::unique_ptr<Database> other = testDb->Connect();
        other->Execute(
            u"call SP_YF_YPRKD0_AUDIT(:N, null, null, 1002, 401, 'N', null, null, null)"_sql, {{u"N"_s, no}});
        other->Execute(u"COMMIT"_sql);
    }

    // Owned by the fixture and deleted in TearDown. A test that needs a differently created window
    // deletes this one and stores the new one here.
    TfrmYF_YPRK* form = nullptr;
};

TEST_F(StockInEntry, TwoLinesOfABatchAreSavedAsAnEnteredDocumentOfTheOperator)
{
    const int before = Documents();
    NewDocument({u"2"_s, u"3"_s});
    EXPECT_EQ(Get(u"YPMC00"_s), u"阿莫仙"_s); // the trade name
    EXPECT_EQ(Get(u"RKDW00"_s), u"盒"_s);
    // The current line is the second one: 3 boxes at 12 each make 36.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 36.0);
    form->TBtnSaveClick();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(form->Mode(), 0);
    // The number is known only after saving, when the form shows it in its number field.
    const QString no = form->UMEdtRKDH->text();
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(Documents(), before + 1);
    // Read by the owner's connection: what another workstation sees once it is committed.
    EXPECT_EQ(Scalar(u"select RKZT00 || ' ' || LYR000 || ' ' || RKBMBH || ' ' || RKLXBH || ' ' || CZY000 from YF_YPRKD0"
                     " where RKDH00 = :N"_sql,
                  no),
        u"0 1001 9001 01 1001"_s);
    // Ordered by quantity so that the text does not depend on the order of the rows. Both lines
    // keep the box as unit, the factor 24 and prices per box.
    EXPECT_EQ(Scalar(u"select string_agg(RKSL00 || RKDW00 || ' ' || ZHL000 || ' ' || LSDJ00 || ' ' || GJDJ00 || ' '"
                     " || SCPH00 || ' ' || YKRKPC, ', ' order by RKSL00) from YF_YPRKMX where RKDH00 = :N"_sql,
                  no),
        u"2盒 24 12.0000 10.0000 A2401 1, 3盒 24 12.0000 10.0000 A2401 1"_s);
    EXPECT_EQ(Lines().RecordCount(), 2); // read back by the number
}

// Every case starts from a document that would be saved and spoils one value, so the message can
// come from that value alone. The whole list of prompts is compared, which also rules out a second
// message after the first.
TEST_F(StockInEntry, RefusedChecksWriteNothingAndKeepTheMode)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QString message;
    };
    // The numbers lie just outside the range that the message gives: 1000000000 is one more than
    // 999999999, and -1 is below 0. The date 20261332 has the right length, but month 13 and day
    // 32.
    const Case cases[] = {
        {"no source", [this] { form->IEdtGHDW->clear(); }, u"供货部门不能为空!"_s},
        {"no expiry", [this] { Set(u"YPSXRQ"_s, {}); }, u"有效期不能为空!"_s},
        {"bad expiry", [this] { Set(u"YPSXRQ"_s, u"20261332"_s); }, u"有效期错误!"_s},
        {"quantity", [this] { Set(u"RKSL00"_s, u"1000000000"_s); }, u"数量超过有效范围[0..999999999]!"_s},
        {"purchase price", [this] { Set(u"GJDJ00"_s, u"-1"_s); }, u"购进价|单价超过有效范围[0..999999999]!"_s},
    };
    const int before = Documents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        NewDocument({u"2"_s});
        c.change();
        // Set leaves the row open and it must be posted before saving. The case without a source
        // changes only the header, so its row is already posted.
        if (Lines().GetState() != Query::State::Browse)
            Lines().Post();
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), QStringList {c.message});
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(Documents(), before);
        // The refusal keeps the form in mode 1, so the document is given up here and the next case
        // can start a new one.
        form->TBtnCancelClick();
    }
}

TEST_F(StockInEntry, QuickEntryLetsAnEmptyExpiryPass)
{
    // Set after the window was created, so the form has to look the parameter up while it works
    // and not once at its creation.
    UserParam(u"YF_SFJBSR"_s, u"Y"_s);
    NewDocument({u"1"_s}, {});
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
}

TEST_F(StockInEntry, SplitGroupsKeepTheirProportionAndComeOnce)
{
    const int before = Documents();
    form->TBtnAddClick();
    Source();
    // Chosen by its code and not by a fixed position, so the test holds when the list is put in
    // another order.
    form->ECmbRKLX->SetItemIndex(int(form->ECmbRKLX->Values.indexOf(u"03"_s)));
    EXPECT_TRUE(form->InputEditCFZ->isVisibleTo(form));
    // Stands for one choice in the group lookup. It is called twice with the same group, which is
    // how the repeated entry is tested.
    const auto chooseGroup = [this] {
        form->InputEditCFZ->ResultValues = {u"1"_s, u"X0001"_s, u"阿莫西林胶囊"_s, u"0.25g*24粒"_s, u"2"_s, u"盒"_s};
        form->InputEditCFZ->setText(u"1"_s);
        form->AddSplitGroup();
    };
    chooseGroup();
    ASSERT_EQ(Lines().RecordCount(), 2);
    // The lines of a group come without the expiry that saving demands, so each gets one and is
    // posted before the cursor moves on.
    for (Lines().First(); !Lines().Eof(); Lines().Next()) {
        Set(u"YPSXRQ"_s, u"20270228"_s);
        Lines().Post();
    }
    // The group is already in the document: the form reports it and the two lines stay two.
    chooseGroup();
    EXPECT_EQ(Shown(), QStringList {u"该组已存在，不能重复输入!"_s});
    EXPECT_EQ(Lines().RecordCount(), 2);

    // One line scaled alone is out of proportion; both scaled alike pass.
    prompter.Reset();
    Lines().First();
    // The first line is drug 1001, now at 4 while 1101 keeps the quantity it came with. The group
    // needs two of 1001 for one of 1101, so the save is refused.
    Set(u"RKSL00"_s, u"4"_s);
    Lines().Post();
    form->TBtnSaveClick();
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].endsWith(u"与同组成品药入库数量不成比例!"_s)) << Shown()[0].toStdString();
    EXPECT_EQ(Documents(), before);

    prompter.Reset();
    Lines().Last();
    // With 2 of 1101 against 4 of 1001 the proportion is two to one again, and the save passes.
    Set(u"RKSL00"_s, u"2"_s);
    Lines().Post();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    const QString no = form->UMEdtRKDH->text();
    // Reads drug, quantity and remark of each line. The remark "1" is the number of the group
    // chosen above.
    EXPECT_EQ(Scalar(u"select string_agg(YPNM00 || ':' || RKSL00 || ':' || BZ0000, ',' order by YPNM00) from YF_YPRKMX"
                     " where RKDH00 = :N"_sql,
                  no),
        u"1001:4:1,1101:2:1"_s);

    // Loaded again, the lines find their group's base quantity in their remark: the document can be saved.
    prompter.Reset();
    Load(no);
    // Saved again without a change. The proportion check runs on loaded lines too, where the
    // lookup's values are no longer at hand.
    form->TBtnEditClick();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
}

TEST_F(StockInEntry, F5WalksTheModuleWideUnitCounterAndConvertsPricesOnStore)
{
    // A drug whose four unit columns all read 支 with the factor 1, so no step of the counter can
    // bring a different unit.
    testDb->Exec(
        u"insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, LSJ000, GJJ000, JLDW00, ZYFYDW, Z2J000,"
        " KCDW00, K2J000, MZFYDW, M2J000) values (96101, 'Q9', '测试针剂', '1ml', '0', 5, 4, '支', '支', 1, '支', 1,"
        " '支', 1)"_sql);
    // The counter belongs to the module and outlives the window, so an earlier test may have moved
    // it. Without this start value the steps counted below would not hold.
    StoreUnitKindCounter() = 0;
    NewDocument({u"1"_s});
    Lines().Last();
    // From 0 the first read gives 粒, which differs from the line's 盒. The switch stops there with
    // the factor 1 and the counter at 1.
    form->SwitchLineUnit();
    EXPECT_EQ(Get(u"RKDW00"_s) + Get(u"ZHL000"_s), u"粒1"_s);
    EXPECT_EQ(StoreUnitKindCounter(), 1);
    Set(u"RKSL00"_s, u"12"_s);
    form->CalcLine();
    // A 粒 costs 12 / 24 = 0.5, and 12 of them make 6. The field LSDJ00 goes on holding the price
    // per box until the line is stored.
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 6.0);
    EXPECT_EQ(Get(u"LSDJ00"_s), u"12"_s); // shown per box

    // The next line goes on from where the counter stopped: 盒 is its own unit, so 粒 (the dose unit) comes.
    Lines().Post();
    Lines().Append();
    ChooseBatch(1);
    Set(u"RKSL00"_s, u"1"_s);
    Set(u"YPSXRQ"_s, u"20270228"_s);
    // Starts at 1: one read meets 盒 and is passed over, the next gives 粒, so the counter stands at
    // 3. The quantity is not converted, and the 1 typed for boxes is stored as 1粒 below.
    form->SwitchLineUnit();
    EXPECT_EQ(Get(u"RKDW00"_s), u"粒"_s);
    EXPECT_EQ(StoreUnitKindCounter(), 3);

    // A drug whose four units read alike keeps its unit; four reads bring the counter round.
    Lines().Post();
    Lines().Append();
    // Filled field by field, since the drug was added only to the drug list and has no stock batch
    // that ChooseBatch could read.
    Set(u"YPMC00"_s, u"测试针剂"_s);
    Set(u"YPNM00"_s, u"96101"_s);
    Set(u"RKDW00"_s, u"支"_s);
    Set(u"ZHL000"_s, u"1"_s);
    Set(u"K2J000"_s, u"1"_s);
    form->SwitchLineUnit();
    EXPECT_EQ(Get(u"RKDW00"_s) + Get(u"ZHL000"_s), u"支1"_s);
    // Four reads from 3 lead once round the four units and back to 3. The limit of four is what
    // ends the search when no unit differs.
    EXPECT_EQ(StoreUnitKindCounter(), 3);
    // The line served only the counter and has neither quantity nor expiry, so it must be gone
    // before the document is saved.
    Lines().Delete();

    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // Both lines are stored with the price of one 粒, 12 / 24 = 0.5000, although the form held 12
    // for the box.
    EXPECT_EQ(Scalar(u"select string_agg(RKSL00 || RKDW00 || '@' || LSDJ00, ',' order by RKSL00 desc) from YF_YPRKMX"
                     " where RKDH00 = :N"_sql,
                  form->UMEdtRKDH->text()),
        u"12粒@0.5000,1粒@0.5000"_s);
}

// A line switched to 粒 of a drug stocked in boxes shows a 粒's prices beside its 粒, so quantity times price is
// the amount beside them.
TEST_F(StockInEntry, ALineInAnotherUnitShowsThePricesOfThatUnit)
{
    // Fixes the counter so that a single switch leads from 盒 to 粒.
    StoreUnitKindCounter() = 0;
    NewDocument({u"1"_s});
    Lines().Last();
    form->SwitchLineUnit();
    ASSERT_EQ(Get(u"RKDW00"_s), u"粒"_s);
    Set(u"RKSL00"_s, u"12"_s);
    form->CalcLine();
    // Pairs the caption of a price column with the amount that belongs to it, for the retail price
    // and then for the purchase price.
    for (const auto& [price, amount] : {std::pair {u"零售价|单价"_s, u"C_RKJE"_s}, {u"购进价|单价"_s, u"C_GJJE"_s}}) {
        TGridColumn* column = nullptr;
        // The column is found by its caption, because the field behind it is what matters here:
        // LSDJ00 itself keeps the price per box and would not fit the amount.
        for (TGridColumn* c : form->DBGridEh1->Columns()) {
            if (c->Caption() == price)
                column = c;
        }
        ASSERT_NE(column, nullptr) << price.toStdString();
        // The purchase price of a 粒 is 10 / 24, which has no finite decimal form. Rounded to
        // 0.4167 it gives 5.0004 for 12, still within 0.005 of 5.
        EXPECT_NEAR(12 * Get(column->FieldName()).toDouble(), Get(amount).toDouble(), 0.005) << price.toStdString();
    }
    EXPECT_DOUBLE_EQ(Get(u"C_RKJE"_s).toDouble(), 6.0);
}

TEST_F(StockInEntry, EditAndDeleteAfterAnotherWorkstationConfirmedWriteNothing)
{
    Entered(u"RKT0000001"_s, {2});
    Load(u"RKT0000001"_s);
    ASSERT_EQ(form->LoadedNumber(), u"RKT0000001"_s);
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);
    Set(u"RKSL00"_s, u"5"_s);
    // Posted before the other workstation acts, so the form holds a finished change from 2 to 5
    // when it learns of the confirmation.
    Lines().Post();
    ConfirmedElsewhere(u"RKT0000001"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"所操作的入库单已经被确认,不能再次进行操作！"_s});
    // Unlike a failed check, which keeps the mode, this refusal ends the edit, since a confirmed
    // document can no longer be changed here.
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_EQ(Scalar(u"select RKSL00 from YF_YPRKMX where RKDH00 = :N"_sql, u"RKT0000001"_s), u"2"_s);

    Entered(u"RKT0000002"_s, {1});
    Load(u"RKT0000002"_s);
    ConfirmedElsewhere(u"RKT0000002"_s);
    prompter.Reset();
    // The answer must be waiting before the click, as the question comes up inside it.
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    // The question comes first and the refusal after the Yes, so the confirmation is noticed at
    // the deletion itself and not when the document was loaded.
    EXPECT_EQ(Shown(), (QStringList {u"您真的要删除当前单据吗？"_s, u"所操作的入库单已经被确认,不能删除！"_s}));
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = :N"_sql, u"RKT0000002"_s), u"1"_s);
    EXPECT_EQ(State(u"RKT0000002"_s), u"1"_s);
}

TEST_F(StockInEntry, ThePrintHeadsThePageWithTheDocumentAndThePageNumber)
{
    Entered(u"RKT0000009"_s, {1, 2});
    Load(u"RKT0000009"_s);
    ASSERT_EQ(form->LoadedNumber(), u"RKT0000009"_s);
    // The expected date is taken from the database server and not from the workstation's clock,
    // which may differ.
    const QString today = GetServerDateDashed();
    const QStringList pages = PreviewPages([this] { form->TBtnPrintClick(); });
    // The pages are read by index below, so a wrong number of them has to stop the test here.
    ASSERT_EQ(pages.size(), 1);
    for (const QString& part : QStringList {
             u"入库类型："_s + form->ECmbRKLX->currentText() + u" 供货部门："_s + form->IEdtGHDW->text().trimmed(),
             u"日期:"_s + today, u"№RKT0000009  第: 1 页"_s, u"主任：         科主管："_s, u"经办:"_s,
             u"打印日期："_s + today, u"阿莫西林胶囊"_s})
        EXPECT_TRUE(pages[0].contains(PreviewText(part))) << part.toStdString() << "\n" << pages[0].toStdString();
}

TEST_F(StockInEntry, DeletingAnEnteredDocumentAndEmptyingItOnEdit)
{
    Entered(u"RKT0000003"_s, {1});
    Load(u"RKT0000003"_s);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :N"_sql, u"RKT0000003"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = :N"_sql, u"RKT0000003"_s), u"0"_s);

    // An edited document left without lines goes altogether.
    Entered(u"RKT0000004"_s, {1, 2});
    Load(u"RKT0000004"_s);
    form->TBtnEditClick();
    // Gives up a row that may still be open for editing, so that the loop starts from posted rows.
    Lines().Cancel();
    // Each Delete takes the current row out, so the loop ends when the set is empty.
    while (!Lines().IsEmpty())
        Lines().Delete();
    form->TBtnSaveClick();
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :N"_sql, u"RKT0000004"_s), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = :N"_sql, u"RKT0000004"_s), u"0"_s);
}

// A department's summary give-back left entered took its loans' rests: deleted here, it gives them back and its
// slip is open again.
TEST_F(StockInEntry, DeletingAnEnteredGiveBackGivesItsLoansTheirRestsBack)
{
    // The window was created under pharmacy 401. Loading and deleting below therefore depend on
    // the form using these values at the time of the action.
    PharmacyDeptNo = 402;
    CurDeptNo = 402;
    CurOperatorNo = 1011;
    // Puts the loan into one text: the rest of each line, then the slip's flag and the number of
    // its give-back, or "-" while it has none. One comparison thus covers the lines and the
    // header.
    const auto loan = [this] {
        return Scalar(u"select string_agg(YPCKPC || ':' || JYSYSL, ' ' order by YPCKPC) || ' '"
                      " || (select JYSFGH || coalesce(KSHYDH, '-') from YF_YPCKD0 where CKDH00 = '0000008701')"
                      " from YF_YPCKMX where CKDH00 = '0000008701'"_sql);
    };
    ASSERT_EQ(loan(), u"8701:2 8702:1 N-"_s);
    const QString summary = Scalar(u"call yf_borrow_give_back_summary(402, 201, '1001,1002', 1011, null)"_sql);
    ASSERT_FALSE(summary.isEmpty());
    // The summary took both rests, 2 and 1, down to 0, and the slip now names it.
    ASSERT_EQ(loan(), u"8701:0 8702:0 Y"_s + summary);
    Load(summary);
    ASSERT_EQ(form->LoadedNumber(), summary);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnDeleteClick();
    // Nothing follows the question, so the deletion was not refused.
    EXPECT_EQ(Shown(), QStringList {u"您真的要删除当前单据吗？"_s});
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKD0 where RKDH00 = :N"_sql, summary), u"0"_s);
    EXPECT_EQ(Scalar(u"select count(*) from YF_YPRKMX where RKDH00 = :N"_sql, summary), u"0"_s);
    // The text equals the one at the start, so the rests, the flag and the link to the give-back
    // are all restored.
    EXPECT_EQ(loan(), u"8701:2 8702:1 N-"_s);
}

TEST_F(StockInEntry, OpeningOffersTheTypesButTheTransferAndDefaultsTheReceiver)
{
    // Compared as a whole list, so a further type or another order fails as well.
    EXPECT_EQ(form->ECmbRKLX->Values, (QStringList {u"01"_s, u"03"_s, u"11"_s}));
    EXPECT_EQ(form->edt_LRRY->text(), u"张药师"_s);
    // The fifth value is the staff number, in the same place where the source lookup holds its
    // department number.
    EXPECT_EQ(form->edt_LRRY->ResultValues.value(4), u"1001"_s);
    EXPECT_TRUE(form->TBtnAdd->isEnabled());
    EXPECT_FALSE(form->TBtnSave->isEnabled());
    form->TBtnAddClick();
    EXPECT_FALSE(form->TBtnAdd->isEnabled());
    EXPECT_TRUE(form->TBtnSave->isEnabled());
    // A document nobody entered.
    form->TBtnCancelClick();
    Load(u"9999999999"_s);
    // Cancelling showed no prompt, so the message about the unknown number is the only one in the
    // log.
    EXPECT_EQ(Shown(), QStringList {u"该入库单不存在！"_s});
}

TEST_F(StockInEntry, EnterMovesByColumnPositionAndWrapsToANewLine)
{
    NewDocument({u"1"_s});
    Lines().Last();
    const struct
    {
        // Columns by position in the grid: from the drug at 0 to the quantity at 5, then 8, 11 and
        // 12. The columns between them are skipped, and one put in before them shifts these
        // numbers.
        int from, to;
    } moves[] = {{0, 5}, {5, 8}, {8, 11}, {11, 12}};
    for (const auto& m : moves) {
        form->DBGridEh1->SetCol(m.from);
        form->GridEnter();
        EXPECT_EQ(form->DBGridEh1->Col(), m.to) << "from " << m.from;
    }
    // Past the last column that takes typing: column 0 of a new line.
    form->DBGridEh1->SetCol(12);
    form->GridEnter();
    EXPECT_EQ(form->DBGridEh1->Col(), 0);
    // The document had one line; Enter in column 12 added the second.
    EXPECT_EQ(Lines().RecordCount(), 2);

    // Quick entry: Enter in the quantity of a new document appends the next line at once.
    UserParam(u"YF_SFJBSR"_s, u"Y"_s);
    Set(u"YPMC00"_s, u"x"_s);
    // Without quick entry Enter in column 5 leads to 8, as in the table above. Now it goes to
    // column 0 of a third line.
    form->DBGridEh1->SetCol(5);
    form->GridEnter();
    EXPECT_EQ(form->DBGridEh1->Col(), 0);
    EXPECT_EQ(Lines().RecordCount(), 3);
}

TEST_F(StockInEntry, KeysInTheGridOpenTheLookupSwitchUnitsAndSwallowWhatNoPriceTakes)
{
    // Delivers the key to the grid directly and at once, so the test depends neither on the focus
    // nor on the event loop.
    const auto key = [this](QEvent::Type type, int code, const QString& text) {
        QKeyEvent event(type, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(form->DBGridEh1, &event);
    };
    NewDocument({u"1"_s});
    Lines().Last();
    form->DBGridEh1->SetCol(5);
    // Both characters can occur in a written number, such as 1e3 or -1, but no quantity takes
    // them.
    key(QEvent::KeyPress, Qt::Key_E, u"e"_s);
    key(QEvent::KeyPress, Qt::Key_Minus, u"-"_s);
    bool editorOpen = false;
    // Looks for a visible editor among the grid's own children. The drug lookup is left out
    // because it is checked on its own below.
    for (QLineEdit* e : form->DBGridEh1->viewport()->findChildren<QLineEdit*>())
        editorOpen = editorOpen || (e != form->IEdtYPMC && e->isVisible());
    EXPECT_FALSE(editorOpen);
    EXPECT_EQ(Get(u"RKSL00"_s), u"1"_s);
    EXPECT_FALSE(form->IEdtYPMC->isVisible());

    StoreUnitKindCounter() = 0;
    // The unit is switched when the key is released; the test sends no press before it.
    key(QEvent::KeyRelease, Qt::Key_F5, {});
    EXPECT_EQ(Get(u"RKDW00"_s), u"粒"_s);

    Lines().Post();
    Lines().Append();
    form->DBGridEh1->SetCol(0);
    // In the drug column of the new line the first character opens the lookup and is already in
    // it, so the operator can type on.
    key(QEvent::KeyPress, Qt::Key_A, u"a"_s);
    EXPECT_TRUE(form->IEdtYPMC->isVisible());
    EXPECT_EQ(form->IEdtYPMC->text(), u"a"_s);
    // What its list offers: the batches of this pharmacy, the newest first within a drug.
    const TLookupStatement popup = form->IEdtYPMC->BuildPopupSql(u"AMXL"_s, false, form->IEdtYPMC->OrderField());
    Query offered(popup.sql);
    // The statement names its parameters and carries their values, so it is run with what the form
    // would bind.
    for (auto it = popup.params.begin(); it != popup.params.end(); ++it)
        offered.ParamByName(it.key()).SetValue(it.value());
    offered.Open();
    QStringList batches;
    for (offered.First(); !offered.Eof(); offered.Next())
        batches << offered.FieldByName(u"YPNM00"_s).AsString() + u'/' + offered.FieldByName(u"SCPH00"_s).AsString();
    EXPECT_EQ(batches, (QStringList {u"1001/A2312"_s, u"1001/A2401"_s}));
    // Hidden first, otherwise the last check would find the lookup still open from the earlier
    // key.
    form->IEdtYPMC->hide();

    // A split-group document takes its lines from groups only.
    form->ECmbRKLX->SetItemIndex(int(form->ECmbRKLX->Values.indexOf(u"03"_s)));
    key(QEvent::KeyPress, Qt::Key_B, u"b"_s);
    EXPECT_FALSE(form->IEdtYPMC->isVisible());
}

// A line takes its batch from the stock batch chosen: the batch cell takes no typing and says so, and an expiry
// typed against the expiry the stock holds for that batch number is refused at save; a line without a batch
// number keeps the expiry typed.
TEST_F(StockInEntry, TheBatchComesFromTheStockAndAnExpiryAgainstItIsRefused)
{
    // Keys go to the widget with the focus, and Qt gives the focus only within the active window.
    form->activateWindow();
    QApplication::setActiveWindow(form);
    TDBGridEh* grid = form->DBGridEh1;
    const int before = Documents();
    form->TBtnAddClick();
    Source();
    ChooseBatch(1); // 1001, batch A2401 expiring 2027-02-28
    grid->setFocus();
    grid->SetCol(5);
    // The quantity 2, then Enter twice: from column 5 to 8 and from 8 to 11, the batch.
    TypeWhereFocused(u"2\r\r"_s); // the quantity, then on through the purchase price
    ASSERT_EQ(grid->Col(), 11);
    TypeWhereFocused(u"B"_s);
    EXPECT_EQ(Shown(), QStringList {u"批号取自所选的药品批次,不能修改!"_s});
    // The key is answered with a message and the batch keeps its number.
    EXPECT_EQ(Get(u"SCPH00"_s), u"A2401"_s);
    TypeWhereFocused(u"\r"_s);
    ASSERT_EQ(grid->Col(), 12);
    // Differs from the 20270228 that the stock holds for A2401. Typing it is allowed; the
    // comparison comes when the document is saved.
    TypeWhereFocused(u"20280131\r"_s);

    prompter.Reset();
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"有效期与批号A2401的库存有效期20270228不符!"_s});
    EXPECT_EQ(form->Mode(), 1);
    // The refusal leaves the cursor on the expiry, with the typed value still in it, so that it
    // can be corrected at once.
    EXPECT_EQ(grid->Col(), 12);
    EXPECT_EQ(Get(u"YPSXRQ"_s), u"20280131"_s);
    EXPECT_EQ(Documents(), before);

    // The batch's own expiry passes.
    prompter.Reset();
    grid->setFocus();
    // Typed straight away, since the grid still stands on the expiry column after the refusal.
    TypeWhereFocused(u"20270228\r"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(Scalar(u"select string_agg(RKSL00 || ' ' || SCPH00 || ' ' || YPSXRQ, ',') from YF_YPRKMX"
                     " where RKDH00 = :N"_sql,
                  form->UMEdtRKDH->text()),
        u"2 A2401 20270228"_s);
}

TEST_F(StockInEntry, ANewDocumentWithOnlyItsEmptyLineWritesNothing)
{
    const int before = Documents();
    form->TBtnAddClick();
    Source();
    form->TBtnSaveClick();
    // The blank line that a new document opens with does not count as content: saving ends the
    // mode without a message and without a header.
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_EQ(Documents(), before);
}

TEST_F(StockInEntry, SourceAndReceiverLookupsKeepToTheHospitalAndTheSource)
{
    // Runs the lookup's own statement with an empty search text and collects one field, so the
    // test sees which rows the operator would be offered.
    const auto offered = [](TInputEditBDE* edit, const QString& field) {
        const TLookupStatement popup = edit->BuildPopupSql({}, false, edit->OrderField());
        Query rows(popup.sql);
        for (auto it = popup.params.begin(); it != popup.params.end(); ++it)
            rows.ParamByName(it.key()).SetValue(it.value());
        rows.Open();
        QStringList values;
        for (rows.First(); !rows.Eof(); rows.Next())
            values << rows.FieldByName(field).AsString();
        return values;
    };
    host.SetSysParam(u"YK_SHFKSPBFBYQKS"_s, u"1"_s);
    // Taken again after the parameter was set, as UserParam also does, so that the module sees the
    // new value.
    HostContext = host.Context();
    CurDeptHospitalId = u"1"_s;
    // Raised so that the limit on rows does not cut off the ones looked for.
    LookupRowLimit = 500;
    form->TBtnAddClick();
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    // The lookup gets its condition when the field receives the focus, so the event is sent before
    // its statement is built.
    QCoreApplication::sendEvent(form->IEdtGHDW, &in);
    const QStringList sources = offered(form->IEdtGHDW, u"BMBH00"_s);
    EXPECT_TRUE(sources.contains(u"501"_s));
    EXPECT_FALSE(sources.contains(u"9001"_s)) << "a supplier is no department of the hospital";

    // The receiver: staff of the source department, or the operator.
    form->IEdtGHDW->ResultValues = {u"住院药房"_s, {}, {}, {}, u"402"_s};
    form->IEdtGHDW->setText(u"住院药房"_s);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, u"z"_s);
    // The receiver's list depends on the source chosen at that moment. The key press makes the
    // form set it up again for department 402.
    QCoreApplication::sendEvent(form->edt_LRRY, &typed);
    QStringList receivers = offered(form->edt_LRRY, u"YGBH00"_s);
    receivers.sort();
    // The operator 1001 (of 401) and the staff of 402, whoever the demo gives that pharmacy.
    QStringList expected = testDb
                               ->Scalar(u"select '1001,' || string_agg(YGBH00::text, ',' order by YGBH00) "
                                        "from BM_YGBM00 where BMBH00 = 402"_sql)
                               .split(u',');
    // Both lists are sorted as text, because the order in which the lookup offers its rows is not
    // what is tested.
    expected.sort();
    // Proves that the staff of 402 is really in the expected list, so the comparison below covers
    // more than the operator.
    EXPECT_TRUE(expected.contains(u"1011"_s));
    EXPECT_EQ(receivers, expected);
}

TEST_F(StockInEntry, ClosingUnsavedWorkAsksFirst)
{
    form->TBtnAddClick();
    prompter.PushButton(PromptButton::No);
    // The No keeps the window open in mode 1 with its document, which TearDown then cancels.
    EXPECT_FALSE(form->CloseForm());
    EXPECT_EQ(Shown(), QStringList {u"还未保存,您真的要退出吗？"_s});
    EXPECT_EQ(form->Mode(), 1);
}

TEST_F(StockInEntry, AMaterialsDepartmentSaysMaterials)
{
    // The department kind must be set before the window is created, so the one from SetUp is
    // replaced. TearDown deletes the new one.
    delete form;
    CurDeptKind = u"kj"_s;
    form = CreateForm<TfrmYF_YPRK>();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->Panel1->text(), u"物资入库单"_s);
    EXPECT_EQ(form->DBGridEh1->Column(0)->Caption(), u"物资名称"_s);
}

} // namespace
