// Several entries of the list at once: selected by Shift, Ctrl and Ctrl+A, by mouse and by
// keyboard, and filed together as one step, exactly as the same filings made one by one.

#include "main_window_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// One quest and six free entries.
void WriteSortingBook() {
    SampleBook sample;
    GQuestRec* group = sample.Group("Гильдия");
    sample.Quest("Шахта", group);
    for (int i = 1; i <= 6; ++i) {
        sample.Entry("Запись " + std::to_string(i));
    }
    sample.Save();
}

class MultiSelect : public MainWindowTest {
public:
    using MainWindowTest::ClickItem;
    using MainWindowTest::ClickNode;
    using MainWindowTest::Record;

    void SetUp() override {
        MainWindowTest::SetUp();
        WriteSortingBook();
        Start();
        ClickNode(Record("Шахта"));
    }

    using MainWindowTest::Press;

    std::string SavedBytes() const {
        Press(Qt::Key_S, Qt::ControlModifier);
        return ReadBytes("TOLVANE.DAT");
    }

    Lines Selected() const {
        Lines texts;
        for (const GQuestRec* rec : form->SelectedEntries()) {
            texts.push_back(Cp1251ToUtf8(rec->Text));
        }
        return texts;
    }

    // The entries filed one at a time, each by a click and "< Добавить": the save that gives.
    std::string FiledOneByOne(const Lines& entries) {
        for (const std::string& text : entries) {
            const Lines items = ListLines();
            const auto at = std::find(items.begin(), items.end(), text);
            EXPECT_NE(at, items.end()) << text;
            ClickItem(static_cast<int>(at - items.begin()));
            Click(form->Button24);
        }
        return SavedBytes();
    }
};

struct SelectionCase {
    const char* name;
    std::function<void(MultiSelect&)> select;
    Lines selected; // in the list's order
    bool byKey;     // Ctrl+Left, else the button
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class Selections : public MultiSelect, public testing::WithParamInterface<SelectionCase> {};

TEST_P(Selections, filedTogetherAsTheSameFilingsOneByOne) {
    const SelectionCase& c = GetParam();
    c.select(*this);
    ASSERT_EQ(Selected(), c.selected);
    EXPECT_TRUE(form->Button24->Enabled());
    if (c.byKey) {
        Press(Qt::Key_Left, Qt::ControlModifier);
    } else {
        Click(form->Button24);
    }
    const std::string together = SavedBytes();
    EXPECT_EQ(Cp1251ToUtf8(form->UndoCaption()), "Отменить: Добавить записи (" +
                                                     std::to_string(c.selected.size()) +
                                                     ") в квест «Шахта»");

    // Undone in one step, then filed again one by one from the same start.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ListLines().size(), 6u);
    EXPECT_FALSE(form->CanUndo());
    ClickNode(Record("Шахта"));
    EXPECT_EQ(FiledOneByOne(c.selected), together);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Selections,
    testing::Values(SelectionCase{"shiftClickRangeAndCtrlClick",
                                  [](MultiSelect& w) {
                                      w.ClickItem(1);
                                      w.ClickItem(3, Qt::ShiftModifier);
                                      w.ClickItem(5, Qt::ControlModifier);
                                  },
                                  {"Запись 2", "Запись 3", "Запись 4", "Запись 6"},
                                  false},
                    SelectionCase{"shiftDownAndEndByKeys",
                                  [](MultiSelect& w) {
                                      w.ClickItem(2);
                                      w.Press(Qt::Key_Down, Qt::ShiftModifier);
                                      w.Press(Qt::Key_End, Qt::ShiftModifier);
                                  },
                                  {"Запись 3", "Запись 4", "Запись 5", "Запись 6"},
                                  true},
                    SelectionCase{"ctrlClicksOutOfOrder",
                                  [](MultiSelect& w) {
                                      w.ClickItem(4);
                                      w.ClickItem(0, Qt::ControlModifier);
                                      w.ClickItem(2, Qt::ControlModifier);
                                  },
                                  {"Запись 1", "Запись 3", "Запись 5"},
                                  true},
                    SelectionCase{
                        "ctrlA",
                        [](MultiSelect& w) {
                            w.ClickItem(0);
                            w.Press(Qt::Key_A, Qt::ControlModifier);
                        },
                        {"Запись 1", "Запись 2", "Запись 3", "Запись 4", "Запись 5", "Запись 6"},
                        true}));

// Free and filed entries selected together, every entry shown: "< Добавить" files the free ones
// and leaves the filed ones under their quest, whichever selected row is current and whichever
// view was refreshed last.
class MixedSelection : public MainWindowTest {
public:
    using MainWindowTest::ClickItem;
    using MainWindowTest::ClickNode;
    using MainWindowTest::Press;
    using MainWindowTest::Record;

