/*
 * Dresses a QToolButton as a speed button with a caption, a glyph and an optional group. A user's
 * press comes in through the clicked signal and ends in Click, the method the program calls too,
 * which settles the group's state before it raises OnClick. The group is kept by SetDown, which
 * walks the parent's controls, not by Qt.
 */
#include "forms/speed_button.h"

#include "forms/dispatch.h"
#include "forms/picture.h"
#include "forms/qt_text.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>

#include <iterator>
#include <vector>

namespace {

QToolButton* Button(QWidget* widget) {
    return static_cast<QToolButton*>(widget);
}

// The glyph cut into numGlyphs pictures side by side, its bottom-left pixel's colour made
// transparent; none for a null glyph.
std::vector<QPixmap> GlyphParts(const QPixmap& glyph, int numGlyphs) {
    QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || numGlyphs < 1) {
        return {};
    }
    // Taken before the loop alters the image. Every pixel of exactly this colour is cleared,
    // inside the drawing as well as around it.
    const QRgb transparent = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == transparent) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    // Whole division: a strip 33 pixels wide with two glyphs gives parts of 16, and the last
    // column is dropped.
    const int width = image.width() / numGlyphs;
    std::vector<QPixmap> parts;
    for (int i = 0; i < numGlyphs; ++i) {
        parts.push_back(QPixmap::fromImage(image.copy(i * width, 0, width, image.height())));
    }
    return parts;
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
    // Outside a group the button is not checkable and has no down state.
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
            // setChecked emits no clicked signal, so the others come up without their OnClick.
            Button(other->Widget())->setChecked(false);
        }
    }
}

bool TSpeedButton::Down() const {
    return Button(Widget())->isChecked();
}

void TSpeedButton::SetGlyph(const QPixmap& glyph, int numGlyphs) {
    const TPicture picture = PictureOf(glyph);
    const std::vector<QPixmap> single = GlyphParts(picture, numGlyphs);
    if (single.empty()) {
        Button(Widget())->setIcon(QIcon());
        return;
    }
    std::vector<QPixmap> twice = GlyphParts(picture.Double(), numGlyphs);
    for (QPixmap& part : twice) {
        // At ratio 2 a part 32 pixels wide counts as 16, the same icon size as a single part of
        // 16.
        part.setDevicePixelRatio(2);
    }
    QIcon icon;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled};
    // Parts past the second are ignored. With one part, QIcon derives the disabled look from the
    // normal one.
    for (std::size_t i = 0; i < single.size() && i < std::size(modes); ++i) {
        icon.addPixmap(single[i], modes[i]);
        if (i < twice.size()) {
            icon.addPixmap(twice[i], modes[i]);
        }
    }
    Button(Widget())->setIconSize(single.front().size());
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
