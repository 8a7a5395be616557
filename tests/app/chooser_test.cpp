// " В квест" (Ctrl+M) through the real window, by the keyboard alone: what the dialog lists as
// the player types, what Enter files where, where the selection goes on, and that Esc and
// Ctrl+Z leave the book as it was.

#include "main_window_fixture.h"

#include "app/chooser_form.h"
#include "app/view_fillers.h"
#include "core/message_dlg.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// The quests stand in the chain in another order than their groups (Поиск of Бета first), so
// that the dialog's order shows it sorts them into their groups.
void WriteChooserBook() {
    SampleBook sample;
    GQuestRec* alpha = sample.Group("Альфа");
    GQuestRec* beta = sample.Group("Бета");
    GQuestRec* yolki = sample.Group("Ёлкин лес");
    GQuestRec* search = sample.Quest("Поиск", beta);
    sample.Quest("Старый", alpha, true);
    sample.Quest("Охота", beta);
    sample.Quest("Тропа", yolki);
    sample.Entry("Свободная 1");
    sample.Entry("Запись о поиске", search);
    sample.Entry("Свободная 2");
    sample.Entry("Свободная 3");
    sample.Save();
}

class Chooser : public MainWindowTest {
public:
    // For the table rows, which get the fixture as an argument.
    using MainWindowTest::ClickItem;
    using MainWindowTest::ClickNode;
    using MainWindowTest::form;
    using MainWindowTest::Record;

protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteBook();
        Start();
    }
    virtual void WriteBook() { WriteChooserBook(); }

    static QListView* Rows() { return qobject_cast<QListView*>(ChooserForm->ListBox1->Widget()); }

    static Lines RowTexts() {
        Lines rows;
        const QAbstractItemModel* model = Rows()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            rows.push_back(model->data(model->index(i, 0)).toString().toStdString());
        }
        return rows;
    }

    static void Type(const std::string& utf8) {
        TypeText(ChooserForm->Edit1->Widget(), QString::fromUtf8(utf8));
    }

    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, key, modifiers);
    }

    // Presses Ctrl+M where the focus is, runs inside on the dialog, and returns once it has
    // closed.
    void InChooser(std::function<void()> inside) {
        bool ran = false;
        AnswerModal([&ran, inside = std::move(inside)](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle().toStdString(), " В квест");
            ASSERT_NE(ChooserForm, nullptr);
            ran = true;
            inside();
        });
        Press(Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(ran);
        EXPECT_EQ(ChooserForm, nullptr) << "the dialog is still up";
        form->Widget()->activateWindow(); // as the window manager does once it has gone
        QApplication::processEvents();
    }

    // Enter in the text field; a dialog that stays up fails the test and is closed.
    static void Enter() {
        QTest::keyClick(ChooserForm->Edit1->Widget(), Qt::Key_Return);
        if (ChooserForm->ModalResult() != mrOk) {
            ADD_FAILURE() << "Enter did not end the dialog";
            ChooserForm->Close();
        }
    }

    // Ctrl+M, the typed text, Enter in the text field.
    void FileByTyping(const std::string& typed) {
        InChooser([typed] {
            Type(typed);
            Enter();
        });
    }

    // Whether Ctrl+M opened the dialog; one that opens is closed at once.
    bool ChooserOpens() {
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&opened] {
            if (ChooserForm != nullptr && QApplication::activeModalWidget() != nullptr) {
                opened = true;
                ChooserForm->Close();
            }
        });
        poll.start(5);
        Press(Qt::Key_M, Qt::ControlModifier);
        QTest::qWait(50);
        return opened;
    }

    void SelectInList(const std::string& utf8) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    std::string TreeSelection() const {
        const TTreeNode* node = form->TreeView14->Selected();
        return node != nullptr ? Cp1251ToUtf8(RecordOf(node)->Text) : std::string();
    }

    std::string ListSelection() const {
        const int i = form->ListBox34->ItemIndex();
        return i >= 0 ? ListLines()[static_cast<std::size_t>(i)] : std::string();
    }

    // The quest an entry is filed under, "" for a free one.
    std::string QuestOf(const std::string& entry) const {
        const GQuestRec* rec = Record(entry);
        if (rec->Kind != qkFiledEntry) {
            return "";
        }
        const GQuestRec* quest = Book().FindById(rec->OwnerId);
        return quest != nullptr ? Cp1251ToUtf8(quest->Text) : "?";
    }
};