    void SetUp() override {
        MainWindowTest::SetUp();
        SampleBook sample;
        GQuestRec* group = sample.Group("Гильдия");
        sample.Quest("Шахта", group);
        GQuestRec* mine = sample.Quest("Рудник", group);
        sample.Entry("Запись 1");
        sample.Entry("Запись 2", mine);
        sample.Entry("Запись 3", mine);
        sample.Entry("Запись 4");
        sample.Entry("Запись 5");
        sample.Save();
        Start();
        Press(Qt::Key_6, Qt::ControlModifier); // every entry
        ClickNode(Record("Шахта"));
    }

    // Each entry's quest, "" for a free one, in the list's order.
    Lines Quests() const {
        Lines quests;
        for (const std::string& text : ListLines()) {
            const GQuestRec* entry = Record(text);
            quests.push_back(entry->Kind == qkFiledEntry
                                 ? Cp1251ToUtf8(Book().FindById(entry->OwnerId)->Text)
                                 : std::string());
        }
        return quests;
    }
};

struct MixedCase {
    const char* name;
    std::function<void(MixedSelection&)> select;
    Lines quests; // after the filing; unchanged where nothing is to file
};

void PrintTo(const MixedCase& c, std::ostream* os) {
    *os << c.name;
}

class Mixed : public MixedSelection, public testing::WithParamInterface<MixedCase> {};

TEST_P(Mixed, freeOnesFiledAsOneStepFiledOnesStay) {
    const MixedCase& c = GetParam();
    const Lines before = Quests();
    c.select(*this);
    const bool toFile = c.quests != before;
    EXPECT_EQ(form->Button24->Enabled(), toFile) << "after the list";
    ClickNode(Record("Шахта"));
    EXPECT_EQ(form->Button24->Enabled(), toFile) << "after the tree";
    ASSERT_GT(form->SelectedEntries().size(), 1u) << "the tree leaves the list's selection";

    List()->setFocus();
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Quests(), c.quests);
    EXPECT_EQ(form->CanUndo(), toFile);
    if (toFile) {
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Quests(), before) << "one step";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Mixed,
    testing::Values(
        MixedCase{"freeThenShiftDownOverTwoFiled",
                  [](MixedSelection& w) {
                      w.ClickItem(0);
                      w.Press(Qt::Key_Down, Qt::ShiftModifier);
                      w.Press(Qt::Key_Down, Qt::ShiftModifier);
                  },
                  {"Шахта", "Рудник", "Рудник", "", ""}},
        MixedCase{"theSameFromTheOtherEnd",
                  [](MixedSelection& w) {
                      w.ClickItem(2);
                      w.Press(Qt::Key_Up, Qt::ShiftModifier);
                      w.Press(Qt::Key_Up, Qt::ShiftModifier);
                  },
                  {"Шахта", "Рудник", "Рудник", "", ""}},
        MixedCase{"ctrlClicksEndingOnAFiledOne",
                  [](MixedSelection& w) {
                      w.ClickItem(4);
                      w.ClickItem(0, Qt::ControlModifier);
                      w.ClickItem(2, Qt::ControlModifier);
                  },
                  {"Шахта", "Рудник", "Рудник", "", "Шахта"}},
        MixedCase{"onlyFiledOnes",
                  [](MixedSelection& w) {
                      w.ClickItem(1);
                      w.ClickItem(2, Qt::ShiftModifier);
                  },
                  {"", "Рудник", "Рудник", "", ""}},
        // A range that swaps the selected free entry for a filed one, leaving as many rows
        // selected and the same row current: {Запись 3, Запись 4} becomes {Запись 2, Запись 3}.
        MixedCase{"rangeSwappingTheFreeOneForAFiledOne",
                  [](MixedSelection& w) {
                      w.ClickItem(3);
                      w.Press(Qt::Key_Up, Qt::ShiftModifier);
                      w.Press(Qt::Key_Up, Qt::ControlModifier);
                      w.Press(Qt::Key_Down, Qt::ShiftModifier);
                  },
                  {"", "Рудник", "Рудник", "", ""}}),
    [](const auto& row) { return std::string(row.param.name); });

