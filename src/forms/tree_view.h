#pragma once

#include "forms/control.h"
#include "forms/drag.h"
#include "forms/tree_node.h"

#include <QPoint>

#include <QIcon>
#include <QList>

#include <deque>
#include <functional>
#include <map>
#include <string>

class QTreeWidgetItem;
class TImageList;
class TreeStyle;
class TreeWidget;

// A tree of texts, each node with a pointer the program keeps. Clearing or destroying the
// tree raises no event.
class TTreeView : public TControl {
public:
    explicit TTreeView(TWinControl* parent);
    ~TTreeView() override;

    void SetImages(TImageList* images);
    void SetStateImages(TImageList* images);
    void SetIndent(int indent);
    void SetReadOnly(bool readOnly);
    void SetHideSelection(bool hide);
    void SetDragMode(TDragMode mode);
    void SetShowLines(bool show);
    void SetShowButtons(bool show);
    void SetShowRoot(bool show);

    void Clear();
    // A nullptr parent adds a top-level node. The node enters the widget with its images
    // already set, so that the widget hears of it once. The tree keeps a copy of text.
    TTreeNode* AddChild(TTreeNode* parent, std::string_view text, void* data, int imageIndex = 0,
                        int selectedIndex = 0);
    // The same, but the node keeps only the pointer: *text (Windows-1251) must live until the
    // next Clear or the tree's end, and a change of it shows at the node's next repaint.
    TTreeNode* AddChild(TTreeNode* parent, const BookText* text, void* data, int imageIndex = 0,
                        int selectedIndex = 0);
    // The nodes added from BeginUpdate on enter the widget together at EndUpdate, in the
    // order they were added: one insert for the widget in place of one a node. Until then
    // they can be neither opened nor selected.
    void BeginUpdate();
    void EndUpdate();
    int Count() const; // top-level nodes
    TTreeNode* TopItem(int index) const;
    TTreeNode* Selected() const { return selected_; }
    // Closing a branch that holds the selected node, by the user or by the program, selects
    // the closed node (an OnCollapsed, then an OnChange).

    // Raises OnChange unless node already is the selected one; opens node's collapsed
    // ancestors (an OnExpanded each) and scrolls it into view.
    void SetSelected(TTreeNode* node);
    // The node whose row holds the point (viewport coordinates), across the row's width.
    TTreeNode* GetNodeAt(int x, int y) const;
    TDragMode DragMode() const { return dragMode_; }
    bool Dragging() const { return dragging_; }
    // The node highlighted as the place of a drop while a drag lasts, or nullptr.
    TTreeNode* DropTarget() const;

    std::function<void(TObject*Sender, TTreeNode*Node)> OnChange, OnExpanded, OnCollapsed;
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                       bool& Accept)>
        OnDragOver;
    std::function<void(TObject* Sender, TObject* Target, int X, int Y)> OnEndDrag;

    // A drag that another control started, over the tree: with the mouse at screenPos over
    // the tree, the node there is highlighted and OnDragOver asked with that source; whether
    // the tree would take the drop there. Outside the tree nothing is highlighted and the
    // answer is no.
    bool DragOverFrom(TObject* source, QPoint screenPos);
    // That drag has ended or gone elsewhere: nothing stays highlighted.
    void EndDragFrom();
    // screenPos in the coordinates OnDragOver and OnEndDrag give.
    QPoint PlaceOf(QPoint screenPos) const;
    // The user asked for the context menu: a right click, the Menu key or Shift+F10. While the
    // tree has this event, a right click on a node first selects it as a left click does
    // (OnChange); by the keyboard the menu's place is the selected node's row.
    TContextPopupEvent OnContextPopup;

private:
    friend class TTreeNode;
    friend class TreeNodeItem;
    TreeWidget* Tree() const;
    static TTreeNode* NodeOf(const QTreeWidgetItem* item);
    // A text the tree owns, valid until the next Clear.
    const BookText* KeepText(std::string_view text);
    // The icon of a node with these images, made once for each pair.
    QIcon IconFor(int image, int selectedImage);
    void RaiseExpanded(TTreeNode* node, bool expanded);
    void SetNodeExpanded(TTreeNode* node, bool expanded);
    void UserSelectionChanged();
    void UserExpanded(QTreeWidgetItem* item, bool expanded);
    void UserAskedForMenu(QPoint screenPos, bool byMouse);
    // A branch closed over the selection takes the selection itself, as in a Windows tree,
    // so that the selected node never hides.
    void SelectIfAboveSelection(TTreeNode* node);
    bool RaiseDragOver(QPoint pos, TDragState state, TObject* source = nullptr); // Accept
    void RaiseEndDrag(bool dropped, QPoint pos);

    // The tree's own drag of a node (automatic drag mode), from the widget's reports of the
    // user's input.
    void ListenToWidget();
    void WidgetPressed(QTreeWidgetItem* item, QPoint pos);
    bool WidgetMoved(QPoint pos, Qt::MouseButtons buttons);
    bool WidgetReleased(QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    bool WidgetKey(int key);
    QPoint CursorPos() const;
    void StartDrag(QPoint pos);
    void DragMove(QPoint pos);
    void Drop(QPoint pos);
    void EndDrag(bool dropped, QPoint pos);
    void ReleaseDrag();

    TreeStyle* style_;
    TImageList* images_ = nullptr;
    std::map<std::pair<int, int>, QIcon> icons_;
    TImageList* stateImages_ = nullptr;
    TDragMode dragMode_ = dmManual;
    TTreeNode* selected_ = nullptr;
    bool quiet_ = false;            // while the layer itself changes the widget
    bool clearing_ = false;         // the nodes' texts may be gone
    unsigned generation_ = 0;       // counts the clears
    std::deque<BookText> ownTexts_; // the texts given by value or edited in the widget
    bool updating_ = false;
    QList<QTreeWidgetItem*> pendingTop_; // top-level items held back until EndUpdate
    bool pressed_ = false;               // left button down on a node, no drag yet
    QPoint pressPos_;
    TTreeNode* pressNode_ = nullptr;
    bool dragging_ = false;
    bool inside_ = false;
    bool foreignInside_ = false;  // another control's drag is over the tree
    bool swallowRelease_ = false; // the drag ended while the left button is still down
};
