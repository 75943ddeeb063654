// The grid filter dialog: conditions on a fixture data set, rows remembered per form and grid, named
// templates and default filters in XT_GLMB00/XT_GLMBMX.

#include "GridFilterFixture.h"
#include "InputEditBDE.h"
#include "ufrmDBGridFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the dialog in two ways. OpenDialog builds it without a modal loop, so a test calls its
// methods and reads its widgets directly; ShowGridFilterDialog goes the whole way a form goes, and
// then WhenShown has to queue the clicks first.
class GridFilter : public GridFilterSuite
{
protected:
    // A dialog over the main grid, rows loaded as on opening.
    std::unique_ptr<TfrmDBGridFilter> OpenDialog(TDataGrid* grid = nullptr)
    {
        auto dialog = std::make_unique<TfrmDBGridFilter>(form);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The grid is set before the rows are loaded, since the remembered rows
        // and the templates are looked up for that grid.
        EXPECT_TRUE(dialog->SetGrid(grid ? grid : form->dbgMain));
        dialog->LoadRows();
        return dialog;
    }

    // The dialog's rows as they would be saved: caption, operator, value, relation.
    static QStringList RowTexts(const TfrmDBGridFilter& dialog)
    {
        // An untouched row reads "|等于||并且": no column, the default operator, no value, the default
        // relation.
        QStringList rows;
        for (const TframeDBGridFilter* row : dialog.Rows())
            rows << row->FieldCaption() + u'|' + row->OperatorText() + u'|' + row->ValueText() + u'|'
                    + row->RelationText();
        return rows;
    }

    // Adds rows until there are enough and then overwrites them from the first on. It does not
    // remove any: with fewer texts than rows, the surplus rows keep what they held. Each inner
    // list needs four entries, in the order RowTexts writes them.
    static void SetRows(TfrmDBGridFilter& dialog, const QList<QStringList>& rows)
    {
        while (dialog.Rows().size() < rows.size())
            dialog.AddFilterRow();
        for (int i = 0; i < rows.size(); ++i)
            dialog.Rows()[i]->Fill(rows[i][0], rows[i][1], rows[i][2], rows[i][3]);
    }

    // Asks through testDb, not through the connection the module works on, so the answer shows
    // what the dialog has committed and not what it still holds in an open transaction.
    QString Count(const Sql& sql, const QVariantMap& params = {}) const { return testDb->Scalar(sql, params); }
};

TEST_F(GridFilter, RowsJoinedByOrFormOneGroupAndEveryGroupMustPass)
{
    // The cross join of four two-valued lists gives all 16 combinations of Y and N, numbered in ID
    // so that a result can be compared as a list.
    testDb->Exec(u"create table FOUR_FLAGS as select a.v A, b.v B, c.v C, d.v D, "
                 u"row_number() over (order by a.v, b.v, c.v, d.v) ID from (values ('Y'), ('N')) a(v), "
                 u"(values ('Y'), ('N')) b(v), (values ('Y'), ('N')) c(v), (values ('Y'), ('N')) d(v)"_sql);
    Query q(u"select A, B, C, D, ID from FOUR_FLAGS order by ID"_sql);
    q.Open();
    QStringList expected;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const auto on = [&](int f) { return q.AsStringAt(r, f) == u"Y"_s; };
        // The grouping written out by hand: A and (B or C) and D. With A and D fixed at Y, the
        // pair B, C may be YY, YN or NY, which leaves 3 of the 16 records.
        if (on(0) && (on(1) || on(2)) && on(3))
            expected << q.AsStringAt(r, 4);
    }
    // A row's relation says how it joins the row after it, so the 或者 on B ties B to C, while the
    // one on D, the last row, has nothing to join. The small y on D also shows that equality
    // ignores case.
    ApplyGridFilterConditions(q,
        {{u"A"_s, u"等于"_s, u"Y"_s, u"并且"_s}, {u"B"_s, u"等于"_s, u"Y"_s, u"或者"_s},
            {u"C"_s, u"等于"_s, u"Y"_s, u"并且"_s}, {u"D"_s, u"等于"_s, u"y"_s, u"或者"_s}});
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(Ids(&q), expected);
    // Ends any transaction the query left open on this connection; its lock on the table could
    // otherwise keep the drop below waiting.
    connection->Execute(u"ROLLBACK"_sql);
    testDb->Exec(u"drop table FOUR_FLAGS"_sql);
}

