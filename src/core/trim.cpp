/*
 * Narrows a view from both ends without copying, so the result points into the caller's bytes and
 * must not outlive them.
 */
#include "core/trim.h"

namespace {
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
} // namespace

std::string_view Trim(std::string_view s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsTrimmed(s[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}
