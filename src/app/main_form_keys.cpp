// The window's commands that have no button, only their keys: find a record, export the book,
// close the window.

#include "app/export_html.h"
#include "app/export_target.h"
#include "app/find_form.h"
#include "app/main_form.h"
#include "core/cp1251.h"
#include "core/message_dlg.h"
#include "core/safe_file.h"
#include "forms/buttons.h"
#include "forms/file_dialog.h"
#include "forms/list_box.h"
#include "forms/tree_view.h"

#include <filesystem>

void TMainFrom::FindCommand(TObject* /*Sender*/) {
    if (GQuestRec* rec = FindQuestRec(*Quests)) {
        ShowRecord(rec);
    }
}

void TMainFrom::ShowRecord(GQuestRec* rec, bool openBranches) {
    if (rec->Kind == qkFreeEntry) {
        if (EntryFilter == lfFiledEntries) {
            Button33->Click(); // "Все", as the user would press it
        }
        for (int i = 0; i < ListBox34->Count(); ++i) {
            if (ListBox34->Object(i) == rec) {
                ListBox34->SetItemIndex(i);
                ListBox34Click(nullptr);
                ListBox34->SetFocus();
                return;
            }
        }
        return;
    }
    if (rec->Node == nullptr) {
        Button13->Click(); // "Все квесты"
    }
    if (rec->Node != nullptr) {
        if (openBranches) {
            TreeView14->SetSelected(rec->Node);
        } else {
            SelectShownNode(rec->Node);
        }
        TreeView14Change(nullptr, nullptr);
        TreeView14->SetFocus();
    }
}

namespace {

// Asks before an export replaces a file that is there, naming the file that would go: where
// path is a link, the file it leads to.
bool MayReplace(const std::string& path) {
    const std::string target = FollowLinks(path);
    if (!std::filesystem::exists(target)) {
        return true;
    }
    const std::string question =
        target == path ? Cp1251("Файл ") + Cp1251(path) + Cp1251(" уже существует. Заменить его?")
                       : Cp1251("Файл ") + Cp1251(target) +
                             Cp1251(" уже существует (на него указывает ссылка ") + Cp1251(path) +
                             Cp1251("). Заменить его?");
    return MessageDlg(question, mtConfirmation, mbNo) == mrYes;
}

} // namespace

void TMainFrom::ExportCommand(TObject* /*Sender*/) {
    const std::string proposed = (std::filesystem::current_path() / "TOLVANE.HTML").string();
    const std::string path =
        SaveFileDialog(Cp1251("Экспорт"), proposed, Cp1251("Веб-страница (*.html)"));
    if (path.empty()) {
        return;
    }
    if (IsGameFile(path)) {
        MessageDlg(Cp1251("Экспорт не может заменить журнал игры или файл данных: ") +
                       Cp1251(path) + Cp1251(". Выберите другое имя."),
                   mtError);
        return;
    }
    if (MayReplace(path)) {
        ExportBook(*Quests, path);
    }
}

void TMainFrom::CloseCommand(TObject* /*Sender*/) {
    Close();
}
