// The popup menu and the views' requests for it: what the menu shows, that the chosen item's
// command runs once the menu has gone, and that a right click selects the row under the mouse
// only in a view that has a menu to open, never during a drag.

#include "forms/form.h"
#include "forms/list_box.h"
#include "forms/popup_menu.h"
#include "support/popup_recorder.h"
#include "tree_fixture.h"

#include <QTest>
#include <QWindow>

namespace {

// Adds menu helpers to TreeFixture. The item commands and the event handlers append to the same
// log, so one comparison of the log checks both what ran and in what order.
class PopupMenuTest : public TreeFixture {
public:
    // Opens a menu of three items at the tree, the middle one greyed; records what runs.
    void PopupThree(TMenuCheck firstCheck = mcNone) {
        // The menu is a local and ends with this call. The tests read the log right after it
        // without running events, so the chosen command must have run by the time Popup returns.
        TPopupMenu menu(tree);
        menu.Add(
            "Tom & Jerry\tthe\nsecond", "Ctrl+T", true,
            [this](TObject* sender) {
                EXPECT_EQ(sender, tree);
                // The entry itself records whether a popup was still open, so a command run too
                // early logs "first, menu still up" and fails the comparison.
                log.push_back(QApplication::activePopupWidget() == nullptr
                                  ? "first, menu gone"
                                  : "first, menu still up");
            },
            firstCheck);
        // With mcNone neither item carries a mark. Any other firstCheck makes this one the
        // unchecked radio item beside the first, so mcRadioOn shows as "[x]" and "[ ]".
        menu.Add(
            "greyed", "", false, [this](TObject*) { log.push_back("greyed"); },
            firstCheck == mcNone ? mcNone : mcRadioOff);
        menu.AddSeparator();
        menu.Add("third", "F9", true, [this](TObject*) { log.push_back("third"); });
        menu.Popup(tree->Widget()->mapToGlobal(QPoint(5, 5)));
    }

    // A right click through the window, where Qt makes the context menu event of the press.
    void RightClick(QPoint viewportPos) const {
        QWidget* window = form->Widget()->window();
        // The click goes to the QWindow, so the viewport position must first be turned into window
        // coordinates.
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                          Viewport()->mapTo(window, viewportPos));
    }
};

// A tab or line break inside a caption becomes a space, because a tab separates the caption from
// its key: "Tom & Jerry\tthe\nsecond" with "Ctrl+T" ends as "Tom && Jerry the second\tCtrl+T". The
// & is doubled because Qt would take a single one as a mnemonic mark.
TEST_F(PopupMenuTest, showsCaptionsAsWrittenAndKeysInTheirColumn) {
    ShowForm();
    PopupRecorder menus;
    PopupThree(mcRadioOn);
    EXPECT_EQ(menus.Opened(), 1);
    EXPECT_EQ(menus.LastItems(), (PopupRecorder::Items{"[x] Tom && Jerry the second\tCtrl+T",
                                                       "[ ] greyed (greyed)", "---", "third\tF9"}));
    EXPECT_EQ(log, Log{});
}

// Four openings share one log, and only the two that choose an enabled item leave an entry. The
// greyed item and Esc must add nothing.
TEST_F(PopupMenuTest, chosenItemRunsAfterTheMenuHasClosed) {
    ShowForm();
    {
        // The name to choose is the text as the menu shows it, with && and spaces, not the caption
        // passed to Add.
        PopupRecorder menus("Tom && Jerry the second");
        PopupThree();
        EXPECT_TRUE(menus.Chose());
    }
    {
        PopupRecorder menus("greyed");
        PopupThree();
        EXPECT_FALSE(menus.Chose());
    }
    {
        PopupRecorder menus; // Esc
        PopupThree();
        EXPECT_EQ(menus.Opened(), 1);
    }
    {
        PopupRecorder menus("third");
        PopupThree();
    }
    EXPECT_EQ(log, (Log{"first, menu gone", "third"}));
}

