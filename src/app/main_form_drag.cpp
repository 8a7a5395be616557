// Drag and drop inside the quest tree: reordering groups and quests, moving quests between
// groups and filed entries between quests.

#include "app/main_form.h"
#include "app/view_fillers.h"
#include "forms/tree_view.h"

namespace {

enum DropRule { drNone, drReorder, drQuestToGroup, drQuestToQuest, drEntryToQuest };

// Which move a drop of dragged onto target makes, if any.
DropRule RuleFor(const GQuestLst& book, const GQuestRec* dragged, const GQuestRec* target) {
    if (dragged->Kind != qkFiledEntry && dragged->Kind == target->Kind &&
        dragged->OwnerId == target->OwnerId) {
        return drReorder;
    }
    if (dragged->Kind == qkQuest && target->Kind == qkGroup && dragged->OwnerId != target->Id) {
        return drQuestToGroup;
    }
    if (dragged->Kind == qkQuest && target->Kind == qkQuest &&
        dragged->OwnerId != target->OwnerId) {
        // A target quest without its group (a damaged file) offers no group to join.
        const GQuestRec* group = book.FindById(target->OwnerId);
        return group != nullptr && group->Kind == qkGroup ? drQuestToQuest : drNone;
    }
    if (dragged->Kind == qkFiledEntry && target->Kind == qkQuest &&
        dragged->OwnerId != target->Id) {
        return drEntryToQuest;
    }
    return drNone;
}

} // namespace

void TMainFrom::TreeView14DragOver(TObject* /*Sender*/, TObject* Source, int X, int Y,
                                   TDragState /*State*/, bool& Accept) {
    Accept = false;
    if (Source != TreeView14) {
        return;
    }
    const TTreeNode* selected = TreeView14->Selected();
    if (selected == nullptr) {
        return;
    }
    const TTreeNode* at = TreeView14->GetNodeAt(X, Y);
    if (at == nullptr) {
        return;
    }
    const GQuestRec* dragged = RecordOf(selected);
    const GQuestRec* target = RecordOf(at);
    Accept = dragged != target && RuleFor(*Quests, dragged, target) != drNone;
}

void TMainFrom::TreeView14EndDrag(TObject* /*Sender*/, TObject* Target, int X, int Y) {
    if (Target != TreeView14) {
        return; // refused, released elsewhere, or cancelled
    }
    const TTreeNode* selected = TreeView14->Selected();
    const TTreeNode* at = TreeView14->GetNodeAt(X, Y);
    if (selected == nullptr || at == nullptr) {
        return;
    }
    GQuestRec* dragged = RecordOf(selected);
    GQuestRec* target = RecordOf(at);
    if (dragged == target) {
        return;
    }
    switch (RuleFor(*Quests, dragged, target)) {
    case drReorder:
        dragged->MoveAfter(target);
        break;
    case drQuestToGroup:
    case drEntryToQuest:
        dragged->AssignTo(target);
        break;
    case drQuestToQuest:
        dragged->AssignTo(Quests->FindById(target->OwnerId));
        dragged->MoveAfter(target);
        break;
    case drNone:
        return;
    }
    RebuildTree();
    TreeView14Change(nullptr, dragged->Node);
}
