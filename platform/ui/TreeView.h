#pragma once
// A tree whose every node carries a record of the caller's (Data, owned by the node). Node texts are
// not editable by the user.

#include <QTreeWidget>
#include <any>
#include <functional>

class TTreeNode : public QTreeWidgetItem
{
public:
    explicit TTreeNode(const QString& text);
    QString Text() const { return text(0); }
    void SetText(const QString& text) { setText(0, text); }
    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    int Count() const { return childCount(); }
    TTreeNode* Item(int index) const { return static_cast<TTreeNode*>(child(index)); }
    int Level() const;
    void Expand(bool recursive);
    int ImageIndex = -1;

    std::any Data;
    template <class T> T* DataAs() { return std::any_cast<T>(&Data); }
};

class TTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr, const QString& name = {});

    // A last child of parent (nullptr: a root).
    TTreeNode* AddChild(TTreeNode* parent, const QString& text, std::any nodeData = {});
    // A node after the last child of sibling's parent.
    TTreeNode* AddSibling(TTreeNode* sibling, const QString& text, std::any nodeData = {});
    // Every node in tree order (a node before its children, children in order).
    QList<TTreeNode*> Nodes() const;
    TTreeNode* FindNode(const std::function<bool(TTreeNode*)>& match) const;
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    void Clear() { clear(); }

    // Many additions without a repaint between them.
    void BeginUpdate();
    void EndUpdate();

    // A click on a node (guarded).
    std::function<void(TTreeNode*)> OnClick;

private:
    int updating_ = 0;
};
