/*
 * Finds the rescue copies beside a data file and asks the user about them one at a time until one
 * is accepted. File times put the names in order; each file is then locked, loaded whole and only
 * after that asked about, so a question is put only for a copy that has already loaded. The lock
 * taken for a file covers its loading, the question and the removal, and passes to the returned
 * book on a yes.
 */
#include "app/rescue_file.h"

#include "core/cp1251.h"
#include "core/message_dlg.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// "24.12.2026 18:05", in local time.
std::string DateAndTime(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    // The format gives 16 characters for a four-digit year, well within the 32; strftime returns
    // the length without the closing zero, which the string is built from.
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

namespace {

// The rescue copies there are, newest first: the order in which the player meets them.
std::vector<std::string> RescueFilesNewestFirst(const std::string& dataFile) {
    std::vector<std::pair<timespec, std::string>> found;
    for (const std::string& name : GQuestLst::RescueNames(dataFile)) {
        struct stat st {};
        // A name that can't be looked up is left out; lstat takes the time of a link itself, not
        // of the file it leads to.
        if (::lstat(name.c_str(), &st) == 0) {
            found.emplace_back(st.st_mtim, name);
        }
    }
    // Seconds decide first and nanoseconds only within the same second: 100 s + 5 ns comes before
    // 100 s + 2 ns, and both after 101 s. Equal times keep the order RescueNames gave.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec
                                                : a.first.tv_nsec > b.first.tv_nsec;
    });
    std::vector<std::string> names;
    for (auto& [when, name] : found) {
        names.push_back(std::move(name));
    }
    return names;
}

void SayUnusable(const std::string& rescueFile) {
    MessageDlg(Cp1251("Не могу восстановить несохранённые данные: файл ") + Cp1251(rescueFile) +
                   Cp1251(" повреждён или не читается. Он оставлен на диске как есть."),
               mtError);
}

} // namespace

std::unique_ptr<GQuestLst> OfferRescueFile(const std::string& dataFile, const GQuestLst& original) {
    for (const std::string& rescueFile : RescueFilesNewestFirst(dataFile)) {
        FileLock lock;
        switch (lock.TryLock(rescueFile)) {
        case FileLock::Result::Locked:
            break;
        case FileLock::Result::HeldByAnother:
            continue; // the work of a copy of the program still running
        case FileLock::Result::Unusable:
            // errno is read only once lstat has failed, so a file that is still there goes on to
            // the message.
            if (struct stat gone{}; ::lstat(rescueFile.c_str(), &gone) != 0 && errno == ENOENT) {
                continue; // removed meanwhile by the copy of the program that held it
            }
            SayUnusable(rescueFile);
            continue;
        }
        std::unique_ptr<GQuestLst> restored = LoadWhole(rescueFile);
        if (restored == nullptr) {
            SayUnusable(rescueFile);
            continue;
        }
        struct stat rescue {};
        ::stat(rescueFile.c_str(), &rescue);
        const std::string question = Cp1251("Найдены несохранённые данные (") +
                                     DateAndTime(rescue.st_mtim.tv_sec) +
                                     Cp1251("). Восстановить их?");
        if (MessageDlg(question, mtConfirmation) == mrYes) {
            restored->AdoptDataFile(original);
            // Moving the lock into the book keeps it from ending with this turn of the loop.
            restored->TakeRescueFile(rescueFile, std::move(lock));
            return restored;
        }
        // A failed removal is only reported, and the next copy is still offered.
        if (const int error = GQuestLst::RemoveRescueFile(rescueFile); error != 0) {
            MessageDlg(Cp1251("Не могу удалить файл ") + Cp1251(rescueFile) + Cp1251(": ") +
                           Cp1251(std::strerror(error)),
                       mtError);
        }
    }
    return nullptr;
}
