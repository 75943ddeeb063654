// The condition sets: the maintenance window's tree, new set, groups, checks, edit and delete, and the
// condition a set stands for over the request lines.

#include "WardSuite.h"

#include "DataGrid.h"
#include "InputEditBDE.h"
#include "ReportDatabase.h"
#include "TreeView.h"
#include "UnitYF_ZYBYTJWH.h"
#include "uConditionSets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Drives the condition-set window and the SQL condition behind it against the test database. The
// window tests open the form, choose a set in its tree, click the tool buttons and fill lines
// through the lookups, then compare the prompts that appeared and the rows stored in YF_BYTJ00 and
// YF_BYTJMX. The function tests leave the form out: they write a set's rows directly and run the
// resulting condition over four request lines. Prompt answers are queued before the click that
// asks, and the prompter is reset where a later check must see new prompts alone.
class ConditionSetWindowTest : public WardSuite
{
protected:
    TfrmYF_ZYBYTJWH* OpenWindow() { return Open<TfrmYF_ZYBYTJWH>(); }
    static TTreeNode* Node(TfrmYF_ZYBYTJWH* f, const QString& caption)
    {
        // Null when no node carries the caption, which the delete and refresh checks use as their
        // proof that a set is gone or not yet renamed.
        return f->cxTreeView_ZYBYTJ->FindNode([&caption](TTreeNode* n) { return n->Text() == caption; });
    }
    static void Choose(TfrmYF_ZYBYTJWH* f, const QString& caption)
    {
        TTreeNode* node = Node(f, caption);
        // A failed ASSERT returns from this helper, not from the test that called it, so the
        // caller runs on with the selection it had before.
        ASSERT_NE(node, nullptr) << caption.toStdString();
        f->cxTreeView_ZYBYTJ->SetSelected(node);
    }
    static QStringList SetCaptions(TfrmYF_ZYBYTJWH* f)
    {
        QStringList captions;
        // The sets are the children of the first top-level node. With no node, value(0) gives
        // null, and the loop condition then yields an empty list instead of dereferencing it.
        TTreeNode* root = f->cxTreeView_ZYBYTJ->Nodes().value(0);
        for (int i = 0; root && i < root->Count(); ++i)
            captions << root->Item(i)->Text();
        return captions;
    }
    // A row of a lookup's view as the lookup hands it over: name, code, wubi, pinyin, internal number.
    QStringList LookupRow(const QString& view, const QString& name) const
    {
        // A view name cannot be a bind value, so it goes into the text through Sql::PlainName,
        // while the caption is bound. The five columns come back as one text and are cut at "|",
        // so a column holding that character would shift the fields after it.
        return Value(u"select MC0000||'|'||BH0000||'|'||WBSM00||'|'||PYSM00||'|'||NBBH00 from "_sql
                + Sql::PlainName(view) + u" where MC0000 = :MC"_sql,
            {{u"MC"_s, name}})
            .split(u'|');
    }
    // The current line's filter item and value, picked in their lookups.
    void PickItem(TfrmYF_ZYBYTJWH* f, const QString& item) const
    {
        // The pick reaches the current line through the exit handler, which is called by hand
        // here; ResultValues must be set before it.
        f->IEdtGLTJ->ResultValues = LookupRow(u"VW_YF_ZYBYGLTJ"_s, item);
        f->IEdtGLTJExit();
    }
    void PickValue(TfrmYF_ZYBYTJWH* f, const QString& view, const QString& value) const
    {
        // Which values can be picked depends on the line's filter item, so the value table is
        // selected from GLMC00 first. PickItem must therefore have filled the line before this
        // runs.
        f->SelectValueTable(f->Query_ZYBYMX->FieldByName(u"GLMC00"_s).AsString());
        f->IEdtTJMC->ResultValues = LookupRow(view, value);
        f->IEdtTJMCExit();
    }
    static void SetCell(TfrmYF_ZYBYTJWH* f, const QString& field, const QString& text)
    {
        // Post ends the edit of the current record in the window's dataset. The table YF_BYTJMX
        // follows with the save button, so a test may fill cells and still expect nothing stored.
        f->Query_ZYBYMX->Edit();
        f->Query_ZYBYMX->FieldByName(field).SetAsString(text);
        f->Query_ZYBYMX->Post();
    }
    QString NextSetId() const
    {
        // Foretells the number the next save will draw without using it up. A fresh sequence holds
        // last_value 1 with is_called false and gives 1; after one draw it still holds 1, but
        // is_called is true and the answer is 2. It must be read before the save is clicked.
        return Value(u"select last_value + case when is_called then 1 else 0 end from SQ_YF_BYTJ00_ID0000"_sql);
    }
    int SetCount() const { return Value(u"select count(*) from YF_BYTJ00"_sql).toInt(); }
    QString LinesOf(const QString& id) const
    {
        // Gives group, item, value id, value name, relation and negation of each line, with "-"
        // for null, as in "0:医嘱属性:0:长期医嘱:-:N". LSH000 sets the order but is left out of the text,
        // so two results stay equal when the lines were only renumbered.
        return Value(u"select string_agg(ZB0000||':'||GLMC00||':'||nvl(TJID00,'-')||':'||nvl(TJMC00,'-')||':'"
                     "||nvl(GXF000,'-')||':'||SFFZ00, ',' order by LSH000)::text from YF_BYTJMX where BYTJID = :ID"_sql,
            {{u"ID"_s, id}});
    }
};

