#pragma once

// A FIFO made for a test, with a watchdog: a program that blocks opening it is set free after
// a few seconds by a writer opening the other end, and TimedOut() then tells the test so.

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
            if (done_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
                return;
            }
            timedOut_ = true;
            // A reader blocked in open() waits for a writer: be one, and end at once.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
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
