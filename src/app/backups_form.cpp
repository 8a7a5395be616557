/*
 * Lists the book's backups in a modal dialog while a reader on another thread fills in what each
 * one holds. The constructor hands the reader the paths and a snapshot of the book, then starts a
 * timer that moves arrived results into counts_ and differences_. Those two run parallel to
 * backups_, so one index serves the row, its path and its results. Row texts, the label and the
 * button are worked out from them afresh after each delivery and each click. ChooseBackup owns the
 * form and copies the chosen backup out before freeing it.
 */
#include "app/backups_form.h"

#include "app/backup_reader.h"
#include "app/dialog_controls.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/buttons.h"
#include "forms/group_box.h"
#include "forms/label.h"
#include "forms/virtual_list_box.h"

#include <ctime>
#include <utility>

TBackupsForm* BackupsForm = nullptr;

namespace {

// How often the dialog looks for counts that have arrived: quicker than the eye follows.
constexpr int kPollMilliseconds = 20;

// Keeps the order of backups, since the index in a reader's result is used directly as an index
// into backups_.
std::vector<std::string> PathsOf(const std::vector<BackupFile>& backups) {
    std::vector<std::string> paths;
    paths.reserve(backups.size());
    for (const BackupFile& backup : backups) {
        paths.push_back(backup.path);
    }
    return paths;
}

// Counts of 3, 12 and 140 give "— групп 3, квестов 12, записей 140"; for an unreadable backup the
// numbers are not looked at.
std::string CountsText(const BackupCounts& counts) {
    if (!counts.readable) {
        return Cp1251("— повреждена, не читается");
    }
    return Cp1251("— групп ") + std::to_string(counts.groups) + Cp1251(", квестов ") +
           std::to_string(counts.quests) + Cp1251(", записей ") + std::to_string(counts.entries);
}

// The readable flag is tested before the numbers, so that zeros from an unreadable copy are not
// shown as a match with the book.
std::string DifferenceText(const BackupDifference& difference) {
    if (!difference.readable) {
        return Cp1251("Копия повреждена или не читается: её нельзя восстановить.");
    }
    // All three must be zero: 0, 0 and 1 changed note still gives the full list, zeros included.
    if (difference.entriesOnlyInBackup == 0 && difference.entriesOnlyInBook == 0 &&
        difference.notesChanged == 0) {
        return Cp1251("Записи и примечания те же, что в книге сейчас.");
    }
    return Cp1251("Против книги сейчас:\nзаписей, которых нет в книге: ") +
           std::to_string(difference.entriesOnlyInBackup) +
           Cp1251("\nзаписей книги, которых нет в копии: ") +
           std::to_string(difference.entriesOnlyInBook) + Cp1251("\nизменённых примечаний: ") +
           std::to_string(difference.notesChanged);
}

} // namespace

std::string LocalTimeText(std::time_t time, bool seconds) {
    std::tm local{};
    ::localtime_r(&time, &local);
    // The longer form, as in "26.12.2026 21:05:33", takes 19 characters and the terminator, 20 of
    // these 32 bytes.
    char text[32] = {};
    std::strftime(text, sizeof text, seconds ? "%d.%m.%Y %H:%M:%S" : "%d.%m.%Y %H:%M", &local);
    return text;
}

// Members are initialised in the order the class declares them, so backups_ must stay declared
// first: the sizes and the paths come from it, and the parameter has already been moved from. The
// reader is running before the controls exist, which does no harm, as its results wait until the
// timer takes them.
TBackupsForm::TBackupsForm(std::vector<BackupFile> backups, const GQuestLst& book)
    : backups_(std::move(backups)), counts_(backups_.size()), differences_(backups_.size()),
      asked_(backups_.size(), false),
      reader_(std::make_unique<BackupReader>(PathsOf(backups_), SnapshotOf(book))) {
    SetCaption(Cp1251(" Резервные копии"));
    GroupBox1 = DialogFrame(*this);
    Label1 = FieldLabel(GroupBox1, 12, 329,
                        backups_.empty() ? Cp1251("Резервных копий нет")
                                         : Cp1251("Копии книги, сохранённые раньше, новые сверху"));
    ListBox1 = new TVirtualListBox(GroupBox1);
    ListBox1->SetBounds(8, 28, 329, 236);
    ListBox1->SetItemHeight(13);
    ListBox1->SetTabOrder(0);
    ListBox1->OnData = [this](int index) { return RowText(static_cast<std::size_t>(index)); };
    ListBox1->OnClick = [this](TObject* sender) { ListBox1Click(sender); };
    ListBox1->OnDblClick = [this](TObject* sender) { ListBox1DblClick(sender); };
    Label2 = FieldLabel(GroupBox1, 270, 329, std::string());
    // A difference runs to four lines, so the label gets a height of 64 here.
    Label2->SetBounds(8, 270, 329, 64);
    BitBtn1 = DialogButton(GroupBox1, 54, "Восстановить", bkOK, 1);
    BitBtn2 = DialogButton(GroupBox1, 194, "Отменить", bkCancel, 2);
    ListBox1->SetCount(static_cast<int>(backups_.size()));
    ListBox1->SetItemIndex(0); // Enter takes the newest, unless the user picks another
    // Asks for the first row's difference at once; the button stays disabled until that row's
    // counts arrive.
    ShowSelected();
    SetActiveControl(ListBox1);
    poll_.SetInterval(kPollMilliseconds);
    // The timer runs on the window's thread, so counts_ and differences_ need no lock.
    poll_.OnTimer = [this](TObject*) { TakeArrived(); };
    poll_.SetEnabled(true);
}

