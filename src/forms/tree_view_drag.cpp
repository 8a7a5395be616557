// The tree's own drag of a node: press, move past the drag distance, a drag-over on every
// move, the drop on release; Esc, a lost focus or an inactive window cancel it.

#include "forms/tree_view.h"

#include "forms/tree_widget.h"

#include <QApplication>
#include <QCursor>

// The mouse and key callbacks answer true when the tree view has used up the event, and the widget
// then skips its own handling of it. Losing the focus or the active window matters during a drag
// alone.
void TTreeView::ListenToWidget() {
    TreeWidget* tree = Tree();
    tree->OnPress = [this](QTreeWidgetItem* item, QPoint pos) { WidgetPressed(item, pos); };
    tree->OnMove = [this](QPoint pos, Qt::MouseButtons buttons) {
        return WidgetMoved(pos, buttons);
    };
    tree->OnRelease = [this](QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        return WidgetReleased(pos, button, buttons);
    };
    tree->OnKey = [this](int key) { return WidgetKey(key); };
    tree->OnFocusOut = [this] {
        if (dragging_) {
            EndDrag(false, CursorPos());
        }
    };
    tree->OnWindowDeactivate = [this] {
        if (dragging_) {
            EndDrag(false, {});
        }
    };
}

// Runs before the widget selects the node. It records just a possible drag; WidgetMoved decides
// later whether it becomes one.
void TTreeView::WidgetPressed(QTreeWidgetItem* item, QPoint pos) {
    if (dragMode_ == dmAutomatic) {
        pressed_ = true;
        pressPos_ = pos;
        pressNode_ = NodeOf(item);
    }
}

bool TTreeView::WidgetMoved(QPoint pos, Qt::MouseButtons buttons) {
    if (dragging_) {
        DragMove(pos);
        return true;
    }
    if ((buttons & Qt::LeftButton) != 0 && dragMode_ == dmAutomatic) {
        // The tree's own press-and-move selection stays off in this mode.
        if (pressed_ && pressNode_ != nullptr &&
            (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            // The distance sums both axes: with a start distance of 10, a move of 6 across and 4
            // down begins the drag, 5 and 4 does not.
            StartDrag(pos);
        }
        return true;
    }
    return false;
}

bool TTreeView::WidgetReleased(QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    if (dragging_) {
        if (button == Qt::LeftButton || button == Qt::RightButton) {
            // A right-button release drops too. If the left button is still down then, its own
            // release comes after the drag and must not reach the widget as the end of a click.
            if (button == Qt::RightButton && (buttons & Qt::LeftButton) != 0) {
                swallowRelease_ = true;
            }
            Drop(pos);
        }
        return true;
    }
    if (swallowRelease_ && button == Qt::LeftButton) {
        swallowRelease_ = false;
        return true;
    }
    pressed_ = false;
    return false;
}

bool TTreeView::WidgetKey(int key) {
    if (!dragging_) {
        return false;
    }
    if (key == Qt::Key_Escape) {
        EndDrag(false, CursorPos());
    }
    // During a drag the other keys are used up as well, so that none moves the selection.
    return true;
}

QPoint TTreeView::CursorPos() const {
    return Tree()->viewport()->mapFromGlobal(QCursor::pos());
}

void TTreeView::StartDrag(QPoint pos) {
    TTreeNode* node = pressNode_;
    pressed_ = false;
    pressNode_ = nullptr;
    dragging_ = true;
    inside_ = false;
    swallowRelease_ = false;
    Tree()->GrabForDrag();
    SetSelected(node);
    // SetSelected may raise OnChange, and a handler that takes the focus away, say by opening a
    // window, has already ended the drag through OnFocusOut.
    if (dragging_) {
        DragMove(pos);
    }
}

void TTreeView::DragMove(QPoint pos) {
    TreeWidget* tree = Tree();
    if (!tree->viewport()->rect().contains(pos)) {
        // The leave is reported once, on the first move outside; further moves outside just keep
        // the cursor that refuses a drop.
        if (inside_) {
            inside_ = false;
            tree->SetDropTarget(nullptr);
            RaiseDragOver(pos, dsDragLeave);
        }
        if (dragging_) {
            tree->ShowDropAllowed(false);
        }
        return;
    }
    // Three moves inside, one outside and one inside again give enter, move, move, leave, enter.
    const TDragState state = inside_ ? dsDragMove : dsDragEnter;
    inside_ = true;
    tree->SetDropTarget(tree->itemAt(pos));
    const bool accept = RaiseDragOver(pos, state);
    if (dragging_) {
        tree->ShowDropAllowed(accept);
    }
}

void TTreeView::Drop(QPoint pos) {
    TreeWidget* tree = Tree();
    bool dropped = false;
    if (tree->viewport()->rect().contains(pos)) {
        tree->SetDropTarget(tree->itemAt(pos));
        // The handler is asked again at the release point, and this last answer decides the drop.
        // A release outside the viewport leaves dropped false.
        dropped = RaiseDragOver(pos, inside_ ? dsDragMove : dsDragEnter);
    }
    if (dragging_) {
        EndDrag(dropped, pos);
    }
}

void TTreeView::EndDrag(bool dropped, QPoint pos) {
    if (!dragging_) {
        return;
    }
    // The state is cleared before OnEndDrag, so its handler finds no drag running, and a focus
    // loss it causes cannot end the same drag twice.
    ReleaseDrag();
    RaiseEndDrag(dropped, pos);
}

void TTreeView::ReleaseDrag() {
    dragging_ = false;
    inside_ = false;
    pressed_ = false;
    Tree()->ReleaseDrag();
}

QPoint TTreeView::PlaceOf(QPoint screenPos) const {
    return Tree()->viewport()->mapFromGlobal(screenPos);
}

bool TTreeView::DragOverFrom(TObject* source, QPoint screenPos) {
    TreeWidget* tree = Tree();
    const QPoint pos = PlaceOf(screenPos);
    if (!tree->viewport()->rect().contains(pos) || !tree->isVisible()) {
        EndDragFrom();
        return false;
    }
    // foreignInside_ is kept apart from inside_, which belongs to the tree's own drag. After
    // EndDragFrom the next point over the tree is an enter again.
    const TDragState state = foreignInside_ ? dsDragMove : dsDragEnter;
    foreignInside_ = true;
    tree->SetDropTarget(tree->itemAt(pos));
    return RaiseDragOver(pos, state, source);
}

void TTreeView::EndDragFrom() {
    foreignInside_ = false;
    Tree()->SetDropTarget(nullptr);
}
