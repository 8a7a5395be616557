// Whether the book holds work that is not on disk, and the rescue copy written without a box.

#include "common/temp_dir.h"
#include "common/without_file_override.h"
#include "core/file_lock.h"
#include "core/message_dlg.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A record that is neither the head nor an entry: the sample's first group.
GQuestRec* Group(GQuestLst& book) {
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkGroup) {
            return rec;
        }
    }
    ADD_FAILURE() << "the sample holds no group";
    return book.First;
}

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

struct ChangeCase {
    const char* name;
    std::function<void(GQuestLst&, const std::string& journal)> change;
    bool changed;
};

class AfterLoad : public BookChanges, public testing::WithParamInterface<ChangeCase> {};

TEST_P(AfterLoad, countsWhatASaveWouldChange) {
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_FALSE(book.Changed());
    GetParam().change(book, journal);
    EXPECT_EQ(book.Changed(), GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AfterLoad,
    testing::Values(
        ChangeCase{"nothing", [](GQuestLst&, const std::string&) {}, false},
        ChangeCase{"reReadWithNewEntries",
                   [](GQuestLst& book, const std::string& journal) { book.ReadJournal(journal); },
                   true},
        // Every field the data file stores counts.
        ChangeCase{"textEdited",
                   [](GQuestLst& book, const std::string&) { Group(book)->Text += "!"; }, true},
        ChangeCase{"dateEdited",
                   [](GQuestLst& book, const std::string&) { Group(book)->Date += "1"; }, true},
        ChangeCase{"noteEdited",
                   [](GQuestLst& book, const std::string&) { Group(book)->Note += "n"; }, true},
        ChangeCase{"kindChanged",
                   [](GQuestLst& book, const std::string&) { Group(book)->Kind = qkQuest; }, true},
        ChangeCase{
            "doneToggled",
            [](GQuestLst& book, const std::string&) { Group(book)->Done = !Group(book)->Done; },
            true},
        ChangeCase{
            "seenToggled",
            [](GQuestLst& book, const std::string&) { Group(book)->Seen = !Group(book)->Seen; },
            true},
        ChangeCase{"idChanged", [](GQuestLst& book, const std::string&) { Group(book)->Id += 100; },
                   true},
        ChangeCase{"ownerChanged",
                   [](GQuestLst& book, const std::string&) { Group(book)->OwnerId += 1; }, true},
        ChangeCase{"textMovedToTheDate",
                   [](GQuestLst& book, const std::string&) {
                       GQuestRec* group = Group(book);
                       group->Date = group->Text + group->Date;
                       group->Text.clear();
                   },
                   true},
        ChangeCase{
            "headChanged",
            [](GQuestLst& book, const std::string&) { book.First->Seen = !book.First->Seen; },
            false},
        ChangeCase{"branchOpened",
                   [](GQuestLst& book, const std::string&) {
                       Group(book)->Expanded = !Group(book)->Expanded;
                   },
                   true},
        ChangeCase{"branchOpenedAndClosedAgain",
                   [](GQuestLst& book, const std::string&) {
                       Group(book)->Expanded = !Group(book)->Expanded;
                       Group(book)->Expanded = !Group(book)->Expanded;
                   },
                   false},
        ChangeCase{"recordAdded",
                   [](GQuestLst& book, const std::string&) {
                       (new GQuestRec("", "x", qkGroup))->InsertNew(book.First, book.TakeId());
                   },
                   true},
        ChangeCase{"markedChanged", [](GQuestLst& book, const std::string&) { book.MarkChanged(); },
                   true}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return param.param.name; });

std::string U32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::string Block(const std::string& text) {
    return U32(static_cast<std::uint32_t>(text.size() + 1)) + text + '\0';
}

// A record as a file stores it: the text's block as given, empty date and note, then the
// kind, the three flags with the value given, the Id and the owner.
std::string Stored(const std::string& textBlock, std::uint32_t kind, std::uint32_t id,
                   std::uint32_t flag = 1, std::uint32_t owner = 0) {
    return textBlock + Block("") + Block("") + U32(kind) + U32(flag) + U32(flag) + U32(id) +
           U32(owner) + U32(flag);
}

const std::string headRecord = Stored(Block(""), qkHead, 0, 0);
const std::string groupRecord = Stored(Block("Group"), qkGroup, 0x1F000001);
const std::string questRecord = Stored(Block("Quest"), qkQuest, 0x1F000002, 0, 0x1F000001);
const std::string entryRecord = Stored(Block("Entry"), qkFreeEntry, 0x1F000003);

struct StoredFileCase {
    const char* name;
    std::string bytes;
    bool changed; // right after the load
};

class StoredFile : public BookChanges, public testing::WithParamInterface<StoredFileCase> {};

// What a load read is judged by what a save of it would write, however the file stored it;
// a file that holds its records in another order than the chain's counts as changed.
TEST_P(StoredFile, loadsAsChangedOnlyOutOfChainOrder) {
    WriteBytes(dat, GetParam().bytes);
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_NE(book.First->Next, nullptr);
    EXPECT_EQ(book.Changed(), GetParam().changed);
    if (!GetParam().changed) {
        GQuestRec* last = book.First;
        while (last->Next != nullptr) {
            last = last->Next;
        }
        last->Note += "n";
        EXPECT_TRUE(book.Changed());
        last->Note.pop_back();
        EXPECT_FALSE(book.Changed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredFile,
    testing::Values(StoredFileCase{"asASaveWritesIt",
                                   headRecord + groupRecord + questRecord + entryRecord, false},
                    StoredFileCase{
                        "textWithBytesAfterItsZero",
                        headRecord +
                            Stored(U32(9) + std::string("Group\0xy\0", 9), qkGroup, 0x1F000001) +
                            questRecord + entryRecord,
                        false},
                    StoredFileCase{"flagsStoredAsTwo",
                                   headRecord + Stored(Block("Group"), qkGroup, 0x1F000001, 2) +
                                       questRecord + entryRecord,
                                   false},
                    StoredFileCase{"kindWithHighBits",
                                   headRecord + groupRecord + questRecord +
                                       Stored(Block("Entry"), 0x300 | qkFreeEntry, 0x1F000003),
                                   false},
                    StoredFileCase{"recordOfNoKnownKindBetween",
                                   headRecord + groupRecord + Stored(Block("x"), 7, 0x1F000009) +
                                       questRecord + entryRecord,
                                   false},
                    StoredFileCase{"noHead", groupRecord + questRecord + entryRecord, false},
                    StoredFileCase{"damagedAfterTheQuest",
                                   headRecord + groupRecord + questRecord + U32(50) + "abc", false},
                    StoredFileCase{"groupAfterItsQuest",
                                   headRecord + questRecord + groupRecord + entryRecord, true}),
    [](const testing::TestParamInfo<StoredFileCase>& param) { return param.param.name; });

TEST_F(BookChanges, reReadThatFindsNothingNewIsNoChange) {
    GQuestLst first;
    first.LoadData(dat);
    first.ReadJournal(journal);
    ASSERT_TRUE(first.SaveData(dat));
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    EXPECT_FALSE(book.Changed());
}

// Records made in any order, filed and moved: what a save wrote loads as an unchanged book.
TEST_F(BookChanges, savedBookLoadsUnchanged) {
    GQuestLst made;
    std::vector<GQuestRec*> groups, quests;
    for (int i = 0; i < 3; ++i) {
        groups.push_back(new GQuestRec("", "group " + std::to_string(i), qkGroup));
        groups.back()->InsertNew(made.First, made.TakeId());
        for (int j = 0; j < 2; ++j) {
            quests.push_back(new GQuestRec("", "quest " + std::to_string(i * 2 + j), qkQuest));
            quests.back()->InsertNew(made.First, made.TakeId());
            quests.back()->AssignTo(groups[static_cast<std::size_t>(j == 0 ? i : 0)]);
        }
    }
    for (int k = 0; k < 8; ++k) {
        auto* entry = new GQuestRec("day", "entry " + std::to_string(k), qkFreeEntry);
        entry->InsertNew(made.First, made.TakeId());
        if (k % 3 != 0) {
            entry->AssignTo(quests[static_cast<std::size_t>(k) % quests.size()]);
        }
    }
    quests[1]->AssignTo(groups[2]);
    ASSERT_TRUE(made.SaveData(dat));
    EXPECT_FALSE(made.Changed());
    GQuestLst book;
    book.LoadData(dat);
    EXPECT_FALSE(book.Changed());
}

TEST_F(BookChanges, missingFileLeavesAnUnchangedEmptyBook) {
    GQuestLst book;
    book.LoadData(dir.File("none.dat"));
    EXPECT_FALSE(book.Changed());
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
    EXPECT_TRUE(book.Changed());
    EXPECT_TRUE(std::filesystem::exists(unsaved));
    ::chmod(dat.c_str(), 0644);
    EXPECT_TRUE(book.SaveData(dat));
    EXPECT_FALSE(book.Changed());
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
    EXPECT_FALSE(first.UnkeptContent()) << "its copy holds it all";
    EXPECT_TRUE(first.Changed()) << "the copy is no save";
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

TEST_F(BookChanges, rescueCopyHoldsWhatASaveWritesAndLeavesTheDataFile) {
    GQuestLst book;
    book.LoadData(dat);
    book.ReadJournal(journal);
    shown.clear();
    ASSERT_TRUE(book.SaveUnsaved(dat));
    EXPECT_TRUE(book.Changed()) << "the rescue copy is no save";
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
