// Requisition entry: checks, the save split by the line limit, sending, the plan drawn from the stock
// limits and what Cancel and a later save do with it, the store of a requisition, and F5.
#include "DataGrid.h"
#include "DisPlayInputBDE.h"
#include "ExpandComboBox.h"
#include "InputEditBDE.h"
#include "RequisitionFixture.h"
#include "UnitYF_SLJHSC.h"
#include "UnitYF_YPRK.h"
#include "UnitYF_YPSRDSR.h"
#include "UserMaskEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

namespace {

// Drives the requisition entry form, its plan dialog and the free functions behind them, then
// checks the outcome through the form and by direct SQL on YK_YPQLD0 (headers) and YK_YPQLMX
// (lines). A typical case opens the form, fills QuerySLMX with Type, queues the prompt answers,
// clicks a button and compares Shown, Mode and the stored rows. Answers have to be queued before
// the click that raises the prompts. The made-up drugs are numbered from 660001 up, so the queries
// find the case's own rows by that range.
class RequisitionEntry : public RequisitionSuite
{
protected:
    // The form goes before the suite's own teardown. Cases that never call Open leave it null,
    // which delete accepts; a case that deletes the form itself has to null or replace the
    // pointer, or it would be deleted twice here.
    void TearDown() override
    {
        delete form;
        RequisitionSuite::TearDown();
    }
    // Overwrites the pointer without deleting an earlier form, so a case that opens the form in a
    // loop has to delete the previous one first.
    void Open()
    {
        form = CreateForm<TfrmYF_YPSRDSR>();
        form->show();
        QCoreApplication::processEvents();
    }
    // A typed line of the grid: drug, name, quantity; unit 盒 of 10, prices per box.
    void Type(const QString& drug, const QString& name, const QString& quantity)
    {
        Query* q = form->QuerySLMX;
        // A line still being edited is posted first, so that moving to the last row starts from a
        // settled dataset.
        if (q->GetState() != Query::State::Browse)
            q->Post();
        q->Last();
        // A blank last line is filled in rather than left behind as an extra row; only an empty
        // grid or a last line that already has a drug gets a new one.
        if (q->IsEmpty() || !q->FieldByName(u"YPNM00"_s).AsString().isEmpty())
            q->Append();
        else
            q->Edit();
        for (const auto& [field, value] :
            {std::pair {u"YPNM00"_s, drug}, {u"YPMC00"_s, name}, {u"YPGG00"_s, u"规格"_s}, {u"QLDW00"_s, u"盒"_s},
                {u"ZHL000"_s, u"10"_s}, {u"QLDJ00"_s, u"1.5"_s}, {u"GJDJ00"_s, u"1.2"_s}, {u"QLSL00"_s, quantity}})
            q->FieldByName(field).SetAsString(value);
        q->Post();
    }
    void TypeMadeUp(int count)
    {
        // Numbers start at 1, so a count of 23 gives drugs 660001 to 660023, each with quantity 2.
        for (int i = 1; i <= count; ++i)
            Type(QString::number(660000 + i), u"药品"_s + QString::number(i), u"2"_s);
    }
    // Finds the requisitions of pharmacy 401 that hold at least one made-up drug, in number order,
    // so other rows in the table do not disturb the counts. Skipping empty parts turns an empty
    // result into an empty list instead of a list with one empty string.
    QStringList SavedNumbers() const
    {
        return testDb
            ->Scalar(u"select string_agg(YPQLDH, ',' order by YPQLDH) from YK_YPQLD0 where CKQXBH = 401"
                     " and YPQLDH in (select YPQLDH from YK_YPQLMX where YPNM00 between 660001 and 669999)"_sql)
            .split(u',', Qt::SkipEmptyParts);
    }

