#pragma once

#include <string>
#include <vector>

class QTreeWidgetItem;
class TTreeView;

// One node of a tree view, owned by the view. Valid until the view is cleared or destroyed.
class TTreeNode {
public:
    void* Data() const { return data_; }
    std::string Text() const;
    TTreeNode* Parent() const { return parent_; }
    int Count() const;
    TTreeNode* Item(int index) const;
    bool HasChildren() const { return !children_.empty(); }
    bool Expanded() const;
    // Does nothing on a node without children. Otherwise raises OnExpanded or OnCollapsed
    // first, also when the node already is in that state, then opens or closes it.
    void SetExpanded(bool expanded);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    bool Selected() const;

    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

private:
    friend class TTreeView;
    TTreeNode(TTreeView* tree, TTreeNode* parent, QTreeWidgetItem* item, void* data);
    void UpdateIcon();

    TTreeView* tree_;
    TTreeNode* parent_;
    QTreeWidgetItem* item_;
    void* data_;
    std::vector<TTreeNode*> children_;
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
};
