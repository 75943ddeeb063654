/*
 * Fills tree widgets from the database with two hierarchies, drug categories and departments, read
 * by recursive SQL. BuildDrugCategoryTree clears a tree and places its first rows; a group's
 * subtree is read later by ExpandDrugCategoryNode, called when the group is opened or by
 * LocateDrugTreeNode. Both hand their rows to RowPlacer, which finds the parent of a row among the
 * nodes already there. The Loaded flag in the node data keeps a group from being read twice, and
 * properties on the widget tell a build whether it still owns the tree. BuildWardDeptTree stands
 * apart: it makes its nodes first and links them afterwards.
 */
#include "uDrugCategoryTrees.h"

#include "HandlerGuard.h"
#include "uDLLDM.h"
#include "uHostParams.h"
#include "uModuleGlobals.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

// Kept as a property on the widget, so the number lives as long as the tree; a tree never built
// reads as 0 and its first build gets 1.
const char* const BuildGenerationProperty = "yfTreeBuildGeneration";

// Each rebuild of a tree takes a new number, so a build that yielded to the event loop sees whether
// another one has taken the tree over meanwhile.
int StartBuild(TTreeView* tree)
{
    const int generation = tree->property(BuildGenerationProperty).toInt() + 1;
    tree->setProperty(BuildGenerationProperty, generation);
    return generation;
}

// False once the widget is destroyed or a later StartBuild has raised the number: build 1 yields,
// build 2 starts, and build 1 then reads 2 and has to leave the tree alone.
bool StillOurs(const QPointer<TTreeView>& tree, int generation)
{
    return tree && tree->property(BuildGenerationProperty).toInt() == generation;
}

// A count, because a build started while another processes events nests inside it: the outer one
// holds it at 1, the inner one raises it to 2 and puts it back to 1.
const char* const BuildingProperty = "yfTreeBuilding";
const char* const GroupsOnExpansionProperty = "yfTreeReadsGroupsOnExpansion";

TgtYPFLNodeInfo* CategoryData(TTreeNode* node)
{
    return node ? node->DataAs<TgtYPFLNodeInfo>() : nullptr;
}

// A group shows its arrow before its subtree is read: opened by the arrow or a key, it is read as a click on its
// row reads it (the click's owner reads with its own choice of stopped drugs and shows the group). What the
// build opens itself reads nothing.
void ReadGroupsOnExpansion(TTreeView* tree)
{
    // The connection is made once per widget; a second one would answer each expansion twice after
    // a rebuild.
    if (tree->property(GroupsOnExpansionProperty).toBool())
        return;
    tree->setProperty(GroupsOnExpansionProperty, true);
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [tree](QTreeWidgetItem* item) {
        auto* node = static_cast<TTreeNode*>(item);
        const TgtYPFLNodeInfo* d = CategoryData(node);
        if (tree->property(BuildingProperty).toInt() > 0 || !d || d->Loaded || d->FLAG00 != 0)
            return;
        RunGuarded([&] {
            if (tree->OnClick) {
                // Selected before the call, so a click handler that looks at the tree's selection
                // finds the node it was given.
                tree->SetSelected(node);
                tree->OnClick(node);
            } else {
                ExpandDrugCategoryNode(tree, node, false);
            }
        });
    });
}

// The hierarchy of the category rows as one recursive statement: Start picks the first level, the
// rows come depth first with siblings ordered by SiblingKeys (their ORD column), as the hierarchical
// query did.
Sql CategoryHierarchy(const Sql& source, const Sql& start, const Sql& siblingKeys)
{
    // The join walks downwards: a row whose FLBBH0 is the YPFLBH of a row in T enters one level
    // deeper. The cycle clause marks a row whose code already occurs on its own path and goes no
    // further from it; the marked row itself stays in T, so callers filter on IS_CYCLE.
    return u"with recursive T as ("
           " select a.*, 1 as LVL from "_sql
        + source + u" a where "_sql + start
        + u" union all"
          " select a.*, T.LVL + 1 from "_sql
        + source
        + u" a join T on a.FLBBH0 = T.YPFLBH)"
          " search depth first by "_sql
        + siblingKeys
        + u" set ORD"
          " cycle YPFLBH set IS_CYCLE using CYCLE_PATH "_sql;
}

