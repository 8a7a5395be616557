/*
 * Gives a push button a glyph and, for the OK and Cancel kinds, a modal result to set on its form.
 * TButton calls Clicked() only when OnClick has completed, so a failed handler keeps the button
 * from setting a result.
 */
#include "forms/bit_btn.h"

#include "core/message_dlg.h"
#include "forms/form.h"
#include "forms/picture.h"

#include <QIcon>
#include <QPushButton>

namespace {

QPushButton* Button(QWidget* widget) {
    return static_cast<QPushButton*>(widget);
}

} // namespace

TBitBtn::TBitBtn(TWinControl* parent) : TButton(parent) {
    Button(Widget())->setIconSize(QSize(16, 16));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    QPushButton* button = Button(Widget());
    switch (kind) {
    case bkOK:
        button->setIcon(PictureIcon(LoadPicture(QStringLiteral(":/forms/images/ok.xpm"))));
        break;
    case bkCancel:
        button->setIcon(PictureIcon(LoadPicture(QStringLiteral(":/forms/images/cancel.xpm"))));
        break;
    case bkCustom:
        // Clears the glyph that an earlier kind left.
        button->setIcon(QIcon());
        break;
    }
    // Only drawn as the default one; Enter reaches it through the form.
    button->setDefault(kind == bkOK);
}

void TBitBtn::Clicked() {
    if (kind_ == bkCustom) {
        return;
    }
    // Null when the topmost parent is no form.
    if (TForm* form = Form()) {
        form->SetModalResult(kind_ == bkOK ? mrOk : mrCancel);
    }
}
