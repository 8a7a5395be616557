#include "core/file_read.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace {

// A reader thread left to finish on its own may still read while the program ends, after
// static objects are destroyed: this one never is.
struct Reader {
    std::mutex mutex;
    std::shared_ptr<const ReadFunction> read = std::make_shared<const ReadFunction>(::read);
};

Reader& TheReader() {
    static auto* reader = new Reader;
    return *reader;
}

std::shared_ptr<const ReadFunction> CurrentRead() {
    Reader& reader = TheReader();
    const std::lock_guard lock(reader.mutex);
    return reader.read;
}

} // namespace

ssize_t ReadFile(int fd, void* data, std::size_t size) {
    return (*CurrentRead())(fd, data, size);
}

ssize_t ReadOn(int fd, void* data, std::size_t size) {
    ssize_t n = 0;
    do {
        n = ReadFile(fd, data, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

void SetReadFunction(ReadFunction read) {
    auto replacement = std::make_shared<const ReadFunction>(std::move(read));
    Reader& reader = TheReader();
    const std::lock_guard lock(reader.mutex);
    reader.read = std::move(replacement);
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