const Sql CategoryColumns = u"a.LBBH00, a.LVL as LEVEL, a.FLBBH0, a.YPFLBH, a.YPFLMC, a.YPNM00, a.PYSM00, "
                            "a.ZT0000, a.FLAG00, a.WZSX00"_sql;

// The codes of a comma list as the statement's list: each piece as it stands.
const Sql CodeList = u"any(string_to_array(cast(:CODES as varchar2), ','))"_sql;

// Turns rows into nodes, one call of Place per row, and expects a parent's row before those of its
// children. current is the node placed last and previousParent the FLBBH0 of its row; together
// they decide between a sibling and a new search for the parent.
struct RowPlacer
{
    TTreeView* tree;
    TTreeNode* current;
    QString previousParent;
    bool first = true;
    TTreeNode* fallback = nullptr; // the expanded group, when a parent is found nowhere
    // Seeded with the nodes the tree holds at construction and extended by Place, so a parent is
    // found without walking the tree for each row. One code can have several nodes, hence the
    // list.
    QHash<QString, QList<TTreeNode*>> byCode;

    RowPlacer(TTreeView* t, TTreeNode* start)
        : tree(t)
        , current(start)
    {
        for (TTreeNode* node : tree->Nodes())
            if (const TgtYPFLNodeInfo* d = CategoryData(node))
                byCode[d->YPFLBH].append(node);
    }

    TTreeNode* LastNodeWithCode(const QString& code) const
    {
        const auto found = byCode.constFind(code);
        if (found == byCode.constEnd() || found->isEmpty())
            return nullptr;
        if (found->size() == 1)
            return found->first();
        // The list is in order of insertion, which need not be the tree's order, so with several
        // candidates the tree's own node list is walked from its end.
        const QList<TTreeNode*> nodes = tree->Nodes();
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
            if (found->contains(*it))
                return *it;
        return nullptr;
    }

    TTreeNode* Place(const TgtYPFLNodeInfo& data, const QString& text)
    {
        TTreeNode* node;
        // Example: after A01 under A, a row A02 with parent A becomes a sibling. A row A0201 with
        // parent A02 differs from the previous parent, and the search up from current finds A02 at
        // once. A parent that is neither above current nor elsewhere in the tree leaves the
        // fallback, and without one the node becomes top level.
        if (first || data.FLBBH0 != previousParent) {
            TTreeNode* parent = FindCategoryAncestor(current, data.FLBBH0);
            if (!parent && tree->topLevelItemCount() > 0)
                parent = LastNodeWithCode(data.FLBBH0);
            if (!parent)
                parent = fallback;
            node = tree->AddChild(parent, text, data);
        } else {
            node = tree->AddSibling(current, text, data);
        }
        first = false;
        previousParent = data.FLBBH0;
        byCode[data.YPFLBH].append(node);
        current = node;
        if (data.FLAG00 == 0)
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return node;
    }
};

