// The department's requisition window: the state tree, new requisitions from the supplier's drug list,
// saving against the supplier's stock, the state commands, templates, the workbook import, the plan, last
// period's use, the line limit and the hand-over from the stock alarm.
#include "DataGrid.h"
#include "DeptRequisitionFixture.h"
#include "InputEditBDE.h"
#include "TestPaths.h"

#include <QApplication>
#include <QKeyEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "SheetBook.h"

namespace {

// Adds readers of the tree and the drug picker to the suite. They look at what the widgets hold,
// not at the database, so a test can compare the two after a command.
class DeptRequisitionWindow : public DeptRequisitionSuite
{
protected:
    QStringList Group(const QString& caption) const
    {
        QTreeWidgetItem* root = form->cxtwQLD->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == caption) {
                QStringList numbers;
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    numbers << root->child(i)->child(j)->data(0, Qt::UserRole + 1).toString();
                return numbers;
            }
        // A text no requisition number can equal, so that a missing group is told apart from a
        // group without requisitions, which gives an empty list.
        return {u"no group"_s};
    }
    // Drug numbers the picker offers at the moment, read by row index in the order of the query.
    QStringList Picker() const
    {
        QStringList drugs;
        for (int r = 0; r < form->qryYPSelect->RecordCount(); ++r)
            drugs << form->qryYPSelect->AsStringAt(r, form->qryYPSelect->FieldIndex(u"YPNM00"_s));
        return drugs;
    }
    // Empty both when no node is current and when the current node carries no number, as a group
    // does.
    QString SelectedNumber() const
    {
        QTreeWidgetItem* node = form->cxtwQLD->currentItem();
        return node ? node->data(0, Qt::UserRole + 1).toString() : QString();
    }
};

TEST_F(DeptRequisitionWindow, TheTreeHoldsTheSixGroupsInOrderWithTheRequisitionsUnderThem)
{
    // The seeded three cover sent, accepted and void; these two add a new and a done one.
    // 0000008601 and 0000008602 share state 0 and are parted into two groups by SFYJD0 alone.
    Requisition(u"0000008610"_s, u"3"_s);
    Requisition(u"0000008611"_s, u"2"_s);
    Open();
    QTreeWidgetItem* root = form->cxtwQLD->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u"门诊药房请领单"_s);
    // The captions are compared as a whole list, so a group too many, a missing one or a changed
    // order fails, and a group without requisitions has to be there as well.
    QStringList captions;
    for (int i = 0; i < root->childCount(); ++i)
        captions << root->child(i)->text(0);
    EXPECT_EQ(captions,
        (QStringList {u"新开"_s, u"待处理"_s, u"药库已接单"_s, u"药库出库(未入库)"_s, u"已处理"_s, u"作废"_s}));
    EXPECT_EQ(Group(u"新开"_s), QStringList {u"0000008610"_s});
    EXPECT_EQ(Group(u"待处理"_s), QStringList {u"0000008601"_s});
    EXPECT_EQ(Group(u"药库已接单"_s), QStringList {u"0000008602"_s});
    EXPECT_EQ(Group(u"已处理"_s), QStringList {u"0000008611"_s});
    EXPECT_EQ(Group(u"作废"_s), QStringList {u"0000008603"_s});
    // With nothing to select the "新开" group is selected and lists its requisitions.
    EXPECT_EQ(form->cxtwQLD->currentItem()->text(0), u"新开"_s);
    EXPECT_EQ(form->qrySLDZB->FieldByName(u"YPQLDH"_s).AsString(), u"0000008610"_s);
    EXPECT_TRUE(form->cxBtBC->isEnabled());

    // The buttons follow the state of the node.
    const struct
    {
        // sd and fs are the captions expected on the two state buttons. Each button takes its
        // meaning from the selected state: 取回 is on the first for a sent requisition and on the
        // second for a void one.
        QString number, sd, fs;
        bool sdOn, fsOn, add;
    } cases[] = {{u"0000008610"_s, u"删单(&D)"_s, u"发送(&A)"_s, true, true, true},
        {u"0000008601"_s, u"取回(&Q)"_s, u"作废(&F)"_s, true, true, false},
        {u"0000008603"_s, u"删单(&D)"_s, u"取回(&Q)"_s, false, true, false},
        {u"0000008602"_s, u"删单(&D)"_s, u"发送(&A)"_s, false, false, false},
        {u"0000008611"_s, u"删单(&D)"_s, u"发送(&A)"_s, false, false, false}};
    // add stands for two things that go together here: new lines may be added and the line grid
    // may be edited, which holds for the new requisition only. Copying is open in each of the five
    // states.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        Select(c.number);
        EXPECT_EQ(form->cxBtSD->text(), c.sd);
        EXPECT_EQ(form->cxBtSD->isEnabled(), c.sdOn);
        EXPECT_EQ(form->cxBtFS->text(), c.fs);
        EXPECT_EQ(form->cxBtFS->isEnabled(), c.fsOn);
        EXPECT_EQ(form->cxBtXZ->isEnabled(), c.add);
        EXPECT_EQ(form->TvTmpCGD->Editable(), c.add);
        EXPECT_TRUE(form->cxBtCopy->isEnabled());
    }
}

