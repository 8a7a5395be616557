#include "app/dialog_controls.h"

#include "core/cp1251.h"

TLabel* FieldLabel(TWinControl* parent, int top, int width, const std::string& caption) {
    auto* label = new TLabel(parent);
    label->SetBounds(8, top, width, 13);
    label->SetCaption(caption);
    return label;
}

TBitBtn* DialogButton(TWinControl* parent, int left, const char* caption, TBitBtnKind kind,
                      int tab) {
    auto* button = new TBitBtn(parent);
    button->SetBounds(left, 340, 97, 25);
    button->SetKind(kind);
    button->SetCaption(Cp1251(caption));
    button->SetTabOrder(tab);
    return button;
}