TEST_F(ConditionSetWindowTest, TreeListsWithdrawnSetsFirstAndOnlySetsThisPharmacySees)
{
    // Both sets belong to pharmacy 401, while the window works for 402. They differ in LB0000: the
    // one with '0' is listed here too, the one with '1' stays with its own pharmacy.
    testDb->Exec(u"insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH, PXXH00, SFYX00) values "
                 "(801, '门诊全院条件', '0', 401, '1', 'Y'), (802, '门诊科室条件', '1', 401, '1', 'Y')"_sql);
    auto* f = OpenWindow();
    const QStringList captions = SetCaptions(f);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_EQ(captions.first(), u"停用口服"_s);
    EXPECT_TRUE(captions.contains(u"门诊全院条件"_s));
    EXPECT_FALSE(captions.contains(u"门诊科室条件"_s));
    // The root shows nothing and browsing allows no save.
    EXPECT_TRUE(f->edtMC0000->text().isEmpty());
    EXPECT_FALSE(f->TBtnSave->isEnabled());
    Choose(f, u"长期口服"_s);
    EXPECT_EQ(f->edtMC0000->text(), u"长期口服"_s);
    EXPECT_EQ(f->cxcbbMXDYHZ->currentText(), u"单条显示"_s);
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 2);
    testDb->Exec(u"delete from YF_BYTJ00 where ID0000 in (801, 802)"_sql);
}