    TfrmYF_YPSRDSR* form = nullptr;
};

TEST_F(RequisitionEntry, ChecksRefuseTheFirstBadLineNamingItsColumn)
{
    // Only drug, name and quantity vary; unit, factor and prices stay valid, so a refusal can come
    // only from the three arguments or from the lines taken together.
    const auto line = [](const QString& drug, const QString& name, const QString& quantity) {
        return TRequisitionLine {drug, name, {}, u"盒"_s, quantity, u"10"_s, u"1"_s, u"1"_s, u"1"_s, {}};
    };
    const struct
    {
        const char* what;
        QList<TRequisitionLine> lines;
        // 1 checks the lines as a new requisition and 2 as a loaded one being changed, the same
        // values the form's Mode gives.
        int mode;
        QString message;
        // Both count from 0, and -1 in both means that nothing was refused. For a drug entered
        // twice the row is that of its first entry: with drugs 1, 2, 2 it is row 1, not row 2.
        int row, column;
    } cases[] = {
        {"quantity 0", {line(u"1"_s, u"甲"_s, u"0"_s)}, 1, u"数量为无效数据!"_s, 0, 3},
        {"no quantity", {line(u"1"_s, u"甲"_s, u""_s)}, 1, u"数量不能为空!"_s, 0, 3},
        {"not a number", {line(u"1"_s, u"甲"_s, u"abc"_s)}, 1, u"数量为无效数据!"_s, 0, 3},
        {"too large", {line(u"1"_s, u"甲"_s, u"1000000000"_s)}, 1, u"数量为无效数据!"_s, 0, 3},
        {"too small", {line(u"1"_s, u"甲"_s, u"-1000000000"_s)}, 1, u"数量为无效数据!"_s, 0, 3},
        {"no name", {line(u"1"_s, u"甲"_s, u"1"_s), line(u"2"_s, u" "_s, u"1"_s)}, 1, u"药品名称不能为空!"_s, 1, 0},
        {"same drug twice",
            {line(u"1"_s, u"甲"_s, u"1"_s), line(u"2"_s, u"乙"_s, u"1"_s), line(u"2"_s, u"乙"_s, u"3"_s)}, 1,
            u"药品\"乙\"重复输入!"_s, 1, 0},
        {"negative passes", {line(u"1"_s, u"甲"_s, u"-5"_s)}, 1, u""_s, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRequisitionRefusal r = CheckRequisition(c.lines, c.mode, 10);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.Row, c.row);
        EXPECT_EQ(r.Column, c.column);
    }
    // Eleven lines: a loaded requisition cannot hold them, a new one is split.
    const QList<TRequisitionLine> eleven = MadeUpLines(11);
    EXPECT_EQ(CheckRequisition(eleven, 2, 10).Message, u"一张单据最多允许输入10条药品!"_s);
    EXPECT_TRUE(CheckRequisition(eleven, 1, 10).Passed());
}

// With a limit of 10 lines, 23 lines fill two requisitions and leave 3 for a third. One Yes is
// enough to send all three.
TEST_F(RequisitionEntry, TwentyThreeLinesAreSavedAsThreeRequisitionsAndSentAtOnce)
{
    Open();
    form->TBtnAddClick();
    TypeMadeUp(23);
    Answer({PromptButton::Yes});
    form->TBtnSaveClick();

    const QStringList numbers = SavedNumbers();
    ASSERT_EQ(numbers.size(), 3);
    EXPECT_EQ(Shown(),
        (QStringList {u"保存成功，生成如下审领单："_s + numbers.join(u","_s) + u"。是否直接发送?"_s, u"发送成功!"_s}));
    EXPECT_EQ(LineCount(numbers[0]), 10);
    EXPECT_EQ(LineCount(numbers[1]), 10);
    EXPECT_EQ(LineCount(numbers[2]), 3);
    for (const QString& no : numbers) {
        // State 0 is a sent requisition; one that is saved but not sent has state 3.
        EXPECT_EQ(State(no), u"0"_s);
        EXPECT_EQ(
            testDb->Scalar(u"select CKLXBH || ' ' || YKBMBH || ' ' || CZYBH0 || ' ' || LYRBH0 || ' ' || length(QLRQ00)"
                           " from YK_YPQLD0 where YPQLDH = :N"_sql,
                {{u"N"_s, no}}),
            u"05 501 1001 1001 8"_s);
    }
    // Lines keep the grid's order across the three.
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(YPNM00::text, ',' order by YPQLPC) from YK_YPQLMX where YPQLDH = :N"_sql,
            {{u"N"_s, numbers[2]}}),
        u"660021,660022,660023"_s);
    EXPECT_EQ(form->Mode(), 0);
}

