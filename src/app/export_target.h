#pragma once

#include <string>

// Whether an export to path would replace a file of the game's folder (the working folder)
// that is not the player's to lose: the game's journal, the data file, or a copy of the data
// file kept beside it (its .bad, .unsaved and temporary files, its backups). Judged by which
// file path leads to (device and inode, links followed), so that another name or a link for
// one of them counts too; a file not there yet, by the name the export would give it.
bool IsGameFile(const std::string& path);