struct ListedCase {
    const char* name;
    const char* typed;
    Lines rows;
};

void PrintTo(const ListedCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserLists : public Chooser, public testing::WithParamInterface<ListedCase> {
protected:
    // Ctrl+M from the list's first entry, the case's text typed: what the dialog lists.
    void ExpectListed() {
        const ListedCase& c = GetParam();
        Lines rows;
        std::string count;
        bool enabled = false;
        ClickItem(0);
        InChooser([&] {
            Type(c.typed);
            rows = RowTexts();
            count = Cp1251ToUtf8(ChooserForm->Label2->Caption());
            enabled = ChooserForm->BitBtn1->Enabled();
            EXPECT_EQ(ChooserForm->ListBox1->ItemIndex(), rows.empty() ? -1 : 0);
            QTest::keyClick(ChooserForm->Edit1->Widget(), Qt::Key_Escape);
        });
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(count, "Квестов: " + std::to_string(c.rows.size()));
        EXPECT_EQ(enabled, !c.rows.empty());
    }
};

TEST_P(ChooserLists, theQuestsWhoseGroupOrNameHoldsTheText) {
    ExpectListed();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserLists,
    testing::Values(ListedCase{"nothingTyped_everyQuestGroupByGroup",
                               "",
                               {"Альфа / Старый (выполнен)", "Бета / Поиск", "Бета / Охота",
                                "Ёлкин лес / Тропа"}},
                    ListedCase{"questNameInSmallLetters", "поиск", {"Бета / Поиск"}},
                    ListedCase{"groupNameInCapitals", "БЕТА", {"Бета / Поиск", "Бета / Охота"}},
                    ListedCase{"smallYoFindsCapitalYo", "ёлкин", {"Ёлкин лес / Тропа"}},
                    ListedCase{"bothNames",
                               "а",
                               {"Альфа / Старый (выполнен)", "Бета / Поиск", "Бета / Охота",
                                "Ёлкин лес / Тропа"}},
                    // The separator and the mark are the dialog's, no name holds them.
                    ListedCase{"notAcrossTheSeparator", "альфа / старый", {}},
                    // Nor from the end of the group's name into the start of the quest's.
                    ListedCase{"notFromGroupIntoQuest", "тапо", {}},
                    ListedCase{"notTheMark", "выполнен", {}}, ListedCase{"noMatch", "дракон", {}},
                    ListedCase{"charactersTheCodePageLacks", "по中", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// A damaged book: Бета's quests, one with a question mark in its name, and a quest whose
// group is missing, which can be chosen as any other, listed last under no group's name.
void WriteDamagedChooserBook() {
    SampleBook sample;
    GQuestRec* beta = sample.Group("Бета");
    sample.Quest("Охота", beta);
    sample.Quest("Кто там?", beta);
    sample.Quest("Сирота", beta)->OwnerId = 0x2F000000; // no record has this Id
    sample.Entry("Свободная 1");
    sample.Entry("Свободная 2");
    sample.Save();
}

class DamagedBookChooserLists : public ChooserLists {
    void WriteBook() override { WriteDamagedChooserBook(); }
};

TEST_P(DamagedBookChooserLists, theQuestsWhoseGroupOrNameHoldsTheText) {
    ExpectListed();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedBookChooserLists,
    testing::Values(ListedCase{"nothingTyped_theQuestWithoutGroupLast",
                               "",
                               {"Бета / Охота", "Бета / Кто там?", "Сирота"}},
                    ListedCase{"theQuestWithoutGroupByName", "сирот", {"Сирота"}},
                    ListedCase{"aTypedQuestionMark", "?", {"Бета / Кто там?"}},
                    // It becomes a question mark in the book's code page, but names no quest.
                    ListedCase{"anEmoji", "\U0001F600", {}},
                    ListedCase{"textThenAnEmoji", "там\U0001F600", {}}),
    [](const auto& row) { return std::string(row.param.name); });

class DamagedBookChooser : public Chooser {
    void WriteBook() override { WriteDamagedChooserBook(); }
};

TEST_F(DamagedBookChooser, theQuestWhoseGroupIsMissingTakesTheEntry) {
    ClickItem(0);
    FileByTyping("сирота");
    EXPECT_EQ(QuestOf("Свободная 1"), "Сирота");
    EXPECT_EQ(ListSelection(), "Свободная 2");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QuestOf("Свободная 1"), "");
}

// From the list: the typed quest takes the selected entry, and the list goes on with the entry
// after it, its pane shown and the focus in the list, under either filter that shows it.
struct FromListCase {
    const char* name;
    bool allEntries; // "Все" rather than "Нераспределенные"
    const char* entry;
    const char* typed;
    bool doubleClickSecondRow; // rather than Enter on the first
    const char* quest;         // the entry is filed under it
    const char* next;          // the list's selection afterwards
};

void PrintTo(const FromListCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserFromList : public Chooser, public testing::WithParamInterface<FromListCase> {};

TEST_P(ChooserFromList, filesTheEntryAndMovesToTheNext) {
    const FromListCase& c = GetParam();
    if (c.allEntries) {
        Click(form->Button33);
    }
    SelectInList(c.entry);
    const Lines listBefore = ListLines();
    InChooser([&c] {
        Type(c.typed);
        if (!c.doubleClickSecondRow) {
            Enter();
            return;
        }
        const QRect row = Rows()->visualRect(Rows()->model()->index(1, 0));
        QTest::mouseClick(Rows()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(Rows()->viewport(), Qt::LeftButton, {}, row.center());
        if (ChooserForm->ModalResult() != mrOk) {
            ADD_FAILURE() << "the double click did not end the dialog";
            ChooserForm->Close();
        }
    });
    EXPECT_EQ(QuestOf(c.entry), c.quest);
    EXPECT_EQ(ListSelection(), c.next);
    EXPECT_EQ(Panes()[4], Cp1251(c.next));
    EXPECT_TRUE(form->ListBox34->Focused());

    // One step: Ctrl+Z makes the entry what it was, and the list too.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QuestOf(c.entry), c.entry == std::string("Запись о поиске") ? "Поиск" : "");
    EXPECT_EQ(ListLines(), listBefore);
    EXPECT_FALSE(form->History().CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserFromList,
    testing::Values(
        // The filed entry leaves the list: the next one stands in its row.
        FromListCase{"freeFirstRow", false, "Свободная 1", "поиск", false, "Поиск", "Свободная 2"},
        FromListCase{"freeMiddleRow", false, "Свободная 2", "ОХОТ", false, "Охота", "Свободная 3"},
        // Nothing after it: the list's last entry.
        FromListCase{"freeLastRow", false, "Свободная 3", "тропа", false, "Тропа", "Свободная 2"},
        FromListCase{"intoCompletedQuest", false, "Свободная 1", "старый", false, "Старый",
                     "Свободная 2"},
        FromListCase{"byDoubleClick", false, "Свободная 1", "бета", true, "Охота", "Свободная 2"},
        // Under "Все" the filed entry stays listed: the selection moves on past it.
        FromListCase{"allEntries", true, "Свободная 1", "поиск", false, "Поиск", "Запись о поиске"},
        FromListCase{"allEntriesFiledOneMoved", true, "Запись о поиске", "охота", false, "Охота",
                     "Свободная 2"}),
    [](const auto& row) { return std::string(row.param.name); });

// Ctrl+M, a few letters, Enter, again and again: every free entry sorted without the mouse,
// and each Ctrl+Z takes one filing back.
TEST_F(Chooser, anEveningSortedFromTheKeyboard) {
    form->ListBox34->SetFocus();
    Press(Qt::Key_Down); // the first entry
    ASSERT_EQ(ListSelection(), "Свободная 1");
    FileByTyping("поис");
    FileByTyping("охо");
    FileByTyping("тро");
    EXPECT_EQ(QuestOf("Свободная 1"), "Поиск");
    EXPECT_EQ(QuestOf("Свободная 2"), "Охота");
    EXPECT_EQ(QuestOf("Свободная 3"), "Тропа");
    EXPECT_EQ(ListLines(), Lines{});
    EXPECT_FALSE(ChooserOpens()) << "nothing is left to file";

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QuestOf("Свободная 3"), "");
    EXPECT_EQ(QuestOf("Свободная 2"), "Охота");
    EXPECT_EQ(ListLines(), Lines{"Свободная 3"});
}

// Several entries selected in the list go into the typed quest together, as one step, and the
// list goes on with the first entry after the last of them that is not among them: side by
// side, or with an entry between them that stays listed under "Все".
TEST_F(Chooser, severalSelectedEntriesFiledTogether) {
    struct Selection {
        const char* name;
        bool allEntries;
        int first;
        int second; // Ctrl+clicked
    };
    for (const Selection& s :
         {Selection{"sideBySide", false, 0, 1}, Selection{"withAFiledEntryBetween", true, 0, 2}}) {
        SCOPED_TRACE(s.name);
        if (s.allEntries) {
            Click(form->Button33);
        }
        ClickItem(s.first);
        ClickItem(s.second, Qt::ControlModifier);
        ASSERT_EQ(form->SelectedEntries(),
                  (std::vector<GQuestRec*>{Record("Свободная 1"), Record("Свободная 2")}));
        FileByTyping("охо");
        EXPECT_EQ(QuestOf("Свободная 1"), "Охота");
        EXPECT_EQ(QuestOf("Свободная 2"), "Охота");
        EXPECT_EQ(ListSelection(), "Свободная 3");
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QuestOf("Свободная 1"), "");
        EXPECT_EQ(QuestOf("Свободная 2"), "");
    }
}

// From the tree: the selected filed entry moves to the typed quest, and the tree shows it
// there, a completed quest's branch with every quest shown.
struct FromTreeCase {
    const char* name;
    const char* typed;
    const char* quest;
    bool allQuests; // "Все квесты" is down afterwards
};

void PrintTo(const FromTreeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserFromTree : public Chooser, public testing::WithParamInterface<FromTreeCase> {};

TEST_P(ChooserFromTree, movesTheFiledEntry) {
    const FromTreeCase& c = GetParam();
    ClickItem(1);
    ClickNode(Record("Запись о поиске"));
    const Lines listBefore = ListLines();
    FileByTyping(c.typed);
    EXPECT_EQ(QuestOf("Запись о поиске"), c.quest);
    EXPECT_EQ(TreeSelection(), "Запись о поиске");
    EXPECT_EQ(Cp1251ToUtf8(RecordOf(form->TreeView14->Selected()->Parent())->Text), c.quest);
    EXPECT_EQ(Panes()[1], Cp1251("Запись о поиске"));
    EXPECT_TRUE(form->TreeView14->Focused());
    EXPECT_EQ(form->Button13->Down(), c.allQuests);
    EXPECT_EQ(ListSelection(), "Свободная 2"); // the list keeps its own
    EXPECT_EQ(ListLines(), listBefore);

    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QuestOf("Запись о поиске"), "Поиск");
    EXPECT_FALSE(form->History().CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserFromTree,
    testing::Values(FromTreeCase{"toCurrentQuest", "ОХОТА", "Охота", false},
                    FromTreeCase{"toQuestOfAnotherGroup", "ёлкин", "Тропа", false},
                    FromTreeCase{"toCompletedQuest", "старый", "Старый", true}),
    [](const auto& row) { return std::string(row.param.name); });

// Esc after typing and moving in the list: no step, and the book saved is the same bytes.
TEST_F(Chooser, escapeChangesNothing) {
    ClickItem(1);
    ClickNode(Record("Запись о поиске")); // opens its quest's branch, which the save keeps
    Press(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = ReadBytes("TOLVANE.DAT");
    ASSERT_FALSE(saved.empty());
    for (const bool fromTree : {false, true}) {
        if (fromTree) {
            form->TreeView14->SetFocus();
        } else {
            form->ListBox34->SetFocus();
        }
        const Lines tree = TreeLines(), list = ListLines(), panes = Panes();
        InChooser([] {
            Type("о");
            QTest::keyClick(ChooserForm->Edit1->Widget(), Qt::Key_Down);
            QTest::keyClick(Rows(), Qt::Key_Escape);
        });
        EXPECT_EQ(TreeLines(), tree) << fromTree;
        EXPECT_EQ(ListLines(), list) << fromTree;
        EXPECT_EQ(Panes(), panes) << fromTree;
        EXPECT_EQ(ListSelection(), "Свободная 2") << fromTree;
    }
    EXPECT_FALSE(form->History().CanUndo());
    EXPECT_FALSE(form->BookChanged());
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), saved);
}

// Choosing the quest the entry is under already is no change, and no step.
TEST_F(Chooser, theSameQuestIsNoStep) {
    ClickNode(Record("Запись о поиске"));
    FileByTyping("поиск");
    EXPECT_EQ(QuestOf("Запись о поиске"), "Поиск");
    EXPECT_FALSE(form->History().CanUndo());
}

// Ctrl+M opens the dialog only where something can be filed into a quest.
struct WhenCase {
    const char* name;
    void (*prepare)(Chooser&);
    bool opens;
};

void PrintTo(const WhenCase& c, std::ostream* os) {
    *os << c.name;
}

class ChooserWhen : public Chooser, public testing::WithParamInterface<WhenCase> {};

TEST_P(ChooserWhen, opensOnlyWithSomethingToFile) {
    GetParam().prepare(*this);
    EXPECT_EQ(ChooserOpens(), GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChooserWhen,
    testing::Values(
        WhenCase{"listEntrySelected", [](Chooser& w) { w.ClickItem(0); }, true},
        WhenCase{"listWithoutSelection", [](Chooser& w) { w.form->ListBox34->SetFocus(); }, false},
        WhenCase{"treeFiledEntry", [](Chooser& w) { w.ClickNode(w.Record("Запись о поиске")); },
                 true},
        WhenCase{"treeQuest", [](Chooser& w) { w.ClickNode(w.Record("Поиск")); }, false},
        // The list's selection is no matter while the focus is in the tree.
        WhenCase{"treeGroupWithListEntry",
                 [](Chooser& w) {
                     w.ClickItem(0);
                     w.ClickNode(w.Record("Бета"));
                 },
                 false},
        WhenCase{"focusOnACommandButton",
                 [](Chooser& w) {
                     w.ClickItem(0);
                     w.form->Button21->SetFocus();
                 },
                 false}),
    [](const auto& row) { return std::string(row.param.name); });

// A book with groups and entries but no quest yet: nothing to file into.
class ChooserWithoutQuests : public Chooser {
    void WriteBook() override {
        SampleBook sample;
        sample.Group("Альфа");
        sample.Entry("Свободная 1");
        sample.Save();
    }
};

TEST_F(ChooserWithoutQuests, doesNotOpen) {
    ClickItem(0);
    ASSERT_EQ(form->SelectedEntries().size(), 1U);
    EXPECT_FALSE(ChooserOpens());
}

} // namespace