// Each case applies one condition and compares the IDs that remain. A null text acts as an empty
// one, so record 4 passes 不等于 and 小等于. For 大于 "abc" the order is by character code: 'abd' and
// 'xAbCy' pass, while 'QRS' fails because Q sorts before a.
TEST_F(GridFilter, OperatorsByFieldKind)
{
    struct Case
    {
        const char16_t* field;
        const char16_t* op;
        // The value is typed text for every kind of field. A date without a time means midnight,
        // so 大于 2024-01-15 lets through record 2, stamped 10:00 that day. 包含 on a number searches
        // its digits: both 10.00005 and 100 contain "00".
        const char16_t* value;
        QStringList ids;
    };
    // Records: 1 'ABC' 10.00005 2024-01-01; 2 'abd' 12 2024-01-15 10:00; 3 'xAbCy' 0 2024-01-31 18:00;
    // 4 all null; 5 'QRS' 100 2024-02-01. A null number or date reads as 0.
    const Case cases[] = {
        {u"MC", u"等于", u"abc", {u"1"_s}},
        {u"MC", u"不等于", u"abc", {u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
        {u"MC", u"大于", u"abc", {u"2"_s, u"3"_s}}, // ordinal: upper case sorts first
        {u"MC", u"小等于", u"ABC", {u"1"_s, u"4"_s}},
        {u"MC", u"包含", u"BC", {u"1"_s, u"3"_s}},
        {u"MC", u"不包含", u"bc", {u"2"_s, u"4"_s, u"5"_s}},
        {u"MC", u"以..开头", u"ab", {u"1"_s, u"2"_s}},
        {u"MC", u"不以..开头", u"ab", {u"3"_s, u"4"_s, u"5"_s}},
        {u"MC", u"以..结尾", u"CY", {u"3"_s}},
        {u"MC", u"不以..结尾", u"cy", {u"1"_s, u"2"_s, u"4"_s, u"5"_s}},
        {u"MC", u"为空", u"", {u"4"_s}},
        {u"MC", u"不为空", u"", {u"1"_s, u"2"_s, u"3"_s, u"5"_s}},
        {u"SL", u"大于", u"10", {u"2"_s, u"5"_s}}, // 10.00005 is within the tolerance of 10
        {u"SL", u"等于", u"10", {u"1"_s}},
        {u"SL", u"大等于", u"10", {u"1"_s, u"2"_s, u"5"_s}},
        {u"SL", u"小于", u"10", {u"3"_s, u"4"_s}},
        {u"SL", u"等于", u"abc", {u"3"_s, u"4"_s}}, // not a number: compared with 0
        {u"SL", u"包含", u"00", {u"1"_s, u"5"_s}},
        {u"SL", u"为空", u"", {u"4"_s}},
        {u"RQ", u"大于", u"2024-01-15", {u"2"_s, u"3"_s, u"5"_s}},
        {u"RQ", u"等于", u"2024-01-01", {u"1"_s}},
        {u"RQ", u"小等于", u"2024-01-15 10:00:00", {u"1"_s, u"2"_s, u"4"_s}},
        {u"RQ", u"等于", u"2024-01-15 10:00:05", {u"2"_s}}, // five seconds lie within 0.0001 day
        {u"BZ", u"等于", u"y", {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}}, // bytes are never filtered
        {u"NOPE", u"等于", u"1", {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
    };
    // The same query serves all cases without being reset between them, so each call also has to
    // replace the condition of the case before.
    Query* q = form->qryMain;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString(QString::fromUtf16(c.field) + u' ' + QString::fromUtf16(c.op) + u' ' + QString::fromUtf16(c.value))
                .toStdString());
        ApplyGridFilterConditions(
            *q, {{QString::fromUtf16(c.field), QString::fromUtf16(c.op), QString::fromUtf16(c.value), u"并且"_s}});
        EXPECT_EQ(Ids(q), c.ids);
    }
}

TEST_F(GridFilter, TwoGridsOfOneFormKeepTheirOwnConditions)
{
    const auto filter = [&](TDataGrid* grid, const QStringList& row) {
        // Queued before the dialog exists, because ShowGridFilterDialog does not return until the
        // dialog closes; its event loop is what runs this. The references stay valid, as row and
        // grid outlive that call.
        WhenShown([&] {
            auto* dialog = qobject_cast<TfrmDBGridFilter*>(QApplication::activeModalWidget());
            // A failed assertion leaves just this lambda; WhenShown then closes the window that is
            // still open, so the test does not hang.
            ASSERT_NE(dialog, nullptr);
            dialog->Rows()[0]->Fill(row[0], row[1], row[2], row[3]);
            dialog->btnConfirm->click();
        });
        return ShowGridFilterDialog(form, grid);
    };
    ASSERT_TRUE(filter(form->dbgMain, {u"名称"_s, u"包含"_s, u"ab"_s, u"并且"_s}));
    ASSERT_TRUE(filter(form->dbgOther, {u"数量"_s, u"大于"_s, u"50"_s, u"并且"_s}));
    // Matching ignores case: ABC, abd and xAbCy all contain "ab". In the other grid 100 is the one
    // number above 50.
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(Ids(form->qryOther), (QStringList {u"5"_s}));
    // A data set read again keeps its own filter.
    form->qryMain->Close();
    form->qryMain->Open();
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"3"_s}));
}