// Column positions belong to one result and are looked up once, not for each cell; build a new
// object after each Open.
struct CategoryFields
{
    int lbbh, flbbh, ypflbh, ypflmc, ypnm, pysm, zt, flag, wzsx;
    explicit CategoryFields(Query& q)
        : lbbh(q.FieldIndex(u"LBBH00"_s))
        , flbbh(q.FieldIndex(u"FLBBH0"_s))
        , ypflbh(q.FieldIndex(u"YPFLBH"_s))
        , ypflmc(q.FieldIndex(u"YPFLMC"_s))
        , ypnm(q.FieldIndex(u"YPNM00"_s))
        , pysm(q.FieldIndex(u"PYSM00"_s))
        , zt(q.FieldIndex(u"ZT0000"_s))
        , flag(q.FieldIndex(u"FLAG00"_s))
        , wzsx(q.FieldIndex(u"WZSX00"_s))
    { }
    TgtYPFLNodeInfo Read(Query& q, int r) const
    {
        TgtYPFLNodeInfo d;
        d.LBBH00 = q.AsStringAt(r, lbbh).trimmed();
        d.FLBBH0 = q.AsStringAt(r, flbbh).trimmed();
        d.YPFLBH = q.AsStringAt(r, ypflbh);
        d.YPFLMC = q.AsStringAt(r, ypflmc);
        d.YPNM00 = q.ValueAt(r, ypnm).toDouble();
        d.FLAG00 = q.ValueAt(r, flag).toInt();
        d.PYSM00 = q.AsStringAt(r, pysm);
        d.WZSX00 = q.AsStringAt(r, wzsx);
        // A negative index means the result has no such column; 1 is a state for which
        // GetDrugCategoryImageIndex goes by FLAG00.
        d.ZT0000 = zt >= 0 ? q.ValueAt(r, zt).toInt() : 1;
        return d;
    }
};

QString CategoryNodeText(const TgtYPFLNodeInfo& d)
{
    return d.FLAG00 == 1 ? d.YPFLMC : d.YPFLMC + u'(' + d.YPFLBH + u')';
}

// The codes are compared as one string, so their order counts, which is why the list spells out
// the permutations. The system parameter is searched for them as a substring: a value "A,B,D"
// accepts "B,D".
bool MakesDrugRoot(const QString& rootCodes)
{
    static const QStringList lists {u"##"_s, u"A,B"_s, u"B,A"_s, u"A,C01"_s, u"C01,A"_s, u"B,C01"_s, u"C01,B"_s,
        u"A,B,C01"_s, u"A,C01,B"_s, u"B,A,C01"_s, u"B,C01,A"_s, u"C01,A,B"_s, u"C01,B,A"_s, u"C01"_s, u"WZ"_s};
    return GetSysParam(u"YK_YPYJJDYPLBWH"_s, u"0"_s).contains(rootCodes)
        || lists.contains(rootCodes, Qt::CaseInsensitive);
}

// The root carries the same kind of data as a database row, so a row whose FLBBH0 equals the code
// finds it as its parent.
TTreeNode* AddMadeUpRoot(TTreeView* tree, const QString& text, const QString& code)
{
    TgtYPFLNodeInfo d;
    d.LBBH00 = u"-1"_s;
    d.YPFLBH = code;
    d.YPFLMC = text;
    d.PYSM00 = u"ypfl"_s;
    TTreeNode* node = tree->AddChild(nullptr, text, d);
    node->ImageIndex = 1;
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

// A made-up root that the build gave children holds its groups already: expanding it must not read them a
// second time. One that got none (the materials root of a store whose classes hang under it) reads its
// subtree when it is first opened, as a group does.
void MarkFilledRootsLoaded(const QList<TTreeNode*>& madeUp)
{
    for (TTreeNode* root : madeUp)
        if (TgtYPFLNodeInfo* d = CategoryData(root); d && root->Count() > 0)
            d->Loaded = true;
}

} // namespace

// The search starts with the node itself, then climbs, and ignores case. A null node or no match
// gives null.
TTreeNode* FindCategoryAncestor(TTreeNode* node, const QString& code)
{
    for (TTreeNode* n = node; n; n = n->Parent())
        if (const TgtYPFLNodeInfo* d = CategoryData(n); d && d->YPFLBH.compare(code, Qt::CaseInsensitive) == 0)
            return n;
    return nullptr;
}

// The state decides before the kind: 0, 2 and the two negative states have images of their own.
// Otherwise a group (FLAG00 0) gets 1 and an item (FLAG00 2) gets 3.
int GetDrugCategoryImageIndex(const TgtYPFLNodeInfo& data)
{
    switch (data.ZT0000) {
    case 0:
        return 4;
    case 2:
        return 6;
    case -1:
    case -2:
        return 5;
    default:
        return data.FLAG00 + 1;
    }
}

