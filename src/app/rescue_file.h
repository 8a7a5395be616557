#pragma once

#include "quest/quest_lst.h"

#include <memory>
#include <string>

// The copy of the book written when the program must end without asking, beside the data
// file, and its offer at the next start.

// Writes the book to the rescue file when it holds changes not saved. Shows no box.
void WriteRescueFile(const GQuestLst& book, const std::string& dataFile);

// Before the window shows: a rescue file that loads whole is offered with its date and time,
// whatever the clocks say of it against the data file. Yes gives the book it holds, standing
// for the data file as original loaded it (so that the next save replaces that, keeps it as
// .bad where it was damaged, and asks where another program changed it since); No removes
// the rescue file and gives nullptr. A rescue file that is damaged, unreadable or no regular
// file is not offered: a box names it, it stays on disk, and nothing is done to the data file.
std::unique_ptr<GQuestLst> OfferRescueFile(const std::string& dataFile, const GQuestLst& original);
