#pragma once

#include "forms/control.h"

#include <string>

class TButton : public TControl {
public:
    explicit TButton(TWinControl* parent);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void Click(); // as a press by the user
    TNotifyEvent OnClick;

protected:
    // After a click whose OnClick completed.
    virtual void Clicked() {}
};
