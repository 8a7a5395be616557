// The status line under the three columns: the book's counts after every kind of change, the
// selected group's own, whether the book is saved, and whether the game wrote the journal
// since it was last read.

#include "box_answers.h"
#include "main_window_fixture.h"

#include "app/status_line.h"
#include "core/file_read.h"
#include "core/file_state.h"
#include "forms/status_bar.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kCounts = "Квестов: 2, выполнено 1 · Записей: 3, нераспределённых 2";

std::string JournalOf(const Lines& texts) {
    std::string journal;
    for (const std::string& text : texts) {
        journal += "<FONT COLOR=\"9F0000\">1 день</FONT><BR>\r\n" + text + "\r\n<P>\r\n";
    }
    return Cp1251(journal + "\r\n");
}

const Lines kJournalTexts = {"Свободная 1", "Запись о поиске", "Свободная 2"};

// The window's status line, and keys as the player presses them.
class StatusTest : public MainWindowTest {
public:
    std::string Status() const { return Cp1251ToUtf8(form->StatusBar1->SimpleText()); }

    using MainWindowTest::Press;
};

class StatusLine : public StatusTest {
public:
    using MainWindowTest::Click;
    using MainWindowTest::ClickNode;
    using MainWindowTest::form;
    using MainWindowTest::Record;

    void SetUp() override {
        StatusTest::SetUp();
        WriteSmallBook(); // and a journal that holds every entry
        WriteBytes("JOURNAL.HTM", JournalOf(kJournalTexts));
        Start();
        Click(form->Button13); // every quest
    }

    void SelectInList(const std::string& utf8) const {
        const Lines items = ListLines();
        const auto at = std::find(items.begin(), items.end(), utf8);
        ASSERT_NE(at, items.end()) << "not listed: " << utf8;
        ClickItem(static_cast<int>(at - items.begin()));
    }

    void AnswerDialog(const std::string& name) const {
        OnNextModal([name](QWidget*) {
            TypeIntoDialog(name, "");
            QTest::mouseClick(EditForm->BitBtn1->Widget(), Qt::LeftButton);
        });
    }
};

TEST_F(StatusLine, countsTheBookAtStart) {
    EXPECT_EQ(Status(), kCounts);
}

