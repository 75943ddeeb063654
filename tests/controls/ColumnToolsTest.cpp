// The column filter of a grid and the column chooser, on the fixture form's two grids.

#include "DBgridEhAgentUnit.h"
#include "DbGridEhFilter.h"
#include "DbGridEhFilterDlg.h"
#include "GridFilterFixture.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Answers modal dialogs from inside their own event loop and then checks what they did to the
// grids and data sets. In the filter tests, Run selects a column and record, registers an answer
// with WhenShown and opens the dialog; the answer fills the boxes and clicks a button. The tests
// then compare the ids still listed and the conditions stored for the data set. The chooser tests
// work the same way through Choose, comparing the two lists while the window is up and the visible
// captions after it. In both, the answer has to be registered before the call that opens the
// window.
class ColumnFilter : public GridFilterSuite
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next lines already use form and its grid.
        GridFilterSuite::SetUp();
        filter = new TDbGridEhFilter(form, u"DbGridEhFilter1"_s);
        filter->SetDbGridEh(form->dbgMain);
    }

    // Selects the column and record, then runs the filter with act answering the dialog.
    void Run(TDBGridEh* grid, const QString& field, int record, std::function<void(TFrmLookFor_GridEh&)> act,
        bool stepByStep = false)
    {
        // Column and record are set before the dialog opens because the dialog takes its column
        // and its starting values from them: record 2 of SL opens with 12 in both bounds.
        grid->SetCol(grid->ColumnIndexOfField(field));
        grid->DataSet()->SetRecNo(record);
        // Cleared so that a run whose answer does not call See cannot pass on the values of an
        // earlier run.
        seen = {};
        // Registered first, since ShowGridColumnFilter opens the dialog this callback answers.
        // Capturing by reference works because Run is still on the stack while the dialog is up.
        WhenShown([&] {
            auto* dialog = qobject_cast<TFrmLookFor_GridEh*>(QApplication::activeModalWidget());
            // A failed ASSERT returns from this lambda, not from Run or the test, so the test goes
            // on to its own checks.
            ASSERT_NE(dialog, nullptr);
            act(*dialog);
        });
        ShowGridColumnFilter(grid, stepByStep);
    }

    // Records what the dialog showed on opening.
    void See(TFrmLookFor_GridEh& d)
    {
        // The tests read this list by position: 0 is the text box, 1 and 2 the bounds, 3 and 4 the
        // two dates. They use value(), which gives an empty string when nothing was recorded.
        seen = {d.EdtString->text(), d.EdtNotString1->text(), d.EdtNotString2->text(),
            d.DtPck1->date().toString(u"yyyy-MM-dd"_s), d.DtPck2->date().toString(u"yyyy-MM-dd"_s)};
    }

    static void Range(TFrmLookFor_GridEh& d, const QString& low, const QString& high)
    {
        // The bounds are typed as given, without sorting, so a test can enter them the wrong way
        // round.
        d.EdtNotString1->setText(low);
        d.EdtNotString2->setText(high);
        d.BtnOK->click();
    }

    TDbGridEhFilter* filter = nullptr;
    QStringList seen;
};

TEST_F(ColumnFilter, TextContainsWithoutRegardToCase)
{
    Run(form->dbgMain, u"MC"_s, 2, [&](TFrmLookFor_GridEh& d) {
        See(d);
        EXPECT_EQ(d.Lblstring->text(), u"输入在\"名称\"字段中查找的关键字符:"_s);
        d.EdtString->setText(u"aB"_s);
        // Return sent to the text box has to accept the dialog just as BtnOK does; nothing else in
        // this answer closes it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(d.EdtString, &enter);
    });
    EXPECT_EQ(seen.value(0), u"abd"_s);
    // Record 2 holds "abd" and is still found by "aB", so the match ignores case.
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"3"_s}));
    const auto conditions = ColumnFilterConditions(form->qryMain);
    ASSERT_EQ(conditions.size(), 1u);
    // A text condition keeps the typed text in both Low and High, with its case unchanged.
    EXPECT_EQ(conditions[0].Low.toString(), u"aB"_s);
    EXPECT_EQ(conditions[0].High.toString(), u"aB"_s);
    EXPECT_EQ(conditions[0].FieldName, u"MC"_s);
}

