#pragma once

#include "forms/control.h"

#include <string>

// A line of text along the window's foot in a sunken frame, one panel wide: what the window
// tells of its state at a glance. The text is plain, never markup, and is cut at the frame's
// right edge rather than wrapped.
class TStatusBar : public TControl {
public:
    explicit TStatusBar(TWinControl* parent);
    void SetSimpleText(const std::string& text);
    std::string SimpleText() const;
};
