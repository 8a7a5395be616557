#include "app/backup_reader.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

// What the reader's thread and the window's share; the last of them to let go frees it.
struct BackupReader::Shared {
    const std::vector<std::string> paths;
    const BookSnapshot snapshot;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::optional<std::size_t> wanted;
    std::vector<Result> arrived;

    Shared(std::vector<std::string> backups, BookSnapshot book)
        : paths(std::move(backups)), snapshot(std::move(book)) {}

    void Run();
    bool Stopped() {
        const std::lock_guard lock(mutex);
        return stopped;
    }
};

BackupReader::BackupReader(std::vector<std::string> paths, BookSnapshot snapshot)
    : shared_(std::make_shared<Shared>(std::move(paths), std::move(snapshot))) {
    std::thread([shared = shared_] { shared->Run(); }).detach();
}

BackupReader::~BackupReader() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
    }
    shared_->wake.notify_one();
}

void BackupReader::WantDifference(std::size_t index) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->wanted = index;
    }
    shared_->wake.notify_one();
}

std::vector<BackupReader::Result> BackupReader::Take() {
    const std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->arrived, {});
}

void BackupReader::Shared::Run() {
    std::size_t next = 0; // the next backup to count, newest first as the list shows them
    std::vector<bool> counted(paths.size(), false);
    for (;;) {
        while (next < paths.size() && counted[next]) {
            ++next;
        }
        std::optional<std::size_t> asked;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopped || wanted || next < paths.size(); });
            if (stopped) {
                return;
            }
            asked = std::exchange(wanted, std::nullopt);
        }
        const std::size_t index = asked.value_or(next);
        Result result{index, std::nullopt, std::nullopt};
        // The backup chosen may be one not counted yet: it can be taken once it is.
        if (!counted[index]) {
            result.counts = CountBackup(paths[index]);
            counted[index] = true;
        }
        // A read that came back late from a failing disk begins no other once the dialog is gone.
        if (asked && !Stopped()) {
            result.difference = DifferenceOf(paths[index], snapshot);
        }
        const std::lock_guard lock(mutex);
        arrived.push_back(std::move(result));
    }
}
