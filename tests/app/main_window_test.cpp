/*
 * Checks the main window from the outside: its look at start, the buttons a selection enables, the
 * filters, the open branches and what closing writes. A typical test saves a SampleBook into the
 * fixture's temporary folder, calls Start() and acts through clicks. The window loads its own copy
 * of the book, so records are looked up again with Record() rather than through the sample's
 * pointers. Where a test runs the window twice, it frees the form and clears the pointer in
 * between, as TearDown() frees whatever form still points to.
 */
#include "main_window_fixture.h"

#include "forms/group_box.h"
#include "forms/status_bar.h"

#include <QApplication>
#include <QTest>

#include <sys/stat.h>

namespace {

using Names = std::set<std::string>;
using Lines = std::vector<std::string>;

// The other seven buttons EnabledButtons() looks at depend on the selection, so this set is the
// whole answer when nothing is selected.
const Names kAlwaysEnabled = {"Button11", "Button12", "Button13", "Button21", "Button28",
                              "Button29", "Button31", "Button32", "Button33"};

TEST_F(MainWindowTest, startsWithoutSelectionWithOrWithoutDataFile) {
    // The pass without a file has to come first, because the file the other pass writes stays in
    // the folder.
    for (const bool withFile : {false, true}) {
        if (withFile) {
            SampleBook sample;
            GQuestRec* group = sample.Group("Группа");
            GQuestRec* quest = sample.Quest("Квест", group);
            sample.Entry("Свободная запись");
            sample.Entry("Подшитая запись", quest);
            sample.Save();
        }
        Start();
        EXPECT_EQ(form->TreeView14->Selected(), nullptr);
        EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
        EXPECT_EQ(Panes(), Lines(6, ""));
        EXPECT_EQ(EnabledButtons(), kAlwaysEnabled);
        EXPECT_TRUE(form->Button11->Down());
        // These two filters explain the lines below: Button11 keeps the current quest in the tree,
        // Button31 keeps the filed entry out of the list.
        EXPECT_TRUE(form->Button31->Down());
        EXPECT_EQ(TreeLines(),
                  (withFile ? Lines{"Группа", "  Квест", "    Подшитая запись"} : Lines{}));
        EXPECT_EQ(ListLines(), (withFile ? Lines{"Свободная запись"} : Lines{}));
        form->Free();
        form = nullptr;
    }
}

TEST_F(MainWindowTest, windowHasItsCaptionSizeAndPlace) {
    Start();
    EXPECT_EQ(form->Caption(), " Tolvane");
    EXPECT_EQ(form->Widget()->geometry().size(), QSize(813, 629));
    EXPECT_EQ(form->TreeView14->Widget()->geometry(), QRect(8, 40, 329, 297));
    EXPECT_EQ(form->Button29->Widget()->geometry(), QRect(12, 568, 85, 25));
    // The status line below the columns, which keep their place.
    EXPECT_EQ(form->GroupBox1->Widget()->geometry(), QRect(4, 4, 345, 601));
    EXPECT_EQ(form->GroupBox3->Widget()->geometry(), QRect(464, 4, 345, 601));
    // The group boxes end at 4 + 601 = 605, two pixels above the status line, and its right edge 4
    // + 805 = 809 is that of GroupBox3, 464 + 345.
    EXPECT_EQ(form->StatusBar1->Widget()->geometry(), QRect(4, 607, 805, 20));
    EXPECT_EQ(form->Left(), 287);
    EXPECT_EQ(form->Top(), 152);
    form->Widget()->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(form->ListBox34->Focused());
}

TEST_F(MainWindowTest, damagedDataFileIsReportedOnceAtStartUp) {
    WriteBytes("TOLVANE.DAT", Fixture("group-and-quest.dat").substr(0, 100));
    std::string shown;
    // Queued before Start(), which raises the box itself. It answers one box, so a second would be
    // left open.
    OnNextModal([&shown](QWidget* box) {
        shown = BoxText(box);
        AnswerBox(box, "OK");
    });
    Start();
    EXPECT_EQ(shown, "Файл данных TOLVANE.DAT повреждён: прочитано записей: 2. При записи "
                     "прежний файл будет сохранён как TOLVANE.DAT.bad");
    EXPECT_EQ(TreeLines(), Lines{"Ab"});
}

// Which buttons a selection in each view enables, whichever view was clicked last.
struct SelectionCase {
    const char* name;
    const char* treeRecord; // nullptr: none
    const char* listRecord; // nullptr: none
    bool listLast;
    Names enabled; // besides the ones always enabled
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class EnableRules : public MainWindowTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(EnableRules, followTheSelectionsKinds) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* quest = sample.Quest("Квест", group);
    sample.Entry("Свободная");
    sample.Entry("Подшитая", quest);
    sample.Entry("Другая подшитая", quest);
    sample.Save();
    Start();
    Click(form->Button33); // the list shows free and filed entries
    // Every row starts from an empty list selection; the click handler is called by hand so that
    // the window updates its buttons for it.
    form->ListBox34->SetItemIndex(-1);
    form->ListBox34Click(nullptr);
    const SelectionCase& c = GetParam();
    const auto selectList = [&] {
        if (c.listRecord != nullptr) {
            const Lines items = ListLines();
            // The position of the text is the index to click: the list reads Свободная, Подшитая,
            // Другая подшитая, so "Подшитая" gives 1.
            const auto at = std::find(items.begin(), items.end(), c.listRecord);
            ClickItem(static_cast<int>(at - items.begin()));
        }
    };
    if (c.listLast) {
        if (c.treeRecord != nullptr) {
            ClickNode(Record(c.treeRecord));
        }
        selectList();
    } else {
        selectList();
        if (c.treeRecord != nullptr) {
            ClickNode(Record(c.treeRecord));
        }
    }
    Names expected = kAlwaysEnabled;
    expected.insert(c.enabled.begin(), c.enabled.end());
    EXPECT_EQ(EnabledButtons(), expected);
}

// In these rows Button10 and Button22 follow the tree selection and Button30 the list selection.
// Button24 needs both, and not a group in the tree. With a quest and an entry already filed the
// order decides: it is enabled when the quest was clicked last, disabled when the entry was. The
// lambda at the end names each test after its row, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EnableRules,
    testing::Values(
        SelectionCase{"group", "Группа", nullptr, false, {"Button10", "Button22", "Button27"}},
        SelectionCase{
            "quest", "Квест", nullptr, false, {"Button10", "Button22", "Button26", "Button27"}},
        SelectionCase{
            "filedEntry", "Подшитая", nullptr, false, {"Button10", "Button22", "Button25"}},
        SelectionCase{"freeEntryOnly", nullptr, "Свободная", true, {"Button30"}},
        SelectionCase{"groupThenFreeEntry",
                      "Группа",
                      "Свободная",
                      true,
                      {"Button10", "Button22", "Button27", "Button30"}},
        SelectionCase{"questThenFreeEntry",
                      "Квест",
                      "Свободная",
                      true,
                      {"Button10", "Button22", "Button26", "Button27", "Button30", "Button24"}},
        SelectionCase{"questThenFiledEntry",
                      "Квест",
                      "Подшитая",
                      true,
                      {"Button10", "Button22", "Button26", "Button27", "Button30"}},
        SelectionCase{"filedEntryThenQuest",
                      "Квест",
                      "Подшитая",
                      false,
                      {"Button10", "Button22", "Button26", "Button27", "Button30", "Button24"}},
        SelectionCase{"freeEntryThenFiled",
                      "Подшитая",
                      "Свободная",
                      false,
                      {"Button10", "Button22", "Button25", "Button30", "Button24"}},
        SelectionCase{"freeEntryThenGroup",
                      "Группа",
                      "Свободная",
                      false,
                      {"Button10", "Button22", "Button27", "Button30"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MainWindowTest, panesShowTheSelectedRecords) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* quest = sample.Quest("Квест", group);
    quest->Note = Cp1251("Заметка\r\nвторая строка");
    GQuestRec* entry = sample.Entry("Запись");
    entry->Note = Cp1251("О записи");
    sample.Save();
    Start();
    ClickNode(Record("Квест"));
    ClickItem(0);
    // The first three panes hold the tree's record, the last three the list's. The first is empty
    // because SampleBook::Quest() creates its record with an empty first text, where Entry() gives
    // "1 день".
    EXPECT_EQ(Panes(), (Lines{"", Cp1251("Квест"), Cp1251("Заметка\r\nвторая строка"),
                              Cp1251("1 день"), Cp1251("Запись"), Cp1251("О записи")}));
}

TEST_F(MainWindowTest, filtersChooseWhatEachViewShows) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* current = sample.Quest("Текущий", group);
    GQuestRec* done = sample.Quest("Выполненный", group, true);
    sample.Group("Пустая");
    sample.Entry("Свободная 1");
    sample.Entry("Подшита к текущему", current);
    sample.Entry("Подшита к выполненному", done);
    sample.Entry("Свободная 2");
    sample.Save();
    Start();

    // A group stays in the tree even when none of its quests passes, and a hidden quest takes its
    // entries with it. Button11 is down at the start, so it comes last to be a real change.
    const struct {
        TSpeedButton* button;
        Lines tree;
    } questFilters[] = {
        {form->Button12, {"Группа", "  Выполненный", "    Подшита к выполненному", "Пустая"}},
        {form->Button13,
         {"Группа", "  Текущий", "    Подшита к текущему", "  Выполненный",
          "    Подшита к выполненному", "Пустая"}},
        {form->Button11, {"Группа", "  Текущий", "    Подшита к текущему", "Пустая"}},
    };
    for (const auto& filter : questFilters) {
        Click(filter.button);
        EXPECT_TRUE(filter.button->Down());
        EXPECT_EQ(TreeLines(), filter.tree);
    }
    // The tree filter is back on Button11 here, yet the entry of the completed quest is listed:
    // the list doesn't depend on the tree's filter.
    const struct {
        TSpeedButton* button;
        Lines list;
    } entryFilters[] = {
        {form->Button32, {"Подшита к текущему", "Подшита к выполненному"}},
        {form->Button33,
         {"Свободная 1", "Подшита к текущему", "Подшита к выполненному", "Свободная 2"}},
        {form->Button31, {"Свободная 1", "Свободная 2"}},
    };
    for (const auto& filter : entryFilters) {
        Click(filter.button);
        EXPECT_EQ(ListLines(), filter.list);
    }
    EXPECT_FALSE(form->Button32->Down());
}

TEST_F(MainWindowTest, imagesFollowKindStateAndSelection) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* current = sample.Quest("Текущий", group);
    sample.Quest("Выполненный", group, true);
    sample.Entry("Подшитая", current);
    sample.Save();
    Start();
    // Under the filter set at start the completed quest has no node, and the check for it below
    // would fail.
    Click(form->Button13);
    const struct {
        const char* record;
        int image, selectedImage;
    } expected[] = {{"Группа", 1, 0}, {"Текущий", 3, 2}, {"Выполненный", 5, 4}, {"Подшитая", 7, 6}};
    for (const auto& e : expected) {
        const TTreeNode* node = Record(e.record)->Node;
        ASSERT_NE(node, nullptr) << e.record;
        EXPECT_EQ(node->ImageIndex(), e.image) << e.record;
        EXPECT_EQ(node->SelectedIndex(), e.selectedImage) << e.record;
    }
}

