// The rescue copy kept current while the window runs: written by a child process from the
// book as it stood when the write began, and taken by the window as its own copy.

#include "app/rescue_file.h"
#include "app/rescue_writer.h"
#include "common/temp_dir.h"
#include "core/file_lock.h"
#include "core/message_dlg.h"
#include "held_rescue_child.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

class RescueWriterTest : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    GQuestLst book;

    std::string unsaved = GQuestLst::UnsavedName(dat);
    MessageDlgHandler previous;

    void SetUp() override {
        previous =
            SetMessageDlgHandler([](const std::string&, TMsgDlgType, TMsgDlgBtn) { return mrOk; });
        ASSERT_TRUE(book.SaveData(dat));
    }
    void TearDown() override { SetMessageDlgHandler(previous); }

    void AddGroup(const char* name) {
        (new GQuestRec("", name, qkGroup))->InsertNew(book.First, book.TakeId());
    }
    // What a save of the book writes now.
    std::string SavedBytes() {
        const std::string other = dir.File("other.dat");
        EXPECT_TRUE(book.SaveData(other));
        return ReadBytes(other);
    }
    // How many questions a second copy of the program started now asks at its start; each is
    // answered No, which would remove the copy offered.
    int SecondCopyAsks() {
        int asked = 0;
        const MessageDlgHandler mine =
            SetMessageDlgHandler([&asked](const std::string&, TMsgDlgType, TMsgDlgBtn) {
                ++asked;
                return mrNo;
            });
        GQuestLst original;
        original.LoadData(dat);
        EXPECT_EQ(OfferRescueFile(dat, original), nullptr);
        SetMessageDlgHandler(mine);
        return asked;
    }
    // Whether the file comes to hold bytes within five seconds.
    static bool Becomes(const std::string& file, const std::string& bytes) {
        for (int look = 0; look < 500 && ReadBytes(file) != bytes; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadBytes(file) == bytes;
    }
    bool TempFilesLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().filename().string().find(".tolvane-tmp-") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool HeldByAnother(const std::string& file) {
        FileLock other;
        return other.TryLock(file) == FileLock::Result::HeldByAnother;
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

// Each refresh of the copy takes the new file's lock in place of the one before, and the pipe
// its child told through goes with the child: hours of refreshes leave no descriptor behind for
// a save to lack.
TEST_F(RescueWriterTest, refreshesOfTheCopyLeaveNoDescriptorOpen) {
    const auto openDescriptors = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/fd")) {
            ++count;
        }
        return count;
    };
    RescueWriter writer;
    AddGroup("first");
    writer.Keep(book, dat, true, {1, 0});
    writer.Finish(book, dat);
    ASSERT_TRUE(writer.Holds({1, 0}));
    const std::size_t open = openDescriptors();
    for (std::uint64_t write = 2; write <= 21; ++write) {
        AddGroup("more");
        writer.Keep(book, dat, true, {write, 0});
        writer.Finish(book, dat);
        ASSERT_TRUE(writer.Holds({write, 0}));
    }
    EXPECT_EQ(openDescriptors(), open);
    EXPECT_EQ(ReadBytes(unsaved), SavedBytes());
    EXPECT_TRUE(HeldByAnother(unsaved));
}

// Another copy of the program may start at any moment: while the child writes, while it
// renames the new copy over the one before, and between its end and the window's next look.
// Never is the copy offered to it, so that its No never removes the work of one still running.
TEST_F(RescueWriterTest, aSecondCopyStartedDuringABackgroundWriteIsNeverOfferedTheCopy) {
    RescueWriter writer;
    for (std::uint64_t write = 1; write <= 2; ++write) {
        SCOPED_TRACE(write == 1 ? "the first copy" : "a later one");
        AddGroup("more");
        const std::string expected = SavedBytes();
        HeldRescueChild held;
        writer.Keep(book, dat, true, {write, 0});
        ASSERT_GT(held.Wait(), 0);
        EXPECT_EQ(SecondCopyAsks(), 0) << "while the child is about to rename it";
        held.Release();
        ASSERT_TRUE(Becomes(unsaved, expected));
        EXPECT_EQ(SecondCopyAsks(), 0) << "before the window has looked";
        writer.Finish(book, dat);
        EXPECT_TRUE(writer.Holds({write, 0}));
        EXPECT_EQ(SecondCopyAsks(), 0) << "once the window has looked";
        EXPECT_EQ(ReadBytes(unsaved), expected) << "a kill -9 now would lose the work";
    }
}

