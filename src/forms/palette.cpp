#include "forms/palette.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

void SetBaseColor(QWidget* widget, TColor color) {
    const QPalette standard = QApplication::palette();
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Base, color == clBtnFace ? standard.button() : standard.base());
    widget->setPalette(palette);
}

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QColor colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) +
           0.0722 * Linear(colour.blue());
}

int Towards(int from, int to, int step, int steps) {
    return from + static_cast<int>(std::lround(static_cast<double>(to - from) * step / steps));
}

} // namespace

double ContrastRatio(QColor a, QColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(QColor colour, QColor background, QColor foreground, double ratio) {
    if (ContrastRatio(foreground, background) < ratio) {
        const QColor black(Qt::black);
        const QColor white(Qt::white);
        foreground =
            ContrastRatio(black, background) > ContrastRatio(white, background) ? black : white;
    }
    // Walked in steps no larger than one level of a channel, so that the colour found is the
    // nearest. The way can first pass through the background's own brightness (a line a
    // little darker than a dark base, led toward light text), so it is walked, not halved.
    constexpr int steps = 255;
    for (int step = 0; step < steps; ++step) {
        const QColor mixed(Towards(colour.red(), foreground.red(), step, steps),
                           Towards(colour.green(), foreground.green(), step, steps),
                           Towards(colour.blue(), foreground.blue(), step, steps));
        if (ContrastRatio(mixed, background) >= ratio) {
            return mixed;
        }
    }
    return foreground;
}
