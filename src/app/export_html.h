#pragma once

#include "quest/quest_lst.h"

#include <string>

// The whole book as one self-contained web page in UTF-8, well-formed as XHTML too: every
// group with its note and its quests in chain order (completed ones marked), each quest with
// its note and the entries filed under it (date, text, note), then the free entries.
std::string BookAsHtml(const GQuestLst& book);

// Writes BookAsHtml to path (a file name as the file system takes it) as safely as the data
// file: a new file in the same folder, synced, then renamed over the old one. On failure an
// error box says so, the old file stays as it was, and the result is false.
bool ExportBook(const GQuestLst& book, const std::string& path);
