#pragma once

#include "core/backup_files.h"
#include "forms/form.h"
#include "forms/timer.h"
#include "quest/backup_summary.h"
#include "quest/quest_lst.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BackupReader;
class TBitBtn;
class TGroupBox;
class TLabel;
class TVirtualListBox;

// The modal dialog " Резервные копии": the data file's backups, newest first, each with the
// local time of the save that kept it and its counts as they are read; under the list, how the
// selected one differs from the book now. Enter or a double click takes the selected backup, a
// backup that cannot be read never.
class TBackupsForm : public TForm {
public:
    TGroupBox* GroupBox1;
    TLabel* Label1;
    TVirtualListBox* ListBox1;
    TLabel* Label2;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;

    TBackupsForm(std::vector<BackupFile> backups, const GQuestLst& book);
    ~TBackupsForm() override;

    void ListBox1Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);

    // The selected backup, where it is known to load whole; nullptr otherwise.
    const BackupFile* Chosen() const;
    // Whether every backup's counts have arrived.
    bool AllCounted() const;

private:
    // Shows what the reader has brought since the last look.
    void TakeArrived();
    // The label and the button for the selected backup, and its difference asked for.
    void ShowSelected();
    std::string RowText(std::size_t index) const;

    std::vector<BackupFile> backups_;
    std::vector<std::optional<BackupCounts>> counts_;
    std::vector<std::optional<BackupDifference>> differences_;
    std::vector<bool> asked_; // whose difference was asked for
    std::unique_ptr<BackupReader> reader_;
    TTimer poll_; // after the reader: it stops before the reader goes
};

// The local time of a save as the dialog shows it, "26.12.2026 21:05:33", or without the
// seconds for a step's name.
std::string LocalTimeText(std::time_t time, bool seconds = true);

// Runs the dialog over the backups of the book's data file: the one the user chose, or nothing
// when the dialog ended without a choice.
std::optional<BackupFile> ChooseBackup(std::vector<BackupFile> backups, const GQuestLst& book);

// The dialog while ChooseBackup runs.
extern TBackupsForm* BackupsForm;
