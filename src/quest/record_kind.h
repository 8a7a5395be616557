#pragma once

#include <cstdint>

// What a record is. Stored as 8 bits; a data file may hold any value, so the type is an
// unscoped enum over int8_t that can carry values outside the named ones.
enum RecordKind : std::int8_t {
    qkHead = 0,       // the chain's head
    qkFreeEntry = 1,  // a journal entry filed under no quest
    qkGroup = 2,      // a group of quests
    qkQuest = 3,      // a quest; OwnerId is its group's Id
    qkFiledEntry = 4, // a journal entry filed under a quest; OwnerId is the quest's Id
};

// The Id counter of a new book; the first record created gets one above it.
inline constexpr std::uint32_t kFirstLastId = 0x1F000000;
