#pragma once

#include "quest/backup_summary.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Reads the backups' counts, and the difference from the book of the one asked for, on a
// thread of its own, so that the dialog shows its list at once and each count as it arrives.
// The window's thread asks and takes what has arrived; the reader touches no book, only the
// files and the snapshot it was given. Destroying it stops the reading and waits for the thread,
// which ends after the file it is reading.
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
    void Run(std::stop_token stop);

    const std::vector<std::string> paths_;
    const BookSnapshot snapshot_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<std::size_t> wanted_;
    std::vector<Result> arrived_;
    std::jthread thread_; // last: it starts once everything it uses is there
};
