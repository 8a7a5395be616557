/*
 * Keeps one line of steps split at done_, with those before it standing in the book and the rest
 * taken back, so that undo and redo only move the split and swap one step.
 */
#include "quest/book_history.h"

#include <utility>

void BookHistory::Add(std::unique_ptr<BookStep> step) {
    step->Finish();
    if (step->Empty()) {
        return;
    }
    while (steps_.size() > done_) {
        steps_.pop_back();
    }
    step->SetSerial(++serials_);
    steps_.push_back(std::move(step));
    ++done_;
    // The newest step is not counted, so it stays however large it is. With steps of 40, 30 and
    // 100 MB, older is 70, over the limit of 64; dropping the first leaves 30.
    std::size_t older = Bytes() - steps_.back()->Bytes();
    while (steps_.size() > 1 && (steps_.size() > kMinSteps || older > kMaxBytes)) {
        older -= steps_.front()->Bytes();
        base_ = steps_.front()->Serial();
        steps_.pop_front();
        --done_;
    }
}

BookStep* BookHistory::Undo() {
    if (!CanUndo()) {
        return nullptr;
    }
    BookStep* step = steps_[--done_].get();
    step->Swap();
    return step;
}

BookStep* BookHistory::Redo() {
    if (!CanRedo()) {
        return nullptr;
    }
    BookStep* step = steps_[done_++].get();
    step->Swap();
    return step;
}

void BookHistory::Clear() {
    while (!steps_.empty()) {
        steps_.pop_back();
    }
    done_ = 0;
    base_ = ++serials_; // no place of before is this one
}

std::size_t BookHistory::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& step : steps_) {
        bytes += step->Bytes();
    }
    return bytes;
}
