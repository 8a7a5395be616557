#pragma once

#include <string>

// A lock on a file that lives while this object does (flock, exclusive): how a running copy of
// the program says that a file is its own. Another open of the file, in this process or
// another, cannot take it meanwhile. The lock goes with the file's inode: a file renamed over
// the locked one is not locked.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    enum class Result { Locked, HeldByAnother, Unusable };
    // Locks the regular file at path without waiting, giving up any lock held before.
    // Unusable: it is not there, no regular file, or cannot be opened.
    Result TryLock(const std::string& path);
    void Unlock();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
