// Runs twice: at scale factor 1, where every picture is its single drawing as before, and at
// scale factor 2, where the double drawing must be the one on the screen, not the single one
// blown up. The two drawings use different colours so that a grab tells them apart.

#include "forms/bit_btn.h"
#include "forms/form.h"
#include "forms/image_list.h"
#include "forms/picture.h"
#include "forms/speed_button.h"
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <string>
#include <utility>

namespace {

const QRgb olive = qRgb(128, 128, 0);
const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb yellow = qRgb(255, 255, 0);
const QRgb cyan = qRgb(0, 255, 255);

bool DoubleScreen() {
    return qApp->devicePixelRatio() == 2;
}

int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// A grab of widget in device pixels, after checking that it covers the widget's own size.
QImage Grab(QWidget* widget) {
    const QPixmap shot = widget->grab();
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), widget->size());
    EXPECT_EQ(shot.devicePixelRatio(), qApp->devicePixelRatio());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// width x height of background with a square of each colour, one to each part.
QPixmap Glyph(int width, int height, QRgb background, QRgb left, QRgb right) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    const int square = height / 2;
    for (int y = 0; y < square; ++y) {
        for (int x = 0; x < square; ++x) {
            image.setPixel(square / 4 + x, square / 4 + y, left);
            image.setPixel(width / 2 + square / 4 + x, square / 4 + y, right);
        }
    }
    return QPixmap::fromImage(image);
}

TEST(PictureTest, screenHasTheScaleFactorOfTheRun) {
    EXPECT_EQ(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
}

TEST(PictureTest, doubleOfAnotherSizeIsLeftOut) {
    const TPicture wrong(Glyph(32, 16, olive, red, blue), Glyph(48, 32, olive, red, blue));
    EXPECT_TRUE(wrong.Double().isNull());
    const TPicture right(Glyph(32, 16, olive, red, blue), Glyph(64, 32, olive, red, blue));
    EXPECT_EQ(right.Double().size(), QSize(64, 32));
    EXPECT_EQ(right.Double().devicePixelRatio(), 2);
    EXPECT_EQ(PictureOf(right).Double().cacheKey(), right.Double().cacheKey());
}

TEST(PictureTest, speedButtonGlyphShowsTheScreensDrawingEnabledAndDisabled) {
    TForm form;
    form.SetClientSize(100, 50);
    auto* button = new TSpeedButton(&form);
    button->SetBounds(0, 0, 23, 22);
    button->SetFlat(true);
    // The single drawing holds 8 x 8 squares, the double one 16 x 16.
    button->SetGlyph(TPicture(Glyph(32, 16, olive, red, blue), Glyph(64, 32, olive, yellow, cyan)),
                     2);
    form.Show();
    QCoreApplication::processEvents();

    const QImage enabled = Grab(button->Widget());
    button->SetEnabled(false);
    const QImage disabled = Grab(button->Widget());

    if (DoubleScreen()) {
        EXPECT_EQ(Count(enabled, yellow), 16 * 16);
        EXPECT_EQ(Count(disabled, cyan), 16 * 16);
    } else {
        EXPECT_EQ(Count(enabled, red), 8 * 8);
        EXPECT_EQ(Count(disabled, blue), 8 * 8);
    }
    EXPECT_EQ(Count(enabled, DoubleScreen() ? red : yellow), 0);
    EXPECT_EQ(Count(enabled, blue) + Count(enabled, cyan), 0);
    EXPECT_EQ(Count(disabled, red) + Count(disabled, yellow), 0);
    EXPECT_EQ(Count(enabled, olive) + Count(disabled, olive), 0);
}

TEST_F(TreeFixture, nodeImageIsTheScreensDrawing) {
    QImage single(16, 16, QImage::Format_RGB32);
    single.fill(red);
    QImage twice(32, 32, QImage::Format_RGB32);
    twice.fill(yellow);
    TImageList images(16, 16);
    images.Add(TPicture(QPixmap::fromImage(single), QPixmap::fromImage(twice)));
    tree->SetImages(&images);
    Add(nullptr, "node")->SetImageIndex(0);
    ShowForm();

    const QImage shot = Grab(Viewport());
    EXPECT_EQ(Count(shot, DoubleScreen() ? yellow : red), DoubleScreen() ? 32 * 32 : 16 * 16);
    EXPECT_EQ(Count(shot, DoubleScreen() ? red : yellow), 0);
}

class BitButtonGlyphTest : public ::testing::TestWithParam<std::pair<TBitBtnKind, const char*>> {};

// The glyph's one colour shows exactly as many pixels as the screen's drawing holds.
TEST_P(BitButtonGlyphTest, glyphIsTheScreensDrawing) {
    const auto [kind, name] = GetParam();
    const QString file = QStringLiteral(":/forms/images/") + QString::fromLatin1(name);
    const TPicture picture = LoadPicture(file + QStringLiteral(".xpm"));
    ASSERT_FALSE(picture.Double().isNull());
    const QImage drawing = (DoubleScreen() ? picture.Double() : QPixmap(picture))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    QRgb colour = 0;
    for (int i = 0; i < drawing.width() * drawing.height() && qAlpha(colour) != 255; ++i) {
        colour = drawing.pixel(i % drawing.width(), i / drawing.width());
    }
    ASSERT_EQ(qAlpha(colour), 255);

    TForm form;
    form.SetClientSize(200, 50);
    auto* button = new TBitBtn(&form);
    button->SetBounds(0, 0, 75, 25);
    button->SetKind(kind);
    form.Show();
    QCoreApplication::processEvents();

    EXPECT_EQ(Count(Grab(button->Widget()), colour), Count(drawing, colour));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BitButtonGlyphTest,
                         ::testing::Values(std::pair{bkOK, "ok"}, std::pair{bkCancel, "cancel"}),
                         [](const auto& row) { return std::string(row.param.second); });

} // namespace
