#pragma once

#include "quest/quest_lst.h"

#include <string>
#include <sys/types.h>

// Keeps the rescue copy current while the program runs, so that a kill, a crash or a power
// cut loses no more than the last moments' work. A child process does it all: the fork costs
// the window some milliseconds whatever the book's size; the child, from its own copy of the
// memory (shared with the window's until either changes it), looks whether the book as it
// stood at that moment holds work kept nowhere, writes it if so, and tells the window what it
// found; the window goes on meanwhile.
class RescueWriter {
public:
    RescueWriter() = default;
    RescueWriter(const RescueWriter&) = delete;
    RescueWriter& operator=(const RescueWriter&) = delete;
    ~RescueWriter();

    // Starts a child that writes book's rescue copy where it holds work kept nowhere, unless
    // one is still at it. Looks first whether the last one has ended.
    void Keep(GQuestLst& book, const std::string& dataFile);
    // Waits for a write still going on and takes what it wrote.
    void Finish(GQuestLst& book, const std::string& dataFile);

private:
    // Takes the result of the ended write; waits for it when wait is set.
    void Collect(GQuestLst& book, const std::string& dataFile, bool wait);

    pid_t child_ = -1;
    int report_ = -1; // the read end of the pipe the child tells the window through
};
