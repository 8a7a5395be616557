#pragma once

#include "forms/control.h"

#include <QPixmap>

#include <string>

// A button that takes no focus. Speed buttons with the same non-zero group index in one
// parent act as radio buttons: exactly one of them is down.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TWinControl* parent);
    void SetCaption(const std::string& caption);
    void SetFlat(bool flat);
    void SetGroupIndex(int index);
    void SetDown(bool down);
    bool Down() const;
    // numGlyphs 2: the left half is shown while enabled, the right half while disabled. The
    // bottom-left pixel's colour is transparent. A TPicture's double drawing is cut the same
    // way, for high-resolution screens.
    void SetGlyph(const QPixmap& glyph, int numGlyphs);
    // As a press by the user.
    void Click();
    TNotifyEvent OnClick;

private:
    int groupIndex_ = 0;
};
