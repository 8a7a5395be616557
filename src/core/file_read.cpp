/*
 * Sends reads through one replaceable function, which starts as the system's read, and opens files
 * without blocking.
 */
#include "core/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

ReadFunction& Reader() {
    static ReadFunction read = ::read;
    return read;
}

} // namespace

ssize_t ReadFile(int fd, void* data, std::size_t size) {
    return Reader()(fd, data, size);
}

ssize_t ReadOn(int fd, void* data, std::size_t size) {
    ssize_t n = 0;
    do {
        n = ReadFile(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

void SetReadFunction(ReadFunction read) {
    Reader() = std::move(read);
}

bool ReadFunctionReplaced() {
    using Plain = ssize_t (*)(int, void*, std::size_t);
    // target gives null when the function held is of another type, such as a lambda; one of the
    // same type is told apart by its address.
    const Plain* plain = Reader().target<Plain>();
    return plain == nullptr || *plain != &::read;
}

int OpenToRead(const std::string& path, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so fstat's reason is kept across it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
