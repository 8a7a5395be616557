#include "core/safe_file.h"

#include "core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

WriteFunction& Writer() {
    static WriteFunction write = [](int fd, const void* data, std::size_t size) {
        return ::write(fd, data, size);
    };
    return write;
}

SyncFunction& Syncer() {
    static SyncFunction sync = ::fsync;
    return sync;
}

int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
    return ::linkat(fromDir, from, toDir, to, 0);
}

LinkFunction& Linker() {
    static LinkFunction link = LinkAt;
    return link;
}

RenameFunction& Renamer() {
    static RenameFunction rename = ::rename;
    return rename;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether gid is the user's group or one of their supplementary groups.
bool UserIsInGroup(gid_t gid) {
    if (gid == ::getegid()) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.end();
}

// Whether the user may not write the file. A user gets the kernel's answer, so that an ACL that
// grants or denies them writing counts as the kernel counts it. Root, whom the kernel lets write
// anything, is judged by the owner's bits, so that a file marked read-only stays so for root too.
bool WriteDenied(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) {
        return (st.st_mode & S_IWUSR) == 0;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

// Whether the file may not be renamed over by the user because its folder is sticky (mode +t,
// as /tmp): there only the file's owner or the folder's may. The kernel would say so only at
// the rename, once the whole new file had been written.
bool StickyFolderForbidsReplacing(const std::string& dir, const struct stat& file) {
    const uid_t uid = ::geteuid();
    if (uid == 0 || uid == file.st_uid) {
        return false;
    }
    struct stat folder {};
    return ::stat(dir.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           folder.st_uid != uid;
}

// Gives the new file the old one's owner and group where the saver may: root both, a user
// the group when they belong to it (the owner stays the user). False where it was not done:
// the new file then stays the saver's, as on a filesystem without owners.
bool KeepOwner(int fd, const struct stat& old) {
    const bool root = ::geteuid() == 0;
    if (!root && !UserIsInGroup(old.st_gid)) {
        return false;
    }
    return ::fchown(fd, root ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) == 0;
}

mode_t DefaultMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t size = std::min(kChunk, bytes.size() - done);
        const ssize_t n = Writer()(fd, bytes.data() + done, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        Syncer()(fd); // the rename is done; a folder that cannot be synced changes nothing
        ::close(fd);
    }
}

// How old a temporary file must be before a later save takes it for a dead save's leftover:
// one made a moment ago may not be locked yet.
constexpr time_t kLeftoverAgeSeconds = 5 * 60;

// What the name of every temporary file carries between the name of the file it is made for
// and its six random letters or digits. No player names a copy of their own so (as they may
// name one ".TOLVANE.DAT.backup"), and the leftover sweep, which removes what it takes for
// ours, then takes nothing of theirs.
constexpr std::string_view kTempMarker = ".tolvane-tmp-";
constexpr std::size_t kRandomPart = 6;

// The six letters or digits that end a temporary file's name, new for each try.
std::string RandomPart() {
    static constexpr std::string_view kSymbols =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, kSymbols.size() - 1);
    std::string part(kRandomPart, ' ');
    for (char& c : part) {
        c = kSymbols[pick(random)];
    }
    return part;
}

// A new hidden file beside the file it is made for, ".<base>.tolvane-tmp-" and six letters or
// digits, locked for as long as this object lives, also once its descriptor is closed: a save
// that dies leaves it unlocked, which tells a later save that nobody writes it any more. It is
// made in the folder dirFd holds open, or at the folder path dir.
class TempFile {
public:
    TempFile(const std::string& dir, const std::string& base)
        : TempFile(AT_FDCWD, dir + "/." + base + std::string(kTempMarker), Prefix{}) {}
    TempFile(int dirFd, const std::string& base)
        : TempFile(dirFd, "." + base + std::string(kTempMarker), Prefix{}) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }

    bool Made() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The name, within the folder it was made in (a path where that was given as one).
    const std::string& Name() const { return name_; }
    // Closes the descriptor, reporting a failed close; the lock stays.
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }
    void Remove() const { ::unlinkat(dirFd_, name_.c_str(), 0); }
    // The descriptor that holds the lock, for its caller to keep past this object; -1 where the
    // file could not be made or locked.
    int TakeLock() { return std::exchange(lock_, -1); }