TEST_F(DeptRequisitionWindow, ANewRequisitionTakesTheFirstSupplierAndItsDrugsFromThePicker)
{
    Open();
    // At least two suppliers are needed for the order to mean anything; NewClick then takes the
    // first of the list.
    ASSERT_GE(form->Suppliers().size(), 2);
    EXPECT_EQ(form->Suppliers()[0].BMBH, u"501"_s); // the drug store before the pharmacy
    form->NewClick();
    EXPECT_TRUE(form->NewMode());
    EXPECT_EQ(form->qrySLDZB->FieldByName(u"YKBMBH"_s).AsString(), u"501"_s);
    EXPECT_EQ(form->qrySLDZB->FieldByName(u"YKBMMC"_s).AsString(), u"药库"_s);
    EXPECT_EQ(form->qrySLDZB->FieldByName(u"CZYXM0"_s).AsString(), u"张药师"_s);
    // The tree is locked while a new requisition is being entered, so no other node can be chosen
    // in the middle of it.
    EXPECT_FALSE(form->cxtwQLD->isEnabled());

    form->AddLineClick();
    EXPECT_TRUE(form->rpYPXX->isVisible());
    // Setting the text is enough to filter the list; the picker starts with the search by pinyin,
    // where amx leaves only drug 1001.
    form->edtGJZ->setText(u"amx"_s);
    EXPECT_EQ(Picker(), QStringList {u"1001"_s});
    form->edtGJZ->setText(u"头孢"_s); // a name is no pinyin
    EXPECT_TRUE(Picker().isEmpty());
    form->rbYPMC->setChecked(true);
    form->edtGJZ->setText(u"头孢"_s);
    // The box already holds this text from the pinyin search, so setText signals no change and the
    // list has to be rebuilt by hand.
    form->RebuildDrugList();
    EXPECT_EQ(Picker(), QStringList {u"1002"_s});
    // A typed quote is a search text like any other.
    form->edtGJZ->setText(u"头'孢"_s);
    EXPECT_TRUE(Picker().isEmpty());

    form->rbPYSM->setChecked(true);
    form->edtGJZ->setText(u"amx"_s);
    form->PickClick();
    EXPECT_FALSE(form->rpYPXX->isVisible());
    // The picked line takes unit, pack size and both prices from the drug; only the quantity is
    // left at 0 for the user to fill in.
    ASSERT_EQ(form->qrySLDMC->RecordCount(), 1);
    EXPECT_EQ(LineText("YPMC00"), u"阿莫西林胶囊"_s);
    EXPECT_EQ(LineText("QLDW00"), u"盒"_s);
    EXPECT_EQ(LineText("ZHL000"), u"24"_s);
    EXPECT_EQ(LineText("GJDJ00"), u"10"_s);
    EXPECT_EQ(LineText("QLDJ00"), u"12"_s);
    EXPECT_EQ(LineText("QLSL00"), u"0"_s);
    EXPECT_EQ(form->cxlblFYFKCHint->text(), u"<药库> 当前 【阿莫西林胶囊】 库存为：100 盒"_s);

    // Picking it again focuses its quantity instead of adding a second line.
    form->AddLineClick();
    form->edtGJZ->setText(u"amx"_s);
    form->PickClick();
    EXPECT_EQ(form->qrySLDMC->RecordCount(), 1);
    EXPECT_EQ(form->TvTmpCGD->Col(), form->TvTmpCGD->ColumnIndexOfField(u"QLSL00"_s));

    // The amounts follow the quantity and the remainder (two blisters of twelve are one box).
    SetQuantity(u"3"_s);
    // The pack holds 24 and a blister 12, so a remainder of 1 is half a box. With 3 boxes that
    // makes 3.5: 3.5 × 10 = 35 at the purchase price and 3.5 × 12 = 42 at the retail price.
    form->qrySLDMC->Edit();
    form->qrySLDMC->FieldByName(u"JLQLSL"_s).SetAsString(u"1"_s);
    form->qrySLDMC->Post();
    EXPECT_EQ(LineText("GJJE00"), u"35"_s);
    EXPECT_EQ(LineText("LSJE00"), u"42"_s);
}

