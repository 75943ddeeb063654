// The drug category tree (made-up roots, lazy groups, locating a drug) and the ward and department tree.

#include "DbSuite.h"
#include "HostContextData.h"
#include "ModuleGlobalsSnapshot.h"
#include "StockFixture.h"
#include "uDLLDM.h"
#include "uDrugCategoryTrees.h"

#include <QPointer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Builds the drug category tree and the ward tree from a small set of seeded rows and compares
// texts, indentation, images and node data with them. The rows are inserted once and shared by the
// suite, while a test gets its own data module, host record and empty tree. Drug groups start out
// empty and are filled by ExpandDrugCategoryNode, by opening the node or by LocateDrugTreeNode.
// Several tests therefore count the statements on the category view to prove that a group is read
// once or not at all.
class CategoryTreesTest : public DbSuite
{
protected:
    static void SetUpTestSuite()
    {
        DbSuite::SetUpTestSuite();
        // T9 holds T901, which holds T90101. For department 9402, drugs 990001, 990004 and 990005
        // name it as their store, 990002 names none and 990003 names 9401. Drug 990004 has no
        // start date and 990005 has a stop date. The departments form the chain 9500, 9590, 9510,
        // 9520, with 9530 as a second child of 9500, and 9520 belongs to hospital 2.
        testDb->Exec(
            u"insert into BM_YPYL00 (YLBH00, SJYLBH, LBBH00, YLMC00) values ('T9','##','0','测试大类'),"
            " ('T901','T9','0','测试小类'), ('T90101','T901','0','测试细类'), ('T8','##','0','测试二类'),"
            " ('WZT1','WZ','9','测试耗材');"
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, PYSM00, LBBH00, YLBH00, YKBMBH, QYRQ00, TZRQ00) values"
            " (990001,'T9A1','甲药','JY','0','T901',9402,'20240101',null),"
            " (990002,'T9A2','乙药','YY','0','T901',null,'20240101',null),"
            " (990003,'T9A3','丙药','BY','0','T901',9401,'20240101',null),"
            " (990004,'T9B4','丁药','DY','0','T90101',9402,null,null),"
            " (990005,'T9B5','戊药','WY','0','T90101',9402,'20240101','20240301'),"
            " (990009,'WZT9','针头','ZT','9','WZT101',9499,'20240101',null);"
            "insert into BM_BMBM00 (BMBH00, BMMC00, BH0000, BMXZ00, YYID00) values"
            " (9500,'全院','00','0',1), (9590,'内科','02','0',1), (9510,'内科一病区','03','9',1),"
            " (9520,'监护室','04','9',2), (9530,'外科','05','0',1);"
            "insert into BM_BQKSDZ (BMBH00, PRBMBH, YJHTBZ) values (9500,0,null), (9590,9500,null), (9510,9590,null),"
            " (9520,9510,'1'), (9530,9500,null)"_sql);
        // Drug 990002 has no store, so this stock is what brings it into the tree of department
        // 9402.
        MoveStoreStock(*testDb, 9402, 990002, 5);
        MoveStoreStock(*testDb, 9499, 990009, 10);
    }
    void SetUp() override
    {
        DbSuite::SetUp();
        dm = std::make_unique<TDLLDM>(connection);
        HostContext = host.Context();
        // The default department of the tests; those that need another one overwrite these
        // globals, and the snapshot member holds the values from before.
        CurDeptNo = 9402;
        CurDeptKind = u"1"_s;
        holder = new QWidget;
        tree = new TTreeView(holder, u"tvYPFL"_s);
    }
    // The widgets go before the data module. After the test that closes the form while building,
    // the holder is null and deleting it does nothing.
    void TearDown() override
    {
        delete holder;
        // An observer captures locals of the test that set it, so it is removed before anything
        // else can run a statement on this connection.
        connection->SetStatementObserver(nullptr);
        dm.reset();
        DbSuite::TearDown();
    }
    // The context pointer is fetched again after the change, so the next build reads the new
    // value.
    void SysParam(const QString& name, const QString& value)
    {
        host.SetSysParam(name, value);
        HostContext = host.Context();
    }
    static QStringList Texts(const QList<TTreeNode*>& nodes)
    {
        QStringList texts;
        for (TTreeNode* n : nodes)
            texts << n->Text();
        return texts;
    }
    QStringList TopTexts() const
    {
        QList<TTreeNode*> tops;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops << static_cast<TTreeNode*>(tree->topLevelItem(i));
        return Texts(tops);
    }
    // Every node as "indent + text", in tree order.
    QStringList Outline() const
    {
        QStringList lines;
        for (TTreeNode* n : tree->Nodes())
            lines << QString(n->Level() * 2, u' ') + n->Text();
        return lines;
    }
    // Matches the full text without indentation and gives null when no node has it, which the
    // tests use to show that an item was left out.
    TTreeNode* NodeText(const QString& text) const
    {
        return tree->FindNode([&](TTreeNode* n) { return n->Text() == text; });
    }

    ModuleGlobalsSnapshot savedGlobals;
    HostContextData host;
    std::unique_ptr<TDLLDM> dm;
    QWidget* holder = nullptr;
    TTreeView* tree = nullptr;
};