void FreeTreeNodeData(TTreeView* tree)
{
    if (!tree)
        return;
    for (TTreeNode* node : tree->Nodes())
        node->Data.reset();
}

// Modes 3 and 4 read flat lists whose statements take no root codes. The other modes read the
// hierarchy and use the mode as the upper limit of FLAG00: mode 0 leaves out rows with 1 or 2,
// mode 2 lets them in. Modes 5 and 6 also decide, through NodeMode, what a later expansion reads.
void BuildDrugCategoryTree(TTreeView* tree, int mode, const QString& rootCodes)
{
    if (!tree)
        return;
    const QPointer<TTreeView> alive(tree);
    const int generation = StartBuild(tree);
    ReadGroupsOnExpansion(tree);
    tree->setProperty(BuildingProperty, tree->property(BuildingProperty).toInt() + 1);
    tree->BeginUpdate();
    // Runs on every way out, also when the build is overtaken or a query throws, so the count and
    // BeginUpdate stay balanced. The "##" root is opened before the count drops, because the
    // expansion handler would otherwise take it for a user's action and start a read.
    struct Finish
    {
        const QPointer<TTreeView>& tree;
        int generation;
        ~Finish()
        {
            if (!tree)
                return;
            if (StillOurs(tree, generation) && tree->topLevelItemCount() > 0) {
                auto* top = static_cast<TTreeNode*>(tree->topLevelItem(0));
                if (const TgtYPFLNodeInfo* d = CategoryData(top); d && d->YPFLBH == u"##"_s)
                    top->Expand(false);
            }
            tree->setProperty(BuildingProperty, tree->property(BuildingProperty).toInt() - 1);
            tree->EndUpdate();
        }
    } finish {alive, generation};

    FreeTreeNodeData(tree);
    tree->Clear();
    const QString codes = rootCodes.trimmed().isEmpty() ? u"##"_s : rootCodes;

    Query q(Sql(), HisDatabase());
    if (mode == 3) {
        q.SetSQL(u" select LBBH00,a.FLBBH0, a.YPFLBH, a.YPFLMC, a.YPNM00, a.PYSM00, a.ZT0000, a.FLAG00,a.WZSX00 "
                 " from VW_BM_YPZDFL a  where LBBH00='9' and FLAG00='2' and zt0000='0'  "_sql);
    } else if (mode == 4) {
        q.SetSQL(u" select a.LBBH00,a.TYMBH0 FLBBH0, a.YPBM00 YPFLBH,a.YPMC00 YPFLMC, a.YPNM00, a.PYSM00,"
                 "decode(QYRQ00,null,0,1)*decode(TZRQ00,null,1,-1) ZT0000, '2' FLAG00,' ' WZSX00 "
                 " from BM_YD0000 a,BM_WZQTXX b  where a.YPNM00=b.YPNM00 and b.BZBZ00='2' "_sql);
    } else {
        // "##" is a parent code, so the rows below it start the hierarchy; other codes name the
        // starting rows themselves. With "A,B" the rows A and B form level 1. Ordering by LVL then
        // puts parents ahead of their children, as RowPlacer needs.
        const Sql start = codes == u"##"_s ? u"a.FLBBH0 = "_sql + CodeList : u"a.YPFLBH = "_sql + CodeList;
        q.SetSQL(CategoryHierarchy(u"VW_BM_YPFLTREEVIEW"_sql, start, u"YPFLBH"_sql) + u" select "_sql + CategoryColumns
            + u" from T a where not a.IS_CYCLE and a.FLAG00 <= :MODE order by LVL, FLBBH0, YPFLBH"_sql);
        q.ParamByName(u"CODES"_s).SetAsString(codes);
        q.ParamByName(u"MODE"_s).SetAsInteger(mode);
    }
    q.Open();

    const QString kind = CurDeptKind.left(1);
    TTreeNode* lastRoot = nullptr;
    QList<TTreeNode*> madeUp;
    if ((kind == u"2"_s || kind == u"3"_s || kind == u"6"_s || kind == u"z"_s) && mode != 3 && mode != 4
        && MakesDrugRoot(codes))
        madeUp << (lastRoot = AddMadeUpRoot(tree, u"药品分类"_s, u"##"_s));
    if (CurDeptKind == u"c"_s || codes.contains(u"KF"_s)) {
        // A WZ row at the head of the result serves as the materials root itself; adding the
        // made-up one would show WZ twice.
        const bool firstIsMaterials = !q.IsEmpty() && q.FieldByName(u"YPFLBH"_s).AsString().trimmed() == u"WZ"_s;
        if (!firstIsMaterials)
            madeUp << (lastRoot = AddMadeUpRoot(tree, u"物资"_s, u"WZ"_s));
    }
    if (lastRoot)
        tree->SetSelected(lastRoot);

    const CategoryFields fields(q);
    // Created after the made-up roots, so that its index includes them and rows can be hung under
    // them.
    RowPlacer placer(tree, lastRoot);
    // Stored in the node of each row for ExpandDrugCategoryNode, which picks its filter by it: "1"
    // for mode 5, "2" for mode 6, otherwise "0".
    const QString nodeMode = mode == 5 ? u"1"_s : mode == 6 ? u"2"_s : u"0"_s;
    for (int r = 0; r < q.RecordCount(); ++r) {
        // Events run after every 100 rows. A handler may rebuild or delete the tree meanwhile,
        // which frees the nodes the placer points to, so ownership is checked before the next row
        // is placed.
        if (r > 0 && r % 100 == 0) {
            QCoreApplication::processEvents();
            if (!StillOurs(alive, generation))
                return;
        }
        TgtYPFLNodeInfo d = fields.Read(q, r);
        if (d.YPFLBH == u"WZ"_s)
            d.LBBH00 = u"-1"_s;
        d.ZT0000 = 1;
        d.NodeMode = nodeMode;
        TTreeNode* node = placer.Place(d, CategoryNodeText(d));
        node->ImageIndex = d.FLAG00 + 1;
    }
    MarkFilledRootsLoaded(madeUp);
}

