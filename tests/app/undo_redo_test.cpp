// Undo and redo through the real window: each command taken back by Ctrl+Z and done again by
// Ctrl+Shift+Z or Ctrl+Y, judged by what Ctrl+S writes.

#include "main_window_fixture.h"

#include "app/view_fillers.h"
#include "forms/status_bar.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QTest>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

class UndoRedo : public MainWindowTest {
public:
    using MainWindowTest::AnswerBox;
    using MainWindowTest::Click;
    using MainWindowTest::ClickItem;
    using MainWindowTest::ClickNode;
    using MainWindowTest::OnNextModal;
    using MainWindowTest::Record;
    using MainWindowTest::TreeLines;

    void SetUp() override {
        MainWindowTest::SetUp();
        WriteSmallBook("заметка");
        Start();
    }

    using MainWindowTest::Press;

    // Saves by Ctrl+S and returns what the file holds.
    std::string Saved() const {
        Press(Qt::Key_S, Qt::ControlModifier);
        return ReadBytes("TOLVANE.DAT");
    }

    void SaveInDialog(const std::string& name, const std::string& note) const {
        OnNextModal([name, note](QWidget*) {
            TypeIntoDialog(name, note);
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
    }

    void SelectInList(const std::string& utf8) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    std::string Status() const { return Cp1251ToUtf8(form->StatusBar1->SimpleText()); }
};

// A command as the player gives it: the selection made first (opening a branch by hand is no
// change of the book's), then the key.
struct CommandCase {
    const char* name;
    std::function<void(UndoRedo&)> select;
    std::function<void(UndoRedo&)> command;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class EachCommand : public UndoRedo, public testing::WithParamInterface<CommandCase> {};

TEST_P(EachCommand, takenBackToTheBytesOfBeforeAndDoneAgainToThoseOfAfter) {
    GetParam().select(*this);
    const std::string before = Saved();
    const Lines listBefore = ListLines();
    GetParam().command(*this);
    const std::string after = Saved();
    const Lines listAfter = ListLines();
    ASSERT_NE(after, before) << "the command changed nothing";
    ASSERT_TRUE(form->CanUndo());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(ListLines(), listBefore);
    EXPECT_FALSE(form->BookChanged()) << "back at the save of before";
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Saved(), after);
    EXPECT_EQ(ListLines(), listAfter);
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Saved(), after);
    EXPECT_FALSE(form->CanRedo());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EachCommand,
    testing::Values(
        CommandCase{"newGroup", [](UndoRedo&) {},
                    [](UndoRedo& w) {
                        w.SaveInDialog("Новая", "о ней");
                        w.Press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
                    }},
        CommandCase{"newQuest", [](UndoRedo& w) { w.ClickNode(w.Record("Пустая")); },
                    [](UndoRedo& w) {
                        w.SaveInDialog("Квест", "");
                        w.Press(Qt::Key_N, Qt::ControlModifier);
                    }},
        CommandCase{"fileEntry",
                    [](UndoRedo& w) {
                        w.ClickNode(w.Record("Поиск"));
                        w.SelectInList("Свободная 2");
                    },
                    [](UndoRedo& w) { w.Press(Qt::Key_Left, Qt::ControlModifier); }},
        CommandCase{"releaseEntry", [](UndoRedo& w) { w.ClickNode(w.Record("Запись о поиске")); },
                    [](UndoRedo& w) { w.Press(Qt::Key_Right, Qt::ControlModifier); }},
        CommandCase{"questStatus", [](UndoRedo& w) { w.ClickNode(w.Record("Поиск")); },
                    [](UndoRedo& w) { w.Press(Qt::Key_D, Qt::ControlModifier); }},
        CommandCase{"deleteQuestWithItsEntry", [](UndoRedo& w) { w.ClickNode(w.Record("Поиск")); },
                    [](UndoRedo& w) { w.Press(Qt::Key_Delete); }},
        CommandCase{"deleteGroup", [](UndoRedo& w) { w.ClickNode(w.Record("Пустая")); },
                    [](UndoRedo& w) { w.Press(Qt::Key_Delete); }},
        CommandCase{"renameInTree", [](UndoRedo& w) { w.ClickNode(w.Record("Альфа")); },
                    [](UndoRedo& w) {
                        w.SaveInDialog(" вторая", "и примечание");
                        w.Press(Qt::Key_F2);
                    }},
        CommandCase{"noteInList", [](UndoRedo& w) { w.SelectInList("Свободная 1"); },
                    [](UndoRedo& w) {
                        w.SaveInDialog("", "примечание");
                        w.Press(Qt::Key_F2);
                    }},
        CommandCase{"reReadAnsweredYes", [](UndoRedo&) {},
                    [](UndoRedo& w) {
                        WriteBytes("JOURNAL.HTM",
                                   Cp1251("<FONT COLOR=\"9F0000\">д</FONT><BR>\r\nСвободная "
                                          "1\r\n<P>\r\n<FONT COLOR=\"9F0000\">д</FONT><BR>"
                                          "\r\nНовая запись\r\n<P>\r\n\r\n"));
                        w.OnNextModal([](QWidget* box) { UndoRedo::AnswerBox(box, "Yes"); });
                        w.Press(Qt::Key_F5);
                    }}));

} // namespace