TEST_F(CategoryTreesTest, MadeUpRootsDependOnTheDepartmentKindAndTheRootCodes)
{
    struct Case
    {
        QString kind;
        QString codes;
        QString param;
        QString firstTop;
        QStringList underRoot;
    };
    // The made-up root depends on kind and codes together. Codes A,B give kind 2 the drug root but
    // kind 1 none. Codes A,D give kind 2 none, while kind 3 gets it when the parameter carries A,D
    // after its semicolon. Kind c, and kind 6 with KF, get the materials root.
    const Case cases[] = {
        {u"2"_s, u"A,B"_s, u"0"_s, u"药品分类"_s, {u"抗微生物药(A)"_s, u"中成药(B)"_s}},
        {u"2"_s, u"A,D"_s, u"0"_s, u"抗微生物药(A)"_s, {}},
        {u"3"_s, u"A,D"_s, u"X;A,D"_s, u"药品分类"_s, {u"抗微生物药(A)"_s}},
        {u"1"_s, u"A,B"_s, u"0"_s, u"抗微生物药(A)"_s, {}},
        {u"c"_s, u"T9"_s, u"0"_s, u"物资"_s, {}},
        {u"6"_s, u"KF"_s, u"0"_s, u"物资"_s, {}},
    };
    for (const Case& c : cases) {
        CurDeptKind = c.kind;
        SysParam(u"YK_YPYJJDYPLBWH"_s, c.param);
        BuildDrugCategoryTree(tree, 0, c.codes);
        // Stops here when nothing was built, since the next line takes the first top node without
        // a check.
        ASSERT_GT(tree->topLevelItemCount(), 0) << c.codes.toStdString();
        auto* top = static_cast<TTreeNode*>(tree->topLevelItem(0));
        EXPECT_EQ(top->Text(), c.firstTop) << c.kind.toStdString() << " " << c.codes.toStdString();
        // The drug root comes out of the build already filled and open, unlike real groups, which
        // wait for their first expansion.
        if (c.firstTop == u"药品分类"_s) {
            QList<TTreeNode*> children;
            for (int i = 0; i < top->Count(); ++i)
                children << top->Item(i);
            EXPECT_EQ(Texts(children), c.underRoot);
            EXPECT_TRUE(top->isExpanded());
            EXPECT_EQ(top->ImageIndex, 1);
        }
    }
}