TEST_F(GridFilter, RememberedRowsComeBackPerFormAndGrid)
{
    {
        auto dialog = OpenDialog();
        // The blanks around ab are there on purpose: the row comes back further down as "ab",
        // without them.
        SetRows(*dialog, {{u"名称"_s, u"包含"_s, u" ab "_s, u"或者"_s}, {u"数量"_s, u"大于"_s, u"50"_s, u"并且"_s}});
        dialog->Confirm();
        EXPECT_EQ(dialog->result(), ModalResult::Ok);
        // Confirm checks the rows and filters the data set but does not store them for the next
        // dialog; that is this separate step, which a test without the modal path must take
        // itself.
        dialog->RememberRows();
    }
    // Joined by 或者, the name condition gives 1, 2 and 3 and the number condition adds 5.
    EXPECT_EQ(Ids(form->qryMain), (QStringList {u"1"_s, u"2"_s, u"3"_s, u"5"_s}));
    EXPECT_EQ(RowTexts(*OpenDialog()), (QStringList {u"名称|包含|ab|或者"_s, u"数量|大于|50|并且"_s}));
    // The other grid has nothing remembered: one empty row.
    EXPECT_EQ(RowTexts(*OpenDialog(form->dbgOther)), QStringList {u"|等于||并且"_s});
    // Another instance of the form has rows of its own.
    std::unique_ptr<TfrmYF_FilterTest> second(CreateForm<TfrmYF_FilterTest>());
    second->qryMain->Open();
    // Declared after the second form, so it is destroyed before the form and grid it refers to.
    TfrmDBGridFilter other(second.get());
    ASSERT_TRUE(other.SetGrid(second->dbgMain));
    other.LoadRows();
    EXPECT_EQ(RowTexts(other), QStringList {u"|等于||并且"_s});
}

TEST_F(GridFilter, RestoreShowsEveryRecordAndKeepsTheRememberedRows)
{
    // The lambda is called on the spot so that queuing the clicks and showing the dialog make up
    // the one expression ASSERT_TRUE checks.
    ASSERT_TRUE([&] {
        WhenShown([&] {
            auto* dialog = qobject_cast<TfrmDBGridFilter*>(QApplication::activeModalWidget());
            dialog->Rows()[0]->Fill(u"名称"_s, u"为空"_s, {}, u"并且"_s);
            dialog->btnConfirm->click();
        });
        return ShowGridFilterDialog(form, form->dbgMain);
    }());
    EXPECT_EQ(Ids(form->qryMain), QStringList {u"4"_s});
    WhenShown([&] { qobject_cast<TfrmDBGridFilter*>(QApplication::activeModalWidget())->btnRestore->click(); });
    // Restoring returns false just as cancelling does, so the return value cannot tell them apart;
    // the difference is that the data set's filter is now off.
    EXPECT_FALSE(ShowGridFilterDialog(form, form->dbgMain));
    EXPECT_FALSE(form->qryMain->Filtered());
    EXPECT_EQ(Ids(form->qryMain).size(), 5);
    EXPECT_EQ(RowTexts(*OpenDialog()), QStringList {u"名称|为空||并且"_s});
}

