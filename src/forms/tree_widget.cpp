#include "forms/tree_widget.h"

#include "forms/tree_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

void TreeWidget::Detach() {
    if (dragging_) {
        ReleaseDrag();
    }
    owner_ = nullptr;
    ForgetNodes();
}

void TreeWidget::ForgetNodes() {
    pressNode_ = nullptr;
    pressed_ = false;
    dropTarget_ = nullptr;
}

bool TreeWidget::AutomaticDrag() const {
    return owner_ != nullptr && owner_->DragMode() == dmAutomatic;
}

bool TreeWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && dragging_) {
        EndDrag(false, {});
    }
    return QTreeWidget::event(event);
}

void TreeWidget::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView would make the first node current here.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TreeWidget::focusOutEvent(QFocusEvent* event) {
    if (dragging_) {
        EndDrag(false, viewport()->mapFromGlobal(QCursor::pos()));
    }
    QTreeWidget::focusOutEvent(event);
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    if (dragging_) {
        if (event->key() == Qt::Key_Escape) {
            EndDrag(false, viewport()->mapFromGlobal(QCursor::pos()));
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        event->accept();
        return;
    }
    QTreeWidgetItem* item = itemAt(pos);
    // Only the left button selects, and a click on the empty area changes nothing.
    if (item == nullptr || event->button() != Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && AutomaticDrag()) {
        pressed_ = true;
        pressPos_ = pos;
        pressNode_ = owner_->NodeOf(item);
    }
    QTreeWidget::mousePressEvent(event);
}

void TreeWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        DragMove(pos);
        event->accept();
        return;
    }
    if ((event->buttons() & Qt::LeftButton) != 0 && AutomaticDrag()) {
        // The tree's own press-and-move selection stays off in this mode.
        if (pressed_ && pressNode_ != nullptr &&
            (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
            StartDrag(pos);
        }
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (dragging_) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
            if (event->button() == Qt::RightButton && (event->buttons() & Qt::LeftButton) != 0) {
                swallowRelease_ = true;
            }
            Drop(pos);
        }
        event->accept();
        return;
    }
    if (swallowRelease_ && event->button() == Qt::LeftButton) {
        swallowRelease_ = false;
        event->accept();
        return;
    }
    pressed_ = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (dragging_ || itemAt(event->position().toPoint()) == nullptr ||
        event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TreeWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (dropTarget_ != nullptr && itemFromIndex(index) == dropTarget_) {
        QStyleOptionViewItem target(option);
        target.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, target, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

QItemSelectionModel::SelectionFlags TreeWidget::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    const auto flags = QTreeWidget::selectionCommand(index, event);
    if (dragging_ || !index.isValid() ||
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

void TreeWidget::StartDrag(QPoint pos) {
    TTreeNode* node = pressNode_;
    pressed_ = false;
    pressNode_ = nullptr;
    dragging_ = true;
    inside_ = false;
    swallowRelease_ = false;
    viewport()->grabMouse();
    grabKeyboard();
    QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
    owner_->SetSelected(node);
    if (dragging_) {
        DragMove(pos);
    }
}

void TreeWidget::DragMove(QPoint pos) {
    if (!viewport()->rect().contains(pos)) {
        if (inside_) {
            inside_ = false;
            SetDropTarget(nullptr);
            owner_->RaiseDragOver(pos, dsDragLeave);
        }
        if (dragging_) {
            QGuiApplication::changeOverrideCursor(Qt::ForbiddenCursor);
        }
        return;
    }
    const TDragState state = inside_ ? dsDragMove : dsDragEnter;
    inside_ = true;
    SetDropTarget(itemAt(pos));
    const bool accept = owner_->RaiseDragOver(pos, state);
    if (dragging_) {
        QGuiApplication::changeOverrideCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    }
}

void TreeWidget::Drop(QPoint pos) {
    bool dropped = false;
    if (viewport()->rect().contains(pos)) {
        SetDropTarget(itemAt(pos));
        dropped = owner_->RaiseDragOver(pos, inside_ ? dsDragMove : dsDragEnter);
    }
    if (dragging_) {
        EndDrag(dropped, pos);
    }
}

void TreeWidget::EndDrag(bool dropped, QPoint pos) {
    if (!dragging_) {
        return;
    }
    ReleaseDrag();
    owner_->RaiseEndDrag(dropped, pos);
}

void TreeWidget::ReleaseDrag() {
    dragging_ = false;
    inside_ = false;
    pressed_ = false;
    viewport()->releaseMouse();
    releaseKeyboard();
    QGuiApplication::restoreOverrideCursor();
    SetDropTarget(nullptr);
}

void TreeWidget::SetDropTarget(QTreeWidgetItem* item) {
    if (item == dropTarget_) {
        return;
    }
    dropTarget_ = item;
    viewport()->update();
}