TEST_F(CategoryTreesTest, AGroupIsReadOnceOnItsFirstExpansionWithImagesPerKind)
{
    BuildDrugCategoryTree(tree, 0, u"T9,T8"_s);
    // The order of the codes passed in does not carry over: T9,T8 still puts T8 first.
    EXPECT_EQ(TopTexts(), (QStringList {u"测试二类(T8)"_s, u"测试大类(T9)"_s}));
    TTreeNode* group = NodeText(u"测试大类(T9)"_s);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Count(), 0);
    EXPECT_EQ(group->ImageIndex, 1);

    int reads = 0;
    // Adds 1 for each statement that names the category view; other statements add 0.
    connection->SetStatementObserver([&](const QString& sql) { reads += sql.contains(u"VW_BM_YPZDFL"_s); });
    ExpandDrugCategoryNode(tree, group, false);
    // The second call must find the group already loaded. A second read would raise the count and
    // could list the items twice.
    ExpandDrugCategoryNode(tree, group, false);
    EXPECT_EQ(reads, 1);

    // Items only where the department holds stock (乙) or is their store (甲, 丁, 戊); 丙 belongs elsewhere.
    EXPECT_EQ(Outline(),
        (QStringList {u"测试二类(T8)"_s, u"测试大类(T9)"_s, u"  测试小类"_s, u"    测试细类"_s, u"      丁药(T9B4)"_s,
            u"      戊药(T9B5)"_s, u"    甲药(T9A1)"_s, u"    乙药(T9A2)"_s}));
    EXPECT_TRUE(group->isExpanded());
    struct Image
    {
        QString text;
        int index;
    };
    // Groups below the top have image 2. The drugs differ by their seeded dates: 甲 has a start
    // date and no stop date and gets 3, 丁 has no start date and gets 4, 戊 has a stop date and gets
    // 5.
    for (const Image& i : {Image {u"测试小类"_s, 2}, Image {u"甲药(T9A1)"_s, 3}, Image {u"丁药(T9B4)"_s, 4},
             Image {u"戊药(T9B5)"_s, 5}}) {
        ASSERT_TRUE(NodeText(i.text)) << i.text.toStdString();
        EXPECT_EQ(NodeText(i.text)->ImageIndex, i.index) << i.text.toStdString();
    }
    const TgtYPFLNodeInfo* drug = NodeText(u"甲药(T9A1)"_s)->DataAs<TgtYPFLNodeInfo>();
    EXPECT_EQ(drug->YPNM00, 990001);
    EXPECT_EQ(drug->FLAG00, 2);
    // The node keeps the code of the group it hangs under, T901, not that of the top group T9.
    EXPECT_EQ(drug->FLBBH0, u"T901"_s);
}

TEST_F(CategoryTreesTest, AGroupOpenedByItsArrowOrAKeyReadsItsSubtreeAsAClickDoes)
{
    // The user opens a group without clicking its row (its arrow, the Right key): its subtree is read then,
    // once, through the tree's click when it has one (the frame reads with its own stopped-drug choice and
    // shows the group), else with every item. The build's own opening of a made-up root clicks nothing.
    for (const bool withClick : {false, true}) {
        SCOPED_TRACE(withClick ? "tree with a click" : "tree without a click");
        QList<TTreeNode*> clicked;
        tree->OnClick = nullptr;
        if (withClick)
            tree->OnClick = [&](TTreeNode* node) {
                clicked << node;
                // Reads the selected node rather than the one passed in, so it works only if
                // opening by the arrow selects the group before it clicks.
                ExpandDrugCategoryNode(tree, tree->Selected(), true);
            };
        // Kind 2 gives a made-up root that the build opens itself. The handler is already set, so
        // the empty list below shows that this opening is not taken for the user's.
        CurDeptKind = u"2"_s;
        BuildDrugCategoryTree(tree, 0, u"##"_s);
        EXPECT_TRUE(clicked.isEmpty());
        CurDeptKind = u"1"_s;
        BuildDrugCategoryTree(tree, 0, u"T9,T8"_s);
        TTreeNode* group = NodeText(u"测试大类(T9)"_s);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->Count(), 0);

        int reads = 0;
        connection->SetStatementObserver([&](const QString& sql) { reads += sql.contains(u"VW_BM_YPZDFL"_s); });
        // Open, close and open again: the first opening reads the group and the last one must
        // reuse what is there.
        group->setExpanded(true);
        group->setExpanded(false);
        group->setExpanded(true);
        connection->SetStatementObserver(nullptr);
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(group->isExpanded());
        EXPECT_EQ(Outline().mid(1, 3), (QStringList {u"测试大类(T9)"_s, u"  测试小类"_s, u"    测试细类"_s}));
        // Hidden stopped items (戊) only where the click read the group.
        EXPECT_EQ(Outline().contains(u"      戊药(T9B5)"_s), !withClick);
        if (withClick) {
            EXPECT_EQ(clicked, QList<TTreeNode*> {group});
            EXPECT_EQ(tree->Selected(), group);
        }
    }
}

