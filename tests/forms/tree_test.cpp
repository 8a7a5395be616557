/*
 * Tests the tree control from both sides: they change nodes through TTreeView and TTreeNode, or
 * act as the user on the QTreeWidget inside it, and then compare the event log, the nodes and the
 * widget's items, model or pixels. Setup steps can raise events too, so tests with such steps
 * clear the log before the step they are about. Logs are compared whole, so an extra event or a
 * wrong order fails as surely as a missing one. Some tests replace a handler of the fixture to
 * rebuild the tree, select again or fail inside an event.
 */
#include "forms/edit.h"
#include "forms/image_list.h"
#include "tree_fixture.h"

#include <QImage>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <map>
#include <ostream>

namespace {

TEST_F(TreeFixture, setExpandedOnNodeWithoutChildrenDoesNothing) {
    TTreeNode* leaf = Add(nullptr, "leaf");
    leaf->SetExpanded(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(leaf->Expanded());
    // Qt would have kept the flag and opened the node once it got a child.
    Add(leaf, "child");
    EXPECT_FALSE(leaf->Expanded());
}

// One start state, one requested state and the single log line they must give. Where the two
// states agree an event is still due: open to open gives "expanded group (was open)".
struct ExpandCase {
    bool openBefore;
    bool open;
    // The suffix appears just where the node was already in the requested state, because the
    // program's event comes before the node changes.
    const char* event;
};

void PrintTo(const ExpandCase& c, std::ostream* os) {
    *os << (c.openBefore ? "open" : "closed") << (c.open ? "ToOpen" : "ToClosed");
}

class TreeExpandTest : public TreeFixture, public ::testing::WithParamInterface<ExpandCase> {};

TEST_P(TreeExpandTest, setExpandedRaisesEventFirstEvenWithoutChange) {
    const ExpandCase c = GetParam();
    TTreeNode* group = Add(nullptr, "group");
    Add(group, "quest");
    group->SetExpanded(c.openBefore);
    // Opening the group above, or asking to close it, logs a line of its own that is not part of
    // the case.
    log.clear();

    group->SetExpanded(c.open);

    EXPECT_EQ(log, Log{c.event});
    EXPECT_EQ(group->Expanded(), c.open);
}

INSTANTIATE_TEST_SUITE_P(States, TreeExpandTest,
                         ::testing::Values(ExpandCase{false, true, "expanded group"},
                                           ExpandCase{true, true, "expanded group (was open)"},
                                           ExpandCase{true, false, "collapsed group"},
                                           ExpandCase{false, false,
                                                      "collapsed group (was closed)"}));

// When the user acts, the widget has changed before the event is raised, hence the suffixes in the
// expected log: the reverse of what SetExpanded gives.
TEST_F(TreeFixture, userOpensAndClosesBranchByMouseAndKeyboardRaisesEvents) {
    TTreeNode* group = Add(nullptr, "group");
    Add(group, "quest");
    Add(nullptr, "leaf");
    ShowForm();
    const QRect row = Widget()->visualItemRect(Widget()->topLevelItem(0));
    // The box that opens a branch lies in the indentation left of the label, so half an
    // indentation back from the label's edge hits it. With a label at 20 and an indentation of 20,
    // x is 10.
    const QPoint button(row.left() - Widget()->indentation() / 2, row.center().y());

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(group->Expanded());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, button);
    EXPECT_FALSE(group->Expanded());
    // The arrow keys act on the current item, so the group is selected first; that is the "change
    // group" between the two pairs of events.
    tree->SetSelected(group);
    QTest::keyClick(Widget(), Qt::Key_Right);
    QTest::keyClick(Widget(), Qt::Key_Left);

    EXPECT_EQ(log, (Log{"expanded group (was open)", "collapsed group (was closed)", "change group",
                        "expanded group (was open)", "collapsed group (was closed)"}));
}

// Closing a branch over the selection moves the selection to the closed node, by mouse, by
// keyboard or from the program; a branch that does not hold it leaves the selection alone.
struct CollapseCase {
    const char* name;
    const char* closed;   // the branch that closes
    const char* selected; // before, and what is expected after
    const char* after;
};

void PrintTo(const CollapseCase& c, std::ostream* os) {
    *os << c.name;
}

class TreeCollapseTest : public TreeFixture, public ::testing::WithParamInterface<CollapseCase> {};

TEST_P(TreeCollapseTest, collapsingOverSelectionSelectsClosedNode) {
    const CollapseCase& c = GetParam();
    TTreeNode* group = Add(nullptr, "group");
    TTreeNode* quest = Add(group, "quest");
    Add(quest, "entry");
    TTreeNode* other = Add(nullptr, "other");
    Add(other, "inner");
    ShowForm();
    // All three branches are opened so that the rows named by the cases are visible and have a
    // place to click.
    for (TTreeNode* node : {group, quest, other}) {
        node->SetExpanded(true);
    }
    std::map<std::string, TTreeNode*> byName;
    // The cases name nodes by text, so the whole tree is indexed, children after their parent. It
    // is a std::function because the lambda calls itself. Two nodes with one text would leave just
    // the later one in the map.
    const std::function<void(TTreeNode*)> index = [&](TTreeNode* node) {
        byName[node->Text()] = node;
        for (int i = 0; i < node->Count(); ++i) {
            index(node->Item(i));
        }
    };
    for (int i = 0; i < tree->Count(); ++i) {
        index(tree->TopItem(i));
    }
    tree->SetSelected(byName.at(c.selected));
    log.clear();

    TTreeNode* closing = byName.at(c.closed);
    // The point on the label leads to the widget's item, and the item's rectangle to the label's
    // left edge, from which the box is found.
    const QRect row = Widget()->visualItemRect(Widget()->itemAt(RowPoint(closing)));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - Widget()->indentation() / 2, row.center().y()));

    EXPECT_FALSE(closing->Expanded());
    // An assertion that stops the test, since the next line reads through the pointer.
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), c.after);
    // The widget's current item has to move along with the tree's selection, or the next arrow key
    // would start from another row.
    EXPECT_EQ(Widget()->currentItem()->text(0).toStdString(), c.after);
    Log expected{"collapsed " + std::string(c.closed) + " (was closed)"};
    // A change is due just where the selection moves. Closing "quest" over "entry" gives
    // "collapsed quest (was closed)" and then "change quest"; closing "other" leaves "entry"
    // selected and gives the collapse alone.
    if (std::string(c.selected) != c.after) {
        expected.push_back("change " + std::string(c.after));
    }
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Branches, TreeCollapseTest,
    ::testing::Values(CollapseCase{"childOfClosedNode", "quest", "entry", "quest"},
                      CollapseCase{"grandchildOfClosedNode", "group", "entry", "group"},
                      CollapseCase{"closedNodeItself", "quest", "quest", "quest"},
                      CollapseCase{"otherBranch", "other", "entry", "entry"}));

