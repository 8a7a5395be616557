#include "quest/quest_lst.h"

GQuestLst::GQuestLst() : First(new GQuestRec("", "", qkHead)) {}

GQuestLst::~GQuestLst() {
    GQuestRec* rec = First;
    while (rec != nullptr) {
        GQuestRec* next = rec->Next;
        delete rec;
        rec = next;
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
