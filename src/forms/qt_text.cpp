#include "forms/qt_text.h"

#include "core/cp1251.h"

QString ToQString(const std::string& cp1251) {
    QString text;
    text.reserve(static_cast<qsizetype>(cp1251.size()));
    for (const char byte : cp1251) {
        text.append(
            QChar(static_cast<char16_t>(Cp1251ToUnicode(static_cast<unsigned char>(byte)))));
    }
    return text;
}

std::string FromQString(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t codePoint : text.toUcs4()) {
        bytes.push_back(Cp1251FromUnicode(codePoint));
    }
    return bytes;
}
