/*
 * Wraps the tree widget, whose items are the nodes themselves, and turns what happens in it into
 * events. Changes made by the program set quiet_ around the widget call and raise their events
 * themselves; changes made by the user arrive as widget signals, which are ignored while quiet_ is
 * set. selected_ remembers the last selection reported, and generation_ counts the calls of Clear,
 * so that a method can tell after an event whether its node pointers still hold. Between
 * BeginUpdate and EndUpdate new top nodes wait in pendingTop_, and the counting and indexing
 * methods include them.
 */
#include "forms/tree_view.h"

#include "core/exceptions.h"
#include "forms/dispatch.h"
#include "forms/image_list.h"
#include "forms/tree_node_item.h"
#include "forms/tree_style.h"
#include "forms/tree_widget.h"

#include <QApplication>
#include <QHeaderView>

#include <utility>
#include <vector>

TTreeView::TTreeView(TWinControl* parent)
    : TControl(parent, new TreeWidget), style_(new TreeStyle) {
    TreeWidget* tree = Tree();
    tree->setStyle(style_);
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setDragEnabled(false);
    tree->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree->setAcceptDrops(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setAutoExpandDelay(-1);
    // Every row is one line with one icon. Told so, the view finds where a row stands by
    // counting rows: otherwise it asks every row before it for its height, which at 200,000
    // records made selecting the last group take a third of a second after every fill.
    tree->setUniformRowHeights(true);
    QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree,
                     [this] { UserSelectionChanged(); });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                     [this](QTreeWidgetItem* item) { UserExpanded(item, true); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                     [this](QTreeWidgetItem* item) { UserExpanded(item, false); });
    tree->OnContextMenu = [this](QPoint at, bool byMouse) { UserAskedForMenu(at, byMouse); };
    ListenToWidget();
}

TTreeView::~TTreeView() {
    quiet_ = true;
    // This cuts the signals only. The callbacks below are not signals and have to be emptied one
    // by one.
    Tree()->disconnect();
    // The widget outlives this object by a moment: it must report nothing more.
    TreeWidget* tree = Tree();
    tree->OnPress = nullptr;
    tree->OnMove = nullptr;
    tree->OnRelease = nullptr;
    tree->OnKey = nullptr;
    tree->OnFocusOut = nullptr;
    tree->OnWindowDeactivate = nullptr;
    tree->OnContextMenu = nullptr;
    if (dragging_) {
        ReleaseDrag();
    }
    pressNode_ = nullptr;
    pressed_ = false;
    tree->ForgetItems();
    // The items read this object and the texts behind them: they go before either does.
    clearing_ = true;
    tree->clear();
    // Nodes still held back were never handed to the widget, so its clear() does not reach them.
    qDeleteAll(pendingTop_);
    // The widget still uses the style until it is deleted, right after this.
    style_->deleteLater();
}

TreeWidget* TTreeView::Tree() const {
    return static_cast<TreeWidget*>(Widget());
}

void TTreeView::SetImages(TImageList* images) {
    images_ = images;
    // The cached icons were drawn from the previous list.
    icons_.clear();
    if (images != nullptr) {
        Tree()->setIconSize(QSize(images->Width(), images->Height()));
    }
    // The items draw their icons from the images: their rows are measured and drawn anew.
    Tree()->RelayoutItems();
}

void TTreeView::SetStateImages(TImageList* images) {
    // No node carries a state image index, so these are never drawn.
    stateImages_ = images;
}

void TTreeView::SetIndent(int indent) {
    Tree()->setIndentation(indent);
}

void TTreeView::SetReadOnly(bool readOnly) {
    // When editing is allowed, it starts with the platform's edit key or a click on the row
    // already selected.
    Tree()->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::SelectedClicked);
}

void TTreeView::SetHideSelection(bool hide) {
    QPalette palette = Tree()->palette();
    const QPalette standard = QApplication::palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Only the inactive colours change. Giving them the active ones keeps the selection
        // equally strong while the window is inactive; hiding puts the standard inactive ones
        // back.
        palette.setBrush(QPalette::Inactive, role,
                         hide ? standard.brush(QPalette::Inactive, role)
                              : standard.brush(QPalette::Active, role));
    }
    Tree()->setPalette(palette);
}

void TTreeView::SetDragMode(TDragMode mode) {
    dragMode_ = mode;
}

void TTreeView::SetShowLines(bool show) {
    style_->SetShowLines(show);
    // The widget does not notice a flag changed inside its style, so the repaint is requested
    // here.
    Tree()->viewport()->update();
}

void TTreeView::SetShowButtons(bool show) {
    style_->SetShowButtons(show);
    Tree()->viewport()->update();
}

void TTreeView::SetShowRoot(bool show) {
    Tree()->setRootIsDecorated(show);
}

