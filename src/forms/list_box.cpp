#include "forms/list_box.h"

#include "core/exceptions.h"
#include "forms/dispatch.h"
#include "forms/item_height_delegate.h"
#include "forms/list_widget.h"
#include "forms/qt_text.h"

#include <QMouseEvent>

#include <utility>

void ListWidget::focusInEvent(QFocusEvent* event) {
    // QAbstractItemView would make the first item current here.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button selects, and a click on the empty area changes nothing.
    if (!indexAt(event->position().toPoint()).isValid() || event->button() != Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QListWidget::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags ListWidget::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const {
    const auto flags = QListWidget::selectionCommand(index, event);
    if (!index.isValid() ||
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return QItemSelectionModel::NoUpdate;
    }
    return flags;
}

namespace {

// An item holding its text and the program's pointer itself: a plain item keeps each in a
// list of role values, two allocations more an item, which a long list feels.
class ListItem : public QListWidgetItem {
public:
    static constexpr int kType = QListWidgetItem::UserType + 1;
    ListItem(QString text, void* data)
        : QListWidgetItem(nullptr, kType), text_(std::move(text)), data_(data) {}

    QVariant data(int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            return text_;
        }
        return QListWidgetItem::data(role);
    }

    void setData(int role, const QVariant& value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            text_ = value.toString();
        }
        QListWidgetItem::setData(role, value);
    }

    void* Data() const { return data_; }

private:
    QString text_;
    void* data_;
};

void* DataOf(const QListWidgetItem* item) {
    return item->type() == ListItem::kType ? static_cast<const ListItem*>(item)->Data() : nullptr;
}

} // namespace

TListBox::TListBox(TWinControl* parent) : TControl(parent, new ListWidget) {
    ListWidget* list = List();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    list->setUniformItemSizes(true);
    list->setDragEnabled(false);
    // Long texts are cut at the right edge, as in classic Windows list boxes.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { UserChanged(); });
}

TListBox::~TListBox() {
    List()->disconnect();
}

ListWidget* TListBox::List() const {
    return static_cast<ListWidget*>(Widget());
}

void TListBox::SetItemHeight(int height) {
    List()->setItemDelegate(new ItemHeightDelegate(height, List()));
}

void TListBox::Clear() {
    programChange_ = true;
    List()->clear();
    programChange_ = false;
    lastIndex_ = -1;
}

void TListBox::AddItem(const std::string& text, void* data) {
    auto* item = new ListItem(ToQString(text), data);
    programChange_ = true;
    List()->addItem(item);
    programChange_ = false;
}

int TListBox::Count() const {
    return List()->count();
}

int TListBox::ItemIndex() const {
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.front());
}

void TListBox::SetItemIndex(int index) {
    ListWidget* list = List();
    programChange_ = true;
    if (index >= 0 && index < list->count()) {
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(index));
    } else {
        list->clearSelection();
        list->setCurrentItem(nullptr);
    }
    programChange_ = false;
    lastIndex_ = ItemIndex();
}

void* TListBox::Object(int index) const {
    CheckListIndex(index, Count());
    return DataOf(List()->item(index));
}

std::string TListBox::Item(int index) const {
    CheckListIndex(index, Count());
    return FromQString(List()->item(index)->text());
}

void TListBox::UserChanged() {
    if (programChange_) {
        return;
    }
    const int index = ItemIndex();
    if (index == lastIndex_) {
        return;
    }
    lastIndex_ = index;
    Raise(OnClick, this);
}