// A group that came in with the subtree of the node above it (the materials root of a materials department,
// opened first) holds its items already: its click, its arrow or a search that lands in it reads nothing and
// shows each item once.
TEST_F(CategoryTreesTest, AGroupReadWithTheSubtreeAboveItIsNotReadAgain)
{
    CurDeptKind = u"c"_s;
    CurDeptNo = 502;
    const QStringList outline {
        u"物资"_s, u"  注射穿刺器械(WZ01)"_s, u"    一次性注射器(W0001)"_s, u"  测试耗材(WZT1)"_s};
    // Three ways to reach a group that is already filled: a direct expansion, closing and
    // reopening its node, and a search for a drug in it.
    const std::function<void(TTreeNode*)> roads[] = {
        [&](TTreeNode* group) { ExpandDrugCategoryNode(tree, group, false); },
        [&](TTreeNode* group) {
            // Closed first, because expanding a node that is already open changes nothing and
            // would not test the reopening.
            group->setExpanded(false);
            group->setExpanded(true);
        },
        [&](TTreeNode*) { LocateDrugTreeNode(tree, u"WZ01"_s, u"1901"_s); },
    };
    int road = 0;
    for (const auto& open : roads) {
        SCOPED_TRACE(road++);
        // Built anew for each way, so that none profits from what the one before it loaded.
        BuildDrugCategoryTree(tree, 0, DrugTreeRootCodes(u"##"_s, 0));
        ASSERT_EQ(Outline(), QStringList {u"物资"_s});
        TTreeNode* root = NodeText(u"物资"_s);
        ExpandDrugCategoryNode(tree, root, false);
        ASSERT_EQ(Outline(), outline);

        int reads = 0;
        // Set after the root has been read, so the count covers the second opening alone and has
        // to stay 0.
        connection->SetStatementObserver([&](const QString& sql) { reads += sql.contains(u"VW_BM_YPZDFL"_s); });
        open(NodeText(u"注射穿刺器械(WZ01)"_s));
        connection->SetStatementObserver(nullptr);
        EXPECT_EQ(Outline(), outline);
        EXPECT_EQ(reads, 0);
    }
}

TEST_F(CategoryTreesTest, MaterialGroupsListEverythingWithSiblingsByPinyinWhenAsked)
{
    struct Case
    {
        QString param;
        QStringList outline;
    };
    // Passing 6 lists 丙 too, although it belongs to another store. With parameter 0 the subgroup
    // comes first and the drugs follow by code. With 1 the drugs go by their pinyin codes BY, JY,
    // YY, and the subgroup, seeded without such a code, comes last.
    const Case cases[] = {
        {u"0"_s,
            {u"测试大类(T9)"_s, u"  测试小类"_s, u"    测试细类"_s, u"      丁药(T9B4)"_s, u"      戊药(T9B5)"_s,
                u"    甲药(T9A1)"_s, u"    乙药(T9A2)"_s, u"    丙药(T9A3)"_s}},
        {u"1"_s,
            {u"测试大类(T9)"_s, u"  测试小类"_s, u"    丙药(T9A3)"_s, u"    甲药(T9A1)"_s, u"    乙药(T9A2)"_s,
                u"    测试细类"_s, u"      丁药(T9B4)"_s, u"      戊药(T9B5)"_s}},
    };
    for (const Case& c : cases) {
        SysParam(u"WZ_ZDWH_WZFLPYBX"_s, c.param);
        BuildDrugCategoryTree(tree, 6, u"T9"_s);
        ExpandDrugCategoryNode(tree, NodeText(u"测试大类(T9)"_s), false);
        EXPECT_EQ(Outline(), c.outline) << c.param.toStdString();
    }
}

