// The drug structure tree frame of department 9402 over a drug group QT1 holding drug 96001 and a
// material class QTW holding material 96004, whose barcode and regulatory code are known.

#include "DbSuite.h"
#include "ModuleGlobalsSnapshot.h"
#include "TreeView.h"
#include "uDrugCategoryTrees.h"
#include "uFramePubYPJGTree.h"
#include "uModuleGlobals.h"
#include "ufrmCommonYDCX.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Checks how the drug tree frame finds an item and selects its node. A letter typed in the search
// box opens the modal lookup, whose accepted row is then selected in the tree; a code entered in
// the barcode box selects directly or reports an unknown code. The department kind and the drug
// flag decide which boxes and titles the frame shows, so each test sets the kind before it creates
// the frame. The second suite leaves the database rows alone and opens the tree of department 502,
// where a click on the root reads the level below.
class DrugTreeFrameSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurDeptNo = 9402;
        // Rows that refer to others are deleted before the rows they refer to. Drug 96001 has a
        // regulatory code but no barcode, and material 96004 a barcode but no regulatory code, so
        // a hit shows which code was searched.
        testDb->Exec(
            u"delete from YK_RKMXX0 where YPNM00 between 96001 and 96009;"
            "delete from BM_YD0000 where YPNM00 between 96001 and 96009;"
            "delete from BM_YPTYM0 where TYMBH0 in ('QTY1','QTY4');"
            "delete from BM_YPYL00 where YLBH00 in ('QT1','QTW');"
            "insert into BM_YPYL00(YLBH00,SJYLBH,LBBH00,YLMC00) values ('QT1','##','0','测试类'),"
            "('QTW','##','9','测试物资类');"
            "insert into BM_YPTYM0(TYMBH0,YPTYM0,YXFLM0) values ('QTY1','阿莫','QT1'),('QTY4','纱布','QTW');"
            "insert into BM_YD0000(YPNM00,YPBM00,YPMC00,PYSM00,LBBH00,YLBH00,TYMBH0,QYRQ00,TXM000,YKBMBH) values "
            "(96001,'Q1','测试阿莫','aqqz','0','QT1','QTY1','20200101',null,9402),"
            "(96004,'Q4','测试纱布','qqzsb','9','QTW','QTY4','20200101','6901234',9402);"
            "insert into YK_RKMXX0(YPNM00,CODE) values (96001,'JG0001')"_sql);
    }

    // Returns the item number of the selected node, or -2 when nothing is selected or the node
    // carries no item data, so a failed search cannot pass for an item.
    static double SelectedDrug(TFramePubYPJGTree* frame)
    {
        TTreeNode* node = frame->cxtvYpTreeView->Selected();
        const auto* d = node ? node->DataAs<TgtYPFLNodeInfo>() : nullptr;
        return d ? d->YPNM00 : -2;
    }

    static void Enter(QLineEdit* box)
    {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    }

    ModuleGlobalsSnapshot savedGlobals;
    // Parent of the frame under test, which is destroyed with it. As the later member it goes
    // before savedGlobals.
    QWidget panel;
};

