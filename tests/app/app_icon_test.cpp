// The icon sizes rendered from the drawing in lines (app-icon.svg) are the card-index box of
// the double pixel drawing: scaled down alike, nearly every pixel has that drawing's colour,
// so a line drawing that drifts from the pixels, or a render that lost a part, shows.

#include "app/images.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// On white, as a desktop shows it on a light panel: half-covered edge pixels get a colour.
QImage OnWhite(const QImage& image, int side) {
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::white);
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32)
                        .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(1); // an @2x file loads at a ratio of 2, drawn at half its size
    QPainter painter(&out);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return out;
}

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The share of pixels whose colour is far from the drawing's, anywhere in the picture.
double FarPixels(const QImage& icon, const QImage& drawing) {
    int far = 0;
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            far += Distance(icon.pixel(x, y), drawing.pixel(x, y)) > 96 ? 1 : 0;
        }
    }
    return static_cast<double>(far) / (drawing.width() * drawing.height());
}

class RenderedIconTest : public testing::TestWithParam<int> {};

TEST_P(RenderedIconTest, isTheDoublePixelDrawing) {
    const int side = GetParam();
    (void)TreeImages(); // registers the program's resources
    const QImage drawing(QStringLiteral(":/images/app-icon@2x.xpm"));
    const QImage png(QStringLiteral(TOLVANE_ICONS "/tolvane-%1x%1.png").arg(side));
    ASSERT_EQ(png.size(), QSize(side, side));
    // Its corners are the desktop's, not a ground of its own.
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(png.pixel(side - 1, side - 1)), 0);
    // Compared at 32 x 32, where scaling down has smoothed the outlines of both alike.
    EXPECT_LT(FarPixels(OnWhite(png, 32), OnWhite(drawing, 32)), 0.035);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderedIconTest, testing::Values(48, 128, 256),
                         [](const auto& row) { return "side" + std::to_string(row.param); });

} // namespace
