#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8, as the program's own texts, the system's names and the exported page use it.

// Appends the UTF-8 bytes of a code point, in one to four bytes.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of the UTF-8 sequence at s[i], advancing i past it; nothing, with i left
// where it was, for a sequence that is not valid UTF-8: a stray or missing continuation byte,
// an overlong form, a surrogate, a code point above U+10FFFF. i must be below s.size().
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i);

// Whether the whole of s is valid UTF-8.
bool IsUtf8(std::string_view s);
