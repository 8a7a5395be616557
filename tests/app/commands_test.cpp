// The main window's commands, pressed as the user presses them, on a book that holds every
// kind of record.

#include "main_window_fixture.h"

#include "app/view_fillers.h"
#include "forms/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// Альфа holds only a completed quest, Бета two current ones and a completed one, Пустая
// nothing; two free entries stand between the filed ones.
void WriteSampleBook() {
    // The order of creation is the order the views show, and the tests below rely on it: with all
    // entries listed, row 0 is "Свободная 1" and row 1 "Запись о поиске". Adding or moving a
    // record changes the expected lines and indexes.
    SampleBook sample;
    GQuestRec* alpha = sample.Group("Альфа");
    GQuestRec* beta = sample.Group("Бета");
    sample.Group("Пустая");
    // Completed, so the tree hides it at the start and Альфа looks as empty as Пустая. The
    // deletion table needs that difference between what is shown and what the book holds.
    sample.Quest("Старый", alpha, true);
    GQuestRec* search = sample.Quest("Поиск", beta);
    GQuestRec* old = sample.Quest("Давний", beta, true);
    GQuestRec* hunt = sample.Quest("Охота", beta);
    sample.Entry("Свободная 1");
    // Record texts and notes are held in Windows-1251, while this source is UTF-8, so text is
    // converted on its way in and out.
    sample.Entry("Запись о поиске", search)->Note = Cp1251("старая");
    sample.Entry("Свободная 2");
    sample.Entry("Запись об охоте", hunt);
    sample.Entry("Запись о давнем", old);
    sample.Save();
}

// Every message box shown while it lives, answered with its first button.
class BoxRecorder {
public:
    struct Box {
        std::string caption, text;
    };
    // A modal box runs its own event loop inside the click that opened it, so the test's code
    // stands still until the box closes. The timer fires within that loop and answers it. A
    // recorder must therefore exist before the click, or the test would hang.
    BoxRecorder() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is another kind of dialog,
            // so edit dialogs are left to OnNextModal.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // The texts are copied before the click, because the click closes the box.
                boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
                box->buttons().first()->click();
            }
        });
        timer_.start(10);
    }
    const std::vector<Box>& Boxes() const { return boxes_; }

private:
    QTimer timer_;
    std::vector<Box> boxes_;
};