// Reads everything below the group in one statement. A node without category data, one already
// loaded or one whose FLAG00 is not 0 is left as it is, so repeated calls add nothing.
void ExpandDrugCategoryNode(TTreeView* tree, TTreeNode* node, bool hideStopped)
{
    const TgtYPFLNodeInfo* group = CategoryData(node);
    if (!tree || !group || group->Loaded || group->FLAG00 != 0)
        return;
    tree->BeginUpdate();
    struct Finish
    {
        TTreeView* tree;
        TTreeNode* node;
        ~Finish()
        {
            // Set before Expand, which fires the expansion handler; that handler skips only loaded
            // groups and would otherwise start the same read again.
            CategoryData(node)->Loaded = true;
            node->Expand(false);
            tree->EndUpdate();
        }
    } finish {tree, node};

    Sql filter;
    Sql siblings = u"YPFLBH"_sql;
    if (group->NodeMode == u"1"_s) {
        filter = u" and a.FLAG00='1'"_sql;
    } else if (group->NodeMode == u"2"_s) {
        if (GetSysParam(u"WZ_ZDWH_WZFLPYBX"_s, u"0"_s) == u"1"_s)
            siblings = u"PYSM00, YPFLBH"_sql;
    } else {
        // Items only where the login department holds stock of them or is their store.
        filter = u" and (a.FLAG00='2' and (exists (select 1 from YK_YPKCXX where YPNM00=a.YPNM00 and YKBMBH=:DEPT)"
                 " or a.YKBMBH=:DEPT) or a.FLAG00<>'2')"_sql;
    }
    // The filters apply to the finished recursion, so a group they drop does not cut off the rows
    // beneath it. ORD is carried through the inner select because the outer order needs it to keep
    // the depth-first sequence.
    const Sql rows = CategoryHierarchy(u"VW_BM_YPZDFL"_sql, u"a.FLBBH0 = "_sql + CodeList, siblings)
        + u" select A.LBBH00, A.LEVEL, A.FLBBH0, A.YPFLBH, A.YPFLMC, A.YPNM00, A.PYSM00, A.ZT0000, A.FLAG00,"
          " A.WZSX00 from (select "_sql
        + CategoryColumns + u", a.ORD from T a where not a.IS_CYCLE"_sql + filter + u") A"_sql
        + (hideStopped ? u" where ZT0000 <> -1"_sql : Sql()) + u" order by ORD"_sql;
    Query q(rows, HisDatabase());
    q.ParamByName(u"CODES"_s).SetAsString(group->YPFLBH);
    // Only the stock filter contains :DEPT; NodeMode "1" has a filter without parameters and "2"
    // has none.
    if (!filter.IsEmpty() && group->NodeMode != u"1"_s)
        q.ParamByName(u"DEPT"_s).SetAsInteger(CurDeptNo);
    q.Open();

    const CategoryFields fields(q);
    RowPlacer placer(tree, node);
    // Makes the first row a child and not a sibling of the group. For group A01 under A,
    // previousParent is A; the first row's parent A01 differs, and the search from current finds
    // the group itself.
    placer.first = false;
    placer.previousParent = group->FLBBH0;
    // Catches rows whose direct parent was filtered out, for instance with NodeMode "1", which
    // keeps only FLAG00 1: they hang under the opened group instead of at top level.
    placer.fallback = node;
    for (int r = 0; r < q.RecordCount(); ++r) {
        TgtYPFLNodeInfo d = fields.Read(q, r);
        // The whole subtree came in this read: a group within it holds its items already, and reading it
        // again on its own expansion would add them a second time.
        d.Loaded = true;
        TTreeNode* child = placer.Place(d, CategoryNodeText(d));
        child->ImageIndex = GetDrugCategoryImageIndex(d);
    }
}

