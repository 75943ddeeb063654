// Stock counts: the sheet texts, generation with its refusals and additions, the road from a new sheet to a
// confirmed one with the suspension of business, the checks before the merge, a failing merge, void, return,
// restore and pre-confirmation, a sheet changed elsewhere, the report, and two workstations confirming at
// once.
#include "StockCountFixture.h"
#include "UnitPrintGrid.h"
#include "UnitYK_YPPDSC.h"
#include "uHostParams.h"
#include "uLogFile.h"
#include "uStockCounts.h"
#include "uYFPubFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// The two lists here are worked cases: "10" sorts after "1" when compared as text, because a
// prefix comes first, so it falls on the side of several counters just as "2" does.
TEST(StockCountTexts, TheTreeCallsANumberUpToOneSingleByItsTextOrder)
{
    const struct
    {
        QString counters, text;
    } cases[] = {{u"0"_s, u"单人盘"_s}, {u"1"_s, u"单人盘"_s}, {u"2"_s, u"多人盘"_s}, {u"10"_s, u"多人盘"_s}};
    for (const auto& c : cases)
        EXPECT_EQ(CountersTreeText(c.counters), c.text) << c.counters.toStdString();
    // The second argument picks the counting method, "0" for 按批次 and "2" for 按价格, and the third
    // the number of counters: "3" reads 多人盘, "1" reads 单人盘. The sheet number closes the text, and
    // other tests look nodes up by this exact form.
    EXPECT_EQ(CountSheetNodeText(u"20260301"_s, u"0"_s, u"3"_s, u"77"_s), u"20260301 按批次多人盘 77"_s);
    EXPECT_EQ(CountSheetNodeText(u"20260301"_s, u"2"_s, u"1"_s, u"78"_s), u"20260301 按价格单人盘 78"_s);
}

class StockCountGeneration : public StockCountSuite
{
protected:
    // The dialog belongs to this fixture, so it is deleted before the suite takes down its own
    // things. Deleting a null pointer does nothing, so tests that never call OpenDialog pass
    // through here as well.
    void TearDown() override
    {
        delete dialog;
        dialog = nullptr;
        StockCountSuite::TearDown();
    }
    // Gives each call a fresh dialog. Sheet 0 starts a new sheet, while any other number adds
    // drugs to that existing sheet. The number is set before the window shows, and the candidates
    // are loaded last, so that Add finds rows in qryCX.
    void OpenDialog(qint64 sheet)
    {
        delete dialog;
        dialog = CreateForm<TfrmYK_YPPDSC>();
        dialog->SetSheetNo(sheet);
        dialog->show();
        QCoreApplication::processEvents();
        dialog->LoadCandidates({}, u"-1"_s, 0);
    }
    // Adds every candidate row of the drug, one at a time.
    void Add(int drug)
    {
        Query* q = dialog->qryCX;
        // Record numbers start at 1. The row must be made current first, as MoveCandidates with
        // false as its second argument is used here to move one row, not the whole selection.
        for (int r = 1; r <= q->RecordCount(); ++r) {
            q->SetRecNo(r);
            if (q->FieldByName(u"YPNM00"_s).AsInteger() == drug)
                dialog->MoveCandidates(true, false);
        }
    }
    // The pending query may not be open yet when nothing has been added, and that counts as 0
    // rows.
    int Pending() const { return dialog->qryTmpCGD->Active() ? dialog->qryTmpCGD->RecordCount() : 0; }
    QString Sheets() const { return testDb->Scalar(u"select count(*) from YF_YPPD00 where YFBMBH = 9501"_sql); }

    TfrmYK_YPPDSC* dialog = nullptr;
};

