/*
 * Drives a real list widget with simulated mouse and keyboard input and checks what the form-level
 * list reports. The first fixture records the list's selected index at each OnClick, so a test can
 * tell a user's change of selection, which raises the event, from the program's own, which must
 * not. The second starts a drag of two selected rows, holds it over a tree node that would take
 * it, then ends it in a way given by the test parameter. Both show the form and run the event loop
 * before any input, because row positions are read from the laid-out widget.
 */
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QListView>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A shown form filled by a list of three rows, "item 0" to "item 2", each tied to the address of
// its own entry in records.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(200, 200);
        list = new TListBox(form.get());
        list->SetBounds(0, 0, 200, 200);
        list->SetItemHeight(13);
        for (int i = 0; i < 3; ++i) {
            list->AddItem("item " + std::to_string(i), &records[i]);
        }
        // The index is read inside the handler, so clicks also proves that ItemIndex is already up
        // to date when OnClick is raised.
        list->OnClick = [this](TObject* sender) {
            EXPECT_EQ(sender, list);
            clicks.push_back(list->ItemIndex());
        };
        form->Show();
        QCoreApplication::processEvents();
    }

    // The cast is unchecked: it relies on the list being built on a QListView.
    QListView* Widget() const { return static_cast<QListView*>(list->Widget()); }
    QModelIndex Index(int i) const { return Widget()->model()->index(i, 0); }
    // In viewport coordinates, which is why mouse events go to Widget()->viewport() while keys go
    // to Widget(). A row scrolled out of view gives a point outside the viewport.
    QPoint Row(int i) const { return Widget()->visualRect(Index(i)).center(); }
    QString Shown(int i) const { return Index(i).data().toString(); }

    std::unique_ptr<TForm> form;
    TListBox* list = nullptr;
    // Only the addresses matter, as identities to compare with Object(i); the values are not read.
    int records[3] = {};
    std::vector<int> clicks;
};

// Of six inputs three change the selection: the click on row 1, Down to 2 and Up to 1. Clicking
// the selected row again, Ctrl+clicking it and right-clicking row 2 leave it alone, so clicks is
// 1, 2, 1.
TEST_F(ListBoxTest, userChangesSelectionByMouseAndKeyboardRaisesClick) {
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(1));
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(1));
    QTest::keyClick(Widget(), Qt::Key_Down);
    QTest::keyClick(Widget(), Qt::Key_Up);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, Qt::ControlModifier, Row(1));
    QTest::mouseClick(Widget()->viewport(), Qt::RightButton, {}, Row(2));
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Object(1), &records[1]);
    EXPECT_EQ(list->Item(2), "item 2");
}

// The model hands out Unicode for display and editing, while Item returns the Windows-1251 bytes
// as they were added. SetUp has filled rows 0 to 2, so the two added here are rows 3 and 4. The
// model also refuses edits, which keeps the stored bytes unchanged.
TEST_F(ListBoxTest, rowsShowTheirWindows1251TextsConverted) {
    const BookText quest = "\xCA\xE2\xE5\xF1\xF2";
    list->AddItem(&quest, &records[0]);
    list->AddItem(std::string("\xC4\xE5\xED\xFC ") + std::to_string(2), &records[1]);
    EXPECT_EQ(Shown(1), QString("item 1"));
    EXPECT_EQ(Shown(3), QString::fromUtf8("Квест"));
    EXPECT_EQ(Index(3).data(Qt::EditRole).toString(), QString::fromUtf8("Квест"));
    EXPECT_EQ(Shown(4), QString::fromUtf8("День 2")); // the list's own copy of a temporary
    EXPECT_EQ(list->Item(3), quest);
    EXPECT_EQ(list->Item(4), "\xC4\xE5\xED\xFC 2");
    EXPECT_EQ(list->Object(3), &records[0]);
    EXPECT_EQ(list->Object(4), &records[1]);
    EXPECT_FALSE(Widget()->model()->setData(Index(3), QString("renamed")));
    EXPECT_EQ(list->Item(3), quest);
    EXPECT_FALSE(Widget()->grab().isNull()); // drawing converts the texts of the shown rows
}

