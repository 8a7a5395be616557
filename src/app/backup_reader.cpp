#include "app/backup_reader.h"

#include <utility>

BackupReader::BackupReader(std::vector<std::string> paths, BookSnapshot snapshot)
    : paths_(std::move(paths)), snapshot_(std::move(snapshot)),
      thread_([this](std::stop_token stop) { Run(std::move(stop)); }) {}

BackupReader::~BackupReader() {
    thread_.request_stop(); // wakes the wait as well
    thread_.join();
}

void BackupReader::WantDifference(std::size_t index) {
    {
        const std::lock_guard lock(mutex_);
        wanted_ = index;
    }
    wake_.notify_one();
}

std::vector<BackupReader::Result> BackupReader::Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(arrived_, {});
}

void BackupReader::Run(std::stop_token stop) {
    std::size_t next = 0; // the next backup to count, newest first as the list shows them
    std::vector<bool> counted(paths_.size(), false);
    while (!stop.stop_requested()) {
        while (next < paths_.size() && counted[next]) {
            ++next;
        }
        std::optional<std::size_t> wanted;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return wanted_ || next < paths_.size(); })) {
                return;
            }
            wanted = std::exchange(wanted_, std::nullopt);
        }
        const std::size_t index = wanted.value_or(next);
        Result result{index, std::nullopt, std::nullopt};
        // The backup chosen may be one not counted yet: it can be taken once it is.
        if (!counted[index]) {
            result.counts = CountBackup(paths_[index]);
            counted[index] = true;
        }
        if (wanted) {
            result.difference = DifferenceOf(paths_[index], snapshot_);
        }
        const std::lock_guard lock(mutex_);
        arrived_.push_back(std::move(result));
    }
}