// Selects the group and then the drug, for which the group must be loaded first since its items
// may not exist as nodes yet. Stopped drugs are read too. If the drug is not found, the group
// stays selected; a drugNo of "-1" asks for the group only.
void LocateDrugTreeNode(TTreeView* tree, const QString& categoryCode, const QString& drugNo)
{
    if (!tree)
        return;
    TTreeNode* group = tree->FindNode([&](TTreeNode* n) {
        const TgtYPFLNodeInfo* d = CategoryData(n);
        return d && d->FLAG00 == 0 && d->YPFLBH.compare(categoryCode, Qt::CaseInsensitive) == 0;
    });
    if (!group)
        return;
    tree->SetSelected(group);
    if (!CategoryData(group)->Loaded)
        ExpandDrugCategoryNode(tree, group, false);
    if (drugNo == u"-1"_s)
        return;
    // Taken after the expansion, so it includes the new nodes. The search runs from the group to
    // the end of the list, not just through its children.
    const QList<TTreeNode*> nodes = tree->Nodes();
    const QString wanted = drugNo.trimmed();
    for (qsizetype i = nodes.indexOf(group); i >= 0 && i < nodes.size(); ++i) {
        const TgtYPFLNodeInfo* d = CategoryData(nodes.at(i));
        // 15 digits keep a long number in plain form: 1234567 gives "1234567", where the default
        // precision of 6 would give "1.23457e+06" and match nothing.
        if (d && QString::number(d->YPNM00, 'g', 15) == wanted) {
            tree->SetSelected(nodes.at(i));
            if (tree->OnClick)
                tree->OnClick(nodes.at(i));
            return;
        }
    }
}

