#pragma once

#include <string>

// The game's folder: where JOURNAL.HTM and TOLVANE.DAT are, and where the program works.
//
// Folder names are the file system's bytes, as the command line and getcwd give them, never
// text: a game unpacked from an archive made on Windows may name its folder in Windows-1251,
// which no QString holds.

// True when folder holds a JOURNAL.HTM or a TOLVANE.DAT (of any kind of file).
bool HoldsGameFiles(const std::string& folder);

// The folder a PLACE from the command line names: the folder itself, or the folder of a
// JOURNAL.HTM or TOLVANE.DAT. Empty, with error set to a message naming PLACE (UTF-8, the
// place's own bytes in it), when PLACE does not exist or is neither.
std::string FolderOfPlace(const std::string& place, std::string& error);

// The working folder, absolute; empty when it cannot be named (removed meanwhile).
std::string WorkingFolder();

// Without a PLACE: the working folder when it holds the game's files; otherwise the folder
// remembered from last time when it still holds them; otherwise the one the user chooses.
// Empty when the user cancelled the chooser: the working folder stays.
std::string FolderWithoutPlace();

// The one setting the program keeps: the game folder last chosen or given, exactly as its
// bytes were. A settings file that is not a regular file (a FIFO, a device, a folder, a link
// to one) is never opened: nothing is remembered and nothing is written.
std::string RememberedGameFolder();
void RememberGameFolder(const std::string& folder);
