#include "core/file_read.h"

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

void SetReadFunction(ReadFunction read) {
    Reader() = std::move(read);
}
