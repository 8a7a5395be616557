/*
 * Decides whether a path leads to one of the game's own files, in two steps. IsGameFile first
 * compares folder and name, which also works for a file that does not exist yet. Then it looks for
 * the target's device and inode among the game's files, which catches other names for the same
 * file.
 */
#include "app/export_target.h"

#include "core/safe_file.h"

#include <dirent.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr std::string_view kDataFile = "TOLVANE.DAT";
constexpr std::string_view kJournal = "JOURNAL.HTM";

// The data file itself and every name its copies take: .bad, .bad.1, .unsaved, the backups'
// folder and the save's temporary files.
bool IsGameFileName(std::string_view name) {
    // One leading dot is ignored, so ".TOLVANE.DAT.tmp" counts like "TOLVANE.DAT.tmp".
    if (name.starts_with('.')) {
        name.remove_prefix(1);
    }
    // The dot after the name is required: "TOLVANE.DAT.bad" matches, "TOLVANE.DATA" does not.
    return name == kJournal || name == kDataFile ||
           (name.starts_with(kDataFile) && name.size() > kDataFile.size() &&
            name[kDataFile.size()] == '.');
}

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return Identity{st.st_dev, st.st_ino};
}

// Whether one of the files in folder, or in a folder of it, of the game's own names is file.
bool FolderHoldsAsGameFile(const std::string& folder, const Identity& file, int depth) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Names are filtered only at the top; inside a folder with a matching name every file
        // counts.
        if (name == "." || name == ".." || (depth == 0 && !IsGameFileName(name))) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            continue;
        }
        // The depth test stops the search one folder down.
        if (Identity{st.st_dev, st.st_ino} == file ||
            (S_ISDIR(st.st_mode) && depth == 0 && FolderHoldsAsGameFile(path, file, depth + 1))) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool IsGameFile(const std::string& path) {
    const std::filesystem::path target = FollowLinks(path);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::optional<Identity> gameFolder = IdentityOf(".");
    // gameFolder is tested first because two empty optionals compare equal, and two failed lookups
    // would pass for the same folder.
    if (gameFolder && IdentityOf(folder.string()) == gameFolder &&
        IsGameFileName(target.filename().string())) {
        return true;
    }
    const std::optional<Identity> file = IdentityOf(target.string());
    // A target that does not exist has no identity, so the name test above has settled it.
    return file && FolderHoldsAsGameFile(".", *file, 0);
}
