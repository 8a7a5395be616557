/*
 * Writes data files byte by byte or through the book's own save, loads them, and compares the
 * resulting chain, counters and flags, then saves again to see what reaches the disk. The helpers
 * at the top build stored records without the book's code, so a wrong layout cannot cancel itself
 * out between save and load. The DataFile fixture gives a test its own folder and collects the
 * message boxes; the fixtures derived from it add parameter tables. Later tests swap the read,
 * link and message functions for failing or scripted ones, and these have to be put back before
 * the objects they capture are gone.
 */
#include "common/failing_read.h"
#include "common/fifo_guard.h"
#include "common/stored_record.h"
#include "common/temp_dir.h"
#include "common/without_file_override.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "quest/quest_lst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Stored = StoredRecord;

// Every stored field of every record, in chain order, head included.
std::vector<Stored> Records(const GQuestLst& book) {
    return StoredRecords(book.First);
}

// Lowest byte first, whatever the machine's own byte order: 301 is 0x12D and gives 2D 01 00 00.
std::string U32(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

// One record as the data file stores it.
std::string RecordBytes(const std::string& text, std::uint32_t kind, std::uint32_t id,
                        std::uint32_t owner = 0) {
    // The text is followed by an empty date and an empty note, in that stored order. A length
    // counts the closing 0, so "G" is stored as 2, 'G', 0, and an empty text still takes five
    // bytes. With the six values of four bytes a record takes 39 bytes plus its texts.
    std::string out;
    for (const std::string& s : {text, std::string(), std::string()}) {
        out += U32(static_cast<std::uint32_t>(s.size() + 1)) + s + '\0';
    }
    // The order is kind, Done, Seen, Id, OwnerId, Expanded. Expanded comes last, away from the
    // other two flags, and all three are 0 here; RecordWith is the helper for other flag values.
    return out + U32(kind) + U32(0) + U32(0) + U32(id) + U32(owner) + U32(0);
}

// The three flags as stored: Done, Seen and Expanded.
struct StoredFlags {
    std::uint32_t done, seen, expanded;
};

// A record whose text block is given whole (length and bytes as stored), and whose flags hold
// the values given.
std::string RecordWith(const std::string& textBlock, std::uint32_t kind, std::uint32_t id,
                       StoredFlags flags = {0, 0, 0}) {
    // The stored form of an empty text: length 1, then the 0 it counts. The text block goes in
    // front unchecked, so a caller can pass one whose length and bytes disagree.
    const std::string empty = U32(1) + '\0';
    return textBlock + empty + empty + U32(kind) + U32(flags.done) + U32(flags.seen) + U32(id) +
           U32(0) + U32(flags.expanded);
}

class DataFile : public testing::Test {
protected:
    // Has to stay declared before dat, whose initialiser calls it: members are initialised in the
    // order of their declaration.
    TempDir dir;
    std::string dat = dir.File("TOLVANE.DAT");
    std::vector<std::string> shown;
    void SetUp() override {
        // The handler keeps a pointer to this fixture, so TearDown takes it away before the
        // fixture is destroyed. A derived fixture that overrides TearDown has to call this one as
        // well.
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType, TMsgDlgBtn) {
            shown.push_back(text);
            return mrOk;
        });
    }
    void TearDown() override { SetMessageDlgHandler(nullptr); }
};

// The sizes add up as 39 for the head and 39 + 2 for each of the two records, 121 in all.
// Comparing with a stored fixture pins the format itself; a round trip alone would also pass if
// save and load changed together.
TEST_F(DataFile, exampleBookIsStoredAsTheKnown121Bytes) {
    GQuestLst book;
    auto* group = new GQuestRec("", "Ab", qkGroup);
    group->InsertNew(book.First, ++book.LastId);
    auto* quest = new GQuestRec("", "Qt", qkQuest);
    quest->InsertNew(book.First, ++book.LastId);
    quest->AssignTo(group);
    quest->Done = true;
    group->Expanded = true;
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat), Fixture("group-and-quest.dat"));
    EXPECT_TRUE(shown.empty());

    GQuestLst loaded;
    ASSERT_TRUE(loaded.LoadData(dat));
    EXPECT_EQ(Records(loaded), Records(book));
    // Ids start after 0x1F000000 and two records were inserted. The loaded book must go on from
    // the same number, or its next record would repeat an Id already in use.
    EXPECT_EQ(loaded.LastId, 0x1F000002u);
    EXPECT_FALSE(loaded.LoadDamaged());
    // The count includes the stored head, which is why it is one more than the records the user
    // sees.
    EXPECT_EQ(loaded.RecordsLoaded(), 3u);
}

TEST_F(DataFile, emptyBookIsThe39ByteHead) {
    GQuestLst book;
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat), Fixture("empty-book.dat"));
}

TEST_F(DataFile, missingOrEmptyFileGivesAnEmptyBookSilently) {
    // The first pass loads with no file there, the second with a file of 0 bytes. Neither is
    // damage: a new user must not be told that a book was lost.
    for (bool create : {false, true}) {
        if (create) {
            WriteBytes(dat, "");
        }
        GQuestLst book;
        EXPECT_TRUE(book.LoadData(dat));
        EXPECT_EQ(book.First->Next, nullptr);
        EXPECT_EQ(book.LastId, 0x1F000000u);
        EXPECT_FALSE(book.LoadDamaged());
    }
    EXPECT_TRUE(shown.empty());
}

// Only the lowest byte of the kind decides: 258 is 0x102, so its low byte is 2, a group. The
// second record of kind 0 and the one of kind 5 do not enter the chain, yet RecordsLoaded counts
// them, which gives 5 for a chain of two.
TEST_F(DataFile, storedKindsAreReadByTheirLowByte) {
    // A stored head with the largest Id, kind 258 read as a group, kind 5 kept out.
    WriteBytes(dat, RecordBytes("", 0, 0) + RecordBytes("G", 258, 0x1F000005) +
                        RecordBytes("H", 0, 0x2F000000) + RecordBytes("X", 5, 0x1F000009) +
                        RecordBytes("E", 1, 0x1F000003));
    GQuestLst book;
    ASSERT_TRUE(book.LoadData(dat));
    std::vector<std::string> texts;
    for (const GQuestRec* r = book.First->Next; r != nullptr; r = r->Next) {
        texts.emplace_back(r->Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"G", "E"}));
    EXPECT_EQ(book.First->Next->Kind, qkGroup);
    // Highest stored Id wins even if its record is left out, so a new record cannot be given a
    // number that some stored record already had.
    EXPECT_EQ(book.LastId, 0x2F000000u); // the dropped head's Id still counts
    EXPECT_EQ(book.RecordsLoaded(), 5u);
}

