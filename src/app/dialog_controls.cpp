/*
 * Builds the frame and the uniformly sized controls that the dialogs are laid out with; the group
 * box DialogFrame returns is the parent to pass to the other two functions.
 */
#include "app/dialog_controls.h"

#include "core/cp1251.h"

TGroupBox* DialogFrame(TForm& form) {
    form.SetBorderStyle(bsToolWindow, 0);
    form.SetClientSize(353, 393);
    form.SetColor(clBtnFace);
    form.SetPlacement(poMainFormCenter);
    auto* box = new TGroupBox(&form);
    // Leaves a margin of 4 pixels on each side: 4 + 345 + 4 = 353 and 4 + 385 + 4 = 393.
    box->SetBounds(4, 4, 345, 385);
    box->SetTabOrder(0);
    return box;
}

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
