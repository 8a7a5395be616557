#include "app/view_fillers.h"

#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <unordered_map>
#include <vector>

namespace {

// Images of the tree's image list.
enum TreeImage {
    imGroupSelected = 0,
    imGroup = 1,
    imQuestSelected = 2,
    imQuest = 3,
    imDoneQuestSelected = 4,
    imDoneQuest = 5,
    imEntrySelected = 6,
    imEntry = 7,
};

bool FilterShows(ListFilter filter, bool done) {
    return done ? filter != lfCurrentQuests : filter != lfCompletedQuests;
}

TTreeNode* AddNode(TTreeView* tree, TTreeNode* parent, GQuestRec* rec, int image,
                   int selectedImage) {
    // The node shows rec->Text as it is at each repaint: the commands that delete a record or
    // change a text shown rebuild the tree at once.
    TTreeNode* node = tree->AddChild(parent, &rec->Text, rec, image, selectedImage);
    rec->Node = node;
    return node;
}

} // namespace

GQuestRec* RecordOf(const TTreeNode* node) {
    return static_cast<GQuestRec*>(node->Data());
}

void FillEntryList(const GQuestLst& book, TListBox* list, ListFilter filter) {
    list->BeginUpdate();
    list->Clear();
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if ((rec->Kind == qkFreeEntry && filter != lfFiledEntries) ||
            (rec->Kind == qkFiledEntry && filter != lfFreeEntries)) {
            // The list keeps only the pointer: an entry's text never changes, and records
            // are deleted only right before the list is filled anew.
            list->AddItem(&rec->Text, rec);
        }
    }
    list->EndUpdate();
}

void FillQuestTree(const GQuestLst& book, TTreeView* tree, ListFilter filter) {
    tree->Clear();
    // The possible owners by Id for this fill alone, each Id naming its first record. Journal
    // entries own nothing and are not indexed. A record is indexed, and its Node cleared, as
    // the walk reaches it: owners stand before what they own, and an owner the walk has not
    // reached yet (only a damaged file puts one there) counts as missing, so no Node of an
    // earlier fill is ever read.
    std::unordered_map<std::uint32_t, GQuestRec*> byId;
    const auto find = [&byId](std::uint32_t id) -> GQuestRec* {
        const auto it = byId.find(id);
        return it != byId.end() ? it->second : nullptr;
    };
    const auto nodeOf = [&find](std::uint32_t id) -> TTreeNode* {
        const GQuestRec* owner = find(id);
        return owner != nullptr ? owner->Node : nullptr;
    };

    std::vector<GQuestRec*> branches; // the shown groups and quests, in chain order
    tree->BeginUpdate();
    for (GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Node != nullptr) {
            rec->Node = nullptr; // most records are hidden again: leave their memory clean
        }
        if (rec->Kind != qkFreeEntry && rec->Kind != qkFiledEntry) {
            byId.try_emplace(rec->Id, rec);
        }
        switch (rec->Kind) {
        case qkGroup:
            AddNode(tree, nullptr, rec, imGroup, imGroupSelected);
            branches.push_back(rec);
            break;
        case qkQuest:
            if (FilterShows(filter, rec->Done)) {
                AddNode(tree, nodeOf(rec->OwnerId), rec, rec->Done ? imDoneQuest : imQuest,
                        rec->Done ? imDoneQuestSelected : imQuestSelected);
                branches.push_back(rec);
            }
            break;
        case qkFiledEntry: {
            // An entry whose quest is missing is shown at the top level under every filter.
            const GQuestRec* quest = find(rec->OwnerId);
            if (quest == nullptr || FilterShows(filter, quest->Done)) {
                AddNode(tree, nodeOf(rec->OwnerId), rec, imEntry, imEntrySelected);
            }
            break;
        }
        default:
            break;
        }
    }

    tree->EndUpdate();

    // Open or close each branch only now that all its children are there.
    for (GQuestRec* rec : branches) {
        rec->Node->SetExpanded(rec->Expanded);
    }
}
