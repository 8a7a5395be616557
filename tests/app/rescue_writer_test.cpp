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

TEST_F(RescueWriterTest, writesTheBookAsItStoodWhenTheWriteBegan) {
    RescueWriter writer;
    writer.Keep(book, dat); // nothing to keep: the data file holds it all
    writer.Finish(book, dat);
    EXPECT_EQ(book.RescueFile(), "");

    AddGroup("first");
    writer.Keep(book, dat);
    AddGroup("second"); // while the child writes
    writer.Finish(book, dat);
    ASSERT_EQ(book.RescueFile(), GQuestLst::UnsavedName(dat));
    FileLock other;
    EXPECT_EQ(other.TryLock(book.RescueFile()), FileLock::Result::HeldByAnother);
    EXPECT_TRUE(book.UnkeptContent()) << "the second group is in no copy yet";

    GQuestLst onDisk;
    onDisk.LoadData(book.RescueFile());
    ASSERT_NE(onDisk.First->Next, nullptr);
    EXPECT_EQ(onDisk.First->Next->Text, "first");
    EXPECT_EQ(onDisk.First->Next->Next, nullptr);

    writer.Keep(book, dat);
    writer.Finish(book, dat);
    EXPECT_FALSE(book.UnkeptContent());
    const std::string expected = SavedBytes();
    EXPECT_EQ(ReadBytes(GQuestLst::UnsavedName(dat)), expected);
    EXPECT_FALSE(std::filesystem::exists(GQuestLst::UnsavedName(dat) + ".2"));
}

} // namespace