// A command as the player gives it, the selection made first, and the line it leaves.
struct CommandCase {
    const char* name;
    std::function<void(StatusLine&)> select;
    std::function<void(StatusLine&)> command;
    const char* after;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterEachCommand : public StatusLine, public testing::WithParamInterface<CommandCase> {};

TEST_P(AfterEachCommand, countsWhatItChangedAndUndoCountsBack) {
    GetParam().select(*this);
    Press(Qt::Key_S, Qt::ControlModifier); // a branch the selection opened is saved with it
    ASSERT_EQ(Status().find("Не записано"), std::string::npos) << Status();
    GetParam().command(*this);
    EXPECT_EQ(Status(), GetParam().after);
    // Back at the saved step: the counts of before, and nothing unsaved.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Status().substr(0, std::string(kCounts).size()), kCounts) << Status();
    EXPECT_EQ(Status().find("Не записано"), std::string::npos) << Status();
}

const auto kNothing = [](StatusLine&) {};

INSTANTIATE_TEST_SUITE_P(
    Table, AfterEachCommand,
    testing::Values(
        CommandCase{"newGroup", kNothing,
                    [](StatusLine& w) {
                        w.AnswerDialog("Новая");
                        w.Click(w.form->Button21);
                    },
                    "Квестов: 2, выполнено 1 · Записей: 3, нераспределённых 2 · Группа «Новая»: "
                    "квестов 0, выполнено 0 · Не записано"},
        CommandCase{"newQuest", [](StatusLine& w) { w.ClickNode(w.Record("Пустая")); },
                    [](StatusLine& w) {
                        w.AnswerDialog("Новый");
                        w.Click(w.form->Button22);
                    },
                    "Квестов: 3, выполнено 1 · Записей: 3, нераспределённых 2 · Группа «Пустая»: "
                    "квестов 1, выполнено 0 · Не записано"},
        CommandCase{"file",
                    [](StatusLine& w) {
                        w.SelectInList("Свободная 1");
                        w.ClickNode(w.Record("Поиск"));
                    },
                    [](StatusLine& w) { w.Click(w.form->Button24); },
                    "Квестов: 2, выполнено 1 · Записей: 3, нераспределённых 1 · Группа «Бета»: "
                    "квестов 1, выполнено 0 · Не записано"},
        CommandCase{"unfile", [](StatusLine& w) { w.ClickNode(w.Record("Запись о поиске")); },
                    [](StatusLine& w) { w.Click(w.form->Button25); },
                    "Квестов: 2, выполнено 1 · Записей: 3, нераспределённых 3 · Не записано"},
        CommandCase{"status", [](StatusLine& w) { w.ClickNode(w.Record("Поиск")); },
                    [](StatusLine& w) { w.Click(w.form->Button26); },
                    "Квестов: 2, выполнено 2 · Записей: 3, нераспределённых 2 · Группа «Бета»: "
                    "квестов 1, выполнено 1 · Не записано"},
        CommandCase{"deleteQuest", [](StatusLine& w) { w.ClickNode(w.Record("Старый")); },
                    [](StatusLine& w) { w.Click(w.form->Button27); },
                    "Квестов: 1, выполнено 0 · Записей: 3, нераспределённых 2 · Не записано"},
        CommandCase{"reread",
                    [](StatusLine&) {
                        Lines texts = kJournalTexts;
                        texts.push_back("Новая запись");
                        WriteBytes("JOURNAL.HTM", JournalOf(texts));
                    },
                    [](StatusLine& w) { w.Click(w.form->Button29); },
                    "Квестов: 2, выполнено 1 · Записей: 4, нераспределённых 3 · Не записано"}),
    [](const testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

TEST_F(StatusLine, showsTheSelectedGroupsOwnQuests) {
    const std::string alpha = std::string(kCounts) + " · Группа «Альфа»: квестов 1, выполнено 1";
    const std::string beta = std::string(kCounts) + " · Группа «Бета»: квестов 1, выполнено 0";
    const std::pair<const char*, std::string> cases[] = {
        {"Альфа", alpha},
        {"Старый", alpha},
        {"Бета", beta},
        {"Запись о поиске", beta}, // an entry filed in Бета's quest
        {"Поиск", beta},
        {"Пустая", std::string(kCounts) + " · Группа «Пустая»: квестов 0, выполнено 0"},
    };
    for (const auto& [record, line] : cases) {
        ClickNode(Record(record));
        EXPECT_EQ(Status().substr(0, line.size()), line) << record;
    }
    // The list's selection leaves the tree's group shown.
    SelectInList("Свободная 2");
    EXPECT_NE(Status().find("Пустая"), std::string::npos) << Status();
}

TEST_F(StatusLine, unsavedUntilSavedOrTakenBackToTheSavedStep) {
    ClickNode(Record("Поиск"));
    Press(Qt::Key_S, Qt::ControlModifier);
    const std::string saved = Status();
    ASSERT_EQ(saved.find("Не записано"), std::string::npos) << saved;

    Click(form->Button26);
    EXPECT_NE(Status().find(" · Не записано"), std::string::npos) << Status();
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Status().find("Не записано"), std::string::npos) << Status();

    // Undone past the save: unsaved again; redone to the saved step: saved.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Status().find("Не записано"), std::string::npos) << Status();
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Status().find("Не записано"), std::string::npos) << Status();
}

// A branch's state is saved with the book: opened by hand it is unsaved, closed again it is
// as saved.
TEST_F(StatusLine, aBranchOpenedByHandIsUnsavedUntilClosedAgain) {
    QTreeWidgetItem* beta = nullptr;
    for (QTreeWidgetItemIterator it(Tree()); *it != nullptr; ++it) {
        if ((*it)->text(0) == QString::fromUtf8("Бета")) {
            beta = *it;
        }
    }
    ASSERT_NE(beta, nullptr);
    ASSERT_FALSE(beta->isExpanded());
    Tree()->expandItem(beta);
    EXPECT_NE(Status().find(" · Не записано"), std::string::npos) << Status();
    Tree()->collapseItem(beta);
    EXPECT_EQ(Status(), kCounts);
}

// Thousands stand apart by a blank, at every length.
TEST(StatusLineText, groupsThousandsAndJoinsThePartsByDots) {
    const std::pair<std::size_t, const char*> counts[] = {
        {0, "0"},        {7, "7"},          {999, "999"},        {1000, "1 000"},
        {1250, "1 250"}, {99999, "99 999"}, {100000, "100 000"}, {1234567, "1 234 567"},
    };
    for (const auto& [count, text] : counts) {
        EXPECT_EQ(GroupedCount(count), text) << count;
    }
    BookCounts book;
    book.quests = {120, 34};
    book.entries = 1250;
    book.freeEntries = 12;
    EXPECT_EQ(Cp1251ToUtf8(StatusLineText(book, nullptr, true, true)),
              "Квестов: 120, выполнено 34 · Записей: 1 250, нераспределённых 12 · Не записано · "
              "Журнал изменён — F5");
}

// --- the journal, watched for the game's writes ----------------------------------------

constexpr const char* kJournalFlag = "Журнал изменён — F5";

class JournalWatch : public StatusTest {
public:
    void SetUp() override {
        StatusTest::SetUp();
        WriteBytes("JOURNAL.HTM", JournalOf({"Первая"}));
    }

