/*
 * Keeps rows of text with a caller's data pointer in a Qt model, shows them in a ListWidget and
 * turns the view's selection, menu and drag callbacks into the control's events. Rows are
 * announced one by one, or changed silently between BeginUpdate and EndUpdate, which reset the
 * model. programChange_ and updates_ mark the program's own changes, so that they raise no
 * OnClick. During a drag the registered trees are asked whether they take it, and OnEndDrag names
 * the taker.
 */
#include "forms/list_box.h"

#include "forms/tree_view.h"

#include "core/exceptions.h"
#include "forms/dispatch.h"
#include "forms/item_height_delegate.h"
#include "forms/list_widget.h"
#include "forms/qt_text.h"

#include <QAbstractListModel>

#include <deque>
#include <utility>
#include <vector>

// The rows as the view sees them. Between BeginReset and EndReset the rows change without a
// word to the view; otherwise each appended row is announced.
class TListBox::Rows : public QAbstractListModel {
public:
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    // Rows may point into owned_, so both are emptied together. The view is not told, so this
    // belongs inside a reset.
    void Clear() {
        rows_.clear();
        owned_.clear();
    }

    // Only the pointer is kept: the text must live as long as its row. Qt wants the new row's
    // index before it is added: with three rows, 3 to 3.
    void Append(const BookText* text, void* data, bool announce) {
        const int row = Count();
        if (announce) {
            beginInsertRows(QModelIndex(), row, row);
        }
        rows_.push_back({text, data});
        if (announce) {
            endInsertRows();
        }
    }

    // A text the list keeps itself; a deque, so that the ones kept before stay where they are.
    const BookText* Own(std::string_view text) { return &owned_.emplace_back(text); }

    int Count() const { return static_cast<int>(rows_.size()); }
    const BookText& Text(int row) const { return *rows_[static_cast<std::size_t>(row)].text; }
    void* Data(int row) const { return rows_[static_cast<std::size_t>(row)].data; }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : Count();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || index.row() < 0 ||
            index.row() >= Count()) {
            return {};
        }
        return ToQString(Text(index.row()));
    }

private:
    struct Row {
        const BookText* text;
        void* data;
    };
    std::vector<Row> rows_;
    std::deque<BookText> owned_;
};

TListBox::TListBox(TWinControl* parent) : TControl(parent, new ListWidget), rows_(new Rows) {
    ListWidget* list = List();
    rows_->setParent(list);
    list->setModel(rows_);
    // setModel gives the view a new selection model, so this connection has to come after it.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list,
                     [this] { UserChanged(); });
    list->OnContextMenu = [this](QPoint at, bool byMouse) { UserAskedForMenu(at, byMouse); };
}

// The callbacks capture this, and the widget outlives this body, so they are cut first.
TListBox::~TListBox() {
    List()->OnContextMenu = nullptr;
    List()->OnDragMove = nullptr;
    List()->OnDragEnd = nullptr;
    List()->disconnect();
    List()->selectionModel()->disconnect();
}

ListWidget* TListBox::List() const {
    return static_cast<ListWidget*>(Widget());
}

void TListBox::SetItemHeight(int height) {
    List()->setItemDelegate(new ItemHeightDelegate(height, List()));
}

void TListBox::Clear() {
    BeginUpdate();
    rows_->Clear();
    EndUpdate();
}

void TListBox::AddItem(const BookText* text, void* data) {
    programChange_ = true;
    rows_->Append(text, data, updates_ == 0);
    programChange_ = false;
}

void TListBox::AddItem(std::string_view text, void* data) {
    AddItem(rows_->Own(text), data);
}

// Updates nest: two calls take updates_ from 0 to 2, and only the first begins a reset, which the
// second EndUpdate ends.
void TListBox::BeginUpdate() {
    if (updates_++ == 0) {
        rows_->BeginReset();
    }
}

void TListBox::EndUpdate() {
    if (--updates_ == 0) {
        programChange_ = true;
        rows_->EndReset();
        programChange_ = false;
        // Forgotten, so that choosing the same row number again after a refill counts as a change.
        lastIndex_ = -1;
        lastRows_.clear();
    }
}

