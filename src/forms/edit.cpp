/*
 * Puts a QLineEdit behind the control: text is converted on its way in and out, and the widget's
 * own change signal drives OnChange.
 */
#include "forms/edit.h"

#include "forms/dispatch.h"
#include "forms/palette.h"
#include "forms/qt_text.h"

#include <QLineEdit>

namespace {

QLineEdit* Line(QWidget* widget) {
    return static_cast<QLineEdit*>(widget);
}

} // namespace

TEdit::TEdit(TWinControl* parent) : TControl(parent, new QLineEdit) {
    // OnChange is read when the signal fires, so a handler assigned after construction is still
    // called.
    QObject::connect(Line(Widget()), &QLineEdit::textChanged, Widget(),
                     [this] { Raise(OnChange, this); });
}

void TEdit::SetText(std::string_view text) {
    Line(Widget())->setText(ToQString(text));
}

std::string TEdit::Text() const {
    return FromQString(Line(Widget())->text());
}

bool TEdit::TextFitsCp1251() const {
    return FitsCp1251(Line(Widget())->text());
}

void TEdit::SetReadOnly(bool readOnly) {
    Line(Widget())->setReadOnly(readOnly);
}

void TEdit::SetColor(TColor color) {
    SetBaseColor(Widget(), color);
}
