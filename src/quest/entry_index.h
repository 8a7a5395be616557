#pragma once

#include "quest/quest_rec.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The journal entries of a book by text, built for one journal read: the first entry in
// chain order for each text. Open addressing over a flat table of eight-byte slots, each a
// part of the text's hash and the entry's place in a list of the entries indexed: half the
// memory of a slot holding the whole hash and a pointer, so that a large book's table stays
// within the processor's map of pages, and a lookup costs one miss for the slot and, only
// when that part of the hash matches, one for the record's text. A caller that hashes a text once
// may pass the hash to every call for it.
class EntryIndex {
public:
    explicit EntryIndex(std::size_t expected);

    static std::size_t HashOf(std::string_view text);

    // The entry indexed under text, or nullptr.
    GQuestRec* Find(std::string_view text) const { return Find(text, HashOf(text)); }
    GQuestRec* Find(std::string_view text, std::size_t hash) const;
    // Indexes rec under its Text unless an entry with that text is indexed already; the entry
    // indexed under the text afterwards: rec, or the earlier one that keeps the text.
    GQuestRec* Add(GQuestRec* rec) { return Add(rec, HashOf(rec->Text)); }
    GQuestRec* Add(GQuestRec* rec, std::size_t hash);
    // Asks the processor for the slot a text of this hash starts at, ahead of its Add or Find.
    void FetchSlot(std::size_t hash) const;

private:
    struct Slot {
        std::uint32_t tag = 0;   // the hash's high half; the low bits chose the slot
        std::uint32_t entry = 0; // 1 + the entry's place in entries_; 0: the slot is free
    };

    static std::uint32_t TagOf(std::size_t hash) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }
    std::size_t SlotOf(std::string_view text, std::size_t hash) const;
    void Grow();

    std::vector<Slot> slots_;
    std::vector<GQuestRec*> entries_;
};
