#pragma once

#include <QPoint>
#include <QTreeWidget>

class TTreeNode;
class TTreeView;

// The tree view's widget. It keeps focus from selecting anything, keeps clicks on the empty
// area from clearing the selection, and runs the tree's own drag of a node (automatic drag
// mode) with plain mouse tracking.
class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(TTreeView* owner) : owner_(owner) {}

    // The owner is going away: ends a drag without raising anything.
    void Detach();
    // The nodes are going away.
    void ForgetNodes();

    bool Dragging() const { return dragging_; }
    QTreeWidgetItem* DropTarget() const { return dropTarget_; }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    bool AutomaticDrag() const;
    void StartDrag(QPoint pos);
    void DragMove(QPoint pos);
    void Drop(QPoint pos);
    void EndDrag(bool dropped, QPoint pos);
    void ReleaseDrag();
    void SetDropTarget(QTreeWidgetItem* item);

    TTreeView* owner_;
    bool pressed_ = false; // left button down on a node, no drag yet
    QPoint pressPos_;
    TTreeNode* pressNode_ = nullptr;
    bool dragging_ = false;
    bool inside_ = false;
    bool swallowRelease_ = false; // the drag ended while the left button is still down
    QTreeWidgetItem* dropTarget_ = nullptr;
};
