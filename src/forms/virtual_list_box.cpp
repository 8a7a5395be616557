/*
 * Shows a list through a Qt model that stores a row count and fetches a row's text from OnData
 * when the view asks for it. A new count resets the model; changed texts are announced by
 * dataChanged, which leaves the selection alone. Selection changes arrive at UserChanged, which
 * raises OnClick unless programChange_ marks them as made by SetCount or SetItemIndex.
 */
#include "forms/virtual_list_box.h"

#include "forms/dispatch.h"
#include "forms/item_height_delegate.h"
#include "forms/list_widget.h"
#include "forms/qt_text.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>

namespace {

// Hands the arrow keys of a control to a view.
class ArrowKeysTo : public QObject {
public:
    ArrowKeysTo(QAbstractItemView* view, QObject* parent) : QObject(parent), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // With a modifier, as in Shift+Down, the key stays with the watched control.
            if (key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                 key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
                QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
                QApplication::sendEvent(view_, &copy);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* view_;
};

} // namespace

class TVirtualListBox::Rows : public QAbstractListModel {
public:
    explicit Rows(TVirtualListBox* owner) : owner_(owner) {}
    void Detach() { owner_ = nullptr; }
    void Reset(int count) {
        beginResetModel();
        count_ = count;
        endResetModel();
    }
    void Changed() {
        // An empty list has no last row: index(-1) would be invalid.
        if (count_ > 0) {
            emit dataChanged(index(0), index(count_ - 1));
        }
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (owner_ == nullptr || role != Qt::DisplayRole || !owner_->OnData || index.row() < 0 ||
            index.row() >= count_) {
            return {};
        }
        std::string text;
        Dispatch([this, &index, &text] { text = owner_->OnData(index.row()); });
        return ToQString(text);
    }

private:
    TVirtualListBox* owner_;
    int count_ = 0;
};

TVirtualListBox::TVirtualListBox(TWinControl* parent)
    : TControl(parent, new ChoiceListView), rows_(new Rows(this)) {
    QListView* view = View();
    rows_->setParent(view);
    view->setModel(rows_);
    view->setTextElideMode(Qt::ElideNone);
    // setModel gives the view a new selection model, so this connection must come after it.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { UserChanged(); });
    QObject::connect(view, &QListView::doubleClicked, view, [this](const QModelIndex& index) {
        if (index.isValid()) {
            Raise(OnDblClick, this);
        }
    });
}

TVirtualListBox::~TVirtualListBox() {
    // The model belongs to the view and may outlive this object, so it must forget its owner. The
    // selection model sends its own signals and needs its own disconnect.
    rows_->Detach();
    View()->disconnect();
    View()->selectionModel()->disconnect();
}

ChoiceListView* TVirtualListBox::View() const {
    return static_cast<ChoiceListView*>(Widget());
}

void TVirtualListBox::SetItemHeight(int height) {
    // setItemDelegate takes no ownership; the view as parent deletes the delegate.
    View()->setItemDelegate(new ItemHeightDelegate(height, View()));
}

void TVirtualListBox::SetCount(int count) {
    programChange_ = true;
    count_ = count;
    rows_->Reset(count);
    programChange_ = false;
}

void TVirtualListBox::RowsChanged() {
    rows_->Changed();
}

int TVirtualListBox::ItemIndex() const {
    return View()->SelectedRow();
}

void TVirtualListBox::SetItemIndex(int index) {
    programChange_ = true;
    View()->SelectRow(index);
    programChange_ = false;
}

void TVirtualListBox::TakeArrowKeysFrom(TControl* control) {
    // The filter lives as long as the control's widget and keeps a plain pointer to the view,
    // which must exist while keys arrive. Keys passed on this way raise OnClick when they change
    // the selection.
    control->Widget()->installEventFilter(new ArrowKeysTo(View(), control->Widget()));
}

void TVirtualListBox::UserChanged() {
    if (!programChange_) {
        Raise(OnClick, this);
    }
}
