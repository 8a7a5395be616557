/*
 * Offers the user's input to the callbacks ahead of Qt's tree handling; for moves, releases and
 * keys an answer of true ends it there. A left press on a node is reported and still goes on to
 * Qt, which selects. grabbed_, set from GrabForDrag to ReleaseDrag, shuts off presses, double
 * clicks, the context menu and selection by input. The drop target is painted like a selected row
 * while the real selection stays as it was.
 */
#include "forms/tree_widget.h"

#include "forms/context_keys.h"
#include "forms/drag_grab.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

bool TreeWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && OnWindowDeactivate) {
        OnWindowDeactivate();
    }
    return QTreeWidget::event(event);
}

void TreeWidget::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView would make the first node current here.
    QAbstractScrollArea::focusInEvent(event);
    // The skipped QAbstractItemView handler would also have repainted the rows, whose look can
    // depend on the focus.
    viewport()->update();
}

void TreeWidget::focusOutEvent(QFocusEvent* event) {
    if (OnFocusOut) {
        OnFocusOut();
    }
    QTreeWidget::focusOutEvent(event);
}

void TreeWidget::keyPressEvent(QKeyEvent* event) {
    // OnKey comes before the menu check, so a drag that uses up the keys also keeps the menu from
    // opening.
    if (OnKey && OnKey(event->key())) {
        event->accept();
        return;
    }
    if (IsContextMenuKey(*event) && OnContextMenu) {
        event->accept();
        OnContextMenu({}, false);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // While a drag holds the mouse, the right button drops.
    if (!grabbed_ && OnContextMenu) {
        OnContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
    }
}

void TreeWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (grabbed_) {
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
    if (OnPress) {
        OnPress(item, pos);
    }
    QTreeWidget::mousePressEvent(event);
}

void TreeWidget::mouseMoveEvent(QMouseEvent* event) {
    if (OnMove && OnMove(event->position().toPoint(), event->buttons())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (OnRelease && OnRelease(event->position().toPoint(), event->button(), event->buttons())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void TreeWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (grabbed_ || itemAt(event->position().toPoint()) == nullptr ||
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
        // The flag goes into a copy for this one row; the selection model is not touched, so no
        // selection signal follows.
        target.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, target, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

// NoUpdate keeps the present selection. A Ctrl+click on the selected row, which would deselect or
// toggle it, therefore leaves it selected, and so does an invalid index, as from the empty area.
QItemSelectionModel::SelectionFlags TreeWidget::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    const auto flags = QTreeWidget::selectionCommand(index, event);
    if (grabbed_ || !index.isValid() ||
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

void TreeWidget::GrabForDrag() {
    grabbed_ = true;
    ::GrabForDrag(*this);
}

void TreeWidget::ReleaseDrag() {
    grabbed_ = false;
    ReleaseDragGrab(*this);
    SetDropTarget(nullptr);
}

// The leading :: reaches the free function of the same name; without it this method would call
// itself endlessly.
void TreeWidget::ShowDropAllowed(bool allowed) {
    ::ShowDropAllowed(allowed);
}

void TreeWidget::SetDropTarget(QTreeWidgetItem* item) {
    // Drag moves within one row arrive here with the same item and cost no repaint. A change
    // repaints the whole viewport, which covers both the old row and the new.
    if (item == dropTarget_) {
        return;
    }
    dropTarget_ = item;
    viewport()->update();
}