TEST_F(TreeFixture, programCollapsingOverSelectionSelectsClosedNodeKeyboardToo) {
    TTreeNode* group = Add(nullptr, "group");
    TTreeNode* quest = Add(group, "quest");
    Add(quest, "entry");
    ShowForm();
    // Selecting the entry opens the group and the quest on the way, so the group is open when the
    // next line closes it.
    tree->SetSelected(quest->Item(0));
    group->SetExpanded(false);
    EXPECT_EQ(Name(tree->Selected()), "group");

    // The group is closed now; this opens it again, and the log is cleared of those events before
    // the keys are sent.
    tree->SetSelected(quest->Item(0));
    log.clear();
    Widget()->setFocus();
    QTest::keyClick(Widget(), Qt::Key_Left); // to the quest
    QTest::keyClick(Widget(), Qt::Key_Left); // closes it
    EXPECT_FALSE(quest->Expanded());
    // The first key has already moved the selection to the quest, so closing it finds the
    // selection in place and adds no second change.
    EXPECT_EQ(log, (Log{"change quest", "collapsed quest (was closed)"}));
}

// The parameter says whether the form is shown before the selection; the events and the result
// must be the same either way.
class TreeSelectTest : public TreeFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TreeSelectTest, setSelectedOpensClosedAncestorsThenRaisesChange) {
    TTreeNode* group = Add(nullptr, "group");
    TTreeNode* quest = Add(group, "quest");
    TTreeNode* entry = Add(quest, "entry");
    Add(quest, "other");
    if (GetParam()) {
        ShowForm();
    }

    tree->SetSelected(entry);

    // Ancestors open from the outermost inward and the change comes last. The expand lines have no
    // suffix, as each node is still closed during its event.
    EXPECT_EQ(log, (Log{"expanded group", "expanded quest", "change entry"}));
    EXPECT_TRUE(group->Expanded());
    EXPECT_TRUE(quest->Expanded());
    EXPECT_EQ(tree->Selected(), entry);
    EXPECT_TRUE(entry->Selected());
}

