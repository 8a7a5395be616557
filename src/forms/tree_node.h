#pragma once

#include "core/book_text.h"

#include <string>

class TTreeView;

// One node of a tree view, owned by the view. Valid until the view is cleared or destroyed.
// The node is the widget's item itself (TreeNodeItem): one allocation a node, and the widget's
// own lists of children and its parent links are the tree's.
class TTreeNode {
public:
    void* Data() const { return data_; }
    std::string Text() const { return std::string(*text_); }
    TTreeNode* Parent() const;
    int Count() const;
    TTreeNode* Item(int index) const;
    bool HasChildren() const { return Count() != 0; }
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
    friend class TreeNodeItem;
    TTreeNode(TTreeView* tree, const BookText* text, void* data, int imageIndex, int selectedIndex)
        : tree_(tree), text_(text), data_(data), imageIndex_(imageIndex),
          selectedIndex_(selectedIndex) {}
    ~TTreeNode() = default;
    void UpdateIcon();

    TTreeView* tree_;
    const BookText* text_; // Windows-1251, converted only when the widget asks for it
    void* data_;
    int imageIndex_;
    int selectedIndex_;
};
