#pragma once

#include "quest/quest_lst.h"

#include <ctime>
#include <string>

// The whole book as one self-contained web page in UTF-8, well-formed as XHTML too. Its title
// names the game's folder (the bytes the system gives) and the local date of when; a contents
// list links every group and quest (completed ones marked) to its section. Each group with its
// comment and its quests in chain order, each quest with its comment and the entries filed
// under it (date, text, note), then the free entries. Comments and notes look different, and
// printed, a heading stays on the page of what follows it.
std::string BookAsHtml(const GQuestLst& book, const std::string& folder, std::time_t when);

// Writes BookAsHtml, for the working folder (the game's) and now, to path (a file name as the
// file system takes it) as safely as the data file: a new file in the same folder, synced,
// then renamed over the old one. On failure an error box says so, the old file stays as it
// was, and the result is false.
bool ExportBook(const GQuestLst& book, const std::string& path);