INSTANTIATE_TEST_SUITE_P(ShownAndHidden, TreeSelectTest, ::testing::Bool());

// Selecting a node opens its closed ancestors one by one; a handler of one of those expand
// events may rebuild the tree, and then the node to select is gone with it: the selection
// stops there, raising no change and selecting nothing.
struct RebuildCase {
    const char* name;
    const char* rebuildOn; // the ancestor whose expand event rebuilds the tree
    bool shown;
    // What is logged up to and including the rebuild. A rebuild on "group" ends the list there;
    // one on "quest" leaves both expand events in it.
    Log events;
};

void PrintTo(const RebuildCase& c, std::ostream* os) {
    *os << c.name;
}

class TreeRebuildWhileSelecting : public TreeFixture,
                                  public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(TreeRebuildWhileSelecting, selectsNothingAndRaisesNoChange) {
    const RebuildCase& c = GetParam();
    TTreeNode* group = Add(nullptr, "group");
    TTreeNode* quest = Add(group, "quest");
    TTreeNode* entry = Add(quest, "entry");
    if (c.shown) {
        ShowForm();
    }
    tree->OnExpanded = [this, &c](TObject*, TTreeNode* node) {
        // The name is copied first, because the node must not be read once Clear has run.
        const std::string name = Name(node);
        log.push_back("expanded " + name);
        if (name == c.rebuildOn) {
            tree->Clear();
            Add(Add(nullptr, "new group"), "new quest");
        }
    };

    tree->SetSelected(entry);
    // Runs what is still queued, so that a selection arriving late would show up in the checks
    // below.
    QCoreApplication::processEvents();

    EXPECT_EQ(log, c.events);
    // The tree, the widget's current item and the widget's selected rows are checked apart, since
    // a row can be current without being selected.
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(Widget()->currentItem(), nullptr);
    EXPECT_TRUE(Widget()->selectedItems().isEmpty());
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->TopItem(0)->Text(), "new group");
    // The new group stands where the old one stood, yet it stays closed: the opening of ancestors
    // must not carry on into the new nodes.
    EXPECT_FALSE(tree->TopItem(0)->Expanded());

    // The rebuilt tree works as any other.
    log.clear();
    tree->OnExpanded = [this](TObject*, TTreeNode* node) {
        log.push_back("expanded " + Name(node));
    };
    tree->SetSelected(tree->TopItem(0)->Item(0));
    EXPECT_EQ(log, (Log{"expanded new group", "change new quest"}));
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TreeRebuildWhileSelecting,
    ::testing::Values(
        RebuildCase{"onTheOutermostAncestor_hidden", "group", false, {"expanded group"}},
        RebuildCase{"onTheOutermostAncestor_shown", "group", true, {"expanded group"}},
        RebuildCase{
            "onTheNearestAncestor_hidden", "quest", false, {"expanded group", "expanded quest"}},
        RebuildCase{
            "onTheNearestAncestor_shown", "quest", true, {"expanded group", "expanded quest"}}),
    [](const ::testing::TestParamInfo<RebuildCase>& row) { return std::string(row.param.name); });

TEST_F(TreeFixture, setSelectedOfSelectedNodeRaisesNothing) {
    TTreeNode* a = Add(nullptr, "a");
    tree->SetSelected(a);
    log.clear();
    // The change handler selecting its own node again must come to rest.
    tree->OnChange = [this](TObject*, TTreeNode* node) {
        log.push_back("change " + Name(node));
        tree->SetSelected(node);
    };
    tree->SetSelected(a);
    EXPECT_TRUE(log.empty());
    TTreeNode* b = Add(nullptr, "b");
    tree->SetSelected(b);
    // One line and not two: the handler's own SetSelected ran inside this event and raised
    // nothing.
    EXPECT_EQ(log, Log{"change b"});
    tree->SetSelected(nullptr);
    // Dropping the selection is a change as well; its node is null, which Name writes as "none".
    EXPECT_EQ(log, (Log{"change b", "change none"}));
}

TEST_F(TreeFixture, clearAndRefillRaisesNothingAndFocusSelectsNothing) {
    ShowForm();
    tree->SetSelected(Add(nullptr, "old"));
    log.clear();
    tree->OnChange = [](TObject*, TTreeNode* node) {
        // The records behind the old nodes may be gone: no event may carry one.
        ADD_FAILURE() << "change " << Name(node);
    };

    tree->Clear();
    Add(nullptr, "first");
    Add(nullptr, "second");
    // A Qt item view that gains focus without a current item makes one current. That must not
    // reach the tree as a selection or raise a change.
    tree->SetFocus();
    QCoreApplication::processEvents();

    // Shows that the focus did arrive; without it the next check would prove nothing about focus.
    EXPECT_TRUE(Widget()->hasFocus());
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Count(), 2);
}