int TListBox::Count() const {
    return rows_->Count();
}

int TListBox::ItemIndex() const {
    return List()->SelectedRow();
}

void TListBox::SetItemIndex(int index) {
    programChange_ = true;
    List()->SelectRow(index);
    programChange_ = false;
    // Read back from the view, so that UserChanged compares with what is really selected.
    lastIndex_ = ItemIndex();
    lastRows_ = SelectedIndexes();
}

void TListBox::SetMultiSelect(bool multi) {
    List()->SetMultiSelect(multi);
}

std::vector<int> TListBox::SelectedIndexes() const {
    return List()->SelectedRows();
}

void* TListBox::Object(int index) const {
    CheckListIndex(index, Count());
    return rows_->Data(index);
}

std::string TListBox::Item(int index) const {
    CheckListIndex(index, Count());
    return std::string(rows_->Text(index));
}

void TListBox::UserChanged() {
    if (programChange_ || updates_ > 0) {
        return;
    }
    const int index = ItemIndex();
    std::vector<int> rows = SelectedIndexes();
    // Both are compared: going from row 2 to rows 2 and 4 is a change even if the index stays 2.
    if (index == lastIndex_ && rows == lastRows_) {
        return;
    }
    // Stored before the event, so that a handler changing the selection is not overwritten
    // afterwards.
    lastIndex_ = index;
    lastRows_ = std::move(rows);
    Raise(OnClick, this);
}

void TListBox::UserAskedForMenu(QPoint screenPos, bool byMouse) {
    if (!OnContextPopup) {
        return;
    }
    ListWidget* list = List();
    QPoint at = screenPos;
    if (byMouse) {
        const QModelIndex row = list->indexAt(list->viewport()->mapFromGlobal(screenPos));
        if (row.isValid()) {
            list->SelectRow(row.row()); // the user's choice: raises OnClick
        }
    } else if (const int index = ItemIndex(); index >= 0) {
        const QModelIndex row = rows_->index(index, 0);
        // Scrolling comes first, because visualRect depends on the scroll position.
        list->scrollTo(row);
        at = list->viewport()->mapToGlobal(list->visualRect(row).bottomLeft());
    } else {
        at = list->viewport()->mapToGlobal(QPoint(0, 0));
    }
    Dispatch([this, at] { OnContextPopup(this, at); });
}

void TListBox::SetDragMode(TDragMode mode) {
    ListWidget* list = List();
    list->SetOwnDrag(mode == dmAutomatic);
    list->OnDragMove = [this](QPoint at) { return DragMoved(at); };
    list->OnDragEnd = [this](QPoint at, bool dropped) { DragEnded(at, dropped); };
}

void TListBox::AddDragTarget(TTreeView* target) {
    dragTargets_.push_back(target);
}

bool TListBox::Dragging() const {
    return List()->Dragging();
}

bool TListBox::DragMoved(QPoint screenPos) {
    bool accept = false;
    for (TTreeView* target : dragTargets_) {
        // The call stands before the ||, so that every tree hears of the move even after one has
        // accepted.
        accept = target->DragOverFrom(this, screenPos) || accept;
    }
    return accept;
}

void TListBox::DragEnded(QPoint screenPos, bool dropped) {
    TTreeView* taker = nullptr;
    for (TTreeView* target : dragTargets_) {
        // The first tree to accept at the release point wins; later ones are not asked, but each
        // is told that the drag ended. After a cancelled or refused drop, OnEndDrag gets a null
        // taker and 0, 0.
        if (dropped && taker == nullptr && target->DragOverFrom(this, screenPos)) {
            taker = target;
        }
        target->EndDragFrom();
    }
    const QPoint at = taker != nullptr ? taker->PlaceOf(screenPos) : QPoint();
    Dispatch([this, taker, at] {
        if (OnEndDrag) {
            OnEndDrag(this, taker, at.x(), at.y());
        }
    });
}