// Follows a sheet from the button of the main window through the generation dialog to the tables
// and back to the tree, where the new sheet must end up selected.
TEST_F(StockCountGeneration, ByDrugForThreeCountersMakesANewSheetWithThreeIdenticalSubSheets)
{
    Open();
    EXPECT_EQ(form->cxTVYPPDD->topLevelItemCount(), 5);
    EXPECT_EQ(form->cxTVYPPDD->Selected(), nullptr);
    EXPECT_EQ(form->TBtnNew->text(), u"新开(&N)"_s);
    // The timer is set before the click because TBtnNewClick does not return while the dialog is
    // open; the lambda runs inside the dialog's event loop. It closes a dialog that is still
    // visible, or a refused generation would leave the test hanging.
    QTimer::singleShot(0, [this] {
        TfrmYK_YPPDSC* d = form->GenerationDialog();
        if (!d)
            return;
        d->LoadCandidates({}, u"-1"_s, 0);
        d->cxRB_DUOR->setChecked(true);
        d->cxEdt_RS->setValue(3);
        d->SelectAllClick();
        d->MoveCandidates(true, true);
        d->GenerateClick();
        if (d->isVisible())
            d->close();
    });
    form->TBtnNewClick();

    EXPECT_EQ(Shown(), QStringList {u"生成盘点单 成功!"_s});
    const QString no = testDb->Scalar(u"select max(YPPDPC) from YF_YPPD00 where YFBMBH = 9501"_sql);
    ASSERT_FALSE(no.isEmpty());
    // Reads as state 0 (new), method 1 (by drug), three counters, and operator 1001 at the end.
    EXPECT_EQ(
        Head(no, u"PDZT00 || ' ' || PDFS00 || ' ' || PDRS00 || ' ' || SFTZYW || ' ' || SFQCJZ || ' ' || JBRBH0"_sql),
        u"0 1 3 N 0 1001"_s);
    // Three identical sub-sheets; only the first carries the pharmacy.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(PDZDH0 || ':' || YPNM00 || ':' || coalesce(YFBMBH::text, '-'), ','"
                             " order by PDZDH0, YPNM00) from YF_YPPDMX_TEMP where YPPDPC = :N"_sql,
                  {{u"N"_s, no}}),
        u"1:9501:9501,1:9502:9501,1:9503:9501,2:9501:-,2:9502:-,2:9503:-,3:9501:-,3:9502:-,3:9503:-"_s);
    // Nine rows hold three drugs on three sub-sheets. Counting distinct combinations of code,
    // price, factors and unit gives 3 only if each drug has the same values on all its sub-sheets;
    // one differing copy would make it 4.
    EXPECT_EQ(testDb->Scalar(u"select count(distinct (YPBM00, PDDJ00, GJJ000, ZHL000, JLZHL0, PDDW00)) from"
                             " YF_YPPDMX_TEMP where YPPDPC = :N"_sql,
                  {{u"N"_s, no}}),
        u"3"_s);
    TTreeNode* node = Node(Today() + u" 按品种多人盘 "_s + no);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Parent()->Text(), u"新开单"_s);
    EXPECT_EQ(form->cxTVYPPDD->Selected(), node);
    EXPECT_EQ(form->TBtnSave->text(), u"发送(&S)"_s);
    EXPECT_EQ(form->QueryPDMX->RecordCount(), 3);
}

// Each case runs its steps on a fresh dialog for a new sheet and then checks four things: the
// prompts, the pending rows, the label and that no sheet exists in the table.
TEST_F(StockCountGeneration, EachRefusalStopsBeforeAnythingIsWritten)
{
    const struct
    {
        const char* name;
        std::function<void()> steps;
        QStringList shown;
        int pending;
        QString label;
    } cases[] = {
        {"the same drug twice by drug keeps one row",
            [this] {
                Add(9501);
                Add(9501);
            },
            {}, 1, u"盘点甲片 已存在！"_s},
        {"two batch numbers of a drug by batch give two rows",
            [this] {
                // Drug 9501 is in stock in two batches, so counting by batch turns one drug into
                // two pending rows, where counting by drug keeps one.
                dialog->cxRB_PC->setChecked(true);
                dialog->OptionChanged();
                Add(9501);
            },
            {}, 2, {}},
        {"the method changed with pending rows locks the generation",
            [this] {
                // The warning is expected twice: changing the method with a row pending locks the
                // dialog, and the click on generate is then refused with the same text. The
                // pending row stays.
                Add(9501);
                dialog->cxRB_JG->setChecked(true);
                dialog->OptionChanged();
                dialog->GenerateClick();
            },
            {u"请把已生成的盘点药品清除后，再选择盘点类型！"_s, u"请把已生成的盘点药品清除后，再选择盘点类型！"_s}, 1,
            {}},
        {"several counters need their number",
            [this] {
                // With the choice for several counters set, a number of 1 is refused. The row
                // already chosen stays pending, so only the number has to be corrected.
                Add(9502);
                dialog->cxRB_DUOR->setChecked(true);
                dialog->cxEdt_RS->setValue(1);
                dialog->GenerateClick();
            },
            {u"请选择具体人数！"_s}, 1, {}},
        {"nothing to count", [this] { dialog->GenerateClick(); }, {u"请先选择要盘点的药品！"_s}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        OpenDialog(0);
        c.steps();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Pending(), c.pending);
        // A duplicate drug is reported in this label and not by a prompt, which is why the first
        // case expects text here but an empty list from Shown.
        EXPECT_EQ(dialog->lblMessage->text(), c.label);
        EXPECT_EQ(Sheets(), u"0"_s);
    }
    // Emptying the pending list lifts the lock.
    OpenDialog(0);
    Add(9501);
    dialog->cxRB_PC->setChecked(true);
    dialog->OptionChanged();
    // The lock has to be in force at this point, otherwise finding it lifted further down would
    // prove nothing.
    ASSERT_TRUE(dialog->TypeLocked());
    // With false as the first argument the move goes the other way, out of the pending list; the
    // single row leaves and the list is empty.
    dialog->MoveCandidates(false, false);
    EXPECT_FALSE(dialog->TypeLocked());
}

