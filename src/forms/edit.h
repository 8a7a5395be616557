#pragma once

#include "forms/control.h"

#include <string>

// A one-line text field.
class TEdit : public TControl {
public:
    explicit TEdit(TWinControl* parent);
    void SetText(std::string_view text);
    std::string Text() const;
    // Whether Text() is the typed text exactly: no character of it lacks a Windows-1251 byte.
    bool TextFitsCp1251() const;
    void SetReadOnly(bool readOnly);
    void SetColor(TColor color);
    // After every change of the text, typed or set by SetText.
    TNotifyEvent OnChange;
};