TEST_F(ConditionSetWindowTest, NewSetSavedWithoutTouchingABoxKeepsItsDefaults)
{
    auto* f = OpenWindow();
    Choose(f, u"长期口服"_s); // its detail layout stays in the combo
    f->TBtnIns->click();
    EXPECT_EQ(f->EditMode, 1);
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 0);
    f->edtMC0000->setText(u"新长期口服"_s);
    // TBtnIns_ZB opens a new group and TBtnIns_MX adds a line to the current one, so the three
    // clicks of this test give the groups 0, 0 and 1.
    f->TBtnIns_ZB->click();
    PickItem(f, u"医嘱属性"_s);
    PickValue(f, u"VW_YF_BYTJYZSX"_s, u"长期医嘱"_s);
    f->TBtnIns_MX->click();
    PickItem(f, u"打印剂型"_s);
    PickValue(f, u"VW_YK_YDBYFL"_s, u"非注射剂"_s);
    f->TBtnIns_ZB->click();
    PickItem(f, u"配送批次"_s);
    // The batch is typed into the name cell without a lookup, which leaves TJID00 null. Its quote
    // shows that the text is stored whole and does not end the SQL literal.
    SetCell(f, u"TJMC00"_s, u"B'2"_s);
    const QString id = NextSetId();
    f->TBtnSave->click();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // TSDYHZ and TSDYMX come back as "-" because a box nobody touched is stored as null, not as 0.
    // The first 1 after them is MXDYHZ, taken from the layout that the set chosen earlier left in
    // the combo.
    EXPECT_EQ(Value(u"select DYHZ00||'|'||DYMX00||'|'||DYLSH0||'|'||DYYPBQ||'|'||SFDTBY||'|'||nvl(TSDYHZ,'-')||'|'"
                    "||nvl(TSDYMX,'-')||'|'||MXDYHZ||'|'||LB0000||'|'||BYBMBH||'|'||SFBZLC||'|'||HFRXX0||'|'||TJRXX0"
                    "||'|'||SFYX00||'|'||CJR000 from YF_BYTJ00 where ID0000 = :ID"_sql,
                  {{u"ID"_s, id}}),
        u"N|N|N|Y|0|-|-|1|1|402|0|0|0|Y|1011"_s);
    // The value's code of "打印剂型" is BH0000, that of "医嘱属性" NBBH00; a typed batch has no code.
    EXPECT_EQ(LinesOf(id), u"0:医嘱属性:0:长期医嘱:-:N,0:打印剂型:1:非注射剂:-:N,1:配送批次:-:B'2:-:N"_s);
    EXPECT_GT(Value(u"select min(LSH000) from YF_BYTJMX where BYTJID = :ID"_sql, {{u"ID"_s, id}}).toInt(), 100);
    // The tree is built again with the new set chosen; the window browses.
    ASSERT_NE(f->cxTreeView_ZYBYTJ->Selected(), nullptr);
    EXPECT_EQ(f->cxTreeView_ZYBYTJ->Selected()->Text(), u"新长期口服"_s);
    EXPECT_EQ(f->CurrentSetId, id);
    EXPECT_EQ(f->EditMode, 0);

    // Ticking the ask-first boxes and clearing the drug labels is stored as such.
    f->TBtnEdit->click();
    // One click turns the null of TSDYHZ into 1. Two clicks on chkTSDYMX end at 0 and not back at
    // null, and DYYPBQ goes from its default Y to N, which together read "10N".
    f->chkTSDYHZ->click();
    f->chkTSDYMX->click();
    f->chkTSDYMX->click();
    f->chkDYYPBQ->click();
    f->TBtnSave->click();
    EXPECT_EQ(Value(u"select nvl(TSDYHZ,'-')||nvl(TSDYMX,'-')||DYYPBQ from YF_BYTJ00 where ID0000 = :ID"_sql,
                  {{u"ID"_s, id}}),
        u"10N"_s);
}

TEST_F(ConditionSetWindowTest, GroupNumbersFollowTheLargestGroupLeft)
{
    struct Case
    {
        QStringList groups;
        QString next;
    };
    // The next number is the largest group plus one, not the count of lines: groups 0 and 2 give
    // 3, and 5 followed by 1 gives 6 whatever their order. A blank group counts for nothing, and
    // no lines at all start at 0.
    const Case cases[] = {{{}, u"0"_s}, {{u"0"_s}, u"1"_s}, {{u"0"_s, u"2"_s}, u"3"_s}, {{u"0"_s, u""_s}, u"1"_s},
        {{u"5"_s, u"1"_s}, u"6"_s}};
    for (const Case& c : cases) {
        QList<TConditionLine> lines;
        for (const QString& g : c.groups) {
            TConditionLine line;
            line.Group = g;
            lines.append(line);
        }
        EXPECT_EQ(NextGroupNumber(lines), c.next) << c.groups.join(u',').toStdString();
    }

    auto* f = OpenWindow();
    f->TBtnIns->click();
    f->TBtnIns_MX->click(); // nothing without a line
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 0);
    for (int i = 0; i < 3; ++i)
        f->TBtnIns_ZB->click();
    // Record numbers start at 1, so this is the line of group 1. With it deleted, groups 0 and 2
    // remain, and the next group must be 3; counting the lines would give 2 a second time.
    f->Query_ZYBYMX->SetRecNo(2);
    f->TBtnDel_MX->click();
    f->TBtnIns_ZB->click();
    EXPECT_EQ(f->Query_ZYBYMX->FieldByName(u"ZB0000"_s).AsString(), u"3"_s);

    // A letter typed into the "过滤条件" cell opens its lookup over the cell with the letter.
    QApplication::setActiveWindow(f);
    // Qt reports a focus widget only inside the active window, so the window is activated first;
    // otherwise the ASSERT on the focus would fail before the key is sent.
    f->DBGridEh_ZYBYMX->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f->DBGridEh_ZYBYMX);
    f->DBGridEh_ZYBYMX->SetCol(f->DBGridEh_ZYBYMX->ColumnIndexOfField(u"GLMC00"_s));
    // The key carries a capital Y while the lookup is expected to hold "y": the letter is lowered
    // on its way into the lookup.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, u"Y"_s);
    QApplication::sendEvent(f->DBGridEh_ZYBYMX, &typed);
    EXPECT_TRUE(f->IEdtGLTJ->isVisible());
    EXPECT_EQ(f->IEdtGLTJ->text(), u"y"_s);
    f->IEdtGLTJExit();
    EXPECT_FALSE(f->IEdtGLTJ->isVisible());

    // Enter in the last column asks: Yes a new group, No a line of the current group.
    const int last = f->DBGridEh_ZYBYMX->ColumnIndexOfField(u"TJFJYF"_s);
    // Both answers expect group 4, for different reasons. Yes comes first and opens 3 + 1 = 4; No
    // then adds a line to the current group, which by now is 4. In the other order No would give
    // 3.
    for (const auto& [answer, group] : {std::pair {PromptButton::Yes, u"4"_s}, std::pair {PromptButton::No, u"4"_s}}) {
        prompter.Reset();
        // The answer has to wait in the prompter before GridEnter is called, since the question is
        // asked and answered inside that call.
        prompter.PushButton(answer);
        const int count = f->Query_ZYBYMX->RecordCount();
        f->DBGridEh_ZYBYMX->SetCol(last);
        f->GridEnter();
        EXPECT_EQ(Shown(), QStringList {u"增加 【新条件组】=Y,【组内条件】=N "_s});
        EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), count + 1);
        EXPECT_EQ(f->Query_ZYBYMX->FieldByName(u"ZB0000"_s).AsString(), group);
    }
}

