#pragma once

// What a backup of the data file holds, told without loading it: how many groups, quests and
// entries, and how it differs from the book now. Each reads the file by the data file's rules
// and hops over the records' texts; none builds a record or touches a book, so that they may
// run on any thread, several at once.

#include "quest/quest_lst.h"
#include "quest/record_kind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct BackupCounts {
    // Whether the file loads whole: a file that does not (damaged, cut short, a read error, no
    // permission, no regular file) is no book to go back to, and the counts say nothing.
    bool readable = false;
    std::size_t groups = 0;
    std::size_t quests = 0;
    std::size_t entries = 0; // free and filed
};

// The counts of the data file at path; a missing file is unreadable too.
BackupCounts CountBackup(const std::string& path);

// What of a book a backup is compared with, copied on the book's thread: each record's kind and
// note by Id.
struct BookSnapshot {
    struct Record {
        RecordKind kind;
        std::string note;
    };
    std::unordered_map<std::uint32_t, Record> records;
};
BookSnapshot SnapshotOf(const GQuestLst& book);

struct BackupDifference {
    bool readable = false;
    std::size_t entriesOnlyInBackup = 0; // entries the book lacks, by Id
    std::size_t entriesOnlyInBook = 0;   // entries of the book the backup lacks
    std::size_t notesChanged = 0;        // records of one Id in both whose notes differ
    bool operator==(const BackupDifference&) const = default;
};

// How the data file at path differs from the book of snapshot.
BackupDifference DifferenceOf(const std::string& path, const BookSnapshot& snapshot);
