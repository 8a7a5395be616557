/*
 * Builds a flat list of quests for picking, ordered by group, and filters it by text. The
 * constructor walks the chain once to sort quests under their groups, then fills three parallel
 * vectors, so one index names the same quest in quests_, texts_ and folded_. Matching searches
 * only folded_ and returns such indexes.
 */
#include "app/quest_choices.h"

#include "app/text_search.h"
#include "core/cp1251.h"

#include <unordered_map>

namespace {

std::string OnOneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    }
    return folded;
}

} // namespace

QuestChoices::QuestChoices(const GQuestLst& book) {
    // Quests stand in the chain in their own order, not their groups': they are sorted into
    // their groups' places, as the tree shows them. A quest whose group is missing (only a
    // damaged file has one) comes last, under no group's name.
    std::vector<const GQuestRec*> groups;
    std::unordered_map<std::uint32_t, std::size_t> groupIndex;
    std::vector<std::vector<GQuestRec*>> byGroup;
    std::vector<GQuestRec*> orphans;
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        // A second group with an Id already seen fails try_emplace and is dropped, so the first
        // one in the chain names the quests.
        if (rec->Kind == qkGroup && groupIndex.try_emplace(rec->Id, groups.size()).second) {
            groups.push_back(rec);
            byGroup.emplace_back();
        } else if (rec->Kind == qkQuest) {
            // Only groups already passed are in groupIndex, so a quest standing before its group
            // in the chain also lands among the orphans.
            const auto it = groupIndex.find(rec->OwnerId);
            (it != groupIndex.end() ? byGroup[it->second] : orphans).push_back(rec);
        }
    }
    static const std::string done = Cp1251(" (выполнен)");
    const auto add = [&](GQuestRec* quest, const GQuestRec* group) {
        std::string text = group != nullptr ? OnOneLine(group->Text) + " / " : std::string();
        text += OnOneLine(quest->Text);
        if (quest->Done) {
            text += done;
        }
        quests_.push_back(quest);
        texts_.push_back(std::move(text));
        // The folded form comes from the raw texts, so a line break shown as a blank is still a
        // line break to the search.
        std::string folded = group != nullptr ? Folded(group->Text) : std::string();
        folded.push_back('\0');
        folded += Folded(quest->Text);
        folded_.push_back(std::move(folded));
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (GQuestRec* quest : byGroup[g]) {
            add(quest, groups[g]);
        }
    }
    for (GQuestRec* quest : orphans) {
        add(quest, nullptr);
    }
}

std::vector<std::size_t> QuestChoices::Matching(std::string_view pattern) const {
    std::vector<std::size_t> found;
    const std::string needle = Folded(pattern);
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        // An empty needle is found at position 0 of every string, which is how an empty pattern
        // gives all the quests.
        if (folded_[i].find(needle) != std::string::npos) {
            found.push_back(i);
        }
    }
    return found;
}