// Enter pressed in the last cell while its syntax is typed asks as Enter on the grid does, and the text stays on
// its line.
TEST_F(ConditionSetWindowTest, EnterInTheTypedLastCellAsksForTheNextLine)
{
    TfrmYF_ZYBYTJWH* f = OpenWindow();
    f->TBtnIns->click();
    f->TBtnIns_ZB->click();
    ASSERT_EQ(f->Query_ZYBYMX->RecordCount(), 1);
    prompter.Reset();
    prompter.PushButton(PromptButton::No);
    QApplication::setActiveWindow(f);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // the window's activation done before the cell is typed into
    TDataGrid* grid = f->DBGridEh_ZYBYMX;
    grid->setFocus();
    grid->SetCol(grid->ColumnIndexOfField(u"TJFJYF"_s));
    // Opens the cell's own editor, so that Enter goes to a line edit inside the grid and not to
    // the grid, the path the test above covers.
    grid->edit(grid->currentIndex());
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Makes sure the focused line edit is the cell's editor and not one of the window's other
    // edits; typing into the wrong one would make the checks below meaningless.
    ASSERT_TRUE(grid->isAncestorOf(editor));
    editor->setText(u"a"_s);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    QApplication::sendEvent(editor, &enter);
    // Whatever the Enter key leaves queued is worked off here, before the prompt and the new line
    // are looked for.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), QStringList {u"增加 【新条件组】=Y,【组内条件】=N "_s});
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 2);
    // After the answer No the dataset stands on the added line, so the check goes back to the
    // first one, where "a" was typed.
    f->Query_ZYBYMX->SetRecNo(1);
    EXPECT_EQ(f->Query_ZYBYMX->FieldByName(u"TJFJYF"_s).AsString(), u"a"_s);
}

