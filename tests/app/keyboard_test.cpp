// The main window's keys, pressed where the user presses them: each acts as its button, does
// nothing while the button is disabled or a modal window is up; the focus after a command;
// closing a branch over the selection.

#include "main_window_fixture.h"

#include "app/find_form.h"
#include "app/view_fillers.h"
#include "forms/file_dialog.h"
#include "support/gui_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// Every modal window that comes up while it lives: its caption, and the text of a box. Each
// is closed at once as the user closes it (a box by its first button).
class ModalRecorder {
public:
    // Works by polling: opening a modal window blocks the caller in a nested event loop, but that
    // loop still delivers timer events, so this handler runs there, notes the window and closes
    // it. Press then returns as if a user had dismissed the dialog. The recorder must therefore
    // exist before the key is pressed.
    ModalRecorder() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            // A message box is recorded with its text as well as its title, joined by a colon, as
            // in "Confirm: Записать данные на диск?". Any other window is recorded by its caption
            // alone.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen_.push_back(box->windowTitle().toStdString() + ": " +
                                box->text().toStdString());
                // Clicking a real button, rather than closing the box, gives the waiting code that
                // button's answer, so the command goes on down its first-choice path.
                box->buttons().first()->click();
            } else {
                seen_.push_back(modal->windowTitle().toStdString());
                modal->close();
            }
        });
        // The lambda holds a plain pointer to this object. The connection belongs to timer_, so it
        // goes when the recorder does and cannot fire afterwards.
        timer_.start(5);
    }
    // Lets a modal window the last key opened come up and be recorded.
    const Lines& Seen() {
        // The full 60 ms always pass, even when something has been seen already, because "nothing
        // came up" can only be shown by waiting. At a 5 ms interval that leaves room for about a
        // dozen polls. Each call waits anew, and the returned reference lasts as long as the
        // recorder.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return seen_;
    }

private:
    QTimer timer_;
    Lines seen_;
};

// Starts each test from the same small book with the main window up, and adds focus, selection and
// snapshot helpers in terms of record texts. The parameterised suites below derive from it
// together with gtest's parameter interface.
class Keys : public MainWindowTest {
public:
    // For the table rows, which get the fixture as an argument.
    using MainWindowTest::Click;
    using MainWindowTest::ClickItem;
    using MainWindowTest::ClickNode;
    using MainWindowTest::form;
    using MainWindowTest::ListLines;
    using MainWindowTest::Panes;
    using MainWindowTest::Record;
    using MainWindowTest::TreeLines;

    void SetUp() override {
        // The base set-up comes first, then the book is written, and only then does the window
        // start, so that the tests find its records in the views straight away.
        MainWindowTest::SetUp();
        WriteSmallBook();
        Start();
    }

    // Moves the focus without selecting anything. The idle rows rely on this to get a focused tree
    // with no selected node.
    void FocusTree() const { form->TreeView14->SetFocus(); }
    void FocusList() const { form->ListBox34->SetFocus(); }

    // A key as the user presses it, to the control that has the focus.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The target is the widget with the focus, not the window, because the same key can act
        // differently by focus: Delete and F2 do. A fatal assertion here leaves only Press, so the
        // calling test carries on after the failure is recorded.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, key, modifiers);
    }

    // Looks the text up in the list as shown now, so it must be visible under the current filter.
    // The match is exact, and of equal texts the first is clicked. On a miss the failure is
    // recorded and no click is made, but the caller continues.
    void SelectInList(const std::string& utf8) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    std::string TreeSelection() const {
        // No selected node gives an empty string instead of a failure. Otherwise the record's text
        // is converted from CP1251, so that it can be compared with the UTF-8 literals in the
        // tests.
        const TTreeNode* node = form->TreeView14->Selected();
        return node != nullptr ? Cp1251ToUtf8(RecordOf(node)->Text) : std::string();
    }

    // Everything a key could change: the book, both views with their selections, the panes.
    Lines State() const {
        // Walks the records in chain order, so a reordering shows up as a difference just as a
        // changed field does. It reads the book in memory only; tests that care about the file on
        // disk check that separately.
        Lines state;
        for (const GQuestRec* rec = Book().First; rec != nullptr; rec = rec->Next) {
            state.push_back(std::to_string(rec->Kind) + " " + std::to_string(rec->OwnerId) + " " +
                            std::to_string(rec->Done) + " " + Cp1251ToUtf8(rec->Text));
        }
        for (const Lines& part : {TreeLines(), ListLines(), Panes()}) {
            state.insert(state.end(), part.begin(), part.end());
        }
        state.push_back("tree: " + TreeSelection());
        state.push_back("list: " + std::to_string(form->ListBox34->ItemIndex()));
        // Puts down the numbers of the pressed filter buttons one after another: with Button11 and
        // Button31 down the line ends in "1131". Each number has two digits, so different
        // combinations cannot give the same line.
        state.push_back(
            std::string("filters: ") + (form->Button11->Down() ? "11" : "") +
            (form->Button12->Down() ? "12" : "") + (form->Button13->Down() ? "13" : "") +
            (form->Button31->Down() ? "31" : "") + (form->Button32->Down() ? "32" : "") +
            (form->Button33->Down() ? "33" : ""));
        return state;
    }
};

