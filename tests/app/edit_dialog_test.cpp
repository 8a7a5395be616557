// The record edit dialog: its five modes called directly, and its keys, buttons and place as
// the user meets them through the main window.

#include "main_window_fixture.h"

#include "core/message_dlg.h"
#include "forms/application.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

// What the dialog shows while it is open.
struct DialogState {
    // Captions keep their leading space, as in " Новая группа", so expected values must include
    // it.
    std::string caption;
    std::string date, name, note; // UTF-8
    bool nameReadOnly = false;
    bool nameGreyed = false;
    std::string focus; // "Memo1", "Memo2" or "other"
    bool saveEnabled = false;
};

// Reads the global EditForm, so it can run only while the dialog is open, in practice from inside
// an OnNextModal handler. Texts are converted from CP1251 so that they compare directly with the
// UTF-8 literals here.
DialogState Observe() {
    DialogState state;
    state.caption = Cp1251ToUtf8(EditForm->Caption());
    state.date = Cp1251ToUtf8(EditForm->Edit1->Text());
    state.name = Cp1251ToUtf8(EditForm->Memo1->Text());
    state.note = Cp1251ToUtf8(EditForm->Memo2->Text());
    QWidget* name = EditForm->Memo1->Widget();
    state.nameReadOnly = qobject_cast<QPlainTextEdit*>(name)->isReadOnly();
    // Grey is judged against the application's own button colour instead of a fixed RGB value, so
    // the check holds under any palette.
    state.nameGreyed =
        name->palette().color(QPalette::Base) == QApplication::palette().color(QPalette::Button);
    // The window's own focusWidget() names the child holding focus within the dialog even when the
    // platform has not made the window active; QApplication::focusWidget() would be null then.
    const QWidget* focus = EditForm->Widget()->focusWidget();
    state.focus = focus == EditForm->Memo1->Widget()   ? "Memo1"
                  : focus == EditForm->Memo2->Widget() ? "Memo2"
                                                       : "other";
    state.saveEnabled = EditForm->BitBtn1->Enabled();
    return state;
}

// Moves the caret behind the existing text, so that what is typed next is appended.
void ToEnd(TMemo* memo) {
    QTest::keyClick(memo->Widget(), Qt::Key_End, Qt::ControlModifier);
}

// Empties the name through key events, as a user would, so the dialog reacts to the change as it
// does to typing.
void ClearName() {
    QTest::keyClick(EditForm->Memo1->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(EditForm->Memo1->Widget(), Qt::Key_Backspace);
}

// A real mouse click, which a disabled button ignores. Tests rely on this to show that save cannot
// be pressed without a name.
void PressSave() {
    QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
}

void PressCancel() {
    QTest::mouseClick(EditForm->BitBtn2->Widget(), Qt::LeftButton);
}

// Counts the modal windows that appear and cancels each one, so that a dialog that should
// not have been shown cannot block the test.
class ModalWatch {
public:
    // A modal dialog runs a nested event loop, and the timer keeps firing inside it, so the watch
    // can close a dialog while the call that opened it is still blocked.
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // EditForm must exist as well, because the cancel goes through its BitBtn2.
            if (QApplication::activeModalWidget() != nullptr && EditForm != nullptr) {
                ++shown_;
                EditForm->BitBtn2->Click();
            }
        });
        timer_.start(10);
    }
    int Shown() const { return shown_; }

private:
    QTimer timer_;
    int shown_ = 0;
};

// Reaches the fixture's modal helper from outside a test body.
struct MainWindowTestAccess : MainWindowTest {
    using MainWindowTest::OnNextModal;
};