namespace {

std::string SelectedInTree(const TMainFrom* form) {
    const TTreeNode* node = form->TreeView14->Selected();
    return node != nullptr ? Cp1251ToUtf8(node->Text()) : std::string();
}

// The step's record is selected where the window shows it; a closed branch stays closed, and
// a filter that hides the record switches.
TEST_F(UndoRedo, showsTheStepsRecordWithoutOpeningBranches) {
    ClickNode(Record("Поиск"));
    Press(Qt::Key_Delete);
    EXPECT_EQ(Cp1251ToUtf8(form->UndoCaption()), "Отменить: Удалить квест «Поиск»");
    EXPECT_EQ(Cp1251ToUtf8(form->RedoCaption()), "Повторить");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SelectedInTree(form), "Поиск");
    EXPECT_EQ(Cp1251ToUtf8(form->RedoCaption()), "Повторить: Удалить квест «Поиск»");
    EXPECT_EQ(form->TreeView14->Focused() ? "tree" : "elsewhere", std::string("tree"));

    GQuestRec* beta = Record("Бета");
    beta->Node->SetExpanded(false); // by hand: no step
    Press(Qt::Key_Y, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SelectedInTree(form), "Бета");
    EXPECT_FALSE(beta->Node->Expanded());
    EXPECT_FALSE(beta->Expanded);

    beta->Node->SetExpanded(true);
    ClickNode(Record("Поиск"));
    Press(Qt::Key_D, Qt::ControlModifier); // completed: hidden among the current quests
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(form->Button13->Down()) << "switched to every quest";
    EXPECT_EQ(SelectedInTree(form), "Поиск");
}

// Undo after a save is allowed, and back at the saved step the book is unchanged again.
TEST_F(UndoRedo, backAtTheSavedStepNothingIsToSave) {
    ClickNode(Record("Поиск"));
    Press(Qt::Key_D, Qt::ControlModifier);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->BookChanged());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->BookChanged());
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(form->BookChanged());
    EXPECT_FALSE(form->WorkUnkept()) << "no rescue copy to write";
    EXPECT_FALSE(form->BookChanged());

    // A branch opened and closed again by hand is no change; one left open is.
    GQuestRec* alpha = Record("Альфа");
    const bool open = alpha->Node->Expanded();
    alpha->Node->SetExpanded(!open);
    EXPECT_TRUE(form->BookChanged());
    alpha->Node->SetExpanded(open);
    EXPECT_FALSE(form->BookChanged());
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->BookChanged());
}

