#pragma once

#include "quest/quest_lst.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A Windows-1251 byte in lower case: Latin and Cyrillic capitals (Ё and the other letters of
// the code page's Cyrillic alphabets included) become their small letters; every other byte
// stays as it is.
unsigned char FoldCase(unsigned char byte);

// Finds the records of a book by a piece of their text, date or note, in any case. The book
// is read once, when the search is made; it must not change while the search is used.
class RecordSearch {
public:
    explicit RecordSearch(const GQuestLst& book);

    // Every group, quest and journal entry whose Text, Date or Note holds pattern in any case,
    // in chain order; none for an empty pattern.
    std::vector<GQuestRec*> Find(std::string_view pattern) const;

private:
    // The folded Text, Date and Note of every record, each followed by a 0 byte, which no
    // pattern holds; starts_[i] is where record i begins.
    std::string folded_;
    std::vector<std::size_t> starts_;
    std::vector<GQuestRec*> records_;
};