// One row per mode. With creates set the test passes a null record and expects the dialog to make
// one; otherwise it passes an existing record to be edited in place.
struct ModeCase {
    const char* name;
    EditMode mode;
    const char* caption;
    bool creates;
    bool nameReadOnly; // also greyed
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

// The bool of the tuple says how the dialog is closed: true saves, false cancels.
class DialogModes : public MainWindowTest,
                    public testing::WithParamInterface<std::tuple<ModeCase, bool>> {};

// Each mode fills the dialog from the record, and on save takes back only what it lets the
// user change; a cancel takes back nothing, whatever was typed.
TEST_P(DialogModes, showTheRecordAndTakeBackWhatTheModeAllows) {
    const auto& [c, save] = GetParam();
    // Called twice to get two equal records: one goes to the dialog, the other stays untouched as
    // the reference for what must not change.
    const auto make = [] {
        auto rec =
            std::make_unique<GQuestRec>(Cp1251("3 Первоцвета, день 1"), Cp1251("Имя"), qkQuest);
        rec->Note = Cp1251("Заметка");
        return rec;
    };
    const std::unique_ptr<GQuestRec> originalRec = make();
    const GQuestRec& original = *originalRec;
    const std::unique_ptr<GQuestRec> editedRec = make();
    GQuestRec& edited = *editedRec;
    GQuestRec* rec = c.creates ? nullptr : &edited;

    DialogState atOpen;
    // The handler has to be registered before EditQuestRec, which blocks until the dialog closes.
    // The save = save capture is needed because C++17 lambdas cannot capture a structured binding
    // directly.
    OnNextModal([&, save = save](QWidget*) {
        atOpen = Observe();
        ToEnd(EditForm->Memo1);
        ToEnd(EditForm->Memo2);
        // The name gets characters that the creating modes strip, and the note gets a line break
        // that must come back as CR LF. In the entry mode the name is read-only, so its part of
        // the typing has no effect.
        TypeIntoDialog(" @Лес#", "\nвторая строка");
        save ? PressSave() : PressCancel();
    });
    const int result = EditQuestRec(rec, c.mode);

    EXPECT_EQ(atOpen.caption, c.caption);
    EXPECT_EQ(atOpen.nameReadOnly, c.nameReadOnly);
    EXPECT_EQ(atOpen.nameGreyed, c.nameReadOnly);
    // A new record starts in the name, which has to be filled before saving; an existing one
    // starts in the note.
    EXPECT_EQ(atOpen.focus, c.creates ? "Memo1" : "Memo2");
    EXPECT_EQ(atOpen.saveEnabled, !c.creates);
    const Lines shown = {atOpen.date, atOpen.name, atOpen.note};
    EXPECT_EQ(shown,
              (c.creates ? Lines{"", "", ""} : Lines{"3 Первоцвета, день 1", "Имя", "Заметка"}));
    EXPECT_EQ(EditForm, nullptr);

    // EditQuestRec returns 1 after save and 2 after cancel.
    EXPECT_EQ(result, save ? 1 : 2);
    // The creating modes report through the pointer, passed by reference: it stays null on cancel
    // and points to a new record on save.
    if (c.creates) {
        if (!save) {
            EXPECT_EQ(rec, nullptr);
            return;
        }
        ASSERT_NE(rec, nullptr);
        // The caller owns the record that the dialog created, so it is taken over here and freed
        // at the end of the test.
        std::unique_ptr<GQuestRec> created(rec);
        EXPECT_EQ(created->Kind, c.mode == emNewGroup ? qkGroup : qkQuest);
        // " @Лес#" becomes " Лес": the @ and # are dropped, the leading space stays. Editing an
        // existing record does no such cleaning, so there "Имя" ends up as "Имя @Лес#".
        EXPECT_EQ(created->Text, Cp1251(" Лес")); // the text constructor's cleaning
        EXPECT_EQ(created->Date, "");
        EXPECT_EQ(created->Note, Cp1251("\r\nвторая строка"));
        // Zero Id and null links: the dialog only builds the record and does not put it into the
        // book's chain.
        EXPECT_EQ(created->Id, 0u);
        EXPECT_EQ(created->Prev, nullptr);
        EXPECT_EQ(created->Next, nullptr);
        return;
    }
    EXPECT_EQ(rec, &edited);
    // Saving an entry still takes back the note, but never the name.
    const bool changesName = save && !c.nameReadOnly;
    EXPECT_EQ(edited.Text, changesName ? Cp1251("Имя @Лес#") : std::string(original.Text));
    EXPECT_EQ(edited.Note, save ? Cp1251("Заметка\r\nвторая строка") : std::string(original.Note));
    EXPECT_EQ(edited.Date, original.Date);
    EXPECT_EQ(edited.Kind, original.Kind);
}

// Five modes times two ways of closing give ten tests, named like newGroup_saved and
// editEntry_cancelled.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogModes,
    testing::Combine(
        testing::Values(ModeCase{"newGroup", emNewGroup, " Новая группа", true, false},
                        ModeCase{"newQuest", emNewQuest, " Новый квест", true, false},
                        ModeCase{"editGroup", emEditGroup, " Редактирование группы", false, false},
                        ModeCase{"editQuest", emEditQuest, " Редактирование квеста", false, false},
                        ModeCase{"editEntry", emEditEntry, " Редактирование записи", false, true}),
        testing::Bool()),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) +
               (std::get<1>(row.param) ? "_saved" : "_cancelled");
    });

