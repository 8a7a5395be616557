#include "common/temp_dir.h"
#include "core/file_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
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
// rest, is returned. afterFirst runs once the first piece is in hand.
std::string TakeApart(int fd, std::size_t size, unsigned seed,
                      const std::function<void()>& afterFirst = nullptr) {
    std::minstd_rand random(seed);
    FilePieces pieces(fd, size);
    std::string taken;
    std::size_t lastLength = 0;
    bool tookNone = false;
    for (bool first = true;; first = false) {
        std::string_view piece;
        int error = 0;
        EXPECT_TRUE(pieces.Next(piece, error)) << error;
        if (first && afterFirst) {
            afterFirst();
        }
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

class FilePiecesTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("TOLVANE.DAT");
    // Larger than a few pieces, and not a whole number of pages.
    std::string bytes = RandomBytes(5 * kMiB + 12345, 1251);
    void SetUp() override { WriteBytes(path, bytes); }
};

TEST_F(FilePiecesTest, piecesHoldTheFile) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(TakeApart(fd, bytes.size(), seed), bytes) << seed;
        ::close(fd);
    }
}

TEST_F(FilePiecesTest, onlyTheSizeGivenIsHandedOut) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(TakeApart(fd, 3 * kMiB + 1, 7), bytes.substr(0, 3 * kMiB + 1));
    EXPECT_EQ(TakeApart(fd, 0, 7), "");
    ::close(fd);
}

// A file cut after it was opened ends at its new end, told by the first read that comes short:
// nothing more is to come, and no more pieces are asked for than its bytes fill.
TEST_F(FilePiecesTest, aFileCutAfterItWasOpenedEndsAtTheFirstShortRead) {
    const std::size_t piece = std::size_t{256} << 10;
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1000}, piece, 2 * piece + 7}) {
        WriteBytes(path, bytes);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
        FilePieces pieces(fd, bytes.size());
        std::string taken;
        std::size_t calls = 0;
        const std::size_t enough = cut / piece + 1; // whole pieces, then the short read
        do {
            std::string_view next;
            int error = 0;
            ASSERT_TRUE(pieces.Next(next, error)) << error;
            taken.append(next);
            pieces.Take(next.size());
            ++calls;
        } while (pieces.ToCome() > 0 && calls < enough);
        EXPECT_EQ(pieces.ToCome(), 0u) << "cut at " << cut << ": read on past its end";
        EXPECT_EQ(taken.size(), cut);
        EXPECT_TRUE(taken == bytes.substr(0, cut)) << cut;
        ::close(fd);
    }
}

// Another program cuts the file, or writes it anew in place, while the pieces are read: what
// was read stays as it was, the rest is what the file holds when it is read, and the pieces
// end where the file now ends. Nothing waits for the pieces, and nothing dies.
TEST_F(FilePiecesTest, aFileChangedWhileReadEndsAsItNowIs) {
    const std::size_t first = std::size_t{256} << 10; // the first piece, read before the change
    const std::string written = RandomBytes(bytes.size(), 33);
    struct Change {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::string expected;
    };
    const Change changes[] = {
        {"cutInsideTheFirstPiece", [](const std::string& p) { ::truncate(p.c_str(), 1000); },
         bytes.substr(0, first)},
        {"cutLater", [](const std::string& p) { ::truncate(p.c_str(), 2 * kMiB + 3); },
         bytes.substr(0, 2 * kMiB + 3)},
        {"cutToNothing", [](const std::string& p) { ::truncate(p.c_str(), 0); },
         bytes.substr(0, first)},
        {"writtenAnewInPlace",
         [&written](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_EQ(::pwrite(fd, written.data(), written.size(), 0),
                       static_cast<ssize_t>(written.size()));
             ::close(fd);
         },
         bytes.substr(0, first) + written.substr(first)},
    };
    for (const Change& change : changes) {
        WriteBytes(path, bytes);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string taken = TakeApart(fd, bytes.size(), 3, [&] { change.make(path); });
        EXPECT_EQ(taken.size(), change.expected.size()) << change.name;
        EXPECT_TRUE(taken == change.expected) << change.name;
        ::close(fd);
    }
}

} // namespace