// The file holds E1, Q1, G1, Q2, G2, E2 and the chain must be kind 2, then kind 3, then kinds 1
// and 4 together. Within such a part the order of the file stays: E1 of kind 1 remains before E2
// of kind 4.
TEST_F(DataFile, recordsOutOfKindOrderAreBroughtIntoOrder) {
    WriteBytes(dat, RecordBytes("E1", 1, 10) + RecordBytes("Q1", 3, 11, 12) +
                        RecordBytes("G1", 2, 12) + RecordBytes("Q2", 3, 13, 12) +
                        RecordBytes("G2", 2, 14) + RecordBytes("E2", 4, 15, 11));
    GQuestLst book;
    book.LoadData(dat);
    std::vector<std::string> texts;
    for (const GQuestRec* r = book.First->Next; r != nullptr; r = r->Next) {
        texts.emplace_back(r->Text);
        // Moving a record means mending links in both directions; walking by Next alone would not
        // notice a stale Prev.
        EXPECT_EQ(r->Prev->Next, r);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"G1", "G2", "Q1", "Q2", "E1", "E2"}));
    // The stored Ids run from 10 to 15. Taking the largest of them as it is would set the counter
    // back below its start value.
    EXPECT_EQ(book.LastId, 0x1F000000u); // no stored Id is above the start value
}

TEST_F(DataFile, cyrillicAndLongTextsComeBackByteForByte) {
    GQuestLst book;
    const std::string journal = Fixture("journal-cp1251.htm");
    auto* entry = new GQuestRec("", "", qkFreeEntry);
    entry->InsertNew(book.First, ++book.LastId);
    entry->Text = journal.substr(0, 300);
    // Bytes that a conversion would be likely to spoil: Cyrillic letters, a CR LF pair, 0x98,
    // which has no character in windows-1251, and 0xFF.
    entry->Note = "\xCA\xEE\xEC\xEC\xE5\xED\xF2\r\n\x98\xFF";
    ASSERT_TRUE(book.SaveData(dat));
    const std::string bytes = ReadBytes(dat);
    // The head takes the first 39 bytes, so the entry's text length stands right after it: 300
    // bytes and the closing 0 make 301.
    EXPECT_EQ(bytes.substr(39, 4), U32(301));
    GQuestLst loaded;
    loaded.LoadData(dat);
    EXPECT_EQ(Records(loaded), Records(book));
}

// The seed is fixed, so a round that fails fails again in the next run, and the round's number in
// the message is enough to find it.
TEST_F(DataFile, randomBooksRoundTrip) {
    std::minstd_rand random(20261222);
    const auto text = [&random] {
        std::string s(random() % 40, ' ');
        for (char& c : s) {
            // A text ends at its first 0 byte when it is read back, so a 0 inside one could not
            // survive the round trip.
            c = static_cast<char>(1 + random() % 255); // any byte but 0
        }
        return s;
    };
    for (int round = 0; round < 20; ++round) {
        GQuestLst book;
        std::vector<std::uint32_t> groups, quests;
        for (int i = 0; i < 60; ++i) {
            const auto kind = static_cast<RecordKind>(1 + random() % 4);
            auto* rec = new GQuestRec(text(), text(), kind);
            rec->Note = text();
            rec->Done = random() % 2 != 0;
            rec->Seen = random() % 2 != 0;
            rec->Expanded = random() % 2 != 0;
            // Steps of 1 to 3 leave gaps between the Ids but keep them rising, so the largest
            // stored Id is the book's LastId, which the check after the load relies on.
            book.LastId += static_cast<std::uint32_t>(1 + random() % 3);
            rec->InsertNew(book.First, book.LastId);
            // Owners are drawn from records made earlier: a quest from the groups so far, a filed
            // entry from the quests that have a group. A record that comes before there is
            // anything to choose from keeps the OwnerId it was made with.
            if (kind == qkGroup) {
                groups.push_back(rec->Id);
            } else if (kind == qkQuest && !groups.empty()) {
                rec->OwnerId = groups[random() % groups.size()];
                quests.push_back(rec->Id);
            } else if (kind == qkFiledEntry && !quests.empty()) {
                rec->OwnerId = quests[random() % quests.size()];
            }
        }
        ASSERT_TRUE(book.SaveData(dat));
        GQuestLst loaded;
        loaded.LoadData(dat);
        ASSERT_EQ(Records(loaded), Records(book)) << "round " << round;
        EXPECT_EQ(loaded.LastId, book.LastId);
    }
}

// Size 0, 39 and 80 fall between records and look like complete shorter files, so they are no
// damage. At size 100, for example, two records are whole, the load is damaged and one record
// follows the head.
TEST_F(DataFile, truncatedAtEveryOffsetKeepsTheWholeRecordsBeforeIt) {
    const std::string full = Fixture("group-and-quest.dat");
    const std::size_t ends[] = {39, 80, 121}; // where each record ends
    for (std::size_t size = 0; size < full.size(); ++size) {
        WriteBytes(dat, full.substr(0, size));
        GQuestLst book;
        ASSERT_TRUE(book.LoadData(dat));
        std::size_t whole = 0;
        while (whole < 3 && ends[whole] <= size) {
            ++whole;
        }
        const bool damaged = size != 0 && size != 39 && size != 80;
        EXPECT_EQ(book.LoadDamaged(), damaged) << size;
        EXPECT_EQ(book.RecordsLoaded(), whole) << size;
        std::size_t inChain = 0;
        for (const GQuestRec* r = book.First->Next; r != nullptr; r = r->Next) {
            ++inChain;
        }
        // The head is among the whole records but is not counted by the walk, which starts after
        // it. With no whole record the walk finds nothing, and the subtraction has to be avoided
        // because the type is unsigned.
        EXPECT_EQ(inChain, whole > 0 ? whole - 1 : 0) << size;
    }
}