TEST_F(StockCountGeneration, AddedDrugsReachEverySubSheetOfTheSheet)
{
    // The sheet is already sent (state 1) and has three sub-sheets, so the dialog must take over
    // its number of counters and keep it fixed.
    Sheet(u"950101"_s, u"1"_s, 3);
    OpenDialog(950101);
    EXPECT_TRUE(dialog->cxRB_DUOR->isChecked());
    EXPECT_EQ(dialog->cxEdt_RS->value(), 3);
    EXPECT_FALSE(dialog->cxEdt_RS->isEnabled());
    EXPECT_EQ(dialog->cxbtnGenerate->text(), u"添加到盘点单"_s);
    Add(9501);
    // Drug 9501 is already on the sheet, so it is refused although nothing is pending yet. Only
    // 9503 goes on to be added.
    EXPECT_EQ(dialog->lblMessage->text(), u"盘点甲片 已存在！"_s);
    Add(9503);
    dialog->GenerateClick();
    EXPECT_EQ(Shown(), QStringList {u"添加到盘点单 成功!"_s});
    EXPECT_EQ(dialog->SheetNo(), 950101);
    // The added drug gets one row on each of the three sub-sheets, and as with a new sheet only
    // the row of the first carries the pharmacy.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(PDZDH0 || ':' || coalesce(YFBMBH::text, '-'), ',' order by PDZDH0)"
                             " from YF_YPPDMX_TEMP where YPPDPC = 950101 and YPNM00 = 9503"_sql),
        u"1:9501,2:-,3:-"_s);
    EXPECT_EQ(Sheets(), u"1"_s);
    // "13" is state 1 followed by three counters: adding drugs neither sends the sheet back to new
    // nor changes its number of counters.
    EXPECT_EQ(Head(u"950101"_s, u"PDZT00 || PDRS00"_sql), u"13"_s);
}

class StockCountFlow : public StockCountSuite
{
};

