// A player's first evening with the program, from an empty folder with only the journal, and
// the next start that finds everything as it was left.

#include "main_window_fixture.h"

#include "app/view_fillers.h"

#include <QApplication>
#include <QTest>

#include <algorithm>

namespace {

using Lines = std::vector<std::string>;

// Both texts are UTF-8 and must match the fixture journal's entries character for character: they
// are looked up in the list, compared with record texts and erased from the expected list.
const std::string kGuildTask =
    "В Гильдии картографов мне поручили снять план старой шахты к востоку от города.";
const std::string kPlanReady = "План шахты готов. Глава гильдии доволен и обещал новое поручение.";

class TypicalUse : public MainWindowTest {
protected:
    // Only arms the answer for the next modal dialog, so it has to be called before the click that
    // opens one. The strings are captured by value because the handler runs after this call has
    // returned.
    void SaveInDialog(const std::string& name, const std::string& note) const {
        OnNextModal([name, note](QWidget*) {
            TypeIntoDialog(name, note);
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
    }

    // A failed assertion here leaves only this helper; the calling test goes on.
    void ClickListItem(const std::string& utf8Text) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8Text);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8Text;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    // Answering No drops whatever was not saved, so the new window can show only what an earlier
    // save wrote to disk.
    void Restart() {
        ASSERT_TRUE(CloseAnswering("No"));
        form->Free();
        form = nullptr;
        Start();
    }
};

TEST_F(TypicalUse, journalGroupQuestFilingAndStatusLastAcrossARestart) {
    WriteBytes("JOURNAL.HTM", Fixture("journal-cp1251.htm"));
    Start();

    Click(form->Button29);
    const Lines journal = ListLines();
    ASSERT_EQ(journal.size(), 10u);
    EXPECT_EQ(journal[0], "Я сошёл с корабля в порту Сейрана и получил бумаги у писаря таможни.");
    EXPECT_EQ(journal[3], "Хозяйка таверны «Серая цапля» просила разыскать её пропавшее "
                          "серебряное кольцо.");
    EXPECT_EQ(form->ListBox34->ItemIndex(), 0);

    SaveInDialog("Гильдия картографов", "Поручения гильдии\nи её главы");
    Click(form->Button21);
    SaveInDialog("Старая шахта", "");
    Click(form->Button22);
    ClickNode(Record("Старая шахта"));
    // Entries are found by text, since each filing takes a row out of the list and shifts those
    // below it. Filing also leaves the filed entry selected, so the quest is clicked again before
    // the next one.
    for (const std::string& entry : {kGuildTask, kPlanReady}) {
        ClickListItem(entry);
        ClickNode(Record("Старая шахта"));
        Click(form->Button24);
        EXPECT_EQ(Cp1251ToUtf8(RecordOf(form->TreeView14->Selected())->Text), entry);
    }
    EXPECT_EQ(TreeLines(), (Lines{"Гильдия картографов", "  Старая шахта", "    " + kGuildTask,
                                  "    " + kPlanReady}));
    // Ten entries were read and two filed, which leaves eight free.
    EXPECT_EQ(ListLines().size(), 8u);

    ClickNode(Record("Старая шахта"));
    Click(form->Button26);
    // The completed quest is hidden together with its filed entries, and the selection goes with
    // it.
    EXPECT_EQ(TreeLines(), Lines{"Гильдия картографов"});
    EXPECT_EQ(form->TreeView14->Selected(), nullptr);
    Click(form->Button28);
    const std::string saved = ReadBytes("TOLVANE.DAT");
    ASSERT_FALSE(saved.empty());

    Restart();
    EXPECT_EQ(TreeLines(), Lines{"Гильдия картографов"});
    Click(form->Button13);
    EXPECT_EQ(TreeLines(), (Lines{"Гильдия картографов", "  Старая шахта", "    " + kGuildTask,
                                  "    " + kPlanReady}));
    // Erasing by value keeps the order of the rest, so the eight free entries must come back in
    // journal order.
    Lines free = journal;
    std::erase(free, kGuildTask);
    std::erase(free, kPlanReady);
    EXPECT_EQ(ListLines(), free);
    const GQuestRec* group = Record("Гильдия картографов");
    const GQuestRec* quest = Record("Старая шахта");
    // The line break typed as \n is kept in the record as \r\n.
    EXPECT_EQ(group->Note, Cp1251("Поручения гильдии\r\nи её главы"));
    EXPECT_TRUE(quest->Done);
    EXPECT_EQ(quest->OwnerId, group->Id);
    for (const std::string& entry : {kGuildTask, kPlanReady}) {
        EXPECT_EQ(Record(entry)->OwnerId, quest->Id) << entry;
        EXPECT_EQ(Record(entry)->Kind, qkFiledEntry) << entry;
    }

    // The head's Seen flag (bytes 23 to 26) tells whether the journal was read since start;
    // everything else comes back unchanged.
    ASSERT_EQ(saved.substr(23, 4), std::string("\x01\0\0\0", 4));
    std::string unread = saved;
    // The flag's bytes go from 01 00 00 00 to 00 00 00 00, so clearing the first is enough.
    unread[23] = '\0';
    // The file still holds the first run's 1 at byte 23, so the comparison passes only if this
    // click really writes.
    Click(form->Button28);
    EXPECT_EQ(ReadBytes("TOLVANE.DAT"), unread);
}

} // namespace
