#pragma once
// The drug and material category tree (top-level groups loaded lazily) and the ward and department
// tree, filled from their hierarchies with one record of node data per node.

#include "TreeView.h"

#include <QString>

// Node data of the category tree.
struct TgtYPFLNodeInfo
{
    QString LBBH00; // drug kind of the row; "-1" for the made-up roots and the materials root
    QString FLBBH0; // parent category code
    QString YPFLBH; // code of this category or drug
    QString YPFLMC;
    double YPNM00 = -1; // internal drug number of an item
    int FLAG00 = 0; // 0 top-level group, 1 category, 2 drug or material item
    int ZT0000 = 1; // 1 in use, 0 not yet enabled, -1 stopped (-2 and 2 also occur)
    QString PYSM00;
    bool Loaded = false; // the subtree has been read
    QString WZSX00;
    QString NodeMode; // how a lazy group loads its subtree: "1", "2", "0"
};

// Node data of the ward and department tree.
struct TgtBQKSDZNodeInfo
{
    int BMBH00 = 0;
    QString BH0000;
    QString BMMC00;
    QString BMXZ00;
    QString PYSM00;
    QString WBSM00;
    int PRBMBH = 0;
};

// Rebuilds the category tree. Mode 3: materials not yet enabled; 4: materials listed for the tree;
// otherwise the groups and categories up to level kind Mode under RootCodes (comma list; blank: all
// groups). Yields to the event loop every 100 rows; a tree closed or rebuilt meanwhile is left alone.
// Database errors reach the caller.
void BuildDrugCategoryTree(TTreeView* tree, int mode, const QString& rootCodes);
// Reads the subtree of a top-level group on its first expansion; HideStopped leaves stopped items out.
void ExpandDrugCategoryNode(TTreeView* tree, TTreeNode* node, bool hideStopped);
// Selects the group of CategoryCode (loading it) and, unless DrugNo is "-1", the first item after it
// whose drug number is DrugNo, then calls the tree's OnClick. Nothing when the group is not in the tree.
void LocateDrugTreeNode(TTreeView* tree, const QString& categoryCode, const QString& drugNo);
// The nearest of Node and its ancestors whose code is Code (letter case ignored); nullptr when none.
TTreeNode* FindCategoryAncestor(TTreeNode* node, const QString& code);
// State 0 gives 4, 2 gives 6, -1 or -2 give 5, any other FLAG00 + 1.
int GetDrugCategoryImageIndex(const TgtYPFLNodeInfo& data);
// Drops the record of every node.
void FreeTreeNodeData(TTreeView* tree);
// The root codes of the drug structure tree in a materials department (kind "c"): the top material
// classes (all, those the department stocks, or those of the store StoreDeptNo, by "WZ_ZDWH_LBMLXS"),
// joined with ","; "WZ" when there is none. Other departments keep RootCodes.
QString DrugTreeRootCodes(const QString& rootCodes, int storeDeptNo);

// Rebuilds the ward and department tree under RootDeptNo (or the departments of RootDeptList), filtered
// by the flags and hospitals as "XT_SFQYBRAFYFKCZMS" says. A child lands under its parent whatever the
// order of the rows; the first top-level node is expanded and selected.
void BuildWardDeptTree(TTreeView* tree, int rootDeptNo, const QString& hospitalIds, const QString& sshtbzValue,
    const QString& yjhtbzValue, const QString& rootDeptList);
