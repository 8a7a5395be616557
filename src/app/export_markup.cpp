/*
 * Writes text into the page one character at a time: each is decoded from Windows-1251 or UTF-8
 * and passed through AppendChar, which escapes or replaces it. LocalDate formats the page's date.
 */
#include "app/export_markup.h"

#include "core/cp1251.h"
#include "core/utf8.h"

#include <cstdio>

namespace {

// One character as markup text. XML forbids the C0 controls but tab and line ends, and the
// two noncharacters U+FFFE and U+FFFF.
void AppendChar(std::string& out, char32_t c) {
    switch (c) {
    case U'&':
        out += "&amp;";
        return;
    case U'<':
        out += "&lt;";
        return;
    case U'>':
        out += "&gt;";
        return;
    case U'"':
        out += "&quot;";
        return;
    case U'\'':
        out += "&#39;";
        return;
    default:
        break;
    }
    // Byte 0x07 comes out as U+FFFD, while a tab or line end passes unchanged.
    const bool forbidden =
        (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE || c == 0xFFFF;
    AppendUtf8(out, forbidden ? U'\uFFFD' : c);
}

} // namespace

void AppendText(std::string& out, std::string_view cp1251) {
    for (const char ch : cp1251) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed.
        AppendChar(out, Cp1251ToUnicode(static_cast<unsigned char>(ch)));
    }
}

void AppendFileName(std::string& out, std::string_view bytes) {
    // Decided for the whole name: one invalid sequence makes all of it Windows-1251.
    if (!IsUtf8(bytes)) {
        AppendText(out, bytes);
        return;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        // NextUtf8 moves i past the character it returns.
        AppendChar(out, *NextUtf8(bytes, i));
    }
}

std::string LocalDate(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        return "?";
    }
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900: 11 and 126 give 12 and 2026.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return text;
}
