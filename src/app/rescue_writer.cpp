#include "app/rescue_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// What the child tells the window: whether it wrote and named the copy and recorded the data
// file's state beside it. A child that ends before it could tell leaves the window to look.
struct Report {
    bool named = false;
};

std::function<void()>& BeforeNaming() {
    static std::function<void()> hook;
    return hook;
}

// In the child: writes, tells and is gone, touching nothing of Qt and running no exit
// handlers. The draft is the window's open file: its lock stays the window's whatever the
// child does or however it ends.
[[noreturn]] void RunChild(const GQuestLst& book, const RescueDraft& draft,
                           const std::string& dataFile, int report) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    Report found;
    if (book.WriteRescueCopy(draft)) {
        if (BeforeNaming()) {
            BeforeNaming()();
        }
        found.named = !book.NameRescueCopy(draft, dataFile).empty();
    }
    [[maybe_unused]] const ssize_t told = ::write(report, &found, sizeof found);
    std::_Exit(0);
}

// Whether fd can be read (or its writer has gone) within milliseconds.
bool ReadableWithin(int fd, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Rounded up, so that the wait is never shorter than it was given.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watched{fd, POLLIN, 0};
        const int ready =
            ::poll(&watched, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

} // namespace

RescueWriter::~RescueWriter() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ended_.push_back(child_);
        ::unlink(draft_.name.c_str()); // nothing of it is the book's any more
    }
    if (report_ >= 0) {
        ::close(report_);
    }
    ReapEnded(); // one still there is left to the system, as the program ends
}

void RescueWriter::SetBeforeNaming(std::function<void()> hook) {
    BeforeNaming() = std::move(hook);
}

void RescueWriter::Keep(GQuestLst& book, const std::string& dataFile, bool unsaved, WorkMark work) {
    Collect(book, dataFile, 0);
    if (child_ > 0 || !unsaved || Holds(work)) {
        return;
    }
    RescueDraft draft = book.StartRescueCopy(dataFile);
    if (!draft.file.Held()) {
        return; // the next look tries again
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        book.SettleRescueCopy(std::move(draft), dataFile, true);
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        RunChild(book, draft, dataFile, fds[1]);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        book.SettleRescueCopy(std::move(draft), dataFile, true);
        return;
    }
    child_ = child;
    report_ = fds[0];
    draft_ = std::move(draft);
    writing_ = work;
}

void RescueWriter::Finish(GQuestLst& book, const std::string& dataFile) {
    Collect(book, dataFile, kFinishMilliseconds);
}

void RescueWriter::Collect(GQuestLst& book, const std::string& dataFile, int milliseconds) {
    ReapEnded();
    if (child_ <= 0) {
        return;
    }
    Report found;
    if (ReadableWithin(report_, milliseconds)) {
        ssize_t got = 0;
        do {
            got = ::read(report_, &found, sizeof found);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof found)) {
            found = Report{}; // it ended before it could tell
        }
    } else if (milliseconds == 0) {
        return; // still at it
    } else {
        // SIGTERM would stay pending in a stopped child. Killed, it starts no further step; a
        // rename the disk still holds either ends before the settling below takes the draft's
        // temporary name away, and is seen there, or fails for want of that name.
        ::kill(child_, SIGKILL);
    }
    ended_.push_back(child_);
    child_ = -1;
    ::close(report_);
    report_ = -1;
    ReapEnded();
    if (book.SettleRescueCopy(std::move(draft_), dataFile, found.named)) {
        kept_ = writing_;
    }
    draft_ = RescueDraft{};
}

void RescueWriter::ReapEnded() {
    std::erase_if(ended_, [](pid_t child) {
        int status = 0;
        pid_t reaped = 0;
        do {
            reaped = ::waitpid(child, &status, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        return reaped != 0;
    });
}