// Enter in the line grid goes from the drug to its quantity, from a quantity down to the next line's, from the
// remainder to the next line's drug, and on the last line to 增加; elsewhere to the next column one may edit.
TEST_F(DeptRequisitionWindow, EnterInTheLineGridMovesAsTheLinesAreEntered)
{
    Open();
    form->NewClick();
    form->AddLineClick();
    form->edtGJZ->setText(u"amx"_s);
    form->PickClick();
    form->AddLineClick();
    form->rbYPMC->setChecked(true);
    form->edtGJZ->setText(u"头孢"_s);
    form->RebuildDrugList();
    form->PickClick();
    // The table below needs exactly two lines: row 1 has a next line to go to and row 2 is the
    // last.
    ASSERT_EQ(form->qrySLDMC->RecordCount(), 2);
    TcxGridDBTableView* grid = form->TvTmpCGD;
    const auto at = [grid](const char* field) { return grid->ColumnIndexOfField(QString::fromLatin1(field)); };
    // The key is sent straight to the grid, whatever has the focus; the events are processed
    // afterwards so that work the key handler posted is done before the position is read.
    const auto enter = [grid] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        QCoreApplication::processEvents();
    };
    // Rows count from 1, as RecNo does. Each step sets its own starting cell, so none depends on
    // where the one before it ended.
    const struct
    {
        const char* name;
        int fromRow;
        const char* fromField;
        int toRow;
        const char* toField;
    } steps[] = {
        {"the drug to its quantity", 1, "YPMC00", 1, "QLSL00"},
        {"a quantity to the next line's", 1, "QLSL00", 2, "QLSL00"},
        {"the remainder to the next line's drug", 1, "JLQLSL", 2, "YPMC00"},
        {"the purchase price to the retail price", 1, "GJDJ00", 1, "QLDJ00"},
    };
    // Row and column are both checked, because a move to the right column on the wrong line would
    // put the quantity on another drug.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        form->qrySLDMC->SetRecNo(s.fromRow);
        grid->setFocus();
        grid->SetCol(at(s.fromField));
        enter();
        EXPECT_EQ(form->qrySLDMC->RecNo(), s.toRow);
        EXPECT_EQ(grid->Col(), at(s.toField));
    }
    // On the last line a quantity or a remainder goes on to 增加: the picker opens for the next drug.
    for (const char* field : {"QLSL00", "JLQLSL"}) {
        SCOPED_TRACE(field);
        // The first pass leaves the picker open; without hiding it the second would pass even if
        // Enter did nothing.
        form->rpYPXX->hide();
        form->qrySLDMC->SetRecNo(2);
        grid->setFocus();
        grid->SetCol(at(field));
        enter();
        EXPECT_TRUE(form->rpYPXX->isVisible());
        // Opening the picker adds no line by itself; that happens only on a pick.
        EXPECT_EQ(form->qrySLDMC->RecordCount(), 2);
    }
}

