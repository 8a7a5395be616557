#include "core/backup_files.h"

#include "core/file_read.h"
#include "core/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The stem and the extension of a data file's name: "TOLVANE" and ".DAT".
std::pair<std::string_view, std::string_view> SplitName(std::string_view dataName) {
    const std::size_t dot = dataName.rfind('.');
    // A dot in first place starts a hidden file's name, not an extension, so the whole name is
    // then the stem.
    if (dot == std::string_view::npos || dot == 0) {
        return {dataName, {}};
    }
    return {dataName.substr(0, dot), dataName.substr(dot)};
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "2026-12-26-18-05-33" for a time in UTC.
std::string StampText(std::time_t time) {
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &utc);
    return std::string(text, size);
}

// The number at the front of text, of exactly digits digits; nothing where there is none.
std::optional<int> Digits(std::string_view text, std::size_t digits) {
    if (text.size() < digits) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = text.data() + digits;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not a digit, so "12a4" fails on stop != end.
    // It accepts a minus sign, hence the look at the first character.
    if (error != std::errc() || stop != end || text[0] == '+' || text[0] == '-') {
        return std::nullopt;
    }
    return value;
}

// The clock is a static inside a function so that it is set up on first use, whatever the order in
// which other files' globals are initialised.
BackupClock& Clock() {
    static BackupClock clock = [] { return std::time(nullptr); };
    return clock;
}

constexpr std::time_t kDay = 24 * 60 * 60;

// The day a time falls on, counted in UTC.
std::time_t DayOf(std::time_t time) {
    // Division rounds toward zero, which would put the second before 1970 on day 0. The second
    // form rounds down: for -1 it gives -86400 / 86400 = -1.
    return time >= 0 ? time / kDay : (time - kDay + 1) / kDay;
}

// How many backups kept within one second are told apart by their numbers.
constexpr int kNumbersPerSecond = 1000;

// The backup folder of dataFile opened as a folder, never through a link (-1 then, with errno
// ELOOP): a link there may lead to any folder, another game's backups among them, and the
// rotation must not remove what is there.
int OpenBackupFolder(const std::string& dataFile) {
    return ::open(BackupFolderOf(dataFile).c_str(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<BackupFile> ListBackupsIn(int folderFd, const std::string& dataFile) {
    std::vector<BackupFile> backups;
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (dir == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return backups;
    }
    const std::string folder = BackupFolderOf(dataFile);
    const std::string dataName = BaseNameOf(dataFile);
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<BackupStamp> stamp = StampOfBackupName(entry->d_name, dataName);
        struct stat st {};
        if (!stamp || ::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode)) {
            continue;
        }
        backups.push_back(
            {folder + "/" + entry->d_name, *stamp, static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    std::sort(backups.begin(), backups.end(),
              [](const BackupFile& a, const BackupFile& b) { return a.stamp > b.stamp; });
    return backups;
}

// The stamp that comes right after stamp.
BackupStamp StampAfter(const BackupStamp& stamp) {
    if (stamp.number + 1 < kNumbersPerSecond) {
        return {stamp.savedAt, stamp.number + 1};
    }
    return {stamp.savedAt + 1, 0};
}

// The stamp of a backup made at now beside backups (newest first): now's, unless the clock
// stands at or behind the newest name, which a clock set back leaves; then one second after
// it (the next number within its second, where the clock stands in it), so that the names
// go on sorting in the order the backups were made.
BackupStamp StampFor(std::time_t now, const std::vector<BackupFile>& backups) {
    if (backups.empty() || now > backups.front().stamp.savedAt) {
        return {now, 0};
    }
    const BackupStamp& newest = backups.front().stamp;
    return now == newest.savedAt ? StampAfter(newest) : BackupStamp{newest.savedAt + 1, 0};
}

} // namespace

std::string BackupFolderOf(const std::string& dataFile) {
    return dataFile + ".backups";
}

std::string BackupName(std::string_view dataName, const BackupStamp& stamp) {
    const auto [stem, extension] = SplitName(dataName);
    std::string name(stem);
    name += '-';
    name += StampText(stamp.savedAt);
    // The first backup of a second carries no number, and the next ones end in "-1", "-2" and so
    // on.
    if (stamp.number > 0) {
        name += '-';
        name += std::to_string(stamp.number);
    }
    name += extension;
    return name;
}

std::optional<BackupStamp> StampOfBackupName(std::string_view name, std::string_view dataName) {
    const auto [stem, extension] = SplitName(dataName);
    // The size check keeps stem and extension from overlapping in a short name, which would make
    // the length taken for middle wrap around.
    if (!name.starts_with(stem) || !name.ends_with(extension) ||
        name.size() < stem.size() + extension.size() + 1) {
        return std::nullopt;
    }
    std::string_view middle =
        name.substr(stem.size(), name.size() - stem.size() - extension.size());
    // "-YYYY-MM-DD-HH-MM-SS", then "-N" for a later backup of the same second.
    constexpr std::size_t kStampSize = 20;
    if (middle.size() < kStampSize || middle[0] != '-') {
        return std::nullopt;
    }
    std::tm utc{};
    int* const fields[] = {&utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                           &utc.tm_hour, &utc.tm_min, &utc.tm_sec};
    std::size_t at = 1;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const std::size_t digits = i == 0 ? 4 : 2;
        const std::optional<int> value = Digits(middle.substr(at), digits);
        at += digits;
        // No separator is looked for after the seconds: at is then 20, which may be the very end
        // of middle.
        if (!value || (i + 1 < std::size(fields) && middle[at] != '-')) {
            return std::nullopt;
        }
        *fields[i] = *value;
        ++at;
    }
    BackupStamp stamp;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm carries an impossible date over, so 31 April becomes 1 May, and writing the result
    // back as text shows the difference.
    stamp.savedAt = ::timegm(&utc);
    // A date that does not exist (the 31st of April) is not one a save gave.
    if (StampText(stamp.savedAt) != middle.substr(1, kStampSize - 1)) {
        return std::nullopt;
    }
    middle.remove_prefix(kStampSize);
    if (!middle.empty()) {
        // A leading zero is refused, so "-0" and "-07" are not backup names and each number has
        // just one spelling.
        if (middle.size() < 2 || middle[0] != '-' || middle[1] == '0') {
            return std::nullopt;
        }
        const std::optional<int> number = Digits(middle.substr(1), middle.size() - 1);
        if (!number || *number >= kNumbersPerSecond) {
            return std::nullopt;
        }
        stamp.number = *number;
    }
    return stamp;
}

std::vector<BackupFile> ListBackups(const std::string& dataFile) {
    const FileDescriptor folder(OpenBackupFolder(dataFile));
    return folder.get() >= 0 ? ListBackupsIn(folder.get(), dataFile) : std::vector<BackupFile>();
}

std::vector<bool> BackupsKept(const std::vector<BackupFile>& backups, std::uint64_t dataSize,
                              std::time_t now) {
    std::vector<bool> kept(backups.size(), false);
    // The days counted are those up to now, and those up to the newest name: the names of a
    // clock that ran ahead lie in days that have not come yet (and later saves, named after
    // them, too), while the days before a clock set far ahead are real days of play. A day
    // after both is no day of a save, only of a clock gone wrong, and counts for none.
    const std::time_t today = DayOf(now);
    const std::time_t newestDay = backups.empty() ? today : DayOf(backups.front().stamp.savedAt);
    const auto counted = [](std::time_t day, std::time_t last) {
        return day <= last && last - day < kKeptDays;
    };
    std::time_t lastDayKept = std::max(today, newestDay) + 1;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const std::time_t day = DayOf(backups[i].stamp.savedAt);
        const bool newestOfItsDay =
            day < lastDayKept && (counted(day, today) || counted(day, newestDay));
        if (newestOfItsDay) {
            lastDayKept = day;
        }
        kept[i] = i < kKeptNewest || newestOfItsDay;
    }
    std::uint64_t largest = dataSize;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (kept[i]) {
            largest = std::max(largest, backups[i].size);
        }
    }
    const std::uint64_t budget = kSizeFactor * largest;
    std::uint64_t total = 0;
    bool overBudget = false;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (!kept[i]) {
            continue;
        }
        total += backups[i].size;
        overBudget = overBudget || (i > 0 && total > budget);
        kept[i] = !overBudget;
    }
    return kept;
}

