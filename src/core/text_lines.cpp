#include "core/text_lines.h"

#include "core/exceptions.h"
#include "core/file_read.h"
#include "core/file_state.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::function<void()>& ReadHook() {
    static std::function<void()> hook;
    return hook;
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
        const ssize_t n = ReadOn(fd, out.data.get() + got, capacity - got);
        if (n < 0) {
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

// Where the next line end, CR or LF, lies at or after from, or size when there is none. Lines
// run to a few hundred bytes: they are looked through sixteen bytes at a time for both ends
// at once, where the processor compares that many at once, which costs less than a memchr
// call for each.
std::size_t NextLineEnd(const char* data, std::size_t from, std::size_t size) {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 16 <= size; at += 16) {
        __m128i piece;
        std::memcpy(&piece, data + at, 16);
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(piece, cr), _mm_cmpeq_epi8(piece, lf))));
        if (ends != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(ends));
        }
    }
#endif
    while (at < size && data[at] != '\r' && data[at] != '\n') {
        ++at;
    }
    return at;
}

// A file opened for reading as text, and checked once it is read.
class OpenTextFile {
public:
    // Opened without waiting, so that a FIFO without a writer cannot hang the program; only a
    // regular file is read, and only one the list can hold.
    explicit OpenTextFile(const std::string& fileName)
        : name_(fileName), file_(OpenToRead(fileName, before_)) {
        if (file_.get() < 0 || !S_ISREG(before_.st_mode) ||
            static_cast<std::uint64_t>(before_.st_size) > TStringList::kMaxFileSize) {
            throw EFOpenError(name_);
        }
    }

    int Descriptor() const { return file_.get(); }
    std::size_t Size() const { return static_cast<std::size_t>(before_.st_size); }

    // The game may write its journal while we read it; a torn read is not taken.
    void CheckUnchanged(std::size_t bytesRead) const {
        if (ReadHook()) {
            ReadHook()();
        }
        struct stat after {};
        if (::fstat(file_.get(), &after) != 0 || StateOf(before_) != StateOf(after) ||
            bytesRead != static_cast<std::size_t>(after.st_size)) {
            throw EFOpenError(name_);
        }
    }

private:
    const std::string& name_;
    struct stat before_ {}; // before file_, which fills it as it opens
    FileDescriptor file_;
};

// Cuts the pieces of a file into lines as they come, by the list's rules. A line whose end
// is not yet read stays for the next piece; so does the choice between CR and CR LF when a
// piece ends with CR.
class LineCutter {
public:
    explicit LineCutter(const std::function<void(std::string_view)>& onLine) : onLine_(onLine) {}

    // Hands on every whole line of data[0, size); when last, the bytes after the last line
    // end as well. Returns how many bytes at the end form an unfinished line.
    std::size_t Cut(const char* data, std::size_t size, bool last) {
        std::size_t pos = 0;
        if (crEnded_ && size > 0) {
            crEnded_ = false;
            pos = data[0] == '\n' ? 1 : 0;
        }
        while (pos < size) {
            const std::size_t end = NextLineEnd(data, pos, size);
            if (end == size) {
                break;
            }
            onLine_(std::string_view(data + pos, end - pos));
            pos = end + 1;
            if (data[end] == '\r') {
                if (pos < size) {
                    pos += data[pos] == '\n' ? 1 : 0;
                } else {
                    crEnded_ = true;
                }
            }
        }
        if (last) {
            if (pos < size) {
                onLine_(std::string_view(data + pos, size - pos));
            }
            return 0;
        }
        return size - pos;
    }

private:
    const std::function<void(std::string_view)>& onLine_;
    bool crEnded_ = false; // the last piece ended with CR: an LF first in this one goes with it
};

} // namespace

void ReadLines(const std::string& fileName, const std::function<void(std::string_view)>& onLine,
               std::size_t pieceSize) {
    const OpenTextFile file(fileName);
    // The piece is never larger than the file needs, and grows only for a line that does
    // not fit it.
    std::size_t capacity = std::max<std::size_t>(std::min(pieceSize, file.Size() + 1), 1);
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    LineCutter cutter(onLine);
    std::size_t total = 0;
    std::size_t held = 0; // an unfinished line's bytes, at the start of the buffer
    bool ended = false;   // the first NUL ends the text; the rest is read only to count it
    for (;;) {
        if (held == capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), buffer.get(), held);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ReadOn(file.Descriptor(), buffer.get() + held, capacity - held);
        if (n < 0) {
            throw EFOpenError(fileName);
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
        if (total > TStringList::kMaxFileSize) {
            throw EFOpenError(fileName);
        }
        if (ended) {
            continue;
        }
        char* data = buffer.get();
        std::size_t size = held + static_cast<std::size_t>(n);
        if (const void* nul = std::memchr(data + held, '\0', static_cast<std::size_t>(n))) {
            size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
            ended = true;
        }
        const std::size_t rest = cutter.Cut(data, size, ended);
        std::memmove(data, data + size - rest, rest);
        held = rest;
    }
    if (!ended) {
        cutter.Cut(buffer.get(), held, true);
    }
    file.CheckUnchanged(total);
}

void SetTextFileReadHook(std::function<void()> hook) {
    ReadHook() = std::move(hook);
}

void TStringList::LoadFromFile(const std::string& fileName) {
    const OpenTextFile file(fileName);
    ReadBytes bytes;
    if (!ReadAll(file.Descriptor(), file.Size(), bytes)) {
        throw EFOpenError(fileName);
    }
    file.CheckUnchanged(bytes.size);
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
    const std::function<void(std::string_view)> onLine = [this, data](std::string_view line) {
        ends_.push_back(static_cast<std::uint32_t>(line.data() + line.size() - data));
    };
    LineCutter(onLine).Cut(data, size, true);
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