TEST_F(GridFilter, CancelLeavesTheGridAndTheRememberedRowsAlone)
{
    WhenShown([&] {
        auto* dialog = qobject_cast<TfrmDBGridFilter*>(QApplication::activeModalWidget());
        dialog->Rows()[0]->Fill(u"名称"_s, u"为空"_s, {}, u"并且"_s);
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(ShowGridFilterDialog(form, form->dbgMain));
    EXPECT_EQ(Ids(form->qryMain).size(), 5);
    // Nothing is stored for the form even though a row had been filled in: rows are remembered on
    // confirming, not while they are edited.
    EXPECT_EQ(form->GridFilters->Count(), 0);
}

// Covers the three ways of having nothing to filter: no grid, a closed data set, and a grid with
// no data set. No click is queued here, so a dialog that did open would block the test.
TEST_F(GridFilter, NoDialogForAGridWithoutAnOpenDataSet)
{
    EXPECT_FALSE(ShowGridFilterDialog(form, nullptr));
    form->qryOther->Close();
    EXPECT_FALSE(ShowGridFilterDialog(form, form->dbgOther));
    form->dbgOther->SetDataSet(nullptr);
    EXPECT_FALSE(ShowGridFilterDialog(form, form->dbgOther));
}

TEST_F(GridFilter, ValidationNamesTheRowAndKeepsTheDialogOpen)
{
    struct Case
    {
        QList<QStringList> rows;
        // Replies queued for the prompts a case raises. An empty list goes with cases that show
        // either no prompt or a plain message with nothing to decide.
        QList<PromptButton> answers;
        bool passes;
        // The one prompt expected; empty means that the rows are accepted without a word, as for
        // 为空, which needs no value.
        QString message;
    };
    const Case cases[] = {
        {{{u"名称"_s, u"包含"_s, u"a"_s, u"并且"_s}, {u""_s, u"等于"_s, u"1"_s, u"并且"_s}}, {}, false,
            u"第 2 过滤项的<列名>不能为空"_s},
        {{{u"名称"_s, u"包含"_s, u""_s, u"并且"_s}}, {PromptButton::Cancel}, false,
            u"第 1 过滤项的<列值>为空，确定继续吗？"_s},
        {{{u"名称"_s, u"包含"_s, u""_s, u"并且"_s}}, {PromptButton::Ok}, true,
            u"第 1 过滤项的<列值>为空，确定继续吗？"_s},
        {{{u"名称"_s, u"为空"_s, u""_s, u"并且"_s}}, {}, true, {}},
        // Ranges the filter could not compare are refused here rather than passing every record.
        {{{u"名称"_s, u"为空"_s, u""_s, u"并且"_s}, {u"日期"_s, u"大于"_s, u"last week"_s, u"并且"_s}}, {}, false,
            u"第 2 过滤项的<列值>不是有效的日期"_s},
        {{{u"附件"_s, u"等于"_s, u"x"_s, u"并且"_s}}, {}, false, u"第 1 过滤项的<列名>不能用于过滤"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Clears the log as well as replies left over, so that each case is compared with its own
        // prompts alone.
        prompter.Reset();
        for (PromptButton b : c.answers)
            prompter.PushButton(b);
        auto dialog = OpenDialog();
        SetRows(*dialog, c.rows);
        dialog->Confirm();
        EXPECT_EQ(dialog->result() == ModalResult::Ok, c.passes);
        // A refused confirmation must not touch the data set: the filter is on exactly when the
        // rows passed.
        EXPECT_EQ(form->qryMain->Filtered(), c.passes);
        EXPECT_EQ(Shown(), c.message.isEmpty() ? QStringList() : QStringList {c.message});
        // Switches off the filter a passing case left behind; the next case that expects a refusal
        // would otherwise find the query still filtered.
        form->qryMain->SetFiltered(false);
    }
}

TEST_F(GridFilter, RowNumbersOrMarksTitleAndButtons)
{
    auto dialog = OpenDialog();
    SetRows(*dialog,
        {{u"名称"_s, u"等于"_s, u"a"_s, u"或者"_s}, {u"名称"_s, u"等于"_s, u"b"_s, u"或者"_s},
            {u"名称"_s, u"等于"_s, u"c"_s, u"并且"_s}, {u"数量"_s, u"等于"_s, u"1"_s, u"或者"_s},
            {u"数量"_s, u"等于"_s, u"2"_s, u"并且"_s}});
    // The rows were filled directly, so numbers and marks are brought up to date here before they
    // are read.
    dialog->RenumberRows();
    QStringList tags, flags;
    for (const TframeDBGridFilter* row : dialog->Rows()) {
        tags << row->lblTag->text();
        flags << row->lblFlag->text();
    }
    EXPECT_EQ(tags, (QStringList {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    // A run of rows joined by 或者 is bracketed together with the row that ends it. Rows 1 to 3 get
    // an opening, a middle and a closing mark; rows 4 and 5 form a second group with no middle.
    EXPECT_EQ(flags, (QStringList {u"┐"_s, u"︱"_s, u"┘"_s, u"┐"_s, u"┘"_s}));
    const auto rows = dialog->Rows();
    EXPECT_TRUE(rows[0]->TitleShown());
    EXPECT_FALSE(rows[1]->TitleShown());
    EXPECT_FALSE(rows[0]->BtnClose->isEnabled());
    // The dialog is never shown, so isVisible would be false for every button; isVisibleTo asks
    // whether the button would show if its row did. Adding is offered on the last row and not on
    // the one before it.
    EXPECT_TRUE(rows[4]->BtnAdd->isVisibleTo(rows[4]));
    EXPECT_FALSE(rows[3]->BtnAdd->isVisibleTo(rows[3]));

    // Closing the second row renumbers and regroups; the relation box changes the marks too.
    rows[1]->BtnClose->click();
    // Rows() is read again from here on, because the list taken above still contains the row that
    // was just closed.
    ASSERT_EQ(dialog->Rows().size(), 4);
    EXPECT_EQ(dialog->Rows()[1]->lblTag->text(), u"2"_s);
    EXPECT_EQ(dialog->Rows()[1]->lblFlag->text(), u"┘"_s);
    // Entry 0 is 并且. It cuts the first row loose from the second, which then stands alone in its
    // group and loses its mark.
    dialog->Rows()[0]->cbbRelaType->setCurrentIndex(0);
    EXPECT_EQ(dialog->Rows()[1]->lblFlag->text(), QString());
}

TEST_F(GridFilter, NullTestsDisableTheValueAndCombosTakeNoTyping)
{
    auto dialog = OpenDialog();
    TframeDBGridFilter* row = dialog->Rows()[0];
    // The entry is looked up by its text, so the test does not depend on the order of the
    // operators.
    row->cbbOperType->setCurrentIndex(row->cbbOperType->findText(u"不为空"_s));
    EXPECT_FALSE(row->cbbFieldValue->isEnabled());
    row->cbbOperType->setCurrentIndex(row->cbbOperType->findText(u"包含"_s));
    EXPECT_TRUE(row->cbbFieldValue->isEnabled());
    // The columns are the visible ones, in order.
    form->dbgMain->Column(0)->SetVisible(false);
    auto second = OpenDialog();
    QStringList captions;
    for (int i = 0; i < second->Rows()[0]->cbbFieldName->count(); ++i)
        captions << second->Rows()[0]->cbbFieldName->itemText(i);
    EXPECT_EQ(captions, (QStringList {u"名称"_s, u"数量"_s, u"日期"_s, u"附件"_s}));
    // Typing the first character of an entry would choose it in a plain combo box.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"或"_s);
    // The event is delivered before the call returns, so the relation can be checked at once. 或
    // begins 或者, the entry a plain combo box would jump to.
    QApplication::sendEvent(row->cbbRelaType, &typed);
    EXPECT_EQ(row->RelationText(), u"并且"_s);
}

// Templates

TEST_F(GridFilter, NamedTemplateSavedListedChosenAndDeleted)
{
    auto dialog = OpenDialog();
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"O'Brien"_s, u"或者"_s}, {u"数量"_s, u"大于"_s, u"5"_s, u"并且"_s}});
    // The name is typed with blanks around it and stored without them.
    prompter.PushText(u" 常用条件 "_s);
    ASSERT_TRUE(dialog->SaveAsTemplate());
    EXPECT_EQ(Shown().last(), u"模板保存成功"_s);
    // The 1 after the name marks a named template; a default filter is stored with 0. The last two
    // parts are the department and operator numbers set up by the fixture.
    EXPECT_EQ(Count(u"select MBMC00 || '/' || MBLB00 || '/' || MKDLL0 || '/' || CTNAME || '/' || GDNAME || '/' || "
                    u"BMBH00 || '/' || CJR000 from XT_GLMB00"_sql),
        u"常用条件/1/DLL_YF_QPNV.dll/frmYF_FilterTest/dbgMain/301/1001"_s);
    EXPECT_FALSE(Count(u"select CJRQSJ from XT_GLMB00"_sql).isEmpty());
    // One detail row per condition, numbered from 1, holding both the field name and the caption.
    // The quote in O'Brien has to arrive unharmed.
    EXPECT_EQ(Count(u"select string_agg(MXXH00 || ':' || MXZDID || ':' || MXZDMC || ':' || YXF000 || ':' || ZDZ000 "
                    u"|| ':' || GXF000, ';' order by MXXH00) from XT_GLMBMX"_sql),
        u"1:MC:名称:等于:O'Brien:或者;2:SL:数量:大于:5:并且"_s);
    ASSERT_EQ(dialog->cbbTemplate->count(), 1);
    // Saving adds the template to the list but does not select it, so another save would create a
    // second template, not change this one.
    EXPECT_EQ(dialog->cbbTemplate->currentIndex(), -1);

    // A new dialog reads the template back from the database and lays its rows out when chosen.
    FilterTemplateList().DeptNo = -1;
    auto next = OpenDialog();
    ASSERT_EQ(next->cbbTemplate->count(), 1);
    next->cbbTemplate->setCurrentIndex(0);
    EXPECT_EQ(RowTexts(*next), (QStringList {u"名称|等于|O'Brien|或者"_s, u"数量|大于|5|并且"_s}));

    prompter.PushButton(PromptButton::Ok);
    next->DeleteTemplate();
    // The log still begins with the message from saving, so just the last two prompts are
    // compared.
    EXPECT_EQ(Shown().mid(Shown().size() - 2), (QStringList {u"确定要删除该过滤模板吗？"_s, u"模板删除成功"_s}));
    EXPECT_EQ(Count(u"select count(*) from XT_GLMB00"_sql), u"0"_s);
    EXPECT_EQ(Count(u"select count(*) from XT_GLMBMX"_sql), u"0"_s);
    EXPECT_EQ(next->cbbTemplate->count(), 0);
    EXPECT_EQ(FilterTemplateList().Count(), 0);
}

TEST_F(GridFilter, ChangingATemplateRewritesItsRowsAndKeepsItsCreator)
{
    auto dialog = OpenDialog();
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"a"_s, u"并且"_s}});
    prompter.PushText(u"旧名"_s);
    ASSERT_TRUE(dialog->SaveAsTemplate());
    // Kept to show later that a change deletes the old detail rows and writes new ones instead of
    // updating them in place.
    const QString firstRow = Count(u"select MXID00 from XT_GLMBMX"_sql);
    dialog->cbbTemplate->setCurrentIndex(0);
    // Filled after the template is chosen, because choosing lays out the template's own rows and
    // would overwrite these.
    SetRows(*dialog, {{u"数量"_s, u"小于"_s, u"3"_s, u"或者"_s}, {u"名称"_s, u"为空"_s, u""_s, u"并且"_s}});
    // A different operator, so that the creator, 1001, can be told from the one who made the
    // change, 1002.
    CurOperatorNo = 1002;
    // With a template selected, saving first asks whether to change it and then asks for the name,
    // so the replies are queued in that order.
    prompter.PushButton(PromptButton::Ok);
    prompter.PushText({}); // keeps the old name
    ASSERT_TRUE(dialog->SaveAsTemplate());
    EXPECT_EQ(Count(u"select MBMC00 || '/' || CJR000 || '/' || XGR000 from XT_GLMB00"_sql), u"旧名/1001/1002"_s);
    EXPECT_FALSE(Count(u"select XGRQSJ from XT_GLMB00"_sql).isEmpty());
    EXPECT_EQ(Count(u"select count(*) from XT_GLMBMX where MXID00 = :ID"_sql, {{u"ID"_s, firstRow}}), u"0"_s);
    EXPECT_EQ(Count(u"select string_agg(MXZDID || ':' || YXF000, ';' order by MXXH00) from XT_GLMBMX"_sql),
        u"SL:小于;MC:为空"_s);
}

