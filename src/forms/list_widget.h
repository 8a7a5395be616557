#pragma once

#include <QListView>
#include <QPoint>

#include <functional>
#include <vector>

// A single-selection list whose selection only the user's choice of a row changes: a click on
// the empty area or with another button than the left changes nothing, and the user cannot
// take the selection away (Ctrl+click, Ctrl+Space) without choosing another row. Its rows
// all have the height of the first, and long texts are cut at the right edge, with no
// horizontal scroll bar, as in classic Windows list boxes.
class ChoiceListView : public QListView {
public:
    ChoiceListView();
    // The selected row, -1 with none.
    int SelectedRow() const;
    // Selects row alone and scrolls it into view; a row out of range leaves nothing selected.
    void SelectRow(int row);
    // Lets the user select several rows, as desktop lists do: Shift and Ctrl with a click or
    // the arrow keys, Ctrl+A. SelectedRow is then the current row, where it is selected.
    void SetMultiSelect(bool multi);
    // The selected rows, in their order.
    std::vector<int> SelectedRows() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

// The list box's view: taking the focus makes no row current either, so that the first Down
// selects the first row.
class ListWidget : public ChoiceListView {
public:
    // The user asked for the context menu: by the right button at screenPos, or by the Menu key
    // or Shift+F10 (byMouse false).
    std::function<void(QPoint screenPos, bool byMouse)> OnContextMenu;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