TEST_F(MainWindowTest, saveButtonFollowsWhetherTheNameHoldsACharacter) {
    GQuestRec* rec = nullptr;
    std::vector<bool> states;
    bool pressedWhileDisabled = false;
    OnNextModal([&](QWidget*) {
        // Records the button's state after each step. The sequence is: empty, "я", empty again, a
        // space, a line break, empty, which gives false, true, false, true, true, false.
        const auto note = [&] { states.push_back(EditForm->BitBtn1->Enabled()); };
        note();
        PressSave(); // disabled: the click and Enter do nothing
        // Enter in the date field goes to the default button, so this tries the keyboard route to
        // save as well as the mouse.
        QTest::keyClick(EditForm->Edit1->Widget(), Qt::Key_Return);
        pressedWhileDisabled = EditForm->ModalResult() != mrNone;
        TypeIntoDialog("я", "");
        note();
        QTest::keyClick(EditForm->Memo1->Widget(), Qt::Key_Backspace);
        note();
        TypeIntoDialog(" ", "");
        note();
        ClearName();
        TypeIntoDialog("\n", ""); // a line break alone counts as well
        note();
        ClearName();
        note();
        PressCancel();
    });
    EXPECT_EQ(EditQuestRec(rec, emNewGroup), 2);
    EXPECT_FALSE(pressedWhileDisabled);
    EXPECT_EQ(states, (std::vector<bool>{false, true, false, true, true, false}));
    EXPECT_EQ(rec, nullptr);
}

// In the edit modes the button starts as the record's Text says; with the name not editable
// an entry without text keeps it disabled whatever is typed.
TEST_F(MainWindowTest, saveButtonAtOpeningFollowsTheRecordsText) {
    const struct {
        EditMode mode;
        const char* text;
        bool enabled;
    } cases[] = {{emEditGroup, "", false},
                 {emEditQuest, " ", true},
                 {emEditEntry, "", false},
                 {emEditEntry, "Запись", true}};
    for (const auto& c : cases) {
        // Kind is the same in every case; only the mode and the text vary.
        GQuestRec record("", Cp1251(c.text), qkGroup);
        GQuestRec* rec = &record;
        // Both flags start as the opposite of the expected value, so the checks at opening fail if
        // the handler never ran.
        bool atOpen = !c.enabled;
        bool afterTyping = !c.enabled;
        OnNextModal([&](QWidget*) {
            atOpen = EditForm->BitBtn1->Enabled();
            TypeIntoDialog("x", "заметка");
            afterTyping = EditForm->BitBtn1->Enabled();
            QTest::keyClick(EditForm->Edit1->Widget(), Qt::Key_Escape);
        });
        EXPECT_EQ(EditQuestRec(rec, c.mode), 2);
        EXPECT_EQ(atOpen, c.enabled) << c.mode << " '" << c.text << "'";
        // Checked for entries only: in the group and quest modes the typed "x" lands in the
        // editable name and may enable the button, for example when the text was empty.
        if (c.mode == emEditEntry) {
            EXPECT_EQ(afterTyping, c.enabled) << "'" << c.text << "'";
        }
        EXPECT_EQ(record.Note, "");
    }
}