TEST_F(GridFilter, TemplateNamesLongerThanTwentyBytesAreRefused)
{
    struct Case
    {
        // The length counts a Chinese character as two bytes: ten of them make exactly 20 and
        // pass, and one more letter makes 21. Twenty-one plain letters fail the same way.
        QString name;
        bool saved;
    };
    const Case cases[] = {
        {u"一二三四五六七八九十"_s, true}, // 20 bytes
        {u"一二三四五六七八九十a"_s, false},
        {u"abcdefghijklmnopqrstu"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompter.Reset();
        auto dialog = OpenDialog();
        SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"a"_s, u"并且"_s}});
        prompter.PushText(c.name);
        EXPECT_EQ(dialog->SaveAsTemplate(), c.saved);
        EXPECT_EQ(Count(u"select count(*) from XT_GLMB00 where MBMC00 = :N"_sql, {{u"N"_s, c.name}}),
            c.saved ? u"1"_s : u"0"_s);
        // An empty name is refused too, but without this message, which is kept for names that are
        // too long.
        EXPECT_EQ(Shown().contains(u"模板名称不能大于20个字符长度！"_s), !c.saved && !c.name.isEmpty());
    }
    EXPECT_EQ(Count(u"select count(*) from XT_GLMB00"_sql), u"1"_s);
}