TEST_F(ListBoxTest, fillInOneUpdateThenSelectingByIndexShowsTheRow) {
    // Filled completely before any address is taken: growing the vector later would move the
    // elements and leave the pointers given to AddItem dangling.
    std::vector<BookText> texts;
    for (int i = 0; i < 20000; ++i) {
        texts.emplace_back("row " + std::to_string(i));
    }
    // Gives Clear a selection to drop; without it the -1 expected after the update would hold
    // trivially.
    list->SetItemIndex(1);
    list->BeginUpdate();
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    for (BookText& text : texts) {
        list->AddItem(&text, &text);
    }
    list->EndUpdate();
    EXPECT_EQ(list->Count(), 20000);
    EXPECT_EQ(Widget()->model()->rowCount(), 20000);
    EXPECT_EQ(list->ItemIndex(), -1);

    // Selecting from the program must also scroll: row 15000 lies far below the first screenful,
    // yet its centre has to be inside the viewport afterwards.
    list->SetItemIndex(15000);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->ItemIndex(), 15000);
    EXPECT_TRUE(Widget()->viewport()->rect().contains(Row(15000)));
    EXPECT_EQ(Shown(15000), QString("row 15000"));
    EXPECT_EQ(list->Object(15000), &texts[15000]);
    // Rows run from 0 to 19999, so 20000 is the first index past the end.
    EXPECT_THROW(list->Item(20000), std::exception);
    EXPECT_TRUE(clicks.empty());

    // The user goes on from the row the program selected.
    QTest::keyClick(Widget(), Qt::Key_Down);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(14999));
    EXPECT_EQ(clicks, (std::vector<int>{15001, 14999}));
}

// Three rows of 13 pixels end near y = 39, so y = 180 is inside the list but on no row.
TEST_F(ListBoxTest, clickBelowItemsChangesNothing) {
    list->SetItemIndex(2);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, programSelectingAndClearingRaisesNothing) {
    list->SetItemIndex(1);
    EXPECT_EQ(list->ItemIndex(), 1);
    // An index outside the rows deselects instead of throwing, unlike Item and Object. Row 1 is
    // selected again before each value, so that each one has a selection to remove.
    for (const int index : {-1, 3, 100}) {
        list->SetItemIndex(1);
        list->SetItemIndex(index);
        EXPECT_EQ(list->ItemIndex(), -1) << index;
    }
    list->SetItemIndex(0);
    list->Clear();
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Count(), 0);
    // In an empty list even 0 is out of range.
    list->SetItemIndex(0);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ListBoxTest, focusSelectsNothingAndDownThenSelectsFirst) {
    list->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Widget()->hasFocus());
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(clicks.empty());
    // Down must land on row 0. Had the focus quietly made row 0 the current one, the key would go
    // on to row 1.
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(clicks, std::vector<int>{0});
}

