/*
 * Runs a TForm through Qt and checks what it returns, which events it raises and where its window
 * ends up. DialogTest builds a fresh dialog for each of its tests, and RunModal queues an action
 * before it enters the blocking ShowModal, because only that action ends the dialog.
 * ModalResultTest feeds the same fixture from a table of endings. The remaining tests make their
 * own forms, and the last one runs the global Application loop, driven by timers that are set
 * beforehand.
 */
#include "core/message_dlg.h"
#include "forms/application.h"
#include "forms/buttons.h"
#include "forms/edits.h"
#include "forms/form.h"
#include "support/gui_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace {

// The edit dialog's shape: a memo and an edit, OK and Cancel buttons.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<TForm>();
        dialog->SetBorderStyle(bsToolWindow, 0);
        dialog->SetClientSize(300, 200);
        edit = new TEdit(dialog.get());
        edit->SetBounds(8, 8, 200, 21);
        memo = new TMemo(dialog.get());
        memo->SetBounds(8, 40, 200, 60);
        ok = new TBitBtn(dialog.get());
        ok->SetBounds(8, 160, 90, 25);
        ok->SetKind(bkOK);
        ok->SetCaption("Save");
        cancel = new TBitBtn(dialog.get());
        cancel->SetBounds(108, 160, 90, 25);
        cancel->SetKind(bkCancel);
        cancel->SetCaption("Cancel");
        ok->OnClick = [this](TObject*) {
            EXPECT_EQ(dialog->ModalResult(), 0); // set after the handler
            okClicks++;
        };
        // The edit holds the focus when the dialog opens, so Enter and Escape start from a plain
        // input field and not from a button.
        dialog->SetActiveControl(edit);
    }

    // Runs the dialog modally; action runs once it is open and must end it.
    int RunModal(const std::function<void()>& action) {
        // Has to come before ShowModal, which returns only when the dialog has ended; queued after
        // it, the action would never run. The lambda keeps its own copy of action.
        AnswerModal([this, action](QWidget* modal) {
            EXPECT_EQ(modal, dialog->Widget());
            action();
        });
        return dialog->ShowModal();
    }

    std::unique_ptr<TForm> dialog;
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;
    TBitBtn* ok = nullptr;
    TBitBtn* cancel = nullptr;
    // Tells an ending that went through OK's handler (1) from the others (0).
    int okClicks = 0;
};

// The function takes the base fixture because ModalResultTest, which is parameterised by this
// struct, can only be declared after it. The lambdas in the table cast back down.
struct ModalCase {
    const char* name;
    std::function<void(DialogTest&)> end;
    int result;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const ModalCase& c, std::ostream* os) {
    *os << c.name;
}

// The accessors are public because the table's lambdas are not members and cannot reach the
// protected fields of DialogTest.
class ModalResultTest : public DialogTest, public ::testing::WithParamInterface<ModalCase> {
public:
    TEdit* Edit() const { return edit; }
    TBitBtn* Ok() const { return ok; }
    TBitBtn* Cancel() const { return cancel; }
    TForm* Dialog() const { return dialog.get(); }
};

TEST_P(ModalResultTest, showModalReturnsResultOfHowItEnded) {
    EXPECT_EQ(RunModal([this] { GetParam().end(*this); }), GetParam().result);
    EXPECT_FALSE(dialog->Visible());
    // Enter in the edit must count as one click too: it has to go through OK's handler and not
    // just set the result.
    EXPECT_EQ(okClicks, GetParam().result == mrOk ? 1 : 0);
}

const ModalCase kModalCases[] = {
    {"okClicked",
     [](DialogTest& t) {
         // The downcast is valid because the test body passes *this, which is a ModalResultTest.
         QTest::mouseClick(static_cast<ModalResultTest&>(t).Ok()->Widget(), Qt::LeftButton);
     },
     mrOk},
    {"enterInEdit",
     [](DialogTest& t) {
         QTest::keyClick(static_cast<ModalResultTest&>(t).Edit()->Widget(), Qt::Key_Return);
     },
     mrOk},
    {"cancelClicked",
     [](DialogTest& t) {
         QTest::mouseClick(static_cast<ModalResultTest&>(t).Cancel()->Widget(), Qt::LeftButton);
     },
     mrCancel},
    {"escape",
     [](DialogTest& t) {
         QTest::keyClick(static_cast<ModalResultTest&>(t).Edit()->Widget(), Qt::Key_Escape);
     },
     mrCancel},
    {"windowClosed",
     [](DialogTest& t) { static_cast<ModalResultTest&>(t).Dialog()->Widget()->close(); }, mrCancel},
};