TEST_F(RequisitionEntry, ASaveLeftUnsentStaysSavedAndCanBeLoadedAgain)
{
    Open();
    form->TBtnAddClick();
    TypeMadeUp(2);
    Answer({PromptButton::No});
    form->TBtnSaveClick();
    const QStringList numbers = SavedNumbers();
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(State(numbers[0]), u"3"_s);
    // Declining to send leaves the form on the requisition it has just saved.
    EXPECT_EQ(form->LoadedNumber(), numbers[0]);

    // Loading a sent requisition finds nothing.
    testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '0' where YPQLDH = :N"_sql, {{u"N"_s, numbers[0]}});
    form->UMEdtSLDH->setText(numbers[0]);
    // The handler is called directly, as if Return had been pressed in the number box.
    form->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Shown().last(), u"该申领单不存在！"_s);
    // The lines of the earlier requisition must be gone too, not left standing under a number that
    // was not found.
    EXPECT_EQ(form->QuerySLMX->RecordCount(), 0);
}

TEST_F(RequisitionEntry, FortyRequisitionsSentAtOnceAllLeaveSaved)
{
    // One line each: forty numbers, far longer together than any one text field.
    const QStringList numbers = SaveNewRequisitions(MadeUpLines(40), 501, 401, 1001, 1, {});
    ASSERT_EQ(numbers.size(), 40);
    SendRequisitions(numbers, {});
    // Only the numbers in the list are counted, so 40 shows that each one of them changed state.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YK_YPQLD0 where YPQLDH = any(string_to_array(:N, ','))"
                             " and QLZT00 = '0'"_sql,
                  {{u"N"_s, numbers.join(u","_s)}}),
        u"40"_s);
}

TEST_F(RequisitionEntry, ALoadedRequisitionIsChangedAndRefusedPastTheLimit)
{
    Saved(u"QL66000001"_s, 3);
    Open();
    form->UMEdtSLDH->setText(u"QL66000001"_s);
    form->UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(form->QuerySLMX->RecordCount(), 3);
    form->TBtnEditClick();
    ASSERT_EQ(form->Mode(), 2);

    // Eleven lines are refused and nothing is written.
    for (int i = 4; i <= 11; ++i)
        Type(QString::number(660000 + i), u"药品"_s + QString::number(i), u"1"_s);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown().last(), u"一张单据最多允许输入10条药品!"_s);
    // After the refusal the form stays in change mode with its lines, so that the user can shorten
    // the list and save again.
    EXPECT_EQ(form->Mode(), 2);
    EXPECT_EQ(LineCount(u"QL66000001"_s), 3);

    // Down to five lines, with -5 on one: saved under the same number.
    while (form->QuerySLMX->RecordCount() > 5) {
        // Deleting from the end keeps the first five lines, so drug 660001 is still there to take
        // the -5 that the query below looks for.
        form->QuerySLMX->Last();
        form->QuerySLMX->Delete();
    }
    form->QuerySLMX->First();
    form->QuerySLMX->Edit();
    form->QuerySLMX->FieldByName(u"QLSL00"_s).SetAsString(u"-5"_s);
    form->QuerySLMX->Post();
    Answer({PromptButton::No});
    form->TBtnSaveClick();
    EXPECT_EQ(Shown().last(), u"请领单保存成功，是否直接发送?"_s);
    EXPECT_EQ(form->Mode(), 0);
    EXPECT_EQ(LineCount(u"QL66000001"_s), 5);
    EXPECT_EQ(
        testDb->Scalar(u"select QLSL00 from YK_YPQLMX where YPQLDH = 'QL66000001' and YPNM00 = 660001"_sql), u"-5"_s);
    EXPECT_EQ(State(u"QL66000001"_s), u"3"_s);
}

