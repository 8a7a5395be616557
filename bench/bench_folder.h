#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// The folder the benchmarks write their files in, made at first use and removed at exit. It
// lies under $TOLVANE_BENCH_DIR when that is set, else under the system's temporary folder;
// syncing a file costs what it costs on the disk that folder is on.
class BenchFolder {
public:
    static BenchFolder& Get() {
        static BenchFolder folder;
        return folder;
    }

    std::string File(std::string_view name) const { return (path_ / name).string(); }

    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    BenchFolder() {
        const char* base = std::getenv("TOLVANE_BENCH_DIR");
        const std::filesystem::path parent = base != nullptr && *base != '\0'
                                                 ? std::filesystem::path(base)
                                                 : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "tolvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder in " + parent.string());
        }
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::filesystem::path path_;
};