// GoogleTest makes these part of the test names, so they must be unique and hold only letters,
// digits or underscores.
std::string ModalName(const ::testing::TestParamInfo<ModalCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Endings, ModalResultTest, ::testing::ValuesIn(kModalCases), ModalName);

TEST_F(DialogTest, disabledOkIgnoresEnterAndClicks) {
    ok->SetEnabled(false);
    const int result = RunModal([this] {
        QTest::keyClick(edit->Widget(), Qt::Key_Return);
        QTest::mouseClick(ok->Widget(), Qt::LeftButton);
        // A click made by the program must be ignored as well, not only the user's key and mouse.
        // Cancel then ends the run, so any leak would show as mrOk or a nonzero okClicks.
        ok->Click();
        EXPECT_TRUE(dialog->Visible());
        QTest::mouseClick(cancel->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(okClicks, 0);
}

TEST_F(DialogTest, enterInMemoBreaksLineAndFocusedButtonTakesEnter) {
    // No kind is set, so a click on this button must leave the dialog open.
    auto* plain = new TButton(dialog.get());
    plain->SetBounds(210, 160, 80, 25);
    int plainClicks = 0;
    plain->OnClick = [&plainClicks](TObject*) { plainClicks++; };
    const int result = RunModal([&] {
        memo->SetFocus();
        QTest::keyClick(memo->Widget(), Qt::Key_A);
        QTest::keyClick(memo->Widget(), Qt::Key_Return);
        QTest::keyClick(memo->Widget(), Qt::Key_B);
        // Tab must move the focus on and not enter a tab character; the text checked at the end is
        // "a\r\nb", with nothing after the b.
        QTest::keyClick(memo->Widget(), Qt::Key_Tab);
        EXPECT_FALSE(memo->Focused());
        plain->SetFocus();
        // With the focus on another button, Enter belongs to that button. If OK took it, the
        // dialog would close with mrOk and plainClicks would stay 0.
        QTest::keyClick(plain->Widget(), Qt::Key_Return);
        EXPECT_TRUE(dialog->Visible());
        QTest::keyClick(plain->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(plainClicks, 1);
}

TEST_F(DialogTest, otherWindowsTakeNoInputWhileModal) {
    TForm main;
    main.SetClientSize(200, 100);
    auto* button = new TButton(&main);
    button->SetBounds(10, 10, 80, 25);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { clicks++; };
    // Must precede windowHandle(), which is null until the native window exists.
    main.Show();
    // Through the window system, where blocking happens (QTest's widget overloads skip it).
    QWindow* window = main.Widget()->windowHandle();
    const QPoint at = button->Widget()->geometry().center();
    RunModal([&] {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::mouseClick(cancel->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(clicks, 0);
    // The same point is clicked again once the modal run is over. This proves that it does hit the
    // button, so the earlier 0 came from blocking and not from a miss.
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
}

TEST(FormTest, closeRaisesOnCloseAndCaNoneKeepsItOpen) {
    TForm form;
    std::vector<TCloseAction> seen;
    // Captured by reference, so assigning it later changes what the handler replies.
    TCloseAction answer = caNone;
    form.OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        // Recorded before it is overwritten, so seen holds the action the form proposes, not the
        // one the handler chose.
        seen.push_back(action);
        action = answer;
    };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    form.Widget()->close(); // as the window system's close box does
    EXPECT_TRUE(form.Visible());
    answer = caHide;
    form.Close();
    EXPECT_FALSE(form.Visible());
    // One entry for each of the three close attempts. The proposal starts again at caHide each
    // time; an earlier caNone does not carry over.
    EXPECT_EQ(seen, (std::vector<TCloseAction>{caHide, caHide, caHide}));
}

// Flags in present must all be set and flags in absent must all be clear; a flag named in neither
// is not checked.
struct BorderCase {
    TFormBorderStyle style;
    int icons;
    Qt::WindowType type;
    Qt::WindowFlags present;
    Qt::WindowFlags absent;
};

void PrintTo(const BorderCase& c, std::ostream* os) {
    *os << (c.style == bsToolWindow ? "toolWindow" : "single");
}

class BorderTest : public ::testing::TestWithParam<BorderCase> {};

TEST_P(BorderTest, borderStyleSetsWindowKindAndButtonsAndSizeIsFixed) {
    const BorderCase c = GetParam();
    TForm form;
    form.SetBorderStyle(c.style, c.icons);
    form.SetClientSize(353, 393);
    form.Show();
    const QWidget* window = form.Widget();
    EXPECT_EQ(window->windowType(), c.type);
    EXPECT_EQ(window->windowFlags() & c.present, c.present);
    EXPECT_EQ(window->windowFlags() & c.absent, Qt::WindowFlags());
    // QWidget::size() leaves out the window frame, so the client size must arrive here unchanged.
    EXPECT_EQ(window->size(), QSize(353, 393));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

const BorderCase kBorders[] = {
    {bsSingle, biSystemMenu | biMinimize, Qt::Window,
     Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint, Qt::WindowMaximizeButtonHint},
    {bsToolWindow, 0, Qt::Dialog, Qt::WindowTitleHint,
     Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint},
};

INSTANTIATE_TEST_SUITE_P(Styles, BorderTest, ::testing::ValuesIn(kBorders));

// The main window's designed size and place on the screen of the run: where the frame fits
// it stays at the designed place; on a screen smaller than the frame both ways it goes to the
// area's top-left corner, so that the title bar stays reachable. The test runs once on each
// screen of the table (tests/support/screen-*.json).
struct PlaceCase {
    QSize screen;
    QPoint place;
};

TEST(WindowPlace, designedPlaceWhereTheFrameFitsElseTheAreasStart) {
    // At 1920x1080 the form reaches 287 + 813 = 1100 across and 152 + 629 = 781 down, so it stays
    // put. At 800x600 it is larger than the screen both ways (813 and 629), so (0, 0) is expected.
    const PlaceCase cases[] = {{{1920, 1080}, {287, 152}}, {{800, 600}, {0, 0}}};
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const PlaceCase* row =
        std::find_if(std::begin(cases), std::end(cases),
                     [&area](const PlaceCase& c) { return c.screen == area.size(); });
    // Stops on a screen without a row, before row, then the end pointer, would be dereferenced
    // further down.
    ASSERT_NE(row, std::end(cases))
        << "no row for a screen of " << area.width() << "x" << area.height();
    TForm form;
    form.SetClientSize(813, 629);
    form.SetPosition(287, 152);
    form.Show();
    // frameGeometry() includes the title bar, so the designed position is that of the outer frame
    // and not of the client area.
    const QPoint place = form.Widget()->frameGeometry().topLeft();
    EXPECT_EQ(std::make_pair(place.x(), place.y()), std::make_pair(row->place.x(), row->place.y()));
}

// The main form of this test, its controls checked in OnDestroy.
class RunForm : public TForm {
public:
    RunForm() {
        edit = new TEdit(this);
        edit->SetText("alive");
        // Reading the edit here shows that the form's controls still exist while OnDestroy runs.
        OnDestroy = [this](TObject*) { textAtDestroy = edit->Text(); };
        OnClose = [this](TObject*, TCloseAction& action) {
            // The first close is refused; the second leaves the proposed action alone and so goes
            // through.
            if (++closes == 1) {
                action = caNone;
            }
        };
    }
    TEdit* edit;
    int closes = 0;
    // Static, because the form is already freed when the test reads it.
    static inline std::string textAtDestroy;
};

TEST(ApplicationTest, runEndsOnceMainFormHasClosedThenFreesIt) {
    RunForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_EQ(Application->MainForm(), form);
    int closes = 0;
    // Both timers are set before Run, which blocks, and fire inside its event loop. This first
    // close is the refused one, and the loop must survive it.
    QTimer::singleShot(20, [form] { form->Close(); });
    QTimer::singleShot(40, [form, &closes] {
        // Copied out before the closing call, since form must not be touched after Run returns. It
        // is 1 here because only the refused close has happened.
        closes = form->closes;
        form->Close();
    });
    Application->Run();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(RunForm::textAtDestroy, "alive");
    EXPECT_EQ(Application->MainForm(), nullptr);
}

} // namespace
