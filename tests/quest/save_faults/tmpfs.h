#pragma once

// What the save tests look at and make happen on a real filesystem: the names in a folder, and
// a small filesystem of its own, to fill or make read-only.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <vector>

// The names in dir, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A small tmpfs mounted on a folder for one test, unmounted afterwards. Mounting needs
// root (or the capability) and a system that allows it; where it cannot, Mounted() says so
// and Why() tells the reason.
class Tmpfs {
public:
    Tmpfs(const std::filesystem::path& at, const std::string& options) : at_(at) {
        std::filesystem::create_directories(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) +
                   "): run the tests as root where mounting is allowed";
        }
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    ~Tmpfs() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    bool RemountReadOnly() {
        return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string why_;
};
