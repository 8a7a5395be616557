#pragma once

#include "forms/control.h"

#include <string>

class ListWidget;

// A list of texts, each with a pointer the program keeps. OnClick is raised when the user
// changes the selection, never when the program does.
class TListBox : public TControl {
public:
    explicit TListBox(TWinControl* parent);
    ~TListBox() override;
    void SetItemHeight(int height);
    void Clear();
    void AddItem(const std::string& text, void* data);
    int Count() const;
    int ItemIndex() const;        // -1 with nothing selected
    void SetItemIndex(int index); // an index out of range leaves nothing selected
    void* Object(int index) const;
    std::string Item(int index) const;
    TNotifyEvent OnClick;

private:
    friend class ListWidget;
    ListWidget* List() const;
    void UserChanged();
    bool programChange_ = false;
    int lastIndex_ = -1;
};
