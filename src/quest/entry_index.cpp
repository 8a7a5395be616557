#include "quest/entry_index.h"

#include <bit>
#include <functional>

std::size_t EntryIndex::HashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

EntryIndex::EntryIndex(std::size_t expected) : slots_(std::bit_ceil(2 * expected + 16)) {}

std::size_t EntryIndex::SlotOf(std::string_view text, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].rec != nullptr &&
           (slots_[i].hash != hash || std::string_view(slots_[i].rec->Text) != text)) {
        i = (i + 1) & mask;
    }
    return i;
}

GQuestRec* EntryIndex::Find(std::string_view text, std::size_t hash) const {
    return slots_[SlotOf(text, hash)].rec;
}

GQuestRec* EntryIndex::Add(GQuestRec* rec, std::size_t hash) {
    Slot& slot = slots_[SlotOf(rec->Text, hash)];
    if (slot.rec != nullptr) {
        return slot.rec;
    }
    slot = {hash, rec};
    if (++count_ * 2 > slots_.size()) {
        Grow();
    }
    return rec;
}

void EntryIndex::FetchSlot(std::size_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void EntryIndex::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.rec != nullptr) {
            std::size_t i = slot.hash & mask;
            while (slots_[i].rec != nullptr) {
                i = (i + 1) & mask;
            }
            slots_[i] = slot;
        }
    }
}
