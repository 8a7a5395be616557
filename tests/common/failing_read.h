#pragma once

// A disk that fails part-way through a file, for the read seam: the reads hand over the first
// bytes, as many as given, and then fail with EIO.

#include "core/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <unistd.h>

inline ReadFunction ReadFailingAfter(std::size_t readable) {
    auto left = std::make_shared<std::size_t>(readable);
    return [left](int fd, void* data, std::size_t size) -> ssize_t {
        if (*left == 0) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = ::read(fd, data, std::min(size, *left));
        if (n > 0) {
            *left -= static_cast<std::size_t>(n);
        }
        return n;
    };
}

// A read interrupted by a signal now and then: every other call fails with EINTR before it
// reads anything, as a read does when a signal comes first.
inline ReadFunction ReadInterruptedEveryOtherTime() {
    auto calls = std::make_shared<std::size_t>(0);
    return [calls](int fd, void* data, std::size_t size) -> ssize_t {
        if ((*calls)++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(fd, data, size);
    };
}
