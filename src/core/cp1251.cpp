/*
 * Converts text between UTF-8 and Windows-1251 one character at a time. Both directions share one
 * table for the bytes 0x80 to 0xBF, indexed one way and searched the other, while ASCII and the
 * bytes from 0xC0 up are computed. The string functions loop over the single-character ones and
 * leave the UTF-8 coding itself to the helpers of core/utf8.h.
 */
#include "core/cp1251.h"

#include "core/utf8.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98 (0x98 undefined)
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

} // namespace

char32_t Cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0u);
    }
    return kHighHalf[byte - 0x80u];
}

char Cp1251FromUnicode(char32_t codePoint) {
    if (codePoint < 0x80) {
        return static_cast<char>(codePoint);
    }
    if (codePoint >= 0x0410 && codePoint <= 0x044F) {
        return static_cast<char>(0xC0 + (codePoint - 0x0410));
    }
    // The position found gives the byte: U+0401 stands at index 40, so it becomes 0x80 + 40 =
    // 0xA8.
    for (std::size_t k = 0; k < kHighHalf.size(); ++k) {
        if (kHighHalf[k] == codePoint) {
            return static_cast<char>(0x80 + k);
        }
    }
    return '?';
}

std::string Cp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // No step here: NextUtf8 moves i past a character it decodes, and the failing branch moves it
    // by one byte.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = NextUtf8(utf8, i);
        if (c) {
            out += Cp1251FromUnicode(*c);
        } else {
            out += '?'; // a byte that is not UTF-8 stands for one character
            ++i;
        }
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    // A first guess only: U+20AC, for one, takes three bytes in UTF-8, and the string then grows
    // by itself.
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251) {
        AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}
