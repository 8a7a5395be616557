#pragma once

#include "quest/backup_summary.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Reads the backups' counts, and the difference from the book of the one asked for, on a
// thread of its own, so that the dialog shows its list at once and each count as it arrives.
// The window's thread asks and takes what has arrived; the reader touches no book, only the
// files and the snapshot it was given.
//
// Destroying it asks the thread to stop after the file it is reading and never waits for it:
// a read from a failing disk may sit in the kernel, where no thread can be cancelled, for as
// long as the disk takes. The thread owns everything it touches, so that it may outlive the
// dialog and the window; the program ends when the kernel gives the read back.
class BackupReader {
public:
    struct Result {
        std::size_t index; // into the paths given
        std::optional<BackupCounts> counts;
        std::optional<BackupDifference> difference;
    };

    BackupReader(std::vector<std::string> paths, BookSnapshot snapshot);
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;
    ~BackupReader();

    // The difference of backup index, and its counts, are wanted next, before any more counts;
    // the one asked for before, if not read yet, no longer is.
    void WantDifference(std::size_t index);
    // What has arrived since the last call, in its order.
    std::vector<Result> Take();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};
