#include "app/export_markup.h"

#include "core/cp1251.h"

#include <cstdio>
#include <optional>

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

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
    const bool forbidden =
        (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || c == 0xFFFE || c == 0xFFFF;
    AppendUtf8(out, forbidden ? U'\uFFFD' : c);
}

// The code point of the UTF-8 sequence at s[i], advancing i past it; nothing for a sequence
// that is not valid UTF-8 (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF).
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - i <= extra) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    i += extra + 1;
    return c;
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (!NextUtf8(s, i)) {
            return false;
        }
    }
    return true;
}

} // namespace

void AppendText(std::string& out, std::string_view cp1251) {
    for (const char ch : cp1251) {
        AppendChar(out, Cp1251ToUnicode(static_cast<unsigned char>(ch)));
    }
}

void AppendFileName(std::string& out, std::string_view bytes) {
    if (!IsUtf8(bytes)) {
        AppendText(out, bytes);
        return;
    }
    for (std::size_t i = 0; i < bytes.size();) {
        AppendChar(out, *NextUtf8(bytes, i));
    }
}

std::string LocalDate(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        return "?";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return text;
}
