#pragma once

#include "core/file_lock.h"
#include "core/file_state.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

enum class ReplaceResult {
    Replaced,
    CannotCreate, // nothing was written: a file the user may not write or, in a sticky folder,
                  // rename over; a FIFO or device; or no new file
    WriteFailed,  // a write, flush, close, rename or the backup move failed
};

// The file a chain of symbolic links ends at (the path itself when it is no link): the file
// that ReplaceFile replaces.
std::string FollowLinks(std::string path);

// Replaces the file at path with bytes so that a crash or a full disk at any moment
// leaves either the whole old file or the whole new one: the bytes go to a new hidden file in
// the same folder (".<name>.tolvane-tmp-" and six random letters or digits), are flushed to
// disk, and only then is the new file renamed over the old one. A symbolic link is followed,
// and the file it names is replaced. A file the user may not write (as the kernel judges it;
// for root by the owner's mode bits) is not replaced, nor one that a sticky folder keeps the
// user from renaming over; nothing is written then. The new file keeps the old one's owner
// and group where the saver may give them, and its permission bits, but never fewer than
// read and write for the owner. On failure the old file is untouched and the new one removed.
//
// When backupPending is set, the old file is also kept as backupPath once the new one is
// written, before the new one takes its name (hard-linked, or copied where no link can be
// made; under backupPath.1, .2, ... when backupPath cannot be replaced); the flag is cleared
// once it has been kept.
// Once replaced, written (when given) holds the new file's state, and the leftovers (see
// RemoveLeftovers) of path and of backupPath are removed.
ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes,
                          const std::string& backupPath, bool& backupPending,
                          FileState* written = nullptr);

// Writes bytes to the new file after those written before; false when the write failed.
using AppendFunction = std::function<bool(std::string_view bytes)>;
// Writes the new file's whole content through append, in order; false when it failed.
using ContentFunction = std::function<bool(const AppendFunction& append)>;

// Called once the new file is written and flushed, right before it takes the name of the
// regular file it replaces (links followed), with that file: to keep it elsewhere too, while
// it is still the file it was (only the rename makes the save's change to it).
using BeforeReplace = std::function<void(const std::string& target)>;

// As above, for content made while it is written: content is called once, with the new file
// open, and its bytes go to the file as it hands them over. A content that fails is a failed
// write.
ReplaceResult ReplaceFile(const std::string& path, const ContentFunction& content,
                          const std::string& backupPath, bool& backupPending,
                          FileState* written = nullptr, const BeforeReplace& beforeReplace = {});

// How a file meant to have a name of its own came out: named, the name taken by another file
// (never replaced), or failed.
enum class NewFileResult { Written, NameTaken, Failed };

// Gives the file at source the further name name in the folder dirFd holds open, never
// replacing a file that has it (NameTaken): a hard link, or where the filesystem cannot make
// one there (none at all, another filesystem), a copy written as safely as ReplaceFile writes
// one, through a temporary file there named as ReplaceFile names those for tempFor. The folder
// is synced then. On failure errno holds the reason and nothing of a copy is left.
NewFileResult KeepUnderNewName(const std::string& source, int dirFd, const std::string& name,
                               const std::string& tempFor);

// Removes the hidden temporary files that writes of the files at paths (links followed) left
// when they died: only names of the exact pattern ReplaceFile gives them, only regular files,
// only those older than five minutes (a file made a moment ago may not be locked yet), and
// never one that a write still going on holds locked.
void RemoveLeftovers(const std::vector<std::string>& paths);
// The same, for the files named base in the folder folderFd holds open.
void RemoveLeftoversInFolder(int folderFd, const std::string& base);
// The same, for every file of folder whatever its name: the temporary files of an export to a
// page there as well as a save's.
void RemoveEveryLeftoverIn(const std::string& folder);

// For tests: the write(2) that ReplaceFile calls, to fail or stop a save at any write.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
void SetWriteFunction(WriteFunction write);

// For tests: the fsync(2), linkat(2) and rename(2) that ReplaceFile and KeepUnderNewName
// call, to see the order in which a save makes its changes durable, or to fail one of them.
// A link's folders are AT_FDCWD or a folder held open; an empty function puts linkat back.
using SyncFunction = std::function<int(int fd)>;
using LinkFunction = std::function<int(int fromDir, const char* from, int toDir, const char* to)>;
using RenameFunction = std::function<int(const char* from, const char* to)>;
void SetSyncFunction(SyncFunction sync);
void SetLinkFunction(LinkFunction link);
void SetRenameFunction(RenameFunction rename);

// A file written as safely as ReplaceFile writes one, and held by this process from its first
// byte to after it has its name, so that no other process can take that name for free while
// it changes hands (see FileLock): made, written and named in turn. A copy of its own that
// each of several writers at once must keep to itself is named only where no file has the
// name yet.

// A new empty hidden file for path, named as ReplaceFile names its temporary files, with 0666
// less the umask, open for writing and locked by the lock returned (so that the leftover sweep
// leaves it while the lock lives); name gets its name. No lock held: it could not be made.
FileLock MakeHeldFile(const std::string& path, std::string& name);
// Writes content to the open file fd, in order, and flushes it to disk; false when it failed.
bool WriteAndFlush(int fd, const ContentFunction& content);
// Gives the file at from the name to, then syncs the folder: replacing whatever has it where
// replace is set, else only where nothing has it yet (NameTaken).
NewFileResult GiveName(const std::string& from, const std::string& to, bool replace);