// Walks one sheet through states 0, 1, 2 and 3. The same button does each step and its caption
// follows the state, so the caption is asserted before each click to be sure which step is about
// to run.
TEST_F(StockCountFlow, FromSendToConfirmationWithBusinessSuspended)
{
    const QString no = u"950201"_s;
    Sheet(no, u"0"_s, 3);
    Open();
    Select(no);
    ASSERT_EQ(form->TBtnSave->text(), u"发送(&S)"_s);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"进行“发送”操作吗?"_s});
    EXPECT_EQ(Head(no, u"PDZT00"_sql), u"1"_s);
    TTreeNode* sheetNode = Node(Today() + u" 按品种多人盘 "_s + no);
    ASSERT_NE(sheetNode, nullptr);
    // Once sent, the sheet's node has one child for each counter.
    ASSERT_EQ(sheetNode->Count(), 3);
    EXPECT_EQ(sheetNode->Item(2)->Text(), u"盘点子单3"_s);
    EXPECT_EQ(Business(), u"0"_s);

    // Counter 1 counts 9501 at 4 boxes and a blister (45 of 50) and 9502 at 5 boxes (50 of 40).
    Count(no, 1, 9501, 4, 1);
    // Only sub-sheet 1 gets counts. Sub-sheets 2 and 3 stay empty on purpose, which brings up the
    // second question of the request.
    Count(no, 1, 9502, 5);
    Select(no);
    ASSERT_EQ(form->TBtnSave->text(), u"请求确认"_s);
    ASSERT_TRUE(form->cxCB_TZYW->isVisible());
    form->cxCB_TZYW->setChecked(true);
    prompter.Reset();
    // The answers are used in order: the first Yes is for the request itself, the second for going
    // on without the counts of sub-sheets 2 and 3.
    prompter.PushButton(PromptButton::Yes);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(),
        (QStringList {
            u"进行“请求确认(并暂停盘点确认期间所有业务)”操作吗?"_s, u"有未录入盘点数量的子单：2,3\n是否继续？"_s}));
    // State 2, with the merge date and time filled in: eight characters of date and eight of time
    // make 16.
    EXPECT_EQ(Head(no, u"PDZT00 || ' ' || length(ZDHBRQ || ZDHBSJ)"_sql), u"2 16"_s);
    EXPECT_EQ(Business(), u"3"_s);
    // The merge writes book quantity and difference per drug: 45 counted against 50 gives -5, and
    // 50 against 40 gives 10.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || ZMJLSL || ':' || YKSL00, ',' order by YPNM00)"
                             " from YF_YPPDMX where YPPDPC = 950201"_sql),
        u"9501:50:-5,9502:40:10"_s);
    // The same differences spread over batches. Drug 9501 has batches of 30 and 20, and its loss
    // of 5 falls wholly on the first; the gain of 10 goes to batch 9503. Stock itself is not
    // changed until the confirmation.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(KCLSH0 || ':' || SJKCSL || ':' || YKSL00, ',' order by KCLSH0)"
                             " from YF_PDKCMX where YPPDPC = 950201"_sql),
        u"9501:30:-5,9502:20:0,9503:40:10"_s);

    // Meanwhile the pharmacy books no stock-in.
    testDb->Exec(u"insert into YF_YPRKD0 (RKDH00, YFBMBH, RKLXBH, RKZT00) values ('9501000001', 9501, '01', '0')"_sql);
    const TSpResult audit = AuditStockInDoc(u"9501000001"_s, Today(), u"10:00:00"_s, u"1001"_s, u"9501"_s, u"N"_s);
    // Ends the transaction of the refused booking on the shared connection, so that nothing of it
    // reaches into the confirmation that follows.
    connection->Execute(u"ROLLBACK"_sql);
    EXPECT_TRUE(audit.Failed());
    EXPECT_EQ(audit.Message, u"药房正在盘点,不能确认入库单!"_s);

    Select(no);
    ASSERT_EQ(form->TBtnSave->text(), u"确认(&Q)"_s);
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    form->TBtnSaveClick();
    EXPECT_EQ(Shown(), QStringList {u"进行“确认”操作吗?"_s});
    EXPECT_EQ(Head(no, u"PDZT00 || ' ' || SFQR00 || ' ' || QRRBH0 || ' ' || SJLSJE || ' ' || ZMLSJE"_sql),
        u"3 Y 1001 84.00 84.00"_s);
    EXPECT_DOUBLE_EQ(Stock(9501), 45);
    EXPECT_DOUBLE_EQ(Stock(9502), 50);
    // The loss from the batch that expires first, the gain to the batch received last.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(KCLSH0 || ':' || YKKCSL, ',' order by KCLSH0) from YF_PCKCMX"
                             " where YFBMBH = 9501 and YPNM00 in (9501, 9502)"_sql),
        u"9501:25,9502:20,9503:50"_s);
    // The stock ledger gets one signed row per drug under the sheet's number, with the same -5 and
    // 10 the merge worked out.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || SL0000, ',' order by YPNM00) from YF_YPMXZ0"
                             " where DJH000 = '950201' and RCLXBH = 'P'"_sql),
        u"9501:-5,9502:10"_s);
    // Confirming lifts the suspension that the request had set to 3.
    EXPECT_EQ(Business(), u"0"_s);
}