TEST_F(DrugTreeFrameSuite, TypingALetterOpensTheLookupSeededAndSelectsTheDrug)
{
    CurDeptKind = u"2"_s;
    int clicks = 0;
    TFramePubYPJGTree* frame = CreateDrugTreeFrame(
        nullptr, &panel, 0, [&](TTreeView*) { ++clicks; }, u"##"_s, 0, 0, 0);
    ASSERT_EQ(frame->parentWidget(), &panel);
    EXPECT_TRUE(frame->cxedtTXM000->isHidden()) << "a pharmacy has no barcode box";
    QString seeded;
    // Started before the key is sent, because the lookup opens modally while that key is being
    // handled.
    QTimer::singleShot(20, [&] {
        auto* dialog = qobject_cast<TfrmCommonYDCX*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Read before the next line overwrites it: the lookup must open holding the letter that
        // was typed.
        seeded = dialog->cxedtSRM->text();
        dialog->cxedtSRM->setText(u"aqqz"_s);
        dialog->AcceptDrugRow();
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QApplication::sendEvent(frame->cxedtSearch, &press);
    EXPECT_EQ(seeded, u"a"_s);
    EXPECT_EQ(frame->cxedtSearch->text(), u""_s) << "the key was swallowed";
    EXPECT_EQ(SelectedDrug(frame), 96001.0);
    // Selecting the found drug has to run the click handler exactly once, as if the operator had
    // clicked the node.
    EXPECT_EQ(clicks, 1);

    // A key that is no letter, digit or space is typed as usual and opens nothing.
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, u"-"_s);
    QApplication::sendEvent(frame->cxedtSearch, &minus);
    EXPECT_EQ(frame->cxedtSearch->text(), u"-"_s);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DrugTreeFrameSuite, BarcodeBoxFindsTheMaterialOrReportsTheCode)
{
    CurDeptKind = u"c"_s;
    TFramePubYPJGTree* frame = CreateDrugTreeFrame(nullptr, &panel, 0, {}, {}, 0, 0, 0);
    EXPECT_EQ(frame->cxgrpbx->title(), u"物资结构树"_s);
    EXPECT_FALSE(frame->cxedtTXM000->isHidden());

    // The blanks around the code are dropped before the search.
    frame->cxedtTXM000->setText(u" 6901234 "_s);
    Enter(frame->cxedtTXM000);
    EXPECT_EQ(SelectedDrug(frame), 96004.0);
    // The box is emptied after a hit and after a miss, ready for the next scan.
    EXPECT_EQ(frame->cxedtTXM000->text(), u""_s);
    EXPECT_TRUE(prompter.Log().empty());

    // Only the outer blanks go: the quote and the inner blank are kept and come back in the
    // message as [0000' x].
    frame->cxedtTXM000->setText(u" 0000' x "_s);
    Enter(frame->cxedtTXM000);
    ASSERT_EQ(prompter.Log().size(), 1u);
    EXPECT_EQ(prompter.Log().back().request.text, u"条形码[0000' x]不存在或非法的,请确认后才操作！"_s);
    EXPECT_EQ(frame->cxedtTXM000->text(), u""_s);
}

TEST_F(DrugTreeFrameSuite, DrugStoreScansTheRegulatoryCodeOfItsStockIn)
{
    CurDeptKind = u"6"_s;
    TFramePubYPJGTree* frame = CreateDrugTreeFrame(nullptr, &panel, 0, {}, u"##"_s, 0, 0, 0);
    EXPECT_EQ(frame->cxLabel1->text(), u"监管码"_s);
    frame->cxedtTXM000->setText(u"JG0001"_s);
    Enter(frame->cxedtTXM000);
    EXPECT_EQ(SelectedDrug(frame), 96001.0);

    // This is the barcode of 96004, so the miss shows that a drug store's box searches regulatory
    // codes and not barcodes.
    frame->cxedtTXM000->setText(u"6901234"_s);
    Enter(frame->cxedtTXM000);
    ASSERT_FALSE(prompter.Log().empty());
    EXPECT_EQ(prompter.Log().back().request.text, u"监管码[6901234]不存在或非法的,请确认后才操作！"_s);
}

TEST_F(DrugTreeFrameSuite, DrugFlagInAMaterialsDepartmentHidesTheBarcodeBox)
{
    CurDeptKind = u"c"_s;
    // The last argument is the drug flag; with 1 the frame shows the drug title although the
    // department is one for materials.
    TFramePubYPJGTree* frame = CreateDrugTreeFrame(nullptr, &panel, 0, {}, {}, 0, 0, 1);
    EXPECT_TRUE(frame->cxedtTXM000->isHidden());
    EXPECT_EQ(frame->cxgrpbx->title(), u"药品结构树"_s);
    EXPECT_FALSE(frame->RootCodes.isEmpty());
}

} // namespace

// The demo's materials store 502 as its keeper 1031 opens the material tree: no class hangs under "##", so
// the root codes are "WZ" and the made-up root "物资" is all the build shows.
class MaterialsStoreTreeSuite : public DbSuite
{
protected:
    void SetUp() override
    {
        DbSuite::SetUp();
        CurDeptNo = 502;
        CurDeptKind = u"c"_s;
    }
    // Gives one line per node, indented by two blanks per level, so that a comparison covers both
    // the order and the nesting.
    static QStringList Outline(TTreeView* tree)
    {
        QStringList lines;
        for (TTreeNode* n : tree->Nodes())
            lines << QString(n->Level() * 2, u' ') + n->Text();
        return lines;
    }

    ModuleGlobalsSnapshot savedGlobals;
    QWidget panel;
};

TEST_F(MaterialsStoreTreeSuite, TheMadeUpRootOpensOnItsClick)
{
    TTreeView* clicked = nullptr;
    TFramePubYPJGTree* frame = CreateDrugTreeFrame(
        nullptr, &panel, 0, [&](TTreeView* t) { clicked = t; }, {}, 0, 0, 0);
    TTreeView* tree = frame->cxtvYpTreeView;
    ASSERT_EQ(Outline(tree), QStringList {u"物资"_s});

    auto* root = static_cast<TTreeNode*>(tree->topLevelItem(0));
    // The root is selected before OnClick is called directly, in the order a real click would
    // bring about.
    tree->SetSelected(root);
    tree->OnClick(root);
    // One click fills in two levels: the class and the item group below it.
    EXPECT_EQ(Outline(tree), (QStringList {u"物资"_s, u"  注射穿刺器械(WZ01)"_s, u"    一次性注射器(W0001)"_s}));
    EXPECT_EQ(clicked, tree);

    // A second click reads nothing again.
    tree->OnClick(root);
    // Children added a second time would make more than three lines.
    EXPECT_EQ(Outline(tree).size(), 3);
}
