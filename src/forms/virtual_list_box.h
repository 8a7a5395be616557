#pragma once

#include "forms/control.h"

#include <functional>
#include <string>

class QAbstractListModel;
class ChoiceListView;

// A list box that holds only the number of its rows and asks OnData for a row's text when the
// row is drawn, so that a list of any length is replaced at once. OnClick is raised when the
// user changes the selection, never when the program does.
class TVirtualListBox : public TControl {
public:
    explicit TVirtualListBox(TWinControl* parent);
    ~TVirtualListBox() override;
    void SetItemHeight(int height);
    // The rows are asked for afresh; nothing is selected afterwards.
    void SetCount(int count);
    int Count() const { return count_; }
    // The rows are asked for afresh where shown; the selection and the scrolling stay.
    void RowsChanged();
    int ItemIndex() const;        // -1 with nothing selected
    void SetItemIndex(int index); // an index out of range leaves nothing selected
    // Up, Down, Page Up and Page Down pressed in control move this list's selection, as the
    // user would in the list itself: for a search field above its matches.
    void TakeArrowKeysFrom(TControl* control);

    // The text (Windows-1251) of row index.
    std::function<std::string(int index)> OnData;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick; // on a row

private:
    class Rows;
    ChoiceListView* View() const;
    void UserChanged();
    Rows* rows_;
    int count_ = 0;
    bool programChange_ = false;
};
