// The rescue copy kept current while the window runs: written by a child process from the
// book as it stood when the write began, and taken by the window as its own copy.

#include "app/rescue_writer.h"
#include "common/temp_dir.h"
#include "core/file_lock.h"
#include "core/message_dlg.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class RescueWriterTest : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    GQuestLst book;

    void SetUp() override {
        SetMessageDlgHandler([](const std::string&, TMsgDlgType, TMsgDlgBtn) { return mrOk; });
        ASSERT_TRUE(book.SaveData(dat));
    }
    void TearDown() override { SetMessageDlgHandler(nullptr); }

    void AddGroup(const char* name) {
        (new GQuestRec("", name, qkGroup))->InsertNew(book.First, book.TakeId());
    }
    // What a save of the book writes now.
    std::string SavedBytes() {
        const std::string other = dir.File("other.dat");
        EXPECT_TRUE(book.SaveData(other));
        return ReadBytes(other);
    }
};

// The marks stand for the window's history: a new mark for each change.
TEST_F(RescueWriterTest, writesTheBookAsItStoodWhenTheWriteBeganAndOnlyWorkItLacks) {
    RescueWriter writer;
    writer.Keep(book, dat, false, {}); // nothing to keep: the data file holds it all
    writer.Finish(book, dat);
    EXPECT_EQ(book.RescueFile(), "");

    AddGroup("first");
    const WorkMark first{1, 0};
    writer.Keep(book, dat, true, first);
    AddGroup("second"); // while the child writes
    writer.Finish(book, dat);
    ASSERT_EQ(book.RescueFile(), GQuestLst::UnsavedName(dat));
    FileLock other;
    EXPECT_EQ(other.TryLock(book.RescueFile()), FileLock::Result::HeldByAnother);
    EXPECT_TRUE(writer.Holds(first));
    EXPECT_FALSE(writer.Holds({2, 0})) << "the second group is in no copy yet";

    GQuestLst onDisk;
    onDisk.LoadData(book.RescueFile());
    ASSERT_NE(onDisk.First->Next, nullptr);
    EXPECT_EQ(onDisk.First->Next->Text, "first");
    EXPECT_EQ(onDisk.First->Next->Next, nullptr);

    // Work the copy holds is not written again.
    const std::filesystem::file_time_type written =
        std::filesystem::last_write_time(book.RescueFile());
    writer.Keep(book, dat, true, first);
    writer.Finish(book, dat);
    EXPECT_EQ(std::filesystem::last_write_time(book.RescueFile()), written);

    writer.Keep(book, dat, true, {2, 0});
    writer.Finish(book, dat);
    EXPECT_TRUE(writer.Holds({2, 0}));
    const std::string expected = SavedBytes();
    EXPECT_EQ(ReadBytes(GQuestLst::UnsavedName(dat)), expected);
    EXPECT_FALSE(std::filesystem::exists(GQuestLst::UnsavedName(dat) + ".2"));
}

} // namespace