TEST_F(TreeFixture, destroyingTreeRaisesNothing) {
    ShowForm();
    TTreeNode* group = Add(nullptr, "group");
    tree->SetSelected(Add(group, "quest"));
    tree->SetFocus();
    log.clear();
    // The tree goes with its form, so from here on only the log may be read. Selection and focus
    // were set before, so that taking the widget down has both to lose.
    form.reset();
    EXPECT_TRUE(log.empty());
}

TEST_F(TreeFixture, userSelectsByMouseAndKeyboardRaisesChange) {
    TTreeNode* a = Add(nullptr, "a");
    TTreeNode* b = Add(nullptr, "b");
    ShowForm();

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(a));
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(tree->Selected(), b);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(b));
    // In Qt's single selection a click with Ctrl deselects the row; here "b" has to stay selected.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(b));
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(10, 280)); // below the rows
    QTest::mouseClick(Viewport(), Qt::RightButton, {}, RowPoint(a));

    // Six inputs give two changes, from the click on "a" and the Down key. The second click on
    // "b", the one with Ctrl, the one below the rows and the right click on "a" leave the
    // selection alone.
    EXPECT_EQ(log, (Log{"change a", "change b"}));
    EXPECT_EQ(tree->Selected(), b);
}

TEST_F(TreeFixture, getNodeAtCoversWholeRowAndNothingBelow) {
    TTreeNode* group = Add(nullptr, "group");
    TTreeNode* quest = Add(group, "quest");
    group->SetExpanded(true);
    ShowForm();
    const int y = RowPoint(quest).y();

    // From the left edge through the indentation and the label to the far right of a tree 300
    // wide.
    for (const int x : {0, 5, 25, RowPoint(quest).x(), 290}) {
        EXPECT_EQ(tree->GetNodeAt(x, y), quest) << "x " << x;
    }
    EXPECT_EQ(tree->GetNodeAt(5, RowPoint(group).y()), group);
    EXPECT_EQ(tree->GetNodeAt(5, 250), nullptr);
}

// As the platform's tree draws them: every row one line high, a name that holds a line break
// included, so that a row's place follows from its number alone.
TEST_F(TreeFixture, everyRowIsOneLineHighAndFollowsTheOneBefore) {
    TTreeNode* group = Add(nullptr, "group");
    Add(group, "two\r\nlines");
    Add(group, "quest");
    Add(nullptr, "last");
    group->SetExpanded(true);
    ShowForm();
    int top = 0;
    // Below zero means that no row has been measured yet: the first row is compared with itself,
    // the later ones with the row before.
    int height = -1;
    // The iterator visits a parent before its children, which is the order on screen, and the open
    // group leaves no row hidden.
    for (QTreeWidgetItemIterator it(Widget()); *it != nullptr; ++it) {
        const QRect row = Widget()->visualItemRect(*it);
        EXPECT_EQ(row.top(), top) << (*it)->text(0).toStdString();
        EXPECT_EQ(row.height(), height < 0 ? row.height() : height) << (*it)->text(0).toStdString();
        height = row.height();
        // The bottom of a QRect is the last line inside it, so the next row starts one further:
        // top 0 and height 20 give bottom 19 and a next top of 20.
        top = row.bottom() + 1;
    }
    // Empty rectangles would pass the loop, each with top 0, bottom -1 and height 0, so the height
    // is checked here.
    EXPECT_GT(height, 0);
}

int CountPixels(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The whole value is compared, alpha included, so a blended pixel does not count.
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// A 16 x 16 image whose left half is transparent.
QPixmap HalfImage(QColor colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y) {
        // Columns 8 to 15 are painted, which makes 8 * 16 = 128 pixels, the number the image test
        // counts.
        for (int x = 8; x < 16; ++x) {
            image.setPixelColor(x, y, colour);
        }
    }
    return QPixmap::fromImage(image);
}

