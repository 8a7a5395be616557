#pragma once

#include "core/book_text.h"
#include "forms/control.h"
#include "forms/drag.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ListWidget;
class TTreeView;

// A list of texts, each with a pointer the program keeps. OnClick is raised when the user
// changes the selection, never when the program does. A row holds only where its text is and
// the program's pointer; the text is converted for Qt when the row is drawn.
class TListBox : public TControl {
public:
    explicit TListBox(TWinControl* parent);
    ~TListBox() override;
    void SetItemHeight(int height);
    void Clear();
    // The row shows *text, which must stay alive and unchanged until the next Clear or the
    // list's end: the list keeps only the pointer.
    void AddItem(const BookText* text, void* data);
    // The row shows a copy of text that the list keeps.
    void AddItem(std::string_view text, void* data);
    // The Clear and the rows added from BeginUpdate on reach the view together at EndUpdate, in
    // one reset of its rows, which leaves nothing selected. Until then the selection is
    // neither read nor set.
    void BeginUpdate();
    void EndUpdate();
    int Count() const;
    // With several rows selectable: the current row where it is selected, else the first
    // selected; -1 with nothing selected.
    int ItemIndex() const;
    void SetItemIndex(int index); // an index out of range leaves nothing selected
    void* Object(int index) const;
    // Lets the user select several rows (Shift, Ctrl, Ctrl+A); OnClick then comes for any
    // change of the selection. SetItemIndex still selects one row alone.
    void SetMultiSelect(bool multi);
    // The selected rows, in their order.
    std::vector<int> SelectedIndexes() const;
    std::string Item(int index) const;
    TNotifyEvent OnClick;
    // The user asked for the context menu: a right click, the Menu key or Shift+F10. While the
    // list has this event, a right click on a row first selects it as a left click does
    // (OnClick); by the keyboard the menu's place is the selected row.
    TContextPopupEvent OnContextPopup;

    // In dmAutomatic the user drags the selected rows with the mouse onto a drag target: its
    // drag-over event is asked on every move (the source: this list), and the drag ends with
    // OnEndDrag, Target the control that took the drop (X, Y in its coordinates), or nullptr:
    // refused, released elsewhere, or cancelled by Esc.
    void SetDragMode(TDragMode mode);
    void AddDragTarget(TTreeView* target);
    bool Dragging() const;
    std::function<void(TObject* Sender, TObject* Target, int X, int Y)> OnEndDrag;

private:
    class Rows;
    ListWidget* List() const;
    void UserChanged();
    void UserAskedForMenu(QPoint screenPos, bool byMouse);
    bool DragMoved(QPoint screenPos);
    void DragEnded(QPoint screenPos, bool dropped);
    std::vector<TTreeView*> dragTargets_;
    Rows* rows_;
    int updates_ = 0;
    bool programChange_ = false;
    // The selected row and the rows selected when OnClick last came: a range may swap one
    // row for another and leave the same row selected and as many rows.
    int lastIndex_ = -1;
    std::vector<int> lastRows_;
};
