#pragma once

#include <string>

// The files of the working folder.
inline const std::string JournalFileName = "JOURNAL.HTM";
inline const std::string DataFileName = "TOLVANE.DAT";
// Empties a detail pane.
inline const std::string EmptyText;