// Each check stops the save with its warning and writes nothing; the accepted shapes save.
TEST_F(ConditionSetWindowTest, ChecksBeforeTheSave)
{
    struct Line
    {
        QString item;
        QString relation;
    };
    struct Case
    {
        const char* name;
        QList<Line> lines;
        // Runs once the lines are filled in and just before the save, to spoil one field of an
        // otherwise valid set. An empty function leaves the set as it is.
        std::function<void(TfrmYF_ZYBYTJWH*)> change;
        QString shown;
        int storedLines; // -1: nothing written
    };
    const QString item = u"医嘱属性"_s;
    // The first two cases differ in which line holds the relation: "并且" followed by a blank saves,
    // a blank followed by "并且" is refused for group 0. Blank items go by position too: between two
    // filled lines one is refused, at the end it is dropped, so two lines on screen leave one
    // stored.
    const Case cases[] = {
        {"same relation then blank", {{item, u"并且"_s}, {item, {}}}, {}, u"保存成功!"_s, 2},
        {"blank then a relation", {{item, {}}, {item, u"并且"_s}}, {}, u"组【0】关系符 要一致，请重新修改!"_s, -1},
        {"blank item in the middle", {{item, {}}, {{}, {}}, {item, {}}}, {}, u"过滤条件 不能为空!"_s, -1},
        {"trailing blank item dropped", {{item, {}}, {{}, {}}}, {}, u"保存成功!"_s, 1},
        {"no scope", {{item, {}}}, [](TfrmYF_ZYBYTJWH* f) { f->cxcbbLB0000->setCurrentIndex(-1); }, u"类别 选择有误!"_s,
            -1},
        {"no workflow", {{item, {}}}, [](TfrmYF_ZYBYTJWH* f) { f->cxcbbSFBZLC->setCurrentIndex(-1); },
            u"流程 选择有误!"_s, -1},
        {"no name", {{item, {}}}, [](TfrmYF_ZYBYTJWH* f) { f->edtMC0000->clear(); }, u"条件名称 不能为空!"_s, -1},
        {"no detail layout", {{item, {}}}, [](TfrmYF_ZYBYTJWH* f) { f->cxcbbMXDYHZ->setCurrentIndex(-1); },
            u"明细格式不能为空!"_s, -1},
        {"department scope without a department", {{item, {}}}, [](TfrmYF_ZYBYTJWH* f) { f->IEdtBYBM->clear(); },
            u"科室 不能为空!"_s, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        auto* f = OpenWindow();
        // Choosing a stored set first fills the layout combo, and that survives the click on new.
        // Without it, cases meant to save would stop at the missing layout.
        Choose(f, u"长期口服"_s);
        f->TBtnIns->click();
        f->edtMC0000->setText(QString::fromUtf8(c.name));
        f->TBtnIns_ZB->click();
        for (int i = 0; i < c.lines.size(); ++i) {
            // The first line came with the new group, so TBtnIns_MX is clicked from the second
            // line on, and the lines of a case share group 0.
            if (i > 0)
                f->TBtnIns_MX->click();
            if (!c.lines[i].item.isEmpty())
                PickItem(f, c.lines[i].item);
            SetCell(f, u"GXF000"_s, c.lines[i].relation);
        }
        if (c.change)
            c.change(f);
        const int before = SetCount();
        const QString id = NextSetId();
        f->TBtnSave->click();
        EXPECT_EQ(Shown(), QStringList {c.shown});
        // A refused save must leave the count of sets unchanged and the window still adding, so
        // the user can correct the field and save again.
        if (c.storedLines < 0) {
            EXPECT_EQ(SetCount(), before);
            EXPECT_EQ(f->EditMode, 1);
        } else {
            EXPECT_EQ(SetCount(), before + 1);
            EXPECT_EQ(Value(u"select count(*) from YF_BYTJMX where BYTJID = :ID"_sql, {{u"ID"_s, id}}).toInt(),
                c.storedLines);
        }
        // Closes the window so that the next case starts from a new one, without the lines or the
        // spoilt field of this case.
        f->CloseForm();
    }

    // "修改(&M)" with no set loaded stops at the scope.
    prompter.Reset();
    auto* f = OpenWindow();
    const int before = SetCount();
    f->TBtnEdit->click();
    f->TBtnSave->click();
    EXPECT_EQ(Shown(), QStringList {u"类别 选择有误!"_s});
    EXPECT_EQ(SetCount(), before);
}

TEST_F(ConditionSetWindowTest, EditRenumbersTheLinesAndStampsTheChangeAndDeleteRemovesBoth)
{
    // The creator is 1012 while the session saves as 1011. The two numbers differ on purpose, so
    // the check below can tell a kept CJR000 from one overwritten by the edit.
    testDb->Exec(
        u"insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH, PXXH00, SFYX00, SFBZLC, MXDYHZ, HFRXX0, "
        "TJRXX0, DYYPBQ, BYFHBZ, CJR000) values (810, '待改条件', '1', 402, '9', 'Y', '4', '0', '1', '2', 'Y', '1', 1012)"_sql);
    testDb->Exec(
        u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLID00, GLMC00, SFFZ00, TJID00, TJMC00, GXF000) values "
        "(81, 810, 0, '03', '医嘱属性', 'N', '0', '长期医嘱', '或者'), "
        "(82, 810, 0, '03', '医嘱属性', 'N', '1', '临时医嘱', '或者'), "
        "(83, 810, 1, '14', '配送批次', 'Y', null, null, null)"_sql);
    // Taken before the edit and compared after it. As LSH000 is not part of the text, it proves
    // that content and order are kept although the numbers change.
    const QString lines = LinesOf(u"810"_s);
    auto* f = OpenWindow();
    Choose(f, u"待改条件"_s);
    EXPECT_EQ(f->cxcbbSFBZLC->currentText(), u"已核发"_s);
    EXPECT_EQ(f->cxcbbHFRXX0->currentText(), u"登录人"_s);
    f->TBtnEdit->click();
    f->edtMC0000->setText(u"已改条件"_s);
    f->TBtnSave->click();

    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    EXPECT_EQ(LinesOf(u"810"_s), lines);
    // The lines were inserted as 81 to 83. A smallest number above 100 shows that the save stored
    // them again under newly drawn numbers.
    EXPECT_GT(Value(u"select min(LSH000) from YF_BYTJMX where BYTJID = 810"_sql).toInt(), 100);
    // XGR000 and XGRQSJ get the session's user and the test's clock, 20310310 and 09:30:00 written
    // together. BYFHBZ and CJR000 keep their old values. The closing 412 is three columns without
    // a separator: SFBZLC 4, HFRXX0 1 and TJRXX0 2.
    EXPECT_EQ(Value(u"select MC0000||'|'||XGR000||'|'||XGRQSJ||'|'||BYFHBZ||'|'||CJR000||'|'||SFBZLC||HFRXX0||TJRXX0 "
                    "from YF_BYTJ00 where ID0000 = 810"_sql),
        u"已改条件|1011|2031031009:30:00|1|1012|412"_s);
    // The tree keeps the old caption until it is refreshed.
    EXPECT_NE(Node(f, u"待改条件"_s), nullptr);
    f->TBtnRefresh->click();
    EXPECT_NE(Node(f, u"已改条件"_s), nullptr);

    Choose(f, u"已改条件"_s);
    // With No the row must survive, so the first click proves that the question really guards the
    // delete.
    prompter.PushButton(PromptButton::No);
    f->TBtnDel->click();
    EXPECT_EQ(Value(u"select count(*) from YF_BYTJ00 where ID0000 = 810"_sql), u"1"_s);
    // Empties the log as well; otherwise the question of the first click would still be in it and
    // the comparison with a single prompt would fail.
    prompter.Reset();
    prompter.PushButton(PromptButton::Yes);
    f->TBtnDel->click();
    EXPECT_EQ(Shown(), QStringList {u"确定要删除 条件名称= 已改条件 记录吗?"_s});
    EXPECT_EQ(Value(u"select count(*) from YF_BYTJ00 where ID0000 = 810"_sql), u"0"_s);
    EXPECT_EQ(Value(u"select count(*) from YF_BYTJMX where BYTJID = 810"_sql), u"0"_s);
    EXPECT_EQ(Node(f, u"已改条件"_s), nullptr);
    EXPECT_TRUE(f->CurrentSetId.isEmpty());
}

