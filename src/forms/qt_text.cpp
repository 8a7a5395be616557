/*
 * Converts text between Windows-1251 bytes and QString and tells whether a text survives the trip.
 * Going to QString is a lookup per byte in a table built on first use; going back works on whole
 * code points, so a surrogate pair becomes one byte, not two.
 */
#include "forms/qt_text.h"

#include "core/cp1251.h"

#include <array>

namespace {

// Every Windows-1251 byte's UTF-16 unit: the views convert every text they show, so the
// conversion is a table lookup per byte.
const std::array<char16_t, 256>& Utf16Units() {
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> table{};
        for (std::size_t byte = 0; byte < table.size(); ++byte) {
            table[byte] = static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)));
        }
        return table;
    }();
    return units;
}

} // namespace

QString ToQString(std::string_view cp1251) {
    const std::array<char16_t, 256>& units = Utf16Units();
    // One byte gives one UTF-16 unit, so the length is exact; the loop must fill every unit, since
    // none is initialised.
    QString text(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : cp1251) {
        *out++ = QChar(units[static_cast<unsigned char>(byte)]);
    }
    return text;
}

bool FitsCp1251(const QString& text) {
    for (const char32_t codePoint : text.toUcs4()) {
        // A '?' already in the text is no loss.
        if (codePoint != U'?' && Cp1251FromUnicode(codePoint) == '?') {
            return false;
        }
    }
    return true;
}

std::string FromQString(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t codePoint : text.toUcs4()) {
        bytes.push_back(Cp1251FromUnicode(codePoint));
    }
    return bytes;
}
