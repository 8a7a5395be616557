// Dragging nodes of the quest tree, and entries of the list onto it, with the mouse, as the user
// does: press on a row, move with the left button held, release (or cancel) somewhere.

#include "main_window_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace {

// Where on a row the pointer is put: every part of the row counts as the row's node.
enum class Spot { Label, Indent, RightOfLabel };

class DragDropTest : public MainWindowTest {
protected:
    // The chain after the head as "text" or "text<owner's text>", comma separated. Checks the
    // back links on the way.
    std::string Chain() const {
        std::string chain;
        const GQuestRec* prev = Book().First;
        for (const GQuestRec* rec = prev->Next; rec != nullptr; prev = rec, rec = rec->Next) {
            EXPECT_EQ(rec->Prev, prev) << "back link of " << Cp1251ToUtf8(rec->Text);
            if (!chain.empty()) {
                chain += ", ";
            }
            chain += Cp1251ToUtf8(rec->Text);
            if (rec->OwnerId != 0) {
                const GQuestRec* owner = Book().FindById(rec->OwnerId);
                chain += '<';
                chain += owner != nullptr ? Cp1251ToUtf8(owner->Text) : std::string("?");
            }
        }
        return chain;
    }

    // The node's parent and the parent's children: "parent: child child", ": group group" at
    // the top.
    std::string Siblings(const TTreeNode* node) const {
        const TTreeNode* parent = node->Parent();
        std::string line = parent != nullptr ? Cp1251ToUtf8(parent->Text()) : "";
        line += ":";
        const int count = parent != nullptr ? parent->Count() : form->TreeView14->Count();
        for (int i = 0; i < count; ++i) {
            const TTreeNode* sibling =
                parent != nullptr ? parent->Item(i) : form->TreeView14->TopItem(i);
            line += ' ';
            line += Cp1251ToUtf8(sibling->Text());
        }
        return line;
    }

    QTreeWidgetItem* ItemOf(const GQuestRec* rec) const {
        for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
            if ((*it)->text(0).toStdString() == Cp1251ToUtf8(rec->Text)) {
                return *it;
            }
        }
        ADD_FAILURE() << "no row for " << Cp1251ToUtf8(rec->Text);
        return nullptr;
    }

    // A point on rec's row, in the viewport's coordinates.
    QPoint PointOn(const GQuestRec* rec, Spot spot = Spot::Label) const {
        QTreeWidgetItem* item = ItemOf(rec);
        if (item == nullptr) {
            return {};
        }
        const QRect row = Tree()->visualItemRect(item);
        EXPECT_TRUE(row.isValid()) << "row not shown: " << Cp1251ToUtf8(rec->Text);
        const int y = row.center().y();
        switch (spot) {
        case Spot::Label:
            return {row.left() + Tree()->iconSize().width() + 8, y};
        case Spot::Indent:
            return {1, y};
        case Spot::RightOfLabel:
            return {Tree()->viewport()->width() - 3, y};
        }
        return {};
    }

    QWidget* Viewport() const { return Tree()->viewport(); }

    // Presses the left button on rec's row and moves it just far enough to start the drag.
    // Lets the button go again when no drag started.
    bool StartDrag(const GQuestRec* rec) {
        const QPoint at = PointOn(rec);
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(Viewport(), at + QPoint(QApplication::startDragDistance(), 0));
        if (!form->TreeView14->Dragging()) {
            QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, at);
            ADD_FAILURE() << "no drag started from " << Cp1251ToUtf8(rec->Text);
            return false;
        }
        EXPECT_EQ(form->TreeView14->Selected(), rec->Node) << "the dragged node is selected";
        return true;
    }

    void MoveTo(QPoint at) const { QTest::mouseMove(Viewport(), at); }

    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) const {
        QTest::mouseRelease(Viewport(), button, {}, at);
        QApplication::processEvents();
    }

    // The pointer shape the drag shows now; the arrow when no drag shape is set.
    static Qt::CursorShape DragCursor() {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr ? cursor->shape() : Qt::ArrowCursor;
    }

    // What the window's drag-over handler answers for a drag from source at this point.
    // The answer must not depend on the value passed in.
    bool HandlerAccepts(TObject* source, QPoint at) const {
        bool answers[2] = {false, true};
        for (bool& accept : answers) {
            form->TreeView14DragOver(form->TreeView14, source, at.x(), at.y(), dsDragMove, accept);
        }
        EXPECT_EQ(answers[0], answers[1]) << "the handler kept the value passed in";
        return answers[0];
    }

    void ExpectDragOver() const {
        EXPECT_FALSE(form->TreeView14->Dragging());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "drag cursor left behind";
        EXPECT_EQ(form->TreeView14->DropTarget(), nullptr);
    }

    // Two groups of two quests; entries filed under two quests with a free one among them.
    // Every branch is open.
    static void SaveKindsBook() {
        SampleBook sample;
        GQuestRec* g1 = sample.Group("Г1");
        GQuestRec* g2 = sample.Group("Г2");
        GQuestRec* q1a = sample.Quest("К1а", g1);
        GQuestRec* q1b = sample.Quest("К1б", g1);
        GQuestRec* q2a = sample.Quest("К2а", g2);
        GQuestRec* q2b = sample.Quest("К2б", g2);
        sample.Entry("З1", q1a);
        sample.Entry("С");
        sample.Entry("З2", q1a);
        sample.Entry("З3", q2a);
        for (GQuestRec* rec : {g1, g2, q1a, q1b, q2a, q2b}) {
            rec->Expanded = true;
        }
        sample.Save();
    }
};

