/*
 * Checks behaviour that spans a form and the controls on it: tab order through group boxes, hints
 * governed by the form, and the glyphs of the OK and Cancel buttons. Glyphs are judged by grabbing
 * a button as an image and letting Count tally the pixels that a colour test accepts.
 */
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/form.h"
#include "forms/group_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <vector>

namespace {

TEST(LayoutTest, tabOrderRunsThroughContainersAsGivenAndActiveControlHasFocus) {
    TForm form;
    form.SetClientSize(300, 200);
    auto* right = new TGroupBox(&form);
    right->SetBounds(150, 0, 150, 200);
    auto* left = new TGroupBox(&form);
    left->SetBounds(0, 0, 150, 200);
    left->SetTabOrder(0);
    right->SetTabOrder(1);
    std::vector<TEdit*> edits;
    // Left is filled first, so edits[0] and edits[1] lie in the left box and edits[2] and edits[3]
    // in the right one, although the right box was created earlier.
    for (TGroupBox* box : {left, right}) {
        for (int i = 0; i < 2; ++i) {
            edits.push_back(new TEdit(box));
            edits.back()->SetBounds(8, 20 + i * 30, 100, 21);
        }
    }
    auto* glyphButton = new TSpeedButton(left); // takes no focus
    glyphButton->SetBounds(8, 100, 20, 20);
    // Created first, placed second in each box.
    edits[0]->SetTabOrder(1);
    edits[2]->SetTabOrder(1);
    form.SetActiveControl(edits[1]);
    form.Show();
    QCoreApplication::processEvents();

    std::vector<TEdit*> visited;
    for (int i = 0; i < 4; ++i) {
        for (TEdit* edit : edits) {
            if (edit->Focused()) {
                visited.push_back(edit);
            }
        }
        // The key goes to whatever has the focus. Had the speed button taken it, that round would
        // record no edit and visited would come out short.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (std::vector<TEdit*>{edits[1], edits[0], edits[3], edits[2]}));
}

TEST(LayoutTest, hintsShowOnlyWhereFormShowsHints) {
    TForm form;
    auto* early = new TButton(&form);
    early->SetHint("early");
    EXPECT_TRUE(early->Widget()->toolTip().isEmpty());
    form.SetShowHint(true);
    auto* late = new TButton(&form);
    late->SetHint("late");
    // Turning hints on must also reach a control whose hint was set while they were off.
    EXPECT_EQ(early->Widget()->toolTip(), "early");
    EXPECT_EQ(late->Widget()->toolTip(), "late");
}

int Count(const QImage& image, bool (*match)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += match(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Greys have equal channels, so neither colour test can match them.
bool Green(QRgb p) {
    return qGreen(p) > 100 && qRed(p) < 60 && qBlue(p) < 60;
}
bool Red(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
}

TEST(LayoutTest, bitBtnKindsShowCheckAndCrossGreyedWhileDisabled) {
    TForm form;
    form.SetClientSize(200, 60);
    auto* ok = new TBitBtn(&form);
    ok->SetBounds(0, 0, 97, 25);
    ok->SetKind(bkOK);
    ok->SetCaption("Save");
    auto* cancel = new TBitBtn(&form);
    cancel->SetBounds(100, 0, 97, 25);
    cancel->SetKind(bkCancel);
    form.Show();

    EXPECT_GT(Count(ok->Widget()->grab().toImage(), Green), 10);
    EXPECT_GT(Count(cancel->Widget()->grab().toImage(), Red), 10);
    ok->SetEnabled(false);
    // The disabled glyph must lose its colour entirely, hence exactly 0 here.
    EXPECT_EQ(Count(ok->Widget()->grab().toImage(), Green), 0);
}

} // namespace
