// The context menus of the tree and the list, opened as the user opens them: a right click
// (through the window, where Qt itself makes the context menu event of the press), the Menu
// key (which the platform turns into a context menu event besides the key itself) and
// Shift+F10. Each opens one menu, offers its view's commands greyed as their buttons are, and
// runs the command chosen.

#include "main_window_fixture.h"

#include "app/view_fillers.h"
#include "box_answers.h"
#include "forms/file_dialog.h"
#include "support/gui_helpers.h"
#include "support/popup_recorder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWindow>

#include <map>
#include <ostream>

namespace {

using Lines = std::vector<std::string>;
using Items = PopupRecorder::Items;

// Failure messages stream a View as a plain number: 0 there means the tree, 1 the list.
enum View { kTree, kList };
enum Ask { kRightClick, kMenuKey, kShiftF10 };

// Shared ground of the tests here. The using declarations make the base fixture's members public
// because the prepare and check lambdas in the case tables are not members of the class: they
// reach it through a ContextMenus& alone.
class ContextMenus : public MainWindowTest {
public:
    using MainWindowTest::Click;
    using MainWindowTest::ClickNode;
    using MainWindowTest::form;
    using MainWindowTest::ListLines;
    using MainWindowTest::Record;
    using MainWindowTest::TreeLines;

    // The book is written before Start, so a test begins with its records on show: five lines in
    // the tree (Альфа, Бета, Поиск, Запись о поиске, Пустая) and two free entries in the list,
    // with no selection made yet. Several cases count on these numbers.
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteSmallBook();
        Start();
    }

    QAbstractItemView* ViewWidget(View view) const {
        return view == kTree ? static_cast<QAbstractItemView*>(Tree())
                             : static_cast<QAbstractItemView*>(List());
    }

    // The row showing this text, in the view's viewport.
    QRect Row(View view, const std::string& utf8) const {
        // The search begins at the first top-level row and goes down into the children, asking for
        // one hit, so the first of several rows with equal text would win. The match is on the
        // whole text: "Поиск" does not find "Запись о поиске".
        QAbstractItemView* widget = ViewWidget(view);
        const QModelIndexList found = widget->model()->match(
            widget->model()->index(0, 0), Qt::DisplayRole, QString::fromStdString(utf8), 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        // A function that returns a value cannot use ASSERT, so the failure is noted and the test
        // goes on with a null rectangle.
        if (found.isEmpty()) {
            ADD_FAILURE() << "no row " << utf8;
            return {};
        }
        widget->scrollTo(found.front()); // lays the rows out
        // The rectangle is in the viewport's coordinates, which is why callers map it from
        // viewport() and not from the view itself.
        return widget->visualRect(found.front());
    }

    // Turns the text into a position and clicks there: with "Свободная 1" and "Свободная 2"
    // listed, the second is item 1. The entry must pass the list's current filter. A failed ASSERT
    // leaves this helper but not the calling test.
    void SelectInList(const std::string& utf8) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    // Gives an empty string when no node is selected. Records keep their text in code page 1251,
    // so it is converted before being compared with the UTF-8 literals of the tests.
    std::string TreeSelection() const {
        const TTreeNode* node = form->TreeView14->Selected();
        return node != nullptr ? Cp1251ToUtf8(RecordOf(node)->Text) : std::string();
    }

    // A negative index means that no entry is selected and gives an empty string, as TreeSelection
    // does for the tree.
    std::string ListSelection() const {
        const int i = form->ListBox34->ItemIndex();
        return i >= 0 ? Cp1251ToUtf8(form->ListBox34->Item(i)) : std::string();
    }

    // Asks for the view's menu; a right click lands on the row of rowText.
    void AskForMenu(View view, Ask ask, const std::string& rowText = {}) const {
        QAbstractItemView* widget = ViewWidget(view);
        if (ask == kRightClick) {
            // The press goes to the native window and not to the viewport, so the centre of the
            // row has to be mapped into the window's coordinates first. rowText must name an
            // existing row on this path; the keyboard paths below ignore it.
            QWidget* window = form->Widget()->window();
            const QPoint at = widget->viewport()->mapTo(window, Row(view, rowText).center());
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
            return;
        }
        // The keyboard ways act on the row already selected. The view takes the focus first, and
        // pending events are handled so that the change has taken effect before the key arrives.
        widget->setFocus();
        QApplication::processEvents();
        if (ask == kShiftF10) {
            QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
            return;
        }
        // The key reaches the view as any key does, and the platform sends a context menu event
        // of the keyboard to the focused widget, at the place the widget gives for its cursor.
        QTest::keyClick(widget, Qt::Key_Menu);
        // The event carries one point twice, in the widget's coordinates and on the screen. The
        // screen position is the one that can be compared with the menu's place in onceAtItsRow.
        const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    }

    // The items of the view's menu as it opens now, by Shift+F10.
    Items MenuItems(View view) const {
        // The recorder has to exist before the menu is asked for, and its results are read after
        // Settle. The other tests keep the same order.
        PopupRecorder menus;
        AskForMenu(view, kShiftF10);
        menus.Settle();
        EXPECT_EQ(menus.Opened(), 1);
        // An item reads as caption, tab, shortcut, then " (greyed)" if it is disabled. Filters
        // start with "[x] " or "[ ] ", and a separator is "---".
        return menus.LastItems();
    }
};

struct AskCase {
    // Becomes the last part of the test's name through the lambda given to
    // INSTANTIATE_TEST_SUITE_P, so it must be unique in its table and hold no spaces or
    // punctuation.
    const char* name;
    View view;
    Ask ask;
};

// GoogleTest finds this overload by the argument's type and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const AskCase& c, std::ostream* os) {
    *os << c.name;
}