// Each case clicks the request on a sent sheet. The first answer always accepts the request, and
// the second meets the check under test; the sheet moves to state 2 only in the case that is
// allowed to go on.
TEST_F(StockCountFlow, TheChecksBeforeTheMergeStopWithTheirWarnings)
{
    const QString ask = u"进行“请求确认”操作吗?"_s;
    const struct
    {
        const char* name;
        int counters;
        std::function<void(const QString&)> counts;
        // With "N" a sheet without any count is stopped by a warning. With "M" the same sheet only
        // brings up the question about uncounted sub-sheets, and Yes lets it through.
        QString uncountedMode; // YF_YPPDWLR
        QList<PromptButton> answers;
        QStringList shown;
        QString state;
    } cases[] = {
        {"sub-sheets without counts, and No", 3,
            [this](const QString& no) {
                // Five boxes are 50 and four are 40, the book quantities, so only the uncounted
                // sub-sheets 2 and 3 can stop this case.
                Count(no, 1, 9501, 5);
                Count(no, 1, 9502, 4);
            },
            u"N"_s, {PromptButton::Yes, PromptButton::No}, {ask, u"有未录入盘点数量的子单：2,3\n是否继续？"_s}, u"1"_s},
        {"nothing counted", 1, [](const QString&) {}, u"N"_s, {PromptButton::Yes, PromptButton::Ok},
            {ask, u"该次盘点未输入任何品种的实际数量，将被取消盘点过程！"_s}, u"1"_s},
        {"nothing counted, allowed", 1, [](const QString&) {}, u"M"_s, {PromptButton::Yes, PromptButton::Yes},
            {ask, u"有未录入盘点数量的子单：1\n是否继续？"_s}, u"2"_s},
        {"a negative count", 1, [this](const QString& no) { Count(no, 1, 9501, -1); }, u"N"_s,
            {PromptButton::Yes, PromptButton::Ok}, {ask, u"该次盘点存在药品的实点数量小于0，操作失败！"_s}, u"1"_s},
    };
    // The sheets are numbered 950301 onwards in the order of the cases. The query after the loop
    // reads 950303, the third case, so moving or inserting cases means changing that number too.
    int n = 950300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = QString::number(++n);
        SysParam(u"YF_YPPDWLR"_s, c.uncountedMode);
        Sheet(no, u"1"_s, c.counters);
        c.counts(no);
        Open();
        Select(no);
        prompter.Reset();
        for (PromptButton b : c.answers)
            prompter.PushButton(b);
        form->TBtnSaveClick();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Head(no, u"PDZT00"_sql), c.state);
        // The suspension box is not ticked here, so business stays at 0 even for the sheet that
        // does reach state 2.
        EXPECT_EQ(Business(), u"0"_s);
    }
    // Allowed without counts, every line keeps its book quantity.
    EXPECT_EQ(testDb->Scalar(u"select string_agg(YPNM00 || ':' || ZMJLSL || ':' || YKSL00, ',' order by YPNM00)"
                             " from YF_YPPDMX where YPPDPC = 950303"_sql),
        u"9501:50:0,9502:40:0"_s);
}