constexpr const char* kKindsChain =
    "Г1, Г2, К1а<Г1, К1б<Г1, К2а<Г2, К2б<Г2, З1<К1а, С, З2<К1а, З3<К2а";

struct DropCase {
    const char* name;
    const char* dragged;
    const char* target;
    Spot spot;
    bool accepted;
    const char* chainAfter; // accepted drops only
    const char* siblings;   // of the dragged node after an accepted drop
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

const DropCase kDropCases[] = {
    {"groupOnItself", "Г1", "Г1", Spot::Label, false, nullptr, nullptr},
    {"questOnItself", "К1б", "К1б", Spot::RightOfLabel, false, nullptr, nullptr},
    {"entryOnItself", "З1", "З1", Spot::Indent, false, nullptr, nullptr},
    {"groupOnOtherGroup", "Г1", "Г2", Spot::RightOfLabel, true,
     "Г2, Г1, К1а<Г1, К1б<Г1, К2а<Г2, К2б<Г2, З1<К1а, С, З2<К1а, З3<К2а", ": Г2 Г1"},
    {"groupOnQuest", "Г2", "К1а", Spot::Label, false, nullptr, nullptr},
    {"groupOnFiledEntry", "Г1", "З3", Spot::Label, false, nullptr, nullptr},
    {"questOnQuestOfItsGroup", "К1а", "К1б", Spot::Indent, true,
     "Г1, Г2, К1б<Г1, К1а<Г1, К2а<Г2, К2б<Г2, З1<К1а, С, З2<К1а, З3<К2а", "Г1: К1б К1а"},
    {"questOnQuestOfAnotherGroup", "К1б", "К2а", Spot::Label, true,
     "Г1, Г2, К1а<Г1, К2а<Г2, К1б<Г2, К2б<Г2, З1<К1а, С, З2<К1а, З3<К2а", "Г2: К2а К1б К2б"},
    {"questOnItsOwnGroup", "К2б", "Г2", Spot::Label, false, nullptr, nullptr},
    // The quest keeps its place in the chain, which puts it first in its new group.
    {"questOnAnotherGroup", "К1б", "Г2", Spot::RightOfLabel, true,
     "Г1, Г2, К1а<Г1, К1б<Г2, К2а<Г2, К2б<Г2, З1<К1а, С, З2<К1а, З3<К2а", "Г2: К1б К2а К2б"},
    {"questOnItsOwnFiledEntry", "К1а", "З1", Spot::Label, false, nullptr, nullptr},
    {"questOnEntryOfAnotherQuest", "К1а", "З3", Spot::RightOfLabel, false, nullptr, nullptr},
    {"entryOnItsOwnQuest", "З2", "К1а", Spot::Label, false, nullptr, nullptr},
    // Entries stay in the order they entered the chain.
    {"entryOnQuestOfAnotherGroup", "З1", "К2а", Spot::Label, true,
     "Г1, Г2, К1а<Г1, К1б<Г1, К2а<Г2, К2б<Г2, З1<К2а, С, З2<К1а, З3<К2а", "К2а: З1 З3"},
    {"entryOnQuestOfItsGroup", "З2", "К1б", Spot::Indent, true,
     "Г1, Г2, К1а<Г1, К1б<Г1, К2а<Г2, К2б<Г2, З1<К1а, С, З2<К1б, З3<К2а", "К1б: З2"},
    {"entryOnEntryOfSameQuest", "З1", "З2", Spot::Label, false, nullptr, nullptr},
    {"entryOnEntryOfAnotherQuest", "З2", "З3", Spot::RightOfLabel, false, nullptr, nullptr},
    {"entryOnItsQuestsGroup", "З1", "Г1", Spot::Label, false, nullptr, nullptr},
    {"entryOnAnotherGroup", "З3", "Г1", Spot::Indent, false, nullptr, nullptr},
};

class DropTable : public DragDropTest, public testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, answersWhileDraggingAndMovesOnlyWhatItAccepted) {
    const DropCase& c = GetParam();
    SaveKindsBook();
    Start();
    ASSERT_EQ(Chain(), kKindsChain);
    const std::vector<std::string> treeBefore = TreeLines();
    GQuestRec* dragged = Record(c.dragged);
    GQuestRec* target = Record(c.target);
    ASSERT_NE(dragged, nullptr);
    ASSERT_NE(target, nullptr);