private:
    struct Prefix {};
    // Tries names of prefix and random letters until one is free.
    TempFile(int dirFd, const std::string& prefix, Prefix) : dirFd_(dirFd) {
        constexpr int kTries = 100;
        for (int i = 0; i < kTries && fd_ < 0; ++i) {
            name_ = prefix + RandomPart();
            fd_ = ::openat(dirFd, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600);
            if (fd_ < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        }
    }

    int dirFd_;
    std::string name_;
    int fd_ = -1;
    int lock_ = -1; // a second descriptor of the same open file, holding its lock
};

// Whether name is one TempFile makes for base.
bool IsTempName(std::string_view name, std::string_view base) {
    if (name.size() != 1 + base.size() + kTempMarker.size() + kRandomPart || name[0] != '.' ||
        name.substr(1, base.size()) != base ||
        name.substr(1 + base.size(), kTempMarker.size()) != kTempMarker) {
        return false;
    }
    return std::all_of(name.end() - kRandomPart, name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Whether name is one TempFile makes for any file at all.
bool IsAnyTempName(std::string_view name) {
    const std::size_t tail = kTempMarker.size() + kRandomPart;
    return name.size() >= 2 + tail && IsTempName(name, name.substr(1, name.size() - 1 - tail));
}

// Removes from the folder folderFd holds open (it stays open) the temporary files that
// writes which died half-way left, those whose names matches takes: regular files older than
// a few minutes whose lock can be taken. A save still writing holds its lock.
template <class Matches> void RemoveLeftoversAt(int folderFd, Matches matches) {
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (folder == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        if (!matches(std::string_view(entry->d_name))) {
            continue;
        }
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A file dated ahead of the clock by as much was written before the clock was set
        // back, not a moment ago: its age counts either way.
        struct stat st {};
        const time_t age = ::fstat(fd, &st) == 0 ? now - st.st_mtime : 0;
        if (S_ISREG(st.st_mode) && (age >= kLeftoverAgeSeconds || age <= -kLeftoverAgeSeconds) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

template <class Matches> void RemoveLeftoversIn(const std::string& dir, Matches matches) {
    const FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        RemoveLeftoversAt(folder.get(), matches);
    }
}

// Removes the leftovers of the temporary files made for the files at paths, as they are named
// (a link not followed): one look at each folder, for all the files in it.
void RemoveLeftoversOf(const std::vector<std::string>& paths) {
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;
    for (const std::string& path : paths) {
        const std::string dir = DirectoryOf(path);
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&dir](const auto& known) { return known.first == dir; });
        if (folder == folders.end()) {
            folder = folders.insert(folders.end(), {dir, {}});
        }
        folder->second.push_back(BaseNameOf(path));
    }
    for (const auto& folder : folders) {
        const std::vector<std::string>& bases = folder.second;
        RemoveLeftoversIn(folder.first, [&bases](std::string_view name) {
            return std::any_of(bases.begin(), bases.end(),
                               [name](const std::string& base) { return IsTempName(name, base); });
        });
    }
}

// Gives the file or folder at from the first free name of backupPath.1, backupPath.2, ...,
// never replacing anything.
bool MoveToFreeName(const std::string& from, const std::string& backupPath) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = backupPath + "." + std::to_string(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL) {
            return false;
        }
        // The filesystem cannot rename without replacing: look first.
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) {
            continue;
        }
        return errno == ENOENT && Renamer()(from.c_str(), name.c_str()) == 0;
    }
    return false;
}

// Gives from the name backupPath, replacing an older backup; where that cannot be replaced
// (a folder), the next free numbered name instead.
bool MoveToBackupName(const std::string& from, const std::string& backupPath) {
    return Renamer()(from.c_str(), backupPath.c_str()) == 0 || MoveToFreeName(from, backupPath);
}

enum class Copied { Whole, Unopenable, Failed };

