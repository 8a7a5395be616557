#include "forms/status_bar.h"

#include "forms/qt_text.h"

#include <QLabel>

namespace {

QLabel* Line(QWidget* widget) {
    return static_cast<QLabel*>(widget);
}

} // namespace

TStatusBar::TStatusBar(TWinControl* parent) : TControl(parent, new QLabel) {
    QLabel* line = Line(Widget());
    line->setTextFormat(Qt::PlainText);
    line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setWordWrap(false);
    line->setIndent(3);
    // A long text must not widen the window: the label asks for no more than it is given.
    line->setMinimumWidth(0);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TStatusBar::SetSimpleText(const std::string& text) {
    Line(Widget())->setText(ToQString(text));
}

std::string TStatusBar::SimpleText() const {
    return FromQString(Line(Widget())->text());
}