TEST_F(RequisitionEntry, TheLineLimitWarnsBeforeTheLineAndAddsItAllTheSame)
{
    Open();
    form->TBtnAddClick();
    // Type writes straight to the dataset and does not go through AppendLine, so these ten lines
    // raise no warning of their own.
    TypeMadeUp(10);
    form->AppendLine();
    EXPECT_EQ(Shown(), QStringList {u"一张单据最多允许输入10条药品!"_s});
    // The warning does not block: a new requisition may run past the limit because the save splits
    // it.
    EXPECT_EQ(form->QuerySLMX->RecordCount(), 11);
}

// The result tells whether a requisition was deleted. It has to be saved but unsent and belong to
// the given pharmacy, and its lines go together with its header.
TEST_F(RequisitionEntry, DeleteRemovesOnlyThisPharmacysSavedRequisition)
{
    Saved(u"QL66000011"_s, 2);
    // The last argument is the state the requisition is stored with, here 0 for sent.
    Saved(u"QL66000012"_s, 2, {}, u"0"_s);
    EXPECT_TRUE(DeleteSavedRequisition(u"QL66000011"_s, 401));
    EXPECT_FALSE(Exists(u"QL66000011"_s));
    EXPECT_EQ(LineCount(u"QL66000011"_s), 0);
    // Sent, or another pharmacy's: nothing is deleted.
    EXPECT_FALSE(DeleteSavedRequisition(u"QL66000012"_s, 401));
    Saved(u"QL66000013"_s, 1);
    EXPECT_FALSE(DeleteSavedRequisition(u"QL66000013"_s, 402));
    EXPECT_TRUE(Exists(u"QL66000012"_s));
    EXPECT_TRUE(Exists(u"QL66000013"_s));
    // A typed number is a value, never part of the statement.
    EXPECT_FALSE(DeleteSavedRequisition(u"x' or '1'='1"_s, 401));
    EXPECT_TRUE(Exists(u"QL66000013"_s));
}

TEST_F(RequisitionEntry, PickUpWithNothingShortLoadsNothing)
{
    ShortDrugs(2);
    // At their lower limit: not short.
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 0 where YPNM00 between 660001 and 669999"_sql);
    Open();
    form->PickUpPlan(501, u"8"_s, {}, {});
    EXPECT_EQ(Shown(), QStringList {u"库存充足,无须申领."_s});
    EXPECT_EQ(form->Mode(), 0);
    // No header without lines may be left behind when there was nothing to order.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YK_YPQLD0 where QLZT00 = '3'"_sql), u"0"_s);
}

TEST_F(RequisitionEntry, APlanOrdersUpToTheUpperLimitInTheChosenClassOnly)
{
    ShortDrugs(3);
    // One in another category, one the store does not keep: neither is offered.
    testDb->Exec(u"update BM_YD0000 set LBBH00 = '1' where YPNM00 = 660002"_sql);
    testDb->Exec(u"delete from YK_YPKCXX where YPNM00 = 660003"_sql);
    // The upper limit is deliberately not a whole number: the plan orders 21 boxes for 20.5, so
    // quantities are rounded up.
    testDb->Exec(u"update YF_YPKCXX set KCXX00 = 5, KCSX00 = 20.5 where YFBMBH = 401 and YPNM00 = 660001"_sql);
    const QString plan = GenerateRequisitionPlan(501, 401, 1001, u"8"_s, {}, {});
    // The queries below need a real requisition number, so the case stops here if none came back.
    ASSERT_NE(plan, u"0"_s);
    EXPECT_EQ(
        testDb->Scalar(u"select string_agg(YPNM00 || ' ' || QLSL00 || trim(QLDW00) || ' ' || ZHL000 || ' ' || QLDJ00,"
                       " ',') from YK_YPQLMX where YPQLDH = :N"_sql,
            {{u"N"_s, plan}}),
        u"660001 21盒 10 10"_s);
    EXPECT_EQ(testDb->Scalar(u"select QLZT00 || ' ' || CKLXBH || ' ' || YKBMBH || ' ' || CKQXBH from YK_YPQLD0"
                             " where YPQLDH = :N"_sql,
                  {{u"N"_s, plan}}),
        u"3 05 501 401"_s);
}

