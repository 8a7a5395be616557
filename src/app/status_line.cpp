/*
 * Turns a book into the text of the status line in two steps. CountBook walks the records once and
 * gathers totals and per-group counts; StatusLineText then formats those numbers without touching
 * the book, so the counts can be reused until the book changes.
 */
#include "app/status_line.h"

#include "core/cp1251.h"
#include "quest/book_commands.h"

QuestCounts BookCounts::OfGroup(const GQuestRec& group) const {
    // A group without quests has no entry in the map, because CountBook adds one only on meeting a
    // quest, so it is answered with zeros.
    const auto found = byGroup.find(group.Id);
    return found != byGroup.end() ? found->second : QuestCounts{};
}

BookCounts CountBook(const GQuestLst& book) {
    BookCounts counts;
    // A group's quests mostly stand together: the group of the quest before is looked up once.
    std::uint32_t lastOwner = 0;
    // Null forces a lookup for the first quest even when its OwnerId is 0, the starting value of
    // lastOwner. The pointer may be held across later insertions because an unordered_map does not
    // move its elements when it grows.
    QuestCounts* group = nullptr;
    // The walk starts after the first record, so the book must have one: First is followed without
    // a null check.
    for (const GQuestRec* rec = book.First->Next; rec != nullptr; rec = rec->Next) {
        switch (rec->Kind) {
        case qkQuest: {
            const std::size_t done = rec->Done ? 1 : 0;
            ++counts.quests.quests;
            counts.quests.done += done;
            if (group == nullptr || rec->OwnerId != lastOwner) {
                lastOwner = rec->OwnerId;
                // A new owner starts at zero counts. No check is made that such a group exists;
                // the quest is in the book's totals either way.
                group = &counts.byGroup[lastOwner];
            }
            ++group->quests;
            group->done += done;
            break;
        }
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
        // A blank goes in where the digits left are a multiple of three. For 1250, three are left
        // at i = 1, giving "1 250"; for 250 that happens only at i = 0, which is excluded so that
        // no blank leads.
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
    std::string text = Cp1251("Квестов: ") + GroupedCount(counts.quests.quests) +
                       Cp1251(", выполнено ") + GroupedCount(counts.quests.done) + between +
                       Cp1251("Записей: ") + GroupedCount(counts.entries) +
                       Cp1251(", нераспределённых ") + GroupedCount(counts.freeEntries);
    if (group != nullptr) {
        const QuestCounts own = counts.OfGroup(*group);
        text += between + Cp1251("Группа ") + Quoted(group->Text) + Cp1251(": квестов ") +
                GroupedCount(own.quests) + Cp1251(", выполнено ") + GroupedCount(own.done);
    }
    if (unsaved) {
        text += between + Cp1251("Не записано");
    }
    if (journalChanged) {
        text += between + Cp1251("Журнал изменён — F5");
    }
    return text;
}
