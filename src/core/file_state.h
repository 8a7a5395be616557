#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

// What tells whether a file was replaced or written since it was last looked at, without
// reading it: which file the name leads to (device and inode), its size, and its modification
// and inode change times to the nanosecond. The change time is the one a writer cannot set:
// a rewrite in place that keeps the size and puts the modification time back (rsync
// --inplace -t, touch -r) still moves it. A name that leads to no file has a state too: the reason
// it does not (ENOENT for a file that is not there).
struct FileState {
    int missingReason = 0; // 0: the file exists
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long modifiedSec = 0;
    long modifiedNsec = 0;
    long changedSec = 0;
    long changedNsec = 0;

    bool operator==(const FileState&) const = default;
};

FileState StateOf(const struct stat& st);
// The state of the file path names, links followed.
FileState StateOfPath(const std::string& path);

// The state as one line of text, and back: for a file that records which state of another it
// was made from. A text that is no such line gives nothing.
std::string FileStateText(const FileState& state);
std::optional<FileState> FileStateFromText(std::string_view text);