// Copies the file at source into copy, flushed to disk.
Copied CopyInto(const std::string& source, TempFile& copy) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        return errno == EACCES || errno == EPERM ? Copied::Unopenable : Copied::Failed;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ReadOn(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(copy.Descriptor(),
                      std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = Syncer()(copy.Descriptor()) == 0 && ok;
    return copy.Close() && ok ? Copied::Whole : Copied::Failed;
}

// Keeps the file at target also as backupPath (or, where that name cannot be replaced, the
// next free numbered one). A regular file is hard-linked there, so that it stays under its
// own name until the new file replaces it; where the filesystem has no hard links, or the
// backup lies on another one, it is copied there safely instead. A crash or a failure at
// any moment leaves it in place. A folder is moved whole, and so is a file the saver may not
// read, which can be neither linked nor copied: its bytes must outlive the save all the same.
bool KeepAsBackup(const std::string& target, bool regularFile, const std::string& backupPath) {
    if (!regularFile) {
        return MoveToBackupName(target, backupPath);
    }
    std::string staged = backupPath + ".new";
    ::unlink(staged.c_str());
    std::optional<TempFile> copy;
    if (Linker()(AT_FDCWD, target.c_str(), AT_FDCWD, staged.c_str()) != 0) {
        copy.emplace(DirectoryOf(backupPath), BaseNameOf(backupPath));
        if (!copy->Made()) {
            return false;
        }
        switch (CopyInto(target, *copy)) {
        case Copied::Whole:
            break;
        case Copied::Unopenable:
            ::unlink(copy->Name().c_str());
            return MoveToBackupName(target, backupPath);
        case Copied::Failed:
            ::unlink(copy->Name().c_str());
            return false;
        }
        staged = copy->Name();
    }
    if (!MoveToBackupName(staged, backupPath)) {
        ::unlink(staged.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), target.data(), PATH_MAX);
        if (n <= 0) {
            return path;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.front() != '/') {
            next = DirectoryOf(path) + "/" + next;
        }
        path = std::move(next);
    }
    return path;
}

void SetWriteFunction(WriteFunction write) {
    Writer() = std::move(write);
}

void SetSyncFunction(SyncFunction sync) {
    Syncer() = std::move(sync);
}

void SetLinkFunction(LinkFunction link) {
    Linker() = link ? std::move(link) : LinkFunction(LinkAt);
}

void SetRenameFunction(RenameFunction rename) {
    Renamer() = std::move(rename);
}

void RemoveLeftovers(const std::vector<std::string>& paths) {
    std::vector<std::string> targets;
    targets.reserve(paths.size());
    for (const std::string& path : paths) {
        targets.push_back(FollowLinks(path));
    }
    RemoveLeftoversOf(targets);
}

void RemoveLeftoversInFolder(int folderFd, const std::string& base) {
    RemoveLeftoversAt(folderFd, [&base](std::string_view name) { return IsTempName(name, base); });
}

void RemoveEveryLeftoverIn(const std::string& folder) {
    RemoveLeftoversIn(folder, IsAnyTempName);
}

namespace {

// Gives the file from in the folder dirFd the name to there, only where nothing has that name
// yet: renamed without replacing, or, where the filesystem cannot, linked (which never
// replaces either) and then unlinked; where it has no links, looked at first.
NewFileResult GiveFreeName(int dirFd, const std::string& from, const std::string& to) {
    if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return NewFileResult::Written;
    }
    if (errno == EINVAL && ::linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) == 0) {
        ::unlinkat(dirFd, from.c_str(), 0);
        return NewFileResult::Written;
    }
    if (errno == EEXIST) {
        return NewFileResult::NameTaken;
    }
    struct stat st {};
    if (::fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return NewFileResult::NameTaken;
    }
    return errno == ENOENT && ::renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0
               ? NewFileResult::Written
               : NewFileResult::Failed;
}

} // namespace

NewFileResult KeepUnderNewName(const std::string& source, int dirFd, const std::string& name,
                               const std::string& tempFor) {
    NewFileResult result = NewFileResult::Failed;
    if (Linker()(AT_FDCWD, source.c_str(), dirFd, name.c_str()) == 0) {
        result = NewFileResult::Written;
    } else if (errno == EEXIST) {
        return NewFileResult::NameTaken;
    } else if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOSYS &&
               errno != EOPNOTSUPP) {
        // Only where links cannot be made does a copy help: a folder that may not be written,
        // a full disk or a missing file fail the copy as they failed the link.
        return NewFileResult::Failed;
    } else {
        TempFile copy(dirFd, tempFor);
        if (!copy.Made()) {
            return NewFileResult::Failed;
        }
        if (CopyInto(source, copy) == Copied::Whole) {
            result = GiveFreeName(dirFd, copy.Name(), name);
        }
        if (result != NewFileResult::Written) {
            const int error = errno;
            copy.Remove();
            errno = error;
            return result;
        }
    }
    Syncer()(dirFd); // the new name lasts, as the save's own rename does; failing, it still stands
    return result;
}

ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes,
                          const std::string& backupPath, bool& backupPending, FileState* written) {
    return ReplaceFile(
        path, [bytes](const AppendFunction& append) { return append(bytes); }, backupPath,
        backupPending, written);
}

