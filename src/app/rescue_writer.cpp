#include "app/rescue_writer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the child tells the window: which rescue name it wrote the copy under (1 + its place
// among them; 0 when it wrote none).
struct Report {
    int written = 0;
};

// In the child: writes, tells and is gone, touching nothing of Qt and running no exit
// handlers.
[[noreturn]] void RunChild(GQuestLst& book, const std::string& dataFile, int report) {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    Report found;
    if (book.SaveUnsaved(dataFile)) {
        const std::vector<std::string> names = GQuestLst::RescueNames(dataFile);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == book.RescueFile()) {
                found.written = static_cast<int>(i) + 1;
            }
        }
    }
    [[maybe_unused]] const ssize_t told = ::write(report, &found, sizeof found);
    std::_Exit(0);
}

} // namespace

RescueWriter::~RescueWriter() {
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (report_ >= 0) {
        ::close(report_);
    }
}

void RescueWriter::Keep(GQuestLst& book, const std::string& dataFile, bool unsaved, WorkMark work) {
    Collect(book, dataFile, false);
    if (child_ > 0 || !unsaved || Holds(work)) {
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        RunChild(book, dataFile, fds[1]);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return;
    }
    child_ = child;
    report_ = fds[0];
    writing_ = work;
}

void RescueWriter::Finish(GQuestLst& book, const std::string& dataFile) {
    Collect(book, dataFile, true);
}

void RescueWriter::Collect(GQuestLst& book, const std::string& dataFile, bool wait) {
    if (child_ <= 0) {
        return;
    }
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == 0) {
        return; // still at it
    }
    child_ = -1;
    Report found;
    ssize_t got = 0;
    do {
        got = ::read(report_, &found, sizeof found);
    } while (got < 0 && errno == EINTR);
    ::close(report_);
    report_ = -1;
    if (got != static_cast<ssize_t>(sizeof found) || found.written <= 0) {
        return; // nothing to keep, or not written: the next look tries again
    }
    const std::vector<std::string> names = GQuestLst::RescueNames(dataFile);
    const auto index = static_cast<std::size_t>(found.written - 1);
    if (index < names.size()) {
        book.KeptInRescueFile(names[index]);
        kept_ = writing_;
    }
}