// ContextMenus itself has no parameter, so that the plain TEST_F tests can use it; the parameter
// interface is added here for the table.
class MenuOpens : public ContextMenus, public testing::WithParamInterface<AskCase> {};

// A right click selects the row under the mouse first, as a left click would, and the menu
// opens there; by the keyboard it opens at the row already selected.
TEST_P(MenuOpens, onceAtItsRow) {
    const AskCase& c = GetParam();
    // Both views start with a selection other than the row to be clicked. A menu that opened
    // without moving the selection would therefore fail the right click cases.
    ClickNode(Record("Бета"));
    SelectInList("Свободная 1");
    const std::string clicked = c.view == kTree ? "Поиск" : "Свободная 2";
    // For the tree, a right click expects "Поиск", the row clicked, while the Menu key and
    // Shift+F10 expect "Бета", selected beforehand. For the list the two are "Свободная 2" and
    // "Свободная 1".
    const std::string expected = c.ask == kRightClick ? clicked
                                 : c.view == kTree    ? "Бета"
                                                      : "Свободная 1";
    PopupRecorder menus;
    AskForMenu(c.view, c.ask, clicked);
    menus.Settle();

    EXPECT_EQ(menus.Opened(), 1);
    EXPECT_EQ(c.view == kTree ? TreeSelection() : ListSelection(), expected);
    // The pane shows the record the menu will act on.
    EXPECT_EQ(Panes()[c.view == kTree ? 1 : 4], Cp1251(expected));
    // The row is measured again after the menu has opened, since selecting or scrolling may have
    // moved it. Mapping the top left corner is enough, as moving to screen coordinates leaves the
    // size alone.
    const QRect row = Row(c.view, expected);
    QWidget* viewport = ViewWidget(c.view)->viewport();
    const QRect rowOnScreen(viewport->mapToGlobal(row.topLeft()), row.size());
    // Any point within the row will do, because the mouse and the keyboard need not give the same
    // spot.
    EXPECT_TRUE(rowOnScreen.contains(menus.LastPlace()))
        << "menu at " << menus.LastPlace().x() << "," << menus.LastPlace().y();
    // The window's focus, whether or not the platform has made the window active again.
    EXPECT_EQ(form->Widget()->window()->focusWidget(), ViewWidget(c.view));
}

// Two views by three ways of asking make the six cases. A failure reads, for example,
// Table/MenuOpens.onceAtItsRow/treeMenuKey.
INSTANTIATE_TEST_SUITE_P(Table, MenuOpens,
                         testing::Values(AskCase{"treeRightClick", kTree, kRightClick},
                                         AskCase{"treeMenuKey", kTree, kMenuKey},
                                         AskCase{"treeShiftF10", kTree, kShiftF10},
                                         AskCase{"listRightClick", kList, kRightClick},
                                         AskCase{"listMenuKey", kList, kMenuKey},
                                         AskCase{"listShiftF10", kList, kShiftF10}),
                         [](const auto& row) { return std::string(row.param.name); });

