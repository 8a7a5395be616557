#pragma once

// The history of saves of a data file: each save keeps the file it replaces in a folder beside
// it, "<name>.backups/", as "<stem>-YYYY-MM-DD-HH-MM-SS<ext>" by the save's time in UTC
// ("TOLVANE-2026-12-26-18-05-33.DAT"), and "<stem>-YYYY-MM-DD-HH-MM-SS-N<ext>" for a second,
// third ... save within one second. The names alone order the backups, never a file's times,
// and they sort in the order the backups were made whatever the clock did: a save while the
// clock stands behind the newest name names its backup one second after that name. Only files
// of exactly that naming are ever taken for backups or removed, and only in a real folder of
// that name, never through a link: every operation goes through the folder opened without
// following one.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folder the backups of the data file at dataFile live in.
std::string BackupFolderOf(const std::string& dataFile);

// What a backup's name tells: the time of the save that kept it, and which of the backups
// kept within that second it is (0: the first).
struct BackupStamp {
    std::time_t savedAt = 0; // UTC
    int number = 0;
    auto operator<=>(const BackupStamp&) const = default;
};

// The name a backup of the data file named dataName (no folder) gets for stamp.
std::string BackupName(std::string_view dataName, const BackupStamp& stamp);
// What name tells, where it is a backup's name for dataName; nothing for any other name.
std::optional<BackupStamp> StampOfBackupName(std::string_view name, std::string_view dataName);

struct BackupFile {
    std::string path; // the folder and the name
    BackupStamp stamp;
    std::uint64_t size = 0;
};

// The backups of the data file at dataFile, newest first: the regular files of the backup
// folder that bear a backup's name (a link, a folder or another name is no backup). None where
// the folder's name is a link.
std::vector<BackupFile> ListBackups(const std::string& dataFile);

// Which backups the rotation keeps, of backups newest first, once the save at now has kept its
// own: the kKeptNewest newest, and the newest of each day that has one among the kKeptDays
// days up to now's and the kKeptDays days up to the newest backup's (UTC days, as the names),
// as long as all kept hold no more than kSizeFactor times the larger of the data file
// (dataSize) and the largest backup kept; the oldest go first. The newest is always kept:
// right after a save that emptied the book it holds the work.
constexpr std::size_t kKeptNewest = 20;
constexpr int kKeptDays = 30;
constexpr std::uint64_t kSizeFactor = 20;
std::vector<bool> BackupsKept(const std::vector<BackupFile>& backups, std::uint64_t dataSize,
                              std::time_t now);

// The time a save takes for its backup's name. For tests: another clock.
using BackupClock = std::function<std::time_t()>;
std::time_t BackupTime();
void SetBackupClock(BackupClock clock);

// A backup a save kept: where, and whether the save made the backup folder for it.
struct KeptBackup {
    std::string path;
    bool madeFolder = false;
};

// Keeps the file at target, about to be replaced by a save of the data file at dataFile (the
// file its links lead to), as a backup for a save at now: hard-linked into the backup folder
// (made where missing), or copied there safely where no link can be made, under the first
// free name after every backup's there (now's, where the clock is ahead of them all); never
// replacing a file. An empty file holds no book and is kept as none (error 0). Nothing where
// it could not, with error holding the system's reason (ENOTDIR where the folder's name is
// taken by a file or a link); nothing of a half-made copy, nor a folder made for it, is left
// then.
std::optional<KeptBackup> KeepBackup(const std::string& target, const std::string& dataFile,
                                     std::time_t now, int& error);
// Takes back a backup KeepBackup kept, with the folder it made for it: for a save that failed
// after it, or wrote what the old file held.
void DropBackup(const KeptBackup& backup);
// Removes the backups of the data file at dataFile that the rotation does not keep, for a
// save at now that wrote dataSize bytes.
void RemoveOldBackups(const std::string& dataFile, std::uint64_t dataSize, std::time_t now);