TEST_F(ConditionSetWindowTest, AFailedSaveRollsBackShowsTheErrorAndKeepsTheEdits)
{
    auto* f = OpenWindow();
    Choose(f, u"长期口服"_s);
    f->TBtnIns->click();
    // The name has 120 characters, more than its column takes. It passes the window's own checks
    // and fails in the database, which is the way into the rollback tested here.
    const QString tooLong(120, QChar(u'名'));
    f->edtMC0000->setText(tooLong);
    f->TBtnIns_ZB->click();
    PickItem(f, u"医嘱属性"_s);
    const int before = SetCount();
    const QString lines = Value(u"select count(*) from YF_BYTJMX"_sql);
    f->TBtnSave->click();
    // Exactly one prompt, the error, so no success message came before or after it. ASSERT is
    // needed because the next lines index the log.
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log()[0].request.kind, PromptKind::Error);
    EXPECT_EQ(prompter.Log()[0].request.text, u"错误"_s);
    EXPECT_FALSE(prompter.Log()[0].request.detail.isEmpty());
    EXPECT_EQ(SetCount(), before);
    EXPECT_EQ(Value(u"select count(*) from YF_BYTJMX"_sql), lines);
    // Still adding, with the edits in place: a shorter name saves.
    EXPECT_EQ(f->EditMode, 1);
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 1);
    prompter.Reset();
    f->edtMC0000->setText(u"短名"_s);
    f->TBtnSave->click();
    EXPECT_EQ(Shown(), QStringList {u"保存成功!"_s});
    // One set more than at the start, although save was clicked twice: the failed attempt left no
    // row behind.
    EXPECT_EQ(SetCount(), before + 1);
}

