#pragma once

#include "quest/quest_lst.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Sample quest books and journals for benchmarks. Everything is Windows-1251 and depends on
// the seed alone, so two runs (and two machines) measure the same bytes.

// One journal entry as the game writes it: the date inside its colour markup, and the text
// with @topic# markup (now and then with blanks before it).
struct SampleEntry {
    std::string dateLine;
    std::string textLine;
};

// count entries in journal order, 100 to 300 bytes of Russian text each, several to a day.
// About one entry in twenty repeats the text of an earlier one under a later date. The
// entries for a smaller count are the first ones of a larger count.
std::vector<SampleEntry> SampleEntries(std::size_t count, std::uint32_t seed);

// The journal file of entries: a date line, a text line and a <P> line each, a blank line
// between some of them, CR LF line ends, and one empty line at the end so that the last entry
// is taken.
std::string SampleJournal(const std::vector<SampleEntry>& entries);

// Fills book, which holds only its head, as a player's book looks after many reads: a few
// hundred groups and quests, then one journal entry for each distinct text of entries, in
// order, as the journal reader would have made them. About a third of the entries are filed
// under quests; some records carry notes, some quests are completed, some branches are open.
void FillSampleBook(GQuestLst& book, const std::vector<SampleEntry>& entries, std::uint32_t seed);

// A book of records records besides the head; its journal entries are the distinct texts of
// SampleEntries(n, seed) for the n that gives that many.
void FillSampleBook(GQuestLst& book, std::size_t records, std::uint32_t seed);

// How many groups and quests FillSampleBook makes for a book of about records records.
std::size_t SampleGroupCount(std::size_t records);
std::size_t SampleQuestCount(std::size_t records);