TEST_F(MainWindowTest, openBranchesLastAcrossRebuildsFiltersAndRuns) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* quest = sample.Quest("Квест", group);
    sample.Entry("Подшитая", quest);
    GQuestRec* doneOnly = sample.Group("Только выполненные");
    sample.Quest("Выполненный", doneOnly, true);
    sample.Save();
    Start();
    EXPECT_FALSE(Record("Группа")->Node->Expanded());

    // The user opens the group and the quest, and the group with only completed quests.
    Click(form->Button13);
    for (const char* name : {"Группа", "Квест", "Только выполненные"}) {
        // Opening a node also sets the flag in its record; that flag is what carries the state
        // over a rebuild and into the file.
        Record(name)->Node->SetExpanded(true);
        EXPECT_TRUE(Record(name)->Expanded) << name;
    }
    Click(form->Button11); // hides the completed quest: its group has no children now
    EXPECT_TRUE(Record("Группа")->Node->Expanded());
    EXPECT_TRUE(Record("Квест")->Node->Expanded());
    EXPECT_FALSE(Record("Только выполненные")->Node->HasChildren());
    // With no children the node can't show as open, so only the record still knows the group was
    // opened. Button12 then brings the quest back and the group stands open again.
    EXPECT_TRUE(Record("Только выполненные")->Expanded);
    Click(form->Button12);
    EXPECT_TRUE(Record("Только выполненные")->Node->Expanded());

    // Closing a group keeps the quest's flag; opening it again shows the quest open.
    Click(form->Button13);
    Record("Группа")->Node->SetExpanded(false);
    EXPECT_FALSE(Record("Группа")->Expanded);
    EXPECT_TRUE(Record("Квест")->Expanded);

    ASSERT_TRUE(CloseAnswering("Yes"));
    form->Free();
    form = nullptr;
    Start();
    // The new window starts with Button11 down, where the group with only completed quests would
    // have no children.
    Click(form->Button13);
    EXPECT_FALSE(Record("Группа")->Node->Expanded());
    EXPECT_TRUE(Record("Квест")->Node->Expanded());
    EXPECT_TRUE(Record("Только выполненные")->Node->Expanded());
}