// A file of some megabytes, with one text larger than any piece a reader would read of it at
// first, cut wherever a piece's end may fall: at and around every 64 KiB, and anywhere.
TEST_F(DataFile, largeFileCutAnywhereKeepsTheWholeRecordsBeforeTheCut) {
    std::minstd_rand random(1251);
    const auto text = [&random](std::size_t size) {
        std::string s(size, ' ');
        for (char& c : s) {
            c = static_cast<char>(1 + random() % 255);
        }
        return s;
    };
    GQuestLst book;
    // Kept in ascending order, as the binary search for a cut needs it.
    std::vector<std::size_t> ends = {39}; // where each record ends, the head's first
    for (int i = 0; i < 1500; ++i) {
        // Record 700 alone has a text of 1500000 bytes, so it spans many of the 64 KiB marks at
        // which the file is cut below; the other texts stay under 2000 bytes.
        auto* rec = new GQuestRec(text(random() % 30), text(i == 700 ? 1500000 : random() % 2000),
                                  static_cast<RecordKind>(1 + i % 4));
        rec->Note = text(random() % 3 == 0 ? random() % 200 : 0);
        rec->Seen = i % 3 == 0;
        rec->InsertNew(book.First, ++book.LastId);
    }
    // The ends are added up along the finished chain and not while inserting, because the file
    // follows the chain and records of mixed kinds need not stand there in the order they were
    // made. The 39 is what a record takes without its texts.
    for (const GQuestRec* r = book.First->Next; r != nullptr; r = r->Next) {
        ends.push_back(ends.back() + 39 + r->Text.size() + r->Date.size() + r->Note.size());
    }
    ASSERT_TRUE(book.SaveData(dat));
    const std::string full = ReadBytes(dat);
    // Guards the arithmetic above: if the sizes did not add up to the file, the expectations for
    // the cuts would be wrong too.
    ASSERT_EQ(full.size(), ends.back());
    const std::vector<Stored> records = Records(book);

    // The uncut file goes first, as the case in which no record is missing and nothing is damaged.
    std::vector<std::size_t> cuts = {full.size()};
    for (std::size_t at = std::size_t{64} << 10; at < full.size(); at += std::size_t{64} << 10) {
        // Around the first mark these are 65535, 65536, 65537 and 65541: just before a possible
        // end of a piece, on it, and a byte or a few after it, where a length or value would be
        // split between two reads.
        cuts.insert(cuts.end(), {at - 1, at, at + 1, at + 5});
    }
    for (int i = 0; i < 20; ++i) {
        cuts.push_back(random() % full.size());
        // Random offsets seldom hit a record's end, so some cuts are taken from the ends
        // themselves to try the undamaged outcome as well.
        cuts.push_back(ends[random() % ends.size()]);
    }
    for (const std::size_t cut : cuts) {
        WriteBytes(dat, full.substr(0, cut));
        GQuestLst loaded;
        ASSERT_TRUE(loaded.LoadData(dat));
        // Counts the ends that are not past the cut: a cut at 39 gives 1, because the head is then
        // whole, and a cut at 38 gives 0.
        const auto whole = static_cast<std::size_t>(
            std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        // Without a whole record any byte at all is damage, while an empty file is not. Otherwise
        // the load is clean only if the last whole record ends exactly at the cut.
        EXPECT_EQ(loaded.LoadDamaged(), whole == 0 ? cut != 0 : ends[whole - 1] != cut) << cut;
        EXPECT_EQ(loaded.RecordsLoaded(), whole) << cut;
        // A book has a head of its own even if none could be read, so at least one record is
        // expected in the chain.
        const std::vector<Stored> kept(
            records.begin(),
            records.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(whole, 1)));
        EXPECT_EQ(Records(loaded), kept) << cut;
    }
}

TEST_F(DataFile, corruptLengthsStopTheLoadAtTheDamage) {
    const std::string good = RecordBytes("", 0, 0) + RecordBytes("G", 2, 0x1F000001);
    // An empty text, another one and a kind, which is what may follow a record's first text. The
    // size is given because the literal holds 0 bytes and would otherwise end at the first of
    // them.
    const std::string tail = std::string("\x01\0\0\0\0", 5) + U32(1) + '\0' + U32(2);
    // A length of 0 is impossible, since the closing 0 is counted. A length of 20 takes "abc", the
    // 14 bytes of tail and three bytes of the next record, so the next length is read from 00 61
    // 66 74, far more than the file holds. In the last row the fields after the text are well
    // formed, and the missing 0 alone has to stop the load.
    const std::vector<std::string> damage = {
        U32(0) + tail,          // a length of 0
        U32(0xFFFFFFFF) + tail, // a length far past the end
        U32(20) + "abc" + tail, // a length just past the end
        U32(3) + "abc" + U32(1) + '\0' + U32(1) + '\0' + U32(2) +
            std::string(20, '\0'), // no 0 byte
    };
    for (const std::string& bad : damage) {
        // The intact record behind the damage must not turn up in the book: once a length is wrong
        // there is no telling where the next record starts, so the load ends there and does not
        // search for one.
        WriteBytes(dat, good + bad + RecordBytes("after", 2, 0x1F000002));
        GQuestLst book;
        ASSERT_TRUE(book.LoadData(dat));
        EXPECT_TRUE(book.LoadDamaged());
        EXPECT_EQ(book.RecordsLoaded(), 2u);
        ASSERT_NE(book.First->Next, nullptr);
        EXPECT_EQ(book.First->Next->Text, "G");
        EXPECT_EQ(book.First->Next->Next, nullptr);
    }
}

// Any stored flag other than 0 reads as true, and is written back as 1.
struct FlagsCase {
    const char* name;
    StoredFlags stored;
    bool done, seen, expanded;
};

// GoogleTest finds this by its name and the argument's type, and uses it when it prints a
// parameter; without it a failure would show the raw bytes of the struct.
void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, beside the one DataFile already derives from.
class StoredFlagValues : public DataFile, public testing::WithParamInterface<FlagsCase> {};

TEST_P(StoredFlagValues, readAsTrueUnlessZero) {
    const FlagsCase& c = GetParam();
    // The stored length is 3 for two letters because the closing 0 counts.
    const std::string quest = U32(3) + "Qt" + '\0';
    WriteBytes(dat, RecordBytes("", 0, 0) + RecordWith(quest, qkQuest, 0x1F000001, c.stored));
    GQuestLst book;
    ASSERT_TRUE(book.LoadData(dat));
    ASSERT_FALSE(book.LoadDamaged());
    const GQuestRec* rec = book.First->Next;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Done, c.done);
    EXPECT_EQ(rec->Seen, c.seen);
    EXPECT_EQ(rec->Expanded, c.expanded);

    ASSERT_TRUE(book.SaveData(dat));
    // A value such as 0x100 is not kept: the book holds a bool, so the file written afterwards has
    // 1 there and differs from the one that was loaded.
    const StoredFlags written{c.done ? 1u : 0u, c.seen ? 1u : 0u, c.expanded ? 1u : 0u};
    EXPECT_EQ(ReadBytes(dat),
              RecordBytes("", 0, 0) + RecordWith(quest, qkQuest, 0x1F000001, written));
}

