#include "common/temp_dir.h"
#include "core/file_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::minstd_rand random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// Takes the file apart as a reader of records does: random amounts of each piece, now and
// then none of it, which must bring a longer piece. What was taken, then the last piece's
// rest, is returned; mapped tells whether every piece was mapped.
std::string TakeApart(int fd, std::size_t size, unsigned seed, bool& mapped) {
    std::minstd_rand random(seed);
    FilePieces pieces(fd, size);
    std::string taken;
    std::size_t lastLength = 0;
    bool tookNone = false;
    mapped = true;
    for (;;) {
        std::string_view piece;
        int error = 0;
        EXPECT_TRUE(pieces.Next(piece, error)) << error;
        mapped = mapped && pieces.Mapped();
        if (tookNone) {
            EXPECT_GT(piece.size(), lastLength) << "no longer after none of it was taken";
        }
        if (pieces.ToCome() == 0) {
            taken.append(piece);
            return taken;
        }
        tookNone = random() % 5 == 0;
        const std::size_t count = tookNone ? 0 : random() % (piece.size() + 1);
        taken.append(piece.substr(0, count));
        pieces.Take(count);
        lastLength = piece.size();
    }
}

// Whether this system gives the file a read lease and this process a locked mebibyte, without
// which every piece is read.
bool MappingWorksHere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool leased = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    void* memory = ::mmap(nullptr, kMiB, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool locked = memory != MAP_FAILED && ::mlock(memory, kMiB) == 0;
    if (memory != MAP_FAILED) {
        ::munmap(memory, kMiB);
    }
    return leased && locked;
}

class FilePiecesTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("TOLVANE.DAT");
    // Larger than a few mapped pieces, and not a whole number of pages.
    std::string bytes = RandomBytes(5 * kMiB + 12345, 1251);
    bool mappable = false;
    void SetUp() override {
        WriteBytes(path, bytes);
        mappable = MappingWorksHere(path);
    }
};

TEST_F(FilePiecesTest, piecesHoldTheFileMappedOrReadWhenOpenForWriting) {
    for (const bool heldForWriting : {false, true}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const int writer = heldForWriting ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            bool mapped = false;
            EXPECT_EQ(TakeApart(fd, bytes.size(), seed, mapped), bytes) << seed;
            EXPECT_EQ(mapped, mappable && !heldForWriting) << seed;
            ::close(fd);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    }
}

TEST_F(FilePiecesTest, onlyTheSizeGivenIsHandedOut) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool mapped = false;
    EXPECT_EQ(TakeApart(fd, 3 * kMiB + 1, 7, mapped), bytes.substr(0, 3 * kMiB + 1));
    EXPECT_EQ(TakeApart(fd, 0, 7, mapped), "");
    ::close(fd);
}

// A mapped page cut off by a truncation kills whoever touches it with SIGBUS, and a lease's
// break is told by SIGIO, whose default also kills: the cut waits for the pieces to be done.
TEST_F(FilePiecesTest, aCutWaitsUntilTheMappedPiecesAreDone) {
    if (!mappable) {
        GTEST_SKIP() << "no lease or no locked memory here: nothing is mapped";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::atomic<bool> cut = false;
    std::thread cutter;
    std::string taken;
    {
        FilePieces pieces(fd, bytes.size());
        std::string_view piece;
        int error = 0;
        ASSERT_TRUE(pieces.Next(piece, error));
        ASSERT_TRUE(pieces.Mapped());
        cutter = std::thread([&] {
            ::truncate(path.c_str(), 0);
            cut = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(cut) << "the file was cut while mapped";
        for (;;) {
            taken.append(piece); // every byte touched
            pieces.Take(piece.size());
            if (pieces.ToCome() == 0) {
                break;
            }
            ASSERT_TRUE(pieces.Next(piece, error));
        }
    }
    cutter.join();
    EXPECT_TRUE(cut);
    EXPECT_EQ(taken, bytes);
    ::close(fd);
}

// Where a piece would pass the limit on locked memory, the rest is read from where the
// mapped pieces ended. The limit binds only a process without the right to lock at will, so
// the test runs in a child that gives it up.
TEST_F(FilePiecesTest, pastTheLockLimitTheRestIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer makes mlock() succeed without locking anything";
#endif
    if (!mappable) {
        GTEST_SKIP() << "no lease or no locked memory here: nothing is mapped";
    }
    if (::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "cannot hand the file to nobody";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_MEMLOCK, &limit);
        limit.rlim_cur = limit.rlim_max = std::min<rlim_t>(limit.rlim_max, 3 * kMiB);
        if ((::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ||
            ::setrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
            ::_exit(2);
        }
        FilePieces pieces(fd, bytes.size());
        std::string taken;
        std::string_view piece;
        int error = 0;
        bool mappedFirst = false;
        bool mappedLast = true;
        for (bool first = true;; first = false) {
            if (!pieces.Next(piece, error)) {
                ::_exit(3);
            }
            mappedFirst = first ? pieces.Mapped() : mappedFirst;
            mappedLast = pieces.Mapped();
            if (pieces.ToCome() == 0) {
                taken.append(piece);
                break;
            }
            // Some of the first piece taken, then nothing until past 2 MiB: the piece doubles to
            // 2, then 4 MiB, past the limit.
            const std::size_t count = first ? 100000 : piece.size() > 2 * kMiB ? piece.size() : 0;
            taken.append(piece.substr(0, count));
            pieces.Take(count);
        }
        if (!mappedFirst) {
            ::_exit(4); // the limit was below one piece already
        }
        ::_exit(taken != bytes ? 1 : mappedLast ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 4) {
        GTEST_SKIP() << "this system's limit on locked memory is below one mapped piece";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: wrong bytes; 2: no limit set; 3: an error; 5: the rest never read";
}

} // namespace
