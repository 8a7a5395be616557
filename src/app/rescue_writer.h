#pragma once

#include "quest/quest_lst.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Which work a book holds, as its owner tells it apart without looking at the records: the
// place its history stands at, and how many branches were opened or closed by hand. Two books
// of one mark hold the same work.
struct WorkMark {
    std::uint64_t place = 0;
    std::uint64_t handChanges = 0;
    bool operator==(const WorkMark&) const = default;
};

// Keeps the rescue copy current while the program runs, so that a kill, a crash or a power
// cut loses no more than the last moments' work. A child process writes it: the fork costs
// the window some milliseconds whatever the book's size; the child, from its own copy of the
// memory (shared with the window's until either changes it), writes the book as it stood at
// that moment and tells the window when it is done; the window goes on meanwhile. The file
// the child writes is made and locked by the window before the fork, so that the window holds
// the copy's name without a gap while the child renames the new file over the old one.
class RescueWriter {
public:
    // How long a save, closing or a signal waits for a child still writing before it ends it.
    static constexpr int kFinishMilliseconds = 2000;

    RescueWriter() = default;
    RescueWriter(const RescueWriter&) = delete;
    RescueWriter& operator=(const RescueWriter&) = delete;
    // Ends a child still writing, without waiting for it.
    ~RescueWriter();

    // Starts a child that writes book's rescue copy, unless one is still at it, where the book
    // holds work that the data file lacks (unsaved) and that the copy does not hold yet: work
    // is the book's mark now. Looks first whether the last one has ended.
    void Keep(GQuestLst& book, const std::string& dataFile, bool unsaved, WorkMark work);
    // Takes what a write still going on wrote, waiting for it kFinishMilliseconds at most: a
    // child stopped, stuck or slowed by the disk is ended then (SIGKILL, which also ends a
    // stopped one) and what it had not finished is removed; the copy is as it was before it.
    void Finish(GQuestLst& book, const std::string& dataFile);
    // Whether the rescue copy holds work: the copy written last, or the one the book came from.
    bool Holds(WorkMark work) const { return kept_ == work; }
    // The book came from the rescue copy, which holds work.
    void CameFromCopy(WorkMark work) { kept_ = work; }
    // The data file holds the work now and the copy is gone.
    void Forget() { kept_.reset(); }

    // For tests: runs in the child once the copy is written and flushed, right before it takes
    // the copy's name; nullptr: nothing.
    static void SetBeforeNaming(std::function<void()> hook);

private:
    // Takes the result of the ended write; waits for it up to milliseconds, then ends it.
    void Collect(GQuestLst& book, const std::string& dataFile, int milliseconds);
    // Reaps the children that have gone, never waiting for one.
    void ReapEnded();

    pid_t child_ = -1;
    int report_ = -1;   // the read end of the pipe the child tells the window through
    RescueDraft draft_; // the file the child at it writes
    WorkMark writing_;  // what it writes
    std::optional<WorkMark> kept_;
    std::vector<pid_t> ended_; // children done or ended, not yet reaped
};
