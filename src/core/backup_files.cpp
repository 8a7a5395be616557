/*
 * Keeps dated copies of a data file in a folder of their own and thins them out by age and total
 * size. A backup's time is read from its name alone: BackupName writes it, and StampOfBackupName
 * reads it back and refuses other spellings. KeepBackup adds a copy, DropBackup takes that copy
 * back, and RemoveOldBackups lists the folder, asks BackupsKept which to spare and unlinks the
 * rest. Names and day boundaries are in UTC, so a change of time zone does not alter them.
 */
#include "core/backup_files.h"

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
    std::vector<BackupFile> backups;
    const std::string folder = BackupFolderOf(dataFile);
    const std::string dataName = BaseNameOf(dataFile);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return backups;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<BackupStamp> stamp = StampOfBackupName(entry->d_name, dataName);
        struct stat st {};
        // Links are not followed, so a symbolic link is not a regular file here and is left out of
        // the list, and so out of the removal.
        if (!stamp || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode)) {
            continue;
        }
        backups.push_back(
            {folder + "/" + entry->d_name, *stamp, static_cast<std::uint64_t>(st.st_size)});
    }
    ::closedir(dir);
    // Greatest stamp first. BackupsKept relies on this order, both to find the newest of each day
    // and to drop the oldest first.
    std::sort(backups.begin(), backups.end(),
              [](const BackupFile& a, const BackupFile& b) { return a.stamp > b.stamp; });
    return backups;
}

std::vector<bool> BackupsKept(const std::vector<BackupFile>& backups, std::uint64_t dataSize,
                              std::time_t now) {
    std::vector<bool> kept(backups.size(), false);
    const std::time_t today = DayOf(now);
    // Starting at tomorrow lets today's newest backup pass the test below. With today as day 100
    // and backups of days 100, 100 and 99, the first and the third are the newest of their days. A
    // backup dated after today never counts as one and stays only among the first kKeptNewest.
    std::time_t lastDayKept = today + 1;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const std::time_t day = DayOf(backups[i].stamp.savedAt);
        const bool newestOfItsDay = day < lastDayKept && day <= today && today - day < kKeptDays;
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
    // The budget is set from the largest file before any is dropped for size, so dropping that
    // file does not shrink it.
    const std::uint64_t budget = kSizeFactor * largest;
    std::uint64_t total = 0;
    bool overBudget = false;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        if (!kept[i]) {
            continue;
        }
        total += backups[i].size;
        // Once the total passes the budget, all older backups go, even small ones. With a budget
        // of 100 and sizes 60, 50 and 10, only the first stays, though 60 and 10 would fit. The
        // backup at index 0 is exempt, so size alone does not remove it.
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

// Copies target into the backup folder under the first free number of the second now. The caller
// may read error only when nothing is returned, since it is also set on the way to a success.
std::optional<KeptBackup> KeepBackup(const std::string& target, const std::string& dataFile,
                                     std::time_t now, int& error) {
    const std::string folder = BackupFolderOf(dataFile);
    const std::string dataName = BaseNameOf(dataFile);
    KeptBackup kept;
    kept.madeFolder = ::mkdir(folder.c_str(), 0777) == 0;
    if (!kept.madeFolder && errno != EEXIST) {
        error = errno;
        return std::nullopt;
    }
    struct stat st {};
    // EEXIST does not say what exists, so a plain file under the folder's name is caught here.
    // stat follows links, so a link to a folder will do.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return std::nullopt;
    }
    const std::string tempFor = folder + "/" + dataName;
    error = EEXIST; // where every number of the second is taken
    for (int number = 0; number < kNumbersPerSecond; ++number) {
        kept.path = folder + "/" + BackupName(dataName, {now, number});
        // A result that is neither Written nor Failed leads to the next number. If two backups of
        // this second exist, the third try uses "-2".
        const NewFileResult result = KeepUnderNewName(target, kept.path, tempFor);
        if (result == NewFileResult::Written) {
            return kept;
        }
        if (result == NewFileResult::Failed) {
            error = errno;
            break;
        }
    }
    // Only a folder made by this call is taken away again; one that was there before stays, even
    // if empty.
    if (kept.madeFolder) {
        ::rmdir(folder.c_str());
    }
    return std::nullopt;
}

void DropBackup(const KeptBackup& backup) {
    ::unlink(backup.path.c_str());
    if (backup.madeFolder) {
        const std::size_t slash = backup.path.rfind('/');
        ::rmdir(backup.path.substr(0, slash).c_str()); // only where it holds nothing else
    }
}

void RemoveOldBackups(const std::string& dataFile, std::uint64_t dataSize, std::time_t now) {
    const std::vector<BackupFile> backups = ListBackups(dataFile);
    const std::vector<bool> kept = BackupsKept(backups, dataSize, now);
    for (std::size_t i = 0; i < backups.size(); ++i) {
        // kept runs parallel to backups. The result of unlink is not looked at: a file that could
        // not be removed is simply listed again next time.
        if (!kept[i]) {
            ::unlink(backups[i].path.c_str());
        }
    }
    // A copy a save died making is a hidden file of the save's own temporary naming.
    RemoveLeftovers({BackupFolderOf(dataFile) + "/" + BaseNameOf(dataFile)});
}
