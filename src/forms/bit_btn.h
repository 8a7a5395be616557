#pragma once

#include "forms/button.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// bkOK: the form's default button (Enter), modal result 1, check glyph. bkCancel: pressed by
// Esc, modal result 2, cross glyph. The modal result is set after OnClick.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TWinControl* parent);
    void SetKind(TBitBtnKind kind);
    TBitBtnKind Kind() const { return kind_; }

protected:
    void Clicked() override;

private:
    TBitBtnKind kind_ = bkCustom;
};