// With several rows selectable, a change of the rows selected raises OnClick even where the
// same row stays the selected one and as many rows are selected; moving the current row alone
// raises nothing.
TEST_F(ListBoxTest, multiSelectRaisesClickForEveryChangeOfTheRows) {
    list->SetMultiSelect(true);
    QTest::mouseClick(Widget()->viewport(), Qt::LeftButton, {}, Row(2));
    // Shift+Up extends the selection from row 2 to row 1, and the current row 1 becomes the
    // reported index.
    QTest::keyClick(Widget(), Qt::Key_Up, Qt::ShiftModifier);
    ASSERT_EQ(list->SelectedIndexes(), (std::vector<int>{1, 2}));
    QTest::keyClick(Widget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
    // Ctrl+Up left the current row at 0 with rows 1 and 2 still selected. Shift+Down now selects
    // from there to row 1, so the rows go from {1, 2} to {0, 1}: still two of them and still index
    // 1, yet a third click is due.
    QTest::keyClick(Widget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(list->SelectedIndexes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(clicks, (std::vector<int>{2, 1, 1}));
}

TEST_F(ListBoxTest, indexOutOfRangeIsReportedAsError) {
    EXPECT_THROW(list->Object(3), std::exception);
    EXPECT_THROW(list->Item(-1), std::exception);
}

// With several rows selectable the current row counts only while it is selected: a Ctrl+click
// that takes the current row out leaves the first selected row as the list's choice.
TEST_F(ListBoxTest, aCurrentRowTakenOutOfTheSelectionIsNotTheChosenOne) {
    list->SetMultiSelect(true);
    QWidget* rows = Widget()->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, Row(0));
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, Row(2));
    EXPECT_EQ(list->ItemIndex(), 2);
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, Row(2));
    EXPECT_EQ(list->SelectedIndexes(), std::vector<int>{0});
    EXPECT_EQ(list->ItemIndex(), 0);
    // Taking out the last selected row still raises OnClick, now with index -1, so a handler on a
    // multi-select list has to cope with no choice at all.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, Row(0));
    EXPECT_TRUE(list->SelectedIndexes().empty());
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(clicks, (std::vector<int>{0, 2, 0, -1}));
}

} // namespace

namespace {

// The list's own drag of its selected rows onto a tree beside it, which takes a drop over "b"
// only; a field below them can take the focus.
class ListDragTest : public ::testing::Test {
public:
    // The members are public because the endings in kListDragEnds are plain lambdas that reach
    // into the fixture from outside.
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(400, 240);
        list = new TListBox(form.get());
        list->SetBounds(0, 0, 150, 200);
        list->SetItemHeight(13);
        list->SetMultiSelect(true);
        list->SetDragMode(dmAutomatic);
        for (int i = 0; i < 3; ++i) {
            list->AddItem("item " + std::to_string(i), nullptr);
        }
        tree = new TTreeView(form.get());
        tree->SetBounds(200, 0, 200, 200);
        a = tree->AddChild(nullptr, "a", nullptr);
        b = tree->AddChild(nullptr, "b", nullptr);
        // Over "a" or over empty space GetNodeAt gives something other than b, and the drop is
        // refused.
        tree->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState,
                                  bool& accept) {
            EXPECT_EQ(source, list);
            accept = tree->GetNodeAt(x, y) == b;
        };
        list->AddDragTarget(tree);
        // Adds one entry per OnEndDrag, so a drag reported twice shows up as a second entry. The
        // coordinates are looked up in the tree only when the tree is the target.
        list->OnEndDrag = [this](TObject* sender, TObject* target, int x, int y) {
            EXPECT_EQ(sender, list);
            ends.push_back(target == tree ? "dropped on " + Name(tree->GetNodeAt(x, y))
                                          : std::string("no drop"));
        };
        other = new TEdit(form.get());
        other->SetBounds(0, 210, 100, 20);
        form->Show();
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
    }

    static std::string Name(const TTreeNode* node) { return node ? node->Text() : "none"; }

    QListView* ListWidget() const { return static_cast<QListView*>(list->Widget()); }
    QWidget* ListViewport() const { return ListWidget()->viewport(); }
    QPoint RowOfList(int i) const {
        return ListWidget()->visualRect(ListWidget()->model()->index(i, 0)).center();
    }
    // The middle of node's row, on the screen.
    QPoint OnScreen(const TTreeNode* node) const {
        // Finds the Qt item by its label, so labels in the tree must be unique: the first match
        // wins.
        auto* view = static_cast<QTreeWidget*>(tree->Widget());
        for (QTreeWidgetItemIterator it(view); *it != nullptr; ++it) {
            if ((*it)->text(0).toStdString() == node->Text()) {
                return view->viewport()->mapToGlobal(view->visualItemRect(*it).center());
            }
        }
        ADD_FAILURE() << "no row for " << node->Text();
        return {};
    }

    // Rows 0 and 1 selected, pressed on row 1 and moved with the button held, the pointer
    // itself put there, over b: a drop there would be taken.
    void DragRowsOverB() const {
        // The press that starts the drag falls on row 1, already selected, and must not shrink the
        // selection to that row.
        QTest::mouseClick(ListViewport(), Qt::LeftButton, {}, RowOfList(0));
        QTest::mouseClick(ListViewport(), Qt::LeftButton, Qt::ShiftModifier, RowOfList(1));
        QTest::mousePress(ListViewport(), Qt::LeftButton, {}, RowOfList(1));
        // Two pixels past the platform's drag threshold, so that the move counts as a drag and not
        // as an unsteady click.
        QTest::mouseMove(ListViewport(),
                         RowOfList(1) + QPoint(QApplication::startDragDistance() + 2, 0));
        ASSERT_TRUE(list->Dragging());
        QCursor::setPos(OnScreen(b));
        // The held button keeps the mouse with the list, so the move goes to the list's viewport,
        // with b's position expressed in its coordinates although it lies outside it.
        QTest::mouseMove(ListViewport(), ListViewport()->mapFromGlobal(OnScreen(b)));
        ASSERT_EQ(QCursor::pos(), OnScreen(b)) << "the pointer could not be put over b";
        ASSERT_EQ(tree->DropTarget(), b);
        ASSERT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    }

    std::unique_ptr<TForm> form;
    TListBox* list = nullptr;
    TTreeView* tree = nullptr;
    TTreeNode* a = nullptr;
    TTreeNode* b = nullptr;
    TEdit* other = nullptr;
    std::vector<std::string> ends;
};

