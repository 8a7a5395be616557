#include "core/text_lines.h"

#include "core/exceptions.h"

#include <cerrno>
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

// Reads everything fd holds; false on a read error or a file that grew past the largest.
bool ReadAll(int fd, std::size_t expected, std::string& out) {
    out.resize(expected + 1); // one spare byte shows a file that grew
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > TStringList::kMaxFileSize) {
                return false;
            }
            out.resize(out.size() * 2);
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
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
    out.resize(got);
    return got <= TStringList::kMaxFileSize;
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
    std::string bytes;
    if (!ReadAll(file.get(), static_cast<std::size_t>(before.st_size), bytes)) {
        throw EFOpenError(fileName);
    }
    if (ReadHook()) {
        ReadHook()();
    }
    // The game may write its journal while we read it; a torn read is not taken.
    struct stat after {};
    if (::fstat(file.get(), &after) != 0 || !SameState(before, after) ||
        bytes.size() != static_cast<std::size_t>(after.st_size)) {
        throw EFOpenError(fileName);
    }
    SetText(std::move(bytes));
}

void TStringList::SetText(std::string bytes) {
    Clear();
    text_ = std::move(bytes);
    const std::size_t nul = text_.find('\0');
    if (nul != std::string::npos) {
        text_.resize(nul);
    }
    if (text_.size() > kMaxText) {
        text_.resize(kMaxText);
    }
    const std::size_t size = text_.size();
    const char* data = text_.data();
    std::size_t pos = 0;
    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n') {
            ++end;
        }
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
        begin = prevEnd + ((text_[prevEnd] == '\r' && prevEnd + 1 < text_.size() &&
                            text_[prevEnd + 1] == '\n')
                               ? 2
                               : 1);
    }
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

void TStringList::Clear() {
    text_.clear();
    ends_.clear();
    ends_.shrink_to_fit();
}
