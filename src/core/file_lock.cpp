#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

FlockFunction& Locker() {
    static FlockFunction lock = ::flock;
    return lock;
}

// How often TryLock looks anew when the name was given to another file while it locked:
// each time means another rename over it at that very moment.
constexpr int kLockAttempts = 5;

} // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this check a self-move would give up the lock.
    if (this != &other) {
        Unlock();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    Unlock();
}

FileLock FileLock::OfLocked(int fd) {
    FileLock lock;
    lock.fd_ = fd;
    return lock;
}

FileLock::Result FileLock::TryLock(const std::string& path) {
    Unlock();
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // Never waits, nor follows a link to a device: only a regular file is locked.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return Result::Unusable;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Result::Unusable;
        }
        if (Locker()(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return Result::HeldByAnother;
        }
        fd_ = fd;
        if (Holds(path)) {
            return Result::Locked;
        }
        Unlock(); // the file locked has lost the name: whatever has it now is looked at
    }
    return Result::HeldByAnother; // renamed over at every look: someone writes it still
}

bool FileLock::Holds(const std::string& path) const {
    struct stat locked {};
    struct stat named {};
    return fd_ >= 0 && ::fstat(fd_, &locked) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

void FileLock::Unlock() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SetFlockFunction(FlockFunction lock) {
    Locker() = std::move(lock);
}