// The value 0x100 would be missed by a reader that looks at the low byte, as is right for the kind
// but not for a flag, and 0x80000000 by one that tests a signed value for being above 0. Rows with
// one flag set show that the three are not mixed up.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredFlagValues,
    testing::Values(
        FlagsCase{"allZero", {0, 0, 0}, false, false, false},
        FlagsCase{"allOne", {1, 1, 1}, true, true, true},
        FlagsCase{"doneAllBitsSet", {0xFFFFFFFF, 0, 0}, true, false, false},
        FlagsCase{"seenTwo", {0, 2, 0}, false, true, false},
        FlagsCase{"expandedOnlyInTheSecondByte", {0, 0, 0x100}, false, false, true},
        FlagsCase{"onlyTheHighestBit", {0x80000000, 0x80000000, 0x80000000}, true, true, true}),
    [](const testing::TestParamInfo<FlagsCase>& row) { return std::string(row.param.name); });

// A text block is read up to its first 0 byte and skipped whole: what follows that 0 inside
// the block is not text, and the next field starts after the block's stated length.
struct TextBlockCase {
    const char* name;
    std::string block; // length and bytes, as stored
    std::string text;
    // If set, the load stops in this record, and the text of the row is not compared.
    bool damaged;
};

void PrintTo(const TextBlockCase& c, std::ostream* os) {
    *os << c.name;
}

class TextBlock : public DataFile, public testing::WithParamInterface<TextBlockCase> {};

TEST_P(TextBlock, givesTheTextUpToItsFirstZero) {
    const TextBlockCase& c = GetParam();
    // Seen and Expanded are set and a further record follows, so a block skipped by the wrong
    // number of bytes shows up in the fields behind it even if its text came out right.
    WriteBytes(dat, RecordBytes("", 0, 0) + RecordWith(c.block, qkGroup, 0x1F000001, {0, 1, 1}) +
                        RecordBytes("after", qkGroup, 0x1F000002));
    GQuestLst book;
    ASSERT_TRUE(book.LoadData(dat));
    EXPECT_EQ(book.LoadDamaged(), c.damaged);
    if (c.damaged) {
        // The one record is the head. The record named "after" must not be reached through a
        // damaged one.
        EXPECT_EQ(book.RecordsLoaded(), 1u);
        EXPECT_EQ(book.First->Next, nullptr);
        return;
    }
    const std::vector<Stored> records = Records(book);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], (Stored{c.text, "", "", qkGroup, false, true, true, 0x1F000001, 0}));
    EXPECT_EQ(records[1].text.size(), c.text.size());
    EXPECT_EQ(records[2], (Stored{"after", "", "", qkGroup, false, false, false, 0x1F000002, 0}));
}

// The strings are given their sizes because a literal with a 0 inside would be cut at it. In the
// rows without a 0, the next block's length, 01 00 00 00, follows at once: a search running a
// little past the stated length would find a 0 there and take the damage for a good text.
INSTANTIATE_TEST_SUITE_P(
    Table, TextBlock,
    testing::Values(TextBlockCase{"endsWithItsZero", U32(3) + std::string("ab\0", 3), "ab", false},
                    TextBlockCase{"zeroBeforeItsEnd", U32(6) + std::string("ab\0cd\0", 6), "ab",
                                  false},
                    TextBlockCase{"zeroBeforeItsEndAndNoneAtIt", U32(5) + std::string("ab\0cd", 5),
                                  "ab", false},
                    TextBlockCase{"onlyAZero", U32(1) + std::string(1, '\0'), "", false},
                    TextBlockCase{"zeroFirstOfMany", U32(4) + std::string("\0xyz", 4), "", false},
                    TextBlockCase{"noZero", U32(2) + std::string("ab"), "", true},
                    // Long blocks, looked through many bytes at a time, and the bytes after
                    // them, which hold zeros, are no part of them.
                    TextBlockCase{"longEndsWithItsZero", U32(40) + std::string(39, 'x') + '\0',
                                  std::string(39, 'x'), false},
                    TextBlockCase{"longZeroPastAPieceOfSixteen",
                                  U32(40) + std::string(17, 'x') + '\0' + std::string(22, 'y'),
                                  std::string(17, 'x'), false},
                    TextBlockCase{"longNoZero", U32(40) + std::string(40, 'x'), "", true}),
    [](const testing::TestParamInfo<TextBlockCase>& row) { return std::string(row.param.name); });

// A folder under the file's name is reported as damage with no record read, and not as an
// unreadable file as in the table further on.
TEST_F(DataFile, folderCountsAsDamaged) {
    std::filesystem::create_directory(dat);
    GQuestLst book;
    EXPECT_TRUE(book.LoadData(dat));
    EXPECT_TRUE(book.LoadDamaged());
    EXPECT_EQ(book.RecordsLoaded(), 0u);
    EXPECT_TRUE(shown.empty()); // the main window tells the user, not the book
}

// A data file that is there but cannot be read: the book stays empty, the reason is the
// system's, and nothing promises a .bad copy.
struct UnreadableCase {
    const char* name;
    // Puts at the path something that cannot be loaded as a book.
    std::function<void(const std::string& dat)> make;
    std::string reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableDataFile : public DataFile, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableDataFile, loadsNothingAndTellsWhy) {
    const UnreadableCase& c = GetParam();
    c.make(dat);
    GQuestLst book;
    {
        // The block ends the guard's life right after the load, so the checks that follow run
        // outside it. A privileged process can read a file whose mode forbids it, and then the row
        // without read permission would load a book.
        const WithoutFileOverride asAUser;
        EXPECT_TRUE(book.LoadData(dat));
    }
    EXPECT_TRUE(book.LoadUnreadable());
    EXPECT_FALSE(book.LoadDamaged());
    EXPECT_EQ(book.UnreadableReason(), c.reason);
    EXPECT_EQ(book.First->Next, nullptr);
    EXPECT_TRUE(shown.empty()); // the main window tells the user, not the book
}