TEST_F(GridFilter, DefaultFilterIsSavedSilentlyNeverListedAndLoadsWhenNothingIsRemembered)
{
    {
        auto dialog = OpenDialog();
        SetRows(*dialog, {{u"数量"_s, u"大等于"_s, u"12"_s, u"并且"_s}});
        dialog->chkSaveAsDefFilter->setChecked(true);
        // Confirming with the box ticked saves the default filter along with applying it. The rows
        // are not remembered here, so the next dialog has to fall back on that default.
        dialog->Confirm();
        EXPECT_EQ(dialog->result(), ModalResult::Ok);
    }
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Count(u"select MBMC00 || '/' || MBLB00 from XT_GLMB00"_sql), u"默认查询条件/0"_s);
    // A new dialog with nothing remembered starts from the default; the combo does not offer it.
    FilterTemplateList().DeptNo = -1;
    auto next = OpenDialog();
    EXPECT_EQ(RowTexts(*next), QStringList {u"数量|大等于|12|并且"_s});
    EXPECT_EQ(next->cbbTemplate->count(), 0);
    // Setting it again asks first, and replaces the one default.
    prompter.PushButton(PromptButton::No);
    next->chkSaveAsDefFilter->setChecked(true);
    EXPECT_FALSE(next->chkSaveAsDefFilter->isChecked());
    prompter.PushButton(PromptButton::Yes);
    next->chkSaveAsDefFilter->setChecked(true);
    next->Rows()[0]->SetValueText(u"50"_s);
    next->Confirm();
    // Still one record, now with an operator in the changed-by column: the default was updated,
    // not added a second time.
    EXPECT_EQ(Count(u"select count(*) || '/' || max(XGR000) from XT_GLMB00"_sql), u"1/1001"_s);
    EXPECT_EQ(Count(u"select ZDZ000 from XT_GLMBMX"_sql), u"50"_s);
}