// The images given when the node is added, or set on it afterwards.
class TreeImageTest : public TreeFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TreeImageTest, nodeImagesFollowSelectionAndKeepTransparency) {
    TImageList images(16, 16);
    images.Add(HalfImage(QColor(255, 0, 0)));
    images.Add(HalfImage(QColor(0, 0, 255)));
    images.Add(HalfImage(QColor(0, 255, 0)));
    tree->SetImages(&images);
    TTreeNode* node = nullptr;
    if (GetParam()) {
        // The last two arguments are the normal image and the one for the selected node.
        node = tree->AddChild(nullptr, "node", nullptr, 0, 1);
    } else {
        node = Add(nullptr, "node");
        // Another index goes in first, so that the next call has to replace one already set.
        node->SetImageIndex(2);
        node->SetImageIndex(0);
        node->SetSelectedIndex(1);
    }
    EXPECT_EQ(node->ImageIndex(), 0);
    EXPECT_EQ(node->SelectedIndex(), 1);
    ShowForm();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);

    QImage shot = Viewport()->grab().toImage();
    // All 128 painted pixels in pure red: the image is drawn at its own size and in its own
    // colour.
    EXPECT_EQ(CountPixels(shot, red), 8 * 16);
    EXPECT_EQ(CountPixels(shot, blue), 0);

    tree->SetSelected(node);
    shot = Viewport()->grab().toImage();
    EXPECT_EQ(CountPixels(shot, red), 0);
    // Selecting swaps image 0 for image 1, and the blue must come out pure, without the tint a
    // style may give selected icons.
    EXPECT_EQ(CountPixels(shot, blue), 8 * 16);
}

INSTANTIATE_TEST_SUITE_P(GivenWhenAddedOrSetLater, TreeImageTest, ::testing::Bool());

// The texts of the widget's items under parent (nullptr: the top level), in the widget's order.
std::vector<std::string> ItemTexts(const QTreeWidget* widget, const QTreeWidgetItem* parent) {
    std::vector<std::string> texts;
    const int count = parent != nullptr ? parent->childCount() : widget->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item =
            parent != nullptr ? parent->child(i) : widget->topLevelItem(i);
        texts.push_back(item->text(0).toStdString());
    }
    return texts;
}

TEST_F(TreeFixture, nodesAddedInUpdateEnterWidgetInOneInsertInTheirOrder) {
    TImageList images(16, 16);
    images.Add(HalfImage(QColor(255, 0, 0)));
    images.Add(HalfImage(QColor(0, 0, 255)));
    tree->SetImages(&images);
    TTreeNode* old = Add(nullptr, "old");
    Add(old, "old child");
    ShowForm();
    int inserts = 0;
    int changes = 0;
    // Connected after the old nodes are in and the form is shown, so the counters see just what
    // the update brings.
    QObject::connect(Widget()->model(), &QAbstractItemModel::rowsInserted, Widget(),
                     [&inserts] { ++inserts; });
    QObject::connect(Widget()->model(), &QAbstractItemModel::dataChanged, Widget(),
                     [&changes] { ++changes; });

    tree->BeginUpdate();
    TTreeNode* first = tree->AddChild(nullptr, "first", nullptr, 1, 0);
    tree->AddChild(first, "a", nullptr, 0, 1);
    TTreeNode* second = tree->AddChild(nullptr, "second", nullptr, 1, 0);
    // Added to "first" after "second" has come, so the order under a parent has to follow the
    // calls for that parent.
    tree->AddChild(first, "b", nullptr, 0, 1);
    tree->AddChild(second, "c", nullptr, 0, 1);
    // Inside the update the two sides differ: the widget still holds "old" alone, while the tree
    // already counts "old", "first" and "second".
    EXPECT_EQ(Widget()->topLevelItemCount(), 1);
    EXPECT_EQ(tree->Count(), 3);
    tree->EndUpdate();

    // Two top-level rows with three children arrive in a single signal, so the subtrees are
    // complete before they enter. No data change may follow, which means texts and images are in
    // place by then.
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ItemTexts(Widget(), nullptr), (Log{"old", "first", "second"}));
    EXPECT_EQ(ItemTexts(Widget(), Widget()->topLevelItem(1)), (Log{"a", "b"}));
    EXPECT_EQ(ItemTexts(Widget(), Widget()->topLevelItem(2)), Log{"c"});
    EXPECT_EQ(first->Item(1)->Text(), "b");
    EXPECT_FALSE(Widget()->topLevelItem(1)->child(0)->icon(0).isNull());

    // The nodes are the widget's own now: they open, close and select as any other.
    first->SetExpanded(true);
    tree->SetSelected(second->Item(0));
    EXPECT_TRUE(first->Expanded());
    // The first expansion was asked for; the second comes from selecting "c" under its closed
    // parent.
    EXPECT_EQ(log, (Log{"expanded first", "expanded second", "change c"}));
}

