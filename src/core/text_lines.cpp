#include "core/text_lines.h"

#include "core/exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::function<void()>& ReadHook() {
    static std::function<void()> hook;
    return hook;
}

// Closes a file descriptor on every way out of a scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool SameState(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

constexpr std::size_t kMaxText = std::numeric_limits<std::uint32_t>::max();
static_assert(TStringList::kMaxFileSize < kMaxText);

// A buffer of bytes read from a file; nothing is written to it before the file's bytes.
struct ReadBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// Reads everything fd holds; false on a read error or a file that grew past the largest.
bool ReadAll(int fd, std::size_t expected, ReadBytes& out) {
    std::size_t capacity = expected + 1; // one spare byte shows a file that grew
    out.data = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity > TStringList::kMaxFileSize) {
                return false;
            }
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), out.data.get(), got);
            out.data = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, out.data.get() + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    out.size = got;
    return got <= TStringList::kMaxFileSize;
}

// Where the next c lies at or after from, or size when there is none.
std::size_t NextOf(const char* data, std::size_t from, std::size_t size, char c) {
    const void* found = std::memchr(data + from, c, size - from);
    return found == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

} // namespace

void SetTextFileReadHook(std::function<void()> hook) {
    ReadHook() = std::move(hook);
}

void TStringList::LoadFromFile(const std::string& fileName) {
    // Opened without waiting, so that a FIFO without a writer cannot hang the program; only a
    // regular file is read, and only one the list can hold.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat before {};
    if (file.get() < 0 || ::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) ||
        static_cast<std::uint64_t>(before.st_size) > kMaxFileSize) {
        throw EFOpenError(fileName);
    }
    ReadBytes bytes;
    if (!ReadAll(file.get(), static_cast<std::size_t>(before.st_size), bytes)) {
        throw EFOpenError(fileName);
    }
    if (ReadHook()) {
        ReadHook()();
    }
    // The game may write its journal while we read it; a torn read is not taken.
    struct stat after {};
    if (::fstat(file.get(), &after) != 0 || !SameState(before, after) ||
        bytes.size != static_cast<std::size_t>(after.st_size)) {
        throw EFOpenError(fileName);
    }
    Split(std::move(bytes.data), bytes.size);
}

void TStringList::SetText(std::string bytes) {
    auto text = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(text.get(), bytes.data(), bytes.size());
    Split(std::move(text), bytes.size());
}

void TStringList::Split(std::unique_ptr<char[]> text, std::size_t size) {
    Clear();
    text_ = std::move(text);
    const char* data = text_.get();
    size = std::min(NextOf(data, 0, size, '\0'), kMaxText);
    size_ = size;
    // The next CR and the next LF are each looked for only once the cut has passed them, so
    // every byte is scanned at most twice, whatever the file's line ends are.
    std::size_t nextCr = NextOf(data, 0, size, '\r');
    std::size_t nextLf = NextOf(data, 0, size, '\n');
    std::size_t pos = 0;
    while (pos < size) {
        if (nextCr < pos) {
            nextCr = NextOf(data, pos, size, '\r');
        }
        if (nextLf < pos) {
            nextLf = NextOf(data, pos, size, '\n');
        }
        const std::size_t end = std::min(nextCr, nextLf);
        ends_.push_back(static_cast<std::uint32_t>(end));
        pos = end;
        if (pos < size) {
            pos += (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') ? 2 : 1;
        }
    }
}

std::string_view TStringList::operator[](std::size_t i) const {
    std::size_t begin = 0;
    if (i > 0) {
        const std::size_t prevEnd = ends_[i - 1];
        begin =
            prevEnd +
            ((text_[prevEnd] == '\r' && prevEnd + 1 < size_ && text_[prevEnd + 1] == '\n') ? 2 : 1);
    }
    return std::string_view(text_.get() + begin, ends_[i] - begin);
}

void TStringList::Clear() {
    text_.reset();
    size_ = 0;
    ends_.clear();
    ends_.shrink_to_fit();
}