// Compares the whole menu, order and separators included, so adding, moving or renaming an item
// means changing this list. With a quest selected and nothing selected in the list, both filing
// commands are greyed, and so is "В квест", which from the tree needs a filed entry.
TEST_F(ContextMenus, treeMenuOffersTheTreesCommandsWithTheirKeys) {
    ClickNode(Record("Поиск"));
    EXPECT_EQ(MenuItems(kTree), (Items{"Отменить\tCtrl+Z (greyed)",
                                       "Повторить\tCtrl+Shift+Z (greyed)",
                                       "---",
                                       "Редактировать примечание\tF2",
                                       "---",
                                       "Новая Группа\tCtrl+Shift+N",
                                       "Новый Квест\tCtrl+N",
                                       "---",
                                       "< Добавить\tCtrl+Left (greyed)",
                                       "Убрать >\tCtrl+Right (greyed)",
                                       "В квест\tCtrl+M (greyed)",
                                       "---",
                                       "Статус квеста\tCtrl+D",
                                       "Удалить\tDel",
                                       "---",
                                       "[x] Текущие\tCtrl+1",
                                       "[ ] Выполненные\tCtrl+2",
                                       "[ ] Все квесты\tCtrl+3",
                                       "---",
                                       "Поиск\tCtrl+F",
                                       "---",
                                       "Резервные копии\tCtrl+Shift+O",
                                       "---",
                                       "Перечитать\tF5",
                                       "Записать\tCtrl+S",
                                       "Экспорт\tCtrl+E"}));
}

TEST_F(ContextMenus, listMenuOffersTheListsCommandsWithTheirKeys) {
    form->ListBox34->SetFocus();
    QTest::keyClick(List(), Qt::Key_Down); // no record in the tree, a free entry in the list
    // Ctrl+5 is the key of "Распределенные", so the check mark is expected on that filter. "В
    // квест" is still expected enabled, which means that the list keeps a selection after the
    // filter has changed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(MenuItems(kList),
              (Items{"Отменить\tCtrl+Z (greyed)", "Повторить\tCtrl+Shift+Z (greyed)", "---",
                     "Редактировать примечание\tF2", "---", "< Добавить\tCtrl+Left (greyed)",
                     "В квест\tCtrl+M", "---", "[ ] Нераспределенные\tCtrl+4",
                     "[x] Распределенные\tCtrl+5", "[ ] Все\tCtrl+6", "---", "Поиск\tCtrl+F", "---",
                     "Резервные копии\tCtrl+Shift+O", "---", "Перечитать\tF5", "Записать\tCtrl+S",
                     "Экспорт\tCtrl+E"}));
}

// Whatever the selections, and whichever refresh routine ran last ("< Добавить" has a rule in
// each), every item of both menus is greyed exactly when its button is.
struct StateCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and work through the
    // fixture passed in. An empty one leaves the window as SetUp made it.
    void (*prepare)(ContextMenus&);
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuState : public ContextMenus, public testing::WithParamInterface<StateCase> {};