// A child stopped before it named the copy: the window waits no longer than its limit, ends
// the child, removes its unfinished file, and holds the copy before as before.
TEST_F(RescueWriterTest, aChildThatDoesNotEndInTimeIsEndedAndTheCopyBeforeStays) {
    RescueWriter writer;
    AddGroup("first");
    writer.Keep(book, dat, true, {1, 0});
    writer.Finish(book, dat);
    ASSERT_TRUE(writer.Holds({1, 0}));
    const std::string before = ReadBytes(unsaved);

    AddGroup("second");
    HeldRescueChild held;
    writer.Keep(book, dat, true, {2, 0});
    const pid_t child = held.Wait();
    ASSERT_GT(child, 0);
    QElapsedTimer waited;
    waited.start();
    writer.Finish(book, dat);
    EXPECT_GE(waited.elapsed(), RescueWriter::kFinishMilliseconds);
    EXPECT_LT(waited.elapsed(), RescueWriter::kFinishMilliseconds + 1000);
    EXPECT_FALSE(writer.Holds({2, 0}));
    EXPECT_TRUE(writer.Holds({1, 0}));
    EXPECT_EQ(book.RescueFile(), unsaved);
    EXPECT_EQ(ReadBytes(unsaved), before);
    EXPECT_TRUE(HeldByAnother(unsaved));
    EXPECT_FALSE(TempFilesLeft());

    // Reaped at a later look, which does not wait for it either.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.Keep(book, dat, false, {2, 0});
    EXPECT_TRUE(HeldRescueChild::Gone(child));

    // What the child was for, the window does itself.
    ASSERT_TRUE(book.SaveUnsaved(dat));
    EXPECT_EQ(ReadBytes(unsaved), SavedBytes());
    EXPECT_TRUE(HeldByAnother(unsaved));
}

// A child stopped once the copy has its name, before it could tell the window: the copy is the
// book's, held, with the data file's state recorded beside it.
TEST_F(RescueWriterTest, aCopyNamedByAChildEndedBeforeItToldIsTheWindows) {
    RescueWriter writer;
    AddGroup("first");
    const std::string expected = SavedBytes();
    HeldRescueChild held(HeldRescueChild::Where::AfterNaming);
    writer.Keep(book, dat, true, {1, 0});
    ASSERT_GT(held.Wait(), 0);
    ASSERT_FALSE(std::filesystem::exists(unsaved + ".state"));
    writer.Finish(book, dat);
    EXPECT_TRUE(writer.Holds({1, 0}));
    EXPECT_EQ(book.RescueFile(), unsaved);
    EXPECT_EQ(ReadBytes(unsaved), expected);
    EXPECT_TRUE(HeldByAnother(unsaved));
    EXPECT_TRUE(std::filesystem::exists(unsaved + ".state"));
    EXPECT_FALSE(TempFilesLeft());
}

// Another program renamed its own file over the copy before the window looked: that file is
// not the window's, and the work counts as kept nowhere.
TEST_F(RescueWriterTest, aCopyThatLostItsNameIsNotCountedAsKept) {
    RescueWriter writer;
    AddGroup("first");
    writer.Keep(book, dat, true, {1, 0});
    for (int look = 0; look < 500 && !std::filesystem::exists(unsaved + ".state"); ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WriteBytes(dir.File("theirs"), "another program's");
    std::filesystem::rename(dir.File("theirs"), unsaved);
    writer.Finish(book, dat);
    EXPECT_FALSE(writer.Holds({1, 0}));
    EXPECT_EQ(book.RescueFile(), "");
    EXPECT_EQ(ReadBytes(unsaved), "another program's");
}

} // namespace
