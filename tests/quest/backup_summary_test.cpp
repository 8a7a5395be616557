// What a backup holds, told without loading it: counts that agree with a load of the same
// bytes, every file a load would not take whole told as unreadable, and the difference from
// the book now by record Id.

#include "common/failing_read.h"
#include "common/fifo_guard.h"
#include "common/temp_dir.h"
#include "quest/backup_summary.h"
#include "quest/book_commands.h"
#include "quest/data_io.h"
#include "quest/save_faults/saved_books.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a book loaded from path holds, counted the way CountBackup counts.
BackupCounts CountsOfLoad(const std::string& path) {
    BackupCounts counts;
    const std::unique_ptr<GQuestLst> book = LoadBackup(path);
    if (book == nullptr) {
        return counts;
    }
    counts.readable = true;
    for (const GQuestRec* rec = book->First->Next; rec != nullptr; rec = rec->Next) {
        counts.groups += rec->Kind == qkGroup;
        counts.quests += rec->Kind == qkQuest;
        counts.entries += rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry;
    }
    return counts;
}

void ExpectCounts(const BackupCounts& counts, bool readable, std::size_t groups, std::size_t quests,
                  std::size_t entries) {
    EXPECT_EQ(counts.readable, readable);
    EXPECT_EQ(counts.groups, groups);
    EXPECT_EQ(counts.quests, quests);
    EXPECT_EQ(counts.entries, entries);
}