// The request with suspension both marks the pharmacy and merges the sheet. When the merge fails,
// the mark has to go back together with everything else.
TEST_F(StockCountFlow, AFailingMergeShowsItsBoxAndLeavesTheSuspensionAsItWas)
{
    const QString no = u"950401"_s;
    Sheet(no, u"1"_s, 1);
    Count(no, 1, 9501, 5);
    // Another workstation's merge (its routine, the owner) moves the sheet on while this one is about to merge.
    testDb->Exec(u"create function count_test_move_sheet() returns trigger language plpgsql security definer as $$"
                 " begin update YF_YPPD00 set PDZT00 = '2' where YPPDPC = 950401; return new; end $$;"
                 "create trigger count_test_move_sheet after update on BM_BMBM00 for each row"
                 " when (new.BMBH00 = 9501) execute function count_test_move_sheet()"_sql);
    Open();
    Select(no);
    // The tick is what makes the request update the pharmacy's row in BM_BMBM00, and that update
    // fires the trigger. Without it the sheet would not move and the merge would succeed.
    form->cxCB_TZYW->setChecked(true);
    prompter.PushButton(PromptButton::Yes);
    form->TBtnSaveClick();
    testDb->Exec(u"drop trigger count_test_move_sheet on BM_BMBM00; drop function count_test_move_sheet()"_sql);
    EXPECT_EQ(Shown(),
        (QStringList {u"进行“请求确认(并暂停盘点确认期间所有业务)”操作吗?"_s,
            u"“待确认”操作失败！\n盘点单950401状态已发生变化！"_s}));
    // The detail carries the state the merge met, 2, which shows that it failed over the moved
    // sheet and not for some other reason.
    EXPECT_EQ(prompter.Log().back().request.detail, u"PDZT00=2"_s);
    // The trigger's own update is rolled back with the rest, so the sheet is in state 1 again and
    // not in the 2 that the merge saw.
    EXPECT_EQ(Head(no, u"PDZT00"_sql), u"1"_s);
    EXPECT_EQ(Business(), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPDMX where YPPDPC = 950401"_sql), u"0"_s);
}

// Tries the same database error twice: first by calling ConfirmCountSheet directly, to see the
// answer's fields, then through the window's button, to see what the user is shown.
TEST_F(StockCountFlow, APreConfirmationThatRaisesAnswersTheProceduresFailureAndShowsTheError)
{
    const QString no = u"950411"_s;
    Sheet(no, u"2"_s, 1);
    // The trigger is created after the sheet is in the table and is bound to its number, so it
    // raises only on updates of this one sheet.
    testDb->Exec(u"create function count_test_refuse() returns trigger language plpgsql as $$"
                 " begin raise exception '盘点单正被另一工作站处理'; end $$;"
                 "create trigger count_test_refuse before update on YF_YPPD00 for each row"
                 " when (old.YPPDPC = 950411) execute function count_test_refuse()"_sql);
    const TCountStep step = ConfirmCountSheet(no, true, CurOperatorNo, CurDeptNo);
    EXPECT_EQ(step.Result, TCountStep::Failed);
    EXPECT_EQ(step.Answer.Flag, u"0"_s);
    EXPECT_EQ(step.Answer.Message, u"过程 SP_YF_YPPDQR 执行失败"_s);
    EXPECT_TRUE(step.Answer.Detail.contains(u"盘点单正被另一工作站处理"_s)) << step.Answer.Detail.toStdString();

    Open();
    Select(no);
    ASSERT_TRUE(form->TBtnYQR->isVisible());
    prompter.Reset();
    form->TBtnYQRClick();
    testDb->Exec(u"drop trigger count_test_refuse on YF_YPPD00; drop function count_test_refuse()"_sql);
    // Asserted, since the next line takes the first element and an empty list has none.
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().first().contains(u"盘点单正被另一工作站处理"_s)) << Shown().first().toStdString();
    EXPECT_EQ(Head(no, u"PDZT00 || ' ' || SFQR00"_sql), u"2 N"_s);
}

