// The status line under the three columns, and the watch on the journal that tells it when
// another program, the game, wrote the journal since it was last read.

#include "app/main_form.h"
#include "app/status_line.h"
#include "app/unit_texts.h"
#include "forms/status_bar.h"
#include "quest/book_commands.h"

void TMainFrom::UpdateStatusLine() {
    if (Quests == nullptr || StatusBar1 == nullptr) {
        return; // the views are being built or torn down
    }
    if (countedPlace_ != history_.Place()) {
        counts_ = CountBook(*Quests);
        countedPlace_ = history_.Place();
    }
    GQuestRec* selected = TreeRecord();
    const GQuestRec* group = selected != nullptr ? GroupFor(*Quests, selected) : nullptr;
    StatusBar1->SetSimpleText(StatusLineText(counts_, group, BookChanged(), journalChanged_));
}

void TMainFrom::WatchJournal() {
    journalState_ = StateOfPath(JournalFileName);
    journalChanged_ = false;
    // An event comes for anything beside the journal too, and for a write that leaves it as
    // it was: its state decides.
    journalWatch_.OnChange = [this](TObject*) {
        journalChanged_ = StateOfPath(JournalFileName) != journalState_;
        UpdateStatusLine();
    };
    journalWatch_.SetFileName(JournalFileName);
}

void TMainFrom::JournalRead(const FileState& state) {
    journalState_ = state;
    // Changed again after the state was taken: still to be read.
    journalChanged_ = StateOfPath(JournalFileName) != journalState_;
}