// Opens both menus in the prepared state, strips each item down to its caption and compares its
// greying with the button of that caption. Items with no entry in the map have a rule of their own
// in the branches below.
TEST_P(MenuState, greyedAsItsButton) {
    GetParam().prepare(*this);
    // The keys must equal the menu captions exactly, without shortcut or check mark. The note
    // command is left out because its caption is the same in both menus while its button differs
    // by view.
    const std::map<std::string, TControl*> buttons = {
        {"Новая Группа", form->Button21},   {"Новый Квест", form->Button22},
        {"< Добавить", form->Button24},     {"Убрать >", form->Button25},
        {"Статус квеста", form->Button26},  {"Удалить", form->Button27},
        {"Перечитать", form->Button29},     {"Записать", form->Button28},
        {"Текущие", form->Button11},        {"Выполненные", form->Button12},
        {"Все квесты", form->Button13},     {"Нераспределенные", form->Button31},
        {"Распределенные", form->Button32}, {"Все", form->Button33}};
    for (const View view : {kTree, kList}) {
        TControl* note = view == kTree ? static_cast<TControl*>(form->Button10)
                                       : static_cast<TControl*>(form->Button30);
        int checked = 0;
        // Taken by value because the check mark is cut off the text below.
        for (std::string item : MenuItems(view)) {
            if (item == "---") {
                continue;
            }
            const bool greyed = item.ends_with(" (greyed)");
            if (item.starts_with("[")) {
                checked += item.starts_with("[x]") ? 1 : 0;
                // Drops the four characters of the mark: "[x] Текущие\tCtrl+1" becomes
                // "Текущие\tCtrl+1", and the next step leaves "Текущие".
                item = item.substr(4);
            }
            // An item without a tab would keep its whole text, " (greyed)" included, and then
            // match no caption if it were disabled.
            const std::string caption = item.substr(0, item.find('\t'));
            if (caption == "Редактировать примечание") {
                EXPECT_EQ(!greyed, note->Enabled()) << view << " " << caption;
            } else if (caption == "Отменить" || caption == "Повторить") {
                EXPECT_TRUE(greyed) << caption; // nothing done yet to take back
            } else if (caption == "В квест") {
                // Something to file from the view: the list's entry, the tree's filed one.
                const TTreeNode* node = form->TreeView14->Selected();
                // In the list any selected entry will do, filed or free. In the tree a group or a
                // quest is not enough, and the null check comes first because the tree may have no
                // selection.
                const bool something =
                    view == kList ? form->ListBox34->ItemIndex() >= 0
                                  : node != nullptr && RecordOf(node)->Kind == qkFiledEntry;
                EXPECT_EQ(!greyed, something) << view;
            } else if (caption == "Поиск" || caption == "Экспорт" || caption == "Резервные копии") {
                EXPECT_FALSE(greyed) << caption;
            } else {
                // Stops a new menu item from slipping through without a rule, and keeps at() below
                // from throwing on an unknown caption.
                ASSERT_EQ(buttons.count(caption), 1U) << "an item no button has: " << caption;
                EXPECT_EQ(!greyed, buttons.at(caption)->Enabled()) << view << " " << caption;
            }
        }
        // Unchecked filters count as 0, so the sum catches a menu with no filter marked as well as
        // one with two.
        EXPECT_EQ(checked, 1) << "the filter in effect, in view " << view;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MenuState,
                         testing::Values(StateCase{"nothingSelected", [](ContextMenus&) {}},
                                         StateCase{"groupAndFreeEntry",
                                                   [](ContextMenus& m) {
                                                       // The tree is clicked first and the list second, so
                                                       // the list's selection is the last change before the
                                                       // menus are opened.
                                                       m.ClickNode(m.Record("Бета"));
                                                       m.SelectInList("Свободная 1");
                                                   }},
                                         StateCase{"filedEntryInTree",
                                                   [](ContextMenus& m) {
                                                       m.ClickNode(m.Record("Запись о поиске"));
                                                   }},
                                         // The list's routine last: a filed entry cannot be filed.
                                         StateCase{"questThenFiledEntryInList",
                                                   [](ContextMenus& m) {
                                                       // Button33 is the filter "Все". Without it the list
                                                       // shows just the free entries, and SelectInList
                                                       // would not find the filed one.
                                                       m.Click(m.form->Button33);
                                                       m.ClickNode(m.Record("Поиск"));
                                                       m.SelectInList("Запись о поиске");
                                                   }},
                                         // The tree's routine last: any entry selected will do.
                                         StateCase{"filedEntryInListThenQuest",
                                                   [](ContextMenus& m) {
                                                       // The same filter and the same two rows as in the
                                                       // case above, with the clicks in the other order.
                                                       m.Click(m.form->Button33);
                                                       m.SelectInList("Запись о поиске");
                                                       m.ClickNode(m.Record("Поиск"));
                                                   }},
                                         StateCase{"completedQuestsShown",
                                                   [](ContextMenus& m) {
                                                       // The quest "Старый" is not in the tree under the
                                                       // starting filter, so the filter must change before
                                                       // the node can be clicked.
                                                       m.Click(m.form->Button12);
                                                       m.ClickNode(m.Record("Старый"));
                                                   }}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ContextMenus, theQuirkOfFilingShowsInTheMenuAsOnTheButton) {
    // The same two selections, made in either order, leave "< Добавить" in two states.
    Click(form->Button33);
    ClickNode(Record("Поиск"));
    // The list is clicked last, so its rule decides: the entry is already filed, and the button is
    // disabled.
    SelectInList("Запись о поиске");
    EXPECT_FALSE(form->Button24->Enabled());
    // Index 5 counts separators too: undo, redo, "---", the note, "---", then "< Добавить".
    EXPECT_EQ(MenuItems(kList)[5], "< Добавить\tCtrl+Left (greyed)");
    // Going by way of "Бета" makes the next click on "Поиск" a fresh selection instead of a click
    // on the row already selected. The list's selection is left alone, so the tree's rule now runs
    // last and enables the button.
    ClickNode(Record("Бета"));
    ClickNode(Record("Поиск"));
    EXPECT_TRUE(form->Button24->Enabled());
    EXPECT_EQ(MenuItems(kList)[5], "< Добавить\tCtrl+Left");
}

// Choosing an item runs its command as the button's click does.
struct ChooseCase {
    const char* name;
    View view;
    // The bare caption, without check mark or shortcut: "Все квесты" stands for "[ ] Все
    // квесты\tCtrl+3".
    const char* item;
    void (*prepare)(ContextMenus&);
    // Receives the titles of the dialogs that came up, in order of appearance; an empty list means
    // that the command ran without one or did not run.
    void (*check)(ContextMenus&, const Lines& modals);
};

void PrintTo(const ChooseCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuChoice : public ContextMenus, public testing::WithParamInterface<ChooseCase> {};

// Prepares the selection, picks the item by its caption from a menu opened with Shift+F10, and
// hands the outcome to the case's check. Greyed items go the same way, and their checks expect
// that nothing happened.
TEST_P(MenuChoice, runsTheCommand) {
    const ChooseCase& c = GetParam();
    c.prepare(*this);
    // Declared before the timer because the timer's lambda holds a reference to it: the timer is
    // destroyed first.
    Lines modals;
    // Every dialog or box the command brings up is recorded and closed by its last button
    // (Отменить, No).
    QTimer closer;
    // A modal dialog runs its own event loop and holds up the code that opened it, so the test
    // could not close it in line. Timer events are still delivered in that loop.
    QObject::connect(&closer, &QTimer::timeout, [&modals] {
        // The open menu is a popup and not a modal widget, so the timer leaves it alone. The
        // visibility test keeps a window that is not on the screen from being recorded.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        modals.push_back(modal->windowTitle().toStdString());
        modal->close();
    });
    // The timer repeats, so a second dialog opened after the first would be recorded and closed
    // too. It must run before the item is chosen, or a dialog would block the test.
    closer.start(5);
    PopupRecorder menus(c.item);
    AskForMenu(c.view, kShiftF10);
    menus.Settle();
    EXPECT_EQ(menus.Opened(), 1);
    c.check(*this, modals);
}

// The titles expected of a command that brings up no dialog.
const Lines kNone;

INSTANTIATE_TEST_SUITE_P(
    Table, MenuChoice,
    testing::Values(
        ChooseCase{"treeNewGroup", kTree, "Новая Группа", [](ContextMenus&) {},
                   [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" Новая группа"}); }},
        ChooseCase{"treeNewQuest", kTree, "Новый Квест",
                   [](ContextMenus& w) { w.ClickNode(w.Record("Бета")); },
                   [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" Новый квест"}); }},
        ChooseCase{"treeNewQuestGreyed", kTree, "Новый Квест", [](ContextMenus&) {},
                   [](ContextMenus& w, const Lines& m) {
                       EXPECT_EQ(m, kNone);
                       // Five lines is the starting tree, so the greyed item has added nothing.
                       EXPECT_EQ(w.TreeLines().size(), 5U);
                   }},
        ChooseCase{"treeQuestStatus", kTree, "Статус квеста",
                   [](ContextMenus& w) { w.ClickNode(w.Record("Поиск")); },
                   [](ContextMenus& w, const Lines& m) {
                       // The status changes at once, without a question.
                       EXPECT_EQ(m, kNone);
                       EXPECT_TRUE(w.Record("Поиск")->Done);
                   }},
        ChooseCase{"treeDelete", kTree, "Удалить",
                   [](ContextMenus& w) { w.ClickNode(w.Record("Пустая")); },
                   [](ContextMenus& w, const Lines& m) {
                       // The group "Пустая" holds nothing, and its deletion asks for no
                       // confirmation.
                       EXPECT_EQ(m, kNone);
                       // Two spaces of indent stand for one level: the quest lies in its group,
                       // and the filed entry in the quest.
                       EXPECT_EQ(w.TreeLines(),
                                 (Lines{"Альфа", "Бета", "  Поиск", "    Запись о поиске"}));
                   }},
        ChooseCase{"treeUnfile", kTree, "Убрать >",
                   [](ContextMenus& w) { w.ClickNode(w.Record("Запись о поиске")); },
                   [](ContextMenus& w, const Lines&) {
                       EXPECT_EQ(w.Record("Запись о поиске")->Kind, qkFreeEntry);
                   }},
        ChooseCase{
            "treeEditNote", kTree, "Редактировать примечание",
            [](ContextMenus& w) { w.ClickNode(w.Record("Поиск")); },
            [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" Редактирование квеста"}); }},
        ChooseCase{"treeAllQuests", kTree, "Все квесты", [](ContextMenus&) {},
                   [](ContextMenus& w, const Lines&) {
                       // The filters exclude one another, so the one in effect at the start must
                       // come up as the new one goes down. The sixth line is the completed quest,
                       // hidden until now.
                       EXPECT_TRUE(w.form->Button13->Down());
                       EXPECT_FALSE(w.form->Button11->Down());
                       EXPECT_EQ(w.TreeLines().size(), 6U);
                   }},
        ChooseCase{"treeFind", kTree, "Поиск", [](ContextMenus&) {},
                   [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" Поиск"}); }},
        ChooseCase{"listFile", kList, "< Добавить",
                   [](ContextMenus& w) {
                       // Filing needs both selections: the quest in the tree as the target and the
                       // free entry in the list as what is filed.
                       w.ClickNode(w.Record("Поиск"));
                       w.SelectInList("Свободная 2");
                   },
                   [](ContextMenus& w, const Lines& m) {
                       EXPECT_EQ(m, kNone);
                       EXPECT_EQ(w.Record("Свободная 2")->Kind, qkFiledEntry);
                       // The tree's selection moves from the quest to the entry just filed.
                       EXPECT_EQ(w.TreeSelection(), "Свободная 2");
                   }},
        ChooseCase{
            "listEditNote", kList, "Редактировать примечание",
            [](ContextMenus& w) { w.SelectInList("Свободная 1"); },
            [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" Редактирование записи"}); }},
        ChooseCase{"listChooser", kList, "В квест",
                   [](ContextMenus& w) { w.SelectInList("Свободная 2"); },
                   [](ContextMenus& w, const Lines& m) {
                       // The chooser is closed without a choice, so the entry must stay free.
                       EXPECT_EQ(m, Lines{" В квест"});
                       EXPECT_EQ(w.Record("Свободная 2")->Kind, qkFreeEntry); // cancelled
                   }},
        ChooseCase{"treeChooser", kTree, "В квест",
                   [](ContextMenus& w) { w.ClickNode(w.Record("Запись о поиске")); },
                   [](ContextMenus&, const Lines& m) { EXPECT_EQ(m, Lines{" В квест"}); }},
        ChooseCase{"listFiledEntries", kList, "Распределенные", [](ContextMenus&) {},
                   [](ContextMenus& w, const Lines&) {
                       EXPECT_TRUE(w.form->Button32->Down());
                       EXPECT_EQ(w.ListLines(), Lines{"Запись о поиске"});
                   }},
        ChooseCase{"listSave", kList, "Записать",
                   [](ContextMenus&) { std::filesystem::remove("TOLVANE.DAT"); },
                   [](ContextMenus&, const Lines& m) {
                       EXPECT_EQ(m, kNone);
                       // The prepare step removed the file, so finding it again shows that the
                       // command wrote it. The relative name is looked up in the current
                       // directory.
                       EXPECT_TRUE(std::filesystem::exists("TOLVANE.DAT"));
                   }},
        ChooseCase{"listExport", kList, "Экспорт",
                   [](ContextMenus&) {
                       // Stands in for the file dialog and accepts the proposed name unchanged, so
                       // the export runs without a window and the check can expect a fixed file
                       // name.
                       SetSaveFileHandler([](const std::string&, const std::string& proposed,
                                             const std::string&) { return proposed; });
                   },
                   [](ContextMenus&, const Lines& m) {
                       // The handler is set outside the fixture and would outlive this case, so it
                       // is taken away before the results are checked.
                       SetSaveFileHandler(nullptr);
                       EXPECT_EQ(m, kNone);
                       EXPECT_TRUE(std::filesystem::exists("TOLVANE.HTML"));
                   }},
        ChooseCase{"listUndoGreyed", kList, "Отменить", [](ContextMenus&) {},
                   [](ContextMenus& w, const Lines& m) {
                       EXPECT_EQ(m, kNone);
                       // Both free entries are still listed after the greyed item was chosen.
                       EXPECT_EQ(w.ListLines(), (Lines{"Свободная 1", "Свободная 2"}));
                   }}),
    [](const auto& row) { return std::string(row.param.name); });

