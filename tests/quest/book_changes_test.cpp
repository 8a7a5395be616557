// The rescue copy written without a box, and what a re-read that finds nothing new changes.

#include "common/temp_dir.h"
#include "common/without_file_override.h"
#include "core/file_lock.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/book_step.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class BookChanges : public testing::Test {
protected:
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::string journal = dir.File("JOURNAL.HTM");
    std::string unsaved = dir.File("TOLVANE.DAT.unsaved");
    std::vector<std::string> shown;

    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            shown.push_back(text);
            return mrOk;
        });
        WriteBytes(dat, Fixture("group-and-quest.dat"));
        WriteBytes(journal, Fixture("journal-cp1251.htm"));
    }
    void TearDown() override { SetMessageDlgHandler(nullptr); }
};

// A re-read that finds nothing new changes nothing a load keeps: its step marks only the
// head, whose stored copy a load discards.
TEST_F(BookChanges, reReadThatFindsNothingNewIsNoChange) {
    GQuestLst first;
    first.LoadData(dat);
    first.ReadJournal(journal);
    ASSERT_TRUE(first.SaveData(dat));
    GQuestLst book;
    book.LoadData(dat);
    BookStep step(book, "");
    book.ReadJournal(journal, &step);
    step.Finish();
    EXPECT_FALSE(step.ChangesWork());
}

TEST_F(BookChanges, onlyASuccessfulSaveClearsAndRemovesTheRescueCopy) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    ASSERT_TRUE(book.SaveUnsaved(dat));
    // Each chmod is another program's change to the file: replacing it is answered Yes.
    SetMessageDlgHandler([this](const std::string& text, TMsgDlgType type, TMsgDlgBtn) {
        shown.push_back(text);
        return type == mtConfirmation ? mrYes : mrOk;
    });
    ::chmod(dat.c_str(), 0444);
    EXPECT_FALSE(book.SaveData(dat));
    EXPECT_TRUE(std::filesystem::exists(unsaved));
    ::chmod(dat.c_str(), 0644);
    EXPECT_TRUE(book.SaveData(dat));
    EXPECT_FALSE(std::filesystem::exists(unsaved));

    // A rescue copy this book neither wrote nor came from is not its to remove.
    WriteBytes(unsaved, "another copy's rescue");
    book.ReadJournal(journal);
    EXPECT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(unsaved), "another copy's rescue");
}

// Another copy's rescue copy is never replaced, an old read-only one of its own is.
TEST_F(BookChanges, anOldReadOnlyRescueCopyDoesNotStopANewOne) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    WriteBytes(unsaved, "another copy's");
    ::chmod(unsaved.c_str(), 0444);
    ASSERT_TRUE(book.SaveUnsaved(dat));
    const std::string own = unsaved + ".2";
    ASSERT_TRUE(book.SaveData(dir.File("expected.dat")));
    EXPECT_EQ(ReadBytes(own), ReadBytes(dir.File("expected.dat")));
    EXPECT_EQ(ReadBytes(unsaved), "another copy's");

    ::chmod(own.c_str(), 0444);
    (new GQuestRec("", "later", qkFreeEntry))->InsertNew(book.First, book.TakeId());
    ASSERT_TRUE(book.SaveUnsaved(dat));
    ASSERT_TRUE(book.SaveData(dir.File("expected.dat")));
    EXPECT_EQ(ReadBytes(own), ReadBytes(dir.File("expected.dat")));
    EXPECT_FALSE(std::filesystem::exists(unsaved + ".3"));
}

// The copy records which state of the data file its book stood for: restored while the file
// is still in that state, the save asks nothing; after another program saved it, it asks.
TEST_F(BookChanges, aRestoredCopyAsksOnlyWhereTheDataFileChangedSinceItWasMade) {
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "changed since" : "as it was");
        std::string copy;
        {
            GQuestLst died;
            died.LoadData(dat);
            died.ReadJournal(journal);
            ASSERT_TRUE(died.SaveUnsaved(dat));
            copy = unsaved;
        }
        if (changedSince) {
            GQuestLst other;
            other.LoadData(dat);
            (new GQuestRec("", "other", qkGroup))->InsertNew(other.First, other.TakeId());
            ASSERT_TRUE(other.SaveData(dat));
        }
        GQuestLst original;
        original.LoadData(dat);
        GQuestLst restored;
        restored.LoadData(copy);
        restored.AdoptDataFile(original);
        FileLock lock;
        ASSERT_EQ(lock.TryLock(copy), FileLock::Result::Locked);
        restored.TakeRescueFile(copy, std::move(lock));
        shown.clear();
        EXPECT_EQ(restored.SaveData(dat), !changedSince); // the question is answered with OK
        EXPECT_EQ(shown.size(), changedSince ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(copy), changedSince);
        GQuestLst::RemoveRescueFile(copy);
    }
}

