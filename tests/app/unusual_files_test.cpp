// Files that cannot be read: a data file the start cannot read says why, and a journal that
// is no file to read gets the file-open error at once; neither is ever waited on.

#include "box_answers.h"
#include "common/fifo_guard.h"
#include "common/without_file_override.h"
#include "main_window_fixture.h"

#include "core/text_lines.h"
#include "forms/application.h"

#include <QApplication>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Each row makes TOLVANE.DAT unreadable in its own way before the window starts. The test expects
// one box whose text is a fixed beginning with reason appended, so reason must match to the last
// character.
struct DataFileCase {
    const char* name;
    // Null where the row needs no guard. A fifo row hands its guard back so that it lives until
    // the test has asked it about the timeout.
    std::function<std::shared_ptr<FifoGuard>()> make;
    std::string reason; // UTF-8
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const DataFileCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableDataFile : public MainWindowTest,
                           public testing::WithParamInterface<DataFileCase> {};

TEST_P(UnreadableDataFile, startShowsWhyItCannotBeRead) {
    const std::shared_ptr<FifoGuard> guard = GetParam().make();
    {
        // Set up before Start(), because the box to be answered comes up during the start.
        BoxAnswers boxes({"OK"});
        // Root reads a file of mode 0200 all the same, and the noReadPermission row would then get
        // no EACCES.
        const WithoutFileOverride asAUser;
        Start();
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не могу прочитать файл данных "
                                                          "TOLVANE.DAT: " +
                                                          GetParam().reason});
    }
    if (guard != nullptr) {
        // Opening a fifo to read normally blocks until something opens it to write, so a start
        // that merely opened the file would hang here.
        EXPECT_FALSE(guard->TimedOut()) << "the start waited for a writer";
    }
    EXPECT_TRUE(ListLines().empty());
    EXPECT_TRUE(TreeLines().empty());
}

// The book the window could not read is never replaced unseen: "Записать" keeps its bytes.
TEST_F(MainWindowTest, firstSaveKeepsAnUnreadableDataFileAsBad) {
    SampleBook sample;
    sample.Entry("Запись");
    sample.Save();
    // Read before the chmod: mode 0200 leaves the owner no right to read.
    const std::string unread = ReadBytes("TOLVANE.DAT");
    ::chmod("TOLVANE.DAT", 0200);
    {
        BoxAnswers boxes({"OK"});
        const WithoutFileOverride asAUser;
        Start();
        QApplication::processEvents();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        // Clicked while the override is still off, so the save too meets a file that its mode
        // forbids it to read.
        Click(form->Button28);
    }
    EXPECT_EQ(ReadBytesWhateverTheMode("TOLVANE.DAT.bad"), unread);
    // Mode 0200 is owner_write alone: the kept file has the old file's permissions as well as its
    // bytes.
    EXPECT_EQ(std::filesystem::status("TOLVANE.DAT.bad").permissions(),
              std::filesystem::perms::owner_write);
    EXPECT_NE(ReadBytes("TOLVANE.DAT"), unread);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableDataFile,
    testing::Values(DataFileCase{"noReadPermission",
                                 [] {
                                     // Runs when the test calls make, so the file lands in that
                                     // test's working folder, not wherever the table was built.
                                     SampleBook sample;
                                     sample.Entry("Запись");
                                     sample.Save();
                                     ::chmod("TOLVANE.DAT", 0200);
                                     return std::shared_ptr<FifoGuard>();
                                 },
                                 std::strerror(EACCES) +
                                     std::string(". При записи прежний файл будет сохранён как "
                                                 "TOLVANE.DAT.bad")},
                    DataFileCase{"symbolicLinkLoop",
                                 [] {
                                     // The link names itself, so following it never reaches a file
                                     // and the open fails with ELOOP.
                                     std::filesystem::create_symlink("TOLVANE.DAT", "TOLVANE.DAT");
                                     return std::shared_ptr<FifoGuard>();
                                 },
                                 std::strerror(ELOOP)},
                    DataFileCase{"fifo",
                                 [] {
                                     auto guard = std::make_shared<FifoGuard>("TOLVANE.DAT");
                                     EXPECT_TRUE(guard->Made());
                                     return guard;
                                 },
                                 "это не обычный файл"}),
    [](const testing::TestParamInfo<DataFileCase>& row) { return std::string(row.param.name); });

// Unlike the data file rows, these carry no reason: every row must give the same file-open error.
struct JournalCase {
    const char* name;
    // Makes JOURNAL.HTM in the working folder; may hand back a guard that lives as long.
    std::function<std::shared_ptr<FifoGuard>()> make;
};

void PrintTo(const JournalCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusualJournal : public MainWindowTest, public testing::WithParamInterface<JournalCase> {};

TEST_P(UnusualJournal, rereadShowsTheFileOpenErrorAtOnce) {
    SampleBook sample;
    sample.Entry("Запись");
    sample.Save();
    Start();
    // Made only after the start, so the click on Button29 is what meets the odd journal, with a
    // book already loaded.
    const std::shared_ptr<FifoGuard> guard = GetParam().make();
    const std::string title = Application->Title();
    Application->SetTitle("Tolvane");
    {
        BoxAnswers boxes({"OK"});
        Click(form->Button29);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cannot open file JOURNAL.HTM"});
    }
    // Puts back the title that was replaced for the click, so the change does not outlast it.
    Application->SetTitle(title);
    if (guard != nullptr) {
        EXPECT_FALSE(guard->TimedOut()) << "the re-read waited for a writer";
    }
    // The failed re-read must leave the loaded book alone: its single entry is still listed.
    EXPECT_EQ(ListLines(), std::vector<std::string>{"Запись"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnusualJournal,
    testing::Values(JournalCase{"fifo",
                                [] {
                                    auto guard = std::make_shared<FifoGuard>("JOURNAL.HTM");
                                    EXPECT_TRUE(guard->Made());
                                    return guard;
                                }},
                    JournalCase{"folder",
                                [] {
                                    std::filesystem::create_directory("JOURNAL.HTM");
                                    return std::shared_ptr<FifoGuard>();
                                }},
                    JournalCase{"largerThanTheReaderTakes",
                                [] {
                                    // resize_file needs an existing file, so an empty one is
                                    // created first and then stretched.
                                    WriteBytes("JOURNAL.HTM", "");
                                    // One byte over the limit is the smallest size that must be
                                    // refused; the added bytes read as zeros.
                                    std::filesystem::resize_file("JOURNAL.HTM",
                                                                 TStringList::kMaxFileSize + 1);
                                    return std::shared_ptr<FifoGuard>();
                                }}),
    [](const testing::TestParamInfo<JournalCase>& row) { return std::string(row.param.name); });

} // namespace
