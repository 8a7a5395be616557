// " Резервные копии": going back to a book an earlier save kept, as one step that undo takes
// back. The book is not saved by it: the next save writes it as the data file, and the file it
// replaces becomes a backup in its turn, so that no book is lost either way.

#include "app/backups_form.h"
#include "app/main_form.h"
#include "app/unit_texts.h"
#include "core/backup_files.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "forms/tree_view.h"
#include "quest/book_commands.h"

#include <memory>
#include <optional>

void TMainFrom::BackupsCommand(TObject* /*Sender*/) {
    const std::optional<BackupFile> chosen = ChooseBackup(ListBackups(DataFileName), *Quests);
    if (!chosen) {
        return;
    }
    // Read again whole: the file may have changed since the dialog counted it.
    const std::unique_ptr<GQuestLst> backup = LoadBackup(chosen->path);
    if (backup == nullptr) {
        MessageDlg(Cp1251("Не могу прочитать резервную копию: она повреждена или удалена"),
                   mtError);
        return;
    }
    RecordStep([&](BookStep& step) {
        RestoreBook(*Quests, step, *backup, LocalTimeText(chosen->stamp.savedAt, false));
        RefreshAfterRecordsDied();
        TreeView14->SetFocus();
    });
}