TEST_F(RequisitionEntry, CancelDeletesAPlanTooLongForOneRequisitionAndKeepsAShorterOne)
{
    const struct
    {
        int drugs;
        bool kept;
    } cases[] = {{15, false}, {8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drugs);
        // The made-up drugs of the previous pass are cleared first. ShortDrugs uses the same
        // numbers again, and leftovers from the pass with 15 would make the plan longer than the 8
        // expected.
        testDb->Exec(u"delete from YK_YPKCXX where YPNM00 between 660001 and 669999"_sql);
        testDb->Exec(u"delete from YF_YPKCXX where YPNM00 between 660001 and 669999"_sql);
        testDb->Exec(u"delete from BM_YD0000 where YPNM00 between 660001 and 669999"_sql);
        ShortDrugs(c.drugs);
        Open();
        form->PickUpPlan(501, u"8"_s, {}, {});
        // Read before the Cancel, which clears the pending plan even when the requisition itself
        // is kept.
        const QString plan = form->PendingPlan();
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_EQ(form->Mode(), 1);
        EXPECT_EQ(form->QuerySLMX->RecordCount(), c.drugs);
        form->TBtnCancelClick();
        EXPECT_EQ(form->Mode(), 0);
        EXPECT_EQ(Exists(plan), c.kept);
        EXPECT_EQ(LineCount(plan), c.kept ? c.drugs : 0);
        EXPECT_TRUE(form->PendingPlan().isEmpty());

        // A new requisition saved after the Cancel leaves the kept plan alone.
        form->TBtnAddClick();
        Type(u"660999"_s, u"新药"_s, u"1"_s);
        Answer({PromptButton::No});
        form->TBtnSaveClick();
        // Had the form still remembered the plan, this save would have replaced it, as happens
        // when a plan is saved directly.
        EXPECT_EQ(Exists(plan), c.kept);
        delete form;
        // Nulled because TearDown deletes the form as well, and it would otherwise get a dangling
        // pointer after the last pass.
        form = nullptr;
    }
}

// Saving a plan writes its lines under new numbers, split by the limit, and removes the plan
// itself. The 12 drugs end up as 10 and 2.
TEST_F(RequisitionEntry, ASavedPlanIsReplacedByNewRequisitions)
{
    ShortDrugs(12);
    Open();
    form->PickUpPlan(501, u"8"_s, {}, {});
    const QString plan = form->PendingPlan();
    ASSERT_EQ(form->QuerySLMX->RecordCount(), 12);
    Answer({PromptButton::No});
    form->TBtnSaveClick();
    EXPECT_FALSE(Exists(plan));
    EXPECT_EQ(LineCount(plan), 0);
    // Counts the made-up lines per requisition, largest first. The order is by number and not by
    // text, so 10 comes before 2; a surviving plan would show up as a further count.
    const QString made = testDb->Scalar(
        u"select string_agg(c::text, ',' order by c desc) from (select count(*) c from YK_YPQLMX x join YK_YPQLD0 q"
        " on q.YPQLDH = x.YPQLDH where x.YPNM00 between 660001 and 669999 group by q.YPQLDH) t"_sql);
    EXPECT_EQ(made, u"10,2"_s);
}

TEST_F(RequisitionEntry, APlanThatIsNoLongerThisPharmacysUnsentRequisitionIsNotDeleted)
{
    Saved(u"QL66000021"_s, 2, {}, u"0"_s);
    Saved(u"QL66000022"_s, 2);
    // Saved for 401 and then moved to 402, so the requisition is unsent but no longer belongs to
    // the pharmacy that saves.
    testDb->Exec(u"update YK_YPQLD0 set CKQXBH = 402 where YPQLDH = 'QL66000022'"_sql);
    // The last argument names the plan to replace. Its state and owner are looked at again at the
    // time of saving, since both can have changed after the plan was drawn.
    SaveNewRequisitions(MadeUpLines(1), 501, 401, 1001, 10, u"QL66000021"_s);
    SaveNewRequisitions(MadeUpLines(1), 501, 401, 1001, 10, u"QL66000022"_s);
    EXPECT_EQ(LineCount(u"QL66000021"_s), 2);
    EXPECT_EQ(LineCount(u"QL66000022"_s), 2);
}

