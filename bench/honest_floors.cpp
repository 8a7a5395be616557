/*
 * Loads a file, splits it into lines and saves one with bare system calls, as a baseline to time
 * other code against. ReadAndSplitLines fills the caller's buffer through ReadIntoBuffer, then
 * works on offsets into it without copying any text. WriteAndReplace completes a temporary file
 * before giving it the final name. Old bytes stay in the buffer past the count just read, so that
 * count must bound every use of it.
 */
#include "honest_floors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads into data until size bytes are in or the file ends; the bytes read.
std::size_t ReadInto(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and a negative value an error. Both stop the loop, so a
        // failed read shows only as a short count.
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Where the next c lies at or after from, or size when there is none.
std::size_t NextOf(const char* data, std::size_t from, std::size_t size, char c) {
    const void* found = std::memchr(data + from, c, size - from);
    return found == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(found) - data);
}

} // namespace

ReadBuffer::ReadBuffer(std::size_t size) : data_(new char[size]), size_(size) {
    constexpr std::size_t kPage = 4096;
    // One write per 4096 bytes is enough to get the memory mapped: a size of 10000 touches offsets
    // 0, 4096 and 8192.
    for (std::size_t i = 0; i < size; i += kPage) {
        data_[i] = 0;
    }
}

std::size_t ReadIntoBuffer(const std::string& path, ReadBuffer& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const std::size_t got = ReadInto(fd, buffer.Data(), buffer.Size());
    ::close(fd);
    return got;
}

std::vector<std::uint32_t> ReadAndSplitLines(const std::string& path, ReadBuffer& buffer) {
    std::vector<std::uint32_t> ends;
    std::size_t length = ReadIntoBuffer(path, buffer);
    const char* data = buffer.Data();
    length = NextOf(data, 0, length, '\0');
    // The next CR and the next LF are each looked for only once the cut has passed them, so
    // every byte is scanned at most twice, whatever the file's line ends are.
    std::size_t nextCr = NextOf(data, 0, length, '\r');
    std::size_t nextLf = NextOf(data, 0, length, '\n');
    std::size_t pos = 0;
    while (pos < length) {
        if (nextCr < pos) {
            nextCr = NextOf(data, pos, length, '\r');
        }
        if (nextLf < pos) {
            nextLf = NextOf(data, pos, length, '\n');
        }
        const std::size_t end = std::min(nextCr, nextLf);
        ends.push_back(static_cast<std::uint32_t>(end));
        // For the bytes a, CR, LF, b the ends are 1 and 4: the cut at 1 moves pos to 3, past both
        // line end bytes, and the last line ends at length.
        pos = end;
        if (pos < length) {
            pos += data[pos] == '\r' && pos + 1 < length && data[pos + 1] == '\n' ? 2 : 1;
        }
    }
    return ends;
}

bool WriteAndReplace(const std::string& path, std::string_view bytes, bool sync) {
    const std::string folder = FolderOf(path);
    // Same folder as path, because rename cannot cross file systems. mkostemp overwrites the X's
    // in place with the name it picked.
    std::string temp = folder + "/.floor.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    ok = (!sync || ::fsync(fd) == 0) && ok;
    // ok stands last so that close runs even after a failed write and the descriptor is not
    // leaked.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (sync) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) {
            ::close(dir);
        }
    }
    return ok;
}