TEST_F(ColumnFilter, NumberRangeIsStoredLowToHigh)
{
    Run(form->dbgMain, u"SL"_s, 2, [&](TFrmLookFor_GridEh& d) {
        See(d);
        // Typed backwards on purpose: 100 then 10 must be stored as Low 10 and High 100, otherwise
        // the range would match nothing.
        Range(d, u"100"_s, u"10"_s);
    });
    EXPECT_EQ(seen.value(1), u"12"_s);
    EXPECT_EQ(seen.value(2), u"12"_s);
    const auto conditions = ColumnFilterConditions(form->qryMain);
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_EQ(conditions[0].Low.toString(), u"10"_s);
    EXPECT_EQ(conditions[0].High.toString(), u"100"_s);
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"5"_s}));
}

TEST_F(ColumnFilter, ABoundThatIsNoNumberKeepsTheDialogOpen)
{
    bool stillOpen = false;
    Run(form->dbgMain, u"SL"_s, 1, [&](TFrmLookFor_GridEh& d) {
        Range(d, u"abc"_s, u"10"_s);
        // Read inside the answer, straight after the click on OK, because that is the moment at
        // which a valid range would already have closed the dialog.
        stillOpen = d.isVisible();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Shown(), QStringList {u"[abc] 或 [10]不符合 SL 数据类型！"_s});
    EXPECT_FALSE(form->qryMain->Filtered());
}

TEST_F(ColumnFilter, DateRangeTakesInTheWholeEndDay)
{
    // The second pass enters the same two dates in reverse and expects the same rows. It starts
    // with the first pass's filter still set, but rows 1, 2 and 3 are listed then, so record
    // number 3 is the same row.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        Run(form->dbgMain, u"RQ"_s, 3, [&](TFrmLookFor_GridEh& d) {
            See(d);
            d.DtPck1->setDate(swapped ? QDate(2024, 1, 31) : QDate(2024, 1, 1));
            d.DtPck2->setDate(swapped ? QDate(2024, 1, 1) : QDate(2024, 1, 31));
            d.BtnOK->click();
        });
        // The pickers start at the selected record's date.
        EXPECT_EQ(seen.value(3), u"2024-01-31"_s);
        EXPECT_EQ(seen.value(4), u"2024-01-31"_s);
        // Row 3 is dated 31 January, the end of the range, and must stay in.
        EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"3"_s}));
    }
}

TEST_F(ColumnFilter, StepByStepAccumulatesAndPlainModeReplaces)
{
    for (const bool stepByStep : {true, false}) {
        SCOPED_TRACE(stepByStep);
        // Each pass starts without conditions; otherwise those gathered step by step in the first
        // pass would still be there in the second.
        ClearGridFilter(form->dbgMain);
        Run(
            form->dbgMain, u"MC"_s, 1,
            [](TFrmLookFor_GridEh& d) {
                d.EdtString->setText(u"ab"_s);
                d.BtnOK->click();
            },
            stepByStep);
        Run(
            form->dbgMain, u"SL"_s, 1, [](TFrmLookFor_GridEh& d) { Range(d, u"11"_s, u"200"_s); }, stepByStep);
        // "ab" keeps rows 1, 2 and 3, and 11 to 200 keeps rows 2 and 5. Step by step both hold,
        // which leaves row 2; in plain mode the number range replaces the text and leaves 2 and 5.
        EXPECT_EQ(Ids(form->qryMain), stepByStep ? QStringList {u"2"_s} : (QStringList {u"2"_s, u"5"_s}));
        EXPECT_EQ(ColumnFilterConditions(form->qryMain).size(), stepByStep ? 2u : 1u);
    }
}

TEST_F(ColumnFilter, CancelAndAnEmptyTextChangeNothing)
{
    Run(form->dbgMain, u"SL"_s, 1, [](TFrmLookFor_GridEh& d) { Range(d, u"11"_s, u"200"_s); });
    // Stops the test if the starting filter is not in place, because "nothing changed" would then
    // prove nothing.
    ASSERT_EQ(Ids(form->qryMain), (QStringList {u"2"_s, u"5"_s}));
    Run(form->dbgMain, u"MC"_s, 1, [](TFrmLookFor_GridEh& d) {
        d.EdtString->setText(u"zzz"_s);
        d.BtnCancel->click();
    });
    Run(form->dbgMain, u"MC"_s, 1, [](TFrmLookFor_GridEh& d) {
        d.EdtString->clear();
        d.BtnOK->click();
    });
    // A range with one bound left empty counts as no answer too, so the earlier 11 to 200 stays.
    Run(form->dbgMain, u"SL"_s, 1, [](TFrmLookFor_GridEh& d) { Range(d, u"1"_s, u""_s); });
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"2"_s, u"5"_s}));
    EXPECT_EQ(ColumnFilterConditions(form->qryMain).size(), 1u);
}

