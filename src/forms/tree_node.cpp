#include "forms/tree_node.h"

#include "core/exceptions.h"
#include "forms/qt_text.h"
#include "forms/tree_view.h"

#include <QIcon>
#include <QTreeWidgetItem>

TTreeNode::TTreeNode(TTreeView* tree, TTreeNode* parent, QTreeWidgetItem* item, void* data)
    : tree_(tree), parent_(parent), item_(item), data_(data) {}

std::string TTreeNode::Text() const {
    return FromQString(item_->text(0));
}

int TTreeNode::Count() const {
    return static_cast<int>(children_.size());
}

TTreeNode* TTreeNode::Item(int index) const {
    CheckListIndex(index, Count());
    return children_[static_cast<std::size_t>(index)];
}

bool TTreeNode::Expanded() const {
    return item_->isExpanded();
}

void TTreeNode::SetExpanded(bool expanded) {
    tree_->SetNodeExpanded(this, expanded);
}

void TTreeNode::SetImageIndex(int index) {
    if (index != imageIndex_) {
        imageIndex_ = index;
        UpdateIcon();
    }
}

void TTreeNode::SetSelectedIndex(int index) {
    if (index != selectedIndex_) {
        selectedIndex_ = index;
        UpdateIcon();
    }
}

bool TTreeNode::Selected() const {
    return tree_->Selected() == this;
}

void TTreeNode::UpdateIcon() {
    item_->setIcon(0, tree_->IconFor(imageIndex_, selectedIndex_));
}