// A book whose bytes could not be read is kept as .bad by the first save: hard-linked, or
// where links fail moved aside, since a file that may not be read cannot be copied.
TEST_F(DataFile, unreadableFileIsKeptAsBadByTheFirstSave) {
    // The first pass leaves links to the system. The second makes each attempt fail with EXDEV,
    // the error for a link across file systems, so that the old file has to be kept another way.
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "with hard links" : "without hard links");
        // Otherwise the second pass could find the .bad file of the first and pass without
        // anything having been kept.
        std::filesystem::remove(dat + ".bad");
        WriteBytes(dat, Fixture("group-and-quest.dat"));
        ::chmod(dat.c_str(), 0200);
        if (!links) {
            SetLinkFunction([](int, const char*, int, const char*) {
                errno = EXDEV;
                return -1;
            });
        }
        GQuestLst book;
        {
            const WithoutFileOverride asAUser;
            book.LoadData(dat);
            ASSERT_TRUE(book.LoadUnreadable());
            EXPECT_TRUE(book.KeepsOldFileAsBad());
            // The save runs under the guard too. Outside it a privileged process could read the
            // old file and copy it, and the test would not show that linking and moving do without
            // reading.
            EXPECT_TRUE(book.SaveData(dat));
        }
        SetLinkFunction(nullptr);
        // Neither a hard link nor a move changes the mode, so the kept file is still without read
        // permission and needs this way of reading it.
        EXPECT_EQ(ReadBytesWhateverTheMode(dat + ".bad"), Fixture("group-and-quest.dat"));
        // Nothing could be read, so the book that was saved is an empty one, the head alone.
        EXPECT_EQ(ReadBytes(dat), Fixture("empty-book.dat"));
        EXPECT_TRUE(shown.empty());

        // Kept once: the next save replaces the file it wrote itself.
        WriteBytes(dat + ".bad", "kept");
        // The marker written just before would be overwritten if this save put a file aside again.
        EXPECT_TRUE(book.SaveData(dat));
        EXPECT_EQ(ReadBytesWhateverTheMode(dat + ".bad"), "kept");
    }
}

// A FIFO or a device holds no book to replace, and replacing one a link leads to would harm
// the system: nothing is written.
TEST_F(DataFile, saveOverAFifoOrALinkToOneWritesNothing) {
    const std::string fifo = dir.File("fifo");
    FifoGuard guard(fifo);
    ASSERT_TRUE(guard.Made());
    // A relative target is looked up from the link's own folder, so dat leads to the FIFO beside
    // it.
    std::filesystem::create_symlink("fifo", dat);
    GQuestLst book;
    EXPECT_FALSE(book.SaveData(dat));
    EXPECT_FALSE(book.SaveData(fifo));
    // One message for each refused save.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(dat));
    // The FIFO and the link are the only entries, so neither save left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

// The link names itself, so opening it ends in ELOOP. Reading /dev/zero would succeed and never
// come to an end, so that row can be refused only by looking at what sort of file it is; the
// reason is therefore the program's own text and not the system's.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableDataFile,
    testing::Values(UnreadableCase{"noReadPermission",
                                   [](const std::string& dat) {
                                       WriteBytes(dat, Fixture("group-and-quest.dat"));
                                       ::chmod(dat.c_str(), 0200);
                                   },
                                   std::strerror(EACCES)},
                    UnreadableCase{"symbolicLinkLoop",
                                   [](const std::string& dat) {
                                       std::filesystem::create_symlink("TOLVANE.DAT", dat);
                                   },
                                   std::strerror(ELOOP)},
                    UnreadableCase{"device",
                                   [](const std::string& dat) {
                                       std::filesystem::create_symlink("/dev/zero", dat);
                                   },
                                   Cp1251("это не обычный файл")}),
    [](const testing::TestParamInfo<UnreadableCase>& row) { return std::string(row.param.name); });

// Opening a FIFO for reading normally blocks until some process opens it for writing, and here
// nobody does. The load has to come back by itself, with the reason used for a device.
TEST_F(DataFile, fifoIsNeverWaitedOn) {
    FifoGuard guard(dat);
    ASSERT_TRUE(guard.Made());
    GQuestLst book;
    EXPECT_TRUE(book.LoadData(dat));
    EXPECT_FALSE(guard.TimedOut()) << "loading waited for a writer";
    EXPECT_TRUE(book.LoadUnreadable());
    EXPECT_EQ(book.UnreadableReason(), Cp1251("это не обычный файл"));
    EXPECT_EQ(book.First->Next, nullptr);
}