// Covers when leaving a state lifts the suspension. A sheet made to suspend does so from its
// start, so a return keeps business stopped; one that suspended at the request gives it back on
// return. A void lifts it unless another suspending sheet of the date remains.
TEST_F(StockCountFlow, VoidReturnRestoreAndPreConfirmationFollowTheirRules)
{
    const struct
    {
        const char* name;
        std::function<void()> setup;
        QString sheet, caption;
        bool preConfirm;
        QString head; // PDZT00 SFQR00 afterwards
        QString business;
    } cases[] = {
        {"void of the only suspending sheet of the date",
            [this] {
                Sheet(u"950501"_s, u"1"_s, 1, u"Y"_s);
                SetBusiness(u"3"_s);
            },
            u"950501"_s, u"作废(&C)"_s, false, u"4 N"_s, u"0"_s},
        {"void beside a second suspending sheet of the date",
            [this] {
                // Both sheets suspend business. Voiding 950502 leaves 950503 still counting, so
                // the pharmacy must stay at 3.
                Sheet(u"950502"_s, u"1"_s, 1, u"Y"_s);
                Sheet(u"950503"_s, u"2"_s, 1, u"Y"_s);
                SetBusiness(u"3"_s);
            },
            u"950502"_s, u"作废(&C)"_s, false, u"4 N"_s, u"3"_s},
        {"return of a sheet suspended at the request",
            [this] {
                // The N and the closing M mark a sheet that was not made to suspend but did so at
                // its request, so its return sets business back to 0.
                Sheet(u"950504"_s, u"2"_s, 1, u"N"_s, Today(), u"M"_s);
                SetBusiness(u"3"_s);
            },
            u"950504"_s, u"退回(&C)"_s, false, u"1 N"_s, u"0"_s},
        {"return of a sheet made to suspend",
            [this] {
                // Returned to state 1, this sheet is still an open count that was made to suspend,
                // so business stays at 3.
                Sheet(u"950505"_s, u"2"_s, 1, u"Y"_s);
                SetBusiness(u"3"_s);
            },
            u"950505"_s, u"退回(&C)"_s, false, u"1 N"_s, u"3"_s},
        {"restore of a void sheet", [this] { Sheet(u"950506"_s, u"4"_s, 1); }, u"950506"_s, u"恢复(&C)"_s, false,
            u"1 N"_s, u"0"_s},
        {"pre-confirmation", [this] { Sheet(u"950507"_s, u"2"_s, 1); }, u"950507"_s, u"退回(&C)"_s, true, u"2 M"_s,
            u"0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sheets left by an earlier case would count as further suspending sheets of the date and
        // change the outcome of the next one.
        testDb->Exec(u"delete from YF_YPPD00 where YFBMBH = 9501"_sql);
        SetBusiness(u"0"_s);
        c.setup();
        Open();
        Select(c.sheet);
        prompter.Reset();
        EXPECT_EQ(form->TBtnDelete->text(), c.caption);
        if (c.preConfirm) {
            ASSERT_TRUE(form->TBtnYQR->isVisible());
            form->TBtnYQRClick();
            // Pre-confirmation leaves the state at 2 and only turns SFQR00 from N to M. The tree
            // shows it by a prefix to the sheet number, and the button is gone once the sheet is
            // selected again.
            EXPECT_NE(Node(u"预确认"_s + c.sheet), nullptr);
            Select(c.sheet);
            EXPECT_FALSE(form->TBtnYQR->isVisible());
        } else {
            form->TBtnDeleteClick();
        }
        EXPECT_EQ(Shown(), QStringList {});
        EXPECT_EQ(Head(c.sheet, u"PDZT00 || ' ' || SFQR00"_sql), c.head);
        EXPECT_EQ(Business(), c.business);
    }
}

// The window acts on the state it read when the sheet was selected, so each action has to compare
// it with the table before writing.
TEST_F(StockCountFlow, ASheetChangedByAnotherWorkstationIsNotWritten)
{
    const struct
    {
        const char* name;
        QString state, changedTo;
        std::function<void()> click;
    } cases[] = {
        {"send", u"0"_s, u"1"_s, [this] { form->TBtnSaveClick(); }},
        {"delete", u"0"_s, u"1"_s, [this] { form->TBtnDeleteClick(); }},
        {"void", u"1"_s, u"2"_s, [this] { form->TBtnDeleteClick(); }},
        {"confirm", u"2"_s, u"1"_s, [this] { form->TBtnSaveClick(); }},
    };
    int n = 950600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString no = QString::number(++n);
        Sheet(no, c.state, 1);
        Open();
        Select(no);
        // This must come between Select and the click: earlier, the window would read the new
        // state; later, there would be no conflict.
        testDb->Exec(u"update YF_YPPD00 set PDZT00 = :S where YPPDPC = :N"_sql, {{u"S"_s, c.changedTo}, {u"N"_s, no}});
        prompter.Reset();
        prompter.PushButton(PromptButton::Ok);
        c.click();
        // The warning is the only prompt, so the change is noticed before the usual question about
        // going on is asked.
        EXPECT_EQ(Shown(), QStringList {u"盘点单"_s + no + u"状态已发生变化！请“刷新”查看！"_s});
        EXPECT_EQ(Head(no, u"PDZT00"_sql), c.changedTo);
        // Two drugs for one counter make two rows. They must survive all four actions, above all
        // the delete.
        EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPPDMX_TEMP where YPPDPC = :N"_sql, {{u"N"_s, no}}), u"2"_s);
    }
}

TEST_F(StockCountFlow, PrintAsksForTheCountReportWithTheNodesValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetLogFolder(folder.filePath(u"Log"_s) + u'/');
    SetHostProgramFolder(folder.path()); // no report library here: the request is logged
    ResetReportNoticeShown();
    Sheet(u"950701"_s, u"1"_s, 1);
    Open();
    Select(u"950701"_s);
    ASSERT_TRUE(form->btnFR3DY->isVisible());
    // PrintMode is the first value in the logged request, followed by the sheet number.
    PrintMode = u"P"_s;
    form->btnFR3DYClick();
    QString logged;
    QDirIterator it(folder.filePath(u"Log"_s), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(file.readAll());
    }
    // The folders are global settings, so they are reset before the check and before the temporary
    // folder is removed at the end of the test.
    SetLogFolder({});
    SetHostProgramFolder({});
    EXPECT_TRUE(logged.contains(u"DLL_YF_PRNT.dll 报表22 [P|950701|1|0|1]"_s)) << logged.toStdString();
}

