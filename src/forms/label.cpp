/*
 * Shows a caption in a QLabel, aligned to the top left.
 */
#include "forms/label.h"

#include "forms/qt_text.h"

#include <QLabel>

namespace {

QLabel* Label(QWidget* widget) {
    return static_cast<QLabel*>(widget);
}

} // namespace

TLabel::TLabel(TWinControl* parent) : TControl(parent, new QLabel) {
    // By default QLabel guesses the format and would render a caption that looks like HTML as
    // markup.
    Label(Widget())->setTextFormat(Qt::PlainText);
    Label(Widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& caption) {
    Label(Widget())->setText(ToQString(caption));
}

std::string TLabel::Caption() const {
    return FromQString(Label(Widget())->text());
}