// The pane shows the current entry, the one the last click or key moved to.
TEST_F(MultiSelect, paneShowsTheCurrentEntry) {
    ClickItem(1);
    ClickItem(4, Qt::ShiftModifier);
    EXPECT_EQ(Cp1251ToUtf8(form->Memo36->Text()), "Запись 5");
    Press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Cp1251ToUtf8(form->Memo36->Text()), "Запись 4");
    EXPECT_EQ(Selected(), (Lines{"Запись 2", "Запись 3", "Запись 4"}));
}

} // namespace

namespace {

// Dragging the list's selected entries onto the tree with the mouse.
class ListDrag : public MultiSelect {
public:
    QWidget* ListViewport() const { return List()->viewport(); }

    QPoint RowCenter(int index) const {
        return List()->visualRect(List()->model()->index(index, 0)).center();
    }
    // The centre of rec's row in the tree, in the list viewport's coordinates, where the
    // drag's moves are reported while it holds the mouse.
    QPoint OverNode(const GQuestRec* rec) const {
        QTreeWidget* tree = Tree();
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            if ((*it)->text(0).toStdString() == Cp1251ToUtf8(rec->Text)) {
                item = *it;
            }
        }
        EXPECT_NE(item, nullptr);
        const QPoint inTree = tree->visualItemRect(item).center();
        return ListViewport()->mapFromGlobal(tree->viewport()->mapToGlobal(inTree));
    }
    void StartDragAt(int index) const {
        const QPoint at = RowCenter(index);
        QTest::mousePress(ListViewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(ListViewport(), at + QPoint(QApplication::startDragDistance() + 2, 0));
        ASSERT_TRUE(form->ListBox34->Dragging());
    }
    static Qt::CursorShape Cursor() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    }
};

TEST_F(ListDrag, threeEntriesOntoAQuestOrAFiledEntryAreFiledThere) {
    // Onto the quest.
    ClickItem(0);
    ClickItem(2, Qt::ShiftModifier);
    StartDragAt(1); // a row among the selected: they go together
    QTest::mouseMove(ListViewport(), OverNode(Record("Шахта")));
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    QTest::mouseRelease(ListViewport(), Qt::LeftButton, {}, OverNode(Record("Шахта")));
    QApplication::processEvents();
    EXPECT_FALSE(form->ListBox34->Dragging());
    EXPECT_EQ(ListLines(), (Lines{"Запись 4", "Запись 5", "Запись 6"}));
    for (const char* text : {"Запись 1", "Запись 2", "Запись 3"}) {
        EXPECT_EQ(Record(text)->Kind, qkFiledEntry) << text;
    }
    EXPECT_EQ(Cp1251ToUtf8(form->UndoCaption()), "Отменить: Добавить записи (3) в квест «Шахта»");

    // Onto an entry filed under the quest: the same quest.
    ClickItem(0);
    ClickItem(2, Qt::ControlModifier);
    StartDragAt(2);
    QTest::mouseRelease(ListViewport(), Qt::LeftButton, {}, OverNode(Record("Запись 1")));
    QApplication::processEvents();
    EXPECT_EQ(ListLines(), (Lines{"Запись 5"}));
    EXPECT_EQ(Record("Запись 6")->OwnerId, Record("Шахта")->Id);
}

TEST_F(ListDrag, ontoAGroupRefusedAndEscCancels) {
    ClickItem(0);
    ClickItem(1, Qt::ShiftModifier);
    const Lines before = ListLines();
    StartDragAt(0);
    QTest::mouseMove(ListViewport(), OverNode(Record("Гильдия")));
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    QTest::mouseRelease(ListViewport(), Qt::LeftButton, {}, OverNode(Record("Гильдия")));
    QApplication::processEvents();
    EXPECT_EQ(ListLines(), before);
    EXPECT_FALSE(form->CanUndo());
    EXPECT_EQ(form->SelectedEntries().size(), 2u) << "the selection stays";

    StartDragAt(1);
    QTest::mouseMove(ListViewport(), OverNode(Record("Шахта")));
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_FALSE(form->ListBox34->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(ListViewport(), Qt::LeftButton, {}, OverNode(Record("Шахта")));
    QApplication::processEvents();
    EXPECT_EQ(ListLines(), before);
    EXPECT_FALSE(form->CanUndo());
}

// A press on one of several selected rows keeps them until the release, which without a drag
// selects that row alone, as a plain click does.
TEST_F(ListDrag, aClickWithoutADragSelectsTheRowAlone) {
    ClickItem(0);
    ClickItem(3, Qt::ShiftModifier);
    ClickItem(2);
    EXPECT_EQ(Selected(), (Lines{"Запись 3"}));
}

} // namespace
