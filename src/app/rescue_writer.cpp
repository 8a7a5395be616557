#include "app/rescue_writer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

RescueWriter::~RescueWriter() {
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void RescueWriter::Keep(GQuestLst& book, const std::string& dataFile) {
    Collect(book, dataFile, false);
    if (child_ > 0) {
        return;
    }
    const std::optional<ContentHash::Value> content = book.UnkeptContent();
    if (!content) {
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The child touches nothing of Qt and runs no exit handlers: it writes and is gone.
        // Its exit status names the copy it wrote: 1 + its place among the rescue names.
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        int status = 0;
        if (book.SaveUnsaved(dataFile)) {
            const std::vector<std::string> names = GQuestLst::RescueNames(dataFile);
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == book.RescueFile()) {
                    status = static_cast<int>(i) + 1;
                }
            }
        }
        std::_Exit(status);
    }
    if (child > 0) {
        child_ = child;
        content_ = *content;
    }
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
        return; // still writing
    }
    child_ = -1;
    if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 0) {
        return; // not written: the next tick tries again
    }
    const std::vector<std::string> names = GQuestLst::RescueNames(dataFile);
    const auto index = static_cast<std::size_t>(WEXITSTATUS(status) - 1);
    if (index < names.size()) {
        book.KeptInRescueFile(names[index], content_);
    }
}