void TTreeView::Clear() {
    // Qt reports the old current node going away; the records behind the nodes may be gone.
    quiet_ = true;
    clearing_ = true;
    pressNode_ = nullptr;
    pressed_ = false;
    Tree()->ForgetItems();
    Tree()->clear();
    qDeleteAll(pendingTop_);
    pendingTop_.clear();
    clearing_ = false;
    quiet_ = false;
    // A method that was waiting for an event handler compares this number and stops using its
    // nodes. The selection is dropped without an OnChange.
    ++generation_;
    selected_ = nullptr;
    // The nodes point into these texts, so the texts go after them.
    ownTexts_.clear();
}

// The view keeps a copy of text, so the caller's may go at once.
TTreeNode* TTreeView::AddChild(TTreeNode* parent, std::string_view text, void* data, int imageIndex,
                               int selectedIndex) {
    return AddChild(parent, KeepText(text), data, imageIndex, selectedIndex);
}

// The node stores the pointer, not a copy: text must stay alive and in place until the node is
// gone or its caption is edited.
TTreeNode* TTreeView::AddChild(TTreeNode* parent, const BookText* text, void* data, int imageIndex,
                               int selectedIndex) {
    auto* item = new TreeNodeItem(this, text, data, imageIndex, selectedIndex);
    quiet_ = true;
    if (parent != nullptr) {
        TreeNodeItem::Of(parent)->addChild(item); // without a signal while the parent is held back
    } else if (updating_) {
        pendingTop_.append(item);
    } else {
        Tree()->addTopLevelItem(item);
    }
    quiet_ = false;
    return item;
}

// Nodes keep the returned address, so ownTexts_ must not move its elements as it grows. A text
// replaced by an edit stays in it.
const BookText* TTreeView::KeepText(std::string_view text) {
    return &ownTexts_.emplace_back(std::move(text));
}

// A flag, not a depth: the first EndUpdate ends the update, however many BeginUpdate calls came
// before.
void TTreeView::BeginUpdate() {
    updating_ = true;
}

void TTreeView::EndUpdate() {
    updating_ = false;
    if (pendingTop_.isEmpty()) {
        return;
    }
    quiet_ = true;
    // The widget takes the whole list in one insertion instead of one for each node.
    Tree()->addTopLevelItems(pendingTop_);
    quiet_ = false;
    pendingTop_.clear();
}

int TTreeView::Count() const {
    return Tree()->topLevelItemCount() + static_cast<int>(pendingTop_.size());
}

TTreeNode* TTreeView::TopItem(int index) const {
    CheckListIndex(index, Count());
    // The held-back nodes were all added after those in the widget.
    const int shown = Tree()->topLevelItemCount();
    // With three nodes in the widget and two held back, index 4 is pendingTop_[1].
    return NodeOf(index < shown ? Tree()->topLevelItem(index) : pendingTop_[index - shown]);
}

// Opens the closed ancestors of node, selects it, scrolls to it and then raises OnChange. A null
// node clears the selection; the node already selected does nothing, not even scroll.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) {
        return;
    }
    TreeWidget* tree = Tree();
    if (node != nullptr) {
        const unsigned generation = generation_;
        std::vector<TTreeNode*> ancestors;
        for (TTreeNode* above = node->Parent(); above != nullptr; above = above->Parent()) {
            ancestors.push_back(above);
        }
        // The list was gathered from the node upward, so walking it backwards opens the outermost
        // ancestor first.
        for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
            if (!(*it)->Expanded()) {
                SetNodeExpanded(*it, true);
                // A handler of that event may have rebuilt the tree: the nodes are gone.
                if (generation != generation_) {
                    return;
                }
            }
        }
    }
    // Without this, UserSelectionChanged would answer the widget's signal and OnChange would be
    // raised twice.
    quiet_ = true;
    if (node != nullptr) {
        QTreeWidgetItem* item = TreeNodeItem::Of(node);
        tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
        tree->scrollToItem(item);
    } else {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
    }
    quiet_ = false;
    // Set before the event, so that the handler sees the new selection and selecting the same node
    // again from inside it returns at once.
    selected_ = node;
    Dispatch([this, node] {
        if (OnChange) {
            OnChange(this, node);
        }
    });
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    const QWidget* viewport = Tree()->viewport();
    if (x < 0 || x >= viewport->width() || y < 0 || y >= viewport->height()) {
        return nullptr;
    }
    // The row counts across its whole width, the indent and the free space included.
    const QModelIndex index = Tree()->indexAt(QPoint(0, y));
    if (!index.isValid()) {
        return nullptr;
    }
    return NodeOf(Tree()->itemFromIndex(index));
}

TTreeNode* TTreeView::DropTarget() const {
    return NodeOf(Tree()->DropTarget());
}

TTreeNode* TTreeView::NodeOf(const QTreeWidgetItem* item) {
    return TreeNodeItem::NodeOf(item);
}

QIcon TTreeView::IconFor(int image, int selectedImage) {
    // The first request for a pair creates an empty entry, which is then filled: {2, 3} shows
    // image 2 normally and image 3 while selected. Without images it stays empty.
    QIcon& icon = icons_[{image, selectedImage}];
    if (icon.isNull()) {
        if (images_ != nullptr) {
            images_->Image(image).AddTo(icon, QIcon::Normal);
            images_->Image(selectedImage).AddTo(icon, QIcon::Selected);
        }
    }
    return icon;
}

