#include "forms/bit_btn.h"

#include "core/message_dlg.h"
#include "forms/dispatch.h"
#include "forms/form.h"
#include "forms/picture.h"
#include "forms/qt_text.h"

#include <QIcon>
#include <QPushButton>

namespace {

QPushButton* Button(QWidget* widget) {
    return static_cast<QPushButton*>(widget);
}

} // namespace

TBitBtn::TBitBtn(TWinControl* parent) : TControl(parent, new QPushButton) {
    Button(Widget())->setAutoDefault(true);
    Button(Widget())->setIconSize(QSize(16, 16));
    QObject::connect(Button(Widget()), &QPushButton::clicked, Widget(), [this] { Click(); });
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
        button->setIcon(QIcon());
        break;
    }
    // Only drawn as the default one; Enter reaches it through the form.
    button->setDefault(kind == bkOK);
}

void TBitBtn::SetCaption(const std::string& caption) {
    Button(Widget())->setText(ToQString(caption));
}

std::string TBitBtn::Caption() const {
    return FromQString(Button(Widget())->text());
}

void TBitBtn::Click() {
    if (!Enabled()) {
        return;
    }
    const bool completed = Raise(OnClick, this);
    // A handler that failed has not done what the button confirms.
    if (!completed || kind_ == bkCustom) {
        return;
    }
    if (TForm* form = Form()) {
        form->SetModalResult(kind_ == bkOK ? mrOk : mrCancel);
    }
}
