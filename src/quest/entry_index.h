#pragma once

#include "quest/quest_rec.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The journal entries of a book by text, built for one journal read: the first entry in
// chain order for each text. Open addressing over a flat table of hashes and records, so
// that a lookup in a book larger than the cache costs one miss for the slot and one for the
// record's text. A caller that hashes a text once may pass the hash to every call for it.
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
        std::size_t hash = 0;
        GQuestRec* rec = nullptr;
    };

    std::size_t SlotOf(std::string_view text, std::size_t hash) const;
    void Grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};
