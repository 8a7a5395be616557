#pragma once

#include "quest/quest_lst.h"

#include <string>

// The copy of the book written when the program must end without asking, beside the data
// file, and its offer at the next start.

// Writes the book to the rescue file when it holds changes not saved. Shows no box.
void WriteRescueFile(const GQuestLst& book, const std::string& dataFile);

// Before the window shows: a rescue file newer than the data file, or with no data file, is
// offered with its date and time. True when the user wants it restored, to be loaded instead
// of the data file; No removes it. An older rescue file is not offered and is left as it is;
// the next successful save removes it.
bool OfferRescueFile(const std::string& dataFile);