// Two copies of the program on one data file: each writes a rescue copy of its own, and a
// save removes its own only.
TEST_F(BookChanges, eachBookKeepsARescueCopyOfItsOwn) {
    GQuestLst first;
    first.LoadData(dat);
    first.ReadJournal(journal);
    GQuestLst second;
    second.LoadData(dat);
    (new GQuestRec("", "the second's", qkGroup))->InsertNew(second.First, second.TakeId());
    ASSERT_TRUE(first.SaveUnsaved(dat));
    ASSERT_TRUE(second.SaveUnsaved(dat));
    ASSERT_TRUE(first.SaveData(dir.File("first.dat")));
    ASSERT_TRUE(second.SaveData(dir.File("second.dat")));
    EXPECT_EQ(ReadBytes(unsaved), ReadBytes(dir.File("first.dat")));
    EXPECT_EQ(ReadBytes(unsaved + ".2"), ReadBytes(dir.File("second.dat")));

    // Each holds its copy locked while it lives.
    for (const std::string& copy : {unsaved, unsaved + ".2"}) {
        FileLock other;
        EXPECT_EQ(other.TryLock(copy), FileLock::Result::HeldByAnother) << copy;
    }
    ASSERT_TRUE(first.SaveData(dat));
    EXPECT_FALSE(std::filesystem::exists(unsaved));
    EXPECT_EQ(ReadBytes(unsaved + ".2"), ReadBytes(dir.File("second.dat")));
}

// A lock follows the file, not its name: the new copy is held before it takes the name of the
// one before, so that another copy of the program never finds the name free.
TEST_F(BookChanges, theRescueCopyIsHeldWhileANewOneTakesItsName) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    const auto heldByAnother = [this] {
        FileLock other;
        return other.TryLock(unsaved) == FileLock::Result::HeldByAnother;
    };
    for (int write = 1; write <= 2; ++write) {
        SCOPED_TRACE(write == 1 ? "the first copy" : "a later one");
        std::vector<bool> held;
        SetRenameFunction([&](const char* from, const char* to) {
            held.push_back(heldByAnother());
            const int renamed = ::rename(from, to);
            held.push_back(heldByAnother());
            return renamed;
        });
        const bool written = book.SaveUnsaved(dat);
        SetRenameFunction(::rename);
        ASSERT_TRUE(written);
        // Each rename, the copy's and the state's beside it, was looked at before and after.
        EXPECT_EQ(held, std::vector<bool>(write == 1 ? 2 : 4, true));
        EXPECT_TRUE(heldByAnother());
        (new GQuestRec("", "later", qkFreeEntry))->InsertNew(book.First, book.TakeId());
    }
    EXPECT_EQ(book.RescueFile(), unsaved);
}

TEST_F(BookChanges, rescueCopyHoldsWhatASaveWritesAndLeavesTheDataFile) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    shown.clear();
    ASSERT_TRUE(book.SaveUnsaved(dat));
    EXPECT_EQ(ReadBytes(dat), Fixture("group-and-quest.dat"));
    const std::string saved = dir.File("saved.dat");
    ASSERT_TRUE(book.SaveData(saved));
    EXPECT_EQ(ReadBytes(unsaved), ReadBytes(saved));
    EXPECT_TRUE(shown.empty());
}

TEST_F(BookChanges, rescueCopyThatCannotBeWrittenShowsNoBox) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    shown.clear();
    ::chmod(dir.Path().c_str(), 0555);
    {
        const WithoutFileOverride asAUser; // root, too, judged by the mode bits
        EXPECT_FALSE(book.SaveUnsaved(dat));
    }
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadBytes(dat), Fixture("group-and-quest.dat"));
}

} // namespace