TEST_F(CategoryTreesTest, HidingStoppedItemsLeavesThemOut)
{
    BuildDrugCategoryTree(tree, 0, u"T9"_s);
    // True leaves out items with a stop date. 丁 has neither a start nor a stop date and so stays
    // in the tree.
    ExpandDrugCategoryNode(tree, NodeText(u"测试大类(T9)"_s), true);
    EXPECT_TRUE(NodeText(u"丁药(T9B4)"_s));
    EXPECT_FALSE(NodeText(u"戊药(T9B5)"_s));
}

TEST_F(CategoryTreesTest, LocatingADrugLoadsItsGroupAndClicksTheDrug)
{
    BuildDrugCategoryTree(tree, 0, u"T9,T8"_s);
    TTreeNode* clicked = nullptr;
    tree->OnClick = [&](TTreeNode* n) { clicked = n; };

    // The lower-case code finds the group T9. With -1 as the drug the search ends there: the group
    // is loaded and selected, but no click is sent.
    LocateDrugTreeNode(tree, u"t9"_s, u"-1"_s);
    EXPECT_EQ(tree->Selected(), NodeText(u"测试大类(T9)"_s));
    EXPECT_TRUE(tree->Selected()->DataAs<TgtYPFLNodeInfo>()->Loaded);
    EXPECT_FALSE(clicked);

    // The spaces around the number are ignored. Finding the drug selects its node and also runs
    // the click handler.
    LocateDrugTreeNode(tree, u"T9"_s, u" 990002 "_s);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->Text(), u"乙药(T9A2)"_s);
    EXPECT_EQ(tree->Selected(), clicked);

    clicked = nullptr;
    // The group is looked for first: with an unknown code there is no click, even though the drug
    // itself is already in the tree.
    LocateDrugTreeNode(tree, u"NOSUCH"_s, u"990002"_s);
    EXPECT_FALSE(clicked);
}

TEST_F(CategoryTreesTest, ATreeClosedOrRebuiltWhileBuildingIsLeftAlone)
{
    // Adds 250 top groups, so that the build lasts long enough to yield to the event loop, where
    // the queued calls below can run.
    testDb->Exec(u"insert into BM_YPYL00 (YLBH00, SJYLBH, LBBH00, YLMC00)"
                 " select 'TZ'||lpad(n::text,3,'0'), '##', '0', '大类'||n from generate_series(1,250) n"_sql);
    QObject context;
    // Rebuilt from a handler run while the first build yields: the second build's tree stands.
    QMetaObject::invokeMethod(
        &context, [&] { BuildDrugCategoryTree(tree, 0, u"T9,T8"_s); }, Qt::QueuedConnection);
    BuildDrugCategoryTree(tree, 0, u"##"_s);
    // The outer build has been overtaken and must add nothing after it resumes: none of its 250
    // groups may appear beside the two of the inner build.
    EXPECT_EQ(TopTexts(), (QStringList {u"测试二类(T8)"_s, u"测试大类(T9)"_s}));

    // The form closed while its tree is being built.
    const QPointer<TTreeView> alive(tree);
    QMetaObject::invokeMethod(
        &context,
        [&] {
            delete holder;
            // Cleared so that TearDown does not delete the holder a second time.
            holder = nullptr;
        },
        Qt::QueuedConnection);
    BuildDrugCategoryTree(tree, 0, u"##"_s);
    // The guarded pointer turns null when the tree is destroyed, so this proves that the form
    // really closed during the build. The build had to return without touching the tree again.
    EXPECT_FALSE(alive);
    // The rows are shared by the suite, so the extra groups are removed before other tests build
    // from '##'.
    testDb->Exec(u"delete from BM_YPYL00 where YLBH00 like 'TZ%'"_sql);
}

