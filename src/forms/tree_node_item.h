#pragma once

#include "forms/tree_node.h"

#include <QTreeWidgetItem>

// The widget's item of a node, which is the node: it holds no caption and no icon of its own
// but draws them from the node, the caption converted from the node's text each time the
// widget asks (a plain item keeps both in lists of role values, a copy of every text and
// three allocations more a node).
class TreeNodeItem final : public QTreeWidgetItem, public TTreeNode {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;
    TreeNodeItem(TTreeView* tree, const BookText* text, void* data, int imageIndex,
                 int selectedIndex)
        : QTreeWidgetItem(kType), TTreeNode(tree, text, data, imageIndex, selectedIndex) {}

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // The node's images changed: the widget draws its row anew.
    void ImagesChanged() { emitDataChanged(); }

    static TreeNodeItem* Of(const TTreeNode* node) {
        return static_cast<TreeNodeItem*>(const_cast<TTreeNode*>(node));
    }
    // nullptr for nullptr
    static TTreeNode* NodeOf(const QTreeWidgetItem* item) {
        if (item == nullptr || item->type() != kType) {
            return nullptr;
        }
        return static_cast<TreeNodeItem*>(const_cast<QTreeWidgetItem*>(item));
    }
};
