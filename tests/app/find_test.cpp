// The find dialog (Ctrl+F) through the real window: what it lists as the user types, and where
// the chosen record is shown afterwards.

#include "main_window_fixture.h"

#include "app/find_form.h"
#include "app/text_search.h"
#include "app/view_fillers.h"
#include "core/message_dlg.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"
#include "support/gui_helpers.h"

#include <QApplication>
#include <QListView>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <ostream>

namespace {

using Lines = std::vector<std::string>;

// Альфа (with a note) holds the completed quest Старый with one entry, Бета the current quest
// Поиск меча with one; two free entries, one of them dated on its own.
void WriteFindBook() {
    SampleBook sample;
    GQuestRec* alpha = sample.Group("Альфа");
    alpha->Note = Cp1251("Северные земли");
    GQuestRec* beta = sample.Group("Бета");
    GQuestRec* old = sample.Quest("Старый", alpha, true);
    GQuestRec* sword = sample.Quest("Поиск меча", beta);
    sample.Entry("Свободная запись о ЁЛКЕ")->Date = Cp1251("3 Ливня");
    sample.Entry("Запись о поиске", sword)->Note = Cp1251("Спросить Quest-мастера");
    sample.Entry("Запись о давнем", old);
    sample.Entry("Latin QUEST text")->Note = Cp1251("who??");
    sample.Save();
}

class Find : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        WriteFindBook();
        Start();
    }

    static QListView* Rows() { return qobject_cast<QListView*>(FindForm->ListBox1->Widget()); }

    // The rows of the dialog as drawn.
    static Lines RowTexts() {
        Lines rows;
        const QAbstractItemModel* model = Rows()->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            rows.push_back(model->data(model->index(i, 0)).toString().toStdString());
        }
        return rows;
    }

    static void Type(const std::string& utf8) {
        TypeText(FindForm->Edit1->Widget(), QString::fromUtf8(utf8));
    }

    // Opens the dialog with Ctrl+F, runs inside on it, and returns once it has closed.
    void InFindDialog(std::function<void()> inside) {
        bool ran = false;
        AnswerModal([&ran, inside = std::move(inside)](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle().toStdString(), " Поиск");
            ASSERT_NE(FindForm, nullptr);
            ran = true;
            inside();
        });
        form->TreeView14->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(ran);
        EXPECT_EQ(FindForm, nullptr) << "the dialog is still up";
        form->Widget()->activateWindow(); // as the window manager does once it has gone
        QApplication::processEvents();
    }

    std::string TreeSelection() const {
        const TTreeNode* node = form->TreeView14->Selected();
        return node != nullptr ? Cp1251ToUtf8(RecordOf(node)->Text) : std::string();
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

class FindLists : public Find, public testing::WithParamInterface<ListedCase> {};

TEST_P(FindLists, everyRecordHoldingTheTextInAnyCaseInChainOrder) {
    const ListedCase& c = GetParam();
    Lines rows;
    std::string found;
    InFindDialog([&] {
        Type(c.typed);
        rows = RowTexts();
        found = Cp1251ToUtf8(FindForm->Label2->Caption());
        EXPECT_EQ(FindForm->BitBtn1->Enabled(), !rows.empty());
        QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(found, "Найдено: " + std::to_string(c.rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindLists,
    testing::Values(
        ListedCase{"cyrillicInCapitals", "ПОИСК", {"Квест: Поиск меча", "Запись: Запись о поиске"}},
        ListedCase{"smallYoFindsCapitalYo", "ёлке", {"Запись: Свободная запись о ЁЛКЕ"}},
        ListedCase{"capitalYoFindsCapitalYo", "ЁЛ", {"Запись: Свободная запись о ЁЛКЕ"}},
        ListedCase{
            "latinInTextAndNote", "quest", {"Запись: Запись о поиске", "Запись: Latin QUEST text"}},
        ListedCase{"byDate", "ливня", {"Запись: Свободная запись о ЁЛКЕ"}},
        ListedCase{"byNote", "северные", {"Группа: Альфа"}},
        ListedCase{"everyKind",
                   "а",
                   {"Группа: Альфа", "Группа: Бета", "Квест: Старый", "Квест: Поиск меча",
                    "Запись: Свободная запись о ЁЛКЕ", "Запись: Запись о поиске",
                    "Запись: Запись о давнем"}},
        ListedCase{"noMatch", "дракон", {}},
        ListedCase{"questionMarks", "??", {"Запись: Latin QUEST text"}},
        // Not the "??" they would become in Windows-1251.
        ListedCase{"charactersTheCodePageLacks", "中文", {}},
        ListedCase{"oneCharacterTheCodePageLacks", "who中", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Find, listFollowsTheTypingAndEnterWithoutMatchKeepsTheDialog) {
    Lines afterOne, afterThree, afterMiss;
    bool stayedOpen = false;
    InFindDialog([&] {
        Type("з");
        afterOne = RowTexts();
        Type("ап");
        afterThree = RowTexts();
        Type("ь");
        afterMiss = RowTexts();
        QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Return);
        stayedOpen = FindForm->ModalResult() == mrNone;
        QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Backspace);
        EXPECT_EQ(RowTexts(), afterThree);
        QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(afterOne, (Lines{"Группа: Альфа", "Запись: Свободная запись о ЁЛКЕ",
                               "Запись: Запись о поиске", "Запись: Запись о давнем"}));
    EXPECT_EQ(afterThree, (Lines{"Запись: Свободная запись о ЁЛКЕ", "Запись: Запись о поиске",
                                 "Запись: Запись о давнем"}));
    EXPECT_EQ(afterMiss, Lines{});
    EXPECT_TRUE(stayedOpen);
}

// Where a chosen record is shown, and which filter had to change for it.
struct ShowCase {
    const char* name;
    const char* typed;
    int row;          // the row chosen; -1: Down and Enter in the text field
    bool doubleClick; // rather than Enter
    bool filedFilter; // the list shows filed entries only beforehand
    const char* tree; // the tree's selection afterwards
    const char* list; // the list's selected entry afterwards, "" for none
    bool allQuests;   // "Все квесты" is down afterwards
    bool allEntries;  // "Все" is down afterwards
    bool focusOnList;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

class FindShows : public Find, public testing::WithParamInterface<ShowCase> {};

TEST_P(FindShows, theChosenRecordWhereTheWindowShowsIt) {
    const ShowCase& c = GetParam();
    if (c.filedFilter) {
        Click(form->Button32);
    }
    InFindDialog([&c] {
        Type(c.typed);
        if (c.row < 0) {
            QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Down);
            QTest::keyClick(FindForm->Edit1->Widget(), Qt::Key_Return);
        } else if (c.doubleClick) {
            const QRect row = Rows()->visualRect(Rows()->model()->index(c.row, 0));
            // A double click as the window system sends it: press, release, double click.
            QTest::mouseClick(Rows()->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(Rows()->viewport(), Qt::LeftButton, {}, row.center());
            if (FindForm->ModalResult() != mrOk) {
                ADD_FAILURE() << "the double click did not end the dialog";
                FindForm->Close();
            }
        } else {
            QTest::keyClick(Rows(), Qt::Key_Down); // from the first row
            for (int i = 1; i < c.row; ++i) {
                QTest::keyClick(Rows(), Qt::Key_Down);
            }
            if (c.row == 0) {
                QTest::keyClick(Rows(), Qt::Key_Up);
            }
            QTest::keyClick(Rows(), Qt::Key_Return);
        }
    });
    EXPECT_EQ(TreeSelection(), c.tree);
    const int item = form->ListBox34->ItemIndex();
    EXPECT_EQ(item >= 0 ? ListLines()[static_cast<std::size_t>(item)] : "", c.list);
    EXPECT_EQ(form->Button13->Down(), c.allQuests);
    EXPECT_EQ(form->Button11->Down(), !c.allQuests);
    EXPECT_EQ(form->Button33->Down(), c.allEntries);
    const TControl* view = c.focusOnList ? static_cast<TControl*>(form->ListBox34)
                                         : static_cast<TControl*>(form->TreeView14);
    EXPECT_TRUE(view->Focused());
    if (*c.tree != '\0') {
        EXPECT_EQ(Panes()[1], Cp1251(c.tree));
        // Every branch above the node is open.
        for (const TTreeNode* above = form->TreeView14->Selected()->Parent(); above != nullptr;
             above = above->Parent()) {
            EXPECT_TRUE(above->Expanded());
        }
    } else {
        EXPECT_EQ(Panes()[4], Cp1251(c.list));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindShows,
    testing::Values(
        ShowCase{"shownGroup", "бета", 0, false, false, "Бета", "", false, false, false},
        ShowCase{"shownFiledEntry_secondRow", "поиск", 1, false, false, "Запись о поиске", "",
                 false, false, false},
        ShowCase{"secondRowByArrowInTheField", "поиск", -1, false, false, "Запись о поиске", "",
                 false, false, false},
        ShowCase{"hiddenQuest", "старый", 0, true, false, "Старый", "", true, false, false},
        ShowCase{"entryOfHiddenQuest", "давнем", 0, false, false, "Запись о давнем", "", true,
                 false, false},
        ShowCase{"shownFreeEntry", "latin", 0, true, false, "", "Latin QUEST text", false, false,
                 true},
        ShowCase{"hiddenFreeEntry", "ёлке", 0, false, true, "", "Свободная запись о ЁЛКЕ", false,
                 true, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Find, escapeChangesNothing) {
    ClickNode(Record("Поиск меча"));
    ClickItem(1);
    const Lines tree = TreeLines(), list = ListLines(), panes = Panes();
    const std::set<std::string> enabled = EnabledButtons();
    InFindDialog([] {
        Type("старый");
        QTest::keyClick(Rows(), Qt::Key_Escape);
    });
    EXPECT_EQ(TreeLines(), tree);
    EXPECT_EQ(ListLines(), list);
    EXPECT_EQ(Panes(), panes);
    EXPECT_EQ(EnabledButtons(), enabled);
    EXPECT_EQ(TreeSelection(), "Поиск меча");
    EXPECT_EQ(form->ListBox34->ItemIndex(), 1);
    EXPECT_TRUE(form->Button11->Down());
}

// The case pairs come from Unicode through the system's own Windows-1251 conversion, so that
// a pair missing or wrong in the search's table shows, and so does a byte folded that has no
// small letter.
TEST(FindFolding, everyCapitalOfTheCodePageBecomesItsSmallLetterAndNothingElseChanges) {
    QStringDecoder decode("windows-1251");
    QStringEncoder encode("windows-1251");
    ASSERT_TRUE(decode.isValid() && encode.isValid()) << "no Windows-1251 conversion in Qt";
    int pairs = 0;
    for (int byte = 1; byte < 256; ++byte) {
        const char cp1251 = static_cast<char>(byte);
        const QString decoded = decode(QByteArrayView(&cp1251, 1));
        ASSERT_EQ(decoded.size(), 1) << "byte " << byte;
        const QChar lower = decoded[0].toLower();
        int expected = byte;
        if (lower != decoded[0]) {
            const QByteArray encoded = encode(QString(lower));
            ASSERT_EQ(encoded.size(), 1) << "byte " << byte;
            expected = static_cast<unsigned char>(encoded[0]);
            ASSERT_NE(expected, '?')
                << "byte " << byte << ": its small letter is not in the code page";
            ++pairs;
        }
        EXPECT_EQ(FoldCase(static_cast<unsigned char>(byte)), expected)
            << "byte 0x" << std::hex << byte << " " << decoded.toStdString();
    }
    // 26 Latin, 32 Russian with Ё, and 14 more Cyrillic letters of the code page.
    EXPECT_EQ(pairs, 26 + 33 + 14);
}

} // namespace
