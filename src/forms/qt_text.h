#pragma once

#include <QList>
#include <QString>

#include <string>
#include <string_view>

// Windows-1251 bytes to a widget's text and back, lossless for every byte 0x01 to 0xFF. A
// character Windows-1251 cannot hold comes back as '?'.
QString ToQString(std::string_view cp1251);
std::string FromQString(const QString& text);
// Whether FromQString holds text exactly: every character has its Windows-1251 byte.
bool FitsCp1251(const QString& text);