std::string Length(std::size_t length) {
    std::string out;
    DataWriter writer([&out](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
    writer.WriteUInt32(static_cast<std::uint32_t>(length));
    writer.Finish();
    return out;
}

// A text block as the data file stores it: the length of bytes, then bytes as given.
std::string Block(const std::string& bytes) {
    return Length(bytes.size()) + bytes;
}

std::string Values(std::int32_t kind, std::uint32_t id) {
    std::string out;
    DataWriter writer([&out](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
    for (const std::uint32_t value : {static_cast<std::uint32_t>(kind), 0u, 0u, id, 0u, 0u}) {
        writer.WriteUInt32(value);
    }
    writer.Finish();
    return out;
}

std::string Record(std::int32_t kind, std::uint32_t id) {
    return Block(std::string("t\0", 2)) + Block(std::string("\0", 1)) +
           Block(std::string("\0", 1)) + Values(kind, id);
}

struct FileCase {
    const char* name;
    std::string bytes;
    bool readable;
    std::size_t groups, quests, entries;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kBook = BytesOf(*MakeBook(6, 20, 'a')); // 1 group, 1 quest, 6 entries

class BackupFiles : public testing::TestWithParam<FileCase> {};

// Each file counted, and counted as its load counts it: the summary never takes a file the
// window could not restore, nor refuses one it could.
TEST_P(BackupFiles, countedAsTheirLoadCountsThem) {
    const FileCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("TOLVANE-2026-12-26-18-05-33.DAT");
    WriteBytes(path, c.bytes);
    const BackupCounts counts = CountBackup(path);
    ExpectCounts(counts, c.readable, c.groups, c.quests, c.entries);
    const BackupCounts loaded = CountsOfLoad(path);
    ExpectCounts(loaded, counts.readable, counts.groups, counts.quests, counts.entries);
    EXPECT_EQ(DifferenceOf(path, BookSnapshot()).readable, c.readable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackupFiles,
    testing::Values(
        FileCase{"aSavedBook", kBook, true, 1, 1, 6}, FileCase{"emptyFile", "", false, 0, 0, 0},
        FileCase{"headAndUnknownKindsNotCounted",
                 Record(qkHead, 0) + Record(7, 9) + Record(qkGroup, 5) + Record(-3, 6) +
                     Record(0x104, 8), // the low byte counts: a filed entry
                 true, 1, 0, 1},
        FileCase{"bytesAfterTheTextsZero",
                 Block(std::string("ab\0cd", 5)) + Block(std::string("\0", 1)) +
                     Block(std::string("n\0x", 3)) + Values(qkFreeEntry, 1),
                 true, 0, 0, 1},
        FileCase{"cutInsideTheLastRecord", kBook.substr(0, kBook.size() - 1), false, 0, 0, 0},
        FileCase{"cutInsideALengthField", kBook + Record(qkGroup, 99).substr(0, 2), false, 0, 0, 0},
        FileCase{"blockOfLengthZero",
                 kBook + std::string(4, '\0') + Block(std::string("\0", 1)) +
                     Block(std::string("\0", 1)) + Values(qkGroup, 99),
                 false, 0, 0, 0},
        FileCase{"blockWithoutItsZero",
                 kBook + Block("abc") + Block(std::string("\0", 1)) + Block(std::string("\0", 1)) +
                     Values(qkGroup, 99),
                 false, 0, 0, 0},
        FileCase{"noteWithoutItsZero",
                 kBook + Block(std::string("\0", 1)) + Block(std::string("\0", 1)) + Block("note") +
                     Values(qkGroup, 99),
                 false, 0, 0, 0},
        FileCase{"blockPastTheEnd", kBook + Length(100) + std::string("ab\0", 3), false, 0, 0, 0}));

// A book whose records cross the pieces the file is read in, one larger than a piece: the
// counts are those of every record, not of the first piece.
TEST(BackupSummary, countsABookLargerThanItsReadPieces) {
    TempDir dir;
    auto book = MakeBook(3000, 700, 'b');
    auto* huge = new GQuestRec("", std::string(3u << 20, 'h'), qkFreeEntry);
    huge->InsertNew(book->First, ++book->LastId);
    const std::string path = dir.File("big.dat");
    WriteBytes(path, BytesOf(*book));
    ExpectCounts(CountBackup(path), true, 1, 1, 3001);

    // The same file cut one byte short at its end, inside the huge entry.
    WriteBytes(path, BytesOf(*book).substr(0, std::filesystem::file_size(path) - 1));
    ExpectCounts(CountBackup(path), false, 0, 0, 0);
}

TEST(BackupSummary, notARegularFileOrGoneIsUnreadable) {
    TempDir dir;
    ExpectCounts(CountBackup(dir.File("missing.dat")), false, 0, 0, 0);
    ExpectCounts(CountBackup(dir.Path().string()), false, 0, 0, 0);
    FifoGuard fifo(dir.File("fifo.dat"));
    ExpectCounts(CountBackup(dir.File("fifo.dat")), false, 0, 0, 0);
    EXPECT_FALSE(fifo.TimedOut()) << "the FIFO was opened as a file that blocks";
}

// Wherever the disk fails, even where a record ends, the copy is no book to go back to.
TEST(BackupSummary, aReadErrorPartWayMakesItUnreadable) {
    TempDir dir;
    const std::string path = dir.File("book.dat");
    WriteBytes(path, kBook);
    constexpr std::size_t kHeadEnds = 39;
    for (const std::size_t failAt : {std::size_t{0}, kHeadEnds, kBook.size() / 2}) {
        SetReadFunction(ReadFailingAfter(failAt));
        const BackupCounts counts = CountBackup(path);
        SetReadFunction(::read);
        SCOPED_TRACE(failAt);
        ExpectCounts(counts, false, 0, 0, 0);
    }
}

// Another user (the program as someone else) who may not read the file.
TEST(BackupSummary, aFileWithoutReadPermissionIsUnreadable) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a child as another user";
    }
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.File("book.dat");
    WriteBytes(path, kBook);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        ::_exit(CountBackup(path).readable ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read as another user; 2: could not become one";
}

// The book after the backup: two entries added, one gone, a note of an entry and one of a
// quest changed. The difference is told from the snapshot on another thread, as the dialog
// asks for it.
TEST(BackupSummary, differenceFromTheBookByRecordId) {
    TempDir dir;
    auto book = MakeBook(5, 10, 'c');
    std::vector<GQuestRec*> entries;
    GQuestRec* quest = nullptr;
    for (GQuestRec* rec = book->First->Next; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkQuest) {
            quest = rec;
        } else if (rec->Kind == qkFreeEntry || rec->Kind == qkFiledEntry) {
            entries.push_back(rec);
        }
    }
    ASSERT_EQ(entries.size(), 5u);
    ASSERT_NE(quest, nullptr);
    entries[0]->Note = "kept";
    entries[3]->Note = "old";
    const std::string path = dir.File("backup.dat");
    WriteBytes(path, BytesOf(*book));
    const BookSnapshot same = SnapshotOf(*book);
    EXPECT_EQ(DifferenceOf(path, same), (BackupDifference{true, 0, 0, 0}));

    for (int i = 0; i < 2; ++i) {
        auto* entry = new GQuestRec("day", "new " + std::to_string(i), qkFreeEntry);
        entry->InsertNew(book->First, ++book->LastId);
    }
    entries[1]->Unlink();
    delete entries[1];
    entries[3]->Note = "a note";
    quest->Note = "changed";
    const BookSnapshot snapshot = SnapshotOf(*book);
    auto difference =
        std::async(std::launch::async, [&path, &snapshot] { return DifferenceOf(path, snapshot); });
    EXPECT_EQ(difference.get(), (BackupDifference{true, 1, 2, 2}));

    WriteBytes(path, kBook.substr(0, 10));
    EXPECT_EQ(DifferenceOf(path, snapshot), BackupDifference());
}

} // namespace