// With no lines left there are no new requisitions to take the plan's place, so its header stays
// while its lines are removed.
TEST_F(RequisitionEntry, AnEmptiedPlanSavedKeepsItsHeaderWithoutLines)
{
    ShortDrugs(3);
    Open();
    form->PickUpPlan(501, u"8"_s, {}, {});
    const QString plan = form->PendingPlan();
    while (!form->QuerySLMX->IsEmpty())
        form->QuerySLMX->Delete();
    form->TBtnSaveClick();
    EXPECT_TRUE(Exists(plan));
    EXPECT_EQ(LineCount(plan), 0);
    EXPECT_EQ(form->Mode(), 0);
}

TEST_F(RequisitionEntry, ADrugOfAnotherStoreCannotJoinTheRequisition)
{
    Open();
    form->TBtnAddClick();
    ASSERT_EQ(form->StoreNo(), 501);
    // The lookup's row: positions as the pop-up lists its fields; position 12 is the store.
    QStringList row(21);
    row[2] = u"5ml"_s;
    row[5] = u"1901"_s;
    row[6] = u"盒"_s;
    row[7] = u"100"_s;
    row[8] = u"50"_s;
    row[11] = u"40"_s;
    row[12] = u"502"_s;
    row[15] = u"注射器"_s;
    form->IEdtYPMC->ResultValues = row;
    form->TakeLookupDrug();
    EXPECT_EQ(Shown(), QStringList {u"不同药库的药品不能在同一张请领单中出现."_s});
    // The refused drug must leave the line blank, so that another one can be chosen on it.
    EXPECT_TRUE(form->QuerySLMX->FieldByName(u"YPNM00"_s).AsString().isEmpty());

    row[12] = u"501"_s;
    row[5] = u"1001"_s;
    row[15] = u"阿莫仙"_s;
    row[6] = u"盒"_s;
    row[7] = u"24"_s;
    // The price in QLDJ00 is taken from this position. Its neighbours hold other numbers (24 and
    // 10), so a shifted position would show in the check.
    row[8] = u"12"_s;
    row[11] = u"10"_s;
    form->IEdtYPMC->ResultValues = row;
    form->TakeLookupDrug();
    EXPECT_EQ(form->QuerySLMX->FieldByName(u"YPNM00"_s).AsString(), u"1001"_s);
    EXPECT_EQ(form->QuerySLMX->FieldByName(u"YPMC00"_s).AsString(), u"阿莫仙"_s);
    EXPECT_EQ(form->QuerySLMX->FieldByName(u"QLDJ00"_s).AsString(), u"12"_s);
}

