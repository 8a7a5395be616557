#pragma once

#include "quest/quest_lst.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The quests a journal entry can be filed under, each shown as "Группа / Квест" (a completed
// one marked " (выполнен)"), group by group as the tree stands, and narrowed by a piece of the
// group's or the quest's name in any case. The texts and their folded forms are made once,
// when the choices are made, so that narrowing is a plain scan; the book must not change
// while the choices are used.
class QuestChoices {
public:
    explicit QuestChoices(const GQuestLst& book);

    std::size_t Size() const { return quests_.size(); }
    GQuestRec* Quest(std::size_t index) const { return quests_[index]; }
    // Windows-1251, on one line.
    const std::string& Text(std::size_t index) const { return texts_[index]; }

    // The indexes of the quests whose group's or own name holds pattern (Windows-1251) in
    // any case, in the choices' order; every quest for an empty pattern.
    std::vector<std::size_t> Matching(std::string_view pattern) const;

private:
    std::vector<GQuestRec*> quests_;
    std::vector<std::string> texts_;
    // The folded group's name, a 0 byte, the folded quest's name: a 0 byte, which no pattern
    // holds, keeps a match from running from one name into the other.
    std::vector<std::string> folded_;
};
