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

    // The list's own drag of its selected rows: a press on a row and a move past the drag
    // distance start it; each move asks OnDragMove whether a drop there would be taken (the
    // pointer shows the answer), the release ends it with OnDragEnd(dropped), Esc or a lost
    // focus with OnDragEnd(false). A press on a row already among several selected keeps them
    // selected, so that they can be dragged together; released without a drag, it selects that
    // row alone (as Qt's view does).
    void SetOwnDrag(bool on) { ownDrag_ = on; }
    bool Dragging() const { return dragging_; }
    std::function<bool(QPoint screenPos)> OnDragMove;
    std::function<void(QPoint screenPos, bool dropped)> OnDragEnd;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void StartDrag();
    void EndDrag(QPoint screenPos, bool dropped);

    bool ownDrag_ = false;
    bool pressed_ = false; // the left button went down on a row, no drag yet
    QPoint pressPos_;
    bool dragging_ = false;
    bool dropAllowed_ = false;
};
