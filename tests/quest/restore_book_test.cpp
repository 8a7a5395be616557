// Bringing a backup back: the book becomes the backup's, to the byte a save writes, as one step
// that undo takes back to the book of before; a backup that does not load whole is not taken.

#include "common/temp_dir.h"
#include "core/backup_files.h"
#include "core/message_dlg.h"
#include "quest/book_commands.h"
#include "quest/book_history.h"
#include "quest/save_faults/saved_books.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace {

class RestoreBookTest : public testing::Test {
protected:
    TempDir dir;
    const std::string dataFile = dir.File("TOLVANE.DAT");
    std::time_t clock = 1798308333; // 2026-12-26 18:05:33 UTC

    void SetUp() override {
        SetBackupClock([this] { return clock; });
        SetMessageDlgHandler([](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            ADD_FAILURE() << "a box: " << text;
            return mrNo;
        });
    }
    void TearDown() override {
        SetBackupClock(nullptr);
        SetMessageDlgHandler(nullptr);
    }

    // Saves the book a minute after the last save; the file it replaces becomes a backup.
    void Save(GQuestLst& book) {
        clock += 60;
        ASSERT_TRUE(book.SaveData(dataFile));
    }
};

void AddEntry(GQuestLst& book, const std::string& text) {
    auto* entry = new GQuestRec("day", text, qkFreeEntry);
    entry->InsertNew(book.First, ++book.LastId);
}

TEST_F(RestoreBookTest, theThirdNewestBackupComesBackByteForByteAndUndoGivesTheBookOfBefore) {
    GQuestLst book;
    AddEntry(book, "first");
    book.First->Seen = true; // as the journal reader marks it; the load does not read it back
    std::vector<std::string> saved;
    for (const char* text : {"second", "third", "fourth"}) {
        ASSERT_NO_FATAL_FAILURE(Save(book));
        saved.push_back(ReadBytes(dataFile));
        AddEntry(book, text);
        book.First->Next->Note = std::string("note at ") + text; // a change to a record kept
    }
    book.First->Seen = false;
    ASSERT_NO_FATAL_FAILURE(Save(book));
    const std::string before = ReadBytes(dataFile);
    const std::uint32_t lastIdBefore = book.LastId;

    const std::vector<BackupFile> backups = ListBackups(dataFile);
    ASSERT_EQ(backups.size(), 3u);
    ASSERT_EQ(ReadBytes(backups[2].path), saved[0]) << "the third newest is the first save";
    const std::unique_ptr<GQuestLst> backup = LoadBackup(backups[2].path);
    ASSERT_NE(backup, nullptr);

    BookHistory history;
    auto step = std::make_unique<BookStep>(book, "");
    RestoreBook(book, *step, *backup, "26.12.2026 21:06");
    EXPECT_EQ(step->Name(), Cp1251("Восстановить копию от 26.12.2026 21:06"));
    history.Add(std::move(step));
    EXPECT_EQ(backup->First->Next, nullptr) << "the loaded book still holds records";
    EXPECT_EQ(BytesOf(book), saved[0]);
    EXPECT_EQ(book.LastId, backup->LastId);
    EXPECT_EQ(history.Place(), 1u) << "the restore is a step: the book counts as changed";

    // The save writes the backup's bytes, and what it replaced is the newest backup now.
    ASSERT_NO_FATAL_FAILURE(Save(book));
    EXPECT_EQ(ReadBytes(dataFile), saved[0]);
    EXPECT_EQ(ReadBytes(ListBackups(dataFile).front().path), before);

    ASSERT_NE(history.Undo(), nullptr);
    EXPECT_EQ(BytesOf(book), before);
    EXPECT_EQ(book.LastId, lastIdBefore);
    ASSERT_NE(history.Redo(), nullptr);
    EXPECT_EQ(BytesOf(book), saved[0]);
    history.Clear();
}

TEST_F(RestoreBookTest, aBackupThatDoesNotLoadWholeIsNotTaken) {
    GQuestLst book;
    AddEntry(book, "one");
    AddEntry(book, "two");
    const std::string whole = BytesOf(book);
    const std::string path = dir.File("backup.dat");
    WriteBytes(path, whole.substr(0, whole.size() - 3));
    EXPECT_EQ(LoadBackup(path), nullptr) << "cut short";
    EXPECT_EQ(LoadBackup(dir.File("missing.dat")), nullptr) << "missing";
    EXPECT_EQ(LoadBackup(dir.Path().string()), nullptr) << "a folder";
    WriteBytes(path, "");
    EXPECT_EQ(LoadBackup(path), nullptr) << "empty: no save writes a file without its head";
    WriteBytes(path, whole);
    EXPECT_NE(LoadBackup(path), nullptr);
    // Only a backup in a real folder, as the backups are listed.
    std::filesystem::create_directory_symlink(dir.Path(), dir.File("linked"));
    EXPECT_EQ(LoadBackup(dir.File("linked") + "/backup.dat"), nullptr) << "behind a link";
    std::filesystem::create_symlink(path, dir.File("link.dat"));
    EXPECT_EQ(LoadBackup(dir.File("link.dat")), nullptr) << "a link";
}

} // namespace
