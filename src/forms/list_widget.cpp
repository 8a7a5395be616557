/*
 * Keeps a list view's selection to what the user picks and lets the selected rows be dragged with
 * the mouse. Presses and selection commands pass a filter before Qt's view acts on them. On top of
 * it a small state machine runs the drag: a press on a row arms it, a far enough move starts it,
 * and a release, Esc or lost focus ends it. While it runs, mouse moves, releases and keys serve
 * the drag and not the view.
 */
#include "forms/list_widget.h"

#include "forms/context_keys.h"
#include "forms/drag_grab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

ChoiceListView::ChoiceListView() {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int ChoiceListView::SelectedRow() const {
    if (selectionMode() == QAbstractItemView::ExtendedSelection) {
        // With several rows selectable the current row may be unselected, as after a Ctrl+click
        // that takes it out. With rows 2 and 5 selected and 7 current, the answer is 2.
        const QModelIndex current = selectionModel()->currentIndex();
        if (current.isValid() && selectionModel()->isSelected(current)) {
            return current.row();
        }
        const std::vector<int> rows = SelectedRows();
        return rows.empty() ? -1 : rows.front();
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

std::vector<int> ChoiceListView::SelectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // The ranges come in the order the selection was built, not by row: 5 picked before 2 to 3
    // gives 5, 2, 3 until sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ChoiceListView::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

void ChoiceListView::SelectRow(int row) {
    if (row >= 0 && row < model()->rowCount()) {
        const QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        // Clears the current row too, not just the selection.
        selectionModel()->clear();
    }
}

void ChoiceListView::mousePressEvent(QMouseEvent* event) {
    if (!indexAt(event->position().toPoint()).isValid() || event->button() != Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QListView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags ChoiceListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const auto flags = QListView::selectionCommand(index, event);
    if (selectionMode() == QAbstractItemView::ExtendedSelection) {
        return index.isValid() ? flags : QItemSelectionModel::NoUpdate;
    }
    // In single selection Ctrl on the selected row asks to deselect it; answering NoUpdate keeps
    // it. The multi-select branch above lets such flags through, since Ctrl must toggle rows
    // there.
    if (!index.isValid() ||
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

void ListWidget::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView would make the first row current here.
    QAbstractScrollArea::focusInEvent(event);
    // The base class skipped above would also have repainted the rows for the new focus state.
    viewport()->update();
}

void ListWidget::focusOutEvent(QFocusEvent* event) {
    if (dragging_) {
        EndDrag(QCursor::pos(), false);
    }
    ChoiceListView::focusOutEvent(event);
}

void ListWidget::mousePressEvent(QMouseEvent* event) {
    const QModelIndex row = indexAt(event->position().toPoint());
    // A press on a row among several selected keeps them selected until the release (Qt's
    // own way), so that they can be dragged together.
    pressed_ = ownDrag_ && event->button() == Qt::LeftButton && row.isValid();
    pressPos_ = event->position().toPoint();
    ChoiceListView::mousePressEvent(event);
}

void ListWidget::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const bool allowed = OnDragMove && OnDragMove(event->globalPosition().toPoint());
        // The callback may itself end the drag, for instance by taking the focus away, so
        // dragging_ is asked again before the pointer is changed.
        if (dragging_ && allowed != dropAllowed_) {
            dropAllowed_ = allowed;
            ShowDropAllowed(allowed);
        }
        return;
    }
    if (pressed_ && (event->buttons() & Qt::LeftButton) != 0) {
        // The press-and-move selection of the view stays off while a drag may start.
        if ((event->position().toPoint() - pressPos_).manhattanLength() >=
            QApplication::startDragDistance()) {
            StartDrag();
            // The same move goes through once more, now as a drag move, so the first point is
            // judged at once. StartDrag has set dragging_, so this goes only one level deep.
            mouseMoveEvent(event);
        }
        return;
    }
    ChoiceListView::mouseMoveEvent(event);
}

void ListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_) {
        if (event->button() == Qt::LeftButton) {
            EndDrag(event->globalPosition().toPoint(), true);
        }
        return;
    }
    pressed_ = false;
    ChoiceListView::mouseReleaseEvent(event);
}

void ListWidget::StartDrag() {
    pressed_ = false;
    dragging_ = true;
    // Starting from true, a refusal at the first point counts as a change and is shown.
    dropAllowed_ = true;
    GrabForDrag(*this);
}

void ListWidget::EndDrag(QPoint screenPos, bool dropped) {
    // Cleared before the grab is released and the callback runs: a focus loss that either causes
    // then finds no drag and cannot end it twice.
    dragging_ = false;
    ReleaseDragGrab(*this);
    if (OnDragEnd) {
        OnDragEnd(screenPos, dropped);
    }
}

void ListWidget::keyPressEvent(QKeyEvent* event) {
    if (dragging_) {
        event->accept();
        if (event->key() == Qt::Key_Escape) {
            EndDrag(QCursor::pos(), false);
        }
        return;
    }
    if (IsContextMenuKey(*event) && OnContextMenu) {
        event->accept();
        // No point is given for the keyboard; the receiver finds the menu's place.
        OnContextMenu({}, false);
        return;
    }
    ChoiceListView::keyPressEvent(event);
}

void ListWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (OnContextMenu) {
        OnContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
    }
}