ReplaceResult ReplaceFile(const std::string& path, const ContentFunction& content,
                          const std::string& backupPath, bool& backupPending, FileState* written,
                          const BeforeReplace& beforeReplace) {
    const std::string target = FollowLinks(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    const std::string dir = DirectoryOf(target);
    if (exists && ((S_ISREG(old.st_mode) && WriteDenied(target, old)) ||
                   StickyFolderForbidsReplacing(dir, old))) {
        return ReplaceResult::CannotCreate;
    }
    // A FIFO, device or socket holds no file to replace, and taking the name of one that a
    // link leads to (a device, as root) would harm the system. A folder is left to the rename
    // below, which fails unless it is moved aside first.
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        return ReplaceResult::CannotCreate;
    }
    TempFile temp(dir, BaseNameOf(target));
    if (!temp.Made()) {
        return ReplaceResult::CannotCreate;
    }
    const int fd = temp.Descriptor();
    const std::string& tempName = temp.Name();
    if (exists && S_ISREG(old.st_mode)) {
        KeepOwner(fd, old);
    }
    // The owner keeps the right to read and write the book, whatever the old bits said.
    const mode_t mode = exists && S_ISREG(old.st_mode) ? ((old.st_mode & 07777) | S_IRUSR | S_IWUSR)
                                                       : DefaultMode();
    ::fchmod(fd, mode); // after the owner: a change of owner clears the set-id bits

    bool ok = content([fd](std::string_view bytes) { return WriteAll(fd, bytes); });
    ok = Syncer()(fd) == 0 && ok;
    struct stat newFile {};
    ok = ::fstat(fd, &newFile) == 0 && ok;
    ok = temp.Close() && ok;
    const bool keepBackup = ok && backupPending && exists;
    if (keepBackup) {
        ok = KeepAsBackup(target, S_ISREG(old.st_mode), backupPath);
    }
    if (ok) {
        backupPending = false;
    }
    if (ok && beforeReplace && exists && S_ISREG(old.st_mode)) {
        beforeReplace(target);
    }
    ok = ok && Renamer()(tempName.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return ReplaceResult::WriteFailed;
    }
    SyncDirectory(dir);
    if (keepBackup && DirectoryOf(backupPath) != dir) {
        SyncDirectory(DirectoryOf(backupPath));
    }
    // The backup's copy is made beside backupPath itself, a link or not.
    if (backupPath.empty()) {
        RemoveLeftoversOf({target});
    } else {
        RemoveLeftoversOf({target, backupPath});
    }
    if (written != nullptr) {
        // The rename moves the new file's change time on some filesystems: look again, unless
        // another file has taken the name since, which must then count as a change.
        struct stat renamed {};
        if (::stat(target.c_str(), &renamed) == 0 && renamed.st_dev == newFile.st_dev &&
            renamed.st_ino == newFile.st_ino) {
            newFile = renamed;
        }
        *written = StateOf(newFile);
    }
    return ReplaceResult::Replaced;
}

FileLock MakeHeldFile(const std::string& path, std::string& name) {
    TempFile temp(DirectoryOf(path), BaseNameOf(path));
    const int held = temp.TakeLock();
    if (held < 0) {
        if (temp.Made()) {
            temp.Remove();
        }
        return FileLock();
    }
    name = temp.Name();
    ::fchmod(held, DefaultMode());
    return FileLock::OfLocked(held);
}

bool WriteAndFlush(int fd, const ContentFunction& content) {
    const bool written = content([fd](std::string_view bytes) { return WriteAll(fd, bytes); });
    return Syncer()(fd) == 0 && written;
}

NewFileResult GiveName(const std::string& from, const std::string& to, bool replace) {
    NewFileResult result = NewFileResult::Written;
    if (replace) {
        result = Renamer()(from.c_str(), to.c_str()) == 0 ? NewFileResult::Written
                                                          : NewFileResult::Failed;
    } else {
        result = GiveFreeName(AT_FDCWD, from, to);
    }
    if (result == NewFileResult::Written) {
        SyncDirectory(DirectoryOf(to));
    }
    return result;
}
