#pragma once

#include <functional>
#include <string>

// A lock on a file that lives while this object does (flock, exclusive): how a running copy of
// the program says that a file is its own. Another open of the file, in this process or
// another, cannot take it meanwhile. The lock goes with the file's inode, not its name: a file
// renamed over the locked one is not locked, so a name is held only while it leads to the
// locked file (Holds).
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock();

    // Takes over fd, an open file on which this process holds the lock already.
    static FileLock OfLocked(int fd);

    enum class Result { Locked, HeldByAnother, Unusable };
    // Locks the regular file at path without waiting, giving up any lock held before. Locked
    // only where path still leads to the file locked once the lock is taken: a file renamed
    // over it meanwhile is looked at anew. Unusable: it is not there, no regular file, or
    // cannot be opened.
    Result TryLock(const std::string& path);
    void Unlock();
    bool Held() const { return fd_ >= 0; }
    // Whether path leads to the locked file now (a link not followed).
    bool Holds(const std::string& path) const;
    // The locked file, open for reading (or, as OfLocked took it, writing); -1 while none.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

// For tests: the flock(2) that TryLock calls, to change what the name leads to between its
// open and its lock.
using FlockFunction = std::function<int(int fd, int operation)>;
void SetFlockFunction(FlockFunction lock);
