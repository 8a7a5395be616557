#pragma once

#include "forms/control.h"

#include <string>

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// bkOK: the form's default button (Enter), modal result 1, check glyph. bkCancel: pressed by
// Esc, modal result 2, cross glyph. The modal result is set after OnClick.
class TBitBtn : public TControl {
public:
    explicit TBitBtn(TWinControl* parent);
    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return kind_; }
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // As a press by the user: OnClick, then the kind's modal result. Nothing while disabled.
    void Click();
    TNotifyEvent OnClick;

private:
    TBitBtnKind kind_ = bkCustom;
};