TEST_F(RequisitionEntry, TheDrugListShowsTheStockTheSettingsAskForOfTheStoreOrThePharmacy)
{
    struct Case
    {
        QString ownStock, both; // YF_SFXSYFKC, YF_TSXSYKYFKC
        QString supplier;
        bool storeStock, pharmacyStock;
        QVariantMap filter;
    };
    const QVariantMap store {{u"SLYKBMBH"_s, u"501"_s}};
    const QVariantMap pharmacy {{u"SLYFBMBH"_s, CurDeptNo}};
    // With ownStock N a store shows its own stock and a pharmacy as supplier shows the pharmacy's;
    // Y or 1 shows the pharmacy's stock for a store as well, and both set to Y shows the two
    // together. The filter follows the supplier, except that 1 switches it to the pharmacy even
    // for store 501. That filter carries the current department, also when the supplier is 402.
    const Case cases[] = {
        {u"N"_s, u"N"_s, u"501"_s, true, false, store},
        {u"N"_s, u"Y"_s, u"501"_s, true, true, store},
        {u"Y"_s, u"N"_s, u"501"_s, false, true, store},
        {u"Y"_s, u"Y"_s, u"501"_s, true, true, store},
        {u"N"_s, u"N"_s, u"402"_s, false, true, pharmacy},
        {u"1"_s, u"N"_s, u"501"_s, false, true, pharmacy},
        {u"1"_s, u"Y"_s, u"501"_s, true, true, pharmacy},
    };
    // Pharmacies are offered as suppliers too.
    SysParam(u"YF_ZJKFDDDYGS"_s, u"1"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.ownStock + u' ' + c.both + u' ' + c.supplier).toStdString());
        SysParam(u"YF_SFXSYFKC"_s, c.ownStock);
        SysParam(u"YF_TSXSYKYFKC"_s, c.both);
        // Each pass gets a new form, opened after the settings are in place, so nothing worked out
        // under the previous pair is carried over.
        delete form;
        Open();
        form->CmbYK->SetItemIndex(int(form->CmbYK->Values.indexOf(c.supplier)));
        // A supplier missing from the list gives index -1; the check stops the case there instead
        // of testing another supplier.
        ASSERT_EQ(form->CmbYK->CurrentValue(), c.supplier);
        form->TBtnAddClick();
        form->DBGridEh1->SetCol(0);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        // A key typed in the first column starts the drug lookup, which fills in the field list
        // and filter read below.
        QApplication::sendEvent(form->DBGridEh1, &key);
        QCoreApplication::processEvents();
        // The list is flat with four entries per field: the name comes first and the visible flag
        // last. Field 13 therefore has its name at 52 and its flag at 55, field 14 at 56 and 59.
        const QStringList& fields = form->IEdtYPMC->QueryOption.FieldList;
        ASSERT_EQ(fields.value(4 * 13), u"YKYPKC"_s);
        ASSERT_EQ(fields.value(4 * 14), u"SJKCSL"_s);
        EXPECT_EQ(fields.value(4 * 13 + 3) == u"是"_s, c.storeStock);
        EXPECT_EQ(fields.value(4 * 14 + 3) == u"是"_s, c.pharmacyStock);
        QVariantMap filter = form->IEdtYPMC->QueryOption.FilterParams;
        // This entry is not part of what the table describes, so it is taken out before the
        // filters are compared.
        filter.remove(u"LOOKUP_YFBMBH"_s);
        EXPECT_EQ(filter, c.filter);
        // The columns are checked only if the pop-up really opened; the field list above is
        // checked in each pass.
        if (TfrmdisplayinputBDE* list = form->IEdtYPMC->PopupList(); list && form->IEdtYPMC->ListOpen()) {
            EXPECT_EQ(list->DbGridEhInputHint->ColumnByField(u"YKYPKC"_s)->Visible(), c.storeStock);
            EXPECT_EQ(list->DbGridEhInputHint->ColumnByField(u"SJKCSL"_s)->Visible(), c.pharmacyStock);
        }
        form->TBtnCancelClick();
    }
}

TEST_F(RequisitionEntry, F5OnABoxSwitchesToTheDoseUnitWithConvertedPricesKeepingTheQuantity)
{
    Open();
    form->TBtnAddClick();
    Type(u"1001"_s, u"阿莫仙"_s, u"3"_s);
    Query* q = form->QuerySLMX;
    q->Edit();
    // Type always enters 10 a box, so the line is changed to 24 a box at 12 and 10. Per piece that
    // makes 12 / 24 = 0.5 and 10 / 24 = 0.41666..., kept to four places as 0.4167.
    q->FieldByName(u"ZHL000"_s).SetAsString(u"24"_s);
    q->FieldByName(u"QLDJ00"_s).SetAsString(u"12"_s);
    q->FieldByName(u"GJDJ00"_s).SetAsString(u"10"_s);
    q->Post();
    // The counter is shared state outside the form, so it is set to a known start; otherwise the
    // result could depend on earlier switches.
    StoreUnitKindCounter() = 0;
    form->SwitchLineUnit();
    EXPECT_EQ(q->FieldByName(u"QLDW00"_s).AsString(), u"粒"_s);
    EXPECT_EQ(q->FieldByName(u"ZHL000"_s).AsFloat(), 1.0);
    EXPECT_EQ(q->FieldByName(u"QLDJ00"_s).AsString(), u"0.5"_s);
    EXPECT_EQ(q->FieldByName(u"GJDJ00"_s).AsString(), u"0.4167"_s);
    EXPECT_EQ(q->FieldByName(u"QLSL00"_s).AsString(), u"3"_s);
    // The quantity stays 3 but now counts single pieces, so the amount follows the new price: 3 x
    // 0.5 = 1.5.
    EXPECT_DOUBLE_EQ(q->FieldByName(u"C_QLJE"_s).AsFloat(), 1.5);
}