// A right click on the row of another record, then a command: the command acts on the record
// clicked, not on the one selected before.
TEST_F(ContextMenus, rightClickChoosesTheRecordTheCommandActsOn) {
    ClickNode(Record("Бета"));
    BoxAnswers boxes({}); // Бета holds a quest: its deletion would be refused in a box
    PopupRecorder menus("Удалить");
    AskForMenu(kTree, kRightClick, "Пустая");
    menus.Settle();
    // Shows that the item was really picked; without this, a menu lacking it could pass the check
    // for boxes below.
    EXPECT_TRUE(menus.Chose());
    // No box means that "Бета" was not the target. The tree below confirms it: "Пустая" is gone
    // and "Бета" still holds its quest.
    EXPECT_EQ(boxes.Texts(), Lines{});
    EXPECT_EQ(TreeLines(), (Lines{"Альфа", "Бета", "  Поиск", "    Запись о поиске"}));
}

// A dialog over the window takes the keys, and the window takes no click.
TEST_F(ContextMenus, noMenuWhileAModalWindowIsUp) {
    ClickNode(Record("Поиск"));
    // Starts at -1 so that the final check fails if the dialog never came up and the callback did
    // not run; 0 is reached by way of the recorder alone.
    int opened = -1;
    // Registered before F2 is pressed, because the key opens a modal dialog and the test's own
    // code goes on once that is closed. Both attempts, key and click, are made from inside the
    // callback.
    AnswerModal([this, &opened](QWidget* modal) {
        PopupRecorder menus;
        // The keys go to the dialog, the active window, even before it has given a control
        // the focus (on a loaded machine the focus may still be on its way).
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys != nullptr && keys->window() == modal ? keys : modal, Qt::Key_F10,
                        Qt::ShiftModifier);
        // The same kind of click as in AskForMenu, aimed at a row that would open a menu if the
        // dialog were not up.
        const QPoint at = Tree()->viewport()->mapTo(form->Widget(), Row(kTree, "Поиск").center());
        QTest::mouseClick(form->Widget()->windowHandle(), Qt::RightButton, {}, at);
        menus.Settle();
        // Copied out while the recorder still exists, as it ends with the callback.
        opened = menus.Opened();
        modal->close();
    });
    QTest::keyClick(Tree(), Qt::Key_F2);
    EXPECT_EQ(opened, 0);
}

} // namespace