TEST_F(PopupMenuTest, rightClickInATreeWithAMenuSelectsTheNodeFirst) {
    TTreeNode* a = Add(nullptr, "a");
    TTreeNode* b = Add(nullptr, "b");
    // The position arrives in screen coordinates, while GetNodeAt takes viewport coordinates,
    // hence the mapping back.
    tree->OnContextPopup = [this](TObject* sender, QPoint at) {
        EXPECT_EQ(sender, tree);
        log.push_back("menu over " +
                      Name(tree->GetNodeAt(Viewport()->mapFromGlobal(at).x(),
                                           Viewport()->mapFromGlobal(at).y())) +
                      ", selected " + Name(tree->Selected()));
    };
    ShowForm();
    tree->SetSelected(a);
    log.clear();
    // The selection must change before the request is raised, so "change b" comes first and the
    // handler already finds b selected.
    RightClick(RowPoint(b));
    RightClick(QPoint(10, 280)); // below the rows: the selection stays
    tree->SetFocus();
    // The keyboard request reports a position over the selected node and not at the last click,
    // which was over no row.
    QTest::keyClick(Widget(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(log, (Log{"change b", "menu over b, selected b", "menu over none, selected b",
                        "menu over b, selected b"}));
}

// The right click over b ends the drag as a drop. It neither selects b, as no "change b" is
// logged, nor asks for a menu, and Shift+F10 is ignored while the drag lasts.
TEST_F(PopupMenuTest, rightButtonDuringADragDropsAndOpensNoMenu) {
    TTreeNode* a = Add(nullptr, "a");
    TTreeNode* b = Add(nullptr, "b");
    tree->SetDragMode(dmAutomatic);
    tree->OnDragOver = [this, b](TObject*, TObject*, int x, int y, TDragState, bool& accept) {
        accept = tree->GetNodeAt(x, y) == b;
    };
    tree->OnEndDrag = [this](TObject*, TObject* target, int, int) {
        log.push_back(target == tree ? "end on tree" : "end without drop");
    };
    tree->OnContextPopup = [this](TObject*, QPoint) { log.push_back("menu"); };
    ShowForm();
    const QPoint start = RowPoint(a);
    SendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
    SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, RowPoint(b));
    ASSERT_TRUE(tree->Dragging());
    QTest::keyClick(Widget(), Qt::Key_F10, Qt::ShiftModifier);
    RightClick(RowPoint(b));
    // The left button comes up after the drag has ended, so this release must not log a second
    // end.
    SendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, RowPoint(b));
    EXPECT_EQ(log, (Log{"change a", "end on tree"}));
}

TEST_F(PopupMenuTest, rightClickInAListWithAMenuSelectsTheRowFirst) {
    auto* list = new TListBox(form.get());
    list->SetBounds(0, 0, 300, 300);
    // Hides the fixture's tree so that it cannot take the window-level click meant for the list.
    tree->Widget()->hide();
    list->AddItem(std::string_view("first"), nullptr);
    list->AddItem(std::string_view("second"), nullptr);
    // A right click that selects a row raises OnClick as well, and the handler already sees the
    // new ItemIndex.
    list->OnClick = [this, list](TObject*) {
        log.push_back("click " + list->Item(list->ItemIndex()));
    };
    list->OnContextPopup = [this, list](TObject* sender, QPoint) {
        EXPECT_EQ(sender, list);
        log.push_back("menu, selected " + std::to_string(list->ItemIndex()));
    };
    ShowForm();
    auto* view = static_cast<QAbstractItemView*>(list->Widget());
    const QRect second = view->visualRect(view->model()->index(1, 0));
    QWidget* window = form->Widget()->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                      view->viewport()->mapTo(window, second.center()));
    // The row is selected already, so this request logs the menu entry without another click.
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_F10); // F10 alone is no request
    EXPECT_EQ(log, (Log{"click second", "menu, selected 1", "menu, selected 1"}));
}

} // namespace
