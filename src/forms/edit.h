#pragma once

#include "forms/control.h"

#include <string>

// A one-line text field.
class TEdit : public TControl {
public:
    explicit TEdit(TWinControl* parent);
    void SetText(std::string_view text);
    std::string Text() const;
    void SetReadOnly(bool readOnly);
    void SetColor(TColor color);
    // After every change of the text, typed or set by SetText.
    TNotifyEvent OnChange;
};