namespace {

// The menus name the step undo and redo would take, and choosing them does it.
TEST_F(ContextMenus, undoAndRedoNameTheirStepAndTakeIt) {
    ClickNode(Record("Поиск"));
    // Ctrl+D is the key of "Статус квеста"; it marks the quest done and so gives undo a step to
    // take.
    QTest::keyClick(form->TreeView14->Widget(), Qt::Key_D, Qt::ControlModifier);
    Items items = MenuItems(kTree);
    // Stops the test before the two items are read by index from a menu that is too short.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], "Отменить: Статус квеста «Поиск»\tCtrl+Z");
    EXPECT_EQ(items[1], "Повторить\tCtrl+Shift+Z (greyed)");
    {
        // The caption now includes the step, so the whole text has to be given. The inner block
        // ends this recorder before MenuItems makes another.
        PopupRecorder menus("Отменить: Статус квеста «Поиск»");
        // The step was made in the tree and is undone from the list's menu: both menus work on one
        // history.
        AskForMenu(kList, kShiftF10);
        menus.Settle();
        EXPECT_TRUE(menus.Chose());
    }
    EXPECT_FALSE(Record("Поиск")->Done);
    items = MenuItems(kList);
    ASSERT_GE(items.size(), 2u);
    // The step has moved from undo to redo under the same name, and nothing is left to take back.
    EXPECT_EQ(items[0], "Отменить\tCtrl+Z (greyed)");
    EXPECT_EQ(items[1], "Повторить: Статус квеста «Поиск»\tCtrl+Shift+Z");
}

} // namespace
