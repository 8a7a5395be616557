/*
 * Holds the quest records as one linked chain behind a head record, hands out their Ids and finds
 * records by walking from that head.
 */
#include "quest/quest_lst.h"

#include <limits>
#include <unordered_map>

GQuestLst::GQuestLst() : First(new GQuestRec("", "", qkHead)) {}

GQuestLst::~GQuestLst() {
    GQuestRec* rec = First;
    while (rec != nullptr) {
        GQuestRec* next = rec->Next;
        delete rec;
        rec = next;
    }
}

std::uint32_t GQuestLst::TakeId() {
    // One more increment would wrap to 0, the head's Id and the OwnerId of an unowned record.
    if (LastId == std::numeric_limits<std::uint32_t>::max()) {
        RenumberIds();
    }
    return ++LastId;
}

void GQuestLst::RenumberIds() {
    // Each old Id names the first record that bore it, as FindById would find it.
    std::unordered_map<std::uint32_t, std::uint32_t> newIdOf;
    LastId = kFirstLastId;
    for (GQuestRec* rec = First->Next; rec != nullptr; rec = rec->Next) {
        // ++LastId runs even when the key exists: two records with Id 5 become 0x1F000001 and
        // 0x1F000002, and owner 5 maps to the first.
        newIdOf.try_emplace(rec->Id, ++LastId);
        rec->Id = LastId;
    }
    for (GQuestRec* rec = First->Next; rec != nullptr; rec = rec->Next) {
        if (rec->OwnerId != 0) {
            const auto owner = newIdOf.find(rec->OwnerId);
            // An owner no record bore becomes 0; its old number could match a new Id.
            rec->OwnerId = owner != newIdOf.end() ? owner->second : 0;
        }
    }
}

GQuestRec* GQuestLst::FindByText(const GQuestRec* rec) const {
    for (GQuestRec* r = First; r != nullptr; r = r->Next) {
        if (r->Text == rec->Text) {
            return r;
        }
    }
    return nullptr;
}

GQuestRec* GQuestLst::FindById(std::uint32_t id) const {
    // Id 0 finds the head, not nullptr.
    for (GQuestRec* r = First; r != nullptr; r = r->Next) {
        if (r->Id == id) {
            return r;
        }
    }
    return nullptr;
}

TTreeNode* GQuestLst::NodeOfId(std::uint32_t id) const {
    const GQuestRec* rec = FindById(id);
    return rec != nullptr ? rec->Node : nullptr;
}