TEST_F(TreeFixture, nodeGivenAPointerShowsItsStringAsItIsNow) {
    BookText text = "\xCA\xE2\xE5\xF1\xF2"; // Windows-1251
    // The node gets the address and reads the string through it, so the string has to outlive
    // every reading of the node's text.
    TTreeNode* node = tree->AddChild(nullptr, &text, nullptr);
    const QAbstractItemModel* model = Widget()->model();
    const QModelIndex index = model->index(0, 0);
    EXPECT_EQ(model->data(index).toString(), QString::fromUtf8("Квест"));
    EXPECT_EQ(model->data(index, Qt::EditRole).toString(), QString::fromUtf8("Квест"));
    EXPECT_EQ(node->Text(), text);

    // Nothing is called on the node or the tree. The longer text moves the characters to other
    // memory, so a pointer kept to the old characters would not do.
    text = "\xC3\xF0\xF3\xEF\xEF\xE0 and more, past any short-string buffer";
    EXPECT_EQ(model->data(index).toString(),
              QString::fromUtf8("Группа and more, past any short-string buffer"));
    EXPECT_EQ(node->Text(), text);
}

TEST_F(TreeFixture, nodeGivenATemporaryKeepsItsOwnCopy) {
    // With 41 bytes the characters lie on the heap and are freed with the temporary at the end of
    // this statement, so a node that kept its address would read freed memory.
    TTreeNode* node = tree->AddChild(nullptr, std::string(40, 'a') + "\xC0", nullptr);
    TTreeNode* child = Add(node, "child");
    // Strings of the same size, made after the temporaries went, to take their memory.
    const std::vector<std::string> others(8, std::string(41, 'z'));

    EXPECT_EQ(node->Text(), std::string(40, 'a') + "\xC0");
    EXPECT_EQ(Widget()->topLevelItem(0)->text(0), QString(40, 'a') + QString::fromUtf8("А"));
    EXPECT_EQ(child->Text(), "child");
}

TEST_F(TreeFixture, editedCaptionBecomesTheNodesOwnText) {
    BookText text = "record";
    TTreeNode* node = tree->AddChild(nullptr, &text, nullptr);
    QAbstractItemModel* model = Widget()->model();
    const QModelIndex index = model->index(0, 0);

    // Written as an editor would, in the model's default edit role. The node then stops reading
    // the record, and its text is the caption turned back into Windows-1251 bytes.
    model->setData(index, QString::fromUtf8("Новое"));
    EXPECT_EQ(node->Text(), "\xCD\xEE\xE2\xEE\xE5");
    EXPECT_EQ(model->data(index).toString(), QString::fromUtf8("Новое"));
    EXPECT_EQ(text, "record");
}

TEST_F(TreeFixture, modelIconFollowsTheNodesImages) {
    TImageList images(16, 16);
    images.Add(HalfImage(QColor(255, 0, 0)));
    images.Add(HalfImage(QColor(0, 0, 255)));
    tree->SetImages(&images);
    TTreeNode* node = tree->AddChild(nullptr, "node", nullptr, 0, 0);
    const QAbstractItemModel* model = Widget()->model();
    const QModelIndex index = model->index(0, 0);
    const auto normalColour = [&] {
        const QIcon icon = model->data(index, Qt::DecorationRole).value<QIcon>();
        // Column 12 lies in the painted half; a column below 8 would be transparent in both images
        // and could not tell them apart.
        return icon.pixmap(16, 16).toImage().pixel(12, 8);
    };
    EXPECT_EQ(normalColour(), qRgb(255, 0, 0));
    int changes = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, Widget(), [&changes] { ++changes; });

    node->SetImageIndex(1);
    EXPECT_EQ(normalColour(), qRgb(0, 0, 255));
    // The single signal is what makes a view draw the row again, and one new index must not send
    // more.
    EXPECT_EQ(changes, 1);
}

TEST_F(TreeFixture, clearInUpdateDropsTheHeldNodes) {
    ShowForm();
    tree->BeginUpdate();
    Add(Add(nullptr, "dropped"), "dropped child");
    // Clear has to drop nodes the widget has not received yet, or EndUpdate would still insert
    // them.
    tree->Clear();
    Add(nullptr, "kept");
    tree->EndUpdate();

    EXPECT_EQ(ItemTexts(Widget(), nullptr), Log{"kept"});
    EXPECT_EQ(tree->Count(), 1);
    EXPECT_TRUE(log.empty());
}

} // namespace
