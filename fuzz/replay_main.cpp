// Feeds every file of the folders (or the files) named on the command line to a fuzz
// target, the way libFuzzer would, so that a corpus can be replayed by any compiler.
// Each seed runs in a process of its own, so that a failure can be told apart from the seeds
// around it: the replay names the seed and the check that failed, and goes on with the rest.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& arg) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(arg)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(arg)) {
        files.push_back(arg);
    }
    return files;
}

// Runs the target on the file's bytes in this process, and ends it: exit status 0 when the
// target came back. Leaving through exit() lets the target's scratch files go.
[[noreturn]] void RunSeed(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // A fresh copy, so that a read past the end lands outside the allocation.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    std::exit(0);
}

// Everything fd gives until its writer closes it.
std::string ReadAll(int fd) {
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return out;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The line of a failed run's messages that says what failed: a book check, a sanitizer's
// report, a library assertion; else the last line there is.
std::string FailedCheck(const std::string& messages) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < messages.size()) {
        std::size_t end = messages.find('\n', start);
        if (end == std::string::npos) {
            end = messages.size();
        }
        if (end > start) {
            lines.push_back(messages.substr(start, end - start));
        }
        start = end + 1;
    }
    for (const char* mark : {"check failed", "ERROR: ", "runtime error", "Assertion"}) {
        for (const std::string& line : lines) {
            if (line.find(mark) != std::string::npos) {
                return line;
            }
        }
    }
    return lines.empty() ? "no message" : lines.back();
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("killed by ") + ::strsignal(WTERMSIG(status));
    }
    return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Replays one seed in a child process; true when the target came back. A failure is shown
// with everything the child said, then one line naming the seed and the check.
bool Replay(const std::filesystem::path& file) {
    int messages[2];
    if (::pipe(messages) != 0) {
        std::perror("pipe");
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
        ::close(messages[0]);
        ::dup2(messages[1], STDERR_FILENO);
        ::close(messages[1]);
        RunSeed(file);
    }
    ::close(messages[1]);
    const std::string said = ReadAll(messages[0]);
    ::close(messages[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::fputs(said.c_str(), stderr);
        return true;
    }
    std::fprintf(stderr, "%sFAILED seed %s: %s (%s)\n", said.c_str(), file.c_str(),
                 FailedCheck(said).c_str(), HowItEnded(status).c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    std::vector<std::string> failed;
    for (int i = 1; i < argc; ++i) {
        const std::vector<std::filesystem::path> files = InputsOf(argv[i]);
        if (files.empty()) {
            std::fprintf(stderr, "no input in %s\n", argv[i]);
            return 1;
        }
        for (const auto& file : files) {
            if (!Replay(file)) {
                failed.push_back(file.string());
            }
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "usage: %s <corpus folder or file>...\n", argv[0]);
        return 1;
    }
    if (!failed.empty()) {
        std::fprintf(stderr, "%zu of %zu seeds failed:\n", failed.size(), replayed);
        for (const std::string& file : failed) {
            std::fprintf(stderr, "  %s\n", file.c_str());
        }
        return 1;
    }
    std::printf("replayed %zu inputs\n", replayed);
    return 0;
}
