#include "app/status_line.h"

#include "core/cp1251.h"
#include "quest/book_commands.h"

BookCounts CountBook(const GQuestLst& book, const GQuestRec* group) {
    BookCounts counts;
    const std::uint32_t groupId = group != nullptr ? group->Id : 0;
    for (const GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        switch (rec->Kind) {
        case qkQuest:
            ++counts.quests;
            counts.doneQuests += rec->Done ? 1 : 0;
            if (groupId != 0 && rec->OwnerId == groupId) {
                ++counts.groupQuests;
                counts.groupDoneQuests += rec->Done ? 1 : 0;
            }
            break;
        case qkFreeEntry:
            ++counts.entries;
            ++counts.freeEntries;
            break;
        case qkFiledEntry:
            ++counts.entries;
            break;
        default:
            break; // groups, and kinds only a damaged file holds
        }
    }
    return counts;
}

std::string GroupedCount(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ' ';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string StatusLineText(const BookCounts& counts, const GQuestRec* group, bool unsaved,
                           bool journalChanged) {
    const std::string between = Cp1251(" · ");
    std::string text = Cp1251("Квестов: ") + GroupedCount(counts.quests) + Cp1251(", выполнено ") +
                       GroupedCount(counts.doneQuests) + between + Cp1251("Записей: ") +
                       GroupedCount(counts.entries) + Cp1251(", нераспределённых ") +
                       GroupedCount(counts.freeEntries);
    if (group != nullptr) {
        text += between + Cp1251("Группа ") + Quoted(group->Text) + Cp1251(": квестов ") +
                GroupedCount(counts.groupQuests) + Cp1251(", выполнено ") +
                GroupedCount(counts.groupDoneQuests);
    }
    if (unsaved) {
        text += between + Cp1251("Не записано");
    }
    if (journalChanged) {
        text += between + Cp1251("Журнал изменён — F5");
    }
    return text;
}