TEST_F(MainWindowTest, closingWithNoWritesNothing) {
    Start();
    EXPECT_TRUE(CloseAnswering("No"));
    EXPECT_FALSE(std::filesystem::exists("TOLVANE.DAT"));
}

TEST_F(MainWindowTest, closingWithYesWritesTheBook) {
    SampleBook sample;
    sample.Group("Ab");
    sample.Save();
    const std::string before = ReadBytes("TOLVANE.DAT");
    Start();
    Record("Ab")->Expanded = true;
    EXPECT_TRUE(CloseAnswering("Yes"));
    EXPECT_NE(ReadBytes("TOLVANE.DAT"), before);
    // The save differs in the value of one flag, not in its layout, so the length stays the same.
    EXPECT_EQ(ReadBytes("TOLVANE.DAT").size(), before.size());
}

TEST_F(MainWindowTest, failedSaveAtClosingKeepsTheWindowOpen) {
    SampleBook sample;
    sample.Group("Ab");
    sample.Save();
    ::chmod("TOLVANE.DAT", 0444);
    // The file is read-only by now: it still loads, but can't be opened for writing. Run as root,
    // the mode would not stop the write.
    Start();
    std::string error;
    OnNextModal([&error](QWidget* box) {
        AnswerBox(box, "Yes");
        // Queued only after the first box is answered; waiting from the start, it would take the
        // question for the error box.
        OnNextModal([&error](QWidget* errorBox) {
            error = BoxText(errorBox);
            AnswerBox(errorBox, "OK");
        });
    });
    form->Close();
    QApplication::processEvents();
    EXPECT_EQ(error, "Не могу создать файл для записи");
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(CloseAnswering("No"));
}

} // namespace