// A disk that fails part-way through the data file: the load is a damaged one, keeping the
// records read whole before the failure, and the first save keeps the file as .bad.
struct ReadErrorCase {
    const char* name;
    // Where the read fails, given where each record ends (the head's first).
    std::function<std::size_t(const std::vector<std::size_t>& ends)> failAt;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadErrorInTheDataFile : public DataFile, public testing::WithParamInterface<ReadErrorCase> {
protected:
    // Runs even if an ASSERT left the test before its own reset, so a failing read function cannot
    // reach the next test.
    void TearDown() override {
        SetReadFunction(::read);
        DataFile::TearDown();
    }
};

// A book of a group and 400 entries of a fixed size, larger in all than the pieces the
// reader reads at a time, saved to dat; where each record ends in the file, the head's first.
std::vector<std::size_t> SaveFixedSizeBook(GQuestLst& book, const std::string& dat) {
    auto* group = new GQuestRec("", "G", qkGroup);
    group->InsertNew(book.First, ++book.LastId);
    // The head ends at 39 and the group, with its one-letter text, at 79. Each entry then takes 39
    // + 1000 + 6 = 1045 bytes, which makes 418079 for the whole file.
    std::vector<std::size_t> ends = {39, 39 + 39 + 1};
    for (int i = 0; i < 400; ++i) {
        auto* entry = new GQuestRec("1 June", std::string(1000, static_cast<char>('a' + i % 26)),
                                    qkFreeEntry);
        entry->InsertNew(book.First, ++book.LastId);
        ends.push_back(ends.back() + 39 + 1000 + 6);
    }
    // An ASSERT cannot be used in a function that returns a value; the callers notice a failed
    // save by its missing or wrong bytes.
    EXPECT_TRUE(book.SaveData(dat));
    return ends;
}

TEST_P(ReadErrorInTheDataFile, keepsWhatWasReadWholeAsADamagedFile) {
    GQuestLst book;
    const std::vector<std::size_t> ends = SaveFixedSizeBook(book, dat);
    const std::string full = ReadBytes(dat);
    ASSERT_EQ(full.size(), ends.back());
    const std::vector<Stored> records = Records(book);

    const std::size_t failAt = GetParam().failAt(ends);
    // For the row insideARecord the read fails at 2169 + 7 = 2176, which leaves four whole
    // records: the head, the group and two entries.
    const auto readWhole =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), failAt) - ends.begin());
    SetReadFunction(ReadFailingAfter(failAt));
    GQuestLst loaded;
    ASSERT_TRUE(loaded.LoadData(dat));
    SetReadFunction(::read);
    // Damaged even if the failure falls exactly on a record's end, where a file that simply
    // stopped would pass as whole. A failure at offset 0 counts as damage too and not as
    // unreadable, since the file could be opened.
    EXPECT_TRUE(loaded.LoadDamaged()) << "taken as whole";
    EXPECT_FALSE(loaded.LoadUnreadable());
    EXPECT_EQ(loaded.RecordsLoaded(), readWhole);
    const std::vector<Stored> kept = Records(loaded);
    ASSERT_EQ(kept.size(), std::max<std::size_t>(readWhole, 1)); // the book's own head at least
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), records.begin()));
    EXPECT_EQ(ReadBytes(dat), full);

    EXPECT_TRUE(loaded.KeepsOldFileAsBad());
    ASSERT_TRUE(loaded.SaveData(dat));
    // The reading works again by now, and the kept file has every byte, including the records the
    // load could not reach.
    EXPECT_EQ(ReadBytes(dat + ".bad"), full);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadErrorInTheDataFile,
    testing::Values(ReadErrorCase{"atTheStart", [](const std::vector<std::size_t>&) { return 0; }},
                    ReadErrorCase{"afterTheHead",
                                  [](const std::vector<std::size_t>& ends) { return ends[0]; }},
                    ReadErrorCase{"atARecordsEnd",
                                  [](const std::vector<std::size_t>& ends) { return ends[3]; }},
                    ReadErrorCase{"insideARecord",
                                  [](const std::vector<std::size_t>& ends) { return ends[3] + 7; }},
                    ReadErrorCase{"atARecordsEndInALaterPiece",
                                  [](const std::vector<std::size_t>& ends) {
                                      // The first end past 307200 bytes is 307309, after 294
                                      // entries, so 296 records are whole with the head and the
                                      // group.
                                      return *std::upper_bound(ends.begin(), ends.end(),
                                                               std::size_t{300} << 10);
                                  }}),
    [](const testing::TestParamInfo<ReadErrorCase>& row) { return std::string(row.param.name); });

// An interrupted read is no failure of the disk. The book has to come out the same as one loaded
// without interruptions, and a load that gave up would be damaged instead.
TEST_F(DataFile, readsInterruptedBySignalsAreTriedAgain) {
    WriteBytes(dat, Fixture("group-and-quest.dat"));
    GQuestLst whole;
    whole.LoadData(dat);
    SetReadFunction(ReadInterruptedEveryOtherTime());
    GQuestLst book;
    book.LoadData(dat);
    SetReadFunction(::read);
    EXPECT_FALSE(book.LoadDamaged());
    EXPECT_FALSE(book.LoadUnreadable());
    EXPECT_EQ(Records(book), Records(whole));
}

TEST_F(DataFile, firstSaveAfterADamagedLoadKeepsTheOldFileAsBad) {
    // The cut leaves the head, the group up to byte 80 and 20 bytes of the quest.
    const std::string damaged = Fixture("group-and-quest.dat").substr(0, 100);
    WriteBytes(dat, damaged);
    GQuestLst book;
    book.LoadData(dat);
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged);
    EXPECT_EQ(ReadBytes(dat).size(), 80u); // head and group
    ASSERT_TRUE(book.SaveData(dat));
    // A second move would put the 80-byte file in place of the damaged one and lose the bytes that
    // were worth keeping.
    EXPECT_EQ(ReadBytes(dat + ".bad"), damaged); // only the first save moves it
}

TEST_F(DataFile, fileThatCannotBeCreatedShowsTheMessageAndChangesNothing) {
    // The folder in the path does not exist and the save is not expected to make it.
    GQuestLst book;
    EXPECT_FALSE(book.SaveData(dir.File("no-such-folder/TOLVANE.DAT")));
    EXPECT_EQ(shown, (std::vector<std::string>{"\xCD\xE5 \xEC\xEE\xE3\xF3 \xF1\xEE\xE7\xE4\xE0"
                                               "\xF2\xFC \xF4\xE0\xE9\xEB \xE4\xEB\xFF "
                                               "\xE7\xE0\xEF\xE8\xF1\xE8"}));
    EXPECT_EQ(book.First->Next, nullptr);
}

const std::string kChangedQuestion =
    Cp1251("Файл данных TOLVANE.DAT изменён другой программой после загрузки. Заменить его?");

GQuestRec* AddEntry(GQuestLst& book, const std::string& text) {
    auto* rec = new GQuestRec("1 June", text, qkFreeEntry);
    rec->InsertNew(book.First, ++book.LastId);
    return rec;
}

// Another program's doing to the data file after this book loaded it.
struct ChangeCase {
    const char* name;
    bool fileAtLoad;
    // Runs between the load and the save, with the book holding an entry that is not on the disk
    // yet.
    std::function<void(const std::string& dat)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedDataFile : public DataFile,
                        public testing::WithParamInterface<std::tuple<ChangeCase, bool>> {
protected:
    std::vector<std::pair<std::string, TMsgDlgType>> boxes;
    // Takes the place of DataFile's handler, so shown stays empty here and boxes is what the tests
    // look at. DataFile's TearDown still removes this handler.
    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType type,
                                    TMsgDlgBtn defaultButton) {
            boxes.emplace_back(text, type);
            if (type == mtConfirmation) {
                EXPECT_EQ(defaultButton, mbNo) << "Enter would replace the other program's file";
            }
            // The bool of the parameter is the user's answer to the question; a box of another
            // type is just dismissed.
            return type == mtConfirmation ? (std::get<1>(GetParam()) ? mrYes : mrNo) : mrOk;
        });
    }
};