class Commands : public MainWindowTest {
protected:
    // The book has to be on disk before Start, which opens the window on it. A test that needs
    // another book derives from MainWindowTest and does these steps itself.
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteSampleBook();
        Start();
    }

    // The text of the record selected in the tree, or "" with no selection.
    std::string TreeSelection() const {
        // The record's Windows-1251 text is turned into UTF-8 so that it compares with literals in
        // this file.
        const TTreeNode* node = form->TreeView14->Selected();
        return node != nullptr ? Cp1251ToUtf8(RecordOf(node)->Text) : std::string();
    }

    // The row is looked up in the list as it stands now, so a filter must be pressed before this
    // call. With equal texts the first one is clicked. A failed ASSERT leaves this helper only,
    // not the test that called it.
    void ClickListItem(const std::string& utf8Text) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8Text);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8Text;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    // Answers the next edit dialog: replaces the note by note and saves.
    static void SaveNote(const std::string& note) {
        // Arms the answer and returns at once; the caller then presses the button that opens the
        // dialog. The note is captured by value because the lambda runs after this function has
        // ended, and EditForm is read only while the dialog is up.
        OnNextModal([note](QWidget*) {
            QTest::keyClick(EditForm->Memo2->Widget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(EditForm->Memo2->Widget(), Qt::Key_Backspace);
            TypeIntoDialog("", note);
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
    }

    static void SaveNewName(const std::string& name) {
        // Armed before the button is pressed, as with SaveNote, since the press returns only after
        // the dialog has closed.
        OnNextModal([name](QWidget*) {
            TypeIntoDialog(name, "");
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
    }
};

// Each row's selection leads to the group Бета: the group itself, a quest in it, an entry filed
// under such a quest, and a completed quest.
struct NewQuestCase {
    const char* name;
    bool completedFilter; // "Выполненные" rather than "Текущие"
    const char* selected;
};

void PrintTo(const NewQuestCase& c, std::ostream* os) {
    *os << c.name;
}

class NewQuest : public Commands, public testing::WithParamInterface<NewQuestCase> {};

TEST_P(NewQuest, goesIntoTheGroupOfTheSelection) {
    const NewQuestCase& c = GetParam();
    // The filter comes before the selection, because "Давний" has no node to click while the tree
    // shows current quests only.
    if (c.completedFilter) {
        Click(form->Button12);
    }
    ClickNode(Record(c.selected));
    SaveNewName("Новый");
    Click(form->Button22);

    GQuestRec* quest = Record("Новый");
    ASSERT_NE(quest, nullptr);
    GQuestRec* beta = Record("Бета");
    EXPECT_EQ(quest->Kind, qkQuest);
    EXPECT_EQ(quest->OwnerId, beta->Id);
    // The new record holds the highest id given out so far, so LastId must have moved on with it.
    EXPECT_EQ(quest->Id, Book().LastId);
    EXPECT_FALSE(quest->Done);
    // A new quest is a current one, so the completed filter leaves it without a node. It is in the
    // book, but nothing is selected and the tree's text pane is blank.
    if (c.completedFilter) {
        EXPECT_EQ(quest->Node, nullptr);
        EXPECT_EQ(form->TreeView14->Selected(), nullptr);
        EXPECT_EQ(Panes()[1], "");
        return;
    }
    ASSERT_NE(quest->Node, nullptr);
    EXPECT_EQ(form->TreeView14->Selected(), quest->Node);
    // Inside its group the new quest is appended after the existing ones, here after "Охота".
    EXPECT_EQ(beta->Node->Item(beta->Node->Count() - 1), quest->Node);
    EXPECT_EQ(Panes()[1], Cp1251("Новый"));
}

INSTANTIATE_TEST_SUITE_P(Table, NewQuest,
                         testing::Values(NewQuestCase{"group", false, "Бета"},
                                         NewQuestCase{"quest", false, "Поиск"},
                                         NewQuestCase{"filedEntry", false, "Запись об охоте"},
                                         NewQuestCase{"completedFilter", true, "Давний"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Commands, cancelledNewGroupOrQuestCreatesNothing) {
    // Walks the book's linked list rather than the tree, so hidden records count too. The sample
    // has 3 groups, 4 quests and 5 entries, 12 in all.
    const auto count = [this] {
        int records = 0;
        for (const GQuestRec* rec = Book().First; rec != nullptr; rec = rec->Next) {
            ++records;
        }
        return records;
    };
    const int before = count();
    // Kept to show that a cancelled dialog does not use up an id either.
    const std::uint32_t lastId = Book().LastId;
    ClickNode(Record("Бета"));
    for (TButton* button : {form->Button21, form->Button22}) {
        // One call answers one dialog, so it is armed again for each button. A name is typed
        // before Cancel to show that the input is dropped.
        OnNextModal([](QWidget*) {
            TypeIntoDialog("Лишний", "");
            QTest::mouseClick(EditForm->BitBtn2->Widget(), Qt::LeftButton);
        });
        Click(button);
    }
    EXPECT_EQ(TreeSelection(), "Бета");
    EXPECT_EQ(count(), before);
    EXPECT_EQ(Book().LastId, lastId);
}

TEST_F(Commands, newGroupIsTheLastRootNodeAndSelected) {
    SaveNewName("Новая");
    Click(form->Button21);
    GQuestRec* group = Record("Новая");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Kind, qkGroup);
    EXPECT_EQ(group->Id, Book().LastId);
    // The sample has three root groups, so the new one becomes the fourth, at index 3.
    EXPECT_EQ(form->TreeView14->TopItem(form->TreeView14->Count() - 1), group->Node);
    EXPECT_EQ(TreeSelection(), "Новая");
    EXPECT_TRUE(form->Button27->Enabled());
}

// An empty box text also selects the branch of the test: the deletion goes through. Otherwise it
// must be refused with that text. The two line lists are the complete views afterwards.
struct DeleteCase {
    const char* name;
    const char* selected;
    const char* box; // "" when none is shown
    Lines tree, list;
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class Delete : public Commands, public testing::WithParamInterface<DeleteCase> {};

// A group counts as empty only when nothing in the book names it, shown or not.
TEST_P(Delete, removesOnlyEmptyGroupsAndFreesAQuestsEntries) {
    const DeleteCase& c = GetParam();
    ClickNode(Record(c.selected));
    // Created before the deletion is pressed, so that a refusal box is answered while the click is
    // still waiting on it.
    BoxRecorder boxes;
    Click(form->Button27);
    QApplication::processEvents();
    if (*c.box != '\0') {
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.box);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
        EXPECT_EQ(TreeSelection(), c.selected);
    } else {
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(form->TreeView14->Selected(), nullptr);
        EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
        // The whole book is searched, because a record missing from the tree may merely be
        // filtered out.
        for (const GQuestRec* rec = Book().First; rec != nullptr; rec = rec->Next) {
            EXPECT_NE(Cp1251ToUtf8(rec->Text), c.selected);
        }
    }
    EXPECT_EQ(TreeLines(), c.tree);
    EXPECT_EQ(ListLines(), c.list);
}

// What the list shows at the start. Refusing a deletion or removing an empty group must leave it
// as it is; deleting "Поиск" instead puts its entry back between these two, at its place in the
// book.
const Lines kFreeEntries = {"Свободная 1", "Свободная 2"};

INSTANTIATE_TEST_SUITE_P(
    Table, Delete,
    testing::Values(DeleteCase{"groupWithHiddenQuest",
                               "Альфа",
                               "Допускается удаление только пустой группы!",
                               {"Альфа", "Бета", "  Поиск", "    Запись о поиске", "  Охота",
                                "    Запись об охоте", "Пустая"},
                               kFreeEntries},
                    DeleteCase{"groupWithQuests",
                               "Бета",
                               "Допускается удаление только пустой группы!",
                               {"Альфа", "Бета", "  Поиск", "    Запись о поиске", "  Охота",
                                "    Запись об охоте", "Пустая"},
                               kFreeEntries},
                    DeleteCase{"emptyGroup",
                               "Пустая",
                               "",
                               {"Альфа", "Бета", "  Поиск", "    Запись о поиске", "  Охота",
                                "    Запись об охоте"},
                               kFreeEntries},
                    DeleteCase{"questWithEntries",
                               "Поиск",
                               "",
                               {"Альфа", "Бета", "  Охота", "    Запись об охоте", "Пустая"},
                               {"Свободная 1", "Запись о поиске", "Свободная 2"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Commands, deletedQuestsEntriesAreFreeInEveryView) {
    ClickNode(Record("Поиск"));
    Click(form->Button27);
    GQuestRec* entry = Record("Запись о поиске");
    // Freeing an entry changes its kind and clears its owner id, but the note the user wrote
    // stays.
    EXPECT_EQ(entry->Kind, qkFreeEntry);
    EXPECT_EQ(entry->OwnerId, 0u);
    EXPECT_EQ(entry->Note, Cp1251("старая"));
    Click(form->Button33);
    EXPECT_EQ(ListLines(), (Lines{"Свободная 1", "Запись о поиске", "Свободная 2",
                                  "Запись об охоте", "Запись о давнем"}));
}

// The filter decides whether the quest can still be seen once its state has flipped: doneAfter is
// the new state, shownAfter whether the tree still holds it.
struct StatusCase {
    const char* name;
    // A pointer to member, since the table is not tied to any window; each test applies it to its
    // own form.
    TSpeedButton* TMainFrom::*filter;
    const char* quest;
    bool doneAfter;
    bool shownAfter;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class QuestStatus : public Commands, public testing::WithParamInterface<StatusCase> {};

TEST_P(QuestStatus, flipsDoneAndKeepsTheQuestSelectedWhenShown) {
    const StatusCase& c = GetParam();
    // The filter goes first, as the quest can be clicked only where it is shown. Row 1 of the list
    // is then selected so that the check below can tell an untouched list from one reset to row 0
    // or -1.
    Click(form->*c.filter);
    ClickItem(1);
    ClickNode(Record(c.quest));
    Click(form->Button26);

    const GQuestRec* quest = Record(c.quest);
    EXPECT_EQ(quest->Done, c.doneAfter);
    EXPECT_EQ(form->ListBox34->ItemIndex(), 1); // the list is not touched
    if (!c.shownAfter) {
        // A quest that leaves the tree must have its Node cleared, as that is how the rest of the
        // code tells a hidden record from a shown one.
        EXPECT_EQ(quest->Node, nullptr);
        EXPECT_EQ(form->TreeView14->Selected(), nullptr);
        EXPECT_EQ(Panes()[1], "");
        EXPECT_FALSE(form->Button26->Enabled());
        return;
    }
    ASSERT_NE(quest->Node, nullptr);
    EXPECT_EQ(form->TreeView14->Selected(), quest->Node);
    // Two pairs of pictures: a completed quest uses 5, and 4 when selected; a current one 3, and 2
    // when selected. Both indexes have to change with the state.
    EXPECT_EQ(quest->Node->ImageIndex(), c.doneAfter ? 5 : 3);
    EXPECT_EQ(quest->Node->SelectedIndex(), c.doneAfter ? 4 : 2);
    EXPECT_TRUE(form->Button26->Enabled());
}

// "Поиск" becomes completed and so drops out under the current filter; "Давний" becomes current
// and drops out under the completed one. With all quests shown both stay.
INSTANTIATE_TEST_SUITE_P(
    Table, QuestStatus,
    testing::Values(StatusCase{"currentUnderCurrent", &TMainFrom::Button11, "Поиск", true, false},
                    StatusCase{"currentUnderAll", &TMainFrom::Button13, "Поиск", true, true},
                    StatusCase{"completedUnderAll", &TMainFrom::Button13, "Давний", false, true},
                    StatusCase{"completedUnderCompleted", &TMainFrom::Button12, "Давний", false,
                               false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Commands, completedQuestTakesItsEntriesOutOfTheCurrentTree) {
    ClickNode(Record("Поиск"));
    Click(form->Button26);
    EXPECT_EQ(TreeLines(), (Lines{"Альфа", "Бета", "  Охота", "    Запись об охоте", "Пустая"}));
}

TEST_F(Commands, questFilterKeepsTheSelectedRecordWhileItIsShown) {
    ClickNode(Record("Запись о поиске"));
    Click(form->Button13);
    EXPECT_EQ(TreeSelection(), "Запись о поиске");
    EXPECT_EQ(Panes()[1], Cp1251("Запись о поиске"));
    // "Поиск" is not completed, so its entry leaves the tree together with it, and the selection,
    // its text and the unfile button go too.
    Click(form->Button12);
    EXPECT_EQ(TreeSelection(), "");
    EXPECT_EQ(Panes()[1], "");
    EXPECT_FALSE(form->Button25->Enabled());

    ClickNode(Record("Давний"));
    Click(form->Button13);
    EXPECT_EQ(TreeSelection(), "Давний");
    EXPECT_TRUE(form->Button26->Enabled());
}

TEST_F(Commands, entryFilterSelectsTheFirstEntryAgainOnEveryPress) {
    ClickNode(Record("Поиск"));
    // The second press starts from row 1, where the end of the first turn left the selection, so
    // it shows that pressing a filter already in force still goes back to row 0.
    for (int press = 0; press < 2; ++press) {
        Click(form->Button32);
        EXPECT_EQ(form->ListBox34->ItemIndex(), 0);
        EXPECT_EQ(Panes()[4], Cp1251("Запись о поиске"));
        EXPECT_EQ(Panes()[5], Cp1251("старая"));
        EXPECT_TRUE(form->Button30->Enabled());
        EXPECT_FALSE(form->Button24->Enabled()); // a filed entry, after the list's refresh
        ClickItem(1);
        EXPECT_EQ(Panes()[4], Cp1251("Запись об охоте"));
    }
    EXPECT_EQ(TreeSelection(), "Поиск");
}

TEST_F(MainWindowTest, emptyEntryListDisablesFilingAndTheListNote) {
    // A book with no filed entries, so the filed filter gives an empty list, which the shared
    // sample cannot do.
    SampleBook sample;
    sample.Quest("Квест", sample.Group("Группа"));
    sample.Entry("Свободная");
    sample.Save();
    Start();
    ClickNode(Record("Квест"));
    ClickItem(0);
    // Confirms that filing was possible beforehand; otherwise the disabled state checked below
    // would prove nothing.
    ASSERT_TRUE(form->Button24->Enabled());
    Click(form->Button32);
    EXPECT_EQ(form->ListBox34->Count(), 0);
    EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
    EXPECT_EQ((Lines{Panes()[3], Panes()[4], Panes()[5]}), Lines(3, ""));
    EXPECT_FALSE(form->Button24->Enabled());
    EXPECT_FALSE(form->Button30->Enabled());
}

struct FileCase {
    const char* name;
    TSpeedButton* TMainFrom::*entryFilter;
    const char* entry;
    const char* treeRecord;
    // A quest or an entry already filed under one; in the second case the new entry goes to that
    // entry's quest, not beneath the entry.
    const char* quest; // where the entry ends up
    Lines listAfter;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class FileEntry : public Commands, public testing::WithParamInterface<FileCase> {};

TEST_P(FileEntry, filesTheListEntryUnderTheTreeSelectionsQuest) {
    const FileCase& c = GetParam();
    Click(form->*c.entryFilter);
    // Filing needs a selection in both views, and the list's filter must already be set for the
    // entry to be found there.
    ClickListItem(c.entry);
    ClickNode(Record(c.treeRecord));
    ASSERT_TRUE(form->Button24->Enabled());
    Click(form->Button24);

    const GQuestRec* entry = Record(c.entry);
    const GQuestRec* quest = Record(c.quest);
    EXPECT_EQ(entry->Kind, qkFiledEntry);
    EXPECT_EQ(entry->OwnerId, quest->Id);
    ASSERT_NE(entry->Node, nullptr);
    EXPECT_EQ(form->TreeView14->Selected(), entry->Node);
    EXPECT_EQ(entry->Node->Parent(), quest->Node);
    EXPECT_EQ(Panes()[1], entry->Text);
    // Filing moves the selection to the entry's new node in the tree and drops the list's, so the
    // button cannot file the same entry twice in a row.
    EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
    EXPECT_EQ(Panes()[4], "");
    EXPECT_FALSE(form->Button24->Enabled());
    EXPECT_FALSE(form->Button30->Enabled());
    EXPECT_EQ(ListLines(), c.listAfter);
}

// A filed entry leaves the list of free ones, so two rows end with one line. In the last row the
// filed filter is on: the entry changes its quest but keeps its place in the list, which follows
// the book and not the tree.
INSTANTIATE_TEST_SUITE_P(
    Table, FileEntry,
    testing::Values(FileCase{"freeUnderQuest", &TMainFrom::Button31, "Свободная 2", "Поиск",
                             "Поиск", Lines{"Свободная 1"}},
                    FileCase{"freeUnderFiledEntrysQuest", &TMainFrom::Button31, "Свободная 1",
                             "Запись об охоте", "Охота", Lines{"Свободная 2"}},
                    FileCase{"filedMovesToAnotherQuest",
                             &TMainFrom::Button32,
                             "Запись о поиске",
                             "Охота",
                             "Охота",
                             {"Запись о поиске", "Запись об охоте", "Запись о давнем"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Commands, unfiledEntryIsFreeAndNothingIsSelected) {
    // Gives the list a selection too, so that the -1 expected below is a change and not the state
    // it began with.
    ClickItem(0);
    ClickNode(Record("Запись о поиске"));
    Click(form->Button25);
    const GQuestRec* entry = Record("Запись о поиске");
    EXPECT_EQ(entry->Kind, qkFreeEntry);
    EXPECT_EQ(entry->OwnerId, 0u);
    EXPECT_EQ(entry->Node, nullptr);
    // The freed entry comes back at its place in the book, between the two free ones, and not at
    // the end.
    EXPECT_EQ(ListLines(), (Lines{"Свободная 1", "Запись о поиске", "Свободная 2"}));
    EXPECT_EQ(form->TreeView14->Selected(), nullptr);
    EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
    EXPECT_EQ(Panes(), Lines(6, ""));
}

// Both views show the same filed entry; each note button refreshes its own pane only.
TEST_F(Commands, noteButtonsRefreshOnlyTheirOwnPane) {
    Click(form->Button32);
    ClickNode(Record("Запись о поиске"));
    // The filed filter has selected row 0, which is the very record clicked in the tree, so panes
    // 2 and 5 start with the same note.
    ASSERT_EQ(Panes()[5], Cp1251("старая"));

    SaveNote("из дерева");
    Click(form->Button10);
    EXPECT_EQ(Record("Запись о поиске")->Note, Cp1251("из дерева"));
    EXPECT_EQ(TreeSelection(), "Запись о поиске");
    EXPECT_EQ(Panes()[2], Cp1251("из дерева"));
    // The record already holds the new note, yet the list's pane keeps the old text until its own
    // button is used.
    EXPECT_EQ(Panes()[5], Cp1251("старая"));

    SaveNote("из списка");
    Click(form->Button30);
    EXPECT_EQ(Record("Запись о поиске")->Note, Cp1251("из списка"));
    EXPECT_EQ(Panes()[5], Cp1251("из списка"));
    EXPECT_EQ(Panes()[2], Cp1251("из дерева"));
    EXPECT_EQ(form->ListBox34->ItemIndex(), 0);
}

TEST_F(Commands, saveWritesTheWholeBookAndLeavesTheViews) {
    // Removes the sample's file, so that finding one afterwards proves that the button wrote it.
    std::filesystem::remove("TOLVANE.DAT");
    ClickNode(Record("Охота"));
    SaveNewName("Ещё квест");
    Click(form->Button22);
    const Lines tree = TreeLines();
    Click(form->Button28);
    ASSERT_TRUE(std::filesystem::exists("TOLVANE.DAT"));
    EXPECT_EQ(TreeLines(), tree);
    EXPECT_EQ(TreeSelection(), "Ещё квест");

    GQuestLst loaded;
    loaded.LoadData("TOLVANE.DAT");
    // Loading and saving again must give the same bytes. That alone would miss a record left out
    // of the first save, so the new quest is also looked up in the loaded book.
    ASSERT_TRUE(loaded.SaveData("again.dat"));
    EXPECT_EQ(ReadBytes("again.dat"), ReadBytes("TOLVANE.DAT"));
    const GQuestRec* quest = nullptr;
    for (const GQuestRec* rec = loaded.First; rec != nullptr; rec = rec->Next) {
        if (rec->Text == Cp1251("Ещё квест")) {
            quest = rec;
        }
    }
    ASSERT_NE(quest, nullptr);
    // Owners are stored as ids, so the quest's link to its group holds only if ids come through
    // saving and loading unchanged.
    EXPECT_EQ(quest->OwnerId, Record("Бета")->Id);
}

TEST_F(Commands, rereadSelectsTheFirstEntryAndDropsVanishedOnes) {
    WriteBytes("JOURNAL.HTM", Fixture("journal-cp1251.htm"));
    ClickItem(0);
    ClickNode(Record("Запись о поиске"));
    BoxRecorder boxes; // answers the question about the filed entries Yes
    Click(form->Button29);
    // The 3 are the sample's filed entries. "Запись о поиске" has a note as well but counts once,
    // and the two free entries are not counted.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "В журнале больше нет записей, разобранных по квестам или с "
                                     "примечаниями: 3. Удалить их?");

    EXPECT_EQ(form->TreeView14->Selected(), nullptr);
    EXPECT_EQ((Lines{Panes()[0], Panes()[1], Panes()[2]}), Lines(3, ""));
    EXPECT_EQ(form->ListBox34->ItemIndex(), 0);
    EXPECT_EQ(ListLines().size(), 10u);
    EXPECT_EQ(Panes()[4],
              Cp1251("Я сошёл с корабля в порту Сейрана и получил бумаги у писаря таможни."));
    EXPECT_EQ(Panes()[3], Cp1251("3 Первоцвета, день 1"));
    // None of the sample's entries is in the journal: filed ones leave the tree with them.
    EXPECT_EQ(TreeLines(), (Lines{"Альфа", "Бета", "  Поиск", "  Охота", "Пустая"}));
    // Looks past the tree: "Запись о давнем" belongs to a completed quest, so its removal would
    // not show in the lines above.
    for (const GQuestRec* rec = Book().First; rec != nullptr; rec = rec->Next) {
        EXPECT_NE(rec->Kind, qkFiledEntry) << Cp1251ToUtf8(rec->Text);
    }
}

TEST_F(Commands, rereadKeepsTheFilingOfEntriesStillInTheJournal) {
    WriteBytes("JOURNAL.HTM", Fixture("journal-cp1251.htm"));
    BoxRecorder boxes; // the sample's filed entries are not in the journal: Yes, remove them
    // This first reading brings the journal's entries into the book, so that one can be filed and
    // given a note before the second reading.
    Click(form->Button29);
    const std::string ring = "Кольцо нашлось под лестницей. Хозяйка дала мне 50 монет и комнату "
                             "на неделю.";
    ClickListItem(ring);
    ClickNode(Record("Поиск"));
    Click(form->Button24);
    // Filing has left the entry selected in the tree, so Button10 edits its note.
    SaveNote("нашёл");
    Click(form->Button10);

    Click(form->Button29);
    // Looked up afresh after the second reading instead of keeping a pointer from before it.
    const GQuestRec* entry = Record(ring);
    EXPECT_EQ(entry->Kind, qkFiledEntry);
    EXPECT_EQ(entry->OwnerId, Record("Поиск")->Id);
    EXPECT_EQ(entry->Note, Cp1251("нашёл"));
    EXPECT_EQ(ListLines().size(), 9u);
    EXPECT_EQ(TreeLines()[3], "    " + ring);
}

TEST_F(Commands, missingJournalShowsTheExceptionBoxAndLeavesTheViews) {
    // The application object outlives this test, so its title is kept here and put back before the
    // first ASSERT, which would return early and leave the changed title to later tests.
    const std::string title = Application->Title();
    Application->SetTitle("Tolvane");
    ClickItem(1);
    ClickNode(Record("Запись об охоте"));
    const Lines tree = TreeLines();
    const Lines list = ListLines();
    const Lines panes = Panes();
    // Views, panes and button states are recorded before the failing press; comparing them
    // afterwards shows that the error left nothing half changed.
    const auto enabled = EnabledButtons();

    BoxRecorder boxes;
    Click(form->Button29);
    QApplication::processEvents();
    Application->SetTitle(title);

    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The caption is the application's title, unlike the fixed "Error" of a refused deletion.
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolvane");
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot open file JOURNAL.HTM");
    EXPECT_EQ(TreeLines(), tree);
    EXPECT_EQ(ListLines(), list);
    EXPECT_EQ(Panes(), panes);
    EXPECT_EQ(EnabledButtons(), enabled);
    EXPECT_EQ(TreeSelection(), "Запись об охоте");
    EXPECT_EQ(form->ListBox34->ItemIndex(), 1);
}

} // namespace
