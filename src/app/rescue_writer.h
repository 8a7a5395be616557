#pragma once

#include "quest/quest_lst.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// Which work a book holds, as its owner tells it apart without looking at the records: the
// place its history stands at, and how many branches were opened or closed by hand. Two books
// of one mark hold the same work.
struct WorkMark {
    std::uint64_t place = 0;
    std::uint64_t handChanges = 0;
    bool operator==(const WorkMark&) const = default;
};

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

    // Starts a child that writes book's rescue copy, unless one is still at it, where the book
    // holds work that the data file lacks (unsaved) and that the copy does not hold yet: work
    // is the book's mark now. Looks first whether the last one has ended.
    void Keep(GQuestLst& book, const std::string& dataFile, bool unsaved, WorkMark work);
    // Waits for a write still going on and takes what it wrote.
    void Finish(GQuestLst& book, const std::string& dataFile);
    // Whether the rescue copy holds work: the copy written last, or the one the book came from.
    bool Holds(WorkMark work) const { return kept_ == work; }
    // The book came from the rescue copy, which holds work.
    void CameFromCopy(WorkMark work) { kept_ = work; }
    // The data file holds the work now and the copy is gone.
    void Forget() { kept_.reset(); }

private:
    // Takes the result of the ended write; waits for it when wait is set.
    void Collect(GQuestLst& book, const std::string& dataFile, bool wait);

    pid_t child_ = -1;
    int report_ = -1;  // the read end of the pipe the child tells the window through
    WorkMark writing_; // what the child at it writes
    std::optional<WorkMark> kept_;
};
