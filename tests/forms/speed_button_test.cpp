/*
 * Checks how speed buttons share the down state within a group, when they raise OnClick, and which
 * part of a glyph they draw. The window holds three buttons of group 1 and two that must stay
 * unaffected by them: one of group 2 on the same form, and one of group 1 in another parent. Make
 * gives each button a handler that appends it to a shared list, so tests can compare the down
 * states and the order of clicks separately.
 */
#include "forms/form.h"
#include "forms/group_box.h"
#include "forms/speed_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

namespace {

class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(300, 100);
        for (int i = 0; i < 3; ++i) {
            // The buttons are 28 wide and start at 0, 30 and 60, so they do not overlap and a
            // click at the centre hits just one.
            group[i] = Make(form.get(), i * 30, 1);
        }
        // Each of the three sets starts with one button down: group[0], loner and elsewhere.
        group[0]->SetDown(true);
        loner = Make(form.get(), 100, 2);
        loner->SetDown(true);
        auto* box = new TGroupBox(form.get());
        box->SetBounds(150, 0, 100, 50);
        elsewhere = Make(box, 0, 1);
        elsewhere->SetDown(true);
        form->Show();
        QCoreApplication::processEvents();
    }

    TSpeedButton* Make(TWinControl* parent, int left, int groupIndex) {
        auto* button = new TSpeedButton(parent);
        button->SetBounds(left, 0, 28, 22);
        button->SetFlat(true);
        button->SetGroupIndex(groupIndex);
        // The button is captured by value, since the local pointer ends with Make.
        button->OnClick = [this, button](TObject* sender) {
            EXPECT_EQ(sender, button);
            EXPECT_TRUE(button->Down()); // shown down before its command runs
            clicks.push_back(button);
        };
        return button;
    }

    std::vector<bool> GroupDown() const {
        return {group[0]->Down(), group[1]->Down(), group[2]->Down()};
    }

    std::unique_ptr<TForm> form;
    TSpeedButton* group[3] = {};
    TSpeedButton* loner = nullptr;
    TSpeedButton* elsewhere = nullptr;
    // In click order, with a button listed again for each further click.
    std::vector<TSpeedButton*> clicks;
};

// A second click on group[1] leaves it down but still raises OnClick, which is why it appears
// twice in the list.
TEST_F(SpeedButtonTest, groupActsAsRadioButtonsInItsParentOnly) {
    QTest::mouseClick(group[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(GroupDown(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(group[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(GroupDown(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(group[2]->Widget(), Qt::LeftButton);
    EXPECT_EQ(GroupDown(), (std::vector<bool>{false, false, true}));

    EXPECT_EQ(clicks, (std::vector<TSpeedButton*>{group[1], group[1], group[2]}));
    EXPECT_TRUE(loner->Down());
    EXPECT_TRUE(elsewhere->Down());
}

// Setting the state from code releases group[0] just as a click would, but raises no OnClick.
TEST_F(SpeedButtonTest, setDownRaisesNothingAndKeepsOneDown) {
    group[2]->SetDown(true);
    EXPECT_EQ(GroupDown(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(clicks.empty());
}

// Compares whole pixels including alpha. The colours from qRgb are opaque, so blended or
// transparent pixels are not counted.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

TEST_F(SpeedButtonTest, glyphShowsLeftHalfEnabledRightHalfDisabledWithoutBackground) {
    const QRgb olive = qRgb(128, 128, 0);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // Two 16 x 16 parts side by side: the left for the enabled state, the right for the disabled
    // one.
    QImage glyph(32, 16, QImage::Format_RGB32);
    glyph.fill(olive);
    // x and y run from 2 to 9, which gives 8 x 8 = 64 pixels of red, and the same in blue 16
    // pixels further right.
    for (int y = 2; y < 10; ++y) {
        for (int x = 2; x < 10; ++x) {
            glyph.setPixel(x, y, red);
            glyph.setPixel(x + 16, y, blue);
        }
    }
    loner->SetGlyph(QPixmap::fromImage(glyph), 2);

    const QImage enabled = loner->Widget()->grab().toImage();
    loner->SetEnabled(false);
    const QImage disabled = loner->Widget()->grab().toImage();

    // The counts of 64 hold at scale factor 1, where a grab has one pixel for each glyph pixel.
    EXPECT_EQ(Count(enabled, red), 64);
    EXPECT_EQ(Count(enabled, blue), 0);
    EXPECT_EQ(Count(disabled, blue), 64);
    EXPECT_EQ(Count(disabled, red), 0);
    // The olive fill must not show in either state, so the button draws the glyph's background as
    // transparent.
    EXPECT_EQ(Count(enabled, olive) + Count(disabled, olive), 0);
}

TEST_F(SpeedButtonTest, disabledIgnoresClicks) {
    group[1]->SetEnabled(false);
    QTest::mouseClick(group[1]->Widget(), Qt::LeftButton);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(group[0]->Down());
}

} // namespace
