#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The least any program must do for what the book does with its files, in plain POSIX calls,
// so that a ratio to one of these floors shows only the book's own cost.

// The file's size bytes into fresh, uninitialised memory with read(2); the bytes read.
std::size_t ReadWholeFile(const std::string& path, std::size_t size);

// The journal's floor: the file read as ReadWholeFile does, then cut into lines by the line
// list's rules (CR, LF and CR LF end a line, a final line end adds no empty line, the first
// NUL ends the text), found with memchr; the end of every line, as the list keeps them.
std::vector<std::uint32_t> ReadAndSplitLines(const std::string& path, std::size_t size);

// The save's floor: bytes written with write(2) to a new file in path's folder, which then
// takes path's name by rename(2). With sync, the new file is flushed with fsync before the
// rename and the folder after it, which is what makes a save survive a crash. False on a
// failure of any step.
bool WriteAndReplace(const std::string& path, std::string_view bytes, bool sync);
