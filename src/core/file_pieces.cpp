#include "core/file_pieces.h"

#include "core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Pieces are this size, so that each is taken apart while it is in the cache.
constexpr std::size_t kPiece = std::size_t{256} << 10;

} // namespace

bool FilePieces::Next(std::string_view& piece, int& error) {
    if (taken_ > 0) {
        held_ -= taken_;
        std::memmove(buffer_.get(), buffer_.get() + taken_, held_);
        taken_ = 0;
    }
    if (buffer_ == nullptr || (held_ == capacity_ && toCome_ > 0)) {
        // Grows only for a record larger than itself, and never past the file's end.
        const std::size_t larger =
            capacity_ == 0 ? std::min(toCome_, kPiece) : capacity_ + std::min(capacity_, toCome_);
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
    return !failed;
}