TEST_F(DeptRequisitionWindow, SaveChecksTheSupplierStockWhenTheSettingAsks)
{
    // The store holds 100 boxes of drug 1001, so 100 is the largest quantity that passes and 101
    // the smallest refused. Between the first and the last case only the part after the bar
    // differs: N checks, Y does not.
    const struct
    {
        const char* name;
        QString setting, quantity;
        bool saved;
    } cases[] = {{"above the store's 100 boxes", u"N|N"_s, u"101"_s, false}, {"all of it", u"N|N"_s, u"100"_s, true},
        {"no check by default", u"N|Y"_s, u"101"_s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Param(u"WZ_KSWZQLKCBZ"_s, c.setting);
        delete form;
        Open();
        // Requisitions saved by earlier cases stay in the database, so each case compares with the
        // numbers it found: the last one starts with one and ends with two.
        const QStringList before = NewNumbers();
        NewWith({{u"X0001"_s, c.quantity}});
        prompter.Reset();
        // A refusal is only acknowledged with Ok, while a successful save asks whether to send. No
        // leaves the requisition in state 3, which the check of the head relies on.
        Answer({c.saved ? PromptButton::No : PromptButton::Ok});
        form->SaveClick();
        if (!c.saved) {
            EXPECT_EQ(Shown(),
                QStringList {u"药品[阿莫西林胶囊]请领的数量:101,大于库存数量:100,不允许保存,请修改后再进行保存!"_s});
            EXPECT_EQ(NewNumbers(), before) << "nothing written";
            // After a refusal the window is still in new mode with its line, so the user can
            // correct the quantity and save again.
            EXPECT_TRUE(form->NewMode());
            continue;
        }
        ASSERT_EQ(NewNumbers().size(), before.size() + 1);
        EXPECT_EQ(Shown(), QStringList {u"数据保存成功！是否请求发药"_s});
        const QString no = NewNumbers().first();
        // The fields in order: state, kind, supplier, operator and requester. The last two are
        // both 1001, the operator set in SetUp.
        EXPECT_EQ(Head(no, u"QLZT00 || ' ' || CKLXBH || ' ' || YKBMBH || ' ' || CZYBH0 || ' ' || LYRBH0"_sql),
            u"3 05 501 1001 1001"_s);
        EXPECT_EQ(Lines(no), u"1001:"_s + c.quantity);
        EXPECT_FALSE(form->NewMode());
        EXPECT_EQ(SelectedNumber(), no);
    }
}

TEST_F(DeptRequisitionWindow, AZeroLineIsSavedWithANoticeAndYesSendsAtOnce)
{
    Open();
    NewWith({{u"X0001"_s, u"0"_s}});
    prompter.Reset();
    // With a zero quantity the notice takes the place of the question about sending, so there is a
    // single box with Ok and the requisition stays new.
    Answer({PromptButton::Ok});
    form->SaveClick();
    EXPECT_EQ(Shown(), QStringList {u"数据保存成功,存在请领数量为 0 的记录,请及时修正！"_s});
    ASSERT_EQ(NewNumbers().size(), 1);
    EXPECT_EQ(Head(NewNumbers().first(), u"QLZT00"_sql), u"3"_s);

    // Yes to the question sends the saved requisition without asking again.
    delete form;
    Open();
    NewWith({{u"X0002"_s, u"4"_s}});
    prompter.Reset();
    // Yes answers the question after the save and Ok the message of success. Comparing the whole
    // log proves that no second question comes between them.
    Answer({PromptButton::Yes, PromptButton::Ok});
    form->SaveClick();
    EXPECT_EQ(Shown(), (QStringList {u"数据保存成功！是否请求发药"_s, u"发送成功！"_s}));
    ASSERT_EQ(NewNumbers().size(), 2);
    // Two requisitions exist by now; the first in the list is the newer one, as the numbers are
    // sorted downwards.
    EXPECT_EQ(Head(NewNumbers().first(), u"QLZT00"_sql), u"0"_s);
}

TEST_F(DeptRequisitionWindow, StateCommandsChangeOnlyTheStateTheyExpect)
{
    Requisition(u"0000008620"_s, u"3"_s);
    Line(8620, u"0000008620"_s, 1001, 2);
    Requisition(u"0000008621"_s, u"0"_s);
    Requisition(u"0000008622"_s, u"0"_s);
    // The order of the cases matters: 0000008620 is sent by the first and taken back by the
    // fourth, which needs it in state 0. The last two change the database after the selection, so
    // the window still shows the old state and its command has to be refused.
    const struct
    {
        const char* name;
        QString number;
        std::function<void()> meanwhile; // another workstation before the command
        // Chooses between the two state buttons. What the button does follows from the selected
        // state: the same one sends 0000008620, voids 0000008601 and takes back 0000008603.
        bool sendButton;
        QString state, message;
    } cases[] = {
        {"send", u"0000008620"_s, {}, true, u"0"_s, u"发送成功！"_s},
        {"void", u"0000008601"_s, {}, true, u"5"_s, u"作废成功！"_s},
        {"take back a void one", u"0000008603"_s, {}, true, u"3"_s, u"取回成功！【单号：0000008603】"_s},
        {"take back a sent one", u"0000008620"_s, {}, false, u"3"_s, u"取回成功！【单号：0000008620】"_s},
        {"accepted meanwhile", u"0000008621"_s,
            [this] { testDb->Exec(u"update YK_YPQLD0 set SFYJD0 = 'Y' where YPQLDH = '0000008621'"_sql); }, false,
            u"0"_s, u"请领单0000008621药库已接单，不能取回！请“刷新”查看！"_s},
        {"issued meanwhile", u"0000008622"_s,
            [this] { testDb->Exec(u"update YK_YPQLD0 set QLZT00 = '1' where YPQLDH = '0000008622'"_sql); }, true,
            u"1"_s, u"请领单0000008622状态已发生变化！请“刷新”查看！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete form;
        Open();
        Select(c.number);
        // An empty function tests as false, so cases without a second workstation skip this. It
        // has to run after Select, or the window would already know the new state.
        if (c.meanwhile)
            c.meanwhile();
        prompter.Reset();
        Answer({PromptButton::Yes, PromptButton::Ok});
        if (c.sendButton)
            form->SendButtonClick();
        else
            form->DeleteDocumentClick();
        // The message is looked for anywhere in the log, since a confirmation may stand beside it.
        EXPECT_TRUE(Shown().contains(c.message)) << Shown().join(u" | "_s).toStdString();
        // For the two refused cases this shows that the other station's state was left alone:
        // still 0 for the accepted one and 1 for the issued one.
        EXPECT_EQ(Head(c.number, u"QLZT00"_sql), c.state);
    }
}

TEST_F(DeptRequisitionWindow, DeleteRemovesANewRequisitionAndCopyMakesANewOne)
{
    Requisition(u"0000008630"_s, u"3"_s);
    Line(8630, u"0000008630"_s, 1001, 2);
    Open();
    Select(u"0000008630"_s);
    Answer({PromptButton::Yes, PromptButton::Ok});
    form->DeleteDocumentClick();
    EXPECT_EQ(Shown().last(), u"删单成功！【单号：0000008630】"_s);
    // count(*) gives 0 for a missing head, where a plain column would give no row at all. The
    // lines are counted apart, as they could be left behind without their head.
    EXPECT_EQ(Head(u"0000008630"_s, u"count(*)"_sql), u"0"_s);
    EXPECT_EQ(testDb->Scalar(u"select count(*) from YK_YPQLMX where YPQLDH = '0000008630'"_sql), u"0"_s);

    prompter.Reset();
    Select(u"0000008601"_s);
    Answer({PromptButton::Yes, PromptButton::Ok});
    form->CopyClick();
    // The deleted 0000008630 no longer counts, so the copy is the only new number.
    ASSERT_EQ(NewNumbers().size(), 1);
    const QString copy = NewNumbers().first();
    EXPECT_EQ(Shown().last(), u"单据复制成功,新生成的单据为: "_s + copy + u" !"_s);
    // The source was sent, but its copy starts as new, with the same supplier and department and
    // the same lines.
    EXPECT_EQ(Head(copy, u"QLZT00 || ' ' || YKBMBH || ' ' || CKQXBH"_sql), u"3 501 401"_s);
    EXPECT_EQ(Lines(copy), u"1001:20 1002:5"_s);
    EXPECT_EQ(SelectedNumber(), copy);
}

TEST_F(DeptRequisitionWindow, ACopyTheDatabaseRefusesSaysItFailedAndKeepsNoCopy)
{
    struct Case
    {
        const char* name;
        Sql refusal; // makes the database refuse the copy
        QString shown; // the start of the message shown
    };
    // The two expected texts also differ in the exclamation mark: full-width when the procedure
    // fails, plain ASCII when the commit does. That tells which path produced the box.
    const Case cases[] = {
        // The procedure itself fails: its answer says so.
        {"in the procedure",
            u"create trigger dept_test_refuse_copy before insert on YK_YPQLD0 for each row"
            " execute function dept_test_refuse_copy()"_sql,
            u"对请领单复制操作失败！\r\n过程 SP_YF_YKQLD0_COPY 执行失败"_s},
        // The copy is refused only when it is committed.
        {"at the commit",
            u"create constraint trigger dept_test_refuse_copy after insert on YK_YPQLD0 deferrable initially"
            " deferred for each row execute function dept_test_refuse_copy()"_sql,
            u"对请领单复制操作失败!"_s},
    };
    // The function has to exist before a trigger can name it. It raises on every call; the kind of
    // trigger alone decides whether that happens during the insert or not before the commit.
    testDb->Exec(u"create function dept_test_refuse_copy() returns trigger language plpgsql as $$"
                 " begin raise exception '复制被拒绝'; end $$"_sql);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testDb->Exec(c.refusal);
        Select(u"0000008601"_s);
        prompter.Reset();
        Answer({PromptButton::Yes, PromptButton::Ok});
        // Clicks the button itself instead of calling the handler, so the connection between the
        // two is covered as well.
        form->cxBtCopy->click();
        // Dropped before the checks, so that an ASSERT leaving the test does not leave the trigger
        // behind, and so that the next case can create its own under the same name.
        testDb->Exec(u"drop trigger dept_test_refuse_copy on YK_YPQLD0"_sql);
        // The question and the failure, and no message of success after them.
        ASSERT_EQ(Shown().size(), 2) << Shown().join(u" | "_s).toStdString();
        EXPECT_TRUE(Shown().last().startsWith(c.shown)) << Shown().last().toStdString();
        // The database's own reason may stand in the text of the box or in its detail; either will
        // do.
        EXPECT_TRUE(prompter.Log().back().request.text.contains(u"复制被拒绝"_s)
            || prompter.Log().back().request.detail.contains(u"复制被拒绝"_s));
        EXPECT_TRUE(NewNumbers().isEmpty());
        // The failed copy leaves the selection on the source, so the user can try again from
        // there.
        EXPECT_EQ(SelectedNumber(), u"0000008601"_s);
    }
    // Possible only now: PostgreSQL refuses to drop a function that a trigger still uses.
    testDb->Exec(u"drop function dept_test_refuse_copy()"_sql);
}

// The copy routine refuses a requisition deleted by another station after it was listed: its reason is the
// box's text after the window's own words.
TEST_F(DeptRequisitionWindow, ACopyOfARequisitionGoneMeanwhileShowsTheRoutinesReason)
{
    Requisition(u"0000008620"_s, u"3"_s);
    Line(8620, u"0000008620"_s, 1001, 2);
    Open();
    Select(u"0000008620"_s);
    // Deleted behind the window's back: its tree still shows the node, so the copy is started for
    // a number the database no longer has.
    testDb->Exec(u"delete from YK_YPQLMX where YPQLDH = '0000008620'"_sql);
    testDb->Exec(u"delete from YK_YPQLD0 where YPQLDH = '0000008620'"_sql);
    Answer({PromptButton::Yes, PromptButton::Ok});
    form->cxBtCopy->click();
    // Two boxes: the question answered with Yes, then the error acknowledged with Ok.
    ASSERT_EQ(prompter.Log().size(), 2u) << Shown().join(u" | "_s).toStdString();
    EXPECT_EQ(prompter.Log().back().request.kind, PromptKind::Error);
    EXPECT_EQ(Shown().last(), u"对请领单复制操作失败！\r\n请领单0000008620不存在!"_s);
    EXPECT_TRUE(NewNumbers().isEmpty());
}

TEST_F(DeptRequisitionWindow, ZeroLinesStopTheSendingUnlessTheSettingDeletesThem)
{
    // The requisition has one line of 0 and one of 2. With setting 0 it stays new with both lines
    // and the message counts the one at fault; with 1 the zero line is deleted and the rest is
    // sent.
    const struct
    {
        QString setting;
        QString state, lines, message;
    } cases[] = {{u"0"_s, u"3"_s, u"1001:0 1002:2"_s, u"请领单存在尚未编辑请领数量的药品(1条)，请先确认！"_s},
        {u"1"_s, u"0"_s, u"1002:2"_s, u"发送成功！"_s}};
    int key = 8640;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const QString no = u"00000086"_s + QString::number(key - 8600);
        Requisition(no, u"3"_s);
        Line(key++, no, 1001, 0);
        Line(key++, no, 1002, 2);
        Param(u"YF_SFZDSCWLSLD"_s, c.setting);
        delete form;
        Open();
        Select(no);
        prompter.Reset();
        Answer({PromptButton::Yes, PromptButton::Ok});
        form->SendButtonClick();
        EXPECT_TRUE(Shown().contains(c.message)) << Shown().join(u" | "_s).toStdString();
        EXPECT_EQ(Head(no, u"QLZT00"_sql), c.state);
        EXPECT_EQ(Lines(no), c.lines);
    }
}

