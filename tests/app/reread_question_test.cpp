// "Перечитать" over a journal that no longer holds the player's work: filed entries and
// entries with a note go only when the player answers Yes.

#include "box_answers.h"
#include "main_window_fixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kJournal = "<FONT COLOR=\"9F0000\">1 день</FONT><BR>\r\n"
                             "Запись в журнале\r\n<P>\r\n"
                             "<FONT COLOR=\"9F0000\">2 день</FONT><BR>\r\n"
                             "Новая запись\r\n<P>\r\n\r\n";

class RereadQuestion : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        SampleBook sample;
        GQuestRec* quest = sample.Quest("Квест", sample.Group("Группа"));
        sample.Entry("Разобранная", quest);
        sample.Entry("С примечанием")->Note = Cp1251("важно");
        sample.Entry("Простая");
        sample.Entry("Запись в журнале", quest)->Note = Cp1251("и в журнале");
        sample.Save();
        WriteBytes("JOURNAL.HTM", Cp1251(kJournal));
        Start();
        Click(form->Button13); // every quest
        Click(form->Button33); // every entry
    }

    Lines Reread(const char* answer) {
        BoxAnswers boxes({answer});
        Click(form->Button29);
        QApplication::processEvents();
        return boxes.Texts();
    }
};

TEST_F(RereadQuestion, noKeepsFiledAndNotedEntries) {
    EXPECT_EQ(Reread("No"), Lines{"В журнале больше нет записей, разобранных по квестам или с "
                                  "примечаниями: 2. Удалить их?"});
    EXPECT_EQ(ListLines(),
              (Lines{"Разобранная", "С примечанием", "Запись в журнале", "Новая запись"}));
    EXPECT_EQ(TreeLines(), (Lines{"Группа", "  Квест", "    Разобранная", "    Запись в журнале"}));
    EXPECT_EQ(Record("С примечанием")->Note, Cp1251("важно"));
    EXPECT_EQ(Record("Разобранная")->OwnerId, Record("Квест")->Id);

    // Asked again on the next re-read, since the journal still lacks them; Yes removes them.
    EXPECT_EQ(Reread("Yes").size(), 1u);
    EXPECT_EQ(ListLines(), (Lines{"Запись в журнале", "Новая запись"}));
    EXPECT_EQ(TreeLines(), (Lines{"Группа", "  Квест", "    Запись в журнале"}));

    // Nothing of the player's work goes now: no question.
    EXPECT_EQ(Reread("No"), Lines{});
    EXPECT_EQ(ListLines(), (Lines{"Запись в журнале", "Новая запись"}));
}

TEST_F(RereadQuestion, enterKeepsThemAsNoDoes) {
    EXPECT_EQ(Reread("<enter>").size(), 1u);
    EXPECT_EQ(ListLines(),
              (Lines{"Разобранная", "С примечанием", "Запись в журнале", "Новая запись"}));
}

TEST_F(RereadQuestion, yesRemovesThemAsBefore) {
    EXPECT_EQ(Reread("Yes").size(), 1u);
    EXPECT_EQ(ListLines(), (Lines{"Запись в журнале", "Новая запись"}));
    EXPECT_EQ(TreeLines(), (Lines{"Группа", "  Квест", "    Запись в журнале"}));
    EXPECT_EQ(Record("Запись в журнале")->Note, Cp1251("и в журнале"));
}

} // namespace