TEST_F(RequisitionEntry, ThePlanDialogGivesTheChosenCodesAndCancelIsTwo)
{
    auto* dialog = CreateForm<TfrmYF_SLJHSC>();
    EXPECT_EQ(dialog->ECmb_YK->CurrentValue(), u"501"_s);
    EXPECT_EQ(dialog->ECmb_YPLB->CurrentValue(), u"0"_s);
    EXPECT_EQ(dialog->ECmb_YPYL->CurrentValue(), u"A"_s);
    EXPECT_EQ(dialog->ECmb_YPJX->CurrentValue(), u"01"_s);
    // "<全部>" as category leaves only "<全部>" below it.
    dialog->ECmb_YPLB->SetItemIndex(dialog->ECmb_YPLB->count() - 1);
    EXPECT_EQ(dialog->ECmb_YPLB->currentText(), u"<全部>"_s);
    EXPECT_EQ(dialog->ECmb_YPYL->count(), 1);
    EXPECT_EQ(dialog->ECmb_YPJX->count(), 1);
    EXPECT_TRUE(dialog->ECmb_YPYL->CurrentValue().isEmpty());

    // ShowModal does not return until the dialog ends, so the click is queued beforehand and runs
    // inside the modal loop.
    QTimer::singleShot(0, dialog, [dialog] { dialog->BtnOK->click(); });
    EXPECT_EQ(dialog->ShowModal(), 1);
    QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    // The same dialog is shown a second time. Closing its window counts as Cancel and must not
    // give back the 1 of the first run.
    EXPECT_EQ(dialog->ShowModal(), 2);
    delete dialog;
}

// The plan dialog opens over the host's window; Enter in any of its boxes is 确定 (its default button) and Esc
// 取消 (its cancel button).
TEST_F(RequisitionEntry, ThePlanDialogOpensOverTheHostsWindowAndTakesEnterAndEsc)
{
    QMainWindow* main = host.MainWindow();
    main->setGeometry(300, 200, 700, 500);
    main->show();
    const struct
    {
        const char* name;
        int key;
        int result;
    } cases[] = {{"Enter", Qt::Key_Return, 1}, {"keypad Enter", Qt::Key_Enter, 1}, {"Esc", Qt::Key_Escape, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = CreateForm<TfrmYF_SLJHSC>();
        QPoint centre;
        bool answered = true;
        // Capturing the locals by reference works because ShowModal below keeps this scope alive
        // while the timer runs.
        QTimer::singleShot(0, dialog, [&] {
            // The position is taken while the dialog is open and compared only after it has
            // closed.
            centre = dialog->frameGeometry().center();
            QApplication::setActiveWindow(dialog);
            // The key goes to a combo box and not to a button, which shows that the box passes
            // Enter and Esc on to the dialog.
            dialog->ECmb_YPYL->setFocus();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_EQ(focus, dialog->ECmb_YPYL);
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
            QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier);
            QApplication::sendEvent(focus, &release);
            // A key the dialog did not answer leaves it open: ended here so that the case fails instead of waiting.
            QTimer::singleShot(200, dialog, [&answered, dialog] {
                if (dialog->isVisible()) {
                    answered = false;
                    // 5 is neither of the expected results, so the check on ShowModal fails along
                    // with the one on answered.
                    dialog->EndModal(5);
                }
            });
        });
        EXPECT_EQ(dialog->ShowModal(), c.result);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(main->frameGeometry().contains(centre))
            << centre.x() << ',' << centre.y() << " is not over the host's window";
        delete dialog;
    }
    main->hide();
}

} // namespace
