#pragma once

#include "forms/control.h"

#include <string>

enum TScrollStyle { ssNone, ssVertical };

// A multi-line text field that wraps long lines. Enter breaks the line; Tab moves the focus.
class TMemo : public TControl {
public:
    explicit TMemo(TWinControl* parent);
    void SetText(std::string_view text); // CR, LF and CR LF each break a line
    std::string Text() const;            // CR LF between lines
    void SetReadOnly(bool readOnly);
    void SetColor(TColor color);
    void SetScrollBars(TScrollStyle style);
    // After every change of the text, typed or set by SetText.
    TNotifyEvent OnChange;
};