// Defined here because the header only declares BackupReader, and unique_ptr needs the whole type
// to delete it.
TBackupsForm::~TBackupsForm() = default;

std::string TBackupsForm::RowText(std::size_t index) const {
    if (index >= backups_.size()) {
        return std::string();
    }
    const std::optional<BackupCounts>& counts = counts_[index];
    return LocalTimeText(backups_[index].stamp.savedAt) + "  " +
           (counts ? CountsText(*counts) : Cp1251("— …"));
}

void TBackupsForm::TakeArrived() {
    const std::vector<BackupReader::Result> arrived = reader_->Take();
    // Most ticks may bring nothing; returning here spares redrawing the list 50 times a second.
    if (arrived.empty()) {
        return;
    }
    // A result may carry either part alone; the part it lacks leaves what came earlier in place.
    for (const BackupReader::Result& result : arrived) {
        if (result.counts) {
            counts_[result.index] = result.counts;
        }
        if (result.difference) {
            differences_[result.index] = result.difference;
        }
    }
    ListBox1->RowsChanged();
    ShowSelected();
}

void TBackupsForm::ShowSelected() {
    const int index = ListBox1->ItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= backups_.size()) {
        Label2->SetCaption(std::string());
        BitBtn1->SetEnabled(false);
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    if (!asked_[i]) {
        asked_[i] = true;
        reader_->WantDifference(i);
    }
    // Counts that say unreadable settle the label first, whether or not a difference has come.
    if (counts_[i] && !counts_[i]->readable) {
        Label2->SetCaption(DifferenceText(BackupDifference()));
    } else if (differences_[i]) {
        Label2->SetCaption(DifferenceText(*differences_[i]));
    } else {
        Label2->SetCaption(Cp1251("Отличия от книги сейчас: читаю…"));
    }
    // This depends on the counts alone, so a backup can be taken while its difference is still
    // being read.
    BitBtn1->SetEnabled(Chosen() != nullptr);
}

void TBackupsForm::ListBox1Click(TObject* /*Sender*/) {
    ShowSelected();
}

void TBackupsForm::ListBox1DblClick(TObject* /*Sender*/) {
    if (Chosen() != nullptr) {
        SetModalResult(mrOk);
    }
}

// Counts not yet arrived give nullptr just as unreadable ones do. The pointer leads into backups_
// and lives no longer than the form.
const BackupFile* TBackupsForm::Chosen() const {
    const int index = ListBox1->ItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= backups_.size()) {
        return nullptr;
    }
    const std::optional<BackupCounts>& counts = counts_[static_cast<std::size_t>(index)];
    return counts && counts->readable ? &backups_[static_cast<std::size_t>(index)] : nullptr;
}

// An unreadable backup counts as arrived, and an empty list gives true.
bool TBackupsForm::AllCounted() const {
    for (const std::optional<BackupCounts>& counts : counts_) {
        if (!counts) {
            return false;
        }
    }
    return true;
}

std::optional<BackupFile> ChooseBackup(std::vector<BackupFile> backups, const GQuestLst& book) {
    BackupsForm = new TBackupsForm(std::move(backups), book);
    std::optional<BackupFile> chosen;
    if (BackupsForm->ShowModal() == mrOk && BackupsForm->Chosen() != nullptr) {
        // Copied while the form is alive, because Free ends the list the pointer leads into.
        chosen = *BackupsForm->Chosen();
    }
    BackupsForm->Free();
    BackupsForm = nullptr;
    return chosen;
}