std::time_t BackupTime() {
    return Clock()();
}

void SetBackupClock(BackupClock clock) {
    // An empty function puts the system clock back.
    Clock() = clock ? std::move(clock) : [] { return std::time(nullptr); };
}

std::optional<KeptBackup> KeepBackup(const std::string& target, const std::string& dataFile,
                                     std::time_t now, int& error) {
    error = 0;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_size == 0) {
        return std::nullopt;
    }
    const std::string folderName = BackupFolderOf(dataFile);
    const std::string dataName = BaseNameOf(dataFile);
    KeptBackup kept;
    kept.madeFolder = ::mkdir(folderName.c_str(), 0777) == 0;
    if (!kept.madeFolder && errno != EEXIST) {
        error = errno;
        return std::nullopt;
    }
    const FileDescriptor folder(OpenBackupFolder(dataFile));
    if (folder.get() < 0) {
        // A file or a link in the folder's place: both are the name taken by another file.
        error = errno == ELOOP ? ENOTDIR : errno;
        if (kept.madeFolder) {
            ::rmdir(folderName.c_str());
        }
        return std::nullopt;
    }
    BackupStamp stamp = StampFor(now, ListBackupsIn(folder.get(), dataFile));
    error = EEXIST; // where every name tried is taken
    for (int tries = 0; tries < kNumbersPerSecond; ++tries, stamp = StampAfter(stamp)) {
        const std::string name = BackupName(dataName, stamp);
        const NewFileResult result = KeepUnderNewName(target, folder.get(), name, dataName);
        if (result == NewFileResult::Written) {
            kept.path = folderName + "/" + name;
            error = 0;
            return kept;
        }
        if (result == NewFileResult::Failed) {
            error = errno;
            break;
        }
    }
    if (kept.madeFolder) {
        ::rmdir(folderName.c_str()); // a link put in its place is no folder, and stays
    }
    return std::nullopt;
}

void DropBackup(const KeptBackup& backup) {
    const std::size_t slash = backup.path.rfind('/');
    const std::string folderName = backup.path.substr(0, slash);
    const FileDescriptor folder(
        ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() >= 0) {
        ::unlinkat(folder.get(), backup.path.c_str() + slash + 1, 0);
    }
    if (backup.madeFolder) {
        ::rmdir(folderName.c_str()); // only where it holds nothing else
    }
}

void RemoveOldBackups(const std::string& dataFile, std::uint64_t dataSize, std::time_t now) {
    const FileDescriptor folder(OpenBackupFolder(dataFile));
    if (folder.get() < 0) {
        return;
    }
    const std::vector<BackupFile> backups = ListBackupsIn(folder.get(), dataFile);
    const std::vector<bool> kept = BackupsKept(backups, dataSize, now);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (!kept[i]) {
            const std::size_t slash = backups[i].path.rfind('/');
            ::unlinkat(folder.get(), backups[i].path.c_str() + slash + 1, 0);
        }
    }
    // A copy a save died making is a hidden file of the save's own temporary naming.
    RemoveLeftoversInFolder(folder.get(), BaseNameOf(dataFile));
}