    ASSERT_TRUE(StartDrag(dragged));
    const QPoint at = PointOn(target, c.spot);
    MoveTo(at);
    EXPECT_EQ(form->TreeView14->DropTarget(), target->Node) << "highlighted as the target";
    EXPECT_EQ(DragCursor(), c.accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    EXPECT_EQ(HandlerAccepts(form->TreeView14, at), c.accepted);
    EXPECT_FALSE(HandlerAccepts(form->ListBox34, at)) << "a drag from the entry list";
    EXPECT_EQ(Chain(), kKindsChain) << "nothing moves before the drop";
    Release(at);

    ExpectDragOver();
    ASSERT_NE(dragged->Node, nullptr);
    EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
    EXPECT_EQ(form->Memo16->Text(), dragged->Text);
    if (c.accepted) {
        EXPECT_EQ(Chain(), c.chainAfter);
        EXPECT_EQ(Siblings(dragged->Node), c.siblings);
        // Every drop is a step: taken back and done again.
        QTest::keyClick(Tree(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Chain(), kKindsChain);
        QTest::keyClick(Tree(), Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Chain(), c.chainAfter);
    } else {
        EXPECT_EQ(Chain(), kKindsChain);
        EXPECT_EQ(TreeLines(), treeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPairOfKinds, DropTable, testing::ValuesIn(kDropCases),
                         [](const testing::TestParamInfo<DropCase>& param) {
                             return std::string(param.param.name);
                         });

// A record goes only after another one, so reordering to the top takes several drops, and a
// drop onto the last record of the chain makes the moved one last.
TEST_F(DragDropTest, reordersGroupsAndQuestsUpToTheEndOfTheChain) {
    struct Reorder {
        bool quests; // three quests of one group, else three groups
        const char* dragged;
        const char* target;
        const char* chainAfter;
    };
    const Reorder reorders[] = {
        {false, "Третья", "Первая", "Первая, Третья, Вторая"},
        {false, "Первая", "Третья", "Вторая, Третья, Первая"},
        {true, "Первая", "Третья", "Группа, Вторая<Группа, Третья<Группа, Первая<Группа"},
    };
    for (const Reorder& r : reorders) {
        SCOPED_TRACE(std::string(r.dragged) + " onto " + r.target);
        {
            SampleBook sample;
            if (r.quests) {
                GQuestRec* group = sample.Group("Группа");
                group->Expanded = true;
                for (const char* name : {"Первая", "Вторая", "Третья"}) {
                    sample.Quest(name, group);
                }
            } else {
                for (const char* name : {"Первая", "Вторая", "Третья"}) {
                    sample.Group(name);
                }
            }
            sample.Save();
        }
        Start();
        GQuestRec* dragged = Record(r.dragged);
        ASSERT_NE(dragged, nullptr);
        ASSERT_TRUE(StartDrag(dragged));
        const QPoint at = PointOn(Record(r.target));
        MoveTo(at);
        Release(at);
        ExpectDragOver();
        EXPECT_EQ(Chain(), r.chainAfter);
        EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
        form->Free();
        form = nullptr;
    }
}

// The target branch was closed: the drop opens it, records that, and shows the moved record.
TEST_F(DragDropTest, dropIntoClosedBranchOpensItAndShowsTheMovedRecord) {
    {
        SampleBook sample;
        GQuestRec* open = sample.Group("Открытая");
        GQuestRec* closed = sample.Group("Закрытая");
        GQuestRec* moving = sample.Quest("Переезжает", open);
        GQuestRec* closedQuest = sample.Quest("Закрытый квест", open);
        sample.Quest("Внутри закрытой", closed);
        GQuestRec* entry = sample.Entry("Подшитая", moving);
        sample.Entry("Уже там", closedQuest);
        open->Expanded = true;
        moving->Expanded = true;
        moving->Note = Cp1251("заметка квеста");
        entry->Note = Cp1251("заметка записи");
        sample.Save();
    }
    Start();
    struct Into {
        const char* dragged;
        const char* target;
        const char* date;
        const char* note;
    };
    for (const Into& into : {Into{"Подшитая", "Закрытый квест", "1 день", "заметка записи"},
                             Into{"Переезжает", "Закрытая", "", "заметка квеста"}}) {
        SCOPED_TRACE(std::string(into.dragged) + " into " + into.target);
        GQuestRec* dragged = Record(into.dragged);
        GQuestRec* target = Record(into.target);
        ASSERT_NE(dragged, nullptr);
        ASSERT_NE(target, nullptr);
        ASSERT_FALSE(target->Node->Expanded());
        ASSERT_TRUE(StartDrag(dragged));
        const QPoint at = PointOn(target);
        MoveTo(at);
        Release(at);
        ExpectDragOver();
        EXPECT_EQ(dragged->OwnerId, target->Id);
        EXPECT_TRUE(target->Expanded);
        EXPECT_TRUE(target->Node->Expanded());
        EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
        QTreeWidgetItem* item = ItemOf(dragged);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isSelected());
        EXPECT_TRUE(item->parent() != nullptr && item->parent()->isExpanded());
        EXPECT_EQ(Panes()[0], Cp1251(into.date));
        EXPECT_EQ(Panes()[1], dragged->Text);
        EXPECT_EQ(Panes()[2], Cp1251(into.note));
    }
    // The moved quest keeps its own branch open.
    EXPECT_TRUE(Record("Переезжает")->Expanded);
    EXPECT_EQ(Chain(), "Открытая, Закрытая, Переезжает<Закрытая, Закрытый квест<Открытая, "
                       "Внутри закрытой<Закрытая, Подшитая<Закрытый квест, Уже там<Закрытый квест");
}

// A drag that could be dropped, ended in every way that is no drop.
TEST_F(DragDropTest, cancelledOrMisplacedReleaseChangesNothing) {
    {
        SampleBook sample;
        GQuestRec* group = sample.Group("Группа");
        GQuestRec* first = sample.Quest("Первый", group);
        sample.Quest("Второй", group);
        sample.Entry("Свободная");
        sample.Entry("Подшитая", first);
        group->Expanded = true;
        sample.Save();
    }
    Start();
    const std::string chain = Chain();
    const std::vector<std::string> tree = TreeLines();
    const std::vector<std::string> list = ListLines();
    GQuestRec* dragged = Record("Первый");
    ASSERT_NE(dragged, nullptr);
    const QPoint over = PointOn(Record("Второй"));
    const QPoint belowLastRow(over.x(), Viewport()->height() - 3);

    enum class End { Escape, OverEntryList, OutsideWindow, BelowLastRow };
    for (const End end : {End::Escape, End::OverEntryList, End::OutsideWindow, End::BelowLastRow}) {
        SCOPED_TRACE(static_cast<int>(end));
        ASSERT_TRUE(StartDrag(dragged));
        MoveTo(over);
        ASSERT_EQ(DragCursor(), Qt::DragMoveCursor);
        switch (end) {
        case End::Escape:
            QTest::keyClick(Tree(), Qt::Key_Escape);
            ExpectDragOver();
            Release(over);
            break;
        case End::OverEntryList:
        case End::OutsideWindow: {
            // Sent to the window, as the platform does: only the tree's hold on the mouse
            // brings these to it.
            QWindow* window = form->Widget()->windowHandle();
            ASSERT_NE(window, nullptr);
            const QPoint outside = end == End::OverEntryList
                                       ? window->mapFromGlobal(List()->viewport()->mapToGlobal(
                                             List()->viewport()->rect().center()))
                                       : QPoint(-40, -40);
            QTest::mouseMove(window, outside);
            EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor);
            EXPECT_EQ(form->TreeView14->DropTarget(), nullptr);
            QTest::mouseRelease(window, Qt::LeftButton, {}, outside);
            break;
        }
        case End::BelowLastRow:
            ASSERT_EQ(form->TreeView14->GetNodeAt(belowLastRow.x(), belowLastRow.y()), nullptr);
            MoveTo(belowLastRow);
            EXPECT_EQ(DragCursor(), Qt::ForbiddenCursor);
            Release(belowLastRow);
            break;
        }
        ExpectDragOver();
        EXPECT_EQ(Chain(), chain);
        EXPECT_EQ(TreeLines(), tree);
        EXPECT_EQ(ListLines(), list);
        EXPECT_EQ(form->ListBox34->ItemIndex(), -1);
        EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
        EXPECT_EQ(Panes()[1], dragged->Text);
    }
}

// Pressing and letting go the right button while the left one holds the drag drops there; the
// later release of the left button does nothing more.
TEST_F(DragDropTest, rightClickDuringDragDrops) {
    {
        SampleBook sample;
        GQuestRec* group = sample.Group("Группа");
        sample.Quest("Первый", group);
        sample.Quest("Второй", group);
        sample.Quest("Третий", group);
        group->Expanded = true;
        sample.Save();
    }
    Start();
    GQuestRec* dragged = Record("Первый");
    ASSERT_NE(dragged, nullptr);
    ASSERT_TRUE(StartDrag(dragged));
    const QPoint at = PointOn(Record("Второй"));
    MoveTo(at);
    QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
    Release(at, Qt::RightButton);
    ExpectDragOver();
    EXPECT_EQ(Chain(), "Группа, Второй<Группа, Первый<Группа, Третий<Группа");
    Release(PointOn(Record("Третий")));
    EXPECT_EQ(Chain(), "Группа, Второй<Группа, Первый<Группа, Третий<Группа");
    EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
    EXPECT_EQ(Panes()[1], dragged->Text);
}

// With the tree showing completed quests only, they move among each other and between groups
// as under any filter; the quest that is hidden keeps its place and its group.
TEST_F(DragDropTest, completedQuestsMoveUnderTheCompletedFilter) {
    {
        SampleBook sample;
        GQuestRec* g1 = sample.Group("Г1");
        GQuestRec* g2 = sample.Group("Г2");
        sample.Group("Г3");
        GQuestRec* k1 = sample.Quest("К1", g1, true);
        GQuestRec* k2 = sample.Quest("К2", g1, true);
        sample.Quest("К3", g1, false);
        GQuestRec* k4 = sample.Quest("К4", g2, true);
        sample.Entry("З1", k1);
        for (GQuestRec* rec : {g1, g2, k1, k2, k4}) {
            rec->Expanded = true;
        }
        sample.Save();
    }
    Start();
    Click(form->Button12);
    ASSERT_EQ(TreeLines(),
              (std::vector<std::string>{"Г1", "  К1", "    З1", "  К2", "Г2", "  К4", "Г3"}));
    struct Step {
        const char* dragged;
        const char* target;
        const char* chainAfter;
    };
    const Step steps[] = {
        {"К1", "К2", "Г1, Г2, Г3, К2<Г1, К1<Г1, К3<Г1, К4<Г2, З1<К1"},
        {"К4", "Г3", "Г1, Г2, Г3, К2<Г1, К1<Г1, К3<Г1, К4<Г3, З1<К1"},
        {"К2", "К4", "Г1, Г2, Г3, К1<Г1, К3<Г1, К4<Г3, К2<Г3, З1<К1"},
        {"З1", "К2", "Г1, Г2, Г3, К1<Г1, К3<Г1, К4<Г3, К2<Г3, З1<К2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.dragged) + " onto " + step.target);
        GQuestRec* dragged = Record(step.dragged);
        ASSERT_NE(dragged, nullptr);
        ASSERT_TRUE(StartDrag(dragged));
        const QPoint at = PointOn(Record(step.target));
        MoveTo(at);
        EXPECT_EQ(DragCursor(), Qt::DragMoveCursor);
        Release(at);
        ExpectDragOver();
        EXPECT_EQ(Chain(), step.chainAfter);
        EXPECT_EQ(form->TreeView14->Selected(), dragged->Node);
    }
    EXPECT_EQ(TreeLines(),
              (std::vector<std::string>{"Г1", "  К1", "Г2", "Г3", "  К4", "  К2", "    З1"}));
    for (const char* name : {"К1", "К2", "К4"}) {
        EXPECT_TRUE(Record(name)->Done) << name;
    }
    EXPECT_FALSE(Record("К3")->Done);
}

// The list's entries dragged over a quest that would take them, then the drag cancelled with
// the pointer still there: by Esc, or by Alt+Tab to another window. Nothing is filed.
TEST_F(DragDropTest, listEntriesDraggedOverAQuestAndCancelledStayFree) {
    {
        SampleBook sample;
        GQuestRec* group = sample.Group("Группа");
        sample.Quest("Квест", group);
        for (const char* text : {"Первая", "Вторая", "Третья"}) {
            sample.Entry(text);
        }
        group->Expanded = true;
        sample.Save();
    }
    Start();
    const std::vector<std::string> list = ListLines();
    const std::vector<std::string> tree = TreeLines();
    QWidget* rows = List()->viewport();
    const auto rowOf = [this](int i) {
        return List()->visualRect(List()->model()->index(i, 0)).center();
    };
    const QPoint overQuest = Viewport()->mapToGlobal(PointOn(Record("Квест")));

    enum class End { Escape, AnotherWindow };
    for (const End end : {End::Escape, End::AnotherWindow}) {
        SCOPED_TRACE(end == End::Escape ? "Esc" : "Alt+Tab");
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        ClickItem(0);
        ClickItem(1, Qt::ShiftModifier);
        QTest::mousePress(rows, Qt::LeftButton, {}, rowOf(1));
        QTest::mouseMove(rows, rowOf(1) + QPoint(QApplication::startDragDistance() + 2, 0));
        ASSERT_TRUE(form->ListBox34->Dragging());
        // The pointer itself over the quest, where a cancelled drag must not drop.
        QCursor::setPos(overQuest);
        QTest::mouseMove(rows, rows->mapFromGlobal(overQuest));
        ASSERT_EQ(QCursor::pos(), overQuest);
        ASSERT_EQ(form->TreeView14->DropTarget(), Record("Квест")->Node);
        ASSERT_EQ(DragCursor(), Qt::DragMoveCursor);
        if (end == End::Escape) {
            QTest::keyClick(List(), Qt::Key_Escape);
        } else {
            QWidget elsewhere;
            elsewhere.setGeometry(form->Widget()->frameGeometry().right() + 10, 0, 100, 100);
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        }
        QApplication::processEvents();
        EXPECT_FALSE(form->ListBox34->Dragging());
        QTest::mouseRelease(rows, Qt::LeftButton, {}, rows->mapFromGlobal(overQuest));
        QApplication::processEvents();
        ExpectDragOver();
        EXPECT_EQ(ListLines(), list);
        EXPECT_EQ(TreeLines(), tree);
        EXPECT_EQ(form->SelectedEntries().size(), 2u) << "the selection stays";
        EXPECT_FALSE(form->CanUndo());
    }
}

} // namespace