TEST_F(CategoryTreesTest, MaterialsDepartmentsGetTheirClassesAsRootCodes)
{
    struct Case
    {
        QString kind;
        QString param;
        int dept;
        int store;
        QString codes;
    };
    // Kind 2 gets back the codes it passed. For kind c, 9499 is the store of drug 990009 and holds
    // 10 of it; the drug is filed under WZT101, which yields the class WZT1. Department 9498 has
    // nothing and falls back to WZ, unless 9499 is passed as its store.
    const Case cases[] = {
        {u"2"_s, u"0"_s, 9499, 0, u"A,B"_s}, {u"c"_s, u"0"_s, 9499, 0, u"WZT1"_s}, {u"c"_s, u"0"_s, 9498, 0, u"WZ"_s},
        {u"c"_s, u"0"_s, 9498, 9499, u"WZT1"_s},
        {u"c"_s, u"1"_s, 9499, 0, u"WZ"_s}, // no material class hangs under '##'
    };
    for (const Case& c : cases) {
        CurDeptKind = c.kind;
        CurDeptNo = c.dept;
        SysParam(u"WZ_ZDWH_LBMLXS"_s, c.param);
        EXPECT_EQ(DrugTreeRootCodes(u"A,B"_s, c.store), c.codes) << c.kind.toStdString() << " " << c.dept;
    }
}

TEST_F(CategoryTreesTest, AWardLandsUnderItsParentWhateverTheOrderOfTheRows)
{
    // Ordered by parent number the ward 9520 (under 9510) comes before 9510 (under 9590).
    BuildWardDeptTree(tree, 9500, u"0"_s, QString(), QString(), QString());
    // A ward read before its parent must still end up below it, here at level 3. 内科 with code 02
    // stands before 外科 with 05, although its number 9590 is the larger one.
    EXPECT_EQ(Outline(), (QStringList {u"全院"_s, u"  内科"_s, u"    内科一病区"_s, u"      监护室"_s, u"  外科"_s}));
    EXPECT_EQ(tree->Selected(), tree->topLevelItem(0));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    struct Image
    {
        QString text;
        int index;
    };
    // The image follows the seeded BMXZ00: the two wards with 9 get image 1, the department with 0
    // gets 2.
    for (const Image& i : {Image {u"内科一病区"_s, 1}, Image {u"监护室"_s, 1}, Image {u"内科"_s, 2}})
        EXPECT_EQ(NodeText(i.text)->ImageIndex, i.index) << i.text.toStdString();
    const TgtBQKSDZNodeInfo* ward = NodeText(u"内科一病区"_s)->DataAs<TgtBQKSDZNodeInfo>();
    EXPECT_EQ(ward->BMBH00, 9510);
    EXPECT_EQ(ward->PRBMBH, 9590);
    EXPECT_EQ(ward->BMXZ00, u"9"_s);
}

TEST_F(CategoryTreesTest, WardTreeRootsAndFiltersFollowTheParameter)
{
    struct Case
    {
        QString param;
        QString hospitals;
        QString yjhtbz;
        QString list;
        QString hospital;
        QStringList outline;
    };
    // In the first row the listed departments become the roots, and 9510 brings its child 9520
    // along although only 9510 is listed. In the next two rows 9520 drops out, as it belongs to
    // hospital 2 and the current hospital is 1. In the last row hospital 2 is asked for, and 9520
    // becomes a root because its parent is not in the result.
    const Case cases[] = {
        {u"0"_s, u"0"_s, {}, u"9510, 9530"_s, u"1"_s, {u"外科"_s, u"内科一病区"_s, u"  监护室"_s}},
        {u"1"_s, u"0"_s, u"2"_s, {}, u"1"_s, {u"全院"_s, u"  内科"_s, u"    内科一病区"_s, u"  外科"_s}},
        {u"1"_s, u"0"_s, {}, {}, u"1"_s, {u"全院"_s, u"  内科"_s, u"    内科一病区"_s, u"  外科"_s}},
        {u"1"_s, u"2"_s, {}, {}, u"1"_s, {u"监护室"_s}},
    };
    for (const Case& c : cases) {
        SysParam(u"XT_SFQYBRAFYFKCZMS"_s, c.param);
        // Set before the build, along with the parameter, because the tree is filtered while it is
        // being built.
        CurDeptHospitalId = c.hospital;
        BuildWardDeptTree(tree, 9500, c.hospitals, QString(), c.yjhtbz, c.list);
        EXPECT_EQ(Outline(), c.outline) << c.param.toStdString() << " " << c.hospitals.toStdString();
    }
}

} // namespace
