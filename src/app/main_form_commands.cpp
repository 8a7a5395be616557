// The click handlers of the main window's buttons. None tests the selections it reads: the
// enable rules let a button be pressed only while they exist and are of the right kinds.

#include "app/command_table.h"
#include "app/edit_form.h"
#include "app/main_form.h"
#include "app/unit_texts.h"
#include "app/view_fillers.h"
#include "core/cp1251.h"
#include "core/file_state.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"
#include "quest/book_commands.h"

TControl* TMainFrom::FocusedButton() const {
    // Speed buttons take no focus: the push buttons are the ones to watch.
    for (const Command& command : Commands()) {
        if (command.button != nullptr && (this->*command.button)->Focused()) {
            return this->*command.button;
        }
    }
    return nullptr;
}

void TMainFrom::KeepFocusOffDisabled(TControl* focusedBefore, TControl* view) {
    // Qt hands the focus of a disabled button to the next one, often "Перечитать", where the
    // next Space would re-read the journal unasked.
    if (focusedBefore != nullptr && !focusedBefore->Enabled()) {
        view->SetFocus();
    }
}

void TMainFrom::SetQuestFilter(ListFilter filter) {
    TControl* focused = FocusedButton();
    GQuestRec* remembered = TreeRecord();
    QuestFilter = filter;
    RebuildTree();
    if (remembered != nullptr && remembered->Node != nullptr) {
        TreeView14->SetSelected(remembered->Node);
    }
    TreeView14Change(nullptr, nullptr);
    KeepFocusOffDisabled(focused, TreeView14);
}

void TMainFrom::SetEntryFilter(ListFilter filter) {
    TControl* focused = FocusedButton();
    EntryFilter = filter;
    RebuildList();
    ListBox34->SetItemIndex(0);
    ListBox34Click(nullptr);
    KeepFocusOffDisabled(focused, ListBox34);
}

void TMainFrom::RefreshAfterRecordsDied(int listIndex) {
    // Either view may still show a record that is gone, and each refresh routine reads the
    // other view's selection: so both are rebuilt before either routine runs. The buttons end
    // as if the list were refreshed first, since the tree's routine, which runs last, is the
    // one that decides the file button.
    RebuildList();
    RebuildTree();
    ListBox34->SetItemIndex(listIndex);
    ListBox34Click(nullptr);
    TreeView14Change(nullptr, nullptr);
}

void TMainFrom::Button11Click(TObject* /*Sender*/) {
    SetQuestFilter(lfCurrentQuests);
}

void TMainFrom::Button12Click(TObject* /*Sender*/) {
    SetQuestFilter(lfCompletedQuests);
}

void TMainFrom::Button13Click(TObject* /*Sender*/) {
    SetQuestFilter(lfAllQuests);
}

void TMainFrom::Button31Click(TObject* /*Sender*/) {
    SetEntryFilter(lfFreeEntries);
}

void TMainFrom::Button32Click(TObject* /*Sender*/) {
    SetEntryFilter(lfFiledEntries);
}

void TMainFrom::Button33Click(TObject* /*Sender*/) {
    SetEntryFilter(lfAllEntries);
}

void TMainFrom::Button21Click(TObject* /*Sender*/) {
    GQuestRec* group = nullptr;
    if (EditQuestRec(group, emNewGroup) != mrOk) {
        return;
    }
    RecordStep([&](BookStep& step) {
        AddGroup(step, group);
        RebuildTree();
        TreeView14->SetSelected(group->Node);
        TreeView14Change(nullptr, nullptr);
        TreeView14->SetFocus();
    });
}

void TMainFrom::Button22Click(TObject* /*Sender*/) {
    GQuestRec* group = GroupFor(*Quests, TreeRecord());
    if (group == nullptr) {
        return; // only a damaged data file leaves a quest without its group
    }
    GQuestRec* quest = nullptr;
    if (EditQuestRec(quest, emNewQuest) != mrOk) {
        return;
    }
    RecordStep([&](BookStep& step) {
        AddQuest(step, quest, group);
        RebuildTree();
        TreeView14Change(nullptr, quest->Node);
        TreeView14->SetFocus();
    });
}

void TMainFrom::Button24Click(TObject* /*Sender*/) {
    RecordStep([&](BookStep& step) {
        const std::vector<GQuestRec*> entries = EntriesToFile();
        FileEntries(*Quests, step, entries, TreeRecord());
        GQuestRec* entry = entries.back();
        RebuildList();
        ListBox34Click(nullptr);
        RebuildTree();
        TreeView14Change(nullptr, entry->Node);
        TreeView14->SetFocus();
    });
}

void TMainFrom::Button25Click(TObject* /*Sender*/) {
    RecordStep([&](BookStep& step) {
        ReleaseEntry(*Quests, step, TreeRecord());
        RebuildList();
        ListBox34Click(nullptr);
        RebuildTree();
        TreeView14Change(nullptr, nullptr);
        ListBox34->SetFocus(); // where the released entry went
    });
}

void TMainFrom::Button26Click(TObject* /*Sender*/) {
    RecordStep([&](BookStep& step) {
        GQuestRec* quest = TreeRecord();
        ToggleDone(step, quest);
        RebuildTree();
        TreeView14Change(nullptr, quest->Node);
        TreeView14->SetFocus();
    });
}

void TMainFrom::Button27Click(TObject* /*Sender*/) {
    RecordStep([&](BookStep& step) {
        switch (DeleteRecord(*Quests, step, TreeRecord())) {
        case DeleteResult::GroupNotEmpty:
            MessageDlg(Cp1251("Допускается удаление только пустой группы!"), mtError);
            return;
        case DeleteResult::NotDeletable:
            return;
        case DeleteResult::Deleted:
            break;
        }
        RefreshAfterRecordsDied();
        TreeView14->SetFocus();
    });
}

void TMainFrom::Button10Click(TObject* /*Sender*/) {
    GQuestRec* rec = TreeRecord();
    EditMode mode = emEditGroup;
    switch (rec->Kind) {
    case qkGroup:
        mode = emEditGroup;
        break;
    case qkQuest:
        mode = emEditQuest;
        break;
    case qkFiledEntry:
        mode = emEditEntry;
        break;
    default:
        return;
    }
    RecordStep([&](BookStep& step) {
        BeginEdit(step, rec);
        if (EditQuestRec(rec, mode) == mrOk) {
            RebuildTree();
            TreeView14Change(nullptr, rec->Node);
        }
    });
}

void TMainFrom::Button30Click(TObject* /*Sender*/) {
    RecordStep([&](BookStep& step) {
        GQuestRec* rec = ListRecord();
        BeginEdit(step, rec);
        if (EditQuestRec(rec, emEditEntry) == mrOk) {
            ListBox34Click(nullptr);
        }
    });
}

void TMainFrom::Button28Click(TObject* /*Sender*/) {
    SaveBook();
}

void TMainFrom::Button29Click(TObject* /*Sender*/) {
    TControl* focused = FocusedButton();
    const FileState journal = StateOfPath(JournalFileName);
    RecordStep([&](BookStep& step) {
        ReadJournal(*Quests, step, JournalFileName);
        JournalRead(journal);
        RefreshAfterRecordsDied(0);
        KeepFocusOffDisabled(focused, ListBox34);
    });
}
