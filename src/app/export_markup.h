#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Texts as the exported page's UTF-8 markup: every character that could open markup escaped,
// and every control character, which neither XML nor HTML allows in a page, replaced by the
// replacement character, so that whatever the bytes the page stays well-formed UTF-8.

// A Windows-1251 text of the book.
void AppendText(std::string& out, std::string_view cp1251);

// A file or folder name, which is bytes as the system gives them: a name in valid UTF-8 shown
// as it is, any other read as Windows-1251, the code page a game unpacked from an archive
// made on Windows names its folders in.
void AppendFileName(std::string& out, std::string_view bytes);

// The local date of when, as the program writes dates ("26.12.2026").
std::string LocalDate(std::time_t when);
