// Start-up, the two refresh routines, which apply the commands' enable rules, and closing.

#include "app/main_form.h"

#include "app/command_table.h"
#include "app/rescue_file.h"
#include "app/unit_texts.h"
#include "app/view_fillers.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/close_requests.h"
#include "forms/edits.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <memory>
#include <string>

TMainFrom* MainFrom = nullptr;

namespace {

// How often the rescue copy is looked at: work is on disk within this of any change.
constexpr int kRescueSeconds = 10;

// Sets the buttons whose state a refresh routine decides, each by that routine's rule.
void EnableCommands(TMainFrom& form, CommandRule Command::*rule) {
    for (const Command& command : TMainFrom::Commands()) {
        if (command.*rule != nullptr) {
            ButtonOf(command, form)->SetEnabled((command.*rule)(form));
        }
    }
}

} // namespace

TMainFrom::TMainFrom() {
    CreateControls();
    Quests = new GQuestLst;
    EntryFilter = lfFreeEntries;
    QuestFilter = lfCurrentQuests;
    Quests->LoadData(DataFileName);
    if (Quests->LoadUnreadable()) {
        MessageDlg(Cp1251("Не могу прочитать файл данных TOLVANE.DAT: ") +
                       Quests->UnreadableReason() +
                       (Quests->KeepsOldFileAsBad()
                            ? Cp1251(". При записи прежний файл будет сохранён как TOLVANE.DAT.bad")
                            : std::string()),
                   mtError);
    } else if (Quests->LoadDamaged()) {
        MessageDlg(Cp1251("Файл данных TOLVANE.DAT повреждён: прочитано записей: ") +
                       std::to_string(Quests->RecordsLoaded()) +
                       Cp1251(". При записи прежний файл будет сохранён как TOLVANE.DAT.bad"),
                   mtError);
    }
    // Told first what the data file holds, the player decides whether to take the rescue
    // copy's book instead.
    if (std::unique_ptr<GQuestLst> restored = OfferRescueFile(DataFileName, *Quests)) {
        delete Quests;
        Quests = restored.release();
        changedUntilSaved_ = true; // until saved, the work is only in the rescue copy
        rescueWriter_.CameFromCopy(CurrentWork());
    }
    savedPlace_ = history_.Place();
    WatchJournal();
    RebuildList();
    ListBox34Click(nullptr);
    RebuildTree();
    TreeView14Change(nullptr, nullptr);
    // When the program must end without asking, the work goes to the rescue file; while it
    // runs, the rescue file is kept current.
    SetRescueAction([this] {
        rescueWriter_.Finish(*Quests, DataFileName);
        if (WorkUnkept()) {
            Quests->SaveUnsaved(DataFileName);
        }
    });
    rescueTimer_.SetInterval(kRescueSeconds * 1000);
    rescueTimer_.OnTimer = [this](TObject*) { KeepRescueCopy(); };
    rescueTimer_.SetEnabled(true);
}

bool TMainFrom::SaveBook() {
    // A copy written after the save would stand for work the data file holds.
    rescueWriter_.Finish(*Quests, DataFileName);
    if (!Quests->SaveData(DataFileName, !BookChanged())) {
        return false;
    }
    savedPlace_ = history_.Place();
    handBranches_.clear();
    changedUntilSaved_ = false;
    rescueWriter_.Forget();
    UpdateStatusLine();
    return true;
}

void TMainFrom::KeepRescueCopy() {
    rescueWriter_.Keep(*Quests, DataFileName, BookChanged(), CurrentWork());
}

void TMainFrom::RebuildList() {
    FillEntryList(*Quests, ListBox34, EntryFilter);
}

void TMainFrom::RebuildTree() {
    FillQuestTree(*Quests, TreeView14, QuestFilter);
}

GQuestRec* TMainFrom::TreeRecord() const {
    const TTreeNode* node = TreeView14->Selected();
    return node != nullptr ? RecordOf(node) : nullptr;
}

GQuestRec* TMainFrom::ListRecord() const {
    const int i = ListBox34->ItemIndex();
    if (i < 0 || i >= ListBox34->Count()) {
        return nullptr;
    }
    return static_cast<GQuestRec*>(ListBox34->Object(i));
}

std::vector<GQuestRec*> TMainFrom::SelectedEntries() const {
    std::vector<GQuestRec*> entries;
    for (const int index : ListBox34->SelectedIndexes()) {
        entries.push_back(static_cast<GQuestRec*>(ListBox34->Object(index)));
    }
    return entries;
}

std::vector<GQuestRec*> TMainFrom::EntriesToFile() const {
    std::vector<GQuestRec*> entries = SelectedEntries();
    if (entries.size() > 1) {
        std::erase_if(entries, [](const GQuestRec* rec) { return rec->Kind != qkFreeEntry; });
    }
    return entries;
}

void TMainFrom::ListBox34Click(TObject* /*Sender*/) {
    const GQuestRec* rec = ListRecord();
    if (rec == nullptr) {
        Edit35->SetText(EmptyText);
        Memo36->SetText(EmptyText);
        Memo37->SetText(EmptyText);
    } else {
        Edit35->SetText(rec->Date);
        Memo36->SetText(rec->Text);
        Memo37->SetText(rec->Note);
    }
    EnableCommands(*this, &Command::onList);
}

void TMainFrom::TreeView14Change(TObject* /*Sender*/, TTreeNode* Node) {
    if (Node != nullptr) {
        TreeView14->SetSelected(Node);
    }
    const GQuestRec* rec = TreeRecord();
    if (rec == nullptr) {
        Edit15->SetText(EmptyText);
        Memo16->SetText(EmptyText);
        Memo17->SetText(EmptyText);
    } else {
        Edit15->SetText(rec->Date);
        Memo16->SetText(rec->Text);
        Memo17->SetText(rec->Note);
    }
    EnableCommands(*this, &Command::onTree);
    UpdateStatusLine();
}

// A branch opened or closed by hand is no change of its own; one a command's selection opens
// belongs to the command's step.
void TMainFrom::TreeView14Expanded(TObject* /*Sender*/, TTreeNode* Node) {
    SetBranchOpen(RecordOf(Node), true);
}

void TMainFrom::TreeView14Collapsed(TObject* /*Sender*/, TTreeNode* Node) {
    SetBranchOpen(RecordOf(Node), false);
}

void TMainFrom::FormClose(TObject* /*Sender*/, TCloseAction& Action) {
    // Asked to close (a signal, a logout, the close box): the work goes to the rescue copy at
    // once, while the question waits for an answer that may never come.
    KeepRescueCopy();
    if (MessageDlg(Cp1251("Записать данные на диск?"), mtConfirmation) != mrYes) {
        // The player throws the work away, the rescue copy's with it.
        rescueWriter_.Finish(*Quests, DataFileName);
        Quests->DropRescueFile();
        return;
    }
    if (!SaveBook()) {
        // The work could not be saved: stay open, so that the user can make room and save,
        // or close again and answer No.
        Action = caNone;
    }
}

void TMainFrom::FormDestroy(TObject* /*Sender*/) {
    rescueTimer_.SetEnabled(false);
    rescueWriter_.Finish(*Quests, DataFileName);
    SetRescueAction(nullptr);
    history_.Clear(); // frees the records the steps hold, which the book does not
    delete Quests;
    Quests = nullptr;
}
