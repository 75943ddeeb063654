/*
 * Builds and walks a tree whose items are taken to be TTreeNode throughout. The casts are
 * unchecked, so nodes must come from AddChild or AddSibling and not from a plain QTreeWidgetItem.
 * Clicks reach OnClick through the handler guard.
 */
#include "TreeView.h"

#include "HandlerGuard.h"

#include <QHeaderView>

TTreeNode::TTreeNode(const QString& text)
{
    setText(0, text);
    setFlags(flags() & ~Qt::ItemIsEditable);
}

int TTreeNode::Level() const
{
    int level = 0;
    // A root has level 0, its child 1, its grandchild 2.
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

void TTreeNode::Expand(bool recursive)
{
    setExpanded(true);
    if (recursive)
        for (int i = 0; i < childCount(); ++i)
            static_cast<TTreeNode*>(child(i))->Expand(true);
}

TTreeView::TTreeView(QWidget* parent, const QString& name)
    : QTreeWidget(parent)
{
    setObjectName(name);
    setColumnCount(1);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // OnClick is tested at the click, so it may be set or replaced after construction.
        if (OnClick)
            RunGuarded([&] { OnClick(static_cast<TTreeNode*>(item)); });
    });
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const QString& text, std::any nodeData)
{
    auto* node = new TTreeNode(text);
    node->Data = std::move(nodeData);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    return node;
}

TTreeNode* TTreeView::AddSibling(TTreeNode* sibling, const QString& text, std::any nodeData)
{
    // A null sibling and a root sibling both lead to a new root.
    return AddChild(sibling ? sibling->Parent() : nullptr, text, std::move(nodeData));
}

QList<TTreeNode*> TTreeView::Nodes() const
{
    QList<TTreeNode*> nodes;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        nodes << static_cast<TTreeNode*>(item);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        walk(topLevelItem(i));
    return nodes;
}

TTreeNode* TTreeView::FindNode(const std::function<bool(TTreeNode*)>& match) const
{
    // Nodes() gathers the whole tree before the first match runs; the first hit in tree order
    // wins.
    for (TTreeNode* node : Nodes())
        if (match(node))
            return node;
    return nullptr;
}

TTreeNode* TTreeView::Selected() const
{
    return static_cast<TTreeNode*>(currentItem());
}

void TTreeView::SetSelected(TTreeNode* node)
{
    setCurrentItem(node);
}

void TTreeView::BeginUpdate()
{
    // Pairs may nest: only the outermost one switches painting.
    if (updating_++ == 0)
        setUpdatesEnabled(false);
}

void TTreeView::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, so the count never falls below 0.
    if (updating_ > 0 && --updating_ == 0)
        setUpdatesEnabled(true);
}