// A branch opened or closed by hand is judged against the place of the history it was opened
// at: closed again there it is no change, whatever steps were taken and taken back between;
// once opened or closed at another place, where a step may have touched it too, it is one
// until the next save.
TEST_F(UndoRedo, branchesByHandAreJudgedAtThePlaceTheyWereOpenedAt) {
    Press(Qt::Key_S, Qt::ControlModifier);
    GQuestRec* beta = Record("Бета"); // closed, holding Поиск
    ASSERT_FALSE(beta->Expanded);
    beta->Node->SetExpanded(true);
    ClickNode(Record("Поиск"));
    Press(Qt::Key_D, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(form->BookChanged()) << "the branch is still as the hand left it";
    beta->Node->SetExpanded(false);
    EXPECT_FALSE(form->BookChanged());

    // A new quest opens Бета as a part of its step. Closed by hand after it, Бета is closed
    // again by the undo; opened by hand there, it differs from the saved book, though the
    // hand has opened it once and closed it once.
    ClickNode(beta);
    SaveInDialog("Квест", "");
    Press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(beta->Expanded);
    beta->Node->SetExpanded(false);
    Press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_FALSE(beta->Expanded);
    beta->Node->SetExpanded(true);
    EXPECT_TRUE(form->BookChanged());
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(form->BookChanged());
}

// A branch opened by hand after a save stays a change once the hand moves another branch at
// another place of the history, even when that one goes back as it stood: the book is told
// unsaved, and its rescue copy is due, until the next save.
TEST_F(UndoRedo, aBranchOpenedByHandStaysAChangeWhenTheHandMovesAnotherElsewhere) {
    Press(Qt::Key_3, Qt::ControlModifier); // every quest: Альфа holds a completed one
    Press(Qt::Key_S, Qt::ControlModifier);
    GQuestRec* beta = Record("Бета");
    ASSERT_FALSE(beta->Expanded);
    beta->Node->SetExpanded(true);
    ClickNode(Record("Поиск"));
    Press(Qt::Key_D, Qt::ControlModifier);
    GQuestRec* alpha = Record("Альфа");
    const bool open = alpha->Node->Expanded();
    const std::uint64_t handChanges = form->CurrentWork().handChanges;
    alpha->Node->SetExpanded(!open);
    alpha->Node->SetExpanded(open);
    ASSERT_EQ(form->CurrentWork().handChanges, handChanges + 2);
    Press(Qt::Key_Z, Qt::ControlModifier); // back at the saved place
    ASSERT_TRUE(beta->Expanded);
    EXPECT_TRUE(form->BookChanged()) << "the file holds Бета closed";
    EXPECT_NE(Status().find("Не записано"), std::string::npos) << Status();
    EXPECT_TRUE(form->WorkUnkept());
}

// A step that touches a quest without opening or closing its branch leaves the branch as the
// player set it after the step, both ways: only the save that follows tells the difference.
TEST_F(UndoRedo, branchClosedByHandAfterAStepStaysClosedThroughItsUndoAndRedo) {
    Press(Qt::Key_3, Qt::ControlModifier); // every quest: a completed one stays in view
    GQuestRec* search = Record("Поиск");
    Record("Бета")->Node->SetExpanded(true);
    ClickNode(search);
    Press(Qt::Key_Right);
    ASSERT_TRUE(search->Expanded);
    Press(Qt::Key_Left);
    ASSERT_FALSE(search->Expanded);
    const std::string closed = Saved();
    Press(Qt::Key_Right);
    ASSERT_TRUE(search->Expanded);
    Saved();

    Press(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(search->Done);
    Press(Qt::Key_Left);
    ASSERT_FALSE(search->Expanded);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(search->Expanded);
    EXPECT_FALSE(search->Node->Expanded());
    EXPECT_TRUE(form->BookChanged()) << "the file holds the branch open";
    EXPECT_EQ(Saved(), closed);

    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(search->Done);
    EXPECT_FALSE(search->Expanded);
}

// A re-read that finds nothing new marks only the head, which a load discards: it leaves the
// book as saved or unsaved as it was before it.
class NothingNewReread : public UndoRedo {
public:
    // The journal read into the book and saved, then the window started anew: the head is
    // unmarked again, so that the next re-read, finding nothing new, marks it and only it.
    std::string SavedAndStartedAnew() {
        WriteBytes("JOURNAL.HTM",
                   Cp1251("<FONT COLOR=\"9F0000\">д</FONT><BR>\r\nНовая запись\r\n<P>\r\n"));
        OnNextModal([](QWidget* box) { UndoRedo::AnswerBox(box, "Yes"); });
        Press(Qt::Key_F5);
        const std::string saved = Saved();
        form->Free();
        form = nullptr;
        Start();
        return saved;
    }
};

// The saved book stays saved, and no rescue copy is due.
TEST_F(NothingNewReread, leavesTheSavedBookSaved) {
    const std::string saved = SavedAndStartedAnew();
    Press(Qt::Key_F5);
    EXPECT_FALSE(form->BookChanged());
    EXPECT_FALSE(form->WorkUnkept());
    EXPECT_TRUE(form->CanUndo()) << "the mark is a step all the same";
    EXPECT_EQ(Saved(), saved);
}

// Work done before it stays unsaved: told so, and kept in the rescue copy.
TEST_F(NothingNewReread, leavesUnsavedWorkUnsaved) {
    SavedAndStartedAnew();
    ClickNode(Record("Пустая"));
    Press(Qt::Key_Delete);
    ASSERT_TRUE(form->BookChanged());
    const std::size_t steps = form->History().Place();
    Press(Qt::Key_F5);
    ASSERT_NE(form->History().Place(), steps) << "the re-read made no step";
    EXPECT_TRUE(form->BookChanged());
    EXPECT_NE(Status().find("Не записано"), std::string::npos) << Status();
    EXPECT_TRUE(form->WorkUnkept());
    form->KeepRescueCopy();
    const std::string rescue = GQuestLst::UnsavedName("TOLVANE.DAT");
    EXPECT_TRUE(QTest::qWaitFor([&rescue] { return std::filesystem::exists(rescue); }, 5000));
    const std::string kept = ReadBytes(rescue);
    EXPECT_EQ(Saved(), kept);
}

} // namespace
