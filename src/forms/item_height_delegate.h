/*
 * Replaces only the height of the standard size hint and keeps its width.
 */
#pragma once

#include <QStyledItemDelegate>

// Gives every row of a view the same height.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    // By Qt's parent rule, parent deletes the delegate when it is destroyed itself.
    ItemHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};