// One way to end a drag already under way; name becomes the last part of the test's name.
struct ListDragEnd {
    const char* name;
    std::function<void(ListDragTest&)> end;
    const char* ended; // what OnEndDrag told
};

// Lets GoogleTest print the case by name in its messages rather than as raw bytes.
void PrintTo(const ListDragEnd& c, std::ostream* os) {
    *os << c.name;
}

// ListDragTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class ListDragEnds : public ListDragTest, public ::testing::WithParamInterface<ListDragEnd> {};

// However the drag ends, it ends once; only a release takes the drop, wherever the pointer is
// when the player cancels.
TEST_P(ListDragEnds, dropsOnlyOnRelease) {
    DragRowsOverB();
    GetParam().end(*this);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->Dragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "drag cursor left behind";
    EXPECT_EQ(tree->DropTarget(), nullptr);
    // What follows belongs to no drag.
    QTest::mouseRelease(ListViewport(), Qt::LeftButton, {},
                        ListViewport()->mapFromGlobal(OnScreen(b)));
    // Had a cancelled drag still been alive, this release over b would have dropped the rows and
    // added an entry to ends.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, std::vector<std::string>{GetParam().ended});
    EXPECT_EQ(list->SelectedIndexes(), (std::vector<int>{0, 1}));
}

const ListDragEnd kListDragEnds[] = {
    {"releaseOverTheTaker",
     [](ListDragTest& t) {
         QTest::mouseRelease(t.ListViewport(), Qt::LeftButton, {},
                             t.ListViewport()->mapFromGlobal(t.OnScreen(t.b)));
     },
     "dropped on b"},
    {"escape", [](ListDragTest& t) { QTest::keyClick(t.ListWidget(), Qt::Key_Escape); }, "no drop"},
    {"focusToAnotherControl", [](ListDragTest& t) { t.other->SetFocus(); }, "no drop"},
    // Alt+Tab: another window becomes the active one.
    {"anotherWindowActivated",
     [](ListDragTest&) {
         // The window lives only until the lambda returns, so the wait makes sure it really became
         // active, and the form inactive, before it goes.
         QWidget elsewhere;
         elsewhere.setGeometry(600, 400, 100, 100);
         elsewhere.show();
         elsewhere.activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
     },
     "no drop"},
};

// The outer param is GoogleTest's description of the instance, the inner one the ListDragEnd. The
// names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Endings, ListDragEnds, ::testing::ValuesIn(kListDragEnds),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