// Gives a comma list that fits BuildDrugCategoryTree's rootCodes. Only department kind "c" has its
// codes replaced, and an empty result falls back to "WZ".
QString DrugTreeRootCodes(const QString& rootCodes, int storeDeptNo)
{
    if (CurDeptKind != u"c"_s)
        return rootCodes;
    Query q(Sql(), HisDatabase());
    if (GetSysParam(u"WZ_ZDWH_LBMLXS"_s, u"1"_s) == u"1"_s) {
        q.SetSQL(u"select a.YLBH00,a.LBBH00,a.YLMC00 From bm_ypyl00 a where SJYLBH= '##' and LBBH00='9' "_sql);
    } else if (storeDeptNo < 1) {
        // Without a store number, the classes with stock in the login department are taken; with
        // one, those with items assigned to that store. An item belongs to a class by prefix:
        // class 12 covers 1205.
        q.SetSQL(u"select a.YLBH00,a.LBBH00,a.YLMC00 from Bm_YPYL00 a where a.SJYLBH='WZ' and  exists "
                 " (select 1 from BM_YD0000 c,YK_YPKCXX d where c.YPNM00=D.YPNM00 and c.LBBH00='9' "
                 " and c.YLBH00  like (a.YLBH00||'%')  and d.YKBMBH=:YKBMBH) order by a.LBBH00 "_sql);
        q.ParamByName(u"YKBMBH"_s).SetAsInteger(CurDeptNo);
    } else {
        q.SetSQL(u"select a.YLBH00,a.LBBH00,a.YLMC00 from Bm_YPYL00 a where a.SJYLBH='WZ' and  exists "
                 " (select 1 from BM_YD0000 c where c.LBBH00='9'  and c.YLBH00  like (a.YLBH00||'%') "
                 " and c.YKBMBH=:YKBMBH) order by a.LBBH00 "_sql);
        q.ParamByName(u"YKBMBH"_s).SetAsInteger(storeDeptNo);
    }
    q.Open();
    QStringList codes;
    for (q.First(); !q.Eof(); q.Next())
        codes << q.FieldByName(u"YLBH00"_s).AsString();
    return codes.isEmpty() ? u"WZ"_s : codes.join(u',');
}

