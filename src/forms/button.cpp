#include "forms/button.h"

#include "forms/dispatch.h"
#include "forms/qt_text.h"

#include <QPushButton>

namespace {

QPushButton* Button(QWidget* widget) {
    return static_cast<QPushButton*>(widget);
}

} // namespace

TButton::TButton(TWinControl* parent) : TControl(parent, new QPushButton) {
    // A focused button takes Enter itself, as on the platform the program was written for.
    Button(Widget())->setAutoDefault(true);
    QObject::connect(Button(Widget()), &QPushButton::clicked, Widget(), [this] { Click(); });
}

void TButton::SetCaption(const std::string& caption) {
    Button(Widget())->setText(ToQString(caption));
}

std::string TButton::Caption() const {
    return FromQString(Button(Widget())->text());
}

void TButton::Click() {
    if (!Enabled()) {
        return;
    }
    // A handler that failed has not done what the button confirms.
    if (Raise(OnClick, this)) {
        Clicked();
    }
}
