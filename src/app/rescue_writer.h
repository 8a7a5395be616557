#pragma once

#include "quest/quest_lst.h"

#include <string>
#include <sys/types.h>

// Keeps the rescue copy current while the program runs, so that a kill, a crash or a power
// cut loses no more than the last moments' work. The copy is written by a child process: the
// fork costs the window a few milliseconds whatever the book's size, the child writes the
// book as it stood at that moment from its own copy of memory (shared with the window's until
// either changes it), and the window goes on meanwhile.
class RescueWriter {
public:
    RescueWriter() = default;
    RescueWriter(const RescueWriter&) = delete;
    RescueWriter& operator=(const RescueWriter&) = delete;
    ~RescueWriter();

    // Starts writing book's rescue copy where it holds work kept nowhere, unless a write is
    // still going on. Looks first whether the last write has ended.
    void Keep(GQuestLst& book, const std::string& dataFile);
    // Waits for a write still going on and takes what it wrote.
    void Finish(GQuestLst& book, const std::string& dataFile);

private:
    // Takes the result of the ended write; waits for it when wait is set.
    void Collect(GQuestLst& book, const std::string& dataFile, bool wait);

    pid_t child_ = -1;
    ContentHash::Value content_{};
};
