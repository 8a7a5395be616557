// Undo and redo in the window: each command recorded as a step, each step taken back or done
// again, and the views shown as after any command.

#include "app/main_form.h"
#include "app/view_fillers.h"
#include "core/cp1251.h"
#include "forms/list_box.h"
#include "forms/tree_node.h"
#include "forms/tree_view.h"

#include <algorithm>

void TMainFrom::RecordStep(const std::function<void(BookStep& step)>& command) {
    auto step = std::make_unique<BookStep>(*Quests, std::string());
    recording_ = step.get();
    // Whatever the command changed before an error stopped it is a step too: the book holds
    // it, and it can be taken back.
    struct EndRecording {
        TMainFrom* form;
        std::unique_ptr<BookStep>& step;
        ~EndRecording() {
            form->recording_ = nullptr;
            const std::uint64_t before = form->history_.Place();
            form->history_.Add(std::move(step)); // finished there; an empty one is dropped
            // A step that changes only what no load keeps leaves a saved book saved.
            const BookStep* added = form->history_.NextUndo();
            if (form->history_.Place() != before && !added->ChangesWork() &&
                before == form->savedPlace_) {
                form->savedPlace_ = form->history_.Place();
            }
        }
    };
    try {
        const EndRecording end{this, step};
        command(*step);
    } catch (...) {
        UpdateStatusLine(); // the step holds what the command changed before it failed
        throw;
    }
    UpdateStatusLine();
}

void TMainFrom::SetBranchOpen(GQuestRec* rec, bool open) {
    if (recording_ != nullptr) {
        recording_->SetExpanded(rec, open);
    } else if (rec->Expanded != open) {
        if (handBranchesAt_ != history_.Place()) {
            // Judged against another place of the history: no longer told apart.
            changedUntilSaved_ = changedUntilSaved_ || !handBranches_.empty();
            handBranches_.clear();
            handBranchesAt_ = history_.Place();
        }
        const auto [branch, first] = handBranches_.try_emplace(rec, rec->Expanded);
        if (!first && branch->second == open) {
            handBranches_.erase(branch); // back as it stood
        }
        rec->Expanded = open;
        ++handChanges_;
        UpdateStatusLine();
    }
}

bool TMainFrom::BookChanged() const {
    return history_.Place() != savedPlace_ || changedUntilSaved_ || !handBranches_.empty();
}

bool TMainFrom::InBook(const GQuestRec* rec) const {
    return rec == Quests->First || rec->Prev != nullptr;
}

void TMainFrom::SelectShownNode(TTreeNode* node) {
    TTreeNode* shown = node;
    for (TTreeNode* parent = node->Parent(); parent != nullptr; parent = parent->Parent()) {
        if (!parent->Expanded()) {
            shown = parent;
        }
    }
    TreeView14->SetSelected(shown);
}

void TMainFrom::UndoCommand(TObject* /*Sender*/) {
    GQuestRec* listBefore = ListRecord();
    GQuestRec* treeBefore = TreeRecord();
    const int listIndex = ListBox34->ItemIndex();
    ShowStep(history_.Undo(), listBefore, treeBefore, listIndex);
}

void TMainFrom::RedoCommand(TObject* /*Sender*/) {
    GQuestRec* listBefore = ListRecord();
    GQuestRec* treeBefore = TreeRecord();
    const int listIndex = ListBox34->ItemIndex();
    ShowStep(history_.Redo(), listBefore, treeBefore, listIndex);
}

void TMainFrom::ShowStep(BookStep* step, GQuestRec* listBefore, GQuestRec* treeBefore,
                         int listIndex) {
    if (step == nullptr) {
        return;
    }
    TControl* focused = FocusedButton();
    if (step->ChangesEntries()) {
        RebuildList(); // a step of groups and quests alone leaves the list as it shows
    }
    RebuildTree();
    // Records the step took out stand in no view; the selections move on from them.
    int index = -1;
    for (int i = 0; i < ListBox34->Count(); ++i) {
        if (ListBox34->Object(i) == listBefore) {
            index = i;
            break;
        }
    }
    if (index < 0 && listIndex >= 0) {
        index = std::min(listIndex, ListBox34->Count() - 1);
    }
    ListBox34->SetItemIndex(index);
    if (treeBefore != nullptr && InBook(treeBefore) && treeBefore->Node != nullptr) {
        SelectShownNode(treeBefore->Node);
    }
    ListBox34Click(nullptr);
    TreeView14Change(nullptr, nullptr);
    // The step's record, or where it went: a new quest taken back shows its group.
    GQuestRec* shown = step->Focus();
    if (shown != nullptr && !InBook(shown)) {
        shown = shown->OwnerId != 0 ? Quests->FindById(shown->OwnerId) : nullptr;
    }
    if (shown != nullptr && shown != Quests->First) {
        ShowRecord(shown, false);
    }
    KeepFocusOffDisabled(focused, TreeView14);
    UpdateStatusLine();
}

bool TMainFrom::CanUndo() const {
    return history_.CanUndo();
}

bool TMainFrom::CanRedo() const {
    return history_.CanRedo();
}

std::string TMainFrom::UndoCaption() const {
    const BookStep* step = history_.NextUndo();
    return Cp1251("Отменить") + (step != nullptr ? ": " + step->Name() : std::string());
}

std::string TMainFrom::RedoCaption() const {
    const BookStep* step = history_.NextRedo();
    return Cp1251("Повторить") + (step != nullptr ? ": " + step->Name() : std::string());
}
