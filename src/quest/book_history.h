#pragma once

#include "quest/book_step.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// The steps of a book's changes, oldest first, and how far they are done: undo takes the last
// done step back, redo does the first undone one again, and a new step drops every undone one.
// The history keeps the newest kMinSteps steps as long as those before the newest hold no
// more than kMaxBytes; older ones go first. The book must outlive nothing of it: clear the
// history before the book goes.
class BookHistory {
public:
    static constexpr std::size_t kMinSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    // Adds a finished step; an empty one is dropped, and the undone steps stay.
    void Add(std::unique_ptr<BookStep> step);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // The step the next undo takes back, or the next redo does again; nullptr: none.
    const BookStep* NextUndo() const { return CanUndo() ? steps_[done_ - 1].get() : nullptr; }
    const BookStep* NextRedo() const { return CanRedo() ? steps_[done_].get() : nullptr; }
    // Each returns the step it swapped, or nullptr when there was none.
    BookStep* Undo();
    BookStep* Redo();
    void Clear();

    // Where the history stands: the same number whenever the book is back at the same step,
    // another after every step added, undone or redone.
    std::uint64_t Place() const { return done_ > 0 ? steps_[done_ - 1]->Serial() : base_; }

    std::size_t Steps() const { return steps_.size(); }
    std::size_t Bytes() const;

private:
    std::deque<std::unique_ptr<BookStep>> steps_;
    std::size_t done_ = 0;
    std::uint64_t serials_ = 0; // the last serial given to a step
    // The place before the oldest step kept: the serial of the last one dropped.
    std::uint64_t base_ = 0;
};
