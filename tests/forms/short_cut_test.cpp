/*
 * Checks that keys bound to buttons or to a form run their command under the right conditions: the
 * button enabled, the focus in the required place, no modal window in front. The tests bind a key,
 * put the focus somewhere and send the key to the focused widget, then read a counter raised by
 * the command. The fixture builds and shows a fresh window for each test, so the counters start at
 * zero.
 */
#include "forms/button.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/group_box.h"
#include "forms/short_cut.h"
#include "forms/speed_button.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// A window with two boxes, an edit in each, and a button bound to a key.
class ShortCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(300, 200);
        form->SetShowHint(true);
        left = new TGroupBox(form.get());
        left->SetBounds(0, 0, 150, 100);
        right = new TGroupBox(form.get());
        right->SetBounds(150, 0, 150, 100);
        leftEdit = new TEdit(left);
        leftEdit->SetBounds(8, 20, 100, 21);
        rightEdit = new TEdit(right);
        rightEdit->SetBounds(8, 20, 100, 21);
        button = new TButton(form.get());
        button->SetBounds(8, 120, 85, 21);
        button->SetCaption("Save");
        button->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, button);
            ++clicks;
        };
        form->Show();
        QCoreApplication::processEvents();
    }

    // Sends the key to whatever has the focus, as typing would. Set the focus first, because
    // focusWidget() is null when no widget has it.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    std::unique_ptr<TForm> form;
    TGroupBox* left = nullptr;
    TGroupBox* right = nullptr;
    TEdit* leftEdit = nullptr;
    TEdit* rightEdit = nullptr;
    TButton* button = nullptr;
    int clicks = 0;
};

// The count stays at 1 after the second press because the button is disabled by then. The hint is
// made of the text and the key, and keeps both while the button is disabled.
TEST_F(ShortCutTest, keyClicksTheButtonOnlyWhileEnabledAndNamesItInTheHint) {
    SetShortCut(button, "Save", "Ctrl+S");
    leftEdit->SetFocus();
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(false);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->Widget()->toolTip().toStdString(), "Save (Ctrl+S)");
    EXPECT_TRUE(leftEdit->Focused()); // the key moves no focus
}

// The last argument limits the key to one control and what lies in it: F2 does nothing from the
// edit in the right box and clicks once from the edit in the left.
TEST_F(ShortCutTest, keyWithFocusControlActsOnlyWithTheFocusInside) {
    SetShortCut(button, "Save", "F2", left);
    rightEdit->SetFocus();
    Press(Qt::Key_F2);
    EXPECT_EQ(clicks, 0);
    leftEdit->SetFocus();
    Press(Qt::Key_F2);
    EXPECT_EQ(clicks, 1);
}

// The key acts like a click on a grouped button: second goes down and first, in the same group,
// comes up.
TEST_F(ShortCutTest, speedButtonKeyPressesItDown) {
    auto* first = new TSpeedButton(form.get());
    first->SetGroupIndex(1);
    first->SetDown(true);
    auto* second = new TSpeedButton(form.get());
    second->SetGroupIndex(1);
    int pressed = 0;
    second->OnClick = [&pressed](TObject*) { ++pressed; };
    SetShortCut(second, "All", "Ctrl+3");
    leftEdit->SetFocus();
    Press(Qt::Key_3, Qt::ControlModifier);
    Press(Qt::Key_3, Qt::ControlModifier); // already down: stays down, runs again
    EXPECT_EQ(pressed, 2);
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());
}

TEST_F(ShortCutTest, formKeysRunTheirCommandButNotUnderAModalWindow) {
    int runs = 0;
    AddShortCut(form.get(), "Ctrl+F", [&runs](TObject*) { ++runs; });
    SetShortCut(button, "Save", "Ctrl+S");
    leftEdit->SetFocus();
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);

    TForm dialog;
    dialog.SetClientSize(100, 100);
    auto* field = new TEdit(&dialog);
    field->SetBounds(0, 0, 100, 21);
    // Gives the dialog's edit the focus on opening.
    dialog.SetActiveControl(field);
    // Must be set up before ShowModal, which does not return until the callback sets a modal
    // result.
    AnswerModal([&dialog, field](QWidget*) {
        QTest::keyClick(field->Widget(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(field->Widget(), Qt::Key_S, Qt::ControlModifier);
        dialog.SetModalResult(2);
    });
    dialog.ShowModal();
    // Still 1 from the press made before the dialog opened; neither key reached the main form from
    // the dialog.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clicks, 0);
}

} // namespace