// "导出" prints and exports the line grid on its own click; its menu, with "导出2", hangs on its arrow.
TEST_F(StockCountFlow, ExportRunsOnItsOwnClickAndItsMenuHangsOnTheArrow)
{
    Sheet(u"950801"_s, u"1"_s, 1);
    Open();
    Select(u"950801"_s);
    GridPrintData.Reset();
    QStringList printed;
    int menusClosed = 0;
    // The click blocks while the print dialog is open, so a timer has to do the watching. It notes
    // the titles and closes the dialog, and it would also count and close a menu, which could
    // otherwise hold up the test.
    auto* poll = new QTimer(form);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++menusClosed;
            popup->close();
        }
        if (auto* dialog = qobject_cast<TfrmPrintGrid*>(QApplication::activeModalWidget())) {
            printed << GridPrintData.Title << GridPrintData.SubTitle;
            dialog->done(0);
        }
    });
    poll->start();
    form->TBtnExp->click();
    // Stopped before the test goes on, as the lambda refers to local variables while the timer
    // itself belongs to the form.
    poll->stop();
    EXPECT_EQ(menusClosed, 0);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], HospitalShortName + u"盘点单"_s);
    EXPECT_TRUE(printed[1].startsWith(u"药房:盘点药房,盘点单号:950801,盘点日期:"_s)) << printed[1].toStdString();

    auto* arrow = form->TBtnExp->findChild<QToolButton*>(u"TBtnExpMenu"_s);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(arrow->menu(), nullptr);
    EXPECT_EQ(arrow->menu()->actions().value(0)->objectName(), u"N2"_s);
    EXPECT_EQ(arrow->menu()->actions().value(0)->text(), u"导出2"_s);
}

// One confirmation is held open in its transaction while a second one starts on the same sheet.
// The second must fail, and the stock must change once.
TEST_F(StockCountFlow, TwoWorkstationsConfirmingOneSheetBookItOnce)
{
    const QString no = u"950801"_s;
    Sheet(no, u"1"_s, 1);
    Count(no, 1, 9501, 4);
    Count(no, 1, 9502, 4);
    ASSERT_EQ(RequestCountConfirmation(no, false, 1001, kPharmacy).Result, TCountStep::Done);

    std::atomic<bool> holding {false};
    QString otherFlag;
    std::thread other([&] {
        // The second workstation needs a connection of its own, because a transaction belongs to a
        // connection.
        std::unique_ptr<Database> db = testDb->Connect();
        StoredProc confirm(u"SP_YF_YPPDQR"_s, db.get());
        confirm.ParamByName(u"PYPPDPC"_s).SetAsString(no);
        confirm.ParamByName(u"PCZY000"_s).SetAsInteger(1002);
        confirm.ParamByName(u"PCZYKS0"_s).SetAsInteger(kPharmacy);
        // With N the procedure leaves the commit to the caller, so the confirmation stays
        // uncommitted until the COMMIT further down.
        confirm.ParamByName(u"PCOMMIT"_s).SetAsString(u"N"_s);
        confirm.ParamByName(u"Psfyqr0"_s).SetAsString(u"N"_s);
        confirm.ExecProc();
        otherFlag = confirm.ParamByName(u"PZXCGBZ"_s).AsString();
        // Set only after the procedure has run, so the main thread starts its confirmation while
        // this one is done but not yet committed. The pause then gives the two time to overlap.
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        db->Execute(u"COMMIT"_sql);
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TCountStep step = ConfirmCountSheet(no, false, 1001, kPharmacy);
    // The join comes before otherFlag is read, since the thread writes that string.
    other.join();

    EXPECT_EQ(otherFlag, u"1"_s);
    EXPECT_EQ(step.Result, TCountStep::Failed);
    EXPECT_TRUE(step.Message.startsWith(u"“确认”操作失败！\n"_s)) << step.Message.toStdString();
    // Operator 1002 stands as the one who confirmed, so the failed attempt of 1001 has not
    // overwritten the first.
    EXPECT_EQ(Head(no, u"PDZT00 || ' ' || QRRBH0"_sql), u"3 1002"_s);
    EXPECT_DOUBLE_EQ(Stock(9501), 40);
    // Drug 9502 was counted at its book quantity of 40 and gives no row. The single row is that of
    // 9501, from 50 to 40; a second booking would add another.
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YF_YPMXZ0 where DJH000 = '950801' and RCLXBH = 'P'"_sql), u"1"_s);
}

} // namespace