    bool Flagged() const { return Status().find(kJournalFlag) != std::string::npos; }
    // The watcher's event comes when the system tells of the write, not at once.
    bool WaitForFlag() const {
        return QTest::qWaitFor([this] { return Flagged(); }, 5000);
    }

    // Re-reads as F5 does, every question answered No.
    void Reread() {
        BoxAnswers boxes({"No"});
        Press(Qt::Key_F5);
        QApplication::processEvents();
    }

    // The journal rewritten in the file that stands there, as a writer that keeps the file.
    static void RewriteInPlace(const Lines& texts) {
        ASSERT_TRUE(std::filesystem::exists("JOURNAL.HTM"));
        WriteBytes("JOURNAL.HTM", JournalOf(texts));
    }
    // The journal replaced as the game does it: a new file renamed over the old one.
    static void ReplaceByRename(const Lines& texts) {
        WriteBytes("JOURNAL.HTM.new", JournalOf(texts));
        std::filesystem::rename("JOURNAL.HTM.new", "JOURNAL.HTM");
    }
};

TEST_F(JournalWatch, nothingToldAtStartNorAfterTheReadThatFollows) {
    Start();
    EXPECT_EQ(Status(), "Квестов: 0, выполнено 0 · Записей: 0, нераспределённых 0");
    Reread();
    EXPECT_EQ(Status(), "Квестов: 0, выполнено 0 · Записей: 1, нераспределённых 1 · Не записано");
}

// Each way the journal may change, told until F5 reads it, then told again on the next write
// in place: the watch follows the file that stands there now.
struct JournalChange {
    const char* name;
    std::function<void()> change;
};

void PrintTo(const JournalChange& c, std::ostream* os) {
    *os << c.name;
}

class EachJournalChange : public JournalWatch, public testing::WithParamInterface<JournalChange> {};

TEST_P(EachJournalChange, isToldUntilReadAndTheNextWriteIsToldToo) {
    Start();
    ASSERT_FALSE(Flagged()) << Status();
    GetParam().change();
    ASSERT_TRUE(WaitForFlag()) << Status();
    Reread();
    EXPECT_FALSE(Flagged()) << Status();
    EXPECT_EQ(ListLines(), (Lines{"Первая", "Вторая"}));

    RewriteInPlace({"Первая", "Вторая", "Третья"});
    ASSERT_TRUE(WaitForFlag()) << Status();
    Reread();
    EXPECT_FALSE(Flagged()) << Status();
    EXPECT_EQ(ListLines(), (Lines{"Первая", "Вторая", "Третья"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EachJournalChange,
    testing::Values(JournalChange{"rewrittenInPlace",
                                  [] {
                                      JournalWatch::RewriteInPlace({"Первая", "Вторая"});
                                  }},
                    JournalChange{"replacedByRename",
                                  [] {
                                      JournalWatch::ReplaceByRename({"Первая", "Вторая"});
                                  }},
                    // The old file lives on under another name (a backup's hard link), so
                    // the system keeps telling of it: the watch must move to the new one.
                    JournalChange{"replacedByRenameTheOldKeptByALink",
                                  [] {
                                      std::filesystem::create_hard_link("JOURNAL.HTM",
                                                                        "JOURNAL.OLD");
                                      JournalWatch::ReplaceByRename({"Первая", "Вторая"});
                                  }},
                    JournalChange{"removedThenWrittenAnew",
                                  [] {
                                      std::filesystem::remove("JOURNAL.HTM");
                                      WriteBytes("JOURNAL.HTM", JournalOf({"Первая", "Вторая"}));
                                  }}),
    [](const testing::TestParamInfo<JournalChange>& p) { return std::string(p.param.name); });

TEST_F(JournalWatch, aJournalThatComesWhereThereWasNoneIsTold) {
    std::filesystem::remove("JOURNAL.HTM");
    Start();
    ASSERT_FALSE(Flagged()) << Status();
    ReplaceByRename({"Первая"});
    ASSERT_TRUE(WaitForFlag()) << Status();
    Reread();
    EXPECT_FALSE(Flagged()) << Status();
}

// A write beside the journal (the book's own save) raises the watch, but the journal's state
// is as it was: nothing to tell.
TEST_F(JournalWatch, aSaveBesideTheJournalIsNotAChangeOfIt) {
    Start();
    QFileSystemWatcher folder({QStringLiteral(".")});
    bool folderChanged = false;
    QObject::connect(&folder, &QFileSystemWatcher::directoryChanged,
                     [&folderChanged] { folderChanged = true; });
    Press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists("TOLVANE.DAT"));
    ASSERT_TRUE(QTest::qWaitFor([&folderChanged] { return folderChanged; }, 5000));
    QApplication::processEvents(); // the window's watch saw the same write
    EXPECT_FALSE(Flagged()) << Status();
}

// A re-read that fails leaves the journal still to be read.
TEST_F(JournalWatch, aFailedRereadKeepsItTold) {
    Start();
    std::filesystem::remove("JOURNAL.HTM");
    ASSERT_TRUE(WaitForFlag()) << Status();
    BoxAnswers boxes({"OK"});
    Press(Qt::Key_F5);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Texts().size(), 1u); // the error box
    EXPECT_TRUE(Flagged()) << Status();
}

// The game writing the journal while F5 reads it: change runs once, just before the first read
// from the file that is the journal when it is made.
class ChangeDuringRead {
public:
    explicit ChangeDuringRead(std::function<void()> change) {
        const FileState journal = StateOfPath("JOURNAL.HTM");
        SetReadFunction(
            [this, journal, change = std::move(change)](int fd, void* data, std::size_t size) {
                struct stat st {};
                if (!changed_ && ::fstat(fd, &st) == 0 && st.st_dev == journal.device &&
                    st.st_ino == journal.inode) {
                    changed_ = true;
                    change();
                }
                return ::read(fd, data, size);
            });
    }
    ChangeDuringRead(const ChangeDuringRead&) = delete;
    ChangeDuringRead& operator=(const ChangeDuringRead&) = delete;
    ~ChangeDuringRead() { SetReadFunction(::read); }
    bool Changed() const { return changed_; }

private:
    bool changed_ = false;
};

struct ReadRace {
    const char* name;
    bool linked; // JOURNAL.HTM is a symbolic link to the file the game writes
    std::function<void()> write;
    // Whether the file read is taken: not when it changed while it was read, only when the
    // name came to lead to another file while the one read stayed whole.
    bool taken;
};

void PrintTo(const ReadRace& c, std::ostream* os) {
    *os << c.name;
}

class JournalWrittenWhileRead : public JournalWatch,
                                public testing::WithParamInterface<ReadRace> {};

// However the game writes while F5 reads, the status line tells afterwards that the journal
// holds more than was read, and the next F5 reads it.
TEST_P(JournalWrittenWhileRead, isStillToldAfterTheRead) {
    const ReadRace& c = GetParam();
    if (c.linked) {
        std::filesystem::rename("JOURNAL.HTM", "journal-1.htm");
        std::filesystem::create_symlink("journal-1.htm", "JOURNAL.HTM");
    }
    Start();
    ASSERT_FALSE(Flagged()) << Status();
    // Tells when the window's own watch has had its chance to see the write too.
    QFileSystemWatcher watch({QStringLiteral("."), QStringLiteral("JOURNAL.HTM")});
    bool seen = false;
    QObject::connect(&watch, &QFileSystemWatcher::directoryChanged, [&seen] { seen = true; });
    QObject::connect(&watch, &QFileSystemWatcher::fileChanged, [&seen] { seen = true; });
    {
        ChangeDuringRead race(c.write);
        BoxAnswers boxes({"OK"});
        Press(Qt::Key_F5);
        ASSERT_TRUE(race.Changed()) << "the journal was not read";
        if (c.taken) {
            EXPECT_TRUE(Flagged()) << "at once: " << Status();
        }
        ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen; }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts().size(), c.taken ? 0u : 1u) << "the file-open error";
    }
    EXPECT_EQ(ListLines(), c.taken ? Lines{"Первая"} : Lines{});
    EXPECT_TRUE(Flagged()) << Status();

    Reread();
    EXPECT_FALSE(Flagged()) << Status();
    EXPECT_EQ(ListLines(), (Lines{"Первая", "Вторая"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalWrittenWhileRead,
    testing::Values(ReadRace{"rewrittenInPlace", false,
                             [] {
                                 JournalWatch::RewriteInPlace({"Первая", "Вторая"});
                             },
                             false},
                    ReadRace{"replacedByRename", false,
                             [] {
                                 JournalWatch::ReplaceByRename({"Первая", "Вторая"});
                             },
                             false},
                    ReadRace{"linkMadeToLeadToANewerFile", true,
                             [] {
                                 WriteBytes("journal-2.htm", JournalOf({"Первая", "Вторая"}));
                                 std::filesystem::create_symlink("journal-2.htm", "link.new");
                                 std::filesystem::rename("link.new", "JOURNAL.HTM");
                             },
                             true}),
    [](const testing::TestParamInfo<ReadRace>& p) { return std::string(p.param.name); });

} // namespace
