#pragma once

#include <string>
#include <sys/stat.h>

// What tells whether a file was replaced or written since it was last looked at, without
// reading it: which file the name leads to (device and inode), its size and its modification
// time to the nanosecond. A name that leads to no file has a state too: the reason it does
// not (ENOENT for a file that is not there).
struct FileState {
    int missingReason = 0; // 0: the file exists
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long modifiedSec = 0;
    long modifiedNsec = 0;

    bool operator==(const FileState&) const = default;
};

FileState StateOf(const struct stat& st);
// The state of the file path names, links followed.
FileState StateOfPath(const std::string& path);
