#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The least any program must do for what the book does with its files, in plain POSIX calls,
// so that a ratio to one of these floors shows only the book's own cost.

// Memory for a file's bytes, never initialised: its pages are mapped in once, when it is made,
// so that a read into it costs the copy out of the page cache alone, not the zeroing of fresh
// pages, which a buffer taken anew for every read pays in the kernel instead of in a memset.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size);

    char* Data() { return data_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_;
};

// The load's floor: the file's bytes into buffer with read(2), until it is full or the file
// ends; the bytes read.
std::size_t ReadIntoBuffer(const std::string& path, ReadBuffer& buffer);

// The journal's floor: the file read as ReadIntoBuffer does, then cut into lines by the line
// list's rules (CR, LF and CR LF end a line, a final line end adds no empty line, the first
// NUL ends the text), found with memchr; the end of every line, as the list keeps them.
std::vector<std::uint32_t> ReadAndSplitLines(const std::string& path, ReadBuffer& buffer);

// The save's floor: bytes written with write(2) to a new file in path's folder, which then
// takes path's name by rename(2). With sync, the new file is flushed with fsync before the
// rename and the folder after it, which is what makes a save survive a crash. False on a
// failure of any step.
bool WriteAndReplace(const std::string& path, std::string_view bytes, bool sync);
