#include "core/file_pieces.h"

#include "core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read pieces are this size, so that each is taken apart while it is in the cache.
constexpr std::size_t kReadPiece = std::size_t{256} << 10;
// Mapped pieces are locked, and stay well below the usual limit of 8 MiB on locked memory.
constexpr std::size_t kMappedPiece = std::size_t{1} << 20;

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// A lease's holder is told of a writer that waits for it by SIGIO, whose default action ends
// the program. The load needs no telling, as the writer only waits until the lease goes, so
// SIGIO is ignored while any lease is held, where nothing else has claimed it.
class SigioIgnored {
public:
    void Hold() {
        const std::lock_guard lock(mutex_);
        if (holders_++ > 0) {
            return;
        }
        struct sigaction old {};
        restore_ = false;
        if (::sigaction(SIGIO, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 &&
            old.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            restore_ = ::sigaction(SIGIO, &ignore, nullptr) == 0;
        }
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        if (--holders_ > 0 || !restore_) {
            return;
        }
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGIO, &fallback, nullptr);
    }

private:
    std::mutex mutex_;
    int holders_ = 0;
    bool restore_ = false;
};

SigioIgnored& Sigio() {
    static SigioIgnored sigio;
    return sigio;
}

} // namespace

FilePieces::FilePieces(int fd, std::size_t size)
    : fd_(fd), size_(size), toCome_(size), window_(kMappedPiece) {
    if (size == 0 || ReadFunctionReplaced()) {
        return;
    }
    Sigio().Hold();
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        Sigio().Release();
        return;
    }
    mapped_ = true;
    // A file cut between its opening and the lease is mapped only as far as it now goes.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        StopMapping();
        return;
    }
    size_ = std::min(size_, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)));
    toCome_ = size_;
}

FilePieces::~FilePieces() {
    StopMapping();
}

bool FilePieces::Next(std::string_view& piece, int& error) {
    if (mapped_) {
        if (NextMapped(piece)) {
            return true;
        }
        // The rest is read from where the bytes not taken start.
        StopMapping();
        toCome_ = size_ - start_;
        if (::lseek(fd_, static_cast<off_t>(start_), SEEK_SET) < 0) {
            error = errno;
            toCome_ = 0;
            piece = {};
            return false;
        }
    }
    return NextRead(piece, error);
}

bool FilePieces::NextMapped(std::string_view& piece) {
    const bool noneTaken = lastLength_ > 0 && taken_ == 0;
    start_ += taken_;
    taken_ = 0;
    Unmap();
    if (noneTaken) {
        window_ *= 2; // more to come, or the reader would not ask: the piece grows
    }
    const std::size_t from = start_ / PageSize() * PageSize();
    const std::size_t length = std::min(window_, size_ - from);
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(from));
    if (mapping == MAP_FAILED) {
        return false;
    }
    if (::mlock(mapping, length) != 0) {
        ::munmap(mapping, length);
        return false;
    }
    mapping_ = mapping;
    mappedLength_ = length;
    const std::size_t skip = start_ - from;
    piece = std::string_view(static_cast<const char*>(mapping) + skip, length - skip);
    lastLength_ = piece.size();
    toCome_ = size_ - (from + length);
    return true;
}

bool FilePieces::NextRead(std::string_view& piece, int& error) {
    start_ += taken_;
    if (taken_ > 0) {
        held_ -= taken_;
        std::memmove(buffer_.get(), buffer_.get() + taken_, held_);
        taken_ = 0;
    }
    if (buffer_ == nullptr || (held_ == capacity_ && toCome_ > 0)) {
        // Grows only for a record larger than itself, and never past the file's end.
        const std::size_t larger = capacity_ == 0 ? std::min(toCome_, kReadPiece)
                                                  : capacity_ + std::min(capacity_, toCome_);
        auto grown = std::make_unique_for_overwrite<char[]>(larger);
        if (held_ > 0) {
            std::memcpy(grown.get(), buffer_.get(), held_);
        }
        buffer_ = std::move(grown);
        capacity_ = larger;
    }
    const std::size_t wanted = std::min(capacity_ - held_, toCome_);
    bool failed = false;
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ReadOn(fd_, buffer_.get() + held_ + got, wanted - got);
        if (n < 0) {
            error = errno;
            failed = true;
            break;
        }
        if (n == 0) {
            break; // the file shrank since it was opened: what was read is what there is
        }
        got += static_cast<std::size_t>(n);
    }
    held_ += got;
    toCome_ = failed || got < wanted ? 0 : toCome_ - got;
    piece = std::string_view(buffer_.get(), held_);
    lastLength_ = held_;
    return !failed;
}

void FilePieces::Unmap() {
    if (mapping_ != nullptr) {
        ::munmap(mapping_, mappedLength_);
        mapping_ = nullptr;
        mappedLength_ = 0;
    }
}

void FilePieces::StopMapping() {
    if (mapped_) {
        Unmap();
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        Sigio().Release();
        mapped_ = false;
    }
}
