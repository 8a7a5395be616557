#include "forms/speed_button.h"

#include "forms/dispatch.h"
#include "forms/qt_text.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>

namespace {

QToolButton* Button(QWidget* widget) {
    return static_cast<QToolButton*>(widget);
}

} // namespace

TSpeedButton::TSpeedButton(TWinControl* parent) : TControl(parent, new QToolButton) {
    QToolButton* button = Button(Widget());
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(button, &QToolButton::clicked, Widget(), [this] { Click(); });
}

void TSpeedButton::SetCaption(const std::string& caption) {
    QToolButton* button = Button(Widget());
    button->setText(ToQString(caption));
    button->setToolButtonStyle(caption.empty() ? Qt::ToolButtonIconOnly
                                               : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetFlat(bool flat) {
    Button(Widget())->setAutoRaise(flat);
}

void TSpeedButton::SetGroupIndex(int index) {
    groupIndex_ = index;
    Button(Widget())->setCheckable(index != 0);
}

void TSpeedButton::SetDown(bool down) {
    if (groupIndex_ == 0) {
        return;
    }
    Button(Widget())->setChecked(down);
    if (!down || Parent() == nullptr) {
        return;
    }
    for (TControl* control : Parent()->Controls()) {
        auto* other = dynamic_cast<TSpeedButton*>(control);
        if (other != nullptr && other != this && other->groupIndex_ == groupIndex_) {
            Button(other->Widget())->setChecked(false);
        }
    }
}

bool TSpeedButton::Down() const {
    return Button(Widget())->isChecked();
}

void TSpeedButton::SetGlyph(const QPixmap& glyph, int numGlyphs) {
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || numGlyphs < 1) {
        Button(Widget())->setIcon(QIcon());
        return;
    }
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == transparent) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    const int width = image.width() / numGlyphs;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image.copy(0, 0, width, image.height())), QIcon::Normal);
    if (numGlyphs >= 2) {
        icon.addPixmap(QPixmap::fromImage(image.copy(width, 0, width, image.height())),
                       QIcon::Disabled);
    }
    Button(Widget())->setIconSize(QSize(width, image.height()));
    Button(Widget())->setIcon(icon);
}

void TSpeedButton::Click() {
    if (!Enabled()) {
        return;
    }
    // Pressing the button that is already down keeps it down.
    SetDown(true);
    Raise(OnClick, this);
}
