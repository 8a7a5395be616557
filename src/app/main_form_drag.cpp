// Drag and drop in the quest tree: reordering groups and quests, moving quests between groups
// and filed entries between quests; and the list's entries dragged onto a quest to be filed.

#include "app/main_form.h"
#include "app/view_fillers.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"
#include "quest/book_commands.h"

void TMainFrom::TreeView14DragOver(TObject* /*Sender*/, TObject* Source, int X, int Y,
                                   TDragState /*State*/, bool& Accept) {
    Accept = false;
    if (Source == ListBox34) {
        // The list's selected entries are filed where "< Добавить" would file them.
        const TTreeNode* at = TreeView14->GetNodeAt(X, Y);
        const GQuestRec* target = at != nullptr ? RecordOf(at) : nullptr;
        Accept = target != nullptr && (target->Kind == qkQuest || target->Kind == qkFiledEntry) &&
                 !SelectedEntries().empty();
        return;
    }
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
    Accept = dragged != target && DropRuleFor(*Quests, dragged, target) != drNone;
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
    RecordStep([&](BookStep& step) {
        if (Drop(*Quests, step, dragged, target)) {
            RebuildTree();
            TreeView14Change(nullptr, dragged->Node);
        }
    });
}

void TMainFrom::ListBox34EndDrag(TObject* /*Sender*/, TObject* Target, int X, int Y) {
    if (Target != TreeView14) {
        return; // refused, released elsewhere, or cancelled
    }
    const TTreeNode* at = TreeView14->GetNodeAt(X, Y);
    const std::vector<GQuestRec*> entries = SelectedEntries();
    if (at == nullptr || entries.empty()) {
        return;
    }
    const GQuestRec* target = RecordOf(at);
    if (target->Kind != qkQuest && target->Kind != qkFiledEntry) {
        return;
    }
    RecordStep([&](BookStep& step) {
        FileEntries(*Quests, step, entries, target);
        RebuildList();
        ListBox34Click(nullptr);
        RebuildTree();
        TreeView14Change(nullptr, entries.back()->Node);
        TreeView14->SetFocus();
    });
}