TEST_F(MainWindowTest, clearedNameCanOnlyBeCancelledAndKeepsTheRecord) {
    GQuestRec record("", Cp1251("Гильдия"), qkGroup);
    record.Note = Cp1251("старая");
    GQuestRec* rec = &record;
    bool enabled = true;
    OnNextModal([&](QWidget*) {
        ClearName();
        TypeIntoDialog("", "новая");
        enabled = EditForm->BitBtn1->Enabled();
        // The save button is disabled by now, so this click leaves the dialog open and the cancel
        // after it ends the call with 2.
        PressSave();
        PressCancel();
    });
    EXPECT_EQ(EditQuestRec(rec, emEditGroup), 2);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(record.Text, Cp1251("Гильдия"));
    EXPECT_EQ(record.Note, Cp1251("старая"));
}

TEST_F(MainWindowTest, nameIsEditableAgainAfterAnEntrysDialog) {
    GQuestRec entry(Cp1251("1 день"), Cp1251("Запись"), qkFiledEntry);
    GQuestRec group("", Cp1251("Группа"), qkGroup);
    std::vector<DialogState> states;
    // The order matters: the entry's dialog makes the name read-only and grey first, and the
    // group's dialog opened next must show none of that.
    for (const auto& [rec, mode] : {std::pair{&entry, emEditEntry}, {&group, emEditGroup}}) {
        GQuestRec* target = rec;
        OnNextModal([&states](QWidget*) {
            states.push_back(Observe());
            PressCancel();
        });
        EditQuestRec(target, mode);
    }
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].nameReadOnly);
    EXPECT_TRUE(states[0].nameGreyed);
    EXPECT_FALSE(states[1].nameReadOnly);
    EXPECT_FALSE(states[1].nameGreyed);
}