TEST_F(ColumnFilter, EachDataSetKeepsItsConditionsAndClearingOneLeavesTheOther)
{
    Run(form->dbgMain, u"SL"_s, 1, [](TFrmLookFor_GridEh& d) { Range(d, u"11"_s, u"200"_s); });
    Run(form->dbgOther, u"MC"_s, 1, [](TFrmLookFor_GridEh& d) {
        d.EdtString->setText(u"q"_s);
        d.BtnOK->click();
    });
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"2"_s, u"5"_s}));
    EXPECT_EQ(Ids(form->qryOther), QStringList {u"5"_s});
    // This second filter object did not set the condition on qryOther, yet its ClearFilter removes
    // it: the conditions belong to the data set, not to the object that asked for them.
    TDbGridEhFilter other(form, u"DbGridEhFilter2"_s);
    other.SetDbGridEh(form->dbgOther);
    other.ClearFilter();
    EXPECT_EQ(Ids(form->qryOther).size(), 5);
    EXPECT_TRUE(ColumnFilterConditions(form->qryOther).empty());
    EXPECT_EQ(ColumnFilterConditions(form->qryMain).size(), 1u);
    // Closing and opening again must bring back the filtered rows, not all five.
    form->qryMain->Close();
    form->qryMain->Open();
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"2"_s, u"5"_s}));
    filter->ClearFilter();
    EXPECT_EQ(Ids(form->qryMain).size(), 5);
}

TEST_F(ColumnFilter, ByteColumnsAndClosedDataSetsAreNotFiltered)
{
    bool asked = false;
    form->dbgMain->SetCol(form->dbgMain->ColumnIndexOfField(u"BZ"_s));
    WhenShown([&] { asked = QApplication::activeModalWidget() != nullptr; });
    filter->FilterSelectedColumn();
    // MC can be filtered while the data set is open, so a refusal in this second half is due to
    // the closed data set alone.
    form->qryMain->Close();
    form->dbgMain->SetCol(form->dbgMain->ColumnIndexOfField(u"MC"_s));
    // The "asked ||" keeps a dialog seen in the first half from being overwritten here.
    WhenShown([&] { asked = asked || QApplication::activeModalWidget() != nullptr; });
    filter->FilterSelectedColumn();
    // Lets callbacks still waiting run before asked is read and before it goes out of scope.
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(form->qryMain->Filtered());
}

// Column chooser

class ColumnChooser : public GridFilterSuite
{
protected:
    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Lists captions in the grid's column order, whatever order the chooser's right list had.
    QStringList VisibleCaptions() const
    {
        QStringList captions;
        for (const TGridColumn* column : form->dbgMain->Columns())
            if (column->Visible())
                captions << column->Caption();
        return captions;
    }
    void Choose(std::function<void()> act)
    {
        WhenShown(act);
        agent.ShowColumnChooser();
    }
    // Each test calls SetSource on it before opening the chooser, which works on that grid's
    // columns.
    TDBgridEhAgent agent;
};

