// A desktop theme's fonts must not change the layout: the window keeps the font every caption
// was measured for. Run by its own test entry under the qt6ct theme with a large serif font.

#include "main_window_fixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

namespace {

TEST_F(MainWindowTest, themeFontLeavesTheWindowsFontAsDesigned) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME")) {
        GTEST_SKIP() << "runs under a platform theme only";
    }
    Start();
    QTest::qWait(200); // the theme applies its fonts from the event loop
    // The theme is at work: the application's font is now its own.
    ASSERT_EQ(QApplication::font().family(), "DejaVu Serif");

    for (QWidget* widget : form->Widget()->findChildren<QWidget*>()) {
        const QFontInfo font(widget->font());
        EXPECT_EQ(font.pixelSize(), 11) << widget->metaObject()->className();
        EXPECT_TRUE(font.family().startsWith("DejaVu Sans")) << font.family().toStdString();
    }
}

} // namespace
