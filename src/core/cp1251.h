#pragma once

#include <string>
#include <string_view>

// Every text the program holds is Windows-1251 bytes in a std::string. The program's own
// texts are written in the source as UTF-8 and turned into Windows-1251 by Cp1251().

// UTF-8 to Windows-1251. A character that Windows-1251 cannot hold becomes '?'.
std::string Cp1251(std::string_view utf8);

// The Unicode code point of one Windows-1251 byte. Lossless for every byte: 0x98, which
// Windows-1251 leaves undefined, maps to U+0098 and back.
char32_t Cp1251ToUnicode(unsigned char byte);

// The Windows-1251 byte of a code point, or '?' when there is none.
char Cp1251FromUnicode(char32_t codePoint);

// Windows-1251 to UTF-8 (for messages on a terminal and for tests).
std::string Cp1251ToUtf8(std::string_view cp1251);
