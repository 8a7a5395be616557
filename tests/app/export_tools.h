#pragma once

// The outside programs the exported page is checked with (xmllint, chromium, poppler's tools).
// Where one is missing a test is skipped, except under CI, which always installs them.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

// Runs command through the shell, its standard output and error into *output; the exit status.
inline int RunTool(const std::string& command, std::string* output) {
    output->clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::array<char, 4096> chunk{};
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output->append(chunk.data(), got);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Skips the test when the tool is missing, or fails it under CI.
#define REQUIRE_TOOL(name, package)                                                                \
    do {                                                                                           \
        if (!HaveTool(name)) {                                                                     \
            const char* ci = std::getenv("CI");                                                    \
            if (ci != nullptr && std::string(ci) == "true") {                                      \
                FAIL() << name << " is missing (Debian's " << package                              \
                       << "; build.sh installs it)";                                               \
            }                                                                                      \
            GTEST_SKIP() << name << " is not installed (Debian's " << package << ")";              \
        }                                                                                          \
    } while (false)