TEST_F(ConditionSetWindowTest, CancelDropsTheEditsAndShowsTheStoredSet)
{
    auto* f = OpenWindow();
    Choose(f, u"出院带药"_s);
    f->TBtnEdit->click();
    f->edtMC0000->setText(u"改了没存"_s);
    f->TBtnIns_ZB->click();
    f->TBtnCancel->click();
    EXPECT_EQ(f->EditMode, 0);
    EXPECT_EQ(f->edtMC0000->text(), u"出院带药"_s);
    // The stored set has one line; the one added before the cancel is gone from the dataset too.
    EXPECT_EQ(f->Query_ZYBYMX->RecordCount(), 1);
    EXPECT_EQ(Value(u"select MC0000 from YF_BYTJ00 where ID0000 = 2"_sql), u"出院带药"_s);
}

// The condition of a set over the request lines

class ConditionFunctionTest : public WardSuite
{
protected:
    // This static function hides the one of WardSuite, so the base version must be called by name,
    // and first, because testDb is used right after it. The rows are inserted once and shared by
    // the tests of this class.
    static void SetUpTestSuite()
    {
        WardSuite::SetUpTestSuite();
        // Four open lines of pharmacy 402: kind, oral flag, order kind and batch (one holding a quote).
        testDb->Exec(u"insert into YF_YZYPSQ (YPQLPC, YFBMBH, QLZT00, CLBZ00, HZBZ00, YZXZ00, PSPC00, YPYFMC) values "
                     "(9001, 402, '1', '0', 1, '0', null, '口服'), (9002, 402, '1', '1', 0, '0', 'A''1', '静滴'), "
                     "(9003, 402, '1', '0', 0, '3', null, '静滴'), (9004, 402, '1', '1', 1, '0', 'B2', '口服')"_sql);
    }
    void Set(int id, const QString& lines)
    {
        // Clears what an earlier use of the same number left, lines before the set, so Set can be
        // called again for one id.
        testDb->Exec(u"delete from YF_BYTJMX where BYTJID = :ID"_sql, {{u"ID"_s, id}});
        testDb->Exec(u"delete from YF_BYTJ00 where ID0000 = :ID"_sql, {{u"ID"_s, id}});
        testDb->Exec(u"insert into YF_BYTJ00 (ID0000, MC0000, LB0000, BYBMBH) values (:ID, 'fixture', '1', 402)"_sql,
            {{u"ID"_s, id}});
        int n = 0;
        // group:item:value id:value name:relation:negated:extra, lines joined by ";"
        for (const QString& line : lines.split(u';', Qt::SkipEmptyParts)) {
            // Missing fields at the end are allowed, since value() gives an empty text past the
            // last one. "0:配送批次::A'1" has group, item, an empty value id and a value name; its
            // negation becomes N. No field may hold ":" or ";", because both are used for cutting.
            const QStringList p = line.split(u':');
            testDb->Exec(
                u"insert into YF_BYTJMX (LSH000, BYTJID, ZB0000, GLMC00, TJID00, TJMC00, GXF000, SFFZ00, TJFJYF) "
                "values (:L, :ID, :G, :I, :VI, :VN, :R, :N, :X)"_sql,
                {{u"L"_s, id * 100 + ++n}, {u"ID"_s, id}, {u"G"_s, p.value(0)}, {u"I"_s, p.value(1)},
                    {u"VI"_s, p.value(2)}, {u"VN"_s, p.value(3)}, {u"R"_s, p.value(4)},
                    {u"N"_s, p.value(5).isEmpty() ? u"N"_s : p.value(5)}, {u"X"_s, p.value(6)}});
        }
    }
    QStringList Selected(int id)
    {
        // The run is declared before the query, so it is destroyed after it and outlives the
        // cursor read from it.
        ReportRun run;
        auto q = DispensingConditionSql::Open(run,
            u"select YPQLPC from YF_YZYPSQ a where a.YPQLPC between 9001 and 9004"_sql, u"a"_s, QString::number(id));
        QStringList found;
        for (; !q->Eof(); q->Next())
            found << q->FieldByName(u"YPQLPC"_s).AsString();
        // The condition promises no row order. The four numbers have equal length, so sorting them
        // as text is also sorting by value.
        found.sort();
        return found;
    }
};