namespace {

// Only a damaged or hand-made data file holds a quest or filed entry whose owner is missing.
TEST_F(MainWindowTest, recordsWhoseOwnerIsMissingStandAtTheTopAndGiveNoNewQuest) {
    SampleBook sample;
    GQuestRec* group = sample.Group("Группа");
    GQuestRec* orphanQuest = sample.Quest("Квест без группы", group);
    // Overwritten after the assignment: the record stays a quest but names an owner that is not in
    // the book.
    orphanQuest->OwnerId = 0x2F000000;
    GQuestRec* orphanEntry = sample.Entry("Запись без квеста");
    // Assigned first so that the entry becomes a filed one; OwnerId alone would leave it the free
    // entry it was created as.
    orphanEntry->AssignTo(orphanQuest);
    orphanEntry->OwnerId = 0x2F000001;
    sample.Save();
    Start();
    EXPECT_EQ(TreeLines(), (Lines{"Группа", "Квест без группы", "Запись без квеста"}));
    for (TSpeedButton* filter : {form->Button12, form->Button13}) {
        Click(filter);
        EXPECT_NE(Record("Запись без квеста")->Node, nullptr);
    }
    Click(form->Button11);

    ClickNode(Record("Квест без группы"));
    // A click on a disabled button does nothing, and the checks below would then pass without
    // proving anything.
    ASSERT_TRUE(form->Button22->Enabled());
    const std::uint32_t lastId = Book().LastId;
    Click(form->Button22); // no group to put a quest in: no dialog, nothing made
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Book().LastId, lastId);
    EXPECT_EQ(TreeLines(), (Lines{"Группа", "Квест без группы", "Запись без квеста"}));
}

} // namespace