TEST_F(ColumnChooser, ItemsMoveBothWaysAndOkShowsTheRightList)
{
    agent.SetSource(form->dbgMain);
    form->dbgMain->Column(1)->SetVisible(false);
    form->dbgMain->Column(3)->SetVisible(false);
    QStringList left, right;
    Choose([&] {
        EXPECT_EQ(Texts(agent.ListHidden()), (QStringList {u"名称"_s, u"日期"_s}));
        EXPECT_EQ(Texts(agent.ListShown()), (QStringList {u"编号"_s, u"数量"_s, u"附件"_s}));
        // The first hidden column is already selected on opening, so the move button works without
        // a click in the list.
        EXPECT_TRUE(agent.ListHidden()->item(0)->isSelected());
        agent.ButtonMoveOne()->click(); // 名称 goes right
        // The right list now reads 编号, 数量, 附件, 名称. Clearing the selection makes sure that just
        // items 0 and 2, picked next, go back.
        agent.ListShown()->clearSelection();
        agent.ListShown()->item(0)->setSelected(true);
        agent.ListShown()->item(2)->setSelected(true);
        agent.ButtonBackOne()->click(); // 编号 and 附件 go left
        left = Texts(agent.ListHidden());
        right = Texts(agent.ListShown());
        agent.ButtonOK()->click();
    });
    // Items sent back are appended last one first: 附件 comes before 编号 although it stood below it.
    EXPECT_EQ(left, (QStringList {u"日期"_s, u"附件"_s, u"编号"_s}));
    EXPECT_EQ(right, (QStringList {u"数量"_s, u"名称"_s}));
    // The right list ended as 数量, 名称, but the grid shows them in column order: the chooser changes
    // visibility, not position.
    EXPECT_EQ(VisibleCaptions(), (QStringList {u"名称"_s, u"数量"_s}));

    Choose([&] {
        agent.ButtonMoveAll()->click();
        EXPECT_EQ(agent.ListHidden()->count(), 0);
        agent.ButtonOK()->click();
    });
    EXPECT_EQ(VisibleCaptions().size(), 5);
}

TEST_F(ColumnChooser, OkWithAnEmptyRightListOrCancelChangesNothing)
{
    agent.SetSource(form->dbgMain);
    form->dbgMain->Column(4)->SetVisible(false);
    Choose([&] {
        agent.ButtonBackAll()->click();
        EXPECT_EQ(agent.ListShown()->count(), 0);
        // OK with nothing on the right is ignored, since it would leave a grid without columns.
        // The four visible columns stay and 附件 stays hidden.
        agent.ButtonOK()->click();
    });
    EXPECT_EQ(VisibleCaptions(), (QStringList {u"编号"_s, u"名称"_s, u"数量"_s, u"日期"_s}));
    Choose([&] {
        agent.ButtonMoveAll()->click();
        agent.ButtonCancel()->click();
    });
    EXPECT_EQ(VisibleCaptions().size(), 4);
}

TEST_F(ColumnChooser, NewColumnsAppearAndOnlyTheFirstOfTwoEqualCaptionsCanBeShown)
{
    agent.SetSource(form->dbgMain);
    agent.AgentCreate();
    // Added after AgentCreate, so the chooser has to read the columns again when it opens. The
    // twin shares its caption with column 1.
    TGridColumn* twin = form->dbgMain->AddColumn(u"colMC2"_s, u"MC"_s, u"名称"_s);
    twin->SetVisible(false);
    form->dbgMain->ColumnsChanged();
    Choose([&] {
        EXPECT_EQ(Texts(agent.ListHidden()), QStringList {u"名称"_s});
        agent.ButtonMoveOne()->click();
        agent.ButtonOK()->click();
    });
    // The right list now holds 名称 twice, and a caption is matched to the first column that bears
    // it. Column 1 is shown and the twin stays hidden.
    EXPECT_TRUE(form->dbgMain->Column(1)->Visible());
    EXPECT_FALSE(twin->Visible());
}

// A column a right or the site keeps out of sight (purchase prices) is not the operator's to show.
TEST_F(ColumnChooser, AWithheldColumnIsNeitherOfferedNorShown)
{
    agent.SetSource(form->dbgMain);
    form->dbgMain->Column(2)->Withhold();
    form->dbgMain->Column(4)->SetVisible(false);
    Choose([&] {
        EXPECT_EQ(Texts(agent.ListHidden()), QStringList {u"附件"_s});
        EXPECT_FALSE(Texts(agent.ListShown()).contains(u"数量"_s));
        agent.ButtonMoveAll()->click();
        agent.ButtonOK()->click();
    });
    EXPECT_EQ(VisibleCaptions(), (QStringList {u"编号"_s, u"名称"_s, u"日期"_s, u"附件"_s}));
    // Withholding outranks visibility: even a direct SetVisible(true) does not bring the column
    // back.
    form->dbgMain->Column(2)->SetVisible(true);
    EXPECT_FALSE(form->dbgMain->Column(2)->Visible());
}

} // namespace
