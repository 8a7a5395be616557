#include "app/rescue_file.h"

#include "core/cp1251.h"
#include "core/message_dlg.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Older(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// "24.12.2026 18:05", in local time.
std::string DateAndTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return std::string(text, length);
}

} // namespace

void WriteRescueFile(const GQuestLst& book, const std::string& dataFile) {
    if (book.Changed()) {
        book.SaveUnsaved(dataFile);
    }
}

bool OfferRescueFile(const std::string& dataFile) {
    const std::string rescueFile = GQuestLst::UnsavedName(dataFile);
    struct stat rescue {};
    if (::stat(rescueFile.c_str(), &rescue) != 0 || !S_ISREG(rescue.st_mode)) {
        return false;
    }
    struct stat data {};
    if (::stat(dataFile.c_str(), &data) == 0 && Older(rescue.st_mtim, data.st_mtim)) {
        return false;
    }
    const std::string question = Cp1251("Найдены несохранённые данные (") +
                                 DateAndTime(rescue.st_mtim.tv_sec) + Cp1251("). Восстановить их?");
    if (MessageDlg(question, mtConfirmation) == mrYes) {
        return true;
    }
    ::unlink(rescueFile.c_str());
    return false;
}