TEST_P(ChangedDataFile, saveAsksBeforeReplacingIt) {
    const auto& [c, yes] = GetParam();
    // In the row without a file at load the book starts from nothing, and the file made meanwhile
    // is as foreign to it as a changed one.
    if (c.fileAtLoad) {
        GQuestLst first;
        AddEntry(first, "first");
        ASSERT_TRUE(first.SaveData(dat));
    }
    GQuestLst book;
    book.LoadData(dat);
    AddEntry(book, "this book's");
    c.change(dat);
    // Taken after the change and before the save: this is the state that an answer of No has to
    // preserve.
    const bool existed = std::filesystem::exists(dat);
    const std::string other = existed ? ReadBytes(dat) : std::string();

    // Declining makes SaveData return false, and the one box expected means that no error message
    // follows the question.
    EXPECT_EQ(book.SaveData(dat), yes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], std::make_pair(kChangedQuestion, mtConfirmation));
    GQuestLst onDisk;
    onDisk.LoadData(dat);
    if (yes) {
        EXPECT_EQ(Records(onDisk), Records(book));
    } else {
        EXPECT_EQ(std::filesystem::exists(dat), existed);
        EXPECT_EQ(existed ? ReadBytes(dat) : std::string(), other);
    }

    // Answered Yes, the book's own file is known again; answered No, the file is still another's.
    boxes.clear();
    // Saving must renew what the book remembers of the file, and declining must not: otherwise the
    // second save would replace the other program's file without a question.
    EXPECT_EQ(book.SaveData(dat), yes);
    EXPECT_EQ(boxes.size(), yes ? 0u : 1u);
}

// The bytes of the data file with its entry "first" renamed "other": another book of the
// same size.
std::string SameSizeAnotherBook(const std::string& dat) {
    // Both words have five letters, so the lengths stored in the file stay right and it still
    // loads as a book.
    std::string other = ReadBytes(dat);
    const std::size_t text = other.find("first");
    EXPECT_NE(text, std::string::npos);
    // The return for a missing word keeps replace from throwing; the EXPECT above has already
    // reported it, as an ASSERT cannot be used here.
    return text == std::string::npos ? other : other.replace(text, 5, "other");
}

// The rows leave less and less to tell the change by: other contents and size, then the
// modification time alone, then another inode with size and time the same, and finally the same
// inode, size and time with nothing but the change time moved.
const ChangeCase kChanges[] = {
    {"anotherBookSaved", true,
     [](const std::string& dat) {
         GQuestLst other;
         other.LoadData(dat);
         AddEntry(other, "the other book's");
         ASSERT_TRUE(other.SaveData(dat));
     }},
    {"rewrittenInPlace", true,
     [](const std::string& dat) { WriteBytes(dat, ReadBytes(dat) + RecordBytes("x", 4, 7)); }},
    {"touchedByOneNanosecond", true,
     [](const std::string& dat) {
         struct stat st {};
         ASSERT_EQ(::stat(dat.c_str(), &st), 0);
         timespec times[2] = {st.st_atim, st.st_mtim};
         // The remainder keeps the value below a full second, as utimensat requires: 999999999
         // becomes 0, which still differs from what the book saw.
         times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
         ASSERT_EQ(::utimensat(AT_FDCWD, dat.c_str(), times, 0), 0);
     }},
    {"replacedByAnotherOfTheSameSizeAndTime", true,
     [](const std::string& dat) {
         struct stat st {};
         ASSERT_EQ(::stat(dat.c_str(), &st), 0);
         const std::string other = SameSizeAnotherBook(dat);
         const std::string made = dat + ".other";
         // Written under a second name while the first file still exists, so the two cannot share
         // an inode. The rename then puts it in place with the old file's times already set.
         WriteBytes(made, other);
         const timespec times[2] = {st.st_atim, st.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, made.c_str(), times, 0), 0);
         ASSERT_EQ(::rename(made.c_str(), dat.c_str()), 0);
         struct stat now {};
         ASSERT_EQ(::stat(dat.c_str(), &now), 0);
         ASSERT_NE(now.st_ino, st.st_ino);
         ASSERT_EQ(now.st_size, st.st_size);
     }},
    {"rewrittenInPlaceWithItsTimesPutBack", true,
     [](const std::string& dat) {
         struct stat st {};
         ASSERT_EQ(::stat(dat.c_str(), &st), 0);
         const std::string other = SameSizeAnotherBook(dat);
         // The kernel's clock for change times ticks in jiffies: rewrite until it has moved.
         struct stat now {};
         // Setting the times back does not reach the change time, which the kernel sets itself. At
         // most 100 rounds with 2 ms between them give it time to move.
         for (int tries = 0; tries < 100; ++tries) {
             const int fd = ::open(dat.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             // The file is opened without truncation and as many bytes are written as it holds, so
             // inode and size stay the same throughout.
             ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0),
                       static_cast<ssize_t>(other.size()));
             ::close(fd);
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, dat.c_str(), times, 0), 0);
             ASSERT_EQ(::stat(dat.c_str(), &now), 0);
             if (now.st_ctim.tv_sec != st.st_ctim.tv_sec ||
                 now.st_ctim.tv_nsec != st.st_ctim.tv_nsec) {
                 break;
             }
             ::usleep(2000);
         }
         // Makes sure the row tests what it means to: if any of these had moved, the change could
         // be noticed without the change time.
         ASSERT_EQ(now.st_ino, st.st_ino);
         ASSERT_EQ(now.st_size, st.st_size);
         ASSERT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
     }},
    {"madeWhereThereWasNone", false,
     [](const std::string& dat) { WriteBytes(dat, RecordBytes("", 0, 0)); }},
};

// GoogleTest accepts only letters, digits and underscores in such a name and needs each to be
// unique, so the answer is added: rewrittenInPlace_answeredYes.
std::string ChangeName(const testing::TestParamInfo<std::tuple<ChangeCase, bool>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "_answeredYes" : "_answeredNo");
}

INSTANTIATE_TEST_SUITE_P(Table, ChangedDataFile,
                         testing::Combine(testing::ValuesIn(kChanges), testing::Bool()),
                         ChangeName);

// Another program cuts the data file, or writes it anew, while it is loaded: after the first
// piece is read and before the next. The book holds what was read, damaged where a record was
// cut, and the first save asks before it replaces a file this book never saw whole; No leaves
// the other program's file as it is.
struct ChangeWhileReadCase {
    const char* name;
    // Done to the file between the load's first read and its second, given the records' ends.
    std::function<void(const std::string& dat, const std::vector<std::size_t>& ends)> change;
    // The records read whole, and whether the load was a damaged one.
    std::function<std::size_t(const std::vector<std::size_t>& ends)> readWhole;
    bool damaged;
};

void PrintTo(const ChangeWhileReadCase& c, std::ostream* os) {
    *os << c.name;
}

