#pragma once

// Every field of a record that the data file stores, to compare books field by field.

#include "quest/quest_rec.h"

#include <cstdint>
#include <string>
#include <vector>

// Node and the links are not stored.
struct StoredRecord {
    std::string text, date, note;
    int kind;
    bool done, seen, expanded;
    std::uint32_t id, ownerId;
    bool operator==(const StoredRecord&) const = default;
};

// The records from first to the chain's end, in chain order.
inline std::vector<StoredRecord> StoredRecords(const GQuestRec* first) {
    std::vector<StoredRecord> out;
    for (const GQuestRec* r = first; r != nullptr; r = r->Next) {
        out.push_back({std::string(r->Text), std::string(r->Date), std::string(r->Note), r->Kind,
                       r->Done, r->Seen, r->Expanded, r->Id, r->OwnerId});
    }
    return out;
}
