#pragma once

// A FIFO made for a test, with a watchdog. Opened the way a file usually is, it blocks (for
// reading until a writer comes, for writing until a reader does); after a few seconds the
// watchdog lends both ends, again and again, so that a program that waits on it is set free
// and the test fails rather than hangs; TimedOut() then tells the test so.

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoGuard {
public:
    explicit FifoGuard(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) {
                return;
            }
            timedOut_ = true;
            // Held, so that a writer's open returns and its writes find room.
            const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            while (!done_cv_.wait_for(lock, std::chrono::milliseconds(100),
                                      [this] { return done_; })) {
                // Opened and closed: a reader's open returns, and its read ends.
                const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    ::close(writer);
                }
                char sink[4096];
                while (reader >= 0 && ::read(reader, sink, sizeof sink) > 0) {
                }
            }
            if (reader >= 0) {
                ::close(reader);
            }
        });
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;
    ~FifoGuard() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watchdog_.join();
    }

    bool Made() const { return made_; }
    bool TimedOut() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return timedOut_;
    }

private:
    std::string path_;
    bool made_ = false;
    mutable std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    bool timedOut_ = false;
    std::thread watchdog_;
};
