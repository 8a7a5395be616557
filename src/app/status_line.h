#pragma once

#include "quest/quest_lst.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

// Quests, and the completed ones among them.
struct QuestCounts {
    std::size_t quests = 0;
    std::size_t done = 0;
};

// What the status line counts: the book's quests and journal entries, and each group's quests,
// so that a selection in the tree needs no walk of its own.
struct BookCounts {
    QuestCounts quests;
    std::size_t entries = 0; // free and filed
    std::size_t freeEntries = 0;
    std::unordered_map<std::uint32_t, QuestCounts> byGroup; // by the group's Id

    QuestCounts OfGroup(const GQuestRec& group) const;
};

// Counts the book in one walk of its chain.
BookCounts CountBook(const GQuestLst& book);

// What the status line says, in Windows-1251: "Квестов: 120, выполнено 34 · Записей: 1 250,
// нераспределённых 12", then the group's part where group is given, then "Не записано" and
// "Журнал изменён — F5" where they hold.
std::string StatusLineText(const BookCounts& counts, const GQuestRec* group, bool unsaved,
                           bool journalChanged);

// A count with its thousands set apart by blanks: "1 250".
std::string GroupedCount(std::size_t count);
