// The double drawings of the program's pictures: each is there, has twice the size of its
// single one, is drawn rather than blown up, and is what the main window shows at a device
// pixel ratio of 2.

#include "app/images.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QString>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace {

// In ARGB32 with every fully transparent pixel the same, so that a picture compares equal
// whichever way it was loaded or drawn.
QImage Pixels(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (qAlpha(out.pixel(x, y)) == 0) {
                out.setPixel(x, y, 0);
            }
        }
    }
    return out;
}

QImage File(const QString& name, const char* suffix = "") {
    (void)TreeImages(); // registers the program's resources
    return QImage(name + QString::fromLatin1(suffix) + QStringLiteral(".xpm"));
}

class PictureFileTest : public testing::TestWithParam<const char*> {};

TEST_P(PictureFileTest, doubleDrawingIsTwiceTheSizeAndNotTheSingleBlownUp) {
    const QString name = QString::fromLatin1(GetParam());
    const QImage single = Pixels(File(name));
    const QImage twice = Pixels(File(name, "@2x"));
    ASSERT_FALSE(single.isNull());
    ASSERT_FALSE(twice.isNull());
    EXPECT_EQ(twice.size(), single.size() * 2);
    EXPECT_NE(twice,
              single.scaled(single.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // A glyph's bottom-left pixel names its transparent colour.
    EXPECT_EQ(twice.pixel(0, twice.height() - 1), single.pixel(0, single.height() - 1));
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureFileTest,
                         testing::Values(":/images/tree-group-open", ":/images/tree-group",
                                         ":/images/tree-quest-open", ":/images/tree-quest",
                                         ":/images/tree-quest-done-open",
                                         ":/images/tree-quest-done", ":/images/tree-entry-open",
                                         ":/images/tree-entry", ":/images/note-glyph",
                                         ":/images/app-icon", ":/forms/images/ok",
                                         ":/forms/images/cancel"),
                         [](const auto& row) {
                             std::string name = row.param;
                             name = name.substr(name.rfind('/') + 1);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(MainWindowTest, picturesAtDevicePixelRatio2AreTheDoubleDrawings) {
    Start();
    const char* const tree[] = {
        "tree-group-open",      "tree-group",      "tree-quest-open", "tree-quest",
        "tree-quest-done-open", "tree-quest-done", "tree-entry-open", "tree-entry"};
    ASSERT_EQ(form->ImageList->Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral(":/images/") + QString::fromLatin1(tree[i]);
        QIcon icon;
        form->ImageList->Image(i).AddTo(icon);
        EXPECT_EQ(Pixels(icon.pixmap(QSize(16, 16), 2).toImage()), Pixels(File(name, "@2x")))
            << tree[i];
        EXPECT_EQ(Pixels(icon.pixmap(QSize(16, 16), 1).toImage()), Pixels(File(name))) << tree[i];
    }

    // The note buttons cut the double glyph as they cut the single one: enabled on the left,
    // disabled on the right, olive transparent.
    QImage glyph = Pixels(File(QStringLiteral(":/images/note-glyph"), "@2x"));
    const QRgb olive = glyph.pixel(0, glyph.height() - 1);
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            glyph.setPixel(x, y, glyph.pixel(x, y) == olive ? 0 : glyph.pixel(x, y));
        }
    }
    for (TSpeedButton* button : {form->Button10, form->Button30}) {
        const QIcon icon = static_cast<QToolButton*>(button->Widget())->icon();
        EXPECT_EQ(Pixels(icon.pixmap(QSize(16, 16), 2, QIcon::Normal).toImage()),
                  glyph.copy(0, 0, 32, 32));
        EXPECT_EQ(Pixels(icon.pixmap(QSize(16, 16), 2, QIcon::Disabled).toImage()),
                  glyph.copy(32, 0, 32, 32));
    }

    const QIcon windowIcon = form->Widget()->windowIcon();
    EXPECT_EQ(Pixels(windowIcon.pixmap(QSize(32, 32), 2).toImage()),
              Pixels(File(QStringLiteral(":/images/app-icon"), "@2x")));
    EXPECT_EQ(Pixels(windowIcon.pixmap(QSize(32, 32), 1).toImage()),
              Pixels(File(QStringLiteral(":/images/app-icon"))));
}

} // namespace