TEST_F(ConditionFunctionTest, EachSetSelectsTheLinesItsConditionNames)
{
    struct Case
    {
        const char* name;
        QString lines;
        QStringList selected;
    };
    // The four rows answer the cases so: long-term are 9001 and 9003, temporary 9002 and 9004;
    // non-injection are 9001 and 9004, injection 9002 and 9003. Long-term and non-injection leaves
    // 9001. Long-term or temporary is true for all four, and the second group then narrows them to
    // 9002 and 9003. A batch without a value asks for any batch and leaves out the two rows where
    // it is null.
    const Case cases[] = {
        {"long-term non-injection", u"0:医嘱属性:0:长期医嘱:并且;0:打印剂型:1:非注射剂:并且"_s, {u"9001"_s}},
        {"two groups, or inside the first",
            u"0:医嘱属性:0:长期医嘱:或者;0:医嘱属性:1:临时医嘱:或者;1:打印剂型:0:注射剂"_s, {u"9002"_s, u"9003"_s}},
        {"negated discharge medication", u"0:医嘱属性:3:出院带药::Y"_s, {u"9001"_s, u"9002"_s, u"9004"_s}},
        {"typed batch holding a quote", u"0:配送批次::A'1"_s, {u"9002"_s}},
        {"any batch", u"0:配送批次::"_s, {u"9002"_s, u"9004"_s}},
        {"additional syntax after its line", u"0:医嘱属性:0:长期医嘱:::and a.HZBZ00=0"_s, {u"9003"_s}},
        {"route by name", u"0:用药方法:1:口服"_s, {u"9001"_s, u"9004"_s}},
        {"no lines", QString(), {u"9001"_s, u"9002"_s, u"9003"_s, u"9004"_s}},
    };
    // Each case gets its own set, from 901 upwards, clear of the 950, 951 and 960 used by hand.
    int id = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(++id, c.lines);
        EXPECT_EQ(Selected(id), c.selected);
    }
    // Values go in quoted; a set without lines is no condition at all.
    Set(950, u"0:配送批次::x' or '1'='1"_s);
    // Asks the function for its text: the quotes of the value are doubled, so the whole of it is
    // compared with PSPC00 as one literal and the "or" inside never becomes part of the condition.
    EXPECT_EQ(Value(u"select SF_YF_BYTJMX('a', '950')"_sql), u"((a.PSPC00='x'' or ''1''=''1'))"_s);
    EXPECT_TRUE(Selected(950).isEmpty());
    Set(951, {});
    // A set without lines gives null rather than an empty pair of brackets, and the query then
    // runs unrestricted, as the "no lines" case shows.
    EXPECT_EQ(Value(u"select nvl(SF_YF_BYTJMX('a', '951'), '-')"_sql), u"-"_s);
}

TEST_F(ConditionFunctionTest, TheConditionRunsOnlyWhereNothingCanBeWritten)
{
    // Additional syntax that would write is refused by the read-only run.
    Set(960, u"0:医嘱属性:0:长期医嘱:::and nextval('SQ_TEMP_SHSJ00') > 0"_s);
    {
        // The inner block ends this run, with its failed statement, before the second one is
        // opened. The refusal rests on nextval counting as a write, which PostgreSQL rejects in a
        // read-only transaction.
        ReportRun run;
        EXPECT_THROW(
            DispensingConditionSql::Open(run, u"select YPQLPC from YF_YZYPSQ a where 1=1"_sql, u"a"_s, u"960"_s),
            DbError);
    }
    ReportRun run;
    // An alias that is no plain name is refused by the function itself.
    EXPECT_THROW(
        DispensingConditionSql::Open(run, u"select YPQLPC from YF_YZYPSQ a where 1=1"_sql, u"a;drop"_s, u"1"_s),
        DbError);
}

} // namespace
