#pragma once

// Holds the rescue writer's child still, as a stop (SIGSTOP), a hung disk or a slow one holds
// it: before it names the copy, or once it has named it but before it has told the window.

#include "app/rescue_writer.h"
#include "core/safe_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

class HeldRescueChild {
public:
    enum class Where { BeforeNaming, AfterNaming };

    // A watchdog lets a held child go on after watchdogSeconds, so that a window that waits
    // for it without end fails its test rather than hangs it.
    explicit HeldRescueChild(Where where = Where::BeforeNaming, int watchdogSeconds = 8)
        : watchdogSeconds_(watchdogSeconds) {
        EXPECT_EQ(::pipe(told_), 0);
        const int tell = told_[1];
        const auto stop = [tell] {
            const pid_t self = ::getpid();
            [[maybe_unused]] const ssize_t n = ::write(tell, &self, sizeof self);
            ::raise(SIGSTOP);
        };
        if (where == Where::BeforeNaming) {
            RescueWriter::SetBeforeNaming(stop);
        } else {
            // The first folder synced in the child is the copy's, once it has its name.
            const pid_t window = ::getpid();
            SetSyncFunction([window, stop, stopped = false](int fd) mutable {
                struct stat st {};
                if (!stopped && ::getpid() != window && ::fstat(fd, &st) == 0 &&
                    S_ISDIR(st.st_mode)) {
                    stopped = true;
                    stop();
                }
                return ::fsync(fd);
            });
        }
    }
    HeldRescueChild(const HeldRescueChild&) = delete;
    HeldRescueChild& operator=(const HeldRescueChild&) = delete;
    ~HeldRescueChild() {
        RescueWriter::SetBeforeNaming(nullptr);
        SetSyncFunction(::fsync);
        if (watchdog_ > 0) {
            ::kill(watchdog_, SIGKILL);
            ::waitpid(watchdog_, nullptr, 0);
        }
        Release();
        ::close(told_[0]);
        ::close(told_[1]);
    }

    // Waits until a child is held, stopped; its pid, or -1 when none came within 10 s.
    pid_t Wait() {
        pollfd told{told_[0], POLLIN, 0};
        if (::poll(&told, 1, 10000) != 1 ||
            ::read(told_[0], &held_, sizeof held_) != sizeof held_) {
            return -1;
        }
        for (int look = 0; look < 1000 && !Stopped(held_); ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        watchdog_ = ::fork();
        if (watchdog_ == 0) {
            // Holding no pipe of the test's, so that nobody waits for it to end.
            for (int fd = 0; fd < 1024; ++fd) {
                ::close(fd);
            }
            ::sleep(static_cast<unsigned>(watchdogSeconds_));
            ::kill(held_, SIGCONT);
            ::_exit(0);
        }
        return held_;
    }
    // Lets the held child go on.
    void Release() const {
        if (held_ > 0) {
            ::kill(held_, SIGCONT);
        }
    }

    // Whether the process is stopped by a signal.
    static bool Stopped(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t end = text.rfind(')');
        return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'T';
    }
    // Whether the process has gone and been reaped.
    static bool Gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

private:
    int told_[2] = {-1, -1};
    int watchdogSeconds_;
    pid_t held_ = -1;
    pid_t watchdog_ = -1;
};