TEST_F(GridFilter, TemplatesOfAnotherFormOrDepartmentAreNotOffered)
{
    auto dialog = OpenDialog();
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"a"_s, u"并且"_s}});
    prompter.PushText(u"本窗体"_s);
    ASSERT_TRUE(dialog->SaveAsTemplate());
    // Three templates that differ from the saved one in a single respect: another form, another
    // department, and the same names in capitals. The last is still offered, since form and grid
    // names are compared without regard to case.
    testDb->Exec(u"insert into XT_GLMB00(MBID00,MBMC00,MBLB00,MKDLL0,CTNAME,GDNAME,BMBH00) values "
                 u"(1,'别的窗体',1,'DLL_YF_QPNV.dll','frmOther','dbgMain',301), "
                 u"(2,'别的科室',1,'DLL_YF_QPNV.dll','frmYF_FilterTest','dbgMain',302), "
                 u"(3,'同名大小写',1,'DLL_YF_QPNV.dll','FRMYF_FILTERTEST','DBGMAIN',301)"_sql);
    FilterTemplateList().DeptNo = -1;
    auto next = OpenDialog();
    QStringList names;
    for (int i = 0; i < next->cbbTemplate->count(); ++i)
        names << next->cbbTemplate->itemText(i);
    EXPECT_EQ(names, (QStringList {u"同名大小写"_s, u"本窗体"_s}));
}

TEST_F(GridFilter, AFailedSaveRollsBackAndKeepsTheTemplatesSavedBefore)
{
    // Makes the database refuse any detail row whose value is boom, so a save can be made to fail
    // at will by what is typed.
    testDb->Exec(u"create function refuse_template() returns trigger language plpgsql as $$ begin "
                 u"if new.ZDZ000 = 'boom' then raise exception 'no room'; end if; return new; end $$; "
                 u"create trigger refuse_template before insert on XT_GLMBMX for each row "
                 u"execute function refuse_template()"_sql);
    auto dialog = OpenDialog();
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"a"_s, u"并且"_s}});
    prompter.PushText(u"第一个"_s);
    ASSERT_TRUE(dialog->SaveAsTemplate());
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"boom"_s, u"并且"_s}});
    prompter.PushText(u"第二个"_s);
    EXPECT_FALSE(dialog->SaveAsTemplate());
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().back().request.text, u"保存模板出错"_s);
    EXPECT_TRUE(prompter.Log().back().request.detail.startsWith(u"错误信息"_s));
    // The failed save has ended its transaction, and no header for 第二个 is left without its detail
    // rows.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Count(u"select string_agg(MBMC00, ',') from XT_GLMB00"_sql), u"第一个"_s);
    // The first template stays offered; saving again writes no second copy of it.
    ASSERT_EQ(dialog->cbbTemplate->count(), 1);
    EXPECT_EQ(dialog->cbbTemplate->itemText(0), u"第一个"_s);
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"b"_s, u"并且"_s}});
    prompter.PushText(u"第三个"_s);
    ASSERT_TRUE(dialog->SaveAsTemplate());
    EXPECT_EQ(Count(u"select string_agg(MBMC00, ',' order by MBID00) from XT_GLMB00"_sql), u"第一个,第三个"_s);
    EXPECT_EQ(dialog->cbbTemplate->count(), 2);
    // The list in memory must agree with the table: the failed template was taken out of it again
    // and the first is not held twice.
    EXPECT_EQ(FilterTemplateList().Count(), 2);
    // A change that fails leaves the template as the database still has it.
    dialog->cbbTemplate->setCurrentIndex(0);
    SetRows(*dialog, {{u"名称"_s, u"等于"_s, u"boom"_s, u"并且"_s}});
    // The replies for changing a template: Ok to the question, then a new name, so that both the
    // name and the rows would differ if the failed change stuck.
    prompter.PushButton(PromptButton::Ok);
    prompter.PushText(u"改名"_s);
    EXPECT_FALSE(dialog->SaveAsTemplate());
    // Going to -1 and back makes the index really change; setting 0 while it is already 0 would
    // send no signal and lay out no rows.
    dialog->cbbTemplate->setCurrentIndex(-1);
    dialog->cbbTemplate->setCurrentIndex(0);
    EXPECT_EQ(dialog->cbbTemplate->currentText(), u"第一个"_s);
    EXPECT_EQ(RowTexts(*dialog), QStringList {u"名称|等于|a|并且"_s});
    EXPECT_EQ(Count(u"select ZDZ000 from XT_GLMBMX where MBID00 = (select min(MBID00) from XT_GLMB00)"_sql), u"a"_s);
    testDb->Exec(u"drop trigger refuse_template on XT_GLMBMX"_sql);
}

