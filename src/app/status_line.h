#pragma once

#include "quest/quest_lst.h"

#include <cstddef>
#include <string>

// What the status line counts: the book's quests and journal entries, and the quests of one
// group.
struct BookCounts {
    std::size_t quests = 0;
    std::size_t doneQuests = 0;
    std::size_t entries = 0; // free and filed
    std::size_t freeEntries = 0;
    std::size_t groupQuests = 0;
    std::size_t groupDoneQuests = 0;
};

// Counts the book in one walk of its chain; group, when given, is the group whose quests are
// counted too.
BookCounts CountBook(const GQuestLst& book, const GQuestRec* group);

// What the status line says, in Windows-1251: "Квестов: 120, выполнено 34 · Записей: 1 250,
// нераспределённых 12", then the group's part where group is given, then "Не записано" and
// "Журнал изменён — F5" where they hold.
std::string StatusLineText(const BookCounts& counts, const GQuestRec* group, bool unsaved,
                           bool journalChanged);

// A count with its thousands set apart by blanks: "1 250".
std::string GroupedCount(std::size_t count);