TEST_F(DeptRequisitionWindow, TheTemplateLookupFindsTheSuppliersTemplatesByCodePinyinAndWubi)
{
    testDb->Exec(u"update YF_QLDMB0 set WBSM00 = 'IPWS' where MBBH00 = 9601"_sql);
    // A template of another department to the same supplier is not offered.
    testDb->Exec(u"insert into YF_QLDMB0 (MBLB00, MBBH00, MBMC00, YFBMBH, YKBMBH, PYSM00) values"
                 " ('A05', 8699, '常用针剂', 402, 501, 'CYZJ')"_sql);
    Open();
    form->NewClick();
    // The space goes to the template box before its query options are read for the checks below.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s);
    QApplication::sendEvent(form->EditMBXZ, &space);
    const QStringList& fields = form->EditMBXZ->QueryOption.FieldList;
    QStringList columns;
    // The field list comes in groups of four: name, caption, a third entry not checked here, and
    // the 是 compared last. The bound i + 3 keeps an incomplete group at the end from being read.
    for (int i = 0; i + 3 < fields.size(); i += 4)
        columns << fields[i] + u' ' + fields[i + 1] + u' ' + fields[i + 3];
    EXPECT_EQ(columns,
        QStringList({u"MBMC00 模板名称 是"_s, u"MBBH00 模板编号 是"_s, u"WBSM00 五笔编码 是"_s, u"PYSM00 拼音首码 是"_s,
            u"MBLB00 模板类别 是"_s}));
    struct Case
    {
        TInputEditBDE::TSRMValue by;
        QString typed;
        QStringList found;
    };
    // Codes are typed in small letters and still have to find the capitals stored, as ipws finds
    // IPWS. The last case types the pinyin of the other department's template and must find
    // nothing.
    const Case cases[] = {
        {TInputEditBDE::svBM, u"8601"_s, {u"门诊常用请领"_s}},
        {TInputEditBDE::svPYM, u"cyxy"_s, {u"常用西药"_s}},
        {TInputEditBDE::svPYM, u"mzcy"_s, {u"门诊常用请领"_s}},
        {TInputEditBDE::svWBM, u"ipws"_s, {u"常用西药"_s}},
        {TInputEditBDE::svPYM, u"cyzj"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        form->EditMBXZ->SetInputFieldIndex(c.by);
        // The statement is run here with its own parameters, so the rows it finds are checked
        // without going through the popup.
        const TLookupStatement list = form->EditMBXZ->BuildPopupSql(c.typed, false, {});
        Query rows(list.sql);
        for (auto it = list.params.cbegin(); it != list.params.cend(); ++it)
            rows.ParamByName(it.key()).SetValue(it.value());
        rows.Open();
        QStringList found;
        for (; !rows.Eof(); rows.Next())
            found << rows.FieldByName(u"MBMC00"_s).AsString();
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(DeptRequisitionWindow, ATemplateAddsItsDrugsTimesTheCopies)
{
    Open();
    form->NewClick();
    form->TemplateKindClick();
    // A row of the lookup: name, number, wubi, pinyin and kind.
    auto choose = [this](const QString& name, const QString& number) {
        form->EditMBXZ->setText(name);
        form->EditMBXZ->ResultValues = {name, number, {}, {}, u"A05"_s};
        form->TemplateChosen();
    };
    prompter.Reset();
    // No template has been chosen yet, so this only brings up the message and adds nothing.
    form->UseTemplateClick();
    EXPECT_EQ(Shown(), QStringList {u"请先选择模板名称"_s});
    choose(u"门诊常用请领"_s, u"8601"_s);
    form->cxedtFS->setText(u"2"_s);
    form->UseTemplateClick();
    ASSERT_EQ(form->qrySLDMC->RecordCount(), 2);
    form->qrySLDMC->First();
    EXPECT_EQ(LineText("YPNM00") + u":"_s + LineText("QLSL00"), u"1001:3"_s);
    form->qrySLDMC->Next();
    EXPECT_EQ(LineText("YPNM00") + u":"_s + LineText("QLSL00"), u"1002:4"_s);

    // Used again, the same drugs are added once more.
    form->cxedtFS->setText(u"1"_s);
    form->UseTemplateClick();
    // Unlike a drug picked twice, which goes back to its line, a template used twice gives two
    // lines for each of its drugs: 2 and 2 make 4.
    EXPECT_EQ(form->qrySLDMC->RecordCount(), 4);

    prompter.Reset();
    form->cxedtFS->clear();
    form->UseTemplateClick();
    EXPECT_EQ(Shown(), QStringList {u"请领份数不能为空"_s});
}

TEST_F(DeptRequisitionWindow, ImportAddsTheOfferedDrugsNotYetOnTheRequisition)
{
    QTemporaryDir dir;
    SheetBook book;
    book.SetText(1, 1, u"药品编码"_s);
    book.SetText(1, 2, u"数量"_s);
    // One row for each rule: a code in small letters is found, an unknown code is skipped, an
    // empty quantity becomes 0, and a drug met again is ignored, so 1002 keeps 7 and not 8.
    const QStringList rows[] = {{u"x0002"_s, u"7"_s}, {u"Z9999"_s, u"1"_s}, {u"X0001"_s, {}}, {u"X0002"_s, u"8"_s}};
    int r = 2;
    for (const QStringList& row : rows) {
        book.SetText(r, 1, row[0]);
        // Row 1 holds the headings, so the data fill rows 2 to 5; the row number moves on only
        // after the second cell. Row 6 stays blank and ends the reading.
        book.SetText(r++, 2, row[1]);
    }
    book.SetText(7, 1, u"X0003"_s); // after the first empty code: not read
    const QString xlsx = dir.filePath(u"lines.xlsx"_s);
    ASSERT_TRUE(book.SaveXlsx(xlsx));
    const struct
    {
        const char* name;
        QString file, lines, message;
    } cases[] = {
        {"xlsx", xlsx, u"1002:7 1001:0"_s, u"数据导入成功！"_s},
        // X0001 6, x0002 empty, Z9999 3, X0001 9.
        {"xls", QString(yftest::SourceDir() + QStringLiteral("/tests/stockcontrol/data/requisition_import.xls")),
            u"1001:6 1002:0"_s, u"数据导入成功！"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete form;
        Open();
        form->NewClick();
        prompter.Reset();
        form->ImportFile(c.file);
        EXPECT_EQ(Shown(), QStringList {c.message});
        QStringList lines;
        // The lines are read in the order they stand on the requisition, which has to be the order
        // of the sheet.
        for (int i = 0; i < form->qrySLDMC->RecordCount(); ++i)
            lines << form->qrySLDMC->AsStringAt(i, form->qrySLDMC->FieldIndex(u"YPNM00"_s)) + u":"_s
                    + form->qrySLDMC->AsStringAt(i, form->qrySLDMC->FieldIndex(u"QLSL00"_s));
        EXPECT_EQ(lines.join(u' '), c.lines);
    }

    // A second import of the same rows adds nothing; another kind of file is refused.
    prompter.Reset();
    form->ImportFile(QString(yftest::SourceDir() + QStringLiteral("/tests/stockcontrol/data/requisition_import.xls")));
    EXPECT_EQ(Shown(), QStringList {u"无正确数据导入！"_s});
    prompter.Reset();
    form->ImportFile(dir.filePath(u"lines.csv"_s));
    EXPECT_EQ(Shown(), QStringList {u"请选择正确的excel文件"_s});
    // Neither the repeated import nor the refused file has changed the requisition: the two lines
    // of the last case are still there.
    EXPECT_EQ(form->qrySLDMC->RecordCount(), 2);
}

TEST_F(DeptRequisitionWindow, ThePlanListsANewRequisitionOrSaysThereIsEnough)
{
    Open();
    // The case without a shortage comes first, while no plan has been drawn. An empty category
    // stands for all drugs.
    const struct
    {
        const char* name;
        QString category;
        bool drawn;
    } cases[] = {{"materials: none short", u"9"_s, false}, {"every drug: 401 is short of all", {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.Reset();
        const QStringList before = NewNumbers();
        form->PickUpPlan(u"501"_s, c.category, {}, {});
        if (!c.drawn) {
            EXPECT_EQ(Shown(), QStringList {u"库存充足,无须申领."_s});
            EXPECT_EQ(NewNumbers(), before);
            continue;
        }
        ASSERT_EQ(NewNumbers().size(), before.size() + 1);
        // Success shows no box; the new requisition in the tree is the answer. None of the seeded
        // three is new, so the group holds just this one, without opening the window again.
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_EQ(Group(u"新开"_s), QStringList {NewNumbers().first()});
        EXPECT_EQ(Head(NewNumbers().first(), u"QLZT00 || ' ' || CKQXBH"_sql), u"3 401"_s);
    }
    prompter.Reset();
    // The supplier is expected as a number; its name is refused with the request to choose a
    // store.
    form->PickUpPlan(u"药库"_s, {}, {}, {});
    EXPECT_EQ(Shown(), QStringList {u"请选择药库！"_s});
}

TEST_F(DeptRequisitionWindow, ReadingUseFillsLastPeriodsDispensing)
{
    Open();
    NewWith({{u"X0001"_s, u"1"_s}});
    form->cxCbox_SYSYL->setChecked(true);
    form->cxdtBeginDate->setDate(QDate::currentDate().addDays(-30));
    form->cxdtEndDate->setDate(QDate::currentDate());
    // The expected use is worked out from the stock movements with the same department, drug and
    // days as the window is given. SL0000 is negated in the sum, and coalesce turns an empty
    // result into 0.
    const QString expected = testDb->Scalar(
        u"select coalesce(sum(-SL0000), 0) from YF_DJPCMX where KCDD00 = 'YF' and BMBH00 = 401 and YPNM00 = 1001"
        " and DJLX00 in ('MZFY', 'MZTY', 'ZYFY') and JZRQ00 between to_char(sysdate() - 30, 'YYYYMMDD')"
        " and to_char(sysdate(), 'YYYYMMDD')"_sql);
    // A 0 here would make the comparison below pass without proving anything, so the test stops.
    ASSERT_NE(expected, u"0"_s) << "the demo dispensed amoxicillin at 401";
    prompter.Reset();
    form->ConsumptionClick();
    EXPECT_EQ(Shown(), QStringList {u"取库房上月消耗量完成！"_s});
    EXPECT_EQ(LineText("SYHL00"), expected);
    EXPECT_FALSE(LineText("SYSYL0").isEmpty());

    // An empty period reads nothing used.
    form->cxdtBeginDate->setDate(QDate(2000, 1, 1));
    form->cxdtEndDate->setDate(QDate(2000, 1, 2));
    form->ConsumptionClick();
    // The second reading replaces the earlier figure with 0 instead of leaving it or clearing the
    // field.
    EXPECT_EQ(LineText("SYHL00"), u"0"_s);
}

TEST_F(DeptRequisitionWindow, TheLineLimitRefusesTheLineBeyondIt)
{
    // N and 0 mean no limit, Y means ten lines, and a number is the limit itself. The function is
    // called directly, so these cases need no window.
    const struct
    {
        QString setting;
        int limit; // 0: none
    } cases[] = {{u"N"_s, 0}, {u"0"_s, 0}, {u"Y"_s, 10}, {u"2"_s, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        Param(u"YF_SLDSRSFKZHS"_s, c.setting);
        EXPECT_EQ(RequisitionLineLimit(false), c.limit);
        EXPECT_EQ(RequisitionLineLimit(true), 0) << "materials never have one";
    }
    Param(u"YF_SLDSRSFKZHS"_s, u"2"_s);
    Open();
    // Two lines reach the limit of 2 without passing it, so both go in; only the request for a
    // third is refused, before the picker opens.
    NewWith({{u"X0001"_s, u"1"_s}, {u"X0002"_s, u"1"_s}});
    prompter.Reset();
    form->AddLineClick();
    EXPECT_EQ(Shown(), QStringList {u"一张申领单最多允许输入2条药品!"_s});
    EXPECT_FALSE(form->rpYPXX->isVisible());
}

TEST_F(DeptRequisitionWindow, ARequisitionHandedOverIsSelectedOnActivation)
{
    Requisition(u"0000008650"_s, u"3"_s);
    // Set before the window opens, as the stock alarm would leave it. Activation selects the
    // number and clears it, so that one hand-over is used only once.
    PendingRequisitionNo = u"0000008650"_s;
    Open();
    EXPECT_EQ(SelectedNumber(), u"0000008650"_s);
    EXPECT_TRUE(PendingRequisitionNo.isEmpty());

    Select(u"0000008601"_s);
    // Called directly to stand for the window coming to the front again. With nothing pending it
    // must not move the selection.
    form->FormActivate();
    EXPECT_EQ(SelectedNumber(), u"0000008601"_s) << "nothing handed over: the selection stays";
    PendingRequisitionNo = u"0000008603"_s;
    form->FormActivate();
    EXPECT_EQ(SelectedNumber(), u"0000008603"_s);
    // The window's own idea of the current requisition has to follow the tree, not just the
    // highlighted node.
    EXPECT_EQ(form->CurrentNumber(), u"0000008603"_s);
    EXPECT_TRUE(PendingRequisitionNo.isEmpty());
}

} // namespace