void BuildWardDeptTree(TTreeView* tree, int rootDeptNo, const QString& hospitalIds, const QString& sshtbzValue,
    const QString& yjhtbzValue, const QString& rootDeptList)
{
    if (!tree)
        return;
    tree->BeginUpdate();
    struct Finish
    {
        TTreeView* tree;
        ~Finish() { tree->EndUpdate(); }
    } finish {tree};
    FreeTreeNodeData(tree);
    tree->Clear();

    // "-1" stands for no list, just as an empty text does.
    const bool listGiven = !rootDeptList.isEmpty() && rootDeptList != u"-1"_s;
    const Sql byList
        = u"a.BMBH00 = any(cast(string_to_array(replace(cast(:ROOTS as varchar2), ' ', ''), ',') as numeric[]))"_sql;
    const Sql byNo = u"a.BMBH00 = :ROOT"_sql;
    const Sql inHospitals
        = u" and (a.YYID00 = '0' or a.YYID00 = "
          "any(cast(string_to_array(replace(cast(:IDS as varchar2), ' ', ''), ',') as numeric[])))"_sql;
    Sql start = byNo;
    Sql filter;
    QVariantMap params {{u"ROOTS"_s, rootDeptList}, {u"ROOT"_s, rootDeptNo}};
    // The first condition that holds decides alone, so yjhtbzValue wins over sshtbzValue and both
    // over the hospitals. The root list counts only in the first and last branches; the others
    // start from rootDeptNo.
    if (GetSysParam(u"XT_SFQYBRAFYFKCZMS"_s, u"0"_s) != u"1"_s) {
        start = listGiven ? byList : byNo;
    } else if (!yjhtbzValue.isEmpty()) {
        filter = u" and (a.YJHTBZ is null or a.YJHTBZ = :FLAG)"_sql;
        params[u"FLAG"_s] = yjhtbzValue;
    } else if (!sshtbzValue.isEmpty()) {
        filter = u" and (a.SSHTBZ is null or a.SSHTBZ = :FLAG)"_sql;
        params[u"FLAG"_s] = sshtbzValue;
    } else if (hospitalIds != u"0"_s && hospitalIds != CurDeptHospitalId) {
        filter = inHospitals;
        params[u"IDS"_s] = hospitalIds;
    } else {
        filter = inHospitals;
        params[u"IDS"_s] = CurDeptHospitalId;
        start = listGiven ? byList : byNo;
    }
    Query q(u"with recursive T as ("
            " select a.*, 1 as LVL from VW_BM_BQKSDZ a where "_sql
            + start
            + u" union all"
              " select a.*, T.LVL + 1 from VW_BM_BQKSDZ a join T on a.PRBMBH = T.BMBH00)"
              " cycle BMBH00 set IS_CYCLE using CYCLE_PATH"
              " select a.PRBMBH, a.BMBH00, a.BH0000, a.BMMC00, a.BMXZ00, a.PYSM00, a.WBSM00 from T a"
              " where not a.IS_CYCLE"_sql
            + filter + u" order by a.PRBMBH, a.BH0000"_sql,
        HisDatabase());
    // params can hold more than the chosen statement uses, ROOTS and ROOT for example, so the loop
    // goes by the statement's own parameters. The map's keys are upper case, hence toUpper.
    for (int i = 0; i < q.ParamCount(); ++i)
        q.Params(i).SetValue(params.value(q.Params(i).Name().toUpper()));
    q.Open();

    // Every row becomes a node first; each then goes under the first node of its parent's number,
    // wherever that row stands, unless that would hang it under its own subtree.
    QList<TTreeNode*> nodes;
    // A department number can come in several rows. Each row gets a node, but children go under
    // the first one.
    QHash<int, TTreeNode*> nodeOfNo;
    for (q.First(); !q.Eof(); q.Next()) {
        TgtBQKSDZNodeInfo d;
        d.PRBMBH = q.FieldByName(u"PRBMBH"_s).AsInteger();
        d.BMBH00 = q.FieldByName(u"BMBH00"_s).AsInteger();
        d.BH0000 = q.FieldByName(u"BH0000"_s).AsString();
        d.BMMC00 = q.FieldByName(u"BMMC00"_s).AsString();
        d.BMXZ00 = q.FieldByName(u"BMXZ00"_s).AsString();
        d.PYSM00 = q.FieldByName(u"PYSM00"_s).AsString();
        d.WBSM00 = q.FieldByName(u"WBSM00"_s).AsString();
        auto* node = new TTreeNode(d.BMMC00);
        node->ImageIndex = d.BMXZ00 == u"9"_s ? 1 : 2;
        node->Data = d;
        if (!nodeOfNo.contains(d.BMBH00))
            nodeOfNo.insert(d.BMBH00, node);
        nodes << node;
    }
    for (TTreeNode* node : nodes) {
        TTreeNode* parent = nodeOfNo.value(node->DataAs<TgtBQKSDZNodeInfo>()->PRBMBH);
        // Climbs from the intended parent to see whether the node is already above it. If 5 names
        // 7 as parent and 7 names 5, then 5 goes under 7 first, and 7 meets itself above 5 and
        // stays at the top.
        for (TTreeNode* up = parent; up; up = up->Parent())
            if (up == node) {
                parent = nullptr;
                break;
            }
        if (parent)
            parent->addChild(node);
    }
    // Nodes left without a parent, also those whose parent row the filter dropped, become
    // top-level items in row order. Until here the tree does not own them; adding them hands over
    // their subtrees as well.
    for (TTreeNode* node : nodes)
        if (!node->parent())
            tree->addTopLevelItem(node);
    if (tree->topLevelItemCount() > 0) {
        auto* top = static_cast<TTreeNode*>(tree->topLevelItem(0));
        top->Expand(false);
        tree->SetSelected(top);
    }
}
