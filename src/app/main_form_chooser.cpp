// " В квест": filing by typing a quest's name, so that an evening's entries are sorted from
// the keyboard alone: Ctrl+M, a few letters, Enter, and the list stands on the next entry.

#include "app/chooser_form.h"
#include "app/main_form.h"
#include "forms/group_box.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"
#include "quest/book_commands.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool HoldsQuest(const GQuestLst& book) {
    for (const GQuestRec* rec = book.First; rec != nullptr; rec = rec->Next) {
        if (rec->Kind == qkQuest) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TMainFrom::CanChooseQuest() const {
    if (GroupBox3->HoldsFocus()) {
        return !SelectedEntries().empty() && HoldsQuest(*Quests);
    }
    if (GroupBox1->HoldsFocus()) {
        const GQuestRec* rec = TreeRecord();
        return rec != nullptr && rec->Kind == qkFiledEntry && HoldsQuest(*Quests);
    }
    return false;
}

void TMainFrom::ChooserCommand(TObject* /*Sender*/) {
    // The column is the one the focus was in when the command was given: the dialog takes the
    // focus while it is up.
    const bool fromList = GroupBox3->HoldsFocus();
    GQuestRec* quest = ChooseQuest(*Quests);
    if (quest == nullptr) {
        return;
    }
    if (!fromList) {
        GQuestRec* entry = TreeRecord();
        if (entry->OwnerId == quest->Id) {
            return; // already there: no step that changes nothing
        }
        GQuestRec* listed = ListRecord();
        RecordStep([&](BookStep& step) {
            FileEntry(*Quests, step, entry, quest);
            RebuildList();
            for (int i = 0; i < ListBox34->Count(); ++i) {
                if (ListBox34->Object(i) == listed) {
                    ListBox34->SetItemIndex(i);
                }
            }
            ListBox34Click(nullptr);
            RebuildTree();
            ShowRecord(entry); // under a completed quest, with every quest shown
        });
        return;
    }
    const std::vector<GQuestRec*> entries = SelectedEntries();
    // The entry the player goes on with: the first one after the last filed that is not filed
    // now, found in the list as it stands before the filing.
    const std::unordered_set<const GQuestRec*> filed(entries.begin(), entries.end());
    int firstRow = -1;
    int lastRow = -1;
    for (int i = 0; i < ListBox34->Count(); ++i) {
        if (filed.count(static_cast<const GQuestRec*>(ListBox34->Object(i))) != 0) {
            lastRow = i;
            if (firstRow < 0) {
                firstRow = i;
            }
        }
    }
    GQuestRec* next = nullptr;
    for (int i = lastRow + 1; i < ListBox34->Count() && next == nullptr; ++i) {
        auto* rec = static_cast<GQuestRec*>(ListBox34->Object(i));
        if (filed.count(rec) == 0) {
            next = rec;
        }
    }
    RecordStep([&](BookStep& step) {
        FileEntries(*Quests, step, entries, quest);
        RebuildList();
        RebuildTree();
        TreeView14Change(nullptr, entries.back()->Node); // where it went, when the tree shows it
        // With nothing after it, the row the filed entries stood at, or the list's last.
        int row = std::min(firstRow, ListBox34->Count() - 1);
        for (int i = 0; i < ListBox34->Count() && next != nullptr; ++i) {
            if (ListBox34->Object(i) == next) {
                row = i;
                break;
            }
        }
        ListBox34->SetItemIndex(row);
        ListBox34Click(nullptr);
        ListBox34->SetFocus();
    });
}
