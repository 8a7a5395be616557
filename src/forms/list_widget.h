#pragma once

#include <QListWidget>

// The list box's widget: focus selects nothing, a click on the empty area changes nothing,
// and the user cannot take the selection away without choosing another item.
class ListWidget : public QListWidget {
public:
protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};
