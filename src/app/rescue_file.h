#pragma once

#include "quest/quest_lst.h"

#include <memory>
#include <string>

// The copies of the book written when the program must end without asking, beside the data
// file (one for each copy of the program that was running), and their offer at the next start.

// Before the window shows: each rescue copy that no running copy of the program holds and
// that loads whole is offered with its date and time, newest first, one question each,
// whatever the clocks say of it against the data file. Yes gives the book it holds, standing
// for the data file as original loaded it (so that the next save replaces that, keeps it as
// .bad where it was damaged, and asks where another program changed it since), holding the
// copy as its own; No removes that copy and asks of the next. None taken: nullptr. A copy that
// is damaged, unreadable or no regular file is not offered: a box names it, it stays on disk,
// and nothing is done to the data file.
std::unique_ptr<GQuestLst> OfferRescueFile(const std::string& dataFile, const GQuestLst& original);