TEST_F(GridFilter, SavingWithoutRowsOrDeletingWithoutAChoiceSaysSo)
{
    auto dialog = OpenDialog();
    // The close button of the first row is disabled, so it is enabled by hand to reach a dialog
    // with no rows at all.
    dialog->Rows()[0]->BtnClose->setEnabled(true);
    dialog->Rows()[0]->BtnClose->click();
    ASSERT_TRUE(dialog->Rows().isEmpty());
    EXPECT_FALSE(dialog->SaveAsTemplate());
    EXPECT_FALSE(dialog->SaveAsDefaultFilter());
    dialog->DeleteTemplate();
    // One message per call, in the order of the calls above; the default filter has a wording of
    // its own.
    EXPECT_EQ(Shown(),
        (QStringList {
            u"没有过滤项，不能保存为模板"_s, u"没有过滤项，不能保存为默认过滤条件"_s, u"请选择要删除的模板"_s}));
    EXPECT_EQ(Count(u"select count(*) from XT_GLMB00"_sql), u"0"_s);
}

} // namespace

TEST_F(GridFilter, AFieldServedByADictionaryIsChosenFromItsInputMethod)
{
    // Sets up three situations: the name field has a dictionary with input method 91, the number
    // field a dictionary without a method, and the date field no dictionary.
    testDb->Exec("insert into XT_ZDZDDZ (ZDM000, ZDBMC0, SYXT00, SFYX00) values "_sql
                 "('MC', 'DICT_GRIDMC', null, '1'), ('SL', 'DICT_NOMETHOD', null, '1'); "_sql
                 "insert into BM_SRF000 (SRFID0, ZDBMC0, SRZDB0, SRBM00, SRMC00) values "_sql
                 "(91, 'DICT_GRIDMC', 'GRID_FIXTURE', 'ID', 'MC'); "_sql
                 "insert into BM_SRFMX0 (SRFID0, ZDM000, XXBT00, XXKD00, SFKJ00, XH0000) values "_sql
                 "(91, 'MC', '名称', 120, '是', 1)"_sql);
    auto dialog = OpenDialog();
    TframeDBGridFilter* row = dialog->Rows()[0];

    // Filling in the column is what swaps the editors: the lookup edit takes the place of the
    // combo box, and its query reads the table named in the input method.
    row->Fill(u"名称"_s, u"等于"_s, {}, u"并且"_s);
    EXPECT_TRUE(row->edtFieldValue->isVisibleTo(row));
    EXPECT_FALSE(row->cbbFieldValue->isVisibleTo(row));
    EXPECT_EQ(row->edtFieldValue->QueryOption.TableName, u"GRID_FIXTURE"_s);

    // A dictionary without an input method, and no dictionary at all, leave the value to be typed.
    for (const QString& caption : {u"数量"_s, u"日期"_s}) {
        row->Fill(caption, u"等于"_s, {}, u"并且"_s);
        EXPECT_FALSE(row->edtFieldValue->isVisibleTo(row)) << caption.toStdString();
        EXPECT_TRUE(row->cbbFieldValue->isVisibleTo(row)) << caption.toStdString();
    }
    // The fixture's teardown empties just the two template tables, so the dictionary rows added
    // here have to be removed by the test itself.
    testDb->Exec("delete from BM_SRFMX0 where SRFID0 = 91; delete from BM_SRF000 where SRFID0 = 91; "_sql
                 "delete from XT_ZDZDDZ where ZDBMC0 in ('DICT_GRIDMC', 'DICT_NOMETHOD')"_sql);
}
