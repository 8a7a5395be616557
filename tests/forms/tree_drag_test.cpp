/*
 * Drives a tree's automatic drag with single mouse events and checks each stage: the press, the
 * distance that starts it, the moves, and the ways it can end. Handlers append to a shared log, so
 * comparing it whole checks order as well as the absence of extra events. SetUp clears the log
 * last, so each test sees only its own steps. The parameterised test starts the same drag for each
 * ending and then sends further events, which must add nothing.
 */
#include "forms/edit.h"
#include "tree_fixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <functional>

namespace {

// Three top-level nodes; drops are accepted over "b" only.
class TreeDragFixture : public TreeFixture {
public:
    void SetUp() override {
        // Must come first: it creates the form and the tree used below.
        TreeFixture::SetUp();
        other = new TEdit(form.get());
        other->SetBounds(0, 300, 100, 20);
        form->SetClientSize(300, 330);
        a = Add(nullptr, "a");
        b = Add(nullptr, "b");
        c = Add(nullptr, "c");
        tree->SetDragMode(dmAutomatic);
        tree->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, TDragState,
                                  bool& accept) {
            EXPECT_EQ(sender, tree);
            EXPECT_EQ(source, tree);
            // Null where there is no row, which is logged as "over none" and never accepted.
            const TTreeNode* at = tree->GetNodeAt(x, y);
            log.push_back("over " + Name(at));
            accept = at == b;
        };
        tree->OnEndDrag = [this](TObject* sender, TObject* target, int, int) {
            EXPECT_EQ(sender, tree);
            EXPECT_TRUE(target == nullptr || target == tree);
            log.push_back(target == tree ? "end on tree" : "end without drop");
        };
        ShowForm();
        // Selecting c means that a press on a changes the selection and logs "change a".
        tree->SetSelected(c);
        log.clear();
    }

    // The first button is the one that changed, the second the set still held: a press holds the
    // left one, a release holds none, and a move changes none.
    void Press(QPoint pos) {
        SendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pos);
    }
    void MoveHeld(QPoint pos) { SendMouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pos); }
    void Release(QPoint pos) {
        SendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pos);
    }

    // Presses on a and moves just past the drag distance.
    void StartDragOfA() {
        const QPoint start = RowPoint(a);
        Press(start);
        // Moving exactly the drag distance is enough to start; one pixel less is not.
        MoveHeld(start + QPoint(QApplication::startDragDistance(), 0));
    }

    // Without an override cursor the result is the plain arrow, so a test can tell "no drag
    // cursor" from the two drag shapes.
    Qt::CursorShape Cursor() const {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    }

    TEdit* other = nullptr;
    TTreeNode* a = nullptr;
    TTreeNode* b = nullptr;
    TTreeNode* c = nullptr;
};

TEST_F(TreeDragFixture, moveShortOfDistanceStartsNoDrag) {
    const QPoint start = RowPoint(a);
    Press(start);
    MoveHeld(start + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_FALSE(tree->Dragging());
    MoveHeld(RowPoint(b)); // the tree's own press-and-move selection would select b
    EXPECT_TRUE(tree->Dragging());
    // The selection comes from the press, before any drag. The short move logs nothing, and the
    // first move past the distance raises a single drag-over where the mouse is.
    EXPECT_EQ(log, (Log{"change a", "over b"}));
    Release(RowPoint(b));
}

TEST_F(TreeDragFixture, dragSelectsItsNodeRaisesDragOverOnMovesAndShowsCursor) {
    StartDragOfA();
    ASSERT_TRUE(tree->Dragging());
    EXPECT_EQ(log, (Log{"change a", "over a"}));
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    // The drop target follows the mouse even where the drop is refused; only the cursor shows the
    // refusal.
    EXPECT_EQ(tree->DropTarget(), a);

    MoveHeld(RowPoint(b));
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    EXPECT_EQ(tree->DropTarget(), b);
    // Keys do not move the selection during a drag: a is still selected at the end.
    QTest::keyClick(Widget(), Qt::Key_Down);
    MoveHeld(RowPoint(c));
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);

    EXPECT_EQ(log, (Log{"change a", "over a", "over b", "over c"}));
    EXPECT_EQ(tree->Selected(), a);
    Release(RowPoint(c));
    EXPECT_EQ(tree->DropTarget(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

using Ending = std::function<void(TreeDragFixture&)>;

struct EndCase {
    const char* name;
    Ending end;
    Log expected; // after "change a", "over a", "over b"; leaving the tree raises one more
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the fixture's.
class TreeDragEndTest : public TreeDragFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TreeDragEndTest, dragEndsOnceWithDropOnlyWhereAccepted) {
    StartDragOfA();
    MoveHeld(RowPoint(b));
    // Drops the entries of the start, so expected lists only what the ending itself raises.
    log.clear();

    GetParam().end(*this);
    // Whatever follows the end belongs to no drag.
    Release(RowPoint(b));
    MoveHeld(RowPoint(c));

    EXPECT_EQ(log, GetParam().expected);
    EXPECT_FALSE(tree->Dragging());
    // Dropping on or passing over other nodes leaves the dragged node selected.
    EXPECT_EQ(tree->Selected(), a);
}

const EndCase kEndings[] = {
    EndCase{"releaseOverAccepted",
            [](TreeDragFixture& t) { t.Release(t.RowPoint(t.b)); },
            {"over b", "end on tree"}},
    EndCase{"releaseOverForbidden",
            [](TreeDragFixture& t) {
                // The move and the release each raise a drag-over, so "over c" is expected twice
                // before the end.
                t.MoveHeld(t.RowPoint(t.c));
                t.Release(t.RowPoint(t.c));
            },
            {"over c", "over c", "end without drop"}},
    EndCase{"rightButtonDrop",
            [](TreeDragFixture& t) {
                const QPoint at = t.RowPoint(t.b);
                // The left button is held throughout, so the right one alone makes the drop. The
                // left release that the test sends afterwards finds no drag.
                t.SendMouse(QEvent::MouseButtonPress, Qt::RightButton,
                            Qt::LeftButton | Qt::RightButton, at);
                t.SendMouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, at);
            },
            {"over b", "end on tree"}},
    EndCase{"escape",
            [](TreeDragFixture& t) { QTest::keyClick(t.Widget(), Qt::Key_Escape); },
            {"end without drop"}},
    EndCase{"releaseOutside",
            [](TreeDragFixture& t) {
                // Clear of the edit, which covers x 0 to 99 and y 300 to 319. Leaving the tree
                // raises one drag-over with no node; the release out here raises none.
                const QPoint outside(150, 320);
                t.MoveHeld(outside);
                t.Release(outside);
            },
            {"over none", "end without drop"}},
    EndCase{"focusLeaves",
            [](TreeDragFixture& t) {
                t.other->SetFocus();
                // Lets the focus change take effect, which cancels the drag while the button is
                // still held.
                QCoreApplication::processEvents();
            },
            {"end without drop"}}};

std::string EndName(const ::testing::TestParamInfo<EndCase>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Endings, TreeDragEndTest, ::testing::ValuesIn(kEndings), EndName);

TEST_F(TreeDragFixture, manualModeStartsNoDrag) {
    tree->SetDragMode(dmManual);
    StartDragOfA();
    MoveHeld(RowPoint(b));
    Release(RowPoint(b));
    EXPECT_FALSE(tree->Dragging());
    // The log is not compared whole, because the tree's own press-and-move selection may add
    // changes. A drag released over b would have logged this entry.
    EXPECT_EQ(std::count(log.begin(), log.end(), "end on tree"), 0);
}

} // namespace
