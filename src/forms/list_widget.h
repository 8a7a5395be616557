#pragma once

#include <QListWidget>

class TListBox;

// The list box's widget: focus selects nothing, a click on the empty area changes nothing,
// and the user cannot take the selection away without choosing another item.
class ListWidget : public QListWidget {
public:
    explicit ListWidget(TListBox* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    TListBox* owner_;
};
