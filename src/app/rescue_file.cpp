#include "app/rescue_file.h"

#include "core/cp1251.h"
#include "core/message_dlg.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "24.12.2026 18:05", in local time.
std::string DateAndTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return std::string(text, length);
}

// The book the rescue file holds, when it holds one whole: every record read, the head
// included, which every save writes first.
std::unique_ptr<GQuestLst> LoadWhole(const std::string& rescueFile) {
    auto book = std::make_unique<GQuestLst>();
    book->LoadData(rescueFile);
    if (book->LoadDamaged() || book->LoadUnreadable() || book->RecordsLoaded() == 0) {
        return nullptr;
    }
    return book;
}

} // namespace

void WriteRescueFile(const GQuestLst& book, const std::string& dataFile) {
    if (book.Changed()) {
        book.SaveUnsaved(dataFile);
    }
}

std::unique_ptr<GQuestLst> OfferRescueFile(const std::string& dataFile, const GQuestLst& original) {
    const std::string rescueFile = GQuestLst::UnsavedName(dataFile);
    struct stat rescue {};
    if (::lstat(rescueFile.c_str(), &rescue) != 0) {
        return nullptr;
    }
    std::unique_ptr<GQuestLst> restored = LoadWhole(rescueFile);
    if (restored == nullptr) {
        MessageDlg(Cp1251("Не могу восстановить несохранённые данные: файл ") + Cp1251(rescueFile) +
                       Cp1251(" повреждён или не читается. Он оставлен на диске как есть."),
                   mtError);
        return nullptr;
    }
    const std::string question = Cp1251("Найдены несохранённые данные (") +
                                 DateAndTime(rescue.st_mtim.tv_sec) + Cp1251("). Восстановить их?");
    if (MessageDlg(question, mtConfirmation) == mrYes) {
        restored->MarkChanged(); // until saved, the work is only in the rescue copy
        restored->AdoptDataFile(original);
        return restored;
    }
    if (::unlink(rescueFile.c_str()) != 0 && errno != ENOENT) {
        MessageDlg(Cp1251("Не могу удалить файл ") + Cp1251(rescueFile) + Cp1251(": ") +
                       Cp1251(std::strerror(errno)),
                   mtError);
    }
    return nullptr;
}