void TTreeView::RaiseExpanded(TTreeNode* node, bool expanded) {
    // A reference to the member itself, so whether a handler is set is tested when the event is
    // dispatched.
    const auto& handler = expanded ? OnExpanded : OnCollapsed;
    Dispatch([this, node, &handler] {
        if (handler) {
            handler(this, node);
        }
    });
}

void TTreeView::SetNodeExpanded(TTreeNode* node, bool expanded) {
    if (!node->HasChildren()) {
        return;
    }
    QTreeWidgetItem* item = TreeNodeItem::Of(node);
    // Clear deletes node and item alike, so neither may be touched after the event if this number
    // has changed.
    const unsigned generation = generation_;
    RaiseExpanded(node, expanded);
    // A handler may have rebuilt the tree.
    if (generation != generation_) {
        return;
    }
    quiet_ = true;
    item->setExpanded(expanded);
    quiet_ = false;
    if (!expanded) {
        SelectIfAboveSelection(node);
    }
}

// Picks the place of the menu in screen coordinates: the pointer for the mouse, the bottom left of
// the selected row for the keyboard, or the view's top left corner when nothing is selected.
void TTreeView::UserAskedForMenu(QPoint screenPos, bool byMouse) {
    if (!OnContextPopup || dragging_) {
        return;
    }
    TreeWidget* tree = Tree();
    QPoint at = screenPos;
    if (byMouse) {
        // A click on free space leaves the selection as it is.
        if (QTreeWidgetItem* item = tree->itemAt(tree->viewport()->mapFromGlobal(screenPos))) {
            tree->setCurrentItem(item); // the user's choice: raises OnChange
        }
    } else if (selected_ != nullptr) {
        QTreeWidgetItem* item = TreeNodeItem::Of(selected_);
        // Scrolling comes first, since the row's rectangle is measured where the row then stands.
        tree->scrollToItem(item);
        at = tree->viewport()->mapToGlobal(tree->visualItemRect(item).bottomLeft());
    } else {
        at = tree->viewport()->mapToGlobal(QPoint(0, 0));
    }
    Dispatch([this, at] { OnContextPopup(this, at); });
}

void TTreeView::UserSelectionChanged() {
    if (quiet_) {
        return;
    }
    const QList<QTreeWidgetItem*> items = Tree()->selectedItems();
    TTreeNode* node = items.isEmpty() ? nullptr : NodeOf(items.front());
    // The widget may report a selection that is already known; OnChange is raised only for a
    // different node.
    if (node == selected_) {
        return;
    }
    selected_ = node;
    Dispatch([this, node] {
        if (OnChange) {
            OnChange(this, node);
        }
    });
}

// Here the widget has opened or closed the row before the event is raised, the reverse of
// SetNodeExpanded.
void TTreeView::UserExpanded(QTreeWidgetItem* item, bool expanded) {
    if (quiet_) {
        return;
    }
    TTreeNode* node = NodeOf(item);
    if (node == nullptr || !node->HasChildren()) {
        return;
    }
    const unsigned generation = generation_;
    RaiseExpanded(node, expanded);
    // After a rebuild node is a dangling pointer, so the number is compared before it is used.
    if (!expanded && generation == generation_) {
        SelectIfAboveSelection(node);
    }
}

// Closing a node hides a selection beneath it, so the selection moves up to that node, with its
// OnChange. The walk starts at the parent of the selected node: with C selected inside B inside A,
// closing A selects A, while closing C changes nothing.
void TTreeView::SelectIfAboveSelection(TTreeNode* node) {
    for (const TTreeNode* above = selected_ != nullptr ? selected_->Parent() : nullptr;
         above != nullptr; above = above->Parent()) {
        if (above == node) {
            SetSelected(node);
            return;
        }
    }
}

bool TTreeView::RaiseDragOver(QPoint pos, TDragState state, TObject* source) {
    // The handler gets accept by reference, starting as true, so one that leaves it alone accepts.
    // With no handler the answer is no.
    bool accept = static_cast<bool>(OnDragOver);
    // No source given means the drag began in this tree.
    TObject* from = source != nullptr ? source : this;
    const bool completed = Dispatch([this, from, pos, state, &accept] {
        if (OnDragOver) {
            OnDragOver(this, from, pos.x(), pos.y(), state, accept);
        }
    });
    // If Dispatch reports false, the drop is refused whatever accept holds.
    return completed && accept;
}

void TTreeView::RaiseEndDrag(bool dropped, QPoint pos) {
    Dispatch([this, dropped, pos] {
        if (OnEndDrag) {
            // The target is this tree after a drop and null otherwise, which is how the handler
            // tells the two apart.
            OnEndDrag(this, dropped ? this : nullptr, pos.x(), pos.y());
        }
    });
}
