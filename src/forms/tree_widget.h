#pragma once

#include <QPoint>
#include <QTreeWidget>

#include <functional>

// The tree view's widget. It keeps focus from selecting anything and keeps clicks on the
// empty area from clearing the selection. It decides nothing about dragging a node: it
// reports the user's input to the tree view, which tells it when a drag holds the mouse and
// keyboard and which row to show as the drop target.
class TreeWidget : public QTreeWidget {
public:
    // The left button went down on a node; the widget goes on to select it.
    std::function<void(QTreeWidgetItem* item, QPoint pos)> OnPress;
    // Each returns true when the tree view took the event, which the widget then leaves.
    std::function<bool(QPoint pos, Qt::MouseButtons buttons)> OnMove;
    std::function<bool(QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)> OnRelease;
    std::function<bool(int key)> OnKey;
    // The user asked for the context menu: by the right button at screenPos, or by the Menu key
    // or Shift+F10 (byMouse false).
    std::function<void(QPoint screenPos, bool byMouse)> OnContextMenu;
    // The widget is losing the keyboard focus, or its window stopped being the active one.
    std::function<void()> OnFocusOut, OnWindowDeactivate;

    // While a drag lasts the widget holds the mouse and the keyboard, shows the drag cursor,
    // and selects nothing itself.
    void GrabForDrag();
    void ReleaseDrag();
    void ShowDropAllowed(bool allowed);
    // Shows item as the place of the drop (nullptr: none).
    void SetDropTarget(QTreeWidgetItem* item);
    // The items are going away: the drop target is forgotten without a repaint.
    void ForgetItems() { dropTarget_ = nullptr; }
    // Every row is measured and drawn anew, as after a change of each item's data.
    void RelayoutItems() { scheduleDelayedItemsLayout(); }

    QTreeWidgetItem* DropTarget() const { return dropTarget_; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool grabbed_ = false;
    QTreeWidgetItem* dropTarget_ = nullptr;
};
