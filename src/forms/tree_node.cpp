#include "forms/tree_node.h"

#include "core/exceptions.h"
#include "forms/qt_text.h"
#include "forms/tree_node_item.h"
#include "forms/tree_view.h"

TTreeNode* TTreeNode::Parent() const {
    return TreeNodeItem::NodeOf(TreeNodeItem::Of(this)->parent());
}

int TTreeNode::Count() const {
    return TreeNodeItem::Of(this)->childCount();
}

TTreeNode* TTreeNode::Item(int index) const {
    CheckListIndex(index, Count());
    return TreeNodeItem::NodeOf(TreeNodeItem::Of(this)->child(index));
}

bool TTreeNode::Expanded() const {
    return TreeNodeItem::Of(this)->isExpanded();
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
    TreeNodeItem::Of(this)->ImagesChanged();
}

QVariant TreeNodeItem::data(int column, int role) const {
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // While the tree is cleared the records behind the nodes may be gone already.
            return tree_->clearing_ ? QString() : ToQString(*text_);
        }
        if (role == Qt::DecorationRole) {
            return tree_->IconFor(imageIndex_, selectedIndex_);
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNodeItem::setData(int column, int role, const QVariant& value) {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        // An edited caption: the node takes a text of its own, the record's stays as it was.
        text_ = tree_->KeepText(FromQString(value.toString()));
        emitDataChanged();
        return;
    }
    if (column == 0 && role == Qt::DecorationRole) {
        return; // the icon is always the one of the node's images
    }
    QTreeWidgetItem::setData(column, role, value);
}