// One key: how to get the window ready, the key, and what it must have done.
struct KeyCase {
    // Also becomes the gtest parameter name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // A plain function pointer, so a row's lambda cannot capture; everything it needs comes in
    // through the fixture argument.
    void (*prepare)(Keys&);
    // Gets the recorder still running. Calling Seen() first lets late windows appear and be closed
    // before the results are examined.
    void (*check)(Keys&, ModalRecorder&);
};

// Found by gtest through argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyActs : public Keys, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyActs, asItsButton) {
    const KeyCase& c = GetParam();
    // Preparation runs before the recorder exists, so what it does is not recorded. The recorder
    // in turn is created before the key, since a dialog opened by the key would otherwise block
    // Press with nobody to close it.
    c.prepare(*this);
    ModalRecorder modals;
    Press(c.key, c.modifiers);
    c.check(*this, modals);
}

const Lines kNone;

INSTANTIATE_TEST_SUITE_P(
    Table, KeyActs,
    testing::Values(
        KeyCase{"CtrlS_saves", Qt::Key_S, Qt::ControlModifier,
                [](Keys& k) {
                    // With the file gone beforehand, finding it afterwards proves that the key
                    // wrote it.
                    std::filesystem::remove("TOLVANE.DAT");
                    k.FocusList();
                },
                [](Keys& k, ModalRecorder& m) {
                    EXPECT_EQ(m.Seen(), kNone);
                    EXPECT_TRUE(std::filesystem::exists("TOLVANE.DAT"));
                    (void)k;
                }},
        KeyCase{"F5_rereads", Qt::Key_F5, Qt::NoModifier,
                [](Keys& k) {
                    // The journal is put down after the window has started, so its entries can
                    // reach the list only through the re-read that F5 causes.
                    WriteBytes("JOURNAL.HTM", Fixture("journal-cp1251.htm"));
                    k.FocusTree();
                },
                [](Keys& k, ModalRecorder& m) {
                    // Any question about the vanished filed entry is answered Yes.
                    (void)m;
                    // Fatal, because the next line indexes the list. That line tests for a prefix:
                    // rfind with position 0 can match only at the start, so it returns 0 when the
                    // entry begins with the text.
                    ASSERT_GT(k.ListLines().size(), 2U);
                    EXPECT_EQ(k.ListLines()[0].rfind("Я сошёл с корабля", 0), 0U);
                    EXPECT_EQ(k.form->ListBox34->ItemIndex(), 0);
                }},
        KeyCase{"CtrlShiftN_newGroup", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier,
                [](Keys& k) { k.FocusList(); },
                [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Новая группа"}); }},
        KeyCase{"CtrlN_newQuest", Qt::Key_N, Qt::ControlModifier,
                [](Keys& k) { k.ClickNode(k.Record("Бета")); },
                [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Новый квест"}); }},
        KeyCase{"CtrlLeft_files", Qt::Key_Left, Qt::ControlModifier,
                [](Keys& k) {
                    // Filing needs both ends: a quest selected in the tree as the target and a
                    // free entry selected in the list.
                    k.ClickNode(k.Record("Поиск"));
                    k.SelectInList("Свободная 2");
                },
                [](Keys& k, ModalRecorder& m) {
                    EXPECT_EQ(m.Seen(), kNone);
                    // The same record changes its kind, and the tree selection moves from the
                    // quest to the entry just filed under it.
                    EXPECT_EQ(k.Record("Свободная 2")->Kind, qkFiledEntry);
                    EXPECT_EQ(k.TreeSelection(), "Свободная 2");
                }},
        KeyCase{
            "CtrlRight_unfiles", Qt::Key_Right, Qt::ControlModifier,
            [](Keys& k) { k.ClickNode(k.Record("Запись о поиске")); },
            [](Keys& k, ModalRecorder& m) {
                EXPECT_EQ(m.Seen(), kNone);
                EXPECT_EQ(k.Record("Запись о поиске")->Kind, qkFreeEntry);
                // The unfiled entry comes back between the two free ones, so the exact order is
                // compared and not just membership.
                EXPECT_EQ(k.ListLines(), (Lines{"Свободная 1", "Запись о поиске", "Свободная 2"}));
            }},
        KeyCase{"CtrlD_flipsQuestStatus", Qt::Key_D, Qt::ControlModifier,
                [](Keys& k) { k.ClickNode(k.Record("Поиск")); },
                [](Keys& k, ModalRecorder& m) {
                    EXPECT_EQ(m.Seen(), kNone);
                    EXPECT_TRUE(k.Record("Поиск")->Done);
                }},
        KeyCase{"DeleteInTree_deletes", Qt::Key_Delete, Qt::NoModifier,
                [](Keys& k) { k.ClickNode(k.Record("Пустая")); },
                [](Keys& k, ModalRecorder& m) {
                    EXPECT_EQ(m.Seen(), kNone);
                    EXPECT_EQ(k.TreeLines(),
                              (Lines{"Альфа", "Бета", "  Поиск", "    Запись о поиске"}));
                }},
        KeyCase{
            "F2InTree_editsTreeRecord", Qt::Key_F2, Qt::NoModifier,
            [](Keys& k) { k.ClickNode(k.Record("Поиск")); },
            [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Редактирование квеста"}); }},
        KeyCase{
            "F2InTreePane_editsTreeRecord", Qt::Key_F2, Qt::NoModifier,
            [](Keys& k) {
                // The node is clicked before the memo is focused, because a click in the tree
                // would take the focus away again.
                k.ClickNode(k.Record("Бета"));
                k.form->Memo17->SetFocus();
            },
            [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Редактирование группы"}); }},
        KeyCase{
            "F2InList_editsListRecord", Qt::Key_F2, Qt::NoModifier,
            [](Keys& k) {
                // Both views have a selection here, so the dialog's caption tells which record F2
                // chose: the entry and not the quest.
                k.ClickNode(k.Record("Поиск"));
                k.SelectInList("Свободная 1");
            },
            [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Редактирование записи"}); }},
        KeyCase{"Ctrl2_completedQuests", Qt::Key_2, Qt::ControlModifier,
                [](Keys& k) { k.FocusList(); },
                [](Keys& k, ModalRecorder&) {
                    EXPECT_TRUE(k.form->Button12->Down());
                    // Groups stay visible under the completed filter even when none of their
                    // quests match: "Бета" and "Пустая" appear with nothing below them.
                    EXPECT_EQ(k.TreeLines(), (Lines{"Альфа", "  Старый", "Бета", "Пустая"}));
                }},
        KeyCase{"Ctrl3_allQuests", Qt::Key_3, Qt::ControlModifier, [](Keys& k) { k.FocusTree(); },
                [](Keys& k, ModalRecorder&) {
                    EXPECT_TRUE(k.form->Button13->Down());
                    // Six lines are the five shown under the current-quests filter plus the
                    // completed quest "Старый".
                    EXPECT_EQ(k.TreeLines().size(), 6U);
                }},
        KeyCase{"Ctrl1_currentQuests", Qt::Key_1, Qt::ControlModifier,
                [](Keys& k) { k.Click(k.form->Button13); },
                [](Keys& k, ModalRecorder&) {
                    // The filters exclude one another: pressing Button11 by its key must also
                    // release Button13, which the preparation had pressed.
                    EXPECT_TRUE(k.form->Button11->Down());
                    EXPECT_FALSE(k.form->Button13->Down());
                    EXPECT_EQ(k.TreeLines().size(), 5U);
                }},
        KeyCase{"Ctrl5_filedEntries", Qt::Key_5, Qt::ControlModifier,
                [](Keys& k) { k.FocusTree(); },
                [](Keys& k, ModalRecorder&) {
                    EXPECT_TRUE(k.form->Button32->Down());
                    EXPECT_EQ(k.ListLines(), Lines{"Запись о поиске"});
                    EXPECT_EQ(k.form->ListBox34->ItemIndex(), 0);
                }},
        KeyCase{"Ctrl6_allEntries", Qt::Key_6, Qt::ControlModifier, [](Keys& k) { k.FocusList(); },
                [](Keys& k, ModalRecorder&) {
                    EXPECT_TRUE(k.form->Button33->Down());
                    // Three entries: the two free ones and the one filed under "Поиск".
                    EXPECT_EQ(k.ListLines().size(), 3U);
                }},
        KeyCase{"Ctrl4_freeEntries", Qt::Key_4, Qt::ControlModifier,
                [](Keys& k) { k.Click(k.form->Button33); },
                [](Keys& k, ModalRecorder&) {
                    EXPECT_TRUE(k.form->Button31->Down());
                    EXPECT_EQ(k.ListLines(), (Lines{"Свободная 1", "Свободная 2"}));
                }},
        KeyCase{"CtrlF_find", Qt::Key_F, Qt::ControlModifier, [](Keys& k) { k.FocusTree(); },
                [](Keys&, ModalRecorder& m) { EXPECT_EQ(m.Seen(), Lines{" Поиск"}); }},
        KeyCase{"CtrlE_export", Qt::Key_E, Qt::ControlModifier,
                [](Keys& k) {
                    k.FocusList();
                    // Stands in for the file dialog by accepting the proposed name, so the export
                    // runs to its end without a window coming up.
                    SetSaveFileHandler([](const std::string&, const std::string& proposed,
                                          const std::string&) { return proposed; });
                },
                [](Keys&, ModalRecorder& m) {
                    // The handler is set through a free function and not through the fixture, so
                    // it is taken out again here to keep it from later tests.
                    SetSaveFileHandler(nullptr);
                    EXPECT_EQ(m.Seen(), kNone);
                    EXPECT_NE(ReadBytes("TOLVANE.HTML").find("Поиск"), std::string::npos);
                }},
        KeyCase{"CtrlQ_closesAfterTheQuestion", Qt::Key_Q, Qt::ControlModifier,
                [](Keys& k) {
                    std::filesystem::remove("TOLVANE.DAT");
                    k.FocusTree();
                },
                [](Keys& k, ModalRecorder& m) {
                    // The recorder answers Yes: the book is saved and the window closes.
                    EXPECT_EQ(m.Seen(), Lines{"Confirm: Записать данные на диск?"});
                    EXPECT_FALSE(k.form->Visible());
                    EXPECT_TRUE(std::filesystem::exists("TOLVANE.DAT"));
                }}),
    [](const auto& row) { return std::string(row.param.name); });

// A key whose button is disabled, or pressed away from its view, changes nothing.
struct IdleKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    void (*prepare)(Keys&);
    // Rows return different button types as the common base. Their lambdas spell out the return
    // type because a deduced one would not convert to this pointer type.
    TControl* (*button)(const TMainFrom&);
    bool buttonEnabled; // the key is idle for its focus, not for its button
};

void PrintTo(const IdleKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyIdle : public Keys, public testing::WithParamInterface<IdleKeyCase> {};

TEST_P(KeyIdle, changesNothing) {
    const IdleKeyCase& c = GetParam();
    c.prepare(*this);
    // Confirms why the key is idle. Without this check a row could pass for another reason, such
    // as a preparation that left the wrong thing selected.
    EXPECT_EQ(c.button(*form)->Enabled(), c.buttonEnabled);
    const Lines before = State();
    ModalRecorder modals;
    Press(c.key, c.modifiers);
    // Seen() comes before the second State(), so its wait also gives any delayed effect of the key
    // time to show up in the comparison.
    EXPECT_EQ(modals.Seen(), kNone);
    EXPECT_EQ(State(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyIdle,
    testing::Values(IdleKeyCase{"CtrlN_noSelection", Qt::Key_N, Qt::ControlModifier,
                                [](Keys& k) { k.FocusTree(); },
                                [](const TMainFrom& f) -> TControl* { return f.Button22; }, false},
                    IdleKeyCase{"CtrlLeft_noListSelection", Qt::Key_Left, Qt::ControlModifier,
                                [](Keys& k) { k.ClickNode(k.Record("Поиск")); },
                                [](const TMainFrom& f) -> TControl* { return f.Button24; }, false},
                    IdleKeyCase{"CtrlLeft_groupInTree", Qt::Key_Left, Qt::ControlModifier,
                                [](Keys& k) {
                                    // The list selection survives the click in the tree, so the
                                    // group is the only thing that keeps Button24 disabled.
                                    k.SelectInList("Свободная 1");
                                    k.ClickNode(k.Record("Бета"));
                                },
                                [](const TMainFrom& f) -> TControl* { return f.Button24; }, false},
                    IdleKeyCase{"CtrlRight_questInTree", Qt::Key_Right, Qt::ControlModifier,
                                [](Keys& k) { k.ClickNode(k.Record("Поиск")); },
                                [](const TMainFrom& f) -> TControl* { return f.Button25; }, false},
                    IdleKeyCase{"CtrlD_groupInTree", Qt::Key_D, Qt::ControlModifier,
                                [](Keys& k) { k.ClickNode(k.Record("Бета")); },
                                [](const TMainFrom& f) -> TControl* { return f.Button26; }, false},
                    IdleKeyCase{"Delete_filedEntryInTree", Qt::Key_Delete, Qt::NoModifier,
                                [](Keys& k) { k.ClickNode(k.Record("Запись о поиске")); },
                                [](const TMainFrom& f) -> TControl* { return f.Button27; }, false},
                    IdleKeyCase{"Delete_focusInList", Qt::Key_Delete, Qt::NoModifier,
                                [](Keys& k) {
                                    k.ClickNode(k.Record("Пустая"));
                                    // Clicking the list takes the focus off the tree while
                                    // "Пустая" stays selected there. Button27 is therefore
                                    // enabled, and only the focus keeps Delete from removing the
                                    // group.
                                    k.SelectInList("Свободная 1");
                                },
                                [](const TMainFrom& f) -> TControl* { return f.Button27; }, true},
                    IdleKeyCase{"F2_noTreeSelection", Qt::Key_F2, Qt::NoModifier,
                                [](Keys& k) { k.FocusTree(); },
                                [](const TMainFrom& f) -> TControl* { return f.Button10; }, false},
                    IdleKeyCase{"F2_noListSelection", Qt::Key_F2, Qt::NoModifier,
                                [](Keys& k) {
                                    // With a quest selected in the tree, an F2 that fell back to
                                    // the wrong view would open a dialog and be recorded.
                                    k.ClickNode(k.Record("Поиск"));
                                    k.FocusList();
                                },
                                [](const TMainFrom& f) -> TControl* { return f.Button30; }, false},
                    IdleKeyCase{"F2_focusOnCommandButton", Qt::Key_F2, Qt::NoModifier,
                                [](Keys& k) {
                                    k.ClickNode(k.Record("Поиск"));
                                    k.form->Button28->SetFocus();
                                },
                                [](const TMainFrom& f) -> TControl* { return f.Button10; }, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Keys, noKeyActsWhileAModalWindowIsUp) {
    // The selections give the keys something to act on: an empty group that Delete could remove
    // and an entry that F2 can open. The missing file would betray a save.
    ClickNode(Record("Пустая"));
    SelectInList("Свободная 1");
    std::filesystem::remove("TOLVANE.DAT");
    const Lines before = State();
    // Filled by the handler while Press is still running. The later comparison with exactly one
    // caption also proves that the handler ran, and ran once.
    Lines captions;
    // Inside the edit dialog of the list's entry, every key of the main window in turn.
    AnswerModal([&captions](QWidget* modal) {
        captions.push_back(modal->windowTitle().toStdString());
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_S, Qt::ControlModifier},
            {Qt::Key_F5, Qt::NoModifier},
            {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_D, Qt::ControlModifier},
            {Qt::Key_Delete, Qt::NoModifier},
            {Qt::Key_3, Qt::ControlModifier},
            {Qt::Key_6, Qt::ControlModifier},
            {Qt::Key_F, Qt::ControlModifier},
            {Qt::Key_M, Qt::ControlModifier},
            {Qt::Key_E, Qt::ControlModifier},
            {Qt::Key_Q, Qt::ControlModifier}};
        for (const auto& [key, modifiers] : keys) {
            QTest::keyClick(EditForm->Edit1->Widget(), key, modifiers);
            // A second modal window would be the active one now.
            if (QApplication::activeModalWidget() != modal) {
                // Does not leave the handler, so the loop goes on to the click that closes the
                // dialog. Returning early would leave Press blocked in the dialog's event loop.
                ADD_FAILURE() << "a key opened another window";
            }
        }
        // Ends the dialog by the button that does not apply the edit, so anything the keys did to
        // Edit1 is dropped and the state can be compared.
        QTest::mouseClick(EditForm->BitBtn2->Widget(), Qt::LeftButton);
    });
    form->ListBox34->SetFocus();
    Press(Qt::Key_F2);
    EXPECT_EQ(captions, Lines{" Редактирование записи"});
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(std::filesystem::exists("TOLVANE.DAT"));
    // Covers Ctrl+Q, which on the main window would have asked its question and closed it.
    EXPECT_TRUE(form->Visible());
}

TEST_F(Keys, hintsNameTheKeys) {
    const std::pair<TControl*, const char*> hints[] = {
        {form->Button28, "Записать (Ctrl+S)"},
        {form->Button29, "Перечитать (F5)"},
        {form->Button21, "Новая Группа (Ctrl+Shift+N)"},
        {form->Button22, "Новый Квест (Ctrl+N)"},
        {form->Button24, "< Добавить (Ctrl+Left)"},
        {form->Button25, "Убрать > (Ctrl+Right)"},
        {form->Button26, "Статус квеста (Ctrl+D)"},
        {form->Button27, "Удалить (Del)"},
        {form->Button10, "Редактировать примечание (F2)"},
        {form->Button30, "Редактировать примечание (F2)"},
        {form->Button11, "Текущие (Ctrl+1)"},
        {form->Button12, "Выполненные (Ctrl+2)"},
        {form->Button13, "Все квесты (Ctrl+3)"},
        {form->Button31, "Нераспределенные (Ctrl+4)"},
        {form->Button32, "Распределенные (Ctrl+5)"},
        {form->Button33, "Все (Ctrl+6)"}};
    // The tooltip is turned into a std::string, so the comparison is by content, not by pointer,
    // and any change of wording or key must be made in the table too.
    for (const auto& [button, hint] : hints) {
        EXPECT_EQ(button->Widget()->toolTip().toStdString(), hint);
    }
}

// A command that disables its own focused button leaves the focus on the view it acted on,
// so that the next Space does not press whatever button Qt would have moved to.
struct FocusCase {
    const char* name;
    void (*prepare)(Keys&);
    // A pointer to member, because the table is built before any main window exists. The test
    // applies it to the form of its own run.
    TButton* TMainFrom::*button; // focused, and disabled by the command
    Qt::Key key;                 // Space presses the focused button
    Qt::KeyboardModifiers modifiers;
    bool onList; // the focus ends on the list rather than the tree
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class FocusAfterCommand : public Keys, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusAfterCommand, goesToTheView) {
    const FocusCase& c = GetParam();
    c.prepare(*this);
    TButton* button = form->*c.button;
    // Focus is set after the preparation, whose clicks move it. The assertion that follows also
    // catches a button that was already disabled, since such a button cannot take the focus.
    button->SetFocus();
    ASSERT_TRUE(button->Focused());
    Press(c.key, c.modifiers);
    // Once a dialog has gone the window manager activates the window again; the offscreen
    // platform has none, so the test does it.
    form->Widget()->activateWindow();
    // Activation and the focus change it brings arrive as events, so they are processed before the
    // focus is examined.
    QApplication::processEvents();
    ASSERT_FALSE(button->Enabled()) << "the command should have disabled the button";
    // The casts give both branches one type; pointers to two different control classes would not
    // combine in a conditional expression.
    const TControl* view = c.onList ? static_cast<TControl*>(form->ListBox34)
                                    : static_cast<TControl*>(form->TreeView14);
    EXPECT_TRUE(view->Focused());
    // No journal lies in the folder: a re-read would show the file-open error.
    ModalRecorder modals;
    Press(Qt::Key_Space);
    EXPECT_EQ(modals.Seen(), kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusAfterCommand,
    testing::Values(FocusCase{"questStatus", [](Keys& k) { k.ClickNode(k.Record("Поиск")); },
                              &TMainFrom::Button26, Qt::Key_Space, Qt::NoModifier, false},
                    FocusCase{"delete", [](Keys& k) { k.ClickNode(k.Record("Пустая")); },
                              &TMainFrom::Button27, Qt::Key_Space, Qt::NoModifier, false},
                    FocusCase{"file",
                              [](Keys& k) {
                                  k.ClickNode(k.Record("Поиск"));
                                  k.SelectInList("Свободная 1");
                              },
                              &TMainFrom::Button24, Qt::Key_Space, Qt::NoModifier, false},
                    FocusCase{"unfile", [](Keys& k) { k.ClickNode(k.Record("Запись о поиске")); },
                              &TMainFrom::Button25, Qt::Key_Space, Qt::NoModifier, true},
                    FocusCase{"newQuestUnderCompletedFilter",
                              [](Keys& k) {
                                  k.Click(k.form->Button12);
                                  k.ClickNode(k.Record("Бета"));
                                  // Installed before the test presses Space on Button22, because
                                  // that press does not return until the dialog is closed. The
                                  // handler types a text and accepts with BitBtn1.
                                  AnswerModal([](QWidget*) {
                                      TypeText(EditForm->Memo1->Widget(), QStringLiteral("Новый"));
                                      QTest::mouseClick(EditForm->BitBtn1->Widget(),
                                                        Qt::LeftButton);
                                  });
                              },
                              &TMainFrom::Button22, Qt::Key_Space, Qt::NoModifier, false},
                    // A filter's key pressed while a button it disables has the focus.
                    FocusCase{"questFilterHidesSelection",
                              [](Keys& k) { k.ClickNode(k.Record("Поиск")); }, &TMainFrom::Button26,
                              Qt::Key_2, Qt::ControlModifier, false},
                    FocusCase{"questFilterHidesFiledEntry",
                              [](Keys& k) { k.ClickNode(k.Record("Запись о поиске")); },
                              &TMainFrom::Button25, Qt::Key_2, Qt::ControlModifier, false},
                    FocusCase{"entryFilterShowsFiledEntry",
                              [](Keys& k) {
                                  k.ClickNode(k.Record("Поиск"));
                                  // All entries are listed first, so that a free one can be
                                  // selected. Ctrl+5 then leaves only filed entries, which
                                  // disables Button24, and the focus belongs on the list because
                                  // that is the view the filter changed.
                                  k.Click(k.form->Button33);
                                  k.SelectInList("Свободная 1");
                              },
                              &TMainFrom::Button24, Qt::Key_5, Qt::ControlModifier, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Keys, collapsingTheBranchOverTheSelectionSelectsTheClosedNode) {
    GQuestRec* quest = Record("Поиск");
    ClickNode(Record("Запись о поиске"));
    SelectInList("Свободная 1");
    // The click below toggles the branch, so it closes the quest only if it starts out open.
    ASSERT_TRUE(quest->Expanded);
    EXPECT_TRUE(form->Button25->Enabled());

    QTreeWidget* tree = Tree();
    // The current item is the filed entry, so its parent is the quest whose branch is to be
    // closed.
    const QRect row = tree->visualItemRect(tree->currentItem()->parent());
    // The item's rectangle starts to the right of its expander, so half an indentation to the left
    // hits the middle of it. With an indentation of 20 and a row starting at 40, the click lands
    // at x = 30.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - tree->indentation() / 2, row.center().y()));

    // The record's own flag must follow the view, not only the tree widget's display.
    EXPECT_FALSE(quest->Expanded);
    EXPECT_EQ(TreeSelection(), "Поиск");
    // The pane is compared in CP1251, whereas TreeSelection() has already converted its text to
    // UTF-8.
    EXPECT_EQ(Panes()[1], Cp1251("Поиск"));
    EXPECT_TRUE(form->Button26->Enabled());
    // Button25 was enabled for the filed entry before the click. Being disabled now shows that the
    // commands follow the new selection and not the hidden one.
    EXPECT_FALSE(form->Button25->Enabled());
    EXPECT_TRUE(form->Button24->Enabled()); // a quest and a free entry are selected
}

} // namespace
