#include "forms/list_widget.h"

#include <QMouseEvent>

ChoiceListView::ChoiceListView() {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    if (!index.isValid() ||
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

void ListWidget::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView would make the first row current here.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}