// Where a key goes decides what it does: a memo keeps Enter and Esc, the date field passes
// them to the default and cancel buttons, a focused button takes Enter itself.
struct KeyCase {
    const char* name;
    const char* target; // "Memo1", "Memo2", "Edit1", "BitBtn1", "BitBtn2"
    Qt::Key key;
    int result; // 0: the dialog stays open
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogKeys : public MainWindowTest, public testing::WithParamInterface<KeyCase> {};

// The key is sent to the focused control, and a ModalResult still equal to mrNone afterwards means
// that it did not close the dialog.
TEST_P(DialogKeys, actOnTheButtonsOnlyOutsideTheMemos) {
    const KeyCase& c = GetParam();
    GQuestRec record("", Cp1251("Имя"), qkGroup);
    GQuestRec* rec = &record;
    bool stillOpen = false;
    OnNextModal([&](QWidget*) {
        const std::string target = c.target;
        // The casts give all branches of the conditional one common type. Any target name not
        // listed falls through to BitBtn2.
        TControl* control = target == "Memo1"     ? static_cast<TControl*>(EditForm->Memo1)
                            : target == "Memo2"   ? static_cast<TControl*>(EditForm->Memo2)
                            : target == "Edit1"   ? static_cast<TControl*>(EditForm->Edit1)
                            : target == "BitBtn1" ? static_cast<TControl*>(EditForm->BitBtn1)
                                                  : static_cast<TControl*>(EditForm->BitBtn2);
        control->SetFocus();
        QTest::keyClick(control->Widget(), c.key, c.modifiers);
        QApplication::processEvents();
        stillOpen = EditForm->ModalResult() == mrNone;
        if (stillOpen) {
            // Without this cancel EditQuestRec would never return for the rows where the key
            // leaves the dialog open.
            EditForm->BitBtn2->Click();
        }
    });
    const int result = EditQuestRec(rec, emEditGroup);
    EXPECT_EQ(stillOpen, c.result == 0);
    // For a row with result 0 the return value comes from the cancel above, not from the key, so
    // it is not compared.
    if (c.result != 0) {
        EXPECT_EQ(result, c.result);
    }
    // Holds even for Enter typed into the name, since that dialog is then cancelled.
    EXPECT_EQ(record.Text, Cp1251("Имя"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogKeys,
    testing::Values(KeyCase{"enterInName", "Memo1", Qt::Key_Return, 0},
                    KeyCase{"enterInNote", "Memo2", Qt::Key_Return, 0},
                    KeyCase{"escInNote", "Memo2", Qt::Key_Escape, 0},
                    KeyCase{"enterInDate", "Edit1", Qt::Key_Return, 1},
                    KeyCase{"escInDate", "Edit1", Qt::Key_Escape, 2},
                    KeyCase{"enterOnSave", "BitBtn1", Qt::Key_Return, 1},
                    KeyCase{"enterOnCancel", "BitBtn2", Qt::Key_Return, 2},
                    KeyCase{"escOnSave", "BitBtn1", Qt::Key_Escape, 2},
                    KeyCase{"keypadEnterInName", "Memo1", Qt::Key_Enter, 0, Qt::KeypadModifier},
                    KeyCase{"keypadEnterInDate", "Edit1", Qt::Key_Enter, 1, Qt::KeypadModifier},
                    KeyCase{"keypadEnterOnCancel", "BitBtn2", Qt::Key_Enter, 2,
                            Qt::KeypadModifier}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, modeOutsideTheTableShowsNothingAndTouchesNothing) {
    GQuestRec record(Cp1251("1 день"), Cp1251("Имя"), qkGroup);
    record.Note = Cp1251("Заметка");
    // OnNextModal would expect a dialog; here none may appear, and the watch keeps a wrongly shown
    // one from hanging the test.
    ModalWatch watch;
    // Values beyond the five modes, each tried with a record and with a null pointer, to cover
    // both the editing and the creating path.
    for (const int mode : {5, 255}) {
        GQuestRec* rec = &record;
        GQuestRec* none = nullptr;
        EditQuestRec(rec, static_cast<EditMode>(mode));
        EditQuestRec(none, static_cast<EditMode>(mode));
        EXPECT_EQ(rec, &record);
        EXPECT_EQ(none, nullptr);
    }
    QApplication::processEvents();
    EXPECT_EQ(watch.Shown(), 0);
    EXPECT_EQ(EditForm, nullptr);
    EXPECT_EQ(record.Text, Cp1251("Имя"));
    EXPECT_EQ(record.Note, Cp1251("Заметка"));
    EXPECT_EQ(record.Date, Cp1251("1 день"));
}

// Through the main window: a new group named in Cyrillic with a comment over several lines,
// and the dialog's fixed client size.
TEST_F(MainWindowTest, newGroupKeepsItsCyrillicNameAndCommentLines) {
    Start();
    QSize clientSize;
    OnNextModal([&clientSize](QWidget* dialog) {
        // geometry() leaves out the window frame, so this is the client size.
        clientSize = dialog->geometry().size();
        TypeIntoDialog("Гильдия картографов", "Первая строка\nвторая\n\nчетвёртая");
        PressSave();
    });
    // Returns only after the handler has saved and the dialog has closed, so the results can be
    // checked right away.
    Click(form->Button21);
    EXPECT_EQ(clientSize, QSize(353, 393));
    GQuestRec* group = Record("Гильдия картографов");
    ASSERT_NE(group, nullptr);
    // Every line break becomes CR LF, and the blank line survives as two in a row.
    EXPECT_EQ(group->Note, Cp1251("Первая строка\r\nвторая\r\n\r\nчетвёртая"));
    EXPECT_EQ(group->Date, "");
    EXPECT_EQ(Panes()[2], group->Note);
}

// The tree's note button opens the mode of the selected record's kind.
TEST_F(MainWindowTest, treeNoteButtonChoosesTheModeByKind) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* quest = sample.Quest("Квест", group);
    sample.Entry("Подшитая", quest);
    sample.Save();
    Start();
    const struct {
        const char* record;
        const char* caption;
    } cases[] = {{"Группа", " Редактирование группы"},
                 {"Квест", " Редактирование квеста"},
                 {"Подшитая", " Редактирование записи"}};
    for (const auto& c : cases) {
        ClickNode(Record(c.record));
        // Stays empty if the button opens no dialog, which fails the comparison below.
        std::string caption;
        OnNextModal([&caption](QWidget*) {
            caption = Cp1251ToUtf8(EditForm->Caption());
            PressCancel();
        });
        Click(form->Button10);
        EXPECT_EQ(caption, c.caption) << c.record;
    }
}

// Opens the dialog over the application's main form at two places and exits with 0 when it
// was centred both times, printing where it stood.
[[noreturn]] void OpenDialogOverMainForm() {
    TMainFrom* main = nullptr;
    Application->CreateForm(main);
    MainFrom = main;
    main->Show();
    bool allCentred = true;
    // The first place leaves room for the dialog; the second is far enough off the top left that
    // plain centring would give negative coordinates.
    for (const QPoint at : {QPoint(287, 152), QPoint(-700, -600)}) {
        main->SetPosition(at.x(), at.y());
        // Lets the move take effect before the window's position is read.
        QApplication::processEvents();
        QPoint expected;
        QPoint got;
        MainWindowTestAccess::OnNextModal([&](QWidget*) {
            // Half the size difference is added to the main window's corner and held at 0 or
            // above. At 287,152 the offsets of 230 and 118 give 517,270; at -700,-600 the sums are
            // -470 and -482, so both become 0. It is worked out in the handler because EditForm
            // has no size to read before the dialog opens.
            expected = {std::max(main->Left() + (main->Width() - EditForm->Width()) / 2, 0),
                        std::max(main->Top() + (main->Height() - EditForm->Height()) / 2, 0)};
            got = {EditForm->Left(), EditForm->Top()};
            PressCancel();
        });
        GQuestRec* rec = nullptr;
        EditQuestRec(rec, emNewGroup);
        // Written to stderr because the death test matches its pattern against that stream.
        std::fprintf(stderr, "main at %d,%d: dialog at %d,%d, expected %d,%d\n", at.x(), at.y(),
                     got.x(), got.y(), expected.x(), expected.y());
        allCentred = allCentred && got == expected;
    }
    std::fflush(stderr);
    // _Exit ends the process without destructors or exit handlers, so the forms are not torn down.
    // It need not flush streams either, hence the fflush before it.
    std::_Exit(allCentred ? 0 : 1);
}

// Centred over the main window's outer frame, never off the top or left of the screen. The
// dialog centres over the application's main form, which a process registers only once, so
// this runs in a child process of its own.
TEST_F(MainWindowTest, dialogIsCentredOverTheMainWindow) {
    // The threadsafe style starts the test binary anew for the child instead of just forking, so
    // the child does not inherit a main form registered by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code says that both positions matched the computed ones; the pattern also pins the
    // actual coordinates, in the order the two places are tried.
    EXPECT_EXIT(OpenDialogOverMainForm(), testing::ExitedWithCode(0),
                "dialog at 517,270, expected 517,270\n.*dialog at 0,0");
}

} // namespace