// The first record end past the load's first piece.
std::size_t EndAfterFirstPiece(const std::vector<std::size_t>& ends) {
    // For the book of SaveFixedSizeBook this is 307309. The cut has to lie beyond what the first
    // read took, or the loader would already hold bytes that are gone from the file.
    return *std::upper_bound(ends.begin(), ends.end(), std::size_t{300} << 10);
}

std::size_t WholeBefore(const std::vector<std::size_t>& ends, std::size_t size) {
    // An end equal to size counts as whole, so a cut at 307309 and one at 307316 both give 296
    // records.
    return static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), size) -
                                    ends.begin());
}

class DataFileChangedWhileRead : public DataFile,
                                 public testing::WithParamInterface<ChangeWhileReadCase> {
protected:
    std::vector<std::pair<std::string, TMsgDlgType>> boxes;
    void SetUp() override {
        SetMessageDlgHandler([this](const std::string& text, TMsgDlgType type, TMsgDlgBtn) {
            boxes.emplace_back(text, type);
            // The question is declined throughout, so whatever the other program left must survive
            // the save.
            return type == mtConfirmation ? mrNo : mrOk;
        });
    }
    void TearDown() override {
        SetReadFunction(::read);
        DataFile::TearDown();
    }
};

TEST_P(DataFileChangedWhileRead, theFirstSaveAsksBeforeReplacingIt) {
    const ChangeWhileReadCase& c = GetParam();
    GQuestLst book;
    const std::vector<std::size_t> ends = SaveFixedSizeBook(book, dat);
    // A change in the same tick of the file system's clock would leave its times as they were.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Shared, because the function object is copied when it is handed over, and the count has to
    // be readable here afterwards.
    auto calls = std::make_shared<int>(0);
    SetReadFunction([&, calls](int fd, void* data, std::size_t size) {
        // The count is raised before the change runs, and the change comes before the real read,
        // so the second piece is already read from the changed file.
        if ((*calls)++ == 1) {
            c.change(dat, ends);
        }
        return ::read(fd, data, size);
    });
    GQuestLst loaded;
    ASSERT_TRUE(loaded.LoadData(dat));
    SetReadFunction(::read);
    // A reader that took the whole file in one go would never trigger the change, and the test
    // would then show nothing.
    ASSERT_GT(*calls, 1) << "the file was read in one piece: nothing changed while it was read";
    EXPECT_EQ(loaded.RecordsLoaded(), c.readWhole(ends));
    EXPECT_EQ(loaded.LoadDamaged(), c.damaged);
    const std::string other = ReadBytes(dat);

    EXPECT_FALSE(loaded.SaveData(dat));
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, TMsgDlgType>>{
                         {kChangedQuestion, mtConfirmation}}));
    EXPECT_EQ(ReadBytes(dat), other);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataFileChangedWhileRead,
    testing::Values(
        ChangeWhileReadCase{
            "cutAtARecordsEnd",
            [](const std::string& dat, const std::vector<std::size_t>& ends) {
                // The shortened file ends with a whole record, so the load finds no damage
                // although entries are missing. The question at the save is then the one sign that
                // something happened.
                ASSERT_EQ(::truncate(dat.c_str(), static_cast<off_t>(EndAfterFirstPiece(ends))), 0);
            },
            [](const std::vector<std::size_t>& ends) {
                return WholeBefore(ends, EndAfterFirstPiece(ends));
            },
            false},
        ChangeWhileReadCase{
            "cutInsideARecord",
            [](const std::string& dat, const std::vector<std::size_t>& ends) {
                // Seven bytes of the next record remain, which makes the load a damaged one. The
                // save must ask all the same and not just put the file aside as .bad.
                ASSERT_EQ(::truncate(dat.c_str(), static_cast<off_t>(EndAfterFirstPiece(ends) + 7)),
                          0);
            },
            [](const std::vector<std::size_t>& ends) {
                return WholeBefore(ends, EndAfterFirstPiece(ends));
            },
            true},
        ChangeWhileReadCase{"writtenAnewInPlace",
                            [](const std::string& dat, const std::vector<std::size_t>&) {
                                // The same bytes: only the file's times tell that it was written.
                                const std::string same = ReadBytes(dat);
                                // No truncation, so the loader, which has the same file open, goes
                                // on to read the same bytes and gets all 402 records.
                                const int fd = ::open(dat.c_str(), O_WRONLY | O_CLOEXEC);
                                ASSERT_GE(fd, 0);
                                ASSERT_EQ(::pwrite(fd, same.data(), same.size(), 0),
                                          static_cast<ssize_t>(same.size()));
                                ::close(fd);
                            },
                            [](const std::vector<std::size_t>& ends) { return ends.size(); },
                            false},
        ChangeWhileReadCase{"replacedByRename",
                            [](const std::string& dat, const std::vector<std::size_t>&) {
                                WriteBytes(dat + ".new", RecordBytes("", 0, 0));
                                // The loader's open descriptor still leads to the old file, which
                                // it reads to the end undamaged. The name now belongs to a file of
                                // 39 bytes that this book has never read.
                                ASSERT_EQ(::rename((dat + ".new").c_str(), dat.c_str()), 0);
                            },
                            [](const std::vector<std::size_t>& ends) { return ends.size(); },
                            false}),
    [](const testing::TestParamInfo<ChangeWhileReadCase>& row) {
        return std::string(row.param.name);
    });

TEST_F(DataFile, saveOverItsOwnFileAsksNothing) {
    GQuestLst book;
    book.LoadData(dat); // none there yet
    // The first round makes the file where the load found none, and the later ones replace what
    // the book wrote itself; a save that did not note its own result would ask in the second
    // round.
    for (int i = 0; i < 3; ++i) {
        AddEntry(book, "entry " + std::to_string(i));
        ASSERT_TRUE(book.SaveData(dat));
    }
    GQuestLst again;
    again.LoadData(dat);
    AddEntry(again, "one more");
    ASSERT_TRUE(again.SaveData(dat));
    ASSERT_TRUE(again.SaveData(dir.File("elsewhere.dat"))); // another name: nothing to compare
    std::filesystem::remove(dat);                           // nothing left to lose
    // By now another book has replaced this one's file and the file has been removed. What the
    // book remembers no longer matches, but with no file there the save goes ahead without a
    // question.
    ASSERT_TRUE(book.SaveData(dat));
    EXPECT_TRUE(shown.empty());
}

} // namespace
